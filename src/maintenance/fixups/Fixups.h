#pragma once
// Database fix-ups: routines without arguments that upgrade lines run by name
// (NamedRoutines) to repair or recompute the data of an older database, and
// two that run at every opening of the working database.
//
// Each fix-up is one action: its data changes are made in one transaction
// over the given connection and committed once, or not at all (the failure is
// thrown as db::DbError or std::runtime_error). Each can run again: a second
// run finds nothing left to do and changes no row.

#include <QString>
#include <QStringList>
#include <QDateTime>
#include <QList>
#include <functional>

namespace pennant {
class TUserRights;
class TStatsModule;
}
namespace pennant::db {
class Connection;
}
namespace pennant::maintenance {
class NamedRoutines;
}

namespace pennant::fixups {

// Where the long fix-ups report how far they are ("Game 3 of 100"); the
// program shows it in panel 1 of the main window's status bar. The text is
// emptied (clear) when a fix-up ends, also after a failure.
class FixupProgress
{
public:
    virtual ~FixupProgress() = default;
    virtual void setText(const QString &text) = 0;
    virtual void clear() { setText(QString()); }
};

// What the fix-ups need besides the connection. Stats may be null: the
// fix-ups that need the statistics module then fail with a clear message.
struct FixupContext
{
    db::Connection *connection = nullptr;
    TStatsModule *stats = nullptr;
    FixupProgress *progress = nullptr;
    const TUserRights *rights = nullptr;   // null: the signed-in user's
    QString programFolder;                 // empty: the program's own folder
    QString reportDir, customReportDir;    // empty: the data location's
    QString credentialsFolder;             // empty: where the credentials files are kept
};

// One fix-up by the name upgrade lines use.
struct Fixup
{
    QString name;
    std::function<void(const FixupContext &)> run;
};

// Every fix-up built, in the order of the table of fix-ups.
const QList<Fixup> &BuiltFixups();

// Adds every built fix-up to List under its name; each call of a routine runs
// it with the context Context gives at that moment.
void PublishFixups(maintenance::NamedRoutines &list, std::function<FixupContext()> context);

// --- Data repairs ---------------------------------------------------------

// Removes deleted matches that need not be reported to the live-scoring
// services. Returns the rows removed.
int UpdateDeletedMatches(db::Connection &conn);

// Ends the permits whose end date has passed: the permit becomes inactive and
// historical, the member's current registrations in the permit club's teams
// are withdrawn, and a member who holds no other valid permit is no longer on
// permit. Nothing happens unless Rights holds Players, Edit and Delete.
// Returns the permits ended.
int UpdatePlayersOnPermit(db::Connection &conn, const TUserRights &rights);

// Keeps the placeholder member 0 "Undecided" and its club row (club -1).
void EnsureUndecidedMember(db::Connection &conn);

// Removes member-club rows of members that no longer exist, and the old
// unique constraint UNQ1_MEMBERCLUBS when the database still has it.
void UpdateMemberClubs(db::Connection &conn);

// Keeps one registration of each member, team and competition (by the rules
// of DuplicateRegistrationLoser), then adds UNQ1_REGPLAY when missing.
void UpdateTeamPlayers(db::Connection &conn);

// The fields of one registration that decide which of a duplicate pair goes.
struct RegistrationRow
{
    int regPlayId = 0;
    qint64 onlineId = 0;
    int recStatus = 1;
    QDateTime lastUpdated;
};
// True when A is the one removed of the pair (A, B): deleted before others,
// a current one kept before a historical one, one with an online id kept
// before one without, the newer kept; on a full tie the higher id goes.
bool DuplicateRegistrationLoser(const RegistrationRow &a, const RegistrationRow &b);

// Members sharing an online id are merged into the one with the lowest id
// (the member merge, deleting the merged member). Returns the merges done.
// The statistics rows whose rebuild failed after a merge are raised together
// once every pair is merged.
int MergeDuplicateOnlineIDs(db::Connection &conn);

// Seasons sharing an online id are merged into the first of them (a current
// one before a historical one, then the lowest id). Returns the seasons merged.
int FixDuplicateSeasons(db::Connection &conn);

// Rebuilds the member-season records and their flags from the current
// registrations and officials' appointments.
void UpdatePlayerSeasons(db::Connection &conn, FixupProgress *progress);

// --- Key counters, codes and statistics codes -----------------------------

// The codes' active flag in the one-character domain, then the script
// "codesportid.sql" of Folder (the sport ids of the codes).
void UpdateCodes(db::Connection &conn, const QString &programFolder);

// Every key counter of IDCTRL to one above the largest key in use (the
// counter repair's and those of clubs, codes, competitions, members and
// teams), and the key generators past the largest key (never lowered). Refused
// (EPYCException) while another workstation works on the database. Returns
// the counters of the second kind changed.
int FixCodes(db::Connection &conn);

// The captain and vice-captain roles (code type -30, code 1) of sports 2 to 21
// but 6, 18 and 20, where a sport has no role of that name yet. Returns the
// roles added.
int AddRoles(db::Connection &conn);

// The player-number statistic (code type -4, code 0) of sports 1 to 21 but
// those of kinds 13, 15, 16 and 17, a second one with conversion code 'CWZ'
// for sports of kind 6. A sport that has them (one of each) keeps its rows.
// Returns the sports rewritten.
int AddPlayerNoToStats(db::Connection &conn);

// A round statistic (code type -6) copied from every player statistic but
// the player number whose sport has no round statistic of that code yet.
// Returns the round statistics added.
int AddRoundStats(db::Connection &conn);

// One statistics code of sport 0 (the user's own sport).
struct UserSportStat
{
    int codeType = 0;
    int codeId = 0;
    QString name, abbrev, dataType;
    int fieldSize = 0;
    QString seasonSql, careerSql;   // empty: none
};
// The statistics codes sport 0 starts with: the player number, then for each
// n from 1 to 30 the player, team, round and season statistic n.
QList<UserSportStat> UserDefinedSportStats();

// Sport 0 "User Defined Sport" (a forfeit win earns 4, a loss 0) with its
// statistics codes and four upload items of sport 10; the statistics codes of
// the other sports can no longer be renamed or deleted. What sport 0 has
// already is kept. Returns the rows changed.
int AddUserDefinedSport(db::Connection &conn);

// Accreditation types kept as codes of another list move to a code type of
// their own (-35); the accreditations follow them. Returns the types moved.
int UpdateAccreditationTypes(db::Connection &conn);

// Double quotes in stored statistics and upload statements become single
// quotes. Returns the rows changed.
int FixSQL(db::Connection &conn);

// The everyday user's role gets every right on every table, view, procedure
// and generator (the database's grants script of Folder); then, also when the
// grants failed, the everyday user's credentials file "user.ini" is written
// with the default password setting.
void GrantNewRights(db::Connection &conn, const QString &programFolder, const QString &credentialsFolder = {});

// --- Security levels, upload profiles, member grid, reports ------------------

// A level's rights text of its old one-letter columns: a null one is "F",
// filled with "F" to 50 and cut there.
QString LevelRightsText(const QList<QVariant> &values);
// Only while LEVELS still has a column per right: each level's rights text
// from them. Levels in the present shape are left as they are. Returns the
// levels changed.
int UpdateLevels(db::Connection &conn);

// A profile's upload fields of its old columns: 'T' for a text beginning with
// T or Y (any case), else 'F'; filled with "F" to 100 and cut there.
QString UploadFieldsText(const QList<QVariant> &values);
// Only while KBYUPLOADERMEMB still has a column per member field: each
// profile's fields from them, and every right given. Returns the rows changed.
int UpdateKBYMembProfile(db::Connection &conn);

// The three standard member-grid layouts as the database's seed writes them
// (read from the seed script of Folder). Returns the rows changed.
int UpdateLayoutData(db::Connection &conn, const QString &programFolder);

// Erases the user's saved member-grid columns.
void ResetMemberGrid();

// Report list entries whose template file is missing from its (existing)
// report folder go, with their sports, imports and views. Returns the reports
// removed.
int RemoveDudReports(db::Connection &conn, const QString &reportDir, const QString &customReportDir);

// With a checked "Active Reports.txt" in Folder: its check line is removed,
// and the standard templates ("*_O.rpt", with their ".cfg") of ReportDir that
// it does not list move to the folder "Deleted". A list whose check line does
// not match moves nothing. Returns the templates moved.
int UpdateActiveReports(const QString &programFolder, const QString &reportDir);

// --- Archive merges ---------------------------------------------------------
// Each merges an old archive table back into its live table in one action:
// the archive rows whose key the live table has already are removed from the
// archive, the others copied over the columns both tables have (the time they
// last changed kept) and, except for members, made historical. The archive
// keeps the copied rows.

void MergeArchive(db::Connection &conn);            // members
void MergeClubArchive(db::Connection &conn);
void MergeClearanceArchive(db::Connection &conn);   // and the clearances' key counter
void MergeTribunalArchive(db::Connection &conn);    // and the tribunal's key counter
void MergeTeamArchive(db::Connection &conn);        // teams, then their registrations
void MergeCompArchive(db::Connection &conn);

// Fills the pay table per official type and grade from the pay rate of each
// official type (its row of UMPIREPAY with accreditation level 0) plus each
// grade's official pay rate, and grade 0 with the type's rate alone. A rate
// already there is kept. Returns the rates added.
int ConvertPayRates(db::Connection &conn);

// --- Recalculations over the whole database ------------------------------

void UpdateLadderPts(db::Connection &conn, FixupProgress *progress);
void UpdateResultDescs(db::Connection &conn, TStatsModule &stats, FixupProgress *progress);
void UpdateAllMatchNumbers(db::Connection &conn, FixupProgress *progress);
void UpdateLadderTemplates(db::Connection &conn);
void UpdateHighlights(db::Connection &conn, TStatsModule &stats);

// --- Schema ---------------------------------------------------------------------

// Drops the user tables (not views, not the engine's) left over from older
// statistics runs: those whose names begin with LINEUPTEMP or TEMPCSTAT. A
// table that cannot be dropped (in use) is left for a later run. Returns the
// tables dropped.
int CleanOldStatsTables(db::Connection &conn);

// --- Schema conversions of older databases ----------------------------------
// Each step is a schema change committed by itself and skipped when done, so
// a run that was cut off is finished by the next; on a database in the
// present shape each finds nothing to do (0). A step that fails stops the
// fix-up with the engine's message and the statement.

// The flag columns of matches, members and others into the one-character
// domain (some with the default 'T', those of the archives without), and the
// date-and-time columns that hold dates or times into DATE or TIME (indexes
// and keys over them kept). Returns the columns converted.
int UpdateOtherFields(db::Connection &conn);
// The same for competitions and their archive, with the competitions' defaults.
int UpdateCompFields(db::Connection &conn);
// The flags of member types, registrations, reports, officials and others.
int UpdateExtraFields(db::Connection &conn);
// The venues' flags.
int UpdateVenueFields(db::Connection &conn);
// The flags of the remaining tables.
int ExtraBooleanFields(db::Connection &conn);

// The player and coach details out of PLAYRAW into PLAYERDETAILS and
// COACHDETAILS (coaches only): the tables made when missing, the rows copied
// where missing and checked, and only then PLAYRAW's old columns dropped
// (BeforeDrop runs just before). Returns the kinds split (0 to 2).
int UpdateMemberTable(db::Connection &conn, const std::function<void()> &beforeDrop = {});

// A database of SQL dialect 1 is raised to dialect 3 by the engine that holds
// it (the server of a "host:path" location), while the main data module lets
// it go; the module connects again also when that failed, and the failure is
// thrown. False when there was nothing to do.
bool UpgradeDBDialect(db::Connection &conn);

// Dates stored as the empty date 30/12/1899 become empty in every user
// table; columns named LASTUPDATED or holding TIME in their name, and time
// columns, are left alone. Returns the values cleared.
int FixAllDates(db::Connection &conn);

// --- Report lists -----------------------------------------------------------

// A report's parameter list (one parameter number a line) with the active
// competitions' parameter 27 added first where it has 10 but not 27;
// unchanged otherwise.
QString WithActiveCompParam(const QString &paramDetails);
// Applies WithActiveCompParam to every report. Returns the reports changed.
int AddActiveCompParam(db::Connection &conn);

// The two fix-ups of every opening: expired permits (when the rights allow)
// and deleted matches. Each is its own action; a failure is thrown.
void RunStartupFixups(db::Connection &conn, const TUserRights &rights);

} // namespace pennant::fixups
