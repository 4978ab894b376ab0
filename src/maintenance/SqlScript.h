#pragma once
// SQL scripts in the syntax of Firebird's interactive tool, run through the
// data layer.
//
// What a script may hold:
//   - statements ended by the terminator, ';' at first;
//   - "SET TERM <new> <old>" to change the terminator (for the bodies of
//     triggers and procedures, which hold ';' themselves);
//   - COMMIT and ROLLBACK (with or without WORK);
//   - "SET AUTODDL ON|OFF" (on at first: each DDL statement is committed as
//     soon as it has run, as the interactive tool does, so that the objects a
//     script creates can be used by its next statements);
//   - the interactive tool's settings that mean nothing here (SET NAMES,
//     SET SQL DIALECT 3, SET ECHO, SET BAIL, SET LIST, SET STATS, ...): skipped;
//   - comments "-- to the end of the line" and "/* ... */", strings in single
//     quotes ('' inside for one quote), quoted names in double quotes and
//     Q-strings (q'{...}'): terminators inside them do not end a statement.
// Refused, with the line: CREATE DATABASE, CONNECT, INPUT, OUTPUT, SHOW, any
// other SET that is not SQL, a string or comment that never ends, and text
// after the last terminator that is not ended by one.
//
// The whole script is read and checked before its first statement runs, so a
// script that cannot be read changes nothing.

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace pennant::db {
class Connection;
class Transaction;
} // namespace pennant::db

namespace pennant::maintenance {

struct ScriptStatement
{
    enum class Kind { Sql, Commit, Rollback, AutoDdlOn, AutoDdlOff };
    Kind kind = Kind::Sql;
    QString text;   // the statement without its terminator (Sql only)
    int line = 0;   // the line (from 1) on which it starts
};

// A script that cannot be read: what is wrong and on which line.
class ScriptSyntaxError : public std::runtime_error
{
public:
    ScriptSyntaxError(const QString &what, int line);
    QString problem() const { return m_what; }
    int line() const { return m_line; }
    // "<what> (line <n>)"
    QString message() const;

private:
    QString m_what;
    int m_line;
};

// Splits a script into its statements. Throws ScriptSyntaxError.
QList<ScriptStatement> ParseSqlScript(const QString &script);

// How a run went wrong: the engine's message, the statement's line and text.
class ScriptRunError : public std::runtime_error
{
public:
    ScriptRunError(const QString &message, int line, const QString &statement);
    QString message() const { return m_message; }
    int line() const { return m_line; }
    QString statement() const { return m_statement; }

private:
    QString m_message;
    int m_line;
    QString m_statement;
};

// Work a caller adds to a script's last transaction: it runs after the
// script's last statement, in the transaction that holds that statement's
// work, just before that transaction commits (the upgrade runner raises the
// schema level here, so that a line and its level commit together). It may
// throw; a DbError it throws fails the script like a failing statement.
using ScriptLastStep = std::function<void(db::Transaction &)>;

// Runs the statements on Connection in a transaction of their own: COMMIT
// commits it, ROLLBACK rolls it back, DDL is committed after it has run while
// AUTODDL is on, and what is left is committed at the end. A commit is made
// when the next statement is about to run, so the script's last commit (an
// ending COMMIT, or the commit after a last DDL statement) is the one at the
// end, which LastStep joins. A script that starts with SET AUTODDL OFF and
// holds no COMMIT but its last statement is therefore one transaction: it is
// applied whole or not at all. When a statement fails the work since the last
// commit is rolled back and ScriptRunError is thrown. Returns the number of
// SQL statements run; Commits (when given) gets the number of transactions
// committed.
int RunScriptStatements(db::Connection &connection, const QList<ScriptStatement> &statements,
                        const ScriptLastStep &lastStep = {}, int *commits = nullptr);

// A named object that a statement makes: "CREATE <kind> <name>" for a
// domain, table (also a global temporary one), view, index, generator
// (sequence), trigger, procedure, function, exception or role. Name as the
// system tables hold it (a name without quotes in capitals). CREATE OR ALTER
// and RECREATE, which can be run again as they stand, make none.
struct ScriptObject
{
    enum class Kind { Domain, Relation, Index, Generator, Trigger, Procedure, Function, Exception, Role };
    Kind kind = Kind::Relation;
    QString name;
};
std::optional<ScriptObject> ObjectMadeBy(const QString &statement);
// Whether Object is in the database, as Transaction sees it.
bool ObjectExists(db::Transaction &transaction, const ScriptObject &object);

// Reads and checks a script file; throws EPYCException as RunSQLScript does
// ("is not available", "has not been validated: ...").
QList<ScriptStatement> ReadSqlScriptFile(const QString &path);
// Runs the statements of the script Name (a file name for the messages) on
// Connection; failures as RunSQLScript's.
void RunSqlScriptStatements(db::Connection &connection, const QList<ScriptStatement> &statements, const QString &name,
                            const ScriptLastStep &lastStep = {});

// Runs a SQL script given as a file name (IsFile) or as its text on the main
// data module's connection. Failures are thrown as EPYCException:
//   "Script file <name> is not available"                       the file is missing or unreadable
//   "Script file <name> has not been validated: <why> (line n)"  a file that cannot be read as a script
//   "<why> (line n)"                                            a script text that cannot be read
//   "<engine message>" + "\nLine <n> of <script>: <statement>"  a statement failed (rolled back)
void RunSQLScript(const QString &scriptOrFile, bool isFile);
// The same on a given connection; LastStep joins the script's last
// transaction (RunScriptStatements).
void RunSQLScript(db::Connection &connection, const QString &scriptOrFile, bool isFile,
                  const ScriptLastStep &lastStep = {});

} // namespace pennant::maintenance
