// The report support routines: folders, file details, locating a row, the
// stored export options and the export they describe, the game selection.

#include "RunFixture.h"
#include "FakeDesktopOpener.h"

#include "core/EPYCException.h"
#include "platform/archive/Zip.h"
#include "platform/db/DataSet.h"
#include "platform/db/Statements.h"
#include "platform/office/OfficeMailMerge.h"
#include "platform/report/Report.h"
#include "platform/sys/Desktop.h"
#include "reports/PrepareReport.h"
#include "reports/ReportExportOptions.h"
#include "reports/ReportRunOuterWindows.h"
#include "reports/ReportSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <optional>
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

    // "Separated Values" reads its separator and delimiter as 7 does; DIF and record style their two flags
    ApplyExportOptions(r, QStringLiteral("40\n1\n/tmp/out.csv\n0\n1\n|\n'\n"));
    EXPECT_EQ(r.exportOptions().formatType, 40);
    EXPECT_EQ(r.exportOptions().fieldSeparator, "|");
    EXPECT_EQ(r.exportOptions().stringDelimiter, "'");
    EXPECT_FALSE(r.exportOptions().useReportDateFormat);
    EXPECT_TRUE(r.exportOptions().useReportNumberFormat);
    for (const char *text : {"2\n1\n/tmp/out.dif\n1\n0\n", "3\n1\n/tmp/out.txt\n1\n0\n"}) {
        ApplyExportOptions(r, QString::fromUtf8(text));
        EXPECT_TRUE(r.exportOptions().useReportDateFormat) << text;
        EXPECT_FALSE(r.exportOptions().useReportNumberFormat) << text;
    }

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

// The export options of a data file: its format, and for character-separated
// values the separator and the delimiter.
report::ExportOptions WrittenAs(int format, const QString &separator = QStringLiteral(","),
                                const QString &delimiter = QStringLiteral("\""))
{
    report::ExportOptions o;
    o.formatType = format;
    o.fieldSeparator = separator;
    o.stringDelimiter = delimiter;
    return o;
}

TEST_F(Support, MailMergeKeepsItsChecksAndQuestion)
{
    const QString doc = files.filePath(QStringLiteral("letter.odt"));
    const QString data = files.filePath(QStringLiteral("data.csv"));
    const report::ExportOptions csv = WrittenAs(report::efCsv);
    EXPECT_THROW(MailMerge(doc, data, csv, std::nullopt), EPYCException);
    test::writeFile(doc, QStringLiteral("x"));
    try {
        MailMerge(doc, data, csv, std::nullopt);
        FAIL();
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), data + " does not exist.");
    }
    test::writeFile(data, QStringLiteral("Name\nAnna\n"));
    // A separator the word processor cannot read is refused before anything is asked.
    for (const char *separator : {"||", ""}) {
        try {
            MailMerge(doc, data, WrittenAs(report::efCharSeparated, QString::fromUtf8(separator)), std::nullopt);
            FAIL() << separator;
        } catch (const EPYCException &e) {
            EXPECT_TRUE(e.message().contains("separated by one character")) << e.message().toStdString();
        }
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());

    // Without the word processor both files are handed to the desktop.
    const QByteArray path = qgetenv("PATH");
    test::TempDir noPrograms;
    qputenv("PATH", QFile::encodeName(noPrograms.path()));
    ASSERT_FALSE(office::OfficeMergeAvailable());
    QStringList opened;
    const auto oldOpener = sys::setUrlOpener([&](const QUrl &u) {
        opened << u.toLocalFile();
        return true;
    });
    dialogs.answer(ui::Button::No, QStringLiteral("mail merge"));
    EXPECT_FALSE(MailMerge(doc, data, csv, std::nullopt));
    EXPECT_TRUE(opened.isEmpty());
    dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
    EXPECT_TRUE(MailMerge(doc, data, csv, std::nullopt));
    EXPECT_EQ(opened, (QStringList{doc, data}));
    sys::setUrlOpener(oldOpener);
    qputenv("PATH", path);
    EXPECT_EQ(dialogs.pending(), 0);
}

