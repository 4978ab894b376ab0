#include "core/StatCounts.h"

#include "core/GlobalState.h"
#include "core/SharedLookups.h"
#include "core/SqlHelpers.h"

namespace pennant {
namespace {

int countOf(const QString &sql)
{
    const QVariant v = GetSQLValue(sql);
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

int CountSports()
{
    return countOf("Select Count(ID) from Sports " + CheckedClientSportFilter(Globals().ClientSportFilter));
}

int CountStatsNeedingRebuild()
{
    return countOf("Select count(s.PlayerID) from Seasonstats s where s.needsrebuild='T' and s.PlayerID in (Select "
                   "p.Player_ID from Playraw p where p.Recstatus=1) and s.TeamID in (Select Team_ID from Teams where "
                   "Recstatus=1) and s.CompID in (Select Comp_ID from Comp where Recstatus=1)");
}

} // namespace pennant
