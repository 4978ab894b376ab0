/*
 * Sends matches, a set-up key or a 3x3 event document to a scoring service and brings scored games
 * back as files for import. TLiveScoring builds and logs a masked request, and its exchange posts
 * it through PostWhileLive, which runs the transfer on a worker thread while the caller's event
 * loop keeps turning. A reply handler passed in by the calling method then decides whether the
 * answer counts as accepted, through reply fields that are reset at the start of each exchange.
 * RunPlaytraceExchange drives a whole run: it checks the profile, holds the window with a
 * LiveRunFrame, uploads coming matches, then downloads and imports played ones. The window's
 * synchronising flag is polled between matches and, for the 3x3 upload, during the wait itself.
 */
#include "sync/LiveScoring.h"

#include "core/EPYCException.h"
#include "core/Logs.h"
#include "core/ShellHelpers.h"
#include "core/WorkstationSettings.h"
#include "import/XmlGameImport.h"
#include "ladders/StatsModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/WaitCursor.h"
#include "sync/PlaytraceGame.h"
#include "sync/Tavrix3on3Upload.h"

#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QCursor>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace pennant::sync {

namespace {

const QString FormContentType = QStringLiteral("application/x-www-form-urlencoded");

// Writes through QSaveFile, which fills a temporary file and puts it under the real name at
// commit. A failed or short write therefore leaves no half-written file at path and keeps the one
// that was there; error is set only on failure.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

} // namespace

// The worker gets copies of url, request and options and shares only the Shared block, so this
// function may return before the transfer ends. A nested event loop polls for the end, which means
// the window's handlers can run while the caller is still inside this call.
LivePostOutcome PostWhileLive(const QString &url, const net::HttpPost &request, const net::HttpOptions &options,
                              const std::function<bool()> &keepWaiting)
{
    // Held by shared_ptr because an abandoned worker outlives this function: it still reads stop
    // and writes outcome later, when the locals here are gone.
    struct Shared {
        std::atomic<bool> finished{false};
        std::atomic<bool> stop{false};
        LivePostOutcome outcome;
    };
    auto shared = std::make_shared<Shared>();
    std::thread worker([shared, url, request, options] {
        // The progress callback is the only way to end a running transfer: it returns false once
        // stop is set.
        const net::PostProgressCallback progress = [shared](const net::PostProgress &) { return !shared->stop.load(); };
        QByteArray reply;
        const net::TransferResult r = net::post(url, request, &reply, options, progress);
        shared->outcome.result = r;
        shared->outcome.reply = reply;
        // Must stay the last step of the worker. The waiting thread reads outcome only after it
        // has seen finished, so setting it earlier would let both threads touch outcome at once.
        shared->finished.store(true);
    });

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        // Runs on the calling thread every 10 ms. An empty keepWaiting means waiting until the
        // transfer ends.
        if (shared->finished.load() || (keepWaiting && !keepWaiting()))
            loop.quit();
    });
    poll.start();
    // A transfer that has already ended needs no loop.
    if (!shared->finished.load())
        loop.exec();

    // Tested again after the loop, so a reply that arrived in time is used even when keepWaiting
    // said false in the same tick.
    if (!shared->finished.load()) {
        // the transfer stops at its next progress call (or by the stall limit); nobody waits for it
        shared->stop.store(true);
        worker.detach();
        // Built afresh, since shared->outcome still belongs to the worker at this point.
        LivePostOutcome abandoned;
        abandoned.abandoned = true;
        abandoned.result.error = QStringLiteral("The request to %1 was abandoned").arg(url);
        abandoned.result.failure = net::TransferFailure::Stopped;
        return abandoned;
    }
    worker.join();
    return shared->outcome;
}

