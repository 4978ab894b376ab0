/*
 * Carries out one exchange of games with Tallyboard. RunTallyboardSync drives it: the select
 * builders supply the SQL, sendRows and fetchRows turn the results into row lists, and a
 * TLiveScoring object does the sending and requesting. Sending comes first, then the fetch, in
 * which a match file is requested, imported and followed by flagAndProcessByes inside the import's
 * transaction. The ladders flagged that way are rebuilt once after the last import. Cancelling is
 * checked before each game, so a stopped run keeps what it has done.
 */
#include "sync/TallyboardRun.h"

#include "sync/LadderFlags.h"

#include "core/Logs.h"
#include "core/ShellHelpers.h"
#include "fixtures/KnockoutProgression.h"
#include "import/XmlGameImport.h"
#include "ladders/FlaggedLadders.h"
#include "ladders/RoundCounts.h"
#include "ladders/StatsModule.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "sync/LiveScoring.h"

#include <QDateTime>
#include <QDir>


namespace pennant::sync {

namespace {

const QString ServiceName = QStringLiteral("Tallyboard");

// The three select lines the missing-ids and the send selects share.
QString sendColumns()
{
    // The upload select puts this list in both halves of its union, which must agree in number and
    // type of columns, and it sorts by position. A column added among or ahead of the first three
    // would therefore change the order of sending.
    return QStringLiteral(
        "Select m.Match_ID,m.Match_Date,m.Match_Time,Coalesce(c.OnlineID,0) as CompOnlineID,"
        "Coalesce(t1.onlineid,0) as Team1OnlineID, Coalesce(t2.OnlineID,0) as Team2OnlineID,"
        "Coalesce(g.OnlineID,0) as VenueOnlineID,Coalesce(g.ExternalOnlineID,0) as ExternalVenueID\n"
        ",t1.TeamCode as Team1Code,t2.TeamCode as Team2Code,m.Recstatus\n"
        ",Coalesce(g.VenueName,'') as VenueName,Coalesce(g.Suburb,'') as VenueCity,m.RoundNo as RoundNumber,"
        "Coalesce(r.RoundName,'') as RoundName,Coalesce(s.SeasonName,'') as SeasonName\n");
}

QString knownTeamsJoins()
{
    // The inner joins drop a match whose team or ground row does not exist, or whose competition
    // has a Recstatus other than 1. Round description and season may be missing; sendColumns then
    // gives empty names.
    return QStringLiteral("from Matches m\n"
                          "join Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus=1\n"
                          "join Teams t1 on t1.Team_ID=m.Team_1\n"
                          "join Teams t2 on t2.Team_ID=m.Team_2\n"
                          "join Grounds g on m.Ground_ID=g.Ground_ID\n"
                          "left outer join RoundDesc r on m.RoundNo=r.RoundNo and m.Comp_ID=r.CompID and "
                          "m.GroupNo=r.GroupNo\n"
                          "left outer join Seasons s on c.Season_ID_New=s.Season_ID\n");
}

QList<LiveMatchRow> sendRows(db::Connection &conn, const QString &sql, const QDate &from, const QDate &to,
                             bool secondPeriod)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, sql);
        q.setParam(QStringLiteral("StartDate"), from);
        q.setParam(QStringLiteral("EndDate"), to);
        // The upload select names the parameters of its second period separately; both periods get
        // the same dates. The missing-ids select has no such parameters, so its caller passes
        // false.
        if (secondPeriod) {
            q.setParam(QStringLiteral("StartDate2"), from);
            q.setParam(QStringLiteral("EndDate2"), to);
        }
        QList<LiveMatchRow> rows;
        for (q.open(); !q.eof(); q.next())
            rows << ReadLiveMatchRow(q);
        return rows;
    });
}

QList<LiveMatchRow> fetchRows(db::Connection &conn)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, TallyboardDownloadSelect());
        q.setParam(QStringLiteral("Today"), QDate::currentDate());
        QList<LiveMatchRow> rows;
        for (q.open(); !q.eof(); q.next()) {
            LiveMatchRow m;
            m.Match_ID = q.asInt("Match_ID");
            m.VenueOnlineID = q.asInt64("VenueOnlineID");
            m.CompOnlineID = q.asInt64("CompOnlineID");
            rows << m;
        }
        return rows;
    });
}

// The competition, round and group of the match, its ladder flagged stale
// and the round's byes completed, all in the import's transaction.
void flagAndProcessByes(db::Transaction &tr, int matchId)
{
    db::Query q(tr, QStringLiteral("Select Comp_ID,RoundNo,GroupNo from Matches where Match_ID=:MID"));
    q.setParam(QStringLiteral("MID"), matchId);
    q.open();
    if (q.eof())
        return;
    const int compId = q.asInt(0), roundNo = q.asInt(1), groupNo = q.asInt(2);
    // The values are copied out first, and the query is finished before the ladder and bye code
    // uses the same transaction.
    q.close();
    FlagLadderForRebuild(tr, -1, compId, roundNo, groupNo);
    ProcessRoundByes(tr, compId, roundNo, groupNo, [&tr](int byeId) { fixtures::ProcessBye(tr, byeId); });
}

} // namespace

