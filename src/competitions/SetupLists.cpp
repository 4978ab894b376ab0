/*
 * Builds the select texts behind the lists of venues, exception dates, round descriptors, teams,
 * voting systems and grades, and carries out the changes made from them. Recstatus runs through it
 * all: 1 is current, 0 archived and -1 deleted. Venues, teams and grades are deleted by setting
 * -1, while exception dates, round descriptors and voting systems lose their rows. Each change
 * runs in one db::inAction, so its updates stand or fall together. Refusals are raised as
 * EPYCException, except for venues, where the refusal is returned as text.
 */
#include "competitions/SetupLists.h"
#include "core/CompetitionEntrants.h"
#include "core/Language.h"

#include <core/EPYCException.h>
#include <core/Terminology.h>
#include <platform/db/Statements.h>

namespace pennant::competitions {

// --- venues -------------------------------------------------------------------------

QString VenueListStatement(const QString &languageSuffix)
{
    // A top-level venue is its own parent (ParentID = Ground_ID), which is why the sub-venue count
    // has to leave out the venue itself. The language code becomes part of a column name, which a
    // parameter cannot supply, and Coalesce falls back to the plain Name where the translation is
    // null.
    return QStringLiteral("Select g.*,Coalesce(c.Name_%1,c.Name) as VenueType,(Select Count(*) from grounds g2 where "
                          "g2.ParentID=g.Ground_ID and g.Ground_ID<>g2.Ground_ID) SubVenues from Grounds g Left outer "
                          "Join Codes c on C.UniqueID=g.Venue_Type_ID Where g.ParentID=g.Ground_ID and g.RecStatus=1 "
                          "order by g.Name ASC")
        .arg(LanguageCode(languageSuffix));
}

QString SubVenueListStatement()
{
    // Sub-venues are the rows whose parent is another ground. For them Car_Park_Spaces is read as
    // the venue number and also sorts them within their parent. The inner join to g2 leaves out a
    // row whose parent does not exist.
    return QStringLiteral("Select g.Ground_ID,g.ParentID,g.Name,g.Abbreviation,c.Name as LevelName,c2.Name as VenueType,"
                          "c.Codeid as SubVenueLevelNo,g.Car_Park_Spaces as VenueNo,g.OnlineID from Grounds g join "
                          "Grounds g2 on g.ParentID=g2.Ground_ID left outer join codes c on g.SubVenueLevel=c.UniqueID "
                          "left outer join codes c2 on g.Venue_Type_ID=c2.UniqueID where g.Ground_ID<>g.ParentID and "
                          "g.Recstatus=1 order by g.ParentID,g.Car_Park_Spaces");
}

// An empty result means that no match stands in the way. DeleteVenue does not repeat this test, so
// a caller has to ask here first.
QString VenueDeletionRefusal(db::Connection &conn, int groundId)
{
    // The one text serves both counts: Recstatus 1 for current matches and 0 for historical ones.
    // Deleted matches (-1) are in neither count and do not block the deletion.
    const QString sql = QStringLiteral("Select Count(Match_ID) from Matches where Ground_ID=? and Recstatus=%1");
    const int current = db::scalarInt(conn, sql.arg(1), {groundId});
    const int historical = db::scalarInt(conn, sql.arg(0), {groundId});
    if (current <= 0 && historical <= 0)
        return {};
    QString text;
    // Three current and two historical matches give "This venue is currently used for 3 games and
    // 2 historical games, it cannot be deleted."; with no current match only the historical count
    // is named.
    if (current > 0) {
        text = QStringLiteral("This venue is currently used for %1 games").arg(current);
        if (historical > 0)
            text += QStringLiteral(" and %1 historical games").arg(historical);
    } else {
        text = QStringLiteral("This venue is currently used for %1 historical games").arg(historical);
    }
    return text + QStringLiteral(", ") + QStringLiteral("it cannot be deleted.");
}

void DeleteVenue(db::Connection &conn, int groundId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // Matching on ParentID reaches the venue and all its sub-venues in one update, as a
        // top-level venue is its own parent. The id must therefore be that of a top-level venue: a
        // sub-venue's row holds its parent's id there and would not match.
        db::exec(tr, QStringLiteral("Update Grounds Set ShowinFixtureGrid='F',Recstatus=-1 where ParentID=?"),
                 {groundId});
        db::exec(tr, QStringLiteral("Update Officials Set IsActive='F',Recstatus=-1 Where EntityType=5 and EntityID=?"),
                 {groundId});
    });
}

