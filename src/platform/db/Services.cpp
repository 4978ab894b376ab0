/*
 * Runs the engine's service tasks: most methods fill a parameter block and hand it to run(), which
 * attaches, starts the task, collects its output lines and detaches when its Session goes. A
 * restore without a server name goes to a second process instead, whose messages are read back
 * into the same kind of ServiceResult. validate() splits its options into repair() calls, and
 * repair() turns the engine's damage summary from an error into lines. The calls share only
 * m_params, set by the constructor, so they need no order among themselves.
 */
#include "Services.h"

#include "FbApi.h"
#include "RestoreWorkerProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

#ifdef Q_OS_UNIX
#include <csignal>
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

using namespace Firebird;

namespace pennant::db {

namespace {

// Reads the isc_info_svc_line answer: false when the service has finished.
bool takeLine(const unsigned char *buf, unsigned size, QString *line)
{
    const unsigned char *p = buf;
    const unsigned char *end = buf + size;
    while (p < end && *p != isc_info_end) {
        const unsigned char item = *p++;
        if (item == isc_info_svc_line) {
            // The item's text follows a two-byte length; an answer too short to hold that length
            // is taken as the end, as is a length of zero.
            if (end - p < 2)
                return false;
            const unsigned len = unsigned(isc_portable_integer(p, 2));
            p += 2;
            if (len == 0)
                return false;
            *line = QString::fromUtf8(reinterpret_cast<const char *>(p), int(qMin<ptrdiff_t>(len, end - p)));
            return true;
        }
        // Nothing to deliver yet, but the task still runs: the null line tells run() to ask again,
        // while false would end its loop.
        if (item == isc_info_truncated || item == isc_info_data_not_ready) {
            *line = QString();
            return true;
        }
        return false;
    }
    return false;
}

// Rounds up to the next size in the list and caps at the largest: 1000 gives 4096, 5000 gives
// 8192, 20000 gives 16384. restoreHere() calls it only for a size above 0, since 0 means the
// backup's own page size.
int pageSizeFor(int requested)
{
    for (int size : {4096, 8192, 16384})
        if (requested <= size)
            return size;
    return 16384;
}

} // namespace

DatabaseLocation SplitDatabaseLocation(const QString &location)
{
    // The first colon decides. In "host/3050:/db/a.fdb" it is at 9, which gives server "host/3050"
    // and path "/db/a.fdb"; in "C:/db/a.fdb" it is at 1, so the whole text stays a local path, as
    // it does without a colon (-1).
    const qsizetype colon = location.indexOf(QLatin1Char(':'));
    if (colon <= 1)
        return {QString(), location};
    return {location.left(colon), location.mid(colon + 1)};
}

ServiceTarget ServiceTargetFor(const QString &location, const ServiceParams &params)
{
    const DatabaseLocation split = SplitDatabaseLocation(location);
    // Starts from a copy of the caller's parameters, so user, password and timeout carry over to
    // the server found in the location; a local path leaves the caller's server as it was.
    ServiceTarget target{params, split.path};
    if (split.onServer())
        target.params.server = split.server;
    return target;
}

Services::Services(const ServiceParams &params) : m_params(params) {}

namespace {

// A services manager session, detached when it goes.
class Session
{
public:
    explicit Session(IService *svc) : m_svc(svc) {}
    ~Session()
    {
        // The status is a local one and is not checked with a throw, because this destructor also
        // runs while a DbError from run() is on its way out.
        fb::Status ds;
        m_svc->detach(&ds);
        // A detach that succeeds gives up the interface itself; only after a failed one is the
        // reference still held here and has to be released.
        if (ds.failed())
            m_svc->release();
    }
    // Not copyable, as two sessions on one pointer would detach it twice.
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;
    IService *operator->() const { return m_svc; }

private:
    IService *m_svc;
};

} // namespace

// The caller owns the service returned and must detach it, which is why both callers put it
// straight into a Session. On failure it throws and there is nothing to detach.
IService *Services::attach()
{
    fb::Status st;
    fb::Xpb attach(IXpbBuilder::SPB_ATTACH);
    if (!m_params.user.isEmpty())
        attach.string(isc_spb_user_name, m_params.user);
    if (!m_params.password.isEmpty())
        attach.string(isc_spb_password, m_params.password);
    if (!m_params.server.isEmpty() && m_params.connectTimeoutSeconds > 0)
        attach.integer(isc_spb_connect_timeout, m_params.connectTimeoutSeconds);
    // Tells the engine that the strings in this block are UTF-8, so names with letters outside
    // ASCII are read correctly.
    attach.tag(isc_spb_utf8_filename);
    const QByteArray spb = attach.data();
    const QByteArray name = (m_params.server.isEmpty() ? QStringLiteral("service_mgr")
                                                       : m_params.server + QStringLiteral(":service_mgr")).toUtf8();

    IProvider *provider = fb::master()->getDispatcher();
    IService *svc = provider->attachServiceManager(&st, name.constData(), unsigned(spb.size()),
                                                   reinterpret_cast<const unsigned char *>(spb.constData()));
    // Released before check(), which may throw, so the provider is given back on both ways out.
    provider->release();
    st.check(QStringLiteral("Cannot reach the services manager %1:").arg(QString::fromUtf8(name)));
    return svc;
}

void Services::checkLogin()
{
    // Attaching is the whole test: attach() throws when it fails, and the Session detaches at the
    // end of the scope.
    Session session(attach());
}

ServiceResult Services::run(const QByteArray &start, const ServiceOutput &output)
{
    Session svc(attach());
    fb::Status st;
    const unsigned char receive[] = {isc_info_svc_line};
    unsigned char buf[16384];
    svc->start(&st, unsigned(start.size()), reinterpret_cast<const unsigned char *>(start.constData()));
    if (st.failed()) {
        // A task that ends at once (the validation of a small database) can
        // fail its start with the part of its status written so far: the
        // summary's heading without the counts under it. The next query
        // gives the whole status; a different failure there (the task
        // never began) leaves the start's own.
        const DbError started = st.error({});
        fb::Status whole;
        svc->query(&whole, 0, nullptr, sizeof receive, receive, sizeof buf, buf);
        if (whole.failed()) {
            const DbError complete = whole.error({});
            if (complete.gdsCode() == started.gdsCode())
                throw complete;
        }
        throw started;
    }

    // Each query brings at most one line, as receive asks for a single item, so the loop runs
    // until takeLine() reports the end or the caller cancels.
    ServiceResult result;
    for (;;) {
        svc->query(&st, 0, nullptr, sizeof receive, receive, sizeof buf, buf);
        if (st.failed())
            throw st.error({});
        QString line;
        if (!takeLine(buf, sizeof buf, &line))
            break;
        if (line.isNull())
            continue;
        if (result.cancelled)
            continue;  // embedded: let the task finish, see the header
        // The line is kept before the callback sees it, so the line at which the caller cancels is
        // in the result too.
        result.lines << line;
        if (output && !output(line)) {
            result.cancelled = true;
            // On a server the loop can be left at once, and the Session's detach ends the
            // connection. Embedded, it goes on querying and drops the lines until the task has
            // ended.
            if (!m_params.server.isEmpty())
                break;
        }
    }
    return result;
}

void Services::setSqlDialect(const QString &database, int dialect)
{
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_properties);
    spb.string(isc_spb_dbname, database);
    spb.integer(isc_spb_prp_set_sql_dialect, dialect);
    // No callback is passed, so this cannot be cancelled; a refusal by the engine comes out of
    // run() as a DbError.
    run(spb.data(), {});
}

