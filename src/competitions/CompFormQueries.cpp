/*
 * Builds the SQL text behind a competition form and runs the small reads and updates that go with
 * it. The statement builders touch no database: they return text, some with a map of named values
 * that has to match the placeholders in that text. The reading functions take a connection, run
 * their select at once and turn rows or a single value into plain types, where a row that is not
 * found mostly ends up as 0 or an invalid value. The last functions change a competitor's draw
 * position or seed inside a transaction the caller owns. Throughout, Recstatus=1 marks a current
 * entry, CompetitorNo is the draw position, with 0 for no position, and GroupNo ranges tell the
 * stages apart.
 */
#include "competitions/CompFormQueries.h"

#include "competitions/CompGroups.h"

#include "core/CompetitionEntrants.h"
#include <core/Language.h>
#include <platform/db/Statements.h>

namespace pennant::competitions {

QString CompRecordStatement() { return QStringLiteral("Select * from Comp where Comp_ID=:CompID"); }

QString CompLevelStatement()
{
    return QStringLiteral("Select * from CompGroupLevels where CompID=:CompID and LevelNo=:LevelNo");
}

QString CompPoolsStatement() { return QStringLiteral("Select * from CompGroups where CompID=:CompID order by GroupNo"); }

QString CompPoolStatement()
{
    return QStringLiteral("Select * from CompGroups where CompID=:CompID and GroupNo=:GroupNo");
}

// Fills each lookup with finished text and runs none of it. Those with placeholders such as
// :SportID, :OwnType or :N still need their values bound before they are opened.
TCompFormLookups CompFormLookupStatements(const QString &language)
{
    // The code becomes part of a column name, as in Name_FR, and a column name cannot be a bound
    // parameter. Where the text uses Coalesce, a row without a translation falls back to its plain
    // Name.
    const QString lang = LanguageCode(language);
    // Selects the rows of one code type, sorted by the displayed name (column 2). For "EN" and
    // codes(-37) the text ends in "where CodeType=-37 order by 2". The extra condition is put in
    // directly after the type number, so it must bring its own leading space and "and".
    const auto codes = [&](int type, const QString &extra = {}) {
        return QStringLiteral("Select UniqueID, Coalesce(Name_%1, Name) as DisplayName, CodeID from Codes "
                              "where CodeType=%2%3 order by 2")
            .arg(lang)
            .arg(type)
            .arg(extra);
    };
    TCompFormLookups l;
    // The competition's sport's types, the types kept without a sport, and the type it holds.
    l.compTypes = QStringLiteral("Select UniqueID, Coalesce(Name_%1, Name) as DisplayName, CodeID from Codes "
                                 "where CodeType=-36 and (SportID=:SportID or Coalesce(SportID, -1) < 0 or "
                                 "UniqueID=:OwnType) order by 2")
                      .arg(lang);
    l.compLevels = codes(-21, QStringLiteral(" and CodeID>0"));
    l.venueLevels = codes(-37);
    // RDB$DATABASE is Firebird's one-row system table, used here to add one fixed row. The leading
    // space in ' No Sponsor' sorts it ahead of ordinary names, and its id 0 stands for no choice.
    // A union takes its column names from the first select, so DisplayName is given there.
    l.sponsors = QStringLiteral("Select 0 as UniqueID, ' No Sponsor' as DisplayName from RDB$DATABASE union all "
                                "Select UniqueID, Coalesce(Name_%1, Name) from Codes where CodeType=-4 "
                                "order by 2")
                     .arg(lang);
    l.grades = QStringLiteral("Select Grade_ID, Name from Grades where Recstatus=1 order by Name");
    // Sorted by ID and not by name, so the fixed row with ID 0 comes before the positive IDs.
    l.votingSystems = QStringLiteral("Select 0 as ID, 'No Voting System' as Name from RDB$DATABASE union all "
                                     "Select ID, Name from VoteSys order by 1");
    l.leagues = QStringLiteral("Select ID, Name from League order by Name");
    l.sports = QStringLiteral("Select ID, Coalesce(Name_%1, Name) as DisplayName from Sports order by ID").arg(lang);
    l.profiles = QStringLiteral("Select ProfileID, Coalesce(Description_EN, Description) as DisplayName from "
                                "KbyUploaderProfiles where UploaderType=0 order by 1");
    l.resultTemplates = QStringLiteral("Select Result_ID, Name from ResultTemplates order by 1");
    // The brackets keep the status and lock tests together. Without Recstatus 0 or 1 and
    // Locked='F' a season is left out, unless it is the competition's own, which the "or" lets
    // through whatever its state.
    l.seasons = QStringLiteral("Select Season_ID, SeasonName from Seasons where (Recstatus in (0,1) and "
                               "Locked='F') or Season_ID=:OwnSeason order by SeasonOrder, SeasonName");
    l.ageGroups = QStringLiteral("Select AgeGroup_ID, Name from AgeGroups where Recstatus=1 order by Name");
    l.gameFixtures = QStringLiteral("Select f.FixtureID, Coalesce(f.Name_%1, f.Name) as DisplayName from "
                                    "Fixtures f where f.CompStyle=3 union all Select 0, '' from RDB$DATABASE "
                                    "order by 2")
                         .arg(lang);
    l.finalsSystems = QStringLiteral("Select f.FixtureID, Coalesce(f.Name_%1, f.Name) as DisplayName from "
                                     "Fixtures f where f.CompStyle in (2,4) order by 2")
                          .arg(lang);
    l.fixtures = QStringLiteral("Select f.FixtureID, Coalesce(f.Name_%1, f.Name) as DisplayName from Fixtures f "
                                "order by 2")
                     .arg(lang);
    l.seedSystems = QStringLiteral("Select ID, Name from SeedingSystems where NumCompetitors=:N union all "
                                   "Select 0, '' from RDB$DATABASE order by 2");
    l.ladderTypes = QStringLiteral("Select l.Ladder_ID, Coalesce(l.Description_%1, l.Description) as "
                                   "DisplayName from LadderTypes l where l.Ladder_ID in (Select LadderID from "
                                   "LadderSports where SportID=:SportID)")
                        .arg(lang);
    l.statProfiles = QStringLiteral("Select ProfileID, Coalesce(Name_%1, Name) as DisplayName from StatProfile "
                                    "where SportID=:SportID ")
                         .arg(lang);
    l.standards = QStringLiteral("Select StandardID, Name from CompStandards where RepresentationType=:Rep");
    return l;
}

// The union without "all" drops duplicates, so a current group that is already in use is listed
// once. The Cast gives the parameter a type, which Firebird cannot work out for a bare parameter
// in a select list. IDCTRL just supplies a row to select from.
QString OnlineGroupChoicesStatement()
{
    return QStringLiteral("Select Distinct Case when OnlineGroup is Null then ' ' else OnlineGroup end "
                          "OLG from Comp union Select Cast(:CurrentGroup as VarChar(100)) from IDCTRL");
}

// Both branches return the same extra columns, Name, NameAndClub and PoolName, next to the
// competitor's own, so the caller can show members and teams alike. The same CompetitorID column
// is matched to Player_ID in one case and to Team_ID in the other.
TCompFormStatement CompetitorListStatement(int compId, bool members, QChar stage, int level, bool pools)
{
    TCompFormStatement st;
    if (members) {
        // In SQL, joining text with a null gives null, so a player without a first name falls
        // through to the surname alone. PoolName works likewise: group 3 named "North" gives "3.
        // North", and a group without a CompGroups row gives just "3", because the outer join
        // keeps the competitor.
        st.sql = QStringLiteral("Select c1.*, Coalesce(p.Surname || ',' || p.First_Name, p.Surname) as Name, "
                                "Coalesce(p.Surname || ',' || p.First_Name, p.Surname) as NameAndClub, "
                                "Coalesce(c1.GroupNo||'. '||cg.GroupName, c1.GroupNo) as PoolName from Competitors c1 "
                                "join Playraw p on c1.CompetitorID=p.Player_ID left outer join CompGroups cg on "
                                "cg.CompID=c1.CompID and cg.GroupNo=c1.GroupNo where c1.CompID=:CompID and c1.Recstatus=1");
    } else {
        // NameAndClub tries the club's abbreviation, then its full name, then the team name alone.
        // Each step is null when its part is null, so a team without a club still gets a name.
        st.sql = QStringLiteral("Select c1.*, t.Name, Coalesce(t.Name||'('||c.Abbreviation||')', t.Name||'('||c.Name||')', "
                                "t.Name) as NameAndClub, Coalesce(c1.GroupNo||'. '||cg.GroupName, c1.GroupNo) as PoolName "
                                "from Competitors c1 join Teams t on c1.CompetitorID=t.Team_ID left outer join Clubs c on "
                                "t.Club_ID=c.Club_ID left outer join CompGroups cg on cg.CompID=c1.CompID and "
                                "cg.GroupNo=c1.GroupNo where c1.CompID=:CompID and c1.Recstatus=1");
    }
    // The stage condition is added to an open where clause, so it has to come after the base text
    // and before the order by.
    st.sql += StageCondition(stage, level);
    st.sql += pools ? QStringLiteral(" order by c1.GroupNo, c1.CompetitorNo ASC") : QStringLiteral(" order by c1.CompetitorNo");
    st.params.insert(QStringLiteral("CompID"), compId);
    return st;
}

// Leaves out a player only for an entry with Recstatus 1 in this competition. A player whose entry
// there has another status is offered again.
TCompFormStatement AvailableMembersStatement(int compId, const QString &sex)
{
    TCompFormStatement st;
    st.sql = QStringLiteral("Select p.Player_ID, p.Surname, p.First_Name, p.Date_of_Birth, p.Sex, cl.Name "
                            "from Playraw p left outer join Clubs cl on p.Club_ID=cl.Club_ID where "
                            "p.Recstatus=1 and not Exists(Select c.CompetitorID from Competitors c where "
                            "c.Recstatus=1 and c.CompetitorID=p.Player_ID and c.CompID=:CompID)");
    // A player with no sex recorded passes both tests, since Coalesce puts in the value being
    // asked for. Any text other than "Men" or "Women" adds no condition.
    if (sex == QLatin1String("Men"))
        st.sql += QStringLiteral(" and (Coalesce(p.Sex,'M')='M')");
    else if (sex == QLatin1String("Women"))
        st.sql += QStringLiteral(" and (Coalesce(p.Sex,'F')='F')");
    st.params.insert(QStringLiteral("CompID"), compId);
    return st;
}

// Puts the where clause together from the filter and adds a parameter only along with the text
// that uses it, so text and map stay in step.
TCompFormStatement AvailableTeamsStatement(int compId, const TAvailableTeamsFilter &filter, const QString &language)
{
    TCompFormStatement st;
    // The level's Recstatus test sits in the join and not in the where clause. A team whose level
    // code is not current therefore stays in the list, with an empty level name.
    st.sql = QStringLiteral("Select distinct t.Team_ID, t.Name as Team_Name, c2.Name as Club_Name, t.Sex, "
                            "t.TeamLevel, t.Nickname, t.Alternate_ID, t.TeamCode, c3.Name_%1 as "
                            "TeamLevelName from Teams t left outer join Clubs c2 on t.Club_ID=c2.Club_ID "
                            "left outer join Codes c3 on t.TeamLevel=c3.UniqueID and c3.Recstatus=1 where "
                            "t.Team_ID>0 and t.Recstatus in %2 and t.Team_ID not in (Select CompetitorID "
                            "from Competitors where Recstatus=1 and CompID=:CompID)")
                 .arg(LanguageCode(language), filter.inactiveToo ? QStringLiteral("(0,1)") : QStringLiteral("(1)"));
    // A player's team is marked by TeamisPlayer='T' and a PlayerID. The second player decides
    // between singles and doubles: Player2ID 0 or null counts as singles, any number above 0 as
    // doubles.
    if (filter.playerTeams) {
        st.sql += QStringLiteral(" and t.TeamisPlayer='T' and t.PlayerID>0");
        st.sql += filter.doubles ? QStringLiteral(" and t.Player2ID>0")
                                 : QStringLiteral(" and (t.Player2ID is Null or t.Player2ID=0)");
    } else {
        st.sql += QStringLiteral(" and t.TeamisPlayer='F'");
    }
    if (!filter.sex.isEmpty()) {
        st.sql += QStringLiteral(" and t.Sex=:Sex");
        st.params.insert(QStringLiteral("Sex"), filter.sex);
    }
    // Column 2 is the team name. The order goes by position, so a column put in front of it would
    // change the sorting.
    st.sql += QStringLiteral(" order by 2");
    st.params.insert(QStringLiteral("CompID"), compId);
    return st;
}

// Builds two group conditions, one for the stage competitors come from and one for the stage they
// go to, and sets them into one ladder select. Level n of the intermediate stages uses groups
// n*100+1 to n*100+99, the initial pools use 1 to 100, and the finals lie above 1000.
TCompFormStatement PromotionCandidatesStatement(int compId, int compStyle, bool finals, int intermediateLevels,
                                                int viewLevel)
{
    TCompFormStatement st;
    QString source;
    // Stores both ends of a group range under the given names. These must be the names written in
    // the condition text next to the call.
    const auto range = [&](const char *from, const char *to, int first, int last) {
        st.params.insert(QLatin1String(from), first);
        st.params.insert(QLatin1String(to), last);
    };
    // Style 1 draws from the single group -1, so no source range is bound and the text has no
    // placeholders for one.
    if (compStyle == 1) {
        source = QStringLiteral(" and c.GroupNo=-1");
    } else {
        // The source is the stage just before the target. Finals after 2 intermediate levels take
        // groups 201 to 299; finals without such levels take 1 to 100. For viewLevel 3 the source
        // is again 201 to 299, while viewLevel 1 takes the initial pools.
        source = QStringLiteral(" and c.GroupNo between :SourceFrom and :SourceTo");
        if (finals && intermediateLevels > 0)
            range("SourceFrom", "SourceTo", intermediateLevels * 100 + 1, intermediateLevels * 100 + 99);
        else if (finals || viewLevel <= 1)
            range("SourceFrom", "SourceTo", 1, 100);
        else
            range("SourceFrom", "SourceTo", (viewLevel - 1) * 100 + 1, (viewLevel - 1) * 100 + 99);
    }
    QString target;
    // Finals need no upper bound and bind nothing. Otherwise the target is the viewed level
    // itself: viewLevel 2 gives 201 to 299, next to a source of 101 to 199.
    if (finals) {
        target = QStringLiteral(" and c2.GroupNo>1000");
    } else {
        target = QStringLiteral(" and c2.GroupNo between :TargetFrom and :TargetTo");
        range("TargetFrom", "TargetTo", viewLevel * 100 + 1, viewLevel * 100 + 99);
    }
    // The inner select finds the last round per group, so pools that have got to different rounds
    // are each read at their own latest ladder. A group without matches gives round 0. The sort
    // positions 8, 7 and 6 are Points, Percentage and Drawn, so a change to the column list must
    // keep them in line.
    st.sql = QStringLiteral("Select t.Name, c.GroupNo, l.Posn, l.Won, l.Lost, l.Drawn, l.Percentage, l.Points, "
                            "c.CompetitorID from Ladders2 l join Competitors c on c.CompetitorID=l.TeamID and "
                            "l.CompID=c.CompID and c.Recstatus=1 join Teams t on l.TeamID=t.Team_ID and "
                            "t.Recstatus in (0,1) where c.CompID=:CompID and l.GroupNo=c.GroupNo and "
                            "l.RoundNo=(Select Coalesce(max(m.RoundNo),0) from Matches m where "
                            "m.Comp_ID=c.CompID and m.GroupNo=c.GroupNo)") +
        source +
        QStringLiteral(" and c.CompetitorID not in (Select c2.CompetitorID from Competitors c2 where c2.Recstatus=1 "
                       "and c2.CompID=:CompID2") +
        target + QStringLiteral(") order by 8 DESC, 7 DESC, 6 DESC");
    st.params.insert(QStringLiteral("CompID"), compId);
    // The subquery has its own placeholder for the competition, and both names must carry the same
    // id.
    st.params.insert(QStringLiteral("CompID2"), compId);
    return st;
}

// CompetitorID can hold a team's or a member's id, so the number alone does not show which is
// meant. The EntrantsAreTeamsSql condition in the join is there to settle that. The select has no
// order by, so callers cannot count on the order of the list.
QList<TTeamCompetition> TeamCompetitions(db::Connection &conn, int teamId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select c.*, c1.Name, c1.Start_Date from Competitors c join Comp c1 on "
                                       "c.CompID=c1.Comp_ID and c1.Recstatus in (0,1) and ") +
                            EntrantsAreTeamsSql(QStringLiteral("c1.Comp_ID")) +
                            QStringLiteral(" where c.Recstatus=1 and c.CompetitorID=:T"));
        // Index 0 is :T as long as the inserted condition has no parameter of its own; it stands
        // earlier in the text and would take that index.
        q.setParam(0, teamId);
        QList<TTeamCompetition> list;
        // The values are read by column name because c.* puts an open number of columns in front
        // of them.
        for (q.open(); !q.eof(); q.next())
            list << TTeamCompetition{q.asString(QStringLiteral("NAME")), q.asDate(QStringLiteral("START_DATE"))};
        return list;
    });
}

