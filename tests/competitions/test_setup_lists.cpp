/*
 * Runs the set-up list functions for venues, exception dates, round descriptors, teams and voting
 * systems against a test database and checks the rows they leave. A test seeds rows with the
 * helpers, calls a function with conn(), and reads the outcome back through rows(), count() or
 * ids(). In these tables RECSTATUS 1 marks a current row, 0 a historical or archived one and -1 a
 * deleted one, so a deleted team or venue is still found by its id. Rows of EXDATE, ROUNDDESC and
 * VOTESYS really disappear. An expected string such as "710/-1/F" is one row, its columns joined
 * with '/' in select order.
 */
#include "CompFixture.h"

#include <competitions/CompFormQueries.h>
#include <competitions/SetupLists.h>
#include <core/EPYCException.h>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

class SetupListsTest : public CompTest
{
protected:
    // Emptying COMP lets the tests use competition ids 1, 2 and 3 again. TEAMS, COMPETITORS and
    // VOTESYS are not touched here, so a test that depends on their whole content has to clear
    // them itself.
    void SetUp() override { exec("delete from COMP"); }

    // A main venue is its own parent, so it is added with id equal to parent; a sub-venue is given
    // the id of its main venue.
    void addVenue(int id, int parent, const QString &name)
    {
        insertRow("GROUNDS", {{"GROUND_ID", id}, {"PARENTID", parent}, {"NAME", name}, {"RECSTATUS", 1},
                              {"SHOWINFIXTUREGRID", "T"}});
    }
    // The entity type says whose id entityId is: the tests pass 5 with a venue's id and 3 with a
    // team's.
    void addOfficial(int id, int entityType, int entityId)
    {
        insertRow("OFFICIALS", {{"OFFICIALID", id}, {"ENTITYTYPE", entityType}, {"ENTITYID", entityId},
                                {"ISACTIVE", "T"}, {"RECSTATUS", 1}});
    }
    // Adds a match under a fresh MATCH_ID. The status is that of the match row, separate from the
    // RECSTATUS of its competition, and several tests combine the two.
    void addMatchRow(int compId, int matchStatus, const QVariantMap &more)
    {
        QVariantMap m{{"MATCH_ID", ++lastMatchId}, {"COMP_ID", compId}, {"GROUPNO", -1}, {"ROUNDNO", 1},
                      {"RECSTATUS", matchStatus}};
        // Runs after the defaults are in place: insert() replaces the value of a key already
        // there, so a caller can override GROUPNO or ROUNDNO as well as add columns.
        for (auto it = more.constBegin(); it != more.constEnd(); ++it)
            m.insert(it.key(), it.value());
        insertRow("MATCHES", m);
    }
    // The id serves as registration and as player number, so two registrations with different ids
    // are also two different players.
    void addRegistration(int id, int teamId, int compId, int status)
    {
        insertRow("REGPLAY", {{"REGPLAY_ID", id}, {"PLAYER_ID", id}, {"TEAM_ID", teamId}, {"COMP_ID", compId},
                              {"RECSTATUS", status}});
    }
    // Keeps the first column of each row by cutting at the first '/'. A single-column row has none
    // and comes through whole; a first column that itself held a slash would be cut short.
    QStringList ids(const QString &sql)
    {
        QStringList out;
        for (const QString &r : rows(sql))
            out << r.section('/', 0, 0);
        return out;
    }
};