// A master document whose merge fields name a data source of another time:
// Text with each <Column> a merge field.
void WriteMasterDocument(const QString &path, const QString &text)
{
    QString paragraph;
    const QRegularExpression field(QStringLiteral("<([^>]+)>"));
    qsizetype at = 0;
    for (const QRegularExpressionMatch &m : field.globalMatch(text)) {
        paragraph += text.mid(at, m.capturedStart() - at).toHtmlEscaped();
        const QString column = m.captured(1).toHtmlEscaped();
        paragraph += QStringLiteral("<text:database-display text:table-name=\"old\" text:table-type=\"table\" "
                                    "text:column-name=\"%1\" text:database-name=\"Old\">&lt;%1&gt;"
                                    "</text:database-display>")
                         .arg(column);
        at = m.capturedEnd();
    }
    paragraph += text.mid(at).toHtmlEscaped();
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\"><office:body>"
        "<office:text><text:p>" + paragraph.toUtf8() + "</text:p></office:text></office:body></office:document-content>\n";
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

// The text of a document's body.
QString DocumentText(const QString &path)
{
    archive::ZipReader document;
    archive::ZipError error;
    if (!document.open(path, &error))
        return QStringLiteral("(unreadable: %1)").arg(error.message);
    QByteArray content;
    if (!document.read(document.findByBaseName(QStringLiteral("content.xml")), &content, &error))
        return QStringLiteral("(unreadable: %1)").arg(error.message);
    return QString::fromUtf8(content);
}

// A Word document (".docx") as a word processor of that kind writes a letter:
// Text with each <Column> a MERGEFIELD (the first a field of begin, code,
// result and end runs, the others simple fields), then a content control
// with a tag.
void WriteWordMaster(const QString &path, const QString &text)
{
    QString body;
    const QRegularExpression field(QStringLiteral("<([^>]+)>"));
    const auto run = [](const QString &t) {
        return QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(t.toHtmlEscaped());
    };
    qsizetype at = 0;
    int n = 0;
    for (const QRegularExpressionMatch &m : field.globalMatch(text)) {
        body += run(text.mid(at, m.capturedStart() - at));
        const QString column = m.captured(1).toHtmlEscaped();
        if (n++ == 0)
            body += QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText "
                                   "xml:space=\"preserve\"> MERGEFIELD \"%1\" \\* MERGEFORMAT </w:instrText></w:r>"
                                   "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>\u00ab%1\u00bb</w:t>"
                                   "</w:r><w:r><w:fldChar w:fldCharType=\"end\"/></w:r>")
                        .arg(column);
        else
            body += QStringLiteral("<w:fldSimple w:instr=\" MERGEFIELD %1 \"><w:r><w:t>\u00ab%1\u00bb</w:t></w:r>"
                                   "</w:fldSimple>")
                        .arg(column);
        at = m.capturedEnd();
    }
    body += run(text.mid(at));
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p>" + body.toUtf8() +
        "</w:p><w:sdt><w:sdtPr><w:tag w:val=\"club-reference\"/></w:sdtPr><w:sdtContent><w:p><w:r><w:t>Club "
        "reference</w:t></w:r></w:p></w:sdtContent></w:sdt></w:body></w:document>";
    const QByteArray types =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default Extension=\"xml\" "
        "ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>";
    const QByteArray relations =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
        "Target=\"word/document.xml\"/></Relationships>";
    archive::ZipWriter zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.create(path, &error));
    ASSERT_TRUE(zip.addData("[Content_Types].xml", types, &error));
    ASSERT_TRUE(zip.addData("_rels/.rels", relations, &error));
    ASSERT_TRUE(zip.addData("word/document.xml", document, &error));
    ASSERT_TRUE(zip.commit(&error));
}

