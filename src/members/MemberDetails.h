#pragma once
// The rules of the Member Details window that do not need the window: which
// columns must be filled, the name check before a save, the main area of
// interest that follows the role boxes, the duplicate check with its
// questions, and the save of one member with its detail rows and its action
// log row as one transaction.

#include "members/MemberRecord.h"

#include <QChar>
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace pennant {

namespace db {
class Connection;
class DataSet;
class Transaction;
}

// Compulsory, hidden and read-only columns -------------------------------------------

// The column names of an IDCTRL list (one per line), upper-cased and trimmed;
// empty lines skipped.
QStringList ColumnNameLines(const QString &text);

// The compulsory columns: those of MemberFields, then SURNAME and FIRST_NAME
// when missing, and DATE_OF_BIRTH for the client configuration "0002".
QStringList CompulsoryMemberFields(const QString &memberFields, const QString &clientId);

// "<label> is a compulsory field and must be entered" for the first column of
// Compulsory (list order) that the row has and that is null or blank; names
// the row does not have are ignored. Empty when all are filled. Label gives
// the caption shown for a column (the column name when it gives nothing).
QString CompulsoryFieldProblem(const db::DataSet &row, const QStringList &compulsory,
                               const std::function<QString(const QString &)> &label = {});

// "Please enter a surname." / "Please enter a first name." (the surname first),
// empty when both are given.
QString MemberNameProblem(const QString &surname, const QString &firstName);

// Main area of interest ----------------------------------------------------------------

enum class MemberRole { Player, Coach, Umpire, Official, Misc, Volunteer, Other1, Other2 };

// The role flags as the boxes show them (after the click).
struct MemberRoleFlags {
    bool Player = false, Coach = false, Umpire = false, Official = false;
    bool Misc = false, Volunteer = false, Other1 = false, Other2 = false;
};

// The main area after a role box was clicked: empty when none of Player,
// Coach, Match Official, Official, Miscellaneous and Volunteer is checked;
// when no area is chosen and the clicked box is now checked, the clicked
// role's letter for Official 'O', Miscellaneous 'M', Volunteer 'V', Other 1
// '1' and Other 2 '2'; otherwise the area unchanged.
QChar MaiAfterRoleClick(const MemberRoleFlags &flags, QChar mai, MemberRole clicked, bool checked);

// What choosing a main area does to the role columns of PLAYRAW: 'P', 'C' and
// 'U' recompute Player, Coach and Match Official from the seasons; 'M', 'V',
// '1' and '2' set MISC, VOLUNTEER, OTHER1 and OTHER2 to 'T'; 'O' changes
// nothing.
struct MaiChoiceEffect {
    bool RecalcSeasonRoles = false;
    QString SetColumn;  // the column set to 'T'; empty: none
};
MaiChoiceEffect MaiChoiceEffectOf(QChar mai);

// Duplicate check ------------------------------------------------------------------------------

enum class DuplicateOutcome { LoadOther = 0, Continue = 1, Close = 2 };
struct DuplicateResult {
    DuplicateOutcome Outcome = DuplicateOutcome::Continue;
    int OtherID = 0;  // LoadOther: the member to load
};

// Looks for another member with the names and birth date (FindDuplicateMember)
// and asks through the dialogs service: none, or Yes to "This appears to be a
// duplicate of Member Number #<id>[ from the archive].\nDo you wish to
// continue with adding this member?" gives Continue. On No, for a current
// member "Do you wish to edit the existing member with these details?" (Yes:
// LoadOther, No: Close); for an archived one "Do you wish to unarchive and
// then edit the existing member with these details?" (Yes: UnarchiveMember
// and LoadOther; No: Close). A failed unarchiving raises (UnarchiveMember's
// refusal); the window shows it and closes as for Close.
DuplicateResult CheckDuplicateMember(db::Connection &conn, const QString &surname, const QString &firstName,
                                     int ownId, const QDate &dateOfBirth);

// Saving ---------------------------------------------------------------------------------------

// The e-mail question before a save.
enum class EmailDecision { Keep, Clear, Stop };
// Empty or valid e-mail: Keep. Otherwise asks "This member does not appear to
// have a valid email address. Do you wish to save it anyway?" (Yes/No/Cancel):
// Yes Keep, No Clear, Cancel Stop.
EmailDecision AskAboutEmail(const QString &email);

// What one save writes: the member row (PLAYRAW, being edited or inserted),
// the player details row (PLAYERDETAILS, its data set may be closed), and for
// a new member its season rows and its club. Every data set works in
// Transaction.
struct MemberSaveParts {
    db::Transaction *Transaction = nullptr;
    db::DataSet *Member = nullptr;
    db::DataSet *PlayerDetails = nullptr;  // optional
    db::DataSet *Baseball = nullptr;       // optional: PLAYBASE
    db::DataSet *Photo = nullptr;          // optional: PLAYERPHOTO
    QList<db::DataSet *> RoleDetails;      // optional: COACHDETAILS, UMPIREDETAILS rows being edited
    bool IsNew = false;
    NewMemberRecord NewMember;             // IsNew: the season rows and the club
    JuniorRule Junior;
    QString UserID;                        // MEMACTIONS.LOGON
};

// Saves in this order, in Parts.Transaction: the member row is posted (its
// beforePost rules run); for a new member the season rows of its club and
// league in the season (UpdateMemberSeasonRecord) get the Player, Coach and
// Match Official flags, the age group and the package; a member without a
// current MEMBERCLUBS row gets one for its club (a new member's NewMember club,
// else the member's CLUB_ID; -1 when that club does not exist); the photo
// row is posted (with the member's PLAYER_ID; a new row without a photo is
// dropped, so a member without a photo has no photo row); the baseball/softball row is posted (with the member's PLAYER_ID when it has
// none); the coach and match-official detail rows are posted; the player details row is posted (JUNIOR and SENIOR by the birth
// date when it is new); a
// MEMACTIONS row (action 1 new, 2 edited) is written. The caller commits
// Parts.Transaction; any failure throws on, for the caller to roll it back (the
// data sets are left as they were after the failed step). A detail row
// inserted because the member had none when read, that another workstation
// saved first meanwhile, throws db::RecordChangedError, as does a row that
// another user changed since it was read.
void SaveMemberRows(MemberSaveParts &parts);

// True after the Member Details window was closed with "OK+" (the member
// list then opens the window again for another new member), false after OK
// or Cancel.
bool &AddAnotherFlag();

// The window's data sets --------------------------------------------------------------------------

// The rows the window edits, each of one member and written back by its key:
// PLAYRAW (parameter ID), PLAYERDETAILS and PLAYBASE (PlayerID), PLAYERPHOTO
// (Player_ID), COACHDETAILS (ID) and UMPIREDETAILS (ID, the UMPIREID).
QString MemberRowSql();
QString PlayerDetailsRowSql();
QString PlaybaseRowSql();
QString PlayerPhotoRowSql();
QString CoachDetailsRowSql();
QString UmpireDetailsRowSql();

// The pick lists of the member row: every club and the current grades, each
// with an empty choice (a null key) first by name; the countries by name.
QString MemberClubChoicesSql();
QString MemberGradeChoicesSql();
QString CountryChoicesSql();

// The member's current clubs that are not deleted (parameter PID): CLUB_ID, NAME.
QString MemberCurrentClubsSql();
// The name of a club that is not deleted (parameter CID).
QString ClubNameSql();
// The member's tribunal cases (parameter PlayerID) that are not deleted,
// latest charge first, with STATUS ("Record Active", "Record Inactive").
QString MemberTribunalSql();

// The teams a member was registered in (parameter PlayerID), latest
// competition first: current and historical registrations of current and
// historical competitions, and deleted registrations that a permit explains;
// each registration once, with the latest end date of its club's permits.
QString PlayerTeamsSql();
// The member's games (parameter PlayerID), each by the sport of its
// competition: first-innings rows of PLAYERINNINGS for cricket, else
// GAMEPLAYERS rows.
QString PlayerGamesSql();

// The settings row IDCTRL by column (upper case); empty without one.
// Failures pass to the caller.
QVariantMap ReadSettingsRow(db::Transaction &tr);

// The postal-code pick --------------------------------------------------------------------------

// What the postal-code list gives when a code is picked with OK.
struct PostcodePick {
    QString PostCode;
    QString Suburb;
};
// The postal-code list in pick mode (the installed member outer windows'
// pickPostcode), filtered by the suburb, with the state and country texts;
// nothing when it ended otherwise.
std::optional<PostcodePick> PickPostcode(const QString &suburb, const QString &state, const QString &country);

// The suburb to keep after a pick: the picked one when none was typed; when
// they differ (any case) the picked one only after Yes to "Would you like to
// replace suburb "<typed>" with "<picked>"?"; otherwise the typed one.
QString SuburbAfterPostcodePick(const QString &typed, const QString &picked);

// Appends the MEMACTIONS row of Action in Tr (its key from the counter).
void WriteMemberAction(db::Transaction &tr, int action, int playerId, const QString &userId);
// The same for many members of one action, their ids taken from the counter at once.
void WriteMemberActions(db::Transaction &tr, int action, const QList<int> &playerIds, const QString &userId);

} // namespace pennant

namespace pennant {

// Custom fields ----------------------------------------------------------------------------

// How one custom member column is shown: its caption and whether it is in use.
struct CustomFieldShow {
    QString Caption;
    bool Shown = false;
};
// The member columns (upper case) configured in CUSTOMFIELDS (National false:
// in use when SHOWFIELD starts with 'T' or 'Y', any case) or NATCUSTOMFIELDS
// (in use when CUSTOMNAME is not empty), rows of table PLAYRAW in any case.
// NationalIdCaption (when given) gets the CUSTOMNAME of the CUSTOMFIELDS row
// with FIELDID 0, and stays as it is without one.
QMap<QString, CustomFieldShow> MemberCustomFields(db::Transaction &tr, bool national,
                                                  QString *nationalIdCaption = nullptr);

} // namespace pennant
