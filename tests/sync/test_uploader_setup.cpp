// Setting up uploader profiles: the set-up form (a new profile and its items
// in one transaction, the checks before an active profile is saved, the
// account questions, the Competitions page), the profile list and the
// excluded-rounds window, on a copy of the database template.

#include "SyncFixture.h"
#include "ClosedPort.h"

#include "core/MailSettings.h"
#include "core/Terminology.h"
#include "core/UploaderSecrets.h"
#include "core/UserRights.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EmptyText.h"
#include "sync/ExcludedRounds.h"
#include "sync/UploaderProfileList.h"
#include "sync/UploaderProfile.h"
#include "sync/UploaderSetup.h"
#include "sync/forms/EditUploaderProfilesForm.h"
#include "sync/forms/KestrelbySetupForm.h"
#include "sync/forms/PTXTYXFrame.h"
#include "sync/forms/RoundsNotUploadedForm.h"

#include <PythonPeer.h>

#include <QCheckBox>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QPushButton>
#include <QTableView>
#include "BuildPaths.h"
#include "LevelLetters.h"

namespace pennant::testing {
namespace {

using namespace sync;
using ui::Button;

// Common ground for the tests that need a database: each one runs with full rights and sport 1,
// seeds rows by plain SQL, then drives a form or calls the profile functions on conn(). Results
// are mostly read back with count() and value() and not from the form, so they show what reached
// the tables. Message boxes go through dialogs, which records each question and gives the answers
// a test has queued, so an answer has to be queued before the click that asks for it.
class UploaderSetupTest : public SyncTest
{
public:
    // Rights and default sport are global state. Setting both before every test means that a test
    // which narrows the rights or switches the sport, as the profile list test does with sports 5
    // and 6, cannot affect the next test of this fixture.
    UploaderSetupTest()
    {
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        Globals().DefaultSport = 1;
    }
    ~UploaderSetupTest() override { UserRights().Clear(); }

    // Works for any query whose first value is an integer, not just for counts. NULL comes back as
    // 0, so a Comp row without a profile reads as 0 here; a test that must tell NULL from 0 needs
    // value() instead.
    int count(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toInt(); }

    // Competition CompId in profile ProfileID (NULL: none) with pools A (1) and
    // B (2), a match per round 1 to 3 of pool A and round 1 of pool B, round R
    // played on 1 May 2026 + R - 1 days.
    void addCompetition(int compId, const QVariant &profileId, const QString &name)
    {
        // An invalid QVariant as profileId is bound as NULL, which is how the tests create a
        // competition without a profile. UploadToWeb starts at 'T', so the first toggle on the
        // Competitions page gives 'F'.
        exec("insert into Comp (Comp_ID, Name, Sport_ID, ProfileID, UploadToWeb, RecStatus) values (?, ?, 1, ?, 'T', 1)",
             {compId, name, profileId});
        exec("insert into CompGroups (CompID, GroupNo, GroupName) values (?, 1, 'Pool A')", {compId});
        exec("insert into CompGroups (CompID, GroupNo, GroupName) values (?, 2, 'Pool B')", {compId});
        int n = 0;
        auto match = [&](int group, int round) {
            // Match ids are the competition id times 100 plus a running number: competition 911
            // gets 91101 to 91103 for pool A and 91104 for pool B. They stay unique across
            // competitions as long as one has fewer than 100 matches. Round 1 of both pools falls
            // on the same day, so a range that includes 1 May takes in two rounds.
            exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Match_Date, RecStatus) values (?, ?, ?, ?, ?, 1)",
                 {compId * 100 + ++n, compId, group, round, QDate(2026, 5, 1).addDays(round - 1)});
        };
        for (int round : {1, 2, 3})
            match(1, round);
        match(2, 1);
    }
    void exclude(int compId, int group, int round)
    {
        exec("insert into RoundsNotUploaded (CompID, GroupNo, RoundNo) values (?, ?, ?)", {compId, group, round});
    }
    // Asks the credential store and not the profile row, because KBYPASSWORD in the row stays NULL
    // even after a password was saved.
    QString storedPassword(int profileId) { return ReadUploaderCredentials(conn(), profileId, false).Password; }
};

// --- the logic