// --- exception dates ------------------------------------------------------------------

QString ExceptionDateStatement()
{
    // EXTRACT(WEEKDAY) counts from Sunday = 0, as the list shows the day.
    return QStringLiteral("Select e.Exception_Date,e.Comp_ID,e.Reason,Extract(Weekday from e.Exception_Date) as "
                          "DayofWeek,Case e.Comp_ID when 0 then Cast(:AllText as Varchar(60)) else c.Name end CompName "
                          "from Exdate e left outer join Comp c on e.Comp_ID=c.Comp_ID Where e.Exception_Date>=:ExDate "
                          "order by e.Exception_Date");
}

QDate ExceptionDatesStartDate(db::Connection &conn, const QDate &today)
{
    // Only current matches count, whatever the status of their competition, and a match dated
    // 1899-12-30 or earlier is treated as having no date.
    const QString sql = QStringLiteral("Select Min(Match_Date) from Matches m join comp c on m.Comp_ID=c.Comp_ID and "
                                       "c.RecStatus=? where m.Recstatus=1 and m.Match_Date is not Null and m.Match_Date "
                                       ">'1899-12-30'");
    // Current competitions go first and archived ones are asked only if those have no dated match,
    // so an older date in an archived competition does not win over a current one.
    for (int status : {1, 0}) {
        const QVariant d = db::readOnly(conn, [&](db::Transaction &tr) { return db::scalar(tr, sql, {status}); });
        // Min over no rows still returns one row holding null, so the value must also be tested as
        // a date before it ends the search.
        if (d.isValid() && d.toDate().isValid())
            return d.toDate();
    }
    return today;
}

void DeleteExceptionDate(db::Connection &conn, const QDate &date, int compId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // Date and competition together pick the entry. Competition 0 removes only the entry that
        // the list shows for all competitions; entries of single competitions on the same date
        // remain.
        db::exec(tr, QStringLiteral("delete from Exdate where Exception_Date=? and Comp_ID=?"), {date, compId});
    });
}

// --- round descriptors --------------------------------------------------------------------

QString RoundDescriptorStatement(int compId)
{
    // The outer join keeps descriptors whose group has no row in compgroups; their GroupName is
    // null.
    QString sql = QStringLiteral("Select r.CompID,r.GroupNo,r.Abbrev,r.RoundNo,r.RoundName,c.Name as CompName,"
                                 "g.GroupName from RoundDesc r join comp c on c.Comp_ID=r.CompID left outer join "
                                 "compgroups g on r.CompID=g.CompID and r.GroupNo=g.GroupNo");
    // Competition 0 means no restriction, so the descriptors of every competition are listed.
    if (compId != 0)
        sql += QStringLiteral(" Where r.CompID=%1").arg(compId);
    // The numbers are column positions: CompName, GroupNo, RoundNo. Moving a column in the select
    // changes the sort without any error.
    return sql + QStringLiteral(" Order by 6,2,4");
}

QString RoundDescriptorCompetitionsStatement()
{
    // RDB$DATABASE is Firebird's one-row system table and yields the extra entry with id 0. The
    // cast gives the parameter a type. The entry is sorted by its text among the competition
    // names, so it need not come first.
    return QStringLiteral("Select Comp_ID,Name from Comp where Started='T' Union Select 0 as Comp_ID,"
                          "Cast(:AllText as Varchar(60)) from RDB$DATABASE Order By 2");
}

