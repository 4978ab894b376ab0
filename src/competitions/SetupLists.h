#pragma once
// The routines of the competition set-up lists without a window: venues,
// exception dates, round descriptors, teams and voting systems. Each routine
// that writes is one action in a transaction of its own (a failure passes to
// the caller as db::DbError and nothing is written).

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>

#include <QDate>
#include <QString>

namespace pennant::competitions {

// --- venues ---------------------------------------------------------------------
// The venue list's statements (LanguageSuffix "EN", "FR" or "ES").
QString VenueListStatement(const QString &languageSuffix);
QString SubVenueListStatement();
// Why venue GroundID cannot be deleted (its matches, current and historical),
// in the program's words before the terminology; empty when it can.
QString VenueDeletionRefusal(db::Connection &conn, int groundId);
// Marks the venue, its sub-venues and its officials deleted.
void DeleteVenue(db::Connection &conn, int groundId);

// --- exception dates ------------------------------------------------------------
// The list's statement: the dates from :ExDate on (ExceptionDatesShowAll for
// all of them); :AllText is the translated "All Competitions".
QString ExceptionDateStatement();
inline const QDate ExceptionDatesShowAll{1, 1, 1};
// The first match date of the current competitions, else of the historical
// ones, else Today.
QDate ExceptionDatesStartDate(db::Connection &conn, const QDate &today);
void DeleteExceptionDate(db::Connection &conn, const QDate &date, int compId);

// --- round descriptors ----------------------------------------------------------
QString RoundDescriptorStatement(int compId);
// The started competitions of the list's filter and, as competition 0, all
// of them (:AllText, the translated " All Competitions"), by name.
QString RoundDescriptorCompetitionsStatement();
struct TRoundDescKey
{
    int compId = 0;
    int roundNo = 1;
    int groupNo = -1;
};
// The descriptor proposed for a new one in competition CompID (0: none).
TRoundDescKey ProposeRoundDescriptor(db::Connection &conn, int compId);
void DeleteRoundDescriptor(db::Connection &conn, const TRoundDescKey &key);

// --- teams ------------------------------------------------------------------------
// The team list's filter entries that are not competitions.
enum TeamListFilter {
    AllTeams = 0,
    TeamsNotInCurrentComps = -1,
    TeamsNotInAnyComps = -2,
    TeamsInCurrentComps = -3,
};
// The team list's statement for a filter value (a competition id above 0),
// current or historical rows. The teams outside the competitions show the
// parameter NO_COMPETITION as their competition.
QString TeamListStatement(int filter, bool current);
// Gives List the team list's statement and its parameters; NoCompetition: the
// translated "No Competition".
void SetTeamListStatement(db::DataSet &list, int filter, bool current, const QString &noCompetition);
// The team competitions of the filter list (statement).
QString TeamCompetitionsStatement(bool current);
// Takes team TeamID out of competition CompID (not drawn): one fewer
// registered, no competition on the team, its registrations and its
// competitor row of the competition marked deleted. Refuses with
// EPYCException when the competition has a fixture.
void RemoveTeamFromCompetition(db::Connection &conn, int compId, int teamId);
// Marks team TeamID and its officials deleted. Refuses with EPYCException
// when the team plays in a match of a competition that is not deleted, or is
// a current competitor of an archived team competition.
void DeleteTeam(db::Connection &conn, int teamId);
bool TeamHasMatches(db::Connection &conn, int teamId);
bool TeamHasArchiveRecords(db::Connection &conn, int teamId);
// Archives teams: the team, its registrations, its entries in team
// competitions (status 0). Unarchiving brings back the team and the
// registrations archived with it (deleted ones stay deleted).
void ArchiveTeams(db::Connection &conn, const QList<int> &teamIds);
void UnarchiveTeams(db::Connection &conn, const QList<int> &teamIds);
// The archived teams with their clubs, by name.
QString ArchivedTeamsStatement();
// Gives team TeamID the name Name, on the ladder too.
void NameTeam(db::Connection &conn, int teamId, const QString &name);

// --- voting systems -----------------------------------------------------------------
// The list of the voting systems, and one of them (:ID) written back to
// VOTESYS by ID.
QString VotingSystemListStatement();
QString VotingSystemStatement();
// The competitions that name voting system ID (as their own or their sponsor's).
int VotingSystemUseCount(db::Connection &conn, int id);
// Deletes voting system ID; refuses with EPYCException while a competition names it.
void DeleteVotingSystem(db::Connection &conn, int id);

// --- grades ---------------------------------------------------------------------------
QString GradeListStatement();
// Marks grade GradeID deleted (it stays in GRADES).
void DeleteGrade(db::Connection &conn, int gradeId);

} // namespace pennant::competitions
