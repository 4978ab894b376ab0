// Grouped reports over the fixture's matches, read back from the engine's
// page model: group headers and footers, subtotals and a grand total, a page
// per group, running totals begun again per group, an if/then/else formula,
// sub-reports two levels deep, a bar graph's bar heights; the same groups in
// the rich-text and Word exports.

#include "ReportFixture.h"

#include <platform/archive/Zip.h>
#include <platform/report/Formula.h>
#include <platform/report/Report.h>

#include <QPdfWriter>

#include <algorithm>

using namespace pennant;
using namespace pennant::report;

namespace {

// Rounds 0 to 2 of the fixture: a group per round, a page per group.
const char *kRoundsTemplate = R"([report]
title = Rounds
table = MATCHES m
table = TEAMS t
from = MATCHES m join TEAMS t on t.TEAM_ID = m.TEAM_1
order = {Matches.Match_ID}
selection = {Matches.RoundNo} <= 2

[formula Parity]
text = if Remainder({Matches.Match_ID}, 2) = 0 then 'even' else 'odd'

[group Round]
on = {Matches.RoundNo}
newpageafter = yes

[section Head]
type = pageheader
height = 20

[object Title]
kind = 1
field = 4
source = ReportTitle
left = 0
width = 200
height = 20

[section RoundHead]
type = groupheader
group = Round
height = 16

[object RoundLabel]
kind = 2
text = Round
left = 0
width = 40
height = 16

[object RoundNo]
kind = 1
field = 5
left = 40
width = 40
height = 16

[section Details]
type = details
height = 14

[object MatchID]
kind = 1
field = 1
source = {Matches.Match_ID}
heading = Match
left = 0
width = 40
height = 14

[object Home]
kind = 1
field = 1
source = {Teams.Name}
heading = Home
left = 40
width = 80
height = 14

[object Parity]
kind = 1
field = 2
source = Parity
heading = Parity
left = 120
width = 50
height = 14

[object Running]
kind = 1
field = 7
source = sum {Matches.Match_ID}
group = Round
heading = Running
left = 170
width = 50
height = 14

[section RoundFoot]
type = groupfooter
group = Round
height = 16

[object SubtotalLabel]
kind = 2
text = Subtotal
left = 0
width = 40
height = 16

[object Subtotal]
kind = 1
field = 3
source = sum {Matches.Match_ID}
left = 170
width = 50
height = 16

[object Count]
kind = 1
field = 3
source = count
left = 230
width = 30
height = 16

[object Teams]
kind = 1
field = 3
source = distinctcount {Teams.Name}
left = 270
width = 30
height = 16

[section Totals]
type = reportfooter
height = 140

[object TotalLabel]
kind = 2
text = Total
left = 0
width = 40
height = 16

[object GrandTotal]
kind = 1
field = 3
source = sum {Matches.Match_ID}
left = 170
width = 50
height = 16

[object Average]
kind = 1
field = 3
source = avg {Matches.Match_ID}
format = 0.00
left = 230
width = 40
height = 16

[object Lowest]
kind = 1
field = 3
source = min {Matches.Match_ID}
left = 280
width = 30
height = 16

[object Highest]
kind = 1
field = 3
source = max {Matches.Match_ID}
left = 320
width = 30
height = 16

[object Graph]
kind = 7
graph = bar
group = Round
source = sum {Matches.Match_ID}
left = 0
top = 20
width = 300
height = 110
)";

// The texts of a page, line by line from the top: each line the texts that
// stand at the same height, left to right, joined by " | ".
QStringList pageLines(const QList<PageItem> &items)
{
    // The list holds pointers into the caller's items, so nothing is copied and the page must
    // outlive the call. Texts of the section named Totals are passed over, which is why the report
    // footer is checked object by object with find() and the last page's lines end with a
    // subtotal.
    QList<const PageItem *> texts;
    for (const PageItem &i : items)
        if (i.kind == PageItem::Text && i.section != QLatin1String("Totals"))
            texts.append(&i);
    // Heights are compared exactly, here and in the loop below, so two texts share a line only
    // when their tops are the same number. The stable sort keeps texts with equal top and left in
    // the order the page model gave them.
    std::stable_sort(texts.begin(), texts.end(), [](const PageItem *a, const PageItem *b) {
        return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->rect.left() < b->rect.left();
    });
    QStringList lines;
    // No text is expected at a height of -1, so the first one starts a line. Without that,
    // lines.last() would be called on an empty list.
    double top = -1;
    for (const PageItem *t : texts) {
        if (t->rect.top() != top)
            lines.append(t->text);
        else
            lines.last() += QStringLiteral(" | ") + t->text;
        top = t->rect.top();
    }
    return lines;
}

