/*
 * Keeps the pool and level rows of a competition in line with its settings, and takes competitors
 * from stage to stage by rewriting the group and numbers on their Competitors rows. The group
 * number is the shared key: StageCondition turns a stage letter and level into a range of group
 * numbers, StageCompetitors lists the active rows in that range, and renumbering, pool assignment
 * and promotion build on that list and its order. Functions that take a Transaction join the
 * caller's work, while those that take a Connection open their own. PlanPoolAssignment refuses a
 * drawn stage and works out the pool sizes; AssignPoolNumbers writes them without that check, so
 * planning comes first.
 */
#include "competitions/CompGroups.h"

#include "core/CompetitionEntrants.h"
#include <core/EPYCException.h>
#include <core/Terminology.h>
#include <fixtures/FixtureQueries.h>
#include <fixtures/CompetitorNumbers.h>
#include <platform/db/Query.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Statements.h>

#include <algorithm>

namespace pennant::competitions {

namespace {

// Trimming and upper-casing let a padded or lower-case flag still compare equal to "T". A null
// becomes an empty string and so reads as false.
QString tf(const QVariant &v)
{
    return v.toString().trimmed().toUpper();
}

// Decides which table a CompetitorID points into: true means a player in Playraw, false a team in
// Teams.
bool singlesOfMembers(const TCompSettings &s)
{
    return !EntrantsAreTeams(s.style, s.competitorType, s.singlesOrDoubles);
}

} // namespace

// Columns are read by position, so the order of the Select list and the indexes below must change
// together. Throws when the competition has no row, so callers need not test for an empty result.
TCompSettings ReadCompSettings(db::Transaction &tr, int compId)
{
    db::Query q(tr, QStringLiteral(
                        "Select Name, CompStyle, CompetitorType, SinglesOrDoubles, Num_Teams, Num_Rounds, "
                        "Teams_Registered, NumGroups, TeamsPerGroup, TeamsToProgress, IntermediateLevels, Fixture_ID, "
                        "Last_Round_Played, SeedID, Started, Finals_Drawn_Up, Recstatus from Comp where Comp_ID=:C"));
    q.setParam(0, compId);
    q.open();
    if (q.eof())
        throw EPYCException(QStringLiteral("The competition %1 does not exist.").arg(compId));
    TCompSettings s;
    s.compId = compId;
    s.name = q.asString(0);
    // Null style, competitor type and record status read as 1 rather than 0, because the stage
    // rules below compare the style with 1, 2 and 3 and a 0 would fall through to the pool rules.
    s.style = q.isNull(1) ? 1 : q.asInt(1);
    s.competitorType = q.isNull(2) ? 1 : q.asInt(2);
    s.singlesOrDoubles = q.asString(3);
    s.numTeams = q.asInt(4);
    s.numRounds = q.asInt(5);
    s.teamsRegistered = q.asInt(6);
    s.numGroups = q.asInt(7);
    s.teamsPerGroup = q.asInt(8);
    s.teamsToProgress = q.asInt(9);
    s.intermediateLevels = q.asInt(10);
    s.fixtureId = q.asInt(11);
    s.lastRoundPlayed = q.asInt(12);
    s.seedId = q.asInt(13);
    s.started = tf(q.asVariant(14)) == QLatin1String("T");
    s.finalsDrawnUp = tf(q.asVariant(15)) == QLatin1String("T");
    s.recStatus = q.isNull(16) ? 1 : q.asInt(16);
    return s;
}

TCompSettings ReadCompSettings(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return ReadCompSettings(tr, compId); });
}

// The text begins with " and", so it can only be appended to a where clause that already has a
// condition and whose Competitors table has the alias c1. An unknown letter is treated like the
// initial pools.
QString StageCondition(QChar stage, int level)
{
    switch (stage.toUpper().unicode()) {
    case 'F':
        return QStringLiteral(" and c1.GroupNo=1001");
    case 'N':
        return QStringLiteral(" and c1.GroupNo=-1");
    case 'P':
        // Both bounds are exclusive: level 2 gives more than 200 and less than 300, that is pools
        // 201 to 299.
        return QStringLiteral(" and (c1.GroupNo>%1 and c1.GroupNo<%2)").arg(level * 100).arg(level * 100 + 100);
    default:
        return QStringLiteral(" and c1.GroupNo<=100");
    }
}

