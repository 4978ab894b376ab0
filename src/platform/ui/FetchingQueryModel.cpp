/*
 * Runs a select, keeps its fetched rows in memory as variants and serves them to Qt views. Both
 * setQuery and sort end in run, which counts, opens the query, records its fields and reads the
 * first rows; canFetchMore and fetchMore then draw on that same open query. An edit enters at
 * setData, passes the parse hook and goes to writeCell, which saves through a second transaction
 * and returns the value to cache. The cached rows, the open query and its transaction belong
 * together, so they are replaced or dropped as a set.
 */
#include "platform/ui/FetchingQueryModel.h"

#include "platform/ui/DataSetModel.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Transaction.h>

namespace pennant::ui {

namespace {

// Sets only the parameters the query names, so a map with extra entries can serve several selects.
void bindParams(db::Query &q, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (q.paramIndex(it.key()) >= 0)
            q.setParam(it.key(), it.value());
}

// Quotes inside the name are doubled, so a"b becomes "a""b". The copy is needed because
// QString::replace changes the string in place.
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Nulls are settled first: two nulls are the same, and a null differs from any real value, so NULL
// is not mistaken for an empty text or 0.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b;
}

} // namespace

TFetchingQueryModel::TFetchingQueryModel(db::Connection &conn, QObject *parent)
    : QAbstractTableModel(parent), conn_(conn)
{
}

TFetchingQueryModel::~TFetchingQueryModel() = default;

void TFetchingQueryModel::clear()
{
    beginResetModel();
    // The query goes before the transaction it was built on; run's error path keeps the same
    // order.
    q_.reset();
    tr_.reset();
    rows_.clear();
    fields_.clear();
    total_ = 0;
    endResetModel();
}

void TFetchingQueryModel::setQuery(const QString &select, const QString &order, const QStringList &captions,
                                   const QVariantMap &params)
{
    // The select is stored without its order clause, so that sort can run it again with another
    // one.
    select_ = select;
    captions_ = captions;
    params_ = params;
    run(order);
}

void TFetchingQueryModel::run(const QString &order)
{
    beginResetModel();
    // The old query must be gone before the assignment to tr_ below destroys the transaction it
    // runs in.
    q_.reset();
    rows_.clear();
    fields_.clear();
    total_ = 0;
    try {
        tr_ = std::make_unique<db::Transaction>(conn_, db::TransactionOptions::readOnlyCommitted());
        {
            // The inner block ends the count query before the main one is opened. The select
            // becomes a derived table here, which is why the order clause is passed separately.
            db::Query count(*tr_, QStringLiteral("Select Count(*) from (") + select_ + QStringLiteral(")"));
            bindParams(count, params_);
            count.open();
            total_ = count.asInt(0);
        }
        // The line break also keeps the order clause out of a "--" comment that may end the
        // select.
        q_ = std::make_unique<db::Query>(*tr_, order.isEmpty() ? select_ : select_ + QLatin1Char('\n') + order);
        bindParams(*q_, params_);
        q_->open();
        for (int i = 0; i < q_->fieldCount(); ++i)
            fields_.push_back(q_->field(i));
        // With the default limit of 5000, a select of 6000 rows reads 1000 now, while one of 4999
        // is read whole.
        readRows(total_ >= fetchFrom_ ? Batch : total_);
    } catch (...) {
        // The model is emptied and the reset closed before the exception goes on, so attached
        // views are not left in the middle of a reset.
        q_.reset();
        tr_.reset();
        rows_.clear();
        fields_.clear();
        total_ = 0;
        endResetModel();
        throw;
    }
    endResetModel();
}

// Appends up to count rows and stops early at the end of the select. It emits no signal itself:
// run calls it inside a model reset.
void TFetchingQueryModel::readRows(int count)
{
    for (int n = 0; n < count && q_ && !q_->eof(); ++n) {
        QVariantList row;
        row.reserve(int(fields_.size()));
        for (int i = 0; i < int(fields_.size()); ++i)
            row << q_->asVariant(i);
        rows_ << row;
        q_->next();
    }
}

