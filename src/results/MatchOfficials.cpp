/*
 * Lists the officials of a match and of its two sides, deletes a match official and copies a
 * side's registered officials into the match. The datasets are read-only views; both changes go
 * through separate statements in a named transaction on conn_, after which the affected list is
 * read again. Both open methods set matchId_, and the delete and the add write to the match it
 * holds, so a list has to be opened before its rows can be changed. Sides are 1 and 2 for callers
 * and 0 and 1 in the arrays.
 */
#include "results/MatchOfficials.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/Rights.h"

#include <platform/db/Query.h>
#include <platform/db/Refresh.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

namespace pennant::results {

// The datasets read in their own read-only committed transactions, so a change made through conn_
// shows up in them only after a refresh.
TMatchOfficials::TMatchOfficials(db::Connection &conn)
    : Officials(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn)
{
    Officials.setName(QStringLiteral("FIBOfficialsQuery"));
    Officials.setUpdateMode(db::UpdateMode::ReadOnly);
    for (int s = 0; s < 2; ++s) {
        inMatch_[size_t(s)] = std::make_unique<db::DataSet>(conn, db::TransactionOptions::readOnlyCommitted());
        registered_[size_t(s)] = std::make_unique<db::DataSet>(conn, db::TransactionOptions::readOnlyCommitted());
        inMatch_[size_t(s)]->setName(QStringLiteral("FIBTeam%1OfficialsQuery").arg(s + 1));
        registered_[size_t(s)]->setName(QStringLiteral("FIBTeam%1OfficialListQuery").arg(s + 1));
        inMatch_[size_t(s)]->setUpdateMode(db::UpdateMode::ReadOnly);
        registered_[size_t(s)]->setUpdateMode(db::UpdateMode::ReadOnly);
    }
}

void TMatchOfficials::OpenMatchOfficials(int matchId)
{
    // While the list is open, a call with the match already in matchId_ keeps the rows and the
    // current position; RefreshMatchOfficials is the way to read them again.
    if (Officials.isOpen() && matchId == matchId_)
        return;
    matchId_ = matchId;
    const QString lang = InterfaceLanguageCode();
    Officials.close();
    // Both halves of the union must deliver the same columns in the same types, hence the casts
    // and the null PayRate in the second half. UmpireStyle chooses the source of the name: 1 a
    // member, 2 a team, 3 a club. The position name falls back from the language column to Name
    // and then to the None text. The language code goes into the text because a column name cannot
    // be a parameter; arg fills every %1. Sorting is by source, then style, then umpire number.
    Officials.setSelectSql(
        QStringLiteral(
            "Select 1 as Source,0 as OfficialID,m.UmpireStyle,m.UmpireNo,m.UmpireID,m.TeamID,m.ClubID,m.UmpireType,"
            "m.PayRate,Cast(Case m.UmpireStyle when 1 then Coalesce(p.First_name||' '||p.Surname,p.Surname) when 2 "
            "then t.Name when 3 then c.Name end as Varchar(120)) UmpName,Cast(Case m.UmpireStyle when 1 then Cast(:Ind as "
            "Varchar(30)) when 2 then Cast(:Team as Varchar(30)) when 3 then Cast(:Club as Varchar(30)) end as "
            "Varchar(30)) UmpStyle,Cast(Coalesce(c2.Name_%1,c2.Name,Cast(:None as Varchar(60))) as Varchar(60)) as "
            "UmpType from MatchUmpires m left outer join Playraw p on p.Player_ID=m.UmpireID left "
            "outer join Teams t on t.Team_ID=m.TeamID left outer join Clubs c on c.Club_ID=m.ClubID left outer join "
            "Codes c2 on m.Umpiretype=c2.UniqueID and c2.Codetype=-17 and c2.RecStatus=1 where m.MatchID=:MatchID "
            "Union All Select 2,o.OfficialID,1,0,o.PlayerID,0,0,o.TypeID,Cast(null as Numeric(18,4)),"
            "Cast(Coalesce(p.First_name||' '||p.Surname,p.Surname) as Varchar(120)),Cast(:Ind as Varchar(30)),"
            "Cast(Coalesce(c2.Name_%1,c2.Name,Cast(:None as Varchar(60))) as Varchar(60)) from Officials o left outer join Playraw p on "
            "p.Player_ID=o.PlayerID left outer join Codes c2 on o.TypeID=c2.UniqueID and c2.RecStatus=1 where "
            "o.EntityType=6 and o.EntityID=:MatchID and o.Recstatus=1 order by 1,3,4")
            .arg(lang));
    Officials.setParam(QStringLiteral("Ind"), ui::applyTerminology(QStringLiteral("Individual")));
    Officials.setParam(QStringLiteral("Team"), ui::applyTerminology(QStringLiteral("Team")));
    Officials.setParam(QStringLiteral("Club"), ui::applyTerminology(QStringLiteral("Club")));
    Officials.setParam(QStringLiteral("None"), ui::applyTerminology(QStringLiteral("None")));
    Officials.setParam(QStringLiteral("MatchID"), matchId);
    Officials.open();
}

void TMatchOfficials::RefreshMatchOfficials()
{
    if (!Officials.isOpen())
        return;
    // The rows have no key of their own: the same position is current again.
    const int keep = Officials.recNo();
    // The position has to be taken before this call, since reading the rows again may move it.
    RefreshDataSet(Officials, false);
    // When the last of 5 rows has been deleted, keep is 5 and the count 4, so the position stays
    // where the refresh put it.
    if (keep > 0 && keep <= Officials.recordCount())
        Officials.setRecNo(keep);
}

// Checks the delete right before anything else, so a user without it is never asked to confirm.
// The table to delete from follows from the SOURCE of the current row.
bool TMatchOfficials::DeleteMatchOfficial()
{
    CheckWrite(NoArea, wkDelete);
    if (!Officials.isOpen() || Officials.recNo() < 1)
        return false;
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to delete %1 from the position %2?")
                                   .arg(Officials.value(QStringLiteral("UMPNAME")).toString(),
                                        Officials.value(QStringLiteral("UMPTYPE")).toString())))
        return false;
    try {
        // The key values are read from the current row while the transaction runs, so the list
        // must not be refreshed or moved before it ends.
        NamedAction(EveryFailureIn(QStringLiteral("deleting official")), conn_, [&](db::Transaction &tr) {
            // A row of source 2 has an id of its own in Officials. An allocation has none (the
            // list shows 0), so it is found by match, style and number.
            if (Officials.value(QStringLiteral("SOURCE")).toInt() == 2) {
                db::Query q(tr, QStringLiteral("Delete from Officials where OfficialID=:ID"));
                q.setParam(0, Officials.value(QStringLiteral("OFFICIALID")));
                q.execute();
            } else {
                db::Query q(tr, QStringLiteral("Delete from MatchUmpires where MatchID=:M and UmpireStyle=:S and "
                                               "UmpireNo=:N"));
                q.setParams({matchId_, Officials.value(QStringLiteral("UMPIRESTYLE")),
                             Officials.value(QStringLiteral("UMPIRENO"))});
                q.execute();
            }
        });
    } catch (...) {
        // The list shows what is stored, whatever happened.
        RefreshMatchOfficials();
        throw;
    }
    RefreshMatchOfficials();
    return true;
}