QStringList LiveFailureTexts(const net::TransferResult &result, const QByteArray &reply)
{
    // The HTTP status is looked at before the failure kind, because an error answer may carry a
    // body worth showing. A 503 with the body "busy" gives the two lines "busy" and "503"; a 404
    // without a body gives just its fixed text.
    if (result.status >= 400) {
        QStringList lines;
        if (!reply.isEmpty())
            lines << QString::fromLatin1(reply);
        if (result.status == 404)
            lines << QStringLiteral("404: Document not found");
        else if (result.status == 500)
            lines << QStringLiteral("500: CGI script failed");
        else
            lines << QString::number(result.status);
        return lines;
    }
    switch (result.failure) {
    case net::TransferFailure::HostUnreachable: return {QStringLiteral("Host Unreachable")};
    case net::TransferFailure::TimedOut: return {QStringLiteral("Wait Timeout Expired")};
    case net::TransferFailure::ConnectionLost: return {QStringLiteral("Connection with remote host lost")};
    case net::TransferFailure::Stopped: return {QStringLiteral("Aborted")};
    default: return {QStringLiteral("Done Interrupted"), result.error};
    }
}

net::HttpProxy WorkstationLiveProxy()
{
    THttpProxySettings settings;
    LoadProxySettings(settings);
    // An empty proxy means "none set here"; exchange then keeps the proxy it already holds.
    if (!settings.UseProxy)
        return {};
    return net::HttpProxy{settings.Server, settings.Port, settings.UserName, settings.Password};
}

// Throws instead of returning a flag, so it has to run before a LiveRunFrame is made if a refused
// run is to leave the window's buttons alone.
void CheckLiveProfileReady(const LiveScoringContext &ctx)
{
    if (!ctx.profile.SettingsComplete)
        throw EPYCException(QStringLiteral("Not all configuration values have been set. Please click Setup button to "
                                           "correct this before proceeding."));
}

// The values are bound by position, time first and profile second. Nothing is caught here, so a
// failure reaches the caller, unlike in ExecLogged.
void StampLiveProfile(db::Connection &conn, int profileId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Update KBYUploaderProfiles Set LastSyncTime= :LST where ProfileID= :PID"),
                 {QDateTime::currentDateTime(), profileId});
    });
}

// Keys of params are the parameter names without the colon. Only DbError is caught, around the
// whole action, so one failed update does not end the run that called it; other exceptions pass
// through.
void ExecLogged(db::Connection &conn, const QString &sql, const QVariantMap &params, const QString &logFile)
{
    try {
        db::inAction(conn, [&](db::Transaction &tr) {
            db::Query q(tr, sql);
            for (auto it = params.begin(); it != params.end(); ++it)
                q.setParam(it.key(), it.value());
            q.execute();
        });
    } catch (const db::DbError &e) {
        if (!logFile.isEmpty())
            AppendToLog(logFile, e.message(), true);
    }
}

// Keeps a reference to the context, which must outlive the frame. Each callback is optional and is
// tested before use.
LiveRunFrame::LiveRunFrame(LiveScoringContext &context) : ctx_(context)
{
    if (ctx_.enableButtons)
        ctx_.enableButtons(false);
    if (ctx_.setSynchronising)
        ctx_.setSynchronising(true);
    if (ctx_.setCancelled)
        ctx_.setCancelled(false);
}

// The cancelled flag is left as it is, so code after the run can still tell a cancelled run from a
// completed one.
LiveRunFrame::~LiveRunFrame()
{
    if (ctx_.enableButtons)
        ctx_.enableButtons(true);
    if (ctx_.setSynchronising)
        ctx_.setSynchronising(false);
}

bool LiveRunFrame::Synchronising() const
{
    // Without a callback the run counts as synchronising, so it goes on to its end instead of
    // stopping at once.
    return !ctx_.synchronising || ctx_.synchronising();
}

void LiveRunFrame::Status(const QString &text, int rowHeight) const
{
    if (ctx_.status)
        ctx_.status->AddStatusLine(true, false, text, rowHeight);
}

