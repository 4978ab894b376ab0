/*
 * Does the database work of the team window: it enters a new team in a competition, registers its
 * players and takes them off, and builds the selects the window runs. JoinCompetition reads the
 * competition through ReadTeamCompetition, asks its questions and then writes the counts. The
 * functions that take a Transaction leave the commit to the caller, and their Connection overloads
 * wrap them in a transaction of their own. No state is kept between calls. The functions that only
 * return SQL text expect the caller to bind the parameters named in it.
 */
#include "organisation/TeamEntry.h"
#include "core/CompetitionEntrants.h"

#include "fixtures/FixtureQueries.h"
#include "organisation/SystemCodes.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/dialogs/Dialogs.h>

namespace pennant::organisation {

// The row is read by column name, so the order of the columns behind the Select * does not matter.
// A null count or id becomes 0, because toInt of a null QVariant gives 0; Sex and DefStartTime
// stay QVariant so that the caller can still tell null from a value.
std::optional<TTeamCompetition> ReadTeamCompetition(db::Transaction &tr, int compId)
{
    db::Query q(tr, QStringLiteral("Select * From Comp d where d.Comp_ID=:CompID"));
    q.setParam(0, compId);
    q.open();
    if (q.eof())
        return std::nullopt;
    auto v = [&](const char *name) { return q.asVariant(q.fieldIndex(QString::fromLatin1(name))); };
    TTeamCompetition c;
    c.CompID = compId;
    c.Name = v("NAME").toString();
    c.Abbreviation = v("ABBREVIATION").toString();
    c.Sex = v("SEX");
    c.DefStartTime = v("DEF_START_TIME");
    c.SportID = v("SPORT_ID").toInt();
    // Only an exact 'T' counts as started; null, 'F' or a lower-case 't' gives false.
    c.Started = v("STARTED").toString() == QLatin1String("T");
    c.CompStyle = v("COMPSTYLE").toInt();
    c.NumTeams = v("NUM_TEAMS").toInt();
    c.TeamsRegistered = v("TEAMS_REGISTERED").toInt();
    c.NumGroups = v("NUMGROUPS").toInt();
    c.TeamsPerGroup = v("TEAMSPERGROUP").toInt();
    // A null RECSTATUS is read as 1 (current), unlike the counts above, where null becomes 0.
    c.RecStatus = v("RECSTATUS").isNull() ? 1 : v("RECSTATUS").toInt();
    q.close();
    return c;
}

std::optional<TTeamCompetition> ReadTeamCompetition(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return ReadTeamCompetition(tr, compId); });
}

// Distinct works on the name alone, so two competitions of the same name give one entry in the
// list.
QStringList TeamSeasonCompetitions(db::Connection &conn, int teamId, int seasonId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        QStringList names;
        // Without a current season (a new database) the current competitions of any season.
        const bool anySeason = seasonId <= 0;
        // GroupNo<1000 keeps the main stage (-1) and the pools and drops entries with higher group
        // numbers. The season condition is added last so that its question mark is the second one
        // in the text.
        db::Query q(tr, QStringLiteral("Select Distinct c.Name from Competitors p join Comp c on c.Comp_ID=p.CompID "
                                       "where p.CompetitorID=? and p.Recstatus=1 and p.GroupNo<1000 and "
                                       "c.Recstatus=1 and ") +
                            EntrantsAreTeamsSql(QStringLiteral("c.Comp_ID")) +
                            (anySeason ? QString() : QStringLiteral(" and c.Season_ID_New=?")) +
                            QStringLiteral(" order by 1"));
        // The values are bound by position and must match the question marks in the text: the team
        // alone without a season, the team and then the season with one.
        q.setParams(anySeason ? QVariantList{teamId} : QVariantList{teamId, seasonId});
        for (q.open(); !q.eof(); q.next())
            names << q.asString(0);
        return names;
    });
}

// The first source that applies wins. For the team Reds with openedFor empty and entries A and B
// the heading is "Reds - A, B"; with openedFor set to A it is "Reds - A", whatever the list holds.
QString TeamHeading(const QString &teamName, const QString &openedFor, const QStringList &entered)
{
    if (!openedFor.isEmpty())
        return teamName + QStringLiteral(" - ") + openedFor;
    if (!entered.isEmpty())
        return teamName + QStringLiteral(" - ") + entered.join(QStringLiteral(", "));
    return teamName + QStringLiteral(" - No current competition");
}

