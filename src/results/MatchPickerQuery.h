#pragma once
// What the match picker shows: its ten-line select, the filter and order of
// each load, the competition facts it works from, and the views (initial,
// finals, pools, intermediate, pool finals) with their selectors and starting
// round. No widgets: the window applies what these give.
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QString>
#include <QStringList>

#include <optional>

namespace pennant::results {

// The competition row as the picker reads it.
struct TPickerComp
{
    int compId = 0;
    QString name;
    int sportId = 0;
    int competitorType = 1;
    int compStyle = 1;            // 1 normal, 2 knockout, 3 pools
    QString singlesOrDoubles;
    bool finalsDrawnUp = false;
    QString finalsDrawnUpText;    // as stored ('T', 'F' or empty)
    int finalsCompType = 0;
    int numRounds = 0;
    int lastRoundPlayed = 0;
    int intermediateLevels = 0;
    int numGroups = 0;
    bool hasResults = true;
};
// Throws std::runtime_error when the competition does not exist.
TPickerComp ReadPickerComp(db::Transaction &tr, int compId);
// The same, nothing when the competition does not exist.
std::optional<TPickerComp> FindPickerComp(db::Transaction &tr, int compId);

// Name mode 2 (player names) only for a knockout of players in singles.
int PickerNameMode(const TPickerComp &comp);

// The select of the match list as ten lines; lines 8 and 9 (filter and
// order) are empty here and replaced on every load.
QStringList BuildMatchSelectLines(int nameMode, bool cricket);
constexpr int MatchFilterLine = 8, MatchOrderLine = 9;
QString MatchOrderClause(bool rollingResults);
// The round and pool filter of one load. RoundMin/RoundMax are the round
// selector's range, PoolMin/PoolMax the pool selector's.
struct TMatchFilter
{
    int round = 1;
    bool allRounds = false;
    int roundMin = 1, roundMax = 1;
    int pool = -1;
    bool allPools = true;
    int poolMin = 0, poolMax = 0;
    int compStyle = 1;
};
QString MatchFilterClause(const TMatchFilter &filter);
// The whole select of one load: the ten lines with lines 8 and 9 put in.
QString MatchSelectText(QStringList lines, const TMatchFilter &filter, bool rollingResults);

enum class PickerView { Initial, Finals, Pool, Intermediate, PoolFinals };

// The selectors and radio items of a view.
struct TPickerViewState
{
    PickerView view = PickerView::Initial;
    int roundMin = 1, roundMax = 1;
    bool roundEnabled = true;
    int startRound = 1;
    int pool = -1;
    bool poolVisible = false;      // the pool selector and its label
    int poolMin = 0, poolMax = 0;
    bool radioVisible = false;
    QStringList radioItems;        // empty: left as they were
    int radioValue = 0;
    bool showAllVisible = true;
    bool positionColumns = false;  // "Winner Posn" and "Loser Posn"
    bool tallCompLabel = false;    // the competition label made 40 pixels high
};

// The view the picker starts in for a mode (the form's Tag).
PickerView FirstPickerView(db::Transaction &tr, const TPickerComp &comp, int mode);
// The selectors of a view; in mode 6 the starting round is PresetRound
// (except in the finals view of a normal or knockout competition).
TPickerViewState ComputePickerView(db::Transaction &tr, const TPickerComp &comp, PickerView view, int mode,
                                   int presetRound);
// The view a radio item gives (its caption decides).
PickerView ViewOfRadioItem(const TPickerComp &comp, int index, const QString &caption);

// ROUNDDESC.RoundName of a round (empty when none).
QString RoundDescriptionText(db::Transaction &tr, int compId, int roundNo, int groupNo);

// The placeholder member 0 ("Undecided") that undecided sides of a player
// knockout show: inserted, committed at once, when it is missing.
void EnsureUndecidedMember(db::Connection &conn);
// Whether the competition asks for sponsor votes after each game.
bool SponsorVotesAfterGame(db::Connection &conn, int compId);
// The number of games (MATCHSCORES rows) of a match.
int MatchGameCount(db::Connection &conn, int matchId);

// The round description window's statements: the description of a round of a
// group (parameters :CompID, :RoundNo, :GroupNo) with CompName and GroupName,
// its insert, update and delete (by the old key), the competitions by name
// and the pools of one (parameter :CompID).
QString RoundDescSelect();
QString RoundDescInsertSql();
QString RoundDescUpdateSql();
QString RoundDescDeleteSql();
QString RoundDescCompsSelect();
QString RoundDescPoolsSelect();

} // namespace pennant::results
