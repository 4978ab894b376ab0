/*
 * Runs the member list's commands on its selected rows: status, season, club, package, tags,
 * groups, e-mail, clearances, deletion and photos, plus letter-case changes that cover every
 * member. The Build methods create menu actions and file them by name in list_.actions_;
 * InstallCommands looks up names there, so it has to run after them. A typical command checks
 * rights, reads the selected rows and ids, asks for confirmation, makes its changes inside a
 * RunAction transaction, then reloads the list and reports. Several windows, such as the tag
 * picker and the clearance forms, are reached through callable members that the constructor fills.
 */
#include "members/forms/MemberListBulkCommands.h"

#include "core/ChooseOption.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "core/Pictures.h"
#include "core/Rights.h"
#include "core/WaitProgress.h"
#include "fixtures/forms/Pickers.h"
#include "mail/MailingGroups.h"
#include "mail/MessageEditor.h"
#include "mail/forms/CategoryForm.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/MemberServices.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/MemberListGrid.h"
#include "members/forms/InternalClearanceForm.h"
#include "members/forms/InwardClearanceForm.h"
#include "members/forms/OutwardClearanceForm.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/FetchingQueryModel.h"
#include "shell/forms/PreviewForm.h"
#include "shell/forms/WaitForm.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <platform/db/Statements.h>


namespace pennant::members {

namespace {

const QString NoSelection = QStringLiteral("There are no selected members.");

void sayNoSelection()
{
    ui::dialogs().message(NoSelection, ui::Icon::Error);
}

// Gives the user id that the archive, unarchive and delete walks receive. The id in MaindataModule
// wins; the one in UserRights is used only when that is empty, so the result is empty only if both
// are.
QString signedInUser()
{
    return MaindataModule().UserID.isEmpty() ? UserRights().UserID : MaindataModule().UserID;
}

// How a bulk action shows what stopped it: a database failure "in <Where>",
// any other failure its message alone; nothing of the action is kept.
CommandFailures shownAll(const QString &where)
{
    return {.where = where, .shows = CommandShows::Everything};
}

// A member clearance's member back to none when the command ends.
struct ClearanceMemberReset {
    // Doing this in a destructor covers every way out of ClearanceClick, including refused rights
    // and a form that fails to open, so a member id cannot linger in the globals and reach a later
    // clearance.
    ~ClearanceMemberReset() { Globals().ClearanceMemberID = 0; }
};

} // namespace

// The object is a Qt child of the list form, so it is destroyed with it and list_ stays valid for
// as long as the commands exist. The members set here are the default windows; the click methods
// call them instead of naming the forms themselves.
TMemberListBulkCommands::TMemberListBulkCommands(TEditPlayerForm &list) : QObject(&list), list_(list)
{
    pickTag = [this] { return EditCodesDialog(list_.conn_, -24, true, false); };
    waitWindow = WaitWindowOver(&list_);
    pickDate = [](const QString &caption) { return PickDate(QString(), caption); };
    composeEmail = [this](int messageId, const mail::RecipientArguments &r) {
        mail::TMessageEditorForm editor(&list_);
        // A single address is the To address, a list the blind copies.
        editor.OpenFormWith(messageId, r.toAdd, r.cc, r.bcc, {}, {}, {}, false, {}, QStringLiteral("MailBox"));
        editor.exec();
    };
    openGroup = [this](int groupId, const QString &idsText) {
        mail::TCategoryForm form(list_.conn_, &list_);
        form.OpenCategory(groupId, idsText, mail::Member);
        form.exec();
    };
    // Chooses the form by kind: 0 is internal, 1 is inward, and any other value falls through to
    // outward. The member travels through Globals().ClearanceMemberID, so ClearanceClick has to
    // set it before this runs and must not reset it until the form has closed.
    openClearance = [this](int kind, int clearanceId) {
        std::unique_ptr<TClearanceForm> form;
        if (kind == 0)
            form = std::make_unique<TInternalClearanceForm>(list_.conn_, &list_);
        else if (kind == 1)
            form = std::make_unique<TInwardClearanceForm>(list_.conn_, &list_);
        else
            form = std::make_unique<TOutwardClearanceForm>(list_.conn_, &list_);
        // An inward clearance starts with member 0 whatever the global holds; the other two kinds
        // start from the member ClearanceClick stored.
        form->Prepare(clearanceId, kind == 1 ? 0 : Globals().ClearanceMemberID);
        form->exec();
    };
    // Takes a picture, lets the user crop or refuse it, and calls store with JPEG bytes only if an
    // image is left at the end. No picture, a refused preview or an unreadable image file all end
    // quietly without calling store, so the caller cannot count on being called back.
    takePhoto = [](QWidget *window, std::function<void(const QByteArray &)> store) {
        TakeCameraPicture(window, [window, store](const QString &jpegFile) {
            if (jpegFile.isEmpty())
                return;
            QString out;
            if (!ShowImagePreview(QImage(jpegFile), Globals().Idctrl.CropOption, Globals().Idctrl.CropRatio, true,
                                  &out, window))
                return;
            // The preview hands back a file name in out. When it is empty the camera's own file is
            // used, so accepting a picture without a new file still stores it.
            const QImage taken(out.isEmpty() ? jpegFile : out);
            // QImage is null when the file could not be read or decoded; storing it anyway would
            // replace the member's photo with nothing usable.
            if (!taken.isNull())
                store(JpegBytes(taken));
        });
    };
}

// ------------------------------------------------------------------ menus

QAction *TMemberListBulkCommands::addEntry(QMenu *menu, const QString &caption, std::function<void()> run)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(caption);
    list_.actions_.insert(caption, a);
    // The signal carries a checked flag that the commands do not want; the wrapping lambda drops
    // it. Naming this as the context object ends the connection when the commands are destroyed.
    connect(a, &QAction::triggered, this, [run] { run(); });
    return a;
}

