/*
 * Shows the ladder of one competition for a chosen round, with the games of the selected team in a
 * second grid below it. CompID must be set before the window is shown, because OpenLadder reads
 * the competition by it, loads the column definitions and picks the opening stage. A stage then
 * travels through applyStage, which sets up the pool chooser and the round limits, and ends in
 * Refresh, which runs the ladder query. Stage and the round box are the shared state that the
 * commands read. Commands that change stored ladders, such as rebuilding, moving and hiding, call
 * Refresh afterwards so that the grid shows what is now stored.
 */
#include "ladders/forms/ViewNewLadders.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "ladders/LadderView.h"
#include "fixtures/FixtureOuterWindows.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/GameTexts.h"
#include "fixtures/MatchRounds.h"
#include "fixtures/RegistrationMoves.h"
#include "fixtures/RoundDates.h"
#include "fixtures/forms/Pickers.h"
#include "ladders/LadderPrint.h"
#include "ladders/LadderSQL.h"
#include "ladders/StatsModule.h"
#include "shell/forms/FormCommon.h"
#include "ladders/forms/LaddAdjForm.h"
#include "ladders/forms/LadderNotesForm.h"
#include "platform/ui/DataSetModel.h"
#include "reports/KBYCrpe.h"
#include "reports/forms/ParamExpertForm.h"
#include "shell/forms/ExportGrid.h"
#include "shell/forms/WaitForm.h"
#include "platform/ui/WaitCursor.h"

#include <platform/db/Statements.h>
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/report/Report.h>

#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pennant {

namespace {

QString words(const QString &text)
{
    return ApplyTerminology(text);
}

// Counts the characters behind the first dot: "0.00" has 4 characters with the dot at index 1, so
// 4 - 1 - 1 = 2 decimals. A format without a dot gives 0. Whatever follows the dot is counted,
// digit or not.
int formatDecimals(const QString &format)
{
    const int dot = format.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(format.size()) - dot - 1;
}

} // namespace

