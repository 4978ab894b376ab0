// The Teams tab of the competition form.
#include "competitions/forms/CompsFormTeams.h"
#include "core/Rights.h"
#include "core/CompetitionEntrants.h"

#include "competitions/CompFormQueries.h"
#include "competitions/CompGroups.h"
#include "competitions/Competitors.h"
#include "competitions/InsertTeams.h"
#include "competitions/forms/InsertTeamForm.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/Language.h>
#include <core/SqlHelpers.h>
#include <shell/forms/DataSetSaving.h>
#include <core/Terminology.h>
#include <fixtures/FixtureQueries.h>
#include <fixtures/CompetitionDialogs.h>
#include <fixtures/forms/CompetitorNumberForms.h>
#include <fixtures/CompetitorNumbers.h>
#include <platform/db/DbError.h>
#include <members/forms/MemberForm.h>
#include <organisation/TeamEntry.h>
#include <organisation/forms/TeamMovementForm.h>
#include <organisation/forms/TeamsForm.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace pennant::competitions {

using organisation::TTeamsForm;
using ui::FieldDef;
using ui::FieldKind;

namespace {

// The stage and level shown, those of every competition form of the run.
QChar &ViewStage = TCompsForm::ViewStage;
// These are references to the statics of TCompsForm, so a write here changes the stage for the
// other competition forms too and outlives this tab. ChooseStage is the one method in this file
// that writes them: the stage is a letter (N, I, P or F), and the level is 0 except for P, where
// it is at least 1.
int &ViewLevel = TCompsForm::ViewLevel;

} // namespace

// Each RunCommand of this tab gets these settings, so a failure is reported with the same wording
// and icon whichever button caused it.
CommandFailures CompFormFailures()
{
    return {.where = QStringLiteral("updating competition data"), .shows = CommandShows::Everything,
            .refusalIcon = ui::Icon::Warning};
}

// Prepares the three data sets but opens none. The competitor and available lists are read only:
// commands change the data through functions on conn_ and then have the lists reread by
// OpenTeamLists. poolRow_ is the one editable set and works on saveTr, not on conn_. The widgets
// come later from Build, which has to run before Refresh, as that uses the buttons unchecked.
TCompTeamsTab::TCompTeamsTab(TCompsForm &form, db::Connection &conn, db::Transaction &saveTr)
    : form_(form), conn_(conn), competitors_(conn), available_(conn), poolRow_(saveTr)
{
    poolRow_.setSelectSql(CompPoolStatement());
    // The key columns identify the pool row to write: the competition and the group number within
    // it.
    poolRow_.setUpdateTable(QStringLiteral("COMPGROUPS"), {QStringLiteral("COMPID"), QStringLiteral("GROUPNO")});
    poolRow_.setUpdateMode(db::UpdateMode::Edit);
    poolRow_.setCachedUpdates(true);
    competitors_.setUpdateMode(db::UpdateMode::ReadOnly);
    // Moving to another competitor moves the pool name box along, and followPoolRow first saves a
    // name typed for the previous pool.
    competitors_.afterScroll = [this](db::DataSet &) { followPoolRow(); };
    form.registerDataSet(QStringLiteral("CompetitorsQuery"), competitors_);
    available_.setUpdateMode(db::UpdateMode::ReadOnly);
    form.registerDataSet(QStringLiteral("AvailableQuery"), available_);
    // A function object, so the window can be replaced by another source of a member id. It gives
    // 0 when the window is not accepted, which AddNewMemberCompetitor takes as nothing to add.
    newMember = [this] {
        TMemberForm member(form_.window());
        member.OpenMember(-9999);
        // Its extra "OK and add" button stays hidden (the showing would show it again).
        QTimer::singleShot(0, &member, [&member] { member.okPlusButton()->hide(); });
        return member.exec() == QDialog::Accepted ? member.MemberID : 0;
    };
}

TCompTeamsTab::~TCompTeamsTab() = default;

