#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <unistd.h>
#include <utility>
#include "BuildPaths.h"

// A test program built with PENNANT_TEST_PROGRAM_APPLICATION runs on the
// program's own application object (exceptions that escape an event handler
// reach its error reporting, as in the program); the others on a plain one.
#ifdef PENNANT_TEST_PROGRAM_APPLICATION
#include "platform/ui/Application.h"
using TestApplication = pennant::ui::TApplication;
#else
using TestApplication = QApplication;
#endif

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt warns on standard output when there is no runtime folder, and test
    // discovery would read the warning as a test name.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/runtime-%1").arg(getuid());
        QDir().mkpath(dir);
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    // Where the build put things, unless the caller says otherwise.
    for (const auto &[name, value] : {std::pair{"PENNANT_SOURCE_DIR", PENNANT_DEFAULT_SOURCE_DIR},
                                      std::pair{"PENNANT_BINARY_DIR", PENNANT_DEFAULT_BINARY_DIR},
                                      std::pair{"PENNANT_TEMPLATE_DB", PENNANT_DEFAULT_TEMPLATE_DB}})
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, value);
    // Scanners and cameras: none, unless a test lists its own (SANE would
    // otherwise look for devices on the local network).
    if (qEnvironmentVariableIsEmpty("SANE_CONFIG_DIR")) {
        const QString dir = QDir::tempPath() + QStringLiteral("/pennant-sane-%1").arg(getuid());
        QDir().mkpath(dir);
        QFile none(dir + QStringLiteral("/dll.conf"));
        if (none.open(QIODevice::WriteOnly | QIODevice::Truncate))
            none.close();
        qputenv("SANE_CONFIG_DIR", dir.toLocal8Bit());
    }
    TestApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