// Unlike OpenMatchOfficials this closes and reads all four lists again on each call, even for the
// same match and teams.
void TMatchOfficials::OpenTeamOfficials(int matchId, int team1, int team2)
{
    matchId_ = matchId;
    teams_ = {team1, team2};
    const QString lang = InterfaceLanguageCode();
    for (int s = 0; s < 2; ++s) {
        db::DataSet &m = *inMatch_[size_t(s)];
        m.close();
        // The inner joins leave out an official whose member record is gone or whose position code
        // is no longer current. Joining a null first name gives null in SQL, so Coalesce then
        // shows the surname alone.
        m.setSelectSql(QStringLiteral("Select Coalesce(p.Surname||', '||p.First_Name,p.Surname) as Official,p.Surname,"
                                      "p.First_name,Coalesce(c.Name_%1,c.Name) as OfficialPosition,g.* from "
                                      "GameOfficials g join playraw p on g.PlayerID=p.Player_ID join Codes c on "
                                      "g.OfficialPosn=c.UniqueID and c.Recstatus=1 where g.TeamID=:TeamID and "
                                      "g.MatchID=:Matchid Order by 1")
                           .arg(lang));
        m.setParam(QStringLiteral("TeamID"), teams_[size_t(s)]);
        m.setParam(QStringLiteral("Matchid"), matchId);
        m.open();
        db::DataSet &r = *registered_[size_t(s)];
        r.close();
        // The same name and position columns as above, but from the team's current registrations.
        // AddSelectedOfficials takes PLAYERID and TYPEID from these rows, which o.* supplies.
        r.setSelectSql(QStringLiteral("Select Coalesce(p.Surname||', '||p.First_Name,p.Surname) as Official,p.Surname,"
                                      "p.First_name,Coalesce(c.Name_%1,c.Name) as OfficialPosition,o.* from Officials "
                                      "o join playraw p on o.PlayerID=p.Player_ID join Codes c on o.TypeID=c.UniqueID "
                                      "and c.Recstatus=1 where o.EntityType=3 and o.Recstatus=1 and "
                                      "o.EntityID=:TeamID Order by 1")
                           .arg(lang));
        r.setParam(QStringLiteral("TeamID"), teams_[size_t(s)]);
        r.open();
    }
}

