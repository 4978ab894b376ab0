// Uploader profiles: what a load puts into the records of each type, the
// caption and buttons it decides, the synchronisation history walk, and the
// passwords that live in the secret store rather than the profile row.

#include "SyncFixture.h"

#include "core/UploaderSecrets.h"
#include "platform/settings/SecretStore.h"
#include "sync/UploaderProfile.h"

#include <QRegularExpression>

namespace pennant::testing {
namespace {

using namespace sync;

// Writes uploader rows and secrets, loads them through ReadProfile and checks what arrives. The
// load returns the caption, buttons and credential state, fills the caller's competition settings
// for type 0, and puts the other types into records reached through SyncProfile(), OLRProfile(),
// PTXTYXProfile() and KBIDWHProfile(). Those records are shared and keep their contents between
// loads, so a test must load the profile it means before reading one. Row and secret have to be in
// place before the load, as it takes the account data from the row and the password from the
// store.
class UploaderProfileTest : public SyncTest
{
public:
    // Gives a profile known column values that the tests later look for in the records. An empty
    // password is written as null, the normal state of a row; a non-empty one imitates a row that
    // still holds its password. The mailServer argument doubles as the setup key or league ID for
    // the types that need one.
    void addProfile(int id, int type, const QString &user = "acct", const QString &password = QString(),
                    const QString &address = "https://service.example/in", const QString &mailServer = "KEY-1")
    {
        // Lets a test reuse an ID with other values, as the settings test does with 40.
        exec("delete from KBYUploaderProfiles where ProfileID=?", {id});
        exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive, KBYUserName, "
             "KBYPassword, UploaderAddress, MailServer, SenderAddress, MessageSubject, ServerType, Scores, Players, "
             "Prompts, ImportLocked, RebuildStats, RebuildStatsOption, RebuildLadderOption, DaysToUpload, "
             "LastSyncTime) values (?, 'P', ?, 'T', ?, ?, ?, ?, 'office@club.example', 'Weekly data', 'S', 'T', "
             "'T', 'F', 'T', 'T', 1, 1, 5, '2026-03-01 10:00:00')",
             {id, type, user, password.isEmpty() ? QVariant() : QVariant(password), address, mailServer});
    }
    void storePassword(int id, const QString &password) { StoreUploaderPassword(conn().database(), id, password); }
    // The type goes in and out: a row that is found overwrites it, otherwise the caller's value
    // stays. The competition settings are thrown away, so tests that look at them call ReadProfile
    // directly.
    ProfileLoad load(int id, int &type)
    {
        CompetitionProfileSettings competition;
        return ReadProfile(conn(), id, type, competition);
    }
};

// Each type: its caption and label, its buttons and the record it fills.
TEST_F(UploaderProfileTest, EachTypeFillsItsRecordAndSetsCaptionAndButtons)
{
    struct Case {
        int type;
        QString caption;
        bool generate, synchronise, history;
    };
    const Case cases[] = {
        {0, "Competition Uploader", true, false, false},
        {1, "Member Synchronisation", false, true, true},
        {2, "Online Results Synchronisation", false, true, true},
        {3, "Tallyboard Synchronisation", false, true, false},
        {4, "Playtrace Synchronisation", false, true, false},
        {5, "Tavrix 3on3 Synchronisation", false, true, false},
        {6, "KBI Data WareHouse Synchronisation", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // IDs 20 to 26 differ from the types 0 to 6, so a load that confused the two would be
        // noticed.
        const int id = 20 + c.type;
        // The warehouse's account column would hold its API key: kept in the store here.
        addProfile(id, c.type, c.type == WarehouseUploader ? QString() : QStringLiteral("acct"));
        // Each type has its own password, "pw0" to "pw6", so one read from the wrong profile shows
        // up.
        storePassword(id, QStringLiteral("pw%1").arg(c.type));
        if (c.type == WarehouseUploader)
            StoreUploaderApiKey(conn().database(), id, "api-key-6");
        int type = 0;
        CompetitionProfileSettings competition;
        const ProfileLoad l = ReadProfile(conn(), id, type, competition);
        EXPECT_TRUE(l.Found);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(l.Caption, c.caption);
        EXPECT_EQ(l.StatusLabel, c.caption + " Status");
        EXPECT_EQ(l.ShowGenerate, c.generate);
        // Generate and upload belong together: both are shown for type 0 and hidden for the rest.
        EXPECT_EQ(l.ShowUpload, c.generate);
        EXPECT_EQ(l.ShowSynchronise, c.synchronise);
        EXPECT_EQ(l.ShowSyncHistory, c.history);
        EXPECT_FALSE(l.CredentialsMissing);
        switch (c.type) {
        case 0:
            // For this type the address column is the recipient of the mail, not a service URL.
            EXPECT_EQ(competition.Recipient, "https://service.example/in");
            EXPECT_EQ(competition.SenderAddress, "office@club.example");
            EXPECT_EQ(competition.SenderName, "office@club.example"); // no organisation name installed
            // addProfile sets no file name, so this is the default.
            EXPECT_EQ(competition.ListFileName, "webdata.txt");
            EXPECT_EQ(competition.Subject, "Weekly data");
            EXPECT_EQ(competition.Password, "pw0");
            EXPECT_FALSE(competition.UseMailClient);
            break;
        case 1:
            EXPECT_EQ(SyncProfile().UserName, "acct");
            EXPECT_EQ(SyncProfile().Password, "pw1");
            EXPECT_EQ(SyncProfile().UploaderAddress, "https://service.example/in");
            break;
        case 2:
            EXPECT_EQ(OLRProfile().URL, "https://service.example/in");
            EXPECT_EQ(OLRProfile().Password, "pw2");
            EXPECT_TRUE(OLRProfile().Scores);
            EXPECT_TRUE(OLRProfile().Players);
            // Prompts is the 'F' among the row's flags, so a mix-up with Scores or Players would
            // fail here.
            EXPECT_FALSE(OLRProfile().Prompts);
            EXPECT_EQ(OLRProfile().RebuildLadderOption, 1);
            break;
        case 3:
        case 4:
        case 5:
            // The three types share one record and are told apart by Kind: type 3 gives 0, type 4
            // gives 1 and type 5 gives 2.
            EXPECT_EQ(PTXTYXProfile().Kind, c.type - 3);
            EXPECT_EQ(PTXTYXProfile().Password, QStringLiteral("pw%1").arg(c.type));
            EXPECT_EQ(PTXTYXProfile().DaysToUpload, 5);
            EXPECT_TRUE(PTXTYXProfile().SettingsComplete);
            EXPECT_TRUE(PTXTYXProfile().UploadFullData);
            EXPECT_TRUE(PTXTYXProfile().LogFileName.startsWith(Globals().ExportFolder));
            break;
        case 6:
            EXPECT_EQ(KBIDWHProfile().APIKey, "api-key-6");
            // The league ID comes from the MailServer column.
            EXPECT_EQ(KBIDWHProfile().LeagueID, "KEY-1");
            // IMPORTLOCKED 'T' is the live interface, REBUILDSTATS 'T' HTTPS.
            EXPECT_TRUE(KBIDWHProfile().BaseURL.startsWith("https://api.kestrelby.com/v1/"))
                << KBIDWHProfile().BaseURL.toStdString();
            // Taken from the profile row itself, unlike the membership profile, whose last run is
            // looked up in SyncLog.
            EXPECT_EQ(KBIDWHProfile().LastSyncTime, QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
            break;
        }
    }
}

TEST_F(UploaderProfileTest, AProfileWithoutARowKeepsTheTypeAndTheRecords)
{
    addProfile(31, OnlineResultsUploader);
    storePassword(31, "olr");
    int type = 0;
    load(31, type);
    ASSERT_EQ(type, 2);
    // No row 999 exists, so type 2 goes in and comes back. The caption then follows from that kept
    // type, and the online results record still holds what profile 31 put there.
    const ProfileLoad l = load(999, type);
    EXPECT_FALSE(l.Found);
    EXPECT_EQ(type, 2);
    EXPECT_EQ(l.Caption, "Online Results Synchronisation");
    EXPECT_EQ(OLRProfile().Password, "olr");

    // With no earlier type the value stays 0, which is the competition type, so its generate
    // button is shown.
    int fresh = 0;
    const ProfileLoad none = load(998, fresh);
    EXPECT_EQ(fresh, 0);
    EXPECT_TRUE(none.ShowGenerate);

    // An unknown type keeps the caption (empty here: unchanged) and shows no action.
    addProfile(32, 9);
    // The row does exist here, so the type becomes 9 although no record or button belongs to it.
    const ProfileLoad unknown = load(32, type);
    EXPECT_EQ(type, 9);
    EXPECT_TRUE(unknown.Caption.isEmpty());
    EXPECT_FALSE(unknown.ShowGenerate);
    EXPECT_FALSE(unknown.ShowSynchronise);
    EXPECT_EQ(UploaderTypeName(9), "Unknown");
}

// Two answers come from one walk: LastSync is the time of the newest acknowledged run, while
// Acknowledged tells whether the newest run of all was acknowledged. They part when the last run
// failed: with runs acknowledged on 1 and 15 January but not on 1 February, LastSync is 15 January
// and Acknowledged is false.
TEST_F(UploaderProfileTest, TheHistoryWalkFindsTheNewestAcknowledgedRun)
{
    struct Run {
        const char *time;
        const char *ack;
    };
    struct Case {
        const char *name;
        QList<Run> runs; // oldest first
        QDateTime lastSync;
        bool acknowledged;
    };
    // The date that stands for "no acknowledged run", whether the log is empty or holds only
    // unacknowledged runs.
    const QDateTime never(QDate(1900, 1, 1), QTime(0, 0));
    const Case cases[] = {
        {"none", {}, never, false},
        {"newest acknowledged", {{"2026-01-01 09:00:00", "T"}, {"2026-02-01 09:00:00", "T"}},
         QDateTime(QDate(2026, 2, 1), QTime(9, 0)), true},
        {"newest not acknowledged, an older one is",
         {{"2026-01-01 09:00:00", "T"}, {"2026-01-15 09:00:00", "T"}, {"2026-02-01 09:00:00", "F"}},
         QDateTime(QDate(2026, 1, 15), QTime(9, 0)), false},
        {"none acknowledged", {{"2026-01-01 09:00:00", "F"}, {"2026-02-01 09:00:00", "F"}}, never, false},
    };
    addProfile(2, MembershipUploader);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The runs of the previous case, and the fixed ID 99 inserted below, must go before the
        // next case is written.
        exec("delete from SyncLog");
        int id = 1;
        for (const Run &r : c.runs)
            exec("insert into SyncLog (SyncID, ProfileID, Pre, Sync, Ack, SyncTime) values (?, 2, 'T', 'T', ?, ?)",
                 {id++, QString::fromLatin1(r.ack), QString::fromLatin1(r.time)});
        // Another profile's acknowledged run counts for nothing here.
        exec("insert into SyncLog (SyncID, ProfileID, Ack, SyncTime) values (99, 7, 'T', '2026-03-01 00:00:00')");
        // A new record per case, so a value left from the case before cannot pass for a result.
        // LoadSyncProfile fills the record it is given, which keeps the shared one out of this
        // test.
        SyncProfileRecord record;
        LoadSyncProfile(conn(), 2, record);
        EXPECT_EQ(record.LastSync, c.lastSync);
        EXPECT_EQ(record.Acknowledged, c.acknowledged);
    }
}

// A database never synchronised gets a first-sync stamp in the record only:
// loading deletes nothing and writes nothing.
TEST_F(UploaderProfileTest, LoadingNeverPurgesOrWrites)
{
    // A null code marks a database that has never synchronised; the 4 is there to show that
    // loading does not advance the number.
    exec("update IDCtrl set FirstSyncCode=null, SyncNum=4");
    // Marked -1 and last changed in 2000, this club is an obvious candidate for a purge, so it is
    // counted again after both loads.
    exec("insert into Clubs (Club_ID, Name, RecStatus, LastUpdated) values (7001, 'Gone Club', -1, "
         "'2000-01-01 00:00:00')");
    addProfile(2, MembershipUploader);
    addProfile(5, Tavrix3on3Uploader);
    for (int id : {2, 5}) {
        int type = 0;
        load(id, type);
        // The stamp is fourteen digits, in the form of 20250102030405 used further down. It is
        // made for the record alone: the column is still null afterwards.
        EXPECT_TRUE(QRegularExpression("^\\d{14}$").match(SyncProfile().FirstSyncCode).hasMatch())
            << SyncProfile().FirstSyncCode.toStdString();
        EXPECT_EQ(SyncProfile().SyncNum, 4);
    }
    EXPECT_EQ(value("select count(*) from Clubs where Club_ID=7001").toInt(), 1);
    EXPECT_TRUE(value("select FirstSyncCode from IDCtrl").isNull());

    // Once the table has a code, the load takes it unchanged and makes no new stamp.
    exec("update IDCtrl set FirstSyncCode='20250102030405'");
    int type = 0;
    load(2, type);
    EXPECT_EQ(SyncProfile().FirstSyncCode, "20250102030405");
}

TEST_F(UploaderProfileTest, SettingsCompleteNeedsTheSetupKeyOnlyForTallyboard)
{
    struct Case {
        int type;
        QString key;
        bool complete;
    };
    // An empty key makes type 3 incomplete, while types 4 and 5 are complete without one. All four
    // cases have a password, so the key is the only thing in question.
    for (const Case &c : {Case{3, "", false}, Case{3, "KEY", true}, Case{4, "", true}, Case{5, "", true}}) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(c.type).arg(c.key).toStdString());
        addProfile(40, c.type, "acct", QString(), "https://x.example", c.key);
        storePassword(40, "pw");
        int type = 0;
        load(40, type);
        EXPECT_EQ(PTXTYXProfile().SettingsComplete, c.complete);
    }
    // Without a stored password nothing is complete, and the load says so.
    StoreUploaderPassword(conn().database(), 40, QString());
    int type = 0;
    const ProfileLoad l = load(40, type);
    EXPECT_TRUE(l.CredentialsMissing);
    EXPECT_FALSE(PTXTYXProfile().SettingsComplete);
}

