// The component's collections, look-ups and state.

#include "ReportFixture.h"

#include <platform/dialogs/ScriptedDialogs.h>
#include <reports/KBYCrpe.h>

using namespace pennant;

namespace {

// A main report with "PageHead.rpt" in its page header and a detail
// sub-report; a field of kind 9 and an OLE object (kind 6) besides the rest.
const char *kMain = R"([report]
title = Main
table = PLAYRAW p
[parameter LangAbbrev]
type = 12
[parameter Unplaced]
type = 12
[formula PageXofY]
text = 'x'
[section Head]
type = pageheader
height = 70
[object PageHead]
kind = 5
subreport = PageHead.rpt
[object Title]
kind = 2
text = Members
[object Rule]
kind = 3
[object Frame]
kind = 4
[object Chart]
kind = 7
[object Ole]
kind = 6
[object Odd]
kind = 1
field = 9
source = x
[section Lines]
type = details
height = 14
[object Surname]
kind = 1
field = 1
source = {Playraw.Surname}
[object Pages]
kind = 1
field = 2
source = PageXofY
[object Count]
kind = 1
field = 3
source = count
[object NofM]
kind = 1
field = 4
source = PageNofM
[object GroupName]
kind = 1
field = 5
source = g
[object Lang]
kind = 1
field = 6
source = LangAbbrev
[object Running]
kind = 1
field = 7
source = count
[object Expr]
kind = 1
field = 8
source = E
[object Logo]
kind = 9
picture = logo.png
[object Detail]
kind = 5
subreport = Detail.rpt
)";

// Both sub-report files get this text. It has two pictures where kMain has one, so a count of 2
// can only come from a sub-report's own collection.
const char *kSub = R"([report]
title = Sub
table = PLAYRAW p
[section S]
type = details
height = 10
[object Picture1]
kind = 9
[object Picture2]
kind = 9
)";

// GoogleTest builds a new fixture for each test, so each one starts with its own folder, three
// fresh templates and a component that has opened nothing.
class Component : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::writeFile(dir.filePath(QStringLiteral("Main.rpt")), QString::fromUtf8(kMain));
        test::writeFile(dir.filePath(QStringLiteral("PageHead.rpt")), QString::fromUtf8(kSub));
        test::writeFile(dir.filePath(QStringLiteral("Detail.rpt")), QString::fromUtf8(kSub));
    }
    test::TempDir dir;
    TKBYCrpe crpe;
};

} // namespace

TEST_F(Component, ANewComponentIsClosedAndShowsToTheWindow)
{
    EXPECT_EQ(crpe.Output, toWindow);
    EXPECT_FALSE(crpe.EnableExportBtn);
    EXPECT_FALSE(crpe.PromptForExportOptions);
    EXPECT_TRUE(crpe.ReportName().isEmpty());
    EXPECT_FALSE(crpe.Opened());
    EXPECT_EQ(crpe.Subreports.Count(), 0);
}

