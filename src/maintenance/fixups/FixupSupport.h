#pragma once
// What the fix-ups share: catalogue checks and small schema steps in a
// transaction, and the progress text's lifetime.

#include "maintenance/fixups/Fixups.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QVariantList>

namespace pennant::fixups::detail {

// Clears the progress text when a fix-up ends, also after a failure.
class ProgressScope
{
public:
    explicit ProgressScope(FixupProgress *progress) : m_progress(progress) {}
    ~ProgressScope()
    {
        if (m_progress)
            m_progress->clear();
    }
    void show(const QString &format, qsizetype current, qsizetype total) const
    {
        if (m_progress)
            m_progress->setText(format.arg(current).arg(total));
    }

private:
    FixupProgress *m_progress;
};

inline bool constraintExists(db::Transaction &tr, const QString &name)
{
    return db::scalarInt64(
               tr,
               QStringLiteral("Select Count(*) from RDB$RELATION_CONSTRAINTS where Trim(RDB$CONSTRAINT_NAME)=:Name"),
               {name}) > 0;
}

inline bool relationExists(db::Transaction &tr, const QString &name)
{
    return db::scalarInt64(tr, QStringLiteral("Select Count(*) from RDB$RELATIONS where Trim(RDB$RELATION_NAME)=:N"),
                           {name.toUpper()}) > 0;
}

inline bool columnExists(db::Transaction &tr, const QString &table, const QString &column)
{
    return db::scalarInt64(tr,
                           QStringLiteral("Select Count(*) from RDB$RELATION_FIELDS where Trim(RDB$RELATION_NAME)=:T"
                                          " and Trim(RDB$FIELD_NAME)=:C"),
                           {table.toUpper(), column.toUpper()}) > 0;
}

// Raises the generator to at least Value (never lowers it) and returns its
// value then. Generator is a name of our own schema.
inline qint64 raiseGenerator(db::Transaction &tr, const QString &generator, qint64 value)
{
    const qint64 current = db::scalarInt64(tr, QStringLiteral("Select Gen_ID(%1,0) from RDB$DATABASE").arg(generator));
    if (current >= value)
        return current;
    return db::scalarInt64(
        tr, QStringLiteral("Select Gen_ID(%1,%2) from RDB$DATABASE").arg(generator).arg(value - current));
}

// The transaction's writes leave the last-updated and change-log triggers
// out (they test this context variable).
inline void skipTriggers(db::Transaction &tr)
{
    db::Query q(tr, QStringLiteral("Select RDB$SET_CONTEXT('USER_TRANSACTION','PENNANT_SKIP_TRIGGERS','1')"
                                   " from RDB$DATABASE"));
    q.open();
}

} // namespace pennant::fixups::detail
