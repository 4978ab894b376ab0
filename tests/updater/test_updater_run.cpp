/*
 * Runs whole updates in this process, with real zip archives and a small installation in a
 * temporary folder, and checks the outcome, the messages and the files on disk. SetUp() builds the
 * installation, argsFor() makes the argument list, and ScriptedPrompts plays the user while the
 * run is ticked to its end. The rule behind most of the failure tests is that a list of archives
 * goes in as a whole or not at all, so they compare the folder with a snapshot taken before the
 * run. Tests that need a program still running use a real sleep process.
 */
#include "UpdaterFixture.h"
#include "updater/UpdaterRun.h"

#include <QFileInfo>

#include <sys/stat.h>

using namespace pennant::updater;
using namespace pennant::testing;
using Kind = UpdaterPrompts::Kind;

namespace {

const QString kApp = QStringLiteral("Pennantry");

// The expected text is compared whole, so any change to the updater's wording must be made here
// too. Both paths go in through one arg() call, so a %1 or %2 inside a path would not be taken for
// a placeholder.
QString failureText(const QString &archive, const QString &folder)
{
    return QStringLiteral("Pennantry upgrade has failed. If the location is on a network, then another person may have had "
                          "the application file open. The suggested courses of action are to either do the upgrade again "
                          "making sure that all other users are out of Pennantry or to manually extract the downloaded file "
                          "from the file %1 to the folder %2. It is not recommended that Pennantry is run again until the "
                          "update has been succesfully completed.")
        .arg(archive, folder);
}

const QString kMissingText = QStringLiteral(
    "Pennantry upgrade has failed because the downloaded file can't be found. The suggested course of action is to do "
    "the upgrade again making sure that all other users are out of Pennantry. It is not recommended that Pennantry is "
    "run again until the update has been succesfully completed.");
const QString kSuccessText = QStringLiteral("Pennantry has been successfully upgraded.");
const QString kRetryText = QStringLiteral("Would you like to try again to extract the file?");

// An installation with two program files and an unrelated one, two update archives in its
// "updates" folder, and a program to restart.
class UpdaterRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The installation sits one folder down, so that an entry escaping it
        // by "../../" would still land inside this test's own folder.
        root = dir.path() + "/site";
        app = root + "/app/";
        // Creates the parents as well, so root and app exist before the files below are written.
        QDir().mkpath(app + "updates");
        writeFile(app + "pennantIB", "old program");
        writeFile(app + "pennantIB.FR", "old language");
        writeFile(app + "notes.txt", "untouched");
        archiveA = app + "updates/pennantib.zip";
        archiveB = app + "updates/pennantib fr.zip";
        makeZip(archiveA, {{"pennantIB", "new program"}});
        // The lang/ part is dropped on unpacking, so the first entry replaces pennantIB.FR
        // directly in the program folder. The noise stands last because damageLastEntry() then
        // spoils readme.txt and leaves the entry before it readable.
        makeZip(archiveB, {{"lang/pennantIB.FR", "new language"}, {"readme.txt", noise(30000)}});
        // The recorder goes in root, not in app, so neither the script nor its restarted.txt shows
        // up in installed().
        program = makeRecorder(root);
        // Must come after the files above are written: failure tests compare against this list to
        // show that nothing was added or lost. It holds names only, so they check contents
        // separately.
        before = installed();
    }

    // The installation without its "updates" folder.
    QStringList installed() const
    {
        QStringList files = allFiles(app);
        files.removeIf([](const QString &f) { return f.startsWith("updates/"); });
        return files;
    }

    // The order is the one readArguments() reads by position. Tests that need another target
    // overwrite index 2, the folder.
    QStringList argsFor(const QString &pid, const QString &archives, const QString &language = "FR") const
    {
        return {pid, archives, app, kApp, "None", program, language};
    }

    QString ended() const { return "999999999"; } // far above any real process id: already gone

    QTemporaryDir dir;
    QString root, app, archiveA, archiveB, program;
    QStringList before;
};

} // namespace

