/*
 * Turns a table of headings and values into the bytes of a 1-2-3 worksheet, built in memory. The
 * row count and the number of headings are checked first; then come the opening records, one
 * record for each cell that isn't empty, and the end record. Values pass through the cell lambda,
 * which picks number, integer or label by value and by kind, and text goes on to the label lambda
 * for checking and encoding. Both share the one Records buffer, so records land in the order of
 * the calls. A refused value throws ReportError, and no partial sheet is returned.
 */
#include "platform/report/Worksheet123.h"

#include "platform/report/ReportInternals.h"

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

// Collects one record at a time: begin starts an empty body, the append calls fill it in file
// order, and end moves it to the output. What is appended after begin is lost if another begin
// comes before end.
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
    // The length stands before the body in the file, which is why the body is gathered apart and
    // written here. An integer cell has 7 body bytes, so it starts 0D 00 07 00. The length has 16
    // bits; the longest label body, 5 + 242 bytes, is far below that.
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

// Copies the bits of the double unchanged and then fixes their order, so the file is little-endian
// whatever the byte order of the machine.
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
    // Zero has no leading one to normalise, so it is ten zero bytes. Infinities and NaN leave here
    // with the same bytes, before frexp, which gives them no usable exponent.
    if (v == 0 || !std::isfinite(v))
        return b;
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(v), &exponent); // 0.5 <= fraction < 1
    // A fraction below 1 keeps the product below 2^64, and one of at least 0.5 sets the top bit.
    // For 1.0, frexp gives 0.5 and exponent 1: the mantissa is 0x8000000000000000 and the top word
    // 1 - 1 + 16383 = 0x3FFF. For -2.0 the exponent is 2 and the sign bit joins in: 0xC000.
    const quint64 mantissa = quint64(std::ldexp(fraction, 64));
    const quint16 top = quint16((v < 0 ? 0x8000 : 0) | quint16(exponent - 1 + 16383));
    qToLittleEndian(mantissa, b.data());
    qToLittleEndian(top, b.data() + 8);
    return b;
}

