// Runs one backup or restore through the backup window's work, for the test
// that kills it at random moments:
//   backup_kill_helper backup  <database> <backup file>
//   backup_kill_helper restore <database> <backup file>
// It first starts the database engine (by opening the database once), then
// writes "start" on a line of its own and runs the operation, then writes
// "took <milliseconds>". Exit code 0 when the operation succeeded; the
// messages it would have shown go to standard error.

#include "maintenance/BackupRestore.h"
#include "platform/db/Connection.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <cstdio>

using namespace pennant;
using namespace pennant::maintenance;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[1] != QLatin1String("backup") && args[1] != QLatin1String("restore"))) {
        QTextStream(stderr) << "usage: backup_kill_helper backup|restore <database> <backup file>\n";
        return 2;
    }
    ui::ScriptedDialogs answers;
    ui::ScopedDialogs use(answers);
    BackupLocation location;
    location.Location = args[2];
    location.Description = QStringLiteral("Kill test");
    BackupEnvironment env;
    env.adminUser = QStringLiteral("SYSDBA");
    env.restorePageSize = 8192;
    BackupRestoreIB work(location, env);
    bool ok = false;
    try {
        {
            db::Connection warmUp;
            warmUp.open({args[2], env.adminUser, {}, {}, 15});
        }
        std::printf("start\n");
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        if (args[1] == QLatin1String("backup")) {
            QString zip;
            ok = work.runBackup(args[2], args[3], zip, false, FolderOf(args[3]));
        } else {
            work.Quiet = true;
            ok = work.restore(args[2], args[3]);
        }
        std::printf("took %lld\n", static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
    }
    for (const ui::Question &q : answers.asked())
        QTextStream(stderr) << q.text << '\n';
    return ok ? 0 : 1;
}
