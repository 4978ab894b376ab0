// The bulk commands of "Members Administration" through the real list on a
// real database: what each asks and says, what it writes, one transaction
// per action (a cancel keeps the members done, a failure none), the rights.
#include "MemberFormFixture.h"
#include <OnModal.h>

#include "core/WaitProgress.h"
#include "core/WorkstationSettings.h"
#include "mail/MessageEditor.h"
#include "mail/forms/CategoryForm.h"
#include "members/MemberBulkActions.h"
#include "core/WaitProgress.h"
#include "members/forms/EditPlayerForm.h"
#include "members/forms/MemberListBulkCommands.h"
#include "platform/ui/FetchingQueryModel.h"
#include "shell/forms/PreviewForm.h"

#include <platform/capture/WebCamera.h>

#include <QAction>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using members::TEditPlayerForm;
using members::TMemberListBulkCommands;

// A wait window that answers Yes to Cancel once the walk reaches member After.
class CancellingWait : public WaitProgress {
public:
    // With after = 2, cancelled() is false at positions 0 and 1 and true from 2 on. An after of 0
    // would count as cancelled before the first setPosition, because reached_ starts at 0.
    explicit CancellingWait(int after) : after_(after) {}
    void setLine(int, const QString &) override {}
    void setRange(int) override {}
    void setPosition(int position) override { reached_ = position; }
    void setCancellable(const QString &) override {}
    // The comparison is >= so that a walk that steps past the limit still finds itself cancelled,
    // and goes on finding so at higher positions.
    bool cancelled() const override { return reached_ >= after_; }

private:
    int after_;
    int reached_ = 0;
};

