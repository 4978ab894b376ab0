/*
 * Lists the clubs of one member and the clubs that can be joined, and edits single membership rows
 * in a small dialog. OpenMemberClubs puts the member into the query and reloads the list editor,
 * whose reloaded hook then reads the available clubs. Adding, editing and removing reach this code
 * through hooks on that editor, set before build(). The dialog is bound to the list's own data
 * set, so the row must be in edit or insert before it opens, and runRowDialog cancels the row
 * unless the dialog ends with OK.
 */
#include "members/forms/MemberClubsForm.h"
#include "members/MemberOuterWindows.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Rights.h"
#include "members/Contracts.h"
#include "members/MemberClubs.h"
#include "members/MemberSeasons.h"
#include "members/forms/MemberDialogParts.h"
#include "members/forms/MemberForm.h"
#include "platform/sys/MessageText.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/ui/DataGrid.h>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {


// The row dialog -------------------------------------------------------------------------------

TEditMemberClubForm::TEditMemberClubForm(db::DataSet &row, const QString &caption, QWidget *parent)
    : RecordDialog(parent)
{
    setObjectName(QStringLiteral("EditMemberClubForm"));
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Editing Member Club") : caption);
    using ui::FieldKind;
    // The status offers 1 (Current) and 0 (Historical) only. The third value used in this window,
    // -1 for a removed row, is set by the Remove command and cannot be chosen here.
    QVBoxLayout *main = buildRecord(
        row, {{"RECSTATUS", "Status:", FieldKind::Lookup,
               ui::Lookup::fromPairs({{1, QStringLiteral("Current")}, {0, QStringLiteral("Historical")}})},
              {"STARTDATE", "Start Date:", FieldKind::Date},
              {"ENDDATE", "End Date:", FieldKind::Date}});
    auto *clubRow = new QHBoxLayout;
    clubRow->addWidget(new QLabel(QStringLiteral("Club:"), this));
    club_ = new QLabel(row.value(QStringLiteral("CLUBNAME")).toString(), this);
    club_->setObjectName(QStringLiteral("lblClub"));
    clubRow->addWidget(club_, 1);
    // Index 0 puts the club above the fields that buildRecord has already laid out. It is a plain
    // label, so the club of a row cannot be changed in this dialog.
    main->insertLayout(0, clubRow);
    main->addStretch();
    resize(350, 246);
}

TEditMemberClubForm::~TEditMemberClubForm() = default;

void TEditMemberClubForm::store()
{
    // A row that is no longer in edit or insert has nothing to post. The post runs the beforePost
    // hook of the list's data set, which checks the status and dates.
    if (IsEditing(record()))
        record().post();
}

// Does nothing, because a rollback here would also throw away whatever else the caller has written
// in the shared transaction.
void TEditMemberClubForm::rollBackSave(bool) {}

QString TEditMemberClubForm::failureText(const QString &message) const { return message; }

// Ends with 2, which runRowDialog tells apart from the 1 of OK. The row is still in edit or insert
// at this point.
void TEditMemberClubForm::reject() { ui::Form::done(2); }

// The list -------------------------------------------------------------------------------------

