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
class QTableWidget;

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

// Saves a grid shown on a form to a file, or copies it to the clipboard.
// Format: 0 a Word document (".docx"), 1 an Excel workbook (".xlsx"), 2 an
// HTML page (".htm"), 5 a grid file (".lbl", below), 6 the clipboard (every
// cell as tab-separated text; no dialog, no question, whatever the flags
// say). The document and the clipboard take the shown cells with the grid's
// captions (row captions as a first column) unless the grid shows only the
// numbers of its rows or columns. Other formats are refused
// (std::invalid_argument). Formats 0, 1 and 2 need the export right (the
// rights refusal, EPYCException, before anything is asked).
//
// With AskFileName the save dialog "Select Export Filename" opens in the
// export folder and proposes FileName without the characters " ' * / : < > ?
// and \ with the format's extension (Cancel: false, nothing written); without
// it FileName is used as it is. The extension is then forced to the format's. A workbook asks before
// replacing a file the dialog did not confirm ("File %s already exists\rOk to
// overwrite ?"). After a document, page or grid file, with OfferToOpen, the
// user is asked whether to open it ("The data has been exported to %s.\nWould
// you like to open the file now?"). A file that cannot be written is shown
// through the standard error box ("exporting data") and false is returned.
bool ExportGridToFile(int format, QTableView *grid, const QString &fileName, bool offerToOpen, bool askFileName);

// The grid file (".lbl"), UTF-8 text, lines ended by CR LF:
//   line 1  "LBL 1"                       (the layout's name and version)
//   line 2  "<columns> <rows>"            (counts of the cells that follow)
//   line 3  the column widths in pixels, separated by blanks
//   then one line per row: its cells separated by TAB, each cell's text with
//   "\" written "\\", TAB "\t", LF "\n" and CR "\r".
// Captions are not part of the file. Saving writes the file whole or not at
// all; loading replaces the grid's size, widths and cells, and refuses (false
// with Error) a file that is not of this layout, leaving the grid as it was.
bool SaveGridFile(const QTableView &grid, const QString &path, QString *error = nullptr);
bool LoadGridFile(QTableWidget &grid, const QString &path, QString *error = nullptr);

} // namespace pennant
