/*
 * Shows the clubs, or the transfer clubs, in a grid with a league filter, a search box and a menu
 * of commands. In the normal mode the teams of the current club and, on request, the archived
 * clubs appear below it. SetUpClubList builds the window and must run before it is shown. The
 * commands run inside RunCommand, and those that change clubs end by calling RefreshClubList,
 * which reads the list again for the chosen league and brings the teams, the count and the buttons
 * into line.
 */
#include "organisation/forms/EditClubForm.h"

#include "core/CommandWindowRights.h"


#include "organisation/Clubs.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/ClubsForm.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/SqlHelpers.h"
#include "core/Rights.h"
#include "fixtures/forms/Pickers.h"
#include "ladders/ClubChampionship.h"
#include "ladders/StatsModule.h"
#include "members/Archiving.h"
#include "platform/sys/MessageText.h"
#include "shell/forms/ExportGrid.h"
#include "shell/forms/FormCommon.h"
#include "shell/forms/WaitForm.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/GridLayout.h>
#include <platform/ui/GridPageDesignDialog.h>

#include <QApplication>
#include <QShowEvent>
#include <QCheckBox>
#include <QClipboard>
#include <QPrinter>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace pennant::organisation {

// Prepares only the datasets and the hook that opens the club window; the widgets come with
// SetUpClubList. The four datasets only read, so changes written by DeleteClub, ArchiveClub and
// the like show up after a RefreshDataSet.
TEditClubForm::TEditClubForm(db::Connection &connection, QWidget *parent)
    : Form(parent), connection_(connection), clubs_(connection, db::TransactionOptions::readOnlyCommitted()),
      teams_(connection, db::TransactionOptions::readOnlyCommitted()),
      archived_(connection, db::TransactionOptions::readOnlyCommitted()),
      leagueChoices_(connection, db::TransactionOptions::readOnlyCommitted())
{
    ui::declareCommand(this, CommandWindowRights(MainCommand::Clubs1Click));
    setObjectName(QStringLiteral("EditClubForm"));
    setWindowTitle(QStringLiteral("Club Administration"));
    showClubForm = [](TClubsForm &f) { return f.exec(); };
    for (db::DataSet *ds : {&clubs_, &teams_, &archived_, &leagueChoices_})
        ds->setUpdateMode(db::UpdateMode::ReadOnly);
}

TEditClubForm::~TEditClubForm() = default;

