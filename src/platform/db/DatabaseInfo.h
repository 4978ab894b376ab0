#pragma once
// What the engine tells of an open database through its attachment: read so
// for any database, also one whose path is longer than 255 bytes, for which
// MON$DATABASE cannot be read at all.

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

} // namespace pennant::db
