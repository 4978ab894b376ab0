/*
 * Builds the candidate list of teams for a competition and enters the chosen ones in a single
 * database action. For each team the insert first finds another team competition it plays in, asks
 * about it, has the competition prepared, and then either brings back an earlier row in group -1
 * or adds a new one. The competition found at the start also decides what happens to player
 * registrations at the end, so it is carried through the whole pass. Statements are prepared once
 * before the loop and reused, with each result read out and closed before the next team.
 */
#include "competitions/InsertTeams.h"

#include <core/ErrorBox.h>
#include <fixtures/CompetitorNumbers.h>
#include <platform/db/DbError.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

#include <optional>

namespace pennant::competitions {

namespace {

// The team competition the team is a current competitor of: a current
// competition before an archived one, the latest start first; 0 when none.
int findTeamCompetition(db::Transaction &tr, int teamId)
{
    // Recstatus 1 sorts before 0, so an archived competition is returned only if no current one
    // exists. The group is not tested, so a competitor row in any group counts.
    db::Query q(tr, QStringLiteral("Select CompID from Competitors c1 join Comp c2 on c1.CompID=c2.Comp_ID\n"
                                   "where c1.Recstatus=1 and c2.Recstatus in (0,1) and c2.CompetitorType=1 and "
                                   "c1.CompetitorID=:TeamID\n"
                                   "order by c2.Recstatus DESC,c2.Start_Date DESC"));
    q.setParam(0, teamId);
    q.open();
    return q.eof() ? 0 : q.asInt(0);
}

// Statements of the registration copy, prepared once for the whole insert.
class RegistrationCopy
{
public:
    // Values are bound by position, in the order the names appear in the text. That is why the
    // team and the target competition occur under two names and are supplied twice; a change to
    // either statement must be matched in copy().
    RegistrationCopy(db::Transaction &tr, int targetCompId)
        : target_(targetCompId),
          revive_(tr, QStringLiteral(
                          "Update Regplay t set t.Recstatus=1 where t.Team_ID=:T and t.Comp_ID=:Target and "
                          "t.Player_ID in (Select r.Player_ID from Regplay r where r.Team_ID=:T2 and "
                          "(r.Comp_ID=:Src or r.Comp_ID=0))")),
          insert_(tr, QStringLiteral(
                          "Insert into Regplay (Player_ID,Team_ID,Comp_ID,PlayNo,PlayPos,Status,Is_Active,FinalsQual,"
                          "RecStatus,Finals) "
                          "Select r.Player_ID,r.Team_ID,cast(:Target as integer),max(r.PlayNo),max(r.PlayPos),max(r.Status),"
                          "'T',0,1,cast(:Finals as char(1)) from Regplay r where r.Team_ID=:T and (r.Comp_ID=:Src or r.Comp_ID=0) and not "
                          "exists (Select 1 from Regplay x where x.Player_ID=r.Player_ID and x.Team_ID=r.Team_ID and "
                          "x.Comp_ID=:Target2) group by r.Player_ID,r.Team_ID"))
    {
        // Copied registrations get Finals 'T' when the target's Finals_Quals is 0 or null, and 'F'
        // for any other value. The value is the same for every player, so it is read once here.
        finals_ = db::scalarInt(tr, QStringLiteral("Select Coalesce(Finals_Quals,0) from Comp where Comp_ID=:C"),
                                {targetCompId}) == 0
                      ? QStringLiteral("T")
                      : QStringLiteral("F");
    }

