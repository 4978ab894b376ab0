// A database saved once from a kill of the online results import of 40
// matches, half-way through its matches (data/online_import_killed.zip): the
// killed transaction had new record versions of MATCHES on data pages whose
// pointer page never got them, and the engine's full validation reports
// "Data page N is not in PP" (2 pointer page errors) until those versions
// are collected. A sweep collects them; so does the program's next opening,
// which also tells the engine they are gone, so that the opening after it
// has nothing to do.

#include "ActionKill.h"

#include "platform/archive/Zip.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pennant;

namespace {

QString extractFixture(const QString &folder)
{
    const QString database = QDir(folder).filePath(QStringLiteral("online_import_killed.fdb"));
    archive::ZipReader zip;
    archive::ZipError error;
    EXPECT_TRUE(zip.open(QDir(QStringLiteral(KILLS_DATA_DIR)).filePath(QStringLiteral("online_import_killed.zip")), &error))
        << error.message.toStdString();
    QFile out(database);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    EXPECT_TRUE(zip.extract(zip.firstFileIndex(), out, &error)) << error.message.toStdString();
    out.close();
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    return database;
}

QString gfixSweep(const QString &database)
{
    QTemporaryDir lockFolder;
    QProcess gfix;
    test::useOwnEngineLockFolder(gfix, lockFolder);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-sweep"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), database});
    gfix.waitForFinished(120000);
    return QString::fromLocal8Bit(gfix.readAllStandardOutput() + gfix.readAllStandardError()).trimmed();
}

} // namespace

TEST(UncleanEnd, PointerPageErrorsAKilledImportLeftAreGoneOnceTheProgramHasOpenedTheDatabase)
{
    test::TempDir work;
    const QString database = extractFixture(work.path());
    const QString left = test::validationErrors(database);
    EXPECT_TRUE(left.contains(QLatin1String("Number of pointer page errors : 2"))) << left.toStdString();

    // What they are: the killed transaction's leftovers, which a sweep clears.
    const QString swept = test::copyDatabase(database, work.filePath(QStringLiteral("swept.fdb")));
    EXPECT_EQ(gfixSweep(swept).toStdString(), std::string());
    EXPECT_EQ(test::validationErrors(swept).toStdString(), std::string());

    // The program's opening finds them, collects them and sweeps.
    const QString opening = test::openAsTheProgramDoes(database);
    EXPECT_TRUE(opening.contains(QLatin1String("the last user did not end cleanly"))) << opening.toStdString();
    EXPECT_TRUE(opening.contains(QLatin1String(", swept"))) << opening.toStdString();
    EXPECT_EQ(test::validationErrors(database).toStdString(), std::string());
    // Nothing of the killed import is there, and the next opening has
    // nothing to do.
    {
        db::Connection c;
        c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
        EXPECT_EQ(test::rowsOf(c, QStringLiteral("select count(*) from MATCHES where PLAYED='T'")), QStringList{"0"});
        EXPECT_EQ(test::rowsOf(c, QStringLiteral("select count(*) from IMPORTLOG")), QStringList{"0"});
    }
    const QString again = test::openAsTheProgramDoes(database);
    EXPECT_FALSE(again.contains(QLatin1String("did not end cleanly"))) << again.toStdString();
    EXPECT_EQ(test::validationErrors(database).toStdString(), std::string());
}
