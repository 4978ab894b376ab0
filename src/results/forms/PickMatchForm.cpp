/*
 * Shows the matches of one competition in a grid and acts on the chosen one: result entry, votes,
 * the round editor, or a menu command such as a status change, an export or an import. The first
 * show reads the competition, then SetUp picks a starting view, SetView computes it, applyView
 * moves it into the controls and LoadMatches runs the query. The round, pool and radio handlers
 * change the current round, pool or view and end in LoadMatches again. Commands read the query's
 * current record, so the grid's current row and the data set have to stay in step. While loading_
 * is set, the handlers ignore changes the code makes itself. Tag decides what Select opens, and it
 * has to be set, like CompID, before the window is shown.
 */
#include "results/forms/PickMatchForm.h"

#include "results/ResultBookkeeping.h"
#include "fixtures/RoundDates.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/EditMatchStatusForm.h"
#include "results/forms/EditRoundForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/RoundDescForm.h"
#include "results/forms/VotingForm.h"

#include "competitions/forms/CourtwiseExportWindows.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "fixtures/KnockoutProgression.h"
#include "ladders/StatsModule.h"
#include "reports/forms/ReportRoutines.h"
#include "shell/forms/EditorHelpers.h"
#include "shell/forms/ExportGrid.h"
#include "shell/forms/WaitForm.h"

#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/GridLayout.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace pennant::results {

namespace {

// The place and name of the stored grid layout; FormShow reads it and done() writes it, so both
// must use the same pair.
const QString kLayoutKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\PickMatchFormGrid");
const QString kLayoutName = QStringLiteral("Pick Match Grid Layout");

// An import of a match adds, changes and deletes rows.
void checkImportRights()
{
    // The import handlers test no result: a refusal has to leave them by exception before the
    // import starts, and their RunCommand wrapper then shows it.
    CheckWrite(NoArea, wkAll, ImportRefusalText());
}

// The match list: the side whose id is the row's winner is drawn bold.
class MatchModel : public ui::DataSetModel
{
public:
    using ui::DataSetModel::DataSetModel;
    // Captions put in place of the defined ones (the player competitions' names).
    QHash<QString, QString> captions;

    // Looks the field up in captions by its upper-case name, so the keys put in by setupColumns
    // must be upper case too. Vertical headers, other roles and fields without an entry get the
    // base model's answer.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount()) {
            const auto it = captions.find(def(section).field.toUpper());
            if (it != captions.end())
                return *it;
        }
        return DataSetModel::headerData(section, orientation, role);
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && index.isValid() &&
            def(index.column()).field.toUpper() == QLatin1String("RESULTDESC1"))
            return int(Qt::AlignCenter);
        if (role == Qt::FontRole && index.isValid()) {
            const QString field = def(index.column()).field.toUpper();
            // Side 1 or 2 for the two name columns, 0 for every other column, which then skips the
            // winner test.
            const int side = field == QLatin1String("TEAM1NAME") ? 1 : field == QLatin1String("TEAM2NAME") ? 2 : 0;
            if (side != 0) {
                // Winner and team ids come from their own columns of the same row, so WINNER,
                // TEAM_1 and TEAM_2 must stay in the model even though the grid hides them.
                const QVariant winner = DataSetModel::data(this->index(index.row(), columnOf("WINNER")), Qt::EditRole);
                const QVariant team = DataSetModel::data(
                    this->index(index.row(), columnOf(side == 1 ? "TEAM_1" : "TEAM_2")), Qt::EditRole);
                // The test against zero keeps undecided rows plain. With TEAM_1 = 12 and WINNER =
                // 12 the first name is bold; with both at 0 the ids are equal too, but nobody has
                // won.
                if (winner.isValid() && team.isValid() && winner.toInt() == team.toInt() && team.toInt() != 0) {
                    // Only the weight is set on this font; family and size still come from the
                    // view's own font when the cell is drawn.
                    QFont f;
                    f.setBold(true);
                    return f;
                }
            }
        }
        return DataSetModel::data(index, role);
    }
};

// The wait window of the round rebuild, shown only once there is something to say.
class LazyWait : public WaitProgress
{
public:
    // The first line of text creates and shows the window, so a pass that reports nothing never
    // flashes one on the screen.
    void setLine(int line, const QString &text) override
    {
        if (!form_) {
            form_ = std::make_unique<TWaitForm>();
            form_->showNow();
        }
        form_->setLine(line, text);
    }
    // Only text lines are shown here: range, position and the cancel caption are dropped, and
    // cancelled() is always false, so the user cannot stop a pass halfway.
    void setRange(int) override {}
    void setPosition(int) override {}
    void setCancellable(const QString &) override {}
    bool cancelled() const override { return false; }
    void processEvents() override
    {
        if (form_)
            form_->processEvents();
    }

private:
    // Owned here, so the window goes away when the LazyWait leaves its scope in bookkeeping().
    std::unique_ptr<TWaitForm> form_;
};

// A command shows its refusal, or any other failure, in an error box.
const CommandFailures Failures{.shows = CommandShows::Everything};

} // namespace

// Builds the controls and fills the Open... hooks with the real windows, but reads no match. The
// caller sets CompID, Tag and the rest after construction, so reading waits for FormShow.
TPickMatchForm::TPickMatchForm(db::Connection &connection, QWidget *parent)
    : ui::Form(parent), FIBMatchQuery(connection, db::TransactionOptions::readOnlyCommitted()), conn_(connection)
{
    setObjectName(QStringLiteral("PickMatchForm"));
    setWindowTitle(QStringLiteral("Select Match for Entering Results"));
    registerDataSet(QStringLiteral("FIBMatchQuery"), FIBMatchQuery);
    FIBMatchQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    buildControls();
    buildMenu();

    // A failure is shown here and not passed on; the caller then gets r without the form's
    // answers. The changed flag is taken after a cancel as well, because runOne uses it whether or
    // not the entry was saved.
    OpenCricketEntry = [this](int matchId) {
        EntryResult r;
        RunCommand(EveryFailureIn(QStringLiteral("opening the match")), [&] {
            TCricketResultsForm form(conn_, matchId, this);
            form.MatchID = matchId;
            r.saved = form.exec() == QDialog::Accepted;
            r.changed = form.ResultsChanged;
        });
        return r;
    };
    OpenGeneralEntry = [this](int matchId, int gameType) { return OpenGeneralResultsForm(matchId, gameType, this); };
    OpenRoundEditor = [this](const TRoundEditorCall &c) {
        TEditRoundForm::ShowForRound(conn_, c.compId, c.firstRound, c.firstPool, c.competitorKind, c.lastRound,
                                     c.lastPool);
    };
    // True only when the dialog was accepted, which is what makes EditMatchStatus load the list
    // again.
    OpenMatchStatus = [this](const TMatchStatusCall &c) {
        TEditMatchStatusForm form(conn_, this);
        form.OpenWith(c.matchId, c.team1Name, c.team2Name, c.selectedIds);
        return form.exec() == QDialog::Accepted;
    };
    OpenVoting = [](int matchId, int mode) { ShowVotingEntry(matchId, mode); };
}

