// The SQL script reader and runner, and the schema maintenance routines, on
// real database files.

#include "TestDatabase.h"

#include "maintenance/SchemaMaintenance.h"
#include "maintenance/SqlScript.h"
#include "core/EPYCException.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include <TestSql.h>

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::maintenance;
using Kind = ScriptStatement::Kind;

namespace {

// The test's environment may lack the template's name (as when CTest runs
// it): the build's template is the one to copy.
const bool kTemplateNamed = [] {
    // A name given from outside is kept; the build's template is used when the variable is unset
    // or empty.
    if (qEnvironmentVariableIsEmpty("PENNANT_TEMPLATE_DB"))
        qputenv("PENNANT_TEMPLATE_DB", QByteArrayLiteral(PENNANT_TEST_TEMPLATE_DB));
    // The value serves to give the constant an initializer. That runs while the program's static
    // objects are set up, so the variable is in place before a test opens a template database.
    return true;
}();

// One script and the statements it should give. Line numbers start at 1 and are those on which a
// statement's own text begins.
struct ParseCase
{
    const char *name;
    const char *script;
    QList<ScriptStatement> expected;
};

ScriptStatement sql(const char *text, int line) { return {Kind::Sql, QString::fromUtf8(text), line}; }
// For statements that carry no text, such as COMMIT or an AUTODDL switch. The null string here
// compares equal to an empty one.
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
        // The sizes must agree before the loop below indexes both lists. A mismatch ends the whole
        // test, so later cases are then not run.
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
            // Reaching this line means the parser accepted a script it should refuse. An exception
            // of another type is not caught below and fails the test as well.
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
    // RunSQLScript is given no connection and works on the main data module's database, so that
    // has to be open before a test body starts.
    void SetUp() override { module.MainFIBDatabase.open(database.params()); }
    int count(const QString &sql) { return test::scalar(MaindataModule().MainFIBDatabase, sql).toInt(); }
    // Returns the full path for RunSQLScript. The file is closed when f goes out of scope, so the
    // text is completely written by the time the script is read.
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
    // Declared last and so destroyed first: the module and its connection are gone before the
    // temporary folder and the database it has open.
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
    // Row 1 comes from the procedure and row 2 from the plain insert, and both are committed. Row
    // 3 is inserted after that COMMIT and taken back by the ROLLBACK.
    EXPECT_EQ(count(QStringLiteral("select count(*) from T")), 2);
    // The semicolon inside the string reached the table, so it did not end the EXECUTE PROCEDURE
    // statement.
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("select NAME from T where ID = 1")).toString(), QStringLiteral("one; with a terminator"));
    // The insert gave no value for OK, so the F was set by the trigger, which shows that the
    // trigger's body was kept whole as well.
    EXPECT_EQ(test::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("select OK from T where ID = 2")).toString(), QStringLiteral("F"));

    // A script given as text.
    RunSQLScript(QStringLiteral("insert into T (ID, NAME) values (4, 'four');"), false);
    // Two rows were left by the file and this script adds one. The second argument tells a file
    // name (true) from script text (false), and the text needs no COMMIT of its own for the row to
    // stay.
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
        // The message gives the line, the file name without its folder and the statement, besides
        // the server's own reason.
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

