// The warehouse's statistics download, killed before 20 chosen steps: a
// complete game's person and team statistics, its score, winner and
// imported flag are stored whole or not at all once the program has opened
// the database again. The warehouse is a peer on 127.0.0.1.

#include "ActionKill.h"
#include "SyncFixture.h"

#include <PythonPeer.h>

#include "sync/WarehouseRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <random>

using namespace pennant;

namespace {

QByteArray envelope(const QByteArray &data)
{
    return "{\"response\":{\"meta\":{\"status\":\"success\"},\"data\":" + data + "}}";
}

class WarehouseKillTest : public pennant::testing::SyncTest
{
protected:
    void scenarioFile(const QString &name, const QByteArray &content)
    {
        QFile f(QDir(scenario.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // The basketball competition 80 with the teams 801 and on entered in
    // pool 1 (seeded by their number), each with three members who play for it.
    void addBayLeague(int teams)
    {
        exec("Insert into Comp(Comp_ID, Name, Sport_ID, Recstatus) values (80, 'Bay League', 6, 1)");
        for (int team = 801; team <= 800 + teams; ++team) {
            exec("Insert into Teams(Team_ID, Name) values (?, ?)", {team, QStringLiteral("Bay %1").arg(team)});
            exec("Insert into Competitors(CompID, CompetitorID, GroupNo, SeedNo) values (80, ?, 1, ?)",
                 {team, team - 800});
            for (int n = 1; n <= 3; ++n) {
                const int member = team * 10 + n;
                exec("Insert into Playraw(Player_ID, First_Name, Surname, Recstatus) values (?, 'Pat', ?, 1)",
                     {member, QStringLiteral("No%1").arg(member)});
                exec("Insert into RegPlay(RegPlay_ID, Player_ID, Team_ID, Comp_ID, PlayNo, Is_Active, Recstatus)"
                     " values (?, ?, ?, 80, ?, 'T', 1)",
                     {member, member, team, n});
            }
        }
    }
    pennant::testing::PythonPeer peer;
    QTemporaryDir scenario;
    test::TempDir files;
};

TEST_F(WarehouseKillTest, AGameDownloadKilledAnywhereKeepsAllOrNothing)
{
    const QString key = QStringLiteral("k3y+secret");
    exec("Update IDCtrl set Default_Sport=6");
    exec("Insert into KbyUploaderProfiles(ProfileID, UploaderType, MailServer) values (61, 6, 'L1')");
    exec("Insert into Grounds(Ground_ID, Name) values (7001, 'Court')");
    exec("Insert into Comp(Comp_ID, Name, Sport_ID, Recstatus) values (7101, 'Cup', 6, 1)");
    exec("Insert into Teams(Team_ID, Name) values (7201, 'Hawks')");
    exec("Insert into Teams(Team_ID, Name) values (7202, 'Owls')");
    exec("Insert into Matches(Match_ID, Comp_ID, Team_1, Team_2, Ground_ID, Locked, Recstatus, UploadtoPTX,"
         " Imported2, Played, Match_Date, RoundNo, GroupNo) values (7401, 7101, 7201, 7202, 7001, 'F', 1, 'T', 'F',"
         " 'F', '2026-01-10', 1, 0)");
    for (auto [area, local, wh] : {std::tuple{6, 7101, 61}, {11, 7401, 91}, {4, 7201, 81}, {4, 7202, 82}})
        exec("Execute Procedure UpdateKbids(?,?,0,0,0,?,0,0,0)", {area, local, wh});
    // Ten players a side, each with a line for the game and one per period.
    QByteArray persons[2];
    for (int side = 0; side < 2; ++side) {
        QList<QByteArray> lines;
        for (int n = 1; n <= 10; ++n) {
            const int member = 7300 + side * 100 + n, online = 700 + side * 100 + n;
            exec("Insert into Playraw(Player_ID, First_Name, Surname) values (?, 'Player', ?)",
                 {member, QStringLiteral("Number%1").arg(member)});
            exec("Execute Procedure UpdateKbids(5,?,0,0,0,?,0,0,0)", {member, online});
            for (int period = 0; period <= 4; ++period)
                lines << QStringLiteral("{\"personId\":%1,\"shirtNumber\":\"%2\",\"periodNumber\":%3,\"sMinutes\":%4,"
                                        "\"sPoints\":%5,\"sFoulsPersonal\":%6}")
                             .arg(online).arg(n).arg(period).arg(period == 0 ? 20 + n : 5).arg(n + period).arg(n % 4)
                             .toUtf8();
        }
        persons[side] = "[" + lines.join(',') + "]";
    }
    scenarioFile("matches_91.json", envelope("{\"matchStatus\":\"COMPLETE\"}"));
    scenarioFile("statistics_personmatch_matches_91_teams_81.json", envelope(persons[0]));
    scenarioFile("statistics_personmatch_matches_91_teams_82.json", envelope(persons[1]));
    scenarioFile("statistics_teammatch_matches_91_teams_81.json",
                 envelope("[{\"periodNumber\":0,\"sPoints\":\"81\",\"sPersonalFouls\":12},{\"periodNumber\":1,\"sPoints\":20}]"));
    scenarioFile("statistics_teammatch_matches_91_teams_82.json",
                 envelope("[{\"periodNumber\":0,\"sPoints\":79},{\"periodNumber\":1,\"sPoints\":18}]"));
    // The peer starts once the database is closed: a program started while
    // it is open would hold the engine's lock on the file.
    conn().close();
    ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/warehouse_peer.py", {scenario.path(), key}));
    const QString input = files.filePath("warehouse.txt");
    {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((peer.url().chopped(1) + QStringLiteral("/v1/basketball\n") + key + QStringLiteral("\nL1\n")).toUtf8());
    }
    test::expectWholeOrNothingUnderKills(
        QStringLiteral("warehouse-download"), database.path(), input, 20, [](const QString &db) {
            db::Connection c;
            c.open({db, QStringLiteral("SYSDBA"), {}, {}, 15});
            const QStringList game = test::rowsOf(
                c, QStringLiteral("select m.PLAYED || m.IMPORTED2 || '/' || (select count(*) from GAMEPLAYERS g where"
                                  " g.MATCHID=m.MATCH_ID) from MATCHES m where m.MATCH_ID=7401"));
            EXPECT_TRUE(game == QStringList{"FF/0"} || game == QStringList{"TT/20"}) << game.join(',').toStdString();
        });
}

namespace {

// What a warehouse run printed: its status lines.
QStringList statusLines(const QString &out)
{
    QStringList lines;
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("status: ")))
            lines << line.mid(8).trimmed();
    return lines;
}

QStringList peerKeys(const QString &folder, const QString &file, const QString &path)
{
    QStringList keys;
    QFile f(QDir(folder).filePath(file));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray &line : f.readAll().split('\n'))
            if (const QJsonObject o = QJsonDocument::fromJson(line).object(); o["path"].toString() == path)
                keys << o["key"].toString();
    keys.sort();
    return keys;
}

} // namespace

// A first synchronisation killed at random moments against a warehouse that
// refuses to create a record twice, then run once more whole: every venue,
// team, member, competition and match reaches the warehouse once; nothing
// goes to a parent id of 0; and either nothing is left to send and the run
// says it is complete (or, killed in its closing steps, the run after it finds
// nothing to send), or the records whose answer the kill lost (the warehouse
// holds them, the database cannot know their ids) are named in the run's
// errors and its last line.
TEST_F(WarehouseKillTest, ARunKilledAnywhereThenRunAgainDeliversEveryRecordOnce)
{
    const QString key = QStringLiteral("k3y+secret");
    exec("Update IDCtrl set Default_Sport=6");
    exec("Insert into KbyUploaderProfiles(ProfileID, UploaderType, MailServer) values (61, 6, 'L1')");
    for (int venue = 0; venue < 21; ++venue)
        exec("Insert into Grounds(Ground_ID, Name, VenueName) values (?, ?, ?)",
             {8700 + venue, QStringLiteral("Hall %1").arg(venue), QStringLiteral("Hall %1").arg(venue)});
    addBayLeague(4);
    for (int match = 8001; match <= 8006; ++match)
        exec("Insert into Matches(Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Ground_ID, Match_Date,"
             " Played, UploadtoPTX, Recstatus) values (?, 80, 1, ?, ?, ?, 8700, '2026-02-01', 'F', 'F', 1)",
             {match, match - 8000, 801 + match % 2, 803 + match % 2});
    exec("Insert into TeamPhoto(Team_ID, ImageType, Photo) values (801, 4, ?)", {jpegPicture(Qt::darkBlue)});
    conn().close();
    test::writeThroughTheCache(database.path());

    const auto recordsOf = [](const QString &db, const QString &sql) {
        db::Connection c;
        c.open({db, QStringLiteral("SYSDBA"), {}, {}, 15});
        QStringList ids = test::rowsOf(c, sql);
        ids.sort();
        return ids;
    };
    struct Kind
    {
        const char *path, *records;
    };
    // (the placeholder teams and member are no records of the warehouse)
    const Kind kinds[] = {{"leagues/L1/venues", "select GROUND_ID from GROUNDS"},
                          {"leagues/L1/teams", "select TEAM_ID from TEAMS where TEAM_ID>0"},
                          {"leagues/L1/persons", "select PLAYER_ID from PLAYRAW where PLAYER_ID<>0"},
                          {"leagues/L1/competitions", "select COMP_ID from COMP where SPORT_ID=6"}};

    // One trial: a fresh warehouse; the run killed before step KillAt (0: not
    // killed), then run whole.
    const auto trial = [&](int killAt) -> int {
        SCOPED_TRACE(killAt == 0 ? QStringLiteral("a whole run").toStdString()
                                 : QStringLiteral("killed before step %1").arg(killAt).toStdString());
        QTemporaryDir warehouse;
        pennant::testing::PythonPeer peer;
        EXPECT_TRUE(peer.startScript(SYNC_PEERS_DIR "/warehouse_peer.py", {warehouse.path(), key}));
        const QString input = files.filePath("warehouse-run.txt");
        {
            QFile f(input);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write((peer.url().chopped(1) + QStringLiteral("/v1/basketball\n") + key + QStringLiteral("\nL1\n") +
                     QStringLiteral(PENNANT_PROGRAM_DIR "\n"))
                        .toUtf8());
        }
        const QString db = test::copyDatabase(database.path(), files.filePath("run.fdb"));
        const QString folder = files.filePath("run");
        QDir().mkpath(folder);
        int steps = 0;
        if (killAt > 0) {
            const test::ActionRun killed = test::runActionHelper(
                {QStringLiteral("warehouse-run"), db, input, folder, QStringLiteral("kill"), QString::number(killAt)});
            EXPECT_TRUE(killed.out.contains("killed before step")) << killed.out.toStdString();
        }
        const test::ActionRun whole = test::runActionHelper({QStringLiteral("warehouse-run"), db, input, folder});
        // A kill after the last record was sent (in the run's closing steps)
        // leaves nothing to send: the run after it says so and stops.
        const bool nothingLeft = killAt > 0 && whole.errors.contains(QStringLiteral("did not run: ") + sync::WarehouseNoDataMessage);
        if (!nothingLeft) {
            EXPECT_EQ(whole.exitCode, 0) << whole.out.toStdString() << whole.errors.toStdString();
        }
        steps = QRegularExpression(QStringLiteral("steps (\\d+)")).match(whole.out).captured(1).toInt();

        // every record reached the warehouse, once
        for (const Kind &kind : kinds)
            EXPECT_EQ(peerKeys(warehouse.path(), "stored.jsonl", kind.path), recordsOf(db, kind.records)) << kind.path;
        QStringList matches;
        QFile stored(QDir(warehouse.path()).filePath("stored.jsonl"));
        if (stored.open(QIODevice::ReadOnly))
            for (const QByteArray &line : stored.readAll().split('\n'))
                if (const QJsonObject o = QJsonDocument::fromJson(line).object();
                    o["path"].toString().endsWith("/matches"))
                    matches << o["key"].toString();
        matches.sort();
        // the matches wait for their competition and teams when one of those was lost
        const QStringList refused = peerKeys(warehouse.path(), "refused.jsonl", "leagues/L1/teams") +
                                    peerKeys(warehouse.path(), "refused.jsonl", "leagues/L1/competitions");
        if (refused.isEmpty()) {
            EXPECT_EQ(matches, recordsOf(db, "select MATCH_ID from MATCHES"));
        }

        // nothing under a parent id of 0
        QFile requests(QDir(warehouse.path()).filePath("requests.jsonl"));
        EXPECT_TRUE(requests.open(QIODevice::ReadOnly));
        for (const QByteArray &line : requests.readAll().split('\n')) {
            const QString path = QJsonDocument::fromJson(line).object()["path"].toString();
            EXPECT_FALSE(path.split(QLatin1Char('/')).contains(QStringLiteral("0"))) << path.toStdString();
        }

        // complete, or the lost ones named
        db::Connection c;
        c.open({db, QStringLiteral("SYSDBA"), {}, {}, 15});
        const int pending = test::rowsOf(c, "select count(*) from KBIDWHLOG where AREAID<>9 and"
                                            " LASTUPDATED>coalesce(UPLOADED,'1899-12-31')").value(0).toInt();
        const int duplicates =
            test::rowsOf(c, "select count(*) from KBIDWHLOG where ERRORDESC starting with 'Duplicate'").value(0).toInt();
        int everyRefusal = 0;
        QFile refusals(QDir(warehouse.path()).filePath("refused.jsonl"));
        if (refusals.open(QIODevice::ReadOnly))
            everyRefusal = int(refusals.readAll().count('\n'));
        EXPECT_EQ(duplicates, everyRefusal) << "each record offered twice is named";
        // every record not delivered says why
        EXPECT_EQ(test::rowsOf(c, "select count(*) from KBIDWHLOG where AREAID<>9 and"
                                  " LASTUPDATED>coalesce(UPLOADED,'1899-12-31') and coalesce(ERRORDESC,'')=''")
                      .value(0)
                      .toInt(),
                  0);
        const QStringList lines = statusLines(whole.out);
        if (nothingLeft) {
            EXPECT_EQ(pending, 0);
        } else if (everyRefusal == 0) {
            EXPECT_EQ(pending, 0);
            EXPECT_EQ(lines.value(lines.size() - 1), sync::WarehouseCompleteLine);
        } else {
            EXPECT_EQ(lines.value(lines.size() - 1), sync::WarehouseIncompleteLine.arg(pending));
        }
        c.close();
        return steps;
    };

    const int steps = trial(0);
    ASSERT_GT(steps, 100);
    const unsigned seed = std::random_device{}();
    std::mt19937 draw(seed);
    SCOPED_TRACE(QStringLiteral("seed %1").arg(seed).toStdString());
    const test::KillBudget budget;
    for (int i = 0; i < 10 && budget.another(i); ++i)
        trial(std::uniform_int_distribution<int>(1, steps)(draw));
}

// A first synchronisation killed while its first-sync script runs (the
// script is one transaction: a kill before its commit leaves none of it),
// or right after the script, then records that were there before the
// profile changed and deleted before the next run (a team renamed, a score
// entered with the team lines under it, a venue deleted): that run gives the
// warehouse every record once, as it is now, with what waits under it, and
// the deleted venue, which the warehouse never had, costs no request.
TEST_F(WarehouseKillTest, AFirstSyncKilledInItsScriptThenChangesDeliversEveryRecordOnce)
{
    const QString key = QStringLiteral("k3y+secret");
    exec("Update IDCtrl set Default_Sport=6");
    for (int venue : {8700, 8710})
        exec("Insert into Grounds(Ground_ID, Name, VenueName) values (?, ?, ?)",
             {venue, QStringLiteral("Hall %1").arg(venue), QStringLiteral("Hall %1").arg(venue)});
    addBayLeague(2);
    for (int match = 8001; match <= 8004; ++match)
        exec("Insert into Matches(Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Ground_ID, Match_Date,"
             " Played, UploadtoPTX, Recstatus) values (?, 80, 1, ?, 801, 802, 8700, '2026-02-01', 'F', 'F', 1)",
             {match, match - 8000});
    exec("Insert into KbyUploaderProfiles(ProfileID, UploaderType, MailServer) values (61, 6, 'L1')");
    conn().close();
    test::writeThroughTheCache(database.path());
    const QString input = files.filePath("warehouse-run.txt");
    const auto writeInput = [&](const pennant::testing::PythonPeer &to) {
        QFile f(input);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write((to.url().chopped(1) + QStringLiteral("/v1/basketball\n") + key + QStringLiteral("\nL1\n") +
                 QStringLiteral(PENNANT_PROGRAM_DIR "\n"))
                    .toUtf8());
    };
    const QString db = files.filePath("run.fdb");
    const QString folder = files.filePath("run");
    QDir().mkpath(folder);
    const auto killedBefore = [&](int step) {
        test::copyDatabase(database.path(), db);
        const test::ActionRun run = test::runActionHelper(
            {QStringLiteral("warehouse-run"), db, input, folder, QStringLiteral("kill"), QString::number(step)});
        EXPECT_TRUE(run.killed) << "the run ended before its step " << step << ": " << run.out.toStdString()
                                << run.errors.toStdString();
        return run.out;
    };

    // The steps of the script: its first statement, the one that queues the
    // matches (the areas before them queued in its transaction), its commit,
    // and the step after it.
    ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/warehouse_peer.py", {scenario.path(), key}));
    writeInput(peer);
    int first = 0, matches = 0, commit = 0, after = 0;
    for (int step = 1; step <= 120 && after == 0; ++step) {
        const QString out = killedBefore(step);
        if (out.contains(QLatin1String("INSERT INTO KBIDWHLOG"))) {
            first = first == 0 ? step : first;
            if (out.contains(QLatin1String("SELECT 11, 0,")))
                matches = step;
        } else if (first > 0 && commit == 0) {
            ASSERT_TRUE(out.contains(QLatin1String("(commit)"))) << out.toStdString();
            commit = step;
        } else if (commit > 0) {
            after = step;
        }
    }
    ASSERT_TRUE(first > 0 && first < matches && matches < commit && commit < after)
        << first << ' ' << matches << ' ' << commit << ' ' << after;

    for (int step : {first, matches, commit, after}) {
        SCOPED_TRACE(QStringLiteral("killed before step %1 (the script's steps %2 to %3)").arg(step).arg(first).arg(commit)
                         .toStdString());
        QTemporaryDir warehouse;
        pennant::testing::PythonPeer fresh;
        ASSERT_TRUE(fresh.startScript(SYNC_PEERS_DIR "/warehouse_peer.py", {warehouse.path(), key}));
        writeInput(fresh);
        const QString killed = killedBefore(step);
        test::openAsTheProgramDoes(db);
        {
            db::Connection c;
            c.open({db, QStringLiteral("SYSDBA"), {}, {}, 15});
            if (step <= commit) {
                EXPECT_EQ(test::rowsOf(c, "select count(*) from KBIDWHLOG"), QStringList{"0"}) << killed.toStdString();
            }
            test::exec(c, "Update Teams set Name='Bay Hawks' where Team_ID=801");
            test::exec(c, "Update Matches set Team_1_Score=81, Team_2_Score=79, Played='T' where Match_ID=8002");
            for (const auto &[team, points] : {std::pair{801, 81}, {802, 79}})
                test::exec(c, "Insert into TeamStat(MatchID, TeamID, PeriodNo, Stat21) values (8002, ?, 0, ?)",
                           {team, points});
            test::exec(c, "Delete from Grounds where Ground_ID=8710");
        }

        const test::ActionRun whole = test::runActionHelper({QStringLiteral("warehouse-run"), db, input, folder});
        EXPECT_EQ(whole.exitCode, 0) << whole.out.toStdString() << whole.errors.toStdString();
        const QStringList lines = statusLines(whole.out);
        EXPECT_EQ(lines.value(lines.size() - 1), sync::WarehouseCompleteLine) << whole.out.toStdString();
        db::Connection c;
        c.open({db, QStringLiteral("SYSDBA"), {}, {}, 15});
        const auto recordsOf = [&c](const char *sql) {
            QStringList ids = test::rowsOf(c, QString::fromLatin1(sql));
            ids.sort();
            return ids;
        };
        EXPECT_EQ(test::rowsOf(c, "select count(*) from KBIDWHLOG where AREAID<>9 and"
                                  " LASTUPDATED>coalesce(UPLOADED,'1899-12-31')"),
                  QStringList{"0"})
            << test::rowsOf(c, "select AREAID||' '||ID1||' '||coalesce(ERRORDESC,'') from KBIDWHLOG where AREAID<>9"
                               " and LASTUPDATED>coalesce(UPLOADED,'1899-12-31')")
                   .join('\n')
                   .toStdString();

        // every record once, as it is now, and what waits under it
        EXPECT_EQ(peerKeys(warehouse.path(), "stored.jsonl", "leagues/L1/venues"), QStringList{"8700"});
        EXPECT_EQ(peerKeys(warehouse.path(), "stored.jsonl", "leagues/L1/teams"),
                  recordsOf("select TEAM_ID from TEAMS where TEAM_ID>0"));
        EXPECT_EQ(peerKeys(warehouse.path(), "stored.jsonl", "leagues/L1/persons"),
                  recordsOf("select PLAYER_ID from PLAYRAW where PLAYER_ID<>0"));
        EXPECT_EQ(peerKeys(warehouse.path(), "stored.jsonl", "leagues/L1/competitions"), QStringList{"80"});
        const QString competition =
            test::rowsOf(c, "select KBIDWHID from KBIDWHLOOKUP where AREAID=6 and ID1=80").value(0);
        EXPECT_EQ(peerKeys(warehouse.path(), "stored.jsonl", "competitions/" + competition + "/matches"),
                  recordsOf("select MATCH_ID from MATCHES"));
        EXPECT_FALSE(QFile::exists(QDir(warehouse.path()).filePath("refused.jsonl")));
        QStringList teams, completed;
        int teamLines = 0;
        QFile requests(QDir(warehouse.path()).filePath("requests.jsonl"));
        ASSERT_TRUE(requests.open(QIODevice::ReadOnly));
        for (const QByteArray &line : requests.readAll().split('\n')) {
            const QJsonObject r = QJsonDocument::fromJson(line).object();
            EXPECT_NE(r["method"].toString(), "DELETE") << r["path"].toString().toStdString();
            if (r["method"].toString() != "POST")
                continue;
            const QJsonDocument body = QJsonDocument::fromJson(r["body"].toString().toUtf8());
            for (const QJsonValue &v : body.isArray() ? body.array() : QJsonArray{body.object()}) {
                const QJsonObject d = v.toObject();
                if (r["path"].toString() == "leagues/L1/teams")
                    teams << d["externalId"].toString() + '=' + d["teamName"].toString();
                else if (r["path"].toString().endsWith("/matches") && d["matchStatus"].toString() == "COMPLETE")
                    completed << d["externalId"].toString();
                else if (r["path"].toString() == "leagues/L1/statistics/teammatch")
                    ++teamLines;
            }
        }
        teams.sort();
        EXPECT_EQ(teams, (QStringList{"801=Bay Hawks", "802=Bay 802"}));
        EXPECT_EQ(completed, QStringList{"8002"});
        EXPECT_EQ(teamLines, 2);
        EXPECT_EQ(test::rowsOf(c, "select count(*) from KBIDWHLOG where AREAID=2 and ID1=8710"), QStringList{"0"});
    }
}

} // namespace
