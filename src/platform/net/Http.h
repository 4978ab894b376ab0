#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

namespace pennant::net {

struct TransferProgress
{
    qint64 received = 0;       // bytes received so far
    qint64 total = 0;          // size of the resource; 0 while unknown
    double bytesPerSecond = 0; // average rate so far
    double secondsLeft = 0;    // estimate at that rate; 0 while unknown
};

// Called as data arrives; returning false stops the transfer.
using ProgressCallback = std::function<bool(const TransferProgress &)>;

struct HttpOptions
{
    QString userAgent = QStringLiteral("Pennantry");
    int connectTimeoutMs = 30000;
    int timeoutMs = 0;         // for the whole transfer; 0: no limit
    int stalledSeconds = 60;   // give up when nothing arrives for this long; 0: never
};

// What kind of failure ended a transfer.
enum class TransferFailure {
    None,
    HostUnreachable,   // the name did not resolve or nobody accepted the connection
    TimedOut,          // a time limit or the stall limit ran out
    ConnectionLost,    // the connection broke or the answer was cut off
    Stopped,           // the progress callback stopped it
    Other,             // anything else (see error)
};

struct [[nodiscard]] TransferResult
{
    bool ok = false;
    long status = 0;          // HTTP status of the answer; 0 when there was none
    qint64 bytes = 0;         // bytes of the body received
    qint64 reportedSize = -1; // the size the server reported (Content-Length); -1 when it gave none
    bool stopped = false;     // the progress callback stopped the transfer
    QString error;            // what went wrong, naming the address; empty on success
    TransferFailure failure = TransferFailure::None; // set by post() when the transfer itself failed
};

// The address of `fileName` in the web folder `folderUrl`: the name is percent-encoded (a blank
// becomes "%20") and appended, with a "/" between them when the folder lacks one.
QString fileUrl(const QString &folderUrl, const QString &fileName);

// Downloads an http:// or https:// address into `localPath`. The file is written beside its
// final place and replaces it only when the whole body has arrived with a success status; a
// failed download leaves an existing file as it was. Redirections are followed (HTTP(S) only).
TransferResult downloadFile(const QString &url, const QString &localPath, const HttpOptions &options = {},
                            const ProgressCallback &progress = {});

// A proxy that requests go through. The port is kept as the settings hold it (text):
// a text that is not a port number means 8080. User and password, when given,
// are sent with basic proxy authentication.
struct HttpProxy
{
    QString host;              // empty: no proxy
    QString port;
    QString user;
    QString password;
};

// The port number of a proxy port setting: 8080 when the text is not a number
// from 1 to 65535.
int proxyPortNumber(const QString &portText);

struct HttpPost
{
    QByteArray body;
    QString contentType;       // the Content-Type header; none when empty
    QString user;              // basic authentication at the server; none when empty
    QString password;
    HttpProxy proxy;
    int maxAuthRetries = 3;    // times a refused authentication (401, 407) is tried again
};

// How far a post has come: bytes of the body sent and of the answer received.
struct PostProgress
{
    qint64 sent = 0;
    qint64 sendTotal = 0;      // the body's size
    qint64 received = 0;
    qint64 receiveTotal = 0;   // 0 while unknown
};
// Called as the transfer moves, and while it waits for the other side (about
// once a second); returning false stops it.
using PostProgressCallback = std::function<bool(const PostProgress &)>;

// Posts a body to an http:// or https:// address and receives the whole answer
// into `reply` (what had arrived when the transfer failed, also on failure). A
// refused authentication is tried again at most maxAuthRetries times; any other
// failure is reported at once. The connect and stall limits of `options` hold.
TransferResult post(const QString &url, const HttpPost &request, QByteArray *reply, const HttpOptions &options = {},
                    const PostProgressCallback &progress = {});

// PUT, DELETE and GET with the post's handling: the whole answer is kept also
// with an error status (a 4xx or 5xx answer fails with its body in `reply`).
// A DELETE or GET sends the request's body only when it has one.
TransferResult put(const QString &url, const HttpPost &request, QByteArray *reply, const HttpOptions &options = {},
                   const PostProgressCallback &progress = {});
TransferResult deleteResource(const QString &url, const HttpPost &request, QByteArray *reply,
                              const HttpOptions &options = {}, const PostProgressCallback &progress = {});
TransferResult getAnswer(const QString &url, const HttpPost &request, QByteArray *reply,
                         const HttpOptions &options = {}, const PostProgressCallback &progress = {});

// A file sent as one field of a multipart form (multipart/form-data).
struct HttpFileField
{
    QString fieldName;
    QString filePath;
};
// Posts the file as that form's one field; the request's body and content
// type are not used (the form sets its own). A missing file fails before
// anything is sent.
TransferResult postFile(const QString &url, const HttpFileField &file, const HttpPost &request, QByteArray *reply,
                        const HttpOptions &options = {}, const PostProgressCallback &progress = {});

// Fetches an http:// or https:// address into memory.
TransferResult fetch(const QString &url, QByteArray *body, const HttpOptions &options = {});

// Asks the server about a resource without fetching it (a HEAD request): the result's
// reportedSize is the size it reports, -1 when it reports none.
TransferResult resourceInfo(const QString &url, const HttpOptions &options = {});

} // namespace pennant::net
