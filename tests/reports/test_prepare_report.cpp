// Report preparation: log-on, output, title, export right, language, shading
// and the logos of "PageHead.rpt".

#include "ReportFixture.h"

#include <platform/dialogs/ScriptedDialogs.h>
#include <reports/PrepareReport.h>

using namespace pennant;

namespace {

// Holds one of each thing the preparation touches: a LangAbbrev parameter valued EN, a PageXofY
// formula, a PageNofM field, a subreport and two sections with a back colour. The tests change it
// by text replacement, so the replaced strings must stay spelt as they are here.
const char *kMain = R"([report]
title = Stored Title
table = PLAYRAW p
[parameter LangAbbrev]
type = 12
value = EN
[formula PageXofY]
text = 'Page '+ToText(PageNumber,0)
[section Head]
type = pageheader
height = 80
backcolor = #DDEEFF
[object PageHead]
kind = 5
subreport = PageHead.rpt
[section Lines]
type = details
height = 14
backcolor = #F0F0F0
[object Surname]
kind = 1
field = 1
source = {Playraw.Surname}
[section Foot]
type = pagefooter
height = 14
[object Pages]
kind = 1
field = 2
source = PageXofY
[object NofM]
kind = 1
field = 4
source = PageNofM
)";

// Spells the parameter langabbrev and gives it no value, while the tests look it up as LangAbbrev:
// the lookup has to ignore case, and a value found there can only come from the preparation. Both
// logos are 60 by 60, and the second one's right edge is at 479 + 60 = 539.
const char *kPageHead = R"([report]
title = Page Head
table = IDCTRL i
[parameter langabbrev]
type = 12
[section Head]
type = reportheader
height = 60
[object Logo1]
kind = 9
picture = {IDCTRL.LOGO}
left = 0
top = 0
width = 60
height = 60
[object Name]
kind = 1
field = 1
source = {IDCTRL.REAL_REGISTRATION_NAME}
left = 70
width = 300
height = 30
[object Logo2]
kind = 9
picture = {IDCTRL.LOGO2}
left = 479
top = 0
width = 60
height = 60
)";

class Prepare : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::writeFile(dir.filePath(QStringLiteral("Main.rpt")), QString::fromUtf8(kMain));
        test::writeFile(dir.filePath(QStringLiteral("PageHead.rpt")), QString::fromUtf8(kPageHead));
        values.Connection = &db.connection();
    }
    // Can be called again on the same crpe; the loops below depend on each call loading Main.rpt
    // anew.
    void prepare(int output = toWindow, bool useTranslation = false)
    {
        PrepareReport(crpe, dir.filePath(QStringLiteral("Main.rpt")), QStringLiteral("Members"), output, useTranslation,
                      values);
    }
    // Declared before crpe and values, so destroyed after them: both work with a pointer to its
    // connection.
    test::TestDatabase db{test::TestDatabase::Kind::Template};
    test::TempDir dir;
    TKBYCrpe crpe;
    TReportPreparation values;
};

} // namespace

TEST_F(Prepare, OpensLogsOnAndSetsOutputTitleAndExport)
{
    // False comes first, so the second pass also shows that an earlier setting is replaced.
    for (bool canExport : {false, true}) {
        values.CanExport = canExport;
        prepare(toExport);
        ASSERT_TRUE(crpe.Opened());
        EXPECT_EQ(crpe.Output, toExport);
        EXPECT_EQ(crpe.Report()->title(), "Members");
        EXPECT_EQ(crpe.EnableExportBtn, canExport);
        EXPECT_EQ(crpe.Report()->connection(), &db.connection());
        EXPECT_EQ(crpe.Subreports.GetItem(0)->Report()->connection(), &db.connection());
    }
}

