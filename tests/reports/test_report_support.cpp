// The report support routines: folders, file details, locating a row, the
// stored export options and the export they describe, the game selection.

#include "RunFixture.h"

#include "core/EPYCException.h"
#include "platform/archive/Zip.h"
#include "platform/db/DataSet.h"
#include "platform/office/OfficeMailMerge.h"
#include "platform/report/Report.h"
#include "platform/sys/Desktop.h"
#include "reports/PrepareReport.h"
#include "reports/ReportRunOuterWindows.h"
#include "reports/ReportSupport.h"

#include <QDir>
#include <QFile>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::testing;

TEST(ReportSupport, ReportFolders)
{
    EXPECT_EQ(ReportFolder(false, QStringLiteral("EN"), QStringLiteral("/r"), QStringLiteral("/c/")), "/r/");
    EXPECT_EQ(ReportFolder(false, QStringLiteral("FR"), QStringLiteral("/r/"), QStringLiteral("/c")), "/r/FR/");
    EXPECT_EQ(ReportFolder(true, QStringLiteral("FR"), QStringLiteral("/r"), QStringLiteral("/c")), "/c/");
}

TEST(ReportSupport, CustomLadderTemplateByColumns)
{
    test::TempDir dir;
    EXPECT_TRUE(CustomLadderReportFile(13, dir.path()).isEmpty());
    test::writeFile(dir.filePath(QStringLiteral("CustomladderPtrt_O.rpt")), QStringLiteral("x"));
    test::writeFile(dir.filePath(QStringLiteral("CustomladderLdsc_O.rpt")), QStringLiteral("x"));
    EXPECT_TRUE(CustomLadderReportFile(13, dir.path()).endsWith("/CustomladderPtrt_O.rpt"));
    EXPECT_TRUE(CustomLadderReportFile(14, dir.path()).endsWith("/CustomladderLdsc_O.rpt"));
}

