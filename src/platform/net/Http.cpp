/*
 * Runs HTTP transfers on libcurl in two families. downloadFile(), fetch() and resourceInfo() share
 * Context and perform(), and have libcurl fail on a status of 400 or more. post(), put(),
 * deleteResource(), getAnswer() and postFile() go through sendRequest() with PostContext, which
 * keeps the answer's body whatever the status and can repeat a request answered with 401 or 407.
 * Both families take their basic options from setCommon() and block until the transfer ends; the
 * callbacks work on a context owned by the calling function, which must outlive
 * curl_easy_perform(). Failures come back in TransferResult, with ok false and an error text.
 */
#include "platform/net/Http.h"

#include "platform/net/Curl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace pennant::net {

using detail::Easy;

namespace {

// libcurl hands this back to onData() and onProgress() as their user pointer. file wins over
// memory; with neither set, onData() only counts the bytes.
struct Context
{
    QIODevice *file = nullptr;
    QByteArray *memory = nullptr;
    qint64 received = 0;
    bool writeFailed = false;
    const ProgressCallback *progress = nullptr;
    // Starts at -1 so that the first call, at 0 bytes, counts as a change in onProgress().
    qint64 lastReported = -1;
    bool stopped = false;
    CURL *curl = nullptr;
};

size_t onData(char *data, size_t size, size_t count, void *user)
{
    auto *ctx = static_cast<Context *>(user);
    const size_t n = size * count;
    if (ctx->file) {
        // Returning fewer bytes than were given makes libcurl end the transfer with a write error;
        // writeFailed lets downloadFile() replace that text with the file's own reason.
        if (ctx->file->write(data, qint64(n)) != qint64(n)) {
            ctx->writeFailed = true;
            return 0;
        }
    } else if (ctx->memory) {
        ctx->memory->append(data, qsizetype(n));
    }
    ctx->received += qint64(n);
    return n;
}

int onProgress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t)
{
    auto *ctx = static_cast<Context *>(user);
    if (!ctx->progress || !*ctx->progress || dlnow == ctx->lastReported)
        return 0;
    ctx->lastReported = dlnow;
    TransferProgress p;
    p.received = qint64(dlnow);
    p.total = qint64(dltotal);
    curl_off_t speed = 0;
    curl_easy_getinfo(ctx->curl, CURLINFO_SPEED_DOWNLOAD_T, &speed);
    p.bytesPerSecond = double(speed);
    // With 5000 bytes in total, 2000 received and 1000 a second, 3000 / 1000 gives 3 seconds.
    // dltotal is 0 while the size is unknown, which leaves secondsLeft at its default.
    if (speed > 0 && dltotal > dlnow)
        p.secondsLeft = double(dltotal - dlnow) / double(speed);
    // A non-zero return aborts the transfer; stopped tells perform() that the caller asked for it.
    if (!(*ctx->progress)(p)) {
        ctx->stopped = true;
        return 1;
    }
    return 0;
}

// Must run before a function's own options, since a later setting replaces an earlier one;
// sendRequest() depends on this to switch FAILONERROR off again.
void setCommon(CURL *c, const QByteArray &url, const QByteArray &agent, const HttpOptions &o)
{
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its timeouts; signals concern the whole process and do
    // not mix with transfers on several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(o.connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(o.timeoutMs));
    // With stalledSeconds 30, a speed below 1 byte a second for 30 seconds ends the transfer as a
    // timeout; zero or less leaves this check off.
    if (o.stalledSeconds > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, long(o.stalledSeconds));
    }
}

TransferResult perform(Easy &easy, const QString &url, Context &ctx)
{
    TransferResult r;
    const CURLcode code = curl_easy_perform(easy.get());
    // Read on failure too, so that a 404 still reaches the caller in status although ok is false.
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &r.status);
    curl_off_t length = -1;
    if (curl_easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
        r.reportedSize = qint64(length);
    r.bytes = ctx.received;
    r.stopped = ctx.stopped;
    if (code == CURLE_OK) {
        r.ok = true;
    } else {
        QString why = easy.errorText(code);
        if (ctx.stopped)
            why = QStringLiteral("the transfer was stopped");
        r.error = QStringLiteral("Cannot fetch %1: %2").arg(url, why);
    }
    return r;
}

} // namespace

