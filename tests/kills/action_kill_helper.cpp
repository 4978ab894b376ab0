// Runs one import or download path of the program over a database, for the
// tests that kill it at chosen moments:
//   action_kill_helper <action> <database> <input> <folder>               runs it
//   action_kill_helper <action> <database> <input> <folder> kill <n>      kills itself
//                       (SIGKILL) just before its n-th step
//   action_kill_helper <action> <database> <input> <folder> kill-after-write
//                       kills itself (SIGKILL) as soon as the transaction that
//                       writes the game's line-ups (GamePlayers) or the
//                       scorecard's innings (TeamInnings) has committed,
//                       before anything that follows the commit (work after it
//                       included)
//   action_kill_helper open <database>                                    opens the
//                       database as the program does before anyone works on it
// A step is a statement run or a commit made through the data layer: this
// program is linked so that those calls from outside the layer pass through
// the wrappers below. A run writes "start" on a line of its own when the
// path begins (for a test that kills it from outside) and, when whole,
// "steps <n>" and "took <milliseconds>". Input is the path's
// file; Folder a scratch folder for its logs and copies (for the paths that
// write into one match, "match-save", "game-export", "cricket-scorecard", the input's base name is
// the match's number). Exit code 0 when the path reported success; what went
// wrong goes to standard error.

#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "app/OpeningTidy.h"
#include "import/FixtureImport.h"
#include "import/GameExportImport.h"
#include "import/GameImporter.h"
#include "import/MemberImport.h"
#include "import/PostcodeImport.h"
#include "import/SheetImport.h"
#include "import/TavrixGame.h"
#include "import/XmlGameImport.h"
#include "ladders/StatsModule.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/office/SheetReader.h"
#include "results/CricketMatch.h"
#include "results/MatchSave.h"
#include "sync/OnlineResultsRun.h"
#include "sync/SyncApply.h"
#include "sync/Tavrix3on3Download.h"
#include "sync/WarehouseRun.h"
#include "sync/WarehouseTransfer.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <QElapsedTimer>

#include <csignal>
#include <cstdio>
#include <functional>
#include <map>

using namespace pennant;

namespace {

bool counting = false;
int killAt = -1;
int steps = 0;

// kill-after-write: the transaction that wrote the game's line-ups (or the
// scorecard's innings), and whether its commit is under way.
bool killAfterWrite = false;
const db::Transaction *gameWrite = nullptr;
bool gameWriteCommitting = false;

[[noreturn]] void killAfterTheGamesCommit(const char *before)
{
    std::printf("killed after the commit of the game's write, before %s\n", before);
    std::fflush(stdout);
    std::raise(SIGKILL);
    std::abort();
}

void step(const char *what, const QString &sql)
{
    if (!counting)
        return;
    // Work run by the commit once the engine has committed (the
    // transaction is no longer active then).
    if (gameWriteCommitting && !gameWrite->isActive())
        killAfterTheGamesCommit(what);
    if (++steps == killAt) {
        std::printf("killed before step %d (%s): %s\n", steps, what, qPrintable(sql.simplified().left(200)));
        std::fflush(stdout);
        std::raise(SIGKILL);
    }
}

// A statement that writes the game's line-ups or the scorecard's innings
// marks its transaction.
void noteWrite(db::Query *query)
{
    if (!counting || !killAfterWrite || gameWrite)
        return;
    const QString sql = query->sql().simplified().toUpper();
    const bool writes = sql.startsWith(QLatin1String("INSERT")) || sql.startsWith(QLatin1String("UPDATE")) ||
                        sql.startsWith(QLatin1String("DELETE")) || sql.startsWith(QLatin1String("MERGE"));
    if (writes && (sql.contains(QLatin1String("GAMEPLAYERS")) || sql.contains(QLatin1String("TEAMINNINGS"))))
        gameWrite = query->transaction();
}

// Commit runs Commit of Transaction; a commit of the game's write kills the
// program once it has committed.
template <class Commit>
void commitStep(const db::Transaction &transaction, Commit &&commit)
{
    if (&transaction != gameWrite || !counting) {
        commit();
        return;
    }
    gameWriteCommitting = true;
    commit();
    gameWriteCommitting = false;
    if (!transaction.isActive())
        killAfterTheGamesCommit("the commit returned");
}

} // namespace