// Builds the status, assign-status and batch menus under the given menu and connects each entry to
// its click method. It has to run before InstallCommands, which fetches the select-all entry from
// list_.actions_.
void TMemberListBulkCommands::BuildStatusMenus(QMenu *menu)
{
    QMenu *status = menu->addMenu(QStringLiteral("Status"));
    addEntry(status, QStringLiteral("Make Member Financial"), [this] { FinancialClick(true); });
    addEntry(status, QStringLiteral("Make Member Unfinancial"), [this] { FinancialClick(false); });
    addEntry(status, QStringLiteral("Make Member Record Inactive..."), [this] { RecordInactiveClick(); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+A")));
    addEntry(status, QStringLiteral("Make Member Record Active..."), [this] { RecordActiveClick(); });
    // The two player-active entries are created and filed in list_.actions_ but hidden, so they
    // can be found by caption without being offered in the menu.
    addEntry(status, QStringLiteral("Make Member Player Active..."), [this] { PlayerActiveClick(true); })
        ->setVisible(false);
    addEntry(status, QStringLiteral("Make Member Player Inactive..."), [this] { PlayerActiveClick(false); })
        ->setVisible(false);
    status->addSeparator();
    addEntry(status, QStringLiteral("&Add to Mailing List"), [this] { MailingListClick(true); });
    addEntry(status, QStringLiteral("&Remove from Mailing List"), [this] { MailingListClick(false); });
    // An action that lives only in a popup menu does not answer its shortcut while the menu is
    // closed. Adding it to the list form as well makes Ctrl+Alt+A work there. The lookup relies on
    // the caption matching the one given a few lines above.
    list_.addAction(list_.actions_.value(QStringLiteral("Make Member Record Inactive...")));

    QMenu *kinds = menu->addMenu(QStringLiteral("Assign Member Status"));
    const std::pair<const char *, int> entries[] = {
        {"Player", StatusPlayer},   {"Match Official", StatusMatchOfficial}, {"Official", StatusOfficial},
        {"Coach", StatusCoach},     {"Miscellaneous", StatusMiscellaneous}, {"Junior", StatusJunior},
        {"Senior", StatusSenior},   {"Veteran", StatusVeteran}};
    for (const auto &[caption, kind] : entries) {
        // A plain copy for the lambda to capture, because structured bindings cannot be captured
        // in older C++ standards. It also fixes the value for this entry after the loop has moved
        // on.
        const int k = kind;
        QAction *a = kinds->addAction(QString::fromLatin1(caption));
        // The key gets a prefix so that short captions such as "Player" or "Coach" cannot collide
        // with other entries in list_.actions_. The coach entry, for example, is found as "Assign
        // Member Status: Coach".
        a->setObjectName(QStringLiteral("Assign Member Status: ") + QString::fromLatin1(caption));
        list_.actions_.insert(a->objectName(), a);
        connect(a, &QAction::triggered, this, [this, k] { UpdateMemberStatus(k); });
    }

    QMenu *batch = menu->addMenu(QStringLiteral("Batch Processing"));
    QMenu *season = batch->addMenu(QStringLiteral("Member Season"));
    addEntry(season, QStringLiteral("Register as Player"), [this] { RegisterInSeasonClick(SeasonRole::Player); });
    addEntry(season, QStringLiteral("Register as Coach"), [this] { RegisterInSeasonClick(SeasonRole::Coach); });
    addEntry(season, QStringLiteral("Register as Match Official"),
             [this] { RegisterInSeasonClick(SeasonRole::MatchOfficial); });
    QMenu *package = batch->addMenu(QStringLiteral("Member Package"));
    addEntry(package, QStringLiteral("Apply Member Package"), [this] { ApplyPackageClick(); });
    addEntry(package, QStringLiteral("Set Package Expiry Date"), [this] { SetPackageExpiryClick(); });
    batch->addSeparator();
    const std::pair<const char *, LetterCase> cases[] = {
        {"Upper Case", LetterCase::Upper}, {"Lower Case", LetterCase::Lower}, {"Title Case", LetterCase::Title}};
    // One submenu per column that MemberCaseColumns offers, each with the same three cases. A
    // column added to that list gets its menu entries here without further work.
    for (const MemberCaseColumn &c : MemberCaseColumns()) {
        QMenu *column = batch->addMenu(c.Caption);
        for (const auto &[caption, letterCase] : cases) {
            const LetterCase lc = letterCase;
            QAction *a = column->addAction(QString::fromLatin1(caption));
            // "Upper Case" appears once in every column's submenu, so the column caption is part
            // of the key. Without it each column would overwrite the entries of the one before.
            a->setObjectName(c.Caption + QStringLiteral(": ") + QString::fromLatin1(caption));
            list_.actions_.insert(a->objectName(), a);
            // The column description is captured by value: c refers to an element of the loop's
            // range, and the click comes long after the loop has ended.
            connect(a, &QAction::triggered, this, [this, c, lc] { LetterCaseClick(c.Caption, c.Column, lc); });
        }
    }
    addEntry(menu, QStringLiteral("&Select All"), [this] { SelectAllClick(); })
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
}

// Adds the tag, untag and e-mail entries to the given menu. Their shortcuts work outside the menu
// only after InstallCommands has added the actions to the list form.
void TMemberListBulkCommands::BuildTagMenus(QMenu *menu)
{
    menu->addSeparator();
    QAction *tag = addEntry(menu, QStringLiteral("&Tag"), [this] { TagClick(); });
    tag->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    QAction *untag = addEntry(menu, QStringLiteral("&Untag"), [this] { UntagClick(); });
    untag->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    QMenu *email = menu->addMenu(QStringLiteral("Email"));
    addEntry(email, QStringLiteral("Email Selected Members"), [this] { EmailClick(); });
    addEntry(email, QStringLiteral("Make New Group with Selected Members"), [this] { NewGroupClick(); });
    addEntry(email, QStringLiteral("Add Selected Members to Existing Group"), [this] { AddToGroupClick(); });
}

// Takes over the buttons and entries that already exist on the list. The two buttons must have
// been created by then, since they are used without a check; the menu entries are looked up by
// caption, and one that is not found is skipped without a message.
void TMemberListBulkCommands::InstallCommands()
{
    // The list made these before its commands came: they run the commands now.
    auto rewire = [this](auto *sender, auto signal, std::function<void()> run) {
        // Passing null for both receiver and slot drops every connection of this signal, so a
        // click runs the new command alone and not the old handler as well. The casts only select
        // the right overload of disconnect. Because earlier connections are always dropped first,
        // calling this twice does not make a command run twice.
        QObject::disconnect(sender, signal, static_cast<const QObject *>(nullptr), static_cast<void **>(nullptr));
        connect(sender, signal, this, [run] { run(); });
    };
    rewire(list_.DeleteButton, &QPushButton::clicked, [this] { DeleteClick(); });
    rewire(list_.PhotoButton, &QPushButton::clicked, [this] { PhotoClick(); });
    list_.DeleteButton->setToolTip(QStringLiteral("Delete the currently selected members"));
    list_.PhotoButton->setToolTip(QStringLiteral("Take a photo of the currently selected member"));
    if (QAction *club = list_.actions_.value(QStringLiteral("Assign to Club")))
        rewire(club, &QAction::triggered, [this] { AssignToClubClick(); });
    // The captions must match the list's own entries letter for letter: "Internal ..." has a space
    // before the dots and the other two have none.
    const std::pair<const char *, int> clearances[] = {{"Internal ...", 0}, {"Inward...", 1}, {"Outward...", 2}};
    for (const auto &[caption, kind] : clearances)
        if (QAction *a = list_.actions_.value(QString::fromLatin1(caption))) {
            const int k = kind;
            rewire(a, &QAction::triggered, [this, k] { ClearanceClick(k); });
        }
    // These three entries carry Ctrl+T, Ctrl+U and Ctrl+A, and adding them to the form makes the
    // shortcuts work while the menu is closed. They are found only if both Build methods have
    // already run.
    for (const char *name : {"&Tag", "&Untag", "&Select All"})
        if (QAction *a = list_.actions_.value(QString::fromLatin1(name)))
            list_.addAction(a);
}

// Brings the clearance entries up to date before the menu is shown. With setting 0 all three kinds
// are enabled, with 2 only internal, and with any other value none. Entries missing from
// list_.actions_ are passed over.
void TMemberListBulkCommands::PrepareMenu(int selected)
{
    // The clearance entries follow the database's clearance setting.
    int useClearances = 0;
    try {
        useClearances = UseClearancesSetting(list_.conn_);
    } catch (const db::DbError &) {
        // If the setting cannot be read the menu still opens and acts as if the setting were 0,
        // with all kinds enabled, rather than showing a database error on a right-click.
        useClearances = 0;
    }
    auto a = [this](const char *name) { return list_.actions_.value(QString::fromLatin1(name)); };
    if (QAction *inward = a("Inward..."))
        inward->setEnabled(useClearances == 0);
    if (QAction *outward = a("Outward..."))
        outward->setEnabled(useClearances == 0);
    if (QAction *internal = a("Internal ..."))
        internal->setEnabled(useClearances == 0 || useClearances == 2);
    // The submenu is reached through the entry's parent, because an action created by
    // QMenu::addAction has that menu as its parent. A clearance concerns one member, so the whole
    // submenu is shown only when exactly one row is selected.
    if (QAction *internal = a("Internal ..."))
        if (QMenu *clearanceMenu = qobject_cast<QMenu *>(internal->parent()))
            clearanceMenu->menuAction()->setVisible(selected == 1);
}

// ------------------------------------------------------------------ the rows

QList<int> TMemberListBulkCommands::selectedRows() const
{
    QList<int> rows;
    if (QItemSelectionModel *sel = list_.Grid->selectionModel())
        for (const QModelIndex &i : sel->selectedRows())
            rows << i.row();
    // The selection model gives no promise about order, so the rows are sorted to make the
    // commands work from the top of the list down.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QVariant TMemberListBulkCommands::value(int row, const QString &field) const
{
    // The model loads its rows in portions. A selected row may lie beyond the portion loaded so
    // far, so it is fetched before its value is read.
    list_.Model->fetchUpTo(row);
    return list_.grid_->rowValue(row, field);
}

// Distinct, positive member ids in row order. It can be shorter than selectedRows: three rows
// holding ids 12, 12 and 15 give the two ids 12 and 15. That is why commands keep the row count
// for their questions and use this list for the work, so that no member is handled twice.
QList<int> TMemberListBulkCommands::selectedIds() const
{
    QList<int> ids;
    for (int row : selectedRows()) {
        const int id = value(row, QStringLiteral("PLAYER_ID")).toInt();
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QString TMemberListBulkCommands::memberName(int row) const
{
    return value(row, QStringLiteral("FIRST_NAME")).toString() + QLatin1Char(' ') +
           value(row, QStringLiteral("SURNAME")).toString();
}

// Runs the list again with its present filter text. A changed filter therefore has to be composed
// first, as UntagClick does.
void TMemberListBulkCommands::reload()
{
    list_.RefreshMemberList(list_.filters_.MemberListWhere, false);
}

// Never returns null: if no window callable is set, or it yields none, a do-nothing progress
// object takes its place. Callers can dereference the result without a check, and the walks need
// no separate path for running without a window.
std::unique_ptr<WaitProgress> TMemberListBulkCommands::openWait() const
{
    if (std::unique_ptr<WaitProgress> window = waitWindow ? waitWindow() : nullptr)
        return window;
    return std::make_unique<NullWaitProgress>();
}

// ------------------------------------------------------------------ status

void TMemberListBulkCommands::FinancialClick(bool financial)
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const QList<int> ids = selectedIds();
    const int n = int(selectedRows().size());
    if (n == 0)
        return sayNoSelection();
    const QString word = financial ? QStringLiteral("financial") : QStringLiteral("unfinancial");
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure you want to make the %1 selected member(s) %2").arg(n).arg(word)))
        return;
    int changed = 0;
    {
        // The inner block ends the wait cursor before the message box below appears. A failed
        // action has already been shown by RunAction, so the method just leaves.
        ui::WaitCursor wait;
        if (!RunAction(shownAll(QStringLiteral("changing the financial status")), list_.conn_,
                           [&](db::Transaction &tr) { changed = SetMembersFinancial(tr, ids, financial); }))
            return list_.RefocusSearchBox();
    }
    // When no member changed the grid is still right, so the reload is saved and the selection
    // stays as it was.
    if (changed > 0)
        reload();
    ui::dialogs().message(QStringLiteral("%1 members have been processed and %2 members have been updated to %3 status")
                              .arg(n)
                              .arg(changed)
                              .arg(word));
    list_.RefocusSearchBox();
}

// The shared course of making records active or inactive: rights, selection, question, one
// transaction, reload, report. The question must contain %1 for the number of rows, and done
// builds the closing text from the number changed and the number selected. The walk gets the
// progress object by reference and must not keep it, since the window is gone when the block ends.
void TMemberListBulkCommands::walkRecordStatus(
    const QString &question, const QString &where,
    const std::function<MemberWalkResult(db::Transaction &, const QList<int> &, WaitProgress &)> &walk,
    const std::function<QString(int changed, int selected)> &done)
{
    // Making members record active changes them as much as the reverse: the same rights.
    if (!AllowedWrite(NoArea, wkEdit) || !AllowedWrite(raArchives, wkNone))
        return;
    const QList<int> ids = selectedIds();
    const int n = int(selectedRows().size());
    if (n == 0)
        return sayNoSelection();
    if (!ui::dialogs().confirm(question.arg(n)))
        return;
    MemberWalkResult result;
    {
        ui::WaitCursor wait;
        const std::unique_ptr<WaitProgress> window = openWait();
        if (!RunAction(shownAll(where), list_.conn_, [&](db::Transaction &tr) { result = walk(tr, ids, *window); }))
            return list_.RefocusSearchBox();
    }
    reload();
    ui::dialogs().message(done(result.Changed, n));
    list_.RefocusSearchBox();
}

void TMemberListBulkCommands::RecordInactiveClick()
{
    walkRecordStatus(
        QStringLiteral("Are you sure you want to make the %1 selected members record inactive?"),
        QStringLiteral("making members record inactive"),
        [this](db::Transaction &tr, const QList<int> &ids, WaitProgress &progress) {
            return ArchiveMembers(tr, ids, signedInUser(), progress);
        },
        [](int changed, int) { return QStringLiteral("%1 member(s) successfully made record inactive.").arg(changed); });
}

void TMemberListBulkCommands::RecordActiveClick()
{
    walkRecordStatus(
        QStringLiteral("Are you sure you want to make the %1 selected members \"record active\"?"),
        QStringLiteral("making members record active"),
        [this](db::Transaction &tr, const QList<int> &ids, WaitProgress &progress) {
            return UnarchiveMembers(tr, ids, signedInUser(), progress);
        },
        [](int changed, int selected) {
            return QStringLiteral("%1 of %2 member(s) successfully made record active.").arg(changed).arg(selected);
        });
}

// Gives the selected members one of the status kinds from the menu. The closing message counts the
// selected rows, because AssignMemberStatus reports no number of its own here.
void TMemberListBulkCommands::UpdateMemberStatus(int kind)
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const QList<int> ids = selectedIds();
    const int n = int(selectedRows().size());
    if (n == 0)
        return sayNoSelection();
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure you want to change the status of the %1 selected member(s)?").arg(n)))
        return;
    // An empty season box has index -1; the season is then passed on as -1 instead of the 0 that
    // an invalid QVariant would turn into.
    const int seasonId = list_.SeasonBox->currentIndex() >= 0 ? list_.SeasonBox->currentData().toInt() : -1;
    {
        ui::WaitCursor wait;
        if (!RunAction(shownAll(QStringLiteral("changing the status of members")), list_.conn_,
                           [&](db::Transaction &tr) { AssignMemberStatus(tr, ids, kind, seasonId); }))
            return list_.RefocusSearchBox();
    }
    reload();
    const QString count = n == 1 ? QStringLiteral("1 member has been updated")
                                 : QStringLiteral("%1 members have been updated").arg(n);
    ui::dialogs().message(count + QLatin1Char(' ') + MemberStatusPhrase(kind));
    list_.RefocusSearchBox();
}

// Works on rows rather than on distinct ids, because club and season belong to the row. A member
// shown on two rows with clubs 3 and 5 is passed on as two entries, one for each club.
void TMemberListBulkCommands::RegisterInSeasonClick(SeasonRole role)
{
    // Registering members changes them: the edit right, as the member's own season record asks.
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const QList<int> rows = selectedRows();
    const int n = int(rows.size());
    if (n == 0)
        return sayNoSelection();
    // Outside the season view one season is picked for everyone. In the season view this stays 0
    // and each row brings its own SEASON_ID, so exactly one of the two sources is filled.
    int seasonId = 0;
    // Goes into the picker as its prompt and is used afterwards as the chosen season's name in the
    // question.
    QString seasonName = QStringLiteral("Please select a season");
    if (!list_.seasonView_) {
        seasonId = list_.pickFromList(SeasonPickSql(),
                                      QStringLiteral("1"), QStringLiteral("Season ID\nSeason"),
                                      seasonName, false)
                       .toInt();
        if (seasonId <= 0)
            return;
    } else {
        seasonName = list_.SeasonBox->currentText();
    }
    const QString kind = role == SeasonRole::Player  ? QStringLiteral("players")
                         : role == SeasonRole::Coach ? QStringLiteral("coaches")
                                                     : QStringLiteral("match officials");
    if (!ui::dialogs().confirm(QStringLiteral("Do you wish to make the %1 selected members active %2 in season - %3")
                                   .arg(n)
                                   .arg(kind, seasonName)))
        return;
    // All values are copied out of the grid before the transaction starts, so the registration
    // does not depend on row numbers or on further fetching.
    QList<MemberSeasonRow> seasonRows;
    for (int row : rows)
        seasonRows << MemberSeasonRow{value(row, QStringLiteral("PLAYER_ID")).toInt(),
                                      value(row, QStringLiteral("CLUB_ID")).toInt(),
                                      list_.seasonView_ ? value(row, QStringLiteral("SEASON_ID")).toInt() : 0};
    {
        ui::WaitCursor wait;
        if (!RunAction(shownAll(QStringLiteral("registering members in the season")), list_.conn_,
                           [&](db::Transaction &tr) { RegisterMembersInSeason(tr, seasonRows, seasonId, role); }))
            return;
    }
    reload();
    const QString made = role == SeasonRole::Player  ? QStringLiteral("player")
                         : role == SeasonRole::Coach ? QStringLiteral("coach")
                                                     : QStringLiteral("match official");
    ui::dialogs().message(QStringLiteral("%1 members have been made %2 active in the selected season").arg(n).arg(made));
}

// Adds the selected members to the mailing list or takes them off. The report sets the number
// changed against the number selected, so members already in the wanted state explain the
// difference.
void TMemberListBulkCommands::MailingListClick(bool add)
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const QList<int> ids = selectedIds();
    const int n = int(selectedRows().size());
    if (n == 0)
        return sayNoSelection();
    if (!ui::dialogs().confirm(add ? QStringLiteral("Are you sure you want to add the %1 selected member(s) to the "
                                                    "mailing list?")
                                         .arg(n)
                                   : QStringLiteral("Are you sure you want to remove the %1 selected member(s) from "
                                                    "the mailing list?")
                                         .arg(n)))
        return;
    // Remembered by id and not by row, because the reload rebuilds the grid and a row number could
    // then point at someone else.
    const int current = list_.currentMemberId();
    int changed = 0;
    {
        ui::WaitCursor wait;
        if (!RunAction(shownAll(QStringLiteral("changing the mailing list")), list_.conn_,
                           [&](db::Transaction &tr) { changed = SetMembersOnMailingList(tr, ids, add); }))
            return list_.RefocusSearchBox();
    }
    if (changed > 0) {
        reload();
        list_.selectMember(current);
    }
    ui::dialogs().message(add ? QStringLiteral("%1 of the %2 selected members have been added to the mailing list.")
                                    .arg(changed)
                                    .arg(n)
                              : QStringLiteral("%1 of the %2 selected members have been removed from the mailing "
                                               "list.")
                                    .arg(changed)
                                    .arg(n));
    list_.RefocusSearchBox();
}

// Unlike its neighbours this ignores the selection: RecaseMemberColumn gets a column and no ids,
// and the question speaks of all members in the system. The check on MemberCount only stops the
// command when the list is empty. It asks for the batch processing right besides the edit right.
void TMemberListBulkCommands::LetterCaseClick(const QString &caption, const QString &column, LetterCase letterCase)
{
    if (!AllowedWrite(NoArea, wkEdit) || !AllowedWrite(raBatchProcessing, wkNone))
        return;
    if (list_.MemberCount == 0)
        return;
    const QString how = letterCase == LetterCase::Upper   ? QStringLiteral("uppercase")
                        : letterCase == LetterCase::Lower ? QStringLiteral("lowercase")
                                                          : QStringLiteral("Title case");
    if (!ui::dialogs().confirm(
            QStringLiteral("Are you sure you wish to update all members in the system to %1 \"%2\" field?").arg(how, caption)))
        return;
    {
        ui::WaitCursor wait;
        const std::unique_ptr<WaitProgress> window = openWait();
        if (!RunAction(shownAll(QStringLiteral("changing the letter case of members")), list_.conn_, [&](db::Transaction &tr) {
                RecaseMemberColumn(tr, column, letterCase, window.get());
            }))
            return;
    }
    ui::dialogs().message(QStringLiteral("Update complete."));
    reload();
}

void TMemberListBulkCommands::PlayerActiveClick(bool active)
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const QList<int> ids = selectedIds();
    const int n = int(selectedRows().size());
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to change the status of the %1 selected "
                                              "member(s) to player %2?")
                                   .arg(n)
                                   .arg(active ? QStringLiteral("active") : QStringLiteral("inactive"))))
        return;
    ui::WaitCursor wait;
    RunAction(shownAll(QStringLiteral("changing the player status")), list_.conn_,
                  [&](db::Transaction &tr) { SetPlayerActiveFlags(tr, ids, active); });
    reload();
}

