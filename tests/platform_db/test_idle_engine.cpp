// The embedded engine after a pause in which nothing used it.
//
// The engine's plugin manager lets the engine's library go about a minute
// after the last connection or services manager call of the process ended,
// and loads it afresh at the next one. A program that sits with no database
// open for a while (the Data Manager) must then open, create and back up
// databases as before. Each case waits past the engine's own timers, as long
// as the engine takes to let its library go (a minute or so): these are the
// slow tests of the program, each in a process of its own.

#include "DbFixture.h"

#include <platform/db/Services.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QThread>

#include <firebird/Interface.h>
#include <link.h>

namespace pennant::db::testing {
namespace {

// The libraries of the engine's plugins folder mapped in this process.
QStringList mappedEngineLibraries()
{
    Firebird::IConfigManager *config = Firebird::fb_get_master_interface()->getConfigManager();
    struct Found {
        QString folder;
        QStringList files;
    } found{QString::fromLocal8Bit(config->getDirectory(Firebird::IConfigManager::DIR_PLUGINS)) + QLatin1Char('/'), {}};
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            auto *f = static_cast<Found *>(data);
            const QString name = info->dlpi_name ? QString::fromLocal8Bit(info->dlpi_name) : QString();
            if (name.startsWith(f->folder))
                f->files << name;
            return 0;
        },
        &found);
    return found.files;
}

// Waits until the engine has let one of the libraries in Loaded go (the
// engine's own library goes first; the libraries it loaded itself follow a
// minute later), polled, since the engine's timers decide when. Gives up
// after a while longer than those timers take: a build that keeps the engine
// loaded goes on from there. True when a library went.
bool waitForTheEngineToLetGo(const QStringList &loaded)
{
    const QDeadlineTimer deadline(std::chrono::seconds(100));
    for (;;) {
        const QStringList mapped = mappedEngineLibraries();
        for (const QString &file : loaded)
            if (!mapped.contains(file))
                return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(500);
    }
}

qint64 rowCount(Connection &c)
{
    Transaction tr(c);
    Query q(tr, "select count(*) from T");
    q.open();
    return q.asInt64(0);
}

// What the program does with the engine after the pause; each case starts
// with one of them (the one that loads the engine again) and does the others
// after it.
enum class Step { Open, Create, Backup };

struct Case
{
    const char *name;
    Step steps[3];
};

const Case cases[] = {
    {"OpenFirst", {Step::Open, Step::Create, Step::Backup}},
    {"CreateFirst", {Step::Create, Step::Backup, Step::Open}},
    {"BackupFirst", {Step::Backup, Step::Open, Step::Create}},
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

class AfterTheEngineWentIdle : public ::testing::TestWithParam<Case>
{
};

TEST_P(AfterTheEngineWentIdle, DatabasesOpenCreateAndBackUp)
{
    test::TestDatabase db(test::TestDatabase::Kind::Blank);
    test::execAll(db.connection(), {"create table T (ID integer not null primary key)"});
    test::execAll(db.connection(), {"insert into T values (1)", "insert into T values (2)"});
    // A services manager call as well, then nothing attached.
    Services services{ServiceParams{{}, QStringLiteral("SYSDBA"), {}, 15}};
    services.checkLogin();
    db.connection().close();

    const QStringList engine = mappedEngineLibraries();
    ASSERT_FALSE(engine.isEmpty()) << "the embedded engine's library is not mapped in this process";
    const bool wentIdle = waitForTheEngineToLetGo(engine);
    SCOPED_TRACE(wentIdle ? "the engine had let its library go" : "the engine still had its library");

    const ConnectionParams params{db.path(), QStringLiteral("SYSDBA"), {}, {}, 15};
    const QString created = db.folder() + QStringLiteral("/new.fdb");
    const QString backupFile = db.folder() + QStringLiteral("/copy.fbk");
    for (const Step step : GetParam().steps) {
        switch (step) {
        case Step::Open: {
            SCOPED_TRACE("open");
            Connection c;
            ASSERT_NO_THROW(c.open(params));
            EXPECT_EQ(rowCount(c), 2);
            break;
        }
        case Step::Create: {
            SCOPED_TRACE("create");
            Connection c;
            ASSERT_NO_THROW(c.create({created, QStringLiteral("SYSDBA"), {}, {}, 15}));
            test::execAll(c, {"create table T (ID integer not null primary key)"});
            test::execAll(c, {"insert into T values (7)"});
            EXPECT_EQ(rowCount(c), 1);
            break;
        }
        case Step::Backup: {
            SCOPED_TRACE("backup");
            ServiceResult result;
            ASSERT_NO_THROW(result = services.backup(db.path(), backupFile));
            EXPECT_FALSE(result.cancelled);
            EXPECT_GT(QFile(backupFile).size(), 0);
            break;
        }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, AfterTheEngineWentIdle, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
} // namespace pennant::db::testing
