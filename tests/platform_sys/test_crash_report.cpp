/*
 * Tests the crash reporter in two ways. Ordinary reports, the filter and the on/off switch are
 * exercised in this process, with exceptions passed as exception_ptr. Fatal errors need a process
 * that really dies, so runChild starts crash_child, takes the report's path from its output and
 * returns the wait status for the test to examine. The current reporter is process-wide state
 * reached through instance(), so reporters and suspensions are kept in nested scopes and undone in
 * reverse order.
 */
#include "platform/sys/CrashReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include "BuildPaths.h"

// POSIX leaves it to the program to declare this; runChild hands it on so the child gets the same
// environment.
extern char **environ;

using namespace pennant::sys;

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be read gives a text naming its path, so the comparison that follows
    // fails with a useful message.
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<cannot read %1>").arg(path);
    return QString::fromUtf8(f.readAll());
}

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // A failed ASSERT leaves this helper alone and not the calling test, which records the failure
    // and goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

TEST(CrashReport, AReportCarriesSubjectMessageExceptionAndCopiesOfTheAttachments)
{
    QTemporaryDir dir;
    const QString logs = dir.filePath("data/Error Logs"); // created by the report
    writeFile(dir.filePath("bootstrap.zip"), "zip bytes");
    CrashReporter reporter;
    reporter.setFolder(logs);
    reporter.setSubject("Pennantry Vantory Error Log from Riverside Netball");
    reporter.setMessage("This is an error log report.");
    // One file that exists, an empty name and a missing file. The function refers to dir, which is
    // declared before the reporter and therefore outlives it.
    reporter.setAttachments([&] { return QStringList{dir.filePath("bootstrap.zip"), QString(), dir.filePath("gone.log")}; });

    QString why;
    const QString path = reporter.report(std::make_exception_ptr(std::out_of_range("index 7 past the end")), &why);
    ASSERT_FALSE(path.isEmpty()) << why.toStdString();
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(logs).absoluteFilePath());
    const QString text = readAll(path);
    EXPECT_TRUE(text.contains("Subject: Pennantry Vantory Error Log from Riverside Netball")) << text.toStdString();
    EXPECT_TRUE(text.contains("Message: This is an error log report."));
    EXPECT_TRUE(text.contains("Exception: std::out_of_range"));
    EXPECT_TRUE(text.contains("Text: index 7 past the end"));
    EXPECT_TRUE(text.contains("Stack at the time of the report:"));

    // The attachment is copied beside the report under the report's name.
    const QString copy = QFileInfo(path).completeBaseName() + " bootstrap.zip";
    EXPECT_EQ(readAll(QDir(logs).filePath(copy)), "zip bytes");
    EXPECT_TRUE(text.contains(copy));
    EXPECT_TRUE(text.contains("gone.log (could not be copied)"));

    // A second report in the same second gets a name of its own; nothing but
    // the reports and their copies is left in the folder.
    const QString second = reporter.report(std::make_exception_ptr(42));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(second, path);
    EXPECT_TRUE(readAll(second).contains("Exception: int"));
    // Two reports and two copies of bootstrap.zip make four; the empty name and the missing file
    // add nothing. Hidden files are listed too, so a leftover temporary file would be counted.
    EXPECT_EQ(QDir(logs).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(CrashReport, AReportThatCannotBeWrittenSaysWhy)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("taken"), "a file, not a folder");
    CrashReporter reporter;
    QString why;
    // No folder has been set yet, which has to end in a reason and an empty path.
    EXPECT_TRUE(reporter.report(std::make_exception_ptr(std::runtime_error("x")), &why).isEmpty());
    EXPECT_FALSE(why.isEmpty());
    reporter.setFolder(dir.filePath("taken/Error Logs"));
    // Cleared so that the reason from the first failure cannot satisfy the check on the second.
    why.clear();
    EXPECT_TRUE(reporter.report(std::make_exception_ptr(std::runtime_error("x")), &why).isEmpty());
    EXPECT_TRUE(why.contains("taken")) << why.toStdString();
}

