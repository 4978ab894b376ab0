/*
 * Allocates officials to the matches of a competition. Control runs downwards: the competition
 * chosen decides the matches and candidates, and the current match decides the allocations, each
 * level reloading the ones below it. Nothing of this happens before the first show, when Start
 * loads the competitions with the CompID and MatchID set by the opener. The competition row is
 * held in edit while it is shown, so saveRequired has to settle it before another is chosen or the
 * window closes. Commands run inside RunCommand, and the helpers they call may throw.
 */
#include "organisation/forms/UpdateUmpiresForm.h"

#include "organisation/forms/UmpirePay.h"
#include "organisation/forms/UmpireTypeForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/CommandWindowRights.h"
#include "core/GlobalState.h"
#include "core/ShellHelpers.h"
#include "core/SqlHelpers.h"
#include "shell/forms/DataSetSaving.h"
#include "core/Rights.h"
#include "fixtures/GameTexts.h"
#include "fixtures/forms/Pickers.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"

#include <platform/db/DbError.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>
#include <platform/ui/GridLayout.h>

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTime>
#include <QVBoxLayout>

namespace pennant::organisation {

namespace {

// The team and player forms of the match grid have the same columns and share this one stored
// layout.
const QString kMatchGridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\UmpireMatchGrid");
const QString kMatchGridName = QStringLiteral("Umpire Match Grid Layout");

// Shows the stored letters T and F as Yes and No.
ui::Lookup yesNo() { return ui::Lookup::fromPairs({{QStringLiteral("T"), QStringLiteral("Yes")}, {QStringLiteral("F"), QStringLiteral("No")}}); }

// The match grid shows its times on the twelve-hour clock, "2:30pm".
class TwelveHourTimeDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Text that is not a time in the form hh:mm, an empty one included, is shown by the base
    // class; 14:30 becomes 2:30pm.
    QString displayText(const QVariant &value, const QLocale &locale) const override
    {
        const QTime time = QTime::fromString(value.toString(), QStringLiteral("hh:mm"));
        return time.isValid() ? time.toString(QStringLiteral("h:mmap")) : QStyledItemDelegate::displayText(value, locale);
    }
};

// The work a database failure of a command names.
const QString OfficialDataWork = QStringLiteral("updating match official data");

} // namespace

