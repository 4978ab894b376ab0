// The definition importer: the writers' files applied to a fresh database,
// the history that applies each file once per version, the reader's cases,
// and hostile or failing files that leave the database as it was.
#include "RunFixture.h"

#include "reports/DefinitionFiles.h"
#include "ladders/DefinitionImport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringConverter>

using namespace pennant;
using namespace pennant::testing;

namespace {

// Runs a query and gives one string for each row, its cells joined by a bar and nulls shown as
// <null>, for example 2|PLAYED|POINTS. The connection is a parameter so that the same query can be
// put to both databases and compared. Each call has its own read-only transaction, so it sees what
// has been committed by then.
QStringList rowsOf(db::Connection &conn, const QString &sql)
{
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    db::Query q(tr, sql);
    QStringList out;
    for (q.open(); !q.eof(); q.next()) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c)
            cells << (q.isNull(c) ? QStringLiteral("<null>") : q.asString(c));
        out << cells.join(u'|');
    }
    return out;
}

// Writes raw bytes, so that a test can hold text that is not UTF-8. Opening for writing empties an
// existing file, and the file is closed on return, before an importer reads it.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Moves a file's modification time on, as saving it again would.
void touch(const QString &path, int seconds)
{
    QFile f(path);
    // Opened for both reading and writing because write-only would truncate the file; Qt sets file
    // times only on an open file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(QFileInfo(path).lastModified().addSecs(seconds), QFileDevice::FileModificationTime));
}

class DefinitionImportTest : public RunTest {
public:
    // Imports the .cfg files of a folder. The prefix goes in front of the names in the history,
    // which keeps a subfolder's files apart from those of the same name in the main folder.
    reports::DefinitionImportResult run(db::Connection &conn, const QString &folder, const QString &prefix = {})
    {
        NullWaitProgress progress;
        return reports::ImportDefinitions(conn, folder + QStringLiteral("/*.cfg"), prefix, progress);
    }
    reports::DefinitionImportResult run(const QString &folder) { return run(module.MainFIBDatabase, folder); }
    // One definition file in the report folder, applied.
    reports::DefinitionImportResult apply(const QString &name, const QByteArray &text)
    {
        writeFile(reports.filePath(name), text);
        // The run covers the whole folder, not just this file: a file that failed earlier and
        // still lies there is tried again and counts in the result.
        return run(reports.path());
    }
    int count(const QString &sql) { return row(sql).value(0).toInt(); }
};

// The columns that travel in a file (keys and counters differ per database).
const char *const ReportColumns =
    "Select FileName,Name,Name_EN,Name_FR,Name_ES,Title,Title_EN,Title_FR,Title_ES,Security_Level,Category,IsCustom,"
    "Param_Reqd,Export,Mail_Merge,Param_Details,Preset_Filters,MemberReport,GameReport,Notes,Notes_EN,Notes_FR,"
    "Notes_ES from Reports where FileName='Juniors.rpt'";
// Joined by the report's file name, as the key 901 of the first database need not be the key given
// in the second.
const char *const ReportSports =
    "Select s.SportID from ReportSports s join Reports r on r.Report_ID=s.ReportID where r.FileName='Juniors.rpt' "
    "order by 1";
const char *const ReportViews =
    "Select v.ViewNo,v.Name,v.Description,v.ParamsReqd,v.ReportFilter from ReportViews v join Reports r on "
    "r.Report_ID=v.ReportID where r.FileName='Juniors.rpt' order by 1";
const char *const LadderColumns =
    "Select Description,Description_EN,Description_FR,Description_ES,Abbreviation from LadderTypes where "
    "Description='Juniors Ladder'";
const char *const LadderFields =
    "Select s.Field_ID,s.Sort_Field,s.Sort_Order,s.Field_Order,s.Sort_Direction,s.Display,s.Display_EN,s.Display_FR,"
    "s.Display_ES,s.Decpts from LadderStruct s join LadderTypes l on l.Ladder_ID=s.Ladder_ID where "
    "l.Description='Juniors Ladder' order by 1";
