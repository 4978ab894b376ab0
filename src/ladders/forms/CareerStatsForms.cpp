/*
 * Runs two windows on career statistics: one chooses which statistics of a sport count as career
 * statistics, the other lists the members' career rows. The set-up window moves statistics between
 * an active and an inactive list by setting a flag in the database, and records in Changed that it
 * did so. The viewer builds a base select in SetUpSQL from sport, kind and member filter, and
 * UpdateGrid adds the level and lays out the columns. A changed level therefore needs only
 * UpdateGrid, while a changed kind, member filter or configuration has to go through SetUpSQL.
 * Both windows load their data when first shown, not when constructed.
 */
#include "ladders/forms/CareerStatsForms.h"
#include "core/Language.h"

#include "core/ErrorBox.h"
#include "core/MainCommand.h"
#include "core/GlobalState.h"
#include "core/Rights.h"
#include "ladders/LadderOuterWindows.h"
#include "ladders/StatProfiles.h"
#include "ladders/StatsModule.h"
#include "ladders/StatsViewActions.h"
#include "shell/forms/FormCommon.h"
#include "ladders/forms/ViewStatsForm.h"
#include "platform/sys/MessageText.h"
#include "platform/ui/DataSetModel.h"
#include "shell/forms/ExportGrid.h"

#include <platform/db/Statements.h>
#include <platform/db/Connection.h>

#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

using namespace statforms;


// ------------------------------------------------------------ TCareerStatsSetupForm

TCareerStatsSetupForm::TCareerStatsSetupForm(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), FIBSports(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBActive(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBInactive(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn)
{
    setObjectName(QStringLiteral("CareerStatsSetupForm"));
    setWindowTitle(QStringLiteral("Career Statistics Administration"));
    const QString l = InterfaceLanguageCode();
    // Only the select texts are set here. The data sets stay closed until ChooseSport opens them,
    // because the two statistics lists need the SportID parameter first.
    FIBSports.setSelectSql(StatSportsSelect(l));
    FIBActive.setSelectSql(CareerStatCodesSelect(l, true));
    FIBInactive.setSelectSql(CareerStatCodesSelect(l, false));
    SportBox = new QComboBox(this);
    SportBox->setModel(new ui::DataSetModel(FIBSports, {{"SPORTNAME", "Sport"}}, SportBox));
    auto grid = [this](db::DataSet &ds) {
        QTableView *g = makeGrid(this);
        // Several rows can be selected, so that one click on Add or Remove moves them all in a
        // single transaction.
        g->setSelectionMode(QAbstractItemView::ExtendedSelection);
        g->setModel(new ui::DataSetModel(ds, {{"CODEID", "Stat No"}, {"STATNAME", "Stat Name"}}, g));
        return g;
    };
    ActiveGrid = grid(FIBActive);
    InactiveGrid = grid(FIBInactive);
    ActiveLabel = new QLabel(this);
    InactiveLabel = new QLabel(this);
    auto *add = new QPushButton(QStringLiteral("Add"), this);
    auto *remove = new QPushButton(QStringLiteral("Remove"), this);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(ActiveLabel);
    left->addWidget(ActiveGrid);
    auto *mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(add);
    mid->addWidget(remove);
    mid->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(InactiveLabel);
    right->addWidget(InactiveGrid);
    lists->addLayout(left);
    lists->addLayout(mid);
    lists->addLayout(right);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(help);
    bottom->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(SportBox);
    lay->addLayout(lists);
    lay->addLayout(bottom);
    connect(add, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { AddClick(); }); });
    connect(remove, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { RemoveClick(); }); });
    // A double click does what the button beside the list does: it adds from the inactive list and
    // removes from the active one.
    connect(InactiveGrid, &QTableView::doubleClicked, this, [this] { RunCommand(ShowFailures, [this] { AddClick(); }); });
    connect(ActiveGrid, &QTableView::doubleClicked, this, [this] { RunCommand(ShowFailures, [this] { RemoveClick(); }); });
    connect(close, &QPushButton::clicked, this, [this] { CloseClick(); });
    // The activated signal comes from the user's choice only, so the setCurrentIndex in
    // ChooseSport does not lead back here. Column 0 of the sports select is taken as the sport's
    // id.
    connect(SportBox, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < FIBSports.recordCount())
            RunCommand(ShowFailures, [this, i] { ChooseSport(FIBSports.value(i, 0).toInt()); });
    });
    resize(640, 460);
}

