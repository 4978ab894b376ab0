#pragma once
// A table with a record the embedded engine stops on: a read of it fails the
// engine's own consistency check ("decompression overran buffer"), after
// which the engine refuses every request on the database in this process
// until no attachment to it is left. The engine writes the record itself
// (a locked read of a record whose earlier version is kept for a reader,
// after a column was dropped); it stays in the file.

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>

namespace pennant::test {

inline void MakeRecordTheEngineStopsOn(const db::ConnectionParams &params, const QString &table)
{
    auto run = [](db::Connection &c, const QString &sql) {
        db::Transaction tr(c);
        db::Query q(tr, sql);
        q.run();
        q.unprepare();
        tr.commit();
    };
    db::Connection reader;
    reader.open(params);
    run(reader, QStringLiteral("create table %1 (ID integer, GONE varchar(50), TEXT varchar(2000))").arg(table));
    run(reader, QStringLiteral("insert into %1 select 0, null, rpad('', 2000, uuid_to_char(gen_uuid())) "
                               "from rdb$database").arg(table));
    db::Transaction old(reader);
    {
        db::Query q(old, QStringLiteral("select * from %1").arg(table));
        for (q.open(); !q.eof(); q.next()) {
        }
        q.close();
    }
    db::Connection writer;
    writer.open(params);
    run(writer, QStringLiteral("update %1 set ID = 1").arg(table));
    run(writer, QStringLiteral("alter table %1 drop GONE").arg(table));
    {
        db::Transaction tr(writer);
        db::Query q(tr, QStringLiteral("select * from %1 with lock").arg(table));
        for (q.open(); !q.eof(); q.next()) {
        }
        q.close();
        tr.commit();
    }
    old.rollback();
    writer.close();
    reader.close();
}

} // namespace pennant::test
