#include "DbError.h"

namespace pennant::db {

DbError::DbError(const QString &message, int sqlCode, long long gdsCode, const QString &sqlState)
    : std::runtime_error(message.toStdString()),
      m_message(message),
      m_sqlCode(sqlCode),
      m_gdsCode(gdsCode),
      m_sqlState(sqlState)
{
}

} // namespace pennant::db
