#include "maintenance/SchemaMaintenance.h"

#include "core/EPYCException.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"

#include <platform/db/Connection.h>
#include <platform/db/Services.h>
#include <platform/db/DataSet.h>
#include <platform/db/DatabaseInfo.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/sys/TerminationSignal.h>

#include <firebird/Interface.h>

#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>

#include <cerrno>
#include <climits>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pennant::maintenance {

namespace {

// Runs Sql on the main connection in a transaction of its own.
void inOwnTransaction(const QString &sql)
{
    db::inAction(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) { db::exec(tr, sql); });
}

// The same; a failure raises in the words the user has always seen for a
// failed schema statement ("An error has occurred in running sql statement ...").
void execShown(const QString &sql)
{
    FailureShownAs([&](const QString &message) {
        return ErrorMessageText(message, QStringLiteral("running sql statement ") + sql);
    }, [&] { inOwnTransaction(sql); });
}

} // namespace

void SetColumnDefault(const QString &table, const QString &column, const QString &defaultValue)
{
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(column))
        return;
    QString value = defaultValue;
    const qsizetype at = value.toUpper().indexOf(QLatin1String("DEFAULT"));
    if (at >= 0)
        value = value.mid(at + 7).trimmed();
    execShown(QStringLiteral("Alter Table ") + table + QStringLiteral(" Alter ") + column +
              QStringLiteral(" Set Default ") + value);
}

void ConvertColumnToBoolean(const QString &field, const QString &table, bool defaultTrue)
{
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(field))
        return;
    const int done = db::scalarInt(
        MaindataModule().MainFIBDatabase,
        QStringLiteral("Select Count(RDB$FIELD_SOURCE) from RDB$RELATION_FIELDS where RDB$FIELD_SOURCE = :BL and "
                       "RDB$FIELD_NAME =:FN and RDB$RELATION_NAME = :TN"),
        {QStringLiteral("TF_BOOLEAN"), field.toUpper(), table.toUpper()});
    if (done == 1)
        return;
    // Without its null values set the column is not converted.
    execShown(QStringLiteral("Update ") + table + QStringLiteral(" Set ") + field +
              (defaultTrue ? QStringLiteral("= 'T' where ") : QStringLiteral("= 'F' where ")) + field +
              QStringLiteral(" is NULL"));
    // The column's type changes with DDL; the system tables are the engine's own.
    // A column that keeps its type keeps the 'T'/'F' values set above, and its
    // default is not changed then.
    const QString alter =
        QStringLiteral("Alter Table ") + table + QStringLiteral(" Alter ") + field + QStringLiteral(" Type TF_BOOLEAN");
    FailureShownAs([&](const QString &message) { return ScriptErrorText(alter, message); },
                   [&] { inOwnTransaction(alter); });
    if (defaultTrue)
        SetColumnDefault(table, field, QStringLiteral("TF_BOOLEAN DEFAULT 'T'"));
}

namespace {

struct Counter
{
    const char *word;
    const char *query;
    const char *column;
    bool nullDefault;  // the value goes through NullDefault(.., "0") first
};

// In the order "all" repairs them.
const Counter kCounters[] = {
    {"clearances", "Select ID from Clearanc  union Select ID from ArchClea order by 1 DESC", "Clearances", false},
    {"fixtures", "Select max(fixtureID) from Fixtures", "Fixtures", false},
    {"category", "Select max(Category_ID) from Category", "Category", false},
    {"reports", "Select max(Report_ID) from Reports", "Reports", false},
    {"tribunals", "Select Tribunal_ID from Tribunal union Select Tribunal_ID from ArchTrib order by 1 DESC", "Tribunal",
     false},
    {"messages", "Select max(MessageID) from Mailbox", "Messages", false},
    {"matches", "Select Match_ID from Matches Union Select Match_ID from ArchMatc Order by 1 DESC", "Matches", false},
    {"tofroms", "Select max(ID) from TransferLeagues ", "ToFroms", false},
    {"tofromclubs", "Select max(Club_ID) from TransferClubs", "ToFromClubs", false},
    {"vote_systems", "Select max(ID) from VoteSys", "Vote_Systems", false},
    {"laddertype", "Select max(Ladder_ID) from LadderTypes", "LadderType", false},
    {"resulttype", "Select max(Result_ID) from ResultTemplates", "ResultType", false},
    {"leagues", "Select max(ID) from League", "Leagues", true},
    {"clearancelogid", "Select max(LogID) from ClearanceLog", "ClearanceLogID", true},
    {"memactions", "Select max(Action_ID) from Memactions", "Memactions", true},
    {"statprofile", "Select max(ProfileID) from StatProfile", "StatsProfile", true},
};

} // namespace

