/*
 * Lists the people who can be registered for one team, narrowed by the filter boxes, and registers
 * the selected rows one by one. A launcher at the end builds the form, sets where it was opened
 * from and calls OpenFormWith, which presets the filters from the competition's rules and loads
 * the list; the form is then run modally, and its first showing fills the labels. A choice in a
 * filter box rebuilds the query from the boxes' state. Registering checks each player against the
 * same rules, writes the registration, then refreshes the window that opened this one.
 */
#include "results/forms/RegisterPlayerForm2.h"

#include "members/forms/AddMemberWizardForm.h"

#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/RecordNames.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "platform/ui/WaitCursor.h"

#include <platform/db/DbError.h>
#include <platform/db/Statements.h>
#include <platform/db/UpperCase.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/sys/MessageText.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/GridLayout.h>

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::results {

namespace {

// FormShow restores the grid layout and done() saves it under this key and name, so both calls
// must go on using the same pair or a saved layout is not found again.
const QString GridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\RegisterPlayerFormGrid");
const QString GridLayoutName = QStringLiteral("Register Player Grid Layout");

// The values are positions in AgeFilter, so they must follow the order in which the constructor
// adds the texts. The blank entry has to stay last: OpenFormWith removes it and puts it back, and
// taking out an earlier one would shift the positions after it.
enum AgeItem { NoAgeFilter = 0, MinimumAgeItem = 1, MaximumAgeItem = 2, BlankAgeItem = 3 };

// Shared by the record status and player status boxes. currentFilter passes on the position chosen
// and OpenFormWith selects by TCandidateFilter constants, so the order of the texts must agree
// with those constants.
QComboBox *statusBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->addItems({QStringLiteral("Active and Inactive"), QStringLiteral("Active Only"),
                   QStringLiteral("Inactive Only")});
    return box;
}

// Only the letter T counts, after trimming and in either case: " t " is true, while "Y", "1", an
// empty text and null are false.
bool isTrue(const QVariant &v)
{
    return v.toString().trimmed().toUpper() == QLatin1String("T");
}

// A command shows its refusal, or any other failure, in an error box.
const CommandFailures Failures{.shows = CommandShows::Everything};

} // namespace