// Creates the widgets and their connections; the stage menu stays empty until Refresh and the
// grids have no models until OpenTeamLists. form_.CompID has to be set by now, as the pool row is
// opened with it.
void TCompTeamsTab::Build()
{
    using K = FieldKind;
    auto *layout = form_.tabLayout(TCompsForm::TeamsTab);
    stageChoice_ = new QComboBox;
    layout->addWidget(stageChoice_);
    // The activated signal comes for a choice of the user and not for changes by code. Refresh can
    // therefore clear and refill the menu without choosing a stage by accident.
    connect(stageChoice_, &QComboBox::activated, this, [this](int index) {
        // The item data is the stage letter followed by the level: "P2" gives stage P and level 2,
        // "F0" gives stage F and level 0.
        const QString code = stageChoice_->itemData(index).toString();
        ChooseStage(code.at(0), code.mid(1).toInt());
    });
    auto *grids = new QHBoxLayout;
    competitorGrid_ = new QTableView;
    competitorGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    competitorGrid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    competitorGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    availableGrid_ = new QTableView;
    availableGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    availableGrid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    availableGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    availableGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(availableGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Competition Info and Edit Team read TEAM_ID from the current row, so a list without that
        // field gets no menu.
        if (!available_.isOpen() || available_.fieldIndex(QStringLiteral("TEAM_ID")) < 0)
            return;
        QMenu menu;
        // On an empty list just the two row commands are disabled. The sex filter stays usable, or
        // a filter that leaves no team could not be taken back.
        const bool rows = !available_.isEmpty();
        QAction *info = menu.addAction(QStringLiteral("Competition Info"));
        info->setEnabled(rows);
        connect(info, &QAction::triggered, this, &TCompTeamsTab::CompetitionInfoClick);
        QMenu *filter = menu.addMenu(QStringLiteral("Filter by Sex"));
        // "All" has no case of its own: FilterBySex turns a word other than the three sexes into
        // the empty filter.
        for (const QString &sex : {QStringLiteral("All"), QStringLiteral("Men"), QStringLiteral("Women"),
                                   QStringLiteral("Mixed")})
            connect(filter->addAction(sex), &QAction::triggered, this, [this, sex] { FilterBySex(sex); });
        QAction *edit = menu.addAction(QStringLiteral("&Edit Team"));
        edit->setEnabled(rows);
        connect(edit, &QAction::triggered, this, [this] {
            if (!AllowedWrite(NoArea, wkEdit))
                return;
            RunCommand(CompFormFailures(), [&] {
                // The team is opened with the competition looked up for it, not with that of the
                // form, since an available team is not yet an entrant here. EditButtonClick, which
                // works on entrants, passes form_.CompID instead.
                const int team = available_.value(QStringLiteral("TEAM_ID")).toInt();
                TTeamsForm::Open(conn_, TTeamsForm::ModeEdit, CompetitionOfTeam(conn_, team).toInt(), team, 1);
                OpenTeamLists();
                        });
        });
        // For a scrolling view Qt reports the position relative to the viewport, so it is the
        // viewport that maps it to the screen. Mapping from the grid would shift the menu by the
        // size of the headers.
        menu.exec(availableGrid_->viewport()->mapToGlobal(at));
    });
    // The stretch factors 9 and 11 share the width 45 to 55 between the competitors and the
    // available list.
    grids->addWidget(competitorGrid_, 9);
    auto *availableSide = new QVBoxLayout;
    availableSide->addWidget(availableGrid_, 1);
    availableSelected_ = new QLabel;
    availableSide->addWidget(availableSelected_);
    grids->addLayout(availableSide, 11);
    layout->addLayout(grids, 1);
    competitorBox_ = new QGroupBox(QStringLiteral("Teams"));
    registered_ = new QLabel(competitorBox_);
    (new QVBoxLayout(competitorBox_))->addWidget(registered_);
    layout->addWidget(competitorBox_);
    poolRow_.setParam(QStringLiteral("CompID"), form_.CompID);
    // Group -1 stands for no pool, as in followPoolRow. The set is opened with it so that the box
    // below can be bound before a competitor has been read.
    poolRow_.setParam(QStringLiteral("GroupNo"), -1);
    OpenDataSet(poolRow_);
    poolBox_ = form_.addBox(TCompsForm::TeamsTab, QStringLiteral("Pool Name"), {{"GROUPNAME", "Pool Name:", K::Text}},
                              &poolRow_);
    // Kept because followPoolRow has to submit the editor's text before it saves the row. Until
    // poolBox_ is set, followPoolRow returns at once.
    poolFields_ = poolBox_->findChild<ui::FieldBindings *>(QString(), Qt::FindDirectChildrenOnly);
    auto *row = new QHBoxLayout;
    // Stores each new button in the member passed by reference, since Refresh and OpenTeamLists
    // later enable, hide and label the buttons through those members.
    auto button = [&](QPushButton *&b, const char *caption, void (TCompTeamsTab::*slot)()) {
        b = new QPushButton(QString::fromUtf8(caption));
        row->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button(addButton_, "Add", &TCompTeamsTab::AddButtonClick);
    button(insertButton_, "Insert", &TCompTeamsTab::InsertButtonClick);
    button(editButton_, "Edit", &TCompTeamsTab::EditButtonClick);
    button(deleteButton_, "Delete", &TCompTeamsTab::DeleteButtonClick);
    button(renumberButton_, "Renumber", &TCompTeamsTab::RenumberButtonClick);
    button(poolButton_, "Assign Pools", &TCompTeamsTab::AssignPoolsClick);
    button(moveButton_, "Move", &TCompTeamsTab::MoveButtonClick);
    button(addPoolButton_, "Add Pool", &TCompTeamsTab::AddPoolClick);
    button(regradeButton_, "Regrade", &TCompTeamsTab::RegradeClick);
    layout->addLayout(row);
    connect(competitorGrid_, &QTableView::doubleClicked, this, [this] { EditButtonClick(); });
    // The first click of the double click has already selected the row, so the insert command
    // finds it among the selected ones.
    connect(availableGrid_, &QTableView::doubleClicked, this, [this] { InsertButtonClick(); });
}

// Sets up the tab for the style and the stage in view: menu, buttons and captions first, the lists
// last. That order matters, because OpenTeamLists narrows the state given to the Move button here
// by the number of competitors. Style 1 has a season and finals, style 3 has pools with
// promotional groups, and style 2 has no stages to choose from.
void TCompTeamsTab::Refresh(int style)
{
    regradeButton_->setEnabled(style == 1 && form_.compTrue(QStringLiteral("STARTED")) &&
                               !form_.compTrue(QStringLiteral("FINALS_DRAWN_UP")));
    // The stage menu of the Teams tab.
    stageChoice_->clear();
    // The data strings are in the form that ChooseStage's caller in Build takes apart. With style
    // 3 and INTERMEDIATELEVELS 2 the menu holds I0, P1, P2 and F0; more than nine levels still
    // give nine promotional groups.
    if (style == 1) {
        stageChoice_->addItem(QStringLiteral("Normal Season"), QStringLiteral("N0"));
        stageChoice_->addItem(QStringLiteral("Finals"), QStringLiteral("F0"));
    } else if (style == 3) {
        stageChoice_->addItem(QStringLiteral("Initial Groups"), QStringLiteral("I0"));
        for (int l = 1; l <= std::min(9, form_.compInt(QStringLiteral("INTERMEDIATELEVELS"))); ++l)
            stageChoice_->addItem(QStringLiteral("Promotional Group %1").arg(l), QStringLiteral("P%1").arg(l));
        stageChoice_->addItem(QStringLiteral("Final Group"), QStringLiteral("F0"));
    }
    stageChoice_->setVisible(style != 2);
    // Finds the item from the shared stage and level, for example "P" and 1 as "P1". If the menu
    // has no such item, findData gives -1 and the menu shows no choice; the stage in view is not
    // changed by that.
    stageChoice_->setCurrentIndex(stageChoice_->findData(QString(ViewStage) + QString::number(ViewLevel)));
    poolButton_->setVisible(style == 3);
    moveButton_->setVisible(style == 3);
    addPoolButton_->setVisible(style == 3);
    moveButton_->setEnabled((ViewStage == QLatin1Char('I') && !form_.compTrue(QStringLiteral("STARTED"))) ||
                            (ViewStage == QLatin1Char('P') &&
                             PoolStageMatchCount(conn_, form_.CompID) == 0));
    addButton_->setEnabled(ViewStage == QLatin1Char('I') || ViewStage == QLatin1Char('N'));
    addPoolButton_->setEnabled(ViewStage == QLatin1Char('I') || ViewStage == QLatin1Char('P'));
    const bool players = singlePlayers();
    form_.pages()->setTabText(TCompsForm::TeamsTab, players ? QStringLiteral("Players") : QStringLiteral("Teams"));
    // The competitor captions and hints (players or teams).
    const QString who = players ? QStringLiteral("player") : QStringLiteral("team");
    // Terms are replaced in whole sentences, so the player and team wordings pass through
    // ApplyTerminology after the right one has been put together.
    renumberButton_->setToolTip(ApplyTerminology(players ? QStringLiteral("Renumber the players")
                                                         : QStringLiteral("Renumber the teams")));
    addButton_->setToolTip(ApplyTerminology(QStringLiteral("Create a new %1 to add to this competition").arg(who)));
    insertButton_->setToolTip(ApplyTerminology(QStringLiteral("Insert an existing %1 into this competition").arg(who)));
    editButton_->setToolTip(ApplyTerminology(players ? QStringLiteral("Edit Player Details")
                                                     : QStringLiteral("Edit Teams Details/Add Players to team")));
    deleteButton_->setToolTip(ApplyTerminology(QStringLiteral("Remove this %1 from the competition").arg(who)));
    competitorBox_->setTitle(ApplyTerminology(players ? QStringLiteral("Players") : QStringLiteral("Teams")));
    OpenTeamLists();
}