// Meant to be called once for a form, since it creates the root layout and all widgets. The order
// matters: the league choices are opened before the chooser is filled from them, and
// RefreshClubList comes last because it needs the chooser, the count label and the buttons.
void TEditClubForm::SetUpClubList(const QString &kind)
{
    kind_ = kind;
    transfer_ = IsTransferMode(kind);
    leagueChoices_.setSelectSql(ClubListLeagueChoiceSql(transfer_));
    leagueChoices_.open();
    // League 0 is used here because the chooser does not exist yet; the refresh at the end puts in
    // the league that the chooser then shows.
    clubs_.setSelectSql(ClubListSql(transfer_, 0));
    clubs_.open();
    teams_.setSelectSql(ClubListTeamsSql());
    // A placeholder until there is a current club. The teams are not opened here but by their
    // first refresh.
    teams_.setParam(QStringLiteral("ClubID"), -1);
    archived_.setSelectSql(ArchivedClubsSql());

    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("League/Association"), this));
    cbLeague = new QComboBox(this);
    cbLeague->setObjectName(QStringLiteral("cbLeague"));
    loadLeagueChooser();
    top->addWidget(cbLeague);
    top->addWidget(new QLabel(QStringLiteral("Search"), this));
    edtSearch = new QLineEdit(this);
    edtSearch->setObjectName(QStringLiteral("edtSearch"));
    top->addWidget(edtSearch, 1);
    root->addLayout(top);

    const QString abbrev = Globals().ClubAbbrevCaption;
    grid_ = new ui::DataGrid(clubs_,
                           {{"CLUB_ID", "Club ID"}, {"NAME", "Club Name"}, ui::FieldDef(QStringLiteral("ABBREVIATION"), abbrev),
                            {"LEAGUENAME", "League/Association"}, {"ADDRESS1", "Address 1"},
                            {"CHAMPPTS", "Club Pts", ui::FieldKind::Number, {}, 2}, {"PHONE", "Phone"},
                            {"INTERNET", "Email"}, {"EMAIL2", "Email 2"}, {"CONTACTNAME", "Contact"},
                            {"MANAGER", "Manager"}, {"PRESIDENT", "President"}, {"SECRETARY", "Secretary"}},
                           this);
    grid_->setObjectName(QStringLiteral("grdClubs"));
    root->addWidget(grid_, 2);
    // In transfer mode teamsGrid_ is never created, and RefreshClubList and ExpandAll test the
    // pointer for that reason. Code added elsewhere that touches the teams grid needs the same
    // test.
    if (!transfer_) {
        teamsGrid_ = new ui::DataGrid(teams_,
                                    {{"TEAM_ID", "Team ID"}, {"NAME", "Team Name"}, {"HOMEVENUE", "Home Venue"},
                                     {"COMPETITION", "Competition"}, {"SEX", "Sex"}, {"CONTACTNO", "Phone"},
                                     {"INTERNET", "Email"}},
                                    this);
        teamsGrid_->setObjectName(QStringLiteral("grdTeams"));
        root->addWidget(teamsGrid_, 1);
        // Each move to another club asks for that club's teams; an empty list asks for club -1.
        // RunCommand is used because this is called by the dataset and not from a command that
        // would show a failure.
        clubs_.afterScroll = [this](db::DataSet &) {
            RunCommand(QString(), [this] {
                teams_.setParam(QStringLiteral("ClubID"),
                                clubs_.isEmpty() ? -1 : clubs_.value(QStringLiteral("CLUB_ID")).toInt());
                RefreshDataSet(teams_, {RefreshTransaction::Commit});
            });
        };
    }
    auto *countRow = new QHBoxLayout;
    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    countRow->addWidget(lblCount);
    countRow->addStretch(1);
    chkArchived = new QCheckBox(QStringLiteral("View archived clubs"), this);
    chkArchived->setObjectName(QStringLiteral("chkArchived"));
    chkArchived->setVisible(!transfer_);
    countRow->addWidget(chkArchived);
    root->addLayout(countRow);
    // Built in both modes but hidden. In transfer mode the check box that shows it is hidden too,
    // so the grid stays out of sight.
    archivedGrid_ = new ui::DataGrid(archived_,
                                   {{"CLUB_ID", "Club ID"}, {"NAME", "Club Name"}, ui::FieldDef(QStringLiteral("ABBREVIATION"), abbrev),
                                    {"LEAGUENAME", "League/Association"}, {"ADDRESS1", "Address 1"}},
                                   this);
    archivedGrid_->setObjectName(QStringLiteral("grdArchived"));
    archivedGrid_->hide();
    root->addWidget(archivedGrid_, 1);
    lblArchivedCount = new QLabel(this);
    lblArchivedCount->hide();
    root->addWidget(lblArchivedCount);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnAdd = ui::AddButton(this, buttons, "btnAdd", QStringLiteral("Add"));
    btnEdit = ui::AddButton(this, buttons, "btnEdit", QStringLiteral("Edit"));
    btnDelete = ui::AddButton(this, buttons, "btnDelete", QStringLiteral("Delete"));
    btnHelp = ui::AddButton(this, buttons, "btnHelp", QStringLiteral("Help"));
    btnClose = ui::AddButton(this, buttons, "btnClose", QStringLiteral("Close"));
    root->addLayout(buttons);

    popup_ = new QMenu(this);
    if (!transfer_) {
        popup_->addAction(QStringLiteral("Archive Club"), this, &TEditClubForm::ArchiveClubClick);
        QMenu *champ = popup_->addMenu(QStringLiteral("Club Championship points"));
        QMenu *calc = champ->addMenu(QStringLiteral("Calculate"));
        // The text is handed on to CalculateClubChampionship as the way to count; the empty text
        // of View skips the calculation and only opens the list.
        calc->addAction(QStringLiteral("Use Team Wins/Draws"), this, [this] { ClubChampionshipClick(QStringLiteral("Wins")); });
        calc->addAction(QStringLiteral("Use Team Points"), this, [this] { ClubChampionshipClick(QStringLiteral("Points")); });
        champ->addAction(QStringLiteral("View"), this, [this] { ClubChampionshipClick(QString()); });
    }
    popup_->addAction(QStringLiteral("Print"), this, [this] { PrintClick(false); });
    popup_->addAction(QStringLiteral("Print Preview"), this, [this] { PrintClick(true); });
    popup_->addAction(QStringLiteral("Print Design"), this, &TEditClubForm::PrintDesignClick);
    // The numbers are positions in the file name table of ExportClick, so the two must be changed
    // together.
    popup_->addAction(QStringLiteral("Microsoft Word"), this, [this] { ExportClick(0); });
    popup_->addAction(QStringLiteral("Excel Format"), this, [this] { ExportClick(1); });
    popup_->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportClick(2); });
    popup_->addAction(QStringLiteral("CSV File"), this, [this] { ExportClick(3); });
    popup_->addAction(QStringLiteral("XML"), this, [this] { ExportClick(4); });
    popup_->addAction(QStringLiteral("Clipboard"), this, [this] {
        QStringList lines;
        // Copies the rows of the loaded list without a header line, cells parted by tabs and rows
        // by line breaks. The columns are taken in the model's order, so a column the user has
        // dragged elsewhere still comes at its first place.
        for (int r = 0; r < clubs_.recordCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid_->model()->columnCount(); ++c)
                cells << grid_->model()->index(r, c).data().toString();
            lines << cells.join(QLatin1Char('\t'));
        }
        QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
    });
    if (!transfer_) {
        popup_->addAction(QStringLiteral("Expand All"), this, [this] { ExpandAll(true); });
        popup_->addAction(QStringLiteral("Collapse All"), this, [this] { ExpandAll(false); });
    }
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popup_->exec(grid_->viewport()->mapToGlobal(pos)); });

    // The activated signal comes only from a choice by the user, so filling the chooser or setting
    // its index from code does not reload the list.
    connect(cbLeague, qOverload<int>(&QComboBox::activated), this, &TEditClubForm::LeagueChosen);
    connect(edtSearch, &QLineEdit::textChanged, this, &TEditClubForm::SearchChanged);
    // Enter in the search box opens the club that the search has moved to, so a club can be found
    // and edited from the keyboard alone.
    connect(edtSearch, &QLineEdit::returnPressed, this, &TEditClubForm::EditClick);
    connect(btnAdd, &QPushButton::clicked, this, &TEditClubForm::AddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TEditClubForm::EditClick);
    connect(grid_, &ui::DataGrid::rowActivated, this, &TEditClubForm::EditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TEditClubForm::DeleteClick);
    connect(archivedGrid_, &ui::DataGrid::rowActivated, this, &TEditClubForm::UnarchiveClick);
    connect(chkArchived, &QCheckBox::clicked, this, &TEditClubForm::ArchivedViewClick);
    connect(btnHelp, &QPushButton::clicked, this, &TEditClubForm::helpRequested);
    connect(btnClose, &QPushButton::clicked, this, &TEditClubForm::accept);
    registerDataSet(QStringLiteral("ClubsQuery"), clubs_);
    registerDataSet(QStringLiteral("TeamsQuery"), teams_);
    registerDataSet(QStringLiteral("ArchiveClubQuery"), archived_);
    RefreshClubList();
}

