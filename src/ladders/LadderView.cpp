/*
 * Supplies the data side of the ladder view: which stage of a competition to show, the SQL for it,
 * and the changes a user can make to it. A competition record is read first and turned into a
 * TLadderStage, whose group range, round limits and flags then steer the select, the group chooser
 * and the rebuilds. Edits check the user's rights before they touch a row, and several come in
 * pairs where the connection form opens an action around the transaction form. The rest builds
 * plain text reports of a team's results and the queries for ladder adjustments, notes and team
 * games.
 */
#include "ladders/LadderView.h"

#include "core/EPYCException.h"
#include "core/Rights.h"
#include "core/RecordNames.h"
#include "core/Terminology.h"
#include "core/WaitProgress.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/MatchRounds.h"
#include "ladders/StatsModule.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/db/Statements.h>

#include <QDate>
#include <QHash>

namespace pennant {

namespace {

QString words(const QString &text)
{
    return ApplyTerminology(text);
}

// WriteRefusal answers with an empty text when the edit is allowed. A refusal is thrown, so
// callers can go straight on to their update.
void checkEditRight(const TUserRights &rights)
{
    if (const QString refusal = WriteRefusal(rights, NoArea, wkEdit); !refusal.isEmpty())
        throw EPYCException(words(refusal));
}

// Null reads as 0, so callers can't tell an empty column from a stored 0. For a match's winner
// both mean that nobody won.
int intValue(const db::Query &q, const char *name)
{
    const QVariant v = q.asVariant(QString::fromLatin1(name));
    return v.isNull() ? 0 : v.toInt();
}

double doubleValue(const db::Query &q, const char *name)
{
    const QVariant v = q.asVariant(QString::fromLatin1(name));
    return v.isNull() ? 0.0 : v.toDouble();
}

QString textValue(const db::Query &q, const char *name)
{
    return q.asVariant(QString::fromLatin1(name)).toString();
}

int groupRounds(db::Transaction &tr, int compId, int groupNo)
{
    return fixtures::GetGroupNumRounds(tr, compId, groupNo);
}

} // namespace

// A competition that doesn't exist is no error here: the result then carries the id and the
// defaults of TLadderComp for the rest. Null numbers come back as 0 and a null finals flag as
// false.
TLadderComp ReadLadderComp(db::Connection &conn, int compId)
{
    TLadderComp c;
    c.compId = compId;
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select * from Comp Where Comp_ID=:CompID"));
        q.setParam(QStringLiteral("CompID"), compId);
        q.open();
        if (!q.eof()) {
            c.ladderId = intValue(q, "LADDER_ID");
            c.ladderName = textValue(q, "LADDER_NAME");
            c.compStyle = intValue(q, "COMPSTYLE");
            c.numRounds = intValue(q, "NUM_ROUNDS");
            c.intermediateLevels = intValue(q, "INTERMEDIATELEVELS");
            c.finalsDrawnUp = textValue(q, "FINALS_DRAWN_UP") == QLatin1String("T");
            c.finalsCompType = intValue(q, "FINALSCOMPTYPE");
            c.sportId = intValue(q, "SPORT_ID");
        }
        q.close();
        return c;
    });
}

// The ladder of a competition shown without pools, kept under group number -1. As filtered is off,
// LadderViewSelect adds no group condition and the group range goes unused there.
TLadderStage WholeLadderStage(db::Connection &conn, const TLadderComp &comp)
{
    TLadderStage s;
    s.kind = TLadderStageKind::Whole;
    s.startGroup = s.endGroup = -1;
    s.groupKey = 0;
    s.minRound = 1;
    s.maxRound = db::readOnly(conn, [&](db::Transaction &tr) { return MaxPlayedRound(tr, comp.compId, -1); });
    // Rounds played beyond the competition's own number are cut off: with 18 rounds set and 20
    // played, the view stops at 18.
    if (comp.numRounds < s.maxRound)
        s.maxRound = comp.numRounds;
    s.chooserVisible = false;
    s.filtered = false;
    return s;
}

// The pools of the first stage. With four pools the range is 0 to 4, where 0 stands for the stage
// itself and the pools are 1 to 4; loops over the pools therefore begin at startGroup + 1. A
// groupKey of 0 opens the stage with its pools together.
TLadderStage InitialLadderStage(db::Connection &conn, const TLadderComp &comp)
{
    TLadderStage s;
    s.kind = TLadderStageKind::Initial;
    s.startGroup = 0;
    s.endGroup = fixtures::CountCompGroups(conn, comp.compId, QLatin1Char('I'), 0);
    s.groupKey = 0;
    s.minRound = 1;
    s.maxRound = fixtures::GetPhaseLastPlayedRound(conn, comp.compId, 1);
    s.chooserVisible = true;
    s.filtered = true;
    return s;
}

