#pragma once
// A grid printed as it is shown: its visible columns in their order, on the
// printer's pages under a title, with the print preview, the print dialog
// and the page set-up around it.

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QString>

class QPrinter;
class QTableView;
class QWidget;

namespace pennant::ui {

// How a grid goes onto the pages: what a window keeps for its grid and its
// page design dialog (GridPageDesignDialog) edits.
struct GridPageDesign
{
    QString title;        // beside the page number at the top of every page
    QString headerText;   // a line above the title on every page (none when empty)
    QString footerText;   // a line at the foot of every page (none when empty)
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{12.7, 12.7, 12.7, 12.7};  // millimetres: left, top, right, bottom
    // On: the columns share the page's width (long values wrap); when even
    // their captions' words do not fit, the rest go on further pages, each
    // run repeating the first columns. Off: every column as wide as its
    // values; the columns that do not fit beside the others are printed on
    // pages of their own after them.
    bool fitToPageWidth = true;

    bool operator==(const GridPageDesign &) const = default;
};

// Paints the grid as it is shown (its visible columns in their order, each as
// wide as its values, long values wrapped within the page's width, captions
// repeated on every page, check boxes, alignment) under Title on the
// printer's pages; every row, also those a fetching model has not read yet.
// Returns the number of pages.
int printGrid(QPrinter &printer, QTableView *grid, const QString &title);
// The same with a page design's title, header, footer and fit (the printer's
// page layout as it is: applyPageDesign sets it).
int printGrid(QPrinter &printer, QTableView *grid, const GridPageDesign &design);
// The design's orientation and margins on the printer.
void applyPageDesign(QPrinter &printer, const GridPageDesign &design);
// The printed widths of columns whose values need Natural: as they are when
// they fit Available; else the columns narrower than an even share keep their
// width and the others share the rest (their values wrap). No column is
// narrower than its Least (the widest word of its caption, which is never
// broken), nor than its Natural where that is less.
QList<double> fitColumnWidths(const QList<double> &natural, double available, const QList<double> &least = {});
// The columns of each run of pages (positions in Natural) and, in Widths,
// their printed widths. Fitted (Fit): all on one run, as fitColumnWidths gives
// them, when that fits Page; else the first columns (up to three, cut to a
// third of the page) on every run, each followed by as many of the others as
// the rest of the page holds with their captions' words whole, fitted to it.
// Unfitted: each column as wide as Natural (at most the page), a new run
// where the next one does not fit beside the others.
QList<QList<int>> printRuns(const QList<double> &natural, const QList<double> &least, double page, bool fit,
                            QList<QList<double>> *widths = nullptr);
// The print preview of the grid (page set-up and printing from the preview).
// Printer: the window's printer with its page set-up; none: a new one.
void printPreview(QWidget *parent, QTableView *grid, const QString &title, QPrinter *printer = nullptr);
// The print dialog, then the grid printed. False when cancelled.
bool printWithDialog(QWidget *parent, QTableView *grid, const QString &title, QPrinter &printer);
// Preview and print with a page design (its orientation and margins set on the printer first).
void printPreview(QWidget *parent, QTableView *grid, const GridPageDesign &design, QPrinter *printer = nullptr);
bool printWithDialog(QWidget *parent, QTableView *grid, const GridPageDesign &design, QPrinter &printer);
// The page set-up of the printer (paper, orientation, margins).
void pageSetup(QWidget *parent, QPrinter &printer);

} // namespace pennant::ui