// A script's last transaction takes the caller's last step; a script that
// turns AUTODDL off and commits only at its end is applied whole or not at all.
TEST_F(ScriptDbTest, OneTransactionScriptsAndTheCallersLastStep)
{
    // MARKS records whether the last step took effect. It is made before the cases so that
    // creating it does not count among their commits.
    RunSQLScript(QStringLiteral("create table MARKS (N integer);"), false);
    db::Connection &conn = module.MainFIBDatabase;
    int mark = 0;
    // The last step writes a mark in the script's last transaction.
    const ScriptLastStep marker = [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("insert into MARKS values (:N)"));
        q.setParam(QStringLiteral("N"), ++mark);
        q.run();
    };
    // Counts tables by the start of their names. RDB$RELATIONS holds tables and views but no
    // indexes, so ONE_B_IX does not add to the two ONE_ tables. Names are stored in upper case,
    // and the prefix has to be given that way.
    auto relations = [&](const char *prefix) {
        return count(QStringLiteral("select count(*) from RDB$RELATIONS where RDB$RELATION_NAME starting with '%1'")
                         .arg(QLatin1String(prefix)));
    };

    struct Case
    {
        const char *name;
        const char *script;
        bool fails;
        int commits;         // transactions committed
        const char *tables;  // the start of the names of the tables the script makes
        int tablesAfter;
    };
    // The cases depend on their order: the second fails because ONE_A was made by the first.
    // Commit counts follow from AUTODDL. In the third case CREATE TABLE commits by itself (1), and
    // the insert shares the COMMIT with the mark (2). In the fourth, FOUR_A commits by itself (1)
    // and FOUR_B, being last, waits for the mark (2). A lone COMMIT still gives one transaction to
    // hold the mark.
    const Case cases[] = {
        {"one transaction", "SET AUTODDL OFF;\nCREATE TABLE ONE_A (ID INTEGER NOT NULL PRIMARY KEY);\n"
                            "CREATE TABLE ONE_B (ID INTEGER REFERENCES ONE_A (ID));\nCREATE INDEX ONE_B_IX ON ONE_B (ID);\nCOMMIT;\n",
         false, 1, "ONE_", 2},
        {"fails half-way: nothing stays", "SET AUTODDL OFF;\nCREATE TABLE TWO_A (ID INTEGER);\n"
                                          "CREATE TABLE ONE_A (ID INTEGER);\nCREATE TABLE TWO_B (ID INTEGER);\nCOMMIT;\n",
         true, 0, "TWO_", 0},
        {"DDL committed at once, the last commit joined", "CREATE TABLE THREE_A (ID INTEGER);\n"
                                                          "INSERT INTO THREE_A VALUES (1);\nCOMMIT;\n",
         false, 2, "THREE_", 1},
        {"a last DDL statement joined", "CREATE TABLE FOUR_A (ID INTEGER);\nCREATE TABLE FOUR_B (ID INTEGER);\n",
         false, 2, "FOUR_", 2},
        {"nothing but a commit", "COMMIT;\n", false, 1, "FIVE_", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int marksBefore = count(QStringLiteral("select count(*) from MARKS"));
        // Starts at a value that no case expects, so a count that was not filled in is noticed.
        // The failing case expects 0, which means the count has to be set even when the run ends
        // with an exception.
        int commits = -1;
        bool failed = false;
        try {
            RunScriptStatements(conn, ParseSqlScript(QString::fromUtf8(c.script)), marker, &commits);
        } catch (const ScriptRunError &) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(commits, c.commits);
        EXPECT_EQ(relations(c.tables), c.tablesAfter);
        // The mark commits with the script's last transaction, never without it.
        EXPECT_EQ(count(QStringLiteral("select count(*) from MARKS")), marksBefore + (c.fails ? 0 : 1));
    }
    // The insert shared its transaction with the mark, and both were committed together.
    EXPECT_EQ(count(QStringLiteral("select count(*) from THREE_A")), 1);

    // A last step that fails undoes the work it would have joined.
    try {
        // With AUTODDL off and no COMMIT in the text, the new table is still uncommitted when the
        // last step runs. The failing insert must therefore take SIX_A away with it.
        RunScriptStatements(conn, ParseSqlScript(QStringLiteral("SET AUTODDL OFF;\nCREATE TABLE SIX_A (ID INTEGER);\n")),
                            [](db::Transaction &tr) { db::Query(tr, QStringLiteral("insert into NOSUCHTABLE values (1)")).run(); });
        ADD_FAILURE() << "no error";
    } catch (const ScriptRunError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NOSUCHTABLE"))) << qPrintable(e.message());
    }
    EXPECT_EQ(relations("SIX_"), 0);
}