// Six members 1..6 of club 4 in the list, all financial and on the mailing list.
class MemberListBulk : public MemberFormTest {
protected:
    MemberListBulk()
    {
        // LastChoices() and Globals() live outside the fixture, so each test starts by overwriting
        // them; otherwise a choice left by an earlier test could change what the list shows here.
        LastChoices() = TLastChoices();
        LastChoices().LastMemberSeasonID = -1;
        exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (7, '2024', 1)");
        Globals().Idctrl.NewRegSeasonID = 7;
        // Member i is named "F<i> Sur<i>", which the photo test relies on when it expects "F2
        // Sur2". COACH, INTERNET and MEMBERTYPEID are not filled, so the tests that count them
        // know which rows their own commands wrote.
        for (int i = 1; i <= 6; ++i)
            exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, CLUB_ID, IS_ACTIVE, MAILINGLIST) "
                 "values (?, ?, ?, 1, 4, 'T', 'T')",
                 {i, QStringLiteral("Sur%1").arg(i), QStringLiteral("F%1").arg(i)});
    }

    // The handler is connected after show() and the counter then zeroed, so the first load is not
    // counted and reloads holds only what a command causes. The lambda captures the fixture, so
    // the form must not outlive it; the tests keep it in a local variable.
    std::unique_ptr<TEditPlayerForm> open()
    {
        auto form = std::make_unique<TEditPlayerForm>(conn(), false);
        form->show();
        QObject::connect(form->model(), &QAbstractItemModel::modelReset, [this] { ++reloads; });
        reloads = 0;
        return form;
    }
    // Selects the members (by id) in the grid.
    static void select(TEditPlayerForm &form, const QList<int> &ids)
    {
        // Clearing first makes each call replace the selection instead of adding to it. An id that
        // is not in the list is skipped silently, so a filtered-out member shows up only as a
        // smaller number in the question.
        form.grid()->clearSelection();
        for (int r = 0; r < form.model()->rowCount(); ++r)
            if (ids.contains(form.model()->value(r, "PLAYER_ID").toInt()))
                form.grid()->selectionModel()->select(form.model()->index(r, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Messages and questions land in the same list, so this gives the closing message of a
    // command, or an empty string when no dialog appeared.
    QString lastMessage() const { return dialogs.asked().isEmpty() ? QString() : dialogs.asked().last().text; }
    // Number of model resets since open() or since a test last zeroed it.
    int reloads = 0;
};

// Member 5 has a null flag, which is neither 'T' nor 'F', and must be left alone both ways. Making
// all financial therefore finds nothing to change; making them unfinancial changes the five with
// 'T'.
TEST_F(MemberListBulk, FinancialChangesOnlyExactFlagsAndReloadsOnlyWhenSomethingChanged)
{
    exec("update PLAYRAW set IS_ACTIVE = null where PLAYER_ID = 5");
    auto form = open();
    select(*form, {1, 2, 3, 4, 5, 6});
    TMemberListBulkCommands &bulk = form->bulkCommands();
    // The answer is queued before the click because the question is asked, and the whole command
    // finished, inside the call.
    dialogs.answer(ui::Button::Yes, "make the 6 selected member(s) financial");
    bulk.FinancialClick(true);
    EXPECT_EQ(lastMessage(), "6 members have been processed and 0 members have been updated to financial status");
    // Nothing was updated, so the model must not be reset; the selection also survives for the
    // second command below.
    EXPECT_EQ(reloads, 0);
    dialogs.answer(ui::Button::Yes, "unfinancial");
    bulk.FinancialClick(false);
    EXPECT_EQ(lastMessage(), "6 members have been processed and 5 members have been updated to unfinancial status");
    // coalesce shows a null as '-', which tells an untouched empty flag from one that was set to
    // 'F'.
    EXPECT_EQ(column("select coalesce(IS_ACTIVE, '-') from PLAYRAW where PLAYER_ID > 0 order by PLAYER_ID"),
              (QStringList{"F", "F", "F", "F", "-", "F"}));
    EXPECT_GT(reloads, 0);
    // The mailing list the same way; an empty flag stays.
    exec("update PLAYRAW set MAILINGLIST = null where PLAYER_ID = 2");
    // Selecting again is necessary after a command that reloaded the list, since a model reset
    // empties the selection model.
    select(*form, {1, 2, 3});
    dialogs.answer(ui::Button::Yes, "remove the 3 selected member(s) from the mailing list");
    bulk.MailingListClick(false);
    EXPECT_EQ(lastMessage(), "2 of the 3 selected members have been removed from the mailing list.");
    EXPECT_EQ(column("select coalesce(MAILINGLIST, '-') from PLAYRAW where PLAYER_ID > 0 order by PLAYER_ID"),
              (QStringList{"F", "-", "F", "T", "T", "T"}));
    // No selection: said, nothing asked.
    form->grid()->clearSelection();
    // Emptying the record of dialogs lets the size check below prove that the message was the only
    // one shown, with no question before it.
    dialogs.clear();
    bulk.FinancialClick(true);
    EXPECT_EQ(lastMessage(), "There are no selected members.");
    EXPECT_EQ(dialogs.asked().size(), 1);
}

// Member 2 is already inactive when the first command runs, and member 4 already active when the
// second does. Each is counted in the question but left out of the changes and of MEMACTIONS,
// where the log shows action 3 for inactive and 5 for active.
TEST_F(MemberListBulk, RecordInactiveAndActiveSkipTheWrongStatusAndLogOnlyTheChanged)
{
    auto form = open();
    // Member 2 is about to get RECSTATUS 0 and must still be listed. Were he filtered out,
    // select() would find two rows and the question would not say 3.
    form->statusFilter()->setCurrentIndex(2); // All Records
    form->StatusFilterChosen(2);
    exec("update PLAYRAW set RECSTATUS = 0 where PLAYER_ID = 2");
    // The status was changed by direct SQL, so the list has to be read again, with its own filter,
    // before the rows are selected.
    form->RefreshMemberList(form->filters().MemberListWhere, false);
    select(*form, {1, 2, 3});
    form->PrepareListMenu();
    EXPECT_TRUE(form->menuAction("Make Member Record Inactive...")->isEnabled());
    // PrepareListMenu rewrites the caption for the number selected, while menuAction still finds
    // the entry by its singular name. The lookup name and the visible text are therefore separate
    // things.
    EXPECT_EQ(form->menuAction("Make Member Record Inactive...")->text(), "Make Members Record Inactive...");
    dialogs.answer(ui::Button::Yes, "make the 3 selected members record inactive?");
    form->bulkCommands().RecordInactiveClick();
    EXPECT_EQ(lastMessage(), "2 member(s) successfully made record inactive.");
    // Three were selected and one skipped, which leaves a log row for 1 and for 3 and none for 2.
    EXPECT_EQ(column("select PLAYER_ID || ':' || ACTION_ from MEMACTIONS order by ACTION_ID"),
              (QStringList{"1:3", "3:3"}));
    select(*form, {1, 4});
    dialogs.answer(ui::Button::Yes, "make the 2 selected members \"record active\"?");
    form->bulkCommands().RecordActiveClick();
    EXPECT_EQ(lastMessage(), "1 of 2 member(s) successfully made record active.");
    // Member 1 went to 0 and came back to 1; 2 and 3 stay at 0 because they were not in the second
    // selection.
    EXPECT_EQ(column("select RECSTATUS from PLAYRAW where PLAYER_ID > 0 order by PLAYER_ID"),
              (QStringList{"1", "0", "0", "1", "1", "1"}));
    EXPECT_EQ(count("select count(*) from MEMACTIONS where ACTION_ = 5"), 1);
}

// The same command is run twice on the same five members. Stopping it by Cancel leaves the
// finished members and their log rows in the database; an exception in the middle must take back
// the members updated before it as well.
TEST_F(MemberListBulk, CancelKeepsTheMembersDoneAndAFailureKeepsNone)
{
    auto form = open();
    select(*form, {1, 2, 3, 4, 5});
    // The factory hands the command a wait window that reports Cancel from position 2, so two of
    // the five members are written and the closing message counts just those.
    form->bulkCommands().waitWindow = [] { return std::make_unique<CancellingWait>(2); };
    dialogs.answer(ui::Button::Yes, "record inactive");
    form->bulkCommands().RecordInactiveClick();
    EXPECT_EQ(lastMessage(), "2 member(s) successfully made record inactive.");
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID > 0 and RECSTATUS = 0"), 2);
    EXPECT_EQ(count("select count(*) from MEMACTIONS"), 2);
    // A failure at the third member: none of the five changes, the error is shown.
    exec("update PLAYRAW set RECSTATUS = 1");
    form->bulkCommands().waitWindow = {};
    // The exception has to exist before the trigger that names it can be created.
    exec("create exception TEST_FAILURE 'injected failure'");
    // Only member 3 going to status 0 raises the exception, so the resetting update above and the
    // other members pass. Position 99 puts it after the table's before-update triggers with lower
    // positions.
    exec("create trigger TEST_FAIL_THIRD for PLAYRAW active before update position 99 as "
         "begin if (new.PLAYER_ID = 3 and new.RECSTATUS = 0) then exception TEST_FAILURE; end");
    form->RefreshMemberList(form->filters().MemberListWhere, false);
    select(*form, {1, 2, 3, 4, 5});
    dialogs.clear();
    dialogs.answer(ui::Button::Yes, "record inactive");
    form->bulkCommands().RecordInactiveClick();
    // All six are at 1: the five selected, whose changes were rolled back, and member 6, who was
    // never selected.
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID > 0 and RECSTATUS = 1"), 6);
    // These two rows come from the cancelled run; the failed run must not leave a log entry for a
    // change that was undone.
    EXPECT_EQ(count("select count(*) from MEMACTIONS"), 2);
    EXPECT_TRUE(lastMessage().contains("injected failure")) << lastMessage().toStdString();
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
}

// Deleting marks rows with RECSTATUS -1 and keeps them in their tables, so the checks read the
// status instead of counting rows. Member 4 has the same dependent rows but is not selected, and
// so shows that the delete stays with the chosen ids.
TEST_F(MemberListBulk, DeleteAsksNothingWithoutASelectionAndDeletesThreeWithTheirRows)
{
    for (int i = 1; i <= 4; ++i) {
        exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (?, 4, 1)", {i});
        exec("insert into PLAYERDETAILS (PLAYER_ID, RECSTATUS) values (?, 1)", {i});
    }
    auto form = open();
    form->grid()->clearSelection();
    // Unlike the menu commands, the delete button without a selection shows no dialog at all, not
    // even the message that nothing is selected.
    form->deleteButton()->click();
    EXPECT_TRUE(dialogs.asked().isEmpty());
    select(*form, {1, 2, 3});
    dialogs.answer(ui::Button::Yes, "delete the 3 selected member(s) and all their associated data?");
    form->deleteButton()->click();
    EXPECT_EQ(lastMessage(), "3 member(s) deleted");
    EXPECT_EQ(column("select RECSTATUS from PLAYRAW where PLAYER_ID > 0 order by PLAYER_ID"),
              (QStringList{"-1", "-1", "-1", "1", "1", "1"}));
    EXPECT_EQ(column("select RECSTATUS from MEMBERCLUBS where PLAYER_ID > 0 order by PLAYER_ID"), (QStringList{"-1", "-1", "-1", "1"}));
    EXPECT_EQ(column("select RECSTATUS from PLAYERDETAILS where PLAYER_ID > 0 order by PLAYER_ID"), (QStringList{"-1", "-1", "-1", "1"}));
    EXPECT_EQ(column("select PLAYER_ID || ':' || ACTION_ from MEMACTIONS order by ACTION_ID"),
              (QStringList{"1:0", "2:0", "3:0"}));
    // The list was read again after the delete: six members less three leaves 3.
    EXPECT_EQ(form->MemberCount, 3);
}

// Coach is a flag on the member's own row, whereas Match Official also needs a row in
// UMPIREDETAILS under the member's id. The message changes between "members have" and "member has"
// with the number selected.
TEST_F(MemberListBulk, AssignMemberStatusSaysTheNumberSelected)
{
    auto form = open();
    select(*form, {1, 2});
    dialogs.answer(ui::Button::Yes, "change the status of the 2 selected member(s)?");
    form->menuAction("Assign Member Status: Coach")->trigger();
    EXPECT_EQ(lastMessage(), "2 members have been updated to coach status");
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID > 0 and COACH = 'T'"), 2);
    select(*form, {3});
    dialogs.answer(ui::Button::Yes);
    form->menuAction("Assign Member Status: Match Official")->trigger();
    EXPECT_TRUE(lastMessage().startsWith("1 member has been updated")) << lastMessage().toStdString();
    EXPECT_EQ(count("select count(*) from UMPIREDETAILS where UMPIREID = 3"), 1);
}

// Member 1 belongs to club 4 only, member 2 to clubs 4 and 5. Assigning club 5 therefore alters
// one of the two and gives the long message; club 6 is new to both members picked for it and gives
// the short one.
TEST_F(MemberListBulk, AssignToClubAsksTheWayAndSaysTheShortOrLongMessage)
{
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (5, 'Club B', 1)");
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (6, 'Old Club', 0)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (1, 4, 1)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (2, 4, 1)");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (2, 5, 1)");
    auto form = open();
    int club = 5;
    // Takes the place of the pick window: the id is the return value and the name goes back
    // through description. club is captured by reference, so changing it later makes the same
    // function pick the historical club.
    form->pickFromList = [&club](const QString &sql, const QString &, const QString &captions, QString &description,
                                 bool) {
        EXPECT_TRUE(sql.contains("From Clubs where Recstatus in (0,1)"));
        EXPECT_EQ(captions, "Club ID\nClub Name\nStatus");
        description = club == 5 ? QStringLiteral("Club B") : QStringLiteral("Old Club");
        return QVariant(club);
    };
    select(*form, {1, 2});
    dialogs.answerChoice(0, "How would you like to add this club?");
    dialogs.answer(ui::Button::Yes, "change 2 members to the Club - Club B?");
    form->menuAction("Assign to Club")->trigger();
    EXPECT_EQ(lastMessage(), "1 of 2 members have been updated, the remaining members have not been altered because "
                             "they may have already had the required data present.");
    // Besides the membership, the way chosen (choice 0) moves the club on the member's own row
    // from 4 to 5.
    EXPECT_EQ(scalar("select CLUB_ID from PLAYRAW where PLAYER_ID = 1").toInt(), 5);
    // A historical club: no question about the way.
    club = 6;
    select(*form, {3, 4});
    dialogs.clear();
    dialogs.answer(ui::Button::Yes, "add a new historical club record for Old Club for the 2 members?");
    form->menuAction("Assign to Club")->trigger();
    EXPECT_EQ(lastMessage(), "2 of 2 members have been updated");
    // The two dialogs are the confirmation and the closing message; a question about the way would
    // have made three.
    EXPECT_EQ(dialogs.asked().size(), 2);
    // The historical membership is written with status 0 and no start date, one row for each of
    // the two members.
    EXPECT_EQ(count("select count(*) from MEMBERCLUBS where CLUB_ID = 6 and RECSTATUS = 0 and STARTDATE is null"), 2);
}

TEST_F(MemberListBulk, PackagesClearingAsksApplyingDoesNotAndTheExpiryIsADate)
{
    exec("insert into MEMBERTYPE (MEMBERTYPEID, DESCRIPTION, FEE, ISACTIVE) values (3, 'Senior', 120, 'T')");
    auto form = open();
    select(*form, {1, 2});
    int package = 3;
    // description works in both directions: it arrives holding the title of the pick window and
    // leaves holding the name of the chosen package, which the message then shows.
    form->pickFromList = [&package](const QString &sql, const QString &, const QString &, QString &description, bool) {
        EXPECT_TRUE(sql.contains("where IsActive='T' union Select -1,'***Clear Membership Package***'"));
        EXPECT_EQ(description, "Select Package to Apply to Members");
        description = QStringLiteral("Senior");
        return QVariant(package);
    };
    form->menuAction("Apply Member Package")->trigger();
    EXPECT_EQ(lastMessage(), "Membership package Senior has been applied to 2 members.");
    // The one dialog is the closing message, which proves that applying a package asks for no
    // confirmation.
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID > 0 and MEMBERTYPEID = 3"), 2);
    // Clearing: No reloads and changes nothing.
    package = -1;
    select(*form, {1, 2});
    // Applying the package may already have reloaded the list, so the counter is zeroed to measure
    // the refused clearing alone.
    reloads = 0;
    dialogs.answer(ui::Button::No, "remove the membership package from the 2 selected member(s)");
    form->menuAction("Apply Member Package")->trigger();
    EXPECT_GT(reloads, 0);
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID > 0 and MEMBERTYPEID = 3"), 2);
    select(*form, {1, 2});
    dialogs.answer(ui::Button::Yes, "remove the membership package");
    form->menuAction("Apply Member Package")->trigger();
    EXPECT_EQ(lastMessage(), "Membership package has been cleared from 2 members.");
    EXPECT_EQ(count("select count(*) from PLAYRAW where PLAYER_ID > 0 and MEMBERTYPEID = 3"), 0);
    // The expiry: a date without a time; cancel changes nothing.
    select(*form, {4});
    // A null QDate is how the picker reports Cancel; the command must then leave REG_UNTIL_DATE
    // null.
    form->bulkCommands().pickDate = [](const QString &caption) {
        EXPECT_EQ(caption, "Please select expiry date for member package");
        return QDate();
    };
    form->menuAction("Set Package Expiry Date")->trigger();
    EXPECT_TRUE(scalar("select REG_UNTIL_DATE from PLAYRAW where PLAYER_ID = 4").isNull());
    form->bulkCommands().pickDate = [](const QString &) { return QDate(2025, 6, 30); };
    form->menuAction("Set Package Expiry Date")->trigger();
    EXPECT_EQ(lastMessage(), "Membership package expiry date  has been applied to 1 members.");
    EXPECT_EQ(scalar("select REG_UNTIL_DATE from PLAYRAW where PLAYER_ID = 4").toDate(), QDate(2025, 6, 30));
}

// Member 2 carries tag 900 from the start. Tagging 1 and 2 still reports two members, the number
// selected, but the table must end with one active row each.
TEST_F(MemberListBulk, TaggingNamesTheNumberSelectedAndAddsNoSecondRow)
{
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (900, -24, 'Red', 1)");
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (1000, 900, 2, 1)");
    auto form = open();
    form->bulkCommands().pickTag = [] { return 900; };
    select(*form, {1, 2});
    dialogs.answer(ui::Button::Yes, "tag the 2 selected member(s)?");
    form->menuAction("&Tag")->trigger();
    EXPECT_EQ(lastMessage(), "2 members have been tagged");
    EXPECT_EQ(column("select ENTITYID from TAGS where RECSTATUS = 1 order by ENTITYID"), (QStringList{"1", "2"}));
    select(*form, {1, 2});
    dialogs.answer(ui::Button::Yes, "untag the 2 selected member(s)?");
    form->menuAction("&Untag")->trigger();
    EXPECT_EQ(lastMessage(), "2 member(s) have had the Red tag removed.");
    // The count looks at active rows only, so it holds whether untagging removes a row or just
    // changes its status.
    EXPECT_EQ(count("select count(*) from TAGS where RECSTATUS = 1"), 0);
}

// Members 2 and 3 have addresses, 1 and 4 have none. One address found goes into the To field;
// several go into the blind copy with To left empty, so recipients do not see each other.
TEST_F(MemberListBulk, EmailGoesToTheMembersWithAnAddress)
{
    exec("update PLAYRAW set INTERNET = 'm' || PLAYER_ID || '@x.org' where PLAYER_ID in (2, 3)");
    exec("update IDCTRL set CCEMAIL = 'T', ASSOCIATIONEMAIL = 'office@x.org'");
    auto form = open();
    QList<mail::RecipientArguments> sent;
    // Collects the recipients in place of opening the message editor, so that sent also shows when
    // no message was composed.
    form->bulkCommands().composeEmail = [&sent](int id, const mail::RecipientArguments &r) {
        EXPECT_GT(id, 0);
        sent << r;
    };
    select(*form, {1, 2});
    form->menuAction("Email Selected Members")->trigger();
    select(*form, {1, 2, 3});
    form->menuAction("Email Selected Members")->trigger();
    // An ASSERT, because the lines below index into the list and would read past its end if a
    // message were missing.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toAdd, "m2@x.org");
    EXPECT_EQ(sent[0].cc, "office@x.org");
    EXPECT_EQ(sent[1].bcc, "m2@x.org,m3@x.org");
    EXPECT_EQ(sent[1].toAdd, "");
    select(*form, {1, 4});
    form->menuAction("Email Selected Members")->trigger();
    // Neither 1 nor 4 has an address, so the command stops at its message and the editor is not
    // opened a third time.
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(lastMessage(), "No selected members have an email address, please select again");
}

TEST_F(MemberListBulk, SelectedMembersMakeANewGroupAndJoinAnExistingOneOnce)
{
    // Groups may exist before the test, so the last check compares with this number instead of a
    // fixed one.
    const int groups = count("select count(*) from CATEGORY");
    auto form = open();
    // A new group: the group window opens on the three members; OK with a name keeps them.
    int windows = 0;
    // The handler stays in force for both commands. It names the group only when it is new, so the
    // second window saves the existing group under the name it already has.
    OnModal<mail::TCategoryForm> onGroup([&windows](mail::TCategoryForm &group) {
        ++windows;
        if (group.IsNewGroup())
            group.category().setValue("NAME", "Volunteers");
        EXPECT_TRUE(group.save());
    });
    select(*form, {1, 3, 5});
    form->menuAction("Make New Group with Selected Members")->trigger();
    ASSERT_EQ(windows, 1);
    // count() is used here simply to read one integer, the id of the new group.
    const int groupId = count("select CATEGORY_ID from CATEGORY where NAME = 'Volunteers'");
    ASSERT_GT(groupId, 0);
    const QString members = "select ENTITYID from GROUPMEMBERS where CATEGORYID = ? and ENTITYTYPE = 4 order by ENTITYID";
    EXPECT_EQ(column(members, {groupId}), (QStringList{"1", "3", "5"}));
    // Two more into it, one of them already there: picked by the list of groups.
    QStringList asked;
    // title is recorded before anything is written to it, so asked holds the caption the command
    // passed in.
    form->pickFromList = [&](const QString &sql, const QString &, const QString &captions, QString &title, bool multi) {
        asked << sql << captions << title;
        EXPECT_FALSE(multi);
        return QVariant(groupId);
    };
    select(*form, {3, 6});
    form->menuAction("Add Selected Members to Existing Group")->trigger();
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(asked, (QStringList{"Select Category_ID,Name from Category", "Group No\nGroup Name",
                                  "Select Group to Add Members"}));
    // Member 3 was in the group already and appears once; only 6 is added.
    EXPECT_EQ(column(members, {groupId}), (QStringList{"1", "3", "5", "6"}));
    // Cancelling the pick opens nothing; without a selection nothing is asked.
    form->pickFromList = [](const QString &, const QString &, const QString &, QString &, bool) { return QVariant(0); };
    // A picked id of 0 stands for Cancel, and the group window count must stay at 2.
    form->menuAction("Add Selected Members to Existing Group")->trigger();
    form->grid()->clearSelection();
    dialogs.clear();
    form->menuAction("Make New Group with Selected Members")->trigger();
    EXPECT_EQ(lastMessage(), "There are no selected members.");
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(count("select count(*) from CATEGORY"), groups + 1);
}

// Each command has to refuse with an error as its very first dialog, before any question or
// picker. The table contents are then compared with a copy taken beforehand.
TEST_F(MemberListBulk, WithoutTheRightsNothingIsAskedOrWritten)
{
    auto form = open();
    select(*form, {1, 2, 3});
    // With all members at 'F', "Make Member Financial" would have something to change if it got
    // past the rights check; at 'T' the comparison could not notice.
    exec("update PLAYRAW set IS_ACTIVE = 'F'");
    // In SQL a null in a concatenation makes the whole result null and would hide the other
    // columns, hence the coalesce around the columns that may be empty. SURNAME is included for
    // the upper case command.
    const QString members = "select IS_ACTIVE || RECSTATUS || coalesce(PLAYER, '-') || coalesce(COACH, '-') || "
                            "coalesce(MAILINGLIST, '-') || SURNAME from PLAYRAW where PLAYER_ID > 0 order by PLAYER_ID";
    const QStringList before = column(members);
    // The rights are taken away after the list is open, so the commands have to consult them when
    // triggered and not only when the form is built.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    form->bulkCommands().pickTag = [] {
        ADD_FAILURE() << "the tag was asked";
        return 0;
    };
    struct Case {
        const char *entry;
    };
    const Case cases[] = {{"Make Member Financial"},        {"Make Member Record Inactive..."},
                          {"Make Member Record Active..."}, {"Assign Member Status: Player"},
                          {"Register as Player"},           {"&Add to Mailing List"},
                          {"Surname: Upper Case"},          {"Assign to Club"},
                          {"Apply Member Package"},         {"&Tag"},
                          {"&Untag"},                       {"Email Selected Members"},
                          {"Make New Group with Selected Members"}, {"Add Selected Members to Existing Group"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        // Cleared on every pass, so that first() is the dialog of this entry and not one left by
        // the entry before.
        dialogs.clear();
        QAction *a = form->menuAction(QString::fromLatin1(c.entry));
        ASSERT_NE(a, nullptr);
        a->trigger();
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Error);
    }
    dialogs.clear();
    form->deleteButton()->click();
    EXPECT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(column(members), before);
    EXPECT_EQ(count("select count(*) from MEMBERCLUBS where PLAYER_ID > 0"), 0);
    EXPECT_EQ(count("select count(*) from TAGS"), 0);
    EXPECT_EQ(count("select count(*) from MEMACTIONS"), 0);
    EXPECT_EQ(count("select count(*) from GROUPMEMBERS"), 0);
}