void LiveRunFrame::PieLine(const QString &text) const
{
    if (ctx_.status)
        ctx_.status->AddStatusLine(false, true, text, 50);
}

void LiveRunFrame::Progress(int number, int count) const
{
    // The count test also guards the division below.
    if (!ctx_.status || count <= 0)
        return;
    // nearbyint follows the current rounding mode, by default halves to even: 1 of 8 is 12.5 and
    // shows 12, 3 of 8 is 37.5 and shows 38.
    ctx_.status->SetLastLineProgress(int(std::nearbyint(number * 100.0 / count)),
                                     QStringLiteral("  %1 of %2").arg(number).arg(count));
    ctx_.status->ProcessEvents();
}

// ------------------------------------------------------------------ the requests

TLiveScoring::TLiveScoring(LiveScoringContext &context) : ctx_(context) {}

// Used both for writing the fetched game and for finding it again to import, so the two sides
// agree on the name: folder "in" and match 42 give "in/Game_42.xml".
QString TLiveScoring::GameFileName(const QString &importFolder, int matchId)
{
    return QDir(importFolder).filePath(QStringLiteral("Game_%1.xml").arg(matchId));
}

void TLiveScoring::log(const QString &line, bool stamp)
{
    if (!ctx_.profile.LogFileName.isEmpty())
        AppendToLog(ctx_.profile.LogFileName, line, stamp);
}

void TLiveScoring::statusLine(const QString &text)
{
    if (ctx_.status)
        ctx_.status->AddStatusLine(true, false, text);
}

// The common path of GET, SET and CONFIG. The result is replyAccepted_, which starts false and
// which onReply must set to true; a transport failure sets replyFailed_ and skips onReply. A
// refused answer thus leaves replyFailed_ false, and the 3x3 branch of SendLiveGame relies on that
// difference.
bool TLiveScoring::exchange(LiveRequestKind kind, const QByteArray &body, bool useProxy,
                            const std::function<bool()> &keepWaiting,
                            const std::function<void(const QString &reply)> &onReply)
{
    replyDone_ = replyFailed_ = replyAccepted_ = false;
    lastError_.clear();
    // With useProxy false the settings are not read again, but a proxy kept from an earlier
    // request of this object is still sent along.
    if (useProxy) {
        const net::HttpProxy proxy = ctx_.proxy ? ctx_.proxy() : WorkstationLiveProxy();
        if (!proxy.host.trimmed().isEmpty())
            proxy_ = proxy; // a proxy switched off leaves the one set before
    }
    net::HttpPost request;
    request.body = body;
    request.contentType = FormContentType;
    request.proxy = proxy_;
    request.maxAuthRetries = 1; // a proxy asking for credentials gets them once

    // the wait runs the window's events itself
    const LivePostOutcome outcome =
        PostWhileLive(ctx_.profile.URL, request, ctx_.http, [&] { return !keepWaiting || keepWaiting(); });
    // Abandoned by the caller's own wish, so nothing is logged or shown here; only lastError_
    // tells of it.
    if (outcome.abandoned) {
        replyFailed_ = true;
        lastError_ = outcome.result.error;
        return false;
    }
    if (!outcome.result.ok) {
        replyFailed_ = true;
        const QStringList lines = LiveFailureTexts(outcome.result, outcome.reply);
        for (const QString &l : lines) {
            log(l);
            statusLine(l);
        }
        lastError_ = lines.join(QLatin1Char('\n'));
        return false;
    }
    const QString reply = QString::fromLatin1(outcome.reply); // one character per byte
    try {
        // The 3x3 handler gets an empty reply too, as it has to clear the synchronising flag and
        // judge the answer itself. For the other kinds an empty reply is simply not accepted.
        if (!reply.isEmpty() || kind == LiveRequestKind::Tavrix3on3Set)
            onReply(reply);
        else
            lastError_ = QStringLiteral("The service sent an empty reply");
    } catch (const LiveReplyError &e) {
        // Handlers throw LiveReplyError to refuse a reply with a text for the log and the console;
        // acceptance is withdrawn in case it was already set.
        replyAccepted_ = false;
        lastError_ = e.text;
        log(e.text);
        statusLine(e.text);
    }
    replyDone_ = true;
    return replyAccepted_;
}