TRoundDescKey ProposeRoundDescriptor(db::Connection &conn, int compId)
{
    // For competition 0 the key goes back with its default group and round, as there is no single
    // competition to number within.
    TRoundDescKey key;
    key.compId = compId;
    if (compId == 0)
        return key;
    // Proposes the round after the last one described in the highest group. With groups up to 2
    // and rounds 1 to 5 described in group 2, the result is group 2, round 6; a group without
    // descriptors starts at round 1. Nothing is stored here.
    key.groupNo = db::scalarInt(conn, QStringLiteral("Select Max(GroupNo) from CompGroups where CompID=?"), {compId});
    key.roundNo = db::scalarInt(conn, QStringLiteral("Select Max(RoundNo) from RoundDesc where CompID=? and GroupNo=?"),
                                {compId, key.groupNo})
                  + 1;
    return key;
}

void DeleteRoundDescriptor(db::Connection &conn, const TRoundDescKey &key)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // The values are bound by position, so their order must follow the text: competition,
        // round, group.
        db::exec(tr, QStringLiteral("delete from RoundDesc Where CompID=? and RoundNo=? and GroupNo=?"),
                 {key.compId, key.roundNo, key.groupNo});
    });
}

// --- teams ----------------------------------------------------------------------------------

QString TeamListStatement(int filter, bool current)
{
    // The status filters different things by branch: the competitor row in the selects built on
    // Competitors, and the team itself in the other two.
    const int status = current ? 1 : 0;
    // A template with two markers: %1 takes an extra condition on the competition and %2 the
    // Recstatus of the entry. It yields one row per Competitors row, so a team entered in two
    // competitions is listed twice.
    const QString competitors = QStringLiteral(
        "Select t.Team_ID,t.Name as Team_Name,c3.Name as Club_Name,c2.Name as Competition_Name,c3.Club_ID,"
        "c2.Compstyle,c2.Comp_ID ,c1.CompID,c1.CompetitorID,c1.GroupNo,c1.Alternate_ID,c1.COMPETITORNO,"
        "c1.GROUPCOMPETITORNO,c1.TOURNFINPOS,c1.SEEDNO,c1.ONLINEID,t.RECSTATUS,t.Ground_ID,v.VenueName as HomeGround "
        "from Competitors c1 JOIN Teams t ON (T.Team_ID = C1.CompetitorID) and t.Recstatus in (0,1) JOIN Comp c2 ON "
        "(c1.CompID = C2.Comp_ID) and ") + EntrantsAreTeamsSql(QStringLiteral("c2.Comp_ID")) + QStringLiteral(
        "%1 LEFT outer Join Clubs c3 on (c3.Club_ID=t.Club_ID) Left outer join grounds v on "
        "t.Ground_ID=v.Ground_ID WHERE c1.GroupNo<100 and c1.Recstatus>=0 and c1.Recstatus=%2");
    QString sql;
    // A filter above 0 is a competition id, so the named filters have to stay at 0 or below, or
    // this branch would take them. The first arg fills %1 with nothing and the second puts the
    // status into %2.
    if (filter > 0) {
        sql = competitors.arg(QString()).arg(status) + QStringLiteral(" and c1.CompID = %1").arg(filter);
    } else if (filter == TeamsInCurrentComps) {
        sql = competitors.arg(QStringLiteral(" and c2.Recstatus=1")).arg(status);
    } else if (filter == AllTeams) {
        // The competition comes from the team's own Comp_ID and not from Competitors. The
        // Recstatus tests on competition and club sit in the joins, so a team whose club or
        // competition is deleted is still listed, with those names null.
        sql = QStringLiteral("SELECT t.Team_ID,t.Name as Team_Name,c3.Name as Club_Name,c2.Name as Competition_Name,"
                             "c3.Club_ID,c2.CompStyle,c2.Comp_ID ,c2.Comp_ID as CompID,t.Team_ID as CompetitorID,Null as "
                             "GroupNo,'' as Alternate_ID,t.Team_Number as COMPETITORNO,0 as GROUPCOMPETITORNO,0 as "
                             "TOURNFINPOS,0 as SEEDNO,0 as ONLINEID,t.RECSTATUS,t.Ground_ID,v.VenueName as HomeGround "
                             "from Teams t LEFT OUTER JOIN Comp c2 ON t.Comp_ID = C2.Comp_ID and c2.Recstatus in (0,1) "
                             "LEFT OUTER JOIN Clubs c3 ON c3.Club_ID=T.Club_ID and c3.Recstatus in (0,1)  Left outer "
                             "join grounds v on t.Ground_ID=v.Ground_ID WHERE T.Team_ID>0 and t.Recstatus=%1")
                  .arg(status);
    } else {
        // Lists teams without a current entry in a team competition. TeamsNotInCurrentComps looks
        // at current competitions only, and any other filter that gets here at archived ones too.
        // The arg calls bind to the last literal alone, so its %1 and %2 are numbered separately
        // from the text before it.
        sql = QStringLiteral("SELECT t.Team_ID,t.Name as Team_Name,c3.Name as Club_Name,Cast(:NO_COMPETITION as "
                             "Varchar(50)) "
                             "Competition_Name,c3.Club_ID,Cast(1 as Integer) CompStyle,0 as Comp_ID ,Null as CompID,Null "
                             "as CompetitorID,Null as GroupNo,Cast('' as Varchar(20)) Alternate_ID,null as CompetitorNo,"
                             "Null as GroupCompetitorNo,Null as TournFinPos,Null as SeedNo,t.RecStatus,t.Ground_ID,"
                             "v.VenueName as HomeGround from Teams t left outer join clubs c3 on c3.Club_ID=t.Club_ID and "
                             "c3.Recstatus in (0,1) Left outer join grounds v on t.Ground_ID=v.Ground_ID where "
                             "t.Team_ID>0 and Not Exists (Select CompetitorID from Competitors where Recstatus=1 and "
                             "CompetitorID=t.Team_ID and CompID in (Select Comp_ID from Comp where ") +
                  EntrantsAreTeamsSql(QStringLiteral("Comp_ID")) +
                  QStringLiteral(" and Recstatus%1 )) and t.Recstatus=%2")
                  .arg(filter == TeamsNotInCurrentComps ? QStringLiteral("=1") : QStringLiteral(" in (0,1)"))
                  .arg(status);
    }
    // Position 2 is Team_Name in each of the selects above and must stay there for the sort to
    // hold.
    return sql + QStringLiteral("\nOrder by 2");
}

