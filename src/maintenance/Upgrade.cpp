#include "maintenance/Upgrade.h"

#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"

#include "maintenance/SchemaMaintenance.h"
#include "maintenance/SqlScript.h"
#include "maintenance/UpdateDownloadFormat.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/SqlHelpers.h"
#include "core/Logs.h"

#include <platform/archive/Zip.h>
#include <platform/db/DbError.h>
#include <platform/db/Services.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace pennant::maintenance {

using ui::Button;
using ui::Icon;

// --- named routines ---------------------------------------------------------------

void NamedRoutines::add(const QString &name, Routine routine)
{
    m_routines[name.toUpper()] = std::move(routine);
}

void NamedRoutines::remove(const QString &name)
{
    m_routines.erase(name.toUpper());
}

bool NamedRoutines::contains(const QString &name) const
{
    return m_routines.count(name.toUpper()) > 0;
}

QStringList NamedRoutines::names() const
{
    QStringList result;
    for (const auto &entry : m_routines)
        result << entry.first;
    return result;
}

void NamedRoutines::run(const QString &name) const
{
    const auto it = m_routines.find(name.toUpper());
    if (it == m_routines.end() || !it->second)
        throw EPYCException(QStringLiteral("Cannot find procedure ") + name);
    it->second();
}

NamedRoutines &NamedRoutines::instance()
{
    static NamedRoutines routines;
    return routines;
}

void RunNamedRoutine(const QString &name)
{
    NamedRoutines::instance().run(name.left(255));
}

// --- errors ------------------------------------------------------------------------

QString UpgradeErrorListStatement()
{
    return QStringLiteral("Select * from UpgradeErrors\n"
                          "where Linecode<>'L' and LineCode<>'N'\n"
                          "order by UpgradeDateTime DESC");
}

QString FitUpgradeErrorsColumn(const QString &column, const QString &text)
{
    int chars = 0;
    int bytes = 0;
    try {
        db::Transaction tr(MaindataModule().MainFIBDatabase);
        db::Query q(tr, QStringLiteral("Select F.RDB$CHARACTER_LENGTH, F.RDB$FIELD_LENGTH, F.RDB$FIELD_TYPE "
                                       "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                                       "where RF.RDB$RELATION_NAME = 'UPGRADEERRORS' and RF.RDB$FIELD_NAME = :COL"));
        q.setParam(QStringLiteral("COL"), column.toUpper());
        q.open();
        // Only text columns (CHAR 14, VARCHAR 37) have a width; a blob takes any text.
        if (!q.eof() && (q.asInt(2) == 14 || q.asInt(2) == 37)) {
            chars = q.isNull(0) ? 0 : q.asInt(0);
            bytes = q.isNull(1) ? 0 : q.asInt(1);
        }
        q.close();
        tr.commit();
    } catch (const std::exception &) {
        return text;  // the insert that follows reports nothing either
    }
    if (chars <= 0 && bytes <= 0)
        return text;
    // Whole characters only: as many as the column holds, in as many bytes
    // (UTF-8) as it holds.
    qsizetype end = 0;
    int usedChars = 0;
    int usedBytes = 0;
    while (end < text.size()) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const int size = int(text.mid(end, units).toUtf8().size());
        if ((chars > 0 && usedChars + 1 > chars) || (bytes > 0 && usedBytes + size > bytes))
            break;
        ++usedChars;
        usedBytes += size;
        end += units;
    }
    return text.left(end);
}

void LogUpgradeError(int lineNo, const QString &text, const QString &message, const QString &lineCode)
{
    // A long line or message is cut to its column, so that the row is never lost.
    // The error row is kept where it can be: the upgrade reports the error itself.
    try {
        db::inAction(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) {
            db::exec(tr,
                     QStringLiteral("Insert into UpgradeErrors (LineNo,UpgradeDateTime,SQLText,ErrorMessage,Linecode) "
                                    "Values(:LN,:DT,:SQ,:EM,:LC)"),
                     {lineNo, QDateTime::currentDateTime(), FitUpgradeErrorsColumn(QStringLiteral("SQLTEXT"), text),
                      FitUpgradeErrorsColumn(QStringLiteral("ERRORMESSAGE"), message), lineCode.left(1)});
        });
    } catch (const std::exception &e) {
        qWarning().noquote() << "The failure of upgrade line" << lineNo << "could not be recorded:" << e.what();
    }
}

