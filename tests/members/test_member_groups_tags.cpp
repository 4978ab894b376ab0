// Member Details offscreen through the real window and database: the photo
// taken with the shipped picture-file source, the "Groups" and "Tags" pages
// and the e-mail to the second address.
#include "MemberFormFixture.h"
#include <OnModal.h>
#include "SaneTestBackend.h"
#include "ScriptedSourceManager.h"

#include "core/ErrorBox.h"
#include "mail/forms/EditCategoryForm.h"
#include "core/GlobalState.h"
#include "core/Pictures.h"
#include "core/UserRights.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "shell/forms/PreviewForm.h"
#include "LevelLetters.h"

#include <platform/capture/SaneSource.h>
#include <platform/capture/WebCamera.h>

#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QImage>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using ui::Button;

// Drives the member window offscreen with button clicks and compares the database before and after
// it closes. The fixture seeds member 90, two groups and two tag codes, and the tests reach the
// window's controls through its small helpers. Questions and text prompts are answered through
// `dialogs`, where an answer has to be queued before the click that needs it, while `OnModal`
// handlers act inside windows opened by a click. User rights and the capture object are shared
// state outside the window, so tests that change them put them back. MemberCamera builds on the
// same fixture and adds picture files and a configured camera.
class MemberExtras : public MemberForm {
protected:
    MemberExtras()
    {
        addMember(90, "Lee", "Ann", 1, QDate());
        // Parents is stored as inactive, yet the group test expects to find it in the choice
        // beside Coaches for a member who holds it.
        exec("insert into CATEGORY (CATEGORY_ID, NAME, IS_ACTIVE) values (1, 'Parents', 'F')");
        exec("insert into CATEGORY (CATEGORY_ID, NAME, IS_ACTIVE) values (2, 'Coaches', 'T')");
        exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, NAME, RECSTATUS) values (831, -24, 1, 'Key Fob', 1)");
        exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, NAME, RECSTATUS) values (832, -24, 2, 'Gate Card', 1)");
        // Stands in for the codes window: it notes which code type was asked for and hands back
        // whatever `nextTag` holds at that moment, so a test sets `nextTag` before it clicks.
        windows.codes = [this](const EditCodesRequest &r) {
            codeTypes << r.CodeType;
            return nextTag;
        };
        // A string of fifty 'T' letters is the baseline level here. The rights are reached through
        // a global accessor, so the rights test has to load this same string again after taking
        // one right away.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    }

    std::unique_ptr<TMemberForm> open(int id)
    {
        auto form = makeForm();
        form->OpenMember(id);
        form->show();
        return form;
    }
    // ASSERT_NE can only be used in a function returning void, and it leaves just this helper.
    // After a failure the calling test carries on with the page that was current before.
    void showPage(TMemberForm &form, const char *caption)
    {
        QWidget *p = form.page(QString::fromLatin1(caption));
        ASSERT_NE(p, nullptr) << caption;
        form.pages()->setCurrentWidget(p);
    }
    // Finds the button by its object name, not its text, and gives nullptr when no child has that
    // name. Renaming a button in the window means renaming it here.
    static QPushButton *button(TMemberForm &form, const char *name)
    {
        return form.findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // A name missing from the list makes findText return -1, which clears the choice instead of
    // keeping the earlier one.
    static void chooseGroup(TMemberForm &form, const QString &name)
    {
        form.groupChoice()->setCurrentIndex(form.groupChoice()->findText(name));
    }
    // Closes the window by one of its two buttons. For a save it also expects result 1, and if the
    // window refuses, the collected error texts are printed with the failure.
    void finish(TMemberForm &form, bool save)
    {
        if (save) {
            form.okButton()->click();
            EXPECT_EQ(form.result(), 1) << errors().join(" | ").toStdString();
        } else {
            form.cancelButton()->click();
        }
    }
    // Gives each membership as one string, such as "1:2020-01-01". The cast drops any time of day,
    // and the filter on ENTITYTYPE 4 keeps out the row a team holds under the same id 90.
    QStringList groupRows(int id)
    {
        return column("select CATEGORYID || ':' || cast(CATDATE as date) from GROUPMEMBERS where ENTITYTYPE = 4 and "
                      "ENTITYID = ? order by CATEGORYID",
                      {id});
    }
    // There is no filter on RECSTATUS, so removed rows show up too. Sorting by it as the second
    // key makes the order fixed when a tag has both kinds: "832:-1" comes before "832:1".
    QStringList tagRows(int id)
    {
        return column("select TAGID || ':' || RECSTATUS from TAGS where ENTITYID = ? order by TAGID, RECSTATUS", {id});
    }

    int nextTag = 0;
    // Gets one entry per opening of the codes window, so an empty list proves it was not opened.
    QList<int> codeTypes;

private:
};

