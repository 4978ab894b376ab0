#include "core/CountQueryRows.h"

#include "core/MaindataModule.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

namespace pennant {

int CountQueryRows(db::Transaction &tr, const QString &sql)
{
    db::Query q(tr, "Select Count(*) from (" + sql + ")");
    q.open();
    return q.eof() ? 0 : q.asInt(0);
}

int CountQueryRows(const QString &sql)
{
    db::Transaction tr(MaindataModule().MainFIBDatabase, db::TransactionOptions::readOnlyCommitted());
    return CountQueryRows(tr, sql);
}

} // namespace pennant