namespace {
// Saving and restoring must use the same key and name, or the stored layout is not found again.
const QString GridKey = QStringLiteral("Software\\Kestrelby\\Pennantry\\v7\\EditClubFormGrid");
const QString GridName = QStringLiteral("Edit Club Grid Layout");
} // namespace

void TEditClubForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    // The widgets are tested because they exist only after SetUpClubList. The focus goes to the
    // search box so that typing finds a club at once.
    if (grid_)
        RestoreGridLayout(grid_, GridKey, GridName);
    if (edtSearch)
        edtSearch->setFocus();
}

void TEditClubForm::done(int result)
{
    if (grid_)
        SaveGridLayout(grid_, GridKey, GridName);
    Form::done(result);
}

void TEditClubForm::loadLeagueChooser()
{
    // The choice is read before the box is cleared, to be set again below. At the first filling
    // the box is empty and 0 is taken.
    const QVariant chosen = cbLeague->count() > 0 ? cbLeague->currentData() : QVariant(0);
    RefreshDataSet(leagueChoices_, {RefreshTransaction::Commit});
    const QSignalBlocker quiet(cbLeague);
    cbLeague->clear();
    for (leagueChoices_.first(); !leagueChoices_.eof(); leagueChoices_.next())
        cbLeague->addItem(leagueChoices_.value(QStringLiteral("NAME")).toString(),
                          leagueChoices_.value(QStringLiteral("ID")));
    // If league 7 was chosen and is no longer among the choices, findData gives -1 and the entry
    // with ID 0 is taken instead; without such an entry qMax turns the second -1 into the first
    // position.
    const int index = cbLeague->findData(chosen.toInt());
    cbLeague->setCurrentIndex(index >= 0 ? index : qMax(0, cbLeague->findData(0)));
}

