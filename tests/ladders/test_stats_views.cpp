// The statistics views' selects over rows from a real rebuild: columns in
// display order, the default sort, no active statistics, leaders with ties,
// the filter statistic, removing and rebuilding a player's row with and
// without rights, round statistics and vote tallies.
#include "TestLadderWindows.h"
#include "StatsFixture.h"

#include "core/EPYCException.h"
#include "core/UserRights.h"
#include "ladders/StatsViewActions.h"
#include "ladders/StatsViewSQL.h"
#include "LevelLetters.h"

#include <stdexcept>

namespace pennant::testing {
namespace {

// Rights with every area granted but those named.
TUserRights rightsWithout(const QList<TRightArea> &areas, unsigned kinds = wkNone)
{
    // The kinds argument refuses whole kinds of work, such as wkDelete, on top of the named areas.
    // With an empty list and wkNone nothing is refused, which is how the tests get full rights.
    return test::RightsOf(test::LevelRefusing(areas, kinds));
}

// One result set copied out of its query, so a test can look at it after the transaction has
// ended. Indexes here count from 0, while the "Order by" numbers in the selects count from 1:
// field 9 is sort column 10.
struct Rows
{
    QStringList fields;
    QList<QVariantList> values;
};

// Seeds one competition with two teams, two matches and five players, then rebuilds its season
// rows, so each test starts from calculated totals and changes only what it needs.
class StatsViewTest : public StatsTest
{
protected:
    void SetUp() override
    {
        const QStringList names{"Ann", "Bo", "Cy", "Di", "Ed"};
        for (int i = 0; i < names.size(); ++i) {
            // Member 501 becomes "Player1, Ann" and 505 "Player5, Ed", so sorting by name gives
            // the same order as sorting by ID.
            member(501 + i, names[i], "Player" + QString::number(i + 1));
            exec("update or insert into PLAYERDETAILS (PLAYER_ID) values (?) matching (PLAYER_ID)", {501 + i});
        }
        addComp(1, 1, 3);
        addTeam(1, 1);
        addTeam(1, 2);
        const int m1 = addMatch(1, 1, 1, 2, 10, 5);
        const int m2 = addMatch(1, 2, 2, 1, 4, 6);
        // Stat1 totals: 501 9, 502 7, 503 5, 504 5, 505 1.
        line(m1, 501, 1, {{1, 4}, {4, 1}});
        // The pairs are statistic number and value. Player 501 gets 4 + 5 = 9 for Stat1 and 1 + 3
        // = 4 for Stat4 over the two matches, the figures later tests look for.
        line(m2, 501, 1, {{1, 5}, {4, 3}});
        line(m1, 502, 1, {{1, 7}, {4, 2}});
        line(m1, 503, 2, {{1, 5}});
        line(m2, 504, 2, {{1, 5}});
        line(m2, 505, 2, {{1, 1}});
        // The statistics must be active before the rebuild at the end of SetUp, since their
        // expressions are what it evaluates over the match lines.
        activeStat(1, 1, 95001, 1, "Select Sum(Stat1) from LineupTemp");
        activeStat(1, 1, 95004, 4, "Select Sum(Stat4) from LineupTemp");
        activeStat(1, 1, 95025, 25, "Select first 1 'x' from LineupTemp");
        // ABBREV supplies the column caption, and DATATYPE with FIELDSIZE the format: a number
        // with size 0 gives "0", with size 2 "0.00", and the text statistic of size 20 gives "20".
        exec("update STATCODES set ABBREV='GL', DATATYPE='N', FIELDSIZE=0 where UNIQUEID=95001");
        exec("update STATCODES set ABBREV='BH', DATATYPE='N', FIELDSIZE=2 where UNIQUEID=95004");
        exec("update STATCODES set ABBREV='TX', DATATYPE='A', FIELDSIZE=20 where UNIQUEID=95025");
        // Display order: Stat4, Stat1, Stat25.
        exec("update ACTIVESTATS set DISPLAYORDER=1 where UNIQUEID=95004");
        exec("update ACTIVESTATS set DISPLAYORDER=2 where UNIQUEID=95001");
        exec("update ACTIVESTATS set DISPLAYORDER=3 where UNIQUEID=95025");
        setIdctrl("ALLGAMESFORFINALS='F', COUNTBYES='F', DEFAULT_SPORT=1");
        // A failed assertion here or on the row count below keeps the test body from running, so
        // no test judges a view over missing totals.
        ASSERT_TRUE(rebuild(-1, 1));
        ASSERT_EQ(count("select count(*) from SEASONSTATS where COMPID=1"), 5);
    }

