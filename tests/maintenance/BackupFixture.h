/*
 * Fills a database with sample rows over an open connection and reduces a database to row counts
 * and digests, so that the one backed up and the one restored can be compared. The sample values
 * are computed from the row numbers, which makes every fill with the same arguments produce the
 * same rows. factsOf() opens its own connection by path, gathers tableCounts() and two
 * tableChecksum() digests, and two results are then compared with ==. The remaining helpers supply
 * a recording progress object, a location and an environment for the backup code.
 */
#pragma once
// A database with a few tables and some thousand rows for the backup tests,
// and the checks that compare two databases.

#include <TestDatabase.h>
#include <TestSql.h>

#include "maintenance/BackupProgress.h"
#include "maintenance/BackupRestore.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace pennant::maintenance::testing {

using db::Connection;
using db::Query;
using db::Transaction;
using pennant::test::execAll;

// Firebird keeps unquoted names in upper case in its catalogue, hence toUpper(). A table created
// with a quoted lower-case name would not be found.
inline bool tableExists(Connection &c, const QString &table)
{
    return pennant::test::count(c, QStringLiteral("select count(*) from rdb$relations where rdb$relation_name = ?"),
                       {table.toUpper()}) > 0;
}

// Fills a database with match-like rows (and the settings row, the version
// table and member photos the commands read). Tables a full schema already
// has are used as they are.
inline void fillSampleDatabase(Connection &c, int matches = 5000, int firstId = 1)
{
    // The check on BK_TEAMS stands for both tables and the index: where it exists, BK_MATCHES is
    // taken to exist as well.
    if (!tableExists(c, QStringLiteral("BK_TEAMS")))
        execAll(c, {QStringLiteral("create table BK_TEAMS (TEAM_ID integer not null primary key, NAME varchar(60), "
                                   "CLUB varchar(60))"),
                    QStringLiteral("create table BK_MATCHES (MATCH_ID integer not null primary key, COMP_ID integer, "
                                   "ROUND_NO smallint, TEAM_1 integer references BK_TEAMS, TEAM_2 integer references "
                                   "BK_TEAMS, MATCH_DATE date, START_TIME time, SCORE_1 numeric(9,2), SCORE_2 "
                                   "numeric(9,2), VENUE varchar(80), NOTES blob sub_type text)"),
                    QStringLiteral("create index IX_BK_MATCHES_COMP on BK_MATCHES (COMP_ID, ROUND_NO)")});
    if (!tableExists(c, QStringLiteral("IDCTRL")))
    {
        execAll(c, {QStringLiteral("create table IDCTRL (ID integer, FIRSTSYNCCODE varchar(14), REGISTRATION_NAME "
                                   "varchar(100))")});
        // A separate call from the one creating the table, because Firebird lets a new table be
        // used only after its creation is committed.
        execAll(c, {QStringLiteral("insert into IDCTRL (ID, REGISTRATION_NAME) values (1, 'Northern Hockey "
                                   "Association')")});
    }
    // Also gives the expected name to a table that was there before. It sets every row, and does
    // nothing if the table is empty.
    execAll(c, {QStringLiteral("update IDCTRL set REGISTRATION_NAME = 'Northern Hockey Association'")});
    if (!tableExists(c, QStringLiteral("VERSIONIB")))
    {
        execAll(c, {QStringLiteral("create table VERSIONIB (BUILT_TO integer default 0 not null)")});
        execAll(c, {QStringLiteral("insert into VERSIONIB values (742)")});
    }
    if (!tableExists(c, QStringLiteral("PLAYERPHOTO")))
        execAll(c, {QStringLiteral("create table PLAYERPHOTO (PLAYER_ID integer not null primary key, PHOTO blob "
                                   "sub_type 0, IMAGETYPE smallint default 0, FILENAME varchar(255))")});
    Transaction tr(c);
    // Teams and photos are updated if present, so the database can be filled a second time without
    // key errors.
    Query team(tr, QStringLiteral("update or insert into BK_TEAMS values (:ID, :N, :C) matching (TEAM_ID)"));
    for (int t = 1; t <= 40; ++t) {
        // Two teams share a club through integer division: teams 1 and 2 belong to Club 1, teams
        // 39 and 40 to Club 20.
        team.setParams({t, QStringLiteral("Team %1").arg(t), QStringLiteral("Club %1").arg((t + 1) / 2)});
        team.run();
    }
    Query match(tr, QStringLiteral("insert into BK_MATCHES values (:ID, :C, :R, :T1, :T2, :D, :T, :S1, :S2, :V, :N)"));
    // Matches are plainly inserted, so a further fill needs ids not yet used: after the default 1
    // to 5000, firstId must be at least 5001.
    for (int i = firstId; i < firstId + matches; ++i) {
        // For i = 1 this gives competition 2, round 2, teams 2 and 11, 2 March 2024, 10:15 and
        // scores 1.25 and 1.5. Team numbers stay within 1 to 40, as the foreign keys demand, and
        // the two never coincide. Only every fifth match has notes; the others store null, so both
        // cases go through a backup.
        match.setParams({i, 1 + i % 12, 1 + i % 22, 1 + i % 40, 1 + (i * 7 + 3) % 40, QDate(2024, 3, 1).addDays(i % 200),
                         QTime(9 + i % 8, (i % 4) * 15), (i % 97) * 1.25, (i % 89) * 1.5,
                         QStringLiteral("Ground %1 Court %2").arg(i % 30).arg(i % 4),
                         i % 5 == 0 ? QVariant(QStringLiteral("Played in light rain; report %1").arg(i)) : QVariant()});
        match.run();
    }
    Query photo(tr, QStringLiteral("update or insert into PLAYERPHOTO (PLAYER_ID, PHOTO, IMAGETYPE, FILENAME) values "
                                   "(:ID, :P, 1, :F) matching (PLAYER_ID)"));
    for (int p = 1; p <= 20; ++p) {
        // Size and content both depend on the player, from 4013 bytes of value 1 to 4260 bytes of
        // value 20, so photos that were cut short or swapped change the digest.
        photo.setParams({p, QByteArray(4000 + p * 13, char(p)), QStringLiteral("%1.jpg").arg(p)});
        photo.run();
    }
    tr.commit();
}