    // The team's registrations of Source (when IncludeSource) and outside
    // any competition, into the target competition.
    void copy(int teamId, int sourceCompId, bool includeSource)
    {
        // Without a source the value 0 makes both halves of the Comp_ID condition the same, which
        // leaves just the registrations outside any competition.
        const int source = includeSource ? sourceCompId : 0;
        // The two statements divide the players between them: the update makes current the rows
        // that already exist in the target, and the insert takes players with no row there,
        // whatever that row's Recstatus. Its grouping gives one row per player even when he is
        // registered both in the source and outside: PlayNo 7 and 9 become a single row with 9.
        revive_.setParams({teamId, target_, teamId, source});
        revive_.execute();
        insert_.setParams({target_, finals_, teamId, source, target_});
        insert_.execute();
    }

private:
    int target_;
    QString finals_;
    db::Query revive_;
    db::Query insert_;
};

} // namespace

// Language and status are written into the text, since a column name and a comparison cannot be
// bound as values; the two status texts and the competition are bound. A team whose competitor row
// is no longer current still appears in the list, and choosing it leads InsertTeams to revive that
// row.
TTeamList InsertTeamListSql(int compId, TTeamStatusFilter filter, const QString &language, const QString &currentText,
                            const QString &historicalText)
{
    QString status;
    switch (filter) {
    case TTeamStatusFilter::Current: status = QStringLiteral("=1"); break;
    case TTeamStatusFilter::Historical: status = QStringLiteral("=0"); break;
    case TTeamStatusFilter::All: status = QStringLiteral("in (0,1)"); break;
    }
    TTeamList list;
    // Each arg() works on its own fragment before the join, so the two %1 marks do not interfere
    // with each other.
    list.sql = QStringList{
        QStringLiteral("Select t.Team_ID,t.Name,c.Name as ClubName,t.Sex,t.TeamLevel,t.CustomTF1,t.CustomTF2,"
                       "t.CustomTF3"),
        QStringLiteral(",Case t.Recstatus when 0 then cast(:Historical as varchar(40)) when 1 then "
                       "cast(:CurrentText as varchar(40)) end Status,t.Team_Number"),
        QStringLiteral(",(Select list(Name) from comp c join competitors c1 on c.comp_id=c1.compid and c1.groupno "
                       "between -1 and 99 where Compstyle=1 and c.CompetitorType=1 and t.Team_ID=c1.CompetitorID) Competitions"),
        QStringLiteral(",Coalesce(c2.Name_%1,c2.Name) as TeamLevelName").arg(language),
        QStringLiteral("from teams t"),
        QStringLiteral("left outer join Clubs c on c.Club_ID=t.Club_ID and c.RecStatus in (0,1)"),
        QStringLiteral("left outer join codes c2 on c2.UniqueID=t.TeamLevel and c2.Recstatus=1"),
        QStringLiteral("where t.TeamisPlayer='F' and t.team_ID NOT in"),
        QStringLiteral("(Select CompetitorID from Competitors  where Recstatus=1 and CompID=:CompID)"),
        QStringLiteral("and t.Team_ID>0 and t.RecStatus %1 Order by t.Name").arg(status)}
                   .join(QLatin1Char('\n'));
    // Same order as in the text: the historical wording comes first because the Case tests
    // Recstatus 0 first.
    list.params = {historicalText, currentText, compId};
    return list;
}

std::optional<TTeamsRequired> TeamsRequired(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) -> std::optional<TTeamsRequired> {
        db::Query q(tr, QStringLiteral("Select Teams_Registered, Num_Teams from Comp where Comp_ID=:CompID"));
        q.setParams({compId});
        q.open();
        // No row means the competition does not exist, which the caller can tell apart from one
        // with zero teams.
        if (q.eof())
            return std::nullopt;
        return TTeamsRequired{q.asInt(0), q.asInt(1)};
    });
}

