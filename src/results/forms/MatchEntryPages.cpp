/*
 * Fills four tabs of a match's results window: votes, match officials, team officials and the game
 * log. AttachMatchEntryPages puts one page widget in each tab, and switching to a tab hands that
 * page the form's ids so that it opens its data. Each page owns its data sets, shows them through
 * models in grids that can't be edited, and remembers the ids or names its later commands need.
 * Button handlers run through RunCommand with one shared failure setting. On the votes and match
 * officials pages the data set follows the grid's current row, while the team officials page
 * passes selected row numbers.
 */
#include "results/forms/MatchEntryPages.h"

#include "results/GeneralResultsQueries.h"
#include "results/MatchCommands.h"
#include "results/forms/GeneralResultsForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "organisation/Officials.h"
#include "organisation/forms/OfficialForm.h"
#include "organisation/forms/TeamsForm.h"
#include "organisation/forms/UpdateUmpiresForm.h"
#include "shell/forms/ExportGrid.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/GridExport.h>

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::results {

namespace {

// A command shows its refusal as a warning, any other failure in an error box.
const CommandFailures Failures{.shows = CommandShows::Everything, .refusalIcon = ui::Icon::Warning};

} // namespace

// Turns the whole grid, not only the selection, into text: a caption line, then a line for each
// model row, with tabs between cells and no line break at the end. Two shown columns and three
// rows give four lines of two cells. A grid without a model gives an empty string.
QString GridText(QTableView *grid)
{
    QAbstractItemModel *m = grid->model();
    if (!m)
        return {};
    // One column list serves both the captions and the rows, so each cell stays under its own
    // caption.
    const QList<int> cols = ui::shownColumns(*grid);
    QStringList lines;
    QStringList head;
    for (int c : cols)
        head << m->headerData(c, Qt::Horizontal).toString();
    lines << head.join(QLatin1Char('\t'));
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c : cols)
            cells << ui::gridCellText(m->index(r, c).data());
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

// Whole-row selection matters beyond looks: AddSelectedClick uses selectedRows, which reports only
// rows selected in all their columns. With edit triggers off, a double click is free for the pages
// to use as a command.
QTableView *NewListGrid(QWidget *parent, bool multi)
{
    auto *g = new QTableView(parent);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->setVisible(false);
    return g;
}

// Moves the data set to the record of the grid's current row. Call it after setModel: a view gets
// a new selection model with each model, and this connection belongs to the one present now. The
// data set is held by reference and must outlive the connection.
void FollowCurrentRow(QTableView *grid, db::DataSet &ds)
{
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, grid,
                     [&ds](const QModelIndex &current) {
                         // Rows count from 0 and records from 1, so row 0 is record 1 and row 4 is
                         // record 5. An invalid index, as when no row is current, leaves the
                         // record where it is, and a record that already matches is not set again.
                         if (current.isValid() && ds.isOpen() && ds.recNo() != current.row() + 1)
                             ds.setRecNo(current.row() + 1);
                     });
}

// Adds a submenu of file formats and a separate clipboard entry to a menu the caller owns. The
// base name comes as a function because it is asked for at each export, so it can follow data
// opened after the menu was built.
void AddGridExportItems(QMenu *menu, QTableView *grid, std::function<QString()> baseName,
                        const QString &exportCaption, const QString &excelCaption)
{
    QMenu *exportMenu = menu->addMenu(exportCaption);
    // Captures by value, since the menu actions call this long after the function has returned.
    // The format number must stay matched to the caption of its action below.
    const auto exportAs = [grid, baseName](int format) {
        RunCommand(Failures, [&] { ExportGrid(format, grid, baseName()); });
    };
    // The grid is the context object of the connection, so the action stops calling this code once
    // the grid is destroyed.
    exportMenu->addAction(excelCaption, grid, [exportAs] { exportAs(1); });
    exportMenu->addAction(QStringLiteral("HTML web page"), grid, [exportAs] { exportAs(2); });
    exportMenu->addAction(QStringLiteral("CSV File"), grid, [exportAs] { exportAs(3); });
    menu->addAction(QStringLiteral("Clipboard"), grid, [grid] { QApplication::clipboard()->setText(GridText(grid)); });
}