// Reads the clubs of the chosen league again and tries to return to the club that was current.
void TEditClubForm::RefreshClubList()
{
    // The key must be taken before the close, which loses the current record. It stays an invalid
    // QVariant when the list is closed or empty.
    const QVariant key = clubs_.isOpen() && !clubs_.isEmpty() ? clubs_.value(QStringLiteral("CLUB_ID")) : QVariant();
    clubs_.close();
    clubs_.setSelectSql(ClubListSql(transfer_, cbLeague ? cbLeague->currentData().toInt() : 0));
    RefreshDataSet(clubs_,
                   {.transaction = RefreshTransaction::Commit, .keyField = QStringLiteral("CLUB_ID"), .key = key});
    if (teamsGrid_) {
        // The teams are asked for directly here, without relying on the refresh to fire
        // afterScroll.
        teams_.setParam(QStringLiteral("ClubID"), clubs_.isEmpty() ? -1 : clubs_.value(QStringLiteral("CLUB_ID")).toInt());
        RefreshDataSet(teams_, {RefreshTransaction::Commit});
    }
    lblCount->setText(ui::CountText(clubs_.recordCount(), QStringLiteral("clubs")));
    updateButtons();
}

// Edit and Delete need both the right and a current club, Add only the right. This is no
// substitute for the checks in the commands: EditClick is also reached by Enter and by a double
// click, which do not pass through the button.
void TEditClubForm::updateButtons()
{
    const TClientRights &rights = Globals().ClientClubRights;
    btnAdd->setEnabled(rights.CanAdd);
    btnEdit->setEnabled(!clubs_.isEmpty() && rights.CanEdit);
    btnDelete->setEnabled(!clubs_.isEmpty() && rights.CanDelete);
}

void TEditClubForm::RefreshArchivedClubs()
{
    RefreshDataSet(archived_, {RefreshTransaction::Commit});
    lblArchivedCount->setText(sys::countOf(archived_.recordCount(), QStringLiteral("archived clubs")));
}

void TEditClubForm::LeagueChosen()
{
    RunCommand(QString(), [this] { RefreshClubList(); });
}

// Searches the column that stands first on the screen, not a fixed one, so dragging a column to
// the front changes what is searched.
void TEditClubForm::SearchChanged(const QString &text)
{
    if (!clubs_.isOpen() || grid_->model()->columnCount() == 0)
        return;
    // Turns the screen position 0 into the model's column. With the columns as built that is 0 and
    // the field CLUB_ID; once Club Name has been dragged to the front it is 1 and the field NAME.
    const int logical = grid_->horizontalHeader()->logicalIndex(0);
    const QString field = grid_->model()->headerData(logical, Qt::Horizontal, Qt::UserRole).toString();
    LocateInDataSet(clubs_, field, text);
}

// Works the club window through the showClubForm hook. Its result is dropped, so the callers
// refresh the list whether the window was accepted or not.
void TEditClubForm::openClub(int clubId)
{
    TClubsForm form(connection_, this);
    form.OpenFormWith(clubId, transfer_ ? QStringLiteral("TransferClubs") : QStringLiteral("Clubs"), 0);
    showClubForm(form);
}

void TEditClubForm::AddClick()
{
    RunCommand(QStringLiteral("updating club information"), [this] {
        // Asked before a key is taken; the club window asks again.
        if (!ui::windowAllows(this, ui::WindowAdds))
            return;
        // Silences the search box until the command ends, so that a change of its text cannot move
        // the list to another club meanwhile.
        const QSignalBlocker quiet(edtSearch);
        // Transfer clubs take their keys from another table name than the normal ones. The key is
        // kept because it is the only way to find the new club in the list afterwards.
        const int key = NextTableID(transfer_ ? QStringLiteral("ToFromClubs") : QStringLiteral("Clubs"), true).toInt();
        openClub(key);
        // The chooser comes before the list, because RefreshClubList filters by the league the
        // chooser holds.
        loadLeagueChooser();
        RefreshClubList();
        // The refresh goes back to the club that was current before the add, so the new one has to
        // be located by its own key. It is not found when the add was given up or the league
        // filter leaves it out.
        clubs_.locate(QStringLiteral("CLUB_ID"), key);
    });
}