TEST_F(Component, OpenGathersEveryKindIntoItsCollection)
{
    crpe.OpenReport(dir.filePath(QStringLiteral("Main.rpt")));
    ASSERT_TRUE(crpe.Opened());
    EXPECT_EQ(crpe.ReportName(), dir.filePath(QStringLiteral("Main.rpt")));
    EXPECT_EQ(crpe.Version(), "01");
    // kMain places one object of each gathered kind, so each row expects 1. Field numbers 1 to 8
    // fill the first eight collections in the table, and the text, line, box, graph and picture
    // objects the other five. Parameters is 1 although two are defined: only LangAbbrev is placed
    // in a section.
    struct Case {
        const char *what;
        int count;
    } counts[] = {
        {"DatabaseFields", crpe.DatabaseFields.Count()}, {"Formulas", crpe.Formulas.Count()},
        {"Summarys", crpe.Summarys.Count()},             {"SpecialVars", crpe.SpecialVars.Count()},
        {"GroupNames", crpe.GroupNames.Count()},         {"Parameters", crpe.Parameters.Count()},
        {"RunningTotals", crpe.RunningTotals.Count()},   {"SQLExpressions", crpe.SQLExpressions.Count()},
        {"TextObjects", crpe.TextObjects.Count()},       {"LineObjects", crpe.LineObjects.Count()},
        {"BoxObjects", crpe.BoxObjects.Count()},         {"GraphObjects", crpe.GraphObjects.Count()},
        {"Pictures", crpe.Pictures.Count()},
    };
    int total = 0;
    for (const Case &c : counts) {
        EXPECT_EQ(c.count, 1) << c.what;
        total += c.count;
    }
    // 16 objects: two sub-reports, the OLE object and the field of kind 9 are in none
    EXPECT_EQ(total, 13);
    EXPECT_EQ(crpe.SectionFormats.GetCount(), 2);
    EXPECT_EQ(crpe.SectionFormats.GetSection(1)->name, "Lines");
    // With two sections the valid indexes are 0 and 1; 2 is the first past the end, and it gives
    // null just as -1 does.
    EXPECT_EQ(crpe.SectionFormats.GetSection(2), nullptr);
    EXPECT_EQ(crpe.SectionFormats.GetSection(-1), nullptr);
}

TEST_F(Component, SubreportsAreKeptInSectionOrder)
{
    crpe.OpenReport(dir.filePath(QStringLiteral("Main.rpt")));
    ASSERT_EQ(crpe.Subreports.Count(), 2);
    // The page header stands before the details section in kMain, so PageHead.rpt is item 0 and
    // Detail.rpt item 1.
    EXPECT_EQ(crpe.Subreports.GetItem(0)->SubreportName, "PageHead.rpt");
    EXPECT_EQ(crpe.Subreports.GetItem(1)->SubreportName, "Detail.rpt");
    EXPECT_EQ(crpe.Subreports.GetItem(0)->Pictures.Count(), 2);
    EXPECT_EQ(crpe.Subreports.GetItem(-1), nullptr);
    EXPECT_EQ(crpe.Subreports.GetItem(2), nullptr);
}

TEST_F(Component, LookupsIgnoreCaseAndGetItemKeepsToItsBounds)
{
    crpe.OpenReport(dir.filePath(QStringLiteral("Main.rpt")));
    // A formula is looked up by its own name, not by the name of the object that shows it, and the
    // {@ } wrapping is ignored. PageNofM is a special variable's source, so the formulas answer -1
    // while SpecialVars finds it at 0.
    EXPECT_EQ(crpe.Formulas.IndexOfName(QStringLiteral("pagexofy")), 0);
    EXPECT_EQ(crpe.Formulas.IndexOfName(QStringLiteral("{@PAGEXOFY}")), 0);
    EXPECT_EQ(crpe.Formulas.IndexOfName(QStringLiteral("PageNofM")), -1);
    EXPECT_EQ(crpe.SpecialVars.IndexOfName(QStringLiteral("pagenofm")), 0);
    EXPECT_EQ(crpe.Parameters.FindByName(QStringLiteral("langabbrev")), crpe.Parameters.GetItem(0));
    EXPECT_EQ(crpe.Parameters.FindByName(QStringLiteral("Nope")), nullptr);
    // the whole list of parameter definitions, placed or not
    ASSERT_NE(crpe.FindParameterField(QStringLiteral("UNPLACED")), nullptr);
    EXPECT_EQ(crpe.FindParameterField(QStringLiteral("Missing")), nullptr);
    for (int bad : {-1, crpe.DatabaseFields.Count()})
        EXPECT_EQ(crpe.DatabaseFields.GetItem(bad), nullptr) << bad;
    // GetName gives the placed object's name, Pages, whereas the look-up above went by its source,
    // PageXofY.
    EXPECT_EQ(crpe.Formulas.GetItem(0)->GetName(), "Pages");
    // The item writes through to the loaded report: the new text is read back from the report's
    // own formula, not from the collection.
    crpe.Formulas.GetItem(0)->SetFormulaText(QStringLiteral("'y'"));
    EXPECT_EQ(crpe.Report()->formula(QStringLiteral("pagexofy"))->text, "'y'");
}

