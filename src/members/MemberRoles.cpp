/*
 * Builds the SQL texts behind a member's roles and runs the small reads and deletions that go with
 * them. The functions ending in Sql touch no database: they return a statement whose named
 * parameters the caller binds. A language argument is pasted into a column name such as Name_%1,
 * so it must be a code for which that column exists. The other functions work in the transaction
 * they are handed and neither commit nor roll back. A deletion's form, real or by status, has to
 * agree with what the list statements here filter on.
 */
#include "members/MemberRoles.h"

#include "core/Terminology.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <cmath>

namespace pennant {

namespace {

// A text as an SQL literal of the lists' text width.
QString sqlText(const QString &text)
{
    // Doubling the apostrophe keeps it from ending the literal early: O'Neil becomes 'O''Neil'.
    // The cast gives the branches of a case expression one common type. A text of more than 60
    // characters makes the cast fail when the statement runs.
    return QStringLiteral("cast('%1' as varchar(60))").arg(QString(text).replace(QLatin1Char('\''), QStringLiteral("''")));
}

// Money keeps four decimals; no rows give 0.
double sumOf(db::Transaction &tr, const QString &sql, int memberId)
{
    // Scaling by 10000, rounding and scaling back drops the noise of binary fractions: 12.34567
    // becomes 12.3457. The statement must have the member as its single parameter.
    return std::round(db::scalarDouble(tr, sql, {memberId}) * 10000.0) / 10000.0;
}

} // namespace

QString OfficialPositionsSql(const QString &lang)
{
    // Two case bodies grow in step: entity type i + 1 gets the shown word texts[i] and the name
    // column entity[i]. For i = 2 they gain "when 3 then" the word for Team and "when 3 then
    // t.Name". Both arrays and the EntityType numbers in the joins below must keep the same order.
    QString kinds, names;
    const char *texts[] = {"League", "Club", "Team", "Competition", "Venue"};
    const char *entity[] = {"l.Name", "c1.Name", "t.Name", "c2.Name", "g.Name"};
    for (int i = 0; i < 5; ++i) {
        kinds += QStringLiteral(" when %1 then %2").arg(i + 1).arg(sqlText(ApplyTerminology(QString::fromLatin1(texts[i]))));
        names += QStringLiteral(" when %1 then %2").arg(i + 1).arg(QString::fromLatin1(entity[i]));
    }
    // Each outer join tests EntityType as well as the key, so that key 7 of type 3 is looked up in
    // Teams and not matched with club 7. A position whose entity is gone stays in the list as
    // "Unknown", but one without its code row drops out through the inner join. The single arg
    // call with four texts keeps a percent sign inside an inserted text from being replaced again.
    return QStringLiteral(
               "Select O.*, Coalesce(c.Name_%1, c.Name) as Official_Position, case O.EntityType%2 end as PositionType, "
               "Coalesce(case O.EntityType%3 end, %4) as Entity "
               "From Officials O join Codes c on (O.TypeID=c.UniqueID) "
               "left outer join League l on O.EntityID=l.ID and O.EntityType=1 "
               "left outer join Clubs c1 on O.EntityID=c1.Club_ID and O.EntityType=2 "
               "left outer join Teams t on O.EntityID=t.Team_ID and O.EntityType=3 "
               "left outer join Comp c2 on O.EntityID=c2.Comp_ID and O.EntityType=4 "
               "left outer join Grounds g on O.EntityID=g.Ground_ID and O.EntityType=5 "
               "where O.CodeType=:CT and O.RecStatus=1 and O.PlayerID=:MemberID")
        .arg(lang, kinds, names, sqlText(QStringLiteral("Unknown")));
}

// Both joins are outer, so a position stays listed when its team or code row is gone; the name
// concerned is then null.
QString CoachTeamsSql(const QString &lang)
{
    // Every team position of the member, whatever its code type and status.
    return QStringLiteral("select O.*, T.Name as TeamName, T.Sex, Coalesce(c.Name_%1, c.Name) as CoachType "
                          "From Officials O left outer join Teams T on t.Team_ID=O.EntityID "
                          "Left Outer Join Codes c On c.UniqueID = O.TypeID "
                          "Where O.PlayerID = :MemberID and O.EntityType = 3")
        .arg(lang);
}

QString AccreditationsSql(const QString &lang)
{
    // The status tests on the codes stand in the joins and not in the where clause: a deleted
    // type, level or provider code empties that name but leaves the accreditation in the list.
    return QStringLiteral("select a.*, Coalesce(t.Name_%1, t.Name) as TypeName, Coalesce(l.Name_%1, l.Name) as LevelName, "
                          "Coalesce(s.Name_%1, s.Name) as SportName, Coalesce(p.Name_%1, p.Name) as Provider "
                          "FROM accreditations a "
                          "left outer join codes t on t.Recstatus=1 and a.TypeID = t.UniqueID and t.CodeType=-35 "
                          "left outer join codes l on l.Recstatus=1 and a.LevelID = l.UniqueID "
                          "left outer join sports s on a.SportID = s.ID "
                          "left outer join codes p on p.Recstatus=1 and a.ProviderID=p.UniqueID "
                          "WHERE a.Recstatus=1 and a.PlayerID = :MemberID and a.PersonType = :PT")
        .arg(lang);
}

QString UmpireTypesSql(const QString &lang)
{
    // RDB$DATABASE holds exactly one row, so the union adds one row with a null key and an empty
    // name. The order by name brings it to the top, and the cast gives the null the integer type
    // that the union needs.
    return QStringLiteral("select UNIQUEID, Coalesce(Name_%1, Name) as DISPLAYNAME from CODES where CODETYPE = -17 and "
                          "RECSTATUS = 1 union all select cast(null as integer), '' from RDB$DATABASE order by 2")
        .arg(lang);
}

QString UmpirePaymentsSql()
{
    // ReceiptID settles the order of payments made on the same date.
    return QStringLiteral("Select * from UmpirePayments where UmpireID = :UmpireID order by PaymentDate, ReceiptID");
}

QString UmpireGamesSql(const QString &lang)
{
    // The inner join drops matches of competitions outside status 0 and 1, which is why the case
    // needs no else. For the teams the status test sits in an outer join, so a deleted team leaves
    // the match listed with a null name.
    return QStringLiteral(
               "Select MU.MatchID, MU.UmpireID, MU.PayRate, C.Name as CompName, M.RoundNo, M.Match_Date as MatchDate, "
               "T1.Name as Team1Name, T2.Name as Team2Name, Coalesce(CO.Name_%1, CO.Name) as UmpireType, C.RecStatus, "
               "case C.Recstatus when 0 then %2 when 1 then %3 end as MatchStatus "
               "From MatchUmpires MU Join Matches M On MU.MatchID = M.Match_ID "
               "Join Comp C On C.Comp_ID = M.Comp_ID and C.Recstatus in (0, 1) "
               "Left Outer Join Teams T1 On T1.Team_ID = M.Team_1 and T1.Recstatus in (0, 1) "
               "Left Outer Join Teams T2 On T2.Team_ID = M.Team_2 and T2.Recstatus in (0, 1) "
               "Left Outer Join Codes CO On CO.UniqueID = MU.UmpireType and CO.Recstatus = 1 "
               "Where MU.UmpireID = :MemberID order by C.RecStatus desc, M.Match_Date desc")
        .arg(lang, sqlText(QStringLiteral("Historical")), sqlText(QStringLiteral("Current")));
}

// Joining with || gives null when either side is null, so Match is null as soon as one of the two
// teams is missing. The coaching test is added to an inner join and therefore removes the other
// positions.
QString GamesOfficialsSql(const QString &lang, bool coaching)
{
    // The position's name falls back to the code's own name.
    return QStringLiteral(
               "select g.*, t.Name as TeamName, m.Match_Date, m.Match_Time, t1.Name || ' vs ' || t2.Name as Match, "
               "c.Name as CompName, v.Name as VenueName, Coalesce(c2.Name_%1, c2.Name) as Posn "
               "from GameOfficials g join Teams t on g.TeamID = t.Team_ID join Matches m on m.Match_ID = g.MatchID "
               "join Codes c2 on g.OfficialPosn = c2.UniqueID%2 "
               "join Comp c on m.Comp_ID = c.Comp_ID "
               "left outer join Teams t1 on m.Team_1 = t1.Team_ID left outer join Teams t2 on m.Team_2 = t2.Team_ID "
               "left outer join Grounds v on v.Ground_ID = m.Ground_ID "
               "where g.PlayerID = :PlayerID order by m.Match_Date, m.Match_Time")
        .arg(lang, coaching ? QStringLiteral(" and c2.CoachingPosition = 'T'") : QString());
}

UmpireMoney ReadUmpireMoney(db::Transaction &tr, int memberId)
{
    // The competition's status goes in as %1, 1 for current and 0 for historical, so fees from a
    // competition with another status count in neither sum. Payments are summed without regard to
    // competition: fees of 120 and 80 with payments of 150 leave a balance of 50.
    const QString fees = QStringLiteral("Select sum(u.PayRate) from MatchUmpires u join Matches m on u.MatchID = m.Match_ID "
                                        "join Comp c on m.Comp_ID = c.Comp_ID and c.RecStatus = %1 where u.UmpireID = :UID");
    UmpireMoney money;
    money.Current = sumOf(tr, fees.arg(1), memberId);
    money.Historical = sumOf(tr, fees.arg(0), memberId);
    money.Payments = sumOf(tr, QStringLiteral("Select sum(u.Amount) from UmpirePayments u where u.UmpireID = :UID"), memberId);
    return money;
}

// The row has to go for good because CoachTeamsSql tests no status and would still list a row that
// was merely marked.
void DeleteCoachingPosition(db::Transaction &tr, int officialId)
{
    db::exec(tr, QStringLiteral("delete from Officials where OfficialID = ?"), {officialId});
}

void DeleteOfficialPosition(db::Transaction &tr, int officialId)
{
    // OfficialPositionsSql takes status 1 rows only, so -1 hides the position while its data stays
    // in the table.
    db::exec(tr, QStringLiteral("update Officials set RecStatus = -1 where OfficialID = ?"), {officialId});
}

void DeleteAccreditation(db::Transaction &tr, int accreditationId)
{
    // AccreditationsSql leaves the row out from now on, though AccreditationRecordSql can still
    // fetch it by its key.
    db::exec(tr, QStringLiteral("update Accreditations set Recstatus = -1 where AccreditationID = ?"), {accreditationId});
}

void DeleteUmpirePayment(db::Transaction &tr, int receiptId)
{
    // ReadUmpireMoney sums the payments without a status test, so the row must be removed for the
    // balance to change.
    db::exec(tr, QStringLiteral("delete from UmpirePayments where ReceiptID = ?"), {receiptId});
}

QString AccreditationRecordSql()
{
    return QStringLiteral("select * from Accreditations where AccreditationID = :AID");
}

AccreditedMember ReadAccreditedMember(db::Transaction &tr, int playerId)
{
    AccreditedMember member;
    // A null first name or surname makes the joined name null, while OnlineID is still read from
    // the row.
    db::Query q(tr, QStringLiteral("select First_Name || ' ' || Surname, OnlineID from Playraw where Player_ID = ?"));
    q.setParams({playerId});
    q.open();
    if (!q.eof()) {
        member.Name = q.asString(0);
        member.OnlineID = q.asVariant(1);
    }
    return member;
}

} // namespace pennant
