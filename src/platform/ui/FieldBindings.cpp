/*
 * Connects the current row of a data set to a panel of editors, one per field definition.
 * FieldBindings builds the model, the delegates and a QDataWidgetMapper, which fills the editors
 * when the row changes and writes them back as the focus leaves. Each delegate turns a value into
 * editor content with show, reads it with shown and converts it back with parse. It also remembers
 * what an editor held when filled, and untouched editors are recognised by comparing against that.
 * A window calls submit before saving, which checks the editors first and writes them afterwards.
 */
#include "platform/ui/FieldBindings.h"

#include "platform/ui/FieldBinding.h"
#include "platform/dialogs/Hooks.h"
#include "platform/sys/TypedDates.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QKeyEvent>
#include <QDate>
#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTime>
#include <cmath>

namespace pennant::ui {

namespace {


// Covers both an invalid variant and a typed null, since values of either sort reach the
// delegates.
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Gives null for an index of another kind of model and for an invalid index; infoOf and defOf then
// return blank descriptions, which clear relies on.
const DataSetModel *modelOf(const QModelIndex &index) { return qobject_cast<const DataSetModel *>(index.model()); }

// The data set's description of the field of Index; an empty one when unknown.
db::FieldInfo infoOf(const QModelIndex &index)
{
    const DataSetModel *m = modelOf(index);
    // A model column and a data set field are numbered separately, so the column has to be
    // translated first; -1 means there is no such field.
    const int f = m ? m->fieldIndex(index.column()) : -1;
    return f >= 0 ? m->dataSet().field(f) : db::FieldInfo{};
}

FieldDef defOf(const QModelIndex &index)
{
    const DataSetModel *m = modelOf(index);
    return m && index.column() < m->columnCount() ? m->def(index.column()) : FieldDef{};
}

// What is said of a text longer than its column.
QString TooLongText(int length)
{
    return applyTerminology(QStringLiteral("The text is longer than %1 characters.")).arg(length);
}

QLocale editLocale()
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace

// --- FieldDelegate

QWidget *FieldDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    QWidget *e = makeEditor(parent);
    configure(e, index);
    return e;
}

void FieldDelegate::configure(QWidget *, const QModelIndex &) const {}

void FieldDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Configured again on each fill, because a lookup's rows may have changed, and before show,
    // because a combo box needs its items before one can be chosen. remember comes last, as it
    // records what show produced.
    configure(editor, index);
    const QVariant value = index.data(Qt::EditRole);
    show(editor, value, index);
    remember(editor, value);
}

// Keeps the value beside the content it led to. Formatting can lose detail, such as decimals that
// are not shown, so an untouched editor is recognised by its content and written back from the
// value.
void FieldDelegate::remember(QWidget *editor, const QVariant &value) const
{
    auto it = loaded_.find(editor);
    if (it == loaded_.end()) {
        it = loaded_.insert(editor, {});
        // Drops the entry with its widget; otherwise a new editor created at the same address
        // would inherit the old one's value. The const_cast is there because connect needs a
        // non-const receiver.
        QObject::connect(editor, &QObject::destroyed, const_cast<FieldDelegate *>(this),
                         [this](QObject *gone) { loaded_.remove(gone); });
    }
    it->value = value;
    it->shown = shown(editor);
}

// Compares content, not keystrokes: a text typed over and then restored counts as unchanged, and
// so does an editor that was never filled.
bool FieldDelegate::changed(QWidget *editor) const
{
    const auto it = loaded_.constFind(editor);
    return it != loaded_.constEnd() && shown(editor) != it->shown;
}

QVariant FieldDelegate::loadedValue(QWidget *editor) const { return loaded_.value(editor).value; }

void FieldDelegate::clear(QWidget *editor) const
{
    // The blank state is remembered too, so an emptied editor does not count as changed.
    show(editor, QVariant(), QModelIndex());
    remember(editor, QVariant());
}

