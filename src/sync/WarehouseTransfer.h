#pragma once
// One conversation with the statistics data warehouse: the record transfer of
// the change log (area by area, new rows in bulk), the statistics download of
// completed live-scored games, and the run that puts them together
// (WarehouseRun.h).
//
// Each change-log row's outcome is one action: its UPLOADED / ERRORDESC and
// the warehouse ids of its record commit together. A row changed by another
// workstation while it was being sent stays pending (its LASTUPDATED moved);
// when that was its creation, the record is held by the warehouse now and
// the change goes as an update. A creation marks its rows POSTED before it
// goes out, so that a deletion after a lost answer is still queued. Every
// row not delivered says why in its ERRORDESC. Every line logged goes to the
// profile's log file with the API key masked.

#include "sync/WarehouseApi.h"
#include "sync/WarehouseDocuments.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace pennant {
class TStatsModule;
}

namespace pennant::db {
class Query;
}

namespace pennant::sync {

// The change-log rows (KBIDWHLOG) still to send: changed since they last went.
inline const QString WarehousePendingCondition = QStringLiteral("LASTUPDATED >COALESCE(UPLOADED,'1899-12-31')");
// The columns of a change-log row (alias l) that ReadWarehouseLogRow reads
// from the start of a select's row, in their order.
inline const QString WarehouseLogRowColumns =
    QStringLiteral("l.LogID, l.AreaID, l.ActionType, l.ID1, l.ID2, l.ID3, l.ID4, l.LastUpdated, l.Posted");
WarehouseLogRow ReadWarehouseLogRow(const db::Query &q);

// What a run reports to and asks of the window.
struct WarehouseRunHooks
{
    UploaderStatusSink *status = nullptr; // the status console; none: nothing shown
    std::function<bool()> cancelled;      // the user asked to stop
    // The run's end: the list of rows that failed, the log file offered.
    std::function<void()> showErrors;
    std::function<void(const QString &logFile)> openLog;
    QString scriptFolder;                 // where "initialkbi.sql" is (the program's folder)
};

class WarehouseSession
{
public:
    WarehouseSession(db::Connection &connection, const KBIDWHProfileRecord &profile, WarehouseRunHooks hooks = {},
                     TStatsModule *stats = nullptr);
    ~WarehouseSession();
    WarehouseSession(const WarehouseSession &) = delete;
    WarehouseSession &operator=(const WarehouseSession &) = delete;

    // ---------------------------------------------------------------- transfer

    // Sends the pending rows of Area with action type Pass (0 new, 1 changed,
    // 2 deleted). Returns the number of rows read.
    int SendAreaChanges(int area, int pass);
    // Areas 10 and 11 grouped by competition, 14 by match; parents without a
    // warehouse id are skipped (their rows stay pending).
    void SendAreaByParent(int area, int pass);
    // The single steps on one row.
    void PostLogRecord(const WarehouseLogRow &row);
    // Creates the documents of Rows in one request; false when further groups
    // should not be sent (a time-out, an unsuccessful reply).
    bool PostLogBatch(const QList<WarehouseLogRow> &rows, int &errors);
    void PutLogRecord(const WarehouseLogRow &row);
    void DeleteLogRecord(const WarehouseLogRow &row);

    // The batch size of a creation pass over Count rows of Area.
    static int BatchSize(int area, int count);

    // ---------------------------------------------------------------- download

    // Asks the warehouse about every open live-scored game and stores the
    // statistics and the result of those it reports complete.
    void DownloadCompletedGames();
    // One game: true when it was complete and stored.
    bool DownloadGame(qint64 matchId, qint64 competitionId, qint64 team1, qint64 team2);

    // ---------------------------------------------------------------- shared

    bool running() const { return running_; }
    void setRunning(bool on) { running_ = on; }
    // Asks the window whether the user cancelled; clears running when so.
    bool keepGoing();
    // The user closed (cancelled) the run: every request stops
    // (WarehouseStopCheck).
    bool closed();
    void log(const QString &line);
    QString lastError() const { return errorText_; }
    int requestsSent() const { return requests_; }

    // A request and its parsed reply; the transport error (masked) in Error.
    struct Exchange
    {
        net::TransferResult transfer;
        QByteArray body;
        WarehouseReply reply;
        QString error; // the transport failure or why the reply is not JSON
    };
    Exchange send(const char *method, const QString &url, const QByteArray &body);
    Exchange sendFile(const QString &url, const QString &filePath);

    db::Connection &connection() { return connection_; }
    const KBIDWHProfileRecord &profile() const { return profile_; }
    void status(const QString &text, bool withIcon = true);
    void progress(int done, int total);

private:
    using Transfer = std::function<net::TransferResult(QByteArray *, const net::PostProgressCallback &)>;
    Exchange exchange(const QString &url, const Transfer &transfer);
    QList<WarehouseLogRow> pendingRows(int area, int pass, const QString &parentColumn = {}, qint64 parent = 0);
    const WarehouseAreaFields &areaFields(int area);
    WarehouseJson documentOf(db::Transaction &tr, const WarehouseLogRow &row);
    // What one request did to one of its rows.
    struct FinishedRow
    {
        WarehouseLogRow row;
        bool ok = false;
        QString error{};          // the row's ERRORDESC when not ok
        bool created = false;     // the request was the record's creation
        bool mapIds = false;      // ok: record the creation's ids in the id map
        qint64 localId = 0, localId2 = 0, warehouseId = 0;
        // an update of a competition's records (area 19) delivered the
        // competition's records pending when its list was read
        QDateTime recordsSeen{};
    };
    // UPLOADED (ok) or ERRORDESC of every row of one answer, with the ids
    // the creations got, as one action: a kill leaves all or none of them.
    void finishRows(const QList<FinishedRow> &rows);
    void finishRow(const WarehouseLogRow &row, bool ok, const QString &error);
    // Before a creation goes out: its rows are POSTED (committed at once).
    void markPosted(const QList<WarehouseLogRow> &rows);
    // The pending rows of Area and Pass under Parent that a run does not
    // send now get Why as their error.
    void nameWaiting(int area, int pass, const QString &parentColumn, qint64 parent, const QString &why);
    // Creations and changes whose record is gone without its deletion in
    // the change log (their documents can never be complete), as one
    // action: a creation that never went out is dropped (the warehouse
    // cannot hold it), any other row becomes the deletion the change log
    // would have queued (sent in this run's deletion pass, or named). Each
    // is named in the run's log. A row changed since it was read stays.
    void closeRowsOfGoneRecords(const QList<WarehouseLogRow> &rows);
    // Rows of a new-record pass whose record the warehouse holds already go
    // as updates.
    void sendHeldAsChanges(QList<WarehouseLogRow> &rows, int &done, int total);
    bool storeGame(qint64 matchId, qint64 competitionId, qint64 team1, qint64 team2, const WarehouseReply *replies);

    db::Connection &connection_;
    KBIDWHProfileRecord profile_;
    WarehouseRunHooks hooks_;
    TStatsModule *stats_ = nullptr;
    bool running_ = true;
    bool closed_ = false;
    QString errorText_;
    int requests_ = 0;
    QHash<int, WarehouseAreaFields> areas_;
    std::unique_ptr<QTemporaryDir> pictures_;
    QElapsedTimer areaClock_;
};

} // namespace pennant::sync
