#pragma once
// What the statistics rebuilds share with their callers: the settings they
// read, the web progress sink, and the SQL texts they build.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pennant {

// Progress of a player statistics rebuild shown in the synchronisation
// window's status grid (that window implements it).
class TStatsWebProgress
{
public:
    virtual ~TStatsWebProgress() = default;
    // A new status line (not highlighted, with a progress pie).
    virtual void AddStatusLine(const QString &text) = 0;
    // The last status line's pie at Percent, with Text beside it.
    virtual void SetLastLineProgress(int percent, const QString &text) = 0;
};

// The IDCTRL settings the season rebuild and the finals count read.
struct TStatsSettings
{
    QString AllGamesForFinals;  // 'F', 'T', 'A'; anything else counts nothing
    bool CountByes = false;
    int CareerLevel = 0;        // Comp_Types
    int DefaultSport = 0;
};

// Kinds of BuildStatInsertSQL.
namespace StatInsertKind {
inline const QString Season = QStringLiteral("Season");
inline const QString Career = QStringLiteral("Career");
inline const QString TeamSeason = QStringLiteral("TeamSeason");
} // namespace StatInsertKind

// The Values heads BuildStatInsertSQL is given for each kind.
namespace StatValuesHead {
inline const QString Season = QStringLiteral(
    "Values (:PlayerID,:TeamID,:CompID,:NeedsRebuild,:SeasonID,:GradeID,:GamesPlayed,:TeamGames,:LastPlayedDate,"
    ":TeamLevel,:CompLevel,:FinalsGamesPlayed");
inline const QString Career = QStringLiteral(
    "Values (:PlayerID,:TeamID,:CompID,:SportID,:LevelNo,:Status,:CompName,:TeamName,:SeasonID,:SeasonName,:Grade,"
    ":Gradename,:GamesPlayed,:TeamGames,:LastPlayedDate,:FinalsGamesPlayed,:LastUpdateDate,:LeagueName,:Club_ID");
inline const QString TeamSeason =
    QStringLiteral("Values (:TeamID,:CompID,:GamesPlayed,:LastPlayedDate,:FinalsGamesPlayed");
} // namespace StatValuesHead

// The derived table of a member's game lines in one team and competition
// (every sport but cricket), ids written as numbers.
QString GameLinesSQL(int playerId, int teamId, int compId);

} // namespace pennant
