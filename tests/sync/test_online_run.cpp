// The online results run as a whole: one action per file, its history row,
// the archive, the rebuilds, and Synchronise of an online results profile
// against a peer on 127.0.0.1.

#include "OnlineResultsFixture.h"
#include "SavedResultRows.h"

#include "sync/OnlineResults.h"
#include "sync/OnlineResultsRun.h"
#include "sync/forms/KestrelbyForm.h"

#include <PythonPeer.h>
#include <TableChecksums.h>

#include "core/Rights.h"

#include <QDirIterator>
#include <QImage>
#include <QScopeGuard>
#include <QTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include "BuildPaths.h"
#include "LevelLetters.h"

namespace pennant::testing {
namespace {

// One FINAL_INNING line for one team. The team is given by its number in the file, 1000 above the
// one in the database, and the callers pass result 1 for the winner and 2 for the loser.
QString finalLine(int match, qint64 team, int result)
{
    return OnlineResultsTest::fields(9, {{2, QString::number(match)}, {3, QString::number(team)}, {4, "report"},
                                         {9, QString::number(result)}});
}

class OnlineRunTest : public OnlineResultsTest
{
public:
    // Six football matches of round 1 between teams 1..12, 18 members a side.
    void sixMatches()
    {
        // Thirty-six members over twelve teams make three to a team, which is the numbering the
        // member formula in sixMatchFile counts on.
        season(1, 12, 12 * 3);
        // Match m gets number 100 + m and the teams 2m-1 and 2m: match 103 is team 5 against team
        // 6.
        for (int m = 1; m <= 6; ++m)
            match(100 + m, 2 * m - 1, 2 * m);
    }

    // The file for the six matches: every section; team 2m-1 wins match m.
    QByteArray sixMatchFile()
    {
        // The text before the first marker belongs to no section and has to be passed over.
        QStringList f{"service header", "###MATCH_START###"};
        for (int m = 1; m <= 6; ++m)
            f << fields(26, {{0, QString::number(100 + m)}, {3, "Home"}, {4, "Away"}, {26, "notes<br>two"}});
        f << "###MATCH_END###" << "###SELECTED_PLAYERS_START###";
        // Gives the k-th member of a team, k from 1 to 3: team 4, k 2 is (4 - 1) * 3 + 2 = 11,
        // which stands in the file as 5011.
        const auto member = [](int team, int k) { return (team - 1) * 3 + k; };
        for (int m = 1; m <= 6; ++m)
            for (int team : {2 * m - 1, 2 * m})
                for (int k = 1; k <= 3; ++k)
                    f << QStringList{QString::number(5000 + member(team, k)), QStringLiteral("Member %1").arg(member(team, k)),
                                     QString::number(100 + m), QString::number(1000 + team), "", QString::number(k)}
                             .join('\t');
        f << "###SELECTED_PLAYERS_END###" << "###INNING_START###";
        for (int m = 1; m <= 6; ++m)
            for (int team : {2 * m - 1, 2 * m}) {
                // The odd team is the home side and wins. Its fields 15 to 17 fit together as 10 *
                // 6 + 8 = 68, the other side's as 5 * 6 + 4 = 34; the Synchronise test looks for
                // these totals in Matches.
                const bool home = team % 2 == 1;
                f << fields(17, {{2, QString::number(100 + m)}, {3, QString::number(1000 + team)}, {9, "1"}, {10, "1"},
                                 {15, home ? "10" : "5"}, {16, home ? "8" : "4"}, {17, home ? "68" : "34"}});
            }
        f << "###INNING_END###" << "###DETAILED_PLAYERS_START###";
        // Field 11 carries k, so a team's three lines add up to 6. The first member of each team
        // also has a position, which makes two position rows for a match.
        for (int m = 1; m <= 6; ++m)
            for (int team : {2 * m - 1, 2 * m})
                for (int k = 1; k <= 3; ++k)
                    f << fields(29, {{2, QString::number(100 + m)}, {3, QString::number(1000 + team)},
                                     {4, QString::number(5000 + member(team, k))}, {11, QString::number(k)},
                                     {12, k == 1 ? "1" : ""}, {13, k == 1 ? "FB" : ""}});
        f << "###DETAILED_PLAYERS_END###" << "###PLAYER_ROLES_START###";
        // One role line a match, for the second member of the home team, who has no position in
        // the lines above. It brings the position rows of a match to three.
        for (int m = 1; m <= 6; ++m)
            f << line({QString::number(5000 + member(2 * m - 1, 2)), "fb", "", QString::number(100 + m),
                       QString::number(1000 + 2 * m - 1)});
        f << "###PLAYER_ROLES_END###" << "###FINAL_INNING_START###";
        for (int m = 1; m <= 6; ++m) {
            f << finalLine(100 + m, 1000 + 2 * m - 1, 1);
            f << finalLine(100 + m, 1000 + 2 * m, 2);
        }
        // The last line carries the marker by which the download knows a complete reply, set
        // inside other text.
        f << "###FINAL_INNING_END###" << "xx ###DETAILED_PLAYERS_END### yy";
        return f.join("\n").toUtf8();
    }

