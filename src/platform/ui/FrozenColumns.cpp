/*
 * Lays a second table view over the left edge of a table, so that its first columns stay put while
 * the rest scrolls. The overlay works on the table's own model, selection model and delegates;
 * column order, widths, filter texts and hidden rows are copied over by follow(), which runs on
 * freeze(), on the table header's signals and on a model reset. Between those runs an event filter
 * on the table keeps the overlay's place and hidden rows current. The frozen count steers it all:
 * at 0 the overlay is hidden and the event filter does no work.
 */
#include "platform/ui/FrozenColumns.h"

#include "platform/ui/FilterHeader.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

namespace pennant::ui {

namespace {

// The overlay's cells are drawn and edited by the table's own delegate of
// each cell (a date column's dd/mm/yyyy editor, a check box), whichever the
// table holds at the moment. The overlay's views of the editors (events,
// commit and close) stay with this delegate, so that the table never sees an
// editor it did not open.
class TableDelegate : public QStyledItemDelegate
{
public:
    TableDelegate(QTableView *table, QObject *parent) : QStyledItemDelegate(parent), table_(table) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        of(index)->paint(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return of(index)->sizeHint(option, index);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return of(index)->createEditor(parent, option, index);
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        of(index)->setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        of(index)->setModelData(editor, model, index);
    }
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override
    {
        of(index)->updateEditorGeometry(editor, option, index);
    }
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        return of(index)->editorEvent(event, model, option, index);
    }

private:
    QAbstractItemDelegate *of(const QModelIndex &index) const
    {
        // The table is asked anew on each call, so a delegate set on one of its rows or columns
        // later is used from then on. An index without a delegate of its own falls back to the
        // table's general one.
        QAbstractItemDelegate *d = table_->itemDelegateForIndex(index);
        return d ? d : table_->itemDelegate();
    }
    QTableView *table_;
};

} // namespace

TFrozenColumns::TFrozenColumns(QTableView *table) : QObject(table), table_(table), frozen_(new QTableView(table))
{
    frozen_->setObjectName(table->objectName() + QStringLiteral("Frozen"));
    filters_ = qobject_cast<TFilterHeader *>(table->horizontalHeader());
    if (filters_) {
        // The frozen columns' filter cells, on the overlay, stand for the table's.
        frozenFilters_ = new TFilterHeader(frozen_);
        frozenFilters_->setObjectName(frozen_->objectName() + QStringLiteral("Header"));
        frozen_->setHorizontalHeader(frozenFilters_);
        connect(frozenFilters_, &TFilterHeader::filterChanged, filters_,
                [this](int column, const QString &text) { filters_->confirmFilterText(column, text); });
        // Writes only when the texts differ. That ends the round trip: text typed on the overlay
        // goes to the table's header, and a signal bringing the same text back here changes
        // nothing.
        const auto mirror = [this](int column, const QString &text) {
            if (frozenFilters_->filterText(column) != text)
                frozenFilters_->setFilterText(column, text);
        };
        connect(filters_, &TFilterHeader::filterChanged, frozenFilters_, mirror);
        connect(filters_, &TFilterHeader::filterTextShown, frozenFilters_, mirror);
    }
    // Keyboard focus stays with the table, so clicking a frozen cell does not split the key
    // handling between two views.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll bars below pass plain values to each other, which mean the same only if both
    // views count in the same unit, rows or pixels.
    frozen_->setVerticalScrollMode(table->verticalScrollMode());
    // The user cannot drag the overlay's column edges; the widths come from the table in follow().
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setFrameShape(QFrame::NoFrame);
    frozen_->setItemDelegate(new TableDelegate(table, frozen_));
    frozen_->hide();
    // Both are watched because the overlay's height depends on the viewport, and the paint events
    // of the cells go to the viewport and not to the table itself.
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    // Joined both ways, so the wheel works over either view. It does not run in circles, as a
    // scroll bar signals only when its value really changes.
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, table->verticalScrollBar(), &QScrollBar::setValue);
    QHeaderView *h = table->horizontalHeader();
    connect(h, &QHeaderView::sectionResized, this, [this] { follow(); });
    connect(h, &QHeaderView::sectionMoved, this, [this] { follow(); });
    connect(h, &QHeaderView::geometriesChanged, this, [this] { follow(); });
    // Takes over the height of a single row; the height rows start with is copied in follow().
    connect(table->verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
}

TFrozenColumns::~TFrozenColumns() = default;

void TFrozenColumns::freeze(int count)
{
    // A negative count is taken as 0, which makes follow() hide the overlay.
    count_ = std::max(0, count);
    follow();
}

