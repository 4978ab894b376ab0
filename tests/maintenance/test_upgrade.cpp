// The upgrade and bootstrap runners on real database files: script lines,
// their log, UpgradeErrors, BUILT_TO, the questions asked, the bootstrap
// file's single run, the error viewer's bootstrap file, and the template the
// build makes with the same runner.

#include "TestDatabase.h"

#include "maintenance/SchemaMaintenance.h"
#include "maintenance/Upgrade.h"
#include "maintenance/forms/UpgradeErrorForm.h"
#include "platform/archive/Zip.h"
#include "platform/db/DbError.h"
#include "platform/db/Statements.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "core/EPYCException.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include <TestSql.h>
#include "../support/LogCapture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPair>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::maintenance;
using ui::Button;

namespace {

// The test's environment may lack the template's name (as when CTest runs
// it): the build's template is the one to copy.
const bool kTemplateNamed = [] {
    if (qEnvironmentVariableIsEmpty("PENNANT_TEMPLATE_DB"))
        qputenv("PENNANT_TEMPLATE_DB", QByteArrayLiteral(PENNANT_TEST_TEMPLATE_DB));
    return true;
}();

// What the runner showed in the wait window.
struct RecordedProgress : UpgradeProgress
{
    QString label1, label2;
    int minimum = -1, maximum = -1, position = -1;
    int shown = 0, closed = 0;
    void setFirstLine(const QString &t) override { label1 = t; }
    void setSecondLine(const QString &t) override { label2 = t; }
    void showProgressBar(int mn, int mx) override { minimum = mn; maximum = mx; }
    void setProgressPosition(int p) override { position = p; }
    void show() override { ++shown; }
    void bringToFront() override {}
    void close() override { ++closed; }
};

void writeFile(const QString &path, const QString &text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    f.write(text.toUtf8());
}

QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

int intValue(const QString &sql)
{
    return test::scalar(MaindataModule().MainFIBDatabase, sql).toInt();
}

class UpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        module.MainFIBDatabase.open(database.params());
        test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update VERSIONIB Set BUILT_TO=500"));
        test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update IDCtrl Set Upgrading='F'"));
        test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Create table RUNS (N integer)"));
    }

    UpgradeOptions options()
    {
        UpgradeOptions o;
        o.programFolder = program.path();
        o.bootstrapFolder = database.folder();
        o.applicationTitle = QStringLiteral("Pennant");
        o.progress = &progress;
        o.routines = &routines;
        o.supportAddress = QStringLiteral("support@example.org");
        return o;
    }

    void writeList(const QStringList &lines) { writeFile(program.filePath(QStringLiteral("primerlistIB.cfg")), lines.join('\n') + '\n'); }
    int builtTo() { return ReadBuiltTo(); }
    int errorRows() { return intValue(QStringLiteral("Select Count(*) from UpgradeErrors")); }
    QString upgrading() { return test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select Upgrading from IDCtrl")).toString(); }
    QString log() { return readFile(program.filePath(QStringLiteral("bootstrap.log"))); }
    QList<int> runs()
    {
        QList<int> out;
        db::Transaction tr(module.MainFIBDatabase);
        db::Query q(tr, QStringLiteral("select N from RUNS order by N"));
        for (q.open(); !q.eof(); q.next())
            out << q.asInt(0);
        return out;
    }

    test::TestDatabase database{test::TestDatabase::Kind::Template};
    test::TempDir program;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
    RecordedProgress progress;
    NamedRoutines routines;
};

TEST_F(UpgradeTest, AFailedLineIsRecordedAndTheRunStopsBeforeIt)
{
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)"), QStringLiteral("502,Y,Insert into NOSUCHTABLE values (1)"),
               QStringLiteral("503,Y,Insert into RUNS values (503)")});
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Insert into UpgradeErrors (LineNo, SQLText, Linecode) values (503, 'old', 'Y')"));
    dialogs.answer(Button::Yes, QStringLiteral("There are 3 update(s) to be done"));
    dialogs.answer(Button::No, QStringLiteral("1 line(s) had errors"));

    UpgradeRunner runner(options());
    EXPECT_TRUE(runner.UpgradeDatabase());

    EXPECT_EQ(dialogs.pending(), 0);
    // The level stays before the failed line; nothing after it ran.
    EXPECT_EQ(builtTo(), 501);
    EXPECT_EQ(runner.errorCount(), 1);
    EXPECT_EQ(runs(), (QList<int>{501}));
    // A row for 502; the old failure of 503 stays until 503 succeeds.
    EXPECT_EQ(errorRows(), 2);
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select Linecode from UpgradeErrors where LineNo=502")).toString(), QStringLiteral("Y"));
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select SQLText from UpgradeErrors where LineNo=502")).toString(),
              QStringLiteral("Insert into NOSUCHTABLE values (1)"));
    EXPECT_TRUE(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select ErrorMessage from UpgradeErrors where LineNo=502"))
                    .toString()
                    .contains(QStringLiteral("NOSUCHTABLE")));
    EXPECT_EQ(upgrading(), QStringLiteral("F"));

    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral(" Processed line: 501,Insert into RUNS values (501)\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral(" Exception occurred bootstrapping: 502,Insert into NOSUCHTABLE values (1).  Error returned was: ")));
    EXPECT_EQ(progress.label1, QStringLiteral("Updating Pennant, please wait"));
    EXPECT_EQ(progress.label2, QStringLiteral("Processing line number 502"));
    EXPECT_EQ(progress.maximum, 3);
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(DatabaseSweepInterval(module.MainFIBDatabase), 20000);

    // Mended, the next start does the failed line and the rest; their rows go.
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)"), QStringLiteral("502,Y,Insert into RUNS values (502)"),
               QStringLiteral("503,Y,Insert into RUNS values (503)")});
    dialogs.answer(Button::Yes, QStringLiteral("There are 2 update(s) to be done"));
    UpgradeRunner again(options());
    EXPECT_TRUE(again.UpgradeDatabase());
    EXPECT_EQ(again.errorCount(), 0);
    EXPECT_EQ(builtTo(), 503);
    EXPECT_EQ(runs(), (QList<int>{501, 502, 503}));
    EXPECT_EQ(errorRows(), 0);
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(UpgradeTest, ToleratedLastLineAndSkippedLastLine)
{
    // A failing N line at the end: no row, no error, BUILT_TO at its number.
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)"), QStringLiteral("502,N,Insert into NOSUCHTABLE values (1)")});
    dialogs.answer(Button::Yes, QStringLiteral("There are 2 update(s)"));
    UpgradeRunner runner(options());
    EXPECT_TRUE(runner.UpgradeDatabase());
    EXPECT_EQ(runner.errorCount(), 0);
    EXPECT_EQ(errorRows(), 0);
    EXPECT_EQ(builtTo(), 502);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.asked().size(), 1);  // no problem report

    // An X line at the end: BUILT_TO stays below the target and the question comes again.
    writeList({QStringLiteral("503,Y,Insert into RUNS values (503)"), QStringLiteral("504,X,anything at all")});
    dialogs.answer(Button::Yes, QStringLiteral("There are 2 update(s)"));
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(builtTo(), 503);
    dialogs.answer(Button::No, QStringLiteral("There are 1 update(s)"));
    EXPECT_FALSE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(runs(), (QList<int>{501, 503}));
}