TPickMatchForm::~TPickMatchForm() = default;

void TPickMatchForm::buildControls()
{
    compName_ = new QLabel(this);
    QFont big = compName_->font();
    big.setBold(true);
    compName_->setFont(big);
    round_ = new QSpinBox(this);
    // A placeholder until applyView sets the range of the view.
    round_->setRange(1, 1);
    roundDesc_ = new QLabel(this);
    showAll_ = new QCheckBox(QStringLiteral("Show all Rounds"), this);
    showAll_->setChecked(true);
    poolCaption_ = new QLabel(QStringLiteral("Pool:"), this);
    pool_ = new QSpinBox(this);
    groupLabel_ = new QLabel(QStringLiteral("All Pools"), this);
    radioGroup_ = new QGroupBox(QStringLiteral("Viewing these matches"), this);
    radio_ = new QButtonGroup(this);
    // The group box needs a layout from the start: applyView adds the radio buttons through
    // radioGroup_->layout(), which would be null without this.
    new QHBoxLayout(radioGroup_);
    radioGroup_->hide();
    grid_ = new QTableView(this);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time is the starting point; FormShow allows several when Tag is 0.
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    recNum_ = new QLabel(this);
    auto *select = new QPushButton(QStringLiteral("Select"), this);
    select->setObjectName(QStringLiteral("btnOK"));
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    auto *help = new QPushButton(QStringLiteral("Help"), this);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Round"), this));
    top->addWidget(round_);
    top->addWidget(roundDesc_);
    top->addWidget(showAll_);
    top->addSpacing(12);
    top->addWidget(poolCaption_);
    top->addWidget(pool_);
    top->addWidget(groupLabel_);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(recNum_);
    bottom->addStretch();
    bottom->addWidget(help);
    bottom->addWidget(select);
    bottom->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(compName_);
    lay->addLayout(top);
    lay->addWidget(radioGroup_);
    lay->addWidget(grid_, 1);
    lay->addLayout(bottom);
    resize(900, 560);

    // The field names here are the ones columnOf() is asked for in the rest of the form. A column
    // that is only hidden can still be read by the commands; one taken out of the list cannot.
    model_ = new MatchModel(
        FIBMatchQuery,
        {{"GROUPNO", "Pool No"}, {"ROUNDNO", "Round"}, {"TEAM1NAME", "Team 1 Name"}, {"RESULTDESC1", "Result"},
         {"TEAM2NAME", "Team 2 Name"}, {"MATCH_DATE", "Date", ui::FieldKind::Date},
         {"MATCH_TIME", "Time", ui::FieldKind::Time}, {"VENUENAME", "Venue"},
         {"PLAYED", "Played", ui::FieldKind::Check}, {"IMPORTED", "Imported", ui::FieldKind::Check},
         {"MATCH_ID", "Match ID"}, {"TEAM_1", "Team 1"}, {"TEAM_2", "Team 2"}, {"WINNER", "Winner"},
         {"MATCH_NUMBER", "Match No"}, {"INCLUDE_IN_STATS", "Include in Ladder", ui::FieldKind::Check},
         {"FORFEIT", "Forfeit", ui::FieldKind::Check}, {"WINNERPOS", "Winner Posn"}, {"LOSERPOS", "Loser Posn"},
         {"LOCKED", "Locked", ui::FieldKind::Check},
         {"INCLUDE_PLAYER_STATS", "Include Player Stats", ui::FieldKind::Check},
         {"TEAM1PLAYERS", "Team 1 Players"}, {"TEAM2PLAYERS", "Team 2 Players"}, {"UPDATETIME", "Update Time"},
         {"TEAM_1_LADDER_PTS", "Team 1 Ladder Pts", ui::FieldKind::Number, {}, 2},
         {"TEAM_2_LADDER_PTS", "Team 2 Ladder Pts", ui::FieldKind::Number, {}, 2},
         {"LADDER_PTS_LOCKED", "Ladder Pts Locked", ui::FieldKind::Check},
         {"HASRESULTS", "Results Recorded", ui::FieldKind::Check}},
        this);
    grid_->setModel(model_);

    // Has to come after setModel, which gives the grid a new selection model; a connection made
    // earlier would not be on the one in use.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Model rows count from 0 and records from 1, so row 0 is record 1. The test
                // against recNo() saves a move when the data set was placed first, as locateRound
                // does, and loading_ keeps a reload from moving it.
                if (current.isValid() && !loading_ && current.row() + 1 != FIBMatchQuery.recNo())
                    FIBMatchQuery.setRecNo(current.row() + 1);
            });
    // A click does more than a move by the arrow keys: ClickRow also sets the round box, the round
    // description and the remembered match, while the handler above only moves the record.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex &i) { ClickRow(i.row()); });
    connect(grid_, &QTableView::doubleClicked, this, [this] { Select(); });
    connect(select, &QPushButton::clicked, this, [this] { Select(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    connect(help, &QPushButton::clicked, this,
            [this] { ShowHelpTopic(this, 0, QStringLiteral("daily-admin\\match-results.htm")); });
    connect(round_, &QSpinBox::valueChanged, this, [this](int v) {
        if (!loading_)
            SetRound(v);
    });
    // Connected to clicked, not toggled, so the setChecked() inside SetShowAllRounds does not call
    // this handler again.
    connect(showAll_, &QCheckBox::clicked, this, [this](bool on) { SetShowAllRounds(on); });
    connect(pool_, &QSpinBox::valueChanged, this, [this](int v) {
        if (!loading_)
            SetPool(v);
    });
    connect(radio_, &QButtonGroup::idClicked, this, [this](int id) { ChooseRadioItem(id); });
}

void TPickMatchForm::buildMenu()
{
    popup_ = new QMenu(this);
    nonCompetitive_ = popup_->addAction(QStringLiteral("Process as Non-Competitive"), this,
                                        [this] { RunCommand(Failures, [this] { ProcessNonCompetitive(); }); });
    QMenu *exportMenu = popup_->addMenu(QStringLiteral("Export Grid to"));
    // The export items need no RunCommand here, since ExportMatches has its own.
    exportMenu->addAction(QStringLiteral("Excel Spreadsheet"), this, [this] { ExportMatches(1); });
    exportMenu->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportMatches(2); });
    exportMenu->addAction(QStringLiteral("CSV File"), this, [this] { ExportMatches(3); });
    popup_->addAction(QStringLiteral("Edit/Add Round Description"), this,
                      [this] { RunCommand(Failures, [this] { EditRoundDescription(); }); });
    popup_->addAction(QStringLiteral("Edit Match Status"), this, [this] { RunCommand(Failures, [this] { EditMatchStatus(); }); });
    popup_->addAction(QStringLiteral("Print Match Report"), this, [this] { RunCommand(Failures, [this] { PrintMatchReport(); }); });
    // Adds a command whose failure or refusal is shown in an error box, and names the action so
    // that it can be found by its object name. The returned pointer is kept for the items
    // UpdateMenuItems shows, hides or enables.
    const auto item = [this](const char *caption, const char *name, void (TPickMatchForm::*handler)()) {
        QAction *a = popup_->addAction(QString::fromUtf8(caption), this, [this, handler] { RunCommand(Failures, [this, handler] {
                                           (this->*handler)();
                                       }); });
        a->setObjectName(QString::fromUtf8(name));
        return a;
    };
    courtwiseExport_ = item("Export Match to Courtwise", "ExporttoHoop", &TPickMatchForm::HoopExportExecute);
    courtwiseImport_ = item("Import Match From Courtwise", "ImportFromHoop", &TPickMatchForm::HoopImportExecute);
    tavrixCreate_ = item("Create a Tavrix Game File ", "CreateaTavrixGameFile1", &TPickMatchForm::CreateaTavrixGameFile1Click);
    tavrixImport_ = item("Import a Tavrix Game File", "ImportaTavrixGameFile1", &TPickMatchForm::ImportaTavrixGameFile1Click);
    playtraceExport_ =
        item("Make a Playtrace export file", "MakeaPlaytraceexportfile1", &TPickMatchForm::MakeaPlaytraceexportfile1Click);
    playtraceImport_ =
        item("Import Match from Playtrace", "ImportMatchfromPlaytrace1", &TPickMatchForm::ImportMatchfromPlaytrace1Click);
    tavrix3x3_ = item("Make a Tavrix 3x3 Match Export", "MakeaTavrix3x3MatchExport1",
                      &TPickMatchForm::MakeaTavrix3x3MatchExport1Click);
    matchImportFile_ = item("Make a Match Import File", "MakeaMatchImportFile1", &TPickMatchForm::MakeaMatchImportFile1Click);
    matchExportFile_ = item("Make a Match Export File", "MakeaMatchExportFile1", &TPickMatchForm::MakeaMatchExportFile1Click);
    // What the menu offers depends on the current record, so it is worked out again each time the
    // menu opens.
    connect(popup_, &QMenu::aboutToShow, this, [this] { UpdateMenuItems(); });
    // The grid reports the position relative to its viewport, so it is mapped through the
    // viewport; mapping through the grid would be off by the headers.
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { popup_->popup(grid_->viewport()->mapToGlobal(p)); });
}

void TPickMatchForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // A show event can come again, for instance after the window was hidden. Once the competition
    // has been read its id is set and the setup is not repeated; after a failed read the next show
    // tries again.
    if (!comp_.compId)
        FormShow();
}

void TPickMatchForm::FormShow()
{
    // The stored layout comes first, so that the columns setupColumns and applyView hide or show
    // for this competition win over what was saved for another one.
    RestoreGridLayout(grid_, kLayoutKey, kLayoutName);
    setCursor(Qt::WaitCursor);
    // Failures are shown inside RunCommand, so control comes back to reset the wait cursor even
    // when the setup fails.
    RunCommand(Failures, [this] {
        reopenComp();
        nameMode_ = PickerNameMode(comp_);
        // Only the result entry mode lets several rows be marked.
        if (Tag == 0)
            SetGridMultiSelect(grid_, true);
        UpdateMenuItems();
        SetUp();
    });
    unsetCursor();
    grid_->setFocus();
}

// Reads the competition afresh by CompID, at the start and again after each bookkeeping pass,
// which may have changed it. It does not renew nameMode_; code that switches CompID has to do that
// as well, as nextRollingMatch does.
void TPickMatchForm::reopenComp()
{
    comp_ = db::readOnly(conn_, [&](db::Transaction &tr) { return ReadPickerComp(tr, CompID); });
}

void TPickMatchForm::setupColumns()
{
    // Hidden but needed: the bold winner, the bye tests and the commands read these ids.
    for (const char *f : {"TEAM_1", "TEAM_2", "WINNER"})
        grid_->setColumnHidden(model_->columnOf(f), true);
    grid_->setColumnHidden(model_->columnOf("GROUPNO"), CompStyle != 3);
    // True when the two sides are single players: style 2, a competitor type other than 1, and not
    // doubles. It decides the captions of the two name columns.
    const bool playerNames = comp_.compStyle == 2 && comp_.competitorType != 1 &&
                             comp_.singlesOrDoubles != QLatin1String("D");
    if (playerNames)
        EnsureUndecidedMember(conn_);
    auto *m = static_cast<MatchModel *>(model_);
    // Cleared first, because rolling results can move this window to another competition, which
    // must not keep the player captions of the one before.
    m->captions.clear();
    if (playerNames) {
        m->captions.insert(QStringLiteral("TEAM1NAME"), QStringLiteral("Player 1 Name"));
        m->captions.insert(QStringLiteral("TEAM2NAME"), QStringLiteral("Player 2 Name"));
    }
    // Changing captions tells the view nothing by itself; without this signal the old headings
    // would stay on screen.
    emit m->headerDataChanged(Qt::Horizontal, 0, m->columnCount() - 1);
}

// Starts the window afresh for the competition in comp_, with comp_ and nameMode_ already up to
// date. Besides the first show it runs after a successful game-file command and after rolling on
// to another competition, so it always returns to the first view.
void TPickMatchForm::SetUp()
{
    selectLines_ = BuildMatchSelectLines(nameMode_, comp_.sportId == 7);
    setupColumns();
    compName_->setText(comp_.name);
    // Taken from the check box and not from a default, because ShowMatchPickerWindow sets the box
    // before the window is shown.
    allRounds_ = showAll_->isChecked();
    allPools_ = true;
    // Starts as changed; runOne clears it just before it opens an entry window and then takes that
    // window's answer.
    ResultsChanged = true;
    const bool poolsShown = comp_.compStyle == 3 && !comp_.finalsDrawnUp;
    pool_->setVisible(poolsShown);
    poolCaption_->setVisible(poolsShown);
    groupLabel_->setVisible(poolsShown);
    PickerView first = PickerView::Initial;
    first = db::readOnly(conn_, [&](db::Transaction &tr) { return FirstPickerView(tr, comp_, Tag); });
    SetView(first);
}

QStringList TPickMatchForm::radioItems() const
{
    QStringList items;
    for (QAbstractButton *b : radio_->buttons())
        items << b->text();
    return items;
}

// The id is the position of the caption in view_.radioItems; -1 when no button is checked.
int TPickMatchForm::radioValue() const
{
    return radio_->checkedId();
}

// The view is computed completely before it is assigned, so a failing read leaves view_ and the
// controls as they were. LoadMatches comes last because it takes the round and pool limits from
// the controls applyView has just set.
void TPickMatchForm::SetView(PickerView view)
{
    view_ = db::readOnly(conn_,
                         [&](db::Transaction &tr) { return ComputePickerView(tr, comp_, view, Tag, PresetRound); });
    applyView();
    LoadMatches();
}