// Members and teams differ in the name expression and the joins. The column order is the same for
// both, so one loop reads either result.
QList<TKnockoutEntry> KnockoutEntries(db::Connection &conn, int compId, int group, bool members)
{
    const QString nameSql = members ? QStringLiteral("Coalesce(p.First_Name||' '||p.Surname, p.Surname)")
                                    : QStringLiteral("t.Name");
    const QString joins = members
        ? QStringLiteral(" join Playraw p on c.CompetitorID=p.Player_ID left outer join Clubs c2 on c2.Club_ID=p.Club_ID")
        : QStringLiteral(" join Teams t on c.CompetitorID=t.Team_ID left outer join Clubs c2 on c2.Club_ID=t.Club_ID");
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select c.CompetitorID, c.CompetitorNo, Coalesce(c.SeedNo,0), ") + nameSql +
                            QStringLiteral(", c2.Abbreviation from Competitors c") + joins +
                            QStringLiteral(" where c.Recstatus=1 and c.CompID=:CompID and c.GroupNo=:GroupNo order by "
                                           "c.CompetitorNo"));
        q.setParams({compId, group});
        QList<TKnockoutEntry> entries;
        for (q.open(); !q.eof(); q.next()) {
            // Column 3 is the name and column 4 the club's abbreviation, which is empty when the
            // outer join finds no club. "Lions" with "LFC" becomes "Lions(LFC)".
            QString name = q.asString(3);
            if (!q.asString(4).isEmpty())
                name += QStringLiteral("(") + q.asString(4) + QStringLiteral(")");
            entries << TKnockoutEntry{q.asInt(0), q.asInt(1), q.asInt(2), name};
        }
        return entries;
    });
}

