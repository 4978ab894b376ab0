#pragma once
// Spreadsheets from outside: the first sheet of a comma-separated text file
// (".csv"), an Excel 97-2003 workbook (".xls") or an Excel workbook (".xlsx"),
// read as rows of text cells. Numbers are written locale-free ("0.75", "12");
// cells formatted as dates or times come as "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss"
// or "hh:mm:ss". Text files are decoded as UTF-8 or, failing that, as
// Windows-1252.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace pennant::office {

using SheetRows = QList<QStringList>;

struct SheetError
{
    QString file;    // the file concerned
    int row = 0;     // counted from 1 as the sheet shows it; 0 when no row is meant
    int column = 0;  // counted from 1; 0 when no column is meant
    QString message; // what is wrong, in plain words

    explicit operator bool() const { return !message.isEmpty(); }
    // "<file>, row <r>, column <c>: <message>", leaving out what is not known.
    QString text() const;
};

enum class SheetFormat { Csv, Xls, Xlsx };

// The format a path is read in, by its suffix: ".xlsx", ".xls", anything else
// comma-separated text.
SheetFormat SheetFormatOf(const QString &path);

// Reads the first sheet of the file at `path`. Rows keep their place (an empty
// row stays, as an empty list); each row holds its cells up to its last one.
// On failure `rows` is left empty and `error` says what and where.
bool ReadSheet(const QString &path, SheetRows *rows, SheetError *error);

// Comma-separated text already in memory. Fields may be quoted with '"' (a
// doubled quote inside stands for one; delimiters and line breaks inside are
// kept). Refused: a quoted field that is never closed, or text after a closing
// quote. Line ends are LF, CR LF or CR; a last line end does not start a row.
bool ParseCsv(const QByteArray &bytes, const QString &fileName, SheetRows *rows, SheetError *error,
              QChar delimiter = QLatin1Char(','));

// The text a spreadsheet's number is shown as here: integers without a
// fraction, others with up to 15 significant digits, always with '.'.
QString SheetNumberText(double value);

// A spreadsheet serial day number (days since 30 December 1899, the fraction a
// part of the day) as "yyyy-MM-dd", "hh:mm:ss" for a value below 1, or
// "yyyy-MM-dd hh:mm:ss" when it holds both.
QString SheetSerialText(double serial);

} // namespace pennant::office