void TPickMatchForm::applyView()
{
    // Setting ranges and values fires the handlers of the spin boxes; without the flag each step
    // would load the list with half of the new view in place.
    loading_ = true;
    round_->setRange(view_.roundMin, view_.roundMax);
    round_->setValue(view_.startRound);
    // The round box is usable only when the view allows it and a single round is being shown.
    round_->setEnabled(view_.roundEnabled && !allRounds_);
    currentRound_ = view_.startRound;
    currentPool_ = view_.pool;
    allPools_ = true;   // every view starts on its whole level
    if (view_.view == PickerView::Pool || view_.view == PickerView::Intermediate) {
        pool_->setRange(view_.poolMin, view_.poolMax);
        pool_->setValue(view_.pool);
        groupLabel_->setText(QStringLiteral("All Pools"));
        pool_->setVisible(view_.poolVisible);
        poolCaption_->setVisible(view_.poolVisible);
        groupLabel_->setVisible(view_.poolVisible);
    } else if (view_.view == PickerView::PoolFinals) {
        // The box is hidden, yet it still matters: LoadMatches reads its minimum and maximum as
        // the pool limits, so both are set to 1001 here.
        pool_->setRange(1001, 1001);
        pool_->setValue(1001);
        pool_->hide();
        poolCaption_->hide();
        groupLabel_->hide();
    } else {
        pool_->hide();
        poolCaption_->hide();
        groupLabel_->hide();
    }
    if (view_.view == PickerView::Finals)
        showAll_->show();
    // The radio items are rebuilt without their change handler.
    if (!view_.radioItems.isEmpty() || !view_.radioVisible) {
        // Blocks the button group's signals until the end of this block, so that taking buttons
        // out and checking a new one is not seen as a choice by the user.
        const QSignalBlocker block(radio_);
        if (!view_.radioItems.isEmpty()) {
            // buttons() returns a copy of the list, so buttons can be removed from the group while
            // looping.
            for (QAbstractButton *b : radio_->buttons()) {
                // The clicked button may be the one being replaced: it goes once its signal is done.
                radio_->removeButton(b);
                // Hidden at once, since deleteLater leaves the old button in place until control
                // is back in the event loop and it would show beside the new ones.
                b->hide();
                b->deleteLater();
            }
            // Ids count from 0 in caption order: three captions get 0, 1 and 2, and a radioValue
            // of 1 checks the second. ChooseRadioItem receives the same number as its index.
            int id = 0;
            for (const QString &caption : view_.radioItems) {
                auto *b = new QRadioButton(caption, radioGroup_);
                radio_->addButton(b, id++);
                radioGroup_->layout()->addWidget(b);
            }
            // A radioValue without a button gives null and leaves all of them unchecked.
            if (QAbstractButton *b = radio_->button(view_.radioValue))
                b->setChecked(true);
        }
    }
    // A finals view that brings no items of its own leaves the group box as it is, shown or
    // hidden; every other case follows the view.
    if (view_.view != PickerView::Finals || !view_.radioItems.isEmpty())
        radioGroup_->setVisible(view_.radioVisible);
    compName_->setMinimumHeight(view_.tallCompLabel ? 40 : 0);
    grid_->setColumnHidden(model_->columnOf("WINNERPOS"), !view_.positionColumns);
    grid_->setColumnHidden(model_->columnOf("LOSERPOS"), !view_.positionColumns);
    if (view_.positionColumns) {
        grid_->setColumnWidth(model_->columnOf("WINNERPOS"), 45);
        grid_->setColumnWidth(model_->columnOf("LOSERPOS"), 45);
    }
    loading_ = false;
}

// Builds the query from the current round, pool and their limits, runs it and puts the grid on the
// current round. It does not restore the match the user was on; reloadAndRelocate does that.
void TPickMatchForm::LoadMatches()
{
    TMatchFilter f;
    f.round = currentRound_;
    f.allRounds = allRounds_;
    // The limits go along with the single round, and likewise with the pool below, so the filter
    // has what it needs for both a single value and a whole range.
    f.roundMin = round_->minimum();
    f.roundMax = round_->maximum();
    f.pool = currentPool_;
    f.allPools = allPools_;
    f.poolMin = pool_->minimum();
    f.poolMax = pool_->maximum();
    f.compStyle = comp_.compStyle;
    // While the rows are replaced the grid's current row may change; the flag keeps that from
    // moving the data set.
    loading_ = true;
    FIBMatchQuery.setSelectSql(MatchSelectText(selectLines_, f, Globals().Idctrl.RollingResults));
    FIBMatchQuery.setParam(QStringLiteral("CompID"), CompID);
    RefreshDataSet(FIBMatchQuery, {RefreshTransaction::Commit});
    loading_ = false;
    recNum_->setText(QStringLiteral("%1 Games").arg(FIBMatchQuery.recordCount()));
    roundDesc_->setText(roundDescription(currentRound_, currentPool_));
    locateRound(currentRound_);
}

QString TPickMatchForm::roundDescription(int round, int pool)
{
    return db::readOnly(conn_, [&](db::Transaction &tr) { return RoundDescriptionText(tr, CompID, round, pool); });
}

void TPickMatchForm::locateRound(int round)
{
    // When the round has no match in the list the one before it is tried: with no row for round 5
    // it looks for round 4. An empty list leaves the grid alone.
    if (!FIBMatchQuery.locate(QStringLiteral("ROUNDNO"), round))
        FIBMatchQuery.locate(QStringLiteral("ROUNDNO"), round - 1);
    if (!FIBMatchQuery.isEmpty())
        grid_->setCurrentIndex(model_->index(FIBMatchQuery.recNo() - 1, model_->columnOf("TEAM1NAME")));
}

void TPickMatchForm::relocate(int matchId)
{
    // A match that is no longer in the filtered list changes nothing, so the row locateRound chose
    // stays current.
    if (FIBMatchQuery.locate(QStringLiteral("MATCH_ID"), matchId))
        grid_->setCurrentIndex(model_->index(FIBMatchQuery.recNo() - 1, model_->columnOf("TEAM1NAME")));
}

void TPickMatchForm::reloadAndRelocate()
{
    // The match last clicked, selected or processed; moving with the arrow keys alone does not set
    // currentMatch_.
    const int match = currentMatch_;
    LoadMatches();
    relocate(match);
}

bool TPickMatchForm::columnHidden(const QString &field) const
{
    return grid_->isColumnHidden(model_->columnOf(field));
}

// Counts fully selected rows, not cells; 0 while the grid has no selection model.
int TPickMatchForm::selectedCount() const
{
    return grid_->selectionModel() ? int(grid_->selectionModel()->selectedRows().size()) : 0;
}

void TPickMatchForm::SetRound(int round)
{
    currentRound_ = round;
    RunCommand(Failures, [this] { LoadMatches(); });
}

void TPickMatchForm::SetShowAllRounds(bool on)
{
    allRounds_ = on;
    showAll_->setChecked(on);
    round_->setEnabled(!on && view_.roundEnabled);
    // Back to a single round: the one in the box is used, so the list agrees with what the user
    // sees.
    if (!on)
        currentRound_ = round_->value();
    RunCommand(Failures, [this] { LoadMatches(); });
}