TEST(UploaderSetupRules, RoundsNotUploadedText)
{
    struct Case {
        QList<TPoolRound> rounds;
        const char *text;
    };
    // The pool name is written once, before the first of its rounds, and further rounds of the
    // same pool follow after commas without a space. So Pool B rounds 1 and 5 between two other
    // pools give "Pool B - 1,5". All the lists here come sorted by pool, so nothing is laid down
    // for pools that alternate.
    const Case cases[] = {
        {{}, "None"},
        {{{"Pool A", 1, 4}}, "Pool A - 4"},
        {{{"Pool A", 1, 1}, {"Pool A", 1, 2}, {"Pool A", 1, 3}, {"Pool B", 2, 1}}, "Pool A - 1,2,3 Pool B - 1"},
        {{{"Pool A", 1, 1}, {"Pool B", 2, 1}, {"Pool B", 2, 5}, {"Finals", 3, 1}}, "Pool A - 1 Pool B - 1,5 Finals - 1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RoundsNotUploadedText(c.rounds), c.text);
}

TEST(UploaderSetupRules, ActiveProfilesNeedTheFieldsOfTheirType)
{
    // The messages are joined in the order they are reported, so the comparison fixes their order
    // as well as their wording. The same missing field is worded "upload" for a competition
    // profile and "synchronise" for the types that check only the account.
    const QString upload = "You must specify a Mail Server in order to upload|You must specify a Username in order to "
                           "upload|You must specify a Password in order to upload|You must specify a sender E-mail "
                           "Address in order to upload";
    const QString sync = "You must specify a Username in order to synchronise|You must specify a Password in order to "
                         "synchronise";
    struct Case {
        const char *name;
        // The values in each case stand in this order: uploader type, active flag, mail server,
        // user name, password, sender address and Tallyboard key.
        TUploaderSetupValues values;
        QString problems; // "|" between messages
    };
    // Types 0 to 4 have checks, 5 and 6 have none, and an inactive profile passes whatever is
    // empty. A field holding only a blank counts as empty. The Tallyboard key is checked in
    // addition to the account, and its message comes last.
    const Case cases[] = {
        {"competition, all empty", {0, true, "", "", "", "", ""}, upload},
        {"competition, blanks only", {0, true, " ", " ", " ", " ", ""}, upload},
        {"competition, complete", {0, true, "smtp.club.org", "club", "pw", "a@club.org", ""}, ""},
        {"competition, only the sender missing",
         {0, true, "smtp.club.org", "club", "pw", "", ""},
         "You must specify a sender E-mail Address in order to upload"},
        {"membership", {1, true, "", "", "", "", ""}, sync},
        {"online results", {2, true, "", "club", "", "", ""}, "You must specify a Password in order to synchronise"},
        {"tallyboard", {3, true, "", "", "", "", ""}, sync + "|You must enter the Tallyboard setup key"},
        {"tallyboard with key", {3, true, "", "u", "p", "", "KEY1"}, ""},
        {"playtrace", {4, true, "", "", "", "", ""}, sync},
        {"3x3 has no checks", {5, true, "", "", "", "", ""}, ""},
        {"warehouse has no checks", {6, true, "", "", "", "", ""}, ""},
        {"inactive competition", {0, false, "", "", "", "", ""}, ""},
        {"inactive tallyboard", {3, false, "", "", "", "", ""}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Joining an empty list gives an empty string, so a case with "" expects no message at
        // all.
        EXPECT_EQ(UploaderSetupProblems(c.values).join('|'), c.problems);
    }
}

TEST_F(UploaderSetupTest, CompetitionsOutsideTheProfileIncludeThoseWithoutOne)
{
    // Puts the template's own competitions into profile 1, so the counts below depend only on the
    // rows added here.
    exec("update Comp set ProfileID=1");
    addCompetition(901, 1, "In profile");
    db::Transaction tr(conn());
    EXPECT_EQ(CompetitionsOutsideProfile(tr, 1), 0);
    tr.commit();
    addCompetition(902, QVariant(), "No profile");
    addCompetition(903, 2, "Other profile");
    // A new transaction is started after the inserts, so the second count does not depend on what
    // the first transaction was able to see.
    db::Transaction tr2(conn());
    // Both 902, which has no profile, and 903, which belongs to profile 2, must count. A bare
    // ProfileID<>1 would lose 902, since a comparison with NULL is not true in SQL.
    EXPECT_EQ(CompetitionsOutsideProfile(tr2, 1), 2);
    // Sorting by column number needs a statement that has no order by of its own and has the
    // competition id as its first column; asInt(0) below reads that same column.
    db::Query q(tr2, CompetitionsToAddSql() + " order by 1");
    q.setParam("PID", 1);
    QList<int> offered;
    for (q.open(); !q.eof(); q.next())
        offered << q.asInt(0);
    EXPECT_EQ(offered, QList<int>({902, 903}));
}

// The cases build on each other: each commits, and the next starts from the rounds already
// excluded. Reordering them or adding one in between changes the expected texts and the total of 4
// at the end.
TEST_F(UploaderSetupTest, DateRangeExcludesTheRoundsOfThisProfileOnly)
{
    addCompetition(911, 4, "Mine");
    addCompetition(912, 1, "Another profile's");
    struct Case {
        const char *name;
        QDate start, end;
        int inserted;
        QString text; // of competition 911 afterwards
    };
    // From 1 to 2 May the range takes in pool A rounds 1 and 2 and pool B round 1, hence 3. From 2
    // to 3 May it takes in pool A rounds 2 and 3 and returns 2 although round 2 was excluded
    // before; the table then holds 4 rows, not 5. Equal dates give nothing, even though two rounds
    // were played on 1 May.
    const Case cases[] = {
        {"one day: nothing", QDate(2026, 5, 1), QDate(2026, 5, 1), 0, "None"},
        {"end before start: nothing", QDate(2026, 5, 2), QDate(2026, 5, 1), 0, "None"},
        {"two days", QDate(2026, 5, 1), QDate(2026, 5, 2), 3, "Pool A - 1,2 Pool B - 1"},
        {"again, overlapping: each round once", QDate(2026, 5, 2), QDate(2026, 5, 3), 2, "Pool A - 1,2,3 Pool B - 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        db::Transaction tr(conn());
        EXPECT_EQ(ExcludeRoundsByDateRange(tr, 4, c.start, c.end), c.inserted);
        EXPECT_EQ(ProfileRoundsNotUploaded(tr, 4).value(911, "None"), c.text);
        tr.commit();
    }
    // Competition 912 has matches on the same days but belongs to profile 1, so the range for
    // profile 4 must not touch it.
    EXPECT_EQ(count("select count(*) from RoundsNotUploaded where CompID=912"), 0);

    db::Transaction tr(conn());
    EXPECT_EQ(CountProfileExcludedRounds(tr, 4), 4);
    // Profile 1 has no excluded rounds. Removing there must return 0 and leave the four rows of
    // profile 4 for the next call, which reports them as removed.
    EXPECT_EQ(RemoveProfileExcludedRounds(tr, 1), 0);
    EXPECT_EQ(RemoveProfileExcludedRounds(tr, 4), 4);
    tr.commit();
}

// --- the set-up form

TEST_F(UploaderSetupTest, NewProfileSavesWithItsDefaultsItemsAndPasswordTogether)
{
    // A new profile takes over mail settings from profile 1: the sender address and server type
    // checked on profile 4 further down are never entered in the form, so they can only come from
    // this row.
    exec("update KBYUploaderProfiles set MailServer='smtp.club.org', SenderAddress='sec@club.org', ServerType='S' "
         "where ProfileID=1");
    const int itemsOfOne = count("select count(*) from KBYUploader where ProfileID=1");
    // Without this guard the later comparison of item counts would also hold if both profiles had
    // no items.
    ASSERT_GT(itemsOfOne, 0);
    {
        TKestrelbySetupForm form(conn());
        // The mode is set before the form is opened, and a new profile is opened with id 0. The
        // form then picks the id itself, here 4, the next one after the template's profiles 1 to
        // 3.
        form.SetMode(SetupNewMode);
        form.OpenFormWith(0);
        EXPECT_EQ(form.ProfileId(), 4);
        EXPECT_EQ(form.VisibleTabs(), QStringList({"User Information", "Competition"}));
        // The form already lists the new profile's items because it reads them in its own open
        // transaction, while the count below sees only committed rows and finds none.
        EXPECT_EQ(form.AllSportItems().recordCount() > 0, true);
        // Nothing is committed before OK.
        EXPECT_EQ(count("select count(*) from KBYUploader where ProfileID=4"), 0);
        // Editors are found by the name of their database field. The cast gives null when the
        // field has no editor or one of another kind, so the pointer is checked before it is used.
        auto *user = qobject_cast<QLineEdit *>(form.Editor("KBYUSERNAME"));
        ASSERT_NE(user, nullptr);
        form.show();
        user->setText("club4");
        form.edtPassword->setText("s3cret-4");
        form.edtMailServer->setText("smtp.club.org");
        form.DescriptionEdit()->setText("Juniors upload");
        EXPECT_TRUE(form.SaveBtnClick());
    }
    // The text after << is evaluated only when the comparison fails, and then at least one
    // question exists, so first() is not called on an empty list.
    EXPECT_EQ(dialogs.asked().size(), 0) << dialogs.asked().first().describe().toStdString();
    // The form is gone by now, and this separate transaction sees committed data only, so the
    // checks below cover what OK really stored.
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    db::Query q(tr, "select * from KBYUploaderProfiles where ProfileID=4");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.asInt("UPLOADERTYPE"), 0);
    // The name typed in the form goes to DESCRIPTION_EN, while DESCRIPTION keeps the default given
    // to a new competition profile.
    EXPECT_EQ(q.asString("DESCRIPTION"), "New Competition Uploader");
    EXPECT_EQ(q.asString("DESCRIPTION_EN"), "Juniors upload");
    EXPECT_EQ(q.asString("ATTACHFILENAME"), "webdata.txt");
    EXPECT_EQ(q.asString("ISACTIVE"), "T");
    EXPECT_EQ(q.asString("MESSAGESUBJECT"), "Data for Kestrelby");
    EXPECT_EQ(q.asInt("DEFAULT_SPORT"), 1);
    EXPECT_EQ(q.asString("MAILSERVER"), "smtp.club.org");
    EXPECT_EQ(q.asString("SENDERADDRESS"), "sec@club.org");
    EXPECT_EQ(q.asString("SERVERTYPE"), "S");
    EXPECT_EQ(q.asString("UPLOADERADDRESS"), ServiceUploadAddress());
    EXPECT_EQ(q.asString("KBYUSERNAME"), "club4");
    EXPECT_TRUE(q.isNull("KBYPASSWORD")) << "the password is never kept in the row";
    q.close();
    tr.commit();
    EXPECT_EQ(count("select count(*) from KBYUploader where ProfileID=4"), itemsOfOne);
    EXPECT_EQ(storedPassword(4), "s3cret-4");
    EXPECT_FALSE(everythingWritten().contains("s3cret-4"));

    // Opened again, every field is back.
    TKestrelbySetupForm again(conn());
    again.SetMode(SetupEditMode);
    again.OpenFormWith(4);
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.Editor("KBYUSERNAME"))->text(), "club4");
    EXPECT_EQ(again.edtPassword->text(), "s3cret-4");
    // The stored password is filled in again on opening, so saving without touching it does not
    // lose it, but the box shows it masked.
    EXPECT_EQ(again.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(again.DescriptionEdit()->text(), "Juniors upload");
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.Editor("SENDERADDRESS"))->text(), "sec@club.org");
}

