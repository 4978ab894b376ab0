#pragma once
// The selects of the statistics views: a competition's season statistics of
// players or teams with one column per active statistic, the leaders of one
// statistic, round statistics and vote tallies. The texts are built here and
// run by the windows; nothing here changes the database.
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QStringList>

namespace pennant {

// Kinds of season statistics (the STATCODES.CODETYPE of the rows shown).
inline constexpr int PlayerSeasonStatsKind = -7;
inline constexpr int TeamSeasonStatsKind = -8;

// One active statistic of a competition, in display order.
struct TActiveStatColumn
{
    int StatId = 0;
    QString Name, Abbrev, DataType;
    int FieldSize = 0;
    bool DefaultSort = false;
    int SortDir = 0;
};

// What a statistics view runs and shows.
struct TStatsViewSQL
{
    QString Select;       // without the order clause
    QString Order;        // "Order by ..."
    QStringList Captions; // by column position
    QStringList Formats;  // one per statistic column
    int FixedColumns = 0; // columns before the first statistic
    bool isEmpty() const { return Select.isEmpty(); }
    QString fullSelect() const { return Select + QLatin1Char(' ') + Order; }
};

// The active statistics of kind Kind (-7 or -8) of the competition, display
// order first; names and abbreviations in language Lang.
QList<TActiveStatColumn> ReadActiveStatColumns(db::Transaction &tr, int compId, int kind,
                                               const QString &lang = QStringLiteral("EN"));

// The display format of a statistic column by its data type and field size.
QString StatDisplayFormat(const QString &dataType, int fieldSize);

// The season statistics select of the competition (CompID -1: every
// competition). Kind -7 players (ExtraSelect/ExtraCaptions follow the
// statistics), any other kind teams. The later default-sort statistic decides
// the order of player rows.
TStatsViewSQL BuildStatsSQL(const QList<TActiveStatColumn> &stats, int compId, int kind,
                            const QString &extraSelect = {}, const QStringList &extraCaptions = {});
// The same reading the active statistics; empty for sports 23 and above.
TStatsViewSQL BuildStatsSQL(db::Transaction &tr, int compId, int sportId, int kind, const QString &extraSelect = {},
                            const QStringList &extraCaptions = {}, const QString &lang = QStringLiteral("EN"));

// The player extras of the statistics view.
inline const QString PlayerStatsExtraSelect = QStringLiteral(",d.CareerGames,p.Date_of_Birth");
inline const QStringList PlayerStatsExtraCaptions{QStringLiteral("Career Games"), QStringLiteral("Date of Birth")};

// The leaders of statistic StatNo (the season column number) in the
// competition: the TopN best, with ShowEqual also everybody equal to the N-th.
// Throws std::invalid_argument when TopN is not above 0 or StatNo is not a
// statistic number (1 to 50).
TStatsViewSQL BuildTopNSQL(db::Transaction &tr, int compId, int sportId, int statNo, int topN, bool showEqual,
                           const QString &lang = QStringLiteral("EN"));

// True when Select is a leaders select.
bool IsTopNSelect(const QString &select);

// The filter statistic a column offers: the digits after "STAT" of a field
// whose name contains "STAT" and whose value is a number or a date (IsNumberOrDate);
// 0 for any other column.
int FilterStatNumber(const QString &fieldName, bool isNumberOrDate);

// The games detail of the player statistics view: the game lines of the
// competition's current matches (:CompID), by player, team and date; with
// OnePlayer only those of :PlayerID in :TeamID.
QString PlayerGamesSQL(bool singlePlayerKnockout, bool onePlayer = false);
// True for a knockout of single players (both sides' names are the players').
bool IsSinglePlayerKnockout(db::Transaction &tr, int compId);

// Round statistics of a group and statistic (parameters :GroupNo, :StatID),
// of one round unless AllRounds.
QString RoundStatsSQL(int compId, int roundNo, bool allRounds, const QString &unknownText = QStringLiteral("Unknown"));
inline const QString RoundStatChoicesSQL = QStringLiteral(
    "Select a.UniqueID,c2.Name,a.DisplayName from ActiveStats a\nJoin comp c on a.CompID=c.Comp_ID\n"
    "Join statcodes c2 on a.UniqueID=c2.UniqueID\nwhere a.CodeType=-6 and\na.CompID=:CompID");
inline const QString CompGroupsSQL = QStringLiteral("Select * from CompGroups\nwhere CompID=:CompID");

// Vote tallies (Sponsor: SPONVOTE, else VOTES) per player and the votes per
// match beneath; both take :Comp_ID.
QString VoteTallySQL(bool sponsor);
QString VoteMatchesSQL(bool sponsor);

} // namespace pennant
