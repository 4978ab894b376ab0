/*
 * Builds the team behind a singles or doubles entry and answers small questions about results and
 * captions. The functions that take a connection open a transaction and pass on to their namesakes
 * that take one, so the same work can also join a larger transaction. Creating a team gathers
 * everything first (id, names, club, competitor number, competition defaults) and then writes the
 * team, its registrations, its entry and the competition's count in that order.
 */
#include "ladders/PlayerTeams.h"

#include "fixtures/CompetitorNumbers.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <cmath>

namespace pennant {

namespace {

struct PlayerNames
{
    QString full, shortName;
};

// The fallbacks rest on SQL nulls: joining text with a null gives null, so a blank first name,
// turned to null by NullIf, makes the whole first expression null and Coalesce moves on to the
// surname, then to 'Unknown'. Surname Smith with first name Ann gives "Smith,Ann" and "A Smith";
// with a blank first name both are "Smith".
PlayerNames playerNames(db::Transaction &tr, int playerId)
{
    db::Query q(tr, QStringLiteral(
                        "Select Coalesce(Surname||','||NullIf(Trim(First_Name),''),Surname,'Unknown'),"
                        "Coalesce(Substring(NullIf(Trim(First_Name),'') from 1 for 1)||' '||Surname,Surname,'Unknown') "
                        "from Playraw where Player_ID=:P"));
    q.setParam(0, playerId);
    q.open();
    // A missing member has no row for Coalesce to work on, so the same word is supplied here.
    if (q.eof())
        return {QStringLiteral("Unknown"), QStringLiteral("Unknown")};
    return {q.asString(0), q.asString(1)};
}

// A member's club and internet address (0 and empty when none).
struct PlayerFacts
{
    int club = 0;
    QString internet;
};

PlayerFacts playerFacts(db::Transaction &tr, int playerId)
{
    db::Query q(tr, QStringLiteral("Select Club_ID,Internet from Playraw where Player_ID=:P"));
    q.setParam(0, playerId);
    q.open();
    if (q.eof())
        return {};
    return {q.asInt(0), q.asString(1).trimmed()};
}

// A stored "0" counts as no address, so the second player's address can be used instead.
bool noInternet(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("0");
}

// Looks for a current registration (RecStatus 1) with the same player, team and competition before
// inserting, which lets the team be saved repeatedly without doubling it. A registration of
// another status does not count as held.
void registerPlayer(db::Transaction &tr, int playerId, int teamId, int compId, const char *playNo)
{
    const int held = db::scalarInt(tr,
                                   QStringLiteral("Select Count(*) from RegPlay where Player_ID=:P and Team_ID=:T "
                                                  "and Comp_ID=:C and RecStatus=1"),
                                   {playerId, teamId, compId});
    if (held > 0)
        return;
    db::exec(tr,
             QStringLiteral("Insert into RegPlay (Player_ID,Team_ID,Comp_ID,PlayNo,Is_Active,RecStatus) "
                            "Values (:P,:T,:C,:N,'T',1)"),
             {playerId, teamId, compId, QString::fromLatin1(playNo)});
}

} // namespace

TPlayerTeamNames PlayerTeamNames(db::Transaction &tr, int player1Id, int player2Id)
{
    const PlayerNames p1 = playerNames(tr, player1Id);
    TPlayerTeamNames n{p1.shortName, p1.full};
    if (player2Id != 0) {
        const PlayerNames p2 = playerNames(tr, player2Id);
        n.FullName += QStringLiteral(" & ") + p2.full;
        n.ShortName += QLatin1Char('&') + p2.shortName;
    }
    return n;
}

TPlayerTeamNames PlayerTeamNames(db::Connection &conn, int player1Id, int player2Id)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return PlayerTeamNames(tr, player1Id, player2Id); });
}

void CreatePlayerTeam(db::Connection &conn, int compId, int player1Id, int player2Id, int &teamId)
{
    // Works on a copy so that the caller's id changes only after the action has succeeded. If it
    // throws, teamId keeps its old value, and a 0 still means a new team on the next try.
    int id = teamId;
    db::inAction(conn, [&](db::Transaction &tr) { CreatePlayerTeam(tr, compId, player1Id, player2Id, id); });
    teamId = id;
}

