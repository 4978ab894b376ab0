/*
 * Drives UpdateDownload::upgradeNow end to end with real zip archives, read from a local HTTP
 * server or from a folder standing for a drive, and checks the files, messages, questions and
 * settings it leaves. The fixture lays out an installed program with dated files; a test publishes
 * a manifest with archives, queues answers in a ScriptedUi, runs the download and inspects the
 * disk. The web tests call serve() before they construct the UpdateDownload, because serve() puts
 * the server's address into the context. A question beyond the queued answers fails the test.
 */
#include "ArchiveTestFiles.h"
#include "ClosedPort.h"
#include "LocalServer.h"
#include "maintenance/UpdateDownload.h"
#include "maintenance/UpdateDownloadFormat.h"
#include "platform/archive/InstallTransaction.h"
#include "platform/archive/Zip.h"
#include "updater/UpdaterRun.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <map>

using namespace pennant::maintenance;
using namespace pennant::testing;
using Icon = UpdateDownloadUi::Icon;


namespace {

// Lists names only, without subfolders, so the "updates" folder does not show up in a listing of
// the program folder. The sort is case-sensitive: expected lists need capitals before small
// letters, as in "PYC_Release_Notes.pdf" before "config.sll" and "pennantIB.FR" before
// "pennantIB.exe".
QStringList filesIn(const QString &folder)
{
    QStringList out = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    out.sort();
    return out;
}

// Answers the update download from a script and records what it showed and asked.
class ScriptedUi : public UpdateDownloadUi
{
public:
    struct Shown
    {
        Icon icon;
        QString text;
    };
    std::vector<Shown> messages;
    // Filled by okCancel, yesNo and driveNotReady alike, in the order asked; plain messages are
    // kept apart in messages.
    std::vector<Shown> questions;
    std::deque<bool> answers; // yesNo and okCancel, in order
    QString chosenFile;
    // Evaluated anew at every cancelRequested(), so a test can tie the cancel to a state on disk
    // instead of to a number of calls.
    std::function<bool()> cancel = [] { return false; };
    // Holds the latest text of each line, so after a run it shows how the wait window ended, not
    // what it went through.
    std::map<int, QString> lines;
    // A balance, not a flag: it is 0 after a run only if each switch to the busy cursor was
    // matched by a switch back, including when the run ended with an exception.
    int busy = 0;
    bool closed = false;

    void message(Icon icon, const QString &text) override { messages.push_back({icon, text}); }
    bool okCancel(Icon icon, const QString &text) override { return answer(icon, text); }
    bool yesNo(Icon icon, const QString &text) override { return answer(icon, text); }
    // Takes the next entry of answers like the other two questions, so a script has to allow for
    // it.
    bool driveNotReady(const QString &text) override { return answer(Icon::Error, text); }
    QString chooseManifestFile(const QString &) override { return chosenFile; }
    void busyCursor(bool on) override { busy += on ? 1 : -1; }
    void waitClose() override { closed = true; }
    void waitLine(int line, const QString &text) override { lines[line] = text; }
    bool cancelRequested() override { return cancel(); }