TEST_F(Prepare, LanguageSetsLangAbbrevAndThePageNumbering)
{
    // DE has no wording of its own here and keeps the formula stored in the template. It runs
    // after ES, so the Spanish text of the pass before must not survive the reload.
    struct Case {
        const char *language;
        const char *formula;
        bool nofmSuppressed;
    } cases[] = {
        {"EN", "'Page '+ToText(PageNumber,0)+' of '+ToText(TotalPageCount,0)", true},
        {"FR", "'La page '+ToText(PageNumber,0)+' de '+ToText(TotalPageCount,0)", true},
        {"ES", "'La página '+ToText(PageNumber,0)+' de '+ToText(TotalPageCount,0)", true},
        {"DE", "'Page '+ToText(PageNumber,0)", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        values.Language = QString::fromUtf8(c.language);
        prepare();
        EXPECT_EQ(crpe.Formulas.FindByName(QStringLiteral("{@PageXofY}"))->FormulaText().toStdString(),
                  std::string(c.formula));
        EXPECT_EQ(crpe.SpecialVars.FindByName(QStringLiteral("PAGENOFM"))->Suppressed(), c.nofmSuppressed);
        EXPECT_EQ(crpe.FindParameterField(QStringLiteral("LangAbbrev"))->value.toString(), values.Language);
        EXPECT_EQ(crpe.FindParameterField(QStringLiteral("LangAbbrev"))->valueType, 12);
        EXPECT_EQ(crpe.Subreports.GetItem(0)->FindParameterField(QStringLiteral("LangAbbrev"))->value.toString(),
                  values.Language);
    }
}

TEST_F(Prepare, TranslationSuppressesPageNofMWhereTheTranslationDatabaseAnswers)
{
    QString text = QString::fromUtf8(kMain);
    // The formula stays defined but no object shows it any more. PageNofM then stays visible
    // unless a translation is asked for, the language is not EN and the database answers, which
    // only the first row meets.
    text.replace(QStringLiteral("source = PageXofY"), QStringLiteral("source = Other"));
    test::writeFile(dir.filePath(QStringLiteral("Main.rpt")), text);
    struct Case {
        const char *language;
        bool useTranslation, available, suppressed;
    } cases[] = {{"FR", true, true, true}, {"FR", true, false, false}, {"FR", false, true, false},
                 {"EN", true, true, false}};
    for (const Case &c : cases) {
        values.Language = QString::fromUtf8(c.language);
        values.TranslationAvailable = [&] { return c.available; };
        prepare(toWindow, c.useTranslation);
        // The template has a single special field, so index 0 is PageNofM.
        EXPECT_EQ(crpe.SpecialVars.GetItem(0)->Suppressed(), c.suppressed) << c.language << c.useTranslation << c.available;
    }
}

TEST_F(Prepare, ShadingOffClearsEverySectionsBackColor)
{
    values.ReportShading = true;
    prepare();
    // Seen with shading on first; otherwise the empty colours below would prove nothing about
    // clearing.
    EXPECT_EQ(crpe.SectionFormats.GetSection(0)->backColor, "#DDEEFF");
    values.ReportShading = false;
    prepare();
    for (int s = 0; s < crpe.SectionFormats.GetCount(); ++s)
        EXPECT_TRUE(crpe.SectionFormats.GetSection(s)->backColor.isEmpty()) << s;
}

TEST_F(Prepare, PageHeadLogosAreFittedByAspectRatio)
{
    // The frames are 60 units square. Ratio 3 scales the height to 1/3, 20 units, and centres it
    // at (60 - 20) / 2 = 20. Ratio 1.5 scales the width to 90 instead, and 2 already halves the
    // height. Ratio 0.5 gives a width of 30, so logo 2 starts at 539 - 30 = 509.
    struct Case {
        double r1, r2;
        int top1, left2;
        double yScale1, xScale1, xScale2, yScale2;
    } cases[] = {
        // wide logo 1 moves down a third; logo 2 widens leftwards by Trunc(60 x 0.2) in doubles, 11
        {3, 1.2, 20, 479 - 11, 1.0 / 3, 1, 1.2, 1},
        {0, 0, 0, 479, 1, 1, 1, 1},                   // no logos: nothing changes
        {1.5, 2, 0, 479, 1, 1.5, 1, 0.5},             // 1.5 widens; 2 is wide
        {0.5, 0.5, 0, 479 + 30, 1, 0.5, 0.5, 1},      // narrow logos: logo 2 keeps its right edge
    };
    for (const Case &c : cases) {
        values.Logo1AspectRatio = c.r1;
        values.Logo2AspectRatio = c.r2;
        prepare();
        const TCrpeReportItem &head = *crpe.Subreports.GetItem(0);
        ASSERT_EQ(head.Pictures.Count(), 2);
        const TCrpeBlobFieldObjectsItem &logo1 = *head.Pictures.GetItem(0);
        const TCrpeBlobFieldObjectsItem &logo2 = *head.Pictures.GetItem(1);
        EXPECT_EQ(logo1.GetTop(), c.top1) << c.r1;
        EXPECT_EQ(logo1.GetLeft(), 0) << c.r1;
        EXPECT_DOUBLE_EQ(logo1.GetYScaling(), c.yScale1) << c.r1;
        EXPECT_DOUBLE_EQ(logo1.GetXScaling(), c.xScale1) << c.r1;
        EXPECT_EQ(logo2.GetLeft(), c.left2) << c.r2;
        EXPECT_DOUBLE_EQ(logo2.GetXScaling(), c.xScale2) << c.r2;
        EXPECT_DOUBLE_EQ(logo2.GetYScaling(), c.yScale2) << c.r2;
    }
}

TEST_F(Prepare, AMissingColumnReachesTheCaller)
{
    QString text = QString::fromUtf8(kMain);
    text.replace(QStringLiteral("{Playraw.Surname}"), QStringLiteral("{Playraw.Nickname2}"));
    test::writeFile(dir.filePath(QStringLiteral("Main.rpt")), text);
    try {
        // The preparation itself has to fail here; the report is never run.
        prepare();
        ADD_FAILURE();
    } catch (const report::ReportError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("The column Nickname2 of the table Playraw"))) << e.what();
    }
}

TEST_F(Prepare, CollectingReportWordsVerifiesAndAddsNone)
{
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    // No prepare() goes before it: the call opens the report and connects it on its own.
    CollectReportWords(crpe, dir.filePath(QStringLiteral("Main.rpt")), values);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].text, "No new words were added");
    EXPECT_EQ(crpe.Report()->connection(), &db.connection());
}