// Level n keeps its pools from n * 100 + 1 on. Level 2 with three pools gives the range 200 to 203
// and the key 200. The phase number passed for the last round is n + 1, because the initial stage
// is phase 1.
TLadderStage PromotionalLadderStage(db::Connection &conn, const TLadderComp &comp, int n)
{
    TLadderStage s;
    s.kind = TLadderStageKind::Promotional;
    s.startGroup = n * 100;
    s.endGroup = n * 100 + fixtures::CountCompGroups(conn, comp.compId, QLatin1Char('P'), n);
    s.groupKey = n * 100;
    s.minRound = 1;
    s.chooserVisible = true;
    s.filtered = true;
    // Looks at the level's first pool only. Until that pool has played round 2 there is just round
    // 1 to show, so the round is fixed. maxRound is 1 here even when nothing has been played,
    // which means the rebuilds don't take this stage for one without a ladder.
    if (fixtures::GetLastPlayedRound(conn, comp.compId, n * 100 + 1) < 2) {
        s.maxRound = 1;
        s.roundReadOnly = true;
    } else {
        s.maxRound = fixtures::GetPhaseLastPlayedRound(conn, comp.compId, n + 1);
    }
    return s;
}

// The final is the single group 1001, so there is nothing to choose from. The rows are still
// filtered by group, to keep those of the earlier stages out, and are sorted by posn because the
// chooser is hidden.
TLadderStage FinalLadderStage(db::Connection &conn, const TLadderComp &comp)
{
    TLadderStage s;
    s.kind = TLadderStageKind::Final;
    s.startGroup = s.endGroup = 1001;
    s.groupKey = 1001;
    s.minRound = 1;
    s.maxRound = fixtures::GetLastPlayedRound(conn, comp.compId, 1001);
    s.chooserVisible = false;
    s.filtered = true;
    return s;
}

// Picks the latest stage worth opening, testing from the end of the competition backwards. Only
// style 3 has stages; other styles get the whole ladder. The message pointer may be null and is
// written only when the finals exist but have no ladder.
TLadderStage OpeningLadderStage(db::Connection &conn, const TLadderComp &comp, QString *message)
{
    if (comp.compStyle != 3)
        return WholeLadderStage(conn, comp);
    // Finals that are drawn up but still lack their teams don't count, and the tests for the
    // earlier stages decide instead.
    if (comp.finalsDrawnUp && !fixtures::FinalsTeamsUnset(conn, comp.compId)) {
        if (comp.finalsCompType == 3)
            return FinalLadderStage(conn, comp);
        if (message)
            *message = QStringLiteral("There are no ladders for the final group because it is a knockout "
                                      "competition. The ladders from earlier rounds will be displayed.");
        return InitialLadderStage(conn, comp);
    }
    // A promotional level is opened only when the first stage is complete and group 101 has a
    // played round. Otherwise its ladder would be empty while the initial one has results. Opening
    // goes to level 1 at most.
    if (comp.intermediateLevels != 0 && fixtures::IsStageComplete(conn, comp.compId, 0)
        && fixtures::GetLastPlayedRound(conn, comp.compId, 101) > 0)
        return PromotionalLadderStage(conn, comp, 1);
    return InitialLadderStage(conn, comp);
}

// The lower limit is applied last and so wins when the limits cross. With nothing played, maxRound
// 0 and minRound 1, a wanted round 5 first becomes 0 and then 1.
int ClampLadderRound(const TLadderStage &stage, int round)
{
    if (round > stage.maxRound)
        round = stage.maxRound;
    if (round < stage.minRound)
        round = stage.minRound;
    return round;
}

// Takes the four lines of the per-round builder and adapts the last two. The caller always binds
// :compid and :roundNo, and :StartGroup and :EndGroup only for a filtered stage.
QString LadderViewSelect(const QStringList &builderLines, const TLadderStage &stage)
{
    QStringList lines = builderLines;
    // The lines are reached by index below, so a shorter list is filled up with empty ones first.
    while (lines.size() < 4)
        lines << QString();
    // GroupPosition starts again in each pool, so it gives a usable order only while one pool is
    // on show. With several pools together, or with no chooser, posn orders the rows.
    const bool byGroupPosition = stage.filtered && stage.chooserVisible && !stage.allPools();
    // The template's own sort is dropped in favour of the stored positions, so a row moved with
    // MoveUpDown stays where the user put it.
    lines[3] = byGroupPosition ? QStringLiteral("order by GroupPosition") : QStringLiteral("order by posn");
    if (stage.filtered)
        lines[2] += QStringLiteral(" and (l.GroupNo between :StartGroup and :EndGroup)");
    return lines.join(QLatin1Char('\n'));
}

// Lists the stage's pools and, when the range holds more than one number, a row for all of them.
// That row has number 0 at every stage, and "Order by 1" puts it ahead of the pools.
QString LadderGroupChooserSelect(const TLadderStage &stage, const QString &allPoolsText)
{
    QString sql = QStringLiteral("Select GroupNo,GroupName from CompGroups\nwhere CompID=:CompID\n"
                                 "and GroupNo Between :StartGroup and :EndGroup");
    if (stage.startGroup != stage.endGroup) {
        QString quoted = allPoolsText;
        // The text goes into a quoted SQL literal, where a single quote has to be doubled: "Toutes
        // l'une" becomes "Toutes l''une".
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        // RDB$DATABASE is Firebird's one-row system table, so this select adds exactly one row.
        sql += QStringLiteral("\nUnion Select Cast('0' as Integer) GroupNo,Cast('%1' as Varchar(50)) GroupName "
                              "from RDB$DATABASE")
                   .arg(quoted);
    }
    return sql + QStringLiteral("\nOrder by 1");
}