int RepairIDControl(const QString &which)
{
    const QString word = which.toLower();
    int set = 0;
    for (const Counter &c : kCounters) {
        if (word != QLatin1String("all") && word != QLatin1String(c.word))
            continue;
        // The highest key first: the first row of the select, a null maximum 0.
        QVariant value = db::scalar(MaindataModule().MainFIBDatabase, QString::fromLatin1(c.query));
        if (!value.isValid())
            value = 0;
        if (c.nullDefault)
            value = NullDefault(value, QStringLiteral("0"));
        bool ok = false;
        const qlonglong n = value.toString().toLongLong(&ok);
        if (!ok)
            throw EPYCException(QStringLiteral("The key counter %1 could not be repaired: \"%2\" is not a number")
                                    .arg(QString::fromLatin1(c.column), value.toString()));
        FailureShownAs(UpdateErrorText, [&] {
            inOwnTransaction(QStringLiteral("Update IDCtrl\nSet ") + QString::fromLatin1(c.column) + QLatin1Char('=') +
                             QString::number(n + 1));
        });
        ++set;
    }
    return set;
}

bool UpdateReportTerminology(const std::function<QString(const QString &)> &translate, const QString &language)
{
    static const QStringList languages = {QStringLiteral("EN"), QStringLiteral("FR"), QStringLiteral("ES")};
    const QString lang = language.toUpper();
    if (!languages.contains(lang) || !translate)
        return false;
    TMaindataModule &module = MaindataModule();
    if (!module.MainFIBDatabase.isConnected())
        return false;
    db::DataSet &reports = module.Shared.FIBReportTerminologyQuery;
    reports.close();
    reports.setCachedUpdates(true); // one commit for all rows
    const auto plain = qScopeGuard([&reports] {
        reports.close();
        reports.setCachedUpdates(false);
    });
    const QString name = QStringLiteral("NAME_") + lang;
    const QString title = QStringLiteral("TITLE_") + lang;
    try {
        RefreshDataSet(reports, true);
        for (reports.first(); !reports.eof(); reports.next()) {
            reports.edit();
            if (!reports.isNull(name))
                reports.setValue(name, translate(reports.value(name).toString()));
            if (!reports.isNull(title))
                reports.setValue(title, translate(reports.value(title).toString()));
            reports.post();
        }
    } catch (const db::DbError &) {
        if (reports.transaction().isActive())
            reports.transaction().rollback();
        throw;
    }
    return PostAndCommit(reports, QStringLiteral("updating report names"), true);
}

quint16 Crc16Arc(const QByteArray &data)
{
    quint16 crc = 0;
    for (const char ch : data) {
        crc ^= quint8(ch);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
    }
    return crc;
}

bool CheckCrc16Trailer(const QString &text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();  // a final line break ends the last line, it starts no new one
    if (lines.isEmpty())
        return true;
    bool ok = false;
    long long expected = lines.takeLast().trimmed().toLongLong(&ok);
    if (!ok)
        expected = 0;
    QByteArray body;
    for (const QString &line : lines)
        body += line.toUtf8() + "\r\n";
    return expected == Crc16Arc(body);
}

namespace {

// Relation ids with a record format or pages but no table or view. A format
// that the engine's index on RDB$FORMATS does not reach (its page written, the
// index's not, when the commit was cut off) is not counted: the engine looks
// formats up through that index, so it never meets it again, and nothing but
// a backup and restore removes it.
struct LeftoverIds
{
    int count = 0;
    int lowest = 0;
    int highest = 0;
};

LeftoverIds leftoverRelationIds(db::Connection &connection)
{
    db::Transaction tr(connection);
    db::Query q(tr, QStringLiteral(
                        "select count(distinct L.ID), min(L.ID), max(L.ID) from ("
                        "  select F.RDB$RELATION_ID as ID from RDB$FORMATS F where exists (select 1 from RDB$FORMATS I"
                        "   where I.RDB$RELATION_ID = F.RDB$RELATION_ID and I.RDB$FORMAT = F.RDB$FORMAT)"
                        "  union all select P.RDB$RELATION_ID from RDB$PAGES P where P.RDB$RELATION_ID is not null) L "
                        "where not exists (select 1 from RDB$RELATIONS R where R.RDB$RELATION_ID = L.ID)"));
    q.open();
    LeftoverIds ids;
    ids.count = q.asInt(0);
    ids.lowest = q.isNull(1) ? 0 : q.asInt(1);
    ids.highest = q.isNull(2) ? 0 : q.asInt(2);
    q.close();
    tr.commit();
    return ids;
}

void runDdl(db::Connection &connection, const QString &sql)
{
    db::Transaction tr(connection);
    db::Query q(tr, sql);
    q.run();
    q.unprepare();
    tr.commit();
}

} // namespace

