// The warehouse's statistics download, killed before 20 chosen steps: a
// complete game's person and team statistics, its score, winner and
// imported flag are stored whole or not at all once the program has opened
// the database again. The warehouse is a peer on 127.0.0.1.

#include "ActionKill.h"
#include "SyncFixture.h"

#include <PythonPeer.h>

#include <QDir>
#include <QFile>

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

} // namespace
