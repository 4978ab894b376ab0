/*
 * Supplies the SQL and the wording for asking about a player an import could not place in his
 * team, and turns the answer into a member number. ResolveImportedPlayer starts it: a match is
 * passed through, a new player goes to AddImportedPlayer, and a player left out gives -1.
 * AddImportedPlayer writes the member row before the rows that carry its number. Nothing is
 * committed here, so the new member stands or falls with the caller's transaction.
 */
#include "import/ImportedPlayer.h"

#include "members/MemberRecord.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

namespace pennant::gameimport {

QString ImportedPlayerListSelect()
{
    return QStringLiteral("Select r.Player_ID,p.First_Name,p.Surname,p.Date_of_Birth,r.PlayNo\n"
                          "from Regplay r\n"
                          "join Playraw p on r.Player_ID=p.Player_ID\n"
                          "where r.Team_ID=:TID and r.Comp_ID=:CID\n"
                          "and r.Recstatus=1\n"
                          "order by 3,2");
}

QString TeamNameSelect()
{
    return QStringLiteral("Select Name from Teams where Team_ID=:TID");
}

QString ImportedPlayerHeader(const QString &firstName, const QString &surname, const QString &teamName)
{
    return QStringLiteral("The following player cannot be located in this team. Choose a player from the list below "
                          "and click \"Match and Import\", or click \"Add as New Player\" to create the player and "
                          "import, or click \"Ignore\" to cancel without adding this players statistics") +
           QStringLiteral("\n\nPlayer : ") + firstName + QLatin1Char(' ') + surname + QStringLiteral("\nTeam : ") +
           teamName;
}

int AddImportedPlayer(db::Transaction &tr, const TImportedPlayerCall &call)
{
    // The number is drawn before the first insert because the club, details, registration and
    // statistics rows all carry it.
    const int playerId = db::scalar(tr, QStringLiteral("Select NEXT VALUE FOR Gen_Player_ID from RDB$DATABASE"), {}).toInt();
    const QVariant season = db::scalar(tr, QStringLiteral("Select Season_ID_New from Comp where Comp_ID=:CID"), {call.compId});
    // A match date that is not valid goes in as null, so the member then has no first registration
    // date.
    db::exec(tr,
             QStringLiteral("Insert into Playraw (Player_ID,Surname,First_Name,First_Registered) Values(:PID,:SN,:FN,:FR)"),
             {playerId, call.surname, call.firstName, call.matchDate.isValid() ? QVariant(call.matchDate) : QVariant()});
    db::exec(tr, QStringLiteral("Insert into MemberClubs (Player_ID,Club_ID) Values(:MID,:CID)"), {playerId, call.clubId});
    db::exec(tr, QStringLiteral("Insert into Playerdetails(Player_ID,Player_Active) Values(:PID,:PA)"),
             {playerId, QStringLiteral("T")});
    // The call gives back two member-season rows, one for the club and one for the league, and the
    // loop below marks both as a player's. It needs the club row of the member written above.
    const MemberSeasonResult seasons = UpdateMemberSeasonRecord(tr, playerId, call.clubId, season.toInt());
    for (int memberSeason : {seasons.MemberSeasonIDClub, seasons.MemberSeasonIDLeague})
        db::exec(tr, QStringLiteral("Update MemberSeasons Set Player='T' where MemberSeason_ID=:MS"), {memberSeason});
    // Lets the member row's update triggers run over the new member.
    db::exec(tr, QStringLiteral("Update Playraw Set Recstatus=Recstatus where Player_ID=:PID"), {playerId});
    // At most three characters of the playing number are kept: "1234" from the file is stored as
    // "123".
    db::exec(tr,
             QStringLiteral("Insert into Regplay(Player_ID,Team_ID,Comp_ID,Is_Active,PlayNo) Values(:PID,:TID,:CID,:Act,:PNo)"),
             {playerId, call.teamId, call.compId, QStringLiteral("T"), call.playNo.left(3)});
    db::exec(tr,
             QStringLiteral("Update or Insert into SeasonStats(PlayerID,TeamID,CompID,GamesPlayed,NeedsRebuild) "
                            "Values(:PID,:TID,:CID,:GP,:NR)"),
             {playerId, call.teamId, call.compId, 0, QStringLiteral("T")});
    return playerId;
}

// A result of -1 tells the caller to store no statistics. It comes from Ignore and also from Match
// without a chosen member. Only AddNew touches the database.
int ResolveImportedPlayer(db::Transaction &tr, const TImportedPlayerCall &call, const TImportedPlayerChoice &choice)
{
    switch (choice.kind) {
    case TImportedPlayerChoice::Match:
        return choice.playerId > 0 ? choice.playerId : -1;  // no row chosen: nobody to store under
    case TImportedPlayerChoice::AddNew:
        return AddImportedPlayer(tr, call);
    case TImportedPlayerChoice::Ignore:
        break;
    }
    return -1;
}

} // namespace pennant::gameimport
