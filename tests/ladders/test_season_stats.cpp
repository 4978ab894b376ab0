// Players' season statistics: the rows of two competitions (football with
// ordinary, failing and calculated statistics; cricket), team games with and
// without byes, incremental rebuilds, one member's rebuild, Cancel, and a
// member row that fails.
#include "SeasonRows.h"
#include "StatsFixture.h"

#include <core/ErrorBox.h>
#include <ladders/OwedStatRebuilds.h>
#include <ladders/StatSnippets.h>
#include <platform/db/Run.h>

#include <QDateTime>

namespace pennant::testing {
namespace {

const QString Long62 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");

class SeasonStatsTest : public StatsTest
{
protected:
    void SetUp() override
    {
        member(501, "Ann", "Lee");
        member(502, "Bo", "Tan");
        // Football: teams 1 to 3; team 1 has a level of its own.
        addComp(1, 1, 3, "FINALS_QUALS=2, ABBREVIATION='FB'");
        for (int t : {1, 2, 3})
            addTeam(1, t);
        exec("update TEAMS set TEAMLEVEL=328 where TEAM_ID=1");
        m1 = addMatch(1, 1, 1, 2, 10, 5);
        m2 = addMatch(1, 2, 1, 2, 7, 9);
        m3 = addMatch(1, 3, 3, 2, 1, 2);
        line(m1, 501, 1, {{1, 3}, {4, 1}});
        line(m2, 501, 1, {{1, 4}});
        line(m3, 501, 3, {{1, 2}, {4, 1}});
        line(m1, 502, 2, {{1, 1}});
        activeStat(1, 1, 95001, 1, "Select Sum(Stat1) from LineupTemp");
        activeStat(1, 1, 95002, 25, "Select first 1 '" + Long62 + "' from LINEUPTEMP");
        activeStat(1, 1, 95003, 29, "Select Max(Match_Date) from lineuptemp");
        activeStat(1, 1, 95004, 5, "Select Sum(NoSuchColumn) from lineuptemp");
        activeStat(1, 1, 95005, 26, "Select NoSuchColumn from lineuptemp");
        activeStat(1, 1, 95006, 30, "Select NoSuchColumn from lineuptemp");
        activeStat(1, 1, 95007, 6, "Delete from Regplay");
        activeStat(1, 1, 95008, 4, "Select Sum(Stat4) from lineuptemp");
        activeStat(1, 1, 95010, 7,
                   "Select s.Stat1*10 from SeasonStats s where s.PlayerID=:PlayerID and s.TeamID=:TeamID and "
                   "s.CompID=:CompID",
                   true);
        activeStat(1, 1, 95011, 27, "Select 'P' || Cast(:PlayerID as varchar(10)) from rdb$database", true);
        // Cricket: member 501 bats twice in one match.
        addComp(2, 7, 3, "ABBREVIATION='CR'");
        addTeam(2, 11);
        addTeam(2, 12);
        m4 = addMatch(2, 1, 11, 12, 100, 90);
        innings(m4, 501, 11, 1, 30);
        innings(m4, 501, 11, 2, 20);
        activeStat(2, 7, 95020, 1, "Select Sum(Runs_Scored) from LineupTemp");
        exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, FINALSQUAL, FINALS) values (501, 1, 1, 0, 'F')");
        setIdctrl("ALLGAMESFORFINALS='F', COUNTBYES='F', DEFAULT_SPORT=1");
    }

