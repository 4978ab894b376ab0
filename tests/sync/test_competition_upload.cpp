// The competition upload: the generation of the list file and its zip from
// a profile's items (queries, the ladder item, report templates), its
// failures and cancelling, and the sending of the zip to the test SMTP server.

#include "SyncFixture.h"
#include "SmtpTestServer.h"

#include "core/MailSettings.h"
#include "core/UploaderSecrets.h"
#include "ladders/StatsModule.h"
#include "mail/MessageEditor.h"
#include "platform/archive/Zip.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"
#include "sync/CompetitionUpload.h"
#include "sync/ExcludedRounds.h"
#include "sync/forms/KestrelbyForm.h"

#include <QCoreApplication>
#include <QTableWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include "BuildPaths.h"

namespace pennant::testing {
namespace {

using namespace sync;

// Records what an exchange reports; can stop a generation as Close answered
// Yes would while a chosen item runs.
class RecordingSink : public UploaderStatusSink {
public:
    // The line is recorded before the stop is checked, so the item that triggers it still shows in
    // lines. A null state leaves the sink a plain recorder.
    void AddStatusLine(bool, bool, const QString &text, int) override
    {
        lines << text;
        if (text == stopDuringItem && state) {
            // Both flags change together. The generation reads them between items: the cancel case
            // expects Venues.txt, the item running at the stop, to be written and Competitions.txt
            // not.
            state->Generating = false;
            state->Cancelled = true;
        }
    }
    // Progress texts are appended instead of replacing one another, so a test can search each one
    // shown for something that must not appear.
    void SetLastLineProgress(int, const QString &text) override { progress << text; }
    void SetStatusTitle(const QString &text) override { title = text; }
    // Only the status lines are emptied; progress, title and failures stay until a test assigns a
    // fresh sink.
    void ClearStatus() override { lines.clear(); }
    // The two parts are joined as "where: message". An empty where gives a text that begins with
    // ": ", which the SMTP tests rely on.
    void ShowFailure(const QString &message, const QString &where) override { failures << where + ": " + message; }
    QStringList lines, progress, failures;
    QString title, stopDuringItem;
    // Not owned. It must point at the same run state that is passed to CreateAttachment, otherwise
    // setting stopDuringItem cancels nothing.
    UploadRunState *state = nullptr;
};

// Returns the entry names in archive order. An archive that can't be opened gives an empty list,
// so a comparison with the expected names fails without a crash.
QStringList zipEntries(const QString &path)
{
    archive::ZipReader reader;
    archive::ZipError error;
    QStringList names;
    if (!reader.open(path, &error))
        return names;
    for (const archive::ZipEntry &e : reader.entries())
        names << e.name;
    return names;
}

// A football competition of ten teams on profile 1 with three rounds played
// and a fourth drawn, a second competition of profile 1 with another ladder
// design, and a competition of profile 4 whose rows must stay out of profile
// 1's upload.
class CompetitionUploadTest : public SyncTest
{
public:
    CompetitionUploadTest()
    {
        // The report items need the built templates, and the expected item names and messages are
        // English, so both globals are set before any generation.
        Globals().ReportDir = QStringLiteral(PENNANT_BUILT_REPORTS);
        Globals().InterfaceLanguage = QStringLiteral("EN");
        exec("insert into KBYUploaderProfiles (ProfileID, Description, UploaderType, IsActive, MessageSubject, "
             "ServerType, Default_Sport) values (4, 'Juniors', 0, 'T', 'Juniors', 'S', 1)");
        // The numbers stay apart by design: competition 1 has teams 101 to 110 and matches 1001 to
        // 1020, competition 3 teams 301 to 304 and matches 3001 and 3002, competition 2 teams 201
        // to 204 and matches 2001 and 2002. A match number found in an exported file therefore
        // tells whose row it is.
        addCompetition(1, 1, 1, 10, 3, 4, "Premier", 100);
        addCompetition(3, 1, 2, 4, 1, 1, "Reserves", 300);
        addCompetition(2, 4, 1, 4, 1, 1, "Juniors", 200);
        TStatsModule stats(conn());
        // The ladders are rebuilt once the matches exist, each with the played count given to
        // addCompetition above: 3, 1 and 1.
        stats.RebuildLadderRounds(1, 3, -1);
        stats.RebuildLadderRounds(3, 1, -1);
        stats.RebuildLadderRounds(2, 1, -1);
    }

