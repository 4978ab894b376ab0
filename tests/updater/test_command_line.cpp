/*
 * Checks how the updater reads its command line and how it tells that a process has ended. A raw
 * line goes through splitCommandLine() and a ready list through normaliseArguments(); both drop
 * empty arguments before readArguments() takes the rest by position, so a blank one shifts all
 * that follow. The last test asks about real processes: this one and a short sleep.
 */
#include "updater/CommandLine.h"
#include "updater/UpdaterRun.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace pennant::updater;

TEST(UpdaterCommandLine, SplittingRules)
{
    struct Case
    {
        QString line;
        QStringList args;
    } cases[] = {
        {R"("C:\Prog\Renewly.exe" 1234 "C:\App\updates\a.zip,C:\App\updates\b.zip" "C:\App\" "Pennantry" "None" "C:\App\pennantIB.exe" "FR")",
         {R"(C:\Prog\Renewly.exe)", "1234", R"(C:\App\updates\a.zip,C:\App\updates\b.zip)", R"(C:\App\)", "Pennantry",
          "None", R"(C:\App\pennantIB.exe)", "FR"}},
        // an empty quoted argument does not count: the later ones move up
        {R"("a" "" "c")", {"a", "c"}},
        {R"(1 "x" "" "" "y")", {"1", "x", "y"}},
        {R"(""abc)", {"abc"}},
        {R"("""")", {}},
        // quotes switch quoted reading on and off anywhere in an argument
        {R"(one" two "three four)", {"one two three", "four"}},
        {R"("My Files\App"\ next)", {R"(My Files\App\)", "next"}},
        {"  \t lead  and\ttabs ", {"lead", "and", "tabs"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line.toStdString();

    // 5000 characters exceed the limit, so the argument is cut rather than refused, and b still
    // arrives after it. The last check has 4096 written out, so a change of kMaxArgumentLength
    // must be made there too.
    const QString longArg(5000, QChar('x'));
    const QStringList cut = splitCommandLine("\"" + longArg + "\" b");
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0].size(), kMaxArgumentLength);
    EXPECT_EQ(normaliseArguments({"a", "", longArg, "", "b"}), QStringList({"a", QString(4096, 'x'), "b"}));
}

TEST(UpdaterCommandLine, SevenPositionalArguments)
{
    UpdaterArguments a = readArguments(splitCommandLine(
        R"(1234 "/opt/app/updates/a.zip,/opt/app/updates/b zip.zip" "/opt/app/" "Pennantry" "None" "/opt/app/pennantIB" "FR" "extra")"));
    EXPECT_EQ(a.processId, 1234);
    EXPECT_EQ(a.archives(), QStringList({"/opt/app/updates/a.zip", "/opt/app/updates/b zip.zip"}));
    EXPECT_EQ(a.targetFolder, "/opt/app/");
    EXPECT_EQ(a.installName, "");
    EXPECT_EQ(a.applicationName, "Pennantry");
    EXPECT_EQ(a.pictureFile, "None");
    EXPECT_EQ(a.program, "/opt/app/pennantIB");
    EXPECT_EQ(a.programArgument, "FR");

    // an empty picture argument moves the program into its place
    a = readArguments(normaliseArguments({"1234", "a.zip", "/opt/app/", "Pennantry", "", "/opt/app/pennantIB", "FR"}));
    EXPECT_EQ(a.pictureFile, "/opt/app/pennantIB");
    EXPECT_EQ(a.program, "FR");
    EXPECT_EQ(a.programArgument, "");

    // What follows the last slash or backslash is the install name. A path that ends in a
    // separator has none, and a bare name has no folder.
    struct Target
    {
        const char *arg, *folder, *install;
    } targets[] = {
        {R"(C:\App\)", R"(C:\App\)", ""},
        {R"(C:\App\prog.exe)", R"(C:\App\)", "prog.exe"},
        {"/opt/app/prog", "/opt/app/", "prog"},
        {"prog", "", "prog"},
    };
    for (const Target &t : targets) {
        a = readArguments({"1", "a.zip", t.arg});
        EXPECT_EQ(a.targetFolder, QString::fromLatin1(t.folder)) << t.arg;
        EXPECT_EQ(a.installName, QString::fromLatin1(t.install)) << t.arg;
    }

    // An id must be all digits, above zero and small enough to fit; 12x is refused whole, not read
    // as 12. The text is kept even when no id comes of it.
    for (const char *bad : {"", "abc", "12x", "-5", "0", "+7", "99999999999999999999"}) {
        a = readArguments({bad});
        EXPECT_FALSE(a.processId.has_value()) << bad;
        EXPECT_EQ(a.processIdText, QString::fromLatin1(bad));
    }
    a = readArguments({});
    EXPECT_TRUE(a.archiveList.isEmpty());
    EXPECT_TRUE(a.program.isEmpty());
}

TEST(UpdaterCommandLine, ResourceLocaleIsTheFirstLocaleLikeArgument)
{
    EXPECT_EQ(pickResourceLocale({"1234", "a.zip", "/opt/app/", "Pennantry", "None", "/opt/app/pennantIB", "FR"}), "fr");
    // A leading dash or slash is not stripped, so -es and /de do not count, and xx shows that two
    // letters alone are not enough. EN_au matches first and comes back in lower case.
    EXPECT_EQ(pickResourceLocale({"-es", "/de", "xx", "EN_au", "fr"}), "en_au");
    EXPECT_EQ(pickResourceLocale({"1234", "None", "ENG", "e"}), "");
    EXPECT_EQ(pickResourceLocale({}), "");
}

TEST(UpdaterProcess, ClosedMeansItCanNoLongerBeReached)
{
    EXPECT_TRUE(isProcessClosed(std::nullopt));
    EXPECT_TRUE(isProcessClosed(0));
    EXPECT_TRUE(isProcessClosed(-1));
    EXPECT_FALSE(isProcessClosed(QCoreApplication::applicationPid()));

    QProcess child;
    child.start("sleep", {"0.3"});
    ASSERT_TRUE(child.waitForStarted());
    const qint64 pid = child.processId();
    EXPECT_FALSE(isProcessClosed(pid));
    // ended, whether or not it has been collected yet
    QDeadlineTimer deadline(20000);
    while (!isProcessClosed(pid) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(isProcessClosed(pid));
    // The polling loop runs no events, so QProcess takes note of the end only in this call. The
    // answer must be the same before and after it.
    child.waitForFinished();
    EXPECT_TRUE(isProcessClosed(pid));
}