TEST_F(UploaderSetupTest, CancelAfterAddLeavesNothingAndSparesOtherPendingWork)
{
    const int before = count("select count(*) from KBYUploader");
    // Another workstation's pending items of a profile it is adding.
    db::Connection other;
    // A second connection to the same database stands for the other workstation. Its insert for
    // profile 9 stays uncommitted while the form is opened and cancelled, so a Cancel that cleared
    // items too broadly would either hit these rows or run into their locks.
    other.open(database.params());
    db::Transaction pending(other);
    {
        db::Query q(pending, "insert into KBYUploader (ProfileID, CodeID, SportID, UploaderType) values (9, 2, -1, 'L')");
        q.execute();
    }
    addCompetition(921, QVariant(), "Assigned meanwhile");
    {
        TKestrelbySetupForm form(conn());
        form.SetMode(SetupNewMode);
        form.OpenFormWith(0);
        ASSERT_EQ(form.ProfileId(), 4);
        // Takes the place of the pick dialog: the form calls it with the query and its parameters
        // and assigns the competition whose id it returns.
        form.pickCompetition = [](const QString &, const QVariantList &) { return 921; };
        form.btnAddClick();
        form.CancelBtnClick();
    }
    pending.commit();
    EXPECT_EQ(count("select count(*) from KBYUploaderProfiles where ProfileID=4"), 0);
    EXPECT_EQ(count("select count(*) from KBYUploader where ProfileID=4"), 0);
    // The earlier count plus one row: the item of profile 9, committed after the Cancel, is there,
    // and none of the items made for profile 4 are.
    EXPECT_EQ(count("select count(*) from KBYUploader"), before + 1) << "the other workstation's items stay";
    // Adding a competition is not part of the transaction that Cancel rolls back, so the
    // competition keeps the number 4 although no profile 4 was saved.
    EXPECT_EQ(count("select ProfileID from Comp where Comp_ID=921"), 4) << "the Competitions page wrote at once";
}

// The mail server box shows the workstation's setting: nothing when the
// workstation has none, its own server when it has one.
TEST_F(UploaderSetupTest, TheMailServerBoxShowsTheWorkstationsSetting)
{
    DeleteSetting(QStringLiteral("SMTP Server"), true, LauncherKey);
    {
        TKestrelbySetupForm form(conn());
        form.SetMode(SetupEditMode);
        form.OpenFormWith(1);
        EXPECT_EQ(form.edtMailServer->text(), "");
    }
    WriteSetting(QStringLiteral("SMTP Server"), QStringLiteral("smtp.club.org"), QStringLiteral("S"), true, LauncherKey);
    // The box is filled when a form is opened, so the changed setting is checked on a new form and
    // not on the one used above.
    TKestrelbySetupForm form(conn());
    form.SetMode(SetupEditMode);
    form.OpenFormWith(1);
    EXPECT_EQ(form.edtMailServer->text(), "smtp.club.org");
}

TEST_F(UploaderSetupTest, AnActiveProfileWithEmptyFieldsStaysOpenUnsaved)
{
    // The server type is set by SQL and not through the form's data set, where a change to 'O'
    // first looks for a mail program and may fall back to 'S'. That way only the empty fields lead
    // to messages here.
    exec("update KBYUploaderProfiles set IsActive='T', KBYUserName=null, MailServer=null, SenderAddress=null, "
         "ServerType='O' where ProfileID=1");
    TKestrelbySetupForm form(conn());
    form.SetMode(SetupEditMode);
    form.OpenFormWith(1);
    // The box shows the workstation's mail server and not the one in the row, so clearing the
    // column alone would not ensure that it is empty.
    form.edtMailServer->setText("");
    EXPECT_FALSE(form.SaveBtnClick());
    QStringList shown;
    // All the missing fields are reported in one attempt, each in its own message, so the whole
    // list is compared and not just the last one.
    for (const ui::Question &q : dialogs.asked())
        shown << q.text;
    EXPECT_EQ(shown, QStringList({"You must specify a Mail Server in order to upload",
                                  "You must specify a Username in order to upload",
                                  "You must specify a Password in order to upload",
                                  "You must specify a sender E-mail Address in order to upload"}))
        << "the desktop mail program still needs the server, account and sender";
    // The column was empty before, and a saved competition profile carries the service's upload
    // address. That it is still NULL shows the refused save did not write part of the row.
    EXPECT_TRUE(value("select UploaderAddress from KBYUploaderProfiles where ProfileID=1").isNull());

    // Inactive: saved without a word.
    dialogs.clear();
    qobject_cast<QCheckBox *>(form.Editor("ISACTIVE"))->setChecked(false);
    EXPECT_TRUE(form.SaveBtnClick());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(value("select IsActive from KBYUploaderProfiles where ProfileID=1").toString(), "F");
}