    // Runs a select as the view would and keeps values by position, so columns are checked in the
    // order the select lists them. The field names are read before any row, so they are filled
    // even when the result is empty.
    Rows run(const QString &sql)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        q.open();
        Rows r;
        for (int i = 0; i < q.fieldCount(); ++i)
            r.fields << q.field(i).name.toUpper();
        for (; !q.eof(); q.next()) {
            QVariantList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                row << q.asVariant(i);
            r.values << row;
        }
        return r;
    }

    // The extra select and its captions are switched together, because captions and result columns
    // have to match one for one. Player views are built with them, team views without.
    TStatsViewSQL build(int kind, bool extras = true)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        return BuildStatsSQL(tr, 1, 1, kind, extras ? PlayerStatsExtraSelect : QString(),
                             extras ? PlayerStatsExtraCaptions : QStringList{});
    }

    // Leaders for one statistic of competition 1; equal decides whether players level with the
    // last place are listed beyond n.
    TStatsViewSQL topN(int statNo, int n, bool equal)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        return BuildTopNSQL(tr, 1, 1, statNo, n, equal);
    }
};

TEST_F(StatsViewTest, ColumnsFollowDisplayOrderAndTheLaterDefaultSortDecides)
{
    // Two statistics are flagged as default sort. Stat1 comes after Stat4 in display order, so its
    // flag and its direction win.
    exec("update ACTIVESTATS set DEFAULTSORT='T', SORTDIR=0 where UNIQUEID=95004");
    exec("update ACTIVESTATS set DEFAULTSORT='T', SORTDIR=1 where UNIQUEID=95001");
    const TStatsViewSQL v = build(PlayerSeasonStatsKind);
    // Eight fixed captions come first, then the three statistics in display order, then the three
    // extras, which makes 14. GL is at index 9 and therefore sort column 10.
    EXPECT_EQ(v.Captions, (QStringList{"", "Player ID", "Player Name", "Team Name", "Games", "Team Games",
                                       "Finals Games", "Last Played", "BH", "GL", "TX", "Needs Rebuild",
                                       "Career Games", "Date of Birth"}));
    EXPECT_EQ(v.Formats, (QStringList{"0.00", "0", "20"}));
    EXPECT_EQ(v.FixedColumns, 8);
    EXPECT_EQ(v.Order, "Order by 10 DESC");
    EXPECT_TRUE(v.Select.endsWith(" where s.compid=1"));

    const Rows r = run(v.fullSelect());
    ASSERT_EQ(r.fields.size(), v.Captions.size());
    EXPECT_EQ(r.fields.mid(8, 3), (QStringList{"STAT4", "STAT1", "STAT25"}));
    ASSERT_EQ(r.values.size(), 5);
    QList<int> players;
    for (const auto &row : r.values)
        players << row[1].toInt();
    // Only the first two places are compared: 503 and 504 both total 5, and the sort leaves their
    // order open.
    EXPECT_EQ(players.mid(0, 2), (QList<int>{501, 502}));
    EXPECT_EQ(r.values[0][9].toDouble(), 9);
    EXPECT_EQ(r.values[0][8].toDouble(), 4);

    // The earlier statistic alone: ascending by its column.
    exec("update ACTIVESTATS set DEFAULTSORT='F' where UNIQUEID=95001");
    // Stat4 still carries its flag with SORTDIR 0, so the sort moves to its column, index 8
    // counted from 1, and turns ascending.
    EXPECT_EQ(build(PlayerSeasonStatsKind).Order, "Order by 9 ASC");
    // None: by player name.
    exec("update ACTIVESTATS set DEFAULTSORT='F'");
    EXPECT_EQ(build(PlayerSeasonStatsKind).Order, "Order by 3 ASC");
}

