// The location table, its stored form in the user settings, connection
// strings and the path helpers.

#include "MaintenanceFixture.h"

#include "maintenance/DataLocations.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

using namespace pennant;
using namespace pennant::test;

namespace {

// Checks the location table against what is really on disk. Most tests put numbered values such as
// Location1 into the user settings file or fill a LocationTable in memory, run LoadLocations or
// RefreshLocations, and compare the two sides. store() writes one value as another program run
// would have left it, while stored() parses the file afresh, so a result cannot come from the
// table in memory. The later tests need no stored list: they build records by hand and pass them
// to the connection string, path and host helpers.
class LocationsTest : public MaintenanceTest {
protected:
    // The false here and the false that store() passes to WriteSetting must agree, or the helpers
    // would write to one file and look in another.
    QString userIni() const { return settings::storeFile(false); }
    QString section() const { return LauncherKey + QStringLiteral("\\Pennantry\\Locations"); }
    // An empty optional means the value is absent, which the tests need to tell apart from a value
    // stored as empty text.
    std::optional<QString> stored(const QString &name) const
    {
        return settings::loadIniFile(userIni()).document.value(section(), name);
    }
    void store(const QString &name, const QString &value)
    {
        WriteSetting(QStringLiteral("Pennantry\\Locations\\") + name, value, QStringLiteral("S"), false, LauncherKey);
    }
    // The password is a distinctive text, so that a test can search the raw bytes of the settings
    // file for it.
    static PennantRec local(const QString &description, const QString &file)
    {
        PennantRec r;
        r.Description = description;
        r.Location = file;
        r.Username = QStringLiteral("admin");
        r.Password = QStringLiteral("Se cret");
        return r;
    }
};

TEST_F(LocationsTest, TableRoundTripThroughTheUserSettings)
{
    LocationTable table;
    PennantRec a = local(QStringLiteral("North Club"), QStringLiteral("/data/north/pennant.fdb"));
    // Midnight matters: the stored form holds the day alone, so any other time would be lost and
    // the comparison after loading would fail.
    a.LastBackupDate = QDateTime(QDate(2023, 5, 7), QTime(0, 0));
    a.BackupFile = QStringLiteral("/backups/north.fbk");
    a.TestData = QStringLiteral("1");
    // Both records name their export and import folders, because loading fills in folders for an
    // entry that has none stored, and the loaded record would then differ from the saved one.
    a.ExportPath = QStringLiteral("/exports/north/");
    a.ImportPath = QStringLiteral("/imports/north/");
    PennantRec b;
    b.Description = QStringLiteral("League server");
    b.Location = QStringLiteral("/srv/firebird/league.fdb");
    b.WorkStationPath = QStringLiteral("/mnt/league/league.fdb");
    b.Server = QStringLiteral("dbhost/3051");
    b.ConnectionType = 1;
    // A server entry without a stored protocol loads as 1, so 0 shows that a stored value wins
    // over the default.
    b.Protocol = 0;
    b.LocationType = QStringLiteral("SIN");
    b.ExeFile = QStringLiteral("/mnt/league/pennantIB");
    b.LastVerifyDate = QDateTime(QDate(2024, 12, 31), QTime(0, 0));
    b.ExportPath = QStringLiteral("/exports/league/");
    b.ImportPath = QStringLiteral("/imports/league/");
    // append returns the number of the new entry, counted from 1; the indexes below rely on these
    // two numbers, hence the ASSERT.
    ASSERT_EQ(table.append(a), 1);
    ASSERT_EQ(table.append(b), 2);

    RefreshLocations(table);

    LocationTable loaded;
    const LoadLocationsResult result = LoadLocations(loaded);
    EXPECT_EQ(result.count, 2);
    EXPECT_EQ(result.pendingAdded, 0);
    ASSERT_EQ(loaded.count(), 2);
    EXPECT_EQ(loaded[1], table[1]);
    EXPECT_EQ(loaded[2], table[2]);

    // The values sit under the launcher key, one per value name and number;
    // the password is kept in the secret store, not in the settings file.
    EXPECT_EQ(stored(QStringLiteral("Location2")), QStringLiteral("/srv/firebird/league.fdb"));
    // 7 May is written as 07/05, which fixes the order as day before month.
    EXPECT_EQ(stored(QStringLiteral("LastBackupDate1")), QStringLiteral("07/05/2023"));
    EXPECT_EQ(stored(QStringLiteral("ConnectionType2")), QStringLiteral("1"));
    EXPECT_FALSE(stored(QStringLiteral("Password1")).has_value());
    // Searches the whole file as raw bytes, so the password would be found under any value name,
    // not just Password1.
    EXPECT_FALSE(ScratchSettings::read(userIni()).contains("Se cret"));
    EXPECT_TRUE(settings::SecretStore::read(LocationPasswordsSecret)->contains(QStringLiteral("Se cret")));
}

TEST_F(LocationsTest, MissingValuesTakeTheirDefaultsAndTheFoldersAreMade)
{
    // Dropping the two quotes, the colon and the slash turns this into "My Club AB", the folder
    // name expected below.
    store(QStringLiteral("Description1"), QStringLiteral("My \"Club\": A/B"));
    store(QStringLiteral("Location1"), QStringLiteral("/data/club.fdb"));
    // Text that is no date must load like a missing one: LastVerifyDate1 is not stored at all and
    // gives the same NoRecordedDate().
    store(QStringLiteral("LastBackupDate1"), QStringLiteral("not a date"));
    // Entry 2 has no Location, yet it counts: the description and server are enough to keep the
    // list from ending here.
    store(QStringLiteral("Description2"), QStringLiteral("Remote"));
    store(QStringLiteral("Server2"), QStringLiteral("dbhost"));

    LocationTable t;
    LoadLocations(t);
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t[1].LocationType, QStringLiteral("SIN"));
    EXPECT_EQ(t[1].TestData, QStringLiteral("0"));
    EXPECT_EQ(t[1].ConnectionType, 0);
    EXPECT_EQ(t[1].LastBackupDate, NoRecordedDate());
    EXPECT_EQ(t[1].LastVerifyDate, NoRecordedDate());
    EXPECT_EQ(t[2].ConnectionType, 1); // a server gives a server location
    EXPECT_EQ(t[2].Protocol, 1);

