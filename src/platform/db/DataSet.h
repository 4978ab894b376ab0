#pragma once
// A data set: the rows of a select kept in memory, a current row, and editing
// that is written back through update/insert/delete statements.
//
//     DataSet ds(conn);                          // owns its transaction
//     ds.setSelectSql("select * from TEAMS where Club_ID = :ClubID");
//     ds.setUpdateTable("TEAMS", {"TEAM_ID"});   // or setUpdateSql/InsertSql/DeleteSql
//     ds.setParam("ClubID", 12);
//     ds.open();
//     ds.edit(); ds.setValue("Name", "Seniors"); ds.post();
//     ds.transaction().commit();
//
// open() fetches all rows of the select. The rows stay in memory until close(),
// so commits do not disturb navigation. The select may have :Name parameters.
//
// Writing back. Either give the statements (with :Name for the new value of
// field Name and :OLD_Name for its value as read; names are case-insensitive),
// or name the table and its key fields and let the data set generate them:
//   UPDATE <table> SET <changed columns> = ? WHERE <key> = ? (old key values)
//   INSERT INTO <table> (<columns that are not NULL>) VALUES (...)
//   DELETE FROM <table> WHERE <key> = ?
// Generated statements write only columns that come from that table (as the
// engine describes the select's fields); an update also compares the columns it
// writes with their values as read: one that finds no such row throws
// RecordChangedError (RecordChangedError.h), so no change is lost silently.
//
// Non-cached mode (default): post() and remove() run their statement at once in
// the data set's transaction (started when needed); committing is the caller's.
// Cached updates: post() and remove() only change the rows in memory and keep a
// log; applyUpdates() runs the logged changes in order in the data set's
// transaction, and a commit of that transaction clears the log. When a statement
// fails, or the transaction is rolled back instead, the log stays as it was, so
// the changes can be applied again; cancelUpdates() throws the changes away and
// restores the rows as read.
//
// New rows start with every field NULL; an onNewRecord hook may set defaults.
// Fields are named case-insensitively by their alias in the select.
// The data set is UI-free; the `changed` hook lets a model follow it. Several
// followers (a grid's model, bound editors) each subscribe() and get every
// change through their subscription until it goes; a subscription that
// outlives its data set is harmless and reports it (dataSetAlive() false):
//
//     DataSetSubscription sub = ds.subscribe([&](const DataSetChange &c) { ... });
//
// Update mode: what the data set lets its user change. ReadOnly refuses
// edit(), insert()/append() and remove(); Edit allows changing rows only;
// EditInsert also new rows; All (the default) also deletions. A refusal throws
// DbError naming the data set, before anything changes.
//
// Calculated fields: declared (while closed) with setCalculatedFields; they
// follow the stored fields, are read-only, and are computed for each row by
// the given function: when the rows are read, when a row is inserted, and
// whenever a stored field of the row being edited is set. They are never
// written to the database.
//
//     ds.setCalculatedFields({"Initial"}, [](CalcRow &r) {
//         r.setValue("Initial", r.value("NAME").toString().left(1));
//     }, FieldType::VarChar, 1);

#include "Query.h"
#include "Transaction.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace pennant::db {

class Connection;

enum class DataSetState { Inactive, Browse, Edit, Insert };

enum class LocateOption {
    None = 0,
    CaseInsensitive = 1,   // text compares ignore case
    PartialKey = 2,        // text matches when it starts with the value given
};
using LocateOptions = int;  // LocateOption values or-ed together

enum class UpdateMode { ReadOnly, Edit, EditInsert, All };

class CalcRow;
using CalcFunction = std::function<void(CalcRow &)>;

// What the `changed` hook reports; rows are 0-based. FieldChanged: setValue
// changed field `field` of the row being edited or inserted (its calculated
// fields may have changed with it). RowAboutToBeInserted and
// RowAboutToBeRemoved come just before the row is added or taken away (the
// rows are still as they were), each followed by RowInserted or RowRemoved.
struct DataSetChange
{
    enum Kind {
        Reset, RowChanged, RowInserted, RowRemoved, CurrentChanged, StateChanged, FieldChanged,
        RowAboutToBeInserted, RowAboutToBeRemoved
    } kind = Reset;
    int row = -1;
    int field = -1;
};

struct DataSetListeners;

// A follower's subscription to a data set's changes (see DataSet::subscribe).
// Ends when destroyed or reset; move-only.
class DataSetSubscription
{
public:
    DataSetSubscription() = default;
    ~DataSetSubscription();
    DataSetSubscription(DataSetSubscription &&other) noexcept;
    DataSetSubscription &operator=(DataSetSubscription &&other) noexcept;
    DataSetSubscription(const DataSetSubscription &) = delete;
    DataSetSubscription &operator=(const DataSetSubscription &) = delete;

    void reset();
    // False once the data set was destroyed (or for an empty subscription).
    bool dataSetAlive() const;

private:
    friend class DataSet;
    DataSetSubscription(std::weak_ptr<DataSetListeners> list, int id) : list_(std::move(list)), id_(id) {}
    std::weak_ptr<DataSetListeners> list_;
    int id_ = 0;
};

class DataSet
{
public:
    explicit DataSet(Connection &connection, const TransactionOptions &options = {});  // owns a transaction
    explicit DataSet(Transaction &shared);                                             // uses another's
    ~DataSet();
    DataSet(const DataSet &) = delete;
    DataSet &operator=(const DataSet &) = delete;

    // A name for messages (e.g. the component name of a shared data set).
    void setName(const QString &name);
    QString name() const;