// The text of a document's body without its markup.
QString DocumentWords(const QString &path)
{
    return DocumentText(path).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

// The wait window of the merges: what it was told, and a Cancel clicked once
// the word processor has been asked about it CancelAfter times.
struct MergeWait final : WaitProgress {
    QStringList *lines;
    QString *question;
    int cancelAfter;
    mutable int polled = 0;
    MergeWait(QStringList *l, QString *q, int after) : lines(l), question(q), cancelAfter(after) {}
    void setLine(int, const QString &text) override { lines->append(text); }
    void setRange(int) override {}
    void setPosition(int) override {}
    void setCancellable(const QString &q) override { *question = q; }
    bool cancelled() const override { return cancelAfter >= 0 && ++polled > cancelAfter; }
};
struct MergeWindows final : ReportRunOuterWindows {
    QStringList lines;
    QString question;
    int cancelAfter = -1;
    int shown = 0;
    void mailExport(const QString &, const QString &, const QString &) override {}
    // The wait window the calling window hands the merge.
    std::unique_ptr<WaitProgress> waitWindow()
    {
        ++shown;
        return std::make_unique<MergeWait>(&lines, &question, cancelAfter);
    }
};

// The merges, with the desktop's opener recording what it was given.
class Merge : public Support {
public:
    Merge()
        : before(InstallReportRunOuterWindows(&windows)), opener(sys::setUrlOpener([this](const QUrl &u) {
              opened << u.toLocalFile();
              return viewer;
          }))
    {
    }
    ~Merge() override
    {
        sys::setUrlOpener(opener);
        InstallReportRunOuterWindows(before);
    }
    MergeWindows windows;
    const WaitWindowFactory waitWindow = [this] { return windows.waitWindow(); };
    ReportRunOuterWindows *before;
    QStringList opened;
    bool viewer = true; // whether the desktop has a program for what is opened
    sys::UrlOpener opener;

    // The member letters (name, address, mobile of every member) prepared
    // for an export, the address's column under Heading.
    void prepareMemberLetters(const QString &heading = QStringLiteral("Address"))
    {
        const QString file = reports.filePath(QStringLiteral("Member letters.rpt"));
        test::writeFile(file, QStringLiteral(R"([report]
title = Member Letters
table = PLAYRAW p
from = PLAYRAW p
where = p.PLAYER_ID > 0
order = {Playraw.Player_ID}

[section Details]
type = details
height = 14

[object Name]
kind = 1
field = 1
source = {Playraw.First_Name}
heading = Name
left = 0
top = 0
width = 80
height = 14

[object Address]
kind = 1
field = 1
source = {Playraw.Address_1}
heading = %1
left = 90
top = 0
width = 160
height = 14

[object Mobile]
kind = 1
field = 1
source = {Playraw.Mobile}
heading = Mobile
left = 260
top = 0
width = 90
height = 14
)").arg(heading));
        PrepareReport(crpe, file, QStringLiteral("Member letters"), toExport, false);
    }
    // Exports the prepared report as Format with Separator and Delimiter to File.
    report::ExportOptions &exportAs(int format, const QString &separator, const QString &delimiter, QString file)
    {
        report::ExportOptions &o = crpe.Report()->exportOptions();
        o = WrittenAs(format, separator, delimiter);
        o.destinationType = report::edDiskFile;
        o.diskFileName = file;
        crpe.Report()->exportReport();
        return o;
    }
};

// The paragraphs of an OpenDocument text as Python's own zip and XML readers
// find them (not this program's), one a line.
QStringList ParagraphsReadByPython(const QString &document)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile, xml.etree.ElementTree as tree\n"
                                 "root = tree.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))\n"
                                 "for p in root.iter('{urn:oasis:names:tc:opendocument:xmlns:text:1.0}p'):\n"
                                 "    sys.stdout.buffer.write((''.join(p.itertext()) + '\\n').encode('utf-8'))\n"),
                  document});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {QStringLiteral("(python3 could not read %1: %2)")
                    .arg(document, QString::fromUtf8(python.readAllStandardError()))};
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// Every export format a report can be set to: the separated values merge one
// letter for every record, read with the separator and delimiter they were
// written with; every other format is refused with the reason before
// anything is asked or started. The user's own document of the merged
// document's name stays as it was.
TEST_F(Merge, EveryExportFormatMergesEachRecordOrIsRefused)
{
    prepare();
    report::Report &r = *crpe.Report();
    const QString doc = files.filePath(QStringLiteral("Fixture letter.odt"));
    WriteMasterDocument(doc, QStringLiteral("Match <Match> is played at the ground of <Home Team>."));
    const QString kept = files.filePath(QStringLiteral("Fixture letter - merged.odt"));
    test::writeFile(kept, QStringLiteral("the user's own"));
    QStringList letters;
    for (const QVariantList &v : test::rows(module.MainFIBDatabase,
                                            QStringLiteral("select m.MATCH_ID, t.NAME from MATCHES m join TEAMS t "
                                                           "on t.TEAM_ID = m.TEAM_1 order by m.MATCH_ID")))
        letters << QStringLiteral("Match %1 is played at the ground of %2.").arg(v[0].toInt()).arg(v[1].toString());
    ASSERT_EQ(letters.size(), 35);

    struct Case {
        int format;
        QString separator, delimiter;
    };
    QList<Case> cases;
    for (const auto &[name, code] : ReportExportFormats())
        if (code > 0)
            cases.append({code, QStringLiteral(","), QStringLiteral("\"")});
    // A chosen separator with a blank delimiter (no values enclosed), and one with a delimiter of its own.
    cases.append({report::efCharSeparated, QStringLiteral(";"), QStringLiteral(" ")});
    cases.append({report::efCharSeparated, QStringLiteral("|"), QStringLiteral("'")});
    const bool office = office::OfficeMergeAvailable();
    int merges = 0;
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        const QString name = report::exportFormatName(c.format);
        SCOPED_TRACE(QStringLiteral("%1 (%2) %3 %4").arg(name).arg(c.format).arg(c.separator, c.delimiter).toStdString());
        report::ExportOptions &o = r.exportOptions();
        o = WrittenAs(c.format, c.separator, c.delimiter);
        o.destinationType = report::edDiskFile;
        o.diskFileName = files.filePath(QStringLiteral("Fixtures %1%2").arg(i + 1)
                                            .arg(report::exportFormatExtension(c.format)));
        if (report::exportFormatSupported(c.format))
            r.exportReport();
        else
            test::writeFile(o.diskFileName, QStringLiteral("x")); // the engine writes none; a file of the name
        const QString data = o.diskFileName;
        const bool separated = report::separatedLayout(o).separated;
        EXPECT_EQ(separated, c.format == report::efCsv || c.format == report::efTabSeparated ||
                                 c.format == report::efCharSeparated || c.format == report::efTabText ||
                                 c.format == report::efSeparatedValues);
        dialogs.clear();
        if (!separated) {
            try {
                MailMerge(doc, data, o, r.splitValue(), waitWindow);
                ADD_FAILURE() << "not refused";
            } catch (const EPYCException &e) {
                EXPECT_TRUE(e.message().startsWith(data + " cannot be merged: the report exports it as \"" + name +
                                                   "\", which is no table of separated values"))
                    << e.message().toStdString();
            }
            EXPECT_TRUE(dialogs.asked().isEmpty());
            continue;
        }
        if (!office)
            continue;
        dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
        ASSERT_TRUE(MailMerge(doc, data, o, r.splitValue(), waitWindow));
        ++merges;
        EXPECT_EQ(LastMergedDocument, merges == 1 ? files.filePath(QStringLiteral("Fixture letter - merged (2).odt"))
                                                  : files.filePath(QStringLiteral("Fixture letter - merged (%1).odt")
                                                                       .arg(merges + 1)));
        const QString text = DocumentText(LastMergedDocument);
        for (const QString &letter : letters)
            EXPECT_TRUE(text.contains(letter)) << letter.toStdString() << "\n" << text.toStdString();
        EXPECT_EQ(text.count(QStringLiteral("is played at")), letters.size());
        EXPECT_EQ(dialogs.pending(), 0);
    }
    EXPECT_EQ(windows.shown, merges);
    EXPECT_EQ(windows.question, office ? QStringLiteral("Do you wish to stop the mail merge?") : QString());
    QFile user(kept);
    ASSERT_TRUE(user.open(QIODevice::ReadOnly));
    EXPECT_EQ(user.readAll(), "the user's own");
    if (!office)
        GTEST_SKIP() << "the refusals were checked; LibreOffice Writer with python3-uno is not installed to merge";
}