// Decides the wording alone: captions, hints and the count line. The letter is compared in upper
// case, so "s" counts as singles too. For the kind of id in the list use singlesOfMembers, which
// also takes the style into account.
bool TCompTeamsTab::singlePlayers() const
{
    return form_.compInt(QStringLiteral("COMPETITORTYPE")) == 2 &&
           form_.compValue(QStringLiteral("SINGLESORDOUBLES")).toUpper() == QLatin1String("S");
}

// Tells what a COMPETITORID is: a member when true, a team when false. The list statement, the id
// field for inserting, the window for editing and the mode of the renumbering depend on it, so
// they have to ask this method and not singlePlayers.
bool TCompTeamsTab::singlesOfMembers() const
{
    return !EntrantsAreTeams(form_.CompStyle, form_.compInt(QStringLiteral("COMPETITORTYPE")),
                             form_.compValue(QStringLiteral("SINGLESORDOUBLES")));
}

// Rereads both lists, gives the grids new models and brings the counts and buttons in line. Before
// Build there is no grid and it does nothing. Selection and current row do not survive, so a
// caller that wants its row back locates it afterwards, as EditButtonClick does.
void TCompTeamsTab::OpenTeamLists()
{
    if (!competitorGrid_)
        return;
    const QChar stage = ViewStage;
    if (stage == QLatin1Char('I') || stage == QLatin1Char('N')) {
        // The stored count is compared with the entrants really listed. With 8 listed and
        // TEAMS_REGISTERED at 7, the block below writes the count and rereads the record; it also
        // runs when more are listed than NUM_TEAMS allows.
        const int listed = int(StageCompetitors(conn_, form_.CompID, stage, ViewLevel).size());
        // The count is put right by a user who may edit; for the others
        // the competition is only shown.
        if ((listed != form_.compInt(QStringLiteral("TEAMS_REGISTERED")) || listed > form_.compInt(QStringLiteral("NUM_TEAMS"))) &&
            MayWrite(NoArea, wkEdit)) {
            // Typed values are committed first, since reopening the record would drop them. If
            // that fails, the count stays as it is and the lists below are still read.
            if (form_.commitComp(QStringLiteral("updating registered teams"))) {
                SyncRegisteredCount(conn_, form_.CompID, stage);
                form_.reopenComp();
            }
        }
    }
    const bool pools = form_.CompStyle == 3;
    const TCompFormStatement competitorList =
        CompetitorListStatement(form_.CompID, singlesOfMembers(), stage, ViewLevel, pools);
    // Statement and parameters change with stage and style, so the set is closed and the
    // parameters of the last statement are cleared before the new ones go in.
    competitors_.close();
    competitors_.setSelectSql(competitorList.sql);
    competitors_.clearParams();
    for (auto it = competitorList.params.cbegin(); it != competitorList.params.cend(); ++it)
        competitors_.setParam(it.key(), it.value());
    OpenDataSet(competitors_);
    // With an empty list this asks for group -1, which hides the pool name box.
    followPoolRow();
    const bool players = singlesOfMembers();
    QList<FieldDef> columns{{"COMPETITORNO", "Cmp No"},
                            {pools ? "NAMEANDCLUB" : "NAME", pools ? "Competitor Name" : (players ? "Player Name" : "Team Name")}};
    if (pools)
        columns << FieldDef("POOLNAME", "Pool") << FieldDef("GROUPCOMPETITORNO", "Grp Cmp No");
    if (form_.CompStyle == 2)
        columns << FieldDef("SEEDNO", "Seed  No");
    // The old model is deleted after the grid has let go of it. It is a child of the grid, so
    // without the delete one more model would stay in memory after each reading.
    auto *oldModel = competitorGrid_->model();
    competitorGrid_->setModel(new ui::DataSetModel(competitors_, columns, competitorGrid_));
    delete oldModel;
    // Column 2 is the seed number, directly after the two basic columns; the pool columns belong
    // to style 3 and cannot be in between.
    if (form_.CompStyle == 2)
        competitorGrid_->setColumnWidth(2, 45);
    // The focused row of the grid is the current competitor of the commands.
    connect(competitorGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Grid rows count from 0 and records from 1, so row 0 is record 1. The comparison
                // skips a move to the record that is already current, and with it a needless
                // scroll of the data set.
                if (current.isValid() && current.row() + 1 != competitors_.recNo())
                    competitors_.setRecNo(current.row() + 1);
            });

    // Available teams or members (stages I and N of knockouts and pools).
    TCompFormStatement available;
    QList<FieldDef> availableColumns;
    // Style 1 gets no list in its normal season: the statement stays empty, the grid is hidden,
    // and Insert opens a window of its own. Its finals do take the branch for promotion
    // candidates.
    if (form_.CompStyle != 1 && (stage == QLatin1Char('I') || stage == QLatin1Char('N'))) {
        if (players) {
            available = AvailableMembersStatement(form_.CompID, form_.compValue(QStringLiteral("SEX")));
            availableColumns = {{"SURNAME", "Surname"}, {"FIRST_NAME", "First Name"}, {"DATE_OF_BIRTH", "Date of Birth"},
                                {"SEX", "Sex"}, {"PLAYER_ID", "ID"}};
        } else {
            TAvailableTeamsFilter filter;
            // Inactive teams are offered just when the competition itself has RECSTATUS 0.
            filter.inactiveToo = form_.compInt(QStringLiteral("RECSTATUS")) == 0;
            filter.playerTeams = form_.compInt(QStringLiteral("COMPETITORTYPE")) == 2;
            filter.doubles = form_.compValue(QStringLiteral("SINGLESORDOUBLES")).toUpper() == QLatin1String("D");
            // One of the three fixed values of the popup (FilterBySex admits no other).
            filter.sex = sexFilter_;
            available = AvailableTeamsStatement(form_.CompID, filter, InterfaceLanguageCode());
            availableColumns = {{"TEAM_NAME", "Team Name"}, {"CLUB_NAME", "Club Name"}, {"TEAM_ID", "Team ID"},
                                {"SEX", "Sex"},             {"ALTERNATE_ID", "Alternate ID"}, {"TEAMCODE", "Team Code"},
                                {"TEAMLEVELNAME", "Team Level"}, {"NICKNAME", "NIckName"}};
        }
    } else if (stage == QLatin1Char('F') || stage == QLatin1Char('P')) {
        // Promotion candidates: the source stage's ladder at its last round.
        available = PromotionCandidatesStatement(form_.CompID, form_.CompStyle, stage == QLatin1Char('F'),
                                                 form_.compInt(QStringLiteral("INTERMEDIATELEVELS")), ViewLevel);
        // COMPETITORID is not among the columns shown, but InsertButtonClick reads it from the
        // data set for the selected rows, so the statement has to supply it.
        availableColumns = {{"NAME", "Name"}, {"GROUPNO", "Group"}, {"POSN", "Posn"}, {"WON", "Won"}, {"LOST", "Lost"},
                            {"DRAWN", "Drawn"}, {"PERCENTAGE", "Percentage"}, {"POINTS", "Points"}};
    }
    // Closed even if no new list follows, because the popup menu and CompetitionInfoClick take a
    // closed set as the sign that there is nothing to work on.
    available_.close();
    auto *oldAvailable = availableGrid_->model();
    if (!available.sql.isEmpty()) {
        available_.setSelectSql(available.sql);
        available_.clearParams();  // those of the list shown before
        for (auto it = available.params.cbegin(); it != available.params.cend(); ++it)
            available_.setParam(it.key(), it.value());
        OpenDataSet(available_);
        availableGrid_->setModel(new ui::DataSetModel(available_, availableColumns, availableGrid_));
        // Setting a model gives the view a new selection model, so both connections have to be
        // made again at each reading.
        connect(availableGrid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this](const QModelIndex &current) {
                    if (current.isValid() && current.row() + 1 != available_.recNo())
                        available_.setRecNo(current.row() + 1);
                });
        connect(availableGrid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            const qsizetype n = availableGrid_->selectionModel()->selectedRows().size();
            // The number is put in after the terms have been replaced, so the translation sees the
            // same fixed text whatever the count.
            availableSelected_->setText(ApplyTerminology(QStringLiteral("%1 selected")).arg(n));
        });
    } else {
        availableGrid_->setModel(nullptr);
    }
    // This may be null, when the last reading had no list; deleting null does nothing. The view
    // already has its new model or none.
    delete oldAvailable;
    availableGrid_->setVisible(!available.sql.isEmpty());
    availableSelected_->setVisible(!available.sql.isEmpty());
    // Set by hand because the new model starts without a selection and no selectionChanged signal
    // comes to correct the old number.
    availableSelected_->setText(ApplyTerminology(QStringLiteral("%1 selected")).arg(0));
    const int listed = competitors_.recordCount();
    const bool singles = singlePlayers();
    // Shows what is listed against what the stage wants, for example "Registered Teams: 6, Teams
    // Required: 8" before terms are replaced.
    registered_->setText(QStringLiteral("%1: %2, %3: %4")
                             .arg(ApplyTerminology(singles ? QStringLiteral("Registered Players")
                                                           : QStringLiteral("Registered Teams")))
                             .arg(listed)
                             .arg(ApplyTerminology(singles ? QStringLiteral("Players Required")
                                                           : QStringLiteral("Teams Required")))
                             .arg(RequiredCompetitorCount(conn_, form_.CompID, stage, ViewLevel)));
    deleteButton_->setEnabled(listed > 0);
    // Can take away the permission Refresh has worked out from the stage, but not give it. Once
    // switched off here for an empty list, the button comes back with the next Refresh.
    moveButton_->setEnabled(moveButton_->isEnabled() && listed > 0);
    renumberButton_->setEnabled(listed > 0);
    // The knockout view depends on the competitors just read: in style 2 at each stage, in style 3
    // for the final group alone.
    if (form_.CompStyle == 2 || (form_.CompStyle == 3 && stage == QLatin1Char('F')))
        form_.refreshKnockout();
}