// The connection and the statistics module are kept by reference, so both must outlive the window.
// The three data sets get read-only options of their own; changes to ladders go through the
// functions the commands call, not through these sets.
TViewNewLadders::TViewNewLadders(db::Connection &conn, TStatsModule &stats, QWidget *parent)
    : ui::Form(parent), FIBLadders(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBGroups(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBGames(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn), stats_(stats)
{
    setObjectName(QStringLiteral("ViewNewLadders"));
    setWindowTitle(QStringLiteral("View Ladders"));
    registerDataSet(QStringLiteral("FIBLadders"), FIBLadders);
    registerDataSet(QStringLiteral("FIBGames"), FIBGames);
    FIBLadders.setUpdateMode(db::UpdateMode::ReadOnly);
    FIBGames.setSelectSql(TeamGamesSelect());
    // This and the two functions below are held as members instead of being called directly, so
    // the commands that use them can run with a replacement that opens no window.
    showInfoText = ShowInfoText;
    pickOtherLadderRow = [](const QString &sql, const QString &captions) {
        QString description;
        return PickManyFromSQLList(sql, QStringLiteral("1"), captions, description, false, QString(), false);
    };
    openLadderAdjustment = [this](int compId, int teamId, int roundNo, int groupNo, bool allowChange) {
        ShowLaddAdjForm(conn_, compId, teamId, roundNo, groupNo, allowChange, this);
    };

    HeaderLabel = new QLabel(this);
    btnRebuild = new QPushButton(QStringLiteral("Rebuild"), this);
    btnRebuild->setToolTip(QStringLiteral("Rebuild the ladder of this round"));
    btnBuildAll = new QPushButton(QStringLiteral("Rebuild All"), this);
    btnBuildAll->setToolTip(QStringLiteral("Rebuild the ladders of every round"));
    btnPrint = new QToolButton(this);
    btnPrint->setText(QStringLiteral("Print"));
    btnPrint->setPopupMode(QToolButton::InstantPopup);
    auto *printMenu = new QMenu(btnPrint);
    // The numbers are passed on to the report unchanged as its mode: 2 without results, 1 with the
    // last round's, 0 with all of them. They run opposite to the order of the menu.
    printMenu->addAction(QStringLiteral("Without Results"), this, [this] { PrintClick(2); });
    printMenu->addAction(QStringLiteral("With Last Round Results"), this, [this] { PrintClick(1); });
    printMenu->addAction(QStringLiteral("With All Results"), this, [this] { PrintClick(0); });
    btnPrint->setMenu(printMenu);
    ResultsButton = new QPushButton(QStringLiteral("Results"), this);
    ResultsButton->setToolTip(QStringLiteral("Enter the results of this round"));
    Notesbutton = new QPushButton(QStringLiteral("Notes"), this);
    SpeedbuttonView = new QToolButton(this);
    SpeedbuttonView->setText(QStringLiteral("View"));
    SpeedbuttonView->setPopupMode(QToolButton::InstantPopup);
    auto *viewMenu = new QMenu(SpeedbuttonView);
    auto *viewGroup = new QActionGroup(viewMenu);
    InitialAction = viewMenu->addAction(QStringLiteral("Initial Groups"));
    PromotionalAction = viewMenu->addAction(QStringLiteral("Promotional Group 1"));
    FinalAction = viewMenu->addAction(QStringLiteral("Final Group"));
    // An action group is exclusive by default, so ticking one stage unticks the one before it.
    for (QAction *a : {InitialAction, PromotionalAction, FinalAction}) {
        a->setCheckable(true);
        viewGroup->addAction(a);
    }
    InitialAction->setChecked(true);
    SpeedbuttonView->setMenu(viewMenu);
    // The triggered signal comes from the user's choice and not from setChecked, which is why
    // applyStage can set the ticks without starting ShowStage again.
    connect(InitialAction, &QAction::triggered, this, [this] { ShowStage(TLadderStageKind::Initial); });
    connect(PromotionalAction, &QAction::triggered, this, [this] { ShowStage(TLadderStageKind::Promotional); });
    connect(FinalAction, &QAction::triggered, this, [this] { ShowStage(TLadderStageKind::Final); });
    SpinEditRound = new QSpinBox(this);
    SpinEditRound->setRange(0, 999);
    PoolLabel = new QLabel(QStringLiteral("Pool:"), this);
    DBLookupComboBoxGroup = new QComboBox(this);
    // The chooser shows FIBGroups directly, so an index in the box is also the record index in the
    // data set. ChooseGroup, loadGroupChooser and the activated handler rely on that.
    DBLookupComboBoxGroup->setModel(new ui::DataSetModel(FIBGroups, {{"GROUPNAME", "Pool"}}, DBLookupComboBoxGroup));

    Grid = statforms::makeGrid(this);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Grid rows have to stay in the order of the records: setCurrentRow, Refresh and
    // HeadToHeadClick convert between a row and a record by position alone, and sorting in the
    // view would point them at other teams.
    Grid->setSortingEnabled(false);
    // This first model only serves until the ladder is opened; setupColumns replaces it on each
    // Refresh, when the columns of the select are known.
    Model = new ui::DataSetModel(FIBLadders, Grid);
    Grid->setModel(Model);
    statforms::followGrid(Grid, FIBLadders, [this] { RunCommand(statforms::ShowFailures, [this] { openGames(); }); });
    GamesGrid = statforms::makeGrid(this);
    GamesGrid->setModel(new ui::DataSetModel(FIBGames,
                                             {{"MATCH_DATE", "Date"},
                                              {"MATCH_TIME", "Time"},
                                              {"ROUNDNO", "Round"},
                                              {"OPPONENT", "Opponent"},
                                              {"RESULT", "Result"},
                                              {"VENUE", "Venue"},
                                              {"INCLUDE_IN_STATS", "Included in Ladder", ui::FieldKind::Check},
                                              {"PLAYED", "Played", ui::FieldKind::Check}},
                                             GamesGrid));

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(QStringLiteral("Move &Up"), this, [this] { MoveUpDown(QStringLiteral("Up")); });
    PopupMenu->addAction(QStringLiteral("Move &Down"), this, [this] { MoveUpDown(QStringLiteral("Down")); });
    PopupMenu->addAction(QStringLiteral("&Adjust ..."), this, [this] { AdjustClick(); });
    PopupMenu->addAction(QStringLiteral("&Results to Date"), this, [this] { ResultsToDateClick(); });
    HeadToHeadAction = PopupMenu->addAction(QStringLiteral("Head to Head Games"), this, [this] { HeadToHeadClick(); });
    PopupMenu->addAction(QStringLiteral("&Hide this ladder record"), this, [this] { HideClick(); });
    QMenu *exportMenu = PopupMenu->addMenu(QStringLiteral("Export"));
    // ExportClick picks the file suffix by these numbers: 1 Excel, 2 HTML, 3 CSV, 4 XML. The
    // clipboard copy needs no file name and so bypasses it.
    exportMenu->addAction(QStringLiteral("Excel"), this, [this] { ExportClick(1); });
    exportMenu->addAction(QStringLiteral("XML format"), this, [this] { ExportClick(4); });
    exportMenu->addAction(QStringLiteral("CSV File"), this, [this] { ExportClick(3); });
    exportMenu->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportClick(2); });
    exportMenu->addAction(QStringLiteral("Clipboard"), this, [this] { statforms::copyGrid(Grid, false); });
    // Decided each time the menu opens, since the selection may have changed: comparing games
    // needs at least two selected rows.
    connect(PopupMenu, &QMenu::aboutToShow, this, [this] {
        HeadToHeadAction->setVisible(Grid->selectionModel() && Grid->selectionModel()->selectedRows().size() > 1);
    });
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu->exec(Grid->viewport()->mapToGlobal(pos)); });

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    auto *tools = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnRebuild, btnBuildAll, btnPrint, ResultsButton, Notesbutton,
                                                       SpeedbuttonView})
        tools->addWidget(w);
    tools->addWidget(new QLabel(QStringLiteral("Round"), this));
    tools->addWidget(SpinEditRound);
    tools->addWidget(PoolLabel);
    tools->addWidget(DBLookupComboBoxGroup, 1);
    tools->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(help);
    bottom->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(tools);
    lay->addWidget(HeaderLabel);
    lay->addWidget(Grid, 3);
    lay->addWidget(GamesGrid, 1);
    lay->addLayout(bottom);

    connect(btnRebuild, &QPushButton::clicked, this, [this] { RebuildClick(); });
    connect(btnBuildAll, &QPushButton::clicked, this, [this] { BuildAllClick(); });
    connect(ResultsButton, &QPushButton::clicked, this, [this] { ResultEntryClick(); });
    connect(Notesbutton, &QPushButton::clicked, this, [this] { NotesClick(); });
    // valueChanged is also emitted when code changes the value or when a new range forces it to
    // move. loading_ marks those moments, so that only a change by the user leads to SetRound.
    connect(SpinEditRound, &QSpinBox::valueChanged, this, [this](int r) {
        if (!loading_)
            SetRound(r);
    });
    // activated is emitted for a choice by the user only, so setting the index in ChooseGroup does
    // not come back here.
    connect(DBLookupComboBoxGroup, &QComboBox::activated, this, [this](int i) {
        if (i >= 0 && i < FIBGroups.recordCount())
            ChooseGroup(FIBGroups.value(i, FIBGroups.fieldIndex(QStringLiteral("GROUPNO"))).toInt());
    });
    connect(close, &QPushButton::clicked, this, [this] { accept(); });
    connect(help, &QPushButton::clicked, this, [this] { helpRequested(); });
    resize(900, 600);
}

