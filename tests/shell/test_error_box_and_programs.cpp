/*
 * Checks how failures reach the user, how programs, files and addresses are opened, and how log
 * lines and beta versions are handled. The functions that start programs or open files raise a
 * NamedFailure and show nothing themselves; RunCommand, which wraps a window's command, catches it
 * and shows the box. An address that cannot be opened is the exception: the call itself tells the
 * user. Scripted dialogs record each box instead of showing it, so tests can read its text and
 * icon. The URL opener, the terminology hook and the macro player are shared by the whole process,
 * and each test that replaces one puts the former back.
 */
#include "../platform_settings/ScratchSettings.h"
#include "../platform_sys/ChildArgs.h"
#include "../platform_sys/QtPrint.h"
#include "FakeDesktopOpener.h"

#include "platform/db/DbError.h"
#include "platform/sys/Desktop.h"
#include "platform/sys/Errors.h"
#include "platform/sys/KeyMacro.h"
#include "platform/dialogs/Hooks.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Logs.h"
#include "core/ShellHelpers.h"
#include "core/ShellHooks.h"

#include <QDir>
#include <functional>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace pennant;
using namespace pennant::ui;
using pennant::test::echoArgsScript;
using pennant::test::readArgs;

namespace {

// Records the addresses the program asks the desktop to open.
struct RecordingOpener {
    // The installed function holds a pointer to this object, so the recorder must stay where it
    // was built and must not be copied. The succeed flag is the answer given for each address,
    // which lets a test play a desktop that cannot open anything.
    explicit RecordingOpener(bool succeed = true)
    {
        previous = sys::setUrlOpener([this, succeed](const QUrl &u) {
            opened << u;
            return succeed;
        });
    }
    // Runs before the members are destroyed, so the opener that points here is gone before its
    // list is. Nested recorders unwind in reverse order, each restoring the one before it.
    ~RecordingOpener() { sys::setUrlOpener(std::move(previous)); }
    QList<QUrl> opened;
    sys::UrlOpener previous;
};

TEST(ErrorBox, ShowsWhereTheErrorHappenedThenTheMessage)
{
    struct Case {
        const char *msg;
        const char *where;
        const char *shown;
    };
    const Case cases[] = {
        {"lock conflict on no wait transaction", "updating match data",
         "An error has occurred in updating match data. The error message was\nlock conflict on no wait transaction"},
        {"Team name is required", "", "Team name is required"},
        // The statement a database failure names is for the log, not the box.
        {"lock conflict on no wait transaction\nSQL: update MATCHES\nset PLAYED='T'", "updating match data",
         "An error has occurred in updating match data. The error message was\nlock conflict on no wait transaction"},
        {"attempt to store duplicate value\nSQL: insert into TEAMS", "", "attempt to store duplicate value"},
    };
    for (const Case &c : cases) {
        // Each case gets its own dialogs, so the count of boxes starts at zero. The scope object
        // is declared after them and is therefore released first.
        ScriptedDialogs d;
        ScopedDialogs use(d);
        ShowErrorMessage(c.msg, c.where);
        // This stops the test when no box was recorded, because first() on an empty list is not
        // allowed.
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked().first().text, c.shown);
        EXPECT_EQ(d.asked().first().icon, Icon::Error);
        EXPECT_EQ(d.asked().first().buttons, Buttons(Button::Ok));
    }
}

// The text of a failure leaves the statement out wherever it goes (a box, a
// failure raised to the window, the update error): the line that names it up
// to the next empty line, with or without a space after "SQL:", and what
// follows that line kept.
TEST(ErrorBox, AFailuresTextLeavesOutTheStatementInEitherForm)
{
    const struct Case {
        const char *msg;
        const char *left;
    } cases[] = {
        {"lock conflict on no wait transaction\nSQL: update MATCHES\nset PLAYED='T'",
         "lock conflict on no wait transaction"},
        {"lock conflict on no wait transaction\nSQL:update MATCHES\n\nrow 3 of the import",
         "lock conflict on no wait transaction\n\nrow 3 of the import"},
        {"SQL: select 1 from RDB$DATABASE", ""},
        {"Team name is required", "Team name is required"},
    };
    // The second row shows where a statement ends: the empty line after "SQL:update MATCHES"
    // closes it, and "row 3 of the import" stays. In the third row the statement is the whole
    // message, so nothing is left.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.msg);
        const QString msg = QString::fromUtf8(c.msg);
        const QString left = QString::fromUtf8(c.left);
        EXPECT_EQ(ErrorMessageText(msg, QString()), left);
        // The exception, the box text and the update error must all drop the statement, so each
        // expected text is its own lead-in followed by the same remainder.
        EXPECT_EQ(QString::fromStdString(NamedFailure(QStringLiteral("saving"), msg).what()),
                  QStringLiteral("An error has occurred in saving. The error message was\n") + left);
        EXPECT_EQ(UpdateErrorText(msg),
                  QStringLiteral("An error has occurred during the update of your data, the error message is ") + left);
    }
}