// A dry run of write that stores nothing. An untouched editor has no problem, even if its stored
// value would not pass parse.
QString FieldDelegate::problem(QWidget *editor, const QModelIndex &index) const
{
    if (const auto it = loaded_.constFind(editor); it != loaded_.constEnd() && shown(editor) == it->shown)
        return {};
    QVariant value;
    QString why;
    return parse(editor, index, &value, &why) ? QString() : why;
}

// Stores the editor's content through the model and returns false with a reason when parse or the
// model refuses it. The error pointer may be null, as it is when setModelData calls.
bool FieldDelegate::write(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index, QString *error) const
{
    QVariant value;
    QString why;
    if (const auto it = loaded_.constFind(editor); it != loaded_.constEnd() && shown(editor) == it->shown) {
        // Untouched: the value as it was read, exactly (NULL stays NULL).
        value = it->value;
    } else if (!parse(editor, index, &value, &why)) {
        if (error)
            *error = why;
        return false;
    }
    // Has to be read before setData, after which the index would give the new value.
    const QVariant before = index.data(Qt::EditRole);
    if (model->setData(index, value, Qt::EditRole)) {
        // Nullness is compared as well, because a null can compare equal to an empty or zero
        // value. Listeners hear only of real changes.
        if (before != value || before.isNull() != value.isNull())
            emit valueWritten();
        return true;
    }
    if (error) {
        const DataSetModel *m = qobject_cast<const DataSetModel *>(model);
        *error = m && !m->lastError().isEmpty() ? m->lastError() : applyTerminology(QStringLiteral("The value cannot be changed."));
    }
    return false;
}

void FieldDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // A value that does not parse stays in the editor; submit() reports it.
    write(editor, model, index, nullptr);
}

void FieldDelegate::setReadOnly(QWidget *editor, bool readOnly) const
{
    // Text editors become read-only rather than disabled, so their text can still be selected and
    // copied. Check boxes and combo boxes have no such mode and are disabled.
    if (auto *l = qobject_cast<QLineEdit *>(editor))
        l->setReadOnly(readOnly);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(editor))
        p->setReadOnly(readOnly);
    else
        editor->setEnabled(!readOnly);
}

// --- text

QWidget *TextDelegate::makeEditor(QWidget *parent) const { return new QLineEdit(parent); }

QWidget *MemoDelegate::makeEditor(QWidget *parent) const { return new QPlainTextEdit(parent); }

void TextDelegate::configure(QWidget *editor, const QModelIndex &index) const
{
    const db::FieldInfo info = infoOf(index);
    // QPlainTextEdit has no maximum length to set, so for memos the limit is enforced in parse.
    if (auto *l = qobject_cast<QLineEdit *>(editor))
        if ((info.type == db::FieldType::Char || info.type == db::FieldType::VarChar) && info.length > 0)
            l->setMaxLength(info.length);
}

void TextDelegate::show(QWidget *editor, const QVariant &value, const QModelIndex &) const
{
    // A value the editor shows already is left alone: the caret stays where
    // the user (or a caller inserting at the caret) left it.
    const QString text = isNull(value) ? QString() : value.toString();
    if (auto *l = qobject_cast<QLineEdit *>(editor)) {
        if (l->text() != text)
            l->setText(text);
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(editor)) {
        if (p->toPlainText() != text)
            p->setPlainText(text);
    }
}

QVariant TextDelegate::shown(QWidget *editor) const
{
    if (auto *l = qobject_cast<QLineEdit *>(editor))
        return l->text();
    if (auto *p = qobject_cast<QPlainTextEdit *>(editor))
        return p->toPlainText();
    return {};
}

// An empty text is stored as NULL. For a column of 40 characters, 40 pass and 41 are refused.
bool TextDelegate::parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const
{
    const QString text = shown(editor).toString();
    const db::FieldInfo info = infoOf(index);
    if ((info.type == db::FieldType::Char || info.type == db::FieldType::VarChar) && info.length > 0
        && text.size() > info.length) {
        *problem = TooLongText(info.length);
        return false;
    }
    *value = text.isEmpty() ? QVariant() : QVariant(text);
    return true;
}