void Services::setSweepInterval(const QString &database, int interval)
{
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_properties);
    spb.string(isc_spb_dbname, database);
    spb.integer(isc_spb_prp_sweep_interval, interval);
    run(spb.data(), {});
}

void Services::sweep(const QString &database)
{
    // The sweep is a switch of the repair service, so it shares repair() with validate(); its
    // result is dropped and only a failure reaches the caller.
    repair(database, isc_spb_rpr_sweep_db, {});
}

ServiceResult Services::backup(const QString &database, const QString &backupFile,
                               const BackupOptions &options, const ServiceOutput &output)
{
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_backup);
    spb.string(isc_spb_dbname, database);
    spb.string(isc_spb_bkp_file, backupFile);
    const int bits = (options.ignoreLimbo ? isc_spb_bkp_ignore_limbo : 0)
                     | (options.noGarbageCollect ? isc_spb_bkp_no_garbage_collect : 0);
    if (bits)
        spb.integer(isc_spb_options, bits);
    if (options.verbose)
        spb.tag(isc_spb_verbose);
    return run(spb.data(), output);
}

ServiceResult Services::restore(const QString &backupFile, const QString &database,
                                const RestoreOptions &options, const ServiceOutput &output)
{
    // Only the embedded engine needs the worker. The worker's own Services has an empty server
    // too, so it must call restoreHere(): through restore() it would start another worker.
    if (m_params.server.isEmpty())
        return restoreInWorker(backupFile, database, options, output);
    return restoreHere(backupFile, database, options, output);
}