TEST_F(UpgradeTest, AMarkThatCannotBeReadStopsTheRunInsteadOfReadingAsNotUpgrading)
{
    // The run's mark cannot be read: the run stops with the failure before
    // any line, where it used to take that for "no run was cut off" and go on.
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)")});
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Alter table IDCtrl drop Upgrading"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Alter table IDCtrl add Upgrading computed by (1/0)"));
    UpgradeOptions o = options();
    o.interactive = false;
    EXPECT_THROW(UpgradeRunner(o).UpgradeDatabase(), db::DbError);
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_EQ(builtTo(), 500);
}

TEST_F(UpgradeTest, QuestionCountsTheLevelsNotTheLines)
{
    writeList({QStringLiteral("505,Y,Insert into RUNS values (505)"), QStringLiteral("520,Y,Insert into RUNS values (520)")});
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update IDCtrl Set Upgrading='T'"));
    dialogs.answer(Button::No);
    EXPECT_FALSE(UpgradeRunner(options()).UpgradeDatabase());
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text,
              QStringLiteral("This Pennant data is about to be updated now. There are 20 update(s) to be done. Do you wish to proceed now?"));
    EXPECT_EQ(dialogs.asked().at(0).icon, ui::Icon::Warning);
    EXPECT_EQ(builtTo(), 500);
    EXPECT_TRUE(runs().isEmpty());
    EXPECT_EQ(upgrading(), QStringLiteral("F"));

    // Already at the level: nothing asked, true, Upgrading 'F', sweep interval 20000.
    dialogs.clear();
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update VERSIONIB Set BUILT_TO=520"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update IDCtrl Set Upgrading='T'"));
    (void)SetDatabaseSweepInterval({}, database.path(), 0);
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(progress.shown, 0);
    EXPECT_EQ(upgrading(), QStringLiteral("F"));
    EXPECT_EQ(DatabaseSweepInterval(module.MainFIBDatabase), 20000);

    // No list file: false, nothing asked.
    QFile::remove(program.filePath(QStringLiteral("primerlistIB.cfg")));
    EXPECT_FALSE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(UpgradeTest, RoutinesAndScriptFilesByName)
{
    int fixed = 0;
    routines.add(QStringLiteral("FixClubNames"), [&] { ++fixed; });
    writeFile(program.filePath(QStringLiteral("procs.sql")),
              QStringLiteral("/* a procedure; its body holds ';' */\n"
                             "SET TERM ^ ;\n"
                             "CREATE PROCEDURE ADD_RUN (N INTEGER) AS\n"
                             "BEGIN\n"
                             "  INSERT INTO RUNS VALUES (:N); -- a comment; with a terminator\n"
                             "END^\n"
                             "SET TERM ; ^\n"
                             "EXECUTE PROCEDURE ADD_RUN(1);\n"
                             "COMMIT;\n"));
    writeList({QStringLiteral("501,R,fixclubnames"), QStringLiteral("502,S,procs"),
               QStringLiteral("503,Y,Execute procedure ADD_RUN(503)"), QStringLiteral("504,R,NoSuchFixUp")});
    dialogs.answer(Button::Yes);
    dialogs.answer(Button::No, QStringLiteral("1 line(s) had errors"));
    UpgradeRunner runner(options());
    EXPECT_TRUE(runner.UpgradeDatabase());
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(runs(), (QList<int>{1, 503}));
    EXPECT_EQ(builtTo(), 503);  // the failed last line does not raise the level
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select ErrorMessage from UpgradeErrors where LineNo=504")).toString(),
              QStringLiteral("Cannot find procedure NoSuchFixUp"));
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select Linecode from UpgradeErrors where LineNo=504")).toString(), QStringLiteral("R"));

    // A script file that is not there.
    writeList({QStringLiteral("501,R,fixclubnames"), QStringLiteral("502,S,procs"),
               QStringLiteral("503,Y,Execute procedure ADD_RUN(503)"), QStringLiteral("505,S,missing")});
    dialogs.answer(Button::Yes);
    dialogs.answer(Button::No, QStringLiteral("1 line(s) had errors"));
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(builtTo(), 503);
    const QString missing = test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select ErrorMessage from UpgradeErrors where LineNo=505")).toString();
    EXPECT_TRUE(missing.startsWith(QStringLiteral("Script file "))) << qPrintable(missing);
    EXPECT_TRUE(missing.endsWith(QStringLiteral("missing.sql is not available"))) << qPrintable(missing);

    // The program's own list.
    EXPECT_THROW(RunNamedRoutine(QStringLiteral("NoSuchFixUp")), EPYCException);
    try {
        RunNamedRoutine(QStringLiteral("NoSuchFixUp"));
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot find procedure NoSuchFixUp"));
    }
}