QString TallyboardMissingIdsSelect()
{
    // One missing id (null or 0) is enough to list a game. The first half of the upload select
    // wants all four above 0, so a game listed here is not among its rows.
    return sendColumns() + knownTeamsJoins() +
           QStringLiteral("where (m.Team_1>0) and (m.Team_2>0) and m.UploadtoTYX='T'\n"
                          "and m.Imported2='F' and (m.Match_Date between :StartDate and :EndDate)\n"
                          "and ((Coalesce(c.OnlineID,0)=0) or (Coalesce(t1.onlineid,0)=0) or "
                          "(Coalesce(t2.OnlineID,0)=0) or (Coalesce(g.OnlineID,0)=0))");
}

QString TallyboardUploadSelect()
{
    // The first half takes games with Recstatus 1 whose four online ids are known. The second
    // takes those with Recstatus -1, whose teams are joined outer so that a deletion is selected
    // even when a team row is gone; the halves cannot overlap. The closing order is by position:
    // date, time, match id.
    return sendColumns() + knownTeamsJoins() +
           QStringLiteral("where m.Recstatus=1 and (m.Team_1>0) and (m.Team_2>0) and m.UploadtoTYX='T'\n"
                          "and m.Imported2='F' and (m.Match_Date between :StartDate and :EndDate)\n"
                          "and (Coalesce(c.OnlineID,0)>0) and (Coalesce(t1.onlineid,0)>0) and "
                          "(Coalesce(t2.OnlineID,0)>0) and (Coalesce(g.OnlineID,0)>0)\n"
                          "Union\n") +
           sendColumns() +
           QStringLiteral("from Matches m\n"
                          "join Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus=1\n"
                          "left outer join Teams t1 on t1.Team_ID=m.Team_1\n"
                          "left outer join Teams t2 on t2.Team_ID=m.Team_2\n"
                          "join Grounds g on m.Ground_ID=g.Ground_ID\n"
                          "left outer join RoundDesc r on m.RoundNo=r.RoundNo and m.Comp_ID=r.CompID and "
                          "m.GroupNo=r.GroupNo\n"
                          "left outer join Seasons s on c.Season_ID_New=s.Season_ID\n"
                          "where m.Recstatus=-1 and m.UploadtoTYX='T'\n"
                          "and m.Imported2='F' and (m.Match_Date between :StartDate2 and :EndDate2)\n"
                          "order by 2,3,1");
}

QString TallyboardDownloadSelect()
{
    // There is no lower date limit: a game from weeks ago is selected in each run for as long as
    // it stays flagged, unlocked and not imported.
    return QStringLiteral("Select m.Match_ID,m.Team_1,m.Team_2,g.OnlineID as VenueOnlineID,c.OnlineID as CompOnlineID\n"
                          ",m.Match_ID||'-'||t1.Name||' vs '||t2.Name||' '||c.Name as MatchDesc,m.Recstatus\n"
                          "from Matches m\n"
                          "join Teams t1 on t1.Team_ID=m.Team_1\n"
                          "join Teams t2 on t2.Team_ID=m.Team_2\n"
                          "join Comp c on c.Comp_ID=m.Comp_ID and c.Recstatus=1\n"
                          "join Grounds g on m.Ground_ID=g.Ground_ID\n"
                          "where m.Locked='F'\n"
                          "and m.Recstatus=1\n"
                          "and m.UploadtoTYX='T'\n"
                          "and m.Imported2='F'\n"
                          "and m.Match_Date<=:Today\n"
                          "order by m.Match_Date,m.Match_ID");
}

