// The warehouse run, transfer and statistics download against a Python
// warehouse peer on 127.0.0.1 (peers/warehouse_peer.py), over a copy of the
// database template.

#include "SavedResultRows.h"
#include "SyncFixture.h"

#include <PythonPeer.h>

#include "ExportTexts.h"

#include "core/EPYCException.h"
#include "core/UploaderSecrets.h"
#include "competitions/CompetitionList.h"
#include "core/UserRights.h"
#include "import/GameExportImport.h"
#include "ladders/StatsModule.h"
#include "maintenance/SqlScript.h"
#include "maintenance/Upgrade.h"
#include "platform/settings/SettingsStore.h"
#include "results/MatchSave.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/WarehouseDownload.h"
#include "sync/WarehouseRun.h"

#include <QApplication>
#include <QScopeGuard>
#include <QBuffer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QTextStream>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::sync;

namespace {

const QString ApiKey = QStringLiteral("k3y+secret");
constexpr int ProfileId = 61;

// A status console that keeps its lines.
struct RecordingStatus : UploaderStatusSink
{
    void AddStatusLine(bool, bool, const QString &text, int) override { lines << text; }
    QStringList lines;
};

class WarehouseRunTest : public pennant::testing::SyncTest
{
protected:
    WarehouseRunTest()
    {
        peer.setErrorsShown(true);
        exec("Update IDCtrl set Default_Sport=6");
    }

    void startPeer() { ASSERT_TRUE(peer.startScript(SYNC_PEERS_DIR "/warehouse_peer.py", {scenario.path(), ApiKey})); }

    void addProfile(const QString &lastSync = {})
    {
        exec("Insert into KbyUploaderProfiles(ProfileID, UploaderType, MailServer, LastSyncTime) values (?, 6, 'L1', ?)",
             {ProfileId, lastSync.isEmpty() ? QVariant() : QVariant(QDateTime::fromString(lastSync, Qt::ISODate))});
        profile.BaseURL = peer.url().chopped(1) + QStringLiteral("/v1/basketball");
        profile.APIKey = ApiKey;
        profile.LeagueID = QStringLiteral("L1");
        profile.LogFileName = exportFile("KBIDWHSyncLog test.txt");
        if (!lastSync.isEmpty())
            profile.LastSyncTime = QDateTime::fromString(lastSync, Qt::ISODate);
    }

    void scenarioFile(const QString &name, const QByteArray &content)
    {
        QFile f(QDir(scenario.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // The requests the peer received, in order.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> list;
        QFile f(QDir(scenario.path()).filePath("requests.jsonl"));
        if (!f.open(QIODevice::ReadOnly))
            return list;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                list << QJsonDocument::fromJson(line).object();
        return list;
    }
    QList<QJsonObject> requestsTo(const QString &method, const QString &pathEnd) const
    {
        QList<QJsonObject> list;
        for (const QJsonObject &r : requests())
            if (r["method"].toString() == method && r["path"].toString().endsWith(pathEnd))
                list << r;
        return list;
    }

    WarehouseRunOutcome run(WarehouseRunHooks hooks = {})
    {
        hooks.status = &status;
        hooks.scriptFolder = QStringLiteral(PENNANT_PROGRAM_DIR);
        return RunWarehouseSync(conn(), ProfileId, profile, hooks, &stats);
    }

    int count(const QString &sql, const QVariantList &params = {}) { return value(sql, params).toInt(); }

    // Brings the database up from schema level Level with the program's
    // upgrade runner and the shipped list.
    void upgradeFrom(int level)
    {
        exec("Update VERSIONIB set BUILT_TO=?", {level});
        maintenance::UpgradeOptions options;
        options.programFolder = QStringLiteral(PENNANT_PROGRAM_DIR);
        options.logFolder = exportDir.path();
        options.bootstrapFolder = database.folder();
        options.interactive = false;
        options.setSweep = false;
        maintenance::UpgradeRunner runner(options);
        ASSERT_TRUE(runner.UpgradeDatabase());
        EXPECT_EQ(runner.errorCount(), 0);
        EXPECT_GT(maintenance::ReadBuiltTo(), level);
    }

    pennant::testing::PythonPeer peer;
    QTemporaryDir scenario;
    KBIDWHProfileRecord profile;
    RecordingStatus status;
    TStatsModule stats{conn()};
};

} // namespace

TEST_F(WarehouseRunTest, AFirstRunRunsTheScriptAndSendsEveryAreaInBulk)
{
    // records that exist before the warehouse profile: not in the change log yet
    for (int i = 0; i < 150; ++i)
        exec("Insert into Grounds(Ground_ID, Name, VenueName) values (?, ?, ?)",
             {5000 + i, QStringLiteral("Venue %1").arg(i), QStringLiteral("Venue %1").arg(i)});
    exec("Insert into Clubs(Club_ID, Name) values (5301, 'Eagles')");
    exec("Insert into Teams(Team_ID, Name) values (5401, 'Eagles A')");
    exec("Insert into Playraw(Player_ID, First_Name, Surname) values (5501, 'Ann', 'Lee')");
    exec("Insert into Comp(Comp_ID, Name, Sport_ID) values (5601, 'Winter League', 6)");
    startPeer();
    addProfile();
    ASSERT_EQ(count("Select count(*) from KBIDWHLOG"), 0);
    // one record of each of the first areas made after the profile: queued
    // already, yet the other records still need the first-sync script
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (5900, 'New Hall', 'New Hall')");
    exec("Insert into Clubs(Club_ID, Name) values (5901, 'Owls')");
    exec("Insert into Teams(Team_ID, Name) values (5902, 'Owls A')");
    exec("Insert into Playraw(Player_ID, First_Name, Surname) values (5903, 'Cy', 'Ng')");
    exec("Insert into Comp(Comp_ID, Name, Sport_ID) values (5904, 'Summer League', 6)");
    for (int area : {2, 3, 4, 5, 6})
        ASSERT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=? and ActionType=0", {area}), 1) << area;

    const WarehouseRunOutcome outcome = run();
    ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
    EXPECT_TRUE(outcome.firstSync);
    EXPECT_TRUE(outcome.referenceStored);
    EXPECT_EQ(count("Select count(*) from KBIDWHLookup where AreaID=2 and ID1=5900"), 1);

    // every venue travelled, in a bulk of 100 and one of the rest
    const QList<QJsonObject> venuePosts = requestsTo("POST", "leagues/L1/venues");
    ASSERT_GE(venuePosts.size(), 2);
    EXPECT_TRUE(venuePosts[0]["query"].toString().contains("&bulk=1"));
    EXPECT_EQ(QJsonDocument::fromJson(venuePosts[0]["body"].toString().toUtf8()).array().size(), 100);
    EXPECT_EQ(count("Select count(*) from KBIDWHLookup where AreaID=2 and ID1 between 5000 and 5149"), 150);
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=2 and Uploaded is null"), 0);
    // the ids of a first posting are above 2^53 and kept exactly
    EXPECT_GT(value("Select min(KBIDWHID) from KBIDWHLookup where AreaID=2").toLongLong(), qint64(1) << 53);
    for (const char *collection : {"leagues/L1/clubs", "leagues/L1/teams", "leagues/L1/persons",
                                   "leagues/L1/competitions"})
        EXPECT_FALSE(requestsTo("POST", collection).isEmpty()) << collection;
    EXPECT_EQ(count("Select count(*) from KBIDWHLookup where AreaID=6 and ID1=5601"), 1);

    // the end: the profile and the league hold the same time
    const QDateTime stamped = value("Select LastSyncTime from KbyUploaderProfiles where ProfileID=?", {ProfileId})
                                  .toDateTime();
    EXPECT_TRUE(stamped.isValid());
    EXPECT_EQ(value("Select Prompts from KbyUploaderProfiles where ProfileID=?", {ProfileId}).toString(), "T");
    const QList<QJsonObject> leaguePuts = requestsTo("PUT", "leagues/L1");
    ASSERT_EQ(leaguePuts.size(), 1);
    EXPECT_EQ(leaguePuts[0]["body"].toString(),
              QStringLiteral("{\"leagueId\":\"L1\",\"externalModificationReference\":\"%1\"}")
                  .arg(WarehouseSyncReference(stamped)));
    EXPECT_EQ(status.lines.last(), WarehouseCompleteLine);
    EXPECT_EQ(outcome.recordsLeft, 0);

    // the log holds no key, nor does anything else written
    const QByteArray log = readFile(profile.LogFileName);
    EXPECT_TRUE(log.contains("Post to "));
    EXPECT_FALSE(log.contains(ApiKey.toUtf8()));
    EXPECT_FALSE(log.contains("k3y%2Bsecret"));
    EXPECT_FALSE(everythingWritten().contains(ApiKey.toUtf8()));

    // a second run with nothing pending changes nothing, and runs no script
    const int before = int(requests().size());
    const WarehouseRunOutcome second = run();
    EXPECT_FALSE(second.ran);
    EXPECT_FALSE(second.firstSync);
    EXPECT_EQ(second.refusal, WarehouseNoDataMessage);
    EXPECT_EQ(requests().size(), before + 1); // the league check only
}

TEST_F(WarehouseRunTest, ItemErrorsIncompleteRowsAndChangedPicturesAreHandledPerRow)
{
    startPeer();
    addProfile();
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6001, 'One', 'Fine Hall')");
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6002, 'REFUSE this hall', 'REFUSE this hall')");
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6003, 'Three', 'Third Hall')");
    // pool rows of a competition the warehouse does not know: incomplete, kept pending
    exec("Insert into Comp(Comp_ID, Name, Sport_ID, Recstatus) values (6999, 'Unknown Cup', 6, 1)");
    exec("Insert into CompGroups(CompID, GroupNo, GroupName) values (6999, 1, 'Pool A')");
    exec("Insert into KBIDWHLOG(AreaID, ActionType, ID1, ID2) select 8, 0, 6999, 1 from RDB$DATABASE where not exists"
         " (select 1 from KBIDWHLOG where AreaID=8 and ID1=6999)");
    exec("Update KBIDWHLOG set ErrorDesc='old' where AreaID=8 and ID1=6999");
    // and the row of a pool that is no longer there: it could never be sent
    exec("Insert into KBIDWHLOG(AreaID, ActionType, ID1, ID2) values (8, 0, 6998, 1)");

    WarehouseSession session(conn(), profile);
    session.SendAreaChanges(2, 0);
    EXPECT_EQ(value("Select ErrorDesc from KBIDWHLOG where AreaID=2 and ID1=6002").toString(),
              "Refused: REFUSE this hall");
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=6002").isNull());
    EXPECT_FALSE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=6001").isNull());
    EXPECT_TRUE(readFile(profile.LogFileName).contains("Number of import errors : 1"));

    session.SendAreaChanges(8, 0);
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=8 and ID1=6999").isNull());
    // not sent, and it says why
    EXPECT_EQ(value("Select ErrorDesc from KBIDWHLOG where AreaID=8 and ID1=6999").toString(),
              "Waits for its competition to reach the warehouse");
    EXPECT_TRUE(requestsTo("POST", "pools").isEmpty());
    EXPECT_TRUE(readFile(profile.LogFileName).contains("Invalid data"));
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=8 and ID1=6998"), 0);
    EXPECT_TRUE(readFile(profile.LogFileName).contains("is no longer here, and the warehouse was never given it"));

    // a changed member photo is posted again as a file; its file does not stay behind
    exec("Insert into Playraw(Player_ID, First_Name, Surname) values (6101, 'Bo', 'Tan')");
    const QByteArray jpeg = jpegPicture(Qt::red, 40);
    exec("Insert into PlayerPhoto(Player_ID, ImageType, Photo) values (6101, 4, ?)", {jpeg});
    // sent before; the photo changed since
    exec("Update KBIDWHLOG set Uploaded=dateadd(-1 second to LastUpdated) where AreaID=20 and ID1=6101");
    exec("Update PlayerPhoto set FileName='new.jpg' where Player_ID=6101");
    ASSERT_EQ(value("Select ActionType from KBIDWHLOG where AreaID=20 and ID1=6101").toInt(), 1)
        << value("Select count(*)||' '||max(Uploaded)||' '||max(LastUpdated)||' '||max(ID2) from KBIDWHLOG where AreaID=20 and ID1=6101").toString().toStdString();
    QFile userFile(exportFile("player6101.jpg"));
    ASSERT_TRUE(userFile.open(QIODevice::WriteOnly));
    userFile.write("the user's own file");
    userFile.close();
    // the member has no warehouse id yet: the photo waits, named, and is never sent to person 0
    session.SendAreaChanges(20, 1);
    EXPECT_TRUE(requestsTo("POST", QStringLiteral("upload/photo/type/person/id/0")).isEmpty());
    EXPECT_EQ(value("Select ErrorDesc from KBIDWHLOG where AreaID=20 and ID1=6101").toString(),
              "Invalid person ID - 6101");
    EXPECT_FALSE(QFile::exists(exportFile("player6101.jpg")) &&
                 readFile(exportFile("player6101.jpg")) != "the user's own file");
    exec("Execute Procedure UpdateKbids(5,6101,0,0,0,61010,0,0,0)");
    session.SendAreaChanges(20, 1);
    const QList<QJsonObject> uploads = requestsTo("POST", QStringLiteral("upload/photo/type/person/id/61010"));
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_TRUE(uploads[0]["fileField"].toBool());
    EXPECT_GT(uploads[0]["multipart"].toInt(), jpeg.size() / 2);
    EXPECT_FALSE(value("Select Uploaded from KBIDWHLOG where AreaID=20 and ID1=6101").isNull()) << readFile(profile.LogFileName).right(1500).toStdString();
    EXPECT_EQ(readFile(exportFile("player6101.jpg")), "the user's own file");
    EXPECT_TRUE(requestsTo("PUT", "persons/0").isEmpty());
}