// Cancel runs first because it must leave the tables as they were, which lets the OK pass start
// from the same rows. Swapped round, the second pass would begin with Coaches already joined and
// Parents gone.
TEST_F(MemberExtras, GroupsAreJoinedAndLeftWithTheMembersSave)
{
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    exec("insert into GROUPMEMBERS (ENTITYID, ENTITYTYPE, CATEGORYID, CATDATE) values (90, 4, 1, '2020-01-01')");
    // The same group id for a team: not the member's.
    exec("insert into GROUPMEMBERS (ENTITYID, ENTITYTYPE, CATEGORYID, CATDATE) values (90, 3, 2, '2020-01-01')");
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "OK" : "Cancel");
        // errors() is compared as a whole list and by its size below, so messages from the earlier
        // pass must not remain.
        dialogs.clear();
        auto form = open(90);
        showPage(*form, "tabGroups");
        EXPECT_EQ(form->groupChoice()->count(), 3);  // no choice, then by name
        EXPECT_EQ(form->groupChoice()->itemText(1), QStringLiteral("Coaches"));
        EXPECT_FALSE(button(*form, "GrpAddBtn")->isEnabled());
        EXPECT_EQ(form->groupsGrid()->model()->rowCount(), 1);

        // A group held already: the warning, nothing added.
        chooseGroup(*form, QStringLiteral("Parents"));
        EXPECT_TRUE(button(*form, "GrpAddBtn")->isEnabled());
        button(*form, "GrpAddBtn")->click();
        EXPECT_EQ(errors(), QStringList{"Member is already in this group"});
        EXPECT_EQ(form->groupsGrid()->model()->rowCount(), 1);

        chooseGroup(*form, QStringLiteral("Coaches"));
        button(*form, "GrpAddBtn")->click();
        EXPECT_EQ(form->groupsGrid()->model()->rowCount(), 2);
        // Coaches is so far only in the grid, not in the table. The second click must still be
        // refused, so the duplicate check has to see unsaved rows; the error count goes from 1 to
        // 2 and the grid stays at 2.
        button(*form, "GrpAddBtn")->click();
        EXPECT_EQ(errors().size(), 2);
        EXPECT_EQ(form->groupsGrid()->model()->rowCount(), 2);

        // Leaving "Parents" (the row of group 1).
        ASSERT_TRUE(form->groupMemberQuery().locate("CATEGORYID", 1));
        // recNo counts from 1 and grid rows from 0, hence the minus one.
        form->groupsGrid()->selectRow(form->groupMemberQuery().recNo() - 1);
        dialogs.answer(Button::Yes, QStringLiteral("Are you sure you want to remove Ann Lee from the group Parents?"));
        button(*form, "GrpDelBtn")->click();
        EXPECT_EQ(form->groupsGrid()->model()->rowCount(), 1);
        // Nothing is stored before the window's OK.
        EXPECT_EQ(groupRows(90), QStringList{"1:2020-01-01"});
        finish(*form, save);
        // After OK, Parents is gone and Coaches carries today's date. After Cancel, the one
        // original row is back with its old date.
        EXPECT_EQ(groupRows(90), save ? QStringList{"2:" + today} : QStringList{"1:2020-01-01"});
    }
}