TInsertTeamsResult InsertTeams(db::Connection &conn, int compId, const QList<int> &teams, bool includePlayers)
{
    TInsertTeamsResult result;
    NamedAction(QStringLiteral("adding competitors"), conn, [&](db::Transaction &tr) {
            const QString compAbbreviation =
                db::scalar(tr, QStringLiteral("Select Abbreviation from Comp where Comp_ID=:C"), {compId})
                    .toString()
                    .trimmed();
            db::Query teamQuery(tr, QStringLiteral("Select t.Name,c.Abbreviation from Teams t left join Clubs c on "
                                                   "c.Club_ID=t.Club_ID where t.Team_ID=:T"));
            db::Query compName(tr, QStringLiteral("Select Name from Comp where Comp_ID=:C"));
            // Recstatus is deliberately absent from the condition: the count must find withdrawn
            // rows too, as those are the ones to revive.
            db::Query earlier(tr, QStringLiteral("Select count(*) from Competitors where CompID=:CID and "
                                                 "CompetitorID=:CpID and GroupNo=-1"));
            db::Query revive(tr, QStringLiteral("Update Competitors Set Recstatus=1 where CompID=:CID and "
                                                "CompetitorID=:CpID and GroupNo=-1"));
            db::Query reviveRegistrations(tr, QStringLiteral("Update Regplay Set Recstatus=1 where Comp_ID=:CID and "
                                                             "Team_ID=:TID"));
            db::Query add(tr, QStringLiteral("Insert into Competitors (CompID,CompetitorID,CompetitorNo,GroupNo,"
                                             "GroupCompetitorNo,Alternate_ID,RecStatus) values "
                                             "(:C,:T,:N,-1,-1,:A,1)"));
            // Stays empty when players are not wanted, so the registration statements are then not
            // prepared at all.
            std::optional<RegistrationCopy> registrations;
            if (includePlayers)
                registrations.emplace(tr, compId);
            for (int team : teams) {
                teamQuery.setParam(0, team);
                teamQuery.open();
                const QString teamName = teamQuery.eof() ? QString() : teamQuery.asString(0);
                const QString club = teamQuery.eof() ? QString() : teamQuery.asString(1).trimmed();
                teamQuery.close();
                // Read before this team's row is written; afterwards the target competition could
                // itself be the answer. The value serves three times: for the question, for
                // reviving registrations and as the source of the copy.
                const int other = findTeamCompetition(tr, team);
                if (other > 0) {
                    compName.setParam(0, other);
                    compName.open();
                    const QString otherName = compName.eof() ? QString() : compName.asString(0);
                    compName.close();
                    // Asked ahead of the preparation, so a team the user declines has not yet
                    // touched the competition's counts or numbers.
                    if (!ui::dialogs().confirm(
                            QStringLiteral("%1 is already in %2. Are you sure you wish to add them?").arg(teamName, otherName),
                            ui::Icon::Warning)) {
                        result.skipped << team;
                        continue;
                    }
                }
                const fixtures::TNewTeamPreparation prepared = fixtures::PrepareCompForNewTeam(tr, compId, team, true, true);
                if (prepared.Stopped) {
                    result.skipped << team;
                    continue;
                }
                earlier.setParams({compId, team});
                earlier.open();
                // A count always returns one row, so no end-of-data test is needed here.
                const bool hadRow = earlier.asInt(0) > 0;
                earlier.close();
                if (hadRow) {
                    revive.setParams({compId, team});
                    revive.execute();
                    // Its old number may have gone to another team meanwhile.
                    fixtures::SettleCompetitorNumber(tr, compId, team, -1);
                    // A team that plays elsewhere keeps its old registrations here as they are.
                    // This path ignores includePlayers and copies nothing.
                    if (other == 0) {
                        reviveRegistrations.setParams({compId, team});
                        reviveRegistrations.execute();
                    }
                    result.reactivated << team;
                    continue;
                }
                // A negative team number is stored as 0. Alternate_ID joins the club's and the
                // competition's abbreviations and is cut to 20 characters: an 18-character club
                // leaves room for the first two of the competition. The row goes into group -1,
                // where the earlier-row check will find it if the team is entered again.
                add.setParams({compId, team, std::max(0, prepared.TeamNumber), (club + compAbbreviation).left(20)});
                add.execute();
                // With no other competition the source is left out and just the registrations
                // outside any competition come in.
                if (registrations)
                    registrations->copy(team, other, other > 0);
                result.inserted << team;
            }
        });
    return result;
}

} // namespace pennant::competitions
