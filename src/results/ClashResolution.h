#pragma once
// What the clash resolution window does with the database: the scan that
// fills the clash table "Clashes" with the pairs of matches that overlap at a
// venue (by the venue-splitting rule in special clash mode), the list of those
// pairs, the check of a new slot for one of them, the two matches side by side
// and the matches of a venue on a day. The clash rules themselves are the
// fixtures' (fixtures/VenueClashes.h, fixtures/FixtureQueries.h): a match
// lying wholly inside another at the same venue clashes with it.

#include "core/WaitProgress.h"

#include <platform/db/Connection.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

namespace pennant::results {

// The window's caption for a scan from StartDate (invalid: all dates).
QString ClashCaption(const QDate &startDate);

// Empties and refills the clash table with the clashes of matches from
// StartDate on (invalid: every date); the venue-splitting scan when Special.
// Returns the number of pairs.
int ScanClashes(db::Connection &conn, bool special, const QDate &startDate, WaitProgress *progress = nullptr);

// One stored clash.
struct TClashPair
{
    int matchId1 = 0, matchId2 = 0;
    QDate date;        // the first match's
    QTime time;
    QString abbreviation; // its venue's

    // "dd/mm/yyyy hh:mm ABBR", as the list shows it.
    QString text() const;
    // "MatchID1,MatchID2".
    QString idText() const;
};

// The clash table's pairs by the first match's date, then the second match.
QList<TClashPair> ReadClashes(db::Connection &conn);

// Clashes of match MatchID if it were played at GroundID on Date from Start
// for Duration minutes (its competition's MatchDuration; the end as
// fixtures::MatchEndTime makes it): the venue-splitting count when Special
// (-1 when the competition has no venue level, none given or 0), else the
// plain venue count. The match itself never counts.
int CountSlotClashes(db::Connection &conn, bool special, int matchId, int groundId, const QDate &date,
                     const QTime &start, int durationMinutes);

// The select of the two matches of a clash (parameters :Match1, :Match2),
// with Match_Date, Match_Time, Match_ID, Team1, Team2, Ground, Competition,
// Ground_ID, EndTime, MatchDuration, RoundNo.
QString ClashMatchesSql();

// One match of the two, as the side-by-side grid shows it.
struct TClashGame
{
    int matchId = 0;
    QString competition, team1, team2, ground;
    int roundNo = 0;
    QTime start, end;
};
// Header of column Index (0 or 1): "Game 1 - Game #1234".
QString ClashGameHeader(int index, int matchId);
// Lines "<B>Competition : </B>...", "<B>Game : </B>A vs B", "<B>Venue : </B>...",
// "<B>Round : </B>...", "<B>Time : </B>2:00pm to 3:30pm", joined by "\n".
QString ClashGameText(const TClashGame &game);
// The same text as rich text for a label: everything escaped but the bold markers.
QString ClashGameHtml(const QString &text);

// The matches at a venue (:GID) on a day (:MDate) by start time: Team1Name,
// Team2Name, Match_Time, EndTime, Match_ID, CompName and, when Special,
// VenueType (its name in Language: "EN", "FR" or "ES") and Number.
QString VenueAvailabilitySql(bool special, const QString &language);

// The venues the clash window offers (LevelNo: the car park spaces), and the
// update of a clash match's date, time, venue and end.
QString ClashGroundsSql();
QString ClashMatchUpdateSql();

} // namespace pennant::results