// Initial-pool entrants start in -1, which StageCondition still counts as part of that stage, so
// they are listed before they have a pool.
int StageEntryGroup(QChar stage, int level)
{
    switch (stage.toUpper().unicode()) {
    case 'F':
        return 1001;
    case 'P':
        return level * 100 + 1;
    default:
        return -1;
    }
}

// --- pool and level rows ------------------------------------------------------

namespace {

bool groupRowExists(db::Transaction &tr, int compId, int groupNo)
{
    return db::scalarInt(tr, QStringLiteral("Select Count(*) from CompGroups where CompID=:C and GroupNo=:G"),
                         {compId, groupNo}) > 0;
}

// The started flag is stored as the letter "T" or "F", the form that tf and the comparisons in
// this code expect.
void addGroupRow(db::Transaction &tr, int compId, int groupNo, const QString &status, int fixtureId,
                 int lastRoundPlayed, bool started, const QString &name, int numRounds)
{
    db::exec(tr,
             QStringLiteral("Insert into CompGroups (CompID, GroupNo, Status, FixtureID, LastRoundPlayed, Started, "
                            "GroupName, NumRounds) values (:C, :G, :S, :F, :L, :ST, :N, :R)"),
             {compId, groupNo, status, fixtureId, lastRoundPlayed, started ? "T" : "F", name, numRounds});
}

// Last played round, started flag and number of rounds of a group from its matches.
void refreshGroupFromMatches(db::Transaction &tr, int compId, int groupNo, bool withRounds)
{
    const int lastPlayed = db::scalarInt(
        tr, QStringLiteral("Select max(RoundNo) from Matches where Played='T' and Comp_ID=:CompID and GroupNo=:GNo"),
        {compId, groupNo});
    // Matches are counted whether played or not, so Started becomes "T" as soon as a fixture is
    // drawn. PlanPoolAssignment relies on this flag to refuse a new assignment.
    const int matches = db::scalarInt(
        tr, QStringLiteral("Select Count(Match_ID) from Matches where Comp_ID=:CompID and GroupNo=:GNo"),
        {compId, groupNo});
    // Without withRounds the stored NumRounds is left as it is.
    if (withRounds) {
        const int rounds = db::scalarInt(
            tr, QStringLiteral("Select max(RoundNo) from Matches where Comp_ID=:CompID and GroupNo=:GNo"),
            {compId, groupNo});
        db::exec(tr,
                 QStringLiteral("Update CompGroups Set LastRoundPlayed=:L, Started=:S, NumRounds=:R "
                                "where CompID=:C and GroupNo=:G"),
                 {lastPlayed, matches > 0 ? "T" : "F", rounds, compId, groupNo});
    } else {
        db::exec(tr,
                 QStringLiteral("Update CompGroups Set LastRoundPlayed=:L, Started=:S where CompID=:C and GroupNo=:G"),
                 {lastPlayed, matches > 0 ? "T" : "F", compId, groupNo});
    }
}

} // namespace

// Inserts only when the row is missing, so the counts already set for a level survive repeated
// calls.
void EnsureLevelRow(db::Transaction &tr, int compId, int levelNo)
{
    if (db::scalarInt(tr, QStringLiteral("Select Count(*) from CompGroupLevels where CompID=:C and LevelNo=:L"),
                      {compId, levelNo}) == 0)
        db::exec(tr,
                 QStringLiteral("Insert into CompGroupLevels (CompID, LevelNo, NumGroups, TeamsToProgress, NumTeams) "
                                "values (:C, :L, 0, 0, 0)"),
                 {compId, levelNo});
}

// Levels above count are left alone, and a count of zero or less adds nothing.
void EnsureLevels(db::Connection &conn, int compId, int count)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        for (int l = 1; l <= count; ++l)
            EnsureLevelRow(tr, compId, l);
    });
}

