/*
 * Checks how members are offered and entered as competitors, against real tables filled by small
 * helpers. A pick result becomes a list of ids, candidates come from an SQL list that leaves out
 * players already entered, and the chosen ones are entered as teams that stand for one player or a
 * pair. The tests follow each entry through TEAMS, COMPETITORS and the TEAMS_REGISTERED count,
 * which have to stay in step. The last test holds the rule for team competitions in code and in
 * SQL to the same answers.
 */
#include "CompFixture.h"

#include <competitions/PlayerCompetitors.h>
#include <core/CompetitionEntrants.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

class PlayerCompetitorsTest : public CompTest
{
protected:
    // A member; Club 0: none.
    void addMember(int id, const QString &surname, const QString &sex, int club = 0)
    {
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, SEX, RECSTATUS) values (?, ?, 'Al', ?, 1)",
             {id, surname, sex});
        // The membership row takes the player's id as its own key, so a member can be given one
        // club here.
        if (club != 0)
            exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID) values (?, ?, ?)", {id, id, club});
    }
    void addPlayerTeam(int teamId, int player1, int player2 = 0)
    {
        // TEAMISPLAYER 'T' marks a team that stands for players. A second player of 0 makes it a
        // singles team.
        exec("insert into TEAMS (TEAM_ID, NAME, RECSTATUS, TEAMISPLAYER, PLAYERID, PLAYER2ID) values (?, ?, 1, 'T', ?, ?)",
             {teamId, QStringLiteral("Pair %1").arg(teamId), player1, player2});
    }
    QStringList candidates(int compId, const QString &sex)
    {
        // The candidate query is wrapped as a subquery and takes the competition id as its
        // parameter. Sorting makes the result comparable with a fixed list.
        return rows("select distinct PLAYER_ID from (" + PlayerCandidatesSql(sex) + ") order by 1", {compId});
    }
};

