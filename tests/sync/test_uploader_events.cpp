// The uploader window's transfer events (progress and the advice on how long
// the service may take), its synchronisation log statement, and the offline
// import of a change file: whole or not at all, its log beside the file.

#include "SyncFixture.h"

#include "core/UploaderSecrets.h"
#include "sync/SyncApply.h"
#include "sync/UploaderEvents.h"
#include "sync/forms/KestrelbyForm.h"

#include <QDir>
#include <QGuiApplication>
#include <QTableWidget>

namespace pennant::testing {
namespace {

using namespace sync;
using ui::Button;

// Feeds the uploader form hand-made byte counts and change files, then reads what it did from the
// status grid, the database, the scripted dialogs and the folder. A transfer test reads a profile,
// clears the grid and calls the function that TransferProgress returns, so no service has to
// answer. The import test queues its dialog answer first and then calls ImportSyncFile. The
// remaining tests check the percentage, log statement, log name and double-click rules. The test
// framework builds a new fixture object for each test, so the stored passwords and the folder are
// set up again every time.
class UploaderEventsTest : public SyncTest
{
public:
    // The base class is already constructed at this point, so conn() can be used. Profiles 1 to 3
    // are the ones the transfer tests read, and without a password their load would report missing
    // credentials.
    UploaderEventsTest()
    {
        for (int id : {1, 2, 3})
            StoreUploaderPassword(conn().database(), id, QStringLiteral("pw"));
    }
    // Every cell text of the status grid, row by row ("column 0|column 1").
    static QStringList rows(const TKestrelbyForm &form)
    {
        QStringList out;
        for (int row = 0; row < form.GridStatus->rowCount(); ++row) {
            const QTableWidgetItem *a = form.GridStatus->item(row, 0), *b = form.GridStatus->item(row, 1);
            // A cell without an item reads as empty text, so a blank line gives "|" and a text in
            // the first column alone ends with the bar.
            out << (a ? a->text() : QString()) + QLatin1Char('|') + (b ? b->text() : QString());
        }
        return out;
    }
    // Returns void because ASSERT_TRUE needs that; a failed open leaves this helper, not the
    // calling test. The file is closed when f goes out of scope, so the bytes are written out
    // before an import reads them.
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    test::TempDir folder;
};

TEST_F(UploaderEventsTest, TheAnswerToTheMembershipUploadBringsAdviceBySize)
{
    struct Case { qint64 bytes; const char *advice; };
    // The sizes sit on both sides of two limits: 999999 against 1000000, and 5999999 against
    // 6000000. The change from the second advice to the third is pinned only to somewhere above
    // 2500000 and no higher than 5999999.
    const Case cases[] = {
        {999999, "This should be less than 10 minutes"},
        {1000000, "This may take 10 to 20 minutes"},
        {2500000, "This may take 10 to 20 minutes"},
        {5999999, "This may take 20 minutes or more"},
        {6000000, "This may take up to an hour"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        TKestrelbyForm form(conn());
        form.ReadProfile(2);
        form.ClearStatus();
        // The line the conversation writes before sending spans both columns until its progress shows.
        form.AddStatusLine(true, false, QStringLiteral("Data uploaded"));
        // One callback serves all three calls below, since the second has to add lines and the
        // third must not. The advice follows from the upload size given here, not from the size of
        // the answer.
        const net::PostProgressCallback progress = form.TransferProgress(c.bytes, SyncStage::Sync);
        progress({c.bytes / 2, c.bytes, 0, 0});
        EXPECT_EQ(1, form.GridStatus->columnSpan(form.GridStatus->rowCount() - 1, 0));
        // Odd sizes also give 50: 999999 / 2 is 499999 in whole numbers, which is 49.99995 percent
        // and rounds up. section() drops the first column and keeps the text after the bar.
        EXPECT_EQ(QString(" %1%  (%2 of %3 bytes)").arg(50).arg(c.bytes / 2).arg(c.bytes), rows(form).last().section('|', 1));
        const int last = form.GridStatus->rowCount() - 1;
        EXPECT_EQ(50, form.GridStatus->item(last, 1)->data(TKestrelbyForm::ProgressPieRole).toInt());
        // Everything is sent and the third number, the bytes received, is no longer zero: this is
        // what starts the advice and the download line.
        progress({c.bytes, c.bytes, 1234, 0});
        const QStringList shown = rows(form);
        // Stops the test before a grid that is too short is sliced for its last seven lines.
        ASSERT_GE(shown.size(), 9);
        EXPECT_EQ(shown.mid(shown.size() - 7),
                  (QStringList{"|", "Please standby while your changes are processed by the online system...|",
                               QString::fromLatin1(c.advice) + "|", "|",
                               "Please wait until this process is complete, even if nothing appears to be happening "
                               "or if " + QGuiApplication::applicationDisplayName() + " appears to stop responding|",
                               "|", "Data Downloaded|1234 bytes"}));
        // Further bytes count on the same line.
        progress({c.bytes, c.bytes, 5678, 0});
        EXPECT_EQ(shown.size(), rows(form).size());
        EXPECT_EQ("Data Downloaded|5678 bytes", rows(form).last());
        // Checks only that the download line carries a pie value, not which one.
        EXPECT_TRUE(form.GridStatus->item(form.GridStatus->rowCount() - 1, 1)
                        ->data(TKestrelbyForm::ProgressPieRole).isValid());
    }
}

// The same two calls, half sent and then all sent with 9 bytes received, are made for each case,
// so differences come from the profile and the stage alone.
TEST_F(UploaderEventsTest, WhatEachProfileShowsOfATransfer)
{
    struct Case { const char *name; int profile; SyncStage stage; QStringList shown; };
    const Case cases[] = {
        // the competition upload shows no transfer
        {"competition upload", 1, SyncStage::Sync, {"|"}},
        // the membership pre stage: the bytes on the last line, no advice
        {"membership pre stage", 2, SyncStage::Pre, {"|9 bytes"}},
        // the online results download: "Data Downloaded" at the start of the answer
        {"online results", 3, SyncStage::Pre, {"| 50%  (20 of 40 bytes)", "Data Downloaded|9 bytes"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TKestrelbyForm form(conn());
        form.ReadProfile(c.profile);
        // Clearing leaves one blank line, which reads "|". The first progress text goes into that
        // line, and the competition upload leaves it as it is.
        form.ClearStatus();
        // The profile is not an argument here, so it must have been read into the form beforehand.
        const net::PostProgressCallback progress = form.TransferProgress(40, c.stage);
        progress({20, 40, 0, 0});
        // For online results the received bytes open a new line, so the 50% text stays and is not
        // replaced by 100%. In the membership pre stage they go into the existing line.
        progress({40, 40, 9, 0});
        EXPECT_EQ(c.shown, rows(form));
    }
}

TEST_F(UploaderEventsTest, PercentagesRoundHalvesToEven)
{
    struct Case { qint64 count, total; int percent; };
    // 1 of 8 is 12.5 and goes down to 12, while 3 of 8 is 37.5 and goes up to 38; likewise 0.5
    // gives 0, and both 1.5 and 2.5 give 2. A total of zero gives 0 instead of a division by zero.
    const Case cases[] = {{1, 8, 12}, {3, 8, 38}, {1, 200, 0}, {3, 200, 2}, {5, 200, 2}, {2, 3, 67}, {7, 0, 0}, {40, 40, 100}};
    for (const Case &c : cases)
        EXPECT_EQ(c.percent, TransferPercent(c.count, c.total)) << c.count << " of " << c.total;
    EXPECT_EQ(" 12%  (125 of 1000 bytes)", SendProgressText(125, 1000));
    EXPECT_EQ("17 bytes", ReceiveProgressText(17));
}

TEST_F(UploaderEventsTest, TheSynchronisationLogInTheInterfaceLanguage)
{
    exec("insert into SyncLog (SyncID, ProfileID, Pre, Sync, Ack, SyncTime) values (1, 2, 'T', 'T', 'F', '2025-05-01 10:00')");
    exec("insert into SyncLog (SyncID, ProfileID, Pre, Sync, Ack, SyncTime) values (2, 2, 'T', 'T', 'T', '2025-05-02 10:00')");
    // Belongs to profile 1, so it would show up as a third row if the PID parameter did not
    // filter.
    exec("insert into SyncLog (SyncID, ProfileID, Pre, Sync, Ack, SyncTime) values (3, 1, 'T', 'F', 'F', '2025-05-03 10:00')");
    struct Case { const char *language; QStringList rows; };
    const Case cases[] = {
        {"FR", {"1 Oui Oui Non", "2 Oui Oui Oui"}},
        {"EN", {"1 Yes Yes No", "2 Yes Yes Yes"}},
        {"ES", {QString::fromUtf8("1 S\u00ed S\u00ed No"), QString::fromUtf8("2 S\u00ed S\u00ed S\u00ed")}},
    };
    for (const Case &c : cases) {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        // The order is appended to the text, so SyncHistorySelect has to return a statement that
        // can still take an "order by" at its end.
        db::Query q(tr, SyncHistorySelect(QString::fromLatin1(c.language)) + QStringLiteral(" order by SyncID"));
        q.setParam(QStringLiteral("PID"), 2);
        QStringList got;
        for (q.open(); !q.eof(); q.next())
            got << QStringList{q.asString("SyncID"), q.asString("PreSync"), q.asString("Sync"), q.asString("Ack")}.join(' ');
        EXPECT_EQ(c.rows, got) << c.language;
    }
    // One caption per line: five, one more than the columns read above.
    EXPECT_EQ(5, SyncHistoryCaptions().split('\n').size());
}

TEST_F(UploaderEventsTest, TheImportLogSitsBesideTheFile)
{
    struct Case { const char *file; const char *log; };
    const Case cases[] = {
        {"a.txt", "a import log.txt"},
        {"x.txt/a.txt", "x.txt/a import log.txt"},   // only the file's own extension
        {"members.sync.txt", "members.sync import log.txt"},
        {"noextension", "noextension import log"},   // never the file itself
    };
    for (const Case &c : cases) {
        // Nothing is created on disk, so the log name has to come from the path text alone.
        // "members.sync.txt" loses just ".txt", and the dot in the folder "x.txt" does not count.
        const QString file = QDir(folder.path()).filePath(QString::fromLatin1(c.file));
        EXPECT_EQ(QDir(folder.path()).filePath(QString::fromLatin1(c.log)), ImportLogFileName(file)) << c.file;
        EXPECT_NE(file, ImportLogFileName(file));
    }
}

TEST_F(UploaderEventsTest, AnOfflineFileAppliesWholeOrNotAtAll)
{
    // The change file names records by OnlineID, so its row 6 must reach Club_ID 602 and its row
    // 9001 Player_ID 701.
    exec("insert into Clubs (Club_ID, Name, OnlineID) values (602, 'Western', 6)");
    exec("insert into Playraw (Player_ID, Surname, First_Name, OnlineID) values (701, 'Smith', 'Ann', 9001)");
    QDir().mkpath(QDir(folder.path()).filePath("x.txt"));
    // A section has a start marker, a line naming its columns, tab-separated rows with quoted
    // text, and an end marker.
    const QString clubs = "###Clubs_START###\r\n##Format:OnlineID,Name\r\n6\t\"Western FC\"\r\n###Clubs_END###\r\n";
    struct Case {
        const char *name;
        const char *file;      // under the folder; empty: not written
        QByteArray text;
        bool applied;
        QString club;          // the club's name afterwards
        const char *log;       // the log beside the file
    };
    // In the last case the club section is good and the member row with the 80-character surname
    // fails after it. The club must still be "Western" then, which shows that the earlier section
    // was undone too.
    const Case cases[] = {
        {"missing", "gone.txt", {}, false, "Western", nullptr},
        {"a whole file", "x.txt/a.txt", clubs.toUtf8(), true, "Western FC", "x.txt/a import log.txt"},
        {"no extension", "plain", clubs.toUtf8(), true, "Western FC", "plain import log"},
        {"a line that fails half-way", "half.txt",
         (clubs + "###Members_START###\r\n##Format:OnlineID,Surname\r\n9001\t\"" + QString(80, 'x') +
          "\"\r\n###Members_END###\r\n").toUtf8(),
         false, "Western", "half import log.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An earlier case may have renamed the club, so the name is put back before each import.
        exec("update Clubs set Name='Western' where Club_ID=602");
        dialogs.clear();
        const QString file = QDir(folder.path()).filePath(QString::fromLatin1(c.file));
        if (!c.text.isEmpty())
            writeFile(file, c.text);
        // A successful import asks whether to view its log, so the answer has to be queued before
        // the call; pending() below shows that it was used.
        if (c.applied)
            dialogs.answer(Button::No, "view the import log");
        TKestrelbyForm form(conn());
        form.SetRunMode(false, -1, true, false);
        EXPECT_EQ(c.applied, form.ImportSyncFile(file, 2));
        EXPECT_EQ(0, dialogs.pending());
        // The profile passed to the import becomes the current one even when the file is missing.
        EXPECT_EQ(2, form.CurrentProfile());
        EXPECT_EQ(c.club, value("select Name from Clubs where Club_ID=602").toString());
        EXPECT_EQ("Smith", value("select Surname from Playraw where Player_ID=701").toString());
        // A failed import must leave its log as well, although its database changes are undone. A
        // missing file has no log to look for.
        if (c.log) {
            EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QString::fromLatin1(c.log))));
        }
        if (!c.applied) {
            ASSERT_FALSE(dialogs.asked().isEmpty());
            const QString said = dialogs.asked().last().text;
            // A missing file is named in the message; a failed row is reported by its OnlineID,
            // 9001, with the assurance that nothing changed.
            if (c.text.isEmpty())
                EXPECT_EQ("The import sync file " + file + " does not exist", said);
            else
                EXPECT_TRUE(said.contains("nothing was changed") && said.contains("9001")) << said.toStdString();
        } else {
            EXPECT_TRUE(rows(form).join('\n').contains("Clubs")) << rows(form).join('\n').toStdString();
        }
    }
}

TEST_F(UploaderEventsTest, OnlyADevelopmentCopyExportsTheChangeSectionsOnADoubleClick)
{
    TKestrelbyForm form(conn());
    const QString changes = exportFile(QStringLiteral("memberSync.txt"));
    // The path without "DevBuild" goes first, because the file written by the second call would
    // hide a wrong export here.
    form.FormDblClick(QStringLiteral("/opt/pennant/bin/pennantIB"));
    EXPECT_FALSE(QFile::exists(changes));
    form.FormDblClick(QStringLiteral("/home/dev/DevBuild/bin/pennantIB"));
    EXPECT_TRUE(QFile::exists(changes));
}

} // namespace
} // namespace pennant::testing