// TAGID holds the code's UNIQUEID (831 or 832), while TAG_ID is the row's own key. RECSTATUS 1
// marks a tag the member has and -1 one that was taken away.
TEST_F(MemberExtras, TagsAreGivenOnceAndRemovedSoftly)
{
    // Gate Card was removed once; Key Fob is held.
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (501, 832, 90, -1)");
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (502, 831, 90, 1)");
    const QStringList before{"831:1", "832:-1"};
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "OK" : "Cancel");
        dialogs.clear();
        codeTypes.clear();
        auto form = open(90);
        showPage(*form, "tabTags");
        // Two rows are stored but the grid shows one, since the removed Gate Card must not appear.
        EXPECT_EQ(form->tagsGrid()->model()->rowCount(), 1);
        EXPECT_EQ(form->tagQuery().value(QStringLiteral("DISPLAYNAME")).toString(), QStringLiteral("Key Fob"));

        nextTag = 831;  // held: no new row
        button(*form, "SpeedButtonAddTag")->click();
        nextTag = 832;  // removed before: a new current row
        button(*form, "SpeedButtonAddTag")->click();
        nextTag = 0;    // the list closed without a choice
        button(*form, "SpeedButtonAddTag")->click();
        // The window was opened three times with type -24, although only the middle choice added a
        // row.
        EXPECT_EQ(codeTypes, (QList<int>{-24, -24, -24}));
        EXPECT_EQ(form->tagsGrid()->model()->rowCount(), 2);

        ASSERT_TRUE(form->tagQuery().locate("TAGID", 831));
        form->tagsGrid()->selectRow(form->tagQuery().recNo() - 1);
        dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to remove this member tag?"));
        button(*form, "SpeedButtonDeleteTag")->click();
        EXPECT_EQ(form->tagsGrid()->model()->rowCount(), 1);
        EXPECT_EQ(tagRows(90), before);
        finish(*form, save);
        // Removal turns 831 from 1 to -1 and keeps the row. Giving 832 again adds a new row with
        // status 1 beside the old -1 row instead of reviving it, so two rows become three.
        EXPECT_EQ(tagRows(90), save ? QStringList({"831:-1", "832:-1", "832:1"}) : before);
    }
}

// startNew already hands back an id before anything is confirmed, so the test can ask for rows
// under that id after Cancel and expect none in the group, tag and member queries.
TEST_F(MemberExtras, ANewMembersGroupsAndTagsGoWithItsCancel)
{
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Nguyen"), QStringLiteral("Bao"));
    showPage(*form, "tabGroups");
    chooseGroup(*form, QStringLiteral("Coaches"));
    button(*form, "GrpAddBtn")->click();
    EXPECT_EQ(form->groupsGrid()->model()->rowCount(), 1);
    showPage(*form, "tabTags");
    nextTag = 831;
    button(*form, "SpeedButtonAddTag")->click();
    EXPECT_EQ(form->tagsGrid()->model()->rowCount(), 1);
    form->cancelButton()->click();
    EXPECT_EQ(groupRows(id), QStringList());
    EXPECT_EQ(tagRows(id), QStringList());
    EXPECT_EQ(memberRows(id), 0);
}