// Prepares the queries, builds the controls and connects them. The ids of the competition and
// match are not known yet, so the parameters start at values that Start and the load methods
// replace.
TUpdateUmpiresForm::TUpdateUmpiresForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), comps_(connection), matches_(connection, db::TransactionOptions::readOnlyCommitted()),
      allocations_(connection), members_(connection, db::TransactionOptions::readOnlyCommitted()),
      teams_(connection, db::TransactionOptions::readOnlyCommitted()),
      clubs_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("UpdateUmpiresForm"));
    ui::declareCommand(this, CommandWindowRights(MainCommand::UmpireAllocationByCompetition));
    setWindowTitle(QStringLiteral("Match Official Allocation"));
    const QString language = Globals().InterfaceLanguage;
    comps_.setSelectSql(AllocationCompetitionsSql());
    comps_.setUpdateTable(QStringLiteral("COMP"), {QStringLiteral("COMP_ID")});
    // 1 asks for current competitions and 0 for historical ones, as loadCompetitions does from the
    // radio buttons.
    comps_.setParam(QStringLiteral("Status"), 1);
    comps_.setParam(QStringLiteral("CompID"), 0);
    matches_.setUpdateMode(db::UpdateMode::ReadOnly);
    matches_.setSelectSql(AllocationMatchesSql(false, false));
    matches_.setParam(QStringLiteral("CompID"), 0);
    allocations_.setSelectSql(MatchAllocationsSql(language));
    allocations_.setUpdateTable(QStringLiteral("MATCHUMPIRES"),
                                {QStringLiteral("MATCHID"), QStringLiteral("UMPIRESTYLE"), QStringLiteral("UMPIRENO")});
    allocations_.setParam(QStringLiteral("MatchID"), 0);
    members_.setUpdateMode(db::UpdateMode::ReadOnly);
    members_.setSelectSql(OfficialCandidatesSql(OfficialMember, false, language));
    members_.setParam(QStringLiteral("SportID"), 0);
    members_.setParam(QStringLiteral("SeasonID"), 0);
    teams_.setUpdateMode(db::UpdateMode::ReadOnly);
    teams_.setSelectSql(OfficialCandidatesSql(OfficialTeam, false, language));
    teams_.setParam(QStringLiteral("Current"), 1);
    clubs_.setUpdateMode(db::UpdateMode::ReadOnly);
    clubs_.setSelectSql(OfficialCandidatesSql(OfficialClub, false, language));
    // The matches are left closed until loadMatches, and the teams and clubs until loadCandidates
    // first needs them.
    comps_.open();
    allocations_.open();
    members_.open();
    registerDataSet(QStringLiteral("FIBCompQuery"), comps_);
    registerDataSet(QStringLiteral("FIBMatchQuery"), matches_);
    registerDataSet(QStringLiteral("FIBMatchUmpireQuery"), allocations_);
    registerDataSet(QStringLiteral("FIBUmpireQuery"), members_);
    registerDataSet(QStringLiteral("FIBTeamQuery"), teams_);
    registerDataSet(QStringLiteral("FIBClubQuery"), clubs_);

    auto *root = new QVBoxLayout(this);

    // The competition.
    auto *top = new QHBoxLayout;
    auto *showing = new QGroupBox(QStringLiteral("Showing these competitions"), this);
    showing->setObjectName(QStringLiteral("rgShowing"));
    auto *showingRow = new QHBoxLayout(showing);
    rbCurrent = new QRadioButton(QStringLiteral("Current"), showing);
    rbCurrent->setObjectName(QStringLiteral("rbCurrent"));
    rbHistorical = new QRadioButton(QStringLiteral("Historical"), showing);
    rbHistorical->setObjectName(QStringLiteral("rbHistorical"));
    rbCurrent->setChecked(true);
    showingRow->addWidget(rbCurrent);
    showingRow->addWidget(rbHistorical);
    top->addWidget(showing);
    top->addWidget(new QLabel(QStringLiteral("Competition"), this));
    cbCompetition = new QComboBox(this);
    cbCompetition->setObjectName(QStringLiteral("cbCompetition"));
    cbCompetition->setMinimumWidth(260);
    top->addWidget(cbCompetition, 1);
    // Bound to the competition row itself, so a number typed here becomes a change of that row.
    requiredFields_ = new ui::FieldBindings(
        comps_, {{"UMPIRESREQUIRED", "Officials Required", ui::FieldKind::Number, {}, 0}}, this);
    top->addWidget(requiredFields_->panel());
    root->addLayout(top);

    // The matches above; the allocations and the candidates below.
    auto *split = new QSplitter(Qt::Vertical, this);
    // A fixed holder for the match grid, so buildMatchGrid can delete the grid and put a new one
    // in the same place.
    matchHost_ = new QWidget(split);
    new QVBoxLayout(matchHost_);
    matchHost_->layout()->setContentsMargins(0, 0, 0, 0);
    matchHost_->setMinimumHeight(150);
    split->addWidget(matchHost_);
    auto *lower = new QWidget(split);
    auto *lowerRow = new QHBoxLayout(lower);
    lowerRow->setContentsMargins(0, 0, 0, 0);

    auto *allocationBox = new QGroupBox(QStringLiteral("Match Officials of this Match"), lower);
    auto *allocationCol = new QVBoxLayout(allocationBox);
    AllocationGrid = new ui::DataGrid(allocations_,
                                      {{"OFFICIALNAME", "Official Name", ui::FieldKind::Text},
                                       {"TYPENAME", "Official Type", ui::FieldKind::Text},
                                       {"PAYRATE", "Pay", ui::FieldKind::Number, {}, 2}},
                                      allocationBox);
    AllocationGrid->setObjectName(QStringLiteral("AllocationGrid"));
    // Column 2 is PAYRATE, counted from 0 in the list above.
    AllocationGrid->setColumnHidden(2, !Globals().Idctrl.UseUmpirePayments);
    AllocationGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    actEditType = new QAction(QStringLiteral("Edit Official Type Details"), AllocationGrid);
    actEditType->setObjectName(QStringLiteral("actEditType"));
    actDefaultPayments = new QAction(QStringLiteral("Edit Default Official Payments"), AllocationGrid);
    actDefaultPayments->setObjectName(QStringLiteral("actDefaultPayments"));
    actDefaultPayments->setVisible(Globals().Idctrl.UseUmpirePayments);
    AllocationGrid->addAction(actEditType);
    AllocationGrid->addAction(actDefaultPayments);
    allocationCol->addWidget(AllocationGrid, 1);
    auto *allocationButtons = new QHBoxLayout;
    btnRemove = new QPushButton(QStringLiteral("Remove"), allocationBox);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnEditType = new QPushButton(QStringLiteral("Edit Type/Pay"), allocationBox);
    btnEditType->setObjectName(QStringLiteral("btnEditType"));
    allocationButtons->addWidget(btnRemove);
    allocationButtons->addWidget(btnEditType);
    allocationButtons->addStretch(1);
    allocationCol->addLayout(allocationButtons);
    lowerRow->addWidget(allocationBox, 3);

    auto *middle = new QVBoxLayout;
    middle->addStretch(1);
    btnAllocate = new QPushButton(QStringLiteral("<< Allocate"), lower);
    btnAllocate->setObjectName(QStringLiteral("btnAllocate"));
    btnAllocate->setToolTip(QStringLiteral("Allocate the selected match official to the match"));
    middle->addWidget(btnAllocate);
    middle->addStretch(1);
    lowerRow->addLayout(middle);

    auto *candidateBox = new QGroupBox(QStringLiteral("Show match officials of type"), lower);
    auto *candidateCol = new QVBoxLayout(candidateBox);
    auto *kindRow = new QHBoxLayout;
    rbIndividuals = new QRadioButton(QStringLiteral("Individuals"), candidateBox);
    rbIndividuals->setObjectName(QStringLiteral("rbIndividuals"));
    rbTeams = new QRadioButton(QStringLiteral("Teams"), candidateBox);
    rbTeams->setObjectName(QStringLiteral("rbTeams"));
    rbClubs = new QRadioButton(QStringLiteral("Clubs"), candidateBox);
    rbClubs->setObjectName(QStringLiteral("rbClubs"));
    // Checked before the signals are connected below, so it does not start a load.
    rbIndividuals->setChecked(true);
    kindRow->addWidget(rbIndividuals);
    kindRow->addWidget(rbTeams);
    kindRow->addWidget(rbClubs);
    kindRow->addStretch(1);
    candidateCol->addLayout(kindRow);
    candidatePages_ = new QStackedWidget(candidateBox);
    auto *memberPage = new QWidget(candidatePages_);
    auto *memberRow = new QHBoxLayout(memberPage);
    memberRow->setContentsMargins(0, 0, 0, 0);
    MemberGrid = new ui::DataGrid(members_,
                                  {{"CANDIDATENAME", "Name", ui::FieldKind::Text},
                                   {"TYPENAME", "Official Type", ui::FieldKind::Text}},
                                  memberPage);
    MemberGrid->setObjectName(QStringLiteral("MemberGrid"));
    memberRow->addWidget(MemberGrid, 3);
    card_ = new QGroupBox(QStringLiteral("Details"), memberPage);
    card_->setObjectName(QStringLiteral("gbOfficialDetails"));
    // The weekdays beside the money and games: the card stays low enough for
    // the allocations' buttons to show on a 768-pixel screen.
    auto *cardRow = new QHBoxLayout(card_);
    memberCard_ = new ui::FieldBindings(members_,
                                        {{"MONDAY", "Monday", ui::FieldKind::Lookup, yesNo()},
                                         {"TUESDAY", "Tuesday", ui::FieldKind::Lookup, yesNo()},
                                         {"WEDNESDAY", "Wednesday", ui::FieldKind::Lookup, yesNo()},
                                         {"THURSDAY", "Thursday", ui::FieldKind::Lookup, yesNo()},
                                         {"FRIDAY", "Friday", ui::FieldKind::Lookup, yesNo()},
                                         {"SATURDAY", "Saturday", ui::FieldKind::Lookup, yesNo()},
                                         {"SUNDAY", "Sunday", ui::FieldKind::Lookup, yesNo()}},
                                        card_);
    memberMoney_ = new ui::FieldBindings(members_,
                                         {{"OWING", "Owing", ui::FieldKind::Number, {}, 2},
                                          {"PAID", "Paid", ui::FieldKind::Number, {}, 2},
                                          {"BALANCE", "Balance", ui::FieldKind::Number, {}, 2},
                                          {"UMPIREDGAMES", "Games Officiated", ui::FieldKind::Number, {}, 0},
                                          {"UMPIRENOTES", "Notes", ui::FieldKind::Text}},
                                         card_);
    cardRow->addWidget(memberCard_->panel(), 0, Qt::AlignTop);
    cardRow->addWidget(memberMoney_->panel(), 1, Qt::AlignTop);
    memberRow->addWidget(card_, 2);
    candidatePages_->addWidget(memberPage);
    TeamGrid = new ui::DataGrid(teams_,
                                {{"CANDIDATENAME", "Team Name", ui::FieldKind::Text},
                                 {"COMPABBREV", "Competition", ui::FieldKind::Text}},
                                candidatePages_);
    TeamGrid->setObjectName(QStringLiteral("TeamGrid"));
    candidatePages_->addWidget(TeamGrid);
    ClubGrid = new ui::DataGrid(clubs_, {{"CANDIDATENAME", "Name", ui::FieldKind::Text}}, candidatePages_);
    ClubGrid->setObjectName(QStringLiteral("ClubGrid"));
    candidatePages_->addWidget(ClubGrid);
    candidateCol->addWidget(candidatePages_, 1);
    lblCount = new QLabel(candidateBox);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    candidateCol->addWidget(lblCount);
    lowerRow->addWidget(candidateBox, 5);
    split->addWidget(lower);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    root->addWidget(split, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnHelp->setObjectName(QStringLiteral("btnHelp"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    bottom->addWidget(btnHelp);
    bottom->addWidget(btnClose);
    root->addLayout(bottom);

    // The members' pop-up menu.
    MemberGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    actByAvailability = new QAction(QStringLiteral("by Availability"), this);
    actByAvailability->setObjectName(QStringLiteral("actByAvailability"));
    actShowAll = new QAction(QStringLiteral("Show all Officials"), this);
    actShowAll->setObjectName(QStringLiteral("actShowAll"));
    for (QAction *a : {actByAvailability, actShowAll})
        a->setCheckable(true);
    actShowAll->setChecked(true);
    connect(actByAvailability, &QAction::triggered, this, [this] { SetAvailabilityFilter(true); });
    connect(actShowAll, &QAction::triggered, this, [this] { SetAvailabilityFilter(false); });
    // The menu is built afresh at each opening, but its two filter actions belong to the window,
    // which keeps their ticks from one opening to the next.
    connect(MemberGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        QMenu *schedule = menu.addMenu(QStringLiteral("Match Schedule"));
        schedule->addAction(QStringLiteral("For Today"), this, [this] { ScheduleClick(false); });
        schedule->addAction(QStringLiteral("Complete"), this, [this] { ScheduleClick(true); });
        menu.addAction(QStringLiteral("Edit Match Official Details"), this, &TUpdateUmpiresForm::EditOfficialClick);
        menu.addAction(QStringLiteral("Add New Match Official"), this, &TUpdateUmpiresForm::AddNewOfficialClick);
        QMenu *filter = menu.addMenu(QStringLiteral("Filter"));
        filter->addAction(actByAvailability);
        filter->addAction(actShowAll);
        menu.exec(MemberGrid->viewport()->mapToGlobal(pos));
    });

    // Changing the period toggles both buttons, one off and one on; acting only on the one
    // switched on gives a single load. Before Start has run there is nothing to reload.
    connect(rbCurrent, &QRadioButton::toggled, this, [this](bool on) {
        if (on && started_)
            RunCommand(OfficialDataWork, [this] { loadCompetitions(); });
    });
    connect(rbHistorical, &QRadioButton::toggled, this, [this](bool on) {
        if (on && started_)
            RunCommand(OfficialDataWork, [this] { loadCompetitions(); });
    });
    // filling_ is set while the list is rebuilt, when the index changes without a choice by the
    // user.
    connect(cbCompetition, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!filling_ && index >= 0)
            ChooseCompetition(cbCompetition->itemData(index).toInt());
    });
    // Here too only the button switched on acts, so a change of kind loads the candidates once.
    connect(rbIndividuals, &QRadioButton::toggled, this, [this](bool on) { if (on) ShowKind(OfficialMember); });
    connect(rbTeams, &QRadioButton::toggled, this, [this](bool on) { if (on) ShowKind(OfficialTeam); });
    connect(rbClubs, &QRadioButton::toggled, this, [this](bool on) { if (on) ShowKind(OfficialClub); });
    for (ui::DataGrid *grid : {MemberGrid, TeamGrid, ClubGrid})
        connect(grid, &ui::DataGrid::rowActivated, this, &TUpdateUmpiresForm::AllocateClick);
    connect(AllocationGrid, &ui::DataGrid::rowActivated, this, [this] { EditTypeClick(false); });
    connect(btnAllocate, &QPushButton::clicked, this, &TUpdateUmpiresForm::AllocateClick);
    connect(btnRemove, &QPushButton::clicked, this, &TUpdateUmpiresForm::RemoveClick);
    connect(btnEditType, &QPushButton::clicked, this, [this] { EditTypeClick(false); });
    connect(actEditType, &QAction::triggered, this, [this] { EditTypeClick(false); });
    connect(actDefaultPayments, &QAction::triggered, this, &TUpdateUmpiresForm::DefaultPaymentsClick);
    connect(btnClose, &QPushButton::clicked, this, &TUpdateUmpiresForm::CloseClick);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    // Starts with team headings; ChooseCompetition replaces the grid if the competition is between
    // players.
    buildMatchGrid(false);
    updateButtons();
    resize(1180, 680);
}