// Reached from the Edit button, Enter in the search box, a double click on a row, and
// UnarchiveClick. It therefore checks the right and the empty list itself.
void TEditClubForm::EditClick()
{
    RunCommand(QStringLiteral("updating club information"), [this] {
        CheckWrite(NoArea, wkEdit);
        if (clubs_.isEmpty())
            return;
        const QSignalBlocker quiet(edtSearch);
        const int key = clubs_.value(QStringLiteral("CLUB_ID")).toInt();
        openClub(key);
        loadLeagueChooser();
        RefreshClubList();
        clubs_.locate(QStringLiteral("CLUB_ID"), key);
    });
}

// Works through the obstacles in turn: the right, an empty list, the generic club, the user's
// confirmation and, for normal clubs, registered players. Only then is anything deleted.
void TEditClubForm::DeleteClick()
{
    RunCommand(QStringLiteral("updating club information"), [this] {
        CheckWrite(NoArea, wkDelete);
        if (clubs_.isEmpty())
            return;
        const int club = clubs_.value(QStringLiteral("CLUB_ID")).toInt();
        // Key -1 belongs to the generic unassigned club, which must stay. The exception leaves the
        // lambda and is shown by the RunCommand around it.
        if (club == -1)
            throw EPYCException(QStringLiteral("You cannot delete the generic unassigned club record"));
        if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to delete this club and all its associated data?"),
                                   ui::Icon::Warning))
            return;
        if (!transfer_) {
            // One member is enough to stop the deletion. The count is skipped for transfer clubs.
            if (const int members = CountClubMembers(connection_, club); members > 0) {
                ShowErrorMessage(QStringLiteral("This club has %1 registered players. You are not able to delete it.")
                                     .arg(members));
                return;
            }
        }
        // The inner RunCommand shows a failed deletion itself, so the refresh after it still runs
        // and the list shows what is really stored.
        RunCommand(QStringLiteral("updating club information"), [&] { DeleteClub(connection_, transfer_, club); });
        RefreshClubList();
    });
}

void TEditClubForm::ArchiveClubClick()
{
    RunCommand(QStringLiteral("archiving club"), [this] {
        // Archiving changes the club's row (and its members').
        CheckWrite(raArchives, wkEdit);
        // The menu leaves this command out in transfer mode; the mode is tested here as well
        // because the slot can be called without the menu.
        if (transfer_ || clubs_.isEmpty())
            return;
        const int club = clubs_.value(QStringLiteral("CLUB_ID")).toInt();
        if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to archive %1 ?")
                                       .arg(clubs_.value(QStringLiteral("NAME")).toString())))
            return;
        // Players registered for competitions block the archiving altogether, so this is asked
        // before the question about the members.
        if (const int registered = CountRegisteredClubPlayers(connection_, club); registered > 0) {
            ShowErrorMessage(QStringLiteral("There are %1 player(s) registered for competitions belonging to this club.  "
                                            "You cannot archive until these competitions are archived.")
                                 .arg(registered));
            return;
        }
        // The defaults cover a club without current members: no question is asked and the club is
        // archived alone. With members, Yes archives them too, No leaves them and archives only
        // the club, and Cancel clears go so that nothing is written.
        bool go = true, withMembers = false;
        if (const int members = CountCurrentClubMembers(connection_, club); members > 0) {
            const ui::Button answer = ui::dialogs().askYesNoCancel(
                QStringLiteral("There are %1 players in the database belonging to this club.  Do you wish to archive "
                               "them as well?")
                    .arg(members));
            if (answer == ui::Button::Cancel) {
                ui::dialogs().message(QStringLiteral("Archiving cancelled"));
                go = false;
            } else if (answer == ui::Button::Yes) {
                withMembers = true;
            }
        }
        if (go) {
            // The members and the club are archived together or not at all (a
            // failure passes to RunCommand, which shows it).
            db::inAction(connection_, [&](db::Transaction &tr) {
                // The wait window is a temporary that lives to the end of the statement. It
                // therefore stays up while the members are archived and is gone before ArchiveClub
                // runs.
                if (withMembers)
                    (void)ArchiveClubMembers(tr, club, ShowWaitWindow(this).get());  // the count is not shown
                ArchiveClub(tr, club);
            });
        }
        RefreshClubList();
        // The archived list is read again only while it is on view; otherwise ticking the check
        // box will load it.
        if (chkArchived->isChecked())
            RefreshArchivedClubs();
    });
}

