#pragma once
// A table model over a db::DataSet: one row per row of the data set, one
// column per field given (or per field of the data set). Grids (QTableView)
// and bound editors (FieldBindings) work through it; the data set stays the
// one owner of the rows.
//
//     DataSetModel model(levels, {
//         {"LEVEL_", "Level"},
//         {"LEVELDESC", "Description"},
//         {"ISACTIVE", "Active", FieldKind::Check},                  // 'T'/'F' shown as a tick
//         {"SPORTID", "Sport", FieldKind::Lookup, Lookup::fromDataSet(sports, "ID", "SPORTNAME")},
//         {"FEE", "Fee", FieldKind::Number, {}, 2},                   // two decimals
//     });
//     grid->setModel(&model);
//
// What each role gives:
//   Qt::DisplayRole   the value as shown: dates dd/mm/yyyy (30/12/1899, the
//                     empty date of old data, shows empty), date-times
//                     dd/mm/yyyy hh:mm, times hh:mm, numbers with their
//                     decimals, a lookup's text, nothing for a check column
//                     or a NULL;
//   Qt::EditRole      the value as stored (an invalid QVariant for NULL);
//   Qt::CheckStateRole  check columns: checked for 'T' (or a true BOOLEAN);
//   header Qt::DisplayRole  the caption in the customer's words;
//   header Qt::UserRole     the field name (what GridLayout keeps layouts by).
//
// The model follows the data set (it subscribes to its changes): rows added,
// removed or changed, a new select, a field set while editing. setData writes
// through the data set: on the row being edited or inserted it only sets the
// field (the caller posts); on another row it moves there, edits, sets and
// posts at once (committing stays the caller's). A refused value or failed
// post leaves the row as it was, returns false and reports the message
// through errorOccurred.
//
// A check column is ticked, never typed into: its cells are checkable but
// open no editor. Set through Qt::EditRole it takes NULL and 'T', 'F', 'Y'
// or 'N' as they are, and a Boolean or another spelling of one ("1"/"0",
// "true"/"false", lower case, empty for unticked) as 'T' or 'F' (true or
// false in a BOOLEAN field); any other value is refused.
//
// The data set should outlive the model; when it does not (a form's data set
// member goes before the form's child objects), the model shows nothing
// from then on and touches nothing.

#include <platform/db/DataSet.h>

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <utility>

namespace pennant::ui {

// How a field is shown and edited. Auto: from the field's type (numbers,
// dates, date-times, times, BOOLEAN as a check, the rest text); a 'T'/'F'
// character field is a Check only when said so.
enum class FieldKind { Auto, Text, Number, Date, DateTime, Time, Check, Lookup };

// When a field may be changed: always (while the row is edited), never, or
// only while the row is new (keys chosen by the user).
enum class ReadOnlyRule { Editable, ReadOnly, EditableOnInsert };

// The choices of a lookup field: the rows of a lookup data set (key field and
// shown field; the data set keeps its own language-dependent select text), or
// a fixed list of code/description pairs (descriptions in the program's words,
// passed through the terminology when shown). A NULL key matches NULL only.
class Lookup
{
public:
    Lookup() = default;
    static Lookup fromDataSet(const db::DataSet &dataSet, const QString &keyField, const QString &displayField);
    static Lookup fromPairs(QList<std::pair<QVariant, QString>> pairs);

