// A contracted player's game pay and its writing into the game lines.
#include "ContractFixture.h"

#include "app/ResultWindows.h"
#include "core/EPYCException.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "ladders/StatsModule.h"
#include "members/GamePayments.h"
#include "results/MatchSave.h"
#include "results/ResultOuterWindows.h"

using namespace pennant;
using pennant::testing::ContractTest;

namespace {

// Runs one statement inside the given transaction, so that a rollback there takes it back and a
// calculation in the same transaction sees it. The text is read as Latin-1.
void RunSql(db::Transaction &tr, const char *sql)
{
    db::Query q(tr, QString::fromLatin1(sql));
    q.execute();
}

} // namespace

// The member's game number G picks a band of the scale, and the result picks that band's win or
// loss pay. Game 503 is G = 8 in band 1, which pays 100 or 50; game 507 is G = 12 in band 2, which
// pays 150 or 70. Two kinds of "nothing" are kept apart: 0 means that a scale applies but no band
// holds G, while NoGamePayment means that the game, contract or level gives no scale at all.
TEST_F(ContractTest, GamePayFollowsTheContractsBandsAndWhetherTheGameWasWon)
{
    // Each case changes the world in a transaction that is rolled back afterwards.
    struct Case
    {
        const char *what;
        // Statements run in order before the calculation; an empty list uses the fixture's data as
        // it stands.
        std::vector<const char *> setup;
        int match;
        // The pay for team 41. When a case adds game 510, G goes from 8 to 9, and with band 1 cut
        // to end at 8 the win pays 150 instead of 100. In the overlap case the newer contract
        // starts from a base of 0, so its second game falls in band 1 to 2 and pays 300.
        double pay;
    } cases[] = {
        {"G = 8, won", {}, 503, 100},
        {"G = 8, lost", {"update Matches set Winner=42 where Match_ID=503"}, 503, 50},
        {"G = 8, no winner counts as won", {"update Matches set Winner=0 where Match_ID=503"}, 503, 100},
        {"G = 12, won", {}, 507, 150},
        {"G = 12, lost", {"update Matches set Winner=42 where Match_ID=507"}, 507, 70},
        {"G = 12 with band 2 empty", {"update ContractDetails set GameStart2=null, GameEnd2=null"}, 507, 0},
        {"unplayed", {"update Matches set Played='F' where Match_ID=503"}, 503, NoGamePayment},
        {"competition without a level", {"update Comp set CompLevel=null"}, 503, NoGamePayment},
        {"level that is no competition level code", {"update Comp set CompLevel=(select min(UniqueID) from Codes where CodeType<>-21)"},
         503, NoGamePayment},
        {"contract not active", {"update Contracts set IsActive='F'"}, 503, NoGamePayment},
        {"contract ended before the match", {"update Contracts set EndDate='2025-03-21'"}, 503, NoGamePayment},
        {"contract starts above its end", {"update Contracts set StartDate='2025-10-01'"}, 503, NoGamePayment},
        {"no scale for the level", {"update ContractDetails set LevelNo=9002"}, 503, NoGamePayment},
        {"band starting above its end never holds a game", {"update ContractDetails set GameStart1=10, GameEnd1=1"}, 503, 0},
        // Band 1 ends at game 8: a second game on the same date makes G 9 for either game.
        {"two games on one date both count (this one)",
         {"update ContractDetails set GameEnd1=8, GameStart2=9",
          "insert into Matches (Match_ID, Comp_ID, GroupNo, Team_1, Team_2, Match_Date, RoundNo, Played, Winner, RecStatus)"
          " values (510, 31, -1, 41, 42, '2025-03-22', 3, 'T', 41, 1)",
          "insert into GamePlayers (MatchID, PlayerID, TeamID) values (510, 90, 41)"},
         503, 150},
        {"two games on one date both count (the other)",
         {"update ContractDetails set GameEnd1=8, GameStart2=9",
          "insert into Matches (Match_ID, Comp_ID, GroupNo, Team_1, Team_2, Match_Date, RoundNo, Played, Winner, RecStatus)"
          " values (510, 31, -1, 41, 42, '2025-03-22', 3, 'T', 41, 1)",
          "insert into GamePlayers (MatchID, PlayerID, TeamID) values (510, 90, 41)"},
         510, 150},
        {"a game of another team at the level counts",
         {"update ContractDetails set GameEnd1=8, GameStart2=9",
          "insert into Matches (Match_ID, Comp_ID, GroupNo, Team_1, Team_2, Match_Date, RoundNo, Played, Winner, RecStatus)"
          " values (510, 31, -1, 42, 41, '2025-03-09', 1, 'T', 41, 1)",
          "insert into GamePlayers (MatchID, PlayerID, TeamID) values (510, 90, 42)"},
         503, 150},
        // A later contract (with the lower key) covers the match: it counts, G = 0 + 2 games since 15/03.
        {"overlapping contracts: the later start counts",
         {"insert into Contracts (Contract_ID, Player_ID, Parent_ID, StartDate, EndDate, IsActive)"
          " values (599, 90, 599, '2025-03-15', '2025-06-30', 'T')",
          "insert into ContractDetails (Contract_ID, LevelNo, BaseGames, GameStart1, GameEnd1, WinPay1, LossPay1)"
          " values (599, 9001, 0, 1, 2, 300, 30)"},
         503, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A transaction for each case keeps the setups apart: many of them update whole tables
        // without a where clause, and a commit would spoil the cases that follow.
        db::Transaction tr(conn());
        for (const char *sql : c.setup)
            RunSql(tr, sql);
        // The calculation reads through the same transaction, since the setup is not committed.
        EXPECT_DOUBLE_EQ(CalculateGamePayment(tr, c.match, 90, 41), c.pay);
        tr.rollback();
    }
    // Member 91 has no contract.
    db::Transaction tr(conn());
    EXPECT_EQ(CalculateGamePayment(tr, 503, 91, 42), NoGamePayment);
}

// A calculator kept for many lines reads each match's own facts: lines of
// different matches, in any order, get what a calculation of their own gives.
TEST_F(ContractTest, OneCalculatorGivesTheLinesOfSeveralMatchesTheirOwnPay)
{
    db::Transaction tr(conn());
    // Makes one of the lines unpayable, to show that a calculator goes on to pay later lines after
    // meeting a game without pay.
    RunSql(tr, "update Matches set Played='F' where Match_ID=505");
    const struct
    {
        // The team belongs to the question as much as the match does: member 90 gets 100 for game
        // 503 on the winning team 41 but 50 on team 42. Games 503 and 507 come back after others,
        // so facts kept from the previous line would give a wrong amount.
        int match, team;
        double pay;
    } lines[] = {{503, 41, 100}, {503, 42, 50}, {507, 41, 150}, {505, 41, NoGamePayment}, {503, 41, 100}, {507, 42, 70}};
    // One object serves the whole loop; making it inside the loop would leave nothing to prove.
    TGamePayCalculator calculator(tr);
    for (const auto &line : lines) {
        SCOPED_TRACE(line.match);
        EXPECT_DOUBLE_EQ(calculator.Calculate(line.match, 90, line.team), line.pay);
        // The free function works out the same line afresh, so both ways are held to one expected
        // amount.
        EXPECT_DOUBLE_EQ(CalculateGamePayment(tr, line.match, 90, line.team), line.pay);
    }
}

// Team and player narrow the lines to be written, and -1 leaves that filter open. A line outside
// the filter keeps what it had, and so does a line whose player has no contract: no null or 0 is
// written over his payment.
TEST_F(ContractTest, UpdateGamePaymentsWritesTheLinesAskedForAndKeepsTheOthers)
{
    // Member 91 gets a contract of his own; member 92 plays without one and keeps his pay.
    exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, PARENT_ID, STARTDATE, ENDDATE, ISACTIVE)"
         " values (601, 91, 601, '2025-01-01', '2025-12-31', 'T')");
    // One band from game 1 to 10, paying 20 for a win and 10 for a loss. Member 91 is on the
    // losing team 42, hence the 10.00 expected below.
    exec("insert into CONTRACTDETAILS (CONTRACT_ID, LEVELNO, BASEGAMES, GAMESTART1, GAMEEND1, WINPAY1, LOSSPAY1)"
         " values (601, 9001, 0, 1, 10, 20, 10)");
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PAYMENT) values (503, 92, 42, 7.5)");
    // Puts all lines of the game into one text, such as "90:100.00 91:null 92:7.50". The inner
    // select fixes the order, and coalesce is needed because joining a null would make the whole
    // entry null.
    const QString pays = "select list(PLAYERID || ':' || coalesce(cast(PAYMENT as varchar(20)), 'null'), ' ') from "
                         "(select PLAYERID, PAYMENT from GAMEPLAYERS where MATCHID=503 order by PLAYERID)";
    struct Case
    {
        int team, player;
        QString expected;
    } cases[] = {
        {-1, -1, "90:100.00 91:10.00 92:7.50"},
        {42, -1, "90:null 91:10.00 92:7.50"},
        {-1, 90, "90:100.00 91:null 92:7.50"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // Empties the lines written by the case before, so that "null" in an expected text means
        // not written this time. Member 92's 7.50 is left alone, as it is the amount that must
        // survive.
        exec("update GAMEPLAYERS set PAYMENT=null where MATCHID=503 and PLAYERID<>92");
        db::Transaction tr(conn());
        UpdateGamePayments(tr, 503, c.team, c.player);
        tr.commit();
        EXPECT_EQ(scalar(pays).toString(), c.expected);
    }
}