TUpdateUmpiresForm::~TUpdateUmpiresForm() = default;

QWidget *TUpdateUmpiresForm::requiredBox() const { return requiredFields_->editor(QStringLiteral("UMPIRESREQUIRED")); }

// Makes sure the match grid has the headings that suit the competition. The grid is built anew
// only when the kind of sides changes, so going from one team competition to another keeps the
// present grid.
void TUpdateUmpiresForm::buildMatchGrid(bool playerSides)
{
    if (MatchGrid && playerSides == playerSides_)
        return;
    if (MatchGrid) {
        // Saved before the delete, so column changes made by the user carry over to the new grid
        // through the restore below.
        SaveGridLayout(MatchGrid, kMatchGridKey, kMatchGridName);
        delete MatchGrid;
    }
    // Also read by loadMatches, whose query has to fit the same kind of sides as the headings.
    playerSides_ = playerSides;
    const char *side1 = playerSides ? "Player 1" : "Team 1";
    const char *side2 = playerSides ? "Player 2" : "Team 2";
    MatchGrid = new ui::DataGrid(matches_,
                                 {{"GROUPNO", "Pool No", ui::FieldKind::Number, {}, 0},
                                  {"ROUNDNO", "Round", ui::FieldKind::Number, {}, 0},
                                  {"SIDE1", side1, ui::FieldKind::Text},
                                  {"SIDE2", side2, ui::FieldKind::Text},
                                  {"MATCH_DATE", "Date", ui::FieldKind::Date},
                                  {"MATCH_TIME", "Time", ui::FieldKind::Time},
                                  {"ENDTIME", "End Time", ui::FieldKind::Time},
                                  {"UMPIRESALLOCATED", "#Officials", ui::FieldKind::Number, {}, 0},
                                  {"MATCH_ID", "Match ID", ui::FieldKind::Number, {}, 0},
                                  {"PLAYED", "Played", ui::FieldKind::Check}},
                                 matchHost_);
    MatchGrid->setObjectName(QStringLiteral("MatchGrid"));
    MatchGrid->setColumnWidth(0, 45);
    // Columns are counted from 0, so inserting one before these in the list above means changing
    // the numbers here.
    for (const int timeColumn : {5, 6}) // MATCH_TIME, ENDTIME
        MatchGrid->setItemDelegateForColumn(timeColumn, new TwelveHourTimeDelegate(MatchGrid));
    matchHost_->layout()->addWidget(MatchGrid);
    // Comes after the default width and the delegates, so that a stored layout is applied over the
    // defaults.
    RestoreGridLayout(MatchGrid, kMatchGridKey, kMatchGridName);
    // The connection is to the model of the grid just built, so it has to be made again with each
    // rebuild.
    connect(MatchGrid->dataModel(), &ui::DataSetModel::currentRowChanged, this, [this] { matchChanged(); });
}

void TUpdateUmpiresForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // Loading waits for the first show because the opener sets CompID and MatchID after
    // construction. Later shows find started_ set.
    if (!started_)
        RunCommand(OfficialDataWork, [this] { Start(); });
}

void TUpdateUmpiresForm::Start()
{
    if (started_)
        return;
    // Set before the load, so a load that fails is not repeated at the next show and the radio
    // buttons work from here on.
    started_ = true;
    // Opened for a single match, the window stays with that match's competition: neither the list
    // nor the period can be changed.
    const bool single = MatchID > 0;
    cbCompetition->setEnabled(!single);
    rbCurrent->setEnabled(!single);
    rbHistorical->setEnabled(!single);
    loadCompetitions();
}

// Reads the list of competitions for the chosen period and selects one, which in turn loads the
// matches and candidates.
void TUpdateUmpiresForm::loadCompetitions()
{
    // On the first load the list is still empty and CompID is taken; later the user's present
    // choice is kept if it is still listed.
    const int keep = cbCompetition->count() > 0 ? cbCompetition->currentData().toInt() : CompID;
    // The data set is closed next, which would lose a changed number of officials. If saving is
    // refused, the old list stays.
    if (!saveRequired())
        return;
    comps_.close();
    comps_.setParam(QStringLiteral("Status"), rbCurrent->isChecked() ? 1 : 0);
    comps_.setParam(QStringLiteral("CompID"), CompID);
    RefreshDataSet(comps_, {RefreshTransaction::Commit});
    // Clearing and filling move the current index, and each move would otherwise load a
    // competition.
    filling_ = true;
    cbCompetition->clear();
    for (int r = 0; r < comps_.recordCount(); ++r)
        cbCompetition->addItem(comps_.value(r, comps_.fieldIndex(QStringLiteral("NAME"))).toString(),
                               comps_.value(r, comps_.fieldIndex(QStringLiteral("COMP_ID"))));
    // Tried in order: the previous choice, CompID, the first entry. With 12 chosen and CompID 7, a
    // list without 12 selects 7, and a list without either selects its first entry.
    int index = cbCompetition->findData(keep);
    if (index < 0)
        index = cbCompetition->findData(CompID);
    if (index < 0 && cbCompetition->count() > 0)
        index = 0;
    cbCompetition->setCurrentIndex(index);
    filling_ = false;
    // The index was set while signals were being ignored, so the choice is carried out here by
    // hand.
    if (index >= 0)
        ChooseCompetition(cbCompetition->itemData(index).toInt());
    else
        loadMatches(0);
}