// Every user table and its row count.
inline QMap<QString, qint64> tableCounts(Connection &c)
{
    QMap<QString, qint64> counts;
    QStringList tables;
    {
        Transaction tr(c, db::TransactionOptions::readOnlyCommitted());
        // Leaves out system tables and views, and relation type 0 keeps only ordinary stored
        // tables. The names are trimmed because the catalogue pads them with blanks.
        Query q(tr, QStringLiteral("select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, "
                                   "0) = 0 and rdb$view_blr is null and rdb$relation_type = 0"));
        for (q.open(); !q.eof(); q.next())
            tables << q.asString(0);
    }
    Transaction tr(c, db::TransactionOptions::readOnlyCommitted());
    for (const QString &t : tables) {
        // Quoted, since the name comes from the catalogue in its exact case.
        Query q(tr, QStringLiteral("select count(*) from \"%1\"").arg(t));
        q.open();
        counts.insert(t, q.asInt64(0));
    }
    return counts;
}

// A digest of every row of a table in key order.
inline QByteArray tableChecksum(Connection &c, const QString &table, const QString &orderBy)
{
    Transaction tr(c, db::TransactionOptions::readOnlyCommitted());
    // A restore may change the physical order of rows, so the order must be fixed by a unique key,
    // or equal tables could give different digests.
    Query q(tr, QStringLiteral("select * from %1 order by %2").arg(table, orderBy));
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (q.open(); !q.eof(); q.next())
        for (int i = 0; i < q.fieldCount(); ++i) {
            // Null gets a mark of its own so that it does not count as an empty value. The
            // separator after each field keeps "ab", "c" apart from "a", "bc".
            h.addData(q.isNull(i) ? QByteArray("<null>") : q.asBytes(i));
            h.addData(QByteArray(1, '\x1f'));
        }
    return h.result().toHex();
}

// The counts cover all user tables, but contents are compared only for the matches and the photos.
struct DatabaseFacts
{
    QMap<QString, qint64> counts;
    QByteArray matches;
    QByteArray photos;
    bool operator==(const DatabaseFacts &o) const
    {
        return counts == o.counts && matches == o.matches && photos == o.photos;
    }
};

// Needs a database that already has BK_MATCHES and PLAYERPHOTO, as fillSampleDatabase() leaves it.
inline DatabaseFacts factsOf(const QString &database)
{
    Connection c;
    c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    DatabaseFacts f;
    f.counts = tableCounts(c);
    f.matches = tableChecksum(c, QStringLiteral("BK_MATCHES"), QStringLiteral("MATCH_ID"));
    f.photos = tableChecksum(c, QStringLiteral("PLAYERPHOTO"), QStringLiteral("PLAYER_ID"));
    return f;
}

inline qint64 rowCount(const QString &database, const QString &table)
{
    Connection c;
    c.open({database, QStringLiteral("SYSDBA"), {}, {}, 15});
    Transaction tr(c, db::TransactionOptions::readOnlyCommitted());
    // Unquoted, so the name may be given in any case, unlike in tableCounts().
    Query q(tr, QStringLiteral("select count(*) from %1").arg(table));
    q.open();
    return q.asInt64(0);
}

// The engine's validation report of a database (empty when sound).
inline QStringList validationReport(const QString &database)
{
    db::Services services({{}, QStringLiteral("SYSDBA"), {}, 15});
    return services.validate(database, {true}).lines;
}

// The files of a folder, sorted.
inline QStringList filesIn(const QString &folder)
{
    // Hidden files are included so that leftovers with a leading dot show up too; subfolders are
    // not listed.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// A progress that records what it was told and can ask to cancel.
class RecordingProgress : public BackupProgress
{
public:
    QStringList log;
    QStringList texts;
    // Starts at -2, which is no percentage, so a test can tell that setPosition() was never
    // called.
    int lastPosition = -2;
    // Cancel once this many log lines have arrived (-1: never).
    int cancelAfterLines = -1;

    // Kept as line number and text in one entry, for example "1:Reading".
    void setText(int line, const QString &text) override { texts << QStringLiteral("%1:%2").arg(line).arg(text); }
    void addLogLine(const QString &line) override { log << line; }
    void setPosition(int percent) override { lastPosition = percent; }
    // Only log lines count, not texts: with 3 the request begins at the third line and holds from
    // then on, and with 0 it is there from the start.
    bool cancelRequested() override { return cancelAfterLines >= 0 && log.size() >= cancelAfterLines; }
};

// A local location for a database file.
inline BackupLocation localLocation(const QString &database, const QString &description = QStringLiteral("North Club"))
{
    BackupLocation l;
    l.Location = database;
    l.Description = description;
    return l;
}

inline BackupEnvironment testEnvironment(const QString &programFolder = {})
{
    BackupEnvironment e;
    e.adminUser = QStringLiteral("SYSDBA");
    e.restorePageSize = 8192;
    e.programFolder = programFolder;
    // Program and data folder are the same here, so a test has a single folder to prepare and
    // inspect.
    e.dataFolder = programFolder;
    e.isLocalHost = [](const QString &server) { return IsThisComputer(server); };
    return e;
}

} // namespace pennant::maintenance::testing