// Picks the stage that fits the progress of the competition and shows it through ChooseStage. The
// typed values are committed first, as the answers come from the stored data; if that fails, the
// stage in view stays. The result is I, P or F, never N.
void TCompTeamsTab::ChooseStageForTab()
{
    if (!form_.commitComp(QStringLiteral("updating competition information")))
        return;
    const bool levels = form_.compInt(QStringLiteral("INTERMEDIATELEVELS")) > 0;
    QChar stage = QLatin1Char('I');
    int level = 0;
    // Tested from the end of the competition backwards, so the latest stage reached wins. With
    // INTERMEDIATELEVELS 2, the competition started, the check with 0 complete and that with 1
    // not, the result is P at level 1. Without levels the check with 0 alone decides between F and
    // I.
    if (form_.compTrue(QStringLiteral("FINALS_DRAWN_UP")))
        stage = QLatin1Char('F');
    else if (!levels)
        stage = fixtures::IsStageComplete(conn_, form_.CompID, 0) ? QLatin1Char('F') : QLatin1Char('I');
    else if (fixtures::IsStageComplete(conn_, form_.CompID, 1))
        stage = QLatin1Char('F');
    else if (form_.compTrue(QStringLiteral("STARTED")) && fixtures::IsStageComplete(conn_, form_.CompID, 0)) {
        stage = QLatin1Char('P');
        // The first promotional group is shown even if there are more; the others are reached with
        // the stage menu.
        level = 1;
    }
    ChooseStage(stage, level);
}