// Branches on the compStyle argument, while the counts come from the stored Comp row, so those
// must be written before this is called. A knockout (style 2) gets no group row here, only the
// level handling at the end. Existing rows keep their names, which makes repeated calls harmless
// to names the user has set.
void SyncCompGroups(db::Transaction &tr, int compId, int compStyle)
{
    const TCompSettings s = ReadCompSettings(tr, compId);
    if (compStyle == 1) {
        if (!groupRowExists(tr, compId, -1))
            addGroupRow(tr, compId, -1, QStringLiteral("N"), s.fixtureId, s.lastRoundPlayed, s.started,
                        QStringLiteral("Normal Season"), s.numRounds);
    } else if (compStyle == 3) {
        if (!groupRowExists(tr, compId, 1001))
            addGroupRow(tr, compId, 1001, QStringLiteral("F"), 0, 0, false, QStringLiteral("Final Group"), 0);
        // Numbers above 100 belong to the intermediate levels, so the initial pools stop at 100.
        const int pools = std::clamp(s.numGroups, 0, 100);
        for (int k = 1; k <= pools; ++k) {
            if (!groupRowExists(tr, compId, k))
                addGroupRow(tr, compId, k, QStringLiteral("I"), s.fixtureId, 0, false,
                            QStringLiteral("Group %1").arg(k), 0);
            // Runs for existing rows as well as new ones, since matches may have been drawn or
            // played since the last call.
            refreshGroupFromMatches(tr, compId, k, true);
        }
        // Drops the pools beyond the configured number and the single-season row. With 4 pools,
        // rows 5 to 100 and -1 go, while the finals row 1001 and the level pools stay.
        db::exec(tr,
                 QStringLiteral("Delete from CompGroups where CompID=:CompID and ((GroupNo>:GNo and GroupNo<=100) or "
                                "(GroupNo=-1))"),
                 {compId, pools});
    }
    // Level 1 gets its row even when the competition has no intermediate levels.
    EnsureLevelRow(tr, compId, 1);
    if (s.intermediateLevels <= 0) {
        db::exec(tr, QStringLiteral("Delete from CompGroups where CompID=:C and (GroupNo between 101 and 200)"),
                 {compId});
        return;
    }
    for (int level = 1; level <= s.intermediateLevels; ++level) {
        EnsureLevelRow(tr, compId, level);
        // At most 99 pools fit a level: pool 99 of level 2 is 299, while a hundredth would be 300
        // and fall outside the range StageCondition selects.
        const int pools = std::clamp(
            db::scalarInt(tr, QStringLiteral("Select NumGroups from CompGroupLevels where CompID=:C and LevelNo=:L"),
                          {compId, level}),
            0, 99);
        for (int k = 1; k <= pools; ++k)
            if (!groupRowExists(tr, compId, level * 100 + k))
                addGroupRow(tr, compId, level * 100 + k, QStringLiteral("P"), 0, 0, false,
                            QStringLiteral("Level %1 Pool %2").arg(level).arg(k), 0);
        // Removes this level's surplus pools. Level 2 with 3 pools deletes 204 to 299; a level row
        // just created has 0 pools, so its whole range is cleared.
        db::exec(tr, QStringLiteral("Delete from CompGroups where CompID=:C and (GroupNo>:Low and GroupNo<:High)"),
                 {compId, level * 100 + pools, level * 100 + 100});
    }
}

void SyncCompGroups(db::Connection &conn, int compId, int compStyle)
{
    db::inAction(conn, [&](db::Transaction &tr) { SyncCompGroups(tr, compId, compStyle); });
}

// The insert leaves out the last round and started flag, so the refresh after it has to run to
// fill them in. Status is used only for a new row; an existing one keeps its own.
void UpdatePoolRow(db::Transaction &tr, int compId, int groupNo, QChar status)
{
    if (!groupRowExists(tr, compId, groupNo))
        db::exec(tr, QStringLiteral("Insert into CompGroups (CompID, GroupNo, Status, FixtureID, GroupName) "
                                    "values (:C, :G, :S, 0, :N)"),
                 {compId, groupNo, QString(status), QStringLiteral("Group %1").arg(groupNo)});
    refreshGroupFromMatches(tr, compId, groupNo, false);
}