TEST_F(UploaderSetupTest, ChangingTheAccountAsksFirstWhenOneWasSet)
{
    // Both profiles are inactive, which keeps the checks for required fields out of the way and
    // leaves only the questions about the account.
    exec("update KBYUploaderProfiles set KBYUserName='club1', IsActive='F' where ProfileID=2");
    exec("update KBYUploaderProfiles set KBYUserName=null, IsActive='F' where ProfileID=3");
    StoreUploaderPassword(conn().database(), 2, "old-pw");
    struct Case {
        int profile;
        Button answer; // NoButton: no question
        const char *userName, *password;
    };
    // Profile 2 has a user name and a password, so each change is asked about; after No to both,
    // the save still succeeds but the old values stay. Profile 3 has neither yet, so the new
    // values are stored without a question.
    const Case cases[] = {
        {2, Button::No, "club1", "old-pw"},
        {3, Button::NoButton, "results3", "new-pw"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.profile);
        dialogs.clear();
        if (c.answer != Button::NoButton)
            dialogs.answer(c.answer, "uploader username").answer(c.answer, "uploader password");
        TKestrelbySetupForm form(conn());
        form.SetMode(SetupEditMode);
        form.OpenFormWith(c.profile);
        form.show();
        qobject_cast<QLineEdit *>(form.Editor("KBYUSERNAME"))->setText(c.profile == 2 ? "club2" : "results3");
        form.edtPassword->setText("new-pw");
        ASSERT_TRUE(form.SaveBtnClick());
        // Each queued answer must have been used, which proves that the user name and the password
        // were asked about separately.
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(value("select KBYUserName from KBYUploaderProfiles where ProfileID=?", {c.profile}).toString(),
                  c.userName);
        EXPECT_EQ(storedPassword(c.profile), c.password);
    }
}

TEST_F(UploaderSetupTest, MembershipUserNameLocksAfterTheFirstCompleteSynchronisation)
{
    exec("update KBYUploaderProfiles set KBYUserName='club1' where ProfileID=2");
    exec("update IDCtrl set FirstSyncCode='ABC123'");
    // Opens a new form on each call, because whether the name is locked depends on what SyncLog
    // holds when the profile is opened.
    auto locked = [this] {
        TKestrelbySetupForm form(conn());
        form.SetMode(SetupEditMode);
        form.OpenFormWith(2);
        auto *edit = qobject_cast<QLineEdit *>(form.Editor("KBYUSERNAME"));
        return edit && edit->isReadOnly() && edit->toolTip() == UserNameLockedHint;
    };
    EXPECT_FALSE(locked());
    // Pre and Sync alone do not lock the name; Ack must be 'T' as well. FirstSyncCode is already
    // set before this row, so the code by itself does not lock it either.
    exec("insert into SyncLog (SyncID, Pre, Sync, Ack) values (1, 'T', 'T', 'F')");
    EXPECT_FALSE(locked()) << "a run that did not finish";
    exec("insert into SyncLog (SyncID, Pre, Sync, Ack) values (2, 'T', 'T', 'T')");
    EXPECT_TRUE(locked());
}

TEST_F(UploaderSetupTest, EachTypeShowsItsOwnTab)
{
    // Adds one profile for each of the types 3 to 6, numbered type plus 10, so 13 to 16, which
    // keeps clear of the template's profiles 1 to 3.
    for (int type = 3; type <= 6; ++type)
        exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive) values (?, 'x', ?, 'F')",
             {type + 10, type});
    struct Case {
        int profile;
        QStringList tabs;
        bool password, apiKey;
    };
    const Case cases[] = {
        {2, {"User Details"}, true, false},
        {3, {"Online Results"}, true, false},
        {13, {"Tallyboard"}, true, false},
        {14, {"Playtrace"}, true, false},
        {15, {"Tavrix 3on3"}, true, false},
        {16, {"KBI DataWarehouse"}, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.profile);
        TKestrelbySetupForm form(conn());
        form.SetMode(SetupEditMode);
        form.OpenFormWith(c.profile);
        EXPECT_EQ(form.VisibleTabs(), c.tabs);
        // The form has edtPassword and edtApiKey only where the type's tab uses them; elsewhere
        // the pointer is null. Code that handles several types has to test it first.
        EXPECT_EQ(form.edtPassword != nullptr, c.password);
        EXPECT_EQ(form.edtApiKey != nullptr, c.apiKey);
        if (c.profile >= 13 && c.profile <= 15) {
            EXPECT_NE(form.findChild<TfraPTXTYX *>(), nullptr) << "the tab has no flags frame";
        }
    }
    // The warehouse's API key goes to the store, never into the row.
    TKestrelbySetupForm form(conn());
    form.SetMode(SetupEditMode);
    form.OpenFormWith(16);
    form.edtApiKey->setText("key-16");
    ASSERT_TRUE(form.SaveBtnClick());
    EXPECT_EQ(ReadUploaderCredentials(conn(), 16, true).ApiKey, "key-16");
    EXPECT_TRUE(value("select KBYUserName from KBYUploaderProfiles where ProfileID=16").isNull());
}