// Builds the widgets and connections but opens no query. The season and age group selects are
// fixed and set here; the player list and the team's registrations depend on the ids from
// OpenFormWith, so they get their SQL in LoadPlayers and FormShow.
TRegisterPlayerForm2::TRegisterPlayerForm2(db::Connection &connection, QWidget *parent)
    : Form(parent), conn_(connection), players_(connection, db::TransactionOptions::readOnlyCommitted()),
      regPlay_(connection, db::TransactionOptions::readOnlyCommitted()),
      seasons_(connection, db::TransactionOptions::readOnlyCommitted()),
      ageGroups_(connection, db::TransactionOptions::readOnlyCommitted())
{
    setObjectName(QStringLiteral("RegisterPlayerForm2"));
    setWindowTitle(QStringLiteral("Register a Player"));
    // None of the four data sets is written through. Registrations go through RegisterPlayer on
    // the connection, after which the data sets have to be refreshed to show them.
    for (db::DataSet *d : {&players_, &regPlay_, &seasons_, &ageGroups_})
        d->setUpdateMode(db::UpdateMode::ReadOnly);
    // "Record Active" shows the member's record status as a tick.
    players_.setCalculatedFields(
        {QStringLiteral("RECORDACTIVE")},
        [](db::CalcRow &r) {
            // Only status 1 gives a tick. A null status converts to 0 and so shows as not active.
            r.setValue(QStringLiteral("RECORDACTIVE"), r.value(QStringLiteral("RECSTATUS")).toInt() == 1
                                                           ? QStringLiteral("T")
                                                           : QStringLiteral("F"));
        },
        db::FieldType::VarChar, 1);
    seasons_.setSelectSql(RegistrationSeasonsSelect());
    ageGroups_.setSelectSql(RegistrationAgeGroupsSelect());

    auto *layout = new QVBoxLayout(this);
    auto *labels = new QHBoxLayout;
    TeamLabel = new QLabel(this);
    TeamLabel->setObjectName(QStringLiteral("TeamLabel"));
    CompLabel = new QLabel(this);
    CompLabel->setObjectName(QStringLiteral("CompLabel"));
    labels->addWidget(new QLabel(QStringLiteral("Team:"), this));
    labels->addWidget(TeamLabel);
    labels->addSpacing(20);
    labels->addWidget(new QLabel(QStringLiteral("Competition:"), this));
    labels->addWidget(CompLabel);
    labels->addStretch();
    layout->addLayout(labels);

    auto *filters = new QGridLayout;
    SexFilter = new QComboBox(this);
    // The positions are used as TCandidateFilter's sex values, both when OpenFormWith presets the
    // box and when currentFilter reads it, so the order must not change on its own.
    SexFilter->addItems({QStringLiteral("No Sex Filter"), QStringLiteral("Male"), QStringLiteral("Female")});
    RecordStatusFilter = statusBox(this);
    PlayerStatusFilter = statusBox(this);
    AgeFilter = new QComboBox(this);
    // The last, empty entry stands for a competition where both age limits are compulsory. The two
    // "Unused" texts are replaced by OpenFormWith when the competition sets a limit.
    AgeFilter->addItems({QStringLiteral("No Age Filter"), QStringLiteral("Minimum Age Unused"),
                         QStringLiteral("Maximum Age Unused"), QString()});
    SeasonFilter = new QComboBox(this);
    AgeGroupFilter = new QComboBox(this);
    const std::pair<const char *, QComboBox *> boxes[] = {
        {"Sex:", SexFilter},       {"Record Status:", RecordStatusFilter}, {"Player Status:", PlayerStatusFilter},
        {"Age:", AgeFilter},       {"Season:", SeasonFilter},              {"Age Group:", AgeGroupFilter}};
    int i = 0;
    // The activated signal comes only from a choice by the user, not from setCurrentIndex. That
    // lets OpenFormWith preset several boxes in turn and load the list once at the end.
    for (const auto &[caption, box] : boxes) {
        // Three boxes to a line, each with its caption in the grid row above it. Season has i = 4:
        // 4 / 3 * 2 = 2 and 4 % 3 = 1, so its caption is in row 2, column 1 and its box in row 3
        // below.
        filters->addWidget(new QLabel(QString::fromLatin1(caption), this), i / 3 * 2, i % 3);
        filters->addWidget(box, i / 3 * 2 + 1, i % 3);
        // Choosing in any filter list loads the list anew.
        connect(box, &QComboBox::activated, this, [this] { RunCommand(Failures, [this] { LoadPlayers(); }); });
        ++i;
    }
    layout->addLayout(filters);

    auto *search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search:"), this));
    SearchBox = new QLineEdit(this);
    search->addWidget(SearchBox);
    layout->addLayout(search);
    connect(SearchBox, &QLineEdit::textChanged, this, [this](const QString &t) { Search(t); });

    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("RegisterPlayerGrid"));
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->setVisible(false);
    model_ = new ui::DataSetModel(players_,
                                  {{"PLAYER_ID", "Player ID", ui::FieldKind::Number, {}, 0},
                                   {"SURNAME", "Surname"},
                                   {"FIRST_NAME", "First Name"},
                                   {"DATE_OF_BIRTH", "Date of Birth", ui::FieldKind::Date},
                                   {"LAST_RECD_GAME", "Last Recd Game", ui::FieldKind::Date},
                                   {"SEX", "Sex"},
                                   {"RECORDACTIVE", "Record Active", ui::FieldKind::Check},
                                   {"PLAYER_ACTIVE", "Player Active", ui::FieldKind::Check},
                                   {"ON_PERMIT", "On Permit", ui::FieldKind::Check},
                                   {"PERMITCLUBNAME", "On Permit From"},
                                   {"SUSPENDED_FROM", "Suspended From", ui::FieldKind::Date}},
                                  this);
    Grid->setModel(model_);
    layout->addWidget(Grid, 1);
    // setModel gives the view a new selection model, so this connection has to come after it; made
    // earlier, it would not hear of selections in the player list.
    connect(Grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateSelectedCount(); });
    // A double click takes the same path as the button, so it acts on every selected row and not
    // just on the one under the mouse.
    connect(Grid, &QTableView::doubleClicked, this, [this] { RegisterSelected(); });
    Grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *selectAll = new QAction(QStringLiteral("Select All"), Grid);
    Grid->addAction(selectAll);
    connect(selectAll, &QAction::triggered, this, [this] { SelectAll(); });

    auto *bottom = new QHBoxLayout;
    SelectedLabel = new QLabel(QStringLiteral("0 selected"), this);
    CountLabel = new QLabel(this);
    RegisterButton = new QPushButton(QStringLiteral("Register Selected Players"), this);
    AddMemberButton = new QPushButton(QStringLiteral("Add new member"), this);
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    bottom->addWidget(SelectedLabel);
    bottom->addWidget(CountLabel);
    bottom->addStretch();
    for (QPushButton *b : {RegisterButton, AddMemberButton, CloseButton, HelpButton})
        bottom->addWidget(b);
    layout->addLayout(bottom);
    connect(RegisterButton, &QPushButton::clicked, this, [this] { RegisterSelected(); });
    connect(AddMemberButton, &QPushButton::clicked, this, [this] { AddNewMemberClick(); });
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, [this] { helpRequested(); });

    registerDataSet(QStringLiteral("PlayerQuery"), players_);
    registerDataSet(QStringLiteral("RegPlayQuery"), regPlay_);
    registerDataSet(QStringLiteral("SeasonQuery"), seasons_);
    registerDataSet(QStringLiteral("AgeGroupQuery"), ageGroups_);
}

