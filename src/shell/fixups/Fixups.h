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
int MergeDuplicateOnlineIDs(db::Connection &conn);

// Seasons sharing an online id are merged into the first of them (a current
// one before a historical one, then the lowest id). Returns the seasons merged.
int FixDuplicateSeasons(db::Connection &conn);

// Rebuilds the member-season records and their flags from the current
// registrations and officials' appointments.
void UpdatePlayerSeasons(db::Connection &conn, FixupProgress *progress);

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
