/*
 * Serves the rows of a data set to Qt views and writes their edits back. The constructors map
 * columns to field indexes, take the row count and then subscribe; from there follow() turns the
 * data set's notifications into model signals and keeps columns_, fieldIndexes_ and rows_ in step
 * with them. Reads run from data() through stored() to displayText(), which asks a Lookup for the
 * text of a key. Writes run through setData(), which first brings a tick into the form its column
 * stores. data(), flags() and setData() check dataSetAlive() before they touch the data set.
 */
#include "platform/ui/DataSetModel.h"

#include "platform/db/DbError.h"
#include "platform/dialogs/Hooks.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <cmath>

namespace pennant::ui {

// --- Lookup

Lookup Lookup::fromDataSet(const db::DataSet &dataSet, const QString &keyField, const QString &displayField)
{
    Lookup l;
    // Only the address is kept, so the lookup data set must outlive this Lookup and its copies.
    // The field names are resolved again at each read, which lets the data set be closed and
    // reopened in between.
    l.dataSet_ = &dataSet;
    l.keyField_ = keyField;
    l.displayField_ = displayField;
    return l;
}

Lookup Lookup::fromPairs(QList<std::pair<QVariant, QString>> pairs)
{
    Lookup l;
    l.pairs_ = std::move(pairs);
    return l;
}

int Lookup::count() const
{
    if (!dataSet_)
        return int(pairs_.size());
    // A closed data set counts as having no choices, so loops over count() simply do nothing.
    return dataSet_->isOpen() ? dataSet_->recordCount() : 0;
}

QVariant Lookup::key(int index) const
{
    // The index must lie within 0 to count() - 1; the pair list is read without a range check of
    // its own.
    if (!dataSet_)
        return pairs_.at(index).first;
    return dataSet_->value(index, dataSet_->fieldIndex(keyField_));
}

QString Lookup::text(int index) const
{
    if (!dataSet_)
        return pairs_.at(index).second;
    return dataSet_->value(index, dataSet_->fieldIndex(displayField_)).toString();
}

namespace {
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

bool sameKey(const QVariant &a, const QVariant &b)
{
    // Must come before the text comparison: a NULL turns into an empty string there and would
    // match a key that is an empty text.
    if (isNull(a) || isNull(b))
        return isNull(a) && isNull(b);
    if (a == b)
        return true;
    // Keys read as int from one table and as qlonglong or text from another.
    return a.toString() == b.toString();
}
} // namespace

int Lookup::indexOf(const QVariant &key) const
{
    // Without a key field there is no valid index to give key(), so the search ends before it
    // starts.
    if (dataSet_ && (!dataSet_->isOpen() || dataSet_->fieldIndex(keyField_) < 0))
        return -1;
    const int n = count();
    // A linear scan that reads the keys afresh; when two choices share a key, the first one wins.
    for (int i = 0; i < n; ++i)
        if (sameKey(this->key(i), key))
            return i;
    return -1;
}

QString Lookup::textOf(const QVariant &key) const
{
    const int i = indexOf(key);
    if (i < 0)
        return {};
    // Descriptions from a data set are shown as they come; only the fixed pairs go through the
    // terminology.
    return dataSet_ ? text(i) : applyTerminology(text(i));
}

// --- formatting

bool isTrueValue(const QVariant &value)
{
    if (isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Narrower than tickOf(): " t " counts as true here, while "Y" and "1" do not.
    return value.toString().trimmed().compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
}

// A value set into a check column as a tick: a Boolean or the text of one;
// nothing for any other value.
static std::optional<bool> tickOf(const QVariant &value)
{
    if (isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // Trimmed and put in upper case first, so " true " and "y" are recognised below.
    const QString t = value.toString().trimmed().toUpper();
    if (t.isEmpty() || t == QLatin1String("F") || t == QLatin1String("N") || t == QLatin1String("0") ||
        t == QLatin1String("FALSE"))
        return false;
    if (t == QLatin1String("T") || t == QLatin1String("Y") || t == QLatin1String("1") || t == QLatin1String("TRUE"))
        return true;
    // Neither ticked nor unticked, for example "maybe"; setData() refuses the value on this
    // result.
    return std::nullopt;
}

FieldKind resolvedKind(const FieldDef &def, const db::FieldInfo &info)
{
    // An explicit kind wins over the field's type; the switch below serves Auto alone.
    if (def.kind != FieldKind::Auto)
        return def.kind;
    using db::FieldType;
    switch (info.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt:
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Double: return FieldKind::Number;
    case FieldType::Date: return FieldKind::Date;
    case FieldType::Timestamp: return FieldKind::DateTime;
    case FieldType::Time: return FieldKind::Time;
    case FieldType::Boolean: return FieldKind::Check;
    default: return FieldKind::Text;
    }
}

int resolvedDecimals(const FieldDef &def, const db::FieldInfo &info)
{
    // Zero counts as a given number of decimals; only a negative value falls through to the
    // field's type.
    if (def.decimals >= 0)
        return def.decimals;
    using db::FieldType;
    switch (info.type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::BigInt: return 0;
    case FieldType::Numeric: return info.scale;
    default: return -1;
    }
}

QString displayText(const QVariant &value, const FieldDef &def, const db::FieldInfo &info)
{
    const FieldKind kind = resolvedKind(def, info);
    // Has to precede the NULL test, because a lookup may hold a choice whose key is NULL and whose
    // text must still be shown.
    if (kind == FieldKind::Lookup)
        return def.lookup.textOf(value);
    // A check column has no text; its state reaches the view through Qt::CheckStateRole.
    if (isNull(value) || kind == FieldKind::Check)
        return {};
    QLocale locale;
    // Digits are not grouped: 1234.5 with two decimals gives 1234.50, with the decimal sign of the
    // default locale.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (kind) {
    case FieldKind::Number: {
        const int decimals = resolvedDecimals(def, info);
        // With no fixed decimals, the shortest digits that read back as the same double are shown,
        // so 0.1 stays 0.1.
        if (decimals < 0)
            return locale.toString(value.toDouble(), 'g', QLocale::FloatingPointShortest);
        // Whole numbers bypass double, which cannot hold all integers above 2^53: 9007199254740993
        // would end in 2. A value that is a double takes the line below and is rounded, so 2.7
        // shows as 3.
        if (decimals == 0 && value.typeId() != QMetaType::Double)
            return locale.toString(value.toLongLong());
        return locale.toString(value.toDouble(), 'f', decimals);
    }
    case FieldKind::Date: {
        const QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
        return d == QDate(1899, 12, 30) ? QString() : d.toString(QStringLiteral("dd/MM/yyyy"));
    }
    case FieldKind::DateTime: {
        const QDateTime dt = value.toDateTime();
        // Only the date part is compared, so 30/12/1899 shows empty whatever its time.
        return dt.date() == QDate(1899, 12, 30) ? QString() : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    }
    case FieldKind::Time: return value.toTime().toString(QStringLiteral("hh:mm"));
    default: return value.toString();
    }
}

// --- the model

DataSetModel::DataSetModel(db::DataSet &dataSet, QObject *parent)
    : QAbstractTableModel(parent), dataSet_(&dataSet), allFields_(true)
{
    takeColumnsFromDataSet();
    resolveFields();
    // The count is kept in rows_ rather than asked of the data set each time, because Qt needs it
    // to change exactly between the begin and end calls made in follow().
    rows_ = dataSet.isOpen() ? dataSet.recordCount() : 0;
    // Subscribed last, so that a notification finds the columns, indexes and row count already
    // filled in. The callback captures this, which ties the subscription to the model's lifetime.
    subscription_ = dataSet.subscribe([this](const db::DataSetChange &c) { follow(c); });
}

DataSetModel::DataSetModel(db::DataSet &dataSet, QList<FieldDef> columns, QObject *parent)
    : QAbstractTableModel(parent), dataSet_(&dataSet), columns_(std::move(columns))
{
    // allFields_ stays false here, so a later reset resolves these columns again but never
    // replaces them.
    resolveFields();
    rows_ = dataSet.isOpen() ? dataSet.recordCount() : 0;
    subscription_ = dataSet.subscribe([this](const db::DataSetChange &c) { follow(c); });
}

DataSetModel::~DataSetModel() = default;

void DataSetModel::takeColumnsFromDataSet()
{
    // While the data set is closed the columns of the last open stay, and with them the headers;
    // resolveFields() then marks them with -1.
    if (!allFields_ || !dataSet_->isOpen())
        return;
    columns_.clear();
    for (const QString &name : dataSet_->fieldNames())
        columns_.append(FieldDef{name});
}

void DataSetModel::resolveFields()
{
    fieldIndexes_.clear();
    // Called while the data set certainly lives: at construction and from its own notifications.
    const bool open = dataSet_->isOpen();
    // Keeps fieldIndexes_ parallel to columns_, one entry per column, -1 where no field can be
    // read. It must run after any change to columns_.
    for (const FieldDef &c : columns_)
        fieldIndexes_.append(open ? dataSet_->fieldIndex(c.field) : -1);
}

void DataSetModel::follow(const db::DataSetChange &change)
{
    using db::DataSetChange;
    switch (change.kind) {
    case DataSetChange::Reset:
        // The columns may change along with the rows, so columns, indexes and count are all
        // replaced between begin and end, before views ask again.
        beginResetModel();
        takeColumnsFromDataSet();
        resolveFields();
        rows_ = dataSet_->isOpen() ? dataSet_->recordCount() : 0;
        endResetModel();
        break;
    case DataSetChange::RowAboutToBeInserted:
        // Views are told before the row exists; rows_ stays at the old count until RowInserted
        // arrives. pending_ remembers that the begin call is already made.
        beginInsertRows({}, change.row, change.row);
        pending_ = change.kind;
        break;
    case DataSetChange::RowInserted:
        // An insertion that was not announced still needs its begin call, and an announced one
        // must not get a second. With rows_ at 5 and row 2 inserted, views hear of row 2 while the
        // count is 5, and find 6 when endInsertRows() runs.
        if (pending_ != DataSetChange::RowAboutToBeInserted)
            beginInsertRows({}, change.row, change.row);
        // Reset stands for "nothing announced", so the next insertion or removal starts afresh.
        pending_ = DataSetChange::Reset;
        ++rows_;
        endInsertRows();
        break;
    case DataSetChange::RowAboutToBeRemoved:
        beginRemoveRows({}, change.row, change.row);
        pending_ = change.kind;
        break;
    case DataSetChange::RowRemoved:
        // The same pairing as for insertion: begin is called here only if RowAboutToBeRemoved did
        // not do it, and the count drops between begin and end.
        if (pending_ != DataSetChange::RowAboutToBeRemoved)
            beginRemoveRows({}, change.row, change.row);
        pending_ = DataSetChange::Reset;
        --rows_;
        endRemoveRows();
        break;
    case DataSetChange::RowChanged:
        // Without columns there is no last column to name: the right-hand index would be built
        // with column -1.
        if (change.row >= 0 && change.row < rows_ && !columns_.isEmpty())
            emit dataChanged(index(change.row, 0), index(change.row, int(columns_.size()) - 1));
        break;
    case DataSetChange::FieldChanged:
        // The field itself and the calculated fields that follow it; the
        // other fields keep what a bound editor may still be holding.
        for (int c = 0; c < columns_.size(); ++c) {
            // Columns are matched through their field index, so two columns on one field are both
            // refreshed and a column with -1 is passed over.
            const int f = fieldIndexes_.at(c);
            if (change.row >= 0 && change.row < rows_ && f >= 0
                && (f == change.field || dataSet_->isCalculated(f)))
                emit dataChanged(index(change.row, c), index(change.row, c));
        }
        break;
    case DataSetChange::CurrentChanged:
        emit currentRowChanged(change.row);
        break;
    case DataSetChange::StateChanged:
        emit stateChanged();
        break;
    }
}

int DataSetModel::columnOf(const QString &field) const
{
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

int DataSetModel::fieldIndex(int column) const
{
    // The single guard many methods rely on: a dead data set or a column out of range gives -1,
    // and callers then leave dataSet_ alone.
    if (!dataSetAlive() || column < 0 || column >= fieldIndexes_.size())
        return -1;
    return fieldIndexes_.at(column);
}

FieldKind DataSetModel::kind(int column) const
{
    const int f = fieldIndex(column);
    // The column must exist, as columns_ is read without a check. With no field to ask, an
    // explicit kind still holds and Auto is resolved from a default FieldInfo.
    return resolvedKind(columns_.at(column), f >= 0 ? dataSet_->field(f) : db::FieldInfo{});
}

bool DataSetModel::isReadOnly(int column) const
{
    const int f = fieldIndex(column);
    // Comes first because a column out of range also yields -1 here, before columns_.at() is
    // reached.
    if (f < 0 || dataSet_->isCalculated(f) || dataSet_->updateMode() == db::UpdateMode::ReadOnly)
        return true;
    const FieldDef &s = columns_.at(column);
    if (s.readOnly == ReadOnlyRule::ReadOnly)
        return true;
    if (s.readOnly == ReadOnlyRule::EditableOnInsert && dataSet_->state() != db::DataSetState::Insert)
        return true;
    // The extra rule can only lock a field further; it never opens one that the tests above have
    // closed.
    return s.readOnlyWhen && s.readOnlyWhen(*dataSet_);
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !dataSetAlive() ? 0 : rows_;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant DataSetModel::stored(int row, int column) const
{
    const int f = fieldIndex(column);
    // Both counts are checked because they differ between an announced change and its completion;
    // a row known to one side only reads as an invalid QVariant.
    if (f < 0 || row < 0 || row >= rows_ || row >= dataSet_->recordCount())
        return {};
    return dataSet_->value(row, f);
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !dataSetAlive() || index.row() >= rows_)
        return {};
    const int f = fieldIndex(index.column());
    if (f < 0)
        return {};
    const FieldDef &s = columns_.at(index.column());
    const db::FieldInfo &info = dataSet_->field(f);
    const FieldKind k = resolvedKind(s, info);
    switch (role) {
    case Qt::DisplayRole: {
        const QVariant value = stored(index.row(), index.column());
        // The hook sees the stored value, not its text; returning nothing leaves the usual
        // formatting in charge.
        if (displayHook)
            if (std::optional<QString> text = displayHook(index.column(), value))
                return *text;
        return displayText(value, s, info);
    }
    case Qt::EditRole: return stored(index.row(), index.column());
    case Qt::CheckStateRole:
        if (k == FieldKind::Check)
            return isTrueValue(stored(index.row(), index.column())) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (k == FieldKind::Number)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    default: return {};
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row headers and sections out of range go to the base class, which numbers rows from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const FieldDef &s = columns_.at(section);
    if (role == Qt::DisplayRole)
        return applyTerminology(s.caption.isEmpty() ? s.field : s.caption);
    if (role == Qt::UserRole)
        return s.field;
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (!dataSetAlive() || isReadOnly(index.column()))
        return f;
    if (kind(index.column()) == FieldKind::Check)
        return f | Qt::ItemIsUserCheckable;  // ticked, not typed into
    return f | Qt::ItemIsEditable;
}

bool DataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !dataSetAlive() || index.row() >= rows_ || isReadOnly(index.column()))
        return false;
    if (role != Qt::EditRole && role != Qt::CheckStateRole)
        return false;
    const int f = fieldIndex(index.column());
    const db::FieldInfo &info = dataSet_->field(f);
    QVariant v = value;
    // Tells letters a character column stores already from other spellings: "T" is written
    // untouched, while "t" or "true" has to be converted first.
    const bool storedTick = [&] {
        const QString t = value.toString().trimmed();
        return t == QLatin1String("T") || t == QLatin1String("F") || t == QLatin1String("Y") || t == QLatin1String("N");
    }();
    const bool numeric = info.type == db::FieldType::SmallInt || info.type == db::FieldType::Integer ||
                         info.type == db::FieldType::BigInt || info.type == db::FieldType::Numeric ||
                         info.type == db::FieldType::Float || info.type == db::FieldType::Double;
    // A number column shown as a tick keeps the numbers its owner writes
    // (a record status of -1 for a deleted member); a Boolean is 1 or 0 there.
    const bool numberKept = numeric && value.typeId() != QMetaType::Bool;
    // Conversion applies to a click on the box, and to Qt::EditRole on a check column unless the
    // value is NULL, a number kept as it is, or a letter already in stored form.
    if (role == Qt::CheckStateRole ||
        (kind(index.column()) == FieldKind::Check && !isNull(value) && !numberKept &&
         (value.typeId() == QMetaType::Bool || !storedTick))) {
        // A tick as the column stores it, and NULL, are written as they are.
        const std::optional<bool> on = role == Qt::CheckStateRole ? std::optional<bool>(value.toInt() == Qt::Checked)
                                                                  : tickOf(value);
        if (!on) {
            const FieldDef &def = columns_.at(index.column());
            lastError_ = QStringLiteral("\"%1\" is not a tick: %2 is either ticked or not.")
                             .arg(value.toString(), applyTerminology(def.caption.isEmpty() ? def.field : def.caption));
            emit errorOccurred(lastError_);
            return false;
        }
        // A tick is written as its column stores one: a Boolean, a number 1 or
        // 0, or the letters 'T' and 'F'.
        v = info.type == db::FieldType::Boolean ? QVariant(*on)
            : numeric                           ? QVariant(*on ? 1 : 0)
                                                : QVariant(*on ? QStringLiteral("T") : QStringLiteral("F"));
    }
    const QVariant before = stored(index.row(), index.column());
    // Setting the value already stored succeeds without touching the data set, so merely leaving
    // an editor neither starts an edit nor posts one.
    if ((isNull(before) && isNull(v)) || (!isNull(before) && !isNull(v) && before == v))
        return true;
    db::DataSet &ds = *dataSet_;
    const bool editing = ds.state() == db::DataSetState::Edit || ds.state() == db::DataSetState::Insert;
    try {
        // recNo() counts from 1 and model rows from 0, so row 0 is record 1. On the record being
        // edited only the field is set, and posting is left to whoever began the edit.
        if (editing && index.row() == ds.recNo() - 1) {
            ds.setValue(f, v);
            return true;
        }
        ds.setRecNo(index.row() + 1);
        ds.edit();
        try {
            ds.setValue(f, v);
            ds.post();
        } catch (...) {
            // Leaves the edit begun above before the error goes on to the outer handlers, so the
            // data set is not left in edit state with a refused value.
            ds.cancel();
            throw;
        }
        return true;
    } catch (const db::DbError &e) {
        lastError_ = e.message();
    } catch (const std::exception &e) {
        lastError_ = QString::fromUtf8(e.what());
    }
    emit errorOccurred(lastError_);
    return false;
}

} // namespace pennant::ui