// An unknown competition gives an entry with Stopped false and no number. That is the same result
// as a full competition the user chose not to expand, so the caller cannot tell the two apart from
// it.
TCompetitionEntry JoinCompetition(db::Transaction &tr, int compId)
{
    TCompetitionEntry entry;
    const auto comp = ReadTeamCompetition(tr, compId);
    if (!comp)
        return entry;
    // This is asked before the first write, so a No leaves the transaction as it was.
    if (comp->Started &&
        !ui::dialogs().confirm(
            QStringLiteral("This competition has a fixture drawn up. Are you sure you want to add a team to it?"))) {
        entry.Stopped = true;
        return entry;
    }
    int numTeams = comp->NumTeams;
    int numGroups = comp->NumGroups;
    // A competition with 8 places and 8 registered teams is full, one with 8 and 7 has a vacancy.
    // Null counts were read as 0, so a competition without any counts is treated as full too.
    if (numTeams <= comp->TeamsRegistered) {
        const ui::Button answer = ui::dialogs().ask(
            QStringLiteral("There are no vacancies in this competition.\nDo you want to expand it? \n"
                           "(This means the fixture will need to be re-drawn)"),
            ui::Button::Yes | ui::Button::No, ui::Icon::Warning);
        // Any answer other than Yes returns before the first write. The team then has no number,
        // and even a round robin does not count it as registered.
        if (answer != ui::Button::Yes)
            return entry;
        entry.Expanded = true;
        if (comp->CompStyle == 1)
            numTeams += 1;
        if (comp->CompStyle == 3) {
            // Pools grow by a whole pool, and the number of teams is worked out again from the
            // number of pools: 4 pools of 5 become 5 pools and 25 teams.
            numGroups += 1;
            numTeams = numGroups * comp->TeamsPerGroup;
        }
        // This runs for each style, a knockout included, although a knockout's counts are left as
        // they are.
        db::exec(tr, QStringLiteral("Update Comp set NeedsRedraw='T' where Comp_ID=:C"), {compId});
        if (comp->CompStyle == 1)
            db::exec(tr, QStringLiteral("Update Comp set Num_Teams=:N where Comp_ID=:C"), {numTeams, compId});
        if (comp->CompStyle == 3)
            db::exec(tr, QStringLiteral("Update Comp set NumGroups=:G, Num_Teams=:N where Comp_ID=:C"),
                     {numGroups, numTeams, compId});
    }
    // Only a round robin is counted here. Coalesce is needed because null plus 1 is still null in
    // SQL, and adding inside the statement works on the value the row holds now rather than on the
    // one read earlier.
    if (comp->CompStyle == 1)
        db::exec(tr, QStringLiteral("Update Comp set Teams_Registered=Coalesce(Teams_Registered,0)+1 where Comp_ID=:C"),
                 {compId});
    // This has to follow the expansion, because numTeams is the upper limit of the search: with 8
    // numbers taken and the old limit of 8, the new number 9 could not be found.
    entry.TeamNumber = fixtures::FirstFreeCompetitorNo(tr, compId, numTeams, QLatin1Char('N'), 0);
    return entry;
}

// Both parts are trimmed so that blanks stored around an abbreviation do not end up inside the id:
// "ABC " and "DIV1" give "ABCDIV1". A null club id skips the query for the club.
QString TeamAlternateID(db::Transaction &tr, const QVariant &clubId, int compId)
{
    QString club;
    if (!clubId.isNull())
        club = db::scalar(tr, QStringLiteral("Select Abbreviation from Clubs where Club_ID=:C"), {clubId}).toString();
    const QString comp =
        db::scalar(tr, QStringLiteral("Select Abbreviation from Comp where Comp_ID=:C"), {compId}).toString();
    return club.trimmed() + comp.trimmed();
}

// A knockout gives 0 even when the team has no number. In the other styles a null number passes
// through, so a team that joined a full competition stays without one.
QVariant NewCompetitorNumber(int compStyle, const QVariant &teamNumber)
{
    return compStyle == 2 ? QVariant(0) : teamNumber;
}

