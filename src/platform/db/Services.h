#pragma once
// The engine's services manager: backup, restore, validation and statistics.
//
// Works on a server ("host:service_mgr", "host/port:service_mgr") or, with an
// empty server name, on the embedded engine in this process; database and
// backup paths are then local paths. Each call attaches to the services
// manager, runs one task to its end and detaches.
//
// The engine's output lines are delivered one at a time to the optional
// callback; returning false from it asks to cancel, and the call returns with
// cancelled set. The engine has no way to stop a task once started: on a
// server the layer stops reading and detaches (the server finishes the task on
// its own); on the embedded engine, whose task runs inside this process, the
// layer waits for the task to end without delivering further lines, because a
// task still running when the process ends brings the process down. Either way
// a cancelled backup or restore has left an output file that callers must treat
// as unfinished and remove. Errors are thrown as DbError with the engine's
// message.
//
// A restore on the embedded engine runs in a program of its own (the restore
// worker, pennant_restore, beside this program), with an engine lock folder of
// its own: the engine ends the process whose database write fails at some
// moments (a disk that fills up), and it asks on the process's terminal or
// standard input for the next volume of a backup file that ends too soon. The
// worker has no terminal and an empty input, so such a backup fails; its end,
// however it comes, is a DbError here, and this process goes on. Cancelling
// it ends the worker at once.
//
// Validation needs the database to itself: close other connections to it first.

#include <QString>
#include <QStringList>
#include <functional>

namespace Firebird {
class IService;
}

namespace pennant::db {

struct ServiceParams
{
    QString server;       // empty: embedded; else "host" or "host/port"
    QString user;         // e.g. "SYSDBA"; for embedded any name is accepted
    QString password;
    int connectTimeoutSeconds = 15;
};

// A database location split as the engine reads it: "host:path" and
// "host/port:path" name a server (Server "host" or "host/port", Path the path
// as the server sees it); a one-letter part before the colon is a drive, and
// a location without a server part is a local path (Server empty).
struct DatabaseLocation
{
    QString server, path;
    bool onServer() const { return !server.isEmpty(); }
};
DatabaseLocation SplitDatabaseLocation(const QString &location);

// The services manager that works on the database at Location, and the
// database's name for it: a server's location goes to that server's services
// manager (Params with its Server set from the location) with the path as the
// server knows it; a local path to Params' own (the embedded engine when its
// Server is empty).
struct ServiceTarget
{
    ServiceParams params;
    QString database;
};
ServiceTarget ServiceTargetFor(const QString &location, const ServiceParams &params = {});

struct BackupOptions
{
    bool verbose = true;          // a line per object backed up
    bool ignoreLimbo = false;     // leave out record versions of transactions in limbo
    bool noGarbageCollect = false; // do not collect garbage while reading
};

struct RestoreOptions
{
    bool replace = false;         // overwrite an existing database; else the file must not exist
    int pageSize = 0;             // 0: as in the backup; else raised to at least 4096
    bool verbose = true;
    bool useAllSpace = false;     // fill data pages completely instead of leaving room for updates
};

// The repair service's switches (gfix's). The engine refuses some of them
// together ("incompatible switch combination"), so validate() runs them as
// steps, each a call of its own, in this order: the validation (validate,
// or mend, which validates too; with full, checkOnly, ignoreChecksum and
// killShadows), then the sweep, then the list of transactions in limbo. A
// step runs when its switch is set (checkOnly alone also asks for the
// validation); the validation also runs when no other step is asked for.
struct ValidateOptions
{
    bool full = true;             // also check record structures, not only pages
    bool mend = false;            // mark damaged records and pages unused
    bool ignoreChecksum = false;
    bool checkOnly = false;       // read only: report, change nothing
    bool killShadows = false;     // drop unavailable shadow files
    bool sweep = false;           // remove the record versions no transaction can see (as sweep())
    bool listLimbo = false;       // list transactions in limbo (reported by the engine, no lines)
    bool validate = true;         // check the pages (and with full the records)
    // Whether the validation step runs (see above).
    bool validates() const { return validate || mend || checkOnly || !(sweep || listLimbo); }
};

struct StatisticsOptions
{
    bool headerOnly = true;       // header page only; else data and index pages of user tables too
};

struct ServiceResult
{
    bool cancelled = false;
    QStringList lines;            // every output line, also those given to the callback
};

// Receives one output line; return false to cancel.
using ServiceOutput = std::function<bool(const QString &line)>;

class Services
{
public:
    explicit Services(const ServiceParams &params = {});

    ServiceResult backup(const QString &database, const QString &backupFile,
                         const BackupOptions &options = {}, const ServiceOutput &output = {});
    ServiceResult restore(const QString &backupFile, const QString &database,
                          const RestoreOptions &options = {}, const ServiceOutput &output = {});
    // The restore by the engine of this process, whatever the server: only
    // the restore worker calls it.
    ServiceResult restoreHere(const QString &backupFile, const QString &database,
                              const RestoreOptions &options = {}, const ServiceOutput &output = {});
    // The restore worker's program file: beside this program's.
    static QString restoreWorkerProgram();
    // The result's lines are the engine's error reports (each damaged page or
    // record with its table, then the engine's summary counts); none for a
    // sound database. Damage is reported, not thrown. A step that fails
    // throws, and the steps after it do not run.
    ServiceResult validate(const QString &database, const ValidateOptions &options = {},
                           const ServiceOutput &output = {});
    ServiceResult statistics(const QString &database, const StatisticsOptions &options = {},
                             const ServiceOutput &output = {});

    // Attaches to the services manager and leaves again: DbError when it
    // cannot be reached or refuses the login.
    void checkLogin();
    // Database properties, set through the services manager.
    void setSqlDialect(const QString &database, int dialect);
    void setSweepInterval(const QString &database, int interval);
    // Sweeps the database (gfix -sweep): removes the record versions no
    // transaction can see any more, those of transactions that never ended
    // among them, and moves the engine's oldest interesting transaction up.
    void sweep(const QString &database);

private:
    Firebird::IService *attach();
    ServiceResult repair(const QString &database, int switches, const ServiceOutput &output);
    ServiceResult run(const QByteArray &spb, const ServiceOutput &output);
    ServiceResult restoreInWorker(const QString &backupFile, const QString &database,
                                  const RestoreOptions &options, const ServiceOutput &output);
    ServiceParams m_params;
};

} // namespace pennant::db