TEST_F(UpgradeTest, ForceFlagRunsEveryLineAgain)
{
    struct Case { QStringList args; bool force; };
    for (const Case &c : {Case{{QStringLiteral("/b=T")}, true}, Case{{QStringLiteral("/B=y")}, true},
                          Case{{QStringLiteral("/b=Yes"), QStringLiteral("/x")}, true}, Case{{QStringLiteral("/b=N")}, false},
                          Case{{QStringLiteral("/b=")}, false}, Case{{}, false}})
        EXPECT_EQ(UpgradeForceFlag(c.args), c.force) << qPrintable(c.args.join(' '));

    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update VERSIONIB Set BUILT_TO=502"));
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)"), QStringLiteral("502,Y,Insert into NOSUCHTABLE values (1)"),
               QStringLiteral("503,Y,Insert into RUNS values (503)")});
    UpgradeOptions o = options();
    o.forceAll = true;
    dialogs.answer(Button::Yes, QStringLiteral("There are 1 update(s)"));
    UpgradeRunner runner(o);
    EXPECT_TRUE(runner.UpgradeDatabase());
    EXPECT_EQ(runs(), (QList<int>{501, 503}));
    EXPECT_EQ(runner.errorCount(), 0);  // 502 is at or below BUILT_TO: recorded, not counted
    EXPECT_EQ(errorRows(), 1);
    EXPECT_EQ(builtTo(), 503);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.asked().size(), 1);

    // Nothing pending: the switch changes nothing.
    EXPECT_TRUE(UpgradeRunner(o).UpgradeDatabase());
    EXPECT_EQ(runs(), (QList<int>{501, 503}));
    EXPECT_EQ(dialogs.asked().size(), 1);
}

TEST_F(UpgradeTest, BadInputEndsTheRunCleanly)
{
    // A line without a number: the lines before it stay applied, the rest never runs.
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)"), QStringLiteral("oops,Y,Insert into RUNS values (0)"),
               QStringLiteral("503,Y,Insert into RUNS values (503)")});
    dialogs.answer(Button::Yes);
    try {
        UpgradeRunner(options()).UpgradeDatabase();
        ADD_FAILURE() << "no error";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Line 2 of primerlistIB.cfg does not start with a line number: \"oops,Y,Insert into RUNS values (0)\""));
    }
    EXPECT_EQ(runs(), (QList<int>{501}));
    EXPECT_EQ(builtTo(), 501);
    EXPECT_EQ(upgrading(), QStringLiteral("F"));
    EXPECT_EQ(progress.closed, 1);
    EXPECT_EQ(DatabaseSweepInterval(module.MainFIBDatabase), 20000);

    // A last line without a number: nothing runs at all.
    dialogs.clear();
    writeList({QStringLiteral("502,Y,Insert into RUNS values (502)"), QString()});
    EXPECT_THROW(UpgradeRunner(options()).UpgradeDatabase(), EPYCException);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(runs(), (QList<int>{501}));

    // A script whose second statement fails: its first statement is undone too.
    writeFile(program.filePath(QStringLiteral("half.sql")),
              QStringLiteral("Insert into RUNS values (7);\nInsert into NOSUCHTABLE values (8);\n"));
    writeList({QStringLiteral("502,S,half")});
    dialogs.answer(Button::Yes).answer(Button::No, QStringLiteral("had errors"));
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(runs(), (QList<int>{501}));
    EXPECT_EQ(builtTo(), 501);
    const QString message = test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select ErrorMessage from UpgradeErrors where LineNo=502")).toString();
    EXPECT_TRUE(message.contains(QStringLiteral("NOSUCHTABLE"))) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("Line 2 of half.sql"))) << qPrintable(message);
}

TEST_F(UpgradeTest, ActiveUsersStopTheUpgrade)
{
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)")});
    EXPECT_EQ(ActiveUserCount(module.MainFIBDatabase), 1);
    db::Connection other;
    other.open(database.params());
    EXPECT_EQ(ActiveUserCount(module.MainFIBDatabase), 2);
    // The runner shows no box: it hands the refusal to the window that ran it.
    UpgradeRunner runner(options());
    EXPECT_FALSE(runner.UpgradeDatabase());
    EXPECT_TRUE(dialogs.asked().isEmpty());
    ASSERT_EQ(runner.refusals().size(), 1);
    EXPECT_EQ(runner.refusals().at(0),
              QStringLiteral("The data has updates that need to be done but this should only be attempted if there is only "
                             "one active user of the software. There currently appears to be 2 running Pennant. Please ask "
                             "all other users to log out and then try again."));
    EXPECT_EQ(builtTo(), 500);
}

// The engine's automatic sweep attaches under the user name SWEEPER, not as
// one of its system attachments (at sweep interval 1 right after a kill the
// upgrade's first transaction starts it): it is no other user, and the
// upgrade runs. Here an attachment under that name stands in for it.
TEST_F(UpgradeTest, TheEnginesSweepIsNoOtherUser)
{
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)")});
    db::ConnectionParams asTheSweep = database.params();
    asTheSweep.user = QStringLiteral("SWEEPER");
    asTheSweep.password.clear();
    db::Connection sweep;
    sweep.open(asTheSweep);
    EXPECT_EQ(ActiveUserCount(module.MainFIBDatabase), 1);
    dialogs.answer(Button::Yes, QStringLiteral("There are 1 update(s)"));
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(runs(), (QList<int>{501}));
    EXPECT_EQ(builtTo(), 501);
}

// A new database gets the table of recorded failures from the list's first
// lines: a line that runs before the table exists has no failures to
// remove, and the run says nothing about removing them.
TEST_F(UpgradeTest, ALineRunBeforeTheTableOfFailuresExistsRemovesNoneAndSaysNothing)
{
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Drop table UpgradeErrors"));
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)")});
    dialogs.answer(Button::Yes, QStringLiteral("There are 1 update(s)"));
    test::LogCapture warnings("default");
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(runs(), (QList<int>{501}));
    EXPECT_EQ(warnings.lines().filter(QStringLiteral("could not be removed")).join(QLatin1Char('\n')).toStdString(),
              std::string());
}

