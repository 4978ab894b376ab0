#pragma once
// What the fix-up tests share: an upgrade progress that shows nothing, and an
// older database's shape made over a database in the present one, for the
// schema conversions: one-letter flags without their domain and with nulls,
// dates and times kept as date-and-time values (indexes and a primary key
// over some of them), empty dates written as 30/12/1899, PLAYRAW still with
// the player and coach details, and rows in all of them.

#include "maintenance/Upgrade.h"
#include "TestSql.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <utility>

namespace pennant::test {

struct NoProgress : maintenance::UpgradeProgress
{
    void setFirstLine(const QString &) override {}
    void setSecondLine(const QString &) override {}
    void showProgressBar(int, int) override {}
    void setProgressPosition(int) override {}
    void show() override {}
    void bringToFront() override {}
    void close() override {}
};

// The member details still in PLAYRAW, without their tables.
inline void MakeOldMemberDetails(db::Connection &conn)
{
    exec(conn, QStringLiteral("Drop Table PLAYERDETAILS"));
    exec(conn, QStringLiteral("Drop Table COACHDETAILS"));
    exec(conn, QStringLiteral("Alter Table PLAYRAW Add PLAYER_ACTIVE Char(1), Add OFF_SEASON_ACTIVE Char(1),"
                              " Add SUSPENDED_UNTIL Timestamp, Add LAST_RECD_GAME Timestamp, Add CAREER_GAMES"
                              " Integer, Add CAREERGOALS Integer, Add JUNIOR Char(1), Add SENIOR Char(1), Add"
                              " VETERAN Char(1), Add DEFAULT_GRADE Integer, Add COACH_ACTIVE Char(1), Add"
                              " COACH_OFFSEASONACTIVE Char(1), Add COACH_REGNO Varchar(20), Add INST_REGNO"
                              " Varchar(20)"));
}

inline void MakeOldShape(db::Connection &conn)
{
    const auto exec = [&conn](const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn, sql, params); };
    // Flags: plain one-letter columns without a default.
    const std::pair<const char *, const char *> flags[] = {
        {"MATCHES", "INCLUDE_IN_STATS"}, {"MATCHES", "PLAYED"},   {"ARCHMATC", "INCLUDE_IN_STATS"},
        {"ARCHMATC", "PLAYED"},          {"PLAYRAW", "MAILINGLIST"}, {"PLAYRAW", "DECEASED"},
        {"GROUNDS", "AVAIL_SAT"},        {"GROUNDS", "NIGHT_GAMES"},
    };
    for (const auto &[table, column] : flags) {
        exec(QStringLiteral("Alter Table %1 Alter %2 Drop Default").arg(QLatin1String(table), QLatin1String(column)));
        exec(QStringLiteral("Alter Table %1 Alter %2 Type Char(1)").arg(QLatin1String(table), QLatin1String(column)));
    }

    // Dates and times as date-and-time values. A time column cannot become
    // one in place: it is made again.
    for (const char *index : {"ONDATETIME", "ONMATCHDATE", "ONMATCHDATEDESC"})
        exec(QStringLiteral("Drop Index ") + QLatin1String(index));
    exec(QStringLiteral("Alter Table MATCHES Alter MATCH_DATE Type Timestamp"));
    exec(QStringLiteral("Alter Table MATCHES Drop ENDTIME"));
    exec(QStringLiteral("Alter Table MATCHES Add ENDTIME Timestamp"));
    exec(QStringLiteral("Alter Table ARCHMATC Drop MATCH_TIME"));
    exec(QStringLiteral("Alter Table ARCHMATC Add MATCH_TIME Timestamp"));
    exec(QStringLiteral("Alter Table MATCHES Alter DATE2 Type Timestamp"));
    exec(QStringLiteral("Create Index ONDATETIME on MATCHES (MATCH_DATE, MATCH_TIME)"));
    exec(QStringLiteral("Create Index ONMATCHDATE on MATCHES (MATCH_DATE)"));
    exec(QStringLiteral("Create Descending Index ONMATCHDATEDESC on MATCHES (MATCH_DATE)"));
    exec(QStringLiteral("Alter Table ARCHMATC Alter MATCH_DATE Type Timestamp"));
    exec(QStringLiteral("Create Index ARCHMATC_ONDATE on ARCHMATC (MATCH_DATE)"));
    exec(QStringLiteral("Alter Table ARCHMATC Add ENTRYTIMESTAMP Timestamp"));
    exec(QStringLiteral("Alter Table COMPDATES Drop Constraint PK_COMPDATES"));
    exec(QStringLiteral("Alter Table COMPDATES Alter ROUNDDATE Type Timestamp"));
    exec(QStringLiteral("Alter Table COMPDATES Add Constraint PK_COMPDATES Primary Key (COMPID, GROUPNO, ROUNDNO, ROUNDDATE)"));
    exec(QStringLiteral("Alter Table PLAYRAW Alter DATE_OF_BIRTH Type Timestamp"));

    MakeOldMemberDetails(conn);

    // Rows: some flags null, empty dates as 30/12/1899.
    const auto at = [](int year, int month, int day, int hour = 0, int minute = 0) {
        return QVariant(QDateTime(QDate(year, month, day), QTime(hour, minute)));
    };
    const QVariant none;
    const QVariant yes(QStringLiteral("T")), no(QStringLiteral("F"));
    for (int i = 1; i <= 12; ++i) {
        exec(QStringLiteral("insert into MATCHES (MATCH_ID, MATCH_DATE, MATCH_TIME, ENDTIME, DATE2, PLAYED,"
                            " INCLUDE_IN_STATS) values (?, ?, ?, ?, ?, ?, ?)"),
             {9000 + i, at(2024, 4, i), QTime(8 + i, 0), at(1899, 12, 30, 10 + i, 30),
              i % 3 ? at(1899, 12, 30) : at(2024, 5, i), i % 2 ? yes : none, i % 4 ? none : no});
        exec(QStringLiteral("insert into ARCHMATC (MATCH_ID, MATCH_DATE, MATCH_TIME, DATE2, ENTRYTIMESTAMP, PLAYED)"
                            " values (?, ?, ?, ?, ?, ?)"),
             {8000 + i, at(2019, 5, i), at(1899, 12, 30, 9, i), at(1899, 12, 30), at(1899, 12, 30),
              i % 2 ? none : yes});
        exec(QStringLiteral("insert into COMPDATES (COMPID, GROUPNO, ROUNDNO, ROUNDDATE) values (77, 1, ?, ?)"),
             {i, at(2024, 4, i)});
        exec(QStringLiteral("insert into PLAYRAW (PLAYER_ID, SURNAME, DATE_OF_BIRTH, MAILINGLIST, DECEASED, COACH,"
                            " PLAYER_ACTIVE, SUSPENDED_UNTIL, CAREER_GAMES, JUNIOR, COACH_REGNO) values"
                            " (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {9000 + i, QStringLiteral("Member %1").arg(i), at(1980 + i, 2, 3), i % 3 ? none : no, i == 5 ? yes : none,
              i % 4 ? no : yes, i % 2 ? yes : none, i == 7 ? at(2024, 6, 30) : none, 10 * i, i < 4 ? yes : none,
              i % 4 ? none : QVariant(QStringLiteral("C-%1").arg(i))});
    }
    for (int i = 1; i <= 3; ++i)
        exec(QStringLiteral("insert into GROUNDS (GROUND_ID, NAME, AVAIL_SAT) values (?, ?, ?)"),
             {9000 + i, QStringLiteral("Oval %1").arg(i), i == 2 ? no : none});
}

} // namespace pennant::test
