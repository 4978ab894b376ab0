#pragma once
// Prepared statements of one call, by their text: a statement is prepared
// once and run again for every round, group and row of the call.
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>

#include <map>
#include <memory>

namespace pennant::ladders_detail {

class PreparedStatements
{
public:
    explicit PreparedStatements(db::Transaction &tr) : tr_(tr) {}
    db::Query &operator()(const QString &sql)
    {
        auto &slot = map_[sql];
        if (!slot) {
            slot = std::make_unique<db::Query>(tr_, sql);
            slot->prepare();
        } else {
            slot->close();
        }
        return *slot;
    }
    db::Transaction &transaction() const { return tr_; }

private:
    db::Transaction &tr_;
    std::map<QString, std::unique_ptr<db::Query>> map_;
};

} // namespace pennant::ladders_detail
