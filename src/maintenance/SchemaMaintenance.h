#pragma once
// Small routines that keep the schema and the key counters in order; the
// fix-up routines that upgrade lines call by name build on them. All of them
// work on the main data module's connection (MaindataModule()).
//
// Table and column names go into SQL text here; they come from the program
// itself and must be plain identifiers, else the routine does nothing.

#include <QString>
#include <functional>

#include <platform/db/Connection.h>
#include <platform/db/Services.h>

namespace pennant::maintenance {

// "Alter Table <Table> Alter <Column> Set Default <Default>"; a Default that
// contains the word DEFAULT (any case) is cut to the trimmed text after it
// ("TF_BOOLEAN DEFAULT 'T'" gives 'T'). A failure raises as the refusal
// "An error has occurred in running sql statement <statement>. ..." (ErrorMessageText).
void SetColumnDefault(const QString &table, const QString &column, const QString &defaultValue);

// Puts a one-character column into the domain TF_BOOLEAN: null values become
// 'T' (DefaultTrue) or 'F', the column's type becomes the domain, and with
// DefaultTrue its default becomes 'T'. A column already in the domain is left
// alone. A failure raises, the failed statement's as the refusal the user has
// always seen for it (SetColumnDefault's words; the change of type
// ScriptErrorText's); the statements before it stay done.
void ConvertColumnToBoolean(const QString &field, const QString &table, bool defaultTrue);

// Sets IDCTRL key counters to one more than the largest key in use: one
// counter by its key word (clearances, fixtures, category, reports, tribunals,
// messages, matches, tofroms, tofromclubs, vote_systems, laddertype,
// resulttype, leagues, clearancelogid, memactions, statprofile; any case) or
// all of them with "all". Any other word changes nothing. A counter query
// that gives no number throws EPYCException; one that cannot be read raises
// its database error; a counter that cannot be written raises as the refusal
// UpdateErrorText (the counters before it stay set). Returns the number of
// counters set.
int RepairIDControl(const QString &which);

// Rewrites the report names and titles in the interface language's columns
// (Name_<Language>, Title_<Language>; EN, FR or ES) through Translate (the
// program's ApplyTerminology, or RevertTerminology to undo it) and commits
// once. Does nothing when the main database is not connected. A database
// failure while rewriting or committing is rolled back and thrown (the caller
// shows it as the error "in updating report names"). False when nothing was
// done: another language, no connection, or a row another user changed.
[[nodiscard]] bool UpdateReportTerminology(const std::function<QString(const QString &)> &translate, const QString &language);

// CRC-16/ARC (polynomial 0x8005 reflected, initial value 0, no final XOR).
quint16 Crc16Arc(const QByteArray &data);

// True when the last line of Text, read as a whole number (0 when it is not
// one), equals the CRC-16/ARC of the other lines, each followed by CR LF.
bool CheckCrc16Trailer(const QString &text);

// The number of workstations working on the database: the user attachments of
// MON$ATTACHMENTS, our own included, without the engine's own (system)
// attachments, without its sweep's (the automatic sweep attaches as user
// SWEEPER, not as a system attachment) and without the attachments of the engine's tools and services
// (backup, restore, validation, statistics). A user who is not the database's
// owner or an administrator sees only attachments under their own name.
// -1 when the count cannot be read.
int ActiveUserCount(db::Connection &connection);

// Clears what a schema change cut off in its commit (the program killed, the
// machine stopped) can leave behind. The engine writes the record formats
// (RDB$FORMATS) and the page lists (RDB$PAGES) of new tables and views while
// their transaction commits, outside that transaction: when the commit never
// ends, they stay without their table. A table made later under the same
// relation id would take them over, and the DDL of that commit, run again,
// fails ("context not defined", "cannot create index"). Each leftover id is
// taken by a short-lived table, whose drop removes the leftovers with it, also
// a page list naming a page the commit never wrote; such a table that a
// clearing cut off in its turn left behind is dropped first. A record format
// the commit wrote without its index entry is out of the engine's reach and
// is neither counted nor cleared (validation reports it as an index error;
// a backup and restore removes it).
// Each round is two commits of a schema change, which a cut (a kill) could
// leave half-written in turn: the opening's tidy holds termination signals
// off while it clears. AtStep, when given, is called after each commit with
// "claim made" or "claim dropped" (a test holds the clearing there).
// Returns the number of relation ids cleared (0: nothing was left); throws
// db::DbError when the database cannot be changed.
int ClearInterruptedSchemaChanges(db::Connection &connection,
                                  const std::function<void(const QString &)> &atStep = {});
// The number of relation ids with such leftovers.
int InterruptedSchemaChangeLeftovers(db::Connection &connection);
// The name of the short-lived table. One that a kill cut off in its create's
// or drop's commit may name pages that were never written (or already freed):
// reading it stops the engine, and only the next clearing's drop is safe.
QString RelationIdClaimTable();

// Collects what a transaction cut off by a killed program left in the tables
// (its record versions, some without the index entries the engine had not
// yet written): reads every stored table whole. The engine removes such a
// version that a reader meets, but not always at once (it may leave it to
// its collector), so this is no substitute for TidyAfterUncleanEnd.
// Returns the number of tables read; throws db::DbError.
int CollectKilledTransactionGarbage(db::Connection &connection);

// The engine's word that a transaction ended without a commit or a rollback
// (its program killed, the machine stopped) and that what it left in the
// tables has not been swept away since: the oldest transaction the engine
// still finds of interest (not committed) lies more than one below the
// oldest one running, or, while no other transaction runs, the oldest one
// running lies below the next transaction's number (the figures a cut-off
// program left in the database's header). Throws db::DbError when the
// engine's figures cannot be read.
bool UncleanEndLeftoversRemain(db::Connection &connection);

// The parameters of every attachment made to a database before its
// opening's tidy (TidyAfterUncleanEnd) has run on it: the Data Manager's
// look at a location and its launch, the checks of a location, the backup
// tools' looks, the tidy's own look. Params as given, with an attachment
// that neither collects garbage nor starts the engine's automatic sweep when
// one of its transactions starts: such a sweep, before validation has put
// the page marks right, can turn the work of a transaction that never ended
// into committed work.
db::ConnectionParams BeforeTidyConnectionParams(db::ConnectionParams params);

// The engine's services work on a database through attachments of their
// own. A validation or a sweep that the engine ends in an error (a page past
// the file's end that it cannot read) leaves its attachment open on the
// embedded engine: the database stays in use, a restore over it is refused
// and the next validation fails, until the program ends. Made right before
// such a task, this ends, when it goes (on every path) or at end(), every
// attachment to the database that the engine made since, other than the
// engine's own system attachments and those through the network. Nothing
// else of this process may attach to the database meanwhile. Params are the
// database's, as the program opens it (made to start no automatic sweep).
// Never throws; when the database cannot be opened it ends nothing.
class EngineTaskAttachments
{
public:
    explicit EngineTaskAttachments(const db::ConnectionParams &params);
    ~EngineTaskAttachments();
    EngineTaskAttachments(const EngineTaskAttachments &) = delete;
    EngineTaskAttachments &operator=(const EngineTaskAttachments &) = delete;
    // Ends them now (once); the number ended.
    int end();

private:
    db::ConnectionParams m_params;
    qint64 m_since = -1;
};

// What the opening of a database did about an unclean end.
struct UncleanEndTidy
{
    bool found = false;     // the engine said a transaction had not ended
    bool mended = false;    // the engine's validation put the page marks right
    int damage = 0;         // errors that validation reported (not warnings)
    int schemaLeftoversCleared = 0; // relation ids a cut-off schema change left, cleared before the sweep
    int unwrittenPagesWritten = 0;  // empty pages written where a cut-off schema change's page list names pages it never wrote
    bool swept = false;     // the sweep ran and the engine's mark moved up
    int othersAttached = 0; // other workstations on the database: no mend, no sweep
    bool sweepHeldOff = false;  // the automatic sweep is off until a mend
    bool sweepLeftAlone = false; // its interval could not be kept in the database, so it was not turned off
    QString failure;        // what could not be done (the opening goes on)
};

// A seam of TidyAfterUncleanEnd for tests: BeforeWritingPages is called on
// a database file of this machine once the look has found the database to
// itself and every attachment of the tidy's own is closed, right before the
// pages are written (an attachment made there is one made after the look).
// AtStep is called with the name of each step the tidy has reached
// (UncleanEndTidySteps, in their order), before it goes on.
struct UncleanEndTidyHooks
{
    std::function<void()> beforeWritingPages;
    std::function<void(const QString &)> atStep;
};

// The steps of a tidy that has the database to itself and finds a cut-off
// schema change to clear, in their order: "looked" (nothing written yet),
// "kept" (the sweep interval kept in the database), "sweep off" (the
// automatic sweep turned off), "validating" (the pages a cut-off schema
// change never wrote are written), "clearing" (validated), "claim made" and
// "claim dropped" (inside the clearing, whose commits must not be cut
// off), "sweeping" (cleared), "swept" (swept and looked at again),
// "sweep back" (the interval put back; the kept one is forgotten next).
QStringList UncleanEndTidySteps();

// The sweep interval that a tidy turned off and has not yet put back, as the
// database keeps it for the next opening (VERSIONIB.TIDYSWEEPINTERVAL, or in
// a database that records no level yet the sequence
// PENNANT_TIDY_SWEEP_INTERVAL, which is there only while it keeps one); -1
// when none is kept. Throws db::DbError when it cannot be read.
int KeptSweepInterval(db::Connection &connection);

// Run when a database is opened, before anyone works on it (Connection open,
// none of its transactions started). When UncleanEndLeftoversRemain, the
// record versions of the transaction that never ended must be removed
// before anything moves the engine's mark past that transaction: a sweep
// moves it, and from then on the engine counts every version of it that is
// still there as committed. A sweep passes over the data pages that their
// pointer page marks as swept, and a program cut off while it wrote can
// leave that mark on a page whose new versions reached the disk without the
// pointer page's update. So the database is first validated through the
// services manager (what "gfix -v -full" does), which sets each pointer
// page's marks from its data pages, then what a schema change cut off in
// its commit left is cleared (ClearInterruptedSchemaChanges: a sweep would
// stop on a page list naming a page never written), and only then swept.
// Before all that, on a database file of this machine, each pointer page and
// index root page that such a leftover page list (or the short-lived table of
// a cut-off clearing) names and that was never written (all zeros, or past
// the end of the file) is written as an empty page of its kind: the
// clearing's drop reads them, and on a page never written it stops the
// engine and the leftover would stay for good. They are written into the
// file the engine has open (MON$DATABASE_NAME: a location may be an alias),
// never into a file made for them, and only under the lock the engine takes
// on that file, so that no attachment can start meanwhile; when the lock is
// held (somebody attached after the look) nothing is written and the tidy
// goes on as for other workstations. Validation needs
// the database to itself: Connection is closed for it and opened again.
// While the tidy works the engine's automatic sweep is off (sweep interval
// 0; the validation would start it), and once the tidy's own sweep has run
// the interval is set back to what it was. The interval it turns off is
// kept in the database first (KeptSweepInterval; a database below the level
// of its column is given the column, as the upgrade line that adds it does,
// and one that records no level a sequence of its own) and forgotten only
// once it is put back: a tidy cut off anywhere (a kill, the end of the
// program) leaves it there, and the next opening takes it for an unclean
// end, tidies again (finishing a clearing cut off between its rounds) and
// puts that interval back. An interval that cannot be kept (no right to
// change the database) is not turned off (SweepLeftAlone). Termination signals wait while the clearing and the
// column commit. The attachments the engine's validation and sweep make
// end with them, also when the engine ends them in an error
// (EngineTaskAttachments).
// When other workstations are attached (a server) nothing is mended or
// swept, and the engine's automatic sweep (which would strike the same way)
// is turned off (sweep interval 0) until an opening that has the database
// to itself has mended it. The engine's figures are read through an
// attachment that starts no automatic sweep. Service gives the services
// manager's credentials (a server's location goes to that server with the
// path as it knows it). When nothing is found nothing is done; when the
// figures cannot be read, Failure says so and nothing is done. Never throws.
UncleanEndTidy TidyAfterUncleanEnd(db::Connection &connection, const db::ServiceParams &service = {},
                                   const UncleanEndTidyHooks &hooks = {});

// Sets the sweep interval of the database at Location (as the program opens
// it: a server's location goes to that server's services manager with
// Service's credentials). False on any error, without a message.
[[nodiscard]] bool SetDatabaseSweepInterval(const db::ServiceParams &service, const QString &location, int interval);

// The sweep interval in the database's header (-1 when it cannot be read).
int DatabaseSweepInterval(db::Connection &connection);

} // namespace pennant::maintenance
