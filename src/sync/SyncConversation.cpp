/*
 * Carries out one synchronisation with the online service as a conversation of three stages, pre,
 * sync and ack, and keeps its state in a SyncLog row and a text log. The pre reply decides whether
 * the run may go on and whether it only downloads; the sync message uploads the local changes and
 * its reply is saved and applied to the local tables; the ack tells the service so. The stages
 * share one outcome and a few members, so they must run in that order: the new synchronisation
 * number read at the sync stage is stored after the ack has been answered. A stage ends the run
 * early by throwing RunEnds, and the SyncLog row is completed on that path as well.
 */
#include "sync/SyncConversation.h"
#include "sync/UploaderEvents.h"

#include "core/EPYCException.h"
#include "core/Logs.h"
#include "mail/MailTransports.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Dialogs.h"
#include "sync/SyncApply.h"
#include "sync/SyncMessage.h"
#include "sync/SyncSections.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/net/Beside.h>

#include <mutex>
#include <optional>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>

namespace pennant::sync {

// Hyphens stand between the parts of the time because Windows allows no colon in a file name;
// 14:07:09 gives "2-07-09 pm". The name is exact to the second only, and saveChangeFile relies on
// the extension being four characters long.
QString ChangeFileName(const QDateTime &when)
{
    return QStringLiteral("MemberSync ") + when.toString(QStringLiteral("dd-MM-yyyy h-mm-ss ap")) +
           QStringLiteral(".txt");
}

// Sends nothing itself: it fills in the report for the caller. The attachment starts as the plain
// log and is replaced by the zip when zipping reports success, so a false return or an
// EPYCException still leaves a report with the log attached.
SyncProblemReport PrepareSyncProblemReport(const QString &logFile, const QString &organisationName)
{
    SyncProblemReport report;
    report.to = ReadSetting(QStringLiteral("Sync Support Address"), QString(), QStringLiteral("S"), true, ProductKey)
                    .toString()
                    .trimmed();
    report.subject = QStringLiteral("Synchronisation Problem") + QStringLiteral(" - ") + organisationName;
    report.attachment = logFile;
    try {
        if (mail::ZipAttachmentFiles(logFile, QStringLiteral("new"), QStringLiteral("Files.zip")))
            report.attachment = mail::ZipAttachmentPath(logFile, QStringLiteral("Files.zip"));
    } catch (const EPYCException &) {
        // the text file goes as it is
    }
    return report;
}

namespace {

// The end of a run before its ack, by a refusal, a question answered No or a failure.
struct RunEnds
{
};

// Holds the state of one run and is used for a single call of run(). The settings and hooks are
// kept by reference and must outlive it. Any hook may be empty, so each is tested before it is
// called.
class Conversation
{
public:
    Conversation(db::Connection &conn, const SyncRunSettings &settings, const SyncRunHooks &hooks)
        : m_conn(conn), m_settings(settings), m_hooks(hooks)
    {
        m_firstSyncCode = settings.firstSyncCode.left(14);
    }

    SyncRunOutcome run();

private:
    // --- what the window shows and the log
    void status(const QString &text, bool highlighted = false)
    {
        if (m_hooks.status)
            m_hooks.status(text, highlighted);
    }
    void log(const QString &text, bool stamped)
    {
        AppendToLog(m_out.logFile, text, stamped);
    }
    void statusAndLog(const QString &text, bool stamped = true)
    {
        status(text);
        log(text, stamped);
    }
    // True once the run has cancelled itself (m_cancelled) or while the window's hook says so. The
    // hook is asked anew at each call, so the stages test this between their steps.
    bool cancelled() const { return m_cancelled || (m_hooks.cancelled && m_hooks.cancelled()); }
    ui::Dialogs &ask() { return ui::dialogs(); }
    // A failure that ends the run: the window shows it.
    void failed(const QString &text, const QString &title = {})
    {
        if (m_hooks.failed)
            m_hooks.failed(text, title);
    }
    // A question; an automatic run asks none and takes No.
    bool confirm(const QString &text, ui::Icon icon = ui::Icon::Question)
    {
        return !m_settings.automatic && ask().confirm(text, icon);
    }

