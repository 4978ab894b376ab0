// Opens a database as the program's opening does first (its tidy after an
// unclean end), for the tests that end it at each step of that tidy:
//   tidy_step_helper open <database>
//        tidies and writes what it did on a line "opening: ..."
//   tidy_step_helper held <step> <database>
//        the same, watching the termination signals as the program does,
//        held at Step (one of maintenance::UncleanEndTidySteps): it writes
//        "at <step>" on a line there and waits for its standard input to
//        end (the test signals it first; where the tidy holds the signals
//        off, it goes on then).
// Exit code 0 when the tidy ran to its end; what went wrong goes to
// standard error.

#include "app/OpeningTidy.h"
#include "core/MaindataModule.h"
#include <platform/sys/TerminationSignal.h>

#include <QCoreApplication>
#include <QTextStream>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace pennant;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool held = args.size() == 4 && args[1] == QLatin1String("held");
    if (!held && !(args.size() == 3 && args[1] == QLatin1String("open"))) {
        QTextStream(stderr) << "usage: tidy_step_helper open <database> | held <step> <database>\n";
        return 2;
    }
    const sys::TerminationSignal termination;
    TMaindataModule module;
    try {
        db::ConnectionParams params;
        params.database = args.last();
        params.user = QStringLiteral("SYSDBA");
        module.MainFIBDatabase.open(params);
        maintenance::UncleanEndTidyHooks hooks;
        if (held) {
            const QString step = args[2];
            hooks.atStep = [step](const QString &at) {
                if (at != step)
                    return;
                std::printf("at %s\n", qPrintable(at));
                std::fflush(stdout);
                // Until the test has signalled and closed standard input: a
                // signal the tidy holds off lets this go on only then.
                char buffer[64];
                while (::read(STDIN_FILENO, buffer, sizeof buffer) != 0 && errno != EBADF) {
                }
            };
        }
        OpeningTidy tidy;
        tidy.unclean = TidyUncleanEndAtOpening(module.MainFIBDatabase, hooks);
        std::printf("opening: %s\n", qPrintable(tidy.summary()));
        std::fflush(stdout);
        return tidy.unclean.failure.isEmpty() ? 0 : 1;
    } catch (const std::exception &e) {
        QTextStream(stderr) << e.what() << '\n';
        return 1;
    }
}