void TPickMatchForm::SetPool(int pool)
{
    if (comp_.compStyle != 3)
        return;
    // A multiple of 100 stands for all pools of a level: 200 % 100 is 0 and shows them all, while
    // 203 leaves 3 and shows that pool under its own name.
    allPools_ = pool % 100 == 0;
    currentPool_ = pool;
    if (allPools_) {
        groupLabel_->setText(QStringLiteral("All Pools"));
    } else {
        groupLabel_->setText(fixtures::GetGroupName(conn_, CompID, pool));
    }
    // The call may come from code as well as from the box, so the box is brought into line; the
    // flag keeps its valueChanged from calling SetPool again.
    loading_ = true;
    pool_->setValue(pool);
    loading_ = false;
    RunCommand(Failures, [this] { LoadMatches(); });
}

void TPickMatchForm::ChooseRadioItem(int index)
{
    QAbstractButton *b = radio_->button(index);
    if (!b)
        return;
    // Checking a button by code fires no idClicked, so this does not come back here.
    b->setChecked(true);
    // The caption is read before SetView starts, since applyView may take this button out and put
    // new ones in its place.
    RunCommand(Failures, [&] { SetView(ViewOfRadioItem(comp_, index, b->text())); });
}

void TPickMatchForm::ClickRow(int row)
{
    // A row the data set does not have is ignored, for instance a click that arrives when the list
    // has become shorter.
    if (row < 0 || row >= FIBMatchQuery.recordCount())
        return;
    FIBMatchQuery.setRecNo(row + 1);
    currentRound_ = FIBMatchQuery.value(QStringLiteral("ROUNDNO")).toInt();
    // Only the box follows the clicked row. Without the flag its handler would call SetRound and
    // reload the list under the user's click.
    loading_ = true;
    round_->setValue(currentRound_);
    loading_ = false;
    currentMatch_ = FIBMatchQuery.value(QStringLiteral("MATCH_ID")).toInt();
    currentMatchComp_ = FIBMatchQuery.value(QStringLiteral("COMP_ID")).toInt();
    // Uses the row's own pool, not currentPool_, because the list may show all pools at once.
    roundDesc_->setText(roundDescription(currentRound_, FIBMatchQuery.value(QStringLiteral("GROUPNO")).toInt()));
}

void TPickMatchForm::keyPressEvent(QKeyEvent *event)
{
    // Enter works like a double click. Returning here keeps the form from handling the same key a
    // second time.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        Select();
        return;
    }
    ui::Form::keyPressEvent(event);
}

// The Close button's reject() ends here, so the column layout is stored when the window closes,
// whatever the result.
void TPickMatchForm::done(int result)
{
    SaveGridLayout(grid_, kLayoutKey, kLayoutName);
    ui::Form::done(result);
}

// ---------------------------------------------------------------- Select

void TPickMatchForm::Select()
{
    if (!FIBMatchQuery.isOpen() || FIBMatchQuery.isEmpty())
        return;
    // Set again from the current record, since the user may have reached the row with the arrow
    // keys, which does not go through ClickRow.
    currentMatch_ = FIBMatchQuery.value(QStringLiteral("MATCH_ID")).toInt();
    currentMatchComp_ = FIBMatchQuery.value(QStringLiteral("COMP_ID")).toInt();
    RunCommand(Failures, [this] {
        // Tag 1 and 5 open the round editor, 3 and 4 the votes, and any other value the result
        // entry.
        switch (Tag) {
        case 1:
        case 5:
            openRoundEditor();
            break;
        case 3:
        case 4:
            openVotes();
            break;
        default:
            enterResults();
        }
    });
}

void TPickMatchForm::openVotes()
{
    // A negative team id marks a bye, which has no second side to vote on.
    if (FIBMatchQuery.value(QStringLiteral("TEAM_1")).toInt() < 0 ||
        FIBMatchQuery.value(QStringLiteral("TEAM_2")).toInt() < 0) {
        ui::dialogs().message(QStringLiteral("Cannot enter votes for a bye."));
        return;
    }
    // The value is trimmed before the comparison, so a flag padded with blanks still matches.
    if (FIBMatchQuery.value(QStringLiteral("PLAYED")).toString().trimmed() == QLatin1String("F")) {
        ui::dialogs().message(QStringLiteral("Cannot enter votes for a game that hasn't been played."));
        return;
    }
    // Tag 3 opens the voting window in mode 1; here only Tag 4 is left, which gives mode 2.
    OpenVoting(currentMatch_, Tag == 3 ? 1 : 2);
}

void TPickMatchForm::openRoundEditor()
{
    TRoundEditorCall call;
    call.compId = CompID;
    // A last round of -1 means one round only. With all rounds of 1 to 18 shown the call carries 1
    // and 18; otherwise, on a match of round 7, it carries 7 and -1. The pools below work the same
    // way.
    if (allRounds_) {
        call.firstRound = round_->minimum();
        call.lastRound = round_->maximum();
    } else {
        call.firstRound = FIBMatchQuery.value(QStringLiteral("ROUNDNO")).toInt();
        call.lastRound = -1;
    }
    // The whole pool range is passed only when the pool box is in use and stands on a multiple of
    // 100; otherwise the editor gets the pool of the current match.
    if (pool_->isVisible() && pool_->value() % 100 == 0) {
        call.firstPool = pool_->minimum();
        call.lastPool = pool_->maximum();
    } else {
        call.firstPool = FIBMatchQuery.value(QStringLiteral("GROUPNO")).toInt();
        call.lastPool = -1;
    }
    // Style 3 with competitor type 2 is passed as kind 1; every other combination passes its own
    // type.
    call.competitorKind = comp_.compStyle == 3 && comp_.competitorType == 2 ? 1 : comp_.competitorType;
    const int match = currentMatch_;
    try {
        OpenRoundEditor(call);
    } catch (...) {
        // The editor may have stored something before it failed, so the list is loaded on this
        // path too. The exception then goes on to Select's RunCommand, which shows it.
        LoadMatches();
        relocate(match);
        throw;
    }
    LoadMatches();
    relocate(match);
}

bool TPickMatchForm::askExit()
{
    return ui::dialogs().confirm(QStringLiteral("Exit results processing?"));
}

void TPickMatchForm::recreateGames(int matchId)
{
    TStatsModule &stats = StatsModule();
    // The game rows are made for the competition's kind of competitor (players here).
    db::inAction(conn_, [&](db::Transaction &tr) {
        stats.RecreateTournamentMatchScores(tr, CompID, 0, matchId, comp_.competitorType);
        stats.RecreateTournamentGamePlayers(tr, CompID, 0, matchId, comp_.competitorType);
    });
}