int InterruptedSchemaChangeLeftovers(db::Connection &connection)
{
    return leftoverRelationIds(connection).count;
}

namespace {

const QString kClaim = QStringLiteral("PENNANT_RELATION_ID_CLAIM");

} // namespace

QString RelationIdClaimTable()
{
    return kClaim;
}

namespace {

// Drops the claim that a clearing cut off between its create and its drop
// left behind (a table; a view where an older clearing left one).
void dropLeftClaim(db::Connection &connection)
{
    db::Transaction tr(connection);
    db::Query q(tr, QStringLiteral("select RDB$VIEW_BLR is not null from RDB$RELATIONS where RDB$RELATION_NAME = :N"));
    q.setParam(QStringLiteral("N"), kClaim);
    q.open();
    const bool exists = !q.eof();
    const bool view = exists && q.asBool(0);
    q.close();
    tr.commit();
    if (exists)
        runDdl(connection, (view ? QStringLiteral("drop view ") : QStringLiteral("drop table ")) + kClaim);
}

} // namespace

int ClearInterruptedSchemaChanges(db::Connection &connection, const std::function<void(const QString &)> &atStep)
{
    // The claim of a clearing that was itself cut off goes first, even when
    // that clearing had reached every leftover id before it was cut off.
    dropLeftClaim(connection);
    LeftoverIds left = leftoverRelationIds(connection);
    if (left.count == 0)
        return 0;
    const int before = left.count;
    // A new table or view takes the next relation id that none holds; the ids
    // left over lie from that counter upwards, so a few more rounds than
    // there are ids in their range reach all of them.
    int rounds = (left.highest - left.lowest + 1) * 2 + 8;
    while (left.count > 0 && rounds-- > 0) {
        // A table: it gets pages of its own, and its drop frees what it
        // holds and removes every page list and record format of its id,
        // also where the leftover list names a page that the cut-off commit
        // never wrote (dropping a view would have to read that page and
        // fails). Its column is of a domain of the engine's, so it makes no
        // domain of its own (the owner's right to use a dropped table's own
        // domain would stay behind).
        runDdl(connection, QStringLiteral("create table ") + kClaim + QStringLiteral(" (X RDB$RELATION_ID)"));
        if (atStep)
            atStep(QStringLiteral("claim made"));
        runDdl(connection, QStringLiteral("drop table ") + kClaim);
        if (atStep)
            atStep(QStringLiteral("claim dropped"));
        left = leftoverRelationIds(connection);
    }
    return before - left.count;
}

int CollectKilledTransactionGarbage(db::Connection &connection)
{
    QStringList tables;
    {
        db::Transaction tr(connection);
        // Stored tables, the engine's own among them; not views, not the
        // monitoring tables and not temporary tables (nothing of them lasts).
        db::Query q(tr, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS where RDB$VIEW_BLR is null "
                                       "and coalesce(RDB$RELATION_TYPE, 0) = 0 and RDB$RELATION_NAME not starting with 'MON$'"));
        for (q.open(); !q.eof(); q.next())
            tables << q.asString(0);
        q.close();
        tr.commit();
    }
    // Reading a record version of a transaction that can no longer commit
    // removes it, with its index entries.
    db::Transaction tr(connection);
    for (const QString &table : tables) {
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        db::Query q(tr, QStringLiteral("select count(*) from \"") + quoted + QLatin1Char('"'));
        q.open();
        q.close();
    }
    tr.commit();
    return int(tables.size());
}

