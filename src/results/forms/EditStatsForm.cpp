/*
 * Builds and runs the modal dialog that moves a competition's statistics between an active and an
 * inactive list. The two grids are views over the editor's two datasets; buttons, double clicks
 * and menu items end in an editor command run through guarded, which then refreshes the counts and
 * puts the grid back on the dataset's record. Dataset records count from 1 and grid rows from 0,
 * so the code shifts by one at each crossing. The grids have no models until OpenStats has run,
 * because the columns depend on the kind of statistic opened.
 */
#include "results/forms/EditStatsForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "platform/sys/MessageText.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennant::results {

TEditStatsForm::TEditStatsForm(db::Connection &conn, QWidget *parent) : ui::Form(parent), editor_(conn)
{
    setObjectName(QStringLiteral("EditStatsForm"));
    setWindowTitle(QStringLiteral("Edit Statistics"));
    registerDataSet(QStringLiteral("FIBCodesQuery"), editor_.Active);
    registerDataSet(QStringLiteral("FIBInactiveStatsQuery"), editor_.Inactive);

    auto *top = new QVBoxLayout(this);
    CompLabel = new QLabel(this);
    top->addWidget(CompLabel);
    auto *lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Active Statistics"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Inactive Statistics"), this), 0, 3);
    ActiveGrid = new QTableView(this);
    InactiveGrid = new QTableView(this);
    // Whole rows and extended selection let Add and Remove take several statistics at once. Typing
    // in the cells is off, so a change can only go through an editor command.
    for (QTableView *g : {ActiveGrid, InactiveGrid}) {
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::ExtendedSelection);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->verticalHeader()->setVisible(false);
    }
    // Without this policy Qt does not emit customContextMenuRequested, and the handler connected
    // below would never open the menu.
    ActiveGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    UpDown = new QWidget(this);
    auto *ud = new QVBoxLayout(UpDown);
    UpButton = new QToolButton(UpDown);
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(UpDown);
    DownButton->setArrowType(Qt::DownArrow);
    ud->addWidget(UpButton);
    ud->addWidget(DownButton);
    lists->addWidget(UpDown, 1, 1, Qt::AlignTop);
    lists->addWidget(ActiveGrid, 1, 0);
    auto *middle = new QVBoxLayout;
    AddButton = new QPushButton(QStringLiteral("Add"), this);
    RemoveButton = new QPushButton(QStringLiteral("Remove"), this);
    middle->addStretch();
    middle->addWidget(AddButton);
    middle->addWidget(RemoveButton);
    middle->addStretch();
    lists->addLayout(middle, 1, 2);
    lists->addWidget(InactiveGrid, 1, 3);
    ActiveCount = new QLabel(this);
    InactiveCount = new QLabel(this);
    lists->addWidget(ActiveCount, 2, 0);
    lists->addWidget(InactiveCount, 2, 3);
    top->addLayout(lists);
    auto *buttons = new QHBoxLayout;
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    buttons->addWidget(HelpButton);
    top->addLayout(buttons);

    Menu = new QMenu(this);
    MoveUpItem = Menu->addAction(QStringLiteral("Move Up"), this, [this] { MoveUpClick(); });
    MoveDownItem = Menu->addAction(QStringLiteral("Move Down"), this, [this] { MoveDownClick(); });
    DecimalsItem = Menu->addAction(QStringLiteral("&Edit Decimal Places"), this,
                                   [this] { guarded([this] { editor_.EditDecimalPlaces(); }); });
    TopNoItem = Menu->addAction(QStringLiteral("Edit Top No"), this, [this] { guarded([this] { editor_.EditTopNo(); }); });
    DisplayNameItem = Menu->addAction(QStringLiteral("Edit Display Name"), this,
                                      [this] { guarded([this] { editor_.EditDisplayName(); }); });
    CalculatedItem = Menu->addAction(QStringLiteral("Change Calculated Status"), this,
                                     [this] { guarded([this] { editor_.ChangeCalculatedStatus(); }); });
    SetSortItem = Menu->addAction(QStringLiteral("Set as Default Sort Field"), this,
                                  [this] { guarded([this] { editor_.SetDefaultSortField(); }); });
    RemoveSortItem = Menu->addAction(QStringLiteral("Remove as Default Sort Field"), this,
                                     [this] { guarded([this] { editor_.RemoveDefaultSortField(); }); });
    UploadItem = Menu->addAction(QStringLiteral("Change Upload to Web Status"), this,
                                 [this] { guarded([this] { editor_.ChangeUploadToWebStatus(); }); });
    connect(ActiveGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // The clicked row becomes current before UpdateMenu reads the record, so the items fit the
        // row under the mouse. A click below the last row has no valid index and keeps the current
        // record. The position is in viewport coordinates, hence the viewport's mapToGlobal.
        if (const QModelIndex index = ActiveGrid->indexAt(pos); index.isValid())
            selectActive(index.row());
        UpdateMenu();
        Menu->popup(ActiveGrid->viewport()->mapToGlobal(pos));
    });
    connect(AddButton, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { RemoveClick(); });
    connect(InactiveGrid, &QTableView::doubleClicked, this, [this] { AddClick(); });
    connect(ActiveGrid, &QTableView::doubleClicked, this, [this] { RemoveClick(); });
    connect(UpButton, &QToolButton::clicked, this, [this] { MoveUpClick(); });
    connect(DownButton, &QToolButton::clicked, this, [this] { MoveDownClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(HelpButton, &QPushButton::clicked, this, &ui::Form::helpRequested);
}

// The grids are child widgets, destroyed by the base class after the member editor_ is already
// gone. Taking the models off here keeps the views from reading the editor's datasets during that
// time.
TEditStatsForm::~TEditStatsForm()
{
    ActiveGrid->setModel(nullptr);
    InactiveGrid->setModel(nullptr);
}

// After the command the dataset's own record number decides which grid row is current, so the
// highlight follows wherever the editor left the record. Without a positive record number the
// grid's selection is left alone.
template <class F> void TEditStatsForm::guarded(F &&f)
{
    // A refusal is shown as a warning, any other failure in an error box; the
    // window shows what the lists hold afterwards either way.
    RunCommand({.shows = CommandShows::Everything, .refusalIcon = ui::Icon::Warning}, std::forward<F>(f));
    refreshCounts();
    if (editor_.Active.recNo() > 0)
        selectActive(editor_.Active.recNo() - 1);
}

// The default branch serves -8, the last kind in the range OpenStats takes, and would title any
// unlisted kind the same way. Kind -7 with "Spring Cup" gives "Player Season Stats for Spring
// Cup".
QString TEditStatsForm::TitleFor(int statKind, const QString &compName)
{
    switch (statKind) {
    case -4: return QStringLiteral("Player Game Stats for %1").arg(compName);
    case -5: return QStringLiteral("Team Game Stats for %1").arg(compName);
    case -6: return QStringLiteral("Player Round Stats for %1").arg(compName);
    case -7: return QStringLiteral("Player Season Stats for %1").arg(compName);
    default: return QStringLiteral("Team Season Stats for %1").arg(compName);
    }
}

// The form lives on the stack and exec blocks until it is closed, so Changed is read while the
// editor still exists. How the dialog was closed does not matter, since the result of exec is not
// used.
bool TEditStatsForm::EditActiveStats(db::Connection &conn, int compId, int statKind, const QString &compName,
                                     QWidget *parent)
{
    TEditStatsForm form(conn, parent);
    form.CompLabel->setText(TitleFor(statKind, compName));
    form.OpenStats(compId, statKind);
    form.exec();
    return form.Changed();
}

// The editor is opened first because setupColumns takes the kind from it and the counts come from
// its opened lists.
void TEditStatsForm::OpenStats(int compId, int statKind)
{
    editor_.Open(compId, statKind);
    setupColumns();
    refreshCounts();
}

void TEditStatsForm::setupColumns()
{
    const int kind = editor_.StatKind;
    const auto ro = ui::ReadOnlyRule::ReadOnly;
    QList<ui::FieldDef> cols;
    cols << ui::FieldDef("DISPLAYORDER", "Order", ui::FieldKind::Number, {}, 0, ro);
    // Kind -6 shows DISPLAYNO and DISPLAYNAME where the other kinds show CODEID and CODENAME. The
    // column positions stay the same, which the width set for column 1 below relies on.
    if (kind == -6)
        cols << ui::FieldDef("DISPLAYNO", "Top N", ui::FieldKind::Number, {}, 0, ro);
    else
        cols << ui::FieldDef("CODEID", "Stat No", ui::FieldKind::Number, {}, 0, ro);
    cols << ui::FieldDef("CODEABBREV", "Abbreviation", ui::FieldKind::Text, {}, -1, ro)
         << ui::FieldDef(kind == -6 ? "DISPLAYNAME" : "CODENAME", "Stat Name", ui::FieldKind::Text, {}, -1, ro);
    if (kind == -4 || kind == -5)
        cols << ui::FieldDef("CALC", "Calculated", ui::FieldKind::Check, {}, -1, ro)
             << ui::FieldDef("FORMULA", "Formula", ui::FieldKind::Text, {}, -1, ro);
    if (kind == -7)
        cols << ui::FieldDef("DEFAULTSORT", "Sort Field", ui::FieldKind::Check, {}, -1, ro)
             << ui::FieldDef("SORTDIR", "Sort Order", ui::FieldKind::Lookup,
                             ui::Lookup::fromPairs({{0, QStringLiteral("Asc")}, {1, QStringLiteral("Desc")}}), -1, ro);
    cols << ui::FieldDef("UPLOADTOWEB", "Upload to Web", ui::FieldKind::Check, {}, -1, ro);
    // The active columns differ by kind, so the model is rebuilt on each call. The view lets go of
    // the old model before it is deleted; on the first call the pointer is null and the delete
    // does nothing.
    ActiveGrid->setModel(nullptr);
    delete activeModel_;
    activeModel_ = new ui::DataSetModel(editor_.Active, cols, this);
    ActiveGrid->setModel(activeModel_);
    if (kind == -6)
        ActiveGrid->setColumnWidth(1, 45);
    // The inactive columns are the same for each kind, so this model is built once and kept when
    // another kind is opened.
    if (!inactiveModel_) {
        inactiveModel_ = new ui::DataSetModel(editor_.Inactive,
                                              {{"CODEID", "Stat No", ui::FieldKind::Number, {}, 0, ro},
                                               {"CODEABBREV", "Abbreviation", ui::FieldKind::Text, {}, -1, ro},
                                               {"CODENAME", "Stat Name", ui::FieldKind::Text, {}, -1, ro},
                                               {"CALCULATED", "Calculated", ui::FieldKind::Check, {}, -1, ro}},
                                              this);
        InactiveGrid->setModel(inactiveModel_);
    }
    // setModel gave the grid a new selection model, so the connection has to be made again after
    // it. The handler moves the dataset to the chosen row; the comparison stops it from repeating
    // a move that selectActive has just made.
    connect(ActiveGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid() && editor_.Active.recNo() != current.row() + 1)
                    editor_.Active.setRecNo(current.row() + 1);
            });
    UpDown->setVisible(kind != -6);
}