void SetTeamListStatement(db::DataSet &list, int filter, bool current, const QString &noCompetition)
{
    const QString sql = TeamListStatement(filter, current);
    list.setSelectSql(sql);
    list.clearParams();
    // Only the select of teams without a competition has this parameter, so the text itself
    // decides whether to set it. Parameters of the statement used before are cleared first.
    if (sql.contains(QLatin1String(":NO_COMPETITION")))
        list.setParam(QStringLiteral("NO_COMPETITION"), noCompetition);
}

QString TeamCompetitionsStatement(bool current)
{
    return QStringLiteral("Select Comp_ID,Name,Started,Finals_Drawn_Up,Teams_Registered,Num_Teams from Comp where ") +
           EntrantsAreTeamsSql(QStringLiteral("Comp_ID")) + QStringLiteral(" and RecStatus=%1").arg(current ? 1 : 0);
}

void RemoveTeamFromCompetition(db::Connection &conn, int compId, int teamId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // Started is read inside the transaction, before any update, so a refusal leaves the
        // count, the registrations and the entry as they were. Trimming and upper case let a
        // padded or lower-case value match too.
        const QString started = db::scalar(tr, QStringLiteral("select Started from Comp where Comp_ID=?"), {compId})
                                    .toString()
                                    .trimmed()
                                    .toUpper();
        if (started == QLatin1String("T"))
            throw EPYCException(ApplyTerminology(QStringLiteral(
                "This competition has a fixture drawn up, you cannot delete a team. You must use regrading to remove "
                "a team at this point.")));
        // The count is lowered without checking that the team is entered, so a caller must pass a
        // team that currently is, and only once.
        db::exec(tr, QStringLiteral("Update Comp Set Teams_Registered=Teams_Registered-1 where Comp_ID=?"), {compId});
        db::exec(tr, QStringLiteral("Update Teams t Set t.Comp_ID=0 where t.team_ID=?"), {teamId});
        db::exec(tr, QStringLiteral("Update RegPlay Set Recstatus=-1 Where Comp_ID=? and Team_ID=?"), {compId, teamId});
        // The entry is marked and not deleted; a row with Recstatus -1 is what enterPlayerTeam
        // looks for when it brings a removed team back. Rows with GroupNo 100 or above are left as
        // they are.
        db::exec(
            tr, QStringLiteral("Update Competitors Set Recstatus=-1 where CompID=? and CompetitorID=? and GroupNo<100"),
            {compId, teamId});
    });
}