bool UncleanEndLeftoversRemain(db::Connection &connection)
{
    // The engine's figures: the oldest transaction not committed (OIT)
    // stays one below the oldest one running (OAT) while every transaction
    // before it committed or rolled back, and a database left cleanly has
    // its OAT at the next transaction's number when nothing runs. A
    // transaction cut off keeps the OIT down once the engine has met it,
    // and until then leaves the OAT below the next number. Read in
    // db::readOnly's read-only read-committed transaction, which the engine
    // starts committed: it must not hold the OAT down itself.
    // The figures come from the attachment: MON$DATABASE cannot be read at
    // all for a database whose path is longer than 255 bytes.
    return db::readOnly(connection, [&](db::Transaction &tr) {
        const int running = db::scalarInt(
            tr, QStringLiteral("select count(*) from MON$TRANSACTIONS t where t.MON$TRANSACTION_ID <> current_transaction"));
        const db::TransactionFigures figures = db::transactionFigures(connection);
        // On a server the monitoring tables show an ordinary user only the
        // transactions of its own attachment: another workstation's running
        // transaction holds the OAT down too, so there only the OIT tells.
        const bool onServer = db::SplitDatabaseLocation(connection.database()).onServer();
        const bool nothingRuns = !onServer && running == 0;
        return figures.oldestActive - figures.oldestInteresting > 1 ||
               (nothingRuns && figures.oldestActive < figures.next);
    });
}

db::ConnectionParams BeforeTidyConnectionParams(db::ConnectionParams params)
{
    params.noGarbageCollection = true;
    return params;
}

EngineTaskAttachments::EngineTaskAttachments(const db::ConnectionParams &params)
    : m_params(BeforeTidyConnectionParams(params))
{
    try {
        db::Connection c;
        c.open(m_params);
        m_since = db::scalar(c, QStringLiteral("select current_connection from rdb$database")).toLongLong();
    } catch (const db::DbError &) {
        // The engine cannot open it: it holds no attachment of its own either.
        m_since = -1;
    }
}

EngineTaskAttachments::~EngineTaskAttachments()
{
    (void)end();
}

int EngineTaskAttachments::end()
{
    if (m_since < 0)
        return 0;
    const qint64 since = std::exchange(m_since, -1);
    // Made since: no program's, which come through the network (a
    // server's) or are this process's own (the embedded engine's file is
    // ours alone, and nothing of ours attaches while the task runs), nor
    // the engine's own system attachments.
    try {
        db::Connection c;
        c.open(m_params);
        return int(db::inAction(c, [&](db::Transaction &tr) {
            db::Query q(tr, QStringLiteral("delete from mon$attachments where mon$attachment_id > :SINCE and "
                                           "mon$attachment_id <> current_connection and mon$system_flag = 0 and "
                                           "mon$remote_protocol is null"));
            q.setParam(QStringLiteral("SINCE"), since);
            return q.execute();
        }));
    } catch (const db::DbError &) {
        return 0;
    }
}