    // Teams TeamBase+1.., matches CompID*1000+n: each round pairs team i with
    // team Teams+1-i; rounds up to Played are played.
    void addCompetition(int compId, int profileId, int ladderId, int teams, int played, int rounds, const QString &name,
                        int teamBase)
    {
        // The points columns are copied from the Sports row with ID 1, so the competition scores
        // as that sport does. Without that row the select yields nothing and no competition is
        // inserted.
        exec("insert into Comp (Comp_ID, Name, Sport_ID, ProfileID, Ladder_ID, CompStyle, Num_Rounds, Win_Pts, "
             "Loss_Pts, Draw_Pts, Draw_Pts_No_Score, Bye_Pts, Forfeit_Pts, Forfeit_Pts_Ag, UploadToWeb, "
             "Is_Ladder_Printed, Start_Date, RecStatus) select ?, ?, ID, ?, ?, 1, ?, Win_Pts, Loss_Pts, Draw_Pts, "
             "Draw_Pts_No_Score, Bye_Pts, Forfeit_Pts, Forfeit_Pts_Ag, 'T', 'T', '2026-03-07', 1 from Sports where ID=1",
             {compId, name, profileId, ladderId, rounds});
        for (int t = 1; t <= teams; ++t) {
            // The name and the ladder name differ on purpose, for example "Premier Team 1" and
            // "Premier 1", so an export shows which column it took.
            exec("insert into Teams (Team_ID, Name, Ladder_Name, Comp_ID) values (?, ?, ?, ?)",
                 {teamBase + t, QStringLiteral("%1 Team %2").arg(name).arg(t), QStringLiteral("%1 %2").arg(name).arg(t),
                  compId});
            exec("insert into Competitors (CompID, CompetitorID, GroupNo, RecStatus) values (?, ?, -1, 1)",
                 {compId, teamBase + t});
        }
        // The counter runs on across rounds, so match i of round r gets compId*1000 +
        // (r-1)*teams/2 + i. For competition 1, round 2 is 1006 to 1010, round 3 starts at 1011
        // and round 4 is 1016 to 1020. The tests below use these numbers.
        int n = 0;
        for (int r = 1; r <= rounds; ++r)
            for (int i = 1; i <= teams / 2; ++i) {
                // Both positions move on by one team each round and wrap at the team count. With
                // ten teams and base 100, match 1 is 101 against 110 in round 1 and 102 against
                // 101 in round 2. With an even number of teams, each team plays exactly once a
                // round.
                const int home = teamBase + (i + r - 2) % teams + 1, away = teamBase + (teams - i + r - 1) % teams + 1;
                const bool isPlayed = r <= played;
                // The home margin is 10 + 3*i - 4*r. Its smallest value in the three rounds played
                // is 1 (match 1 of round 3, 66 to 65), so those matches are home wins without
                // draws. Unplayed matches get 0 to 0.
                const int hs = isPlayed ? 60 + 3 * i + r : 0, as = isPlayed ? 50 + 5 * r : 0;
                // The winner is stored as a team number, or 0 while the match is unplayed. Rounds
                // are a week apart: round 1 on 7 March 2026, round 4 on 28 March.
                exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Match_Date, "
                     "Match_Time, Played, Winner, Team_1_Score, Team_2_Score, Forfeit, Washout, Include_In_Stats, "
                     "RecStatus) values (?, ?, -1, ?, ?, ?, ?, '14:10:00', ?, ?, ?, ?, 'F', 'F', 'T', 1)",
                     {compId * 1000 + ++n, compId, r, home, away, QDate(2026, 3, 7).addDays(7 * (r - 1)),
                      isPlayed ? "T" : "F", isPlayed ? (hs > as ? home : away) : 0, hs, as});
            }
    }

    // Reads the file afresh on each call, so after a second generation it shows the new content.
    QString listText() const { return QString::fromUtf8(readFile(exportFile("webdata.txt"))); }
    // The lines between the markers of every section named Section.
    QStringList sectionLines(const QString &section) const
    {
        // Lines of repeated sections are gathered into one list, so "Ladder" returns the rows of
        // both ladder designs. The markers and the empty lines between sections are left out, and
        // the section name must match in case.
        QStringList out;
        bool inside = false;
        for (const QString &line : listText().split(QStringLiteral("\r\n"))) {
            if (line == "###" + section + "_START###")
                inside = true;
            else if (line == "###" + section + "_END###")
                inside = false;
            else if (inside)
                out << line;
        }
        return out;
    }