// Ends the edit of the competition row. Returns true when nothing is left to save or the save
// succeeded, and false when the number was refused or not saved; callers must then leave the row
// where it is.
bool TUpdateUmpiresForm::saveRequired()
{
    if (!comps_.isOpen() || comps_.state() == db::DataSetState::Browse)
        return true;
    // A number still in the box has to be in the row before it can be compared with the old one.
    if (const QString problem = requiredFields_->submit(); !problem.isEmpty()) {
        ui::dialogs().message(problem, ui::Icon::Error);
        return false;
    }
    const QVariant now = comps_.value(QStringLiteral("UMPIRESREQUIRED"));
    const QVariant before = comps_.oldValue(QStringLiteral("UMPIRESREQUIRED"));
    // The second test is needed because Qt can find a null number equal to 0, so emptying a box
    // that held 0 would pass as no change.
    if (now == before && now.isNull() == before.isNull()) {
        // ChooseCompetition puts each row in edit, so most calls have nothing to write; cancelling
        // ends the edit without an update.
        comps_.cancel();
        return true;
    }
    return SaveDataSet(comps_, QStringLiteral("updating competition information"), false);
}

// Makes a competition current. The order matters: the old row is settled before moving, and the
// grid is fitted to the kind of sides before the matches are read into it.
void TUpdateUmpiresForm::ChooseCompetition(int compId)
{
    RunCommand(OfficialDataWork, [&] {
        if (!saveRequired())
            return;
        if (!comps_.locate(QStringLiteral("COMP_ID"), compId))
            return;
        // Held in edit so that the number of officials can be typed at once; saveRequired ends
        // this state.
        comps_.edit();
        buildMatchGrid(CompetitionHasPlayerSides(connection_, compId));
        // The pool number is shown only for COMPSTYLE 3. This follows buildMatchGrid, which may
        // just have made a new grid and restored its layout.
        MatchGrid->setColumnHidden(0, comps_.value(QStringLiteral("COMPSTYLE")).toInt() != 3);
        loadMatches(MatchID);
        loadCandidates();
    });
}

// 0 stands for no competition, so the queries can be run without a special case.
int TUpdateUmpiresForm::sportId() const
{
    return comps_.isOpen() && !comps_.isEmpty() ? comps_.value(QStringLiteral("SPORT_ID")).toInt() : 0;
}

// Reads the matches of the current competition, or just the one in MatchID, tries to stay on
// keepMatch (0 for no preference) and then brings the allocations up to date.
void TUpdateUmpiresForm::loadMatches(int keepMatch)
{
    const int compId = comps_.isOpen() && !comps_.isEmpty() ? comps_.value(QStringLiteral("COMP_ID")).toInt() : 0;
    // The query text depends on the same test as the parameter below: MatchID is given a value
    // only when the text was asked for a single match.
    matches_.setSelectSql(AllocationMatchesSql(playerSides_, MatchID > 0));
    matches_.setParam(QStringLiteral("CompID"), compId);
    if (MatchID > 0)
        matches_.setParam(QStringLiteral("MatchID"), MatchID);
    RefreshDataSet(matches_, {.transaction = RefreshTransaction::Commit,
                              .keyField = QStringLiteral("MATCH_ID"),
                              .key = keepMatch > 0 ? QVariant(keepMatch) : QVariant()});
    // No match gives -1, since CurrentMatchID returns 0 for an empty list. matchChanged therefore
    // reloads even when the same match is current, which is needed after an official was added or
    // removed.
    matchId_ = -1;
    matchChanged();
}