    // Drops the icons so that a whole run can be compared with one list, which checks the number
    // and order of the messages too.
    QStringList messageTexts() const
    {
        QStringList out;
        for (const Shown &s : messages)
            out << s.text;
        return out;
    }

private:
    // Records the question before looking for an answer, so an unexpected one can still be
    // inspected. With no answer left it marks the test as failed but does not stop it; returning
    // false lets the run under test carry on as if the user had declined.
    bool answer(Icon icon, const QString &text)
    {
        questions.push_back({icon, text});
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

// These two stand around the manifest date 05/03/2010, which is read day first. A file of kOlder
// is a day behind and gets replaced. A file of kSameDay (10:00) counts as current against the bare
// date, as current.dll does, but as outdated against "05/03/2010 10:30", as helper.dll does.
const QDateTime kOlder(QDate(2010, 3, 4), QTime(9, 0));
const QDateTime kSameDay(QDate(2010, 3, 5), QTime(10, 0));

// An installation (program folder with its "updates" folder, a report folder) and a web folder
// of updates served over HTTP on 127.0.0.1.
class UpdateDownloadTest : public ::testing::Test
{
protected:
    // Runs before each test on a new fixture object, so no files, settings or answers carry over
    // from one test to another. The folder paths end in a slash because the tests append file
    // names to them directly.
    void SetUp() override
    {
        program = dir.path() + "/program/";
        reports = dir.path() + "/reports/";
        web = dir.path() + "/web/";
        for (const QString &f : {program, reports, web})
            QDir().mkpath(f);
        writeFile(program + "pennantIB.exe", "old exe", kOlder);
        writeFile(program + "pennantIB.FR", "old fr", kOlder);
        writeFile(program + "helper.dll", "old helper", kSameDay);
        writeFile(program + "current.dll", "current", kSameDay);

        context.applicationTitle = "Pennantry";
        context.interfaceLanguage = "FR";
        context.clientId = "0001";
        context.executableFolder = program;
        context.executableName = "pennantIB";
        context.reportDir = reports;
        context.updateFtpHost = "127.0.0.1";
        context.updateFtpPort = closedFtp.port(); // nobody answers: the FTP login fails, the run goes on
        context.writeSetting = [this](const QString &name, const QVariant &value) { settings[name] = value; };
    }

    // Not part of SetUp, since the tests for a missing network and for the drive need no web site.
    // A failed ASSERT_TRUE leaves only this function: the test is marked as failed but continues,
    // with updateWebFolder not set.
    void serve()
    {
        ASSERT_TRUE(server.startHttp(web));
        context.updateWebFolder = server.httpUrl("pennantIB/Updates/");
    }

    // Publishes a manifest (lines joined with CR LF) and the archives it names.
    void publish(const QStringList &manifestLines, const QList<QPair<QString, QList<QPair<QString, QByteArray>>>> &archives,
                 const QString &folder = {})
    {
        // The default is the folder behind the address that serve() sets; the drive test passes
        // its own. Nothing published earlier is removed here, and a manifest may name archives
        // that are not in the list, which is how tests get a failing fetch.
        const QString to = folder.isEmpty() ? web + "pennantIB/Updates/" : folder;
        QDir().mkpath(to);
        makeZip(to + "manifest.zip", {{"manifest.txt", manifestLines.join("\r\n").toUtf8() + "\r\n"}});
        for (const auto &[name, entries] : archives)
            makeZip(to + name, entries);
    }

    // Takes the sizes from disk, so the expected total follows whatever makeZip produced. Call it
    // after publish(): a file that is missing or misspelt adds 0 instead of failing.
    qint64 sizeOf(const QStringList &archives) const
    {
        qint64 total = 0;
        for (const QString &a : archives)
            total += QFileInfo(web + "pennantIB/Updates/" + a).size();
        return total;
    }

    // Declared first and so destroyed last: the server and the other members are gone before the
    // folder they work in is deleted.
    QTemporaryDir dir;
    QString program, reports, web;
    LocalServer server;
    ClosedPort closedFtp;
    UpdateDownloadContext context;
    ScriptedUi ui;
    std::map<QString, QVariant> settings;
};

// Runs the updater without a user. Every question gets false, so a run that ends as Updated did
// not depend on a yes.
class RecordingPrompts : public pennant::updater::UpdaterPrompts
{
public:
    QStringList shown;
    void status(const QString &) override {}
    void message(Kind, const QString &text) override { shown << text; }
    bool ask(Kind, const QString &) override { return false; }
};

} // namespace

// Application, report and language-folder lines: only what is newer or missing is fetched and
// unpacked into its folder; the program's own archives are handed over to the updater, which
// then installs them.
TEST_F(UpdateDownloadTest, FetchesWhatIsNewerOrMissingAndHandsTheProgramOver)
{
    serve();
    // The fields are kind, file, date, archive and, where it applies, a language. An O line
    // carries the client id directly after its letter.
    publish({"A,pennantIB.exe,05/03/2010,pennantib.zip",
             "A,pennantIB.FR,05/03/2010,pennantib fr.zip,FR",
             "A,pennantIB.ES,05/03/2010,pennantib es.zip,ES",
             "A,helper.dll,05/03/2010 10:30,helper.zip",
             "A,current.dll,05/03/2010,current.zip",
             "A,missing.txt,05/03/2010,missing.zip",
             "",
             "R,league.rpt,05/03/2010,league.zip",
             "R,ladder.rpt,05/03/2010,ladderfr.zip,FR",
             "R,ladder.rpt,05/03/2010,ladderes.zip,ES",
             "O0002,config0002.sll,05/03/2010,config0002.zip",
             "O0001,config0001.sll,05/03/2010,config0001.zip",
             "A,Firebird-3.0.exe,05/03/2010,firebird.zip",
             "A,PYC_Release_Notes.pdf,05/03/2010,pyc_release_notes.pdf",
             "X,anything at all"},
            {{"pennantib.zip", {{"pennantIB.exe", "new exe"}}},
             {"pennantib fr.zip", {{"pennantIB.FR", "new fr"}}},
             {"helper.zip", {{"bin/helper.dll", "new helper"}}},
             {"missing.zip", {{"missing.txt", "was missing"}}},
             {"league.zip", {{"league.rpt", "league report"}}},
             {"ladderfr.zip", {{"ladder.rpt", "rapport"}}},
             {"config0001.zip", {{"config0001.sll", "client configuration"}}},
             {"firebird.zip", {{"Firebird-3.0.exe", "installer"}}},
             {"pyc_release_notes.pdf", {{"PYC_Release_Notes.pdf", "notes"}}}});
    // Nine of the fifteen lines qualify. Left out are both ES lines (the interface is FR),
    // current.dll (same day, no time given), O0002 (the client is 0001), the blank line and the X
    // line. No archives are published for those, so trying to fetch one would fail.
    const QStringList fetched = {"pennantib.zip", "pennantib fr.zip", "helper.zip", "missing.zip", "league.zip",
                                 "ladderfr.zip", "config0001.zip", "firebird.zip", "pyc_release_notes.pdf"};
    ui.answers = {true};

    UpdateDownload download(context, ui);
    // The fourth argument chooses the channel: 0 is the "current release" named in the question
    // below, 1 the development channel used in later tests. The last argument is the drive's
    // folder and stays empty for the Internet method.
    download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");

    // ASSERT rather than EXPECT, because the lines below index into the vector and would read past
    // its end if the question had not been asked.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_EQ(ui.questions[0].icon, Icon::Information);
    EXPECT_EQ(ui.questions[0].text, "current release Updates found:. 9 files need updating.\nThe total file size is "
                                        + formatTotalSize(sizeOf(fetched)) + "\nDo you want to upgrade now?");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].icon, Icon::Plain); // the FTP login failed; nothing else depends on it
    EXPECT_FALSE(ui.messages[0].text.isEmpty());
    // The summary counts what this run unpacked itself: nine archives fetched, less pennantib.zip
    // and pennantib fr.zip, which wait for the updater, makes 7.
    EXPECT_EQ(ui.messages[1].text, "Update Complete. 7 file(s)  updated and 0 file(s) deleted.");
    EXPECT_EQ(ui.lines[1], "Updates Completed");
    EXPECT_EQ(ui.busy, 0);
    EXPECT_TRUE(ui.closed);

