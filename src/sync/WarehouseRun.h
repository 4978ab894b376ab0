#pragma once
// One complete synchronisation with the statistics data warehouse: the league
// check (a league last synchronised from another database refuses the run),
// the first-sync script "initialkbi.sql" (beside the program, once, as one
// action), the statistics download, every pending change area by area and
// pass by pass, and at the end (always, also after a failure or a cancel) the
// last synchronisation time in the warehouse league and, once the league took
// it, in the profile (the two must agree for the next run's league check).
// Close stops every request of the run, the league check included.

#include "sync/WarehouseTransfer.h"

namespace pennant::sync {

// The messages of the run as the user sees them.
inline const QString WarehouseNoDataMessage = QStringLiteral("There is no current data to synchronise");
inline const QString WarehouseSetupProblemMessage =
    QStringLiteral("There may be a problem with the setup of the Warehouse Sync, please click Setup and check the "
                   "settings");
inline const QString WarehouseOtherDatabaseMessage = QStringLiteral(
    "There is a possibility that the database that you are trying to synchronise is not the same one that was used "
    "previously. To protect your database, synchronisation will not be allowed to proceed. Please contact Kestrelby "
    "Internation to obtain assistance on how to fix this problem.");
inline const QString WarehouseCompleteQuestion =
    QStringLiteral("KBI Warehouse sync processing is now complete. Would you like to view the import log now?");
// The run's last status line: everything sent, or how many records wait
// (their errors are listed after the run).
inline const QString WarehouseCompleteLine = QStringLiteral("Synchronisation is now complete");
inline const QString WarehouseIncompleteLine =
    QStringLiteral("Synchronisation has ended; records not yet delivered to the warehouse: %1");
inline const QString WarehouseFirstSyncScript = QStringLiteral("initialkbi.sql");

// The order areas are sent in, per pass (0 new, 1 changed, 2 deleted).
// Negative numbers: the area grouped by its parent (SendAreaByParent).
QList<int> WarehouseAreaOrder(int pass);

// The reference a run leaves in the warehouse league: "yyyy-MM-dd hh:mm:ss".
QString WarehouseSyncReference(const QDateTime &time);

// What a run did.
struct WarehouseRunOutcome
{
    bool ran = false;          // it got past the checks (the end steps ran)
    bool firstSync = false;    // the first-sync script ran
    bool referenceStored = false; // the league took the run's time (the profile took it too)
    bool stopped = false;      // the user closed (cancelled) the run
    int recordsLeft = 0;       // change-log rows still pending at the end
    QString refusal;           // the message when it stopped before sending
};

// The run for ProfileId. Profile is the loaded warehouse profile; its
// LastSyncTime is updated. Messages and questions go through the dialogs
// service. A league synchronised from another database is refused
// (EPYCException, WarehouseOtherDatabaseMessage) before anything is sent. A
// database failure during the sending ends it; the end steps run and the
// failure is thrown.
WarehouseRunOutcome RunWarehouseSync(db::Connection &connection, int profileId, KBIDWHProfileRecord &profile,
                                     const WarehouseRunHooks &hooks, TStatsModule *stats = nullptr);

// The errors of the records a run leaves pending without one: changed since
// the run Started, not reached because the run was Stopped, or else not sent.
void NameUndeliveredRecords(db::Connection &connection, const QDateTime &started, bool stopped);
inline const QString WarehouseChangedDuringRunText =
    QStringLiteral("Changed while the run was sending: it goes with the next run");
inline const QString WarehouseStoppedText =
    QStringLiteral("Not sent: the run was closed before it reached this record");
inline const QString WarehouseNotReachedText = QStringLiteral("Not sent by this run");

// Writes the run's time into the warehouse league; true on "success".
bool StoreLeagueSyncReference(WarehouseSession &session, const QDateTime &time);

// The rows listed after a run: ID, Area, Name, Error Message of every row
// whose transfer failed (the venues, clubs, teams, members and competitions
// with their names; the other areas by their area's name).
QString WarehouseSyncErrorsSelect();
inline const QString WarehouseSyncErrorsCaption = QStringLiteral("Errors during Data Warehouse Sync");
inline const QString WarehouseSyncErrorsColumns = QStringLiteral("ID\nArea\nName\nError Message");

} // namespace pennant::sync
