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

// The engine writes the header's database path with its length in one byte:
// a path of 256 bytes or more follows its length taken modulo 256, and the
// engine's own restore then cannot read the backup. MendBackupHeader writes a
// copy of BackupFile to MendedFile whose header holds that path in pieces the
// engine reads back (and BackupSourceDatabase joins); NotNeeded when the
// path is shorter (or the file no engine backup) and nothing was written;
// Failed when the copy could not be written whole (nothing is left of it).
enum class HeaderMend { NotNeeded, Mended, Failed };
HeaderMend MendBackupHeader(const QString &backupFile, const QString &mendedFile);

// A database path with its separators and "." / ".." parts made alike
// (lower-cased when it begins with a drive letter).
QString NormalDatabasePath(const QString &path);

// Whether two names of a database file name the same file: equal once their
// separators and "." / ".." parts are made alike (ignoring case for a path with
// a drive letter), or the same file on this computer.
bool SameDatabaseFile(const QString &a, const QString &b);

} // namespace pennant::maintenance
