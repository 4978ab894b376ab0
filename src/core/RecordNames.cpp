/*
 * Both name lookups share one helper, which binds the id and reads the first column of the first
 * row inside the caller's transaction.
 */
#include "core/RecordNames.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

namespace pennant {

namespace {

std::optional<QString> firstName(db::Transaction &tr, const QString &sql, int id)
{
    db::Query q(tr, sql);
    q.setParams({id});
    q.open();
    // No row gives nullopt, so callers can tell a missing record from an empty name.
    if (q.eof())
        return std::nullopt;
    return q.asString(0);
}

} // namespace

std::optional<QString> CompetitionName(db::Transaction &tr, int compId)
{
    return firstName(tr, QStringLiteral("Select Name from Comp where Comp_ID=?"), compId);
}

std::optional<QString> TeamName(db::Transaction &tr, int teamId)
{
    return firstName(tr, QStringLiteral("Select Name from Teams t where t.Team_ID=?"), teamId);
}

} // namespace pennant