// Moves the pool name row to the pool of the current competitor, saving what was typed for the
// previous one. It is called when the competitor list scrolls and after each reading of it.
void TCompTeamsTab::followPoolRow()
{
    if (!poolBox_)
        return;
    if (poolRow_.isOpen() && poolRow_.state() == db::DataSetState::Edit) {
        // Brings the text from the editor into the row. Without it the save would miss a name
        // still being typed.
        poolFields_->submit();
        // A pool row that could not be written stays in edit with what was
        // typed (the error was shown): the form does not move to another one.
        if (!SaveDataSet(poolRow_, QStringLiteral("updating group information"), true))
            return;
    }
    const int group = competitors_.isOpen() && !competitors_.isEmpty()
        ? competitors_.value(QStringLiteral("GROUPNO")).toInt()
        : -1;
    poolRow_.close();
    poolRow_.setParam(QStringLiteral("CompID"), form_.CompID);
    poolRow_.setParam(QStringLiteral("GroupNo"), group);
    OpenDataSet(poolRow_);
    // Put into edit at once, so the name can be typed directly and the next call knows from the
    // Edit state that there is a row to save.
    if (!poolRow_.isEmpty())
        poolRow_.edit();
    // The box needs both a current competitor and a stored row for its group; a group without a
    // row in COMPGROUPS shows none.
    poolBox_->setHidden(!(group != -1 && !poolRow_.isEmpty()));
}

void TCompTeamsTab::FilterBySex(const QString &sex)
{
    // Words other than the three become an empty string, which is how "All" removes the filter.
    // Text from outside this set does not reach the statement.
    sexFilter_ = sex == QLatin1String("Men") || sex == QLatin1String("Women") || sex == QLatin1String("Mixed") ? sex : QString();
    OpenTeamLists();
}

// Reports on the current row of the available list, even if several are selected. The text starts
// with the team name, followed by one line for each competition with its name, a tab and the start
// date, or by a single sentence if there are none.
void TCompTeamsTab::CompetitionInfoClick()
{
    if (!available_.isOpen() || available_.isEmpty())
        return;
    const int team = available_.value(QStringLiteral("TEAM_ID")).toInt();
    QString text = available_.value(QStringLiteral("TEAM_NAME")).toString();
    const QList<TTeamCompetition> competitions = TeamCompetitions(conn_, team);
    const int found = int(competitions.size());
    for (const TTeamCompetition &c : competitions)
        text += QLatin1Char('\n') + c.name + QLatin1Char('\t') + QStringLiteral("Start Date") + QLatin1Char(':') +
            c.startDate.toString(QStringLiteral("dd/MM/yyyy"));
    if (found == 0)
        text += QLatin1Char('\n') + QStringLiteral("No current Competitions");
    ui::dialogs().message(text);
}

// Changes the stage in view and has the form set itself up again for it. The stage is shared, so
// callers need not pass it on to the list methods, which read it directly.
void TCompTeamsTab::ChooseStage(QChar stage, int level)
{
    ViewStage = stage;
    // Keeps level and stage consistent: P with level 0 becomes 1, and F with level 2 becomes 0.
    // The menu data relies on this, as "F0" would not be found for a level left over from P.
    ViewLevel = stage == QLatin1Char('P') ? std::max(level, 1) : 0;
    form_.setupForStyle();
}

// Gives 0 when the list is closed or empty; Edit and Delete take that as nothing to do. Otherwise
// the id is a member or a team, as singlesOfMembers tells.
int TCompTeamsTab::focusedCompetitor() const
{
    return competitors_.isOpen() && !competitors_.isEmpty()
        ? competitors_.value(QStringLiteral("COMPETITORID")).toInt()
        : 0;
}

void TCompTeamsTab::AddButtonClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // A return inside the lambda leaves just the lambda. The flag carries the failed commit out,
    // so that the record is not reopened over the values still being typed.
    bool stopped = false;
    RunCommand(CompFormFailures(), [&] {
        // Asked before the commit, so a refusal comes before the typed values are written.
        CheckCanAddCompetitors(conn_, form_.CompID, ViewStage, false);
        if (!form_.commitComp(QStringLiteral("updating competition data")))
        {
            stopped = true;
            return;
        }
        // Three ways to add: the team window for types other than 2, the member window if members
        // are the entrants themselves, and the pick list for players who enter as teams.
        const bool teams = form_.compInt(QStringLiteral("COMPETITORTYPE")) != 2;
        const bool members = singlesOfMembers();
        // Again while the last window ended with OK and the stage wants more.
        bool more = true;
        // Both numbers are read again on each pass, as a window may have added one entrant,
        // several or none. With 8 required and 6 listed it goes on until 8 are listed or a window
        // ends without adding.
        while (more && int(StageCompetitors(conn_, form_.CompID, ViewStage, ViewLevel).size()) <
                           RequiredCompetitorCount(conn_, form_.CompID, ViewStage, ViewLevel)) {
            more = teams ? AddNewTeam() : members ? AddNewMemberCompetitor() : AddPlayerCompetitors();
            form_.reopenComp();
        }
    });
    if (stopped)
        return;
    form_.reopenComp();
    form_.setupForStyle();
}