    // Export and import folders: under the files root, named by the
    // description without the characters a file name cannot hold; made and
    // written back.
    const QString exports = filesRoot() + QStringLiteral("/Exports/My Club AB/");
    EXPECT_EQ(t[1].ExportPath, exports);
    EXPECT_EQ(t[1].ImportPath, filesRoot() + QStringLiteral("/Imports/My Club AB/"));
    EXPECT_TRUE(QFileInfo(exports).isDir());
    // No RefreshLocations has run, so it is the load itself that writes the new folder back.
    EXPECT_EQ(stored(QStringLiteral("ExportPath1")), exports);
}

TEST_F(LocationsTest, AGapEndsTheListAndTheNextSaveRenumbers)
{
    // Number 3 is left out, so reading stops after 2 and entry 4 does not reach the table.
    for (int n : {1, 2, 4}) {
        store(QStringLiteral("Description%1").arg(n), QStringLiteral("Club %1").arg(n));
        store(QStringLiteral("Location%1").arg(n), QStringLiteral("/data/%1.fdb").arg(n));
    }
    LocationTable t;
    LoadLocations(t);
    EXPECT_EQ(t.count(), 2);
    // Saving rewrites the stored list from the table, so an entry behind a gap is gone from the
    // file after the next save.
    RefreshLocations(t);
    EXPECT_FALSE(stored(QStringLiteral("Location4")).has_value());
    EXPECT_EQ(stored(QStringLiteral("Location2")), QStringLiteral("/data/2.fdb"));
}

