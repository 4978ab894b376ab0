/*
 * Keeps three read-only lists for one match and writes the vote changes asked for on their current
 * rows. Open must run first, since it stores the match and competition numbers that Refresh and
 * the SQL writes use. Each of the three commands checks the right, takes the player from the
 * current row, asks the user, and hands its SQL to write as a lambda. That helper runs it in a
 * transaction and reads both player lists again after success or failure, so a player moves
 * between them as votes are added or removed.
 */
#include "results/MatchVotes.h"

#include "core/ErrorBox.h"
#include "core/RecordChanged.h"
#include "core/Rights.h"

#include <platform/db/Query.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant::results {

namespace {

// The number typed, or 0 when it is not a whole number above 0 (or cancelled).
int askVotes(const QString &player, const QString &initial)
{
    const auto text = ui::dialogs().inputText(QStringLiteral("Votes for %1").arg(player),
                                              QStringLiteral("Enter number of votes"), initial);
    if (!text)
        return 0;
    bool ok = false;
    // Spaces around the number are accepted, so " 5 " gives 5. "2.5" and "abc" leave ok false, and
    // "-3" parses but is not above 0, so all three give 0.
    const int n = text->trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

} // namespace

TMatchVotes::TMatchVotes(db::Connection &conn)
    : Assigned(conn, db::TransactionOptions::readOnlyCommitted()),
      Candidates(conn, db::TransactionOptions::readOnlyCommitted()),
      VoteSystem(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn)
{
    Assigned.setName(QStringLiteral("FIBVotesQuery"));
    Candidates.setName(QStringLiteral("FIBGamePlayerQuery"));
    VoteSystem.setName(QStringLiteral("FIBVoteSysQuery"));
    // The datasets only show rows. Changes go through separate statements in write, so an edit
    // cannot reach the tables by way of a list.
    for (db::DataSet *d : {&Assigned, &Candidates, &VoteSystem})
        d->setUpdateMode(db::UpdateMode::ReadOnly);
    // The inner join to GamePlayers drops votes of players no longer in the line-up. The 1 in the
    // order is the first column, so equal votes are sorted by player name.
    Assigned.setSelectSql(QStringLiteral(
        "Select Coalesce(p.Surname||', '||p.First_name,p.Surname) as Player,t.Name as TeamName,v.votes,v.Comp_ID,"
        "v.Match_ID,v.Player_ID,v.Team_ID from Votes v join Playraw p on (p.Player_ID=v.Player_ID) join GamePlayers g "
        "on (g.PlayerID=v.Player_ID and g.MatchID=v.Match_ID) join teams t on (t.team_ID=v.Team_ID) where "
        "Match_ID=:MatchID order by votes DESC,1"));
    // Not Exists makes this the counterpart of Assigned: a player with a Votes row for the match
    // leaves this list.
    Candidates.setSelectSql(QStringLiteral(
        "Select g.PlayerID,Coalesce(p.Surname||', '||p.First_name,p.Surname) as Player,t.Name as TeamName,g.MatchID,"
        "g.TeamID from GamePlayers g join teams t on t.Team_ID=g.TeamID join Playraw p on g.PlayerID=p.Player_ID and "
        "p.Recstatus in (0,1) where g.MatchID=:MatchID and Not Exists (Select v.Player_ID from Votes v where "
        "g.PlayerID=v.Player_ID and v.Match_ID=:MatchID) Order by 2 Asc"));
    VoteSystem.setSelectSql(QStringLiteral("Select ID,Name,Number_of_Votes,Method from VoteSys where ID=:VoteID"));
}

void TMatchVotes::Open(int matchId, int compId)
{
    // Kept because Refresh and the later writes take their keys from here, not from the rows
    // shown.
    matchId_ = matchId;
    compId_ = compId;
    VoteSystem.close();
    VoteSystem.setParam(QStringLiteral("VoteID"),
                        db::scalar(conn_, QStringLiteral("Select Voting_System_ID from Comp where Comp_ID=?"), {compId})
                            .toInt());
    VoteSystem.open();
    Refresh();
}

void TMatchVotes::Refresh()
{
    for (db::DataSet *d : {&Assigned, &Candidates}) {
        // Closed first, so that open runs the select again with the current match and does not go
        // on showing the rows already read.
        d->close();
        d->setParam(QStringLiteral("MatchID"), matchId_);
        d->open();
    }
}

// Returns true only when the work went through. A changed record gives false after the user has
// been asked, and any other std::exception is thrown on under the name in what, once the lists
// have been read again.
template <class F> bool TMatchVotes::write(const QString &what, F &&work)
{
    try {
        db::inAction(conn_, work);
    } catch (const std::exception &e) {
        // Another user changed the player's votes since the lists were read:
        // nothing was written. Reload shows what they hold now.
        if (IsRecordChanged(e)) {
            if (AskReloadChangedRecord())
                Refresh();
            return false;
        }
        const NamedFailure failure(what, FailureMessage(e));
        Refresh();
        throw failure;
    }
    Refresh();
    return true;
}

bool TMatchVotes::GiveVotes()
{
    CheckWrite(NoArea, wkAdd);
    if (Candidates.isEmpty() || Candidates.recNo() < 1)
        return false;
    const int votes = askVotes(Candidates.value(QStringLiteral("PLAYER")).toString(), QStringLiteral("1"));
    bool ok = false;
    if (votes > 0) {
        // Copied before write, which reopens Candidates and so loses the current row.
        const int player = Candidates.value(QStringLiteral("PLAYERID")).toInt();
        const int team = Candidates.value(QStringLiteral("TEAMID")).toInt();
        // A player listed without votes: another user's votes for him, given
        // since, are not overwritten.
        ok = write(QStringLiteral("updating votes"), [&](db::Transaction &tr) {
            db::Query q(tr, QStringLiteral("Insert into Votes (Match_ID,Player_ID,Votes,Comp_ID,Team_ID) values "
                                           "(:M,:P,:V,:C,:T)"));
            q.setParams({matchId_, player, votes, compId_, team});
            db::executeFirstInsert(q, QStringLiteral("VOTES"));
        });
    } else {
        Refresh();
    }
    return ok;
}

bool TMatchVotes::ChangeVotes()
{
    CheckWrite(NoArea, wkEdit);
    if (Assigned.isEmpty() || Assigned.recNo() < 1)
        return false;
    const int player = Assigned.value(QStringLiteral("PLAYER_ID")).toInt();
    // Kept as a QVariant so that a null stays null. "Is not distinct from" matches null with null,
    // which "=" would not. If 3 was read and another user has since stored 5, the update finds no
    // row.
    const QVariant read = Assigned.value(QStringLiteral("VOTES"));
    const int votes = askVotes(Assigned.value(QStringLiteral("PLAYER")).toString(), read.toString());
    if (votes <= 0)
        return false;
    // Written only while the row still holds the votes read.
    const bool ok = write(QStringLiteral("updating player votes"), [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Update Votes set Votes=:V where Match_ID=:M and Player_ID=:P and "
                                       "Votes is not distinct from :OLD_VOTES"));
        q.setParams({votes, matchId_, player, read});
        db::executeGuardedWrite(q, QStringLiteral("VOTES"));
    });
    // The lists were reopened and a new number of votes can move the row, so the player is looked
    // up again by number to stay the current one.
    Assigned.locate(QStringLiteral("PLAYER_ID"), player);
    return ok;
}

bool TMatchVotes::DeleteVotes()
{
    CheckWrite(NoArea, wkDelete);
    if (Assigned.isEmpty() || Assigned.recNo() < 1)
        return false;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to delete the votes for %1?")
                                   .arg(Assigned.value(QStringLiteral("PLAYER")).toString())))
        return false;
    const int player = Assigned.value(QStringLiteral("PLAYER_ID")).toInt();
    const bool ok = write(QStringLiteral("updating votes"), [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Delete from Votes where Match_ID=:M and Player_ID=:P"));
        q.setParams({matchId_, player});
        db::executeWrite(q, QStringLiteral("VOTES"));
    });
    return ok;
}

} // namespace pennant::results
