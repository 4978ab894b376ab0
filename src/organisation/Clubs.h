#pragma once
// Clubs and leagues of the association and the clubs and leagues of other
// associations that clearances deal with: the statements their windows read,
// the defaults of a new row, and the deletions that touch several tables.
// Table names are never taken from outside: the kind (a mode text containing
// "transfer" or not) chooses one of two fixed names.

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace pennant::db {
class Connection;
class DataSet;
class Transaction;
}

namespace pennant::organisation {

// True when a mode text names the other associations' kind ("TransferClubs",
// "transferleagues": "transfer" in any letter case).
bool IsTransferMode(const QString &mode);

// "CLUBS" or "TRANSFERCLUBS"; "LEAGUE" or "TRANSFERLEAGUES".
QString ClubTable(bool transfer);
QString LeagueTable(bool transfer);

// TRANSFERMETHODS location type: 'I' for the association's own, 'E' otherwise.
QString LocationType(bool transfer);

// The club form's statements (parameter :ClubID).
QString ClubRecordSql(bool transfer);
QString ClubTransferMethodSql();  // also :LType
// The league choice: the leagues with an empty first entry (NULL key) that clears it.
QString ClubLeagueChoiceSql(bool transfer);
QString ClubActiveMembersSql();
QString ClubInactiveMembersSql();
QString ClubOfficialsSql(const QString &language);
QString ClubTeamsSql();
QString TeamCompetitionsSql();  // :TeamID
// The choices of a club's custom lookup field (:CodeType, -81 to -90).
QString ClubLookupChoicesSql();
QList<std::pair<QVariant, QString>> ClubTypeChoices();
QList<std::pair<QVariant, QString>> ClubAgeTypeChoices();

// Fills a new club row: INCORPORATED 'F', STATE and COUNTRY from the settings
// row, RECSTATUS 1 for the association's clubs.
void ApplyNewClubDefaults(db::DataSet &club, bool transfer);

// The club list (TEditClubForm): statements for the kind and the chosen league
// (0: every league), ordered by name.
QString ClubListSql(bool transfer, int leagueId);
QString ArchivedClubsSql();
QString ClubListLeagueChoiceSql(bool transfer);
// The teams of the club list's second level (:ClubID): one row per team and
// competition entry; a competition counts while its own RecStatus is 0 or 1.
QString ClubListTeamsSql();
// Current members registered in current competitions whose club is the club.
int CountRegisteredClubPlayers(db::Connection &conn, int clubId);
// Current members with a current link to the club.
int CountCurrentClubMembers(db::Connection &conn, int clubId);
// Members whose link to the club is current or historical (not deleted).
int CountClubMembers(db::Connection &conn, int clubId);
// Deletes a club: the association's club gets RECSTATUS -1 and its officials
// RECSTATUS -1; another association's club is removed. One transaction.
void DeleteClub(db::Transaction &tr, bool transfer, int clubId);
void DeleteClub(db::Connection &conn, bool transfer, int clubId);

// The league list (TEditLeaguesForm) for a sport (0: all sports).
QString LeagueListSql(bool transfer, int sport);
// The sport filter: " All Sports" (0) first, then the sports by name.
QString LeagueSportChoiceSql(const QString &language, const QString &sportFilter);
// The league form's statements: the league (:ID), its transfer method
// (:EntityID, :LocationType) and its clubs (:LeagueID); the choices of its
// contact member, season, zone, sport and country.
QString LeagueRecordSql(bool transfer);
QString LeagueTransferMethodSql();
QString LeagueClubsSql(bool transfer);
QString LeagueMemberChoiceSql();
QString LeagueSeasonChoiceSql();
QString LeagueZoneChoiceSql();
QString LeagueSportNameChoiceSql();
// The countries (COUNTRYID, NAME) by name, for the club and league forms.
QString CountryChoiceSql();
// Deletes a league in one transaction: the association's league's officials
// (kind 1) go with it, and the clubs of the league keep no league (NULL).
void DeleteLeague(db::Transaction &tr, bool transfer, int leagueId);
void DeleteLeague(db::Connection &conn, bool transfer, int leagueId);
// Fills a new league row: SPORT the default sport, INCORPORATED 'F',
// WORKINGDAYS 'F', STATE and COUNTRY from the settings row.
void ApplyNewLeagueDefaults(db::DataSet &league);

// The tours of 3x3 tournaments (TOUR): the current ones by name; one tour
// (:TID); the choice of a tournament's tour, " No Tour" (0) first.
QString TourListSql();
QString TourRecordSql();
QString TourChoiceSql();
// Deletes a tour: the row stays, marked deleted (RECSTATUS -1).
void DeleteTour(db::Transaction &tr, int tourId);

// The first row whose field matches Text: a number field the whole number
// typed (nothing while the text is not one), a text field the first value
// that begins with it, letter case ignored. False when none.
bool LocateInDataSet(db::DataSet &dataSet, const QString &field, const QString &text);

// A value of the settings row (IDCTRL) by column name.
QVariant SettingsValue(db::Connection &conn, const QString &column);

} // namespace pennant::organisation
