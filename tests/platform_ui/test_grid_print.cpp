// The grid printer's page design: the dialog that edits it, and what Print
// and Preview take from it (orientation and margins on the printer, header
// and footer lines, columns fitted to the page or on pages of their own).

#include "platform/ui/GridPageDesignDialog.h"
#include "platform/ui/GridPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <numeric>

using namespace pennant::ui;

namespace {

// A grid of Rows rows and Columns columns whose values are Width characters long.
struct Grid
{
    Grid(int rows, int columns, int width) : model(rows, columns)
    {
        for (int c = 0; c < columns; ++c) {
            model.setHeaderData(c, Qt::Horizontal, QStringLiteral("Column %1").arg(c + 1));
            for (int r = 0; r < rows; ++r)
                model.setData(model.index(r, c), QString(width, QLatin1Char('a' + (r + c) % 26)));
        }
        view.setModel(&model);
    }
    QStandardItemModel model;
    QTableView view;
};

int pagesOf(Grid &grid, const GridPageDesign &design)
{
    static QTemporaryDir dir;
    static int file = 0;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("grid%1.pdf").arg(++file)));
    applyPageDesign(printer, design);
    return printGrid(printer, &grid.view, design);
}

TEST(GridPageDesign, TheDialogEditsTheDesignAndCancelKeepsIt)
{
    GridPageDesign design;
    design.title = QStringLiteral("Club Administration");
    {
        GridPageDesignDialog dialog(design);
        EXPECT_EQ(dialog.windowTitle(), "Page Design");
        EXPECT_EQ(dialog.TitleEdit->text(), "Club Administration");
        EXPECT_EQ(dialog.OrientationBox->currentText(), "Portrait");
        EXPECT_DOUBLE_EQ(dialog.LeftMargin->value(), 12.7);
        EXPECT_TRUE(dialog.FitToWidth->isChecked());
        EXPECT_EQ(dialog.design(), design) << "shown as it is, nothing changed";
    }
    GridPageDesignDialog dialog(design);
    dialog.TitleEdit->setText(QStringLiteral("Clubs of the Association"));
    dialog.HeaderEdit->setText(QStringLiteral("Metro Netball"));
    dialog.FooterEdit->setText(QStringLiteral("Printed for the annual meeting"));
    dialog.OrientationBox->setCurrentIndex(1);
    dialog.LeftMargin->setValue(20);
    dialog.TopMargin->setValue(15.5);
    dialog.RightMargin->setValue(99);  // above the largest margin offered
    dialog.BottomMargin->setValue(0);
    dialog.FitToWidth->setChecked(false);
    dialog.OkButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const GridPageDesign chosen = dialog.design();
    EXPECT_EQ(chosen.title, "Clubs of the Association");
    EXPECT_EQ(chosen.headerText, "Metro Netball");
    EXPECT_EQ(chosen.footerText, "Printed for the annual meeting");
    EXPECT_EQ(chosen.orientation, QPageLayout::Landscape);
    EXPECT_EQ(chosen.margins, QMarginsF(20, 15.5, 50, 0));
    EXPECT_FALSE(chosen.fitToPageWidth);

    GridPageDesignDialog cancelled(design);
    cancelled.TitleEdit->setText(QStringLiteral("never kept"));
    cancelled.CancelButton->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST(GridPageDesign, ThePrinterTakesTheOrientationAndMargins)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    GridPageDesign design;
    design.orientation = QPageLayout::Landscape;
    design.margins = QMarginsF(20, 10, 5, 25);
    applyPageDesign(printer, design);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
    EXPECT_NEAR(m.left(), 20, 0.01);
    EXPECT_NEAR(m.top(), 10, 0.01);
    EXPECT_NEAR(m.right(), 5, 0.01);
    EXPECT_NEAR(m.bottom(), 25, 0.01);
}

TEST(GridPageDesign, ColumnsFitThePageOrGoOnPagesOfTheirOwn)
{
    // Twelve wide columns: fitted they wrap onto one run of pages; unfitted
    // they are printed a few at a time, each run on pages of its own.
    Grid wide(3, 12, 40);
    GridPageDesign fitted;
    fitted.title = QStringLiteral("Wide");
    GridPageDesign unfitted = fitted;
    unfitted.fitToPageWidth = false;
    EXPECT_EQ(pagesOf(wide, fitted), 1);
    const int runs = pagesOf(wide, unfitted);
    EXPECT_GT(runs, 1);
    EXPECT_LE(runs, 12);
    // Landscape holds more of them beside each other.
    unfitted.orientation = QPageLayout::Landscape;
    EXPECT_LT(pagesOf(wide, unfitted), runs);

    // A narrow grid is the same either way.
    Grid narrow(3, 2, 5);
    EXPECT_EQ(pagesOf(narrow, fitted), 1);
    EXPECT_EQ(pagesOf(narrow, unfitted), 1);
}

