/*
 * Serves many commands with one competition list. Mode decides which statement fills the list and
 * what Select opens; Tag decides the caption, the extra buttons and what the rebuild buttons
 * compute, so both must be set before the window is shown. The first show loads the seasons, sets
 * up the window for Tag and opens the list, and later filter changes go through ApplyModeFilter to
 * ReopenList. Actions read the current record through CurrentRow and mostly run inside runGuarded,
 * which reports failures. Busy is set during a rebuild and blocks closing, selecting and most
 * filter changes.
 */
#include "competitions/forms/PickCompForm.h"

#include "competitions/PickerActions.h"
#include "competitions/PickerAnalyses.h"
#include "competitions/forms/CompsForm.h"
#include "competitions/forms/CourtwiseExportWindows.h"
#include "competitions/forms/SelectDoubleUpForm.h"
#include "competitions/forms/TournamentGridForm.h"
#include "competitions/forms/WizardFinalsForm.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MainCommand.h"
#include "core/ShellHelpers.h"
#include "core/Rights.h"
#include "core/WorkstationSettings.h"
#include "fixtures/FixtureOuterWindows.h"
#include "fixtures/GameTexts.h"
#include "fixtures/MatchRounds.h"
#include "core/GlobalState.h"
#include "fixtures/forms/FixtureRepairForms.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "fixtures/forms/Pickers.h"
#include "ladders/LadderPrint.h"
#include "ladders/LadderSQL.h"
#include "reports/KBYCrpe.h"
#include "ladders/StatsModule.h"
#include "ladders/forms/EditLaddAdjForm2.h"
#include "ladders/forms/RoundStatsForms.h"
#include "ladders/forms/ViewNewLadders.h"
#include "ladders/forms/ViewStatsForm.h"
#include "reports/forms/FixtureExportGrid.h"
#include "shell/forms/WaitForm.h"
#include "platform/ui/WaitCursor.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>
#include <platform/ui/GridLayout.h>

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace pennant::competitions {

namespace {

// The layout is restored under this key at the first show and saved under it in done; changing the
// key drops the layouts users have saved.
const QString GridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\PickCompFormGrid");
const QString GridLayoutName = QStringLiteral("Pick Comp Grid Layout");

QString words(const QString &text) { return ui::applyTerminology(text); }

// Flags arrive as text. Only a T counts, in either case and with blanks around it, so "t " is true
// while "F", an empty text and null are false.
bool isT(const QVariant &v) { return v.toString().trimmed().toUpper() == QLatin1String("T"); }

} // namespace

// Builds the widgets for every use of the window. The extra buttons and the statistic type group
// start hidden; SetupForTag and showEvent bring out what the use needs.
TPickCompForm::TPickCompForm(db::Connection &conn, QWidget *parent)
    : Form(parent), conn_(conn), FIBCompQuery(conn, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("PickCompForm"));
    setWindowTitle(QStringLiteral("Pick a Competition"));
    FIBCompQuery.setName(QStringLiteral("FIBCompQuery"));
    registerDataSet(QStringLiteral("FIBCompQuery"), FIBCompQuery);

    auto *layout = new QVBoxLayout(this);
    MainMenu = new QMenuBar(this);
    layout->setMenuBar(MainMenu);
    LadderOptions = MainMenu->addMenu(QStringLiteral("&Ladder Options"));
    IncludeAllRounds = LadderOptions->addAction(QStringLiteral("&Include all Rounds"));
    IncludeAllRounds->setCheckable(true);
    connect(IncludeAllRounds, &QAction::toggled, this, [this] { SetRebuildHints(); });
    StatisticsOptions = MainMenu->addMenu(QStringLiteral("&Statistics Options"));
    RebuildAlways = StatisticsOptions->addAction(QStringLiteral("&Rebuild Always"));
    RebuildAlways->setCheckable(true);
    UpdateHistory = StatisticsOptions->addAction(QStringLiteral("Update Player &History Record"));
    UpdateHistory->setCheckable(true);
    UpdateHistory->setChecked(true);
    UpdateCareer = StatisticsOptions->addAction(QStringLiteral("Update &Career Stats"));
    UpdateCareer->setCheckable(true);
    FilterByDay = MainMenu->addMenu(QStringLiteral("Filter by Day"));
    auto *days = new QActionGroup(this);
    const QStringList dayNames{QStringLiteral("All Days"), QStringLiteral("Sunday"),   QStringLiteral("Monday"),
                               QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                               QStringLiteral("Friday"),   QStringLiteral("Saturday")};
    // The position in dayNames is the day filter itself: 0 for all days, 1 for Sunday, up to 7 for
    // Saturday. The action group keeps one day ticked. The triggered signal comes from the user
    // only, so SetDayFilter can tick an entry without calling itself again.
    for (int i = 0; i < dayNames.size(); ++i) {
        QAction *a = FilterByDay->addAction(dayNames.at(i));
        a->setCheckable(true);
        days->addAction(a);
        DayItems << a;
        connect(a, &QAction::triggered, this, [this, i] { SetDayFilter(i); });
    }
    DayItems.first()->setChecked(true);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Season"), this));
    DBLookupComboSeason = new QComboBox(this);
    top->addWidget(DBLookupComboSeason);
    auto *status = new QGroupBox(QStringLiteral("Showing these competitions"), this);
    auto *statusLayout = new QHBoxLayout(status);
    rbCurrent = new QRadioButton(QStringLiteral("Current"), status);
    rbHistorical = new QRadioButton(QStringLiteral("Historical"), status);
    rbCurrent->setChecked(true);
    statusLayout->addWidget(rbCurrent);
    statusLayout->addWidget(rbHistorical);
    top->addWidget(status);
    GroupStatisticType = new QGroupBox(QStringLiteral("Statistic Type"), this);
    auto *statLayout = new QHBoxLayout(GroupStatisticType);
    rbCompStats = new QRadioButton(QStringLiteral("Competition Statistics"), GroupStatisticType);
    rbRoundStats = new QRadioButton(QStringLiteral("Round Statistics"), GroupStatisticType);
    statLayout->addWidget(rbCompStats);
    statLayout->addWidget(rbRoundStats);
    GroupStatisticType->setVisible(false);
    top->addWidget(GroupStatisticType);
    top->addStretch();
    layout->addLayout(top);

    cxCompGrid = new QTableView(this);
    model_ = new ui::DataSetModel(
        FIBCompQuery,
        {{"COMP_ID", "Comp ID"},
         {"DISPLAYORDER", "Display Order"},
         {"NAME", "Name"},
         {"COMPETITIONSTYLE", "Competition Type"},
         {"STARTED", "Drawn Up", ui::FieldKind::Check},
         {"NUM_TEAMS", "Num Teams"},
         {"TEAMS_REGISTERED", "Reg Teams"},
         {"NUM_ROUNDS", "Rds"},
         {"LAST_ROUND_PLAYED", "Last Round Played"},
         {"FINALS_DRAWN_UP", "Finals Drawn Up", ui::FieldKind::Check},
         {"SEX", "Sex"},
         {"HASRESULTS", "Results are recorded", ui::FieldKind::Check},
         {"START_DATE", "Start Date", ui::FieldKind::Date},
         {"LADDERTYPE", "Ladder Type"},
         {"GRADENAME", "Grade"},
         {"ONLINEGROUP", "Online Group"},
         {"SEASON", "Season"},
         {"UPLOADTOWEB", "Upload?", ui::FieldKind::Check}},
        this);
    cxCompGrid->setModel(model_);
    cxCompGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxCompGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxCompGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    cxCompGrid->horizontalHeader()->setMinimumHeight(35);
    // Columns 16 and 17, counted from 0 in the list above, are Season and Upload?. A column
    // inserted earlier in that list shifts these numbers.
    cxCompGrid->setColumnHidden(16, true);
    cxCompGrid->setColumnHidden(17, true);
    cxCompGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(cxCompGrid, 1);

    auto *labels = new QHBoxLayout;
    LabelRecNum = new QLabel(this);
    LabelSelected = new QLabel(this);
    LabelSelected->setVisible(false);
    labels->addWidget(LabelRecNum);
    labels->addWidget(LabelSelected);
    labels->addStretch();
    layout->addLayout(labels);

    auto *buttons = new QHBoxLayout;
    btnRebuild = new QPushButton(QStringLiteral("Rebuild"), this);
    btnBuildAll = new QPushButton(QStringLiteral("Rebuild All"), this);
    btnAdjust = new QPushButton(QStringLiteral("Adjust"), this);
    btnPrint = new QToolButton(this);
    btnPrint->setText(QStringLiteral("Print"));
    SpeedButtonGrid = new QPushButton(QStringLiteral("Tournament Grid"), this);
    for (QWidget *w : {static_cast<QWidget *>(btnRebuild), static_cast<QWidget *>(btnBuildAll),
                       static_cast<QWidget *>(btnAdjust), static_cast<QWidget *>(btnPrint),
                       static_cast<QWidget *>(SpeedButtonGrid)}) {
        w->setVisible(false);
        buttons->addWidget(w);
    }
    buttons->addStretch();
    btnSelect = new QPushButton(QStringLiteral("Select"), this);
    btnSelect->setDefault(true);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    buttons->addWidget(btnSelect);
    buttons->addWidget(btnClose);
    buttons->addWidget(btnHelp);
    layout->addLayout(buttons);

    PrintMenu = new QMenu(this);
    // The number is the resultsKind handed to printLadders: 2 without results, 1 with the last
    // round, 0 with all. The first entry of each submenu prints one ladder per page, the second as
    // many as fit.
    const struct {
        const char *parent;
        int kind;
        const char *first;
        const char *second;
    } prints[] = {{"Without Results", 2, "One Per Page", "As many as will fit "},
                  {"With Last Round Results", 1, "One per Page", "As many as will fit"},
                  {"With all Results", 0, "One per page", "As many as will fit"}};
    for (const auto &p : prints) {
        QMenu *sub = PrintMenu->addMenu(QString::fromLatin1(p.parent));
        // Copied so that the handlers keep the value; p and the array are gone once the
        // constructor ends.
        const int kind = p.kind;
        connect(sub->addAction(QString::fromLatin1(p.first)), &QAction::triggered, this,
                [this, kind] { printLadders(kind, true); });
        connect(sub->addAction(QString::fromLatin1(p.second)), &QAction::triggered, this,
                [this, kind] { printLadders(kind, false); });
    }

    PopupMenu = new QMenu(this);
    SaveAsTemplate = PopupMenu->addAction(QStringLiteral("&Save Fixture as Template"));
    HomeAway = PopupMenu->addAction(QStringLiteral("Home/Away Game Analysis"));
    QMenu *doubleUp = PopupMenu->addMenu(QStringLiteral("Double up Game Analysis"));
    DoubleUpAll = doubleUp->addAction(QStringLiteral("All Competitions"));
    DoubleUpSelected = doubleUp->addAction(QStringLiteral("Selected Competition"));
    TimeSlot = PopupMenu->addAction(QStringLiteral("Time Slot Analysis"));
    QMenu *exportMenu = PopupMenu->addMenu(QStringLiteral("Create Fixture Export"));
    ExportExcel = exportMenu->addAction(QStringLiteral("Excel"));
    ExportCsv = exportMenu->addAction(QStringLiteral("CSV"));
    QMenu *repair = PopupMenu->addMenu(QStringLiteral("Bye/Home Game Repair"));
    RepairAll = repair->addAction(QStringLiteral("All Competitions"));
    RepairSelected = repair->addAction(QStringLiteral("Selected Competition"));
    ExportCourtwise = PopupMenu->addAction(QStringLiteral("Export Competition to Courtwise"));
    Renumber = PopupMenu->addAction(QStringLiteral("Renumber Match Numbers"));

    // Ties a menu action to its work: nothing happens on an empty list, and a failure is reported
    // under the name in where. Both arguments are captured by value because the handler outlives
    // this helper. The work calls CurrentRow when it is triggered, so it acts on the row of that
    // moment.
    const auto guarded = [this](QAction *action, const QString &where, std::function<void()> work) {
        connect(action, &QAction::triggered, this, [this, where, work] {
            if (RowCount() > 0)
                runGuarded(work, where);
        });
    };
    guarded(SaveAsTemplate, QStringLiteral("saving the fixture template"),
            [this] { SaveFixtureAsTemplate(conn_, CurrentRow()); });
    guarded(HomeAway, QStringLiteral("the home and away analysis"), [this] { PickFromList(HomeAwayAnalysisRequest(CurrentRow())); });
    guarded(DoubleUpAll, QStringLiteral("the double up analysis"), [this] {
        TSelectDoubleUpForm form(conn_, this);
        // The competition id 0 stands for all competitions here, whereas the repair entries
        // further down use -1 for the same thing.
        form.OpenForCompetition(0, 1, 2);
        form.exec();
    });
    guarded(DoubleUpSelected, QStringLiteral("the double up analysis"), [this] {
        TSelectDoubleUpForm form(conn_, this);
        form.OpenForCompetition(CurrentRow().compId, 1, 2);
        form.exec();
    });
    guarded(TimeSlot, QStringLiteral("the time slot analysis"), [this] { ShowTimeSlotAnalysis(CurrentRow()); });
    // The two exports differ only in the last argument: 1 for Excel, 3 for CSV.
    guarded(ExportExcel, QStringLiteral("the fixture export"), [this] {
        ExportFixtures(conn_, CurrentRow().compId, words(QStringLiteral("Fixture for %1")).arg(CurrentRow().name), 1);
    });
    guarded(ExportCsv, QStringLiteral("the fixture export"), [this] {
        ExportFixtures(conn_, CurrentRow().compId, words(QStringLiteral("Fixture for %1")).arg(CurrentRow().name), 3);
    });
    guarded(RepairAll, QStringLiteral("the fixture repair"), [this] { OpenFixtureRepair(conn_, -1, this); });
    guarded(RepairSelected, QStringLiteral("the fixture repair"),
            [this] { OpenFixtureRepair(conn_, CurrentRow().compId, this); });
    guarded(ExportCourtwise, QStringLiteral("the competition export"), [this] {
        // The check for the export right has to stay ahead of the export window.
        CheckWrite(raExport);
        ExportCourtwiseTeamsShown(conn_, -1, CurrentRow().compId, this);
    });
    guarded(Renumber, QStringLiteral("renumbering matches"),
            [this] {
                TPickerRow row;
                row.compId = CompID;
                (void)RenumberCompetitionMatches(conn_, row);  // the routine says how it went
            });

    // The entries are adjusted to the current row before the menu appears. The position comes in
    // viewport coordinates, hence the mapping through the viewport and not the grid.
    connect(cxCompGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        UpdatePopupMenu();
        PopupMenu->popup(cxCompGrid->viewport()->mapToGlobal(pos));
    });
    connect(cxCompGrid, &QTableView::doubleClicked, this, [this] { SelectClick(); });
    // With extended selection a Ctrl-click can take a row out of the selection. Such a click must
    // not make the deselected row the current record, so the handler leaves at once.
    connect(cxCompGrid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && !cxCompGrid->selectionModel()->isSelected(index))
            return;
        if (index.isValid())
            FIBCompQuery.setRecNo(index.row() + 1);  // the grid's rows count from 0, records from 1
        CellClicked();
        UpdateCounts();
    });
    connect(btnSelect, &QPushButton::clicked, this, [this] { SelectClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] {
        if (Busy)
            return;
        const TPickerHelp help = PickerHelp(Mode, Tag);
        ShowHelpTopic(this, help.topic, help.page);
    });
    connect(btnRebuild, &QPushButton::clicked, this, [this] { RebuildClick(); });
    connect(btnBuildAll, &QPushButton::clicked, this, [this] { BuildAllClick(); });
    connect(btnAdjust, &QPushButton::clicked, this, [this] { AdjustClick(); });
    connect(SpeedButtonGrid, &QPushButton::clicked, this, [this] { openBracket(); });
    // The radio buttons are connected by clicked, which setChecked does not emit. So showEvent,
    // SetupForTag and SetHistorical can set them without starting another read of the list.
    connect(rbCurrent, &QRadioButton::clicked, this, [this] { SetHistorical(false); });
    connect(rbHistorical, &QRadioButton::clicked, this, [this] { SetHistorical(true); });
    connect(rbCompStats, &QRadioButton::clicked, this, [this] { StatisticTypeChanged(0); });
    connect(rbRoundStats, &QRadioButton::clicked, this, [this] { StatisticTypeChanged(1); });
    // The activated signal comes only from a choice by the user. With currentIndexChanged, filling
    // the box in OpenSeasons or setting it in SetSeason would reopen the list each time.
    connect(DBLookupComboSeason, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { SetSeason(DBLookupComboSeason->itemData(index).toInt()); });
    resize(900, 520);
}