// Release 3 keeps its labels in the multi-byte set of the family, whose
// first group (the bytes 0x80 to 0xFF alone) is the PC code page 850: the
// characters of those bytes, in order.
constexpr char16_t codePage850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The byte of a character in a label of that kind; 0 when the kind's
// character set does not have it.
char labelByte(Sheet123 kind, char16_t u)
{
    if (u >= 0x20 && u < 0x7F)
        return char(u);
    // Latin-1 bytes equal the character numbers, so no table is needed; 0x7F to 0x9F are left out
    // as control characters.
    if (kind != Sheet123::Wk3)
        return u >= 0xA0 && u <= 0xFF ? char(u) : '\0';
    // The position in the table gives the byte: U+00E9 is at index 2, so it becomes 0x82.
    for (int i = 0; i < 128; ++i)
        if (codePage850[i] == u)
            return char(0x80 + i);
    return '\0';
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
    // The heading line takes a row too, so a WKS sheet has room for 2047 records, not 2048.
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

    // Checks a text and returns it as label bytes, or throws. Row 0 means a heading; for the other
    // rows the sheet row is also the record's number counted from 1, which the message uses as it
    // is.
    const auto label = [&](const QString &text, int row, int column) {
        QString shown = text;
        // Line breaks are shown as a visible sign so that the message stays on one line. The pair
        // \r\n goes first, or it would become two signs.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\u23CE")).replace(u'\n', u'\u23CE').replace(u'\r', u'\u23CE');
        const QString where = row == 0 ? QStringLiteral("the heading \"%1\"").arg(shown)
                                       : QStringLiteral("record %1's \"%2\", \"%3\"").arg(row).arg(headings.value(column), shown);
        const auto refuse = [&](const QString &why) {
            throw ReportError(QStringLiteral("The %1 export cannot hold %2: %3. Choose another export format.")
                                  .arg(name, where, why));
        };
        // The length counts UTF-16 units. Each accepted unit becomes one byte below, so the limit
        // holds for the bytes as well.
        if (text.size() > label123Length)
            refuse(QStringLiteral("it is %1 characters long, and a label of the worksheet holds %2")
                       .arg(text.size())
                       .arg(label123Length));
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            // Line breaks are below 0x20 too; they are tested before the other control characters
            // to get their own message.
            if (u == u'\n' || u == u'\r')
                refuse(QStringLiteral("it has a line break, and the format keeps one line per value"));
            if (u < 0x20 || (u >= 0x7F && u < 0xA0))
                refuse(QStringLiteral("it has a control character (%1), which a label cannot hold")
                           .arg(QStringLiteral("U+%1").arg(int(u), 4, 16, QLatin1Char('0')).toUpper()));
            // A result of 0 means the character has no byte here. Refusing it now also keeps the
            // encoding loop below from putting a NUL inside the label, where it would end the text
            // early.
            if (!labelByte(kind, u))
                refuse(QStringLiteral("it has \"%1\", which the worksheet's character set (%2) does not have")
                           .arg(c)
                           .arg(kind == Sheet123::Wk3 ? QStringLiteral("PC code page 850") : QStringLiteral("Latin-1")));
        }
        // The apostrophe is the prefix of a left-aligned label, and the NUL at the end closes it.
        // Neither counts towards the 240 characters.
        QByteArray bytes(1, '\'');
        for (const QChar c : text)
            bytes.append(labelByte(kind, c.unicode()));
        return bytes + QByteArray(1, '\0');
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
        // The used range: first column, first row, last column, last row, counted from 0. Three
        // headings and ten records give 0, 0, 2, 10. Without headings the max keeps the last
        // column at 0 instead of letting -1 wrap to 65535.
        r.u16(0);
        r.u16(0);
        r.u16(quint16(std::max<qsizetype>(headings.size(), 1) - 1));
        r.u16(quint16(rowCount - 1));
        r.end();
    }
    const auto cell = [&](int row, int column, const QVariant &v) {
        // An empty cell is simply not written; the sheet needs no record for it.
        if (!v.isValid() || v.isNull())
            return;
        // The type must be QDate itself, and an invalid QDate does not count as a date.
        const bool date = v.typeId() == QMetaType::QDate && v.toDate().isValid();
        if (kind == Sheet123::Wk3) {
            if (isNumberValue(v)) {
                // Release 3 puts the row first, then the sheet (0, the first one) and the column
                // in one byte. The older records below start with the format and put the column
                // before the row, so the two layouts can't share code.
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
            // The count starts at 30/12/1899 as day 0, so 31/12/1899 is 1 and 01/01/1900 is 2.
            const double number = date ? double(QDate(1899, 12, 30).daysTo(v.toDate())) : v.toDouble();
            // Whole numbers from -32768 to 32767 take the integer record; 32768 and 1.5 take the
            // number record. The range test must come before the cast to qint16 below. Dates stay
            // out even when their count would fit, and so keep to one record type.
            if (!date && number == std::trunc(number) && number >= -32768 && number <= 32767) {
                r.begin(opInteger);
                r.u8(formatDefault);
                r.u16(quint16(column));
                r.u16(quint16(row));
                // Going through qint16 gives negative numbers their two's complement form: -5 is
                // stored as 0xFFFB.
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
    // Headings use the same path as the values, with row 0 telling label how to word a refusal.
    for (int c = 0; c < headings.size(); ++c)
        cell(0, c, headings[c]);
    // Records start at row 1, below the headings. A value's place in its list is its column, so a
    // short list leaves the rest of its row empty.
    for (size_t i = 0; i < rows.size(); ++i)
        for (int c = 0; c < rows[i].size() && c < sheet123Columns; ++c)
            cell(int(i) + 1, c, rows[i][c]);
    // The end record has no body: its opcode and a length of zero.
    r.begin(opEof);
    r.end();
    return r.result();
}

} // namespace pennant::report