// The opening's check for an unclean end: a failed read of the engine's
// figures is reported (the opening goes on), never taken for "nothing left".
TEST_F(UpgradeTest, AnUncleanEndCheckThatCannotReadIsReportedNotTakenForACleanEnd)
{
    EXPECT_TRUE(TidyAfterUncleanEnd(module.MainFIBDatabase).failure.isEmpty());

    db::Connection unreadable;  // never opened: every read of it fails
    EXPECT_THROW((void)UncleanEndLeftoversRemain(unreadable), db::DbError);
    const UncleanEndTidy tidy = TidyAfterUncleanEnd(unreadable);
    EXPECT_FALSE(tidy.found);
    EXPECT_FALSE(tidy.swept);
    EXPECT_FALSE(tidy.mended);
    EXPECT_FALSE(tidy.failure.isEmpty());
}

TEST_F(UpgradeTest, ProblemReportZipsTheLogAndUsesTheMailHook)
{
    writeFile(program.filePath(QStringLiteral("bootstrap.log")), QStringLiteral("12:00:00 01/01/2026 a line\n"));
    // Without the e-mail subsystem: the user is told so.
    dialogs.answer(Button::Yes, QStringLiteral("The Pennant Upgrade did not appear to complete successfully.\nThis may lead to "
                                               "inconsistency in your data or problems with the program.\n4 line(s) had errors\n"
                                               "Would you like to email the error report to Kestrelby Support?"));
    UpgradeRunner(options()).ReportUpgradeProblems(4);
    ASSERT_EQ(dialogs.asked().size(), 3);
    EXPECT_TRUE(dialogs.asked().at(1).text.startsWith(QStringLiteral("Please make sure you are connected to the Internet")));
    EXPECT_TRUE(dialogs.asked().at(2).text.contains(QStringLiteral("E-mail is not available in this build")));
    archive::ZipReader zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.open(program.filePath(QStringLiteral("bootstrap.zip")), &error)) << qPrintable(error.text());
    QByteArray data;
    ASSERT_TRUE(zip.read(zip.findByBaseName(QStringLiteral("bootstrap.log")), &data, &error));
    EXPECT_EQ(data, QByteArray("12:00:00 01/01/2026 a line\n"));
    zip.close();

    // With the message editor wired in.
    UpgradeOptions o = options();
    SupportMessage sent;
    o.hooks.openMessageEditor = [&](const SupportMessage &m) { sent = m; };
    dialogs.clear();
    dialogs.answer(Button::Yes);
    UpgradeRunner(o).ReportUpgradeProblems(1);
    EXPECT_EQ(sent.subject, QStringLiteral("Pennant Upgrade Problems"));
    EXPECT_EQ(sent.to, QStringLiteral("support@example.org"));
    EXPECT_EQ(sent.attachments, QStringList{program.filePath(QStringLiteral("bootstrap.zip"))});

    // Declined: nothing more.
    dialogs.clear();
    dialogs.answer(Button::No);
    UpgradeRunner(o).ReportUpgradeProblems(1);
    EXPECT_EQ(dialogs.asked().size(), 1);
}