TPickCompForm::~TPickCompForm() = default;

// Everything after the base call happens at the first show only. The order matters: the season
// filter is set before the season box is filled, since OpenSeasons picks its entry from it, and
// the list is opened last with all filters in place.
void TPickCompForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // Columns as wide as their captions unless the user saved a layout.
    cxCompGrid->resizeColumnsToContents();
    RestoreGridLayout(cxCompGrid, GridKey, GridLayoutName);
    ui::WaitCursor hourglass;
    Busy = false;
    filters_.dayIndex = 0;
    const int lastSeason = LastChoices().LastSeasonID;
    // -1 means no season filter. A stored 0, which done writes when no season is chosen, ends up
    // here as -1 too.
    filters_.seasonId = lastSeason > 0 ? lastSeason : -1;
    RunCommand(QStringLiteral("opening the seasons"), [&] { OpenSeasons(); });
    SetupForTag();
    GroupStatisticType->setVisible(Mode == 7 || Mode == 17);
    if (Mode == 7)
        rbCompStats->setChecked(true);
    else if (Mode == 17)
        rbRoundStats->setChecked(true);
    ApplyModeFilter(Mode);
    // The competition chosen last time is made current if the list holds it. MoveTo returns false
    // otherwise and the position stays as opening left it.
    CompID = LastChoices().LastCompID;
    if (RowCount() > 0)
        MoveTo(CompID);
    // 1 for current and 2 for historical competitions; AdjustClick hands this on to the ladder
    // adjustments.
    ListStatus = 1;
    hourglass.restore();
    cxCompGrid->setFocus();
}

