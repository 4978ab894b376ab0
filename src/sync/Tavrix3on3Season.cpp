/*
 * Runs one season upload from start to finish in a fixed order. Read-only checks and the user's
 * confirmations come first, so a refusal or a "no" leaves before any write. Then one transaction
 * fills in round names and stays open while the live exchange sends the event document built from
 * it, and the outcome decides between commit and rollback. Only after the commit is the reply file
 * applied to the local tables. The context's profile and document callback carry the run's
 * settings to the exchange.
 */
#include "sync/Tavrix3on3Season.h"

#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"
#include "core/Logs.h"
#include "core/ShellHelpers.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "sync/LiveScoring.h"
#include "sync/Tavrix3on3Download.h"
#include "sync/Tavrix3on3Upload.h"

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace pennant::sync {

namespace {

const QString PlatformName = QStringLiteral("Tavrix 3x3 Fieldhouse");

// What readChecks found before the run: zero competitions or a non-empty name list refuses the
// upload, while a player count above zero only asks the user.
struct SeasonChecks {
    int competitions = 0;
    QStringList withoutTournament;
    int playersWithoutBirthDate = 0;
};

SeasonChecks readChecks(db::Connection &conn)
{
    // The three checks share one read-only transaction, and each query sits in its own block so
    // that it is destroyed before the next one opens.
    return db::readOnly(conn, [](db::Transaction &tr) {
        SeasonChecks c;
        {
            db::Query q(tr, QStringLiteral("Select count(Comp_ID) from Comp where Uploadto3x3='T'"));
            q.open();
            c.competitions = q.asInt(0);
        }
        {
            // The outer join keeps a competition whose League_ID is empty or points at no League
            // row; l.ID is null for exactly those.
            db::Query q(tr, QStringLiteral("Select c.Name from Comp c left outer join League l on c.League_ID=l.ID "
                                           "where l.ID is Null and c.Recstatus=1 and c.Uploadto3x3='T' "
                                           "order by c.Name, c.Comp_ID"));
            for (q.open(); !q.eof(); q.next())
                c.withoutTournament << q.asString(0).trimmed();
        }
        {
            // A missing birth date and the stored zero date 30/12/1899 count alike, and distinct
            // counts a player registered in two flagged competitions once.
            db::Query q(tr, QStringLiteral(
                                "Select coalesce(count(distinct Player_ID),0) from Regplay where Player_ID in "
                                "(Select Player_ID from Playraw where Coalesce(Date_of_Birth,'1899-12-30')='1899-12-30') "
                                "and Comp_ID in (Select Comp_ID from Comp where Uploadto3x3='T')"));
            q.open();
            c.playersWithoutBirthDate = q.asInt(0);
        }
        return c;
    });
}

QDateTime lastSyncTime(db::Connection &conn, int profileId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select LastSyncTime from KbyuploaderProfiles where ProfileID=:PID"));
        q.setParam(QStringLiteral("PID"), profileId);
        q.open();
        // No profile row and a null column both give a null QDateTime.
        return q.eof() || q.isNull(0) ? QDateTime() : q.asDateTime(0);
    });
}

} // namespace

QString Tavrix3on3SeasonLogFileName(const QString &exportFolder, const QDateTime &start)
{
    // The time uses hyphens because Windows file names cannot hold colons, for example
    // "Tavrix3on3log 03-05-2024 14-05-09.txt".
    return QDir(exportFolder).filePath(QStringLiteral("Tavrix3on3log ") +
                                       start.toString(QStringLiteral("dd-MM-yyyy hh-mm-ss")) + QStringLiteral(".txt"));
}

void AddMissingTavrix3on3Rounds(db::Transaction &tr)
{
    // Distinct folds the matches of one round into one row: twelve matches in group 1, round 3 add
    // a single "3" / "Round 3". The not-exists test leaves described rounds alone, so calling this
    // again adds nothing for them.
    db::exec(tr,
             QStringLiteral(
                 "Insert into RoundDesc (CompID,GroupNo,RoundNo,Abbrev,RoundName) "
                 "Select distinct m.Comp_ID,m.GroupNo,m.RoundNo,Cast(m.RoundNo as Varchar(4)) Abbrev,"
                 "Cast('Round '||m.RoundNo as Varchar(30)) RoundName from Matches m "
                 "join Comp c on c.Comp_ID=m.Comp_ID and c.Uploadto3x3='T' "
                 "where not exists (Select * from RoundDesc r where r.RoundNo=m.RoundNo and "
                 "r.CompID=m.Comp_ID and r.GroupNo=m.GroupNo)"));
}