    // unpacked where each belongs
    EXPECT_EQ(readFile(program + "helper.dll"), "new helper");
    EXPECT_EQ(readFile(program + "missing.txt"), "was missing");
    EXPECT_EQ(readFile(program + "current.dll"), "current");
    // The archive's entry is config0001.sll; an O line's file is installed without the client id
    // in its name. The full listing below confirms that no config0001.sll is left beside it.
    EXPECT_EQ(readFile(program + "config.sll"), "client configuration");
    EXPECT_EQ(readFile(program + "Firebird-3.0.exe"), "installer");
    EXPECT_EQ(readFile(reports + "league.rpt"), "league report");
    EXPECT_EQ(readFile(reports + "FR/ladder.rpt"), "rapport");
    EXPECT_FALSE(QDir(reports + "ES").exists());
    EXPECT_EQ(filesIn(program), QStringList({"Firebird-3.0.exe", "PYC_Release_Notes.pdf", "config.sll", "current.dll",
                                             "helper.dll", "missing.txt", "pennantIB.FR", "pennantIB.exe"}));
    // These arrive through the context's writeSetting, which the fixture points at its settings
    // map.
    EXPECT_EQ(settings["Firebird Update"], 1);
    EXPECT_EQ(settings["Firebird Update File"], "Firebird-3.0.exe");
    EXPECT_EQ(settings["Show Sport Release Notes"], 1);