TEST_F(UpgradeTest, BootstrapFileRunsOnceAndSkipsLAndBlankLines)
{
    const QString cfg = QDir(database.folder()).filePath(QStringLiteral("specstrap.cfg"));
    const QString bak = QDir(database.folder()).filePath(QStringLiteral("specstrap.bak"));
    writeFile(bak, QStringLiteral("old"));
    QFile::setPermissions(bak, QFile::ReadOwner);
    writeFile(cfg, QStringLiteral("\n601,Y,Insert into RUNS values (601)\n   \n602,L,Insert into RUNS values (602)\n"
                                  "603,N,Insert into RUNS values (603)\n604,Y,Insert into NOSUCHTABLE values (1)\n\n"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Insert into UpgradeErrors (LineNo, SQLText, Linecode) values (601, 'Insert into RUNS values (601)', 'Y')"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Insert into UpgradeErrors (LineNo, SQLText, Linecode) values (601, 'another text', 'Y')"));

    // Declined: the file stays for the next opening.
    dialogs.answer(Button::No, QStringLiteral("specialised update file"));
    EXPECT_FALSE(UpgradeRunner(options()).BootstrapDatabase());
    EXPECT_TRUE(QFileInfo::exists(cfg));

    dialogs.answer(Button::Yes, QStringLiteral("specialised update file"));
    dialogs.answer(Button::No, QStringLiteral("1 line(s) had errors"));
    UpgradeRunner runner(options());
    EXPECT_TRUE(runner.BootstrapDatabase());
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(runner.errorCount(), 1);
    EXPECT_EQ(runs(), (QList<int>{601, 603}));
    EXPECT_FALSE(QFileInfo::exists(cfg));
    EXPECT_TRUE(readFile(bak).contains(QStringLiteral("601,Y,")));
    // The succeeded line's old failure with the same text went; the other stayed.
    EXPECT_EQ(intValue(QStringLiteral("Select Count(*) from UpgradeErrors where LineNo=601")), 1);
    EXPECT_EQ(intValue(QStringLiteral("Select Count(*) from UpgradeErrors where LineNo=604")), 1);
    EXPECT_EQ(builtTo(), 500);  // no version check here
    EXPECT_EQ(upgrading(), QStringLiteral("F"));

    // No file: nothing asked.
    dialogs.clear();
    EXPECT_TRUE(UpgradeRunner(options()).BootstrapDatabase());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST(UpgradeFolders, BootstrapFileBesideALocalDatabase)
{
    EXPECT_EQ(BootstrapFolderFor(QStringLiteral("/data/club/club.fdb"), QStringLiteral("/opt/p")), QStringLiteral("/data/club"));
    EXPECT_EQ(BootstrapFolderFor(QStringLiteral("server/3051:/data/club.fdb"), QStringLiteral("/opt/p")), QStringLiteral("/opt/p"));
    EXPECT_EQ(BootstrapFolderFor(QStringLiteral("localhost:/data/club.fdb"), QStringLiteral("/opt/p"), true), QStringLiteral("/data"));
}

TEST(UpgradeErrorLines, WrittenOnceOrTwiceByNeighbourhood)
{
    // The list is newest first; the walk goes oldest first.
    const UpgradeErrorLine a1{502, QStringLiteral("Y"), QStringLiteral("update X")};
    const UpgradeErrorLine b{505, QStringLiteral("S"), QStringLiteral("fix_clubs")};
    EXPECT_EQ(SpecstrapLines({b, a1, a1}), (QStringList{QStringLiteral("502,Y,update X"), QStringLiteral("505,S,fix_clubs")}));
    EXPECT_EQ(SpecstrapLines({a1, b, a1}),
              (QStringList{QStringLiteral("502,Y,update X"), QStringLiteral("505,S,fix_clubs"), QStringLiteral("502,Y,update X")}));
    EXPECT_TRUE(SpecstrapLines({}).isEmpty());
}

TEST_F(UpgradeTest, ErrorViewerListsAndWritesTheBootstrapFile)
{
    auto add = [](int line, const char *code, const char *text, const char *when) {
        test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Insert into UpgradeErrors (LineNo,UpgradeDateTime,SQLText,ErrorMessage,Linecode) Values(?,?,?,?,?)"), {line, QString::fromLatin1(when), QString::fromLatin1(text), QStringLiteral("failed"), QString::fromLatin1(code)});
    };
    add(502, "Y", "update X", "2026-01-01 10:00:00");
    add(502, "Y", "update X", "2026-02-01 10:00:00");
    add(505, "S", "fix_clubs", "2026-03-01 10:00:00");
    add(506, "L", "never listed", "2026-03-02 10:00:00");
    add(507, "N", "never listed", "2026-03-03 10:00:00");

    test::TempDir target;
    TUpgradeErrorForm form(module.MainFIBDatabase);
    form.SpecstrapFolder = target.path();
    form.FormShow();
    EXPECT_EQ(form.LabelErrors->text(), QStringLiteral("Upgrade Errors : 3"));
    EXPECT_TRUE(form.RepairButton->isEnabled());
    ASSERT_EQ(form.cxUpgradeErrorGridView->model()->rowCount(), 3);
    EXPECT_EQ(form.cxUpgradeErrorGridView->model()->index(0, 0).data().toString(), QStringLiteral("505"));
    EXPECT_EQ(form.cxUpgradeErrorGridView->model()->index(0, 2).data().toString(), QStringLiteral("01/03/2026 10:00 AM"));

    // No selection: all rows are offered.
    dialogs.answer(Button::Yes, QStringLiteral("A specstrap file containing the 3 selected line(s) will be created."));
    form.RepairErrorsClick();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.asked().last().text,
              QStringLiteral("A specstrap file has been created. Please run the data location to see if the error(s) can be repaired."));
    EXPECT_EQ(readFile(target.filePath(QStringLiteral("specstrap.cfg"))), QStringLiteral("502,Y,update X\n505,S,fix_clubs\n"));

    // The file it writes is what the bootstrap runner reads.
    writeFile(program.filePath(QStringLiteral("fix_clubs.sql")), QStringLiteral("Insert into RUNS values (505);\n"));
    UpgradeOptions o = options();
    o.bootstrapFolder = target.path();
    dialogs.answer(Button::Yes).answer(Button::No);
    EXPECT_TRUE(UpgradeRunner(o).BootstrapDatabase());
    EXPECT_EQ(runs(), (QList<int>{505}));

    // Declined: no file.
    QFile::remove(target.filePath(QStringLiteral("specstrap.cfg")));
    dialogs.answer(Button::No);
    form.RepairErrorsClick();
    EXPECT_FALSE(QFileInfo::exists(target.filePath(QStringLiteral("specstrap.cfg"))));

    // An empty list leaves Repair Errors off.
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Delete from UpgradeErrors"));
    form.FormShow();
    EXPECT_FALSE(form.RepairButton->isEnabled());
    EXPECT_EQ(form.LabelErrors->text(), QStringLiteral("Upgrade Errors : 0"));
}

// --- the template the build makes with the same runner --------------------------------

QString sourceDir()
{
    return qEnvironmentVariable("PENNANT_SOURCE_DIR", QStringLiteral(PENNANT_TEST_SOURCE_DIR));
}

QString toolPath()
{
    return QDir(qEnvironmentVariable("PENNANT_BINARY_DIR", QStringLiteral(PENNANT_TEST_BINARY_DIR)))
        .filePath(QStringLiteral("bin/pennant_mktemplate"));
}

// The shipped list beside the program as the build installs it: the list
// and the scripts its lines name.
bool installShippedList(const QString &programFolder)
{
    const QDir schema(QDir(sourceDir()).filePath(QStringLiteral("schema")));
    QStringList files = schema.entryList({QStringLiteral("*.sql")}, QDir::Files);
    files << QStringLiteral("primerlistIB.cfg");
    for (const QString &file : files)
        if (!QFile::copy(schema.filePath(file), QDir(programFolder).filePath(file)))
            return false;
    return true;
}