TEST_F(UploaderProfileTest, AnEmptyRecipientSendsToTheServiceAddress)
{
    // The empty address leaves the row without a recipient, so the default address is used until a
    // setting replaces it.
    addProfile(41, CompetitionUploader, "acct", QString(), QString());
    int type = 0;
    CompetitionProfileSettings competition;
    ReadProfile(conn(), 41, type, competition);
    EXPECT_EQ(competition.Recipient, "upload@kestrelby.com");
    // The same row is loaded again after this write and must give the new address, so the setting
    // is looked up at each load.
    WriteSetting("Kestrelby Upload Address", "uploads@test.example", "S", true, LauncherKey);
    ReadProfile(conn(), 41, type, competition);
    EXPECT_EQ(competition.Recipient, "uploads@test.example");
}

// A password an older program left in the row moves to the store at the
// first load: the row is emptied, no settings file holds it, and the next
// load still has it. The warehouse's API key moves the same way.
TEST_F(UploaderProfileTest, AClearPasswordMovesToTheStore)
{
    addProfile(1, CompetitionUploader, "acct", "clear-pw-1");
    // This type keeps its API key in the user name column, so both columns of the row hold a
    // secret.
    addProfile(6, WarehouseUploader, "clear-key-6", "clear-pw-6");
    int type = 0;
    CompetitionProfileSettings competition;
    ReadProfile(conn(), 1, type, competition);
    EXPECT_EQ(competition.Password, "clear-pw-1");
    EXPECT_TRUE(value("select KBYPassword from KBYUploaderProfiles where ProfileID=1").isNull());
    // For a competition profile the user name is an account name and no secret, so it has to stay
    // in the row.
    EXPECT_EQ(value("select KBYUserName from KBYUploaderProfiles where ProfileID=1").toString(), "acct");
    // The competition argument is needed by the signature; the warehouse values are read from
    // KBIDWHProfile().
    const ProfileLoad warehouse = ReadProfile(conn(), 6, type, competition);
    EXPECT_FALSE(warehouse.CredentialsMissing);
    EXPECT_EQ(KBIDWHProfile().APIKey, "clear-key-6");
    EXPECT_TRUE(value("select KBYUserName from KBYUploaderProfiles where ProfileID=6").isNull());
    // The password column is emptied too, although the API key is what the warehouse record is
    // checked for.
    EXPECT_TRUE(value("select KBYPassword from KBYUploaderProfiles where ProfileID=6").isNull());

    EXPECT_FALSE(everythingWritten().contains("clear-pw-1"));
    EXPECT_FALSE(everythingWritten().contains("clear-key-6"));
    // The row's password is null by now, so the store is the source for this load.
    ReadProfile(conn(), 1, type, competition);
    EXPECT_EQ(competition.Password, "clear-pw-1");

    // Stored per database: another database's profile 1 has none.
    EXPECT_NE(UploaderPasswordSecretName(conn().database(), 1), UploaderPasswordSecretName("other.fdb", 1));
    EXPECT_FALSE(settings::SecretStore::read(UploaderPasswordSecretName("other.fdb", 1)).has_value());
}

} // namespace
} // namespace pennant::testing