    // Names of the files in Processed, without their path. The iterator promises no order, so the
    // list is sorted to be comparable; a folder that does not exist gives an empty list.
    QStringList archives()
    {
        QStringList out;
        QDirIterator it(QDir(importDir.path()).filePath("Processed"), QDir::Files);
        while (it.hasNext())
            out << QFileInfo(it.next()).fileName();
        out.sort();
        return out;
    }

    sync::OnlineResultsHooks hooks()
    {
        sync::OnlineResultsHooks h;
        h.status = &console;
        h.http.connectTimeoutMs = 3000;
        return h;
    }

    // Processes File (written to the import folder) as a downloaded file would be.
    sync::OnlineResultsOutcome process(const QByteArray &file)
    {
        // Skips the download and hands the file straight to the import under the name a download
        // would use. The bytes are written as they are, so these files have bare LF line ends
        // where a downloaded one has CR LF.
        const QString name = QDir(importDir.path()).filePath(sync::OnlineResultsFileName);
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
        // Closed before the import starts, so that all bytes are on disk when it reads the file
        // and the file can be moved to the archive.
        f.close();
        return sync::ProcessOnlineResultsFile(conn(), stats, name,
                                              QDir(importDir.path()).filePath(sync::OnlineResultsLogFileName), 3,
                                              options(), hooks());
    }

