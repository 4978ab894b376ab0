/*
 * Supplies the SQL for club, league and tour screens, and runs the counts, defaults and deletions
 * that go with them. The functions ending in Sql only return text; the caller sets the named
 * parameters and opens the query. A transfer flag switches between the live tables and their
 * TRANSFER counterparts. In the club and tour statements RecStatus 1 is current and -1 marks a
 * deleted row, with 0 for archived clubs. DeleteClub and DeleteLeague exist for a connection, as a
 * unit of their own, and for a transaction the caller already holds.
 */
#include "organisation/Clubs.h"
#include "core/CompetitionEntrants.h"
#include "core/Language.h"

#include "organisation/SystemCodes.h"

#include "core/SharedLookups.h"
#include "core/SqlHelpers.h"

#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

namespace pennant::organisation {

namespace {

// Reads one column of IDCtrl from its first row, or gives a null value when the table is empty. A
// column name cannot be a query parameter, so it goes into the text, and the identifier check must
// come first.
QVariant idctrl(db::Transaction &tr, const QString &column)
{
    if (!IsPlainIdentifier(column))
        throw db::DbError(QStringLiteral("Unknown setting %1").arg(column));
    db::Query q(tr, QStringLiteral("Select %1 from IDCtrl").arg(column));
    q.open();
    return q.eof() ? QVariant() : q.asVariant(0);
}

} // namespace

// A match anywhere in the text counts, in either case: "ClubTransfer" is true and an empty mode is
// false.
bool IsTransferMode(const QString &mode)
{
    return mode.contains(QLatin1String("transfer"), Qt::CaseInsensitive);
}

QString ClubTable(bool transfer) { return transfer ? QStringLiteral("TRANSFERCLUBS") : QStringLiteral("CLUBS"); }
QString LeagueTable(bool transfer) { return transfer ? QStringLiteral("TRANSFERLEAGUES") : QStringLiteral("LEAGUE"); }
QString LocationType(bool transfer) { return transfer ? QStringLiteral("E") : QStringLiteral("I"); }

QString ClubRecordSql(bool transfer)
{
    return QStringLiteral("Select * from %1 where Club_ID=:ClubID").arg(ClubTable(transfer));
}

// In TransferMethods, EntityType 2 stands for a club and 1 for a league. The location parameter is
// LType here but LocationType in LeagueTransferMethodSql.
QString ClubTransferMethodSql()
{
    return QStringLiteral("Select * from TransferMethods where EntityType=2 and EntityID=:ClubID "
                          "and LocationType=:LType");
}

// The second half adds a blank choice with a null ID. Its casts give the columns a type, and union
// folds duplicates, so several IDCtrl rows would still yield one blank. An empty IDCtrl yields
// none. Sorting on column 2 puts the empty name first.
QString ClubLeagueChoiceSql(bool transfer)
{
    return QStringLiteral("Select ID, Name from %1 union "
                          "Select Cast(Null as Integer) ID, Cast('' as Varchar(60)) Name from IDCtrl order by 2")
        .arg(LeagueTable(transfer));
}

// Membership comes from MemberClubs rather than p.Club_ID, so a player with current rows for two
// clubs is listed under both. The inner join leaves out players without a PlayerDetails row.
QString ClubActiveMembersSql()
{
    return QStringLiteral("SELECT p.Title, p.Surname, p.First_Name, p.Sex, p.Date_of_Birth, p.Age, p.Club_ID, "
                          "p.Is_Active, d.Last_recd_Game, d.CareerGames, p.Player_ID, p.RecStatus "
                          "FROM Playraw p "
                          "join PlayerDetails d on d.Player_ID=p.Player_ID "
                          "join MemberClubs m on m.Player_ID=p.Player_ID and m.Recstatus=1 "
                          "Where m.Club_ID=:ClubID and p.RecStatus=1 ORDER BY SURNAME ASC");
}

// Inactive refers to the player's own status 0; the club membership must still be 1. There is no
// order by, so the row order is undefined.
QString ClubInactiveMembersSql()
{
    return QStringLiteral("SELECT p.Title, p.First_Name, p.MiddleName, p.Surname, p.Sex, p.Date_of_Birth, p.Age, "
                          "p.Club_ID, p.Is_Active, d.Last_recd_Game, d.CareerGames, p.Player_ID "
                          "FROM Playraw p "
                          "join PlayerDetails d on d.Player_ID=p.Player_ID "
                          "join MemberClubs m on m.Player_ID=p.Player_ID and m.Recstatus=1 "
                          "Where m.Club_ID=:ClubID and p.RecStatus=0");
}

// The language picks a column of Codes, and Name stands in where that column is null. Officials
// without a matching player or code are left out by the inner joins.
QString ClubOfficialsSql(const QString &language)
{
    return QStringLiteral("Select O.*, p.First_Name ||' '|| p.Surname as Official_Name, "
                          "Coalesce(c.%1, c.Name) as Official_Position "
                          "From Officials O "
                          "Join Playraw P on (P.Player_ID=O.PlayerID) "
                          "join Codes c on O.TypeID=c.UniqueID "
                          "Where O.EntityID=:ClubID and O.EntityType=2 and O.RecStatus=1")
        .arg(CodeNameColumn(language));
}

// The filter on status 0 and 1 means the Case finds a label for each row. The outer join keeps
// teams without a ground.
QString ClubTeamsSql()
{
    return QStringLiteral("Select t.Team_ID, t.Ladder_Name, t.Name as TeamName, t.Phone, t.Mobile, t.Internet, "
                          "t.Address1, t.Suburb, t.Postcode, t.State, t.Sex, t.TeamLevel, t.IncludeinChamp, "
                          "t.Pointsperwin, t.TeamChampPts, g.Name as Venue, t.NickName, "
                          "Case t.Recstatus when 0 then 'Historical' when 1 then 'Current' end Status "
                          "from Teams t left outer join Grounds g on (t.Ground_ID=g.Ground_ID) "
                          "where t.Club_ID=:ClubID and t.Team_ID>0 and t.Recstatus in (0,1) Order by 1");
}

// The text from EntrantsAreTeamsSql follows an "and", so it must be a complete condition.
// Competitions with status 0 are listed too, with IsCurrent F.
QString TeamCompetitionsSql()
{
    return QStringLiteral("Select c.Name, c.Abbreviation, c.Start_Date, c.Started, c.Last_Round_Played, c.Comp_ID, "
                          "c.Finals_Drawn_Up, c1.CompetitorID, c.Num_Rounds, c.Recstatus, "
                          "Case c.Recstatus when 1 then 'T' else 'F' end as IsCurrent "
                          "from Comp c "
                          "join Competitors c1 on c1.CompID=c.Comp_ID and c1.Recstatus=1 and c1.GroupNo<100 "
                          "where c.Recstatus in (0,1) and c1.CompetitorID=:TeamID and ") +
           EntrantsAreTeamsSql(QStringLiteral("c.Comp_ID")) + QStringLiteral(" order by c.Start_date");
}

QString ClubLookupChoicesSql()
{
    return QStringLiteral("Select UniqueID, Name from Codes where CodeType=:CodeType and RecStatus=1 order by Name");
}

QList<std::pair<QVariant, QString>> ClubTypeChoices()
{
    return {{1, QStringLiteral("Normal")}, {2, QStringLiteral("Non-Association")}, {3, QStringLiteral("Non-Playing")}};
}

QList<std::pair<QVariant, QString>> ClubAgeTypeChoices()
{
    return {{1, QStringLiteral("Junior")}, {2, QStringLiteral("Senior")}, {3, QStringLiteral("All Ages")}};
}

// Reads the settings in the club's own transaction, which must be running first. RECSTATUS is set
// for live clubs only; ClubListSql does not test it for transfer clubs either.
void ApplyNewClubDefaults(db::DataSet &club, bool transfer)
{
    db::Transaction &tr = club.transaction();
    tr.ensureStarted();
    club.setValue(QStringLiteral("INCORPORATED"), QStringLiteral("F"));
    club.setValue(QStringLiteral("STATE"), idctrl(tr, QStringLiteral("DEFAULT_STATE")));
    club.setValue(QStringLiteral("COUNTRY"), idctrl(tr, QStringLiteral("DEFAULTCOUNTRY")));
    if (!transfer)
        club.setValue(QStringLiteral("RECSTATUS"), 1);
}

// A league of 0 means no league filter. Live clubs with league 5 give "where c.RecStatus=1 and
// c.League_ID=5"; transfer clubs with league 0 give no where at all.
QString ClubListSql(bool transfer, int leagueId)
{
    QStringList where;
    if (!transfer)
        where << QStringLiteral("c.RecStatus=1");
    if (leagueId != 0)
        where << QStringLiteral("c.League_ID=%1").arg(leagueId);
    return QStringLiteral("Select c.*, l.Name as LeagueName from %1 c left outer join %2 l on l.ID=c.League_ID %3 "
                          "Order by c.Name ASC")
        .arg(ClubTable(transfer), LeagueTable(transfer),
             where.isEmpty() ? QString() : QStringLiteral("where ") + where.join(QStringLiteral(" and ")));
}

QString ArchivedClubsSql()
{
    return QStringLiteral("Select c.*, l.Name as LeagueName from Clubs c left outer join League l on (c.League_ID=l.ID) "
                          "where c.RecStatus=0 Order by c.Name ASC");
}

// The extra row carries ID 0, which ClubListSql takes as no filter. The leading blank in its name
// is there to sort it ahead of the leagues.
QString ClubListLeagueChoiceSql(bool transfer)
{
    return QStringLiteral("Select ID, Name from %1 union "
                          "Select 0 as ID, Cast(' All Leagues' as Varchar(60)) Name from IDCtrl order by 2")
        .arg(LeagueTable(transfer));
}

// Gives one row per team and competition, so a team in two competitions appears twice. The status
// tests stand in the on clauses; in the where clause they would drop teams without a competition
// instead of showing "No Competitions". The contact number falls back from phone to mobile to
// fixed text.
QString ClubListTeamsSql()
{
    return QStringLiteral("Select t.Team_ID, t.Name, t.Sex, t.Club_ID, g.Name as HomeVenue, "
                          "Coalesce(t.Phone, t.Mobile, 'Not recorded') as ContactNo, g.Internet, "
                          "Coalesce(c3.Name, 'No Competitions') as Competition "
                          "from Teams t join Clubs c on t.Club_ID=c.Club_ID "
                          "left outer join Grounds g on t.Ground_ID=g.Ground_ID and g.Recstatus=1 "
                          "left outer join Competitors c2 on t.Team_ID=c2.CompetitorID and c2.Recstatus=1 and ") +
           EntrantsAreTeamsSql(QStringLiteral("c2.CompID")) +
           QStringLiteral(" left outer join Comp c3 on c2.CompID=c3.Comp_ID and c3.Recstatus in (0,1) "
                          "where t.Club_ID=:ClubID order by t.Name");
}

// Counts registration rows in current competitions, so a player registered in two of them counts
// twice. The club is taken from Playraw, not from MemberClubs as in the next two counts.
int CountRegisteredClubPlayers(db::Connection &conn, int clubId)
{
    return db::scalarInt(
        conn,
        QStringLiteral("Select Count(p.Player_ID) from Playraw p join Regplay r on r.Player_ID=p.Player_ID "
                       "and r.Recstatus=1 where r.Comp_ID in (Select Comp_ID from Comp where Recstatus=1) "
                       "and p.RecStatus=1 and p.Club_ID=:ID"),
        {clubId});
}

int CountCurrentClubMembers(db::Connection &conn, int clubId)
{
    return db::scalarInt(
        conn,
        QStringLiteral("Select Count(p.Player_ID) from Playraw p join MemberClubs m "
                       "on m.Player_ID=p.Player_ID and m.Recstatus=1 where p.RecStatus=1 and m.Club_ID=:ID"),
        {clubId});
}

// Wider than CountCurrentClubMembers: an archived player (status 0) with a membership row of 0 or
// 1 counts here but not there. Negative statuses are left out of both.
int CountClubMembers(db::Connection &conn, int clubId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select Count(p.Player_ID) from Playraw p join MemberClubs m "
                                       "on p.Player_ID=m.Player_ID and m.RecStatus>=0 "
                                       "where p.RecStatus>=0 and m.Club_ID=:ID"));
        q.setParam(QStringLiteral("ID"), clubId);
        q.open();
        return q.eof() ? 0 : q.asVariant(0).toInt();
    });
}