int lastListNumber()
{
    QFile f(QDir(sourceDir()).filePath(QStringLiteral("schema/primerlistIB.cfg")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).trimmed().split('\n');
    return lines.last().section(',', 0, 0).toInt();
}

TEST(UpgradeTemplate, TemplateIsWhatTheListDescribes)
{
    const QString templ = qEnvironmentVariable("PENNANT_TEMPLATE_DB");
    if (templ.isEmpty() || !QFileInfo::exists(templ))
        GTEST_SKIP() << "no template database";
    test::TempDir dir;
    const QString copy = dir.filePath(QStringLiteral("copy.fdb"));
    ASSERT_TRUE(QFile::copy(templ, copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);

    QProcess gfix;
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), copy});
    ASSERT_TRUE(gfix.waitForFinished(120000));
    EXPECT_EQ(gfix.exitCode(), 0);
    EXPECT_EQ(QString::fromLocal8Bit(gfix.readAllStandardOutput() + gfix.readAllStandardError()).trimmed(), QString());

    TMaindataModule module;
    db::ConnectionParams params;
    params.database = copy;
    module.MainFIBDatabase.open(params);
    EXPECT_EQ(ReadBuiltTo(), lastListNumber());
    EXPECT_EQ(intValue(QStringLiteral("Select Count(*) from UpgradeErrors")), 0);
    EXPECT_EQ(intValue(QStringLiteral("Select Count(*) from VERSIONIB")), 1);
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select Upgrading from IDCtrl")).toString(), QStringLiteral("F"));
    EXPECT_EQ(DatabaseSweepInterval(module.MainFIBDatabase), 20000);

    // Opened by the program with the shipped list: nothing to do, nothing asked.
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    UpgradeOptions o;
    o.programFolder = QDir(sourceDir()).filePath(QStringLiteral("schema"));
    o.logFolder = dir.path();
    EXPECT_TRUE(UpgradeRunner(o).UpgradeDatabase());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST(UpgradeTemplate, ToolStopsAtTheFirstFailingLine)
{
    if (!QFileInfo::exists(toolPath()))
        GTEST_SKIP() << "pennant_mktemplate not built";
    test::TempDir schema;
    writeFile(schema.filePath(QStringLiteral("primerlistIB.cfg")),
              QStringLiteral("1,S,tables\n2,Y,Insert into NOSUCHTABLE values (1)\n3,Y,Insert into VERSIONIB values (0)\n"));
    writeFile(schema.filePath(QStringLiteral("tables.sql")),
              QStringLiteral("CREATE TABLE VERSIONIB (BUILT_TO INTEGER);\nCREATE TABLE UPGRADEERRORS (LINENO INTEGER, "
                             "UPGRADEDATETIME TIMESTAMP, SQLTEXT VARCHAR(2000), ERRORMESSAGE VARCHAR(2000), LINECODE CHAR(1));\n"));
    test::TempDir out;
    QProcess tool;
    tool.start(toolPath(), {schema.path(), out.filePath(QStringLiteral("t.fdb")), out.filePath(QStringLiteral("work"))});
    ASSERT_TRUE(tool.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
    EXPECT_NE(tool.exitCode(), 0);
    EXPECT_TRUE(err.contains(QStringLiteral("primerlistIB.cfg line 2 (Insert into NOSUCHTABLE values (1)) failed"))) << qPrintable(err);
    EXPECT_TRUE(err.contains(QStringLiteral("NOSUCHTABLE"))) << qPrintable(err);
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("t.fdb"))));
    EXPECT_FALSE(QFileInfo::exists(out.filePath(QStringLiteral("work/t.fdb.building"))));

    // Mended, the same list builds a database at level 3.
    writeFile(schema.filePath(QStringLiteral("primerlistIB.cfg")),
              QStringLiteral("1,S,tables\n2,Y,Insert into VERSIONIB values (0)\n3,Y,Update VERSIONIB set BUILT_TO = BUILT_TO\n"));
    tool.start(toolPath(), {schema.path(), out.filePath(QStringLiteral("t.fdb")), out.filePath(QStringLiteral("work"))});
    ASSERT_TRUE(tool.waitForFinished(120000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    EXPECT_TRUE(QFileInfo::exists(out.filePath(QStringLiteral("t.fdb"))));
}

// --- a line is applied whole or not at all ----------------------------------------------

// The line of the shipped list that runs Script: its number and the line itself.
QPair<int, QString> shippedScriptLine(const QString &script)
{
    QFile f(QDir(sourceDir()).filePath(QStringLiteral("schema/primerlistIB.cfg")));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.trimmed().section(',', 1) == QStringLiteral("S,") + script)
            return {line.section(',', 0, 0).toInt(), line.trimmed()};
    }
    ADD_FAILURE() << "no line runs " << qPrintable(script);
    return {0, QString()};
}

int relationsStartingWith(const QString &prefix)
{
    return test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select Count(*) from RDB$RELATIONS where RDB$RELATION_NAME starting with :P"), {prefix})
        .toInt();
}