    // --- database
    void exec(const QString &sql, const QVariantList &params = {})
    {
        // Each call is an action of its own, so statements that must stand or fall together go
        // into one db::inAction block instead, as in storeNumbers.
        db::inAction(m_conn, [&](db::Transaction &tr) { db::exec(tr, sql, params); });
    }
    QVariant single(const QString &sql, const QVariantList &params = {})
    {
        return db::readOnly(m_conn, [&](db::Transaction &tr) { return db::scalar(tr, sql, params); });
    }
    QDateTime serverTime()
    {
        // The clock of the database server is used, not that of this computer, so the stamps sent
        // and stored do not depend on which workstation runs the synchronisation.
        return single(QStringLiteral("SELECT CAST('NOW' AS TIMESTAMP) from RDB$DATABASE")).toDateTime();
    }

    void createSyncLogRow();
    bool send(SyncStage stage, int maxAuthRetries, bool noChanges, QStringList &reply, QString &replyText);
    SyncExchange postBeside(const QByteArray &message, int maxAuthRetries, const net::PostProgressCallback &progress);
    QString saveChangeFile(const QString &replyText);
    void applyChangeFile(const QString &file);
    void preStage();
    void syncStage();
    void ackStage();
    void reportQuestion();
    void storeNumbers();
    void finish();