    Transaction &transaction();
    // Uses another transaction from now on (the data set's own one stays, unused). Closes the data set.
    void setTransaction(Transaction &shared);

    // --- SQL
    void setSelectSql(const QString &sql);          // closes the data set; see setParam
    QString selectSql() const;
    void setUpdateSql(const QString &sql);
    void setInsertSql(const QString &sql);
    void setDeleteSql(const QString &sql);
    // Generated write-back: table and its key fields (key fields must be in the select).
    void setUpdateTable(const QString &table, const QStringList &keyFields);

    // What may be changed (see above); default All. Takes effect at the next
    // edit, insert or delete.
    void setUpdateMode(UpdateMode mode);
    UpdateMode updateMode() const;

    // Calculated fields (see above); only while closed. An empty list removes them.
    // Opening fails when a name is also a field of the select.
    void setCalculatedFields(const QStringList &names, CalcFunction calculate,
                             FieldType type = FieldType::VarChar, int length = 0);
    bool isCalculated(int field) const;

    // Parameters of the select, by name or position (see Query). Kept across
    // open/close; a new select (setSelectSql) keeps only those it names or
    // has the position of, the earlier statement's others are forgotten.
    void setParam(const QString &name, const QVariant &value);
    void setParam(int index, const QVariant &value);
    QVariant param(const QString &name) const;
    // Forgets every parameter value given so far (for a new select with other parameters).
    void clearParams();

    // Called by open() (and refresh) with the select text; returns the text to run.
    // Used to rewrite lookups for the interface language.
    void setBeforeOpen(std::function<QString(const QString &)> rewrite);

    // --- hooks (all optional)
    std::function<void(DataSet &)> onNewRecord;   // after insert()/append() made the new row
    std::function<void(DataSet &)> beforePost;    // may throw to refuse the post
    std::function<void(DataSet &)> afterPost;
    std::function<void(DataSet &)> beforeDelete;  // may throw to refuse the delete
    std::function<void(DataSet &)> afterScroll;   // the current row changed
    std::function<void(const DataSetChange &)> changed;
    // Another follower of the changes, called after `changed`, for as long as
    // the subscription returned lives.
    [[nodiscard]] DataSetSubscription subscribe(std::function<void(const DataSetChange &)> listener);

    // --- open / close
    void open();            // starts the transaction when needed; throws DbError (the data set stays closed)
    void close();           // discards pending edits and cached changes
    bool isOpen() const;
    // Runs the select again and goes back to the same row: found by the key fields
    // when known, else by position. Pending edits are posted first.
    void refresh();
    DataSetState state() const;

    // --- fields
    int fieldCount() const;
    const FieldInfo &field(int index) const;
    QStringList fieldNames() const;
    int fieldIndex(const QString &name) const;   // case-insensitive, -1 when none

    // --- navigation (recNo is 1-based; 0 when there are no rows)
    int recordCount() const;
    int recNo() const;
    void setRecNo(int recNo);   // posts pending edits first
    void first();
    void last();
    void next();                // at the last row sets eof() instead of moving
    void prior();               // at the first row sets bof() instead of moving
    bool eof() const;
    bool bof() const;
    bool isEmpty() const { return recordCount() == 0; }

    // --- values of the current row (the row being edited while editing)
    QVariant value(const QString &name) const;
    QVariant value(int field) const;
    bool isNull(const QString &name) const { return value(name).isNull(); }
    QVariant oldValue(const QString &name) const;  // as read (or as last written back)
    // Random access for models: row is 0-based.
    QVariant value(int row, int field) const;
    // Sets a field of the row being edited or inserted; throws DbError in Browse state
    // (call edit() first), for an unknown name and for a calculated field.
    void setValue(const QString &name, const QVariant &value);
    void setValue(int field, const QVariant &value);

    // --- editing
    // edit, insert, append and remove throw DbError when the update mode refuses them.
    void edit();      // Browse -> Edit on the current row; throws when there is none
    void insert();    // new row before the current one
    void append();    // new row at the end
    void post();      // writes the new/edited row (or logs it in cached mode)
    void cancel();    // throws away the edit or the new row
    void remove();    // deletes the current row (the usual "Delete")

    // --- cached updates
    void setCachedUpdates(bool on);   // only while closed
    bool cachedUpdates() const;
    bool hasPendingUpdates() const;
    void applyUpdates();              // posts a pending edit, then runs the logged changes
    void cancelUpdates();             // restores the rows as read

    // Finds the first row whose fields equal the values and makes it current.
    // Returns false (current row unchanged) when none. NULL matches only NULL.
    bool locate(const QStringList &fields, const QVariantList &values, LocateOptions options = 0);
    bool locate(const QString &field, const QVariant &value, LocateOptions options = 0)
    {
        return locate(QStringList{field}, QVariantList{value}, options);
    }

    struct Private;

private:
    std::unique_ptr<Private> d;
};

// The row a calculation works on: its stored values (and the calculated ones
// set so far), and the calculated fields to set.
class CalcRow
{
public:
    QVariant value(const QString &field) const;  // throws DbError for an unknown name
    // Sets a calculated field; throws DbError for a stored or unknown name.
    void setValue(const QString &calculatedField, const QVariant &value);

private:
    friend struct DataSet::Private;
    CalcRow(const std::vector<FieldInfo> &fields, int storedCount, QVector<QVariant> &values)
        : fields_(fields), storedCount_(storedCount), values_(values) {}
    int indexOf(const QString &name) const;
    const std::vector<FieldInfo> &fields_;
    int storedCount_;
    QVector<QVariant> &values_;
};

} // namespace pennant::db
