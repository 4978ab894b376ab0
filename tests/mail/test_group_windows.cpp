// The group, group list, recipient picker and Email Centre windows, offscreen
// on a real database.

#include "MailFixture.h"
#include "core/UserRights.h"
#include "mail/MailingGroups.h"
#include "mail/MessageEditor.h"
#include "mail/forms/CategoryForm.h"
#include "mail/forms/EditCategoryForm.h"
#include "mail/forms/GroupEmailForm.h"
#include "mail/forms/MailBoxForm.h"
#include "mail/forms/MailOuterWindows.h"
#include "mail/forms/MessageEditorForm.h"
#include "platform/ui/DataGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QTabBar>
#include <QItemSelectionModel>
#include <QPushButton>

namespace pennant {
namespace {

using namespace mail;

// Works the e-mail windows through their click handlers and checks the result both in the window
// and in the stored rows. The fixture is itself the MailOuterWindows that the forms call, so a
// request to open an entity's window ends up in edited. Pick lists are replaced by a function that
// notes its arguments in picks and answers from picked. Answers for dialogs and pick lists are
// queued before the click that needs them, because the handler asks while it runs. Most tests
// start from makeUnder12Parents(), which builds group 50 with four members.
class GroupWindowsTest : public testing::MailTest, public MailOuterWindows
{
public:
    GroupWindowsTest()
    {
        savedRights = UserRights();
        // The forms reach the fixture through this pointer, so the earlier one is kept and put
        // back before the fixture is gone.
        savedWindows = InstallMailOuterWindows(this);
        // Each position of the level string is one right; fifty T's grant them all, and a test
        // that needs a refusal loads a string with one F.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    }
    ~GroupWindowsTest() override
    {
        UserRights() = savedRights;
        InstallMailOuterWindows(savedWindows);
    }

    // The group window's pick list answers with what the test put in Picked;
    // the entity windows are noted.
    TCategoryForm &pickingFromTest(TCategoryForm &form)
    {
        // The function captures the fixture, so the form must not outlive it; the tests keep their
        // forms as locals. Each call uses up one entry of picked, and an empty queue answers with
        // an empty string.
        form.PickFromList = [this](const QString &sql, const QString &, const QString &, const QVariantList &params,
                                   bool multi, const QString &instruction) {
            picks << Pick{sql, params, multi, instruction};
            return picked.isEmpty() ? QString() : picked.takeFirst();
        };
        return form;
    }
    void editEntity(int type, int id, int compId) override { edited << QList<int>{type, id, compId}; }
    QString selectPictureSource() override { return {}; }

    void member(int id, const QString &first, const QString &surname, const QVariant &address, int recStatus = 1)
    {
        exec("Insert into Playraw (Player_ID,First_Name,Surname,Internet,RecStatus) values (?,?,?,?,?)",
             {id, first, surname, address, recStatus});
    }
    void team(int id, const QString &name, const QVariant &address)
    {
        exec("Insert into Teams (Team_ID,Name,Internet,RecStatus) values (?,?,?,1)", {id, name, address});
    }
    // A query without a row also gives 0, since value(0) of an empty list is an invalid variant.
    int count(const QString &sql, const QVariantList &params = {}) { return row(sql, params).value(0).toInt(); }
    // Keeps the data set's own order, so a test can check the sorting too; a null address comes
    // out as an empty string.
    QStringList shownAddresses(db::DataSet &ds, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, ds.fieldIndex(field)).toString();
        return out;
    }

    // "Under 12 Parents" (group 50) made through the window: three members by
    // id (Ann without an address) and a team through "Add", then OK.
    void makeUnder12Parents()
    {
        member(101, "Zoe", "Adams", "zoe@x");
        member(102, "Ann", "Brown", QVariant());
        member(103, "Bob", "Clark", "bob@x");
        team(201, "Under 12 Blue", "blue@x");
        TCategoryForm form(module.MainFIBDatabase);
        // Group 50 does not exist yet, so this opens a new group. The ids come as one text with a
        // line for each, and the last argument says what kind of entity they are.
        form.OpenCategory(50, "101\n102\n103", Member);
        // Choice 1 is the team entry, as the instruction checked later shows; 201 is then taken as
        // a team id.
        dialogs.answerChoice(1, "Please select the type of Email Address to add");
        picked << "201";
        pickingFromTest(form).AddMembersClick();
        // save() refuses a group without a name, so the name has to be set first.
        form.category().setValue("NAME", "Under 12 Parents");
        ASSERT_TRUE(form.save());
    }