TEST_F(MemberListBulk, SelectAllSelectsEveryRowAndSaysHowMany)
{
    auto form = open();
    form->menuAction("&Select All")->trigger();
    EXPECT_EQ(form->selectedLabel()->text(), "6 selected");
}

TEST_F(MemberListBulk, ThePhotoTakenFromAPictureFileIsStoredWithTheCurrentMember)
{
    // The capture object's picture-file source: the file chosen is the picture taken.
    QTemporaryDir dir;
    // The camera is one object shared by the whole process, so what is set here reaches the form's
    // photo button without being passed to it.
    capture::TWebCamera &camera = capture::WebCamera();
    camera.ExportFolder = [&dir] { return dir.path(); };
    camera.AlwaysSelectSource = false;
    camera.SourceName = capture::FileSourceManager::SourceName;
    // Drops the ExportFolder function on every way out, a failed ASSERT included. It refers to
    // dir, and because this object is declared later it is destroyed before dir is.
    struct CameraBack {
        ~CameraBack() { capture::WebCamera().ExportFolder = nullptr; }
    } cameraBack;
    // The unusual 40 by 60 size is what the stored picture is recognised by at the end; JPEG
    // compression may alter the colours but not the dimensions.
    QImage picture(40, 60, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    const QString file = dir.filePath("face.jpg");
    ASSERT_TRUE(picture.save(file, "JPG"));

    auto form = open();
    // The photo goes to the current row, not to the selected ones, so the current index is set
    // directly instead of calling select().
    for (int r = 0; r < form->model()->rowCount(); ++r)
        if (form->model()->value(r, "PLAYER_ID").toInt() == 2)
            form->grid()->setCurrentIndex(form->model()->index(r, 0));
    ASSERT_EQ(form->currentMemberId(), 2);
    const QString photo = "select IMAGETYPE from PLAYERPHOTO where PLAYER_ID = 2";
    // The preview cancelled: nothing stored.
    {
        // Two answers are queued in the order they are needed: Yes to the question, then the path
        // of the picture for the file prompt.
        dialogs.answer(ui::Button::Yes, "Are you sure you wish to take a photo of F2 Sur2?").answerText(file);
        // The block limits the lifetime of this handler, so the rejecting one is gone before the
        // accepting one is installed below.
        OnModal<TPreviewForm> preview([](TPreviewForm &p) { p.reject(); });
        form->photoButton()->click();
        EXPECT_EQ(preview.count, 1);
    }
    EXPECT_TRUE(column(photo).isEmpty());
    // Accepted: stored as a JPEG with the member, the list reloaded on him.
    dialogs.answer(ui::Button::Yes, "take a photo of F2 Sur2?").answerText(file);
    {
        OnModal<TPreviewForm> preview([](TPreviewForm &p) { p.OKBtn->click(); });
        form->photoButton()->click();
        EXPECT_EQ(preview.count, 1);
    }
    // No queued answer is left over, so both the question and the file prompt really came up in
    // each run.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(column(photo), QStringList{"4"});
    const QImage stored = QImage::fromData(scalar("select PHOTO from PLAYERPHOTO where PLAYER_ID = 2").toByteArray(), "JPG");
    EXPECT_EQ(stored.size(), QSize(40, 60));
    EXPECT_EQ(form->currentMemberId(), 2);
    EXPECT_EQ(count("select count(*) from PLAYERPHOTO"), 1);
    // Now that he has one, No to replacing it takes nothing.
    dialogs.clear();
    // No file path is queued this time: the refusal to replace comes before a picture is asked
    // for, and the two dialogs counted below are just these questions.
    dialogs.answer(ui::Button::Yes, "take a photo of F2 Sur2?")
        .answer(ui::Button::No, "F2 Sur2 already has a photo, do you wish to replace it?");
    form->photoButton()->click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.asked().size(), 2);
}