int MemberClub(db::Transaction &tr, int playerId)
{
    // Null is tested before the conversion, because toInt would turn it into 0 and the caller
    // could take that for a club id.
    const QVariant club =
        db::scalar(tr, QStringLiteral("Select Club_ID from Playraw where Player_ID=:PID"), {playerId});
    return club.isNull() ? -1 : club.toInt();
}

// Each member is looked up before the insert, so a second call for the same team and competition
// adds nothing. Only rows with RecStatus 1 count as held, so a member taken off earlier gets a new
// row. When both ids are the same, the second pass finds the row of the first and only number 1 is
// written.
void RegisterTeamPlayers(db::Transaction &tr, int teamId, int compId, int player1Id, int player2Id)
{
    // The number belongs to the position, not to the order of insertion: when player1Id is 0, the
    // second member is still registered as '2'.
    const std::pair<int, const char *> members[] = {{player1Id, "1"}, {player2Id, "2"}};
    for (const auto &[player, number] : members) {
        if (player == 0)
            continue;
        const int held = db::scalar(tr,
                                    QStringLiteral("Select Count(*) from RegPlay where Player_ID=:P and Team_ID=:T and "
                                                   "Comp_ID=:C and RecStatus=1"),
                                    {player, teamId, compId})
                             .toInt();
        if (held > 0)
            continue;
        db::exec(tr,
                 QStringLiteral("Insert into RegPlay (Player_ID,Team_ID,Comp_ID,PlayNo,Is_Active,RecStatus) "
                                "Values (:P,:T,:C,:N,'T',1)"),
                 {player, teamId, compId, QString::fromLatin1(number)});
    }
}

// The two tables are never added up: with 3 lines in GamePlayers and 2 innings the result is 3.
// DeregisterTeamPlayer uses it only to tell none from some.
int TeamGameRecordCount(db::Transaction &tr, int memberId, int teamId, int compId)
{
    const int games =
        db::scalar(tr,
                   QStringLiteral("Select Count(g.PlayerID) from GamePlayers g join matches m on "
                                  "g.MatchID=m.Match_ID where g.PlayerID=:P and g.teamid=:T and m.Comp_ID=:C"),
                   {memberId, teamId, compId})
            .toInt();
    if (games > 0)
        return games;
    return db::scalar(tr,
                      QStringLiteral("Select Count(g.Player_ID) from Playerinnings g join matches m on "
                                     "g.Match_ID=m.Match_ID where g.Player_ID=:P and g.team_id=:T and m.Comp_ID=:C"),
                      {memberId, teamId, compId})
        .toInt();
}

// The question to the user is asked inside the action, so the transaction stays open until it is
// answered. Kept also ends the action normally, with nothing written.
TDeregistration DeregisterTeamPlayer(db::Connection &conn, int regPlayId, int memberId, int teamId, int compId)
{
    return db::inAction(
        conn, [&](db::Transaction &tr) { return DeregisterTeamPlayer(tr, regPlayId, memberId, teamId, compId); });
}

TDeregistration DeregisterTeamPlayer(db::Transaction &tr, int regPlayId, int memberId, int teamId, int compId)
{
    TDeregistration outcome = TDeregistration::Removed;
    // With compId 0 the count is not run at all, and the registration is removed without a
    // question.
    if (compId > 0 && TeamGameRecordCount(tr, memberId, teamId, compId) > 0) {
        if (!ui::dialogs().confirm(QStringLiteral("This player has current game records with this team and cannot be "
                                                  "deleted. Would you like to flag them as inactive instead?"),
                                   ui::Icon::Warning))
            return TDeregistration::Kept;
        // Only Is_Active changes here. RecStatus keeps its value, so TeamRegisteredPlayersSql goes
        // on listing the player.
        db::exec(tr, QStringLiteral("Update RegPlay set Is_Active='F' where RegPlay_ID=:R"), {regPlayId});
        outcome = TDeregistration::MadeInactive;
    } else {
        // The row itself stays in the table; the lists drop it because they ask for RecStatus 1.
        db::exec(tr, QStringLiteral("Update RegPlay set RecStatus=-1 where RegPlay_ID=:R"), {regPlayId});
    }
    return outcome;
}

