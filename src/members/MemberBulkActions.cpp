/*
 * Changes many members at once through SQL run in the caller's transaction. Where one statement
 * serves all the ids, they go through eachIdSlice, which splits them into IN lists of limited
 * length. Archiving, tagging and deleting go through walkInSteps instead, which groups the
 * members, moves the progress and looks for a cancel between groups. Those three drop repeated ids
 * and read the names before the walk starts, so the walk works from statuses and names as they
 * stood at that moment. Clubs, season registration and packages go member by member, because each
 * member's current rows decide what is done.
 */
#include "members/MemberBulkActions.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/WaitProgress.h"
#include "members/Archiving.h"
#include "members/MemberClubs.h"
#include "members/MemberDetails.h"
#include "members/MemberRecord.h"
#include "members/MemberServices.h"
#include "members/MembershipPackage.h"

#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace pennant {

namespace {

// Firebird takes at most 1500 values in one IN list.
constexpr int IdsPerStatement = 500;

// Runs Use on the statement Make(placeholders) for the ids in slices, each
// slice's ids bound as the parameters after Before.
void eachIdSlice(db::Transaction &tr, const QList<int> &ids, const std::function<QString(const QString &placeholders)> &make,
                 const QVariantList &before, const std::function<void(db::Query &)> &use)
{
    // An empty id list runs no statement, which also avoids the invalid SQL "in ()". With 1200 ids
    // the slices hold 500, 500 and 200, as mid() stops at the end of the list.
    for (qsizetype from = 0; from < ids.size(); from += IdsPerStatement) {
        const QList<int> slice = ids.mid(from, IdsPerStatement);
        QStringList marks;
        // Parameters are positional: the values of before come first, so the SQL from make must
        // have their question marks ahead of the IN list.
        QVariantList params = before;
        for (int id : slice) {
            marks << QStringLiteral("?");
            params << id;
        }
        // Each slice needs its own query because the number of question marks is part of the SQL
        // text, and the last slice is often shorter.
        db::Query q(tr, make(marks.join(QLatin1Char(','))));
        q.setParams(params);
        use(q);
    }
}

// The change Make(placeholders) for the ids in slices; the rows affected.
qint64 forIdSlices(db::Transaction &tr, const QList<int> &ids,
                   const std::function<QString(const QString &placeholders)> &make, const QVariantList &before = {})
{
    // Adds up the counts of all slices. An id repeated within one slice matches its row once, but
    // repeated in two slices it can count twice unless the statement's where clause excludes rows
    // already changed.
    qint64 affected = 0;
    eachIdSlice(tr, ids, make, before, [&](db::Query &q) { affected += q.execute(); });
    return affected;
}

// RecStatus decides who may be archived or unarchived; memberNames reads a null status as 0. A
// lookup of an unknown id also gives 0 and blank names, so callers that act on the status must
// check that the id was found.
struct MemberName {
    QString First, Surname;
    int RecStatus = 0;
    QString full() const { return First + QLatin1Char(' ') + Surname; }
};

// The names and statuses of the members, by id.
QHash<int, MemberName> memberNames(db::Transaction &tr, const QList<int> &ids)
{
    QHash<int, MemberName> names;
    eachIdSlice(
        tr, ids,
        [](const QString &marks) {
            return QStringLiteral("Select Player_ID, First_Name, Surname, RecStatus from Playraw where Player_ID in (%1)")
                .arg(marks);
        },
        {},
        [&](db::Query &q) {
            for (q.open(); !q.eof(); q.next())
                names.insert(q.asInt(0), {q.asString(1), q.asString(2), q.isNull(3) ? 0 : q.asInt(3)});
        });
    return names;
}

// Updates only rows that hold the opposite value, so the count covers real changes and a repeated
// id is not counted twice. A null flag never equals the old value and therefore stays null. The
// parameters follow the SQL: new value, old value, then the ids.
int setFlag(db::Transaction &tr, const QList<int> &ids, const QString &column, bool on)
{
    const QString to = on ? QStringLiteral("T") : QStringLiteral("F");
    const QString from = on ? QStringLiteral("F") : QStringLiteral("T");
    return int(forIdSlices(
        tr, ids,
        [&](const QString &marks) {
            return QStringLiteral("Update Playraw Set %1=? where %1=? and Player_ID in (%2)").arg(column, marks);
        },
        {to, from}));
}

// The walk of an action that can be cancelled: member by member up to Steps
// members, beyond that in Steps steps, each step's members done together.
// Before each step the window may run and a cancel stops the walk; Work gets
// the members of the step and the position after its last.
MemberWalkResult walkInSteps(const QList<int> &ids, WaitProgress &progress,
                             const std::function<int(const QList<int> &step, int end)> &work, int steps = 100)
{
    // Changed grows only after a step's work returns, so on a cancel it covers exactly the steps
    // that were finished.
    MemberWalkResult result;
    const int n = int(ids.size());
    // Rounds the step size up so that there are never more than the given number of steps. For 250
    // members and 100 steps, (250 + 99) / 100 gives 3 members a step: 83 full steps and a last one
    // with a single member.
    const int size = n <= steps ? 1 : (n + steps - 1) / steps;
    for (int from = 0; from < n; from += size) {
        // Events must be processed before the cancel is tested, since that is when a click on
        // Cancel can arrive. The test comes before the step, so a group of members is never left
        // half done by a cancel.
        progress.processEvents();
        if (progress.cancelled()) {
            result.Cancelled = true;
            break;
        }
        const QList<int> step = ids.mid(from, size);
        const int end = from + int(step.size());
        progress.setPosition(end);
        result.Changed += work(step, end);
    }
    return result;
}

// The last id of each step walkInSteps makes of the ids.
QList<int> lastOfEachStep(const QList<int> &ids, int steps)
{
    // The size must be worked out exactly as in walkInSteps; otherwise the ids picked here are not
    // the ones shown and the progress finds no name for them. For 50 ids and 20 steps the size is
    // 3, so the indexes are 2, 5, 8 and so on up to 47, then 49, where min() keeps the short last
    // step inside the list.
    const int n = int(ids.size());
    const int size = n <= steps ? 1 : (n + steps - 1) / steps;
    QList<int> out;
    for (int from = 0; from < n; from += size)
        out << ids.at(std::min(from + size, n) - 1);
    return out;
}

// The ids without repeats, in their first order.
QList<int> distinctIds(const QList<int> &ids)
{
    // The set answers whether an id was seen, while the list keeps the order that the progress and
    // the steps follow.
    QList<int> out;
    QSet<int> seen;
    for (int id : ids)
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    return out;
}

// Archiving and unarchiving share the walk.
MemberWalkResult changeArchive(db::Transaction &tr, const QList<int> &given, const QString &userId,
                               WaitProgress &progress, bool archive)
{
    // Repeats have to go because the statuses are read once, before the walk: a second copy of an
    // id would still show its old status and be changed and logged again.
    const QList<int> ids = distinctIds(given);
    const int n = int(ids.size());
    const QHash<int, MemberName> names = memberNames(tr, ids);
    progress.setLine(0, archive ? QStringLiteral("De-activating members")
                                : QStringLiteral("Activating %1 members").arg(n));
    progress.setLine(1, QStringLiteral("Please wait...."));
    progress.setRange(n);
    progress.setCancellable(CancelQuestions::Archiving);
    return walkInSteps(ids, progress, [&](const QList<int> &step, int end) {
        // The step is shown under its last member's name, even when that member is then skipped
        // because of the status.
        const MemberName last = names.value(step.last());
        if (archive) {
            progress.setLine(1, QStringLiteral("De-activating ") + last.full());
            progress.setLine(2, QStringLiteral("%1 - %2").arg(end).arg(n));
        } else {
            progress.setLine(1, QStringLiteral("Processing ") + last.full());
            progress.setLine(2, QStringLiteral("%1 of %2").arg(end).arg(n));
        }
        // Keeps the members whose status can change: 1 when archiving, 0 when unarchiving. The
        // contains() test matters for unarchiving, as an id without a PLAYRAW row would otherwise
        // pass with the default status 0.
        QList<int> wanted;
        for (int id : step)
            if (names.contains(id) && names.value(id).RecStatus == (archive ? 1 : 0))
                wanted << id;
        // A step with nobody to change still moves the progress, but it writes no log row and adds
        // nothing to Changed.
        if (wanted.isEmpty())
            return 0;
        if (archive)
            ArchiveMemberList(tr, wanted);
        else
            UnarchiveMemberList(tr, wanted);
        // Logs the same filtered list that was just changed, in the same transaction, so a
        // rollback takes the log rows away together with the change.
        WriteMemberActions(tr, archive ? 3 : 5, wanted, userId);
        return int(wanted.size());
    });
}

// The name returned is used as a column of both MemberSeasons and PLAYRAW, so a new role needs a
// column of that name in both tables. The match official case leaves the switch and takes the
// final return.
QString seasonFlagColumn(SeasonRole role)
{
    switch (role) {
    case SeasonRole::Player:
        return QStringLiteral("Player");
    case SeasonRole::Coach:
        return QStringLiteral("Coach");
    case SeasonRole::MatchOfficial:
        break;
    }
    return QStringLiteral("Umpire");
}

// The role on the members' current season rows (of SeasonID when above 0) and on PLAYRAW.
void markRole(db::Transaction &tr, const QList<int> &ids, const QString &column, int seasonId)
{
    // Marks existing rows only: a member without a current row in the season gets none here. With
    // seasonId 0 the flag is set on the member's current rows of all seasons.
    if (seasonId > 0)
        forIdSlices(
            tr, ids,
            [&](const QString &marks) {
                return QStringLiteral("Update MemberSeasons Set %1='T' where Season_ID=? and Recstatus=1 and "
                                      "Player_ID in (%2)")
                    .arg(column, marks);
            },
            {seasonId});
    else
        forIdSlices(tr, ids, [&](const QString &marks) {
            return QStringLiteral("Update MemberSeasons Set %1='T' where Recstatus=1 and Player_ID in (%2)")
                .arg(column, marks);
        });
}

void setPlayrawFlag(db::Transaction &tr, const QList<int> &ids, const QString &column)
{
    // A column name cannot be bound as a parameter, so it is put into the SQL text. Callers must
    // pass fixed names, never typed text.
    forIdSlices(tr, ids, [&](const QString &marks) {
        return QStringLiteral("Update Playraw Set %1='T' where Player_ID in (%2)").arg(column, marks);
    });
}

void setDetails(db::Transaction &tr, const QList<int> &ids, const QString &assignments)
{
    // The assignments become part of the SQL as they stand, so they must be constant text. Members
    // without a PlayerDetails row are passed over, as nothing is inserted.
    forIdSlices(tr, ids, [&](const QString &marks) {
        return QStringLiteral("Update PlayerDetails Set %1 where Player_ID in (%2)").arg(assignments, marks);
    });
}

// A clubId of 0 or less counts the member's rows of all clubs with that status, which is how
// AssignMembersToClub learns the number of current clubs.
int countClubRows(db::Transaction &tr, int playerId, int clubId, int recStatus)
{
    return clubId > 0 ? db::scalarInt(tr,
                                      QStringLiteral("Select Count(*) from MemberClubs where Player_ID=? and Club_ID=? "
                                                     "and RecStatus=?"),
                                      {playerId, clubId, recStatus})
                      : db::scalarInt(tr, QStringLiteral("Select Count(*) from MemberClubs where Player_ID=? and RecStatus=?"),
                                      {playerId, recStatus});
}

void insertCurrentClub(db::Transaction &tr, int playerId, int clubId)
{
    db::exec(tr, QStringLiteral("Insert into MemberClubs (Player_ID,Club_ID,StartDate,Recstatus) Values(?,?,?,1)"),
             {playerId, clubId, QDate::currentDate()});
}

} // namespace

