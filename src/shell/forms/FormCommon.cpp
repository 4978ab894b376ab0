/*
 * Gives the grid windows a progress window that appears with its first report, and helpers around
 * one QTableView. The reporting calls go through form(), which creates and shows the window once;
 * cancelled() and processEvents() never create it, so without a window nothing counts as
 * cancelled. gridText builds the text that copyGrid puts on the clipboard, and followGrid ties the
 * grid's current row to a data set.
 */
#include "shell/forms/FormCommon.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "shell/forms/WaitForm.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

#include <stdexcept>

namespace pennant::statforms {

TShownWait::TShownWait(QWidget *parent) : parent_(parent) {}

TShownWait::~TShownWait() = default;

TWaitForm &TShownWait::form()
{
    if (!form_) {
        form_ = std::make_unique<TWaitForm>(parent_);
        form_->showNow();
    }
    return *form_;
}

void TShownWait::setLine(int line, const QString &text)
{
    form().setLine(line, text);
}

void TShownWait::setRange(int maximum)
{
    form().setRange(maximum);
}

void TShownWait::setPosition(int position)
{
    form().setPosition(position);
}

void TShownWait::setCancellable(const QString &question)
{
    form().setCancellable(question);
}

bool TShownWait::cancelled() const
{
    return form_ && form_->cancelled();
}

void TShownWait::processEvents()
{
    if (form_)
        form_->processEvents();
}

QTableView *makeGrid(QWidget *parent)
{
    auto *grid = new QTableView(parent);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    // Column widths are fitted to the first rows, not to every row of a long list.
    grid->horizontalHeader()->setResizeContentsPrecision(50);
    return grid;
}

QString gridText(QTableView *grid, bool selectionOnly)
{
    QAbstractItemModel *m = grid->model();
    if (!m)
        return {};
    // A model may load its rows in portions, so a full copy first fetches until none are left; a
    // selection can only cover rows already loaded.
    if (!selectionOnly)
        while (m->canFetchMore({}))
            m->fetchMore({});
    QList<int> cols;
    for (int c = 0; c < m->columnCount(); ++c)
        if (!grid->isColumnHidden(c))
            cols << c;
    QStringList lines;
    QStringList head;
    for (int c : cols)
        head << m->headerData(c, Qt::Horizontal).toString();
    lines << head.join(QLatin1Char('\t'));
    for (int r = 0; r < m->rowCount(); ++r) {
        if (selectionOnly && !(grid->selectionModel() && grid->selectionModel()->isRowSelected(r, {})))
            continue;
        QStringList cells;
        for (int c : cols)
            cells << m->index(r, c).data().toString();
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void copyGrid(QTableView *grid, bool selectionOnly)
{
    QApplication::clipboard()->setText(gridText(grid, selectionOnly));
}

void followGrid(QTableView *grid, db::DataSet &ds, const std::function<void()> &after)
{
    // The selection model exists only once the grid has a model, and setModel replaces it, so this
    // must run after the model is set. The lambda keeps a reference to ds, which must live as long
    // as the grid can change rows. Rows count from 0 and records from 1, so row 4 moves to record
    // 5.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [&ds, after](const QModelIndex &current) {
                         if (current.isValid() && ds.isOpen() && current.row() < ds.recordCount())
                             ds.setRecNo(current.row() + 1);
                         if (after)
                             after();
                     });
}

int formatDecimals(const QString &format)
{
    if (format == QLatin1String("0"))
        return 0;
    // The two characters of the leading "0." come off the length, so "0.000" gives 5 - 2 = 3.
    if (format.startsWith(QLatin1String("0.")))
        return int(format.size()) - 2;
    return -1;
}

} // namespace pennant::statforms
