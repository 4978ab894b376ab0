#include "members/MemberClubs.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "members/MemberRecord.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

namespace pennant {

namespace {

bool hasClubRow(db::Transaction &tr, int playerId, int clubId)
{
    db::Query q(tr, QStringLiteral("select count(Player_ID) from Memberclubs where Player_ID = ? and Club_ID = ?"));
    q.setParams({playerId, clubId});
    q.open();
    return !q.eof() && q.asInt(0) != 0;
}

void exec(db::Transaction &tr, const QString &sql, const QVariantList &params)
{
    db::Query q(tr, sql);
    q.setParams(params);
    q.execute();
}

void insertClubRow(db::Transaction &tr, int playerId, int clubId, int recStatus)
{
    exec(tr, QStringLiteral("insert into MemberClubs (Player_ID, Club_ID, Recstatus) values (?, ?, ?)"),
         {playerId, clubId, recStatus});
}

} // namespace

void MoveMemberClub(db::Transaction &tr, int playerId, int sourceClubId, int destClubId, int recStatus)
{
    if (hasClubRow(tr, playerId, destClubId))
        exec(tr, QStringLiteral("update MemberClubs set RecStatus = 1 where Player_ID = ? and Club_ID = ?"),
             {playerId, destClubId});
    else
        insertClubRow(tr, playerId, destClubId, recStatus);
    if (hasClubRow(tr, playerId, sourceClubId))
        exec(tr, QStringLiteral("update MemberClubs set RecStatus = 0 where Player_ID = ? and Club_ID = ?"),
             {playerId, sourceClubId});
    else
        insertClubRow(tr, playerId, sourceClubId, 0);
    if (recStatus != 1)
        return;
    const MemberSeasonResult r = UpdateMemberSeasonRecord(tr, playerId, destClubId, Globals().Idctrl.NewRegSeasonID);
    // The member's current role flags, into the club's and the league's row.
    exec(tr,
         QStringLiteral("update MemberSeasons m set "
                        "Player = (select Player from Playraw p where p.Player_ID = m.Player_ID), "
                        "Coach = (select Coach from Playraw p where p.Player_ID = m.Player_ID), "
                        "Umpire = (select Umpire from Playraw p where p.Player_ID = m.Player_ID) "
                        "where m.MemberSeason_ID = ? or m.MemberSeason_ID = ?"),
         {r.MemberSeasonIDClub, r.MemberSeasonIDLeague});
}

void SetMemberClub(db::Transaction &tr, int playerId, int clubId, int recStatus, int seasonId)
{
    if (seasonId == 0)
        seasonId = Globals().Idctrl.NewRegSeasonID;
    if (hasClubRow(tr, playerId, clubId))
        exec(tr, QStringLiteral("update MemberClubs set RecStatus = ? where Player_ID = ? and Club_ID = ?"),
             {recStatus, playerId, clubId});
    else
        insertClubRow(tr, playerId, clubId, recStatus);
    exec(tr,
         QStringLiteral("update Memberclubs set Recstatus = 0 "
                        "where Player_ID = ? and Club_ID <> ? and coalesce(Recstatus, 0) <> -1"),
         {playerId, clubId});
    UpdateMemberSeasonRecord(tr, playerId, clubId, seasonId);
}

void CheckMemberClubDates(int recStatus, const QDate &start, const QDate &end)
{
    if (recStatus != 0)
        return;
    if (!start.isValid())
        throw EPYCException(QStringLiteral("The start date must be specified for an historical club"));
    if (!end.isValid())
        throw EPYCException(QStringLiteral("The end date must be specified for an historical club"));
    if (start > end)
        throw EPYCException(QStringLiteral("The end date must be after the start date"));
}

} // namespace pennant