bool MoveUpDown(db::Connection &conn, const TUserRights &rights, int compId, int round, const QList<TLadderViewRow> &rows,
                int index, int direction)
{
    return db::inAction(conn, [&](db::Transaction &tr) {
        return MoveUpDown(tr, rights, compId, round, rows, index, direction);
    });
}

// Swaps a row with its neighbour, direction -1 being towards position 1 and 1 away from it. A
// neighbour in the same pool is preferred; without one, the row next to it in the overall order is
// used. Returns false, with nothing written, for a bad index or direction or when there is no
// neighbour. The rights check comes first, so a refused user gets the exception even then. The
// positions are taken from rows, which must therefore match what is stored.
bool MoveUpDown(db::Transaction &tr, const TUserRights &rights, int compId, int round,
                const QList<TLadderViewRow> &rows, int index, int direction)
{
    checkEditRight(rights);
    if (index < 0 || index >= rows.size() || (direction != -1 && direction != 1))
        return false;
    const TLadderViewRow r = rows.at(index);
    const int d = direction;
    // Points into rows, which stays unchanged for the whole call. It is also the later sign that a
    // pool neighbour was found.
    const TLadderViewRow *q = nullptr;
    if (r.groupNo != -1)
        for (const TLadderViewRow &x : rows)
            if (x.groupNo == r.groupNo && x.groupPosition == r.groupPosition + d) {
                q = &x;
                break;
            }
    const TLadderViewRow *p = q;
    // Reached by rows outside the pools and by the first or last row of a pool. The first row of a
    // pool moving up thus changes places with the row above it from another pool, if rows contains
    // one.
    if (!p) {
        const bool atEnd = (r.posn == 1 && d == -1) || (r.posn == rows.size() && d == 1);
        if (!atEnd)
            for (const TLadderViewRow &x : rows)
                if (x.posn == r.posn + d) {
                    p = &x;
                    break;
                }
    }
    // A neighbour that is the same team in the same group would match the same stored row, and the
    // swap would overwrite itself.
    if (!p || (p->teamId == r.teamId && p->groupNo == r.groupNo))
        return false;

    const QString where = QStringLiteral(" where roundNo=:Rnd and CompID=:CID and GroupNo=:GNo and TeamID=:TID "
                                         "and IncludeInLadder='T'");
    // Sets one column (the query's :V) of a team's row of the shown round.
    const auto setRow = [&](db::Query &query, const TLadderViewRow &row, int value) {
        query.setParam(QStringLiteral("V"), value);
        query.setParam(QStringLiteral("Rnd"), round);
        query.setParam(QStringLiteral("CID"), compId);
        query.setParam(QStringLiteral("GNo"), row.groupNo);
        query.setParam(QStringLiteral("TID"), row.teamId);
        query.execute();
    };
    db::Query posn(tr, QStringLiteral("Update Ladders2 Set Posn=:V") + where);
    // The moving row is parked at 0 so that the two rows never share a position between the
    // updates, which also keeps each update's effect on its own row. Pool neighbours may be
    // further apart in the overall order: positions 5 and 2 are set as 0, then 5 for the other
    // row, then 2 for the moving one.
    setRow(posn, r, 0);
    setRow(posn, *p, r.posn);
    setRow(posn, r, p->posn);
    // The position within the pool changes only when the partner came from the same pool. In a
    // swap across pools both rows keep their GroupPosition.
    if (r.groupNo != -1 && q) {
        db::Query gp(tr, QStringLiteral("Update Ladders2 Set GroupPosition=:V") + where);
        setRow(gp, r, 0);
        setRow(gp, *q, r.groupPosition);
        setRow(gp, r, r.groupPosition + d);
    }
    return true;
}

void HideLadderRow(db::Connection &conn, const TUserRights &rights, int compId, int teamId, int groupNo, int round)
{
    db::inAction(conn, [&](db::Transaction &tr) { HideLadderRow(tr, rights, compId, teamId, groupNo, round); });
}

// Clears the flag for one team in one group and one round. The row stays stored but drops out of
// the ladder selects, which ask for IncludeInLadder='T'. The rows below aren't renumbered, so the
// positions keep a gap.
void HideLadderRow(db::Transaction &tr, const TUserRights &rights, int compId, int teamId, int groupNo, int round)
{
    checkEditRight(rights);
    db::Query q(tr, QStringLiteral("Update Ladders2 Set IncludeInLadder='F' where CompID=:CID and TeamID=:TID "
                                   "and GroupNo=:GNo and RoundNo=:Rnd"));
    q.setParam(QStringLiteral("CID"), compId);
    q.setParam(QStringLiteral("TID"), teamId);
    q.setParam(QStringLiteral("GNo"), groupNo);
    q.setParam(QStringLiteral("Rnd"), round);
    q.execute();
}