// Each entry carries its season id as data, which SetSeason and done read back. If the wanted
// season is not among the entries, the first one is shown.
void TPickCompForm::OpenSeasons()
{
    DBLookupComboSeason->clear();
    for (const TPickerSeason &season : PickerSeasons(conn_, words(QStringLiteral(" No Season Filter"))))
        DBLookupComboSeason->addItem(season.name, season.seasonId);
    const int at = DBLookupComboSeason->findData(filters_.seasonId > 0 ? filters_.seasonId : -1);
    DBLookupComboSeason->setCurrentIndex(at >= 0 ? at : 0);
}

// Runs at the first show and again when the statistic type changes, so it may only set things that
// can be set twice. The details per tag come from PickerSetupForTag; this method only applies them
// to the widgets.
void TPickCompForm::SetupForTag()
{
    const TPickerTagSetup s = PickerSetupForTag(Tag, IncludeAllRounds->isChecked());
    // A menu in a menu bar is shown or hidden through its action; hiding the QMenu itself would
    // leave the title in the bar.
    LadderOptions->menuAction()->setVisible(s.ladderOptions);
    StatisticsOptions->menuAction()->setVisible(s.statsOptions);
    if (!s.caption.isEmpty())
        setWindowTitle(words(s.caption));
    btnRebuild->setVisible(s.showRebuild);
    btnBuildAll->setVisible(s.showBuildAll);
    btnAdjust->setVisible(s.showAdjust);
    btnPrint->setVisible(s.showPrint);
    btnPrint->setMenu(s.printMenu ? PrintMenu : nullptr);
    btnPrint->setPopupMode(QToolButton::InstantPopup);
    btnRebuild->setToolTip(words(s.rebuildHint));
    btnBuildAll->setToolTip(words(s.buildAllHint));
    btnPrint->setToolTip(words(s.printHint));
    // Multiple selection is only ever switched on here. Tags without it rely on the single
    // selection set in the constructor.
    if (s.multiSelect) {
        cxCompGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        LabelSelected->setVisible(true);
    }
    if (s.statisticIndex == 1)
        rbRoundStats->setChecked(true);
    // Takes the tick from the database. Switching between competition and round statistics runs
    // this again and so replaces a tick the user set by hand.
    if (Tag == 10 || Tag == 11 || Tag == 12)
        UpdateCareer->setChecked(CareerStatsKept(conn_));
}