// A refusal at one line must take back the pay of the other lines too, but nothing that the caller
// did earlier in the transaction. The failure arrives as an EPYCException whose text joins a fixed
// opening to the database's own message.
TEST_F(ContractTest, AFailureAtTheLastLineChangesNoPaymentAndKeepsTheCallersWork)
{
    exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, PARENT_ID, STARTDATE, ENDDATE, ISACTIVE)"
         " values (601, 91, 601, '2025-01-01', '2025-12-31', 'T')");
    exec("insert into CONTRACTDETAILS (CONTRACT_ID, LEVELNO, BASEGAMES, GAMESTART1, GAMEEND1, WINPAY1, LOSSPAY1)"
         " values (601, 9001, 0, 1, 10, 20, 10)");
    exec("create exception TEST_FAILURE 'injected failure'");
    // Only member 91's line is refused; member 90's could be written without trouble, so a payment
    // left on it would show a half-done update.
    exec("create trigger TEST_FAIL_PAY for GAMEPLAYERS active before update position 99 as "
         "begin if (new.PLAYERID = 91) then exception TEST_FAILURE; end");
    db::Transaction tr(conn());
    RunSql(tr, "update MATCHES set ATTENDANCE=321 where MATCH_ID=503");
    try {
        UpdateGamePayments(tr, 503, -1, -1);
        FAIL() << "no failure";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().startsWith("An error has occurred in updating player pay. The error message was"))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("injected failure"));
    }
    // Committing after the failure shows both sides at once: no payment is stored, and the
    // attendance of 321 is.
    tr.commit();
    EXPECT_EQ(scalar("select count(*) from GAMEPLAYERS where MATCHID=503 and PAYMENT is not null").toInt(), 0);
    EXPECT_EQ(scalar("select ATTENDANCE from MATCHES where MATCH_ID=503").toInt(), 321);
}

