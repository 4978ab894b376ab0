#pragma once
// Pools, groups and levels of a competition: the pool rows (COMPGROUPS) and
// level rows (COMPGROUPLEVELS) kept in step with the competition, competitors
// numbered into pools, moved, swapped and promoted to the next stage.
//
// Group numbers: -1 the single group of a normal or knockout competition;
// 1 to 100 the initial pools; L*100+k pool k of intermediate level L; 1001 the
// finals group. Stage letters: 'N' single group, 'I' initial pools, 'P' a
// promotional level, 'F' the finals group.
//
// Every routine is one action: it runs in one transaction of its own, commits
// at its end, and rolls back whole when a statement fails (the failure passes
// to the caller as db::DbError). Refusals are EPYCException with the message
// the user reads; nothing changes then.

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QChar>
#include <QList>
#include <QString>
#include <QVariant>

namespace pennant::competitions {

// The COMP columns the pool and competitor routines work with (NULL read as 0
// or 'F').
struct TCompSettings
{
    int compId = 0;
    QString name;
    int style = 1;               // COMPSTYLE: 1 normal, 2 knockout, 3 pools
    int competitorType = 1;      // 1 teams, 2 players
    QString singlesOrDoubles;    // "S", "D", "T"
    int numTeams = 0;
    int numRounds = 0;
    int teamsRegistered = 0;
    int numGroups = 0;
    int teamsPerGroup = 0;
    int teamsToProgress = 0;
    int intermediateLevels = 0;
    int fixtureId = 0;
    int lastRoundPlayed = 0;
    int seedId = 0;
    bool started = false;
    bool finalsDrawnUp = false;
    int recStatus = 1;
};
TCompSettings ReadCompSettings(db::Transaction &tr, int compId);
TCompSettings ReadCompSettings(db::Connection &conn, int compId);

// The SQL condition (on alias c1) that selects the competitors of a stage:
// 'F' group 1001, 'N' group -1, 'I' groups up to 100 (the unplaced -1
// included), 'P' the pools of level Level.
QString StageCondition(QChar stage, int level);
// The group a competitor added to the stage first goes to: 'F' 1001, 'P' the
// level's first pool, otherwise -1.
int StageEntryGroup(QChar stage, int level);

// Makes the pool and level rows match the competition (see the type's notes).
void SyncCompGroups(db::Connection &conn, int compId, int compStyle);
void SyncCompGroups(db::Transaction &tr, int compId, int compStyle);

// The level row (CompID, LevelNo), created with zeros when missing.
void EnsureLevelRow(db::Transaction &tr, int compId, int levelNo);
// Levels 1 to Count.
void EnsureLevels(db::Connection &conn, int compId, int count);

// The pool row of GroupNo (added with Status and fixture template 0 when
// missing), its last played round and started flag taken from the matches.
void UpdatePoolRow(db::Transaction &tr, int compId, int groupNo, QChar status);

// Competitors a stage needs (the "Teams Required" of the stage).
int RequiredCompetitorCount(db::Transaction &tr, int compId, QChar stage, int level);
int RequiredCompetitorCount(db::Connection &conn, int compId, QChar stage, int level);

// One competitor of a stage's list.
struct TStageCompetitor
{
    int competitorId = 0;
    int groupNo = -1;
    int competitorNo = 0;
    int groupCompetitorNo = -1;
    QString name;   // the team's name with its club ("Name(ABB)"), or the member's
};
// The current competitors of the stage in list order (by group, then competitor number).
QList<TStageCompetitor> StageCompetitors(db::Transaction &tr, int compId, QChar stage, int level);
QList<TStageCompetitor> StageCompetitors(db::Connection &conn, int compId, QChar stage, int level);

// Assigning pools: for the first min(NumGroups*PerGroup, listed) competitors
// of the stage, counting i from 0 in list order: GroupNo := Base + i div
// PerGroup + 1, GroupCompetitorNo := i mod PerGroup + 1. Those beyond keep
// their group. Then the stage's competitors are renumbered.
void AssignPoolNumbers(db::Connection &conn, int compId, QChar stage, int level, int numGroups, int perGroup,
                       int base);
// The pool size the pool button proposes and its question: the level's pools
// of its size, or, with fewer listed than required, the listed divided among
// the pools.
struct TPoolAssignment
{
    int numGroups = 0;
    int perGroup = 0;
    int base = 0;
    QString question;
};
// Refuses (EPYCException) a stage whose fixture is drawn.
TPoolAssignment PlanPoolAssignment(db::Connection &conn, int compId, QChar stage, int level);

// CompetitorNo := 1, 2, 3 ... in list order (stage 'F': GroupCompetitorNo too).
void RenumberCompetitors(db::Transaction &tr, int compId, QChar stage, int level);
// GroupCompetitorNo := 1, 2, 3 ... for the pool's competitors in list order.
void RenumberPool(db::Transaction &tr, int compId, int groupNo);

// Moves the competitor from pool FromGroup to ToGroup (next free number in
// the new pool), renumbers the old pool and the stage.
void MoveToPool(db::Connection &conn, int compId, int competitorId, int fromGroup, int toGroup, QChar stage,
                int level);

// Two competitors exchange pool, competitor number and group number. The
// three statements run in one transaction: when one fails nobody is left in
// the parking group -99 and both keep what they had.
void SwapCompetitors(db::Connection &conn, int compId, const TStageCompetitor &first, const TStageCompetitor &second);

// The pools a competitor can be moved to: 1..NUMGROUPS ('I') or the level's pools ('P').
QList<int> PoolChoices(db::Connection &conn, int compId, QChar stage, int level);

// One pool more: NUMGROUPS + 1, NUM_TEAMS raised to NUMGROUPS*TEAMSPERGROUP
// when smaller, the new pool's row. Returns the message to show ("This
// competition is now configured for ...").
QString AddPool(db::Connection &conn, int compId);

// Promotion to stage 'P' (level Level) or 'F': each candidate gets a row in
// the target group (a removed row there is reactivated), with the first free
// competitor number of the stage. Refusals: the source stage not complete,
// more candidates than free places. Returns the number promoted.
int PromoteCompetitors(db::Connection &conn, int compId, QChar stage, int level, const QList<int> &candidateIds);

// The group name of a pool row.
void SetPoolName(db::Connection &conn, int compId, int groupNo, const QString &name);
// The same, written only while the row still holds the name Read (as the
// window read it); otherwise nothing is written and db::RecordChangedError
// says another user changed it.
void SetPoolName(db::Connection &conn, int compId, int groupNo, const QString &name, const QVariant &read);

} // namespace pennant::competitions
