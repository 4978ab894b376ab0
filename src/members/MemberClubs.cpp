/*
 * Keeps the rows that tie a member to clubs, along with the season rows that depend on them, and
 * supplies the select texts for the club and permit dialogs. RecStatus carries the state
 * throughout: 1 is current, 0 past and -1 removed, so removing a permit changes a status and
 * deletes no row. Changes of club first look for an existing row, then update or insert it, and
 * deal with the season rows last. The statements run in the transaction passed in.
 */
#include "members/MemberClubs.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "members/MemberRecord.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

namespace pennant {

namespace {

bool hasClubRow(db::Transaction &tr, int playerId, int clubId)
{
    return db::scalarInt(tr, QStringLiteral("select count(Player_ID) from Memberclubs where Player_ID = ? and Club_ID = ?"),
                         {playerId, clubId})
           != 0;
}

void insertClubRow(db::Transaction &tr, int playerId, int clubId, int recStatus)
{
    db::exec(tr, QStringLiteral("insert into MemberClubs (Player_ID, Club_ID, Recstatus) values (?, ?, ?)"),
             {playerId, clubId, recStatus});
}

} // namespace

void MoveMemberClub(db::Transaction &tr, int playerId, int sourceClubId, int destClubId, int recStatus)
{
    if (hasClubRow(tr, playerId, destClubId))
        db::exec(tr, QStringLiteral("update MemberClubs set RecStatus = 1 where Player_ID = ? and Club_ID = ?"),
                 {playerId, destClubId});
    else
        insertClubRow(tr, playerId, destClubId, recStatus);
    // The source is written after the destination, so the two clubs must differ: with the same id
    // twice, the row just made current would end at status 0.
    if (hasClubRow(tr, playerId, sourceClubId))
        db::exec(tr, QStringLiteral("update MemberClubs set RecStatus = 0 where Player_ID = ? and Club_ID = ?"),
                 {playerId, sourceClubId});
    else
        insertClubRow(tr, playerId, sourceClubId, 0);
    if (recStatus != 1)
        return;
    // The season rows must exist before the update below can find them by the two returned ids.
    // The flags are read back from Playraw, so a change to the member's roles has to be written
    // there before this call.
    const MemberSeasonResult r = UpdateMemberSeasonRecord(tr, playerId, destClubId, Globals().Idctrl.NewRegSeasonID);
    // The member's current role flags, into the club's and the league's row.
    db::exec(tr,
             QStringLiteral("update MemberSeasons m set "
                            "Player = (select Player from Playraw p where p.Player_ID = m.Player_ID), "
                            "Coach = (select Coach from Playraw p where p.Player_ID = m.Player_ID), "
                            "Umpire = (select Umpire from Playraw p where p.Player_ID = m.Player_ID) "
                            "where m.MemberSeason_ID = ? or m.MemberSeason_ID = ?"),
             {r.MemberSeasonIDClub, r.MemberSeasonIDLeague});
}

// Ties five statements to one transaction, so that set() only has to change their parameters from
// member to member. It holds the transaction by reference, and the setter must therefore not
// outlive it.
struct MemberClubSetter::Impl
{
    explicit Impl(db::Transaction &t)
        : tr(t), hasRow(t, QStringLiteral("select count(Player_ID) from Memberclubs where Player_ID = ? and Club_ID = ?")),
          makeStatus(t, QStringLiteral("update MemberClubs set RecStatus = ? where Player_ID = ? and Club_ID = ?")),
          insertRow(t, QStringLiteral("insert into MemberClubs (Player_ID, Club_ID, Recstatus) values (?, ?, ?)")),
          others(t, QStringLiteral("update Memberclubs set Recstatus = 0 "
                                   "where Player_ID = ? and Club_ID <> ? and coalesce(Recstatus, 0) <> -1")),
          season(t, QStringLiteral("EXECUTE PROCEDURE UPDATEMEMBERSEASONRECORD (?, ?, ?)"))
    {
    }
    db::Transaction &tr;
    db::Query hasRow, makeStatus, insertRow, others, season;
};

MemberClubSetter::MemberClubSetter(db::Transaction &tr)
    : d(std::make_unique<Impl>(tr))
{
}

// Defined here because unique_ptr needs the complete Impl to destroy it, and the header only
// declares that type.
MemberClubSetter::~MemberClubSetter() = default;

void MemberClubSetter::set(int playerId, int clubId, int recStatus, int seasonId)
{
    if (seasonId == 0)
        seasonId = Globals().Idctrl.NewRegSeasonID;
    d->hasRow.setParams({playerId, clubId});
    d->hasRow.open();
    const bool hasRow = !d->hasRow.eof() && d->hasRow.asInt(0) != 0;
    // Closed before anything else runs, so the same query can take the next member's parameters.
    d->hasRow.close();
    if (hasRow) {
        d->makeStatus.setParams({recStatus, playerId, clubId});
        d->makeStatus.execute();
    } else {
        d->insertRow.setParams({playerId, clubId, recStatus});
        d->insertRow.execute();
    }
    // The coalesce counts a null status as 0. Without it, comparing null with -1 would be neither
    // true nor false, and such a row would be passed over instead of being set to 0.
    d->others.setParams({playerId, clubId});
    d->others.execute();
    // The member's season rows for the club and its league (the procedure's
    // ids are not needed here).
    d->season.setParams({playerId, clubId, seasonId});
    d->season.execute();
    d->season.close();
}

void SetMemberClub(db::Transaction &tr, int playerId, int clubId, int recStatus, int seasonId)
{
    // Builds its statements for this one call; a loop over many members should keep one
    // MemberClubSetter instead.
    MemberClubSetter(tr).set(playerId, clubId, recStatus, seasonId);
}

void CheckMemberClubDates(int recStatus, const QDate &start, const QDate &end)
{
    // Any status but 0 passes without a look at the dates, -1 included.
    if (recStatus != 0)
        return;
    if (!start.isValid())
        throw EPYCException(QStringLiteral("The start date must be specified for an historical club"));
    if (!end.isValid())
        throw EPYCException(QStringLiteral("The end date must be specified for an historical club"));
    // Equal dates pass, so a club joined and left on the same day is accepted.
    if (start > end)
        throw EPYCException(QStringLiteral("The end date must be after the start date"));
}

int CountMemberClubRows(db::Transaction &tr, const QVariant &playerId, const QVariant &clubId, MemberClubRows which)
{
    QString sql;
    // A row with a null RecStatus falls in none of the three kinds, as each comparison with null
    // fails.
    switch (which) {
    case MemberClubRows::Current:
        sql = QStringLiteral("select count(Player_ID) from MemberClubs "
                             "where Player_ID = ? and Club_ID = ? and Recstatus = 1");
        break;
    case MemberClubRows::Kept:
        sql = QStringLiteral("select count(*) from MemberClubs where Player_ID = ? and Club_ID = ? and RecStatus >= 0");
        break;
    case MemberClubRows::Removed:
        sql = QStringLiteral("select count(*) from MemberClubs where Player_ID = ? and Club_ID = ? and RecStatus = -1");
        break;
    }
    return db::scalarInt(tr, sql, {playerId, clubId});
}

// Leaves the member's other clubs as they are, unlike SetMemberClub, so a member can have several
// current clubs afterwards.
void RestoreRemovedMemberClub(db::Transaction &tr, int playerId, int clubId)
{
    db::exec(tr,
             QStringLiteral("update MemberClubs set RecStatus = 1 where Player_ID = ? and Club_ID = ? and Recstatus = -1"),
             {playerId, clubId});
}

QString MemberClubRowsSql()
{
    // The range 0 to 1 lists past and current clubs, 1 to 1 the current ones alone. A range that
    // takes in -1 would give those rows a null Status.
    return QStringLiteral("select m.*, case m.RecStatus when 0 then 'Historical' when 1 then 'Current' end Status, "
                          "c.Name as ClubName from MemberClubs m "
                          "join Clubs c on m.Club_ID = c.Club_ID and c.Recstatus in (0, 1) "
                          "where m.Player_ID = :PlayerID and m.RecStatus between :r1 and :r2 order by c.Name");
}

QString ClubsToJoinSql()
{
    return QStringLiteral("select Club_ID, Name from Clubs where RecStatus = 1 order by upper(Name)");
}

// Permits ------------------------------------------------------------------------

QString PermitRecordSql()
{
    // The outer join keeps the permit when its club has no row; CLUB_NAME is then null.
    // MemberPermitsSql uses an inner join and drops such a permit.
    return QStringLiteral("select p.*, c.Name as Club_Name from Permits p "
                          "left outer join Clubs c on p.ClubID = c.Club_ID "
                          "where p.PermitID = :PermitID");
}

QString PermitClubChoicesSql()
{
    return QStringLiteral("select Club_ID, Name from Clubs where Recstatus in (0, 1) order by Name");
}

QString MemberPermitsSql()
{
    return QStringLiteral(
        "select p.*, c.Name as Club_Name from Permits p join clubs c on p.ClubID = c.Club_ID and c.Recstatus in (0, 1) "
        "where p.PlayerID = :PlayerID and p.RecStatus in (0, 1) order by p.EndDate desc");
}

QString PermitHistorySql() { return QStringLiteral("select * from PermitHi where Player_id = :PlayerID"); }

void DeletePermit(db::Transaction &tr, const QVariant &permitId)
{
    // The row stays in the table: MemberPermitsSql no longer lists it, while PermitRecordSql,
    // which has no status test, still finds it.
    db::exec(tr, QStringLiteral("update Permits set Recstatus = -1 where PermitID = ?"), {permitId});
}

} // namespace pennant