// Each test gets its own seeded database, scratch folder and engine. Members are destroyed in
// reverse order, so the engine goes before the folder its templates lie in and the connection its
// reports were logged on to.
class ReportGroups : public ::testing::Test {
protected:
    void SetUp() override { test::seedFixture(db.connection()); }
    std::shared_ptr<Report> open(const QString &name, const QString &text)
    {
        // The template goes through a real file, so the engine reads it as it would any report,
        // and a sub-report can name a neighbour in the same folder. Writing a name a second time
        // in one test is meant to replace the earlier template.
        test::writeFile(dir.filePath(name), text);
        auto r = engine.openReport(dir.filePath(name));
        r->logOn(&db.connection());
        return r;
    }
    const PageItem *find(const QList<PageItem> &items, const QString &object, const QString &text = {})
    {
        // An empty text matches the first item of that object, whatever it says. The pointer
        // returned leads into the list passed in, so that list must stay alive while the result is
        // used.
        for (const PageItem &i : items)
            if (i.object == object && (text.isEmpty() || i.text == text))
                return &i;
        return nullptr;
    }

    test::TestDatabase db{test::TestDatabase::Kind::Template};
    test::TempDir dir;
    Application engine;
};

} // namespace

TEST_F(ReportGroups, AGroupedReportLaysOutItsGroupsTotalsAndAPagePerGroup)
{
    auto r = open(QStringLiteral("Rounds.rpt"), QString::fromUtf8(kRoundsTemplate));
    const PageModel model = r->layout();
    // The assertion stops the test before pages 0 to 2 are indexed. It also shows that the page
    // break after the last round adds no empty fourth page, and that the report footer stays on
    // the third.
    ASSERT_EQ(model.pages.size(), 3) << "a page per round";
    // Round r holds matches 5r+1 to 5r+5; team (r+k)%10+1 is at home in its k-th match.
    const QList<QStringList> golden{
        {"Rounds", "Round | 0",
         "1 | Team 1 | odd | 1", "2 | Team 2 | even | 3", "3 | Team 3 | odd | 6", "4 | Team 4 | even | 10",
         "5 | Team 5 | odd | 15", "Subtotal | 15 | 5 | 5"},
        {"Rounds", "Round | 1",
         "6 | Team 2 | even | 6", "7 | Team 3 | odd | 13", "8 | Team 4 | even | 21", "9 | Team 5 | odd | 30",
         "10 | Team 6 | even | 40", "Subtotal | 40 | 5 | 5"},
        {"Rounds", "Round | 2",
         "11 | Team 3 | odd | 11", "12 | Team 4 | even | 23", "13 | Team 5 | odd | 36", "14 | Team 6 | even | 50",
         "15 | Team 7 | odd | 65", "Subtotal | 65 | 5 | 5"},
    };
    // One row traced: match 8 is in round 1 with k = 2, so (1 + 2) % 10 + 1 puts Team 4 at home; 8
    // is even; the running total is 6 + 7 + 8 = 21, begun again at match 6. A subtotal line reads
    // sum, count and distinct home teams, so round 1 gives 40, 5 and 5.
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(pageLines(model.pages[p]), golden[p]) << "page " << p + 1;

    // The grand total and the other summaries of the report stand on the last page only.
    const QList<PageItem> &last = model.pages[2];
    // The summaries run over the 15 records: 15 + 40 + 65 = 120, and 120 / 15 = 8, which the
    // format 0.00 turns into "8.00". The lowest and highest are the first and last match numbers.
    for (const auto &[object, text] : {std::pair{"GrandTotal", "120"}, {"Average", "8.00"}, {"Lowest", "1"},
                                       {"Highest", "15"}})
        EXPECT_TRUE(find(last, QLatin1String(object), QLatin1String(text))) << object;
    EXPECT_FALSE(find(model.pages[0], QStringLiteral("GrandTotal")));

    // The bar graph: a bar per round, its height the round's sum against the largest.
    QList<const PageItem *> bars;
    // The graph puts several kinds of item on the page under one object name. A bar is told from
    // the rest by being a rectangle that carries a text, namely the value of its group.
    for (const PageItem &i : last)
        if (i.object == u"Graph" && i.kind == PageItem::Rect && !i.text.isEmpty())
            bars.append(&i);
    ASSERT_EQ(bars.size(), 3);
    // This leaves 82 points for the tallest bar. The sum 65 fills them, 40 gives about 50.46 and
    // 15 about 18.92. A change to the room kept for labels must be followed here.
    const double plot = 110 - 28; // the graph's height less the room for its labels
    const double sums[] = {15, 40, 65};
    for (int b = 0; b < 3; ++b) {
        EXPECT_EQ(bars[b]->text, QString::number(b));
        EXPECT_NEAR(bars[b]->rect.height(), sums[b] / 65 * plot, 0.01) << b;
        // Bars may differ at the top only; comparing each bottom with the first bar's catches a
        // bar that has the right height but hangs in the wrong place.
        EXPECT_NEAR(bars[b]->rect.bottom(), bars[0]->rect.bottom(), 0.01) << "bars stand on one axis";
    }
    // The bars' own texts are 0, 1 and 2, so an item of the graph reading 65 can only be a value
    // label.
    EXPECT_TRUE(find(last, QStringLiteral("Graph"), QStringLiteral("65"))) << "the value over the bar";
}