// The linker sends these calls of the data layer here (-Wl,--wrap) and the
// originals to __real_...
extern "C" {
void __real__ZN7pennant2db11Transaction6commitEv(db::Transaction *transaction);
void __real__ZN7pennant2db16TransactionGuard6commitEv(db::TransactionGuard *guard);
qint64 __real__ZN7pennant2db5Query7executeEv(db::Query *query);
void __real__ZN7pennant2db5Query3runEv(db::Query *query);
void __real__ZN7pennant2db5Query4openEv(db::Query *query);

void __wrap__ZN7pennant2db11Transaction6commitEv(db::Transaction *transaction)
{
    step("commit", QString());
    commitStep(*transaction, [&] { __real__ZN7pennant2db11Transaction6commitEv(transaction); });
}

// An action under a guard (db::inAction among them) commits through the
// guard, which ends the transaction without Transaction::commit(). A nested
// guard's commit, which leaves the work to the outer one, is a step as well.
void __wrap__ZN7pennant2db16TransactionGuard6commitEv(db::TransactionGuard *guard)
{
    if (guard->transaction().isActive())
        step("commit", QString());
    commitStep(guard->transaction(), [&] { __real__ZN7pennant2db16TransactionGuard6commitEv(guard); });
}

qint64 __wrap__ZN7pennant2db5Query7executeEv(db::Query *query)
{
    step("statement", query->sql());
    noteWrite(query);
    return __real__ZN7pennant2db5Query7executeEv(query);
}

void __wrap__ZN7pennant2db5Query3runEv(db::Query *query)
{
    step("statement", query->sql());
    noteWrite(query);
    __real__ZN7pennant2db5Query3runEv(query);
}

void __wrap__ZN7pennant2db5Query4openEv(db::Query *query)
{
    step("select", query->sql());
    __real__ZN7pennant2db5Query4openEv(query);
}
}

namespace {

struct Paths
{
    QString database, input, folder;
};

QString copied(const Paths &p, const QString &name)
{
    const QString target = QDir(p.folder).filePath(name);
    QFile::remove(target);
    QFile::copy(p.input, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

office::SheetRows dataRows(const QString &file, int columns)
{
    office::SheetRows sheet;
    office::SheetError error;
    if (!office::ReadSheet(file, &sheet, &error))
        throw std::runtime_error(("the sheet cannot be read: " + error.text()).toStdString());
    return ImportDataRows(sheet, columns);
}

// The warehouse paths' input: the warehouse's address, its key and the
// league, a line each (Lines gets every line of it).
// The input file's lines (What: what it holds, for the error).
QStringList inputLines(const Paths &p, const char *what, Qt::SplitBehavior behaviour = Qt::SkipEmptyParts)
{
    QFile f(p.input);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string("the ") + what + " cannot be read");
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), behaviour);
}

sync::KBIDWHProfileRecord warehouseProfile(const Paths &p, QStringList &lines)
{
    lines = inputLines(p, "warehouse's input", Qt::KeepEmptyParts);
    sync::KBIDWHProfileRecord profile;
    profile.BaseURL = lines.value(0).trimmed();
    profile.APIKey = lines.value(1).trimmed();
    profile.LeagueID = lines.value(2).trimmed();
    profile.LogFileName = QDir(p.folder).filePath(QStringLiteral("KBIDWHSyncLog.txt"));
    return profile;
}

using Action = std::function<bool(TMaindataModule &, const Paths &, QTextStream &err)>;

// The rights of a user who may enter and import results.
void asAUserWhoMayEnterResults()
{
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
}

