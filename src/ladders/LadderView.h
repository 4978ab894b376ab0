#pragma once
// What the ladder view, the ladder adjustments and their texts do, without a
// window: the stages of a pooled competition, the select of the shown rows,
// moving a team up or down, hiding a row, rebuilding the shown round or every
// round, adopting another competition's ladder row as an adjustment, and the
// "results to date" and "head to head" texts.
//
// Each change is one action (one transaction): a move's updates commit
// together or not at all. Refusals are EPYCException with the texts below.

#include "core/UserRights.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pennant {

class TStatsModule;
class WaitProgress;

inline const QString LadderAreaRefusal = QStringLiteral(
    "You do not have access rights to this area. Please contact your system administrator for more information.");
inline const QString LadderRebuildRefusal = QStringLiteral("You do not have access rights to rebuild ladders");
inline const QString NoLadderYet =
    QStringLiteral("No rounds have been played yet. There is no ladder for this competition");
inline const QString PoolTooFewRounds =
    QStringLiteral("This group does not have this many rounds, no ladder will be built.");

// Which rows the view shows.
enum class TLadderStageKind { Whole, Initial, Promotional, Final };

struct TLadderStage
{
    TLadderStageKind kind = TLadderStageKind::Whole;
    int startGroup = -1;      // GroupNo range of the group chooser and the all-pools filter
    int endGroup = -1;
    int groupKey = 0;         // the chosen group: a multiple of 100 is every pool of the stage
    int minRound = 1;
    int maxRound = 0;         // the last round that may be chosen
    bool chooserVisible = false;
    bool roundReadOnly = false;
    bool filtered = false;    // rows filtered by group (pooled competitions)

    bool allPools() const { return groupKey % 100 == 0; }
    // The chooser is visible and one pool (not all) is chosen.
    bool onePool() const { return chooserVisible && !allPools(); }
    // The GroupNo range of the shown rows when filtered: the stage's pools
    // for every pool, else the chosen group alone.
    int filterFrom() const { return chooserVisible && allPools() ? startGroup : groupKey; }
    int filterTo() const { return chooserVisible && allPools() ? endGroup : groupKey; }
};

// The competition row's facts the view reads.
struct TLadderComp
{
    int compId = 0;
    int ladderId = 0;
    QString ladderName;
    int compStyle = 1;
    int numRounds = 0;
    int intermediateLevels = 0;
    bool finalsDrawnUp = false;
    int finalsCompType = 0;
    int sportId = 0;
};
TLadderComp ReadLadderComp(db::Connection &conn, int compId);

// The stages (0 for a competition without pools; see TLadderStage).
TLadderStage WholeLadderStage(db::Connection &conn, const TLadderComp &comp);
TLadderStage InitialLadderStage(db::Connection &conn, const TLadderComp &comp);
TLadderStage PromotionalLadderStage(db::Connection &conn, const TLadderComp &comp, int n);
TLadderStage FinalLadderStage(db::Connection &conn, const TLadderComp &comp);
// The stage a pooled competition opens on; Message is set when the final
// group is a knockout and the earlier stage is shown instead.
TLadderStage OpeningLadderStage(db::Connection &conn, const TLadderComp &comp, QString *message);

// The round clamped to the stage's MinRound..MaxRound.
int ClampLadderRound(const TLadderStage &stage, int round);

// The select of the shown rows from the builder's four lines: the order line
// "order by posn" for the whole stage or all pools, "order by GroupPosition"
// for one pool; when filtered, a group condition with the parameters
// :StartGroup and :EndGroup (both the group key for one pool).
QString LadderViewSelect(const QStringList &builderLines, const TLadderStage &stage);

// The group chooser's select for the stage (":CompID", ":StartGroup", ":EndGroup").
QString LadderGroupChooserSelect(const TLadderStage &stage, const QString &allPoolsText);

// One shown ladder row.
struct TLadderViewRow
{
    int teamId = 0;
    int groupNo = -1;
    int posn = 0;
    int groupPosition = 0;
};