void TFrozenColumns::follow()
{
    if (count_ == 0 || !table_->model()) {
        frozen_->hide();
        return;
    }
    // The model is set only when it has changed, as setting it rebuilds the view. The reset
    // connection of the former model is dropped first, so that a model no longer shown does not
    // set off follow().
    if (frozen_->model() != table_->model()) {
        frozen_->setModel(table_->model());
        disconnect(modelReset_);
        modelReset_ = connect(table_->model(), &QAbstractItemModel::modelReset, this, [this] { follow(); });
    }
    // Must come after setModel, which gives the view a new selection model of its own and would
    // undo the sharing.
    if (frozen_->selectionModel() != table_->selectionModel())
        frozen_->setSelectionModel(table_->selectionModel());
    frozen_->setSelectionBehavior(table_->selectionBehavior());
    frozen_->setSelectionMode(table_->selectionMode());
    frozen_->setEditTriggers(table_->editTriggers());
    QHeaderView *from = table_->horizontalHeader();
    QHeaderView *to = frozen_->horizontalHeader();
    if (frozenFilters_) {
        frozenFilters_->setFilterRowVisible(filters_->filterRowVisible());
        for (int c = 0; c < from->count(); ++c)
            if (frozenFilters_->filterText(c) != filters_->filterText(c))
                frozenFilters_->setFilterText(c, filters_->filterText(c));
    }
    // With headers of equal height the first row starts at the same level in both views.
    to->setFixedHeight(from->height());
    frozen_->verticalHeader()->setDefaultSectionSize(table_->verticalHeader()->defaultSectionSize());
    // The table's order; the first Count shown columns with their widths, the others hidden.
    int shown = 0;
    // Goes from left to right, so the places before v are already settled and a move shifts only
    // later ones. With the table's order 2, 0, 1 and a count of 2, column 2 moves to the front, 2
    // and 0 are kept and 1 is hidden. A column hidden in the table does not use up the count.
    for (int v = 0; v < from->count(); ++v) {
        const int logical = from->logicalIndex(v);
        const int at = to->visualIndex(logical);
        if (at != v)
            to->moveSection(at, v);
        const bool keep = !from->isSectionHidden(logical) && shown < count_;
        to->setSectionHidden(logical, !keep);
        if (keep) {
            to->resizeSection(logical, from->sectionSize(logical));
            ++shown;
        }
    }
    // Rows and size come first, since the range of the overlay's scroll bar depends on them and a
    // value set earlier could be cut short.
    followRows();
    place();
    frozen_->verticalScrollBar()->setValue(table_->verticalScrollBar()->value());
    frozen_->show();
    frozen_->raise();
}

void TFrozenColumns::followRows()
{
    QAbstractItemModel *m = table_->model();
    // Row numbers mean the same in both views only over the same model, so nothing is done until
    // follow() has set it.
    if (count_ == 0 || !m || frozen_->model() != m)
        return;
    for (int r = 0; r < m->rowCount(); ++r) {
        // Compared first because this runs at each paint of the viewport: a needless setRowHidden
        // would lay the overlay out again.
        const bool hidden = table_->isRowHidden(r);
        if (frozen_->isRowHidden(r) != hidden)
            frozen_->setRowHidden(r, hidden);
    }
    // Hiding or showing rows changes the scroll range, so the position is taken from the table
    // again.
    frozen_->verticalScrollBar()->setValue(table_->verticalScrollBar()->value());
}

void TFrozenColumns::place()
{
    QHeaderView *to = frozen_->horizontalHeader();
    int width = 0;
    for (int c = 0; c < to->count(); ++c)
        if (!to->isSectionHidden(c))
            width += to->sectionSize(c);
    // Starts right of the row header, if shown, and inside the frame. A frame of 1, a row header
    // of 30 and frozen columns of 80 and 120 give left 31 and width 200. The height is the
    // header's plus the viewport's, which leaves a horizontal scroll bar uncovered.
    const int left = table_->frameWidth() + (table_->verticalHeader()->isVisible() ? table_->verticalHeader()->width() : 0);
    frozen_->setGeometry(left, table_->frameWidth(), width,
                         table_->viewport()->height() + table_->horizontalHeader()->height());
}

bool TFrozenColumns::eventFilter(QObject *watched, QEvent *event)
{
    if (count_ > 0 && (event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
        (watched == table_ || watched == table_->viewport()))
        place();
    // Rows the table hid or showed since (a filter): the overlay follows before either is seen.
    if (count_ > 0 && event->type() == QEvent::Paint && watched == table_->viewport())
        followRows();
    // The base class answers false, so the table still gets each event watched here.
    return QObject::eventFilter(watched, event);
}

} // namespace pennant::ui