// Needs the right for teams besides the one AddButtonClick has asked for, because a team is
// created as well as entered. The result is true if at least one window ended with OK.
bool TCompTeamsTab::AddNewTeam()
{
    CheckWrite(raTeams);
    CheckWrite(NoArea, wkAdd);
    // New teams of the competition, again after each OK+, with its record status.
    const auto comp = organisation::ReadTeamCompetition(conn_, form_.CompID);
    // Without a readable competition the new team gets status 1.
    const int status = comp ? comp->RecStatus : 1;
    bool any = false, another = true;
    // The call stands to the left of "|| any" on purpose: with the operands swapped, a first
    // success would short-circuit the next call, no window would open and another would stay true.
    while (another)
        any = TTeamsForm::Open(conn_, TTeamsForm::ModeInsert, form_.CompID, -999, status, &another) || any;
    return any;
}

// The edit right is checked on top of the add right of the button. A result of false, after a
// cancelled window, ends the loop in AddButtonClick.
bool TCompTeamsTab::AddNewMemberCompetitor()
{
    CheckWrite(NoArea, wkEdit);
    const int member = newMember();
    if (member <= 0)
        return false;
    AddCompetitor(conn_, form_.CompID, member, 0, ViewStage);
    return true;
}

// Makes the progress callback for adding players. Without a wait window it returns an empty one.
// The callback holds the plain pointer, so the caller has to keep the window alive until the
// adding is done, as AddPlayerCompetitors does with its unique_ptr.
EntryProgress TCompTeamsTab::entryLines(WaitProgress *wait, const QString &first, const QString &each)
{
    if (!wait)
        return {};
    wait->setLine(0, first);
    // With "Adding player %1 of %2", index 3 and count 10 the second line reads "Adding player 3
    // of 10". The events are processed so that the window repaints during the work.
    return [wait, each](int index, int count) {
        wait->setLine(1, each.arg(index).arg(count));
        wait->processEvents();
    };
}

// Enters players from the pick list: singles in one go with several picked at once, doubles pair
// by pair until the stage is full or the user cancels. Both ways leave the last new entrant in
// last, to make it the current row at the end.
bool TCompTeamsTab::AddPlayerCompetitors()
{
    const bool pairs = form_.compValue(QStringLiteral("SINGLESORDOUBLES")).toUpper() == QLatin1String("D");
    auto listed = [this] { return int(StageCompetitors(conn_, form_.CompID, ViewStage, ViewLevel).size()); };
    const int required = RequiredCompetitorCount(conn_, form_.CompID, ViewStage, ViewLevel);
    TPickListRequest request;
    request.Sql = PlayerCandidatesSql(form_.compValue(QStringLiteral("SEX")));
    request.Params = {form_.CompID};
    request.ColumnCaptions = PlayerCandidateCaptions();
    request.SortColumn = QStringLiteral("2,3");
    request.MultiSelect = true;
    int last = 0;
    if (!pairs) {
        // With 8 required and 5 listed there is room for 3, which is both the number in the
        // caption and the limit passed on for the adding.
        const int room = required - listed();
        if (room <= 0)
            return false;
        request.Caption = ApplyTerminology(QStringLiteral("Select up to %1 players")).arg(room);
        request.RequiredCount = room;
        const TPickListResult picked = form_.PickListDialog(request);
        const QList<int> members = picked.Ok ? PickedIds(picked.Result) : QList<int>{};
        // The form is committed when at least one player was picked; a cancelled list writes
        // nothing.
        if (!members.isEmpty() && form_.commitComp(QStringLiteral("updating competition data"))) {
            std::unique_ptr<WaitProgress> wait = form_.openWait();
            const QList<int> teams = AddSinglePlayerCompetitors(
                conn_, form_.CompID, members, room,
                entryLines(wait.get(), ApplyTerminology(QStringLiteral("Adding players to competition...")),
                            ApplyTerminology(QStringLiteral("Adding player %1 of %2"))));
            last = teams.isEmpty() ? 0 : teams.last();
        }
    } else {
        request.Caption = ApplyTerminology(QStringLiteral("Select 2 players for this team"));
        request.RequiredCount = 2;
        // Counted again for each pair, so the dialog stops coming once the stage is full. A wrong
        // number of players gets the caption as a warning and the same dialog again.
        while (listed() < required) {
            const TPickListResult picked = form_.PickListDialog(request);
            const QList<int> pair = picked.Ok ? PickedIds(picked.Result) : QList<int>{};
            if (!picked.Ok)
                break;
            if (pair.size() != 2) {
                ui::dialogs().message(request.Caption, ui::Icon::Warning);
                continue;
            }
            // Yes enters the team found. No sets it to 0 and goes on as if there were none. Cancel
            // ends the picking, while the pairs entered before stay.
            int team = FindPlayerTeam(conn_, pair[0], pair[1]);
            if (team > 0) {
                const ui::Button answer = ui::dialogs().askYesNoCancel(ApplyTerminology(QStringLiteral(
                    "There is an existing doubles team containing these 2 players, do you wish to use this team?")));
                if (answer == ui::Button::Cancel)
                    break;
                if (answer == ui::Button::No)
                    team = 0;
            }
            last = AddPairCompetitor(conn_, form_.CompID, pair[0], pair[1], team);
        }
    }
    form_.reopenComp();
    form_.setupForStyle();
    // Done last, because rereading the lists loses the current row.
    if (last > 0)
        competitors_.locate(QStringLiteral("COMPETITORID"), last);
    // The pick list is its own loop: the add command stops here.
    return false;
}

