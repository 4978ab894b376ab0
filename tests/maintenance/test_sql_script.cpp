// The SQL script reader and runner, and the schema maintenance routines, on
// real database files.

#include "TestDatabase.h"

#include "maintenance/SchemaMaintenance.h"
#include "maintenance/SqlScript.h"
#include "core/EPYCException.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::maintenance;
using Kind = ScriptStatement::Kind;

namespace {

// The test's environment may lack the template's name (as when CTest runs
// it): the build's template is the one to copy.
const bool kTemplateNamed = [] {
    if (qEnvironmentVariableIsEmpty("PENNANT_TEMPLATE_DB"))
        qputenv("PENNANT_TEMPLATE_DB", QByteArrayLiteral(PENNANT_TEST_TEMPLATE_DB));
    return true;
}();

struct ParseCase
{
    const char *name;
    const char *script;
    QList<ScriptStatement> expected;
};

ScriptStatement sql(const char *text, int line) { return {Kind::Sql, QString::fromUtf8(text), line}; }
ScriptStatement op(Kind kind, int line) { return {kind, QString(), line}; }

TEST(SqlScriptParse, Statements)
{
    const ParseCase cases[] = {
        {"plain", "select 1 from rdb$database;\nselect 2 from rdb$database;",
         {sql("select 1 from rdb$database", 1), sql("select 2 from rdb$database", 2)}},
        {"terminators in strings and names", "insert into T values ('a;b', 'it''s;');\nselect \"x;y\" from T;",
         {sql("insert into T values ('a;b', 'it''s;')", 1), sql("select \"x;y\" from T", 2)}},
        {"comments", "-- head; comment\n/* block;\n comment */ insert into T values (1); -- tail;\n",
         {sql("insert into T values (1)", 3)}},
        {"comment markers in strings", "insert into T values ('--', '/*');",
         {sql("insert into T values ('--', '/*')", 1)}},
        {"q-string", "insert into T values (q'{a;'b}');", {sql("insert into T values (q'{a;'b}')", 1)}},
        {"set term",
         "SET TERM ^ ;\nCREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND^\nSET TERM ; ^\nCOMMIT WORK;\nrollback;",
         {sql("CREATE PROCEDURE P AS\nBEGIN\n  EXIT;\nEND", 2), op(Kind::Commit, 7), op(Kind::Rollback, 8)}},
        {"tool settings", "SET SQL DIALECT 3;\nSET NAMES UTF8;\nSET AUTODDL OFF;\nSET GENERATOR G TO 5;\nSET AUTODDL;",
         {op(Kind::AutoDdlOff, 3), sql("SET GENERATOR G TO 5", 4), op(Kind::AutoDdlOn, 5)}},
        {"empty statements", ";;\n  ;", {}},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<ScriptStatement> got = ParseSqlScript(QString::fromUtf8(c.script));
        ASSERT_EQ(got.size(), c.expected.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].kind, c.expected[i].kind) << i;
            EXPECT_EQ(got[i].text, c.expected[i].text) << i;
            EXPECT_EQ(got[i].line, c.expected[i].line) << i;
        }
    }
}

TEST(SqlScriptParse, ErrorsNameTheLine)
{
    struct Case { const char *script; const char *what; int line; };
    const Case cases[] = {
        {"select 1 from rdb$database;\ninsert into T values ('open;\n", "A string (') is never closed", 2},
        {"select 1;\n\n/* never closed", "A comment (/*) is never closed", 3},
        {"select 1 from rdb$database;\nselect 2 from rdb$database", "The script ends inside a statement", 2},
        {"SET TERM ^ ;\ncreate procedure P as begin exit; end;\n", "not ended by \"^\"", 2},
        {"\nCREATE DATABASE 'x.fdb';", "\"CREATE DATABASE\" cannot be run from a script here", 2},
        {"SET WIBBLE ON;", "cannot be run from a script here", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        try {
            ParseSqlScript(QString::fromUtf8(c.script));
            ADD_FAILURE() << "no error";
        } catch (const ScriptSyntaxError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.what))) << qPrintable(e.message());
            EXPECT_EQ(e.line(), c.line);
        }
    }
}

class ScriptDbTest : public ::testing::Test
{
protected:
    void SetUp() override { module.MainFIBDatabase.open(database.params()); }
    int count(const QString &sql) { return GetSQLValue(sql).toInt(); }
    QString write(const QString &name, const QString &text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        return path;
    }

    test::TestDatabase database{test::TestDatabase::Kind::Blank};
    test::TempDir dir;
    TMaindataModule module;
};