TEST_F(WarehouseRunTest, CompetitionRecordsCarryTheIdsTheyNeedAndAreSent)
{
    startPeer();
    addProfile();
    const qint64 competition = (qint64(1) << 53) + 71;
    const qint64 hawks = (qint64(1) << 53) + 72;
    exec("Insert into Comp(Comp_ID, Name, Sport_ID) values (7701, 'Winter League', 6)");
    exec("Insert into Teams(Team_ID, Name) values (7711, 'Hawks')");
    exec("Insert into Teams(Team_ID, Name) values (7712, 'Rays')");
    exec("Insert into Competitors(CompID, CompetitorID, GroupNo, SeedNo) values (7701, 7711, 1, 2)");
    exec("Insert into Competitors(CompID, CompetitorID, GroupNo, SeedNo) values (7701, 7712, 1, 1)");
    exec("Insert into KBIDWHLookup(AreaID, ID1, KBIDWHID) values (6, 7701, ?)", {competition});
    exec("Insert into KBIDWHLookup(AreaID, ID1, KBIDWHID) values (4, 7711, ?)", {hawks});
    // entering the teams queued their records; the Rays are not in the warehouse yet: their record waits
    for (int team : {7711, 7712})
        EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=10 and ActionType=0 and ID1=7701 and ID2=?",
                        {team}),
                  1);

    WarehouseSession session(conn(), profile);
    session.SendAreaByParent(10, 0);
    const QList<QJsonObject> posts =
        requestsTo("POST", QStringLiteral("competitions/%1/records").arg(competition));
    ASSERT_EQ(posts.size(), 1) << readFile(profile.LogFileName).right(2000).toStdString();
    const QJsonDocument body = QJsonDocument::fromJson(posts[0]["body"].toString().toUtf8());
    const QJsonObject record = body.isArray() ? body.array().at(0).toObject() : body.object();
    EXPECT_EQ(body.isArray() ? body.array().size() : 1, 1);
    EXPECT_EQ(record["competitionId"].toString(), QString::number(competition));
    EXPECT_EQ(record["competitorId"].toString(), QString::number(hawks));
    EXPECT_EQ(record["teamId"].toString(), QString::number(hawks));
    EXPECT_EQ(record["competitorType"].toString(), "TEAM");
    EXPECT_EQ(record["poolNumber"].toString(), "1");
    EXPECT_EQ(record["seed"].toString(), "2");
    EXPECT_FALSE(value("Select Uploaded from KBIDWHLOG where AreaID=10 and ID2=7711").isNull());
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=10 and ID2=7712").isNull());
    EXPECT_TRUE(readFile(profile.LogFileName).contains("Invalid data"));
}

// A database made before the competition records had their map holds the
// map first shipped; its upgrade line gives it the map new databases get,
// once, and leaves a map its users changed.
TEST_F(WarehouseRunTest, AnOlderDatabaseGetsTheCompetitionRecordMap)
{
    const auto area = [this] {
        return value("Select KeyFields||' / '||PycTable from KBIDWAreas where AreaID=10 and SportID=6").toString();
    };
    const auto fields = [this] {
        return value("Select list(KBIFieldName||'='||PYCFieldName, '; ') from "
                     "(Select * from KBIDWFields where AreaID=10 and SportID=6 order by FieldOrder)")
            .toString();
    };
    const QString newArea = area(), newFields = fields();
    ASSERT_TRUE(newFields.contains("competitorId=")) << newFields.toStdString();
    const QString script = QStringLiteral(PENNANT_PROGRAM_DIR "/65_warehouse_competition_records.sql");
    const auto shipped = [this] {
        exec("Update KBIDWAreas set KeyFields='Comp_ID', PycTable='Comp c' where AreaID=10 and SportID=6");
        exec("Delete from KBIDWFields where AreaID=10 and SportID=6");
        exec("Insert into KBIDWFields(AreaID, SportID, FieldOrder, KBIFieldName, PYCFieldName) "
             "values (10, 6, 1, 'externalId', 'c.Comp_ID')");
    };
    shipped();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        maintenance::RunSQLScript(conn(), script, true);
        EXPECT_EQ(area(), newArea);
        EXPECT_EQ(fields(), newFields);
    }
    // A map someone changed stays theirs.
    shipped();
    exec("Update KBIDWFields set PYCFieldName='c.Abbreviation' where AreaID=10 and SportID=6");
    maintenance::RunSQLScript(conn(), script, true);
    EXPECT_EQ(area(), "Comp_ID / Comp c");
    EXPECT_EQ(fields(), "externalId=c.Abbreviation");
}

TEST_F(WarehouseRunTest, ALeagueSynchronisedFromAnotherDatabaseRefusesTheRun)
{
    scenarioFile("reference.txt", "2025-05-05 05:05:05");
    startPeer();
    addProfile(QStringLiteral("2026-01-01T10:00:00"));
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6201, 'One', 'Fine Hall')");
    // refused for the window to show, in its own words
    try {
        (void)run();
        ADD_FAILURE() << "the run is refused";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), WarehouseOtherDatabaseMessage);
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(requests().size(), 1);
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=6201").isNull());

    // a wrong key: the set-up message, nothing sent
    profile.APIKey = QStringLiteral("wrong");
    EXPECT_EQ(run().refusal, WarehouseSetupProblemMessage);
    // nobody listening: the connection error
    peer.stop();
    const QString refusal = run().refusal;
    EXPECT_TRUE(refusal.startsWith("There is a connection error, the message is ")) << refusal.toStdString();
}

// The same refusal from Synchronise in the uploader window: the window shows
// it in its error box, in the run's own words, and gives its buttons back.
TEST_F(WarehouseRunTest, TheWindowShowsWhyALeagueOfAnotherDatabaseIsRefused)
{
    scenarioFile("reference.txt", "2025-05-05 05:05:05");
    startPeer();
    addProfile(QStringLiteral("2026-01-01T10:00:00"));
    exec("Update KbyUploaderProfiles set IsActive='F'");
    exec("Update KbyUploaderProfiles set IsActive='T', ImportLocked='F', RebuildStats='F' where ProfileID=?",
         {ProfileId});
    WriteSetting("Warehouse Test Host", QStringLiteral("127.0.0.1:%1").arg(peer.port()), "S", true, LauncherKey);
    StoreUploaderApiKey(conn().database(), ProfileId, ApiKey);
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6201, 'One', 'Fine Hall')");
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    const auto noRights = qScopeGuard([] { UserRights().Clear(); });

    TKestrelbyForm form(conn());
    form.SetRunMode(false, ProfileId, false, false);
    form.show();
    ASSERT_TRUE(form.Syncbutton->isVisible());
    dialogs.clear();
    form.Syncbutton->click();
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_EQ(dialogs.asked().last().text, WarehouseOtherDatabaseMessage);
    EXPECT_EQ(dialogs.asked().last().icon, ui::Icon::Error);
    EXPECT_TRUE(form.Syncbutton->isEnabled());
    EXPECT_EQ(form.btnClose->text(), "Close");
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=6201").isNull());
}

namespace {

QByteArray envelope(const QByteArray &data)
{
    return "{\"response\":{\"meta\":{\"status\":\"success\"},\"data\":" + data + "}}";
}

} // namespace

class WarehouseDownloadTest : public WarehouseRunTest
{
protected:
    void SetUp() override
    {
        startPeer();
        addProfile();
        exec("Insert into Grounds(Ground_ID, Name) values (7001, 'Court')");
        exec("Insert into Comp(Comp_ID, Name, Sport_ID, Recstatus) values (7101, 'Cup', 6, 1)");
        exec("Insert into Teams(Team_ID, Name) values (7201, 'Hawks')");
        exec("Insert into Teams(Team_ID, Name) values (7202, 'Owls')");
        exec("Insert into Playraw(Player_ID, First_Name, Surname) values (7301, 'Ann', 'Lee')");
        exec("Insert into Playraw(Player_ID, First_Name, Surname) values (7302, 'Bo', 'Tan')");
        exec("Insert into Playraw(Player_ID, First_Name, Surname) values (7303, 'Cy', 'Ng')");
        exec("Insert into Matches(Match_ID, Comp_ID, Team_1, Team_2, Ground_ID, Locked, Recstatus, UploadtoPTX,"
             " Imported2, Played, Match_Date, RoundNo, GroupNo) values (7401, 7101, 7201, 7202, 7001, 'F', 1, 'T', 'F',"
             " 'F', '2026-01-10', 1, 0)");
        for (auto [area, local, wh] : {std::tuple{11, 7401, 91}, {4, 7201, 81}, {4, 7202, 82}, {5, 7301, 71},
                                       {5, 7302, 72}, {5, 7303, 73}})
            exec("Execute Procedure UpdateKbids(?,?,0,0,0,?,0,0,0)", {area, local, wh});
        scenarioFile("matches_91.json", envelope("{\"matchStatus\":\"COMPLETE\"}"));
        scenarioFile("statistics_personmatch_matches_91_teams_81.json",
                     envelope("[{\"personId\":71,\"shirtNumber\":\"7\",\"periodNumber\":0,\"sMinutes\":30.5,"
                              "\"sPoints\":20,\"sTwoPointersAttempted\":10,\"sTwoPointersMade\":5,"
                              "\"sFoulsPersonal\":3},"
                              "{\"personId\":71,\"periodNumber\":5,\"sMinutes\":4,\"sPoints\":\"6\"},"
                              "{\"personId\":72,\"periodNumber\":0,\"sMinutes\":0,\"sPoints\":0},"
                              "{\"personId\":999,\"periodNumber\":0,\"sMinutes\":10}]"));
        scenarioFile("statistics_teammatch_matches_91_teams_81.json",
                     envelope("[{\"periodNumber\":0,\"sPoints\":\"81\",\"sReboundsOffensive\":4,"
                              "\"sReboundsDefensive\":6,\"sPersonalFouls\":12},"
                              "{\"periodNumber\":5,\"sPoints\":9},{\"periodNumber\":\"x\",\"sPoints\":1}]"));
        scenarioFile("statistics_personmatch_matches_91_teams_82.json",
                     envelope("[{\"personId\":73,\"periodNumber\":0,\"sMinutes\":40,\"sPoints\":30}]"));
        scenarioFile("statistics_teammatch_matches_91_teams_82.json",
                     envelope("[{\"periodNumber\":0,\"sPoints\":79}]"));
    }
};

TEST_F(WarehouseDownloadTest, ACompleteGameIsStoredWithItsResultAsOneAction)
{
    WarehouseSession session(conn(), profile, {}, &stats);
    ASSERT_TRUE(session.DownloadGame(7401, 7101, 7201, 7202));

    EXPECT_EQ(count("Select count(*) from GamePlayers where MatchID=7401"), 2);
    EXPECT_EQ(value("Select Stat21 from GamePlayers where MatchID=7401 and PlayerID=7301").toInt(), 20);
    EXPECT_EQ(value("Select Stat3 from GamePlayers where MatchID=7401 and PlayerID=7301").toInt(), 50);
    EXPECT_EQ(value("Select Stat7 from GamePlayers where MatchID=7401 and PlayerID=7301").toInt(), 3);
    EXPECT_EQ(value("Select PlayNo from GamePlayers where MatchID=7401 and PlayerID=7301").toString(), "7");
    // 0 minutes: no row; an unknown person: no row; period 5 kept
    EXPECT_EQ(count("Select count(*) from GamePlayers where MatchID=7401 and PlayerID=7302"), 0);
    EXPECT_EQ(value("Select Stat21 from GamePeriodPlayers where MatchID=7401 and PlayerID=7301 and PeriodNo=5")
                  .toInt(),
              6);
    EXPECT_EQ(count("Select count(*) from TeamStat where MatchID=7401 and TeamID=7201"), 2);
    EXPECT_EQ(value("Select Stat24 from TeamStat where MatchID=7401 and TeamID=7201 and PeriodNo=0").toInt(), 10);
    EXPECT_EQ(value("Select Stat7 from TeamStat where MatchID=7401 and TeamID=7201 and PeriodNo=0").toInt(), 12);
    EXPECT_DOUBLE_EQ(value("Select Stat20 from TeamStat where MatchID=7401 and TeamID=7201 and PeriodNo=0").toDouble(),
                     30.5);
    EXPECT_EQ(count("Select count(*) from TeamStat where MatchID=7401 and TeamID=7201 and PeriodNo=5"), 1);
    EXPECT_EQ(value("Select Team_1_Score from Matches where Match_ID=7401").toInt(), 81);
    EXPECT_EQ(value("Select Team_2_Score from Matches where Match_ID=7401").toInt(), 79);
    EXPECT_EQ(value("Select Winner||' '||Played||Imported2 from Matches where Match_ID=7401").toString(), "7201 TT");
    // the downloaded rows are not sent back
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID in (15,16,17) and ID1=7401"
                    " and LastUpdated>Coalesce(Uploaded,'1899-12-31')"),
              0);
}

// A downloaded game leaves the season and career rows the same result entered
// through the program's save leaves, and those of a full rebuild: its
// members' rows are rebuilt although an earlier rebuild left them unflagged,
// and a teammate who did not take the court (Bo Tan, 0 minutes) counts the
// team game.
TEST_F(WarehouseDownloadTest, ADownloadedGameLeavesTheRowsOfTheProgramsSave)
{
    using pennant::testing::RowsOfTheProgramsSave, pennant::testing::RowsText, pennant::testing::SeasonAndCareerRows;
    exec("Update IDCtrl set DoCareer='T', CountByes='F', AllGamesForFinals='F'");
    exec("Insert into Matches(Match_ID, Comp_ID, Team_1, Team_2, Ground_ID, Locked, Recstatus, Imported2, Played,"
         " Winner, Team_1_Score, Team_2_Score, Match_Date, RoundNo, GroupNo) values (7400, 7101, 7202, 7201, 7001, 'T',"
         " 1, 'T', 'T', 7202, 60, 50, '2026-01-03', 0, 0)");
    exec("Update Matches set Include_Player_Stats='T' where Comp_ID=7101");
    for (auto [team, member] : {std::pair{7201, 7301}, {7201, 7302}, {7202, 7303}})
        exec("Insert into GamePlayers(MatchID, TeamID, PlayerID, Stat21, Stat20) values (7400, ?, ?, 10, 20)",
             {team, member});
    ASSERT_TRUE(stats.RebuildPlayerStats({.compId = 7101, .career = true, .rebuildAll = true}));

    WarehouseSession session(conn(), profile, {}, &stats);
    ASSERT_TRUE(session.DownloadGame(7401, 7101, 7201, 7202));
    const QStringList downloaded = SeasonAndCareerRows(conn(), 7101, 6);
    EXPECT_EQ(count("Select GamesPlayed from SeasonStats where PlayerID=7301"), 2);
    EXPECT_EQ(count("Select GamesPlayed from SeasonStats where PlayerID=7302"), 1);
    EXPECT_EQ(count("Select TeamGames from SeasonStats where PlayerID=7302"), 2);
    EXPECT_EQ(RowsText(downloaded), RowsText(RowsOfTheProgramsSave(conn(), stats, 7401, 6)));
    ASSERT_TRUE(stats.RebuildPlayerStats({.compId = 7101, .career = true, .rebuildAll = true}));
    EXPECT_EQ(RowsText(downloaded), RowsText(SeasonAndCareerRows(conn(), 7101, 6)));
}