    bool isValid() const { return dataSet_ || !pairs_.isEmpty(); }
    bool isDataSet() const { return dataSet_ != nullptr; }
    int count() const;
    QVariant key(int index) const;
    QString text(int index) const;       // as given (pairs: before terminology)
    int indexOf(const QVariant &key) const;  // -1 when no choice has the key
    QString textOf(const QVariant &key) const;  // empty when none

private:
    const db::DataSet *dataSet_ = nullptr;
    QString keyField_, displayField_;
    QList<std::pair<QVariant, QString>> pairs_;
};

// One field of a grid or an editor panel: {"NAME", "Name"} and the like.
struct FieldDef
{
    FieldDef() = default;
    FieldDef(QString field, QString caption = {}, FieldKind kind = FieldKind::Auto, Lookup lookup = {},
              int decimals = -1, ReadOnlyRule readOnly = ReadOnlyRule::Editable)
        : field(std::move(field)), caption(std::move(caption)), kind(kind), lookup(std::move(lookup)),
          decimals(decimals), readOnly(readOnly)
    {
    }
    FieldDef(const char *field, const char *caption = "", FieldKind kind = FieldKind::Auto, Lookup lookup = {},
              int decimals = -1, ReadOnlyRule readOnly = ReadOnlyRule::Editable)
        : FieldDef(QString::fromUtf8(field), QString::fromUtf8(caption), kind, std::move(lookup), decimals, readOnly)
    {
    }

    QString field;            // the data set's field name (any case)
    QString caption;          // program's words; empty: the field name
    FieldKind kind = FieldKind::Auto;
    Lookup lookup;            // FieldKind::Lookup
    int decimals = -1;        // numbers: digits after the point; -1: the field's scale
    // Numbers: only a whole number may be typed, also into a floating-point
    // field (a fraction is refused, never rounded); one stored so is shown as
    // it is. Integer fields always take whole numbers.
    bool wholeNumber = false;
    ReadOnlyRule readOnly = ReadOnlyRule::Editable;
    // A further rule: read-only while it returns true (e.g. a box that locks a field).
    std::function<bool(const db::DataSet &)> readOnlyWhen;
};

// The display text of a stored value for a field of this kind (see above).
// Info is the data set's description of the field (for Auto kinds and scales).
QString displayText(const QVariant &value, const FieldDef &def, const db::FieldInfo &info);
// The kind a field of definition Def is shown as (Auto resolved from the field's type).
FieldKind resolvedKind(const FieldDef &def, const db::FieldInfo &info);
// The decimals a number field shows: the definition's, else the field's scale for
// NUMERIC and 0 for integers; -1 (as it comes) for floating-point fields.
int resolvedDecimals(const FieldDef &def, const db::FieldInfo &info);
// True for 'T' (either case, blanks ignored) or a true BOOLEAN.
bool isTrueValue(const QVariant &value);

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Every field of the data set (taken anew at each open).
    explicit DataSetModel(db::DataSet &dataSet, QObject *parent = nullptr);
    DataSetModel(db::DataSet &dataSet, QList<FieldDef> columns, QObject *parent = nullptr);
    ~DataSetModel() override;

    db::DataSet &dataSet() const { return *dataSet_; }
    bool dataSetAlive() const { return subscription_.dataSetAlive(); }

    // The column of a field name (any case), -1 when none.
    int columnOf(const QString &field) const;
    const FieldDef &def(int column) const { return columns_.at(column); }
    // The data set's field index of a column, -1 while closed or unknown.
    int fieldIndex(int column) const;
    FieldKind kind(int column) const;
    // True when the column cannot be changed now: its rule, a calculated
    // field, a read-only data set, or a field the data set does not have.
    bool isReadOnly(int column) const;
    QString lastError() const { return lastError_; }

    // Display text of a stored value in place of the usual one (nothing: the
    // usual), e.g. names kept in the program's words shown in the customer's.
    std::function<std::optional<QString>(int column, const QVariant &value)> displayHook;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // The data set's current row changed (0-based, -1 none).
    void currentRowChanged(int row);
    // The data set's state changed (browse, edit, insert, closed).
    void stateChanged();
    void errorOccurred(const QString &message);

private:
    void follow(const db::DataSetChange &change);
    void takeColumnsFromDataSet();
    void resolveFields();
    QVariant stored(int row, int column) const;

    db::DataSet *dataSet_;
    QList<FieldDef> columns_;
    QList<int> fieldIndexes_;
    bool allFields_ = false;
    int rows_ = 0;
    // A row announced (about to be inserted or removed) and not yet done; Reset: none.
    db::DataSetChange::Kind pending_ = db::DataSetChange::Reset;
    QString lastError_;
    db::DataSetSubscription subscription_;
};

} // namespace pennant::ui