// --- stages -----------------------------------------------------------------

int RequiredCompetitorCount(db::Transaction &tr, int compId, QChar stage, int level)
{
    const TCompSettings s = ReadCompSettings(tr, compId);
    const QChar st = stage.toUpper();
    // A normal competition sends its progressing teams straight to the finals; its other stages
    // take the full entry.
    if (s.style == 1)
        return st == QLatin1Char('F') ? s.teamsToProgress : s.numTeams;
    if (s.style == 2)
        return s.numTeams;
    // A level needs as many competitors as the stage before it sends on. Level 1 is fed by the
    // initial pools, so its figure is on the Comp row; level 3 reads the row of level 2.
    if (st == QLatin1Char('P')) {
        if (level <= 1)
            return s.teamsToProgress;
        return db::scalarInt(
            tr, QStringLiteral("Select TeamsToProgress from CompGroupLevels where CompID=:C and LevelNo=:L"),
            {compId, level - 1});
    }
    // The finals are fed by the last intermediate level, or directly by the initial pools when
    // there are none.
    if (st == QLatin1Char('F')) {
        if (s.intermediateLevels > 0)
            return db::scalarInt(
                tr, QStringLiteral("Select TeamsToProgress from CompGroupLevels where CompID=:C and LevelNo=:L"),
                {compId, s.intermediateLevels});
        return s.teamsToProgress;
    }
    return s.numTeams;
}

int RequiredCompetitorCount(db::Connection &conn, int compId, QChar stage, int level)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return RequiredCompetitorCount(tr, compId, stage, level); });
}

QList<TStageCompetitor> StageCompetitors(db::Transaction &tr, int compId, QChar stage, int level)
{
    const TCompSettings s = ReadCompSettings(tr, compId);
    // In SQL, joining text with a null gives null, so Coalesce steps down to the next form: a team
    // whose club has no abbreviation shows the club's name, and one without a club shows its bare
    // name.
    const QString name = singlesOfMembers(s)
        ? QStringLiteral("Coalesce(p.Surname || ',' || p.First_Name, p.Surname)")
        : QStringLiteral("Coalesce(t.Name||'('||cl.Abbreviation||')', t.Name||'('||cl.Name||')', t.Name)");
    // Outer joins keep a competitor in the list even when its team, club or player row is missing.
    // Dropping it would upset the counts and the numbering built on this list.
    const QString joins = singlesOfMembers(s)
        ? QStringLiteral(" left outer join Playraw p on c1.CompetitorID=p.Player_ID")
        : QStringLiteral(" left outer join Teams t on c1.CompetitorID=t.Team_ID"
                         " left outer join Clubs cl on t.Club_ID=cl.Club_ID");
    // Only rows with Recstatus 1 count as current. The sort order matters beyond display, because
    // RenumberCompetitors and AssignPoolNumbers hand out numbers by position in this list;
    // CompetitorID settles ties so the result is repeatable.
    db::Query q(tr, QStringLiteral("Select c1.CompetitorID, c1.GroupNo, c1.CompetitorNo, c1.GroupCompetitorNo, ") + name +
                        QStringLiteral(" from Competitors c1") + joins +
                        QStringLiteral(" where c1.CompID=:CompID and c1.Recstatus=1") + StageCondition(stage, level) +
                        QStringLiteral(" order by c1.GroupNo, c1.CompetitorNo, c1.CompetitorID"));
    q.setParam(0, compId);
    QList<TStageCompetitor> list;
    for (q.open(); !q.eof(); q.next()) {
        TStageCompetitor c;
        c.competitorId = q.asInt(0);
        c.groupNo = q.asInt(1);
        c.competitorNo = q.isNull(2) ? 0 : q.asInt(2);
        // A missing group number becomes -1, the same value PromoteCompetitors stores for a
        // competitor not yet placed in a pool.
        c.groupCompetitorNo = q.isNull(3) ? -1 : q.asInt(3);
        c.name = q.asString(4);
        list << c;
    }
    return list;
}