// Rebuilds the round on show for just the groups the stage displays, and returns the text to tell
// the user. The pools are rebuilt inside one action. Rights are checked before the stage is looked
// at.
QString RebuildShownRound(TStatsModule &stats, const TUserRights &rights, const TLadderStage &stage, int compId,
                          int round)
{
    CheckWrite(rights, raLadders, wkAll, words(LadderRebuildRefusal));
    if (stage.maxRound == 0)
        return NoLadderYet;
    return db::inAction(stats.connection(), [&](db::Transaction &tr) -> QString {
        if (stage.onePool()) {
            // For a chosen pool, too few rounds is an answer to the user. When all pools are
            // shown, a shorter pool is merely skipped further down.
            if (round > groupRounds(tr, compId, stage.groupKey))
                return PoolTooFewRounds;  // nothing written yet
            stats.RebuildLadder(tr, compId, round, stage.groupKey, false);
        } else if (stage.chooserVisible) {
            // Starts after startGroup because that number is the stage's key and no pool: the
            // range 200 to 203 rebuilds 201, 202 and 203. With round 6 on show, a pool that has
            // five rounds is left as it is.
            for (int g = stage.startGroup + 1; g <= stage.endGroup; ++g)
                if (groupRounds(tr, compId, g) >= round)
                    stats.RebuildLadder(tr, compId, round, g, false);
        } else if (stage.kind == TLadderStageKind::Final) {
            stats.RebuildLadder(tr, compId, round, 1001, false);
        } else {
            stats.RebuildLadder(tr, compId, round, -1, false);
        }
        return QStringLiteral("Ladder rebuilt");
    });
}

// Rebuilds rounds 1 to maxRound in ascending order, all inside one action, for the groups the
// stage displays. It differs from RebuildShownRound in passing true as the last argument of
// RebuildLadder.
QString RebuildAllShownRounds(TStatsModule &stats, const TUserRights &rights, const TLadderStage &stage, int compId,
                              WaitProgress *progress)
{
    CheckWrite(rights, raLadders, wkAll, words(LadderAreaRefusal));
    if (stage.maxRound == 0)
        return NoLadderYet;
    // Stands in when the caller wants no progress display, so the loop can report without testing
    // for null. It has to live as long as the reference to it.
    NullWaitProgress none;
    WaitProgress &wait = progress ? *progress : none;
    wait.setRange(stage.maxRound);
    db::inAction(stats.connection(), [&](db::Transaction &tr) {
        const bool final = stage.kind == TLadderStageKind::Final;
        for (int i = 1; i <= stage.maxRound; ++i) {
            wait.setLine(0, words(QStringLiteral("Rebuilding round %1 of %2 ..... Please wait")).arg(i).arg(stage.maxRound));
            wait.processEvents();
            // Both the whole ladder and the final hide the chooser, so the final has to be
            // excluded here to keep it from being rebuilt as group -1.
            if (!stage.chooserVisible && !final) {
                stats.RebuildLadder(tr, compId, i, -1, true);
            } else if (stage.groupKey > 0 && !stage.allPools()) {
                wait.setLine(1, stage.groupKey == 1001 ? words(QStringLiteral("Final Group"))
                                                       : QStringLiteral("Group %1").arg(stage.groupKey));
                stats.RebuildLadder(tr, compId, i, stage.groupKey, true);
            } else {
                // Reached with all pools on show. Pools differ in length, so each round asks again
                // which of them still have one: a pool of five rounds is passed over from round 6
                // on.
                for (int g = stage.startGroup + 1; g <= stage.endGroup; ++g) {
                    wait.setLine(1, words(QStringLiteral("Group")) + QStringLiteral(" %1").arg(g));
                    if (groupRounds(tr, compId, g) >= i)
                        stats.RebuildLadder(tr, compId, i, g, true);
                }
            }
            wait.setPosition(i);
        }
    });
    return QStringLiteral("All Ladders for this competition are rebuilt");
}

// Lists a team's ladder rows from the other competitions, by round. RoundNo, CompID and GroupNo of
// the chosen row are what AdoptLadderRowAsAdjustment takes as round2, comp2 and group2.
QString OtherLadderRowsSelect()
{
    return QStringLiteral("Select RoundNo,c.Name,Played,Won,Drawn,Lost,Points,Percentage,CompID,GroupNo from Ladders2 l "
                          "join comp c on c.Comp_ID=l.CompID where l.TeamID=:TeamID and l.CompID<>:CompID order by 1");
}

void AdoptLadderRowAsAdjustment(db::Connection &conn, int teamId, int compId, int round, int groupNo, int comp2,
                                int round2, int group2)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        AdoptLadderRowAsAdjustment(tr, teamId, compId, round, groupNo, comp2, round2, group2);
    });
}

