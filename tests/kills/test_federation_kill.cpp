// The federation's result file through the game importer, killed before 20
// chosen steps: the result, the period scores and the box score of a
// competition that rebuilds its statistics after each import are there
// whole or not at all once the program has opened the database again.

#include "ActionKill.h"
#include "ImportFixture.h"

#include "import/TavrixGameFile.h"

#include <QFile>

using namespace pennant;

namespace {

// Each figure goes after its own semicolon, so the head "71001;1;Hawk;1" with 29 and 10 gives
// "71001;1;Hawk;1;29;10"; an empty list returns the head unchanged.
QByteArray statLine(const QByteArray &head, const QList<int> &figures)
{
    QByteArray line = head;
    for (int f : figures)
        line += ';' + QByteArray::number(f);
    return line;
}

class FederationKillTest : public pennant::testing::ImportTest
{
};

TEST_F(FederationKillTest, AFederationResultFileKilledAnywhereKeepsAllOrNothing)
{
    exec("update COMP set AUTOREBUILD='T' where COMP_ID=?", {Comp});
    exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"H01", Hawks});
    exec("update TEAMS set ALTERNATE_ID=? where TEAM_ID=?", {"V02", Vipers});
    // Member 1001 gets the code 71001, the one the first team A line starts with.
    exec("update PLAYRAW set EXTRAID1=70000+PLAYER_ID");
    exec("update MATCHES set MATCH_DATE=? where MATCH_ID=?", {QDate(2010, 3, 7), Match});
    QList<QByteArray> teamA, teamB;
    // The member codes are made by appending the digit, so the loop must stay below 10: "7100" and
    // 10 would give 710010, which is no longer 70000 plus a member id.
    for (int i = 1; i <= 6; ++i) {
        teamA << statLine("7100" + QByteArray::number(i) + ";" + QByteArray::number(i) + ";Hawk;" + QByteArray::number(i),
                          {30 - i, 10, 20, 3, 6, 5, 8, 4, 6, 2, 3, 1, 2, 1});
        teamB << statLine("7200" + QByteArray::number(i) + ";" + QByteArray::number(i) + ";Viper;" + QByteArray::number(i),
                          {20 + i, 12, 20, 2, 4});
    }
    const QList<QByteArray> lines = [&] {
        QList<QByteArray> l = {"[TavrixGameContext]", "2010/03/07", "H01;Harbour Hawks", "V02;Valley Vipers", "",
                               "[TavrixGameResults]", "42;30;10;8;10;8;10;7;10;7;1;2;0;;;;;350;;", "",
                               "[TavrixStatisticTeamA]"};
        l << teamA << "" << "" << "[TavrixStatisticTeamB]" << teamB << "" << "";
        return l;
    }();
    const QString path = folder.filePath("game.Tavrix");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The checksum is taken over the same list that is joined, so any change to the content
    // belongs in that list, before this point.
    f.write(import::JoinGameFileLines(lines) + import::GameFileChecksum(lines).toLatin1());
    // Closing flushes what QFile still buffers, so the importer reads the whole file.
    f.close();
    conn().close();
    test::expectWholeOrNothingUnderKills(
        QStringLiteral("game-importer"), database.path(), path, 20, [this](const QString &db) {
            db::Connection c;
            c.open({db, QStringLiteral("SYSDBA"), {}, {}, 15});
            const QStringList played = test::rowsOf(
                c, QStringLiteral("select PLAYED || '/' || (select count(*) from GAMEPLAYERS g where g.MATCHID=m.MATCH_ID)"
                                  " from MATCHES m where MATCH_ID=%1").arg(Match));
            // Six lines for each of two teams make the 12 players. A mix such as "T/0" or "F/12"
            // would mean a part of the import was kept.
            EXPECT_TRUE(played == QStringList{"F/0"} || played == QStringList{"T/12"}) << played.join(',').toStdString();
            // Holds for both outcomes: no rebuild may still be owed here.
            EXPECT_EQ(test::rowsOf(c, QStringLiteral("select count(*) from PENDINGSTATREBUILDS")), QStringList{"0"});
        });
}

} // namespace