// The select lists the seed first, but the map is keyed by the draw position: a row with SeedNo 2
// and DrawPos 16 gives seedAt[16] = 2. Positions without a seed have no entry, and if a position
// came twice the later row would replace the earlier.
QMap<int, int> SeedPositions(db::Connection &conn, int seedId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select SeedNo, DrawPos from SeedStruct where ID=:SeedID"));
        q.setParam(0, seedId);
        QMap<int, int> seedAt;
        for (q.open(); !q.eof(); q.next())
            seedAt.insert(q.asInt(1), q.asInt(0));
        return seedAt;
    });
}

// Trimming and upper-casing accept a padded or lower-case flag. A null flag turns into empty text
// and so counts as off.
bool ThreeByThreeEnabled(db::Connection &conn)
{
    return db::scalar(conn, QStringLiteral("Select Enable3x3 from Idctrl")).toString().trimmed().toUpper() ==
        QLatin1String("T");
}

// "first 1" without an order by returns any one of the matching competitions, so the result is
// good for telling whether there is one, not for picking a particular one.
QVariant CompetitionOfTeam(db::Connection &conn, int teamId)
{
    return db::scalar(
        conn,
        QStringLiteral("Select first 1 CompID from Competitors where CompetitorID=:T and Recstatus=1 and ") +
            EntrantsAreTeamsSql(QStringLiteral("CompID")),
        {teamId});
}

