/*
 * Downloads the online results file and saves it to disk. FetchOnlineResultsFile leads: it fills
 * the record returned by OLRProfile(), repeats the set-up until URL, user name and password are
 * all there, runs DownloadOnlineResults and writes the lines only when the end marker came.
 * Besides the boolean, the reply list carries the outcome back: empty after a cancel, holding the
 * connect error text after a failed transfer, and the received lines otherwise.
 */
#include "sync/OnlineResults.h"

#include "core/EPYCException.h"
#include "core/TextDecoding.h"
#include "core/UploaderSecrets.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/net/Beside.h"
#include "sync/UploaderEvents.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>


namespace pennant::sync {

// ------------------------------------------------------------------ download

QByteArray OnlineResultsRequestBody(const QString &userName, const QString &password)
{
    return (QStringLiteral("\nUsername:") + userName + QStringLiteral("\nPassword:") + password).toUtf8();
}

namespace {

void status(UploaderStatusSink *sink, bool span, bool icon, const QString &text)
{
    if (sink)
        sink->AddStatusLine(span, icon, text);
}

} // namespace

bool DownloadOnlineResults(const OLRProfileRecord &profile, QStringList &reply, const net::HttpProxy &proxy,
                           UploaderStatusSink *statusSink, const net::HttpOptions &options)
{
    net::HttpPost request;
    request.contentType = OnlineResultsContentType;
    request.body = OnlineResultsRequestBody(profile.UserName, profile.Password);
    request.proxy = proxy;
    request.maxAuthRetries = OnlineResultsAuthRetries;
    status(statusSink, true, false, QStringLiteral("Connecting to Kestrelby..."));
    status(statusSink, false, true, QStringLiteral("Data uploaded"));

    QByteArray body;
    // Atomic because the transfer writes it while the window's progress callback reads it.
    std::atomic<qint64> received{0};
    const net::TransferResult result = net::runBeside<net::TransferResult>(
        [&](const std::atomic_bool &stop) {
            return net::post(profile.URL, request, &body, options, [&](const net::PostProgress &p) {
                received = p.received;
                return !stop;
            });
        },
        [statusSink] { return statusSink && statusSink->CancelRequested(); },
        [&] {
            if (statusSink && received > 0)
                statusSink->SetLastLineProgress(-1, ReceiveProgressText(received));
        });
    // Tested before the failure branch, so that a cancelled transfer is not reported as a
    // connection error.
    if (result.stopped) {
        reply.clear();
        status(statusSink, true, false, OnlineResultsDownloadCancelled);
        return false;
    }
    if (!result.ok) {
        QString message = result.error;
        // Replacing an empty string would insert the asterisks between all characters of the
        // message, hence the check.
        if (!profile.Password.isEmpty())
            message.replace(profile.Password, QStringLiteral("****"));
        // FetchOnlineResultsFile looks for OnlineResultsConnectError in the reply to tell a failed
        // connection from missing data, so this text must stay in it.
        reply << QString() << OnlineResultsConnectError << message;
        return false;
    }
    const QString text = DecodeText(body);
    // Filled before the marker is looked for, so an incomplete reply still reaches the caller
    // along with false.
    reply = SplitSectionText(text);
    if (text.contains(OnlineResultsEndMarker)) {
        status(statusSink, true, false, QStringLiteral("Online Results file has been downloaded.."));
        return true;
    }
    status(statusSink, true, false, QStringLiteral("Unable to download Online Results file.."));
    return false;
}

namespace {

void readProfile3(db::Connection &connection, OLRProfileRecord &record)
{
    // The record outlives this call. Clearing it first keeps old values from passing as current
    // when the profile row is missing; the empty fields then make the caller ask for the set-up.
    record.URL.clear();
    record.UserName.clear();
    db::readOnly(connection, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select UploaderAddress, KBYUserName from KBYUploaderProfiles where ProfileID=:PID"));
        q.setParam(QStringLiteral("PID"), OnlineResultsProfileId);
        q.open();
        if (!q.eof()) {
            record.URL = q.asString(0).trimmed();
            record.UserName = q.asString(1).trimmed();
        }
    });
    record.Password = ReadUploaderCredentials(connection, OnlineResultsProfileId, false).Password;
}

bool saveLines(const QString &fileName, const QStringList &lines)
{
    // QSaveFile writes to a temporary file and puts it in place only on commit(), so an existing
    // file stays whole if something fails. A failed write() makes commit() return false, which is
    // why the writes are not checked one by one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines)
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    return file.commit();
}

} // namespace

bool FetchOnlineResultsFile(db::Connection &connection, const QString &fileName, const OnlineFetchHooks &hooks)
{
    OLRProfileRecord &profile = OLRProfile();
    readProfile3(connection, profile);
    // The profile is read again after each set-up, and the question returns until all three values
    // are filled or the user declines. A URL or user name of blanks only counts as empty, since
    // both were trimmed.
    while (profile.URL.isEmpty() || profile.UserName.isEmpty() || profile.Password.isEmpty()) {
        if (!ui::dialogs().confirm(QStringLiteral("You must enter the username,password and URL details for Online "
                                                  "Results file download. Would you like to set this up now?"),
                                   ui::Icon::Warning))
            return false;
        // Nothing to set it up with, or the set-up was refused.
        if (!hooks.setup || !hooks.setup(OnlineResultsProfileId))
            return false;
        readProfile3(connection, profile);
    }
    QStringList reply;
    const bool downloaded = DownloadOnlineResults(profile, reply, hooks.proxy, hooks.status, hooks.http);
    // A file that cannot be written or a connection that failed raises once
    // the run is stopped; the window that runs it shows the error box.
    QString failure;
    // The order of these cases matters: a cancel leaves the reply empty, and without this first
    // branch it would fall through to the "no data" warning.
    if (!downloaded && hooks.status && hooks.status->CancelRequested()) {
        // the user stopped it: nothing to say beyond the status line
    } else if (downloaded) {
        if (saveLines(fileName, reply))
            return true;
        failure = QStringLiteral("Cannot write %1").arg(QDir::toNativeSeparators(fileName));
    } else if (!reply.join(QLatin1Char('\n')).contains(OnlineResultsConnectError)) {
        // Reached when the transfer worked but the end marker was absent.
        ui::dialogs().message(QStringLiteral("There appears to be no online results data available at the moment"),
                              ui::Icon::Warning);
    } else {
        failure = reply.join(QLatin1Char('\n'));
    }
    // Runs after a cancel, a "no data" warning or a failure, and before the throw, which would
    // otherwise skip it. A saved file and a declined set-up have already returned above and do not
    // call it.
    if (hooks.stopped)
        hooks.stopped();
    if (!failure.isEmpty())
        throw EPYCException(failure);
    return false;
}

} // namespace pennant::sync