TRegisterPlayerForm2::~TRegisterPlayerForm2()
{
    // players_ is a member and is destroyed before the child widgets, which the QObject base
    // deletes later. Detaching the model first keeps the grid from reading rows of a data set that
    // no longer exists.
    Grid->setModel(nullptr);
}

// Selects the entry whose data is the id, or else the entry holding -1. When the box has neither,
// findData gives -1 and nothing is selected, which currentFilter also reads as -1.
void TRegisterPlayerForm2::selectComboData(QComboBox *box, int id)
{
    const int index = box->findData(id);
    box->setCurrentIndex(index >= 0 ? index : box->findData(-1));
}

void TRegisterPlayerForm2::loadLists()
{
    // In both selects the first column is the id, kept as the item's data, and the second is the
    // name shown. Refilling loses the former choice and makes the first item current, so the
    // caller must select the right entry afterwards.
    const std::pair<db::DataSet *, QComboBox *> lists[] = {{&seasons_, SeasonFilter}, {&ageGroups_, AgeGroupFilter}};
    for (const auto &[data, box] : lists) {
        RefreshDataSet(*data, false);
        box->clear();
        for (int r = 0; r < data->recordCount(); ++r)
            box->addItem(data->value(r, 1).toString().trimmed(), data->value(r, 0).toInt());
    }
}