TEST_F(LocationsTest, PendingEntriesAreMergedOnceAndTheListIsRewritten)
{
    store(QStringLiteral("Description1"), QStringLiteral("Club"));
    store(QStringLiteral("Location1"), QStringLiteral("/data/Club.fdb"));
    // 501: already listed (another case); 502: new; 503 ends the pending ones.
    store(QStringLiteral("Description501"), QStringLiteral("Same"));
    // Paths are compared without regard to case, so this counts as /data/Club.fdb although its
    // description differs.
    store(QStringLiteral("Location501"), QStringLiteral("/DATA/club.fdb"));
    store(QStringLiteral("Description502"), QStringLiteral("New one"));
    store(QStringLiteral("Location502"), QStringLiteral("/data/new.fdb"));
    store(QStringLiteral("Password502"), QStringLiteral("pw502"));
    // Behind the gap at 503, so it is not merged; the rewrite still removes it, as the loop below
    // checks.
    store(QStringLiteral("Location504"), QStringLiteral("/data/after-the-gap.fdb"));
    store(QStringLiteral("Description504"), QStringLiteral("After the gap"));

    LocationTable t;
    const LoadLocationsResult r = LoadLocations(t);
    EXPECT_EQ(r.pendingAdded, 1);
    ASSERT_EQ(t.count(), 2);
    EXPECT_EQ(t[2].Location, QStringLiteral("/data/new.fdb"));
    // The merged entry gives up its pending number 502 and takes the next free one in the table.
    EXPECT_EQ(t[2].Number, 2);
    EXPECT_EQ(t[2].Password, QStringLiteral("pw502"));
    // The stored list now equals the table: numbers without gaps, no pending entries.
    EXPECT_EQ(stored(QStringLiteral("Location2")), QStringLiteral("/data/new.fdb"));
    for (int n : {501, 502, 504})
        EXPECT_FALSE(stored(QStringLiteral("Location%1").arg(n)).has_value()) << n;
    EXPECT_FALSE(stored(QStringLiteral("Password502")).has_value());

    // The first load removed the pending values, so a second one adds nothing and the entry is not
    // doubled.
    LocationTable again;
    EXPECT_EQ(LoadLocations(again).pendingAdded, 0);
    EXPECT_EQ(again.count(), 2);
}

TEST_F(LocationsTest, AFullListTakesNoPendingEntry)
{
    LocationTable t;
    for (int n = 1; n <= LocationTable::MaxLocations; ++n)
        t.append(local(QStringLiteral("Club %1").arg(n), QStringLiteral("/data/%1.fdb").arg(n)));
    // A full table refuses the entry by returning 0, which is no valid number since entries count
    // from 1.
    EXPECT_EQ(t.append(local(QStringLiteral("One too many"), QStringLiteral("/x.fdb"))), 0);
    RefreshLocations(t);
    // Stored after the save, so that the pending entry is on disk when the load meets a table with
    // all 500 places taken.
    store(QStringLiteral("Description501"), QStringLiteral("Pending"));
    store(QStringLiteral("Location501"), QStringLiteral("/data/pending.fdb"));

    LocationTable loaded;
    const LoadLocationsResult r = LoadLocations(loaded);
    EXPECT_EQ(r.count, 500);
    EXPECT_EQ(r.pendingAdded, 0);
    EXPECT_EQ(loaded[500].Location, QStringLiteral("/data/500.fdb"));
}

TEST_F(LocationsTest, AnOldPlainPasswordIsMovedToTheSecretStore)
{
    store(QStringLiteral("Description1"), QStringLiteral("Club"));
    store(QStringLiteral("Location1"), QStringLiteral("/data/club.fdb"));
    store(QStringLiteral("Password1"), QStringLiteral("oldplain"));
    LocationTable t;
    LoadLocations(t);
    EXPECT_EQ(t[1].Password, QStringLiteral("oldplain"));
    RefreshLocations(t);
    EXPECT_FALSE(ScratchSettings::read(userIni()).contains("oldplain"));
    // A fresh table: the password can no longer come from the first load or from plain text in the
    // settings file.
    LocationTable again;
    LoadLocations(again);
    EXPECT_EQ(again[1].Password, QStringLiteral("oldplain"));
}

