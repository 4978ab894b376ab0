#pragma once
// The scorecard's votes, officials and reported offences.
//
// Votes of a cricket match go to players with a first-innings row: the
// scorecard's vote lists are the match votes (MatchVotes.h) read from the
// innings instead of the line-ups.
//
// A reported offence opens a tribunal case for a player of the match: the
// TRIBUNAL row (a new id from the "Tribunal" counter, the player, team,
// competition and match, charged on the match date, heard today) is written
// and committed so the tribunal window can open it; unless that window ends
// with OK (also when it fails) the row is deleted again, so a cancelled case
// leaves nothing behind.

#include "results/MatchVotes.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QDate>
#include <QString>

#include <functional>

namespace pennant::results {

// Points the vote lists at the players of the match's first innings.
void UseCricketInnings(TMatchVotes &votes);

// The match officials of a match, read only (parameter :MatchID): UMPNAME,
// UMPSTYLE, UMPTYPE, PAYRATE and the MATCHUMPIRES columns.
QString CricketOfficialsSql();

struct TReportedOffence
{
    int playerId = 0, teamId = 0, compId = 0, matchId = 0;
    QDate chargeDate;    // the match date
    QDate hearingDate;   // today
};

// Writes the case in the caller's transaction and runs TribunalForm on it in
// that transaction (true: it closed with OK). Returns the case's id when the
// window kept it, else 0: the caller then rolls the action back, so no case
// is left. Needs the add right (EPYCException); a tribunal number that cannot
// be drawn is an EPYCException too; database failures are thrown.
int ReportOffence(db::Transaction &tr, const TReportedOffence &offence,
                  const std::function<bool(db::Transaction &tr, int tribunalId)> &tribunalForm);
// The same as an action of its own: committed when the window kept the case,
// rolled back otherwise. A database failure gives 0 with Error set; a
// failure of the tribunal window or a refused right passes on (nothing kept).
int ReportOffence(db::Connection &conn, const TReportedOffence &offence,
                  const std::function<bool(db::Transaction &tr, int tribunalId)> &tribunalForm,
                  QString *error = nullptr);

} // namespace pennant::results
