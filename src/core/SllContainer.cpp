/*
 * Reads and writes a small binary container of named texts. ReadSllContainer moves a Reader once
 * from front to back, and ClientTextFromContainer searches the list it returns. The items must lie
 * one after another in list order, since the reader passes over the position table that
 * WriteSllContainer fills in. Fields are read through the Reader's bounds check, so a cut-off file
 * ends in an exception that names the field.
 */
#include "core/SllContainer.h"

#include "core/EPYCException.h"

#include "core/TextDecoding.h"
#include <QtEndian>

namespace pennant {

namespace {

// The first byte, 8, is the number of characters after it, which makes nine bytes in all. The
// escape ends at L because that is no hex digit; a text starting with A to F would be drawn into
// it.
const QByteArray Signature = QByteArrayLiteral("\x08LMDSLL30");

// Reads little-endian fields from the container, refusing to step past its end.
class Reader
{
public:
    explicit Reader(const QByteArray &bytes) : bytes_(bytes) {}
    qint64 pos() const { return pos_; }
    qint64 left() const { return bytes_.size() - pos_; }
    // Compares with the bytes left instead of adding to pos_, so a huge n cannot overflow, and
    // throws before the position moves.
    void need(qint64 n, const char *what) const
    {
        if (n < 0 || n > left())
            throw EPYCException(QStringLiteral("The client configuration file ends at byte %1 in the middle of %2 "
                                               "(%3 bytes needed, %4 left).")
                                    .arg(bytes_.size())
                                    .arg(QString::fromLatin1(what))
                                    .arg(n)
                                    .arg(left()));
    }
    quint8 byte(const char *what)
    {
        need(1, what);
        return quint8(bytes_.at(pos_++));
    }
    qint32 int32(const char *what)
    {
        need(4, what);
        const qint32 v = qFromLittleEndian<qint32>(bytes_.constData() + pos_);
        pos_ += 4;
        return v;
    }
    QByteArray take(qint64 n, const char *what)
    {
        need(n, what);
        const QByteArray v = bytes_.mid(pos_, n);
        pos_ += n;
        return v;
    }
    void skip(qint64 n, const char *what)
    {
        need(n, what);
        pos_ += n;
    }

private:
    // A reference, not a copy: the caller's array has to outlive the Reader.
    const QByteArray &bytes_;
    qint64 pos_ = 0;
};

} // namespace

QString DecodeConfigText(const QByteArray &bytes) { return DecodeText(bytes); }  // the program's one decoder

// -------------------------------------------------------------------- container

QList<TSllItem> ReadSllContainer(const QByteArray &bytes)
{
    if (bytes.size() < Signature.size() || !bytes.startsWith(Signature))
        throw EPYCException(QStringLiteral("The client configuration file is not a string-list container: its first "
                                           "9 bytes are not the signature \"LMDSLL30\"."));
    Reader r(bytes);
    r.skip(Signature.size(), "the signature");
    const qint32 count = r.int32("the item count");
    if (count < 0)
        throw EPYCException(QStringLiteral("The client configuration file gives a negative item count (%1) at byte 9.")
                                .arg(count));
    // Every item takes at least one byte beside its position.
    if (qint64(count) * 5 > r.left())
        throw EPYCException(QStringLiteral("The client configuration file claims %1 items at byte 9 but holds only "
                                           "%2 bytes after it.")
                                .arg(count)
                                .arg(r.left()));
    r.skip(qint64(count) * 4, "the item positions");
    QList<TSllItem> items;
    for (qint32 i = 0; i < count; ++i) {
        TSllItem item;
        const quint8 flags = r.byte("an item's flags");
        // Bit 0x02 announces a name, 0x04 an identifier and 0x08 a text, in that order; a field
        // whose bit is clear takes no bytes and keeps its default. Bit 0x01 matters only together
        // with 0x08.
        if (flags & 0x02) {
            const quint8 length = r.byte("an item's name");
            item.Name = DecodeConfigText(r.take(length, "an item's name"));
        }
        if (flags & 0x04)
            item.Identifier = r.int32("an item's identifier");
        if (flags & 0x08) {
            if (flags & 0x01) {
                // The compressed layout is not read; nothing after it can be found.
                item.Compressed = true;
                items << item;
                break;
            }
            const qint32 length = r.int32("an item's text length");
            if (length < 0)
                throw EPYCException(QStringLiteral("The client configuration file gives a negative text length (%1) "
                                                   "for item %2 at byte %3.")
                                        .arg(length)
                                        .arg(i + 1)
                                        .arg(r.pos() - 4));
            item.Text = r.take(length, "an item's text");
        }
        items << item;
    }
    return items;
}

QByteArray WriteSllContainer(const QList<TSllItem> &items)
{
    QByteArray out = Signature;
    const auto int32 = [&out](qint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    int32(qint32(items.size()));
    const qint64 positions = out.size();
    // The table is reserved first and filled in as each item's offset becomes known. With two
    // items it covers bytes 13 to 20, so its first entry is 21, counted from the start of the
    // container.
    out.append(QByteArray(items.size() * 4, '\0'));
    for (int i = 0; i < items.size(); ++i) {
        const TSllItem &item = items.at(i);
        qToLittleEndian(qint32(out.size()), out.data() + positions + i * 4);
        const QByteArray name = item.Name.toUtf8().left(255);
        quint8 flags = 0x02 | 0x04 | 0x08;
        if (item.Compressed)
            flags |= 0x01;
        out.append(char(flags));
        out.append(char(name.size()));
        out.append(name);
        int32(item.Identifier);
        if (!item.Compressed) {
            int32(qint32(item.Text.size()));
            out.append(item.Text);
        }
    }
    return out;
}

std::optional<QString> ClientTextFromContainer(const QByteArray &bytes, const QString &clientId)
{
    const QList<TSllItem> items = ReadSllContainer(bytes);
    for (const TSllItem &item : items) {
        if (item.Name != clientId)
            continue;
        if (item.Compressed)
            throw EPYCException(QStringLiteral("The configuration of client \"%1\" is stored compressed in the client "
                                               "configuration file; this program reads only uncompressed items.")
                                    .arg(clientId));
        return DecodeConfigText(item.Text);
    }
    // The reader stops at a compressed item, so only the last one can be such. The wanted client
    // may lie behind it, and returning nothing would wrongly say that it does not exist.
    if (!items.isEmpty() && items.last().Compressed)
        throw EPYCException(QStringLiteral("The client configuration file holds the compressed item \"%1\" before the "
                                           "configuration of client \"%2\" could be found; this program reads only "
                                           "uncompressed items.")
                                .arg(items.last().Name, clientId));
    return std::nullopt;
}

} // namespace pennant