// Inserts existing entrants in one of three ways: promotion in the stages F and P, a window of its
// own for style 1, and the rows of the available list for the rest. The form is committed first,
// so the counts tested below are those of the stored record.
void TCompTeamsTab::InsertButtonClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    bool stopped = false;
    RunCommand(CompFormFailures(), [&] {
        if (!form_.commitComp(QStringLiteral("updating competition data")))
        {
            stopped = true;
            return;
        }
        const QChar stage = ViewStage;
        if (stage == QLatin1Char('F') || stage == QLatin1Char('P')) {
            QList<int> ids;
            for (const QModelIndex &row : availableGrid_->selectionModel() ? availableGrid_->selectionModel()->selectedRows()
                                                                           : QModelIndexList{})
                ids << available_.value(row.row(), available_.fieldIndex(QStringLiteral("COMPETITORID"))).toInt();
            // Promotion takes the selected rows alone; unlike the insert below it does not fall
            // back on the current row.
            if (!ids.isEmpty())
                PromoteCompetitors(conn_, form_.CompID, stage, ViewLevel, ids);
        } else if (form_.CompStyle == 1) {
            const auto teams = TeamsRequired(conn_, form_.CompID);
            TInsertTeamForm::Execute(conn_, form_.CompID,
                                     teams ? ApplyTerminology(QStringLiteral(" %1 of %2 teams required")
                                                                  .arg(teams->registered)
                                                                  .arg(teams->required))
                                           : QString(),
                                     form_.window());
        } else {
            const bool started = form_.compTrue(QStringLiteral("STARTED"));
            const int registered = form_.compInt(QStringLiteral("TEAMS_REGISTERED"));
            const int room = form_.compInt(QStringLiteral("NUM_TEAMS"));
            const bool players = singlesOfMembers();
            if (players && started)
                throw EPYCException(ApplyTerminology(
                    QStringLiteral("This competition is already fixtured, no players can be added at this stage.")));
            if (!players && available_.isEmpty())
                throw EPYCException(ApplyTerminology(QStringLiteral("There are no available players to insert")));
            // With 8 registered and NUM_TEAMS 8 the insert is refused. Style 3 gets its own text,
            // as there a new pool makes room.
            if (registered >= room)
                throw EPYCException(ApplyTerminology(
                    players ? QStringLiteral("This competition already has the required number of players")
                    : form_.CompStyle == 3 ? QStringLiteral("Competition is full. You must add a new pool before adding more teams.")
                                     : QStringLiteral("Competition is full, there is no room to add any more teams.")));
            // The two available lists name their id differently, so the field is looked up once
            // for the list in view.
            const int idField = available_.fieldIndex(players ? QStringLiteral("PLAYER_ID") : QStringLiteral("TEAM_ID"));
            QList<int> rows;
            if (auto *sel = availableGrid_->selectionModel())
                for (const QModelIndex &r : sel->selectedRows())
                    rows << r.row();
            // Without a selection the current record is taken. Records count from 1 and rows from
            // 0, hence the minus 1.
            if (rows.isEmpty() && available_.recNo() > 0)
                rows << available_.recNo() - 1;
            // Qt gives selected rows in no set order. Sorted, the teams get their numbers in the
            // order of the list.
            std::sort(rows.begin(), rows.end());
            if (started) {
                // A drawn pool competition with room: the focused team goes into a pool the user picks.
                if (form_.CompStyle == 3 && !rows.isEmpty()) {
                    TPickNumberRequest request;
                    request.Numbers = PoolChoices(conn_, form_.CompID, QLatin1Char('I'), 0);
                    request.Caption = ApplyTerminology(QStringLiteral("Select New Group Number"));
                    request.Prompt =
                        ApplyTerminology(QStringLiteral("You have a selection of group numbers.\n Pick the one for this team."));
                    // If no pool is on offer, the dialog is left out and the empty result adds
                    // nothing. One team is handled per click, the first of the rows.
                    const TPickNumberResult picked = request.Numbers.isEmpty()
                                                         ? TPickNumberResult{}
                                                         : form_.PickNumberDialog(request);
                    if (picked.Ok && picked.Tag > 0)
                        AddCompetitorToPool(conn_, form_.CompID, available_.value(rows.first(), idField).toInt(), picked.Tag);
                }
            } else {
                // With 5 registered, room for 8 and 4 rows, numbers are asked for from 6 on, three
                // are inserted and the fourth row ends the loop. An entrant already listed does
                // not raise the count, so it uses up no place.
                int count = registered;
                for (int r : rows) {
                    if (count >= room)
                        break;
                    const int number = fixtures::ChooseFreeCompetitorNumber(conn_, form_.CompID, room, count + 1, true,
                                                                                form_.PickNumberDialog);
                    if (AddCompetitor(conn_, form_.CompID, available_.value(r, idField).toInt(), number, stage) !=
                        TAddResult::AlreadyListed)
                        ++count;
                }
            }
        }
    });
    if (stopped)
        return;
    form_.reopenComp();
    form_.setupForStyle();
}

// Opens the member or the team window for the current competitor. An empty list ends here before
// the rights are asked.
void TCompTeamsTab::EditButtonClick()
{
    const int id = focusedCompetitor();
    if (id == 0)
        return;
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    RunCommand(CompFormFailures(), [&] {
        if (singlesOfMembers())
            ShowMemberForm(id);
        else
            TTeamsForm::Open(conn_, TTeamsForm::ModeEdit, form_.CompID, id, 1);
        OpenTeamLists();
        // Rereading has lost the current row, so the edited competitor is looked up again by its
        // id.
        competitors_.locate(QStringLiteral("COMPETITORID"), id);
        });
}

void TCompTeamsTab::DeleteButtonClick()
{
    const int id = focusedCompetitor();
    if (id == 0)
        return;
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    bool stopped = false;
    RunCommand(CompFormFailures(), [&] {
        const QString name = competitors_.value(QStringLiteral("NAME")).toString();
        if (ui::dialogs().askYesNoCancel(QStringLiteral("Are you sure you want to delete %1 from the competition?").arg(name)) ==
            ui::Button::No)
        {
            stopped = true;
            return;
        }
        if (!form_.commitComp(QStringLiteral("updating competition data")))
        {
            stopped = true;
            return;
        }
        // The group comes from the current record, so it has to be read before the lists are read
        // again.
        RemoveCompetitor(conn_, form_.CompID, id, competitors_.value(QStringLiteral("GROUPNO")).toInt(), ViewStage);
    });
    if (stopped)
        return;
    form_.reopenComp();
    form_.setupForStyle();
}