// The member travels to the clearance window through Globals().ClearanceMemberID, which must be
// set while the window opens and be 0 again afterwards, or a later clearance could start with the
// wrong member.
TEST_F(MemberListBulk, NewClearancesOpenOnTheCurrentMemberAndForgetHimAfterwards)
{
    auto form = open();
    select(*form, {3});
    // Rows count from 0, so row 2 is member 3 in a list running from 1 to 6.
    form->grid()->setCurrentIndex(form->model()->index(2, 0));
    QList<std::pair<int, int>> opened; // kind, member
    // Reads the global at the moment of opening, the only time it is expected to hold the member.
    form->bulkCommands().openClearance = [&opened](int kind, int clearanceId) {
        EXPECT_GT(clearanceId, 0);
        opened << std::pair{kind, Globals().ClearanceMemberID};
    };
    form->PrepareListMenu();
    EXPECT_TRUE(form->menuAction("Internal ...")->isEnabled());
    form->menuAction("Internal ...")->trigger();
    form->menuAction("Inward...")->trigger();
    form->menuAction("Outward...")->trigger();
    // Kinds 0 and 2 open with member 3, while the inward clearance, kind 1, opens with no member
    // although one is current.
    EXPECT_EQ(opened, (QList<std::pair<int, int>>{{0, 3}, {1, 0}, {2, 3}}));
    EXPECT_EQ(Globals().ClearanceMemberID, 0);
    // Refused: nothing opens and the member is forgotten too.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('F')));
    form->menuAction("Internal ...")->trigger();
    // Still the three openings from before: the refused command did not reach openClearance.
    EXPECT_EQ(opened.size(), 3);
    EXPECT_EQ(Globals().ClearanceMemberID, 0);
}

} // namespace
} // namespace pennant::testing