namespace {

// The engine's figures at an opening, read through an attachment of their
// own that starts no automatic sweep (Params as the caller's connection).
// A pointer page or index root page named by a page list that no table
// holds (a schema change cut off in its commit left it) or that the
// short-lived table of a cut-off clearing holds.
struct LeftoverPage
{
    qint64 number = 0;
    int type = 0;       // 4 pointer page, 6 index root
    int relationId = 0;
    int sequence = 0;
};

struct UncleanEndLook
{
    bool left = false;  // the engine's figures say a transaction did not end
    int kept = -1;      // the sweep interval a cut-off tidy kept (-1: none)
    bool claimLeft = false;  // the short-lived table of a cut-off clearing is there
    bool found() const { return left || kept >= 0 || claimLeft; }
    int users = -1;     // user attachments, this look's own among them (-1: unknown)
    int interval = -1;  // the sweep interval (-1: unknown)
    int pageSize = 0;
    QString file;       // the database file the engine has open (MON$DATABASE_NAME)
    QList<LeftoverPage> leftoverPages;
};

QList<LeftoverPage> leftoverPages(db::Connection &connection)
{
    QList<LeftoverPage> pages;
    db::Transaction tr(connection);
    db::Query q(tr, QStringLiteral(
                        "select P.RDB$PAGE_NUMBER, P.RDB$PAGE_TYPE, P.RDB$RELATION_ID, coalesce(P.RDB$PAGE_SEQUENCE, 0) "
                        "from RDB$PAGES P where P.RDB$PAGE_TYPE in (4, 6) and P.RDB$RELATION_ID is not null and "
                        "(not exists (select 1 from RDB$RELATIONS R where R.RDB$RELATION_ID = P.RDB$RELATION_ID) or "
                        "exists (select 1 from RDB$RELATIONS R where R.RDB$RELATION_ID = P.RDB$RELATION_ID "
                        "and R.RDB$RELATION_NAME = :CLAIM))"));
    q.setParam(QStringLiteral("CLAIM"), kClaim);
    for (q.open(); !q.eof(); q.next())
        pages.append({q.asInt64(0), q.asInt(1), q.asInt(2), q.asInt(3)});
    q.close();
    tr.commit();
    return pages;
}

// Writes, into the database file (File: the one the engine has open, as
// MON$DATABASE_NAME names it; never created), an
// empty page of its kind for each leftover page that was never written: one
// past the end of the file or all zeros. A table made under the leftover's
// relation id takes that page list over, and its drop (the clearing's) reads
// the index root, which stops the engine on a page never written ("wrong
// page type") and leaves the leftover for good. Only the first pointer page
// of a list is written (a new table has no other). A page with anything on
// it is left alone: the engine may have given it to something else since.
// The pages are written only while this holds the lock that the engine
// takes on the file for as long as any attachment has it open (an exclusive
// flock): no attachment can start while they are written, and when the lock
// cannot be taken somebody has attached since the look, Busy is set and
// nothing is written. Returns the number of pages written (0 when the file
// cannot be opened).
int writeUnwrittenLeftoverPages(const QString &file, int pageSize, const QList<LeftoverPage> &pages, bool *busy)
{
    *busy = false;
    if (pageSize < 1024 || pages.isEmpty() || file.isEmpty())
        return 0;
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const auto closeFile = qScopeGuard([fd] { ::close(fd); });
    int locked;
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        *busy = true;
        return 0;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return 0;
    int written = 0;
    for (const LeftoverPage &p : pages) {
        if (p.number <= 0 || p.relationId <= 0 || p.relationId > 0xFFFF || (p.type == 4 && p.sequence != 0) ||
            (p.type != 4 && p.type != 6))
            continue;
        const off_t at = off_t(p.number) * pageSize;
        if (at < info.st_size) {
            QByteArray page(pageSize, '\0');
            const ssize_t n = ::pread(fd, page.data(), size_t(pageSize), at);
            if (n < 0 || page.left(qsizetype(n)).count('\0') != n)
                continue;
        }
        // The page header: type, flags, generation, the page's own number;
        // then for a pointer page its sequence, next page, count and
        // relation (the flag marks it the last of its list), for an index
        // root its relation and no indices.
        QByteArray empty(pageSize, '\0');
        auto put16 = [&](int offset, quint32 v) {
            empty[offset] = char(v & 0xFF);
            empty[offset + 1] = char((v >> 8) & 0xFF);
        };
        auto put32 = [&](int offset, quint32 v) {
            put16(offset, v & 0xFFFF);
            put16(offset + 2, v >> 16);
        };
        empty[0] = char(p.type);
        put32(4, 1);
        put32(12, quint32(p.number));
        if (p.type == 4) {
            empty[1] = 1;
            put16(26, quint32(p.relationId));
        } else {
            put16(16, quint32(p.relationId));
        }
        if (::pwrite(fd, empty.constData(), size_t(pageSize), at) != pageSize)
            break;
        ++written;
    }
    if (written > 0 && ::fsync(fd) != 0)
        return 0;
    return written;
}

// Whether the database can keep the sweep interval a tidy turned off (its
// level has the column).
bool canKeepSweepInterval(db::Connection &connection)
{
    return db::readOnly(connection, [](db::Transaction &tr) {
        return db::exists(tr, QStringLiteral("select 1 from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'VERSIONIB' "
                                             "and RDB$FIELD_NAME = 'TIDYSWEEPINTERVAL'"));
    });
}

// Gives VERSIONIB the column that keeps the interval, with the statement of
// the upgrade line that adds it (which finds it made then), on a database
// that records its level (VERSIONIB holds its row): a tidy at any level keeps
// what it turns off. Its commit is not cut off by an end signal. False when
// the database records no level.
bool giveKeptIntervalColumn(db::Connection &connection)
{
    const bool levelRecorded = db::readOnly(connection, [](db::Transaction &tr) {
        return db::exists(tr, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'VERSIONIB'")) &&
               db::exists(tr, QStringLiteral("select 1 from VERSIONIB"));
    });
    if (!levelRecorded)
        return false;
    const sys::TerminationSignal::HoldOff whole;
    runDdl(connection, QStringLiteral(
                           "EXECUTE BLOCK AS BEGIN IF (NOT EXISTS (SELECT 1 FROM RDB$RELATION_FIELDS WHERE "
                           "RDB$RELATION_NAME = 'VERSIONIB' AND RDB$FIELD_NAME = 'TIDYSWEEPINTERVAL')) THEN EXECUTE "
                           "STATEMENT 'ALTER TABLE VERSIONIB ADD TIDYSWEEPINTERVAL INTEGER'; END"));
    return canKeepSweepInterval(connection);
}

// The sequence that keeps the interval in a database that records no level
// yet (no row in VERSIONIB: its first upgrade has not got that far).
const QString kKeptIntervalSequence = QStringLiteral("PENNANT_TIDY_SWEEP_INTERVAL");

bool keptIntervalSequenceExists(db::Connection &connection)
{
    return db::readOnly(connection, [](db::Transaction &tr) {
        return db::exists(tr, QStringLiteral("select 1 from RDB$GENERATORS where RDB$GENERATOR_NAME = :N"),
                          {kKeptIntervalSequence});
    });
}

// The interval the sequence keeps (0: none; a sequence just made holds 0).
qint64 keptIntervalSequenceValue(db::Connection &connection)
{
    return db::readOnly(connection, [](db::Transaction &tr) {
        return db::scalarInt64(tr, QStringLiteral("select gen_id(") + kKeptIntervalSequence +
                                       QStringLiteral(", 0) from RDB$DATABASE"));
    });
}

// Keeps Interval in the database unless an interval is kept already (that
// of a tidy cut off before, which turned this one off): in VERSIONIB, giving
// a database below the level of the column the column first, or, in a
// database that records no level, in a sequence of its own, made for it.
// False when the database cannot keep it (no right to change it). Through an
// attachment that starts no sweep.
bool keepSweepInterval(const db::ConnectionParams &params, int interval)
{
    if (interval < 0)
        return false;
    try {
        db::Connection c;
        c.open(BeforeTidyConnectionParams(params));
        if (canKeepSweepInterval(c) || giveKeptIntervalColumn(c)) {
            db::inAction(c, [&](db::Transaction &tr) {
                db::exec(tr, QStringLiteral("update VERSIONIB set TIDYSWEEPINTERVAL = "
                                            "coalesce(TIDYSWEEPINTERVAL, cast(:I as integer))"), {interval});
            });
        } else {
            if (!keptIntervalSequenceExists(c)) {
                const sys::TerminationSignal::HoldOff whole;
                runDdl(c, QStringLiteral("create sequence ") + kKeptIntervalSequence);
            }
            // A sequence's value is no transaction's: it holds from here on.
            if (const qint64 now = keptIntervalSequenceValue(c); now <= 0)
                db::inAction(c, [&](db::Transaction &tr) {
                    (void)db::scalar(tr, QStringLiteral("select gen_id(") + kKeptIntervalSequence +
                                             QStringLiteral(", cast(:I as bigint)) from RDB$DATABASE"),
                                     {qint64(interval) - now});
                });
        }
        return KeptSweepInterval(c) >= 0;
    } catch (const db::DbError &) {
        return false;
    }
}

// Forgets the kept interval once it is put back. A failure leaves it for the
// next opening, which tidies again and puts it back again.
void forgetKeptSweepInterval(const db::ConnectionParams &params)
{
    try {
        db::Connection c;
        c.open(BeforeTidyConnectionParams(params));
        if (canKeepSweepInterval(c))
            db::inAction(c, [](db::Transaction &tr) {
                db::exec(tr, QStringLiteral("update VERSIONIB set TIDYSWEEPINTERVAL = null where TIDYSWEEPINTERVAL is not null"));
            });
        if (keptIntervalSequenceExists(c)) {
            const sys::TerminationSignal::HoldOff whole;
            runDdl(c, QStringLiteral("drop sequence ") + kKeptIntervalSequence);
        }
    } catch (const db::DbError &) {
    }
}

UncleanEndLook lookAtUncleanEnd(const db::ConnectionParams &params)
{
    db::Connection look;
    look.open(BeforeTidyConnectionParams(params));
    UncleanEndLook seen;
    seen.left = UncleanEndLeftoversRemain(look);
    try {
        seen.kept = KeptSweepInterval(look);
    } catch (const db::DbError &) {
        // Not readable (no right to it): as at a level without it.
    }
    seen.claimLeft = db::readOnly(look, [](db::Transaction &tr) {
        return db::exists(tr, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :N"), {kClaim});
    });
    if (seen.found()) {
        seen.users = ActiveUserCount(look);
        seen.interval = DatabaseSweepInterval(look);
        seen.pageSize = db::pageSize(look);
        seen.file = db::databaseFileName(look);
        seen.leftoverPages = leftoverPages(look);
    }
    look.close();
    return seen;
}

} // namespace

QStringList UncleanEndTidySteps()
{
    return {QStringLiteral("looked"),     QStringLiteral("kept"),        QStringLiteral("sweep off"),
            QStringLiteral("validating"), QStringLiteral("clearing"),    QStringLiteral("claim made"),
            QStringLiteral("claim dropped"), QStringLiteral("sweeping"), QStringLiteral("swept"),
            QStringLiteral("sweep back")};
}

int KeptSweepInterval(db::Connection &connection)
{
    if (canKeepSweepInterval(connection)) {
        const QVariant kept = db::scalar(
            connection, QStringLiteral("select first 1 TIDYSWEEPINTERVAL from VERSIONIB where TIDYSWEEPINTERVAL is not null"));
        if (kept.isValid() && !kept.isNull())
            return kept.toInt();
    }
    if (keptIntervalSequenceExists(connection))
        if (const qint64 kept = keptIntervalSequenceValue(connection); kept > 0 && kept <= INT_MAX)
            return int(kept);
    return -1;
}

UncleanEndTidy TidyAfterUncleanEnd(db::Connection &connection, const db::ServiceParams &serviceParams,
                                   const UncleanEndTidyHooks &hooks)
{
    UncleanEndTidy tidy;
    const db::ConnectionParams params = connection.params();
    const bool connected = connection.isConnected();
    auto step = [&](const char *name) {
        if (hooks.atStep)
            hooks.atStep(QLatin1String(name));
    };
    UncleanEndLook seen;
    try {
        seen = lookAtUncleanEnd(params);
    } catch (const db::DbError &e) {
        // Whether anything is left is not known: the opening goes on and
        // says that the check failed.
        tidy.failure = e.message();
        return tidy;
    }
    // A transaction that did not end, or a tidy cut off after it had kept
    // the sweep interval (its own transactions all ended) or in its clearing.
    tidy.found = seen.found();
    if (!tidy.found)
        return tidy;
    step("looked");
    // Ours: the look and the caller's connection. An unknown count is taken
    // for others.
    tidy.othersAttached = seen.users < 0 ? 1 : qMax(0, seen.users - 1 - (connected ? 1 : 0));
    const db::ServiceTarget target = db::ServiceTargetFor(params.database, serviceParams);
    // The interval to put back once the database is tidy: the one a cut-off
    // tidy kept, else the one seen now, kept in the database before it is
    // turned off, so that a tidy cut off from here on leaves it to the next.
    // An interval that cannot be kept (no right to change the database, an
    // interval that cannot be read) is not turned off: a tidy cut off before
    // it had put it back would leave the automatic sweep off for good.
    const int interval = seen.kept >= 0 ? seen.kept : seen.interval;
    const bool kept = seen.kept >= 0 || seen.interval == 0 || keepSweepInterval(params, seen.interval);
    tidy.sweepLeftAlone = !kept;
    step("kept");
    // Off (0) for the tidy's own steps, when this turned it off.
    bool sweepTurnedOff = false;
    if (tidy.othersAttached == 0) {
        try {
            if (connected)
                connection.close();
            // The engine's automatic sweep stays off while the tidy works:
            // the validation's own attachment starts it (the gap the cut-off
            // transaction left is wider than the interval), and that sweep
            // passes over the database before the clearing has run. Worse,
            // when its attach fails on the database that the validation
            // still holds, every later detach in this process waits for it
            // for good. The tidy's own sweep runs instead, and the interval
            // is set back once it has.
            if (seen.interval != 0 && kept)
                sweepTurnedOff = SetDatabaseSweepInterval(serviceParams, params.database, 0);
            step("sweep off");
            // Pages a cut-off schema change never wrote, in a file of this
            // machine that nobody has open now.
            bool attachedSince = false;
            if (!db::SplitDatabaseLocation(params.database).onServer()) {
                if (hooks.beforeWritingPages)
                    hooks.beforeWritingPages();
                tidy.unwrittenPagesWritten =
                    writeUnwrittenLeftoverPages(seen.file, seen.pageSize, seen.leftoverPages, &attachedSince);
            }
            if (attachedSince) {
                // Somebody attached after the look: not the database to
                // itself after all.
                tidy.othersAttached = 1;
            } else {
                step("validating");
                db::ValidateOptions full;
                full.full = true;
                // Warnings (pages nothing points to: lost space) are no damage.
                static const QRegularExpression errors(QStringLiteral("^Number of .* errors\\s*:\\s*(\\d+)"));
                QStringList lines;
                {
                    const EngineTaskAttachments ended(params);
                    lines = db::Services(target.params).validate(target.database, full).lines;
                }
                for (const QString &line : lines)
                    if (const QRegularExpressionMatch m = errors.match(line); m.hasMatch())
                        tidy.damage += m.captured(1).toInt();
                tidy.mended = true;
                step("clearing");
                // A schema change cut off in its commit can leave a page list
                // naming pages it never wrote; a sweep reads it and stops there
                // ("wrong page type"). Cleared first, as the next upgrade would.
                // Its commits are not cut off by an end signal: one cut in
                // its turn could leave a record format without its index
                // entry, which nothing but a backup and restore removes. A
                // signal meanwhile ends the program once it has cleared.
                try {
                    db::Connection clearing;
                    clearing.open(BeforeTidyConnectionParams(params));
                    const sys::TerminationSignal::HoldOff whole;
                    tidy.schemaLeftoversCleared = ClearInterruptedSchemaChanges(clearing, hooks.atStep);
                } catch (const db::DbError &e) {
                    tidy.failure = e.message();
                }
                step("sweeping");
                const EngineTaskAttachments ended(params);
                db::Services(target.params).sweep(target.database);
            }
        } catch (const db::DbError &e) {
            tidy.failure = e.message();
        }
        try {
            if (connected)
                connection.reopen();
            seen = lookAtUncleanEnd(params);
            tidy.swept = tidy.mended && !seen.left && !seen.claimLeft;
        } catch (const db::DbError &e) {
            if (tidy.failure.isEmpty())
                tidy.failure = e.message();
        }
        if (tidy.swept) {
            step("swept");
            // The automatic sweep as it was (unknown: it stays off). The kept
            // interval goes once it is back.
            const bool putBack = interval > 0 || sweepTurnedOff
                                     ? interval >= 0 && SetDatabaseSweepInterval(serviceParams, params.database, interval)
                                     : true;
            if (putBack) {
                step("sweep back");
                forgetKeptSweepInterval(params);
            } else {
                tidy.sweepHeldOff = true;
            }
            return tidy;
        }
    }
    // Left for an opening that has the database to itself; until then no
    // automatic sweep may pass over what the transaction left (the interval
    // it had is kept for that opening).
    tidy.sweepHeldOff = seen.interval == 0 || sweepTurnedOff ||
                        (kept && SetDatabaseSweepInterval(serviceParams, params.database, 0));
    return tidy;
}

int ActiveUserCount(db::Connection &connection)
{
    // -1 is "unknown", which every caller treats as "not alone"; nothing is
    // written, so nothing is to roll back.
    try {
        return db::scalarInt(
            connection,
            QStringLiteral(
                "select count(*) from MON$ATTACHMENTS a where a.MON$SYSTEM_FLAG = 0 "
                "and (a.MON$ATTACHMENT_ID = current_connection or (trim(a.MON$USER) <> 'SWEEPER' and "
                "lower(coalesce(a.MON$REMOTE_PROCESS, '')) "
                "not similar to '%(gbak|gfix|gstat|nbackup|fbsvcmgr)(.exe)?'))"));
    } catch (const db::DbError &) {
        return -1;
    }
}

bool SetDatabaseSweepInterval(const db::ServiceParams &service, const QString &location, int interval)
{
    try {
        const db::ServiceTarget target = db::ServiceTargetFor(location, service);
        db::Services(target.params).setSweepInterval(target.database, interval);
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

int DatabaseSweepInterval(db::Connection &connection)
{
    using namespace Firebird;
    IAttachment *att = connection.handle();
    if (!att)
        return -1;
    IMaster *master = fb_get_master_interface();
    ThrowStatusWrapper st(master->getStatus());
    int result = -1;
    try {
        const unsigned char items[] = {isc_info_sweep_interval, isc_info_end};
        unsigned char buf[64] = {};
        att->getInfo(&st, sizeof items, items, sizeof buf, buf);
        if (buf[0] == isc_info_sweep_interval) {
            const unsigned len = unsigned(buf[1]) | (unsigned(buf[2]) << 8);
            long long v = 0;
            for (unsigned i = 0; i < len && i < 8; ++i)
                v |= (long long)(buf[3 + i]) << (8 * i);
            result = int(v);
        }
    } catch (...) {
        result = -1;
    }
    st.dispose();
    return result;
}

} // namespace pennant::maintenance
