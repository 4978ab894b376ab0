#pragma once
// The status flags and ladder points of matches, as the match status editor
// changes them: whether a match counts in the ladder and in player
// statistics, whether it is locked, whether its ladder points are locked, and
// whether it may be uploaded to the live-statistics product and to the
// stadium scoring service. Nothing is rebuilt here.
//
// A change is written as one action: every flag given and the points, in one
// transaction, or nothing. The points texts are read before anything is
// written, so a bad number leaves the matches as they were. A flag is set on
// every match named, also where it is empty (NULL).

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>

#include <array>
#include <optional>

namespace pennant::results {

// In the editor's order.
enum class MatchStatusFlag { IncludeInLadder, IncludePlayerStats, Locked, LadderPtsLocked, PlaytraceUpload,
                             TallyboardUpload };
inline constexpr int MatchStatusFlagCount = 6;

// The MATCHES column of a flag ("Include_in_Stats", ...).
QString MatchStatusColumn(MatchStatusFlag flag);

struct TMatchStatus
{
    std::array<bool, MatchStatusFlagCount> flags{}; // on when the column's text starts with T or Y
    double team1Points = 0, team2Points = 0;         // no value reads 0
};

// One match's flags and ladder points (a match that is not there reads all off, 0).
TMatchStatus ReadMatchStatus(db::Connection &conn, int matchId);

struct TMatchStatusChange
{
    std::array<std::optional<bool>, MatchStatusFlagCount> flags; // empty: left as it is
    // Ladder points as typed; written only when exactly one match is changed.
    std::optional<QString> team1Points, team2Points;
    // The points as the editor read them (no value reads 0): given, the points
    // are written only while the match still holds them; otherwise nothing
    // is written and db::RecordChangedError says another user changed it.
    std::optional<double> team1PointsRead, team2PointsRead;

    bool any() const;
};

// A ladder points text as a number: a decimal number with "." (surrounding
// blanks ignored). Anything else throws EPYCException "%s is not a valid
// number" with the text.
double ReadLadderPoints(const QString &text);

// The ladder points as the editor shows them: "0", "2", "2.5".
QString LadderPointsText(double points);

// Writes Change to the matches, one transaction. Throws EPYCException for a
// points text that is not a number (nothing written); a database failure
// rolls everything back and passes to the caller (db::DbError).
void UpdateMatchStatus(db::Transaction &tr, const QList<int> &matchIds, const TMatchStatusChange &change);
void UpdateMatchStatus(db::Connection &conn, const QList<int> &matchIds, const TMatchStatusChange &change);

} // namespace pennant::results