// ------------------------------------------------------------------ clubs and packages

void TMemberListBulkCommands::AssignToClubClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const QList<int> ids = selectedIds();
    const int n = int(selectedRows().size());
    if (n == 0)
        return sayNoSelection();
    // Serves as the picker's prompt first and as the chosen club's name in the questions later.
    QString clubName = QStringLiteral("Please Select Club for members");
    const int clubId =
        list_.pickFromList(ClubPickSql(),
                           QStringLiteral("2"),
                           QStringLiteral("Club ID\nClub Name\nStatus"), clubName, false)
            .toInt();
    if (clubId <= 0)
        return;
    int clubStatus = 0;
    // Only a read, so it runs under RunCommand without a transaction of its own; a failure is
    // shown and ends the command before anything is asked.
    if (!RunCommand(QStringLiteral("reading the club"), [&] { clubStatus = ClubRecStatus(list_.conn_, clubId); }))
        return;
    // Historical is the starting value because the choice is offered only for a club whose status
    // is 1. With any other status the user goes straight to the historical question.
    int way = 3;
    if (clubStatus == 1) {
        QString prompt = QStringLiteral("How would you like to add this club?");
        way = ChooseOption(QStringLiteral("Player club update"), prompt,
                           QStringList{QStringLiteral("Update the existing club"), QStringLiteral("Add as a New Current Club"),
                                       QStringLiteral("Add as an Historical Club")},
                           1);
        // Zero or less means that no option was chosen, and the command ends without changes.
        if (way <= 0)
            return;
    }
    const QString question =
        way == 1   ? QStringLiteral("Are you sure that you wish to change %1 members to the Club - %2?").arg(n).arg(clubName)
        : way == 2 ? QStringLiteral("Are you sure that you wish to add a new current club record for %1 for the %2 "
                                    "members?")
                         .arg(clubName)
                         .arg(n)
                   : QStringLiteral("Are you sure that you wish to add a new historical club record for %1 for the %2 "
                                    "members?")
                         .arg(clubName)
                         .arg(n);
    if (!ui::dialogs().confirm(question))
        return;
    int changed = 0;
    {
        ui::WaitCursor wait;
        if (!RunAction(shownAll(QStringLiteral("assigning members to a club")), list_.conn_, [&](db::Transaction &tr) {
                changed = AssignMembersToClub(tr, ids, clubId, ClubWay(way), 0);
            }))
            return;
    }
    if (changed > 0)
        reload();
    ui::dialogs().message(changed == n ? QStringLiteral("%1 of %2 members have been updated").arg(changed).arg(n)
                                       : QStringLiteral("%1 of %2 members have been updated, the remaining members "
                                                        "have not been altered because they may have already had the "
                                                        "required data present.")
                                             .arg(changed)
                                             .arg(n));
}