// Must run before the form is shown, because FormShow reads the ids stored here. The state of a
// former opening is reset first, so that a branch which sets nothing leaves no season, sport or
// match date behind.
void TRegisterPlayerForm2::OpenFormWith(int clubId, int compId, int teamId, int matchId)
{
    ClubID = clubId;
    CompID = compId;
    TeamID = teamId;
    MatchID = matchId;
    MatchDate = QDate();
    anyMembershipStatus_ = false;
    seasonId_ = ageGroupId_ = -1;
    SportID = 0;
    loadLists();
    rules_ = ReadCompetitionRules(conn_, compId);
    // An earlier call may have removed the blank entry. It is put back first so that all four
    // AgeItem positions exist for the code below.
    while (AgeFilter->count() < 4)
        AgeFilter->addItem(QString());
    // Without a competition there are no age limits to offer, so the box is fixed on "No Age
    // Filter". Season and age group stay at -1, and the match date stays invalid.
    if (compId < 1 || !rules_.hasCompetition) {
        AgeFilter->setCurrentIndex(NoAgeFilter);
        AgeFilter->setEnabled(false);
        AgeFilter->removeItem(BlankAgeItem);
    } else {
        const TRegistrationStart start = ReadRegistrationStart(conn_, compId, matchId);
        seasonId_ = start.seasonId;
        ageGroupId_ = start.ageGroupId;
        if (start.matchDate.isValid())
            MatchDate = start.matchDate;
        // This one flag sets three things: when it is true both status boxes start on active only;
        // when it is false they start on both and the membership status restriction is lifted too,
        // so people who are inactive today are not hidden. The user can still change the boxes,
        // but not the membership setting.
        const bool current = start.current;
        RecordStatusFilter->setCurrentIndex(current ? TCandidateFilter::ActiveOnly : TCandidateFilter::Both);
        PlayerStatusFilter->setCurrentIndex(current ? TCandidateFilter::ActiveOnly : TCandidateFilter::Both);
        anyMembershipStatus_ = !current;
        // Only MEN and WOMEN preset the box. Any other text, including an empty one, leaves both
        // sexes in the list.
        const QString sex = rules_.sex.trimmed().toUpper();
        SexFilter->setCurrentIndex(sex == QLatin1String("MEN")     ? TCandidateFilter::Male
                                   : sex == QLatin1String("WOMEN") ? TCandidateFilter::Female
                                                                   : TCandidateFilter::AnySex);
        // A limit counts only when it has both an age and a valid date to measure it on. An age of
        // 18 without a date is shown as unused and cannot be compulsory.
        const bool hasMin = rules_.minAge != 0 && rules_.minAgeDate.isValid();
        const bool hasMax = rules_.maxAge != 0 && rules_.maxAgeDate.isValid();
        const auto dateText = [](const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); };
        AgeFilter->setItemText(MinimumAgeItem, hasMin ? QStringLiteral("Minimum Age (At least %1 on %2)")
                                                            .arg(rules_.minAge)
                                                            .arg(dateText(rules_.minAgeDate))
                                                      : QStringLiteral("Minimum Age Unused"));
        AgeFilter->setItemText(MaximumAgeItem, hasMax ? QStringLiteral("Maximum Age (No more than %1 on %2)")
                                                            .arg(rules_.maxAge)
                                                            .arg(dateText(rules_.maxAgeDate))
                                                      : QStringLiteral("Maximum Age Unused"));
        const bool minCompulsory = hasMin && isTrue(rules_.minAgeCompulsory);
        const bool maxCompulsory = hasMax && isTrue(rules_.maxAgeCompulsory);
        AgeFilter->setEnabled(true);
        AgeFilter->setCurrentIndex(NoAgeFilter);
        // The order matters, as the later choice wins. Only the minimum compulsory selects the
        // minimum, only the maximum selects the maximum, and both together end on the blank entry,
        // since the box can hold just one choice; currentFilter then sets neither birth date
        // bound.
        if (minCompulsory)
            AgeFilter->setCurrentIndex(MinimumAgeItem);
        if (maxCompulsory)
            AgeFilter->setCurrentIndex(MaximumAgeItem);
        if (minCompulsory && maxCompulsory)
            AgeFilter->setCurrentIndex(BlankAgeItem);
        else
            AgeFilter->removeItem(BlankAgeItem);
        SportID = start.sportId;
    }
    // The boxes must show the season and age group before the list loads, because currentFilter
    // reads the boxes and not seasonId_ or ageGroupId_.
    selectComboData(SeasonFilter, seasonId_);
    selectComboData(AgeGroupFilter, ageGroupId_);
    LoadPlayers();
}

// Gathers the query's conditions afresh from the boxes at each call, so a changed box needs no
// other bookkeeping than another LoadPlayers.
TCandidateFilter TRegisterPlayerForm2::currentFilter() const
{
    TCandidateFilter f;
    f.clubId = ClubID;
    f.compId = CompID;
    f.teamId = TeamID;
    f.matchDate = MatchDate;
    f.anyMembershipStatus = anyMembershipStatus_;
    f.recordStatus = RecordStatusFilter->currentIndex();
    f.playerStatus = PlayerStatusFilter->currentIndex();
    f.sex = SexFilter->currentIndex();
    // With nothing selected, currentData would convert to 0 and look like an id; -1 is the same
    // value that selectComboData falls back to.
    f.seasonId = SeasonFilter->currentIndex() >= 0 ? SeasonFilter->currentData().toInt() : -1;
    f.ageGroupId = AgeGroupFilter->currentIndex() >= 0 ? AgeGroupFilter->currentData().toInt() : -1;
    // The bounds run opposite to the ages: a minimum age sets the latest birth date allowed, a
    // maximum age the earliest. As the box holds one choice, at most one of the two is set.
    if (rules_.hasCompetition && AgeFilter->currentIndex() == MinimumAgeItem)
        f.bornOnOrBefore = AgeFilterBirthDate(rules_.minAge, rules_.minAgeDate);
    if (rules_.hasCompetition && AgeFilter->currentIndex() == MaximumAgeItem)
        f.bornOnOrAfter = AgeFilterBirthDate(rules_.maxAge, rules_.maxAgeDate);
    return f;
}