    int m1 = 0, m2 = 0, m3 = 0, m4 = 0;
};

TEST_F(SeasonStatsTest, TwoCompetitionsGiveOneRowPerMemberTeamAndCompetition)
{
    ASSERT_TRUE(rebuild());
    EXPECT_EQ(dialogs.asked().size(), 0);

    const QVariantMap a = season(501, 1, 1);
    ASSERT_FALSE(a.isEmpty());
    EXPECT_EQ(a["NEEDSREBUILD"].toString(), "F");
    EXPECT_EQ(a["GAMESPLAYED"].toInt(), 2);
    EXPECT_EQ(a["TEAMGAMES"].toInt(), 2);
    EXPECT_EQ(a["LASTPLAYEDDATE"].toDate(), QDate(2024, 1, 15));
    EXPECT_EQ(a["TEAMLEVEL"].toInt(), 328);
    EXPECT_EQ(a["COMPLEVEL"].toInt(), 328);
    EXPECT_DOUBLE_EQ(a["STAT1"].toDouble(), 7);

    struct Case
    {
        const char *column;
        QVariant expected;  // invalid: Null
    };
    const Case cases[] = {
        {"STAT25", Long62.left(50)},                              // text, cut at 50
        {"STAT29", QDateTime(QDate(2024, 1, 15), QTime(0, 0))},   // date-time
        {"STAT5", 0.0},                                           // failing number
        {"STAT26", QString()},                                    // failing text
        {"STAT30", QVariant()},                                   // failing date-time
        {"STAT6", 0.0},                                           // not a select
        {"STAT7", 70.0},                                          // calculated, reads the row
        {"STAT27", QStringLiteral("P501")},                       // calculated text gets the keys
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        const QVariant v = a[c.column];
        if (!c.expected.isValid())
            EXPECT_FALSE(v.isValid());
        else if (c.expected.typeId() == QMetaType::QDateTime)
            EXPECT_EQ(v.toDateTime(), c.expected.toDateTime());
        else if (c.expected.typeId() == QMetaType::QString)
            EXPECT_EQ(v.toString(), c.expected.toString());
        else
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
    }
    // The snippet that was no select changed nothing.
    EXPECT_EQ(count("select count(*) from REGPLAY"), 1);

    // The second team of the same competition has its own row.
    const QVariantMap b = season(501, 3, 1);
    ASSERT_FALSE(b.isEmpty());
    EXPECT_EQ(b["GAMESPLAYED"].toInt(), 1);
    EXPECT_DOUBLE_EQ(b["STAT1"].toDouble(), 2);
    EXPECT_DOUBLE_EQ(season(502, 2, 1)["STAT1"].toDouble(), 1);
    // Football's averages without a divisor (Stat4) are cleared; the cricket
    // clean-up leaves football rows alone.
    EXPECT_FALSE(season(502, 2, 1)["STAT25"].isValid());
    EXPECT_FALSE(season(502, 2, 1)["STAT29"].isValid());
    EXPECT_EQ(season(502, 2, 1)["STAT27"].toString(), "P502");

    // Cricket: one game from two innings, and the row survives the clean-up.
    const QVariantMap c = season(501, 11, 2);
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c["GAMESPLAYED"].toInt(), 1);
    EXPECT_DOUBLE_EQ(c["STAT1"].toDouble(), 50);

    // Finals qualification followed the row: two games, threshold 2.
    const QVariantMap reg = rowOf("select FINALSQUAL, FINALS from REGPLAY where PLAYER_ID=501", {});
    EXPECT_EQ(reg["FINALSQUAL"].toInt(), 2);
    EXPECT_EQ(reg["FINALS"].toString(), "T");
}

TEST_F(SeasonStatsTest, CareerRowsOfCricketSurviveTheCompetitionCleanUp)
{
    ASSERT_TRUE(rebuild(7, 2, -1, -1, true));
    EXPECT_EQ(count("select count(*) from CAREERSTATS where COMPID=2 and STATUS='C'"), 1);
    EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=2"), 1);
    ASSERT_TRUE(rebuild(1, 1, -1, -1, true));
    EXPECT_EQ(count("select count(*) from CAREERSTATS where COMPID=1 and STATUS='C'"), 3);
    const QVariantMap career = rowOf("select * from CAREERSTATS where PLAYERID=501 and TEAMID=1 and STATUS='C'", {});
    EXPECT_EQ(career["LEVELNO"].toInt(), 328);
    EXPECT_DOUBLE_EQ(career["STAT1"].toDouble(), 7);
    EXPECT_DOUBLE_EQ(career["STAT7"].toDouble(), 70);
    EXPECT_EQ(career["SPORTID"].toInt(), 1);
}