TEST(ErrorBox, TheWholeTextPassesThroughTheTerminology)
{
    // The hook swaps a word in whatever text it gets. Both the place and the message change in the
    // first box, so the hook has to run on the composed text or on both of its parts.
    TerminologyHook previous = setTerminologyHook([](const QString &s) { return QString(s).replace("match", "game"); });
    ScriptedDialogs d;
    ScopedDialogs use(d);
    ShowErrorMessage("no such match", "updating match data");
    ShowErrorMessage("match missing");
    // Put back before the checks, as the hook would otherwise change the texts of later tests.
    setTerminologyHook(std::move(previous));
    EXPECT_EQ(d.asked().at(0).text, "An error has occurred in updating game data. The error message was\nno such game");
    EXPECT_EQ(d.asked().at(1).text, "game missing");
}

// What a window's command shows of each kind of failure, by the options it
// runs with; what it does not show leaves the command unchanged.
TEST(ErrorBox, ACommandShowsTheFailuresItsOptionsName)
{
    // None lets the command finish. The others stand for the three kinds RunCommand tells apart: a
    // rule of the program refused the action, the database failed, or some other exception was
    // thrown.
    enum Failure { None, Refusal, Database, Other };
    const QString where = QStringLiteral("updating match data");
    struct Case {
        const char *name;
        CommandFailures failures;
        Failure failure;
        const char *shown; // nullptr: nothing shown; "leaves": the failure leaves RunCommand
        Icon icon;
    };
    // Options that a row does not name keep their defaults, and the rows pin those down: refusals
    // and database failures are shown, others leave. The place is put before a database failure
    // but not before a refusal, and before other failures when whereForOthers is set.
    const Case cases[] = {
        {"success", {.where = where}, None, nullptr, Icon::Error},
        {"refusal", {.where = where}, Refusal, "Team name is required", Icon::Error},
        {"refusal as warning", {.refusalIcon = Icon::Warning}, Refusal, "Team name is required", Icon::Warning},
        {"database with where", {.where = where}, Database,
         "An error has occurred in updating match data. The error message was\nlock conflict", Icon::Error},
        {"database alone", {}, Database, "lock conflict", Icon::Error},
        {"database not shown", {.where = where, .shows = CommandShows::Refusals}, Database, "leaves", Icon::Error},
        {"other not shown", {.where = where}, Other, "leaves", Icon::Error},
        {"other shown alone", {.where = where, .shows = CommandShows::Everything}, Other, "file missing", Icon::Error},
        {"other shown with where", {.where = where, .shows = CommandShows::Everything, .whereForOthers = true}, Other,
         "An error has occurred in updating match data. The error message was\nfile missing", Icon::Error},
        {"database with where among everything", {.where = where, .shows = CommandShows::Everything}, Database,
         "An error has occurred in updating match data. The error message was\nlock conflict", Icon::Error},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedDialogs d;
        ScopedDialogs use(d);
        // Set by the command itself, so the test can tell a command that ran to its end from a
        // true result alone.
        bool finished = false;
        const auto command = [&] {
            switch (c.failure) {
            case None:
                finished = true;
                return;
            case Refusal:
                throw EPYCException(QStringLiteral("Team name is required"));
            case Database:
                throw db::DbError(QStringLiteral("lock conflict"));
            case Other:
                throw std::runtime_error("file missing");
            }
        };
        // "leaves" is a marker in the table, not a text to be shown. The exception must come out
        // of RunCommand with no box, or an outer handler would report it a second time.
        if (c.shown && QLatin1String(c.shown) == QLatin1String("leaves")) {
            EXPECT_ANY_THROW((void)RunCommand(c.failures, command));
            EXPECT_TRUE(d.asked().isEmpty());
            continue;
        }
        // The result is true when the command completed and false when a failure was shown, so a
        // caller can use it to decide whether to go on.
        EXPECT_EQ(RunCommand(c.failures, command), c.failure == None);
        EXPECT_EQ(finished, c.failure == None);
        if (!c.shown) {
            EXPECT_TRUE(d.asked().isEmpty());
            continue;
        }
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked().first().text, QString::fromUtf8(c.shown));
        EXPECT_EQ(d.asked().first().icon, c.icon);
    }
    // The short forms: Where for a database failure, and none at all.
    ScriptedDialogs d;
    ScopedDialogs use(d);
    EXPECT_FALSE(RunCommand(where, [] { throw db::DbError(QStringLiteral("lock conflict")); }));
    EXPECT_FALSE(RunCommand([] { throw db::DbError(QStringLiteral("lock conflict")); }));
    // The form without options keeps the default too: a failure of another kind passes through, so
    // two boxes are expected from the three calls.
    EXPECT_THROW(RunCommand([] { throw std::runtime_error("file missing"); }), std::runtime_error);
    ASSERT_EQ(d.asked().size(), 2);
    EXPECT_EQ(d.asked().at(0).text, "An error has occurred in updating match data. The error message was\nlock conflict");
    EXPECT_EQ(d.asked().at(1).text, "lock conflict");
}