    // Holds the import file, the log and the Processed folder. Each test gets a new fixture object
    // and with it an empty folder, so the archive numbers start at 1.
    QTemporaryDir importDir;
};

TEST_F(OnlineRunTest, AFileWithoutMatchLinesIsNotValidButIsArchived)
{
    // Match 101 and its team exist, and the file has a good INNING line for them. What makes the
    // file invalid is thus the empty MATCH section, not unknown numbers.
    sixMatches();
    const sync::OnlineResultsOutcome out =
        process("###MATCH_START###\n###MATCH_END###\n###INNING_START###\n" +
                fields(17, {{2, "101"}, {3, "1001"}, {17, "50"}}).toUtf8() + "\n###INNING_END###\n");
    EXPECT_FALSE(out.imported);
    // The window that runs the import shows why.
    EXPECT_EQ(out.failure, "This file is not a valid online results import file.");
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(archives(), QStringList({QDate::currentDate().toString("dd-MM-yyyy") + "(1)OnlineResults.txt"}));
    // Archiving moves the file: it is gone from the import folder even though nothing was
    // imported.
    EXPECT_FALSE(QFile::exists(QDir(importDir.path()).filePath(sync::OnlineResultsFileName)));
    EXPECT_EQ(value("select count(*) from ImportLog").toInt(), 0);
    EXPECT_EQ(value("select count(*) from TeamStat").toInt(), 0);
}

TEST_F(OnlineRunTest, AFailureInTheFinalSectionKeepsNothing)
{
    sixMatches();
    // The trigger below names this exception, so it has to be created first.
    exec("create exception TEST_FINAL_REFUSED 'result texts refused'");
    // Fires when an update changes RESULTDESC1, and "is distinct from" also sees a change from
    // null to a text. Other updates of MATCHES pass, so the import gets through its earlier
    // sections and fails in the final one.
    exec("create trigger TEST_MATCHES_DESC for MATCHES before update as begin "
         "  if (new.RESULTDESC1 is distinct from old.RESULTDESC1) then exception TEST_FINAL_REFUSED; end");
    const sync::OnlineResultsOutcome out = process(sixMatchFile());
    EXPECT_FALSE(out.imported);
    EXPECT_TRUE(out.failure.startsWith("An error has occurred during the import of final match data. The error message "
                                       "is "))
        << out.failure.toStdString();
    EXPECT_TRUE(out.failure.contains("result texts refused"));
    // The sections before the final one had already written their rows, so these zero counts show
    // that the whole import is undone as one unit.
    EXPECT_EQ(value("select count(*) from ImportLog").toInt(), 0);
    EXPECT_EQ(value("select count(*) from TeamStat").toInt(), 0);
    EXPECT_EQ(value("select count(*) from GamePlayers").toInt(), 0);
    EXPECT_EQ(value("select count(*) from RegPlay").toInt(), 0);
    EXPECT_EQ(value("select count(*) from LadderStatus").toInt(), 0);
    EXPECT_EQ(value("select count(*) from Matches where Match_Notes is not null or Played='T'").toInt(), 0);
    EXPECT_EQ(value("select ImportLogID from IDCtrl").toInt(), 1);   // the number taken stays taken
    EXPECT_EQ(archives().size(), 1);
}

TEST_F(OnlineRunTest, TheRebuildsCoverTheWholeDatabaseAndStopOnCancel)
{
    sixMatches();
    QTemporaryDir peerDir;
    {
        // The block closes the file before the peer starts, so the reply is complete on disk when
        // it is served.
        QFile reply(QDir(peerDir.path()).filePath("reply.txt"));
        ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
        reply.write("###MATCH_START###\n" + fields(26, {{0, "101"}}).toUtf8() + "\n###MATCH_END###\n"
                    "###DETAILED_PLAYERS_END###\n");
    }
    PythonPeer peer;
    ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/online_results_peer.py", {peerDir.path()}));
    account(peer.url("olr"));
    // The run takes its options from this global. No window fills it here, so the test does so
    // before each run.
    sync::OLRProfile() = options();
    sync::OnlineResultsHooks h = hooks();
    // The whole run, download included, where process() begins with a file already on disk.
    sync::OnlineResultsOutcome out = sync::ImportOnlineResults(conn(), stats, importDir.path(), 3, h);
    EXPECT_TRUE(out.imported);
    EXPECT_EQ(out.matches, 1);
    EXPECT_TRUE(console.lines.contains("There are no ladders to rebuild."));
    EXPECT_TRUE(console.lines.contains("There are no player statistics to rebuild"));

    // A season row flagged before this run counts too; Cancel stops its rebuild.
    exec("insert into SeasonStats (PlayerID, TeamID, CompID, NeedsRebuild) values (1, 1, 1, 'T')");
    // Emptied so that the messages checked below are those of the second run.
    console.lines.clear();
    sync::OLRProfile() = options();
    sync::OLRProfile().RebuildStats = true;
    // Cancels from the first time it is asked. The rebuild is announced for its one player and
    // never reported as done, yet the import stands and the run ends in the normal way.
    h.statsCancelled = [] { return true; };
    out = sync::ImportOnlineResults(conn(), stats, importDir.path(), 3, h);
    EXPECT_TRUE(out.imported);
    EXPECT_TRUE(console.lines.contains("Player statistics will now be rebuilt for 1 player(s). Press Close button to "
                                       "stop rebuilding"));
    EXPECT_FALSE(console.lines.contains("Player stats rebuilt"));
    EXPECT_TRUE(console.lines.contains("Online results processing is now complete"));
}

TEST_F(OnlineRunTest, SynchroniseImportsSixMatchesFromThePeer)
{
    sixMatches();
    QTemporaryDir peerDir;
    {
        QFile reply(QDir(peerDir.path()).filePath("reply.txt"));
        ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
        reply.write(sixMatchFile());
    }
    PythonPeer peer;
    ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/online_results_peer.py", {peerDir.path()}));
    account(peer.url("olr"));
    // Prompts is off, so the run does not stop for questions. RebuildStats is off too, which is
    // why the statistics are later reported as still needing a rebuild.
    exec("update KBYUploaderProfiles set Scores='T', Players='T', Prompts='F', RebuildStats='F',"
         " RebuildLadderOption=0 where ProfileID=3");
    // The counter holds the next number to give out: the import's log row gets 4 and the counter
    // then stands at 5.
    exec("update IDCtrl set ImportLogID=4");
    // QTemporaryDir gives its path without a closing slash, so one is added.
    Globals().ImportFolder = importDir.path() + '/';

    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    // The rights are global to the program. The guard clears them even when an ASSERT leaves the
    // test early, so they do not reach the next test.
    const auto noRights = qScopeGuard([] { UserRights().Clear(); });
    sync::TKestrelbyForm form(conn());
    form.SetRunMode(false, 3, false, false);
    form.show();
    // Makes sure that profile 3 put the window into its online results mode; otherwise the click
    // below would run something else.
    ASSERT_EQ(form.UploaderType(), sync::OnlineResultsUploader);
    const auto statusTexts = [&form] {
        QStringList out;
        // A cell that was never filled has no item, hence the check for null.
        for (int r = 0; r < form.GridStatus->rowCount(); ++r)
            if (QTableWidgetItem *item = form.GridStatus->item(r, 0))
                out << item->text();
        return out;
    };

    // With PENNANT_ONLINE_SHOT set, the window as it last looked while the
    // run was going on is saved there (a picture to look at, not a check).
    QImage shot;
    QTimer grabber;
    const QString shotFile = qEnvironmentVariable("PENNANT_ONLINE_SHOT");
    if (!shotFile.isEmpty()) {
        QObject::connect(&grabber, &QTimer::timeout, [&] {
            if (form.Synchronising())
                shot = form.grab().toImage();
        });
        // An interval of 0 fires each time the event loop comes round. Each picture replaces the
        // one before, so the last one taken during the run is left.
        grabber.start(0);
    }
    // Returns when the run is over, so the timer can be stopped and the status lines read straight
    // after it.
    form.SyncbuttonClick();
    grabber.stop();
    if (!shotFile.isEmpty())
        shot.save(shotFile);
    const QStringList status = statusTexts();
    EXPECT_TRUE(status.contains("Synchronisation completed - 6 matches imported")) << status.join('|').toStdString();
    EXPECT_TRUE(status.contains("Online results processing is now complete"));
    // Six matches with two teams of three members each: 6 * 2 * 3 = 36.
    EXPECT_TRUE(status.contains("There are 36 player statistics which will require rebuilding"));
    for (int m = 1; m <= 6; ++m) {
        SCOPED_TRACE(m);
        // Match and team numbers of the file have become those of the database: the winner is
        // 2m-1, not 1000 more. The br tag in the notes has become a line break.
        EXPECT_EQ(rowOf("select Team_1_Score, Team_2_Score, Winner, Imported, Played, Match_Notes from Matches"
                        " where Match_ID=?",
                        {100 + m}),
                  QVariantMap({{"TEAM_1_SCORE", 68.0}, {"TEAM_2_SCORE", 34.0}, {"WINNER", 2 * m - 1},
                               {"IMPORTED", "T"}, {"PLAYED", "T"}, {"MATCH_NOTES", "notes\r\ntwo"}}));
        EXPECT_FALSE(value("select ImportTime from Matches where Match_ID=?", {100 + m}).isNull());
        // The home side's 10, 8 and 68 from the INNING line, put together into one text.
        EXPECT_EQ(value("select Stat44 from TeamStat where MatchID=? and TeamID=? and PeriodNo=0", {100 + m, 2 * m - 1})
                      .toString(),
                  "10.8-68");
        EXPECT_EQ(value("select count(*) from GamePlayers where MatchID=?", {100 + m}).toInt(), 6);
        // the two positions of the statistics lines and the role line
        EXPECT_EQ(value("select count(*) from GamePlayerRoles where MatchID=?", {100 + m}).toInt(), 3);
    }
    // Field 11 of the player lines ended up in Stat1: 1 + 2 + 3 for each team, twelve teams, 72 in
    // all.
    EXPECT_EQ(value("select sum(Stat1) from GamePlayers").toInt(), 6 * 2 * (1 + 2 + 3));
    EXPECT_EQ(value("select count(*) from RegPlay where Comp_ID=1 and Is_Active='T'").toInt(), 36);
    EXPECT_EQ(rowOf("select Log_ID, Scores, Players, ReimportID from ImportLog"),
              QVariantMap({{"LOG_ID", 4}, {"SCORES", "T"}, {"PLAYERS", "T"}, {"REIMPORTID", 0}}));
    EXPECT_EQ(value("select ImportLogID from IDCtrl").toInt(), 5);
    EXPECT_EQ(value("select count(*) from LadderStatus where Log_ID=4 and Rebuilt='T'").toInt(), 1);
    EXPECT_FALSE(value("select LastSyncTime from KBYUploaderProfiles where ProfileID=3").isNull());
    EXPECT_EQ(archives(), QStringList({QDate::currentDate().toString("dd-MM-yyyy") + "(1)OnlineResults.txt"}));
    EXPECT_TRUE(QFile::exists(QDir(importDir.path()).filePath("onlineresultslog.txt")));

    // The ladder the run rebuilt is the one a direct rebuild gives.
    const auto ladder = [this] {
        // Each call opens its own read-only transaction and so sees what has been committed up to
        // then. The fixed order makes two readings comparable as lists.
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select * from LADDERS2 where COMPID=1 and ROUNDNO=1 order by TEAMID");
        QStringList rows;
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.asString(i);
            rows << cells.join(',');
        }
        return rows;
    };
    // Read before the direct rebuild, which writes the same rows again; afterwards there would be
    // nothing left to compare with.
    const QStringList imported = ladder();
    EXPECT_EQ(imported.size(), 12);
    stats.RebuildLadder(1, 1, -1, false);
    EXPECT_EQ(ladder(), imported);

