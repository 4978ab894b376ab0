/*
 * Runs real shell programs through startProgram and checks what the returned handle tells of them,
 * then the file helpers and the opening of files and addresses by the desktop. Children report by
 * writing into a temporary folder, which is read once the child has ended or, when its handle was
 * dropped, once the file appears. For the desktop a FakeDesktopOpener runs a given script body,
 * and openUrl's answer is compared with how that script ended.
 */
#include "ChildArgs.h"
#include "FakeDesktopOpener.h"
#include "QtPrint.h"

#include "platform/sys/Desktop.h"
#include "platform/sys/Process.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using namespace pennant;
using pennant::test::echoArgsScript;
using pennant::test::readArgs;

namespace {

TEST(Process, ArgumentsReachTheChildExactlyAsGiven)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("args");
    // Each of these would change or split if a shell or a quoting step came between: blanks,
    // quotes, substitutions, a wildcard, a trailing backslash, a line break, letters outside
    // ASCII. The comparison at the end is of whole lists, so a lost, added or split argument fails
    // too.
    const QStringList tricky = {
        "plain",
        "with blanks inside",
        "\"double quoted\"",
        "it's single",
        "$HOME and `date` and $(id)",
        "semi;colon && pipe | > redirect",
        "back\\slash\\",
        "*.exp",
        "line\nbreak",
        QString::fromUtf8("\xc3\xa9t\xc3\xa9"),
        "/F",
        "/AUTO",
    };
    sys::ProgramHandle child = sys::startProgram("/bin/sh", {}, echoArgsScript(out) + tricky);
    ASSERT_TRUE(child.isValid());
    // The child writes the file, so it must have ended before the arguments are read back.
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_TRUE(child.exitedNormally());
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(readArgs(out), tricky);
}

TEST(Process, TheChildRunsInTheWorkingFolderAndReportsItsExitCode)
{
    QTemporaryDir dir;
    sys::ProgramHandle child = sys::startProgram("/bin/sh", dir.path(), {"-c", "pwd > here; exit 3"});
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitCode(), 3);
    QFile f(dir.filePath("here"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Both sides are made canonical because the temporary folder may lie behind a symbolic link,
    // and pwd could then print another spelling of the same place.
    EXPECT_EQ(QFileInfo(QString::fromUtf8(f.readAll()).trimmed()).canonicalFilePath(),
              QFileInfo(dir.path()).canonicalFilePath());
}

TEST(Process, AProgramThatCannotStartGivesAnEmptyHandleAndAReason)
{
    QString why;
    sys::ProgramHandle none = sys::startProgram("/nonexistent/program", {}, {}, &why);
    EXPECT_FALSE(none.isValid());
    EXPECT_FALSE(why.isEmpty());

    QTemporaryDir dir;
    // The reason from the first failure is still in why, so a non-empty text would prove nothing
    // here. The folder's name can only come from a new message.
    sys::ProgramHandle noFolder = sys::startProgram("/bin/sh", dir.filePath("missing"), {"-c", "true"}, &why);
    EXPECT_FALSE(noFolder.isValid());
    EXPECT_TRUE(why.contains("missing"));
}

TEST(Process, DroppingTheHandleLeavesTheProgramRunning)
{
    QTemporaryDir dir;
    const QString marker = dir.filePath("done");
    {
        // With sh -c the first argument after the script becomes $0, so the marker's path needs no
        // quoting inside the script. The sleep keeps the child alive past the end of this block,
        // where the handle is destroyed.
        sys::ProgramHandle child =
            sys::startProgram("/bin/sh", {}, {"-c", "sleep 0.3; echo finished > \"$0\"", marker});
        ASSERT_TRUE(child.isRunning());
    }
    QElapsedTimer waited;
    waited.start();
    // No handle is left to wait on, so the marker is polled for, up to 20 seconds on a slow
    // machine.
    while (!QFileInfo::exists(marker) && waited.elapsed() < 20000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(marker)) << "the dropped program was stopped";
}

TEST(Process, SearchPathAndFileFacts)
{
    EXPECT_TRUE(QFileInfo(FindOnSearchPath("sh")).isAbsolute());
    // A name that is not found comes back unchanged, not empty.
    EXPECT_EQ(FindOnSearchPath("no-such-program-here"), "no-such-program-here");

    QTemporaryDir dir;
    const QString file = dir.filePath("read only.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(FileOrFolderExists(file));
    EXPECT_TRUE(FileOrFolderExists(dir.path()));
    EXPECT_FALSE(FileOrFolderExists(dir.filePath("missing")));

    // Without write permission for anyone, the file is read-only. Clearing that must add the
    // owner's write permission and keep the group's read permission, not replace the whole set.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup);
    EXPECT_TRUE(ClearReadOnlyAttr(file));
    EXPECT_TRUE(QFile::permissions(file) & QFile::WriteOwner);
    EXPECT_TRUE(QFile::permissions(file) & QFile::ReadGroup);
    EXPECT_FALSE(ClearReadOnlyAttr(dir.filePath("missing")));
}

TEST(Desktop, FileNamesAndAddressesAreToldApart)
{
    struct Case {
        const char *text;
        const char *url;
    };
    const Case cases[] = {
        {"https://example.org/help", "https://example.org/help"},
        {"mailto:club@example.org", "mailto:club@example.org"},
        {"www.example.org", "http://www.example.org"},
        {"/srv/reports/a file.pdf", "file:///srv/reports/a file.pdf"},
        {"C:/Reports/x.pdf", "file:///C:/Reports/x.pdf"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sys::urlFromFileOrAddress(c.text).toString(), c.url) << c.text;
}

// The desktop's opener is asked, and its exit status is the answer: an
// opener that finds no program for the file (xdg-open's 3 and 4), fails a
// little after it started, or is killed, is a failure; one that ends well,
// or is still running after the patience (it runs the program it started
// itself), has opened it. The file goes by its whole path, an address
// encoded.
TEST(Desktop, TheOpenersExitStatusIsItsAnswer)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letters - merged.odt"));
    QFile(file).open(QIODevice::WriteOnly);
    struct Case {
        const char *what;
        const char *body;
        bool opened;
    };
    const Case cases[] = {
        {"opened", "RECORD\nexit 0", true},
        {"no program for the type", "RECORD\necho \"xdg-open: no method available\" >&2\nexit 3", false},
        {"the program failed", "exit 4", false},
        {"failed after it started", "sleep 0.3\nexit 4", false},
        {"killed", "kill -9 $$", false},
        {"still running", "RECORD\nexec sleep 5", true},
    };
    // The patience of 1500 lies between the script that fails after 0.3 seconds, which must be
    // noticed, and the one that sleeps 5, which must not be waited for. The call returns the
    // earlier value, put back at the end because the setting outlives this test.
    const int patience = sys::setOpenerPatience(1500);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        test::FakeDesktopOpener opener(QString::fromUtf8(c.body));
        EXPECT_EQ(sys::openUrl(QUrl::fromLocalFile(file)), c.opened);
        // Only bodies with RECORD write down their arguments, so the others have nothing to
        // compare.
        if (QString(c.body).contains("RECORD")) {
            EXPECT_EQ(opener.args(), file + u'\n');
        }
    }
    {
        test::FakeDesktopOpener opener(QStringLiteral("RECORD"));
        EXPECT_TRUE(sys::openUrl(QUrl(QStringLiteral("https://results.example.org/club list?id=7"))));
        EXPECT_EQ(opener.args(), "https://results.example.org/club%20list?id=7\n");
    }
    sys::setOpenerPatience(patience);
}

} // namespace
