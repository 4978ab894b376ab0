// The built programs, started as a person starts them: from an installation
// folder the user cannot write to, and two at the same moment.

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/sys/TerminationSignal.h>
#include "maintenance/SchemaMaintenance.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include "BuildPaths.h"

namespace {

// Every program of the suite is built beside the others.
TEST(Programs, AllFourAreBuilt)
{
    for (const char *name : {"pennantIB", "Renewly", "courtdump", "courthist"}) {
        QFileInfo fi(QStringLiteral(PENNANT_BIN_DIR "/") + QString::fromLatin1(name));
        EXPECT_TRUE(fi.isExecutable()) << name;
    }
}

// The files of a folder and below it, relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

void setMode(const QString &path, mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0) << path.toStdString(); }

mode_t modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode & 07777;
}

// A copy of the program's installation (the built program folder without the
// test programs) in a scratch folder, with a home, a runtime folder and a lock
// folder of the database engine for the user who runs it. AsAnotherUser: as
// root the copy is run as "nobody" (root would write anywhere).
class Installation {
public:
    explicit Installation(bool asAnotherUser)
    {
        otherUser = asAnotherUser && ::geteuid() == 0;
        EXPECT_TRUE(root.isValid());
        setMode(root.path(), 0755);
        program = root.filePath(QStringLiteral("program"));
        QDir().mkpath(program);
        const QDir built(QStringLiteral(PENNANT_BIN_DIR));
        for (const QFileInfo &fi : built.entryInfoList(QDir::Files)) {
            // The programs and the files they use; no test programs.
            const QString name = fi.fileName();
            if (fi.isExecutable() &&
                !QStringList{"pennantIB", "Renewly", "courtdump", "courthist"}.contains(name))
                continue;
            EXPECT_TRUE(QFile::copy(fi.absoluteFilePath(), QDir(program).filePath(name))) << name.toStdString();
        }
        if (otherUser) {
            if (const passwd *pw = ::getpwnam("nobody")) {
                uid = pw->pw_uid;
                gid = pw->pw_gid;
            }
        } else {
            uid = ::geteuid();
            gid = ::getegid();
        }
        for (const char *folder : {"home", "runtime", "fblock", "tmp", "data"}) {
            const QString path = root.filePath(QString::fromLatin1(folder));
            QDir().mkpath(path);
            setMode(path, folder == std::string("runtime") ? 0700 : 0755);
            if (otherUser) {
                EXPECT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
            }
        }
    }
    ~Installation() { makeProgramWritable(true); }

    bool runsAsAnotherUser() const { return otherUser; }

    // The program folder and everything in it read-only for everybody.
    void makeProgramWritable(bool writable)
    {
        QDirIterator it(program, QDir::Files);
        while (it.hasNext()) {
            const QString f = it.next();
            const bool exec = QFileInfo(f).isExecutable();
            setMode(f, (writable ? 0644 : 0444) | (exec ? 0111 : 0));
        }
        setMode(program, writable ? 0755 : 0555);
    }

    // A copy of the blank template that the user who runs the program owns.
    QString databaseCopy(const QString &name)
    {
        const QString path = root.filePath(QStringLiteral("data/") + name);
        EXPECT_TRUE(QFile::copy(QDir(program).filePath(QStringLiteral("pennant.fdb")), path));
        setMode(path, 0644);
        if (otherUser) {
            EXPECT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
        }
        return path;
    }

