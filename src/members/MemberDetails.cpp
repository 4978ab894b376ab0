/*
 * Holds the rules for editing and saving a member, apart from the window itself. Checks on names,
 * compulsory fields, duplicates and the email address come back as a message or a decision for the
 * caller to act on, some after asking the user. SaveMemberRows then writes the member, its season
 * and club rows, the details and an action record in one transaction, which it does not commit.
 * The select texts further down feed the data sets and lists, and the remaining readers load
 * custom field captions and the settings row.
 */
#include "members/MemberDetails.h"
#include "members/MemberOuterWindows.h"

#include "core/KeyAllocation.h"
#include "core/SqlHelpers.h"
#include "core/SystemConfiguration.h"
#include "members/Archiving.h"
#include "members/MemberServices.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/RecordChangedError.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <QTime>

namespace pennant {

// Splits a text into upper-case column names, one to a line. Each carriage return becomes a line
// feed, so a Windows line end leaves an empty line between two names, and the empty lines are
// dropped: "Surname\r\n email " gives SURNAME and EMAIL. A name listed twice stays twice.
QStringList ColumnNameLines(const QString &text)
{
    QStringList names;
    const QStringList lines = QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString name = line.trimmed().toUpper();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// The names added here go to the end of the configured ones, and CompulsoryFieldProblem reports in
// list order: a setting of "email" gives EMAIL, SURNAME, FIRST_NAME, so a missing email is
// reported first. The contains tests rely on ColumnNameLines having made the names upper case.
QStringList CompulsoryMemberFields(const QString &memberFields, const QString &clientId)
{
    QStringList names = ColumnNameLines(memberFields);
    for (const char *name : {"SURNAME", "FIRST_NAME"})
        if (!names.contains(QLatin1String(name)))
            names << QLatin1String(name);
    if (clientId == QLatin1String("0002") && !names.contains(QLatin1String("DATE_OF_BIRTH")))
        names << QStringLiteral("DATE_OF_BIRTH");
    return names;
}

// Gives the message for the first empty field only, or an empty string when nothing is missing.
QString CompulsoryFieldProblem(const db::DataSet &row, const QStringList &compulsory,
                               const std::function<QString(const QString &)> &label)
{
    for (const QString &name : compulsory) {
        // A configured name that is no column of this row is passed over, so it cannot block the
        // save.
        if (row.fieldIndex(name) < 0)
            continue;
        const QVariant v = row.value(name);
        // Only text is tested for blanks; a number 0 or a false value counts as entered.
        const bool empty = v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
        if (!empty)
            continue;
        // The label function may be unset or return nothing; the column name then stands in the
        // message.
        QString caption = label ? label(name) : QString();
        if (caption.isEmpty())
            caption = name;
        return caption + QStringLiteral(" is a compulsory field and must be entered");
    }
    return {};
}

// An empty result means both names are present. A name of blanks alone counts as missing, and the
// surname is reported first.
QString MemberNameProblem(const QString &surname, const QString &firstName)
{
    if (surname.trimmed().isEmpty())
        return QStringLiteral("Please enter a surname.");
    if (firstName.trimmed().isEmpty())
        return QStringLiteral("Please enter a first name.");
    return {};
}

// The flags must already reflect the click: if Misc is ticked as the first role while f.Misc is
// still false, the first test clears the choice instead of returning 'M'.
QChar MaiAfterRoleClick(const MemberRoleFlags &f, QChar mai, MemberRole clicked, bool checked)
{
    if (!f.Player && !f.Coach && !f.Umpire && !f.Official && !f.Misc && !f.Volunteer)
        return QChar();
    // A choice already made is kept, whichever role was clicked; null and a space both mean no
    // choice yet.
    if (!mai.isNull() && mai != QLatin1Char(' '))
        return mai;
    if (!checked)
        return mai;
    // Player, Coach and Umpire have no case here, so ticking one of them leaves the choice empty.
    switch (clicked) {
    case MemberRole::Official: return QLatin1Char('O');
    case MemberRole::Misc: return QLatin1Char('M');
    case MemberRole::Volunteer: return QLatin1Char('V');
    case MemberRole::Other1: return QLatin1Char('1');
    case MemberRole::Other2: return QLatin1Char('2');
    default: return mai;
    }
}

// Tells the caller what follows from a choice: work out the season roles again, or set the named
// column. The letter's case does not matter, and a letter without a case, such as 'O', or a null
// character asks for nothing.
MaiChoiceEffect MaiChoiceEffectOf(QChar mai)
{
    MaiChoiceEffect e;
    switch (mai.toUpper().unicode()) {
    case 'P': case 'C': case 'U': e.RecalcSeasonRoles = true; break;
    case 'M': e.SetColumn = QStringLiteral("MISC"); break;
    case 'V': e.SetColumn = QStringLiteral("VOLUNTEER"); break;
    case '1': e.SetColumn = QStringLiteral("OTHER1"); break;
    case '2': e.SetColumn = QStringLiteral("OTHER2"); break;
    default: break;
    }
    return e;
}

// Asks at most two questions. Agreeing to the first ends the check with Continue, the same answer
// as when no duplicate was found; declining leads to an offer to open the other member. LoadOther
// is the one outcome that carries a member number, and Close means the user declined both.
DuplicateResult CheckDuplicateMember(db::Connection &conn, const QString &surname, const QString &firstName,
                                     int ownId, const QDate &dateOfBirth)
{
    bool archived = false;
    // The search sets archived, which decides the wording and whether the member must be brought
    // back before loading.
    const int other = FindDuplicateMember(conn, surname, firstName, ownId, dateOfBirth, archived);
    if (other == 0)
        return {DuplicateOutcome::Continue, 0};
    QString text = QStringLiteral("This appears to be a duplicate of Member Number #%1").arg(other);
    if (archived)
        text += QStringLiteral(" from the archive.");
    text += QStringLiteral("\nDo you wish to continue with adding this member?");
    if (ui::dialogs().confirm(text, ui::Icon::Warning))
        return {DuplicateOutcome::Continue, 0};
    if (!archived) {
        if (ui::dialogs().confirm(QStringLiteral("Do you wish to edit the existing member with these details?")))
            return {DuplicateOutcome::LoadOther, other};
        return {DuplicateOutcome::Close, 0};
    }
    // The member is unarchived before LoadOther is returned, because the caller is then expected
    // to load that member number.
    if (ui::dialogs().confirm(
            QStringLiteral("Do you wish to unarchive and then edit the existing member with these details?"))) {
        (void)UnarchiveMember(conn, other, false, QString());
        return {DuplicateOutcome::LoadOther, other};
    }
    return {DuplicateOutcome::Close, 0};
}

// A blank address is accepted without a question, since an email is optional here. Of the answers,
// Yes keeps the doubtful address, No clears it, and anything else stops the save.
EmailDecision AskAboutEmail(const QString &email)
{
    if (email.trimmed().isEmpty() || IsValidEmailAddress(email))
        return EmailDecision::Keep;
    switch (ui::dialogs().askYesNoCancel(
        QStringLiteral("This member does not appear to have a valid email address. Do you wish to save it anyway?"),
        ui::Icon::Warning)) {
    case ui::Button::Yes: return EmailDecision::Keep;
    case ui::Button::No: return EmailDecision::Clear;
    default: return EmailDecision::Stop;
    }
}

std::optional<PostcodePick> PickPostcode(const QString &suburb, const QString &state, const QString &country)
{
    return MemberWindows().pickPostcode(suburb, state, country);
}

// Typed text that differs from the picked suburb only in letter case stays as typed: "perth"
// against "PERTH" returns "perth" without a question. Blanks are not trimmed for this comparison,
// so "Perth " does lead to one.
QString SuburbAfterPostcodePick(const QString &typed, const QString &picked)
{
    if (typed.trimmed().isEmpty())
        return picked;
    if (typed.toUpper() == picked.toUpper())
        return typed;
    if (ui::dialogs().confirm(QStringLiteral("Would you like to replace suburb \"%1\" with \"%2\"?").arg(typed, picked)))
        return picked;
    return typed;
}

// Returns a reference to one flag shared by the whole program, so callers both read and set it
// through this call. It starts false and keeps its value until somebody changes it.
bool &AddAnotherFlag()
{
    static bool flag = false;
    return flag;
}

void WriteMemberAction(db::Transaction &tr, int action, int playerId, const QString &userId)
{
    WriteMemberActions(tr, action, {playerId}, userId);
}

// Reserves one key per member in a single block and counts up from its first key: three members
// with a block starting at 100 get 100, 101 and 102. An empty list returns before a key is taken.
void WriteMemberActions(db::Transaction &tr, int action, const QList<int> &playerIds, const QString &userId)
{
    if (playerIds.isEmpty())
        return;
    qint64 id = NextTableIDBlock(QStringLiteral("MEMACTIONS"), int(playerIds.size())).toLongLong();
    {
        // A counter that lags behind the table continues above its highest key.
        db::Query max(tr, QStringLiteral("select max(ACTION_ID) from MEMACTIONS"));
        // With a block starting at 100 and a highest stored key of 250, the rows start at 251. An
        // empty table yields a null maximum, and the reserved key stands.
        max.open();
        if (!max.eof() && !max.isNull(0) && max.asVariant(0).toLongLong() >= id)
            id = max.asVariant(0).toLongLong() + 1;
    }
    db::Query q(tr, QStringLiteral("insert into MEMACTIONS (ACTION_ID, PLAYER_ID, ACTION_, UPDATE_DATE, UPDATE_TIME, LOGON)"
                                   " values (?, ?, ?, ?, ?, ?)"));
    q.prepare();
    // Date and time are read once, so all rows of the call carry the same stamp.
    const QDate today = QDate::currentDate();
    const QTime now = QTime::currentTime();
    for (int playerId : playerIds) {
        q.setParams({id++, playerId, action, today, now, userId.left(31)});
        q.run();
    }
}

namespace {

// Posts a detail row of the member. A row the window inserts because the
// member had none when it was read, which another workstation saved first
// meanwhile, refuses the save as another user's change (not as a key
// violation): nothing is written and a reload shows the other user's row.
void postDetail(db::DataSet &ds, const QString &table)
{
    // Read before post(), which can change the state.
    const bool first = ds.state() == db::DataSetState::Insert;
    try {
        ds.post();
    } catch (const db::RecordChangedError &) {
        // This handler comes ahead of the DbError one, so a change already recognised as another
        // user's passes on untouched.
        throw;
    } catch (const db::DbError &e) {
        // Only an insert is translated. A duplicate key met while editing an existing row goes to
        // the caller as the plain database error.
        if (first && db::isDuplicateKey(e.gdsCode()))
            throw db::RecordChangedError(table, e.gdsCode());
        throw;
    }
}

} // namespace

// Transaction and Member must be set, as both are used without a test; the photo, baseball, role
// and player details may be null or closed and are then skipped. The member is posted first
// because the rows after it need its PLAYER_ID. An error in any step leaves through an exception,
// with the earlier steps still uncommitted in the caller's transaction.
void SaveMemberRows(MemberSaveParts &p)
{
    db::Transaction &tr = *p.Transaction;
    db::DataSet &member = *p.Member;
    // Both states are noted before the post, since the member is no longer inserting or editing
    // afterwards and the action record at the end still needs to know which it was.
    const bool inserting = member.state() == db::DataSetState::Insert;
    const bool editing = member.state() == db::DataSetState::Edit;

    if (inserting || editing)
        member.post();
    // Taken after the post, so it is the key of the stored row.
    const int playerId = member.value(QStringLiteral("PLAYER_ID")).toInt();

    if (p.IsNew) {
        const NewMemberRecord &r = p.NewMember;
        // Without a season no season rows are made, and the roles, age group and package chosen
        // for the new member are not written.
        if (r.SeasonID > 0) {
            // A member without a club is registered with the association alone (its row of club 0).
            const MemberSeasonResult s = UpdateMemberSeasonRecord(tr, playerId, r.ClubID > 0 ? r.ClubID : 0, r.SeasonID);
            // The club's and the league's season rows get the same values, so each update below
            // names both ids.
            const QVariantList ids{s.MemberSeasonIDClub, s.MemberSeasonIDLeague};
            db::exec(tr, QStringLiteral("Update MemberSeasons Set Player=?,Coach=?,Umpire=? where MemberSeason_ID=? or MemberSeason_ID=?"),
                     {BoolToTF(r.IsPlayer), BoolToTF(r.IsCoach), BoolToTF(r.IsUmpire), ids[0], ids[1]});
            // Here and for the member package, -1 means nothing was chosen: the column keeps what
            // the season row already holds.
            if (r.AgeGroupID != -1)
                db::exec(tr, QStringLiteral("Update MemberSeasons Set Age_Group_ID=? where MemberSeason_ID=? or MemberSeason_ID=?"),
                         {r.AgeGroupID, ids[0], ids[1]});
            if (r.MemberTypeID != -1)
                db::exec(tr, QStringLiteral("Update MemberSeasons Set Member_Package_ID=? where MemberSeason_ID=? or MemberSeason_ID=?"),
                         {r.MemberTypeID, ids[0], ids[1]});
        }
    }

    {
        // A member without a current row of an existing club gets one.
        const QVariant ownClub = member.value(QStringLiteral("CLUB_ID"));
        // A new member's club comes from the registration choices, an existing member's from its
        // own row, with null turned into -1.
        const int clubWanted = p.IsNew ? p.NewMember.ClubID : (ownClub.isNull() ? -1 : ownClub.toInt());
        // The row must be current and its club not deleted; a current row of a deleted club does
        // not count.
        db::Query has(tr, QStringLiteral("select count(*) from MEMBERCLUBS mc join CLUBS c on c.CLUB_ID = mc.CLUB_ID"
                                         " where mc.PLAYER_ID = ? and mc.RECSTATUS = 1 and c.RECSTATUS in (0, 1)"));
        has.setParams({playerId});
        has.open();
        const bool hasClub = !has.eof() && has.asVariant(0).toInt() > 0;
        has.close();
        if (!hasClub) {
            db::Query exists(tr, QStringLiteral("select count(CLUB_ID) from CLUBS where CLUB_ID = ? and RECSTATUS in (0, 1)"));
            exists.setParams({clubWanted});
            exists.open();
            // A club that is missing or deleted is replaced by -1. If club 12 has RECSTATUS -1,
            // the count is 0 and the new row stores -1 instead of 12.
            const int clubId = (!exists.eof() && exists.asVariant(0).toInt() > 0) ? clubWanted : -1;
            exists.close();
            db::exec(tr, QStringLiteral("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (?, ?, 1)"),
                     {playerId, clubId});
        }
    }

    if (p.Photo && p.Photo->isOpen()) {
        db::DataSet &photo = *p.Photo;
        // A member who has no photo gets no photo row.
        if (photo.state() == db::DataSetState::Insert && photo.isNull(QStringLiteral("PHOTO")))
            photo.cancel();
        // The state is tested afresh because the cancel above ends the insert; a cancelled photo
        // must not be posted.
        if (photo.state() == db::DataSetState::Insert || photo.state() == db::DataSetState::Edit) {
            photo.setValue(QStringLiteral("PLAYER_ID"), playerId);
            postDetail(photo, QStringLiteral("PLAYERPHOTO"));
        }
    }

    if (p.Baseball && p.Baseball->isOpen()) {
        db::DataSet &base = *p.Baseball;
        if (base.state() == db::DataSetState::Insert || base.state() == db::DataSetState::Edit) {
            // A key already in the row is left alone; only an empty one is filled in.
            if (base.isNull(QStringLiteral("PLAYER_ID")))
                base.setValue(QStringLiteral("PLAYER_ID"), playerId);
            postDetail(base, QStringLiteral("PLAYBASE"));
        }
    }

    // No key is filled in for these rows, so each must already carry its member's id. The data
    // set's own name serves as the table name in a conflict error.
    for (db::DataSet *role : p.RoleDetails)
        if (role && role->isOpen()
            && (role->state() == db::DataSetState::Insert || role->state() == db::DataSetState::Edit))
            postDetail(*role, role->name());

    if (p.PlayerDetails && p.PlayerDetails->isOpen()) {
        db::DataSet &details = *p.PlayerDetails;
        if (details.state() == db::DataSetState::Insert) {
            details.setValue(QStringLiteral("PLAYER_ID"), playerId);
            // The age flags are worked out from the date of birth only when the details row is
            // first inserted; later edits keep what is stored. The date comes from the member row,
            // which is already posted.
            const AgeLevelFlags flags =
                NewPlayerDetailsAgeFlags(member.value(QStringLiteral("DATE_OF_BIRTH")).toDate(), p.Junior);
            details.setValue(QStringLiteral("JUNIOR"), flags.Junior);
            details.setValue(QStringLiteral("SENIOR"), flags.Senior);
        }
        if (details.state() == db::DataSetState::Insert || details.state() == db::DataSetState::Edit)
            postDetail(details, QStringLiteral("PLAYERDETAILS"));
    }

    // Action 1 records a new member and 2 an edit. Saving details alone, with the member row
    // unchanged, writes no action.
    if (inserting || editing)
        WriteMemberAction(tr, inserting ? 1 : 2, playerId, p.UserID);

}

} // namespace pennant

namespace pennant {

// Maps upper-case column names to their caption and visibility, from the national or the ordinary
// table. If a column appears twice, the row with the higher FIELDID wins, because rows are read in
// that order and insert replaces the earlier entry.
QMap<QString, CustomFieldShow> MemberCustomFields(db::Transaction &tr, bool national, QString *nationalIdCaption)
{
    QMap<QString, CustomFieldShow> out;
    db::Query q(tr, national ? QStringLiteral("select FIELDID, FIELDNAME, CUSTOMNAME, SHOWFIELD from NatCustomFields "
                                              "where upper(TableName) = 'PLAYRAW' order by FieldID")
                             : QStringLiteral("select FIELDID, FIELDNAME, CUSTOMNAME, SHOWFIELD from CustomFields "
                                              "where upper(TableName) = 'PLAYRAW' order by FieldID"));
    for (q.open(); !q.eof(); q.next()) {
        const QString caption = q.isNull(2) ? QString() : q.asString(2).trimmed();
        // The ordinary table's row with FIELDID 0 supplies the national id caption. This comes
        // before the test for a null FIELDNAME, so that row counts even when it names no column. A
        // blank caption leaves the caller's text as it was.
        if (!national && nationalIdCaption && !q.isNull(0) && q.asVariant(0).toInt() == 0 && !caption.isEmpty())
            *nationalIdCaption = caption;
        if (q.isNull(1))
            continue;
        const QString show = q.isNull(3) ? QString() : q.asString(3).trimmed().toUpper();
        CustomFieldShow s;
        s.Caption = caption;
        // A national field shows when it has a caption, whatever SHOWFIELD says. An ordinary field
        // needs a SHOWFIELD starting with T or Y in either case, so "yes" shows it while "1" or
        // null hides it.
        s.Shown = national ? !caption.isEmpty() : (show.startsWith(QLatin1Char('T')) || show.startsWith(QLatin1Char('Y')));
        out.insert(q.asString(1).trimmed().toUpper(), s);
    }
    return out;
}

// The window's data sets --------------------------------------------------------------------------

QString MemberRowSql() { return QStringLiteral("select * from PLAYRAW where PLAYER_ID = :ID"); }
QString PlayerDetailsRowSql() { return QStringLiteral("select * from PLAYERDETAILS where PLAYER_ID = :PlayerID"); }
QString PlaybaseRowSql() { return QStringLiteral("select * from PLAYBASE where PLAYER_ID = :PlayerID"); }
// The parameter names differ among these selects (ID, PlayerID, Player_ID), so code that binds by
// name must use the one in the text.
QString PlayerPhotoRowSql() { return QStringLiteral("select * from PLAYERPHOTO where PLAYER_ID = :Player_ID"); }
QString CoachDetailsRowSql() { return QStringLiteral("select * from COACHDETAILS where PLAYER_ID = :ID"); }
// This table is keyed by UMPIREID, not by PLAYER_ID as the other detail tables are.
QString UmpireDetailsRowSql() { return QStringLiteral("select * from UMPIREDETAILS where UMPIREID = :ID"); }

// RDB$DATABASE holds exactly one row in Firebird, so the second half adds a single blank entry
// with a null id that lets the user clear the choice. Its empty name sorts first. Clubs of every
// status are listed, so a member's deleted club can still show its name.
QString MemberClubChoicesSql()
{
    return QStringLiteral(
        "select CLUB_ID, NAME from CLUBS union all select cast(null as integer), '' from RDB$DATABASE order by 2");
}

// Adds the same blank entry as the club choices, but offers current grades only.
QString MemberGradeChoicesSql()
{
    return QStringLiteral("select GRADE_ID, NAME from GRADES where RECSTATUS = 1 union all "
                          "select cast(null as integer), '' from RDB$DATABASE order by 2");
}

QString CountryChoicesSql() { return QStringLiteral("select COUNTRYID, NAME from COUNTRIES order by NAME"); }

// Uses the same two status tests as the check in SaveMemberRows that decides whether a member
// needs a club row.
QString MemberCurrentClubsSql()
{
    return QStringLiteral(
        "select mc.CLUB_ID, c.NAME from MEMBERCLUBS mc join CLUBS c on c.CLUB_ID = mc.CLUB_ID and c.RECSTATUS in (0, 1) "
        "where mc.PLAYER_ID = :PID and mc.RECSTATUS = 1");
}

QString ClubNameSql() { return QStringLiteral("select NAME from CLUBS where RECSTATUS in (0, 1) and CLUB_ID = :CID"); }

QString MemberTribunalSql()
{
    return QStringLiteral(
        "select t.*, case t.Recstatus when 1 then 'Record Active' when 0 then 'Record Inactive' end Status "
        "from Tribunal t where t.Player_ID = :PlayerID and t.Recstatus in (0, 1) order by t.Charge_Date desc");
}

// The first half lists registrations of status 0 or 1 in competitions that are not deleted. The
// second adds removed registrations, but only where the member has a permit for the team's club;
// it does not test the competition's status, so Status can be null there. Both halves must keep
// the same columns in the same order. The final order goes by position: column 9 is Start_Date,
// and a column added ahead of it would shift the sort.
QString PlayerTeamsSql()
{
    // A registration is listed once however many permits of the team's club
    // the member holds; the latest permit end date is shown.
    const QString columns = QStringLiteral(
        "r.Player_ID, t.Team_ID, c.Comp_ID, t.Name as TeamName, c.Name as CompName, c.Sex, c.CompAgelevel, c.Sport_ID, "
        "c.Start_Date, r.finals, r.finalsqual, c.Recstatus, case c.Recstatus when 0 then 'Historical' when 1 then "
        "'Current' end Status");
    // This fragment relies on the aliases r and t, so it only works inside a select that joins
    // RegPlay and teams under those names.
    const QString permitOfClub = QStringLiteral("from permits p where p.PlayerID = r.Player_ID and p.ClubID = t.Club_ID");
    return QStringLiteral("select %1, case when exists (select 1 %2) then 'T' else 'F' end OnPermit, "
                          "(select max(p.EndDate) %2) as EndDate "
                          "from RegPlay r join teams t on r.Team_ID = t.Team_id "
                          "join comp c on r.comp_id = c.comp_id and c.Recstatus in (0, 1) "
                          "where r.player_ID = :PlayerID and r.RecStatus in (0, 1) "
                          "union select %1, 'T' as OnPermit, (select max(p.EndDate) %2) as EndDate "
                          "from RegPlay r join teams t on r.Team_ID = t.Team_id "
                          "join comp c on r.comp_id = c.comp_id "
                          "where r.player_ID = :PlayerID and r.RecStatus = -1 and exists (select 1 %2) "
                          "order by 9 desc")
        .arg(columns, permitOfClub);
}

// The Sport_ID tests exclude each other, so union all cannot list a match from both halves. "Is
// distinct from" also keeps a competition whose Sport_ID is null, which a plain <> would lose. The
// outer join keeps matches without a ground, while a match lacking either team is dropped. The
// order goes by position: player, team and competition ascending, then match date with the latest
// first. The halves must therefore stay aligned column by column.
QString PlayerGamesSql()
{
    // Each team's games follow the sport of its competition: first-innings
    // PLAYERINNINGS rows for cricket, GAMEPLAYERS rows for every other sport.
    return QStringLiteral(
        "select m.Match_ID, m.Match_Date, m.Match_Time, m.RoundNo, t1.Name as Team1, t2.Name as Team2, v.Name as Venue, "
        "m.Played, m.ResultDesc1, g.Payment, g.Team_ID as TeamID, m.Comp_ID, g.Player_ID as PlayerID "
        "from PlayerInnings g join Matches m on g.Match_ID = m.Match_ID and g.Innings_Num = 1 "
        "join Comp c on m.Comp_ID = c.Comp_ID and c.RecStatus in (0, 1) and c.Sport_ID = 7 "
        "join teams t1 on m.Team_1 = t1.Team_ID join teams t2 on m.Team_2 = t2.Team_ID "
        "left outer join Grounds v on m.Ground_ID = v.Ground_ID "
        "where g.Player_ID = :PlayerID "
        "union all select m.match_ID, m.Match_Date, m.Match_Time, m.RoundNo, t1.Name, t2.Name, v.Name, "
        "m.Played, m.ResultDesc1, g.Payment, g.TeamID, m.Comp_ID, g.PlayerID "
        "from GamePlayers g join Matches m on g.MatchID = m.Match_ID "
        "join Comp c on m.Comp_ID = c.Comp_ID and c.RecStatus in (0, 1) and c.Sport_ID is distinct from 7 "
        "join Teams t1 on m.Team_1 = t1.Team_ID join Teams t2 on m.Team_2 = t2.Team_ID "
        "left outer join grounds v on v.Ground_ID = m.Ground_ID "
        "where g.PlayerID = :PlayerID order by 13, 11, 12, 2 desc");
}

// Reads the first settings row only, and gives an empty map when there is none. Keys are upper
// case, so lookups must use upper-case column names.
QVariantMap ReadSettingsRow(db::Transaction &tr)
{
    QVariantMap row;
    db::Query q(tr, SettingsRowSelect());
    q.open();
    if (!q.eof()) {
        const QStringList names = q.fieldNames();
        for (int i = 0; i < names.size(); ++i)
            row.insert(names.at(i).toUpper(), q.asVariant(i));
    }
    return row;
}

} // namespace pennant
