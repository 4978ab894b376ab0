#include "DbError.h"
#include "RecordChangedError.h"

namespace pennant::db {

DbError::DbError(const QString &message, int sqlCode, long long gdsCode, const QString &sqlState)
    : std::runtime_error(message.toStdString()),
      m_message(message),
      m_sqlCode(sqlCode),
      m_gdsCode(gdsCode),
      m_sqlState(sqlState)
{
}

QString RecordChangedError::text()
{
    return QStringLiteral("Another user has changed or deleted this record since you opened it, so your changes were not saved. "
                          "Reload the record to see what it holds now, then make your changes again.");
}

RecordChangedError::RecordChangedError(const QString &table, long long gdsCode)
    : DbError(text(), 0, gdsCode), m_table(table)
{
}

bool isStatementFault(const DbError &error)
{
    if (!error.isFromEngine() || error.sqlState().size() != 5)
        return false;
    static const char *const kClasses[] = {"07", "21", "22", "39", "42"};
    const QString cls = error.sqlState().left(2);
    for (const char *c : kClasses)
        if (cls == QLatin1String(c))
            return true;
    return false;
}

bool isConcurrentChange(long long gdsCode)
{
    switch (gdsCode) {
    case 335544336: // isc_deadlock (update conflict, lock time-out)
    case 335544345: // isc_lock_conflict
    case 335544451: // isc_update_conflict
    case 335544510: // isc_lock_timeout
        return true;
    default:
        return false;
    }
}

} // namespace pennant::db