    db::Connection &m_conn;
    const SyncRunSettings &m_settings;
    const SyncRunHooks &m_hooks;
    SyncRunOutcome m_out;
    // Cut to 14 characters from the settings, or made by run() when those have none; it goes out
    // in every message.
    QString m_firstSyncCode;
    QDateTime m_time;          // the server time of this run's sync-stage message
    // Set when the user accepts a failed time check; messages built after that carry the override.
    bool m_timeOverride = false;
    bool m_cancelled = false;
    // Read from the sync reply and held here until storeNumbers writes it.
    qint64 m_newSyncNum = 0;
    // Both replies, pre and sync, set the count and the address; the later one counts when
    // ackStage asks about duplicates.
    int m_duplicateCount = 0;
    QString m_duplicateUrl;
};

// Must come first in a run: the log's name is made from the new SyncID, and finish() updates the
// row inserted here. The three flags start as 'F', so a run that is broken off before finish()
// stays recorded as having completed no stage.
void Conversation::createSyncLogRow()
{
    db::inAction(m_conn, [&](db::Transaction &tr) {
        m_out.syncId = int(db::nextGeneratorValue(tr, QStringLiteral("GEN_SYNCLOG_ID")));
        db::exec(tr,
                 QStringLiteral("insert into SyncLog (SyncID, ProfileID, Pre, Sync, Ack) "
                                "values (:SID, :PID, 'F', 'F', 'F')"),
                 {m_out.syncId, m_settings.profileId});
    });
    QDir().mkpath(m_settings.exportFolder);
    m_out.logFile = QDir(m_settings.exportFolder).filePath(QStringLiteral("synclog %1.txt").arg(m_out.syncId));
    // Log lines are appended, so a file left under the same number would otherwise run on into
    // this one.
    QFile::remove(m_out.logFile);
}

// Builds the message of one stage, exchanges it and logs both sides. Returns false when the
// exchange failed, with the reply's text left for the caller to show; a failure after a cancel
// throws RunEnds instead. With noChanges a sync message goes out without a change file. The
// retries are passed on to the transfer.
bool Conversation::send(SyncStage stage, int maxAuthRetries, bool noChanges, QStringList &reply, QString &replyText)
{
    SyncMessageFields f;
    f.appVersion = m_settings.appVersion;
    f.syncNum = m_settings.syncNum;
    f.clientInstall = m_settings.clientInstall == QLatin1String("0000") ? QString() : m_settings.clientInstall;
    f.userName = m_settings.userName;
    f.password = m_settings.password;
    f.lastSyncStamp = LastSyncStampText(m_settings.lastSync);
    // The time is read before the change file is generated, and the sync stage's value later
    // becomes LastSyncTime. Rows changed while the file is being written are therefore stamped
    // later than that time and are not passed over by it.
    const QDateTime now = serverTime();
    if (stage == SyncStage::Sync)
        m_time = now;
    f.timeStamp = SyncStampText(now);
    f.checkDateOverride = m_timeOverride ? 1 : 0;
    f.firstSyncCode = m_firstSyncCode;
    f.stage = stage;
    if (stage == SyncStage::Sync && !noChanges) {
        GenerateSyncFile(m_conn, m_settings.profileId, m_settings.lastSync,
                         {m_settings.exportFolder, m_settings.attachFileName,
                          [this](const QString &line) { status(line); }, m_hooks.progress});
        QFile changes(QDir(m_settings.exportFolder).filePath(m_settings.attachFileName));
        if (changes.open(QIODevice::ReadOnly))
            f.changeFile = changes.readAll();
    }
    const QByteArray message = BuildSyncMessage(f);

    status(QStringLiteral("Connecting to Kestrelby..."), true);
    log(QStringLiteral("Connecting to Kestrelby..."), true);
    net::PostProgressCallback progress;
    if (stage == SyncStage::Sync)
        status(QStringLiteral("Data uploaded"));
    // A transfer hook takes over the progress of every stage and is told the message's size.
    // Without one only the sync stage reports any; for pre and ack the callback stays empty and
    // postBeside shows nothing.
    if (m_hooks.transfer) {
        progress = m_hooks.transfer(stage, message.size());
    } else if (stage == SyncStage::Sync) {
        // the upload against the message's size, then the download's bytes on a line of its own
        progress = [this, downloading = false](const net::PostProgress &p) mutable {
            if (p.received > 0 && !downloading) {
                downloading = true;
                status(QStringLiteral("Data Downloaded"));
            }
            if (!m_hooks.progress)
                return true;
            if (downloading)
                m_hooks.progress(ReceiveProgressText(p.received));
            else if (p.sendTotal > 0)
                m_hooks.progress(SendProgressText(p.sent, p.sendTotal));
            return true;
        };
    }
    const SyncExchange e = postBeside(message, maxAuthRetries, progress);
    // Only a failed exchange is taken as cancelled. If the reply had already arrived when Close
    // was pressed, it is logged and returned as usual, and the stages test cancelled() themselves.
    if (!e.ok && cancelled()) {
        statusAndLog(SyncCancelledText);
        m_cancelled = true;
        throw RunEnds{};
    }
    // The message is logged after the exchange, with the password masked, and not at all if the
    // transfer itself failed.
    if (!e.transportFailed)
        log(QString::fromUtf8(MaskSyncPassword(message)), false);
    replyText = e.replyText;
    reply = ReplyLines(replyText);
    log(replyText, false);
    if (e.ok) {
        status(QStringLiteral("Connection successful"));
        log(QStringLiteral("Connection successful"), true);
    } else {
        status(QStringLiteral("Connection unsuccessful"));
        log(QStringLiteral("Connection unsuccessful"), true);
    }
    return e.ok;
}

// The request runs beside the window: it repaints, Close stops the
// transfer at its next tick, and the progress the transfer reports is shown
// from the window's own thread (the last of the upload, then the last of the
// download, at every tick and once more at the end).
SyncExchange Conversation::postBeside(const QByteArray &message, int maxAuthRetries,
                                      const net::PostProgressCallback &progress)
{
    // The transfer's thread writes the two reports and the window's thread takes them, so both go
    // through this lock. Each holds just the latest value: if 10, 20 and 30 bytes are reported
    // between two ticks, only 30 is shown.
    std::mutex guard;
    std::optional<net::PostProgress> sending, receiving;
    const auto show = [&] {
        if (!progress)
            return;
        std::optional<net::PostProgress> up, down;
        {
            // The reports are moved out under the lock and shown after it is released, so that a
            // slow repaint does not hold up the transfer. Swapping with an empty value also marks
            // them as taken, and a tick without news shows nothing.
            std::lock_guard<std::mutex> lock(guard);
            up.swap(sending);
            down.swap(receiving);
        }
        if (up)
            progress(*up);
        if (down)
            progress(*down);
    };
    const SyncExchange e = net::runBeside<SyncExchange>(
        [&](const std::atomic_bool &stop) {
            return PostSyncMessage(m_settings.uploaderAddress, message, m_settings.proxy, maxAuthRetries,
                                   m_settings.http, [&](const net::PostProgress &p) {
                                       {
                                           std::lock_guard<std::mutex> lock(guard);
                                           (p.received > 0 ? receiving : sending) = p;
                                       }
                                       return !stop;
                                   });
        },
        [this] { return cancelled(); }, show);
    // A report that came in after the last tick would otherwise never be shown.
    show();
    return e;
}

// Keeps the whole reply as a file before anything is applied, and returns its path. The file joins
// the outcome's list once it is completely written. A failure to write is thrown as a
// runtime_error, which run() passes on to its caller after finishing the SyncLog row.
QString Conversation::saveChangeFile(const QString &replyText)
{
    QDir().mkpath(m_settings.importFolder);
    const QString base = ChangeFileName(QDateTime::currentDateTime());
    QString path = QDir(m_settings.importFolder).filePath(base);
    // Two replies saved within the same second would share a name. The ".txt" is cut off and a
    // number added, so the second becomes "... pm (2).txt" and the third "... pm (3).txt".
    for (int n = 2; QFile::exists(path); ++n)
        path = QDir(m_settings.importFolder).filePath(base.chopped(4) + QStringLiteral(" (%1).txt").arg(n));
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves no half file under this name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(replyText.toUtf8()) < 0 || !file.commit())
        throw std::runtime_error(QStringLiteral("The downloaded changes cannot be saved as %1: %2")
                                     .arg(QDir::toNativeSeparators(path), file.errorString())
                                     .toStdString());
    m_out.changeFiles << path;
    return path;
}

// Applies a saved file as an action of its own, which is therefore committed before the ack is
// sent. A refused file ends the run with its message; a database failure outside the lines is not
// caught here and goes up through run().
void Conversation::applyChangeFile(const QString &file)
{
    SyncApplyOptions options;
    options.logFile = m_out.logFile;
    options.status = [this](const QString &line) { status(line); };
    options.progress = m_hooks.progress;
    try {
        const SyncApplyResult r = ProcessSyncFile(m_conn, m_settings.profileId, file, options);
        // Added to and not assigned, because a run may apply a file at the pre stage and another
        // at the sync stage.
        m_out.updatedMembers += r.updatedMembers;
    } catch (const SyncFileRefused &e) {
        log(e.text, true);
        failed(e.text);
        throw RunEnds{};
    }
}

// Asks the service whether the run may go on and applies any changes that come with the answer. It
// returns normally only when the sync stage may follow; otherwise it throws RunEnds. The loop goes
// round again in one case, when the ack of an earlier unfinished synchronisation could not be
// sent.
void Conversation::preStage()
{
    bool repeat = true;
    while (repeat && !cancelled()) {
        const QString starting = QStringLiteral("Starting Member Sync #%1").arg(m_out.syncId);
        statusAndLog(starting);
        QStringList reply;
        QString text;
        if (!send(SyncStage::Pre, 3, false, reply, text)) {
            failed(text, QStringLiteral("Synchronisation - pre stage"));
            log(text, false);
            throw RunEnds{};
        }
        m_out.pre = true;
        // The checks below act on 1 and 0 alone. An answer with any other value shows nothing and
        // does not stop the run.
        const int auth = ReadReplyInt(reply, QStringLiteral("Auth"));
        const int timeCheck = ReadReplyInt(reply, QStringLiteral("TimeCheck"));
        const int proceed = ReadReplyInt(reply, QStringLiteral("Proceed"));
        const int syncNumProceed = ReadReplyInt(reply, QStringLiteral("SyncNumProceed"));
        const int maintenance = ReadReplyInt(reply, QStringLiteral("Maintenance"));
        const int overload = ReadReplyInt(reply, QStringLiteral("Overload"));
        const int firstSyncProceed = ReadReplyInt(reply, QStringLiteral("FirstSyncProceed"));
        m_duplicateCount = ReadReplyInt(reply, QStringLiteral("DuplicateCount"));
        m_duplicateUrl = ReadReplyText(reply, QStringLiteral("DuplicateURL"));
        const QString message = ReadReplyText(reply, QStringLiteral("Message"));
        if (!message.isEmpty())
            ask().message(message, ui::Icon::Warning);

        if (auth == 1) {
            status(QStringLiteral("Authorisation successful"));
        } else if (auth == 0) {
            const QString t = QStringLiteral("Authorisation has failed, please check your username and password "
                                             "before trying to synchronise again.");
            statusAndLog(t);
            ask().message(t, ui::Icon::Warning);
            throw RunEnds{};
        }
        if (firstSyncProceed == 1) {
            statusAndLog(QStringLiteral("First Sync check has been successful."));
        } else if (firstSyncProceed == 0) {
            statusAndLog(QStringLiteral("First sync check indicates that different data may be being synchronised. "
                                        "Synchronisation will be halted."));
            failed(QStringLiteral("There is a possibility that the database that you are trying to synchronise is "
                                  "not the same one that was used previously. To protect your database, "
                                  "synchronisation will not be allowed to proceed. Please contact Kestrelby support "
                                  "to obtain assistance on how to fix this problem."));
            throw RunEnds{};
        }
        if (overload == 1) {
            statusAndLog(QStringLiteral("Server is overloaded, synchronisation cannot be done at this time."), false);
            ask().message(QStringLiteral("The server is currently overloaded, please try again in 10 minutes."),
                          ui::Icon::Warning);
            throw RunEnds{};
        } else if (overload == 0) {
            statusAndLog(QStringLiteral("Server is not overloaded and is ready for synchronisation at this time."),
                         false);
        }
        if (timeCheck == 1) {
            statusAndLog(QStringLiteral("Time check has been successful."));
        } else if (timeCheck == 0) {
            statusAndLog(QStringLiteral("Time check indicates an unacceptable time difference for synchronisation."));
            if (!confirm(QStringLiteral("A time check indicates that your computer time does not match the "
                                              "time on the server. You may proceed anyway if you believe that your "
                                              "time is correct, or you may correct your system time and retry. "
                                              "Would you like to proceed with synchronisation?"),
                               ui::Icon::Warning))
                throw RunEnds{};
            // The pre message is not repeated for this; the override goes out with the next
            // message.
            m_timeOverride = true;
            statusAndLog(QStringLiteral("Time override has been selected."));
        }
        // This answer is only reported. Whether the run stops is decided by the separate checks
        // around it.
        if (proceed == 1)
            statusAndLog(QStringLiteral("There are no known problems in synchronising at this point."));
        else if (proceed == 0)
            statusAndLog(QStringLiteral("Problems have been identified that need to be remedied."));
        if (maintenance == 1) {
            statusAndLog(QStringLiteral("Server is undergoing maintenance, synchronisation cannot be done at this "
                                        "time."));
            ask().message(QStringLiteral("The server is undergoing maintenance, please try again in 10 minutes"),
                          ui::Icon::Warning);
            throw RunEnds{};
        } else if (maintenance == 0) {
            statusAndLog(QStringLiteral("Server is ready for synchronisation at this time."));
        }
        if (syncNumProceed == 1) {
            statusAndLog(QStringLiteral("Synchronisation number check has been successful."));
        } else if (syncNumProceed == 0) {
            statusAndLog(QStringLiteral("Synchronisation number check has failed."));
            const QString &title = m_settings.applicationTitle;
            if (!confirm(
                    QStringLiteral("The synchronisation number is not consistent with the online database. This "
                                   "may indicate that you have restored an earlier copy of your database. If you "
                                   "choose to proceed then no data will be uploaded from %1 in this "
                                   "synchronisation, however data will be downloaded from Kestrelby to attempt to "
                                   "bring your %2 database up to date with the Online database. If you are sure "
                                   "that this is what you wish to do, then select Yes, otherwise select No and "
                                   "contact Kestrelby support for assistance.")
                        .arg(title, title),
                    ui::Icon::Warning)) {
                // Declining counts as a cancel, so the outcome says cancelled and run() does not
                // offer a further synchronisation.
                m_cancelled = true;
                throw RunEnds{};
            }
            // From here on nothing is uploaded: the sync message goes without a change file,
            // LastSyncTime keeps its old value, and run() offers another synchronisation at the
            // end. The flag is not cleared again within the run, even if the pre stage is
            // repeated.
            m_out.downloadOnly = true;
        }

        // Three cases: a reply without changes leads straight to the sync stage; changes in a
        // normal run are applied and need no ack of their own; changes in a download-only run come
        // from an unfinished synchronisation and are applied and acknowledged first.
        if (!ReplyHasChanges(text)) {
            repeat = false;
        } else if (!m_out.downloadOnly) {
            statusAndLog(QStringLiteral("Processing pre-sync updates"));
            applyChangeFile(saveChangeFile(text));
            repeat = false;
        } else {
            status(QStringLiteral("Processing changes from previously unfinished synchronisation"));
            applyChangeFile(saveChangeFile(text));
            status(QStringLiteral("Acknowledging previously unfinished sychronisation"));
            QStringList ack;
            QString ackText;
            // If the ack cannot be sent, repeat stays true and the pre stage is asked again. An
            // ack that is answered without Finish=1 ends the run.
            if (send(SyncStage::Ack, 5, false, ack, ackText)) {
                if (ReadReplyInt(ack, QStringLiteral("Finish")) == 1) {
                    log(QStringLiteral("Previously unfinished sychronisation has been acknowledged. "
                                       "Synchronisation process will now restart."),
                        true);
                    status(QStringLiteral("Previously unfinished sychronisation has been acknowledged."));
                    status(QStringLiteral("Synchronisation process will now restart."));
                    repeat = false;
                } else {
                    statusAndLog(QStringLiteral("Unable to acknowledge previous unfinished synchronisation."));
                    throw RunEnds{};
                }
            }
        }
    }
    // The loop also ends when the user cancels, possibly before its first pass, and the sync stage
    // must not follow then.
    if (cancelled())
        throw RunEnds{};
}

// Uploads the local changes, takes over the settings in the reply and applies the downloaded
// changes. The order matters towards the end: the season ids can be translated only after the file
// has been applied.
void Conversation::syncStage()
{
    QStringList reply;
    QString text;
    if (!send(SyncStage::Sync, 3, m_out.downloadOnly, reply, text)) {
        failed(text, QStringLiteral("Synchronisation - sync stage"));
        log(text, false);
        reportQuestion();
        throw RunEnds{};
    }
    if (cancelled())
        throw RunEnds{};
    // Set as soon as the reply is in, so the SyncLog row shows the sync stage as done even if
    // applying the file then fails.
    m_out.sync = true;
    m_duplicateCount = ReadReplyInt(reply, QStringLiteral("DuplicateCount"));
    m_duplicateUrl = ReadReplyText(reply, QStringLiteral("DuplicateURL"));
    const QString message = ReadReplyText(reply, QStringLiteral("Message"));
    m_newSyncNum = ReadReplyText(reply, QStringLiteral("NewSyncNum")).trimmed().toLongLong();
    const int forceSync = ReadReplyInt(reply, QStringLiteral("ForceSync"));
    db::inAction(m_conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Update IDCtrl Set ForceSync=:FS"),
                 {forceSync != 0 ? QStringLiteral("T") : QStringLiteral("F")});
        for (int n : {1, 2}) {
            // An empty name switches the field off and clears its name to NULL. If Other1 is
            // "Shirt size", Useother1 becomes 'T' and Other1Name "Shirt size".
            const QString name = ReadReplyText(reply, QStringLiteral("Other%1").arg(n)).trimmed();
            db::exec(tr, QStringLiteral("Update IDCtrl Set Useother%1=:USE, Other%1Name=:ON").arg(n),
                     {name.isEmpty() ? QStringLiteral("F") : QStringLiteral("T"),
                      name.isEmpty() ? QVariant() : QVariant(name)});
        }
    });
    const qint64 currentSeason = ReadReplyInt64(reply, QStringLiteral("CurrentSeasonID"));
    const qint64 newRegoSeason = ReadReplyInt64(reply, QStringLiteral("NewRegoSeasonID"));
    if (!message.isEmpty())
        ask().message(message, ui::Icon::Warning);

    status(QStringLiteral("Preparing to process updates, please wait..."));
    const QString file = saveChangeFile(text);
    status(QString());
    status(QStringLiteral("Processing the synchronisation updates."));
    applyChangeFile(file);
    // The file's changes are already committed here; a cancel at this point leaves them in the
    // tables and skips the season settings and the ack.
    if (cancelled())
        throw RunEnds{};
    status(QStringLiteral("Synchronisation updates have been completed"));
    status(QString());
    status(QStringLiteral("Acknowledging completion of sychronisation"));

    // Translates an online season id into the local key, stores it and tells the hook. With online
    // id 412 on the local season 7, the column and the hook get 7. An id of 0 or less, or one
    // without a local season, leaves the setting as it was. The column name becomes part of the
    // SQL text, so it must be a constant from the code and never text from a reply.
    const auto season = [&](qint64 online, const char *column, const std::function<void(int)> &hook) {
        if (online <= 0)
            return;
        const int local = single(QStringLiteral("Select Season_ID from Seasons where OnlineID=:OID"), {online}).toInt();
        if (local < 1)
            return;
        exec(QStringLiteral("Update IDCtrl Set %1=:CSID").arg(QLatin1String(column)), {local});
        if (hook)
            hook(local);
    };
    season(currentSeason, "Current_Season_ID", m_hooks.currentSeason);
    season(newRegoSeason, "New_Reg_Season_ID", m_hooks.newRegistrationSeason);
}