void UploadTavrix3on3Season(LiveScoringContext &ctx)
{
    CheckLiveProfileReady(ctx);
    db::Connection &conn = *ctx.connection;
    const SeasonChecks checks = readChecks(conn);
    if (checks.competitions == 0)
        throw EPYCException(QStringLiteral("There are no active competitions to upload to Tavrix 3x3 Fieldhouse"));
    if (!checks.withoutTournament.isEmpty())
        throw EPYCException(QStringLiteral("The following competitions have no tournament : %1")
                                .arg(checks.withoutTournament.join(QStringLiteral(", "))));
    if (checks.playersWithoutBirthDate > 0 &&
        !ui::dialogs().confirm(QStringLiteral("There are %1 players in the current competitions without a valid date "
                                              "of birth whose data will not be accepted when uploaded. Would you like "
                                              "to proceed?")
                                   .arg(checks.playersWithoutBirthDate),
                               ui::Icon::Warning))
        return;
    if (!ui::dialogs().confirm(QStringLiteral("Do you wish to proceed with the upload  to the Tavrix 3x3 fieldhouse?")))
        return;

    const LiveRunFrame frame(ctx);
    const QString logFile = Tavrix3on3SeasonLogFileName(ctx.exportFolder, QDateTime::currentDateTime());
    ctx.profile.LogFileName = logFile;
    SyncProfileRecord &sync = SyncProfile();
    // Read before StampLiveProfile moves it: the upload uses this time to leave out unchanged
    // records.
    sync.LastSync = lastSyncTime(conn, ctx.profileId);

    const auto previousDocument = ctx.tavrix3on3Document;
    // The callback set below refers to locals of this function, so the earlier one must be back in
    // the context on every way out, exceptions included.
    const auto restoreDocument = qScopeGuard([&] { ctx.tavrix3on3Document = previousDocument; });
    const auto status = [&](const QString &text, int height = 0) { frame.Status(text, height); };

    status(QStringLiteral("Sending current season games to Tavrix 3 on 3 database"), 50);
    // the rounds' descriptions and the document that names them commit together, once accepted
    // Hand-built: the transaction stays open across the exchange and commits only once the reply is accepted.
    db::Transaction run(conn);
    db::TransactionGuard guard(run);
    // A failure raises in its own words (the window's run shows it; the guard rolls back).
    FailureShownAs([](const QString &message) { return message; }, [&] { AddMissingTavrix3on3Rounds(run); });
    // A callable, so the document is built when it is invoked. It reads through run and so sees
    // the round descriptions that are not committed yet; a separate transaction would miss them.
    ctx.tavrix3on3Document = [&] {
        return TTavrix3on3Upload(run, sync.UserName, sync.LastSync, sync.Password, ctx.profile.UploadFullData)
            .Document;
    };
    TLiveScoring live(ctx);
    QString replyFile;
    if (!live.SendLiveGame(Tavrix3on3Kind, {}, replyFile)) {
        run.rollback();
        const QString text =
            QStringLiteral("%1 upload had errors. These will be displayed in the log file when you press OK")
                .arg(PlatformName);
        // shown by the window before the log opens
        if (ctx.status)
            ctx.status->ShowFailure(text, QString());
        status(text);
        ShellOpenDocument(logFile);
        return;
    }
    guard.commit();

    const QString done = QStringLiteral("%1 data has been successfully uploaded.").arg(PlatformName);
    AppendToLog(logFile, QString(), false);
    AppendToLog(logFile, done, false);
    status(done);
    // Without a reply file the sync time is not stamped, so the next run again compares against
    // the old time and sends the same changes.
    if (!replyFile.isEmpty() && QFileInfo::exists(replyFile)) {
        TTavrix3on3Download download;
        download.LogFileName(logFile);
        download.FileName(replyFile);
        (void)download.ReadLists(conn);
        StampLiveProfile(conn, ctx.profileId);
    }
    if (ui::dialogs().confirm(
            QStringLiteral("%1 sync has successfully completed. Would you like to see the log file?").arg(PlatformName)))
        ShellOpenDocument(logFile);
}

} // namespace pennant::sync