void DeleteClub(db::Connection &conn, bool transfer, int clubId)
{
    db::inAction(conn, [&](db::Transaction &tr) { DeleteClub(tr, transfer, clubId); });
}

// A transfer club is removed for good. A live club stays in the table with status -1, as do its
// officials, and so drops out of lists that ask for 1 or 0. Teams and membership rows are not
// touched.
void DeleteClub(db::Transaction &tr, bool transfer, int clubId)
{
    if (transfer) {
        db::exec(tr, QStringLiteral("Delete from TransferClubs where Club_ID=:ID"), {clubId});
    } else {
        db::exec(tr, QStringLiteral("Update Clubs set RecStatus=-1 where Club_ID=:ID"), {clubId});
        db::exec(tr, QStringLiteral("Update Officials set RecStatus=-1 where EntityType=2 and EntityID=:ID"), {clubId});
    }
}

// The table has no alias, so its name is filled in wherever a column needs a prefix. Sport 3 on
// the live table adds " where LEAGUE.Sport=3"; 0 or less lists all sports. The filter has to be
// added before the order by.
QString LeagueListSql(bool transfer, int sport)
{
    const QString t = LeagueTable(transfer);
    QString sql = QStringLiteral("Select %1.*, Codes.Name as ZoneName from %1 "
                                 "left outer join Codes on (Codes.UniqueID=%1.Zone_ID)")
                      .arg(t);
    if (sport > 0)
        sql += QStringLiteral(" where %1.Sport=%2").arg(t).arg(sport);
    return sql + QStringLiteral(" order by %1.Name ASC").arg(t);
}

