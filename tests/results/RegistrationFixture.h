#pragma once
// Members to register, on top of a match fixture (Base: CricketTest or
// MatchTest, which give Comp, Team1, Team2, Match and exec()): the home club
// 4711 owns Team1 and the away club 4712 Team2; the competition is in season
// 45 ("Winter") with age group 46 ("Open"). Members of the home club, each
// with a current membership, player details and a season row for 45 unless
// said otherwise:
//   9001 Ann Adams   F 01/05/2000
//   9002 Bob Brown   M 10/03/1990
//   9003 Cid Carter  M 20/07/2012, age group 47
//   9004 Dot Dunn    F no birth date, season row for season 44 only
//   9005 Eve Ellis   F 15/02/1985, registered (active) in Team1 already
// and two members of the away club with permits to the home club:
//   9010 Pat Permit  M, a permit from a week before the match to a week after
//   9011 Olly Old    M, a permit that ended the day before the match
#include <platform/db/Query.h>

#include <QDate>

namespace pennant::testing {

template <class Base>
class RegistrationTest : public Base
{
protected:
    static constexpr int HomeClub = 4711, AwayClub = 4712, Season = 45, OldSeason = 44, AgeGroup = 46,
                         Juniors = 47;

    RegistrationTest()
    {
        auto &x = *this;
        x.exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, 'Home Club', 1)", {HomeClub});
        x.exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (?, 'Away Club', 1)", {AwayClub});
        x.exec("update TEAMS set CLUB_ID=? where TEAM_ID=?", {HomeClub, Base::Team1});
        x.exec("update TEAMS set CLUB_ID=? where TEAM_ID=?", {AwayClub, Base::Team2});
        x.exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (?, 'Winter', 1)", {Season});
        x.exec("insert into SEASONS (SEASON_ID, SEASONNAME, RECSTATUS) values (?, 'Autumn', 1)", {OldSeason});
        x.exec("insert into AGEGROUPS (AGEGROUP_ID, NAME, RECSTATUS) values (?, 'Open', 1)", {AgeGroup});
        x.exec("insert into AGEGROUPS (AGEGROUP_ID, NAME, RECSTATUS) values (?, 'Juniors', 1)", {Juniors});
        x.exec("update COMP set SEASON_ID_NEW=?, AGE_GROUP=?, SEX='Mixed', FINALS_QUALS=0 where COMP_ID=?",
               {Season, AgeGroup, Base::Comp});
        member(9001, "Ann", "Adams", "F", QDate(2000, 5, 1));
        member(9002, "Bob", "Brown", "M", QDate(1990, 3, 10));
        member(9003, "Cid", "Carter", "M", QDate(2012, 7, 20), HomeClub, Season, Juniors);
        member(9004, "Dot", "Dunn", "F", QDate(), HomeClub, OldSeason);
        member(9005, "Eve", "Ellis", "F", QDate(1985, 2, 15));
        x.exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, IS_ACTIVE, RECSTATUS)"
               " values (90050, 9005, ?, ?, 'T', 1)",
               {Base::Team1, Base::Comp});
        member(9010, "Pat", "Permit", "M", QDate(1995, 1, 1), AwayClub);
        member(9011, "Olly", "Old", "M", QDate(1995, 1, 1), AwayClub);
        const QDate day = matchDate();
        x.exec("insert into PERMITS (PERMITID, PLAYERID, CLUBID, STARTDATE, ENDDATE, RECSTATUS)"
               " values (1, 9010, ?, ?, ?, 1)",
               {HomeClub, day.addDays(-7), day.addDays(7)});
        x.exec("insert into PERMITS (PERMITID, PLAYERID, CLUBID, STARTDATE, ENDDATE, RECSTATUS)"
               " values (2, 9011, ?, ?, ?, 1)",
               {HomeClub, day.addDays(-30), day.addDays(-1)});
    }

    QDate matchDate()
    {
        return this->scalar("select MATCH_DATE from MATCHES where MATCH_ID=?", {Base::Match}).toDate();
    }

    void member(int id, const char *first, const char *surname, const char *sex, const QDate &born,
                int club = HomeClub, int season = Season, int ageGroup = AgeGroup)
    {
        auto &x = *this;
        x.exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, SEX, DATE_OF_BIRTH, RECSTATUS)"
               " values (?, ?, ?, ?, ?, 1)",
               {id, first, surname, sex, born.isValid() ? QVariant(born) : QVariant()});
        x.exec("insert into PLAYERDETAILS (PLAYER_ID, PLAYER_ACTIVE) values (?, 'T')", {id});
        x.exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID, RECSTATUS) values (?, ?, ?, 1)",
               {id, id, club});
        x.exec("insert into MEMBERSEASONS (MEMBERSEASON_ID, PLAYER_ID, CLUB_ID, SEASON_ID, AGE_GROUP_ID, PLAYER,"
               " RECSTATUS) values (?, ?, ?, ?, ?, 'T', 1)",
               {id, id, club, season, ageGroup});
    }

    void suspend(int player, const QDate &from, const QDate &until)
    {
        this->exec("update PLAYERDETAILS set SUSPENDED_FROM=?, SUSPENDED_UNTIL=? where PLAYER_ID=?",
                   {from, until, player});
    }
};

} // namespace pennant::testing