// RecStatus>=0 leaves registrations alone that were removed before. The test on Teams also sees
// what tr itself has written, so a call after the team's insert changes nothing. The id is passed
// twice because each question mark is a parameter of its own.
void WithdrawRegistrationsOfUnsavedTeam(db::Transaction &tr, int teamId)
{
    db::exec(tr,
             QStringLiteral("Update RegPlay set RecStatus=-1 where Team_ID=? and RecStatus>=0 and not exists"
                            " (select 1 from Teams where Team_ID=?)"),
             {teamId, teamId});
}

QString TeamRecordSql() { return QStringLiteral("Select * From Teams Where Team_ID = :TeamID Order By Name"); }

QString TeamCompetitorSql()
{
    return QStringLiteral("Select * from Competitors where Compid=:CompID and CompetitorID=:TeamID");
}

// The second select yields the same empty row for each club, and union folds these into one. The
// casts give the null and the empty text a type that fits the first select, and the empty name
// sorts ahead of the others.
QString TeamClubChoiceSql()
{
    return QStringLiteral("Select  Club_ID,Name from Clubs where Recstatus>=0 union "
                          "Select Cast(Null as Integer),Cast('' as Varchar(50)) from Clubs order by 2");
}

// A ground that is its own parent is a main venue and shows its own name; any other shows its
// parent first, so ground Field 2 under Park becomes "Park (Field 2)". LevelNo carries the car
// park spaces and orders rows that share a name.
QString TeamVenueChoiceSql()
{
    return QStringLiteral(
        "Select g.Ground_ID,Case when g.Ground_ID=g.ParentID then g.Name else g2.Name||' ('||g.Name||')' end as "
        "VenueName,g2.Name as ParentVenue,Coalesce(g.SubvenueLevel,0) as VenueLevel,"
        "Case When g.Ground_ID<>g.ParentID then 'T' else 'F' end SubVenue,Coalesce(g.Car_Park_Spaces,0) as LevelNo "
        "from grounds g "
        "left outer join grounds g2 on g.ParentID=g2.Ground_ID "
        "where g.Recstatus=1 "
        "union "
        "Select Cast(Null as integer),'','',Null,'F',0 from IDCtrl "
        "Order by 2,6");
}

// For code type -22 CODEID is the level number, so this order lists the levels by rank and not by
// name.
QString TeamLevelChoiceSql()
{
    return QStringLiteral("Select UniqueID,CodeID,Coalesce(Name_EN,Name) as DisplayName,"
                          "Coalesce(Abbrev_EN,Abbrev) as DisplayAbbrev from Codes where Codetype=-22 "
                          "order by codeID");
}

QString TeamGroupChoiceSql() { return QStringLiteral("Select * From Category Order By Name"); }

// EntityType=3 limits the rows to teams; without it, a group member of another kind with the same
// id number would match as well.
QString TeamGroupsSql()
{
    return QStringLiteral("Select * From GroupMembers G join Category C on G.CategoryID = "
                          "C.Category_ID Where G.EntityID= :TeamID and G.EntityType=3");
}

// One statement serves all the custom lookup types through :CodeType. The names are the English
// ones with the base name as fallback, unlike the role and position choices below, which take the
// language as an argument.
QString TeamLookupChoicesSql()
{
    return QStringLiteral("Select UniqueID, Coalesce(Name_EN,Name) as DisplayName from Codes where "
                          "CodeType=:CodeType order by 2");
}

// A column name cannot be bound as a parameter, so it is put into the text; it comes from
// CodeNameColumn, which maps the language to a column.
QString TeamPlayerRoleChoiceSql(const QString &language)
{
    return QStringLiteral("Select UniqueID,Coalesce(%1,Name) as DisplayName,Abbrev from Codes c "
                          "where c.codetype=-30 and sportid=:SportID Union Select 0,'','' from IDCtrl")
        .arg(CodeNameColumn(language));
}

// :SportID is in the text only when bySport is true, so the caller may bind it only then. The
// blank at the end of each piece keeps the words apart when the pieces are joined.
QString TeamPlayerPositionChoiceSql(const QString &language, bool bySport)
{
    QString sql = QStringLiteral("Select UniqueID,Coalesce(%1,Name) as DisplayName,Abbrev from Codes c "
                                 "where c.codetype=-1 ")
                      .arg(CodeNameColumn(language));
    if (bySport)
        sql += QStringLiteral("and sportid=:SportID ");
    return sql + QStringLiteral("Union Select 0,'','' from IDCtrl");
}

