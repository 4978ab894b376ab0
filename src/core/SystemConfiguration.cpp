/*
 * Keeps the settings in IDCtrl and the data that depends on them in step: key counters, sport
 * flags, career games, uploader profiles and the statistics product's paths. Functions that take a
 * connection run as an action or read of their own, while those that take a transaction leave the
 * commit to the caller, so several can be combined. SaveSettingsWithCareerGames stands between the
 * two, as it commits the transaction of the data set it is given. The path functions work in
 * layers: RefreshStatsProductPaths reads the stored values, CheckStatsProductPaths compares them
 * with the disk, and the differences are written back. The statements on IDCtrl have no where
 * clause and so count on a single row.
 */
#include "core/SystemConfiguration.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/settings/DataFolder.h>
#include <platform/settings/SettingsStore.h>

#include <QDir>
#include <QFileInfo>

namespace pennant {

std::array<bool, 5> ReadPostCodeOptions(const QString &stored)
{
    // Trimming comes before the padding, so outer blanks do not take up option places: " tf "
    // becomes "tf", is filled up to "tfTTT" and reads as true, false, true, true, true. Characters
    // after the fifth are ignored.
    QString text = stored.trimmed();
    if (text.size() < 5)
        text += QString(5 - text.size(), QLatin1Char('T'));
    std::array<bool, 5> options{};
    for (int i = 0; i < 5; ++i) {
        const QChar c = text.at(i).toUpper();
        options[i] = c == QLatin1Char('T') || c == QLatin1Char('Y');
    }
    return options;
}

// Writes 'T' and 'F' only, so a round trip normalises the text: a stored "yn" is read as set, not
// set and three times set, and comes back as "TFTTT".
QString PostCodeOptionsText(const std::array<bool, 5> &options)
{
    QString text;
    for (bool set : options)
        text += set ? QLatin1Char('T') : QLatin1Char('F');
    return text;
}

const std::array<TCounterCaption, 23> &NextNumberCounters()
{
    // The array size is part of the type: a new counter needs the 23 raised here and in the
    // header. AutoFixCounterValue lower-cases the column name, so the capitals used here still
    // find their rule.
    static const std::array<TCounterCaption, 23> counters{{
        {"GROUNDS", "Grounds"},           {"LADDERTYPE", "Ladder Types"},    {"RESULTTYPE", "Result Types"},
        {"LEAGUES", "Associations"},      {"CATEGORY", "Categories"},        {"CLEARANCES", "Clearances"},
        {"CLEARANCELOGID", "Clearance Log"}, {"CLUBS", "Clubs"},             {"CODES", "Codes"},
        {"COMPS", "Competitions"},        {"FIXTURES", "Fixtures"},          {"TOFROMCLUBS", "Transfer Clubs"},
        {"TOFROMS", "Transfer Leagues"},  {"TEAMS", "Teams"},                {"TRIBUNAL", "Tribunal"},
        {"MATCHES", "Matches"},           {"MEMBERTYPE", "Member Types"},    {"MESSAGES", "Mailbox Messages"},
        {"MEMACTIONS", "Member Actions"}, {"PLAYERS", "Players"},            {"REPORTS", "Reports"},
        {"VIEWS", "Views"},               {"VOTE_SYSTEMS", "Vote Systems"},
    }};
    return counters;
}

namespace {

// The counter name has to be in lower case, because the lookup compares it exactly with a
// lower-cased name.
struct AutoFixRule {
    const char *counter;
    const char *highest;   // its first column of the first row
    const char *generator; // empty: none
    bool clubsRule = false;
};

// The selects reach the highest key in two ways, by max() or by sorting in descending order and
// taking the first row. Codes looks only below 7000: with keys 120 and 7005 in use the next value
// is 121. Clubs includes ArchClub, so the number of an archived club is not given out again.
const AutoFixRule AutoFixRules[] = {
    {"codes", "Select max(UniqueID) from Codes where UniqueID<7000", ""},
    {"players", "Select max(Player_ID) from Playraw", "GEN_PLAYER_ID"},
    {"clearances", "Select ID from Clearanc order by 1 DESC", "GEN_CLEARANCES_ID"},
    {"clubs", "Select Club_ID from Clubs union Select Club_ID from ArchClub Order by 1 DESC", "", true},
    {"comps", "Select Max(Comp_ID)  from Comp", "GEN_COMP_ID"},
    {"membertype", "Select Max(MembertypeID)  from MemberType", "GEN_MEMBERTYPE_ID"},
    {"fixtures", "Select max(fixtureID) from Fixtures", ""},
    {"grounds", "Select max(Ground_ID) from Grounds", "GEN_GROUND_ID"},
    {"grades", "Select max(Grade_ID) from Grades", "GEN_GRADE_ID"},
    {"category", "Select max(Category_ID) from Category", ""},
    {"reports", "Select max(Report_ID) from Reports", ""},
    {"teams", "Select Max(Team_ID) from Teams", "GEN_TEAM_ID"},
    {"tribunal", "Select Max(Tribunal_ID) from Tribunal", "GEN_TRIBUNAL_ID"},
    {"messages", "Select Max(MessageID) from Mailbox", "GEN_MESSAGE_ID"},
    {"matches", "Select Max(Match_ID) from Matches ", "GEN_MATCH_ID"},
    {"tofroms", "Select max(ID) from TransferLeagues ", ""},
    {"tofromclubs", "Select max(Club_ID) from TransferClubs", ""},
    {"vote_systems", "Select max(ID) from VoteSys", ""},
    {"laddertype", "Select max(Ladder_ID) from LadderTypes", ""},
    {"resulttype", "Select max(Result_ID) from ResultTemplates", ""},
    {"leagues", "Select max(ID) from League", ""},
    {"clearancelogid", "Select max(LogID) from ClearanceLog", ""},
    {"memactions", "Select max(Action_ID) from Memactions", ""},
};

} // namespace

std::optional<qint64> AutoFixCounterValue(db::Connection &connection, const QString &counter)
{
    const QString name = counter.trimmed().toLower();
    for (const AutoFixRule &rule : AutoFixRules) {
        // The first rule with the name decides. A name that matches none falls through to the
        // empty result without touching the database.
        if (name != QLatin1String(rule.counter))
            continue;
        return db::inAction(connection, [&](db::Transaction &tr) {
            qint64 value = db::scalarInt64(tr, QString::fromLatin1(rule.highest)) + 1;
            // Keeps the next club number from falling below 1: a highest key of -5 would give -4
            // and becomes 1, while a highest key of 41 gives 42 as usual.
            if (rule.clubsRule && value < 2)
                value = 1;
            // An empty generator name starts with the terminating zero, so this test skips
            // counters that have no generator. Otherwise the generator gets the very value that is
            // returned: highest key 41, generator and result 42.
            if (*rule.generator) {
                // The value is a number the program computed; generators cannot take parameters.
                db::exec(tr, QStringLiteral("Set Generator %1 TO %2").arg(QLatin1String(rule.generator)).arg(value));
            }
            return std::optional<qint64>(value);
        });
    }
    return std::nullopt;
}

void ApplyDefaultSportChoice(db::Connection &connection, int sport)
{
    db::inAction(connection, [&](db::Transaction &tr) { ApplyDefaultSportChoice(tr, sport); });
}

void ShowReportsOfSport(db::Transaction &tr, int sport)
{
    // The order matters: all flags are cleared first, then the chosen one is set. The other way
    // round the chosen sport would be cleared too. An ID that no sport has leaves every sport at
    // 'F'.
    db::exec(tr, QStringLiteral("Update Sports Set View_Reports='F'"));
    db::exec(tr, QStringLiteral("Update Sports Set View_Reports='T' where ID=:ID"), {sport});
}

void ApplyDefaultSportChoice(db::Transaction &tr, int sport)
{
    ShowReportsOfSport(tr, sport);
    // Selects by uploader type, whereas SetCompetitionUploaderSport selects by ProfileID 1.
    // EnsureUploaderProfiles creates profile 1 with type 0, so both reach that profile, but this
    // one also changes any other profile of type 0.
    db::exec(tr, QStringLiteral("Update KBYUploaderProfiles Set Default_Sport=:DS where UploaderType=0"), {sport});
}

void UpdateCareerGames(db::Connection &connection, int level, int sport, int sportKind)
{
    db::inAction(connection, [&](db::Transaction &tr) { UpdateCareerGames(tr, level, sport, sportKind); });
}

// The level, sport and kind are not read from the row, so the caller has to pass the values that
// match what is being posted. The guard is committed only after both steps have succeeded; an
// exception from either one leaves it uncommitted.
void SaveSettingsWithCareerGames(db::DataSet &settingsRow, int level, int sport, int sportKind)
{
    // Hand-built: the settings row's own transaction, which the row is posted in and committed with.
    db::Transaction &tr = settingsRow.transaction();
    db::TransactionGuard guard(tr);
    settingsRow.post();
    UpdateCareerGames(tr, level, sport, sportKind);
    guard.commit();
}

void UpdateCareerGames(db::Transaction &tr, int level, int sport, int sportKind)
{
    // The column name goes into the statement as text because SQL parameters can stand only for
    // values. It can be nothing but one of the two literals below, or empty for a kind without a
    // career figure.
    QString stat;
    if (sportKind == 1 || sportKind == 10 || sportKind == 22)
        stat = QStringLiteral("Stat1");
    else if (sportKind == 5)
        stat = QStringLiteral("Stat3");
    if (stat.isEmpty()) {
        db::exec(tr, QStringLiteral("Update PlayerDetails  set CareerGoals=0"));
    } else {
        // Recalculates every member from the CareerStats rows with status 'A' at this level and
        // sport: rows of 10, 12 and 8 give 30. A member without such rows gets null, since Sum
        // over no rows is null.
        db::Query q(tr, QStringLiteral("Update PlayerDetails p set p.CareerGoals=(Select Sum(%1) from CareerStats c "
                                       "where p.Player_ID=c.PlayerID and c.LevelNo=:LNO and c.Status='A' and "
                                       "c.SportID=:DS)")
                            .arg(stat));
        q.setParam(QStringLiteral("LNO"), level);
        q.setParam(QStringLiteral("DS"), sport);
        q.execute();
    }
}

QList<int> EnsureUploaderProfiles(db::Connection &connection, const QString &uploadAddress)
{
    QList<int> made;
    struct Profile {
        int id;
        const char *description, *subject, *file;
        int uploaderType;
    };
    const Profile profiles[] = {
        {1, "Competition Uploader", "Competition Data for Kestrelby", "webdata.txt", 0},
        {2, "Membership Synchronisation", "Membership Data for Kestrelby", "memberSync.txt", 1},
    };
    for (const Profile &p : profiles) {
        // Each profile has its own action, so a failure on the second leaves the first in place.
        // Existing profiles are only counted, not changed, which makes repeated calls harmless to
        // edited ones.
        db::inAction(connection, [&](db::Transaction &tr) {
            db::Query exists(tr, QStringLiteral("Select Count(*) from KBYUploaderProfiles where ProfileID=:ID"));
            exists.setParam(QStringLiteral("ID"), p.id);
            exists.open();
            const bool there = exists.asInt(0) > 0;
            exists.close();
            if (!there) {
                // Selecting from IDCtrl supplies the default sport in the same statement and
                // creates one profile per settings row, hence the need for exactly one. New
                // profiles start with IsActive 'F'.
                db::Query ins(tr, QStringLiteral(
                                      "Insert into KBYUploaderProfiles (ProfileID, Description, MessageSubject, "
                                      "AttachFileName, IsActive, UploaderType, ServerType, Default_Sport, UploaderAddress) "
                                      "Select :ID, :D, :S, :F, 'F', :T, 'S', Default_Sport, :A from IDCtrl"));
                ins.setParam(QStringLiteral("ID"), p.id);
                ins.setParam(QStringLiteral("D"), QString::fromLatin1(p.description));
                ins.setParam(QStringLiteral("S"), QString::fromLatin1(p.subject));
                ins.setParam(QStringLiteral("F"), QString::fromLatin1(p.file));
                ins.setParam(QStringLiteral("T"), p.uploaderType);
                ins.setParam(QStringLiteral("A"), uploadAddress);
                ins.execute();
                made << p.id;
            }
        });
    }
    return made;
}

QString SettingsRowSelect() { return QStringLiteral("Select * from IDCtrl"); }

QString UploaderProfileSelect(int profileId)
{
    return QStringLiteral("Select * from kbyuploaderprofiles s where s.profileid=%1").arg(profileId);
}

QString SportChoicesSelect() { return QStringLiteral("Select ID, Name_EN as SPORTNAME from Sports order by ID"); }

QString CountryChoicesSelect()
{
    // "order by 2" sorts by the second selected column, the name, so changing the column order
    // would change the sorting. Sports and seasons are sorted by their key instead.
    return QStringLiteral("Select CountryID, Name_EN as COUNTRYNAME from Countries order by 2");
}

QString CareerLevelChoicesSelect()
{
    return QStringLiteral("Select UniqueID, Name_EN as DISPLAYNAME from Codes where CodeType=-21 order by 2");
}

QString LayoutChoicesSelect() { return QStringLiteral("Select LayoutID, Name from Layouts order by 2"); }

QString SeasonChoicesSelect() { return QStringLiteral("Select Season_ID, SeasonName from Seasons order by 1"); }

QString FirstSyncCode(db::Connection &connection)
{
    return db::readOnly(connection, [](db::Transaction &tr) {
        // Coalesce turns a null code into an empty text within the query.
        return db::scalarString(tr, QStringLiteral("Select Coalesce(FirstSyncCode,'') from IDCtrl"));
    });
}

void SetCompetitionUploaderSport(db::Transaction &tr, const QVariant &sport)
{
    db::exec(tr, QStringLiteral("Update KBYUploaderProfiles Set Default_Sport=:DS where ProfileID=1"), {sport});
}

void ClearRunSetupWizard(db::Connection &connection)
{
    db::inAction(connection,
                 [](db::Transaction &tr) { db::exec(tr, QStringLiteral("Update IDCtrl Set RunSetupWizard='F'")); });
}

QString StatsProductProgramFolder(const QString &given)
{
    return given.isEmpty() ? settings::programFolder() : given;
}

QString StatsProductProgramFilesFolder(const QString &given)
{
    // The fallback "/opt" applies only where the environment variable ProgramFiles is not set, as
    // is usual outside Windows.
    return given.isEmpty() ? qEnvironmentVariable("ProgramFiles", QStringLiteral("/opt")) : given;
}

QString StatsProductVersionOf(const QString &matchExporter)
{
    const QString lower = matchExporter.toLower();
    // The whole path is searched, folder names included, and this test comes first: a path with
    // both words counts as "International". The exporter that CheckStatsProductPaths looks for,
    // "courttally4.exe", gives "Australian".
    if (lower.contains(QLatin1String("courtdump")))
        return QStringLiteral("International");
    if (lower.contains(QLatin1String("courttally")))
        return QStringLiteral("Australian");
    return {};
}

QString StatsProductGameFileFolder(const QString &programFolder)
{
    const QString besideProgram = QDir(StatsProductProgramFolder(programFolder)).filePath(QStringLiteral("courtwise"));
    // mkpath also succeeds when the folder already exists, so the separate write test is what
    // sends a read-only folder on to the user's data folder.
    if (QDir().mkpath(besideProgram) && QFileInfo(besideProgram).isWritable())
        return besideProgram;
    const QString own = QDir(settings::userDataFolder()).filePath(QStringLiteral("courtwise"));
    QDir().mkpath(own);
    return own;
}

bool CheckStatsProductPaths(TStatsProductPaths &paths, const QString &programFolder, const QString &programFilesFolder)
{
    const QDir program(StatsProductProgramFolder(programFolder));
    bool changed = false;
    // HoopExe is only read here and never replaced; a program file that is found goes into
    // Setting. An empty Setting starts the search even when HoopExe names an existing file.
    if (paths.HoopExe.isEmpty() || paths.Setting.isEmpty() || !QFileInfo(paths.HoopExe).isFile()) {
        const QString found = QDir(StatsProductProgramFilesFolder(programFilesFolder))
                                  .filePath(QStringLiteral("Courtwise/Courtwise for Basketball/hoopgame4.exe"));
        if (QFileInfo(found).isFile()) {
            paths.Setting = found;
            changed = true;
        } else if (!paths.Setting.isEmpty() && !QFileInfo(paths.Setting).isFile()) {
            // Clearing does not set the result, because the setting is not a column of the row.
            // RefreshStatsProductPaths notices it by comparing the setting before and after.
            paths.Setting.clear();
        }
    }
    // An exporter that exists is kept wherever it lies. Otherwise the file beside the program is
    // taken, or the path is emptied. Comparing before assigning keeps an empty path with no file
    // to be found from counting as a change at every check.
    const auto besideProgram = [&](QString &path, const char *file) {
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return;
        const QString candidate = program.filePath(QString::fromLatin1(file));
        const QString now = QFileInfo(candidate).isFile() ? candidate : QString();
        if (now != path) {
            path = now;
            changed = true;
        }
    };
    besideProgram(paths.TeamExporter, "hooproster4.exe");
    besideProgram(paths.MatchExporter, "courttally4.exe");
    if (paths.ExportFolder.isEmpty() || !QFileInfo(paths.ExportFolder).isDir()) {
        paths.ExportFolder = StatsProductGameFileFolder(programFolder);
        changed = true;
    }
    return changed;
}

void RefreshStatsProductPaths(db::Connection &connection, const QString &programFolder,
                              const QString &programFilesFolder)
{
    const QString exeSetting = QStringLiteral("Courtwise Exe");
    db::inAction(connection, [&](db::Transaction &tr) {
        db::Query read(tr, QStringLiteral("Select HoopExe, HoopExp1, HoopExp2, PennantHoopFolder from IDCtrl"));
        read.open();
        // Without a settings row neither the row nor the setting is touched.
        if (read.eof())
            return;
        const auto text = [&read](int i) { return read.isNull(i) ? QString() : read.asString(i); };
        // The values follow the field order of TStatsProductPaths, with the setting in second
        // place between columns 0 and 1. Reordering the struct or the select would put paths into
        // the wrong fields.
        TStatsProductPaths paths{text(0), ReadSetting(exeSetting, QString(), QStringLiteral("S"), true, ProductKey).toString(),
                                 text(1), text(2), text(3)};
        read.close();
        const QString settingBefore = paths.Setting;
        const bool changed = CheckStatsProductPaths(paths, programFolder, programFilesFolder);
        if (paths.Setting != settingBefore)
            WriteSetting(exeSetting, paths.Setting, QStringLiteral("S"), true, ProductKey);
        if (changed) {
            // An empty exporter is stored as null, which the reading above turns back into an
            // empty text. The export folder needs no such step, since the check has already
            // replaced an empty one. HoopExe is left as it was.
            db::exec(tr,
                     QStringLiteral("Update IDCtrl set HoopExp1=:E1, HoopExp2=:E2, PennantHoopFolder=:F"),
                     {paths.TeamExporter.isEmpty() ? QVariant() : QVariant(paths.TeamExporter),
                      paths.MatchExporter.isEmpty() ? QVariant() : QVariant(paths.MatchExporter), paths.ExportFolder});
        }
    });
}

bool SetupWizardDue(db::Transaction &tr)
{
    // The comparison is exact, so 't' or 'Y' does not count here, unlike in the postal code
    // options. After ClearRunSetupWizard has written 'F' the answer is false.
    return db::scalarString(tr, QStringLiteral("Select RunSetupWizard from IDCtrl")) == QLatin1String("T");
}

} // namespace pennant