TEST_F(ScriptDbTest, RunsDdlProceduresAndData)
{
    // Objects created by a statement are used by the next ones (DDL commits at once).
    RunSQLScript(write(QStringLiteral("s.sql"),
                       QStringLiteral("CREATE DOMAIN TF_BOOLEAN AS CHAR(1);\n"
                                      "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), OK TF_BOOLEAN);\n"
                                      "CREATE INDEX T_NAME ON T (NAME);\n"
                                      "SET TERM ^ ;\n"
                                      "CREATE PROCEDURE ADD_T (ID INTEGER, NAME VARCHAR(40)) AS\n"
                                      "BEGIN\n  INSERT INTO T (ID, NAME) VALUES (:ID, :NAME);\nEND^\n"
                                      "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS\n"
                                      "BEGIN\n  IF (NEW.OK IS NULL) THEN NEW.OK = 'F';\nEND^\n"
                                      "SET TERM ; ^\n"
                                      "EXECUTE PROCEDURE ADD_T(1, 'one; with a terminator');\n"
                                      "INSERT INTO T (ID, NAME) VALUES (2, 'two');\n"
                                      "COMMIT;\n"
                                      "INSERT INTO T (ID, NAME) VALUES (3, 'three');\n"
                                      "ROLLBACK;\n")),
                 true);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T")), 2);
    EXPECT_EQ(GetSQLValue(QStringLiteral("select NAME from T where ID = 1")).toString(), QStringLiteral("one; with a terminator"));
    EXPECT_EQ(GetSQLValue(QStringLiteral("select OK from T where ID = 2")).toString(), QStringLiteral("F"));

    // A script given as text.
    RunSQLScript(QStringLiteral("insert into T (ID, NAME) values (4, 'four');"), false);
    EXPECT_EQ(count(QStringLiteral("select count(*) from T")), 3);
}

TEST_F(ScriptDbTest, FailuresAreClearAndUndone)
{
    RunSQLScript(QStringLiteral("create table T (ID integer not null primary key);"), false);

    // A failing statement: what was done since the last commit is undone.
    const QString bad = write(QStringLiteral("bad.sql"), QStringLiteral("insert into T values (1);\ncommit;\ninsert into T values (2);\n"
                                                                         "insert into T values (1);\n"));
    try {
        RunSQLScript(bad, true);
        ADD_FAILURE() << "no error";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("PRIMARY"), Qt::CaseInsensitive)) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("Line 4 of bad.sql: insert into T values (1)"))) << qPrintable(e.message());
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from T")), 1);

    // A file that cannot be read as a script runs nothing at all.
    const QString unreadable = write(QStringLiteral("open.sql"), QStringLiteral("insert into T values (5);\ninsert into T values ('x);\n"));
    try {
        RunSQLScript(unreadable, true);
        ADD_FAILURE() << "no error";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Script file ") + unreadable +
                                   QStringLiteral(" has not been validated: A string (') is never closed (line 2)"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from T")), 1);

    // A missing file.
    const QString missing = dir.filePath(QStringLiteral("missing.sql"));
    try {
        RunSQLScript(missing, true);
        ADD_FAILURE() << "no error";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Script file ") + missing + QStringLiteral(" is not available"));
    }
}

// --- schema maintenance ---------------------------------------------------------------

class MaintenanceTest : public ::testing::Test
{
protected:
    void SetUp() override { module.MainFIBDatabase.open(database.params()); }
    QString value(const QString &sql) { return GetSQLValue(sql).toString(); }

    test::TestDatabase database{test::TestDatabase::Kind::Template};
    TMaindataModule module;
};

TEST_F(MaintenanceTest, RepairIDControlSetsCountersAboveTheKeysInUse)
{
    ExecSQL(QStringLiteral("Update IDCtrl Set Leagues=1, Fixtures=1, ClearanceLogID=1, StatsProfile=1"), false);
    const int maxLeague = value(QStringLiteral("select coalesce(max(ID), 0) from League")).toInt();
    const int maxProfile = value(QStringLiteral("select coalesce(max(ProfileID), 0) from StatProfile")).toInt();

    EXPECT_EQ(RepairIDControl(QStringLiteral("Codes")), 0);
    EXPECT_EQ(value(QStringLiteral("select Leagues from IDCtrl")), QStringLiteral("1"));

    EXPECT_EQ(RepairIDControl(QStringLiteral("leagues")), 1);
    EXPECT_EQ(value(QStringLiteral("select Leagues from IDCtrl")).toInt(), maxLeague + 1);

    EXPECT_EQ(RepairIDControl(QStringLiteral("ALL")), 16);
    EXPECT_EQ(value(QStringLiteral("select StatsProfile from IDCtrl")).toInt(), maxProfile + 1);
    EXPECT_EQ(value(QStringLiteral("select ClearanceLogID from IDCtrl")).toInt(),
              value(QStringLiteral("select coalesce(max(LogID), 0) from ClearanceLog")).toInt() + 1);
    EXPECT_EQ(value(QStringLiteral("select Fixtures from IDCtrl")).toInt(),
              value(QStringLiteral("select coalesce(max(FixtureID), 0) from Fixtures")).toInt() + 1);
}

TEST_F(MaintenanceTest, ColumnDefaultsAndBooleanConversion)
{
    ExecSQL(QStringLiteral("create table FLAGS (ID integer, A char(1), B char(1))"), false);
    ExecSQL(QStringLiteral("insert into FLAGS (ID, A, B) values (1, null, null)"), false);
    ExecSQL(QStringLiteral("insert into FLAGS (ID, A, B) values (2, 'F', 'T')"), false);

    ConvertColumnToBoolean(QStringLiteral("A"), QStringLiteral("FLAGS"), true);
    ConvertColumnToBoolean(QStringLiteral("B"), QStringLiteral("Flags"), false);
    EXPECT_EQ(value(QStringLiteral("select A || B from FLAGS where ID = 1")), QStringLiteral("TF"));
    EXPECT_EQ(value(QStringLiteral("select A || B from FLAGS where ID = 2")), QStringLiteral("FT"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FLAGS' "
                                   "and RDB$FIELD_SOURCE = 'TF_BOOLEAN'")),
              QStringLiteral("2"));
    ExecSQL(QStringLiteral("insert into FLAGS (ID) values (3)"), false);
    EXPECT_EQ(value(QStringLiteral("select A from FLAGS where ID = 3")), QStringLiteral("T"));

    // Already converted: left alone (nulls stay).
    ExecSQL(QStringLiteral("insert into FLAGS (ID, A, B) values (4, 'F', null)"), false);
    ConvertColumnToBoolean(QStringLiteral("B"), QStringLiteral("FLAGS"), true);
    EXPECT_EQ(value(QStringLiteral("select coalesce(B, 'null') from FLAGS where ID = 4")), QStringLiteral("null"));

    SetColumnDefault(QStringLiteral("FLAGS"), QStringLiteral("B"), QStringLiteral("'F'"));
    ExecSQL(QStringLiteral("insert into FLAGS (ID) values (5)"), false);
    EXPECT_EQ(value(QStringLiteral("select B from FLAGS where ID = 5")), QStringLiteral("F"));
}

