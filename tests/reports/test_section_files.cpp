// Data-section files: each column kind as written on a German workstation,
// an empty query with its progress, the failure that keeps the file, and
// the appending of sections and lines.
#include "RunFixture.h"

#include "reports/SectionFiles.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <QFile>
#include <QLocale>

using namespace pennant;
using namespace pennant::testing;

namespace {

// Yields an empty array for an empty file and also for one that cannot be opened, so a missing
// file shows up as a failed comparison. The file is read without text translation, which lets the
// tests check the CR LF endings byte for byte.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps the calls in the order they come, so a test can check how many there were as well as their
// percentages and words.
struct Recorder : reports::SectionProgress {
    QList<QPair<int, QString>> shown;
    void show(int percent, const QString &text) override { shown.append({percent, text}); }
};

class SectionFilesTest : public RunTest {
public:
    // The current default locale is copied in the initialiser, before the body replaces it; taken
    // later, the copy would be German too. German writes 1.5 as "1,5", so a value formatted
    // through the default locale would fail the comparisons below.
    SectionFilesTest() : savedLocale(QLocale()) { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
    // The default locale belongs to the whole process, so it is put back for the tests that run
    // after this one.
    ~SectionFilesTest() override { QLocale::setDefault(savedLocale); }

    // Exports to the same section.txt at each call and hands back its bytes, so one test can run
    // many queries in turn. The trailing underscore is there because export is a C++ keyword.
    QByteArray export_(const QString &sql, const QString &section = {}, const QString &header = {},
                       const QString &dateFormat = QStringLiteral("yyyy-mm-dd"),
                       reports::SectionProgress *progress = nullptr)
    {
        const QString file = files.filePath("section.txt");
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning QByteArray does not allow.
        EXPECT_TRUE(reports::ExportSectionFile(module.MainFIBDatabase, sql, file, section, u'\t', dateFormat, header,
                                               progress, QStringLiteral("\"")));
        return contents(file);
    }
    QLocale savedLocale;
};

TEST_F(SectionFilesTest, EachColumnKindIsWrittenTheSameOnAnyLocale)
{
    // The column's alias decides how a Double is written. Under STAT20 the fraction becomes
    // sixtieths: 7.25 is 7 and 0.25 * 60 = 15, so "7:15". Under the names ending in an underscore
    // and a digit, that digit matches the decimals expected: 1.5 as STAT3_2 gives "1.50". The
    // exact half 2.5 is expected as "2", while 2.6 goes up to "3".
    struct Case {
        const char *select;  // one column from rdb$database
        const char *written;
    } cases[] = {
        {"Cast(7.25 as Double Precision) as STAT20", "7:15"},
        {"Cast(12.5 as Double Precision) as STAT20", "12:30"},
        {"Cast(null as Double Precision) as STAT20", "0:00"},
        {"Cast(1.5 as Double Precision) as STAT3_2", "1.50"},
        {"Cast(62.345 as Double Precision) as LADDERPercentage_1", "62.3"},
        {"Cast(2.6 as Double Precision) as STAT4_0", "3"},
        {"Cast(2.5 as Double Precision) as STAT4_0", "2"},
        {"Cast(null as Double Precision) as STAT5__2", "0.00"},
        {"Cast(0.125 as Double Precision) as RATE", "0.125"},
        {"Cast(12.50 as Numeric(9,2)) as FEE", "12.5"},
        {"Cast(null as Double Precision) as RATE", ""},
        {"Cast(null as Time) as MATCH_TIME", "TBA"},
        {"Cast('00:00' as Time) as MATCH_TIME", "TBA"},
        {"Cast('19:30:15' as Time) as MATCH_TIME", "19:30"},
        {"Cast('07:05' as Time) as START_TIME", "07:05"},
        {"Cast('2011-03-14' as Date) as MATCHDATE", "2011-03-14"},
        {"Cast('2011-03-14 10:05:09' as Timestamp) as ENTERED", "2011-03-14 10:05:09"},
        {"Cast(null as Date) as MATCHDATE", ""},
        {"Cast(42 as Integer) as ID", "42"},
        {"Cast(null as BigInt) as ID", ""},
        {"Cast('a' || ascii_char(9) || 'b' as Varchar(10)) as NAME", "\"a b\""},
        {"Cast(null as Varchar(10)) as NAME", "\"\""},
        {"Cast('one' || ascii_char(13) || ascii_char(10) || 'two' || ascii_char(9) as Blob sub_type text) as NOTES",
         "one<BR>two "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.select);
        // With neither section nor header given, the file is expected to hold the value and its
        // line ending, without marker lines.
        EXPECT_EQ(export_(QStringLiteral("Select %1 from rdb$database").arg(QString::fromLatin1(c.select))),
                  QByteArray(c.written) + "\r\n");
    }

    // LASTUPDATED in UTC, the date format's separators as given.
    const QDateTime local(QDate(2011, 3, 14), QTime(10, 5));
    // The expected text is worked out from the same local time, so the test holds in any time
    // zone. At eleven hours ahead of UTC, 10:05 on the 14th becomes 20110313230500, a day earlier.
    EXPECT_EQ(export_("Select Cast('2011-03-14 10:05:00' as Timestamp) as LASTUPDATED from rdb$database"),
              local.toUTC().toString("yyyyMMddhhmmss").toUtf8() + "\r\n");
    // The fourth of March tells day and month apart, since a swap would give 03/04/2011. Here mm
    // stands for the month, unlike in Qt's own formats, where it means minutes.
    EXPECT_EQ(export_("Select Cast('2011-03-04' as Date) as D from rdb$database", {}, {}, "dd/mm/yyyy"),
              "04/03/2011\r\n");

    // Columns joined by TAB, UTF-8 without a byte-order mark, markers and header.
    EXPECT_EQ(export_("Select 1 as ID, 'Zo\xC3\xAB' as NAME from rdb$database", "TEAMS", "ID\tNAME"),
              "###TEAMS_START###\r\nID\tNAME\r\n1\t\"Zo\xC3\xAB\"\r\n###TEAMS_END###\r\n");
}

TEST_F(SectionFilesTest, ProgressAnEmptyQueryAndAFailure)
{
    Recorder none;
    // The condition 1=0 gives a result with columns but no rows; markers and header are still
    // written around nothing.
    EXPECT_EQ(export_("Select 1 as ID from rdb$database where 1=0", "GAMES", "ID", "yyyy-mm-dd", &none),
              "###GAMES_START###\r\nID\r\n###GAMES_END###\r\n");
    ASSERT_EQ(none.shown.size(), 1);
    // No rows means no share to work out, so a single call goes straight to 100 with the count 0.
    EXPECT_EQ(none.shown[0], qMakePair(100, QStringLiteral("  0 records")));

    Recorder three;
    // The union is wrapped as r so that its three rows come out under one column named ID.
    export_("Select r.ID from (Select 1 as ID from rdb$database union all Select 2 from rdb$database union all "
            "Select 3 from rdb$database) r",
            "X", {}, "yyyy-mm-dd", &three);
    ASSERT_EQ(three.shown.size(), 3);
    // One call per record: the first of three is 100 / 3 = 33.3, shown as 33.
    EXPECT_EQ(three.shown[0], qMakePair(33, QStringLiteral("  33 % (1 of 3 records)")));
    EXPECT_EQ(three.shown[2], qMakePair(100, QStringLiteral("  100 % (3 of 3 records)")));

    // A bad query raises, showing nothing, and leaves the file as it was; the
    // window's command shows its words.
    const QString file = files.filePath("kept.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // Kept as a lambda because the same failure is run twice, first bare and then through
    // RunCommand.
    const auto badQuery = [&] {
        (void)reports::ExportSectionFile(module.MainFIBDatabase, "Select Nothing from NoSuchTable", file, "ROLES",
                                         u'\t', "yyyy-mm-dd", {}, nullptr, "\"");
    };
    // Run bare, the exception reaches the caller and no box is shown; it is RunCommand below that
    // turns it into a false result and one error box.
    EXPECT_THROW(badQuery(), EPYCException);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_FALSE(RunCommand(QStringLiteral("exporting"), badQuery));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked()[0].text.startsWith(
        "An error has occurred during export of section ROLES. The error message is "));
    EXPECT_EQ(dialogs.asked()[0].icon, ui::Icon::Error);
    // Checked after both failed runs, so neither may have emptied or replaced the file.
    EXPECT_EQ(contents(file), "old");

    // A file that cannot be created reaches the caller.
    EXPECT_THROW(reports::ExportSectionFile(module.MainFIBDatabase, "Select 1 from rdb$database",
                                            files.filePath("no/such/folder/x.txt"), "X", u'\t', "yyyy-mm-dd", {},
                                            nullptr, "\""),
                 std::runtime_error);
}

TEST_F(SectionFilesTest, AppendTextToFileModes)
{
    const QString target = files.filePath("upload.txt");
    const QString part = files.filePath("part.txt");
    {
        QFile f(part);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The part ends with a CR LF of its own, which matters for the empty line expected after
        // it.
        f.write("###A_START###\r\n1\r\n###A_END###\r\n");
    }
    // The target does not exist yet, so this first append also has to create it.
    reports::AppendTextToFile(target, "###HEADER###", "line");
    reports::AppendTextToFile(target, part, "file");
    reports::AppendTextToFile(target, "###LOG_END###", "line");
    // Appending the part adds a CR LF to the one it ends with, which leaves an empty line before
    // the closing marker. That marker is itself followed by an empty line, while the header is
    // not.
    EXPECT_EQ(contents(target), "###HEADER###\r\n###A_START###\r\n1\r\n###A_END###\r\n\r\n###LOG_END###\r\n\r\n");
    // "FILE" is not the file mode: the name is appended as a line.
    reports::AppendTextToFile(target, part, "FILE");
    // Only the end is compared, because the earlier sections stay in front of the new line.
    EXPECT_TRUE(contents(target).endsWith(part.toUtf8() + "\r\n"));
    EXPECT_THROW(reports::AppendTextToFile(target, files.filePath("missing.txt"), "file"), std::runtime_error);
}

} // namespace
