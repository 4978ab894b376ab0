/*
 * Seeds one fixed set of rows for contract tests by handing plain SQL to a statement runner that
 * the caller supplies, so the data does not depend on any one fixture. ContractTest passes its
 * inherited exec as that runner while it is constructed, so the rows are in place before a test
 * body starts. The order matters to a reader: parents such as levels, clubs and teams come before
 * the rows that name them.
 */
#pragma once
// Player contracts on a fresh database: competition level "Firsts" (code
// 9001 of type -21; "Seconds" 9002), competition 31 at that level with
// teams 41 and 42 of club 4, seven weekly played matches 501..507 from
// 08/03/2025 in which member 90 plays for team 41 and member 91 for team 42,
// and member 90's active contract 600 (01/03/2025 - 30/09/2025) at
// "Firsts": BaseGames 5, games 1-10 paying 100 won / 50 lost, 11-1000
// paying 150 / 70.
#include "MemberFixture.h"

#include <QDate>

namespace pennant::testing {

inline void MakeContractWorld(const std::function<void(const QString &, const QVariantList &)> &exec)
{
    exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, SPORTID, NAME, IS_ACTIVE, RECSTATUS)"
         " values (9001, -21, 91, -1, 'Firsts', 'T', 1)", {});
    exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, SPORTID, NAME, IS_ACTIVE, RECSTATUS)"
         " values (9002, -21, 92, -1, 'Seconds', 'T', 1)", {});
    // Unlike the other rows, club 4 may already exist: MemberFormTest inserts it too, and a plain
    // insert would then collide.
    exec("update or insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (4, 'Club A', 1) matching (CLUB_ID)", {});
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, START_DATE, SEX, RECSTATUS, COMPLEVEL)"
         " values (31, 'Spring Cup', 1, '2025-03-01', 'M', 1, 9001)", {});
    exec("insert into TEAMS (TEAM_ID, NAME, CLUB_ID, RECSTATUS) values (41, 'Club A Firsts', 4, 1)", {});
    exec("insert into TEAMS (TEAM_ID, NAME, CLUB_ID, RECSTATUS) values (42, 'Club B Firsts', 4, 1)", {});
    for (const auto &[id, surname, first] : std::vector<std::tuple<int, const char *, const char *>>{
             {90, "Payne", "Pat"}, {91, "Quill", "Quinn"}, {92, "Rowe", "Rob"}})
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS) values (?, ?, ?, 1)",
             {id, QString::fromLatin1(surname), QString::fromLatin1(first)});
    // Round i + 1 is played 7 * i days after the first, so match 507 is round 7 on 19/04/2025.
    // Team 41 wins each one.
    for (int i = 0; i < 7; ++i) {
        const int match = 501 + i;
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED, WINNER,"
             " RECSTATUS) values (?, 31, -1, 41, 42, ?, ?, 'T', 41, 1)",
             {match, QDate(2025, 3, 8).addDays(7 * i), i + 1});
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, 90, 41)", {match});
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, 91, 42)", {match});
    }
    exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, PARENT_ID, STARTDATE, ENDDATE, ISACTIVE)"
         " values (600, 90, 600, '2025-03-01', '2025-09-30', 'T')", {});
    exec("insert into CONTRACTDETAILS (CONTRACT_ID, LEVELNO, BASEGAMES, GAMESTART1, GAMEEND1, WINPAY1, LOSSPAY1,"
         " GAMESTART2, GAMEEND2, WINPAY2, LOSSPAY2) values (600, 9001, 5, 1, 10, 100, 50, 11, 1000, 150, 70)", {});
}

class ContractTest : public MemberTest {
protected:
    ContractTest()
    {
        // The base class is complete by now, so its database is open and exec can run.
        MakeContractWorld([this](const QString &sql, const QVariantList &p) { exec(sql, p); });
    }
};

} // namespace pennant::testing