TEST_F(MaintenanceTest, ReportNamesTranslatedBothWays)
{
    const int id = value(QStringLiteral("select coalesce(max(Report_ID), 0) + 1 from Reports")).toInt();
    ExecSQLParams(QStringLiteral("insert into Reports (Report_ID, Name_EN, Title_EN, Name_FR) values (?, ?, ?, ?)"),
                  {id, QStringLiteral("Team List"), QStringLiteral("Teams by Club"), QStringLiteral("Team FR")}, 0, false);
    auto apply = [](const QString &t) { return QString(t).replace(QStringLiteral("Team"), QStringLiteral("Squad")); };
    auto revert = [](const QString &t) { return QString(t).replace(QStringLiteral("Squad"), QStringLiteral("Team")); };
    const QString row = QStringLiteral("select Name_EN || '|' || Title_EN || '|' || Name_FR from Reports where Report_ID = %1").arg(id);

    EXPECT_TRUE(UpdateReportTerminology(apply, QStringLiteral("EN")));
    EXPECT_EQ(value(row), QStringLiteral("Squad List|Squads by Club|Team FR"));
    EXPECT_TRUE(UpdateReportTerminology(revert, QStringLiteral("en")));
    EXPECT_EQ(value(row), QStringLiteral("Team List|Teams by Club|Team FR"));
    EXPECT_FALSE(UpdateReportTerminology(apply, QStringLiteral("DE")));
}

TEST(Crc16Trailer, Cases)
{
    EXPECT_EQ(Crc16Arc("123456789"), 0xBB3D);
    const QString body = QStringLiteral("Ladder Report\r\nTeam Sheet");
    const quint16 crc = Crc16Arc("Ladder Report\r\nTeam Sheet\r\n");
    struct Case { QString text; bool ok; };
    const Case cases[] = {
        {body + QStringLiteral("\r\n") + QString::number(crc), true},
        {body + QStringLiteral("\n") + QString::number(crc) + QStringLiteral("\n"), true},
        {body + QStringLiteral("\r\n") + QString::number(crc + 1), false},
        {QStringLiteral("Ladder Report\r\nTeam sheet\r\n") + QString::number(crc), false},
        {QStringLiteral("0"), true},
        {QStringLiteral("not a number"), true},
        {QStringLiteral("7"), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckCrc16Trailer(c.text), c.ok) << qPrintable(c.text);
}

TEST_F(MaintenanceTest, SweepIntervalThroughTheServicesManager)
{
    EXPECT_TRUE(SetDatabaseSweepInterval({}, database.path(), 1234));
    EXPECT_EQ(DatabaseSweepInterval(module.MainFIBDatabase), 1234);
    EXPECT_FALSE(SetDatabaseSweepInterval({}, database.folder() + QStringLiteral("/none.fdb"), 1));
}

} // namespace