    // the program's own files are not unpacked but handed over
    EXPECT_EQ(readFile(program + "pennantIB.exe"), "old exe");
    EXPECT_EQ(readFile(program + "pennantIB.FR"), "old fr");
    EXPECT_TRUE(download.updatePending());
    const QString updates = program + "updates/";
    // Full paths joined by commas, in manifest order. The same string goes to the updater as an
    // argument below, so a change of format has to be made on both sides. The space in "pennantib
    // fr.zip" is kept as it is.
    EXPECT_EQ(download.updateZipList(), updates + "pennantib.zip," + updates + "pennantib fr.zip");
    // One line for each fetched archive in manifest order, including the two that are only handed
    // over. Two spaces stand in the last field where the manifest gave no language, and the O line
    // names the full path the file was installed under.
    EXPECT_EQ(readFile(updates + "updatelist.txt"),
              "A,pennantIB.exe,pennantib.zip,Update,  \r\n"
              "A,pennantIB.FR,pennantib fr.zip,Update,FR\r\n"
              "A,helper.dll,helper.zip,Update,  \r\n"
              "A,missing.txt,missing.zip,Update,  \r\n"
              "R,league.rpt,league.zip,Update,  \r\n"
              "R,ladder.rpt,ladderfr.zip,Update,FR\r\n"
              "O0001," + (program + "config.sll").toUtf8() + ",config0001.zip,Update,  \r\n"
              "A,Firebird-3.0.exe,firebird.zip,Update,  \r\n"
              "A,PYC_Release_Notes.pdf,pyc_release_notes.pdf,Update,  \r\n");

    // the updater installs the handed-over archives once the program has ended ...
    RecordingPrompts prompts;
    pennant::updater::UpdaterArguments args = pennant::updater::readArguments(
        {"999999999", download.updateZipList(), program, "Pennantry", "None", "", "FR"});
    pennant::updater::UpdaterRun run(args, prompts, program);
    // A single tick is enough here: it returns false and the outcome already reads Updated.
    EXPECT_FALSE(run.tick());
    EXPECT_EQ(run.outcome(), pennant::updater::UpdaterRun::Outcome::Updated);
    EXPECT_EQ(readFile(program + "pennantIB.exe"), "new exe");
    EXPECT_EQ(readFile(program + "pennantIB.FR"), "new fr");

    // ... after which the next check finds nothing to do and fetches nothing
    for (const QString &a : fetched)
        QFile::remove(updates + a);
    // No answers are queued, so a question would fail the test. The archives were deleted just
    // above; one that turned up in the listing below could only have come from this second run.
    ScriptedUi again;
    UpdateDownload next(context, again);
    next.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
    EXPECT_TRUE(again.questions.empty());
    EXPECT_EQ(again.messages.back().text, "All of your files are up to date.");
    EXPECT_EQ(filesIn(updates), QStringList({"manifest.txt", "manifest.zip", "updatelist.txt"}));
    // The list is written afresh by each check. Finding nothing leaves it empty instead of keeping
    // the nine lines of the run before.
    EXPECT_EQ(readFile(updates + "updatelist.txt"), "");
    EXPECT_FALSE(next.updatePending());
}

// The manifest is fetched and unpacked and updatelist.txt created before the question is asked, so
// these three files remain after a no. The tests look at messages.back() because the failed FTP
// login has already put a message in front.
TEST_F(UpdateDownloadTest, AnsweringNoFetchesNothing)
{
    serve();
    publish({"A,missing.txt,05/03/2010,missing.zip"}, {{"missing.zip", {{"missing.txt", "x"}}}});
    ui.answers = {false};
    UpdateDownload download(context, ui);
    download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
    ASSERT_EQ(ui.questions.size(), 1u);
    // One file has its own wording, with a small "updates" and "needs". Only the start is
    // compared, since the size after it depends on the zip.
    EXPECT_TRUE(ui.questions[0].text.startsWith("current release updates found. 1 file needs updating.\nThe total file size is "));
    EXPECT_EQ(ui.messages.back().text,
              "Update cancelled. Please continue update as soon as possible if you wish to keep Pennantry up to date.");
    EXPECT_EQ(filesIn(program + "updates"), QStringList({"manifest.txt", "manifest.zip", "updatelist.txt"}));
    EXPECT_FALSE(QFile::exists(program + "missing.txt"));
}

