/*
 * Supplies query text for the scorecard's votes and officials, and opens tribunal cases for
 * reported offences. The connection form of ReportOffence wraps the transaction form, which
 * inserts the case and lets the callback decide its fate: a positive id leads to a commit, 0 to a
 * rollback.
 */
#include "results/CricketMatchExtras.h"

#include "core/EPYCException.h"
#include "core/KeyAllocation.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

namespace pennant::results {

void UseCricketInnings(TMatchVotes &votes)
{
    // A player with a vote row for this match drops out of the candidates. A missing first name
    // makes the concatenation null, so Coalesce falls back to the surname.
    votes.Candidates.setSelectSql(QStringLiteral(
        "Select g.Player_ID as PlayerID,Coalesce(p.Surname||', '||p.First_name,p.Surname) as Player,"
        "t.Name as TeamName,g.Match_ID as MatchID,g.Team_ID as TeamID from PlayerInnings g join teams t on "
        "(t.Team_ID=g.Team_ID) join Playraw p on (g.Player_ID=p.Player_ID) where g.Match_ID=:MatchID and "
        "g.Innings_Num=1 and g.Player_ID not in (Select Player_ID from Votes where Match_ID=:MatchID) Order by 2 Asc"));
    votes.Assigned.setSelectSql(QStringLiteral(
        "Select Coalesce(p.Surname||', '||p.First_name,p.Surname) as Player,t.Name as TeamName,v.votes,v.Comp_ID,"
        "v.Match_ID,v.Player_ID,v.Team_ID from Votes v join Playraw p on (p.Player_ID=v.Player_ID) join teams t on "
        "(v.team_ID=t.Team_ID) where v.Match_ID=:MatchID order by v.votes DESC"));
}

QString CricketOfficialsSql()
{
    // The outer joins keep an official whose person, team or club is not found; UmpName is then
    // null, while an unmatched type reads 'None'.
    return QStringLiteral(
        "Select m.* ,Case m.UmpireStyle when 1 then Coalesce(p.First_name||' '||p.Surname,p.Surname) when 2 then "
        "t.Name when 3 then c.Name end UmpName,Case m.UmpireStyle when 1 then 'Individual' when 2 then 'Team' when 3 "
        "then 'Club' end UmpStyle ,Coalesce(c2.Name,'None') as UmpType from MatchUmpires m left outer join Playraw p "
        "on p.Player_ID=m.UmpireID left outer join Teams t on t.Team_ID=m.TeamID left outer join Clubs c on "
        "c.Club_ID=m.ClubID left outer join Codes c2 on (m.Umpiretype=c2.UniqueID) and (c2.Codetype=-17) where "
        "m.MatchID=:MatchID");
}

int ReportOffence(db::Transaction &tr, const TReportedOffence &o,
                  const std::function<bool(db::Transaction &, int)> &tribunalForm)
{
    // Checked first, so a refused right neither draws a number nor writes a row.
    CheckWrite(NoArea, wkAdd);
    const int id = NextTableID(QStringLiteral("Tribunal"), true).toInt();
    db::Query q(tr, QStringLiteral("Insert into Tribunal (Tribunal_ID,Player_ID,Team_ID,Comp_ID,Match_ID,"
                                   "Charge_Date,Hearing_Date) Values (:ID,:PlayerID,:TeamID,:CompID,:MatchID,"
                                   ":ChargeDate,:HearingDate)"));
    q.setParams({id, o.playerId, o.teamId, o.compId, o.matchId, o.chargeDate, o.hearingDate});
    q.execute();
    // The form gets the same transaction because the new row is not committed yet. An empty
    // callback gives 0, just like a cancelled form.
    return tribunalForm && tribunalForm(tr, id) ? id : 0;
}

int ReportOffence(db::Connection &conn, const TReportedOffence &o,
                  const std::function<bool(db::Transaction &, int)> &tribunalForm, QString *error)
{
    try {
        // Hand-built: the case commits only when the tribunal window kept it.
        db::Transaction tr(conn);
        db::TransactionGuard action(tr);
        const int id = ReportOffence(tr, o, tribunalForm);
        if (id > 0)
            action.commit();
        return id;  // 0: the guard rolls the case back
    } catch (const db::DbError &e) {
        // Set only on a database failure; a cancelled form also returns 0 but leaves the text
        // untouched.
        if (error)
            *error = e.message();
        return 0;
    }
}

} // namespace pennant::results