// --- numbers

QWidget *NumberDelegate::makeEditor(QWidget *parent) const
{
    auto *e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignRight);
    return e;
}

void NumberDelegate::show(QWidget *editor, const QVariant &value, const QModelIndex &index) const
{
    FieldDef def = defOf(index);
    // The kind is forced, so that displayText formats a number even where the field definition
    // names another kind or none.
    def.kind = FieldKind::Number;
    static_cast<QLineEdit *>(editor)->setText(ui::displayText(value, def, infoOf(index)));
}

QVariant NumberDelegate::shown(QWidget *editor) const { return static_cast<QLineEdit *>(editor)->text().trimmed(); }

bool NumberDelegate::parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const
{
    const QString text = shown(editor).toString();
    if (text.isEmpty()) {
        *value = QVariant();
        return true;
    }
    bool ok = false;
    // The user's own locale is tried first and the C locale second: where the comma is the decimal
    // sign, both 2,5 and 2.5 give 2.5. If both could read a text, the user's locale decides.
    double v = editLocale().toDouble(text, &ok);
    if (!ok)
        v = QLocale::c().toDouble(text, &ok);
    // QLocale also accepts words such as "inf" and "nan", which are refused here.
    if (!ok || !std::isfinite(v)) {
        *problem = applyTerminology(QStringLiteral("'%1' is not a number.")).arg(text);
        return false;
    }
    const db::FieldInfo info = infoOf(index);
    FieldDef def = defOf(index);
    const bool integer = info.type == db::FieldType::SmallInt || info.type == db::FieldType::Integer
                         || info.type == db::FieldType::BigInt;
    if (integer || def.wholeNumber) {
        // The limit lies just below the largest qlonglong, about 9.22e18, so the conversion
        // further down cannot overflow. 3.0 passes as 3, while 2.5 is refused.
        if (v != std::trunc(v) || std::fabs(v) > 9.2e18) {
            *problem = applyTerminology(QStringLiteral("'%1' is not a whole number.")).arg(text);
            return false;
        }
        *value = integer ? QVariant(qlonglong(v)) : QVariant(v);
        return true;
    }
    const int decimals = resolvedDecimals(def, info);
    if (decimals >= 0) {
        // With two decimals, 1.236 becomes 123.6, then 124, then 1.24. Negative decimals mean that
        // the value is left unrounded.
        const double scale = std::pow(10.0, decimals);
        v = std::round(v * scale) / scale;  // half away from zero
    }
    *value = v;
    return true;
}

// --- dates

DateDelegate::DateDelegate(FieldKind kind, QObject *parent) : FieldDelegate(parent), kind_(kind) {}

QWidget *DateDelegate::makeEditor(QWidget *parent) const
{
    auto *e = new QLineEdit(parent);
    // The placeholder has a second use: the FieldBindings constructor measures it to set the box's
    // minimum width.
    e->setPlaceholderText(kind_ == FieldKind::Time       ? QStringLiteral("hh:mm")
                          : kind_ == FieldKind::DateTime ? QStringLiteral("dd/mm/yyyy hh:mm")
                                                         : QStringLiteral("dd/mm/yyyy"));
    return e;
}

void DateDelegate::show(QWidget *editor, const QVariant &value, const QModelIndex &index) const
{
    FieldDef def = defOf(index);
    def.kind = kind_;
    static_cast<QLineEdit *>(editor)->setText(ui::displayText(value, def, infoOf(index)));
}

QVariant DateDelegate::shown(QWidget *editor) const { return static_cast<QLineEdit *>(editor)->text().trimmed(); }

