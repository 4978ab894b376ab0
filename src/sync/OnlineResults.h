#pragma once
// The online results file: what clubs enter on the online results service
// comes back as one text file of sections, downloaded with the account of
// uploader profile 3 and imported into the matches.
//
//   QStringList reply;
//   if (sync::DownloadOnlineResults(sync::OLRProfile(), reply, proxy, &console)) ...
//   if (sync::FetchOnlineResultsFile(conn, importFolder + "onlineresults.txt", hooks)) ...
//
// Reading: a section is the lines strictly between the first line holding
// "###" + name + "_START###" and the first later line holding
// "###" + name + "_END###". A line's fields are separated by TABs and a field
// counts only when a TAB follows it (the text after the last TAB reads as
// empty); the team-sport line-ups instead split at every TAB. Numbers are
// parsed here and bound as values; an empty or malformed figure reads as 0.

#include "platform/net/Http.h"
#include "sync/UploaderProfile.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace pennant::db {
class Connection;
}

namespace pennant::sync {

// ------------------------------------------------------------------ download

// The profile the download always reads, whatever profile the window shows.
inline constexpr int OnlineResultsProfileId = 3;
// A reply is a complete file only when it holds this text (anywhere in a line).
inline const QString OnlineResultsEndMarker = QStringLiteral("###DETAILED_PLAYERS_END###");
inline const QString OnlineResultsDownloadCancelled = QStringLiteral("The download has been cancelled.");
inline const QString OnlineResultsConnectError = QStringLiteral("There has been an error in connecting to Kestrelby");
inline const QString OnlineResultsContentType = QStringLiteral("text/html");
inline constexpr int OnlineResultsAuthRetries = 5;

// The request body: "\nUsername:" + user + "\nPassword:" + password (line
// feeds only, nothing after the password).
QByteArray OnlineResultsRequestBody(const QString &userName, const QString &password);

// Posts the profile's request to its URL and puts the reply's lines into
// Reply; true only for a complete file. A transport or HTTP failure appends
// a line feed, OnlineResultsConnectError, a line feed and the failure to
// Reply. Status lines go to Status when given. The password is never shown.
// The request runs beside the window (net::runBeside): the window repaints
// and shows the bytes received, and Status's CancelRequested ends the
// transfer at once (false, Reply empty).
bool DownloadOnlineResults(const OLRProfileRecord &profile, QStringList &reply, const net::HttpProxy &proxy = {},
                           UploaderStatusSink *status = nullptr, const net::HttpOptions &options = {});

struct OnlineFetchHooks {
    // Opens the set-up form on a profile (the uploader window's
    // OpenUploaderSetup); false when it did not open (refused): the fetch
    // ends. Without it an incomplete profile ends the fetch.
    std::function<bool(int profileId)> setup;
    UploaderStatusSink *status = nullptr;
    net::HttpProxy proxy;
    net::HttpOptions http;
    // Called when the download ends without a file (the run stops).
    std::function<void()> stopped;
};

// Reads URL, user name and password of profile 3 into OLRProfile() (the
// password from the workstation's secret store), asks to set the profile up
// while one of them is empty (No: false at once, no message), downloads, and
// saves a complete reply to FileName, each line ended by CR LF. Without a
// complete reply no file is written: a failed connection or a file that
// cannot be written raises (EPYCException) for the window to show, the
// absence of data is a warning and false.
bool FetchOnlineResultsFile(db::Connection &connection, const QString &fileName, const OnlineFetchHooks &hooks = {});

// ------------------------------------------------------------------ reading

// The sections in the order the import runs them.
inline const QStringList OnlineResultsSections = {
    QStringLiteral("MATCH"),      QStringLiteral("SELECTED_PLAYERS"), QStringLiteral("INNING"),
    QStringLiteral("DETAILED_PLAYERS"), QStringLiteral("PLAYER_ROLES"), QStringLiteral("FINAL_INNING")};

// The data lines of a section (empty when a marker is missing or nothing
// lies between them).
QStringList SectionLines(const QStringList &fileLines, const QString &name);
// The same as one text, each line followed by CR LF.
QString ExtractFileSection(const QStringList &fileLines, const QString &name);
// The lines of a section text (CR LF, LF or CR separated; no empty last line).
QStringList SplitSectionText(const QString &text);

// One data line's fields, numbered from 0.
class OnlineLine
{
public:
    enum class Split { TabAfterField, EveryTab };
    explicit OnlineLine(const QString &line, Split split = Split::TabAfterField);

    int count() const { return int(fields_.size()); }
    // The field as it stands; empty when the line has no such field.
    QString text(int index) const;
    bool blank(int index) const { return text(index).trimmed().isEmpty(); }
    // A whole number; empty or not a number gives 0 (the value then is not ok).
    int whole(int index, bool *ok = nullptr) const;
    // A 64-bit online identifier; empty or invalid gives 0.
    qint64 id(int index) const;
    // A decimal number in the workstation's number format or with a point;
    // not a number gives 0.
    double decimal(int index) const;

private:
    QStringList fields_;
};

// The section progress shown beside the section's status line after line I
// of N, ElapsedMs after the section began: "  P%  I of N", CR LF and the
// times in the spacing the section's row of the table below uses.
QString OnlineSectionProgressText(const QString &section, int line, int lines, qint64 elapsedMs);
// P = I * 100 / N rounded to the nearest whole number, halves to even.
int OnlineProgressPercent(int line, int lines);

// ------------------------------------------------------------------ archive

// The archive name in Folder for a file processed on Day: "dd-mm-yyyy(n)OnlineResults.txt"
// with the smallest n from 1 whose name is not taken.
QString NextProcessedFileName(const QString &folder, const QDate &day);

} // namespace pennant::sync
