/*
 * Ties the enabled state of buttons and actions to the grid's current row, counting a hidden row
 * as none. Signals of the grid's model and selection model lead to update(), which works out each
 * command's state afresh, so no state is kept that could go stale. Hiding a row sends none of
 * these signals, so code that hides rows has to call update() itself.
 */
#include "platform/ui/RowCommands.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QItemSelectionModel>
#include <QTableView>
#include <QWidget>

#include <algorithm>

namespace pennant::ui {

bool HasShownCurrentRow(const QTableView *grid)
{
    const QModelIndex current = grid ? grid->currentIndex() : QModelIndex();
    return current.isValid() && !grid->isRowHidden(current.row());
}

void KeepSelectionShown(QTableView *grid)
{
    QItemSelectionModel *selection = grid ? grid->selectionModel() : nullptr;
    const QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!selection || !model)
        return;
    // selectedRows() returns a list of its own, so deselecting inside the loop does not disturb
    // the iteration.
    for (const QModelIndex &row : selection->selectedRows())
        if (grid->isRowHidden(row.row()))
            selection->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    const QModelIndex current = grid->currentIndex();
    if (current.isValid() && !grid->isRowHidden(current.row()))
        return;
    for (int r = 0; r < model->rowCount(); ++r)
        if (!grid->isRowHidden(r)) {
            // With no current index column() is -1, which max() turns into column 0; a current
            // cell in column 3 moves to column 3 of the first shown row.
            grid->setCurrentIndex(model->index(r, std::max(0, current.column())));
            return;
        }
    // clear() drops the current index as well as the selection, and its currentChanged signal lets
    // RowCommands disable its commands.
    if (current.isValid())
        selection->clear();
}

RowCommands::RowCommands(QTableView *grid) : QObject(grid), grid_(grid)
{
    watch();
}

void RowCommands::add(QWidget *command, std::function<bool()> allowed)
{
    commands_.append({command, std::move(allowed)});
    update();
}

void RowCommands::add(QAction *command, std::function<bool()> allowed)
{
    commands_.append({command, std::move(allowed)});
    update();
}

void RowCommands::update()
{
    // The grid may have been given another model since the last call, so the connections are
    // renewed before the state is read.
    watch();
    const bool row = hasRow();
    for (const Command &c : std::as_const(commands_)) {
        if (!c.target)
            continue;
        // The command's own rule is asked only when there is a shown current row, so it may read
        // that row without checking for one.
        const bool on = row && (!c.allowed || c.allowed());
        if (auto *w = qobject_cast<QWidget *>(c.target.data()))
            w->setEnabled(on);
        else if (auto *a = qobject_cast<QAction *>(c.target.data()))
            a->setEnabled(on);
    }
}

void RowCommands::watch()
{
    // A grid given another model has another selection model: follow both anew.
    if (grid_->selectionModel() != watchedSelection_) {
        // The old object may live on in another view; left connected, it would go on triggering
        // updates here. One already destroyed reads as null and needs no disconnect.
        if (watchedSelection_)
            disconnect(watchedSelection_, nullptr, this, nullptr);
        watchedSelection_ = grid_->selectionModel();
        if (watchedSelection_)
            connect(watchedSelection_, &QItemSelectionModel::currentChanged, this, [this] { update(); });
    }
    if (grid_->model() != watchedModel_) {
        if (watchedModel_)
            disconnect(watchedModel_, nullptr, this, nullptr);
        QAbstractItemModel *model = grid_->model();
        watchedModel_ = model;
        if (model) {
            const auto changed = [this] { update(); };
            connect(model, &QAbstractItemModel::modelReset, this, changed);
            connect(model, &QAbstractItemModel::rowsInserted, this, changed);
            connect(model, &QAbstractItemModel::rowsRemoved, this, changed);
            connect(model, &QAbstractItemModel::layoutChanged, this, changed);
        }
    }
}

} // namespace pennant::ui