QString SeasonPickSql()
{
    return QStringLiteral("Select s.Season_ID,s.Seasonname from Seasons s");
}

QString ClubPickSql()
{
    // The where clause lets through only the two statuses the Case names, so the status word is
    // never null and deleted clubs (-1) stay out.
    return QStringLiteral("Select Club_ID,Name,Case Recstatus when 1 then 'Current' when 0 then 'Historical' end "
                          "Status From Clubs where Recstatus in (0,1)");
}

QString PackagePickSql()
{
    // The nulls give the clearing row the same eight columns as a package, as a union requires.
    // That row is selected from IDCtrl, so it appears only if the table has a row, and union folds
    // repeats into one.
    return QStringLiteral("Select MemberTypeID,Description,Fee,Duration,DurationType,StartDate,EndDate,DueDate from "
                          "MemberType where IsActive='T' union Select -1,'***Clear Membership Package***',Null,Null,"
                          "Null,Null,Null,Null from IDCtrl");
}

int ClubRecStatus(db::Connection &conn, int clubId)
{
    return db::scalarInt(conn, QStringLiteral("Select Recstatus from Clubs where Club_ID=?"), {clubId});
}

int UseClearancesSetting(db::Connection &conn)
{
    return db::scalarInt(conn, QStringLiteral("Select UseClearances from IDCtrl"), {});
}