ServiceResult Services::restoreHere(const QString &backupFile, const QString &database,
                                    const RestoreOptions &options, const ServiceOutput &output)
{
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_restore);
    spb.string(isc_spb_bkp_file, backupFile);
    spb.string(isc_spb_dbname, database);
    // The options are always written, unlike in backup(), because one of replace and create is set
    // in either case.
    spb.integer(isc_spb_options, (options.replace ? isc_spb_res_replace : isc_spb_res_create)
                                     | (options.useAllSpace ? isc_spb_res_use_all_space : 0));
    if (options.pageSize > 0)
        spb.integer(isc_spb_res_page_size, pageSizeFor(options.pageSize));
    if (options.verbose)
        spb.tag(isc_spb_verbose);
    return run(spb.data(), output);
}

QString Services::restoreWorkerProgram()
{
    QString folder;
    // applicationDirPath() needs an application object. Without one the folder comes from the
    // running program's link, with the last part cut off: "/opt/app/prog" gives "/opt/app".
    if (QCoreApplication::instance())
        folder = QCoreApplication::applicationDirPath();
    else
        folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(QLatin1Char('/'), 0, -2);
    return QDir(folder).filePath(QStringLiteral("pennant_restore"));
}

ServiceResult Services::restoreInWorker(const QString &backupFile, const QString &database,
                                        const RestoreOptions &options, const ServiceOutput &output)
{
    namespace protocol = restoreworker;
    const QString program = restoreWorkerProgram();
    const QString what = QStringLiteral("the restore of %1 into %2")
                             .arg(QDir::toNativeSeparators(backupFile), QDir::toNativeSeparators(database));
    if (!QFileInfo(program).isExecutable())
        throw DbError(QStringLiteral("The program that runs the database engine's restore (%1) is missing, so %2 "
                                     "could not run. Please reinstall this program.")
                          .arg(QDir::toNativeSeparators(program), what));
    // The engine's machine-wide shared memory of a worker that ends half-way
    // (its mutexes stay taken) must never block this program's own engine.
    QTemporaryDir lockFolder;
    // Declared after lockFolder and so destroyed before it: the QProcess destructor ends a worker
    // still running, also when the callback throws, and only then is its lock folder removed.
    QProcess worker;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (lockFolder.isValid())
        environment.insert(QStringLiteral("FIREBIRD_LOCK"), lockFolder.path());
    worker.setProcessEnvironment(environment);
#ifdef Q_OS_UNIX
    worker.setChildProcessModifier([] {
        // No terminal to ask on; and it goes when this program goes.
        ::setsid();
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    });
#endif
    worker.start(program, protocol::arguments(backupFile, database, options, m_params.user));
    if (!worker.waitForStarted(30000))
        throw DbError(QStringLiteral("The program that runs the database engine's restore (%1) could not be "
                                     "started, so %2 did not run: %3")
                          .arg(QDir::toNativeSeparators(program), what, worker.errorString()));
    // The password goes through standard input because a process's arguments can be seen by others
    // on the machine. Closing the channel afterwards gives the worker an end of input, so a later
    // read there does not wait.
    worker.write(m_params.password.toUtf8() + '\n');
    worker.closeWriteChannel();

    ServiceResult result;
    bool ended = false;
    std::optional<DbError> failure;
    // Sorts one message into the result. A failure is only noted here and thrown after the worker
    // has ended, and a line of no known kind is passed over.
    const auto take = [&](QByteArray line) {
        line.chop(line.endsWith('\n') ? 1 : 0);
        if (line.startsWith("L ")) {
            const QString text = protocol::decoded(line.mid(2));
            result.lines << text;
            if (output && !output(text))
                result.cancelled = true;
        } else if (line.startsWith("E ")) {
            // For "E 335740952 Some text" the rest is "335740952 Some text": the space at 9 parts
            // the code from the message. Without a space the message is empty and the whole rest
            // is read as the code.
            const QByteArray rest = line.mid(2);
            const qsizetype space = rest.indexOf(' ');
            failure.emplace(protocol::decoded(space < 0 ? QByteArray() : rest.mid(space + 1)), 0,
                            rest.left(space).toLongLong());
        } else if (line + '\n' == protocol::endMessage()) {
            ended = true;
        }
    };
    while (!result.cancelled) {
        // Complete lines are taken before the state is looked at, so output that arrived before
        // the worker ended is still delivered. The wait of 100 ms only limits how long one turn of
        // the loop lasts.
        if (worker.canReadLine()) {
            take(worker.readLine());
            continue;
        }
        if (worker.state() == QProcess::NotRunning)
            break;
        worker.waitForReadyRead(100);
    }
    if (result.cancelled) {
        // What it wrote so far is the caller's to take away.
        worker.kill();
        // Waits until the process is really gone, so it no longer writes to the database file when
        // the caller removes it.
        worker.waitForFinished(-1);
        return result;
    }
    worker.waitForFinished(-1);
    // Takes what was still in the pipe when the loop ended, including a last line without its line
    // break, which canReadLine() does not report.
    while (!worker.atEnd())
        take(worker.readLine());
    // Comes before the check of the exit code: a worker that reports a failure also exits with 1,
    // and the general message below would hide the engine's own.
    if (failure)
        throw *failure;
    // Success needs the "OK" message as well as a normal exit with 0, so a worker that dies
    // without a word counts as failed.
    if (!ended || worker.exitStatus() != QProcess::NormalExit || worker.exitCode() != 0)
        throw DbError(QStringLiteral("The database engine stopped during %1 without finishing it.").arg(what));
    return result;
}