int TUpdateUmpiresForm::CurrentMatchID() const
{
    return matches_.isOpen() && !matches_.isEmpty() ? matches_.value(QStringLiteral("MATCH_ID")).toInt() : 0;
}

// Called by the grid at each change of row and by loadMatches. Repeated calls for the same match
// do nothing, so the queries below run once for each match.
void TUpdateUmpiresForm::matchChanged()
{
    const int id = CurrentMatchID();
    if (id == matchId_)
        return;
    matchId_ = id;
    RunCommand(OfficialDataWork, [&] {
        loadAllocations();
        // Weekday 0 is used when no match is current.
        const int weekday = id > 0 ? ReadOfficialMatch(connection_, id).weekday : 0;
        // The candidates depend on the match only through its weekday, and only while filtered by
        // availability. Going from one Saturday match to another reloads nothing; going on to a
        // Sunday match does.
        const bool reload = weekday != weekday_ && actByAvailability->isChecked();
        // Stored before the reload, because loadMembers takes the weekday from here.
        weekday_ = weekday;
        if (reload)
            loadMembers(CurrentCandidate().id);
    });
}

// The length of keep tells how to find the row again: three values are the key of match, style and
// number, as in {501, 1, 2}, and one value is the official's name. With any other length no row is
// looked for.
void TUpdateUmpiresForm::loadAllocations(const QVariantList &keep)
{
    allocations_.setParam(QStringLiteral("MatchID"), CurrentMatchID());
    RefreshDataSet(allocations_, {RefreshTransaction::Commit});
    if (keep.size() == 3)
        allocations_.locate({QStringLiteral("MATCHID"), QStringLiteral("UMPIRESTYLE"), QStringLiteral("UMPIRENO")}, keep);
    else if (keep.size() == 1)
        allocations_.locate(QStringLiteral("OFFICIALNAME"), keep.first());
    // The list may have become empty or stopped being so.
    updateButtons();
}

// Reads the individual officials for the competition's sport and season, staying on keepMember
// when that is above 0.
void TUpdateUmpiresForm::loadMembers(int keepMember)
{
    const bool byAvailability = actByAvailability->isChecked();
    members_.setSelectSql(OfficialCandidatesSql(OfficialMember, byAvailability, Globals().InterfaceLanguage));
    // The query's text differs with the filter, so a weekday left from an earlier filtered read
    // must not remain among the parameters.
    members_.clearParams();
    members_.setParam(QStringLiteral("SportID"), sportId());
    members_.setParam(QStringLiteral("SeasonID"),
                      comps_.isOpen() && !comps_.isEmpty() ? comps_.value(QStringLiteral("SEASON_ID_NEW")) : QVariant(0));
    if (byAvailability)
        members_.setParam(QStringLiteral("Weekday"), weekday_);
    // An invalid key means that no particular member has to be found again.
    RefreshDataSet(members_, {.transaction = RefreshTransaction::Commit,
                              .keyField = QStringLiteral("CANDIDATEID"),
                              .key = keepMember > 0 ? QVariant(keepMember) : QVariant()});
    updateCount();
}

// Reloads only the kind on show; the other two are read when ShowKind switches to them.
void TUpdateUmpiresForm::loadCandidates()
{
    switch (kind_) {
    case OfficialMember:
        loadMembers(CurrentCandidate().id);
        break;
    case OfficialTeam:
        // A competition with RECSTATUS 1 lists current teams, and one with any other status asks
        // for the teams with Current 0.
        teams_.setParam(QStringLiteral("Current"), comps_.value(QStringLiteral("RECSTATUS")).toInt() == 1 ? 1 : 0);
        RefreshDataSet(teams_, {RefreshTransaction::Commit});
        break;
    default:
        RefreshDataSet(clubs_, {RefreshTransaction::Commit});
        break;
    }
    updateCount();
}

// The data set behind the visible page. The cast lets const methods such as CurrentCandidate use
// it without a second version; choosing the set changes nothing itself.
db::DataSet &TUpdateUmpiresForm::candidateSet() const
{
    auto *self = const_cast<TUpdateUmpiresForm *>(this);
    return kind_ == OfficialTeam ? self->teams_ : kind_ == OfficialClub ? self->clubs_ : self->members_;
}

// Pages were added in the order members, teams, clubs, and kind - 1 relies on the kinds being
// numbered 1 to 3 in that order: kind 2 shows page 1, the teams.
void TUpdateUmpiresForm::ShowKind(int kind)
{
    kind_ = kind;
    candidatePages_->setCurrentIndex(kind - 1);
    if (started_)
        RunCommand(OfficialDataWork, [this] { loadCandidates(); });
}

// The two actions are not in an exclusive group, so both ticks are set here. A click has already
// flipped the tick of its own action, and choosing the active filter again would otherwise untick
// it. setChecked does not emit triggered, so this does not call itself.
void TUpdateUmpiresForm::SetAvailabilityFilter(bool on)
{
    actByAvailability->setChecked(on);
    actShowAll->setChecked(!on);
    RunCommand(OfficialDataWork, [this] { loadMembers(CurrentCandidate().id); });
}

