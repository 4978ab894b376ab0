#pragma once
// The information and query viewer's work without its window: file names
// with their extension, the minimal rich-text files it writes and appends
// to, the program-wide last information file, the member filter check. The
// window is reports/forms/ShowInfo.h (ShowInfoWindow shows a text in it).

#include <QString>
#include <QStringList>
#include <functional>

namespace pennant {

namespace db {
class Connection;
}

// The path of the file saved last from any viewer in this run (empty: none).
QString &LastInfoFile();

// Path with its extension: in query mode ".qry" appended unless the
// lower-cased path contains ".qry", else ".rtf" unless it contains ".rtf".
QString InfoFileName(const QString &path, bool queryMode);

// A minimal rich-text document holding Text (one paragraph a line).
QByteArray PlainTextToRtf(const QString &text);
// The text of a rich-text document (control words dropped, paragraphs as
// line breaks); text that is no rich text is given back as it is.
QString RtfToPlainText(const QByteArray &rtf);

// Saves Text to Path (rich text; plain text in query mode), whole or not at
// all. Throws EPYCException with the file error.
void SaveInfoFile(const QString &path, const QString &text, bool queryMode);
// Adds Text at the end of the rich-text file Path. Throws EPYCException when
// the file cannot be read or written (the file then keeps what it had).
void AppendInfoFile(const QString &path, const QString &text);
// The text of a query file. Throws EPYCException when it cannot be read.
QString LoadQueryFile(const QString &path);

// Checks a member filter: QueryText (first line) + Filter (second line) is
// prepared, never run, in a read-only transaction. Empty when it is a
// correct select; else the database's message (or why it is refused).
QString CheckMemberFilter(db::Connection &connection, const QString &queryText, const QString &filter);

} // namespace pennant
