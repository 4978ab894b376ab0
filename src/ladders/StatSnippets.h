#pragma once
// Statistic snippets (STATCODES.SeasonStatSQL / CareerStatSQL) as the
// statistics rebuilds run them.
//
// A snippet is configuration text that a user may edit, so it runs only when
// the engine reads it as one SELECT. It is prepared once for a competition
// (the member, team and competition go in as parameters, not as text) and
// executed per row. Ordinary snippets run in a read-only transaction; a
// snippet that has to see the row being written (a calculated statistic
// reads the season row of its own action) runs in that action's transaction
// under a savepoint that is rolled back as soon as its value has been read,
// so whatever it might change is undone.
//
// A snippet that cannot be prepared, is not a SELECT, or fails when run gives
// the fallback of its value kind: empty text, 0, or Null.
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace pennant::statsnippets {

enum class ValueKind { Text, Number, DateTime };

// The kind of the Stat<n> column: 25 to 28 text (50 characters), 29 and 30
// date-time, every other number.
ValueKind KindOfStatColumn(int statId);
// The value when the snippet fails: empty text, 0, Null.
QVariant FailureValue(ValueKind kind);
// The first column of the query's current row in the kind (null: empty text
// for text, else Null; text is cut at 50 characters).
QVariant ReadValue(const db::Query &q, ValueKind kind);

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
    bool usable() const { return usable_; }
    ValueKind kind() const { return kind_; }

private:
    db::Transaction &tr_;
    ValueKind kind_;
    bool guarded_;
    bool usable_ = false;
    std::unique_ptr<db::Query> q_;
    std::unique_ptr<db::Query> save_, undo_, release_;
};

} // namespace pennant::statsnippets