// Applies a package to the selected members or removes the one they have. The picker's answer has
// three meanings: 0 ends the command, -1 asks for removal, anything else is a package id.
void TMemberListBulkCommands::ApplyPackageClick()
{
    const QList<int> ids = selectedIds();
    if (selectedRows().isEmpty())
        return sayNoSelection();
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    QString description = QStringLiteral("Select Package to Apply to Members");
    const int packageId =
        list_.pickFromList(PackagePickSql(),
                           QStringLiteral("2"),
                           QStringLiteral("ID\nPackage\nFee\nDuration\nType\nStart Date\nEnd Date\nDue Date"),
                           description, false)
            .toInt();
    // Tested for exactly 0, not for zero or less as in the club and group pickers, because -1 is a
    // valid choice here.
    if (packageId == 0)
        return;
    const bool clearing = packageId == -1;
    // Only removal is confirmed; applying a package goes ahead as soon as it is picked. A refused
    // removal still reloads the list before leaving.
    if (clearing && !ui::dialogs().confirm(QStringLiteral("This option will remove the membership package from the %1 "
                                                          "selected member(s). Do you wish to continue?")
                                               .arg(ids.size()),
                                           ui::Icon::Warning)) {
        reload();
        return;
    }
    {
        ui::WaitCursor wait;
        if (!RunAction(shownAll(QStringLiteral("applying the membership package")), list_.conn_, [&](db::Transaction &tr) {
                // The picker's -1 is turned into 0, the value handed to ApplyPackageToMembers to
                // clear the package, so -1 never reaches it as if it were an id.
                ApplyPackageToMembers(tr, ids, clearing ? 0 : packageId);
            }))
            return reload();
    }
    ui::dialogs().message(clearing ? QStringLiteral("Membership package has been cleared from %1 members.").arg(ids.size())
                                   : QStringLiteral("Membership package %1 has been applied to %2 members.")
                                         .arg(description)
                                         .arg(ids.size()));
    reload();
}

