/*
 * Turns a pick of members into ids and enters them into a competition as single-player teams or
 * pairs, or adds listed competitors unplaced to a stage. The single-player and pair commands both
 * go through enterPlayerTeam, which first revives a removed entry and then calls CreatePlayerTeam
 * with the same team id. Each command does its whole list in one db::inAction. Recstatus tells a
 * current row (1) from a removed one (-1).
 */
#include "competitions/PlayerCompetitors.h"

#include "competitions/CompGroups.h"
#include "competitions/Competitors.h"

#include <ladders/PlayerTeams.h>
#include <platform/db/Statements.h>

#include <QRegularExpression>

#include <algorithm>

namespace pennant::competitions {

QList<int> PickedIds(const QVariant &result)
{
    QList<int> ids;
    // Commas split the keys as well as line breaks. "12, 15\r\n12\nabc" gives 12 and 15: trimming
    // removes the blank, the second 12 is a repeat, and abc fails toInt, as would a number too
    // large for an int.
    const QStringList keys = result.toString().split(QRegularExpression(QStringLiteral("[\\r\\n,]+")), Qt::SkipEmptyParts);
    for (const QString &key : keys) {
        bool ok = false;
        const int id = key.trimmed().toInt(&ok);
        if (ok && id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QString PlayerCandidatesSql(const QString &compSex)
{
    // The inner join on Memberclubs gives a member of two clubs two rows, one per club. The text
    // ends inside its where clause, so the sex condition can be added with "and"; a sex other than
    // MEN or WOMEN adds none.
    QString sql = QStringLiteral(
        "Select p.Player_ID, p.Surname, p.First_Name, p.Date_of_Birth, p.Sex, c.Name as Club from Playraw p "
        "join Memberclubs m on p.Player_ID=m.Player_ID left outer join Clubs c on m.Club_ID=c.Club_ID "
        "where p.Player_ID>0 and not exists (Select t.Team_ID from Competitors c1 join Teams t on t.Team_ID=c1.CompetitorID "
        "where c1.CompID=:CompID and c1.Recstatus=1 and t.TeamisPlayer='T' and "
        "(t.PlayerID=p.Player_ID or t.Player2ID=p.Player_ID))");
    const QString sex = compSex.trimmed().toUpper();
    if (sex == QLatin1String("MEN"))
        sql += QStringLiteral(" and p.Sex='M'");
    else if (sex == QLatin1String("WOMEN"))
        sql += QStringLiteral(" and p.Sex='F'");
    return sql;
}

QStringList PlayerCandidateCaptions()
{
    return {QStringLiteral("Player ID"), QStringLiteral("Surname"), QStringLiteral("First Name"),
            QStringLiteral("Date of Birth"), QStringLiteral("Sex"), QStringLiteral("Club Name")};
}

namespace {

// Enters the player-team (TeamID 0: a new one); a row of it removed from the
// competition's single group comes back instead of a second row.
int enterPlayerTeam(db::Transaction &tr, int compId, int player1Id, int player2Id, int teamId)
{
    // The order of the tests matters: the update runs only for an existing team with no current
    // row in the competition, and the Regplay rows become current again only when that update
    // really brought a row back.
    if (teamId > 0 &&
        db::scalarInt(tr,
                      QStringLiteral("Select count(*) from Competitors where CompID=:C and CompetitorID=:T and "
                                     "Recstatus=1"),
                      {compId, teamId}) == 0 &&
        db::exec(tr,
                 QStringLiteral("Update Competitors Set Recstatus=1 where CompID=:C and CompetitorID=:T and GroupNo=-1 "
                                "and Recstatus=-1"),
                 {compId, teamId}) > 0)
        db::exec(tr, QStringLiteral("Update Regplay Set Recstatus=1 where Comp_ID=:C and Team_ID=:T"),
                 {compId, teamId});
    CreatePlayerTeam(tr, compId, player1Id, player2Id, teamId);
    return teamId;
}

} // namespace

QList<int> AddSinglePlayerCompetitors(db::Connection &conn, int compId, const QList<int> &members, int room,
                                      const EntryProgress &progress)
{
    // A negative length would make mid return the whole list, hence the floor of 0. Room 2 with
    // five members takes the first two; room -1 takes none.
    const QList<int> chosen = members.mid(0, std::max(0, room));
    return db::inAction(conn, [&](db::Transaction &tr) {
        QList<int> teams;
        for (int i = 0; i < chosen.size(); ++i) {
            if (progress)
                progress(i + 1, int(chosen.size()));
            teams << enterPlayerTeam(tr, compId, chosen[i], 0, FindPlayerTeam(tr, chosen[i], 0));
        }
        return teams;
    });
}

int AddPairCompetitor(db::Connection &conn, int compId, int player1Id, int player2Id, int teamId)
{
    return db::inAction(conn,
                        [&](db::Transaction &tr) { return enterPlayerTeam(tr, compId, player1Id, player2Id, teamId); });
}

int AddUnplacedCompetitors(db::Connection &conn, int compId, const QList<int> &ids, QChar stage,
                           const EntryProgress &progress)
{
    return db::inAction(conn, [&](db::Transaction &tr) {
        int added = 0;
        for (int i = 0; i < ids.size(); ++i) {
            // The settings are read again for each id, so the room is judged on the count as it
            // stands now and not on the one at the start. Once full, the remaining ids are not
            // tried.
            const TCompSettings s = ReadCompSettings(tr, compId);
            if (s.teamsRegistered >= s.numTeams)
                break;
            if (progress)
                progress(i + 1, int(ids.size()));
            if (AddCompetitor(tr, compId, ids[i], 0, stage) != TAddResult::AlreadyListed)
                ++added;
        }
        return added;
    });
}

} // namespace pennant::competitions