TEST_F(WarehouseDownloadTest, AGameWhoseStatisticsFailStaysOpenAndUnchanged)
{
    struct Case
    {
        const char *file;
        QByteArray content;
    };
    const Case cases[] = {
        {"statistics_teammatch_matches_91_teams_82.json", "{\"response\":{\"meta\":{\"status\":\"error\"}}}"},
        {"statistics_teammatch_matches_91_teams_82.json", "NOTJSON"},
        {"statistics_personmatch_matches_91_teams_82.json", "DROP"},
        {"matches_91.json", envelope("{\"matchStatus\":\"IN_PROGRESS\"}")},
    };
    exec("Insert into TeamStat(MatchID, TeamID, PeriodNo, Stat21) values (7401, 7201, 0, 55)");
    for (const Case &c : cases) {
        const QString path = QDir(scenario.path()).filePath(c.file);
        const QByteArray good = readFile(path);
        scenarioFile(c.file, c.content);
        WarehouseSession session(conn(), profile, {}, &stats);
        EXPECT_FALSE(session.DownloadGame(7401, 7101, 7201, 7202)) << c.file;
        EXPECT_EQ(value("Select Imported2 from Matches where Match_ID=7401").toString(), "F") << c.file;
        EXPECT_EQ(count("Select count(*) from GamePlayers where MatchID=7401"), 0) << c.file;
        EXPECT_EQ(value("Select Stat21 from TeamStat where MatchID=7401 and TeamID=7201").toInt(), 55) << c.file;
        scenarioFile(c.file, good);
    }
}

// The league did not take the run's time: the profile keeps the time the
// league holds, so that the next run's league check still passes.
TEST_F(WarehouseDownloadTest, APeerDroppedMidRunKeepsTheProfileInStepWithTheLeague)
{
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (7501, 'One', 'Fine Hall')");
    scenarioFile("drop-after.txt", "3"); // the league check, the game, one statistics request
    const WarehouseRunOutcome outcome = run();
    EXPECT_TRUE(outcome.ran);
    EXPECT_FALSE(outcome.referenceStored);
    EXPECT_EQ(value("Select Imported2 from Matches where Match_ID=7401").toString(), "F");
    EXPECT_EQ(count("Select count(*) from GamePlayers where MatchID=7401"), 0);
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=7501").isNull());
    EXPECT_TRUE(value("Select LastSyncTime from KbyUploaderProfiles where ProfileID=?", {ProfileId}).isNull());
    EXPECT_FALSE(profile.LastSyncTime.isValid());
    // the peer is back: the next run is let in and sends what waited
    QFile::remove(QDir(scenario.path()).filePath("drop-after.txt"));
    const WarehouseRunOutcome next = run();
    ASSERT_TRUE(next.ran) << next.refusal.toStdString();
    EXPECT_TRUE(next.referenceStored);
    EXPECT_FALSE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=7501").isNull());
    EXPECT_EQ(value("Select LastSyncTime from KbyUploaderProfiles where ProfileID=?", {ProfileId}).toDateTime(),
              profile.LastSyncTime);
}

TEST_F(WarehouseDownloadTest, AChangeByAnotherWorkstationDuringTheRunStaysPending)
{
    // the games are downloaded, then the teams sent; while the run asks
    // whether to go on, another connection renames a team
    db::Connection other;
    other.open(database.params());
    bool changed = false;
    WarehouseRunHooks hooks;
    hooks.cancelled = [&] {
        if (!changed && !status.lines.isEmpty() && status.lines.last().contains("from Teams")) {
            changed = true;
            db::Transaction tr(other);
            db::Query q(tr, QStringLiteral("Update Teams set Name='Owls B' where Team_ID=7202"));
            q.execute();
            tr.commit();
        }
        return false;
    };
    const WarehouseRunOutcome outcome = run(hooks);
    ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
    ASSERT_TRUE(changed);
    EXPECT_EQ(value("Select Imported2 from Matches where Match_ID=7401").toString(), "T");
    // the rename is logged as a change and waits for the next run, named
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=4 and ID1=7202"
                    " and LastUpdated>Coalesce(Uploaded,'1899-12-31')"),
              1);
    EXPECT_FALSE(value("Select ErrorDesc from KBIDWHLOG where AreaID=4 and ID1=7202").toString().isEmpty());

    // the next run sends it as an update of the team the warehouse holds
    const qsizetype before = requests().size();
    ASSERT_TRUE(run().ran);
    QStringList sent;
    for (const QJsonObject &r : requests().mid(before))
        sent << r["method"].toString() + ' ' + r["path"].toString();
    EXPECT_TRUE(sent.contains("PUT teams/82")) << sent.join('\n').toStdString();
    EXPECT_TRUE(requestsTo("POST", "leagues/L1/teams").isEmpty()) << sent.join('\n').toStdString();
    const QList<QJsonObject> puts = requestsTo("PUT", "teams/82");
    ASSERT_FALSE(puts.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(puts.last()["body"].toString().toUtf8()).object()["teamName"].toString(),
              "Owls B");
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=4 and LastUpdated>Coalesce(Uploaded,'1899-12-31')"),
              0);
    EXPECT_FALSE(QFile::exists(QDir(scenario.path()).filePath("refused.jsonl")));
}

TEST_F(WarehouseDownloadTest, ACancelDuringTheDownloadSendsNothingButStillStamps)
{
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (7601, 'One', 'Fine Hall')");
    WarehouseRunHooks hooks;
    hooks.cancelled = [] { return true; };
    const WarehouseRunOutcome outcome = run(hooks);
    EXPECT_TRUE(outcome.ran);
    EXPECT_TRUE(requestsTo("POST", "venues").isEmpty());
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=7601").isNull());
    EXPECT_EQ(requestsTo("PUT", "leagues/L1").size(), 1);
    EXPECT_TRUE(outcome.referenceStored);
}

TEST_F(WarehouseDownloadTest, MatchesOfACompetitionWithoutWarehouseIdWait)
{
    // competition 7101 has no warehouse id: its match rows are not sent
    WarehouseSession session(conn(), profile);
    session.SendAreaByParent(11, 0);
    EXPECT_TRUE(requestsTo("POST", "matches").isEmpty());
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=11 and ID1=7401").isNull());

    EXPECT_EQ(value("Select ErrorDesc from KBIDWHLOG where AreaID=11 and ID1=7401").toString(),
              "Invalid competition ID - 7101");

    // once it has one, they go in one bulk per competition, with their
    // competitors; the match the warehouse holds already (it has its id) goes
    // as an update
    exec("Execute Procedure UpdateKbids(6,7101,0,0,0,66,0,0,0)");
    exec("Insert into Matches(Match_ID, Comp_ID, Team_1, Team_2) values (7402, 7101, 7202, 7201)");
    exec("Insert into Matches(Match_ID, Comp_ID, Team_1, Team_2) values (7403, 7101, 7201, 7202)");
    session.SendAreaByParent(11, 0);
    const QList<QJsonObject> posts = requestsTo("POST", "competitions/66/matches");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_TRUE(posts[0]["query"].toString().contains("&bulk=1"));
    const QJsonArray sent = QJsonDocument::fromJson(posts[0]["body"].toString().toUtf8()).array();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toObject()["competitors"].toArray().size(), 2);
    EXPECT_EQ(requestsTo("PUT", "matches/91").size(), 1);
    for (int match : {7401, 7402, 7403})
        EXPECT_FALSE(value("Select Uploaded from KBIDWHLOG where AreaID=11 and ID1=?", {match}).isNull()) << match;
    EXPECT_GT(value("Select KBIDWHID from KBIDWHLookup where AreaID=11 and ID1=7402").toLongLong(), qint64(1) << 53);
    EXPECT_EQ(value("Select KBIDWHID from KBIDWHLookup where AreaID=11 and ID1=7401").toLongLong(), 91);
}

TEST_F(WarehouseDownloadTest, SynchroniseInTheUploaderWindowRunsTheWarehouseRun)
{
    // the profile as the set-up leaves it: the test host over http, the key in the secret store
    exec("Update KbyUploaderProfiles set IsActive='F'");
    exec("Update KbyUploaderProfiles set IsActive='T', ImportLocked='F', RebuildStats='F' where ProfileID=?",
         {ProfileId});
    WriteSetting("Warehouse Test Host", QStringLiteral("127.0.0.1:%1").arg(peer.port()), "S", true, LauncherKey);
    StoreUploaderApiKey(conn().database(), ProfileId, ApiKey);
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (7701, 'REFUSE me', 'REFUSE me')");
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    const auto noRights = qScopeGuard([] { UserRights().Clear(); });

    dialogs.answer(ui::Button::No, WarehouseCompleteQuestion);
    // the list of failed rows: looked at, then closed
    QString listTitle;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget *list = QApplication::activeModalWidget()) {
            listTitle = list->windowTitle();
            list->grab().save(QStringLiteral(PLAYTRACE_ACTUAL_DIR "/warehouse-errors.png"));
            list->close();
        }
    });
    closer.start(200);

    TKestrelbyForm form(conn());
    form.SetRunMode(false, ProfileId, false, false);
    form.show();
    ASSERT_TRUE(form.Syncbutton->isVisible());
    form.Syncbutton->click();
    closer.stop();
    form.grab().save(QStringLiteral(PLAYTRACE_ACTUAL_DIR "/warehouse-window.png"));

    EXPECT_EQ(value("Select Imported2 from Matches where Match_ID=7401").toString(), "T");
    EXPECT_EQ(value("Select ErrorDesc from KBIDWHLOG where AreaID=2 and ID1=7701").toString(), "Refused: REFUSE me");
    EXPECT_EQ(listTitle, WarehouseSyncErrorsCaption);
    EXPECT_EQ(form.btnClose->text(), "Close");
    EXPECT_TRUE(form.Syncbutton->isEnabled());
    EXPECT_EQ(dialogs.pending(), 0);
    // the refused venue is still to be sent: the run does not call itself complete
    QStringList shown;
    for (int row = 0; row < form.GridStatus->rowCount(); ++row)
        if (QTableWidgetItem *item = form.GridStatus->item(row, 0))
            shown << item->text();
    EXPECT_FALSE(shown.contains(WarehouseCompleteLine));
    EXPECT_TRUE(shown.contains(WarehouseIncompleteLine.arg(
        count("Select count(*) from KBIDWHLOG where AreaID<>9 and LastUpdated>Coalesce(Uploaded,'1899-12-31')"))))
        << shown.join('\n').toStdString();
}

namespace {

// The area a request of a run went to, from its method, path and document.
int requestArea(const QJsonObject &r)
{
    const QString path = r["path"].toString();
    const QString method = r["method"].toString();
    const QJsonValue doc = QJsonDocument::fromJson(r["body"].toString().toUtf8()).isArray()
                               ? QJsonDocument::fromJson(r["body"].toString().toUtf8()).array().at(0)
                               : QJsonValue(QJsonDocument::fromJson(r["body"].toString().toUtf8()).object());
    static const QList<QPair<QString, int>> ends = {
        {"leagues/L1/venues", 2},      {"leagues/L1/clubs", 3},        {"leagues/L1/teams", 4},
        {"leagues/L1/persons", 5},     {"leagues/L1/competitions", 6}, {"/statistics", 7},
        {"/pools", 8},                 {"/matches", 11},               {"leagues/L1/matchstaff", 12},
        {"leagues/L1/teamstaff", 13},  {"/actions", 14},               {"statistics/teammatch", 15},
        {"leagues/L1/competitionpersons", 18}, {"leagues/L1/setup", 23}};
    if (path.startsWith("upload/photo/type/person/"))
        return 20;
    if (path.startsWith("upload/logo/type/league/"))
        return 21;
    if (path.startsWith("upload/logo/type/club/"))
        return 22;
    if (path.startsWith("upload/logo/type/team/"))
        return 24;
    if (path.endsWith("/records"))
        return method == "POST" || doc.toObject().contains("competitorId") ? 10 : 19;
    if (path.contains("statistics/personmatch"))
        return doc.toObject().contains("periodNumber") ? 17 : 16;
    if (method == "POST")
        for (const auto &[end, area] : ends)
            if (path.endsWith(end))
                return area;
    return 0;
}

} // namespace