// Copies one ladder row into the adjustments of another competition without fetching it. teamId,
// comp2, round2 and group2 name the source; compId, round and groupNo are where it goes. If the
// source doesn't exist, nothing is inserted and no error is raised. The ladder itself isn't
// recalculated here; RebuildAdjustedLadder does that.
void AdoptLadderRowAsAdjustment(db::Transaction &tr, int teamId, int compId, int round, int groupNo, int comp2,
                                int round2, int group2)
{
    // The two column lists are matched by place and not by name, and some names differ, such as
    // Penalty_Points and PenaltyPoints. A column added to one list needs its partner at the same
    // place in the other.
    db::Query q(tr, QStringLiteral(
                        "Insert into LaddAdj (Team_ID,Comp_ID,Played,Won,Lost,Drawn,Byes,Forfeits,Penalty_Points,For_,"
                        "Against,Points,Innings_For,Innings_Agst,For2,Against2,RoundNo,BonusPoints,ForfeitWins,GroupNo,"
                        "WDLRecord) Select TeamID,:CompID,Played,Won,Lost,Drawn,Byes,Forfeits,PenaltyPoints,For_,"
                        "Against,Points,InningsFor,InningsAgst,For2,Against2,:Rnd,BonusPoints,ForfeitWins,:GNo,"
                        "WDLRecord from Ladders2 where TeamID=:TID and CompID=:C2 and RoundNo=:R2 and GroupNo=:G2"));
    q.setParam(QStringLiteral("CompID"), compId);
    q.setParam(QStringLiteral("Rnd"), round);
    q.setParam(QStringLiteral("GNo"), groupNo);
    q.setParam(QStringLiteral("TID"), teamId);
    q.setParam(QStringLiteral("C2"), comp2);
    q.setParam(QStringLiteral("R2"), round2);
    q.setParam(QStringLiteral("G2"), group2);
    q.execute();
}

// Recalculates one group's ladder from round 1 to its last played round, so that an adjustment
// shows in each of them. The last round comes from the matches, not from a stage, as this can be
// called without the ladder view.
void RebuildAdjustedLadder(TStatsModule &stats, const TUserRights &rights, int compId, int groupNo,
                           const QString &compName, WaitProgress *progress)
{
    CheckWrite(rights, raLadders, wkAll, words(LadderRebuildRefusal));
    db::inAction(stats.connection(), [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select Max(RoundNo) from Matches where Comp_ID=:CID and GroupNo=:GNO and Played='T'"));
        q.setParam(QStringLiteral("CID"), compId);
        q.setParam(QStringLiteral("GNO"), groupNo);
        q.open();
        // Max over no rows still returns one row, holding null, so testing for eof alone isn't
        // enough. Null becomes 0, and a group without a played match is left untouched.
        const int last = q.eof() || q.asVariant(0).isNull() ? 0 : q.asVariant(0).toInt();
        q.close();
        if (last <= 0)
            return;
        NullWaitProgress none;
        WaitProgress &wait = progress ? *progress : none;
        wait.setLine(0, words(QStringLiteral("Rebuilding ladder for %1")).arg(compName));
        wait.setRange(last);
        for (int i = 1; i <= last; ++i) {
            wait.setLine(1, words(QStringLiteral("Round %1 of %2")).arg(i).arg(last));
            wait.processEvents();
            stats.RebuildLadder(tr, compId, i, groupNo, false);
            wait.setPosition(i);
        }
    });
}