TCareerStatsSetupForm::~TCareerStatsSetupForm() = default;

void TCareerStatsSetupForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // An open sports list means that a sport was chosen before, either at an earlier show or by a
    // caller before the first one. That choice is then kept.
    if (!FIBSports.isOpen())
        RunCommand(ShowFailures, [this] { ChooseSport(Globals().DefaultSport); });
}

// Both lists are loaded for sportId even if the sports list does not contain it; the box then just
// keeps its earlier position.
void TCareerStatsSetupForm::ChooseSport(int sportId)
{
    SportID = sportId;
    if (!FIBSports.isOpen())
        FIBSports.open();
    // Record numbers count from 1 and box entries from 0, so record 3 is entry 2.
    if (FIBSports.locate(QStringLiteral("ID"), sportId))
        SportBox->setCurrentIndex(FIBSports.recNo() - 1);
    reload();
}

void TCareerStatsSetupForm::reload()
{
    // The parameter is set while the set is closed so that the following open reads the rows of
    // the current SportID. The counts below need both sets open again.
    for (db::DataSet *ds : {&FIBActive, &FIBInactive}) {
        ds->close();
        ds->setParam(QStringLiteral("SportID"), SportID);
        ds->open();
    }
    ActiveLabel->setText(QStringLiteral("%1 active career stats").arg(FIBActive.recordCount()));
    InactiveLabel->setText(QStringLiteral("%1 inactive career stats").arg(FIBInactive.recordCount()));
}

// Sets or clears the career flag of the rows selected in one list, then reloads both lists, since
// each moved row leaves one and enters the other. With nothing selected it returns early and
// Changed keeps its value.
void TCareerStatsSetupForm::setFlag(QTableView *grid, db::DataSet &ds, bool on)
{
    QList<int> ids;
    // The ids are collected before anything is written, because reload closes the data set they
    // come from. A grid row number is used directly as the row number in the data set.
    if (grid->selectionModel())
        for (const QModelIndex &i : grid->selectionModel()->selectedRows())
            ids << ds.value(i.row(), ds.fieldIndex(QStringLiteral("UNIQUEID"))).toInt();
    if (ids.isEmpty())
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { SetCareerStatFlag(tr, ids, on); });
    reload();
    // Reached only when the transaction and the reload went through without an exception, so a
    // failed attempt does not make the opener rebuild its query.
    Changed = true;
}

void TCareerStatsSetupForm::AddClick()
{
    CheckWrite(NoArea, wkAdd);
    if (FIBInactive.isEmpty())
        return;
    setFlag(InactiveGrid, FIBInactive, true);
}

void TCareerStatsSetupForm::RemoveClick()
{
    // Removing a statistic only clears its flag, yet it asks for the right to delete, as adding
    // asks for the right to add.
    CheckWrite(NoArea, wkDelete);
    setFlag(ActiveGrid, FIBActive, false);
}

void TCareerStatsSetupForm::CloseClick()
{
    // The settings row says the configuration was done; a level that may not
    // edit leaves it as it was (and the offer comes again).
    if (MayWrite(NoArea, wkEdit))
        RunAction(ShowFailures, conn_, [](db::Transaction &tr) { MarkCareerStatsConfigured(tr); });
    // Must be set before accept, so that a reject arriving from then on goes to the base class
    // instead of starting CloseClick again.
    closing_ = true;
    accept();
}

// Escape reaches a Qt dialog as reject. Sending it through CloseClick makes each way out record
// the configuration, and the dialog ends as accepted.
void TCareerStatsSetupForm::reject()
{
    if (!closing_) {
        CloseClick();
        return;
    }
    ui::Form::reject();
}