TEST_F(Component, SettingTheSameNameReopensAndResetClears)
{
    const QString path = dir.filePath(QStringLiteral("Main.rpt"));
    crpe.OpenReport(path);
    // This edit lives only in memory. It serves as a marker: if Execute printed the report already
    // loaded, the handler would see 'changed'.
    crpe.Formulas.GetItem(0)->SetFormulaText(QStringLiteral("'changed'"));
    crpe.SetReportName(path);
    EXPECT_FALSE(crpe.Opened());
    // Opening resets Output to the window, yet the print handler must still run, so Execute has to
    // take the chosen output before it opens the file.
    crpe.Output = toPrinter;
    QString formulaAtPrint;
    // The handler is set on the class and writes to a local by reference, so it is taken off again
    // before the test returns.
    TKBYCrpe::SetPrintHandler([&](report::Report &r) { formulaAtPrint = r.formula(QStringLiteral("PageXofY"))->text; });
    crpe.Execute();
    TKBYCrpe::SetPrintHandler({});
    EXPECT_EQ(formulaAtPrint, "'x'"); // the file was read again
    EXPECT_TRUE(crpe.Opened());
    EXPECT_EQ(crpe.ReportName(), path);
    EXPECT_EQ(crpe.Output, toWindow); // opening starts with a reset
    // Gathering on top of the old items would give 2 here.
    EXPECT_EQ(crpe.Formulas.Count(), 1); // collections rebuilt once
    crpe.ResetReport();
    EXPECT_TRUE(crpe.ReportName().isEmpty());
    EXPECT_EQ(crpe.Output, toWindow);
    EXPECT_EQ(crpe.Subreports.Count(), 0);
    EXPECT_EQ(crpe.Formulas.Count(), 0);
    EXPECT_EQ(crpe.Report(), nullptr);
}

TEST_F(Component, OutputWithoutANameOnlySaysSo)
{
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    bool previewed = false, printed = false;
    TKBYCrpe::SetPreviewHandler([&](TKBYCrpe &) { previewed = true; });
    TKBYCrpe::SetPrintHandler([&](report::Report &) { printed = true; });
    crpe.Output = toPrinter;
    crpe.Show();
    crpe.Print();
    crpe.Export();
    crpe.Execute();
    ASSERT_EQ(dialogs.asked().size(), 4);
    for (const ui::Question &q : dialogs.asked())
        EXPECT_EQ(q.text, "Report name not set. exit");
    EXPECT_FALSE(previewed || printed);
    // No report was opened, so no reset happened and the caller's choice of output stands.
    EXPECT_EQ(crpe.Output, toPrinter);
    TKBYCrpe::SetPreviewHandler({});
    TKBYCrpe::SetPrintHandler({});
}

TEST_F(Component, AMalformedTemplateNamesItsFileAndLine)
{
    const QString path = dir.filePath(QStringLiteral("Bad.rpt"));
    test::writeFile(path, QStringLiteral("[report]\ntitle = Bad\n[section S]\ntype = details\nheight = tall\n"));
    // Setting the name does not read the file; the bad line is met when Show opens it.
    crpe.SetReportName(path);
    try {
        crpe.Show();
        ADD_FAILURE();
    } catch (const report::TemplateError &e) {
        EXPECT_EQ(e.text(), path + QStringLiteral(", line 5: \"height\" needs a whole number, not \"tall\""));
    }
    // A failed opening leaves no half-loaded report and no name, so the name must be set again
    // before another try.
    EXPECT_FALSE(crpe.Opened());
    EXPECT_TRUE(crpe.ReportName().isEmpty());
}
