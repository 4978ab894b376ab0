#pragma once
// A read-only table model over one select that fetches its rows as the view
// needs them once the select has fetchFrom() rows or more (all at once below
// that). The rows are counted first ("Select Count(*) from (...)", with the
// same parameters), so the row count is known at once; both run in one
// read-only transaction that stays open while rows are still to come.
// Sorting by a header re-runs the select ordered by the column's position.
//
//     TFetchingQueryModel model(conn);
//     model.setFetchFrom(500);
//     model.setQuery("select ... where p.Club_ID=:Club", "Order by 3 ASC", captions, {{"Club", 4}});

#include <platform/db/Query.h>

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pennant::db {
class Connection;
class Transaction;
} // namespace pennant::db

namespace pennant::ui {

class TFetchingQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TFetchingQueryModel(db::Connection &conn, QObject *parent = nullptr);
    ~TFetchingQueryModel() override;
    static constexpr int DefaultFetchFrom = 5000;
    static constexpr int Batch = 1000;

    // From how many rows on the rows are fetched on demand.
    void setFetchFrom(int rows) { fetchFrom_ = rows; }
    int fetchFrom() const { return fetchFrom_; }

    // Runs Select + " " + Order with the parameters; Captions by field position.
    // Throws db::DbError (the model is then empty).
    void setQuery(const QString &select, const QString &order, const QStringList &captions,
                  const QVariantMap &params = {});
    void clear();
    int totalRows() const { return total_; }
    bool fetchesOnDemand() const { return total_ >= fetchFrom_; }
    const db::FieldInfo &field(int column) const { return fields_.at(column); }
    // The column of a field name (any case), -1 when none.
    int columnOf(const QString &field) const;
    QVariant value(int row, const QString &field) const;
    QVariant value(int row, int column) const;
    // Reads rows until Row is fetched (or the select ends).
    void fetchUpTo(int row);

    // Display text of a value in place of the usual one (nothing: the usual).
    std::function<std::optional<QString>(int column, const QVariant &value)> displayHook;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order) override;
    void setFormats(const QList<int> &decimalsByColumn) { decimals_ = decimalsByColumn; }

private:
    void run(const QString &order);
    void readRows(int count);

    db::Connection &conn_;
    std::unique_ptr<db::Transaction> tr_;
    std::unique_ptr<db::Query> q_;
    QString select_;
    QVariantMap params_;
    QStringList captions_;
    std::vector<db::FieldInfo> fields_;
    QList<QVariantList> rows_;
    QList<int> decimals_;
    int total_ = 0;
    int fetchFrom_ = DefaultFetchFrom;
};

} // namespace pennant::ui