TEST_F(UpdaterRunTest, WaitsForTheProgramUnpacksEveryArchiveAndRestartsItWithItsLanguage)
{
    // The program ends when the updater has waited for it twice, however
    // slow the machine.
    QProcess waited;
    // The minute is only an upper limit; the status callback kills the process much earlier.
    waited.start("sleep", {"60"});
    ASSERT_TRUE(waited.waitForStarted());

    ScriptedPrompts prompts;
    prompts.answerTimeoutYes = true; // a slow machine may take ten ticks
    bool unpackedWhileRunning = false;
    int waits = 0;
    // Killing on the second waiting status proves that the updater looked at least twice, without
    // relying on timing. The check on the upgrading status has to be made inside the callback,
    // because after the run the process is gone in any case.
    prompts.onStatus = [&](const QString &s) {
        if (s == "Waiting for Pennantry to finish" && ++waits == 2)
            waited.kill();
        // Once QProcess has seen the child end, processId() gives 0, which isProcessClosed() also
        // counts as closed, so the check holds before and after that moment.
        if (s == "Upgrading Pennantry" && !isProcessClosed(waited.processId()))
            unpackedWhileRunning = true;
    };
    // The id becomes text here, while the child still runs, so the run keeps the real number after
    // processId() has dropped to 0.
    UpdaterRun run(readArguments(argsFor(QString::number(waited.processId()), archiveA + "," + archiveB)), prompts, root);
    runToEnd(run, &waited);

    EXPECT_FALSE(unpackedWhileRunning);
    EXPECT_GE(prompts.statuses.count("Waiting for Pennantry to finish"), 2);
    EXPECT_EQ(prompts.statuses.last(), "Upgrading Pennantry");
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Restarted);
    // One success message for each archive, so a list of two gives the same text twice.
    EXPECT_EQ(prompts.messageTexts(), QStringList({kSuccessText, kSuccessText}));
    EXPECT_EQ(prompts.messages[0].kind, Kind::Information);

    EXPECT_EQ(readFile(app + "pennantIB"), "new program");
    EXPECT_EQ(readFile(app + "pennantIB.FR"), "new language");
    EXPECT_EQ(readFile(app + "notes.txt"), "untouched");
    EXPECT_EQ(installed(), QStringList({"notes.txt", "pennantIB", "pennantIB.FR", "readme.txt"})); // no backups left
    EXPECT_EQ(recorded(root), "count=1\narg=FR\n");
}

TEST_F(UpdaterRunTest, WithoutALanguageTheProgramStartsWithNoArgument)
{
    ScriptedPrompts prompts;
    // With an empty language the recorder must report count=0. Passing the empty string on as an
    // argument would give count=1.
    UpdaterRun run(readArguments(argsFor(ended(), archiveA, "")), prompts, root);
    EXPECT_FALSE(run.tick()); // the program has gone: the first tick does the whole work
    EXPECT_EQ(run.tickCount(), 1);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Restarted);
    EXPECT_EQ(recorded(root), "count=0\n");
}

TEST_F(UpdaterRunTest, AProgramThatDoesNotExistIsNotStarted)
{
    ScriptedPrompts prompts;
    UpdaterArguments args = readArguments(argsFor(ended(), archiveA));
    // Set after parsing, so everything else stays as in a normal run. The update itself still
    // succeeds; Updated instead of Restarted is what shows that no program was started.
    args.program = root + "/no-such-program";
    UpdaterRun run(args, prompts, root);
    runToEnd(run);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Updated);
    EXPECT_EQ(readFile(app + "pennantIB"), "new program");
    EXPECT_FALSE(run.restartedProcessId().has_value());
}