// Gives the grid a right-click export menu. The menu is a child of the grid and is deleted with
// it; callers get the pointer to add entries but must not delete it.
QMenu *AddGridExportMenu(QTableView *grid, std::function<QString()> baseName, const QString &exportCaption)
{
    auto *menu = new QMenu(grid);
    AddGridExportItems(menu, grid, std::move(baseName), exportCaption, QStringLiteral("Excel spreadsheet"));
    // Without this policy Qt does not emit customContextMenuRequested, and the menu would not
    // open.
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position arrives in viewport coordinates, so it is mapped through
    // the viewport; mapping through the grid would shift the menu by the size of the headers.
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid,
                     [grid, menu](const QPoint &pos) { menu->popup(grid->viewport()->mapToGlobal(pos)); });
    return menu;
}

// ------------------------------------------------------------------ Votes

TMatchVotesPage::TMatchVotesPage(db::Connection &conn, QWidget *parent) : QWidget(parent), votes_(conn)
{
    // Three columns side by side: candidates, the command buttons, then the assigned votes with
    // the voting system below them.
    auto *top = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Players not assigned votes"), this));
    CandidatesGrid = NewListGrid(this);
    left->addWidget(CandidatesGrid);
    auto *middle = new QVBoxLayout;
    btnAdd = new QPushButton(QStringLiteral("Add"), this);
    btnEdit = new QPushButton(QStringLiteral("Edit"), this);
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    middle->addStretch();
    middle->addWidget(btnAdd);
    middle->addWidget(btnEdit);
    middle->addWidget(btnDelete);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Players assigned votes"), this));
    VotesGrid = NewListGrid(this);
    right->addWidget(VotesGrid);
    NoVotingSystemLabel = new QLabel(QStringLiteral("No Voting System Selected"), this);
    VotingSystemBox = new QGroupBox(QStringLiteral("Voting System"), this);
    auto *box = new QVBoxLayout(VotingSystemBox);
    VotingSystemLabel = new QLabel(VotingSystemBox);
    VotingSystemLabel->setWordWrap(true);
    box->addWidget(VotingSystemLabel);
    right->addWidget(NoVotingSystemLabel);
    right->addWidget(VotingSystemBox);
    top->addLayout(left);
    top->addLayout(middle);
    top->addLayout(right);

    // The models read straight from the data sets inside votes_, so both depend on that member
    // staying alive.
    candidates_ = new ui::DataSetModel(votes_.Candidates,
                                       {{"PLAYERID", "Member ID", ui::FieldKind::Number, {}, 0},
                                        {"PLAYER", "Player"},
                                        {"TEAMNAME", "Team"}},
                                       this);
    assigned_ = new ui::DataSetModel(votes_.Assigned,
                                     {{"PLAYER", "Player"}, {"TEAMNAME", "Team"}, {"VOTES", "Votes", ui::FieldKind::Number, {}, 0}},
                                     this);
    CandidatesGrid->setModel(candidates_);
    VotesGrid->setModel(assigned_);
    // Must come after the setModel calls, because the selection models it connects to are created
    // there.
    FollowCurrentRow(CandidatesGrid, votes_.Candidates);
    FollowCurrentRow(VotesGrid, votes_.Assigned);
    connect(btnAdd, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { DeleteClick(); });
    // A double click repeats the button that belongs to that side: Add for a candidate, Edit for
    // votes already given.
    connect(CandidatesGrid, &QTableView::doubleClicked, this, [this] { AddClick(); });
    connect(VotesGrid, &QTableView::doubleClicked, this, [this] { EditClick(); });
}

// Members such as votes_ are destroyed before the QWidget base deletes the child grids and models.
// Detaching the grids here keeps them from reading a model whose data set is already gone.
TMatchVotesPage::~TMatchVotesPage()
{
    CandidatesGrid->setModel(nullptr);
    VotesGrid->setModel(nullptr);
}

// Opens the votes first, because whether a voting system exists is asked of the opened data. Then
// exactly one of the box and the "No Voting System Selected" label is made visible.
void TMatchVotesPage::OpenVotes(int matchId, int compId)
{
    votes_.Open(matchId, compId);
    const bool has = votes_.hasVotingSystem();
    VotingSystemBox->setVisible(has);
    NoVotingSystemLabel->setVisible(!has);
    if (has) {
        VotingSystemBox->setTitle(votes_.VoteSystem.value(QStringLiteral("NAME")).toString());
        // Both values go into one arg call, so a percent sign followed by a digit inside METHOD is
        // not taken for a placeholder. With 3 votes the first line reads "Number of votes: 3" and
        // the method follows on the next.
        VotingSystemLabel->setText(QStringLiteral("Number of votes: %1\n%2")
                                       .arg(votes_.VoteSystem.value(QStringLiteral("NUMBER_OF_VOTES")).toString(),
                                            votes_.VoteSystem.value(QStringLiteral("METHOD")).toString()));
    }
}

