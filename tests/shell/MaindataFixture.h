#pragma once
// A main data module over a fresh embedded database per test, with a second
// database standing for the report-language one, and scripted dialogs.
//
// Until the schema scripts give the test template these tables, the fixture
// creates the few that the SQL helpers and the key allocation touch
// (createStandInTables, the only place that knows them).

#include <TestDatabase.h>
#include <TestSql.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>
#include <core/MaindataModule.h>

#include <gtest/gtest.h>

#include <initializer_list>

namespace pennant::testing {

class MaindataTest : public ::testing::Test
{
protected:
    MaindataTest()
        : mainDb(test::TestDatabase::Kind::Blank), langDb(test::TestDatabase::Kind::Blank), useDialogs(dialogs)
    {
        module.MainFIBDatabase.open(mainDb.params());
        createStandInTables();
    }

    // IDCTRL (one row), MEMACTIONS, a few entity tables and their generators,
    // and a view; LANGTEXTS in both databases with different captions.
    void createStandInTables()
    {
        exec(module.MainFIBDatabase,
             {"create table IDCTRL (ID integer not null primary key, DEFAULT_SPORT integer, LEAGUES integer,"
              " MEMACTIONS integer, REPORTS integer, ASSOCIATIONEMAIL varchar(100))",
              "create table MEMACTIONS (ACTION_ID integer not null primary key, PLAYER_ID integer,"
              " ACTION_ integer, UPDATE_DATE date, UPDATE_TIME time, LOGON varchar(20))",
              "create table CLUBS (CLUB_ID integer not null primary key, NAME varchar(50), RECSTATUS smallint,"
              " LASTUPDATED timestamp)",
              "create table PLAYRAW (PLAYER_ID integer not null primary key)",
              "create table MATCHES (MATCH_ID integer not null primary key)",
              "create table OFFICIALS (ID integer not null primary key)",
              "create view CLUBS_VIEW as select CLUB_ID, NAME from CLUBS",
              "create sequence GEN_CLUB_ID", "create sequence GEN_PLAYER_ID", "create sequence GEN_MATCH_ID",
              "create sequence GEN_OFFICIALS_ID",
              "create table LANGTEXTS (ID integer, LANG varchar(2), CAPTION varchar(50))"});
        exec(module.MainFIBDatabase,
             {"insert into IDCTRL (ID, DEFAULT_SPORT, LEAGUES, MEMACTIONS, REPORTS, ASSOCIATIONEMAIL)"
              " values (1, 5, 10, 1, null, 'office@example.org')",
              "insert into LANGTEXTS values (1, 'FR', 'Main database')"});
    }

    // Opens the report-language database with its own LANGTEXTS.
    void openReportLang()
    {
        module.ReportLangFIBDatabase.open(langDb.params());
        exec(module.ReportLangFIBDatabase, {"create table LANGTEXTS (ID integer, LANG varchar(2), CAPTION varchar(50))"});
        exec(module.ReportLangFIBDatabase,
             {"insert into LANGTEXTS values (1, 'FR', 'Rapport')", "insert into LANGTEXTS values (1, 'ES', 'Informe')"});
    }

    // Runs statements in a transaction of their own and commits them.
    static void exec(db::Connection &conn, const QStringList &statements) { pennant::test::execAll(conn, statements); }
    void exec(const QStringList &statements) { exec(module.MainFIBDatabase, statements); }

    // First column of the first row as committed, read in a transaction of its own.
    QVariant scalar(const QString &sql) { return pennant::test::scalar(module.MainFIBDatabase, sql); }

    test::TestDatabase mainDb;
    test::TestDatabase langDb;
    TMaindataModule module;  // after the databases: goes before their files
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

} // namespace pennant::testing