// A basketball season sent whole: the records of every area that exist before
// the warehouse profile reach the peer on the first synchronisation, in the
// order of the run, with the warehouse ids of their parents; later changes go
// as changes and deletions, and the first-sync script adds nothing run again.
TEST_F(WarehouseRunTest, ASeasonImportedFromGameFilesReachesTheWarehouseWhole)
{
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    const auto noRights = qScopeGuard([] { UserRights().Clear(); });
    constexpr int Comp = 50, Hawks = 501, Vipers = 502, HawksClub = 601, Hall = 701;
    const QList<int> matches{5001, 5002, 5003};
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (?, 'Harbour Hall', 'Harbour Hall')", {Hall});
    exec("Insert into Clubs(Club_ID, Name) values (?, 'Harbour BC')", {HawksClub});
    exec("Insert into Comp(Comp_ID, Name, Ladder_Name, Sport_ID, CompStyle, CompetitorType, Win_Pts, Loss_Pts,"
         " HasResults, AutoRebuild, Num_Rounds, Recstatus) values (?, 'Basketball League', 'Basketball League', 6, 1,"
         " 1, 2, 0, 'T', 'F', 3, 1)",
         {Comp});
    exec("Insert into CompGroups(CompID, GroupNo, NumRounds, GroupName) values (?, 1, 3, 'Pool A')", {Comp});
    exec("Insert into ActiveStats(CompID, CodeType, UniqueID, CodeID, DisplayOrder) values (?, -4, 1, 21, 1)", {Comp});
    exec("Insert into ActiveStats(CompID, CodeType, UniqueID, CodeID, DisplayOrder) values (?, -4, 2, 20, 2)", {Comp});
    exec("Insert into ActiveStats(CompID, CodeType, UniqueID, CodeID, DisplayOrder) values (?, -5, 3, 21, 1)", {Comp});
    const QList<QPair<int, QStringList>> teams = {
        {Hawks, {"Harbour Hawks", "John|Paul Smith|4", "Ann|Lee|00", "Bo|Diaz|12", "Cy|Fox|7", "Di|Ng|9", "Ed|Roe|15"}},
        {Vipers, {"Valley Vipers", "Gus|Ace|5", "Hal|Bay|6", "Ivy|Cole|8", "Jo|Dunn|10", "Kim|Eck|11", "Lu|Fry|"}}};
    for (const auto &[team, names] : teams) {
        exec("Insert into Teams(Team_ID, Name, Ladder_Name, Club_ID) values (?, ?, ?, ?)",
             {team, names.first(), names.first(), team == Hawks ? HawksClub : -1});
        exec("Insert into Competitors(CompID, CompetitorID, GroupNo, CompetitorNo, SeedNo, Recstatus)"
             " values (?, ?, 1, ?, ?, 1)",
             {Comp, team, team % 10, team % 10});
        for (int i = 1; i < names.size(); ++i) {
            const QStringList p = names.at(i).split('|');
            const int player = (team - 500) * 1000 + i;
            exec("Insert into Playraw(Player_ID, First_Name, Surname, Recstatus) values (?, ?, ?, 1)",
                 {player, p.at(0), p.at(1)});
            exec("Insert into RegPlay(RegPlay_ID, Player_ID, Team_ID, Comp_ID, PlayNo, Is_Active, Recstatus)"
                 " values (?, ?, ?, ?, ?, 'T', 1)",
                 {player, player, team, Comp, p.at(2)});
        }
    }
    for (int official : {3001, 3002})
        exec("Insert into Playraw(Player_ID, First_Name, Surname, Recstatus) values (?, 'Ref', ?, 1)",
             {official, QString::number(official)});
    for (int i = 0; i < matches.size(); ++i)
        exec("Insert into Matches(Match_ID, Comp_ID, GroupNo, RoundNo, Match_Number, Team_1, Team_2, Ground_ID,"
             " Match_Date, Match_Time, Played, Include_In_Stats, Include_Player_Stats, UploadtoPTX, Recstatus)"
             " values (?, ?, 1, ?, ?, ?, ?, ?, ?, '19:00', 'F', 'T', 'T', 'F', 1)",
             {matches[i], Comp, i + 1, i + 1, Hawks, Vipers, Hall, QDate::currentDate().addDays(-21 + 7 * i)});

    // the games, from the exporter's game file, one per round
    const QString gameFile = exportFile("game.exp");
    const auto importGame = [&](int item, const QByteArray &text) {
        QFile f(gameFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        gameimport::TImportChoices choices;
        choices.pickImportMatch = [item](const QStringList &) { return item; };
        ASSERT_EQ(gameimport::ImportGameExportFileV2(conn(), stats, gameFile, choices).matchId, matches[item]);
    };
    for (int i = 0; i < matches.size(); ++i)
        importGame(i, pennant::testing::CourtdumpSample());
    ASSERT_GT(count("Select count(*) from GamePlayers where MatchID=5003"), 0);
    ASSERT_GT(count("Select count(*) from TeamStat where MatchID=5003"), 0);
    // what the game files do not carry: periods of a player, actions, officials and staff
    for (int match : matches) {
        for (int period : {1, 2})
            exec("Insert into GamePeriodPlayers(MatchID, TeamID, PlayerID, PeriodNo, Stat21) values (?, ?, 1001, ?, ?)",
                 {match, Hawks, period, period * 2});
        for (int action : {1, 2})
            exec("Insert into MatchActions(MatchID, ActionNo, PeriodNo, TeamID, PlayerID, ActionType, Success)"
                 " values (?, ?, 1, ?, 1001, '2pt', 'T')",
                 {match, action, Hawks});
        exec("Insert into MatchUmpires(MatchID, UmpireStyle, UmpireNo, UmpireID) values (?, 1, 1, 3001)", {match});
        exec("Insert into MatchUmpires(MatchID, UmpireStyle, UmpireNo, UmpireID) values (?, 1, 2, 3002)", {match});
        exec("Insert into GameOfficials(MatchID, PlayerID, TeamID, OfficialPosn) values (?, 1006, ?, 1)", {match, Hawks});
    }
    const QByteArray jpeg = jpegPicture(Qt::blue, 32);
    exec("Insert into PlayerPhoto(Player_ID, ImageType, Photo) values (1001, 4, ?)", {jpeg});
    exec("Insert into ClubPhoto(Club_ID, ImageType, Photo) values (?, 4, ?)", {HawksClub, jpeg});
    exec("Insert into TeamPhoto(Team_ID, ImageType, Photo) values (?, 4, ?)", {Hawks, jpeg});
    exec("Update IDCtrl set Logo2=?, Logo2ImageType=4", {jpeg});

    // the records of every area, as the change log names them
    struct Area
    {
        int area;
        const char *records;
    };
    const Area areas[] = {
        {2, "Select count(*) from Grounds"},
        {3, "Select count(*) from Clubs"},
        {4, "Select count(*) from Teams where Team_ID>0"},   // not the undecided team and the byes
        {5, "Select count(*) from Playraw where Player_ID<>0"}, // not the undecided member
        {6, "Select count(*) from Comp where Sport_ID=6"},
        {7, "Select count(distinct CodeType) from ActiveStats where CompID=50"},
        {8, "Select count(*) from CompGroups where CompID=50"},
        {9, "Select count(*) from Competitors where CompID=50"},
        {10, "Select count(*) from Competitors where CompID=50"},
        {11, "Select count(*) from Matches where Comp_ID=50"},
        {12, "Select count(*) from MatchUmpires"},
        {13, "Select count(distinct MatchID) from GameOfficials"},
        {14, "Select count(*) from MatchActions"},
        {15, "Select count(*) from TeamStat"},
        {16, "Select count(*) from GamePlayers"},
        {17, "Select count(*) from GamePeriodPlayers"},
        {18, "Select count(*) from RegPlay where Comp_ID=50"},
        {20, "Select count(*) from PlayerPhoto"},
        {21, "Select count(*) from IDCtrl where Logo2 is not null"},
        {22, "Select count(*) from ClubPhoto"},
        {23, "Select count(*) from League"},
        {24, "Select count(*) from TeamPhoto"},
    };

    const auto recordsOf = [&](int area) {
        for (const Area &a : areas)
            if (a.area == area)
                return count(a.records);
        return -1;
    };

    startPeer();
    addProfile();
    ASSERT_EQ(count("Select count(*) from KBIDWHLOG"), 0);
    const WarehouseRunOutcome outcome = run();
    ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
    EXPECT_TRUE(outcome.firstSync);
    for (const Area &a : areas) {
        SCOPED_TRACE(a.area);
        const int records = count(a.records);
        EXPECT_GT(records, 0);
        EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=?", {a.area}), records);
        if (a.area != 9) { // never transferred by a run
            EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=? and Uploaded is not null"
                            " and Coalesce(ErrorDesc,'')=''",
                            {a.area}),
                      records)
                << readFile(profile.LogFileName).right(3000).toStdString();
        }
    }
    const auto pending = [this] {
        return count("Select count(*) from KBIDWHLOG where AreaID<>9 and LastUpdated>Coalesce(Uploaded,'1899-12-31')");
    };
    EXPECT_EQ(pending(), 0);

    // every record the warehouse answers with an id is mapped
    for (const auto &[area, sql] : QList<QPair<int, const char *>>{{2, "Select count(*) from Grounds"},
                                                                   {3, "Select count(*) from Clubs"},
                                                                   {4, "Select count(*) from Teams where Team_ID>0"},
                                                                   {5, "Select count(*) from Playraw where Player_ID<>0"},
                                                                   {6, "Select count(*) from Comp where Sport_ID=6"},
                                                                   {11, "Select count(*) from Matches"}})
        EXPECT_EQ(count("Select count(*) from KBIDWHLookup where AreaID=? and KBIDWHID>0", {area}), count(sql)) << area;
    const auto wh = [this](int area, int local) {
        return QString::number(value("Select KBIDWHID from KBIDWHLookup where AreaID=? and ID1=?", {area, local})
                                   .toLongLong());
    };

    // the areas in the order of the run, each with its parents' warehouse ids
    QList<int> order;
    QMap<int, QList<QJsonObject>> documents;
    QMap<int, QStringList> paths;
    for (const QJsonObject &r : requests()) {
        const int area = requestArea(r);
        if (area == 0)
            continue;
        if (order.isEmpty() || order.last() != area)
            order << area;
        paths[area] << r["path"].toString();
        const QJsonDocument body = QJsonDocument::fromJson(r["body"].toString().toUtf8());
        if (body.isArray())
            for (const QJsonValue &v : body.array())
                documents[area] << v.toObject();
        else if (body.isObject())
            documents[area] << body.object();
    }
    EXPECT_EQ(order, (QList<int>{2, 3, 4, 5, 6, 7, 8, 18, 21, 22, 20, 24, 10, 11, 12, 13, 14, 15, 16, 17, 23}));
    const QString comp = wh(6, Comp);
    for (int area : {7, 8, 10, 11}) {
        paths[area].removeDuplicates();
        EXPECT_EQ(paths[area].size(), 1) << area;
        EXPECT_TRUE(paths[area].value(0).startsWith("competitions/" + comp + "/")) << area;
    }
    EXPECT_EQ(documents[7].size(), 2);
    EXPECT_EQ(documents[8].value(0)["competitionId"].toString(), comp);
    QStringList competitors;
    for (const QJsonObject &d : documents[10])
        competitors << d["competitorId"].toString();
    competitors.sort();
    EXPECT_EQ(competitors, (QStringList{wh(4, Hawks), wh(4, Vipers)}));
    for (const QJsonObject &d : documents[18]) {
        EXPECT_EQ(d["competitionId"].toString(), comp);
        EXPECT_NE(d["personId"].toString(), "0");
        EXPECT_TRUE(d["playerTeamId"].toString() == wh(4, Hawks) || d["playerTeamId"].toString() == wh(4, Vipers));
    }
    EXPECT_EQ(paths[20], QStringList{"upload/photo/type/person/id/" + wh(5, 1001)});
    EXPECT_EQ(paths[21], QStringList{"upload/logo/type/league/id/L1"});
    EXPECT_EQ(paths[22], QStringList{"upload/logo/type/club/id/" + wh(3, HawksClub)});
    EXPECT_EQ(paths[24], QStringList{"upload/logo/type/team/id/" + wh(4, Hawks)});
    QSet<QString> matchIds;
    for (int match : matches)
        matchIds << wh(11, match);
    for (int area : {12, 13, 14, 15, 16, 17}) {
        SCOPED_TRACE(area);
        EXPECT_EQ(documents[area].size(), area == 13 ? matches.size() : recordsOf(area));
        for (const QJsonObject &d : documents[area]) {
            EXPECT_TRUE(matchIds.contains(d["matchId"].toString())) << d["matchId"].toString().toStdString();
            if (d.contains("personId")) {
                EXPECT_NE(d["personId"].toString(), "0");
            }
            if (d.contains("teamId")) {
                EXPECT_TRUE(d["teamId"].toString() == wh(4, Hawks) || d["teamId"].toString() == wh(4, Vipers));
            }
        }
    }
    for (const QString &path : paths[14])
        EXPECT_TRUE(matchIds.contains(path.section('/', 1, 1))) << path.toStdString();
    EXPECT_EQ(documents[23].value(0)["leagueName"].toString(), "Association");

    // run again, the first-sync script adds nothing
    const int logRows = count("Select count(*) from KBIDWHLOG");
    maintenance::RunSQLScript(conn(), QStringLiteral(PENNANT_PROGRAM_DIR "/initialkbi.sql"), true);
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG"), logRows);

    // a changed member, a game entered again with other statistics, a deleted official
    const int before = int(requests().size());
    const auto boDiaz = [this] {
        return pennant::test::rowTexts(conn(), "Select * from GamePlayers where MatchID=5001 and PlayerID=1003");
    };
    const QStringList boBefore = boDiaz();
    exec("Update Playraw set Surname='Lee-Hart' where Player_ID=1002");
    QByteArray changed = pennant::testing::CourtdumpSample();
    changed.replace("0,1,1003,12,Bo Diaz,1,0,0.00,", "0,1,1003,12,Bo Diaz,1,1,100,");
    ASSERT_NE(changed, pennant::testing::CourtdumpSample());
    importGame(0, changed);
    ASSERT_NE(boDiaz(), boBefore);
    exec("Delete from MatchUmpires where MatchID=5002 and UmpireID=3002");
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID<>9 and ActionType=0 and"
                    " LastUpdated>Coalesce(Uploaded,'1899-12-31')"),
              0);
    ASSERT_TRUE(run().ran);
    const QList<QJsonObject> later = requests().mid(before);
    QStringList sent;
    for (const QJsonObject &r : later)
        sent << r["method"].toString() + ' ' + r["path"].toString();
    EXPECT_TRUE(sent.contains("PUT persons/" + wh(5, 1002))) << sent.join('\n').toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("PUT statistics/personmatch/matches/%1/teams/%2/persons/%3/periods/REGULAR/0")
                                  .arg(wh(11, 5001), wh(4, Hawks), wh(5, 1003))))
        << sent.join('\n').toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("DELETE matches/%1/staff/UMPIRE/persons/%2").arg(wh(11, 5002), wh(5, 3002))))
        << sent.join('\n').toStdString();
    for (const QString &s : sent)
        EXPECT_FALSE(s.startsWith("POST")) << s.toStdString();
    for (const QJsonObject &r : later)
        if (r["path"].toString().startsWith("statistics/personmatch/") &&
            r["path"].toString().contains("/persons/" + wh(5, 1003) + "/")) {
            EXPECT_DOUBLE_EQ(
                QJsonDocument::fromJson(r["body"].toString().toUtf8()).object()["sPoints"].toVariant().toDouble(),
                value("Select Stat21 from GamePlayers where MatchID=5001 and PlayerID=1003").toDouble());
        }
    EXPECT_EQ(pending(), 0);
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=12 and ID1=5002 and ID2=3002"), 1);
}

