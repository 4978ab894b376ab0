// Definition exchange files: the report, fixture and statistics-profile
// writers against golden files byte for byte, the overwrite question, and
// the refusal of values a reader would cut short.
#include "RunFixture.h"

#include "reports/DefinitionFiles.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <QFile>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::testing;
using ui::Button;

namespace {

// An unreadable or missing file gives the same empty result as an empty one, so tests that need
// the difference check for it separately.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray golden(const char *name)
{
    return contents(QStringLiteral(PENNANT_GOLDEN_DIR "/") + QString::fromLatin1(name));
}

class DefinitionFilesTest : public RunTest {
public:
    // Adds report 901 with its sports and views, built from values that are awkward to write:
    // apostrophes, CR LF and plain LF line ends, an empty line inside a note, null beside empty
    // text. It adds without clearing, so a second call needs the earlier rows deleted first.
    void report()
    {
        // The four bound values are, in order, PARAM_DETAILS, EXPORT_OPTIONS, NOTES and NOTES_EN.
        // EXPORT_OPTIONS holds secret1 and secret2, the words the export test looks for in the
        // file.
        exec("insert into REPORTS (REPORT_ID, FILENAME, NAME, NAME_EN, TITLE, SECURITY_LEVEL, CATEGORY, ISCUSTOM, "
             "PARAM_REQD, EXPORT, MAIL_MERGE, PARAM_DETAILS, PRESET_FILTERS, EXPORT_OPTIONS, MEMBERREPORT, GAMEREPORT, "
             "NOTES, NOTES_EN, NOTES_FR, NOTES_ES) values (901, 'St Mary''s.rpt', 'St Mary''s', 'St Mary''s', "
             "'St Mary''s Teams', 50, 4, 'T', 'T', 'F', 'F', ?, null, ?, 'T', 'F', ?, ?, null, '')",
             {QStringLiteral("3\r\n12\r\n"),
              QStringLiteral("14\n1\n/tmp/out.docx\n0\n0\n,\n\"\n60\n0\nuser\nsecret1\ntable\nrecip\nsubj\nprofile\n"
                             "secret2\nfolder\n1"),
              QStringLiteral("Line one\r\n\r\nLine three"), QStringLiteral("Teams\n")});
        // Sport 4 goes in before sport 1, and view 5 before view 2, so a file that merely followed
        // the order of insertion could be told from a sorted one.
        exec("insert into REPORTSPORTS (REPORTID, SPORTID) values (901, 4)");
        exec("insert into REPORTSPORTS (REPORTID, SPORTID) values (901, 1)");
        // The name is an SQL literal and is stored as O'Brien; the filter is a bound value, so its
        // doubled quotes are stored as written.
        exec("insert into REPORTVIEWS (REPORTID, VIEWNO, NAME, DESCRIPTION, PARAMSREQD, REPORTFILTER) values "
             "(901, 5, 'O''Brien', null, 'F', ?)",
             {QStringLiteral("{Playraw.Surname} = 'O''Brien'\r\nand {Playraw.Active} = 'T'")});
        exec("insert into REPORTVIEWS (REPORTID, VIEWNO, NAME, DESCRIPTION, PARAMSREQD, REPORTFILTER) values "
             "(901, 2, 'Juniors', 'Under 12', 'T', '{Playraw.Age} < 12')");
    }
};

TEST_F(DefinitionFilesTest, EachKindIsWrittenAsItsGoldenFile)
{
    report();
    exec("insert into FIXTURES (FIXTUREID, NAME, NAME_EN, COMPETITORNUMBER, COMPSTYLE, ROUNDINC, BYES, METHOD, "
         "FIXTURENOTES, FIXTURENOTES_EN, FIXTURENOTES_FR) values (901, 'St Mary''s Round Robin', "
         "'St Mary''s Round Robin', 6, 1, 1, 0, ?, null, ?, '')",
         {QStringLiteral("1v2\r\n3v4\r\n"), QStringLiteral("Six teams\n")});
    exec("insert into STATPROFILE (PROFILEID, NAME, NAME_EN, SPORTID) values (901, 'St Mary''s', "
         "'St Mary''s Stats', null)");
    // Display order 2 is inserted before order 1, and the next row has no DISPLAYNO, so the golden
    // comparison covers both the row order and a null.
    exec("insert into STATDEFINITION (PROFILEID, CODETYPE, CODEID, DISPLAYORDER, DISPLAYNO, CALC, UPLOADTOWEB) "
         "values (901, -4, 7, 2, 10, 'F', 'T')");
    exec("insert into STATDEFINITION (PROFILEID, CODETYPE, CODEID, DISPLAYORDER, DISPLAYNO, CALC, UPLOADTOWEB) "
         "values (901, -4, 3, 1, null, 'T', 'F')");
    exec("insert into STATDEFINITION (PROFILEID, CODETYPE, CODEID, DISPLAYORDER, DISPLAYNO, CALC, UPLOADTOWEB) "
         "values (901, -7, 12, 1, 5, 'F', 'T')");

    struct Case {
        const char *golden;
        std::function<bool(const QString &)> write;
    } cases[] = {
        {"report.cfg", [&](const QString &f) { return reports::ExportReportDefinition(module.MainFIBDatabase, 901, f, true); }},
        {"fixture.cfg", [&](const QString &f) { return reports::ExportFixtureDefinition(module.MainFIBDatabase, 901, f); }},
        {"statprofile.cfg",
         [&](const QString &f) { return reports::ExportStatProfileDefinition(module.MainFIBDatabase, 901, f); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.golden);
        const QString file = files.filePath(QString::fromLatin1(c.golden));
        ASSERT_TRUE(c.write(file));
        const QByteArray expected = golden(c.golden);
        // A missing golden file reads as empty; without this check a writer that produced an empty
        // file would pass against it.
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(contents(file), expected) << contents(file).toStdString();
    }
    // The stored passwords never leave the database.
    EXPECT_FALSE(contents(files.filePath("report.cfg")).contains("secret"));
    EXPECT_EQ(dialogs.asked().size(), 0);

    // Without views, and for a report without sports: "[Sports]" 0 and no "[Views]".
    exec("delete from REPORTSPORTS where REPORTID=901");
    const QString plain = files.filePath("plain.cfg");
    ASSERT_TRUE(reports::ExportReportDefinition(module.MainFIBDatabase, 901, plain, false));
    // With the views left out, the sports count is the last thing before the end marker, and the
    // file closes with an empty line.
    EXPECT_TRUE(contents(plain).endsWith("[Sports]\r\n0\r\n###Report_End###\r\n\r\n"));
    EXPECT_FALSE(contents(plain).contains("[Views]"));

    // Missing definitions write nothing.
    EXPECT_FALSE(reports::ExportReportDefinition(module.MainFIBDatabase, 999, files.filePath("none.cfg"), true));
    EXPECT_FALSE(reports::ExportStatProfileDefinition(module.MainFIBDatabase, 999, files.filePath("none.cfg")));
    EXPECT_FALSE(QFile::exists(files.filePath("none.cfg")));
}

TEST_F(DefinitionFilesTest, AnExistingFileIsReplacedOnlyWhenTheUserAgrees)
{
    report();
    const QString file = files.filePath("St Mary's.cfg");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    dialogs.answer(Button::No, "This file already exists, do you wish to overwrite it?");
    EXPECT_FALSE(reports::ExportReportDefinition(module.MainFIBDatabase, 901, file, true));
    // After the No a second message follows the question, hence last().
    EXPECT_EQ(dialogs.asked().last().text, "Report definition file has not been replaced.");
    EXPECT_EQ(contents(file), "old");

    dialogs.answer(Button::Yes, "already exists");
    EXPECT_TRUE(reports::ExportReportDefinition(module.MainFIBDatabase, 901, file, true));
    EXPECT_EQ(contents(file), golden("report.cfg"));

    // The statistics profile's caller asks: the writer replaces the file.
    exec("insert into STATPROFILE (PROFILEID, NAME) values (902, 'Plain')");
    // Drops the questions asked so far, so that the empty list below speaks for the profile writer
    // alone.
    dialogs.clear();
    EXPECT_TRUE(reports::ExportStatProfileDefinition(module.MainFIBDatabase, 902, file));
    EXPECT_TRUE(contents(file).startsWith("###StatProfile_Start###\r\n[Name]\r\nPlain\r\n"));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

TEST_F(DefinitionFilesTest, AValueAReaderWouldCutIsRefusedNamingItsKey)
{
    report();
    // Each update plants text that a reader would take for structure: a second line opening with a
    // bracket, a line break in a one-line value, a leading ###, a leading bracket. The last one
    // names [ReportFilter2] for view number 5, because the key counts views in order: view 2 is
    // first, view 5 second.
    struct Case {
        const char *update;
        const char *key;
    } cases[] = {
        {"update REPORTS set NOTES='ok' || ascii_char(13) || ascii_char(10) || '[x]' where REPORT_ID=901", "[Notes]"},
        {"update REPORTS set NAME='Two' || ascii_char(10) || 'lines' where REPORT_ID=901", "[Name]"},
        {"update REPORTS set TITLE='###Title' where REPORT_ID=901", "[Title]"},
        {"update REPORTVIEWS set REPORTFILTER='[1 to 5]' where REPORTID=901 and VIEWNO=5", "[ReportFilter2]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The update of the case before is still in the database, so the rows are removed and
        // added afresh; otherwise the earlier bad value could be refused again under its own key.
        exec("delete from REPORTS where REPORT_ID=901");
        exec("delete from REPORTSPORTS where REPORTID=901");
        exec("delete from REPORTVIEWS where REPORTID=901");
        report();
        exec(QString::fromLatin1(c.update));
        dialogs.clear();
        const QString file = files.filePath("cut.cfg");
        // The writer raises and shows nothing; the window's command shows the words.
        QString refusal;
        try {
            (void)reports::ExportReportDefinition(module.MainFIBDatabase, 901, file, true);
        } catch (const EPYCException &e) {
            refusal = e.message();
        }
        // Had nothing been thrown, refusal would be empty and this would fail.
        EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.key))) << refusal.toStdString();
        EXPECT_TRUE(dialogs.asked().isEmpty());
        // RunCommand turns the exception into one error box and returns false; the box must carry
        // the same words as the first, direct call raised.
        EXPECT_FALSE(RunCommand(QStringLiteral("exporting the report definition"),
                                [&] { (void)reports::ExportReportDefinition(module.MainFIBDatabase, 901, file, true); }));
        // Neither attempt may leave a file, not even a partial one.
        EXPECT_FALSE(QFile::exists(file));
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().first().text, refusal);
        EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Error);
    }
}

} // namespace