TEST_F(MemberExtras, EachGroupAndTagCommandAsksItsRight)
{
    exec("insert into GROUPMEMBERS (ENTITYID, ENTITYTYPE, CATEGORYID, CATDATE) values (90, 4, 1, '2020-01-01')");
    exec("insert into TAGS (TAG_ID, TAGID, ENTITYID, RECSTATUS) values (502, 831, 90, 1)");
    // Removing a tag is paired with wkEdit and not wkDelete, in line with a removal that only
    // changes the row's status. Leaving a group is paired with wkDelete.
    const struct {
        const char *page, *button;
        TWriteKind right;
    } cases[] = {{"tabGroups", "GrpAddBtn", wkAdd},
                 {"tabGroups", "GrpDelBtn", wkDelete},
                 {"tabTags", "SpeedButtonAddTag", wkAdd},
                 {"tabTags", "SpeedButtonDeleteTag", wkEdit}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        dialogs.clear();
        codeTypes.clear();
        auto form = open(90);
        showPage(*form, c.page);
        // Group and tag are both made ready in each case, so an add command that ignored the
        // missing right would have something to add and would be noticed.
        chooseGroup(*form, QStringLiteral("Coaches"));
        nextTag = 832;
        // The right is taken away only after the window is open, so the refusal must come from the
        // click itself and not from opening the window.
        UserRights().LoadFromLevelStr(test::LevelWithout(c.right));
        button(*form, c.button)->click();
        // Full rights return before OK is clicked, so the save below isn't held back by the
        // missing right.
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        EXPECT_EQ(dialogs.asked().size(), 1);  // the refusal, no question
        EXPECT_TRUE(codeTypes.isEmpty());
        // Saving, not cancelling, shows that the refused click left no pending change behind: one
        // would now reach the tables.
        form->okButton()->click();
        EXPECT_EQ(groupRows(90), QStringList{"1:2020-01-01"});
        EXPECT_EQ(tagRows(90), QStringList{"831:1"});
    }
}

TEST_F(MemberExtras, AddEditGroupsOpensTheGroupsAndReadsTheListAgain)
{
    QStringList commands;
    // The handler adds a group while the groups window is open and then rejects that window. The
    // choice must therefore be read again whatever result the window closes with.
    OnModal<mail::TEditCategoryForm> groups([&](mail::TEditCategoryForm &w) {
        commands << QStringLiteral("groups window");
        exec("insert into CATEGORY (CATEGORY_ID, NAME, IS_ACTIVE) values (3, 'Umpires', 'T')");
        w.reject();
    });
    auto form = open(90);
    showPage(*form, "tabGroups");
    EXPECT_EQ(form->groupChoice()->findText(QStringLiteral("Umpires")), -1);
    button(*form, "btnQuickAddGroups")->click();
    EXPECT_EQ(commands, QStringList{"groups window"});
    EXPECT_NE(form->groupChoice()->findText(QStringLiteral("Umpires")), -1);
    form->cancelButton()->click();
}

TEST_F(MemberExtras, TheSecondAddressOpensTheMessageEditorOnIt)
{
    // A null address must open nothing: the handler never runs, `to` stays empty and equals the
    // null value's empty text. With an address, the editor must open with it in TOADD.
    for (const auto &[stored, opens] : std::initializer_list<std::pair<QVariant, bool>>{
             {QVariant(), false}, {QStringLiteral("ann.second@example.org"), true}}) {
        exec("update PLAYRAW set EMAIL2 = ? where PLAYER_ID = 90", {stored});
        dialogs.clear();
        auto form = open(90);
        QString to;
        OnModal<mail::TMessageEditorForm> editor([&to](mail::TMessageEditorForm &e) {
            to = e.editor().dataSet().value(QStringLiteral("TOADD")).toString();
            e.reject();
        });
        QPushButton *send = button(*form, "btnEmail2");
        ASSERT_NE(send, nullptr);
        // Rejecting the editor brings up a question about saving a draft, so its answer is queued
        // before the click.
        if (opens)
            dialogs.answer(Button::No, QStringLiteral("save a draft"));
        send->click();
        EXPECT_EQ(editor.count, opens ? 1 : 0);
        EXPECT_EQ(to, stored.toString());
        form->cancelButton()->click();
    }
}

// The photo through the capture object ----------------------------------------------------------

