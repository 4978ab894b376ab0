/*
 * Answers two counting questions with one query each on the main database connection.
 */
#include "core/StatCounts.h"

#include "core/GlobalState.h"
#include "core/SharedLookups.h"
#include "core/MaindataModule.h"

#include <platform/db/Statements.h>

namespace pennant {
namespace {

int countOf(const QString &sql)
{
    return db::scalarInt(MaindataModule().MainFIBDatabase, sql);
}

} // namespace

int CountSports()
{
    return countOf("Select Count(ID) from Sports " + CheckedClientSportFilter(Globals().ClientSportFilter));
}

int CountStatsNeedingRebuild()
{
    // A flagged row counts only while its player, team and competition each have Recstatus 1, so
    // rows left behind by a removed record drop out.
    return countOf("Select count(s.PlayerID) from Seasonstats s where s.needsrebuild='T' and s.PlayerID in (Select "
                   "p.Player_ID from Playraw p where p.Recstatus=1) and s.TeamID in (Select Team_ID from Teams where "
                   "Recstatus=1) and s.CompID in (Select Comp_ID from Comp where Recstatus=1)");
}

} // namespace pennant