TEST_F(UploaderSetupTest, CompetitionsPageActsOnThisProfile)
{
    // Leaves 932 as the one competition outside profile 1. Once it is added nothing is left to
    // offer, and that is what brings up the message on the second Add.
    exec("update Comp set ProfileID=1");
    addCompetition(931, 1, "Seniors");
    addCompetition(932, QVariant(), "Juniors");
    exclude(931, 1, 1);
    exclude(931, 1, 2);
    exclude(931, 1, 3);
    exclude(931, 2, 1);
    TKestrelbySetupForm form(conn());
    form.SetMode(SetupEditMode);
    form.OpenFormWith(1);
    // This is the data set behind the form's list, not a copy. locate() moves the form's current
    // row, and the buttons act on that row, so the test locates 931 again before each action on a
    // single competition.
    db::DataSet &comps = form.Competitions();
    ASSERT_TRUE(comps.locate("COMP_ID", 931));
    EXPECT_EQ(comps.value("ROUNDSNOTUPLOADED").toString(), "Pool A - 1,2,3 Pool B - 1");

    // Add offers the competition without a profile.
    QVariantList asked;
    form.pickCompetition = [&](const QString &, const QVariantList &params) {
        asked = params;
        return 932;
    };
    form.btnAddClick();
    // The only parameter passed on is the profile's id, which the query uses to leave out
    // competitions that already belong to it.
    EXPECT_EQ(asked, QVariantList({1}));
    EXPECT_EQ(count("select ProfileID from Comp where Comp_ID=932"), 1);
    EXPECT_TRUE(comps.locate("COMP_ID", 932));
    EXPECT_EQ(form.lblCompCount->text(), QString("%1 competitions").arg(comps.recordCount()));
    form.btnAddClick();
    EXPECT_EQ(dialogs.asked().last().text, "All current competitions are already part of this profile");

    // Remove all: counted, confirmed, reported.
    dialogs.clear();
    // The number in the question is the count of excluded rounds, three in pool A and one in pool
    // B. With none left, the second click gives a message and asks for no confirmation.
    dialogs.answer(Button::Yes, "Confirm removal of 4 Excluded Rounds?");
    form.RemoveallExcludedRounds1Click();
    EXPECT_EQ(dialogs.asked().last().text, "4 previously Excluded Rounds will now be included in the upload");
    ASSERT_TRUE(comps.locate("COMP_ID", 931));
    EXPECT_EQ(comps.value("ROUNDSNOTUPLOADED").toString(), "None");
    form.RemoveallExcludedRounds1Click();
    EXPECT_EQ(dialogs.asked().last().text, "There are no excluded rounds in the currently selected uploader profile");

    // A date range: cancelled start date, then two days.
    QList<QDate> dates = {QDate()};
    // Hands out one date per call, the start first and then the end. An invalid date stands for a
    // cancelled dialog, and an empty list acts like a cancel too, so a click can never wait for
    // input.
    form.pickDate = [&](const QString &) { return dates.isEmpty() ? QDate() : dates.takeFirst(); };
    form.AddexcludedroundsbyDateRange1Click();
    EXPECT_EQ(count("select count(*) from RoundsNotUploaded"), 0);
    dates = {QDate(2026, 5, 1), QDate(2026, 5, 2)};
    form.AddexcludedroundsbyDateRange1Click();
    EXPECT_EQ(dialogs.asked().last().text, "Rounds played betweeen 01/05/2026 and 02/05/2026 have been added to Excluded Rounds");
    // Competitions 931 and 932 now both belong to the profile, and each has three rounds on 1 and
    // 2 May: pool A rounds 1 and 2 and pool B round 1. That gives 6.
    EXPECT_EQ(count("select count(*) from RoundsNotUploaded"), 6);

    // Upload flag and removal.
    ASSERT_TRUE(comps.locate("COMP_ID", 931));
    form.Uploadthiscompetition1Click();
    EXPECT_EQ(value("select UploadToWeb from Comp where Comp_ID=931").toString(), "F");
    dialogs.answer(Button::Yes, "remove this competition");
    ASSERT_TRUE(comps.locate("COMP_ID", 931));
    form.btnDeleteClick();
    // Removing a competition only takes it out of the profile. Its ProfileID reads as 0 because
    // count() turns NULL into 0.
    EXPECT_EQ(count("select ProfileID from Comp where Comp_ID=931"), 0);
    EXPECT_FALSE(comps.locate("COMP_ID", 931));
}

TEST_F(UploaderSetupTest, ChangingTheDefaultSportWarnsAndMovesTheSportList)
{
    TKestrelbySetupForm form(conn());
    form.SetMode(SetupEditMode);
    form.OpenFormWith(1);
    ASSERT_EQ(form.Sports().value("ID").toInt(), 1) << "the list starts on the profile's sport";
    // The warning hangs on a real change of value: writing the sport the profile already has must
    // stay silent, otherwise merely setting the field again would bring it up.
    form.Profile().setValue("DEFAULT_SPORT", 1);
    EXPECT_TRUE(dialogs.asked().isEmpty()) << "the same sport again says nothing";
    form.Profile().setValue("DEFAULT_SPORT", 6);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().first().text, "You have changed the default sport for this profile,the sport specific "
                                            "reports for Basketball will now be used to upload to Kestrelby.");
    // Moving in the sports list shows that sport's items.
    ASSERT_TRUE(form.Sports().locate("ID", 6));
    // The list of sport items is a query with the sport as its parameter, so moving to another
    // sport must change the parameter as well as the row.
    EXPECT_EQ(form.SportItems().param("SportID").toInt(), 6);
}

TEST_F(UploaderSetupTest, TheDesktopMailProgramIsChosenOnlyWhenThereIsOne)
{
    // PATH belongs to the whole process. It is swapped only around the form's work and put back
    // before the checks, and the assertions that can end the test early while the program is
    // created run before the swap.
    const QByteArray path = qgetenv("PATH");
    for (bool installed : {false, true}) {
        SCOPED_TRACE(installed ? "installed" : "missing");
        QTemporaryDir bin;
        if (installed) {
            QFile program(bin.filePath("xdg-email"));
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write("#!/bin/sh\n");
            program.close();
            // A search for programs on PATH skips files that are not executable, so without this
            // permission the installed case would look like the missing one.
            program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", bin.path().toLocal8Bit());
        dialogs.clear();
        TKestrelbySetupForm form(conn());
        form.SetMode(SetupEditMode);
        form.OpenFormWith(1);
        form.Profile().setValue("SERVERTYPE", "O");
        qputenv("PATH", path);
        // Without a mail program the choice of 'O' is turned back to 'S' with one message; with
        // one it stands and nothing is said.
        EXPECT_EQ(form.Profile().value("SERVERTYPE").toString(), installed ? "O" : "S");
        EXPECT_EQ(dialogs.asked().size(), installed ? 0 : 1);
        if (!installed) {
            EXPECT_TRUE(dialogs.asked().first().text.startsWith("Neither Microsoft Outlook or Outlook Express"));
        }
    }
}

TEST_F(UploaderSetupTest, ItemChangesAreSavedByOkAndDroppedByCancel)
{
    const QString sql = "select Is_Active from KBYUploader where ProfileID=1 and UploaderType='L' and CodeID=?";
    // Cancel runs first because it leaves the item at 'T', which the second pass needs as its
    // starting point. After OK the item is 'F'.
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        TKestrelbySetupForm form(conn());
        form.SetMode(SetupEditMode);
        form.OpenFormWith(1);
        db::DataSet &items = form.AllSportItems();
        ASSERT_GT(items.recordCount(), 1);
        items.last();
        const int code = items.value("CODEID").toInt();
        ASSERT_EQ(value(sql, {code}).toString(), "T");
        QAbstractItemModel *model = form.grdAllItems->model();
        // The last record and the last grid row are the same item, and column 2 holds its check
        // box. Row 0 is changed afterwards, so the item tested is not the one edited last and must
        // keep its change after another row was edited.
        ASSERT_TRUE(model->setData(model->index(items.recordCount() - 1, 2), Qt::Unchecked, Qt::CheckStateRole));
        ASSERT_TRUE(model->setData(model->index(0, 2), Qt::Unchecked, Qt::CheckStateRole));
        EXPECT_EQ(value(sql, {code}).toString(), "T") << "nothing reaches the database before OK";
        if (ok)
            ASSERT_TRUE(form.SaveBtnClick());
        else
            form.CancelBtnClick();
        EXPECT_EQ(value(sql, {code}).toString(), ok ? "F" : "T");
    }
}