TEST(ReportSupport, FileDateAndSize)
{
    test::TempDir dir;
    QFile f(dir.filePath(QStringLiteral("t.rpt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'x'));
    f.close();
    const TFileDateAndSize found = GetFileDateAndSize(dir.filePath(QStringLiteral("t.*")));
    EXPECT_TRUE(found.Found);
    EXPECT_DOUBLE_EQ(found.SizeKB, 2.0);
    EXPECT_TRUE(found.Date.isValid());
    const TFileDateAndSize none = GetFileDateAndSize(dir.filePath(QStringLiteral("u.rpt")));
    EXPECT_FALSE(none.Found);
    EXPECT_EQ(none.SizeKB, 0.0);
    EXPECT_FALSE(none.Date.isValid());
}

TEST(ReportSupport, ExportOptionsFormatSevenAndDestinations)
{
    report::Report r{report::TemplateDef{}};
    ApplyExportOptions(r, QStringLiteral("7\n1\n/tmp/out.txt\n1\n0\n;\n\n"));
    EXPECT_EQ(r.exportOptions().formatType, 7);
    EXPECT_EQ(r.exportOptions().fieldSeparator, ";");
    EXPECT_EQ(r.exportOptions().stringDelimiter, " ");
    EXPECT_TRUE(r.exportOptions().useReportDateFormat);
    EXPECT_FALSE(r.exportOptions().useReportNumberFormat);
    EXPECT_EQ(r.exportOptions().destinationType, 1);
    EXPECT_EQ(r.exportOptions().diskFileName, "/tmp/out.txt");

    ApplyExportOptions(r, QStringLiteral("5\n2\n\n1\n1\n\n\n\n\n\n\n\na@b.org;c@d.org\nResults"));
    EXPECT_EQ(r.exportOptions().formatType, 5);
    EXPECT_EQ(r.exportOptions().fieldSeparator, ",");
    EXPECT_EQ(r.exportOptions().stringDelimiter, "\"");
    EXPECT_EQ(r.exportOptions().destinationType, 2);
    EXPECT_EQ(r.exportOptions().mailToList, "a@b.org;c@d.org");
    EXPECT_EQ(r.exportOptions().mailSubject, "Results");

    // unknown codes set nothing
    ApplyExportOptions(r, QStringLiteral("16\n9\n"));
    EXPECT_EQ(r.exportOptions().formatType, 5);
    EXPECT_EQ(r.exportOptions().destinationType, 2);
}

TEST(ReportSupport, ExportOptionsThatCannotBeReadChangeNothing)
{
    report::Report r{report::TemplateDef{}};
    ApplyExportOptions(r, QStringLiteral("31\n1\n/tmp/a.pdf"));
    for (const char *text : {"x\n1\n/f", "5\n1\n", "7\n1\n/f\n1\n1\n;", "5\nmail\n/f\n1\n1", ""}) {
        EXPECT_THROW(ApplyExportOptions(r, QString::fromUtf8(text)), EPYCException) << text;
        EXPECT_EQ(r.exportOptions().formatType, 31);
        EXPECT_EQ(r.exportOptions().diskFileName, "/tmp/a.pdf");
    }
}

TEST(ReportSupport, GameSelectionAndRuntime)
{
    EXPECT_EQ(GameReportSelection(7, QStringLiteral("12,15")), "{matches.match_id} in [12,15]");
    EXPECT_EQ(GameReportSelection(7, QString()), "{matches.match_id}=7");
    EXPECT_TRUE(CrystalRuntimeInstalled());
}

class Support : public RunTest {
public:
    void prepare()
    {
        test::writeFile(reports.filePath(QStringLiteral("Matches.rpt")), QString::fromUtf8(test::kMatchListTemplate));
        PrepareReport(crpe, reports.filePath(QStringLiteral("Matches.rpt")), QStringLiteral("Matches"), toExport, false);
    }
};

TEST_F(Support, LocateByPrefixNumberAndDate)
{
    db::DataSet ds(module.MainFIBDatabase);
    ds.setSelectSql(QStringLiteral("select PLAYER_ID, SURNAME, DATE_OF_BIRTH, 1.5e0 as F from PLAYRAW where PLAYER_ID > 0 order by PLAYER_ID"));
    ds.open();
    struct Case {
        const char *field, *value;
        int recNo; // after locating from the first row
    } cases[] = {
        {"SURNAME", "sMi", 2},       {"SURNAME", "OB", 3},  {"PLAYER_ID", "4", 4},
        {"PLAYER_ID", "four", 1},    {"PLAYER_ID", "", 1},  {"SURNAME", "zz", 1},
        {"DATE_OF_BIRTH", "31/02/2001", 1},
    };
    for (const Case &c : cases) {
        ds.first();
        LocateInDataSet(ds, QString::fromUtf8(c.field), QString::fromUtf8(c.value), 0);
        EXPECT_EQ(ds.recNo(), c.recNo) << c.field << " " << c.value;
    }
    ds.first();
    const QString born = ds.value(2, 2).toDate().toString(QStringLiteral("dd/MM/yyyy"));
    LocateInDataSet(ds, QStringLiteral("DATE_OF_BIRTH"), born, 2);
    EXPECT_EQ(ds.recNo(), 3);
}

TEST_F(Support, ExportDestinations)
{
    prepare();
    report::Report &r = *crpe.Report();
    const QString file = files.filePath(QStringLiteral("m.csv"));

    ApplyExportOptions(r, QStringLiteral("5\n4\n%1\n1\n1\n\n\n\n\n\n\n\n\n\nProfile\nsecret\nFolder").arg(file));
    EXPECT_THROW(ExportToDestination(r, crpe.ReportName()), EPYCException);
    EXPECT_FALSE(QFile::exists(file));

    QStringList opened;
    const auto oldOpener = sys::setUrlOpener([&](const QUrl &u) {
        opened << u.toLocalFile();
        return true;
    });
    ApplyExportOptions(r, QStringLiteral("5\n5\n%1\n1\n1").arg(file));
    ExportToDestination(r, crpe.ReportName());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(opened, QStringList{file});
    sys::setUrlOpener(oldOpener);

    // The message editor a mailed export opens.
    struct Mailer final : ReportRunOuterWindows
    {
        QString to, subject, attachment;
        void mailExport(const QString &t, const QString &s, const QString &a) override
        {
            to = t;
            subject = s;
            attachment = a;
        }
    } mailer;
    ReportRunOuterWindows *oldWindows = InstallReportRunOuterWindows(&mailer);
    const QString &to = mailer.to, &subject = mailer.subject, &attachment = mailer.attachment;
    ApplyExportOptions(r, QStringLiteral("5\n2\n\n1\n1\n\n\n\n\n\n\n\na@b.org;c@d.org\nResults"));
    ExportToDestination(r, crpe.ReportName());
    EXPECT_EQ(to, "a@b.org,c@d.org");
    EXPECT_EQ(subject, "Results");
    EXPECT_TRUE(attachment.endsWith("Matches.csv"));
    EXPECT_TRUE(QFile::exists(attachment));
    InstallReportRunOuterWindows(oldWindows);
}

TEST_F(Support, MailMergeKeepsItsChecksAndQuestion)
{
    // A data file the word processor's merge does not read is handed to the desktop.
    const QString doc = files.filePath(QStringLiteral("letter.odt"));
    const QString data = files.filePath(QStringLiteral("data.xlsx"));
    EXPECT_THROW(MailMerge(doc, data), EPYCException);
    test::writeFile(doc, QStringLiteral("x"));
    try {
        MailMerge(doc, data);
        FAIL();
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), data + " does not exist.");
    }
    test::writeFile(data, QStringLiteral("x"));
    QStringList opened;
    const auto oldOpener = sys::setUrlOpener([&](const QUrl &u) {
        opened << u.toLocalFile();
        return true;
    });
    dialogs.answer(ui::Button::No, QStringLiteral("mail merge"));
    EXPECT_FALSE(MailMerge(doc, data));
    EXPECT_TRUE(opened.isEmpty());
    dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
    EXPECT_TRUE(MailMerge(doc, data));
    EXPECT_EQ(opened, (QStringList{doc, data}));
    sys::setUrlOpener(oldOpener);
}

// A master document whose merge fields name a data source of another time.
void WriteMasterDocument(const QString &path)
{
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
        "<office:text><text:p>Dear <text:database-display text:table-name=\"old\" text:table-type=\"table\" "
        "text:column-name=\"First Name\" text:database-name=\"Old\">&lt;First Name&gt;</text:database-display> "
        "<text:database-display text:table-name=\"old\" text:table-type=\"table\" text:column-name=\"Surname\" "
        "text:database-name=\"Old\">&lt;Surname&gt;</text:database-display>, your fees are due.</text:p>"
        "</office:text></office:body></office:document-content>\n";
    const QByteArray manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\"><manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/><manifest:file-entry "
        "manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/></manifest:manifest>\n";
    archive::ZipWriter zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.create(path, &error));
    ASSERT_TRUE(zip.addData("mimetype", "application/vnd.oasis.opendocument.text", &error));
    ASSERT_TRUE(zip.addData("META-INF/manifest.xml", manifest, &error));
    ASSERT_TRUE(zip.addData("content.xml", content, &error));
    ASSERT_TRUE(zip.commit(&error));
}