// The server runs but nothing is published, so the site answers without having a manifest. That
// gets a different message from a site that cannot be reached, and it is shown as a message, not
// thrown.
TEST_F(UpdateDownloadTest, NoManifestOnTheSite)
{
    serve();
    UpdateDownload download(context, ui);
    download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
    EXPECT_EQ(ui.messages.back().text, "Could not find the manifest file on the Pennantry upgrade site. Check WorkStation "
                                       "Settings --> Upgrade to see that you have chosen the correct Upgrade Version.");

    // Method 7 ends with the CD wording. As the whole list is compared, this also shows that no
    // login message came before it and that no exception was thrown.
    ScriptedUi other;
    UpdateDownload unknownMethod(context, other);
    unknownMethod.upgradeNow(program, "SI", 7, 0, "");
    EXPECT_EQ(other.messageTexts(), QStringList{"Could not find the manifest file on the upgrade CD. Make sure it is the correct CD."});
}

// Without a network neither the FTP login nor the web site answers: the
// check says so once, with the connection's own message, and fetches nothing.
TEST_F(UpdateDownloadTest, NoNetworkIsSaidOnce)
{
    ClosedPort closedWeb;
    context.updateWebFolder = QStringLiteral("http://127.0.0.1:%1/pennantIB/Updates/").arg(closedWeb.port());
    // Both channels are tried because they log in differently, anonymously for 0 and as "beta" for
    // 1. Two connections could fail here, yet just one message may appear.
    for (const int version : {0, 1}) {
        SCOPED_TRACE(version);
        ScriptedUi offline;
        UpdateDownload download(context, offline);
        download.upgradeNow(program, "SI", UpdateDownload::Internet, version, "");
        ASSERT_EQ(offline.messages.size(), 1u) << offline.messageTexts().join("\n").toStdString();
        EXPECT_EQ(offline.messages[0].icon, Icon::Plain);
        EXPECT_FALSE(offline.messages[0].text.isEmpty());
        EXPECT_TRUE(offline.questions.empty());
        EXPECT_FALSE(download.updatePending());
    }
    // The web site alone unreachable: its own message, once.
    QTemporaryDir ftpRoot;
    LocalServer ftp;
    // This part is left out when no FTP server can be started, so the checks above still count.
    // Channel 1 logs in as "beta" and succeeds, which leaves the closed web port as the one
    // failure; its message has to name the host.
    if (LocalServer::hasFtpServer() && ftp.startFtp(ftpRoot.path(), {{"beta", "b-secret"}})) {
        context.updateFtpPort = ftp.port();
        context.betaPassword = "b-secret";
        ScriptedUi offline;
        UpdateDownload download(context, offline);
        download.upgradeNow(program, "SI", UpdateDownload::Internet, 1, "");
        ASSERT_EQ(offline.messages.size(), 1u) << offline.messageTexts().join("\n").toStdString();
        EXPECT_TRUE(offline.messages[0].text.contains("127.0.0.1")) << offline.messages[0].text.toStdString();
    }
}

// A damaged archive ends the run after the summary; what was unpacked before it stays, the damaged
// archive changes nothing.
TEST_F(UpdateDownloadTest, ADamagedArchiveEndsTheRunAndChangesNothing)
{
    serve();
    // The archive to be damaged stands in the middle: missing.txt shows what happens to work done
    // before it, other.txt that the lines after it are not reached.
    publish({"A,missing.txt,05/03/2010,missing.zip", "A,helper.dll,05/03/2010 10:30,helper.zip",
             "A,other.txt,05/03/2010,other.zip"},
            {{"missing.zip", {{"missing.txt", "was missing"}}},
             {"helper.zip", {{"helper.dll", QByteArray(50000, 'h')}, {"extra.dll", "extra"}}},
             {"other.zip", {{"other.txt", "other"}}}});
    // Only the first entry is damaged. extra.dll, the second, must still not appear, so an archive
    // is installed as a whole or not at all.
    damageFirstEntry(web + "pennantIB/Updates/helper.zip");
    ui.answers = {true};
    UpdateDownload download(context, ui);
    try {
        download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
        FAIL() << "the damaged archive was accepted";
    } catch (const UpdateDownloadError &e) {
        EXPECT_TRUE(e.text().contains("helper.zip")) << e.text().toStdString();
    }
    // The summary comes before the exception reaches the caller and counts just missing.zip. The
    // wait window and the busy cursor are put back on this path too, as the last two checks show.
    EXPECT_EQ(ui.messages.back().text, "Update Complete. 1 file(s)  updated and 0 file(s) deleted.");
    EXPECT_EQ(readFile(program + "missing.txt"), "was missing");
    EXPECT_EQ(readFile(program + "helper.dll"), "old helper");
    EXPECT_FALSE(QFile::exists(program + "extra.dll"));
    EXPECT_FALSE(QFile::exists(program + "other.txt"));
    EXPECT_EQ(ui.busy, 0);
    EXPECT_TRUE(ui.closed);
}

