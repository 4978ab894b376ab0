#include "core/KeyAllocation.h"

#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"

#include <platform/db/DbError.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMetaType>
#include <QRandomGenerator>
#include <QThread>

namespace pennant {

namespace {

struct GeneratorCode
{
    const char *code;
    const char *draw;
    const char *check;  // null: the first value drawn is the key
};

const GeneratorCode kGenerators[] = {
    {"CLUBS", "Select Next Value for Gen_Club_ID from RDB$DATABASE", "Select Club_ID from Clubs where Club_ID=:CID"},
    {"TEAMS", "Select Next Value for GEN_TEAM_ID from RDB$DATABASE", "Select Team_ID from teams where Team_ID=:TID"},
    {"UMPPAYMENTID", "Select Next Value for GEN_UMPPAYMENT_ID from RDB$DATABASE",
     "Select RECEIPTID from UMPIREPAYMENTS where RECEIPTID=:RID"},
    {"ACCREDITATIONS", "Select Next Value for GEN_ACCREDITATION_ID from RDB$DATABASE", nullptr},
    {"CAREERSTATS", "Select Next Value for GEN_CAREERSTATS_ID from RDB$DATABASE", nullptr},
    {"OFFICIALS", "Select Next Value for GEN_OFFICIALS_ID from RDB$DATABASE", nullptr},
    {"PERMITS", "Select Next Value for GEN_PERMITS_ID from RDB$DATABASE", nullptr},
    {"PLAYERS", "Select NEXT VALUE FOR Gen_Player_ID from RDB$DATABASE",
     "Select Player_ID from Playraw where Player_ID=:PID"},
    {"GRADES", "Select NEXT VALUE FOR GEN_GRADE_ID from RDB$DATABASE", "Select Grade_ID from Grades where Grade_ID=:GID"},
    {"TRIBUNAL", "Select NEXT VALUE FOR Gen_TRIBUNAL_ID from RDB$DATABASE",
     "Select TRIBUNAL_ID from TRIBUNAL where TRIBUNAL_ID=:TID"},
    {"COMPS", "Select NEXT VALUE FOR Gen_COMP_ID from RDB$DATABASE", "Select COMP_ID from COMP where COMP_ID=:CID"},
    {"TOURS", "Select NEXT VALUE FOR Gen_TOUR_ID from RDB$DATABASE", "Select TOURID from TOUR where TOURID=:TID"},
    {"LADDERTYPES", "Select NEXT VALUE FOR Gen_LADDERTYPE_ID from RDB$DATABASE",
     "Select LADDER_ID from LADDERTYPES where LADDER_ID=:CID"},
    {"CODES", "Select NEXT VALUE FOR Gen_UNIQUEID from RDB$DATABASE", "Select UNIQUEID from CODES where UNIQUEID=:UID"},
    {"MEMBERTYPE", "Select NEXT VALUE FOR Gen_MEMBERTYPE_ID from RDB$DATABASE", nullptr},
    {"GROUNDS", "Select NEXT VALUE FOR Gen_GROUND_ID from RDB$DATABASE",
     "Select GROUND_ID from GROUNDS where GROUND_ID=:GID"},
    {"CLEARANCES", "Select NEXT VALUE FOR Gen_CLEARANCES_ID from RDB$DATABASE", "Select ID from CLEARANC where ID=:ID"},
    {"MATCHES", "Select NEXT VALUE FOR Gen_MATCH_ID from RDB$DATABASE", "Select Match_ID from Matches where Match_ID=:MID"},
    {"AGEGROUPS", "Select NEXT VALUE FOR Gen_Age_Groups_ID from RDB$DATABASE",
     "Select AgeGroup_ID from AgeGroups where AgeGroup_ID=:SID"},
    {"SEASONS", "Select NEXT VALUE FOR Gen_Seasons_ID from RDB$DATABASE",
     "Select Season_ID from Seasons where Season_ID=:SID"},
    {"MESSAGES", "Select NEXT VALUE FOR Gen_MESSAGE_ID from RDB$DATABASE",
     "Select MESSAGEID from MAILBOX where MESSAGEID=:MID"},
};

const GeneratorCode *generatorFor(const QString &code)
{
    const QString upper = code.toUpper();
    for (const GeneratorCode &g : kGenerators)
        if (upper == QLatin1String(g.code))
            return &g;
    return nullptr;
}

bool isNumericOrTemporalType(db::FieldType t)
{
    return IsNumericFieldType(t) || t == db::FieldType::Date || t == db::FieldType::Time ||
           t == db::FieldType::Timestamp;
}

// The first column of Query's current row. A null value (or no row) gives the
// integer 0 when the column is numeric, a date, a time or a timestamp, else
// the empty text. Throws DbError when the statement yields no column.
QVariant firstColumnValue(const db::Query &query)
{
    if (query.fieldCount() < 1)
        throw db::DbError(QStringLiteral("The statement yields no value.\nSQL: ") + query.sql());
    if (query.eof() || query.isNull(0))
        return isNumericOrTemporalType(query.field(0).type) ? QVariant(0) : QVariant(QString());
    return query.asVariant(0);
}

const QString kError = QStringLiteral("Error");

// The failure of a key that cannot be taken: what went wrong, then the
// engine's own words; the engine's codes are kept so that a caller can still
// tell a lock from other failures.
[[noreturn]] void refuseKey(const QString &code, const QString &why, const db::DbError *cause = nullptr)
{
    QString text = QStringLiteral("No new key could be taken for \"%1\": ").arg(code) + why;
    if (!cause)
        throw db::DbError(text);
    throw db::DbError(text + QLatin1Char('\n') + cause->message(), cause->sqlCode(), cause->gdsCode(),
                      cause->sqlState());
}

// Draws from the generator until a value no row holds yet comes; a failing
// draw raises. A failing check ends the search with the value drawn.
QVariant nextGeneratorKey(const QString &code, const GeneratorCode &g)
{
    try {
        return db::inAction(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) {
            for (;;) {
                const QVariant drawn = db::scalar(tr, QString::fromLatin1(g.draw));
                if (!g.check)
                    return drawn;
                try {
                    const QVariant found = db::scalar(tr, QString::fromLatin1(g.check), {drawn});
                    if (!found.isValid() || found.toLongLong() != drawn.toLongLong())
                        return drawn;
                } catch (const db::DbError &) {
                    return drawn;
                }
            }
        });
    } catch (const db::DbError &e) {
        refuseKey(code, QStringLiteral("the database refused the draw."), &e);
    } catch (const std::exception &e) {
        refuseKey(code, QString::fromLocal8Bit(e.what()));
    }
}

// The value of one IDCTRL column under firstColumnValue's null rules; "Error"
// when it cannot be read.
QVariant readSetting(const QString &column)
{
    try {
        return db::readOnly(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) {
            db::Query q(tr, QStringLiteral("Select ") + column + QStringLiteral(" from IDCtrl"));
            q.open();
            return firstColumnValue(q);
        });
    } catch (const std::exception &) {
        return kError;
    }
}

