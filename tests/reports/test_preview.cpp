// The preview window offscreen, and printing on a PDF printer.

#include "ReportFixture.h"

#include <platform/dialogs/ScriptedDialogs.h>
#include <reports/PrepareReport.h>
#include <reports/forms/RDCPreview.h>

#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTimer>

using namespace pennant;

namespace {

class Preview : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::seedFixture(db.connection());
        test::writeFile(dir.filePath(QStringLiteral("Matches.rpt")), QString::fromUtf8(test::kMatchListTemplate));
        values.Connection = &db.connection();
        values.CanExport = true;
    }
    // The handlers are static and those set by the tests can capture locals by reference, which
    // are gone once the test body ends. Clearing them here keeps a later test from calling into
    // them.
    void TearDown() override
    {
        TKBYCrpe::SetPreviewHandler({});
        TKBYCrpe::SetPrintHandler({});
    }
    void prepare(int output)
    {
        PrepareReport(crpe, dir.filePath(QStringLiteral("Matches.rpt")), QStringLiteral("Fixture List"), output, false,
                      values);
    }
    test::TestDatabase db{test::TestDatabase::Kind::Template};
    test::TempDir dir;
    TKBYCrpe crpe;
    TReportPreparation values;
};

} // namespace

TEST_F(Preview, ShowDrawsThePagesThenResetsTheComponent)
{
    TfrmRDCPreview window;
    EXPECT_EQ(window.windowTitle(), "RDC Preview");
    // Show() reaches the window through this handler, and the test counts on it returning only
    // when the window is closed. What is to be checked is therefore copied out by the timer while
    // the window is open.
    TKBYCrpe::SetPreviewHandler([&](TKBYCrpe &c) { ShowInPreview(c, window); });
    // Stays -1 when the window never showed a page, for example when the time limit below closed
    // it.
    int pagesSeen = -1;
    QString caption;
    bool exportEnabled = false;
    // closes the window once the report is loaded
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.isVisible() && window.PageCount() > 0) {
            pagesSeen = window.PageCount();
            caption = window.windowTitle();
            exportEnabled = window.ExportButtonEnabled();
            window.reject();
        }
    });
    poll.start();
    QTimer::singleShot(20000, &window, &QDialog::reject); // never hangs

    prepare(toWindow);
    // Goes after prepare(), which opens the report the formula is set on.
    crpe.Report()->setRecordSelectionFormula(QStringLiteral("{Matches.RoundNo} <= 2"));
    crpe.Show();
    EXPECT_GT(pagesSeen, 0);
    EXPECT_EQ(caption, "Fixture List");
    EXPECT_TRUE(exportEnabled);
    // The window had its title and export right from the component while open; on return the
    // component is back to no report name, window output and nothing open.
    EXPECT_TRUE(crpe.ReportName().isEmpty());
    EXPECT_EQ(crpe.Output, toWindow);
    EXPECT_FALSE(crpe.Opened());
}

TEST_F(Preview, PrintToAPdfPrinterKeepsTheOutput)
{
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    // The printer lives only inside the handler, so it is gone before the PDF is read.
    TKBYCrpe::SetPrintHandler([&](report::Report &r) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrintReport(r, printer);
    });
    prepare(toPrinter);
    crpe.Report()->setRecordSelectionFormula(QStringLiteral("{Matches.Match_ID} = 12"));
    crpe.Execute();
    EXPECT_EQ(crpe.Output, toPrinter);
    // Printing leaves the report open, unlike Show() in the test above.
    EXPECT_TRUE(crpe.Opened());
    const QString text = test::pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Fixture List"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("12"))) << text.toStdString();
}

