/*
 * Builds the addresses for warehouse requests and keeps the link between local ids and warehouse
 * ids in KBIDWHLookup. The address for a change-log row usually starts from a template in
 * KBIDWAreas; its placeholders are filled from the profile, the row and the id map, and the API
 * key is added as a query value. Updates and deletions stop at the first id without a mapping,
 * whereas BuildPostUrl writes 0 for it, so WarehouseCreationWaits has to be asked before a
 * creation is sent. The only request sent from here is the league check in LookupOnlineLeague.
 */
#include "sync/WarehouseApi.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/net/Beside.h"
#include "platform/settings/SettingsStore.h"

#include <QElapsedTimer>
#include <QUrl>

#include <memory>

namespace pennant::sync {

namespace {

const QString LiveHostDefault = QStringLiteral("api.kestrelby.com");
const QString TestHostDefault = QStringLiteral("api-test.kestrelby.com");

// A value that goes into an address: percent-encoded, so that it stays one
// path segment or one query value whatever it holds.
QString encoded(const QString &value)
{
    // Only letters, digits and - . _ ~ stay as they are, so 'A/B 1' becomes 'A%2FB%201' and the
    // slash cannot start a new segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// Opens the query with '?', so whatever callers append after it must begin with '&'.
QString keyQuery(const KBIDWHProfileRecord &profile)
{
    return QStringLiteral("?ak=") + encoded(profile.APIKey);
}

} // namespace

QString WarehouseHost(bool test)
{
    const QString name = test ? QStringLiteral("Warehouse Test Host") : QStringLiteral("Warehouse Live Host");
    const QString fallback = test ? TestHostDefault : LiveHostDefault;
    const QString stored = ReadSetting(name, fallback, QStringLiteral("S"), true, LauncherKey).toString().trimmed();
    // A setting stored blank ends as empty text after trimming, so the default is applied here as
    // well.
    return stored.isEmpty() ? fallback : stored;
}

// ------------------------------------------------------------------ league check

std::function<bool()> WarehouseStopCheck(const std::function<bool()> &cancelled)
{
    if (!cancelled)
        return {};
    // Taken once, when the check is made, so make it right before the request: this value and the
    // timer decide between an immediate stop and the grace time. If Close came earlier, the check
    // says false at 400 ms and true from 1000 ms; if Close comes during the request, it says true
    // at once.
    const bool closedBefore = cancelled();
    auto since = std::make_shared<QElapsedTimer>();
    since->start();
    return [cancelled, closedBefore, since] {
        if (!cancelled())
            return false;
        return !closedBefore || since->elapsed() >= WarehouseCloseGraceMs;
    };
}

bool LookupOnlineLeague(const QString &baseUrl, const QString &leagueId, const QString &apiKey, QString &reference,
                        QString &message, const std::function<bool()> &cancelled)
{
    const QString url = baseUrl + QStringLiteral("/leagues/") + encoded(leagueId) + QStringLiteral("?format=json&ak=") +
                        encoded(apiKey);
    net::HttpOptions options = WarehouseHttpOptions();
    options.timeoutMs = 5000;
    options.connectTimeoutMs = 5000;
    net::HttpPost request;
    request.maxAuthRetries = 0; // an authorization request is not answered
    QByteArray body;
    // beside the window, which repaints meanwhile
    const net::TransferResult r = net::runBeside<net::TransferResult>(
        [&](const std::atomic_bool &stop) {
            // The lambda holds references to the locals above, so they must live until the
            // transfer ends. Returning false from the progress callback ends the transfer once
            // stop is set.
            return net::getAnswer(url, request, &body, options, [&stop](const net::PostProgress &) { return !stop; });
        },
        WarehouseStopCheck(cancelled));
    if (r.stopped) {
        message = QStringLiteral("Cancelled before the warehouse answered");
        return false;
    }
    // Without an HTTP status there is only the transport's error text to show; it may contain the
    // address and so the key, hence the masking. When an answer came but does not report success,
    // message and reference keep what the caller passed in.
    if (!r.ok && r.status == 0)
        message = MaskedForLog(r.error, apiKey);
    const WarehouseReply reply = WarehouseReply::parse(body);
    if (!reply.success())
        return false;
    message = reply.text(QStringLiteral("response.data.leagueName"));
    if (reply.at(QStringLiteral("response.data.externalModificationReference")))
        reference = reply.text(QStringLiteral("response.data.externalModificationReference"));
    else
        reference = reply.text(QStringLiteral("externalModificationReference"));
    return true;
}

bool HasWarehouseSyncHistory(db::Transaction &tr, int profileId)
{
    const QVariant last =
        db::scalar(tr, QStringLiteral("Select LastSyncTime from KbyUploaderProfiles where ProfileID=:PID"), {profileId});
    // A null becomes an invalid time, and a date up to the end of 1899 counts as no
    // synchronisation too.
    const QDateTime time = last.toDateTime();
    if (!time.isValid() || time.date() <= QDate(1899, 12, 31))
        return false;
    // The map is counted as a whole, not per profile; one row with both ids above 0 is enough.
    return db::scalarInt(tr, QStringLiteral("Select Count(*) from KBIDWHLookup where ID1>0 and KBIDWHID>0")) >
           0;
}

bool HasWarehouseSyncHistory(db::Connection &connection, int profileId)
{
    return db::readOnly(connection, [&](db::Transaction &tr) { return HasWarehouseSyncHistory(tr, profileId); });
}

// ------------------------------------------------------------------ id map

qint64 WarehouseIdOf(db::Transaction &tr, int area, qint64 localId)
{
    const QVariant v =
        db::scalar(tr, QStringLiteral("Select KBIDWHID from KBIDWHLookup where AreaID=:Aid and ID1=:SId"), {area, localId});
    // A missing row and a null both give 0, so 0 means not mapped; the address builders rely on
    // that.
    return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
}

qint64 LocalIdOf(db::Transaction &tr, int area, qint64 warehouseId)
{
    const QVariant v = db::scalar(tr, QStringLiteral("Select ID1 from KBIDWHLookup where AreaID=:Aid and KBIDWHID=:SId"),
                                  {area, warehouseId});
    return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
}

// Takes the local id before the area, the reverse of WarehouseIdOf; both are integers, so a
// swapped call compiles without an error. A stored id of 0 or below does not count.
bool HasWarehouseId(db::Transaction &tr, qint64 localId, int area)
{
    return db::scalarInt(
               tr, QStringLiteral("Select Count(*) from KBIDWHLookup where ID1=:CID and KBIDWHID>0 and AreaID=:AID"),
               {localId, area}) > 0;
}

void RecordWarehouseIds(db::Transaction &tr, int area, qint64 id1, qint64 id2, qint64 id3, qint64 id4, qint64 kbid1,
                        qint64 kbid2, qint64 kbid3, qint64 kbid4)
{
    db::exec(tr, QStringLiteral("Execute Procedure UpdateKbids(:AID,:ID1,:ID2,:ID3,:ID4,:KBID1,:KBID2,:KBID3,:KBID4)"),
             {area, id1, id2, id3, id4, kbid1, kbid2, kbid3, kbid4});
}

// ------------------------------------------------------------------ addresses

QString WarehousePeriodType(qint64 period)
{
    return period > 4 ? QStringLiteral("OVERTIME") : QStringLiteral("REGULAR");
}

bool IsWarehousePictureArea(int area)
{
    return area == 20 || area == 21 || area == 22 || area == 24;
}

namespace {

QString areaTemplate(db::Transaction &tr, const char *column, int area)
{
    const QVariant v = db::scalar(
        tr, QStringLiteral("Select %1 from KBIDWAreas where AreaID=:AID and sportID=6").arg(QLatin1String(column)),
        {area});
    // No row, null and blanks all end as empty text, which recordAddress takes for an area without
    // an address.
    return v.isValid() && !v.isNull() ? v.toString().trimmed() : QString();
}

// Replaces the placeholders of an update or deletion by the row's values, in
// the order the area lists them; the first warehouse id missing stops it.
class Resolver
{
public:
    // Edits the caller's path in place through a reference, so path and row must outlive the
    // object.
    Resolver(db::Transaction &tr, const WarehouseLogRow &row, QString &path) : tr(tr), row(row), path(path) {}