TEST_F(StatsViewTest, WithoutActiveStatisticsTheFixedColumnsStillListEveryRow)
{
    // The season rows stay; only the list of statistics goes. The extras then follow directly
    // after the eight fixed columns, giving 8 + 3 = 11 fields with NEEDSREBUILD at index 8.
    exec("delete from ACTIVESTATS where COMPID=1");
    const TStatsViewSQL v = build(PlayerSeasonStatsKind);
    EXPECT_EQ(v.Captions.mid(7), (QStringList{"Last Played", "Needs Rebuild", "Career Games", "Date of Birth"}));
    EXPECT_TRUE(v.Formats.isEmpty());
    const Rows r = run(v.fullSelect());
    EXPECT_EQ(r.fields.size(), 11);
    EXPECT_EQ(r.fields[8], "NEEDSREBUILD");
    EXPECT_EQ(r.values.size(), 5);
    // Sorted by player name.
    EXPECT_EQ(r.values.first()[2].toString(), "Player1, Ann");

    // Teams: their own fixed columns, with and without statistics.
    const TStatsViewSQL t = build(TeamSeasonStatsKind, false);
    EXPECT_EQ(t.FixedColumns, 6);
    EXPECT_EQ(t.Captions, (QStringList{"", "Team ID", "Team Name", "Games", "Finals Games", "Last Played"}));
    EXPECT_NO_THROW(run(t.fullSelect()));
}

TEST_F(StatsViewTest, TeamStatisticsHaveOneColumnPerActiveTeamStatistic)
{
    // Code type -8 makes this a team statistic. It is activated after the rebuild in SetUp, so the
    // team rows have to be calculated again before the view is read.
    activeStat(1, 1, 95101, 2, "Select Sum(Stat1) from LineupTemp", false, -8);
    exec("update STATCODES set ABBREV='TG' where UNIQUEID=95101");
    stats.UpdateCompTeamSeasonStats(1);
    const TStatsViewSQL t = build(TeamSeasonStatsKind, false);
    EXPECT_EQ(t.Captions.last(), "TG");
    // No team statistic is flagged as default sort, so the order falls back to the third column,
    // the team name.
    EXPECT_EQ(t.Order, "Order by 3 ASC");
    const Rows r = run(t.fullSelect());
    EXPECT_EQ(r.fields.last(), "STAT2");
    EXPECT_EQ(r.values.size(), 2);
}

TEST_F(StatsViewTest, SportsOutsideTheListGetNoSelect)
{
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    // A sport number that is not supported, here 23, yields an empty result instead of an
    // exception, so a caller has to test isEmpty() before running the select.
    EXPECT_TRUE(BuildStatsSQL(tr, 1, 23, PlayerSeasonStatsKind).isEmpty());
}

