#include "sync/WarehouseRun.h"

#include "core/EPYCException.h"
#include "core/Terminology.h"
#include "maintenance/SqlScript.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace pennant::sync {

QList<int> WarehouseAreaOrder(int pass)
{
    QList<int> order{2, 3, 4, 5, 6, 7, 8, 19, 18, 21, 22, 20, 24};
    if (pass != 2)
        order << -10;
    order << -11 << 12 << 13 << -14 << 15 << 16 << 17;
    return order;
}

QString WarehouseSyncReference(const QDateTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

QString WarehouseSyncErrorsSelect()
{
    return QStringLiteral(
        "Select l.ID1 as ID,\n"
        " Case l.AreaID when 2 then 'Venues' when 3 then 'Clubs' when 4 then 'Teams' when 5 then 'Members'"
        " when 6 then 'Competitions' when 11 then 'Matches'"
        " else (Select a.Name from KBIDWAreas a where a.AreaID=l.AreaID and a.SportID=6) end as Area,\n"
        " Case l.AreaID when 2 then g.VenueName when 3 then c.Name when 4 then t.Name"
        " when 5 then p.First_Name||' '||p.Surname when 6 then co.Name end as Name,\n"
        " l.ErrorDesc as ErrorMessage\n"
        "from KBIDWHLOG l\n"
        "left join Grounds g on l.AreaID=2 and g.Ground_ID=l.ID1\n"
        "left join Clubs c on l.AreaID=3 and c.Club_ID=l.ID1\n"
        "left join Teams t on l.AreaID=4 and t.Team_ID=l.ID1\n"
        "left join Playraw p on l.AreaID=5 and p.Player_ID=l.ID1\n"
        "left join Comp co on l.AreaID=6 and co.Comp_ID=l.ID1\n"
        "where l.AreaID<>9 and Coalesce(l.ErrorDesc,'')<>''");
}

void NameUndeliveredRecords(db::Connection &connection, const QDateTime &started, bool stopped)
{
    const QString pending = QStringLiteral(" AreaID<>9 and LASTUPDATED >COALESCE(UPLOADED,'1899-12-31')"
                                           " and Coalesce(ErrorDesc,'')=''");
    db::inAction(connection, [&](db::Transaction &tr) {
        if (started.isValid())
            db::exec(tr, QStringLiteral("Update KBIDWHLOG set ErrorDesc=? where LastUpdated>=? and") + pending,
                     {WarehouseChangedDuringRunText, started});
        db::exec(tr, QStringLiteral("Update KBIDWHLOG set ErrorDesc=? where") + pending,
                 {stopped ? WarehouseStoppedText : WarehouseNotReachedText});
    });
}

bool StoreLeagueSyncReference(WarehouseSession &session, const QDateTime &time)
{
    WarehouseJson body = WarehouseJson::object();
    body["leagueId"] = session.profile().LeagueID.toStdString();
    body["externalModificationReference"] = WarehouseSyncReference(time).toStdString();
    const std::string text = body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    const QString url = LeagueUrl(session.profile());
    session.log(url);
    session.log(QString::fromStdString(text));
    const WarehouseSession::Exchange x = session.send("PUT", url, QByteArray::fromStdString(text));
    if (!x.error.isEmpty())
        session.log(x.error);
    session.log(QString::fromUtf8(x.body));
    return x.error.isEmpty() && x.reply.success();
}

WarehouseRunOutcome RunWarehouseSync(db::Connection &connection, int profileId, KBIDWHProfileRecord &profile,
                                     const WarehouseRunHooks &hooks, TStatsModule *stats)
{
    WarehouseRunOutcome outcome;
    // 1. the league this database was synchronised with
    QString reference, message;
    if (!LookupOnlineLeague(profile.BaseURL, profile.LeagueID, profile.APIKey, reference, message, hooks.cancelled)) {
        if (hooks.cancelled && hooks.cancelled()) {
            // closed while the league was asked: nothing to say
            outcome.stopped = true;
            return outcome;
        }
        outcome.refusal = !message.isEmpty()
                              ? QStringLiteral("There is a connection error, the message is ") + message
                              : WarehouseSetupProblemMessage;
        ui::dialogs().message(outcome.refusal, ui::Icon::Warning);
        return outcome;
    }
    const QDateTime lastSync = profile.LastSyncTime;
    if (!reference.isEmpty() && reference != WarehouseSyncReference(lastSync)) {
        // the time the last run handed the league, whose answer (or the
        // profile's update after it) never came: the league took it
        const QDateTime sent = db::readOnly(connection, [&](db::Transaction &tr) {
            return db::scalar(tr, QStringLiteral("Select SentSyncTime from KbyUploaderProfiles where ProfileID=:PID"),
                              {profileId})
                .toDateTime();
        });
        if (sent.isValid() && reference == WarehouseSyncReference(sent)) {
            profile.LastSyncTime = sent;
            db::inAction(connection, [&](db::Transaction &tr) {
                db::exec(tr,
                         QStringLiteral("Update KbyUploaderProfiles Set LastSyncTime= :LST, SentSyncTime=null"
                                        " where ProfileID= :PID"),
                         {sent, profileId});
            });
        }
    }
    if (!reference.isEmpty() && reference != WarehouseSyncReference(profile.LastSyncTime)) {
        // refused: the window that runs it shows why in its error box
        throw EPYCException(WarehouseOtherDatabaseMessage);
    }

    // 2. a first run puts every existing record into the change log (the
    // script leaves out what is queued already)
    if (!HasWarehouseSyncHistory(connection, profileId)) {
        if (hooks.status)
            hooks.status->AddStatusLine(true, false, QStringLiteral("Setting up database for first sync..."));
        const QString script = QDir(hooks.scriptFolder).filePath(WarehouseFirstSyncScript);
        maintenance::RunSQLScript(connection, script, true);
        outcome.firstSync = true;
    }

    // 3. area-16 rows of a team that is no team
    db::inAction(connection, [](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Delete from KbiDWHlog where AreaID=:AID and ID2=-999"), {16});
    });

    // 4. nothing to send
    const int pending = db::readOnly(connection, [](db::Transaction &tr) {
        return db::scalarInt(tr, QStringLiteral("Select count(*) from KBIDWHLOG WHERE Areaid<>9 and LASTUPDATED "
                                                ">COALESCE(UPLOADED,'1899-12-31')"));
    });
    if (pending == 0) {
        outcome.refusal = ApplyTerminology(WarehouseNoDataMessage);
        ui::dialogs().message(outcome.refusal, ui::Icon::Information);
        return outcome;
    }

    // 5.-6. download, then every area of every pass
    WarehouseSession session(connection, profile, hooks, stats);
    outcome.ran = true;
    const QDateTime started = db::readOnly(connection, [](db::Transaction &tr) {
        return db::scalar(tr, QStringLiteral("Select CURRENT_TIMESTAMP from RDB$DATABASE")).toDateTime();
    });
    const auto finish = [&] {
        // 7. the end: always, also after a failure or a cancel
        session.setRunning(false);
        outcome.stopped = session.closed();
        // every record not delivered says why
        NameUndeliveredRecords(connection, started, outcome.stopped);
        // complete only when nothing is left to send
        const int left = db::readOnly(connection, [](db::Transaction &tr) {
            return db::scalarInt(tr, QStringLiteral("Select count(*) from KBIDWHLOG WHERE Areaid<>9 and LASTUPDATED "
                                                    ">COALESCE(UPLOADED,'1899-12-31')"));
        });
        outcome.recordsLeft = left;
        if (hooks.status)
            hooks.status->AddStatusLine(false, left == 0,
                                        left == 0 ? WarehouseCompleteLine : WarehouseIncompleteLine.arg(left), 50);
        QDateTime now = QDateTime::currentDateTime();
        now = now.addMSecs(-now.time().msec()); // the reference holds whole seconds
        // The league check of the next run compares the league's reference
        // with the profile's last sync time: the profile takes the time the
        // league took, and keeps the one the league holds when the league
        // did not take it (a lost connection, Close), so that the next run
        // is not refused as if it came from another database. The time
        // handed to the league is kept first: when the league took it and
        // its answer (or this update) was lost, the next run knows it.
        db::inAction(connection, [&](db::Transaction &tr) {
            db::exec(tr, QStringLiteral("Update KbyUploaderProfiles Set SentSyncTime= :SST where ProfileID= :PID"),
                     {now, profileId});
        });
        if (StoreLeagueSyncReference(session, now)) {
            outcome.referenceStored = true;
            profile.LastSyncTime = now;
            profile.Prompts = true;
            db::inAction(connection, [&](db::Transaction &tr) {
                db::exec(tr,
                         QStringLiteral("Update KbyUploaderProfiles Set LastSyncTime= :LST, SentSyncTime=null"
                                        " where ProfileID= :PID"),
                         {now, profileId});
                db::exec(tr, QStringLiteral("Update KbyUploaderProfiles Set Prompts= :LST where ProfileID= :PID"),
                         {QStringLiteral("T"), profileId});
            });
        } else {
            session.log(QStringLiteral("The league did not take this run's time: the profile keeps its last "
                                       "synchronisation time"));
        }
    };
    try {
        session.setRunning(true);
        session.DownloadCompletedGames();
        for (int pass = 0; pass < 3 && session.keepGoing(); ++pass) {
            for (int area : WarehouseAreaOrder(pass)) {
                if (area < 0)
                    session.SendAreaByParent(-area, pass);
                else
                    session.SendAreaChanges(area, pass);
                if (!session.keepGoing())
                    break;
            }
        }
        if (session.keepGoing())
            session.SendAreaChanges(23, 0);
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (hooks.openLog && QFileInfo::exists(profile.LogFileName) &&
        ui::dialogs().confirm(ApplyTerminology(WarehouseCompleteQuestion)))
        hooks.openLog(profile.LogFileName);
    if (hooks.showErrors)
        hooks.showErrors();
    return outcome;
}

} // namespace pennant::sync
