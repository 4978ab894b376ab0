// The games of singles and doubles matches (MATCHSCORES), their players
// (GAMEPLAYERS), and the games as text.
#include "ladders/ResultTexts.h"
#include "ladders/StatsModule.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

namespace pennant {
namespace {

// Gives the competition's SinglesorDoubles value, trimmed because the callers compare it with "D"
// exactly. A competition that is not found gives an empty string, which they then treat as not
// doubles.
QString gameType(db::Transaction &tr, int compId)
{
    db::Query q(tr, "Select SinglesorDoubles from Comp where Comp_ID=:CID");
    q.setParam("CID", compId);
    q.open();
    return q.eof() ? QString() : q.asString(0).trimmed();
}

// The Team_1 and Team_2 values of one match. They are team ids when competitorType is 1; for any
// other competitorType the callers write them directly as player ids.
struct Sides
{
    int team1 = 0, team2 = 0;
};

// A match id without a row leaves both sides at 0. The callers test the ids for being above 0
// before they insert, so 0 means that there is nobody to write.
Sides matchSides(db::Transaction &tr, int matchId)
{
    db::Query q(tr, "Select Team_1,Team_2 from Matches where Match_ID=:MID");
    q.setParam("MID", matchId);
    q.open();
    Sides s;
    if (!q.eof()) {
        s.team1 = q.asInt(0);
        s.team2 = q.asInt(1);
    }
    return s;
}

// A team's first player: its own PlayerID, else its current registration in
// the competition with playing number "1" (or none).
int firstPlayer(db::Transaction &tr, int teamId, int compId)
{
    // Coalesce turns a null PlayerID into 0, so 0 means that the team names no player itself and
    // the registrations have to be searched.
    const int p = db::scalarInt(tr, "Select Coalesce(PlayerID,0) from Teams where Team_ID=:TID", {teamId});
    if (p != 0)
        return p;
    // More than one registration can qualify, because a null PlayNo counts as "1" too. The
    // ordering puts the lowest Regplay_ID first, which keeps the choice the same from one run to
    // the next.
    return db::scalarInt(tr,
                         "Select Player_ID from Regplay where Recstatus=1 and Team_ID=:TID and Comp_ID=:CID and "
                         "Coalesce(PlayNo,'1')='1' order by Regplay_ID",
                         {teamId, compId});
}

// A pair's second player: its own Player2ID, else its current registration
// with playing number "2" (or none) that is not the first player.
int secondPlayer(db::Transaction &tr, int teamId, int compId, int first)
{
    const int p = db::scalarInt(tr, "Select Coalesce(Player2ID,0) from Teams where Team_ID=:TID", {teamId});
    if (p != 0)
        return p;
    // A registration without a PlayNo qualifies here and in firstPlayer, so the first player has
    // to be excluded or one person could fill both places. With players 40 and 41 registered in
    // that order and no PlayNo, firstPlayer finds 40 and this finds 41.
    return db::scalarInt(tr,
                         "Select Player_ID from Regplay where Recstatus=1 and Team_ID=:TID and Comp_ID=:CID and "
                         "Player_ID<>:P1 and Coalesce(PlayNo,'2')='2' order by Regplay_ID",
                         {teamId, compId, first});
}

} // namespace

// Clears the old games of a scope, then inserts game 1 as unplayed for matchId alone. The scope is
// the group, the match, or the whole competition when neither number is above 0. It works in the
// caller's transaction, so the deletes and the insert belong to whatever else that transaction
// does.
void TStatsModule::RecreateTournamentMatchScores(db::Transaction &tr, int compId, int groupNo, int matchId,
                                                 int competitorType)
{
    // The two tests are independent: with a group and a match both given, both deletes run.
    // Deleting first is what lets a repeated call replace the game instead of adding a second one.
    if (matchId > 0 || groupNo > 0) {
        if (groupNo > 0)
            db::exec(tr,
                     "Delete from MatchScores Where MatchID in (Select Match_ID from Matches where Comp_ID=:CompID and "
                     "GroupNo=:GroupNo)",
                     {compId, groupNo});
        if (matchId > 0)
            db::exec(tr, "Delete from MatchScores Where MatchID =:MID", {matchId});
    } else {
        db::exec(tr, "Delete from MatchScores Where MatchID in (Select Match_ID from Matches where Comp_ID=:CompID)",
                 {compId});
    }
    const Sides sides = matchSides(tr, matchId);
    const QString type = gameType(tr, compId);
    // The second players start at -1 and keep that value in singles between teams.
    int p1t1 = sides.team1, p1t2 = sides.team2, p2t1 = -1, p2t2 = -1;
    if (competitorType == 1) {
        p1t1 = firstPlayer(tr, sides.team1, compId);
        p1t2 = firstPlayer(tr, sides.team2, compId);
        if (type == QLatin1String("D")) {
            p2t1 = secondPlayer(tr, sides.team1, compId, p1t1);
            p2t2 = secondPlayer(tr, sides.team2, compId, p1t2);
        }
    }
    // Both first players must be known, otherwise the match is left without a game, the old ones
    // being deleted already. A missing second player does not stop the insert.
    if (p1t1 <= 0 || p1t2 <= 0)
        return;
    // The value lists below must keep the order of these parameters: first and second player of
    // side 1, then first and second player of side 2, then their numbers in the same order.
    const char *sql = "Insert into MatchScores (MatchID,GameNo,GameType,p1t1,p2t1,p1t2,p2t2,p1t1No,p2t1No,p1t2no,"
                      "p2t2No,MatchStatus) Values(:MID,:GNo,:GT,:p1t1,:p2t1,:p1t2,:p2t2,:p1t1No,:p2t1No,:p1t2no,"
                      ":p2t2No,:MatchStatus)";
    // Singles with players 12 and 30 are written as 12, -1, 30, -1 when the sides are teams, and
    // as 12, 0, 30, 0 when the sides are the players themselves. GameStatusWord reads the "N" as
    // "Unplayed".
    if (competitorType == 1)
        db::exec(tr, sql, {matchId, 1, type, p1t1, p2t1, p1t2, p2t2, 1, 2, 1, 2, QStringLiteral("N")});
    else
        db::exec(tr, sql, {matchId, 1, type, sides.team1, 0, sides.team2, 0, 1, 0, 1, 0, QStringLiteral("N")});
}

void TStatsModule::RecreateTournamentMatchScores(int compId, int groupNo, int matchId, int competitorType)
{
    db::inAction(conn_, [&](db::Transaction &tr) {
        RecreateTournamentMatchScores(tr, compId, groupNo, matchId, competitorType);
    });
}

// Uses the same scopes as RecreateTournamentMatchScores, but treats each side separately: a side
// whose player is known gets its row even if the other side is still open. A match gets at most
// two rows, or four for doubles between teams.
void TStatsModule::RecreateTournamentGamePlayers(db::Transaction &tr, int compId, int groupNo, int matchId,
                                                 int competitorType)
{
    const QString type = gameType(tr, compId);
    if (matchId <= 0 && groupNo <= 0)
        db::exec(tr, "Delete from GamePlayers Where MatchID in (Select Match_ID from Matches where Comp_ID=:C)",
                 {compId});
    if (groupNo > 0)
        db::exec(
            tr,
            "Delete from GamePlayers Where MatchID in (Select Match_ID from Matches where Comp_ID=:C and GroupNo=:G)",
            {compId, groupNo});
    if (matchId > 0)
        db::exec(tr, "Delete from GamePlayers Where MatchID =:MID", {matchId});

    const Sides sides = matchSides(tr, matchId);
    int first[2] = {sides.team1, sides.team2};
    // 0 stands for no second player, and the insert below skips it.
    int second[2] = {0, 0};
    // Player competitions name the players as the sides; team competitions
    // find them through the teams.
    if (competitorType == 1) {
        const int teams[2] = {sides.team1, sides.team2};
        for (int i = 0; i < 2; ++i) {
            first[i] = firstPlayer(tr, teams[i], compId);
            if (type == QLatin1String("D"))
                second[i] = secondPlayer(tr, teams[i], compId, first[i]);
        }
    }
    const char *ins = "Insert into GamePlayers (MatchID,PlayerID,TeamID,PlayNo) Values(:MID,:PID,:TID,:PNO)";
    const int teams[2] = {sides.team1, sides.team2};
    // Where the sides are players there is no team to record, so TeamID is written as -99.
    for (int i = 0; i < 2; ++i)
        if (first[i] > 0)
            db::exec(tr, ins, {matchId, first[i], competitorType == 1 ? teams[i] : -99, QStringLiteral("1")});
    if (competitorType == 1 && type == QLatin1String("D"))
        for (int i = 0; i < 2; ++i)
            if (second[i] > 0)
                db::exec(tr, ins, {matchId, second[i], teams[i], QStringLiteral("2")});
}

void TStatsModule::RecreateTournamentGamePlayers(int compId, int groupNo, int matchId, int competitorType)
{
    db::inAction(conn_, [&](db::Transaction &tr) {
        RecreateTournamentGamePlayers(tr, compId, groupNo, matchId, competitorType);
    });
}

// The word stands between the two sides and is read from side 1, so 'D' means that side 1 won. An
// unknown letter or a null QChar gives an empty string.
QString TStatsModule::GameStatusWord(QChar letter)
{
    switch (letter.unicode()) {
    case 'N': return QStringLiteral("Unplayed");
    case 'D': return QStringLiteral("Defeated");
    case 'L': return QStringLiteral("Lost to");
    case 'X': return ResultWords::WonOnForfeit;
    case 'Y': return ResultWords::LostByForfeit;
    case 'I': return QStringLiteral("Incomplete");
    default: return {};
    }
}

QString TStatsModule::MatchGamesSummaryText(db::Transaction &tr, int matchId)
{
    // The inner joins drop a game whose first players are not both in playraw. The second players
    // are outer joined and only for gametype 'D', so a singles game keeps its line whatever its
    // p2t1 and p2t2 hold.
    db::Query q(tr, "Select p1.surname as p1Surname, p1.first_name as p1First,p2.Surname as p2Surname,"
                    "p2.First_name as p2First,p3.Surname as p3Surname,p3.First_Name as p3First,"
                    "p4.surname as p4Surname,p4.first_name as p4First,m.*\n"
                    "from matchscores m\n"
                    "join playraw p1 on m.p1t1=p1.player_id\n"
                    "join playraw p2 on m.p1t2=p2.Player_ID\n"
                    "left outer join playraw p3 on m.p2t1=p3.Player_ID and m.gametype='D'\n"
                    "left outer join playraw p4 on m.p2t2=p4.Player_ID and m.gametype='D'\n"
                    "Where m.MatchID=:MID\n"
                    "order by m.GameNo");
    q.setParam("MID", matchId);
    QString text;
    for (q.open(); !q.eof(); q.next()) {
        auto name = [&](const char *first, const char *surname) {
            return q.asString(first) + QLatin1Char(' ') + q.asString(surname);
        };
        const bool doubles = q.asString("GAMETYPE").trimmed() == QLatin1String("D");
        QString side1 = name("P1FIRST", "P1SURNAME"), side2 = name("P2FIRST", "P2SURNAME");
        if (doubles) {
            side1 += QStringLiteral(" & ") + name("P3FIRST", "P3SURNAME");
            side2 += QStringLiteral(" & ") + name("P4FIRST", "P4SURNAME");
        }
        TMatchScoresRow game;
        // The columns count from 1 and the arrays from 0, so n = 0 reads S1T1 and S1T2. A null
        // score is not assigned, which leaves the default of TMatchScoresRow in place instead of a
        // score read from the database.
        for (int n = 0; n < 9; ++n) {
            const QString a = QStringLiteral("S%1T1").arg(n + 1), b = QStringLiteral("S%1T2").arg(n + 1);
            if (!q.isNull(a))
                game.side1[n] = q.asInt(a);
            if (!q.isNull(b))
                game.side2[n] = q.asInt(b);
        }
        const QString status = q.asString("MATCHSTATUS").trimmed();
        // QString::at may not be called on an empty string, so a blank status is passed on as a
        // null QChar.
        text += QString::number(q.asInt("GAMENO")) + QStringLiteral(". ") + side1 + QLatin1Char(' ') +
                GameStatusWord(status.isEmpty() ? QChar() : status.at(0)) + QLatin1Char(' ') + side2 +
                QLatin1Char(' ') + GameSetScores(game, 1) + QStringLiteral("\r\n");
    }
    return text;
}

QString TStatsModule::MatchGamesSummaryText(int matchId)
{
    return db::readOnly(conn_, [&](db::Transaction &tr) {
        const QString text = MatchGamesSummaryText(tr, matchId);
        return text;
    });
}

} // namespace pennant
