#pragma once
// Bringing a database to the schema level of the installed program.
//
// Script lines ("primerlistIB.cfg" beside the program, and the one-off
// bootstrap file "specstrap.cfg"): number, comma, type letter, comma, text.
//   R  run the fix-up routine of that name (NamedRoutines)
//   S  run the script file <program folder>/<text>.sql (RunSQLScript)
//   X  skip the line
//   L  upgrade: one SQL statement; bootstrap: skipped
//   N  upgrade: one SQL statement whose failure is tolerated; bootstrap: one SQL statement
//   any other letter: one SQL statement
// Every line that runs is written to "bootstrap.log" beside the program; a
// failing line goes to the log and to table UpgradeErrors, and the run goes on.
//
// A line and its bookkeeping commit together: the statement (or the script's
// last transaction) commits with the line's BUILT_TO step and the removal of
// its old UpgradeErrors rows, and a failing line is rolled back. So a run cut
// off at any moment (a killed process, a lost connection) leaves BUILT_TO
// before every line that has not committed, and the next run does that line
// again. Before its first line that run clears what the cut-off one left: the
// leftovers of a schema change cut off in its commit, and (when the database
// is still marked as upgrading) the cut-off transaction's record versions. The shipped scripts are each one transaction (schema/README.md); an
// R line's routine commits on its own and must be safe to run again.
// The first lines of a new database run before VERSIONIB has its row and
// cannot record their level: while it has none, an S line whose objects are
// all there already counts as done (a cut-off run committed it), and of a
// line with some of them there only the rest is made.
//
// UpgradeRunner runs the lines on the main data module's connection
// (MaindataModule().MainFIBDatabase); it shows nothing itself: questions and
// messages go through the dialogs service (ui::dialogs()), the wait window
// through UpgradeProgress, and the rest of the program through UpgradeHooks.
//
// The same line-running code builds the blank template database (the tool
// pennant_mktemplate): with `interactive` off nothing is asked or shown, and
// the first failing line ends the run with UpgradeLineError.

#include <QString>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <stdexcept>

#include <platform/db/Services.h>

#include "maintenance/SqlScript.h"

namespace pennant::db {
class Transaction;
}

namespace pennant::maintenance {

// What the wait window shows while a runner works. The shell's TWaitForm
// implements it (its FirstLine, SecondLine and ProgressBar); every call may be
// ignored. The runner creates nothing itself: it calls show() when it starts
// showing progress and close() when it is done.
class UpgradeProgress
{
public:
    virtual ~UpgradeProgress() = default;
    virtual void setFirstLine(const QString &text) = 0;
    virtual void setSecondLine(const QString &text) = 0;
    // Makes the progress bar visible with that range.
    virtual void showProgressBar(int minimum, int maximum) = 0;
    virtual void setProgressPosition(int position) = 0;
    virtual void show() = 0;          // non-modal: the run goes on
    virtual void bringToFront() = 0;
    virtual void close() = 0;
};

// A message for the support mailbox, handed to the e-mail subsystem's
// message editor (TMessageEditorForm.OpenFormWith), which takes the message's
// key.
struct SupportMessage
{
    QString to;              // the support mailbox's address
    QString subject;         // application title + " Upgrade Problems"
    QStringList attachments; // "bootstrap.zip", or "bootstrap.log" when zipping failed
};

// The parts of the program a run touches besides the database. Each one is
// optional: an empty function is skipped.
struct UpgradeHooks
{
    std::function<void(const QString &)> setStatusText;  // first panel of the main window's status bar
    std::function<void(bool busy)> setBusyCursor;        // hourglass while a runner works
    std::function<bool()> crashReporterActive;           // the crash reporter is switched off during a run
    std::function<void(bool active)> setCrashReporter;
    std::function<void()> restartOnTerminate;            // after a damaged-database message
    std::function<void()> processEvents;                 // once per line; default: QCoreApplication::processEvents
    // Opens the message editor with the problem report, modally. While the
    // e-mail subsystem is not part of the build this stays empty and the
    // report tells the user that e-mail is not available.
    std::function<void(const SupportMessage &)> openMessageEditor;
};

// The fix-up routines that R lines may call: one fixed list, filled by the
// main window at start-up with the routines it publishes. Names are compared
// without regard to case.
class NamedRoutines
{
public:
    using Routine = std::function<void()>;
    void add(const QString &name, Routine routine);
    void remove(const QString &name);
    bool contains(const QString &name) const;
    QStringList names() const;
    // Runs the routine; an unknown name throws EPYCException
    // "Cannot find procedure " + Name.
    void run(const QString &name) const;