// The program's own files are unpacked through the program folder's install
// journal: while another install holds the folder, nothing is unpacked.
TEST_F(UpdateDownloadTest, ProgramArchivesGoThroughTheFoldersInstallJournal)
{
    serve();
    publish({"A,missing.txt,05/03/2010,missing.zip"}, {{"missing.zip", {{"missing.txt", "was missing"}}}});
    pennant::archive::InstallTransaction other(program);
    QString error;
    // A staged file that is not yet committed is what keeps the folder held. Were staging to fail,
    // the run below would meet no obstacle, hence the ASSERT.
    ASSERT_FALSE(other.stage(program + "busy.txt", &error).isEmpty()) << error.toStdString();
    ui.answers = {true};
    UpdateDownload download(context, ui);
    EXPECT_THROW(download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, ""), UpdateDownloadError);
    EXPECT_FALSE(QFile::exists(program + "missing.txt"));
    other.discardStaged();
}

// What the manifest says an archive carries is checked before the archive is used.
TEST_F(UpdateDownloadTest, ArchivesAreCheckedAgainstTheManifest)
{
    serve();
    // The archive has the right name but the wrong content. It is refused before the handover, so
    // updatePending() stays false and the updater gets no list at all.
    publish({"A,pennantIB.exe,05/03/2010,pennantib.zip"}, {{"pennantib.zip", {{"something-else.exe", "??"}}}});
    ui.answers = {true};
    UpdateDownload download(context, ui);
    try {
        download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
        FAIL() << "an archive without the program was handed over";
    } catch (const UpdateDownloadError &e) {
        EXPECT_TRUE(e.text().contains("does not hold pennantIB.exe")) << e.text().toStdString();
    }
    EXPECT_FALSE(download.updatePending());
    EXPECT_TRUE(download.updateZipList().isEmpty());

    publish({"A,helper.dll,05/03/2010 10:30,helper.zip"}, {{"helper.zip", {{"../helper.dll", "escape"}}}});
    ScriptedUi second;
    second.answers = {true};
    UpdateDownload unpack(context, second);
    EXPECT_THROW(unpack.upgradeNow(program, "SI", UpdateDownload::Internet, 0, ""), UpdateDownloadError);
    EXPECT_EQ(readFile(program + "helper.dll"), "old helper");
    // The program folder is dir + "/program/", so an entry named "../helper.dll" would land
    // exactly here. An entry such as "bin/helper.dll" in the first test is accepted and loses its
    // folder; one that climbs out is refused.
    EXPECT_FALSE(QFile::exists(dir.path() + "/helper.dll"));
}

TEST_F(UpdateDownloadTest, BadManifestLinesSayWhereTheyAre)
{
    serve();
    struct Case
    {
        QString line, says;
    } cases[] = {
        {"A,helper.dll,31/02/2010,helper.zip", "'31/02/2010' is not a valid date (manifest.txt, line 2)."},
        {"A,helper.dll,05/03/2010,../../helper.zip", "(manifest.txt, line 2)"},
        {"A,../../etc/passwd,05/03/2010,x.zip", "(manifest.txt, line 2)"},
        {"R,league.rpt", "(manifest.txt, line 2)"},
    };
    for (const Case &c : cases) {
        publish({"A,missing.txt,05/03/2010,missing.zip", c.line}, {});
        ScriptedUi script;
        UpdateDownload download(context, script);
        try {
            download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
            ADD_FAILURE() << "accepted: " << c.line.toStdString();
        } catch (const UpdateDownloadError &e) {
            EXPECT_TRUE(e.text().contains(c.says)) << e.text().toStdString();
        }
        EXPECT_TRUE(script.questions.empty());
    }
    // a date that cannot be read matters only for a file that is there to compare with
    publish({"A,not-there.txt,someday,missing.zip"}, {});
    ScriptedUi script;
    // The question itself proves that "someday" was accepted for a file that is not installed. The
    // answer is no because missing.zip is not published.
    script.answers = {false};
    UpdateDownload download(context, script);
    download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
    EXPECT_EQ(script.questions.size(), 1u);
}

