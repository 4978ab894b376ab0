/*
 * Prints a grid with its title, captions and rows on as many pages as it takes. printGrid()
 * measures the shown columns, printRuns() splits them into runs that fit side by side, with
 * fitColumnWidths() narrowing them where asked, and each run is then printed with all rows before
 * the next begins. The preview and print dialogs end in printGrid() too, so preview and paper
 * share one way of laying out. Widths and heights are pixels of the printer given and hold for its
 * resolution only.
 */
#include "platform/ui/GridPrint.h"

#include <QAbstractItemModel>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>

#include <algorithm>
#include <functional>
#include <numeric>
#include <stdexcept>

namespace pennant::ui {

namespace {

// A column as printed in one run: width stays 0 until the runs are known, and a column repeated on
// several runs has a copy with its own width in each.
struct PrintColumn
{
    int column;
    double width; // device pixels
    Qt::Alignment align;
};

// Text breaks between its words; only a word wider than the cell is broken inside.
int wrapFlags(const QString &text, const QFontMetricsF &metrics, double width)
{
    // Measuring and drawing a cell must both use these flags with the same width, or the height
    // reserved would not match the text drawn.
    for (const QString &word : text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > width)
            return Qt::TextWordWrap | Qt::TextWrapAnywhere;
    return Qt::TextWordWrap;
}

double total(const QList<double> &widths)
{
    return std::accumulate(widths.cbegin(), widths.cend(), 0.0);
}

// Widths fitted to Available as fitColumnWidths gives them; where the
// captions' words alone are wider, the columns are cut to it all the same
// (their words then break).
QList<double> cutToFit(const QList<double> &natural, double available, const QList<double> &least)
{
    const QList<double> fitted = fitColumnWidths(natural, available, least);
    // Half a pixel is allowed for rounding. Without least widths no column claims more than an
    // even share, so the second result stays within Available.
    return total(fitted) <= available + 0.5 ? fitted : fitColumnWidths(natural, available);
}

} // namespace

// Each run is a list of positions in natural; widths, when not null, gets lists of the same shape.
// least has to run parallel to natural, as each position reads its caption's need from it.
QList<QList<int>> printRuns(const QList<double> &natural, const QList<double> &least, double page, bool fit,
                            QList<QList<double>> *widths)
{
    QList<QList<int>> runs;
    QList<QList<double>> runWidths;
    const auto add = [&](const QList<int> &columns, const QList<double> &w) {
        runs << columns;
        runWidths << w;
    };
    const int n = int(natural.size());
    const QList<double> fitted = fit ? fitColumnWidths(natural, page, least) : natural;
    // One empty run, not none, so that printGrid() still prints a page with the title when there
    // are no columns.
    if (n == 0) {
        add({}, {});
    } else if (!fit || total(fitted) <= page + 0.5) {
        // Fitted, or as wide as their values: runs of the columns that fit
        // beside each other (a column wider than the page takes its width).
        QList<int> run;
        QList<double> w;
        double used = 0;
        // With Fit the split below does not happen and all columns land in one run. Without it, a
        // page of 100 and columns of 40, 50, 30 give two runs: 40 + 50 = 90 fits, 120 does not, so
        // the third starts anew.
        for (int i = 0; i < n; ++i) {
            const double width = std::min(fitted[i], page);
            if (!run.isEmpty() && fit == false && used + width > page + 0.5) {
                add(run, w);
                run.clear();
                w.clear();
                used = 0;
            }
            run << i;
            w << width;
            used += width;
        }
        add(run, w);
    } else {
        // Too many to fit: the first columns (up to three, cut to a third of
        // the page) on every run, each followed by as many of the others as
        // the rest of the page holds with their captions' words whole.
        const int repeated = std::min(3, n - 1);
        // repeated is at most n - 1, so a column is left for the loop below, without which no run
        // would be added.
        const QList<double> repeatedWidths = cutToFit(natural.mid(0, repeated), page / 3, least.mid(0, repeated));
        const double room = page - total(repeatedWidths);
        int i = repeated;
        // Six columns of 200 with least widths of 80 on a page of 300: the first three get 33.3
        // each, leaving 200. Columns 3 and 4 fit at 100 each; with column 5 the three would need 3
        // x 80 = 240, so it goes to a second run, alone after the repeated ones, and is 200 wide.
        while (i < n) {
            QList<int> members;
            QList<double> memberNatural, memberLeast;
            for (; i < n; ++i) {
                memberNatural << natural[i];
                memberLeast << least.value(i);
                // The column is added on trial and taken off again if it does not fit. The first
                // of a run is taken whatever its width, so i moves on in every run; cutToFit()
                // then narrows it.
                if (!members.isEmpty() && total(fitColumnWidths(memberNatural, room, memberLeast)) > room + 0.5) {
                    memberNatural.removeLast();
                    memberLeast.removeLast();
                    break;
                }
                members << i;
            }
            QList<int> run;
            QList<double> w = repeatedWidths;
            for (int r = 0; r < repeated; ++r)
                run << r;
            run << members;
            w << cutToFit(memberNatural, room, memberLeast);
            add(run, w);
        }
    }
    if (widths)
        *widths = runWidths;
    return runs;
}

// Settles one column per round and works out the even share of the rest again. Widths 50, 300, 400
// in 450: the share is 150, so 50 stays, and the other two get 200 each. If the last needs at
// least 260, it takes that and the second gets 140. The sum exceeds Available when the least
// widths alone do, so callers compare the total.
QList<double> fitColumnWidths(const QList<double> &natural, double available, const QList<double> &least)
{
    double total = 0;
    for (double w : natural)
        total += w;
    if (total <= available || natural.isEmpty())
        return natural;
    // Narrow columns keep their width, and a column whose caption needs more
    // than an even share gets what its caption needs; the page's rest is
    // shared evenly by the other wide ones, whose values wrap.
    QList<double> out = natural;
    QList<bool> settled(natural.size(), false);
    for (;;) {
        double left = available;
        QList<int> wide;
        for (int i = 0; i < natural.size(); ++i) {
            if (settled[i])
                left -= out[i];
            else
                wide << i;
        }
        if (wide.isEmpty())
            break;
        const double share = left / wide.size();
        // Narrow columns go first: settling one leaves the share the same or larger, so another
        // may turn narrow in the next round.
        int settle = -1;
        for (int i : wide)
            if (natural[i] <= share) {
                settle = i;
                break;
            }
        if (settle < 0)
            for (int i : wide)
                if (least.value(i) > share) {
                    out[i] = std::min(natural[i], least.value(i));
                    settle = i;
                    break;
                }
        if (settle < 0) {
            for (int i : wide)
                out[i] = share;
            break;
        }
        settled[settle] = true;
    }
    return out;
}

int printGrid(QPrinter &printer, QTableView *grid, const QString &title)
{
    GridPageDesign design;
    design.title = title;
    return printGrid(printer, grid, design);
}

// Returns the number of pages and throws std::runtime_error when the printer cannot be started.
// The printer's page layout is used as it stands: applyPageDesign() has to come first for the
// orientation and margins of design to count.
int printGrid(QPrinter &printer, QTableView *grid, const GridPageDesign &design)
{
    QAbstractItemModel *m = grid->model();
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("The printer could not be started.");
    const QRectF page = printer.pageLayout().paintRectPixels(printer.resolution()).translated(
        -printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());
    QFont font = grid->font();
    font.setPointSizeF(8);
    // Letters stay letters (no "fi" drawn as one glyph): a printed PDF's
    // text is searched and copied as it reads.
    font.setStyleStrategy(QFont::PreferNoShaping);
    QFont bold = font;
    bold.setBold(true);
    QFont head = font;
    head.setPointSizeF(11);
    head.setBold(true);
    const QFontMetricsF plainMetrics(font, &printer), boldMetrics(bold, &printer);
    const double lineHeight = plainMetrics.height();
    const double pad = lineHeight * 0.3;
    // The header and footer lines of every page, each in a line of its own.
    const double headerHeight = design.headerText.isEmpty() ? 0 : lineHeight * 1.5;
    const double footerHeight = design.footerText.isEmpty() ? 0 : lineHeight * 1.5;
    const double bottom = page.height() - footerHeight;

    // The shown columns in the grid's order, each as wide as its widest
    // value or caption, in runs of pages (printRuns).
    QList<PrintColumn> cols;
    QList<double> natural, least;
    // All rows are fetched before measuring, as a width taken from the first rows alone could be
    // too small for later values. Without a model there are 0 rows and no columns, and one page
    // with the title is printed.
    const int rows = m ? [m] {
        while (m->canFetchMore({}))
            m->fetchMore({});
        return m->rowCount();
    }() : 0;
    if (m) {
        const QHeaderView *h = grid->horizontalHeader();
        for (int v = 0; v < m->columnCount(); ++v) {
            const int c = h->logicalIndex(v);
            if (c < 0 || grid->isColumnHidden(c))
                continue;
            const QString caption = m->headerData(c, Qt::Horizontal).toString();
            double w = boldMetrics.horizontalAdvance(caption);
            // A caption wraps between its words, never inside one.
            double word = 0;
            for (const QString &part : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                word = std::max(word, boldMetrics.horizontalAdvance(part));
            least << word + 2 * pad;
            for (int r = 0; r < rows; ++r) {
                const QModelIndex idx = m->index(r, c);
                w = std::max(w, idx.data(Qt::CheckStateRole).isValid()
                                    ? lineHeight
                                    : plainMetrics.horizontalAdvance(idx.data().toString()));
            }
            natural << w + 2 * pad;
            // The alignment of row 0 stands for the whole column; with no rows the index is
            // invalid and the column is left-aligned.
            const QVariant a = m->index(0, c).data(Qt::TextAlignmentRole);
            cols.append({c, 0, a.isValid() ? Qt::Alignment(a.toInt()) & Qt::AlignHorizontal_Mask : Qt::AlignLeft});
        }
    }
    // The columns of each run of pages.
    QList<QList<double>> runWidths;
    const QList<QList<int>> runs = printRuns(natural, least, page.width(), design.fitToPageWidth, &runWidths);
    QList<QList<PrintColumn>> bands;
    for (int r = 0; r < runs.size(); ++r) {
        QList<PrintColumn> band;
        for (int k = 0; k < runs[r].size(); ++k) {
            // A run's numbers are positions in cols, not model columns; the model column is in
            // c.column.
            PrintColumn c = cols[runs[r][k]];
            c.width = runWidths[r][k];
            band << c;
        }
        bands << band;
    }

    int pages = 0;
    for (const QList<PrintColumn> &band : bands) {
        double shown = 0;
        for (const PrintColumn &c : band)
            shown += c.width;
        // The height of a line of cells: its tallest wrapped value.
        const auto heightOf = [&](const std::function<QString(int column)> &text, const QFontMetricsF &metrics) {
            double height = lineHeight;
            for (const PrintColumn &c : band) {
                const double width = std::max(1.0, c.width - 2 * pad);
                const QString value = text(c.column);
                const QRectF need = metrics.boundingRect(QRectF(0, 0, width, 1e6),
                                                         int(Qt::AlignLeft) | wrapFlags(value, metrics, width), value);
                height = std::max(height, need.height());
            }
            return height + 2 * pad;
        };
        // The rows start again for each run while the page number goes on. The loop tests at its
        // end, so a grid without rows still gets a page with its captions.
        int row = 0;
        do {
            // painter.begin() has already opened the first page, so newPage() comes only before
            // later ones.
            if (pages > 0)
                printer.newPage();
            ++pages;
            double y = 0;
            if (headerHeight > 0) {
                painter.setFont(font);
                painter.drawText(QRectF(0, y, page.width(), headerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 design.headerText);
                y += headerHeight;
            }
            if (footerHeight > 0) {
                painter.setFont(font);
                painter.drawText(QRectF(0, bottom, page.width(), footerHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 design.footerText);
            }
            painter.setFont(head);
            const double titleHeight = QFontMetricsF(head, &printer).height() * 1.6;
            painter.drawText(QRectF(0, y, page.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, design.title);
            painter.drawText(QRectF(0, y, page.width(), titleHeight), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("Page %1").arg(pages));
            y += titleHeight;
            // Captions.
            painter.setFont(bold);
            const double captionHeight =
                heightOf([m](int c) { return m->headerData(c, Qt::Horizontal).toString(); }, boldMetrics);
            double x = 0;
            painter.fillRect(QRectF(0, y, std::min(page.width(), shown), captionHeight), QColor(225, 225, 225));
            for (const PrintColumn &c : band) {
                const QRectF cell(x + pad, y + pad, c.width - 2 * pad, captionHeight - 2 * pad);
                const QString caption = m->headerData(c.column, Qt::Horizontal).toString();
                painter.drawText(cell, int(Qt::AlignVCenter | c.align) | wrapFlags(caption, boldMetrics, cell.width()),
                                 caption);
                x += c.width;
            }
            y += captionHeight;
            painter.drawLine(QPointF(0, y), QPointF(x, y));
            painter.setFont(font);
            // As many rows as the page holds (at least one, so every page moves on).
            int onPage = 0;
            while (row < rows) {
                // Rows are measured with the columns of this run alone, so the same row may be
                // taller, and the page may break elsewhere, in another run. A cell with a check
                // box is passed as empty text and counts as one line.
                const double rowHeight = heightOf([m, row](int c) {
                    const QModelIndex idx = m->index(row, c);
                    return idx.data(Qt::CheckStateRole).isValid() ? QString() : idx.data().toString();
                }, plainMetrics);
                // With bottom at 1000, a row of 70 at y = 940 would end at 1010 and waits for the
                // next page; row is not advanced, so it is printed there.
                if (onPage > 0 && y + rowHeight > bottom)
                    break;
                x = 0;
                for (const PrintColumn &c : band) {
                    const QModelIndex idx = m->index(row, c.column);
                    const QVariant check = idx.data(Qt::CheckStateRole);
                    const QRectF cell(x + pad, y + pad, c.width - 2 * pad, rowHeight - 2 * pad);
                    if (check.isValid()) {
                        const double box = lineHeight * 0.8;
                        const QRectF r(cell.center().x() - box / 2, cell.center().y() - box / 2, box, box);
                        painter.drawRect(r);
                        if (check.toInt() == Qt::Checked) {
                            // The tick's points are shares of the box: for a box of 10 they lie at
                            // (2, 5.5), (4.2, 8) and (8.5, 2) from its top left.
                            const QPointF pts[3] = {{r.left() + box * 0.2, r.top() + box * 0.55},
                                                    {r.left() + box * 0.42, r.bottom() - box * 0.2},
                                                    {r.right() - box * 0.15, r.top() + box * 0.2}};
                            painter.drawPolyline(pts, 3);
                        }
                    } else {
                        const QString value = idx.data().toString();
                        painter.drawText(cell, int(Qt::AlignTop | c.align) | wrapFlags(value, plainMetrics, cell.width()),
                                         value);
                    }
                    x += c.width;
                }
                y += rowHeight;
                ++row;
                ++onPage;
            }
        } while (row < rows);
    }
    painter.end();
    return pages;
}

void applyPageDesign(QPrinter &printer, const GridPageDesign &design)
{
    printer.setPageOrientation(design.orientation);
    printer.setPageMargins(design.margins, QPageLayout::Millimeter);
}

void printPreview(QWidget *parent, QTableView *grid, const QString &title, QPrinter *printer)
{
    QPrinter own;
    QPrintPreviewDialog preview(printer ? printer : &own, parent);
    preview.setWindowTitle(title);
    // The signal comes again whenever the preview has to be drawn anew, so the grid is measured
    // and laid out afresh each time.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [grid, title](QPrinter *p) { printGrid(*p, grid, title); });
    preview.exec();
}

void printPreview(QWidget *parent, QTableView *grid, const GridPageDesign &design, QPrinter *printer)
{
    QPrinter own;
    QPrinter *used = printer ? printer : &own;
    // Comes before the dialog is made, so the preview opens with the design's orientation and
    // margins. A printer passed in by the caller keeps them afterwards.
    applyPageDesign(*used, design);
    QPrintPreviewDialog preview(used, parent);
    preview.setWindowTitle(design.title);
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [grid, design](QPrinter *p) { printGrid(*p, grid, design); });
    preview.exec();
}

bool printWithDialog(QWidget *parent, QTableView *grid, const GridPageDesign &design, QPrinter &printer)
{
    // Set before the dialog opens, so that changes the user makes there are not overwritten before
    // printing.
    applyPageDesign(printer, design);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printGrid(printer, grid, design);
    return true;
}

bool printWithDialog(QWidget *parent, QTableView *grid, const QString &title, QPrinter &printer)
{
    // No design is applied here: the printer's own page layout counts, such as one chosen in
    // pageSetup().
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printGrid(printer, grid, title);
    return true;
}

void pageSetup(QWidget *parent, QPrinter &printer)
{
    // The dialog writes its choices into printer, so nothing is returned. Previewing or printing
    // with a GridPageDesign later sets orientation and margins over them.
    QPageSetupDialog dialog(&printer, parent);
    dialog.exec();
}

} // namespace pennant::ui