void TMemberListBulkCommands::SetPackageExpiryClick()
{
    const QList<int> ids = selectedIds();
    if (selectedRows().isEmpty())
        return sayNoSelection();
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const QDate expiry = pickDate(QStringLiteral("Please select expiry date for member package"));
    // An invalid date stands for a picker left without a choice, so nothing is written.
    if (!expiry.isValid())
        return;
    if (!RunAction(shownAll(QStringLiteral("setting the package expiry date")), list_.conn_,
                       [&](db::Transaction &tr) { SetMembersPackageExpiry(tr, ids, expiry); }))
        return;
    ui::dialogs().message(QStringLiteral("Membership package expiry date  has been applied to %1 members.").arg(ids.size()));
    reload();
}

// ------------------------------------------------------------------ tags, groups, e-mail

void TMemberListBulkCommands::TagClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const QList<int> ids = selectedIds();
    const int n = int(selectedRows().size());
    if (n == 0)
        return sayNoSelection();
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to tag the %1 selected member(s)?").arg(n)))
        return;
    const int tagId = pickTag();
    if (tagId <= 0)
        return;
    MemberWalkResult result;
    {
        ui::WaitCursor wait;
        const std::unique_ptr<WaitProgress> window = openWait();
        if (!RunAction(shownAll(QStringLiteral("tagging members")), list_.conn_,
                           [&](db::Transaction &tr) { result = TagMembers(tr, ids, tagId, *window); }))
            return list_.RefocusSearchBox();
    }
    reload();
    // A cancelled walk is not a failure: RunAction has returned true and the list is already
    // reloaded. The message then gives the number tagged up to the stop instead of the number
    // selected.
    if (result.Cancelled)
        ui::dialogs().message(
            QStringLiteral("Member tagging has been cancelled after tagging %1 members.").arg(result.Changed));
    else
        ui::dialogs().message(n == 1 ? QStringLiteral("1 member has been tagged")
                                     : QStringLiteral("%1 members have been tagged").arg(n));
    list_.RefocusSearchBox();
}