TViewNewLadders::~TViewNewLadders() = default;

// Loads the ladder at the first showing only; later show events, for instance after the window was
// minimised, leave the data alone. OpenLadder sets opened_ as well, so a caller that has already
// opened the ladder does not get it loaded a second time.
void TViewNewLadders::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    bool ok = false;
    RunCommand(statforms::ShowFailures, [&] { ok = OpenLadder(); });
    // ok stays false both when OpenLadder declines and when it fails part way. The window is still
    // being shown at this point, so closing it is left to the event loop, after this event has
    // been handled.
    if (!ok)
        QTimer::singleShot(0, this, [this] { reject(); });
}

// Returns false, after telling the user, when no round has been played yet; no ladder query is run
// in that case. The order matters: Comp supplies the ladder id for the column definitions, and
// those must be loaded before applyStage, which ends in the first Refresh.
bool TViewNewLadders::OpenLadder()
{
    opened_ = true;
    Comp = ReadLadderComp(conn_, CompID);
    LadderID = Comp.ladderId;
    const int played = db::readOnly(conn_, [&](db::Transaction &tr) { return MaxPlayedRound(tr, CompID, -1); });
    if (played == 0) {
        ui::dialogs().message(words(NoLadderYet));
        return false;
    }
    // Fills the lists the rest of the window works from: Lines goes into the select, Captions and
    // Formats describe the grid's columns, and Formulas and Captions are handed to the printed
    // report. They are read once per opening, not on each Refresh.
    db::readOnly(conn_, [&](db::Transaction &tr) {
        BuildLadderReportSQL(tr, LadderID, Lines, Formulas, Captions, Formats, Globals().InterfaceLanguage);
    });
    setWindowTitle(words(QStringLiteral("View Ladders")));
    SpeedbuttonView->setVisible(Comp.compStyle == 3);
    // The stage menu exists for compStyle 3 alone. The promotional entry needs exactly one
    // intermediate level, matching the fixed level 1 that ShowStage asks for. The final entry
    // needs finals that are drawn up and of type 3.
    if (Comp.compStyle == 3) {
        PromotionalAction->setVisible(Comp.intermediateLevels == 1);
        FinalAction->setVisible(Comp.finalsDrawnUp && Comp.finalsCompType == 3);
    }
    QString message;
    // The message only informs: the stage that comes back is applied whether or not there is one.
    const TLadderStage opening = OpeningLadderStage(conn_, Comp, &message);
    if (!message.isEmpty())
        ui::dialogs().message(words(message));
    applyStage(opening);
    return true;
}