// Only the ladder rebuild, Tag 8, has hints that depend on whether all rounds are included.
void TPickCompForm::SetRebuildHints()
{
    if (Tag != 8)
        return;
    btnRebuild->setToolTip(words(LadderRebuildHint(IncludeAllRounds->isChecked())));
    btnBuildAll->setToolTip(words(LadderBuildAllHint(IncludeAllRounds->isChecked())));
}

// Every change of the list passes through here. The statement is built from Mode and filters_, its
// parameters bound by position in the order PickListStatement gives them. Passing -1 for compId
// means no row is looked for. If opening fails after the close, RowCount gives 0 and UpdateCounts
// disables the buttons.
void TPickCompForm::ReopenList(int compId)
{
    // Keeps the user from clicking into the list while the query is closed and reopened.
    setEnabled(false);
    const TPickStatement s = PickListStatement(Mode, filters_);
    RunCommand(QStringLiteral("opening the competition list"), [&] {
        FIBCompQuery.close();
        FIBCompQuery.setSelectSql(s.sql);
        for (int i = 0; i < s.params.size(); ++i)
            FIBCompQuery.setParam(i, s.params.at(i));
        FIBCompQuery.open();
        // The names whole ("Open Netball", not "Open Net...").
        cxCompGrid->resizeColumnToContents(2);
        if (compId != -1)
            MoveTo(compId);
    });
    setEnabled(true);
    UpdateCounts();
}