// Writes one line for each of the team's matches up to the round, under a heading and a blank
// line. compId only serves to find the record status: the matches come from all competitions with
// that status, which is why each line ends with the competition's name.
QStringList ResultsToDateLines(db::Connection &conn, int compId, int teamId, int groupNo, int round,
                               const QString &teamLadderName, const QString &headerLabel)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // All team names are loaded once, so that naming the opponent in the loop needs no query
        // per match.
        QHash<int, QString> names;
        {
            db::Query t(tr, QStringLiteral("Select Team_ID,Name from Teams"));
            for (t.open(); !t.eof(); t.next())
                names.insert(intValue(t, "TEAM_ID"), textValue(t, "NAME"));
        }
        int status = 0;
        {
            db::Query s(tr, QStringLiteral("Select Recstatus from Comp where Comp_ID=:CID"));
            s.setParam(QStringLiteral("CID"), compId);
            s.open();
            status = s.eof() ? 0 : intValue(s, "RECSTATUS");
        }
        // The group number selects the whole stage it belongs to, not just that pool: 3 gives
        // groups below 100, 104 gives 100 to 200, and 1001 gives those above 1000.
        QString stage;
        if (groupNo == -1)
            stage = QStringLiteral("and m.GroupNo=-1");
        else if (groupNo >= 1 && groupNo <= 100)
            stage = QStringLiteral("and m.GroupNo<100");
        else if (groupNo >= 101 && groupNo <= 199)
            stage = QStringLiteral("and (m.GroupNo between 100 and 200)");
        else if (groupNo > 1000)
            stage = QStringLiteral("and m.GroupNo>1000");
        db::Query m(tr, QStringLiteral("Select c.Name,m.Match_ID,m.Comp_ID,m.RoundNo,m.GroupNo,m.Team_1,m.Team_2,m.Winner,"
                                       "m.Forfeit,m.Played,m.ResultDesc1,m.ResultDesc2\n"
                                       "from Matches m,Comp c where (m.Team_1=:T\nor m.Team_2=:T)\n"
                                       "and m.RoundNo<=:Rnd\nand m.Comp_ID=c.Comp_ID and c.Recstatus=:S\n")
                            + stage + QStringLiteral("\norder by m.Comp_ID ASC,m.RoundNo ASC"));
        m.setParam(QStringLiteral("T"), teamId);
        m.setParam(QStringLiteral("Rnd"), round);
        m.setParam(QStringLiteral("S"), status);

        QStringList lines;
        lines << words(QStringLiteral("Game Record for")) + QLatin1Char(' ') + teamLadderName + QStringLiteral(" (")
                     + headerLabel + QLatin1Char(')');
        lines << QString();
        for (m.open(); !m.eof(); m.next()) {
            const int r = intValue(m, "ROUNDNO");
            // Single-digit rounds get an extra space so that the colons line up under those of
            // rounds 10 to 99.
            QString line = words(QStringLiteral("Round")) + QLatin1Char(' ') + QString::number(r)
                           + (r > 9 ? QStringLiteral(" : ") : QStringLiteral("  : "));
            const int t1 = intValue(m, "TEAM_1");
            const int t2 = intValue(m, "TEAM_2");
            // A negative team number marks a bye. There is no opponent or result to print, so the
            // line ends here.
            if (t1 < 0 || t2 < 0) {
                lines << line + words(QStringLiteral("Bye"));
                continue;
            }
            const int winner = intValue(m, "WINNER");
            const bool forfeit = textValue(m, "FORFEIT") == QLatin1String("T");
            const bool notPlayed = textValue(m, "PLAYED") == QLatin1String("F");
            const bool first = t1 == teamId;
            // This test has to come first: an unplayed match has no winner and would otherwise be
            // reported as drawn.
            if (notPlayed) {
                line += words(QStringLiteral("vs")) + QLatin1Char(' ');
            } else if (winner == teamId) {
                line += words(first && forfeit ? QStringLiteral("won on forfeit from") : QStringLiteral("Defeated"))
                        + QLatin1Char(' ');
            } else if (winner != 0) {
                line += words(first && forfeit ? QStringLiteral("Forfeited to") : QStringLiteral("Lost to"))
                        + QLatin1Char(' ');
            } else if (first && forfeit) {
                line += QLatin1Char('\t') + words(QStringLiteral("double forfeit with")) + QLatin1Char(' ');
            } else {
                line += words(QStringLiteral("Drew with")) + QLatin1Char(' ');
            }
            // The opponent is the other side, while the result text is the one written from this
            // team's side. An opponent missing from the names gives an empty name.
            line += names.value(first ? t2 : t1) + QLatin1Char(' ')
                    + textValue(m, first ? "RESULTDESC1" : "RESULTDESC2") + QStringLiteral("  (") + textValue(m, "NAME")
                    + QLatin1Char(')');
            lines << line;
        }
        m.close();
        return lines;
    });
}

