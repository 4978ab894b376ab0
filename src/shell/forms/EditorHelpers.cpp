/*
 * Small operations on widgets a form already has: finding combo items and tab pages, emptying a
 * grid or switching its mode, and hiding controls or menu items in place. They share no state, and
 * just one builds on another: TabPageShown finds its page through TabPage.
 */
#include "shell/forms/EditorHelpers.h"

#include "platform/ui/FieldBinding.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>

namespace pennant {

int IndexInComboItems(const QComboBox *comboBox, const QString &s)
{
    if (!comboBox)
        return -1;
    for (int i = 0; i < comboBox->count(); ++i)
        if (QString::compare(comboBox->itemText(i), s, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ClearStringGrid(QTableWidget *grid)
{
    if (!grid)
        return;
    // A cell that was never given an item yields null and is skipped. Existing items stay in place
    // and lose just their text.
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c)
            if (QTableWidgetItem *item = grid->item(r, c))
                item->setText(QString());
}

void SetGridMultiSelect(QAbstractItemView *grid, bool on)
{
    if (!grid)
        return;
    // Null for a view that is not a QTableView; its selection and editing still change, and the
    // corner button is passed over.
    auto *table = qobject_cast<QTableView *>(grid);
    if (on) {
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    }
    if (table)
        table->setCornerButtonEnabled(on);
}

void HideFieldControls(QWidget *form, const QObject *dataSource, const QString &fieldName)
{
    if (!form)
        return;
    // Labels need a second pass, since a label may be listed before its editor. Check boxes are
    // not collected here, so a label whose buddy is a check box stays visible.
    QSet<const QWidget *> hidden;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const bool textEditor = qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) ||
                                qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QAbstractSpinBox *>(w);
        const bool checkBox = qobject_cast<QCheckBox *>(w) != nullptr;
        if ((textEditor || checkBox) && ui::isBoundTo(w, dataSource, fieldName)) {
            w->hide();
            if (textEditor)
                hidden.insert(w);
        }
    }
    for (QLabel *label : form->findChildren<QLabel *>())
        if (label->buddy() && hidden.contains(label->buddy()))
            label->hide();
}

void SetMenuItemsVisible(QMenu *menu, bool visible)
{
    for (QAction *item : menu->actions())
        item->setVisible(visible);
}

QWidget *TabPage(const QTabWidget *tabs, const QString &name)
{
    // An empty name is turned away because it would match the first page that has no object name.
    for (int i = 0; tabs && !name.isEmpty() && i < tabs->count(); ++i)
        if (tabs->widget(i)->objectName() == name)
            return tabs->widget(i);
    return nullptr;
}

bool TabPageShown(const QTabWidget *tabs, const QString &name)
{
    const QWidget *page = TabPage(tabs, name);
    // TabPage also returns null for null tabs, so testing page first keeps tabs from being
    // dereferenced then.
    return page && tabs->isTabVisible(tabs->indexOf(page));
}

} // namespace pennant
