#pragma once
// Labelled editors bound by field name to the current row of a data set. A
// field table becomes the editor panel of a window; no value is copied in or
// out by hand:
//
//     FieldBindings fields(codes, {
//         {"CODEID", "Code", FieldKind::Number, {}, 0, ReadOnlyRule::EditableOnInsert},
//         {"NAME", "Name"},                                            // text, max length of the column
//         {"IS_ACTIVE", "Active", FieldKind::Check},                   // 'T'/'F' as a check box
//         {"SPORTID", "Sport", FieldKind::Lookup, Lookup::fromDataSet(sports, "ID", "DISPLAYNAME")},
//         {"SEX", "Gender", FieldKind::Lookup, Lookup::fromPairs({{"M", "Men"}, {"W", "Women"}})},
//         {"FEE", "Fee", FieldKind::Number, {}, 2},
//         {"STARTDATE", "Start Date", FieldKind::Date},                // dd/mm/yyyy
//     }, this);
//     layout->addWidget(fields.panel());
//     ...
//     codes.edit();                       // the editors open for typing
//     if (QString problem = fields.submit(); !problem.isEmpty()) ... // show it, stay in edit
//     codes.post();
//
// Build the bindings on an open data set (or give every kind: an Auto kind of
// a closed data set is taken as text). The editors follow the data set: the
// current row is shown, and shown again when it changes, when the data set is
// reopened, when a field is set by code (defaults of a new row) and after
// post or cancel. While the data set is browsing every editor is read-only;
// while it edits or inserts, each field follows its read-only rule (and
// calculated fields stay read-only).
//
// Writing: a field whose editor still shows what was loaded keeps its value
// exactly (a NULL stays NULL, a date-time keeps its time); an emptied number,
// date or text editor writes NULL; a check box writes 'T' or 'F' (true/false
// for a BOOLEAN column). Values are written when an editor loses the focus and
// by submit(), which first checks every editable editor and writes nothing
// when one holds something its field cannot take (a number that is not one, a
// date that is not dd/mm/yyyy): it returns "<caption>: <what is wrong>" and
// puts the focus there.
//
// Each editor carries the mark of FieldBinding.h: isBoundTo(editor,
// fields.model(), "NAME") is true for the editor of NAME.
//
// One delegate per kind does the showing and parsing (TextDelegate,
// NumberDelegate, DateDelegate, CheckDelegate, LookupDelegate); grids may use
// the same delegates for their columns (createFieldDelegate).

#include <memory>
#include <vector>
#include "platform/ui/DataSetModel.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QHash>
#include <QStyledItemDelegate>

class QDataWidgetMapper;
class QLabel;
class QWidget;