// VenueDeletionRefusal answers with the reason or with an empty text when the venue may go.
// Matches with RECSTATUS 1 are counted as games and those with 0 as historical games.
TEST_F(SetupListsTest, AVenueWithMatchesIsNotDeleted)
{
    struct Case
    {
        int current, historical;
        QString refusal;
    };
    // The four combinations of none and some: a count of zero drops its part of the sentence,
    // together with the "and".
    const Case cases[] = {
        {0, 0, ""},
        {2, 0, "This venue is currently used for 2 games, it cannot be deleted."},
        {2, 3, "This venue is currently used for 2 games and 3 historical games, it cannot be deleted."},
        {0, 3, "This venue is currently used for 3 historical games, it cannot be deleted."},
    };
    int venue = 700;
    for (const Case &c : cases) {
        // Each case gets its own venue, 701 to 704, so the matches of an earlier case cannot add
        // to the counts of a later one.
        ++venue;
        addVenue(venue, venue, QStringLiteral("Oval %1").arg(venue));
        for (int i = 0; i < c.current; ++i)
            addMatchRow(1, 1, {{"GROUND_ID", venue}});
        for (int i = 0; i < c.historical; ++i)
            addMatchRow(1, 0, {{"GROUND_ID", venue}});
        EXPECT_EQ(VenueDeletionRefusal(conn(), venue), c.refusal) << venue;
    }
}

// Deleting 710 must reach 711 and 712, whose PARENTID is 710, and official 1, who belongs to it.
// Venue 720 and official 2 are there to show that nothing else is touched.
TEST_F(SetupListsTest, DeletingAVenueTakesItsSubVenuesAndOfficials)
{
    addVenue(710, 710, "Park");
    addVenue(711, 710, "Park Court 1");
    addVenue(712, 710, "Park Court 2");
    addVenue(720, 720, "Other");
    addOfficial(1, 5, 710);
    addOfficial(2, 5, 720);
    DeleteVenue(conn(), 710);
    EXPECT_EQ(rows("select GROUND_ID, RECSTATUS, SHOWINFIXTUREGRID from GROUNDS where GROUND_ID in (710,711,712,720) "
                   "order by 1"),
              (QStringList{"710/-1/F", "711/-1/F", "712/-1/F", "720/1/T"}));
    EXPECT_EQ(rows("select OFFICIALID, ISACTIVE, RECSTATUS from OFFICIALS where OFFICIALID in (1,2) order by 1"),
              (QStringList{"1/F/-1", "2/T/1"}));
    // The list shows main venues with their number of sub-venues.
    EXPECT_EQ(rows("select GROUND_ID, SUBVENUES from (" + VenueListStatement("EN").replace(" order by g.Name ASC", "")
                   + ") where GROUND_ID in (710,720)"),
              QStringList{"720/0"});
}

// The start date is the earliest match date of the current competitions, failing that of the
// historical ones, failing that the day passed in. The steps build these up in reverse, from an
// empty COMP to a current competition.
TEST_F(SetupListsTest, TheExceptionListStartsAtTheFirstMatchDate)
{
    // The day is handed to the function, so the result does not depend on the clock.
    const QDate today(2026, 12, 14);
    EXPECT_EQ(ExceptionDatesStartDate(conn(), today), today);
    addComp(1, {{"RECSTATUS", 0}});
    addMatchRow(1, 1, {{"MATCH_DATE", QDate(2024, 5, 4)}});
    EXPECT_EQ(ExceptionDatesStartDate(conn(), today), QDate(2024, 5, 4)) << "historical when no current";
    addComp(2, {{"RECSTATUS", 1}});
    addMatchRow(2, 1, {{"MATCH_DATE", QDate(2026, 3, 7)}});
    addMatchRow(2, 1, {{"MATCH_DATE", QDate(2026, 3, 14)}});
    addMatchRow(2, -1, {{"MATCH_DATE", QDate(2026, 1, 1)}});
    // Two earlier dates lose: 1 January 2026 because its match has RECSTATUS -1, and 4 May 2024
    // because competition 1 is historical and a current one now has matches. That leaves 7 March.
    EXPECT_EQ(ExceptionDatesStartDate(conn(), today), QDate(2026, 3, 7));

    // COMP_ID 0 makes the date count for all competitions; the statement then shows the AllText
    // parameter in place of a competition's name.
    insertRow("EXDATE", {{"EXCEPTION_DATE", QDate(2026, 4, 25)}, {"COMP_ID", 0}, {"REASON", "Anzac"}});
    insertRow("EXDATE", {{"EXCEPTION_DATE", QDate(2026, 6, 8)}, {"COMP_ID", 2}, {"REASON", "Holiday"}});
    insertRow("EXDATE", {{"EXCEPTION_DATE", QDate(2025, 6, 9)}, {"COMP_ID", 2}, {"REASON", "Old"}});
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    db::Query q(tr, ExceptionDateStatement());
    q.setParam("AllText", "All Competitions");
    q.setParam("ExDate", QDate(2026, 1, 1));
    QStringList got;
    for (q.open(); !q.eof(); q.next())
        got << q.asString("REASON") + "/" + q.asString("DAYOFWEEK") + "/" + q.asString("COMPNAME");
    // The row of 2025 lies before ExDate and is left out. 25 April 2026 is a Saturday, day 6, and
    // 8 June 2026 a Monday, day 1.
    EXPECT_EQ(got, (QStringList{"Anzac/6/All Competitions", "Holiday/1/Comp 2"}));
    q.close();
    // Given as the start date, this constant lets the row of 2025 through as well. The rows come
    // by date, not in the order of insertion, which was Anzac, Holiday, Old.
    q.setParam("ExDate", ExceptionDatesShowAll);
    got.clear();
    for (q.open(); !q.eof(); q.next())
        got << q.asString("REASON");
    EXPECT_EQ(got, (QStringList{"Old", "Anzac", "Holiday"}));
    // An exception date is identified by its day and its competition together. Of the three rows,
    // Anzac and Old remain.
    DeleteExceptionDate(conn(), QDate(2026, 6, 8), 2);
    EXPECT_EQ(count("select count(*) from EXDATE"), 2);
}