// Makes a stage the current one and shows it from its last round. Stage has to be assigned first,
// because loadGroupChooser, groupChooserRule and Refresh read the member and not the parameter.
void TViewNewLadders::applyStage(const TLadderStage &stage)
{
    Stage = stage;
    InitialAction->setChecked(stage.kind == TLadderStageKind::Initial);
    PromotionalAction->setChecked(stage.kind == TLadderStageKind::Promotional);
    FinalAction->setChecked(stage.kind == TLadderStageKind::Final);
    // OpenLadder may have hidden this entry by its own test; a final stage that is actually being
    // shown must still have its ticked entry in the menu.
    if (stage.kind == TLadderStageKind::Final)
        FinalAction->setVisible(true);
    loadGroupChooser();
    DBLookupComboBoxGroup->setVisible(stage.chooserVisible);
    PoolLabel->setVisible(stage.chooserVisible);
    SpinEditRound->setReadOnly(stage.roundReadOnly);
    // Setting the minimum, the maximum and the value can each emit valueChanged. Without the guard
    // the ladder would be queried up to three times, partly with a round of the former stage.
    loading_ = true;
    SpinEditRound->setMinimum(stage.kind == TLadderStageKind::Initial ? 0 : 1);
    // Round 0 is open to the initial stage only. For another stage with maxRound 0 the range
    // becomes 1 to 1 and the box turns the value 0 into 1, which is why the code below asks
    // Round() instead of using maxRound.
    SpinEditRound->setMaximum(std::max(stage.maxRound, SpinEditRound->minimum()));
    SpinEditRound->setValue(stage.maxRound);
    loading_ = false;
    // Either branch leads to exactly one Refresh. The whole ladder keeps the filter setting it
    // came with, while the other stages go through groupChooserRule, which switches the group
    // filter on.
    if (stage.kind == TLadderStageKind::Whole)
        Refresh(Round());
    else
        groupChooserRule();
}

// Lists the pools of the current stage and puts the chooser on the stage's own group. The select
// depends on Stage, so the set is closed and given its text again each time. If no record has the
// group key, the index is not touched here.
void TViewNewLadders::loadGroupChooser()
{
    FIBGroups.close();
    FIBGroups.setSelectSql(LadderGroupChooserSelect(Stage, words(QStringLiteral("All Pools"))));
    FIBGroups.setParam(QStringLiteral("CompID"), CompID);
    FIBGroups.setParam(QStringLiteral("StartGroup"), Stage.startGroup);
    FIBGroups.setParam(QStringLiteral("EndGroup"), Stage.endGroup);
    FIBGroups.open();
    for (int i = 0; i < FIBGroups.recordCount(); ++i)
        if (FIBGroups.value(i, FIBGroups.fieldIndex(QStringLiteral("GROUPNO"))).toInt() == Stage.groupKey)
            DBLookupComboBoxGroup->setCurrentIndex(i);
}

// Switches the pool while keeping the stage and the round. The key is taken over even if the list
// has no such pool; then only the box stays where it was.
void TViewNewLadders::ChooseGroup(int groupKey)
{
    Stage.groupKey = groupKey;
    for (int i = 0; i < FIBGroups.recordCount(); ++i)
        if (FIBGroups.value(i, FIBGroups.fieldIndex(QStringLiteral("GROUPNO"))).toInt() == groupKey)
            DBLookupComboBoxGroup->setCurrentIndex(i);
    groupChooserRule();
}

// The flag must be set before Refresh, which uses it to decide whether the group range is bound;
// the select is built from the same Stage.
void TViewNewLadders::groupChooserRule()
{
    Stage.filtered = true;
    Refresh(Round());
}

