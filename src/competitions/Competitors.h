#pragma once
// Competitors of a competition: adding (or reviving a removed one), removing,
// and the checks the Teams and Knockout tabs make first.
//
// Each add or remove is one transaction together with the competition's
// TEAMS_REGISTERED count and the registrations it moves; a failure leaves
// everything as it was and passes to the caller as db::DbError. Refusals are
// EPYCException with the user's message (terminology applied).

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QChar>
#include <QString>
#include <functional>

namespace pennant::competitions {

// The registration moves of a team, from the members' subsystem. Until that
// subsystem installs them the stand-ins move nothing: a team added to a
// competition starts without registered players and a removed team's
// registrations stay where they are.
struct TRegistrationMoves
{
    // The team's most recent other competition (team competitions); 0 when none.
    std::function<int(db::Transaction &tr, int teamId)> findTeamCompetition;
    // Copies the team's registrations from Source into Target.
    std::function<void(db::Transaction &tr, int teamId, int sourceCompId, int targetCompId, bool includeSource)>
        copyRegisteredPlayers;
    // Releases the team's registrations from the competition.
    std::function<void(db::Transaction &tr, int teamId, int compId)> releaseTeamPlayersFromComp;
};
// Installs the moves (empty members: the stand-ins) and returns those before.
TRegistrationMoves SetRegistrationMoves(TRegistrationMoves moves);

enum class TAddResult { Added, Revived, AlreadyListed };

// Adds a competitor to the single group (-1) of stage 'N' or 'I' with
// CompetitorNo Number (0: unplaced). A removed row of the stage's group is
// revived instead (with the registrations of the competitor in this
// competition), rows of other stages stay removed. A competitor already listed
// is neither added nor counted again. TEAMS_REGISTERED is kept in the same
// transaction.
TAddResult AddCompetitor(db::Connection &conn, int compId, int competitorId, int number, QChar stage = QLatin1Char('N'));
// The same in the caller's transaction (several adds as one action).
TAddResult AddCompetitor(db::Transaction &tr, int compId, int competitorId, int number, QChar stage = QLatin1Char('N'));

// A team added to pool Pool of a pool competition whose fixture is drawn:
// CompetitorNo the first free number of the initial pools (up to NUM_TEAMS),
// GroupCompetitorNo the pool's first free number; when the pool is under
// way its matches take the team in that slot. Counted in TEAMS_REGISTERED.
// Refused when the competition is full. One transaction.
void AddCompetitorToPool(db::Connection &conn, int compId, int teamId, int pool);

// The add commands' refusals for the stage (Teams tab). Knockout-tab adds
// (KnockoutTab true) have their own wording and also refuse a full draw.
void CheckCanAddCompetitors(db::Connection &conn, int compId, QChar stage, bool knockoutTab);

// Removes a competitor: stages 'N' and 'I' mark the row removed (RECSTATUS
// -1), release a team's registrations and count it off; refused once the
// fixture is drawn. Stages 'F' and 'P' delete the row; refused when its group
// is under way.
void RemoveCompetitor(db::Connection &conn, int compId, int competitorId, int groupNo, QChar stage);

// TEAMS_REGISTERED := the number of current competitors of stage 'N'/'I',
// NUM_TEAMS raised to it when smaller. Returns the count.
int SyncRegisteredCount(db::Connection &conn, int compId, QChar stage);

} // namespace pennant::competitions
