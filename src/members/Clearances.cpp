/*
 * Carries a clearance, the transfer of a player between clubs or leagues, from a new row through
 * checks and save rules to its effects on the member, and supplies the queries, filters and notice
 * texts around it. The clearance itself is a DataSet row that the functions read and fill by
 * column name, while related tables are reached through the caller's transaction. NewClearanceRow
 * and TakeClearanceMember fill the row, ClearanceSaveProblem judges it, and
 * ApplyClearanceSaveRules settles status and dates. The approval functions, one for each of three
 * kinds, then change the member tables, relying on those settled columns.
 */
#include "members/Clearances.h"

#include "core/DateHelpers.h"
#include "core/EPYCException.h"
#include "core/KeyAllocation.h"
#include "core/Terminology.h"
#include "core/TextHelpers.h"
#include "mail/MailTransports.h"
#include "members/Archiving.h"
#include "members/MemberClubs.h"
#include "members/MemberRecord.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <QDateTime>
#include <QStringList>

namespace pennant {

namespace {

// A null column comes back as 0, and 0 is also the CStatus the pending queries look for. Where the
// difference matters, callers have to test isNull as well.
int intOf(const db::DataSet &ds, const char *field)
{
    return ds.value(QLatin1String(field)).toInt();
}

QString str(const db::DataSet &ds, const char *field)
{
    return ds.value(QLatin1String(field)).toString();
}

// Null and the empty text both count as not filled in. A text of blanks or a number 0 counts as
// set.
bool isSet(const db::DataSet &ds, const char *field)
{
    const QVariant v = ds.value(QLatin1String(field));
    return !v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

// The member's columns a clearance's personal details go to: clearance
// column, member column.
const char *const DetailColumns[][2] = {
    {"TITLE", "Title"},         {"SURNAME", "Surname"},     {"MIDDLENAME", "MiddleName"},
    {"FIRST_NAME", "First_Name"}, {"DATE_OF_BIRTH", "Date_of_Birth"}, {"SEX", "Sex"},
    {"ADDRESS1", "Address_1"},  {"ADDRESS2", "Address_2"},  {"SUBURB", "Suburb"},
    {"STATE", "State"},         {"POSTCODE", "Postcode"},   {"COUNTRY", "Country"},
    {"TELEPHONE", "Telephone"}, {"MOBILE", "Mobile"},       {"FACSIMILE", "Facsimile"},
    {"PAGER", "Work_Phone"},    {"INTERNET", "Internet"},
};

// There is no test on RecStatus, so an archived member exists too. The approvals depend on this to
// find such members.
bool memberExists(db::Transaction &tr, int playerId)
{
    return db::scalar(tr, QStringLiteral("Select Count(Player_ID) from Playraw where Player_ID=?"), {playerId}).toInt() > 0;
}

// A column name cannot be bound as a parameter, so it is pasted into the SQL. Pass only names
// fixed in the code, never text from a user or a table.
QString idctrlText(db::Transaction &tr, const char *column)
{
    return db::scalarString(tr, QStringLiteral("Select %1 from IDCtrl").arg(QLatin1String(column)));
}

} // namespace

QString ClearanceKindText(int kind, bool withOnline)
{
    switch (kind) {
    case ctInternal: return QStringLiteral("Internal");
    case ctInward: return QStringLiteral("Inward");
    case ctOutward: return QStringLiteral("Outward");
    // Callers that do not ask for the online kind get the same empty text as for an unknown kind.
    case ctOnline: return withOnline ? QStringLiteral("Online") : QString();
    default: return {};
    }
}

// Dates -----------------------------------------------------------------------------

QDate AddWorkingDays(int count, const QDate &date)
{
    // Each counted day moves on by one and then past the weekend, so the result of a count above 0
    // is a weekday. Friday plus 1 gives Monday, Friday plus 3 gives Wednesday, and Saturday plus 1
    // also gives Monday. A count of 0 or less returns the date unchanged, even on a weekend.
    // Public holidays are not considered.
    QDate d = date;
    for (int i = 0; i < count; ++i) {
        d = d.addDays(1);
        while (d.dayOfWeek() >= Qt::Saturday)
            d = d.addDays(1);
    }
    return d;
}

int InternalClearanceTimeLimit(db::Transaction &tr)
{
    return db::scalar(tr, QStringLiteral("Select Internal_Time_Limit from IDCtrl")).toInt();
}

void TransferLeagueTimeLimit(db::Transaction &tr, int leagueId, bool &workingDays, int &limit)
{
    // The outputs are reset before the query, so an unknown league gives 0 calendar days and not
    // whatever the caller's variables held.
    workingDays = false;
    limit = 0;
    db::Query q(tr, QStringLiteral("Select TransferLimit,WorkingDays from TransferLeagues Where ID=:ID"));
    q.setParam(QStringLiteral("ID"), leagueId);
    q.open();
    if (q.eof())
        return;
    limit = q.asInt(0);
    // Working days need an explicit 'T' here. For internal clearances UpdateClearanceTimeLimit
    // takes the opposite default: anything but 'F' means working days.
    workingDays = q.asString(1) == QLatin1String("T");
}

// Pure date arithmetic without database access. An application on a Friday with limit 2 gives the
// following Tuesday in working days and Sunday in calendar days. Without a valid application date
// there is nothing to count from, so the current limit date is returned.
QDate ClearanceTimeLimitDate(int kind, const QDate &application, const QDate &current, int limit, bool workingDays)
{
    if (!application.isValid())
        return current;
    // An internal limit is fixed once it is set; a later change of the application date does not
    // move it.
    if (kind == ctInternal && current.isValid())
        return current;
    // An outward clearance without a positive limit keeps its date or falls back to the
    // application date. An inward one has no such branch: with limit 0 the last line gives the
    // application date itself.
    if (kind == ctOutward && limit <= 0)
        return current.isValid() ? current : application;
    return workingDays ? AddWorkingDays(limit, application) : application.addDays(limit);
}

void UpdateClearanceTimeLimit(db::Transaction &tr, db::DataSet &clearance)
{
    // The null test on CSTATUS is needed because intOf would turn null into 0. Clearances that are
    // decided or have no application date keep the limit date they have.
    if (clearance.isNull(QStringLiteral("CSTATUS")) || intOf(clearance, "CSTATUS") != csPending
        || clearance.isNull(QStringLiteral("APPLICATION_DATE")))
        return;
    const int kind = intOf(clearance, "CTYPE");
    const QDate application = clearance.value(QStringLiteral("APPLICATION_DATE")).toDate();
    const QDate current = clearance.value(QStringLiteral("TIME_LIMIT_DATE")).toDate();
    int limit = 0;
    bool working = false;
    if (kind == ctInternal) {
        // Leaving here spares the two reads of IDCtrl; ClearanceTimeLimitDate would hand the same
        // date back anyway.
        if (current.isValid())
            return;
        limit = InternalClearanceTimeLimit(tr);
        working = idctrlText(tr, "Working") != QLatin1String("F");
    } else if (kind == ctInward || kind == ctOutward) {
        // Without a league there is no limit to look up, so the date stays as it is until TOFROM
        // is filled in.
        if (clearance.isNull(QStringLiteral("TOFROM")))
            return;
        TransferLeagueTimeLimit(tr, intOf(clearance, "TOFROM"), working, limit);
    } else {
        return;
    }
    const QDate date = ClearanceTimeLimitDate(kind, application, current, limit, working);
    // For inward clearances, and outward ones with a positive limit, the date is worked out afresh
    // on each call and replaces a differing one. An equal date causes no write to the row.
    if (date != current)
        clearance.setValue(QStringLiteral("TIME_LIMIT_DATE"), date);
}

void ClearanceDecisionChosen(db::DataSet &clearance, int decision)
{
    // An automatic decision has no deadline, so the date is emptied. The state test keeps a row
    // that is merely being shown from being written to.
    const auto state = clearance.state();
    if (decision == csAutomatic && (state == db::DataSetState::Edit || state == db::DataSetState::Insert))
        clearance.setValue(QStringLiteral("TIME_LIMIT_DATE"), QVariant());
}

// Pending clearances ---------------------------------------------------------------

int PendingClearanceCount(db::Transaction &tr, QString &kindText, int playerId, int exceptId)
{
    // exceptId takes the clearance being worked on out of the count, so that it does not get in
    // its own way.
    const int n = db::scalar(tr,
                             QStringLiteral("Select Count(CStatus) from Clearanc where Player_ID=? and ID<>? and CStatus=0"),
                             {playerId, exceptId})
                      .toInt();
    if (n == 0) {
        kindText = QStringLiteral("None");
        return 0;
    }
    // Several rows can match; the descending order puts the latest application first, and its kind
    // is the one named. This query needs the same conditions as the count above, or the text could
    // describe a clearance that was not counted.
    const QVariant kind = db::scalar(tr,
                                     QStringLiteral("Select CType from Clearanc where Player_ID=? and ID<>? and CStatus=0 "
                                                    "order by Application_Date DESC"),
                                     {playerId, exceptId});
    kindText = ClearanceKindText(kind.toInt());
    return n;
}

// With no other pending clearance the member is accepted silently, with one the user decides, and
// with two or more an exception ends the attempt. False therefore only ever means that the user
// declined.
bool MayTakeClearanceMember(db::Transaction &tr, int playerId, int exceptId)
{
    QString kind;
    const int n = PendingClearanceCount(tr, kind, playerId, exceptId);
    if (n > 1)
        throw EPYCException(ApplyTerminology(
            QStringLiteral("There are already %1 pending clearances for that player.  You must process one before "
                           "creating a new one")
                .arg(n)));
    if (n == 1)
        return ui::dialogs().confirm(ApplyTerminology(
            QStringLiteral("There is already a pending %1 clearance for that player.  Do you wish to add another one?")
                .arg(kind)));
    return true;
}

// Notice methods and the log --------------------------------------------------------

QString TransferMethodOf(db::Transaction &tr, int entityId, int entityType, const QString &locationType,
                         const QString &defaultMethod)
{
    QString table, key;
    // Type 2 is a club and anything else is treated as a league. Location 'E' selects the Transfer
    // tables, other values the Clubs and League tables, whose key columns have the same names.
    if (entityType == 2) {
        table = locationType == QLatin1String("E") ? QStringLiteral("TransferClubs") : QStringLiteral("Clubs");
        key = QStringLiteral("Club_ID");
    } else {
        table = locationType == QLatin1String("E") ? QStringLiteral("TransferLeagues") : QStringLiteral("League");
        key = QStringLiteral("ID");
    }
    // Table and key are pasted in from the fixed names above; the values are bound in the order of
    // the question marks, so type and location precede the id. The join starts at the entity, so a
    // method row whose club or league is gone is not found.
    const QVariant m = db::scalar(tr,
                                  QStringLiteral("Select t.Method from %1 e join TransferMethods t on e.%2=t.EntityID "
                                                 "and t.EntityType=? and t.LocationType=? where e.%2=?")
                                      .arg(table, key),
                                  {entityType, locationType, entityId});
    // A missing row, a null and an empty method all lead to the caller's default.
    return m.isNull() || m.toString().isEmpty() ? defaultMethod : m.toString();
}

void WriteClearanceLog(db::Transaction &tr, int clearanceId, int cstatus, const QString &method,
                       const QString &processed)
{
    const int logId = NextTableID(QStringLiteral("ClearanceLogID"), true).toInt();
    // The time of the action, to the minute.
    const QDateTime now = QDateTime::currentDateTime();
    // The clock is read once, so date and time belong together even around midnight. 14:35:52 is
    // stored as 14:35:00.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    db::exec(tr,
             QStringLiteral("Insert into ClearanceLog (Logid,ClearanceID,CStatus,Method,ProcessTime,Processed) "
                            "Values(?,?,?,?,?,?)"),
             {logId, clearanceId, cstatus, method, minute, processed});
}

void ArchiveClearance(db::Transaction &tr, int id)
{
    db::exec(tr, QStringLiteral("Update Clearanc Set Recstatus=0 where ID=?"), {id});
}

void UnarchiveClearance(db::Transaction &tr, int id)
{
    db::exec(tr, QStringLiteral("Update Clearanc Set RecStatus=1 where ID=?"), {id});
}

void DeleteClearance(db::Transaction &tr, int id)
{
    // The row and its log entries remain in the tables. With -1 it fits neither
    // ArchivedClearancesSelect, which wants 0, nor the list filter, which wants 1.
    db::exec(tr, QStringLiteral("Update Clearanc Set Recstatus=-1 where ID=?"), {id});
}

// Saving ----------------------------------------------------------------------------

QString ClearanceSaveProblem(const db::DataSet &c, bool noClubAllowed)
{
    // The first problem found is returned, so the order of the tests decides what the user reads
    // first. An empty text means that the row may be saved; nothing in the row is changed here.
    const int kind = intOf(c, "CTYPE");
    const bool refused = !c.isNull(QStringLiteral("CSTATUS")) && intOf(c, "CSTATUS") == csRefused;
    const bool destinationChecks = kind == ctInternal || kind == ctInward;
    // noClubAllowed lifts only the ban on club -1. A destination that is null is still refused
    // further down.
    if (destinationChecks && !noClubAllowed && !c.isNull(QStringLiteral("DESTINATION")) && intOf(c, "DESTINATION") == -1)
        return QStringLiteral("You cannot clear a player to the generic unassigned club");
    if (!isSet(c, "FIRST_NAME"))
        return QStringLiteral("Please enter a first name.");
    if (!isSet(c, "SURNAME"))
        return QStringLiteral("Please enter a surname.");
    if (destinationChecks && c.isNull(QStringLiteral("DESTINATION")))
        return ApplyTerminology(QStringLiteral("Please select a destination club."));
    if (kind == ctInternal) {
        // The null test on SOURCE matters because intOf reads null as 0, which must not be
        // mistaken for a club equal to the destination.
        if (intOf(c, "DESTINATION") == intOf(c, "SOURCE") && !c.isNull(QStringLiteral("SOURCE")))
            return QStringLiteral("The source and destination clubs must be different.");
        if (refused && !isSet(c, "REFUSALREASON"))
            return ApplyTerminology(QStringLiteral("If a clearance is refused a reason must be given."));
    }
    if (kind == ctInward && c.isNull(QStringLiteral("TOFROM")))
        return QStringLiteral("You must select the league the player is coming from.");
    if (kind == ctOutward && c.isNull(QStringLiteral("TOFROM")))
        return QStringLiteral("Please select a destination league.");
    if (!isSet(c, "REASON"))
        return ApplyTerminology(QStringLiteral("Please select a reason for this clearance."));
    // Internal clearances have had this test in their own block above; an inward refusal passes
    // without a reason.
    if (kind == ctOutward && refused && !isSet(c, "REFUSALREASON"))
        return ApplyTerminology(QStringLiteral("If a clearance is refused a reason must be given."));
    if (c.isNull(QStringLiteral("APPLICATION_DATE")))
        return ApplyTerminology(QStringLiteral("An application date must be given for this clearance."));
    // An outward approval takes a member out: without one there is nothing to approve.
    if (kind == ctOutward && ClearanceApproves(c) && (c.isNull(QStringLiteral("PLAYER_ID")) || intOf(c, "PLAYER_ID") <= 0))
        return ApplyTerminology(QStringLiteral("Please select the member this clearance is for."));
    return {};
}

void ApplyClearanceSaveRules(db::DataSet &c, bool autoApproved, const QDate &today, const QString &clubName,
                             const QString &leagueName)
{
    const int kind = intOf(c, "CTYPE");
    // An inward clearance is stored as approved, the other kinds as automatic. This overwrites
    // RESULT and CSTATUS and has to come before the status is read below, since the finalisation
    // date depends on it.
    if (autoApproved) {
        c.setValue(QStringLiteral("STATUS"), QStringLiteral("1st Application"));
        if (kind == ctInward) {
            c.setValue(QStringLiteral("RESULT"), QStringLiteral("Approved"));
            c.setValue(QStringLiteral("CSTATUS"), int(csApproved));
        } else {
            c.setValue(QStringLiteral("RESULT"), QStringLiteral("Automatic"));
            c.setValue(QStringLiteral("CSTATUS"), int(csAutomatic));
        }
    }
    const int status = intOf(c, "CSTATUS");
    // This is a range test, so a refusal counts as decided along with approvals if its value lies
    // between the two constants. The null test keeps an unset status out.
    const bool decided = !c.isNull(QStringLiteral("CSTATUS")) && status >= csApproved && status <= csAutomatic;
    // A null member is replaced by a negative number, which ApproveInwardClearance later takes as
    // no existing member because it asks for an id above 0. The -1 written by NewClearanceRow is
    // not null and stays.
    if (kind == ctInward && !decided && c.isNull(QStringLiteral("PLAYER_ID")))
        c.setValue(QStringLiteral("PLAYER_ID"), -99);
    // A finalisation date already present is kept. A clearance approved on the 5th without one
    // gets the 5th for both dates; with the 1st already entered, the last action becomes the 1st
    // as well.
    if (decided && c.isNull(QStringLiteral("FINALISATION_DATE")))
        c.setValue(QStringLiteral("FINALISATION_DATE"), today);
    if (!c.isNull(QStringLiteral("FINALISATION_DATE")))
        c.setValue(QStringLiteral("DATE_OF_LAST_ACTION"), c.value(QStringLiteral("FINALISATION_DATE")));
    // The club and league names describe the outside party: the source for an inward clearance,
    // the destination for an outward one. For an internal one both names passed in are ignored.
    if (kind == ctInward) {
        c.setValue(QStringLiteral("SOURCECLUBNAME"), clubName);
        c.setValue(QStringLiteral("SOURCELEAGUENAME"), leagueName);
    } else if (kind == ctOutward) {
        c.setValue(QStringLiteral("DESTINATIONCLUBNAME"), clubName);
        c.setValue(QStringLiteral("DESTINATIONLEAGUENAME"), leagueName);
    }
    c.setValue(QStringLiteral("SUPERSEDED"), QStringLiteral("F"));
}

bool ClearanceApproves(const db::DataSet &c)
{
    // Both ways of approving count, by decision or automatically. A refusal and a null status do
    // not.
    const int s = intOf(c, "CSTATUS");
    return !c.isNull(QStringLiteral("CSTATUS")) && (s == csApproved || s == csAutomatic);
}

bool ClearanceApprovalIsRepeat(const db::DataSet &c, const QDate &today)
{
    const QDate fin = c.value(QStringLiteral("FINALISATION_DATE")).toDate();
    // This comes before the insert test on purpose: a new row entered with yesterday's
    // finalisation date is treated as historical too. A date of today does not count as earlier.
    if (fin.isValid() && fin < today)
        return true;
    if (c.state() == db::DataSetState::Insert)
        return false;
    // For an existing row the status before the current edit decides. Going from pending to
    // approved is a first approval; saving an approved row again is a repeat.
    const QVariant old = c.oldValue(QStringLiteral("CSTATUS"));
    return !old.isNull() && (old.toInt() == csApproved || old.toInt() == csAutomatic);
}

QString PreviouslyProcessedQuestion()
{
    return QStringLiteral("This clearance may have been previously processed or may be historical. Do you wish to "
                          "perform the processing associated with this clearance?");
}

// Approvals -------------------------------------------------------------------------

void CopyClearanceDetailsToMember(db::Transaction &tr, const db::DataSet &c, int playerId)
{
    // The assignments and their values grow in step, so the nth question mark meets the nth value.
    // The player id is added last because its marker stands in the where clause.
    QStringList sets;
    QVariantList params;
    for (const auto &col : DetailColumns) {
        // Empty clearance fields are passed over, so a gap in the clearance never wipes out what
        // the member record already holds.
        if (!isSet(c, col[0]))
            continue;
        sets << QStringLiteral("%1=?").arg(QLatin1String(col[1]));
        params << c.value(QLatin1String(col[0]));
    }
    // With no column to set, the statement would have an empty set list and fail.
    if (sets.isEmpty())
        return;
    params << playerId;
    db::exec(tr, QStringLiteral("Update Playraw set %1 where Player_ID=?").arg(sets.join(QLatin1Char(','))), params);
}

void ApproveInternalClearance(db::Transaction &tr, const db::DataSet &c)
{
    const int pid = intOf(c, "PLAYER_ID");
    // INARCHIVE records how the member stood when chosen, so the current RecStatus is checked as
    // well. A member who has been unarchived since then is not processed a second time.
    if (str(c, "INARCHIVE") == QLatin1String("T")
        && db::scalar(tr, QStringLiteral("Select RecStatus from Playraw where Player_ID=?"), {pid}) == QVariant(0))
        UnarchiveMember(tr, pid);
    // A member who no longer exists ends the approval quietly, with no update and no error for the
    // caller.
    if (!memberExists(tr, pid))
        return;
    const int source = intOf(c, "SOURCE");
    const int destination = intOf(c, "DESTINATION");
    MoveMemberClub(tr, pid, source, destination, 1);
    // The member's own club is what the member list, the contact list and the reports show.
    db::exec(tr, QStringLiteral("Update Playraw set Is_Active='T',Club_ID=? where Player_ID=?"), {destination, pid});
    // Only registrations with teams of the club being left become inactive; those with teams of
    // other clubs stay as they are.
    db::exec(tr,
             QStringLiteral("Update Regplay Set Is_Active='F' where Player_ID=? and Team_ID in "
                            "(Select Team_ID from Teams where Club_ID=?)"),
             {pid, source});
    CopyClearanceDetailsToMember(tr, c, pid);
}

int ApproveInwardClearance(db::Transaction &tr, db::DataSet &c, const QDate &today)
{
    int pid = intOf(c, "PLAYER_ID");
    // The positive id test excludes the placeholders for an unknown member, and the lookup
    // excludes an id whose record has gone. In both cases a new member is created.
    const bool existing = !c.isNull(QStringLiteral("PLAYER_ID")) && pid > 0 && memberExists(tr, pid);
    if (!existing) {
        pid = NextTableID(QStringLiteral("Players"), true).toInt();
        const QDate fin = c.value(QStringLiteral("FINALISATION_DATE")).toDate();
        // The row starts with just the names, the flags and a first registration date, null if the
        // clearance has no finalisation date. The remaining details follow through
        // CopyClearanceDetailsToMember, which updates an existing row and therefore needs this
        // insert first.
        db::exec(tr,
                 QStringLiteral("Insert into Playraw (Player_ID,First_Name,Surname,First_Registered,Coach,Umpire,Official,"
                                "Misc,LifeMember,RecStatus) values (?,?,?,?,'F','F','F','F','F',1)"),
                 {pid, c.value(QStringLiteral("FIRST_NAME")), c.value(QStringLiteral("SURNAME")),
                  fin.isValid() ? QVariant(fin) : QVariant()});
        // The new id goes back into the clearance, so the caller's row must be writable and be
        // saved afterwards. Without it a repeated approval would create the member again.
        c.setValue(QStringLiteral("PLAYER_ID"), pid);
    }
    // The member is stored before its club is set.
    CopyClearanceDetailsToMember(tr, c, pid);
    // This runs for new and existing members alike. RecStatus=1 brings back an archived member, so
    // no separate call to UnarchiveMember is needed here.
    db::exec(tr,
             QStringLiteral("Update Playraw set Is_Active='T',Player='T',MAI='P',NonPlaying='F',UploadToWeb='T',"
                            "Deceased='F',On_Permit='F',RecStatus=1 where Player_ID=?"),
             {pid});
    SetMemberClub(tr, pid, intOf(c, "DESTINATION"), 1, 0);
    db::exec(tr, QStringLiteral("Update Playraw set Club_ID=? where Player_ID=?"), {c.value(QStringLiteral("DESTINATION")), pid});
    // The details row is added only when none exists, so an existing member keeps the age flags
    // already stored. ClearanceMemberSelect uses an inner join on this table and would not list a
    // member without such a row.
    if (db::scalar(tr, QStringLiteral("Select Count(Player_ID) from PlayerDetails where Player_ID=?"), {pid}).toInt() == 0) {
        const QDate dob = c.value(QStringLiteral("DATE_OF_BIRTH")).toDate();
        AgeLevelFlags flags = NewPlayerDetailsAgeFlags(dob, ReadJuniorRule(tr));
        // With no valid birth date no age can be worked out, so the member is entered as senior.
        if (!dob.isValid())
            flags.Senior = QStringLiteral("T");
        db::exec(tr,
                 QStringLiteral("Insert into PlayerDetails (Player_ID,Player_Active,Off_Season_Active,Junior,Senior,Veteran,"
                                "Recstatus) Values(?,'T','T',?,?,'F',1)"),
                 {pid, flags.Junior, flags.Senior});
    }
    Q_UNUSED(today);
    return pid;
}

void ApproveOutwardClearance(db::Transaction &tr, const db::DataSet &c)
{
    const int pid = intOf(c, "PLAYER_ID");
    if (!memberExists(tr, pid))
        return;
    // Sets the member's RecStatus to 0 and makes every registration inactive, not just those with
    // the source club.
    ArchiveMember(tr, pid);
    // Only the link to the source club becomes historical; links to other clubs keep their status.
    db::exec(tr, QStringLiteral("Update MemberClubs Set Recstatus=0 where Player_ID=? and Club_ID=?"),
             {pid, c.value(QStringLiteral("SOURCE"))});
    // The member's own active flag is separate from RecStatus and is not touched by ArchiveMember.
    db::exec(tr, QStringLiteral("Update Playraw set Is_Active='F' where Player_ID=?"), {pid});
}

// Appeals ----------------------------------------------------------------------------

bool CopyClearanceForAppeal(db::Transaction &tr, int refusedId, db::DataSet &appeal, const QDate &today)
{
    // The refused clearance is read afresh from the table and only the listed columns are taken
    // over. If it is not found, false is returned and the appeal row has not been touched.
    db::Query q(tr, QStringLiteral("Select * from Clearanc where ID=?"));
    q.setParams({refusedId});
    q.open();
    if (q.eof())
        return false;
    static const char *const copied[] = {"PLAYER_ID", "TITLE",    "SURNAME",   "FIRST_NAME", "DATE_OF_BIRTH",
                                         "SEX",       "ADDRESS1", "ADDRESS2",  "SUBURB",     "STATE",
                                         "POSTCODE",  "COUNTRY",  "TELEPHONE", "MOBILE",     "FACSIMILE",
                                         "PAGER",     "INTERNET", "SOURCE",    "DESTINATION", "TOFROM",
                                         "TOFROMCLUB", "REASON",  "REASONEXP"};
    // Each name must exist in both rows because one name serves for reading and writing. CTYPE and
    // CSTATUS are not in the list, so the appeal keeps its own.
    for (const char *f : copied)
        appeal.setValue(QLatin1String(f), q.asVariant(QLatin1String(f)));
    appeal.setValue(QStringLiteral("STATUS"), QStringLiteral("1st Appeal"));
    appeal.setValue(QStringLiteral("APPLICATION_DATE"), today);
    appeal.setValue(QStringLiteral("FINALISATION_DATE"), today);
    return true;
}

// The windows' lists ---------------------------------------------------------------

namespace {

// Turns a text into an SQL string literal. Wording from the terminology may contain an apostrophe,
// which would end the literal early; "Player's" becomes 'Player''s'.
QString quoted(const QString &t)
{
    QString q = t;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

} // namespace

// A member linked to two clubs appears twice, once for each club. Inward clearances also offer
// historical links and mark the club name accordingly; the other kinds see current links only. The
// result columns bear the names that TakeClearanceMember looks up, so renaming one here affects
// what is copied there.
QString ClearanceMemberSelect(int kind, bool inactiveOnly)
{
    const bool inward = kind == ctInward;
    const QString clubName =
        inward ? QStringLiteral("Case m.Recstatus when 1 then c.Name||%1 when 0 then c.Name||%2 end as ClubName")
                     .arg(quoted(QStringLiteral(" (") + ApplyTerminology(QStringLiteral("Current")) + QLatin1Char(')')),
                          quoted(QStringLiteral(" (") + ApplyTerminology(QStringLiteral("Historical"))
                                 + QLatin1Char(')')))
               : QStringLiteral("c.Name as ClubName");
    // The values are filled in by a single arg call with several arguments, which replaces the
    // markers in one pass. Chained calls could mistake a percent sign and digit inside an inserted
    // text for a marker.
    return QStringLiteral("Select p.Surname,p.First_Name,p.Date_of_Birth,d.Last_Recd_Game,\n"
                          "p.Player_ID,p.Title,p.Address_1,p.Address_2,p.Suburb,\n"
                          "p.State,p.PostCode,p.Country,p.Telephone,p.Mobile,p.Facsimile,\n"
                          "p.Pager,p.Work_Phone,p.Internet,p.Sex,p.MiddleName,m.Club_ID,"
                          "p.Surname||', '||p.First_Name as FullName,\n"
                          "%1,p.UpperSurname,p.UpperFirst_Name,\n"
                          "Case p.RecStatus when 0 then %2 when 1 then %3 end Status,p.RecStatus\n"
                          "from Playraw p\n"
                          "join Playerdetails d on d.Player_ID=p.Player_ID\n"
                          "join MemberClubs m on p.Player_ID=m.Player_ID and m.RecStatus in (%4)\n"
                          "join Clubs c on m.Club_ID=c.Club_ID and c.Recstatus in (0,1)\n"
                          "where p.RecStatus %5\n"
                          "order by p.UpperSurname,p.UpperFirst_Name")
        .arg(clubName, quoted(ApplyTerminology(QStringLiteral("Record Inactive"))),
             quoted(ApplyTerminology(QStringLiteral("Record Active"))),
             inward ? QStringLiteral("0,1") : QStringLiteral("1"),
             inward && inactiveOnly ? QStringLiteral("=0") : QStringLiteral("in (0,1)"));
}

// The order works by column position: 4 is Recstatus, so current clubs come first, and 3 is the
// plain name without its mark. Inserting a column ahead of these shifts the sort. The marker
// LeagueID exists only with oneLeague, so bind it only then. Clubs without a notice method stay in
// the list with a null Method.
QString ClearanceClubSelect(bool oneLeague)
{
    return QStringLiteral("Select c.Club_ID,Case c.Recstatus when 1 then c.Name||%1 when 0 then c.Name||%2 end as "
                          "ClubName,c.Name,c.Recstatus,t.Method from Clubs c\n"
                          "left outer join TransferMethods t on c.Club_ID=t.EntityID  and t.EntityType=2 and "
                          "t.LocationType='I'\n"
                          "where c.Recstatus in (0,1)%3\n"
                          "order by 4 DESC,3 ASC")
        .arg(quoted(QStringLiteral(" (") + ApplyTerminology(QStringLiteral("Current")) + QLatin1Char(')')),
             quoted(QStringLiteral(" (") + ApplyTerminology(QStringLiteral("Historical")) + QLatin1Char(')')),
             oneLeague ? QStringLiteral(" and c.League_ID=:LeagueID") : QString());
}

QString ClearanceRecordSelect()
{
    return QStringLiteral("Select * from Clearanc\nWhere ID=:ID");
}

// The second select yields one row per league, which Union reduces to a single one; an empty
// League table gives no such row at all. In id order the row comes first through its 0, as long as
// the real ids are positive.
QString ClearanceLeagueChoicesSelect(bool byName)
{
    // The leading blank sorts the row first by name.
    return byName ? QStringLiteral("Select ID,Name from League\nUnion\n"
                                   "Select 0,Cast(' All Leagues' as Varchar(50)) from League\nOrder by 2")
                  : QStringLiteral("Select ID,Name from League\nUnion\n"
                                   "Select 0,Cast('All Leagues' as Varchar(50)) from League\norder by 1");
}

QString TransferLeaguesSelect()
{
    return QStringLiteral("Select * from TransferLeagues t1\nwhere t1.Sport=:SportID\norder by Name");
}

QString TransferLeagueChoicesSelect()
{
    return QStringLiteral("Select ID,Name from TransferLeagues");
}

// The marker ID is present only with oneLeague, so the caller may bind it only in that case.
QString TransferClubsSelect(bool oneLeague)
{
    return oneLeague ? QStringLiteral("Select t.Club_ID,t.Name from TransferClubs t\nwhere t.League_ID=:ID\norder by t.Name")
                     : QStringLiteral("Select t.Club_ID,t.Name from TransferClubs t\norder by t.Name");
}

QString ClubChoicesSelect()
{
    return QStringLiteral("Select Club_ID,Name from Clubs");
}

QString ArchivedClearancesSelect()
{
    // Builds the branches of the SQL Case from the status constants, so the wording stays that of
    // ClearanceStatusText. The loop expects the statuses to run without gaps from pending to
    // automatic.
    QStringList decisions;
    for (int s = csPending; s <= csAutomatic; ++s)
        decisions << QStringLiteral("when %1 then %2").arg(s).arg(quoted(ClearanceStatusText(s)));
    // The outer joins keep clearances whose source or destination is not in Clubs; the name is
    // then null. Inner joins would drop such rows.
    return QStringLiteral("Select c.ID,c.Surname,c.First_Name,Case c.CStatus %1 end CResult,"
                          "c.Application_Date,c.Finalisation_Date,c2.Name as SourceClub,"
                          "c3.Name as DestinationClub from Clearanc c "
                          "left outer join Clubs c2 on c.Source=c2.Club_ID "
                          "left outer join Clubs c3 on c.Destination=c3.Club_ID where c.RecStatus=0")
        .arg(decisions.join(QLatin1Char(' ')));
}

QString ClearanceClubName(db::Transaction &tr, const QVariant &clubId)
{
    return db::scalarString(tr,
                            QStringLiteral("Select c.Name from Clubs c where c.Recstatus in (0,1) and c.Club_ID=?"),
                            {clubId});
}

QString ClearanceLogSelect()
{
    // Same construction as in ArchivedClearancesSelect, with the terminology applied to each text
    // before it is quoted. Quoting has to come last, so that an apostrophe brought in by the
    // terminology is doubled too.
    QStringList decisions;
    for (int s = csPending; s <= csAutomatic; ++s)
        decisions << QStringLiteral("when %1 then %2").arg(s).arg(quoted(ApplyTerminology(ClearanceStatusText(s))));
    // The codes 'E' and 'F' are those WriteClearanceLog receives as the method. A null method also
    // ends in the else branch, because an SQL Case never matches null with a when value.
    return QStringLiteral("Select LogID,ClearanceID,Method,Case CStatus %1 end CResult,ProcessTime,Processed,\n"
                          "Case Method when 'E' then %2 when 'F' then %3 else %4 end ProcessMethod\n"
                          "from ClearanceLog \nwhere ClearanceID=:ID\norder by LogID")
        .arg(decisions.join(QLatin1Char(' ')), quoted(ApplyTerminology(QStringLiteral("Email"))),
             quoted(ApplyTerminology(QStringLiteral("Fax"))), quoted(ApplyTerminology(QStringLiteral("Unknown"))));
}

// Club and league filters exclude each other, so setting one clears the other. Mode 0 removes
// both.
void ClearanceListFilter::SetClubFilter(int mode, int clubId)
{
    ClubMode = mode;
    ClubID = clubId;
    LeagueID = 0;
}

void ClearanceListFilter::SetLeagueFilter(int leagueId)
{
    LeagueID = leagueId;
    ClubMode = 0;
    ClubID = 0;
}

QString ClearanceListFilter::Conditions() const
{
    // There is a condition on the kind in every case, so the later parts can each begin with "
    // and". A type outside the known range means every kind.
    QString w = TypeFilter >= ctInternal && TypeFilter <= ctOnline ? QStringLiteral("c.CType=%1").arg(TypeFilter)
                                                                   : QStringLiteral("c.CType>=0");
    static const char *const status[] = {"", " and c.CStatus=0", " and c.CStatus in (1,3)", " and c.CStatus=2"};
    // The index is checked before the array is used; 0 and values out of range add no status
    // condition.
    if (StatusIndex > 0 && StatusIndex < 4)
        w += QLatin1String(status[StatusIndex]);
    if (YearOn)
        w += QStringLiteral(" and c.ClearanceYear=:Year");
    switch (ClubMode) {
    case 1: w += QStringLiteral(" and (c.Source=:ClubID)"); break;
    case 2: w += QStringLiteral(" and (c.Destination=:ClubID)"); break;
    case 3: w += QStringLiteral(" and (c.Source=:ClubID or c.Destination=:ClubID)"); break;
    default: break;
    }
    if (LeagueID != 0)
        w += QStringLiteral(" and (c.ToFrom=:LeagueID)");
    // With no type, status index 2, a year and club mode 1 the result is: c.CType>=0 and c.CStatus
    // in (1,3) and c.ClearanceYear=:Year and (c.Source=:ClubID) and c.RecStatus=1.
    return w + QStringLiteral(" and c.RecStatus=1");
}

// The tests mirror those in Conditions, so a parameter is set exactly when its marker was written.
// Change both together. In mode 3 the marker occurs twice, but one binding by name is made for it.
void ClearanceListFilter::BindTo(db::DataSet &list) const
{
    if (YearOn)
        list.setParam(QStringLiteral("Year"), Year);
    if (ClubMode >= 1 && ClubMode <= 3)
        list.setParam(QStringLiteral("ClubID"), ClubID);
    if (LeagueID != 0)
        list.setParam(QStringLiteral("LeagueID"), LeagueID);
}

// The report takes no bound parameters, so the numbers are written into the text. The parts are
// collected first and joined afterwards, which leaves no stray "and" and gives an empty text when
// no filter is on. Club mode 3 uses its marker twice, and arg fills both places.
QString ClearanceListFilter::ReportSelection() const
{
    QStringList parts;
    static const char *const status[] = {"", "{Clearanc.CStatus}=0", "{Clearanc.CStatus}in (1,3)",
                                         "{Clearanc.CStatus}=2"};
    if (StatusIndex > 0 && StatusIndex < 4)
        parts << QLatin1String(status[StatusIndex]);
    // The same year as the list: the clearance's own year.
    if (YearOn)
        parts << QStringLiteral("{Clearanc.ClearanceYear}=%1").arg(Year);
    if (TypeFilter >= ctInternal && TypeFilter <= ctOnline)
        parts << QStringLiteral("{Clearanc.CType}=%1").arg(TypeFilter);
    switch (ClubMode) {
    case 1: parts << QStringLiteral("({Clearanc.Source}=%1)").arg(ClubID); break;
    case 2: parts << QStringLiteral("({Clearanc.Destination}=%1)").arg(ClubID); break;
    case 3: parts << QStringLiteral("({Clearanc.Destination}=%1 or {Clearanc.Source}=%1)").arg(ClubID); break;
    default: break;
    }
    if (LeagueID != 0)
        parts << QStringLiteral("{Clearanc.ToFrom}=%1").arg(LeagueID);
    return parts.join(QStringLiteral(" and "));
}

void NewClearanceRow(db::DataSet &c, int id, int kind, bool autoApproved, const QDate &today)
{
    // The row must be appended before the first value is set, or the values would go into
    // whichever row was current.
    c.append();
    c.setValue(QStringLiteral("ID"), id);
    c.setValue(QStringLiteral("CLEARANCE_TYPE"), ApplyTerminology(ClearanceKindText(kind)));
    c.setValue(QStringLiteral("CTYPE"), kind);
    c.setValue(QStringLiteral("APPLICATION_DATE"), today);
    c.setValue(QStringLiteral("SUPERSEDED"), QStringLiteral("F"));
    c.setValue(QStringLiteral("INARCHIVE"), QStringLiteral("F"));
    c.setValue(QStringLiteral("RECSTATUS"), 1);
    // Stands for no member chosen yet. If it is still there at approval, ApproveInwardClearance
    // creates a new member.
    if (kind == ctInward)
        c.setValue(QStringLiteral("PLAYER_ID"), -1);
    // An internal clearance starts as pending even with automatic approval; TakeClearanceMember
    // makes it automatic once a member has been chosen.
    const bool automatic = autoApproved && kind != ctInternal;
    c.setValue(QStringLiteral("RESULT"), automatic ? QStringLiteral("Automatic") : QStringLiteral("Pending"));
    c.setValue(QStringLiteral("CSTATUS"), automatic ? int(csAutomatic) : int(csPending));
}

void TakeClearanceMember(db::DataSet &c, const db::DataSet &m, bool autoApproved, const QDate &today)
{
    const int kind = intOf(c, "CTYPE");
    // For an inward clearance, details may already be in the row, so empty member fields leave
    // them alone. For other kinds the empty value is written, so these fields keep nothing of a
    // member chosen earlier.
    const bool keepWhenEmpty = kind == ctInward;
    // Each pair gives the member column first and the clearance column second, the reverse of
    // DetailColumns. The work phone travels in PAGER, and CopyClearanceDetailsToMember puts it
    // back into Work_Phone.
    static const char *const fields[][2] = {
        {"PLAYER_ID", "PLAYER_ID"}, {"TITLE", "TITLE"},       {"SURNAME", "SURNAME"},     {"MIDDLENAME", "MIDDLENAME"},
        {"FIRST_NAME", "FIRST_NAME"}, {"SEX", "SEX"},         {"ADDRESS_1", "ADDRESS1"},  {"ADDRESS_2", "ADDRESS2"},
        {"SUBURB", "SUBURB"},       {"STATE", "STATE"},       {"POSTCODE", "POSTCODE"},   {"COUNTRY", "COUNTRY"},
        {"TELEPHONE", "TELEPHONE"}, {"MOBILE", "MOBILE"},     {"FACSIMILE", "FACSIMILE"}, {"INTERNET", "INTERNET"},
        {"WORK_PHONE", "PAGER"},
    };
    for (const auto &f : fields) {
        const QVariant v = m.value(QLatin1String(f[0]));
        const bool empty = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        if (empty && keepWhenEmpty)
            continue;
        c.setValue(QLatin1String(f[1]), empty ? QVariant() : v);
    }
    // An empty birth date overwrites the one in the row only for an internal clearance.
    if (!m.isNull(QStringLiteral("DATE_OF_BIRTH")) || kind == ctInternal)
        c.setValue(QStringLiteral("DATE_OF_BIRTH"), m.value(QStringLiteral("DATE_OF_BIRTH")));
    c.setValue(QStringLiteral("APPLICATION_DATE"), today);
    const bool inactive = m.value(QStringLiteral("RECSTATUS")).toInt() != 1;
    // ApproveInternalClearance reads this mark to decide whether to unarchive the member. Inward
    // clearances always get 'F', since their approval sets RecStatus to 1 without asking.
    c.setValue(QStringLiteral("INARCHIVE"), kind != ctInward && inactive ? QStringLiteral("T") : QStringLiteral("F"));
    if (autoApproved) {
        c.setValue(QStringLiteral("FINALISATION_DATE"), today);
        // Only the internal kind needs its status set here, as NewClearanceRow left it pending.
        // The others received theirs when the row was created.
        if (kind == ctInternal) {
            c.setValue(QStringLiteral("RESULT"), QStringLiteral("Automatic"));
            c.setValue(QStringLiteral("CSTATUS"), int(csAutomatic));
        }
    }
    // The source of an inward clearance lies outside, so the member's club here must not be
    // entered as the source.
    if (kind != ctInward && !m.isNull(QStringLiteral("CLUB_ID")))
        c.setValue(QStringLiteral("SOURCE"), m.value(QStringLiteral("CLUB_ID")));
}

// Notices ---------------------------------------------------------------------------

QString ClearanceNotificationText(db::Transaction &tr, const db::DataSet &c)
{
    // The notice is gathered as a list of lines. Pieces joined with plus share a line, while each
    // further shift operator starts a new one, and an empty QString makes a blank line. The
    // database is only read.
    const QString tab = QStringLiteral("\t");
    const QString organisation = idctrlText(tr, "Registration_Name");
    const QString line75(75, QLatin1Char('-'));
    auto date = [&](const char *f) { return DisplayDate(c.value(QLatin1String(f)).toDate()); };
    auto clubName = [&](const char *f) {
        return db::scalarString(tr, QStringLiteral("Select Name From Clubs where Club_ID=?"), {c.value(QLatin1String(f))});
    };
    auto leagueName = [&] {
        return db::scalarString(tr, QStringLiteral("Select Name From TransferLeagues where ID=?"), {c.value(QStringLiteral("TOFROM"))});
    };
    auto transferClubName = [&] {
        return db::scalarString(tr, QStringLiteral("Select Name From TransferClubs where Club_ID=?"),
                    {c.value(QStringLiteral("TOFROMCLUB"))});
    };
    auto explanation = [&](const char *f) {
        const QString t = str(c, f);
        return t.trimmed().isEmpty() ? QStringLiteral("None Provided") : t;
    };

    const int status = intOf(c, "CSTATUS");
    const int kind = intOf(c, "CTYPE");
    QStringList l;
    l << organisation << QString(80, QLatin1Char('-'));
    l << QStringLiteral("Player Name :") + tab + str(c, "FIRST_NAME") + QLatin1Char(' ') + str(c, "MIDDLENAME")
             + QLatin1Char(' ') + str(c, "SURNAME");
    const int pid = intOf(c, "PLAYER_ID");
    // Placeholder ids below 1 have no member record, so no lookup is made. The line is also left
    // out when the member has no national id.
    if (pid >= 1) {
        const QString nationalId = db::scalarString(tr, QStringLiteral("Select NationalID from Playraw where Player_ID=?"), {pid});
        if (!nationalId.isEmpty())
            l << QStringLiteral("National ID:    ") + tab + nationalId;
    }
    l << QStringLiteral("Player's D.O.B:") + tab + date("DATE_OF_BIRTH") + tab + QStringLiteral("Gender:") + tab
             + str(c, "SEX");
    l << QStringLiteral("Address:        ") + tab + str(c, "ADDRESS1") + QLatin1Char(' ') + str(c, "SUBURB")
             + QLatin1Char(' ') + str(c, "POSTCODE");
    l << QStringLiteral("State:          ") + tab + str(c, "STATE");
    l << QStringLiteral("Home Phone:     ") + tab + str(c, "TELEPHONE") + tab + QStringLiteral("Mobile: ")
             + str(c, "MOBILE");
    l << QStringLiteral("Email:          ") + tab + str(c, "INTERNET");
    l << line75;
    l << ApplyTerminology(QStringLiteral("Clearance Status:") + tab + ClearanceStatusText(status));
    l << QStringLiteral("Application Date:") + tab + date("APPLICATION_DATE");
    // A pending clearance shows its deadline; any other status shows the date on which it was
    // finalised.
    if (status != csPending)
        l << QStringLiteral("Finalisation Date :") + tab + date("FINALISATION_DATE");
    else
        l << QStringLiteral("Time Limit Date :") + tab + date("TIME_LIMIT_DATE");
    if (status == csRefused) {
        l << QStringLiteral("Reason for Refusal : ") + str(c, "REFUSALREASON");
        l << QString() << QStringLiteral("Further Explanation:") << explanation("REFUSALEXP");
    }
    l << line75;
    l << ApplyTerminology(QStringLiteral("Clearance Details"));
    // The organisation's own name stands for the league on the home side: from for outward, to for
    // inward, both for internal. The outside league and club come from TOFROM and TOFROMCLUB
    // through the Transfer tables. Other kinds get the heading with nothing beneath it.
    switch (kind) {
    case ctOutward:
        l << QStringLiteral("League From:") + tab + organisation;
        l << QStringLiteral("Club From:  ") + tab + clubName("SOURCE") << QString();
        l << QStringLiteral("League To:  ") + tab + leagueName();
        l << QStringLiteral("Club To:    ") + tab + transferClubName() << QString();
        break;
    case ctInward:
        l << QStringLiteral("League From:") + tab + leagueName();
        l << QStringLiteral("Club From:") + tab + transferClubName() << QString();
        l << QStringLiteral("League To:") + tab + organisation;
        l << QStringLiteral("Club To:") + tab + tab + clubName("DESTINATION") << QString();
        break;
    case ctInternal:
        l << QString();
        l << QStringLiteral("League From:") + tab + organisation;
        l << QStringLiteral("Club From:  ") + tab + clubName("SOURCE") << QString();
        l << QStringLiteral("League To:  ") + tab + organisation;
        l << QStringLiteral("Club To:    ") + tab + clubName("DESTINATION") << QString();
        break;
    default:
        break;
    }
    // A refused clearance has already shown the reason for its refusal above, so the reason for
    // the application is left out.
    if (status != csRefused) {
        l << QStringLiteral("Reason:*") + tab + str(c, "REASON");
        l << QString() << QStringLiteral("Further Explanation:") << explanation("REASONEXP");
    }
    l << QString() << line75;
    if (status != csAutomatic) {
        // The instructions of the clearance's kind.
        static const char *const instructions[] = {"InternalClearanceInstruct", "InwardClearanceInstructio",
                                                   "OutwardClearanceInst"};
        // The kind is the index into the array, so the names must stay in the order internal,
        // inward, outward. The range test keeps the online kind from reading past the end.
        if (kind >= ctInternal && kind <= ctOutward)
            l << QStringLiteral("Instructions:") + idctrlText(tr, instructions[kind]);
        l << QString() << line75;
    }
    l << QString() << QStringLiteral("Footnote..")
      << QStringLiteral("The reason given is a summary of reasons provided, it may not be word for word.");
    // Every line ends with a carriage return and line feed, the last one too.
    QString out;
    for (const QString &s : l)
        out += s + QStringLiteral("\r\n");
    return out;
}

QString ClearanceCCAddress(db::Transaction &tr)
{
    // A failed read gives the same result as no copy address, so a database error here does not
    // stop the notice from being sent.
    try {
        db::Query q(tr, QStringLiteral("Select CCEmail, AssociationEmail from IDCtrl"));
        q.open();
        // Only an explicit 'F' switches the copy off; a null or any other value leaves it on.
        if (q.eof() || q.asString(0) == QLatin1String("F"))
            return {};
        return q.asString(1);
    } catch (const db::DbError &) {
        return {};
    }
}

QString ClearanceEmailSubject(db::Transaction &tr, const db::DataSet &c)
{
    return ApplyTerminology(QStringLiteral("Clearance Form")) + QStringLiteral(" - ") + idctrlText(tr, "Registration_Name")
           + QStringLiteral(" (") + str(c, "FIRST_NAME") + QLatin1Char(' ') + str(c, "SURNAME") + QLatin1Char(')');
}

// The result includes the enclosing quotes. For the name The "A" Club and the number 555 it is
// "Fax to The ""A"" Club (555)", ready to be used as a formula.
QString ClearanceFaxText(const QString &name, const QString &fax)
{
    // A string constant of the report's formula language: a double quote
    // inside is doubled.
    QString t = QStringLiteral("Fax to %1 (%2)").arg(name, fax);
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

ClearanceRecipient ClearanceRecipientOf(db::Transaction &tr, const db::DataSet &c)
{
    const int kind = intOf(c, "CTYPE");
    const int status = intOf(c, "CSTATUS");
    // Unlike in ApplyClearanceSaveRules, the automatic status is not included, so an automatic
    // clearance goes to the same party as a pending one.
    const bool decided = status == csApproved || status == csRefused;
    ClearanceRecipient r;
    // Two numberings meet here: a club is kind 3 for the mail functions but type 2 for
    // TransferMethodOf. The default method is used only when the club has none of its own.
    auto club = [&](const char *field, const QString &defaultMethod, bool both) {
        r.EntityID = intOf(c, field);
        r.EntityKind = 3;
        r.IsClub = true;
        r.Name = db::scalarString(tr, QStringLiteral("Select Name from Clubs where Club_ID=?"), {r.EntityID});
        r.Method = TransferMethodOf(tr, r.EntityID, 2, QStringLiteral("I"), defaultMethod);
        const QString first = mail::EntityEmailAddress(r.EntityID, 3, 1);
        const QString second = both ? mail::EntityEmailAddress(r.EntityID, 3, 2) : QString();
        // Only addresses that exist are added, one per line, so a missing first address leaves no
        // blank line ahead of the second.
        QStringList a;
        if (!first.isEmpty())
            a << first;
        if (!second.isEmpty())
            a << second;
        r.Addresses = a.join(QLatin1Char('\n'));
        r.Fax = mail::EntityFaxNumber(r.EntityID, 3);
    };
    // An association is an outside league, so its name and method come from TransferLeagues with
    // location 'E'. It has kind 6 for the mail functions and type 1 for the method.
    auto association = [&] {
        r.EntityID = intOf(c, "TOFROM");
        r.EntityKind = 6;
        r.IsClub = false;
        r.Name = db::scalarString(tr, QStringLiteral("Select Name from TransferLeagues where ID=?"), {r.EntityID});
        r.Method = TransferMethodOf(tr, r.EntityID, 1, QStringLiteral("E"), QStringLiteral("F"));
        r.Addresses = mail::EntityEmailAddress(r.EntityID, 6);
        r.Fax = mail::EntityFaxNumber(r.EntityID, 6);
    };
    // Until the decision the notice goes to the side that has to respond: the source club, or for
    // an inward clearance the outside league. After it, the destination side is told, which for an
    // outward clearance is the outside league. Both club addresses are used for internal
    // clearances only. An unknown kind returns the recipient with its default values.
    switch (kind) {
    case ctInternal:
        club(decided ? "DESTINATION" : "SOURCE", QStringLiteral("E"), true);
        break;
    case ctInward:
        if (decided)
            club("DESTINATION", QStringLiteral("F"), false);
        else
            association();
        break;
    case ctOutward:
        if (decided)
            association();
        else
            club("SOURCE", QStringLiteral("F"), false);
        break;
    default:
        break;
    }
    return r;
}

} // namespace pennant