TEST_F(ReportGroups, OrderKeepTogetherAndRepeatedHeadersDecideThePages)
{
    // Each replacement searches for the exact wording of the shared template, and replace()
    // changes nothing when it finds no match. An edit to kRoundsTemplate must therefore be carried
    // over to these strings.
    QString text = QString::fromUtf8(kRoundsTemplate);
    text.replace(QStringLiteral("selection = {Matches.RoundNo} <= 2"), QStringLiteral("selection = {Matches.RoundNo} <= 3"));
    // The forced page break is taken out along with the new settings, so any break between rounds
    // now comes from keeping a group together.
    text.replace(QStringLiteral("newpageafter = yes"), QStringLiteral("order = descending\nkeeptogether = yes\nrepeatheader = yes"));
    text.replace(QStringLiteral("type = details\nheight = 14"), QStringLiteral("type = details\nheight = 100"));
    auto r = open(QStringLiteral("Keep.rpt"), text);
    // One round needs 532 points and a page offers 766, so a round fits but two, at 1064, do not.
    // On the last page round 0 and the 140 points of the report footer make 672, so no fifth page
    // is needed.
    const PageModel model = r->layout();
    // A round is 16 + 5 x 100 + 16 points; a page holds 842 - 2 x 28 - 20. Kept
    // together, each round starts a page; newest round first.
    ASSERT_EQ(model.pages.size(), 4);
    for (int p = 0; p < 4; ++p) {
        const QStringList lines = pageLines(model.pages[p]);
        ASSERT_GE(lines.size(), 2) << p << lines.join(u'/').toStdString();
        EXPECT_EQ(lines[1], QStringLiteral("Round | %1").arg(3 - p)) << p;
        // Round r sums 5r+1 to 5r+5, which is 25r + 15. Page 0 shows round 3, matches 16 to 20, so
        // 90; page 3 shows round 0, so 15.
        EXPECT_EQ(lines.last(), QStringLiteral("Subtotal | %1 | 5 | 5").arg(25 * (3 - p) + 15)) << p;
    }

    // Rows too tall for one page: the round runs on and its header comes again on top.
    text.replace(QStringLiteral("type = details\nheight = 100"), QStringLiteral("type = details\nheight = 300"));
    // A round now needs 16 + 5 x 300 + 16 = 1532 points, about two pages' worth, so it cannot be
    // kept together. A header and two rows take 616 points and a third row would need 916, so a
    // page holds two rows at most.
    auto tall = open(QStringLiteral("Tall.rpt"), text);
    const PageModel runOn = tall->layout();
    ASSERT_GT(runOn.pages.size(), 4);
    for (int p = 0; p + 1 < runOn.pages.size(); ++p) { // the last page holds the report footer only
        const QStringList lines = pageLines(runOn.pages[p]);
        ASSERT_GE(lines.size(), 2) << lines.join(u'/').toStdString();
        // Only the start of the line is checked, since the same round heads several pages in a
        // row.
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Round | "))) << lines.join(u'/').toStdString();
    }
    // With rounds 0 to 3 the matches run from 1 to 20, and 20 x 21 / 2 = 210. The repeated headers
    // must not make a record count twice.
    EXPECT_TRUE(find(runOn.pages.last(), QStringLiteral("GrandTotal"), QStringLiteral("210")));
}

