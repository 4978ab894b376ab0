// What the picker and its bracket hand to the report engine: the knockout
// tree's formulas and template, the time-slot report, and the pages of a
// printed grid.
#include "CompFixture.h"

#include <competitions/Bracket.h>
#include <competitions/BracketReport.h>
#include <competitions/CompetitionPicker.h>
#include <competitions/FinalsWizard.h>
#include <competitions/PickerAnalyses.h>
#include <core/EPYCException.h>
#include <core/GlobalState.h>
#include <core/UserRights.h>
#include <reports/KBYCrpe.h>

#include <QTemporaryDir>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// A knockout of four teams with a play-off: semis 1 and 2, final 3, play-off 4.
QList<TBracketMatch> fourTeamDraw()
{
    // The returned pointer aims into ms, so it holds just until the next append, which may move
    // the elements. The code below therefore finishes with one match before it adds another.
    QList<TBracketMatch> ms;
    const auto add = [&](int id, int round, int number, int t1, int t2, int winnerTo, int loserTo) {
        TBracketMatch m;
        m.matchId = id;
        m.roundNo = round;
        m.matchNumber = number;
        m.team1 = t1;
        m.team2 = t2;
        m.winnerTo = winnerTo;
        m.loserTo = loserTo;
        // A team id of 0 means the side is not known yet. Its name stays empty, and the texts
        // expected below fall back on the feeding match, such as W1 or L2.
        m.side1Name = t1 > 0 ? QStringLiteral("Team %1").arg(t1) : QString();
        m.side2Name = t2 > 0 ? QStringLiteral("Team %1").arg(t2) : QString();
        m.roundName = round == 1 ? QStringLiteral("Semi's") : QStringLiteral("Finals");
        m.resultDesc1 = QStringLiteral("Unplayed");
        m.numTeams = 4;
        m.compName = QStringLiteral("Cup");
        ms << m;
        return &ms.last();
    };
    // Match 1 is the one played semi. Its loser's name holds double quotes and it has a match
    // description, so the formula for cell 1 has to deal with both.
    TBracketMatch *semi = add(11, 1, 1, 1, 2, 21, 22);
    semi->side2Name = QStringLiteral("The \"Reds\"");
    semi->winner = 1;
    semi->played = true;
    semi->resultDesc1 = QStringLiteral("3-1");
    semi->matchDesc = QStringLiteral("Night match");
    add(12, 1, 2, 3, 4, 21, 22);
    // i = 0 gives match 21, number 3, fed by the winners of the semis; i = 1 gives match 22,
    // number 4, fed by their losers. Ids 11 and 12 name the source matches, while the printed text
    // uses their numbers, 1 and 2.
    for (int i = 0; i < 2; ++i) {
        TBracketMatch *m = add(21 + i, 2, 3 + i, 0, 0, 0, 0);
        m->team1From = 11;
        m->team2From = 12;
        m->team1HowThere = m->team2HowThere = i == 0 ? QStringLiteral("W") : QStringLiteral("L");
    }
    return ms;
}

