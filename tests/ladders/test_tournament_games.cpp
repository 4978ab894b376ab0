// The game row and the players of singles and doubles matches, and the games
// as text.

#include "LadderFixture.h"

namespace pennant::testing {
namespace {

// Runs the recreate calls of stats on seeded competitions and reads the stored rows back as joined
// strings, so one comparison covers a whole match. A test first adds the competition, its teams or
// players and any registrations, then a match, and then calls recreate(); games() and
// gamePlayers() show what was written. The last test skips recreating: it inserts game rows itself
// and checks the text made from them.
class TournamentTest : public LadderTest
{
protected:
    void player(int id, const QString &first, const QString &surname)
    {
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME) values (?, ?, ?)", {id, first, surname});
    }
    void team(int comp, int id, int player1, int player2)
    {
        addTeam(comp, id);
        // addTeam() makes the row, so it has to run first or this update finds nothing to change.
        // The tests pass 0 for a place without a player.
        exec("update TEAMS set PLAYERID=?, PLAYER2ID=? where TEAM_ID=?", {player1, player2, id});
    }
    void registration(int id, int comp, int team, int player, const QVariant &playNo)
    {
        exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, RECSTATUS) values (?, ?, ?, ?, ?, 1)",
             {id, player, team, comp, playNo});
    }
    // The game rows of a match: p1t1,p2t1,p1t2,p2t2,numbers,type,status per game.
    QStringList games(int match)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select GAMENO,P1T1,P2T1,P1T2,P2T2,P1T1NO,P2T1NO,P1T2NO,P2T2NO,GAMETYPE,MATCHSTATUS"
                        " from MATCHSCORES where MATCHID=? order by GAMENO");
        q.setParams({match});
        QStringList out;
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            // Cells are trimmed so that padding of character columns stays out of the expected
            // strings.
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.asString(i).trimmed();
            out << cells.join(' ');
        }
        return out;
    }
    QStringList gamePlayers(int match)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        // PLAYNO sorts before the team, so a doubles match lists both first players and then both
        // second players: 701, 703, 702, 704.
        db::Query q(tr, "select PLAYERID,TEAMID,PLAYNO from GAMEPLAYERS where MATCHID=? order by PLAYNO,TEAMID,PLAYERID");
        q.setParams({match});
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << q.asString(0) + "/" + q.asString(1) + "/" + q.asString(2).trimmed();
        return out;
    }
    void recreate(int comp, int match, int competitorType)
    {
        // The second argument is the group; 0 leaves the choice to the match id alone.
        stats.RecreateTournamentMatchScores(comp, 0, match, competitorType);
        stats.RecreateTournamentGamePlayers(comp, 0, match, competitorType);
    }
};

TEST_F(TournamentTest, GameRowsAndPlayersByCompetitionKind)
{
    // Team singles.
    addComp(1, 15, 3, "COMPETITORTYPE=1, SINGLESORDOUBLES='S'");
    team(1, 11, 501, 0);
    team(1, 12, 0, 0);
    // Team 12 has no player in its own row, so 502 can reach the game through this registration
    // only.
    registration(1, 1, 12, 502, QVariant());
    int m = addMatch(1, 1, 11, 12, 0, 0, {{"PLAYED", "F"}});
    recreate(1, m, 1);
    // Second places hold -1 in team singles, yet the player numbers still read 1 2 for each side.
    EXPECT_EQ(games(m), QStringList({"1 501 -1 502 -1 1 2 1 2 S N"}));
    EXPECT_EQ(gamePlayers(m), QStringList({"501/11/1", "502/12/1"}));

    // Player singles: the sides are the players.
    addComp(2, 15, 3, "COMPETITORTYPE=2, SINGLESORDOUBLES='S'");
    m = addMatch(2, 1, 601, 602, 0, 0, {{"PLAYED", "F"}});
    recreate(2, m, 2);
    // With players as sides the unused second places are 0, and so are their numbers, unlike the
    // -1 and 2 of team singles.
    EXPECT_EQ(games(m), QStringList({"1 601 0 602 0 1 0 1 0 S N"}));
    // The sides have no team here, and -99 stands in the team column.
    EXPECT_EQ(gamePlayers(m), QStringList({"601/-99/1", "602/-99/1"}));

    // Team doubles: a pair without its second player takes it from the
    // registrations, never its first player again.
    addComp(3, 15, 3, "COMPETITORTYPE=1, SINGLESORDOUBLES='D'");
    team(3, 21, 701, 0);
    // The first player is registered too, and without a play number, so a careless choice from the
    // registrations would give 701 twice.
    registration(2, 3, 21, 701, QVariant());
    registration(3, 3, 21, 702, "2");
    team(3, 22, 703, 704);
    m = addMatch(3, 1, 21, 22, 0, 0, {{"PLAYED", "F"}});
    recreate(3, m, 1);
    EXPECT_EQ(games(m), QStringList({"1 701 702 703 704 1 2 1 2 D N"}));
    EXPECT_EQ(gamePlayers(m), QStringList({"701/21/1", "703/22/1", "702/21/2", "704/22/2"}));

    // A side without a first player: no game row, the other side's player stays.
    team(3, 23, 0, 0);
    // Team 23 has neither players nor registrations, so nothing can fill its first place.
    m = addMatch(3, 2, 21, 23, 0, 0, {{"PLAYED", "F"}});
    recreate(3, m, 1);
    EXPECT_TRUE(games(m).isEmpty());
    EXPECT_EQ(gamePlayers(m), QStringList({"701/21/1", "702/21/2"}));
}

