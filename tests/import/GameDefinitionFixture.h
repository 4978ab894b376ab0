/*
 * Fills a test database with a small fixed set of sports data and supplies helpers for building
 * game definition texts and reading logs. The constructor inserts competitions first, then teams
 * with their players, then matches, so the ids a row refers to are already stored. The insert
 * helpers are tied together only by these ids and by group number -1, which the group, competitor
 * and match rows share.
 */
#pragma once
// Three competitions on a fresh copy of the database template for the game
// definition texts: football (comp 61, teams 611 "Lions" and 612 "Tigers"),
// tennis (comp 62, teams 621 "Aces" and 622 "Volleys") and cricket (comp 63,
// teams 631 "Openers" and 632 "Spinners"), each with registered players
// (among them "Zoë Müller" of the Lions), an umpire (member 9001) and one
// match each: 6101, 6201 and 6301, round 1, played on 4 May 2024.
#include "ImportFixture.h"

#include <core/GlobalState.h>

#include <QDir>

namespace pennant::testing {

class GameDefinitionTest : public ImportTest
{
protected:
    static constexpr int Football = 61, Tennis = 62, CricketComp = 63;
    // Each id is the competition id with one digit appended, 1 or 2; addTeam relies on that last
    // digit.
    static constexpr int Lions = 611, Tigers = 612, Aces = 621, Volleys = 622, Openers = 631, Spinners = 632;
    static constexpr int FootballMatch = 6101, TennisMatch = 6201, CricketMatch = 6301;
    static constexpr int Umpire = 9001, UmpireType = 256, Captain = 334;  // football's own captain code

    GameDefinitionTest()
    {
        addComp(Football, "Premier League", 1);
        addComp(Tennis, "Pennant Tennis", 15);
        addComp(CricketComp, "Cricket Shield", 7);
        addTeam(Football, Lions, "Lions", {"Zoë|Müller|7", "Sam|Ray|8", "Tom|Bell|9"});
        addTeam(Football, Tigers, "Tigers", {"Una|Lane|3", "Vic|Moss|4"});
        addTeam(Tennis, Aces, "Aces", {"Al|Ash|1", "Bea|Birch|2"});
        addTeam(Tennis, Volleys, "Volleys", {"Cal|Cedar|1", "Dot|Dale|2"});
        addTeam(CricketComp, Openers, "Openers", {"Ed|Elm|1", "Flo|Fir|2"});
        addTeam(CricketComp, Spinners, "Spinners", {"Gil|Gum|1", "Hap|Hazel|2"});
        // The umpire gets a person row but no REGPLAY row, so belongs to no team; 9001 also lies
        // clear of the player ids, which run from 6111 to 6322.
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, UMPIRE, RECSTATUS) values (?, 'Ursula', 'Whistle', "
             "'T', 1)",
             {Umpire});
        addGame(FootballMatch, Football, Lions, Tigers);
        addGame(TennisMatch, Tennis, Aces, Volleys);
        addGame(CricketMatch, CricketComp, Openers, Spinners);
        // Both settings point at one folder, so a file put there for import sits beside anything
        // exported.
        Globals().ExportFolder = folder.path();
        Globals().ImportFolder = folder.path();
    }

    // Player ids: team * 10 + position from 1.
    static int player(int team, int n) { return team * 10 + n; }

    void addComp(int id, const char *name, int sport)
    {
        exec("insert into COMP (COMP_ID, NAME, LADDER_NAME, SPORT_ID, COMPSTYLE, COMPETITORTYPE, WIN_PTS, DRAW_PTS,"
             " LOSS_PTS, HASRESULTS, AUTOREBUILD, NUM_ROUNDS, LAST_ROUND_PLAYED, FINALS_DRAWN_UP, RECSTATUS)"
             " values (?, ?, ?, ?, 1, 1, 4, 2, 0, 'T', 'T', 2, 0, 'F', 1)",
             {id, QString::fromUtf8(name), QString::fromUtf8(name), sport});
        exec("insert into COMPGROUPS (COMPID, GROUPNO, NUMROUNDS, LASTROUNDPLAYED) values (?, -1, 2, 0)", {id});
    }

    // Each entry in players must have three parts, "first|surname|number", as all three are read
    // by position. List order decides the ids, so inserting a name in the middle shifts those
    // after it.
    void addTeam(int comp, int team, const char *name, const QStringList &players)
    {
        exec("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, NICKNAME) values (?, ?, ?, 'Nick')",
             {team, QString::fromUtf8(name), QString::fromUtf8(name)});
        // The competitor number is the last digit of the team id: 611 gives 1, 612 gives 2.
        exec("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, COMPETITORNO, RECSTATUS) values (?, ?, -1, ?, 1)",
             {comp, team, team % 10});
        for (int i = 0; i < players.size(); ++i) {
            const QStringList p = players.at(i).split('|');
            const int id = player(team, i + 1);
            exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (?, ?, ?, 1)",
                 {id, p.at(0), p.at(1)});
            // The player id doubles as the registration id, which allows one registration per
            // player.
            exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, IS_ACTIVE, RECSTATUS)"
                 " values (?, ?, ?, ?, ?, 'T', 1)",
                 {id, id, team, comp, p.at(2)});
        }
    }

    // Round and match number are both fixed at 1, so a second game in the same competition would
    // repeat them. The match starts out unplayed, but included in the statistics.
    void addGame(int id, int comp, int team1, int team2)
    {
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, MATCH_NUMBER, TEAM_1, TEAM_2, MATCH_DATE,"
             " MATCH_TIME, PLAYED, INCLUDE_IN_STATS, INCLUDE_PLAYER_STATS, RECSTATUS) values (?, ?, -1, 1, 1, ?, ?, ?,"
             " '14:00', 'F', 'T', 'T', 1)",
             {id, comp, team1, team2, QDate(2024, 5, 4)});
    }

    // A game definition text from its sections (name, header, records).
    static QByteArray definition(const QList<QPair<QString, QStringList>> &sections)
    {
        QByteArray out;
        for (const auto &s : sections) {
            out += "###" + s.first.toUtf8() + "_START###\r\n";
            for (const QString &line : s.second)
                out += line.toUtf8() + "\r\n";
            out += "###" + s.first.toUtf8() + "_END###\r\n\r\n";
        }
        return out;
    }

    QString logText(const QString &logFile) const
    {
        QFile f(logFile);
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }
};

} // namespace pennant::testing
