/*
 * Pins down the exact strings, dates and yes/no answers that the update download's helper
 * functions give. The tests share no state, so they can run in any order, and only the manifest
 * date test touches the disk. Most expectations are literal texts, so a changed space, comma or
 * line end fails a test. Where one helper's output feeds another, as with a config section whose
 * lines are then mapped to paths, the test chains them the same way.
 */
#include "maintenance/UpdateDownloadFormat.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pennant::maintenance;

// The unit changes at 1,000,000 bytes, but the divisors are 1024 and 1024 * 1024. So 999999 / 1024
// gives 976.6 KB with one decimal, while 1000000 / 1048576 gives 0.95 MB with two.
TEST(UpdateDownloadFormat, TotalSizeSummary)
{
    struct Case
    {
        qint64 bytes;
        const char *text;
    } cases[] = {
        {0, "0.0 KB"},          {1024, "1.0 KB"},         {999999, "976.6 KB"},       {1000000, "0.95 MB"},
        {1048576, "1.00 MB"},   {52428800, "50.00 MB"},   {3000000000LL, "2861.02 MB"}, // past 32 bits
    };
    for (const Case &c : cases)
        EXPECT_EQ(formatTotalSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
}

TEST(UpdateDownloadFormat, UpdatesFoundQuestion)
{
    // One file and several files have different wordings, not just a different noun, so both are
    // compared in full.
    EXPECT_EQ(updatesFoundQuestion("current release", 1, 999999),
              "current release updates found. 1 file needs updating.\nThe total file size is 976.6 KB\nDo you want to upgrade now?");
    EXPECT_EQ(updatesFoundQuestion("current release", 3, 1000000),
              "current release Updates found:. 3 files need updating.\nThe total file size is 0.95 MB\nDo you want to upgrade now?");
    // Without a size the sentence about it goes but its line break stays, which leaves a blank
    // line before the question.
    EXPECT_EQ(updatesFoundQuestion("development code", 2, std::nullopt),
              "development code Updates found:. 2 files need updating.\n\nDo you want to upgrade now?");
}

// A file is needed when the manifest date is strictly later than its last write; a date alone means midnight.
TEST(UpdateDownloadFormat, ManifestDatesAgainstInstalledFiles)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/file.dll";
    struct Case
    {
        // Day comes first: 05/03/2010 is 5 March.
        const char *manifest;
        QDateTime written;
        bool newer;
    } cases[] = {
        {"05/03/2010", QDateTime(QDate(2010, 3, 4), QTime(12, 0)), true},
        {"05/03/2010", QDateTime(QDate(2010, 3, 5), QTime(10, 0)), false},
        {"05/03/2010", QDateTime(QDate(2010, 3, 5), QTime(0, 0)), false},
        {"05/03/2010 10:30", QDateTime(QDate(2010, 3, 5), QTime(10, 0)), true},
        {"05/03/2010 10:00:00", QDateTime(QDate(2010, 3, 5), QTime(10, 0)), false},
        {"5/3/2010 2:15 PM", QDateTime(QDate(2010, 3, 5), QTime(14, 0)), true},
        {"5/3/2010 12:15 AM", QDateTime(QDate(2010, 3, 5), QTime(0, 30)), false},
        {"06/03/2010", QDateTime(QDate(2010, 3, 5), QTime(23, 59)), true},
        {"01/01/2030", QDateTime::currentDateTime(), true},
    };
    for (const Case &c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The time is set while the file is open, as setFileTime requires, and nothing is written
        // afterwards that could move it.
        ASSERT_TRUE(f.setFileTime(c.written, QFileDevice::FileModificationTime));
        f.close();
        const std::optional<QDateTime> when = parseManifestDate(c.manifest);
        ASSERT_TRUE(when.has_value()) << c.manifest;
        EXPECT_EQ(isNewerThanFile(*when, path), c.newer) << c.manifest;
    }
    // The whole text must fit the format: two-digit years, dashes, an hour without minutes, 13:00
    // with PM and trailing characters are all refused, as are days that don't exist.
    for (const char *bad : {"", "31/02/2010", "2010-03-05", "05/03/10", "05-03-2010", "13/13/2010", "05/03/2010 25:00",
                            "05/03/2010 10", "05/03/2010 13:00 PM", "05/03/2010x"})
        EXPECT_FALSE(parseManifestDate(bad).has_value()) << bad;
    EXPECT_EQ(parseManifestDate(" 05/03/2010 10:30:15 "), QDateTime(QDate(2010, 3, 5), QTime(10, 30, 15)));
}