QList<TStageCompetitor> StageCompetitors(db::Connection &conn, int compId, QChar stage, int level)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return StageCompetitors(tr, compId, stage, level); });
}

// --- numbering ----------------------------------------------------------------

namespace {

// The old group is part of the key because a promoted competitor has a second row in the same
// competition. Matching on CompetitorID alone would move the rows of both stages. CompetitorNo is
// left for a later renumbering.
void setGroup(db::Transaction &tr, int compId, const TStageCompetitor &c, int groupNo, int groupCompetitorNo)
{
    db::exec(tr,
             QStringLiteral("Update Competitors Set GroupNo=:NG, GroupCompetitorNo=:NGC where CompID=:C and "
                            "CompetitorID=:ID and GroupNo=:G"),
             {groupNo, groupCompetitorNo, compId, c.competitorId, c.groupNo});
}

} // namespace

// The count runs on across pools: if pool 1 holds 4 competitors, pool 2 starts at 5. The list is
// read in full before the first update, so changed numbers cannot disturb the order being
// followed.
void RenumberCompetitors(db::Transaction &tr, int compId, QChar stage, int level)
{
    const bool finals = stage.toUpper() == QLatin1Char('F');
    int n = 0;
    for (const TStageCompetitor &c : StageCompetitors(tr, compId, stage, level)) {
        ++n;
        // The finals are a single group, so the position in the stage is also the position in the
        // group.
        if (finals)
            db::exec(tr,
                     QStringLiteral("Update Competitors Set CompetitorNo=:N, GroupCompetitorNo=:N2 where CompID=:C and "
                                    "CompetitorID=:ID and GroupNo=:G"),
                     {n, n, compId, c.competitorId, c.groupNo});
        else
            db::exec(tr,
                     QStringLiteral("Update Competitors Set CompetitorNo=:N where CompID=:C and CompetitorID=:ID and "
                                    "GroupNo=:G"),
                     {n, compId, c.competitorId, c.groupNo});
    }
}

// Sorting by the present group number keeps the order and closes gaps: 1, 2, 4 becomes 1, 2, 3.
void RenumberPool(db::Transaction &tr, int compId, int groupNo)
{
    db::Query q(tr, QStringLiteral("Select CompetitorID from Competitors where CompID=:C and GroupNo=:G and "
                                   "Recstatus=1 order by GroupCompetitorNo, CompetitorNo, CompetitorID"));
    q.setParams({compId, groupNo});
    QList<int> ids;
    for (q.open(); !q.eof(); q.next())
        ids << q.asInt(0);
    // The ids are collected and the query closed first, so the updates do not change the column an
    // open cursor is sorted by.
    q.close();
    int n = 0;
    for (int id : ids)
        db::exec(tr,
                 QStringLiteral("Update Competitors Set GroupCompetitorNo=:N where CompID=:C and CompetitorID=:ID and "
                                "GroupNo=:G"),
                 {++n, compId, id, groupNo});
}

void AssignPoolNumbers(db::Connection &conn, int compId, QChar stage, int level, int numGroups, int perGroup,
                       int base)
{
    // perGroup is a divisor below, and PlanPoolAssignment returns 0 for it when there are no
    // pools; in that case nothing is written.
    if (numGroups <= 0 || perGroup <= 0)
        return;
    db::inAction(conn, [&](db::Transaction &tr) {
        const QList<TStageCompetitor> list = StageCompetitors(tr, compId, stage, level);
        // The product is taken as qsizetype so that it is not worked out in int. Capping it at the
        // list size keeps the index below in range.
        const int placed = std::min<qsizetype>(qsizetype(numGroups) * perGroup, list.size());
        // With perGroup 4 and base 100, the competitor at i=5 goes to group 100 + 1 + 1 = 102 as
        // number 5 % 4 + 1 = 2. The list still holds the old group, which setGroup needs to find
        // the row.
        for (int i = 0; i < placed; ++i)
            setGroup(tr, compId, list[i], base + i / perGroup + 1, i % perGroup + 1);
        // Has to follow the moves, since the list is sorted by group and the new groups change the
        // order.
        RenumberCompetitors(tr, compId, stage, level);
    });
}

