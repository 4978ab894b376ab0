/*
 * Tests the functions behind entering a team: counting a member's game records, building alternate
 * ids, choosing competitor numbers and setting start times in bulk. The tests store their own
 * rows, call a function and compare its result, reading the table back where it was updated. The
 * counting and abbreviation calls run in read-only transactions, while the bulk update is given
 * the connection.
 */
#include "TeamFixture.h"

#include "organisation/TeamEntry.h"

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::TeamTest;

namespace {

class TeamEntry : public TeamTest {};

} // namespace

TEST_F(TeamEntry, GameRecordsAreCountedPerTeamAndCompetitionFromLinesThenInnings)
{
    comp({.id = 60});
    comp({.id = 61});
    team(601, "Tigers");
    team(602, "Lions");
    member(901, "Smith", "John");
    match(7001, 60, 601, 602);
    match(7002, 61, 601, 602);
    exec("insert into GamePlayers (MatchID, PlayerID, TeamID) values (7001, 901, 601)");
    exec("insert into PlayerInnings (Match_ID, Player_ID, Team_ID, Innings_Num) values (7002, 901, 601, 1)");

    struct Case {
        int team, comp, expected;
    } cases[] = {
        {601, 60, 1},  // a line of the match
        {601, 61, 1},  // cricket keeps its lines as innings
        {602, 60, 0},  // the other side
        {601, 0, 0},   // no such competition
    };
    for (const Case &c : cases) {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        EXPECT_EQ(TeamGameRecordCount(tr, 901, c.team, c.comp), c.expected) << c.team << "/" << c.comp;
    }
}

TEST_F(TeamEntry, AlternateIdJoinsTheClubAndCompetitionAbbreviations)
{
    comp({.id = 62}, "U17");
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    // "EAS" comes from club 5 and "U17" from the competition, joined without a separator; a null
    // or unknown club leaves just "U17".
    EXPECT_EQ(TeamAlternateID(tr, 5, 62), QStringLiteral("EASU17"));
    EXPECT_EQ(TeamAlternateID(tr, QVariant(), 62), QStringLiteral("U17"));
    EXPECT_EQ(TeamAlternateID(tr, 999, 62), QStringLiteral("U17"));
    // The first argument 2 gives 0 although 7 is offered, while 1 and 3 pass the value on, null
    // included.
    EXPECT_EQ(NewCompetitorNumber(2, 7), QVariant(0));
    EXPECT_EQ(NewCompetitorNumber(1, 7), QVariant(7));
    EXPECT_TRUE(NewCompetitorNumber(3, QVariant()).isNull());
}

TEST_F(TeamEntry, StartTimesChangeOnlyTeamsWithAnotherTime)
{
    team(611, "A");
    team(612, "B");
    team(613, "C");
    exec("update Teams set Start_Pref='14:00:00' where Team_ID in (611, 612)");
    // Teams 611 and 612 already hold 14:00, so 613 alone counts as changed.
    EXPECT_EQ(SetTeamsStartTime(conn(), {611, 612, 613}, QTime(14, 0)), 1);
    EXPECT_EQ(scalar("select Start_Pref from Teams where Team_ID=613").toTime(), QTime(14, 0));
    EXPECT_EQ(SetTeamsStartTime(conn(), {611, 612}, QTime(10, 30)), 2);
    EXPECT_EQ(count("select count(*) from Teams where Start_Pref='10:30:00'"), 2);
    // An invalid QTime changes no row.
    EXPECT_EQ(SetTeamsStartTime(conn(), {611}, QTime()), 0);
}