// A conflict with another workstation that holds or has just changed the
// counter row: running the statement again in a new transaction sees the new
// value. Lock conflicts and lock time-outs count as well.
bool isUpdateConflict(const db::DbError &e)
{
    return db::isConcurrentChange(e.gdsCode());
}

// Reads the counter and advances it in one statement; the value before the
// increment, under firstColumnValue's null rules; raises when it cannot be
// done, and the counter keeps its value.
// The statement runs in a transaction of its own that reserves IDCTRL for
// protected write, so that workstations taking values at the same moment
// queue for the counter instead of meeting in update conflicts. A
// workstation that still meets a lock or a conflict (another program writing
// the settings row) tries again after a pause that grows, with some
// randomness, until the counter is taken or CounterRetryBudgetMs have passed.
// Each wait in the queue is short (one second): a server whose worker threads
// are all waiting for the counter cannot serve the commit that frees it, and
// only a lock time-out breaks that up, so long waits stall every workstation.
QVariant takeCounter(const QString &column, int count = 1)
{
    TMaindataModule &m = MaindataModule();
    const QString sql = QStringLiteral("Update IDCtrl Set ") + column + QStringLiteral(" = Coalesce(") + column
                        + QStringLiteral(", 0) + %1 Returning Old.").arg(count) + column;
    QElapsedTimer clock;
    clock.start();
    int pauseMs = 2;
    for (;;) {
        db::TransactionOptions options;
        options.protectedWriteTables = {QStringLiteral("IDCTRL")};
        options.lockTimeoutSeconds = 1;
        try {
            // Hand-built: other options (the counter row reserved, a short lock wait); a conflict is tried again.
            db::Transaction tr(m.MainFIBDatabase, options);
            db::Query q(tr, sql);
            q.execute();
            const QVariant before = firstColumnValue(q);
            q.close();
            tr.commit();
            return before;
        } catch (const db::DbError &e) {
            if (!isUpdateConflict(e))
                refuseKey(column, QStringLiteral("the counter could not be advanced."), &e);
            const qint64 stillLeft = CounterRetryBudgetMs - clock.elapsed();
            if (stillLeft <= 0) {
                qCWarning(lcShell).noquote() << "The counter" << column << "could not be taken within"
                                             << CounterRetryBudgetMs << "ms:" << e.message();
                refuseKey(column,
                          QStringLiteral("another workstation held the counter for %1 seconds. Please try again.")
                              .arg(CounterRetryBudgetMs / 1000),
                          &e);
            }
            const int pause = int(qMin<qint64>(stillLeft, pauseMs + QRandomGenerator::global()->bounded(pauseMs + 1)));
            QThread::msleep(ulong(pause));
            pauseMs = qMin(pauseMs * 2, 200);
        } catch (const std::exception &e) {
            refuseKey(column, QString::fromLocal8Bit(e.what()));
        }
    }
}

} // namespace

QVariant NextTableID(const QString &code, bool increment)
{
    if (const GeneratorCode *g = generatorFor(code))
        return nextGeneratorKey(code, *g);
    if (!increment)
        return IsPlainIdentifier(code) ? readSetting(code) : kError;
    if (!IsPlainIdentifier(code))
        refuseKey(code, QStringLiteral("it names no counter."));
    return takeCounter(code);
}

GeneratorKeySql TableKeyGeneratorSql(const QString &code)
{
    GeneratorKeySql sql;
    if (const GeneratorCode *g = generatorFor(code)) {
        sql.Draw = QString::fromLatin1(g->draw);
        if (g->check)
            sql.Check = QString::fromLatin1(g->check);
    }
    return sql;
}

QVariant NextTableIDBlock(const QString &code, int count)
{
    if (count < 1)
        refuseKey(code, QStringLiteral("a block of %1 keys was asked for.").arg(count));
    if (generatorFor(code) || !IsPlainIdentifier(code))
        refuseKey(code, QStringLiteral("it names no counter."));
    return takeCounter(code, count);
}

} // namespace pennant