TEST_F(UploaderSetupTest, TheServiceMailHostIsReplacedByTheOneFound)
{
    exec("update KBYUploaderProfiles set IsActive='T', KBYUserName='club', SenderAddress='a@club.org', "
         "ServerType='S' where ProfileID=1");
    // With a stored password and the user name and sender set above, the active profile passes its
    // checks, so the save gets as far as the question of the mail server.
    StoreUploaderPassword(conn().database(), 1, "pw");
    struct Case {
        const char *name;
        QStringList found;
        Button answer;  // to the one server found
        QString server; // in the box afterwards
        QString last;   // the last message
    };
    const QString host = MailHosts().Preset;
    // The last message tells the outcomes apart. With nothing found it is the notice that the
    // preset host stays, after No it is still the question itself, and after Yes it is the
    // confirmation. The save succeeds in all three cases.
    const Case cases[] = {
        {"none found", {}, Button::NoButton, host,
         "No SMTP server data found, please ask your internet provider for assistance.\nIn the meantime " + host +
             " will be used."},
        {"one found, declined", {"smtp.isp.net"}, Button::No, host,
         "The mail server smtp.isp.net has been detected. Do you wish to use this server?"},
        {"one found, taken", {"smtp.isp.net"}, Button::Yes, "smtp.isp.net", "Mail Server has been updated to smtp.isp.net"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        if (c.answer != Button::NoButton)
            dialogs.answer(c.answer, "has been detected");
        TKestrelbySetupForm form(conn());
        form.SetMode(SetupEditMode);
        form.OpenFormWith(1);
        // Replaces the search for mail servers so the result does not depend on the network: it
        // fills the list and returns its size, as the form expects.
        form.listSmtpServers = [&c](QStringList &servers) {
            servers = c.found;
            return int(c.found.size());
        };
        // Entered after opening, since the box would otherwise show the workstation's own setting
        // and the advice against the preset host might not appear.
        form.edtMailServer->setText(host);
        ASSERT_TRUE(form.SaveBtnClick());
        ASSERT_GE(dialogs.asked().size(), 2);
        EXPECT_TRUE(dialogs.asked().first().text.startsWith("It is not recommended that you use " + host));
        EXPECT_EQ(dialogs.asked().last().text, c.last);
        EXPECT_EQ(form.edtMailServer->text(), c.server);
    }
}

TEST_F(UploaderSetupTest, MembershipSettingsTestAsksTheService)
{
    struct Case {
        const char *name;
        const char *reply; // nullptr: nobody answers
        bool authenticated;
        QString text;
    };
    const Case cases[] = {
        {"accepted", "Auth:1\r\n###END_SYNC###\r\n", true, "Connection and authentication have been successful."},
        {"refused", "Auth:0\r\n###END_SYNC###\r\n", false,
         "Connection has been successful but authentication has not, please check your username and password."},
        {"no service", nullptr, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir scenario;
        PythonPeer peer;
        const pennant::testing::ClosedPort closed;
        QString url = QString("http://127.0.0.1:%1/sync").arg(closed.port());
        if (c.reply) {
            // The peer answers the first stage of the exchange with this file and keeps what it
            // received in the same folder, where the test reads the request afterwards.
            QFile pre(scenario.filePath("pre.txt"));
            ASSERT_TRUE(pre.open(QIODevice::WriteOnly));
            pre.write(c.reply);
            pre.close();
            ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/sync_peer.py", {scenario.path()}));
            url = peer.url("sync");
        }
        const TSettingsTestResult r = TestMembershipSettings(url, "eastern", "pw-east");
        EXPECT_EQ(r.Authenticated, c.authenticated);
        // Replied and Authenticated are separate: a refused login still counts as a reply, so the
        // user learns that the connection works and only the account is wrong.
        EXPECT_EQ(r.Replied, c.reply != nullptr);
        if (c.reply) {
            EXPECT_EQ(r.Text, c.text);
            const QByteArray sent = readFile(scenario.filePath("received-1-pre.txt"));
            EXPECT_TRUE(sent.contains("eastern"));
            EXPECT_TRUE(sent.contains("19000101000000")) << "tested as never synchronised";
        } else {
            // The text of a failed connection depends on the system, so only its presence is
            // checked.
            EXPECT_FALSE(r.Text.isEmpty()) << "the connection's error is shown";
        }
    }
}

TEST_F(UploaderSetupTest, WarehouseSettingsTestUsesTheLeagueLookup)
{
    // For a warehouse profile the MailServer column holds the league code: the lookup below must
    // receive 'L77' from it.
    exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, MailServer, ImportLocked) "
         "values (16, 'Warehouse', 6, 'L77', 'F')");
    TKestrelbySetupForm form(conn());
    form.SetMode(SetupEditMode);
    form.OpenFormWith(16);

    struct Case {
        TKestrelbySetupForm::TLeagueLookup answer;
        QString text;
    };
    // Each answer holds the found flag, the league's name and an error text. When nothing was
    // found, the error text decides the message: if it is filled the connection failed, if it is
    // empty the details match no league.
    const Case cases[] = {
        {{true, "Riverside League", {}}, "These details give access to league :Riverside League"},
        {{false, {}, "timed out"}, "There was a connection error, the message is timed out"},
        {{false, {}, {}}, "These details are not valid for any league"},
    };
    for (const Case &c : cases) {
        QStringList asked;
        form.lookupLeague = [&](const QString &url, const QString &league, const QString &key) {
            asked << url << league << key;
            return c.answer;
        };
        form.edtApiKey->setText("key-16");
        form.btnTestKBIDWHouseClick();
        EXPECT_EQ(dialogs.asked().last().text, c.text);
        // The list is new for each case and each call adds three entries, so a size of 3 means
        // that one click made exactly one lookup.
        ASSERT_EQ(asked.size(), 3);
        EXPECT_TRUE(asked.at(0).startsWith("http://api-test.")) << asked.at(0).toStdString();
        EXPECT_EQ(asked.mid(1), QStringList({"L77", "key-16"}));
    }
}

