#pragma once
// The export command of the list forms: writes a grid's rows to a file the
// user chooses and offers to open it.
//
//   ExportGrid(1, grid, QStringLiteral("Competitions 2010/11"));
//
// Format: 1 Excel workbook (".xlsx"), 2 HTML (".html"), 3 comma-separated text
// (".txt"), 4 XML (".xml"). The export right is checked first: without it the
// rights refusal (EPYCException) is raised before anything is asked. The save
// dialog opens in the export folder (the working folder when none is set) and
// proposes BaseName with "/", "\", "*" and "?" turned into blanks and its
// extension replaced by the format's. Cancelling exports nothing and asks
// nothing. After the export the user is asked whether to open the file; Yes
// opens it with its associated program. A file that could not be written is
// reported in an error box and nothing more is asked.

#include <QString>

class QTableView;

namespace pennant {

// True when the file was written.
bool ExportGrid(int format, QTableView *grid, const QString &baseName);

// The file name proposed for BaseName in Format (without folder).
QString ExportGridFileName(int format, const QString &baseName);

// The same steps for a word-processor document: the grid's shown columns as
// a table in rich text (".rtf", which word processors open as a document),
// under Title when it is not empty.
bool ExportGridAsDocument(QTableView *grid, const QString &baseName, const QString &title = {});
// The rich text of that document.
QString GridDocumentText(const QTableView &grid, const QString &title);

} // namespace pennant