namespace {

struct LostAnswer
{
    const char *path;   // the creation whose answer never comes
    int area;
    const char *areaName;
};

class WarehouseSeasonTest : public WarehouseRunTest
{
protected:
    // A competition of two teams (the first with a logo), four members and
    // six matches, queued for a first synchronisation.
    void addSeason()
    {
        exec("Insert into Grounds(Ground_ID, Name, VenueName) values (870, 'Bay Hall', 'Bay Hall')");
        exec("Insert into Comp(Comp_ID, Name, Sport_ID, Recstatus) values (80, 'Bay League', 6, 1)");
        for (int team : {801, 802}) {
            exec("Insert into Teams(Team_ID, Name) values (?, ?)", {team, QStringLiteral("Bay %1").arg(team)});
            exec("Insert into Competitors(CompID, CompetitorID, GroupNo, SeedNo) values (80, ?, 1, ?)",
                 {team, team - 800});
        }
        for (int member = 8101; member <= 8104; ++member)
            exec("Insert into Playraw(Player_ID, First_Name, Surname) values (?, 'Pat', ?)",
                 {member, QStringLiteral("No%1").arg(member)});
        for (int match = 8001; match <= 8006; ++match)
            exec("Insert into Matches(Match_ID, Comp_ID, GroupNo, RoundNo, Team_1, Team_2, Ground_ID, Match_Date,"
                 " Played, UploadtoPTX, Recstatus) values (?, 80, 1, ?, 801, 802, 870, '2026-02-01', 'F', 'F', 1)",
                 {match, match - 8000});
        exec("Insert into TeamPhoto(Team_ID, ImageType, Photo) values (801, 4, ?)", {jpegPicture(Qt::green)});
        // what hangs under the members, the teams and the matches: the
        // players of the competition, the first game's line-ups, officials
        // and staff
        for (int member = 8101; member <= 8103; ++member) {
            const int team = member == 8103 ? 802 : 801;
            exec("Insert into RegPlay(RegPlay_ID, Player_ID, Team_ID, Comp_ID, PlayNo, Is_Active, Recstatus)"
                 " values (?, ?, ?, 80, ?, 'T', 1)",
                 {member, member, team, member - 8100});
            exec("Insert into GamePlayers(MatchID, TeamID, PlayerID, Stat21, Stat20) values (8001, ?, ?, 10, 20)",
                 {team, member});
            exec("Insert into GamePeriodPlayers(MatchID, TeamID, PlayerID, PeriodNo, Stat21) values (8001, ?, ?, 1, 4)",
                 {team, member});
        }
        exec("Insert into MatchUmpires(MatchID, UmpireStyle, UmpireNo, UmpireID) values (8001, 1, 1, 8104)");
        exec("Insert into GameOfficials(MatchID, PlayerID, TeamID, OfficialPosn) values (8001, 8104, 801, 1)");
    }
    QStringList peerLines(const char *file) const
    {
        QStringList keys;
        for (const QByteArray &line : readFile(QDir(scenario.path()).filePath(file)).split('\n'))
            if (!line.trimmed().isEmpty())
                keys << QJsonDocument::fromJson(line).object()["key"].toString();
        return keys;
    }
    int pendingIn(int area)
    {
        return count("Select count(*) from KBIDWHLOG where AreaID=? and LastUpdated>Coalesce(Uploaded,'1899-12-31')",
                     {area});
    }
    // Every record a run did not deliver is in its error list with a reason.
    void expectEveryUndeliveredRecordNamed(int recordsLeft)
    {
        const QString pending = "Select * from KBIDWHLOG where AreaID<>9 and LastUpdated>Coalesce(Uploaded,'1899-12-31')";
        EXPECT_EQ(count("Select count(*) from (" + pending + ")"), recordsLeft);
        EXPECT_EQ(count("Select count(*) from (" + pending + ") where Coalesce(ErrorDesc,'')=''"), 0)
            << pennant::test::rowTexts(conn(), pending + " and Coalesce(ErrorDesc,'')=''").join('\n').toStdString();
        EXPECT_EQ(count("Select count(*) from (" + WarehouseSyncErrorsSelect() + ")"),
                  count("Select count(*) from KBIDWHLOG where AreaID<>9 and Coalesce(ErrorDesc,'')<>''"));
        EXPECT_GE(count("Select count(*) from (" + WarehouseSyncErrorsSelect() + ")"), recordsLeft);
        EXPECT_EQ(count("Select count(*) from (" + pending + ") where ErrorDesc=?", {WarehouseNotReachedText}), 0);
    }
};

class WarehouseLostAnswerTest : public WarehouseSeasonTest, public ::testing::WithParamInterface<LostAnswer>
{
};

} // namespace

// The warehouse stores a creation and the connection drops before its answer:
// every record the request carried is an error of the run, named in its error
// list and its last line, and nothing that hangs under them goes to a parent
// id of 0. Nothing lets the program find what the warehouse holds under an
// external id, so the next run offers them again; the warehouse refuses them
// as duplicates, and they stay named, never "complete".
TEST_P(WarehouseLostAnswerTest, ALostAnswerIsAnErrorOfEveryRecordItCarried)
{
    const LostAnswer lost = GetParam();
    startPeer();
    addProfile();
    addSeason();
    scenarioFile("drop-answer.txt", lost.path);

    const WarehouseRunOutcome first = run();
    ASSERT_TRUE(first.ran) << first.refusal.toStdString();
    const int records = count("Select count(*) from KBIDWHLOG where AreaID=?", {lost.area});
    ASSERT_GT(records, 1);
    EXPECT_FALSE(QFile::exists(QDir(scenario.path()).filePath("drop-answer.txt"))) << "the answer was never dropped";
    EXPECT_EQ(pendingIn(lost.area), records);
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=? and Coalesce(ErrorDesc,'')=''", {lost.area}), 0);
    EXPECT_GT(first.recordsLeft, 0);
    EXPECT_EQ(status.lines.last(), WarehouseIncompleteLine.arg(first.recordsLeft));
    const auto listed = [&] {
        return count("Select count(*) from (" + WarehouseSyncErrorsSelect() + ") where Area=?", {lost.areaName});
    };
    EXPECT_EQ(listed(), records);
    // what hangs under the lost records waits, each row with its reason
    const QMap<int, QList<int>> dependents{
        {4, {10, 16, 17, 18, 24}}, {5, {12, 13, 16, 17, 18}}, {11, {12, 13, 16, 17}}};
    for (int area : dependents.value(lost.area))
        EXPECT_GT(pendingIn(area), 0) << area;
    expectEveryUndeliveredRecordNamed(first.recordsLeft);
    for (const QJsonObject &r : requests()) {
        const QStringList segments = r["path"].toString().split('/');
        EXPECT_FALSE(segments.contains("0")) << r["path"].toString().toStdString();
        const QJsonDocument body = QJsonDocument::fromJson(r["body"].toString().toUtf8());
        for (const QJsonValue &doc : body.isArray() ? body.array() : QJsonArray{body.object()})
            for (const char *key : {"competitionId", "teamId", "competitorId", "matchId"})
                EXPECT_NE(doc.toObject().value(key).toString("x"), "0") << r["path"].toString().toStdString();
    }
    // the rest went
    EXPECT_EQ(pendingIn(2) + (lost.area == 5 ? 0 : pendingIn(5)), 0);

    const int before = int(requests().size());
    const WarehouseRunOutcome second = run();
    ASSERT_TRUE(second.ran);
    QStringList lostIds = pennant::test::rowTexts(conn(), "Select ID1 from KBIDWHLOG where AreaID=?", {lost.area});
    lostIds.sort();
    QStringList refused = peerLines("refused.jsonl");
    refused.sort();
    EXPECT_EQ(refused, lostIds); // offered once more each, nothing else twice
    EXPECT_EQ(listed(), records);
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=? and ErrorDesc starting with 'Duplicate'",
                    {lost.area}),
              records);
    EXPECT_EQ(status.lines.last(), WarehouseIncompleteLine.arg(second.recordsLeft));
    expectEveryUndeliveredRecordNamed(second.recordsLeft);
    for (const QJsonObject &r : requests().mid(before))
        EXPECT_FALSE(r["path"].toString().split('/').contains("0")) << r["path"].toString().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Creations, WarehouseLostAnswerTest,
                         ::testing::Values(LostAnswer{"leagues/L1/teams", 4, "Teams"},
                                           LostAnswer{"leagues/L1/persons", 5, "Members"},
                                           LostAnswer{"/matches", 11, "Matches"}));

// A team that leaves a competition is dropped by the warehouse: the update of
// the competition's records names the records it holds now. A team that comes
// back is entered again, whether it comes back before the next run or after.
TEST_F(WarehouseRunTest, ATeamThatLeavesAndComesBackReachesTheWarehouse)
{
    startPeer();
    addProfile();
    exec("Insert into Comp(Comp_ID, Name, Sport_ID, Recstatus) values (90, 'Coast Cup', 6, 1)");
    for (int team : {901, 902, 903}) {
        exec("Insert into Teams(Team_ID, Name) values (?, ?)", {team, QStringLiteral("Coast %1").arg(team)});
        exec("Insert into Competitors(CompID, CompetitorID, GroupNo, SeedNo) values (90, ?, 1, ?)", {team, team - 900});
    }
    const auto held = [this] {
        const QJsonObject all =
            QJsonDocument::fromJson(readFile(QDir(scenario.path()).filePath("records.json"))).object();
        const QString competition = QString::number(
            value("Select KBIDWHID from KBIDWHLookup where AreaID=6 and ID1=90").toLongLong());
        QStringList teams;
        for (const QJsonValue &v : all[competition].toArray())
            teams << QString::number(
                value("Select ID1 from KBIDWHLookup where AreaID=4 and KBIDWHID=?", {v.toString().toLongLong()})
                    .toLongLong());
        teams.sort();
        return teams;
    };
    const auto synchronise = [this] {
        const WarehouseRunOutcome outcome = run();
        EXPECT_TRUE(outcome.ran) << outcome.refusal.toStdString();
        EXPECT_EQ(outcome.recordsLeft, 0) << readFile(profile.LogFileName).right(3000).toStdString();
        EXPECT_EQ(status.lines.last(), WarehouseCompleteLine);
    };
    synchronise();
    EXPECT_EQ(held(), (QStringList{"901", "902", "903"}));

    struct Step
    {
        const char *what;
        std::function<void()> change;
        QStringList held;
    };
    const auto leave = [this](int team) { exec("Delete from Competitors where CompID=90 and CompetitorID=?", {team}); };
    const auto enter = [this](int team) {
        exec("Insert into Competitors(CompID, CompetitorID, GroupNo, SeedNo) values (90, ?, 1, 9)", {team});
    };
    const Step steps[] = {
        {"a team leaves", [&] { leave(902); }, {"901", "903"}},
        {"it comes back", [&] { enter(902); }, {"901", "902", "903"}},
        {"another leaves and comes back before the run", [&] { leave(903); enter(903); }, {"901", "902", "903"}},
        {"two leave, one comes back", [&] { leave(901); leave(902); enter(901); }, {"901", "903"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        synchronise();
        EXPECT_EQ(held(), step.held);
    }
    // nothing was offered twice
    EXPECT_FALSE(QFile::exists(QDir(scenario.path()).filePath("refused.jsonl")));
    for (const QJsonObject &r : requestsTo("PUT", "/records"))
        EXPECT_TRUE(QJsonDocument::fromJson(r["body"].toString().toUtf8()).object()["records"].isArray())
            << r["body"].toString().toStdString();
}

// The warehouse takes a creation and never answers: Close stops the request
// at once (it runs beside the window), the record waits, named, and the run's
// end still records the run in the profile and the league.
TEST_F(WarehouseRunTest, CloseStopsARequestTheWarehouseNeverAnswers)
{
    startPeer();
    addProfile();
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6301, 'Slow Hall', 'Slow Hall')");
    scenarioFile("hang.txt", "leagues/L1/venues");
    WarehouseRunHooks hooks;
    hooks.cancelled = [this] { return !requestsTo("POST", "leagues/L1/venues").isEmpty(); };
    const WarehouseRunOutcome outcome = run(hooks);
    ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=6301").isNull());
    EXPECT_TRUE(value("Select ErrorDesc from KBIDWHLOG where AreaID=2 and ID1=6301")
                    .toString()
                    .startsWith("Cancelled before the warehouse answered"));
    EXPECT_TRUE(outcome.referenceStored);
    EXPECT_EQ(status.lines.last(), WarehouseIncompleteLine.arg(outcome.recordsLeft));
    EXPECT_TRUE(requestsTo("POST", "leagues/L1/clubs").isEmpty());
}

// Another workstation renames a team while the request that creates it waits
// for the warehouse's answer: the warehouse holds the team once, and the
// rename arrives as an update of it; nothing offers the team again.
TEST_F(WarehouseRunTest, AChangeMadeWhileItsCreationIsOnTheWireArrivesAsAnUpdate)
{
    startPeer();
    addProfile();
    exec("Insert into Teams(Team_ID, Name) values (7801, 'Gulls')");
    exec("Insert into Teams(Team_ID, Name) values (7802, 'Terns')");
    scenarioFile("delay.txt", "leagues/L1/teams");
    db::Connection other;
    other.open(database.params());
    bool changed = false;
    WarehouseRunHooks hooks;
    hooks.cancelled = [&] {
        if (!changed && !requestsTo("POST", "leagues/L1/teams").isEmpty()) {
            changed = true;
            db::Transaction tr(other);
            db::Query q(tr, QStringLiteral("Update Teams set Name='Gulls B' where Team_ID=7801"));
            q.execute();
            tr.commit();
        }
        return false;
    };
    const WarehouseRunOutcome first = run(hooks);
    ASSERT_TRUE(first.ran) << first.refusal.toStdString();
    ASSERT_TRUE(changed);
    // the rename came while the creation was on the wire: the creation carried the old name
    const QList<QJsonObject> posts = requestsTo("POST", "leagues/L1/teams");
    ASSERT_EQ(posts.size(), 1);
    EXPECT_TRUE(posts[0]["body"].toString().contains("\"Gulls\"")) << posts[0]["body"].toString().toStdString();
    const QString gulls =
        QString::number(value("Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=7801").toLongLong());
    ASSERT_NE(gulls, "0");

    // this run or the next sends the rename as an update, and nothing more
    const auto synchronise = [&] {
        const WarehouseRunOutcome outcome = run();
        if (outcome.ran)
            EXPECT_EQ(outcome.recordsLeft, 0);
        else
            EXPECT_EQ(outcome.refusal, WarehouseNoDataMessage);
    };
    synchronise();
    const QList<QJsonObject> puts = requestsTo("PUT", "teams/" + gulls);
    ASSERT_EQ(puts.size(), 1) << readFile(profile.LogFileName).right(3000).toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(puts[0]["body"].toString().toUtf8()).object()["teamName"].toString(), "Gulls B");
    EXPECT_EQ(requestsTo("POST", "leagues/L1/teams").size(), 1);
    EXPECT_FALSE(QFile::exists(QDir(scenario.path()).filePath("refused.jsonl")));
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=4 and LastUpdated>Coalesce(Uploaded,'1899-12-31')"),
              0);
    synchronise();
    EXPECT_EQ(requestsTo("PUT", "teams/" + gulls).size(), 1);
    EXPECT_EQ(requestsTo("POST", "leagues/L1/teams").size(), 1);
}

