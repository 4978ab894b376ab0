#pragma once
// The worksheet files of the 1-2-3 family, written by our own writer: the
// record format of releases 1A (".wks") and 2 (".wk1"), whose records are a
// two-byte opcode, a two-byte length and the body (little-endian), and that
// of release 3 (".wk3"), whose cell records also carry the sheet.
//
//     const QByteArray bytes = worksheet123(Sheet123::Wk1, {"Match", "Date"}, rows);
//
// Row 0 of the sheet holds the headings, the records follow. A number is a
// number cell (whole numbers that fit in 16 bits as integer cells in the
// older two); a date is a date number (days from 30/12/1899, the family's
// count) with a date format in the older two and a dd/mm/yyyy label in
// release 3, whose cell records carry no format; any other value is a
// left-aligned label; an invalid or null value leaves the cell empty.
// Labels are written in the family's character sets: Latin-1 in the older
// two, the PC code page 850 (the first group of the multi-byte set) in
// release 3.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace pennant::report {

enum class Sheet123 { Wks, Wk1, Wk3 };

// The most rows and columns a sheet of that kind holds, headings included.
int sheet123Rows(Sheet123 kind);
constexpr int sheet123Columns = 256;
// The longest label the family keeps.
constexpr int label123Length = 240;

// Throws ReportError, in words naming the record, the column and the value,
// for what the sheet cannot hold: more rows or columns than above, a label
// longer than 240 characters, a line break or another control character,
// or a character the kind's character set does not have.
QByteArray worksheet123(Sheet123 kind, const QStringList &headings, const std::vector<QVariantList> &rows);

} // namespace pennant::report
