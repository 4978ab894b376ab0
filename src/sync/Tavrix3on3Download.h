#pragma once
// The 3x3 platform's answer to an upload: an "ImportData" document of the
// same shape whose main content is the federation ids the platform gave the
// association's records, and new or changed athletes, teams and team
// registrations. TTavrix3on3Download stores them and writes a progress log.
//
//   TTavrix3on3Download download;
//   download.FileName(replyFile);
//   download.LogFileName(logFile);
//   Tavrix3on3DownloadResult r = download.ReadLists(conn);
//
// The file is read whole first: one that is no XML document, or whose root is
// not "ImportData", raises LiveReplyError and nothing is written. Applying it
// is one action (one transaction) with a savepoint per record: a record that
// fails is rolled back to its savepoint, logged and reported in the result,
// and the others are kept. An athlete's "Code" changes only a member that the
// upload could have named (registered in a flagged competition, or holding the
// same federation id); a team member that resolves to no member row is
// skipped.

#include <QDate>
#include <QString>
#include <QStringList>

namespace pennant::db {
class Connection;
}

namespace pennant::sync {

struct Tavrix3on3DownloadResult {
    int saved = 0;        // records written
    QStringList skipped;  // records left alone, and why
    QStringList failed;   // records whose statements failed, and why
};

class TTavrix3on3Download
{
public:
    void FileName(const QString &fileName) { fileName_ = fileName; }
    void LogFileName(const QString &logFileName) { logFileName_ = logFileName; }

    Tavrix3on3DownloadResult ReadLists(db::Connection &connection);

    // The date of a "BirthDate" text "YYYYMMDD"; 30/12/1899 when it is no valid date.
    static QDate BirthDate(const QString &text);

private:
    QString fileName_, logFileName_;
};

} // namespace pennant::sync