    // The sink is not linked to this state by default; a test that wants to stop a generation sets
    // sink.state itself.
    UploadRunState state;
    RecordingSink sink;
};

TEST_F(CompetitionUploadTest, GenerateWritesEveryItemInCodeOrderAndZipsTheListFileAlone)
{
    state.AutoRun = true;
    // One call writes a file per item, joins them into webdata.txt, zips that and records the
    // outcome in the profile, the settings and the run state. The checks below take these in turn.
    const GenerationResult result = CreateAttachment(conn(), sink, 1, state);
    ASSERT_TRUE(result.Succeeded) << result.Message.toStdString();
    EXPECT_TRUE(state.GenerationSucceeded);
    EXPECT_FALSE(state.Generating);
    EXPECT_EQ(sink.title, "Generation Status");
    EXPECT_EQ(sink.lines.first(), "Exporting data: Close button will stop generation");
    EXPECT_EQ(sink.lines.last(), "Generation Successful");
    // One status line per item, by its display name, in code order.
    const QStringList expectedItems = {"Clubs", "Teams", "Venues", "Competitions", "Fixtures", "Results",
                                       "Player Statistics", "Ladders", "Round Names", "Team Statistics",
                                       "Round Statistics", "Season Statistics", "Match Officials", "Line-ups"};
    // The heading is at index 0, so the fourteen item names are compared from index 1.
    EXPECT_EQ(sink.lines.mid(1, expectedItems.size()), expectedItems);

    const QString text = listText();
    // Query sections in code order, each followed by one empty line.
    int at = -1;
    // Each start marker must lie after the one before it. A missing marker gives -1, which is not
    // greater than the last position, so it fails too.
    for (const char *section : {"CLUBS", "TEAMS", "VENUES", "COMPETITIONS", "Ladder"}) {
        const int next = text.indexOf(QStringLiteral("###%1_START###").arg(QLatin1String(section)));
        EXPECT_GT(next, at) << section;
        at = next;
    }
    EXPECT_EQ(text.count("###Ladder_START###"), 2); // one per ladder design of profile 1
    EXPECT_EQ(text.count("###Ladder_END###\r\n\r\n"), 2);
    // Dates as dd/mm/yyyy, texts qualified.
    EXPECT_TRUE(sectionLines("COMPETITIONS").contains("1\t\"Premier\"\t1\t\t07/03/2026")) << text.toStdString();

    // Nothing of profile 4: its competition's rows are in no bound section.
    for (const QString &line : sectionLines("Ladder"))
        EXPECT_TRUE(line.startsWith("1\t") || line.startsWith("3\t")) << line.toStdString();
    const QString results = QString::fromUtf8(readFile(exportFile("Results.txt")));
    // 1001 is the first match of competition 1 and 2001 the first of competition 2, so the pair
    // shows that the results are limited to profile 1.
    EXPECT_TRUE(results.contains("1001")) << results.toStdString();
    EXPECT_FALSE(results.contains("2001"));
    EXPECT_FALSE(results.contains("1016")); // round 4 is not played
    const QString fixtures = QString::fromUtf8(readFile(exportFile("Fixtures.txt")));
    // 1020 is the last match of round 4, drawn but not played: it belongs in the fixtures although
    // the results leave that round out.
    EXPECT_TRUE(fixtures.contains("1020"));
    EXPECT_FALSE(fixtures.contains("2001"));
    // The report items' output is in the list file too.
    EXPECT_TRUE(text.contains(results.section(QLatin1Char('\n'), 0, 0).trimmed())) << results.toStdString();

    // Results.txt, Fixtures.txt and the other item files lie in the same folder, yet the zip may
    // hold the list file alone.
    EXPECT_EQ(zipEntries(exportFile("webdata.zip")), QStringList{"webdata.txt"});
    EXPECT_FALSE(value("select LastGenerationDate from KBYUploaderProfiles where ProfileID=1").isNull());
    // The default of -1 separates a setting that was not written from the 0 that a failed
    // generation leaves.
    EXPECT_EQ(ReadSetting("Last Upload Profile", -1, "I", true, LauncherKey).toInt(), 1);
    EXPECT_TRUE(dialogs.asked().isEmpty()); // an automatic run asks nothing
}

// A round excluded from the upload is in no section of the generated file;
// once its exclusion is removed it is back.
TEST_F(CompetitionUploadTest, AnExcludedRoundIsInNoSectionUntilItsExclusionIsRemoved)
{
    state.AutoRun = true;
    // Round 2 is the one to be excluded and round 3 the control. Both need a name here, because
    // RoundNames.txt is checked by name and not by match number.
    exec("insert into RoundDesc (CompID, GroupNo, RoundNo, RoundName) values (1, -1, 2, 'Second Round')");
    exec("insert into RoundDesc (CompID, GroupNo, RoundNo, RoundName) values (1, -1, 3, 'Third Round')");
    exec("insert into Playraw (Player_ID, First_Name, Surname, UploadToWeb) values (900, 'Ref', 'Eree', 'T')");
    // The same official gets one match in round 2 (1007) and one in round 3 (1011), so
    // MatchOfficials.txt has one row that must go and one that must stay.
    exec("insert into MatchUmpires (MatchID, UmpireStyle, UmpireNo, UmpireID) values (1007, 1, 1, 900)");
    exec("insert into MatchUmpires (MatchID, UmpireStyle, UmpireNo, UmpireID) values (1011, 1, 1, 900)");
    // Competition 1, group -1, round 2: the same three values that the matches and round names
    // above are stored under.
    const QList<TExcludedRound> round2{{1, -1, 2}};
    // round 2 of Premier: matches 1006 to 1010
    const auto roundTwoIn = [this](const QString &file) {
        // The file is read at each call, so the same check serves both generations. A match number
        // or the round's name is enough to count as present.
        const QString text = QString::fromUtf8(readFile(exportFile(file)));
        for (int match = 1006; match <= 1010; ++match)
            if (text.contains(QString::number(match)))
                return true;
        return text.contains("Second Round");
    };
    const QStringList files{"Fixtures.txt", "Results.txt", "MatchOfficials.txt", "RoundNames.txt"};

    {
        // The exclusion is committed and its transaction closed before the generation starts. The
        // return value counts the rounds added.
        db::Transaction tr(conn());
        EXPECT_EQ(AddExcludedRounds(tr, round2), 1);
        tr.commit();
    }
    ASSERT_TRUE(CreateAttachment(conn(), sink, 1, state).Succeeded);
    for (const QString &file : files)
        EXPECT_FALSE(roundTwoIn(file)) << file.toStdString();
    EXPECT_FALSE(listText().contains("Second Round"));
    // the other rounds are there
    EXPECT_TRUE(QString::fromUtf8(readFile(exportFile("Results.txt"))).contains("1011"));
    // The checks for absence would also pass on an empty file; match 1011 of round 3 shows that
    // only the excluded round is gone.
    EXPECT_TRUE(QString::fromUtf8(readFile(exportFile("MatchOfficials.txt"))).contains("1011"));
    EXPECT_TRUE(listText().contains("Third Round"));

    {
        db::Transaction tr(conn());
        EXPECT_EQ(RemoveExcludedRounds(tr, round2), 1);
        tr.commit();
    }
    // The second generation writes over the files of the first in the same folder, so round 2
    // found now comes from this run.
    ASSERT_TRUE(CreateAttachment(conn(), sink, 1, state).Succeeded);
    for (const QString &file : files)
        EXPECT_TRUE(roundTwoIn(file)) << file.toStdString();
    EXPECT_TRUE(listText().contains("Second Round"));
}

// What stops a generation, and what it leaves: no zip, no generation date,
// "Last Upload Profile" 0, the message that says why.
TEST_F(CompetitionUploadTest, AFailedOrCancelledGenerationLeavesNoZipAndKeepsTheDate)
{
    // arrange breaks or stops one item. The file lists then name items before and after that
    // point, and failuresShown is 0 for a cancellation because the user asked for it.
    struct Case {
        const char *name;
        std::function<void(CompetitionUploadTest &)> arrange;
        bool cancelled;
        QString message;
        QStringList written, notWritten;
        int failuresShown = 0; // handed to the window's error box
    };
    const Case cases[] = {
        {"Close answered Yes during the third item",
         [](CompetitionUploadTest &t) { t.sink.stopDuringItem = "Venues"; },
         true,
         "Generation cancelled",
         {"Clubs.txt", "Teams.txt", "Venues.txt"},
         {"Competitions.txt"}},
        {"a query item that fails",
         [](CompetitionUploadTest &t) {
             // The item with CodeID 3 exports the teams. The unknown column makes its query fail
             // in the database, after Clubs has been written.
             t.exec("update KBYUploader set SQLText='Select NoSuchColumn from Teams' where ProfileID=1 and CodeID=3");
         },
         false,
         "Generation failure There was a problem in exporting the following section Teams\nPlease contact Kestrelby "
         "support for assistance",
         {"Clubs.txt"},
         {"Teams.txt", "Venues.txt"},
         1},
        {"a report item whose template is missing",
         [](CompetitionUploadTest &t) {
             // CodeID 10 is the Results item, which prints through a report template and so fails
             // in another way than a query.
             t.exec("update KBYUploader set RptName='NoSuchTemplate' where ProfileID=1 and CodeID=10");
         },
         false,
         "Generation failure There was a problem in exporting the following section Results\nPlease contact "
         "Kestrelby support for assistance",
         {"Fixtures.txt"},
         {"Ladders.txt"},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Files left by the previous case would satisfy the written list or spoil the notWritten
        // list, so the folder is emptied first.
        for (const QString &f : QDir(exportDir.path()).entryList(QDir::Files))
            QFile::remove(exportFile(f));
        // The date starts empty and the setting starts at 1, so a date that appears, or a 0 that
        // is not written, shows up in the checks at the end.
        exec("update KBYUploaderProfiles set LastGenerationDate=null where ProfileID=1");
        WriteSetting("Last Upload Profile", 1, "I", true, LauncherKey);
        sink = RecordingSink();
        // The fresh sink has a null state pointer and must be linked again. The next line assigns
        // a new value to the same object, so the pointer stays valid.
        sink.state = &state;
        state = UploadRunState();
        dialogs.clear();
        // This must follow the resets: the first case sets stopDuringItem on the sink, and a later
        // reset would wipe it.
        c.arrange(*this);
        const GenerationResult result = CreateAttachment(conn(), sink, 1, state);
        EXPECT_FALSE(result.Succeeded);
        EXPECT_FALSE(state.GenerationSucceeded);
        EXPECT_EQ(result.Cancelled, c.cancelled);
        EXPECT_EQ(result.Message, c.message);
        // The last status line gives the short outcome; the section's name and the advice to the
        // user are in result.Message.
        EXPECT_EQ(sink.lines.last(), c.cancelled ? "Generation cancelled" : "Generation failure");
        // A failing item is handed to the window to show, once, before the message that says why.
        EXPECT_EQ(sink.failures.size(), c.failuresShown) << sink.failures.join(" | ").toStdString();
        for (const QString &failure : sink.failures)
            EXPECT_TRUE(failure.startsWith("generating data: ")) << failure.toStdString();
        // The message is the window's to show: the generation itself shows no box.
        for (const ui::Question &q : dialogs.asked())
            EXPECT_NE(q.text, c.message);
        // Only the start is compared, because the rest is the database's own wording. The name is
        // compared as text, not as a pointer.
        if (QLatin1String(c.name) == QLatin1String("a query item that fails")) { // the section's own words reach the window
            ASSERT_FALSE(sink.failures.isEmpty());
            EXPECT_TRUE(sink.failures.first().startsWith(
                "generating data: An error has occurred during export of section TEAMS. The error message is "));
        }
        // Files of items that were finished before the stop are kept; only the zip, the date and
        // the setting tell that the run did not succeed.
        for (const QString &f : c.written)
            EXPECT_TRUE(QFile::exists(exportFile(f))) << f.toStdString();
        for (const QString &f : c.notWritten)
            EXPECT_FALSE(QFile::exists(exportFile(f))) << f.toStdString();
        EXPECT_FALSE(QFile::exists(exportFile("webdata.zip")));
        EXPECT_TRUE(value("select LastGenerationDate from KBYUploaderProfiles where ProfileID=1").isNull());
        EXPECT_EQ(ReadSetting("Last Upload Profile", -1, "I", true, LauncherKey).toInt(), 0);
        // The database is shared by the cases, so the damage is undone here. With the Teams query
        // still broken, the third case would stop there and not reach the Results item. The case
        // expression restores the template name for item 10 and leaves that of item 3 alone.
        exec("update KBYUploader set SQLText='Select Team_ID,Name,Club_ID,Comp_ID from Teams where Recstatus=1 and "
             "Team_ID>0', RptName=(case CodeID when 10 then 'Results' else RptName end) where ProfileID=1 and "
             "CodeID in (3, 10)");
    }
}

TEST_F(CompetitionUploadTest, AProfileWithoutItemsZipsAnEmptyListFile)
{
    // Without items the heading line is not shown either, yet an empty webdata.txt is still
    // written and zipped, and the run counts as a success.
    exec("delete from KBYUploader where ProfileID=1");
    state.AutoRun = true;
    const GenerationResult result = CreateAttachment(conn(), sink, 1, state);
    EXPECT_TRUE(result.Succeeded);
    EXPECT_FALSE(sink.lines.contains("Exporting data: Close button will stop generation"));
    EXPECT_TRUE(QFile::exists(exportFile("webdata.txt")));
    EXPECT_TRUE(readFile(exportFile("webdata.txt")).isEmpty());
    EXPECT_EQ(zipEntries(exportFile("webdata.zip")), QStringList{"webdata.txt"});
}

TEST_F(CompetitionUploadTest, TheSportCheckAppliesOnlyWhenEveryCompetitionHasOneOtherSport)
{
    EXPECT_TRUE(SportMismatchWarning(conn()).isEmpty()); // all football, the default sport
    // This changes all three competitions, so they agree on one sport that differs from the
    // default.
    exec("update Comp set Sport_ID=10");
    EXPECT_EQ(SportMismatchWarning(conn()),
              "It appears that your default sport is set to Football while your competitions are Soccer. This could "
              "lead to unpredictable results on the Kestrelby website. It is recommended that you change the system "
              "sport in Preferences to Soccer before generating.");
    // Competition 3 goes back to football while 1 and 2 stay soccer. With mixed sports there is no
    // single sport to recommend, so the warning stays away.
    exec("update Comp set Sport_ID=1 where Comp_ID=3");
    EXPECT_TRUE(SportMismatchWarning(conn()).isEmpty()); // two sports
}

// The sending, against the test SMTP server on 127.0.0.1.
class UploadSendTest : public CompetitionUploadTest
{
public:
    // The order matters: the certificate is needed to start the server, its options are set before
    // the start, and the port is known only afterwards. The zip is generated here, so each test
    // only has to send it.
    void SetUp() override
    {
        ASSERT_TRUE(cert.ok());
        server.options.user = "club";
        server.options.password = "smtp-pw";
        ASSERT_TRUE(server.start(cert));
        put("SMTP Server", "127.0.0.1");
        put("SMTP Server Port", QString::number(server.port()));
        WriteSetting(QStringLiteral("Use Authentication"), true, QStringLiteral("B"), true, LauncherKey);
        put("SMTP User ID", "club");
        settings::SecretStore::write(SmtpPasswordSecret, "smtp-pw");
        // Set for the whole process, so that the test server's own certificate is accepted;
        // TearDown takes it back for the tests that follow.
        mail::MessageEditor::setTrustedCertificates(cert.certFile());
        // The version and the client number appear in the message body as AppVer and Client
        // Install, so they are fixed to known values.
        QCoreApplication::setApplicationVersion(QStringLiteral("7.2.1"));
        Globals().ClientID = QStringLiteral("0042");
        settingsOf.Recipient = QStringLiteral("upload@service.example");
        settingsOf.SenderAddress = QStringLiteral("office@club.example");
        settingsOf.SenderName = QStringLiteral("Riverbend Football League");
        settingsOf.Subject = QStringLiteral("Data for Kestrelby");
        settingsOf.UserName = QStringLiteral("riverbend");
        settingsOf.Password = QStringLiteral("Upl0ad-S3cret");
        state.AutoRun = true;
        ASSERT_TRUE(CreateAttachment(conn(), sink, 1, state).Succeeded);
        // Drops the status lines of the generation, so the lines of a send start at index 0.
        sink = RecordingSink();
    }
    void TearDown() override { mail::MessageEditor::setTrustedCertificates({}); }
    // Static, so that the captureless lambda in the case table below can call it without an
    // object.
    static void put(const char *name, const QString &value)
    {
        WriteSetting(QString::fromUtf8(name), value, QStringLiteral("S"), true, LauncherKey);
    }
    // The password may travel in the message body but must not show in the status lines, the
    // progress texts, the questions asked or the bytes that everythingWritten returns.
    void expectNoPasswordOutside()
    {
        for (const QString &line : sink.lines + sink.progress)
            EXPECT_FALSE(line.contains(settingsOf.Password)) << line.toStdString();
        for (const ui::Question &q : dialogs.asked())
            EXPECT_FALSE(q.text.contains(settingsOf.Password));
        EXPECT_FALSE(everythingWritten().contains(settingsOf.Password.toUtf8()));
    }

    SmtpTestCertificate cert;
    SmtpTestServer server;
    CompetitionProfileSettings settingsOf;
};

TEST_F(UploadSendTest, TheMessageCarriesTheBodyExactlyAndTheZip)
{
    // The 0 selects the SMTP route; the mail-program tests pass 1 in its place.
    ASSERT_TRUE(SendUploadFile(conn(), sink, 1, settingsOf, settingsOf.Recipient, 0, true));
    const auto received = server.received();
    ASSERT_EQ(received.size(), 1);
    EXPECT_TRUE(received.at(0).tls);
    EXPECT_EQ(received.at(0).rcpt, QStringList{"<upload@service.example>"});
    const ParsedMail mail = ParsedMail::parse(received.at(0).data);
    EXPECT_EQ(mail.headers.value("subject"), "Data for Kestrelby");
    EXPECT_TRUE(mail.headers.value("from").contains("Riverbend Football League"));
    // Compared as a whole, because the service reads its fields from this text: lines end in CRLF
    // and nothing follows the last one.
    EXPECT_EQ(mail.text, "Username: riverbend\r\nPassword: Upl0ad-S3cret\r\nAppType: Pennantry\r\nAppName: Pennantry\r\n"
                         "AppVer: 7.2.1\r\nCompression: zip\r\nClient Install: 0042\r\nCharSet: UTF-8");
    // The attachment must equal the zip on disk byte for byte, which also proves that its encoding
    // for mail was undone without loss.
    EXPECT_EQ(mail.files.value("webdata.zip"), readFile(exportFile("webdata.zip")));
    EXPECT_EQ(sink.title, "Server Status");
    EXPECT_EQ(sink.lines.mid(0, 6), (QStringList{"Upload Started", "From: office@club.example",
                                                 "To: upload@service.example", "Subject: Data for Kestrelby",
                                                 "File: " + exportFile("webdata.zip"), "Data Transferred:"}));
    EXPECT_TRUE(sink.lines.contains("Message appears to have been successfully sent"));
    EXPECT_EQ(sink.lines.last(), "status of your uploaded data.");
    EXPECT_FALSE(sink.progress.isEmpty());
    EXPECT_FALSE(value("select LastUploadDate from KBYUploaderProfiles where ProfileID=1").isNull());
    expectNoPasswordOutside();
}

TEST_F(UploadSendTest, ARefusedOrVanishedServerIsAnUnsuccessfulUpload)
{
    struct Case {
        const char *name;
        std::function<void(UploadSendTest &)> arrange;
        QString error;
    };
    const Case cases[] = {
        {"550 for the recipient", [](UploadSendTest &t) { t.server.options.refuseRcpt = 550; },
         "An error has occurred in uploading to Kestrelby. The message is "},
        {"the server has gone",
         [](UploadSendTest &t) {
             // Port 0 lets the system pick a free port. Once the listener is closed, a connection
             // to that number is refused at once, without waiting for a timeout.
             QTcpServer probe; // a port nobody listens on any more
             probe.listen(QHostAddress::LocalHost, 0);
             const quint16 port = probe.serverPort();
             probe.close();
             put("SMTP Server Port", QString::number(port));
         },
         "An error has occurred while connecting to your mail server (127.0.0.1)."},
    };
    // The refusal set by the first case stays on the server, but the second case points the
    // setting at another port and does not reach it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sink = RecordingSink();
        dialogs.clear();
        c.arrange(*this);
        EXPECT_FALSE(SendUploadFile(conn(), sink, 1, settingsOf, settingsOf.Recipient, 0, false));
        EXPECT_EQ(sink.lines.last(), "Upload Unsuccessful");
        // Handed to the window, which shows it in its error box, in its own words.
        EXPECT_TRUE(dialogs.asked().isEmpty());
        ASSERT_EQ(sink.failures.size(), 1);
        // The failure comes without a where part, hence the leading ": ". Only the start is
        // compared, since the reason given by the server or the system follows it.
        EXPECT_TRUE(sink.failures.at(0).startsWith(": " + c.error)) << sink.failures.at(0).toStdString();
        EXPECT_TRUE(value("select LastUploadDate from KBYUploaderProfiles where ProfileID=1").isNull());
        expectNoPasswordOutside();
    }
}

// A mail server that takes the connection and never greets: the uploader
// window keeps painting while the message waits to go; closing it asks, and
// Yes ends the send at once and closes the window. No error box comes later
// and the upload date stays as it was.
TEST_F(UploadSendTest, ClosingTheWindowWhileTheSendHangsAsksAndCancelsIt)
{
    // The listener accepts connections and writes nothing, so the client keeps waiting for the
    // greeting that opens an SMTP session.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held;
    // The sockets are kept open in held, which also tells the watcher that the client has really
    // connected. The listener runs in this same thread, so it is served only while the send lets
    // events through.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            held << s;
    });
    put("SMTP Server Port", QString::number(silent.serverPort()));
    // The window reads the address, sender and server type from the profile's row, not from
    // settingsOf, so they are stored along with the password.
    exec("update KBYUploaderProfiles set IsActive='T', ServerType='S', UploaderAddress='upload@service.example',"
         " SenderAddress='office@club.example' where ProfileID=1");
    StoreUploaderPassword(conn().database(), 1, settingsOf.Password);

    TKestrelbyForm form(conn());
    form.SetRunMode(false, 1, false, false);
    form.show();
    ASSERT_EQ(form.UploaderType(), 0);
    // Forgets questions raised while the window opened, so the count at the end covers the close
    // alone.
    dialogs.clear();
    dialogs.answer(ui::Button::Yes, TKestrelbyForm::UploadCancelQuestion);
    int ticks = 0;
    bool asked = false, uploadHeld = false;
    QTimer watcher;
    // btnUploadClick returns only when the send is over, so the closing has to come from a timer
    // that fires while it waits. Ticks outside a send are ignored.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!form.Sending())
            return;
        (void)form.grab(); // it paints
        // Taken again at each tick, so it ends as the state of the last tick during the send: both
        // buttons must be disabled.
        uploadHeld = !form.btnUpload->isEnabled() && !form.btnSetup->isEnabled();
        // At 20 ms a tick this waits about 200 ms and for a held connection, so the close meets a
        // send that really hangs. asked is set before close(), because the question may let the
        // timer fire again and the window must be closed only once.
        if (++ticks >= 10 && !held.isEmpty() && !asked) {
            asked = true;
            form.close(); // the close box
        }
    });
    watcher.start(20);
    form.btnUploadClick();
    watcher.stop();

    EXPECT_TRUE(asked);
    EXPECT_TRUE(uploadHeld);
    EXPECT_FALSE(form.Sending());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    // Nothing pending means the prepared Yes was used, and the single question asked was the one
    // about cancelling.
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_EQ(dialogs.asked().size(), 1);
    QStringList status;
    // Cells without an item are null and are skipped; the status text is in the first column.
    for (int r = 0; r < form.GridStatus->rowCount(); ++r)
        if (QTableWidgetItem *item = form.GridStatus->item(r, 0))
            status << item->text();
    EXPECT_TRUE(status.contains(UploadCancelledText)) << status.join('|').toStdString();
    EXPECT_TRUE(value("select LastUploadDate from KBYUploaderProfiles where ProfileID=1").isNull());
    // nothing left running shows anything afterwards
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.asked().size(), 1);
    // The sockets are children of the listener. Deleting them while it still exists detaches them
    // from it, so none is deleted twice.
    qDeleteAll(held);
}