// The inner templates are written first because each outer one names the next by its bare file
// name. For Away and Home the report returned by open() is dropped; only the file left in the
// folder matters.
TEST_F(ReportGroups, SubReportsNestTwoLevelsWithTheirLinks)
{
    // teams -> their home matches -> the away team of each match
    open(QStringLiteral("Away.rpt"), QStringLiteral(R"([report]
table = TEAMS t
[section D]
type = details
height = 12
[object Away]
kind = 1
field = 1
source = {Teams.Name}
left = 0
width = 80
height = 12
)"));
    // In a link the left side is a field of the sub-report and the right side a field of the
    // record that holds it: Away.rpt shows the team whose Team_ID equals this match's Team_2. The
    // selection here applies as well as the link coming from Teams.rpt.
    open(QStringLiteral("Home.rpt"), QStringLiteral(R"([report]
table = MATCHES m
order = {Matches.Match_ID}
selection = {Matches.RoundNo} <= 1
[section D]
type = details
height = 12
[object MatchID]
kind = 1
field = 1
source = {Matches.Match_ID}
left = 0
width = 30
height = 12
[object AwayTeam]
kind = 5
subreport = Away.rpt
link = {Teams.Team_ID} = {Matches.Team_2}
left = 40
width = 100
height = 12
)"));
    // The range [1 to 2] takes in both ends, so two teams are listed, and each runs Home.rpt for
    // its own home matches.
    auto r = open(QStringLiteral("Teams.rpt"), QStringLiteral(R"([report]
table = TEAMS t
order = {Teams.Team_ID}
selection = {Teams.Team_ID} in [1 to 2]
[section D]
type = details
height = 12
[object Team]
kind = 1
field = 1
source = {Teams.Name}
left = 0
width = 60
height = 12
[object Matches]
kind = 5
subreport = Home.rpt
link = {Matches.Team_1} = {Teams.Team_ID}
left = 70
width = 200
height = 12
)"));
    const PageModel model = r->layout();
    ASSERT_EQ(model.pages.size(), 1);
    QStringList expected;
    // A team's name stands at the same height as its first match and shares that line; further
    // matches come below without the name. Team 1 is at home only in match 1, while Team 2 has
    // matches 2 and 6, so three lines are expected.
    for (int team = 1; team <= 2; ++team) {
        bool first = true;
        // The matches are taken in the order of the fixture's list, which has to be by number
        // because Home.rpt orders by Match_ID.
        for (const test::FixtureMatch &m : test::fixtureMatches())
            if (m.home == team && m.round <= 1) {
                expected.append((first ? QStringLiteral("Team %1 | ").arg(team) : QString()) +
                                QStringLiteral("%1 | Team %2").arg(m.id).arg(m.away));
                first = false;
            }
    }
    EXPECT_EQ(pageLines(model.pages[0]), expected);
}

TEST_F(ReportGroups, GroupedExportsHoldTheirHeadingsAndSubtotals)
{
    auto r = open(QStringLiteral("Rounds.rpt"), QString::fromUtf8(kRoundsTemplate));
    // One report object serves all the exports below, so the format and the file name are both set
    // anew before each call of exportReport().
    r->exportOptions().formatType = efText;
    r->exportOptions().diskFileName = dir.filePath(QStringLiteral("rounds.txt"));
    r->exportReport();
    const QStringList lines = test::readFile(r->exportOptions().diskFileName).split(u'\n', Qt::SkipEmptyParts);
    // That makes 23 lines: the title, then for each round a header, five matches and a subtotal,
    // then the grand total. Empty lines are dropped in the split, so spacing between bands does
    // not count.
    ASSERT_EQ(lines.size(), 1 + 3 * 7 + 1) << lines.join(u'\n').toStdString();
    EXPECT_EQ(lines[1].simplified(), QStringLiteral("Round 0"));
    EXPECT_EQ(lines[7].simplified(), QStringLiteral("Subtotal 15 5 5"));
    EXPECT_EQ(lines.last().simplified(), QStringLiteral("Total 120 8.00 1 15"));

    r->exportOptions().formatType = efRtf;
    r->exportOptions().diskFileName = dir.filePath(QStringLiteral("rounds.rtf"));
    r->exportReport();
    const QString rtf = test::readFile(dir.filePath(QStringLiteral("rounds.rtf")));
    for (const char *words : {"Round", "Subtotal", "65", "Total"})
        EXPECT_TRUE(rtf.contains(QLatin1String(words))) << words;

    r->exportOptions().formatType = efWord;
    r->exportOptions().diskFileName = dir.filePath(QStringLiteral("rounds.docx"));
    r->exportReport();
    archive::ZipReader zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.open(dir.filePath(QStringLiteral("rounds.docx")), &error)) << error.text().toStdString();
    QByteArray body;
    // A Word document is a zip archive with its main text in word/document.xml. If that entry were
    // absent, body would stay empty and the searches below would fail.
    for (const archive::ZipEntry &e : zip.entries())
        if (e.name == QLatin1String("word/document.xml")) {
            ASSERT_TRUE(zip.read(e.index, &body, &error));
        }
    for (const char *words : {"Round", "Subtotal", "40", "120"})
        EXPECT_TRUE(body.contains(words)) << words;

    // Separated values stay one line per record.
    r->exportOptions().formatType = efCsv;
    r->exportOptions().diskFileName = dir.filePath(QStringLiteral("rounds.csv"));
    r->exportReport();
    // One heading line and 15 records, each ended by a line break. A group header, subtotal or
    // total written as a line of its own would raise the count.
    EXPECT_EQ(test::readFile(dir.filePath(QStringLiteral("rounds.csv"))).count(u'\n'), 1 + 15);

    // The PDF holds what the page model holds, a page per round.
    r->exportOptions().formatType = efPdf;
    r->exportOptions().diskFileName = dir.filePath(QStringLiteral("rounds.pdf"));
    r->exportReport();
    const QString pdf = test::pdfText(dir.filePath(QStringLiteral("rounds.pdf")));
    // The extracted text is expected to hold one form feed per page, the last page included, so
    // the count is the number of pages.
    EXPECT_EQ(pdf.count(u'\f'), 3) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("Subtotal"))) << pdf.toStdString();
}