// Writes nothing: it returns the question to put to the user along with the values
// AssignPoolNumbers takes.
TPoolAssignment PlanPoolAssignment(db::Connection &conn, int compId, QChar stage, int level)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        const TCompSettings s = ReadCompSettings(tr, compId);
        const QString refusal = QStringLiteral(
            "Competition already has a fixture. You must undo this before re-assigning teams to groups.");
        TPoolAssignment plan;
        const int listed = int(StageCompetitors(tr, compId, stage, level).size());
        // Terminology is applied to the template before the figures go in, so only the wording is
        // subject to replacement.
        auto fewer = [](int have, int need) {
            return ApplyTerminology(QStringLiteral("You have only assigned %1 of a possible %2 teams.\nDo you wish to "
                                              "continue with this number?"))
                .arg(have)
                .arg(need);
        };
        auto full = [](int groups, int size) {
            return ApplyTerminology(QStringLiteral("This will assign the teams to %1 groups of %2 teams.\nDo you wish "
                                              "to continue?"))
                .arg(groups)
                .arg(size);
        };
        if (stage.toUpper() == QLatin1Char('P')) {
            // The level's first pool stands for the whole level when deciding whether its fixture
            // is drawn.
            if (db::scalar(tr, QStringLiteral("Select Started from CompGroups where CompID=:C and GroupNo=:G"),
                           {compId, level * 100 + 1})
                    .toString()
                    .trimmed() == QLatin1String("T"))
                throw EPYCException(ApplyTerminology(refusal));
            const int groups = db::scalarInt(
                tr, QStringLiteral("Select NumGroups from CompGroupLevels where CompID=:C and LevelNo=:L"),
                {compId, level});
            const int perPool = db::scalarInt(
                tr, QStringLiteral("Select NumTeams from CompGroupLevels where CompID=:C and LevelNo=:L"),
                {compId, level});
            const int required = RequiredCompetitorCount(tr, compId, stage, level);
            plan.numGroups = groups;
            plan.base = level * 100;
            if (listed < required) {
                plan.question = fewer(listed, required);
                // Division rounded up, so that everybody listed finds a place: 10 competitors in 4
                // pools give (10 + 3) / 4 = 3, filled as 3, 3, 3 and 1. No pools gives 0 instead
                // of a division by zero.
                plan.perGroup = groups > 0 ? (listed + groups - 1) / groups : 0;
            } else {
                plan.question = full(groups, perPool);
                plan.perGroup = perPool;
            }
            return plan;
        }
        if (s.started)
            throw EPYCException(ApplyTerminology(refusal));
        plan.numGroups = s.numGroups;
        plan.base = 0;
        // The shortfall is judged and quoted from the registered count, while the pool size is
        // divided from the competitors listed.
        if (s.teamsRegistered < s.numTeams) {
            plan.question = fewer(s.teamsRegistered, s.numTeams);
            plan.perGroup = s.numGroups > 0 ? (listed + s.numGroups - 1) / s.numGroups : 0;
        } else {
            plan.question = full(s.numGroups, s.teamsPerGroup);
            plan.perGroup = s.teamsPerGroup;
        }
        return plan;
    });
}

// The competitor takes a free number in the new pool, the old pool closes its gap, and the stage
// is renumbered last because the move changes the sort by group. All of it shares one transaction.
void MoveToPool(db::Connection &conn, int compId, int competitorId, int fromGroup, int toGroup, QChar stage, int level)
{
    if (fromGroup == toGroup)
        return;
    db::inAction(conn, [&](db::Transaction &tr) {
        const int number = fixtures::NextFreeCompetitorNo(tr, compId, toGroup);
        TStageCompetitor c;
        c.competitorId = competitorId;
        c.groupNo = fromGroup;
        setGroup(tr, compId, c, toGroup, number);
        // Group -1 holds competitors without a pool, so there is no pool numbering to close up
        // there.
        if (fromGroup > 0)
            RenumberPool(tr, compId, fromGroup);
        RenumberCompetitors(tr, compId, stage, level);
    });
}

