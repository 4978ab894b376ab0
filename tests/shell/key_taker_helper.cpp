// Takes keys from one IDCTRL counter through NextTableID, for the test that
// runs several of these at once against one server:
//   key_taker_helper <database location> <user> <password> <counter> <count>
// It connects, writes "ready" on a line of its own and waits for a line on
// standard input (so that all helpers start together), then takes Count
// values and writes each on a line of its own ("Error" and the failure when
// NextTableID raised); the slowest take goes to standard error. Exit code 0 when every
// value was taken; a connection failure goes to standard error with exit
// code 1.

#include "platform/dialogs/ScriptedDialogs.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaType>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

using namespace pennant;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool countOk = false;
    const int count = args.size() == 6 ? args[5].toInt(&countOk) : 0;
    if (!countOk || count < 0) {
        QTextStream(stderr) << "usage: key_taker_helper <database> <user> <password> <counter> <count>\n";
        return 2;
    }
    ui::ScriptedDialogs answers;
    ui::ScopedDialogs use(answers);
    TMaindataModule module;
    try {
        module.MainFIBDatabase.open({args[1], args[2], args[3], {}, 15});
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);

    int errors = 0;
    qint64 slowest = 0;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer took;
        took.start();
        try {
            const QVariant v = NextTableID(args[4], true);
            std::printf("%lld\n", v.toLongLong());
        } catch (const db::DbError &e) {
            ++errors;
            std::printf("Error %s\n", qPrintable(e.message().simplified()));
        }
        slowest = qMax(slowest, took.elapsed());
    }
    std::fflush(stdout);
    QTextStream(stderr) << "slowest take: " << slowest << " ms\n";
    return errors == 0 ? 0 : 3;
}