// The masked request goes to logFileName, while the reply goes to the profile's own log. Success
// needs both a match count above zero and a written file, since callers open the file next.
bool TLiveScoring::RequestLiveGame(const LiveMatchRow &match, const QString &logFileName)
{
    replyText_.clear();
    const QByteArray body = LiveGetMessage(ctx_.profile.UserName, ctx_.profile.Password, match);
    if (!logFileName.isEmpty())
        AppendToLog(logFileName, MaskedLiveText(QString::fromUtf8(body)), false);
    return exchange(LiveRequestKind::Get, body, true, {}, [&](const QString &reply) {
        const bool reported = ReadLiveMatchCount(reply) > 0;
        log(QStringLiteral("Connecting to Kestrelby..."), true);
        log(reply);
        // No game yet is not thrown as an error: the call returns false with lastError_ set and no
        // file is written.
        if (!reported) {
            lastError_ = QStringLiteral("The service has no game for match %1").arg(match.Match_ID);
            return;
        }
        const QByteArray file = LiveGameFileBytes(ExtractDataBlock(reply), match.Match_ID);
        QString error;
        if (!writeWhole(GameFileName(ctx_.importFolder, match.Match_ID), file, &error))
            throw LiveReplyError(error);
        replyAccepted_ = true;
    });
}