TEST_F(UploaderSetupTest, WithoutTheRightNothingIsWritten)
{
    addCompetition(951, 1, "Seniors");
    addCompetition(952, QVariant(), "Juniors");
    exclude(951, 1, 1);
    exec("update KBYUploaderProfiles set Description_EN='Before' where ProfileID=1");
    // Every right but the one the action needs.
    TKestrelbySetupForm form(conn());
    form.SetMode(SetupEditMode);
    form.OpenFormWith(1);
    form.pickCompetition = [](const QString &, const QVariantList &) { return 952; };
    form.pickDate = [](const QString &) { return QDate(2026, 5, 1); };
    struct Case {
        const char *name;
        TWriteKind kind;
        std::function<void()> act;
        QString check; // a value that stays
        QVariant before;
    };
    const Case cases[] = {
        {"save", wkEdit, [&] {
             form.DescriptionEdit()->setText("After");
             EXPECT_FALSE(form.SaveBtnClick());
         },
         "select Description_EN from KBYUploaderProfiles where ProfileID=1", "Before"},
        {"add a competition", wkEdit, [&] { form.btnAddClick(); }, "select Coalesce(ProfileID, -1) from Comp where Comp_ID=952", -1},
        {"remove all excluded rounds", wkDelete, [&] { form.RemoveallExcludedRounds1Click(); },
         "select count(*) from RoundsNotUploaded", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The form was opened with full rights and they are cut only now, so the refusal has to
        // come from a check made at the moment of the action and not from the one at opening.
        UserRights().LoadFromLevelStr(test::LevelWithout(c.kind));
        dialogs.clear();
        c.act();
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_TRUE(dialogs.asked().first().text.startsWith("You do not have access rights"));
        EXPECT_EQ(value(c.check).toString(), c.before.toString());
    }
}

// --- the profile list

TEST_F(UploaderSetupTest, ItemNamesShowInTheCustomersWords)
{
    TKestrelbySetupForm form(conn());
    form.SetMode(SetupEditMode);
    ASSERT_TRUE(form.OpenFormWith(1));
    QAbstractItemModel *model = form.grdAllItems->model();
    ASSERT_GT(model->rowCount(), 0);
    // The edit role gives the name as stored and the display role gives it in the customer's
    // words. Code that looks up or saves an item must therefore use the edit role.
    const QModelIndex name = model->index(0, 0);
    const QString stored = model->data(name, Qt::EditRole).toString();
    ASSERT_FALSE(stored.isEmpty());
    const QString report = model->data(model->index(0, 1), Qt::DisplayRole).toString();

    const QStringList listBefore = TerminologyList();
    // Returns the hook that was set before. The hook and the word list are global, so both are
    // kept here and put back before the checks, and other tests see the usual words.
    const ui::TerminologyHook hookBefore = ui::setTerminologyHook({});
    // The report name gets an entry too, as a counter-check: if that column went through the
    // terminology, "Never Shown" would appear.
    InstallTerminology({stored + "=Customer Item", report + "=Never Shown"});
    const QString shown = model->data(name, Qt::DisplayRole).toString();
    const QString reportShown = model->data(model->index(0, 1), Qt::DisplayRole).toString();
    InstallTerminology(listBefore);
    ui::setTerminologyHook(hookBefore);

    EXPECT_EQ(shown, "Customer Item");
    EXPECT_EQ(model->data(name, Qt::EditRole).toString(), stored) << "the stored name stays as it is";
    // If the report column is empty or has the same text as the item name, the two entries cannot
    // be told apart, so nothing can be concluded about it.
    if (!report.isEmpty() && report != stored) {
        EXPECT_EQ(reportShown, report) << "only the item names pass through the words";
    }
}

TEST_F(UploaderSetupTest, EmptyListsSaySo)
{
    {
        TEditUploaderProfilesForm list(conn(), TEditUploaderProfilesForm::ManagementMode);
        list.show();
        const QLabel *empty = ui::EmptyTextLabel(list.grid());
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ(empty->text(), "<No templates to display>");
        EXPECT_FALSE(empty->isVisible()) << "the template has profiles";
    }
    addCompetition(941, 1, "Seniors");
    TRoundsNotUploadedForm form(conn());
    form.OpenRoundsFor(941, false);
    form.show();
    const QLabel *empty = ui::EmptyTextLabel(form.grid());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), "<No inactive statistics to display>");
    EXPECT_TRUE(empty->isVisible());
    exclude(941, 1, 2);
    // The row was inserted by SQL behind the form's back, so the list has to be loaded again
    // before the count and the hint can change.
    form.LoadList();
    EXPECT_EQ(form.Rounds().recordCount(), 1);
    EXPECT_FALSE(empty->isVisible());
}

TEST_F(UploaderSetupTest, ProfileListShowsLiveScoringTypesOnlyForNetballAndBasketball)
{
    for (int type = 3; type <= 6; ++type)
        exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType) values (?, 'x', ?)",
             {type + 10, type});
    struct Case {
        int sport;
        int rows;
    };
    // The database holds 7 profiles, the template's 3 and the 4 added here. Sport 1 hides the
    // types 3 to 6 and leaves 3 rows, while sports 5 and 6 show them all.
    for (const Case c : {Case{1, 3}, Case{5, 7}, Case{6, 7}}) {
        SCOPED_TRACE(c.sport);
        // Set before the form is created, since the list is filtered by the sport in force when it
        // loads.
        Globals().DefaultSport = c.sport;
        TEditUploaderProfilesForm list(conn(), TEditUploaderProfilesForm::ManagementMode);
        EXPECT_EQ(list.Profiles().recordCount(), c.rows);
    }
}

TEST_F(UploaderSetupTest, ProfileListModes)
{
    TEditUploaderProfilesForm pick(conn(), TEditUploaderProfilesForm::SelectionMode);
    pick.show();
    EXPECT_TRUE(pick.btnOK->isVisible());
    // In selection mode the editing buttons do not exist at all, so their pointers are null. The
    // OK button by contrast exists in both modes and is merely hidden for management.
    EXPECT_EQ(pick.btnAdd, nullptr);
    EXPECT_EQ(pick.btnEdit, nullptr);
    EXPECT_EQ(pick.btnDelete, nullptr);
    ASSERT_TRUE(pick.Profiles().locate("PROFILEID", 2));
    pick.btnOKClick();
    EXPECT_EQ(pick.result(), QDialog::Accepted);
    EXPECT_EQ(pick.SelectedProfile(), 2);

    TEditUploaderProfilesForm cancelled(conn(), TEditUploaderProfilesForm::SelectionMode);
    cancelled.show();
    cancelled.btnClose->click();
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
    // A cancelled selection returns 0, which is no profile's id, even though a row was current in
    // the list.
    EXPECT_EQ(cancelled.SelectedProfile(), 0);

    TEditUploaderProfilesForm manage(conn(), TEditUploaderProfilesForm::ManagementMode);
    manage.show();
    EXPECT_FALSE(manage.btnOK->isVisible());
    EXPECT_EQ(manage.btnClose->text(), "Close");
    QList<std::pair<int, int>> opened;
    manage.openSetup = [&](int id, int mode) { opened.append({id, mode}); };
    ASSERT_TRUE(manage.Profiles().locate("PROFILEID", 3));
    manage.btnOKClick();
    manage.btnAdd->click();
    // The same OK handler that returns the choice in selection mode opens the set-up form for the
    // current profile in management mode. Add passes id 0 with the new mode, the same pair the
    // set-up form is opened with for a new profile.
    EXPECT_EQ(opened, (QList<std::pair<int, int>>{{3, SetupEditMode}, {0, SetupNewMode}}));
}