// Writes the number from the sync reply and, on a first synchronisation, the code the run was
// started with. A code already in the database is never replaced; Coalesce lets a NULL count as
// none.
void Conversation::storeNumbers()
{
    db::inAction(m_conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Update IDCtrl Set SyncNum=:SN"), {m_newSyncNum});
        const bool stored = !db::scalarString(tr, QStringLiteral("Select Coalesce(FirstSyncCode,'') from IDCtrl")).isEmpty();
        if (!stored && !m_firstSyncCode.isEmpty())
            db::exec(tr, QStringLiteral("Update IDCtrl Set FirstSyncCode=:FS"), {m_firstSyncCode});
    });
}

// Tells the service that the changes have been applied and then moves the local state forward. If
// the ack cannot be sent, neither the number nor LastSyncTime is stored. If it is answered without
// Finish=1, the number is stored but LastSyncTime is not, and the ack flag stays unset.
void Conversation::ackStage()
{
    QStringList reply;
    QString text;
    if (!send(SyncStage::Ack, 5, false, reply, text)) {
        reportQuestion();
        throw RunEnds{};
    }
    if (ReadReplyInt(reply, QStringLiteral("Finish")) != 1) {
        status(QStringLiteral("Server has not acknowledged completion of synchronisation"));
        storeNumbers();
        reportQuestion();
        throw RunEnds{};
    }
    const QString message = ReadReplyText(reply, QStringLiteral("Message"));
    if (!message.isEmpty())
        ask().message(message, ui::Icon::Warning);
    m_out.ack = true;
    storeNumbers();
    // A download-only run has uploaded nothing. Moving LastSyncTime forward would leave local
    // changes made since the previous synchronisation out of the next upload.
    if (!m_out.downloadOnly)
        exec(QStringLiteral("Update KbyUploaderProfiles Set LastSyncTime=:T where ProfileID=:PID"),
             {m_time, m_settings.profileId});
    status(QStringLiteral("Synchronisation is now complete"));
    if (m_duplicateCount >= 1 &&
        confirm(QStringLiteral("There are %1 member duplicate(s) to resolve, would you like to go to the web "
                                     "site to resolve these duplicates now?")
                          .arg(m_duplicateCount),
                      ui::Icon::Warning)) {
        const QUrl url(m_duplicateUrl.trimmed());
        const QString scheme = url.scheme().toLower();
        // The address comes from the reply, so it is opened only as a web page; a "file:" address,
        // for instance, is ignored.
        if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && m_hooks.openUrl)
            m_hooks.openUrl(url.toString());
    }
    if (!m_settings.automatic)
        ask().message(QStringLiteral("Synchronisation has successfully completed."), ui::Icon::Information);
    if (!m_out.updatedMembers.isEmpty()) {
        // the members count as changed, so that the next run uploads them
        db::inAction(m_conn, [&](db::Transaction &tr) {
            // Setting the column to itself changes no value but is still an update, so the
            // last-updated trigger runs. The stamp it sets is later than the LastSyncTime stored
            // above, which is the time of the sync message.
            db::Query touch(tr, QStringLiteral("Update Playraw Set Recstatus=Recstatus where Player_ID=:PID"));
            for (int player : m_out.updatedMembers) {
                touch.setParam(QStringLiteral("PID"), player);
                touch.execute();
            }
        });
        ask().message(QStringLiteral("%1 members have had their member packages updated from online. You  should  "
                                     "synchronize again to ensure that data remains current in the online database")
                          .arg(m_out.updatedMembers.size()),
                      ui::Icon::Warning);
    }
}