TEST_F(UpgradeTest, AScriptFailingHalfWayLeavesNothingAndRunsAgain)
{
    const QString script = program.filePath(QStringLiteral("tables.sql"));
    const QString good = QStringLiteral("SET AUTODDL OFF;\n"
                                        "CREATE TABLE HALF_A (ID INTEGER NOT NULL PRIMARY KEY);\n"
                                        "CREATE INDEX HALF_A_IX ON HALF_A (ID);\n"
                                        "CREATE TABLE HALF_B (ID INTEGER REFERENCES HALF_A (ID));\n"
                                        "CREATE TABLE HALF_C (ID INTEGER);\n"
                                        "COMMIT;\n");
    QString bad = good;
    bad.replace(QStringLiteral("REFERENCES HALF_A"), QStringLiteral("REFERENCES NOSUCHTABLE"));
    writeFile(script, bad);

    // The failing script is the last line: the level stays before it, and
    // nothing the script made before its failure is left.
    writeList({QStringLiteral("501,Y,Insert into RUNS values (501)"), QStringLiteral("502,S,tables")});
    dialogs.answer(Button::Yes).answer(Button::No, QStringLiteral("1 line(s) had errors"));
    UpgradeRunner runner(options());
    EXPECT_TRUE(runner.UpgradeDatabase());
    EXPECT_EQ(runner.errorCount(), 1);
    EXPECT_EQ(builtTo(), 501);
    EXPECT_EQ(relationsStartingWith(QStringLiteral("HALF_")), 0);
    EXPECT_EQ(intValue(QStringLiteral("Select Count(*) from UpgradeErrors where LineNo=502 and Linecode='S'")), 1);
    EXPECT_TRUE(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select ErrorMessage from UpgradeErrors where LineNo=502"))
                    .toString()
                    .contains(QStringLiteral("NOSUCHTABLE")));

    // Mended, the next opening runs the line again: all of it, once.
    writeFile(script, good);
    dialogs.answer(Button::Yes, QStringLiteral("1 update(s)"));
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(builtTo(), 502);
    EXPECT_EQ(relationsStartingWith(QStringLiteral("HALF_")), 3);
    EXPECT_EQ(errorRows(), 0);

    // With a later line after it, the failed line still ends the run: the
    // level never passes it, and the later line waits for it.
    writeFile(script, QString(bad).replace(QStringLiteral("HALF_"), QStringLiteral("LATE_")));
    writeList({QStringLiteral("503,S,tables"), QStringLiteral("504,Y,Insert into RUNS values (504)")});
    dialogs.answer(Button::Yes).answer(Button::No, QStringLiteral("1 line(s) had errors"));
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(builtTo(), 502);
    EXPECT_EQ(relationsStartingWith(QStringLiteral("LATE_")), 0);
    EXPECT_FALSE(runs().contains(504));
    writeFile(script, QString(good).replace(QStringLiteral("HALF_"), QStringLiteral("LATE_")));
    dialogs.answer(Button::Yes, QStringLiteral("2 update(s)"));
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(builtTo(), 504);
    EXPECT_EQ(relationsStartingWith(QStringLiteral("LATE_")), 3);
    EXPECT_TRUE(runs().contains(504));
    EXPECT_EQ(errorRows(), 0);
    EXPECT_EQ(dialogs.pending(), 0);
}

// A database on which the grants script was once cut off after making the
// role: the role has none of its rights. Running the line again gives them all.
TEST_F(UpgradeTest, AGrantsScriptCutOffHalfWayIsFinishedByItsRerun)
{
    const auto [number, line] = shippedScriptLine(QStringLiteral("60_grants"));
    ASSERT_GT(number, 0);
    ASSERT_TRUE(QFile::copy(QDir(sourceDir()).filePath(QStringLiteral("schema/60_grants.sql")),
                            program.filePath(QStringLiteral("60_grants.sql"))));
    const QString rights = QStringLiteral("Select Count(*) from RDB$USER_PRIVILEGES where RDB$USER='EVERYDAYUSER'");
    // RUNS was made after the template: the rerun grants it too.
    const int all = intValue(rights) + 5;  // ALL is select, insert, update, delete and references
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Drop role EVERYDAYUSER"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Create role EVERYDAYUSER"));
    ASSERT_EQ(intValue(rights), 0);

    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update VERSIONIB Set BUILT_TO=%1").arg(number - 1));
    writeList({line});
    dialogs.answer(Button::Yes, QStringLiteral("1 update(s)"));
    UpgradeRunner runner(options());
    EXPECT_TRUE(runner.UpgradeDatabase());
    EXPECT_EQ(runner.errorCount(), 0);
    EXPECT_EQ(builtTo(), number);
    EXPECT_EQ(intValue(rights), all);

    // And once more (as a bootstrap file would): nothing changes, nothing fails.
    writeFile(QDir(database.folder()).filePath(QStringLiteral("specstrap.cfg")), line + '\n');
    dialogs.answer(Button::Yes, QStringLiteral("specialised update file"));
    UpgradeRunner again(options());
    EXPECT_TRUE(again.BootstrapDatabase());
    EXPECT_EQ(again.errorCount(), 0);
    EXPECT_EQ(intValue(rights), all);
    EXPECT_EQ(errorRows(), 0);
}

// A failing line gets its UpgradeErrors row whatever the length of its text
// and message: what does not fit a column is cut to whole characters.
TEST_F(UpgradeTest, AFailingLineOfAnyLengthGetsItsRow)
{
    const QString longLine = QStringLiteral("Insert into LATE values (1) /* ") + QString(9000, QLatin1Char('x')) +
                             QStringLiteral(" */");
    const QString twoByte = QString(6000, QChar(0x00E9));          // é: two bytes in UTF-8
    const QString fourByte = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(4500);  // four bytes, two UTF-16 units
    routines.add(QStringLiteral("TwoByteMessage"), [&] { throw EPYCException(twoByte); });
    routines.add(QStringLiteral("FourByteMessage"), [&] { throw EPYCException(fourByte); });
    // Each failing line ends its run: one run a line, the level set past it
    // by hand for the next.
    const QStringList lines{QStringLiteral("501,Y,") + longLine, QStringLiteral("502,R,TwoByteMessage"),
                            QStringLiteral("503,R,FourByteMessage")};
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update VERSIONIB Set BUILT_TO=%1").arg(500 + i));
        writeList({lines.at(i)});
        dialogs.answer(Button::Yes).answer(Button::No, QStringLiteral("1 line(s) had errors"));
        UpgradeRunner runner(options());
        EXPECT_TRUE(runner.UpgradeDatabase());
        EXPECT_EQ(runner.errorCount(), 1);
    }

    struct Case
    {
        int line;
        const char *column;
        QString expected;
    };
    const Case cases[] = {
        {501, "SQLText", longLine.left(8191)},
        {502, "ErrorMessage", twoByte.left(4000)},
        {503, "ErrorMessage", fourByte.left(8000)},  // 4000 characters, 16000 bytes
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(intValue(QStringLiteral("Select Count(*) from UpgradeErrors where LineNo=%1").arg(c.line)), 1);
        EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select %1 from UpgradeErrors where LineNo=%2")
                                  .arg(QLatin1String(c.column))
                                  .arg(c.line))
                      .toString(),
                  c.expected);
    }
    EXPECT_TRUE(log().contains(longLine));  // the log keeps the whole line

    // Run again from a bootstrap file and succeeding, the long line's row goes.
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Create table LATE (N integer)"));
    writeFile(QDir(database.folder()).filePath(QStringLiteral("specstrap.cfg")), QStringLiteral("501,Y,") + longLine + '\n');
    dialogs.answer(Button::Yes, QStringLiteral("specialised update file"));
    EXPECT_TRUE(UpgradeRunner(options()).BootstrapDatabase());
    EXPECT_EQ(intValue(QStringLiteral("Select Count(*) from UpgradeErrors where LineNo=501")), 0);
    EXPECT_EQ(intValue(QStringLiteral("Select Count(*) from LATE")), 1);
}

