/*
 * Brings the last played round, lone byes, ladders and round statistics into line after a result
 * is entered, saved by itself or undone. The transaction overload of RunResultBookkeeping does the
 * main work; the connection overload wraps it in one action, and CountMatchOnLadder builds its
 * input from a stored match. There the order counts: last played round, byes, ladder, round
 * statistics. The bye commands take another way: they process or undo the bye and then let
 * FollowStoredLadders rebuild ladders that already exist.
 */
#include "results/ResultBookkeeping.h"

#include "core/ErrorBox.h"
#include "core/WaitProgress.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/KnockoutProgression.h"
#include "fixtures/MatchRounds.h"
#include "fixtures/RoundDates.h"
#include "ladders/RoundCounts.h"
#include "ladders/StatsModule.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <stdexcept>

namespace pennant::results {

namespace {

// Read before Last_Round_Played is rewritten, so lastRound is the old value to compare with.
// compStyle 2 is a knockout without a ladder; 3 is the style whose rounds are completed group by
// group.
struct CompFacts
{
    int compStyle = 1, competitorType = 1, lastRound = 0, finalsCompType = 0;
    QString finalsDrawnUp;
};

CompFacts readComp(db::Transaction &tr, int compId)
{
    db::Query q(tr, QStringLiteral("Select CompStyle,CompetitorType,Last_Round_Played,FinalsCompType,Finals_Drawn_Up "
                                   "from Comp where Comp_ID=:C"));
    q.setParam(0, compId);
    q.open();
    if (q.eof())
        throw std::runtime_error(QStringLiteral("Competition %1 does not exist").arg(compId).toStdString());
    // The values must follow both the select list and the field order of CompFacts. The flag is
    // trimmed because it is later compared with exactly "T" or "F", which padding would defeat.
    return {q.asInt(0), q.asInt(1), q.asInt(2), q.asInt(3), q.asString(4).trimmed()};
}

// Byes left alone in the round are processed (unless one was just undone).
int processLoneByes(db::Transaction &tr, const TEntryOutcome &o)
{
    // A bye undone in this pass could otherwise be the only game left in its round and be
    // processed again at once.
    if (o.byeUndone || !RoundHasOnlyByesLeft(tr, o.compId, o.roundNo, o.groupNo))
        return 0;
    return ProcessRoundByes(tr, o.compId, o.roundNo, o.groupNo,
                            [&](int matchId) { fixtures::ProcessBye(tr, matchId); });
}

// The result fields are set only after both rebuilds have returned, so a failure in either never
// reports a rebuilt round. The progress window may be null; its events are processed so that the
// new line is painted before the long call.
void rebuildRound(db::Transaction &tr, TStatsModule &stats, int compId, int roundNo, int groupNo,
                  WaitProgress *progress, TBookkeepingResult &r)
{
    if (progress) {
        progress->setLine(0, RebuildingLadderText);
        progress->processEvents();
    }
    stats.RebuildLadderOnward(tr, compId, roundNo, groupNo);
    if (progress) {
        progress->setLine(0, RebuildingRoundStatsText);
        progress->processEvents();
    }
    stats.RebuildRoundStats(tr, compId, groupNo, roundNo);
    r.roundRebuilt = true;
    r.rebuiltRound = roundNo;
    r.rebuiltGroup = groupNo;
}

// The competition's last played round brought up to date from LastRound;
// when it went down, the main group's view deletes the ladder rows after it.
int followCompLastRound(db::Transaction &tr, int compId, int lastRound, bool mainGroup, bool &changed)
{
    // With 8 stored and 7 now found, the main group deletes the ladder rows from round 8 on and 7
    // is stored; with 9 found, only the number is written. A pool match leaves the ladder rows
    // alone here.
    const int maxPlayed = MaxPlayedRound(tr, compId, -1);
    changed = maxPlayed != lastRound;
    if (changed) {
        if (mainGroup && maxPlayed < lastRound)
            db::exec(tr, QStringLiteral("Delete from Ladders2 where CompID=? and RoundNo>?"), {compId, maxPlayed});
        db::exec(tr, QStringLiteral("Update Comp Set Last_Round_Played=? where comp_ID=?"), {maxPlayed, compId});
    }
    return maxPlayed;
}

} // namespace

void FollowLastRoundsPlayed(db::Transaction &tr, int matchId)
{
    int compId = 0, groupNo = -1;
    {
        db::Query q(tr, QStringLiteral("Select Comp_ID, GroupNo from Matches where Match_ID=?"));
        q.setParams({matchId});
        q.open();
        if (q.eof())
            return;
        compId = q.asInt(0);
        groupNo = q.asInt(1);
    }
    db::exec(tr, QStringLiteral("Update CompGroups c Set c.LastRoundPlayed=? where c.CompID=? and c.GroupNo=?"),
             {fixtures::GetGroupLastPlayedRound(tr, compId, groupNo), compId, groupNo});
    // The flag is needed only to make the call. Group numbers below 1 count as the main group, so
    // only their matches may delete ladder rows.
    bool changed = false;
    (void)followCompLastRound(tr, compId, readComp(tr, compId).lastRound, groupNo < 1, changed);
}

TBookkeepingResult CountMatchOnLadder(db::Transaction &tr, TStatsModule &stats, int matchId)
{
    TEntryOutcome o;
    {
        db::Query q(tr, QStringLiteral("Select Comp_ID, RoundNo, GroupNo from Matches where Match_ID=?"));
        q.setParams({matchId});
        q.open();
        if (q.eof())
            return {};
        o.compId = q.asInt(0);
        o.roundNo = q.asInt(1);
        o.groupNo = q.asInt(2);
    }
    // Group numbers below 1 become pool -1, which RunResultBookkeeping tests for as the main
    // group; pool 4 stays 4 and the finals stay 1001.
    o.currentPool = o.groupNo >= 1 ? o.groupNo : -1;
    // Without this flag the bookkeeping would stop after the last played round and neither process
    // byes nor rebuild a ladder.
    o.resultsChanged = true;
    return RunResultBookkeeping(tr, stats, o);
}

TBookkeepingResult RunResultBookkeeping(db::Connection &conn, TStatsModule &stats, const TEntryOutcome &o,
                                        WaitProgress *progress)
{
    return db::inAction(conn, [&](db::Transaction &tr) { return RunResultBookkeeping(tr, stats, o, progress); });
}

TBookkeepingResult RunResultBookkeeping(db::Transaction &tr, TStatsModule &stats, const TEntryOutcome &o,
                                        WaitProgress *progress)
{
    TBookkeepingResult r;
    const CompFacts comp = readComp(tr, o.compId);

    // 1. The last played round.
    r.lastRound = followCompLastRound(tr, o.compId, comp.lastRound, o.currentPool == -1, r.lastRoundChanged);

    // 2. Round completion.
    const bool rounds = comp.competitorType == 1 || (comp.compStyle == 3 && o.currentPool != 1001);
    // Step 1 has run by now even for a cancelled entry; only byes and rebuilding depend on a
    // changed result. Knockouts are left out whatever their competitor type.
    if (rounds && !o.cancelled && o.resultsChanged && comp.compStyle != 2) {
        if (comp.compStyle == 3) {
            r.byesProcessed = processLoneByes(tr, o);
            // With the finals drawn up ("T"), pool 2 may still be rebuilt but pool 1001 only when
            // finalsCompType is 3. A flag that is neither "T" nor "F" allows no rebuild, though
            // the byes have been processed.
            const bool mayRebuild =
                comp.finalsDrawnUp == QLatin1String("F") ||
                (comp.finalsDrawnUp == QLatin1String("T") && (comp.finalsCompType == 3 || o.currentPool < 1000));
            // Asked after the byes, as those just processed can be what completes the round. A
            // round that is still incomplete is rebuilt too when ladders from it on are stored,
            // since the changed result has made them out of date.
            if (mayRebuild && (IsRoundComplete(tr, o.compId, o.roundNo, o.groupNo) ||
                               stats.HasStoredLadderFrom(tr, o.compId, o.roundNo, o.groupNo)))
                rebuildRound(tr, stats, o.compId, o.roundNo, o.groupNo, progress, r);
        } else if (o.currentPool != 1001) {
            r.byesProcessed = processLoneByes(tr, o);
            // Completion is asked for group -1 here, while the stored ladders and the rebuild go
            // by the group of the match itself.
            if (IsRoundComplete(tr, o.compId, o.roundNo, -1) ||
                stats.HasStoredLadderFrom(tr, o.compId, o.roundNo, o.groupNo))
                rebuildRound(tr, stats, o.compId, o.roundNo, o.groupNo, progress, r);
        }
    }
    return r;
}

bool FollowStoredLadders(db::Transaction &tr, TStatsModule &stats, int compId, int roundNo, int groupNo)
{
    if (!stats.HasStoredLadderFrom(tr, compId, roundNo, groupNo))
        return false;
    stats.RebuildLadderOnward(tr, compId, roundNo, groupNo);
    return true;
}

namespace {

// The competition, round and group of a match, and whether its competition
// keeps a ladder (not a knockout); false when the match is not there.
struct MatchPlace
{
    int compId = 0, roundNo = 0, groupNo = -1;
    bool ladder = false;
};

// Leaves p untouched when it returns false. The inner join makes a match without its competition
// count as not there.
bool readMatchPlace(db::Transaction &tr, int matchId, MatchPlace &p)
{
    db::Query q(tr, QStringLiteral("Select m.Comp_ID,m.RoundNo,m.GroupNo,c.CompStyle from Matches m join Comp c on "
                                   "c.Comp_ID=m.Comp_ID where m.Match_ID=:M"));
    q.setParam(0, matchId);
    q.open();
    if (q.eof())
        return false;
    p = {q.asInt(0), q.asInt(1), q.asInt(2), q.asInt(3) != 2};
    return true;
}

} // namespace

bool ProcessByeMatch(db::Connection &conn, int matchId)
{
    const bool processed =
        NamedAction(EveryFailureIn(QStringLiteral("processing the bye")), conn, [&](db::Transaction &tr) {
            if (!fixtures::ProcessBye(tr, matchId))
                return false;
            // The bye is already processed at this point, in the same transaction, so the ladder
            // rebuilt here counts it.
            MatchPlace p;
            if (readMatchPlace(tr, matchId, p) && p.ladder)
                FollowStoredLadders(tr, StatsModule(), p.compId, p.roundNo, p.groupNo);
            return true;
        });
    // Shown only after the action has ended, so no transaction stays open while the message waits
    // and nothing is announced that failed to commit.
    if (processed)
        ui::dialogs().message(QStringLiteral("Bye has been processed"));
    return processed;
}

bool UndoByeMatch(db::Connection &conn, int matchId)
{
    const bool undone = NamedAction(EveryFailureIn(QStringLiteral("undoing bye")), conn, [&](db::Transaction &tr) {
        MatchPlace p;
        if (!readMatchPlace(tr, matchId, p) || !fixtures::UndoBye(tr, matchId))
            return false;
        if (p.ladder) {
            // Deleting comes first: FollowStoredLadders then sees only the rows that still stand
            // and does not rebuild rounds that are no longer played.
            fixtures::DeleteLaddersAfterLastPlayedRound(tr, p.compId, p.groupNo);
            FollowStoredLadders(tr, StatsModule(), p.compId, p.roundNo, p.groupNo);
        }
        return true;
    });
    if (undone)
        ui::dialogs().message(QStringLiteral("Bye has been undone"));
    return undone;
}

} // namespace pennant::results