// A damaged archive after a good one: the good one is undone too, the user is told what failed,
// and the previous installation stays usable. The program is not started.
TEST_F(UpdaterRunTest, ADamagedArchiveLeavesThePreviousFilesAndSaysSo)
{
    damageLastEntry(archiveB);
    ScriptedPrompts prompts;
    prompts.answers = {true, false}; // try again once, then give up
    UpdaterRun run(readArguments(argsFor(ended(), archiveA + "," + archiveB)), prompts, root);
    runToEnd(run);

    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Failed);
    ASSERT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(prompts.questions[0].text, kRetryText);
    EXPECT_EQ(prompts.questions[0].kind, Kind::Confirmation);
    // Two attempts give one extraction error each, and the final failure makes three. Archive A is
    // good, yet no success message appears for it, because the list as a whole did not go in. The
    // size is asserted first since the lines below index into the list.
    ASSERT_EQ(prompts.messages.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(prompts.messages[i].kind, Kind::Plain);
        EXPECT_TRUE(prompts.messages[i].text.startsWith("An error has occured in extracting the file, the message is readme.txt: "))
            << prompts.messages[i].text.toStdString();
    }
    EXPECT_EQ(prompts.messages[2].kind, Kind::Error);
    // The text names the archive that failed, not the first in the list, so the user knows which
    // file to unpack by hand.
    EXPECT_EQ(prompts.messages[2].text, failureText(archiveB, app));

    EXPECT_EQ(installed(), before);
    EXPECT_EQ(readFile(app + "pennantIB"), "old program");
    EXPECT_EQ(readFile(app + "pennantIB.FR"), "old language");
    EXPECT_FALSE(QFile::exists(root + "/restarted.txt"));
}

TEST_F(UpdaterRunTest, AnArchiveThatIsNotAZipFails)
{
    writeFile(archiveB, "<html>not found</html>");
    ScriptedPrompts prompts;
    prompts.answers = {false};
    UpdaterRun run(readArguments(argsFor(ended(), archiveA + "," + archiveB)), prompts, root);
    runToEnd(run);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Failed);
    // There is no entry to blame in a file that is not a zip, so the message must name the archive
    // itself.
    EXPECT_TRUE(prompts.messages.front().text.contains("pennantib fr.zip"));
    EXPECT_EQ(prompts.messages.back().text, failureText(archiveB, app));
    EXPECT_EQ(installed(), before);
}

TEST_F(UpdaterRunTest, AMissingArchiveEndsWithoutRestartAndUndoesTheOthers)
{
    ScriptedPrompts prompts;
    // The missing archive stands between two good ones, so the test shows both that A does not
    // stay in and that B does not go in after the gap. No answers are scripted: a retry question
    // would fail the test.
    UpdaterRun run(readArguments(argsFor(ended(), archiveA + "," + app + "updates/gone.zip," + archiveB)), prompts, root);
    runToEnd(run);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::ArchiveMissing);
    EXPECT_EQ(prompts.messageTexts(), QStringList{kMissingText});
    EXPECT_EQ(prompts.messages[0].kind, Kind::Error);
    EXPECT_EQ(installed(), before);
    EXPECT_EQ(readFile(app + "pennantIB"), "old program");
    EXPECT_FALSE(QFile::exists(root + "/restarted.txt"));
}

TEST_F(UpdaterRunTest, HostileArchiveWritesNothingOutsideAndFailsCleanly)
{
    const QString hostile = app + "updates/hostile.zip";
    // The first entry is an ordinary one that would replace the program, so refusing only the
    // second would still change the installation. From site/app/, ../../x leads to x in the test's
    // temporary folder, beside site.
    makeZip(hostile, {{"pennantIB", "hacked"}, {"../../x", "escaped"}});
    // Lists all of root, the updates folder included, so leftovers beside the installation would
    // be noticed as well. The x checked at the end lies outside root and needs its own check.
    const QStringList everythingBefore = allFiles(root);
    ScriptedPrompts prompts;
    prompts.answers = {false};
    UpdaterRun run(readArguments(argsFor(ended(), archiveA + "," + hostile)), prompts, root);
    runToEnd(run);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Failed);
    EXPECT_TRUE(prompts.messages[0].text.contains("../../x")) << prompts.messages[0].text.toStdString();
    EXPECT_EQ(allFiles(root), everythingBefore);
    EXPECT_FALSE(QFile::exists(dir.path() + "/x"));
    EXPECT_EQ(readFile(app + "pennantIB"), "old program");
}