bool TeamHasMatches(db::Connection &conn, int teamId)
{
    // Counts matches on either side, current or archived, in current or archived competitions; a
    // deleted match or competition does not hold the team. The id is bound twice, once for each
    // side.
    return db::scalarInt(conn,
                         QStringLiteral("Select count(*) from Matches m join Comp c on c.Comp_ID=m.Comp_ID and "
                                        "c.RecStatus>=0 where m.RecStatus>=0 and (m.Team_1=? or m.Team_2=?)"),
                         {teamId, teamId})
           > 0;
}

bool TeamHasArchiveRecords(db::Connection &conn, int teamId)
{
    // Looks for entries that are still current in a competition that is itself archived, and only
    // where CompetitorType is 1.
    return db::scalarInt(
               conn,
               QStringLiteral("Select Count(CompetitorID) from Competitors a Join comp c on (a.CompID=c.Comp_ID) "
                              "and (c.CompetitorType=1) and c.Recstatus=0 where a.Recstatus=1 and a.CompetitorID=?"),
               {teamId}) > 0;
}

void DeleteTeam(db::Connection &conn, int teamId)
{
    // Both tests come before the transaction, so a refusal writes nothing. The match test is
    // first, so a team that fails both gets the message about matches.
    if (TeamHasMatches(conn, teamId))
        throw EPYCException(ApplyTerminology(QStringLiteral("This team is currently fixtured in matches. You may not "
                                                            "delete the team until you have removed the team from "
                                                            "these matches.")));
    if (TeamHasArchiveRecords(conn, teamId))
        throw EPYCException(ApplyTerminology(QStringLiteral("This team has archive records. You must archive it "
                                                            "rather than delete it.")));
    db::inAction(conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Update Teams Set Recstatus=-1 where Team_ID=?"), {teamId});
        db::exec(tr, QStringLiteral("Update Officials Set Recstatus=-1 where EntityType=3 and EntityID=?"), {teamId});
    });
}

void ArchiveTeams(db::Connection &conn, const QList<int> &teamIds)
{
    // The whole list is one transaction: if one team fails, the teams before it are not archived
    // either.
    db::inAction(conn, [&](db::Transaction &tr) {
        for (int id : teamIds) {
            db::exec(tr, QStringLiteral("Update Teams Set Recstatus=0 where Team_ID=?"), {id});
            // Only current registrations are archived: deleted ones stay deleted.
            db::exec(tr, QStringLiteral("Update Regplay Set Recstatus=0 where Team_ID=? and Recstatus=1"), {id});
            // The condition on CompetitorType limits the change to competitions of type 1, so a
            // row elsewhere that happens to hold the same number as CompetitorID is not archived
            // with the team.
            db::exec(tr, QStringLiteral("Update Competitors Set Recstatus=0 where CompetitorID=? and CompID in (Select "
                                        "Comp_ID from Comp where CompetitorType=1)"),
                     {id});
        }
    });
}