// Encodes the name as a single path segment, so a slash inside it becomes %2F: folder "d" and name
// "a b.txt" give "d/a%20b.txt". folderUrl is used as it stands and must already be encoded.
QString fileUrl(const QString &folderUrl, const QString &fileName)
{
    QString url = folderUrl;
    if (!url.endsWith(QLatin1Char('/')))
        url += QLatin1Char('/');
    return url + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

TransferResult downloadFile(const QString &url, const QString &localPath, const HttpOptions &options,
                            const ProgressCallback &progress)
{
    Easy easy;
    if (!easy)
        return TransferResult{false, 0, 0, -1, false, QStringLiteral("Cannot start a transfer"), TransferFailure::Other};
    // QSaveFile writes to a temporary file, so a file already at localPath stays as it was until
    // commit() succeeds.
    QSaveFile out(localPath);
    if (!out.open(QIODevice::WriteOnly)) {
        TransferResult r;
        r.error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(localPath), out.errorString());
        return r;
    }
    Context ctx;
    ctx.file = &out;
    ctx.progress = &progress;
    ctx.curl = easy.get();
    const QByteArray u = url.toUtf8();
    const QByteArray agent = options.userAgent.toUtf8();
    setCommon(easy.get(), u, agent, options);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, onData);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &ctx);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFODATA, &ctx);
    curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, progress ? 0L : 1L);

    TransferResult r = perform(easy, url, ctx);
    if (ctx.writeFailed) {
        r.ok = false;
        r.error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(localPath), out.errorString());
    }
    // Success from libcurl is not enough: 900 bytes of a reported 1000 count as a failure, while a
    // negative reportedSize means the length is unknown and skips the comparison.
    if (r.ok && r.reportedSize >= 0 && r.bytes != r.reportedSize) {
        r.ok = false;
        r.error = QStringLiteral("Cannot fetch %1: %2 bytes arrived of %3").arg(url).arg(r.bytes).arg(r.reportedSize);
    }
    // Buffered data is flushed and the temporary file takes the target's name here, so this can
    // fail although each write succeeded.
    if (r.ok && !out.commit()) {
        r.ok = false;
        r.error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(localPath), out.errorString());
    }
    if (!r.ok)
        out.cancelWriting();
    return r;
}

namespace {

// A transfer that keeps nothing but what `ctx` collects; `nobody` asks for the headers only.
TransferResult transferInMemory(const QString &url, const HttpOptions &options, Context &ctx, bool nobody)
{
    Easy easy;
    if (!easy)
        return TransferResult{false, 0, 0, -1, false, QStringLiteral("Cannot start a transfer"), TransferFailure::Other};
    ctx.curl = easy.get();
    const QByteArray u = url.toUtf8();
    const QByteArray agent = options.userAgent.toUtf8();
    setCommon(easy.get(), u, agent, options);
    if (nobody) {
        curl_easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
    } else {
        curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, onData);
        curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &ctx);
    }
    return perform(easy, url, ctx);
}

} // namespace

// Falls back to 8080 for text that is empty, no number or outside 1 to 65535: " 3128 " gives 3128,
// while "0" and "70000" give 8080.
int proxyPortNumber(const QString &portText)
{
    bool ok = false;
    const int port = portText.trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? port : 8080;
}

namespace {

struct PostContext
{
    QByteArray *memory = nullptr;
    const PostProgressCallback *progress = nullptr;
    qint64 bodySize = 0;
    PostProgress last{-1, 0, -1, 0};
    bool stopped = false;
};

size_t onPostData(char *data, size_t size, size_t count, void *user)
{
    auto *ctx = static_cast<PostContext *>(user);
    const size_t n = size * count;
    ctx->memory->append(data, qsizetype(n));
    return n;
}

TransferFailure failureKind(CURLcode code, bool stopped)
{
    // Tested before the code, because an abort by the callback has a libcurl code of its own that
    // would end up as Other.
    if (stopped)
        return TransferFailure::Stopped;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return TransferFailure::HostUnreachable;
    case CURLE_OPERATION_TIMEDOUT:
        return TransferFailure::TimedOut;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return TransferFailure::ConnectionLost;
    default:
        return TransferFailure::Other;
    }
}