// A scorecard with ducks, rebuilt with cricket's shipped statistics: a
// batsman out for nought has a highest score of "0" ("0*" not out), the duck
// counts as an innings, and his career rows carry both.
TEST_F(StatsTest, ADuckIsAHighestScoreAndAnInnings)
{
    addComp(3, 7, 3, "ABBREVIATION='C3'");
    addTeam(3, 21);
    addTeam(3, 22);
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) select 3, -7, UNIQUEID, CODEID from STATCODES"
         " where SPORTID=7 and CODETYPE=-7");
    setIdctrl("ALLGAMESFORFINALS='F', COUNTBYES='F', DEFAULT_SPORT=7, DOCAREER='T'");
    const int first = addMatch(3, 1, 21, 22, 120, 80), second = addMatch(3, 2, 22, 21, 90, 95);
    // Member, team, match, runs, not out.
    const struct
    {
        int member, team, match, runs;
        bool notOut;
    } innings[] = {{701, 21, first, 0, false},  {702, 21, first, 0, true},   {703, 21, first, 12, false},
                   {703, 21, second, 0, false}, {704, 22, first, 35, false}, {704, 22, second, 0, false}};
    for (int m : {701, 702, 703, 704})
        member(m, QStringLiteral("Bat%1").arg(m), QStringLiteral("Man%1").arg(m));
    for (const auto &i : innings)
        exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM, BATTED, RUNS_SCORED, NOT_OUT,"
             " HOW_OUT_ID) values (?, ?, ?, 1, 'T', ?, ?, ?)",
             {i.match, i.member, i.team, i.runs, i.notOut ? "T" : "F", i.notOut ? "N" : "B"});
    ASSERT_TRUE(rebuild(7, 3, -1, -1, true));
    EXPECT_EQ(dialogs.asked().size(), 0);
    const struct
    {
        int member, team;
        const char *highest;
        int inningsCount, runs;
    } expected[] = {{701, 21, "0", 1, 0}, {702, 21, "0*", 1, 0}, {703, 21, "12", 2, 12}, {704, 22, "35", 2, 35}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.member);
        const QVariantMap row = season(e.member, e.team, 3);
        EXPECT_EQ(row["STAT25"].toString(), e.highest);
        EXPECT_EQ(row["STAT1"].toInt(), e.inningsCount);
        EXPECT_EQ(row["STAT3"].toInt(), e.runs);
        const QVariantMap career =
            rowOf("select * from CAREERSTATS where PLAYERID=? and TEAMID=? and COMPID=3 and STATUS='C'", {e.member, e.team});
        EXPECT_EQ(career["STAT25"].toString(), e.highest);
        EXPECT_EQ(career["STAT1"].toInt(), e.inningsCount);
        // The aggregate rows (each level and overall) take the highest score and count the innings.
        EXPECT_EQ(count("select count(*) from CAREERSTATS where PLAYERID=? and STATUS='A' and SPORTID=7 and"
                        " (STAT25 is distinct from ? or STAT1 is distinct from ?)",
                        {e.member, QString::fromLatin1(e.highest), e.inningsCount}),
                  0);
        EXPECT_GT(count("select count(*) from CAREERSTATS where PLAYERID=? and STATUS='A' and SPORTID=7", {e.member}), 0);
    }
}

TEST_F(SeasonStatsTest, CountByesDecidesWhetherByesAreTeamGames)
{
    addMatch(1, 4, 1, -1, 0, 0);
    struct Case
    {
        const char *countByes;
        int teamGames;
    };
    for (const Case &c : {Case{"T", 3}, Case{"F", 2}}) {
        SCOPED_TRACE(c.countByes);
        setIdctrl(QStringLiteral("COUNTBYES='%1'").arg(c.countByes));
        ASSERT_TRUE(rebuild(1, 1));
        EXPECT_EQ(season(501, 1, 1)["TEAMGAMES"].toInt(), c.teamGames);
    }
}

TEST_F(SeasonStatsTest, WithoutRebuildAllOnlyFlaggedRowsOfTheMatchAreRebuilt)
{
    ASSERT_TRUE(rebuild());
    exec("update GAMEPLAYERS set STAT1=10 where MATCHID=?", {m1});
    exec("update SEASONSTATS set NEEDSREBUILD='T' where PLAYERID=502");
    ASSERT_TRUE(rebuild(-1, -1, -1, m1, false, false));
    EXPECT_DOUBLE_EQ(season(502, 2, 1)["STAT1"].toDouble(), 10);
    EXPECT_EQ(season(502, 2, 1)["NEEDSREBUILD"].toString(), "F");
    EXPECT_DOUBLE_EQ(season(501, 1, 1)["STAT1"].toDouble(), 7);  // said 'F': untouched
}

TEST_F(SeasonStatsTest, OneMembersRebuildKeepsHisRowsOfOtherSports)
{
    setIdctrl("DEFAULT_SPORT=5");  // netball: he has no game there
    ASSERT_TRUE(rebuild());
    ASSERT_TRUE(rebuild(-1, -1, 501));
    EXPECT_FALSE(season(501, 1, 1).isEmpty());
    EXPECT_FALSE(season(501, 3, 1).isEmpty());
    EXPECT_FALSE(season(501, 11, 2).isEmpty());
    EXPECT_EQ(scalar("select FINALSQUAL from REGPLAY where PLAYER_ID=501").toInt(), 2);
}

TEST_F(SeasonStatsTest, AMemberWithoutGamesLosesHisRowsAndGetsHisDetails)
{
    member(503, "Cy", "Ng");
    exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED) values (503, 1, 1, 4)");
    ASSERT_TRUE(rebuild(-1, -1, 503));
    EXPECT_TRUE(season(503, 1, 1).isEmpty());
    EXPECT_EQ(count("select count(*) from PLAYERDETAILS where PLAYER_ID=503"), 1);
}

class CancelAfter : public NullWaitProgress
{
public:
    explicit CancelAfter(int calls) : left_(calls) {}
    void processEvents() override { --left_; }
    bool cancelled() const override { return left_ <= 0; }

private:
    int left_;
};

