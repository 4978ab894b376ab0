/*
 * Reads game files of four kinds, finds the match a file belongs to and writes its results into
 * the match tables. ReadGameInfo comes first: it loads the file, settles its kind and its match,
 * and leaves them in members that ImportGameFile works from. Definition and federation files run
 * their steps through importInOneAction, a single transaction that also takes the result
 * bookkeeping and the note of the owed rebuild; XML files go to importers of their own. The
 * definition sections gather their rows first and save them at the end of the step. The stamp in
 * the file and the players' rebuild wait for the commit.
 */
#include "import/GameImporter.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/Logs.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "core/TextDecoding.h"
#include "fixtures/GameScoreStats.h"
#include "fixtures/KnockoutProgression.h"
#include "import/TavrixGame.h"
#include "import/XmlGameFile.h"
#include "import/XmlGameImport.h"
#include "ladders/MatchLadderPoints.h"
#include "ladders/OwedStatRebuilds.h"
#include "core/RowFailures.h"
#include "ladders/StatValues.h"
#include "ladders/StatsModule.h"
#include "ladders/TCalcul.h"
#include "reports/SectionFiles.h"
#include "results/Lineups.h"
#include "results/MatchSave.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Run.h>
#include <platform/db/StatementCache.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include "platform/db/UpperCase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <map>
#include <optional>
#include <tuple>
#include <stdexcept>

namespace pennant::gameimport {

namespace {

// Compared with m_sportId, which loadMatch takes from Comp.Sport_ID. Bowls and Cricket choose
// other statistics tables, Basketball allows period rows and a playing time, and Football and
// Hockey have their highlights updated in the bookkeeping.
constexpr int Football = 1, Bowls = 3, Basketball = 6, Cricket = 7, Hockey = 18;

// A step whose save failed: the file ends and is rolled back (already logged).
struct StepFailed : std::runtime_error
{
    // The text is held twice: as the standard what() and as a QString, which importInOneAction
    // takes back without converting it.
    explicit StepFailed(const QString &why) : std::runtime_error(why.toStdString()), message(why) {}
    QString message;
};

// Cuts a field to a one-letter flag for a one-character column: "True" gives "T". The case is
// kept, so "draw" gives "d", and an empty field gives the fallback.
QString firstLetter(const QString &text, const QString &empty)
{
    return text.isEmpty() ? empty : text.left(1);
}

// One statistic slot of a sport.
struct Slot
{
    // The abbreviation is the heading looked for in the file, the column is where the value is
    // written. The formula matters for calculated slots of the player statistics that got no value
    // from the file.
    QString abbrev, column, formula;
    bool calculated = false;
    bool text = false;  // a code of text values (data type "A")
};

// Slots 1..Count of the sport's codes of one kind, with their table columns.
QList<Slot> loadSlots(db::Transaction &tr, int sportId, int codeType, int count, bool namedColumns)
{
    // One entry more than count, so that a StatID is its own index; entry 0 stays unused. A number
    // without a code keeps an empty abbreviation, which takesPart turns down.
    QList<Slot> statSlots(count + 1);
    // The callers ask for code type -5 for the team slots (45 of them) and -4 for the player slots
    // (31).
    db::Query q(tr, QStringLiteral("Select StatID,Abbrev,Calculated,StatName,SeasonStatSQL,DataType from "
                                   "Statcodes where SportID=? and CodeType=? and CodeID>0"));
    q.setParams({sportId, codeType});
    for (q.open(); !q.eof(); q.next()) {
        const int n = q.asInt(0);
        // A StatID outside the range would index past the list: with a count of 31, number 32 is
        // passed over.
        if (n < 1 || n > count)
            continue;
        Slot &s = statSlots[n];
        s.abbrev = q.asString(1).trimmed().toUpper();
        s.calculated = q.asString(2).trimmed() == QLatin1String("T");
        const QString named = q.asString(3).trimmed();
        // Tables with named columns use the code's StatName; the others number their columns, so
        // slot 7 becomes STAT7. Either way the name ends up in the SQL text built by Rows::save,
        // where a parameter marker cannot stand for it, hence the identifier check that follows.
        s.column = namedColumns ? named : QStringLiteral("STAT%1").arg(n);
        if (!IsPlainIdentifier(s.column))
            s.abbrev.clear();  // a column the statement could not name safely takes no part
        s.formula = q.asString(4);
        s.text = q.asString(5).trimmed() == QLatin1String("A");
    }
    return statSlots;
}

// loadSlots once per run and kind (defined after the run's cache).
template <class Cache>
const QList<Slot> &slotsOf(Cache &run, db::Transaction &tr, int sportId, int codeType, int count, bool namedColumns)
{
    // The naming is part of the key because the same sport and code type give different column
    // names with and without it. The cache is a template parameter since RunCache is only
    // completed further down.
    const auto key = std::make_tuple(sportId, codeType, count, namedColumns);
    auto it = run.slotLists.find(key);
    // A std::map does not move its entries when others are added, so the reference returned stays
    // good while further lists are loaded.
    if (it == run.slotLists.end())
        it = run.slotLists.emplace(key, loadSlots(tr, sportId, codeType, count, namedColumns)).first;
    return it->second;
}

// A slot is read from the file when it has a usable code and the section has a column headed with
// its abbreviation. A missing column therefore leaves the slot alone instead of writing a zero.
bool takesPart(const Slot &slot, const TSection &s)
{
    return !slot.abbrev.isEmpty() && s.has(slot.abbrev);
}

// Rows one step writes, kept in file order until the step saves them; a
// second record for the same key adds to the row of the first.
class Rows
{
public:
    using Values = QList<QPair<QString, QVariant>>;

    // Finds the row of a key or starts one that already holds the key columns, in the order of
    // keyColumns. The reference points into m_rows, so it must not be used after another new row
    // has been added to the same Rows.
    Values &row(const QVariantList &key, const QStringList &keyColumns)
    {
        const QString id = keyText(key);
        auto it = m_index.find(id);
        if (it != m_index.end())
            return m_rows[it->second].values;
        m_index.emplace(id, m_rows.size());
        Values values;
        for (int i = 0; i < keyColumns.size(); ++i)
            values.append({keyColumns.at(i), key.at(i)});
        m_rows.append({values});
        return m_rows.last().values;
    }
    // Lets a step refuse a repeated line before row() would quietly hand back the first line's
    // row.
    bool contains(const QVariantList &key) const { return m_index.count(keyText(key)) > 0; }
    // Replaces the value of a column already in the row and appends it otherwise. Names are
    // compared without case because a column listed twice under two spellings would make the
    // statement built by save invalid.
    static void set(Values &values, const QString &column, const QVariant &value)
    {
        for (auto &v : values)
            if (v.first.compare(column, Qt::CaseInsensitive) == 0) {
                v.second = value;
                return;
            }
        values.append({column, value});
    }
    // Gives an invalid QVariant for a column without a value, which is how the formula step tells
    // a slot the file left open from one it filled.
    static QVariant get(const Values &values, const QString &column)
    {
        for (const auto &v : values)
            if (v.first.compare(column, Qt::CaseInsensitive) == 0)
                return v.second;
        return {};
    }