// The language code completes a column name and the filter is inserted as SQL text, hence the call
// to CheckedClientSportFilter. The filter follows the table name directly, so it must bring its
// own where or be empty. Passing both to one arg() call keeps a percent sign in the filter from
// being read as a placeholder.
QString LeagueSportChoiceSql(const QString &language, const QString &sportFilter)
{
    const QString suffix = LanguageCode(language);
    return QStringLiteral("Select ID, Cast(Coalesce(Alternate_Name, Name_%1, Name) as Varchar(60)) as SportName "
                          "from Sports %2 union "
                          "Select 0 as ID, Cast(' All Sports' as Varchar(60)) SportName from IDCtrl order by 2")
        .arg(suffix, CheckedClientSportFilter(sportFilter));
}

QString LeagueRecordSql(bool transfer)
{
    return QStringLiteral("Select * from %1 where ID=:ID").arg(LeagueTable(transfer));
}

QString LeagueTransferMethodSql()
{
    return QStringLiteral("Select * from TransferMethods where EntityID=:EntityID "
                          "and LocationType=:LocationType and EntityType=1");
}

QString LeagueClubsSql(bool transfer)
{
    return QStringLiteral("Select * from %1 where League_ID=:LeagueID Order by Name").arg(ClubTable(transfer));
}

