// "Locations.ini": publishing, withdrawing, finding and importing the
// locations a main workstation publishes.

#include "MaintenanceFixture.h"

#include "maintenance/PublishedLocations.h"
#include "platform/settings/IniFile.h"
#include "platform/sys/Errors.h"

using namespace pennant;
using namespace pennant::test;

namespace {

class PublishedTest : public MaintenanceTest {
protected:
    // Builds a server record with a password and a backup date filled in, so the tests can check
    // that the first stays out of the file and the second survives the trip. The verify date is
    // left at the record's default.
    static PennantRec server(const QString &description, const QString &location)
    {
        PennantRec r;
        r.Description = description;
        r.Location = location;
        r.Server = QStringLiteral("dbhost");
        r.ConnectionType = 1;
        r.Username = QStringLiteral("admin");
        r.Password = QStringLiteral("topsecret");
        r.BackupFile = QStringLiteral("/backups/b.fbk");
        r.LastBackupDate = QDateTime(QDate(2024, 3, 9), QTime(0, 0));
        r.WorkStationPath = QStringLiteral("/mnt/dbhost") + location;
        return r;
    }
    QByteArray file() const { return ScratchSettings::read(LocationsIniFile()); }
    // The optional separates a key that is absent (no value) from one that is present with empty
    // text. The password and withdrawal checks below depend on that difference.
    std::optional<QString> value(const QString &section, const QString &key) const
    {
        return settings::loadIniFile(LocationsIniFile()).document.value(section, key);
    }
};

TEST_F(PublishedTest, PublishingWritesTheTwelveKeysWithoutThePassword)
{
    PublishLocation(server(QStringLiteral("League"), QStringLiteral("/srv/league.fdb")), 3, true);
    EXPECT_EQ(value(QStringLiteral("Locations"), QStringLiteral("Location3")), QStringLiteral("/srv/league.fdb"));
    EXPECT_EQ(value(QStringLiteral("Descriptions"), QStringLiteral("Description3")), QStringLiteral("League"));
    EXPECT_EQ(value(QStringLiteral("Servers"), QStringLiteral("Server3")), QStringLiteral("dbhost"));
    EXPECT_EQ(value(QStringLiteral("UserNames"), QStringLiteral("UserName3")), QStringLiteral("admin"));
    // The key must exist and be empty. If it were missing, value() would return no value, which
    // does not equal QString().
    EXPECT_EQ(value(QStringLiteral("Passwords"), QStringLiteral("Password3")), QString());
    // Dates are written day first: 9 March 2024 becomes 09/03/2024. The verify date that server()
    // leaves alone comes out as 01/01/2002.
    EXPECT_EQ(value(QStringLiteral("LastBackupDates"), QStringLiteral("LastBackupDate3")), QStringLiteral("09/03/2024"));
    EXPECT_EQ(value(QStringLiteral("LastVerifyDates"), QStringLiteral("LastVerifyDate3")), QStringLiteral("01/01/2002"));
    EXPECT_EQ(value(QStringLiteral("ConnectionTypes"), QStringLiteral("ConnectionType3")), QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("Protocols"), QStringLiteral("Protocol3")), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("WorkStationPaths"), QStringLiteral("WorkStationPath3")),
              QStringLiteral("/mnt/dbhost/srv/league.fdb"));
    EXPECT_FALSE(file().contains("topsecret"));
    EXPECT_EQ(LocationPublishedAt(QStringLiteral("/SRV/League.fdb")), 3);

    // Withdrawing removes the keys of the number the file gives.
    PublishLocation(server(QStringLiteral("League"), QStringLiteral("/srv/league.fdb")), 9, false);
    // The call above passes 9, yet the location was published as 3. The entry is looked up by its
    // path, so the keys numbered 3 go and the number passed in does not matter.
    EXPECT_EQ(LocationPublishedAt(QStringLiteral("/srv/league.fdb")), 0);
    EXPECT_FALSE(value(QStringLiteral("Servers"), QStringLiteral("Server3")).has_value());
}