void RunTallyboardSync(LiveScoringContext &ctx)
{
    CheckLiveProfileReady(ctx);
    db::Connection &conn = *ctx.connection;
    // The frame lives until the function is left, so the early return below and a thrown error
    // also pass through its destructor.
    const LiveRunFrame frame(ctx);
    const auto synchronising = [&] { return frame.Synchronising(); };
    const auto status = [&](const QString &text) { frame.Status(text); };

    TLiveScoring live(ctx);
    const QDate today = QDate::currentDate();
    // A negative DaysToUpload counts as 0. With 3 the period covers four dates, today and the next
    // three, because the selects compare with an inclusive between.
    const QDate last = today.addDays(qMax(0, ctx.profile.DaysToUpload));

    // This count feeds the question only. Declining returns before anything is sent, fetched or
    // stamped; accepting goes on with whatever the upload select returns.
    const int withoutIds = int(sendRows(conn, TallyboardMissingIdsSelect(), today, last, false).size());
    if (withoutIds > 0 &&
        !ui::dialogs().confirm(
            QStringLiteral("A membership synchronisation must be done before uploading. There are %1 selected games "
                           "which do not contain the relevant data. These games will not be accepted by the upload "
                           "and will not appear in Tallyboard. Do you wish to proceed without doing the membership "
                           "sync?")
                .arg(withoutIds),
            ui::Icon::Warning))
        return;

    // send the coming games
    const QList<LiveMatchRow> coming = sendRows(conn, TallyboardUploadSelect(), today, last, true);
    if (coming.isEmpty()) {
        status(QStringLiteral("There are no current flagged games to be uploaded to Tallyboard"));
    } else {
        live.SendLiveSetupKey();
        frame.PieLine(QStringLiteral("Sending games"));
        int sent = 0;
        // Cancelling takes effect between games: if two of five have gone out when it is noticed,
        // those two stay sent and stamped, and the summary says 2.
        for (int i = 0; i < coming.size() && synchronising(); ++i) {
            frame.Progress(i + 1, int(coming.size()));
            QString key;
            if (!live.SendLiveGame(TallyboardKind, coming[i], key))
                continue;
            ++sent;
            // Stamped directly after its own send rather than after the loop, so an interrupted
            // run leaves the stamps in step with the games sent.
            ExecLogged(conn, QStringLiteral("Update Matches set UploadedtoTYX=:UDT where Match_ID=:MID"),
                       {{QStringLiteral("UDT"), QDateTime::currentDateTime()}, {QStringLiteral("MID"), coming[i].Match_ID}},
                       ctx.profile.LogFileName);
        }
        status(QStringLiteral("%1 games have been successfully uploaded for Tallyboard").arg(sent));
    }

    // fetch the games played so far
    int imported = 0;
    QString importLog;
    if (synchronising()) {
        const QList<LiveMatchRow> played = fetchRows(conn);
        if (played.isEmpty()) {
            status(QStringLiteral("There are no current flagged games to be download from %1").arg(ServiceName));
        } else {
            frame.PieLine(QStringLiteral("Requesting games"));
            const QString folder = QDir(ctx.importFolder).filePath(ServiceName);
            QDir().mkpath(folder);
            // One log takes the imports of the whole run. Hyphens stand in the time because a
            // Windows file name cannot hold colons.
            importLog = QDir(folder).filePath(
                QStringLiteral("TYXImportLog ") +
                QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh-mm-ss")) +
                QStringLiteral(".txt"));
            for (int i = 0; i < played.size() && synchronising(); ++i) {
                frame.Progress(i + 1, int(played.size()));
                // a reply without a well-formed game is refused (logged) by the request
                if (!live.RequestLiveGame(played[i], ctx.profile.LogFileName))
                    continue;
                // The path follows from the import folder and the match id, so a file is looked
                // for only after its request has succeeded.
                const QString file = TLiveScoring::GameFileName(ctx.importFolder, played[i].Match_ID);
                const int matchId = played[i].Match_ID;
                // The callback gets the import's own transaction and works on the match that was
                // asked for, captured by value; its second argument is ignored.
                if (import::ImportBasketballXmlGame(conn, StatsModule(), file, importLog, QString(), false,
                                                    [matchId](db::Transaction &tr, int) {
                                                        flagAndProcessByes(tr, matchId);
                                                    }))
                    ++imported;
            }
            status(imported == 1
                       ? QStringLiteral("1 game has been imported from Tallyboard")
                       : QStringLiteral("%1 games have been imported from Tallyboard").arg(imported));
        }
    }

    // Runs after a cancelled fetch too, since games already imported have flagged their ladders.
    // The cast gives null when the status object is no TFlaggedRebuildProgress.
    if (imported > 0)
        StatsModule().RebuildFlaggedLadders(true, dynamic_cast<TFlaggedRebuildProgress *>(ctx.status));

    const bool cancelled = ctx.cancelled && ctx.cancelled();
    status(cancelled ? QStringLiteral("Synchronisation has been cancelled")
                     : QStringLiteral("Tallyboard synchronisation is now complete..."));
    // Reached by complete and cancelled runs alike, but not after a declined question or a thrown
    // error.
    StampLiveProfile(conn, ctx.profileId);
    // A count above 0 also ensures that importLog was set, because both happen in the same branch.
    if (imported > 0 &&
        ui::dialogs().confirm(QStringLiteral("Tallyboard processing is now complete. Would you like to see the "
                                             "import log with a list of new players and incidents/injuries?")))
        ShellOpenDocument(importLog);
}

} // namespace pennant::sync