TEST(ShellHooks, SettingsErrorsReachTheErrorBox)
{
    test::ScratchSettings s;
    // Connects the reading of settings to the error box. It comes before the damaged file is read,
    // so that the error has somewhere to go.
    InstallShellHooks();
    ScriptedDialogs d;
    ScopedDialogs use(d);
    // The length is given because the bytes start with a zero; taken as a C string the content
    // would be empty and not a damaged file.
    test::ScratchSettings::write(s.path("machine/PYCMachine.ini"), QByteArray("\0\1\2", 3));
    // A file that cannot be read does not stop the caller: the default comes back, and the problem
    // is reported once in a box that names the file.
    EXPECT_EQ(ReadSetting("Skin Name", "Lillian", "S", true, ProductKey), QVariant("Lillian"));
    ASSERT_EQ(d.asked().size(), 1);
    EXPECT_EQ(d.asked().first().icon, Icon::Error);
    EXPECT_TRUE(d.asked().first().text.contains("PYCMachine.ini"));
}

TEST(RunProgram, ArgumentsWithBlanksAndQuotesReachTheProgramIntact)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    QTemporaryDir dir;
    const QString folderWithBlanks = dir.filePath("Game Files/Round 3");
    QDir().mkpath(folderWithBlanks);
    const QString out = dir.filePath("args");

    // The extra arguments hold what a shell would split or interpret: blanks, both kinds of quotes
    // and a command substitution. They arrive as written only if each is passed as a separate
    // argument and no command line is assembled for a shell to parse.
    const QStringList given = echoArgsScript(out) +
                              QStringList{folderWithBlanks, "", "/F", dir.filePath("out file.exp"), "/AUTO",
                                          "say \"hi\"", "it's", "$(rm -rf /tmp/x)"};
    // A bare program name not in the current folder: the copy on the search path runs.
    sys::ProgramHandle child = RunProgram("sh", QString(), given);
    ASSERT_TRUE(child.isValid());
    // The child writes the file that is read below, so it must have ended first.
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(readArgs(out), (QStringList{folderWithBlanks, "/F", dir.filePath("out file.exp"), "/AUTO",
                                          "say \"hi\"", "it's", "$(rm -rf /tmp/x)"}))
        << "the empty argument is left out, the others arrive one by one";
    EXPECT_TRUE(d.asked().isEmpty());
}

TEST(RunProgram, AProgramFileInTheCurrentFolderRunsItselfInTheWorkingFolder)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    QTemporaryDir dir;
    const QString script = dir.filePath("exporter");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to relative names, so the place where the files turn up shows the
        // folder it ran in.
        f.write("#!/bin/sh\npwd > where\necho \"$1\" > first\n");
    }
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString work = dir.filePath("work");
    QDir().mkpath(work);
    const QString cwd = QDir::currentPath();
    // The bare name "exporter" is looked up in the current folder, while the script must run in
    // the work folder. Keeping the two apart shows that neither is mistaken for the other.
    QDir::setCurrent(dir.path());
    sys::ProgramHandle child = RunProgram("exporter", work, {"game.hbk"});
    // Restored before the first ASSERT, since a failing one returns at once and would leave later
    // tests in a folder that is about to be deleted.
    QDir::setCurrent(cwd);
    ASSERT_TRUE(child.isValid());
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("work/where")));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("work/first")));
}

