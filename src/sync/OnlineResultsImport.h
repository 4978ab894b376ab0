#pragma once
// The import of the online results file's sections into the matches: match
// notes, team match statistics and scores, line-ups, player statistics,
// roles and final match data.
//
// The whole file is one action inside the caller's transaction. Each data
// line runs under a savepoint: a database failure of a line rolls that line
// back, is written to the run's log in the words of its section, and the
// import goes on. Anything else that escapes a section (OnlineImportFailure)
// ends the import; the caller then rolls the whole import back.
//
//   db::Transaction tr(conn);
//   sync::OnlineImportRun run(tr, StatsModule());
//   run.sport = 1; run.options = sync::OLRProfile(); run.logId = 7;
//   int count = 0;
//   if (sync::ImportOnlineResultsSections(run, fileLines, count)) tr.commit();
//
// Per-sport field layouts live in tables (OnlineResultsLayouts.cpp), not in
// branches; every figure is parsed first and bound as a value.

#include "sync/UploaderProfile.h"

#include <platform/db/Savepoint.h>
#include <platform/db/Run.h>
#include <platform/db/StatementCache.h>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

namespace pennant {
class TStatsModule;
namespace db {
class Query;
class Transaction;
} // namespace db
} // namespace pennant

namespace pennant::sync {

// A failure that ends the import: Message says which section failed and why
// (e.g. "An error has occurred during the import of team match data. The
// error message is ...").
class OnlineImportFailure : public std::runtime_error
{
public:
    explicit OnlineImportFailure(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

struct OnlineImportRun {
    OnlineImportRun(db::Transaction &transaction, TStatsModule &statsModule) : tr(transaction), stats(statsModule) {}

    db::Transaction &tr;
    TStatsModule &stats;
    int sport = 0;                 // the database's default sport
    OLRProfileRecord options;      // Scores, Players, RebuildLadderOption
    int logId = 0;                 // LADDERSTATUS.LOG_ID of the flags this run writes
    QString logFile;               // the import log (none when empty)
    QStringList log;               // every log line of the run
    UploaderStatusSink *status = nullptr;   // section progress in the last status line
    std::function<bool()> running;          // cleared: the sections stop before their next line
    QDate today = QDate::currentDate();
    QDateTime now = QDateTime::currentDateTime();

    // Appends one line to the log.
    void note(const QString &line);
    // A line of the file left out: logged, and listed under the run's summary.
    void skip(const QString &line);
    QStringList skipped;

    // Online identifier -> local key, read once per run.
    int teamOf(qint64 onlineId);
    int memberOf(qint64 onlineId);
    QHash<qint64, int> teams, members;

    // The run's statements, each prepared once (by their text).
    db::Query &statement(const QString &sql);
    db::StatementCache statements;
    // The per-match result bookkeeping, its statements prepared once per run.
    db::OwnRun bookkeeping{tr};
    // A member's registration goes back alone when it fails.
    db::Savepoint registration{tr, QStringLiteral("ONLINE_REGISTRATION")};
    // What the run has done already: registrations ("member team comp" ->
    // a playing number was given), season rows flagged, team names.
    QHash<QString, bool> registered;
    QSet<QString> seasonFlagged;
    // The matches whose players' season statistics are flagged for the
    // rebuild as the program's own save flags them (FlagResult).
    QSet<int> resultsFlagged;
    // Every match a line of the run took, also where a failed line's flags
    // went back with it: the teams' season statistics of each are brought up
    // to date at the end (a recount from what the database holds).
    QSet<int> resultsTaken;
    void FlagResult(int matchId);
    QHash<int, QString> teamNames;
};

// The summary line of a run: the matches imported and, when lines were left
// out, how many ("Synchronisation completed - 2 matches imported, 1 line
// skipped:"); the reasons follow it in the status console, at most
// OnlineImportSkipsShown of them.
QString OnlineImportSummary(int matches, int skipped);
inline constexpr int OnlineImportSkipsShown = 20;

// Sport ids.
inline constexpr int CricketSport = 7;
// Football, Netball, Basketball, Rugby League, Soccer, Touch Football, Hockey, Water Polo, Lacrosse.
bool IsOnlineTeamSport(int sport);

// The six importers, each given the section's text. ImportMatchSection
// returns the number of lines of the section.
int ImportMatchSection(OnlineImportRun &run, const QString &sectionText);
void ImportSelectedPlayersSection(OnlineImportRun &run, const QString &sectionText);
void ImportInningSection(OnlineImportRun &run, const QString &sectionText);
void ImportDetailedPlayersSection(OnlineImportRun &run, const QString &sectionText);
void ImportPlayerRolesSection(OnlineImportRun &run, const QString &sectionText);
void ImportFinalInningSection(OnlineImportRun &run, const QString &sectionText);
// Both teams' season statistics of every match the run changed, each team
// once, in the run's transaction.
void UpdateImportedTeamsSeasonStats(OnlineImportRun &run);

// Makes the member an active registered player of the team in the
// competition: a new registration with PlayNo (none when empty), or the
// existing one active again, keeping a playing number it has.
void RegisterImportedPlayer(OnlineImportRun &run, int playerId, int teamId, const QString &playNo,
                            const QString &teamName, const QString &playerName, int compId);

// Checks the file and runs the importers in order by the profile's Scores and
// Players flags while Running holds. False (nothing imported) when the file
// has no MATCH line. Count: the MATCH lines (0 when Scores is off).
// Throws OnlineImportFailure when a section fails.
bool ImportOnlineResultsSections(OnlineImportRun &run, const QStringList &fileLines, int &count);

// The cricket bonus points of a competition's settings.
struct CricketBonusRules {
    double battingBonus = 0;   // points per step of runs
    int battingRuns = 0;       // runs per step
    double bowlingBonus = 0;   // points for a full set of wickets
    int bowlingWickets = 0;    // wickets per set
    bool inningsSeparate = false;
    bool secondInnings = false;
};
double CricketBattingPoints(const CricketBonusRules &rules, int runs1, int runs2);
double CricketBowlingPoints(const CricketBonusRules &rules, int wickets1, int wickets2);

// The how-out and finalisation codes of the file in the database's letters;
// empty for a code outside the tables.
QString MapHowOutCode(const QString &code);
QString MapFinalisationCode(const QString &code);

} // namespace pennant::sync