// Lists, for each team given, its matches against the others in the list, followed by its totals.
// All data is read first and the text is built after the transaction ends. A match appears under
// both of its teams: with teams 5, 8 and 9, a match of 5 against 8 counts once for 5 and once for
// 8.
QStringList HeadToHeadLines(db::Connection &conn, int compId, const QList<int> &teams)
{
    struct Match
    {
        QString team1, team2, compName, desc1, desc2;
        int t1 = 0, t2 = 0, winner = 0, round = 0, sport = 0;
        bool played = false;
        QDate date;
        double score1 = 0, score2 = 0, total1 = 0, total2 = 0;
    };
    QList<Match> matches;
    QHash<int, QString> teamNames;
    QString compName;
    db::readOnly(conn, [&](db::Transaction &tr) {
        // An empty list would produce "in ()", which isn't valid SQL. In that case the loop below
        // has no teams either, and the result is empty.
        if (!teams.isEmpty()) {
            QStringList ids;
            for (int t : teams)
                ids << QString::number(t);
            const QString list = ids.join(QLatin1Char(','));
            // Both sides must be in the list, so matches against outside teams don't count. The
            // outer joins keep a match whose team has no record; its name is then empty.
            db::Query q(tr, QStringLiteral("Select t1.Name as Team1,t2.Name as Team2,m.*,c.Sport_ID,c.Name as CompName "
                                           "from Matches m join Comp c on m.Comp_ID=c.Comp_ID left outer join teams t1 on "
                                           "(t1.Team_ID=m.Team_1) left outer join teams t2 on (t2.Team_ID=m.Team_2) where "
                                           "m.Recstatus=1 and m.Team_1 in (%1) and m.Team_2 in (%1) and m.Comp_ID=:CID "
                                           "order by m.Match_Date ASC")
                                    .arg(list));
            q.setParam(QStringLiteral("CID"), compId);
            for (q.open(); !q.eof(); q.next()) {
                Match m;
                m.team1 = textValue(q, "TEAM1");
                m.team2 = textValue(q, "TEAM2");
                m.compName = textValue(q, "COMPNAME");
                m.desc1 = textValue(q, "RESULTDESC1");
                m.desc2 = textValue(q, "RESULTDESC2");
                m.t1 = intValue(q, "TEAM_1");
                m.t2 = intValue(q, "TEAM_2");
                m.winner = intValue(q, "WINNER");
                m.round = intValue(q, "ROUNDNO");
                m.sport = intValue(q, "SPORT_ID");
                m.played = textValue(q, "PLAYED") == QLatin1String("T");
                m.date = q.asVariant(QStringLiteral("MATCH_DATE")).toDate();
                m.score1 = doubleValue(q, "TEAM_1_SCORE");
                m.score2 = doubleValue(q, "TEAM_2_SCORE");
                m.total1 = doubleValue(q, "TEAM1_TOTAL_PTS");
                m.total2 = doubleValue(q, "TEAM2_TOTAL_PTS");
                matches << m;
            }
            db::Query n(tr, QStringLiteral("Select Team_ID,Name from Teams where Team_ID in (%1)").arg(list));
            for (n.open(); !n.eof(); n.next())
                teamNames.insert(intValue(n, "TEAM_ID"), textValue(n, "NAME"));
        }
        if (matches.isEmpty()) {
            // Teams that never met: the heading names the competition itself.
            compName = CompetitionName(tr, compId).value_or(QString());
        } else {
            compName = matches.first().compName;
        }
    });

    QStringList lines;
    // Declared outside the loop over the teams, so a team without matches prints its totals in the
    // format left by the team before it.
    int decimals = 0; // the last format used: "0", or "0.0" for cricket
    for (int x : teams) {
        int wins = 0, losses = 0, draws = 0, unplayed = 0;
        double pointsFor = 0, pointsAgainst = 0;
        lines << compName + QStringLiteral(" - Head to Head Analysis");
        lines << QString();
        lines << words(QStringLiteral("Games played by")) + QLatin1Char(' ') + teamNames.value(x);
        lines << QString();
        for (const Match &m : matches) {
            const bool first = m.t1 == x;
            if (!first && m.t2 != x)
                continue;
            const int other = first ? m.t2 : m.t1;
            QString line = words(QStringLiteral("Round")) + QLatin1Char(' ') + QString::number(m.round)
                           + QLatin1Char(' ') + m.date.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ');
            // Sport 7 adds up the total points columns and prints one decimal. Other sports add up
            // the scores and print whole numbers.
            if (m.sport == 7) {
                decimals = 1;
                pointsFor += first ? m.total1 : m.total2;
                pointsAgainst += first ? m.total2 : m.total1;
            } else {
                decimals = 0;
                // Added before the result is judged, so any score stored for an unplayed match is
                // part of the totals too.
                pointsFor += first ? m.score1 : m.score2;
                pointsAgainst += first ? m.score2 : m.score1;
            }
            QString phrase;
            if (m.winner == x) {
                phrase = words(QStringLiteral("def"));
                ++wins;
            } else if (m.winner == other && other != 0) {
                phrase = words(QStringLiteral("Lost to"));
                ++losses;
            } else if (m.winner != 0) {
                phrase = words(QStringLiteral("vs"));
                ++unplayed;
            } else if (!m.played) {
                phrase = words(QStringLiteral("vs"));
                ++unplayed;
            } else {
                phrase = words(QStringLiteral("Drew with"));
                ++draws;
            }
            line += QLatin1Char(' ') + phrase + QLatin1Char(' ') + (first ? m.team2 : m.team1) + QLatin1Char(' ')
                    + (first ? m.desc1 : m.desc2);
            lines << line;
        }
        lines << words(QStringLiteral("Wins")) + QStringLiteral(": ") + QString::number(wins) + QLatin1Char(' ')
                     + words(QStringLiteral("Losses")) + QStringLiteral(": ") + QString::number(losses)
                     + QLatin1Char(' ') + words(QStringLiteral("Draws")) + QStringLiteral(": ")
                     + QString::number(draws) + QLatin1Char(' ') + words(QStringLiteral("Unplayed"))
                     + QStringLiteral(": ") + QString::number(unplayed);
        lines << words(QStringLiteral("Total Points For")) + QStringLiteral(": ")
                     + QString::number(pointsFor, 'f', decimals) + QLatin1Char(' ')
                     + words(QStringLiteral("Total Points Against")) + QStringLiteral(": ")
                     + QString::number(pointsAgainst, 'f', decimals);
        lines << QString();
        lines << QString(60, QLatin1Char('_'));
    }
    return lines;
}

// Filter 1 lists competitions with record status 1, filter 2 those with status 0, and any other
// value both. Style 2 is always left out. The union adds a row with id 0 for all competitions,
// whose text the caller binds as :AllText. The sort is on the third column, the ladder name, so
// that row stands wherever its text falls in the order.
QString AdjustmentCompsSelect(int compFilter)
{
    const QString filter = compFilter == 1   ? QStringLiteral("and RecStatus =1")
                           : compFilter == 2 ? QStringLiteral("and RecStatus =0")
                                             : QStringLiteral("and RecStatus in (0,1)");
    return QStringLiteral("Select Comp_ID,Name,Ladder_Name\nFrom Comp\nwhere CompStyle<>2\n") + filter
           + QStringLiteral("\nUnion\nSelect 0,Cast(:AllText as Varchar(50)),Cast(:AllText as Varchar(60)) "
                            "from RDB$DATABASE\nOrder By 3");
}