// A null seed and an absent row both come back as 0, so the result does not tell whether the
// competitor is in the group at all.
int CompetitorSeed(db::Connection &conn, int compId, int group, int competitorId)
{
    return db::scalar(conn, QStringLiteral("Select Coalesce(SeedNo,0) from Competitors where CompID=:C and "
                                           "CompetitorID=:ID and GroupNo=:G"),
                      {compId, competitorId, group})
        .toInt();
}

int CompetitorPosition(db::Connection &conn, int compId, int group, int competitorId)
{
    return db::scalar(conn, QStringLiteral("Select CompetitorNo from Competitors where CompID=:C and "
                                           "CompetitorID=:ID and GroupNo=:G"),
                      {compId, competitorId, group})
        .toInt();
}

int CompGroupCount(db::Connection &conn, int compId)
{
    return db::scalar(conn, QStringLiteral("Select Count(*) from CompGroups where CompID=:C"), {compId}).toInt();
}

// Both limits are exclusive: group 100, the top of the initial pools' range in
// PromotionCandidatesStatement, is not counted, while 101 is.
int PoolStageMatchCount(db::Connection &conn, int compId)
{
    return db::scalar(conn,
                      QStringLiteral("Select Count(*) from Matches where Comp_ID=:C and GroupNo>100 and GroupNo<1000"),
                      {compId})
        .toInt();
}