namespace pennant::ui {

// The common part of the editors' delegates. Index is always an index of a
// DataSetModel.
class FieldDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The editor of this kind for the field of Index (configured for it: max
    // length, lookup choices).
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;

    virtual QWidget *makeEditor(QWidget *parent) const = 0;
    // Configures an editor for its field (called when the field is known).
    virtual void configure(QWidget *editor, const QModelIndex &index) const;
    // What is wrong with the editor's content, empty when it can be written.
    QString problem(QWidget *editor, const QModelIndex &index) const;
    // Writes the editor's content; false with Error (the parse problem or the
    // data set's refusal) when it cannot be written.
    bool write(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index, QString *error) const;
    // Shows no value (there is no current row).
    void clear(QWidget *editor) const;
    virtual void setReadOnly(QWidget *editor, bool readOnly) const;
    // True when the editor shows something other than what it was loaded with.
    bool changed(QWidget *editor) const;

signals:
    // An editor's content was written into the row and changed its value.
    void valueWritten() const;

protected:
    virtual void show(QWidget *editor, const QVariant &value, const QModelIndex &index) const = 0;
    // What the editor shows, to tell whether the user changed it.
    virtual QVariant shown(QWidget *editor) const = 0;
    // The value to store for what the editor shows; false with Problem when
    // it cannot be stored.
    virtual bool parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const = 0;
    // The value the editor was last loaded with.
    QVariant loadedValue(QWidget *editor) const;

private:
    // What each editor was loaded with and showed then: an untouched editor
    // writes back exactly what it read.
    struct Loaded
    {
        QVariant value;
        QVariant shown;
    };
    void remember(QWidget *editor, const QVariant &value) const;
    mutable QHash<const QObject *, Loaded> loaded_;
};

class TextDelegate : public FieldDelegate
{
    Q_OBJECT
public:
    using FieldDelegate::FieldDelegate;
    QWidget *makeEditor(QWidget *parent) const override;
    void configure(QWidget *editor, const QModelIndex &index) const override;

protected:
    void show(QWidget *editor, const QVariant &value, const QModelIndex &index) const override;
    QVariant shown(QWidget *editor) const override;
    bool parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const override;
};

// A text editor for long text (BLOB SUB_TYPE TEXT fields).
class MemoDelegate : public TextDelegate
{
    Q_OBJECT
public:
    using TextDelegate::TextDelegate;
    QWidget *makeEditor(QWidget *parent) const override;
};

class NumberDelegate : public FieldDelegate
{
    Q_OBJECT
public:
    using FieldDelegate::FieldDelegate;
    QWidget *makeEditor(QWidget *parent) const override;

protected:
    void show(QWidget *editor, const QVariant &value, const QModelIndex &index) const override;
    QVariant shown(QWidget *editor) const override;
    bool parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const override;
};

// Dates typed and shown dd/mm/yyyy (date-times "dd/mm/yyyy hh:mm", times "hh:mm").
class DateDelegate : public FieldDelegate
{
    Q_OBJECT
public:
    explicit DateDelegate(FieldKind kind = FieldKind::Date, QObject *parent = nullptr);
    QWidget *makeEditor(QWidget *parent) const override;

protected:
    void show(QWidget *editor, const QVariant &value, const QModelIndex &index) const override;
    QVariant shown(QWidget *editor) const override;
    bool parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const override;

private:
    FieldKind kind_;
};

class CheckDelegate : public FieldDelegate
{
    Q_OBJECT
public:
    using FieldDelegate::FieldDelegate;
    QWidget *makeEditor(QWidget *parent) const override;

protected:
    void show(QWidget *editor, const QVariant &value, const QModelIndex &index) const override;
    QVariant shown(QWidget *editor) const override;
    bool parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const override;
};

// A drop-down list of the lookup's choices; no choice writes NULL.
class LookupDelegate : public FieldDelegate
{
    Q_OBJECT
public:
    using FieldDelegate::FieldDelegate;
    QWidget *makeEditor(QWidget *parent) const override;
    void configure(QWidget *editor, const QModelIndex &index) const override;

protected:
    void show(QWidget *editor, const QVariant &value, const QModelIndex &index) const override;
    QVariant shown(QWidget *editor) const override;
    bool parse(QWidget *editor, const QModelIndex &index, QVariant *value, QString *problem) const override;
};

// The delegate for a kind (Auto: text).
FieldDelegate *createFieldDelegate(FieldKind kind, QObject *parent = nullptr);

class FieldBindings : public QObject
{
    Q_OBJECT
public:
    // Builds the labelled editors (in panel(), a child of Parent).
    FieldBindings(db::DataSet &dataSet, QList<FieldDef> fields, QWidget *parent);
    ~FieldBindings() override;

    // The labels and editors, one row per field (a check box carries its own caption).
    QWidget *panel() const { return panel_; }
    // The model the editors are bound through (the data source of their marks).
    DataSetModel *model() const { return model_; }
    // The editor and label of a field (any case); nullptr when none (check boxes have no label).
    QWidget *editor(const QString &field) const;
    QLabel *label(const QString &field) const;
    // Puts Widget (a field's quick-edit button) at the right of the field's
    // editor, in the editor's row.
    void addBeside(const QString &field, QWidget *widget);

    // Checks and writes every editable editor into the row being edited or
    // inserted (see above). Empty when all was written, else the problem.
    QString submit();
    // Shows the current row again, dropping what was typed and not written.
    void revert();
    // Focus on the first editor that can be changed now; false when none.
    bool focusFirstEditable();
    // True while the row is edited or inserted and the user changed it through
    // these editors: typed and not yet written, or written since the row was
    // shown. Values set by code (defaults of a new row) are no change.
    bool isModified() const;

private:
    struct Binding
    {
        FieldDef def;
        int column = -1;
        FieldDelegate *delegate = nullptr;
        QPointer<QWidget> editor;
        QPointer<QLabel> label;
    };
    void showCurrentRow();
    void updateEditors();
    QModelIndex indexOf(const Binding &b) const;
    bool editing() const;

    QList<Binding> bindings_;
    DataSetModel *model_ = nullptr;
    QDataWidgetMapper *mapper_ = nullptr;
    QWidget *panel_ = nullptr;
    bool justReset_ = false;  // the current row was shown for a reset and nothing changed since
    bool written_ = false;    // an editor changed the row since it was shown
};

// The editor bound to Field in the first of Bindings that has one, else null.
QWidget *EditorOf(const std::vector<std::unique_ptr<FieldBindings>> &bindings, const QString &field);

} // namespace pennant::ui