// A merge that could yield no letter, or letters with empty fields, is an
// error that says why; a cancelled merge leaves nothing.
TEST_F(Merge, NoRecordsMissingColumnsAndCancel)
{
    if (!office::OfficeMergeAvailable())
        GTEST_SKIP() << "LibreOffice Writer with python3-uno is not installed";
    const QString doc = files.filePath(QStringLiteral("Fees letter.odt"));
    WriteMasterDocument(doc, QStringLiteral("Dear <First Name> <Surname>, your fees are due."));
    const QString merged = files.filePath(QStringLiteral("Fees letter - merged.odt"));
    const auto failure = [&](const QString &data, const report::ExportOptions &o) {
        dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
        try {
            MailMerge(doc, data, o, std::nullopt, waitWindow);
        } catch (const EPYCException &e) {
            return e.message();
        }
        return QStringLiteral("(no error)");
    };

    const QString empty = files.filePath(QStringLiteral("Nobody.txt"));
    test::writeFile(empty, QStringLiteral("First Name\tSurname\n"));
    EXPECT_EQ(failure(empty, WrittenAs(report::efTabText)),
              "The mail merge between " + doc + " and " + empty +
                  " failed: Nobody.txt holds no records to merge, only its heading line.");

    // Read as it was written: a tab-separated file names its columns, one read with commas would not.
    const QString members = files.filePath(QStringLiteral("Members.txt"));
    test::writeFile(members, QStringLiteral("\"First Name\"\t\"Surname\"\n\"Anna\"\t\"Archer\"\n\"Bob\"\t\"Brown, Jr\"\n"));
    const QString wrong = failure(members, WrittenAs(report::efCsv));
    EXPECT_TRUE(wrong.contains("Members.txt has no column \"First Name\", \"Surname\" for the master document's "
                               "merge fields"))
        << wrong.toStdString();
    EXPECT_FALSE(QFile::exists(merged));

    // A master without merge fields would give the same letter for everyone.
    const QString plain = files.filePath(QStringLiteral("Plain letter.txt"));
    test::writeFile(plain, QStringLiteral("Dear member, your fees are due.\n"));
    dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
    try {
        MailMerge(plain, members, WrittenAs(report::efTabSeparated), std::nullopt, waitWindow);
        ADD_FAILURE() << "merged";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().endsWith("The master document Plain letter.txt holds no merge fields: every letter "
                                         "would be the same."))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("Plain letter - merged.odt"))));

    windows.cancelAfter = 3;
    dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
    EXPECT_FALSE(MailMerge(doc, members, WrittenAs(report::efTabSeparated), std::nullopt, waitWindow));
    EXPECT_FALSE(QFile::exists(merged));
    EXPECT_EQ(windows.lines.mid(windows.lines.size() - 3), (QStringList{"Mail merge in the word processor, please wait..", "Members.txt",
                                          "into Fees letter.odt"}));

    windows.cancelAfter = -1;
    dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
    ASSERT_TRUE(MailMerge(doc, members, WrittenAs(report::efTabSeparated), std::nullopt, waitWindow));
    EXPECT_EQ(LastMergedDocument, merged);
    // The master keeps its merge fields for the next run of the same files.
    dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
    ASSERT_TRUE(MailMerge(doc, members, WrittenAs(report::efTabSeparated), std::nullopt, waitWindow));
    EXPECT_EQ(LastMergedDocument, files.filePath(QStringLiteral("Fees letter - merged (2).odt")));
    for (const QString &document : {merged, LastMergedDocument}) {
        const QString text = DocumentText(document);
        for (const char *letter : {"Dear Anna Archer, your fees are due.", "Dear Bob Brown, Jr, your fees are due."})
            EXPECT_TRUE(text.contains(QString::fromUtf8(letter))) << letter << "\n" << text.toStdString();
    }
    EXPECT_EQ(dialogs.pending(), 0);
}

