#pragma once
// One-off SQL through the main data module, data-set helpers, and the
// converters between the database's one-character booleans ('T'/'F') and
// program values.
//
// The statement helpers share the module's statement object FIBExSQL, so one
// runs at a time (all on the user-interface thread). Their fixed conventions,
// which callers rely on:
//   - a failed read returns the text "Error" instead of raising;
//   - a failed statement returns -1 or false instead of raising, and shows a
//     message only when the caller asks for one;
//   - each statement commits by itself (writes) or is ended without commit
//     (reads): no transaction of FIBExSQL is left active;
//   - afterwards FIBExSQL is on the main database again, also after a failure.
//
// Parameter arrays are bound by position: element 0 to the first parameter
// in the statement's text, whatever the parameters' names. A statement with
// more parameters than elements fails.
//
// Db selects the database of the parameterised helpers: 0 the main database,
// 1 the report-language database (TMaindataModule::MainDB / ReportLangDB);
// any other value leaves FIBExSQL on the main database.
//
// The SQL text comes from the program itself. Table and column names that the
// helpers put into SQL on their own (TableExists, ReplaceColumnValue) must be
// plain identifiers (IsPlainIdentifier).

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace pennant {

namespace db {
class DataSet;
class Query;
}
class TMaindataModule;

// Statements ------------------------------------------------------------------

// The first column of the first row of Sql. A null value (or no row) gives the
// integer 0 when the column is numeric, a date, a time or a timestamp, else the
// empty text. Any failure gives the text "Error".
[[nodiscard]] QVariant GetSQLValue(const QString &sql);

// The same with Params bound by position, on the database Db names.
[[nodiscard]] QVariant GetSQLValueParams(const QString &sql, const QVariantList &params, int db);

// Runs Sql with Params bound by position on the database Db names and commits.
// Returns the rows affected; -1 on failure, after a message box
// "An error has occurred running the script(<Sql>). The message is <message>"
// when ShowError is set.
[[nodiscard]] qint64 ExecSQLParams(const QString &sql, const QVariantList &params, int db, bool showError);

// Runs Sql on the main database and commits. Returns the rows affected; -1 on
// failure, after the standard error box ("running sql statement " + Sql) when
// ShowError is set.
[[nodiscard]] qint64 ExecSQL(const QString &sql, bool showError);

// "Delete from <Table>" with Where as its second line (none when empty: every
// row goes). Rows affected, or -1 on failure; never shows a message.
[[nodiscard]] qint64 DeleteFromTableSQL(const QString &table, const QString &where);

// "Update <Table>" followed by Rest (its Set and where clauses) on a second
// line. False on failure, after the error box "An error has occurred during
// the update of your data, the error message is <message>" when ShowError is set.
[[nodiscard]] bool UpdateTableSQL(const QString &table, const QString &rest, bool showError);

// "Insert into <Table>" followed by Rest (a column list with Values, or a
// select). Failure as UpdateTableSQL.
[[nodiscard]] bool InsertIntoTableSQL(const QString &table, const QString &rest, bool showError);

// True when a table (not a view) of that name exists, whatever the case of
// Name. A name that is not a plain identifier gives false.
bool TableExists(const QString &name);

// Letters, digits, '_' and '$', starting with a letter, at most 63 characters.
bool IsPlainIdentifier(const QString &name);

// Data sets -------------------------------------------------------------------

// Posts a pending edit or insert, applies pending cached updates and commits
// the data set's transaction: with Hard a hard commit (the transaction ends),
// otherwise one that keeps it open. On failure rolls back the same way, shows
// the standard error box with What (e.g. "updating match data") and returns
// false; another user's change of the record instead asks core/RecordChanged.h's.
[[nodiscard]] bool PostAndCommit(db::DataSet &dataSet, const QString &what, bool hard);

// Closes the data set; with RestartTransaction ends its transaction without
// commit and starts it again; then opens it. Failures pass to the caller.
void RefreshDataSet(db::DataSet &dataSet, bool restartTransaction);

// Closes the data set when open, starts its transaction when not active, opens
// it. Failures pass to the caller.
void OpenDataSet(db::DataSet &dataSet);

// Sets every null numeric field of the row being edited or inserted to 0
// (the data set must be in Edit or Insert state).
void ZeroNullNumericFields(db::DataSet &dataSet);

// Values ----------------------------------------------------------------------

// Value unchanged when it is a number, a date or time, a boolean or a
// non-empty text (bytes included); Default (as text) when it is null or an
// empty text; the text "0" for a value of any other kind.
QVariant NullDefault(const QVariant &value, const QString &defaultText);

// "Update <Table> Set <Column>=:NewVal where <Column>=:OldVal" on the main
// database, silently. Nothing happens when Table or Column is not a plain
// identifier.
void ReplaceColumnValue(const QString &newValue, const QString &oldValue, const QString &table,
                        const QString &column);

// Statement builders ------------------------------------------------------------

// "Update <Table> Set A = :A,B = :B <Where>" over the columns that
// "Select <Columns> from <Table>" yields, in order. A failure to describe the
// select passes to the caller.
QString BuildUpdateStatement(const QString &table, const QString &columns, const QString &where);

// "Insert into <Table> (A,B) Values (:A,:B)" over the same columns.
QString BuildInsertStatement(const QString &table, const QString &columns);

// The part of a copy statement that follows "Insert into <Target>":
// " (A,B) Select A,B from <Source>" over the target's columns, in the target's
// order, that the source has too, LASTUPDATED left out (the target fills it).
// "Error opening table <Source>" (or <Target>) when a table cannot be read.
QString BuildCopyColumnsSQL(const QString &target, const QString &source);

// Member action log -------------------------------------------------------------

// Appends a MEMACTIONS row (Action_ID from the "MEMACTIONS" counter, PlayerID,
// Action, today's date, the time now, UserID). When the counter lags behind the
// table the row goes under Max(Action_ID)+1 and the counter is set one above
// it. True when the row was written. A failure writes nothing, shows the
// standard error box "An error has occurred in recording the member action"
// with the reason, and gives false (a failed counter repair shows the update
// error box as well).
[[nodiscard]] bool LogMemberAction(int action, int playerId, const QString &userId);

// Booleans ------------------------------------------------------------------------

// "T" for true, "F" for false.
QString BoolToTF(bool value);
// False for null, an empty text and any text (of the value) whose first
// character, upper-cased, is neither 'T' nor 'Y'; true otherwise.
bool VarIsTrue(const QVariant &value);
// "T" when Text equals "True" ignoring case, else "F".
QString TrueTextToTF(const QString &text);
// "Yes" when the text's first character, upper-cased, is 'T' or 'Y'; else "No"
// (null and empty included).
QString YesNoText(const QVariant &text);

// Internals shared with the key allocation ----------------------------------------

namespace sqlhelpers_detail {

// The first column of Query's current row under GetSQLValue's null rules.
// Throws DbError when the statement yields no column.
QVariant FirstColumnValue(const db::Query &query);

// Closes FIBExSQL, ends its active transactions without commit and points it
// at the main database. Never throws.
void EndFIBExSQL(TMaindataModule &module);

} // namespace sqlhelpers_detail

} // namespace pennant