TEST_F(SeasonStatsTest, CancelReturnsFalseAndKeepsTheRowsWritten)
{
    CancelAfter progress(3);  // the sport, the first row, then Cancel
    EXPECT_FALSE(rebuild(1, -1, -1, -1, false, true, &progress));
    const int rows = count("select count(*) from SEASONSTATS");
    EXPECT_GE(rows, 1);
    EXPECT_LT(rows, 3);
}

TEST_F(SeasonStatsTest, AFailingMemberRowKeepsHisOldRowAndTheRestRebuild)
{
    exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED, NEEDSREBUILD) values (502, 2, 1, 99, 'F')");
    exec("create exception STATS_TEST_REFUSED 'refused'");
    exec("create trigger STATS_TEST_FAIL for SEASONSTATS active before insert position 5 as begin "
         "if (new.PLAYERID = 502) then exception STATS_TEST_REFUSED; end");
    // With the member details each row is committed at once; without them
    // the rows are committed with their competition.
    // The run goes over every row and raises one failure naming the row.
    for (bool details : {true, false}) {
        SCOPED_TRACE(details ? "row by row" : "by competition");
        exec("delete from SEASONSTATS where PLAYERID=501");
        try {
            (void)stats.RebuildPlayerStats(
                {.sportId = 1, .compId = 1, .rebuildAll = true, .updateMemberDetails = details});
            ADD_FAILURE() << "the refused row was not raised";
        } catch (const NamedFailure &e) {
            EXPECT_EQ(e.where(), "updating stats");
            const QStringList lines = e.message().split('\n');
            ASSERT_EQ(lines.size(), 1) << e.message().toStdString();
            EXPECT_TRUE(lines[0].startsWith("Tan, Bo (")) << lines[0].toStdString();
            EXPECT_TRUE(lines[0].contains("refused")) << lines[0].toStdString();
            EXPECT_FALSE(lines[0].contains("insert into", Qt::CaseInsensitive)) << lines[0].toStdString();
        }
        EXPECT_EQ(season(502, 2, 1)["GAMESPLAYED"].toInt(), 99);
        EXPECT_EQ(season(501, 1, 1)["GAMESPLAYED"].toInt(), 2);
        EXPECT_EQ(season(501, 3, 1)["GAMESPLAYED"].toInt(), 1);
        EXPECT_EQ(scalar("select FINALSQUAL from REGPLAY where PLAYER_ID=501").toInt(), 2);
        EXPECT_TRUE(dialogs.asked().isEmpty());  // the window that asked shows the box
    }
}

// A rebuild without careers commits its rows with their competition. A member
// whose lines cannot be read (an over count the engine cannot turn into balls)
// costs only his own row: the rows written before his stay, every other row is
// what a full rebuild gives, and the failure names him and his competition (by
// its name when it has no abbreviation).
TEST_F(SeasonStatsTest, AMemberWhoseLinesFailCostsOnlyHisOwnRow)
{
    member(503, "Cy", "Wu");
    exec("update COMP set NAME='Summer Cricket' where COMP_ID=2");
    innings(m4, 502, 12, 1, 15);
    innings(m4, 503, 11, 1, 40);
    // The rows of the members who do not fail, each as "COLUMN=value" lines.
    const auto others = [&] {
        QStringList rows;
        for (const auto &[player, team] : {std::pair{501, 11}, std::pair{503, 11}}) {
            const QVariantMap row = season(player, team, 2);
            QStringList cols;
            for (auto it = row.constBegin(); it != row.constEnd(); ++it)
                cols << it.key() + '=' + it.value().toString();
            rows << (row.isEmpty() ? QStringLiteral("no row of %1").arg(player) : cols.join('\n'));
        }
        return rows.join(QStringLiteral("\n--\n")).toStdString();
    };
    ASSERT_TRUE(rebuild(7, 2));
    const std::string full = others();
    ASSERT_EQ(full.find("no row"), std::string::npos) << full;
    exec("update PLAYERINNINGS set BOWLED='T', OVERS=1e12 where PLAYER_ID=502");

    const struct
    {
        const char *abbreviation;
        QString named;
    } cases[] = {{"CR", "Tan, Bo (CR): "}, {"", "Tan, Bo (Summer Cricket): "}, {nullptr, "Tan, Bo (Summer Cricket): "}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        exec("update COMP set ABBREVIATION=? where COMP_ID=2", {c.abbreviation ? QVariant(c.abbreviation) : QVariant()});
        exec("delete from SEASONSTATS");
        try {
            (void)stats.RebuildPlayerStats({.sportId = 7, .compId = 2, .rebuildAll = true});
            ADD_FAILURE() << "the member whose lines fail was not raised";
        } catch (const NamedFailure &e) {
            EXPECT_EQ(e.where(), "updating stats");
            const QStringList lines = e.message().split('\n');
            ASSERT_EQ(lines.size(), 1) << e.message().toStdString();
            EXPECT_TRUE(lines[0].startsWith(c.named)) << lines[0].toStdString();
        }
        EXPECT_EQ(others(), full);
        EXPECT_TRUE(season(502, 12, 2).isEmpty());
        EXPECT_EQ(count("select count(*) from SEASONSTATS"), 2);
    }
}

