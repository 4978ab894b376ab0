#include "platform/ui/TypedWork.h"

#include "platform/db/DataSet.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/FieldBindings.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QLocale>
#include <QMetaProperty>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace pennant::ui {

namespace {

// A data set's rows as text, its stored fields only (what the calculated
// ones show follows from them and from other data sets), the row being
// edited as it stands in its editors' data. Nothing when it is closed.
QStringList RowsText(const db::DataSet &d)
{
    QStringList rows;
    if (!d.isOpen())
        return rows;
    for (int r = 0; r < d.recordCount(); ++r) {
        QStringList cells;
        for (int f = 0; f < d.fieldCount(); ++f) {
            if (d.isCalculated(f))
                continue;
            const QVariant v = d.value(r, f);
            cells << (v.isNull() ? QStringLiteral("\x01") : v.toString());
        }
        rows << cells.join(QChar(0x1f));
    }
    return rows;
}

// True while a data set holds something not stored: changes kept for the
// save, a new row, or a row being edited whose values differ from its own.
bool HoldsUnsavedRows(const db::DataSet &d)
{
    if (!d.isOpen())
        return false;
    if (d.hasPendingUpdates() || d.state() == db::DataSetState::Insert)
        return true;
    if (d.state() != db::DataSetState::Edit)
        return false;
    for (int f = 0; f < d.fieldCount(); ++f) {
        const QString name = d.field(f).name;
        // A field read twice under one name is compared once, by its first.
        if (d.isCalculated(f) || d.fieldIndex(name) != f)
            continue;
        const QVariant now = d.value(f), was = d.oldValue(name);
        if (now.isNull() != was.isNull() || (!now.isNull() && now.toString() != was.toString()))
            return true;
    }
    return false;
}

// Whether what a cell's editor holds is what the cell holds (a number as a
// number, whatever its text; empty as no value).
bool SameCellValue(const QVariant &typed, const QVariant &stored)
{
    const QString a = typed.isNull() ? QString() : typed.toString().trimmed();
    const QString b = stored.isNull() ? QString() : stored.toString().trimmed();
    if (a == b)
        return true;
    bool okStored = false, okTyped = false;
    const double y = QLocale::c().toDouble(b, &okStored);
    double x = QLocale::c().toDouble(a, &okTyped);
    if (!okTyped)
        x = QLocale().toDouble(a, &okTyped);
    return okStored && okTyped && x == y;
}

// The page an editor stands on, for the words: the caption of the outermost
// tab holding it, else the window's title.
QString PageOf(const QWidget *window, const QWidget *w)
{
    QString page = window->windowTitle();
    for (; w && w != window; w = w->parentWidget()) {
        const auto *stack = qobject_cast<const QStackedWidget *>(w->parentWidget());
        const auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(const_cast<QWidget *>(w)) >= 0)
            page = tabs->tabText(tabs->indexOf(const_cast<QWidget *>(w)));
    }
    return page;
}

// True when handing a grid cell's editor in would write its row to the
// database at once (a grid over a data set without cached updates whose row
// is not being edited): such a value is only named while the question is
// open, and goes in when the user saves.
bool WritesAtOnce(const QAbstractItemView *view)
{
    const QAbstractItemModel *m = view->model();
    while (const auto *proxy = qobject_cast<const QAbstractProxyModel *>(m))
        m = proxy->sourceModel();
    const auto *model = dynamic_cast<const DataSetModel *>(m);
    return model && !model->dataSet().cachedUpdates() && model->dataSet().state() == db::DataSetState::Browse;
}