TMemberClubsForm::TMemberClubsForm(db::Transaction &tr, QWidget *parent)
    : ListEditForm(FIBMemberClubQuery, parent), tr_(tr), FIBMemberClubQuery(tr), FIBAvailableQuery(tr)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setObjectName(QStringLiteral("MemberClubsForm"));
    setWindowTitle(QStringLiteral("Member Club Administration"));
    FIBMemberClubQuery.setName(QStringLiteral("FIBMemberClubQuery"));
    FIBMemberClubQuery.setSelectSql(MemberClubRowsSql());
    FIBMemberClubQuery.setUpdateTable(QStringLiteral("MEMBERCLUBS"), {QStringLiteral("MEMBERCLUB_ID")});
    // No member is known yet; -1 holds the place until OpenMemberClubs sets the real one, so the
    // query can be opened here.
    FIBMemberClubQuery.setParam(QStringLiteral("PlayerID"), -1);
    FIBMemberClubQuery.setParam(QStringLiteral("r1"), 0);
    FIBMemberClubQuery.setParam(QStringLiteral("r2"), 1);
    // Hooked to the data set and not to the dialog, so it runs for every post of a membership row,
    // the one made by Remove with status -1 included. That is why the status is passed along with
    // the dates.
    FIBMemberClubQuery.beforePost = [](db::DataSet &ds) {
        CheckMemberClubDates(ds.value(QStringLiteral("RECSTATUS")).toInt(), ds.value(QStringLiteral("STARTDATE")).toDate(),
                             ds.value(QStringLiteral("ENDDATE")).toDate());
    };
    FIBAvailableQuery.setSelectSql(ClubsToJoinSql());
    // This list only serves to pick a club; the new membership row is appended to
    // FIBMemberClubQuery.
    FIBAvailableQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBAvailableQuery"), FIBAvailableQuery);
    RunCommand(QStringLiteral("opening the member clubs"), [&] {
        FIBMemberClubQuery.open();
        FIBAvailableQuery.open();
    });

    using ui::FieldKind;
    ui::ListEditDef def;
    def.dataSetName = QStringLiteral("FIBMemberClubQuery");
    def.grid = {{"CLUBNAME", "Clubs Belonged To"},
                {"STATUS", "Status"},
                {"STARTDATE", "Start Date", FieldKind::Date},
                {"ENDDATE", "End Date", FieldKind::Date}};
    def.gridName = QStringLiteral("grdMemberClubs");
    def.keepGridLayout = false;
    def.keyField = QStringLiteral("MEMBERCLUB_ID");
    def.callerTransaction = true;  // the Member Details window's: kept or dropped with the member
    def.postPhrase = QStringLiteral("updating member clubs");
    def.deletePhrase = QStringLiteral("deleting member club");
    def.readPhrase = QStringLiteral("reading the member clubs");
    def.closeText = QStringLiteral(" Close");
    def.rights = ListWriteRights();
    editor().openRecord = [this](bool adding) { return adding ? addClub() : editClub(); };
    editor().beforeDelete = [this] { return confirmRemove(); };
    // Removing sets the status to -1 and keeps the row in the table, which is what lets addClub
    // bring it back later.
    editor().removeCurrent = [this] {
        // A soft removal, which needs no dates.
        try {
            FIBMemberClubQuery.edit();
            FIBMemberClubQuery.setValue(QStringLiteral("RECSTATUS"), -1);
            FIBMemberClubQuery.post();
        } catch (...) {
            // Without this the row would stay in edit with the unposted -1. The failure then goes
            // on to the editor.
            CancelEditing(FIBMemberClubQuery);
            throw;
        }
    };
    editor().reloaded = [this] { readAvailable(); };
    // The data set and the hooks are ready before this call, since the base class uses the data
    // set from build() on.
    build(def);
    btnAdd->setText(QStringLiteral("Add"));
    btnDelete->setText(QStringLiteral("Remove"));
    btnDelete->setObjectName(QStringLiteral("btnRemove"));
    btnHelp->setText(QStringLiteral("Help"));
    btnEdit->hide();  // a double-click on a row edits it
    QPushButton *quick = editor().addButton("btnQuickAddClub", QStringLiteral("..."));
    quick->setToolTip(QStringLiteral("Add/Edit Clubs"));
    connect(quick, &QPushButton::clicked, this, [this] {
        // The clubs themselves may have changed in that window, so the lists are read again, with
        // the key of the current row to return to. A closed query has no row, hence the empty key.
        MemberWindows().runMainCommand(MainCommand::Clubs1Click);
        editor().reload(FIBMemberClubQuery.isOpen() ? FIBMemberClubQuery.value(QStringLiteral("MEMBERCLUB_ID"))
                                                    : QVariant());
    });

    heading_ = new QLabel(this);
    heading_->setObjectName(QStringLiteral("lblHeading"));
    editor().filterRow()->addWidget(heading_);

    // The member's clubs with their note, and under them the clubs that can be added.
    auto *belonged = new QGroupBox(QStringLiteral("Clubs Belonged To"), this);
    editor().body()->insertWidget(0, belonged);
    auto *bl = new QVBoxLayout(belonged);
    // Adding the editor's grid to this layout takes it out of the place it had before and into the
    // box.
    bl->addWidget(grid());
    bl->addWidget(new QLabel(QStringLiteral("Double click to edit Club record"), belonged));

    auto *available = new QGroupBox(QStringLiteral("Available Clubs"), this);
    editor().body()->addWidget(available);
    auto *al = new QVBoxLayout(available);
    availableGrid_ = new ui::DataGrid(FIBAvailableQuery, {{"NAME", "Available Clubs"}}, available);
    availableGrid_->setObjectName(QStringLiteral("grdAvailableClubs"));
    al->addWidget(availableGrid_);
    count_ = new QLabel(available);
    count_->setObjectName(QStringLiteral("lblClubCount"));
    al->addWidget(count_);
    // Activating a row does the same as the Add button, which takes the current row of this grid's
    // data set.
    connect(availableGrid_, &ui::DataGrid::rowActivated, this, [this] { btnAddClick(); });
    setFixedSize(454, 536);
}

// A row left in edit or insert is cancelled while the data set still exists; members are destroyed
// only after this body.
TMemberClubsForm::~TMemberClubsForm() { CancelEditing(FIBMemberClubQuery); }

void TMemberClubsForm::reject() { done(1); }

void TMemberClubsForm::OpenMemberClubs(int playerId)
{
    playerId_ = playerId;
    RunCommand(QStringLiteral("opening the member clubs"), [&] {
        memberName_ = ContractPlayerName(tr_, playerId).toString();
    });
    heading_->setText(QStringLiteral("Club Membership list for %1").arg(memberName_));
    // Closed first so that the reload opens the query with the new PlayerID.
    if (FIBMemberClubQuery.isOpen())
        FIBMemberClubQuery.close();
    FIBMemberClubQuery.setParam(QStringLiteral("PlayerID"), playerId_);
    // Also fills the available clubs and their count, through the reloaded hook.
    editor().reload();
}