// Rows index the side's registered list as it is loaded now, so OpenTeamOfficials must have run
// and the list must not be reloaded between selection and call. All inserts share one transaction:
// if one fails, none is kept.
int TMatchOfficials::AddSelectedOfficials(int side, const QList<int> &rows)
{
    if (side < 1 || side > 2)
        return 0;
    db::DataSet &list = teamOfficialList(side);
    const int team = teams_[size_t(side - 1)];
    const auto add = [&](db::Transaction &tr) {
        int added = 0;
        // This check and the insert below name their parameters in the same order (match, player,
        // team, position), so one key list serves both.
        db::Query there(tr, QStringLiteral("Select count(*) from GameOfficials where MatchID=:M and PlayerID=:P and "
                                           "TeamID=:T and OfficialPosn=:O"));
        db::Query ins(tr, QStringLiteral("Insert into GameOfficials (MatchID,PlayerID,TeamID,OfficialPosn) values "
                                         "(:M,:P,:T,:O)"));
        const int p = list.fieldIndex(QStringLiteral("PLAYERID")), t = list.fieldIndex(QStringLiteral("TYPEID"));
        for (int r : rows) {
            // A row number outside the list is passed over silently and does not count as added.
            if (r < 0 || r >= list.recordCount())
                continue;
            const QVariantList key{matchId_, list.value(r, p), team, list.value(r, t)};
            there.setParams(key);
            there.open();
            // Select count(*) returns one row even when nothing matches, so no end-of-data test is
            // needed. The check runs in the inserting transaction and sees its earlier inserts:
            // rows {2, 2} add one official, not two.
            const bool exists = there.asInt(0) > 0;
            there.close();
            if (exists)
                continue;
            ins.setParams(key);
            ins.execute();
            ++added;
        }
        return added;
    };
    int added = 0;
    try {
        // The count is assigned only when the transaction succeeds.
        added = NamedAction(EveryFailureIn(QStringLiteral("updating team %1 official data").arg(side)), conn_, add);
    } catch (...) {
        // The side's officials show what is stored, whatever happened.
        RefreshDataSet(matchTeamOfficials(side), false);
        throw;
    }
    RefreshDataSet(matchTeamOfficials(side), false);
    return added;
}

} // namespace pennant::results