QString TCareerStatsSetupForm::activeCountText() const
{
    return ActiveLabel->text();
}

QString TCareerStatsSetupForm::inactiveCountText() const
{
    return InactiveLabel->text();
}

// ------------------------------------------------------------ TViewCareerStats

TViewCareerStats::TViewCareerStats(db::Connection &conn, TStatsModule &stats, QWidget *parent)
    : ui::Form(parent), FIBLevels(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBCareer(conn), conn_(conn), stats_(stats)
{
    setObjectName(QStringLiteral("ViewCareerStats"));
    setWindowTitle(QStringLiteral("Player Career Statistics"));
    SportID = Globals().DefaultSport;
    FIBLevels.setSelectSql(CareerLevelsSelect());
    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    QMenu *exp = file->addMenu(QStringLiteral("&Export"));
    // The numbers are the format codes that ExportGrid receives; they do not follow the order of
    // the menu.
    exp->addAction(QStringLiteral("&Excel"), this, [this] { ExportCareer(1); });
    exp->addAction(QStringLiteral("&XML Format"), this, [this] { ExportCareer(4); });
    exp->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportCareer(2); });
    exp->addAction(QStringLiteral("CSV File"), this, [this] { ExportCareer(3); });
    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("Copy &Selection"), this, [this] { copyGrid(Grid, true); });
    edit->addAction(QStringLiteral("&Copy All"), QKeySequence(QStringLiteral("Ctrl+C")), this,
                    [this] { copyGrid(Grid, false); });
    QMenu *members = bar->addMenu(QStringLiteral("Members"));
    auto *memberGroup = new QActionGroup(this);
    for (const auto &[text, filter] : QList<QPair<QString, QString>>{{QStringLiteral("Record Active Members"), "1"},
                                                                      {QStringLiteral("Record Inactive Members"), "0"},
                                                                      {QStringLiteral("All Members"), "0,1"}}) {
        // The filter is copied into the handler because the loop variable refers to a temporary
        // list that is gone when the loop ends.
        QAction *a = members->addAction(text, this, [this, f = filter] { RunCommand(ShowFailures, [this, f] { ChooseMembers(f); }); });
        a->setCheckable(true);
        // The entry ticked at the start has to match the initial MemberFilter "1", otherwise the
        // menu would show one choice and the query use another. The same holds for "A" and Kind
        // below.
        a->setChecked(filter == QLatin1String("1"));
        memberGroup->addAction(a);
    }
    QMenu *kinds = bar->addMenu(QStringLiteral("Statistics"));
    auto *kindGroup = new QActionGroup(this);
    for (const auto &[text, k] : QList<QPair<QString, QString>>{{QStringLiteral("Aggregate"), "A"},
                                                                 {QStringLiteral("Competition"), "C"},
                                                                 {QStringLiteral("Base"), "B"}}) {
        QAction *a = kinds->addAction(text, this, [this, kk = k] { RunCommand(ShowFailures, [this, kk] { ChooseKind(kk); }); });
        a->setCheckable(true);
        a->setChecked(k == QLatin1String("A"));
        kindGroup->addAction(a);
    }
    bar->addAction(QStringLiteral("Configure Career Statistics"), this,
                   [this] { RunCommand(ShowFailures, [this] { ConfigureCareerStats(); }); });
    bar->addAction(QStringLiteral("Close"), this, [this] { close(); });

    LevelBox = new QComboBox(this);
    LevelBox->setModel(new ui::DataSetModel(FIBLevels, {{"NAME", "Level"}}, LevelBox));
    AllLevels = new QCheckBox(QStringLiteral("Show all Levels"), this);
    auto *rebuild = new QPushButton(QStringLiteral("Rebuild Career Stats"), this);
    CountLabel = new QLabel(this);
    Grid = makeGrid(this);
    Model = new TFetchingQueryModel(conn, Grid);
    Grid->setModel(Model);
    Grid->setSortingEnabled(true);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *top = new QHBoxLayout;
    top->addWidget(LevelBox);
    top->addWidget(AllLevels);
    top->addWidget(rebuild);
    top->addStretch();
    top->addWidget(CountLabel);
    auto *lay = new QVBoxLayout(this);
    lay->setMenuBar(bar);
    lay->addLayout(top);
    lay->addWidget(Grid);
    // Level box and check box share this handler. While loading_ is set it does nothing, because
    // filling the box changes its index before there is a select to run.
    auto update = [this] {
        if (!loading_)
            RunCommand(ShowFailures, [this] { UpdateGrid(); });
    };
    connect(LevelBox, &QComboBox::currentIndexChanged, this, update);
    connect(AllLevels, &QCheckBox::toggled, this, update);
    connect(rebuild, &QPushButton::clicked, this, [this] { RunCommand(ShowFailures, [this] { RebuildCareerStats(); }); });
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        // The menu is built anew for each request, so the entry for the member appears only while
        // the grid has rows.
        if (Model->rowCount() > 0)
            menu.addAction(QStringLiteral("&View/Edit Player Details"), this, [this] {
                RunCommand(ShowFailures, [this] { ViewPlayerDetails(); });
            });
        menu.exec(Grid->viewport()->mapToGlobal(pos));
    });
    resize(900, 600);
}