TGroupRounds ReadGroupRounds(db::Connection &conn, int compId, int group)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        TGroupRounds r;
        r.lastRoundPlayed = db::scalarInt(tr,
                                          QStringLiteral("Select LastRoundPlayed from CompGroups where CompID=:C and "
                                                         "GroupNo=:G"),
                                          {compId, group});
        r.numRounds = db::scalarInt(
            tr, QStringLiteral("Select NumRounds from CompGroups where CompID=:C and GroupNo=:G"), {compId, group});
        return r;
    });
}

// Leaves the values as QVariant, so a caller can tell a missing value from a real 0.
TFixtureFacts ReadFixtureFacts(db::Connection &conn, const QVariant &fixtureId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        TFixtureFacts f;
        // The column name is set into the text because it cannot be a parameter; it comes from the
        // literals below and never from input. The fixture id is bound as usual.
        const auto value = [&](const char *column) {
            return db::scalar(tr,
                              QStringLiteral("Select %1 from Fixtures where FixtureID=:F").arg(QLatin1String(column)),
                              {fixtureId});
        };
        f.competitorNumber = value("CompetitorNumber");
        f.compStyle = value("CompStyle");
        f.roundInc = value("RoundInc");
        return f;
    });
}

QVariant CodeOfUniqueId(db::Connection &conn, const QVariant &uniqueId)
{
    return db::scalar(conn, QStringLiteral("Select CodeID from Codes where UniqueID=:U"), {uniqueId});
}