TEST_F(UpdateDownloadTest, CancelFinishesTheCurrentLineAndSkipsTheRest)
{
    serve();
    publish({"A,one.txt,05/03/2010,one.zip", "A,two.txt,05/03/2010,two.zip", "A,three.txt,05/03/2010,three.zip"},
            {{"one.zip", {{"one.txt", "1"}}}, {"two.zip", {{"two.txt", "2"}}}, {"three.zip", {{"three.txt", "3"}}}});
    ui.answers = {true};
    ui.cancel = [this] { return QFile::exists(program + "one.txt"); }; // pressed while the first line ran
    UpdateDownload download(context, ui);
    download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
    EXPECT_EQ(ui.messages.back().icon, Icon::Warning);
    EXPECT_EQ(ui.messages.back().text, "Update was cancelled, not all files were upgraded. Please try again at a later date.");
    EXPECT_TRUE(QFile::exists(program + "one.txt"));
    EXPECT_FALSE(QFile::exists(program + "two.txt"));
    // Lines are fetched and unpacked one at a time. If all archives were downloaded first, two.zip
    // would be here already when the cancel is noticed.
    EXPECT_FALSE(QFile::exists(program + "updates/two.zip"));
}

// two.zip is named but not published, and stands between two lines for one.zip, so the count
// reaches 2 only if the run goes on after the failure. Both one.zip lines are chosen before
// anything is unpacked; the first does not make the second unnecessary.
TEST_F(UpdateDownloadTest, AnArchiveThatCannotBeFetchedIsSkipped)
{
    serve();
    publish({"A,one.txt,05/03/2010,one.zip", "A,two.txt,05/03/2010,two.zip", "A,one.txt,05/03/2010,one.zip"},
            {{"one.zip", {{"one.txt", "1"}}}});
    ui.answers = {true};
    UpdateDownload download(context, ui);
    download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
    // the download shows no box of its own: it hands the failure to the window that ran it
    for (const auto &m : ui.messages)
        EXPECT_NE(m.icon, Icon::Error) << m.text.toStdString();
    EXPECT_EQ(download.refusals(), QStringList{"There was a file transfer error! Please try again."});
    // an archive named twice is fetched, unpacked and counted twice
    EXPECT_EQ(ui.messages.back().text, "Update Complete. 2 file(s)  updated and 0 file(s) deleted.");
    EXPECT_EQ(readFile(program + "one.txt"), "1");
}

// The FTP connection of the Internet method only logs in: to the development channel as "beta"
// with the beta password, through a user-and-password proxy when one is set.
TEST_F(UpdateDownloadTest, FtpLoginOfTheDevelopmentChannel)
{
    ASSERT_TRUE(LocalServer::hasFtpServer()) << "python3-pyftpdlib is missing: run scripts/setup.sh";
    serve();
    QTemporaryDir ftpRoot;
    LocalServer ftp;
    ASSERT_TRUE(ftp.startFtp(ftpRoot.path(), {{"beta", "b-secret"}, {"beta@puser@updates.example", "b-secret@ppass"}}));
    context.updateFtpPort = ftp.port();
    context.betaPassword = "b-secret";
    context.senderEmailAddress = "someone@example.org";
    {
        UpdateDownload download(context, ui);
        download.upgradeNow(program, "SI", UpdateDownload::Internet, 1, "");
        // No manifest is published, so a successful login shows up as this message standing alone.
        // A failed login would put its own message in front, which is also why the proxy case
        // below expects exactly one.
        EXPECT_EQ(ui.messageTexts(), QStringList{"Could not find the manifest file on the Pennantry upgrade site. Check "
                                                 "WorkStation Settings --> Upgrade to see that you have chosen the correct "
                                                 "Upgrade Version."});
    }
    {
        context.useProxyServer = true;
        context.proxyServer = "127.0.0.1";
        context.proxyServerPort = ftp.port();
        context.proxyServerUserName = "puser";
        context.proxyServerPassword = "ppass";
        // The real target now appears only inside the login name; the connection goes to the
        // proxy's address and port. The proxy settings stay in the context for the block after
        // this one, so the order of the blocks matters.
        context.updateFtpHost = "updates.example";
        context.updateFtpPort = 21;
        ScriptedUi viaProxy;
        UpdateDownload download(context, viaProxy);
        download.upgradeNow(program, "SI", UpdateDownload::Internet, 1, "");
        EXPECT_EQ(viaProxy.messages.size(), 1u);
    }
    {
        // the current release logs in as anonymous, which this server refuses: the error is shown
        ScriptedUi refused;
        UpdateDownload download(context, refused);
        download.upgradeNow(program, "SI", UpdateDownload::Internet, 0, "");
        // Two messages: the login error, with the server's 530 reply, and then the missing
        // manifest. The sender's address set above must not show up in the first.
        ASSERT_EQ(refused.messages.size(), 2u);
        EXPECT_EQ(refused.messages[0].icon, Icon::Plain);
        EXPECT_TRUE(refused.messages[0].text.contains("530")) << refused.messages[0].text.toStdString();
        EXPECT_FALSE(refused.messages[0].text.contains("someone@example.org"));
    }
}

