// The Data Manager's own restore of a backup over a database file: the
// restored database replaces the old one in one rename, so that a rename that
// fails leaves the old database where it was.
//
// The failing rename is injected: this program is linked with
// "-Wl,--wrap=rename", so every rename() of our own code passes through
// __wrap_rename below, which fails for the one target a test names.

#include "MaintenanceFixture.h"

#include "maintenance/DataManager.h"
#include "core/ErrorBox.h"
#include "platform/db/Services.h"
#include "platform/settings/SettingsStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <string>

namespace {
std::string failingRenameTarget; // rename() onto this path fails; empty: none does
} // namespace

extern "C" int __real_rename(const char *from, const char *to);
extern "C" int __wrap_rename(const char *from, const char *to)
{
    if (!failingRenameTarget.empty() && failingRenameTarget == to) {
        errno = EIO;
        return -1;
    }
    return __real_rename(from, to);
}

using namespace pennant;
using namespace pennant::test;

namespace {

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

class RestoreFallbackTest : public MaintenanceTest {
protected:
    RestoreFallbackTest()
    {
        StartUpFlag() = true;
        environment.applicationTitle = QStringLiteral("Pennantry");
        environment.programFile = programFolder() + QStringLiteral("/pennantIB");
        WriteSetting(QStringLiteral("Data Folder"), dataFolder(), QStringLiteral("S"), true, ProductKey);
    }
    ~RestoreFallbackTest() override { failingRenameTarget.clear(); }
    QString dataFolder() const { return settings.path(QStringLiteral("data")); }
    QStringList askedTexts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t;
    }
    DataManagerEnvironment environment;
};

TEST_F(RestoreFallbackTest, ARenameThatFailsKeepsTheDatabaseItWouldReplace)
{
    // A backup "club.fbk" chosen as a new location is restored as "club.fdb"
    // beside it, where a database of that name already is.
    const QString folder = dataFolder() + QStringLiteral("/Saved");
    const QString live = folder + QStringLiteral("/club.fdb");
    const QString backup = folder + QStringLiteral("/club.fbk");
    MakeDatabaseFile(live);
    {
        const QString source = settings.path(QStringLiteral("source.fdb"));
        MakeDatabaseFile(source, 2600);
        db::Services().backup(source, backup, {false});
    }
    const QByteArray before = digest(live);
    ASSERT_FALSE(before.isEmpty());

    LocationState state;
    DataManager m(environment, state);
    m.show();
    m.locationDialog = [](const LocationDetails &proposal) {
        DataManager::LocationDialogOutcome out;
        out.accepted = true;
        out.details = proposal;
        return out;
    };

    failingRenameTarget = QFile::encodeName(live).toStdString();
    dialogs.answerText(backup);
    // As the window runs it: the restore's failure ends in the error box.
    EXPECT_FALSE(RunCommand([&] { m.addExistingLocation(); }));
    EXPECT_EQ(state.table.count(), 0);
    // One box: the restore's failure, then that the location was not added.
    const QStringList shown = askedTexts().filter(QStringLiteral("An error has occurred in restoring the backup file "));
    ASSERT_EQ(shown.size(), 1) << askedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shown.at(0).endsWith(QStringLiteral("\nThe location was not added because the restore was unsuccessful.")))
        << shown.at(0).toStdString();
    EXPECT_EQ(digest(live), before); // the old database, whole
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("club.fbk"), QStringLiteral("club.fdb")})); // no restored copy left

    // With a rename that works, the restored database takes its place.
    failingRenameTarget.clear();
    dialogs.answerText(backup);
    m.addExistingLocation();
    ASSERT_EQ(state.table.count(), 1) << askedTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(state.table[1].Location, live);
    EXPECT_NE(digest(live), before);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("club.fbk"), QStringLiteral("club.fdb")}));
}

} // namespace