// min() over no rows still returns one row, holding null, so a competition without round dates
// gives an invalid QDate.
QDate FirstRoundDate(db::Connection &conn, int compId)
{
    return db::scalar(conn, QStringLiteral("Select min(RoundDate) from CompDates where CompID=:C"), {compId}).toDate();
}

int LevelTeamsToProgress(db::Connection &conn, int compId, int level)
{
    return db::scalar(conn,
                      QStringLiteral("Select TeamsToProgress from CompGroupLevels where CompID=:C and LevelNo=:L"),
                      {compId, level})
        .toInt();
}

namespace {

// Shared by PositionTaken and FirstVacantPosition so that both mean the same by a taken position.
// The values are passed by position, in the order competition, group, position.
const char *const HolderCount = "Select Count(*) from Competitors where CompID=:C and GroupNo=:G and "
                                "Recstatus=1 and CompetitorNo=:N";

} // namespace

bool PositionTaken(db::Connection &conn, int compId, int group, int position)
{
    return db::scalar(conn, QString::fromLatin1(HolderCount), {compId, group, position}).toInt() > 0;
}

// Has the same conditions as HolderCount. The two need to change together, or a position could
// count as taken and yet show no holder.
QVariant PositionHolder(db::Connection &conn, int compId, int group, int position)
{
    return db::scalar(conn, QStringLiteral("Select CompetitorID from Competitors where CompID=:C and "
                                           "GroupNo=:G and Recstatus=1 and CompetitorNo=:N"),
                      {compId, group, position});
}

