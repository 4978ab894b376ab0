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
//
// Editing in place is off until setEditing() names the table the rows come
// from, its key fields and the columns the window lets the user change (only
// fields of that table qualify). Each edit is one save: the row is read again
// by its key through a data set of that table in a transaction of its own,
// refused when the column no longer holds the value the grid shows (another
// user changed it), written by the data set's update and committed. A refused
// save leaves the cell as it was and tells editRefused why. An editor starts
// from the text the display hook shows for the value, when it has one.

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

    struct Editing
    {
        QString table;          // the table written
        QStringList keyFields;  // fields of the select naming the row in it
        std::function<bool(int column)> editable;
        // The value to store for what was typed (nothing: no change). May
        // throw to refuse it; the message is the exception's.
        std::function<std::optional<QVariant>(int column, const QVariant &typed)> parse;
        // The background of the cells that cannot be edited (none: the usual).
        QVariant readOnlyBackground;
    };
    void setEditing(const Editing &editing);
    void stopEditing();
    bool editing() const { return editing_.has_value(); }
    bool isEditable(int column) const;
    // A refused save (the cell keeps its value): the reason.
    std::function<void(const QString &message)> editRefused;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    void sort(int column, Qt::SortOrder order) override;
    void setFormats(const QList<int> &decimalsByColumn) { decimals_ = decimalsByColumn; }

private:
    void run(const QString &order);
    void readRows(int count);
    // Writes Value into the row's column in a transaction of its own; throws when refused.
    QVariant writeCell(int row, int column, const QVariant &value);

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
    std::optional<Editing> editing_;
};

} // namespace pennant::ui