TEST(RunProgram, AProgramThatCannotStartRaisesItsFailureForTheWindowToShow)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    QTemporaryDir dir;
    // A file that is there but is no program.
    const QString notAProgram = dir.filePath("courtdump");
    {
        QFile f(notAProgram);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a program\n");
    }
    // Without the execute permission the file exists but cannot be started, which is a different
    // path from the missing file in the loop below.
    QFile::setPermissions(notAProgram, QFile::ReadOwner | QFile::WriteOwner);
    // Both ways of failing must give the same words, with the program's name as the caller gave
    // it.
    for (const QString &exe : {QStringLiteral("/opt/missing/courtdump"), notAProgram}) {
        SCOPED_TRACE(exe.toStdString());
        d.clear();
        try {
            (void)RunProgram(exe, QString(), {"/AUTO"});
            ADD_FAILURE() << "the program started";
        } catch (const NamedFailure &e) {
            EXPECT_EQ(e.message(), "Unable to execute the program " + exe);
            // The place is empty, so the box shows the message alone without the "An error has
            // occurred in" lead-in.
            EXPECT_TRUE(e.where().isEmpty());
        }
        EXPECT_TRUE(d.asked().isEmpty()) << "the logic shows no box";
        int code = 0;
        EXPECT_THROW(code = RunKeyMacro(exe, QString(), {"/AUTO"}), NamedFailure);
        // The exception leaves before the assignment, so the code keeps its 0. A caller must rely
        // on the exception and not on the exit code to notice that the program did not start.
        EXPECT_EQ(code, 0);
        // The window's command shows the very words.
        EXPECT_FALSE(RunCommand([&] { (void)RunProgram(exe, QString(), {"/AUTO"}); }));
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked().first().text, "Unable to execute the program " + exe);
        EXPECT_EQ(d.asked().first().icon, Icon::Error);
    }
}

TEST(RunProgram, AMacroIsHandedToThePlayerWithTheProgram)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    sys::RecordingKeyMacroPlayer player;
    // The process now holds a pointer to a local object, so the previous player has to be set
    // again before this test returns.
    sys::KeyMacroPlayer *previous = sys::setKeyMacroPlayer(&player);
    sys::ProgramHandle child = RunProgram("/bin/sh", QString(), {"-c", "exit 0"}, "%fo{ENTER}");
    // Started without a macro, this program must not reach the player, which is why one entry is
    // expected from two starts.
    sys::ProgramHandle quiet = RunProgram("/bin/sh", QString(), {"-c", "exit 0"});
    sys::setKeyMacroPlayer(previous);
    ASSERT_EQ(player.played().size(), 1);
    EXPECT_EQ(player.played().first().macro, "%fo{ENTER}");
    // The process id ties the keys to the program they are meant for, not to the one started after
    // it.
    EXPECT_EQ(player.played().first().pid, child.processId());
    child.waitForFinished();
    quiet.waitForFinished();
}

TEST(ShellOpen, FilesAndAddressesGoToTheDesktopAndFailuresAreShown)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    QTemporaryDir dir;
    const QString file = dir.filePath("licence.pdf");
    // Opening for writing creates the empty file, and the temporary object closes it at the end of
    // the statement.
    QFile(file).open(QIODevice::WriteOnly);
    {
        // The inner block ends this recorder's life before the loop below installs others.
        RecordingOpener opener;
        ShellOpenFile(file);
        ShellOpenFile("https://results.example.org/club?id=7");
        ASSERT_EQ(opener.opened.size(), 2);
        // A path goes to the desktop as a file URL, while a web address is passed on as it is,
        // query included.
        EXPECT_EQ(opener.opened.at(0), QUrl::fromLocalFile(file));
        EXPECT_EQ(opener.opened.at(1), QUrl("https://results.example.org/club?id=7"));
        EXPECT_TRUE(d.asked().isEmpty());
    }
    // A missing file, and a file the desktop cannot open: the failure is
    // raised (no box from the logic) and the window's command shows it.
    struct Case {
        QString file;
        bool desktopOpens;
    };
    // The first and last cases have a desktop that would say yes, so the failure must come from
    // the missing file or the empty name. In the middle case the file exists and the desktop
    // refuses.
    const Case cases[] = {{dir.filePath("missing.pdf"), true}, {file, false}, {QString(), true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        d.clear();
        RecordingOpener opener(c.desktopOpens);
        try {
            ShellOpenFile(c.file);
            ADD_FAILURE() << "the file was opened";
        } catch (const NamedFailure &e) {
            EXPECT_EQ(e.message(), "Unable to open the file " + c.file);
        }
        EXPECT_TRUE(d.asked().isEmpty());
        // The call is repeated because the first one was caught by the test itself; this one shows
        // that the same words end up in the box.
        EXPECT_FALSE(RunCommand([&] { ShellOpenFile(c.file); }));
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked().first().text, "Unable to open the file " + c.file);
        EXPECT_EQ(d.asked().first().icon, Icon::Error);
    }
}

