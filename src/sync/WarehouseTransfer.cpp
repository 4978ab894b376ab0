/*
 * Sends the pending rows of the change log KBIDWHLOG to the warehouse over HTTP and stores what
 * became of each. SendAreaChanges and SendAreaByParent read the rows of one area and pass, then
 * hand them to the post, put and delete methods. These build the document and address in a
 * read-only transaction, send them through exchange, and give the outcome to finishRows, which
 * closes the row or leaves it pending with an error text. The methods share running_ and closed_:
 * once the run is closed, keepGoing turns false, the loops end, and rows not reached stay pending.
 */
#include "sync/WarehouseTransfer.h"

#include "core/Logs.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/net/Beside.h"

#include <QFile>
#include <QTime>

#include <cmath>

namespace pennant::sync {

namespace {

// The SQL text that picks the rows still waiting. It is joined to other conditions with "and" on
// either side, so it must hold together there: a bare "or" inside it would change what the
// statements select.
const QString &PendingCondition = WarehousePendingCondition;

// Minutes are not turned into hours: 3725042 ms gives "62:05", or "62:05.042" with milliseconds.
QString elapsedText(qint64 ms, bool withMilliseconds)
{
    const qint64 s = ms / 1000;
    QString text = QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
    if (withMilliseconds)
        text += QStringLiteral(".%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

// Unlike elapsedText this splits off the hours: 3725 seconds give "01:02:05". From 100 hours on
// the first field simply grows wider.
QString hms(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The warehouse id member of a creation's reply, by area.
const char *createdIdKey(int area)
{
    // A null result means that a creation in this area brings back no id to keep. PostLogRecord
    // and PostLogBatch then map nothing, and pendingRows never marks such a row as held.
    switch (area) {
    case 2: return "venueId";
    case 3: return "clubId";
    case 4: return "teamId";
    case 5: return "personId";
    case 6: return "competitionId";
    case 7: return "configurationHintId";
    case 11: return "matchId";
    default: return nullptr;
    }
}

// Why a request failed: the transport's or the reply's error, else the
// warehouse's description.
QString failureText(const WarehouseSession::Exchange &x)
{
    // exchange has already put transport failures and replies that are not JSON into x.error, so
    // the description is looked up only in a readable reply. Put and delete call this after a
    // success too; finishRows ignores the text then.
    if (!x.error.isEmpty())
        return x.error;
    const QString description = x.reply.text(QStringLiteral("response.data.description"));
    return description.isEmpty() ? QStringLiteral("Unsuccessful request") : description;
}

} // namespace

WarehouseSession::WarehouseSession(db::Connection &connection, const KBIDWHProfileRecord &profile,
                                   WarehouseRunHooks hooks, TStatsModule *stats)
    : connection_(connection), profile_(profile), hooks_(std::move(hooks)), stats_(stats)
{
}

// Destroying pictures_ also removes its temporary directory from the disk, with any picture file
// still in it.
WarehouseSession::~WarehouseSession() = default;

// The answer sticks: after the hook has said yes once it is not asked again, so a run cannot come
// back to life. Without a hook the run counts as open.
bool WarehouseSession::closed()
{
    if (!closed_ && hooks_.cancelled && hooks_.cancelled())
        closed_ = true;
    return closed_;
}

// Events are handled first, so that a click on Close that is already waiting counts in this very
// call. Nothing here sets running_ back to true, so after one false each later call is false as
// well.
bool WarehouseSession::keepGoing()
{
    if (hooks_.status)
        hooks_.status->ProcessEvents();
    if (running_ && closed())
        running_ = false;
    return running_;
}

// The API key is masked here for every line, so callers may pass addresses as they are. Without a
// log file name in the profile the line is dropped.
void WarehouseSession::log(const QString &line)
{
    if (!profile_.LogFileName.isEmpty())
        AppendToLog(profile_.LogFileName, MaskedForLog(line, profile_.APIKey), false);
}

void WarehouseSession::status(const QString &text, bool withIcon)
{
    if (hooks_.status)
        hooks_.status->AddStatusLine(false, withIcon, text, 50);
}

// Expects areaClock_ to have been started for the area. The remaining time assumes the pace so
// far: 50 of 200 after 30 seconds show 25% and 30 * 150 / 50 = 90 seconds, "00:01:30". A total or
// done of 0 gives 0 instead of a division by zero.
void WarehouseSession::progress(int done, int total)
{
    if (!hooks_.status)
        return;
    const qint64 elapsed = areaClock_.isValid() ? areaClock_.elapsed() / 1000 : 0;
    const int percent = total > 0 ? int(std::nearbyint(double(done) * 100.0 / double(total))) : 0;
    const qint64 remaining = done > 0 ? elapsed * (total - done) / done : 0;
    hooks_.status->SetLastLineProgress(percent, QStringLiteral("  %1%  %2 of %3\r\n Elapsed Time: %4  Time Remaining: %5")
                                                    .arg(percent)
                                                    .arg(done)
                                                    .arg(total)
                                                    .arg(hms(elapsed), hms(remaining)));
    // Called for its side effects: the window handles its events and a close is noticed. The
    // sending loops ask keepGoing again themselves, so the result is not needed here.
    keepGoing();
}

// Any verb other than PUT, DELETE and GET goes out as a POST.
WarehouseSession::Exchange WarehouseSession::send(const char *method, const QString &url, const QByteArray &body)
{
    net::HttpPost request;
    request.body = body;
    request.maxAuthRetries = 0; // an authorization request is refused, never answered
    const QString verb = QString::fromLatin1(method);
    return exchange(url, [&, verb](QByteArray *reply, const net::PostProgressCallback &progress) {
        if (verb == QLatin1String("PUT"))
            return net::put(url, request, reply, WarehouseHttpOptions(), progress);
        if (verb == QLatin1String("DELETE"))
            return net::deleteResource(url, request, reply, WarehouseHttpOptions(), progress);
        if (verb == QLatin1String("GET"))
            return net::getAnswer(url, request, reply, WarehouseHttpOptions(), progress);
        return net::post(url, request, reply, WarehouseHttpOptions(), progress);
    });
}

WarehouseSession::Exchange WarehouseSession::sendFile(const QString &url, const QString &filePath)
{
    net::HttpPost request;
    request.maxAuthRetries = 0;
    return exchange(url, [&](QByteArray *reply, const net::PostProgressCallback &progress) {
        return net::postFile(url, net::HttpFileField{QStringLiteral("fileField"), filePath}, request, reply,
                             WarehouseHttpOptions(), progress);
    });
}

// Three outcomes are told apart: a stopped transfer, a failure without an HTTP status, and an
// answer. An HTTP error status alone sets no error, because the body may still carry the
// warehouse's own description. Callers therefore need both an empty error and reply.success()
// before they count a request as done.
WarehouseSession::Exchange WarehouseSession::exchange(const QString &url, const Transfer &transfer)
{
    Exchange x;
    ++requests_;
    // beside the window: it repaints, and Close stops every request of the
    // run, the run's closing ones after a moment's grace
    const std::function<bool()> closeStops =
        WarehouseStopCheck(hooks_.cancelled ? std::function<bool()>([this] { return closed(); }) : nullptr);
    // The first function does the transfer and gives up when its progress callback returns false,
    // which happens once stop is set. The second is asked during the wait and returns true to set
    // it. It also clears running_, so that no further row is started after the stopped request.
    x.transfer = net::runBeside<net::TransferResult>(
        [&](const std::atomic_bool &stop) {
            return transfer(&x.body, [&stop](const net::PostProgress &) { return !stop; });
        },
        [this, &closeStops] {
            if (!closeStops || !closeStops())
                return false;
            running_ = false;
            return true;
        });
    if (x.transfer.stopped) {
        x.error = QStringLiteral("Cancelled before the warehouse answered (%1)").arg(MaskedForLog(url, profile_.APIKey));
        errorText_ = x.error;
    } else if (!x.transfer.ok && x.transfer.status == 0) {
        x.error = MaskedForLog(x.transfer.error, profile_.APIKey);
        errorText_ = x.error;
    }
    // The body is parsed after a failure too, so x.reply can be used in every case. The test for
    // an empty error keeps the first cause: a cancelled request is not reported as an unreadable
    // reply.
    x.reply = WarehouseReply::parse(x.body);
    if (x.error.isEmpty() && !x.reply.isJson())
        x.error = x.reply.error() + QStringLiteral(" (") + MaskedForLog(url, profile_.APIKey) + QLatin1Char(')');
    return x;
}

// Reads by position, so the columns of WarehouseLogRowColumns must keep this order. Null ids
// become 0, while a null Posted leaves r.posted invalid; DeleteLogRecord relies on that to tell
// whether a creation ever went out.
WarehouseLogRow ReadWarehouseLogRow(const db::Query &q)
{
    WarehouseLogRow r;
    r.logId = q.asInt64(0);
    r.area = q.asInt(1);
    r.action = q.asInt(2);
    r.id1 = q.isNull(3) ? 0 : q.asInt64(3);
    r.id2 = q.isNull(4) ? 0 : q.asInt64(4);
    r.id3 = q.isNull(5) ? 0 : q.asInt64(5);
    r.id4 = q.isNull(6) ? 0 : q.asInt64(6);
    r.lastUpdated = q.asDateTime(7);
    if (!q.isNull(8))
        r.posted = q.asDateTime(8);
    return r;
}

// An empty parentColumn reads the whole area. The column name is pasted into the SQL and so must
// come from the code itself, never from data. The rows are copied into a list before the
// transaction ends, so none has to stay open while they are sent. Older changes come first, with
// LogID deciding between equal times.
QList<WarehouseLogRow> WarehouseSession::pendingRows(int area, int pass, const QString &parentColumn, qint64 parent)
{
    QString sql = QStringLiteral("Select ") + WarehouseLogRowColumns +
                  QStringLiteral(", (Select count(*) from KBIDWHLookup k where k.AreaID=l.AreaID"
                                 " and k.ID1=l.ID1 and k.KBIDWHID>0)\r\nfrom KBIDWHLOG l\r\n"
                                 "WHERE ") +
                  PendingCondition + QStringLiteral("\r\nand ActionType=:at AND AreaID=:CA");
    if (!parentColumn.isEmpty())
        sql += QStringLiteral(" and ") + parentColumn + QStringLiteral("=:CompID");
    sql += QStringLiteral("\r\norder by LastUpdated, LogID");
    return db::readOnly(connection_, [&](db::Transaction &tr) {
        QList<WarehouseLogRow> rows;
        db::Query q(tr, sql);
        // Parameters are set by position, in the order in which :at, :CA and :CompID appear in the
        // text; a condition added before one of them would shift the numbers.
        q.setParam(0, pass);
        q.setParam(1, area);
        if (!parentColumn.isEmpty())
            q.setParam(2, parent);
        for (q.open(); !q.eof(); q.next()) {
            WarehouseLogRow r = ReadWarehouseLogRow(q);
            // Column 9 is the count added behind the log row's own nine columns: above 0, the
            // warehouse id of ID1 is known. Area 7 is left out because its mapping uses ID1 and
            // ID2 together, while the count looks at ID1 alone.
            r.held = createdIdKey(r.area) && r.area != 7 && q.asInt(9) > 0;
            rows << r;
        }
        q.close();
        return rows;
    });
}

// An area's fields are loaded at first use, in a read-only transaction of their own, and kept for
// the life of the session.
const WarehouseAreaFields &WarehouseSession::areaFields(int area)
{
    auto it = areas_.find(area);
    if (it == areas_.end())
        it = areas_.insert(area, db::readOnly(connection_, [&](db::Transaction &tr) {
                               return LoadWarehouseArea(tr, area);
                           }));
    return *it;
}

// A configuration (area 7) is named by two ids and needs no field description; the other areas are
// built from their fields and the log row.
WarehouseJson WarehouseSession::documentOf(db::Transaction &tr, const WarehouseLogRow &row)
{
    if (row.area == 7)
        return BuildConfigurationDocument(tr, row.id1, row.id2);
    return BuildAreaDocument(tr, areaFields(row.area), row);
}

// Stores the outcomes of a whole request in one action, so a new warehouse id and the mark that
// its row was uploaded are saved together or not at all. A failed row only gets its error text,
// cut to 1000 characters; Uploaded is not touched, so the row is tried again.
void WarehouseSession::finishRows(const QList<FinishedRow> &rows)
{
    if (rows.isEmpty())
        return;
    db::inAction(connection_, [&](db::Transaction &tr) {
        for (const FinishedRow &f : rows) {
            if (f.ok && f.mapIds)
                RecordWarehouseIds(tr, f.row.area, f.localId, f.localId2, 0, 0, f.warehouseId);
            // Area 19 sends the whole list of a competition's records, so its success also settles
            // that competition's area 10 rows. Deletions are excepted, and so are rows changed
            // after recordsSeen, the database time taken before the list was read: the list may
            // lack those changes.
            if (f.ok && f.row.area == 19 && f.recordsSeen.isValid())
                db::exec(tr,
                         QStringLiteral("Update KBIDWHLOG set Uploaded=CURRENT_TIMESTAMP, ErrorDesc='' where AreaID=10"
                                        " and ID1=:CID and ActionType<>2 and ") +
                             PendingCondition + QStringLiteral(" and LastUpdated<=:seen"),
                         {f.row.id1, f.recordsSeen});
            // Example: a creation was read with LastUpdated 10:00:00. If that still holds, the
            // first statement closes the row. If an edit moved it to 10:00:05, the first statement
            // finds nothing and the second turns the row into an update, with 10:00:00 as its
            // upload time. The edit is thus neither lost nor sent as a second creation.
            if (f.ok) {
                // a row changed meanwhile (its LASTUPDATED moved) stays pending for the next run
                db::exec(tr,
                         QStringLiteral("Update KBIDWHLOG set Uploaded=CURRENT_TIMESTAMP, ErrorDesc='' where "
                                        "LogID=:logID and LastUpdated<=:seen"),
                         {f.row.logId, f.row.lastUpdated});
                // changed while its creation was on the wire: the warehouse
                // holds the record now, so the change goes as an update
                // (the new action type keeps the row pending)
                if (f.created && f.row.area != 23)
                    db::exec(tr,
                             QStringLiteral("Update KBIDWHLOG set ActionType=1, Uploaded=?, ErrorDesc='' where "
                                            "LogID=? and ActionType=0 and LastUpdated>?"),
                             {f.row.lastUpdated, f.row.logId, f.row.lastUpdated});
            } else
                db::exec(tr, QStringLiteral("Update KBIDWHLOG set ErrorDesc=:ErrDesc where LogID=:logID"),
                         {f.error.left(1000), f.row.logId});
        }
    });
}

void WarehouseSession::finishRow(const WarehouseLogRow &row, bool ok, const QString &error)
{
    finishRows({FinishedRow{row, ok, error}});
}

// Must be stored before the creation goes out. If the answer is then lost, Posted still tells that
// the warehouse may hold the record, which closeRowsOfGoneRecords and DeleteLogRecord depend on. A
// repeated attempt keeps the first time.
void WarehouseSession::markPosted(const QList<WarehouseLogRow> &rows)
{
    if (rows.isEmpty())
        return;
    db::inAction(connection_, [&](db::Transaction &tr) {
        for (const WarehouseLogRow &row : rows)
            db::exec(tr, QStringLiteral("Update KBIDWHLOG set Posted=CURRENT_TIMESTAMP where LogID=? and Posted is null"),
                     {row.logId});
    });
}

// Puts one reason on all waiting rows of a parent with a single statement, without reading them.
// Only ErrorDesc changes, so the rows remain pending for a later run.
void WarehouseSession::nameWaiting(int area, int pass, const QString &parentColumn, qint64 parent, const QString &why)
{
    log(QStringLiteral("Not sent: ") + why);
    db::inAction(connection_, [&](db::Transaction &tr) {
        db::exec(tr,
                 QStringLiteral("Update KBIDWHLOG set ErrorDesc=? where AreaID=? and ActionType=? and %1=? and ")
                         .arg(parentColumn) +
                     PendingCondition,
                 {why.left(1000), area, pass, parent});
    });
}

// Settles rows whose record has vanished from the local database, so that no document can be built
// for them. What happens depends on whether the warehouse could have received the record.
void WarehouseSession::closeRowsOfGoneRecords(const QList<WarehouseLogRow> &rows)
{
    if (rows.isEmpty())
        return;
    QStringList closed;
    db::inAction(connection_, [&](db::Transaction &tr) {
        // The list starts empty whenever the action's body runs, so a body that is run again does
        // not report a row twice.
        closed.clear();
        for (const WarehouseLogRow &row : rows) {
            const QString which = QStringLiteral("%1 %2/%3/%4/%5 (log row %6)")
                                      .arg(areaFields(row.area).name)
                                      .arg(row.id1)
                                      .arg(row.id2)
                                      .arg(row.id3)
                                      .arg(row.id4)
                                      .arg(row.logId);
            // The order matters: the delete takes only creations that never went out, and a row it
            // removes skips the update. Any other row becomes a deletion (2), unless it already is
            // one. A row whose LastUpdated has moved since it was read matches neither statement
            // and stays as it is.
            if (db::exec(tr, QStringLiteral("Delete from KBIDWHLOG where LogID=? and ActionType=0 and Uploaded is null "
                                            "and Posted is null and LastUpdated<=?"),
                         {row.logId, row.lastUpdated}) > 0) {
                closed << QStringLiteral("Not sent: %1 is no longer here, and the warehouse was never given it")
                              .arg(which);
            } else if (db::exec(tr, QStringLiteral("Update KBIDWHLOG set ActionType=2, ErrorDesc=null where LogID=? "
                                                   "and ActionType<>2 and LastUpdated<=?"),
                                {row.logId, row.lastUpdated}) > 0) {
                closed << QStringLiteral("Not sent: %1 is no longer here; the warehouse may hold it, so its deletion "
                                         "goes instead")
                              .arg(which);
            }
        }
    });
    // Logged after the action, so the log does not report changes that were not stored.
    for (const QString &line : closed)
        log(line);
}

// Takes the creations whose warehouse id is already known out of rows and sends them as updates,
// since posting them would create the record again. On return rows holds just the true creations,
// and done has grown by the number sent.
void WarehouseSession::sendHeldAsChanges(QList<WarehouseLogRow> &rows, int &done, int total)
{
    QList<WarehouseLogRow> creations;
    for (const WarehouseLogRow &row : rows) {
        if (row.action != 0 || !row.held) {
            creations << row;
            continue;
        }
        // Rows after this point are missing from the returned list when the run is closed. They
        // stay pending in the log, and the caller's loop ends on the same flag.
        if (!keepGoing())
            break;
        log(QStringLiteral("The warehouse holds this record already: its change is sent as an update"));
        PutLogRecord(row);
        progress(++done, total);
    }
    rows = creations;
}

// Larger areas use larger batches to limit the number of requests: 99 rows go in five requests
// (four of 20 and one of 19), 100 rows in one, 1000 in five of 200. Pictures and configurations
// always go one by one.
int WarehouseSession::BatchSize(int area, int count)
{
    if (area == 7 || IsWarehousePictureArea(area) || count == 1)
        return 1;
    if (count < 100)
        return 20;
    if (count < 1000)
        return 100;
    if (count < 10000)
        return 200;
    return 500;
}

// Works on the rows found at the start; changes made while it runs are left for a later read.
// Returns how many rows were found, whether or not they were delivered.
int WarehouseSession::SendAreaChanges(int area, int pass)
{
    const QList<WarehouseLogRow> rows = pendingRows(area, pass);
    const QString name = areaFields(area).name;
    static const char *const verbs[] = {"Sending new data from ", "Sending updated data from ",
                                        "Sending deleted data from "};
    status(QString::fromLatin1(verbs[qBound(0, pass, 2)]) + name + QStringLiteral(" to Warehouse"));
    if (hooks_.status)
        hooks_.status->SetLastLineProgress(0, QStringLiteral("  0 of %1 records").arg(rows.size()));
    areaClock_.start();
    int errors = 0;
    const int total = int(rows.size());
    int done = 0;
    QList<WarehouseLogRow> left = rows;
    if (pass == 0)
        sendHeldAsChanges(left, done, total);
    // The size is taken from what is left after the held rows: of 120 rows with 30 held, 90
    // remain, which gives batches of 20 instead of 100. Changes and deletions have no bulk form
    // here and go singly.
    const int batch = pass == 0 ? BatchSize(area, int(left.size())) : 1;
    qsizetype i = 0;
    while (i < left.size() && keepGoing()) {
        const WarehouseLogRow &row = left.at(i);
        if (pass == 0 && batch > 1) {
            const QList<WarehouseLogRow> group = left.mid(i, batch);
            PostLogBatch(group, errors);
            i += group.size();
        } else {
            if (pass == 0 || (pass == 1 && (IsWarehousePictureArea(area) || area == 7)))
                PostLogRecord(row); // a changed picture or configuration is posted again
            else if (pass == 1)
                PutLogRecord(row);
            else
                DeleteLogRecord(row);
            ++i;
        }
        // The held rows count as well, so the bar carries on from them: with 30 held rows and a
        // first batch of 20, it shows 50 of 120.
        progress(done + int(i), total);
    }
    return total;
}

// For areas whose records belong to a competition or match. A child is sent only when the
// warehouse id of its parent is known; otherwise its rows get the reason and wait.
void WarehouseSession::SendAreaByParent(int area, int pass)
{
    // Area 11 keeps its parent in ID2, the others in ID1. The parent of area 14 is a record of
    // area 11, and of the others a record of area 6; the two choices must stay in step.
    const QString parentColumn = area == 11 ? QStringLiteral("ID2") : QStringLiteral("ID1");
    const QList<qint64> parents = db::readOnly(connection_, [&](db::Transaction &tr) {
        QList<qint64> ids;
        db::Query q(tr, QStringLiteral("Select Distinct %1 from KbiDWHLog where Areaid=:Aid and ActionType=:at and ")
                                .arg(parentColumn) +
                            PendingCondition + QStringLiteral(" order by 1"));
        q.setParam(0, area);
        q.setParam(1, pass);
        for (q.open(); !q.eof(); q.next())
            ids << (q.isNull(0) ? 0 : q.asInt64(0));
        q.close();
        return ids;
    });
    if (parents.isEmpty())
        return;
    status(QStringLiteral("Sending ") + areaFields(area).name + QStringLiteral(" Data to Warehouse"));
    areaClock_.start();
    // Turns false for good once PostLogBatch returns false. The current parent's remaining batches
    // still go, but later parents get a reason instead of a request.
    bool goOn = true;
    int errors = 0;
    const int parentArea = area == 14 ? 11 : 6;
    for (qsizetype k = 0; k < parents.size(); ++k) {
        const qint64 parent = parents.at(k);
        bool hasId = false, withList = false;
        db::readOnly(connection_, [&](db::Transaction &tr) {
            hasId = HasWarehouseId(tr, parent, parentArea);
            // a competition whose records wait to go as its whole list (area
            // 19) sends its new records with that list, never twice
            withList = area == 10 && pass == 0 &&
                       db::scalarInt(tr, QStringLiteral("Select count(*) from KBIDWHLOG where AreaID=19 and ID1=:CID"
                                                        " and ") + PendingCondition, {parent}) > 0;
        });
        if (!keepGoing())
            continue; // the run's end names what it did not reach
        if (!hasId || withList) {
            if (!hasId)
                nameWaiting(area, pass, parentColumn, parent,
                            QStringLiteral("Invalid %1 ID - %2")
                                .arg(parentArea == 11 ? QStringLiteral("match") : QStringLiteral("competition"))
                                .arg(parent));
            else
                nameWaiting(area, pass, parentColumn, parent,
                            QStringLiteral("Goes with the whole list of its competition's records, which waits to "
                                           "be sent"));
            continue;
        }
        if (!goOn) {
            nameWaiting(area, pass, parentColumn, parent,
                        QStringLiteral("Not sent: an earlier request of this area timed out in this run"));
            continue;
        }
        QList<WarehouseLogRow> rows = pendingRows(area, pass, parentColumn, parent);
        if (pass == 0) {
            int held = 0;
            sendHeldAsChanges(rows, held, int(rows.size()));
        }
        // At most 50 rows per request in area 11 and 100 elsewhere: 130 rows of area 10 go as 100
        // and 30. A single row gives 1 and takes the PostLogRecord path; no rows give 0, and the
        // loop is not entered.
        const int batch = pass != 0 ? 1 : int(qMin<qsizetype>(area == 11 ? 50 : 100, rows.size()));
        qsizetype i = 0;
        while (i < rows.size() && keepGoing()) {
            if (pass == 0 && batch > 1) {
                const QList<WarehouseLogRow> group = rows.mid(i, batch);
                // The call stands left of the && on purpose: the other way round, a batch would be
                // skipped without an outcome once goOn is false.
                goOn = PostLogBatch(group, errors) && goOn;
                i += group.size();
            } else {
                if (pass == 0)
                    PostLogRecord(rows.at(i));
                else if (pass == 1)
                    PutLogRecord(rows.at(i));
                else
                    DeleteLogRecord(rows.at(i));
                ++i;
                progress(int(i), int(rows.size()));
            }
        }
        // With batches the bar counts parents; without them it counts the rows of the current
        // parent, inside the loop.
        if (batch > 1)
            progress(int(k + 1), int(parents.size()));
    }
}

// Creates one record, or posts a picture or configuration again. The checks and the building
// happen in one read; each way out before the request stores why the row was not sent.
void WarehouseSession::PostLogRecord(const WarehouseLogRow &row)
{
    const bool picture = IsWarehousePictureArea(row.area);
    QString file, url, waits, incomplete;
    QByteArray text;
    bool gone = false;
    const bool ready = db::readOnly(connection_, [&](db::Transaction &tr) {
        if (picture) {
            // One directory serves the whole session and is made at the first picture. Each
            // picture file is removed once its request has ended or been given up.
            if (!pictures_)
                pictures_ = std::make_unique<QTemporaryDir>();
            file = pictures_->isValid() ? PrepareWarehousePicture(connection_, row, pictures_->path()) : QString();
            if (file.isEmpty()) {
                log(QStringLiteral("Invalid image file"));
                incomplete = WarehouseNoPictureText;
                return false;
            }
        } else {
            const WarehouseJson doc = documentOf(tr, row);
            text = WarehouseDocumentText(doc);
            if (!IsDocumentComplete(doc, row.area)) {
                // An incomplete document has two causes: the record was deleted locally, or it
                // still lacks data. The first closes or converts the row, the second leaves it
                // waiting with a reason.
                gone = !WarehouseRecordExists(tr, areaFields(row.area), row);
                log(QStringLiteral("Invalid data \r\n") + QString::fromUtf8(text));
                incomplete = WarehouseDocumentWaits(doc, row.area);
                return false;
            }
            log(QString::fromUtf8(text));
        }
        waits = WarehouseCreationWaits(tr, row);
        url = BuildPostUrl(tr, profile_, row, 1);
        return true;
    });
    if (!ready) {
        if (gone)
            closeRowsOfGoneRecords({row});
        else
            finishRow(row, false, incomplete);
        return;
    }
    if (!waits.isEmpty()) {
        if (picture)
            QFile::remove(file);
        log(QStringLiteral("Not sent: ") + waits);
        finishRow(row, false, waits);
        return;
    }
    errorText_.clear();
    log(QStringLiteral("Post to ") + url);
    markPosted({row});
    QElapsedTimer clock;
    clock.start();
    const Exchange x = picture ? sendFile(url, file) : send("POST", url, text);
    log(QStringLiteral("Time to get reply ") + elapsedText(clock.elapsed(), false));
    if (!x.error.isEmpty())
        log(x.error);
    log(QString::fromUtf8(x.body));
    if (picture)
        QFile::remove(file);

    // A readable reply is not enough; it must also report success. Setting created lets finishRows
    // turn a row edited during the request into an update.
    FinishedRow f{row, x.error.isEmpty() && x.reply.success()};
    f.created = true;
    if (!f.ok)
        f.error = failureText(x);
    else if (const char *key = createdIdKey(row.area)) {
        // the id goes to the record this row names (its externalId)
        f.mapIds = true;
        // For area 4, for example, the id is read from "response.data.teamId". A configuration is
        // mapped under both its ids, the other areas under ID1 with 0 as the second.
        f.warehouseId = x.reply.id(QStringLiteral("response.data.") + QLatin1String(key));
        f.localId = row.id1;
        f.localId2 = row.area == 7 ? row.id2 : 0;
    }
    finishRows({f});
}

// Sends several creations of one area as a single list. Returns false when the request as a whole
// failed, and true when the reply could be sorted out or nothing needed sending; refused single
// items only raise errors, which adds up over the caller's batches. All rows must be of the first
// row's area.
bool WarehouseSession::PostLogBatch(const QList<WarehouseLogRow> &rows, int &errors)
{
    if (rows.isEmpty())
        return true;
    const int area = rows.first().area;
    WarehouseJson documents = WarehouseJson::array();
    QList<WarehouseLogRow> sent;
    QStringList sentIds; // the externalId of each document sent
    QList<FinishedRow> waiting;
    QList<WarehouseLogRow> gone;
    if (hooks_.status)
        hooks_.status->SetLastLineProgress(-1, QStringLiteral("Building data for %1 records").arg(rows.size()));
    QElapsedTimer clock;
    clock.start();
    QString url;
    db::readOnly(connection_, [&](db::Transaction &tr) {
        // The documents come back in the order of rows and are matched to them by position.
        const QList<WarehouseJson> docs =
            area == 7 ? QList<WarehouseJson>() : BuildAreaDocuments(tr, areaFields(area), rows);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const WarehouseLogRow &row = rows.at(i);
            const WarehouseJson doc = area == 7 ? documentOf(tr, row) : docs.at(i);
            if (!IsDocumentComplete(doc, area)) {
                log(QStringLiteral("Invalid data\r\n") + QString::fromUtf8(WarehouseDocumentText(doc)));
                if (WarehouseRecordExists(tr, areaFields(area), row))
                    waiting << FinishedRow{row, false, WarehouseDocumentWaits(doc, area)};
                else
                    gone << row;
            } else if (const QString waits = WarehouseCreationWaits(tr, row); !waits.isEmpty()) {
                log(QStringLiteral("Not sent: ") + waits);
                waiting << FinishedRow{row, false, waits};
            } else {
                // documents, sent and sentIds grow together, so one index means the same record in
                // all three. The matching of the reply below depends on it.
                documents.push_back(doc);
                sent << row;
                sentIds << JsonText(doc, "externalId");
            }
        }
        // a batch always goes as a bulk (its body is a list), also the last
        // row of an area left over for a batch of its own
        if (!sent.isEmpty())
            url = BuildPostUrl(tr, profile_, sent.first(), qMax(2, int(rows.size())));
    });
    log(QStringLiteral("Time to build data ") + elapsedText(clock.elapsed(), true));
    // The rows left out are settled before the request, so their outcome does not depend on
    // whether the warehouse answers.
    finishRows(waiting);
    closeRowsOfGoneRecords(gone);
    if (sent.isEmpty())
        return true;
    const QByteArray text = WarehouseDocumentText(documents);
    if (hooks_.status)
        hooks_.status->SetLastLineProgress(-1, QStringLiteral("Uploading data for %1 records").arg(rows.size()));
    log(QStringLiteral("Post to ") + url);
    log(QString::fromUtf8(text));
    markPosted(sent);
    clock.restart();
    const Exchange x = send("POST", url, text);
    log(QStringLiteral("Time to get reply ") + elapsedText(clock.elapsed(), true));
    bool result = true;
    if (!x.transfer.ok && x.transfer.status == 0) {
        log(x.error);
        if (x.error.toUpper().contains(QLatin1String("TIMEOUT")) || x.error.toUpper().contains(QLatin1String("TIMED OUT")))
            result = false;
    }
    log(QString::fromUtf8(x.body));
    if (hooks_.status)
        hooks_.status->SetLastLineProgress(-1, QStringLiteral("Processing return data for %1 records").arg(rows.size()));

    // Every row of the request gets its outcome, in one action.
    QList<FinishedRow> finished;
    // For a failure of the whole request: each row sent gets the same reason and counts as one
    // error. Rows left out earlier are not touched again.
    const auto failEvery = [&](const QString &why) {
        errorText_ = why;
        log(why);
        for (const WarehouseLogRow &row : sent) {
            finished << FinishedRow{row, false, why};
            finished.last().created = true;
        }
        errors += int(sent.size());
        finishRows(finished);
        log(QStringLiteral("Number of import errors : %1").arg(errors));
    };
    if (!x.reply.success()) {
        // a lost answer is a failure of every record the request carried: the
        // warehouse may hold them or not, and the run says so
        QString why = x.error;
        if (why.isEmpty())
            why = x.reply.isJson() ? x.reply.text(QStringLiteral("response.data.description")) : x.reply.error();
        failEvery(why.isEmpty() ? QStringLiteral("Unsuccessful post") : QStringLiteral("Unsuccessful post: ") + why);
        return false;
    }
    const WarehouseJson *data = x.reply.at(QStringLiteral("response.data"));
    if (!data || !data->is_array()) {
        failEvery(QStringLiteral("The warehouse's bulk reply holds no list of items (%1)")
                      .arg(MaskedForLog(url, profile_.APIKey)));
        return false;
    }
    const char *key = createdIdKey(area);
    // Gives for each row sent the position of its item in the reply, or a negative number when
    // there is none. The reply may therefore be in another order or be shorter than the request.
    const QList<qsizetype> itemOf = MatchBulkItems(*data, sentIds);
    QList<bool> answered(qsizetype(data->size()), false);
    for (qsizetype j = 0; j < sent.size(); ++j) {
        const WarehouseLogRow &row = sent.at(j);
        if (itemOf.at(j) < 0) {
            ++errors;
            finished << FinishedRow{row, false,
                                    sentIds.at(j).isEmpty()
                                        ? QStringLiteral("The warehouse's bulk answer holds no item for this record")
                                        : QStringLiteral("The warehouse's bulk answer holds no item for this record "
                                                         "(externalId %1)")
                                              .arg(sentIds.at(j))};
            finished.last().created = true;
            continue;
        }
        answered[itemOf.at(j)] = true;
        const WarehouseJson &item = (*data)[size_t(itemOf.at(j))];
        const QString itemError = JsonText(item, "error");
        // An item counts as accepted when its error is absent, "0" or "false". Otherwise its
        // description is stored, or the error value itself if there is no description.
        if (!itemError.isEmpty() && itemError != QLatin1String("0") && itemError != QLatin1String("false")) {
            ++errors;
            const QString description = JsonText(item, "description");
            finished << FinishedRow{row, false, description.isEmpty() ? itemError : description};
            finished.last().created = true;
            continue;
        }
        FinishedRow f{row, true};
        f.created = true;
        // Only ID1 is filled in here, which is not enough for area 7; PostLogRecord maps that area
        // with both ids.
        if (key && area != 7) {
            f.mapIds = true;
            f.localId = row.id1; // the record whose externalId the item carries
            f.warehouseId = JsonId(item, key);
        }
        finished << f;
    }
    for (qsizetype j = 0; j < answered.size(); ++j)
        if (!answered.at(j))
            log(QStringLiteral("An item of the answer matches no record sent: ") +
                QString::fromUtf8(WarehouseDocumentText((*data)[size_t(j)])));
    finishRows(finished);
    log(QStringLiteral("Number of import errors : %1").arg(errors));
    return result;
}

// Sends a record the warehouse already holds, either as a normal change or as a held creation from
// sendHeldAsChanges. created stays unset, so finishRows does not change the row's action type.
void WarehouseSession::PutLogRecord(const WarehouseLogRow &row)
{
    QByteArray text;
    WarehouseAddress address;
    QDateTime seen;
    QString incomplete;
    bool gone = false;
    const bool complete = db::readOnly(connection_, [&](db::Transaction &tr) {
        // The time must be taken before the list is read, and from the database's clock because it
        // is compared with LastUpdated. A record changed after it stays pending, even if the list
        // happened to include the change.
        if (row.area == 19)
            seen = db::scalar(tr, QStringLiteral("Select CURRENT_TIMESTAMP from RDB$DATABASE")).toDateTime();
        const WarehouseJson doc = documentOf(tr, row);
        text = WarehouseDocumentText(doc);
        if (!IsDocumentComplete(doc, row.area)) {
            gone = !WarehouseRecordExists(tr, areaFields(row.area), row);
            log(QStringLiteral("Invalid data \r\n") + QString::fromUtf8(text));
            incomplete = WarehouseDocumentWaits(doc, row.area);
            return false;
        }
        address = BuildPutUrl(tr, profile_, row);
        return true;
    });
    if (!complete) {
        if (gone)
            closeRowsOfGoneRecords({row});
        else
            finishRow(row, false, incomplete);
        return;
    }
    // Without an address no request is made; the failure becomes the row's error text and the row
    // waits.
    if (!address.ok) {
        log(QStringLiteral("Error in put command : ") + address.failure);
        log(QString::fromUtf8(text));
        finishRow(row, false, address.failure);
        return;
    }
    log(QStringLiteral("Put to ") + address.url);
    log(QString::fromUtf8(text));
    const Exchange x = send("PUT", address.url, text);
    if (!x.error.isEmpty())
        log(x.error);
    log(QString::fromUtf8(x.body));
    FinishedRow f{row, x.error.isEmpty() && x.reply.success(), failureText(x)};
    f.recordsSeen = seen;
    finishRows({f});
}

// Needs no document, only the address. After a success the log row is kept and marked as uploaded
// like any other.
void WarehouseSession::DeleteLogRecord(const WarehouseLogRow &row)
{
    const WarehouseAddress address =
        db::readOnly(connection_, [&](db::Transaction &tr) { return BuildDeleteUrl(tr, profile_, row); });
    if (!address.ok) {
        log(QStringLiteral("Error in delete command : ") + address.failure);
        // a creation went out and its answer never came: the warehouse may
        // hold the record, under an id this database never learnt
        finishRow(row, false,
                  row.posted.isValid() && !row.held
                      ? QStringLiteral("Not deleted in the warehouse, which may hold it: the answer to its creation "
                                       "was lost, so its warehouse id is not known (%1)")
                            .arg(address.failure)
                      : address.failure);
        return;
    }
    log(QStringLiteral("Delete sent to ") + address.url);
    const Exchange x = send("DELETE", address.url, QByteArray());
    if (!x.error.isEmpty())
        log(x.error);
    log(QStringLiteral("\r\n") + QString::fromUtf8(x.body) + QStringLiteral("\r\n"));
    finishRow(row, x.error.isEmpty() && x.reply.success(), failureText(x));
}

} // namespace pennant::sync