TEST_F(UpdaterRunTest, AsksEveryTenTicksWhileTheProgramRuns)
{
    QProcess waited;
    waited.start("sleep", {"60"});
    ASSERT_TRUE(waited.waitForStarted());
    ScriptedPrompts prompts;
    prompts.answers = {true, false};
    UpdaterRun run(readArguments(argsFor(QString::number(waited.processId()), archiveA)), prompts, root);
    // Nine ticks, each of which must ask to go on. tick() is called without a pause, which shows
    // that the limit counts ticks and not seconds.
    for (int i = 1; i < 10; ++i)
        ASSERT_TRUE(run.tick());
    EXPECT_TRUE(prompts.questions.empty());
    EXPECT_TRUE(run.tick()); // tenth tick: asked, and Yes waits on
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_EQ(prompts.questions[0].kind, Kind::Warning);
    EXPECT_EQ(prompts.questions[0].text, "Timeout waiting for Pennantry to finish, do you wish to wait for longer?");
    // Yes sets the count back to zero, so the next question comes after ten more ticks: nine quiet
    // ones in the loop below, then the one that asks.
    EXPECT_EQ(run.tickCount(), 0);
    for (int i = 1; i < 10; ++i)
        ASSERT_TRUE(run.tick());
    EXPECT_FALSE(run.tick()); // twentieth: No ends the updater
    EXPECT_EQ(prompts.questions.size(), 2u);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Abandoned);
    EXPECT_EQ(prompts.messageTexts(),
              QStringList{"Application update has been unsuccessful, please try upgrading again or contact Kestrelby support."});
    EXPECT_EQ(prompts.messages[0].kind, Kind::Error);
    // A run that has ended stays ended: a late tick returns false and does no work.
    EXPECT_FALSE(run.tick());
    EXPECT_EQ(readFile(app + "pennantIB"), "old program");
    EXPECT_FALSE(QFile::exists(root + "/restarted.txt"));
    // Answering No ends only the updater, so the sleep is still running and has to be stopped
    // here.
    waited.kill();
    waited.waitForFinished();
}

TEST_F(UpdaterRunTest, InstallNameReplacesTheArchivesFirstFile)
{
    writeFile(app + "prog.bin", "old prog.bin");
    ScriptedPrompts prompts;
    QStringList args = argsFor(ended(), archiveA);
    // The path has no trailing slash, so readArguments() splits it into the folder app and the
    // install name prog.bin.
    args[2] = app + "prog.bin";
    UpdaterRun run(readArguments(args), prompts, root);
    runToEnd(run);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Restarted);
    EXPECT_EQ(readFile(app + "prog.bin"), "new program");
    EXPECT_FALSE(QFile::exists(app + "pennantIB")); // stored under the first entry's name: moved to the install name
    EXPECT_EQ(installed(), QStringList({"notes.txt", "pennantIB.FR", "prog.bin"}));

    // the install name equal to the stored name keeps the new file
    ScriptedPrompts again;
    // The first run left no pennantIB behind, so the file read below can only come from this
    // second run. It guards the case where source and destination of the move are the same file,
    // which must not end with the file removed.
    args[2] = app + "pennantIB";
    UpdaterRun same(readArguments(args), again, root);
    runToEnd(same);
    EXPECT_EQ(readFile(app + "pennantIB"), "new program");
}

TEST_F(UpdaterRunTest, AMissingTargetFolderFallsBackToTheUpdatersOwnFolder)
{
    const QString own = root + "/own";
    QDir().mkpath(own);
    ScriptedPrompts prompts;
    QStringList args = argsFor(ended(), archiveA, "");
    // The trailing slash makes the whole path a folder with no install name, so only the missing
    // folder is tested.
    args[2] = root + "/no-such-folder/";
    UpdaterRun run(readArguments(args), prompts, own);
    runToEnd(run);
    // The folder was passed without a slash at its end; the run adds one.
    EXPECT_EQ(run.targetFolder(), own + "/");
    EXPECT_EQ(readFile(own + "/pennantIB"), "new program");
    EXPECT_FALSE(QDir(root + "/no-such-folder").exists());
}