// Two separate paths. Match kinds export the game as XML, send it and return the match key; the
// 3x3 kind sends one event document and returns the path of the saved reply. Kinds other than the
// 3x3 one do not touch the synchronising flags, which belong to the surrounding run.
bool TLiveScoring::SendLiveGame(int kind, const LiveMatchRow &match, QString &replyText)
{
    if (kind != Tavrix3on3Kind) {
        replyText_.clear();
        QString document;
        ExportPlaytraceGameXml(*ctx_.connection, match.Match_ID, ctx_.profile.UploadPictures, document);
        const QByteArray body = LiveSetMessage(ctx_.profile.UserName, ctx_.profile.Password, kind, match, document);
        log(MaskedLiveText(QString::fromUtf8(body)));
        const bool ok = exchange(LiveRequestKind::SetOrConfig, body, true, {}, [&](const QString &reply) {
            const LiveSetReply r = ReadLiveSetReply(reply);
            replyAccepted_ = r.accepted;
            // The key is taken over whatever the verdict, so callers must go by the return value
            // and not by a filled replyText.
            replyText_ = r.matchKey;
            log(reply);
            if (!r.accepted)
                lastError_ = QStringLiteral("The service did not accept match %1").arg(match.Match_ID);
        });
        replyText = replyText_;
        return ok;
    }

    // the 3x3 event document
    if (ctx_.setSynchronising)
        ctx_.setSynchronising(true);
    if (ctx_.setCancelled)
        ctx_.setCancelled(false);
    replyText_.clear();
    QString document;
    // A supplied document function takes precedence; otherwise the document is built from the sync
    // profile, not from the live-scoring profile, apart from the full-data choice.
    if (ctx_.tavrix3on3Document) {
        document = ctx_.tavrix3on3Document();
    } else {
        const SyncProfileRecord &sync = SyncProfile();
        TTavrix3on3Upload upload(*ctx_.connection, sync.UserName, sync.LastSync, sync.Password,
                                 ctx_.profile.UploadFullData);
        document = upload.Document;
    }
    // the kept copy shows no digest of the password
    const QString masked = MaskedLiveText(document);
    uploadFileName_ = QDir(ctx_.exportFolder)
                          .filePath(QStringLiteral("Tavrix3x3Upload") +
                                    QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy-hh-mm-ss")) +
                                    QStringLiteral(".xml"));
    {
        // The copy is a convenience: when it cannot be opened, the upload goes on without it.
        QFile copy(uploadFileName_);
        if (copy.open(QIODevice::WriteOnly | QIODevice::Append))
            copy.write(masked.toUtf8());
    }
    log(QStringLiteral("Connecting to Tavrix..."), true);
    // The log gets the body built from the masked text; the exchange below sends the one built
    // from the real document.
    log(QString::fromLatin1(Tavrix3on3SetBody(masked)));
    statusLine(QStringLiteral("Please be patient while your Tavrix 3x3 fieldhouse data is uploaded..."));
    const ui::WaitCursor busy(Qt::BusyCursor);   // until the exchange ends

    int dots = 0;
    const auto stillSynchronising = [&] {
        // Polled about every 10 ms, so 50 calls make half a second. Call 50 gives 1 dot, call 1000
        // gives 20, and call 1050 starts again at 1.
        if (ctx_.status && ++dots % 50 == 0) // a dot every half second or so, at most twenty
            ctx_.status->SetLastLineProgress(-1, QString((dots / 50 - 1) % 20 + 1, QLatin1Char('.')));
        return !ctx_.synchronising || ctx_.synchronising();
    };
    exchange(LiveRequestKind::Tavrix3on3Set, Tavrix3on3SetBody(document), true, stillSynchronising,
             [&](const QString &reply) {
                 QString why;
                 replyAccepted_ = IsTavrix3on3Reply(reply, &why);
                 log(reply);
                 // Cleared before the verdict, so that a refused reply ends the synchronising
                 // state as well.
                 if (ctx_.setSynchronising)
                     ctx_.setSynchronising(false);
                 if (!replyAccepted_)
                     throw LiveReplyError(why);
                 const QString file = QDir(ctx_.importFolder)
                                          .filePath(QStringLiteral("Tavrix3x3Sync ") +
                                                    QDateTime::currentDateTime().toString(
                                                        QStringLiteral("dd-MM-yyyy hh-mm-ss")) +
                                                    QStringLiteral(".xml"));
                 QString error;
                 // The reply was decoded as Latin-1, one character per byte, so toLatin1 gives
                 // back the service's own bytes whatever encoding the document uses.
                 if (!writeWhole(file, Tavrix3on3ReplyFileText(reply).toLatin1(), &error)) {
                     replyAccepted_ = false;
                     throw LiveReplyError(error);
                 }
                 replyText_ = file;
             });
    // Covers the ways out where the handler did not run, such as a lost connection or an abandoned
    // wait.
    if (ctx_.setSynchronising)
        ctx_.setSynchronising(false);
    // A cancel also sets replyFailed_, since the post was abandoned, so it is excluded here and
    // gets its own message below. A refused reply matches neither branch: its reason was already
    // shown by exchange, and the last return gives false.
    if (replyFailed_ && !(ctx_.cancelled && ctx_.cancelled())) {
        log(QStringLiteral("Unsuccessful Tavrix3x3 Fieldhouse Sync"));
        if (ctx_.status)
            ctx_.status->ShowFailure(QStringLiteral("The Tavrix 3x3 Fieldhouse sync has failed to complete due to an "
                                                    "unknown error. Please try again later."),
                                     QString());
        return false;
    }
    if (ctx_.cancelled && ctx_.cancelled()) {
        const QString text = QStringLiteral("The Tavrix 3x3 Fieldhouse sync was cancelled at the user's request");
        log(text);
        ui::dialogs().message(text, ui::Icon::Warning);
        return false;
    }
    replyText = replyText_;
    return replyAccepted_;
}