// The rebuilds owed at the opening go on past a match whose rows fail: every
// match's good rows are written, every note is paid, and one failure names
// the failed rows by their match.
TEST_F(SeasonStatsTest, OwedRebuildsGoOnPastAFailingMatchAndNameItsRows)
{
    for (int match : {m1, m3})
        exec("insert into PENDINGSTATREBUILDS (MATCHID, MEMBERDETAILS) values (?, 'F')", {match});
    exec("create exception STATS_TEST_REFUSED 'refused'");
    exec("create trigger STATS_TEST_FAIL for SEASONSTATS active before insert position 5 as begin "
         "if (new.PLAYERID = 502) then exception STATS_TEST_REFUSED; end");
    try {
        (void)FinishPendingStatRebuilds(conn(), stats);
        ADD_FAILURE() << "the refused rows were not raised";
    } catch (const NamedFailure &e) {
        EXPECT_EQ(e.where(), "updating stats");
        const QStringList lines = e.message().split('\n');
        ASSERT_EQ(lines.size(), 2) << e.message().toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("match %1: Tan, Bo (").arg(m1))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("match %1: Tan, Bo (").arg(m3))) << lines[1].toStdString();
    }
    EXPECT_EQ(season(501, 1, 1)["GAMESPLAYED"].toInt(), 2);
    EXPECT_EQ(season(501, 3, 1)["GAMESPLAYED"].toInt(), 1);
    EXPECT_TRUE(season(502, 2, 1).isEmpty());
    EXPECT_EQ(count("select count(*) from PENDINGSTATREBUILDS"), 0);
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(SeasonStatsTest, InsertTextsListTheActiveStatisticsInCodeOrder)
{
    db::Transaction tr(conn());
    db::OwnRun own(tr);
    db::Run &run = own.run;
    QStringList snippets;
    QString sql;
    stats.BuildStatInsertSQL(run, StatValuesHead::TeamSeason, 7, 2, snippets, StatInsertKind::TeamSeason, sql);
    EXPECT_EQ(sql, "Insert into TeamSeasonstats (TeamID,CompID,GamesPlayed,LastPlayedDate,FinalsGamesPlayed) "
                   "Values (:TeamID,:CompID,:GamesPlayed,:LastPlayedDate,:FinalsGamesPlayed)");
    EXPECT_TRUE(snippets.isEmpty());
    stats.BuildStatInsertSQL(run, StatValuesHead::Season, 7, 2, snippets, StatInsertKind::Season, sql);
    EXPECT_TRUE(sql.endsWith(",FinalsGamesPlayed,STAT1) " + StatValuesHead::Season + ",:STAT1)"));
    EXPECT_EQ(snippets, QStringList{"Select Sum(Runs_Scored) from LineupTemp"});
    QStringList formulas{"left over"};
    stats.BuildCalcStatUpdateSQL(run, 2, formulas, StatInsertKind::Season, sql);
    EXPECT_EQ(sql, "None");
    EXPECT_TRUE(formulas.isEmpty());
    stats.BuildCalcStatUpdateSQL(run, 1, formulas, StatInsertKind::Career, sql);
    EXPECT_EQ(sql, "Update CareerStats Set STAT7=:STAT7,STAT27=:STAT27 where PlayerID=:PlayerID and TeamID=:TeamID "
                   "and CompID=:CompID and SportID=:SportID and LevelNo=:LevelNo and Status='C'");
    EXPECT_EQ(formulas.size(), 2);
}