void TMemberListBulkCommands::UntagClick()
{
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    const QList<int> ids = selectedIds();
    const int n = int(selectedRows().size());
    if (n == 0)
        return sayNoSelection();
    // Whatever the answers: the filter is rebuilt, so that a tag filter on the removed tag applies at once.
    auto rebuild = qScopeGuard([this] {
        // The guard runs inside a destructor, where an escaping exception would end the program.
        // RunCommand shows a failure of the rebuild instead, and the focus still returns to the
        // search box.
        RunCommand({.shows = CommandShows::Everything}, [this] {
            list_.ComposeMemberFilter();
            reload();
        });
        list_.RefocusSearchBox();
    });
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to untag the %1 selected member(s)?").arg(n)))
        return;
    const int tagId = pickTag();
    if (tagId <= 0)
        return;
    QString name;
    ui::WaitCursor wait;
    if (!RunAction(shownAll(QStringLiteral("untagging members")), list_.conn_, [&](db::Transaction &tr) {
            UntagMembers(tr, ids, tagId);
            // The name is read in the same transaction as the removal, so the message names the
            // tag as it stood at that moment.
            name = TagName(tr, tagId);
        }))
        return;
    ui::dialogs().message(n == 1 ? QStringLiteral("1 member has had the %1 tag removed.").arg(name)
                                 : QStringLiteral("%1 member(s) have had the %2 tag removed.").arg(n).arg(name));
}