TViewCareerStats::~TViewCareerStats() = default;

void TViewCareerStats::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (opened_)
        return;
    // Set before the loading starts, so the first show makes the only attempt and a later one does
    // not reset the user's choices.
    opened_ = true;
    RunCommand(ShowFailures, [this] {
        loading_ = true;
        FIBLevels.open();
        // With levels present the first one is chosen; without any the index is -1, which
        // UpdateGrid turns into level -1.
        LevelBox->setCurrentIndex(FIBLevels.isEmpty() ? -1 : 0);
        loading_ = false;
        SetUpSQL();
    });
}

// Besides the select, BuildCareerStatsQuery fills Formats and Captions, which UpdateGrid matches
// to the columns by position. Select, formats and captions therefore have to come from the same
// call, made with the current Kind.
void TViewCareerStats::SetUpSQL()
{
    BaseSelect = db::readOnly(conn_, [&](db::Transaction &tr) {
        return stats_.BuildCareerStatsQuery(tr, SportID, -1, FIBCareer, Formats, Captions, Kind, MemberFilter,
                                            InterfaceLanguageCode());
    });
    UpdateGrid();
}

void TViewCareerStats::UpdateGrid()
{
    if (BaseSelect.isEmpty()) {
        Model->clear();
        CountLabel->setText(QStringLiteral("0 records"));
        return;
    }
    // Works on a copy, so that the level condition is not added to BaseSelect again at each
    // refresh.
    QString select = BaseSelect;
    if (!AllLevels->isChecked()) {
        const int i = LevelBox->currentIndex();
        const int level = (i >= 0 && i < FIBLevels.recordCount()) ? FIBLevels.value(i, 0).toInt() : -1;
        // The text begins with "and", so BaseSelect has to end inside a where clause. A chosen
        // level with id 4 adds " and LevelNo=4".
        select += QStringLiteral(" and LevelNo=%1").arg(level);
    }
    Model->setQuery(select, QStringLiteral("Order by 2 ASC"), Captions);
    // The statistics start at column 13 for aggregates and at column 22 for the other kinds; the
    // columns before them describe the row. For kind "A", column 15 takes Formats[2], while
    // columns 0 to 12 and any column beyond the last format get -1.
    const int first = Kind == QLatin1String("A") ? 13 : 22;
    QList<int> decimals;
    for (int c = 0; c < Model->columnCount(); ++c)
        decimals << (c >= first && c - first < Formats.size() ? formatDecimals(Formats.at(c - first)) : -1);
    Model->setFormats(decimals);
    CountLabel->setText(sys::countOf(Model->totalRows(), QStringLiteral("records")));
    // The hidden columns differ by kind, so all are shown first. Otherwise column 12, hidden for
    // aggregates, would stay hidden for the other kinds, where it is given a width of 120.
    for (int c = 0; c < Model->columnCount(); ++c)
        Grid->setColumnHidden(c, false);
    QList<int> hidden;
    if (Kind == QLatin1String("A")) {
        hidden = {0, 3, 4, 12};
        Grid->setColumnWidth(1, 75);
        Grid->setColumnWidth(2, 150);
        Grid->setColumnWidth(5, 70);
        Grid->setColumnWidth(6, 120);
    } else {
        hidden = {0, 3, 4, 5, 6, 7, 8, 21};
        Grid->setColumnWidth(1, 75);
        Grid->setColumnWidth(2, 120);
        Grid->setColumnWidth(12, 120);
    }
    for (int c : hidden)
        if (c < Model->columnCount())
            Grid->setColumnHidden(c, true);
}