QList<int> MemberIdsOf(const QStringList &texts)
{
    // Spaces around a number are accepted, so " 12 " gives 12, while an empty text, "12.5" or a
    // number too large for int is skipped. Repeats and negative numbers are kept.
    QList<int> ids;
    for (const QString &t : texts) {
        bool ok = false;
        const int id = t.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

int SetMembersFinancial(db::Transaction &tr, const QList<int> &ids, bool financial)
{
    return setFlag(tr, ids, QStringLiteral("IS_ACTIVE"), financial);
}

int SetMembersOnMailingList(db::Transaction &tr, const QList<int> &ids, bool onList)
{
    return setFlag(tr, ids, QStringLiteral("MAILINGLIST"), onList);
}

MemberWalkResult ArchiveMembers(db::Transaction &tr, const QList<int> &ids, const QString &userId,
                                WaitProgress &progress)
{
    return changeArchive(tr, ids, userId, progress, true);
}

MemberWalkResult UnarchiveMembers(db::Transaction &tr, const QList<int> &ids, const QString &userId,
                                  WaitProgress &progress)
{
    return changeArchive(tr, ids, userId, progress, false);
}

QString MemberStatusPhrase(int kind)
{
    switch (kind) {
    case StatusPlayer:
        return QStringLiteral("to player status");
    case StatusMatchOfficial:
        return QStringLiteral("to match official status");
    case StatusOfficial:
        return QStringLiteral("to official status");
    case StatusCoach:
        return QStringLiteral("to coach status");
    case StatusMiscellaneous:
        return QStringLiteral("to miscellaneous status");
    case StatusJunior:
        return QStringLiteral("to junior status");
    case StatusSenior:
        return QStringLiteral("to senior status");
    case StatusVeteran:
        return QStringLiteral("to veteran status");
    default:
        return {};
    }
}

void AddDefaultUmpireDetails(db::Transaction &tr, int playerId)
{
    // Insert with Values cannot carry a condition, so the row is selected from RDB$DATABASE,
    // Firebird's one-row system table, and "not exists" leaves nothing to insert when the member
    // has details. A repeated call therefore adds no second row. The id is bound twice, for the
    // new row and for the test.
    db::exec(tr,
             QStringLiteral("Insert into UmpireDetails (UmpireID,Sunday,Monday,Tuesday,Wednesday,Thursday,Friday,"
                            "Saturday,Umpire_Active,Umpire_OffSeasonActive) "
                            "select ?,'T','T','T','T','T','T','T','T','F' from RDB$DATABASE "
                            "where not exists (select 1 from UmpireDetails u where u.UmpireID=?)"),
             {playerId, playerId});
}

void AssignMemberStatus(db::Transaction &tr, const QList<int> &ids, int kind, int seasonId)
{
    // An unknown kind reaches the default branch before a statement has run, so the exception
    // leaves the data as it was.
    switch (kind) {
    case StatusPlayer:
        markRole(tr, ids, QStringLiteral("Player"), seasonId);
        setPlayrawFlag(tr, ids, QStringLiteral("PLAYER"));
        break;
    case StatusMatchOfficial:
        setPlayrawFlag(tr, ids, QStringLiteral("UMPIRE"));
        markRole(tr, ids, QStringLiteral("Umpire"), seasonId);
        // The umpire details go one by one because each member needs a separate test for an
        // existing row.
        for (int id : ids)
            AddDefaultUmpireDetails(tr, id);
        break;
    case StatusOfficial:
        setPlayrawFlag(tr, ids, QStringLiteral("OFFICIAL"));
        break;
    case StatusCoach:
        setPlayrawFlag(tr, ids, QStringLiteral("COACH"));
        markRole(tr, ids, QStringLiteral("Coach"), seasonId);
        break;
    case StatusMiscellaneous:
        setPlayrawFlag(tr, ids, QStringLiteral("MISC"));
        break;
    case StatusJunior:
        setDetails(tr, ids, QStringLiteral("Junior='T',Senior='F'"));
        break;
    // Junior and Senior exclude each other, so each clears the other flag. Neither touches
    // Veteran, so a veteran made senior keeps both flags.
    case StatusSenior:
        setDetails(tr, ids, QStringLiteral("Junior='F',Senior='T'"));
        break;
    case StatusVeteran:
        setDetails(tr, ids, QStringLiteral("Veteran='T',Senior='F'"));
        break;
    default:
        throw EPYCException(QStringLiteral("Unknown member status %1.").arg(kind));
    }
}

int RegisterMembersInSeason(db::Transaction &tr, const QList<MemberSeasonRow> &rows, int seasonId, SeasonRole role)
{
    const QString column = seasonFlagColumn(role);
    // The role is the same for all rows, so both statements are built once with the column name
    // and only their parameters change in the loop.
    db::Query mark(tr, QStringLiteral("Update MemberSeasons Set %1='T' where MemberSeason_ID=?").arg(column));
    db::Query flag(tr, QStringLiteral("Update Playraw Set %1='T' where Player_ID=?").arg(column));
    int done = 0;
    for (const MemberSeasonRow &row : rows) {
        // A season chosen by the caller wins over the row's own: with seasonId 9 a row of season 7
        // is registered in 9, with seasonId 0 it is registered in 7.
        const int season = seasonId > 0 ? seasonId : row.SeasonID;
        // This has to come before the marking, because its result names the club's and the
        // league's season rows on which the role is set.
        const MemberSeasonResult r = UpdateMemberSeasonRecord(tr, row.PlayerID, row.ClubID, season);
        for (qint32 id : {r.MemberSeasonIDClub, r.MemberSeasonIDLeague}) {
            mark.setParams({id});
            mark.execute();
        }
        flag.setParams({row.PlayerID});
        flag.execute();
        if (role == SeasonRole::MatchOfficial)
            AddDefaultUmpireDetails(tr, row.PlayerID);
        // Counts rows, not members: a member listed with two clubs counts twice.
        ++done;
    }
    return done;
}

void SetPlayerActiveFlags(db::Transaction &tr, const QList<int> &ids, bool active)
{
    // Deactivating changes only PlayerDetails; the PLAYER role on PLAYRAW stays as it was.
    if (active)
        setPlayrawFlag(tr, ids, QStringLiteral("PLAYER"));
    forIdSlices(
        tr, ids,
        [](const QString &marks) {
            return QStringLiteral("Update PlayerDetails Set Player_Active=? where Player_ID in (%1)").arg(marks);
        },
        {active ? QStringLiteral("T") : QStringLiteral("F")});
}

const QList<MemberCaseColumn> &MemberCaseColumns()
{
    // Built on the first call and then shared by reference. Besides feeding the choice of columns
    // it is the list RecaseMemberColumn accepts, so adding an entry also opens that PLAYRAW column
    // to rewriting.
    static const QList<MemberCaseColumn> columns = {
        {QStringLiteral("Surname"), QStringLiteral("SURNAME")},
        {QStringLiteral("First Name"), QStringLiteral("FIRST_NAME")},
        {QStringLiteral("Middle Name"), QStringLiteral("MIDDLENAME")},
        {QStringLiteral("Suburb"), QStringLiteral("SUBURB")},
        {QStringLiteral("Address 1"), QStringLiteral("ADDRESS_1")},
        {QStringLiteral("Address 2"), QStringLiteral("ADDRESS_2")},
        {QStringLiteral("State"), QStringLiteral("STATE")},
    };
    return columns;
}

void RecaseMemberColumn(db::Transaction &tr, const QString &column, LetterCase letterCase, WaitProgress *progress)
{
    // The name goes into the SQL text, so the spelling from the list is used and not the caller's:
    // "surname" is found without regard to case and becomes "SURNAME". A column not in the list
    // leaves known empty and is refused before an update runs.
    QString known;
    for (const MemberCaseColumn &c : MemberCaseColumns())
        if (c.Column.compare(column, Qt::CaseInsensitive) == 0)
            known = c.Column;
    if (known.isEmpty())
        throw EPYCException(QStringLiteral("The letter case of the member column %1 cannot be changed.").arg(column));
    switch (letterCase) {
    case LetterCase::Upper:
        db::exec(tr, QStringLiteral("Update Playraw Set %1=Upper(%1)").arg(known), {});
        break;
    case LetterCase::Lower:
        db::exec(tr, QStringLiteral("Update Playraw Set %1=Lower(%1)").arg(known), {});
        break;
    // Upper and lower case are one statement each and show no progress; only this branch passes
    // the progress on, and it may be null.
    case LetterCase::Title:
        TitleCaseColumn(tr, QStringLiteral("PLAYRAW"), known, QStringLiteral("PLAYER_ID"), progress);
        break;
    }
}

int AssignMembersToClub(db::Transaction &tr, const QList<int> &ids, int clubId, ClubWay way, int seasonId)
{
    const int season = seasonId > 0 ? seasonId : Globals().Idctrl.NewRegSeasonID;
    db::Query playrawClub(tr, QStringLiteral("Update Playraw Set Club_ID=? where Player_ID=?"));
    int changed = 0;
    for (int id : ids) {
        // Inside this switch, continue goes on to the next member without counting him, while
        // break leaves only the switch and reaches ++changed.
        switch (way) {
        case ClubWay::UpdateExisting: {
            // Club 0 asks for the current rows of all clubs. With two or more it is unclear which
            // one to move from, so the member is skipped.
            const int current = countClubRows(tr, id, 0, 1);
            if (current > 1)
                continue;
            if (current == 1) {
                db::Query q(tr, QStringLiteral("Select Club_ID from MemberClubs where Player_ID=? and RecStatus=1"));
                q.setParams({id});
                q.open();
                // Read without an eof test because the count has just shown exactly one current
                // row. The query is closed before that row is changed below.
                const int from = q.asInt(0);
                q.close();
                // A member already in the club has nothing to move, so only his season rows are
                // brought up to date. He still counts as changed.
                if (from != clubId)
                    MoveMemberClub(tr, id, from, clubId, 1);
                else
                    UpdateMemberSeasonRecord(tr, id, clubId, season);
            } else {
                SetMemberClub(tr, id, clubId, 1, season);
                // Fills in today's date only where the current row has no start date, so a date
                // already stored is kept.
                db::exec(tr,
                         QStringLiteral("Update MemberClubs Set StartDate=? where Player_ID=? and Club_ID=? and "
                                        "Recstatus=1 and StartDate is null"),
                         {QDate::currentDate(), id, clubId});
            }
            // Only UpdateExisting makes the club the member's main one on PLAYRAW; the two adding
            // ways leave CLUB_ID alone.
            playrawClub.setParams({clubId, id});
            playrawClub.execute();
            break;
        }
        case ClubWay::AddCurrent:
            // The count is read afresh for each id, so an id given twice finds the row its first
            // pass inserted and is skipped the second time.
            if (countClubRows(tr, id, clubId, 1) > 0)
                continue;
            insertCurrentClub(tr, id, clubId);
            UpdateMemberSeasonRecord(tr, id, clubId, season);
            break;
        case ClubWay::AddHistorical:
            if (countClubRows(tr, id, clubId, 0) > 0)
                continue;
            db::exec(tr, QStringLiteral("Insert into MemberClubs (Player_ID,Club_ID,Recstatus) Values(?,?,0)"), {id, clubId});
            UpdateMemberSeasonRecord(tr, id, clubId, season);
            break;
        }
        ++changed;
    }
    return changed;
}

int ApplyPackageToMembers(db::Transaction &tr, const QList<int> &ids, int packageId)
{
    int done = 0;
    // An id given twice is applied and counted twice, as repeats are not removed here.
    for (int id : ids)
        if (ApplyMemberPackage(tr, id, packageId))
            ++done;
    return done;
}

int SetMembersPackageExpiry(db::Transaction &tr, const QList<int> &ids, const QDate &expiry)
{
    // The old date is not compared, so members who already had this expiry date are counted too.
    return int(forIdSlices(
        tr, ids,
        [](const QString &marks) {
            return QStringLiteral("Update Playraw Set Reg_Until_Date=? where Player_ID in (%1)").arg(marks);
        },
        {expiry}));
}

MemberWalkResult TagMembers(db::Transaction &tr, const QList<int> &given, int tagId, WaitProgress &progress)
{
    // One constant feeds both lastOfEachStep and walkInSteps, because the names read must belong
    // to the members that end each step.
    constexpr int steps = 20;
    const QList<int> ids = distinctIds(given);
    // Only the members the progress names are read by name.
    const QHash<int, MemberName> names = memberNames(tr, lastOfEachStep(ids, steps));
    progress.setLine(0, QStringLiteral("Tagging selected members. Please wait..."));
    progress.setRange(int(ids.size()));
    progress.setCancellable(CancelQuestions::TaggingMembers);
    // Declared outside the walk so that the same run serves all the steps; it must outlive the
    // lambda, which holds it by reference.
    db::OwnRun own(tr);
    return walkInSteps(ids, progress, [&](const QList<int> &step, int) {
        progress.setLine(1, QStringLiteral("Tagging %1").arg(names.value(step.last()).full()));
        AddMemberTags(own.run, step, tagId);
        return int(step.size());
    }, steps);
}

void UntagMembers(db::Transaction &tr, const QList<int> &ids, int tagId)
{
    for (int id : ids)
        RemoveMemberTag(tr, id, 1, tagId);
}

QString TagName(db::Transaction &tr, int tagId)
{
    return CodeName(tr, tagId);
}

QStringList MemberEmailAddresses(db::Transaction &tr, const QList<int> &ids)
{
    // The database returns rows in no fixed order, so the addresses are first kept by id and then
    // listed in the order of ids. An id given twice lists its address twice.
    QHash<int, QString> byId;
    eachIdSlice(
        tr, ids,
        [](const QString &marks) {
            return QStringLiteral("Select Player_ID, Internet from Playraw where Internet is not null and "
                                  "Player_ID in (%1)")
                .arg(marks);
        },
        {},
        [&](db::Query &q) {
            for (q.open(); !q.eof(); q.next())
                byId.insert(q.asInt(0), q.asString(1));
        });
    QStringList out;
    // An unknown id gives an empty text, so it is left out by the same test as an address made
    // only of spaces.
    for (int id : ids)
        if (!byId.value(id).trimmed().isEmpty())
            out << byId.value(id).trimmed();
    return out;
}

void SaveMemberPhoto(db::Transaction &tr, int playerId, const QByteArray &jpeg)
{
    db::exec(tr, QStringLiteral("Update or Insert into PlayerPhoto (Player_ID,Photo,ImageType) values (?,?,4) matching (Player_ID)"),
             {playerId, jpeg});
}

MemberWalkResult DeleteMembers(db::Transaction &tr, const QList<int> &given, const QString &userId,
                               WaitProgress &progress)
{
    const QList<int> ids = distinctIds(given);
    const QHash<int, MemberName> names = memberNames(tr, ids);
    // The PLAYRAW row comes last, after the rows that belong to the member. None of the statements
    // looks at the old status, so members already deleted are written, logged and counted again.
    const QStringList statements = {
        QStringLiteral("Update Clearanc Set RecStatus=-1 where Player_ID=?"),
        QStringLiteral("Update Accreditations Set RecStatus=-1 where PlayerID=?"),
        QStringLiteral("Update Officials Set RecStatus=-1 where PlayerID=?"),
        QStringLiteral("Update Regplay Set RecStatus=-1 where Player_ID=?"),
        QStringLiteral("Update PlayerDetails Set RecStatus=-1 where Player_ID=?"),
        QStringLiteral("Update MemberClubs Set RecStatus=-1 where Player_ID=?"),
        QStringLiteral("Update Playraw Set RecStatus=-1 where Player_ID=?"),
    };
    // The queries are held by pointer so that each stays at its address while the vector grows.
    // Preparing them once before the walk saves preparing seven statements for each member.
    std::vector<std::unique_ptr<db::Query>> queries;
    for (const QString &sql : statements) {
        queries.push_back(std::make_unique<db::Query>(tr, sql));
        queries.back()->prepare();
    }
    progress.setLine(0, QStringLiteral("Deleting member data.. "));
    progress.setRange(int(ids.size()));
    progress.setCancellable(CancelQuestions::MemberDeletion);
    return walkInSteps(ids, progress, [&](const QList<int> &step, int) {
        progress.setLine(0, QStringLiteral("Deleting ") + names.value(step.last()).full());
        // Members form the outer loop, so all seven statements are done for one member before the
        // next begins.
        for (int id : step)
            for (auto &q : queries) {
                q->setParams({id});
                q->run();
            }
        // Logs the whole step after its rows are marked. No cancel is tested between the two, so a
        // cancelled walk leaves no deleted member without a log row.
        WriteMemberActions(tr, 0, step, userId);
        return int(step.size());
    });
}

} // namespace pennant
