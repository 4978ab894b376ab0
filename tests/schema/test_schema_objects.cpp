// The blank database built from schema/: every table the system uses, with
// its key columns; the procedures, views and role; a sound file (validation)
// that survives a backup and restore; the script list and the schema level.

#include "SchemaTestUtil.h"

#include <platform/db/Services.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace pennant;
using namespace pennant::test;

namespace {

// One expected table. The record drives two checks of different strength: its key columns must
// exist, and when hasPrimaryKey is set they must also be the whole primary key, in the same order.
struct TableSpec
{
    const char *name;
    // Without a primary key these are just columns that have to be present, in no checked order:
    // CLASHES, for example, only has to have MATCHID1.
    std::vector<std::string> keys;  // the primary key, in order, when hasPrimaryKey
    bool hasPrimaryKey;
};

// Every table the data models name (working tables made at run time excluded),
// with its key columns.
const std::vector<TableSpec> kTables = {
    {"IDCTRL", {"DEFAULT_SPORT", "RUNSETUPWIZARD", "CLUBS", "COMP_TYPES"}, false},
    {"LEVELS", {"LEVEL_"}, true},
    {"USERS", {"USER_ID"}, true},
    {"SPORTS", {"ID"}, true},
    {"CODES", {"UNIQUEID"}, true},
    {"COUNTRIES", {"COUNTRYID"}, true},
    {"LAYOUTS", {"LAYOUTID"}, true},
    {"LAYOUTDATA", {"LAYOUTID", "FIELDNO"}, true},
    {"VIEWS", {"VIEWID"}, true},
    {"MODULES", {"MODULEID"}, true},
    {"CUSTOMFIELDS", {"FIELDID"}, true},
    {"NATCUSTOMFIELDS", {"FIELDID"}, true},
    {"MEMACTIONS", {"ACTION_ID"}, true},
    {"COMP", {"COMP_ID"}, true},
    {"COMPETITORS", {"COMPID", "COMPETITORID", "GROUPNO"}, true},
    // The finals wizard's finalists: a global temporary table, rows private to the connection.
    {"TEMPCOMPETITORS", {"COMPID", "COMPETITORID", "GROUPNO"}, false},
    {"COMPGROUPS", {"COMPID", "GROUPNO"}, true},
    {"COMPGROUPLEVELS", {"COMPID", "LEVELNO"}, true},
    {"COMPDATES", {"COMPID", "GROUPNO", "ROUNDNO", "ROUNDDATE"}, true},
    {"EXDATE", {"EXCEPTION_DATE", "COMP_ID"}, true},
    {"COMPSTANDARDS", {"STANDARDID"}, true},
    {"SEEDINGSYSTEMS", {"ID"}, true},
    {"SEEDSTRUCT", {"STRUCTID"}, true},
    {"RESULTTEMPLATES", {"RESULT_ID"}, true},
    {"RESULTTYPES", {"RESULT_TYPE_ID"}, true},
    {"RESULTCTRL", {"RESULT_ID", "RESULT_TYPE_ID"}, true},
    {"VOTESYS", {"ID"}, true},
    {"MATCHES", {"MATCH_ID"}, true},
    {"FIXTURES", {"FIXTUREID"}, true},
    {"ROUNDDESC", {"COMPID", "GROUPNO", "ROUNDNO"}, true},
    {"GROUNDS", {"GROUND_ID"}, true},
    {"GROUNDTIMES", {"GROUND_ID", "TIME_"}, true},
    {"GROUNDSPLIT", {"GROUNDID", "SUBVENUELEVEL"}, true},
    {"MATCHUMPIRES", {"MATCHID", "UMPIRESTYLE", "UMPIRENO"}, true},
    {"OFFICIALPAY", {"UMPIRETYPE", "GRADEID"}, true},
    {"UMPIREPAY", {"UMPIRETYPE", "ACCREDITATIONLEVEL"}, true},
    {"CLASHES", {"MATCHID1"}, false},
    {"PLAYERCLASHES", {"PLAYERID"}, false},
    {"FIXTUREANALYSIS", {"TEAMNO"}, false},
    {"GAMEPLAYERS", {"MATCHID", "PLAYERID", "TEAMID"}, true},
    {"GAMEPERIODPLAYERS", {"MATCHID", "TEAMID", "PLAYERID", "PERIODNO"}, true},
    {"GAMEPLAYERROLES", {"MATCHID", "TEAMID", "PLAYERID", "UNIQUEID"}, true},
    {"GAMEOFFICIALS", {"MATCHID", "PLAYERID", "TEAMID"}, true},
    {"TEAMSTAT", {"MATCHID", "TEAMID", "PERIODNO"}, true},
    {"TEAMSTATBOWLS", {"MATCH_ID", "TEAM_ID"}, true},
    {"MATCHSCORES", {"MATCHID", "GAMENO"}, true},
    {"TEAMINNINGS", {"MATCH_ID", "TEAM_ID", "INNINGS_NUM"}, true},
    {"PLAYERINNINGS", {"MATCH_ID", "PLAYER_ID", "TEAM_ID", "INNINGS_NUM"}, true},
    {"HOWOUT", {"CODE"}, true},
    {"VOTES", {"MATCH_ID", "PLAYER_ID"}, true},
    {"SPONVOTE", {"MATCH_ID", "PLAYER_ID"}, true},
    {"GAMEACTIONS", {"MATCHID", "ACTIONNO"}, true},
    {"MATCHACTIONS", {"MATCHID", "ACTIONNO"}, true},
    {"LADDERS2", {"COMPID", "TEAMID", "ROUNDNO", "GROUPNO"}, true},
    {"LADDADJ", {"TEAM_ID", "COMP_ID", "GROUPNO"}, true},
    {"LADADJHI", {"TEAM_ID"}, false},
    {"LADDERNOTES", {"COMPID", "ROUNDNO", "GROUPNO"}, true},
    {"LADDERSTATUS", {"LOG_ID", "COMP_ID", "ROUNDNO", "GROUPNO"}, true},
    {"LADDERFIELDS", {"FIELD_ID"}, true},
    {"LADDERTYPES", {"LADDER_ID"}, true},
    {"LADDERSTRUCT", {"LADDER_ID", "FIELD_ID"}, true},
    {"LADDERSPORTS", {"LADDERID", "SPORTID"}, true},
    {"LADDERSETUP", {"LADDER_ID"}, true},
    {"STATCODES", {"UNIQUEID"}, true},
    {"STATPROFILE", {"PROFILEID"}, true},
    {"STATDEFINITION", {"PROFILEID", "CODETYPE", "CODEID"}, true},
    {"ACTIVESTATS", {"COMPID", "CODETYPE", "UNIQUEID"}, true},
    {"SEASONSTATS", {"PLAYERID", "TEAMID", "COMPID"}, true},
    {"PENDINGSTATREBUILDS", {"MATCHID"}, true},
    {"CAREERSTATS", {"CAREERID"}, true},
    {"TEAMSEASONSTATS", {"TEAMID", "COMPID"}, true},
    {"ROUNDSTATS", {"COMPID"}, false},
    {"PLAYRAW", {"PLAYER_ID"}, true},
    {"PLAYERDETAILS", {"PLAYER_ID"}, true},
    {"COACHDETAILS", {"PLAYER_ID"}, true},
    {"UMPIREDETAILS", {"UMPIREID"}, true},
    {"PLAYBASE", {"PLAYER_ID"}, true},
    {"PLAYERPHOTO", {"PLAYER_ID"}, true},
    {"MEMBERCLUBS", {"MEMBERCLUB_ID"}, true},
    {"MEMBERSEASONS", {"MEMBERSEASON_ID"}, true},
    {"MEMBERTYPE", {"MEMBERTYPEID"}, true},
    {"REGPLAY", {"REGPLAY_ID"}, true},
    {"CLEARANC", {"ID"}, true},
    {"CLEARANCELOG", {"LOGID"}, true},
    {"TRANSFERMETHODS", {"ENTITYID", "ENTITYTYPE", "LOCATIONTYPE"}, true},
    {"PERMITS", {"PERMITID"}, true},
    {"PERMITHI", {"PLAYER_ID"}, false},
    {"ACCREDITATIONS", {"ACCREDITATIONID"}, true},
    {"TAGS", {"TAG_ID"}, true},
    {"MERGEDMEMBERS", {"ONLINEIDFROM"}, false},
    {"UMPIREPAYMENTS", {"RECEIPTID"}, true},
    {"CONTRACTS", {"CONTRACT_ID"}, true},
    {"CONTRACTDETAILS", {"CONTRACT_ID", "LEVELNO"}, true},
    {"CLUBS", {"CLUB_ID"}, true},
    {"CLUBPHOTO", {"CLUB_ID"}, true},
    {"TEAMS", {"TEAM_ID"}, true},
    {"TEAMPHOTO", {"TEAM_ID"}, true},
    {"LEAGUE", {"ID"}, true},
    {"TRANSFERCLUBS", {"CLUB_ID"}, true},
    {"TRANSFERLEAGUES", {"ID"}, true},
    {"TOUR", {"TOURID"}, true},
    {"SEASONS", {"SEASON_ID"}, true},
    {"AGEGROUPS", {"AGEGROUP_ID"}, true},
    {"GRADES", {"GRADE_ID"}, true},
    {"OFFICIALS", {"OFFICIALID"}, true},
    {"TRIBUNAL", {"TRIBUNAL_ID"}, true},
    {"SPONSORLOGO", {"SPONSOR_ID"}, true},
    {"POSTCODE", {"NO_"}, true},
    {"REPORTS", {"REPORT_ID"}, true},
    {"REPCAT", {"CATEGORY_ID"}, true},
    {"REPORTPARAMS", {"PARAMID"}, true},
    {"REPORTSPORTS", {"REPORTID", "SPORTID"}, true},
    {"REPORTVIEWS", {"REPORTID", "VIEWNO"}, true},
    {"REPORTIMPORTS", {"REPORTFILE"}, false},
    {"APPS", {"APP_ID"}, true},
    {"MAILBOX", {"MESSAGEID"}, true},
    {"CATEGORY", {"CATEGORY_ID"}, true},
    {"GROUPMEMBERS", {"ENTITYID", "ENTITYTYPE", "CATEGORYID"}, true},
    // The group e-mail's recipients: a global temporary table, rows private to the connection.
    {"EMAILLIST", {"ENTITYID", "NAME", "EMAILADDRESS"}, false},
    {"IMPORTFIELDS", {"IMPORTTYPE", "FIELDNO"}, true},
    {"IMPORTLOG", {"LOG_ID"}, true},
    // The fixture import's rows while it runs: a global temporary table, rows private to the connection.
    {"TEMPEDITFIXTURE", {"COMPNAME", "ROUNDNO", "GROUPNO"}, false},
    {"KBYUPLOADERPROFILES", {"PROFILEID"}, true},
    {"KBYUPLOADER", {"PROFILEID", "CODEID", "SPORTID"}, true},
    {"KBYUPLOADERMEMB", {"PROFILEID"}, true},
    {"SYNCDATA", {"PROFILEID", "AREAID"}, true},
    {"SYNCFIELDS", {"PROFILEID", "AREAID", "FIELDID"}, true},
    {"SYNCLOG", {"SYNCID"}, true},
    {"ROUNDSNOTUPLOADED", {"COMPID", "GROUPNO", "ROUNDNO"}, true},
    {"KBIDWAREAS", {"AREAID", "SPORTID"}, true},
    {"KBIDWFIELDS", {"AREAID", "SPORTID", "FIELDORDER"}, true},
    {"KBIDWHLOG", {"LOGID"}, true},
    {"KBIDWHLOOKUP", {"AREAID", "ID1", "ID2", "ID3", "ID4"}, true},
    {"KBISTATCODES", {"STATID", "CODETYPE"}, true},
    {"KBILADDERFIELDS", {"LADDERID"}, true},
    {"VERSIONIB", {"BUILT_TO"}, false},
    {"UPGRADEERRORS", {"LINENO", "UPGRADEDATETIME", "SQLTEXT", "ERRORMESSAGE", "LINECODE"}, false},
    {"ARCHACCREDITATIONS", {"ACCREDITATIONID"}, true},
    {"ARCHCAREERSTATS", {"CAREERID"}, true},
    {"ARCHCLEA", {"ID"}, true},
    {"ARCHCLUB", {"CLUB_ID"}, true},
    {"ARCHCOMP", {"COMP_ID"}, true},
    {"ARCHGAMEPLAYERS", {"MATCHID", "PLAYERID", "TEAMID"}, true},
    {"ARCHMATC", {"MATCH_ID"}, true},
    {"ARCHMATCHUMPIRES", {"MATCHID", "UMPIRESTYLE", "UMPIRENO"}, true},
    {"ARCHOFFICIALS", {"OFFICIALID"}, true},
    {"ARCHPLAYERINNINGS", {"MATCH_ID", "PLAYER_ID", "TEAM_ID", "INNINGS_NUM"}, true},
    {"ARCHPRAW", {"PLAYER_ID"}, true},
    {"ARCHRPLA", {"REGPLAY_ID"}, true},
    {"ARCHSEASONSTATS", {"PLAYERID", "TEAMID", "COMPID"}, true},
    {"ARCHTEAM", {"TEAM_ID"}, true},
    {"ARCHTRIB", {"TRIBUNAL_ID"}, true},
    {"ARCHUMPIREPAYMENTS", {"RECEIPTID"}, true},
    {"TMATCHES", {"MATCH_ID"}, true},
    {"REGPLAY2", {"REGPLAY_ID"}, true},
};

// Reads the column names from Firebird's system tables in position order. A table that does not
// exist gives an empty list, which is how the caller notices a missing one. The name is compared
// exactly, so it must be in upper case, as Firebird stores unquoted identifiers.
QStringList columnsOf(db::Connection &conn, const QString &table)
{
    // The system tables keep names in fixed-width columns padded with blanks; without trim no name
    // would equal its plain text in the list.
    return rowTexts(conn, "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = ? "
                          "order by rdb$field_position",
                    {table});
}

// Goes from the PRIMARY KEY constraint to the index that enforces it and reads that index's
// segments, because the constraint row itself holds no column names. The segment position gives
// the key order, such as COMPID, COMPETITORID, GROUPNO for COMPETITORS. A table without a primary
// key gives an empty list.
QStringList primaryKeyOf(db::Connection &conn, const QString &table)
{
    return rowTexts(conn, "select trim(s.rdb$field_name) from rdb$relation_constraints c "
                          "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                          "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY' "
                          "order by s.rdb$field_position",
                    {table});
}

} // namespace

