// A child program for the crash-report tests: installs the fatal handlers of
// a crash reporter writing into the folder given, prints the report's path,
// then dies the way it is asked to.
//
//   crash_child <folder> segv|abort|terminate

#include "platform/sys/CrashReport.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/resource.h>

// The deliberate fault, kept from the undefined-behaviour sanitizer (which
// would end the program itself instead of letting the fault happen).
__attribute__((no_sanitize("undefined"))) static void writeNowhere()
{
    volatile int *nowhere = nullptr;
    *nowhere = 1;
}

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    // No core file is left behind by a test.
    rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("crash_child"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    pennant::sys::CrashReporter reporter;
    reporter.setFolder(QString::fromLocal8Bit(argv[1]));
    reporter.setSubject(QStringLiteral("Child Error Log from Riverside"));
    reporter.setMessage(QStringLiteral("This is an error log report."));
    reporter.installFatalHandlers();
    std::printf("%s\n", reporter.fatalReportPath().toLocal8Bit().constData());
    std::fflush(stdout);
    const char *mode = argv[2];
    if (std::strcmp(mode, "segv") == 0) {
        writeNowhere();
    } else if (std::strcmp(mode, "abort") == 0) {
        std::abort();
    } else if (std::strcmp(mode, "terminate") == 0) {
        // As when an exception leaves a function that must not throw.
        try {
            throw std::runtime_error("nobody catches this");
        } catch (...) {
            std::terminate();
        }
    }
    return 3;
}