    // One request for a pick list, with the arguments the form passed.
    struct Pick
    {
        QString sql;
        QVariantList params;
        bool multi;
        QString instruction;
    };
    QList<Pick> picks;
    // Answers still to be given, taken from the front.
    QStringList picked;
    QList<QList<int>> edited;

private:
    TUserRights savedRights;
    MailOuterWindows *savedWindows = nullptr;
};

TEST_F(GroupWindowsTest, AGroupMadeInItsWindowKeepsItsMembersListedByAddressAndReopensTheSame)
{
    makeUnder12Parents();
    ASSERT_EQ(picks.size(), 1);
    EXPECT_EQ(picks.first().instruction, "Please select teams to add to group");
    EXPECT_EQ(picks.first().params, QVariantList{50});
    EXPECT_EQ(row("Select Name,Is_Active from Category where Category_ID=50"),
              (QVariantList{"Under 12 Parents", "T"}));
    // Three members opened by id and one team added make 4; Ann counts although she has no
    // address.
    EXPECT_EQ(count("Select Count(*) from GroupMembers where CategoryID=50"), 4);
    TCategoryForm again(module.MainFIBDatabase);
    again.OpenCategory(50, QString(), Member);
    EXPECT_FALSE(again.IsNewGroup());
    // Sorted by address, with Ann's missing one first: Ann, the team, Bob, Zoe.
    EXPECT_EQ(shownAddresses(again.members(), "EMAIL_ADDRESS"), (QStringList{"", "blue@x", "bob@x", "zoe@x"}));
    EXPECT_EQ(again.lblMemberCount->text(), "4 group member(s)");
    EXPECT_TRUE(again.btnRemoveMembers->isEnabled());
    // The team opens in its own window, in its competition.
    again.members().setRecNo(2);
    // Record numbers count from 1, so record 2 is blue@x, the team, and the call must carry the
    // type Team and id 201.
    again.EditMemberClick();
    EXPECT_EQ(edited, (QList<QList<int>>{{Team, 201, 0}}));
}

TEST_F(GroupWindowsTest, ANewGroupCancelledLeavesNoRowsAndANameIsNeeded)
{
    member(101, "Zoe", "Adams", "zoe@x");
    member(102, "Ann", "Brown", "ann@x");
    {
        TCategoryForm form(module.MainFIBDatabase);
        form.OpenCategory(60, "101", Member);
        // Choice 0 adds members, so 102 is read as a member id.
        dialogs.answerChoice(0);
        picked << "102";
        pickingFromTest(form).AddMembersClick();
        EXPECT_EQ(form.members().recordCount(), 2);
        // The refused save leaves the form open, so the cancel below still has a new group to
        // undo.
        EXPECT_FALSE(form.save());
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().last().text, "Please enter a group name for this group");
        // Cancelling a new group must take back both the group and the member rows, including 102,
        // which was added by hand.
        form.reject();
    }
    EXPECT_EQ(count("Select Count(*) from GroupMembers where CategoryID=60"), 0);
    EXPECT_EQ(count("Select Count(*) from Category where Category_ID=60"), 0);
}

TEST_F(GroupWindowsTest, AnExistingGroupKeepsItsMemberChangesAtOnceEvenWhenCancelled)
{
    makeUnder12Parents();
    TCategoryForm form(module.MainFIBDatabase);
    // Of the four lines only 104 becomes a row; 0, -3 and the text are passed over, as the final
    // count shows.
    form.OpenCategory(50, "0\n-3\nabc\n104", Member); // 104 is no member: the row is kept all the same
    EXPECT_EQ(count("Select Count(*) from GroupMembers where CategoryID=50 and EntityID=104"), 1);
    // Any selection left from opening would be removed as well, and the question would not speak
    // of 1 member.
    form.MemberGrid()->selectionModel()->clearSelection();
    // Grid rows count from 0: Ann 0, the team 1, Bob 2, Zoe 3.
    form.MemberGrid()->selectRow(3); // zoe@x
    dialogs.answer(ui::Button::Yes, "remove the 1 selected members");
    form.RemoveMembersClick();
    form.reject();
    EXPECT_EQ(count("Select Count(*) from GroupMembers where CategoryID=50 and EntityID=101"), 0);
    // Four rows at first, 104 added on opening and 101 removed: 4 + 1 - 1 = 4. Cancelling brings
    // neither change back, unlike for a new group.
    EXPECT_EQ(count("Select Count(*) from GroupMembers where CategoryID=50"), 4);
}

TEST_F(GroupWindowsTest, AddTeamMembersAddsThePlayersNotYetInTheGroupOnce)
{
    makeUnder12Parents();
    member(104, "Cal", "Dunn", "cal@x");
    team(300, "Reds", QVariant());
    int comp = 0;
    // Player 101 is already in the group, and 104 is registered twice, in competitions 2 and 3, so
    // both ways of adding a duplicate are tried.
    for (int p : {101, 104, 104})
        exec("Insert into RegPlay (Player_ID,Team_ID,Comp_ID) values (?,300,?)", {p, ++comp});
    TCategoryForm form(module.MainFIBDatabase);
    form.OpenCategory(50, QString(), Member);
    picked << "300";
    pickingFromTest(form).AddTeamMembersClick();
    // Here one team is picked at a time, so the list is asked for a single choice.
    EXPECT_FALSE(picks.last().multi);
    // The entities of this type are 101, 102, 103 and the newly added 104; the team itself makes
    // the fifth row in the window.
    EXPECT_EQ(count("Select Count(*) from GroupMembers where CategoryID=50 and EntityType=4"), 4);
    EXPECT_EQ(form.members().recordCount(), 5);
}

TEST_F(GroupWindowsTest, TheGroupListRefusesToDeleteAGroupWithMembers)
{
    makeUnder12Parents();
    exec("Insert into Category (Category_ID,Name,Is_Active) values (51,'Empty','T')");
    TEditCategoryForm list(module.MainFIBDatabase);
    // deleteRecord() works on the current record, so the group has to be found first.
    ASSERT_TRUE(list.groups().locate("CATEGORY_ID", 50));
    EXPECT_FALSE(list.deleteRecord());
    EXPECT_EQ(dialogs.asked().last().text,
              "There are currently 4 members in this group. You must remove them before you can delete the group.");
    EXPECT_EQ(count("Select Count(*) from Category where Category_ID=50"), 1);
    ASSERT_TRUE(list.groups().locate("CATEGORY_ID", 51));
    // The question comes up for the empty group only; the group with members was refused without
    // one.
    dialogs.answer(ui::Button::Yes, "Are you sure you want to delete this group?");
    EXPECT_TRUE(list.deleteRecord());
    EXPECT_EQ(count("Select Count(*) from Category where Category_ID=51"), 0);
    EXPECT_EQ(list.lblCount->text(), "1 group");
}

TEST_F(GroupWindowsTest, ThePickerAddsAGroupReportsMissingAddressesAndStartsEmptyEachTime)
{
    makeUnder12Parents();
    {
        TGroupEmailForm picker(module.MainFIBDatabase);
        // With the filter off Ann is listed too, which is what lets the picker report a member it
        // could not add: 4 listed, 3 added.
        picker.chkMembersWithEmail->setChecked(false);
        picker.ShowGroup(50);
        EXPECT_EQ(picker.groupRows().recordCount(), 4);
        picker.AddGroupClick();
        EXPECT_EQ(dialogs.asked().last().text, "1 of 4 members were not added because they have no email address.");
        EXPECT_EQ(picker.recipients().recordCount(), 3);
        EXPECT_EQ(picker.lblRecipientCount->text(), "Selected Recipients : 3");
        // A second time adds nothing.
        picker.chkMembersWithEmail->setChecked(true);
        picker.ShowGroup(50);
        EXPECT_EQ(picker.groupRows().recordCount(), 3);
        // The count before the click shows that a second adding raises no message: the filter now
        // hides Ann, and the other three are already recipients.
        const int asked = int(dialogs.asked().size());
        picker.AddGroupClick();
        EXPECT_EQ(dialogs.asked().size(), asked);
        EXPECT_EQ(picker.recipients().recordCount(), 3);
        // Removing the selected recipient takes that row only.
        picker.grdRecipients->selectRow(0);
        dialogs.answer(ui::Button::Yes, "Delete 1 selected members from the list?");
        picker.RemoveRecipientsClick();
        EXPECT_EQ(picker.recipients().recordCount(), 2);
        // Two recipients are neither none nor too many, so OK closes without a question.
        picker.OKClick();
        EXPECT_EQ(picker.result(), QDialog::Accepted);
        EXPECT_EQ(picker.EmailAddresses.size(), 2);
    }
    // The first picker closed with two recipients; a new one must not take them over.
    TGroupEmailForm again(module.MainFIBDatabase);
    EXPECT_EQ(again.recipients().recordCount(), 0);
    // " All Members" comes first among the groups.
    ASSERT_GE(again.groupChoices().recordCount(), 2);
    // The leading space belongs to the name and is expected in it.
    EXPECT_EQ(again.groupChoices().value(0, again.groupChoices().fieldIndex("NAME")).toString(), " All Members");
}

TEST_F(GroupWindowsTest, ThePickerWarnsAtNoRecipientAndAboveTwenty)
{
    struct Case
    {
        int recipients;
        bool warned;
        ui::Button answer;
        bool accepted;
    };
    // The cases sit on both sides of the limits: 0 asks, 20 does not, 21 asks again. After a
    // question, Yes accepts and No keeps the picker open.
    const Case cases[] = {
        {0, true, ui::Button::No, false}, {0, true, ui::Button::Yes, true}, {20, false, ui::Button::NoButton, true},
        {21, true, ui::Button::No, false}, {21, true, ui::Button::Yes, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.recipients);
        // The picker is made before the rows are added, because a new picker starts with an empty
        // list.
        TGroupEmailForm picker(module.MainFIBDatabase);
        {
            db::Transaction tr(module.MainFIBDatabase);
            QList<Recipient> rows;
            for (int i = 0; i < c.recipients; ++i)
                rows.append({i + 1, QStringLiteral("M%1").arg(i), QStringLiteral("m%1@x").arg(i)});
            AddRecipients(tr, rows);
            // Without the commit the rows would be invisible to other transactions, and the picker
            // would find no recipients.
            tr.commit();
        }
        // Drops the questions of the earlier cases, so that the size check below counts this case
        // alone.
        dialogs.clear();
        if (c.warned)
            dialogs.answer(c.answer, c.recipients ? "rejected as spam" : "You have selected no members");
        picker.OKClick();
        EXPECT_EQ(dialogs.asked().size(), c.warned ? 1 : 0);
        EXPECT_EQ(picker.result() == QDialog::Accepted, c.accepted);
        // The addresses are filled in even when the answer is No: 21 recipients give 21 addresses
        // though the picker was not accepted.
        EXPECT_EQ(picker.EmailAddresses.size(), c.recipients);
    }
}

class MailBoxWindowTest : public GroupWindowsTest
{
public:
    // The folder is the letter in MessageType, such as O for the outbox, and a RecStatus of 1
    // marks a current message.
    void message(int id, const QString &folder, int recStatus = 1)
    {
        exec("Insert into MailBox (MessageID,MessageType,Subject,RecStatus) values (?,?,?,?)",
             {id, folder, QStringLiteral("Message %1").arg(id), recStatus});
    }
};

TEST_F(MailBoxWindowTest, ComposingPutsOneAddressInToAndSeveralInBlindCopyWithTheAssociationInCopy)
{
    makeUnder12Parents();
    // Turns on the copy to the association, so its address must appear in CC in both cases.
    exec("Update IDCtrl set CCEmail='T', AssociationEmail='assoc@x'");
    struct Case
    {
        QList<int> rows; // rows of the group grid added
        QString to, bcc;
    };
    // Ann is not listed, so grid row 0 is blue@x and row 1 is bob@x. One address goes to TOADD;
    // with two, TOADD stays empty and both move to BCC, where recipients do not see each other.
    const Case cases[] = {{{0}, "blue@x", ""}, {{0, 1}, "", "blue@x,bob@x"}};
    for (const Case &c : cases) {
        TMailBoxForm box(module.MainFIBDatabase);
        box.ShowFolder('O', false);
        // Takes the place of showing the picker: it selects the rows, adds them, presses OK and
        // returns whether the picker was accepted.
        box.showPicker = [&](TGroupEmailForm &picker) {
            picker.ShowGroup(50);
            for (int r : c.rows)
                picker.grdGroup->selectionModel()->select(picker.grdGroup->model()->index(r, 0),
                                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
            picker.AddSelectedClick();
            picker.OKClick();
            return picker.result() == QDialog::Accepted;
        };
        QVariantList shown;
        // The values are copied out here because the editor is only at hand during the call.
        box.showEditor = [&](TMessageEditorForm &editor) {
            db::DataSet &ds = editor.editor().dataSet();
            shown = {ds.value("TOADD"), ds.value("CC"), ds.value("BCC")};
        };
        box.ComposeClick();
        // Stops the test if the editor was never reached, since at() on an empty list would abort
        // the program.
        ASSERT_EQ(shown.size(), 3);
        EXPECT_EQ(shown.at(0).toString(), c.to);
        EXPECT_EQ(shown.at(1).toString(), "assoc@x");
        QStringList bcc = shown.at(2).toString().split(',', Qt::SkipEmptyParts);
        // The order of the blind copies does not matter, so they are sorted before comparing.
        bcc.sort();
        EXPECT_EQ(bcc.join(','), c.bcc);
    }
}

TEST_F(MailBoxWindowTest, ArchivingTheOnlyOutboxMessageMovesItToTheArchiveWhereDeletingRemovesIt)
{
    message(5, "O");
    TMailBoxForm box(module.MainFIBDatabase);
    box.ShowFolder('O', false);
    EXPECT_EQ(box.view().recordCount(), 1);
    EXPECT_TRUE(box.btnArchive->isEnabled());
    box.SelectMessages({5});
    dialogs.answer(ui::Button::Yes, "Are you sure you wish to archive the 1 selected message(s)?");
    box.ArchiveClick();
    EXPECT_EQ(box.view().recordCount(), 0);
    // With the last message gone there is nothing left to act on, so these buttons must be off.
    for (QPushButton *b : {box.btnEdit, box.btnDelete, box.btnArchive})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    box.chkViewArchive->setChecked(true);
    // setChecked() emits no clicked signal, so the handler is called directly.
    box.ViewArchiveClick();
    EXPECT_TRUE(box.Archived());
    EXPECT_EQ(box.FolderTabs->tabText(0), "Outbox(Archive)");
    EXPECT_EQ(box.windowTitle(), "Email Centre (viewing archive)");
    EXPECT_FALSE(box.btnCompose->isEnabled());
    ASSERT_EQ(box.view().recordCount(), 1);
    box.SelectMessages({5});
    dialogs.answer(ui::Button::Yes, "delete the 1 selected message(s)");
    // In the outbox a message was archived and its row stayed; deleting from the archive takes the
    // row out of the table.
    box.DeleteClick();
    EXPECT_EQ(count("Select Count(*) from MailBox where MessageID=5"), 0);
    EXPECT_EQ(box.view().recordCount(), 0);
}

TEST_F(MailBoxWindowTest, AFailedArchiveOfThreeIsShownAndLeavesThemCurrent)
{
    for (int id : {1, 2, 3})
        message(id, "O");
    exec("Create exception MAILBOX_REFUSED 'refused'");
    // The trigger refuses message 2 alone, so the failure falls in the middle of the selection.
    // Message 1 could be updated by then, and the test wants that undone too.
    exec("Create trigger MAILBOX_REFUSE for MailBox before update as begin if (new.MessageID = 2) then exception "
         "MAILBOX_REFUSED; end");
    TMailBoxForm box(module.MainFIBDatabase);
    box.ShowFolder('O', false);
    box.SelectMessages({1, 2, 3});
    EXPECT_EQ(box.lblSelected->text(), "3 selected");
    dialogs.answer(ui::Button::Yes, "archive the 3 selected");
    box.ArchiveClick();
    EXPECT_TRUE(dialogs.asked().last().text.contains("An error has occurred in archiving messages"))
        << dialogs.asked().last().text.toStdString();
    // All three are still current: the archiving takes effect as a whole or not at all.
    EXPECT_EQ(count("Select Count(*) from MailBox where RecStatus=1"), 3);
    EXPECT_EQ(box.view().recordCount(), 3);
}

TEST_F(MailBoxWindowTest, ArchivingNeedsTheArchivesRight)
{
    message(1, "O");
    TMailBoxForm box(module.MainFIBDatabase);
    box.ShowFolder('O', false);
    QString rights(50, QLatin1Char('T'));
    // RightPosition() counts from 1 and the string from 0, so position 7, say, is index 6.
    rights[RightPosition(raArchives) - 1] = QLatin1Char('F');
    // The right is taken away after the window was opened, so the check has to happen at the click
    // and not just when the window is set up.
    UserRights().LoadFromLevelStr(rights);
    box.SelectMessages({1});
    box.ArchiveClick();
    EXPECT_EQ(count("Select Count(*) from MailBox where RecStatus=1"), 1);
    EXPECT_EQ(dialogs.asked().size(), 1); // the refusal, no question
}

} // namespace
} // namespace pennant