// The stage is worked out from the database before applyStage is entered, so a failure there
// leaves the former Stage and grid in place. Comp must have been read by OpenLadder.
void TViewNewLadders::ShowStage(TLadderStageKind kind)
{
    RunCommand(statforms::ShowFailures, [&] {
        switch (kind) {
        case TLadderStageKind::Initial:
            applyStage(InitialLadderStage(conn_, Comp));
            break;
        case TLadderStageKind::Promotional:
            applyStage(PromotionalLadderStage(conn_, Comp, 1));
            break;
        case TLadderStageKind::Final:
            applyStage(FinalLadderStage(conn_, Comp));
            break;
        case TLadderStageKind::Whole:
            applyStage(WholeLadderStage(conn_, Comp));
            break;
        }
    });
}

int TViewNewLadders::Round() const
{
    return SpinEditRound->value();
}

// Brings the round within the current stage and shows it. When the box has to be corrected,
// loading_ keeps that correction from calling this method again. Refresh runs even if the round is
// unchanged, so this also serves to reload.
void TViewNewLadders::SetRound(int round)
{
    const int clamped = ClampLadderRound(Stage, round);
    if (clamped != SpinEditRound->value()) {
        loading_ = true;
        SpinEditRound->setValue(clamped);
        loading_ = false;
    }
    RunCommand(statforms::ShowFailures, [&] { Refresh(clamped); });
}

// Gives 0 when the ladder is closed or has no rows. Refresh takes 0 as no team to return to, and
// openGames passes it on as the team.
int TViewNewLadders::currentTeam() const
{
    return FIBLadders.isOpen() && !FIBLadders.isEmpty() ? FIBLadders.value(QStringLiteral("TEAMID")).toInt() : 0;
}

// Without a current row the result is -1, unlike the 0 of currentTeam, because the group key 0
// already stands for all pools together in this window.
int TViewNewLadders::currentGroup() const
{
    return FIBLadders.isOpen() && !FIBLadders.isEmpty() ? FIBLadders.value(QStringLiteral("GROUPNO")).toInt() : -1;
}

QString TViewNewLadders::currentLadderName() const
{
    return FIBLadders.isOpen() && !FIBLadders.isEmpty() ? FIBLadders.value(QStringLiteral("LADDER_NAME")).toString()
                                                        : QString();
}

// Moves the grid and the data set together. Grid rows count from 0 and record numbers from 1, so
// row 0 is record 1. A row outside the ladder is ignored.
void TViewNewLadders::setCurrentRow(int row)
{
    if (row >= 0 && row < FIBLadders.recordCount()) {
        Grid->selectRow(row);
        FIBLadders.setRecNo(row + 1);
    }
}

// Runs the ladder query for a round and returns to the team that was selected before. The round
// comes as a parameter since HideClick passes the round of the row and not the one in the box.
void TViewNewLadders::Refresh(int round)
{
    // The team has to be read before the set is closed. MoveUpDown closes it earlier and leaves
    // the team in keptTeam_, which is good for one Refresh and then cleared, so that it cannot
    // bring back an outdated selection.
    const int team = FIBLadders.isOpen() ? currentTeam() : keptTeam_;
    keptTeam_ = 0;
    FIBLadders.close();
    FIBLadders.setSelectSql(LadderViewSelect(Lines, Stage));
    // The group range is bound for a filtered stage only, so values from the former select must
    // not linger.
    FIBLadders.clearParams();
    FIBLadders.setParam(QStringLiteral("compid"), CompID);
    FIBLadders.setParam(QStringLiteral("roundNo"), round);
    if (Stage.filtered) {
        FIBLadders.setParam(QStringLiteral("StartGroup"), Stage.filterFrom());
        FIBLadders.setParam(QStringLiteral("EndGroup"), Stage.filterTo());
    }
    FIBLadders.open();
    setupColumns();
    // Comes after setupColumns, because a new model drops the grid's selection. locate moves the
    // data set to the team and the grid follows by position; a team that is no longer listed gives
    // way to the first row.
    if (team > 0 && FIBLadders.locate(QStringLiteral("TEAMID"), team))
        Grid->selectRow(FIBLadders.recNo() - 1);
    else if (!FIBLadders.isEmpty())
        Grid->selectRow(0);
    // Called outright as well as through the row change, so that an empty ladder, where no row
    // gets selected, does not keep the games of the former team.
    openGames();
    QString header = Comp.ladderName + QStringLiteral("  ") + words(QStringLiteral("Round")) + QLatin1Char(' ')
                     + QString::number(round);
    // This text is more than a caption: headerText hands it to the results window and to the
    // export, where it begins the file name.
    header += QLatin1Char(' ') + fixtures::GetGroupName(conn_, CompID, Stage.groupKey);
    HeaderLabel->setText(header);
}