// Brings the current archived club back, on a double click in the archived grid. The players are
// asked about separately and moved before the club.
void TEditClubForm::UnarchiveClick()
{
    RunCommand(QStringLiteral("archiving club"), [this] {
        // Archiving changes the club's row (and its members').
        CheckWrite(raArchives, wkEdit);
        if (archived_.isEmpty())
            return;
        const int club = archived_.value(QStringLiteral("CLUB_ID")).toInt();
        if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to transfer %1 from the archive?")
                                       .arg(archived_.value(QStringLiteral("NAME")).toString())))
            return;
        // A failure leaves the command (shown by RunCommand); the club stays archived then.
        if (ui::dialogs().confirm(QStringLiteral("Do you wish to transfer the players as well?")))
            (void)UnarchiveClubMembers(connection_, club, ShowWaitWindow(this).get());
        UnarchiveClub(connection_, club);
        // Both lists change, since the club leaves the one and may appear in the other.
        RefreshArchivedClubs();
        RefreshClubList();
        clubs_.locate(QStringLiteral("CLUB_ID"), club);
        if (ui::dialogs().confirm(QStringLiteral("Do you wish to edit this club now?"))) {
            EditClick();
        } else {
            // With the old text selected, the next typing replaces it and starts a new search.
            edtSearch->setFocus();
            edtSearch->selectAll();
        }
    });
}

void TEditClubForm::ArchivedViewClick()
{
    RunCommand(QString(), [this] {
        const bool show = chkArchived->isChecked();
        // Read before the grid is shown, so that it does not appear with old rows. Hiding it needs
        // no query.
        if (show)
            RefreshArchivedClubs();
        archivedGrid_->setVisible(show);
        lblArchivedCount->setVisible(show);
    });
}

// An empty mode only shows the points, any other calculates them first. The right to edit is asked
// in both cases.
void TEditClubForm::ClubChampionshipClick(const QString &mode)
{
    RunCommand(QStringLiteral("calculating club championship points"), [this, mode] {
        CheckWrite(NoArea, wkEdit);
        if (!mode.isEmpty())
            StatsModule().CalculateClubChampionship(mode);
        PickFromList(ClubChampionshipRequest());
        // The Club Pts column comes from the clubs query, so new points appear only after this
        // refresh.
        RefreshClubList();
    });
}

// The format must be from 0 to 4, as it indexes the names unchecked: 3 proposes Clubs.csv. Format
// 0 takes its own route, which also gets the window title; the others pass their number on to
// ExportGrid, so a new format needs a name here and support there.
void TEditClubForm::ExportClick(int format)
{
    static const char *names[] = {"Clubs.doc", "Clubs.xls", "Clubs.htm", "Clubs.csv", "Clubs.xml"};
    RunCommand(QString(), [this, format] {
        // The export proposes the file in the export folder itself.
        const QString file = QString::fromLatin1(names[format]);
        if (format == 0)
            ExportGridAsDocument(grid_, file, windowTitle());
        else
            ExportGrid(format, grid_, file);
    });
}

QString TEditClubForm::ListText() const
{
    return statforms::gridText(grid_, false);
}

// The design is a function static, so the club lists of one run share it and it outlives each
// window: what is set in one is used by the next. Nothing here stores it beyond the run.
ui::GridPageDesign &TEditClubForm::PageDesign()
{
    static ui::GridPageDesign design;
    return design;
}

ui::GridPageDesign TEditClubForm::printedDesign() const
{
    // Until a title is given the list prints under its caption.
    return ui::titledDesign(PageDesign(), windowTitle());
}

void TEditClubForm::PrintClick(bool preview)
{
    RunCommand(QString(), [this, preview] {
        // The preview returns before a QPrinter is made; only the path with the print dialog needs
        // one.
        if (preview) {
            ui::printPreview(this, grid_, printedDesign());
            return;
        }
        QPrinter printer;
        ui::printWithDialog(this, grid_, printedDesign(), printer);
    });
}

void TEditClubForm::PrintDesignClick()
{
    ui::editPageDesign(PageDesign(), windowTitle(), this);
}

// Shows or hides the whole teams grid, not single rows. Without a teams grid it does nothing.
void TEditClubForm::ExpandAll(bool expand)
{
    if (teamsGrid_)
        teamsGrid_->setVisible(expand);
}

// Runs the list as a modal window and returns when it is closed. SetUpClubList must come before
// exec, and its queries run outside any RunCommand of this form, so an exception from them reaches
// the caller and the window is not shown.
void OpenClubList(db::Connection &connection, const QString &kind, QWidget *parent)
{
    TEditClubForm form(connection, parent);
    form.SetUpClubList(kind);
    form.exec();
}

} // namespace pennant::organisation
