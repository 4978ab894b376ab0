/*
 * Supplies the statements for a member's season lists, the season dialog's row and its choices,
 * together with a few small reads and one write. Club and league seasons share the table
 * MemberSeasons, where Club_ID 0 marks a league row. AddMemberSeason relies on
 * UpdateMemberSeasonRecord to find or create both rows and then sets the role flags in the same
 * transaction, which the caller commits. Lookups that find nothing answer with a plain value (0,
 * -1 or an invalid date) that the caller has to test.
 */
#include "members/MemberSeasons.h"

#include "core/SqlHelpers.h"
#include "core/SystemConfiguration.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

namespace pennant {

namespace {

// Without an else the status text is null for other values; both lists that use it restrict the
// rows to 0 and 1.
QString statusCase(const QString &alias)
{
    return QStringLiteral("case %1.Recstatus when 0 then 'Historical' when 1 then 'Current' end Status").arg(alias);
}

} // namespace

QString ClubSeasonListSql()
{
    // Age group and package are optional, hence the outer joins: a row without them stays in the
    // list with null names, whereas a row without its season drops out.
    return QStringLiteral("select ms.*, c.Name as ClubName, s.SeasonName, a.Name as AgeGroup, t.Description as Package, %1 "
                          "from MemberSeasons ms "
                          "join Clubs c on ms.Club_ID = c.Club_ID "
                          "join Seasons s on ms.Season_ID = s.Season_ID "
                          "left outer join AgeGroups a on ms.Age_Group_ID = a.AgeGroup_ID "
                          "left outer join MemberType t on ms.Member_Package_ID = t.MemberTypeID "
                          "where ms.Player_ID = :PID and ms.Recstatus in (0, 1)")
        .arg(statusCase(QStringLiteral("ms")));
}

QString LeagueSeasonListSql()
{
    // Clubs is not joined here, since an inner join to it would lose the rows of club 0.
    return QStringLiteral("select ms.*, s.SeasonName, a.Name as AgeGroup, t.Description as Package, %1 "
                          "from MemberSeasons ms "
                          "join Seasons s on ms.Season_ID = s.Season_ID "
                          "left outer join AgeGroups a on ms.Age_Group_ID = a.AgeGroup_ID "
                          "left outer join MemberType t on ms.Member_Package_ID = t.MemberTypeID "
                          "where ms.Club_ID = 0 and ms.Player_ID = :PID and ms.Recstatus in (0, 1)")
        .arg(statusCase(QStringLiteral("ms")));
}

MemberSeasonResult AddMemberSeason(db::Transaction &tr, int playerId, int clubId, int seasonId,
                                   const MemberSeasonRoles &roles)
{
    // This must come first, because it yields the two keys that the update needs. Rows that
    // existed before are returned too, so their flags are overwritten as well.
    const MemberSeasonResult r = UpdateMemberSeasonRecord(tr, playerId, clubId, seasonId);
    db::Query q(tr, QStringLiteral("update MemberSeasons set Player = ?, Coach = ?, Umpire = ? "
                                   "where MemberSeason_ID = ? or MemberSeason_ID = ?"));
    q.setParams({BoolToTF(roles.Player), BoolToTF(roles.Coach), BoolToTF(roles.Umpire), r.MemberSeasonIDClub,
                 r.MemberSeasonIDLeague});
    q.execute();
    return r;
}

int AgeGroupForBirthDate(db::Transaction &tr, const QDate &dateOfBirth)
{
    // Without a valid date there is nothing to compare, so the query is skipped.
    if (!dateOfBirth.isValid())
        return 0;
    // Both ends belong to the range: a group from 1 January to 31 December 2010 takes in births on
    // either day.
    return db::scalarInt(tr,
                         QStringLiteral("select AgeGroup_ID from AgeGroups where DOBStart is not null and DOBEnd is not "
                                        "null and DOBStart <= ? and DOBEnd >= ?"),
                         {dateOfBirth, dateOfBirth});
}

QString MemberSeasonRowSql()
{
    // The outer join to Playraw keeps the season row when the member is not stored yet, and
    // coalesce then shows :Name. It does so too when the stored first name or surname is null. The
    // cast is there because Firebird cannot infer the type of a bare parameter.
    return QStringLiteral("select m.*, coalesce(p.First_Name || ' ' || p.Surname, cast(:Name as varchar(200))) as MemberName, "
                          "s.SeasonName, case m.Club_ID when 0 then 'League' else c.Name end ClubName "
                          "from MemberSeasons m "
                          "left outer join Playraw p on m.Player_ID = p.Player_ID "
                          "join Seasons s on m.Season_ID = s.Season_ID "
                          "left outer join Clubs c on m.Club_ID = c.Club_ID "
                          "where MemberSeason_ID = :MID");
}

QString SeasonClubChoicesSql()
{
    // The subselect yields each club once, even when the member has several current rows for it in
    // Memberclubs.
    return QStringLiteral("select Club_ID, Name from Clubs where Club_ID in "
                          "(select Club_ID from Memberclubs where Player_ID = :PID and Recstatus = 1)");
}

QString AgeGroupChoicesSql()
{
    return QStringLiteral("select AgeGroup_ID, Name from AgeGroups");
}

QString AgeGroupChoicesWithNoneSql()
{
    // The extra row is sorted by name among the groups, so it need not come first. Its key -1 is
    // also NewMemberRecord's value for no age group.
    return QStringLiteral("select AgeGroup_ID, Name from AgeGroups union all "
                          "select -1, 'No Specified Age Group' from RDB$DATABASE order by 2");
}

QList<std::pair<int, QString>> AllSeasons(db::Transaction &tr)
{
    QList<std::pair<int, QString>> seasons;
    // The loop reads by position: the select must give the key first and the name second, and its
    // order becomes the list's order.
    db::Query q(tr, SeasonChoicesSelect());
    for (q.open(); !q.eof(); q.next())
        seasons.append({q.asVariant(0).toInt(), q.asString(1)});
    return seasons;
}

int SeasonRowMemberID(db::Transaction &tr, qint64 memberSeasonId)
{
    db::Query q(tr, QStringLiteral("select Player_ID from MemberSeasons where MemberSeason_ID = ?"));
    q.setParams({memberSeasonId});
    q.open();
    return q.eof() ? -1 : q.asVariant(0).toInt();
}

QDate MemberBirthDate(db::Transaction &tr, int playerId)
{
    // A null or missing date turns into an invalid QDate, which AgeGroupForBirthDate accepts and
    // answers with 0.
    return db::scalar(tr, QStringLiteral("select Date_of_Birth from Playraw where Player_ID = ?"), {playerId}).toDate();
}

} // namespace pennant