    // A second run of the day is archived as number 2.
    form.SyncbuttonClick();
    EXPECT_EQ(archives(), QStringList({QDate::currentDate().toString("dd-MM-yyyy") + "(1)OnlineResults.txt",
                                       QDate::currentDate().toString("dd-MM-yyyy") + "(2)OnlineResults.txt"}));
    // The same file again is a new import with its own log row, not a repeat that is skipped.
    EXPECT_EQ(value("select count(*) from ImportLog").toInt(), 2);
    EXPECT_FALSE(form.Synchronising());
    EXPECT_TRUE(form.Syncbutton->isEnabled());
}

// A peer that takes the connection and never answers: the window keeps
// painting and showing the download while it waits, and Close, answered Yes,
// ends the transfer at once; nothing is written and no error box follows.
TEST_F(OnlineRunTest, ASilentPeerCanBeCancelledFromTheWindow)
{
    sixMatches();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> held; // taken and never answered
    // The server lives in the test's own thread, so a connection is accepted only while the
    // waiting window lets events through. Holding the sockets keeps the connections open without
    // an answer.
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket *s = silent.nextPendingConnection())
            held << s;
    });
    account(QStringLiteral("http://127.0.0.1:%1/olr").arg(silent.serverPort()));
    exec("update KBYUploaderProfiles set Scores='T', Players='T', Prompts='F' where ProfileID=3");
    Globals().ImportFolder = importDir.path() + '/';
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    const auto noRights = qScopeGuard([] { UserRights().Clear(); });
    // Taken after the profile was updated, so the comparison at the end shows the changes of the
    // run alone.
    const test::TableChecksums before = test::ReadTableChecksums(conn());

    sync::TKestrelbyForm form(conn());
    form.SetRunMode(false, 3, false, false);
    form.show();
    // Queued beforehand, because the question comes up while SyncbuttonClick is still running and
    // the test cannot step in there.
    dialogs.answer(ui::Button::Yes, "Are you sure that wish to cancel synchronisation?");
    int ticksWhileWaiting = 0;
    bool syncDisabled = false, clicked = false;
    QTimer watcher;
    // Runs inside the wait of SyncbuttonClick, and the ticks counted there show that the window
    // stays alive. Ten ticks of 20 ms are at least 200 ms of waiting.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (!form.Synchronising())
            return;
        // the window paints while the request waits for its answer
        (void)form.grab();
        syncDisabled = !form.Syncbutton->isEnabled();
        // Close is clicked once the connection is held, so it is a waiting transfer that gets
        // cancelled. The flag keeps later ticks from clicking again.
        if (++ticksWhileWaiting >= 10 && !held.isEmpty() && !clicked) {
            clicked = true;
            form.btnClose->click();
        }
    });
    watcher.start(20);
    form.SyncbuttonClick();
    watcher.stop();

    EXPECT_GE(ticksWhileWaiting, 10);
    EXPECT_FALSE(held.isEmpty());
    EXPECT_TRUE(syncDisabled);
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_EQ(dialogs.asked().size(), 1); // the question, and no error box after it
    EXPECT_FALSE(form.Synchronising());
    EXPECT_TRUE(form.Syncbutton->isEnabled());
    EXPECT_TRUE(form.btnClose->isEnabled());
    // During a run Close ends the transfer and leaves the window open.
    EXPECT_TRUE(form.isVisible());
    QStringList status;
    for (int r = 0; r < form.GridStatus->rowCount(); ++r)
        if (QTableWidgetItem *item = form.GridStatus->item(r, 0))
            status << item->text();
    EXPECT_TRUE(status.contains(sync::OnlineResultsDownloadCancelled)) << status.join('|').toStdString();
    // No table has changed, the uploader profile's included.
    EXPECT_EQ(test::ChangedTables(before, test::ReadTableChecksums(conn())), QStringList());
    EXPECT_TRUE(archives().isEmpty());
    qDeleteAll(held);
}

