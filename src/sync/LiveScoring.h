#pragma once
// The live-scoring exchanges of the uploader window: one match's set-up sent
// to the live-statistics or stadium scoring service (SET), its scored game
// fetched back into the import folder (GET), the profile's set-up key (CONFIG)
// and the 3x3 event document sent to the 3x3 platform; and the Playtrace run
// that sends the flagged coming matches and imports the scored past ones.
//
//   LiveScoringContext ctx{conn, statusSink, PTXTYXProfile(), profileId};
//   ctx.importFolder = ...; ctx.synchronising = ...;        // the window's flags
//   RunPlaytraceExchange(ctx);
//
// Every request is one form-urlencoded POST run on a worker thread while the
// calling (main) thread keeps handling its events, so the window repaints and
// its Close button can cancel. A request ends by its reply or by one of the
// transport's events, whose text goes to the exchange log and the status
// console ("Host Unreachable", "Wait Timeout Expired", "404: Document not
// found", ...). Logged requests never show the password.

#include "platform/net/Http.h"
#include "sync/LiveScoringText.h"
#include "sync/UploaderProfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace pennant::db {
class Connection;
class Query;
} // namespace pennant::db

namespace pennant::sync {

// What a request is, for the reply handling.
enum class LiveRequestKind { SetOrConfig = 0, Get = 1, Tavrix3on3Set = 2 };

// One POST run on a worker thread. The calling thread handles its events
// until the post has ended, or until KeepWaiting (asked every few
// milliseconds) says false: the post is then abandoned (it stops by itself)
// and Abandoned is set.
struct LivePostOutcome {
    net::TransferResult result;
    QByteArray reply;
    bool abandoned = false;
};
LivePostOutcome PostWhileLive(const QString &url, const net::HttpPost &request, const net::HttpOptions &options,
                              const std::function<bool()> &keepWaiting = {});

// The transport event lines of a failed post, in order, each written to the
// log and shown as a status line: for an HTTP error the answer's body (when
// there is one), then "404: Document not found", "500: CGI script failed" or
// the code; otherwise the event's text.
QStringList LiveFailureTexts(const net::TransferResult &result, const QByteArray &reply);

// What the exchanges need of the window and the workstation.
struct LiveScoringContext {
    db::Connection *connection = nullptr;
    UploaderStatusSink *status = nullptr;
    PTXTYXProfileRecord profile;
    int profileId = 0;
    QString importFolder, exportFolder;
    net::HttpOptions http;                          // 30 s to connect, 60 s without data
    std::function<net::HttpProxy()> proxy;          // the workstation's proxy (an empty host: none)
    // The window's flags and buttons.
    std::function<bool()> synchronising;
    std::function<void(bool)> setSynchronising;
    std::function<bool()> cancelled;
    std::function<void(bool)> setCancelled;
    std::function<void(bool)> enableButtons;        // Synchronise and Setup
    // The 3x3 event document (kind 2 SET); the one of TTavrix3on3Upload when unset.
    std::function<QString()> tavrix3on3Document;
    // The import of a fetched game file; the XML game import when unset.
    std::function<bool(const QString &file, const QString &importLog, const QString &addedLog, bool playByPlayOnly)>
        importGame;
};

// The check every run starts with: an incomplete profile is refused
// (EPYCException "Not all configuration values have been set. ...").
void CheckLiveProfileReady(const LiveScoringContext &context);

// The profile's last sync time set to now, as an action of its own.
void StampLiveProfile(db::Connection &connection, int profileId);
// One statement (named parameters) as an action of its own; a failure is
// written to LogFile (when given), not shown.
void ExecLogged(db::Connection &connection, const QString &sql, const QVariantMap &params, const QString &logFile);

// A run's hold on the window: from construction its buttons are disabled and
// its flags say synchronising and not cancelled; at the end, also when the
// run throws, the buttons come back and synchronising is cleared.
class LiveRunFrame
{
public:
    explicit LiveRunFrame(LiveScoringContext &context);
    ~LiveRunFrame();
    LiveRunFrame(const LiveRunFrame &) = delete;
    LiveRunFrame &operator=(const LiveRunFrame &) = delete;

    // False once the window's Close button cancelled the run.
    bool Synchronising() const;
    // A status line spanning both columns.
    void Status(const QString &text, int rowHeight = 0) const;
    // A status line with its text in the first column and a progress pie in the second.
    void PieLine(const QString &text) const;
    // The pie of the last line at Number of Count (halves to the even
    // percent) with "  <number> of <count>"; then the window's events run.
    void Progress(int number, int count) const;

private:
    LiveScoringContext &ctx_;
};

// The workstation's proxy as the live-scoring requests use it: the "Use HTTP
// Proxy" settings with the password from the secret store.
net::HttpProxy WorkstationLiveProxy();

class TLiveScoring
{
public:
    explicit TLiveScoring(LiveScoringContext &context);

    // GET for the match: true when the service reported a match and its game
    // document was written to ImportPath + "Game_<id>.xml". The request text
    // is appended to LogFileName when it is not empty.
    bool RequestLiveGame(const LiveMatchRow &match, const QString &logFileName);
    // SET. Kinds 0 and 1 send the match and are true when the service answered
    // VALID (ReplyText is the match key); kind 2 sends the 3x3 event document and
    // is true when the reply is an import document (ReplyText is the file it was
    // saved in); a 3x3 exchange that failed is handed to the window's error box
    // (the status sink's ShowFailure).
    bool SendLiveGame(int kind, const LiveMatchRow &match, QString &replyText);
    // CONFIG with the profile's set-up key.
    bool SendLiveSetupKey();

    // Why the last request failed (empty after a success).
    QString LastError() const { return lastError_; }
    // The copy of the last 3x3 document sent (in the export folder).
    QString UploadFileName() const { return uploadFileName_; }

    static QString GameFileName(const QString &importFolder, int matchId);

private:
    bool exchange(LiveRequestKind kind, const QByteArray &body, bool useProxy, const std::function<bool()> &keepWaiting,
                  const std::function<void(const QString &reply)> &onReply);
    void log(const QString &line, bool stamp = false);
    void statusLine(const QString &text);

    LiveScoringContext &ctx_;
    net::HttpProxy proxy_; // kept between requests, as the window keeps it
    bool replyDone_ = false, replyFailed_ = false, replyAccepted_ = false;
    QString replyText_, lastError_, uploadFileName_;
};

// The Playtrace run (uploader type 4): sends the flagged matches of today and
// the next DaysToUpload days, then fetches and imports the flagged matches of
// today and before that are not imported yet (or lack their play-by-play).
void RunPlaytraceExchange(LiveScoringContext &context);

// The current row of a send select (the columns of PlaytraceUploadSelect).
LiveMatchRow ReadLiveMatchRow(const db::Query &q);

// The run's selects. Upload: :FROMDATE, :TODATE. Download: :TODAY.
QString PlaytraceUploadSelect();
QString PlaytraceDownloadSelect();

} // namespace pennant::sync