int onPostProgress(void *user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow)
{
    auto *ctx = static_cast<PostContext *>(user);
    if (!ctx->progress || !*ctx->progress)
        return 0;
    PostProgress p;
    p.sent = qint64(ulnow);
    p.sendTotal = ctx->bodySize;
    p.received = qint64(dlnow);
    p.receiveTotal = qint64(dltotal);
    // asked also while nothing moves, so that a transfer waiting for an answer can be stopped
    ctx->last = p;
    if (!(*ctx->progress)(p)) {
        ctx->stopped = true;
        return 1;
    }
    return 0;
}

} // namespace

namespace {

// One request with a body (or none) whose answer is kept whatever its status:
// POST, PUT, DELETE or GET; a file form field (multipart) instead of the body
// when `file` names one.
TransferResult sendRequest(const char *method, const QString &url, const HttpPost &request, const HttpFileField *file,
                           QByteArray *reply, const HttpOptions &options, const PostProgressCallback &progress)
{
    const QString verb = QString::fromLatin1(method);
    const bool isPost = verb == QLatin1String("POST");
    const bool isGet = verb == QLatin1String("GET");
    const QString what = isPost ? QStringLiteral("post to") : QStringLiteral("send %1 to").arg(verb);
    QByteArray received;
    TransferResult r;
    // maxAuthRetries counts the repeats: 2 allows three requests in all, and zero or a negative
    // value allows one.
    const int attempts = 1 + qMax(0, request.maxAuthRetries);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // Each attempt starts with an empty buffer and a new handle, so reply never mixes the
        // bodies of two answers.
        received.clear();
        Easy easy;
        if (!easy)
            return TransferResult{false, 0, 0, -1, false, QStringLiteral("Cannot start a transfer"), TransferFailure::Other};
        CURL *c = easy.get();
        const QByteArray u = url.toUtf8();
        const QByteArray agent = options.userAgent.toUtf8();
        // The order matters: setCommon() turns FAILONERROR on, and left that way a 401 could end
        // as a libcurl error instead of reaching the retry below.
        setCommon(c, u, agent, options);
        // the answer's body is wanted also with an error status
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 0L);
        curl_mime *mime = nullptr;
        const QByteArray filePath = file ? QFile::encodeName(file->filePath) : QByteArray();
        const QByteArray fieldName = file ? file->fieldName.toUtf8() : QByteArray();
        // A given file takes the place of request.body, which is then not sent. libcurl reads the
        // file from disk during curl_easy_perform().
        if (file) {
            mime = curl_mime_init(c);
            curl_mimepart *part = curl_mime_addpart(mime);
            curl_mime_name(part, fieldName.constData());
            curl_mime_filedata(part, filePath.constData());
            curl_easy_setopt(c, CURLOPT_MIMEPOST, mime);
            curl_easy_setopt(c, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_ALL));
        } else if (isGet) {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        } else if (isPost || !request.body.isEmpty()) {
            // a redirected post stays a post
            curl_easy_setopt(c, CURLOPT_POSTREDIR, long(CURL_REDIR_POST_ALL));
            curl_easy_setopt(c, CURLOPT_POST, 1L);
            // libcurl keeps this pointer instead of copying the body, so request.body must stay
            // unchanged until curl_easy_perform() returns. The size set next lets the body contain
            // zero bytes.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.constData());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
        }
        // Only the verb is replaced here; whether a body goes out was settled above. A PUT with a
        // body is set up like a POST, and a DELETE without one like a plain request.
        if (!isPost && !isGet)
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method);

        curl_slist *headers = nullptr;
        const QByteArray type = "Content-Type: " + request.contentType.toLatin1();
        // For a multipart request libcurl writes this header itself, since it has to name the
        // boundary between the parts.
        if (!request.contentType.isEmpty() && !file)
            headers = curl_slist_append(headers, type.constData());
        // An empty value removes the header, so libcurl does not wait for a "100 Continue" before
        // it sends a larger body.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);

        const QByteArray user = request.user.toUtf8(), password = request.password.toUtf8();
        if (!request.user.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_HTTPAUTH, long(CURLAUTH_BASIC));
            curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
            curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
        }
        const QByteArray proxyHost = request.proxy.host.trimmed().toUtf8();
        const QByteArray proxyUser = request.proxy.user.toUtf8(), proxyPassword = request.proxy.password.toUtf8();
        if (!proxyHost.isEmpty()) {
            curl_easy_setopt(c, CURLOPT_PROXY, proxyHost.constData());
            curl_easy_setopt(c, CURLOPT_PROXYPORT, long(proxyPortNumber(request.proxy.port)));
            if (!request.proxy.user.isEmpty()) {
                curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
                curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxyUser.constData());
                curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxyPassword.constData());
            }
        } else {
            // the environment's proxy is not used behind the caller's back
            curl_easy_setopt(c, CURLOPT_PROXY, "");
        }

        PostContext ctx;
        ctx.memory = &received;
        ctx.progress = &progress;
        ctx.bodySize = file ? QFileInfo(file->filePath).size() : request.body.size();
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onPostData);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &ctx);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onPostProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &ctx);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, progress ? 0L : 1L);

        const CURLcode code = curl_easy_perform(c);
        // The handle only borrows the header list and the form, so both are released once the
        // transfer is over, ahead of every break and continue below.
        curl_slist_free_all(headers);
        if (mime)
            curl_mime_free(mime);
        r = TransferResult{};
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &r.status);
        curl_off_t length = -1;
        if (curl_easy_getinfo(c, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            r.reportedSize = qint64(length);
        r.bytes = received.size();
        r.stopped = ctx.stopped;
        if (code != CURLE_OK) {
            const QString why = ctx.stopped ? QStringLiteral("the transfer was stopped") : easy.errorText(code);
            r.error = QStringLiteral("Cannot %1 %2: %3").arg(what, url, why);
            r.failure = failureKind(code, ctx.stopped);
            break;
        }
        if (r.status >= 400) {
            r.error = QStringLiteral("Cannot %1 %2: the server answered HTTP status %3").arg(what, url).arg(r.status);
            // Sends the same request again with the same credentials; after the last attempt the
            // loop ends with this error in r.
            if (r.status == 401 || r.status == 407)
                continue;
            break;
        }
        r.ok = true;
        break;
    }
    // Filled after failures too, so the caller can read the server's error page; after a broken
    // connection it holds the part that arrived.
    if (reply)
        *reply = received;
    return r;
}

} // namespace