// Hands what the open editors of Window hold into their data sets (Writing:
// also a grid cell whose data set would write it to the database at once);
// what cannot go in, or was left out, is returned in words.
QStringList CommitOpenEditors(QWidget *window, bool writing)
{
    QStringList refused;
    // A field typed into and not left yet.
    for (FieldBindings *fields : window->findChildren<FieldBindings *>())
        if (fields->isModified())
            if (const QString problem = fields->submit(); !problem.isEmpty())
                refused << QStringLiteral("what is typed on the page \"%1\" (%2)")
                               .arg(PageOf(window, fields->panel()), problem);
    // A grid cell still open for typing: its editor is a child of the grid's
    // viewport; the grid writes it through the cell's delegate.
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        if (!view->model() || !view->itemDelegate())
            continue;
        for (QWidget *editor : view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            // (A closed editor waits hidden for its deletion.)
            const QMetaProperty user = editor->metaObject()->userProperty();
            if (!user.isValid() || editor->isHidden())
                continue;
            // An editor showing what its cell holds is left alone: nothing
            // was typed there.
            const QModelIndex index = view->indexAt(editor->geometry().center());
            if (!index.isValid() || SameCellValue(user.read(editor), index.data(Qt::EditRole)))
                continue;
            if (!writing && WritesAtOnce(view)) {
                refused << QStringLiteral("\"%1\" typed on the page \"%2\"")
                               .arg(user.read(editor).toString(), PageOf(window, view));
                continue;
            }
            emit view->itemDelegate()->commitData(editor);
            const QVariant typed = user.read(editor);
            if (!SameCellValue(typed, index.data(Qt::EditRole)))
                refused << QStringLiteral("\"%1\" typed on the page \"%2\", which cannot be stored as it stands")
                               .arg(typed.toString(), PageOf(window, view));
        }
    }
    return refused;
}

} // namespace

TypedWorkConsent::~TypedWorkConsent()
{
    if (work_ && --work_->depth_ == 0)
        work_->agreed_ = false;
}

void TypedWork::add(db::DataSet &dataSet, std::function<QString()> what)
{
    sets_.push_back({&dataSet, std::move(what), {}});
}

void TypedWork::add(std::function<QStringList()> typed)
{
    sources_.push_back(std::move(typed));
}

void TypedWork::settle()
{
    for (Set &s : sets_)
        s.settled = RowsText(*s.dataSet);
}

QList<const db::DataSet *> TypedWork::dataSets() const
{
    QList<const db::DataSet *> all;
    for (const Set &s : sets_)
        all << s.dataSet;
    return all;
}

QStringList TypedWork::commitOpenEditors()
{
    return CommitOpenEditors(window_, false);
}

QStringList TypedWork::typed()
{
    const QStringList held = commitOpenEditors();
    QStringList typed;
    for (const Set &s : sets_)
        if (HoldsUnsavedRows(*s.dataSet) && RowsText(*s.dataSet) != s.settled)
            typed << s.what();
    for (const auto &source : sources_)
        typed << source();
    return typed + held;
}

QString TypedWork::question(const QStringList &typed)
{
    return QStringLiteral("The following has been entered in this window and not saved:\n%1\n\n"
                          "Do you wish to save it before the window closes? No closes the window and loses it; "
                          "Cancel goes back to it.")
        .arg(typed.join(QLatin1Char('\n')));
}

TypedWorkConsent TypedWork::consent()
{
    ++depth_;
    return {this, agreed_ || !guarded() || ask()};
}

bool TypedWork::ask()
{
    const QStringList typed = this->typed();
    if (typed.isEmpty())
        return true;
    switch (dialogs().askYesNoCancel(question(typed), Icon::Warning)) {
    case Button::No:
        // Lost: a grid cell still open must not write itself as the window
        // closes (its editor loses the focus); it closes unwritten.
        for (QAbstractItemView *view : window_->findChildren<QAbstractItemView *>())
            if (view->itemDelegate())
                for (QWidget *editor : view->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    if (editor->metaObject()->userProperty().isValid() && !editor->isHidden())
                        emit view->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        agreed_ = true;
        return true;
    case Button::Yes:
        // What is still in an editor goes in first. A failed save keeps the
        // window open with what was typed (the save said why); a save that
        // closed the window ends the closing there.
        (void)CommitOpenEditors(window_, true);
        if (!save_ || !save_() || !window_->isVisible())
            return false;
        agreed_ = true;
        return true;
    default:
        return false;
    }
}

} // namespace pennant::ui