void TMemberClubsForm::readAvailable()
{
    RunCommand(QStringLiteral("reading the member clubs"), [&] {
        FIBAvailableQuery.refresh();
    });
    // Stands outside the command, so the label is set even when the read fails; a query that is
    // not open counts as 0.
    count_->setText(sys::countOf(FIBAvailableQuery.isOpen() ? FIBAvailableQuery.recordCount() : 0, QStringLiteral("clubs")));
}

bool TMemberClubsForm::runRowDialog(const QString &caption)
{
    TEditMemberClubForm dialog(FIBMemberClubQuery, caption, this);
    const bool ok = dialog.exec() == 1;
    // For an appended row the cancel drops it, for an edited one it brings the old values back.
    if (!ok)
        CancelEditing(FIBMemberClubQuery);
    return ok;
}

QVariant TMemberClubsForm::addClub()
{
    // The club to add is the current row of the available list, so an empty or closed list leaves
    // nothing to take.
    if (!FIBAvailableQuery.isOpen() || FIBAvailableQuery.isEmpty())
        throw EPYCException(QStringLiteral("There are no available clubs to add"));
    const int clubId = FIBAvailableQuery.value(QStringLiteral("CLUB_ID")).toInt();
    const QString clubName = FIBAvailableQuery.value(QStringLiteral("NAME")).toString();
    if (ui::dialogs().ask(QStringLiteral("Add %1 as a member of club %2?").arg(memberName_, clubName),
                          ui::Button::Yes | ui::Button::No, ui::Icon::Question) != ui::Button::Yes)
        return {};
    // Counts in the caller's transaction, so rows added or removed earlier in this window are seen
    // before they are committed.
    auto count = [&](MemberClubRows which) { return CountMemberClubRows(tr_, playerId_, clubId, which); };
    if (count(MemberClubRows::Kept) > 0
        && ui::dialogs().ask(QStringLiteral("The member already has a record for this club, are you sure that you "
                                            "wish to add another one?"),
                             ui::Button::Yes | ui::Button::No, ui::Icon::Warning) != ui::Button::Yes)
        return {};
    // Comes after the question about kept rows and before a new row is made. With one kept and one
    // removed row, a Yes above restores the removed one, and no dialog opens.
    if (count(MemberClubRows::Removed) > 0) {
        // A club the member was removed from: the old rows come back.
        RestoreRemovedMemberClub(tr_, playerId_, clubId);
        return {};
    }
    const MemberSeasonRoles roles = MemberOwnRoles(tr_, playerId_);
    // The key is drawn before the row exists; cancelling the dialog merely leaves a gap in the
    // numbers.
    const qint64 id = db::nextGeneratorValue(tr_, QStringLiteral("GEN_MEMBERCLUB_ID"));
    AddMemberSeason(tr_, playerId_, clubId, Globals().Idctrl.NewRegSeasonID, roles);
    FIBMemberClubQuery.append();
    FIBMemberClubQuery.setValue(QStringLiteral("MEMBERCLUB_ID"), id);
    FIBMemberClubQuery.setValue(QStringLiteral("PLAYER_ID"), playerId_);
    FIBMemberClubQuery.setValue(QStringLiteral("CLUB_ID"), clubId);
    FIBMemberClubQuery.setValue(QStringLiteral("RECSTATUS"), 1);
    // Must be set before the dialog is built, as its constructor reads the club label from this
    // field.
    FIBMemberClubQuery.setValue(QStringLiteral("CLUBNAME"), clubName);
    // The list comes back on its first row, as after every other change of its rows.
    runRowDialog(QStringLiteral("Adding member to new club"));
    return {};
}

QVariant TMemberClubsForm::editClub()
{
    const QVariant key = FIBMemberClubQuery.value(QStringLiteral("MEMBERCLUB_ID"));
    FIBMemberClubQuery.edit();
    // The key brings the list back to the edited row; after a cancel no key is given.
    return runRowDialog(QStringLiteral("Editing Member Club Details")) ? key : QVariant();
}

bool TMemberClubsForm::confirmRemove()
{
    // Counts the rows listed, whatever their status: one row is refused, with two the question is
    // asked and one may go.
    if (FIBMemberClubQuery.recordCount() < 2) {
        ShowErrorMessage(QStringLiteral("The member must have at least one club record"));
        return false;
    }
    const QString club = FIBMemberClubQuery.value(QStringLiteral("CLUBNAME")).toString();
    return ui::dialogs().ask(QStringLiteral("Are you sure that you wish to remove %1 from club %2?").arg(memberName_, club),
                             ui::Button::Yes | ui::Button::No, ui::Icon::Question)
        != ui::Button::No;
}

} // namespace pennant