ServiceResult Services::validate(const QString &database, const ValidateOptions &options,
                                 const ServiceOutput &output)
{
    // The engine takes the validation (validate_db or mend_db, which
    // validates too) with its modifiers, but neither it nor the list of
    // transactions in limbo together with the sweep, nor validate_db with
    // mend_db: each step is a call of its own. The validation goes first, so
    // that the sweep passes over pages whose marks it has set right.
    const int common = options.ignoreChecksum ? isc_spb_rpr_ignore_checksum : 0;
    QList<int> steps;
    // With the default options this gives one step, validate_db with full. With validate off and
    // sweep on, validates() is false and the sweep is the only step.
    if (options.validates())
        steps << ((options.mend ? isc_spb_rpr_mend_db : isc_spb_rpr_validate_db) | (options.full ? isc_spb_rpr_full : 0) |
                  (options.checkOnly ? isc_spb_rpr_check_db : 0));
    if (options.sweep)
        steps << isc_spb_rpr_sweep_db;
    if (options.listLimbo)
        steps << isc_spb_rpr_list_limbo_trans;
    // There is always a first step: validates() is false only when sweep or listLimbo is set, and
    // each of those adds one.
    if (options.killShadows)
        steps.first() |= isc_spb_rpr_kill_shadows;
    ServiceResult result;
    for (const int step : std::as_const(steps)) {
        const ServiceResult r = repair(database, step | common, output);
        result.lines += r.lines;
        if (r.cancelled) {
            result.cancelled = true;
            break;
        }
    }
    return result;
}