// ProposeRoundDescriptor returns a key for the next descriptor without storing it: the count
// further down still finds the three seeded rows.
TEST_F(SetupListsTest, ANewRoundDescriptorFollowsTheLastOne)
{
    addComp(1);
    addComp(2);
    for (int g : {-1, 1, 2})
        insertRow("COMPGROUPS", {{"COMPID", 1}, {"GROUPNO", g}});
    for (int r : {1, 2, 3})
        insertRow("ROUNDDESC", {{"COMPID", 1}, {"GROUPNO", 2}, {"ROUNDNO", r}, {"ROUNDNAME", "R"}});
    struct Case
    {
        int comp;
        int round, group;
    };
    // Competition 1 has rounds 1 to 3 in group 2, so round 4 of group 2 follows. Competition 2 has
    // neither groups nor descriptors and starts at round 1, group 0. Competition 0, which has no
    // row, gives round 1 of group -1.
    const Case cases[] = {{1, 4, 2}, {2, 1, 0}, {0, 1, -1}};
    for (const Case &c : cases) {
        const TRoundDescKey k = ProposeRoundDescriptor(conn(), c.comp);
        EXPECT_EQ(k.compId, c.comp);
        EXPECT_EQ(k.roundNo, c.round) << c.comp;
        EXPECT_EQ(k.groupNo, c.group) << c.comp;
    }
    EXPECT_EQ(rows("select COMPID, GROUPNO, ROUNDNO from (" + RoundDescriptorStatement(1) + ")").size(), 3);
    // Group and round are both 2 here, so the call does not show which of them comes first in the
    // key.
    DeleteRoundDescriptor(conn(), {1, 2, 2});
    // The rounds after the deleted one keep their numbers: 1 and 3 remain, with a gap at 2.
    EXPECT_EQ(ids("select ROUNDNO from ROUNDDESC where COMPID=1 order by 1"), (QStringList{"1", "3"}));
}