// Compares list and database in both directions: each listed table is looked up in the database,
// then the number of user tables must equal the size of the list. As the listed names are unique
// and all found, equal numbers leave no room for an unlisted table. A new table in the schema
// therefore needs a line in kTables.
TEST(SchemaObjects, EveryTableExistsWithItsKeyColumns)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    std::set<std::string> names;
    for (const auto &t : kTables) {
        // The set refuses a name it already holds. A name listed twice would be counted twice in
        // kTables.size() and could hide an unlisted table in the final count.
        ASSERT_TRUE(names.insert(t.name).second) << "listed twice: " << t.name;
        const QStringList cols = columnsOf(conn, t.name);
        // Ends the test at the first missing table; without any columns the key checks below could
        // only fail again for each key.
        ASSERT_FALSE(cols.isEmpty()) << "missing table " << t.name;
        for (const auto &k : t.keys)
            EXPECT_TRUE(cols.contains(QString::fromStdString(k))) << t.name << " lacks " << k;
        if (t.hasPrimaryKey) {
            QStringList expected;
            for (const auto &k : t.keys)
                expected << QString::fromStdString(k);
            // Whole ordered lists are compared, so a missing column, an extra one or a different
            // order all fail.
            EXPECT_EQ(primaryKeyOf(conn, t.name), expected) << "primary key of " << t.name;
        }
    }
    // and no table beyond the list
    const int tables = count(conn, "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                                   "and rdb$view_blr is null");
    // Global temporary tables have rows in rdb$relations like ordinary ones, so they belong in the
    // list and in this number. Views are left out by their non-null rdb$view_blr and system tables
    // by their flag, where coalesce takes a null flag as a user table.
    EXPECT_EQ(tables, int(kTables.size()));
}

