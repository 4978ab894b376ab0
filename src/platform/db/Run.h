#pragma once
// A run: the transaction a long piece of work writes in and the statements it
// keeps prepared for it. Handed to every routine that runs in it, so a
// routine called alone (with a run of its own) and one called in a bigger run
// use the same code, and no routine looks its statements up elsewhere.
//
//     db::StatementCache statements;
//     db::Run run{tr, statements};
//     for (int matchId : matches)
//         db::exec(run, "update MATCHES set Played='T' where Match_ID=?", {matchId});

#include <platform/db/StatementCache.h>
#include <platform/db/Statements.h>

namespace pennant::db {

struct Run
{
    Transaction &tr;
    StatementCache &statements;

    // The statement of Sql kept for the run, in the run's transaction.
    Query &operator()(const QString &sql) { return statements(tr, sql); }
};

// A run with statements of its own, for a routine called on its own.
struct OwnRun
{
    explicit OwnRun(Transaction &t) : run{t, statements} {}
    OwnRun(const OwnRun &) = delete;
    OwnRun &operator=(const OwnRun &) = delete;

    StatementCache statements;
    Run run;
};

// Exec and Scalar through the run's statements: the text is prepared once for
// the run and the cursor closed after the read.
inline qint64 exec(Run &run, const QString &sql, const QVariantList &params = {})
{
    Query &q = run(sql);
    q.setParams(params);
    return q.execute();
}
inline QVariant scalar(Run &run, const QString &sql, const QVariantList &params = {})
{
    Query &q = run(sql);
    q.setParams(params);
    q.open();
    const QVariant value = q.eof() || q.isNull(0) ? QVariant() : q.asVariant(0);
    q.close();
    return value;
}
inline int scalarInt(Run &run, const QString &sql, const QVariantList &params = {})
{
    return scalar(run, sql, params).toInt();
}
inline QString scalarString(Run &run, const QString &sql, const QVariantList &params = {})
{
    return scalar(run, sql, params).toString();
}

// The first Columns columns of the first row (nulls as invalid variants);
// empty when there is none.
inline QVariantList firstRow(Run &run, const QString &sql, const QVariantList &params, int columns)
{
    Query &q = run(sql);
    q.setParams(params);
    q.open();
    QVariantList row;
    if (!q.eof())
        for (int i = 0; i < columns; ++i)
            row << (q.isNull(i) ? QVariant() : q.asVariant(i));
    q.close();
    return row;
}

} // namespace pennant::db