// Team 31 is entered and registered in both competitions. Removal is allowed from competition 1,
// which has not started, and must leave everything belonging to competition 2 alone.
TEST_F(SetupListsTest, RemovingATeamFromACompetition)
{
    addComp(1, {{"STARTED", "F"}, {"TEAMS_REGISTERED", 5}, {"COMPETITORTYPE", 1}});
    addComp(2, {{"STARTED", "T"}, {"TEAMS_REGISTERED", 5}, {"COMPETITORTYPE", 1}});
    addCompetitor(1, 31);
    addCompetitor(2, 31);
    exec("update TEAMS set COMP_ID=1 where TEAM_ID=31");
    addRegistration(1, 31, 1, 1);
    addRegistration(2, 31, 2, 1);
    RemoveTeamFromCompetition(conn(), 1, 31);
    // The stored number goes down by one, 5 to 4. It is not counted afresh, as competition 1 was
    // given a single competitor here.
    EXPECT_EQ(count("select TEAMS_REGISTERED from COMP where COMP_ID=1"), 4);
    EXPECT_EQ(count("select COMP_ID from TEAMS where TEAM_ID=31"), 0);
    EXPECT_EQ(rows("select COMP_ID, RECSTATUS from REGPLAY where TEAM_ID=31 order by 1"),
              (QStringList{"1/-1", "2/1"}));
    EXPECT_EQ(rows("select COMPID, RECSTATUS from COMPETITORS where COMPETITORID=31 order by 1"),
              (QStringList{"1/-1", "2/1"}));
    // A drawn competition: refused, nothing changes.
    EXPECT_THROW(RemoveTeamFromCompetition(conn(), 2, 31), EPYCException);
    EXPECT_EQ(count("select TEAMS_REGISTERED from COMP where COMP_ID=2"), 5);
    EXPECT_EQ(count("select RECSTATUS from COMPETITORS where COMPID=2 and COMPETITORID=31"), 1);
}

// Teams 41 and 42 are refused, each for its own reason; 43 and 44 go. Team 41 has a match in a
// current competition, and 42 is entered in a historical one.
TEST_F(SetupListsTest, DeletingATeam)
{
    addComp(1, {{"COMPETITORTYPE", 1}});
    addComp(2, {{"COMPETITORTYPE", 1}, {"RECSTATUS", 0}});
    addComp(3, {{"COMPETITORTYPE", 1}, {"RECSTATUS", -1}});
    addTeamRow(41);
    addTeamRow(42);
    addTeamRow(43);
    addTeamRow(44);
    addMatchRow(1, 1, {{"TEAM_1", 41}});
    addMatchRow(3, 1, {{"TEAM_2", 43}});   // a deleted competition's match does not count
    addCompetitor(2, 42);
    addOfficial(3, 3, 43);
    struct Case
    {
        int team;
        QString refusal;
    };
    const Case cases[] = {
        {41, "This team is currently fixtured in matches. You may not delete the team until you have removed the team "
             "from these matches."},
        {42, "This team has archive records. You must archive it rather than delete it."},
        {43, ""},
        {44, ""},
    };
    for (const Case &c : cases) {
        // Stays empty when DeleteTeam returns normally, so an empty expected refusal means the
        // deletion went through. The status check then wants -1 after a deletion and 1 after a
        // refusal.
        QString refusal;
        try {
            DeleteTeam(conn(), c.team);
        } catch (const EPYCException &e) {
            refusal = e.message();
        }
        EXPECT_EQ(refusal, c.refusal) << c.team;
        EXPECT_EQ(count("select RECSTATUS from TEAMS where TEAM_ID=?", {c.team}), c.refusal.isEmpty() ? -1 : 1);
    }
    EXPECT_EQ(count("select RECSTATUS from OFFICIALS where OFFICIALID=3"), -1);
}