QString LeagueMemberChoiceSql()
{
    return QStringLiteral("Select Player_ID, First_Name || ' ' || Surname as FullName from Playraw "
                          "where RecStatus=1 order by Surname, First_Name");
}

QString LeagueSeasonChoiceSql() { return QStringLiteral("Select Season_ID, SeasonName From Seasons order by SeasonName"); }

// Status 0 zones are offered as well, unlike in ClubLookupChoicesSql, which asks for status 1.
QString LeagueZoneChoiceSql()
{
    return QStringLiteral("Select UniqueID, Name from Codes where CodeType=-7 and RecStatus>=0 order by Name");
}

QString LeagueSportNameChoiceSql()
{
    return QStringLiteral("Select ID, Coalesce(Alternate_Name, Name) as SportName from Sports order by 2");
}

QString CountryChoiceSql() { return QStringLiteral("Select CountryID, Name from Countries order by Name"); }

void DeleteLeague(db::Connection &conn, bool transfer, int leagueId)
{
    db::inAction(conn, [&](db::Transaction &tr) { DeleteLeague(tr, transfer, leagueId); });
}

QString TourListSql() { return QStringLiteral("Select * from Tour t where t.Recstatus=1 order by t.Name"); }

QString TourRecordSql() { return QStringLiteral("Select * from Tour where TourID=:TID"); }