// Looks up each object by its exact name in the system tables and prints that name when it is
// missing. Unlike the table list, these lists are not closed: an additional procedure or trigger
// passes. Only existence is checked here; what several of the procedures return is tested in
// test_schema_procedures.cpp.
TEST(SchemaObjects, ProceduresViewsGeneratorsAndRoleExist)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    for (const char *p : {"UPDATEMEMBERSEASONRECORD", "LINEUPTEMPPROC", "LINEUPTEMPPROCCRICKET", "TEMPCSTATSPROC",
                          "GETTOPNCOMPSTATS", "GETCLUBCHAMPPTS", "GETREPLAYGAMES", "GETFAIRPLAYPTS", "UPDATEKBIDS",
                          "KBIDWH_LOGCHANGE", "KBIDWH_HELD"})
        EXPECT_EQ(count(conn, "select count(*) from rdb$procedures where rdb$procedure_name = ?", {p}), 1) << p;
    // Views share rdb$relations with tables, so the non-null rdb$view_blr is needed to prove that
    // GAMESBYDAY is a view and not a table of that name.
    EXPECT_EQ(count(conn, "select count(*) from rdb$relations where rdb$relation_name = 'GAMESBYDAY' "
                          "and rdb$view_blr is not null"), 1);
    // Only the presence of the generators matters here; their current values are not read.
    for (const char *g : {"GEN_ACCREDITATION_ID", "GEN_AGE_GROUPS_ID", "GEN_CAREERSTATS_ID", "GEN_CLEARANCES_ID",
                          "GEN_CLUB_ID", "GEN_COMP_ID", "GEN_GRADE_ID", "GEN_GROUND_ID", "GEN_LADDERTYPE_ID",
                          "GEN_MATCH_ID", "GEN_MEMBERTYPE_ID", "GEN_MESSAGE_ID", "GEN_OFFICIALS_ID", "GEN_PERMITS_ID",
                          "GEN_PLAYER_ID", "GEN_SEASONS_ID", "GEN_TEAM_ID", "GEN_TOUR_ID", "GEN_TRIBUNAL_ID",
                          "GEN_UMPPAYMENT_ID", "GEN_UNIQUEID", "GEN_REGPLAY_ID", "GEN_CONTRACTS_ID",
                          "GEN_MEMBERCLUB_ID", "GEN_POSTCODE_ID", "GEN_SYNCLOG_ID"})
        EXPECT_EQ(count(conn, "select count(*) from rdb$generators where rdb$generator_name = ?", {g}), 1) << g;
    // Triggers are found by name alone; the table they belong to and their active state play no
    // part in this check.
    for (const char *t : {"SURNAME_PROXY", "FIRST_NAME_PROXY", "PLAYERDETAILSBU0", "COACHDETAILSBU0", "CLEARANC_BU0",
                          "MEMBERTYPEBU0", "COMP_BU0", "COMP_BU2", "KBIDWHLOGBU0", "GAMEPLAYERS_ALL", "MATCHES_ALL",
                          "TEAMSTAT_ALL", "REGPLAY_ALL", "GAMEPERIODPLAYERS_ALL"})
        EXPECT_EQ(count(conn, "select count(*) from rdb$triggers where rdb$trigger_name = ?", {t}), 1) << t;
    EXPECT_EQ(count(conn, "select count(*) from rdb$roles where rdb$role_name = 'EVERYDAYUSER'"), 1);
    // Firebird stores a grant as one row for each privilege letter, 'U' being update. The check
    // asks for more than 0 instead of exactly 1, because grants on single columns or by several
    // grantors give several rows.
    EXPECT_GT(count(conn, "select count(*) from rdb$user_privileges where rdb$user = 'EVERYDAYUSER' "
                          "and rdb$relation_name = 'COMP' and rdb$privilege = 'U'"), 0);
    // For a procedure the privilege is 'X', execute, and its name stands in rdb$relation_name too,
    // as that column names the object of the grant whatever its kind.
    EXPECT_GT(count(conn, "select count(*) from rdb$user_privileges where rdb$user = 'EVERYDAYUSER' "
                          "and rdb$relation_name = 'GETTOPNCOMPSTATS' and rdb$privilege = 'X'"), 0);
}