// Choosing the current filter again returns without a new query, whereas ChooseKind rebuilds each
// time.
void TViewCareerStats::ChooseMembers(const QString &filter)
{
    if (filter == MemberFilter)
        return;
    MemberFilter = filter;
    SetUpSQL();
}

void TViewCareerStats::ChooseKind(const QString &kind)
{
    Kind = kind;
    if (kind != QLatin1String("A")) {
        // Ticking the box would run UpdateGrid at once, with the new Kind but still the old select
        // and formats, so the column positions would not match. The signal is blocked and SetUpSQL
        // refreshes once. Returning to "A" leaves the box ticked.
        const QSignalBlocker block(AllLevels);
        AllLevels->setChecked(true);
    }
    SetUpSQL();
}

void TViewCareerStats::ConfigureCareerStats()
{
    // The set-up changes the configuration too; its command asks the
    // statistics' area.
    CheckWrite(raConfig);
    bool changed = false;
    OpenAsMainCommand(MainCommand::CareerStatsConfig1Click,
                      [&] { changed = OpenCareerStatsSetup(conn_, this, onSetupShown); });
    // The set of active statistics decides what is selected, so a new level filter alone would not
    // be enough after a change.
    if (changed)
        SetUpSQL();
}

// Without a given progress the rebuild shows a wait window of its own, which closes when the inner
// block is left, also by an exception. A NamedFailure is passed on after the refresh, so the
// caller still reports it.
void TViewCareerStats::RebuildCareerStats(WaitProgress *progress)
{
    try {
        if (progress) {
            RebuildCareerAggregates(stats_, UserRights(), SportID, progress);
        } else {
            TShownWait wait(this);
            RebuildCareerAggregates(stats_, UserRights(), SportID, &wait);
        }
    } catch (const NamedFailure &) {
        UpdateGrid();  // what the rows that did not fail wrote, under the box of those that did
        throw;
    }
    UpdateGrid();
}

// Gives 0 when no row is current, which ViewPlayerDetails takes as nothing to open.
int TViewCareerStats::selectedMember() const
{
    const QModelIndex current = Grid->currentIndex();
    return current.isValid() ? Model->value(current.row(), QStringLiteral("PLAYERID")).toInt() : 0;
}

void TViewCareerStats::ViewPlayerDetails()
{
    CheckWrite(NoArea, wkEdit);
    CheckWrite(raPlayers);
    const int member = selectedMember();
    if (member <= 0)
        return;
    LadderWindows().showMember(member);
}

// Contains its own RunCommand, which is why the menu entries call it directly.
void TViewCareerStats::ExportCareer(int format)
{
    RunCommand(ShowFailures, [this, format] { ExportGrid(format, Grid, QStringLiteral("Career Statistics")); });
}

QString TViewCareerStats::countText() const
{
    return CountLabel->text();
}

// With a callback the window is shown without a modal loop and the function returns as soon as the
// callback does. In both cases the form is a local object, so Changed is read before it is
// destroyed.
bool OpenCareerStatsSetup(db::Connection &conn, QWidget *parent,
                          const std::function<void(TCareerStatsSetupForm &)> &shown)
{
    TCareerStatsSetupForm setup(conn, parent);
    if (shown) {
        setup.show();
        shown(setup);
    } else {
        setup.exec();
    }
    return setup.Changed;
}

} // namespace pennant
