#pragma once
// The engine's own counters of a piece of work, to show that a benchmark's
// floor does the same database work as the path it measures: the rows read
// (sequentially or through an index), inserted, updated and deleted per table
// by this attachment (MON$TABLE_STATS / MON$RECORD_STATS), and the
// transactions started. System and monitoring tables are left out: they count
// the metadata a first prepare loads, not the work.
//
// A benchmark run with --counters runs each path and its floor once, from the
// same state, prints both sets of counters side by side and ends with exit
// code 1 when they differ anywhere its comment does not explain (the
// explained differences are listed with the pair and printed with the reason).

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QList>
#include <QString>

#include <chrono>
#include <cstdio>
#include <thread>
#include <cstring>
#include <functional>
#include <map>

namespace pennant::bench {

struct TableCounts
{
    qint64 reads = 0, inserts = 0, updates = 0, deletes = 0;
};

struct EngineCounts
{
    std::map<QString, TableCounts> tables;
    qint64 transactions = 0;  // the transaction number of the snapshot
};

// A snapshot of this attachment's counters, read in a transaction of its own.
inline EngineCounts ReadEngineCounts(db::Connection &conn)
{
    EngineCounts c;
    db::Transaction tr(conn, db::TransactionOptions::readOnlyCommitted());
    {
        db::Query q(tr, "select trim(t.MON$TABLE_NAME), r.MON$RECORD_SEQ_READS + r.MON$RECORD_IDX_READS,"
                        " r.MON$RECORD_INSERTS, r.MON$RECORD_UPDATES, r.MON$RECORD_DELETES, current_transaction"
                        " from MON$ATTACHMENTS a join MON$TABLE_STATS t on t.MON$STAT_ID=a.MON$STAT_ID"
                        " join MON$RECORD_STATS r on r.MON$STAT_ID=t.MON$RECORD_STAT_ID"
                        " where a.MON$ATTACHMENT_ID=current_connection");
        for (q.open(); !q.eof(); q.next()) {
            c.transactions = q.asInt64(5);
            const QString table = q.asString(0);
            if (table.startsWith(QLatin1String("RDB$")) || table.startsWith(QLatin1String("MON$")))
                continue;
            c.tables[table] = {q.asInt64(1), q.asInt64(2), q.asInt64(3), q.asInt64(4)};
        }
    }
    if (c.transactions == 0) {
        db::Query q(tr, "select current_transaction from rdb$database");
        q.open();
        c.transactions = q.asInt64(0);
    }
    tr.commit();
    return c;
}

// The counters of the work between two snapshots (the later snapshot's own
// transaction left out).
inline EngineCounts CountsBetween(const EngineCounts &before, const EngineCounts &after)
{
    EngineCounts d;
    d.transactions = after.transactions - before.transactions - 1;
    for (const auto &[table, a] : after.tables) {
        TableCounts b;
        if (auto it = before.tables.find(table); it != before.tables.end())
            b = it->second;
        const TableCounts t{a.reads - b.reads, a.inserts - b.inserts, a.updates - b.updates, a.deletes - b.deletes};
        if (t.reads || t.inserts || t.updates || t.deletes)
            d.tables[table] = t;
    }
    return d;
}

// The counters of Work run once on Conn. The engine's garbage collector
// takes transaction numbers of its own after rows were deleted or updated; a
// pause before each snapshot lets it finish what the work before set off, so
// that its numbers fall to the work that caused them.
inline EngineCounts CountWork(db::Connection &conn, const std::function<void()> &work)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const EngineCounts before = ReadEngineCounts(conn);
    work();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return CountsBetween(before, ReadEngineCounts(conn));
}

// A difference the benchmark's comment explains: of Counter ("reads",
// "inserts", "updates", "deletes" or "transactions") of Table ("" for
// transactions).
struct ExplainedDifference
{
    QString table;
    QString counter;
    QString why;
};

// A path, its floor and what brings the database back to the state both start from.
struct LikeForLike
{
    QString ratio;
    std::function<void()> reset;
    std::function<void()> path;
    std::function<void()> floor;
    QList<ExplainedDifference> explained;
};

// True when the program's arguments hold --counters (removed from them).
inline bool TakeCountersOption(int &argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--counters") == 0) {
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            return true;
        }
    return false;
}

// Runs each pair once (reset, path, reset, floor), prints the counters side
// by side and returns 0 when they agree or differ only where explained, else 1.
inline int CompareCounters(db::Connection &conn, const QList<LikeForLike> &pairs)
{
    int unexplained = 0;
    for (const LikeForLike &p : pairs) {
        if (p.reset)
            p.reset();
        const EngineCounts path = CountWork(conn, p.path);
        if (p.reset)
            p.reset();
        const EngineCounts floor = CountWork(conn, p.floor);
        std::printf("counters %s (path / floor):\n", qPrintable(p.ratio));
        int differences = 0;
        const auto compare = [&](const QString &table, const char *counter, qint64 a, qint64 b) {
            if (a == b)
                return;
            QString why;
            for (const ExplainedDifference &e : p.explained)
                if (e.table == table && e.counter == QLatin1String(counter))
                    why = e.why;
            std::printf("    %-20s %-12s %8lld / %-8lld %s\n", qPrintable(table.isEmpty() ? "-" : table), counter,
                        static_cast<long long>(a), static_cast<long long>(b),
                        why.isEmpty() ? "DIFFERS" : qPrintable("explained: " + why));
            if (why.isEmpty())
                ++differences;
        };
        std::map<QString, std::pair<TableCounts, TableCounts>> rows;
        for (const auto &[t, c] : path.tables)
            rows[t].first = c;
        for (const auto &[t, c] : floor.tables)
            rows[t].second = c;
        for (const auto &[t, pf] : rows) {
            const TableCounts &a = pf.first, &b = pf.second;
            std::printf("  %-22s reads %6lld / %-6lld inserts %5lld / %-5lld updates %5lld / %-5lld deletes %5lld / "
                        "%-5lld\n",
                        qPrintable(t), static_cast<long long>(a.reads), static_cast<long long>(b.reads),
                        static_cast<long long>(a.inserts), static_cast<long long>(b.inserts),
                        static_cast<long long>(a.updates), static_cast<long long>(b.updates),
                        static_cast<long long>(a.deletes), static_cast<long long>(b.deletes));
        }
        std::printf("  transactions %lld / %lld\n", static_cast<long long>(path.transactions),
                    static_cast<long long>(floor.transactions));
        for (const auto &[t, pf] : rows) {
            compare(t, "reads", pf.first.reads, pf.second.reads);
            compare(t, "inserts", pf.first.inserts, pf.second.inserts);
            compare(t, "updates", pf.first.updates, pf.second.updates);
            compare(t, "deletes", pf.first.deletes, pf.second.deletes);
        }
        compare(QString(), "transactions", path.transactions, floor.transactions);
        std::printf("counters %s: %s\n", qPrintable(p.ratio), differences ? "DIFFERENT WORK" : "same work");
        unexplained += differences;
    }
    return unexplained ? 1 : 0;
}

} // namespace pennant::bench