// Reads the default character set and the domain of one flag column from the system tables, then
// proves the rule behind the flags by trying to write wrong letters.
TEST(SchemaObjects, DatabaseDefaultsAreUtf8AndFlagsUseTheDomain)
{
    auto db = templateCopy();
    auto &conn = db->connection();
    EXPECT_EQ(scalar(conn, "select trim(rdb$character_set_name) from rdb$database").toString(), "UTF8");
    // every 'T'/'F' flag of the member record uses the flag domain (imports recognise flags by it)
    EXPECT_EQ(scalar(conn, "select trim(rdb$field_source) from rdb$relation_fields "
                           "where rdb$relation_name = 'PLAYRAW' and rdb$field_name = 'IS_ACTIVE'").toString(),
              "TF_BOOLEAN");
    // the flag domain refuses other letters
    EXPECT_THROW(exec(conn, "insert into comp (comp_id, name, started) values (999, 'Bad', 'X')"), std::exception);
    // The same columns and id with 'T' go through, which shows that the insert before was refused
    // for its flag and nothing else. It also shows that the refused row left nothing behind, since
    // COMP_ID is the primary key and 999 is still free.
    exec(conn, "insert into comp (comp_id, name, started) values (999, 'Good', 'T')");
    EXPECT_EQ(scalar(conn, "select started from comp where comp_id = 999").toString(), "T");
    // A flag in a different table has to refuse a wrong letter as well, here 'Q' in LOCKED.
    EXPECT_THROW(exec(conn, "insert into seasons (seasonname, locked) values ('Bad', 'Q')"), std::exception);
}