// Two steps: first the addresses are read and sorted into recipients, then the editor opens.
// NextTableID is asked for a message id only in the second step, so a selection without addresses
// does not use one up.
void TMemberListBulkCommands::EmailClick()
{
    if (!AllowedWrite(raEmail, wkNone))
        return;
    const QList<int> ids = selectedIds();
    if (ids.isEmpty())
        return sayNoSelection();
    QStringList addresses;
    mail::RecipientArguments recipients;
    if (!RunCommand({.shows = CommandShows::Everything}, [&] {
            addresses = db::readOnly(list_.conn_, [&](db::Transaction &tr) { return MemberEmailAddresses(tr, ids); });
            // Thrown rather than shown directly: RunCommand displays the text and returns false,
            // which ends the command by the same path as a database failure.
            if (addresses.isEmpty())
                throw EPYCException(QStringLiteral("No selected members have an email address, please select again"));
            recipients = mail::GroupEmailRecipients(list_.conn_, addresses);
        }))
        return;
    RunCommand(QStringLiteral("writing the e-mail"),
               [&] { composeEmail(NextTableID(QStringLiteral("Messages"), true).toInt(), recipients); });
}

// The selected members, one id a line, in selection order.
QString TMemberListBulkCommands::selectedIdLines() const
{
    // The list form keeps this collection between calls, so it is emptied first; otherwise ids
    // from an earlier command could be carried into the group. Selected ids 12 and 7 give the text
    // "12", a line break, "7".
    list_.SelectedMemberIDs.clear();
    list_.CollectSelectedMemberIDs();
    return list_.SelectedMemberIDs.join(QLatin1Char('\n'));
}