TEST(CrashReport, TheFilterAndTheSwitchDecideWhatIsReported)
{
    const auto refusal = std::make_exception_ptr(std::invalid_argument("no rights"));
    const auto fault = std::make_exception_ptr(std::runtime_error("access violation"));
    // Holds only if reporters from earlier tests have withdrawn themselves on destruction.
    EXPECT_EQ(CrashReporter::instance(), nullptr);
    {
        CrashReportSuspended nothingToSuspend; // no reporter: harmless
    }
    CrashReporter reporter;
    EXPECT_EQ(CrashReporter::instance(), &reporter);
    EXPECT_TRUE(reporter.wantsReport(refusal)); // no filter: everything
    // An exception_ptr does not tell its type; rethrowing it and catching by type is the standard
    // way to find out.
    reporter.setFilter([](const std::exception_ptr &e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::invalid_argument &) {
            return false;
        } catch (...) {
            return true;
        }
    });
    EXPECT_FALSE(reporter.wantsReport(refusal));
    EXPECT_TRUE(reporter.wantsReport(fault));
    // There is nothing to report in a null pointer, and rethrow_exception must not be given one,
    // so the filter cannot be asked.
    EXPECT_FALSE(reporter.wantsReport(nullptr));

    // Suspended for a scope, also one left by an exception; nested scopes
    // switch it on only at the outer end.
    try {
        CrashReportSuspended outer;
        EXPECT_FALSE(reporter.wantsReport(fault));
        {
            CrashReportSuspended inner;
            EXPECT_FALSE(reporter.isActive());
        }
        // The end of the inner scope puts back the state it found, which was off, and does not
        // simply switch reporting on.
        EXPECT_FALSE(reporter.isActive());
        throw std::runtime_error("the helper failed");
    } catch (const std::runtime_error &) {
    }
    EXPECT_TRUE(reporter.isActive());
    EXPECT_TRUE(reporter.wantsReport(fault));

    // Switched off by hand: a scope leaves it off.
    reporter.setActive(false);
    {
        // Found switched off, so it has to be left off when the scope ends.
        CrashReportSuspended scope;
    }
    EXPECT_FALSE(reporter.isActive());
}

TEST(CrashReport, ANestedReporterGivesWayToTheOneBefore)
{
    CrashReporter outer;
    {
        // The inner reporter takes over as the current one and, when destroyed, hands the place
        // back to the one it displaced, not to nobody.
        CrashReporter inner;
        EXPECT_EQ(CrashReporter::instance(), &inner);
    }
    EXPECT_EQ(CrashReporter::instance(), &outer);
}

// Runs the child; returns its wait status and its first line of output.
int runChild(const QString &folder, const char *mode, QString &firstLine)
{
    QTemporaryDir outDir;
    const QByteArray out = QFile::encodeName(outDir.filePath("out"));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's standard output, descriptor 1, to a file. Unlike a pipe, it need not be
    // drained while the child runs and can be read after its death.
    posix_spawn_file_actions_addopen(&actions, 1, out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const QByteArray program = CRASH_CHILD;
    const QByteArray folderArg = QFile::encodeName(folder);
    // posix_spawn wants pointers to non-const characters, hence the casts. The byte arrays own the
    // text and must live until the call returns.
    char *argv[] = {const_cast<char *>(program.constData()), const_cast<char *>(folderArg.constData()),
                    const_cast<char *>(mode), nullptr};
    pid_t pid = 0;
    // The error comes back as the return value and not through errno; zero means the child was
    // started.
    const int spawned = posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    // A signal arriving in this process can interrupt the wait, which is then simply repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The child prints the path and flushes it before it dies, so the line is there even after a
    // crash.
    firstLine = readAll(QString::fromLocal8Bit(out)).section('\n', 0, 0);
    return status;
}

TEST(CrashReport, AFatalErrorLeavesAReportAndTheProgramDiesOfIt)
{
    struct Case {
        const char *mode;
        int signal;
        const char *expected;
    };
    // The last two both end in SIGABRT, because std::terminate aborts by default; the expected
    // text tells them apart, as only the terminate report names the exception.
    const Case cases[] = {
        {"segv", SIGSEGV, "Fatal error: SIGSEGV"},
        {"abort", SIGABRT, "Fatal error: SIGABRT"},
        {"terminate", SIGABRT, "Exception: std::runtime_error: nobody catches this"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        QTemporaryDir dir;
        QString reportPath;
        const int status = runChild(dir.filePath("Error Logs"), c.mode, reportPath);
        ASSERT_NE(status, -1);
        // The child must die of the signal itself. A normal exit, such as its code 3 for an
        // unknown mode, would mean that the error was swallowed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        ASSERT_FALSE(reportPath.isEmpty());
        EXPECT_TRUE(QFileInfo(reportPath).fileName().startsWith("Fatal Error "));
        const QString text = readAll(reportPath);
        EXPECT_TRUE(text.contains("Program: crash_child version 1.2.3")) << text.toStdString();
        EXPECT_TRUE(text.contains("Subject: Child Error Log from Riverside"));
        EXPECT_TRUE(text.contains("Message: This is an error log report."));
        EXPECT_TRUE(text.contains(c.expected)) << text.toStdString();
        EXPECT_TRUE(text.contains(" UTC\n"));
        EXPECT_TRUE(text.contains("Stack:\n"));
        // One report, written whole: no temporary file is left.
        EXPECT_EQ(QDir(dir.filePath("Error Logs")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

} // namespace
