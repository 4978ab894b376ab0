#pragma once
// Statements kept prepared by their text for a run that calls the same
// routines many times (an import writing hundreds of results): each text is
// prepared once, on its first use, and every later use only binds and runs.
//
//     db::StatementCache statements;
//     for (int matchId : matches)
//         UpdateSomething(tr, matchId, statements);
//
//     db::Query &q = statements(tr, "Update Matches Set X=? where Match_ID=?");
//     q.setParams({x, matchId});
//     q.execute();
//
// The query handed out runs in the transaction given with it: a run whose
// actions each have a transaction of their own keeps its statements across
// them (a prepared statement belongs to the connection, not to a
// transaction). Any cursor left open by the last use is closed first and
// every parameter is NULL again, as in a statement made afresh.
// A cache belongs to one run and one thread.

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QHash>

#include <unordered_map>
#include <QString>

#include <memory>

namespace pennant::db {

class StatementCache
{
public:
    StatementCache() = default;
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;

    Query &operator()(Transaction &tr, const QString &sql)
    {
        std::unique_ptr<Query> &slot = statements_[sql];
        if (!slot) {
            auto q = std::make_unique<Query>(tr, sql);
            q->prepare();
            slot = std::move(q);
            ++prepared_;
        } else {
            slot->setTransaction(tr);
            slot->close();
            slot->clearParams();
        }
        return *slot;
    }

    // Statements prepared so far (each text once).
    int prepared() const { return prepared_; }
    void clear() { statements_.clear(); }

private:
    std::unordered_map<QString, std::unique_ptr<Query>> statements_;
    int prepared_ = 0;
};

} // namespace pennant::db
