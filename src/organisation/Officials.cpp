/*
 * Builds the SQL texts that list entities, their officials, the positions and the members, and
 * applies the rules for saving an official. The functions that return SQL run nothing themselves:
 * the caller executes the text and binds its named parameters. CheckOfficialRow judges plain
 * values without a database. IsCoachingPosition and FlagOfficialMember work in the caller's
 * transaction, and the answer of the first is suited to be the coachingPosition argument of the
 * second.
 */
#include "organisation/Officials.h"

#include "organisation/SystemCodes.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/db/Transaction.h>

#include <QDate>

namespace pennant::organisation {

namespace {

// The alias is passed with its dot ("c."), because it is put directly before RecStatus. The Case
// has no else, so a status other than 0 or 1 gives a NULL Status.
QString statusColumn(const QString &alias)
{
    return QStringLiteral("Case %1RecStatus when 0 then 'Historical' when 1 then 'Current' end as Status").arg(alias);
}

// Keys count as chosen only when they are non-zero: NULL, an unset QVariant, 0 and text that is
// not a number (toLongLong gives 0) are all missing. A negative key counts as present.
bool missing(const QVariant &value)
{
    return value.isNull() || !value.isValid() || value.toLongLong() == 0;
}

} // namespace

QString OfficialEntityLabel(int kind)
{
    switch (kind) {
    case EntityLeague: return QStringLiteral("League/Association");
    case EntityClub: return QStringLiteral("Club");
    case EntityTeam: return QStringLiteral("Team");
    case EntityCompetition: return QStringLiteral("Competition");
    case EntityVenue: return QStringLiteral("Venue");
    default: return {};
    }
}

// Every branch names its first two columns EntityKey and EntityName, so a caller can read any kind
// the same way. Keep these aliases when changing a select.
QString OfficialEntitySql(int kind)
{
    switch (kind) {
    case EntityLeague:
        return QStringLiteral("Select l.ID as EntityKey, l.Name as EntityName, l.Address1, l.Phone, l.Suburb "
                              "from League l order by l.Name");
    case EntityClub:
        return QStringLiteral("Select c.Club_ID as EntityKey, c.Name as EntityName, c.Abbreviation, %1 "
                              "from Clubs c where c.RecStatus>=0 order by c.Name")
            .arg(statusColumn(QStringLiteral("c.")));
    // The subselect joins the names of a team's competitions into one text, so a team in two
    // competitions still takes one row. A team without a matching competition stays listed with
    // NULL there. Team_ID breaks ties between teams of the same name.
    case EntityTeam:
        return QStringLiteral("Select t.Team_ID as EntityKey, t.Name as EntityName, "
                              "(Select List(c.Name, ', ') from Competitors c2 join Comp c on c.Comp_ID=c2.CompID "
                              "where c2.CompetitorID=t.Team_ID and c.CompetitorType=1 and c.CompStyle=1 and c2.GroupNo between -1 "
                              "and 99) "
                              "as Competitions, %1 "
                              "from Teams t where t.RecStatus in (0,1) and t.Team_ID>0 and t.TeamisPlayer='F' "
                              "order by t.Name, t.Team_ID")
            .arg(statusColumn(QStringLiteral("t.")));
    case EntityCompetition:
        return QStringLiteral("Select c.Comp_ID as EntityKey, c.Name as EntityName, c.Start_Date, "
                              "s.SeasonName as Season, %1 "
                              "from Comp c left outer join Seasons s on s.Season_ID=c.Season_ID_New "
                              "where c.RecStatus in (0,1) order by c.Name")
            .arg(statusColumn(QStringLiteral("c.")));
    // Only grounds that are their own parent are listed; a ground whose ParentID names another
    // ground is left out.
    case EntityVenue:
        return QStringLiteral("Select g.Ground_ID as EntityKey, g.Name as EntityName, g.Abbreviation, %1 "
                              "from Grounds g where g.Ground_ID=g.ParentID and g.RecStatus in (0,1) order by g.Name")
            .arg(statusColumn(QStringLiteral("g.")));
    // The select is valid but its condition is never true, so the caller gets the two expected
    // columns and no rows instead of an empty statement that could not be opened.
    default:
        return QStringLiteral("Select Cast(0 as Integer) as EntityKey, Cast('' as Varchar(100)) as EntityName "
                              "from RDB$DATABASE where 1=0");
    }
}

// The language column and the kind are written into the text, as a column name cannot be a
// parameter; only :EntityID is left to bind. Both joins are inner, so an official whose member row
// is gone, or whose position is not in code type -14, does not appear.
QString EntityOfficialsSql(const QString &language, OfficialEntityKind kind)
{
    return QStringLiteral("Select O.*, p.First_Name ||' '|| p.Surname as Official_Name, "
                          "Coalesce(c.%1, c.Name) as Official_Position "
                          "From Officials O Join Playraw P on P.Player_ID=O.PlayerID "
                          "join Codes c on (O.TypeID=c.UniqueID) and (c.Codetype=-14) "
                          "Where O.EntityID=:EntityID and O.EntityType=%2 and O.RecStatus=1")
        .arg(CodeNameColumn(language))
        .arg(int(kind));
}

// The outer join keeps the official's row even when its member no longer exists; the names are
// then NULL.
QString OfficialRecordSql()
{
    return QStringLiteral("Select o.*, p.Surname, p.First_Name from Officials o "
                          "left outer join Playraw p on p.Player_ID=o.PlayerID "
                          "where o.OfficialID=:OfficialID");
}

QVariant MemberOnlineId(db::Connection &connection, int playerId)
{
    return db::readOnly(connection, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select OnlineID from Playraw where Player_ID=:ID"));
        q.setParam(QStringLiteral("ID"), playerId);
        q.open();
        return q.eof() ? QVariant() : q.asVariant(0);
    });
}