// A database built before the lines that make the other side of "Won"
// "Lost" has "Drawn" there; opened with the shipped list it gets "Lost" in
// the cricket result templates 1-3 and in the result types, and every other
// row keeps what it had.
TEST_F(UpgradeTest, WonGetsLostAsItsOtherSide)
{
    ASSERT_TRUE(installShippedList(program.path()));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update RESULTCTRL Set OTHERTEAM=3 where RESULT_TYPE_ID=1"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update RESULTTYPES Set OTHERTEAM=3 where RESULT_TYPE_ID=1"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Insert into RESULTTEMPLATES (RESULT_ID, NAME) values (9, 'Own')"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Insert into RESULTCTRL (RESULT_ID, RESULT_TYPE_ID, POINTS, OTHERTEAM) values (9, 1, 5, 3)"));
    const auto others = [] {
        return test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select List(RESULT_ID || ':' || RESULT_TYPE_ID || ':' || OTHERTEAM) from "
                                          "(Select * from RESULTCTRL where RESULT_TYPE_ID<>1 or RESULT_ID not in (1,2,3) "
                                          "order by RESULT_ID, RESULT_TYPE_ID)"))
                   .toString() +
               test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select List(RESULT_TYPE_ID || ':' || OTHERTEAM) from (Select * from "
                                          "RESULTTYPES where RESULT_TYPE_ID<>1 order by RESULT_TYPE_ID)"))
                   .toString();
    };
    const QString before = others();
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update VERSIONIB Set BUILT_TO=2528"));
    dialogs.answer(Button::Yes);
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(builtTo(), lastListNumber());
    EXPECT_EQ(errorRows(), 0);
    for (int templ : {1, 2, 3})
        EXPECT_EQ(intValue(QStringLiteral("Select OTHERTEAM from RESULTCTRL where RESULT_ID=%1 and RESULT_TYPE_ID=1")
                               .arg(templ)),
                  2)
            << templ;
    EXPECT_EQ(intValue(QStringLiteral("Select OTHERTEAM from RESULTTYPES where RESULT_TYPE_ID=1")), 2);
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select NAME from RESULTTYPES where RESULT_TYPE_ID=2")).toString(),
              QStringLiteral("Lost"));
    EXPECT_EQ(intValue(QStringLiteral("Select OTHERTEAM from RESULTCTRL where RESULT_ID=9 and RESULT_TYPE_ID=1")), 3);
    EXPECT_EQ(others(), before);
}

// A database made before the sports' forfeit points were mended: a shipped
// sport still holding (0, win) gets (win, 0) and is named in the log; a sport
// whose points were set by the user, and every competition, keep theirs.
TEST_F(UpgradeTest, ShippedForfeitPointsAreMendedOnlyWhereUnchanged)
{
    ASSERT_TRUE(installShippedList(program.path()));
    // The template holds the mended pair already.
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select cast(FORFEIT_PTS as integer) || '/' || cast(FORFEIT_PTS_AG as integer) from SPORTS where ID=5")).toString(),
              QStringLiteral("4/0"));
    struct Case
    {
        int sport;
        const char *before;   // WIN_PTS, FORFEIT_PTS, FORFEIT_PTS_AG
        const char *after;    // FORFEIT_PTS/FORFEIT_PTS_AG
        bool named;
    };
    const Case cases[] = {
        {5, "4,0,4", "4/0", true},     // netball as shipped
        {10, "3,0,3", "3/0", true},    // soccer as shipped
        {3, "10,2,1", "2/1", false},   // bowls: set by the user
        {1, "3,0,4", "0/4", false},    // football: win points changed since
        {6, "2,2,0", "2/0", false},    // basketball: already mended
    };
    for (const Case &c : cases) {
        const QStringList v = QString::fromLatin1(c.before).split(',');
        test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update SPORTS set WIN_PTS=%1, FORFEIT_PTS=%2, FORFEIT_PTS_AG=%3 where ID=%4")
                          .arg(v[0], v[1], v[2])
                          .arg(c.sport));
    }
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Insert into COMP (COMP_ID, NAME, SPORT_ID, WIN_PTS, FORFEIT_PTS, FORFEIT_PTS_AG) "
                                 "values (90, 'Kept', 5, 4, 0, 4)"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update VERSIONIB Set BUILT_TO=2543"));
    dialogs.answer(Button::Yes);
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_EQ(builtTo(), lastListNumber());
    EXPECT_EQ(errorRows(), 0);
    const QString logText = log();
    for (const Case &c : cases) {
        EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select cast(FORFEIT_PTS as integer) || '/' || cast(FORFEIT_PTS_AG as integer) from SPORTS where ID=%1")
                                  .arg(c.sport))
                      .toString(),
                  QString::fromLatin1(c.after))
            << c.sport;
        const QString name = test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select trim(NAME) from SPORTS where ID=%1").arg(c.sport)).toString();
        EXPECT_EQ(logText.contains(name + QStringLiteral(" (%1:").arg(c.sport)), c.named) << c.sport;
    }
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select cast(FORFEIT_PTS as integer) || '/' || cast(FORFEIT_PTS_AG as integer) from COMP where COMP_ID=90")).toString(),
              QStringLiteral("0/4"));

    // Run again: nothing left to change.
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update VERSIONIB Set BUILT_TO=2543"));
    dialogs.answer(Button::Yes);
    EXPECT_TRUE(UpgradeRunner(options()).UpgradeDatabase());
    EXPECT_TRUE(log().contains(QStringLiteral("no sport held the points first shipped")));
}

} // namespace