TEST_F(UpdaterRunTest, InstalledFilesAreNeverWritableByGroupOrOthers)
{
    const QString modes = app + "updates/modes.zip";
    {
        // The block ends the writer's life before the update opens the archive.
        pennant::archive::ZipWriter w;
        pennant::archive::ZipError err;
        ASSERT_TRUE(w.create(modes, &err));
        // Qt keeps one hex digit each for owner, user, group and others, so 0x7777 is read, write
        // and execute for all of them. Without write for group and others, 0777 becomes 0755 and
        // 0666 becomes 0644.
        ASSERT_TRUE(w.addData("pennantIB", "new program", &err, QFileDevice::Permissions(0x7777))); // 0777
        ASSERT_TRUE(w.addData("pennantIB.FR", "new language", &err, QFileDevice::Permissions(0x6666))); // 0666
        ASSERT_TRUE(w.commit(&err)) << err.text().toStdString();
    }
    ScriptedPrompts prompts;
    UpdaterRun run(readArguments(argsFor(ended(), modes)), prompts, root);
    runToEnd(run);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Restarted);
    const auto mode = [](const QString &path) {
        struct stat st;
        // The mask keeps the set-id and sticky bits, so an extra one would fail the comparison. A
        // failed stat gives 0xffff, which is above 07777 and cannot match a real mode.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0xffffu;
    };
    EXPECT_EQ(mode(app + "pennantIB"), 0755u);
    EXPECT_EQ(mode(app + "pennantIB.FR"), 0644u);
}

// Two entries that would be unpacked under one name: the archive is refused before anything is
// written, in either archive of the list.
TEST_F(UpdaterRunTest, EntriesWithTheSameBaseNameAreRefused)
{
    const QString twice = app + "updates/twice.zip";
    // Unpacking drops the folder part, so both entries would become pennantIB and one would
    // silently replace the other. The second, lib/pennantIB, is the one the message names.
    makeZip(twice, {{"bin/pennantIB", "one"}, {"lib/pennantIB", "other"}});
    const QStringList everythingBefore = allFiles(root);
    ScriptedPrompts prompts;
    prompts.answers = {false};
    UpdaterRun run(readArguments(argsFor(ended(), archiveA + "," + twice)), prompts, root);
    runToEnd(run);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Failed);
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("An error has occured in extracting the file, the message is lib/pennantIB: "))
        << prompts.messages[0].text.toStdString();
    EXPECT_EQ(prompts.messages[1].text, failureText(twice, app));
    EXPECT_EQ(allFiles(root), everythingBefore);
    EXPECT_EQ(readFile(app + "pennantIB"), "old program");
}

// A file that cannot be put in place when the archives go in: nothing of the update stays, the
// retry question comes, and the failure names the archive that holds the file.
TEST_F(UpdaterRunTest, AFileThatCannotBePutInPlaceUndoesTheWholeUpdate)
{
    // Both archives unpack without trouble here, and the failure comes only when the files are put
    // in place. By then pennantIB and pennantIB.FR may already have been replaced, so their old
    // contents are checked at the end.
    QDir().mkpath(app + "readme.txt"); // a folder where archive B puts a file
    // The snapshot from SetUp() was taken before this folder existed, so it is taken again.
    before = installed();
    ScriptedPrompts prompts;
    prompts.answers = {true, false}; // try again once, then give up
    UpdaterRun run(readArguments(argsFor(ended(), archiveA + "," + archiveB)), prompts, root);
    runToEnd(run);
    EXPECT_EQ(run.outcome(), UpdaterRun::Outcome::Failed);
    EXPECT_EQ(prompts.questions.size(), 2u);
    // This message names neither file nor archive, unlike an extraction error; only the final
    // failure text says that archive B was the cause.
    EXPECT_EQ(prompts.messageTexts(),
              QStringList({"A file creation error has occurred, another user may have the file open",
                           "A file creation error has occurred, another user may have the file open",
                           failureText(archiveB, app)}));
    EXPECT_EQ(installed(), before);
    EXPECT_EQ(readFile(app + "pennantIB"), "old program");
    EXPECT_EQ(readFile(app + "pennantIB.FR"), "old language");
    EXPECT_FALSE(QFile::exists(root + "/restarted.txt"));
}