// The two forms differ in their parameters: :TeamID and :CompID in a competition, :TeamID alone
// outside one, where Comp_ID 0 marks the registration. Only the first form checks the player's
// status and sorts by name.
QString TeamRegisteredPlayersSql(bool inCompetition)
{
    if (inCompetition)
        return QStringLiteral("Select R.*,P.First_Name,P.Surname From Regplay R "
                              "Join Playraw P ON R.Player_ID = P.Player_ID and p.Recstatus in (0,1) "
                              "Join Comp C on R.Comp_ID=c.Comp_ID and c.Recstatus in (0,1) "
                              "Where R.Team_ID = :TeamID and R.Comp_ID = :CompID and r.RecStatus=1 "
                              "order by p.Surname,p.First_Name");
    return QStringLiteral("Select r.*,p.First_Name,p.Surname From Regplay r "
                          "Join Playraw p ON r.Player_ID = p.Player_ID "
                          "Where r.Team_ID = :TeamID and r.Comp_ID=0 and r.RecStatus=1");
}

// The first half takes competitions with a match of the team, whatever their type; the second adds
// those where it has a current entry, so a competition is listed before its first match. Union
// removes a competition found by both.
QString TeamRegistrationCompetitionsSql()
{
    return QStringLiteral(
        "Select Comp_ID,Name,Comp_ID||' - '||Name as CompName from Comp where comp_ID in "
        "(Select Distinct c.Comp_ID from matches m join comp c on (m.Comp_ID=c.Comp_ID) "
        "where (m.Team_1=:TeamID or m.Team_2=:TeamID)) "
        "union "
        "Select Distinct Comp_ID,Name,Comp_ID||' - '||Name as CompName from Comp where CompetitorType=1 and Comp_ID in "
        "(Select CompID from Competitors where CompetitorID=:TeamID2 and RecStatus=1)");
}

// The casts are needed because a bare parameter in a select list has no type of its own. A
// RecStatus other than -1, 0 or 1 gives a null Status, as the Case has no else.
QString TeamPlayedCompetitionsSql()
{
    // The status words come from the client's terminology: bound, never part of the text.
    return QStringLiteral(
        "Select Comp_ID,Name,Start_Date,Sex,Num_Rounds as Rounds,Last_Round_Played,Case RecStatus when -1 "
        "then Cast(:WordDeleted as Varchar(100)) when 0 then Cast(:WordHistorical as Varchar(100)) "
        "when 1 then Cast(:WordCurrent as Varchar(100)) end  Status,Sport_ID from Comp "
        "where ") + EntrantsAreTeamsSql(QStringLiteral("Comp_ID")) + QStringLiteral(" and Comp_ID in "
        "(select distinct m.Comp_ID from matches m where (m.Team_1=:TeamID or m.Team_2=:TeamID2))");
}

// The same select is used twice, once with the team on side 1 and once on side 2, and the union
// puts both in one list. Each half has its own parameter names, so the caller binds the team and
// the competition twice.
QString TeamMatchesSql()
{
    // Gives the expression for one side's name. In SQL a null first name makes the whole joined
    // name null, and Coalesce then falls back to the surname alone.
    const auto side = [](const char *t, const char *p) {
        return QStringLiteral("case when ") + EntrantsAreTeamsSql(QStringLiteral("c.Comp_ID")) +
               QStringLiteral(" then %1.Name else Coalesce(%2.First_Name||' '||%2.Surname,%2.Surname) end")
                   .arg(QString::fromLatin1(t), QString::fromLatin1(p));
    };
    const QString select = QStringLiteral(
        "Select m.Match_ID,m.Match_Date,m.Match_Time,m.Comp_ID,g.Name as Venue,%1 as Team_ID,%2 as Team1,%3 as Team2 "
        "from Matches m join Comp c on c.Comp_ID=m.Comp_ID "
        "left join Teams t1 on t1.Team_ID=m.Team_1 left join Teams t2 on t2.Team_ID=m.Team_2 "
        "left join Playraw p1 on p1.Player_ID=t1.PlayerID left join Playraw p2 on p2.Player_ID=t2.PlayerID "
        "left join Grounds g on g.Ground_ID=m.Ground_ID ");
    return select.arg(QStringLiteral("t1.Team_ID"), side("t1", "p1"), side("t2", "p2")) +
           QStringLiteral("Where t1.Team_ID=:T1 and m.Comp_ID=:C1 Union ") +
           select.arg(QStringLiteral("t2.Team_ID"), side("t1", "p1"), side("t2", "p2")) +
           QStringLiteral("Where t2.Team_ID=:T2 and m.Comp_ID=:C2 order by 2,3");
}

