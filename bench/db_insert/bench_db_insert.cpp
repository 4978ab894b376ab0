// Inserting 100,000 rows (integer, varchar, date, numeric) in one transaction:
// through the data layer's prepared Query, and through the raw OO API with a
// message buffer filled by hand, in the same process on the same embedded
// database. The layer's loop uses Query::run(), which like the raw loop does
// not ask the engine for a rows-affected count; Query::execute(), which does,
// is timed too. Ends with "ratio db-insert: <layer run() / raw>".

#include "../BestTimeReporter.h"
#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <QCoreApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

using namespace pennant::db;

namespace {

// Times the same kRows inserts by two routes and prints how many times slower the data layer is.
// main creates a database in a temporary folder, hands its connection to the benchmarks through
// g_conn, runs them in rounds, then looks up the best times by benchmark name. BM_Raw and BM_Layer
// both start from a table made anew while the timer is paused, so the timed part holds the
// transaction, the prepare, the inserts and the commit. Both must write the same rows, or the
// ratio compares different work.
constexpr int kRows = 100000;

// Not owned: it points at main's local connection and is set only around the benchmark run, as
// benchmark functions receive nothing but their State.
Connection *g_conn = nullptr;

// "recreate table" drops the table if it is there, so the first pass needs no special case. The
// inner scope ends the query before the commit.
void recreateTable()
{
    Transaction tr(*g_conn);
    {
        Query q(tr, "recreate table BENCH (ID integer not null, NAME varchar(40), DAY_ date, AMOUNT numeric(15,2))");
        q.execute();
    }
    tr.commit();
}

// state.range(0) picks the call made per row: 0 takes run(), 1 takes execute(). Parameters are set
// by position, in the order their names appear in the SQL.
void BM_Layer(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        recreateTable();
        state.ResumeTiming();

        Transaction tr(*g_conn);
        Query ins(tr, "insert into BENCH (ID, NAME, DAY_, AMOUNT) values (:ID, :Name, :Day, :Amount)");
        ins.prepare();
        const QDate base(2000, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            ins.setParam(0, i);
            ins.setParam(1, QStringLiteral("name ") + QString::number(i));
            ins.setParam(2, base.addDays(i % 1000));
            ins.setParam(3, i * 0.01);
            if (state.range(0))
                ins.execute();  // also asks for the count of rows affected
            else
                ins.run();
        }
        tr.commit();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// CheckStatusWrapper keeps an error in the status instead of throwing it, so a failed raw call
// goes unnoticed until this is called. Warnings alone do not set STATE_ERRORS and pass.
void check(Firebird::CheckStatusWrapper &st)
{
    if (st.getState() & Firebird::IStatus::STATE_ERRORS) {
        char buf[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(buf, sizeof buf, &st);
        throw std::runtime_error(buf);
    }
}

void BM_Raw(benchmark::State &state)
{
    Firebird::IMaster *master = Firebird::fb_get_master_interface();
    Firebird::IUtil *util = master->getUtilInterface();
    Firebird::IStatus *status = master->getStatus();
    Firebird::CheckStatusWrapper st(status);
    Firebird::IAttachment *att = g_conn->handle();
    for (auto _ : state) {
        state.PauseTiming();
        recreateTable();
        state.ResumeTiming();

        Firebird::ITransaction *tra = att->startTransaction(&st, 0, nullptr);
        check(st);
        const char *sql = "insert into BENCH (ID, NAME, DAY_, AMOUNT) values (?, ?, ?, ?)";
        Firebird::IStatement *stmt = att->prepare(&st, tra, 0, sql, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        check(st);
        Firebird::IMessageMetadata *meta = stmt->getInputMetadata(&st);
        check(st);
        unsigned off[4], nullOff[4];
        for (unsigned i = 0; i < 4; ++i) {
            off[i] = meta->getOffset(&st, i);
            nullOff[i] = meta->getNullOffset(&st, i);
        }
        check(st);
        const unsigned len = meta->getMessageLength(&st);
        check(st);
        // Elements of max_align_t align the buffer for the typed writes below. The + 1 makes up
        // for the division rounding down: with 16-byte elements, a 70-byte message gets 70 / 16 +
        // 1 = 5 of them, 80 bytes.
        std::vector<std::max_align_t> storage(len / sizeof(std::max_align_t) + 1);
        unsigned char *buf = reinterpret_cast<unsigned char *>(storage.data());
        // A null indicator of 0 means "not null". Setting the four once is enough, because the
        // same buffer carries every row.
        for (unsigned i = 0; i < 4; ++i)
            *reinterpret_cast<short *>(buf + nullOff[i]) = 0;
        // ISC_DATE counts days, so adding i % 1000 below gives the same dates as addDays in
        // BM_Layer, from 2000-01-01 to 2002-09-26.
        const ISC_DATE base = util->encodeDate(2000, 1, 1);
        for (int i = 0; i < kRows; ++i) {
            *reinterpret_cast<ISC_LONG *>(buf + off[0]) = i;
            char name[40];
            const int n = std::snprintf(name, sizeof name, "name %d", i);
            *reinterpret_cast<ISC_USHORT *>(buf + off[1]) = ISC_USHORT(n);
            // A varchar in a message is a two-byte length followed by the characters, without a
            // terminating zero.
            std::memcpy(buf + off[1] + sizeof(ISC_USHORT), name, size_t(n));
            *reinterpret_cast<ISC_DATE *>(buf + off[2]) = base + ISC_DATE(i % 1000);
            *reinterpret_cast<ISC_INT64 *>(buf + off[3]) = i;  // numeric(15,2): hundredths
            stmt->execute(&st, tra, meta, buf, nullptr, nullptr);
            check(st);
        }
        // The metadata needs its own release; a successful free or commit also releases the
        // statement or transaction interface.
        meta->release();
        stmt->free(&st);
        check(st);
        tra->commit(&st);
        check(st);
    }
    status->dispose();
    state.SetItemsProcessed(state.iterations() * kRows);
}

using Collector = pennant::bench::BestTimeReporter;

} // namespace

// Process CPU time also counts the engine's work, since the embedded engine runs inside this
// process. One iteration is already kRows inserts.
BENCHMARK(BM_Raw)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Layer)->Arg(0)->Arg(1)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    try {
        Connection conn;
        conn.create({dir.filePath("bench.fdb"), "SYSDBA", {}, {}, 15});
        g_conn = &conn;
        Collector collector;
        pennant::bench::RunInRounds(&collector);
        g_conn = nullptr;
        conn.close();
        const double raw = collector.best["BM_Raw"];
        // The suffix is the Arg value: /0 is the run() variant, which the ratio uses, and /1 the
        // execute() variant.
        const double layer = collector.best["BM_Layer/0"];
        const double counted = collector.best["BM_Layer/1"];
        std::printf("raw OO API:                   %.1f ms for %d rows\n", raw * 1000, kRows);
        std::printf("data layer, Query::run():     %.1f ms for %d rows\n", layer * 1000, kRows);
        std::printf("data layer, Query::execute(): %.1f ms for %d rows (with rows-affected counts)\n",
                    counted * 1000, kRows);
        if (raw > 0)
            std::printf("ratio db-insert: %.2f\n", layer / raw);
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    benchmark::Shutdown();
    return 0;
}
