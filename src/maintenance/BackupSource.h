#pragma once
// The database a backup file was made from. The engine's backup file opens
// with a header that names the database it backed up (as the engine was given
// it: the path on the server's side); a restore over a location's database
// checks it, so that one location's backup never silently replaces another's
// data.

#include <QString>

namespace pennant::maintenance {

// The database named in the header of BackupFile (a file this computer can
// read); empty when the file cannot be read or is no engine backup.
QString BackupSourceDatabase(const QString &backupFile);

// A database path with its separators and "." / ".." parts made alike
// (lower-cased when it begins with a drive letter).
QString NormalDatabasePath(const QString &path);

// Whether two names of a database file name the same file: equal once their
// separators and "." / ".." parts are made alike (ignoring case for a path with
// a drive letter), or the same file on this computer.
bool SameDatabaseFile(const QString &a, const QString &b);

} // namespace pennant::maintenance