// Archiving turns 1 into 0 for the team, its registrations and its entries in team competitions.
// Unarchiving is not the full reverse: the team and the archived registration return, the
// competitor row does not.
TEST_F(SetupListsTest, ArchivingAndUnarchivingTeams)
{
    addComp(1, {{"COMPETITORTYPE", 1}});
    addComp(2, {{"COMPETITORTYPE", 2}, {"COMPSTYLE", 3}});
    addCompetitor(1, 51);
    addCompetitor(2, 51);
    addRegistration(1, 51, 1, 1);
    addRegistration(2, 51, 1, -1);
    ArchiveTeams(conn(), {51});
    EXPECT_EQ(count("select RECSTATUS from TEAMS where TEAM_ID=51"), 0);
    EXPECT_EQ(rows("select REGPLAY_ID, RECSTATUS from REGPLAY where TEAM_ID=51 order by 1"), (QStringList{"1/0", "2/-1"}));
    // Competition 2 has COMPETITORTYPE 2 and COMPSTYLE 3; its competitor 51 is not taken for Team
    // 51 and keeps RECSTATUS 1.
    EXPECT_EQ(rows("select COMPID, RECSTATUS from COMPETITORS where COMPETITORID=51 order by 1"),
              (QStringList{"1/0", "2/1"}));
    UnarchiveTeams(conn(), {51});
    EXPECT_EQ(count("select RECSTATUS from TEAMS where TEAM_ID=51"), 1);
    EXPECT_EQ(rows("select REGPLAY_ID, RECSTATUS from REGPLAY where TEAM_ID=51 order by 1"),
              (QStringList{"1/1", "2/-1"}))
        << "a deleted registration stays deleted";
    EXPECT_EQ(rows("select COMPID, RECSTATUS from COMPETITORS where COMPETITORID=51 order by 1"),
              (QStringList{"1/0", "2/1"}))
        << "competitor rows stay archived";
}

TEST_F(SetupListsTest, ANamedTeamHasTheNameOnTheLadderTooAndTheOthersKeepTheirs)
{
    addTeamRow(51);
    addTeamRow(52);
    const QString before = rows("select NAME, LADDER_NAME from TEAMS where TEAM_ID=52").join(QLatin1Char(','));
    // The name holds a semicolon and a quote, which would end a statement or a literal if it were
    // pasted into SQL text. It has to arrive unchanged in both columns.
    NameTeam(conn(), 51, QStringLiteral("Smith; O'Brien"));
    EXPECT_EQ(rows("select NAME, LADDER_NAME from TEAMS where TEAM_ID=51"), (QStringList{"Smith; O'Brien/Smith; O'Brien"}));
    EXPECT_EQ(rows("select NAME, LADDER_NAME from TEAMS where TEAM_ID=52").join(QLatin1Char(',')), before);
}

TEST_F(SetupListsTest, TheTeamListByFilter)
{
    exec("delete from COMPETITORS");
    // Marks the teams already in the table as deleted, so that the lists below can hold just 61 to
    // 64, which are made current again once their rows exist.
    exec("update TEAMS set RECSTATUS=-1");
    addComp(1, {{"COMPETITORTYPE", 1}, {"RECSTATUS", 1}});
    addComp(2, {{"COMPETITORTYPE", 1}, {"RECSTATUS", 0}});
    addCompetitor(1, 61);
    addCompetitor(1, 62);
    addCompetitor(2, 63);
    addTeamRow(64);
    // A current singles knockout enters member 64, who is no entry of Team 64.
    addComp(3, {{"COMPETITORTYPE", 2}, {"COMPSTYLE", 2}, {"SINGLESORDOUBLES", "S"}, {"RECSTATUS", 1}});
    exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values (3, 64, -1, 1, 1)");
    exec("update TEAMS set RECSTATUS=1 where TEAM_ID in (61,62,63,64)");
    struct Case
    {
        int filter;
        QStringList teams;
    };
    // A filter is either a competition id, as 1 and 3 are here, or one of the named constants.
    // Team 63 is entered only in the historical competition 2, so it is outside the current
    // competitions but not outside any. Competition 3 lists nobody, because its entry 64 is a
    // member.
    const Case cases[] = {
        {1, {"61", "62"}},
        {3, {}},
        {TeamsInCurrentComps, {"61", "62"}},
        {AllTeams, {"61", "62", "63", "64"}},
        {TeamsNotInCurrentComps, {"63", "64"}},
        {TeamsNotInAnyComps, {"64"}},
    };
    // The caption of the teams outside the competitions travels as a
    // parameter: a quote in it is shown as typed.
    const QString noCompetition = QStringLiteral("Nobody's Competition");
    for (const Case &c : cases) {
        db::DataSet list(conn(), db::TransactionOptions::readOnlyCommitted());
        // Fills in the SQL and its parameters together, which is why it takes the data set and
        // does not return a text as the other statements do.
        SetTeamListStatement(list, c.filter, true, noCompetition);
        list.open();
        QStringList teams;
        for (list.first(); !list.eof(); list.next()) {
            teams << list.value(QStringLiteral("TEAM_ID")).toString();
            if (c.filter == TeamsNotInCurrentComps || c.filter == TeamsNotInAnyComps) {
                EXPECT_EQ(list.value(QStringLiteral("COMPETITION_NAME")).toString(), noCompetition) << c.filter;
            }
        }
        // The list's own order is not being checked; sorting lets the ids be compared with the
        // expected ones.
        teams.sort();
        EXPECT_EQ(teams, c.teams) << c.filter;
    }
    EXPECT_EQ(ids(TeamCompetitionsStatement(true)), QStringList{"1"});
}

