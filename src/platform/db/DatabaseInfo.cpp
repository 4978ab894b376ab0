/*
 * Asks the engine about an attached database through getInfo, one item per call, and decodes the
 * numeric reply. The public functions choose the items and go through databaseInfo, which throws
 * DbError when there is no attachment or the reply does not start with the item asked for.
 */
#include "platform/db/DatabaseInfo.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/FbApi.h"

namespace pennant::db {

namespace {

qint64 databaseInfo(Connection &conn, unsigned char item)
{
    Firebird::IAttachment *attachment = conn.handle();
    if (!attachment)
        throw DbError(QStringLiteral("Not connected to a database."));
    const unsigned char items[] = {item, isc_info_end};
    unsigned char buf[64] = {};
    fb::Status status;
    attachment->getInfo(&status, sizeof items, items, sizeof buf, buf);
    status.check(QStringLiteral("Reading the database's information:"));
    // item, 2-byte length, then the number in that many bytes (least significant first)
    if (buf[0] != item)
        throw DbError(QStringLiteral("The database engine did not give the database's information %1.").arg(item));
    // For example, a reply of the item, 04 00, then 00 20 00 00 gives length 4 and the value 8192.
    const short length = short(isc_portable_integer(buf + 1, 2));
    return qint64(isc_portable_integer(buf + 3, length));
}

} // namespace

OdsVersion odsVersion(Connection &conn)
{
    return {int(databaseInfo(conn, isc_info_ods_version)), int(databaseInfo(conn, isc_info_ods_minor_version))};
}

int sqlDialect(Connection &conn)
{
    return int(databaseInfo(conn, isc_info_db_sql_dialect));
}

int pageSize(Connection &conn)
{
    return int(databaseInfo(conn, isc_info_page_size));
}

TransactionFigures transactionFigures(Connection &conn)
{
    // Three separate requests, so the figures need not belong to one instant while other
    // transactions run.
    return {databaseInfo(conn, isc_info_oldest_transaction), databaseInfo(conn, isc_info_oldest_active),
            databaseInfo(conn, isc_info_next_transaction)};
}

} // namespace pennant::db
