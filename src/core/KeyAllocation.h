#pragma once
// New keys for the main entity tables, and the reader of one IDCTRL column.
//
// NextTableID(Code, Increment):
//   - Code one of the generator codes (compared without regard to case):
//     CLUBS, TEAMS, UMPPAYMENTID, ACCREDITATIONS, CAREERSTATS, OFFICIALS,
//     PERMITS, PLAYERS, GRADES, TRIBUNAL, COMPS, TOURS, LADDERTYPES, CODES,
//     MEMBERTYPE, GROUNDS, CLEARANCES, MATCHES, AGEGROUPS, SEASONS, MESSAGES.
//     The result is the generator's next value; for most codes values that a
//     row of the table already holds (rows written without the generator) are
//     skipped, drawing again until a free one comes. Increment is not looked
//     at. A failing draw raises (db::DbError).
//   - any other Code names a counter column of the one-row table IDCTRL.
//     The result is the column's value (the integer 0 when it is null). With
//     Increment the column is advanced by one in the same statement that
//     reads it, so two workstations never get the same value; the result is still the value before the increment. Workstations
//     taking values at the same moment queue for the counter (its transaction
//     reserves IDCTRL for protected write); one that still meets a lock or a
//     conflict tries again, with a growing pause, for up to
//     CounterRetryBudgetMs. When the counter cannot be advanced (still held
//     when the budget is spent, no such column, not a number, a Code that is
//     not a plain identifier) it raises db::DbError naming the code, with the
//     engine's message and codes, and nothing changes: a key that cannot be
//     taken is never a value, so a caller needs no check of its own.
//     Without Increment this is the program's reader of one IDCTRL setting:
//     the text "Error" when the column cannot be read (or Code is not a plain
//     identifier), and nothing is touched.

#include <QString>
#include <QVariant>

namespace pennant {

// How long NextTableID keeps trying to advance a counter that other
// workstations are advancing at the same moment.
inline constexpr int CounterRetryBudgetMs = 10000;

QVariant NextTableID(const QString &code, bool increment);

// Count values of an IDCTRL counter at once (the rows of one action): the
// first of them, the counter advanced by Count in the one statement that
// reads it, as NextTableID takes one. Raises db::DbError for a generator
// code, a Count below 1, or when the counter cannot be advanced.
QVariant NextTableIDBlock(const QString &code, int count);

// The statements NextTableID runs for a code drawn from a generator: the draw
// (a one-row select of the next value) and the check that the value is not
// taken yet (a select of the key taking it as its one parameter; empty when
// the first value drawn is the key). Both empty for a counter code. For
// callers that take many keys in one transaction with statements prepared
// once.
struct GeneratorKeySql
{
    QString Draw;
    QString Check;
};
GeneratorKeySql TableKeyGeneratorSql(const QString &code);

} // namespace pennant