const char *const LadderSportRows =
    "Select s.SportID from LadderSports s join LadderTypes l on l.Ladder_ID=s.LadderID where "
    "l.Description='Juniors Ladder' order by 1";
const char *const FixtureColumns =
    "Select Name,Name_EN,Name_FR,Name_ES,CompetitorNumber,CompStyle,RoundInc,Byes,Method from Fixtures where "
    "Name='Juniors Draw'";
const char *const ProfileColumns =
    "Select Name,Name_EN,Name_FR,Name_ES,SportID from StatProfile where Name='Juniors Stats'";
// Sorted by code type downwards and then by display order: the two rows of type -4 come first,
// code 1 before code 0, then the row of type -7.
const char *const ProfileStats =
    "Select d.CodeType,d.CodeID,d.DisplayOrder,d.DisplayNo,d.Calc,d.UploadToWeb from StatDefinition d join "
    "StatProfile p on p.ProfileID=d.ProfileID where p.Name='Juniors Stats' order by 1 desc,3";

// Exports one definition of each kind from the fixture's database, imports the files into a
// second, fresh database and compares the rows, then repeats the run with unchanged, re-saved and
// copied files. The steps build on each other: the later ones rely on the history left by the
// first import.
TEST_F(DefinitionImportTest, TheWritersFilesGiveEqualRowsInAFreshDatabaseOncePerVersion)
{
    // Text blocks as the importer stores them: every line ended by CR LF.
    exec("insert into REPORTS (REPORT_ID, FILENAME, NAME, NAME_EN, NAME_FR, TITLE, SECURITY_LEVEL, CATEGORY, "
         "ISCUSTOM, PARAM_REQD, EXPORT, MAIL_MERGE, PARAM_DETAILS, PRESET_FILTERS, MEMBERREPORT, GAMEREPORT, NOTES, "
         "NOTES_EN) values (901, 'Juniors.rpt', 'Juniors', 'Juniors', 'Cadets', 'Junior Teams', 40, 4, 'F', 'T', "
         "'F', 'F', ?, ?, 'T', 'F', ?, ?)",
         {QStringLiteral("3\r\n12\r\n"), QStringLiteral("{Teams.Grade} = 'U12'\r\n"),
          QStringLiteral("Line one\r\n\r\nLine three\r\n"), QStringLiteral("Teams\r\n")});
    exec("insert into REPORTSPORTS (REPORTID, SPORTID) values (901, 4)");
    exec("insert into REPORTSPORTS (REPORTID, SPORTID) values (901, 1)");
    exec("insert into REPORTVIEWS (REPORTID, VIEWNO, NAME, DESCRIPTION, PARAMSREQD, REPORTFILTER) values "
         "(901, 1, 'O''Brien', 'One family', 'F', ?)",
         {QStringLiteral("{Playraw.Surname} = 'O''Brien'\r\n")});
    exec("insert into REPORTVIEWS (REPORTID, VIEWNO, NAME, DESCRIPTION, PARAMSREQD, REPORTFILTER) values "
         "(901, 2, 'Under 12', 'Under 12', 'T', ?)",
         {QStringLiteral("{Playraw.Age} < 12\r\n")});
    exec("insert into LADDERTYPES (LADDER_ID, DESCRIPTION, DESCRIPTION_EN, ABBREVIATION) values (901, "
         "'Juniors Ladder', 'Juniors Ladder', 'JL')");
    exec("insert into LADDERSTRUCT (LADDER_ID, FIELD_ID, FIELD_ORDER, SORT_FIELD, SORT_ORDER, SORT_DIRECTION, "
         "DISPLAY, DISPLAY_EN, DECPTS) values (901, 12, 2, 'T', 1, 'D', 'Pts', 'Pts', 0)");
    // The apostrophe in the display text and the null DECPTS test the quoting of a field line: the
    // text must come back as Kids' P and the null as null, not 0.
    exec("insert into LADDERSTRUCT (LADDER_ID, FIELD_ID, FIELD_ORDER, SORT_FIELD, SORT_ORDER, SORT_DIRECTION, "
         "DISPLAY, DISPLAY_EN, DISPLAY_FR, DECPTS) values (901, 1, 1, 'F', 0, 'A', 'Kids'' P', 'P', 'J', null)");
    exec("insert into LADDERSPORTS (LADDERID, SPORTID) values (901, 2)");
    exec("insert into FIXTURES (FIXTUREID, NAME, NAME_EN, COMPETITORNUMBER, COMPSTYLE, ROUNDINC, BYES, METHOD) "
         "values (901, 'Juniors Draw', 'Juniors Draw', 6, 1, 1, 0, ?)",
         {QStringLiteral("1v2\r\n3v4\r\n")});
    exec("insert into STATPROFILE (PROFILEID, NAME, NAME_EN, SPORTID) values (901, 'Juniors Stats', 'Juniors', 1)");
    exec("insert into STATDEFINITION (PROFILEID, CODETYPE, CODEID, DISPLAYORDER, DISPLAYNO, CALC, UPLOADTOWEB) "
         "values (901, -4, 1, 0, 10, 'F', 'T')");
    exec("insert into STATDEFINITION (PROFILEID, CODETYPE, CODEID, DISPLAYORDER, DISPLAYNO, CALC, UPLOADTOWEB) "
         "values (901, -4, 0, 1, 10, 'T', 'F')");
    exec("insert into STATDEFINITION (PROFILEID, CODETYPE, CODEID, DISPLAYORDER, DISPLAYNO, CALC, UPLOADTOWEB) "
         "values (901, -7, 1, 0, 5, 'F', 'T')");

    db::Connection &from = module.MainFIBDatabase;
    ASSERT_TRUE(reports::ExportReportDefinition(from, 901, reports.filePath("Juniors.cfg"), true));
    ASSERT_TRUE(reports::ExportLadderDefinition(from, 901, reports.filePath("Juniors Ladder.cfg")));
    ASSERT_TRUE(reports::ExportFixtureDefinition(from, 901, reports.filePath("Juniors Draw.cfg")));
    ASSERT_TRUE(reports::ExportStatProfileDefinition(from, 901, reports.filePath("Juniors Stats.cfg")));

    test::TestDatabase fresh(test::TestDatabase::Kind::Template);
    db::Connection &to = fresh.connection();
    const auto first = run(to, reports.path());
    EXPECT_EQ(first.applied.size(), 4);
    EXPECT_TRUE(first.failed.isEmpty());
    for (const char *sql : {ReportColumns, ReportSports, ReportViews, LadderColumns, LadderFields, LadderSportRows,
                            FixtureColumns, ProfileColumns, ProfileStats}) {
        SCOPED_TRACE(sql);
        const QStringList expected = rowsOf(from, QString::fromLatin1(sql));
        // Two empty answers would also be equal, so the source must give at least one row.
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(rowsOf(to, QString::fromLatin1(sql)), expected);
    }
    // The test puts nothing in LadderSetup itself; the importer derives it from the field lines.
    // Two fields give NumFields 2, with field 1 as PLAYED in FLD1 and field 12 as POINTS in FLD2.
    EXPECT_EQ(rowsOf(to, "Select NumFields,FLD1,FLD2 from LadderSetup s join LadderTypes l on "
                         "l.Ladder_ID=s.Ladder_ID where l.Description='Juniors Ladder'"),
              QStringList{"2|PLAYED|POINTS"});
    EXPECT_EQ(rowsOf(to, "Select ReportFile from ReportImports order by 1"),
              (QStringList{"JUNIORS DRAW.CFG", "JUNIORS LADDER.CFG", "JUNIORS STATS.CFG", "JUNIORS.CFG"}));
    // A new fixture key keeps the counter ahead of it.
    EXPECT_EQ(rowsOf(to, "Select Count(*) from IDCtrl where Fixtures>(Select Max(FixtureID) from Fixtures)"),
              QStringList{"1"});
    EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().value(0).text.toStdString();

    // A second opening writes nothing.
    const QStringList before = rowsOf(to, "Select ReportFile,ImportDate from ReportImports order by 1");
    const QStringList idctrl = rowsOf(to, "Select Fixtures,Reports from IDCtrl");
    EXPECT_TRUE(run(to, reports.path()).applied.isEmpty());
    EXPECT_EQ(rowsOf(to, "Select ReportFile,ImportDate from ReportImports order by 1"), before);
    EXPECT_EQ(rowsOf(to, "Select Fixtures,Reports from IDCtrl"), idctrl);

    // A file saved again applies again, in full: a name changed in the database
    // comes back, and its ladder columns are replaced, not merged.
    {
        // exec() works on the fixture's database, so changes to the fresh one need a transaction
        // of their own; it must be committed before the importer and rowsOf can see them.
        db::Transaction tr(to);
        db::Query(tr, "update LadderTypes set Abbreviation='Q' where Description='Juniors Ladder'").execute();
        // Field 3 is not in the file. If the import merged its field lines with the stored ones,
        // this row would survive and the comparison of LadderFields below would fail.
        db::Query(tr, "insert into LadderStruct (Ladder_ID, Field_ID, Display) select Ladder_ID, 3, 'L' from "
                      "LadderTypes where Description='Juniors Ladder'")
            .execute();
        tr.commit();
    }
    // A later modification time is what makes the importer see a new version; the content stays
    // the same.
    touch(reports.filePath("Juniors Ladder.cfg"), 60);
    const auto again = run(to, reports.path());
    EXPECT_EQ(again.applied, QStringList{reports.filePath("Juniors Ladder.cfg")});
    EXPECT_EQ(rowsOf(to, LadderColumns), rowsOf(from, LadderColumns));
    EXPECT_EQ(rowsOf(to, LadderFields), rowsOf(from, LadderFields));

    // The language subfolder's file of the same name has a history of its own.
    const QString fr = reports.filePath("FR");
    ASSERT_TRUE(QDir().mkpath(fr));
    ASSERT_TRUE(QFile::copy(reports.filePath("Juniors Draw.cfg"), fr + "/Juniors Draw.cfg"));
    // The backslash belongs to the prefix: the history name is made by putting the prefix straight
    // before the capitals, giving FR\JUNIORS DRAW.CFG.
    const auto french = run(to, fr, QStringLiteral("FR\\"));
    EXPECT_EQ(french.applied.size(), 1);
    EXPECT_EQ(rowsOf(to, "Select Count(*) from ReportImports where ReportFile='FR\\JUNIORS DRAW.CFG'"),
              QStringList{"1"});
    // The copy was applied, but a fixture of that name was there already, so no second row was
    // added.
    EXPECT_EQ(rowsOf(to, "Select Count(*) from Fixtures where Name='Juniors Draw'"), QStringList{"1"});
}