// Columns are recognised by their position in the select, so a change to the order of its fields
// must be matched here: 0 to 2 are hidden, 3 and 4 are positions, 5 is the team's name and the
// figures start at 7.
void TViewNewLadders::setupColumns()
{
    // The columns follow the select: a new model each time it is reopened.
    QList<ui::FieldDef> defs;
    const QStringList names = FIBLadders.fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        ui::FieldDef d(names.at(i));
        if (i == 3)
            d.caption = words(QStringLiteral("Posn"));
        else if (i == 4 && Comp.compStyle == 3)
            d.caption = words(QStringLiteral("GPosn"));
        else
            d.caption = words(Captions.value(i, names.at(i)));
        // Captions is indexed by the column itself, Formats by the figure. Column 9 therefore
        // takes format 2, and "0.00" there gives 2 decimals. A figure without a format is shown
        // with none.
        if (i >= 7) {
            const int decimals = formatDecimals(Formats.value(i - 7, QStringLiteral("0")));
            d.kind = ui::FieldKind::Number;
            d.decimals = decimals;
        }
        defs << d;
    }
    // The grid is given the new model before the old one is deleted, so it never points at a
    // deleted model. The old one belongs to Grid and would otherwise stay in memory until the
    // window is destroyed.
    auto *old = Model;
    Model = new ui::DataSetModel(FIBLadders, defs, Grid);
    Grid->setModel(Model);
    delete old;
    // setModel gives the view a new selection model, so the link made in the constructor no longer
    // reports row changes and has to be made again.
    statforms::followGrid(Grid, FIBLadders, [this] { RunCommand(statforms::ShowFailures, [this] { openGames(); }); });
    for (int c = 0; c < 3 && c < names.size(); ++c)
        Grid->setColumnHidden(c, true);
    // Group key 0 means all pools at once. Only then do the position within the pool and column 6
    // tell rows apart; with a single pool shown, both are hidden.
    const bool poolColumns = Comp.compStyle == 3 && Stage.groupKey == 0;
    if (names.size() > 6) {
        Grid->setColumnHidden(4, !poolColumns);
        Grid->setColumnHidden(6, !poolColumns);
        if (poolColumns)
            Grid->setColumnWidth(6, 64);
    }
    // The figures as wide as they need, so that the last ones (% and Pts) are
    // in sight; the team's name as wide as the longest.
    Grid->resizeColumnsToContents();
    // Set after the automatic sizing, which would undo it: short names still get at least 80
    // pixels, and longer ones keep the width they need.
    if (names.size() > 6)
        Grid->setColumnWidth(5, std::max(80, Grid->columnWidth(5)));
}

// The select was set in the constructor, so only the parameters change. The set is closed first
// because the new team takes effect when it is opened again.
void TViewNewLadders::openGames()
{
    FIBGames.close();
    FIBGames.setParam(QStringLiteral("CompID"), CompID);
    FIBGames.setParam(QStringLiteral("TeamID"), currentTeam());
    FIBGames.open();
}

QString TViewNewLadders::headerText() const
{
    return HeaderLabel->text();
}

// The outcome comes back as a message, which is compared in its raw form, before words() can alter
// it. Too few rounds in a pool gives a warning and leaves the grid alone, and no ladder yet also
// skips the Refresh. Otherwise the grid is renewed first, so that the user reads the message over
// the new ladder.
void TViewNewLadders::RebuildClick()
{
    RunCommand(statforms::ShowFailures, [this] {
        QString message;
        {
            const ui::WaitCursor hourglass;
            message = RebuildShownRound(stats_, UserRights(), Stage, CompID, Round());
        }
        if (message == PoolTooFewRounds) {
            ui::dialogs().message(words(message), ui::Icon::Warning);
            return;
        }
        if (message != NoLadderYet)
            Refresh(Round());
        ui::dialogs().message(words(message));
    });
}

void TViewNewLadders::BuildAllClick()
{
    RunCommand(statforms::ShowFailures, [this] {
        QString message;
        {
            TWaitForm wait(this);
            wait.show();
            // Rounds may already have been rebuilt when a later one fails, so the grid is renewed
            // in that case too, and the error then goes on to RunCommand. On success the block
            // closes the wait window before the result is shown.
            try {
                message = RebuildAllShownRounds(stats_, UserRights(), Stage, CompID, &wait);
            } catch (...) {
                Refresh(Round());
                throw;
            }
        }
        Refresh(Round());
        ui::dialogs().message(words(message));
    });
}