ServiceResult Services::repair(const QString &database, int switches, const ServiceOutput &output)
{
    // The engine's validation (gfix -v) ends with its summary as an error status
    // when it found damage; the details of each error then come from the online
    // validation, which names the table, page and record.
    constexpr long long kValidationSummary = 335740952;  // "Summary of validation errors"
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_repair);
    spb.string(isc_spb_dbname, database);
    spb.integer(isc_spb_options, switches);
    ServiceResult result;
    QStringList summary;
    try {
        result = run(spb.data(), output);
    } catch (const DbError &e) {
        // Only the damage summary is turned into lines; any other failure goes on to the caller
        // and so ends validate() as well.
        if (e.gdsCode() != kValidationSummary)
            throw;
        // Makes plain lines of the message: "-\tSome errors\t: 3" becomes "Some errors : 3", and
        // lines left empty are dropped.
        for (QString line : e.message().split(QLatin1Char('\n'))) {
            line.replace(QLatin1Char('\t'), QLatin1Char(' '));
            while (line.startsWith(QLatin1Char('-')))
                line.remove(0, 1);
            line = line.simplified();
            if (!line.isEmpty())
                summary << line;
        }
    }
    // Without a summary there is no damage to look up, so a sound database and the sweep and limbo
    // steps return here.
    if (summary.isEmpty() || result.cancelled)
        return result;

    // The online validation's findings begin with "Error" or "Warning"; a
    // table or an index it names (it names every one it checks, "Relation
    // 263 (UPGRADEERRORS) is ok") is no finding, whatever its name holds,
    // and neither is its count unless it counts something.
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d+\\s*"));
    // Both patterns expect their word at the very start, so the time stamp and the spaces around a
    // line have to be removed before matching. "Relation 128 (MATCHES) : 2 ERRORS found" is kept,
    // the same line with 0 is not.
    static const QRegularExpression finding(QStringLiteral("^(Error|Warning)\\b"));
    static const QRegularExpression counted(QStringLiteral("^(Relation|Index) \\d+ \\(.*\\) : [1-9]\\d* (ERRORS|WARNINGS) found"));
    fb::Xpb online(IXpbBuilder::SPB_START);
    online.tag(isc_action_svc_validate);
    online.string(isc_spb_dbname, database);
    QStringList details;
    // Runs without the callback, since these raw lines still have to be filtered; the caller gets
    // the chosen ones in the loop below.
    for (QString line : run(online.data(), {}).lines) {
        line.remove(stamp);
        line = line.trimmed();
        if (finding.match(line).hasMatch() || counted.match(line).hasMatch())
            details << line;
    }
    // The details come first and the summary counts last. Cancelling here stops only the delivery,
    // as both validations have already ended.
    for (const QString &line : details + summary) {
        result.lines << line;
        if (output && !output(line)) {
            result.cancelled = true;
            break;
        }
    }
    return result;
}

ServiceResult Services::statistics(const QString &database, const StatisticsOptions &options,
                                   const ServiceOutput &output)
{
    fb::Xpb spb(IXpbBuilder::SPB_START);
    spb.tag(isc_action_svc_db_stats);
    spb.string(isc_spb_dbname, database);
    spb.integer(isc_spb_options, options.headerOnly ? isc_spb_sts_hdr_pages
                                                    : (isc_spb_sts_data_pages | isc_spb_sts_idx_pages));
    return run(spb.data(), output);
}

} // namespace pennant::db