TEST(PickedIds, KeysOfAMultiplePick)
{
    struct Case
    {
        QVariant result;
        QList<int> ids;
    };
    // Keys come one to a line, with either kind of line end, and keep the order in which they were
    // picked. Repeats, zero, negative numbers and text that is no number are dropped, so
    // "12\n12\n0\nabc\n-3\n5" leaves 12 and 5. An empty or null result gives an empty list.
    const QList<Case> cases{
        {QStringLiteral("12\n15"), {12, 15}},
        {QStringLiteral("15\r\n12\n"), {15, 12}},
        {7, {7}},
        {QStringLiteral("12\n12\n0\nabc\n-3\n5"), {12, 5}},
        {QString(), {}},
        {QVariant(), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PickedIds(c.result), c.ids) << c.result.toString().toStdString();
}

TEST_F(PlayerCompetitorsTest, MembersOfferedBySexAndNotYetEntered)
{
    addComp(1);
    insertRow("CLUBS", {{"CLUB_ID", 70}, {"NAME", "Riverside"}});
    addMember(1, "Ash", "M", 70);
    addMember(2, "Birch", "F", 70);
    addMember(3, "Cedar", "M");       // no club: not offered
    addMember(4, "Dunn", "M", 70);    // the second player of an entered pair
    addMember(5, "Elm", "F", 70);     // the first player of that pair
    addPlayerTeam(501, 5, 4);
    addCompetitor(1, 501);
    struct Case
    {
        const char *sex;
        QStringList offered;
    };
    // Of the men, Cedar has no club and Dunn is in the entered pair, which leaves member 1. Elm
    // drops out of the women in the same way. Mixed and an empty sex offer both sexes.
    const QList<Case> cases{
        {"Men", {"1"}},
        {"WOMEN", {"2"}},
        {"Mixed", {"1", "2"}},
        {"", {"1", "2"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(candidates(1, c.sex), c.offered) << c.sex;
    // A removed entry frees its players again.
    exec("update COMPETITORS set RECSTATUS=-1 where COMPID=1 and COMPETITORID=501");
    EXPECT_EQ(candidates(1, "Men"), (QStringList{"1", "4"}));
}

TEST_F(PlayerCompetitorsTest, SinglesReuseTheirTeamBringBackARemovedEntryAndStopAtTheRoom)
{
    // The draw has 8 places and none taken, but the call below passes a room of 2, and that is the
    // figure that stops it.
    addComp(1, {{"COMPETITORTYPE", 2}, {"SINGLESORDOUBLES", "S"}, {"NUM_TEAMS", 8}, {"TEAMS_REGISTERED", 0}});
    for (int id : {1, 2, 3})
        addMember(id, QStringLiteral("Member%1").arg(id), "M");
    addPlayerTeam(601, 1);
    addCompetitor(1, 601, -1, 1, -1, {}, -1);   // removed earlier
    QList<std::pair<int, int>> steps;
    const QList<int> teams =
        AddSinglePlayerCompetitors(conn(), 1, {1, 2, 3}, 2, [&](int i, int n) { steps.append({i, n}); });
    ASSERT_EQ(teams.size(), 2);
    EXPECT_EQ(teams.first(), 601);
    // Progress counts up to the 2 that fit, not the 3 that were picked.
    EXPECT_EQ(steps, (QList<std::pair<int, int>>{{1, 2}, {2, 2}}));
    // The removed entry is the same row with its status set back to 1, not a second row beside it.
    EXPECT_EQ(rows("select COMPETITORID, RECSTATUS from COMPETITORS where COMPID=1 and COMPETITORID=601"),
              QStringList{"601/1"});
    // Member 2 had no team, so one was made. Its second player may be stored as null or 0, which
    // coalesce treats alike.
    EXPECT_EQ(rows("select TEAMISPLAYER, PLAYERID, coalesce(PLAYER2ID, 0) from TEAMS where TEAM_ID=?", {teams.last()}),
              QStringList{"T/2/0"});
    EXPECT_EQ(count("select TEAMS_REGISTERED from COMP where COMP_ID=1"), 2);
    EXPECT_EQ(count("select count(*) from COMPETITORS c join TEAMS t on t.TEAM_ID=c.COMPETITORID where t.PLAYERID=3"), 0);
}

TEST_F(PlayerCompetitorsTest, PairsAreFoundInEitherOrderAndEnteredOnce)
{
    addComp(1, {{"COMPETITORTYPE", 2}, {"SINGLESORDOUBLES", "D"}, {"NUM_TEAMS", 8}});
    for (int id : {1, 2, 3})
        addMember(id, QStringLiteral("Member%1").arg(id), "F");
    addPlayerTeam(701, 2, 1);
    addPlayerTeam(702, 1);   // a singles team of member 1 is not their pair
    struct Case
    {
        int a, b, team;
    };
    // Team 701 is stored as 2 and 1 but is found from both sides. A second player of 0 asks for a
    // singles team, so 1 + 0 finds 702 and not the pair; 0 comes back where there is no such team.
    for (const Case &c : QList<Case>{{1, 2, 701}, {2, 1, 701}, {1, 3, 0}, {1, 0, 702}, {3, 0, 0}})
        EXPECT_EQ(FindPlayerTeam(conn(), c.a, c.b), c.team) << c.a << "+" << c.b;
    // A team id found beforehand is used as it is, while 0, as in the next call, has a new team
    // created.
    EXPECT_EQ(AddPairCompetitor(conn(), 1, 1, 2, 701), 701);
    const int fresh = AddPairCompetitor(conn(), 1, 1, 3, 0);
    EXPECT_NE(fresh, 0);
    EXPECT_EQ(rows("select PLAYERID, PLAYER2ID from TEAMS where TEAM_ID=?", {fresh}), QStringList{"1/3"});
    EXPECT_EQ(rows("select COMPETITORID from COMPETITORS where COMPID=1 and RECSTATUS=1 and COMPETITORID<>? order by 1",
                   {fresh}),
              QStringList{"701"});
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPID=1 and COMPETITORID=?", {fresh}), 1);
    EXPECT_EQ(count("select TEAMS_REGISTERED from COMP where COMP_ID=1"), 2);
}

TEST_F(PlayerCompetitorsTest, SeveralPickedCompetitorsGoInUnplacedWhileThereIsRoom)
{
    addComp(1, {{"COMPSTYLE", 2}, {"NUM_TEAMS", 4}, {"TEAMS_REGISTERED", 2}});
    addCompetitor(1, 202, -1, 1);
    addCompetitor(1, 205, -1, 2);
    for (int id : {201, 203, 204})
        addTeamRow(id);
    int calls = 0;
    // Two of four places are taken. 201 goes in, 202 is already entered, 203 fills the last place,
    // and 204 is not reached, so the callback runs three times and two are added. Its n is the
    // number picked, not the room.
    EXPECT_EQ(AddUnplacedCompetitors(conn(), 1, {201, 202, 203, 204}, 'N', [&](int, int n) {
                  ++calls;
                  EXPECT_EQ(n, 4);
              }),
              2);
    EXPECT_EQ(calls, 3);
    // Competitor number 0 marks the new entries as unplaced; 202 and 205 keep their numbers.
    EXPECT_EQ(rows("select COMPETITORID, COMPETITORNO from COMPETITORS where COMPID=1 order by 1"),
              (QStringList{"201/0", "202/1", "203/0", "205/2"}));
    EXPECT_EQ(count("select TEAMS_REGISTERED from COMP where COMP_ID=1"), 4);
}

// One rule says whether a competition enters teams: the program's and the
// schema's view (which the SQL lists and the report templates read) agree on
// every kind of competition; only a knockout of single players enters members.
TEST_F(PlayerCompetitorsTest, TheViewOfTeamCompetitionsKeepsTheProgramsRule)
{
    struct Case
    {
        QVariant style, type, sod;
        bool teams;
    };
    // Only style 2 with type 2 and S, in either case, enters members. The other rows change one of
    // the three values at a time or leave it null, and all of them enter teams.
    const Case cases[] = {
        {1, 1, {}, true},  {2, 1, "S", true}, {3, 1, "D", true}, {2, 2, "S", false}, {2, 2, "s", false},
        {2, 2, "D", true}, {2, 2, "T", true}, {2, 2, {}, true},  {3, 2, "S", true},  {3, 2, "T", true},
        {1, 2, "S", true}, {{}, 2, "S", true}, {2, {}, "S", true},
    };
    int id = 900;
    for (const Case &c : cases) {
        ++id;
        exec("insert into COMP (COMP_ID, NAME, COMPSTYLE, COMPETITORTYPE, SINGLESORDOUBLES) values (?, ?, ?, ?, ?)",
             {id, QStringLiteral("Kind %1").arg(id), c.style, c.type, c.sod});
        const QString kind = QStringLiteral("%1/%2/%3").arg(c.style.toString(), c.type.toString(), c.sod.toString());
        // The function takes plain numbers, so a null style or type is passed as 1. The SQL below
        // meets the null itself and still has to reach the same answer.
        EXPECT_EQ(EntrantsAreTeams(c.style.isNull() ? 1 : c.style.toInt(), c.type.isNull() ? 1 : c.type.toInt(),
                                   c.sod.toString()),
                  c.teams)
            << kind.toStdString();
        EXPECT_EQ(rows("select count(*) from COMP where COMP_ID=? and " + EntrantsAreTeamsSql("COMP_ID"), {id}),
                  QStringList{c.teams ? "1" : "0"})
            << kind.toStdString();
    }
}

} // namespace
