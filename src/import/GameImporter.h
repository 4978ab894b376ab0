#pragma once
// The game importer: finished games from files into matches that already
// exist. A file is a game definition text (GameDefinitionFile.h), a
// federation result file, a live-scored basketball XML game or a baseball
// box score; its kind comes from its content.
//
// One file is one action. The match row, the deletes of its old rows, every
// section, the result bookkeeping and the game payments go into one
// transaction committed once at the end of the file. A record that a step
// rejects is logged and skipped; a statement that fails ends the file: it is
// rolled back whole, the failure is logged, and the list goes on with the
// next file. After the commit the file is stamped (a GAME_IMPORT section)
// and the players' season statistics of the match are rebuilt. In test mode
// everything runs and logs in the same transaction, which is then rolled
// back; nothing is stamped or rebuilt.
//
// A federation result file (TavrixGameFile.h) is one action in the same
// way: the match's result, its period scores and the box score of both
// sides with their totals, then the result bookkeeping; it is not stamped.
//
// The two XML kinds are handed whole to their own importers
// (XmlGameImport.h), which are one action each as well.
//
//   TGameImporter importer(conn, stats);
//   importer.ImportFiles(paths.join('\n'), {});
//   ShellOpenDocument(importer.LogFileName());

#include "import/GameDefinitionFile.h"
#include "import/TavrixGameFile.h"

#include <platform/db/Connection.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace pennant {
class TStatsModule;
class TCalcul;
namespace db {
class Query;
class Transaction;
}
} // namespace pennant

namespace pennant::gameimport {

class TGameImporter
{
public:
    TGameImporter(db::Connection &conn, TStatsModule &stats);
    ~TGameImporter();
    TGameImporter(const TGameImporter &) = delete;
    TGameImporter &operator=(const TGameImporter &) = delete;

    // The file in work: kept only when it exists, else empty.
    void SetFileName(const QString &name);
    QString FileName() const { return m_fileName; }
    void SetLogFileName(const QString &name) { m_logFileName = name; }
    QString LogFileName() const { return m_logFileName; }

    bool TestMode = false;
    // The member column a PLAYERID names: "Player_ID" (the member id),
    // "EXTRAID1" or "ALTERNATE_ID" (any case); anything else counts as Player_ID.
    QString PlayerKeyField = QStringLiteral("Player_ID");
    QChar FieldSeparator = QLatin1Char('\t');
    // Where the stamp's work file and the default log go, and what the
    // stamp and the checks say of this installation; from the program's
    // settings at creation.
    QString ExportPath, ComputerName, DatabaseName, ClientID, LanguageCode;

    // Every file of the list (one path a line) in turn; an empty LogName
    // names a new log in ExportPath ("GameImport<date time>.log"). The
    // players' statistics rows that failed after a file's game was imported
    // are raised once every file has had its turn, as one error "in updating
    // stats" naming the file of each.
    void ImportFiles(const QString &fileList, const QString &logName);
    // Loads FileName, sets the kind and finds the match. False with the
    // reason when the file cannot be used.
    bool ReadGameInfo(QString &message, int &matchId);
    // Imports FileName after ReadGameInfo. False with the reason. Players'
    // statistics rows that failed once the game was imported are raised
    // (NamedFailure) after the rest of the import's work.
    bool ImportGameFile(QString &message);
    // "<id> <team 1> vs <team 2> (<competition>) played on dd/mm/yyyy",
    // followed by " (Running in test mode only)" in test mode.
    QString GetMatchDescription() const;
    // The import stamps of FileName, one "Imported at ..." line each.
    void ReadImportHistory(QString &history);
    // BlankLines empty lines, then the message (stamped, in the customer's
    // words; a separator line of dashes as it stands).
    void Log(const QString &message, int blankLines = 0);

    // The match the loaded file names (0: none); kinds 2 and 3 give the one
    // ReadGameInfo found.
    int FindMatch();

    GameFileKind FileKind() const { return m_kind; }
    int MatchID() const { return m_matchId; }
    int SportID() const { return m_sportId; }

private:
    void resetFile();
    bool readDefinitionInfo(QString &message);
    bool readXmlInfo(QString &message);
    bool readFederationInfo(QString &message);
    bool loadMatch(int matchId);
    bool isRacquetSport() const;

    // Runs Steps in one transaction with the result bookkeeping, commits
    // (rolls back in test mode) and does what follows a commit; a step's
    // failure or a statement that fails rolls the whole file back.
    bool importInOneAction(QString &message, const std::function<bool(db::Transaction &, QString &)> &steps);
    // The match about to be written, refused when it is gone or locked: its
    // sides, competition and rebuild setting kept, its Include_Player_Stats
    // letter given back.
    bool readImportedMatch(db::Transaction &tr, QString &message, QString &storedPlayerStats);
    bool importDefinition(QString &message);
    bool importFederation(QString &message);
    bool ImportFederationResult(db::Transaction &tr, QString &message);
    void ImportFederationPeriodScores(db::Transaction &tr);
    void ImportFederationStatistics(db::Transaction &tr);
    bool ImportGameDefinition(db::Transaction &tr, QString &message);
    void ImportGameScores(db::Transaction &tr);
    void ImportTeamStatistics(db::Transaction &tr);
    void ImportPlayerStatistics(db::Transaction &tr);
    void ImportGameRoles(db::Transaction &tr);
    void ImportGameOfficials(db::Transaction &tr);
    void resultBookkeeping(db::Transaction &tr);
    void WriteImportStamp();
    void afterCommit();
    // The players' statistics are rebuilt once the import has committed.
    bool rebuildsStatsAfterCommit() const;

    // The run's statements, each prepared once for all its files, and what
    // the run looks up once (GameImporter.cpp).
    struct RunCache;
    db::Query &statement(db::Transaction &tr, const QString &sql) const;
    QVariant scalar(db::Transaction &tr, const QString &sql, const QVariantList &params = {}) const;
    void exec(db::Transaction &tr, const QString &sql, const QVariantList &params = {}) const;

    int teamByName(db::Transaction &tr, const QString &name) const;
    int playerByKey(db::Transaction &tr, const TSection &s, int record) const;
    QString teamName(db::Transaction &tr, int teamId) const;
    int FindRegisteredPlayerByName(db::Transaction &tr, const QString &surname, const QString &firstName,
                                   int side) const;

    db::Connection &m_conn;
    TStatsModule &m_stats;
    std::unique_ptr<RunCache> m_run;
    std::unique_ptr<TCalcul> m_calcul;
    QString m_fileName, m_logFileName;
    bool m_freshLog = true;

    // Per file.
    GameFileKind m_kind = GameFileKind::Definition;
    TGameDefinitionText m_text;
    import::TavrixGame m_federation;
    QByteArray m_bytes;
    int m_matchId = 0, m_sportId = 0;
    int m_team1 = NotGiven, m_team2 = NotGiven, m_compId = NotGiven;
    QString m_team1Name, m_team2Name, m_compName;
    QDate m_gameDate;
    bool m_autoRebuild = true;
    QString m_incPlayerStats = QStringLiteral("T");
    int m_playerRecords = 0;
};

} // namespace pennant::gameimport