// A master of either kind, a Word document (whose merge fields come without
// a data source) or an OpenDocument text, merges every record, of a data file
// of a plain name and of one whose name holds a double quote; the master's
// bytes stay as they were through both merges, and each merged document opens
// in the desktop's program for it.
TEST_F(Merge, WordAndOpenDocumentMastersMergeEveryRecordAndStayAsTheyWere)
{
    if (!office::OfficeMergeAvailable())
        GTEST_SKIP() << "LibreOffice Writer with python3-uno is not installed";
    // The same records under two names: a plain one, and one the office's SQL cannot take as it is.
    const QStringList data{files.filePath(QStringLiteral("Members.csv")),
                           files.filePath(QStringLiteral("Members \"Seniors\".csv"))};
    QString records = QStringLiteral("First Name,Surname,Address\n");
    QStringList letters;
    for (int i = 1; i <= 40; ++i) {
        records += QStringLiteral("\"Member%1\",\"Surname%1\",\"%1 Main Street, Riverbend\"\n").arg(i);
        letters << QStringLiteral("Dear Member%1 Surname%1 of %1 Main Street, Riverbend, your fees are due.").arg(i);
    }
    for (const QString &file : data)
        test::writeFile(file, records);
    const QString text = QStringLiteral("Dear <First Name> <Surname> of <Address>, your fees are due.");
    const QString word = files.filePath(QStringLiteral("Fees letter.docx"));
    WriteWordMaster(word, text);
    const QString open = files.filePath(QStringLiteral("Fees notice.odt"));
    WriteMasterDocument(open, text);
    for (const QString &master : {word, open}) {
        SCOPED_TRACE(master.toStdString());
        const QByteArray bytes = FileBytes(master);
        const QString base = QFileInfo(master).completeBaseName();
        for (int run = 0; run < 2; ++run) {
            const QString merged = files.filePath(base + (run == 0 ? " - merged.odt" : " - merged (2).odt"));
            opened.clear();
            dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
            ASSERT_TRUE(MailMerge(master, data[run], WrittenAs(report::efCsv), std::nullopt, waitWindow));
            EXPECT_EQ(LastMergedDocument, merged);
            EXPECT_EQ(opened, QStringList{merged});
            const QString words = DocumentWords(merged);
            EXPECT_EQ(words.count(QStringLiteral("your fees are due")), 40) << words.toStdString();
            for (const QString &letter : letters)
                EXPECT_TRUE(words.contains(letter)) << letter.toStdString();
            EXPECT_EQ(FileBytes(master), bytes);
        }
    }
    EXPECT_EQ(dialogs.pending(), 0);
}

// Values written without a text delimiter: one holding the separator or a
// line break would split its record (a letter of its own, every field after
// it wrong); such a merge is refused before anything is asked, naming the
// record, the column and the value. Enclosed, the same values merge.
TEST_F(Merge, BareValuesThatSplitTheirRecordAreRefused)
{
    prepare();
    report::Report &r = *crpe.Report();
    const QString doc = files.filePath(QStringLiteral("Fixture letter.odt"));
    WriteMasterDocument(doc, QStringLiteral("Match <Match> is played at the ground of <Home Team>."));
    const int team = row(QStringLiteral("select first 1 TEAM_1 from MATCHES order by MATCH_ID")).value(0).toInt();
    struct Case {
        int format;
        QString separator, delimiter, name, named; // the team's name, and what the refusal names
    };
    const Case cases[] = {
        {report::efCharSeparated, QStringLiteral(";"), QStringLiteral(" "), QStringLiteral("North; South"),
         QStringLiteral("its record 1 has \"North; South\" as \"Home Team\", which holds \";\", the separator.")},
        {report::efTabText, QStringLiteral("\t"), QString(), QStringLiteral("Riverbend\nUnited"),
         QStringLiteral("its record 1 has \"Riverbend\u23CEUnited\" as \"Home Team\", which holds a line break.")},
        {report::efCharSeparated, QStringLiteral(","), QString(), QStringLiteral("East,\nWest"),
         QStringLiteral("its record 1 has \"East,\u23CEWest\" as \"Home Team\", which holds \",\", the separator.")},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        exec(QStringLiteral("update TEAMS set NAME = :Name where TEAM_ID = :Team"), {c.name, team});
        report::ExportOptions &o = r.exportOptions();
        o = WrittenAs(c.format, c.separator, c.delimiter);
        o.destinationType = report::edDiskFile;
        o.diskFileName = files.filePath(QStringLiteral("Fixtures %1.txt").arg(++n));
        r.exportReport();
        dialogs.clear();
        try {
            MailMerge(doc, o.diskFileName, o, r.splitValue(), waitWindow);
            ADD_FAILURE() << "not refused";
        } catch (const EPYCException &e) {
            EXPECT_TRUE(e.message().startsWith(o.diskFileName + " cannot be merged: " + c.named))
                << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("does not read back whole. Export it with a text delimiter"))
                << e.message().toStdString();
        }
        EXPECT_TRUE(dialogs.asked().isEmpty());
        EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("Fixture letter - merged.odt"))));

        // Enclosed in a delimiter the value reads back whole: the merge is offered.
        o.stringDelimiter = QStringLiteral("'");
        o.formatType = report::efCharSeparated;
        o.fieldSeparator = c.separator;
        r.exportReport();
        dialogs.answer(ui::Button::No, QStringLiteral("mail merge"));
        EXPECT_FALSE(MailMerge(doc, o.diskFileName, o, r.splitValue(), waitWindow));
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