// Times are handled on their own. The other kinds pass through one QDateTime, which is cut back to
// a plain date at the end where the column holds no time.
bool DateDelegate::parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const
{
    const QString text = shown(editor).toString();
    if (text.isEmpty()) {
        *value = QVariant();
        return true;
    }
    const db::FieldInfo info = infoOf(index);
    // Tries the formats in order and returns the first valid reading, or a default-constructed
    // value, which is invalid for QTime, when none fits.
    auto first = [&](auto parseOne, std::initializer_list<const char *> formats) {
        for (const char *f : formats) {
            auto v = parseOne(text, QString::fromLatin1(f));
            if (v.isValid())
                return v;
        }
        return decltype(parseOne(text, QString()))();
    };
    if (kind_ == FieldKind::Time) {
        const QTime t = first([](const QString &s, const QString &f) { return QTime::fromString(s, f); },
                              {"h:mm", "h:mm:ss"});
        if (!t.isValid()) {
            *problem = applyTerminology(QStringLiteral("'%1' is not a time (hh:mm).")).arg(text);
            return false;
        }
        *value = t;
        return true;
    }
    QDateTime dt;
    if (kind_ == FieldKind::DateTime)
        dt = sys::ReadTypedDateTime(text);
    // A date-time field also gets here when its text did not read as a date and time; a date alone
    // is then accepted.
    if (!dt.isValid()) {
        const QDate d = sys::IsBirthDateField(defOf(index).field) ? sys::ReadTypedBirthDate(text)
                                                                   : sys::ReadTypedDate(text);
        if (!d.isValid()) {
            *problem = applyTerminology(kind_ == FieldKind::DateTime
                                            ? QStringLiteral("'%1' is not a date and time (dd/mm/yyyy hh:mm).")
                                            : QStringLiteral("'%1' is not a date (dd/mm/yyyy)."))
                           .arg(text);
            return false;
        }
        // A date typed into a date-time field keeps the time of day it had.
        const QVariant loaded = loadedValue(editor);
        // In a Date field that held 14:30, a new date keeps 14:30. In a DateTime field, a date
        // typed alone gets 00:00.
        const QTime time = kind_ == FieldKind::Date && loaded.typeId() == QMetaType::QDateTime
                               ? loaded.toDateTime().time()
                               : QTime(0, 0);
        dt = QDateTime(d, time);
    }
    // A Timestamp column gets the full date and time even for a Date field, or the time kept above
    // would be lost.
    if (info.type == db::FieldType::Timestamp || kind_ == FieldKind::DateTime)
        *value = dt;
    else
        *value = dt.date();
    return true;
}

// --- check boxes

QWidget *CheckDelegate::makeEditor(QWidget *parent) const { return new QCheckBox(parent); }

namespace {

// A check box over a whole-number column: checked is 1, unchecked 0.
bool isNumberField(const db::FieldInfo &info)
{
    // show and parse must agree on this test, since it decides whether the box stands for numbers
    // or for true and false values.
    return info.type == db::FieldType::SmallInt || info.type == db::FieldType::Integer ||
           info.type == db::FieldType::BigInt;
}

bool isCheckedNumber(const QVariant &value) { return !isNull(value) && value.toLongLong() == 1; }

} // namespace

void CheckDelegate::show(QWidget *editor, const QVariant &value, const QModelIndex &index) const
{
    // Over a number column only exactly 1 shows as checked; 2, -1 and NULL all show as unchecked.
    static_cast<QCheckBox *>(editor)->setChecked(isNumberField(infoOf(index)) ? isCheckedNumber(value)
                                                                               : isTrueValue(value));
}

QVariant CheckDelegate::shown(QWidget *editor) const { return static_cast<QCheckBox *>(editor)->isChecked(); }