class MemberCamera : public MemberExtras {
protected:
    // Prepares the shared capture object to take pictures from a file without asking for a source,
    // exporting into a temporary folder. The source name and selection flag are set here each
    // time, so values left by an earlier test don't carry over.
    MemberCamera()
    {
        capture::TWebCamera &camera = capture::WebCamera();
        camera.ExportFolder = [this] { return dir.path(); };
        camera.AlwaysSelectSource = false;
        camera.SourceName = capture::FileSourceManager::SourceName;
        // The sides differ on purpose of the later checks: a photo size of 60 by 90 would not
        // match if width and height were swapped.
        QImage picture(60, 90, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        jpeg = dir.filePath(QStringLiteral("face.jpg"));
        EXPECT_TRUE(picture.save(jpeg, "JPG"));
        // Has a picture's file name but plain text inside, so the file opens and decoding it is
        // what fails.
        broken = dir.filePath(QStringLiteral("broken.jpg"));
        QFile f(broken);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    // The capture object outlives the fixture. Its ExportFolder callback holds this fixture's
    // pointer, and a loader set by a test may refer to that test's local objects, so both are
    // replaced before the fixture is gone.
    ~MemberCamera() override
    {
        capture::WebCamera().SetLoader(capture::FileSourceManagerLoader());
        capture::WebCamera().ExportFolder = nullptr;
    }
    QTemporaryDir dir;
    QString jpeg, broken;
};

TEST_F(MemberCamera, APictureTakenThroughThePreviewIsStoredWithTheMember)
{
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "OK" : "Cancel");
        dialogs.clear();
        auto form = open(90);
        // An unreadable file: the source says so, the box stays as it was.
        dialogs.answerText(broken);
        button(*form, "CameraButton")->click();
        // A failed read gives two messages. The assertion stops the test here if there are fewer,
        // because the next line reads the second one.
        ASSERT_EQ(errors().size(), 2);
        EXPECT_TRUE(errors().at(1).startsWith(QStringLiteral("Image file is corrupted.")));
        EXPECT_FALSE(form->HasPhoto);
        // The preview cancelled: the picture from before is back.
        dialogs.answerText(jpeg);
        {
            // The inner block ends this rejecting handler before the accepting one below is
            // created, so the two don't overlap and each has its own count.
            OnModal<TPreviewForm> preview([](TPreviewForm &p) { p.reject(); });
            button(*form, "CameraButton")->click();
            EXPECT_EQ(preview.count, 1);
        }
        EXPECT_FALSE(form->HasPhoto);
        dialogs.answerText(jpeg);
        OnModal<TPreviewForm> preview([](TPreviewForm &p) { p.OKBtn->click(); });
        button(*form, "CameraButton")->click();
        EXPECT_EQ(preview.count, 1);
        EXPECT_TRUE(form->HasPhoto);
        EXPECT_EQ(form->photo().size(), QSize(60, 90));
        // An accepted preview changes only the window; the photo row must not exist until OK.
        EXPECT_EQ(count("select count(*) from PLAYERPHOTO where PLAYER_ID = 90"), 0);
        finish(*form, save);
        EXPECT_EQ(column("select IMAGETYPE from PLAYERPHOTO where PLAYER_ID = 90"),
                  save ? QStringList{"4"} : QStringList());
    }
}

TEST_F(MemberCamera, ANewMembersPhotoGoesWithItsCancel)
{
    auto form = makeForm();
    const int id = startNew(*form, QStringLiteral("Okafor"), QStringLiteral("Ada"));
    dialogs.answerText(jpeg);
    OnModal<TPreviewForm> preview([](TPreviewForm &p) { p.OKBtn->click(); });
    button(*form, "CameraButton")->click();
    EXPECT_TRUE(form->HasPhoto);
    form->cancelButton()->click();
    EXPECT_EQ(count("select count(*) from PLAYERPHOTO where PLAYER_ID = ?", {id}), 0);
}

