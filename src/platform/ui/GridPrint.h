#pragma once
// A grid printed as it is shown: its visible columns in their order, on the
// printer's pages under a title, with the print preview, the print dialog
// and the page set-up around it.

#include <QList>
#include <QString>

class QPrinter;
class QTableView;
class QWidget;

namespace pennant::ui {

// Paints the grid as it is shown (its visible columns in their order, each as
// wide as its values, long values wrapped within the page's width, captions
// repeated on every page, check boxes, alignment) under Title on the
// printer's pages; every row, also those a fetching model has not read yet.
// Returns the number of pages.
int printGrid(QPrinter &printer, QTableView *grid, const QString &title);
// The printed widths of columns whose values need Natural: as they are when
// they fit Available; else the columns narrower than an even share keep their
// width and the others share the rest (their values wrap).
QList<double> fitColumnWidths(const QList<double> &natural, double available);
// The print preview of the grid (page set-up and printing from the preview).
// Printer: the window's printer with its page set-up; none: a new one.
void printPreview(QWidget *parent, QTableView *grid, const QString &title, QPrinter *printer = nullptr);
// The print dialog, then the grid printed. False when cancelled.
bool printWithDialog(QWidget *parent, QTableView *grid, const QString &title, QPrinter &printer);
// The page set-up of the printer (paper, orientation, margins).
void pageSetup(QWidget *parent, QPrinter &printer);

} // namespace pennant::ui