    // The lookup comes before the replacement, so an unmapped id fails even when the path lacks
    // the placeholder; WarehouseCreationWaits uses this with an empty path. If local club 17 maps
    // to 905, 'clubs/{clubId}' becomes 'clubs/905'; without a mapping, failure becomes 'Invalid
    // club ID - 17'.
    bool mapped(const char *placeholder, int area, qint64 local, const char *what)
    {
        // Keeps the first failure: later calls neither query nor overwrite it.
        if (!failure.isEmpty())
            return false;
        const qint64 wh = WarehouseIdOf(tr, area, local);
        if (wh == 0) {
            failure = QStringLiteral("Invalid %1 ID - %2").arg(QLatin1String(what)).arg(local);
            return false;
        }
        path.replace(QLatin1String(placeholder), QString::number(wh));
        return true;
    }
    void value(const char *placeholder, const QString &text)
    {
        if (failure.isEmpty())
            path.replace(QLatin1String(placeholder), encoded(text));
    }

    // Each of these ties a placeholder to the area number under which the map holds that kind of
    // record. It can differ from row.area: a row of area 8 looks up its competition in area 6.
    void venue(qint64 id) { mapped("{venueId}", 2, id, "venue"); }
    void club(qint64 id) { mapped("{clubId}", 3, id, "club"); }
    void team(qint64 id) { mapped("{teamId}", 4, id, "team"); }
    void person(qint64 id) { mapped("{personId}", 5, id, "person"); }
    void competition(qint64 id) { mapped("{competitionId}", 6, id, "competition"); }
    void match(qint64 id) { mapped("{matchId}", 11, id, "match"); }