// Checks the file from outside, first with gfix and then through the services API, and afterwards
// restores a backup into a second file. A restore builds the database anew from the backup, so an
// object that cannot be created again would show up here.
TEST(SchemaObjects, TemplateValidatesCleanAndSurvivesBackupAndRestore)
{
    auto db = templateCopy();
    // Only the path is taken and db->connection() is not called: gfix validation needs exclusive
    // access to the database, so a connection opened here would get in its way.
    const QString path = db->path();
    // gfix -v -full reports nothing on a sound file
    QProcess gfix;
    // gfix is started by its bare name and has to be on the PATH. If it cannot start,
    // waitForFinished returns false and the test ends before the exit code is read.
    gfix.start("gfix", {"-v", "-full", path});
    // The limit is 120000 ms, two minutes, in place of Qt's default of 30 seconds.
    ASSERT_TRUE(gfix.waitForFinished(120000));
    EXPECT_EQ(gfix.exitCode(), 0);
    // Both output streams must be empty in addition to the zero exit code, so a finding that gfix
    // merely prints fails the test too.
    EXPECT_TRUE(gfix.readAllStandardOutput().trimmed().isEmpty());
    EXPECT_TRUE(gfix.readAllStandardError().trimmed().isEmpty());

    db::Services services;
    // The same file must also give no lines through the services API, the way the program itself
    // can validate.
    EXPECT_TRUE(services.validate(path).lines.isEmpty());
    const QString backup = db->folder() + "/t.fbk";
    // The restore goes to a file of its own next to the copy, so the checks below read what came
    // out of the backup and not the original.
    const QString restored = db->folder() + "/restored.fdb";
    services.backup(path, backup);
    services.restore(backup, restored);
    db::Connection conn;
    conn.open({restored, "SYSDBA", {}, {}, 15});
    // Seed rows have to come through as well as the structure. Adding a sport to the seed or
    // removing one means changing this number.
    EXPECT_EQ(count(conn, "select count(*) from sports"), 23);
    // The same query as in EveryTableExistsWithItsKeyColumns, now on the restored file.
    EXPECT_EQ(count(conn, "select count(*) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                          "and rdb$view_blr is null"), int(kTables.size()));
    EXPECT_EQ(count(conn, "select count(*) from rdb$procedures where rdb$procedure_name = 'GETTOPNCOMPSTATS'"), 1);
    conn.close();
}

// Each line of the script list has the form number,kind,rest. The test reads it from top to
// bottom, keeps the last number, and expects the template's VERSIONIB to hold exactly that number,
// which ties the built template to the current list. A template built before a line was added
// fails here.
TEST(SchemaObjects, ScriptListNumbersUpwardsAndSetsTheSchemaLevel)
{
    QFile list(schemaSourceDir() + "/primerlistIB.cfg");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    int last = 0;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        const QStringList parts = line.split(',');
        // At least three parts, not exactly three: the split cuts at every comma, and the SQL text
        // of an 'L' line can contain commas of its own.
        ASSERT_GE(parts.size(), 3) << line.toStdString();
        bool ok = false;
        const int n = parts[0].toInt(&ok);
        // A part that is no number clears ok. Starting from 0, the first number must be 1 or
        // higher, and each later one must exceed the one before: after 5, a 7 is fine, while 5 or
        // 4 fails.
        ASSERT_TRUE(ok && n > last) << line.toStdString();
        // An 'S' line names a script in the schema folder without its extension. The 'L' lines
        // used by the tests below carry their statement in the line itself, so there is no file to
        // look for.
        if (parts[1] == "S") {
            EXPECT_TRUE(QFile::exists(schemaSourceDir() + "/" + parts[2] + ".sql")) << line.toStdString();
        }
        // As the order is asserted on each line, this ends up as the highest number in the list.
        last = n;
    }
    auto db = templateCopy();
    auto &conn = db->connection();
    // With a single row, the level read next cannot depend on which row comes first.
    EXPECT_EQ(count(conn, "select count(*) from versionib"), 1);
    EXPECT_EQ(count(conn, "select built_to from versionib"), last);
}

// The upgrade lines of the built-in member views: a view that still holds the
// text it was shipped with gets the text that names the member table's
// columns; a view someone changed keeps theirs; running them again changes
// nothing.
TEST(SchemaObjects, BuiltInMemberViewsOfOlderDatabasesNameTheirTable)
{
    QFile list(schemaSourceDir() + "/primerlistIB.cfg");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList statements;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        // Only the first two commas separate fields; a plain split would cut the SQL. In
        // "12,L,UPDATE VIEWS ..." first is 2 and second is 4, so the statement starts at 5. A line
        // with fewer than two commas leaves second at -1 and is passed over.
        const int first = line.indexOf(','), second = line.indexOf(',', first + 1);
        if (second > 0 && line.mid(second + 1).startsWith("UPDATE VIEWS SET FILTERTEXT"))
            statements << line.mid(second + 1);
    }
    // The loop silently skips a line whose wording no longer matches the prefix; the fixed number
    // turns that into a failure.
    ASSERT_EQ(statements.size(), 4);
    auto db = templateCopy();
    auto &conn = db->connection();
    auto text = [&](int view) { return scalar(conn, "select FILTERTEXT from VIEWS where VIEWID = ?", {view}).toString(); };
    // The seed's texts are read before anything is changed and serve as the expected result, so
    // the test needs no second copy of them.
    const QString shipped[] = {text(2), text(3), text(4), text(31)};
    for (const QString &t : shipped)
        ASSERT_TRUE(t.startsWith("p.")) << t.toStdString();
    // An older database: views 2, 3 and 31 as they were shipped, 4 changed by its users.
    exec(conn, "update VIEWS set FILTERTEXT = substring(FILTERTEXT from 3) where VIEWID in (2, 3, 31)");
    // This text matches neither the older nor the new form, which is what marks the view as
    // changed by its users.
    exec(conn, "update VIEWS set FILTERTEXT = 'Player_ID < 100' where VIEWID = 4");
    // substring from 3 drops the first two characters, so "p.Is_Active='T'" becomes
    // "Is_Active='T'". This confirms that the rollback to the older text worked before the upgrade
    // is judged.
    ASSERT_EQ(text(31), "Is_Active='T'");
    // The second round meets views that are already upgraded and must not put another "p." in
    // front.
    for (int run = 0; run < 2; ++run)
        for (const QString &sql : statements)
            exec(conn, sql);
    // The result must equal the seed letter for letter, so that an upgraded database and a new one
    // hold the same filters.
    EXPECT_EQ(text(2), shipped[0]);
    EXPECT_EQ(text(3), shipped[1]);
    EXPECT_EQ(text(4), "Player_ID < 100");
    EXPECT_EQ(text(31), shipped[3]);
}

