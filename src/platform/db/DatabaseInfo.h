#pragma once
// What the engine tells of an open database through its attachment: read so
// for any database, also one whose path is longer than 255 bytes, for which
// MON$DATABASE cannot be read at all.

#include <QtGlobal>

namespace pennant::db {

class Connection;

struct OdsVersion
{
    int major = 0;
    int minor = 0;
};

// The on-disk structure version of the database Conn has open.
OdsVersion odsVersion(Connection &conn);
// Its SQL dialect.
int sqlDialect(Connection &conn);
// Its page size in bytes.
int pageSize(Connection &conn);

// The engine's transaction figures of its header: the oldest transaction not
// committed (OIT), the oldest one running (OAT) and the next one's number.
struct TransactionFigures
{
    qint64 oldestInteresting = 0;
    qint64 oldestActive = 0;
    qint64 next = 0;
};
TransactionFigures transactionFigures(Connection &conn);

} // namespace pennant::db