// The one way the list is loaded: on opening, after a filter choice, after registering and after
// adding a member.
void TRegisterPlayerForm2::LoadPlayers()
{
    const TSqlWithParams q = CandidateQuery(currentFilter());
    players_.close();
    players_.setSelectSql(q.sql);
    // Drops the values bound for the previous query, so that only the parameters of the new SQL
    // are set.
    players_.clearParams();
    for (auto it = q.params.cbegin(); it != q.params.cend(); ++it)
        players_.setParam(it.key(), it.value());
    players_.open();
    // A model reset clears the selection without sending selectionChanged, so the count is brought
    // up to date here and not left to the connection.
    updateSelectedCount();
    CountLabel->setText(sys::countOf(players_.recordCount(), QStringLiteral("available players")));
}

void TRegisterPlayerForm2::updateSelectedCount()
{
    const int n = Grid->selectionModel() ? int(Grid->selectionModel()->selectedRows().size()) : 0;
    SelectedLabel->setText(QString::number(n) + QStringLiteral(" selected"));
}

void TRegisterPlayerForm2::showEvent(QShowEvent *event)
{
    // Show events can come more than once in a window's life; the opening steps are meant for the
    // first only.
    if (!shown_)
        FormShow();
    Form::showEvent(event);
}

// The steps that need the ids, the context and the calling window, all of which the launchers set
// before exec().
void TRegisterPlayerForm2::FormShow()
{
    // Set before the work starts, so a failure part-way does not make the steps run again at the
    // next showing.
    shown_ = true;
    RestoreGridLayout(Grid, GridKey, GridLayoutName);
    const ui::WaitCursor hourglass;
    db::readOnly(conn_, [&](db::Transaction &tr) {
        // A caption given by the caller wins and saves the lookup. A team that is not found leaves
        // the label empty, while a competition that is not found keeps the text "No Competition".
        TeamLabel->setText(!TeamCaption.isEmpty() ? TeamCaption : TeamName(tr, TeamID).value_or(QString()));
        QString comp = QStringLiteral("No Competition");
        if (CompID >= 1)
            comp = CompetitionName(tr, CompID).value_or(comp);
        CompLabel->setText(comp);
    });
    regPlay_.close();
    // The flag chooses whether the select is limited to one competition. The CompID parameter
    // below is bound under the same condition, and the two must stay in step.
    regPlay_.setSelectSql(TeamRegistrationsSelect(CompID >= 1));
    if (CompID >= 1)
        regPlay_.setParam(QStringLiteral("CompID"), CompID);
    regPlay_.setParam(QStringLiteral("TeamID"), TeamID);
    regPlay_.open();
    // From a result window the team label is that side's page.
    if (IsEntryContext(Context) && EntryForm)
        TeamLabel->setText(EntryForm->pages()->tabText(TGeneralResultsForm::Players1Page + Context - 1));
    else if (IsScorecardContext(Context) && Scorecard)
        TeamLabel->setText(Scorecard->tabs()->tabText(Context == RegisterFromScorecard1 ? 2 : 3));
    // Needs the right to add members, and stays off for client 0002 whatever its rights are.
    AddMemberButton->setEnabled(Globals().ClientMemberRights.CanAdd && Globals().ClientID != QLatin1String("0002"));
    SearchBox->setFocus();
}