// The mail-program route ('O'): the body holds the service's password, so it
// never reaches a command line. Recording stand-ins for the desktop's
// programs come first on the search path and write their arguments down.
class UploadByMailProgramTest : public UploadSendTest
{
public:
    void SetUp() override
    {
        UploadSendTest::SetUp();
        ASSERT_TRUE(bin.isValid());
        for (const char *program : {"xdg-email", "xdg-open"})
            fake(QString::fromLatin1(program));
        oldPath = qgetenv("PATH");
        qputenv("PATH", bin.path().toLocal8Bit() + ':' + oldPath);
    }
    void TearDown() override
    {
        // The search path belongs to the whole process, and a test may have replaced it entirely,
        // so the saved value is put back for the tests that follow.
        qputenv("PATH", oldPath);
        UploadSendTest::TearDown();
    }
    // A program that appends each argument, one a line, to <name>.args.
    void fake(const QString &name)
    {
        const QString path = bin.filePath(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$0.args\"; done\n");
        f.close();
        // A newly written file is not executable, so it could not be started from the search path
        // without this.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QByteArray arguments(const char *program) const { return readFile(bin.filePath(program) + ".args"); }

    QTemporaryDir bin;
    QByteArray oldPath;
};

TEST_F(UploadByMailProgramTest, ThePasswordGoesInAnOwnerOnlyMessageFileNotOnACommandLine)
{
    ASSERT_TRUE(SendUploadFile(conn(), sink, 1, settingsOf, settingsOf.Recipient, 1, true));
    EXPECT_TRUE(server.received().isEmpty());
    const QByteArray opened = arguments("xdg-open") + arguments("xdg-email");
    ASSERT_FALSE(opened.isEmpty()) << "the message was handed to the desktop";
    EXPECT_FALSE(opened.contains(settingsOf.Password.toUtf8())) << opened.toStdString();
    EXPECT_FALSE(opened.contains("Username: riverbend"));

    // The desktop opened one file: the whole message, unsent, for the owner only.
    const QString file = QString::fromLocal8Bit(arguments("xdg-open")).trimmed();
    ASSERT_TRUE(file.endsWith(".eml")) << file.toStdString();
    // On Unix Qt reports the current user's rights as well as the owner's. The user bits are
    // masked out, and what remains must be exactly read and write for the owner.
    EXPECT_EQ(QFileInfo(file).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The folder must give no rights to group or others either; the owner's own rights are left
    // unchecked.
    EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).permissions() &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                   QFileDevice::WriteOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    const QByteArray message = readFile(file);
    // The header makes mail programs that know it open the file as a draft to be sent, instead of
    // as a received message.
    EXPECT_TRUE(message.startsWith("X-Unsent: 1\r\n"));
    const ParsedMail mail = ParsedMail::parse(message);
    EXPECT_EQ(mail.headers.value("subject"), "Data for Kestrelby");
    EXPECT_TRUE(mail.headers.value("to").contains("upload@service.example"));
    // The service reads the password from the body: the body stays as it is.
    EXPECT_EQ(mail.text, "Username: riverbend\r\nPassword: Upl0ad-S3cret\r\nAppType: Pennantry\r\nAppName: Pennantry\r\n"
                         "AppVer: 7.2.1\r\nCompression: zip\r\nClient Install: 0042\r\nCharSet: UTF-8");
    EXPECT_EQ(mail.files.value("webdata.zip"), readFile(exportFile("webdata.zip")));
    for (const QString &line : sink.lines)
        EXPECT_FALSE(line.contains(settingsOf.Password)) << line.toStdString();
}

TEST_F(UploadByMailProgramTest, WithoutAProgramToOpenTheMessageNothingIsSentAndTheUserIsTold)
{
    // xdg-email stays in place, so its empty argument list shows that the send does not fall back
    // to it.
    QFile::remove(bin.filePath("xdg-open"));
    // Only this folder on the path: no other opener of the machine is found.
    qputenv("PATH", bin.path().toLocal8Bit());
    EXPECT_FALSE(SendUploadFile(conn(), sink, 1, settingsOf, settingsOf.Recipient, 1, false));
    EXPECT_TRUE(arguments("xdg-email").isEmpty()) << "nothing went to the mail program";
    EXPECT_EQ(sink.lines.last(), "Upload Unsuccessful");
    // Handed to the window, which shows it in its error box.
    ASSERT_EQ(sink.failures.size(), 1);
    // The part before the colon is the where that the route reports, joined on by the sink; the
    // message itself has to say that nothing went out.
    EXPECT_TRUE(sink.failures.at(0).startsWith("sending outlook mail: ")) << sink.failures.at(0).toStdString();
    EXPECT_TRUE(sink.failures.at(0).contains("Nothing was sent")) << sink.failures.at(0).toStdString();
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_TRUE(value("select LastUploadDate from KBYUploaderProfiles where ProfileID=1").isNull());
    expectNoPasswordOutside();
}

} // namespace
} // namespace pennant::testing