const std::map<QString, Action> &actions()
{
    static const std::map<QString, Action> list = {
        {QStringLiteral("online-results"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             TStatsModule stats(m.MainFIBDatabase);
             sync::OLRProfileRecord options;
             options.Scores = true;
             options.Players = true;
             options.RebuildLadderOption = 0;
             const sync::OnlineResultsOutcome out = sync::ProcessOnlineResultsFile(
                 m.MainFIBDatabase, stats, copied(p, sync::OnlineResultsFileName),
                 QDir(p.folder).filePath(sync::OnlineResultsLogFileName), 3, options, {});
             if (!out.imported)
                 err << "not imported: " << out.failure << '\n';
             return out.imported;
         }},
        {QStringLiteral("xml-basketball"),
         [](TMaindataModule &m, const Paths &p, QTextStream &) {
             TStatsModule stats(m.MainFIBDatabase);
             return import::ImportBasketballXmlGame(m.MainFIBDatabase, stats, copied(p, QStringLiteral("game.xml")),
                                                    QDir(p.folder).filePath(QStringLiteral("import.log")),
                                                    QDir(p.folder).filePath(QStringLiteral("added.log")), false);
         }},
        {QStringLiteral("xml-baseball"),
         [](TMaindataModule &m, const Paths &p, QTextStream &) {
             TStatsModule stats(m.MainFIBDatabase);
             return import::ImportBaseballXmlGame(m.MainFIBDatabase, stats, copied(p, QStringLiteral("boxscore.xml")),
                                                  QDir(p.folder).filePath(QStringLiteral("import.log")));
         }},
        {QStringLiteral("3x3-download"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             sync::TTavrix3on3Download download;
             download.FileName(p.input);
             download.LogFileName(QDir(p.folder).filePath(QStringLiteral("download.log")));
             const sync::Tavrix3on3DownloadResult r = download.ReadLists(m.MainFIBDatabase);
             if (!r.failed.isEmpty())
                 err << r.failed.join(QLatin1Char('\n')) << '\n';
             return r.failed.isEmpty() && r.saved > 0;
         }},
        {QStringLiteral("game-importer"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             TStatsModule stats(m.MainFIBDatabase);
             UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));  // a user who may import
             gameimport::TGameImporter importer(m.MainFIBDatabase, stats);
             importer.ExportPath = p.folder;
             const QString log = QDir(p.folder).filePath(QStringLiteral("run.log"));
             // The file's kind goes by its name: the copy keeps it.
             importer.ImportFiles(copied(p, QFileInfo(p.input).fileName()), log);
             QFile f(log);
             const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
             const bool failed = text.contains(QLatin1String("rolled back"));
             if (failed)
                 err << text << '\n';
             return !failed;
         }},
        {QStringLiteral("sync-apply"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             sync::SyncApplyOptions options;
             options.logFile = QDir(p.folder).filePath(QStringLiteral("synclog 1.txt"));
             const sync::SyncApplyResult r = sync::ProcessSyncFile(m.MainFIBDatabase, 2, p.input, options);
             if (r.linesFailed > 0)
                 err << r.firstFailure << '\n';
             return r.linesFailed == 0 && r.linesWritten > 0;
         }},
        {QStringLiteral("warehouse-download"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             QStringList lines;
             const sync::KBIDWHProfileRecord profile = warehouseProfile(p, lines);
             TStatsModule stats(m.MainFIBDatabase);
             sync::WarehouseSession session(m.MainFIBDatabase, profile, {}, &stats);
             session.DownloadCompletedGames();
             (void)err;
             return true;
         }},
        {QStringLiteral("warehouse-run"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             // Input as for the download, then the folder of the first-sync
             // script; profile 61. Every status line is printed as
             // "status: " and the line.
             QStringList lines;
             sync::KBIDWHProfileRecord profile = warehouseProfile(p, lines);
             profile.LastSyncTime = db::readOnly(m.MainFIBDatabase, [](db::Transaction &tr) {
                 db::Query q(tr, QStringLiteral("Select LastSyncTime from KbyUploaderProfiles where ProfileID=61"));
                 q.open();
                 return q.eof() || q.isNull(0) ? QDateTime() : q.asDateTime(0);
             });
             struct Printing : sync::UploaderStatusSink
             {
                 void AddStatusLine(bool, bool, const QString &text, int) override
                 {
                     std::printf("status: %s\n", qPrintable(text));
                     std::fflush(stdout);
                 }
             } printing;
             sync::WarehouseRunHooks hooks;
             hooks.status = &printing;
             hooks.scriptFolder = lines.value(3).trimmed();
             TStatsModule stats(m.MainFIBDatabase);
             const sync::WarehouseRunOutcome out = sync::RunWarehouseSync(m.MainFIBDatabase, 61, profile, hooks, &stats);
             if (!out.ran)
                 err << "did not run: " << out.refusal << '\n';
             return out.ran;
         }},
        {QStringLiteral("match-save"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             // The full match entry's save: the input's first line holds the
             // match columns (NAME=value, tab-separated), each line after it
             // a line-up's member, team and points.
             asAUserWhoMayEnterResults();
             TStatsModule stats(m.MainFIBDatabase);
             QStringList lines = inputLines(p, "result");
             QVariantMap columns;
             for (const QString &pair : lines.takeFirst().trimmed().split(QLatin1Char('\t')))
                 columns.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
             const int matchId = QFileInfo(p.input).baseName().toInt();
             const results::TMatchSaveResult r =
                 results::SaveMatchResult(m.MainFIBDatabase, matchId, columns, [&](db::Transaction &tr) {
                     for (const QString &line : std::as_const(lines)) {
                         const QStringList cells = line.trimmed().split(QLatin1Char('\t'));
                         db::exec(tr, QStringLiteral("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT21)"
                                                     " values (?, ?, ?, ?)"),
                                  {matchId, cells.value(0).toInt(), cells.value(1).toInt(), cells.value(2).toInt()});
                     }
                 });
             if (!r.ok)
                 err << r.error << '\n';
             return r.ok;
         }},
        {QStringLiteral("cricket-scorecard"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             // The cricket scorecard's save, its players' innings entered
             // before: each line of the input holds a side (1 or 2), an
             // innings (1 or 2), its score and its wickets.
             asAUserWhoMayEnterResults();
             TStatsModule stats(m.MainFIBDatabase);
             const QStringList lines = inputLines(p, "scorecard");
             results::TCricketMatch match =
                 results::ReadCricketMatch(m.MainFIBDatabase, QFileInfo(p.input).baseName().toInt());
             for (const QString &line : lines) {
                 const QStringList cells = line.trimmed().split(QLatin1Char('\t'));
                 results::TInningsEntry &innings = match.card.innings[cells.value(0).toInt() - 1][cells.value(1).toInt() - 1];
                 innings.score = cells.value(2).toInt();
                 innings.wickets = cells.value(3).toInt();
             }
             const results::TCricketSaveResult r = results::SaveCricketMatch(m.MainFIBDatabase, match, {});
             if (!r.ok)
                 err << r.error << '\n';
             return r.ok;
         }},
        {QStringLiteral("tavrix-game"),
         [](TMaindataModule &m, const Paths &p, QTextStream &) {
             asAUserWhoMayEnterResults();
             TStatsModule stats(m.MainFIBDatabase);
             const auto theMatchFound = [](const QString &, const QVariantList &params, const QString &,
                                           const QString &) { return params.value(0).toInt(); };
             return import::ImportTavrixGameFile(m.MainFIBDatabase, stats, copied(p, QStringLiteral("game.Tavrix")),
                                                 theMatchFound, {}, p.folder)
                        .matchId > 0;
         }},
        {QStringLiteral("game-export"),
         [](TMaindataModule &m, const Paths &p, QTextStream &) {
             // The name-keyed layout into the match the input's name gives.
             asAUserWhoMayEnterResults();
             TStatsModule stats(m.MainFIBDatabase);
             const QString file = copied(p, QFileInfo(p.input).fileName());
             return gameimport::ImportGameExportFile(m.MainFIBDatabase, stats, file,
                                                     QFileInfo(p.input).baseName().toInt(), 0, {})
                        .matchId > 0;
         }},
        {QStringLiteral("member-import"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             QList<ImportField> fields;
             {
                 db::Transaction tr(m.MainFIBDatabase);
                 fields = LoadImportFields(tr, 1, QStringLiteral("EN"));
                 tr.commit();
             }
             MemberImportSettings settings;
             settings.DefaultStatus = 0;
             settings.DefaultSeason = 1;
             settings.UserId = QStringLiteral("kill test");
             MemberImportHooks hooks;
             hooks.LogFile = QDir(p.folder).filePath(QStringLiteral("MemberImportLog.txt"));
             const MemberImportOutcome out =
                 RunMemberImport(m.MainFIBDatabase, p.input, dataRows(p.input, int(fields.size())), fields, settings, hooks);
             if (out.Failed || out.Cancelled)
                 err << out.Message << '\n';
             return !out.Failed && !out.Cancelled;
         }},
        {QStringLiteral("fixture-import"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             FixtureImportHooks hooks;
             hooks.LogFile = QDir(p.folder).filePath(QStringLiteral("FixtureImportLog.txt"));
             hooks.LanguageCode = QStringLiteral("EN");
             const FixtureImportOutcome out = RunFixtureImport(m.MainFIBDatabase, p.input, dataRows(p.input, 12), hooks);
             if (out.Imported != out.Total)
                 err << out.Imported << " of " << out.Total << " games imported\n";
             return out.Imported == out.Total;
         }},
        {QStringLiteral("postcode-import"),
         [](TMaindataModule &m, const Paths &p, QTextStream &err) {
             PostcodeImportHooks hooks;
             hooks.LogFile = QDir(p.folder).filePath(QStringLiteral("PostcodeImportLog.txt"));
             const PostcodeImportOutcome out = RunPostcodeImport(m.MainFIBDatabase, p.input, dataRows(p.input, 5), hooks);
             if (out.Stopped)
                 err << out.Error << '\n';
             return !out.Stopped;
         }},
    };
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    const bool opening = args.size() == 3 && args[1] == QLatin1String("open");
    const bool killsAfterWrite = args.size() == 6 && args[5] == QLatin1String("kill-after-write");
    if (!opening && (args.size() < 5 || !actions().count(args[1]) ||
                     (args.size() > 5 && !killsAfterWrite &&
                      (args.size() != 7 || args[5] != QLatin1String("kill"))))) {
        err << "usage: action_kill_helper <action> <database> <input> <folder> [kill <n> | kill-after-write] | open"
               " <database>\n";
        return 2;
    }
    if (args.size() >= 7)
        killAt = args[6].toInt();
    killAfterWrite = killsAfterWrite;

    ui::ScriptedDialogs answers;
    ui::ScopedDialogs use(answers);
    bool ok = false;
    {
        TMaindataModule module;
        try {
            db::ConnectionParams params;
            params.database = args[2];
            params.user = QStringLiteral("SYSDBA");
            module.MainFIBDatabase.open(params);
            if (opening) {
                {
                    // Read through an attachment that starts no automatic
                    // sweep, as the opening's own look does.
                    db::ConnectionParams lookParams = params;
                    lookParams.noGarbageCollection = true;
                    db::Connection look;
                    look.open(lookParams);
                    db::Transaction tr(look, db::TransactionOptions::readOnlyCommitted());
                    db::Query q(tr, QStringLiteral("select MON$OLDEST_TRANSACTION, MON$OLDEST_ACTIVE, MON$OLDEST_SNAPSHOT, "
                                                   "MON$NEXT_TRANSACTION from MON$DATABASE"));
                    q.open();
                    std::printf("engine: oldest interesting %lld, oldest active %lld, oldest snapshot %lld, next %lld\n",
                                q.asInt64(0), q.asInt64(1), q.asInt64(2), q.asInt64(3));
                }
                // In the opening's order: the first step before anything
                // else uses the connection.
                OpeningTidy tidy;
                tidy.unclean = TidyUncleanEndAtOpening(module.MainFIBDatabase);
                TStatsModule stats(module.MainFIBDatabase);
                FinishOwedStatRebuildsAtOpening(module.MainFIBDatabase, stats, tidy);
                std::printf("opening: %s\n", qPrintable(tidy.summary()));
                ok = true;
            } else {
                std::printf("start\n");
                std::fflush(stdout);
                QElapsedTimer clock;
                clock.start();
                counting = true;
                ok = actions().at(args[1])(module, {args[2], args[3], args[4]}, err);
                counting = false;
                std::printf("steps %d\ntook %lld\n", steps, static_cast<long long>(clock.elapsed()));
            }
        } catch (const std::exception &e) {
            counting = false;
            err << e.what() << '\n';
        }
    }
    for (const ui::Question &q : answers.asked())
        err << "asked: " << q.text << '\n';
    err.flush();
    std::fflush(stdout);
    return ok ? 0 : 1;
}
