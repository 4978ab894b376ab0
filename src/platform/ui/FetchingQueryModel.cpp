#include "platform/ui/FetchingQueryModel.h"

#include "platform/ui/DataSetModel.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

namespace pennant::ui {

namespace {

void bindParams(db::Query &q, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        if (q.paramIndex(it.key()) >= 0)
            q.setParam(it.key(), it.value());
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
    select_ = select;
    captions_ = captions;
    params_ = params;
    run(order);
}

void TFetchingQueryModel::run(const QString &order)
{
    beginResetModel();
    q_.reset();
    rows_.clear();
    fields_.clear();
    total_ = 0;
    try {
        tr_ = std::make_unique<db::Transaction>(conn_, db::TransactionOptions::readOnlyCommitted());
        {
            db::Query count(*tr_, QStringLiteral("Select Count(*) from (") + select_ + QStringLiteral(")"));
            bindParams(count, params_);
            count.open();
            total_ = count.asInt(0);
        }
        q_ = std::make_unique<db::Query>(*tr_, order.isEmpty() ? select_ : select_ + QLatin1Char('\n') + order);
        bindParams(*q_, params_);
        q_->open();
        for (int i = 0; i < q_->fieldCount(); ++i)
            fields_.push_back(q_->field(i));
        readRows(total_ >= fetchFrom_ ? Batch : total_);
    } catch (...) {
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

QVariant TFetchingQueryModel::value(int row, int column) const
{
    if (column < 0 || row < 0 || row >= rows_.size())
        return {};
    return rows_[row].value(column);
}

void TFetchingQueryModel::fetchUpTo(int row)
{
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
    const QVariant v = rows_.value(index.row()).value(index.column());
    if (role == Qt::EditRole)
        return v;
    if (role != Qt::DisplayRole)
        return {};
    if (displayHook)
        if (std::optional<QString> text = displayHook(index.column(), v))
            return *text;
    if (v.isNull())
        return {};
    const int dec = decimals_.value(index.column(), -1);
    if (dec >= 0 && (fields_[index.column()].type == db::FieldType::Double ||
                     fields_[index.column()].type == db::FieldType::Float))
        return QString::number(v.toDouble(), 'f', dec);
    FieldDef def(fields_[index.column()].name);
    return displayText(v, def, fields_[index.column()]);
}

QVariant TFetchingQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::UserRole))
        return QAbstractTableModel::headerData(section, orientation, role);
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
    run(QStringLiteral("Order by %1%2").arg(column + 1).arg(order == Qt::DescendingOrder ? " DESC" : " ASC"));
}

} // namespace pennant::ui