TEST_F(Preview, ExportAsksFormatAndFileThroughTheDialogs)
{
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    prepare(toExport);
    crpe.PromptForExportOptions = true;
    crpe.Report()->setRecordSelectionFormula(QStringLiteral("{Matches.RoundNo} = 1"));
    // The choice is answered by its index in the list of supported formats, not by the format
    // code. Codes without support are left out, so the index is worked out here from the same
    // functions instead of being written as a number.
    const QStringList names = [] {
        QStringList n;
        for (int code = 1; code <= 40; ++code)
            if (report::exportFormatSupported(code))
                n.append(report::exportFormatName(code));
        return n;
    }();
    const QString csv = dir.filePath(QStringLiteral("asked.csv"));
    // Answers are queued in the order of the questions: the format first, then the file.
    dialogs.answerChoice(int(names.indexOf(QStringLiteral("Comma-separated values (CSV)"))));
    dialogs.answerText(csv);
    crpe.Execute();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(test::readFile(csv).count(u'\n'), 6);
    EXPECT_EQ(crpe.Report()->exportOptions().diskFileName, csv);

    // cancelling the format writes nothing
    dialogs.answerCancel();
    // The run above left the CSV path here; without clearing it the last check would see the old
    // name.
    crpe.Report()->exportOptions().diskFileName.clear();
    crpe.Execute();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(crpe.Report()->exportOptions().diskFileName.isEmpty());
}

// Where a printed report goes: the workstation's printer, the machine's
// default, the print dialog when neither is set, and nothing without printers.
TEST(ReportPrinter, ChoiceFollowsTheMachinesPrinters)
{
    using Kind = ReportPrinterChoice::Kind;
    // A workstation printer counts only if it is in the list: Gone is missing there, so Hall, the
    // default, is taken. A default missing from the list counts as none and leads to the dialog
    // with no name. An empty list comes before everything else, even a workstation printer.
    const struct {
        const char *what;
        QString workstation;
        QStringList printers;
        QString systemDefault;
        bool prompt;
        Kind kind;
        QString name;
    } cases[] = {
        {"no printer at all", "Office", {}, {}, false, Kind::NoPrinter, {}},
        {"the workstation's printer", "Office", {"Hall", "Office"}, "Hall", false, Kind::Print, "Office"},
        {"a workstation printer gone: the default", "Gone", {"Hall", "Office"}, "Hall", false, Kind::Print, "Hall"},
        {"none chosen, no default: the dialog", {}, {"Hall", "Office"}, {}, false, Kind::AskPrinter, {}},
        {"a default that is no printer: the dialog", {}, {"Hall"}, "Gone", false, Kind::AskPrinter, {}},
        {"the report asks: the dialog on the chosen one", "Office", {"Office"}, {}, true, Kind::AskPrinter, "Office"},
    };
    for (const auto &c : cases) {
        const ReportPrinterChoice got = ChooseReportPrinter(c.workstation, c.printers, c.systemDefault, c.prompt);
        EXPECT_EQ(got.kind, c.kind) << c.what;
        EXPECT_EQ(got.name, c.name) << c.what;
    }
}

TEST_F(Preview, PrintWithoutADefaultPrinterOffersThePrintDialog)
{
    const QString pdf = dir.filePath(QStringLiteral("chosen.pdf"));
    int offered = 0;
    // The setter hands back the dialog in force before, which is put back after the run.
    const ReportPrintDialog before = SetReportPrintDialog([&](QPrinter &printer) {
        ++offered;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    TKBYCrpe::SetPrintHandler([](report::Report &r) {
        // Two printers but an empty default, so nothing decides between them without asking.
        PrintReportOnWorkstationPrinter(r, {QStringLiteral("Hall"), QStringLiteral("Office")}, QString());
    });
    prepare(toPrinter);
    crpe.Report()->setRecordSelectionFormula(QStringLiteral("{Matches.Match_ID} = 12"));
    crpe.Execute();
    SetReportPrintDialog(before);
    EXPECT_EQ(offered, 1);
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("Fixture List")));
}

TEST_F(Preview, PrintOnAMachineWithoutPrintersSaysSoWithoutAPath)
{
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    const ReportPrintDialog before = SetReportPrintDialog([](QPrinter &) {
        ADD_FAILURE() << "no dialog without printers";
        return false;
    });
    TKBYCrpe::SetPrintHandler([](report::Report &r) { PrintReportOnWorkstationPrinter(r, {}, QString()); });
    prepare(toPrinter);
    crpe.Execute();
    // Put back before the first ASSERT, which leaves the test when it fails.
    SetReportPrintDialog(before);
    ASSERT_EQ(dialogs.asked().size(), 1);
    const QString said = dialogs.asked().at(0).text;
    EXPECT_TRUE(said.contains(QStringLiteral("No printer is set up"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QLatin1Char('/')) || said.contains(QStringLiteral(".rpt"))) << said.toStdString();
}