// Sent with useProxy false and without a keepWaiting function, so the wait lasts until the
// transfer ends by itself.
bool TLiveScoring::SendLiveSetupKey()
{
    const QByteArray body = LiveConfigMessage(ctx_.profile.UserName, ctx_.profile.Password, ctx_.profile.SetupKey);
    log(MaskedLiveText(QString::fromUtf8(body)));
    return exchange(LiveRequestKind::SetOrConfig, body, false, {}, [&](const QString &reply) {
        replyAccepted_ = ReadLiveSetReply(reply).accepted;
        log(reply);
        if (!replyAccepted_)
            lastError_ = QStringLiteral("The service did not accept the set-up key");
    });
}

// ------------------------------------------------------------------ the Playtrace run

QString PlaytraceUploadSelect()
{
    return QStringLiteral(
        "Select m.Match_ID, m.Match_Date, m.Match_Time, Coalesce(c.OnlineID,0) as CompOnlineID, "
        "Coalesce(t1.OnlineID,0) as Team1OnlineID, Coalesce(t2.OnlineID,0) as Team2OnlineID, "
        "Coalesce(g.OnlineID,0) as VenueOnlineID, Coalesce(g.ExternalOnlineID,0) as ExternalVenueID, "
        "t1.TeamCode as Team1Code, t2.TeamCode as Team2Code, m.Recstatus, "
        "Coalesce(g.VenueName,'') as VenueName, Coalesce(g.Suburb,'') as VenueCity, m.RoundNo as RoundNumber, "
        "Coalesce(r.RoundName,'') as RoundName, Coalesce(s.SeasonName,'') as SeasonName "
        "from Matches m "
        "join Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus=1 "
        "join Teams t1 on t1.Team_ID=m.Team_1 "
        "join Teams t2 on t2.Team_ID=m.Team_2 "
        "join Grounds g on g.Ground_ID=m.Ground_ID "
        "left outer join RoundDesc r on r.CompID=m.Comp_ID and r.GroupNo=m.GroupNo and r.RoundNo=m.RoundNo "
        "left outer join Seasons s on s.Season_ID=c.Season_ID_New "
        "where m.Recstatus=1 and m.Team_1>0 and m.Team_2>0 and m.UploadtoPTX='T' and m.Imported2='F' "
        "and m.Match_Date between :FROMDATE and :TODATE "
        "order by m.Match_Date, m.Match_Time, m.Match_ID");
}

// One column list filled in twice. The first half takes unlocked matches not yet imported, the
// second takes imported ones without any MatchActions row, locked or not. NumActions is a marker
// and not a count: 1 asks for the full import, 0 for the play-by-play alone. The Imported2 tests
// keep a match from appearing in both halves.
QString PlaytraceDownloadSelect()
{
    const QString columns = QStringLiteral(
        "Select m.Match_ID, m.Team_1, m.Team_2, Coalesce(g.OnlineID,0) as VenueOnlineID, "
        "Coalesce(c.OnlineID,0) as CompOnlineID, "
        "m.Match_ID || '-' || Coalesce(t1.Name,'') || ' vs ' || Coalesce(t2.Name,'') || ' ' || Coalesce(c.Name,'') "
        "as MatchDesc, m.Recstatus, %1 as NumActions "
        "from Matches m "
        "join Teams t1 on t1.Team_ID=m.Team_1 "
        "join Teams t2 on t2.Team_ID=m.Team_2 "
        "join Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus=1 "
        "join Grounds g on g.Ground_ID=m.Ground_ID "
        "where m.Recstatus=1 and m.UploadtoPTX='T' and m.Match_Date<=:TODAY and %2");
    return columns.arg(QStringLiteral("1"),
                       QStringLiteral("Coalesce(m.Locked,'F')='F' and m.Imported2='F'")) +
           QStringLiteral(" union ") +
           columns.arg(QStringLiteral("0"),
                       QStringLiteral("m.Imported2='T' and not exists "
                                      "(select 1 from MatchActions a where a.MatchID=m.Match_ID)")) +
           QStringLiteral(" order by 1");
}

