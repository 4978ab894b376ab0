#pragma once
// Plain routines around members that the member windows and the windows of
// other subsystems call: the defaults of a new member, the duplicate check,
// tags, mailing-group counts and addresses, the lookup-code window, postal
// codes, e-mail syntax, title case, the text of a team's players, the
// match-official pay rate and a few one-value queries. None keeps state
// between calls; values travel as SQL parameters.
//
// The opened windows (the lookup-code window, the team window) belong to other
// parts of the program and are reached through the installed member outer
// windows (members/MemberOuterWindows.h).

#include "members/MemberRecord.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace pennant {

class TUserRights;
class WaitProgress;

namespace db {
class Connection;
struct Run;
class Transaction;
}

// New members and member lookups -------------------------------------------------

// What a new member's defaults come from: the IDCTRL settings (role flags by
// default, MAIDefault) and the program's state.
struct NewMemberSettings {
    bool PlayerbyDefault = false, CoachbyDefault = false, UmpirebyDefault = false, OfficialbyDefault = false;
    bool MiscbyDefault = false, VolunteerbyDefault = false, Other1byDefault = false, Other2byDefault = false;
    QString MAIDefault;
    int RegistrationSeasonID = 0;
    QString PlayerTitleDefault;
    // The member list was opened as the match-official list.
    bool MatchOfficialMode = false;
};

// Reads the IDCTRL part of the settings (the rest is left as given).
// Failures pass to the caller.
void ReadNewMemberSettings(db::Transaction &tr, NewMemberSettings &settings);

// Fills Rec: no club, package or age group (-1), the registration season, the
// role flags from the settings (Match Official also in match-official mode),
// MAI the first letter of MAIDefault ('P' when it is empty), the default
// title, and sex 'F' when the title without "." is "MRS", "MS" or "MISS"
// (any case), else 'M'.
void InitNewMemberRecord(NewMemberRecord &rec, const NewMemberSettings &settings);

// The add-member wizard's record: one row made of its parameters ClubID,
// SeasonID, AgeGroupID, MemberTypeID (integers), the role flags ISPLAYER,
// ISCOACH, ISUMPIRE, ISOFFICIAL, ISMISC, ISVOLUNTEER, ISOTHER1, ISOTHER2, MAI
// and Sex (one character) and Title, as columns of those names (upper case).
QString NewMemberRecordSql();
// The wizard's choices: every club by name (CLUB_ID, NAME); the current
// seasons not locked, by name (SEASON_ID, SEASONNAME).
QString NewMemberClubChoicesSql();
QString NewMemberSeasonChoicesSql();

// The Player_ID of another current or archived member (ExcludeID never) with
// the same surname and first name (any case) and birth date; 0 when none.
// IsArchived tells whether that member is archived. Deleted members never match.
int FindDuplicateMember(db::Connection &conn, const QString &surname, const QString &firstName, int excludeId,
                        const QDate &dateOfBirth, bool &isArchived);

// True when the member has a current season row in the season.
bool IsInRegistrationSeason(db::Connection &conn, int playerId, int registrationSeasonId);

// True when the member's (club's) picture row has a picture that loads.
bool HasPlayerPhoto(db::Connection &conn, int playerId);
bool HasClubPhoto(db::Connection &conn, int clubId);

// Syntax check of one e-mail address.
bool IsValidEmailAddress(const QString &text);

// The postal code of a suburb (POSTCODE.Name, any case). An empty State is
// replaced by IDCTRL Default_State. With a state: one row gives its code, no
// row an empty code, several rows the first whose state begins with State
// (any case), and when none does PostCode keeps what it held. Without a state
// the first row's code, or empty. A failing read passes to the caller.
void LookupPostcode(db::Connection &conn, const QString &suburb, const QString &state, QString &postCode);

// Lookup codes -----------------------------------------------------------------------

// What the lookup-code window is opened with.
struct EditCodesRequest {
    int CodeType = 0;         // preset code type; 0 with AreaRestriction empty: none
    bool SelectMode = false;  // the OK button is shown and the chosen code returned
    bool Coaching = false;
    QString Caption;          // the window caption
    QString NameLabel;        // the label above the list; empty: hidden
    bool CodeTypeChooserVisible = true;
    // The code types the window's chooser offers; empty: every one.
    QList<int> AreaRestriction;
};
// The lookup-code window on one code list: caption "Editing <name>", in
// select mode "Please select from the list of <name>" (with " (Coaching
// Positions)" for coaching) and the label "Selecting <name>". Returns the
// code chosen with OK in select mode, else 0.
int EditCodesDialog(db::Connection &conn, int codeType, bool selectMode, bool coaching);

// The request EditCodesDialog makes (the name read from CODES in the
// interface language).
EditCodesRequest EditCodesDialogRequest(db::Connection &conn, int codeType, bool selectMode, bool coaching,
                                        const QString &interfaceLanguage);

// Checks the configuration right (EPYCException when missing), then opens the
// window on one area's custom look-up lists: "Members" (-50; -50..-52,
// -57..-63), "Teams" (-71; -71..-80), "Clubs" (-81; -81..-90); any other
// area: no preset, no restriction.
void ShowAreaCodesEditor(const QString &area, const TUserRights &rights);
EditCodesRequest AreaCodesEditorRequest(const QString &area);

// The UniqueID of the venue type "TRIBUNAL VENUE" (code type -3), 0 when none.
int GetTribunalVenueCodeID(db::Connection &conn);