    // Starts the program with Arguments and the environment of a person's
    // session (none of the test's own settings).
    void start(QProcess &process, const QStringList &arguments, const QString &instanceName,
               const QStringList &extraEnvironment = {})
    {
        QProcessEnvironment env;
        const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
        for (const char *keep : {"PATH", "LD_LIBRARY_PATH", "LANG", "FIREBIRD"})
            if (system.contains(QString::fromLatin1(keep)))
                env.insert(QString::fromLatin1(keep), system.value(QString::fromLatin1(keep)));
        env.insert("HOME", root.filePath("home"));
        env.insert("USER", runsAsAnotherUser() ? QStringLiteral("nobody") : system.value("USER"));
        env.insert("XDG_RUNTIME_DIR", root.filePath("runtime"));
        env.insert("TMPDIR", root.filePath("tmp"));
        env.insert("FIREBIRD_LOCK", root.filePath("fblock"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PENNANT_INSTANCE_NAME", root.filePath("runtime/") + instanceName);
        for (const QString &pair : extraEnvironment)
            env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(root.filePath("home"));
        const QString exe = QDir(program).filePath(QStringLiteral("pennantIB"));
        if (runsAsAnotherUser())
            process.start(QStringLiteral("setpriv"), QStringList{QStringLiteral("--reuid=%1").arg(uid),
                                                                 QStringLiteral("--regid=%1").arg(gid),
                                                                 QStringLiteral("--clear-groups"), QStringLiteral("--"), exe} +
                                                         arguments);
        else
            process.start(exe, arguments);
    }

    QString home(const QString &relative) const { return root.filePath(QStringLiteral("home/") + relative); }

    QTemporaryDir root;
    QString program;
    bool otherUser = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

bool waitForEnd(QProcess &process, int ms)
{
    if (process.state() == QProcess::NotRunning)
        return true;
    return process.waitForFinished(ms);
}

TEST(Programs, StartsFromAReadOnlyInstallationAndOpensAnEmbeddedDatabase)
{
    if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "setpriv (util-linux) is needed to start the program as another user";
    Installation installation(true);
    ASSERT_NE(installation.uid, uid_t(0));
    const QString database = installation.databaseCopy(QStringLiteral("club.fdb"));
    {
        // A database whose first settings are made: the start-up wizard is not due.
        pennant::db::Connection c;
        c.open({database, {}, {}, {}});
        pennant::db::Transaction tr(c);
        pennant::db::Query(tr, QStringLiteral("Update IDCtrl set RunSetupWizard='F'")).execute();
        tr.commit();
    }
    installation.makeProgramWritable(false);
    const QStringList before = filesBelow(installation.program);

    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    installation.start(run, {QStringLiteral("/db=") + database, QStringLiteral("/u=admin"), QStringLiteral("/p=tulivexo")},
                       QStringLiteral("readonly"), {QStringLiteral("PENNANT_END_AFTER_OPENING=1")});
    ASSERT_TRUE(run.waitForStarted(10000));
    const bool ended = waitForEnd(run, 180000);
    if (!ended)
        run.kill();
    run.waitForFinished(5000);
    const QString output = QString::fromLocal8Bit(run.readAll());
    ASSERT_TRUE(ended) << "the program did not end:\n" << output.toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Opened ") + database)) << output.toStdString();

    // Nothing was written beside the program; the folder for the user's own
    // reports, made beside the program when it can be, is in the user's data
    // folder.
    EXPECT_EQ(filesBelow(installation.program), before);
    EXPECT_TRUE(QFileInfo(installation.home(QStringLiteral(".local/share/Pennantry/Custom Reports"))).isDir());
    // The administrator's credentials file is in the settings folder, its
    // owner's only; the password is in the secret store (no keyring runs
    // here: the owner-only secrets file), not in the credentials file.
    const QString credentials = installation.home(QStringLiteral(".config/Pennantry/pennantry.ini"));
    ASSERT_TRUE(QFileInfo::exists(credentials)) << output.toStdString();
    EXPECT_EQ(modeOf(credentials), mode_t(0600));
    EXPECT_EQ(QFileInfo(credentials).ownerId(), installation.uid);
    QFile f(credentials);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("Access1=")) << text.constData();
    EXPECT_FALSE(text.contains("Access2")) << text.constData();
    EXPECT_EQ(modeOf(installation.home(QStringLiteral(".config/Pennantry/PYCSecrets.ini"))), mode_t(0600));
}

TEST(Programs, OfTwoStartsAtTheSameMomentOneRunsAndTheOtherHandsItsArgumentsOver)
{
    Installation installation(false);
    for (int round = 1; round <= 5; ++round) {
        const QString name = QStringLiteral("race-%1").arg(round);
        const QStringList args[2] = {{QStringLiteral("/w"), QStringLiteral("/tag=a%1").arg(round)},
                                     {QStringLiteral("/w"), QStringLiteral("/tag=b%1").arg(round)}};
        QProcess starts[2];
        for (int i = 0; i < 2; ++i) {
            starts[i].setProcessChannelMode(QProcess::MergedChannels);
            installation.start(starts[i], args[i], name);
        }
        for (QProcess &p : starts)
            ASSERT_TRUE(p.waitForStarted(10000));

        // One of them ends, having handed its arguments over.
        QElapsedTimer t;
        t.start();
        int ended = -1;
        while (ended < 0 && t.elapsed() < 120000) {
            for (int i = 0; i < 2 && ended < 0; ++i)
                if (starts[i].waitForFinished(50))
                    ended = i;
        }
        const auto outputs = [&] {
            std::string s;
            for (QProcess &p : starts)
                s += QString::fromLocal8Bit(p.readAll()).toStdString() + "\n----\n";
            return s;
        };
        if (ended < 0) {
            for (QProcess &p : starts)
                p.kill();
            FAIL() << "round " << round << ": neither start ended\n" << outputs();
        }
        QProcess &running = starts[1 - ended];
        EXPECT_EQ(starts[ended].exitCode(), 0) << "round " << round;

        // The other runs on and has received them.
        const QString expected = QStringLiteral("Command line handed over by a second start: ") + args[ended].join(' ');
        QByteArray seen;
        t.restart();
        while (!seen.contains(expected.toLocal8Bit()) && running.state() == QProcess::Running && t.elapsed() < 60000) {
            running.waitForReadyRead(100);
            seen += running.readAll();
        }
        EXPECT_TRUE(seen.contains(expected.toLocal8Bit()))
            << "round " << round << ": " << seen.constData() << "\n----\n" << outputs();
        EXPECT_EQ(running.state(), QProcess::Running) << "round " << round << ": both ended\n" << seen.constData();
        running.kill();
        running.waitForFinished(10000);
    }
}

// A termination signal (SIGTERM: a desktop logout, a service stop; SIGINT:
// Ctrl+C in the terminal that started it; SIGHUP: that terminal closed) ends
// the program as Exit does, idle and with a box open (the start-up wizard,
// which keeps nothing of what was not finished), also after the database
// engine took SIGTERM and SIGINT over at its first attachment: the program
// ends by itself, its connection still open for Exit's steps (the engine
// did not shut it down), the database is closed cleanly (no transaction left
// to tidy at the next opening), and nothing of its own (its upgrade log,
// support files) is written beside the program, even where it could be.
TEST(Programs, ATerminationSignalEndsTheProgramAsExitDoes)
{
    Installation installation(false);
    struct Case {
        const char *what;
        int signalNumber;
        const char *wizardDue;
        const char *ready;
    } cases[] = {{"SIGTERM, idle", SIGTERM, "F", "Database opened:"},
                 {"SIGTERM, with the start-up wizard open", SIGTERM, "T", "The start-up wizard is due"},
                 {"SIGINT, idle", SIGINT, "F", "Database opened:"},
                 {"SIGINT, with the start-up wizard open", SIGINT, "T", "The start-up wizard is due"},
                 {"SIGHUP, idle", SIGHUP, "F", "Database opened:"},
                 {"SIGHUP, with the start-up wizard open", SIGHUP, "T", "The start-up wizard is due"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("term-%1-%2").arg(c.signalNumber).arg(QLatin1String(c.wizardDue));
        const QString database = installation.databaseCopy(name + QStringLiteral(".fdb"));
        {
            pennant::db::Connection conn;
            conn.open({database, {}, {}, {}});
            pennant::db::Transaction tr(conn);
            pennant::db::Query(tr, QStringLiteral("Update IDCtrl set RunSetupWizard='%1'").arg(QLatin1String(c.wizardDue)))
                .execute();
            tr.commit();
        }
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        installation.start(run, {QStringLiteral("/db=") + database, QStringLiteral("/u=admin"), QStringLiteral("/p=tulivexo")},
                           name);
        ASSERT_TRUE(run.waitForStarted(10000));
        QByteArray seen;
        QElapsedTimer t;
        t.start();
        while (!seen.contains(c.ready) && run.state() == QProcess::Running && t.elapsed() < 180000) {
            run.waitForReadyRead(200);
            seen += run.readAll();
        }
        ASSERT_TRUE(seen.contains(c.ready)) << seen.constData();
        // The program keeps the signal from the database engine, which takes
        // it over at its first attachment, within a second.
        t.restart();
        while (t.elapsed() < 2500)
            run.waitForReadyRead(100);
        seen += run.readAll();
        ASSERT_EQ(::kill(pid_t(run.processId()), c.signalNumber), 0);
        const bool ended = waitForEnd(run, 60000);
        seen += run.readAll();
        if (!ended) {
            run.kill();
            run.waitForFinished(5000);
        }
        ASSERT_TRUE(ended) << "the program did not end on the signal:\n" << seen.constData();
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << seen.constData();
        EXPECT_EQ(run.exitCode(), 0) << seen.constData();
        EXPECT_TRUE(seen.contains("Ending on a termination signal: " +
                                  pennant::sys::TerminationSignal::signalName(c.signalNumber).toLatin1()))
            << seen.constData();
        EXPECT_TRUE(seen.contains("Ended on a termination signal")) << seen.constData();
        EXPECT_FALSE(seen.contains("shutdown")) << seen.constData();

        pennant::db::Connection conn;
        conn.open({database, {}, {}, {}});
        EXPECT_FALSE(pennant::maintenance::UncleanEndLeftoversRemain(conn));
        pennant::db::Transaction tr(conn, pennant::db::TransactionOptions::readOnlyCommitted());
        pennant::db::Query q(tr, QStringLiteral("select RunSetupWizard from IDCtrl"));
        q.open();
        EXPECT_EQ(q.asString(0), QLatin1String(c.wizardDue));
        q.close();
        tr.commit();
        for (const char *own : {"bootstrap.log", "bootstrap.zip", "Info.txt"})
            EXPECT_FALSE(QFileInfo::exists(QDir(installation.program).filePath(QLatin1String(own)))) << own;
    }
}

} // namespace