// Every export of bare values (no text delimiter), whatever its separator,
// refuses the merge of a value that holds a line break, a carriage return or
// the separator, found where the export wrote it: also when the line the
// break leaves has as many values as the heading line (a two-line address,
// "12 High St" then "Springfield, VIC", under "Name,Address,Mobile"), when a
// lone carriage return or a break ending the value leaves no line of another
// count, and when a heading holds the separator. Nothing is asked, nothing
// written; the same values enclosed in a delimiter are offered for the merge.
TEST_F(Merge, EveryBareExportRefusesAValueThatBreaksItsRecord)
{
    const QString doc = files.filePath(QStringLiteral("Member letter.odt"));
    WriteMasterDocument(doc, QStringLiteral("Dear <Name> of <Address>, we will call you on <Mobile>."));
    const int record = row(QStringLiteral("select count(*) from PLAYRAW where PLAYER_ID > 0 and PLAYER_ID <= 2"))
                           .value(0).toInt();
    struct Layout {
        int format;
        QString separator, delimiter, named; // named: how the refusal names the separator
    };
    const Layout layouts[] = {
        {report::efTabText, QStringLiteral("\t"), QString(), QStringLiteral("the tab")},
        {report::efCharSeparated, QStringLiteral(","), QString(), QStringLiteral("\",\"")},
        {report::efCharSeparated, QStringLiteral(";"), QStringLiteral(" "), QStringLiteral("\";\"")},
        {report::efCharSeparated, QStringLiteral("|"), QString(), QStringLiteral("\"|\"")},
    };
    struct Case {
        QString address, heading; // %1: the separator
        bool inHeading;           // the heading holds it, not the record
        QString shown;            // the value as the refusal shows it
        QString holds;            // %1: how the refusal names the separator
        bool sameCount;           // the line the break leaves has the heading line's count
    };
    const Case cases[] = {
        {QStringLiteral("12 High St\nSpringfield%1 VIC"), QStringLiteral("Address"), false,
         QStringLiteral("12 High St\u23CESpringfield%1 VIC"), QStringLiteral("a line break"), true},
        {QStringLiteral("12 High St\rSpringfield"), QStringLiteral("Address"), false,
         QStringLiteral("12 High St\u23CESpringfield"), QStringLiteral("a carriage return"), false},
        {QStringLiteral("12 High St\r\nSpringfield%1 VIC"), QStringLiteral("Address"), false,
         QStringLiteral("12 High St\u23CESpringfield%1 VIC"), QStringLiteral("a carriage return"), true},
        {QStringLiteral("12 High St\n"), QStringLiteral("Address"), false, QStringLiteral("12 High St\u23CE"),
         QStringLiteral("a line break"), false},
        {QStringLiteral("Unit 4%1 12 High St"), QStringLiteral("Address"), false, QStringLiteral("Unit 4%1 12 High St"),
         QStringLiteral("%1, the separator"), false},
        {QStringLiteral("12 High St"), QStringLiteral("Street%1 Town"), true, QStringLiteral("Street%1 Town"),
         QStringLiteral("%1, the separator"), false},
    };
    int n = 0;
    for (const Layout &l : layouts) {
        const auto fill = [&l](QString text) { return text.replace(QStringLiteral("%1"), l.separator); };
        for (const Case &c : cases) {
            const QString address = fill(c.address);
            SCOPED_TRACE(QStringLiteral("%1 \"%2\": %3 under %4")
                             .arg(report::exportFormatName(l.format), l.separator, address, fill(c.heading))
                             .toStdString());
            exec(QStringLiteral("update PLAYRAW set ADDRESS_1 = :Address where PLAYER_ID = 2"), {address});
            prepareMemberLetters(fill(c.heading));
            const report::ExportOptions &o = exportAs(l.format, l.separator, l.delimiter,
                                                      files.filePath(QStringLiteral("Members %1.txt").arg(++n)));
            if (c.sameCount) {
                // The old count of values per line would have let it pass.
                const QStringList lines = test::readFile(o.diskFileName).split(u'\n');
                ASSERT_GT(lines.size(), record + 1);
                EXPECT_EQ(lines[record + 1].split(l.separator).size(), lines[0].split(l.separator).size())
                    << lines[record + 1].toStdString();
            }
            const QString where = c.inHeading ? "its heading line names the column \"" + fill(c.shown) + u'"'
                                              : QStringLiteral("its record %1 has \"").arg(record) + fill(c.shown) +
                                                    QStringLiteral("\" as \"Address\"");
            const QString holds = QString(c.holds).replace(QStringLiteral("%1"), l.named);
            dialogs.clear();
            try {
                MailMerge(doc, o.diskFileName, o, crpe.Report()->splitValue());
                ADD_FAILURE() << "not refused";
            } catch (const EPYCException &e) {
                EXPECT_EQ(e.message(),
                          o.diskFileName + " cannot be merged: " + where + ", which holds " + holds +
                              ". The report's export writes its values without a text delimiter, so a value holding " +
                              l.named + ", a line break or a carriage return does not read back whole. Export it "
                              "with a text delimiter (\"" + report::exportFormatName(report::efCsv) + "\", \"" +
                              report::exportFormatName(report::efTabSeparated) + "\", or \"" +
                              report::exportFormatName(report::efCharSeparated) + "\" with a delimiter).");
            }
            EXPECT_TRUE(dialogs.asked().isEmpty());
            EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("Member letter - merged.odt"))));

            // Enclosed, the same values read back whole: the merge is offered.
            const report::ExportOptions &enclosed =
                exportAs(report::efCharSeparated, l.separator, QStringLiteral("\""), o.diskFileName);
            EXPECT_FALSE(crpe.Report()->splitValue().has_value());
            dialogs.answer(ui::Button::No, QStringLiteral("mail merge"));
            EXPECT_FALSE(MailMerge(doc, enclosed.diskFileName, enclosed, crpe.Report()->splitValue()));
            EXPECT_EQ(dialogs.pending(), 0);
        }
    }
}