TEST_F(ReportGroups, ABadFormulaOrGroupNamesFileAndLineAndDrawsNothing)
{
    // Each case swaps one piece of the good template without adding or removing a line, so the
    // expected number is the line in kRoundsTemplate itself. A line inserted near the top of the
    // template shifts the numbers below it. The longer search strings pick out one place where a
    // shorter one would match several.
    struct Case {
        const char *from, *to;
        int line;
        const char *words;
    } cases[] = {
        {"text = if Remainder({Matches.Match_ID}, 2) = 0 then 'even' else 'odd'",
         "text = if Remainder({Matches.Match_ID}, 2) = 0 'even' else 'odd'", 10, "\"then\" is expected"},
        {"\non = {Matches.RoundNo}\n", "\non = {Matches.RoundNo\n", 13, "not closed"},
        {"group = Round\nheight = 16\n\n[object RoundLabel]", "group = Rounds\nheight = 16\n\n[object RoundLabel]", 30,
         "no group named \"Rounds\""},
        {"source = count\n", "source = tally\n", 108, "summary of Count"},
        {"graph = bar", "graph = radar", 170, "bar, line or pie"},
    };
    for (const Case &c : cases) {
        QString text = QString::fromUtf8(kRoundsTemplate);
        // Without this check a search string that no longer matches would leave the template good,
        // and the failure would point at the engine instead of at the case.
        ASSERT_TRUE(text.contains(QString::fromUtf8(c.from))) << c.from;
        text.replace(QString::fromUtf8(c.from), QString::fromUtf8(c.to));
        test::writeFile(dir.filePath(QStringLiteral("Bad.rpt")), text);
        try {
            // No connection is given here: these faults have to come out when the template is
            // opened, before any data is read.
            engine.openReport(dir.filePath(QStringLiteral("Bad.rpt")));
            ADD_FAILURE() << "accepted: " << c.to;
        } catch (const TemplateError &e) {
            EXPECT_TRUE(e.text().startsWith(dir.filePath(QStringLiteral("Bad.rpt, line %1: ").arg(c.line))))
                << e.what();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.words))) << e.what();
        }
    }

    // A fault found only while the records are worked out: nothing is drawn.
    QString text = QString::fromUtf8(kRoundsTemplate);
    // The formula parses, so the report opens. Round 0 gives 1 / -1, which is not above 0; round 1
    // divides by zero, so the fault comes up at the second group and not at the first.
    text.replace(QStringLiteral("newpageafter = yes"), QStringLiteral("newpageafter = 1 / ({Matches.RoundNo} - 1) > 0"));
    auto r = open(QStringLiteral("Fault.rpt"), text);
    QPdfWriter writer(dir.filePath(QStringLiteral("fault.pdf")));
    EXPECT_THROW(r->render(writer), ReportError);

    // A device that does not open is named by the report, never by a path.
    auto ok = open(QStringLiteral("Rounds.rpt"), QString::fromUtf8(kRoundsTemplate));
    // The folder missing/folder is never made, so the writer cannot create its file.
    QPdfWriter nowhere(dir.filePath(QStringLiteral("missing/folder/out.pdf")));
    try {
        ok->render(nowhere);
        ADD_FAILURE() << "drew on a device that did not open";
    } catch (const ReportError &e) {
        // A slash anywhere in the message would mean that a path had got into it.
        EXPECT_FALSE(e.text().contains(QLatin1Char('/'))) << e.what();
        EXPECT_TRUE(e.text().contains(QStringLiteral("could not be printed"))) << e.what();
    }
}

