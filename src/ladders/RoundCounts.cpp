/*
 * Answers questions about a competition's rounds by counting rows, and passes unplayed byes to a
 * callback. The counts here take only rows with record status 1, and a negative team number on
 * either side makes a match a bye. The functions that take a transaction hold the SQL and see that
 * transaction's own uncommitted changes; the overloads without one wrap them in db::readOnly and
 * so miss what another transaction has not committed yet.
 */
#include "ladders/RoundCounts.h"

#include <platform/db/Query.h>
#include <core/MaindataModule.h>
#include <platform/db/Statements.h>

#include <QList>

namespace pennant {

bool IsRoundComplete(db::Transaction &tr, int compId, int roundNo, int groupNo)
{
    return db::scalarInt64(
               tr,
               "Select Count(Comp_ID) from matches where Recstatus=1 and Comp_ID=? and roundNo=? and GroupNo=? and"
               " played='F'",
               {compId, roundNo, groupNo}) == 0;
}

bool RoundHasOnlyByesLeft(db::Transaction &tr, int compId, int roundNo, int groupNo)
{
    const qint64 unplayed =
        db::scalarInt64(tr,
                        "Select Count(Comp_ID) from matches where Recstatus=1 and Comp_ID=? and roundNo=? and"
                        " GroupNo=? and played='F'",
                        {compId, roundNo, groupNo});
    const qint64 byes =
        db::scalarInt64(tr,
                        "Select Count(Comp_ID) from matches where Recstatus=1 and Comp_ID=? and roundNo=? and"
                        " GroupNo=? and played='F' and (Team_1<0 or Team_2<0)",
                        {compId, roundNo, groupNo});
    // 3 unplayed with 3 byes gives true, 3 with 2 false. Without the first test a finished round,
    // 0 and 0, would pass too.
    return unplayed > 0 && unplayed == byes;
}

int ProcessRoundByes(db::Transaction &tr, int compId, int roundNo, int groupNo,
                     const std::function<void(int matchId)> &processBye)
{
    // The ids are collected and the query is gone before the first callback, because the callback
    // may change the very columns the query selects on, such as Played.
    QList<int> ids;
    {
        db::Query q(tr, "Select Match_ID from Matches\nwhere Recstatus=1 and Comp_ID=:CompID\nand RoundNo=:RoundNo\n"
                        "and GroupNo=:GroupNo\nand Played='F'\nand (Team_1<0 or Team_2<0)");
        q.setParams({compId, roundNo, groupNo});
        for (q.open(); !q.eof(); q.next())
            ids << q.asInt(0);
    }
    if (processBye)
        for (int id : ids)
            processBye(id);
    // Counts the byes found, also when processBye is empty and no call was made.
    return ids.size();
}

bool TeamBelongsInLadder(db::Transaction &tr, int compId, int teamId, int roundNo, int groupNo)
{
    // This count only picks the rule: a current competitor of the group is judged by
    // LadderRecordHidden alone, so a hidden one stays out even with a match in this round.
    if (db::scalarInt64(
            tr,
            "Select Count(CompetitorID) from Competitors where RecStatus=1 and CompID=? and CompetitorID=? and"
            " GroupNo=?",
            {compId, teamId, groupNo}) > 0)
        return db::scalarInt64(
                   tr,
                   "Select Count(CompetitorID) from Competitors where LadderRecordHidden='F' and RecStatus=1 and"
                   " CompID=? and CompetitorID=? and GroupNo=?",
                   {compId, teamId, groupNo}) > 0;
    return db::scalarInt64(
               tr,
               "Select Count(Match_ID) from matches where Recstatus=1 and (Team_1=? or Team_2=?) and Comp_ID=? and"
               " roundNo=? and GroupNo=?",
               {teamId, teamId, compId, roundNo, groupNo}) > 0;
}

bool TeamHasCountedMatches(db::Transaction &tr, int teamId, int compId, int groupNo, int roundNo)
{
    // Played is not tested, so an unplayed match counts as well if it is marked Include_in_Stats.
    return db::scalarInt64(
               tr,
               "Select count(Match_ID) from Matches where Recstatus=1 and (Team_1=? or Team_2=?) and Comp_ID=? and"
               " GroupNo=? and RoundNo<=? and Include_in_Stats='T'",
               {teamId, teamId, compId, groupNo, roundNo}) > 0;
}

int MaxPlayedRound(int compId, int groupNo)
{
    // Passing tr selects the overload with a transaction; without it the call would come back to
    // this function.
    return db::readOnly(MaindataModule().MainFIBDatabase,
                        [&](db::Transaction &tr) { return MaxPlayedRound(tr, compId, groupNo); });
}
bool IsRoundComplete(int compId, int roundNo, int groupNo)
{
    return db::readOnly(MaindataModule().MainFIBDatabase,
                        [&](db::Transaction &tr) { return IsRoundComplete(tr, compId, roundNo, groupNo); });
}
bool RoundHasOnlyByesLeft(int compId, int roundNo, int groupNo)
{
    return db::readOnly(MaindataModule().MainFIBDatabase,
                        [&](db::Transaction &tr) { return RoundHasOnlyByesLeft(tr, compId, roundNo, groupNo); });
}
bool TeamBelongsInLadder(int compId, int teamId, int roundNo, int groupNo)
{
    return db::readOnly(MaindataModule().MainFIBDatabase,
                        [&](db::Transaction &tr) { return TeamBelongsInLadder(tr, compId, teamId, roundNo, groupNo); });
}
bool TeamHasCountedMatches(int teamId, int compId, int groupNo, int roundNo)
{
    return db::readOnly(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) {
        return TeamHasCountedMatches(tr, teamId, compId, groupNo, roundNo);
    });
}

} // namespace pennant