void TEditStatsForm::refreshCounts()
{
    ActiveCount->setText(sys::countOf(editor_.Active.recordCount(), QStringLiteral("active statistics")));
    InactiveCount->setText(sys::countOf(editor_.Inactive.recordCount(), QStringLiteral("inactive statistics")));
}

// Moves the dataset first and the grid second: row 2 becomes record 3, and the grid's row change
// then finds the numbers equal. A row outside the list is ignored, so an empty list changes
// nothing.
void TEditStatsForm::selectActive(int row)
{
    if (row < 0 || row >= editor_.Active.recordCount())
        return;
    if (editor_.Active.recNo() != row + 1)
        editor_.Active.setRecNo(row + 1);
    if (activeModel_ && ActiveGrid->currentIndex().row() != row)
        ActiveGrid->setCurrentIndex(activeModel_->index(row, 0));
}

// Grid rows can be used as dataset rows because no sorting proxy sits between them. They come in
// the order Qt reports, which need not be ascending. A grid without a model has no selection model
// and gives an empty list.
QList<int> TEditStatsForm::selectedRows(QTableView *grid) const
{
    QList<int> rows;
    if (!grid->selectionModel())
        return rows;
    for (const QModelIndex &i : grid->selectionModel()->selectedRows())
        rows << i.row();
    return rows;
}