// Moves the current team one place. Any direction other than "Up", in upper or lower case, counts
// as down.
void TViewNewLadders::MoveUpDown(const QString &direction)
{
    if (!FIBLadders.isOpen() || FIBLadders.isEmpty())
        return;
    RunCommand(statforms::ShowFailures, [&] {
        // The rows are copied because the set is closed before the move, which needs the whole
        // order as shown and not just the one row.
        QList<TLadderViewRow> rows;
        const int teamF = FIBLadders.fieldIndex(QStringLiteral("TEAMID"));
        const int groupF = FIBLadders.fieldIndex(QStringLiteral("GROUPNO"));
        const int posnF = FIBLadders.fieldIndex(QStringLiteral("POSN"));
        const int gpF = FIBLadders.fieldIndex(QStringLiteral("GROUPPOSITION"));
        for (int r = 0; r < FIBLadders.recordCount(); ++r)
            rows << TLadderViewRow{FIBLadders.value(r, teamF).toInt(), FIBLadders.value(r, groupF).toInt(),
                                   FIBLadders.value(r, posnF).toInt(), FIBLadders.value(r, gpF).toInt()};
        const int index = FIBLadders.recNo() - 1;
        const int d = direction.compare(QLatin1String("Up"), Qt::CaseInsensitive) == 0 ? -1 : 1;
        // Must come before the close, after which currentTeam returns 0. Committing ends the
        // ladder's own read transaction, so it is not left open while the move writes.
        keptTeam_ = currentTeam();
        FIBLadders.close();
        if (FIBLadders.transaction().isActive())
            FIBLadders.transaction().commit();
        try {
            // The namespace is needed, since the plain name would find this method and not the
            // free function.
            pennant::MoveUpDown(conn_, UserRights(), CompID, Round(), rows, index, d);
        } catch (...) {
            Refresh(Round());
            throw;
        }
        Refresh(Round());
    });
}

void TViewNewLadders::HideClick()
{
    if (!FIBLadders.isOpen() || FIBLadders.isEmpty())
        return;
    // The right to edit is checked before the question, so nobody confirms something that is then
    // refused.
    RunCommand(statforms::ShowFailures, [this] {
        CheckWrite(NoArea, wkEdit);
        if (!ui::dialogs().confirm(words(QStringLiteral("Are you sure you wish to hide this ladder record? (It will "
                                                        "become visible again if this round is rebuilt)"))))
            return;
        // The round is taken from the row itself, so the record hidden is the one on screen. It is
        // read before Refresh closes the set.
        const int round = FIBLadders.value(QStringLiteral("ROUNDNO")).toInt();
        HideLadderRow(conn_, UserRights(), CompID, currentTeam(), currentGroup(), round);
        Refresh(round);
    });
}

// Opens the adjustment of the current team, after offering to take over a ladder record from
// another competition. The offer is made only if the team has no adjustment in this group yet and
// has records elsewhere; declining it, or picking nothing, still opens the adjustment window.
void TViewNewLadders::AdjustClick()
{
    if (!FIBLadders.isOpen() || FIBLadders.isEmpty())
        return;
    RunCommand(statforms::ShowFailures, [this] {
        if (!MayWrite(NoArea, wkAdd | wkEdit))
            throw EPYCException(words(LadderAreaRefusal));
        const int team = currentTeam();
        const int group = currentGroup();
        const int round = Round();
        if (!fixtures::HasLadderAdjustment(conn_, CompID, team, group)
            && fixtures::CountOtherLadderComps(conn_, team, CompID) > 0
            && ui::dialogs().confirm(words(QStringLiteral("This team seems to have ladder records for another "
                                                          "competition, would you like to select one of these as a "
                                                          "ladder adjustment?")))) {
            QString sql = OtherLadderRowsSelect();
            // The pick list takes finished SQL text and no parameters, so the values are written
            // into it. Both are integers and need no quoting.
            sql.replace(QStringLiteral(":TeamID"), QString::number(team));
            sql.replace(QStringLiteral(":CompID"), QString::number(CompID));
            QStringList captions;
            // The order must match the columns of the select, for the picked row is read by
            // position: 0 is the round, 8 the competition and 9 the group.
            for (const char *c : {"Round", "Competition", "Played", "Wins", "Draws", "Losses", "Points",
                                  "Percentage", "Comp ID", "Group No"})
                captions << words(QString::fromLatin1(c));
            const QVariantList chosen = pickOtherLadderRow(sql, captions.join(QLatin1Char('\n')));
            // A cancelled or incomplete pick has fewer than ten values, and then nothing is taken
            // over; the same goes for a row whose round is 0.
            if (chosen.size() >= 10 && chosen.at(0).toInt() > 0)
                AdoptLadderRowAsAdjustment(conn_, team, CompID, round, group, chosen.at(8).toInt(),
                                           chosen.at(0).toInt(), chosen.at(9).toInt());
        }
        openLadderAdjustment(CompID, team, round, group, false);
    });
}