TEST_F(LocationsTest, ADamagedSettingsFileIsReportedAndReadsAsFarAsItCan)
{
    ScratchSettings::write(userIni(), QByteArray("[Software\\Kestrelby\\Launcher\\Pennantry\\Locations]\n"
                                                 "Description1=Club\nLocation1=/data/club.fdb\n"
                                                 "this line is no value\n\"unclosed=quote\n"));
    LocationTable t;
    EXPECT_NO_THROW(LoadLocations(t));
    EXPECT_EQ(t.count(), 1);
    ASSERT_FALSE(settings.reported.isEmpty());
    EXPECT_TRUE(settings.reported.join(QLatin1Char('\n')).contains(QStringLiteral("line 4")))
        << settings.reported.join(QLatin1Char('\n')).toStdString();

    // The length is given because the leading zero bytes would end a C string at once: 3 bytes and
    // 7 letters make 10.
    ScratchSettings::write(userIni(), QByteArray("\0\0\x01garbage", 10));
    // The table still holds the club from the first load, so a count of 0 also shows that loading
    // empties it first.
    EXPECT_NO_THROW(LoadLocations(t));
    EXPECT_EQ(t.count(), 0);
}

TEST_F(LocationsTest, RemovingCloseTheGap)
{
    LocationTable t;
    for (int n = 1; n <= 4; ++n)
        t.append(local(QStringLiteral("Club %1").arg(n), QStringLiteral("/data/%1.fdb").arg(n)));
    t.remove(2);
    ASSERT_EQ(t.count(), 3);
    EXPECT_EQ(t[2].Location, QStringLiteral("/data/3.fdb"));
    // Number follows the new position: the former entry 3 moves to 2 and is renumbered with it.
    EXPECT_EQ(t[2].Number, 2);
    EXPECT_EQ(t[3].Location, QStringLiteral("/data/4.fdb"));
    // One past the last entry reads as an empty record, not as the old entry 4 left behind.
    EXPECT_TRUE(t[4].Location.isEmpty());
    // find ignores case and returns the number after the shift, 3 instead of 4.
    EXPECT_EQ(t.find(QStringLiteral("/DATA/4.FDB")), 3);
}

TEST_F(LocationsTest, ConnectStrings)
{
    // Type 0 gives the bare path even when a server is set; type 1 joins server and path with a
    // colon. A port stays inside the server part after its slash, and a drive letter keeps its own
    // colon.
    struct Case {
        int type;
        const char *server;
        const char *location;
        const char *expected;
    } cases[] = {
        {0, "", "/data/club/pennant.fdb", "/data/club/pennant.fdb"},
        {0, "ignored", "/data/club/pennant.fdb", "/data/club/pennant.fdb"},
        {1, "dbhost", "/srv/db/league.fdb", "dbhost:/srv/db/league.fdb"},
        {1, "127.0.0.1/3051", "/srv/db/league.fdb", "127.0.0.1/3051:/srv/db/league.fdb"},
        {1, "winserver", "C:\\Data\\league.fdb", "winserver:C:\\Data\\league.fdb"},
    };
    for (const Case &c : cases) {
        PennantRec r;
        r.ConnectionType = c.type;
        r.Server = QString::fromUtf8(c.server);
        r.Location = QString::fromUtf8(c.location);
        EXPECT_EQ(ConnectString(r), QString::fromUtf8(c.expected)) << c.expected;
    }
    LocationState state;
    PennantRec r;
    r.ConnectionType = 1;
    r.Server = QStringLiteral("dbhost");
    r.Location = QStringLiteral("/x.fdb");
    // Sets the string in the state and also writes it as a setting under ProductKey; the read
    // below has an empty default, so it cannot pass unless the write took place.
    SetConnectString(state, r);
    EXPECT_EQ(state.connectString, QStringLiteral("dbhost:/x.fdb"));
    EXPECT_EQ(ReadSetting(QStringLiteral("IBServer"), {}, QStringLiteral("S"), true, ProductKey).toString(),
              QStringLiteral("dbhost:/x.fdb"));
}