UpgradeLineError::UpgradeLineError(int lineNo, const QString &text, const QString &message)
    : std::runtime_error(QStringLiteral("Line %1 (%2) failed: %3").arg(lineNo).arg(text, message).toStdString()),
      m_lineNo(lineNo), m_text(text), m_message(message)
{
}

QString UpgradeLineError::describe() const
{
    return QStringLiteral("Line %1 (%2) failed: %3").arg(m_lineNo).arg(m_text, m_message);
}

QString BootstrapFolderFor(const QString &databaseLocation, const QString &programFolder, bool localHost)
{
    // "host:path" and "host/port:path" name a server; a one-letter part before
    // the colon is a drive.
    const db::DatabaseLocation location = db::SplitDatabaseLocation(databaseLocation);
    if (location.onServer() && !localHost)
        return programFolder;
    return QFileInfo(location.path).absolutePath();
}

bool UpgradeForceFlag(const QStringList &arguments)
{
    bool force = false;
    for (const QString &arg : arguments) {
        if (arg.startsWith(QLatin1String("/b="), Qt::CaseInsensitive)) {
            const QString v = arg.mid(3).left(1).toUpper();
            force = v == QLatin1String("T") || v == QLatin1String("Y");
        }
    }
    return force;
}

namespace {

// Writes Sql on the main connection in a transaction of its own; a failure
// raises, when Interactive as the refusal the user has always seen for a
// failed update (UpdateErrorText).
void writeShown(bool interactive, const QString &sql)
{
    const auto write = [&] {
        db::inAction(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) { db::exec(tr, sql); });
    };
    if (interactive)
        FailureShownAs(UpdateErrorText, write);
    else
        write();
}

// Removes the recorded failures of a line that has now run. A row left
// behind is removed by the next run of the line: a failure here is logged.
// A new database gets the table of failures from the list's first lines:
// before it has one, nothing is recorded and nothing is to remove.
void removeLeftErrors(const QString &sql, const QVariantList &params)
{
    try {
        db::inAction(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) {
            if (db::scalarInt(tr, QStringLiteral("Select Count(*) from RDB$RELATIONS where "
                                                 "RDB$RELATION_NAME='UPGRADEERRORS'")) > 0)
                db::exec(tr, sql, params);
        });
    } catch (const std::exception &e) {
        qWarning().noquote() << "Recorded upgrade failures could not be removed:" << e.what();
    }
}

// Whether the schema has the run's mark (IDCTRL.Upgrading) yet: a new
// database gets it from the list's first lines.
bool upgradingMarkExists()
{
    return db::scalarInt(MaindataModule().MainFIBDatabase,
                         QStringLiteral("Select Count(*) from RDB$RELATION_FIELDS where RDB$RELATION_NAME='IDCTRL' and "
                                        "RDB$FIELD_NAME='UPGRADING'")) > 0;
}

// Whether VERSIONIB holds the database's schema level: a new database gets
// the table and then its row from the list's first lines.
bool schemaLevelRecorded()
{
    return TableExists(QStringLiteral("VERSIONIB")) &&
           db::scalarInt(MaindataModule().MainFIBDatabase, QStringLiteral("Select Count(*) from VERSIONIB")) > 0;
}

} // namespace

int ReadBuiltTo()
{
    // A new database has no schema level yet: its first run makes the table.
    if (!TableExists(QStringLiteral("VERSIONIB")))
        return 0;
    const QVariant v = db::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select Built_To from VERSIONIB"));
    bool ok = false;
    const int n = v.toString().toInt(&ok);
    return ok ? n : 0;
}