TEST(FormulaFunctions, TextDateAndNumberFunctionsAndIfThenElse)
{
    EvalContext e;
    // The table name is ignored, and any field other than the three named here is 17, which is
    // what {P.N} stands for in the formulas. Name has two blanks in front and one behind, so Trim
    // shows: 14 characters become 11.
    e.field = [](const QString &, const QString &f) -> QVariant {
        if (f == u"Name")
            return QStringLiteral("  eagles blue ");
        if (f == u"Born")
            return QDate(2008, 3, 1);
        if (f == u"Empty")
            return QVariant();
        return qlonglong(17);
    };
    // An expected QVariant() means that the formula yields null and does not throw, as with an if
    // without else whose condition is false, or 30 February. InStr counts from 1 and ignores case:
    // in the untrimmed name "blue" starts at 10. DayOfWeek counts Sunday as 1, so Saturday 1 March
    // 2008 is 7. DateDiff by 'yyyy' subtracts the year numbers: June 1990 to March 2008 gives 18
    // though only 17 full years have passed.
    struct Case {
        const char *formula;
        QVariant value;
    } cases[] = {
        {"if {P.N} > 10 then 'big' else 'small'", QStringLiteral("big")},
        {"if {P.N} < 10 then 'big' else if {P.N} < 20 then 'middle' else 'small'", QStringLiteral("middle")},
        {"if {P.N} < 10 then 'big'", QVariant()},
        {"'x' & (if IsNull({P.Empty}) then '-' else 'y')", QStringLiteral("x-")},
        {"Left(Trim({P.Name}), 6)", QStringLiteral("eagles")},
        {"Right(Trim({P.Name}), 4)", QStringLiteral("blue")},
        {"Mid(Trim({P.Name}), 8)", QStringLiteral("blue")},
        {"Mid(Trim({P.Name}), 2, 3)", QStringLiteral("agl")},
        {"Left('ab', 9)", QStringLiteral("ab")},
        {"Length(Trim({P.Name}))", qlonglong(11)},
        {"ProperCase({P.Name})", QStringLiteral("  Eagles Blue ")},
        {"ProperCase('o''brien-smith')", QStringLiteral("O'brien-Smith")},
        {"Replace(Trim({P.Name}), 'blue', 'red')", QStringLiteral("eagles red")},
        {"InStr({P.Name}, 'BLUE')", qlonglong(10)},
        {"ToNumber('12.5') * 2", 25.0},
        {"Year({P.Born}) * 100 + Month({P.Born})", qlonglong(200803)},
        {"Day({P.Born})", qlonglong(1)},
        {"DayOfWeek({P.Born})", qlonglong(7)},
        {"MonthName(Month({P.Born}))", QStringLiteral("March")},
        {"MonthName(12, True)", QStringLiteral("Dec")},
        {"WeekdayName(DayOfWeek({P.Born}))", QStringLiteral("Saturday")},
        {"DateAdd('m', 1, {P.Born})", QDate(2008, 4, 1)},
        {"DateAdd('d', -1, {P.Born})", QDate(2008, 2, 29)},
        {"DateDiff('d', {P.Born}, CDATE(2008,4,5))", qlonglong(35)},
        {"DateDiff('yyyy', CDATE(1990,6,1), {P.Born})", qlonglong(18)},
        {"Date(2008, 2, 30)", QVariant()},
        {"ToText({P.Born}, 'd MMM yyyy')", QStringLiteral("1 Mar 2008")},
        {"Round(2.456, 2)", 2.46},
        {"Round(2.5)", qlonglong(3)},
        {"Truncate(-2.7)", qlonglong(-2)},
        {"Abs(-{P.N})", qlonglong(17)},
        {"Remainder({P.N}, 5)", qlonglong(2)},
        {"Year({P.Empty})", QVariant()},
        // The smallest whole number, whose negative is no whole number.
        {"Abs(-9223372036854775807 - 1)", 9223372036854775808.0},
        {"-(-9223372036854775807 - 1)", 9223372036854775808.0},
        {"Mid('abc', -9223372036854775807 - 1, 2)", QStringLiteral("ab")},
        {"DateAdd('d', -9223372036854775807 - 1, {P.Born})", QVariant()},
        {"{P.Born} - (-9223372036854775807 - 1)", QVariant()},
        {"{P.Born} + 9223372036854775807", QVariant()},
    };
    // The smallest whole number is written as -9223372036854775807 - 1 because its digits without
    // the sign do not fit a 64-bit integer. Its absolute value has to come back as a
    // floating-point number, and dates moved that far become null.
    for (const Case &c : cases)
        EXPECT_EQ(evaluate(parseFormula(QString::fromUtf8(c.formula)), e), c.value) << c.formula;

    struct Fault {
        const char *formula;
        const char *words;
    } faults[] = {
        {"if {P.N} > 1 'a'", "\"then\" is expected"},
        {"Left('a')", "wrong number of values"},
        {"Sideways(1)", "not a known function"},
    };
    for (const Fault &f : faults) {
        try {
            // These faults, a wrong count of arguments and an unknown function among them, have to
            // be found by parsing alone; nothing is evaluated here.
            parseFormula(QString::fromUtf8(f.formula));
            ADD_FAILURE() << f.formula;
        } catch (const FormulaError &err) {
            EXPECT_TRUE(err.message().contains(QString::fromUtf8(f.words))) << err.what();
        }
    }
    EXPECT_THROW(evaluate(parseFormula(QStringLiteral("Remainder(1, 0)")), e), FormulaError);
    // A divisor written as text of a number too big for a whole number: no
    // integer division by the zero its conversion gives.
    EXPECT_NO_THROW(evaluate(parseFormula(QStringLiteral("Remainder(7, '2666666666666666666666666666666666666')")), e));
    // An interval that DateAdd does not know is an error, unlike a date out of range, which gives
    // null.
    EXPECT_THROW(evaluate(parseFormula(QStringLiteral("DateAdd('q', 1, {P.Born})")), e), FormulaError);
    SqlContext sql;
    // An if/then/else can be evaluated record by record, but in a selection meant for the database
    // it is refused with an error.
    EXPECT_THROW(selectionToSql(QStringLiteral("if 1 = 1 then 2 else 3"), sql), FormulaError);
}