void TUpdateUmpiresForm::updateCount()
{
    const db::DataSet &set = candidateSet();
    const int n = set.isOpen() ? set.recordCount() : 0;
    // Only 1 takes the singular, so an empty list reads "0 Match Officials" before the terminology
    // is applied.
    lblCount->setText(ui::applyTerminology(QStringLiteral("%1 %2").arg(n).arg(
        n == 1 ? QStringLiteral("Match Official") : QStringLiteral("Match Officials"))));
}

// Removing and editing need a current allocation row. The handlers test for one again, as a
// double-click on the grid does not pass through the buttons.
void TUpdateUmpiresForm::updateButtons()
{
    const bool any = allocations_.isOpen() && !allocations_.isEmpty();
    btnRemove->setEnabled(any);
    btnEditType->setEnabled(any);
    actEditType->setEnabled(any);
}

// With no row to take, the candidate is returned as constructed; callers test its id against 0.
OfficialCandidate TUpdateUmpiresForm::CurrentCandidate() const
{
    OfficialCandidate c;
    const db::DataSet &set = candidateSet();
    if (!set.isOpen() || set.isEmpty())
        return c;
    c.id = set.value(QStringLiteral("CANDIDATEID")).toInt();
    c.kind = kind_;
    c.defaultType = set.value(QStringLiteral("DEFAULTTYPE")).toInt();
    // Members are named from their two name fields, not from the text the grid shows; teams and
    // clubs use the grid's text.
    c.name = kind_ == OfficialMember
                 ? set.value(QStringLiteral("FIRST_NAME")).toString() + QLatin1Char(' ') +
                       set.value(QStringLiteral("SURNAME")).toString()
                 : set.value(QStringLiteral("CANDIDATENAME")).toString();
    return c;
}

// The number of officials as typed, without saving it. Being called inside a command, it reports
// bad input by throwing. An empty number counts as 0.
int TUpdateUmpiresForm::requiredNow()
{
    if (comps_.state() != db::DataSetState::Browse) {
        if (const QString problem = requiredFields_->submit(); !problem.isEmpty())
            throw EPYCException(problem);
    }
    return comps_.isOpen() && !comps_.isEmpty() ? comps_.value(QStringLiteral("UMPIRESREQUIRED")).toInt() : 0;
}

// Allocates the chosen candidate to the current match and goes straight on to the type and pay.
// The right to add is checked before anything else is read.
void TUpdateUmpiresForm::AllocateClick()
{
    RunCommand(OfficialDataWork, [this] {
        CheckWrite(NoArea, wkAdd);
        const int matchId = CurrentMatchID();
        const OfficialCandidate candidate = CurrentCandidate();
        if (candidate.id == 0)
            throw EPYCException(QStringLiteral("Please select a match official"));
        if (matchId == 0)
            return;
        // The number typed in the box counts for the limit even though it has not been saved yet.
        const AllocationResult result = AllocateMatchOfficial(connection_, matchId, candidate, requiredNow());
        // When the match is full the focus goes to the number of officials, where the limit can be
        // raised before trying again.
        if (result.outcome == AllocationCheck::Full) {
            if (QWidget *box = requiredBox())
                box->setFocus();
            return;
        }
        if (result.outcome != AllocationCheck::Allowed)
            return;
        // The match list is read again for its count of officials, staying on the same match.
        loadMatches(matchId);
        // Makes the new allocation the current row by its full key, because EditTypeClick works on
        // whichever row is current.
        loadAllocations({matchId, candidate.kind, result.umpireNo});
        EditTypeClick(true);
    });
}

// Edits the current allocation's type and pay. In add mode the right to edit is not asked for, as
// AllocateClick has already checked the right to add.
void TUpdateUmpiresForm::EditTypeClick(bool addMode)
{
    RunCommand(OfficialDataWork, [&] {
        if (!addMode)
            CheckWrite(NoArea, wkEdit);
        if (!allocations_.isOpen() || allocations_.isEmpty())
            return;
        // Kept now, because the reload at the end has to find the row again.
        const QString name = allocations_.value(QStringLiteral("OFFICIALNAME")).toString();
        allocations_.edit();
        {
            // The block ends the form, and with it the editors bound to the row, before the row is
            // saved.
            TUmpireTypeForm form(connection_, this);
            // A new default type shows in the members' grid, so that is read again on the same
            // member; with teams or clubs on show there is nothing to refresh.
            form.DefaultTypeChanged = [this](int memberId) {
                if (kind_ == OfficialMember)
                    loadMembers(memberId);
            };
            form.OpenFormWith(allocations_, sportId(), addMode, name);
            form.SetAddMode(addMode);
            // The result is not looked at: Cancel has restored the old type and pay, so the row
            // can be saved in either case.
            form.exec();
        }
        // A failed save can leave the row in edit; it is cancelled so that the reload starts from
        // a browsing data set.
        if (!SaveDataSet(allocations_, QStringLiteral("adding this match official"), true) &&
            allocations_.state() != db::DataSetState::Browse)
            allocations_.cancel();
        loadAllocations({name});
    });
}