TEST(UpdateDownloadFormat, ManifestAndUpdateListLines)
{
    std::optional<ManifestLine> m = splitManifestLine("A,pennantIB.exe,05/03/2010,pennantib.zip");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->action, "A");
    EXPECT_EQ(m->fileName, "pennantIB.exe");
    EXPECT_EQ(m->date, "05/03/2010");
    EXPECT_EQ(m->archive, "pennantib.zip");
    EXPECT_EQ(m->language, "");
    // The language is cut to two characters, FRA to FR, and a sixth field is ignored.
    m = splitManifestLine("R,ladder.rpt,01/01/2011,lad der.zip,FRA,extra");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->archive, "lad der.zip");
    EXPECT_EQ(m->language, "FR");
    m = splitManifestLine(" A, x.dll ,01/01/2011,x.zip"); // fields are not trimmed
    ASSERT_TRUE(m);
    EXPECT_EQ(m->action, " A");
    EXPECT_EQ(m->fileName, " x.dll ");
    EXPECT_FALSE(splitManifestLine("A,x.dll,01/01/2011").has_value());

    // An empty language is written as two spaces, and parsing below gives back those two spaces,
    // not an empty string.
    EXPECT_EQ(formatUpdateListLine({"A", "helper.dll", "helper.zip", ""}), "A,helper.dll,helper.zip,Update,  \r\n");
    EXPECT_EQ(formatUpdateListLine({"R", "ladder.rpt", "lad der.zip", "FR"}), "R,ladder.rpt,lad der.zip,Update,FR\r\n");
    // The file name may itself hold commas, so it is whatever lies between the first field and the
    // last three.
    const std::optional<UpdateListLine> u = parseUpdateListLine("O0001,/opt/My, App/config.sll,config0001.zip,Update,  \r\n");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->action, "O0001");
    EXPECT_EQ(u->fileName, "/opt/My, App/config.sll");
    EXPECT_EQ(u->archive, "config0001.zip");
    EXPECT_EQ(u->language, "  ");
    EXPECT_FALSE(parseUpdateListLine("A,x,y").has_value());
    // The fourth field has to be Update; another word there rejects the line.
    EXPECT_FALSE(parseUpdateListLine("A,x,y.zip,Keep,  ").has_value());
}

TEST(UpdateDownloadFormat, ClientFilesSection)
{
    const QString block = "<### TITLES\r\nTitle=Club Edition\r\n###>\r\n"
                          "<### files\r\nconfig0001.sll:config.sll\r\nlogo0001.png:images/logo.png\r\nLOGO:wrong.png\r\n"
                          "logo0001.png:Logo.png\r\n###>\r\n";
    // The section name matches in either case, and CRLF line ends come out as a plain newline.
    EXPECT_EQ(configSection(block, "FILES"), "config0001.sll:config.sll\nlogo0001.png:images/logo.png\nLOGO:wrong.png\nlogo0001.png:Logo.png\n");
    EXPECT_EQ(configSection(block, "Titles"), "Title=Club Edition\n");
    EXPECT_EQ(configSection(block, "MISSING"), "");
    EXPECT_EQ(configSection("<### FILES\na:b\n", "FILES"), ""); // no end line

    const QStringList lines = configSection(block, "FILES").split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(mapClientFile(lines, "config0001.sll", "/opt/app/"), "/opt/app/config.sll");
    EXPECT_EQ(mapClientFile(lines, "LOGO0001.PNG", "/opt/app/"), "/opt/app/Logo.png"); // the last line that begins with it
    // A bare prefix matches too: "logo" begins three of the lines, and the last wins even over the
    // line whose key is exactly LOGO.
    EXPECT_EQ(mapClientFile(lines, "logo", "/opt/app/"), "/opt/app/Logo.png");
    EXPECT_FALSE(mapClientFile(lines, "other.sll", "/opt/app/").has_value());
}

// Folder and letter case don't count. The program's name with .exe or no extension passes for
// either language tried; otherwise the extension must begin with the language, so ENU passes for
// EN.
TEST(UpdateDownloadFormat, FilesHandedOverToTheUpdater)
{
    struct Case
    {
        const char *file, *language;
        bool handedOver;
    } cases[] = {
        {"pennantIB.exe", "EN", true},  {"PENNANTIB.EXE", "FR", true}, {"pennantIB.FR", "FR", true},
        {"pennantIB.FR", "EN", false},  {"pennantIB", "EN", true},     {"bin/pennantIB", "EN", true},
        {"pennantIB.dll", "EN", false}, {"helper.exe", "EN", false},   {"pennantIB.ENU", "EN", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isHandedOverFile(c.file, c.language, "pennantIB"), c.handedOver) << c.file << " " << c.language;
}

TEST(UpdateDownloadFormat, ProgressLinesAndDrives)
{
    // The rate is in bytes per second and divided by 1024: 2048 * 1024.5 / 1024 = 2,049.00.
    EXPECT_EQ(downloadRateLine(2048 * 1024.5, 1536000, 2560000),
              "Download rate: 2,049.00 kb/sec (1,500.00 kb of 2,500.00 kb copied)");
    // Seconds become decimal minutes: 90 / 60 = 1.50, not 1:30.
    EXPECT_EQ(timeLeftLine(90, 2, 7), "Estimated time left this file: 1.50.File: 2 of 7");

    EXPECT_EQ(driveRoot("D"), "D:");
    EXPECT_EQ(driveRoot("d:"), "d:");
    EXPECT_EQ(driveRoot("/media/cdrom/"), "/media/cdrom");
    // The second argument picks the folder: 0 is full, 1 is beta.
    EXPECT_EQ(driveSourceFolder("E", 0), "E:/pub/pennantry/updates/full/pyc_v7/");
    EXPECT_EQ(driveSourceFolder("/media/cdrom", 1), "/media/cdrom/pub/pennantry/updates/beta/pyc_v7/");
}

TEST(UpdateDownloadFormat, TextFromOutside)
{
    EXPECT_EQ(decodeText("A,caf\xc3\xa9.rpt"), QString::fromUtf8("A,caf\xc3\xa9.rpt"));
    // A lone E9 byte is not valid UTF-8, so the text is read as one byte per character and still
    // gives é.
    EXPECT_EQ(decodeText("A,caf\xe9.rpt"), QString::fromUtf8("A,caf\xc3\xa9.rpt"));
    // A %s inside an inserted value is left as it is, not filled again.
    EXPECT_EQ(fillPlaces("%s and %s", {"a", "b%s"}), "a and b%s");
}