// A creation's answer is lost, so the warehouse may hold the records it
// carried: a venue deleted afterwards is not forgotten with its log row but
// named in the run's errors (nothing tells this database its warehouse id),
// and a team withdrawn afterwards reaches the warehouse as the update of the
// competition's whole list of records.
TEST_F(WarehouseSeasonTest, ADeleteOrWithdrawalAfterALostAnswerIsSentOrNamed)
{
    startPeer();
    addProfile();
    addSeason();
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (871, 'Cove Hall', 'Cove Hall')");
    scenarioFile("drop-answer.txt", "leagues/L1/venues");
    ASSERT_TRUE(run().ran);
    ASSERT_FALSE(QFile::exists(QDir(scenario.path()).filePath("drop-answer.txt")));
    ASSERT_EQ(pendingIn(2), 2);

    // the venue goes: its deletion is queued, not dropped
    exec("Delete from Grounds where Ground_ID=871");
    EXPECT_EQ(value("Select ActionType from KBIDWHLOG where AreaID=2 and ID1=871").toInt(), 2);
    // a team entered: its competition record goes out and the answer is lost
    exec("Insert into Teams(Team_ID, Name) values (803, 'Bay 803')");
    exec("Insert into Competitors(CompID, CompetitorID, GroupNo, SeedNo) values (80, 803, 1, 3)");
    scenarioFile("drop-answer.txt", "/records");
    const WarehouseRunOutcome second = run();
    ASSERT_TRUE(second.ran);
    ASSERT_FALSE(QFile::exists(QDir(scenario.path()).filePath("drop-answer.txt")));
    EXPECT_EQ(pendingIn(10), 1);
    const QString deleted = value("Select ErrorDesc from KBIDWHLOG where AreaID=2 and ID1=871").toString();
    EXPECT_TRUE(deleted.startsWith("Not deleted in the warehouse")) << deleted.toStdString();
    EXPECT_TRUE(deleted.contains("871")) << deleted.toStdString();
    EXPECT_EQ(count("Select count(*) from (" + WarehouseSyncErrorsSelect() + ") where ID=871 and Area='Venues'"), 1);

    // the team is withdrawn again
    exec("Delete from Competitors where CompID=80 and CompetitorID=803");
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=19 and ID1=80 and ActionType=1"), 1);
    const WarehouseRunOutcome third = run();
    ASSERT_TRUE(third.ran);
    const QJsonObject held =
        QJsonDocument::fromJson(readFile(QDir(scenario.path()).filePath("records.json"))).object();
    const QString competition =
        QString::number(value("Select KBIDWHID from KBIDWHLookup where AreaID=6 and ID1=80").toLongLong());
    const auto wh = [this](int team) {
        return QString::number(value("Select KBIDWHID from KBIDWHLookup where AreaID=4 and ID1=?", {team}).toLongLong());
    };
    EXPECT_EQ(held[competition].toArray(), (QJsonArray{wh(801), wh(802)}));
    // the update of the whole list delivered the records left behind by the lost answer
    EXPECT_EQ(pendingIn(10), 0);
    EXPECT_EQ(pendingIn(19), 0);
    // the venue stays named until someone sees to it
    EXPECT_EQ(count("Select count(*) from (" + WarehouseSyncErrorsSelect() + ") where ID=871 and Area='Venues'"), 1);
    expectEveryUndeliveredRecordNamed(third.recordsLeft);
}

// A deletion of a record whose creation never went out still goes with its
// log row: nothing was sent, nothing is named. (The upgrade that brings this
// to older databases can run again.)
TEST_F(WarehouseRunTest, ARecordDeletedBeforeItWasEverSentLeavesNothingBehind)
{
    for (int run = 0; run < 2; ++run)
        maintenance::RunSQLScript(conn(), QStringLiteral(PENNANT_PROGRAM_DIR "/68_warehouse_sent_creations.sql"), true);
    startPeer();
    addProfile();
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6501, 'Brief Hall', 'Brief Hall')");
    ASSERT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=2 and ID1=6501"), 1);
    exec("Delete from Grounds where Ground_ID=6501");
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=2 and ID1=6501"), 0);
    // one whose creation went out is kept as a deletion
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6502, 'Sent Hall', 'Sent Hall')");
    exec("Update KBIDWHLOG set Posted=CURRENT_TIMESTAMP where AreaID=2 and ID1=6502");
    exec("Delete from Grounds where Ground_ID=6502");
    EXPECT_EQ(value("Select ActionType from KBIDWHLOG where AreaID=2 and ID1=6502").toInt(), 2);
}

// A bulk answer one item short: the items are matched to the records by
// their externalId, the record without its item is an error of its own, and
// the next run offers only that one again.
TEST_F(WarehouseRunTest, ABulkAnswerIsMatchedToItsRecordsByExternalId)
{
    startPeer();
    addProfile();
    for (int venue : {6401, 6402, 6403})
        exec("Insert into Grounds(Ground_ID, Name, VenueName) values (?, ?, ?)",
             {venue, QStringLiteral("Hall %1").arg(venue), QStringLiteral("Hall %1").arg(venue)});
    scenarioFile("short-answer.txt", "leagues/L1/venues");
    WarehouseSession session(conn(), profile);
    session.SendAreaChanges(2, 0);
    ASSERT_FALSE(QFile::exists(QDir(scenario.path()).filePath("short-answer.txt")));
    // the peer gave its ids in the order of the documents; the first item is missing
    const QList<QJsonObject> posts = requestsTo("POST", "leagues/L1/venues");
    ASSERT_EQ(posts.size(), 1);
    ASSERT_EQ(QJsonDocument::fromJson(posts[0]["body"].toString().toUtf8()).array().size(), 3);
    const qint64 first = (qint64(1) << 53) + 1;
    EXPECT_EQ(count("Select count(*) from KBIDWHLookup where AreaID=2 and ID1=6401"), 0);
    EXPECT_EQ(value("Select KBIDWHID from KBIDWHLookup where AreaID=2 and ID1=6402").toLongLong(), first + 1);
    EXPECT_EQ(value("Select KBIDWHID from KBIDWHLookup where AreaID=2 and ID1=6403").toLongLong(), first + 2);
    EXPECT_TRUE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=6401").isNull());
    EXPECT_EQ(value("Select ErrorDesc from KBIDWHLOG where AreaID=2 and ID1=6401").toString(),
              "The warehouse's bulk answer holds no item for this record (externalId 6401)");
    for (int venue : {6402, 6403})
        EXPECT_FALSE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=?", {venue}).isNull()) << venue;

    session.SendAreaChanges(2, 0);
    EXPECT_EQ(readFile(QDir(scenario.path()).filePath("refused.jsonl")).count('\n'), 1);
    EXPECT_TRUE(readFile(QDir(scenario.path()).filePath("refused.jsonl")).contains("\"6401\""));
    EXPECT_TRUE(value("Select ErrorDesc from KBIDWHLOG where AreaID=2 and ID1=6401").toString().startsWith("Duplicate"));
}

TEST(WarehouseBulkAnswer, ItemsGoToTheDocumentsWhoseExternalIdTheyCarry)
{
    struct Case
    {
        const char *what;
        const char *items;
        QStringList sent;
        QList<qsizetype> expected;
    };
    const Case cases[] = {
        {"in order", R"([{"externalId":"1"},{"externalId":"2"},{"externalId":"3"}])", {"1", "2", "3"}, {0, 1, 2}},
        {"the first missing", R"([{"externalId":"2"},{"externalId":"3"}])", {"1", "2", "3"}, {-1, 0, 1}},
        {"reordered, numbers", R"([{"externalId":3},{"externalId":1},{"externalId":2}])", {"1", "2", "3"}, {1, 2, 0}},
        {"an error item with its id", R"([{"externalId":"2","error":"1"},{"externalId":"1"}])", {"1", "2"}, {1, 0}},
        {"no ids, one per document", R"([{"id":5},{"externalId":"0","id":6}])", {"", ""}, {0, 1}},
        {"no ids, one short", R"([{"id":5}])", {"", ""}, {-1, -1}},
        {"an id nobody sent", R"([{"externalId":"9"},{"externalId":"2"}])", {"1", "2"}, {-1, 1}},
        {"not a list", R"({"externalId":"1"})", {"1"}, {-1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MatchBulkItems(WarehouseJson::parse(c.items), c.sent), c.expected) << c.what;
}

// The placeholders (the undecided team and the byes, the undecided member)
// are no records of the warehouse: the first synchronisation leaves them out
// and a change of them is not logged.
TEST_F(WarehouseRunTest, PlaceholdersStayOutOfEveryArea)
{
    startPeer();
    addProfile();
    exec("Insert into Teams(Team_ID, Name) values (6601, 'Kites')");
    ASSERT_TRUE(run().ran);
    const QString placeholders = "Select count(*) from KBIDWHLOG where (AreaID in (4,24) and ID1<=0)"
                                 " or (AreaID in (5,20) and ID1=0)";
    EXPECT_EQ(count(placeholders), 0);
    EXPECT_GT(count("Select count(*) from Teams where Team_ID between -4 and 0"), 0);
    for (const QJsonObject &r : requestsTo("POST", "leagues/L1/teams"))
        for (const QJsonValue &doc : QJsonDocument::fromJson(r["body"].toString().toUtf8()).array())
            EXPECT_GT(doc.toObject()["externalId"].toString().toLongLong(), 0);
    for (const QJsonObject &r : requestsTo("POST", "leagues/L1/persons"))
        for (const QJsonValue &doc : QJsonDocument::fromJson(r["body"].toString().toUtf8()).array())
            EXPECT_NE(doc.toObject()["externalId"].toString(), "0");
    exec("Update Teams set NickName='Bye!' where Team_ID between -4 and 0");
    exec("Update Playraw set First_Name='Nobody' where Player_ID=0");
    EXPECT_EQ(count(placeholders), 0);
}

// Close stops every request of a run against a warehouse that has gone
// silent: the one waiting when Close comes, and the run's closing update of
// the league, which gets only a moment's grace. The profile keeps the time
// the league holds, so that the next run is let in.
TEST_F(WarehouseRunTest, CloseEndsARunAgainstASilentWarehouse)
{
    startPeer();
    addProfile();
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6701, 'First Hall', 'First Hall')");
    const WarehouseRunOutcome first = run();
    ASSERT_TRUE(first.referenceStored);
    const QDateTime stamped = profile.LastSyncTime;

    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6702, 'Quiet Hall', 'Quiet Hall')");
    scenarioFile("hang.txt", "leagues/L1/venues\nPUT leagues/L1\n");
    const qsizetype posted = requestsTo("POST", "leagues/L1/venues").size();
    bool closed = false;
    WarehouseRunHooks hooks;
    hooks.cancelled = [&] { return closed = closed || requestsTo("POST", "leagues/L1/venues").size() > posted; };
    const WarehouseRunOutcome outcome = run(hooks);
    ASSERT_TRUE(outcome.ran);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(outcome.referenceStored);
    // both requests were stopped, never answered: the silent peer answers nothing
    EXPECT_EQ(requestsTo("PUT", "leagues/L1").size(), 2);
    const QByteArray log = readFile(profile.LogFileName);
    EXPECT_TRUE(log.contains("Cancelled before the warehouse answered (" + profile.BaseURL.toUtf8() + "/leagues/L1/venues"))
        << log.right(2000).toStdString();
    EXPECT_TRUE(log.contains("Cancelled before the warehouse answered (" + profile.BaseURL.toUtf8() + "/leagues/L1?"))
        << log.right(2000).toStdString();
    EXPECT_EQ(profile.LastSyncTime, stamped);
    EXPECT_EQ(value("Select LastSyncTime from KbyUploaderProfiles where ProfileID=?", {ProfileId}).toDateTime(), stamped);
    EXPECT_TRUE(value("Select ErrorDesc from KBIDWHLOG where AreaID=2 and ID1=6702")
                    .toString()
                    .startsWith("Cancelled before the warehouse answered"));

    // the warehouse is back: the league still holds the profile's time
    QFile::remove(QDir(scenario.path()).filePath("hang.txt"));
    const WarehouseRunOutcome next = run();
    ASSERT_TRUE(next.ran) << next.refusal.toStdString();
    EXPECT_TRUE(next.referenceStored);
}

// Close while the league is asked: the run ends there, without a message.
TEST_F(WarehouseRunTest, CloseStopsTheLeagueCheckOfASilentWarehouse)
{
    startPeer();
    addProfile();
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6801, 'Hall', 'Hall')");
    scenarioFile("hang.txt", "GET leagues/L1");
    WarehouseRunHooks hooks;
    hooks.cancelled = [&] { return !requestsTo("GET", "leagues/L1").isEmpty(); };
    const WarehouseRunOutcome outcome = run(hooks);
    EXPECT_FALSE(outcome.ran);
    EXPECT_TRUE(outcome.stopped);
    EXPECT_TRUE(outcome.refusal.isEmpty()) << outcome.refusal.toStdString();
    EXPECT_EQ(requests().size(), 1);
}