TEST(KnockoutTree, FormulasComeFromTheMatchCellsInBuildOrder)
{
    const TBracket b = BuildBracket(fourTeamDraw(), false);
    // The formulas below look cells up by number, so the test stops here if the bracket does not
    // hold the four matches.
    ASSERT_EQ(b.cells.size(), 4);
    // Cell text is split at carriage returns: the first part names the game, the second is the
    // result and the third is the match description.
    EXPECT_EQ(MatchCellTexts("1. A def B\r3-1\rNight match"), (QStringList{"1. A def B", "3-1", "Night match"}));
    struct Case
    {
        QString formula, expected;
    };
    // Game and result texts become double-quoted literals, round texts single-quoted ones, and the
    // enclosing quote is doubled inside either kind. For game 1 the result is left out, since it
    // has a formula of its own, and a line feed joins the name to "Night match". Numbers count
    // from 1; number 5 is past the end and gives an empty literal, not an error.
    const Case cases[] = {
        // the first line, the match type after a line feed; quotes inside doubled
        {KnockoutGameFormula(b, 1), "\"1. Team 1 def The \"\"Reds\"\"\"+\"\n\"+\"Night match\""},
        {KnockoutResultFormula(b, 1), "\"3-1\""},
        {KnockoutGameFormula(b, 3), "\"3. W1 vs W2\""},
        {KnockoutGameFormula(b, 4), "\"4. L1 vs L2\""},
        {KnockoutResultFormula(b, 4), "\"Unplayed\""},
        {KnockoutGameFormula(b, 5), "\"\""},  // no such cell
        {KnockoutDescFormula(b, 1), "'Semi''s'"},
        {KnockoutDescFormula(b, 2), "'Finals'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.formula, c.expected);
    EXPECT_EQ(KnockoutTreeTitle("Cup", true), "Knockout Tree for Cup (Losers)");
    // The tree exists for these four draw sizes alone. 64 is checked below because being a power
    // of two is not enough.
    for (int n : {4, 8, 16, 32})
        EXPECT_TRUE(HasKnockoutTree(n)) << n;
    for (int n : {0, 2, 6, 64})
        EXPECT_FALSE(HasKnockoutTree(n)) << n;
    EXPECT_EQ(KnockoutTreeFileName(16), "Knockout16_O.rpt");
}

TEST(GridPrint, PagesRepeatTheFixedColumnAndRow)
{
    struct Case
    {
        QList<int> widths, heights;
        int pageWidth, pageHeight;
        QList<TGridPage> pages;
    };
    // The first width and the first height belong to the fixed column and row. They use up space
    // but are not listed in the expected pages, which start at index 1.
    const QList<int> four{32, 150, 150, 150};
    const QList<int> nine(9, 42);
    // With height 200 the fixed row and three others take 4 x 42 = 168, and one more would make
    // 210, so eight rows split 3, 3, 2. With width 340 the fixed column and two others take 32 +
    // 150 + 150 = 332, so column 3 moves to a second page. The 900 wide column can never fit in
    // 300 and still has to be placed, or paging would not move on.
    const Case cases[] = {
        // everything fits on one page
        {four, nine, 600, 400, {{{1, 2, 3}, {1, 2, 3, 4, 5, 6, 7, 8}}}},
        // rows run over: the fixed row 0 is counted on each page
        {four, nine, 600, 200, {{{1, 2, 3}, {1, 2, 3}}, {{1, 2, 3}, {4, 5, 6}}, {{1, 2, 3}, {7, 8}}}},
        // columns run over too: down first, then across
        {four, nine, 340, 400, {{{1, 2}, {1, 2, 3, 4, 5, 6, 7, 8}}, {{3}, {1, 2, 3, 4, 5, 6, 7, 8}}}},
        // a column wider than the page gets a page of its own
        {{32, 900, 100}, {42, 42}, 300, 400, {{{1}, {1}}, {{2}, {1}}}},
        // an empty grid has no pages
        {{32}, {42}, 300, 400, {}},
    };
    for (const Case &c : cases) {
        const QList<TGridPage> pages = GridPages(c.widths, c.heights, c.pageWidth, c.pageHeight);
        // Stops on a different page count, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(pages.size(), c.pages.size()) << c.pageWidth << "x" << c.pageHeight;
        for (int i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(pages[i].columns, c.pages[i].columns) << i;
            EXPECT_EQ(pages[i].rows, c.pages[i].rows) << i;
        }
    }
}

// The finals candidates of a pool competition carry each team's figures at
// the highest round of its pool, ordered by position, then pool.
TEST_F(CompTest, PoolFinalsCandidatesCarryTheirLadderFigures)
{
    addComp(6, {{"COMPSTYLE", 3}, {"STARTED", "T"}, {"INTERMEDIATELEVELS", 0}});
    // Pool g gets rounds 1 to g + 1, so the highest round is 2 in pool 1 and 3 in pool 2. Match
    // ids stay distinct: 611 and 612, then 621 to 623.
    for (int g = 1; g <= 2; ++g) {
        insertRow("COMPGROUPS", {{"COMPID", 6}, {"GROUPNO", g}});
        for (int r = 1; r <= g + 1; ++r)
            insertRow("MATCHES", {{"MATCH_ID", 600 + 10 * g + r}, {"COMP_ID", 6}, {"GROUPNO", g}, {"ROUNDNO", r},
                                  {"TEAM_1", 1}, {"TEAM_2", 2}, {"RECSTATUS", 1}});
    }
    // Pool 1 plays two rounds, pool 2 three; earlier rounds' rows are not read.
    struct Row
    {
        int team, group, round, posn, won;
    };
    // Team 1 has two rows. The one for round 1, with position 2 and no wins, must not show up in
    // the result; the one for round 2 gives position 1, 2 wins and 4 x 2 = 8 points.
    const Row ladder[] = {{1, 1, 1, 2, 0}, {1, 1, 2, 1, 2}, {2, 1, 2, 2, 1}, {3, 2, 3, 1, 3}, {4, 2, 3, 2, 0}};
    for (const Row &l : ladder)
        insertRow("LADDERS2", {{"COMPID", 6}, {"TEAMID", l.team}, {"GROUPNO", l.group}, {"ROUNDNO", l.round},
                               {"POSN", l.posn}, {"GROUPPOSITION", l.posn}, {"WON", l.won}, {"LOST", 2 - l.won},
                               {"DRAWN", 0}, {"PERCENTAGE", 50.5}, {"POINTS", 4 * l.won}});
    for (int t = 1; t <= 4; ++t)
        addCompetitor(6, t, t <= 2 ? 1 : 2);
    const QList<TFinalsCandidate> c = ReadFinalsCandidates(conn(), 6);
    // Joining the figures into one string per team lets a single comparison check both the values
    // and the order. Team 3 comes before Team 2 because position 1 in pool 2 sorts ahead of
    // position 2 in pool 1.
    QStringList got;
    for (const TFinalsCandidate &x : c)
        got << QStringLiteral("%1/%2/%3/%4/%5/%6/%7")
                   .arg(x.teamName)
                   .arg(x.groupNo)
                   .arg(x.groupPosition.toInt())
                   .arg(x.roundNo.toInt())
                   .arg(x.won.toInt())
                   .arg(x.points.toDouble())
                   .arg(x.percentage.toDouble());
    EXPECT_EQ(got, (QStringList{"Team 1/1/1/2/2/8/50.5", "Team 3/2/1/3/3/12/50.5", "Team 2/1/2/2/1/4/50.5",
                                "Team 4/2/2/3/0/0/50.5"}));
}

// The report runs against the templates that ship with the program.
class PickerReportTest : public CompTest
{
protected:
    PickerReportTest()
    {
        // The globals are copied before they are changed, so that the destructor can put them back
        // for the tests that follow.
        saved = Globals();
        Globals().ReportDir = QStringLiteral(PENNANT_SHIPPED_REPORTS);
        Globals().InterfaceLanguage = QStringLiteral("EN");
        // One letter per right, with T granting it. Tests that need a refusal load another string
        // in its place.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        SetReportEngine(&crpe);
        // The handler copies what the tests compare, so they can look at it after the call that
        // showed the report has returned. A preview is counted even if no report is loaded.
        TKBYCrpe::SetPreviewHandler([this](TKBYCrpe &c) {
            ++previews;
            if (!c.Report())
                return;
            selection = c.Report()->recordSelectionFormula();
            title = c.Report()->title();
            rows = int(c.Report()->fetch().rows.size());
            // A name the template lacks is not inserted. Looking it up later gives an empty
            // string, so the comparison fails instead of crashing.
            for (const char *name : {"Game1", "Result1", "Game3", "Game4", "Desc2"})
                if (TCrpeFormulasItem *f = c.Formulas.FindByName(QString::fromLatin1(name)))
                    formulas.insert(QString::fromLatin1(name), f->FormulaText());
        });
    }
    ~PickerReportTest() override
    {
        // The handler captures this fixture and the engine pointer aims at its crpe member. Both
        // must be taken back before the object goes, or a later test would call into a dead
        // fixture.
        TKBYCrpe::SetPreviewHandler({});
        SetReportEngine(nullptr);
        UserRights().Clear();
        Globals() = saved;
    }
    TGlobalState saved;
    TKBYCrpe crpe;
    int previews = 0, rows = 0;
    QString selection, title;
    QHash<QString, QString> formulas;
};

TEST_F(PickerReportTest, TheKnockoutTreeFillsItsTemplateForTheCompetition)
{
    addComp(5, {{"NAME", "Cup"}, {"COMPSTYLE", 2}});
    const TBracket b = BuildBracket(fourTeamDraw(), false);
    ShowKnockoutTree(b, 5, "Cup", false);
    ASSERT_EQ(previews, 1);
    EXPECT_EQ(selection, "{Comp.Comp_ID}=5");
    EXPECT_EQ(title, "Knockout Tree for Cup (Winners)");
    // The single row is the competition added above; the selection formula narrows the report to
    // it.
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(formulas.value("Game1"), KnockoutGameFormula(b, 1));
    EXPECT_EQ(formulas.value("Result1"), "\"3-1\"");
    EXPECT_EQ(formulas.value("Game4"), "\"4. L1 vs L2\"");
    EXPECT_EQ(formulas.value("Desc2"), "'Finals'");
    EXPECT_EQ(crpe.WindowState(), Qt::WindowMaximized);
}

TEST_F(PickerReportTest, TheKnockoutTreeIsRefusedOrSkipped)
{
    TBracket b = BuildBracket(fourTeamDraw(), false);
    // A draw of another size: nothing happens.
    TBracket six = b;
    // Six teams have no tree, so the call must return without a preview and without an exception,
    // which would fail the test here.
    six.numTeams = 6;
    ShowKnockoutTree(six, 5, "Cup", false);
    EXPECT_EQ(previews, 0);
    // Without the template.
    QTemporaryDir empty;
    Globals().ReportDir = empty.path();
    try {
        ShowKnockoutTree(b, 5, "Cup", false);
        // ADD_FAILURE records the error and carries on, so the check of the reports right below
        // still runs.
        ADD_FAILURE() << "shown without its template";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(),
                  "You are missing the knockout report. Please contact Kestrelby support to obtain this report.");
    }
    // Without the reports right.
    QString rights(50, QLatin1Char('T'));
    rights[raReports] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(rights);
    EXPECT_THROW(ShowKnockoutTree(b, 5, "Cup", false), EPYCException);
    EXPECT_EQ(previews, 0);
}

TEST_F(PickerReportTest, TheTimeSlotAnalysisShowsTheCompetitionOrSaysItIsMissing)
{
    TPickerRow row;
    row.compId = 7;
    ShowTimeSlotAnalysis(row);
    ASSERT_EQ(previews, 1);
    // Just the competition's condition is tied down, as the selection may hold other conditions
    // beside it.
    EXPECT_TRUE(selection.contains("{Comp.Comp_ID}=7")) << selection.toStdString();
    EXPECT_EQ(title, "Time Slot Analysis");

    QTemporaryDir empty;
    Globals().ReportDir = empty.path();
    // The missing report is raised for the picker to show.
    try {
        ShowTimeSlotAnalysis(row);
        ADD_FAILURE() << "the missing report was not raised";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(),
                  "The time slot analysis report is not present, please contact Kestrelby support for assistance");
    }
    // The count still stands at 1 from the first call, so the failed one previewed nothing. No
    // dialog was asked for either: the exception is the one way the caller learns of the missing
    // report.
    EXPECT_EQ(previews, 1);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

} // namespace