TEST_F(TournamentTest, RecreatingReplacesTheRowsOfTheMatchOnly)
{
    addComp(1, 15, 3, "COMPETITORTYPE=2, SINGLESORDOUBLES='S'");
    const int a = addMatch(1, 1, 601, 602, 0, 0, {{"PLAYED", "F"}});
    const int b = addMatch(1, 1, 603, 604, 0, 0, {{"PLAYED", "F"}});
    recreate(1, a, 2);
    recreate(1, b, 2);
    // The changed status makes the replacement visible: after recreating, the single row of match
    // a must read N again, not D.
    exec("update MATCHSCORES set S1T1=6, S1T2=4, MATCHSTATUS='D' where MATCHID=?", {a});
    recreate(1, a, 2);
    EXPECT_EQ(games(a), QStringList({"1 601 0 602 0 1 0 1 0 S N"}));
    EXPECT_EQ(games(b).size(), 1);
    EXPECT_EQ(gamePlayers(b).size(), 2);
    // Neither match nor group: every match of the competition.
    stats.RecreateTournamentMatchScores(1, 0, 0, 2);
    stats.RecreateTournamentGamePlayers(1, 0, 0, 2);
    // Called for the whole competition, the two calls remove the rows of match b and put no new
    // ones in their place.
    EXPECT_TRUE(games(b).isEmpty());
    EXPECT_TRUE(gamePlayers(b).isEmpty());
}

TEST_F(TournamentTest, SummaryLinesPerGame)
{
    player(1, "Ann", "Lee");
    player(2, "Bo", "Tan");
    player(3, "Cy", "Ng");
    player(4, "Di", "Wu");
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P1T2, P2T2, S1T1, S1T2, S2T1, S2T2,"
         " S3T1, S3T2, MATCHSTATUS) values (9, 1, 'D', 1, 2, 3, 4, 6, 4, 3, 6, 7, 5, 'D')");
    // The -1 partners must not show up as "& someone", and without set scores the line ends in the
    // space after the name.
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P1T2, P2T2, MATCHSTATUS)"
         " values (9, 2, 'S', 1, -1, 3, -1, 'N')");
    // The first set is left null: the text starts with the second set and has no stray comma.
    // Status Q has no word, which leaves two spaces between the names.
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P1T2, S2T1, S2T2, S3T1, S3T2, MATCHSTATUS)"
         " values (9, 3, 'S', 2, 4, 6, 4, 6, 3, 'Q')");
    // No player 99 exists, and the expected text has no line for this game.
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P1T2, MATCHSTATUS) values (9, 4, 'S', 99, 4, 'D')");
    EXPECT_EQ(stats.MatchGamesSummaryText(9), "1. Ann Lee & Bo Tan Defeated Cy Ng & Di Wu 6-4,3-6,7-5\r\n"
                                              "2. Ann Lee Unplayed Cy Ng \r\n"
                                              "3. Bo Tan  Di Wu 6-4,6-3\r\n");
    const struct
    {
        char letter;
        const char *word;
    } words[] = {{'N', "Unplayed"}, {'D', "Defeated"}, {'L', "Lost to"}, {'X', "Won on forfeit"},
                 {'Y', "Lost by forfeit"}, {'I', "Incomplete"}, {'Z', ""}};
    // Z is no known status and gives an empty word rather than an error.
    for (const auto &w : words)
        EXPECT_EQ(TStatsModule::GameStatusWord(QLatin1Char(w.letter)), w.word) << w.letter;
}

} // namespace
} // namespace pennant::testing
