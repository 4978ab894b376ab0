#pragma once
// The statistics data warehouse: its address, its reply envelope, the league
// check, the id map and the request addresses of the change-log rows.
//
// Every request carries the league's API key as "?ak=" (the warehouse wants
// it there); every text that goes to a log passes through MaskedForLog, which
// replaces the key by asterisks. The hosts of the live and the test interface
// are machine settings ("Warehouse Live Host", "Warehouse Test Host").

#include "platform/net/Http.h"
#include "sync/UploaderProfile.h"
#include "sync/WarehouseReply.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>

namespace pennant::db {
class Connection;
class Transaction;
} // namespace pennant::db

namespace pennant::sync {

// The host of the test or the live interface, from the machine settings.
QString WarehouseHost(bool test);

// The warehouse's base address for a profile (scheme, host, "v1", sport).
// (OnlineApiBaseUrl in UploaderProfile.h)

// The league check: GET base + "/leagues/" + league + "?format=json&ak=" + key
// with a time-out of 5 seconds. True when the reply says "success"; then
// Message is the league's name and Reference its modification reference
// (read in the league object, else at the top of the reply). A transport
// error gives false with its text in Message; an authorization request is
// refused, never answered.
// Cancelled (Close) stops the request (WarehouseStopCheck).
bool LookupOnlineLeague(const QString &baseUrl, const QString &leagueId, const QString &apiKey, QString &reference,
                        QString &message, const std::function<bool()> &cancelled = {});

// How a request of a run stops on Close (Cancelled true): at once when Close
// comes while it waits for the warehouse; when Close came before it began
// (the run's closing steps), after a second's grace, so that a warehouse
// that answers still gets the run's end and a silent one never holds it.
inline constexpr int WarehouseCloseGraceMs = 1000;
std::function<bool()> WarehouseStopCheck(const std::function<bool()> &cancelled);

// True once the profile has a last synchronisation time and the id map holds a
// mapped row.
bool HasWarehouseSyncHistory(db::Connection &connection, int profileId);
bool HasWarehouseSyncHistory(db::Transaction &tr, int profileId);

// ------------------------------------------------------------------ id map

qint64 WarehouseIdOf(db::Transaction &tr, int area, qint64 localId);
qint64 LocalIdOf(db::Transaction &tr, int area, qint64 warehouseId);
bool HasWarehouseId(db::Transaction &tr, qint64 localId, int area);
// Records the warehouse ids through UPDATEKBIDS; a failure throws db::DbError.
void RecordWarehouseIds(db::Transaction &tr, int area, qint64 id1, qint64 id2, qint64 id3, qint64 id4, qint64 kbid1,
                        qint64 kbid2 = 0, qint64 kbid3 = 0, qint64 kbid4 = 0);

// ------------------------------------------------------------------ addresses

// One change-log row as the transfer reads it.
struct WarehouseLogRow
{
    qint64 logId = 0;
    int area = 0;
    int action = 0; // 0 new, 1 changed, 2 deleted
    qint64 id1 = 0, id2 = 0, id3 = 0, id4 = 0;
    QDateTime lastUpdated; // as read: a row changed since stays pending
    QDateTime posted;      // when a creation of the record first went out (its answer may have been lost)
    bool held = false;     // the record has its warehouse id (areas with an id map)
};

struct WarehouseAddress
{
    bool ok = true;
    QString url;     // the complete address
    QString failure; // when not ok: "Invalid ... ID - " and the local key
};

// "REGULAR" for periods 1 to 4 (and 0), "OVERTIME" above 4.
QString WarehousePeriodType(qint64 period);
// The picture areas: 20 member photos, 21 association logo, 22 club logos, 24 team logos.
bool IsWarehousePictureArea(int area);

// An update (PUT) of the row: the area's PUTSTR with its placeholders. An area
// without a template has no address (not ok), never the interface's root.
WarehouseAddress BuildPutUrl(db::Transaction &tr, const KBIDWHProfileRecord &profile, const WarehouseLogRow &row);
// A deletion of the row: the area's DELETESTR.
WarehouseAddress BuildDeleteUrl(db::Transaction &tr, const KBIDWHProfileRecord &profile, const WarehouseLogRow &row);
// A creation of Count documents ("&bulk=1" above one) or a picture upload. A
// warehouse id not mapped is written as "0".
QString BuildPostUrl(db::Transaction &tr, const KBIDWHProfileRecord &profile, const WarehouseLogRow &row, int count);
// Why a creation of the row must wait: the warehouse id its address names
// (the member, club or team of a picture, the competition, the match) is not
// mapped yet ("Invalid ... ID - " and the local key); empty when it may go.
// Nothing is ever created under a parent id of 0.
QString WarehouseCreationWaits(db::Transaction &tr, const WarehouseLogRow &row);
// Reads: 11 a match, 14 its actions, 15 team statistics, 16 person statistics
// (with the team when TeamId is not 0).
QString BuildReadUrl(db::Transaction &tr, const KBIDWHProfileRecord &profile, int area, qint64 localId,
                     qint64 teamId = 0);
// The league's own address, for the synchronisation reference.
QString LeagueUrl(const KBIDWHProfileRecord &profile);

// The HTTP options of the warehouse's requests (time-out 200 s).
net::HttpOptions WarehouseHttpOptions();

} // namespace pennant::sync
