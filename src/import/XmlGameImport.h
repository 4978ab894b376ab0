#pragma once
// The XML game-file imports: a live-scored basketball game, and a baseball or
// softball box score, into an existing match.
//
// One import is one action: the members it creates, registrations, officials,
// line-ups, statistics, play-by-play, the result and the ladder bookkeeping
// commit together at its end, or on any failure nothing does (the failure is
// logged with the file's name and false returned). The players' season
// statistics are rebuilt after the commit (owed from the commit on: a
// rebuild cut off is finished at the next opening, ladders/OwedStatRebuilds.h),
// and the file is stamped as imported last (a stamp that cannot be written is
// logged and ignored).
#include <QString>

#include <functional>

namespace pennant {
class TStatsModule;
namespace db {
class Connection;
class Transaction;
} // namespace db
} // namespace pennant

namespace pennant::import {

// The live-scoring file into its match (the game's "no"). True when the game
// was forfeited, its box score imported, or its play-by-play refreshed (play-
// by-play only: asked for, or the match already imported and played). False
// when the file does not exist, is not well-formed, has no "msg", names no
// match of its competition, has no box score in a full import, or a statement
// fails. Either log file name may be empty (nothing logged there).
bool ImportBasketballXmlGame(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                             const QString &logFileName, const QString &addedPlayersLogFileName,
                             bool playByPlayOnly);

// The same with FollowUp run inside the import's transaction once the game
// went in (the match key given), so that what the caller keeps about the
// game (a ladder flag, the round's byes) commits with it; a follow-up that
// throws undoes the whole import (logged, false).
using ImportFollowUp = std::function<void(db::Transaction &tr, int matchId)>;
bool ImportBasketballXmlGame(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                             const QString &logFileName, const QString &addedPlayersLogFileName,
                             bool playByPlayOnly, const ImportFollowUp &followUp);

// Asks the user for the member of a box-score player that no name search
// found: the select of the team's current registrations (member id, surname,
// first name; to be sorted by the second column, captions "Player ID",
// "Surname", "First Name") and the title "Locating <name>". Returns the
// member picked, 0 when cancelled. The windows' callers pass one over the
// pick-list dialog (PickFromSQLList).
using BoxScoreMemberPicker = std::function<int(const QString &sql, const QString &title)>;

// The box score into the match of its two teams (by team code, any letter
// case) on its date. False when the file does not exist, is not well-formed,
// no such match is found or a statement fails. Without a picker a player no
// name search finds is logged and skipped.
bool ImportBaseballXmlGame(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                           const QString &logFileName, const BoxScoreMemberPicker &pickMember = {});

} // namespace pennant::import