// Offered after a failed sync or ack stage. The hook gets the path of the run's log and does the
// sending.
void Conversation::reportQuestion()
{
    if (confirm(QStringLiteral("The synchronisation has not completed correctly, would you like to email the "
                                     "sync log to Kestrelby for evaluation?")) &&
        m_hooks.sendProblemReport)
        m_hooks.sendProblemReport(m_out.logFile);
}

// Completes the SyncLog row at every end of a run that got past createSyncLogRow. SyncTime is the
// time of the sync message, or the previous synchronisation's time for a download-only run; a run
// that ended before the sync stage has no valid time and stores NULL.
void Conversation::finish()
{
    const QDateTime syncTime = m_out.downloadOnly ? m_settings.lastSync : m_time;
    exec(QStringLiteral("Update SyncLog Set Pre=:PRE, Sync=:SYNC, Ack=:ACK, SyncTime=:ST where SyncID=:SID"),
         {m_out.pre ? "T" : "F", m_out.sync ? "T" : "F", m_out.ack ? "T" : "F",
          syncTime.isValid() ? QVariant(syncTime) : QVariant(), m_out.syncId});
}

// Runs the stages in order and turns an early end into a normal outcome. The SyncLog row is
// created outside the try block: if that fails, there is no row to finish.
SyncRunOutcome Conversation::run()
{
    createSyncLogRow();
    try {
        if (m_firstSyncCode.isEmpty()) {
            // a first synchronisation: the deleted rows go before anything is sent
            m_firstSyncCode = SyncStampText(serverTime());
            if (m_hooks.purgeDeletedRecords)
                m_hooks.purgeDeletedRecords();
        }
        preStage();
        syncStage();
        // RunEnds is swallowed without a message, so anything the user should see has to be shown
        // before it is thrown. Other exceptions complete the SyncLog row and then go on to the
        // caller.
        ackStage();
    } catch (const RunEnds &) {
    } catch (...) {
        m_out.cancelled = cancelled();
        finish();
        throw;
    }
    m_out.cancelled = cancelled();
    finish();
    // Asked after finish(), so this run's row is complete before the next run starts. The restart
    // hook is called before this run has returned its outcome.
    if (m_out.downloadOnly && !m_out.cancelled &&
        confirm(QStringLiteral("A further synchronisation should now be done to upload any changes since the "
                                     "previous synchronisation. Proceed now?")) &&
        m_hooks.restart)
        m_hooks.restart();
    return m_out;
}

} // namespace

// Blocks until the run has ended. Refusals and cancels come back in the outcome, while database
// and file errors are thrown.
SyncRunOutcome RunSynchronisation(db::Connection &conn, const SyncRunSettings &settings, const SyncRunHooks &hooks)
{
    Conversation c(conn, settings, hooks);
    return c.run();
}

} // namespace pennant::sync
