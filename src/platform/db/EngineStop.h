#pragma once
// When the embedded engine stops on a database: after one of its own
// consistency checks fails, it refuses every request on that database in
// this process until no attachment to it is left; attached again, a new
// instance of the database works on the file.

namespace pennant::db {

class Connection;

// True when the engine has given up on the connection's database in this
// process (a transaction cannot even be started: its consistency check).
// False when it works, or fails for another reason, or the connection is closed.
bool EngineGaveUp(Connection &connection);

// Detaches (whatever that reports) and attaches again with the parameters
// the connection was last opened with. Throws DbError when the attach fails
// (the connection stays closed).
void ReopenConnection(Connection &connection);

} // namespace pennant::db
