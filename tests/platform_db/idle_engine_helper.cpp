// A program that leaves the embedded engine unused until the engine lets its
// library go, then opens, creates and backs up databases:
//   idle_engine_helper <case> <folder>
// Case names the order of the three steps after the pause (OpenFirst,
// CreateFirst, BackupFirst): the first of them loads the engine again. In
// Folder it makes a database with two rows, calls the services manager, ends
// every attachment and waits, polling, until the engine's library is no
// longer mapped in the process (the engine lets it go about a minute after
// its last use). It writes what it did on lines of its standard output:
// "let go after <s> s", then "<step>: ok" or "<step>: <why>". Exit code 0
// when every step did its work; 3 when the engine kept its library past
// the wait (two and a half minutes); 1 when a step failed; 2 on bad
// arguments.

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <firebird/Interface.h>
#include <link.h>

#include <cstdio>

using namespace pennant;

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

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void makeTable(db::Connection &c, const QStringList &rows)
{
    db::inAction(c, [](db::Transaction &tr) { db::exec(tr, QStringLiteral("create table T (ID integer not null primary key)")); });
    db::inAction(c, [&](db::Transaction &tr) {
        for (const QString &id : rows)
            db::exec(tr, QStringLiteral("insert into T values (%1)").arg(id));
    });
}

qint64 rowCount(db::Connection &c)
{
    return db::scalarInt(c, QStringLiteral("select count(*) from T"));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QStringList cases{QStringLiteral("OpenFirst"), QStringLiteral("CreateFirst"), QStringLiteral("BackupFirst")};
    if (args.size() != 3 || !cases.contains(args[1])) {
        QTextStream(stderr) << "usage: idle_engine_helper OpenFirst|CreateFirst|BackupFirst <folder>\n";
        return 2;
    }
    const QDir folder(args[2]);
    const db::ConnectionParams params{folder.filePath(QStringLiteral("idle.fdb")), QStringLiteral("SYSDBA"), {}, {}, 15};
    const QString created = folder.filePath(QStringLiteral("new.fdb"));
    const QString backupFile = folder.filePath(QStringLiteral("copy.fbk"));
    db::Services services{db::ServiceParams{{}, QStringLiteral("SYSDBA"), {}, 15}};
    try {
        db::Connection c;
        c.create(params);
        makeTable(c, {QStringLiteral("1"), QStringLiteral("2")});
        // A services manager call as well, then nothing attached.
        services.checkLogin();
        c.close();
    } catch (const db::DbError &e) {
        say(QStringLiteral("setup: ") + e.message());
        return 1;
    }

    const QStringList engine = mappedEngineLibraries();
    if (engine.isEmpty()) {
        say(QStringLiteral("setup: the embedded engine's library is not mapped in this process"));
        return 1;
    }
    QElapsedTimer waited;
    waited.start();
    const QDeadlineTimer deadline(std::chrono::seconds(150));
    for (bool letGo = false; !letGo;) {
        const QStringList mapped = mappedEngineLibraries();
        for (const QString &file : engine)
            letGo = letGo || !mapped.contains(file);
        if (!letGo && deadline.hasExpired()) {
            say(QStringLiteral("the engine kept its library for %1 s").arg(waited.elapsed() / 1000));
            return 3;
        }
        if (!letGo)
            QThread::msleep(500);
    }
    say(QStringLiteral("let go after %1 s").arg(waited.elapsed() / 1000));

    int failed = 0;
    const int first = int(cases.indexOf(args[1]));
    for (int k = 0; k < 3; ++k) {
        const int step = (first + k) % 3;
        QString done = QStringLiteral("ok");
        try {
            if (step == 0) {
                db::Connection c;
                c.open(params);
                if (rowCount(c) != 2)
                    done = QStringLiteral("%1 rows instead of 2").arg(rowCount(c));
            } else if (step == 1) {
                db::Connection c;
                c.create({created, QStringLiteral("SYSDBA"), {}, {}, 15});
                makeTable(c, {QStringLiteral("7")});
                if (rowCount(c) != 1)
                    done = QStringLiteral("%1 rows instead of 1").arg(rowCount(c));
            } else {
                const db::ServiceResult result = services.backup(params.database, backupFile);
                if (result.cancelled || QFile(backupFile).size() == 0)
                    done = QStringLiteral("no backup written");
            }
        } catch (const db::DbError &e) {
            done = e.message();
        }
        const char *names[] = {"open", "create", "backup"};
        say(QLatin1String(names[step]) + QStringLiteral(": ") + done);
        if (done != QLatin1String("ok"))
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