// The snippets read together give exactly what each gives alone: plain
// aggregates in one pass, other forms as subqueries, and whatever the engine
// will not take together (several rows, several columns, a failure, no
// lines under a constant) on its own. Members 1, 2 and 3 have three lines,
// one line and none.
TEST_F(StatsTest, SnippetsReadTogetherGiveWhatEachGivesAlone)
{
    using namespace statsnippets;
    exec("create table SNIPPET_LINES (PLAYER integer, STAT1 integer, STAT2 integer, MATCH_DATE date,"
         " PLAYERNAME varchar(20))");
    for (const QVariantList &row :
         {QVariantList{1, 3, 5, QDate(2024, 3, 1), "Ann"}, QVariantList{1, 4, 0, QDate(2024, 3, 8), "Ann"},
          QVariantList{1, 2, 7, QDate(2024, 2, 23), "Ann"}, QVariantList{2, 6, 1, QDate(2024, 3, 1), "Bo"}})
        exec("insert into SNIPPET_LINES values (?, ?, ?, ?, ?)", row);
    const QString source = "(select * from SNIPPET_LINES where PLAYER = :LT_PLAYER)";
    struct Text { const char *sql; ValueKind kind; };
    const Text sumStat1{"Select Sum(Stat1) from LineupTemp", ValueKind::Number};
    const Text latest{"Select Max(Match_Date) from LINEUPTEMP", ValueKind::DateTime};
    const Text name{"select max(PlayerName) from lineuptemp", ValueKind::Text};
    const Text counted{"Select Count(*) from lineuptemp where Stat1 > 2", ValueKind::Number};
    const Text firstOrdered{"Select first 1 Stat2 from lineuptemp order by Stat2 desc", ValueKind::Number};
    const Text commented{"Select Sum(Stat2) from LineupTemp -- goals", ValueKind::Number};
    const Text each{"Select Stat1 from lineuptemp", ValueKind::Number};
    const Text constant{"Select 7 from lineuptemp", ValueKind::Number};
    const Text twoColumns{"Select Sum(Stat1), Sum(Stat2) from lineuptemp", ValueKind::Number};
    const Text failing{"Select Sum(Stat1) / (Sum(Stat2) - Sum(Stat2)) from lineuptemp", ValueKind::Number};
    const Text notSelect{"Delete from SNIPPET_LINES", ValueKind::Number};
    struct Case { const char *what; QList<Text> texts; bool withHead; int inOnePass; };
    const Case cases[] = {
        {"aggregates and other forms", {sumStat1, latest, name, counted, firstOrdered, commented}, true, 3},
        {"rows of their own", {each, constant}, false, 0},
        {"rows of their own beside the head", {each, sumStat1}, true, 0},
        {"a constant over no lines", {sumStat1, constant}, true, 2},
        {"a failure", {sumStat1, failing, counted}, true, 2},
        {"two columns, not a select", {twoColumns, sumStat1, notSelect}, false, 1},
    };
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    // A deferred pass, prepared by the first row that reads it, ends in the
    // same layout and gives the same values.
    for (const bool deferred : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.what);
            SCOPED_TRACE(deferred ? "deferred pass" : "pass at once");
            std::vector<std::unique_ptr<Snippet>> snippets;
            QStringList texts;
            for (const Text &t : c.texts) {
                texts << t.sql;
                snippets.push_back(
                    std::make_unique<Snippet>(tr, ReplaceNoCase(t.sql, "lineuptemp", source), t.kind, false));
            }
            SnippetBatch batch(tr, snippets, texts, "lineuptemp", source,
                               c.withHead ? QStringList{"Count(*)"} : QStringList(), deferred);
            if (!deferred) {
                EXPECT_EQ(batch.inOnePass(), c.inOnePass);
            }
            for (int player : {1, 2, 3}) {
                SCOPED_TRACE(player);
                const QVariantMap keys{{"LT_PLAYER", player}};
                QVariantList alone;
                for (const auto &s : snippets)
                    alone << s->Eval(keys);
                const QVariantList head = batch.ReadPass(keys);
                if (!head.isEmpty()) {
                    EXPECT_EQ(head.first().toInt(), player == 1 ? 3 : player == 2 ? 1 : 0);
                }
                EXPECT_EQ(batch.Eval(keys), alone);
                EXPECT_EQ(batch.Eval(keys), alone);  // without a pass read first
            }
            EXPECT_EQ(batch.inOnePass(), c.inOnePass);
        }
    }
    EXPECT_EQ(count("select count(*) from SNIPPET_LINES"), 4);
}

// One match's rebuild after each match of a basketball season leaves the
// season, competition career and aggregate career rows exactly as a full
// rebuild of the competition does: members who missed a match still see
// their team's games move on, a member of two sides has a row for each, and
// a line taken out of a match after its rebuild leaves its member's rows.
// Another competition's rows are neither read nor written.
class MatchRebuildTest : public StatsTest
{
protected:
    static constexpr int Basketball = 6;