bool CheckDelegate::parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *) const
{
    // The column type decides what is stored: 1 or 0 for whole numbers, a bool for Boolean, the
    // letters T or F for the rest.
    const bool on = static_cast<QCheckBox *>(editor)->isChecked();
    if (isNumberField(infoOf(index))) {
        // A box left as it was keeps the value it showed (an unchecked box
        // may stand for another number than 0, e.g. -1).
        const QVariant loaded = loadedValue(editor);
        *value = on == isCheckedNumber(loaded) && !isNull(loaded) ? loaded : QVariant(on ? 1 : 0);
    } else if (infoOf(index).type == db::FieldType::Boolean)
        *value = on;
    else
        *value = on ? QStringLiteral("T") : QStringLiteral("F");
    return true;
}

// --- lookups

QWidget *LookupDelegate::makeEditor(QWidget *parent) const
{
    auto *c = new QComboBox(parent);
    c->setEditable(false);
    return c;
}

// Fills the list only when it differs from the lookup, and after a refill leaves nothing chosen,
// so show has to follow, as it does in setEditorData.
void LookupDelegate::configure(QWidget *editor, const QModelIndex &index) const
{
    auto *c = static_cast<QComboBox *>(editor);
    const Lookup lookup = defOf(index).lookup;
    // Fixed choices are filled once (the form set-up puts them into the
    // customer's words); the rows of a lookup data set each time, as they may
    // have been read again.
    if (!lookup.isDataSet() && c->count() == lookup.count() && c->property("pennantLookupFilled").toBool())
        return;
    if (lookup.isDataSet() && c->count() == lookup.count() && c->property("pennantLookupFilled").toBool()) {
        // The rows read again are often the same: the list stays as it is.
        bool same = true;
        // Keys are compared as well as texts, because equal wording may stand for another key
        // after the rows were read again.
        for (int i = 0; same && i < lookup.count(); ++i)
            same = c->itemData(i) == lookup.key(i) && c->itemText(i) == lookup.text(i);
        if (same)
            return;
    }
    // Keeps listeners of the combo box from seeing passing selections while the list is rebuilt.
    const QSignalBlocker block(c);
    c->clear();
    QStringList originals;
    for (int i = 0; i < lookup.count(); ++i) {
        const QString text = lookup.text(i);
        originals << text;
        c->addItem(lookup.isDataSet() ? text : applyTerminology(text), lookup.key(i));
    }
    if (!lookup.isDataSet())
        c->setProperty("pennantOriginalItems", originals);  // the words the form set-up starts from
    c->setProperty("pennantLookupFilled", true);
    // QComboBox selects the first item added to an empty list; this undoes it, so that the first
    // choice is not taken for the row's value.
    c->setCurrentIndex(-1);
}

void LookupDelegate::show(QWidget *editor, const QVariant &value, const QModelIndex &index) const
{
    auto *c = static_cast<QComboBox *>(editor);
    // A NULL in a real row is looked up like any key, so an entry that stands for none can be
    // shown. An invalid index, as passed by clear, deselects.
    c->setCurrentIndex(index.isValid() && !isNull(value) ? defOf(index).lookup.indexOf(value)
                       : index.isValid()                 ? defOf(index).lookup.indexOf(QVariant())
                                                         : -1);
}

QVariant LookupDelegate::shown(QWidget *editor) const
{
    auto *c = static_cast<QComboBox *>(editor);
    // The key chosen (a NULL key and no choice both mean none).
    const QVariant key = c->currentIndex() < 0 ? QVariant() : c->currentData();
    // Keys are compared as text. The marker begins with a control character, so that no choice
    // stays distinct from an empty key and from a key spelled "none".
    return isNull(key) ? QVariant(QStringLiteral("\x01none")) : QVariant(key.toString());
}

bool LookupDelegate::parse(QWidget *editor, const QModelIndex &, QVariant *value, QString *) const
{
    auto *c = static_cast<QComboBox *>(editor);
    *value = c->currentIndex() < 0 ? QVariant() : c->currentData();
    // A typed null becomes a plain invalid variant, the same form the other delegates use for
    // NULL.
    if (isNull(*value))
        *value = QVariant();
    return true;
}

