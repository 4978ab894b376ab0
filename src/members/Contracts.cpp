/*
 * Supplies the SQL behind contract lists and edit forms, and carries out the small set of writes
 * on contracts. The query builders return text with placeholders that the caller must bind, so
 * aliases, column order and parameter order form a contract with that caller. The writing routines
 * run inside the transaction they are given. Where a half-finished change would leave related rows
 * out of step, they wrap the work in a named savepoint. Pay is not worked out here: applying a
 * contract passes each match on to UpdateGamePayments.
 */
#include "members/Contracts.h"

#include "members/GamePayments.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Savepoint.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QStringList>

#include <exception>

namespace pennant {

namespace {

} // namespace

// The coalesced bounds keep a half-filled band readable: 1 and 10 give "1-10", and a null end
// gives "1-0" where a bare concatenation would turn the whole range null. The inner join leaves
// out a scale whose level has no code of type -21.
QString ContractLevelsSql()
{
    return QStringLiteral(
        "Select d.*, c.Name as LevelName, Coalesce(d.GameStart1,0)||'-'||Coalesce(d.GameEnd1,0) as GameRange1,"
        " Coalesce(d.GameStart2,0)||'-'||Coalesce(d.GameEnd2,0) as GameRange2,"
        " Coalesce(d.GameStart3,0)||'-'||Coalesce(d.GameEnd3,0) as GameRange3"
        " from ContractDetails d join Codes c on d.LevelNo=c.UniqueID and c.CodeType=-21"
        " where d.Contract_ID=:Contract_ID order by c.Name");
}

QString ContractLevelSql()
{
    return QStringLiteral("Select * from ContractDetails where Contract_ID=:CID and LevelNo=:LNO");
}

QString CompetitionLevelsSql()
{
    return QStringLiteral("Select UniqueID, Name from Codes where CodeType=-21 order by Name");
}

// Relies on LevelNo being non-null in the contract's rows: with one null in the subquery, "not in"
// is never true and the list comes back empty.
QString FreeCompetitionLevelsSql()
{
    return QStringLiteral("Select UniqueID, Name from Codes where CodeType=-21 and UniqueID not in"
                          " (Select LevelNo from ContractDetails where Contract_ID=:CID) order by Name");
}

// Both keys must match, so a contract asked for under another member gives no row. The left join
// keeps a contract whose Player_ID has no Playraw row, such as a template's negative number, with
// a null PlayerName.
QString ContractSql()
{
    return QStringLiteral(
        "Select c.*, p.First_name||' '||p.Surname as PlayerName from Contracts c"
        " left join Playraw p on p.Player_ID=c.Player_ID where c.Contract_ID=:CID and c.Player_ID=:PID");
}

QString ContractTemplatesSql()
{
    return QStringLiteral("Select * from Contracts c where c.Player_ID<0 order by c.TemplateName ASC");
}

// Contracts is joined to itself through Parent_ID. The outer join keeps a contract whose template
// has since been deleted, and it then shows the same "<<No Template>>" as one that never had a
// parent.
QString MemberContractsSql()
{
    return QStringLiteral(
        "Select c.*, Coalesce(c2.TemplateName,'<<No Template>>') as Parent from Contracts c"
        " left outer join Contracts c2 on c.Parent_ID=c2.Contract_ID where c.Player_ID=:PID order by c.Contract_ID");
}

// The null test on ct.Player_ID finds members without a contract. Two inactive contracts and two
// clubs give one member four rows, so a caller wanting distinct members must remove the repeats by
// Player_ID.
QString ApplyTemplateMembersSql()
{
    return QStringLiteral(
        "Select p.Player_ID, p.Surname, p.First_name, p.Internet, p.Sex, p.Date_of_Birth, c.Name from Playraw p"
        " join MemberClubs m on p.Player_ID=m.Player_ID join Clubs c on m.Club_ID=c.Club_ID"
        " left outer join Contracts ct on p.Player_ID=ct.Player_ID"
        " where p.RecStatus=1 and (ct.Player_ID is Null or ct.IsActive='F')");
}

// Columns come in a fixed order: eleven of the contract and member (0 to 10), six for d1 (11 to
// 16), then six for d2 (17 to 22). Changing one of the groups shifts everything after it.
QString ActiveContractsSql()
{
    // The scales of the levels whose CodeID is 1 and 2, each band's range as "start to end".
    auto level = [](const char *alias, int codeId) {
        // A left join, so a contract without a scale for this level still appears, with nulls in
        // that level's columns. The subquery takes one code at most, since a comparison with "="
        // fails on several.
        return QStringLiteral(" left join ContractDetails %1 on %1.Contract_ID=ct.Contract_ID and %1.LevelNo="
                              "(Select first 1 UniqueID from Codes where CodeType=-21 and CodeID=%2)")
            .arg(QString::fromLatin1(alias))
            .arg(codeId);
    };
    auto bands = [](const char *a) {
        const QString s = QString::fromLatin1(a);
        return QStringLiteral(", %1.GameStart1||' to '||%1.GameEnd1, %1.WinPay1, %1.LossPay1,"
                              " %1.GameStart2||' to '||%1.GameEnd2, %1.WinPay2, %1.LossPay2")
            .arg(s);
    };
    return QStringLiteral("Select p.Player_ID, p.First_Name, p.Surname, c.Name, ct.StartDate, ct.EndDate,"
                          " ct.Base_Payment, ct.Sign_On_Fee, ct.Bonus_Payment, ct.Comments, ct.Extra_Comments")
        + bands("d1") + bands("d2")
        + QStringLiteral(" from Contracts ct join Playraw p on p.Player_ID=ct.Player_ID"
                         " join MemberClubs m on m.Player_ID=p.Player_ID and m.RecStatus=1"
                         " join Clubs c on c.Club_ID=m.Club_ID")
        + level("d1", 1) + level("d2", 2) + QStringLiteral(" where ct.IsActive='T'");
}

// Placeholders are positional: with three levels the text holds "?,?,?" and needs seven values in
// all. levelCount must be at least 1, because zero leaves an empty "in ()". Testing the player's
// lines with "exists" instead of a join keeps a match with two lines to one row, its Payment being
// their sum.
QString ContractGamesSql(int levelCount, bool covered)
{
    QStringList marks;
    for (int i = 0; i < levelCount; ++i)
        marks << QStringLiteral("?");
    QString sql = QStringLiteral(
        "Select m.Match_ID, t1.Name||' vs '||t2.Name as GameDetails, c.Name, m.RoundNo, m.Match_Date, m.Match_Time,"
        " m.Played, (Select sum(g.Payment) from GamePlayers g where g.MatchID=m.Match_ID and g.PlayerID=?) as Payment"
        " from Matches m join Comp c on m.Comp_ID=c.Comp_ID join Teams t1 on m.Team_1=t1.Team_ID"
        " join Teams t2 on m.Team_2=t2.Team_ID"
        " where m.Match_Date between ? and ? and c.CompLevel in (") + marks.join(QLatin1Char(','))
        + QStringLiteral(") and exists (Select 1 from GamePlayers g where g.MatchID=m.Match_ID and g.PlayerID=?)");
    if (covered)
        sql += QStringLiteral(" and c.Recstatus in (0,1) and t1.Recstatus in (0,1) and t2.Recstatus in (0,1)");
    return sql;
}

QVariant ContractPlayerName(db::Transaction &tr, int playerId)
{
    db::Query q(tr, QStringLiteral("Select First_name||' '||Surname from Playraw where Player_ID=?"));
    q.setParams({playerId});
    q.open();
    return q.eof() ? QVariant() : QVariant(q.asString(0));
}

void DeleteContractLevel(db::Transaction &tr, int contractId, const QVariant &levelNo)
{
    db::exec(tr, QStringLiteral("Delete from ContractDetails where Contract_ID=? and LevelNo=?"), {contractId, levelNo});
}

void DeleteContractTemplate(db::Transaction &tr, const QVariant &templateId)
{
    db::exec(tr, QStringLiteral("Delete from ContractDetails where Contract_ID=?"), {templateId});
    db::exec(tr, QStringLiteral("Delete from Contracts where Contract_ID=? and Player_ID<0"), {templateId});
}

void DeleteContract(db::Transaction &tr, const QVariant &contractId)
{
    // Without the savepoint, a failure in the second delete would leave the contract gone but its
    // scales present in the caller's still open transaction.
    db::Savepoint(tr, QStringLiteral("CONTRACT_DELETE")).run([&] {
        db::exec(tr, QStringLiteral("Delete from Contracts where Contract_ID=?"), {contractId});
        db::exec(tr, QStringLiteral("Delete from ContractDetails where Contract_ID=?"), {contractId});
    });
}

void ApplyContractToGames(db::Transaction &tr, int playerId, const QList<int> &matches)
{
    // Each UpdateGamePayments call guards its own match with an inner savepoint; this outer one
    // also takes back the matches already finished when a later one fails. Team -1 covers the
    // player's lines for whichever team, and the counts returned are not needed.
    db::Savepoint(tr, QStringLiteral("CONTRACT_APPLY")).run([&] {
        for (int match : matches)
            (void)UpdateGamePayments(tr, match, -1, playerId);
    });
}

} // namespace pennant