// The drive method copies from the release folder on the drive; a source without it can be picked.
TEST_F(UpdateDownloadTest, DriveSourceAndAPickedFolder)
{
    const QString drive = dir.path() + "/cdrom";
    const QString source = drive + "/pub/pennantry/updates/full/pyc_v7/";
    publish({"A,missing.txt,05/03/2010,missing.zip", "R,league.rpt,05/03/2010,league.zip"},
            {{"missing.zip", {{"missing.txt", "from the drive"}}}, {"league.zip", {{"league.rpt", "report"}}}}, source);
    // Makes the source read-only, as files on a CD are, for the check further down that the copy
    // in "updates" is writable. A copy that kept these permissions could get in the way of a later
    // run replacing it.
    for (const QString &f : QDir(source).entryList(QDir::Files))
        QFile::setPermissions(source + f, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    ui.answers = {true, true}; // the CD is in; upgrade now
    UpdateDownload download(context, ui);
    download.upgradeNow(program, "SI", UpdateDownload::Drive, 0, drive);
    ASSERT_EQ(ui.questions.size(), 2u);
    EXPECT_EQ(ui.questions[0].icon, Icon::Confirmation);
    EXPECT_EQ(ui.questions[0].text, "Please ensure that the Pennantry Updates CD is in your CD drive\nand that the CD door is "
                                    "closed and then press OK to continue or Cancel to Exit");
    // The drive method states no total size; the line is left empty.
    EXPECT_EQ(ui.questions[1].text, "current release Updates found:. 2 files need updating.\n\nDo you want to upgrade now?");
    EXPECT_EQ(ui.messages.back().text, "Update Complete. 2 file(s)  updated and 0 file(s) deleted.");
    EXPECT_EQ(ui.lines[1], "Updates Completed");
    EXPECT_EQ(readFile(program + "missing.txt"), "from the drive");
    EXPECT_EQ(readFile(reports + "league.rpt"), "report");
    EXPECT_TRUE(QFileInfo(program + "updates/missing.zip").isWritable());

    // Cancel at the first question: nothing is shown at all
    ScriptedUi cancelled;
    // The run ends before the wait window is involved: nothing is shown, and waitClose() is not
    // called.
    cancelled.answers = {false};
    UpdateDownload none(context, cancelled);
    none.upgradeNow(program, "SI", UpdateDownload::Drive, 0, drive);
    EXPECT_TRUE(cancelled.messages.empty());
    EXPECT_EQ(cancelled.busy, 0);
    EXPECT_FALSE(cancelled.closed);

    // the development channel is not on this drive: the user picks the folder
    QFile::remove(program + "missing.txt");
    ScriptedUi picked;
    picked.answers = {true, true, true}; // CD in; browse; upgrade now
    // The user picks the manifest itself, and the archives are then taken from the folder it lies
    // in. missing.txt was removed just above so that this source has something to offer and the
    // third question is asked.
    picked.chosenFile = source + "manifest.zip";
    UpdateDownload browse(context, picked);
    browse.upgradeNow(program, "SI", UpdateDownload::Drive, 1, drive);
    ASSERT_EQ(picked.questions.size(), 3u);
    EXPECT_EQ(picked.questions[1].text,
              "The updates file is not in the expected location, would you like to browse to try to find it yourself?");
    EXPECT_EQ(readFile(program + "missing.txt"), "from the drive");

    ScriptedUi declined;
    // Declining to browse ends the run with a single warning and no exception.
    declined.answers = {true, false}; // CD in; do not browse
    UpdateDownload stop(context, declined);
    stop.upgradeNow(program, "SI", UpdateDownload::Drive, 1, drive);
    EXPECT_EQ(declined.messageTexts(), QStringList{"Update cancelled. Please try again at a later stage"});
    EXPECT_EQ(declined.messages[0].icon, Icon::Warning);
}