void TRegisterPlayerForm2::Search(const QString &text)
{
    // Clearing the box also lands here, for instance after a registration from a team, and leaves
    // the current row where it is. So does a text that matches no surname.
    if (text.isEmpty() || !players_.isOpen())
        return;
    // The list is sorted by surname: the first surname starting with the text.
    const int sf = players_.fieldIndex(QStringLiteral("SURNAME"));
    for (int r = 0; r < players_.recordCount(); ++r)
        if (db::upperCase(players_.value(r, sf).toString()).startsWith(db::upperCase(text))) {
            // Records count from 1 and model rows from 0, so row 4 is record 5. The grid's current
            // row is moved as well, which also selects it for the Register button.
            players_.setRecNo(r + 1);
            Grid->setCurrentIndex(model_->index(r, 0));
            return;
        }
}

void TRegisterPlayerForm2::SelectAll()
{
    Grid->selectAll();
    updateSelectedCount();
}

// Returns true only when a new registration was written. A refusal, a No to a question, a failure
// and a player who was registered already all give false, and RegisterSelected leaves them out of
// its count.
bool TRegisterPlayerForm2::RegisterIfEligible(int playerId)
{
    const TMemberFacts member = ReadMemberFacts(conn_, playerId);
    // The steps are taken in order, and the first refusal or No ends the attempt before anything
    // is written. Confirm and Ask differ only in the warning icon.
    for (const TEligibilityStep &step : EligibilityChecks(rules_, member, Context, MatchDate)) {
        switch (step.kind) {
        case TEligibilityStep::Confirm:
            if (!ui::dialogs().confirm(step.text))
                return false;
            break;
        case TEligibilityStep::Ask:
            if (!ui::dialogs().confirm(step.text, ui::Icon::Warning))
                return false;
            break;
        case TEligibilityStep::Refuse:
            ui::dialogs().message(step.text, ui::Icon::Warning);
            return false;
        }
    }
    const TRegistrationResult r = RegisterPlayer(conn_, {Context, playerId, CompID, TeamID, MatchID});
    // This failure comes back as a result and is shown here; one that is thrown goes to RunCommand
    // in RegisterSelected instead.
    if (r.outcome == RegistrationOutcome::Failed) {
        ui::dialogs().message(QStringLiteral("An error has occurred in registering this player, the message is ") +
                                  r.error,
                              ui::Icon::Error);
        return false;
    }
    // The registrations are opened by FormShow, so there is nothing to refresh before then. A
    // registration without a competition is looked up under competition 0, whatever value below 1
    // CompID holds.
    if (regPlay_.isOpen()) {
        RefreshDataSet(regPlay_, true);
        regPlay_.locate({QStringLiteral("PLAYER_ID"), QStringLiteral("COMP_ID"), QStringLiteral("TEAM_ID")},
                        {playerId, CompID >= 1 ? CompID : 0, TeamID});
    }
    // Tested after the refresh, so the player is still found among the registrations, but the
    // calling window is left alone.
    if (r.outcome == RegistrationOutcome::AlreadyRegistered)
        return false;
    if (Context == RegisterFromTeam) {
        SearchBox->clear();
        SearchBox->setFocus();
    } else if (IsEntryContext(Context) && EntryForm) {
        // The side's registered list shows him; he joins the line-up unless he is in it.
        const int side = Context;
        // Either path has to come before the lookup below, which expects the new player in the
        // side's registered list.
        if (EntryForm->lineup(side).isOpen())
            EntryForm->OpenRegisteredPlayers(side);
        else
            EntryForm->LoadTeamLineup(side, true);
        db::DataSet &reg = EntryForm->registeredPlayers(side);
        if (reg.locate(QStringLiteral("PLAYER_ID"), playerId)) {
            // Record numbers count from 1 and grid rows from 0. Both selectRow and
            // AddRegisteredPlayer are given the row, not the player's id.
            const int row = reg.recNo() - 1;
            if (QTableView *grid = EntryForm->registeredGrid(side))
                grid->selectRow(row);
            if (!EntryForm->lineup(side).locate(QStringLiteral("PLAYERID"), playerId))
                EntryForm->AddRegisteredPlayer(side, {row});
        }
    } else if (IsScorecardContext(Context) && Scorecard) {
        Scorecard->UpdatePlayers();
    }
    return true;
}