// Text is the fallback for kinds not listed. Memo editors are not made here: the FieldBindings
// constructor picks them by column type. The parent passed in owns the delegate.
FieldDelegate *createFieldDelegate(FieldKind kind, QObject *parent)
{
    switch (kind) {
    case FieldKind::Number: return new NumberDelegate(parent);
    case FieldKind::Date:
    case FieldKind::DateTime:
    case FieldKind::Time: return new DateDelegate(kind, parent);
    case FieldKind::Check: return new CheckDelegate(parent);
    case FieldKind::Lookup: return new LookupDelegate(parent);
    default: return new TextDelegate(parent);
    }
}

// --- the mapper's delegate: each column's own

namespace {
// QDataWidgetMapper takes a single item delegate, so this one stands in for all and forwards each
// call to the delegate of the index's column. A column without a delegate is skipped.
class ColumnDelegates : public QStyledItemDelegate
{
public:
    explicit ColumnDelegates(QObject *parent) : QStyledItemDelegate(parent) {}
    QList<FieldDelegate *> byColumn;

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (FieldDelegate *d = byColumn.value(index.column()))
            d->setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (FieldDelegate *d = byColumn.value(index.column()))
            d->setModelData(editor, model, index);
    }

protected:
    // Escape in a bound field is the window's Cancel (as everywhere else in
    // the window), not swallowed by the mapper as a grid editor's undo.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }
};
} // namespace

// --- FieldBindings

FieldBindings::FieldBindings(db::DataSet &dataSet, QList<FieldDef> fields, QWidget *parent) : QObject(parent)
{
    model_ = new DataSetModel(dataSet, fields, this);
    // The panel belongs to the parent widget, whereas the model, mapper and delegates are children
    // of this object.
    panel_ = new QWidget(parent);
    panel_->setObjectName(QStringLiteral("pnlFields"));
    auto *layout = new QFormLayout(panel_);
    auto *delegates = new ColumnDelegates(this);
    mapper_ = new QDataWidgetMapper(this);
    mapper_->setModel(model_);
    mapper_->setItemDelegate(delegates);
    // AutoSubmit writes an editor into the row when it loses the focus, so values can reach the
    // data set well before submit runs.
    mapper_->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);

    for (int c = 0; c < fields.size(); ++c) {
        Binding b;
        b.def = fields.at(c);
        b.column = c;
        FieldKind kind = model_->kind(c);
        // The multi-line editor is chosen only where the kind is plain text; a text blob given
        // another kind keeps that kind's editor.
        if (kind == FieldKind::Text && model_->fieldIndex(c) >= 0
            && dataSet.field(model_->fieldIndex(c)).type == db::FieldType::TextBlob)
            b.delegate = new MemoDelegate(this);
        else
            b.delegate = createFieldDelegate(kind, this);
        // Appended once per column without exception, because ColumnDelegates finds a delegate by
        // its position in this list.
        delegates->byColumn.append(b.delegate);
        // Once a value is in the row, its editor may no longer differ from what was loaded. This
        // flag lets isModified still report the change.
        connect(b.delegate, &FieldDelegate::valueWritten, this, [this] { written_ = editing(); });
        QWidget *e = b.delegate->makeEditor(panel_);
        e->setObjectName(QStringLiteral("edt") + b.def.field);
        // A date or time box is never narrower than its whole form ("dd/mm/yyyy"),
        // however long the label beside it.
        if (auto *line = qobject_cast<QLineEdit *>(e); line && !line->placeholderText().isEmpty())
            line->setMinimumWidth(line->fontMetrics().horizontalAdvance(line->placeholderText() + QStringLiteral("00"))
                                  + line->textMargins().left() + line->textMargins().right() + 12);
        const QString caption = b.def.caption.isEmpty() ? b.def.field : b.def.caption;
        // The mark carries the model, not the data set, so isBoundTo must be asked with the model
        // to find this editor.
        bindToField(e, model_, b.def.field);
        // A check box shows its caption itself and spans the form row, so no QLabel is made for
        // it.
        if (auto *check = qobject_cast<QCheckBox *>(e)) {
            check->setText(caption);
            layout->addRow(check);
            // A box is written into the row as it is clicked, as a text is
            // when the focus leaves it, so that what follows the box (editors
            // it enables, a box ticked with it) follows while it is edited.
            connect(check, &QCheckBox::clicked, delegates, [delegates, check] { emit delegates->commitData(check); });
        } else {
            b.label = new QLabel(caption, panel_);
            b.label->setObjectName(QStringLiteral("lbl") + b.def.field);
            b.label->setBuddy(e);
            layout->addRow(b.label, e);
        }
        b.editor = e;
        mapper_->addMapping(e, c);
        bindings_.append(b);
    }

    // A data set that opens reports a reset and then its first row as the
    // current one: the row shown for the reset is not shown a second time.
    connect(model_, &DataSetModel::currentRowChanged, this, [this](int row) {
        // After a reset that showed row 0, a report of row 0 is skipped, but one of row 3 is
        // shown. The flag is cleared either way and so serves for one report only.
        const bool justShown = justReset_ && row == mapper_->currentIndex();
        justReset_ = false;
        if (!justShown)
            showCurrentRow();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        showCurrentRow();
        // Set after the row is shown, for the report that may follow.
        justReset_ = true;
    });
    connect(model_, &DataSetModel::stateChanged, this, [this] {
        // Leaving the edit or insert state ends the change being tracked, so the next edit starts
        // unmodified.
        if (!editing())
            written_ = false;
        updateEditors();
    });
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] {
        // Once data has changed, the same row number no longer proves that the editors are up to
        // date; inserted and removed rows clear the flag for the same reason.
        justReset_ = false;
        updateEditors();
    });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model_, signal, this, [this] { justReset_ = false; });
    // The data set may already be open, in which case no signal would come to fill the editors or
    // set their read-only state.
    showCurrentRow();
}