// A result that comes in through the online results file leaves, after the
// rebuild of the flagged statistics the run ends with, the season and career
// rows the same result entered through the program's save leaves, and those
// of a full rebuild: the teammates who sat the match out count its team game,
// and a member the file takes out of a line-up loses the game. Both teams'
// season rows are the save's too.
TEST_F(OnlineRunTest, AnImportedResultLeavesTheRowsOfTheProgramsSave)
{
    season(1, 2, 6);   // members 1-3 play for team 1, 4-6 for team 2
    exec("update IDCtrl set DoCareer='T', CountByes='F', AllGamesForFinals='F'");
    exec("insert into ActiveStats (CompID, CodeType, UniqueID, CodeID) select 1, -7, UniqueID, CodeID from StatCodes"
         " where UniqueID=169");   // football's kicks
    // Round 1 is already played and has its result; match 11 of round 2 is the one the files bring
    // in.
    match(10, 1, 2, 1, {{"INCLUDE_PLAYER_STATS", "T"}, {"PLAYED", "T"}, {"WINNER", 1}, {"TEAM_1_SCORE", 50},
                        {"TEAM_2_SCORE", 40}});
    match(11, 1, 2, 2, {{"INCLUDE_PLAYER_STATS", "T"}});
    for (int member = 1; member <= 6; ++member)
        exec("insert into GamePlayers (MatchID, TeamID, PlayerID, Stat1) values (10, ?, ?, 2)",
             {member <= 3 ? 1 : 2, member});
    // Season and career rows now stand as after round 1. The import has to carry on from them, not
    // build them from nothing.
    ASSERT_TRUE(stats.RebuildPlayerStats({.compId = 1, .career = true, .rebuildAll = true}));

    // Round 2 without member 3, then again without member 2 as well.
    const auto file = [](const QList<int> &members) {
        // The file leaves out the INNING section, and the import still accepts it. Match and teams
        // carry their file numbers: 11, 1001 and 1002.
        QStringList f{"###MATCH_START###", fields(26, {{0, "11"}, {3, "Home"}, {4, "Away"}}), "###MATCH_END###",
                      "###SELECTED_PLAYERS_START###"};
        for (int m : members)
            f << QStringList{QString::number(5000 + m), QStringLiteral("Member %1").arg(m), "11",
                             QString::number(m <= 3 ? 1001 : 1002), "", QString::number(m)}
                     .join('\t');
        f << "###SELECTED_PLAYERS_END###" << "###DETAILED_PLAYERS_START###";
        for (int m : members)
            f << fields(29, {{2, "11"}, {3, QString::number(m <= 3 ? 1001 : 1002)}, {4, QString::number(5000 + m)},
                             {11, QString::number(m)}});
        f << "###DETAILED_PLAYERS_END###" << "###FINAL_INNING_START###" << finalLine(11, 1001, 1)
          << finalLine(11, 1002, 2) << "###FINAL_INNING_END###";
        return f.join("\n").toUtf8();
    };
    // Member 2 has played round 1. The first file adds round 2, which makes two games; the second
    // leaves the member out, and the count has to fall back to one.
    const struct {
        QList<int> members;
        int gamesOf2;
    } runs[] = {{{1, 2, 4, 5}, 2}, {{1, 4, 5}, 1}};
    for (const auto &r : runs) {
        SCOPED_TRACE(r.gamesOf2);
        ASSERT_TRUE(process(file(r.members)).imported);
        // The import has just flagged the rows it touched; this call does the rebuilding.
        ASSERT_TRUE(RebuildFlaggedPlayerStats(stats));
        // Both lists are read before the comparison, because RowsOfTheProgramsSave enters the
        // result again and so writes the same rows anew.
        const QStringList imported = SeasonAndCareerRows(conn(), 1, 1);
        const QStringList importedTeams = TeamSeasonRows(conn(), 1);
        EXPECT_EQ(importedTeams.size(), 2);
        // Members 3 and 6 are in neither file, yet their teams have played twice.
        EXPECT_EQ(value("select TeamGames from SeasonStats where PlayerID=3").toInt(), 2);
        EXPECT_EQ(value("select GamesPlayed from SeasonStats where PlayerID=2").toInt(), r.gamesOf2);
        EXPECT_EQ(value("select TeamGames from SeasonStats where PlayerID=6").toInt(), 2);
        EXPECT_EQ(RowsText(imported), RowsText(RowsOfTheProgramsSave(conn(), stats, 11, 1)));
        // Has to come after the line above: the team rows read here are those the program's save
        // has just left.
        EXPECT_EQ(RowsText(importedTeams), RowsText(TeamSeasonRows(conn(), 1)));
        ASSERT_TRUE(stats.RebuildPlayerStats({.compId = 1, .career = true, .rebuildAll = true}));
        EXPECT_EQ(RowsText(imported), RowsText(SeasonAndCareerRows(conn(), 1, 1)));
    }
}