TEST_F(PublishedTest, LocalLocationsAreNeverPublishedAndUnknownOnesNotWithdrawn)
{
    // No server and no connection type are set here, which makes the record a local one.
    // Publishing it leaves the file empty.
    PennantRec local;
    local.Description = QStringLiteral("Mine");
    local.Location = QStringLiteral("/data/mine.fdb");
    PublishLocation(local, 1, true);
    EXPECT_TRUE(file().isEmpty());

    PublishLocation(server(QStringLiteral("A"), QStringLiteral("/srv/a.fdb")), 1, true);
    // The bytes are compared as a whole, so withdrawing an unpublished location may not even
    // reformat the file.
    const QByteArray before = file();
    PublishLocation(server(QStringLiteral("B"), QStringLiteral("/srv/b.fdb")), 2, false);
    EXPECT_EQ(file(), before);
}

TEST_F(PublishedTest, FindingIsASubstringTestOverTheWholeLine)
{
    WriteTextFile(LocationsIniFile(), "[Locations]\nLocation4=C:\\Data\\Club2\\pennant.fdb\n"
                                      "Location7=C:\\Data\\Club\\pennant.fdb\nLocationX=C:\\Other\n");
    // The first matching line wins: "C:\Data\Club" is also the start of
    // "C:\Data\Club2\pennant.fdb", so the answer is 4 and not 7. With the file name added, as in
    // the next check, the text no longer fits Club2 and 7 is found.
    EXPECT_EQ(LocationPublishedAt(QStringLiteral("C:\\Data\\Club")), 4);
    EXPECT_EQ(LocationPublishedAt(QStringLiteral("c:\\data\\club\\pennant.fdb")), 7);
    EXPECT_EQ(LocationPublishedAt(QStringLiteral("C:\\Other")), 0); // not a number
    EXPECT_EQ(LocationPublishedAt(QStringLiteral("D:\\Nowhere")), 0);
}

TEST_F(PublishedTest, ImportAddsNewLocationsAndUpdatesChangedOnes)
{
    LocationTable t;
    PennantRec same = server(QStringLiteral("Same"), QStringLiteral("/srv/same.fdb"));
    PennantRec changed = server(QStringLiteral("Old name"), QStringLiteral("/srv/changed.fdb"));
    t.append(same);
    t.append(changed);
    // The table entry is changed after the append, while the record published below still has
    // connection type 1. The import therefore meets an entry whose location and description agree
    // with the file but whose connection settings do not. Table indexes start at 1, so this is
    // "Same".
    t[1].ConnectionType = 0;
    t[1].Protocol = 3;
    PublishLocation(same, 1, true);
    // The location path stays the same and the description changes, so the import has to recognise
    // the entry by its path and update it in place instead of adding a second one.
    PennantRec renamed = changed;
    renamed.Description = QStringLiteral("New name");
    PublishLocation(renamed, 2, true);
    PublishLocation(server(QStringLiteral("Brand new"), QStringLiteral("/srv/new.fdb")), 5, true);

    const PublishedImport r = ImportPublishedLocations(t, QStringLiteral("/opt/pennant/pennantIB"));
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(r.added, QStringList{QStringLiteral("/srv/new.fdb")});
    EXPECT_EQ(r.updated, QStringList{QStringLiteral("/srv/changed.fdb")});
    ASSERT_EQ(t.count(), 3);
    // lastAdded is the table index of the new entry, 3 here, and not the number 5 it was published
    // under.
    EXPECT_EQ(r.lastAdded, 3);
    // Identical values: neither added nor updated, yet made a server location
    // run from the running program.
    EXPECT_EQ(t[1].ConnectionType, 1);
    EXPECT_EQ(t[1].Protocol, 0);
    EXPECT_EQ(t[1].ExeFile, QStringLiteral("/opt/pennant/pennantIB"));
    EXPECT_EQ(t[1].Password, QStringLiteral("topsecret")); // the file has none to give
    EXPECT_EQ(t[2].Description, QStringLiteral("New name"));
    EXPECT_EQ(t[3].Description, QStringLiteral("Brand new"));
    EXPECT_EQ(t[3].WorkStationPath, QStringLiteral("/mnt/dbhost/srv/new.fdb"));
    // 09/03/2024 has to be read back day first; month first would give 3 September.
    EXPECT_EQ(t[3].LastBackupDate.date(), QDate(2024, 3, 9));

    const QString message = PublishedImportMessage(r);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Seach and Add complete.  The following locations were added:")));
    EXPECT_TRUE(message.contains(QStringLiteral("and the following locations were updated:\r\r/srv/changed.fdb")));
}