// Safe to run again for the same team id: the team row is updated in place, and registrations and
// the entry are added only where no current one is found. With teamId 0 the reference receives the
// new id straight away, before the caller's transaction has committed, so a caller that rolls back
// must not go on using it.
void CreatePlayerTeam(db::Transaction &tr, int compId, int player1Id, int player2Id, int &teamId)
{
    if (teamId == 0) {
        // The next team id from the teams generator, past ids already used by
        // rows written without it.
        do
            teamId = int(db::nextGeneratorValue(tr, QStringLiteral("GEN_TEAM_ID")));
        while (db::scalarInt(tr, QStringLiteral("Select Count(*) from Teams where Team_ID=:T"), {teamId}) > 0);
    }
    const TPlayerTeamNames names = PlayerTeamNames(tr, player1Id, player2Id);
    const PlayerFacts p1 = playerFacts(tr, player1Id);
    const PlayerFacts p2 = player2Id != 0 ? playerFacts(tr, player2Id) : PlayerFacts{};
    // The first player's club wins, then the partner's; -1 is stored when neither has one.
    const int club = p1.club != 0 ? p1.club : p2.club != 0 ? p2.club : -1;
    const QString internet = !noInternet(p1.internet) ? p1.internet : !noInternet(p2.internet) ? p2.internet : QString();

    // An entered team keeps its competitor number; a new entry takes the next free one.
    int number = 0;
    bool entered = false;
    {
        // A team entered in several groups has several rows; the one with the lowest GroupNo
        // supplies the number.
        db::Query q(tr, QStringLiteral("Select CompetitorNo from Competitors where Recstatus=1 and CompID=:C "
                                       "and CompetitorID=:T order by GroupNo"));
        q.setParams({compId, teamId});
        q.open();
        if (!q.eof()) {
            entered = true;
            number = q.asInt(0);
        }
    }
    if (!entered || number <= 0)
        number = fixtures::NextFreeCompetitorNo(tr, compId, -1);

    QVariant sex, startPref;
    {
        db::Query q(tr, QStringLiteral("Select Sex,Def_Start_Time from Comp where Comp_ID=:C"));
        q.setParam(0, compId);
        q.open();
        if (!q.eof()) {
            sex = q.asVariant(0);
            startPref = q.asVariant(1);
        }
    }

    // The team row first: registrations and the entry refer to it.
    const QVariantList values{names.FullName,
                              names.ShortName,
                              names.ShortName.left(20),
                              compId,
                              club,
                              player1Id,
                              player2Id,
                              sex,
                              startPref,
                              number,
                              internet.isEmpty() ? QVariant() : QVariant(internet),
                              teamId};
    // The update runs first and its row count tells whether the team exists. Both statements take
    // the same twelve values in the same order, with Team_ID last in each, so a column added to
    // one has to be added to the other and to the list. An existing row is also set back to
    // RecStatus 1.
    const qint64 updated = db::exec(tr,
                                    QStringLiteral("Update Teams set Name=:N,Ladder_Name=:LN,NickName=:NN,Comp_ID=:C,"
                                                   "Club_ID=:CL,PlayerID=:P1,Player2ID=:P2,TeamisPlayer='T',"
                                                   "IncludeinChamp='F',Team_Number_Locked='F',Sex=:S,Start_Pref=:SP,"
                                                   "Team_Number=:TN,Internet=:I,RecStatus=1 where Team_ID=:T"),
                                    values);
    if (updated == 0)
        db::exec(tr,
                 QStringLiteral("Insert into Teams (Name,Ladder_Name,NickName,Comp_ID,Club_ID,PlayerID,Player2ID,"
                                "TeamisPlayer,IncludeinChamp,Team_Number_Locked,Sex,Start_Pref,Team_Number,Internet,"
                                "RecStatus,Team_ID) Values (:N,:LN,:NN,:C,:CL,:P1,:P2,'T','F','F',:S,:SP,:TN,:I,1,:T)"),
                 values);

    registerPlayer(tr, player1Id, teamId, compId, "1");
    if (player2Id != 0)
        registerPlayer(tr, player2Id, teamId, compId, "2");

    if (!entered)
        db::exec(tr,
                 QStringLiteral("Insert into Competitors (CompID,GroupNo,CompetitorID,CompetitorNo,GroupCompetitorNo,"
                                "RecStatus) Values (:C,-1,:T,:N,-1,1)"),
                 {compId, teamId, number});
    // Counted afresh from the current entries instead of adding one, so saving an entered team
    // again leaves the figure right. It must follow the insert above, or the new entry would be
    // left out.
    db::exec(tr,
             QStringLiteral("Update Comp c Set c.Teams_Registered=(Select Count(CompetitorID) from Competitors c2 "
                            "where c2.Recstatus=1 and c2.CompID=c.Comp_ID) where c.Comp_ID=:C"),
             {compId});
}