// Reads by column name from an open query standing on a row; it neither moves nor closes the
// query.
LiveMatchRow ReadLiveMatchRow(const db::Query &q)
{
    LiveMatchRow m;
    m.Match_ID = q.asInt("Match_ID");
    m.Match_Date = q.asDate("Match_Date");
    m.Match_Time = q.asTime("Match_Time");
    m.CompOnlineID = q.asInt64("CompOnlineID");
    m.Team1OnlineID = q.asInt64("Team1OnlineID");
    m.Team2OnlineID = q.asInt64("Team2OnlineID");
    m.VenueOnlineID = q.asInt64("VenueOnlineID");
    m.ExternalVenueID = q.asInt64("ExternalVenueID");
    m.Team1Code = q.asString("Team1Code");
    m.Team2Code = q.asString("Team2Code");
    m.VenueName = q.asString("VenueName");
    m.VenueCity = q.asString("VenueCity");
    m.RoundNumber = q.asInt("RoundNumber");
    m.RoundName = q.asString("RoundName");
    m.SeasonName = q.asString("SeasonName");
    return m;
}

namespace {

struct DownloadRow {
    LiveMatchRow match;
    int numActions = 0;
};

// Copies the rows out so that the read transaction ends before the slow network exchanges and the
// updates that follow.
QList<LiveMatchRow> uploadRows(db::Connection &conn, int days)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, PlaytraceUploadSelect());
        const QDate today = QDate::currentDate();
        q.setParam(QStringLiteral("FROMDATE"), today);
        // Both ends count, so 3 days sent on the 10th covers the 10th to the 13th. A negative
        // setting is treated as 0, today only.
        q.setParam(QStringLiteral("TODATE"), today.addDays(qMax(0, days)));
        QList<LiveMatchRow> rows;
        for (q.open(); !q.eof(); q.next())
            rows << ReadLiveMatchRow(q);
        return rows;
    });
}

// Fills only the match id and the two online ids; the other fields of the match keep their
// defaults, so these rows are meant for the GET request and not for sending a match.
QList<DownloadRow> downloadRows(db::Connection &conn)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, PlaytraceDownloadSelect());
        q.setParam(QStringLiteral("TODAY"), QDate::currentDate());
        QList<DownloadRow> rows;
        for (q.open(); !q.eof(); q.next()) {
            DownloadRow r;
            r.match.Match_ID = q.asInt("Match_ID");
            r.match.VenueOnlineID = q.asInt64("VenueOnlineID");
            r.match.CompOnlineID = q.asInt64("CompOnlineID");
            r.numActions = q.asInt("NumActions");
            rows << r;
        }
        return rows;
    });
}

} // namespace

