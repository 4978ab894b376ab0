#include "platform/report/Worksheet123.h"

#include "platform/report/Formula.h"
#include "platform/report/Report.h"

#include <QDate>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace pennant::report {

namespace {

// Opcodes of the records written.
enum : quint16 {
    opBof = 0x0000,
    opEof = 0x0001,
    opRange = 0x0006,
    opInteger = 0x000D,
    opNumber = 0x000E,
    opLabel = 0x000F,
    opLabel3 = 0x0016,
    opNumber3 = 0x0017,
};
// Cell formats of the older two: the default one, and the date format D1.
constexpr quint8 formatDefault = 0xFF;
constexpr quint8 formatDate = 0x72;

class Records {
public:
    void begin(quint16 opcode)
    {
        body_.clear();
        opcode_ = opcode;
    }
    void u8(quint8 v) { body_.append(char(v)); }
    void u16(quint16 v)
    {
        u8(quint8(v & 0xFF));
        u8(quint8(v >> 8));
    }
    void bytes(const QByteArray &b) { body_.append(b); }
    void end()
    {
        out_.append(char(opcode_ & 0xFF)).append(char(opcode_ >> 8));
        out_.append(char(body_.size() & 0xFF)).append(char(body_.size() >> 8));
        out_.append(body_);
    }
    QByteArray result() const { return out_; }

private:
    QByteArray out_, body_;
    quint16 opcode_ = 0;
};

QByteArray ieeeDouble(double v)
{
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    QByteArray b(8, '\0');
    qToLittleEndian(bits, b.data());
    return b;
}

// The ten-byte extended number of release 3: a 64-bit mantissa with its
// leading one, then the sign and a 15-bit exponent biased by 16383.
QByteArray extendedDouble(double v)
{
    QByteArray b(10, '\0');
    if (v == 0 || !std::isfinite(v))
        return b;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent); // 0.5 <= fraction < 1
    const quint64 mantissa = quint64(std::ldexp(fraction, 64));
    const quint16 top = quint16((v < 0 ? 0x8000 : 0) | quint16(exponent - 1 + 16383));
    qToLittleEndian(mantissa, b.data());
    qToLittleEndian(top, b.data() + 8);
    return b;
}

bool isNumberValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Double: case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString kindName(Sheet123 kind)
{
    switch (kind) {
    case Sheet123::Wks: return QStringLiteral("1-2-3 worksheet (WKS)");
    case Sheet123::Wk1: return QStringLiteral("1-2-3 worksheet (WK1)");
    case Sheet123::Wk3: return QStringLiteral("1-2-3 worksheet (WK3)");
    }
    return {};
}

} // namespace

int sheet123Rows(Sheet123 kind) { return kind == Sheet123::Wks ? 2048 : 8192; }

QByteArray worksheet123(Sheet123 kind, const QStringList &headings, const std::vector<QVariantList> &rows)
{
    const QString name = kindName(kind);
    const int rowCount = int(rows.size()) + 1;
    if (rowCount > sheet123Rows(kind))
        throw ReportError(QStringLiteral("A %1 holds %2 rows, and the export has %3 records and its heading line. "
                                         "Choose another export format, or select fewer records.")
                              .arg(name)
                              .arg(sheet123Rows(kind))
                              .arg(rows.size()));
    if (headings.size() > sheet123Columns)
        throw ReportError(QStringLiteral("A %1 holds %2 columns, and the export has %3.")
                              .arg(name)
                              .arg(sheet123Columns)
                              .arg(headings.size()));

    const auto label = [&](const QString &text, int row, int column) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\u23CE")).replace(u'\n', u'\u23CE').replace(u'\r', u'\u23CE');
        const QString where = row == 0 ? QStringLiteral("the heading \"%1\"").arg(shown)
                                       : QStringLiteral("record %1's \"%2\", \"%3\"").arg(row).arg(headings.value(column), shown);
        const auto refuse = [&](const QString &why) {
            throw ReportError(QStringLiteral("The %1 export cannot hold %2: %3. Choose another export format.")
                                  .arg(name, where, why));
        };
        if (text.size() > label123Length)
            refuse(QStringLiteral("it is %1 characters long, and a label of the worksheet holds %2")
                       .arg(text.size())
                       .arg(label123Length));
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u == u'\n' || u == u'\r')
                refuse(QStringLiteral("it has a line break, and the format keeps one line per value"));
            if (u < 0x20 || (u >= 0x7F && u < 0xA0))
                refuse(QStringLiteral("it has a control character (%1), which a label cannot hold")
                           .arg(QStringLiteral("U+%1").arg(int(u), 4, 16, QLatin1Char('0')).toUpper()));
            if (u > 0xFF)
                refuse(QStringLiteral("it has \"%1\", which the worksheet's character set (Latin-1) does not have")
                           .arg(c));
        }
        return QByteArray(1, '\'') + text.toLatin1() + QByteArray(1, '\0');
    };

    Records r;
    if (kind == Sheet123::Wk3) {
        // The release-3 beginning: its version, then room the reader does not need filled.
        r.begin(opBof);
        r.u16(0x1000);
        r.u16(0x0004);
        r.bytes(QByteArray(22, '\0'));
        r.end();
    } else {
        r.begin(opBof);
        r.u16(kind == Sheet123::Wks ? 0x0404 : 0x0406);
        r.end();
        r.begin(opRange);
        r.u16(0);
        r.u16(0);
        r.u16(quint16(std::max<qsizetype>(headings.size(), 1) - 1));
        r.u16(quint16(rowCount - 1));
        r.end();
    }
    const auto cell = [&](int row, int column, const QVariant &v) {
        if (!v.isValid() || v.isNull())
            return;
        const bool date = v.typeId() == QMetaType::QDate && v.toDate().isValid();
        if (kind == Sheet123::Wk3) {
            if (isNumberValue(v)) {
                r.begin(opNumber3);
                r.u16(quint16(row));
                r.u8(0);
                r.u8(quint8(column));
                r.bytes(extendedDouble(v.toDouble()));
            } else {
                const QString text = date ? v.toDate().toString(QStringLiteral("dd/MM/yyyy")) : displayText(v);
                if (text.isEmpty())
                    return;
                r.begin(opLabel3);
                r.u16(quint16(row));
                r.u8(0);
                r.u8(quint8(column));
                r.bytes(label(text, row, column));
            }
            r.end();
            return;
        }
        if (isNumberValue(v) || date) {
            const double number = date ? double(QDate(1899, 12, 30).daysTo(v.toDate())) : v.toDouble();
            if (!date && number == std::trunc(number) && number >= -32768 && number <= 32767) {
                r.begin(opInteger);
                r.u8(formatDefault);
                r.u16(quint16(column));
                r.u16(quint16(row));
                r.u16(quint16(qint16(number)));
            } else {
                r.begin(opNumber);
                r.u8(date ? formatDate : formatDefault);
                r.u16(quint16(column));
                r.u16(quint16(row));
                r.bytes(ieeeDouble(number));
            }
            r.end();
            return;
        }
        const QString text = displayText(v);
        if (text.isEmpty())
            return;
        r.begin(opLabel);
        r.u8(formatDefault);
        r.u16(quint16(column));
        r.u16(quint16(row));
        r.bytes(label(text, row, column));
        r.end();
    };
    for (int c = 0; c < headings.size(); ++c)
        cell(0, c, headings[c]);
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < rows[i].size() && c < sheet123Columns; ++c)
            cell(int(i) + 1, c, rows[i][c]);
    r.begin(opEof);
    r.end();
    return r.result();
}

} // namespace pennant::report