// Every value is merged as text, as the export wrote it: mobile numbers of
// bare digits keep their leading zeros (and a "12.50" its last), and an
// address its double quotes, in every letter of every export of separated
// values, with a text delimiter or without one; the letters are read back by
// Python's own zip and XML readers.
TEST_F(Merge, EveryLetterKeepsTheValuesAsTheExportWroteThem)
{
    if (!office::OfficeMergeAvailable())
        GTEST_SKIP() << "LibreOffice Writer with python3-uno is not installed";
    const QStringList mobiles{QStringLiteral("0400001016"), QStringLiteral("0000007112"), QStringLiteral("007"),
                              QStringLiteral("12.50")};
    QStringList letters;
    for (const QVariantList &v :
         test::rows(module.MainFIBDatabase,
                    QStringLiteral("select PLAYER_ID, FIRST_NAME from PLAYRAW where PLAYER_ID > 0 order by PLAYER_ID"))) {
        const QString mobile = mobiles[letters.size() % mobiles.size()];
        exec(QStringLiteral("update PLAYRAW set ADDRESS_1 = :A, MOBILE = :M where PLAYER_ID = :Id"),
             {QStringLiteral("\"The Elms\" %1 Main Street").arg(v[0].toInt()), mobile, v[0]});
        letters << QStringLiteral("Dear %1 of \"The Elms\" %2 Main Street, we will call you on %3.")
                       .arg(v[1].toString())
                       .arg(v[0].toInt())
                       .arg(mobile);
    }
    ASSERT_GE(letters.size(), mobiles.size());
    prepareMemberLetters();
    const QString doc = files.filePath(QStringLiteral("Member letter.odt"));
    WriteMasterDocument(doc, QStringLiteral("Dear <Name> of <Address>, we will call you on <Mobile>."));
    struct Layout {
        int format;
        QString separator, delimiter;
    };
    const Layout layouts[] = {
        {report::efTabText, QStringLiteral("\t"), QString()},
        {report::efCharSeparated, QStringLiteral(","), QString()},
        {report::efCharSeparated, QStringLiteral(";"), QStringLiteral(" ")},
        {report::efCharSeparated, QStringLiteral("|"), QString()},
        {report::efCsv, QStringLiteral(","), QStringLiteral("\"")},
        {report::efTabSeparated, QStringLiteral("\t"), QStringLiteral("\"")},
    };
    int n = 0;
    for (const Layout &l : layouts) {
        SCOPED_TRACE(QStringLiteral("%1 \"%2\" \"%3\"")
                         .arg(report::exportFormatName(l.format), l.separator, l.delimiter)
                         .toStdString());
        const report::ExportOptions &o =
            exportAs(l.format, l.separator, l.delimiter, files.filePath(QStringLiteral("Members %1.txt").arg(++n)));
        // The data file holds the zeros.
        EXPECT_TRUE(test::readFile(o.diskFileName).contains(l.separator + l.delimiter.trimmed() + "0400001016"));
        dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
        ASSERT_TRUE(MailMerge(doc, o.diskFileName, o, crpe.Report()->splitValue()));
        const QStringList paragraphs = ParagraphsReadByPython(LastMergedDocument);
        EXPECT_EQ(paragraphs.filter(QStringLiteral("we will call you on")).size(), letters.size())
            << paragraphs.join(u'\n').toStdString();
        for (const QString &letter : letters)
            EXPECT_TRUE(paragraphs.contains(letter)) << letter.toStdString() << "\n"
                                                     << paragraphs.join(u'\n').toStdString();
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

// After a merge the user learns that it is done, how many letters it wrote
// and where they are, whatever the desktop does with the merged document: it
// shows it, it has no program for it, or its own opener starts and then
// fails (then the user also learns that the document could not be shown).
TEST_F(Merge, TheUserIsAlwaysToldTheMergeIsDoneAndWhere)
{
    if (!office::OfficeMergeAvailable())
        GTEST_SKIP() << "LibreOffice Writer with python3-uno is not installed";
    const int members = row(QStringLiteral("select count(*) from PLAYRAW where PLAYER_ID > 0")).value(0).toInt();
    prepareMemberLetters();
    const QString doc = files.filePath(QStringLiteral("Member letter.odt"));
    WriteMasterDocument(doc, QStringLiteral("Dear <Name>, your fees are due."));
    const report::ExportOptions &o =
        exportAs(report::efTabText, QStringLiteral("\t"), QString(), files.filePath(QStringLiteral("Members.txt")));
    struct Case {
        const char *what;
        bool viewer;          // the test's opener: whether the desktop shows it
        const char *desktop;  // else the desktop's own opener (a script of the test) does this
        const char *merged;
        bool shown;
    } cases[] = {
        {"shown", true, nullptr, "Member letter - merged.odt", true},
        {"no viewer", false, nullptr, "Member letter - merged (2).odt", false},
        {"the desktop's opener fails after it started", false, "sleep 0.3\nexit 4", "Member letter - merged (3).odt",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        viewer = c.viewer;
        opened.clear();
        std::optional<test::FakeDesktopOpener> desktop;
        sys::UrlOpener mine;
        if (c.desktop) {
            desktop.emplace(QString::fromUtf8(c.desktop));
            mine = sys::setUrlOpener({});
        }
        dialogs.clear();
        dialogs.answer(ui::Button::Yes, QStringLiteral("mail merge"));
        ASSERT_TRUE(MailMerge(doc, o.diskFileName, o, crpe.Report()->splitValue()));
        if (c.desktop)
            sys::setUrlOpener(mine);
        const QString merged = files.filePath(QString::fromUtf8(c.merged));
        EXPECT_EQ(LastMergedDocument, merged);
        if (!c.desktop) {
            EXPECT_EQ(opened, QStringList{merged});
        }
        ASSERT_EQ(dialogs.asked().size(), 2);
        const QString done = QStringLiteral("The mail merge is done: %1 letters are in %2.").arg(members).arg(merged);
        EXPECT_EQ(dialogs.asked().last().text,
                  c.shown ? done
                          : done + QStringLiteral("\n\nThe merged document could not be shown. You do not appear to "
                                                  "have a viewer configured for this type of file."));
        EXPECT_EQ(dialogs.asked().last().icon, c.shown ? ui::Icon::Information : ui::Icon::Warning);
        EXPECT_EQ(ParagraphsReadByPython(merged).filter(QStringLiteral("your fees are due")).size(), members);
    }
}

// A master whose merged document's name ("<master> - merged.odt") would be
// longer than the file system takes (255 bytes, counted in bytes, not
// characters) is refused in words before anything is asked or started.
TEST_F(Merge, AMergedNameTooLongForTheFileSystemIsRefusedBeforeWriterRuns)
{
    if (!office::OfficeMergeAvailable())
        GTEST_SKIP() << "the check is made where Writer would run; LibreOffice Writer with python3-uno is not installed";
    struct Case {
        QString base;
        int bytes; // of the merged document's name; 0: accepted
    } cases[] = {
        {QString(242, u'a'), 0},
        {QString(243, u'a'), 256},
        {QString(245, u'a'), 258},
        {QString(122, u'é'), 257},
        {QString(121, u'é'), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        const QString master = files.filePath(c.base + QStringLiteral(".odt"));
        const QString name = c.base + QStringLiteral(" - merged.odt");
        QString refused;
        try {
            CheckMergedDocumentName(master);
        } catch (const EPYCException &e) {
            refused = e.message();
        }
        EXPECT_EQ(refused, c.bytes == 0 ? QString()
                                        : QStringLiteral("The merged letters cannot be written beside %1: their file "
                                                         "name \"%2\" would be %3 bytes long, and the file system of "
                                                         "that folder takes names of up to 255 bytes. Give the master "
                                                         "document a name of up to 242 bytes before its extension.")
                                              .arg(master, name)
                                              .arg(c.bytes));
    }
    // The merge itself refuses it before its question.
    prepare();
    report::Report &r = *crpe.Report();
    const QString master = files.filePath(QString(245, u'a') + QStringLiteral(".odt"));
    const QString written = files.filePath(QStringLiteral("letter.odt")); // a long name leaves no room for a temporary one
    WriteMasterDocument(written, QStringLiteral("Match <Match> is played at the ground of <Home Team>."));
    ASSERT_TRUE(QFile::rename(written, master));
    report::ExportOptions &o = r.exportOptions();
    o = WrittenAs(report::efCsv, QStringLiteral(","), QStringLiteral("\""));
    o.destinationType = report::edDiskFile;
    o.diskFileName = files.filePath(QStringLiteral("Fixtures.csv"));
    r.exportReport();
    dialogs.clear();
    EXPECT_THROW(MailMerge(master, o.diskFileName, o, r.splitValue(), waitWindow), EPYCException);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(windows.shown, 0) << "no wait window: Writer never started";
    EXPECT_EQ(QDir(files.path()).entryList({QStringLiteral("*merged*")}), QStringList());
}

TEST_F(Support, MenuReportListAndTribunalReport)
{
    exec(QStringLiteral("insert into REPORTS (REPORT_ID, FILENAME, SHOWONMENU) values (1, 'A.rpt', 'T')"));
    exec(QStringLiteral("insert into REPORTS (REPORT_ID, FILENAME, SHOWONMENU) values (2, 'B.rpt', 'F')"));
    db::inAction(MaindataModule().MainFIBDatabase, [](db::Transaction &tr) { SaveMenuReportList(tr); });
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