// When two fields share a name, the first one is found.
int TFetchingQueryModel::columnOf(const QString &field) const
{
    for (int i = 0; i < int(fields_.size()); ++i)
        if (fields_[i].name.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TFetchingQueryModel::value(int row, const QString &field) const
{
    return value(row, columnOf(field));
}

// Looks only at rows already fetched; for a later row call fetchUpTo first, or the result is an
// invalid variant.
QVariant TFetchingQueryModel::value(int row, int column) const
{
    if (column < 0 || row < 0 || row >= rows_.size())
        return {};
    return rows_[row].value(column);
}

void TFetchingQueryModel::fetchUpTo(int row)
{
    // With 1000 of 6000 rows held, asking for row 2500 fetches two batches, to 2000 and then 3000
    // rows.
    while (row >= rows_.size() && canFetchMore({}))
        fetchMore({});
}

int TFetchingQueryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int TFetchingQueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(fields_.size());
}

QVariant TFetchingQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // Both value() calls return an empty variant when out of range, so a stale index does no harm
    // here.
    const QVariant v = rows_.value(index.row()).value(index.column());
    if (role == Qt::EditRole) {
        // Cells that cannot be edited skip the hook for this role, so callers get their raw value.
        if (displayHook && isEditable(index.column()))
            if (std::optional<QString> text = displayHook(index.column(), v))
                return *text;
        return v;
    }
    if (role == Qt::BackgroundRole)
        return editing_ && !isEditable(index.column()) ? editing_->readOnlyBackground : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    if (displayHook)
        if (std::optional<QString> text = displayHook(index.column(), v))
            return *text;
    if (v.isNull())
        return {};
    // A column without an entry gives -1 and falls through to displayText. With 2 set, a Double of
    // 3.14159 shows as 3.14.
    const int dec = decimals_.value(index.column(), -1);
    if (dec >= 0 && (fields_[index.column()].type == db::FieldType::Double ||
                     fields_[index.column()].type == db::FieldType::Float))
        return QString::number(v.toDouble(), 'f', dec);
    FieldDef def(fields_[index.column()].name);
    return displayText(v, def, fields_[index.column()]);
}

void TFetchingQueryModel::setEditing(const Editing &editing)
{
    editing_ = editing;
    // Editability and background change for whole columns, so the full range is announced. The
    // guard avoids building invalid indexes for an empty model.
    if (!fields_.empty() && !rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(fields_.size()) - 1));
}

void TFetchingQueryModel::stopEditing()
{
    editing_.reset();
    if (!fields_.empty() && !rows_.isEmpty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, int(fields_.size()) - 1));
}

bool TFetchingQueryModel::isEditable(int column) const
{
    if (!editing_ || column < 0 || column >= int(fields_.size()))
        return false;
    // A field without a base column, such as an expression, has nowhere to be written. The
    // editable hook is asked last and can only narrow the choice.
    const db::FieldInfo &f = fields_[size_t(column)];
    if (f.column.isEmpty() || f.table.compare(editing_->table, Qt::CaseInsensitive) != 0)
        return false;
    for (const QString &key : editing_->keyFields) // the row's key is not changed here
        if (columnOf(key) == column)
            return false;
    return !editing_->editable || editing_->editable(column);
}

Qt::ItemFlags TFetchingQueryModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && isEditable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

