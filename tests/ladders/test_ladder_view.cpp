// The ladder view's work without its window: the printed ladder's layout,
// moving and hiding rows, the rebuilds, adopting another competition's row
// as an adjustment, and the results-to-date and head-to-head texts.
#include "LadderFixture.h"
#include "LevelLetters.h"

#include <core/EPYCException.h>
#include <core/UserRights.h>
#include <ladders/LadderReport.h>
#include <ladders/LadderView.h>

namespace pennant::testing {
namespace {

// Every right, less those named.
TUserRights rightsWithout(const QList<TRightArea> &areas = {}, unsigned kinds = wkNone)
{
    // Called without arguments this refuses nothing, which is how the tests get a user with full
    // rights.
    return test::RightsOf(test::LevelRefusing(areas, kinds));
}

// The same formula in each column leaves the count as the sole variable. The default shows no
// decimals, so no column is widened and the widths stay equal.
QStringList columnsOf(int n, const QString &formula = QStringLiteral("ToText({ladders2.Won},0,'')"))
{
    QStringList f;
    for (int i = 0; i < n; ++i)
        f << formula;
    return f;
}

// The template's formula fields: the first (left alone by the view), posn,
// roundnumber, Field1..20 and header1..20.
QList<QPair<QString, QString>> templateFields()
{
    // The text of roundnumber matters: the layout keeps it and appends the pool wording, giving
    // 'Round 2'+' All Pools ' for the whole set of pools.
    QList<QPair<QString, QString>> f{{"PageXofY", "'Page'"}, {"posn", ""}, {"roundnumber", "'Round 2'"}};
    for (int k = 1; k <= 20; ++k)
        f << qMakePair(QStringLiteral("Field%1").arg(k), QStringLiteral("x")) << qMakePair(QStringLiteral("header%1").arg(k), QStringLiteral("x"));
    return f;
}

// Finds a field by name, ignoring case. The pointer leads into the layout's own list, so the
// layout must outlive it. Null means the layout has no entry for that name, which the tests use to
// show that a template field was left alone.
const TLadderReportField *fieldOf(const TLadderReportLayout &l, const QString &name)
{
    for (const TLadderReportField &f : l.fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

// ------------------------------------------------------------ report layout

TEST(LadderReportLayout, FileCellsAndFontByColumnCount)
{
    struct Case
    {
        // The number of ladder columns put in; the remaining members are what the layout should
        // choose for that number.
        int columns;
        const char *file;
        int cells, font;
    };
    // The counts sit on both sides of each change: the font drops from 8 to 7 between 11 and 12,
    // the file changes and the font returns to 8 between 13 and 14, and it drops again between 16
    // and 17.
    const Case cases[] = {{1, "CustomladderPtrt_O.rpt", 13, 8},  {11, "CustomladderPtrt_O.rpt", 13, 8},
                          {12, "CustomladderPtrt_O.rpt", 13, 7}, {13, "CustomladderPtrt_O.rpt", 13, 7},
                          {14, "CustomladderLdsc_O.rpt", 20, 8}, {16, "CustomladderLdsc_O.rpt", 20, 8},
                          {17, "CustomladderLdsc_O.rpt", 20, 7}, {20, "CustomladderLdsc_O.rpt", 20, 7}};
    for (const Case &c : cases) {
        TLadderReportInput in;
        in.formulas = columnsOf(c.columns);
        // Seven captions come before those of the columns, so the list is seven longer than the
        // formulas. The other tests that pass captions keep to this: 3 columns with 10 captions, 4
        // with 11.
        in.captions = QStringList(7, "fixed") + QStringList(c.columns, "P");
        in.formulaFields = templateFields();
        in.leftEdge = 100;
        // The span is an exact multiple of 70, so an equal split leaves no remainder. With 20
        // columns it runs from 100 to 1500 and the last column starts at 1430.
        in.rightEdge = 100 + 70 * c.columns;
        // A default pick is enough, as the checks below look at the file, the cells and the
        // positions, not at the selection.
        in.picker = TLadderReportPick{};
        const TLadderReportLayout l = LadderReportLayout(in);
        SCOPED_TRACE(c.columns);
        EXPECT_EQ(l.fileName, c.file);
        EXPECT_EQ(l.maxFields, c.cells);
        EXPECT_EQ(l.fontSize, c.font);
        // Must hold before last() is called, which needs a list that is not empty.
        ASSERT_EQ(l.columns.size(), c.columns);
        EXPECT_EQ(l.columns.last().width, 70);
        EXPECT_EQ(l.columns.last().left, 100 + 70 * (c.columns - 1));
        // Cells and headings beyond the template's columns are emptied; the others placed.
        for (int k = 1; k <= 20; ++k) {
            // The template list names twenty cells and headings whichever file is chosen, so an
            // entry is expected for all of them, also past the last column. With 11 columns,
            // Field11 is placed and Field12 is present but empty.
            const TLadderReportField *f = fieldOf(l, QStringLiteral("Field%1").arg(k));
            const TLadderReportField *h = fieldOf(l, QStringLiteral("header%1").arg(k));
            ASSERT_TRUE(f && h) << k;
            EXPECT_EQ(f->placed, k <= c.columns) << k;
            EXPECT_EQ(f->text.isEmpty(), k > c.columns) << k;
            EXPECT_EQ(h->text.isEmpty(), k > c.columns) << k;
            if (k <= c.columns) {
                EXPECT_EQ(f->fontSize, c.font);
                // Headings share the left edge of their column: heading 3 starts at 100 + 70 * 2 =
                // 240.
                EXPECT_EQ(h->left, 100 + 70 * (k - 1));
            }
        }
    }
}

TEST(LadderReportLayout, DecimalColumnsAreWidenedAndALoneOneIsLeftAlone)
{
    // Three columns of 100: the second shows two decimals (+20, the others -10 each),
    // then the third (one decimal, width 90 -> +9, the others -4).
    const QList<TLadderPrintColumn> cols =
        LadderReportColumns({"{l.Won}", "ToText({l.Percentage},2,'')", "ToText({l.Avg},1,'')"}, 0, 300);
    struct Col
    {
        int left, width;
    };
    // Widths go from 100, 100, 100 to 90, 120, 90 and then to 86, 116, 99. The left edges are the
    // running sums 0, 86 and 86 + 116 = 202. Half of 9 is cut to 4, so the columns end at 301, one
    // past the right edge given.
    const Col expected[] = {{0, 86}, {86, 116}, {202, 99}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(cols.at(k).left, expected[k].left) << k;
        EXPECT_EQ(cols.at(k).width, expected[k].width) << k;
    }
    // One column has no other column to take the extra from: no division, the whole width.
    const QList<TLadderPrintColumn> lone = LadderReportColumns({"ToText({l.Percentage},2,'')"}, 40, 540);
    // Guards the at(0) calls below, which need an entry to exist.
    ASSERT_EQ(lone.size(), 1);
    EXPECT_EQ(lone.at(0).left, 40);
    EXPECT_EQ(lone.at(0).width, 500);
}

TEST(LadderReportLayout, HeadingsAndQuotes)
{
    // A space in a caption becomes a line break, so each word is quoted by itself and joined with
    // chr(13). A caption of one word stays a single literal.
    const struct
    {
        const char *caption, *formula;
    } cases[] = {{"Pts", "'Pts'"},
                 {"Goals For", "'Goals'+chr(13)+'For'"},
                 {"A B", "'A'+chr(13)+'B'"},
                 {"Win %", "'Win'+chr(13)+'%'"},
                 {"Team's Pts", "'Team''s'+chr(13)+'Pts'"}};
    for (const auto &c : cases)
        EXPECT_EQ(LadderHeaderFormula(c.caption), c.formula) << c.caption;
    // Quoting doubles the apostrophe and adds the outer quotes but does not trim: the leading
    // space is still there in the result.
    EXPECT_EQ(LadderQuotedText(" St Mary's"), "' St Mary''s'");
}

TEST(LadderReportLayout, ViewSelectionsPositionAndRoundNumber)
{
    struct Case
    {
        // The label of the case, put into the trace so that a failure names it.
        const char *what;
        bool filtered;
        // With filtered set, a groupKey equal to start stands for all the pools from start to end,
        // and another key for that one pool. Key 0 with the range 0 to 3 selects "in [0 to 3]",
        // key 2 selects "=2".
        int groupKey, start, end, mode;
        // A null roundnumber means that the layout should hold no such field, so the template's
        // own text stays.
        const char *selection, *posn, *roundnumber;
        // Compared with showMatches: whether matches are printed under the ladder.
        bool matchSelection;
    };
    // A single pool prints GroupPosition, the place within the pool, where the other cases print
    // Posn. The pool range or number is added to the selection only when the view is filtered.
    const Case cases[] = {
        {"whole competition", false, 0, -1, -1, 0,
         "{ladders2.IncludeinLadder}='T' and {ladders2.compid}=7 and {ladders2.roundno}=2", "ToText({Ladders2.Posn},0)",
         nullptr, true},
        {"all pools, all results", true, 0, 0, 3, 0,
         "{ladders2.IncludeinLadder}='T' and {ladders2.compid}=7 and {ladders2.roundno}=2 and {ladders2.GroupNo} in [0 to 3]",
         "ToText({Ladders2.Posn},0)", "'Round 2'+' All Pools '", true},
        {"all pools, without results", true, 0, 0, 3, 2,
         "{ladders2.IncludeinLadder}='T' and {ladders2.compid}=7 and {ladders2.roundno}=2 and {ladders2.GroupNo} in [0 to 3]",
         "ToText({Ladders2.Posn},0)", "'Round 2'+' All Pools '", false},
        {"one pool", true, 2, 0, 3, 1,
         "{ladders2.IncludeinLadder}='T' and {ladders2.compid}=7 and {ladders2.roundno}=2 and {ladders2.GroupNo}=2",
         "ToText({Ladders2.GroupPosition},0)", "'Round 2'+' St Mary''s'", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLadderReportInput in;
        in.formulas = columnsOf(3);
        // Seven leading captions and one for each of the three columns.
        in.captions = QStringList(10, "P");
        in.formulaFields = templateFields();
        TLadderReportView v;
        v.compId = 7;
        v.ladderName = "Seniors";
        v.round = 2;
        v.filtered = c.filtered;
        v.groupKey = c.groupKey;
        v.startGroup = c.start;
        v.endGroup = c.end;
        // Set in each case but expected in the output of the single pool alone. Its apostrophe
        // shows that the name goes through the quoting before it enters a formula.
        v.groupName = "St Mary's";
        v.mode = c.mode;
        in.view = v;
        const TLadderReportLayout l = LadderReportLayout(in);
        EXPECT_EQ(l.title, "Ladder for Seniors");
        EXPECT_EQ(l.selection, c.selection);
        // The pointer is dereferenced on the next line, so a missing field must end the test here.
        ASSERT_TRUE(fieldOf(l, "posn"));
        EXPECT_EQ(fieldOf(l, "posn")->text, c.posn);
        if (c.roundnumber) {
            ASSERT_TRUE(fieldOf(l, "roundnumber"));
            EXPECT_EQ(fieldOf(l, "roundnumber")->text, c.roundnumber);
        } else {
            EXPECT_FALSE(fieldOf(l, "roundnumber"));
        }
        EXPECT_EQ(l.showMatches, c.matchSelection);
        // The first formula of the template is the view's to leave alone.
        EXPECT_FALSE(fieldOf(l, "PageXofY"));
        // Modes 0, 1 and 2 become the report parameter values 1, 2 and 3. The value 3 goes with
        // showMatches being false.
        EXPECT_EQ(l.showResults, c.mode == 0 ? 1 : c.mode == 1 ? 2 : 3);
        EXPECT_FALSE(l.startNewPage);
    }
}

// Checks the second selection, the one for the matches. Mode 0 takes the rounds up to the shown
// one (<= 4), mode 1 that round alone (= 4), and mode 2 prints no matches.
TEST(LadderReportLayout, MatchesUnderTheLadderFollowTheShownPoolsAndRounds)
{
    struct Case
    {
        const char *what;
        bool filtered;
        int groupKey, mode;
        const char *selection; // null: no matches shown
    };
    // Key 100 equals startGroup and so means the range 100 to 102, while 101 is one pool. The
    // unfiltered case has no pool condition, although the start and end are filled in for it too.
    const Case cases[] = {
        {"all pools, all results", true, 100, 0,
         "{matches.COMP_ID} = 7 and {matches.GROUPNO} in [100 to 102] and {matches.ROUNDNO} <= 4"},
        {"all pools, last round", true, 100, 1,
         "{matches.COMP_ID} = 7 and {matches.GROUPNO} in [100 to 102] and {matches.ROUNDNO} = 4"},
        {"one pool, last round", true, 101, 1,
         "{matches.COMP_ID} = 7 and {matches.GROUPNO} = 101 and {matches.ROUNDNO} = 4"},
        {"whole competition, all results", false, 0, 0, "{matches.COMP_ID} = 7 and {matches.ROUNDNO} <= 4"},
        {"without results", true, 100, 2, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TLadderReportInput in;
        // Captions and template fields are left empty, as the two values checked here follow from
        // the view.
        in.formulas = columnsOf(2);
        TLadderReportView v;
        v.compId = 7;
        v.round = 4;
        v.filtered = c.filtered;
        v.groupKey = c.groupKey;
        v.startGroup = 100;
        v.endGroup = 102;
        v.mode = c.mode;
        in.view = v;
        const TLadderReportLayout l = LadderReportLayout(in);
        EXPECT_EQ(l.showMatches, c.selection != nullptr);
        // Without matches the selection must be empty as well, not left holding a condition that
        // goes unused.
        EXPECT_EQ(l.matchSelection, c.selection ? QString::fromLatin1(c.selection) : QString());
    }
}

// The picker covers several competitions, each with its own last round, so its selections compare
// with Comp.Last_Round_Played where the view writes a fixed round number.
TEST(LadderReportLayout, PickerSelectionsAndParameters)
{
    struct Case
    {
        // Changes the ladder condition from = to <=, which brings in the earlier rounds' ladders.
        // The matches have their own switch in kind.
        bool allRounds;
        // Kinds 0, 1 and 2 match the view's modes: results up to the last round, results of that
        // round, and none.
        int kind;
        bool onePerPage;
        const char *selection;
        int showResults;
    };
    // The competition ids 3 and 9 appear as one list, [3,9], in both the ladder and the match
    // selection.
    const Case cases[] = {
        {false, 2, false,
         "{ladders2.IncludeinLadder}='T' and {ladders2.roundNo}={Comp.Last_Round_Played} and {Comp.Comp_ID} in [3,9]", 3},
        {true, 0, true,
         "{ladders2.IncludeinLadder}='T' and {ladders2.roundNo}<={Comp.Last_Round_Played} and {Comp.Comp_ID} in [3,9]", 1},
        {false, 1, false,
         "{ladders2.IncludeinLadder}='T' and {ladders2.roundNo}={Comp.Last_Round_Played} and {Comp.Comp_ID} in [3,9]", 2},
    };
    for (const Case &c : cases) {
        TLadderReportInput in;
        in.formulas = columnsOf(4);
        in.captions = QStringList(11, "P");
        in.formulaFields = templateFields();
        TLadderReportPick p;
        p.compIds = {3, 9};
        p.includeAllRounds = c.allRounds;
        p.resultsKind = c.kind;
        p.onePerPage = c.onePerPage;
        p.associationName = "Hills League";
        in.picker = p;
        const TLadderReportLayout l = LadderReportLayout(in);
        EXPECT_EQ(l.selection, c.selection);
        EXPECT_EQ(l.showResults, c.showResults);
        EXPECT_EQ(l.startNewPage, c.onePerPage);
        EXPECT_EQ(l.title, "Ladders for Hills League");
        ASSERT_TRUE(fieldOf(l, "posn"));
        EXPECT_EQ(fieldOf(l, "posn")->text, "ToText({Ladders2.Posn},0)");
        // The picker has no single round or pool to name, so the roundnumber field is left to the
        // template while posn is still written.
        EXPECT_FALSE(fieldOf(l, "roundnumber"));
        EXPECT_EQ(l.showMatches, c.kind != 2);
        if (c.kind == 0) {
            EXPECT_EQ(l.matchSelection, "{matches.COMP_ID} in [3,9] and {matches.ROUNDNO} <= {Comp.Last_Round_Played}");
        }
        if (c.kind == 1) {
            EXPECT_EQ(l.matchSelection, "{matches.COMP_ID} in [3,9] and {matches.ROUNDNO} = {Comp.Last_Round_Played}");
        }
    }
}

// ------------------------------------------------------------ the view's work

class LadderViewTest : public LadderTest
{
protected:
    // Four teams, two rounds: 1 beats 2 and 3 beats 4, then 1 beats 3 and 2 beats 4.
    void fourTeams(int comp = 1)
    {
        // No pools here: the teams, matches and rebuild use group -1, the key that the tests of
        // this competition pass on.
        addComp(comp, 1, 1, "NUM_ROUNDS=2, LADDER_NAME='Seniors'");
        for (int t = 1; t <= 4; ++t)
            addTeam(comp, t);
        // After round 2 team 1 has two wins, team 4 none, and teams 2 and 3 one each. The tests
        // read the order from the table rather than assume how 2 and 3 are placed.
        addMatch(comp, 1, 1, 2, 10, 5);
        addMatch(comp, 1, 3, 4, 8, 6);
        addMatch(comp, 2, 1, 3, 12, 4);
        addMatch(comp, 2, 2, 4, 9, 7);
        // Stores both rounds, so round 1 is there to be compared after work on round 2.
        stats.RebuildLadderRounds(comp, 2, -1);
    }

    // Gives the rows in the form MoveUpDown takes them. Hidden rows are left out by the
    // INCLUDEINLADDER condition. The order is joined to the statement text, since a column name
    // cannot be bound as a parameter.
    QList<TLadderViewRow> shown(int comp, int round, const QString &order = "POSN")
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select TEAMID, GROUPNO, POSN, GROUPPOSITION from LADDERS2 where COMPID=? and ROUNDNO=? "
                        "and INCLUDEINLADDER='T' order by " + order);
        q.setParams({comp, round});
        QList<TLadderViewRow> rows;
        for (q.open(); !q.eof(); q.next())
            rows << TLadderViewRow{q.asInt(0), q.asInt(1), q.asInt(2), q.asInt(3)};
        return rows;
    }

    // Takes the order from POSN as stored, so it shows what a move wrote and not what the caller's
    // list says.
    QList<int> teamsByPosn(int comp, int round)
    {
        QList<int> t;
        for (const TLadderViewRow &r : shown(comp, round))
            t << r.teamId;
        return t;
    }
};

TEST_F(LadderViewTest, MovesSwapPositionsAndTheEndsStay)
{
    fourTeams();
    // Kept as the reference order, since the moves are judged by how they change it.
    const QList<int> before = teamsByPosn(1, 2);
    ASSERT_EQ(before.size(), 4);
    const TUserRights all = rightsWithout();
    // The first row up and the last row down change nothing.
    EXPECT_FALSE(MoveUpDown(conn(), all, 1, 2, shown(1, 2), 0, -1));
    EXPECT_FALSE(MoveUpDown(conn(), all, 1, 2, shown(1, 2), 3, 1));
    EXPECT_EQ(teamsByPosn(1, 2), before);
    // The second row up swaps with the first.
    EXPECT_TRUE(MoveUpDown(conn(), all, 1, 2, shown(1, 2), 1, -1));
    EXPECT_EQ(teamsByPosn(1, 2), (QList<int>{before[1], before[0], before[2], before[3]}));
    // Down again from the top.
    EXPECT_TRUE(MoveUpDown(conn(), all, 1, 2, shown(1, 2), 0, 1));
    EXPECT_EQ(teamsByPosn(1, 2), before);
    // Round 1 was not touched.
    EXPECT_EQ(shown(1, 1).size(), 4);
}

TEST_F(LadderViewTest, APooledMoveSwapsWithThePoolNeighbourNotTheNextByPosn)
{
    addComp(5, 1, 1, "COMPSTYLE=3");
    // Pool 1: team 1 (posn 1, gp 1), team 3 (posn 3, gp 2); pool 2: team 2 (2, 1), team 4 (4, 2).
    const int rows[][4] = {{1, 1, 1, 1}, {3, 1, 3, 2}, {2, 2, 2, 1}, {4, 2, 4, 2}};
    for (const auto &r : rows) {
        addTeam(5, r[0], r[1]);
        exec("insert into LADDERS2 (COMPID, ROUNDNO, TEAMID, GROUPNO, POSN, GROUPPOSITION, INCLUDEINLADDER) "
             "values (5, 1, ?, ?, ?, ?, 'T')",
             {r[0], r[1], r[2], r[3]});
    }
    // By POSN the order is 1, 2, 3, 4, so the row just above team 3 belongs to team 2 in the other
    // pool. The move has to pass over it and find team 1.
    const QList<TLadderViewRow> view = shown(5, 1);
    // The move wants an index into the list, not a team id, so the team's place is searched for
    // first.
    int team3 = -1;
    for (int i = 0; i < view.size(); ++i)
        if (view[i].teamId == 3)
            team3 = i;
    ASSERT_TRUE(MoveUpDown(conn(), rightsWithout(), 5, 1, view, team3, -1));
    // Both kinds of position change hands. Team 3 goes from POSN 3 and pool place 2 to 1 and 1,
    // team 1 takes the reverse, and team 2 keeps POSN 2 between them.
    expectColumns(row(5, 1, 3, 1), {{"POSN", 1}, {"GROUPPOSITION", 1}}, "moved team");
    expectColumns(row(5, 1, 1, 1), {{"POSN", 3}, {"GROUPPOSITION", 2}}, "pool neighbour");
    expectColumns(row(5, 1, 2, 2), {{"POSN", 2}, {"GROUPPOSITION", 1}}, "other pool");
}

TEST_F(LadderViewTest, AHiddenRowLeavesUntilARebuild)
{
    fourTeams();
    // The arguments after the rights are competition, team, group and round: team 3 of group -1 in
    // round 2.
    HideLadderRow(conn(), rightsWithout(), 1, 3, -1, 2);
    EXPECT_EQ(shown(1, 2).size(), 3);
    const TLadderStage stage = WholeLadderStage(conn(), ReadLadderComp(conn(), 1));
    // The stage carries the last round that can be shown; the rebuild is given this stage together
    // with the round.
    EXPECT_EQ(stage.maxRound, 2);
    EXPECT_EQ(RebuildShownRound(stats, rightsWithout(), stage, 1, 2), "Ladder rebuilt");
    EXPECT_EQ(shown(1, 2).size(), 4);
}

TEST_F(LadderViewTest, RebuildAllEqualsTheRoundsRebuild)
{
    fourTeams();
    // Whole rows are kept, not just the order, so a difference in a single column would show.
    const auto r1 = roundRows(1, 1), r2 = roundRows(1, 2);
    // Emptying the table first makes sure that the rows compared below were written by the rebuild
    // under test.
    exec("delete from LADDERS2 where COMPID=1");
    const TLadderStage stage = WholeLadderStage(conn(), ReadLadderComp(conn(), 1));
    EXPECT_EQ(RebuildAllShownRounds(stats, rightsWithout(), stage, 1), "All Ladders for this competition are rebuilt");
    EXPECT_EQ(roundRows(1, 1), r1);
    EXPECT_EQ(roundRows(1, 2), r2);
}

TEST_F(LadderViewTest, RoundsAreClampedAndAShortPoolIsRefused)
{
    addComp(6, 1, 1, "COMPSTYLE=3");
    // Pool 1 has two rounds and pool 2 has one, so round 2 exists in the competition but not in
    // pool 2.
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, GROUPNAME) values (6, 1, 2, 'A')");
    exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, GROUPNAME) values (6, 2, 1, 'B')");
    // Filled in by hand, as no ladder has been built that a stage could be read from. groupKey 2
    // differs from startGroup and so names the single pool.
    TLadderStage stage;
    stage.kind = TLadderStageKind::Initial;
    stage.startGroup = 0;
    stage.endGroup = 2;
    stage.groupKey = 2;
    stage.maxRound = 2;
    stage.chooserVisible = true;
    stage.filtered = true;
    // The limits are 1 and maxRound: 5 comes down to 2, and 0 goes up to 1.
    EXPECT_EQ(ClampLadderRound(stage, 5), 2);
    EXPECT_EQ(ClampLadderRound(stage, 0), 1);
    EXPECT_EQ(RebuildShownRound(stats, rightsWithout(), stage, 6, 2), PoolTooFewRounds);
    // With no round played both rebuilds answer NoLadderYet, even for round 1, which pool 2 does
    // have.
    stage.maxRound = 0;
    EXPECT_EQ(RebuildShownRound(stats, rightsWithout(), stage, 6, 1), NoLadderYet);
    EXPECT_EQ(RebuildAllShownRounds(stats, rightsWithout(), stage, 6), NoLadderYet);
}

TEST_F(LadderViewTest, RefusalsCarryTheirMessagesAndChangeNothing)
{
    fourTeams();
    const TLadderStage stage = WholeLadderStage(conn(), ReadLadderComp(conn(), 1));
    // The state that each refused call must leave as it was.
    const auto before = roundRows(1, 2);
    struct Case
    {
        const char *what;
        // The calls are stored and run later inside the try block, so each refusal is caught and
        // judged by itself.
        std::function<void()> run;
        const char *message;
    };
    // The two ways of rebuilding answer with different texts: the rebuild of one round speaks of
    // rebuilding ladders, the rebuild of all rounds of access to the area.
    const Case cases[] = {
        {"rebuild without delete", [&] { RebuildShownRound(stats, rightsWithout({}, wkDelete), stage, 1, 2); },
         "You do not have access rights to rebuild ladders"},
        {"rebuild without ladders", [&] { RebuildShownRound(stats, rightsWithout({raLadders}), stage, 1, 2); },
         "You do not have access rights to rebuild ladders"},
        {"rebuild all without add", [&] { RebuildAllShownRounds(stats, rightsWithout({}, wkAdd), stage, 1); },
         "You do not have access rights to this area. Please contact your system administrator for more information."},
        {"move without edit", [&] { MoveUpDown(conn(), rightsWithout({}, wkEdit), 1, 2, shown(1, 2), 1, -1); },
         "You do not have access rights to edit data"},
        {"hide without edit", [&] { HideLadderRow(conn(), rightsWithout({}, wkEdit), 1, 3, -1, 2); },
         "You do not have access rights to edit data"},
        {"adjustment rebuild without edit",
         [&] { RebuildAdjustedLadder(stats, rightsWithout({}, wkEdit), 1, -1, "Seniors"); },
         "You do not have access rights to rebuild ladders"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.run();
            // Reached only when the call returns normally, which means that the missing right was
            // not noticed.
            ADD_FAILURE() << "not refused";
        } catch (const EPYCException &e) {
            EXPECT_EQ(e.message(), c.message);
        }
        // Compared after each case, so a write made before the refusal is pinned to the call that
        // made it.
        EXPECT_EQ(roundRows(1, 2), before);
    }
}

TEST_F(LadderViewTest, AdoptingAnotherCompetitionsRowCopiesItsTotals)
{
    fourTeams(1);
    addComp(2, 1, 1);
    addTeam(2, 1);
    // The first four numbers say where the adjustment goes: team 1, competition 2, round 3, group
    // -1. The last three say which ladder row is copied: competition 1, round 2, group -1.
    AdoptLadderRowAsAdjustment(conn(), 1, 2, 3, -1, 1, 2, -1);
    // The source row is read by competition, round and team. Team 1 won 10-5 and 12-4 there, so
    // WON is 2 and FOR_ should be 22.
    const QVariantMap l2 = row(1, 2, 1);
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    db::Query q(tr, "select * from LADDADJ where TEAM_ID=1 and COMP_ID=2 and GROUPNO=-1");
    q.open();
    ASSERT_FALSE(q.eof());
    // The target's round, not the source row's round 2.
    EXPECT_EQ(q.asInt("ROUNDNO"), 3);
    EXPECT_EQ(q.asInt("PLAYED"), l2.value("PLAYED").toInt());
    EXPECT_EQ(q.asInt("WON"), 2);
    EXPECT_EQ(q.asInt("FOR_"), l2.value("FOR_").toInt());
    EXPECT_DOUBLE_EQ(q.asDouble("POINTS"), l2.value("POINTS").toDouble());
    // Trimmed on both sides, so padding around the record does not count as a difference.
    EXPECT_EQ(q.asString("WDLRECORD").trimmed(), l2.value("WDLRECORD").toString().trimmed());
}

TEST_F(LadderViewTest, AdjustmentRebuildOfAGroupWithoutPlayedMatchesDoesNothing)
{
    fourTeams();
    // With the table empty, any row found afterwards must come from one of the two calls below.
    exec("delete from LADDERS2 where COMPID=1");
    // No match belongs to group 7, so the call has to return without writing rows and without
    // raising an error.
    RebuildAdjustedLadder(stats, rightsWithout(), 1, 7, "Seniors");
    EXPECT_TRUE(roundRows(1, 1).empty());
    // The same call for group -1 does build the ladder, which shows that the group made the
    // difference.
    RebuildAdjustedLadder(stats, rightsWithout(), 1, -1, "Seniors");
    EXPECT_EQ(roundRows(1, 2).size(), 4u);
}

// ------------------------------------------------------------ texts

TEST_F(LadderViewTest, ResultsToDateGoldenText)
{
    addComp(1, 1, 1, "NUM_ROUNDS=12, NAME='Seniors A'");
    for (int t = 1; t <= 4; ++t)
        addTeam(1, t, -1, QStringLiteral("Club %1").arg(t));
    // RESULTDESC1 is worded from the first team's side and RESULTDESC2 from the second's. Club 1
    // is second in round 2, so the text for that line comes from RESULTDESC2.
    addMatch(1, 1, 1, 2, 10, 5, {{"RESULTDESC1", "10 - 5"}, {"RESULTDESC2", "5 - 10"}});
    addMatch(1, 2, 3, 1, 7, 7, {{"RESULTDESC1", "7 - 7"}, {"RESULTDESC2", "7 - 7"}});
    // An opponent of -1 is a bye: the line has neither a club nor a competition name.
    addMatch(1, 3, 1, -1, 0, 0, {{"WINNER", 0}});
    addMatch(1, 4, 1, 4, 0, 0, {{"FORFEIT", "T"}, {"WINNER", 1}, {"RESULTDESC1", "Forfeit"}});
    addMatch(1, 10, 1, 2, 0, 0, {{"FORFEIT", "T"}, {"WINNER", 2}, {"RESULTDESC1", "Forfeit"}});
    // A match not yet played is listed as "vs" with an empty result, hence the three spaces before
    // the bracket in the expected line.
    addMatch(1, 11, 2, 1, 0, 0, {{"PLAYED", "F"}, {"WINNER", 0}});
    // Lies past round 11, the limit passed below, so it must not appear among the expected lines.
    addMatch(1, 12, 1, 3, 0, 0, {{"PLAYED", "F"}, {"WINNER", 0}});
    // The round number fills two places, which keeps the colons in line: "Round 1  :" and "Round
    // 10 :".
    const QStringList expected{
        "Game Record for Club 1 (Seniors  Round 11)",
        "",
        "Round 1  : Defeated Club 2 10 - 5  (Seniors A)",
        "Round 2  : Drew with Club 3 7 - 7  (Seniors A)",
        "Round 3  : Bye",
        "Round 4  : won on forfeit from Club 4 Forfeit  (Seniors A)",
        "Round 10 : Forfeited to Club 2 Forfeit  (Seniors A)",
        "Round 11 : vs Club 2   (Seniors A)",
    };
    EXPECT_EQ(ResultsToDateLines(conn(), 1, 1, -1, 11, "Club 1", "Seniors  Round 11"), expected);
}

TEST_F(LadderViewTest, HeadToHeadGoldenTextAndTeamsThatNeverMet)
{
    addComp(1, 1, 1, "NAME='Seniors A'");
    for (int t = 1; t <= 3; ++t)
        addTeam(1, t, -1, QStringLiteral("Club %1").arg(t));
    // One match feeds both clubs' blocks, each with its own wording: "def Club 2 10 - 5" in the
    // first and "Lost to Club 1 5 - 10" in the second.
    addMatch(1, 1, 1, 2, 10, 5, {{"RESULTDESC1", "10 - 5"}, {"RESULTDESC2", "5 - 10"}, {"MATCH_DATE", QDate(2024, 3, 2)}});
    addMatch(1, 2, 2, 1, 6, 6, {{"RESULTDESC1", "6 - 6"}, {"RESULTDESC2", "6 - 6"}, {"MATCH_DATE", QDate(2024, 3, 9)}});
    // Each club's block ends with this line, the last one included.
    const QString rule(60, '_');
    // Club 1 scored 10 + 6 = 16 and let in 5 + 6 = 11; the second block holds the same totals the
    // other way round. Dates are written with the day first.
    EXPECT_EQ(HeadToHeadLines(conn(), 1, {1, 2}),
              (QStringList{"Seniors A - Head to Head Analysis", "", "Games played by Club 1", "",
                           "Round 1 02/03/2024  def Club 2 10 - 5", "Round 2 09/03/2024  Drew with Club 2 6 - 6",
                           "Wins: 1 Losses: 0 Draws: 1 Unplayed: 0", "Total Points For: 16 Total Points Against: 11", "",
                           rule, "Seniors A - Head to Head Analysis", "", "Games played by Club 2", "",
                           "Round 1 02/03/2024  Lost to Club 1 5 - 10", "Round 2 09/03/2024  Drew with Club 1 6 - 6",
                           "Wins: 0 Losses: 1 Draws: 1 Unplayed: 0", "Total Points For: 11 Total Points Against: 16", "",
                           rule}));
    // Clubs that never met still get their full blocks with zeros, not an empty list or an error.
    EXPECT_EQ(HeadToHeadLines(conn(), 1, {1, 3}),
              (QStringList{"Seniors A - Head to Head Analysis", "", "Games played by Club 1", "",
                           "Wins: 0 Losses: 0 Draws: 0 Unplayed: 0", "Total Points For: 0 Total Points Against: 0", "",
                           rule, "Seniors A - Head to Head Analysis", "", "Games played by Club 3", "",
                           "Wins: 0 Losses: 0 Draws: 0 Unplayed: 0", "Total Points For: 0 Total Points Against: 0", "",
                           rule}));
}

} // namespace
} // namespace pennant::testing