// The upgrade line of the cricket "Highest Score": a database that still
// holds the shipped select (which left a blank after a score that was out)
// gets the select the seed now ships; one its users changed keeps theirs.
TEST(SchemaObjects, HighestScoreOfOlderDatabasesLosesItsTrailingBlank)
{
    QFile list(schemaSourceDir() + "/primerlistIB.cfg");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    QString statement;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        // "2558,L," is seven characters long, so mid(7) leaves the bare statement. The line is
        // found by its number: if it is renumbered in the list, statement stays empty and the
        // assertion below stops the test.
        if (line.startsWith("2558,L,"))
            statement = line.mid(7);
    }
    ASSERT_FALSE(statement.isEmpty());
    auto db = templateCopy();
    auto &conn = db->connection();
    // Shared by the selects; the updates below repeat the same condition, so reading and writing
    // meet the same row.
    const QString where = "from STATCODES where CODETYPE = -7 and SPORTID = 7 and ABBREV = 'HS'";
    const QString shipped = scalar(conn, "select SEASONSTATSQL " + where).toString();
    // The leading Trim tells the new select from the older one, which goes straight to the Cast.
    ASSERT_TRUE(shipped.startsWith("Select First 1 Trim(")) << shipped.toStdString();
    // The text the upgrade has to recognise, so it must match the older select exactly. Its IIF
    // adds a star to a score that was not out and otherwise leaves the blank: 57 not out gives
    // "57*", 5 and out gives "5 ".
    const QString older = "Select First 1 Cast(Runs_Scored as Varchar(10))||IIF(Dismissed=0,'*','') from LineupTemp"
                          " where InningsBatted=1 order by Runs_Scored desc, Dismissed";
    // Passed as a parameter because the select contains quotes itself.
    exec(conn, "update STATCODES set SEASONSTATSQL = ? where CODETYPE = -7 and SPORTID = 7 and ABBREV = 'HS'", {older});
    // The second run finds the new select in place and must leave it alone.
    for (int run = 0; run < 2; ++run)
        exec(conn, statement);
    EXPECT_EQ(scalar(conn, "select SEASONSTATSQL " + where).toString(), shipped);
    // The copy keeps older intact, as replace works in place. The changed text differs only at its
    // very end, without the Dismissed tie-break, so a statement that compared just the beginning
    // of the select would overwrite it.
    const QString changed = QString(older).replace("desc, Dismissed", "desc");
    exec(conn, "update STATCODES set SEASONSTATSQL = ? where CODETYPE = -7 and SPORTID = 7 and ABBREV = 'HS'",
         {changed});
    exec(conn, statement);
    EXPECT_EQ(scalar(conn, "select SEASONSTATSQL " + where).toString(), changed);
}