void TPickMatchForm::bookkeeping(int roundNo, int groupNo, bool cancelled, bool byeUndone, bool countedBySave)
{
    TEntryOutcome o;
    o.compId = CompID;
    o.currentPool = currentPool_;
    o.roundNo = roundNo;
    o.groupNo = groupNo;
    o.cancelled = cancelled;
    o.resultsChanged = ResultsChanged;
    o.byeUndone = byeUndone;
    // A user who may not edit has changed no result (every save refused):
    // the competition's records are left as they are. A result the full
    // match entry saved has been counted by its save (CountMatchOnLadder):
    // the same bookkeeping is not run twice.
    if (!countedBySave && MayWrite(NoArea, wkEdit)) {
        // Lives only for this block, so a wait window is gone before the competition and the list
        // are read again.
        LazyWait wait;
        // What the pass changed is read again with the competition below.
        (void)RunResultBookkeeping(conn_, StatsModule(), o, &wait);
    }
    reopenComp();
    // Only style 1 with nothing changed skips the reload; the other styles load the list even
    // after a cancel.
    if (!(comp_.compStyle == 1 && !ResultsChanged))
        reloadAndRelocate();
}

// One pass of the result loop for the focused match. False ends "Select".
bool TPickMatchForm::runOne(int &matchNumber, int startRound, int selectedRows, bool &endSelect)
{
    // The row's values are copied first: the entry windows and reloads below can move the data
    // set, and the bookkeeping at the end still needs the round and pool of this match.
    const int matchId = FIBMatchQuery.value(QStringLiteral("MATCH_ID")).toInt();
    const int team1 = FIBMatchQuery.value(QStringLiteral("TEAM_1")).toInt();
    const int team2 = FIBMatchQuery.value(QStringLiteral("TEAM_2")).toInt();
    const bool played = FIBMatchQuery.value(QStringLiteral("PLAYED")).toString().trimmed() == QLatin1String("T");
    const int roundNo = FIBMatchQuery.value(QStringLiteral("ROUNDNO")).toInt();
    const int groupNo = FIBMatchQuery.value(QStringLiteral("GROUPNO")).toInt();
    currentMatch_ = matchId;
    currentMatchComp_ = CompID;
    // Handed back to enterResults, which counts on from it to find the next match.
    matchNumber = FIBMatchQuery.value(QStringLiteral("MATCH_NUMBER")).toInt();
    Q_UNUSED(startRound);
    const bool rolling = Globals().Idctrl.RollingResults;
    bool cancelled = false, byeUndone = false, countedBySave = false;

    if (team1 == 0 || team2 == 0) {
        ui::dialogs().message(QStringLiteral("This match cannot be processed until a previous match is completed"),
                              ui::Icon::Warning);
    } else if (team1 < 0 || team2 < 0) {
        if (!AllowedWrite(NoArea, wkEdit)) {
            // Refused and shown; the bye stays as it is.
        } else if (played) {
            // A failure is shown; nothing changed then.
            bool undone = false;
            // The order matters: the user is asked first, then the bye is undone, and the flags
            // are set only if the call neither failed nor returned false.
            if (ui::dialogs().confirm(QStringLiteral("Do you want to undo the processing of this bye?")) &&
                RunCommand([&] { undone = UndoByeMatch(conn_, matchId); }) && undone) {
                ResultsChanged = true;
                byeUndone = true;
            }
        } else {
            bool processed = false;
            if (ui::dialogs().confirm(QStringLiteral("Do you want to process this bye?")) &&
                RunCommand([&] { processed = ProcessByeMatch(conn_, matchId); }) && processed)
                ResultsChanged = true;
        }
    } else {
        // From here on only what the entry window reports counts as a change; a value left by an
        // earlier match would run the bookkeeping for nothing.
        ResultsChanged = false;
        if (comp_.competitorType == 1) {
            if (comp_.sportId == 7) {
                const EntryResult r = OpenCricketEntry(matchId);
                ResultsChanged = r.changed;
                if (r.saved) {
                    reloadAndRelocate();
                } else {
                    cancelled = true;
                    // Only rolling results ask whether to stop. Without them, or when the user
                    // answers no, the pass goes on to the bookkeeping with cancelled set.
                    if (rolling && askExit()) {
                        reloadAndRelocate();
                        endSelect = true;
                        return false;
                    }
                }
            } else {
                const int result = OpenGeneralEntry(matchId, 1);
                // mrAbort counts as changed too, but only mrOk means that the save has done the
                // counting, so after mrAbort the bookkeeping still runs.
                ResultsChanged = result == TGeneralResultsForm::mrOk || result == TGeneralResultsForm::mrAbort;
                countedBySave = result == TGeneralResultsForm::mrOk;
                if (result == TGeneralResultsForm::mrCancel) {
                    cancelled = true;
                    // With a single match and no rolling results a cancel simply ends Select: no
                    // question, no reload and no bookkeeping.
                    if (!rolling && selectedRows < 2) {
                        endSelect = true;
                        return false;
                    }
                    if (askExit()) {
                        reloadAndRelocate();
                        endSelect = true;
                        return false;
                    }
                } else {
                    reloadAndRelocate();
                }
            }
            // Also reached after a cancel when the user chose to carry on. It opens the same mode
            // as Tag 4.
            if (SponsorVotesAfterGame(conn_, currentMatchComp_))
                OpenVoting(currentMatch_, 2);
        } else if (comp_.competitorType == 2) {
            // Game type 2 is for singles in style 2 only; everything else uses 1.
            const int gameType = comp_.compStyle == 2 && comp_.singlesOrDoubles == QLatin1String("S") ? 2 : 1;
            // Game rows are made again only for an unplayed match or one without games, so a
            // played match with games keeps its scores.
            if ((comp_.compStyle == 2 || comp_.compStyle == 3) &&
                (!played || MatchGameCount(conn_, matchId) == 0))
                recreateGames(matchId);
            const int result = OpenGeneralEntry(matchId, gameType);
            ResultsChanged = result == TGeneralResultsForm::mrOk || result == TGeneralResultsForm::mrAbort;
            // A knockout of members is saved game by game, which leaves the
            // bookkeeping to the picker.
            countedBySave = result == TGeneralResultsForm::mrOk && comp_.compStyle != 2;
            cancelled = result == TGeneralResultsForm::mrCancel;
            if (cancelled) {
                if (rolling && askExit()) {
                    reloadAndRelocate();
                    endSelect = true;
                    return false;
                }
                reloadAndRelocate();
            }
        }
    }
    bookkeeping(roundNo, groupNo, cancelled, byeUndone, countedBySave);
    return true;
}