// The current codes of a code type with their names in the interface
// language (the base name where that is empty), in name order: columns
// UNIQUEID and DISPLAYNAME, parameter TYPE.
QString CodeChoicesSql();
// Every sport by ID, named by its alternate name where it has one: columns ID
// and DISPLAYNAME.
QString SportDisplayChoicesSql();
// Every code of a code type (parameter T) by name, whatever its status:
// columns UNIQUEID and NAME.
QString CodeListSql();
// The name of a code in the interface language (the base name where that is
// empty); empty when there is no such code.
QString CodeName(db::Transaction &tr, const QVariant &uniqueId);

// Tags ---------------------------------------------------------------------------------

// Gives the member the tag: a new current row unless the member holds the tag
// already (then nothing changes). Flag is not used. In the caller's
// transaction, failures thrown; over a connection an action of its own that
// gives false when the statement failed (nothing changed).
void AddMemberTag(db::Transaction &tr, int playerId, int flag, int tagId);
[[nodiscard]] bool AddMemberTag(db::Connection &conn, int playerId, int flag, int tagId);
// The tag for several members at once, as AddMemberTag gives it to each (a
// member who holds it already, or does not exist, gets no row); in the
// caller's run, failures thrown. The calls of one walk share its statements.
void AddMemberTags(db::Run &run, const QList<int> &playerIds, int tagId);
// Removes the tag (its rows get RecStatus -1). In the caller's transaction,
// failures thrown; over a connection an action of its own whose failure
// raises as a refusal in the words of the update error (UpdateErrorText).
void RemoveMemberTag(db::Transaction &tr, int playerId, int flag, int tagId);
void RemoveMemberTag(db::Connection &conn, int playerId, int flag, int tagId);
// The current rows of the tag.
int CountTagUses(db::Connection &conn, int tagId);

// The member's current tags (:PlayerID) with their names in the interface language.
QString MemberTagsSql();

// Mailing groups -------------------------------------------------------------------

// Every mailing group, by name.
QString GroupChoicesSql();
// The member's groups (:PlayerID) with each group's name and whether it is active.
QString MemberGroupsSql();
// Puts the member in the group from Day; in the caller's transaction, failures thrown.
void AddMemberToGroup(db::Transaction &tr, int playerId, int categoryId, const QDate &day);
// Takes the entity (a member: type 4) out of the group; in the caller's transaction.
void RemoveFromGroup(db::Transaction &tr, const QVariant &entityId, const QVariant &entityType, const QVariant &categoryId);
int GroupMemberCount(db::Connection &conn, int categoryId);
// The e-mail addresses of the group's clubs, teams and members joined by ",".
void GroupMemberEmails(db::Connection &conn, int categoryId, QString &text);

// Text helpers ------------------------------------------------------------------------

// The lines joined by "," (no blank); an empty list gives an empty text.
void JoinWithCommas(const QStringList &list, QString &text);
// Every occurrence of From replaced by To, letter case ignored.
QString ReplaceAllNoCase(const QString &s, const QString &from, const QString &to);

// Title case of names: O'Brien-Smith, MacDonald, McGee; see the source.
void TitleCaseText(const QString &text, QString &result);
QString TitleCaseText(const QString &text);
// The character at the 1-based Position upper-cased (the text unchanged when
// it is shorter).
void UpperCaseCharAt(int position, const QString &text, QString &result);

// Rewrites every non-null value of Table.Column in title case, row by row
// keyed by KeyColumn, in one transaction with one prepared update; the
// progress shows "Updating data, please wait.." and "<n> of <count>".
// Table and columns must exist in the schema (EPYCException naming the one
// that does not). A database failure rolls back everything and passes to the
// caller as db::DbError. Returns the rows rewritten.
int TitleCaseColumn(db::Transaction &tr, const QString &table, const QString &column, const QString &keyColumn,
                    WaitProgress *progress = nullptr);
int TitleCaseColumn(db::Connection &conn, const QString &table, const QString &column, const QString &keyColumn,
                    WaitProgress *progress = nullptr);

// The Index-th line (from 0) of Text as a typed value: 'D' date (dd/mm/yyyy),
// 'I' integer (Default as an integer when the line is not one), 'N' number,
// 'S' the line with control characters as blanks. Default when there is no
// such line or the conversion fails; any other TypeChar leaves Value unchanged.
void ReadLineValue(const QString &text, int index, QChar typeChar, QVariant &value, const QVariant &defaultValue);

// The team's active, current players in playing-number order as one line of
// at most 50 characters: "Smith, John ;Jones, Bob" with ';'; too long falls
// back to initials, then surnames, then the first 50 characters. CompID 0 or
// less: every competition. A failing read passes to the caller.
void TeamPlayersText(db::Connection &conn, int teamId, int compId, QChar separator, bool initials, bool surnameOnly,
                     QString &text);

// Queries ------------------------------------------------------------------------------

// The first column of a one-row select as a 64-bit integer; 0 when null or
// when the statement fails.
qint64 GetSQLInt64(db::Connection &conn, const QString &sql, const QVariantList &params = {});

// With the Players and Edit rights: officials and accreditations whose end
// date has come are made inactive, both in the caller's transaction (failures
// thrown). Returns the rows changed (0 without the rights).
int ExpireOfficialsAndAccreditations(db::Transaction &tr, const TUserRights &rights);
// The same as an action of its own: a failure is rolled back and thrown.
int ExpireOfficialsAndAccreditations(db::Connection &conn, const TUserRights &rights);

// The pay record of the match-official windows.
struct OfficialPayRecord {
    double PayRate = 0;  // currency, four decimals
};
// The pay rate of the official type for the grade of the match's competition
// (0 when there is no row). UmpireID is not used.
void LookupOfficialPayRate(db::Connection &conn, int umpireType, int umpireId, int matchId, OfficialPayRecord &pay);

// The tribunal record of the member's send-off in the match; 0 when none.
int GetSendOffTribunalID(db::Connection &conn, int matchId, int playerId);

// The team window --------------------------------------------------------------------


} // namespace pennant