QString TourChoiceSql()
{
    return QStringLiteral("Select TourID, Name From Tour where Recstatus=1 union "
                          "Select 0 as TourID, Cast(' No Tour' as Varchar(60)) as Name from IDCtrl order by 2");
}

// The row is kept with status -1: it leaves TourListSql and TourChoiceSql, but TourRecordSql still
// finds it by its ID.
void DeleteTour(db::Transaction &tr, int tourId)
{
    db::exec(tr, QStringLiteral("Update Tour set RecStatus=-1 where TourID=:ID"), {tourId});
}

// Clubs are detached before the league row goes, so none is left pointing at a missing league.
// Unlike in DeleteClub, the officials are really deleted, and only for a live league.
void DeleteLeague(db::Transaction &tr, bool transfer, int leagueId)
{
    if (!transfer)
        db::exec(tr, QStringLiteral("Delete from Officials where EntityType=1 and EntityID=:ID"), {leagueId});
    db::exec(tr, QStringLiteral("Update %1 set League_ID=null where League_ID=:ID").arg(ClubTable(transfer)),
             {leagueId});
    db::exec(tr, QStringLiteral("Delete from %1 where ID=:ID").arg(LeagueTable(transfer)), {leagueId});
}

// Works like ApplyNewClubDefaults, with a default sport added and no record status set.
void ApplyNewLeagueDefaults(db::DataSet &league)
{
    db::Transaction &tr = league.transaction();
    tr.ensureStarted();
    league.setValue(QStringLiteral("SPORT"), idctrl(tr, QStringLiteral("DEFAULT_SPORT")));
    league.setValue(QStringLiteral("INCORPORATED"), QStringLiteral("F"));
    league.setValue(QStringLiteral("WORKINGDAYS"), QStringLiteral("F"));
    league.setValue(QStringLiteral("STATE"), idctrl(tr, QStringLiteral("DEFAULT_STATE")));
    league.setValue(QStringLiteral("COUNTRY"), idctrl(tr, QStringLiteral("DEFAULTCOUNTRY")));
}

// Finds a row by typed text and gives false for a closed set, empty text or an unknown field.
bool LocateInDataSet(db::DataSet &dataSet, const QString &field, const QString &text)
{
    if (!dataSet.isOpen() || text.isEmpty())
        return false;
    const int index = dataSet.fieldIndex(field);
    if (index < 0)
        return false;
    const db::FieldType type = dataSet.field(index).type;
    const bool number = type == db::FieldType::Integer || type == db::FieldType::SmallInt
                        || type == db::FieldType::BigInt;
    // Whole-number fields need an exact match: " 12 " looks for 12, while "12a" fails without a
    // search. Other fields match the start of the value in either case, so "nor" finds "North".
    if (number) {
        bool ok = false;
        const qlonglong n = text.trimmed().toLongLong(&ok);
        return ok && dataSet.locate(field, n);
    }
    return dataSet.locate(field, text, int(db::LocateOption::CaseInsensitive) | int(db::LocateOption::PartialKey));
}

// Opens a read-only transaction for the one read; a column that is not a plain identifier raises
// DbError here too.
QVariant SettingsValue(db::Connection &conn, const QString &column)
{
    return db::readOnly(conn, [&](db::Transaction &tr) { return idctrl(tr, column); });
}

} // namespace pennant::organisation