TEST_F(StatsViewTest, LeadersWithATieAtTheLastPlace)
{
    struct Case
    {
        int n;
        bool equal;
        int rows;
    };
    // The totals are 9, 7, 5, 5 and 1. The top three with ties takes in both fives and gives four
    // rows, without ties exactly three; asking for ten gives just the five players there are.
    for (const Case c : {Case{3, true, 4}, Case{3, false, 3}, Case{1, true, 1}, Case{10, true, 5}}) {
        const TStatsViewSQL v = topN(1, c.n, c.equal);
        EXPECT_TRUE(IsTopNSelect(v.Select));
        // The tie choice travels as the last argument inside the select text, 1 for listing ties
        // and 0 for cutting them off.
        EXPECT_TRUE(v.Select.endsWith(c.equal ? ",1)" : ",0)"));
        const Rows r = run(v.fullSelect());
        EXPECT_EQ(r.values.size(), c.rows) << c.n << " " << c.equal;
        // The row count above is only an EXPECT, so the loop goes on after a mismatch, and first()
        // must not be called on an empty list.
        if (!r.values.isEmpty()) {
            EXPECT_EQ(r.values.first()[1].toInt(), 501);
        }
    }
    // The caption is the sport's statistic 1 (only the fixture's code left).
    exec("delete from STATCODES where SPORTID=1 and CODETYPE=-7 and UNIQUEID<>95001 and STATID=1");
    const TStatsViewSQL v = topN(1, 3, true);
    EXPECT_EQ(v.Captions, (QStringList{"", "Player ID", "Player Name", "Team Name", "GL", "Order"}));
    EXPECT_EQ(v.FixedColumns, 4);
    // Four fixed columns, the statistic and then the place: sorting by column 6 puts the leaders
    // in order of place.
    EXPECT_EQ(v.Order, "order by 6");
    EXPECT_FALSE(IsTopNSelect(build(PlayerSeasonStatsKind).Select));

    // Places and statistic numbers both start at 1; a zero in either is refused with an exception
    // before there is a select to run.
    EXPECT_THROW(topN(1, 0, true), std::invalid_argument);
    EXPECT_THROW(topN(0, 3, true), std::invalid_argument);
}

TEST_F(StatsViewTest, OnlyNumberAndDateStatisticColumnsOfferAFilter)
{
    struct Case
    {
        const char *field;
        bool numberOrDate;
        int expected;
    };
    // Zero means no filter. The letter case of the field name does not matter, a text column such
    // as STAT25 is turned down in spite of its number, and "STAT" without digits names no
    // statistic.
    for (const Case c : {Case{"STAT4", true, 4}, Case{"Stat12", true, 12}, Case{"STAT25", false, 0},
                         Case{"GAMES", true, 0}, Case{"LAST_PLAYED", true, 0}, Case{"STAT", true, 0}})
        EXPECT_EQ(FilterStatNumber(c.field, c.numberOrDate), c.expected) << c.field;
}