// Valid modes run from 0 to PickerModeCount - 1; for others the list is left alone, which at the
// first show means it is not opened. Whether historical competitions are listed is taken from the
// radio button, while day and season must already be in filters_.
void TPickCompForm::ApplyModeFilter(int mode)
{
    if (mode < 0 || mode >= PickerModeCount)
        return;  // the previous where clause stays
    filters_.historical = rbHistorical->isChecked();
    ReopenList(-1);
}

// Called after each reopening and each accepted click. The buttons depend on the list having rows,
// not on how many are selected.
void TPickCompForm::UpdateCounts()
{
    const int n = RowCount();
    LabelRecNum->setText(PickerCountText(n));
    const bool any = n > 0;
    btnRebuild->setEnabled(any);
    btnBuildAll->setEnabled(any);
    btnAdjust->setEnabled(any);
    btnPrint->setEnabled(any);
    btnSelect->setEnabled(any);
    const int selected = cxCompGrid->selectionModel() ? int(cxCompGrid->selectionModel()->selectedRows().size()) : 0;
    LabelSelected->setText(PickerSelectedText(selected));
}

// A closed query counts as empty, so the checks for 0 rows elsewhere also cover a list that failed
// to open.
int TPickCompForm::RowCount() const { return FIBCompQuery.isOpen() ? FIBCompQuery.recordCount() : 0; }

// Gives the ids in the order of the list. Values are read by row number, so the current record
// stays where it is.
QList<int> TPickCompForm::ListedIds() const
{
    QList<int> ids;
    const int field = FIBCompQuery.fieldIndex(QStringLiteral("COMP_ID"));
    for (int r = 0; r < RowCount(); ++r)
        ids << FIBCompQuery.value(r, field).toInt();
    return ids;
}