void TRegisterPlayerForm2::RegisterSelected()
{
    if (!players_.isOpen() || players_.isEmpty())
        return;
    // The ids are copied out before the first registration, so the loop does not depend on the
    // selection or on row numbers while dialogs are shown and other windows refresh.
    QList<int> ids;
    const int pf = players_.fieldIndex(QStringLiteral("PLAYER_ID"));
    for (const QModelIndex &i : Grid->selectionModel()->selectedRows())
        ids << players_.value(i.row(), pf).toInt();
    if (ids.isEmpty())
        return;
    // Registering adds data, from every window that opens this one.
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    int registered = 0;
    for (int id : ids) {
        // Starts as false for each player, so one whose command fails is not counted and the loop
        // goes on with the next. With five selected, one refused and one registered already, the
        // message says 3 of 5.
        bool ok = false;
        RunCommand(Failures, [&] { ok = RegisterIfEligible(id); });
        registered += ok ? 1 : 0;
    }
    ui::dialogs().message(QStringLiteral("%1 of %2 selected players have been registered.")
                              .arg(registered)
                              .arg(ids.size()));
    // Loaded once after the whole batch, so the rows do not change under the loop and
    // CandidateQuery decides again who is available.
    RunCommand(Failures, [this] { LoadPlayers(); });
}

void TRegisterPlayerForm2::AddNewMemberClick()
{
    RunCommand(Failures, [this] {
        // A result of 0 or less leaves the list and its selection as they are.
        if (AddMemberWithWizard(ClubID) > 0)
            LoadPlayers();
    });
}

void TRegisterPlayerForm2::done(int result)
{
    // QDialog's accept and reject both lead to done(), so the layout is saved here for either
    // result, while the grid is still in place.
    SaveGridLayout(Grid, GridKey, GridLayoutName);
    Form::done(result);
}

namespace {

void showRegistration(TRegisterPlayerForm2 &form)
{
    form.exec();
}

} // namespace

// The side number itself serves as Context: FormShow finds the tab at Players1Page + Context - 1,
// so side 2 gives the page after the first, and RegisterIfEligible uses it to pick the line-up.
// The form lives on the stack while exec() runs, so its pointer to the entry window is not kept
// longer.
void ShowRegisterPlayerForEntry(TGeneralResultsForm &entry, int side)
{
    RunCommand(Failures, [&] {
        TRegisterPlayerForm2 form(MaindataModule().MainFIBDatabase, &entry);
        form.Context = side;
        form.EntryForm = &entry;
        form.OpenFormWith(side == 1 ? entry.Club1ID : entry.Club2ID, entry.CompID,
                          side == 1 ? entry.Team1ID : entry.Team2ID, entry.MatchID);
        showRegistration(form);
    });
}

void ShowRegisterPlayerForScorecard(TCricketResultsForm &scorecard, int team)
{
    RunCommand(Failures, [&] {
        // When the innings cannot be posted, the registration window does not open.
        if (!scorecard.PostPlayerInnings())
            return;
        const TCricketMatch &m = scorecard.matchInfo();
        TRegisterPlayerForm2 form(MaindataModule().MainFIBDatabase, &scorecard);
        form.Context = team == 1 ? RegisterFromScorecard1 : RegisterFromScorecard2;
        form.Scorecard = &scorecard;
        form.OpenFormWith(team == 1 ? m.club1 : m.club2, m.compId, team == 1 ? m.team1 : m.team2, m.matchId);
        showRegistration(form);
    });
    // Outside the command, so the scorecard's players are refreshed also when the window was not
    // opened or the command failed.
    scorecard.UpdatePlayers();
}

// Opened from a team there is no calling window to refresh and no match, hence match id 0. The
// name passed in becomes the label, so FormShow does not look it up.
void ShowRegisterPlayerForTeam(int clubId, int compId, int teamId, const QString &teamName)
{
    RunCommand(Failures, [&] {
        TRegisterPlayerForm2 form(MaindataModule().MainFIBDatabase);
        form.Context = RegisterFromTeam;
        form.TeamCaption = teamName;
        form.OpenFormWith(clubId, compId, teamId, 0);
        showRegistration(form);
    });
}

} // namespace pennant::results
