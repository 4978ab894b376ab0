// Brings an older database to the present shape through the upgrade lines
// of its schema conversions (the member details out of PLAYRAW, the flags
// into the one-character domain, dates and times into their types, empty
// dates cleared), as the program runs them, for the test that kills it at
// chosen moments:
//   fixup_kill_helper <program folder> <database>              runs them
//   fixup_kill_helper <program folder> <database> list         the same, writing each
//                          commit ("commit <n>: <its last statement>")
//   fixup_kill_helper <program folder> <database> kill <n>     kills itself (SIGKILL)
//                          just before its n-th commit is sent
// The program folder holds the list of upgrade lines. The commits are counted
// while the upgrade runs: this program is linked so that every commit and
// statement of the data layer called from outside it passes through the
// wrappers below. It writes "start" when the work begins and "commits <n>" and
// "took <milliseconds>" when it is done. Exit code 0 when every line ran
// without a failure; what went wrong goes to standard error.

#include "core/MaindataModule.h"
#include <platform/db/Statements.h>
#include "maintenance/Upgrade.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "maintenance/fixups/Fixups.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextStream>

#include <csignal>
#include <cstdio>

using namespace pennant;

namespace {

bool counting = false;
bool listing = false;
int killAt = -1;
int commits = 0;
QString lastStatement;

// Counts the commit about to be sent; kills the program before the chosen one.
void beforeCommit()
{
    if (counting) {
        ++commits;
        if (commits == killAt) {
            std::printf("killed before commit %d: %s\n", commits, qPrintable(lastStatement.simplified()));
            std::fflush(stdout);
            std::raise(SIGKILL);
        }
        if (listing)
            std::printf("commit %d: %s\n", commits, qPrintable(lastStatement.simplified()));
    }
}

} // namespace

// The linker sends the data layer's Transaction::commit(),
// TransactionGuard::commit() and Query::execute() here (-Wl,--wrap) and the
// originals to __real_...
extern "C" {
void __real__ZN7pennant2db11Transaction6commitEv(db::Transaction *transaction);
void __real__ZN7pennant2db16TransactionGuard6commitEv(db::TransactionGuard *guard);
qint64 __real__ZN7pennant2db5Query7executeEv(db::Query *query);

void __wrap__ZN7pennant2db11Transaction6commitEv(db::Transaction *transaction)
{
    beforeCommit();
    __real__ZN7pennant2db11Transaction6commitEv(transaction);
}

// An action under a guard (db::inAction among them) commits through the
// guard, which ends the transaction without Transaction::commit(). A nested
// guard, which leaves the commit to the outer one, counts as well: a kill
// there is a moment inside the action like any other.
void __wrap__ZN7pennant2db16TransactionGuard6commitEv(db::TransactionGuard *guard)
{
    if (guard->transaction().isActive())
        beforeCommit();
    __real__ZN7pennant2db16TransactionGuard6commitEv(guard);
}

qint64 __wrap__ZN7pennant2db5Query7executeEv(db::Query *query)
{
    lastStatement = query->sql();
    return __real__ZN7pennant2db5Query7executeEv(query);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() < 3 || (args.size() > 3 && args[3] != QLatin1String("list") && args[3] != QLatin1String("kill"))) {
        err << "usage: fixup_kill_helper <program folder> <database> [list | kill <n>]\n";
        return 2;
    }
    listing = args.size() > 3 && args[3] == QLatin1String("list");
    if (args.size() > 4 && args[3] == QLatin1String("kill"))
        killAt = args[4].toInt();

    ui::ScriptedDialogs answers;
    ui::ScopedDialogs use(answers);
    answers.answer(ui::Button::Yes, QStringLiteral("is about to be updated now"));
    bool ok = false;
    {
        TMaindataModule module;
        try {
            db::ConnectionParams params;
            params.database = args[2];
            params.user = QStringLiteral("SYSDBA");
            module.MainFIBDatabase.open(params);
            maintenance::NamedRoutines routines;
            fixups::PublishFixups(routines, [&module] {
                fixups::FixupContext context;
                context.connection = &module.MainFIBDatabase;
                return context;
            });
            maintenance::UpgradeOptions options;
            options.programFolder = args[1];
            options.bootstrapFolder = QFileInfo(args[2]).absolutePath();
            options.applicationTitle = QStringLiteral("Kill test");
            options.routines = &routines;
            options.setSweep = false;
            options.hooks.processEvents = [] {};
            maintenance::UpgradeRunner runner(options);
            std::printf("start\n");
            std::fflush(stdout);
            QElapsedTimer clock;
            clock.start();
            counting = true;
            const bool result = runner.UpgradeDatabase();
            counting = false;
            std::printf("commits %d\ntook %lld\n", commits, static_cast<long long>(clock.elapsed()));
            std::fflush(stdout);
            const int errorRows = db::scalarInt(MaindataModule().MainFIBDatabase, QStringLiteral("Select Count(*) from UpgradeErrors"));
            ok = result && runner.errorCount() == 0 && errorRows == 0;
            if (!ok)
                err << "result " << result << ", " << runner.errorCount() << " failed line(s), " << errorRows
                    << " UpgradeErrors row(s)\n";
        } catch (const std::exception &e) {
            err << e.what() << '\n';
        }
    }
    for (const ui::Question &q : answers.asked())
        if (!q.text.contains(QStringLiteral("is about to be updated now")))
            err << q.text << '\n';
    err.flush();
    return ok ? 0 : 1;
}