// A team's competitions are the team competitions it is entered in (a
// doubles competition enters pairs, which are teams); a singles knockout
// enters members, and member 81 is no entry of Team 81.
TEST_F(SetupListsTest, ATeamsCompetitionsAreTeamCompetitions)
{
    exec("delete from COMPETITORS");
    addComp(11, {{"NAME", "Singles Championship"}, {"COMPETITORTYPE", 2}, {"COMPSTYLE", 2}, {"SINGLESORDOUBLES", "S"}});
    addComp(12, {{"NAME", "Doubles Cup"}, {"COMPETITORTYPE", 2}, {"COMPSTYLE", 1}, {"SINGLESORDOUBLES", "D"}});
    addComp(13, {{"NAME", "Pennant"}, {"COMPETITORTYPE", 1}});
    addTeamRow(81);
    exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values (11, 81, -1, 1, 1)");
    // With the singles entry alone the team has no competitions, and CompetitionOfTeam then
    // answers with an invalid QVariant, not with 0.
    EXPECT_TRUE(TeamCompetitions(conn(), 81).isEmpty());
    EXPECT_FALSE(CompetitionOfTeam(conn(), 81).isValid());
    addCompetitor(12, 81);
    addCompetitor(13, 81);
    QStringList names;
    for (const TTeamCompetition &c : TeamCompetitions(conn(), 81))
        names << c.name;
    names.sort();
    EXPECT_EQ(names, (QStringList{"Doubles Cup", "Pennant"}));
    EXPECT_NE(CompetitionOfTeam(conn(), 81).toInt(), 11);
}

// A competition refers to a voting system through VOTING_SYSTEM_ID or SPONSOR_VOTE_SYSTEM_ID, and
// either one is enough to refuse the deletion. System 3 has no reference, and its row is removed
// outright.
TEST_F(SetupListsTest, AVotingSystemInUseIsNotDeleted)
{
    exec("delete from VOTESYS");
    insertRow("VOTESYS", {{"ID", 1}, {"NAME", "3-2-1"}, {"NUMBER_OF_VOTES", 3}});
    insertRow("VOTESYS", {{"ID", 2}, {"NAME", "Sponsor"}, {"NUMBER_OF_VOTES", 1}});
    insertRow("VOTESYS", {{"ID", 3}, {"NAME", "Unused"}, {"NUMBER_OF_VOTES", 1}});
    addComp(1, {{"VOTING_SYSTEM_ID", 1}});
    addComp(2, {{"SPONSOR_VOTE_SYSTEM_ID", 2}});
    for (int id : {1, 2})
        EXPECT_THROW(DeleteVotingSystem(conn(), id), EPYCException) << id;
    DeleteVotingSystem(conn(), 3);
    EXPECT_EQ(ids("select ID from VOTESYS order by 1"), (QStringList{"1", "2"}));
}

} // namespace