// The places written come from the two arguments as the caller read them, not from the table, so
// they should be freshly listed.
void SwapCompetitors(db::Connection &conn, int compId, const TStageCompetitor &first, const TStageCompetitor &second)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // Both rows are parked by one statement, so its row count shows at once whether both were
        // still where the caller saw them. From then on -99 identifies the rows, whatever group
        // they came from.
        const qint64 parked = db::exec(
            tr,
            QStringLiteral("Update Competitors Set GroupNo=-99 where (CompetitorID=:C1 and GroupNo=:G1 and "
                           "CompID=:CID) or (CompetitorID=:C2 and GroupNo=:G2 and CompID=:CID2)"),
            {first.competitorId, first.groupNo, compId, second.competitorId, second.groupNo, compId});
        // Anything but 2 means a row was moved or removed, or that both arguments name the same
        // row. Throwing rolls the parking back.
        if (parked != 2)
            throw EPYCException(QStringLiteral("The competitors to switch are no longer in their groups."));
        db::exec(tr,
                 QStringLiteral("Update Competitors Set GroupNo=:G1,CompetitorNo=:c1No,GroupCompetitorNo=:G1CNo where "
                                "CompetitorID=:C2 and GroupNo=-99 and CompID=:CID"),
                 {first.groupNo, first.competitorNo, first.groupCompetitorNo, second.competitorId, compId});
        db::exec(tr,
                 QStringLiteral("Update Competitors Set GroupNo=:G2,CompetitorNo=:c2No,GroupCompetitorNo=:G2CNo where "
                                "CompetitorID=:C1 and GroupNo=-99 and CompID=:CID"),
                 {second.groupNo, second.competitorNo, second.groupCompetitorNo, first.competitorId, compId});
    });
}

// The choices follow from the configured number of pools, not from the CompGroups rows. Level 2
// with 3 pools gives 201, 202 and 203; a count of 0 gives an empty list.
QList<int> PoolChoices(db::Connection &conn, int compId, QChar stage, int level)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        QList<int> pools;
        if (stage.toUpper() == QLatin1Char('P')) {
            const int n = db::scalarInt(
                tr, QStringLiteral("Select NumGroups from CompGroupLevels where CompID=:C and LevelNo=:L"),
                {compId, level});
            for (int k = 1; k <= n; ++k)
                pools << level * 100 + k;
        } else {
            const int n = ReadCompSettings(tr, compId).numGroups;
            for (int k = 1; k <= n; ++k)
                pools << k;
        }
        return pools;
    });
}

QString AddPool(db::Connection &conn, int compId)
{
    return db::inAction(conn, [&](db::Transaction &tr) {
        TCompSettings s = ReadCompSettings(tr, compId);
        // Raised in the local copy first, because the capacity test, the new row and the message
        // all use the new count.
        s.numGroups += 1;
        db::exec(tr, QStringLiteral("Update Comp Set NumGroups=:N where Comp_ID=:C"), {s.numGroups, compId});
        // The number of teams is raised but never lowered. Going from 4 to 5 pools of 5 lifts 20
        // to 25, while 30 would stay.
        if (s.numTeams < s.numGroups * s.teamsPerGroup)
            db::exec(tr, QStringLiteral("Update Comp Set Num_Teams=:N where Comp_ID=:C"),
                     {s.numGroups * s.teamsPerGroup, compId});
        // Initial pools are numbered from 1 without gaps, so the new count is also the new pool's
        // group number.
        UpdatePoolRow(tr, compId, s.numGroups, QLatin1Char('I'));
        return ApplyTerminology(QStringLiteral("This competition is now configured for %1 groups of %2 competitors."))
            .arg(s.numGroups)
            .arg(s.teamsPerGroup);
    });
}

