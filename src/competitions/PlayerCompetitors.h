#pragma once
// Entering players into a competition: members as single-player teams or as
// pairs (player-teams), the members a player competition offers, and the
// several competitors one pick from a list adds at once.
//
// Each entry command is one transaction: a failure leaves the competition as
// it was and passes to the caller as db::DbError.

#include <organisation/TeamEntry.h>
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace pennant::competitions {

// The ids a multiple pick handed back: its keys one per line ("12\n15").
// A single key (number or text) gives that one id. Keys that are not whole
// numbers above 0 are left out; each id comes once, in the order picked.
QList<int> PickedIds(const QVariant &result);

// The select of the members a player competition offers (parameter
// :CompID): every member with a club (the placeholder member 0 left out)
// who is not a player of one of the
// competition's current player-teams; only men ('M') for a competition of
// sex "Men", only women ('F') for "Women" (any case). Columns: Player_ID,
// Surname, First_Name, Date_of_Birth, Sex, Club.
QString PlayerCandidatesSql(const QString &compSex);
// The column captions of that list.
QStringList PlayerCandidateCaptions();

// The player-team of a member or a pair (organisation/TeamEntry.h).
using organisation::FindPlayerTeam;

// Called before each entry: Index from 1 of Count.
using EntryProgress = std::function<void(int index, int count)>;

// Enters each member (at most Room of them) as a single-player team of the
// competition: the member's existing single-player team, else a new one.
// A team removed from the competition earlier is brought back. One
// transaction. Returns the team ids entered.
QList<int> AddSinglePlayerCompetitors(db::Connection &conn, int compId, const QList<int> &members, int room,
                                      const EntryProgress &progress = {});

// Enters the pair as team TeamID (0: a new team). One transaction. Returns the team id.
int AddPairCompetitor(db::Connection &conn, int compId, int player1Id, int player2Id, int teamId);

// Adds the competitors unplaced (CompetitorNo 0) to the stage while the
// competition has room (TEAMS_REGISTERED below NUM_TEAMS); one already listed
// is passed over. One transaction. Returns the number added.
int AddUnplacedCompetitors(db::Connection &conn, int compId, const QList<int> &ids, QChar stage,
                           const EntryProgress &progress = {});

} // namespace pennant::competitions