    // Each row by "Update or Insert", one prepared statement per column set.
    void save(db::Run &run, const QString &table, const QString &matching) const
    {
        // A statement names just the columns its row holds, so two rows of one table can run
        // different statements. A row with MatchID, GameNo and S1T1 gives "(MatchID,GameNo,S1T1)
        // Values (?,?,?)". Columns, marks and parameters are filled in the same pass, which keeps
        // their positions in step.
        for (const Row &r : m_rows) {
            QStringList columns, marks;
            QVariantList params;
            for (const auto &v : r.values) {
                columns << v.first;
                marks << QStringLiteral("?");
                params << v.second;
            }
            const QString sql = QStringLiteral("Update or Insert into %1 (%2) Values (%3) matching (%4)")
                                    .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')), matching);
            db::Query &q = run(sql);
            q.setParams(params);
            q.run();
        }
    }
    // For rows that need more than an "Update or Insert": the registrations are looked up first
    // and then revived or added.
    template <class F>
    void forEach(F f) const
    {
        for (const Row &r : m_rows)
            f(r.values);
    }

private:
    struct Row
    {
        Values values;
    };
    // Builds the text that identifies a row. The separator keeps neighbouring numbers apart: keys
    // 1,23 and 12,3 would otherwise both read 123.
    static QString keyText(const QVariantList &key)
    {
        QStringList parts;
        for (const QVariant &v : key)
            parts << v.toString();
        return parts.join(QLatin1Char(','));
    }
    // Rows are never removed, so the positions kept in m_index stay right as the list grows.
    QList<Row> m_rows;
    std::map<QString, qsizetype> m_index;
};

// Runs a step's save; a failure is logged with the step's words and ends the file.
template <class Save>
void saveStep(TGameImporter &importer, const QString &failure, int blankLines, Save save)
{
    // Turns whatever a save throws into a StepFailed after logging it in the step's own words. The
    // exception leaves the step, so the success line that the callers log after saveStep is
    // reached only when the save worked.
    try {
        save();
    } catch (const std::exception &e) {
        // A StepFailed coming from inside has been logged where it arose; passing it on unchanged
        // avoids a second log entry.
        if (dynamic_cast<const StepFailed *>(&e))
            throw;
        importer.Log(failure + FailureMessage(e), blankLines);
        throw StepFailed(failure + FailureMessage(e));
    }
}

// Puts a dash in place of characters that Windows file names do not allow. The log name needs it
// for its time: 14:07:09 becomes 14-07-09.
QString notAllowedInFileNames(QString text)
{
    for (QChar &c : text)
        if (QStringLiteral("\"'*/:<>?\\|").contains(c))
            c = QLatin1Char('-');
    return text;
}

} // namespace

// Lookups shared by the files of a run. resetFile leaves them alone, so a code, team name or
// member changed in the database meanwhile is not seen again by this importer once it has been
// looked up.
struct TGameImporter::RunCache
{
    db::StatementCache statements;
    // The statistic slots of a sport: by sport, code type, count and naming.
    std::map<std::tuple<int, int, int, bool>, QList<Slot>> slotLists;
    QHash<int, QString> teamNames;
    // Both answers are kept: a number found missing is not asked for again, even if that member is
    // added later.
    QHash<int, bool> members;  // member id -> exists
};

// Takes the statement for this text from the run's cache, so a query repeated for many records is
// prepared once. Loops fetch the reference before they start and then only set parameters.
db::Query &TGameImporter::statement(db::Transaction &tr, const QString &sql) const
{
    return m_run->statements(tr, sql);
}

// For single values. Callers test isValid() to tell that no row was found, which a plain toInt()
// would turn into 0.
QVariant TGameImporter::scalar(db::Transaction &tr, const QString &sql, const QVariantList &params) const
{
    db::Run run{tr, m_run->statements};
    return db::scalar(run, sql, params);
}

void TGameImporter::exec(db::Transaction &tr, const QString &sql, const QVariantList &params) const
{
    db::Run run{tr, m_run->statements};
    db::exec(run, sql, params);
}

// The settings are copied from the global state here, so a change made there afterwards does not
// reach an importer that already exists.
TGameImporter::TGameImporter(db::Connection &conn, TStatsModule &stats)
    : m_conn(conn), m_stats(stats), m_run(std::make_unique<RunCache>()), m_calcul(std::make_unique<TCalcul>())
{
    const TGlobalState &g = Globals();
    ExportPath = g.ExportFolder;
    ComputerName = QSysInfo::machineHostName();
    DatabaseName = g.CurrentLocationDescription;
    ClientID = g.ClientID;
    LanguageCode = g.InterfaceLanguage;
}

// Defined here, where RunCache is a complete type; std::unique_ptr could not delete it from the
// header, which only declares it.
TGameImporter::~TGameImporter() = default;

void TGameImporter::SetFileName(const QString &name)
{
    // A name that is no existing file is stored as empty, and ReadGameInfo then refuses it before
    // opening anything.
    m_fileName = QFileInfo(name).isFile() ? name : QString();
}

// Does nothing until ImportFiles has set a log name. The blank lines go in before the message,
// never after it.
void TGameImporter::Log(const QString &message, int blankLines)
{
    if (m_logFileName.isEmpty())
        return;
    for (int i = 0; i < blankLines; ++i)
        AppendToLog(m_logFileName, QString(), false);
    // The dashed separator between files is written as it stands; other messages pass through the
    // terminology first, so that the log uses the words set up for this installation.
    if (message == QString(80, QLatin1Char('-')))
        AppendToLog(m_logFileName, message, false);
    else
        AppendToLog(m_logFileName, ApplyTerminology(message), true);
}

// Puts the state of the previous file back to its defaults, so that nothing of one file can leak
// into the next of the same run. The file name, the log name and the run's cache are kept on
// purpose.
void TGameImporter::resetFile()
{
    m_kind = GameFileKind::Definition;
    m_text = TGameDefinitionText();
    m_federation = import::TavrixGame();
    m_bytes.clear();
    m_matchId = 0;
    m_sportId = 0;
    // NotGiven marks a key the file did not carry. readDefinitionInfo refuses the file when one of
    // these three still has that mark.
    m_team1 = m_team2 = m_compId = NotGiven;
    m_team1Name.clear();
    m_team2Name.clear();
    m_compName.clear();
    m_gameDate = QDate();
    // Defaults that favour a rebuild; readImportedMatch and the definition step replace them with
    // what the match, its competition and the file say. With m_playerRecords at 0 no rebuild
    // happens all the same.
    m_autoRebuild = true;
    m_incPlayerStats = QStringLiteral("T");
    m_playerRecords = 0;
}

// These sports carry their results game by game: a definition file must have a GAME_SCORES
// section, and the statistics are worked out from it. The other sports must bring TEAM_STATISTICS
// and PLAYER_STATISTICS instead.
bool TGameImporter::isRacquetSport() const
{
    return m_sportId == 13 || m_sportId == 15 || m_sportId == 16 || m_sportId == 17;
}

// ------------------------------------------------------------ identification

bool TGameImporter::loadMatch(int matchId)
{
    // Fetches what the description and the later steps need to know of the match: sport, names and
    // date. The team and competition keys are selected but not stored, because the callers have
    // their own rules for those.
    return db::readOnly(m_conn, [&](db::Transaction &tr) -> bool {
        db::Query &q = statement(tr, QStringLiteral(
                            "Select m.Team_1,m.Team_2,m.Comp_ID,m.Match_Date,c.Sport_ID,c.Name,t1.Name,t2.Name "
                            "from Matches m left join Comp c on c.Comp_ID=m.Comp_ID left join Teams t1 on "
                            "t1.Team_ID=m.Team_1 left join Teams t2 on t2.Team_ID=m.Team_2 where m.Match_ID=?"));
        q.setParams({matchId});
        q.open();
        if (q.eof())
            return false;
        m_sportId = q.asInt(4);
        // The names are cut to 50 characters, as are the team names read from the statistics
        // sections.
        m_compName = q.asString(5).left(50);
        m_team1Name = q.asString(6).left(50);
        m_team2Name = q.asString(7).left(50);
        m_gameDate = q.asDate(3);
        return true;
    });
}

// Reads the file whole, detects its kind and identifies its match without writing to the database.
// On success the members are ready for ImportGameFile; on refusal message holds the reason. It
// must be called again for each file, since it begins with resetFile.
bool TGameImporter::ReadGameInfo(QString &message, int &matchId)
{
    message.clear();
    matchId = 0;
    resetFile();
    if (m_fileName.isEmpty() || !QFileInfo(m_fileName).isFile()) {
        message = QStringLiteral("The file %1 does not exist").arg(m_fileName);
        return false;
    }
    QFile f(m_fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        message = f.errorString();
        return false;
    }
    m_bytes = f.readAll();
    // The kind is judged from the content, not from the file's extension. The raw bytes stay in
    // m_bytes because the XML and federation readers parse them themselves and the definition step
    // stores them with the match.
    const QStringList lines = GameFileLines(m_bytes);
    m_text = TGameDefinitionText(lines);
    m_kind = DetectGameFileKind(lines.join(QLatin1Char('\n')));
    bool ok = false;
    try {
        switch (m_kind) {
        case GameFileKind::BaseballXml:
        case GameFileKind::BasketballXml:
            ok = readXmlInfo(message);
            break;
        case GameFileKind::Federation:
            ok = readFederationInfo(message);
            break;
        case GameFileKind::Definition:
            ok = readDefinitionInfo(message);
            break;
        }
    } catch (const import::XmlGameError &e) {
        message = e.message();
        ok = false;
    }
    // The readers set m_matchId back to 0 when a later check refuses the match, so the caller is
    // not handed a match that failed its checks.
    matchId = m_matchId;
    return ok;
}

// Checks a definition file in the order in which its parts depend on each other: closed sections,
// the definition itself, the match, its teams, and last the sections its sport requires.
bool TGameImporter::readDefinitionInfo(QString &message)
{
    TSectionProblem problem;
    if (m_text.firstUnclosedSection(problem)) {
        message = QStringLiteral("The %1 section that starts on line %2 has no end line").arg(problem.name).arg(problem.line);
        return false;
    }
    TGameDefinitionText text = m_text;
    if (text.readSection(QStringLiteral("GAME_DEFINITION")).isEmpty()) {
        message = QStringLiteral("Missing Game_Definition section");
        return false;
    }
    // FindMatch also fills m_team1, m_team2 and m_compId from the file; the comparisons below rely
    // on that.
    m_matchId = FindMatch();
    if (m_matchId == 0) {
        message = QStringLiteral("No matching game could be found");
        return false;
    }
    // The teams as the database has them. A game number in the file is taken by FindMatch without
    // a lookup, so this is also where a number that does not exist is noticed.
    int team1 = 0, team2 = 0;
    const bool matchFound = db::readOnly(m_conn, [&](db::Transaction &tr) {
        db::Query &q = statement(tr, QStringLiteral("Select Team_1,Team_2 from Matches where Match_ID=?"));
        q.setParams({m_matchId});
        q.open();
        if (q.eof())
            return false;
        team1 = q.asInt(0);
        team2 = q.asInt(1);
        return true;
    });
    if (!matchFound) {
        message = QStringLiteral("The Game ID does not exist in this database.");
        m_matchId = 0;
        return false;
    }
    if (m_team1 == NotGiven || m_team2 == NotGiven || m_compId == NotGiven) {
        message = QStringLiteral("Insufficient information to identify teams or competition.");
        m_matchId = 0;
        return false;
    }
    // The sides must agree, not just the pair: a file with teams 5 and 8 does not fit a match
    // stored as 8 against 5, since its scores would land on the wrong side.
    if (m_team1 != team1) {
        message = QStringLiteral("Inconsistent information for team 1.");
        m_matchId = 0;
        return false;
    }
    if (m_team2 != team2) {
        message = QStringLiteral("Inconsistent information for team 2.");
        m_matchId = 0;
        return false;
    }
    // Must come before the section checks, because isRacquetSport depends on the sport loaded
    // here.
    loadMatch(m_matchId);
    // Tests for one section and, when it is empty or absent, sets the message and drops the match.
    // Used with && below, it reports the first missing section only.
    const auto required = [&](const char *section, const char *missing) {
        if (!text.readSection(QString::fromLatin1(section)).isEmpty())
            return true;
        message = QString::fromLatin1(missing);
        m_matchId = 0;
        return false;
    };
    if (isRacquetSport())
        return required("GAME_SCORES", "Missing Game_Scores section");
    return required("TEAM_STATISTICS", "Missing Team_Statistics section") &&
           required("PLAYER_STATISTICS", "Missing Player_Statistics section");
}

// Finds the match of an XML file. A baseball file names team codes and a date, a basketball file
// carries the match number itself. A malformed document leaves through XmlGameError, which
// ReadGameInfo turns into the message.
bool TGameImporter::readXmlInfo(QString &message)
{
    const QDomDocument doc = import::ParseXmlGameText(m_bytes, m_fileName);
    return db::readOnly(m_conn, [&](db::Transaction &tr) -> bool {
        if (m_kind == GameFileKind::BaseballXml) {
            const QDomElement venue = doc.elementsByTagName(QStringLiteral("venue")).item(0).toElement();
            if (venue.isNull()) {
                message = QStringLiteral("Missing venue section");
                return false;
            }
            const QString home = venue.attribute(QStringLiteral("homeid")), away = venue.attribute(QStringLiteral("visid"));
            const QDate date = QDate::fromString(venue.attribute(QStringLiteral("date")), QStringLiteral("MM/dd/yyyy"));
            const QString dateText = date.toString(QStringLiteral("dd/MM/yyyy"));
            // Looks for an active team with this code that plays on that side on that date. The
            // match condition matters when several teams share a code: only one with a game that
            // day can be taken. The side is a column name and so goes into the text, while code
            // and date stay parameters.
            const auto team = [&](const char *side) {
                return scalar(tr,
                              QStringLiteral("Select First 1 t.Team_ID from Teams t where t.RecStatus=1 and "
                                             "Upper(t.TeamCode)=? and exists (Select 1 from Matches m where m.%1=t.Team_ID "
                                             "and m.Match_Date=?)")
                                  .arg(QString::fromLatin1(side)),
                              {db::upperCase(QString::fromLatin1(side) == QLatin1String("Team_1") ? home : away), date})
                    .toInt();
            };
            m_team1 = team("Team_1");
            if (m_team1 <= 0) {
                message = QStringLiteral("This is not a valid team code for a home team playing on this day -%1 on %2")
                              .arg(home, dateText);
                return false;
            }
            m_team2 = team("Team_2");
            if (m_team2 <= 0) {
                message = QStringLiteral("This is not a valid team code for an away team playing on this day -%1 on %2")
                              .arg(away, dateText);
                return false;
            }
            // Both teams may play that day without playing each other, so the pair is looked up
            // once more as one match.
            m_matchId = scalar(tr, QStringLiteral("Select First 1 Match_ID from Matches where Team_1=? and Team_2=? and "
                                                  "Match_Date=?"),
                               {m_team1, m_team2, date})
                            .toInt();
            if (m_matchId <= 0) {
                m_matchId = 0;
                message = QStringLiteral("This is no game between %1 and %2 on %3").arg(home, away, dateText);
                return false;
            }
        } else {
            // The msg element may be the document's root or lie deeper; the first one found is
            // used.
            const QDomElement msg = doc.documentElement().tagName() == QLatin1String("msg")
                                        ? doc.documentElement()
                                        : doc.elementsByTagName(QStringLiteral("msg")).item(0).toElement();
            const QDomElement info = msg.firstChildElement(QStringLiteral("gameinfo"));
            if (msg.isNull() || info.isNull())
                return true;
            m_matchId = info.firstChildElement(QStringLiteral("game")).attribute(QStringLiteral("no")).toInt();
            // The competition is read mainly to prove that the match exists; it stands as the
            // answer when the file names no competition that can be found.
            const QVariant comp = scalar(tr, QStringLiteral("Select Comp_ID from Matches where Match_ID=?"), {m_matchId});
            if (!comp.isValid()) {
                m_matchId = 0;
                message = QStringLiteral("The Game ID does not exist in this database.");
                return false;
            }
            m_compId = comp.toInt();
            // The file's competition number is tried as an OnlineID first and as a Comp_ID second.
            // With 40 in the file and a competition whose OnlineID is 40, that one wins even if
            // another has Comp_ID 40.
            const int n = info.firstChildElement(QStringLiteral("comp")).attribute(QStringLiteral("id")).toInt();
            if (n != 0) {
                int byOnline = scalar(tr, QStringLiteral("Select First 1 Comp_ID from Comp where OnlineID=?"), {n}).toInt();
                if (byOnline <= 0)
                    byOnline = scalar(tr, QStringLiteral("Select Comp_ID from Comp where Comp_ID=?"), {n}).toInt();
                if (byOnline > 0)
                    m_compId = byOnline;
            }
            if (m_compId == 0) {
                m_matchId = 0;
                message = QStringLiteral("The competition doesn't exist in this database");
                return false;
            }
        }
        loadMatch(m_matchId);
        return true;
    });
}

// Parses the file into m_federation, which the later steps write from, and then locates the match.
// A parse error becomes the message.
bool TGameImporter::readFederationInfo(QString &message)
{
    try {
        m_federation = import::ReadTavrixGameFile(m_bytes);
    } catch (const import::TavrixFileError &e) {
        message = e.message();
        return false;
    }
    m_matchId = FindMatch();
    if (m_matchId == 0) {
        message = QStringLiteral("No matching game could be found");
        return false;
    }
    loadMatch(m_matchId);
    return true;
}

// Returns the Match_ID or 0, and as a side effect sets the team and competition members from what
// identifies the file. For a definition file the tries go from the strictest to the loosest: game
// number, keys with date, keys alone, teams alone, names with date, names alone.
int TGameImporter::FindMatch()
{
    if (m_kind == GameFileKind::BasketballXml || m_kind == GameFileKind::BaseballXml)
        return m_matchId;
    if (m_kind == GameFileKind::Federation) {
        // The teams by their federation codes, then their meeting on the file's date.
        return db::readOnly(m_conn, [&](db::Transaction &tr) {
            const int team1 = import::FindTeamByAlternateId(tr, m_federation.teamA),
                      team2 = import::FindTeamByAlternateId(tr, m_federation.teamB);
            // Without both teams and a valid date there is nothing to search by, and the members
            // stay as resetFile left them.
            if (team1 <= 0 || team2 <= 0 || !m_federation.date.isValid())
                return 0;
            db::Query &q = statement(tr, QStringLiteral("Select First 1 Match_ID,Comp_ID from Matches where Team_1=? and "
                                                        "Team_2=? and Match_Date=?"));
            q.setParams({team1, team2, m_federation.date});
            q.open();
            if (q.eof())
                return 0;
            // Set only once the match is found, so a failed search leaves no half-identified file
            // behind.
            m_team1 = team1;
            m_team2 = team2;
            m_compId = q.asInt(1);
            return q.asInt(0) > 0 ? q.asInt(0) : 0;
        });
    }
    TGameDefinitionText text = m_text;
    const TSection def = text.section(QStringLiteral("GAME_DEFINITION"), FieldSeparator);
    const TGameIdentity id = ReadGameIdentity(def);
    m_team1 = id.team1;
    m_team2 = id.team2;
    m_compId = id.compId;
    // A number in the file settles the matter without a query; the caller checks that it exists.
    if (id.gameId != 0)
        return id.gameId;
    return db::readOnly(m_conn, [&](db::Transaction &tr) {
        const bool keys = id.team1 > 0 && id.team2 > 0 && id.compId > 0;
        // Accepts a result only when it is the only one. Two teams that meet twice in a season
        // give two rows, and the answer is 0 rather than a guess between them.
        const auto single = [&](const QString &where, const QVariantList &params) {
            db::Query &q = statement(tr, QStringLiteral("Select Match_ID from Matches where ") + where);
            q.setParams(params);
            q.open();
            if (q.eof())
                return 0;
            const int first = q.asInt(0);
            return q.next() ? 0 : first;
        };
        int found = 0;
        // With the date the keys are taken to be enough, so the first row is accepted here without
        // the check for a second one.
        if (keys && id.gameDate.isValid())
            found = scalar(tr, QStringLiteral("Select First 1 Match_ID from Matches where Team_1=? and Team_2=? and "
                                              "Comp_ID=? and Match_Date=?"),
                           {id.team1, id.team2, id.compId, id.gameDate})
                        .toInt();
        if (found <= 0 && keys)
            found = single(QStringLiteral("Team_1=? and Team_2=? and Comp_ID=?"), {id.team1, id.team2, id.compId});
        if (found <= 0 && id.team1 > 0 && id.team2 > 0)
            found = single(QStringLiteral("Team_1=? and Team_2=?"), {id.team1, id.team2});
        const bool names = !id.team1Name.isEmpty() && !id.team2Name.isEmpty() && !id.compName.isEmpty();
        // A team or competition matches by its name or its ladder name. The named parameters let
        // one value serve both comparisons.
        const QString byNames = QStringLiteral(
            "Select First 1 m.Match_ID from Matches m join Teams t1 on t1.Team_ID=m.Team_1 join Teams t2 on "
            "t2.Team_ID=m.Team_2 join Comp c on c.Comp_ID=m.Comp_ID where (Upper(t1.Name)=:T1 or Upper(t1.Ladder_Name)=:T1) "
            "and (Upper(t2.Name)=:T2 or Upper(t2.Ladder_Name)=:T2) and (Upper(c.Name)=:C or Upper(c.Ladder_Name)=:C)");
        // Runs the name search with or without the date condition; the date parameter may only be
        // set when the text contains it.
        const auto named = [&](bool withDate) {
            db::Query &q = statement(tr, byNames + (withDate ? QStringLiteral(" and m.Match_Date=:D") : QString()));
            q.setParam(QStringLiteral("T1"), db::upperCase(id.team1Name));
            q.setParam(QStringLiteral("T2"), db::upperCase(id.team2Name));
            q.setParam(QStringLiteral("C"), db::upperCase(id.compName));
            if (withDate)
                q.setParam(QStringLiteral("D"), id.gameDate);
            q.open();
            return q.eof() ? 0 : q.asInt(0);
        };
        if (found <= 0 && names && id.gameDate.isValid())
            found = named(true);
        if (found <= 0 && names)
            found = named(false);
        return found > 0 ? found : 0;
    });
}

QString TGameImporter::GetMatchDescription() const
{
    // All values go in through one arg() call, which replaces them in a single pass: a team name
    // that happens to contain "%2" is not filled in again. That form takes strings only, hence
    // QString::number.
    QString text = QStringLiteral("%1 %2 vs %3 (%4) played on %5")
                       .arg(QString::number(m_matchId), m_team1Name, m_team2Name, m_compName,
                            m_gameDate.toString(QStringLiteral("dd/MM/yyyy")));
    if (TestMode)
        text += QStringLiteral(" (Running in test mode only)");
    return text;
}

// Reads the file afresh instead of using the loaded state, so it can be called without
// ReadGameInfo and does not disturb an import being prepared. The history stays empty for a file
// that cannot be read, for broken XML and for federation files.
void TGameImporter::ReadImportHistory(QString &history)
{
    history.clear();
    QFile f(m_fileName);
    if (m_fileName.isEmpty() || !f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    const QStringList lines = GameFileLines(bytes);
    const GameFileKind kind = DetectGameFileKind(lines.join(QLatin1Char('\n')));
    QStringList out;
    if (kind == GameFileKind::BasketballXml || kind == GameFileKind::BaseballXml) {
        try {
            // An XML file keeps its import dates in "imported" elements directly below the root,
            // gathered here in document order.
            const QDomDocument doc = import::ParseXmlGameText(bytes, m_fileName);
            for (QDomElement e = doc.documentElement().firstChildElement(QStringLiteral("imported")); !e.isNull();
                 e = e.nextSiblingElement(QStringLiteral("imported")))
                out << e.attribute(QStringLiteral("importdate"));
        } catch (const import::XmlGameError &) {
        }
    } else if (kind == GameFileKind::Definition) {
        // A definition file carries the stamps that WriteImportStamp appends after an import.
        for (const TImportStamp &stamp : ReadImportStamps(TGameDefinitionText(lines)))
            out << ImportStampLine(stamp);
    }
    history = out.join(QLatin1Char('\n'));
}

// ------------------------------------------------------------------ the run

void TGameImporter::ImportFiles(const QString &fileList, const QString &logName)
{
    // Takes one file name per line and skips empty lines. Each file is imported on its own, so a
    // refused file is logged and the next one still has its turn.
    const QStringList files = fileList.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    m_freshLog = false;
    if (!logName.isEmpty()) {
        m_logFileName = logName;
    } else {
        // The separator is added only where the folder lacks one, in either slash style. An empty
        // folder must stay empty: adding a slash would place the log in the root directory.
        QString folder = ExportPath;
        if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
            folder += QLatin1Char('/');
        m_logFileName = folder + QStringLiteral("GameImport") +
                        notAllowedInFileNames(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))) +
                        QStringLiteral(".log");
    }
    // Files whose game was imported but whose players' statistics rows
    // failed: raised together once every file has had its turn.
    RowFailures statsFailures(QStringLiteral("updating stats"));
    for (const QString &line : files) {
        // Handles waiting window events between files, so that a long list does not leave the
        // program looking frozen.
        QCoreApplication::processEvents();
        SetFileName(line.trimmed());
        QString message;
        int matchId = 0;
        // A file whose match is not identified goes straight to the log; ImportGameFile is reached
        // only with the members filled by a successful read.
        if (ReadGameInfo(message, matchId)) {
            try {
                if (!ImportGameFile(message))
                    Log(message, 1);
            } catch (const NamedFailure &e) {
                // A NamedFailure comes from the statistics rebuild, after the game has been
                // committed. Its message can hold several lines, and each is added separately
                // under the file's name.
                for (const QString &failed : e.message().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                    statsFailures.add(m_fileName, NamedFailure(e.where(), failed));
            }
        } else {
            Log(message, 1);
        }
        Log(QString(80, QLatin1Char('-')), 1);
    }
    statsFailures.raise();
}

// Imports the file that ReadGameInfo has just read and relies on the kind, match and text it left
// behind. Returns false with a message when the import was refused or rolled back.
bool TGameImporter::ImportGameFile(QString &message)
{
    message.clear();
    if (m_freshLog && !m_logFileName.isEmpty() && QFileInfo::exists(m_logFileName))
        QFile::remove(m_logFileName);
    m_freshLog = false;
    Log(QStringLiteral("Beginning import of file ") + m_fileName, 2);
    Log(QStringLiteral("Importing game #") + GetMatchDescription(), 1);

    switch (m_kind) {
    case GameFileKind::BasketballXml:
    case GameFileKind::BaseballXml:
        // The XML importers are given the connection and not a transaction of this class, so a
        // test run has nothing here that it could roll back. It stops before them and counts as
        // done.
        if (TestMode) {
            Log(QStringLiteral("Test mode: XML game files are not imported"), 1);
            return true;
        }
    {
        // Their failures go to this run's log too.
        const bool imported =
            m_kind == GameFileKind::BasketballXml
                ? import::ImportBasketballXmlGame(m_conn, m_stats, m_fileName, m_logFileName, QString(), false)
                : import::ImportBaseballXmlGame(m_conn, m_stats, m_fileName, m_logFileName);
        if (!imported)
            message = QStringLiteral("The XML game file %1 was not imported").arg(m_fileName);
        return imported;
    }
    case GameFileKind::Federation:
        return importFederation(message);
    case GameFileKind::Definition:
        break;
    }
    return importDefinition(message);
}

// Runs the steps, the bookkeeping and the note of the owed rebuild as one transaction. It ends in
// one of four ways: a step refuses (rolled back, its message returned), test mode (rolled back,
// true), an exception (rolled back, false) or the commit, followed by afterCommit.
bool TGameImporter::importInOneAction(QString &message,
                                      const std::function<bool(db::Transaction &, QString &)> &steps)
{
    // Hand-built: a run in test mode rolls back what it did, and a failure is told in Message.
    db::Transaction tr(m_conn);
    try {
        tr.start();
        QString stepMessage;
        // A refusal is an expected outcome with words of its own, so the message is passed on as
        // the step gave it. Deletions and updates already made by earlier steps go with the
        // rollback.
        if (!steps(tr, stepMessage)) {
            tr.rollback();
            message = stepMessage;
            return false;
        }
        // Inside the transaction and after the steps, so that it works on the rows just written
        // and is undone together with them.
        resultBookkeeping(tr);
        // The statistics rebuild after the commit is owed from the commit on.
        if (rebuildsStatsAfterCommit())
            MarkStatsRebuildPending(tr, m_matchId, true);
        // Rolled back only after the bookkeeping, so a test run exercises the same statements as a
        // real one. It returns before afterCommit: no stamp is written and no statistics are
        // rebuilt.
        if (TestMode) {
            tr.rollback();
            Log(QStringLiteral("Running in test mode only - nothing has been saved"), 1);
            return true;
        }
        tr.commit();
    } catch (const std::exception &e) {
        const auto *step = dynamic_cast<const StepFailed *>(&e);
        message = step ? step->message : FailureMessage(e);
        // The transaction may not have started or may already be over, so it is asked first. An
        // error of the rollback itself is swallowed, because the message of the original failure
        // is the one that helps.
        if (tr.isActive()) {
            try {
                tr.rollback();
            } catch (const std::exception &) {
            }
        }
        // A StepFailed has been logged by saveStep already; other exceptions are written to the
        // log here. The message is then replaced by the short notice for the caller, so this is
        // the last place where the details are recorded.
        if (!step)
            Log(QStringLiteral("Error - the import failed, the error message is ") + message, 1);
        message = QStringLiteral("The import of %1 has been rolled back, nothing of it was saved").arg(m_fileName);
        return false;
    }
    // Outside the try block on purpose: a failure from here on must not be reported as rolled
    // back, since the import is committed. A NamedFailure from the rebuild travels on to the
    // caller.
    afterCommit();
    return true;
}

// The steps of a definition file. The definition comes first because it refuses a locked match and
// sets the teams and the competition that the other sections are checked against.
bool TGameImporter::importDefinition(QString &message)
{
    return importInOneAction(message, [this](db::Transaction &tr, QString &stepMessage) {
        if (!ImportGameDefinition(tr, stepMessage)) {
            if (isRacquetSport())
                Log(stepMessage, 1);
            return false;
        }
        TGameDefinitionText text = m_text;
        if (isRacquetSport()) {
            ImportGameScores(tr);
            ImportTeamStatistics(tr);
            ImportPlayerStatistics(tr);
            if (!text.readSection(QStringLiteral("GAME_OFFICIALS")).isEmpty())
                ImportGameOfficials(tr);
            if (!text.readSection(QStringLiteral("GAME_ROLES")).isEmpty())
                ImportGameRoles(tr);
            // These follow the imported sections so that they build on the saved game scores:
            // first the players found in the scores are added to the match, then the team and
            // player figures are derived.
            fixtures::AddGamePlayersFromGameScores(tr, m_matchId);
            fixtures::UpdateTeamStatsFromGameScores(tr, m_matchId);
            fixtures::UpdateGamePlayerStatsFromGameScores(tr, m_matchId);
        } else {
            ImportTeamStatistics(tr);
            ImportPlayerStatistics(tr);
            ImportGameOfficials(tr);
            ImportGameRoles(tr);
        }
        return true;
    });
}

// The federation file's steps, result first: it can refuse the file before the period scores and
// player rows are touched.
bool TGameImporter::importFederation(QString &message)
{
    return importInOneAction(message, [this](db::Transaction &tr, QString &stepMessage) {
        if (!ImportFederationResult(tr, stepMessage))
            return false;
        ImportFederationPeriodScores(tr);
        ImportFederationStatistics(tr);
        return true;
    });
}

// ---------------------------------------------------------- match definition

bool TGameImporter::readImportedMatch(db::Transaction &tr, QString &message, QString &storedPlayerStats)
{
    // Reads the match within the import's own transaction, because the lock or the competition may
    // have changed since ReadGameInfo looked at it.
    db::Query &q = statement(tr, QStringLiteral("Select m.Locked,m.Team_1,m.Team_2,m.Comp_ID,m.Include_Player_Stats,c.AutoRebuild "
                                   "from Matches m left join Comp c on c.Comp_ID=m.Comp_ID where m.Match_ID=?"));
    q.setParams({m_matchId});
    q.open();
    if (q.eof()) {
        message = QStringLiteral("The game does not exist in the database");
        return false;
    }
    if (q.asString(0).trimmed() == QLatin1String("T")) {
        message = QStringLiteral("The game is locked and cannot be imported");
        return false;
    }
    // From here on the keys stored with the match count, not those given in the file.
    m_team1 = q.asInt(1);
    m_team2 = q.asInt(2);
    m_compId = q.asInt(3);
    storedPlayerStats = q.asString(4).trimmed();
    // Rebuilding is the rule: only an explicit "F" turns it off. A null, an empty value or a match
    // without a competition leaves it on.
    m_autoRebuild = q.isNull(5) || q.asString(5).trimmed() != QLatin1String("F");
    return true;
}

// Updates the match row from the GAME_DEFINITION section. Only columns the file has are assigned,
// so a value it does not mention keeps what the database holds. A refusal or a failed update is
// told through message and false, and the caller rolls back.
bool TGameImporter::ImportGameDefinition(db::Transaction &tr, QString &message)
{
    TGameDefinitionText text = m_text;
    const TSection s = text.section(QStringLiteral("GAME_DEFINITION"), FieldSeparator);
    if (!s.hasRecords()) {
        message = QStringLiteral("There is no game data to process");
        return false;
    }
    QString storedPlayerStats;
    if (!readImportedMatch(tr, message, storedPlayerStats))
        return false;

    Rows::Values set;
    // Reads a one-letter flag; the fallback serves both a value that cannot be read and one that
    // is empty.
    const auto text1 = [&](const char *column, const char *fallback) {
        return firstLetter(s.value(0, QString::fromLatin1(column), QString::fromLatin1(fallback), 'S').toString(),
                           QString::fromLatin1(fallback));
    };
    if (s.has(QStringLiteral("FORFEIT")))
        set.append({QStringLiteral("Forfeit"), text1("FORFEIT", "F")});
    // The letter is kept in m_incPlayerStats even when it equals the stored one and needs no
    // update, since rebuildsStatsAfterCommit decides by it.
    if (s.has(QStringLiteral("INCPLAYERSTATS"))) {
        m_incPlayerStats = text1("INCPLAYERSTATS", "T");
        if (m_incPlayerStats != storedPlayerStats)
            set.append({QStringLiteral("Include_Player_Stats"), m_incPlayerStats});
    } else {
        // Without the column the match's own setting applies, and a match that has none counts as
        // "T".
        m_incPlayerStats = storedPlayerStats.isEmpty() ? QStringLiteral("T") : storedPlayerStats.left(1);
    }
    if (s.has(QStringLiteral("INCINLADDER")))
        set.append({QStringLiteral("Include_In_Stats"), text1("INCINLADDER", "T")});
    if (s.has(QStringLiteral("WASHOUT")))
        set.append({QStringLiteral("Washout"), text1("WASHOUT", "F")});
    double score1 = 0, score2 = 0;
    if (s.has(QStringLiteral("TEAM1SCORE"))) {
        score1 = s.value(0, QStringLiteral("TEAM1SCORE"), 0.0, 'N').toDouble();
        set.append({QStringLiteral("Team_1_Score"), score1});
    }
    bool winnerSet = false;
    int winner = 0;
    // The winner is worked out once the second score is there: 3 to 1 gives team 1, 1 to 3 gives
    // team 2, and equal scores give 0. A missing first score counts as 0 in the comparison.
    if (s.has(QStringLiteral("TEAM2SCORE"))) {
        score2 = s.value(0, QStringLiteral("TEAM2SCORE"), 0.0, 'N').toDouble();
        set.append({QStringLiteral("Team_2_Score"), score2});
        winner = score1 > score2 ? m_team1 : (score1 < score2 ? m_team2 : 0);
        winnerSet = true;
    }
    // A stated result overrides the scores: with 3 to 1 and "L" for team 1 the winner is team 2. A
    // letter other than W, L or D leaves the winner from the scores, or 0 when there were none.
    if (s.has(QStringLiteral("TEAM1RESULT"))) {
        const QString result = text1("TEAM1RESULT", "F").toUpper();
        if (result == QLatin1String("W"))
            winner = m_team1, winnerSet = true;
        else if (result == QLatin1String("L"))
            winner = m_team2, winnerSet = true;
        else if (result == QLatin1String("D"))
            winner = 0, winnerSet = true;
        if (!winnerSet)
            winner = 0, winnerSet = true;
    }
    if (winnerSet)
        set.append({QStringLiteral("Winner"), winner});
    if (s.has(QStringLiteral("ATTENDANCE")))
        set.append({QStringLiteral("Attendance"), s.value(0, QStringLiteral("ATTENDANCE"), 0, 'I')});
    for (const auto &memo : {std::pair{"GAMENOTES", "Match_Notes"}, std::pair{"TEAM1NOTES", "MatchReport1"},
                             std::pair{"TEAM2NOTES", "MatchReport2"}})
        if (s.has(QString::fromLatin1(memo.first)))
            set.append({QString::fromLatin1(memo.second), s.value(0, QString::fromLatin1(memo.first), QString(), 'M')});
    // Bonus and penalty points are stored as whole numbers: 2.4 becomes 2 and 2.5 becomes 3.
    for (const auto &points :
         {std::pair{"TEAM1BONUSPTS", "Team1_Batting_pts"}, std::pair{"TEAM2BONUSPTS", "Team2_Batting_pts"},
          std::pair{"TEAM1PENPTS", "Team1_OversPenalties"}, std::pair{"TEAM2PENPTS", "Team2_OversPenalties"}})
        if (s.has(QString::fromLatin1(points.first)))
            set.append({QString::fromLatin1(points.second),
                        double(qRound64(s.value(0, QString::fromLatin1(points.first), 0.0, 'N').toDouble()))});
    set.append({QStringLiteral("Played"), QStringLiteral("T")});
    set.append({QStringLiteral("Imported"), QStringLiteral("T")});
    // WriteImportStamp reads this time back from the match, so the stamp in the file and the
    // database show the same moment.
    set.append({QStringLiteral("ImportTime"), QDateTime::currentDateTime()});
    // The whole file is kept as text with the match.
    set.append({QStringLiteral("Scores_Notes"), DecodeText(m_bytes)});

    Log(QStringLiteral("Preparing to update Game_Definition data"), 1);
    QStringList assignments;
    QVariantList params;
    // Markers and parameters grow in the same order; the match key is added last because its
    // marker stands in the where clause. The column names come from this function and not from the
    // file.
    for (const auto &v : set) {
        assignments << v.first + QStringLiteral("=?");
        params << v.second;
    }
    params << m_matchId;
    try {
        exec(tr, QStringLiteral("Update Matches Set %1 where Match_ID=?").arg(assignments.join(QLatin1Char(','))), params);
    } catch (const std::exception &e) {
        message = QStringLiteral("An error occurred updating the game data, the error was ") + FailureMessage(e);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- game scores

int TGameImporter::FindRegisteredPlayerByName(db::Transaction &tr, const QString &surname, const QString &firstName,
                                              int side) const
{
    // Both names are needed: a surname alone could fit several members of a team.
    if (surname.isEmpty() || firstName.isEmpty())
        return NotGiven;
    // Looks only among active registrations for the team of that side in this competition, so
    // namesakes in other teams are not found. The comparison ignores case.
    const QVariant id = scalar(tr,
                               QStringLiteral("Select First 1 p.Player_ID from Playraw p join Regplay r on "
                                              "r.Player_ID=p.Player_ID where Upper(p.Surname)=? and Upper(p.First_Name)=? "
                                              "and r.Team_ID=? and r.Comp_ID=? and r.RecStatus=1"),
                               {db::upperCase(surname), db::upperCase(firstName), side == 1 ? m_team1 : m_team2, m_compId});
    return id.isValid() ? id.toInt() : NotGiven;
}

// Replaces the match's game scores with those of the file. Bad lines are logged and left out one
// by one, while a section without its required columns is skipped as a whole.
void TGameImporter::ImportGameScores(db::Transaction &tr)
{
    db::Run run{tr, m_run->statements};
    TGameDefinitionText text = m_text;
    const TSection s = text.section(QStringLiteral("GAME_SCORES"), FieldSeparator);
    if (!s.hasRecords())
        return;
    Log(QStringLiteral("Preparing to process match scores"), 2);
    // Checked before the deletion below, so that a section that cannot be used leaves the stored
    // scores in place.
    for (const char *column : {"GAMENO", "P1T1", "P1T2", "GAMETYPE", "RESULT"})
        if (!s.has(QString::fromLatin1(column))) {
            Log(QStringLiteral("Error -  Not all required fields for game scores are present, this section cannot be "
                               "imported, please consult documentation"),
                2);
            return;
        }
    exec(tr, QStringLiteral("Delete from MatchScores Where MatchID=?"), {m_matchId});
    Log(QStringLiteral("Removing existing match scores"), 1);

    Rows rows;
    const QStringList keys = {QStringLiteral("MatchID"), QStringLiteral("GameNo")};
    // Fetched once and run for each player checked. A count always returns one row, so the result
    // can be read without testing for the end.
    db::Query &member = statement(tr, QStringLiteral("Select Count(*) from Playraw where Player_ID=? and RecStatus in (0,1)"));
    const auto validMember = [&](int id) {
        if (id <= 0)
            return false;
        member.setParams({id});
        member.open();
        const bool ok = member.asInt(0) > 0;
        member.close();
        return ok;
    };
    for (int r = 0; r < s.recordCount(); ++r) {
        const QString line = s.recordText(r);
        const int gameNo = s.value(r, QStringLiteral("GAMENO"), NotGiven, 'I').toInt();
        // The game number is half of the row's key, so a line without one has no place to be
        // stored.
        if (gameNo == NotGiven) {
            Log(QStringLiteral("There is no valid game number in this line of data -") + line, 1);
            continue;
        }
        // The first valid line with a number wins. Numbers are entered only when a line has passed
        // its checks, so a rejected line does not block a later, correct one with the same number.
        if (rows.contains({m_matchId, gameNo})) {
            Log(QStringLiteral("Error - Game No %1 seems to already exist and will not be imported again. Please check "
                               "the data")
                        .arg(gameNo) +
                    QStringLiteral(" - ") + line,
                1);
            continue;
        }
        Rows::Values values = {{QStringLiteral("MatchID"), m_matchId}, {QStringLiteral("GameNo"), gameNo}};
        const QString type = firstLetter(s.value(r, QStringLiteral("GAMETYPE"), QStringLiteral("S"), 'S').toString(),
                                         QStringLiteral("S"));
        values.append({QStringLiteral("GameType"), type});
        // The names are written side first (SURNAME21: side 2's first player).
        const auto player = [&](int no, int side) {
            const QString column = QStringLiteral("P%1T%2").arg(no).arg(side);
            if (s.has(column))
                return s.value(r, column, NotGiven, 'I').toInt();
            return FindRegisteredPlayerByName(
                tr, s.value(r, QStringLiteral("SURNAME%1%2").arg(side).arg(no), QString(), 'S').toString(),
                s.value(r, QStringLiteral("FIRSTNAME%1%2").arg(side).arg(no), QString(), 'S').toString(), side);
        };
        bool rejected = false;
        // Both sides need a valid first player. One failure drops the whole line, since a game
        // with one side unknown could not be credited to anybody.
        for (int side = 1; side <= 2 && !rejected; ++side) {
            const int id = player(1, side);
            if (!validMember(id)) {
                Log(QStringLiteral("Error - Member ID %1 is not a valid member number in the data, this line will not "
                                   "be imported")
                            .arg(id) +
                        QStringLiteral(" - ") + line,
                    1);
                rejected = true;
                break;
            }
            values.append({QStringLiteral("P1T%1").arg(side), id});
            const int no = s.value(r, QStringLiteral("P1T%1NO").arg(side), NotGiven, 'I').toInt();
            if (no != NotGiven)
                values.append({QStringLiteral("P1T%1NO").arg(side), no});
        }
        if (rejected)
            continue;
        // Second players count only in games of type "D". In other types, or when the second
        // player is not a valid member, -1 is stored and no playing number, but the line itself is
        // kept.
        for (int side = 1; side <= 2; ++side) {
            int id = -1;
            if (type == QLatin1String("D")) {
                id = player(2, side);
                if (!validMember(id))
                    id = -1;
                const int no = s.value(r, QStringLiteral("P2T%1NO").arg(side), NotGiven, 'I').toInt();
                if (id > 0 && no != NotGiven)
                    values.append({QStringLiteral("P2T%1NO").arg(side), no});
            }
            values.append({QStringLiteral("P2T%1").arg(side), id});
        }
        const QString result =
            firstLetter(s.value(r, QStringLiteral("RESULT"), QStringLiteral("N"), 'S').toString(), QStringLiteral("N"))
                .toUpper();
        // Anything but one of the five letters drops the line. An empty result has become "N"
        // before and passes.
        if (!QStringLiteral("DLNXY").contains(result)) {
            Log(QStringLiteral("Error - no valid result type was found. D,L,N,X or Y is required. ") + line, 1);
            continue;
        }
        values.append({QStringLiteral("MatchStatus"), result});
        // Up to nine sets with two columns each, S1T1 to S9T2. Sets without a value are not
        // written, so an unplayed set does not look like one that ended 0 to 0.
        for (int set = 1; set <= 9; ++set)
            for (int side = 1; side <= 2; ++side) {
                const QString column = QStringLiteral("S%1T%2").arg(set).arg(side);
                const int points = s.value(r, column, NotGiven, 'I').toInt();
                if (points != NotGiven)
                    values.append({column, points});
            }
        // Entering the number here also makes it known to the duplicate check above. The collected
        // values contain the key columns and replace the ones row() put in.
        Rows::Values &row = rows.row({m_matchId, gameNo}, keys);
        row = values;
    }
    Log(QStringLiteral("Preparing to save game score data"), 1);
    saveStep(*this, QStringLiteral("Error - Saving game score data has failed, the error message is "), 2,
             [&] { rows.save(run, QStringLiteral("MatchScores"), QStringLiteral("MatchID,GameNo")); });
    Log(QStringLiteral("Game Score data has been successfully saved"));
}

// ------------------------------------------------------------ team statistics

int TGameImporter::teamByName(db::Transaction &tr, const QString &name) const
{
    // Searches only the two teams of this match, by name or ladder name, so a team of the same
    // name elsewhere cannot be picked. If both fit, the lower Team_ID is taken.
    if (name.isEmpty())
        return NotGiven;
    const QVariant id = scalar(tr,
                               QStringLiteral("Select First 1 Team_ID from Teams where Team_ID in (?,?) and "
                                              "(Upper(Name)=? or Upper(Ladder_Name)=?) order by Team_ID"),
                               {m_team1, m_team2, db::upperCase(name), db::upperCase(name)});
    return id.isValid() ? id.toInt() : NotGiven;
}

QString TGameImporter::teamName(db::Transaction &tr, int teamId) const
{
    // Team names are wanted for a log line per record, so each one is fetched once and then kept.
    auto it = m_run->teamNames.constFind(teamId);
    if (it == m_run->teamNames.constEnd())
        it = m_run->teamNames.insert(
            teamId, scalar(tr, QStringLiteral("Select Name from Teams where Team_ID=?"), {teamId}).toString());
    return *it;
}

// Replaces the team statistics of the match. Bowls keeps one row per team, cricket one per team
// and innings, the other sports one per team and period, each group in a table of its own.
void TGameImporter::ImportTeamStatistics(db::Transaction &tr)
{
    db::Run run{tr, m_run->statements};
    TGameDefinitionText text = m_text;
    const TSection s = text.section(QStringLiteral("TEAM_STATISTICS"), FieldSeparator);
    if (!s.hasRecords())
        return;
    const bool bowls = m_sportId == Bowls, cricket = m_sportId == Cricket;
    Log(QStringLiteral("Removing existing Team Statistics"), 1);
    QString table, matching;
    QStringList keys;
    if (bowls) {
        table = QStringLiteral("TeamStatBowls");
        keys = {QStringLiteral("Match_ID"), QStringLiteral("Team_ID")};
        exec(tr, QStringLiteral("Delete from TeamStatBowls Where Match_ID=?"), {m_matchId});
    } else if (cricket) {
        table = QStringLiteral("TeamInnings");
        keys = {QStringLiteral("Match_ID"), QStringLiteral("Team_ID"), QStringLiteral("Innings_Num")};
        exec(tr, QStringLiteral("Delete from TeamInnings Where Match_ID=?"), {m_matchId});
    } else {
        table = QStringLiteral("TeamStat");
        keys = {QStringLiteral("MatchID"), QStringLiteral("TeamID"), QStringLiteral("PeriodNo")};
        exec(tr, QStringLiteral("Delete from TeamStat Where MatchID=?"), {m_matchId});
    }
    // The key columns also serve as the matching list of the "Update or Insert", so row identity
    // is the same in memory and in the table.
    matching = keys.join(QLatin1Char(','));
    // Bowls and cricket tables name their columns after the statistic; TeamStat has numbered ones.
    const QList<Slot> statSlots = slotsOf(*m_run, tr, m_sportId, -5, 45, bowls || cricket);
    // The writer names the cricket innings and highlight columns "Innings" and "Highlights".
    const QString periodColumn =
        s.has(QStringLiteral("PERIOD")) || !cricket ? QStringLiteral("PERIOD") : QStringLiteral("INNINGS");
    Rows rows;
    for (int r = 0; r < s.recordCount(); ++r) {
        const QString line = s.recordText(r);
        int team = s.value(r, QStringLiteral("TEAMID"), NotGiven, 'I').toInt();
        if (team == NotGiven)
            team = teamByName(tr, s.value(r, QStringLiteral("TEAMNAME"), QString(), 'S').toString().left(50));
        if (team == NotGiven || (team != m_team1 && team != m_team2)) {
            Log(QStringLiteral("Error - Invalid team in the line ") + line, 1);
            continue;
        }
        // A missing column counts as 0, the whole match. For sports other than cricket an empty
        // field is treated the same way; cricket has no such total row and refuses it below.
        int period = s.has(periodColumn) ? s.value(r, periodColumn, NotGiven, 'I').toInt() : 0;
        if (!cricket && period == NotGiven)
            period = 0;
        // Cricket takes innings 1 and 2, basketball periods 0 to 9, and the remaining sports
        // period 0 only. So period 3 is stored for basketball and rejected for football.
        const bool valid = cricket ? (period == 1 || period == 2)
                                   : (m_sportId == Basketball ? (period >= 0 && period < 10) : period == 0);
        if (!valid) {
            Log(QStringLiteral("Error - Invalid period no in the line ") + line, 1);
            continue;
        }
        // Must list the values in the order of keys. Bowls has no period column, so the period is
        // left out there although it has been checked.
        const QVariantList key = bowls ? QVariantList{m_matchId, team} : QVariantList{m_matchId, team, period};
        // A second line for the same team and period is not refused: its values overwrite or add
        // to those of the first line.
        Rows::Values &row = rows.row(key, keys);
        if (cricket) {
            const QString highlight = s.has(QStringLiteral("HIGHLIGHTS1")) ? QStringLiteral("HIGHLIGHTS1")
                                                                            : QStringLiteral("HIGHLIGHTS");
            if (s.has(highlight))
                Rows::set(row, QStringLiteral("Highlights"), s.value(r, highlight, QString(), 'S'));
        } else if (!bowls) {
            // The first highlights column has no number in the table: HIGHLIGHTS1 goes to
            // Highlights, HIGHLIGHTS2 to Highlights2.
            for (int n = 1; n <= 4; ++n) {
                const QString column = QStringLiteral("HIGHLIGHTS%1").arg(n);
                if (s.has(column))
                    Rows::set(row, n == 1 ? QStringLiteral("Highlights") : QStringLiteral("Highlights%1").arg(n),
                              s.value(r, column, QString(), 'S'));
            }
        }
        Log(QStringLiteral("Adding team stats for %1 for period %2").arg(teamName(tr, team)).arg(period), 1);
        for (int n = 1; n <= 45; ++n) {
            // Slots 36 to 40 are never taken from the file, even when it has columns for them.
            const Slot &slot = statSlots.at(n);
            if (!takesPart(slot, s) || (n >= 36 && n <= 40))
                continue;
            // Text slots must not go through the number conversion. Those from 41 up, slot 3 in
            // cricket and codes marked as text are read as strings, and empty ones are not
            // written.
            const bool textSlot = n >= 41 || (cricket && n == 3) || slot.text;
            // Slot 20 in basketball is a playing time, converted by PlayingTimeValue. It is set
            // even when the field is empty, unlike the other slots.
            if (m_sportId == Basketball && n == 20) {
                Rows::set(row, slot.column,
                          PlayingTimeValue(s.value(r, slot.abbrev, QString(), 'S').toString()));
            } else if (textSlot) {
                const QString value = s.value(r, slot.abbrev, QString(), 'S').toString();
                if (!value.isEmpty())
                    Rows::set(row, slot.column, value);
            } else {
                // NotGiven as the default separates an empty field from a real 0: a 0 is stored,
                // an empty field leaves the column out of the statement.
                const double value = s.value(r, slot.abbrev, double(NotGiven), 'N').toDouble();
                if (value != NotGiven)
                    Rows::set(row, slot.column, value);
            }
        }
    }
    Log(QStringLiteral("Preparing to save team stats"), 1);
    saveStep(*this, QStringLiteral("Error - in saving team stats, the message is "), 2,
             [&] { rows.save(run, table, matching); });
    Log(QStringLiteral("Team stats successfully saved"));
}

// ---------------------------------------------------------- player statistics

int TGameImporter::playerByKey(db::Transaction &tr, const TSection &s, int record) const
{
    // PlayerKeyField decides what the file's PLAYERID means: a text compared with ExtraID1 or
    // Alternate_ID, or else the Player_ID itself. The result is an existing member or NotGiven, on
    // which callers turn to the names.
    const QString key = PlayerKeyField.toUpper();
    if (key == QLatin1String("EXTRAID1") || key == QLatin1String("ALTERNATE_ID")) {
        const QString text = s.value(record, QStringLiteral("PLAYERID"), QString(), 'S').toString().left(20);
        if (text.isEmpty())
            return NotGiven;
        const QString sql = key == QLatin1String("EXTRAID1")
                                ? QStringLiteral("Select First 1 Player_ID from Playraw where Upper(ExtraID1)=?")
                                : QStringLiteral("Select First 1 Player_ID from Playraw where Upper(Alternate_ID)=?");
        const QVariant id = scalar(tr, sql, {db::upperCase(text)});
        return id.isValid() ? id.toInt() : NotGiven;
    }
    const int id = s.value(record, QStringLiteral("PLAYERID"), NotGiven, 'I').toInt();
    if (id == NotGiven)
        return NotGiven;
    // Looked up once per number and remembered, since the same members turn up in more than one
    // section and file.
    auto known = m_run->members.constFind(id);
    if (known == m_run->members.constEnd())
        known = m_run->members.insert(
            id, scalar(tr, QStringLiteral("Select Count(*) from Playraw where Player_ID=?"), {id}).toInt() > 0);
    return *known ? id : NotGiven;
}

// Replaces the players' statistics of the match and, where the file carries them, the votes. Lines
// are checked and collected first; the rows and the registrations they imply are saved together
// afterwards. Cricket rows go to PlayerInnings, those of other sports to GamePlayers.
void TGameImporter::ImportPlayerStatistics(db::Transaction &tr)
{
    db::Run run{tr, m_run->statements};
    TGameDefinitionText text = m_text;
    const TSection s = text.section(QStringLiteral("PLAYER_STATISTICS"), FieldSeparator);
    if (!s.hasRecords())
        return;
    const auto has = [&](const char *c) { return s.has(QString::fromLatin1(c)); };
    // A team and a player must each be nameable, by key or by name. The check precedes the
    // deletions, so an unusable section leaves the stored statistics as they are, and
    // m_playerRecords at 0 keeps the rebuild from running.
    if (!(has("TEAMID") || has("TEAMNAME")) || !(has("PLAYERID") || (has("SURNAME") && has("FIRSTNAME")))) {
        Log(QStringLiteral("Error -  Not all required fields for Player Statistics are present, this section cannot "
                           "be imported, please consult documentation"),
            2);
        return;
    }
    const bool cricket = m_sportId == Cricket;
    const QList<Slot> statSlots = slotsOf(*m_run, tr, m_sportId, -4, 31, cricket);
    // Counts the lines of the section, including any rejected below. A number above 0 is one of
    // the conditions for the rebuild.
    m_playerRecords = s.recordCount();
    const bool votes = has("GAMEVOTES"), sponsorVotes = has("SPONVOTES");
    // Votes are deleted only when the file has a column for them; a file without it leaves those
    // already entered alone.
    if (votes) {
        Log(QStringLiteral("Votes are present in import file - removing existing votes from game"), 1);
        exec(tr, QStringLiteral("Delete from Votes where Match_ID=?"), {m_matchId});
    }
    if (sponsorVotes) {
        Log(QStringLiteral("Sponsor Votes are present in import file - removing existing sponsor votes from game"));
        exec(tr, QStringLiteral("Delete from SponVote where Match_ID=?"), {m_matchId});
    }
    Log(QStringLiteral("Removing existing player statistics from game"), 1);
    // Marked before the rows are deleted, while the match still shows who played, so that players
    // who are not in the file have their season figures rebuilt too. The second marking, after the
    // save, covers the new ones.
    results::MarkMatchSeasonStatsForRebuild(run, m_matchId);
    QStringList keys;
    QString table;
    if (cricket) {
        table = QStringLiteral("PlayerInnings");
        keys = {QStringLiteral("Match_ID"), QStringLiteral("Player_ID"), QStringLiteral("Team_ID"),
                QStringLiteral("Innings_Num")};
        exec(tr, QStringLiteral("Delete from PlayerInnings Where Match_ID=?"), {m_matchId});
    } else {
        table = QStringLiteral("GamePlayers");
        keys = {QStringLiteral("MatchID"), QStringLiteral("TeamID"), QStringLiteral("PlayerID")};
        exec(tr, QStringLiteral("Delete from GamePlayers where MatchID=?"), {m_matchId});
    }
    Rows players, voteRows, sponsorRows, registrations;
    const QStringList voteKeys = {QStringLiteral("Match_ID"), QStringLiteral("Player_ID")};
    // Does not ask for an active registration, unlike FindRegisteredPlayerByName: a lapsed one is
    // found as well and is revived when the step saves.
    db::Query &registered = statement(tr, QStringLiteral("Select First 1 p.Player_ID from Playraw p join Regplay r on "
                                            "r.Player_ID=p.Player_ID where Upper(p.Surname)=? and "
                                            "Upper(p.First_Name)=? and r.Team_ID=? and r.Comp_ID=?"));
    db::Query &names = statement(tr, QStringLiteral("Select Surname,First_Name from Playraw where Player_ID=?"));
    for (int r = 0; r < s.recordCount(); ++r) {
        const QString line = s.recordText(r);
        int team = s.value(r, QStringLiteral("TEAMID"), NotGiven, 'I').toInt();
        if (team == NotGiven)
            team = teamByName(tr, s.value(r, QStringLiteral("TEAMNAME"), QString(), 'S').toString().left(50));
        if (team == NotGiven) {
            Log(QStringLiteral("Error -  No valid team id or Team Name is present in this line ") + line, 1);
            continue;
        }
        if (team != m_team1 && team != m_team2) {
            Log(QStringLiteral("Error - Team ID %1 is not a valid team id in this game, this line is rejected ").arg(team) +
                line);
            continue;
        }
        // The key is tried first; the names are a fallback for a missing or unknown one.
        int player = has("PLAYERID") ? playerByKey(tr, s, r) : NotGiven;
        QString surname, firstName;
        if (has("SURNAME") && has("FIRSTNAME")) {
            surname = s.value(r, QStringLiteral("SURNAME"), QString(), 'S').toString().left(50);
            firstName = s.value(r, QStringLiteral("FIRSTNAME"), QString(), 'S').toString().left(50);
        }
        // The player is known, and the names are fetched only for the log line below.
        if (player != NotGiven && surname.isEmpty() && firstName.isEmpty()) {
            names.setParams({player});
            names.open();
            if (!names.eof()) {
                surname = names.asString(0);
                firstName = names.asString(1);
            }
            names.close();
        }
        // Needs both names and looks only in the team of this line and the competition of the
        // match.
        if (player == NotGiven && !surname.isEmpty() && !firstName.isEmpty()) {
            registered.setParams({db::upperCase(surname), db::upperCase(firstName), team, m_compId});
            registered.open();
            if (!registered.eof())
                player = registered.asInt(0);
            registered.close();
        }
        if (player == NotGiven) {
            Log(QStringLiteral("Error - No valid member could be found in this line ") + line, 1);
            continue;
        }
        int innings = 1;
        if (cricket) {
            // An INNINGS column must hold 1 or 2 when it is there. Without it PERIOD is used, and
            // a file with neither counts as the first innings.
            innings = s.has(QStringLiteral("INNINGS")) ? s.value(r, QStringLiteral("INNINGS"), NotGiven, 'I').toInt()
                                                        : s.value(r, QStringLiteral("PERIOD"), 1, 'I').toInt();
            if (innings != 1 && innings != 2) {
                Log(QStringLiteral("Error - Invalid period no in the line ") + line, 1);
                continue;
            }
        }
        // The order differs between the two tables and has to follow keys, which names the columns
        // for these values.
        const QVariantList key = cricket ? QVariantList{m_matchId, player, team, innings}
                                         : QVariantList{m_matchId, team, player};
        // The first line of a player wins; in cricket the innings belongs to the key, so the same
        // player may appear once for each.
        if (players.contains(key)) {
            Log(QStringLiteral("Error - player stats seem to be present already for this line of data ") + line, 1);
            continue;
        }
        Log(QStringLiteral("%1 has been registered to %2 in the game")
                .arg(firstName + QLatin1Char(' ') + surname, teamName(tr, team)));
        Rows::Values &row = players.row(key, keys);
        // Only values above 0 make a vote row. The key has no innings, so two cricket lines of one
        // player share a row and the later positive value replaces the earlier one.
        const auto addVote = [&](bool present, const char *column, Rows &into) {
            if (!present)
                return;
            const int value = s.value(r, QString::fromLatin1(column), NotGiven, 'I').toInt();
            if (value > 0) {
                Rows::Values &vote = into.row({m_matchId, player}, voteKeys);
                Rows::set(vote, QStringLiteral("Team_ID"), team);
                Rows::set(vote, QStringLiteral("Comp_ID"), m_compId);
                Rows::set(vote, QStringLiteral("Votes"), value);
            }
        };
        addVote(votes, "GAMEVOTES", voteRows);
        addVote(sponsorVotes, "SPONVOTES", sponsorRows);
        // A playing number is at most three characters and is handled as text.
        const QString number = s.value(r, QStringLiteral("NUMBER"), QString(), 'S').toString().left(3);
        if (!cricket) {
            Rows::set(row, QStringLiteral("Started"),
                      firstLetter(s.value(r, QStringLiteral("STARTED"), QStringLiteral("F"), 'S').toString(),
                                  QStringLiteral("F")));
            if (has("NUMBER"))
                Rows::set(row, QStringLiteral("PlayNo"), number);
        }
        // Remembers that the player belongs to the team in this competition. Two innings of the
        // same player share one entry, so the registration is handled once.
        Rows::Values &reg = registrations.row({player, team, m_compId},
                                              {QStringLiteral("Player_ID"), QStringLiteral("Team_ID"),
                                               QStringLiteral("Comp_ID")});
        // An empty number is not entered, so it cannot displace one given on an earlier line of
        // the same player.
        if (!number.isEmpty())
            Rows::set(reg, QStringLiteral("PlayNo"), number);
        for (int n = 1; n <= 31; ++n) {
            const Slot &slot = statSlots.at(n);
            if (!takesPart(slot, s))
                continue;
            if (m_sportId == Basketball && n == 20) {
                // Set even for an empty field, as in the team statistics; the other slots are left
                // out when the file has no value.
                Rows::set(row, slot.column, PlayingTimeValue(s.value(r, slot.abbrev, QString(), 'S').toString()));
            } else if (n == 31 || slot.text) {
                const QString value = s.value(r, slot.abbrev, QString(), 'S').toString();
                if (!value.isEmpty())
                    Rows::set(row, slot.column, value);
            } else {
                const double value = s.value(r, slot.abbrev, double(NotGiven), 'N').toDouble();
                if (value != NotGiven)
                    Rows::set(row, slot.column, value);
            }
        }
        if (!cricket) {
            // A snapshot of the STAT columns taken from the file. Formulas work from it alone, so
            // one calculated slot does not see the result of another and their order does not
            // matter.
            StatFields fields;
            for (const auto &v : row)
                if (v.first.startsWith(QLatin1String("STAT"), Qt::CaseInsensitive))
                    fields.append(v);
            for (int n = 1; n <= 31; ++n) {
                const Slot &slot = statSlots.at(n);
                // A value in the file takes precedence over the formula; only calculated slots
                // still without one are worked out.
                if (!slot.calculated || slot.formula.trimmed().isEmpty() || slot.column.isEmpty() ||
                    Rows::get(row, slot.column).isValid())
                    continue;
                Rows::set(row, slot.column, EvalStatFormula(*m_calcul, slot.formula, fields, QLatin1Char('N')));
            }
        }
    }
    Log(QStringLiteral("Preparing to update Player Statistics"), 1);
    // Statistics and registrations are one step: if a registration fails, the failure is logged as
    // one of the player statistics and the whole import is undone.
    saveStep(*this, QStringLiteral("Error -  Player Statistics update failed, the error message was "), 2, [&] {
        players.save(run, table, keys.join(QLatin1Char(',')));
        // The second marking: now the match shows the players just saved.
        results::MarkMatchSeasonStatsForRebuild(run, m_matchId);
        db::Query &find = statement(tr, QStringLiteral("Select Regplay_ID,PlayNo from Regplay where Player_ID=? and Team_ID=? and "
                                          "Comp_ID=?"));
        // Makes an existing registration active again. The inner NullIf turns an empty number into
        // null, so the file's number is used only where none is stored: a stored 7 stays 7 even if
        // the file says 12.
        db::Query &revive = statement(tr, QStringLiteral("Update Regplay Set RecStatus=1,Is_Active='T',PlayNo=Coalesce(NullIf("
                                            "PlayNo,''),?) where Regplay_ID=?"));
        db::Query &add = statement(tr, QStringLiteral("Insert into Regplay (Player_ID,Team_ID,Comp_ID,PlayNo,RecStatus,Is_Active) "
                                         "Values (?,?,?,?,1,'T')"));
        registrations.forEach([&](const Rows::Values &reg) {
            const QVariant player = Rows::get(reg, QStringLiteral("Player_ID")),
                           team = Rows::get(reg, QStringLiteral("Team_ID"));
            const QVariant number = Rows::get(reg, QStringLiteral("PlayNo"));
            find.setParams({player, team, m_compId});
            find.open();
            // The statement is closed in both branches before the next one runs, because it is
            // used again for the following registration.
            if (!find.eof()) {
                const int id = find.asInt(0);
                find.close();
                revive.setParams({number.isValid() ? number : QVariant(), id});
                revive.run();
            } else {
                find.close();
                add.setParams({player, team, m_compId, number.isValid() ? number : QVariant()});
                add.run();
            }
        });
    });
    Log(QStringLiteral("Player Statistics have been successfully updated"));
    if (votes)
        saveStep(*this, QStringLiteral("An error has occurred in updating game votes. The error message was "), 2,
                 [&] { voteRows.save(run, QStringLiteral("Votes"), QStringLiteral("Match_ID,Player_ID")); });
    if (sponsorVotes)
        saveStep(*this, QStringLiteral("An error has occurred in updating sponsor game votes. The error message was "),
                 2, [&] { sponsorRows.save(run, QStringLiteral("SponVote"), QStringLiteral("Match_ID,Player_ID")); });
}

// ------------------------------------------------------- federation result

namespace {

import::TavrixGameTarget federationTarget(int matchId, int compId, int team1, int team2)
{
    import::TavrixGameTarget t;
    // Gathers the keys the federation writers need. Their sides count from 0, so team 1 of the
    // match is team[0], the file's side A.
    t.matchId = matchId;
    t.compId = compId;
    t.team[0] = team1;
    t.team[1] = team2;
    return t;
}

} // namespace

// Checks the match and the results line before writing, so a refusal here leaves the match
// untouched. It also sets the keys and the player statistics flag for the steps that follow.
bool TGameImporter::ImportFederationResult(db::Transaction &tr, QString &message)
{
    QString storedPlayerStats;
    if (!readImportedMatch(tr, message, storedPlayerStats))
        return false;
    // The stored flag of the match decides about the rebuild; a match without one counts as "T".
    m_incPlayerStats = firstLetter(storedPlayerStats, QStringLiteral("T"));

    const import::TavrixGame &g = m_federation;
    // A results line without its second field carries no team 2 score.
    const QString problem = g.resultsFields < 2 ? QStringLiteral("Valid team scores are not present for this game")
                                                : import::TavrixResultsProblem(g);
    if (!problem.isEmpty()) {
        message = problem;
        return false;
    }
    Log(QStringLiteral("Preparing to update game data"), 1);
    import::WriteTavrixResult(tr, federationTarget(m_matchId, m_compId, m_team1, m_team2), g);
    Log(QStringLiteral("Game data has been updated"), 1);
    return true;
}

void TGameImporter::ImportFederationPeriodScores(db::Transaction &tr)
{
    import::WriteTavrixPeriodScores(tr, federationTarget(m_matchId, m_compId, m_team1, m_team2), m_federation);
}

// Writes the players of both sides and then the side totals. The season rows are marked before and
// after, as in ImportPlayerStatistics, to cover both the old and the new players.
void TGameImporter::ImportFederationStatistics(db::Transaction &tr)
{
    db::Run run{tr, m_run->statements};
    const import::TavrixGameTarget target = federationTarget(m_matchId, m_compId, m_team1, m_team2);
    Log(QStringLiteral("Preparing to process player statistics"), 1);
    // The season rows of the players leaving the match are rebuilt as well.
    results::MarkMatchSeasonStatsForRebuild(run, m_matchId);
    m_playerRecords = 0;
    // Side 0 is the file's team A and the match's team 1; lines and name are chosen by the same
    // index so that they cannot get crossed.
    for (int side = 0; side < 2; ++side) {
        // The playing number as the file writes it, on both sides.
        QList<import::TavrixStatLine> lines = side == 0 ? m_federation.teamALines : m_federation.teamBLines;
        for (import::TavrixStatLine &line : lines)
            line.playNo = line.playNoText;
        const QString teamName = side == 0 ? m_team1Name : m_team2Name;
        Log(QStringLiteral("Removing existing players from Team %1").arg(side == 0 ? QLatin1Char('A') : QLatin1Char('B')));
        import::WriteTavrixSide(tr, target, side, lines, [&](const import::TavrixStatLine &line) {
            Log(QStringLiteral("Adding %1 %2 to %3").arg(line.firstName, line.surname, teamName));
            // The team total line is no player. Counting only the others keeps a file with nothing
            // but totals from starting a rebuild.
            if (!line.teamTotal)
                ++m_playerRecords;
        });
    }
    results::MarkMatchSeasonStatsForRebuild(run, m_matchId);
    import::WriteTavrixSideTotals(tr, target, 0);
    import::WriteTavrixSideTotals(tr, target, 1);
}

// ------------------------------------------------------------------ roles

void TGameImporter::ImportGameRoles(db::Transaction &tr)
{
    // Replaces the roles and positions of the players in this match. A role is stored only for
    // somebody who is in GamePlayers for that team, so players must be there before this step
    // runs.
    db::Run run{tr, m_run->statements};
    TGameDefinitionText text = m_text;
    const TSection s = text.section(QStringLiteral("GAME_ROLES"), FieldSeparator);
    if (!s.hasRecords())
        return;
    exec(tr, QStringLiteral("Delete from GamePlayerRoles Where MatchID=?"), {m_matchId});
    // The function is named in full because the member LanguageCode hides it. The result becomes
    // part of column names, which cannot be parameters.
    const QString lang = pennant::LanguageCode(LanguageCode);
    // Sorting by SportID downwards puts a code of this sport before a general one with SportID 0
    // or less, so the sport's own meaning of an abbreviation wins.
    db::Query &code = statement(tr, QStringLiteral("Select First 1 UniqueID from Codes where CodeType=? and (SportID=? or "
                                      "SportID<=0) and (Upper(Abbrev_%1)=? or Upper(Name_%1)=?) order by SportID desc")
                           .arg(lang));
    db::Query &inGame = statement(tr, QStringLiteral("Select Count(*) from GamePlayers where MatchID=? and TeamID=? and PlayerID=?"));
    // Searches the names among the players of this match and team only, not in the whole member
    // list.
    db::Query &byName = statement(tr, QStringLiteral("Select First 1 g.PlayerID from GamePlayers g join Playraw p on "
                                        "p.Player_ID=g.PlayerID where g.MatchID=? and g.TeamID=? and Upper(p.Surname)=? "
                                        "and Upper(p.First_Name)=?"));
    Rows rows;
    const QStringList keys = {QStringLiteral("MatchID"), QStringLiteral("TeamID"), QStringLiteral("PlayerID"),
                              QStringLiteral("UniqueID")};
    for (int r = 0; r < s.recordCount(); ++r) {
        const QString line = s.recordText(r);
        int team = s.value(r, QStringLiteral("TEAMID"), NotGiven, 'I').toInt();
        if (team == NotGiven)
            team = teamByName(tr, s.value(r, QStringLiteral("TEAMNAME"), QString(), 'S').toString());
        int player = s.has(QStringLiteral("PLAYERID")) ? playerByKey(tr, s, r) : NotGiven;
        const QString surname = s.value(r, QStringLiteral("SURNAME"), QString(), 'S').toString();
        const QString firstName = s.value(r, QStringLiteral("FIRSTNAME"), QString(), 'S').toString();
        if (player == NotGiven && !surname.isEmpty() && !firstName.isEmpty()) {
            byName.setParams({m_matchId, team, db::upperCase(surname), db::upperCase(firstName)});
            byName.open();
            if (!byName.eof())
                player = byName.asInt(0);
            byName.close();
        }
        if (player == NotGiven)
            continue;
        // Needed for players found by key: such a member exists but may not have played in this
        // match. The line is then skipped without a log entry.
        inGame.setParams({m_matchId, team, player});
        inGame.open();
        const bool playing = inGame.asInt(0) > 0;
        inGame.close();
        if (!playing)
            continue;
        const QString type = s.value(r, QStringLiteral("TYPE"), QString(), 'S').toString().left(1).toUpper();
        if (type.isEmpty()) {
            Log(QStringLiteral("No valid type identifier information in this line of data, need R or P - ") + line);
            continue;
        }
        const QString role = s.value(r, QStringLiteral("ROLE"), QString(), 'S').toString().toUpper();
        int unique = 0;
        if (!role.isEmpty() && (type == QLatin1String("R") || type == QLatin1String("P"))) {
            // "R" looks in code type -30 and "P" in -1. The role text is passed twice, once for
            // the abbreviation and once for the name.
            code.setParams({type == QLatin1String("R") ? -30 : -1, m_sportId, role, role});
            code.open();
            if (!code.eof())
                unique = code.asInt(0);
            code.close();
        }
        if (unique == 0) {
            Log(QStringLiteral("No valid role/position information in this line of data - ") + line);
            continue;
        }
        // The row consists of its key alone, so a repeated line adds nothing, while a player with
        // two different roles gets two rows.
        rows.row({m_matchId, team, player, unique}, keys);
    }
    Log(QStringLiteral("Preparing to save game role data"), 1);
    saveStep(*this, QStringLiteral("Error - Saving game role data has failed, the error message is "), 1,
             [&] { rows.save(run, QStringLiteral("GamePlayerRoles"), keys.join(QLatin1Char(','))); });
    Log(QStringLiteral("Game role data successfully saved"));
}

// --------------------------------------------------------------- officials

void TGameImporter::ImportGameOfficials(db::Transaction &tr)
{
    // Replaces the match officials of style 1. Lines that do not identify both a person and an
    // official type are left out; the others are saved together at the end.
    db::Run run{tr, m_run->statements};
    TGameDefinitionText text = m_text;
    const TSection s = text.section(QStringLiteral("GAME_OFFICIALS"), FieldSeparator);
    Log(QStringLiteral("Preparing to Process Section Game Officials"), 1);
    const auto has = [&](const char *c) { return s.has(QString::fromLatin1(c)); };
    // The writer names the member column "MemberID".
    const QString memberColumn = has("MEMBERID") ? QStringLiteral("MEMBERID") : QStringLiteral("UMPIREID");
    // A person needs a key or both names, and the kind of official a number or a description. The
    // check comes before the deletion, so an unusable section keeps the officials already stored.
    if (!(has("MEMBERID") || has("UMPIREID") || (has("SURNAME") && has("FIRSTNAME"))) ||
        !(has("OFFICIALTYPE") || has("OFFICIALDESC"))) {
        Log(QStringLiteral("Error -  Not all required fields for Game Officials are present, this section cannot be "
                           "imported, please consult documentation"),
            2);
        return;
    }
    if (!s.hasRecords())
        return;
    Log(QStringLiteral("Removing existing game officials from the game"), 1);
    // Limited to style 1, the style written below; other entries of the match in this table stay.
    exec(tr, QStringLiteral("Delete from MatchUmpires Where MatchID=?  and UmpireStyle=1"), {m_matchId});
    const QString lang = pennant::LanguageCode(LanguageCode);
    Rows rows;
    QSet<int> officials;
    const QStringList keys = {QStringLiteral("MatchID"), QStringLiteral("UmpireStyle"), QStringLiteral("UmpireNo")};
    for (int r = 0; r < s.recordCount(); ++r) {
        // The number is the line's place in the section, not a running count: if the second of
        // three lines is rejected, the officials get UmpireNo 1 and 3.
        const int number = r + 1;
        int member = s.value(r, memberColumn, NotGiven, 'I').toInt();
        if (member != NotGiven) {
            // Being a member is not enough: the person must be flagged as an official and have a
            // RecStatus above -1.
            if (scalar(tr, QStringLiteral("Select Count(*) from Playraw where Player_ID=? and Umpire='T' and RecStatus>-1"),
                       {member})
                    .toInt() == 0) {
                Log(QStringLiteral("No Match official with ID %1 exists in the database").arg(member), 1);
                continue;
            }
        } else {
            const QString surname = s.value(r, QStringLiteral("SURNAME"), QString(), 'S').toString();
            const QString firstName = s.value(r, QStringLiteral("FIRSTNAME"), QString(), 'S').toString();
            if (!surname.isEmpty() && !firstName.isEmpty()) {
                const QVariant id = scalar(tr,
                                           QStringLiteral("Select First 1 Player_ID from Playraw where Umpire='T' and "
                                                          "Upper(Surname)=? and Upper(First_Name)=?"),
                                           {db::upperCase(surname), db::upperCase(firstName)});
                if (id.isValid())
                    member = id.toInt();
            }
            if (member == NotGiven) {
                Log(QStringLiteral("Insufficient information to identify the match official"), 1);
                continue;
            }
        }
        int type = s.value(r, QStringLiteral("OFFICIALTYPE"), NotGiven, 'I').toInt();
        if (type != NotGiven) {
            // A type given by number must be an active official code (type -17). It is checked
            // because it is stored as it stands; a line with an unknown one is skipped without a
            // log entry.
            if (scalar(tr, QStringLiteral("Select Count(*) from Codes where UniqueID=? and CodeType=-17 and RecStatus=1"),
                       {type})
                    .toInt() == 0)
                continue;
        } else {
            const QString desc = s.value(r, QStringLiteral("OFFICIALDESC"), QString(), 'S').toString().toUpper();
            if (desc.isEmpty())
                continue;
            // The description may be the name or the abbreviation in the current language,
            // compared in capitals.
            const QVariant id = scalar(tr,
                                       QStringLiteral("Select First 1 UniqueID from Codes where CodeType=-17 and "
                                                      "RecStatus=1 and (Upper(Name_%1)=? or Upper(Abbrev_%1)=?)")
                                           .arg(lang),
                                       {desc, desc});
            if (!id.isValid())
                continue;
            type = id.toInt();
        }
        // One entry per person: the first usable line counts. Members are noted only after their
        // type has been accepted, so a line with a bad type does not shut out a later good one.
        if (officials.contains(member))
            continue;
        officials.insert(member);
        Rows::Values &row = rows.row({m_matchId, 1, number}, keys);
        Rows::set(row, QStringLiteral("UmpireID"), member);
        Rows::set(row, QStringLiteral("TeamID"), -99);
        Rows::set(row, QStringLiteral("ClubID"), -99);
        Rows::set(row, QStringLiteral("UmpireType"), type);
    }
    Log(QStringLiteral("Preparing to save game official data"), 1);
    saveStep(*this, QStringLiteral("Match official data not saved, the error message was "), 2,
             [&] { rows.save(run, QStringLiteral("MatchUmpires"), keys.join(QLatin1Char(','))); });
    Log(QStringLiteral("Match Official data successfully saved"));
}

// ------------------------------------------------------------- bookkeeping

void TGameImporter::resultBookkeeping(db::Transaction &tr)
{
    // Brings what depends on a result up to date in the same transaction: descriptions, knockout
    // places, payments, team season figures and ladder points. It needs the match row already
    // written and the team, competition and sport members set by the earlier steps.
    db::Run run{tr, m_run->statements};
    m_stats.UpdateResultDescriptions(run, m_matchId);
    fixtures::AdvanceKnockoutTeams(run, m_matchId);
    fixtures::SetTournamentFinishPositions(run, m_matchId);
    if (m_sportId == Football || m_sportId == Hockey)
        m_stats.UpdateMatchHighlights(run, m_matchId, m_sportId);
    results::RunGamePaymentsUpdater(tr, m_matchId);
    m_stats.UpdateTeamSeasonStats(run, m_team1, m_team2, m_compId);
    (void)RecalcMatchLadderPoints(run, m_matchId);
    // The rows of both sides too, as the program's save flags them: the
    // result moves on the team games of members who sat it out.
    results::MarkSidesSeasonStatsForRebuild(tr, m_matchId);
    // Taken from the matches played and not from this one, so importing an early round late does
    // not set the competition back: with rounds 1, 2 and 4 played the value is 4.
    exec(tr,
         QStringLiteral("Update Comp c Set c.Last_Round_Played=(Select max(m.Roundno) from Matches m where "
                        "m.Comp_ID=c.Comp_ID and m.Played='T') where c.Comp_ID=?"),
         {m_compId});
    // The same for a group, limited to the one this match belongs to.
    exec(tr,
         QStringLiteral("Update CompGroups c Set LastRoundPlayed=(Select max(m.Roundno) from Matches m where "
                        "m.GroupNo=c.GroupNo and m.Comp_ID=c.CompID and m.Played='T') where c.CompID=? and "
                        "c.GroupNo=(Select GroupNo from Matches where Match_ID=?)"),
         {m_compId, m_matchId});
}

// Appends a line to the imported file saying when and where it was imported, which
// ReadImportHistory can show later. It selects the time from the match and so has to run after the
// import has been committed.
void TGameImporter::WriteImportStamp()
{
    // Without an export folder the work file is written next to the imported file.
    QString folder = ExportPath;
    if (folder.isEmpty())
        folder = QFileInfo(m_fileName).absolutePath();
    const QString work = QDir(folder).filePath(QStringLiteral("Game_Import.txt"));
    {
        // The names travel to the section's select as session values, never as SQL text
        // (a read-only transaction: session values write nothing).
        db::readOnly(m_conn, [&](db::Transaction &tr) {
            // Firebird keeps USER_SESSION values for the whole connection, not just the
            // transaction, so they are still there when the section's select runs on the same
            // connection.
            db::Query &q = statement(tr, QStringLiteral("Select rdb$set_context('USER_SESSION','GAMEIMPORT_COMPUTER',?),"
                                           "rdb$set_context('USER_SESSION','GAMEIMPORT_DATABASE',?) from rdb$database"));
            q.setParams({ComputerName, DatabaseName});
            q.open();
            q.close();
        });
    }
    const QString sql =
        QStringLiteral("Select Cast(ImportTime as Date) as ImportDate,Cast(ImportTime as Time) as ImportTime,Match_ID,"
                       "Cast(rdb$get_context('USER_SESSION','GAMEIMPORT_COMPUTER') as VarChar(255)) as ComputerName,"
                       "Cast(rdb$get_context('USER_SESSION','GAMEIMPORT_DATABASE') as VarChar(255)) as DatabaseName "
                       "from Matches where Match_ID=%1")
            .arg(m_matchId);
    // The headings follow the order of the select's five columns, with Match_ID appearing as
    // GameID. If the export reports failure, the imported file is left without a stamp.
    if (!reports::ExportSectionFile(m_conn, sql, work, QStringLiteral("GAME_IMPORT"), QLatin1Char('\t'),
                                    QStringLiteral("yyyy-mm-dd"),
                                    QStringLiteral("ImportDate\tImportTime\tGameID\tComputerName\tDatabaseName"),
                                    nullptr, QStringLiteral("\"")))
        return;
    reports::AppendTextToFile(m_fileName, work, QStringLiteral("file"));
}

// Asked twice, before the commit to note the rebuild as owed and after it to run it. The members
// it reads must not change in between, or a rebuild would be noted and not done, or done without a
// note.
bool TGameImporter::rebuildsStatsAfterCommit() const
{
    return m_autoRebuild && m_incPlayerStats == QLatin1String("T") && m_playerRecords > 0;
}

// The work that follows a committed import. Nothing here can undo the import, so a failed stamp or
// note is logged and the rest still runs; only a failed rebuild is passed on, at the very end.
void TGameImporter::afterCommit()
{
    if (m_kind == GameFileKind::Definition) {
        try {
            WriteImportStamp();
        } catch (const std::exception &e) {
            Log(QStringLiteral("The import stamp could not be written to the file: ") + QString::fromUtf8(e.what()), 1);
        }
    }
    // Member rows whose statistics failed are raised once the rest is done:
    // the game is imported all the same.
    std::optional<NamedFailure> statsFailed;
    if (rebuildsStatsAfterCommit()) {
        // A setting of the database, passed on to the rebuild.
        const bool career =
            db::scalar(m_conn, QStringLiteral("Select DoCareer from IDCtrl")).toString().trimmed() == QLatin1String("T");
        try {
            (void)m_stats.RebuildPlayerStatsOfMatch(m_matchId, career, true);
        } catch (const NamedFailure &e) {
            Log(FailureMessage(e), 1);
            // Kept instead of thrown at once, so that the note below is cleared and the
            // federation's check still runs.
            statsFailed = e;
        }
        try {
            // Reached after a finished rebuild and after one that reported member rows as failed.
            // An exception of another type skips it, and the rebuild then stays noted as owed.
            ClearStatsRebuildPending(m_conn, m_matchId);
        } catch (const std::exception &e) {
            Log(QStringLiteral("The finished statistics rebuild could not be noted: ") + FailureMessage(e), 1);
        }
    }
    if (ClientID == QLatin1String("0003")) {
        // The federation's points check of what was imported.
        QString errors, warnings;
        // A check that only reports: its findings go to the log, and an exception is turned into
        // one more finding, so the import counts as done either way.
        try {
            (void)import::ValidateTavrixGame(m_conn, m_matchId, errors, warnings, import::TavrixPoints);
        } catch (const std::exception &e) {
            errors = QStringLiteral("The federation's checks could not be run: ") + FailureMessage(e);
        }
        if (!errors.isEmpty() || !warnings.isEmpty())
            Log(QStringLiteral("The following problems have been found with this game :\n") + errors +
                    QLatin1Char('\n') + warnings + QLatin1Char('\n'),
                1);
    }
    // Raised last, for ImportFiles to collect under the file's name.
    if (statsFailed)
        throw *statsFailed;
}

} // namespace pennant::gameimport