// Gives false without a message when parse reports no change, and true without saving when the
// value equals the cached one.
bool TFetchingQueryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.row() >= rows_.size() || !isEditable(index.column()))
        return false;
    try {
        std::optional<QVariant> stored = editing_->parse ? editing_->parse(index.column(), value)
                                                         : std::optional<QVariant>(value);
        if (!stored)
            return false;
        if (stored->typeId() == QMetaType::QString && stored->toString().isEmpty())
            stored = QVariant(); // an emptied cell holds nothing
        if (sameValue(*stored, rows_[index.row()].value(index.column())))
            return true;
        // The cell is assigned only once writeCell has returned, so an exception leaves the cached
        // value alone.
        rows_[index.row()][index.column()] = writeCell(index.row(), index.column(), *stored);
    } catch (const db::DbError &e) {
        if (editRefused)
            editRefused(e.message());
        return false;
    } catch (const std::exception &e) {
        if (editRefused)
            editRefused(QString::fromUtf8(e.what()));
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

// Selects just the key columns and the target column of one row, then edits that row. Names come
// from the base table's columns, not from the select's aliases, because the statement runs against
// the table itself.
QVariant TFetchingQueryModel::writeCell(int row, int column, const QVariant &value)
{
    const db::FieldInfo &target = fields_[size_t(column)];
    QStringList keyColumns, conditions;
    QVariantList keyValues;
    for (const QString &key : editing_->keyFields) {
        const int k = columnOf(key);
        if (k < 0 || fields_[size_t(k)].column.isEmpty())
            throw db::DbError(QStringLiteral("The key field %1 is not a column of the rows shown.").arg(key));
        const QString name = quotedName(fields_[size_t(k)].column);
        keyColumns << name;
        // Numbered by the keys gathered so far: two keys A and B give "A" = :K0 AND "B" = :K1. The
        // value is appended only afterwards, which keeps numbers and values in step.
        conditions << name + QStringLiteral(" = :K%1").arg(keyValues.size());
        keyValues << rows_[row].value(k);
    }
    // Without a key the WHERE clause would be empty and no single row would be named.
    if (keyColumns.isEmpty())
        throw db::DbError(QStringLiteral("The rows shown have no key fields for table %1.").arg(editing_->table));
    const QString columnName = target.column;
    db::Transaction tr(conn_);
    db::DataSet ds(tr);
    ds.setSelectSql(QStringLiteral("SELECT ") + keyColumns.join(QStringLiteral(", ")) + QStringLiteral(", ") +
                    quotedName(columnName) + QStringLiteral(" FROM ") + quotedName(target.table) +
                    QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")));
    QStringList keyNames;
    for (int i = 0; i < keyValues.size(); ++i)
        ds.setParam(QStringLiteral("K%1").arg(i), keyValues.at(i));
    for (const QString &key : editing_->keyFields)
        keyNames << fields_[size_t(columnOf(key))].column;
    ds.setUpdateTable(target.table, keyNames);
    ds.open();
    // The row as the grid shows it, or the save is refused: gone, or changed by another user.
    if (ds.isEmpty() || !sameValue(ds.value(columnName), rows_[row].value(column)))
        throw db::RecordChangedError(target.table);
    ds.edit();
    ds.setValue(columnName, value);
    ds.post();
    // Read back from the data set after the post, so the grid caches what the data set holds
    // rather than what was typed.
    const QVariant written = ds.value(columnName);
    tr.commit();
    return written;
}

QVariant TFetchingQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::UserRole))
        return QAbstractTableModel::headerData(section, orientation, role);
    // UserRole gives the field's name whatever the caption says; for display the name stands in
    // only beyond the end of the caption list.
    if (role == Qt::UserRole)
        return section < int(fields_.size()) ? fields_[section].name : QString();
    if (section < captions_.size())
        return captions_.at(section);
    return section < int(fields_.size()) ? fields_[section].name : QString();
}

bool TFetchingQueryModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0)
        return false;
    // With two captions, setting section 4 pads the list to five entries before the last is
    // replaced.
    while (captions_.size() <= section)
        captions_ << QString();
    captions_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool TFetchingQueryModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && q_ && q_->isOpen() && !q_->eof();
}

void TFetchingQueryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const int before = int(rows_.size());
    // Near the end the batch shrinks: with 5500 counted and 5000 held, 500 rows are announced.
    const int n = std::min(Batch, total_ - before);
    if (n <= 0) {
        readRows(Batch); // rows added since the count
        return;
    }
    beginInsertRows({}, before, before + n - 1);
    readRows(n);
    endInsertRows();
}

void TFetchingQueryModel::sort(int column, Qt::SortOrder order)
{
    if (select_.isEmpty() || column < 0 || column >= int(fields_.size()))
        return;
    // SQL counts columns from 1, so model column 2 descending gives "Order by 3 DESC". This
    // replaces the order passed to setQuery, and fetching starts over.
    run(QStringLiteral("Order by %1%2").arg(column + 1).arg(order == Qt::DescendingOrder ? " DESC" : " ASC"));
}

} // namespace pennant::ui