// Grounds is joined six times: g, g2 and g3 are the team's three venues, and g4, g5 and g6 are
// their parents in the same order. The left joins keep a team with fewer than three venues in the
// list, with nulls for the rest.
QString TeamHomeVenuesSql()
{
    return QStringLiteral(
        "Select t.Team_ID,c.CompetitorNo,t.Name,case when g.ParentID=g.Ground_ID then g.Name else "
        "g4.Name||' ('||g.Name||')' end HomeGround,"
        "t.Start_Pref,case when g2.ParentID=g2.Ground_ID then g2.Name else g5.Name||' ('||g2.Name||')' end "
        "HomeGround2,"
        "t.Start_Pref2,case when g3.ParentID=g3.Ground_ID then g3.Name else g6.Name||' ('||g3.Name||')' end "
        "HomeGround3,t.Start_Pref3 "
        "from competitors c "
        "join Teams t on t.Team_ID=c.CompetitorID "
        "left join Grounds g on g.Ground_ID=t.Ground_ID "
        "left join Grounds g4 on g4.Ground_ID=g.ParentID "
        "left join Grounds g2 on g2.Ground_ID=t.Ground2_ID "
        "left join Grounds g5 on g5.Ground_ID=g2.ParentID "
        "left join Grounds g3 on g3.Ground_ID=t.Ground3_ID "
        "left join Grounds g6 on g6.Ground_ID=g3.ParentID "
        "where  c.Recstatus=1 and  c.CompID=:CompID "
        "order by c.CompetitorNo");
}

// All teams are written in one action, so a failure on one of them leaves none changed.
int SetTeamsStartTime(db::Connection &conn, const QList<int> &teamIds, const QTime &time)
{
    return db::inAction(conn, [&](db::Transaction &tr) { return SetTeamsStartTime(tr, teamIds, time); });
}

int SetTeamsStartTime(db::Transaction &tr, const QList<int> &teamIds, const QTime &time)
{
    if (!time.isValid())
        return 0;
    // The time is bound twice, once to set and once to compare. The null test is needed because a
    // comparison with null is never true in SQL, and teams without a start time would be skipped.
    db::Query q(tr, QStringLiteral("Update Teams Set Start_Pref=:ST where Team_ID=:TID and "
                                   "(Start_Pref is null or Start_Pref<>:ST2)"));
    int changed = 0;
    for (int team : teamIds) {
        q.setParams({time, team, time});
        // The statement's row count is 0 for a team that has this time already: of three teams,
        // one with the time set, the total is 2.
        changed += int(q.execute());
    }
    return changed;
}

// A player alone may have null or 0 as the second member, so both are accepted. The order by
// Team_ID makes the answer stable: when several teams fit, the lowest id is taken.
int FindPlayerTeam(db::Transaction &tr, int player1Id, int player2Id)
{
    if (player2Id == 0)
        return db::scalarInt(
            tr,
            QStringLiteral("Select first 1 Team_ID from Teams where TeamisPlayer='T' and PlayerID=:P and "
                           "(Player2ID is Null or Player2ID=0) order by Team_ID"),
            {player1Id});
    // The ids are bound crosswise, so players 7 and 9 match a team stored as 7 and 9 as well as
    // one stored as 9 and 7.
    return db::scalarInt(
        tr,
        QStringLiteral("Select first 1 Team_ID from Teams where TeamisPlayer='T' and ((PlayerID=:A and "
                       "Player2ID=:B) or (PlayerID=:B2 and Player2ID=:A2)) order by Team_ID"),
        {player1Id, player2Id, player2Id, player1Id});
}

int FindPlayerTeam(db::Connection &conn, int player1Id, int player2Id)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return FindPlayerTeam(tr, player1Id, player2Id); });
}

} // namespace pennant::organisation