// A level with the Upload right alone may send results to the web, not write
// them: Synchronise against the peer is refused with the right named and
// every table keeps its rows. With Results, Add and Edit as well it writes.
TEST_F(OnlineRunTest, SynchroniseNeedsTheRightsOfWhatItWrites)
{
    sixMatches();
    QTemporaryDir peerDir;
    {
        QFile reply(QDir(peerDir.path()).filePath("reply.txt"));
        ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
        reply.write(sixMatchFile());
    }
    PythonPeer peer;
    ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/online_results_peer.py", {peerDir.path()}));
    account(peer.url("olr"));
    exec("update KBYUploaderProfiles set Scores='T', Players='T', Prompts='F', RebuildStats='F',"
         " RebuildLadderOption=0 where ProfileID=3");
    Globals().ImportFolder = importDir.path() + '/';
    const auto noRights = qScopeGuard([] { UserRights().Clear(); });
    using test::LevelGranting;

    // The rights are asked for in turn: first the areas, then Add, then Edit. The second level
    // lacks both Add and Edit and is refused for Add; the last one has all but Upload and is
    // refused for the area.
    const struct {
        QString level;
        QString refusal;
    } refused[] = {
        {LevelGranting({raUpload}), AreaRefusalText()},
        {LevelGranting({raUpload, raResults}), AddRefusalText()},
        {LevelGranting({raUpload, raResults}, wkAdd), EditRefusalText()},
        {LevelGranting({raResults}, wkAdd | wkEdit), AreaRefusalText()},
    };
    // One reading serves all four levels, since none of them may change a row.
    const test::TableChecksums before = test::ReadTableChecksums(conn());
    for (const auto &c : refused) {
        SCOPED_TRACE(c.level.toStdString());
        UserRights().LoadFromLevelStr(c.level);
        dialogs.clear();
        sync::TKestrelbyForm form(conn());
        form.SetRunMode(false, 3, false, false);
        form.show();
        ASSERT_EQ(form.UploaderType(), sync::OnlineResultsUploader);
        // A click on a disabled button does nothing, so this also shows that the window offers
        // Synchronise and refuses it when it is used.
        form.Syncbutton->click();
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_EQ(dialogs.asked().last().text, c.refusal);
        EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
        EXPECT_FALSE(form.Synchronising());
        EXPECT_TRUE(form.Syncbutton->isEnabled());
    }
    EXPECT_EQ(test::ChangedTables(before, test::ReadTableChecksums(conn())), QStringList());
    // Not even the downloaded file is there: the refusal comes before anything is saved.
    EXPECT_TRUE(QDir(importDir.path()).entryList(QDir::Files).isEmpty());

    UserRights().LoadFromLevelStr(LevelGranting({raUpload, raResults}, wkAdd | wkEdit));
    dialogs.clear();
    sync::TKestrelbyForm form(conn());
    form.SetRunMode(false, 3, false, false);
    form.show();
    form.Syncbutton->click();
    // The same window and the same peer import all six matches once the rights are complete, so
    // the refusals above were due to the rights alone.
    EXPECT_EQ(value("select count(*) from Matches where Played='T' and Imported='T'").toInt(), 6);
}