TEST_F(StatsViewTest, RemoveStatsAsksAndDeletesThatRowOnly)
{
    const TUserRights all = rightsWithout({});
    // Answers are queued before the call that asks, each with a piece of the question it belongs
    // to; the pending() check at the end shows that none was left unused.
    dialogs.answer(ui::Button::No, "has played games");
    EXPECT_FALSE(RemovePlayerSeasonStats(stats, all, 1, 1, 501));
    EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=1"), 5);

    dialogs.answer(ui::Button::Yes, "has played games");
    // The numbers are competition, team, player, whereas season() below takes player, team,
    // competition. Both start with 1 or 501 here, so a swapped order is easy to overlook.
    EXPECT_TRUE(RemovePlayerSeasonStats(stats, all, 1, 1, 501));
    EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=1"), 4);
    EXPECT_TRUE(season(501, 1, 1).isEmpty());

    // A row without game lines gets the plain question.
    exec("delete from GAMEPLAYERS where PLAYERID=505");
    dialogs.answer(ui::Button::Yes, "Are you sure you wish to remove this players stats?");
    EXPECT_TRUE(RemovePlayerSeasonStats(stats, all, 1, 2, 505));
    EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=1"), 3);

    // Without the delete right, or the player statistics the view belongs
    // to, nothing is asked and nothing deleted.
    const int asked = dialogs.asked().size();
    // The first set of rights has every area but may not delete, the second has every kind of work
    // but not the player statistics. Each refusal has to come before the question, hence the
    // unchanged asked() count.
    for (const TUserRights &refused : {rightsWithout({}, wkDelete), rightsWithout({raPlayerStats})}) {
        // The call throws: there is no result to look at.
        EXPECT_THROW((void)RemovePlayerSeasonStats(stats, refused, 1, 1, 502), EPYCException);
        EXPECT_EQ(dialogs.asked().size(), asked);
        EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=1"), 3);
    }
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(StatsViewTest, RebuildPlayerStatsNeedsStatisticsAddAndDeleteRights)
{
    // Zeroing the stored total makes a rebuild visible: it stays 0 after each refused call and
    // returns to 4 + 5 = 9 after the permitted one.
    exec("update SEASONSTATS set STAT1=0 where PLAYERID=501");
    for (const TUserRights &refused :
         {rightsWithout({raPlayerStats}), rightsWithout({}, wkAdd), rightsWithout({}, wkDelete)}) {
        // The call throws: there is no result to look at.
        EXPECT_THROW((void)RebuildPlayerStatsFromView(stats, refused, 501), EPYCException);
        EXPECT_EQ(season(501, 1, 1).value("STAT1").toDouble(), 0);
    }
    // Only those: the rest of the level refused.
    EXPECT_TRUE(RebuildPlayerStatsFromView(stats, test::RightsOf(test::LevelGranting({raPlayerStats}, wkAdd | wkDelete)), 501));
    EXPECT_EQ(season(501, 1, 1).value("STAT1").toDouble(), 9);
}

TEST_F(StatsViewTest, EditActiveStatsOffersTheSeasonRebuildAfterAPlayerSeasonChange)
{
    // The season rows spoilt before each case: every goal count 0, and a row
    // of a member without games (a rebuild takes it away).
    member(506, "Flo", "Player6");
    exec("update or insert into PLAYERDETAILS (PLAYER_ID) values (506) matching (PLAYER_ID)");
    // Runs before every case, so it must work whether or not the previous one rebuilt. "Update or
    // insert" puts the row of 506 back if it was removed, and the update clears both the totals
    // and any rebuild marks left behind.
    auto spoil = [this] {
        exec("update or insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED) values (506, 2, 1, 1) "
             "matching (PLAYERID, TEAMID, COMPID)");
        exec("update SEASONSTATS set STAT1=0, NEEDSREBUILD='F' where COMPID=1");
    };
    // The five seeded players and the added row of 506.
    const int marked = 6;
    const QString every = test::LevelRefusing({});
    struct Case
    {
        const char *name;
        int kind;
        bool changed;
        int answer; // -1 nothing asked, else the button
        QString level;
        int needsRebuild; // rows marked afterwards
        int rows;         // season rows afterwards
        double goals501;  // Stat1 of 501 afterwards
        bool throws;
    };
    // Only a change to kind -7, the player season statistics, marks rows and asks. Marking comes
    // before the question and the rights check, so declining or lacking a right leaves all six
    // rows marked. The last case shows that the edit right is not needed: the marks are gone, 506
    // is dropped, leaving 5 rows, and 501 is back at 9.
    const QList<Case> cases{
        {"unchanged", -7, false, -1, every, 0, 6, 0, false},
        {"team season change", -8, true, -1, every, 0, 6, 0, false},
        {"player match change", -4, true, -1, every, 0, 6, 0, false},
        {"declined", -7, true, int(ui::Button::No), every, marked, 6, 0, false},
        {"without add", -7, true, int(ui::Button::Yes), test::LevelWithout(wkAdd), marked, 6, 0, true},
        {"without player statistics", -7, true, int(ui::Button::Yes), test::LevelWithout(raPlayerStats), marked, 6,
         0, true},
        {"rebuilt", -7, true, int(ui::Button::Yes), test::LevelWithout(wkEdit), 0, 5, 9, false},
    };
    TestLadderWindows windows;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        spoil();
        int seenComp = 0, seenKind = 0;
        QString seenName;
        // Takes the place of the active statistics window: it records what it was opened with and
        // reports whether the user changed something.
        windows.activeStats = [&](int compId, int kind, const QString &name) {
            seenComp = compId;
            seenKind = kind;
            seenName = name;
            return c.changed;
        };
        if (c.answer >= 0)
            dialogs.answer(ui::Button(c.answer), "active statistics have altered");
        // Counted afresh for each case, since asked() keeps growing through the loop.
        const int asked = dialogs.asked().size();
        bool changed = false;
        if (c.throws) {
            EXPECT_THROW(EditActiveStats(stats, test::RightsOf(c.level), 1, 1, c.kind, "Winter League"),
                         EPYCException);
        } else {
            changed = EditActiveStats(stats, test::RightsOf(c.level), 1, 1, c.kind, "Winter League");
            EXPECT_EQ(changed, c.changed);
        }
        // The handler holds references to variables of this pass of the loop, so it is dropped
        // before they go out of scope.
        windows.activeStats = {};
        EXPECT_EQ(seenComp, 1);
        EXPECT_EQ(seenKind, c.kind);
        EXPECT_EQ(seenName, "Winter League");
        // Also holds for the throwing cases: the question was put and answered Yes before the
        // missing right was found.
        EXPECT_EQ(dialogs.pending(), 0);
        if (c.answer < 0) {
            EXPECT_EQ(dialogs.asked().size(), asked);
        }
        EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=1 and NEEDSREBUILD='T'"), c.needsRebuild);
        EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=1"), c.rows);
        EXPECT_EQ(season(501, 1, 1).value("STAT1").toDouble(), c.goals501);
        // Only the rebuilt case expects goals. Its closing message is recorded in asked() too, as
        // the last entry.
        if (c.goals501 > 0) {
            EXPECT_TRUE(season(506, 2, 1).isEmpty());
            EXPECT_EQ(dialogs.asked().last().text, "Player stats rebuilt");
        }
    }
}