    void SetUp() override
    {
        for (int id : {601, 602, 603, 611, 612, 621})
            member(id, QStringLiteral("First%1").arg(id), QStringLiteral("Surname%1").arg(id));
        addComp(1, Basketball, 3, "ABBREVIATION='BB'");
        addComp(2, Basketball, 3, "ABBREVIATION='B2'");
        for (int t : {1, 2, 3})
            addTeam(1, t);
        addTeam(2, 5);
        // The aggregate career rows take basketball's own career statistics.
        activeStat(1, Basketball, 96001, 1, "Select Sum(Stat1) from LineupTemp");
        activeStat(1, Basketball, 96002, 22, "Select Sum(Stat22) from LineupTemp");
        activeStat(1, Basketball, 96003, 25, "Select Avg(Stat1) from LineupTemp");
        activeStat(1, Basketball, 96004, 29, "Select Max(Match_Date) from lineuptemp");
        activeStat(1, Basketball, 96005, 7,
                   "Select s.Stat1*10+s.TeamGames from SeasonStats s where s.PlayerID=:PlayerID and "
                   "s.TeamID=:TeamID and s.CompID=:CompID",
                   true);
        // The other competition's row, flagged, with figures no rebuild gives.
        exec("insert into SEASONSTATS (PLAYERID, TEAMID, COMPID, GAMESPLAYED, NEEDSREBUILD) values (601, 5, 2, 99, 'T')");
        setIdctrl("ALLGAMESFORFINALS='F', COUNTBYES='F', DEFAULT_SPORT=6");
    }

    // A match played with its lines (member, team, Stat1, Stat22), then its rebuild.
    int play(int round, int team1, int team2, const QList<QList<int>> &lines)
    {
        const int match = addMatch(1, round, team1, team2, 60 + round, 50);
        for (const QList<int> &l : lines)
            line(match, l[0], l[1], {{1, l[2]}, {22, l[3]}});
        EXPECT_TRUE(stats.RebuildPlayerStatsOfMatch(match, true));
        return match;
    }

    // Every season row of competition 1 and every basketball career row.
    QStringList rows() { return SeasonAndCareerRows(conn(), 1, Basketball); }
};

TEST_F(MatchRebuildTest, EachMatchsRebuildLeavesWhatAFullRebuildLeaves)
{
    play(1, 1, 2, {{601, 1, 10, 2}, {602, 1, 4, 0}, {603, 1, 7, 1}, {611, 2, 12, 3}, {612, 2, 3, 0}});
    const int m2 = play(2, 1, 3, {{601, 1, 8, 1}, {602, 1, 6, 2}, {621, 3, 9, 0}});
    play(3, 2, 1, {{611, 2, 5, 1}, {601, 1, 11, 0}, {603, 1, 2, 2}});
    play(4, 3, 2, {{621, 3, 4, 1}, {602, 3, 5, 0}, {611, 2, 6, 2}, {612, 2, 7, 1}});
    // The second match imported again: one line less, one figure changed.
    exec("delete from GAMEPLAYERS where MATCHID=? and PLAYERID=602", {m2});
    exec("update GAMEPLAYERS set STAT1=20 where MATCHID=? and PLAYERID=601", {m2});
    ASSERT_TRUE(stats.RebuildPlayerStatsOfMatch(m2, true));
    EXPECT_EQ(dialogs.asked().size(), 0);

    // Member 603 missed the second match; 602 plays for two sides.
    EXPECT_EQ(season(603, 1, 1)["GAMESPLAYED"].toInt(), 2);
    EXPECT_EQ(season(603, 1, 1)["TEAMGAMES"].toInt(), 3);
    EXPECT_EQ(season(602, 1, 1)["GAMESPLAYED"].toInt(), 1);
    EXPECT_EQ(season(602, 3, 1)["GAMESPLAYED"].toInt(), 1);
    EXPECT_DOUBLE_EQ(season(601, 1, 1)["STAT1"].toDouble(), 41);
    EXPECT_DOUBLE_EQ(season(601, 1, 1)["STAT7"].toDouble(), 413);
    EXPECT_GT(count("select count(*) from CAREERSTATS where SPORTID=6 and STATUS='A'"), 0);
    EXPECT_EQ(season(601, 5, 2)["GAMESPLAYED"].toInt(), 99);
    EXPECT_EQ(season(601, 5, 2)["NEEDSREBUILD"].toString(), "T");

    const QStringList incremental = rows();
    ASSERT_TRUE(stats.RebuildPlayerStats({.compId = 1, .career = true, .rebuildAll = true}));
    EXPECT_EQ(incremental, rows());
}