// Asks for one position after another and stops at the first without a current holder: with 1, 2
// and 4 taken in a draw of 8 it returns 3. The search starts at 1 because 0 means not placed,
// which also leaves 0 free to report a full draw or a draw size below 1.
int FirstVacantPosition(db::Connection &conn, int compId, int group, int drawSize)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        for (int p = 1; p <= drawSize; ++p)
            if (db::scalarInt(tr, QString::fromLatin1(HolderCount), {compId, group, p}) == 0)
                return p;
        return 0;
    });
}

int SeedDrawPosition(db::Connection &conn, int seedId, int seed)
{
    return db::scalar(conn, QStringLiteral("Select DrawPos from SeedStruct where ID=:S and SeedNo=:N"), {seedId, seed})
        .toInt();
}

// Writes the position without looking at who holds it. To replace a holder, call ClearPosition
// first: called afterwards, it would match the competitor just placed as well and set that one
// back to 0.
void PlaceCompetitor(db::Transaction &tr, int compId, int group, int competitorId, int position)
{
    db::exec(
        tr,
        QStringLiteral("Update Competitors Set CompetitorNo=:N where CompetitorID=:ID and GroupNo=:G and CompID=:C"),
        {position, competitorId, group, compId});
}

// The entry stays in the group and just loses its place. Entries that are not current keep their
// number, and they do not count as holders in HolderCount either.
void ClearPosition(db::Transaction &tr, int compId, int group, int position)
{
    db::exec(tr, QStringLiteral("Update Competitors Set CompetitorNo=0 where CompetitorNo=:N and GroupNo=:G and "
                                "CompID=:C and Recstatus=1"),
             {position, group, compId});
}

// Goes by competitor and not by position, so it works without knowing where the competitor stands.
// The id is a QVariant, the type PositionHolder returns.
void ClearCompetitorPosition(db::Transaction &tr, int compId, int group, const QVariant &competitorId)
{
    db::exec(
        tr, QStringLiteral("Update Competitors Set CompetitorNo=0 where CompetitorID=:ID and GroupNo=:G and CompID=:C"),
        {competitorId, group, compId});
}

void SetCompetitorSeed(db::Transaction &tr, int compId, int group, int competitorId, const QVariant &seed)
{
    // Removing a seed has its own statement that writes NULL, so the values differ between the
    // branches: the seed comes first in the second list and is absent from the first. A seed of 0
    // is a valid QVariant and is stored as 0, though CompetitorSeed reads both as 0.
    if (!seed.isValid())
        db::exec(
            tr,
            QStringLiteral("Update Competitors Set SeedNo=NULL where CompID=:C and CompetitorID=:ID and GroupNo=:G"),
            {compId, competitorId, group});
    else
        db::exec(tr,
                 QStringLiteral("Update Competitors Set SeedNo=:S where CompID=:C and CompetitorID=:ID and GroupNo=:G"),
                 {seed, compId, competitorId, group});
}

} // namespace pennant::competitions