TEST_F(PublishedTest, ImportStopsAtADateThatIsNotADate)
{
    // Location1 has no backup date and can be merged; Location2 has a date that cannot be read.
    // The order matters, because it shows that the import keeps what it merged before it stopped.
    WriteTextFile(LocationsIniFile(), "[Locations]\nLocation1=/srv/a.fdb\nLocation2=/srv/b.fdb\n"
                                      "[Descriptions]\nDescription1=A\nDescription2=B\n"
                                      "[LastBackupDates]\nLastBackupDate2=31/02/20x\n");
    LocationTable t;
    const PublishedImport r = ImportPublishedLocations(t, QStringLiteral("/p"));
    EXPECT_EQ(t.count(), 1); // what was merged before stays
    EXPECT_TRUE(r.error.contains(QStringLiteral("31/02/20x"))) << r.error.toStdString();
    // The error carries both the bad text and its key, so a user can find the entry in the file.
    EXPECT_TRUE(r.error.contains(QStringLiteral("LastBackupDate2"))) << r.error.toStdString();
    EXPECT_EQ(t[1].LastBackupDate, NoRecordedDate()); // a missing date is none recorded
}

TEST_F(PublishedTest, ADamagedFileIsReadAsFarAsItGoesAndNeverRewritten)
{
    // The unclosed quote stands between the two sections. The import still yields one location,
    // and the trouble is reported through problems instead of stopping the read.
    const QByteArray damaged("[Locations]\nLocation1=/srv/a.fdb\n\"broken\n[Descriptions]\nDescription1=A\n");
    WriteTextFile(LocationsIniFile(), damaged);
    LocationTable t;
    const PublishedImport r = ImportPublishedLocations(t, QStringLiteral("/p"));
    EXPECT_FALSE(r.problems.isEmpty());
    EXPECT_TRUE(r.problems.first().contains(QStringLiteral("Locations.ini"))) << r.problems.first().toStdString();
    EXPECT_EQ(t.count(), 1);

    // Publishing rewrites the file from what was read, so doing it with a damaged file would lose
    // the part that could not be read. It raises instead, and the bytes stay as they were.
    EXPECT_THROW(PublishLocation(server(QStringLiteral("B"), QStringLiteral("/srv/b.fdb")), 2, true), EInOutError);
    EXPECT_EQ(file(), damaged);
}

TEST_F(PublishedTest, AFullListRefusesEachNewPublishedLocation)
{
    LocationTable t;
    // Fills the table to its limit with paths that differ from the published ones, so that neither
    // X nor Y can be taken for an update.
    for (int n = 1; n <= LocationTable::MaxLocations; ++n) {
        PennantRec r;
        r.Description = QStringLiteral("L%1").arg(n);
        r.Location = QStringLiteral("/l/%1").arg(n);
        t.append(r);
    }
    PublishLocation(server(QStringLiteral("X"), QStringLiteral("/srv/x.fdb")), 1, true);
    PublishLocation(server(QStringLiteral("Y"), QStringLiteral("/srv/y.fdb")), 2, true);
    const PublishedImport r = ImportPublishedLocations(t, QStringLiteral("/p"));
    // Both locations are counted: the import goes on after the first refusal, and the table stays
    // at 500.
    EXPECT_EQ(r.refused, 2);
    EXPECT_EQ(t.count(), 500);
    EXPECT_EQ(TooManyLocationsMessage(),
              QStringLiteral("You may only have 500 locations, please remove one before attempting to add a new one."));
}

} // namespace
