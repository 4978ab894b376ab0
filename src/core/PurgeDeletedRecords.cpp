/*
 * Purges rows marked deleted in three steps: members, competitions, then a fixed list of other
 * tables. The first two steps read the ids of the expired rows and then delete one id at a time,
 * while the third deletes directly by table. Every unit of work catches its own failure and logs
 * it, so one bad member, competition or table does not stop the rest. Competitions go through a
 * function held in a process-wide slot, which has to be installed before the purge runs for them
 * to be removed.
 */
#include "core/PurgeDeletedRecords.h"

#include "core/MaindataModule.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QLoggingCategory>

namespace pennant {

namespace {
// The slot is a function-local static, so it exists from its first use, whatever order other
// static objects are built in. It starts empty, which means no competition deletion is installed.
CompetitionDeletion &deletionSlot()
{
    static CompetitionDeletion deletion;
    return deletion;
}
} // namespace

CompetitionDeletion SetCompetitionDeletion(CompetitionDeletion deletion)
{
    // The old function is moved out before the new one is moved in. Returning it lets a caller put
    // it back later.
    CompetitionDeletion previous = std::move(deletionSlot());
    deletionSlot() = std::move(deletion);
    return previous;
}

const CompetitionDeletion &CompetitionDeletionInUse()
{
    return deletionSlot();
}

namespace purge {

// Every statement has exactly one parameter, because purgeMember binds only the member's id. The
// column holding that id differs by table, such as UmpireID in MatchUmpires. In GroupMembers the
// EntityType test keeps rows that have the same EntityID under another type.
const QStringList &MemberStatements()
{
    static const QStringList statements = {
        QStringLiteral("Delete from Playraw where Player_ID=:PID"),
        QStringLiteral("Delete from GamePlayers where PlayerID=:PID"),
        QStringLiteral("Delete from SeasonStats where PlayerID=:PID"),
        QStringLiteral("Delete from MatchUmpires where UmpireID=:PID"),
        QStringLiteral("Delete from Coachdetails where Player_ID=:PID"),
        QStringLiteral("Delete from GroupMembers where EntityID=:PID and EntityType=4"),
        QStringLiteral("Delete from MemberClubs where Player_ID=:PID"),
        QStringLiteral("Delete from Officials where PlayerID=:PID"),
        QStringLiteral("Delete from Permits where PlayerID=:PID"),
        QStringLiteral("Delete from Playbase where Player_ID=:PID"),
        QStringLiteral("Delete from Playerdetails where Player_ID=:PID"),
        QStringLiteral("Delete from Playerinnings where Player_ID=:PID"),
        QStringLiteral("Delete from PlayerPhoto where Player_ID=:PID"),
        QStringLiteral("Delete from RegPlay where Player_ID=:PID"),
        QStringLiteral("Delete from CareerStats where PlayerID=:PID"),
        QStringLiteral("Delete from RoundStats where PlayerID=:PID"),
        QStringLiteral("Delete from Votes where Player_ID=:PID"),
        QStringLiteral("Delete from Sponvote where Player_ID=:PID"),
    };
    return statements;
}

// These names are pasted into the SQL text, not bound, so they must stay fixed identifiers, and
// each table needs the columns Recstatus and LastUpdated.
const QStringList &OtherTables()
{
    static const QStringList tables = {
        QStringLiteral("Officials"),   QStringLiteral("Grades"),      QStringLiteral("Permits"),
        QStringLiteral("Accreditations"), QStringLiteral("Grounds"),  QStringLiteral("Codes"),
        QStringLiteral("Competitors"), QStringLiteral("Regplay"),     QStringLiteral("MemberType"),
        QStringLiteral("Tags"),        QStringLiteral("Clubs"),       QStringLiteral("Teams"),
        QStringLiteral("Clearanc"),    QStringLiteral("Tribunal"),
    };
    return tables;
}

// With now at 31 May 14:30 and 30 days this gives 1 May 00:00. With 0 days it gives midnight
// today, so rows changed today stay.
QDateTime MemberCutOff(int days, const QDateTime &now)
{
    return QDateTime(now.date().addDays(-days), QTime(0, 0));
}

QDateTime OtherTablesCutOff(int days, const QDateTime &now)
{
    // With now at 31 May 14:30:20.500 and 30 days the result is 1 May 14:30:20, as building the
    // time from hour, minute and second drops the milliseconds.
    const QDateTime cut = now.addDays(-days);
    return QDateTime(cut.date(), QTime(cut.time().hour(), cut.time().minute(), cut.time().second()));
}

} // namespace purge

namespace {

// The ids the select gives (one integer column, :CD the cut-off). A failing
// select is logged and gives none.
QList<int> deletedIds(TMaindataModule &m, const QString &sql, const QDateTime &cutOff, const char *what)
{
    QList<int> ids;
    try {
        // The list is assigned only when the whole read succeeds, so a failure leaves it empty and
        // the caller skips that step.
        ids = db::readOnly(m.MainFIBDatabase, [&](db::Transaction &tr) { return db::intColumn(tr, sql, {cutOff}); });
    } catch (const std::exception &e) {
        qCWarning(lcShell).noquote() << "Purge of deleted" << what << "- the deleted rows could not be read:"
                                     << e.what();
    }
    return ids;
}

// Removes one member and every row that belongs to it, all or nothing.
bool purgeMember(TMaindataModule &m, int pid)
{
    // Declared outside the try so that the handler can name the statement that was running. It is
    // still empty if the failure comes before the first statement.
    QString current;
    try {
        db::inAction(m.MainFIBDatabase, [&](db::Transaction &tr) {
            for (const QString &sql : purge::MemberStatements()) {
                current = sql;
                db::exec(tr, sql, {pid});
            }
        });
        return true;
    } catch (const std::exception &e) {
        qCWarning(lcShell).noquote() << "Purge of member" << pid << "failed at" << current
                                     << "- the member keeps all its rows:" << e.what();
        return false;
    }
}

} // namespace

void TMaindataModule::PurgeDeletedRecords(int days)
{
    // 1. Members, with every kind of row that belongs to them. Each member
    //    goes in one transaction: when any of its statements fails the member
    //    keeps all its rows, and the purge goes on with the next member.
    const QDateTime memberCut = purge::MemberCutOff(days);
    // All ids are read before the first delete. A row whose LastUpdated is null never satisfies
    // the comparison and so is never picked.
    const QList<int> members = deletedIds(
        *this, QStringLiteral("Select Player_ID from Playraw where RecStatus=-1\nand LastUpdated < :CD"), memberCut,
        "members");
    for (int pid : members)
        purgeMember(*this, pid);

    // 2. Competitions, through the competition list's hard deletion.
    const QList<int> comps = deletedIds(
        *this, QStringLiteral("Select Comp_ID from Comp where RecStatus=-1\nand LastUpdated < :CD"), memberCut,
        "competitions");
    if (!comps.isEmpty()) {
        const CompetitionDeletion &deleteCompetition = CompetitionDeletionInUse();
        // Calling an empty std::function would throw for each competition. Testing it once gives a
        // single log line with the count instead.
        if (!deleteCompetition) {
            qCInfo(lcShell).noquote() << "Purge of deleted records:" << comps.size()
                                      << "deleted competitions were left in place: the competition deletion is not "
                                         "available in this build.";
        } else {
            for (int cid : comps) {
                try {
                    deleteCompetition(cid);
                } catch (const std::exception &e) {
                    qCWarning(lcShell).noquote() << "Purge of competition" << cid << "failed:" << e.what();
                }
            }
        }
    }

    // 3. The other tables, with the cut-off to the second.
    const QDateTime otherCut = purge::OtherTablesCutOff(days);
    for (const QString &table : purge::OtherTables()) {
        const QString sql = QStringLiteral("Delete from %1 where Recstatus=-1 and LastUpdated<:CD").arg(table);
        try {
            // One transaction for each table, so a failure undoes nothing in the tables already
            // done.
            db::inAction(MainFIBDatabase, [&](db::Transaction &tr) { db::exec(tr, sql, {otherCut}); });
        } catch (const std::exception &e) {
            qCWarning(lcShell).noquote() << "Purge of deleted rows of" << table << "failed:" << e.what();
        }
    }
}

} // namespace pennant