// Opens the group form on a fresh id with the selected members as text. Nothing is stored by this
// method itself; the id and the member lines are handed to the form.
void TMemberListBulkCommands::NewGroupClick()
{
    if (selectedRows().isEmpty())
        return sayNoSelection();
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    const QString ids = selectedIdLines();
    RunCommand(QStringLiteral("making the new group"),
               [&] { openGroup(NextTableID(QStringLiteral("Category"), true).toInt(), ids); });
}

// Differs from making a new group only in where the id comes from: an existing group is picked,
// and zero or less ends the command. The title doubles as the picker's prompt.
void TMemberListBulkCommands::AddToGroupClick()
{
    if (selectedRows().isEmpty())
        return sayNoSelection();
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    QString title = QStringLiteral("Select Group to Add Members");
    const int groupId =
        list_.pickFromList(mail::GroupPickSql(), QStringLiteral("2"), QStringLiteral("Group No\nGroup Name"), title, false)
            .toInt();
    if (groupId <= 0)
        return;
    // Collected only after a group has been picked, so a cancelled picker leaves the list's
    // SelectedMemberIDs as they were.
    const QString ids = selectedIdLines();
    RunCommand(QStringLiteral("adding members to the group"), [&] { openGroup(groupId, ids); });
}

// ------------------------------------------------------------------ record commands

void TMemberListBulkCommands::DeleteClick()
{
    const QList<int> ids = selectedIds();
    const int n = int(selectedRows().size());
    if (n == 0)
        return;
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you want to delete the %1 selected member(s) and all their "
                                              "associated data? The data may be irretrievably lost if you do not have "
                                              "a backup copy.")
                                   .arg(n),
                               ui::Icon::Warning))
        return;
    MemberWalkResult result;
    {
        const std::unique_ptr<WaitProgress> window = openWait();
        if (!RunAction(shownAll(QStringLiteral("deleting member data")), list_.conn_, [&](db::Transaction &tr) {
                result = DeleteMembers(tr, ids, signedInUser(), *window);
            })) {
            // The list is reloaded after a failure too, so the grid shows what the database holds
            // and not what was there before the attempt.
            reload();
            return;
        }
    }
    ui::dialogs().message(QStringLiteral("%1 member(s) deleted").arg(result.Changed));
    reload();
}

void TMemberListBulkCommands::SelectAllClick()
{
    // selectAll reaches only the rows the model has loaded. Fetching up to the last one first
    // makes Ctrl+A cover the whole list: with 500 members, up to row 499.
    list_.Model->fetchUpTo(list_.MemberCount - 1);
    list_.Grid->selectAll();
    const int n = list_.Grid->selectionModel() ? int(list_.Grid->selectionModel()->selectedRows().size()) : 0;
    list_.SelectedLabel->setText(QStringLiteral("%1 selected").arg(n));
}

// Works on the grid's current row, not on the selection, so with several rows selected only the
// one holding the cursor gets a photo.
void TMemberListBulkCommands::PhotoClick()
{
    if (!AllowedWrite(NoArea, wkEdit) || list_.MemberCount == 0)
        return;
    const QModelIndex current = list_.Grid->currentIndex();
    if (!current.isValid())
        return;
    const int row = current.row();
    // The id and the name are read now and the id is what the callback keeps; by the time a
    // picture arrives the row number may belong to another member.
    const int playerId = value(row, QStringLiteral("PLAYER_ID")).toInt();
    const QString name = memberName(row);
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to take a photo of %1").arg(name + QLatin1Char('?'))))
        return;
    // An IMAGETYPE above 0 is taken to mean that a photo exists, and replacing it needs a second
    // confirmation. An empty field converts to 0 and skips the question.
    if (value(row, QStringLiteral("IMAGETYPE")).toInt() > 0 &&
        !ui::dialogs().confirm(QStringLiteral("%1 already has a photo, do you wish to replace it?").arg(name),
                               ui::Icon::Warning))
        return;
    // The picture is delivered through a callback, and the form may have been closed by then. The
    // QPointer turns null when the form is destroyed; as this object is the form's child, it has
    // to be tested before any member is touched.
    QPointer<TEditPlayerForm> list(&list_);
    RunCommand([&] {
        takePhoto(&list_, [this, list, playerId](const QByteArray &jpeg) {
            if (!list)
                return;
            if (RunAction(shownAll(QStringLiteral("storing the member photo")), list_.conn_,
                          [&](db::Transaction &tr) { SaveMemberPhoto(tr, playerId, jpeg); })) {
                reload();
                // Comes after the reload, which rebuilds the grid, so that the cursor is back on
                // the member who was photographed.
                list_.selectMember(playerId);
            }
        });
    });
}

// Opens a new clearance of the given kind. The current member goes into the globals for internal
// and outward clearances; an inward one, kind 1, leaves them untouched and its form is prepared
// with member 0.
void TMemberListBulkCommands::ClearanceClick(int kind)
{
    const int memberId = list_.currentMemberId();
    // Declared before the member is stored and before the rights are checked, so each return below
    // puts the global back to 0. It must outlive openClearance, which reads the member from there.
    ClearanceMemberReset reset;
    if (kind != 1)
        Globals().ClearanceMemberID = memberId;
    if (!AllowedWrite(raClearances, wkNone) || !AllowedWrite(NoArea, wkAdd))
        return;
    RunCommand(QStringLiteral("opening the clearance"),
               [&] { openClearance(kind, NextTableID(QStringLiteral("Clearances"), true).toInt()); });
}

} // namespace pennant::members
