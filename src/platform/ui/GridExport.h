#pragma once
// Writing the rows of a grid to a file: an Excel workbook (".xlsx"), an HTML
// table, comma-separated text or XML. The column headers come first, then
// every row of the model (rows a model fetches on demand are all fetched).
//
// Values are written as the grid shows them: dates as dd/mm/yyyy, times as
// hh:mm:ss, numbers without a thousands separator. In the workbook numbers stay
// numbers and dates are dates (shown dd/mm/yyyy); a whole number too large for
// a spreadsheet number to hold exactly is written as text.
//
// The file is written whole or not at all (QSaveFile): a failure leaves a file
// that existed before as it was. No rights, no questions: the caller asks.

#include <QList>
#include <QString>

class QAbstractItemModel;
class QTableView;

namespace pennant::ui {

enum class GridExportFormat { Excel = 1, Html = 2, Text = 3, Xml = 4 };

// The format of a format number 1..4; nothing for other numbers.
bool gridExportFormat(int number, GridExportFormat *format);
// ".xlsx", ".html", ".txt", ".xml".
QString gridExportExtension(GridExportFormat format);
// The file dialog's filter: "Excel SpreadSheet|*.xlsx", "HTML files (*.htm)|*.HTM",
// "Comma separated values (*.csv)|*.CSV", "XML Files|*.xml".
QString gridExportFilter(GridExportFormat format);

// The columns a view shows (hidden ones left out), by logical index in the
// order in which they appear.
QList<int> shownColumns(const QTableView &view);

// The text of one value as a grid shows it.
QString gridCellText(const QVariant &value);

// Writes Model's headers and rows to Path in Format. Columns are logical
// column numbers in the order to write; empty: every column of the model.
// Returns false with a message saying what went wrong and where in Error.
bool exportGrid(QAbstractItemModel &model, GridExportFormat format, const QString &path,
                const QList<int> &columns = {}, QString *error = nullptr);
// The view's model with the columns it shows, in their order.
bool exportGrid(const QTableView &view, GridExportFormat format, const QString &path, QString *error = nullptr);

} // namespace pennant::ui
