#pragma once
// Helpers around SQL that are not statements of their own: whether a table
// exists, what counts as a plain identifier, data-set helpers, statement
// builders, the member action log, and the converters between the database's
// one-character booleans ('T'/'F') and program values. One-off statements
// are db::exec and db::scalar* (platform/db/Statements.h), in the caller's
// transaction or on its connection.
//
// Table and column names that these helpers put into SQL on their own
// (TableExists) must be plain identifiers (IsPlainIdentifier).

#include <platform/db/Refresh.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>

namespace pennant {

namespace db {
class DataSet;
enum class FieldType;
}

// True when a table (not a view) of that name exists on the main
// connection, whatever the case of Name. A name that is not a plain
// identifier gives false; a failed read raises.
bool TableExists(const QString &name);

// Letters, digits, '_' and '$', starting with a letter, at most 63 characters.
bool IsPlainIdentifier(const QString &name);

// Data sets -------------------------------------------------------------------

// Posts a pending edit or insert, applies pending cached updates and commits
// the data set's transaction: with Hard a hard commit (the transaction ends),
// otherwise one that keeps it open. True when saved. Another user's change of
// the record asks core/RecordChanged.h's question (the data set is read again
// on Reload) and gives false: nothing was saved. Any other failure rolls back
// the same way and is thrown as a NamedFailure named by What (e.g. "updating
// match data"), a refusal included; so is a failed read after Reload. A
// window saves through SaveDataSet (shell/forms/DataSetSaving.h), which shows it.
[[nodiscard]] bool PostAndCommit(db::DataSet &dataSet, const QString &what, bool hard);

// Closes the data set when open, starts its transaction when not active, opens
// it. Failures pass to the caller.
void OpenDataSet(db::DataSet &dataSet);

// Sets every null numeric field of the row being edited or inserted to 0
// (the data set must be in Edit or Insert state).
void ZeroNullNumericFields(db::DataSet &dataSet);

// True for the integer, numeric and floating-point field types.
bool IsNumericFieldType(db::FieldType type);

// Values ----------------------------------------------------------------------

// Value unchanged when it is a number, a date or time, a boolean or a
// non-empty text (bytes included); Default (as text) when it is null or an
// empty text; the text "0" for a value of any other kind.
QVariant NullDefault(const QVariant &value, const QString &defaultText);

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
// it. A failure writes nothing and is thrown as a NamedFailure naming
// "recording the member action" with the reason (a failed counter repair is
// such a failure).
void LogMemberAction(int action, int playerId, const QString &userId);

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

} // namespace pennant