// No player is passed. The row chosen in the grid reaches votes_ through the current record of
// Candidates, which FollowCurrentRow keeps in step.
void TMatchVotesPage::AddClick()
{
    RunCommand(Failures, [this] { votes_.GiveVotes(); });
}

// As with adding, the choice is carried by the data set position, here that of Assigned.
void TMatchVotesPage::EditClick()
{
    RunCommand(Failures, [this] { votes_.ChangeVotes(); });
}

void TMatchVotesPage::DeleteClick()
{
    // False when declined or failed (the failure is shown); the votes are read again either way.
    RunCommand(Failures, [this] { (void)votes_.DeleteVotes(); });
}

// ------------------------------------------------------------------ Match officials

TMatchOfficialsPage::TMatchOfficialsPage(db::Connection &conn, QWidget *parent)
    : QWidget(parent), conn_(conn), officials_(conn)
{
    // The grid takes the upper part and the buttons sit in a row below, pushed left by the
    // trailing stretch.
    auto *top = new QVBoxLayout(this);
    Grid = NewListGrid(this);
    top->addWidget(Grid);
    auto *buttons = new QHBoxLayout;
    btnAdd2 = new QPushButton(QStringLiteral("Add"), this);
    btnEdit2 = new QPushButton(QStringLiteral("Edit"), this);
    btnDelete2 = new QPushButton(QStringLiteral("Delete"), this);
    buttons->addWidget(btnAdd2);
    buttons->addWidget(btnEdit2);
    buttons->addWidget(btnDelete2);
    buttons->addStretch();
    top->addLayout(buttons);
    model_ = new ui::DataSetModel(officials_.Officials,
                                  {{"UMPNAME", "Official"},
                                   {"UMPTYPE", "Official Position"},
                                   {"PAYRATE", "Pay", ui::FieldKind::Number, {}, 2},
                                   {"UMPSTYLE", "Type"}},
                                  this);
    Grid->setModel(model_);
    FollowCurrentRow(Grid, officials_.Officials);
    connect(btnAdd2, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(btnEdit2, &QPushButton::clicked, this, [this] { EditClick(); });
    connect(btnDelete2, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(Grid, &QTableView::doubleClicked, this, [this] { EditClick(); });
}

// Same order problem as on the votes page: officials_ goes before the child grid, so the grid must
// let go of its model first.
TMatchOfficialsPage::~TMatchOfficialsPage()
{
    Grid->setModel(nullptr);
}

// Stores the ids before anything else can be clicked, since AddClick and EditClick work with them.
// The officials are opened anew on each call.
void TMatchOfficialsPage::Enter(int matchId, int compId)
{
    matchId_ = matchId;
    compId_ = compId;
    officials_.OpenMatchOfficials(matchId);
    // The column is found by field name, so reordering the model's columns does not break this. It
    // is decided on each entry, so a changed payment setting shows the next time the tab is
    // opened.
    Grid->setColumnHidden(model_->columnOf(QStringLiteral("PAYRATE")), !Globals().Idctrl.UseUmpirePayments);
}

// The right to add is checked before the window is built. The result of exec is not looked at, so
// the list is read again even when the user cancels.
void TMatchOfficialsPage::AddClick()
{
    RunCommand(Failures, [this] {
        CheckWrite(NoArea, wkAdd);
        // A new official of the match.
        organisation::TEditOfficialForm form(conn_, this);
        form.OpenFormWith(0, matchId_, organisation::EntityMatch, 0, -1, 0, organisation::OfficialPositionCodeType);
        form.exec();
        officials_.RefreshMatchOfficials();
    });
}

// Opens the allocation window for the whole match, not for the selected official: only the
// competition and match ids are passed.
void TMatchOfficialsPage::EditClick()
{
    RunCommand(Failures, [this] {
        CheckWrite(NoArea, wkEdit);
        organisation::ShowMatchOfficialAllocation(conn_, compId_, matchId_, this);
        officials_.RefreshMatchOfficials();
    });
}

// The official to delete is not named here; the current record of Officials, set by
// FollowCurrentRow, carries the choice.
void TMatchOfficialsPage::DeleteClick()
{
    // Declined: nothing changes; a failure is shown. The officials are read again either way.
    RunCommand(Failures, [this] { (void)officials_.DeleteMatchOfficial(); });
}

// ------------------------------------------------------------------ Team officials

TTeamOfficialsPage::TTeamOfficialsPage(db::Connection &conn, QWidget *parent)
    : QWidget(parent), conn_(conn), officials_(conn)
{
    auto *top = new QVBoxLayout(this);
    // Builds one row of widgets for each team. Arrays use index 0 and 1, while the data sets and
    // click handlers use side 1 and 2, hence s + 1 throughout.
    for (int s = 0; s < 2; ++s) {
        auto *row = new QHBoxLayout;
        // Several rows may be selected here, so the selection itself is passed on and
        // FollowCurrentRow is not used.
        InMatchGrid[s] = NewListGrid(this, true);
        RegisteredGrid[s] = NewListGrid(this, true);
        auto *buttons = new QVBoxLayout;
        AddSelected[s] = new QPushButton(QStringLiteral("Add Selected\nOfficials"), this);
        AddSelected[s]->setToolTip(QStringLiteral("Add the currently selected officials to the game"));
        Register[s] = new QPushButton(QStringLiteral("Register/Add"), this);
        Register[s]->setToolTip(QStringLiteral("Register a new team official"));
        buttons->addStretch();
        buttons->addWidget(AddSelected[s]);
        buttons->addWidget(Register[s]);
        buttons->addStretch();
        row->addWidget(InMatchGrid[s], 1);
        row->addLayout(buttons);
        row->addWidget(RegisteredGrid[s], 1);
        top->addLayout(row);
        inMatch_[s] = new ui::DataSetModel(officials_.matchTeamOfficials(s + 1),
                                           {{"OFFICIAL", "Official"}, {"OFFICIALPOSITION", "Position"}}, this);
        registered_[s] = new ui::DataSetModel(officials_.teamOfficialList(s + 1),
                                              {{"OFFICIAL", "Official"}, {"OFFICIALPOSITION", "Position"}}, this);
        InMatchGrid[s]->setModel(inMatch_[s]);
        RegisteredGrid[s]->setModel(registered_[s]);
        // The index is captured by value; a reference to the loop variable would dangle by the
        // time of the click.
        connect(AddSelected[s], &QPushButton::clicked, this, [this, s] { AddSelectedClick(s + 1); });
        connect(Register[s], &QPushButton::clicked, this, [this, s] { RegisterClick(s + 1); });
        // A double click on a registered official opens the team window, as Register does; it does
        // not add the official to the match.
        connect(RegisteredGrid[s], &QTableView::doubleClicked, this, [this, s] { RegisterClick(s + 1); });
        connect(InMatchGrid[s], &QTableView::doubleClicked, this, [this] {
            RunCommand(Failures, [this] {
                CheckWrite(NoArea, wkEdit);
                organisation::ShowMatchOfficialAllocation(conn_, compId_, matchId_, this);
            });
        });
    }
}

// Detaches all four grids before officials_ and its data sets are destroyed.
TTeamOfficialsPage::~TTeamOfficialsPage()
{
    for (int s = 0; s < 2; ++s) {
        InMatchGrid[s]->setModel(nullptr);
        RegisteredGrid[s]->setModel(nullptr);
    }
}

// Keeps the ids for the click handlers. Side 1 is stored at index 0 and side 2 at index 1,
// matching side - 1 in RegisterClick.
void TTeamOfficialsPage::OpenTeamOfficials(int matchId, int compId, int team1, int team2)
{
    matchId_ = matchId;
    compId_ = compId;
    teams_[0] = team1;
    teams_[1] = team2;
    officials_.OpenTeamOfficials(matchId, team1, team2);
}

// Takes side 1 or 2. The row numbers are zero-based and collected before the command runs, so it
// does not depend on the selection staying as it was. With nothing selected an empty list is
// passed.
void TTeamOfficialsPage::AddSelectedClick(int side)
{
    QList<int> rows;
    for (const QModelIndex &i : RegisteredGrid[side - 1]->selectionModel()->selectedRows())
        rows << i.row();
    RunCommand(Failures, [&] { officials_.AddSelectedOfficials(side, rows); });
}

// Opens the team of the given side, 1 or 2: side 2 uses teams_[1] and afterwards reads registered
// list 2 again.
void TTeamOfficialsPage::RegisterClick(int side)
{
    RunCommand(Failures, [&] {
        // The team window on its officials page.
        organisation::TTeamsForm form(conn_, this);
        form.OpenMode = organisation::TTeamsForm::ModeEdit;
        // A competition id of 0 or less opens the team as not being in a competition.
        form.InCompetition = compId_ > 0;
        form.CompID = compId_;
        form.OpenFormWith(compId_, teams_[side - 1], false, QLatin1Char('F'), 0, 0, true);
        // The page is chosen before exec, because exec does not return until the window is closed.
        form.showPage(QStringLiteral("tabOfficials"));
        form.exec();
        RefreshDataSet(officials_.teamOfficialList(side), false);
    });
}

// ------------------------------------------------------------------ Game log

TGameLogPage::TGameLogPage(db::Connection &conn, QWidget *parent)
    : QWidget(parent), Log(conn, db::TransactionOptions::readOnlyCommitted())
{
    // This page owns its data set directly and only reads, so both the transaction and the update
    // mode are read-only.
    Log.setName(QStringLiteral("FIBGameLogQuery"));
    Log.setUpdateMode(db::UpdateMode::ReadOnly);
    Log.setSelectSql(GameLogStatement());
    auto *top = new QVBoxLayout(this);
    top->addWidget(new QLabel(QStringLiteral("Log of Game Actions"), this));
    Grid = NewListGrid(this);
    top->addWidget(Grid);
    model_ = new ui::DataSetModel(Log,
                                  {{"ACTIONNO", "No", ui::FieldKind::Number, {}, 0},
                                   {"PERIOD", "Period", ui::FieldKind::Number, {}, 0},
                                   {"PERIODTIME", "Period Time", ui::FieldKind::Time},
                                   {"PLAYER", "Player"},
                                   {"TEAMNAME", "Team"},
                                   {"ACTIONDESC", "Action"},
                                   {"SCORE1", "Team 1 Score", ui::FieldKind::Number, {}, 0},
                                   {"SCORE2", "Team 2 Score", ui::FieldKind::Number, {}, 0},
                                   {"REPORT", "Report"}},
                                  this);
    Grid->setModel(model_);
    // The lambda builds the name at export time; the team names are not known yet while the page
    // is being constructed.
    Menu = AddGridExportMenu(Grid, [this] { return ExportBaseName(); }, QStringLiteral("Export"));
}

// Log is a member and goes before the child grid, so the grid is detached first.
TGameLogPage::~TGameLogPage()
{
    Grid->setModel(nullptr);
}

// The names are stored before the open check, so the export name follows the latest call. A log
// that is already open is left as it is, and coming back to the tab does not run the query again.
void TGameLogPage::OpenGameLog(int matchId, const QString &team1Name, const QString &team2Name)
{
    names_[0] = team1Name;
    names_[1] = team2Name;
    if (Log.isOpen())
        return;
    // The parameter must be set before opening, since the query is run with the value it has then.
    Log.setParam(QStringLiteral("MID"), matchId);
    Log.open();
    // Done after opening so that the widths can fit the loaded rows as well as the captions.
    Grid->resizeColumnsToContents();
}

// For teams Reds and Blues this gives "Game log for Reds vs Blues".
QString TGameLogPage::ExportBaseName() const
{
    return QStringLiteral("Game log for ") + names_[0] + QStringLiteral(" vs ") + names_[1];
}

// ------------------------------------------------------------------ The entry form

namespace {

// Returns the tab's page of type P, creating it the first time only, so repeated calls get the
// same widget. Only direct children are searched, so a P nested deeper is not mistaken for the
// page. P needs a constructor taking the connection and a parent, and the tab widget owns the
// result.
template <class P> P *pageOf(TGeneralResultsForm &form, int index, db::Connection &conn)
{
    QWidget *host = form.pages()->widget(index);
    if (auto *p = host->findChild<P *>(QString(), Qt::FindDirectChildrenOnly))
        return p;
    // A layout already on the tab is reused, because a widget can have only one.
    auto *layout = host->layout() ? host->layout() : new QVBoxLayout(host);
    auto *p = new P(conn, host);
    layout->addWidget(p);
    return p;
}

} // namespace

// Can be called again for the same form: the pages are reused and tab visibility is worked out
// afresh, while the button and the signal connections are made once. Without a database connection
// it leaves the form untouched.
void AttachMatchEntryPages(TGeneralResultsForm &form)
{
    using F = TGeneralResultsForm;
    db::Connection *conn = form.matchData().transaction().connection();
    if (!conn)
        return;
    auto *votes = pageOf<TMatchVotesPage>(form, F::VotesPage, *conn);
    auto *officials = pageOf<TMatchOfficialsPage>(form, F::OfficialsPage, *conn);
    auto *teamOfficials = pageOf<TTeamOfficialsPage>(form, F::TeamOfficialsPage, *conn);
    auto *log = pageOf<TGameLogPage>(form, F::GameLogPage, *conn);
    const int actions = GameActionCount(*conn, form.MatchID);
    // These four settings stand before the early return so that they follow the form's present
    // match on each call. The game log tab shows only if the match has at least one counted
    // action.
    form.pages()->setTabVisible(F::VotesPage, form.VotesAllowed);
    form.pages()->setTabVisible(F::OfficialsPage, true);
    form.pages()->setTabVisible(F::TeamOfficialsPage, form.CompetitorKind == 1);
    form.pages()->setTabVisible(F::GameLogPage, actions > 0);
    // The mark is kept on the tab widget. Without it a second call would add another duration
    // button and a second handler, and each tab change would load its page twice.
    if (form.pages()->property("matchEntryPages").toBool())
        return;
    form.pages()->setProperty("matchEntryPages", true);
    // The quick button beside the times of the match page.
    QWidget *matchPage = form.pages()->widget(F::MatchPage);
    // The button is added only when the match page has a vertical layout; otherwise this step is
    // skipped.
    if (auto *l = qobject_cast<QVBoxLayout *>(matchPage->layout())) {
        auto *duration = new QToolButton(matchPage);
        duration->setObjectName(QStringLiteral("btnMatchDuration"));
        duration->setText(QStringLiteral("Match Duration"));
        duration->setToolTip(QStringLiteral("Edit the competition settings for match duration"));
        // Aims for position 2 but never goes past the end: a layout with one item gets the button
        // at 1, one with five items at 2.
        l->insertWidget(std::min(2, l->count()), duration, 0, Qt::AlignLeft);
        // The competition id is read from the form at the click, not now. The connection pointer
        // is kept, so the connection must live as long as the button can be used.
        QObject::connect(duration, &QToolButton::clicked, &form, [&form, conn] {
            RunCommand(Failures, [&] { ChangeMatchDuration(*conn, form.CompID, form.matchData()); });
        });
    }
    // Pages load when their tab becomes current, not when they are attached. The captured pointers
    // stay valid for later calls because pageOf hands back the same widgets, and the connection
    // ends with the votes page.
    QObject::connect(form.pages(), &QTabWidget::currentChanged, votes, [&form, votes, officials, teamOfficials, log](int page) {
        RunCommand(Failures, [&] {
            db::DataSet &m = form.matchData();
            switch (page) {
            case F::VotesPage:
                // The players just added to the sides can be voted for.
                (void)form.CommitLineups();  // a failure is shown; the votes of what is stored open
                votes->OpenVotes(form.MatchID, form.CompID);
                break;
            case F::OfficialsPage: officials->Enter(form.MatchID, form.CompID); break;
            case F::TeamOfficialsPage:
                teamOfficials->OpenTeamOfficials(form.MatchID, form.CompID, form.Team1ID, form.Team2ID);
                break;
            case F::GameLogPage:
                // The team names are taken from the match record at the moment of switching, so
                // the export name uses the values held then.
                log->OpenGameLog(form.MatchID, m.value(QStringLiteral("TEAM1NAME")).toString(),
                                 m.value(QStringLiteral("TEAM2NAME")).toString());
                break;
            // Tabs other than these four need no loading here.
            default: break;
            }
        });
    });
}

} // namespace pennant::results
