#pragma once
// The work of the team window that needs no window: a new team's entry into
// a competition (the questions, the competition's counts and the team's
// number), the names of a team of one or two members, the alternate id of a
// competitor, taking a member off a team, and the home venues and start
// times of a competition's teams.
//
// The routines that write take the caller's transaction: the team window
// writes the competition's counts, the competitor, the team and the
// registrations in one transaction and commits once.

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <optional>

namespace pennant::organisation {

// The competition as the team window reads it ("Select * From Comp").
struct TTeamCompetition {
    int CompID = 0;
    QString Name, Abbreviation;
    QVariant Sex, DefStartTime;  // null when the competition has none
    int SportID = 0;
    bool Started = false;
    int CompStyle = 0;  // 1 round robin, 2 knockout, 3 pools
    int NumTeams = 0, TeamsRegistered = 0, NumGroups = 0, TeamsPerGroup = 0;
    int RecStatus = 1;
};
// Nothing when the competition has no row.
std::optional<TTeamCompetition> ReadTeamCompetition(db::Transaction &tr, int compId);
std::optional<TTeamCompetition> ReadTeamCompetition(db::Connection &conn, int compId);

// The names of the current competitions (of season SeasonID; of any season
// when SeasonID is 0, a database without a current season) the team is
// entered in (its current entry of the main stage or of a pool), by name.
QStringList TeamSeasonCompetitions(db::Connection &conn, int teamId, int seasonId);
// The team window's heading: the team's name and the competition it is
// opened for, else the season's competitions it is entered in, else "No
// current competition".
QString TeamHeading(const QString &teamName, const QString &openedFor, const QStringList &entered);

// What entering a new team did.
struct TCompetitionEntry {
    // The user answered No to adding a team to a competition with a
    // fixture: nothing was written and the team is not to be saved.
    bool Stopped = false;
    bool Expanded = false;
    // The team's number in the competition; null when none was given (a
    // full competition that was not expanded).
    QVariant TeamNumber;
};

// A new team joins the competition, inside Tr: with a fixture drawn the user
// confirms adding a team; a full competition (NUM_TEAMS not above
// TEAMS_REGISTERED) is expanded when the user agrees (round robin: one more
// team; pools: one more pool of TEAMSPERGROUP; every style needs a redraw),
// else the team joins without a number and the counts stay. A round robin
// counts the team as registered. The number is the lowest one from 1 to
// NUM_TEAMS no current competitor of the main stage holds (0 when all are).
// Questions go through the dialogs service (which puts them in the
// customer's words).
TCompetitionEntry JoinCompetition(db::Transaction &tr, int compId);

// The club's abbreviation followed by the competition's (either empty when
// missing); what a new competitor's ALTERNATE_ID is built from.
QString TeamAlternateID(db::Transaction &tr, const QVariant &clubId, int compId);

// The competitor number a new team is entered with: 0 in a knockout
// competition, else the team's number.
QVariant NewCompetitorNumber(int compStyle, const QVariant &teamNumber);

// The club of a member (-1 when the member has none).
int MemberClub(db::Transaction &tr, int playerId);

// Registers the members of a new team of players (numbers '1' and '2',
// active, current) in the competition (0: none), inside Tr; a member already
// registered there is not registered twice. 0 is no member.
void RegisterTeamPlayers(db::Transaction &tr, int teamId, int compId, int player1Id, int player2Id);

// The member's game records with the team in the competition: lines of
// GAMEPLAYERS, and when there are none, innings of PLAYERINNINGS.
int TeamGameRecordCount(db::Transaction &tr, int memberId, int teamId, int compId);

enum class TDeregistration { Removed, MadeInactive, Kept };
// Takes registration RegPlayID (of Member in Team) off the team, committed in
// its own transaction. In a competition (CompID > 0) a member with game
// records there is only made inactive, when the user agrees; outside a
// competition the registration is always removed (RECSTATUS -1).
TDeregistration DeregisterTeamPlayer(db::Transaction &tr, int regPlayId, int memberId, int teamId, int compId);
TDeregistration DeregisterTeamPlayer(db::Connection &conn, int regPlayId, int memberId, int teamId, int compId);
// Takes the registrations made for a team whose adding was cancelled off it
// (RECSTATUS -1, as a de-registration), inside Tr. Nothing changes once the
// team is saved.
void WithdrawRegistrationsOfUnsavedTeam(db::Transaction &tr, int teamId);

// The current competitors of a competition with their three home venues and
// start times, by competitor number (a sub-venue as "Parent (Sub)").
QString TeamHomeVenuesSql();

// The team window's statements. The team (:TeamID) and its entry in a
// competition (:CompID, :TeamID); the choices of its club (with an empty
// first entry), venue (a sub-venue as "Parent (Sub)", with an empty entry),
// team level, mailing-list group and custom lookup field (:CodeType, -71 to
// -80); its groups (:TeamID).
QString TeamRecordSql();
QString TeamCompetitorSql();
QString TeamClubChoiceSql();
QString TeamVenueChoiceSql();
QString TeamLevelChoiceSql();
QString TeamGroupChoiceSql();
QString TeamGroupsSql();
QString TeamLookupChoicesSql();
// The player roles (code type -30) of a sport (:SportID) and the player
// positions (-1), of one sport (:SportID) when BySport, each with an empty
// choice (0); names in the language, base name as fallback.
QString TeamPlayerRoleChoiceSql(const QString &language);
QString TeamPlayerPositionChoiceSql(const QString &language, bool bySport);
// The registered players of the team (:TeamID) in a competition (:CompID;
// players and competitions current or historical, by name), or outside any
// competition.
QString TeamRegisteredPlayersSql(bool inCompetition);
// The competitions whose registrations the team's window can list: those the
// team played a match in (:TeamID) and the member competitions it is
// entered in (:TeamID2); COMPNAME is "<id> - <name>".
QString TeamRegistrationCompetitionsSql();
// The competitions the team played a match in (:TeamID, :TeamID2), except
// singles knockouts of members, with STATUS the words :WordDeleted,
// :WordHistorical and :WordCurrent for RECSTATUS -1, 0 and 1.
QString TeamPlayedCompetitionsSql();
// The team's matches (:T1, :T2) in a competition (:C1, :C2) by date and
// time; a side of a singles member knockout is named by its member.
QString TeamMatchesSql();

// START_PREF of each team that does not have Time already; one transaction.
// Returns the teams changed.
int SetTeamsStartTime(db::Transaction &tr, const QList<int> &teamIds, const QTime &time);
int SetTeamsStartTime(db::Connection &conn, const QList<int> &teamIds, const QTime &time);

// The player-team of Player1 alone (Player2 0) or of the pair in either
// order; 0 when there is none.
int FindPlayerTeam(db::Transaction &tr, int player1Id, int player2Id);
int FindPlayerTeam(db::Connection &conn, int player1Id, int player2Id);

} // namespace pennant::organisation
