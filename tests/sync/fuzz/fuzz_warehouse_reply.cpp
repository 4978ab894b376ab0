// libFuzzer entry: any bytes as a reply of the statistics data warehouse. The
// envelope, the creation and bulk items and the statistics rows are read as
// the run reads them; a reply that is not JSON must be refused, never thrown.
// Anything else (a crash, a sanitizer report, an exception) is a finding.

#include "sync/WarehouseReply.h"

#include <cstdint>
#include <cstdlib>

using namespace pennant::sync;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const WarehouseReply reply = WarehouseReply::parse(body);
    if (!reply.isJson() && reply.error().isEmpty())
        std::abort();
    (void)reply.success();
    for (const char *path : {"response.meta.status", "response.data.description", "response.data.venueId",
                             "response.data.externalId", "response.data.matchStatus", "response.data.leagueName",
                             "externalModificationReference", "response", ""})
        (void)reply.text(QString::fromLatin1(path)), (void)reply.id(QString::fromLatin1(path));
    if (const WarehouseJson *rows = reply.at(QStringLiteral("response.data")); rows && rows->is_array()) {
        for (const WarehouseJson &row : *rows) {
            for (const char *name : {"personId", "periodNumber", "sPoints", "sPersonalFouls", "sFoulsPersonal",
                                     "error", "description", "teamId"}) {
                (void)WarehouseStatValue(row, name, "sFoulsPersonal");
                (void)WarehouseRealValue(row, name);
                (void)JsonText(row, name);
                (void)JsonId(row, name);
                int whole = 0;
                (void)WarehouseWholeValue(row, name, whole);
            }
        }
        // the items of a bulk answer matched to what was sent: each item to
        // one document at most
        const QStringList sent{QStringLiteral("1"), QString(), QStringLiteral("2"), QStringLiteral("1")};
        const QList<qsizetype> itemOf = MatchBulkItems(*rows, sent);
        if (itemOf.size() != sent.size())
            std::abort();
        for (qsizetype i = 0; i < itemOf.size(); ++i)
            if (itemOf.at(i) >= qsizetype(rows->size()) || (itemOf.at(i) >= 0 && itemOf.indexOf(itemOf.at(i)) != i))
                std::abort();
    }
    const QString text = QString::fromUtf8(body);
    const QString masked = MaskedForLog(text, QStringLiteral("k3y+1"));
    if (masked.contains(QStringLiteral("k3y+1")))
        std::abort();
    return 0;
}