// The league takes the run's time and its answer is lost (or the program
// ends before the profile is updated): the next run finds the time it handed
// the league and goes on, rather than refusing the league as another
// database's.
TEST_F(WarehouseRunTest, ALeagueThatTookTheTimeWithoutAnsweringStillLetsTheNextRunIn)
{
    startPeer();
    addProfile();
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6901, 'One Hall', 'One Hall')");
    ASSERT_TRUE(run().referenceStored);
    const QDateTime first = profile.LastSyncTime;

    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6902, 'Two Hall', 'Two Hall')");
    scenarioFile("drop-answer.txt", "PUT leagues/L1");
    const WarehouseRunOutcome lost = run();
    ASSERT_TRUE(lost.ran);
    ASSERT_FALSE(QFile::exists(QDir(scenario.path()).filePath("drop-answer.txt")));
    EXPECT_FALSE(lost.referenceStored);
    EXPECT_EQ(profile.LastSyncTime, first);

    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (6903, 'Three Hall', 'Three Hall')");
    const WarehouseRunOutcome next = run();
    ASSERT_TRUE(next.ran) << next.refusal.toStdString();
    EXPECT_TRUE(next.referenceStored);
    EXPECT_FALSE(value("Select Uploaded from KBIDWHLOG where AreaID=2 and ID1=6903").isNull());
    EXPECT_TRUE(value("Select SentSyncTime from KbyUploaderProfiles where ProfileID=?", {ProfileId}).isNull());
}

namespace {

// Where the changes made before the first synchronisation meet the program.
struct EditedBeforeFirstSync
{
    // The database ran the change log's procedure of the schema level before
    // 2571, a run left the changed records out, and then it was upgraded.
    bool olderDatabase;
};

class WarehouseEditedBeforeFirstSyncTest : public WarehouseSeasonTest,
                                           public ::testing::WithParamInterface<EditedBeforeFirstSync>
{
protected:
    // The records the peer created under Path, by their externalId.
    QStringList storedUnder(const QString &path) const
    {
        QStringList keys;
        for (const QByteArray &line : readFile(QDir(scenario.path()).filePath("stored.jsonl")).split('\n'))
            if (const QJsonObject o = QJsonDocument::fromJson(line).object(); o["path"].toString() == path)
                keys << o["key"].toString();
        keys.sort();
        return keys;
    }
    QStringList idsOf(const QString &sql)
    {
        QStringList ids = pennant::test::rowTexts(conn(), sql);
        ids.sort();
        return ids;
    }
    // The documents the run sent to addresses ending in PathEnd.
    QList<QJsonObject> documentsTo(const QString &pathEnd) const
    {
        QList<QJsonObject> docs;
        for (const QJsonObject &r : requestsTo("POST", pathEnd)) {
            const QJsonDocument body = QJsonDocument::fromJson(r["body"].toString().toUtf8());
            for (const QJsonValue &d : body.isArray() ? body.array() : QJsonArray{body.object()})
                docs << d.toObject();
        }
        return docs;
    }
};

} // namespace

// Records that were there before the warehouse profile and were changed or
// deleted before the first synchronisation (a team renamed, a score entered
// with the team lines under it, a player's line changed, a venue and a
// player's period line deleted): the next run gives the warehouse every
// record once, as it is now, with what waits under it in the same run, and
// the records the warehouse was never given are never deleted there.
TEST_P(WarehouseEditedBeforeFirstSyncTest, EveryRecordArrivesOnceWithItsChange)
{
    const EditedBeforeFirstSync c = GetParam();
    if (c.olderDatabase)
        maintenance::RunSQLScript(conn(), QStringLiteral(PENNANT_PROGRAM_DIR "/68_warehouse_sent_creations.sql"), true);
    addSeason();
    exec("Insert into Grounds(Ground_ID, Name, VenueName) values (810, 'Old Hall', 'Old Hall')");
    startPeer();
    addProfile();
    ASSERT_EQ(count("Select count(*) from KBIDWHLOG"), 0);
    exec("Update Teams set Name='Bay Hawks' where Team_ID=801");
    exec("Update Matches set Team_1_Score=81, Team_2_Score=79, Played='T' where Match_ID=8002");
    for (const auto &[team, points] : {std::pair{801, 81}, {802, 79}})
        exec("Insert into TeamStat(MatchID, TeamID, PeriodNo, Stat21) values (8002, ?, 0, ?)", {team, points});
    exec("Insert into GamePlayers(MatchID, TeamID, PlayerID, Stat21, Stat20) values (8002, 801, 8101, 30, 40)");
    exec("Update GamePlayers set Stat21=12 where MatchID=8001 and PlayerID=8102");
    exec("Delete from GamePeriodPlayers where MatchID=8001 and PlayerID=8103");
    exec("Delete from Grounds where Ground_ID=810");
    if (c.olderDatabase) {
        const WarehouseRunOutcome left = run();
        ASSERT_TRUE(left.ran) << left.refusal.toStdString();
        ASSERT_GT(left.recordsLeft, 0) << "the older database's log sent everything";
        upgradeFrom(2570);
    }

    const WarehouseRunOutcome outcome = run();
    ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
    EXPECT_EQ(outcome.recordsLeft, 0) << pennant::test::rowTexts(conn(), "Select * from KBIDWHLOG where"
                                                                         " Coalesce(ErrorDesc,'')<>''")
                                             .join('\n')
                                             .toStdString();
    EXPECT_EQ(status.lines.last(), WarehouseCompleteLine);
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID<>9 and LastUpdated>Coalesce(Uploaded,'1899-12-31')"),
              0);

    // every record once
    EXPECT_EQ(storedUnder("leagues/L1/venues"), QStringList{"870"});
    EXPECT_EQ(storedUnder("leagues/L1/teams"), idsOf("Select Team_ID from Teams where Team_ID>0"));
    EXPECT_EQ(storedUnder("leagues/L1/persons"), idsOf("Select Player_ID from Playraw where Player_ID<>0"));
    EXPECT_EQ(storedUnder("leagues/L1/competitions"), QStringList{"80"});
    EXPECT_EQ(storedUnder("competitions/" + QString::number(value("Select KBIDWHID from KBIDWHLookup where AreaID=6"
                                                                  " and ID1=80").toLongLong()) + "/matches"),
              idsOf("Select Match_ID from Matches where Comp_ID=80"));
    EXPECT_FALSE(QFile::exists(QDir(scenario.path()).filePath("refused.jsonl")));

    // as they are now, and what hangs under them
    const auto wh = [this](int area, int local) {
        return QString::number(value("Select KBIDWHID from KBIDWHLookup where AreaID=? and ID1=?", {area, local})
                                   .toLongLong());
    };
    QStringList teams;
    for (const QJsonObject &d : documentsTo("leagues/L1/teams"))
        teams << d["externalId"].toString() + '=' + d["teamName"].toString();
    teams.sort();
    EXPECT_EQ(teams, (QStringList{"801=Bay Hawks", "802=Bay 802"}));
    QStringList statuses;
    for (const QJsonObject &d : documentsTo("/matches"))
        if (d["matchStatus"].toString() == "COMPLETE")
            statuses << d["externalId"].toString();
    EXPECT_EQ(statuses, QStringList{"8002"});
    QStringList teamLines;
    for (const QJsonObject &d : documentsTo("leagues/L1/statistics/teammatch"))
        teamLines << d["matchId"].toString() + '/' + d["teamId"].toString() + '=' + d["sPoints"].toVariant().toString();
    teamLines.sort();
    QStringList expectedLines{wh(11, 8002) + '/' + wh(4, 801) + "=81", wh(11, 8002) + '/' + wh(4, 802) + "=79"};
    expectedLines.sort();
    EXPECT_EQ(teamLines, expectedLines);
    QMap<QString, QString> playerLines;
    for (const QJsonObject &d : documentsTo("leagues/L1/statistics/personmatch"))
        if (!d.contains("periodNumber"))
            playerLines[d["matchId"].toString() + '/' + d["personId"].toString()] = d["sPoints"].toVariant().toString();
    EXPECT_EQ(playerLines.size(), count("Select count(*) from GamePlayers"));
    EXPECT_EQ(playerLines.value(wh(11, 8001) + '/' + wh(5, 8102)), "12");
    EXPECT_EQ(playerLines.value(wh(11, 8002) + '/' + wh(5, 8101)), "30");
    EXPECT_EQ(documentsTo("leagues/L1/statistics/personmatch").size() - playerLines.size(),
              count("Select count(*) from GamePeriodPlayers"));

    // nothing deleted: the warehouse never had the venue or the period line
    EXPECT_TRUE(requestsTo("DELETE", "").isEmpty());
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where (AreaID=2 and ID1=810) or (AreaID=17 and ID3=8103)"), 0);

    // and nothing is left for the next run
    const WarehouseRunOutcome next = run();
    EXPECT_FALSE(next.ran);
    EXPECT_EQ(next.refusal, WarehouseNoDataMessage);
}

INSTANTIATE_TEST_SUITE_P(FirstSync, WarehouseEditedBeforeFirstSyncTest,
                         ::testing::Values(EditedBeforeFirstSync{false}, EditedBeforeFirstSync{true}),
                         [](const ::testing::TestParamInfo<EditedBeforeFirstSync> &info) {
                             return info.param.olderDatabase ? std::string("OlderDatabaseUpgraded")
                                                             : std::string("LoggedNow");
                         });

namespace {

// Where the corrections of a downloaded game meet the program.
struct DownloadedCorrections
{
    const char *name;
    // The database was at the schema level before the records the warehouse
    // was never given were told apart, its download left the game's lines
    // without change-log rows, and it was upgraded with the corrections
    // waiting
    bool olderDatabase;
    // ... after it ran the two upgrade lines that treated those lines as
    // never given, as they were first shipped
    bool ranFirstShippedLines;
};

// The two upgrade lines as they were first shipped: they made the waiting
// changes of lines the warehouse gave us creations, and dropped their waiting
// deletions.
const char *const FirstShippedNeverGivenChanges =
    "UPDATE KBIDWHLOG l SET ACTIONTYPE = 0, ERRORDESC = NULL WHERE l.ACTIONTYPE = 1 AND l.AREAID <> 19 AND l.UPLOADED IS"
    " NULL AND l.POSTED IS NULL AND NOT EXISTS (SELECT 1 FROM KBIDWHLOOKUP k WHERE k.AREAID = l.AREAID AND k.ID1 = l.ID1"
    " AND k.KBIDWHID > 0 AND (l.AREAID <> 7 OR k.ID2 = l.ID2)) AND NOT EXISTS (SELECT 1 FROM KBIDWHLOG o WHERE o.AREAID ="
    " l.AREAID AND o.ID1 IS NOT DISTINCT FROM l.ID1 AND o.ID2 IS NOT DISTINCT FROM l.ID2 AND o.ID3 IS NOT DISTINCT FROM"
    " l.ID3 AND o.ID4 IS NOT DISTINCT FROM l.ID4 AND (o.UPLOADED IS NOT NULL OR o.POSTED IS NOT NULL))";
const char *const FirstShippedNeverGivenDeletions =
    "DELETE FROM KBIDWHLOG l WHERE l.ACTIONTYPE = 2 AND l.AREAID <> 19 AND l.UPLOADED IS NULL AND l.POSTED IS NULL AND"
    " NOT EXISTS (SELECT 1 FROM KBIDWHLOOKUP k WHERE k.AREAID = l.AREAID AND k.ID1 = l.ID1 AND k.KBIDWHID > 0 AND"
    " (l.AREAID <> 7 OR k.ID2 = l.ID2)) AND NOT EXISTS (SELECT 1 FROM KBIDWHLOG o WHERE o.AREAID = l.AREAID AND o.ID1 IS"
    " NOT DISTINCT FROM l.ID1 AND o.ID2 IS NOT DISTINCT FROM l.ID2 AND o.ID3 IS NOT DISTINCT FROM l.ID3 AND o.ID4 IS NOT"
    " DISTINCT FROM l.ID4 AND (o.UPLOADED IS NOT NULL OR o.POSTED IS NOT NULL))";

class WarehouseDownloadedGameTest : public WarehouseDownloadTest
{
protected:
    // The first run: the game is downloaded, everything else sent.
    void downloadTheGame()
    {
        const WarehouseRunOutcome first = run();
        ASSERT_TRUE(first.ran) << first.refusal.toStdString();
        ASSERT_EQ(value("Select Imported2 from Matches where Match_ID=7401").toString(), "T");
        ASSERT_EQ(count("Select count(*) from GamePlayers where MatchID=7401") +
                      count("Select count(*) from GamePeriodPlayers where MatchID=7401") +
                      count("Select count(*) from TeamStat where MatchID=7401"),
                  6);
        requestsBefore = requests().size();
    }
    // The statistics requests of the runs since the download, as "METHOD
    // path" (a creation as the path and the document's points).
    QStringList statisticsSent() const
    {
        QStringList sent;
        for (const QJsonObject &r : requests().mid(requestsBefore))
            if (r["method"].toString() != "GET" && r["path"].toString().contains("statistics/"))
                sent << r["method"].toString() + ' ' + r["path"].toString() + ' ' +
                            QJsonDocument::fromJson(r["body"].toString().toUtf8())
                                .object()["sPoints"]
                                .toVariant()
                                .toString();
        sent.sort();
        return sent;
    }
    int pendingLines()
    {
        return count("Select count(*) from KBIDWHLOG where AreaID in (15,16,17)"
                     " and LastUpdated>Coalesce(Uploaded,'1899-12-31')");
    }
    qsizetype requestsBefore = 0;
};

class WarehouseDownloadedCorrectionsTest : public WarehouseDownloadedGameTest,
                                           public ::testing::WithParamInterface<DownloadedCorrections>
{
};

const QString PersonLine = "statistics/personmatch/matches/91/teams/81/persons/71/periods/REGULAR/0";
const QString PeriodLine = "statistics/personmatch/matches/91/teams/81/persons/71/periods/OVERTIME/5";
const QString TeamLine = "statistics/teammatch/matches/91/teams/81/periods/REGULAR/0";
const QString TeamPeriodLine = "statistics/teammatch/matches/91/teams/81/periods/OVERTIME/5";

} // namespace