TEST(ShellOpen, ADocumentWithoutViewerIsReportedAndAMissingOneIsNot)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    QTemporaryDir dir;
    const QString file = dir.filePath("export.xyz");
    QFile(file).open(QIODevice::WriteOnly);
    RecordingOpener failing(false);
    // A missing document is passed over in silence, without an exception or a box, although the
    // desktop would refuse as well. ShellOpenFile raises a failure for a missing file, so the two
    // are not interchangeable.
    ShellOpenDocument(dir.filePath("missing.xyz"));
    EXPECT_TRUE(d.asked().isEmpty());
    struct Case {
        QString noViewer, shown;
    };
    // An empty text selects the standard sentence; otherwise the caller's own words replace it
    // whole.
    const Case cases[] = {
        {QString(), "You do not appear to have a viewer configured for this type of file."},
        {"Install a viewer for exports.", "Install a viewer for exports."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        d.clear();
        EXPECT_THROW(ShellOpenDocument(file, c.noViewer), NamedFailure);
        EXPECT_TRUE(d.asked().isEmpty()) << "the logic shows no box";
        EXPECT_FALSE(RunCommand([&] { ShellOpenDocument(file, c.noViewer); }));
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked().first().text, c.shown);
        EXPECT_EQ(d.asked().first().icon, Icon::Error);
    }
}

TEST(ShellOpen, HelpOpensTheHelpCentreWhateverTheTopic)
{
    RecordingOpener opener;
    // The window, number and topic names do not affect the address, and a null window is accepted.
    // The release notes lead to the same place.
    ShowHelpTopic(nullptr, 1234, "Competitions", "pools");
    ShowReleaseNotes();
    ASSERT_EQ(opener.opened.size(), 2);
    EXPECT_EQ(opener.opened.at(0), QUrl(HelpCentreAddress));
    EXPECT_EQ(opener.opened.at(1), QUrl(HelpCentreAddress));
}

TEST(ShellOpen, AnAddressWithoutABrowserOrMailProgramIsGivenToTheUser)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    struct Case {
        QString address;
        QString message;
    };
    // The two kinds of address need different advice. For mail the "mailto:" prefix is dropped, so
    // that the user can copy a plain address.
    const Case cases[] = {
        {HelpCentreAddress, "No web browser could be started on this computer. Please open " + HelpCentreAddress +
                                " in your web browser."},
        {"mailto:support@kestrelby.com",
         "No e-mail program could be started on this computer. Please write to support@kestrelby.com."},
    };
    for (const Case &c : cases) {
        d.clear();
        RecordingOpener failing(false);
        // Called without RunCommand: for an address the box comes from the call itself and no
        // exception follows. The user gets the address in the text and can open it by hand.
        ShellOpenFile(c.address);
        ASSERT_EQ(failing.opened.size(), 1) << c.address.toStdString();
        EXPECT_EQ(failing.opened.first(), QUrl(c.address));
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked().first().text, c.message);
    }
    // The help command too: the address, never "the file".
    d.clear();
    RecordingOpener failing(false);
    ShowHelpTopic();
    ASSERT_EQ(d.asked().size(), 1);
    EXPECT_TRUE(d.asked().first().text.contains(HelpCentreAddress));
    // ShowHelpTopic must keep to the wording for addresses; "Unable to open the file" would mean
    // nothing to someone who asked for help.
    EXPECT_FALSE(d.asked().first().text.contains("the file"));
}

