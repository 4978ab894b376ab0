/*
 * Reads and writes seeding systems and their seed rows, and works out which seeds are still free.
 * New ids are the largest stored id plus 1, so nothing is reserved until a row is inserted.
 * Because of that an id can come round again, which is why the seed rows of a deleted or cancelled
 * system must go with it.
 */
#include "competitions/SeedingSystems.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <QSet>

namespace pennant::competitions {

QString SeedingSystemListStatement()
{
    return QStringLiteral("Select * from SeedingSystems order by Name ASC");
}

int NextSeedingSystemId(db::Connection &conn)
{
    return db::readOnly(conn, [](db::Transaction &tr) {
        return db::scalarInt(tr, QStringLiteral("Select max(ID) from SeedingSystems")) + 1;
    });
}

QString SeedStructStatement()
{
    return QStringLiteral("Select * from SeedStruct s\nwhere   s.ID=:ID\norder by s.SeedNo");
}

int NextSeedStructId(db::Transaction &tr)
{
    return db::scalarInt(tr, QStringLiteral("Select max(StructID) from SeedStruct")) + 1;
}

QList<int> FreeSeedNumbers(const QList<int> &seedNumbers)
{
    const QSet<int> held(seedNumbers.begin(), seedNumbers.end());
    QList<int> free;
    // The range ends at the number of rows, not at the largest seed. Rows 1, 2 and 5 give only 3
    // as free; rows 1, 1 and 4 give 2 and 3; a full run 1..n gives an empty list.
    for (int k = 1; k <= seedNumbers.size(); ++k)
        if (!held.contains(k))
            free << k;
    return free;
}

int AddSeedRow(db::Connection &conn, int systemId, int seedNo)
{
    return db::inAction(conn, [&](db::Transaction &tr) {
        // The key is worked out in the transaction that inserts the row, so the two steps succeed
        // or fail as one.
        const int key = NextSeedStructId(tr);
        db::exec(tr, QStringLiteral("Insert into SeedStruct (StructID, ID, SeedNo, DrawPos) values (:K, :ID, :S, 0)"),
                 {key, systemId, seedNo});
        return key;
    });
}

void DeleteSeedingSystem(db::Connection &conn, int systemId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        // If system 7 has the highest id, the next new system gets 7 again and would show any seed
        // rows left under that ID.
        db::exec(tr, QStringLiteral("Delete from SeedStruct where ID=:ID"), {systemId});
        db::exec(tr, QStringLiteral("Delete from SeedingSystems where ID=:ID"), {systemId});
    });
}

void DiscardSeedRows(db::Connection &conn, int systemId)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Delete from SeedStruct where ID=:ID"), {systemId});
    });
}

QList<int> FreeCompetitionSeeds(db::Connection &conn, int compId, int seedId, int groupNo)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        QSet<int> held;
        {
            // Seeds are held per group, and only by rows with Recstatus 1, so a removed competitor
            // frees its seed. SeedNo 0 counts as unseeded.
            db::Query q(tr, QStringLiteral("Select SeedNo from Competitors where CompID=:C and GroupNo=:G and "
                                           "Recstatus=1 and SeedNo>0"));
            q.setParams({compId, groupNo});
            for (q.open(); !q.eof(); q.next())
                held.insert(q.asInt(0));
        }
        QList<int> free;
        db::Query q(tr, QStringLiteral("Select SeedNo from SeedStruct Where ID=:SeedID Order by SeedNo"));
        q.setParam(0, seedId);
        // With system seeds 1, 2, 3, 4 and seed 2 held, the result is 1, 3, 4. The second test
        // keeps a seed number stored in two rows from being offered twice.
        for (q.open(); !q.eof(); q.next())
            if (!held.contains(q.asInt(0)) && !free.contains(q.asInt(0)))
                free << q.asInt(0);
        return free;
    });
}

} // namespace pennant::competitions