void TPickMatchForm::enterResults()
{
    // Round and selection are taken before the first match is processed, because the reloads in
    // between change both. Rolling on stays in this starting round.
    const int startRound = currentRound_;
    const int selectedRows = selectedCount();
    int matchNumber = FIBMatchQuery.value(QStringLiteral("MATCH_NUMBER")).toInt();
    for (;;) {
        bool endSelect = false;
        if (!runOne(matchNumber, startRound, selectedRows, endSelect) || endSelect)
            return;
        // Without rolling results, or for a style other than 1, one match is processed and Select
        // ends.
        if (!(Globals().Idctrl.RollingResults && comp_.compStyle == 1))
            return;
        // Rolling results: the next match number among the rows loaded.
        ++matchNumber;
        // Looks for the very next number and only if it is unplayed: after match 14 it wants 15.
        // If 15 has been played already the search does not try 16, but nextRollingMatch goes on
        // to the next competition.
        bool found = FIBMatchQuery.locate(QStringList{QStringLiteral("COMP_ID"), QStringLiteral("MATCH_NUMBER"),
                                                      QStringLiteral("PLAYED")},
                                          QVariantList{CompID, matchNumber, QStringLiteral("F")});
        const int foundRound = found ? FIBMatchQuery.value(QStringLiteral("ROUNDNO")).toInt() : 0;
        if (!nextRollingMatch(matchNumber, startRound, found, foundRound))
            return;
        grid_->setCurrentIndex(model_->index(FIBMatchQuery.recNo() - 1, model_->columnOf("TEAM1NAME")));
    }
}

// Puts the data set on the next match of the rolling results; false when there is none.
bool TPickMatchForm::nextRollingMatch(int &matchNumber, int startRound, bool found, int foundRound)
{
    // The next match is taken only if it belongs to the starting round; otherwise the round is
    // finished here and another competition is looked for.
    if (found && foundRound == startRound)
        return true;
    // The competition picker's list, from its current row on.
    const int sport = comp_.sportId, competitorType = comp_.competitorType;
    int next = 0;
    // Counts up before testing, so the search starts behind the current entry: from row 2 of a
    // list of 5 it tries rows 3 and 4. CompListRow keeps its place, so a later call goes on from
    // there and no competition comes up twice.
    while (++CompListRow < CompList.size()) {
        const int id = CompList.at(CompListRow);
        std::optional<TPickerComp> comp;
        comp = db::readOnly(conn_, [&](db::Transaction &tr) { return FindPickerComp(tr, id); });
        // An id in the list that gives no competition is passed over.
        if (!comp)
            continue;
        compName_->setText(comp->name);
        // The sport must be the same. The competitor type is compared only when the next match
        // number was not found at all, not when it was found in another round.
        if (comp->sportId == sport && (found || comp->competitorType == competitorType)) {
            next = id;
            break;
        }
    }
    if (next == 0)
        return false;
    // The order is needed: reopenComp reads by the new CompID, the name mode comes from the
    // competition read, and SetUp uses both to build and load the list.
    CompID = next;
    reopenComp();
    nameMode_ = PickerNameMode(comp_);
    SetUp();
    // If the new competition has no unplayed match in that round the rolling ends, and the window
    // stays on this competition.
    if (!FIBMatchQuery.locate(QStringList{QStringLiteral("COMP_ID"), QStringLiteral("ROUNDNO"), QStringLiteral("PLAYED")},
                              QVariantList{CompID, startRound, QStringLiteral("F")}))
        return false;
    matchNumber = FIBMatchQuery.value(QStringLiteral("MATCH_NUMBER")).toInt();
    return true;
}

// ---------------------------------------------------------------- other commands

QString TPickMatchForm::GetSelectedMatchIDs()
{
    QStringList ids;
    // The current record is noted here and put back at the end, so that collecting the ids does
    // not change the match the other commands work on.
    const int before = FIBMatchQuery.recNo();
    QModelIndexList rows = grid_->selectionModel()->selectedRows();
    // Selected rows come in the order of selection; sorting puts the ids in the order of the grid.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &i : rows)
        ids << model_->data(model_->index(i.row(), model_->columnOf("MATCH_ID")), Qt::EditRole).toString();
    if (before > 0)
        FIBMatchQuery.setRecNo(before);
    // One id per line, and an empty string when nothing is selected. Callers split on the line
    // break again.
    return ids.join(QLatin1Char('\n'));
}

void TPickMatchForm::ProcessNonCompetitive()
{
    const QModelIndexList rows = grid_->selectionModel()->selectedRows();
    if (rows.isEmpty() || !AllowedWrite(NoArea, wkEdit))
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Process the %1 games as Non-competitive? ").arg(rows.size())))
        return;
    QList<int> ids;
    for (const QModelIndex &i : rows) {
        const int t1 = model_->data(model_->index(i.row(), model_->columnOf("TEAM_1")), Qt::EditRole).toInt();
        const int t2 = model_->data(model_->index(i.row(), model_->columnOf("TEAM_2")), Qt::EditRole).toInt();
        // Leaves out byes, with a negative id, and undecided sides, with 0. The ids are gathered
        // before the action starts, so it works on a fixed list.
        if (t1 > 0 && t2 > 0)
            ids << model_->data(model_->index(i.row(), model_->columnOf("MATCH_ID")), Qt::EditRole).toInt();
    }
    // The selected matches change together or not at all.
    (void)RunAction(EveryFailureIn(QStringLiteral("updating match data")),
                    conn_, [&](db::Transaction &tr) {
                        for (int id : ids)
                            fixtures::ProcessNonCompetitive(tr, id);
                    });
    // Runs whatever RunAction returned, so the grid shows what is stored even after a failure.
    reloadAndRelocate();
}

void TPickMatchForm::EditRoundDescription()
{
    if (FIBMatchQuery.isEmpty())
        return;
    CheckWrite(NoArea, wkAdd | wkEdit);
    TRoundDescForm form(conn_, this);
    form.OpenFormWith(FIBMatchQuery.value(QStringLiteral("COMP_ID")).toInt(),
                      FIBMatchQuery.value(QStringLiteral("ROUNDNO")).toInt(),
                      FIBMatchQuery.value(QStringLiteral("GROUPNO")).toInt());
    form.exec();
    // The description appears only in this label and not in a grid column, so the list need not be
    // loaded again.
    roundDesc_->setText(roundDescription(currentRound_, currentPool_));
}