TEST_F(StatsViewTest, EditActiveStatsWithoutSeasonRowsAsksNothing)
{
    exec("delete from SEASONSTATS where COMPID=1");
    TestLadderWindows windows;
    windows.activeStats = [](int, int, const QString &) { return true; };
    const int asked = dialogs.asked().size();
    // The change is still reported as true, but with no season rows there is nothing to mark and
    // so no offer to rebuild, even for kind -7.
    EXPECT_TRUE(EditActiveStats(stats, rightsWithout({}), 1, 1, -7, "Winter League"));
    EXPECT_EQ(dialogs.asked().size(), asked);
    EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=1"), 0);
}

TEST_F(StatsViewTest, RoundStatisticsByRoundThenPositionWithTheOpponent)
{
    exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (1, -1, 'Normal Season', 10)");
    exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME) values (96001, -6, 1, 1, 1, 'Goals')");
    const int m1 = scalar("select min(MATCH_ID) from MATCHES where COMP_ID=1").toInt();
    const int m2 = scalar("select max(MATCH_ID) from MATCHES where COMP_ID=1").toInt();
    addTeam(1, 3);
    // Round 2 first, positions out of order; team 3 played in neither side of m2.
    const QList<QVariantList> rows{{2, 2, 503, 2, m2, 5, "5"}, {2, 1, 501, 1, m2, 5, "5"},
                                   {1, 1, 502, 1, m1, 7, "7"}, {2, 3, 505, 3, m2, 1, "1"}};
    // The seven bound values are round, position, player, team, match, value and display text;
    // competition, group and statistic are the same for every row.
    for (const auto &r : rows)
        exec("insert into ROUNDSTATS (COMPID, GROUPNO, ROUNDNO, POSN, PLAYERID, TEAMID, MATCHID, STATVALUE, "
             "DISPLAYVALUE, STATID) values (1, -1, ?, ?, ?, ?, ?, ?, ?, 96001)",
             r);
    {
        // The block ends this transaction before the statistic is activated below; the checks
        // after that use a new one.
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query choices(tr, RoundStatChoicesSQL);
        choices.setParams({1});
        choices.open();
        EXPECT_TRUE(choices.eof()) << "no round statistic is active yet";
        // Round 2 already has three rows for this statistic, yet none may come back: the select
        // lists a statistic only while it is active in the competition.
        db::Query q(tr, RoundStatsSQL(1, 2, false));
        q.setParam("GroupNo", -1);
        q.setParam("StatID", 96001);
        int n = 0;
        for (q.open(); !q.eof(); q.next())
            ++n;
        EXPECT_EQ(n, 0);
    }
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYNAME) values (1, -6, 96001, 1, "
         "'Goals - Top 10')");
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    struct Case
    {
        bool all;
        QList<int> players;
    };
    // For all rounds, 502 of round 1 leads, followed by round 2 by position: 501, 503, 505.
    // Otherwise only the three rows of round 2 remain.
    for (const Case &c : {Case{true, {502, 501, 503, 505}}, Case{false, {501, 503, 505}}}) {
        db::Query q(tr, RoundStatsSQL(1, 2, c.all));
        q.setParam("GroupNo", -1);
        q.setParam("StatID", 96001);
        QList<int> players;
        QStringList opponents;
        for (q.open(); !q.eof(); q.next()) {
            players << q.asInt("PLAYERID");
            opponents << q.asString("OPPONENT");
        }
        EXPECT_EQ(players, c.players) << c.all;
        // The last row is 505 for team 3, which did not play in m2, so no opposing side can be
        // worked out.
        EXPECT_EQ(opponents.last(), "Unknown");
        if (c.all) {
            EXPECT_EQ(opponents.first(), "Team 2");
        }
    }
    db::Query choices(tr, RoundStatChoicesSQL);
    choices.setParams({1});
    choices.open();
    // Stops the test when there is no row, because the name below is read from the current one.
    ASSERT_FALSE(choices.eof());
    EXPECT_EQ(choices.asString("DISPLAYNAME"), "Goals - Top 10");
}