// A game downloaded from the warehouse, then a person, a team and a period
// line corrected and a team period line deleted: the next run sends the three
// changes and the deletion, each once, and none of them as a new record (a
// line of a game entered here still goes as one).
TEST_P(WarehouseDownloadedCorrectionsTest, CorrectionsAndADeletionReachTheWarehouse)
{
    const DownloadedCorrections c = GetParam();
    if (c.olderDatabase)
        maintenance::RunSQLScript(conn(), QStringLiteral(PENNANT_PROGRAM_DIR "/68_warehouse_sent_creations.sql"), true);
    downloadTheGame();
    if (c.olderDatabase) // what the older download left: no row of the lines
        exec("Delete from KBIDWHLOG where AreaID in (15,16,17)");

    exec("Update GamePlayers set Stat21=22 where MatchID=7401 and PlayerID=7301");
    exec("Update TeamStat set Stat21=83 where MatchID=7401 and TeamID=7201 and PeriodNo=0");
    exec("Update GamePeriodPlayers set Stat21=8 where MatchID=7401 and PlayerID=7301 and PeriodNo=5");
    exec("Delete from TeamStat where MatchID=7401 and TeamID=7201 and PeriodNo=5");
    // a game entered here, its line waiting as a new record: the upgrade leaves it so
    exec("Insert into Matches(Match_ID, Comp_ID, Team_1, Team_2, Ground_ID, Recstatus, UploadtoPTX, Imported2, Played,"
         " Match_Date, RoundNo, GroupNo) values (7402, 7101, 7202, 7201, 7001, 1, 'F', 'F', 'T', '2026-01-17', 2, 0)");
    exec("Insert into GamePlayers(MatchID, TeamID, PlayerID, Stat21, Stat20) values (7402, 7202, 7303, 5, 20)");
    if (c.ranFirstShippedLines) {
        maintenance::RunSQLScript(conn(), QStringLiteral(PENNANT_PROGRAM_DIR "/69_warehouse_records_never_given.sql"),
                                  true);
        exec(FirstShippedNeverGivenChanges);
        exec(FirstShippedNeverGivenDeletions);
        upgradeFrom(2574);
    } else if (c.olderDatabase) {
        upgradeFrom(2570);
    }

    const WarehouseRunOutcome outcome = run();
    ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
    QStringList expected{"PUT " + PersonLine + " 22", "PUT " + PeriodLine + " 8", "PUT " + TeamLine + " 83",
                         "POST leagues/L1/statistics/personmatch 5"};
    // the deletion those lines dropped cannot be known again
    if (!c.ranFirstShippedLines)
        expected << "DELETE " + TeamPeriodLine + " ";
    expected.sort();
    EXPECT_EQ(statisticsSent().join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_FALSE(QFile::exists(QDir(scenario.path()).filePath("refused.jsonl")));
    EXPECT_EQ(pendingLines(), 0) << pennant::test::rowTexts(conn(), "Select * from KBIDWHLOG where AreaID in (15,16,17)")
                                        .join('\n')
                                        .toStdString();

    // nothing waits for the next run
    const WarehouseRunOutcome next = run();
    EXPECT_FALSE(next.ran);
    EXPECT_EQ(next.refusal, WarehouseNoDataMessage);
}

INSTANTIATE_TEST_SUITE_P(Download, WarehouseDownloadedCorrectionsTest,
                         ::testing::Values(DownloadedCorrections{"LoggedNow", false, false},
                                           DownloadedCorrections{"OlderDatabaseUpgraded", true, false},
                                           DownloadedCorrections{"UpgradedAfterTheFirstShippedLines", true, true}),
                         [](const ::testing::TestParamInfo<DownloadedCorrections> &info) {
                             return std::string(info.param.name);
                         });

// A downloaded game saved again through the match save, its lines deleted and
// written anew (one corrected), or its result taken back and its players'
// lines entered again: the lines the warehouse holds go as changes, those no
// longer there as deletions, none as a new record refused every run.
TEST_F(WarehouseDownloadedGameTest, ADownloadedGameSavedAgainReachesTheWarehouse)
{
    struct Case
    {
        const char *name;
        bool takenBack;
        QStringList sent;
    };
    const QString person71 = PersonLine;
    const QString person73 = "statistics/personmatch/matches/91/teams/82/persons/73/periods/REGULAR/0";
    const QString team82 = "statistics/teammatch/matches/91/teams/82/periods/REGULAR/0";
    const Case cases[] = {
        {"lines written anew",
         false,
         {"PUT " + person71 + " 24", "PUT " + person73 + " 30", "PUT " + PeriodLine + " 6", "PUT " + TeamLine + " 81",
          "PUT " + TeamPeriodLine + " 9", "PUT " + team82 + " 79"}},
        {"result taken back and entered again",
         true,
         {"PUT " + person71 + " 20", "PUT " + person73 + " 30", "DELETE " + TeamLine + " ", "DELETE " + TeamPeriodLine + " ",
          "DELETE " + team82 + " "}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases) { // a fresh game each time
            exec("Delete from KBIDWHLOG where AreaID in (15,16,17)");
            exec("Update Matches set Imported2='F', Played='F' where Match_ID=7401");
            scenarioFile("matches_91.json", envelope("{\"matchStatus\":\"COMPLETE\"}"));
        }
        downloadTheGame();
        // the warehouse no longer offers the game: the next run sends what the save changed
        QFile::remove(QDir(scenario.path()).filePath("matches_91.json"));
        if (c.takenBack) {
            const QStringList rows = pennant::testing::RowsOfTheProgramsSave(conn(), stats, 7401, 6);
            ASSERT_FALSE(rows.isEmpty());
        } else {
            const auto saved = results::SaveMatchResult(conn(), 7401, {}, [](db::Transaction &tr) {
                for (const QString table : {"GamePlayers", "GamePeriodPlayers", "TeamStat"}) {
                    QList<QVariantMap> lines;
                    db::Query q(tr, "Select * from " + table + " where MatchID=7401");
                    for (q.open(); !q.eof(); q.next()) {
                        QVariantMap line;
                        for (int i = 0; i < q.fieldCount(); ++i)
                            if (!q.isNull(i))
                                line.insert(q.field(i).name.toUpper(), q.asVariant(i));
                        lines << line;
                    }
                    q.close();
                    db::exec(tr, "Delete from " + table + " where MatchID=7401");
                    for (QVariantMap line : lines) {
                        if (table == "GamePlayers" && line.value("PLAYERID").toInt() == 7301)
                            line["STAT21"] = 24;
                        db::exec(tr,
                                 QStringLiteral("Insert into %1 (%2) values (%3)")
                                     .arg(table, line.keys().join(','),
                                          QStringList(line.size(), QStringLiteral("?")).join(',')),
                                 line.values());
                    }
                }
            });
            ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        }
        const WarehouseRunOutcome outcome = run();
        ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
        QStringList expected = c.sent;
        expected.sort();
        EXPECT_EQ(statisticsSent().join('\n').toStdString(), expected.join('\n').toStdString());
        EXPECT_FALSE(QFile::exists(QDir(scenario.path()).filePath("refused.jsonl")));
        EXPECT_EQ(pendingLines(), 0);
    }
}

// Lines of a live-scored game entered here before the warehouse gave the
// game, which its download replaced with the warehouse's own lines and did
// not give back: their creations and changes still waiting are closed with
// the download (one never sent is dropped, any other counts as delivered),
// none is offered to the warehouse, and the run's log names each. Rows that
// a download left waiting before, their lines gone without the change log
// seeing it, are closed by the next run: dropped when never sent, else sent
// as the deletion. Nothing is left for the run after.
TEST_F(WarehouseDownloadedGameTest, WaitingRowsOfLinesTheDownloadRemovedAreClosed)
{
    struct Line
    {
        const char *name, *insert, *logged;
        enum { NeverSent, CreationSent, Changed } was;
        bool rowStays;
    };
    const Line lines[] = {
        {"a person's line never sent",
         "Insert into GamePlayers(MatchID, TeamID, PlayerID, Stat21, Stat20) values (7401, 7201, 7302, 4, 5)",
         "AreaID=16 and ID1=7401 and ID2=7201 and ID3=7302", Line::NeverSent, false},
        {"a period line whose creation went out, its answer lost",
         "Insert into GamePeriodPlayers(MatchID, TeamID, PlayerID, PeriodNo, Stat21) values (7401, 7201, 7301, 3, 2)",
         "AreaID=17 and ID1=7401 and ID2=7201 and ID3=7301 and ID4=3", Line::CreationSent, true},
        {"a team line delivered and changed since",
         "Insert into TeamStat(MatchID, TeamID, PeriodNo, Stat21) values (7401, 7202, 2, 11)",
         "AreaID=15 and ID1=7401 and ID2=7202 and ID3=2", Line::Changed, true},
    };
    for (const Line &line : lines) {
        exec(line.insert);
        ASSERT_EQ(count(QStringLiteral("Select count(*) from KBIDWHLOG where ActionType=0 and ") + line.logged), 1)
            << line.name;
        if (line.was == Line::CreationSent)
            exec(QStringLiteral("Update KBIDWHLOG set Posted=CURRENT_TIMESTAMP where ") + line.logged);
        if (line.was == Line::Changed) {
            exec(QStringLiteral("Update KBIDWHLOG set Posted=LastUpdated, Uploaded=LastUpdated where ") + line.logged);
            exec("Update TeamStat set Stat21=12 where MatchID=7401 and TeamID=7202 and PeriodNo=2");
            ASSERT_EQ(count(QStringLiteral("Select count(*) from KBIDWHLOG where ActionType=1 and ") + line.logged +
                            " and " + WarehousePendingCondition),
                      1);
        }
    }

    downloadTheGame();
    for (const Line &line : lines) {
        SCOPED_TRACE(line.name);
        EXPECT_EQ(count(QStringLiteral("Select count(*) from KBIDWHLOG where ") + line.logged), line.rowStays ? 1 : 0);
    }
    EXPECT_EQ(pendingLines(), 0);
    for (const QJsonObject &r : requests())
        EXPECT_FALSE(r["method"].toString() != "GET" && r["path"].toString().contains("statistics/"))
            << r["method"].toString().toStdString() << ' ' << r["path"].toString().toStdString();
    QFile log(profile.LogFileName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(log.readAll()).count("is not in the game the warehouse gave"), 3);

    // Left waiting by an earlier download: a creation never sent, one whose
    // answer was lost, and a change of a line the warehouse holds.
    const struct
    {
        int action, team, person;
        bool posted;
    } left[] = {{0, 7202, 7301, false}, {0, 7202, 7302, true}, {1, 7201, 7303, true}};
    for (const auto &row : left)
        exec("Insert into KBIDWHLOG(LogID, AreaID, ActionType, ID1, ID2, ID3, LastUpdated, Posted, Uploaded)"
             " values (Next Value for GEN_KBIDWHLOG_ID, 16, ?, 7401, ?, ?, CURRENT_TIMESTAMP, ?, ?)",
             {row.action, row.team, row.person, row.posted ? QVariant(QDateTime::currentDateTime()) : QVariant(),
              row.action == 1 ? QVariant(QDateTime::currentDateTime().addDays(-1)) : QVariant()});
    const WarehouseRunOutcome next = run();
    ASSERT_TRUE(next.ran) << next.refusal.toStdString();
    EXPECT_EQ(statisticsSent(),
              (QStringList{"DELETE statistics/personmatch/matches/91/teams/81/persons/73/periods/REGULAR/0 ",
                           "DELETE statistics/personmatch/matches/91/teams/82/persons/72/periods/REGULAR/0 "}));
    EXPECT_EQ(count("Select count(*) from KBIDWHLOG where AreaID=16 and ID2=7202 and ID3=7301"), 0);
    EXPECT_EQ(pendingLines(), 0);
    const WarehouseRunOutcome after = run();
    EXPECT_FALSE(after.ran);
    EXPECT_EQ(after.refusal, WarehouseNoDataMessage);
}

// A basketball competition duplicated, as a new competition or over the row
// the new-competition wizard made (sent already): the next run gives the
// warehouse the copy before its pools, and nothing is left waiting.
TEST_F(WarehouseRunTest, ADuplicatedCompetitionReachesTheWarehouseWithItsPools)
{
    struct Case
    {
        const char *name;
        int wizardRow;   // 0: a new competition
    };
    const Case cases[] = {{"new competition", 0}, {"the wizard's row", 7150}};
    startPeer();
    addProfile();
    exec("Insert into Comp(Comp_ID, Name, Sport_ID, Recstatus) values (7101, 'Cup', 6, 1)");
    exec("Insert into CompGroups(CompID, GroupNo, GroupName) values (7101, 1, 'Pool A')");
    exec("Insert into Comp(Comp_ID, Name, Sport_ID, Recstatus) values (7150, 'New', 6, 1)");
    const WarehouseRunOutcome first = run();
    ASSERT_TRUE(first.ran) << first.refusal.toStdString();
    ASSERT_EQ(first.recordsLeft, 0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = requests().size();
        const int copy = competitions::DuplicateComp(conn(), 7101, {}, c.wizardRow);
        ASSERT_GT(copy, 0);
        const WarehouseRunOutcome outcome = run();
        ASSERT_TRUE(outcome.ran) << outcome.refusal.toStdString();
        EXPECT_EQ(outcome.recordsLeft, 0)
            << pennant::test::rowTexts(conn(), "Select * from KBIDWHLOG where Coalesce(ErrorDesc,'')<>''")
                   .join('\n')
                   .toStdString();
        const qint64 wh = value("Select KBIDWHID from KBIDWHLookup where AreaID=6 and ID1=?", {copy}).toLongLong();
        ASSERT_GT(wh, 0);
        QStringList sent;
        for (const QJsonObject &r : requests().mid(before))
            if (r["path"].toString().contains("competitions"))
                sent << r["method"].toString() + ' ' + r["path"].toString();
        const QString competition = c.wizardRow ? "PUT competitions/" + QString::number(wh)
                                                : QStringLiteral("POST leagues/L1/competitions");
        ASSERT_TRUE(sent.contains(competition)) << sent.join('\n').toStdString();
        const QString pools = "POST competitions/" + QString::number(wh) + "/pools";
        ASSERT_TRUE(sent.contains(pools)) << sent.join('\n').toStdString();
        if (!c.wizardRow) { // the pools wait for the competition's warehouse id
            EXPECT_LT(sent.indexOf(competition), sent.indexOf(pools));
        }
        EXPECT_FALSE(QFile::exists(QDir(scenario.path()).filePath("refused.jsonl")));
    }
}