// Moves the row at Index of the shown Rows up (Direction -1) or down (+1):
// swaps Posn with the row one place away (the pool neighbour by
// GroupPosition when the row is in a pool), and GroupPosition with the pool
// neighbour. Needs the edit right. False when nothing moved (the first row
// up, the last down). The updates are one transaction.
bool MoveUpDown(db::Transaction &tr, const TUserRights &rights, int compId, int round,
                const QList<TLadderViewRow> &rows, int index, int direction);
bool MoveUpDown(db::Connection &conn, const TUserRights &rights, int compId, int round,
                const QList<TLadderViewRow> &rows, int index, int direction);

// Hides the row (IncludeInLadder 'F') until the round is rebuilt. Needs the
// edit right.
void HideLadderRow(db::Transaction &tr, const TUserRights &rights, int compId, int teamId, int groupNo, int round);
void HideLadderRow(db::Connection &conn, const TUserRights &rights, int compId, int teamId, int groupNo, int round);

// Rebuilds the shown round of the stage (see the view). Needs the rebuild
// rights (LadderRebuildRefusal). Returns the message to show: "Ladder
// rebuilt", NoLadderYet, or PoolTooFewRounds (nothing rebuilt).
QString RebuildShownRound(TStatsModule &stats, const TUserRights &rights, const TLadderStage &stage, int compId,
                          int round);
// Rebuilds every round 1..MaxRound of the stage (LadderAreaRefusal without
// the rights). Returns the message to show.
QString RebuildAllShownRounds(TStatsModule &stats, const TUserRights &rights, const TLadderStage &stage, int compId,
                              WaitProgress *progress = nullptr);

// Copies the team's ladder row of round Round2 in competition Comp2, group
// Group2, into LADDADJ as the team's adjustment in CompId and GroupNo,
// applied from Round. One transaction; DbError passes on.
void AdoptLadderRowAsAdjustment(db::Transaction &tr, int teamId, int compId, int round, int groupNo, int comp2,
                                int round2, int group2);
void AdoptLadderRowAsAdjustment(db::Connection &conn, int teamId, int compId, int round, int groupNo, int comp2,
                                int round2, int group2);

// The select the adoption's pick list offers (the team's ladder rows in other
// competitions); parameters :TeamID and :CompID.
QString OtherLadderRowsSelect();

// The games of a team (parameter :TeamID) in a competition (parameter
// :CompID) with the opponent, the team's result and the venue, by date.
QString TeamGamesSelect();

// The ladder adjustment windows' statements: the competitions with ladders
// (CompFilter 1 current, 2 archived, else both) with the "all" row (id 0,
// the text of parameter :AllText) first by ladder name; the adjustments with team and competition
// names, of one competition (parameter :CompID) or of all; the deletion of
// one adjustment; the adjustment dialog's competitions, teams that played in
// a competition (parameter :CompID) and the adjustment (parameters :CompID,
// :TeamID, :GroupNo).
QString AdjustmentCompsSelect(int compFilter);
QString AdjustmentsSelect(bool oneComp);
void DeleteLadderAdjustment(db::Transaction &tr, const QVariant &teamId, const QVariant &compId,
                            const QVariant &groupNo);
QString AdjustableCompsSelect();
QString AdjustableTeamsSelect();
QString LadderAdjustmentSelect();

// The notes of one ladder with its competition's ladder name and its pool's
// name (parameters :CompID, :RoundNo, :GroupNo).
QString LadderNotesSelect();

// Rebuilds every played round of a group of the competition (the adjustment
// list's Rebuild). Needs the rebuild rights (LadderAreaRefusal). Does
// nothing when the group has no played match.
void RebuildAdjustedLadder(TStatsModule &stats, const TUserRights &rights, int compId, int groupNo,
                           const QString &compName, WaitProgress *progress = nullptr);

// "Game Record for <team> (<header>)", an empty line, and one line per match
// of the team up to Round in every competition with the same status, of the
// stage GroupNo belongs to.
QStringList ResultsToDateLines(db::Connection &conn, int compId, int teamId, int groupNo, int round,
                               const QString &teamLadderName, const QString &headerLabel);

// The head-to-head analysis of the teams (in selection order) in the competition.
QStringList HeadToHeadLines(db::Connection &conn, int compId, const QList<int> &teams);

} // namespace pennant