int PromoteCompetitors(db::Connection &conn, int compId, QChar stage, int level, const QList<int> &candidateIds)
{
    const TCompSettings s = ReadCompSettings(conn, compId);
    const bool finals = stage.toUpper() == QLatin1Char('F');
    // The level the candidates come from, and so the phase that must be complete.
    const int viewLevel = finals ? (s.intermediateLevels > 0 ? s.intermediateLevels + 1 : 1) : level;
    if (s.style == 1) {
        if (!fixtures::IsStageComplete(conn, compId, -1))
            throw EPYCException(ApplyTerminology(QStringLiteral(
                "Finals promotion is not allowed, not all matches have been completed in the initial level.")));
    } else if (!fixtures::IsStageComplete(conn, compId, viewLevel - 1)) {
        throw EPYCException(ApplyTerminology(
            QStringLiteral("Promotion is not allowed, not all matches have been completed in this level.")));
    }
    return db::inAction(conn, [&](db::Transaction &tr) {
        const int required = RequiredCompetitorCount(tr, compId, stage, level);
        const int listed = int(StageCompetitors(tr, compId, stage, level).size());
        // Goes negative when the stage already lists more than it needs, which is why the message
        // shows at least 0.
        const int free = required - listed;
        if (candidateIds.size() > free)
            throw EPYCException(
                ApplyTerminology(QStringLiteral("You have selected %1 row(s) when a maximum of %2 are required."))
                    .arg(candidateIds.size())
                    .arg(std::max(free, 0)));
        // Everyone promoted to a level enters its first pool; spreading them over the pools is
        // left to AssignPoolNumbers.
        const int target = finals ? 1001 : level * 100 + 1;
        for (int id : candidateIds) {
            // Also catches an id given twice, since the second pass sees the row written by the
            // first. The exception undoes the candidates already handled in this call.
            if (db::scalarInt(tr,
                              QStringLiteral("Select Count(*) from Competitors where Recstatus=1 and CompID=:CID and "
                                             "CompetitorID=:CmpID and GroupNo=:GNO"),
                              {compId, id, target}) > 0)
                throw EPYCException(ApplyTerminology(QStringLiteral("This team has already been promoted, please try again.")));
            // A removed row is switched back on with the numbers it had, so no second row arises
            // for the same competitor and group, and the insert is skipped.
            if (db::scalarInt(tr,
                              QStringLiteral("Select Count(*) from Competitors where Recstatus<>1 and CompID=:CID and "
                                             "CompetitorID=:CmpID and GroupNo=:GNO"),
                              {compId, id, target}) > 0) {
                db::exec(tr,
                         QStringLiteral("Update Competitors Set Recstatus=1 where CompID=:CID and CompetitorID=:CmpID "
                                        "and GroupNo=:GNO"),
                         {compId, id, target});
                continue;
            }
            // Asked anew for each inserted candidate, because the row just added has taken a
            // number.
            const int number = fixtures::FirstFreeCompetitorNo(tr, compId, required, stage, level);
            // In the finals the number serves for the group as well; in a level, -1 marks a
            // competitor still waiting for its place in a pool.
            db::exec(tr,
                     QStringLiteral("Insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, "
                                    "GroupCompetitorNo, Recstatus) values (:C, :ID, :G, :N, :GN, 1)"),
                     {compId, id, target, number, finals ? number : -1});
        }
        // Reactivated rows are counted along with new ones.
        return int(candidateIds.size());
    });
}

// Overwrites whatever name is there, and does nothing when the pool has no row.
void SetPoolName(db::Connection &conn, int compId, int groupNo, const QString &name)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Update CompGroups Set GroupName=:N where CompID=:C and GroupNo=:G"),
                 {name, compId, groupNo});
    });
}

void SetPoolName(db::Connection &conn, int compId, int groupNo, const QString &name, const QVariant &read)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // "is not distinct from" treats two nulls as equal, where a plain = would never match a
        // pool that had no name when it was read. The old value is a QVariant so that it can carry
        // that null.
        db::Query q(tr, QStringLiteral("Update CompGroups Set GroupName=:N where CompID=:C and GroupNo=:G and "
                                       "GroupName is not distinct from :OLD"));
        q.setParams({name, compId, groupNo, read});
        db::executeGuardedWrite(q, QStringLiteral("COMPGROUPS"));
    });
}

} // namespace pennant::competitions