FieldBindings::~FieldBindings() = default;

// Puts a holder in the editor's place in the form and lays out the editor and the widget side by
// side in it, with the editor taking the spare width. Nothing happens for an unknown field or a
// null widget.
void FieldBindings::addBeside(const QString &field, QWidget *widget)
{
    QWidget *e = editor(field);
    if (!e || !widget || !panel_->layout())
        return;
    auto *holder = new QWidget(panel_);
    holder->setObjectName(QStringLiteral("row") + field.toUpper());
    // replaceWidget hands back the old layout item, which the caller has to delete; the editor
    // itself is not deleted.
    delete panel_->layout()->replaceWidget(e, holder);
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(e, 1);
    row->addWidget(widget);
}

QWidget *FieldBindings::editor(const QString &field) const
{
    for (const Binding &b : bindings_)
        if (b.def.field.compare(field, Qt::CaseInsensitive) == 0)
            return b.editor;
    return nullptr;
}

QLabel *FieldBindings::label(const QString &field) const
{
    for (const Binding &b : bindings_)
        if (b.def.field.compare(field, Qt::CaseInsensitive) == 0)
            return b.label;
    return nullptr;
}

bool FieldBindings::editing() const
{
    // The data set can be destroyed before this object, so its state is read only after this
    // check.
    if (!model_->dataSetAlive())
        return false;
    const db::DataSetState s = model_->dataSet().state();
    return s == db::DataSetState::Edit || s == db::DataSetState::Insert;
}

QModelIndex FieldBindings::indexOf(const Binding &b) const
{
    if (!model_->dataSetAlive())
        return {};
    // recNo counts from 1 and model rows from 0, so record 1 is row 0.
    return model_->index(model_->dataSet().recNo() - 1, b.column);
}

// True when a value has already gone into the row or an editor holds one that has not. Outside the
// edit and insert states nothing counts as modified, and read-only columns are passed over.
bool FieldBindings::isModified() const
{
    if (!editing())
        return false;
    if (written_)
        return true;
    for (const Binding &b : bindings_)
        if (b.editor && !model_->isReadOnly(b.column) && b.delegate->changed(b.editor))
            return true;
    return false;
}