TEST_F(StatsViewTest, TalliesHighestFirstAndSponsorVotesNewestFirst)
{
    const int m1 = scalar("select min(MATCH_ID) from MATCHES where COMP_ID=1").toInt();
    const int m2 = scalar("select max(MATCH_ID) from MATCHES where COMP_ID=1").toInt();
    // Both tables have the same columns, so one set of votes serves both. The table name is put in
    // with arg() because a statement parameter can stand only for a value.
    for (const char *table : {"VOTES", "SPONVOTE"}) {
        exec(QStringLiteral("insert into %1 (MATCH_ID, PLAYER_ID, TEAM_ID, COMP_ID, VOTES) values (?, ?, ?, 1, ?)")
                 .arg(table),
             {m1, 501, 1, 1});
        exec(QStringLiteral("insert into %1 (MATCH_ID, PLAYER_ID, TEAM_ID, COMP_ID, VOTES) values (?, ?, ?, 1, ?)")
                 .arg(table),
             {m2, 501, 1, 2});
        exec(QStringLiteral("insert into %1 (MATCH_ID, PLAYER_ID, TEAM_ID, COMP_ID, VOTES) values (?, ?, ?, 1, ?)")
                 .arg(table),
             {m1, 503, 2, 5});
    }
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    for (bool sponsor : {false, true}) {
        db::Query t(tr, VoteTallySQL(sponsor));
        t.setParams({1});
        QList<QPair<int, int>> tally;
        for (t.open(); !t.eof(); t.next())
            tally << qMakePair(t.asInt("PLAYER_ID"), t.asInt("TOTALVOTES"));
        // Votes are added up per player over the matches: 503 has 5 from one match, 501 has 1 + 2
        // = 3 from two, so the higher total comes first although 501 has more entries.
        EXPECT_EQ(tally, (QList<QPair<int, int>>{{503, 5}, {501, 3}})) << sponsor;

        db::Query m(tr, VoteMatchesSQL(sponsor));
        m.setParams({1});
        QList<QDate> dates501;
        for (m.open(); !m.eof(); m.next())
            if (m.asInt("PLAYER_ID") == 501)
                dates501 << m.asDate("MATCH_DATE");
        // Guards the two index accesses below. Player 501 is the one to compare, being the only
        // one with votes in two matches.
        ASSERT_EQ(dates501.size(), 2);
        EXPECT_GT(dates501[0], dates501[1]) << sponsor;
    }
}

} // namespace
} // namespace pennant::testing