TEST_F(UploaderSetupTest, DeletingAProfileTakesItsItemsAndSecretsAlong)
{
    exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType) values (4, 'Juniors', 0)");
    {
        db::Transaction tr(conn());
        CopyProfileItems(tr, 1, 4);
        tr.commit();
    }
    StoreUploaderPassword(conn().database(), 4, "pw4");
    // Profile 3 gets a password as well, to show later that deleting profile 4 removes only its
    // own secrets.
    StoreUploaderPassword(conn().database(), 3, "pw3");
    const int itemsOfOne = count("select count(*) from KBYUploader where ProfileID=1");
    TEditUploaderProfilesForm list(conn(), TEditUploaderProfilesForm::ManagementMode);
    list.show();

    ASSERT_TRUE(list.Profiles().locate("PROFILEID", 3));
    list.btnDelete->click();
    // Profile 3 is one the program needs: the click ends in a message and no answer is queued,
    // since there must be no question.
    EXPECT_EQ(dialogs.asked().last().text, EssentialProfileMessage);
    EXPECT_EQ(count("select count(*) from KBYUploaderProfiles where ProfileID=3"), 1);

    dialogs.answer(Button::No, "Do you want to delete the Uploader Profile now?");
    ASSERT_TRUE(list.Profiles().locate("PROFILEID", 4));
    list.btnDelete->click();
    EXPECT_EQ(dialogs.asked().last().title, "Delete Uploader Profile?");
    EXPECT_EQ(dialogs.asked().last().buttons, Button::Yes | Button::No);
    EXPECT_EQ(count("select count(*) from KBYUploaderProfiles where ProfileID=4"), 1);

    dialogs.answer(Button::Yes, "Do you want to delete the Uploader Profile now?");
    ASSERT_TRUE(list.Profiles().locate("PROFILEID", 4));
    list.btnDelete->click();
    EXPECT_EQ(count("select count(*) from KBYUploaderProfiles where ProfileID=4"), 0);
    EXPECT_EQ(count("select count(*) from KBYUploader where ProfileID=4"), 0);
    EXPECT_EQ(count("select count(*) from KBYUploader where ProfileID=1"), itemsOfOne);
    EXPECT_TRUE(ReadUploaderCredentials(conn(), 4, false).PasswordMissing);
    EXPECT_EQ(storedPassword(3), "pw3");
    EXPECT_FALSE(list.Profiles().locate("PROFILEID", 4));

    // Where the customer's words turn "Yes" into "OK", OK deletes too.
    exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType) values (5, 'Seniors', 0)");
    // The row was added by SQL, so the list is loaded again and placed on profile 5, which makes
    // it the one the delete button acts on.
    list.editor().reload(5);
    // The hook changes only the caption of the button. The answer is still Button::Yes, so the
    // code must compare the button's value and not the text shown on it.
    const ui::TerminologyHook words = ui::setTerminologyHook(
        [](const QString &t) { return t == QLatin1String("Yes") ? QStringLiteral("OK") : t; });
    dialogs.answer(Button::Yes, "Do you want to delete the Uploader Profile now?");
    list.btnDelete->click();
    ui::setTerminologyHook(words);
    EXPECT_EQ(count("select count(*) from KBYUploaderProfiles where ProfileID=5"), 0);
}

// --- the excluded rounds

TEST_F(UploaderSetupTest, ExcludedRoundsWindowAddsAndRemovesAndSaysWhetherItChanged)
{
    addCompetition(941, 1, "Seniors");
    addCompetition(942, 1, "Juniors");
    exclude(941, 1, 1);
    {
        TRoundsNotUploadedForm unchanged(conn());
        unchanged.OpenRoundsFor(941, false);
        // With false as the second argument the window is tied to the competition it was opened
        // for. The second form below passes true and can switch to another one.
        EXPECT_FALSE(unchanged.cbCompetition->isEnabled());
        EXPECT_EQ(unchanged.Rounds().recordCount(), 1);
        unchanged.show();
        unchanged.btnClose->click();
        // The result tells the caller whether anything was changed: closing without a change gives
        // Rejected, and the same button gives Accepted at the end of this test, after rounds were
        // added and removed.
        EXPECT_EQ(unchanged.result(), QDialog::Rejected);
    }
    TRoundsNotUploadedForm form(conn());
    form.OpenRoundsFor(941, true);
    QString pickSql;
    QVariantList pickParams;
    // Stands in for the pick list and keeps the query and parameters it was given, so that the
    // test can run the same query itself afterwards.
    form.pickRounds = [&](const QString &sql, const QVariantList &params) -> std::optional<QList<TExcludedRound>> {
        pickSql = sql;
        pickParams = params;
        return QList<TExcludedRound>{{941, 1, 2}, {941, 2, 1}};
    };
    form.btnAddClick();
    EXPECT_EQ(pickParams, QVariantList({941}));
    EXPECT_EQ(form.Rounds().recordCount(), 3);
    EXPECT_EQ(form.lblCount->text(), "3 excluded rounds");
    // The pick list never offers a round already excluded.
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, pickSql);
        q.setParams(pickParams);
        QStringList offered;
        for (q.open(); !q.eof(); q.next())
            offered << QString("%1/%2").arg(q.asInt("GROUPNO")).arg(q.asInt("ROUNDNO"));
        // Of the competition's four rounds, pool A 1 was excluded at the start and pool A 2 and
        // pool B 1 were just added. The query is run after those inserts, so only pool A 3 is
        // left.
        EXPECT_EQ(offered, QStringList({"1/3"}));
    }
    // Delete the selected rounds after the question.
    form.show();
    form.grid()->selectionModel()->clearSelection();
    form.grid()->selectRow(0);
    // Selects the first and third of the three rows. Leaving a gap shows that the delete works on
    // the selected rows and not on a range or on the current row alone.
    form.grid()->selectionModel()->select(form.grid()->model()->index(2, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs.answer(Button::Yes, "remove the 2 round(s)");
    form.btnDeleteClick();
    EXPECT_EQ(count("select count(*) from RoundsNotUploaded"), 1);
    // All competitions.
    form.cbCompetition->setCurrentIndex(0);
    EXPECT_EQ(form.CompetitionId(), 0);
    form.LoadList();
    EXPECT_EQ(form.Rounds().recordCount(), 1);
    form.btnClose->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

} // namespace
} // namespace pennant::testing