// A member list of 112 shown columns printed "fitted to the page's width":
// more than the page holds even with their captions' words whole, so the
// columns go on further runs of pages, each repeating the first three.
// Every caption and value is on paper, none cut off at the page's edge.
TEST(GridPageDesign, FittedColumnsThatCannotShareOnePageContinueOnFurtherPages)
{
    const int columns = 112;
    QStandardItemModel model(2, columns);
    QStringList captions{QStringLiteral("Member"), QStringLiteral("Alternate"), QStringLiteral("Surname")};
    for (int c = 3; c < columns; ++c)
        captions << QStringLiteral("Caption%1").arg(c + 1, 3, 10, QLatin1Char('0'));
    for (int c = 0; c < columns; ++c) {
        model.setHeaderData(c, Qt::Horizontal, captions[c]);
        for (int r = 0; r < 2; ++r)
            model.setData(model.index(r, c), QStringLiteral("v%1x%2").arg(r).arg(c));
    }
    model.setData(model.index(0, 2), QStringLiteral("Featherstonehaugh-Cholmondeley-Marjoribanks-Wolfeschlegel"));
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(5, true);
    GridPageDesign design;
    design.title = QStringLiteral("Members");

    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("members.pdf")));
    applyPageDesign(printer, design);
    const int pages = printGrid(printer, &view, design);
    EXPECT_GT(pages, 2);

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {printer.outputFileName(), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int c = 0; c < columns; ++c) {
        SCOPED_TRACE(captions[c].toStdString());
        const qsizetype times = c < 3 ? pages : 1; // the first three on every page
        EXPECT_EQ(words.count(captions[c]), c == 5 ? 0 : times);
        for (int r = 0; r < 2; ++r) {
            if (r != 0 || c != 2) {
                EXPECT_EQ(words.count(QStringLiteral("v%1x%2").arg(r).arg(c)), c == 5 ? 0 : times);
            }
        }
    }
    // The long surname wraps inside its cut column, on every page.
    EXPECT_EQ(text.count(QStringLiteral("Featherstone")), pages);

    // The runs' widths: each within the page, the first three a third of it at most.
    QList<double> natural, least;
    for (int c = 0; c < 40; ++c) {
        natural << (c == 2 ? 900 : 120);
        least << (c == 2 ? 300 : 90);
    }
    QList<QList<double>> widths;
    const QList<QList<int>> runs = printRuns(natural, least, 1000, true, &widths);
    ASSERT_GT(runs.size(), 1);
    int shown = 0;
    for (int r = 0; r < runs.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(runs[r].mid(0, 3), (QList<int>{0, 1, 2}));
        EXPECT_LE(widths[r][0] + widths[r][1] + widths[r][2], 1000.0 / 3 + 0.5);
        EXPECT_LE(std::accumulate(widths[r].cbegin(), widths[r].cend(), 0.0), 1000.5);
        for (int k = 3; k < runs[r].size(); ++k) {
            EXPECT_EQ(runs[r][k], 3 + shown++);
            EXPECT_GE(widths[r][k], 90 - 0.01); // captions' words whole
        }
    }
    EXPECT_EQ(shown, 37);
}

TEST(GridPageDesign, HeaderFooterAndMarginsTakeTheirRoomFromTheRows)
{
    Grid tall(400, 2, 8);
    GridPageDesign plain;
    plain.margins = QMarginsF(5, 5, 5, 5);
    const int plainPages = pagesOf(tall, plain);
    EXPECT_GT(plainPages, 1);
    GridPageDesign framed = plain;
    framed.headerText = QStringLiteral("Metro Netball");
    framed.footerText = QStringLiteral("Printed for the annual meeting");
    framed.margins = QMarginsF(5, 50, 5, 50);
    EXPECT_GT(pagesOf(tall, framed), plainPages);
    // An empty grid still gives its one page with the captions.
    Grid empty(0, 3, 4);
    EXPECT_EQ(pagesOf(empty, framed), 1);
}

} // namespace

namespace {

// Fitted to a narrow page, a column is never narrower than the widest word of
// its caption (the words of "Club Manager" stay whole); the others share the rest.
TEST(GridPageDesign, FittedColumnsKeepTheirCaptionsWordsWhole)
{
    const struct {
        const char *what;
        QList<double> natural, least;
        double page;
        QList<double> expected;
    } cases[] = {
        {"words fit the shares", {200, 200, 200}, {20, 40, 20}, 150, {50, 50, 50}},
        {"a long word takes its room", {200, 200, 200}, {20, 90, 20}, 150, {30, 90, 30}},
        {"a word wider than the value needs", {200, 60, 200}, {20, 80, 20}, 150, {45, 60, 45}},
        {"narrow columns keep their widths", {10, 300, 300}, {10, 70, 20}, 150, {10, 70, 70}},
        {"no words given", {100, 100}, {}, 100, {50, 50}},
    };
    for (const auto &c : cases) {
        const QList<double> got = fitColumnWidths(c.natural, c.page, c.least);
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (int i = 0; i < got.size(); ++i)
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << c.what << " column " << i;
    }
}

} // namespace
