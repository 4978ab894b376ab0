#pragma once
// Statistic snippets (STATCODES.SeasonStatSQL / CareerStatSQL) as the
// statistics rebuilds run them.
//
// A snippet is configuration text that a user may edit, so it runs only when
// the engine reads it as one SELECT. It is prepared once for a competition
// (the member, team and competition go in as parameters, not as text), when
// first needed: a snippet that a batch reads with others is never prepared
// alone. It is executed per row. Ordinary snippets run in a read-only transaction; a
// snippet that has to see the row being written (a calculated statistic
// reads the season row of its own action) runs in that action's transaction
// under a savepoint that is rolled back as soon as its value has been read,
// so whatever it might change is undone.
//
// A snippet that cannot be prepared, is not a SELECT, or fails when run gives
// the fallback of its value kind: empty text, 0, or Null. Only the engine's
// refusal of the snippet's own text or values counts so (db::isStatementFault);
// any other failure (a lock, a lost connection) passes to the caller.
#include <platform/db/Query.h>
#include <platform/db/Savepoint.h>
#include <platform/db/Transaction.h>

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace pennant::statsnippets {

enum class ValueKind { Text, Number, DateTime };

// The kind of the Stat<n> column: 25 to 28 text (50 characters), 29 and 30
// date-time, every other number.
ValueKind KindOfStatColumn(int statId);
// The value when the snippet fails: empty text, 0, Null.
QVariant FailureValue(ValueKind kind);
// The first column of the query's current row in the kind (null: empty text
// for text, else Null; text is cut at 50 characters).
QVariant ReadValue(const db::Query &q, ValueKind kind, int column = 0);

// Every position of a named parameter in a prepared statement (a name may
// stand more than once), looked up once so that each row sets its values by
// position; throws DbError when the statement has no such parameter.
QList<int> ParamSlots(const db::Query &q, const QString &name);
// The positions of each name, in the order of Names.
QList<QList<int>> ParamSlots(const db::Query &q, const QStringList &names);
// The value at every position of a parameter.
void SetSlots(db::Query &q, const QList<int> &at, const QVariant &value);

// Text with every occurrence of Word (ignoring case) replaced by By.
QString ReplaceNoCase(const QString &text, const QString &word, const QString &by);

class Snippet
{
public:
    // Guarded: run under a savepoint of the transaction (see above).
    Snippet(db::Transaction &tr, const QString &sql, ValueKind kind, bool guarded);
    ~Snippet();
    Snippet(const Snippet &) = delete;
    Snippet &operator=(const Snippet &) = delete;

    // Binds every named parameter of Params that the snippet has (names
    // ignoring case; others stay null) and reads the value.
    QVariant Eval(const QVariantMap &params);
    // The snippet is prepared on the first of these (or Eval) that needs it.
    bool usable() const;
    bool guarded() const { return guarded_; }
    ValueKind kind() const { return kind_; }
    // The text as run (empty for a text of blanks).
    const QString &sql() const;
    // The columns the snippet gives (0 when it is not usable).
    int columns() const;

private:
    void prepare() const;

    db::Transaction &tr_;
    ValueKind kind_;
    bool guarded_;
    mutable bool prepared_ = false;
    mutable bool usable_ = false;
    mutable QString sql_;
    mutable int columns_ = 0;
    mutable std::unique_ptr<db::Query> q_;
    mutable std::unique_ptr<db::Savepoint> savepoint_;
};

// The snippets of one row read by as few statements as the engine allows,
// each prepared once in the snippets' transaction:
// - a snippet of the plain form "Select <expression> from <Table>" (Texts
//   holds the snippets as configured, Table the name Source replaced) is read
//   in one pass over the lines with the other plain ones: "Select e1, e2, ...
//   from <Source>". Over some lines aggregates give one row, as each would
//   alone; when the pass gives no lines, more than one row, or fails, they
//   are read on their own;
// - the other unguarded snippets become scalar subqueries of one SELECT;
//   when that fails for a row (a snippet giving more than one row, say),
//   they are read on their own.
// Where the engine does not take a form at all, the snippets are read on
// their own from the start. The values are always those Snippet::Eval gives.
class SnippetBatch
{
public:
    // Head: aggregate expressions over Source the caller wants of the same
    // pass (the one pass is then prepared only if they go with it).
    // DeferPass: the one pass is prepared when a row first reads it (a
    // caller that reads its rows by ReadGrouped may never need it); until
    // then the engine is taken to accept it, and if it does not the snippets
    // are laid out as they would have been from the start.
    SnippetBatch(db::Transaction &tr, const std::vector<std::unique_ptr<Snippet>> &snippets,
                 const QStringList &texts = {}, const QString &table = {}, const QString &source = {},
                 const QStringList &head = {}, bool deferPass = false);
    // Runs the one pass for a row: the head's values when it gave its one
    // row, else empty (no pass, or it failed). Eval with the same Params then
    // takes the snippets' values from it.
    QVariantList ReadPass(const QVariantMap &params);
    // The values of the snippets, in their order.
    QVariantList Eval(const QVariantMap &params);

    // The one pass of many rows at once: GroupedSource holds the lines of
    // every row, each line with the row's two keys in the columns Key1 and
    // Key2, and one select grouped by them reads the head and the plain
    // snippets of them all. The values of each key pair, the head's first
    // (as ReadPass gives them) and then the plain snippets'; nothing when
    // the engine does not take the grouped form (or the batch has no one
    // pass), and the rows are then read one by one. Aggregates whose value
    // depends on the order of the lines (List) are never read so.
    using GroupedPass = QHash<QPair<int, int>, QVariantList>;
    std::optional<GroupedPass> ReadGrouped(db::Transaction &tr, const QString &groupedSource, const QString &key1,
                                           const QString &key2);
    // A row's values of ReadGrouped taken as its one pass (instead of
    // ReadPass): the head's values; Eval with the same Params then takes the
    // plain snippets' values from it.
    QVariantList UsePass(const QVariantMap &params, const QVariantList &groupedValues);
    // How many snippets the one pass reads and how many the subqueries.
    int inOnePass() const { return int(onePass_.size()); }
    int asSubqueries() const { return int(together_.size()); }

private:
    // True when the engine takes the one pass of Pass (the expressions
    // Expressions of the snippets there) with the head.
    bool tryPass(const std::vector<int> &pass, const QStringList &expressions);
    // The rest of the layout once it is known whether the plain snippets'
    // pass is taken.
    void layOut(bool plainPassTaken);
    // A deferred pass prepared, and the layout made again without it when
    // the engine does not take it.
    void settlePass();

    const std::vector<std::unique_ptr<Snippet>> &snippets_;
    db::Transaction &tr_;
    QStringList texts_, headItems_;
    QString table_, source_;
    std::vector<int> plain_;  // the snippets of the plain form
    bool passPending_ = false;
    int head_ = 0;
    std::vector<int> onePass_, together_;
    QStringList passItems_;  // the head's and the plain snippets' expressions of the one pass
    std::unique_ptr<db::Query> pass_, q_;
    bool passRead_ = false;
    QVariantMap passParams_;
    QVariantList passValues_;  // the plain snippets' values of the last pass, when it holds
};

} // namespace pennant::statsnippets
