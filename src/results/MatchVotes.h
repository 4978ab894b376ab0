#pragma once
// The votes of one match (best-and-fairest awards): the match's players who
// have none yet, those who have, and the competition's voting system.
//
// Assigned (PLAYER, TEAMNAME, VOTES, COMP_ID, MATCH_ID, PLAYER_ID, TEAM_ID,
// most votes first) and Candidates (PLAYERID, PLAYER, TEAMNAME, MATCHID,
// TEAMID, by name) list only players of the match's line-ups; VoteSystem is
// the competition's voting system (no row: none chosen). The number of votes
// of the system is shown, not enforced.
//
// Give, Change and Delete check the user's add, edit and delete rights
// (EPYCException), ask through the dialogs service, write and commit at once
// (one transaction each) and read the lists again; a failure keeps nothing
// and is thrown after that, named "updating votes" ("updating player votes"
// for a change). True when written. An answer that is not a whole
// number above 0 changes nothing. Votes given or changed by another user
// since the lists were read are not overwritten: nothing is written, the
// user is told and the lists are read again when they choose Reload.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>

namespace pennant::results {

class TMatchVotes
{
public:
    explicit TMatchVotes(db::Connection &conn);

    void Open(int matchId, int compId);
    void Refresh();
    bool hasVotingSystem() const { return VoteSystem.isOpen() && !VoteSystem.isEmpty(); }

    // On the current row of Candidates, Assigned, Assigned.
    bool GiveVotes();
    bool ChangeVotes();
    bool DeleteVotes();

    db::DataSet Assigned;
    db::DataSet Candidates;
    db::DataSet VoteSystem;

private:
    template <class F> bool write(const QString &what, F &&work);
    db::Connection &conn_;
    int matchId_ = 0;
    int compId_ = 0;
};

} // namespace pennant::results