// The :CompID parameter exists only when oneComp is true, so the caller must bind it in that case
// alone. The sort is by team name, the first column.
QString AdjustmentsSelect(bool oneComp)
{
    QString sql = QStringLiteral("Select T.Name AS TeamName,C.Name AS CompName,L.* \nFrom Laddadj L\n"
                                 "join Teams T on T.Team_ID = L.Team_ID and t.Recstatus in (0,1)\n"
                                 "Join Comp C on C.Comp_ID = L.Comp_ID and c.Recstatus in (0,1)\n");
    if (oneComp)
        sql += QStringLiteral("where L.Comp_ID = :CompID\n");
    sql += QStringLiteral("Order by 1 ASC");
    return sql;
}

// The round isn't part of the key, so all adjustments of the team in that competition and group go
// at once. A null in any of the three values deletes nothing, since in SQL a comparison with null
// is never true. The caller commits.
void DeleteLadderAdjustment(db::Transaction &tr, const QVariant &teamId, const QVariant &compId,
                            const QVariant &groupNo)
{
    db::Query q(tr, QStringLiteral("Delete from Laddadj where Team_ID=:T and Comp_ID=:C and GroupNo=:G"));
    q.setParam(QStringLiteral("T"), teamId);
    q.setParam(QStringLiteral("C"), compId);
    q.setParam(QStringLiteral("G"), groupNo);
    q.execute();
}

// Uses the same limits as AdjustmentCompsSelect without a filter, but returns whole records and
// has no row for all competitions.
QString AdjustableCompsSelect()
{
    return QStringLiteral("Select *\nFrom Comp\nwhere CompStyle<>2 and RecStatus in (0,1)\nOrder By Name");
}

// A team is found through its matches, so one without any in the competition isn't offered. The
// join yields a row per match, which distinct reduces to one per team, and Team_ID>0 keeps out the
// numbers that don't stand for a real team.
QString AdjustableTeamsSelect()
{
    return QStringLiteral("Select distinct t.Team_ID,t.Ladder_Name,t.Name\nFrom Teams t\n"
                          "join matches m on (m.Team_1=t.Team_ID or m.Team_2=t.Team_ID)\n"
                          "Where t.Team_ID>0\nand m.Comp_ID = :CompID\nOrder By 2");
}

// Finds adjustments by the same three values that DeleteLadderAdjustment uses, again whatever
// their round.
QString LadderAdjustmentSelect()
{
    return QStringLiteral("Select *\nFrom Laddadj\nWhere  Comp_ID = :CompID\nand Team_ID = :TeamID\n"
                          "and GroupNo=:GroupNo");
}

// The outer join keeps a note whose group has no CompGroups record, as can happen for a ladder
// without pools. GroupName is then null.
QString LadderNotesSelect()
{
    return QStringLiteral("Select l.*,c.Ladder_Name as CompName,g.GroupName\nfrom LadderNotes l\n"
                          "join Comp c on l.CompID=c.Comp_ID\n"
                          "left outer join CompGroups g on (l.GroupNo=g.GroupNo) and (l.CompID=g.CompID)\n"
                          "where l.CompID=:CompID\nand l.RoundNo=:RoundNo\nand l.GroupNo=:GroupNo");
}

// Each match is selected twice, once from either side, so that TeamID, Opponent and Result always
// read from the chosen team's view and one outer condition is enough. The order "6,3,4" means
// team, match date and round; it counts the select columns, so inserting one before them shifts
// it. A missing ground leaves Venue null, but a match with a side that has no team record is
// dropped.
QString TeamGamesSelect()
{
    return QStringLiteral(
        "Select * from (\n"
        "Select m.match_ID,m.Comp_ID,m.Match_Date,m.RoundNo,m.Match_Time,m.Team_1 as TeamID,t2.Name as Opponent,"
        "m.ResultDesc1 as Result,g.Name as Venue,m.Played,m.Include_in_Stats\n"
        "from Matches m\njoin Teams t1 on m.Team_1=t1.Team_ID\njoin Teams t2 on m.Team_2=t2.Team_ID\n"
        "left outer join Grounds g on m.Ground_ID=g.Ground_ID\nwhere m.Recstatus=1 and m.Comp_ID=:CompID\n"
        "union \n"
        "Select m.match_ID,m.Comp_ID,m.Match_Date,m.RoundNo,m.Match_Time,m.Team_2 as TeamID,t1.Name as Opponent,"
        "m.ResultDesc2 as Result,g.Name as Venue,m.Played,m.Include_in_Stats\n"
        "from Matches m\njoin Teams t1 on m.Team_1=t1.Team_ID\njoin Teams t2 on m.Team_2=t2.Team_ID\n"
        "left outer join Grounds g on m.Ground_ID=g.Ground_ID\nwhere m.Recstatus=1 and m.Comp_ID=:CompID\n"
        ") where TeamID=:TeamID\norder by 6,3,4");
}

} // namespace pennant
