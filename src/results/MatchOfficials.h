#pragma once
// The people who officiated a match.
//
// Officials: the match officials allocated to the match (MATCHUMPIRES: a
// member, a team or a club, with its position of code type -17 and pay), and
// the officials added to the match itself (current OFFICIALS rows of entity
// type 6 for the match, position of code type -14). Fields: SOURCE (1 an
// allocation, 2 an official of the match), OFFICIALID (source 2),
// UMPIRESTYLE, UMPIRENO, UMPIREID, TEAMID, CLUBID, UMPIRETYPE, PAYRATE,
// UMPNAME, UMPSTYLE ("Individual", "Team", "Club"), UMPTYPE (the position,
// "None" without a current code).
//
// Per side: the team's officials in this match (GAMEOFFICIALS: OFFICIAL,
// OFFICIALPOSITION, MATCHID, PLAYERID, TEAMID, OFFICIALPOSN, PAYMENT) and
// the officials registered with the team (current OFFICIALS rows of entity
// type 3: OFFICIAL, OFFICIALPOSITION, PLAYERID, TYPEID, ...).
//
// Deleting a match official and adding registered officials to the match are
// one transaction each; a failure keeps nothing and is thrown, named
// "deleting official" or "updating team <side> official data", after the
// lists are read again.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>

#include <QList>

#include <array>
#include <memory>

namespace pennant::results {

class TMatchOfficials
{
public:
    explicit TMatchOfficials(db::Connection &conn);

    // Builds and opens the list of match officials; a second call does nothing.
    void OpenMatchOfficials(int matchId);
    void RefreshMatchOfficials();
    // The current match official, after the user's confirmation. False when
    // there is none or the user kept it.
    bool DeleteMatchOfficial();

    void OpenTeamOfficials(int matchId, int team1, int team2);
    // The registered officials of the side at Rows (0-based, selection order)
    // join the match, those already there in the same position skipped.
    // Returns the number added.
    int AddSelectedOfficials(int side, const QList<int> &rows);

    db::DataSet Officials;
    db::DataSet &matchTeamOfficials(int side) { return *inMatch_[size_t(side - 1)]; }
    db::DataSet &teamOfficialList(int side) { return *registered_[size_t(side - 1)]; }

private:
    db::Connection &conn_;
    int matchId_ = 0;
    std::array<int, 2> teams_{};
    std::array<std::unique_ptr<db::DataSet>, 2> inMatch_, registered_;
};

} // namespace pennant::results