TransferResult post(const QString &url, const HttpPost &request, QByteArray *reply, const HttpOptions &options,
                    const PostProgressCallback &progress)
{
    return sendRequest("POST", url, request, nullptr, reply, options, progress);
}

TransferResult put(const QString &url, const HttpPost &request, QByteArray *reply, const HttpOptions &options,
                   const PostProgressCallback &progress)
{
    return sendRequest("PUT", url, request, nullptr, reply, options, progress);
}

TransferResult deleteResource(const QString &url, const HttpPost &request, QByteArray *reply,
                              const HttpOptions &options, const PostProgressCallback &progress)
{
    return sendRequest("DELETE", url, request, nullptr, reply, options, progress);
}

// Unlike fetch(), this keeps the body of an error status, takes credentials and a proxy from
// request, and can be stopped through progress. request.body is not sent.
TransferResult getAnswer(const QString &url, const HttpPost &request, QByteArray *reply, const HttpOptions &options,
                         const PostProgressCallback &progress)
{
    return sendRequest("GET", url, request, nullptr, reply, options, progress);
}

TransferResult postFile(const QString &url, const HttpFileField &file, const HttpPost &request, QByteArray *reply,
                        const HttpOptions &options, const PostProgressCallback &progress)
{
    // Turns away a directory as well as a missing file, before any connection is made.
    if (!QFileInfo(file.filePath).isFile()) {
        TransferResult r;
        r.error = QStringLiteral("Cannot post to %1: the file %2 does not exist")
                      .arg(url, QDir::toNativeSeparators(file.filePath));
        return r;
    }
    return sendRequest("POST", url, request, &file, reply, options, progress);
}

TransferResult fetch(const QString &url, QByteArray *body, const HttpOptions &options)
{
    // Collected apart, so that body keeps its old content when the transfer fails.
    QByteArray data;
    Context ctx;
    ctx.memory = &data;
    TransferResult r = transferInMemory(url, options, ctx, false);
    if (r.ok && body)
        *body = data;
    return r;
}

// Asks for the headers alone: the length the server names arrives in reportedSize, while bytes
// stays 0.
TransferResult resourceInfo(const QString &url, const HttpOptions &options)
{
    Context ctx;
    return transferInMemory(url, options, ctx, true);
}

} // namespace pennant::net