// The coaching condition has to be added before the order clause, which is why the text is
// assembled in steps.
QString OfficialPositionsSql(const QString &language, bool coachingOnly)
{
    QString sql = QStringLiteral("Select UniqueID, Coalesce(%1, Name) as DisplayName, CoachingPosition, CodeType "
                                 "from Codes where CodeType=:CodeType and RecStatus=1 and SportID=-1")
                      .arg(CodeNameColumn(language));
    if (coachingOnly)
        sql += QStringLiteral(" and CoachingPosition='T'");
    // Column 2 is DisplayName, so the order follows the name shown, including the fallback to
    // Name.
    return sql + QStringLiteral(" order by 2");
}

// The inner join to MemberClubs leaves out members without a club link and repeats a member with
// two links, once per club. :ClubID stands twice in the text: with 0 the first test is true for
// every row and the club filter drops out.
QString OfficialMembersSql()
{
    return QStringLiteral("Select p.Player_ID, p.Surname, p.First_Name, p.Date_of_Birth, p.Telephone, "
                          "c.Name as ClubName, m.Club_ID, p.OnlineID "
                          "from Playraw p "
                          "join MemberClubs m on m.Player_ID=p.Player_ID "
                          "left outer join Clubs c on c.Club_ID=m.Club_ID "
                          "where m.Player_ID>0 and p.RecStatus=1 and (:ClubID=0 or m.Club_ID=:ClubID) "
                          "order by p.Surname asc");
}

// Stops at the first failure, so one message is returned even when several values are wrong.
std::optional<QString> CheckOfficialRow(const QVariant &typeId, const QVariant &startDate, const QVariant &endDate,
                                        bool isNewRow, int entityKind, const QVariant &entityId)
{
    if (missing(typeId))
        return QStringLiteral("You must select a position for this official.");
    // An empty date converts to an invalid QDate and skips the comparison, so an open-ended
    // position passes. Start 1 July with end 30 June is refused; the same day for both passes.
    const QDate start = startDate.toDate(), end = endDate.toDate();
    if (start.isValid() && end.isValid() && end < start)
        return QStringLiteral("The start date for this position is after the end date");
    // An existing row is not asked for its entity again. A new row of kind 6 (match) without an
    // entity reaches the default branch and is accepted.
    if (isNewRow && missing(entityId)) {
        switch (entityKind) {
        case EntityLeague: return QStringLiteral("You must select a league for this official.");
        case EntityClub: return QStringLiteral("You must select a club for this official.");
        case EntityTeam: return QStringLiteral("You must select a team for this official.");
        case EntityCompetition: return QStringLiteral("You must select a competition for this official.");
        case EntityVenue: return QStringLiteral("You must select a venue for this official.");
        default: break;
        }
    }
    return std::nullopt;
}

bool IsCoachingPosition(db::Transaction &tr, const QVariant &typeId)
{
    db::Query q(tr, QStringLiteral("Select CoachingPosition from Codes where UniqueID=:ID"));
    q.setParam(QStringLiteral("ID"), typeId.toInt());
    q.open();
    // An unknown position gives no row and counts as not coaching. The flag is trimmed and
    // upper-cased first, so "t " reads as T.
    return !q.eof() && q.asString(0).trimmed().toUpper() == QLatin1String("T");
}

// The flags are only ever set here; ending a position does not clear them through this function.
void FlagOfficialMember(db::Transaction &tr, int playerId, int codeType, bool coachingPosition)
{
    if (codeType != OfficialPositionCodeType)
        return;
    db::exec(tr, "Update Playraw set Official='T' where Player_ID=:ID", {playerId});
    if (coachingPosition) {
        db::exec(tr, "Update Playraw set Coach='T' where Player_ID=:ID", {playerId});
        // This is an update only: a member without a CoachDetails row gets none, and the statement
        // then changes nothing.
        db::exec(tr, "Update CoachDetails set Coach_Active='T' where Player_ID=:ID", {playerId});
    }
}

} // namespace pennant::organisation