void UnarchiveTeams(db::Connection &conn, const QList<int> &teamIds)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        for (int id : teamIds) {
            // The test for Recstatus 0 lets only archived rows return; without it a deleted team
            // or registration (-1) would become current.
            db::exec(tr, QStringLiteral("Update Teams Set Recstatus=1 where Team_ID=? and Recstatus=0"), {id});
            db::exec(tr, QStringLiteral("Update Regplay Set Recstatus=1 where Team_ID=? and Recstatus=0"), {id});
        }
    });
}

// --- voting systems --------------------------------------------------------------------------

QString ArchivedTeamsStatement()
{
    // The club's Recstatus is tested in the join and not in the where clause, so an archived team
    // of a deleted club is still listed, with ClubName null.
    return QStringLiteral("select a.Name,c.Name as ClubName,a.Team_ID,a.TeamLevel,a.Sex from teams a left "
                          "outer join clubs c on a.Club_ID=c.Club_ID and c.Recstatus in (0,1) where "
                          "a.RecStatus=0 order by 1 ASC");
}

void NameTeam(db::Connection &conn, int teamId, const QString &name)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // Ladder_Name is overwritten along with Name, so a ladder name that differed from the
        // team's name is lost.
        db::exec(tr, QStringLiteral("Update Teams Set Name=?,Ladder_Name=? where Team_ID=?"), {name, name, teamId});
    });
}

QString VotingSystemListStatement()
{
    return QStringLiteral("select * from VOTESYS order by ID ASC");
}

QString VotingSystemStatement()
{
    return QStringLiteral("select * from VOTESYS where ID=:ID");
}

int VotingSystemUseCount(db::Connection &conn, int id)
{
    // A competition that uses the system in both fields counts once. Archived competitions count,
    // deleted ones do not.
    return db::scalarInt(conn,
                         QStringLiteral("Select count(*) from Comp where RecStatus>=0 and (Voting_System_ID=? or "
                                        "Sponsor_Vote_System_ID=?)"),
                         {id, id});
}

void DeleteVotingSystem(db::Connection &conn, int id)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // The uses are counted again inside the deleting transaction and not taken from an earlier
        // VotingSystemUseCount, which may be out of date by now. The exception leaves the row in
        // place.
        const int uses =
            db::scalarInt(tr,
                          QStringLiteral("Select count(*) from Comp where RecStatus>=0 and (Voting_System_ID=? "
                                         "or Sponsor_Vote_System_ID=?)"),
                          {id, id});
        if (uses > 0)
            throw EPYCException(ApplyTerminology(
                QStringLiteral("This voting system is used by %1 competition(s), it cannot be deleted.").arg(uses)));
        db::exec(tr, QStringLiteral("delete from VoteSys where ID=?"), {id});
    });
}

// --- grades ---------------------------------------------------------------------------------------

QString GradeListStatement()
{
    // The tests on the code are part of the outer join, so a grade whose level has no current code
    // of that type is still listed, with Levelname null.
    return QStringLiteral("Select g.Grade_ID,g.Name,g.Short_Name,g.Division,g.LevelNo,g.MatchDuration,g.LoyaltyPts,"
                          "g.UmpirePayRate,c.Name as Levelname from Grades g Left outer Join Codes c on c.Recstatus=1 "
                          "and g.LevelNo=c.UniqueID and c.CodeType=-21 where g.Recstatus=1 order by g.Name ASC");
}

void DeleteGrade(db::Connection &conn, int gradeId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // The row stays in the table, so records that refer to the grade still find it, but
        // GradeListStatement no longer shows it.
        db::exec(tr, QStringLiteral("Update Grades Set RecStatus=-1 where Grade_ID=?"), {gradeId});
    });
}

} // namespace pennant::competitions