namespace {

const QString kUpdating = QStringLiteral("Updating %1, please wait");
const QString kProcessing = QStringLiteral("Processing line number");

QString messageOf(const std::exception &e)
{
    if (auto *p = dynamic_cast<const ScriptRunError *>(&e))
        return p->message();
    return FailureMessage(e);
}

// The line's number: the text before the first comma. A line without one
// ends the run.
int lineNumber(const QString &line, const QString &file, int index)
{
    bool ok = false;
    const int n = line.section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
    if (!ok)
        throw EPYCException(QStringLiteral("Line %1 of %2 does not start with a line number: \"%3\"")
                                .arg(index)
                                .arg(file, line.left(80)));
    return n;
}

// Splits "<number>,<type>,<text>" into the type letter and the text (used
// unchanged, not trimmed).
void splitLine(const QString &line, QChar *letter, QString *text)
{
    QString rest = line.mid(line.indexOf(QLatin1Char(',')) + 1);
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    const QString type = comma < 0 ? rest : rest.left(comma);
    *text = comma < 0 ? QString() : rest.mid(comma + 1);
    *letter = type.isEmpty() ? QChar() : type.at(0).toUpper();
}

// Runs one statement in a transaction of its own, then LastStep in the same
// transaction, and commits; a failure is rolled back and thrown.
void ExecBootstrapSQL(const QString &sql, const ScriptLastStep &lastStep)
{
    db::inAction(MaindataModule().MainFIBDatabase, [&](db::Transaction &tr) {
        db::Query q(tr);
        q.setParamCheck(false);  // the text reaches the engine unchanged
        q.setSql(sql);
        q.run();
        q.close();
        q.unprepare();
        if (lastStep)
            lastStep(tr);
    });
}

// Runs a statement of the runner's own bookkeeping inside a line's
// transaction. A failure undoes only this statement (the line's work stays)
// and is reported by the result, as the runner shows nothing for it.
bool TryInTransaction(db::Transaction &tr, const QString &sql, const QVariantList &params)
{
    try {
        db::exec(tr, sql, params);
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

QStringList readListFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EPYCException(QStringLiteral("Cannot read %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    QString text = decodeText(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();  // the line break that ends the last line
    return lines;
}

} // namespace

// --- fix-ups of the shipped schema ----------------------------------------------------
//
// An R line naming one of these runs it whatever routines the program has
// published (the template tool publishes none). Each commits its own work,
// writes what it changed to the run's log and is safe to run again.

namespace {

using SchemaLog = std::function<void(const QString &)>;

// Databases made before the sports' seed was mended hold the forfeit points
// the wrong way round: nothing for the side that wins by forfeit and the
// win's points for the side that forfeits. A shipped sport still holding that
// pair gets the win's points for the winner and nothing for the side that
// forfeits; a sport whose points the user has set keeps them, and so does
// every competition.
void MendSeededForfeitPoints(db::Connection &connection, const SchemaLog &log)
{
    QList<int> ids;
    QStringList changed;
    db::inAction(connection, [&](db::Transaction &tr) {
        {
            db::Query q(tr, QStringLiteral("Select ID, NAME, WIN_PTS from SPORTS where ID between 0 and 22 and "
                                           "FORFEIT_PTS = 0 and FORFEIT_PTS_AG = WIN_PTS and WIN_PTS <> 0 order by ID"));
            for (q.open(); !q.eof(); q.next()) {
                ids << q.asInt(0);
                changed << QStringLiteral("%1 (%2: %3 for a forfeit win, 0 for a forfeit)")
                               .arg(q.asString(1).trimmed())
                               .arg(q.asInt(0))
                               .arg(q.asDouble(2));
            }
        }
        db::Query upd(tr, QStringLiteral("Update SPORTS set FORFEIT_PTS = WIN_PTS, FORFEIT_PTS_AG = 0 where ID = ?"));
        for (int id : ids) {
            upd.setParams({id});
            upd.execute();
        }
    });
    log(changed.isEmpty() ? QStringLiteral("Forfeit points: no sport held the points first shipped")
                          : QStringLiteral("Forfeit points mended for sports ") + changed.join(QStringLiteral(", ")));
}

using SchemaRoutine = void (*)(db::Connection &, const SchemaLog &);

SchemaRoutine schemaRoutine(const QString &name)
{
    if (name.compare(QLatin1String("MendSeededForfeitPoints"), Qt::CaseInsensitive) == 0)
        return &MendSeededForfeitPoints;
    return nullptr;
}

} // namespace

// --- the runner ---------------------------------------------------------------------

UpgradeRunner::UpgradeRunner(UpgradeOptions options) : m_opt(std::move(options))
{
    if (!m_opt.routines)
        m_opt.routines = &NamedRoutines::instance();
}

QString UpgradeRunner::logFile() const
{
    return QDir(m_opt.logFolder.isEmpty() ? m_opt.programFolder : m_opt.logFolder).filePath(QStringLiteral("bootstrap.log"));
}

void UpgradeRunner::log(const QString &entry)
{
    try {
        AppendStampedLogLine(logFile(), entry);
    } catch (...) {
        // A log that cannot be written does not stop the run.
    }
}

void UpgradeRunner::setUpgrading(bool on)
{
    if (!upgradingMarkExists())
        return;
    writeShown(m_opt.interactive,
               QStringLiteral("Update IDCtrl\n") + (on ? QStringLiteral("Set Upgrading='T'") : QStringLiteral("Set Upgrading='F'")));
}

void UpgradeRunner::setSweepInterval(int interval)
{
    if (!m_opt.setSweep)
        return;
    db::Connection &connection = MaindataModule().MainFIBDatabase;
    const QString database = connection.database();
    // A transaction that never ended, whose record versions the opening
    // could not yet remove, keeps the automatic sweep off: a sweep would
    // count what is left of it as committed. So does a tidy of the opening
    // that has not ended (it puts back the interval it kept).
    if (interval > 0) {
        bool left = true;
        try {
            left = UncleanEndLeftoversRemain(connection) || KeptSweepInterval(connection) >= 0;
        } catch (const std::exception &) {
            // Not known: left as it is.
        }
        if (left) {
            log(QStringLiteral("The automatic sweep of %1 stays off: what a transaction that did not end left is "
                               "removed first, by an opening that has the database to itself.")
                    .arg(database));
            return;
        }
    }
    // Not fatal for the upgrade: the database works with the interval it had.
    if (!SetDatabaseSweepInterval(m_opt.sweepService, database, interval))
        log(QStringLiteral("The sweep interval of %1 could not be set to %2.").arg(database).arg(interval));
}

bool UpgradeRunner::previousRunCutOff()
{
    // A run marks the database while it works and unmarks it when it ends,
    // whatever happened: a mark found before this run sets it is one that a
    // run cut off left.
    if (!upgradingMarkExists())
        return false;
    return db::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select Upgrading from IDCtrl")).toString() ==
           QLatin1String("T");
}

void UpgradeRunner::clearInterruptedSchemaChanges(bool previousRunCutOff)
{
    // A run cut off while a line's DDL committed leaves what would make that
    // line fail when it runs again: cleared before any line runs.
    try {
        const int cleared = ClearInterruptedSchemaChanges(MaindataModule().MainFIBDatabase);
        if (cleared > 0)
            log(QStringLiteral("Cleared what an interrupted schema change left behind: %1 relation id(s)").arg(cleared));
    } catch (const std::exception &e) {
        log(QStringLiteral("Could not clear what an interrupted schema change left behind: ") + messageOf(e));
    }
    // The cut-off run's own transaction left its record versions behind;
    // they go before the database is worked on again.
    if (!previousRunCutOff)
        return;
    try {
        CollectKilledTransactionGarbage(MaindataModule().MainFIBDatabase);
        log(QStringLiteral("Collected what the run that was cut off left in the tables"));
    } catch (const std::exception &e) {
        log(QStringLiteral("Could not collect what the run that was cut off left in the tables: ") + messageOf(e));
    }
}

void UpgradeRunner::processEvents()
{
    if (m_opt.hooks.processEvents)
        m_opt.hooks.processEvents();
    else if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void UpgradeRunner::runLine(Runner runner, QChar letter, const QString &text, const ScriptLastStep &lastStep)
{
    db::Connection &connection = MaindataModule().MainFIBDatabase;
    switch (letter.unicode()) {
    case 'R': {
        // A routine works in transactions of its own: the line's bookkeeping
        // follows once it has returned.
        if (const SchemaRoutine routine = schemaRoutine(text.trimmed()))
            routine(connection, [this](const QString &entry) { log(entry); });
        else
            m_opt.routines->run(text.left(255));
        if (lastStep)
            db::inAction(connection, lastStep);
        return;
    }
    case 'S': {
        const QString path = QDir(m_opt.programFolder).filePath(text + QStringLiteral(".sql"));
        if (m_levelUnrecorded)
            runScriptAgain(path, lastStep);
        else
            RunSQLScript(connection, path, true, lastStep);
        return;
    }
    case 'X':
        return;
    case 'L':
        if (runner == Runner::Bootstrap)
            return;
        break;
    default:
        break;
    }
    ExecBootstrapSQL(text, lastStep);
}

void UpgradeRunner::runScriptAgain(const QString &path, const ScriptLastStep &lastStep)
{
    // Until a line gives VERSIONIB its row, a line's work commits without its
    // level: after a run cut off there, the next one starts again at the
    // first line, and the lines that had committed find their objects made.
    // Each line is one transaction, so a line whose objects are all there is
    // done (only its bookkeeping runs); of a script that is not one
    // transaction, the objects not yet made are made.
    db::Connection &connection = MaindataModule().MainFIBDatabase;
    const QList<ScriptStatement> statements = ReadSqlScriptFile(path);
    QList<ScriptStatement> rest;
    int made = 0;
    int there = 0;
    {
        db::Transaction tr(connection, db::TransactionOptions::readOnlyCommitted());
        for (const ScriptStatement &st : statements) {
            const std::optional<ScriptObject> object =
                st.kind == ScriptStatement::Kind::Sql ? ObjectMadeBy(st.text) : std::nullopt;
            if (object) {
                ++made;
                if (ObjectExists(tr, *object)) {
                    ++there;
                    continue;
                }
            }
            rest << st;
        }
        if (tr.isActive())
            tr.commit();
    }
    const QString name = QFileInfo(path).fileName();
    if (there > 0 && there == made) {
        log(QStringLiteral("%1: its %2 object(s) are there already, made by a run that was cut off").arg(name).arg(made));
        rest.clear();
    } else if (there > 0) {
        log(QStringLiteral("%1: %2 of its %3 object(s) are there already, made by a run that was cut off; the rest is made now")
                .arg(name)
                .arg(there)
                .arg(made));
    }
    RunSqlScriptStatements(connection, rest, name, lastStep);
}

bool UpgradeRunner::UpgradeDatabase()
{
    m_errorCount = 0;
    m_refusals.clear();
    m_lastProcessed = 0;
    UpgradeHooks &h = m_opt.hooks;
    const bool reporterWasOn = h.crashReporterActive ? h.crashReporterActive() : false;
    if (h.setBusyCursor)
        h.setBusyCursor(true);
    if (h.setCrashReporter)
        h.setCrashReporter(false);

    // The final steps, whatever happened.
    struct Finally
    {
        UpgradeRunner *r;
        bool reporterWasOn;
        ~Finally()
        {
            UpgradeHooks &h = r->m_opt.hooks;
            try {
                r->setUpgrading(false);
            } catch (const EPYCException &e) {
                r->m_refusals << e.message();  // the mark stays; the next run takes it for a run cut off
            } catch (...) {
            }
            if (h.setBusyCursor)
                h.setBusyCursor(false);
            if (reporterWasOn && h.setCrashReporter)
                h.setCrashReporter(true);
            if (h.setStatusText)
                h.setStatusText(QString());
        }
    } finalSteps{this, reporterWasOn};

    const QString listPath = QDir(m_opt.programFolder).filePath(listFileName());
    if (!QFileInfo::exists(listPath))
        return false;

    bool windowShown = false;
    // Once the list was found: the wait window goes, the sweep interval is set
    // back and failures are reported, whatever happened.
    struct AfterList
    {
        UpgradeRunner *r;
        bool &windowShown;
        ~AfterList()
        {
            if (windowShown && r->m_opt.progress)
                r->m_opt.progress->close();
            r->setSweepInterval(20000);
            if (r->m_errorCount > 0 && r->m_opt.interactive) {
                try {
                    r->ReportUpgradeProblems(r->m_errorCount);
                } catch (...) {
                }
            }
        }
    } afterList{this, windowShown};

    const int builtTo = ReadBuiltTo();
    const QStringList lines = readListFile(listPath);
    if (lines.isEmpty())
        return true;
    const int target = lineNumber(lines.last(), listFileName(), int(lines.size()));
    if (target <= builtTo)
        return true;

    if (m_opt.interactive) {
        const int users = ActiveUserCount(MaindataModule().MainFIBDatabase);
        if (users > 1) {
            m_refusals << QStringLiteral("The data has updates that need to be done but this should only be attempted if "
                                         "there is only one active user of the software. There currently appears to be %1 "
                                         "running %2. Please ask all other users to log out and then try again.")
                              .arg(users)
                              .arg(m_opt.applicationTitle);
            return false;
        }
        // A count that could not be read is not taken for "alone".
        if (users < 0 &&
            ui::dialogs().ask(QStringLiteral("The data has updates that need to be done but this should only be attempted "
                                             "if there is only one active user of the software, and the number of users "
                                             "could not be read. Are you sure nobody else is running %1?")
                                  .arg(m_opt.applicationTitle),
                              Button::Yes | Button::No, Icon::Warning) != Button::Yes)
            return false;
        if (ui::dialogs().ask(QStringLiteral("This %1 data is about to be updated now. There are %2 update(s) to be done. "
                                             "Do you wish to proceed now?")
                                  .arg(m_opt.applicationTitle)
                                  .arg(target - builtTo),
                              Button::Yes | Button::No, Icon::Warning) != Button::Yes)
            return false;
    }

    UpgradeProgress *progress = m_opt.progress;
    if (progress) {
        progress->showProgressBar(0, target - builtTo);
        progress->show();
        windowShown = true;
    }
    const bool cutOff = previousRunCutOff();
    setUpgrading(true);
    if (h.setStatusText)
        h.setStatusText(QStringLiteral("Running updates..."));
    setSweepInterval(0);
    clearInterruptedSchemaChanges(cutOff);
    m_levelUnrecorded = !schemaLevelRecorded();

    bool first = true;
    bool stopped = false;
    for (int index = 0; index < lines.size(); ++index) {
        processEvents();
        const QString &line = lines.at(index);
        const int number = lineNumber(line, listFileName(), index + 1);
        if (!(number > builtTo || m_opt.forceAll))
            continue;
        const QString step = kProcessing + QLatin1Char(' ') + QString::number(number);
        if (progress) {
            if (first) {
                progress->bringToFront();
                progress->setFirstLine(kUpdating.arg(m_opt.applicationTitle));
            } else {
                progress->setProgressPosition(number - builtTo);
            }
            progress->setSecondLine(step);
        }
        first = false;
        QChar letter;
        QString text;
        splitLine(line, &letter, &text);
        if (letter == QLatin1Char('X'))
            continue;
        try {
            // The line's work, its schema level and the removal of its old
            // errors commit together: a run that is cut off anywhere leaves
            // BUILT_TO before every line that has not committed, and the next
            // run does that line again.
            bool errorsCleared = false;
            runLine(Runner::Upgrade, letter, text, [&](db::Transaction &tr) {
                if (number > builtTo)
                    TryInTransaction(tr, QStringLiteral("Update VERSIONIB Set BUILT_TO=:Bto"), {number});
                errorsCleared =
                    TryInTransaction(tr, QStringLiteral("Delete from UpgradeErrors where LineNo=:LNo"), {number});
            });
            m_lastProcessed = number;
            if (m_levelUnrecorded)
                m_levelUnrecorded = !schemaLevelRecorded();
            log(QStringLiteral("Processed line: ") + QString::number(number) + QLatin1Char(',') + text);
            // A line that changed UpgradeErrors itself cannot also delete from
            // it in its own transaction: the rows go now.
            if (!errorsCleared)
                removeLeftErrors(QStringLiteral("Delete from UpgradeErrors\nwhere LineNo=:LNo"), {number});
        } catch (const std::exception &e) {
            const QString message = messageOf(e);
            log(QStringLiteral("Exception occurred bootstrapping: ") + QString::number(number) + QLatin1Char(',') + text +
                QStringLiteral(".  Error returned was: ") + message);
            if (!m_opt.interactive)
                throw UpgradeLineError(number, text, message);
            if (message.toLower().contains(QLatin1String("gds"))) {
                m_refusals << QStringLiteral("It appears that your database has been corrupted during the upgrade "
                                             "process. When the program restarts, please restore the database from the "
                                             "existing backup file and then try the upgrade process again.");
                if (h.restartOnTerminate)
                    h.restartOnTerminate();
            }
            if (letter != QLatin1Char('N'))
                LogUpgradeError(number, text, message, letter.isNull() ? QString() : QString(letter));
            if (number > builtTo && letter != QLatin1Char('N')) {
                // The schema level never passes a line that failed: the run
                // stops here and the next start does this line again.
                ++m_errorCount;
                stopped = true;
            }
            if (letter == QLatin1Char('N'))
                m_lastProcessed = number;
        }
        if (stopped) {
            log(QStringLiteral("Stopped before line ") + QString::number(number) +
                QStringLiteral(": it runs again at the next start"));
            break;
        }
    }

    if (m_lastProcessed > ReadBuiltTo())
        writeShown(m_opt.interactive, QStringLiteral("Update VERSIONIB\nSet BUILT_TO=") + QString::number(m_lastProcessed));
    return true;
}

bool UpgradeRunner::BootstrapDatabase()
{
    m_errorCount = 0;
    m_refusals.clear();
    m_levelUnrecorded = false;
    UpgradeHooks &h = m_opt.hooks;
    if (h.setBusyCursor)
        h.setBusyCursor(true);
    struct Finally
    {
        UpgradeRunner *r;
        ~Finally()
        {
            if (r->m_opt.hooks.setBusyCursor)
                r->m_opt.hooks.setBusyCursor(false);
            try {
                r->setUpgrading(false);
            } catch (const EPYCException &e) {
                r->m_refusals << e.message();  // the mark stays; the next run takes it for a run cut off
            } catch (...) {
            }
        }
    } finalSteps{this};

    const QDir folder(m_opt.bootstrapFolder);
    const QString path = folder.filePath(bootstrapFileName());
    if (!QFileInfo::exists(path))
        return true;
    if (m_opt.interactive &&
        ui::dialogs().ask(QStringLiteral("This database is about to be updated by a specialised update file. If you are "
                                         "operating in a network environment you should ensure that no other users are "
                                         "using this database before proceeding. Do you wish to proceed with this update "
                                         "now?"),
                          Button::Yes | Button::No, Icon::Warning) != Button::Yes)
        return false;

    const bool reporterWasOn = h.crashReporterActive ? h.crashReporterActive() : false;
    struct AfterRun
    {
        UpgradeRunner *r;
        QString path;
        QString backup;
        bool reporterWasOn;
        ~AfterRun()
        {
            UpgradeOptions &o = r->m_opt;
            if (o.progress)
                o.progress->close();
            if (r->m_errorCount > 0 && o.interactive) {
                try {
                    r->ReportUpgradeProblems(r->m_errorCount);
                } catch (...) {
                }
            }
            if (QFileInfo::exists(backup)) {
                QFile::setPermissions(backup, QFile::permissions(backup) | QFile::WriteOwner);
                QFile::remove(backup);
            }
            if (!QFile::rename(path, backup) && o.interactive) {
                try {
                    r->m_refusals << QStringLiteral("The file %1 could not be renamed to %2, so it will run again the "
                                                    "next time the data is opened.")
                                         .arg(QDir::toNativeSeparators(path), QFileInfo(backup).fileName());
                } catch (...) {
                }
            }
            if (reporterWasOn && o.hooks.setCrashReporter)
                o.hooks.setCrashReporter(true);
        }
    } afterRun{this, path, folder.filePath(QStringLiteral("specstrap.bak")), reporterWasOn};

    if (m_opt.progress) {
        m_opt.progress->setFirstLine(kUpdating.arg(m_opt.applicationTitle));
        m_opt.progress->show();
    }
    if (h.setCrashReporter)
        h.setCrashReporter(false);
    const QStringList lines = readListFile(path);
    const bool cutOff = previousRunCutOff();
    setUpgrading(true);
    clearInterruptedSchemaChanges(cutOff);
    for (int index = 0; index < lines.size(); ++index) {
        const QString &line = lines.at(index);
        if (line.trimmed().isEmpty())
            continue;
        processEvents();
        const int number = lineNumber(line, bootstrapFileName(), index + 1);
        if (m_opt.progress)
            m_opt.progress->setSecondLine(kProcessing + QLatin1Char(' ') + QString::number(number));
        QChar letter;
        QString text;
        splitLine(line, &letter, &text);
        if (letter == QLatin1Char('X') || letter == QLatin1Char('L'))
            continue;
        try {
            // The line's work and the removal of its recorded failures commit
            // together. The failures were recorded with the text cut to its
            // column: they are found by that text.
            const QString deleteErrors = QStringLiteral("Delete from UpgradeErrors where LineNo=:LNo and SQLText=:SQL");
            const QVariantList which{number, FitUpgradeErrorsColumn(QStringLiteral("SQLTEXT"), text)};
            bool errorsCleared = false;
            runLine(Runner::Bootstrap, letter, text,
                    [&](db::Transaction &tr) { errorsCleared = TryInTransaction(tr, deleteErrors, which); });
            log(QStringLiteral("Processed line: ") + QString::number(number) + QLatin1Char(',') + text);
            if (!errorsCleared)
                removeLeftErrors(deleteErrors, which);
        } catch (const std::exception &e) {
            const QString message = messageOf(e);
            log(QStringLiteral("Exception occurred bootstrapping: ") + QString::number(number) + QLatin1Char(',') + text +
                QStringLiteral(".  Error returned was: ") + message);
            LogUpgradeError(number, text, message, letter.isNull() ? QString() : QString(letter));
            ++m_errorCount;
            if (!m_opt.interactive)
                throw UpgradeLineError(number, text, message);
        }
    }
    return true;
}

void UpgradeRunner::ReportUpgradeProblems(int errorCount)
{
    if (ui::dialogs().ask(QStringLiteral("The %1 Upgrade did not appear to complete successfully.\nThis may lead to "
                                         "inconsistency in your data or problems with the program.\n%2 line(s) had "
                                         "errors\nWould you like to email the error report to Kestrelby Support?")
                              .arg(m_opt.applicationTitle)
                              .arg(errorCount),
                          Button::Yes | Button::No, Icon::Warning) != Button::Yes)
        return;
    ui::dialogs().message(QStringLiteral("Please make sure you are connected to the Internet before proceeding.\nPress OK "
                                         "when you have made your connection."),
                          Icon::Warning);

    // Zip the log beside it ("bootstrap.zip", replacing an old one).
    const QString logPath = logFile();
    const QString zipPath = QFileInfo(logPath).absoluteDir().filePath(QStringLiteral("bootstrap.zip"));
    QString attachment = logPath;
    if (QFileInfo::exists(logPath) && (!QFileInfo::exists(zipPath) || QFile::remove(zipPath))) {
        archive::ZipWriter zip;
        archive::ZipError error;
        if (zip.create(zipPath, &error) && zip.addFile(QStringLiteral("bootstrap.log"), logPath, &error) &&
            zip.commit(&error))
            attachment = zipPath;
    }

    if (!m_opt.hooks.openMessageEditor) {
        ui::dialogs().message(QStringLiteral("E-mail is not available in this build of %1, so the error report cannot be "
                                             "sent from here. Please send the file %2 to support yourself.")
                                  .arg(m_opt.applicationTitle, QDir::toNativeSeparators(attachment)),
                              Icon::Information);
        return;
    }
    SupportMessage message;
    message.to = m_opt.supportAddress;
    message.subject = m_opt.applicationTitle + QStringLiteral(" Upgrade Problems");
    message.attachments = QStringList{attachment};
    m_opt.hooks.openMessageEditor(message);
}

} // namespace pennant::maintenance

namespace pennant::maintenance {

QStringList SpecstrapLines(const QList<UpgradeErrorLine> &rowsInListOrder)
{
    QStringList lines;
    int previous = 0;
    for (qsizetype i = rowsInListOrder.size() - 1; i >= 0; --i) {
        const UpgradeErrorLine &row = rowsInListOrder.at(i);
        if (row.lineNo != previous)
            lines << QString::number(row.lineNo) + QLatin1Char(',') + row.lineCode + QLatin1Char(',') + row.sqlText;
        previous = row.lineNo;
    }
    return lines;
}

void WriteSpecstrapFile(const QString &folder, const QStringList &lines)
{
    const QString path = QDir(folder).filePath(UpgradeRunner::bootstrapFileName());
    QSaveFile f(path);
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + '\n';
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EPYCException(QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), f.errorString()));
}

bool UpgradeUnderway(db::Transaction &tr)
{
    return db::scalarString(tr, QStringLiteral("Select Upgrading from IDCtrl")) == QLatin1String("T");
}

} // namespace pennant::maintenance