    db::Transaction &tr;
    const WarehouseLogRow &row;
    QString &path;
    QString failure;
};

// What id1 to id4 hold depends on the area, so each case says which id fills which placeholder.
// Placeholders not named in a case stay in the path.
void resolveRecordPath(Resolver &r, int area, bool deleting)
{
    const WarehouseLogRow &row = r.row;
    switch (area) {
    case 2: r.venue(row.id1); break;
    case 3: r.club(row.id1); break;
    case 22: if (deleting) r.club(row.id1); break;
    case 4: r.team(row.id1); break;
    case 24: if (deleting) r.team(row.id1); break;
    case 5: r.person(row.id1); break;
    case 20: if (deleting) r.person(row.id1); break;
    case 6: case 7: case 10: case 19: r.competition(row.id1); break;
    // The pool number goes in as stored, without the id map, as do the action and period numbers
    // below.
    case 8: r.competition(row.id1); r.value("{poolNumber}", QString::number(row.id2)); break;
    case 9: r.competition(row.id1); r.mapped("{competitorId}", 4, row.id2, "team"); break;
    case 11: case 13: r.match(row.id1); break;
    case 12:
        r.match(row.id1);
        r.person(row.id2);
        r.value("{staffType}", QStringLiteral("UMPIRE"));
        break;
    case 14: r.match(row.id1); r.value("{actionNumber}", QString::number(row.id2)); break;
    case 15:
        r.match(row.id1);
        r.team(row.id2);
        r.value("{periodNumber}", QString::number(row.id3));
        r.value("{periodType}", WarehousePeriodType(row.id3));
        break;
    case 16:
        r.match(row.id1);
        r.team(row.id2);
        r.person(row.id3);
        // No period is taken from a row of this area, so fixed values fill the placeholders. Area
        // 17 takes it from id4, where 5 gives number 5 and type OVERTIME.
        r.value("{periodNumber}", QStringLiteral("0"));
        r.value("{periodType}", QStringLiteral("REGULAR"));
        break;
    case 17:
        r.match(row.id1);
        r.team(row.id2);
        r.person(row.id3);
        r.value("{periodNumber}", QString::number(row.id4));
        r.value("{periodType}", WarehousePeriodType(row.id4));
        break;
    case 18: r.competition(row.id1); r.person(row.id2); break;
    default: break;
    }
}

WarehouseAddress recordAddress(db::Transaction &tr, const KBIDWHProfileRecord &profile, const WarehouseLogRow &row,
                               bool deleting)
{
    QString path = areaTemplate(tr, deleting ? "DeleteStr" : "PutStr", row.area);
    WarehouseAddress a;
    if (path.isEmpty()) {
        // never an update or a deletion addressed at the interface's root
        a.ok = false;
        a.failure = a.url = QStringLiteral("No warehouse address to %1 records of area %2")
                                .arg(deleting ? QStringLiteral("delete") : QStringLiteral("update"))
                                .arg(row.area);
        return a;
    }
    path.replace(QLatin1String("{leagueId}"), encoded(profile.LeagueID));
    Resolver r(tr, row, path);
    resolveRecordPath(r, row.area, deleting);
    if (!r.failure.isEmpty()) {
        a.ok = false;
        a.failure = r.failure;
        // url holds the failure text here, so callers must test ok before they send anything.
        a.url = r.failure;
        return a;
    }
    // keyQuery adds the '?', so the template has to be a bare path. A deletion also carries
    // confirm=1.
    a.url = profile.BaseURL + QLatin1Char('/') + path + keyQuery(profile) +
            (deleting ? QStringLiteral("&responseOk=1&confirm=1") : QStringLiteral("&responseOk=1"));
    return a;
}

} // namespace

QString WarehouseCreationWaits(db::Transaction &tr, const WarehouseLogRow &row)
{
    // The path stays empty and is only there for Resolver, whose lookups and failure text are what
    // counts. The areas and ids below must match those in BuildPostUrl.
    QString path;
    Resolver r(tr, row, path);
    switch (row.area) {
    case 20: r.person(row.id1); break;
    case 22: r.club(row.id1); break;
    case 24: r.team(row.id1); break;
    case 7: case 8: case 10: r.competition(row.id1); break;
    // id1 is the match being created; the parent competition is in id2.
    case 11: r.competition(row.id2); break;
    case 14: r.match(row.id1); break;
    default: break;
    }
    return r.failure;
}

WarehouseAddress BuildPutUrl(db::Transaction &tr, const KBIDWHProfileRecord &profile, const WarehouseLogRow &row)
{
    return recordAddress(tr, profile, row, false);
}

WarehouseAddress BuildDeleteUrl(db::Transaction &tr, const KBIDWHProfileRecord &profile, const WarehouseLogRow &row)
{
    return recordAddress(tr, profile, row, true);
}

QString BuildPostUrl(db::Transaction &tr, const KBIDWHProfileRecord &profile, const WarehouseLogRow &row, int count)
{
    // WarehouseIdOf gives 0 for an unmapped id, so the address then names record 0 instead of
    // failing.
    const auto wh = [&](int area, qint64 local) { return QString::number(WarehouseIdOf(tr, area, local)); };
    QString upload;
    switch (row.area) {
    case 20: upload = QStringLiteral("/upload/photo/type/person/id/") + wh(5, row.id1); break;
    case 21: upload = QStringLiteral("/upload/logo/type/league/id/") + encoded(profile.LeagueID); break;
    case 22: upload = QStringLiteral("/upload/logo/type/club/id/") + wh(3, row.id1); break;
    case 24: upload = QStringLiteral("/upload/logo/type/team/id/") + wh(4, row.id1); break;
    default: break;
    }
    if (!upload.isEmpty())
        return profile.BaseURL + upload + keyQuery(profile) + QStringLiteral("&fileField=fileField");

    QString path = areaTemplate(tr, "PostStr", row.area);
    path.replace(QLatin1String("{leagueId}"), encoded(profile.LeagueID));
    if (row.area == 7 || row.area == 8 || row.area == 10)
        path.replace(QLatin1String("{competitionId}"), wh(6, row.id1));
    else if (row.area == 11)
        path.replace(QLatin1String("{competitionId}"), wh(6, row.id2));
    else if (row.area == 14)
        path.replace(QLatin1String("{matchId}"), wh(11, row.id1));
    QString url = profile.BaseURL + QLatin1Char('/') + path + keyQuery(profile) +
                  QStringLiteral("&responseOk=1&minimumResponse=1");
    if (count > 1)
        url += QStringLiteral("&bulk=1");
    return url;
}

QString BuildReadUrl(db::Transaction &tr, const KBIDWHProfileRecord &profile, int area, qint64 localId, qint64 teamId)
{
    const QString match = QString::number(WarehouseIdOf(tr, 11, localId));
    // The team is looked up only when one is given. An unmapped team gives '/teams/0', not an
    // address without a team.
    const QString teamPart = teamId != 0 ? QStringLiteral("/teams/") + QString::number(WarehouseIdOf(tr, 4, teamId))
                                         : QString();
    QString path;
    switch (area) {
    case 11: path = QStringLiteral("matches/") + match; break;
    case 14: path = QStringLiteral("matches/") + match + QStringLiteral("/actions"); break;
    case 15: path = QStringLiteral("statistics/teammatch/matches/") + match + teamPart; break;
    case 16: path = QStringLiteral("statistics/personmatch/matches/") + match + teamPart; break;
    default: break;
    }
    QString url = profile.BaseURL + QLatin1Char('/') + path + keyQuery(profile) + QStringLiteral("&responseOk=1");
    if (area == 15)
        url += QStringLiteral(
            "&fields=periodNumber,sPoints,sTwoPointersAttempted,sTwoPointersMade,sFreeThrowsMade,sFreeThrowsAttempted,"
            "sThreePointersAttempted,sThreePointersMade,sAssists,sFoulsPersonal,sFoulsTechnical,sFoulsOn,"
            "sReboundsOffensive,sReboundsDefensive,sTurnovers,sBlocks,sBlocksReceived,sSteals,sEfficiency,"
            "sPointsSecondChance,sPointsFastBreaks,sPointsFromTurnovers,sPointsInThePaint");
    else if (area == 16)
        url += QStringLiteral(
            "&limit=100&fields=personId,shirtNumber,periodNumber,isStarter,sPoints,sMinutes,sTwoPointersAttempted,"
            "sTwoPointersMade,sFreeThrowsMade,sFreeThrowsAttempted,sThreePointersAttempted,sThreePointersMade,"
            "sAssists,sFoulsPersonal,sFoulsTechnical,sFoulsOn,sReboundsOffensive,sReboundsDefensive,sTurnovers,"
            "sBlocks,sBlocksReceived,sSteals,sEfficiency");
    return url;
}

QString LeagueUrl(const KBIDWHProfileRecord &profile)
{
    // This path starts with its own slash, so BaseURL must come without one at the end; the
    // builders above that use a template add the slash themselves.
    return profile.BaseURL + QStringLiteral("/leagues/") + encoded(profile.LeagueID) + keyQuery(profile) +
           QStringLiteral("&responseOk=1");
}

// Returned by value, so a caller can change its copy, as LookupOnlineLeague does when it cuts the
// time-outs to 5 seconds.
net::HttpOptions WarehouseHttpOptions()
{
    net::HttpOptions o;
    o.userAgent = QStringLiteral("Mozilla/4.0 (compatible; Pennantry)");
    o.timeoutMs = 200000;
    return o;
}

} // namespace pennant::sync