// Hand-entered career rows count in the aggregate rows one match's rebuild
// writes as they do in a full rebuild: a member with hand-entered overall
// rows (his overall row takes those and his competition rows), others at a
// level of their own and beside competition rows, league names of different
// dates, and a career statistic that is not a plain aggregate.
TEST_F(MatchRebuildTest, HandEnteredCareerRowsCountAsInAFullRebuild)
{
    exec("update STATCODES set CAREERSTATSQL='Select Sum(Stat1) from TempCStats where Status=''B''' where SPORTID=6 "
         "and CODETYPE=-7 and STATID=1 and CAREERSTAT='T'");
    const char *const hand =
        "insert into CAREERSTATS (CAREERID, PLAYERID, TEAMID, COMPID, SPORTID, LEVELNO, STATUS, LEAGUENAME,"
        " GAMESPLAYED, TEAMGAMES, LASTPLAYEDDATE, STAT1, STAT5, STAT22) values (?, ?, -1, -1, 6, ?, 'B', ?, ?, ?, ?, ?,"
        " ?, ?)";
    // Key, member, level (326 overall, 327 and 328 others), league, games,
    // team games, date, figures.
    const QList<QVariantList> handRows = {
        {90001, 601, 326, "Old League", 12, 14, QDate(2019, 3, 1), 40, 7, 3},
        {90002, 601, 327, QVariant(), 5, 6, QDate(2020, 3, 1), 11, 2, 1},
        {90003, 602, 327, "Second League", 3, 3, QDate(2018, 5, 1), 9, 1, 0},
        {90004, 602, 327, "First League", 4, 4, QDate(2021, 5, 1), 2, 0, 4},
        {90005, 603, 328, QVariant(), 8, 9, QVariant(), 6, 3, 2},
        {90006, 612, 328, "Third League", 1, 1, QDate(2017, 1, 1), 1, 1, 1}};
    for (const QVariantList &r : handRows)
        exec(hand, r);
    play(1, 1, 2, {{601, 1, 10, 2}, {602, 1, 4, 0}, {603, 1, 7, 1}, {611, 2, 12, 3}, {612, 2, 3, 0}});
    play(2, 1, 3, {{601, 1, 8, 1}, {602, 3, 6, 2}, {621, 3, 9, 0}});
    EXPECT_EQ(dialogs.asked().size(), 0);
    EXPECT_EQ(count("select count(*) from CAREERSTATS where PLAYERID=601 and STATUS='A' and LEVELNO=326"), 1);
    EXPECT_EQ(count("select count(*) from CAREERSTATS where PLAYERID=612 and STATUS='A'"), 3);

    const QStringList incremental = rows();
    ASSERT_TRUE(stats.RebuildPlayerStats({.compId = 1, .career = true, .rebuildAll = true}));
    EXPECT_EQ(incremental, rows());
}

// A match taken back (its lines gone, the match unplayed, as undoing its
// result leaves it) and then rebuilt leaves every career row as if it had
// never been played: members whose only game it was have no aggregate rows
// left, and a member whose only game at a level it was has no row at that
// level. A full rebuild gives the same rows.
TEST_F(MatchRebuildTest, AMatchTakenBackLeavesTheRowsOfAMatchNeverPlayed)
{
    // Team 3 plays at a career level of its own.
    exec("update TEAMS set TEAMLEVEL=327 where TEAM_ID=3");
    auto enter = [&](bool withThird) {
        play(1, 1, 2, {{601, 1, 10, 2}, {602, 1, 4, 0}, {611, 2, 12, 3}});
        int third = 0;
        if (withThird)
            third = play(2, 1, 3, {{601, 1, 8, 1}, {603, 1, 6, 2}, {621, 3, 9, 0}, {602, 3, 5, 1}});
        play(3, 2, 1, {{611, 2, 5, 1}, {601, 1, 11, 0}});
        return third;
    };
    const int undone = enter(true);
    ASSERT_GT(count("select count(*) from CAREERSTATS where PLAYERID in (603, 621) and STATUS='A'"), 0);
    ASSERT_EQ(count("select count(*) from CAREERSTATS where PLAYERID=602 and STATUS='A' and LEVELNO=327"), 1);
    exec("delete from GAMEPLAYERS where MATCHID=?", {undone});
    exec("update MATCHES set PLAYED='F', WINNER=null, TEAM_1_SCORE=null, TEAM_2_SCORE=null where MATCH_ID=?", {undone});
    ASSERT_TRUE(stats.RebuildPlayerStatsOfMatch(undone, true));
    EXPECT_EQ(dialogs.asked().size(), 0);
    EXPECT_EQ(count("select count(*) from CAREERSTATS where PLAYERID in (603, 621)"), 0);
    EXPECT_EQ(count("select count(*) from CAREERSTATS where PLAYERID=602 and LEVELNO=327"), 0);
    const QStringList afterUndo = rows();
    ASSERT_TRUE(stats.RebuildPlayerStats({.career = true, .rebuildAll = true}));
    EXPECT_EQ(afterUndo, rows());

    // The same season without that match.
    exec("delete from CAREERSTATS");
    exec("delete from SEASONSTATS where COMPID=1");
    exec("delete from GAMEPLAYERS");
    exec("delete from MATCHES");
    enter(false);
    EXPECT_EQ(afterUndo, rows());
}

TEST_F(MatchRebuildTest, AMatchThatDoesNotExistRebuildsNothing)
{
    EXPECT_FALSE(stats.RebuildPlayerStatsOfMatch(4242, true));
    EXPECT_EQ(count("select count(*) from SEASONSTATS"), 1);
}

} // namespace
} // namespace pennant::testing