TEST_F(Support, MailMergeInTheWordProcessorHoldsEachRecord)
{
    if (!office::OfficeMergeAvailable())
        GTEST_SKIP() << "LibreOffice Writer with python3-uno is not installed";
    const QString doc = files.filePath(QStringLiteral("Fees letter.odt"));
    WriteMasterDocument(doc);
    // The data file as an export writes it: a heading line, quoted where needed.
    const QString data = files.filePath(QStringLiteral("Members.csv"));
    test::writeFile(data, QStringLiteral("\"First Name\",Surname\nAnna,Archer\nBob,\"Brown, Jr\"\nCarla,C\u00e9spedes\n"));
    const bool visible = OfficeMergeVisible;
    OfficeMergeVisible = false;
    dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
    const bool merged = MailMerge(doc, data);
    OfficeMergeVisible = visible;
    ASSERT_TRUE(merged);
    EXPECT_EQ(LastMergedDocument, files.filePath(QStringLiteral("Fees letter - merged.odt")));
    archive::ZipReader result;
    archive::ZipError error;
    ASSERT_TRUE(result.open(LastMergedDocument, &error)) << error.message.toStdString();
    QByteArray content;
    ASSERT_TRUE(result.read(result.findByBaseName("content.xml"), &content, &error));
    const QString text = QString::fromUtf8(content);
    for (const char *line : {"Dear Anna Archer, your fees are due.", "Dear Bob Brown, Jr, your fees are due.",
                             "Dear Carla Céspedes, your fees are due."})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    EXPECT_EQ(dialogs.pending(), 0);

}

TEST_F(Support, MenuReportListAndTribunalReport)
{
    exec(QStringLiteral("insert into REPORTS (REPORT_ID, FILENAME, SHOWONMENU) values (1, 'A.rpt', 'T')"));
    exec(QStringLiteral("insert into REPORTS (REPORT_ID, FILENAME, SHOWONMENU) values (2, 'B.rpt', 'F')"));
    EXPECT_TRUE(SaveMenuReportList());
    EXPECT_EQ(row(QStringLiteral("select PACK_TABLES from IDCTRL")).value(0).toString(), "A.rpt\n");

    PrintTribunalReport(4);
    EXPECT_EQ(dialogs.asked().last().text, "This player has no tribunal offences.");
    EXPECT_EQ(previews, 0);
}

// A count that cannot be read is a failure, not "no tribunal offences".
TEST_F(Support, ATribunalCountThatCannotBeReadRaises)
{
    MaindataModule().MainFIBDatabase.close();
    dialogs.clear();
    EXPECT_ANY_THROW(PrintTribunalReport(4));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(previews, 0);
}

// A new database names the shipped tribunal report, which runs as it is.
TEST_F(Support, ANewDatabaseNamesTheShippedTribunalReport)
{
    EXPECT_EQ(row(QStringLiteral("select TRIBUNAL_REPORT_TITLE from IDCTRL")).value(0).toString(), "Tribunal_O.rpt");
    const QDir shipped(QStringLiteral(PENNANT_SHIPPED_REPORTS));
    for (const char *name : {"Tribunal_O.rpt", "PageHead.rpt"})
        ASSERT_TRUE(QFile::copy(shipped.filePath(QLatin1String(name)), reports.filePath(QLatin1String(name))));
    exec(QStringLiteral("insert into TRIBUNAL (TRIBUNAL_ID, PLAYER_ID) values (1, 4)"));
    dialogs.clear();
    PrintTribunalReport(4);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(previews, 1);
}