void TViewNewLadders::ResultsToDateClick()
{
    if (!FIBLadders.isOpen() || FIBLadders.isEmpty())
        return;
    RunCommand(statforms::ShowFailures, [this] {
        const int team = currentTeam();
        const QStringList lines = ResultsToDateLines(conn_, CompID, team, currentGroup(), Round(),
                                                     currentLadderName(), headerText());
        showInfoText({words(QStringLiteral("Team Results to Date")), lines, team, 2,
                                               words(QStringLiteral("Results this Season"))});
    });
}

void TViewNewLadders::HeadToHeadClick()
{
    if (!Grid->selectionModel())
        return;
    // The menu hides this command for a single row, but the method can also be called directly, so
    // the count is tested again.
    const QModelIndexList selected = Grid->selectionModel()->selectedRows();
    if (selected.size() < 2)
        return;
    RunCommand(statforms::ShowFailures, [&] {
        QList<int> teams;
        const int teamF = FIBLadders.fieldIndex(QStringLiteral("TEAMID"));
        for (const QModelIndex &i : selected)
            teams << FIBLadders.value(i.row(), teamF).toInt();
        const QStringList lines = HeadToHeadLines(conn_, CompID, teams);
        const QString title = words(QStringLiteral("Head to Head Matches"));
        showInfoText({title, lines, teams.first(), 2, title});
    });
}

void TViewNewLadders::NotesClick()
{
    if (!FIBLadders.isOpen() || FIBLadders.isEmpty())
        return;
    // This checks the ladder area, whereas AdjustClick checks without an area. The notes belong to
    // the round of the row and its group.
    RunCommand(statforms::ShowFailures, [this] {
        if (!MayWrite(raLadders, wkAdd | wkEdit))
            throw EPYCException(words(LadderAreaRefusal));
        TLadderNotesForm notes(conn_, this);
        notes.OpenFormWith(CompID, FIBLadders.value(QStringLiteral("ROUNDNO")).toInt(), currentGroup());
        notes.exec();
    });
}

void TViewNewLadders::ResultEntryClick()
{
    RunCommand(statforms::ShowFailures, [this] {
        CheckWrite(raResults);
        fixtures::MatchPickerCall call = fixtures::PickMatchCall(conn_, CompID, false);
        call.mode = 6;
        call.presetRound = Round();
        // Results may have been saved before a failure, so the ladder is read again either way,
        // and the error is then passed on to RunCommand.
        try {
            fixtures::OuterWindows().showMatchPicker(call);
        } catch (...) {
            Refresh(Round());
            throw;
        }
        Refresh(Round());
    });
}

void TViewNewLadders::PrintClick(int mode)
{
    if (!FIBLadders.isOpen() || FIBLadders.isEmpty())
        return;
    RunCommand(statforms::ShowFailures, [&] {
        CheckWrite(raReports);
        // The report gets the same captions as the grid and the stage's filter, so that it covers
        // the pools on screen. The group's name is the one of the current row, while groupKey
        // carries the choice made in the box.
        TLadderReportInput input;
        input.formulas = Formulas;
        input.captions = Captions;
        TLadderReportView view;
        view.compId = CompID;
        view.ladderName = Comp.ladderName;
        view.round = Round();
        view.filtered = Stage.filtered;
        view.groupKey = Stage.groupKey;
        view.startGroup = Stage.startGroup;
        view.endGroup = Stage.endGroup;
        view.groupName = fixtures::GetGroupName(conn_, CompID, currentGroup());
        view.allPoolsText = words(QStringLiteral("All Pools"));
        view.mode = mode;
        input.view = view;
        const ui::WaitCursor hourglass;
        RunCommand(statforms::ShowFailures, [&] { PrintLadderReport(ReportEngine(), input); });
    });
}

void TViewNewLadders::ExportClick(int format)
{
    // Any number other than 1, 3 and 4 ends up as HTML; the menu sends 2 for it. The suffix goes
    // through words() too, so the word "ladder" in the name follows the terminology in use.
    const char *suffix = format == 1 ? " ladder.xls" : format == 4 ? " ladder.xml" : format == 3 ? " ladder.csv"
                                                                                                  : " ladder.htm";
    RunCommand(statforms::ShowFailures, [&] { ExportGrid(format, Grid, headerText() + words(QString::fromLatin1(suffix))); });
}

} // namespace pennant
