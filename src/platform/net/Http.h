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

struct TransferResult
{
    bool ok = false;
    long status = 0;          // HTTP status of the answer; 0 when there was none
    qint64 bytes = 0;         // bytes of the body received
    qint64 reportedSize = -1; // the size the server reported (Content-Length); -1 when it gave none
    bool stopped = false;     // the progress callback stopped the transfer
    QString error;            // what went wrong, naming the address; empty on success
};

// The address of `fileName` in the web folder `folderUrl`: the name is percent-encoded (a blank
// becomes "%20") and appended, with a "/" between them when the folder lacks one.
QString fileUrl(const QString &folderUrl, const QString &fileName);

// Downloads an http:// or https:// address into `localPath`. The file is written beside its
// final place and replaces it only when the whole body has arrived with a success status; a
// failed download leaves an existing file as it was. Redirections are followed (HTTP(S) only).
TransferResult downloadFile(const QString &url, const QString &localPath, const HttpOptions &options = {},
                            const ProgressCallback &progress = {});

// Fetches an http:// or https:// address into memory.
TransferResult fetch(const QString &url, QByteArray *body, const HttpOptions &options = {});

// Asks the server about a resource without fetching it (a HEAD request): the result's
// reportedSize is the size it reports, -1 when it reports none.
TransferResult resourceInfo(const QString &url, const HttpOptions &options = {});

} // namespace pennant::net