void TPickMatchForm::EditMatchStatus()
{
    const int selected = selectedCount();
    if (FIBMatchQuery.isEmpty() || selected == 0)
        return;
    TMatchStatusCall call;
    // Exactly one selected row passes its match id. With several, the id is 0 and the list of ids
    // is filled instead: rows 101 and 102 give matchId 0 and selectedIds 101, 102.
    call.matchId = selected == 1 ? FIBMatchQuery.value(QStringLiteral("MATCH_ID")).toInt() : 0;
    call.team1Name = FIBMatchQuery.value(QStringLiteral("TEAM1NAME")).toString();
    call.team2Name = FIBMatchQuery.value(QStringLiteral("TEAM2NAME")).toString();
    if (call.matchId == 0)
        for (const QString &id : GetSelectedMatchIDs().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            call.selectedIds << id.toInt();
    if (OpenMatchStatus(call))
        reloadAndRelocate();
}

void TPickMatchForm::PrintMatchReport()
{
    if (selectedCount() == 0)
        return;
    // The report takes the ids separated by commas, so the line breaks are replaced.
    const QString ids = GetSelectedMatchIDs().split(QLatin1Char('\n')).join(QLatin1Char(','));
    PrintGameReport(-1, ids);
}

void TPickMatchForm::ExportMatches(int format)
{
    // The empty first entry lets the format number be the index: format 2 gives " matches.htm".
    // The range test below keeps other numbers out of the array.
    static const char *const ext[] = {"", " matches.xls", " matches.htm", " matches.csv"};
    if (format < 1 || format > 3)
        return;
    RunCommand(Failures, [&] { ExportGrid(format, grid_, compName_->text() + QLatin1String(ext[format])); });
}

// ------------------------------------------------ game-file and exchange commands

void TPickMatchForm::UpdateMenuItems()
{
    const bool rows = FIBMatchQuery.isOpen() && !FIBMatchQuery.isEmpty();
    // Without a current record every field reads as empty, so the tests for T and F below fail and
    // their items are hidden or disabled.
    const auto field = [&](const char *name) {
        return rows ? FIBMatchQuery.value(QString::fromUtf8(name)) : QVariant();
    };
    // Judged by the current record alone, although the command then works on all selected rows.
    nonCompetitive_->setVisible(field("HASRESULTS").toString().trimmed() == QLatin1String("F"));
    // The Courtwise items follow the sport of this competition, while the Playtrace and 3x3 items
    // below follow the DefaultSport setting, so one group can show without the other.
    const bool basketballComp = comp_.sportId == 6;
    courtwiseExport_->setVisible(basketballComp);
    courtwiseImport_->setVisible(basketballComp);
    const bool federation = Globals().ClientID == QLatin1String("0003");
    tavrixCreate_->setVisible(federation);
    tavrixImport_->setVisible(federation);
    tavrixCreate_->setEnabled(field("PLAYED").toString().trimmed() == QLatin1String("T"));
    const bool basketball = Globals().DefaultSport == 6;
    playtraceExport_->setVisible(basketball);
    playtraceImport_->setVisible(basketball);
    tavrix3x3_->setVisible(basketball);
}

void TPickMatchForm::HoopExportExecute()
{
    if (FIBMatchQuery.isEmpty())
        return;
    competitions::ExportCourtwiseTeamsShown(conn_, FIBMatchQuery.value(QStringLiteral("MATCH_ID")).toInt(), -1, this);
}

void TPickMatchForm::HoopImportExecute()
{
    checkImportRights();
    // An empty list gives 0 for both ids; the import can still be started, since it may bring in a
    // match that is not listed.
    const int matchId = FIBMatchQuery.isEmpty() ? 0 : FIBMatchQuery.value(QStringLiteral("MATCH_ID")).toInt();
    const int compId = FIBMatchQuery.isEmpty() ? 0 : FIBMatchQuery.value(QStringLiteral("COMP_ID")).toInt();
    if (OuterWindows().importCourtwiseMatch(matchId, compId))
        reloadAndRelocate();
}

void TPickMatchForm::ImportMatchfromPlaytrace1Click()
{
    checkImportRights();
    if (OuterWindows().importPlaytraceMatch())
        reloadAndRelocate();
}

void TPickMatchForm::exportSelected(bool playtrace)
{
    QModelIndexList rows = grid_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const QString question = playtrace ? QStringLiteral("Make Playtrace export files from the %1 selected file(s)")
                                       : QStringLiteral("Make Tavrix 3on3 export files from the %1 selected file(s)");
    if (!ui::dialogs().confirm(question.arg(rows.size())))
        return;
    // Works through the rows from top to bottom, whatever order they were marked in.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    for (const QModelIndex &i : rows) {
        // The value() helper below reads the current record, so the data set must be on the row
        // first. After the run it stays on the last row handled.
        FIBMatchQuery.setRecNo(i.row() + 1);
        const auto value = [&](const char *name) { return FIBMatchQuery.value(QString::fromUtf8(name)); };
        if (value("TEAM_1").toInt() <= 0 || value("TEAM_2").toInt() <= 0)
            continue;  // a bye or an undecided side
        // A match without a venue ends the whole run, not just its own turn. With three rows and
        // no venue on the second, the first file has been made, the third is not, and the closing
        // message does not appear.
        if (value("GROUND_ID").toInt() == 0) {
            ui::dialogs().message(QStringLiteral("The game between %1 and %2 has no valid venue, no export file can be "
                                                 "created until a venue is assigned")
                                      .arg(value("TEAM1NAME").toString(), value("TEAM2NAME").toString()),
                                  ui::Icon::Warning);
            return;
        }
        if (playtrace)
            OuterWindows().exportPlaytraceMatch(value("MATCH_ID").toInt());
        else
            OuterWindows().exportTavrix3x3Match(value("MATCH_ID").toInt());
    }
    ui::dialogs().message(playtrace ? QStringLiteral("Playtrace export completed")
                                    : QStringLiteral("Tavrix 3on3 export completed"));
}

void TPickMatchForm::MakeaPlaytraceexportfile1Click()
{
    exportSelected(true);
}

void TPickMatchForm::MakeaTavrix3x3MatchExport1Click()
{
    exportSelected(false);
}

// Shared by the game-file commands, which differ only in the function called. It passes 0 when the
// list is empty, and a true result sets the window up afresh, back on its first view.
void TPickMatchForm::runMatchCommand(bool (ResultOuterWindows::*command)(int matchId))
{
    const int matchId = FIBMatchQuery.isEmpty() ? 0 : FIBMatchQuery.value(QStringLiteral("MATCH_ID")).toInt();
    if ((OuterWindows().*command)(matchId))
        SetUp();
}

void TPickMatchForm::CreateaTavrixGameFile1Click()
{
    runMatchCommand(&ResultOuterWindows::createTavrixGameFile);
}

void TPickMatchForm::ImportaTavrixGameFile1Click()
{
    // The rights are tested before the command opens anything; the create and export commands have
    // no such test here.
    checkImportRights();
    runMatchCommand(&ResultOuterWindows::importTavrixGameFile);
}

void TPickMatchForm::MakeaMatchImportFile1Click()
{
    runMatchCommand(&ResultOuterWindows::makeMatchImportFile);
}

void TPickMatchForm::MakeaMatchExportFile1Click()
{
    runMatchCommand(&ResultOuterWindows::makeMatchExportFile);
}

void ShowMatchPickerWindow(db::Connection &connection, int mode, int compId, int compStyle, const QString &caption,
                           bool showAll, const QList<int> &compList, int compListRow, int presetRound)
{
    TPickMatchForm form(connection);
    // Everything is set before exec(), because the first show event reads the competition and
    // loads the list from these values.
    form.Tag = mode;
    form.CompID = compId;
    form.CompStyle = compStyle;
    form.PresetRound = presetRound;
    form.CompList = compList;
    form.CompListRow = compListRow;
    if (!caption.isEmpty())
        form.setWindowTitle(caption);
    // Setting the box by code does not fire clicked, so nothing is loaded yet; SetUp picks the
    // value up.
    form.showAllCheck()->setChecked(showAll);
    form.exec();
}

} // namespace pennant::results
