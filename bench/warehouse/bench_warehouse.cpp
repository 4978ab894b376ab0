// The warehouse documents of 5,000 members (area 5: the field map over
// PLAYRAW read for groups of 100 change-log rows as a bulk creation reads them,
// each value converted, every document checked for completeness, each group
// serialised as one bulk body) against the floor of that work: one select of
// the same columns, each row made a JSON object of texts and the same bodies
// serialised by nlohmann. Ends with "ratio warehouse-docs: <documents / floor>".

#include "../BenchMain.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <sync/WarehouseDocuments.h>

#include <cstdio>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::db;

namespace {

// Times two ways of turning the same rows into JSON bodies on a scratch database. The rows are
// entered once, then both benchmarks read them through the shared connection g_conn, each pass in
// its own transaction that ends in a rollback. The document path leaves its byte total in g_bytes,
// and main prints that with the best times and their ratio. kMembers has to stay a multiple of
// kBulk, because the floor serialises full groups only: 5000 / 100 gives 50 bodies with no rest.
constexpr int kMembers = 5000;
constexpr int kBulk = 100;
constexpr int kFirst = 300000;
Connection *g_conn = nullptr;
size_t g_bytes = 0;

void enterData(Connection &conn)
{
    Transaction tr(conn);
    Query q(tr, "insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, SEX, DATE_OF_BIRTH, RECSTATUS) "
                "values (?, ?, ?, ?, ?, 1)");
    for (int i = 0; i < kMembers; ++i) {
        // The line break at the end of each surname gives both paths something to trim. Birth
        // dates advance one day per member, from 1990-01-01 to 2003-09-09 for i = 4999.
        q.setParams({kFirst + i, QStringLiteral("Given%1").arg(i), QStringLiteral("Family %1\r\n").arg(i),
                     i % 2 ? QStringLiteral("F") : QStringLiteral("M"), QDate(1990, 1, 1).addDays(i)});
        q.run();
    }
    tr.commit();
}

void BM_Documents(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        // The field map is loaded inside the timed loop, once per pass, and then serves all 50
        // groups.
        const sync::WarehouseAreaFields fields = sync::LoadWarehouseArea(tr, 5);
        size_t bytes = 0;
        for (int first = 0; first < kMembers; first += kBulk) {
            QList<sync::WarehouseLogRow> rows;
            // The second bound keeps a last, shorter group from asking for ids beyond those
            // entered.
            for (int i = first; i < first + kBulk && i < kMembers; ++i) {
                sync::WarehouseLogRow row;
                row.area = 5;
                row.id1 = kFirst + i;
                rows << row;
            }
            sync::WarehouseJson bulk = sync::WarehouseJson::array();
            for (sync::WarehouseJson &doc : sync::BuildAreaDocuments(tr, fields, rows))
                if (sync::IsDocumentComplete(doc, 5))
                    bulk.push_back(std::move(doc));
            bytes += size_t(sync::WarehouseDocumentText(bulk).size());
        }
        // Assigned rather than added, so the report shows the size of one pass and not the sum of
        // the repetitions.
        g_bytes = bytes;
        tr.rollback();
    }
}

void BM_Floor(benchmark::State &state)
{
    for (auto _ : state) {
        Transaction tr(*g_conn, TransactionOptions::readOnlyCommitted());
        Query q(tr, "select p.Player_ID, p.First_Name, p.Surname, Upper(Substring(Coalesce(p.Sex,'M') from 1 for 1)),"
                    " p.Date_of_Birth from Playraw p where p.Player_ID between ? and ? order by p.Player_ID");
        // Both ends of "between" are included, hence the -1: ids 300000 to 304999.
        q.setParams({kFirst, kFirst + kMembers - 1});
        size_t bytes = 0;
        sync::WarehouseJson bulk = sync::WarehouseJson::array();
        for (q.open(); !q.eof(); q.next()) {
            sync::WarehouseJson doc = sync::WarehouseJson::object();
            doc["externalId"] = q.asString(0).toStdString();
            doc["firstName"] = q.asString(1).trimmed().toStdString();
            doc["familyName"] = q.asString(2).trimmed().toStdString();
            doc["gender"] = q.asString(3).toStdString();
            doc["dob"] = q.asDate(4).toString(QStringLiteral("yyyy-MM-dd")).toStdString();
            bulk.push_back(std::move(doc));
            // Bytes are counted only when a group is full, so the total stays 0 until 100 rows
            // have been read.
            if (bulk.size() == kBulk) {
                bytes += bulk.dump(2, ' ', false).size();
                bulk = sync::WarehouseJson::array();
            }
        }
        q.close();
        // An empty read would make the floor look very fast, so it is reported as an error instead
        // of a time.
        if (bytes == 0)
            state.SkipWithError("the floor read no members");
        tr.rollback();
    }
}

// One pass per repetition gives the reporter five separate times to take the best from.
BENCHMARK(BM_Documents)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->MeasureProcessCPUTime();
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    return bench::RunOnScratchDatabase(
        argc, argv, QStringLiteral(PENNANT_TEMPLATE_DB_PATH), g_conn, [](Connection &conn) { enterData(conn); },
        [](bench::BestTimeReporter &times) {
            const double path = times.best["BM_Documents"], floor = times.best["BM_Floor"];
            std::printf("documents of %d members in bulk bodies of %d (%zu bytes): %.0f ms; one select serialised: "
                        "%.0f ms\n",
                        kMembers, kBulk, g_bytes, path * 1000, floor * 1000);
            // Guards the division; 30 ms against a floor of 20 ms would print 1.50.
            if (floor > 0)
                std::printf("ratio warehouse-docs: %.2f\n", path / floor);
        });
}