// Every script the list runs is applied in one transaction (schema/README.md):
// DDL only after SET AUTODDL OFF, and no COMMIT or ROLLBACK before the last
// statement. An upgrade cut off in the middle of a script then leaves none of it.
TEST(ShippedScripts, EveryScriptOfTheListIsOneTransaction)
{
    const QDir schema(QDir(QStringLiteral(PENNANT_TEST_SOURCE_DIR)).filePath(QStringLiteral("schema")));
    QFile list(schema.filePath(QStringLiteral("primerlistIB.cfg")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    // The pattern is tied to the start of the text. That works because the parser has already
    // removed leading comments, so a statement begins with its own first word.
    static const QRegularExpression ddl(QStringLiteral("^(CREATE|ALTER|DROP|RECREATE|DECLARE|GRANT|REVOKE|COMMENT)\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    int scripts = 0;
    for (const QString &raw : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // A list line has three fields, and scripts are those whose second field is S. The name is
        // everything after the second comma, without its extension. Blank lines and other kinds
        // are passed over.
        if (line.section(QLatin1Char(','), 1, 1) != QLatin1String("S"))
            continue;
        const QString name = line.section(QLatin1Char(','), 2) + QStringLiteral(".sql");
        SCOPED_TRACE(name.toStdString());
        QFile f(schema.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<ScriptStatement> statements = ParseSqlScript(QString::fromUtf8(f.readAll()));
        ++scripts;
        // Walks back over what follows the last SQL statement, so that the closing COMMIT is not
        // taken for one in the middle. If a script held no SQL at all, last would end at -1 and
        // the next loop would not run.
        qsizetype last = statements.size() - 1;
        while (last >= 0 && statements.at(last).kind != Kind::Sql)
            --last;  // the ending COMMIT
        // A script starts with AUTODDL on, so DDL ahead of the first SET AUTODDL OFF would be
        // committed by itself and is reported. The flag is set afresh for the next script.
        bool autoDdl = true;
        for (qsizetype i = 0; i <= last; ++i) {
            const ScriptStatement &st = statements.at(i);
            if (st.kind == Kind::AutoDdlOff)
                autoDdl = false;
            else if (st.kind == Kind::AutoDdlOn)
                autoDdl = true;
            EXPECT_FALSE(st.kind == Kind::Commit || st.kind == Kind::Rollback) << "a commit on line " << st.line;
            if (st.kind == Kind::Sql && ddl.match(st.text).hasMatch()) {
                EXPECT_FALSE(autoDdl) << "DDL committed on its own on line " << st.line;
            }
        }
        // A COMMIT is fine after the last SQL statement, but a ROLLBACK there would throw away the
        // whole script while it still seemed to have run.
        for (qsizetype i = last + 1; i < statements.size(); ++i) {
            EXPECT_NE(statements.at(i).kind, Kind::Rollback) << "the script ends rolled back";
        }
    }
    // Without this, an empty list or a changed line format would let the test pass with nothing
    // checked.
    EXPECT_GT(scripts, 0);
}

// The objects a script makes, by kind and name as the system tables hold
// them: each is found once its script has run, and not before; statements
// that can run again as they stand (CREATE OR ALTER, RECREATE) and those
// that make nothing of a name (data, ALTER) make none.
TEST_F(ScriptDbTest, ObjectsAScriptMakesAreFoundByKindAndName)
{
    using OK = ScriptObject::Kind;
    // Names are expected as the system tables store them: Kt_Main unquoted becomes KT_MAIN, while
    // a quoted name keeps its case and each doubled quote in it becomes one. Words between CREATE
    // and the kind, such as UNIQUE DESCENDING, are skipped. Tables, temporary tables and views
    // share one kind, and so do generators and sequences. The order matters too, since the
    // statements run as one script: D_FLAG comes before the table that uses it, and KT_MAIN before
    // its view, indexes and trigger.
    const struct Case {
        const char *statement;
        OK kind;
        const char *name;
    } cases[] = {
        {"CREATE DOMAIN D_FLAG AS CHAR(1)", OK::Domain, "D_FLAG"},
        {"create table Kt_Main (ID integer not null primary key, FLAG D_FLAG)", OK::Relation, "KT_MAIN"},
        {"CREATE TABLE \"Quoted \"\"Name\"\"\" (ID integer)", OK::Relation, "Quoted \"Name\""},
        {"CREATE GLOBAL TEMPORARY TABLE KT_TEMP (ID integer) ON COMMIT PRESERVE ROWS", OK::Relation, "KT_TEMP"},
        {"CREATE VIEW KT_VIEW AS SELECT ID FROM KT_MAIN", OK::Relation, "KT_VIEW"},
        {"CREATE UNIQUE DESCENDING INDEX KT_MAIN_FLAG ON KT_MAIN (FLAG, ID)", OK::Index, "KT_MAIN_FLAG"},
        {"CREATE ASC INDEX KT_MAIN_ID2 ON KT_MAIN (ID)", OK::Index, "KT_MAIN_ID2"},
        {"CREATE GENERATOR KT_GEN", OK::Generator, "KT_GEN"},
        {"CREATE SEQUENCE KT_SEQ", OK::Generator, "KT_SEQ"},
        {"CREATE EXCEPTION KT_FAILED 'failed'", OK::Exception, "KT_FAILED"},
        {"CREATE ROLE KT_ROLE", OK::Role, "KT_ROLE"},
        {"CREATE PROCEDURE KT_PROC RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END", OK::Procedure, "KT_PROC"},
        {"CREATE TRIGGER KT_MAIN_BI FOR KT_MAIN BEFORE INSERT AS BEGIN NEW.FLAG = 'T'; END", OK::Trigger, "KT_MAIN_BI"},
        {"CREATE FUNCTION KT_ONE RETURNS INTEGER AS BEGIN RETURN 1; END", OK::Function, "KT_ONE"},
    };
    // The procedure, trigger and function bodies contain semicolons, so the joined script needs
    // another terminator.
    QString script = QStringLiteral("SET TERM ^ ;\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        const std::optional<ScriptObject> object = ObjectMadeBy(QString::fromUtf8(c.statement));
        ASSERT_TRUE(object.has_value());
        EXPECT_EQ(object->kind, c.kind);
        EXPECT_EQ(object->name, QString::fromUtf8(c.name));
        // The transaction lasts for one pass of the loop, so none of these is open when the script
        // below changes the schema.
        db::Transaction tr(MaindataModule().MainFIBDatabase);
        EXPECT_FALSE(ObjectExists(tr, *object));
        script += QString::fromUtf8(c.statement) + QStringLiteral("^\n");
    }
    RunSQLScript(script, false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        // Begun after the script has run, so it sees the objects that were committed.
        db::Transaction tr(MaindataModule().MainFIBDatabase);
        // The result can be used without a check because the first loop has already asserted that
        // each of these statements names an object.
        EXPECT_TRUE(ObjectExists(tr, *ObjectMadeBy(QString::fromUtf8(c.statement))));
    }
    // The answer depends on the statement and not on the database: KT_PROC and KT_MAIN both exist
    // by now, yet these statements still count as making nothing.
    for (const char *none : {"CREATE OR ALTER PROCEDURE KT_PROC AS BEGIN END", "RECREATE TABLE KT_MAIN (ID integer)",
                             "ALTER TABLE KT_MAIN ADD NAME varchar(20)", "INSERT INTO KT_MAIN (ID) VALUES (1)",
                             "GRANT ALL ON KT_MAIN TO KT_ROLE"})
        EXPECT_FALSE(ObjectMadeBy(QString::fromUtf8(none)).has_value()) << none;
}

// The list's lines before the one that gives VERSIONIB its row cannot record
// their level: a run cut off among them runs them again, and takes a line
// for done by its objects. So they make named objects, and nothing else.
TEST(ShippedScripts, TheLinesBeforeTheLevelIsRecordedOnlyMakeNamedObjects)
{
    const QDir schema(QDir(QStringLiteral(PENNANT_TEST_SOURCE_DIR)).filePath(QStringLiteral("schema")));
    QFile list(schema.filePath(QStringLiteral("primerlistIB.cfg")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    int lines = 0;
    for (const QString &raw : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // Stricter than the test above, which passes over other kinds of line. Ahead of the script
        // that fills VERSIONIB, even a blank line ends this test.
        ASSERT_EQ(line.section(QLatin1Char(','), 1, 1), QLatin1String("S")) << "line " << line.toStdString();
        const QString name = line.section(QLatin1Char(','), 2) + QStringLiteral(".sql");
        SCOPED_TRACE(name.toStdString());
        QFile f(schema.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Stops at the first script that inserts the VERSIONIB row. That script and those after it
        // are free to hold data and ALTER statements. The raw text is searched, so the words would
        // also be found in a comment.
        if (text.contains(QLatin1String("INSERT INTO VERSIONIB"), Qt::CaseInsensitive))
            break;
        ++lines;
        int made = 0;
        for (const ScriptStatement &st : ParseSqlScript(text)) {
            if (st.kind != Kind::Sql)
                continue;
            // A statement that makes no named object could not be recognised as done after an
            // interruption, and running it again could fail or repeat its effect.
            EXPECT_TRUE(ObjectMadeBy(st.text).has_value()) << "line " << st.line << ": " << st.text.left(80).toStdString();
            ++made;
        }
        // COMMIT and the AUTODDL switches were skipped above, so a script with nothing but those
        // would leave no object to recognise it by.
        EXPECT_GT(made, 0);
    }
    EXPECT_GT(lines, 0);
}

// --- schema maintenance ---------------------------------------------------------------

class MaintenanceTest : public ::testing::Test
{
protected:
    void SetUp() override { module.MainFIBDatabase.open(database.params()); }
    QString value(const QString &sql) { return test::scalar(MaindataModule().MainFIBDatabase, sql).toString(); }

    test::TestDatabase database{test::TestDatabase::Kind::Template};
    TMaindataModule module;
};

TEST_F(MaintenanceTest, RepairIDControlSetsCountersAboveTheKeysInUse)
{
    // Puts four counters down to 1, so that the repair has to raise them wherever the tables hold
    // keys.
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("Update IDCtrl Set Leagues=1, Fixtures=1, ClearanceLogID=1, StatsProfile=1"));
    const int maxLeague = value(QStringLiteral("select coalesce(max(ID), 0) from League")).toInt();
    const int maxProfile = value(QStringLiteral("select coalesce(max(ProfileID), 0) from StatProfile")).toInt();

    // A table name without a counter gives 0 and changes nothing; the next line makes sure that
    // Leagues still holds the 1 set above.
    EXPECT_EQ(RepairIDControl(QStringLiteral("Codes")), 0);
    EXPECT_EQ(value(QStringLiteral("select Leagues from IDCtrl")), QStringLiteral("1"));

    // The name is matched without regard to case, and the result is the number of counters set.
    EXPECT_EQ(RepairIDControl(QStringLiteral("leagues")), 1);
    // A counter holds the next free key, one above the highest in use. For an empty table the
    // highest is taken as 0, and the counter becomes 1.
    EXPECT_EQ(value(QStringLiteral("select Leagues from IDCtrl")).toInt(), maxLeague + 1);

    // ALL sets 16 counters. Those compared below have key columns with different names (ProfileID,
    // LogID, FixtureID), so each has to be read from its own column.
    EXPECT_EQ(RepairIDControl(QStringLiteral("ALL")), 16);
    EXPECT_EQ(value(QStringLiteral("select StatsProfile from IDCtrl")).toInt(), maxProfile + 1);
    EXPECT_EQ(value(QStringLiteral("select ClearanceLogID from IDCtrl")).toInt(),
              value(QStringLiteral("select coalesce(max(LogID), 0) from ClearanceLog")).toInt() + 1);
    EXPECT_EQ(value(QStringLiteral("select Fixtures from IDCtrl")).toInt(),
              value(QStringLiteral("select coalesce(max(FixtureID), 0) from Fixtures")).toInt() + 1);
}

TEST_F(MaintenanceTest, ColumnDefaultsAndBooleanConversion)
{
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("create table FLAGS (ID integer, A char(1), B char(1))"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("insert into FLAGS (ID, A, B) values (1, null, null)"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("insert into FLAGS (ID, A, B) values (2, 'F', 'T')"));

    // The last argument is the value given to nulls. In row 1 the null A becomes T and the null B
    // becomes F, which reads "TF"; row 2 has no nulls and stays "FT". The second call writes the
    // table name in mixed case and still finds FLAGS.
    ConvertColumnToBoolean(QStringLiteral("A"), QStringLiteral("FLAGS"), true);
    ConvertColumnToBoolean(QStringLiteral("B"), QStringLiteral("Flags"), false);
    EXPECT_EQ(value(QStringLiteral("select A || B from FLAGS where ID = 1")), QStringLiteral("TF"));
    EXPECT_EQ(value(QStringLiteral("select A || B from FLAGS where ID = 2")), QStringLiteral("FT"));
    // RDB$FIELD_SOURCE names the domain behind a column, so a count of 2 shows that both columns
    // really changed type and did not merely get new values.
    EXPECT_EQ(value(QStringLiteral("select count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'FLAGS' "
                                   "and RDB$FIELD_SOURCE = 'TF_BOOLEAN'")),
              QStringLiteral("2"));
    // A is left out of the insert, so its T comes from the column's default, which the conversion
    // has set along with the type.
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("insert into FLAGS (ID) values (3)"));
    EXPECT_EQ(value(QStringLiteral("select A from FLAGS where ID = 3")), QStringLiteral("T"));

    // Already converted: left alone (nulls stay).
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("insert into FLAGS (ID, A, B) values (4, 'F', null)"));
    // B already has the boolean type, so this call must not touch it. If it converted again, the
    // null in row 4 would become T.
    ConvertColumnToBoolean(QStringLiteral("B"), QStringLiteral("FLAGS"), true);
    EXPECT_EQ(value(QStringLiteral("select coalesce(B, 'null') from FLAGS where ID = 4")), QStringLiteral("null"));

    // The default is given as an SQL literal, so a character value carries its own quotes.
    SetColumnDefault(QStringLiteral("FLAGS"), QStringLiteral("B"), QStringLiteral("'F'"));
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("insert into FLAGS (ID) values (5)"));
    EXPECT_EQ(value(QStringLiteral("select B from FLAGS where ID = 5")), QStringLiteral("F"));
}

TEST_F(MaintenanceTest, ReportNamesTranslatedBothWays)
{
    const int id = value(QStringLiteral("select coalesce(max(Report_ID), 0) + 1 from Reports")).toInt();
    // The French name also contains "Team". It is there to show that translating the English texts
    // leaves the other language alone.
    test::exec(MaindataModule().MainFIBDatabase, QStringLiteral("insert into Reports (Report_ID, Name_EN, Title_EN, Name_FR) values (?, ?, ?, ?)"), {id, QStringLiteral("Team List"), QStringLiteral("Teams by Club"), QStringLiteral("Team FR")});
    // The text comes in as const and replace() changes its object in place, so each function works
    // on a copy.
    auto apply = [](const QString &t) { return QString(t).replace(QStringLiteral("Team"), QStringLiteral("Squad")); };
    auto revert = [](const QString &t) { return QString(t).replace(QStringLiteral("Squad"), QStringLiteral("Team")); };
    // In SQL, joining text with a null gives null, so the three columns read here were all filled
    // in above.
    const QString row = QStringLiteral("select Name_EN || '|' || Title_EN || '|' || Name_FR from Reports where Report_ID = %1").arg(id);

    EXPECT_TRUE(UpdateReportTerminology(apply, QStringLiteral("EN")));
    EXPECT_EQ(value(row), QStringLiteral("Squad List|Squads by Club|Team FR"));
    // Puts the first text back through the opposite function. The language code is accepted in
    // lower case.
    EXPECT_TRUE(UpdateReportTerminology(revert, QStringLiteral("en")));
    EXPECT_EQ(value(row), QStringLiteral("Team List|Teams by Club|Team FR"));
    EXPECT_FALSE(UpdateReportTerminology(apply, QStringLiteral("DE")));
}

TEST(Crc16Trailer, Cases)
{
    // 0xBB3D is the published check value of CRC-16/ARC for the digits 1 to 9, which ties the
    // routine to that variant and not merely to itself.
    EXPECT_EQ(Crc16Arc("123456789"), 0xBB3D);
    const QString body = QStringLiteral("Ladder Report\r\nTeam Sheet");
    // The checksum covers the line break in front of the trailer. The second case below ends its
    // body with a bare line feed and still has to match, so line ends are brought to CR LF before
    // the sum is made.
    const quint16 crc = Crc16Arc("Ladder Report\r\nTeam Sheet\r\n");
    struct Case { QString text; bool ok; };
    // A lone "0" passes because nothing stands before it and the checksum of empty text is 0; for
    // the same reason a lone "7" fails. Text whose last line is not a number has no trailer to
    // check and is accepted. The fourth case changes one letter from S to s and must be caught.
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
    // Read back through the connection that was open all along, so the change made by the service
    // has to be visible there too.
    EXPECT_EQ(DatabaseSweepInterval(module.MainFIBDatabase), 1234);
    // A database file that does not exist gives false, not an exception.
    EXPECT_FALSE(SetDatabaseSweepInterval({}, database.folder() + QStringLiteral("/none.fdb"), 1));
}

} // namespace
