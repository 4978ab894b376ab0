/*
 * Filters the rows of a grid by text, comparing in the database's upper case. GridFilterRow swaps
 * the grid's horizontal header for a TFilterHeader and hides rows in the view alone, so the
 * model's rows and their numbers stay as they are; FoldedFilterProxy filters in a proxy model
 * instead. Edits in the header, changes in the model and new row sections all end in apply(),
 * which also notices when the grid has been given another model.
 */
#include "platform/ui/GridFilterRow.h"
#include "platform/ui/RowCommands.h"

#include "platform/ui/FilterHeader.h"

#include <platform/db/UpperCase.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace pennant::ui {

bool FilterTextHolds(const QString &cell, const QString &text)
{
    return db::upperCase(cell).contains(db::upperCase(text));
}

void FoldedFilterProxy::setFilterText(const QString &text)
{
    text_ = text;
    invalidateFilter();
}

bool FoldedFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (text_.isEmpty())
        return true;
    const QAbstractItemModel *model = sourceModel();
    const int column = filterKeyColumn();
    // A negative key column searches columns 0 to columnCount - 1 and stops at the first hit; a
    // key column of 3 runs the loop once, for c = 3.
    for (int c = column < 0 ? 0 : column; c < (column < 0 ? model->columnCount(sourceParent) : column + 1); ++c)
        if (FilterTextHolds(model->index(sourceRow, c, sourceParent).data(filterRole()).toString(), text_))
            return true;
    return false;
}

GridFilterRow::GridFilterRow(QTableView *grid) : QObject(grid), grid_(grid), header_(new TFilterHeader(grid))
{
    // The old header is read in full before setHorizontalHeader() below, which deletes a header
    // the grid owns; old must not be used after it.
    const QHeaderView *old = grid->horizontalHeader();
    header_->setSectionsClickable(old->sectionsClickable());
    header_->setSectionsMovable(old->sectionsMovable());
    header_->setSortIndicatorShown(old->isSortIndicatorShown());
    header_->setSortIndicator(old->sortIndicatorSection(), old->sortIndicatorOrder());
    header_->setStretchLastSection(old->stretchLastSection());
    header_->setDefaultSectionSize(old->defaultSectionSize());
    header_->setContextMenuPolicy(old->contextMenuPolicy());
    QList<int> widths, hidden;
    for (int c = 0; c < old->count(); ++c) {
        widths << old->sectionSize(c);
        if (old->isSectionHidden(c))
            hidden << c;
    }
    grid->setHorizontalHeader(header_);
    // Sizes and hidden sections can be set only now, as the new header gets its sections when the
    // grid takes it.
    for (int c = 0; c < widths.size(); ++c)
        header_->resizeSection(c, widths[c]);
    for (int c : hidden)
        header_->hideSection(c);
    connect(header_, &TFilterHeader::filterTextEdited, this, [this] { apply(); });
    connect(header_, &TFilterHeader::filterChanged, this, [this] { apply(); });
    connect(header_, &TFilterHeader::filterTextShown, this, [this] { apply(); });
    // The vertical header's sections are made anew when the rows are.
    connect(grid->verticalHeader(), &QHeaderView::sectionCountChanged, this, [this] { apply(); });
    watchModel();
}

void GridFilterRow::watchModel()
{
    QAbstractItemModel *model = grid_->model();
    if (model == watched_)
        return;
    // Cuts every connection from the model watched before, so its changes no longer start a
    // filtering; a destroyed model has already left watched_ null.
    if (watched_)
        disconnect(watched_, nullptr, this, nullptr);
    watched_ = model;
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, [this] { apply(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { apply(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { apply(); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this] { apply(); });
}

bool GridFilterRow::filtering() const
{
    return header_->hasFilter();
}

int GridFilterRow::shownRows() const
{
    const QAbstractItemModel *model = grid_->model();
    int n = 0;
    for (int r = 0; model && r < model->rowCount(); ++r)
        if (!grid_->isRowHidden(r))
            ++n;
    return n;
}

void GridFilterRow::apply()
{
    watchModel();
    const QAbstractItemModel *model = grid_->model();
    if (!model)
        return;
    // Only texts not empty after trimming are kept, folded once here instead of once for each row;
    // with none, every row passes.
    QList<QPair<int, QString>> texts;
    for (int c = 0; c < model->columnCount(); ++c)
        if (const QString t = header_->filterText(c).trimmed(); !t.isEmpty())
            texts.append({c, db::upperCase(t)});
    for (int r = 0; r < model->rowCount(); ++r) {
        bool pass = true;
        for (int k = 0; k < texts.size() && pass; ++k)
            pass = db::upperCase(model->index(r, texts[k].first).data().toString()).contains(texts[k].second);
        // Touches the view only where the state changes: a hidden row that passes is shown, a
        // shown row that fails is hidden.
        if (grid_->isRowHidden(r) == pass)
            grid_->setRowHidden(r, !pass);
    }
    // The current row and the selection are rows the grid shows: Enter and a
    // command act on the rows seen; with none shown there is no current row.
    KeepSelectionShown(grid_);
    emit shownRowsChanged(shownRows());
}

} // namespace pennant::ui