void TEditStatsForm::AddClick()
{
    // The selection is copied into a list before the editor starts, so changes to the grids during
    // the command cannot alter which rows it works on.
    guarded([this] { editor_.Add(selectedRows(InactiveGrid)); });
}

void TEditStatsForm::RemoveClick()
{
    guarded([this] { editor_.Remove(selectedRows(ActiveGrid)); });
}

void TEditStatsForm::MoveUpClick()
{
    // No rows are passed, unlike Add and Remove: the editor moves its own current record, however
    // many rows are selected.
    guarded([this] { editor_.MoveUp(); });
}

void TEditStatsForm::MoveDownClick()
{
    guarded([this] { editor_.MoveDown(); });
}

void TEditStatsForm::UpdateMenu()
{
    const int kind = editor_.StatKind;
    const bool any = !editor_.Active.isEmpty() && editor_.Active.recNo() > 0;
    // Gives a null value when there is no current record, so the tests below need not read a field
    // from an empty list.
    const auto val = [this](const char *f) { return editor_.Active.recNo() > 0 ? editor_.Active.value(f) : QVariant(); };
    MoveUpItem->setVisible(kind != -6);
    MoveDownItem->setVisible(kind != -6);
    MoveUpItem->setEnabled(editor_.CanMoveUp());
    MoveDownItem->setEnabled(editor_.CanMoveDown());
    // Trimming lets a value padded with blanks, such as "N  ", still match.
    DecimalsItem->setVisible(any && val("DATATYPE").toString().trimmed() == QLatin1String("N"));
    // These two items depend on the kind alone and stay visible for an empty list, unlike the
    // items tested with any.
    TopNoItem->setVisible(kind == -6);
    DisplayNameItem->setVisible(kind == -6);
    // Offered just for game statistics, and there only when the record has a SEASONSTATSQL.
    CalculatedItem->setVisible((kind == -4 || kind == -5) && any && !val("SEASONSTATSQL").isNull());
    SetSortItem->setVisible(kind == -7 && any);
    RemoveSortItem->setVisible(kind == -7 && any && val("DEFAULTSORT").toString().trimmed() == QLatin1String("T"));
    UploadItem->setVisible(any);
}

} // namespace pennant::results