int RoundAverageScore(db::Connection &conn, bool losing, int matchId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return RoundAverageScore(tr, losing, matchId); });
}

int RoundAverageScore(db::Transaction &tr, bool losing, int matchId)
{
    int compId = 0, roundNo = 0, groupNo = 0;
    {
        db::Query q(tr, QStringLiteral("Select Comp_ID,RoundNo,GroupNo from Matches where Match_ID=:M"));
        q.setParam(0, matchId);
        q.open();
        if (!q.eof()) {
            compId = q.asInt(0);
            roundNo = q.asInt(1);
            groupNo = q.asInt(2);
        }
    }
    // One list fits both the count of unplayed matches and each half of the union below, as they
    // share the four conditions in the text that follows.
    const QVariantList params{compId, roundNo, groupNo, matchId};
    const QString round = QStringLiteral(" from Matches where Comp_ID=:C and RoundNo=:R and GroupNo=:G "
                                         "and Match_ID<>:M and Recstatus=1");
    // The average waits for the rest of the round: a single other current match with Played 'F'
    // ends the work here.
    if (db::scalarInt(tr, QStringLiteral("Select Count(Match_ID)") + round + QStringLiteral(" and Played='F'"),
                      params) > 0)
        return -1;
    // Every counted score, equal ones included (union all).
    const QString counted = round + QStringLiteral(" and Coalesce(Forfeit,'F')='F' and Played='T'");
    // A draw is taken through side 1 alone, so that it gives one score and not two. With matches
    // of 20-10 (won by Team_1) and 15-15, the winning scores are 20 and 15 and the losing ones 10
    // and 15.
    const QString side1 = losing ? QStringLiteral("(Winner=Team_2 or Winner=0)") : QStringLiteral("(Winner=Team_1 or Winner=0)");
    const QString side2 = losing ? QStringLiteral("Winner=Team_1") : QStringLiteral("Winner=Team_2");
    const QVariant avg =
        db::scalar(tr,
                   QStringLiteral("Select Avg(S.Score) from (Select Team_1_Score as Score") + counted +
                       QStringLiteral(" and ") + side1 + QStringLiteral(" union all Select Team_2_Score") + counted +
                       QStringLiteral(" and ") + side2 + QStringLiteral(") S"),
                   params + params);
    // rint rounds an exact half to the even neighbour in the default rounding mode: 22.5 gives 22
    // and 23.5 gives 24.
    return avg.isValid() ? int(std::rint(avg.toDouble())) : 0;
}

QString LastTenRecord(db::Connection &conn, int teamId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return LastTenRecord(tr, teamId); });
}

QString LastTenRecord(db::Transaction &tr, int teamId)
{
    db::Query q(tr, QStringLiteral("Select First 10 Match_ID,Team_1,Team_2,Coalesce(Winner,0) as WinTeam from Matches "
                                   "where (Team_1=:TID or Team_2=:TID2) and Played='T' order by Match_Date DESC"));
    q.setParams({teamId, teamId});
    int wins = 0, losses = 0;
    for (q.open(); !q.eof(); q.next()) {
        // A null winner was read as 0. Only an id above 0 that is not this team counts as a loss,
        // so ten matches with six wins, three losses and a draw read "6-3".
        const int w = q.asInt(3);
        if (w == teamId)
            ++wins;
        else if (w > 0)
            ++losses;
    }
    return QStringLiteral("%1-%2").arg(wins).arg(losses);
}

QString GetCustomFieldName(db::Connection &conn, const QString &fieldName)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        // The column is put in upper case but the argument is not, so a name passed in lower case
        // finds nothing.
        return db::scalarString(tr, QStringLiteral("Select CustomName from CustomFields where Upper(FieldName)=:FN"),
                                {fieldName});
    });
}

} // namespace pennant