TEST_F(LocationsTest, PathHelpers)
{
    EXPECT_EQ(LastPathSegment(QStringLiteral("D:\\Data\\North Club\\")), QStringLiteral("North Club"));
    EXPECT_EQ(LastPathSegment(QStringLiteral("/srv/data/North Club/")), QStringLiteral("North Club"));
    // Without any separator there is no segment to return, so a bare file name gives an empty
    // string.
    EXPECT_EQ(LastPathSegment(QStringLiteral("pennant.fdb")), QString());
    // Nine characters are replaced one for one, the single quote among them, so the length stays
    // the same.
    EXPECT_EQ(ReplaceFileNameChars(QStringLiteral("a\"b'c*d/e:f<g>h?i\\j"), QStringLiteral("_")),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j"));

    // A server location's own program file gives its program folder.
    const QString exe = settings.path(QStringLiteral("net/pennantIB"));
    WriteTextFile(exe, "x");
    PennantRec r;
    r.ConnectionType = 1;
    r.ExeFile = exe;
    EXPECT_EQ(LocationProgramFolder(r), settings.path(QStringLiteral("net")) + QLatin1Char('/'));
    // ExeFile is still set, but a local location ignores it and gets the program folder of this
    // installation.
    r.ConnectionType = 0;
    EXPECT_EQ(LocationProgramFolder(r), programFolder() + QLatin1Char('/'));
}

TEST_F(LocationsTest, LocalHostNames)
{
    // Case does not matter, and a port after the slash is ignored. The computer's name matches
    // alone or with its own domain, but deskone.other below shows that the first part of a name is
    // not enough.
    for (const char *s : {"127.0.0.1", "LOCALHOST", "localhost/3051", "DESKONE.club.local", "deskone", "10.1.2.3"})
        EXPECT_TRUE(IsLocalHost(QString::fromUtf8(s))) << s;
    for (const char *s : {"dbhost", "10.1.2.4", "", "deskone.other"})
        EXPECT_FALSE(IsLocalHost(QString::fromUtf8(s))) << s;
}

TEST_F(LocationsTest, MappingAWorkstationPathToTheServer)
{
    LocationTable t;
    // A local entry without a server comes first, so the search has to go past it to find the
    // matching one. The variable hides the fixture's local() helper in this test.
    PennantRec local;
    local.Location = QStringLiteral("/home/me/x.fdb");
    local.Description = QStringLiteral("Local");
    t.append(local);
    PennantRec srv;
    srv.Description = QStringLiteral("Server");
    srv.ConnectionType = 1;
    srv.Server = QStringLiteral("DBHost");
    srv.Location = QStringLiteral("/srv/Data/League/pennant.fdb");
    // Location and this path share the tail /Data/League/pennant.fdb, which leaves the heads /srv
    // and /mnt/dbhost. A path that starts with /mnt/dbhost gets /srv in its place, and the rest,
    // such as /Data/Backups/League.fbk, is kept as written.
    srv.WorkStationPath = QStringLiteral("/mnt/dbhost/Data/League/pennant.fdb");
    t.append(srv);

    // The common tail stays; the heads are exchanged; server names match in any case.
    EXPECT_EQ(MapLocationPath(QStringLiteral("/mnt/DBHOST/Data/Backups/League.fbk"), QStringLiteral("dbhost"), t),
              QStringLiteral("/srv/Data/Backups/League.fbk"));
    // This computer, another server and no server leave the path alone.
    EXPECT_EQ(MapLocationPath(QStringLiteral("/mnt/dbhost/x"), QStringLiteral("localhost"), t),
              QStringLiteral("/mnt/dbhost/x"));
    EXPECT_EQ(MapLocationPath(QStringLiteral("/mnt/other/x"), QStringLiteral("other"), t),
              QStringLiteral("/mnt/other/x"));
    EXPECT_EQ(MapLocationPath(QStringLiteral("/mnt/other/x"), QString(), t), QStringLiteral("/mnt/other/x"));
}

} // namespace