void FieldBindings::showCurrentRow()
{
    written_ = false;
    const int row = model_->dataSetAlive() && model_->dataSet().isOpen() ? model_->dataSet().recNo() - 1 : -1;
    if (row >= 0 && row < model_->rowCount()) {
        // Refills the editors even when the row number is the same, which revert depends on.
        mapper_->setCurrentIndex(row);
    } else {
        // The mapper ignores an index without a row, so the editors are blanked one by one;
        // otherwise they would go on showing the last record.
        for (const Binding &b : bindings_)
            if (b.editor)
                b.delegate->clear(b.editor);
    }
    updateEditors();
}

void FieldBindings::updateEditors()
{
    const bool open = editing();
    // An editor accepts input only while the data set is being edited and its own column is
    // writable. It has to run again whenever either may have changed, hence the calls from the
    // state and data signals.
    for (const Binding &b : bindings_)
        if (b.editor)
            b.delegate->setReadOnly(b.editor, !open || model_->isReadOnly(b.column));
}

// Returns an empty text on success, or when nothing is being edited; otherwise the field's caption
// and the reason, with the focus put on that editor.
QString FieldBindings::submit()
{
    if (!editing())
        return {};
    auto fail = [](const Binding &b, const QString &why) {
        if (b.editor)
            b.editor->setFocus();
        return applyTerminology(b.def.caption.isEmpty() ? b.def.field : b.def.caption) + QStringLiteral(": ") + why;
    };
    // The first pass only checks, so a bad text in the last field is found before any field is
    // written here.
    for (const Binding &b : bindings_) {
        if (!b.editor || model_->isReadOnly(b.column))
            continue;
        if (const QString why = b.delegate->problem(b.editor, indexOf(b)); !why.isEmpty())
            return fail(b, why);
    }
    for (const Binding &b : bindings_) {
        if (!b.editor || model_->isReadOnly(b.column))
            continue;
        QString why;
        // Can still fail after the checks, when the model refuses a value; fields earlier in the
        // list are then already written.
        if (!b.delegate->write(b.editor, model_, indexOf(b), &why))
            return fail(b, why);
    }
    // A text the window set by itself (a name copied into a shorter one)
    // must fit its column too: said here, by its caption, not by the engine.
    for (const Binding &b : bindings_) {
        // This pass reads the values held by the row, not the editors, and so does not ask whether
        // a field has one.
        if (model_->isReadOnly(b.column))
            continue;
        const QModelIndex index = indexOf(b);
        const db::FieldInfo info = infoOf(index);
        if ((info.type != db::FieldType::Char && info.type != db::FieldType::VarChar) || info.length <= 0)
            continue;
        const QVariant value = index.data(Qt::EditRole);
        if (value.typeId() == QMetaType::QString && value.toString().size() > info.length)
            return fail(b, TooLongText(info.length));
    }
    return {};
}

// Replaces what is typed but not yet written with the row's values; the data set stays in its
// editing state.
void FieldBindings::revert() { showCurrentRow(); }

// Gives false when nothing is being edited or every column is read-only, so the caller can place
// the focus elsewhere.
bool FieldBindings::focusFirstEditable()
{
    if (!editing())
        return false;
    for (const Binding &b : bindings_)
        if (b.editor && !model_->isReadOnly(b.column)) {
            b.editor->setFocus();
            return true;
        }
    return false;
}

// Searches the bindings in order, so when several show the same field the first one's editor is
// returned; null when none has it.
QWidget *EditorOf(const std::vector<std::unique_ptr<FieldBindings>> &bindings, const QString &field)
{
    for (const auto &b : bindings)
        if (QWidget *e = b->editor(field))
            return e;
    return nullptr;
}

} // namespace pennant::ui
