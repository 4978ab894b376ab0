/*
 * Counts a select's rows by wrapping it in parentheses as a derived table, so the text must be a
 * single select without a closing semicolon.
 */
#include "core/CountQueryRows.h"

#include "core/MaindataModule.h"

#include <platform/db/Statements.h>

namespace pennant {

int CountQueryRows(db::Transaction &tr, const QString &sql)
{
    return db::scalarInt(tr, "Select Count(*) from (" + sql + ")");
}

int CountQueryRows(const QString &sql)
{
    return db::readOnly(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) { return CountQueryRows(tr, sql); });
}

} // namespace pennant
