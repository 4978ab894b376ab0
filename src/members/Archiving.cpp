/*
 * Switches rows between archived and current by updating status columns in Playraw, Clubs,
 * Tribunal and Comp, and adjusts registrations and upload marks along with them. Functions that
 * take a connection open their own action with db::inAction, while those that take a transaction
 * join the caller's and let errors pass through. Ids come as a single number or as a text of
 * lines; they become a list first, and an empty list ends the call before a transaction starts.
 * Updates by id list share one loop, whereas the club member routines select their rows with
 * subqueries, so the order of their statements matters.
 */
#include "members/Archiving.h"

#include "core/FailureShownAs.h"
#include "core/Terminology.h"
#include "core/WaitProgress.h"
#include "members/MemberWaitWindow.h"

#include <platform/db/Connection.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>


namespace pennant {

namespace {

// Each statement runs once per id, prepared once.
void runForEach(db::Transaction &tr, const QString &sql, const QList<int> &ids)
{
    // The id is bound by position 0, so the marker may have a different name in each statement,
    // but the id has to be its only parameter. An empty list prepares the statement and runs
    // nothing; a repeated id runs it again, which changes nothing more because the statements
    // passed here set constants.
    db::Query q(tr, sql);
    q.prepare();
    for (int id : ids) {
        q.setParam(0, id);
        q.run();
    }
}

// Both updates run in the transaction handed in, so a member and the registrations change together
// or not at all. The second has no team or season condition: it reaches every RegPlay row of the
// member.
void archiveMembers(db::Transaction &tr, const QList<int> &ids)
{
    runForEach(tr, QStringLiteral("Update Playraw Set RecStatus=0 where Player_ID=:PID"), ids);
    runForEach(tr, QStringLiteral("Update RegPlay Set Is_Active='F' where Player_ID=:PID"), ids);
}

void unarchiveMembers(db::Transaction &tr, const QList<int> &ids)
{
    runForEach(tr, QStringLiteral("Update Playraw Set RecStatus=1 where Player_ID=:PID"), ids);
    // Only a null mark is filled in, so a member who was explicitly given another value keeps it
    // through archiving and unarchiving.
    runForEach(tr, QStringLiteral("Update Playraw Set UploadtoWeb='T' where Player_ID=:PID and UploadtoWeb is Null"),
               ids);
}

// A non-empty text wins over playerId, even when it holds no usable line: a text of blank lines
// gives an empty list, not the single member. The single id is taken as it is, without a check for
// 0.
QList<int> memberIds(int playerId, const QString &idList)
{
    return idList.isEmpty() ? QList<int>{playerId} : ParseIdList(idList);
}

// The single id takes the detour through text so that the zero rule covers it as well: compId 0
// with no list becomes "0", is skipped, and leaves an empty list that the callers refuse.
QList<int> competitionIds(int compId, const QString &idList)
{
    return ParseIdList(idList.isEmpty() ? QString::number(compId) : idList, true);
}

// The message promises that nothing was changed, so it has to be shown before the first update, as
// the callers do by testing the list ahead of db::inAction.
void sayNoIds(const QString &what)
{
    ui::dialogs().message(QStringLiteral("The list holds no %1 id; nothing was changed.").arg(what),
                          ui::Icon::Warning);
}

} // namespace

// Trimming also removes the carriage return left by Windows line ends. The lines "12", " 7 ",
// "abc", "" and "0" give 12, 7, 0, or 12, 7 with skipZero. Numbers too large for an int fail the
// conversion and are dropped too; negative numbers and duplicates are kept, and an empty text
// gives an empty list.
QList<int> ParseIdList(const QString &idList, bool skipZero)
{
    QList<int> ids;
    for (QString line : idList.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        bool ok = false;
        const int id = line.toInt(&ok);
        if (!ok || (skipZero && id == 0))
            continue;
        ids << id;
    }
    return ids;
}

// Members ---------------------------------------------------------------------------------

bool ArchiveMember(db::Connection &conn, int playerId, bool /*flag*/, const QString &idList)
{
    const QList<int> ids = memberIds(playerId, idList);
    if (ids.isEmpty()) {
        sayNoIds(QStringLiteral("member"));
        return false;
    }
    // The lambda calls the shared helper inside one action, so a failure on the fifth member also
    // undoes the first four. The true below is reached only when no exception leaves this call.
    FailureShownAs(UpdateErrorText, [&] { db::inAction(conn, [&](db::Transaction &tr) { archiveMembers(tr, ids); }); });
    return true;
}

void ArchiveMember(db::Transaction &tr, int playerId)
{
    archiveMembers(tr, {playerId});
}

void UnarchiveMember(db::Transaction &tr, int playerId)
{
    unarchiveMembers(tr, {playerId});
}

void ArchiveMemberList(db::Transaction &tr, const QList<int> &playerIds)
{
    archiveMembers(tr, playerIds);
}

void UnarchiveMemberList(db::Transaction &tr, const QList<int> &playerIds)
{
    unarchiveMembers(tr, playerIds);
}

bool UnarchiveMember(db::Connection &conn, int playerId, bool /*flag*/, const QString &idList)
{
    const QList<int> ids = memberIds(playerId, idList);
    if (ids.isEmpty()) {
        sayNoIds(QStringLiteral("member"));
        return false;
    }
    // Same frame as ArchiveMember, but the inner helper does not set RegPlay.Is_Active back, so
    // registrations made inactive by archiving have to be activated separately.
    FailureShownAs(UpdateErrorText, [&] { db::inAction(conn, [&](db::Transaction &tr) { unarchiveMembers(tr, ids); }); });
    return true;
}

// Clubs ---------------------------------------------------------------------------------

void ArchiveClub(db::Transaction &tr, int clubId)
{
    runForEach(tr, QStringLiteral("Update Clubs Set RecStatus=0 where Club_ID=:CID"), {clubId});
}

void ArchiveClub(db::Connection &conn, int clubId)
{
    // The transaction argument selects the other ArchiveClub overload, so this is no recursion;
    // the SQL stays in one place for both entry points.
    FailureShownAs(UpdateErrorText, [&] { db::inAction(conn, [&](db::Transaction &tr) { ArchiveClub(tr, clubId); }); });
}

void UnarchiveClub(db::Connection &conn, int clubId)
{
    FailureShownAs(UpdateErrorText, [&] {
        db::inAction(conn, [&](db::Transaction &tr) {
            db::exec(tr, QStringLiteral("Update Clubs Set RecStatus=1 where Club_ID=:CID"), {clubId});
        });
    });
}

int ArchiveClubMembers(db::Connection &conn, int clubId, WaitProgress *progress)
{
    // The wait object is created by the overload called inside, so here it lives within the
    // transaction. The count travels out through both lambdas as their return value.
    return FailureShownAs(UpdateErrorText, [&] {
        return db::inAction(conn, [&](db::Transaction &tr) { return ArchiveClubMembers(tr, clubId, progress); });
    });
}

int ArchiveClubMembers(db::Transaction &tr, int clubId, WaitProgress *progress)
{
    // The pointer may be null, so the code below speaks only to wait.progress() and never to the
    // pointer itself.
    ScopedMemberWait wait(progress);
    wait.progress().setLine(0, QStringLiteral("Archiving players, please wait"));
    wait.progress().processEvents();
    {
        // The registrations first, while the members to archive are still current.
        db::Query regs(tr, QStringLiteral(
                               "Update RegPlay r Set r.Is_Active='F' where r.Player_ID in"
                               " (Select m.Player_ID from MemberClubs m join Playraw p on p.Player_ID=m.Player_ID"
                               " where m.Club_ID=:ClubID and p.RecStatus=1)"));
        // This update finds its members by RecStatus=1. Were the Playraw update to run first,
        // those members would already stand at 0, the subquery would match none of them, and their
        // registrations would stay active.
        regs.setParam(0, clubId);
        regs.run();
        // The count comes from this statement alone. A club with 10 linked members, 3 of them
        // already archived, gives 7, however many registrations the first statement changed.
        return int(db::exec(tr,
                            QStringLiteral("Update Playraw p Set p.RecStatus=0 where p.RecStatus=1 and"
                                           " p.Player_ID in (Select m.Player_ID from MemberClubs m"
                                           " where m.Club_ID=:ClubID)"),
                            {clubId}));
    }
}

int UnarchiveClubMembers(db::Connection &conn, int clubId, WaitProgress *progress)
{
    ScopedMemberWait wait(progress);
    wait.progress().setLine(0, QStringLiteral("Unarchiving players, please wait"));
    wait.progress().processEvents();
    // Declared outside the lambdas because the count is set inside the transaction but returned
    // after it.
    int restored = 0;
    FailureShownAs(UpdateErrorText, [&] {
        db::inAction(conn, [&](db::Transaction &tr) {
                // Upload marks first, while the members to unarchive are still archived.
                db::Query upload(tr, QStringLiteral("Update Playraw p Set p.UploadtoWeb='T' where p.RecStatus=0 and"
                                                    " p.UploadtoWeb is Null and p.Player_ID in (Select m.Player_ID from"
                                                    " MemberClubs m where m.Club_ID=:ClubID and m.RecStatus>=0)"));
                // The marks are limited to RecStatus=0, so they must be set before the next
                // statement lifts the members to 1. Members of the club who are already current
                // keep a null mark.
                upload.setParam(0, clubId);
                upload.run();
                // The link test is narrower than in ArchiveClubMembers, which takes links of any
                // status. A member linked only by a row with a negative RecStatus is archived
                // there but not brought back here.
                restored = int(db::exec(tr,
                                        QStringLiteral("Update Playraw p Set p.RecStatus=1 where p.RecStatus=0 and"
                                                       " p.Player_ID in (Select m.Player_ID from MemberClubs m"
                                                       " where m.Club_ID=:ClubID and m.RecStatus>=0)"),
                                        {clubId}));
        });
    });
    return restored;
}

// Tribunal records -----------------------------------------------------------------------

void ArchiveTribunalRecord(db::Transaction &tr, int tribunalId)
{
    runForEach(tr, QStringLiteral("Update Tribunal Set Recstatus=0 where Tribunal_ID=:TID"), {tribunalId});
}

void UnarchiveTribunalRecord(db::Transaction &tr, int tribunalId)
{
    runForEach(tr, QStringLiteral("Update Tribunal Set Recstatus=1 where Tribunal_ID=:TID"), {tribunalId});
}

bool ArchiveTribunalRecord(db::Connection &conn, int tribunalId, const QString &)
{
    // Only database errors become false; any other exception still reaches the caller. The catch
    // stands outside db::inAction, so the action has already ended when false is returned.
    try {
        db::inAction(conn, [&](db::Transaction &tr) { ArchiveTribunalRecord(tr, tribunalId); });
        return true;
    } catch (const db::DbError &) {
        return false;  // said so by the caller, which gets false
    }
}

bool UnarchiveTribunalRecord(db::Connection &conn, int tribunalId, const QString &)
{
    try {
        db::inAction(conn, [&](db::Transaction &tr) { UnarchiveTribunalRecord(tr, tribunalId); });
        return true;
    } catch (const db::DbError &) {
        return false;  // said so by the caller, which gets false
    }
}

// Competitions ----------------------------------------------------------------------------

bool ArchiveCompetition(db::Connection &conn, int compId, const QString &idList, bool /*flag*/,
                        WaitProgress *progress)
{
    const QList<int> ids = competitionIds(compId, idList);
    if (ids.isEmpty()) {
        sayNoIds(QStringLiteral("competition"));
        return false;
    }
    // The wait starts only after the ids have been checked, so the message about an empty list is
    // never shown underneath it.
    ScopedMemberWait wait(progress);
    WaitProgress &p = wait.progress();
    p.setLine(0, QStringLiteral("Archiving please wait..."));
    p.processEvents();
    FailureShownAs(UpdateErrorText, [&] {
        db::inAction(conn, [&](db::Transaction &tr) {
            p.setLine(1, QStringLiteral("Archiving competition details"));
            p.processEvents();
            runForEach(tr, QStringLiteral("Update Comp Set Recstatus=0 where Comp_ID=:CID"), ids);
            p.setLine(1, QStringLiteral("Archiving Tribunal Data"));
            p.processEvents();
            // The condition on Recstatus=1 leaves rows with other values alone, so a tribunal row
            // marked -1 does not turn into an archived one that a later unarchive would revive.
            runForEach(tr, QStringLiteral("Update Tribunal Set Recstatus=0 where Comp_ID=:CID and Recstatus=1"), ids);
        });
    });
    return true;
}

bool UnarchiveCompetition(db::Connection &conn, int compId, const QString &idList, WaitProgress *progress)
{
    const QList<int> ids = competitionIds(compId, idList);
    if (ids.isEmpty()) {
        sayNoIds(QStringLiteral("competition"));
        return false;
    }
    ScopedMemberWait wait(progress);
    WaitProgress &p = wait.progress();
    p.setLine(0, QStringLiteral("Unarchiving please wait"));
    p.processEvents();
    FailureShownAs(UpdateErrorText, [&] {
        db::inAction(conn, [&](db::Transaction &tr) {
            p.setLine(1, QStringLiteral("Unarchiving competition details"));
            p.processEvents();
            runForEach(tr, QStringLiteral("Update Comp Set RecStatus=1 where Comp_ID=:CID"), ids);
            p.setLine(1, ApplyTerminology(QStringLiteral("Unarchiving Tribunal Data")));
            p.processEvents();
            // A row at 0 does not tell how it got there. A tribunal record that was archived
            // singly before its competition was archived therefore becomes current again with it.
            runForEach(tr, QStringLiteral("Update Tribunal Set Recstatus=1 where Comp_ID=:CID and Recstatus=0"), ids);
            // Deleted registrations stay deleted.
            runForEach(tr, QStringLiteral("Update Regplay Set Recstatus=1 where Comp_ID=:CID and Recstatus=0"), ids);
        });
    });
    return true;
}

bool MemberCompetitionArchiver::ArchiveCompetition(int compID, const QString &ids, bool flag)
{
    // The namespace has to be spelled out: inside the class the plain name finds this method,
    // which hides the free function with the connection parameter.
    return pennant::ArchiveCompetition(conn_, compID, ids, flag, progress_);
}

bool MemberCompetitionArchiver::UnarchiveCompetition(int compID, const QString &ids)
{
    return pennant::UnarchiveCompetition(conn_, compID, ids, progress_);
}

} // namespace pennant