// Every way a window asks the desktop to open something, with the desktop's
// own opener (not one installed by the test) that starts but finds no
// program for it: each is reported, none is taken as opened.
TEST(ShellOpen, TheDesktopsOpenerThatFindsNoProgramIsReportedByEveryCaller)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    QTemporaryDir dir;
    const QString file = dir.filePath("letters - merged.odt");
    QFile(file).open(QIODevice::WriteOnly);
    const QString address = "https://results.example.org/club?id=7";
    struct Case {
        const char *caller;
        std::function<void()> open;
        // NoProgramForAddress supplies the expected words for addresses, so these rows follow its
        // wording and test that each caller uses it.
        QString said; // by the window's command, or by the call itself for an address
    };
    const Case cases[] = {
        {"ShellOpenDocument", [&] { ShellOpenDocument(file); },
         "You do not appear to have a viewer configured for this type of file."},
        {"ShellOpenDocument with its own words", [&] { ShellOpenDocument(file, "Install a viewer for letters."); },
         "Install a viewer for letters."},
        {"ShellOpenFile of a file", [&] { ShellOpenFile(file); }, "Unable to open the file " + file},
        {"ShellOpenFile of an address", [&] { ShellOpenFile(address); }, NoProgramForAddress(QUrl(address))},
        {"ShowHelpTopic", [] { ShowHelpTopic(); }, NoProgramForAddress(QUrl(HelpCentreAddress))},
    };
    // This opener starts properly and then ends with exit code 3. A caller that took a successful
    // start for success would miss it, so the exit code has to be looked at.
    test::FakeDesktopOpener opener("RECORD\necho \"xdg-open: no method available for opening\" >&2\nexit 3");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caller);
        d.clear();
        // Removes what the previous case recorded; otherwise the check that the opener was asked
        // could pass on old arguments.
        QFile::remove(opener.argsFile());
        (void)RunCommand(c.open);
        EXPECT_FALSE(opener.args().isEmpty()) << "the desktop's opener was asked";
        // The result of RunCommand is ignored because it differs by row: files raise a failure,
        // addresses are reported inside the call. One box is the rule for both, so a failure must
        // not be shown twice.
        ASSERT_EQ(d.asked().size(), 1);
        EXPECT_EQ(d.asked().first().text, c.said);
    }
}

TEST(Logs, LinesAreAppendedAndStamped)
{
    QTemporaryDir dir;
    const QString log = dir.filePath("sync.log");
    // The last argument decides whether the line gets a time stamp.
    AppendToLog(log, "first line", false);
    AppendToLog(log, "second line", true);
    AppendStampedLogLine(log, "third line");
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    // Three lines give four parts, since each line ends in a line feed and the split leaves an
    // empty part after the last. The fourth part being empty also shows that nothing follows the
    // third line.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), "first line");
    EXPECT_TRUE(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d second line$").match(lines.at(1)).hasMatch())
        << lines.at(1).toStdString();
    // The two functions stamp in opposite order: AppendToLog writes the date and then the time,
    // AppendStampedLogLine the time and then the date. Anything that reads these logs has to allow
    // for both.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d \\d\\d/\\d\\d/\\d{4} third line$").match(lines.at(2)).hasMatch())
        << lines.at(2).toStdString();
    EXPECT_EQ(lines.at(3), "");
}

TEST(Logs, ALogThatCannotBeWrittenRaisesAnInputOutputError)
{
    QTemporaryDir dir;
    // Missing folders are not created on the way; the caller gets the error.
    EXPECT_THROW(AppendToLog(dir.filePath("no/such/folder/x.log"), "x", false), EInOutError);
    EXPECT_THROW(AppendStampedLogLine(dir.path(), "a folder is no file"), EInOutError);
}

TEST(IsBetaVersion, SwitchesAndVersionComments)
{
    struct Case {
        QStringList args;
        std::optional<QString> comments;
        bool beta;
    };
    // The switches are read before the version comments and without regard to case. /nobeta wins
    // over /beta, and over a comment that says "Beta". With no switch the word "beta" in the
    // comments decides, and having no comments at all means a normal release.
    const Case cases[] = {
        {{"pennantIB", "/beta", "/nobeta"}, "Beta 3", false},
        {{"pennantIB", "/NOBETA"}, "Public BETA", false},
        {{"pennantIB", "/beta"}, std::nullopt, true},
        {{"pennantIB"}, "Public Beta release", true},
        {{"pennantIB"}, "Release", false},
        {{"pennantIB"}, std::nullopt, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsBetaVersion(c.args, c.comments), c.beta) << c.args.join(' ').toStdString();
}

TEST(EPYCException, CarriesItsMessage)
{
    try {
        // Thrown as its own type and caught as std::exception, so general handlers see the message
        // through what(). The cast below throws if the object were of another type.
        throw EPYCException("You do not have access rights to add data");
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "You do not have access rights to add data");
        EXPECT_EQ(dynamic_cast<const EPYCException &>(e).message(), "You do not have access rights to add data");
    }
}

} // namespace