// Saving a result also writes the game's pay, and both stand or fall together. A first save is
// refused at the ladder points and must leave no payment; the second, with the refusal removed,
// must store it.
TEST_F(ContractTest, ASavedMatchResultWritesThePayInItsOwnTransaction)
{
    TMaindataModule module;
    module.MainFIBDatabase.open(database.params());
    TStatsModule stats(module.MainFIBDatabase);
    // Grants every right by giving a string of 50 'T' flags. The rights are shared state, so they
    // are cleared at the end.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    // Puts the game back to unplayed. An unplayed game has no pay, so the amount found later
    // depends on the save having set PLAYED and WINNER.
    exec("update MATCHES set PLAYED='F', WINNER=null where MATCH_ID=503");
    // The installed windows are shared state as well; the previous ones are kept here and put back
    // before the test ends.
    results::ResultOuterWindows *before = results::InstallResultOuterWindows(&AppResultWindows());
    const QVariantMap won{{"TEAM_1_SCORE", 3}, {"TEAM_2_SCORE", 1}, {"WINNER", 41}, {"PLAYED", "T"}};

    // A save that fails after the payments keeps none of them.
    exec("create exception E_NO_LADDER 'ladder points refused'");
    // Refuses only an update that changes team 1's ladder points, so other updates of the match
    // still pass.
    exec("create trigger T_NO_LADDER for MATCHES before update as begin"
         " if (new.TEAM_1_LADDER_PTS is distinct from old.TEAM_1_LADDER_PTS) then exception E_NO_LADDER; end");
    // A win worth 4 points gives the save new ladder points to write, which sets off the trigger.
    exec("update COMP set WIN_PTS=4, LOSS_PTS=0, DRAW_PTS=2 where COMP_ID=31");
    // The refusal comes back as a result that is not ok, not as an exception.
    EXPECT_FALSE(results::SaveMatchResult(module.MainFIBDatabase, 503, won).ok);
    EXPECT_TRUE(scalar("select PAYMENT from GAMEPLAYERS where MATCHID=503 and PLAYERID=90").isNull());

    exec("drop trigger T_NO_LADDER");
    const results::TMatchSaveResult r = results::SaveMatchResult(module.MainFIBDatabase, 503, won);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // Game 503 won by team 41 is G = 8 in band 1, so 100.
    EXPECT_DOUBLE_EQ(scalar("select PAYMENT from GAMEPLAYERS where MATCHID=503 and PLAYERID=90").toDouble(), 100);
    // Member 91 has no contract in this test, so his line stays empty.
    EXPECT_TRUE(scalar("select PAYMENT from GAMEPLAYERS where MATCHID=503 and PLAYERID=91").isNull());
    results::InstallResultOuterWindows(before);
    UserRights().Clear();
}