void TCompTeamsTab::RenumberButtonClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    RunCommand(CompFormFailures(), [&] {
        if (competitors_.isEmpty())
            return;
        TSwapNumbersRequest request;
        request.CompID = form_.CompID;
        request.Number = ViewLevel;
        // The mode follows the kind of entrant, 2 for members and 1 for teams, and Number carries
        // the level of the stage in view.
        request.Mode = singlesOfMembers() ? 2 : 1;
        request.Stage = ViewStage;
        ShowSwapNumbers(conn_, request, &form_);
        OpenTeamLists();
        });
}

// Commits first, so that the plan is made from stored data. The numbers of the plan go on
// unchanged to AssignPoolNumbers, so what is carried out matches the question that was confirmed.
void TCompTeamsTab::AssignPoolsClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    RunCommand(CompFormFailures(), [&] {
        if (!form_.commitComp(QStringLiteral("updating competition information")))
            return;
        const TPoolAssignment plan = PlanPoolAssignment(conn_, form_.CompID, ViewStage, ViewLevel);
        if (!ui::dialogs().confirm(plan.question))
            return;
        AssignPoolNumbers(conn_, form_.CompID, ViewStage, ViewLevel, plan.numGroups, plan.perGroup, plan.base);
        OpenTeamLists();
        });
}

// Two selected rows switch places; with one, none or more than two, the current competitor is
// moved to a pool the user picks.
void TCompTeamsTab::MoveButtonClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    RunCommand(CompFormFailures(), [&] {
        if (competitors_.isEmpty())
            throw EPYCException(ApplyTerminology(QStringLiteral("There are no registered competitors to move at this stage")));
        const QList<TStageCompetitor> list = StageCompetitors(conn_, form_.CompID, ViewStage, ViewLevel);
        // Looks for the id together with the group, so the entry returned is the one of the row's
        // own pool.
        auto entry = [&](int id, int group) {
            for (const TStageCompetitor &c : list)
                if (c.competitorId == id && c.groupNo == group)
                    return c;
            return TStageCompetitor{};
        };
        QModelIndexList selected;
        if (auto *sel = competitorGrid_->selectionModel())
            selected = sel->selectedRows();
        const int idField = competitors_.fieldIndex(QStringLiteral("COMPETITORID"));
        const int groupField = competitors_.fieldIndex(QStringLiteral("GROUPNO"));
        if (selected.size() == 2) {
            const TStageCompetitor a = entry(competitors_.value(selected[0].row(), idField).toInt(),
                                             competitors_.value(selected[0].row(), groupField).toInt());
            const TStageCompetitor b = entry(competitors_.value(selected[1].row(), idField).toInt(),
                                             competitors_.value(selected[1].row(), groupField).toInt());
            if (ui::dialogs().confirm(QStringLiteral("Would you like to switch the positions of %1 and %2").arg(a.name, b.name)))
                SwapCompetitors(conn_, form_.CompID, a, b);
        } else {
            const TStageCompetitor c = entry(focusedCompetitor(), competitors_.value(QStringLiteral("GROUPNO")).toInt());
            TPickNumberRequest request;
            request.Numbers = PoolChoices(conn_, form_.CompID, ViewStage, ViewLevel);
            request.Caption = ApplyTerminology(QStringLiteral("Select New Group Number")) + QStringLiteral(" for ") + c.name;
            request.Prompt = ApplyTerminology(QStringLiteral("You have a selection of group numbers.\n Pick the one for this team."));
            // The number tells three cases apart: 0 when no pool was on offer, which brings the
            // message, -1 for a cancelled dialog, which does nothing, and above 0 for the pool
            // picked.
            int pool = 0;
            if (!request.Numbers.isEmpty()) {
                const TPickNumberResult picked = form_.PickNumberDialog(request);
                pool = picked.Ok ? picked.Tag : -1;
            }
            if (pool == 0)
                ui::dialogs().message(
                    ApplyTerminology(QStringLiteral("There are no free places in any groups in this competition.")));
            else if (pool > 0)
                MoveToPool(conn_, form_.CompID, c.competitorId, c.groupNo, pool, ViewStage, ViewLevel);
        }
        OpenTeamLists();
        });
}

// Adds one pool after a question. Once the competition has started and its matches are all played,
// the command ends without a message.
void TCompTeamsTab::AddPoolClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    RunCommand(CompFormFailures(), [&] {
        if (form_.compTrue(QStringLiteral("STARTED")) && fixtures::AllMatchesPlayed(conn_, form_.CompID))
            return;
        // With NUMGROUPS 4 the question names 5. It comes before the commit, so refusing it writes
        // nothing.
        if (!ui::dialogs().confirm(ApplyTerminology(QStringLiteral("Do you wish to increase the number of pools to %1?"))
                                       .arg(form_.compInt(QStringLiteral("NUMGROUPS")) + 1)))
            return;
        if (!form_.commitComp(QStringLiteral("updating competition information")))
            return;
        const QString shown = AddPool(conn_, form_.CompID);
        // The record is reread before the message, so the form behind it already has the new
        // number of pools.
        form_.reopenComp();
        ui::dialogs().message(shown);
        form_.setupForStyle();
        });
}

// Refresh enables this button for a started style 1 competition whose finals are not drawn up. The
// commit comes first, because the record is reopened after the window and typed values would be
// lost with it.
void TCompTeamsTab::RegradeClick()
{
    if (!form_.commitComp(QStringLiteral("updating competition data")))
        return;
    organisation::TTeamMovementForm::Execute(conn_, form_.CompID, form_.window());
    form_.reopenComp();
    OpenTeamLists();
}

} // namespace pennant::competitions