// A downloaded file that is not an online results file: the window that ran
// the synchronisation shows why in its error box, in the import's own words,
// and nothing is imported.
TEST_F(OnlineRunTest, AnInvalidFileFromThePeerIsShownByTheWindow)
{
    sixMatches();
    QTemporaryDir peerDir;
    {
        QFile reply(QDir(peerDir.path()).filePath("reply.txt"));
        ASSERT_TRUE(reply.open(QIODevice::WriteOnly));
        // The end marker makes this a complete reply, so the download accepts and saves it. The
        // import then refuses it for its empty MATCH section.
        reply.write("###MATCH_START###\n###MATCH_END###\n###DETAILED_PLAYERS_END###\n");
    }
    PythonPeer peer;
    ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/online_results_peer.py", {peerDir.path()}));
    account(peer.url("olr"));
    exec("update KBYUploaderProfiles set Scores='T', Players='T', Prompts='F', RebuildStats='F',"
         " RebuildLadderOption=0 where ProfileID=3");
    Globals().ImportFolder = importDir.path() + '/';
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    const auto noRights = qScopeGuard([] { UserRights().Clear(); });
    dialogs.clear();
    sync::TKestrelbyForm form(conn());
    form.SetRunMode(false, 3, false, false);
    form.show();
    form.Syncbutton->click();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text, "This file is not a valid online results import file.");
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    // After the error the window is ready for another try: the run is over and the button can be
    // used again.
    EXPECT_FALSE(form.Synchronising());
    EXPECT_TRUE(form.Syncbutton->isEnabled());
    EXPECT_EQ(value("select count(*) from ImportLog").toInt(), 0);
}

} // namespace
} // namespace pennant::testing