// Moves both the record and the highlighted row; a multiple selection is replaced by that one row.
// Records count from 1 and model rows from 0, so record 5 is row 4. CompID is not changed. Returns
// false when the list is closed or does not hold the competition.
bool TPickCompForm::MoveTo(int compId)
{
    if (!FIBCompQuery.isOpen() || !FIBCompQuery.locate(QStringLiteral("COMP_ID"), compId))
        return false;
    cxCompGrid->selectionModel()->setCurrentIndex(model_->index(FIBCompQuery.recNo() - 1, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

// Copies the current record, so the result stays valid when the list is reopened afterwards. An
// empty list or a position past the end gives a default row. Several fields, such as LADDER_ID and
// COMPSTYLE, are not grid columns but still have to come from the list statement.
TPickerRow TPickCompForm::CurrentRow() const
{
    TPickerRow row;
    if (RowCount() == 0 || FIBCompQuery.eof())
        return row;
    const auto v = [&](const char *name) { return FIBCompQuery.value(QString::fromLatin1(name)); };
    row.compId = v("COMP_ID").toInt();
    row.name = v("NAME").toString();
    row.ladderName = v("LADDER_NAME").toString();
    row.compStyle = v("COMPSTYLE").toInt();
    row.competitorType = v("COMPETITORTYPE").toInt();
    row.started = isT(v("STARTED"));
    row.numTeams = v("NUM_TEAMS").toInt();
    row.teamsRegistered = v("TEAMS_REGISTERED").toInt();
    row.numRounds = v("NUM_ROUNDS").toInt();
    row.lastRoundPlayed = v("LAST_ROUND_PLAYED").toInt();
    row.finalsDrawnUp = isT(v("FINALS_DRAWN_UP"));
    row.sportId = v("SPORT_ID").toInt();
    row.singlesOrDoubles = v("SINGLESORDOUBLES").toString();
    row.ladderId = v("LADDER_ID").toInt();
    row.finalsCompStyle = v("FINALSCOMPSTYLE").toInt();
    return row;
}

// Takes the ids by row number and reads each competition through ReadPickerRow, since CurrentRow
// can only describe the current record. The list position therefore does not move. The order is
// that of the selection model, not necessarily that of the list.
QList<TPickerRow> TPickCompForm::SelectedRows() const
{
    QList<TPickerRow> rows;
    if (!cxCompGrid->selectionModel())
        return rows;
    const int field = FIBCompQuery.fieldIndex(QStringLiteral("COMP_ID"));
    for (const QModelIndex &index : cxCompGrid->selectionModel()->selectedRows())
        rows << ReadPickerRow(conn_, FIBCompQuery.value(index.row(), field).toInt());
    return rows;
}

// Remembers the clicked competition and offers the bracket button only where mode and competition
// call for it.
void TPickCompForm::CellClicked()
{
    if (RowCount() == 0)
        return;
    const TPickerRow row = CurrentRow();
    CompID = row.compId;
    SpeedButtonGrid->setVisible(PickerShowsBracket(Mode, row));
}

void TPickCompForm::runGuarded(const std::function<void()> &action, const QString &where)
{
    // A report template that cannot be read or run is shown too, named like a database failure.
    RunCommand(EveryFailureIn(where), action);
}

// Opens what Mode stands for on the current competition. The row is copied first because several
// branches reopen the list, which moves the record. The choice is remembered before the action
// runs, so it is kept even when the action fails; done writes it out. The picker does not close
// itself here.
void TPickCompForm::SelectClick()
{
    if (RowCount() == 0 || Busy || FIBCompQuery.eof())
        return;
    const TPickerRow row = CurrentRow();
    CompID = row.compId;
    LastChoices().LastCompID = CompID;
    LastChoices().CompOrderBy = PickOrderPart;
    // Given to the fixture actions so that they can go on with fresh data after changing a
    // competition. When the change has taken the competition out of the filtered list, CurrentRow
    // holds another one and the row is read from the database instead.
    const PickerReopen reopen = [this](int compId) {
        ReopenList(compId);
        return CurrentRow().compId == compId ? CurrentRow() : ReadPickerRow(conn_, compId);
    };
    // The tag for the match picker is not the Mode of this window: Mode 8 opens it with tag 2 and
    // Mode 12 with tag 3. Without a caption an empty text is passed on.
    const auto matchPicker = [&](int tag, const QString &caption) {
        fixtures::MatchPickerCall call;
        call.compId = row.compId;
        call.compStyle = row.compStyle;
        call.mode = tag;
        call.caption = caption.isEmpty() ? QString() : words(caption);
        fixtures::OuterWindows().showMatchPicker(call);
    };
    runGuarded(
        [&] {
            switch (Mode) {
            case 0:
                matchPicker(0, {});
                // The list is read again after the match picker and put back on the same
                // competition.
                ReopenList(CompID);
                break;
            case 3:
                matchPicker(1, QStringLiteral("Pick Match for Editing"));
                break;
            case 5:
                matchPicker(5, QStringLiteral("Pick Match for Editing"));
                break;
            case 8:
                matchPicker(2, QStringLiteral("Pick Finals Match for Entering Results"));
                break;
            case 12:
                matchPicker(3, QStringLiteral("Pick Match for Entering Votes"));
                break;
            case 13:
                matchPicker(4, QStringLiteral("Pick Match for Entering Sponsor Votes"));
                break;
            case 6: {
                // With no round played the highest round is below 1; the exception stops the
                // ladder window from opening and runGuarded shows its text.
                if (db::readOnly(conn_, [&](db::Transaction &t) { return MaxPlayedRound(t, row.compId, -1); }) < 1)
                    throw EPYCException(QStringLiteral("No Rounds have been played in this Competition"));
                TViewNewLadders ladder(conn_, StatsModule(), this);
                ladder.CompID = row.compId;
                ladder.exec();
                break;
            }
            case 7:
            case 18: {
                // Mode 7 shows player statistics and Mode 18 team statistics in the same window,
                // which is told apart by the kind passed to SetStatsKind.
                const bool players = Mode == 7;
                TViewStatsForm stats(conn_, StatsModule(), this);
                stats.SetStatsKind(row.compId, players ? QStringLiteral("Player") : QStringLiteral("TeamStats"));
                stats.setWindowTitle(words(players ? QStringLiteral("Player Statistics")
                                                   : QStringLiteral("Team Statistics"))
                                     + QStringLiteral(" - ") + row.name);
                stats.SportID = row.sportId;
                stats.exec();
                break;
            }
            case 14:
            case 15: {
                TViewVotingForm tally(conn_, this);
                tally.CompID = row.compId;
                // One window serves both tallies: Mode 14 sets FTag 0 and Mode 15 sets FTag 1.
                tally.FTag = Mode == 14 ? 0 : 1;
                tally.exec();
                break;
            }
            case 17: {
                TViewRoundStatsForm stats(conn_, this);
                stats.OpenForCompetition(row.compId);
                stats.exec();
                break;
            }
            case 19:
                PickFromList(FairPlayTableRequest(row));
                break;
            case 4:
                // The wizard opens over the picker, which stays as it is: a
                // minimised picker takes the main window it belongs to with it.
                {
                    TWizardFinalsForm wizard(conn_);
                    wizard.OpenForCompetition(row.compId);
                    wizard.exec();
                }
                ReopenList(row.compId);
                break;
            default:
                // All remaining modes are fixture actions. The windows they need are handed in as
                // callbacks, so RunPickerFixtureAction itself gets no pointer to this form.
                RunPickerFixtureAction(
                    conn_, Mode, row, reopen,
                    [this](int compId, int compStyle) { ShowCompsForm(conn_, compId, compStyle, true, this); },
                    {.draw =
                         [this](int compId, int groupNo, int mode, int competitorType) {
                             return DrawWithFixtureWizard(conn_, compId, groupNo, mode, competitorType);
                         },
                     .pickNumber = &PickNumber,
                     .pickFromList = &PickFromList});
                break;
            }
        },
        QStringLiteral("the competition picker"));
}

// Recomputes what Tag stands for. Ladders, Tag 8, are rebuilt for all selected rows, while the
// statistics tags 10 to 12 use only the current row. The write right is checked in each branch
// before any window or work starts.
void TPickCompForm::RebuildClick()
{
    if (RowCount() == 0 || Busy)
        return;
    const TPickerRow row = CurrentRow();
    CompID = row.compId;
    // Busy and the disabled window work together: disabling stops clicks, and Busy stops closing
    // and selecting through calls from code while the rebuild is running.
    Busy = true;
    setEnabled(false);
    runGuarded(
        [&] {
            TStatsModule &stats = StatsModule();
            switch (Tag) {
            case 8: {
                CheckWrite(raLadders, wkAll, AreaRightsRefusal);
                // The wait window is made only when no ProgressOverride is given. The unique_ptr
                // must stay in the same block as the rebuild, because progress is a plain pointer
                // into it.
                std::unique_ptr<TWaitForm> wait;
                WaitProgress *progress = ProgressOverride;
                if (!progress) {
                    wait = std::make_unique<TWaitForm>();
                    wait->showNow();
                    progress = wait.get();
                }
                QList<TPickerRow> rows = SelectedRows();
                RebuildSelectedLadders(stats, rows, IncludeAllRounds->isChecked(), *progress);
                break;
            }
            case 10: {
                CheckWrite(raPlayerStats, wkAll, StatsRightsRefusal);
                std::unique_ptr<TWaitForm> wait;
                WaitProgress *progress = ProgressOverride;
                if (!progress) {
                    wait = std::make_unique<TWaitForm>();
                    wait->showNow();
                    progress = wait.get();
                }
                RebuildCompPlayerStats(stats, row,
                                       {RebuildAlways->isChecked(), UpdateHistory->isChecked(),
                                        UpdateCareer->isChecked()},
                                       progress);
                break;
            }
            case 11:
                CheckWrite(raPlayerStats, wkAll, StatsRightsRefusal);
                RebuildCompRoundStats(stats, row);
                break;
            case 12:
                CheckWrite(raPlayerStats, wkAll, StatsRightsRefusal);
                RebuildCompTeamSeasonStats(stats, row);
                break;
            default:
                break;
            }
        },
        QStringLiteral("rebuilding"));
    // These lines rely on runGuarded returning after a failure. An exception passing through it
    // would leave the window disabled and Busy set, so that it could not be closed.
    setEnabled(true);
    raise();
    Busy = false;
}

// Works on the whole list as filtered, whatever is selected. The current competition is noted
// first, because the ladder rebuild moves the highlight along, and is made current again at the
// end.
void TPickCompForm::BuildAllClick()
{
    if (RowCount() == 0 || Busy)
        return;
    const int remembered = CurrentRow().compId;
    QList<TPickerRow> rows;
    for (int id : ListedIds())
        rows << ReadPickerRow(conn_, id);
    Busy = true;
    setEnabled(false);
    runGuarded(
        [&] {
            TStatsModule &stats = StatsModule();
            // Tag 8 needs the right for ladders, the other tags the one for player statistics. The
            // wording of a refusal is divided differently: 8 and 10 share one text, 11 and 12 the
            // other.
            const TRightArea area = Tag == 8 ? raLadders : raPlayerStats;
            const QString refusal = (Tag == 8 || Tag == 10) ? AreaRightsRefusal : StatsRightsRefusal;
            CheckWrite(area, wkAll, refusal);
            std::unique_ptr<TWaitForm> wait;
            WaitProgress *progress = ProgressOverride;
            if (!progress) {
                wait = std::make_unique<TWaitForm>();
                wait->showNow();
                progress = wait.get();
            }
            switch (Tag) {
            case 8:
                RebuildAllLadders(stats, rows, IncludeAllRounds->isChecked(), *progress,
                                  [&](int index) { MoveTo(rows.at(index).compId); });
                break;
            case 10:
                // Unlike its neighbours, this rebuild takes no rows, so the filters of the list do
                // not reach it.
                RebuildAllPlayerStats(
                    stats, {RebuildAlways->isChecked(), UpdateHistory->isChecked(), UpdateCareer->isChecked()},
                    progress);
                break;
            case 11:
                RebuildAllRoundStats(stats, rows, *progress);
                break;
            case 12:
                RebuildAllTeamSeasonStats(stats, rows, *progress);
                break;
            default:
                break;
            }
        },
        QStringLiteral("rebuilding"));
    MoveTo(remembered);
    setEnabled(true);
    Busy = false;
}

// The right is checked before the window opens. The adjustments start on the current competition
// and get ListStatus, 1 or 2, to know which kind of list it came from.
void TPickCompForm::AdjustClick()
{
    if (RowCount() == 0 || Busy)
        return;
    runGuarded(
        [&] {
            CheckWrite(raLadders, wkAll, AreaRightsRefusal);
            OpenAsMainCommand(MainCommand::LadderAdjustments1Click, [this] {
                OpenLadderAdjustments(conn_, StatsModule(), this, CurrentRow().compId, ListStatus);
            });
        },
        QStringLiteral("the ladder adjustments"));
}

// Ticks the menu entry too, so that a call from code shows in the menu. Index 3, for instance,
// ticks Tuesday and lists that day.
void TPickCompForm::SetDayFilter(int dayIndex)
{
    if (dayIndex >= 0 && dayIndex < DayItems.size())
        DayItems.at(dayIndex)->setChecked(true);
    filters_.dayIndex = dayIndex;
    ApplyModeFilter(Mode);
}

// The radio button has to be set before ApplyModeFilter, which reads the historical filter from it
// and not from the argument.
void TPickCompForm::SetHistorical(bool historical)
{
    if (Busy)
        return;
    (historical ? rbHistorical : rbCurrent)->setChecked(true);
    ListStatus = historical ? 2 : 1;
    ApplyModeFilter(Mode);
}

// Any id of 0 or less means no season filter and is stored as -1. Setting the box here does not
// call back, as only a choice by the user does.
void TPickCompForm::SetSeason(int seasonId)
{
    if (Busy)
        return;
    const int at = DBLookupComboSeason->findData(seasonId);
    if (at >= 0)
        DBLookupComboSeason->setCurrentIndex(at);
    filters_.seasonId = seasonId > 0 ? seasonId : -1;
    ListStatus = rbHistorical->isChecked() ? 2 : 1;
    ApplyModeFilter(Mode);
}

// Index 0 gives Tag 10 with Mode 7, the competition statistics; index 1 gives Tag 11 with Mode 17,
// the round statistics. Select and the rebuild buttons follow at once, while the list itself is
// not read again here.
void TPickCompForm::StatisticTypeChanged(int index)
{
    Tag = 10 + index;
    Mode = index == 0 ? 7 : 17;
    SetupForTag();
}

void TPickCompForm::UpdatePopupMenu()
{
    const bool any = RowCount() > 0;
    // These are the top entries only; disabling the entry of a submenu keeps the whole submenu
    // from opening.
    for (QAction *a : PopupMenu->actions())
        a->setEnabled(any);
    ExportCourtwise->setVisible(any && CurrentRow().sportId == 6);
    Renumber->setVisible(any);
}

void TPickCompForm::openBracket()
{
    if (RowCount() == 0)
        return;
    runGuarded(
        [&] {
            CheckWrite(raResults);
            const TPickerRow row = CurrentRow();
            TTournamentGridForm grid(conn_, this);
            grid.CompID = row.compId;
            // Style 2 opens the bracket with group -1, other styles with 1001. Display kind 2
            // needs style 2, competitor type 2 and singles together. A style 2 competition of type
            // 2 marked "S" gets -1 and 2; with any other mark it gets -1 and 1.
            grid.BracketGroupNo = row.compStyle == 2 ? -1 : 1001;
            grid.DisplayKind =
                (row.competitorType == 2 && row.singlesOrDoubles == QLatin1String("S") && row.compStyle == 2) ? 2 : 1;
            grid.exec();
        },
        QStringLiteral("the tournament grid"));
}

// Prints the selected competitions or, with none selected, all that are listed. The columns of the
// report come from the ladder definition of the current row, and apply to every competition in the
// printout.
void TPickCompForm::printLadders(int resultsKind, bool onePerPage)
{
    if (RowCount() == 0)
        return;
    runGuarded(
        [&] {
            CheckWrite(raReports);
            TLadderReportInput input;
            // The transaction covers only the reading of the ladder definition and is over before
            // the report runs. The lines and formats it also fills are not used.
            db::readOnly(conn_, [&](db::Transaction &t) {
                QStringList lines, formats;
                BuildLadderReportSQL(t, CurrentRow().ladderId, lines, input.formulas, input.captions, formats,
                                     Globals().InterfaceLanguage);
            });
            TLadderReportPick pick;
            for (const TPickerRow &r : SelectedRows())
                pick.compIds << r.compId;
            if (pick.compIds.isEmpty())
                pick.compIds = ListedIds();
            pick.includeAllRounds = IncludeAllRounds->isChecked();
            pick.resultsKind = resultsKind;
            pick.onePerPage = onePerPage;
            pick.associationName = Globals().RegistrationName;
            input.picker = pick;
            // A report or template that fails, or no report component (no
            // main window), is shown in its own words, named like the rest.
            PrintLadderReport(ReportEngine(), input);
        },
        QStringLiteral("printing ladders"));
}

// Refuses to close during a rebuild, whether asked by the Close button or by Escape.
void TPickCompForm::reject()
{
    if (Busy)
        return;
    Form::reject();
}

// Accepting and rejecting a dialog both end here, so the choices and the grid layout are saved
// however the window is left. The Busy check is repeated for calls that do not come through
// reject. The saved competition is the one last chosen with Select, not the one last clicked.
void TPickCompForm::done(int result)
{
    if (Busy)
        return;
    try {
        SaveLastChoice(QStringLiteral("Last Comp"), QString::number(LastChoices().LastCompID), QStringLiteral("I"));
        const QVariant season = DBLookupComboSeason->currentData();
        SaveLastChoice(QStringLiteral("Last Season"), QString::number(season.isNull() ? 0 : season.toInt()),
                       QStringLiteral("I"));
    } catch (const std::exception &) {
        // The last choices are a convenience: a store that cannot be written loses them.
    }
    SaveGridLayout(cxCompGrid, GridKey, GridLayoutName);
    Form::done(result);
}

// Ignoring the event keeps the window open while a rebuild is still using it.
void TPickCompForm::closeEvent(QCloseEvent *event)
{
    if (Busy) {
        event->ignore();
        return;
    }
    Form::closeEvent(event);
}

} // namespace pennant::competitions