// Asks before deleting, then reads the matches and allocations again.
void TUpdateUmpiresForm::RemoveClick()
{
    RunCommand(OfficialDataWork, [this] {
        CheckWrite(NoArea, wkDelete);
        if (!allocations_.isOpen() || allocations_.isEmpty())
            return;
        const QString name = allocations_.value(QStringLiteral("OFFICIALNAME")).toString();
        if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to remove %1 from the game?").arg(name)))
            return;
        // Read before the delete and the reloads, which can change the current row.
        const int matchId = allocations_.value(QStringLiteral("MATCHID")).toInt();
        try {
            RemoveMatchOfficial(connection_, matchId, allocations_.value(QStringLiteral("UMPIRESTYLE")).toInt(),
                                allocations_.value(QStringLiteral("UMPIRENO")).toInt());
        } catch (const db::DbError &e) {
            ui::dialogs().message(
                QStringLiteral("An error has occurred in deleting this match official, the message is ") + e.message(),
                ui::Icon::Error);
        }
        loadMatches(matchId);
        loadAllocations();
    });
}

void TUpdateUmpiresForm::DefaultPaymentsClick()
{
    RunCommand(OfficialDataWork, [this] {
        CheckWrite(NoArea, wkEdit);
        // The rates window is opened as its own command and not called directly, although this
        // window has just checked the right to edit.
        OpenAsMainCommand(MainCommand::UmpirePaymentsClick, [this] { OpenUmpirePayments(connection_, this); });
        // An invalid value stands for no current allocation and leads to an empty list, with which
        // loadAllocations looks for no row.
        const QVariant keep = allocations_.isEmpty() ? QVariant() : allocations_.value(QStringLiteral("OFFICIALNAME"));
        loadAllocations(keep.isValid() ? QVariantList{keep} : QVariantList{});
    });
}

void TUpdateUmpiresForm::ScheduleClick(bool allDates)
{
    RunCommand(OfficialDataWork, [&] {
        const OfficialCandidate c = CurrentCandidate();
        if (c.id == 0)
            return;
        // The schedule is for the day of the current match; today is used only when no match is
        // listed.
        const QDate day = matches_.isEmpty() ? QDate::currentDate() : matches_.value(QStringLiteral("MATCH_DATE")).toDate();
        // The kind is fixed because the menu that leads here belongs to the members' grid.
        ShowInfoText(fixtures::MatchOfficialScheduleText(connection_, OfficialMember,
                                                         day.toString(QStringLiteral("dd/MM/yyyy")), c.name, c.id,
                                                         allDates));
    });
}

void TUpdateUmpiresForm::EditOfficialClick()
{
    RunCommand(OfficialDataWork, [this] {
        const OfficialCandidate c = CurrentCandidate();
        if (c.id == 0)
            return;
        // Changing a member needs the right to edit players, not the general right the allocation
        // commands ask for.
        CheckWrite(raPlayers, wkEdit);
        ShowMemberForm(c.id, true);
        // Read again even if nothing was changed, staying on the same member.
        loadMembers(c.id);
    });
}

// Creates a member as a match official and selects him in the list. If the member window is not
// accepted, the list is left as it was.
void TUpdateUmpiresForm::AddNewOfficialClick()
{
    RunCommand(OfficialDataWork, [this] {
        CheckWrite(NoArea, wkAdd);
        int memberId = 0;
        {
            // The block destroys the member window before the candidates are read again.
            TMemberForm form(this);
            NewMemberSettings settings;
            db::readOnly(connection_, [&](db::Transaction &tr) { ReadNewMemberSettings(tr, settings); });
            // The new official is an official of the season whose officials
            // this window lists (the registration season without a competition).
            const QVariant season = comps_.isOpen() && !comps_.isEmpty() ? comps_.value(QStringLiteral("SEASON_ID_NEW"))
                                                                         : QVariant();
            // A null or missing season converts to 0 and so falls back to the registration season;
            // season 14 on the competition is used as it is.
            settings.RegistrationSeasonID = season.toInt() > 0 ? season.toInt() : Globals().Idctrl.NewRegSeasonID;
            // Has to be set before InitNewMemberRecord, which builds the new record from these
            // settings.
            settings.MatchOfficialMode = true;
            InitNewMemberRecord(form.NewMember, settings);
            form.OfferAddAnother = false;
            // The id is kept from here because the form no longer exists when the list is
            // reloaded.
            memberId = form.OpenMember(-9999);
            if (form.exec() != QDialog::Accepted)
                return;
        }
        loadMembers(memberId);
    });
}

void TUpdateUmpiresForm::CloseClick() { accept(); }

// Qt's accept and reject both end in done, so the Close button and the Escape key pass through the
// same save.
void TUpdateUmpiresForm::done(int result)
{
    // A changed number of officials required is kept when the window closes too.
    bool saved = false;
    // Two things keep the window open: a failure during the save, for which RunCommand returns
    // false, and a number that saveRequired refused.
    if (!RunCommand(QStringLiteral("updating competition information"), [&] { saved = saveRequired(); }) || !saved)
        return;
    // Stored only once the window is certain to close, and under the key that buildMatchGrid
    // restores from.
    if (MatchGrid)
        SaveGridLayout(MatchGrid, kMatchGridKey, kMatchGridName);
    Form::done(result);
}

// Both ids have to be set before exec, because the first show starts the loading that reads them.
// A matchId above 0 limits the window to that match; 0 lists all matches the query gives for the
// competition.
void ShowMatchOfficialAllocation(db::Connection &connection, int compId, int matchId, QWidget *parent)
{
    TUpdateUmpiresForm form(connection, parent);
    form.CompID = compId;
    form.MatchID = matchId;
    form.exec();
}

} // namespace pennant::organisation