    // The program's list.
    static NamedRoutines &instance();

private:
    std::map<QString, Routine> m_routines;  // keyed by the upper-cased name
};

// Runs a routine of NamedRoutines::instance(); the name is cut to 255 characters.
void RunNamedRoutine(const QString &name);

// One row of UpgradeErrors with the current date and time; a failure is only
// logged (the upgrade reports the line's error itself).
// A text longer than its column is cut to the column, so the row is written.
void LogUpgradeError(int lineNo, const QString &text, const QString &message, const QString &lineCode);

// The rows of UpgradeErrors that the upgrade error window lists (not the
// line codes L and N), newest first.
QString UpgradeErrorListStatement();

// Text cut to whole characters that fit the UpgradeErrors column Column (as
// the table in the database defines it); unchanged when the width cannot be read.
QString FitUpgradeErrorsColumn(const QString &column, const QString &text);

// A line that failed while the runner was not interactive (the template build).
class UpgradeLineError : public std::runtime_error
{
public:
    UpgradeLineError(int lineNo, const QString &text, const QString &message);
    int lineNo() const { return m_lineNo; }
    QString text() const { return m_text; }
    QString message() const { return m_message; }  // the engine's (or routine's) message
    // "Line <n> (<text>) failed: <message>"
    QString describe() const;

private:
    int m_lineNo;
    QString m_text;
    QString m_message;
};

struct UpgradeOptions
{
    QString programFolder;     // "primerlistIB.cfg", the ".sql" scripts, "bootstrap.log"
    QString logFolder;         // where "bootstrap.log" and "bootstrap.zip" go; empty: programFolder
    QString bootstrapFolder;   // where "specstrap.cfg" is looked for (the database's folder
                               // for a local location, else the program's folder)
    QString applicationTitle;
    bool forceAll = false;     // "/b=T": run every line of the list again
    bool interactive = true;   // false: no questions, no messages, stop at the first failure
    QString supportAddress;    // To of the problem report
    // The services manager that sets the sweep interval of the database
    // (server empty: the embedded engine). Sweep interval changes are skipped
    // when setSweep is off.
    bool setSweep = true;
    db::ServiceParams sweepService;
    UpgradeProgress *progress = nullptr;
    NamedRoutines *routines = nullptr;  // null: NamedRoutines::instance()
    UpgradeHooks hooks;
};

// Where "specstrap.cfg" belongs for a database location: the database file's
// folder for a local location (no "host:" part), else the program's folder.
// The upgrade error viewer also counts a server that names this computer
// (LocalHost true) as local.
QString BootstrapFolderFor(const QString &databaseLocation, const QString &programFolder, bool localHost = false);

// "/b=" followed by T or Y (either case) among the program's arguments.
bool UpgradeForceFlag(const QStringList &arguments);

class UpgradeRunner
{
public:
    explicit UpgradeRunner(UpgradeOptions options);

    // Runs the lines of "primerlistIB.cfg" above BUILT_TO. True: the database
    // is at the list's level or the run took place (whatever its errors);
    // false: the list is missing, other users are working, or the user
    // declined. A line without a number ends the run with EPYCException
    // (after the clean-up); not interactive, the first failing line ends it
    // with UpgradeLineError. Interactive, a failing line above BUILT_TO
    // (other than a tolerated N line) is recorded and ends the run, so that
    // BUILT_TO never passes it and the next start does it again. A failure to
    // read or write the run's marks (IDCTRL.Upgrading, BUILT_TO) raises;
    // interactive, a failed write as the refusal UpdateErrorText.
    bool UpgradeDatabase();

    // Runs "specstrap.cfg" once and renames it to "specstrap.bak". True when
    // there was no file or it was run; false when the user declined.
    bool BootstrapDatabase();

    // Offers to mail "bootstrap.log" (zipped) to support.
    void ReportUpgradeProblems(int errorCount);

    // What the last run (interactive) could not do and the user is to be
    // told, in the order met: other users working, a database the run found
    // corrupted, a run mark that could not be cleared, a bootstrap file that
    // could not be renamed. Kept however the run ended (a raise too); the
    // window that ran it shows each as a refusal.
    const QStringList &refusals() const { return m_refusals; }

    // Failed lines counted by the last run (above BUILT_TO for the upgrade).
    int errorCount() const { return m_errorCount; }
    // The last line number processed by the last upgrade run (0: none).
    int lastProcessed() const { return m_lastProcessed; }

    QString logFile() const;
    static QString listFileName() { return QStringLiteral("primerlistIB.cfg"); }
    static QString bootstrapFileName() { return QStringLiteral("specstrap.cfg"); }

private:
    enum class Runner { Upgrade, Bootstrap };
    // Runs a line; LastStep joins the transaction of the line's (last) work.
    void runLine(Runner runner, QChar letter, const QString &text, const ScriptLastStep &lastStep);
    // Runs a script line again that a run cut off may have committed before
    // the database held its schema level.
    void runScriptAgain(const QString &path, const ScriptLastStep &lastStep);
    void log(const QString &entry);
    void setUpgrading(bool on);
    void setSweepInterval(int interval);
    void processEvents();
    static bool previousRunCutOff();
    void clearInterruptedSchemaChanges(bool previousRunCutOff);

    UpgradeOptions m_opt;
    int m_errorCount = 0;
    int m_lastProcessed = 0;
    QStringList m_refusals;
    // The database holds no schema level yet (VERSIONIB has no row): the
    // lines that run cannot record that they are done.
    bool m_levelUnrecorded = false;
};

// Reads VERSIONIB.BUILT_TO (0 when the table is empty or not made yet); a
// failed read raises.
int ReadBuiltTo();

// --- writing failed lines into a bootstrap file (the upgrade error viewer) ---------

struct UpgradeErrorLine
{
    int lineNo = 0;
    QString lineCode;
    QString sqlText;
};

// The lines of a bootstrap file for the chosen rows of the error list, given
// in the list's order (newest first): walked from the last to the first
// (oldest first), a row is written as "<LineNo>,<LineCode>,<SQLText>" unless
// the row just before it in that walk has the same line number.
QStringList SpecstrapLines(const QList<UpgradeErrorLine> &rowsInListOrder);

// Writes the lines (each ended by a line break) as Folder/"specstrap.cfg",
// whole or not at all. Throws EPYCException naming the file when it cannot
// be written.
void WriteSpecstrapFile(const QString &folder, const QStringList &lines);

// Another workstation says it is upgrading this database (IDCTRL Upgrading
// 'T'), in the caller's transaction.
bool UpgradeUnderway(db::Transaction &tr);

} // namespace pennant::maintenance