TEST_F(MemberCamera, APictureFromAScannerLandsInTheMembersPhoto)
{
    if (!QLibrary(capture::SaneLibraryName).load())
        GTEST_SKIP() << "SANE (libsane1) is not installed";
    // SANE's "test" backend alone: a scanner that needs no hardware.
    test::SaneTestBackend sane;
    // The file source from the constructor is swapped for the scanner one, and selection is
    // switched on so that the device list is shown and can be answered.
    capture::WebCamera().SetLoader(capture::SaneSourceManagerLoader());
    capture::WebCamera().AlwaysSelectSource = true;
    auto form = open(90);
    EXPECT_FALSE(form->HasPhoto);
    dialogs.answerChoice(1); // the first device after "Picture File"
    OnModal<TPreviewForm> preview([](TPreviewForm &p) { p.OKBtn->click(); });
    button(*form, "CameraButton")->click();
    EXPECT_EQ(preview.count, 1);
    // The chosen device is kept as the source name on the capture object.
    EXPECT_EQ(capture::WebCamera().SourceName, QStringLiteral("test:0"));
    EXPECT_TRUE(form->HasPhoto);
    EXPECT_EQ(QImage(capture::WebCamera().BitmapFile()).size(), QSize(157, 196));
    EXPECT_FALSE(form->photo().isNull());
    finish(*form, true);
    EXPECT_EQ(column("select IMAGETYPE from PLAYERPHOTO where PLAYER_ID = 90"), QStringList{"4"});
    // A cancelled choice is said with its code, and the photo stays.
    form = open(90);
    // Clears earlier messages so that the last error checked below belongs to the cancelled
    // choice.
    dialogs.clear();
    dialogs.answerCancel();
    button(*form, "CameraButton")->click();
    EXPECT_TRUE(form->HasPhoto);
    ASSERT_FALSE(errors().isEmpty());
    EXPECT_TRUE(errors().last().startsWith(QStringLiteral("-300 "))) << errors().last().toStdString();
    form->cancelButton()->click();
}

// Failures must leave the stored photo alone, whether or not a message appears. A cancelled
// selection shows its -300 text, but the same cancel followed by a manager that fails to close is
// expected to show nothing.
TEST_F(MemberCamera, CameraFailuresAreShownExceptTheQuietCodes)
{
    using capture::Rc;
    // Each case scripts the result and condition code for named calls of the source manager. With
    // `library` false the script isn't used, and an empty load result stands for a missing
    // manager.
    struct Case {
        const char *name;
        bool library;
        QMap<QString, Rc> answers;
        QMap<QString, int> conditions;
        const char *shown;  // nullptr: nothing
    } const cases[] = {
        {"no source manager", false, {}, {}, "-1 Cannot locate twain_32.dll"},
        {"a cancelled selection", true, {{"userSelect", Rc::Cancel}}, {{"userSelect", 0}}, "-300 "},
        {"the source refuses to open and the manager to close", true,
         {{"openSource", Rc::Failure}, {"closeManager", Rc::Failure}}, {{"openSource", 4}, {"closeManager", 3}},
         nullptr},
        {"the manager fails to close after a cancelled selection", true,
         {{"userSelect", Rc::Cancel}, {"closeManager", Rc::Failure}}, {{"closeManager", 0}}, nullptr},
    };
    // Stored before the loop so that each case opens with a photo of known size, 60 by 90, that a
    // failed capture could lose.
    exec("insert into PLAYERPHOTO (PLAYER_ID, IMAGETYPE, PHOTO) values (90, 4, ?)", {JpegBytes(QImage(jpeg))});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The loader is given this object's address, so the script must live until the click is
        // done. It ends with each pass, and the next pass installs a new loader before clicking.
        capture::testing::Script script;
        script.Answers = c.answers;
        script.Conditions = c.conditions;
        capture::WebCamera().AlwaysSelectSource = true;
        // The capture object is shared by the cases, so text left by the previous one is emptied
        // first.
        capture::WebCamera().ErrorMessage.clear();
        capture::WebCamera().SetLoader(c.library ? capture::testing::ScriptedLoader(&script)
                                                 : capture::SourceManagerLoader([] { return capture::SourceManagerLoad(); }));
        dialogs.clear();
        auto form = open(90);
        ASSERT_TRUE(form->HasPhoto);
        button(*form, "CameraButton")->click();
        if (c.shown)
            EXPECT_EQ(errors(), QStringList{ErrorMessageText(QString::fromLatin1(c.shown), {})});
        else
            EXPECT_TRUE(errors().isEmpty()) << errors().join('|').toStdString();
        EXPECT_TRUE(form->HasPhoto);  // the stored photo is still shown
        EXPECT_EQ(form->photo().size(), QSize(60, 90));
        form->cancelButton()->click();
    }
    capture::WebCamera().AlwaysSelectSource = false;
}

} // namespace
} // namespace pennant::testing