// Each case writes one file, imports it and puts one query to the database. The cases share that
// database and run in order: the first renames the file of report 950 and the second deletes that
// report, so they cannot be reordered freely.
TEST_F(DefinitionImportTest, TheReaderCases)
{
    exec("insert into REPORTS (REPORT_ID, FILENAME, NAME, ISCUSTOM, NOTES, NOTES_EN, SECURITY_LEVEL) values "
         "(950, 'Plain.rpt', 'Plain', 'F', 'old', 'kept', 50)");
    // A sport and a view for the delete case, whose 000 means that the report, its sports and its
    // views are gone.
    exec("insert into REPORTSPORTS (REPORTID, SPORTID) values (950, 1)");
    exec("insert into REPORTVIEWS (REPORTID, VIEWNO, NAME) values (950, 1, 'All')");
    exec("insert into REPORTS (REPORT_ID, FILENAME, NAME, ISCUSTOM) values (951, 'Mine.rpt', 'Mine', 'T')");

    // A few expected values, read against their files: in 0|5| - Top 20|FT|3 the parts are the
    // display order, the code, the last nine characters of the display name, Calc with
    // UploadToWeb, and the sport. In 12:Pts:- the last field of the line is empty, so DecPts is
    // null and shows as a dash. The security level 10 is taken from the spelling with a space,
    // though 20 stands first in the file.
    struct Case {
        const char *what;
        QByteArray file;
        const char *query;
        const char *expected;
    } cases[] = {
        {"notes count 0 clears, no key keeps; a name differing in case updates and is stored as written",
         "###Report_Start###\r\n[FileName]\r\nPLAIN.rpt\r\n[Notes]\r\n0\r\n###Report_End###\r\n",
         "Select Coalesce(Notes,'<null>')||'/'||Notes_EN||'/'||FileName||'/'||Report_ID from Reports where "
         "Upper(FileName)='PLAIN.RPT'",
         "<null>/kept/PLAIN.rpt/950"},
        {"a delete file removes a non-custom report with its sports and views",
         "###Report_Start###\r\n[FileName]- Delete\r\nplain.rpt\r\n###Report_End###\r\n",
         "Select (Select Count(*) from Reports where Report_ID=950)||(Select Count(*) from ReportSports where "
         "ReportID=950)||(Select Count(*) from ReportViews where ReportID=950) from rdb$database",
         "000"},
        {"a delete file leaves a custom report",
         "###Report_Start###\r\n[FileName] - Delete\r\nMine.rpt\r\n###Report_End###\r\n",
         "Select Count(*) from Reports where Report_ID=951", "1"},
        {"lower-case flags give F,F",
         "###Report_Start###\r\n[FileName]\r\nFlags.rpt\r\n[MemberReport,GameReport]\r\nt,f\r\n###Report_End###\r\n",
         "Select MemberReport||GameReport from Reports where FileName='Flags.rpt'", "FF"},
        {"\"Security Level\" before \"Security_Level\"",
         "###Report_Start###\r\n[FileName]\r\nLevel.rpt\r\n[Security_Level]\r\n20\r\n[Security Level]\r\n10\r\n"
         "###Report_End###\r\n",
         "Select Security_Level from Reports where FileName='Level.rpt'", "10"},
        {"a one-line note is stored with CR LF",
         "###Report_Start###\r\n[FileName]\r\nNote.rpt\r\n[Notes]\r\n1\r\nHello\r\n###Report_End###\r\n",
         "Select Notes from Reports where FileName='Note.rpt'", "Hello\r\n"},
        {"an older ladder layout copies Display to Display_EN",
         "###Ladder_Start###\r\n[Description]\r\nOld Ladder\r\n[Fields]\r\n2\r\n1,'T',1,1,'D','Played',0\r\n"
         "12,\"F\",0,2,\"A\",\"Pts\",\r\n[LadderSports]\r\n1\r\n3\r\n###Ladder_End###\r\n",
         "Select List(s.Field_ID||':'||s.Display_EN||':'||Coalesce(Cast(s.DecPts as Varchar(5)),'-'),' ') from (Select * from "
         "LadderStruct order by Field_ID) s join LadderTypes l on l.Ladder_ID=s.Ladder_ID where "
         "l.Description='Old Ladder'",
         "1:Played:0 12:Pts:-"},
        {"sport 3, round statistic 5, display 20 gives \" - Top 20\"",
         "###StatProfile_Start###\r\n[Name]\r\nRounds\r\n[Sport]\r\n3\r\n[Player Round Stats]\r\n1\r\n5,20\r\n"
         "###StatProfile_End###\r\n",
         "Select d.DisplayOrder||'|'||d.CodeID||'|'||Right(d.DisplayName,9)||'|'||d.Calc||d.UploadToWeb||'|'||"
         "p.SportID from StatDefinition d join StatProfile p on p.ProfileID=d.ProfileID where p.Name='Rounds'",
         "0|5| - Top 20|FT|3"},
        {"fixture notes never reach the database",
         "###Fixture_Start###\r\n[Name]\r\nNoted\r\n[CompetitorNumber]\r\n4\r\n[FixtureNotes]\r\n1\r\nSecret\r\n"
         "###Fixture_End###\r\n",
         "Select CompetitorNumber||'/'||Coalesce(FixtureNotes,'<null>') from Fixtures where Name='Noted'", "4/<null>"},
        {"a Windows-1252 file",
         "###Fixture_Start###\r\n[Name]\r\nZo\xEB\r\n###Fixture_End###\r\n",
         "Select Count(*) from Fixtures where Name='Zo\xC3\xAB'", "1"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        // A new file name for each case: the earlier files are still in the folder but already in
        // the history, so exactly one file is applied.
        const auto result = apply(QStringLiteral("case%1.cfg").arg(++n), c.file);
        EXPECT_EQ(result.applied.size(), 1);
        EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().value(0).text.toStdString();
        // Both strings are read as UTF-8 because the last case asks for the e with diaeresis as
        // two bytes, C3 AB, while its file holds the single Windows-1252 byte EB.
        EXPECT_EQ(row(QString::fromUtf8(c.query)).value(0).toString(), QString::fromUtf8(c.expected));
    }
    // New profiles take their key from the generator.
    EXPECT_GT(row("Select ProfileID from StatProfile where Name='Rounds'").value(0).toInt(), 0);
}

// Each failure must leave the database untouched and write no history, which is what makes the
// next run try the file again. Failed files are therefore removed or mended before the next step,
// or they would add to its counts.
TEST_F(DefinitionImportTest, HostileAndFailingFilesLeaveNothingAndAreTriedAgain)
{
    const int reportsBefore = count("Select Count(*) from Reports");

    // SQL in a ladder column is refused as text that is no literal.
    // The run shows nothing: the failure's words are in its result for the
    // opening to show.
    const auto hostile =
        apply("hostile.cfg", "###Ladder_Start###\r\n[Description]\r\nHostile\r\n[FieldHeaders]\r\n"
                             "(Ladder_ID,Field_ID,Sort_Field,Sort_Order,Field_Order,Sort_Direction,Display,Display_EN,"
                             "Display_FR,Display_ES,Decpts)\r\n[Fields]\r\n1\r\n1,'x');delete from Reports;--\r\n"
                             "###Ladder_End###\r\n");
    EXPECT_TRUE(dialogs.asked().isEmpty());
    ASSERT_EQ(hostile.errors.size(), 1);
    EXPECT_TRUE(hostile.errors[0].startsWith("An error has occurred importing file " + reports.filePath("hostile.cfg") +
                                             ". The error message is "))
        << hostile.errors[0].toStdString();
    EXPECT_EQ(count("Select Count(*) from Reports"), reportsBefore);
    // The description line was good, yet the ladder itself is missing as well: a file goes in
    // whole or not at all.
    EXPECT_EQ(count("Select Count(*) from LadderTypes where Description='Hostile'"), 0);
    QFile::remove(reports.filePath("hostile.cfg"));

    // A failure in the second row of a file leaves none of it.
    dialogs.clear();
    // The first field line is good and the second is refused for its DOWN, so the failure comes
    // when part of the file has been dealt with.
    const QByteArray failing = "###Ladder_Start###\r\n[Description]\r\nHalf\r\n[Fields]\r\n2\r\n"
                               "1,'F',0,1,'D','P',0\r\n2,'F',0,2,'DOWN','W',0\r\n###Ladder_End###\r\n";
    const auto first = apply("half.cfg", failing);
    EXPECT_EQ(first.failed.size(), 1);
    EXPECT_EQ(first.errors.size(), 1);
    EXPECT_EQ(count("Select Count(*) from LadderTypes where Description='Half'"), 0);
    // Field lines without their ladder would escape the check above, so this looks for lines whose
    // Ladder_ID has no LadderTypes row.
    EXPECT_EQ(count("Select Count(*) from LadderStruct s where not exists (Select 1 from LadderTypes l where "
                    "l.Ladder_ID=s.Ladder_ID)"),
              0);
    EXPECT_EQ(count("Select Count(*) from ReportImports"), 0);

    // The next opening tries it again; mended, it applies.
    dialogs.clear();
    EXPECT_EQ(run(reports.path()).failed.size(), 1);
    // replace() changes the array it is called on, so it works on a copy of the constant text.
    // With A in place of DOWN both lines are valid.
    writeFile(reports.filePath("half.cfg"), QByteArray(failing).replace("'DOWN'", "'A'"));
    dialogs.clear();
    EXPECT_EQ(run(reports.path()).applied.size(), 1);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(count("Select Count(*) from LadderStruct s join LadderTypes l on l.Ladder_ID=s.Ladder_ID where "
                    "l.Description='Half'"),
              2);

    // A report file without its name, and a header no version wrote.
    dialogs.clear();
    // Without [FileName] there is no report to find or add, so the file fails even though it has a
    // [Name].
    EXPECT_EQ(apply("noname.cfg", "###Report_Start###\r\n[Name]\r\nX\r\n###Report_End###\r\n").failed.size(), 1);
    QFile::remove(reports.filePath("noname.cfg"));
    // The text after the closing bracket of the header makes it differ from the layouts the
    // importer accepts; the file fails though it lists no fields.
    EXPECT_EQ(apply("header.cfg", "###Ladder_Start###\r\n[Description]\r\nH\r\n[FieldHeaders]\r\n(Ladder_ID,"
                                  "Field_ID) ;drop table x\r\n[Fields]\r\n0\r\n###Ladder_End###\r\n")
                  .failed.size(),
              1);
    EXPECT_EQ(count("Select Count(*) from LadderTypes where Description='H'"), 0);

    // A file of no known kind is recorded and left alone until it changes.
    QFile::remove(reports.filePath("header.cfg"));
    dialogs.clear();
    // Counts as applied although it changes no definition, which puts it in the history and keeps
    // the next run quiet.
    EXPECT_EQ(apply("other.cfg", "just text\r\n").applied.size(), 1);
    EXPECT_TRUE(run(reports.path()).applied.isEmpty());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(DefinitionImportTest, HistoryNamesAndTheFixtureCounter)
{
    EXPECT_EQ(reports::DefinitionHistoryName({}, "/a/b/Juniors.cfg"), "JUNIORS.CFG");
    EXPECT_EQ(reports::DefinitionHistoryName("CUSTOM\\", "/a/Juniors.cfg"), "CUSTOM\\JUNIORS.CFG");
    // The name has 64 characters, 60 and the ending, and is cut to 50.
    EXPECT_EQ(reports::DefinitionHistoryName({}, QString(60, u'a') + ".cfg").size(), 50);

    // The counter is raised past the highest template, never lowered.
    exec("update IDCtrl set Fixtures=5000");
    (void)run(reports.path());
    // The report folder is empty in this test, so the counter is looked after even when no file is
    // applied.
    EXPECT_EQ(count("Select Fixtures from IDCtrl"), 5000);
    exec("update IDCtrl set Fixtures=1");
    (void)run(reports.path());
    // From 1 the counter jumps to the highest fixture key plus one, the next free key.
    EXPECT_EQ(count("Select Fixtures from IDCtrl"), count("Select Max(FixtureID)+1 from Fixtures"));
}

} // namespace