// Runs upload first, then download. A match that fails is skipped and the loop carries on; a
// cancel takes effect between matches, because the single requests are sent without a keepWaiting
// function. Anything thrown still releases the window through the frame.
void RunPlaytraceExchange(LiveScoringContext &ctx)
{
    CheckLiveProfileReady(ctx);
    db::Connection &conn = *ctx.connection;
    const LiveRunFrame frame(ctx);
    const auto synchronising = [&] { return frame.Synchronising(); };
    const auto status = [&](const QString &text) { frame.Status(text); };
    const auto progress = [&](int number, int count) { frame.Progress(number, count); };

    // One object for the whole run, so its proxy setting carries over from match to match.
    TLiveScoring live(ctx);
    {
        // upload: the flagged matches of the coming days
        const QList<LiveMatchRow> coming = uploadRows(conn, ctx.profile.DaysToUpload);
        if (coming.isEmpty()) {
            status(QStringLiteral("There are no current flagged games to be uploaded to Playtrace"));
        } else {
            frame.PieLine(QStringLiteral("Sending games"));
            int sent = 0;
            for (int i = 0; i < coming.size() && synchronising(); ++i) {
                progress(i + 1, int(coming.size()));
                QString key;
                if (live.SendLiveGame(PlaytraceKind, coming[i], key)) {
                    ++sent;
                    // Written per match as an action of its own, so matches already sent stay
                    // recorded if the run is cancelled later or another update fails.
                    ExecLogged(conn,
                               QStringLiteral("Update Matches set UploadedtoPTX=:UDT,PTXMatchKey=:LK where Match_ID=:MID"),
                               {{QStringLiteral("UDT"), QDateTime::currentDateTime()},
                                {QStringLiteral("LK"), key},
                                {QStringLiteral("MID"), coming[i].Match_ID}},
                               ctx.profile.LogFileName);
                }
            }
            status(QStringLiteral("%1 games have been successfully uploaded to Playtrace").arg(sent));
        }

        // download: the flagged matches played so far
        if (synchronising()) {
            const QList<DownloadRow> played = downloadRows(conn);
            if (played.isEmpty()) {
                if (ctx.cancelled && ctx.cancelled())
                    status(QStringLiteral("Synchronisation has been cancelled"));
                else
                    status(QStringLiteral("There are no current flagged games to be download from %1")
                               .arg(QStringLiteral("Playtrace")));
            } else {
                frame.PieLine(QStringLiteral("Requesting games"));
                const QString folder = QDir(ctx.importFolder).filePath(QStringLiteral("Playtrace"));
                QDir().mkpath(folder);
                // Taken once so that both log files of a run carry the same time in their names.
                const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh-mm-ss"));
                const QString importLog = QDir(folder).filePath(QStringLiteral("PTXImportLog ") + stamp + ".txt");
                const QString addedLog = QDir(folder).filePath(QStringLiteral("PTXNewRegLog ") + stamp + ".txt");
                // Writes the heading before any import, so the file offered at the end has content
                // even when no player was added.
                AppendToLog(addedLog,
                            QStringLiteral("New Players added during Playtrace import on ") +
                                QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                            false);
                int imported = 0;
                for (int i = 0; i < played.size() && synchronising(); ++i) {
                    progress(i + 1, int(played.size()));
                    if (!live.RequestLiveGame(played[i].match, ctx.profile.LogFileName))
                        continue;
                    // The game file lies in the import folder itself; only the two logs go into
                    // the subfolder.
                    const QString file = TLiveScoring::GameFileName(ctx.importFolder, played[i].match.Match_ID);
                    // numActions 0 marks a match that was imported before without its actions, and
                    // is passed on as playByPlayOnly.
                    const bool ok = ctx.importGame
                                        ? ctx.importGame(file, importLog, addedLog, played[i].numActions == 0)
                                        : import::ImportBasketballXmlGame(conn, StatsModule(), file, importLog,
                                                                          addedLog, played[i].numActions == 0);
                    if (ok)
                        ++imported;
                }
                status(imported == 1 ? QStringLiteral("1 game has been imported from Playtrace")
                                     : QStringLiteral("%1 games have been imported from Playtrace").arg(imported));
                // Reached whenever there were matches to fetch, even if none was imported; an
                // empty list leaves the old time. A failed update is only logged, so the closing
                // questions still appear.
                ExecLogged(conn, QStringLiteral("Update KBYUploaderProfiles Set LastSyncTime= :LST where ProfileID= :PID"),
                           {{QStringLiteral("LST"), QDateTime::currentDateTime()},
                            {QStringLiteral("PID"), ctx.profileId}},
                           ctx.profile.LogFileName);
                // The frame is still alive here, so the window's buttons stay disabled until both
                // questions are answered.
                if (imported > 0) {
                    if (ui::dialogs().confirm(QStringLiteral("Playtrace processing is now complete. Would you like to "
                                                             "view the import log now?")))
                        ShellOpenDocument(importLog);
                    if (ui::dialogs().confirm(
                            QStringLiteral("Would you like to view the members added during the import process?")))
                        ShellOpenDocument(addedLog);
                }
            }
        }
    }
}

} // namespace pennant::sync
