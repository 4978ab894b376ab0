/*
 * Turns one row of KBYUploaderProfiles into the settings an exchange runs with. ReadProfile reads
 * the row, decides the window's buttons and texts from its type, fetches the credentials and then
 * fills the record that belongs to that type. Those records are function-local statics shared by
 * the whole process, except the competition settings, which the caller owns. The two file-local
 * loaders take the password as an argument; their public namesakes fetch it first, for callers
 * that need only that part of a load.
 */
#include "sync/UploaderProfile.h"

#include "core/DateHelpers.h"
#include "core/GlobalState.h"
#include "core/SqlHelpers.h"
#include "core/SystemConfiguration.h"
#include "core/UploaderSecrets.h"
#include "maintenance/SupportMail.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SettingsStore.h"
#include "sync/WarehouseApi.h"

#include <QDate>

namespace pennant::sync {

namespace {

struct TypeTexts {
    const char *name;
    const char *caption;
};

// Indexed directly by the uploader type, so the rows must stay in the order of the enum values 0
// to 6; a new type needs a row here and a wider range in knownType.
constexpr TypeTexts typeTexts[] = {
    {"Competition", "Competition Uploader"},
    {"Membership", "Member Synchronisation"},
    {"Online Results", "Online Results Synchronisation"},
    {"Tallyboard", "Tallyboard Synchronisation"},
    {"Playtrace", "Playtrace Synchronisation"},
    {"Tavrix 3on3", "Tavrix 3on3 Synchronisation"},
    {"KBI Data Warehouse", "KBI Data WareHouse Synchronisation"},
};

// Guards each index into typeTexts, because the type is read from a database column and may hold
// another number.
bool knownType(int type)
{
    return type >= CompetitionUploader && type <= WarehouseUploader;
}

// Hyphens instead of colons keep the stamp usable in a Windows file name; it tells log files apart
// down to the second.
QString stampNow()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy hh-mm-ss"));
}

} // namespace

QString UploaderTypeName(int type)
{
    return knownType(type) ? QString::fromLatin1(typeTexts[type].name) : QStringLiteral("Unknown");
}

QString UploaderCaption(int type)
{
    return knownType(type) ? QString::fromLatin1(typeTexts[type].caption) : QString();
}

// Tests the type itself, because appending to the empty caption of an unknown type would give a
// bare " Status".
QString UploaderStatusLabel(int type)
{
    return knownType(type) ? UploaderCaption(type) + QStringLiteral(" Status") : QString();
}

QDateTime NeverSynchronised()
{
    return QDateTime(QDate(1900, 1, 1), QTime(0, 0));
}

// Built at the first call and kept until the program ends. Callers get a reference to the one
// object, so a later load changes what every holder of the reference sees. The three accessors
// that follow work the same way.
OLRProfileRecord &OLRProfile()
{
    static OLRProfileRecord r;
    return r;
}

PTXTYXProfileRecord &PTXTYXProfile()
{
    static PTXTYXProfileRecord r;
    return r;
}

KBIDWHProfileRecord &KBIDWHProfile()
{
    static KBIDWHProfileRecord r;
    return r;
}

SyncProfileRecord &SyncProfile()
{
    static SyncProfileRecord r;
    return r;
}

QString ServiceUploadAddress()
{
    // Trimmed before the test below, so a setting that holds only spaces also falls back to the
    // default address.
    const QString stored = ReadSetting(QStringLiteral("Kestrelby Upload Address"), ResultsServiceUploadAddress,
                                       QStringLiteral("S"), true, LauncherKey)
                               .toString()
                               .trimmed();
    return stored.isEmpty() ? ResultsServiceUploadAddress : stored;
}

QString OnlineApiBaseUrl(db::Transaction &tr, bool useTest, bool useHttps)
{
    db::Query q(tr, QStringLiteral("Select s.Name from IDCtrl i join Sports s on s.ID=i.Default_Sport"));
    q.open();
    // Without a joined row the sport stays empty and the URL ends in "/v1/".
    const QString sport = q.eof() ? QString() : q.asString(0).trimmed().toLower();
    q.close();
    return (useHttps ? QStringLiteral("https://") : QStringLiteral("http://")) +
           WarehouseHost(useTest) + QStringLiteral("/v1/") + sport;
}

QList<int> ActiveUploaderProfiles(db::Connection &connection)
{
    return db::readOnly(connection, [](db::Transaction &tr) {
        return db::intColumn(tr, QStringLiteral("Select ProfileID From KBYUploaderProfiles Where ISActive = 'T' order by ProfileID"));
    });
}

// Sets every field except Found and CredentialsMissing, so it can run twice on the same load:
// ReadProfile calls it with the window's type and, once the row is found, again with the row's
// type.
void ApplyTypeToLoad(int type, ProfileLoad &load)
{
    load.UploaderType = type;
    load.ShowGenerate = type == CompetitionUploader;
    load.ShowUpload = type == CompetitionUploader;
    load.ShowSynchronise = type >= MembershipUploader && type <= WarehouseUploader;
    // Only the membership and online results profiles keep a history.
    load.ShowSyncHistory = !(type == CompetitionUploader || type == TallyboardUploader || type == PlaytraceUploader ||
                             type == Tavrix3on3Uploader || type == WarehouseUploader);
    load.Caption = UploaderCaption(type);
    load.StatusLabel = UploaderStatusLabel(type);
}

namespace {

// The password is handed in so that ReadProfile, which has already fetched the credentials, does
// not fetch them a second time.
void loadSyncProfile(db::Connection &connection, int profileId, SyncProfileRecord &record, const QString &password)
{
    db::readOnly(connection, [&](db::Transaction &tr) {
        struct LogRow {
            QDateTime time;
            bool ack;
        };
        QList<LogRow> log;
        {
            // The descending order matters: the code below takes the first entry as the newest and
            // walks back in time from there.
            db::Query q(tr, QStringLiteral("Select * from SyncLog\nwhere ProfileID=:PID\norder by SyncID DESC"));
            q.setParam(QStringLiteral("PID"), profileId);
            for (q.open(); !q.eof(); q.next())
                log.push_back({q.asDateTime(QStringLiteral("SYNCTIME")), VarIsTrue(q.asVariant(QStringLiteral("ACK")))});
        }
        {
            db::Query q(tr, QStringLiteral("Select FirstSyncCode, SyncNum from IDCtrl"));
            q.open();
            record.FirstSyncCode = q.eof() ? QString() : q.asString(0).trimmed().left(14);
            record.SyncNum = q.eof() ? 0 : q.asInt(1);
        }
        if (record.FirstSyncCode.isEmpty()) {
            // The stamp only: the purge of deleted rows belongs to the first
            // synchronisation when it starts, never to a load.
            db::Query q(tr, QStringLiteral("SELECT CAST('NOW' AS TIMESTAMP) from RDB$DATABASE"));
            // The database server's clock supplies the time; RDB$DATABASE is selected from because
            // it holds exactly one row.
            q.open();
            record.FirstSyncCode = UtcStampText(q.asDateTime(0)).left(14);
        }
        // These values stand when the log is empty.
        record.LastSync = NeverSynchronised();
        record.Acknowledged = false;
        if (!log.isEmpty()) {
            record.LastSync = log.first().time;
            record.Acknowledged = log.first().ack;
            // Acknowledged describes the newest entry only, while LastSync must be the time of an
            // acknowledged one. With entries 9 (no), 8 (no) and 7 (yes), LastSync becomes the time
            // of 7 and Acknowledged stays false. If no entry was acknowledged, LastSync stays at
            // 1900.
            if (!record.Acknowledged) {
                record.LastSync = NeverSynchronised();
                for (int i = 1; i < log.size(); ++i)
                    if (log.at(i).ack) {
                        record.LastSync = log.at(i).time;
                        break;
                    }
            }
        }
        {
            db::Query q(tr, QStringLiteral("Select AttachFileName, UploaderAddress, KBYUserName from KBYUploaderProfiles "
                                           "where ProfileID=:PID"));
            q.setParam(QStringLiteral("PID"), profileId);
            q.open();
            record.AttachFileName = q.eof() ? QString() : q.asString(0);
            record.UploaderAddress = q.eof() ? QString() : q.asString(1);
            record.UserName = q.eof() ? QString() : q.asString(2);
        }
    });
    record.Password = password;
}

void loadCompetitionProfile(db::Connection &connection, int profileId, CompetitionProfileSettings &settings,
                            const QString &password)
{
    db::readOnly(connection, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select UploaderAddress, SenderAddress, MessageSubject, KBYUserName, ServerType "
                                       "from KBYUploaderProfiles where ProfileID=:PID"));
        q.setParam(QStringLiteral("PID"), profileId);
        q.open();
        // A missing row is no error here: the texts become empty and the defaults below apply.
        const bool row = !q.eof();
        settings.Recipient = row ? q.asString(0).trimmed() : QString();
        if (settings.Recipient.isEmpty())
            settings.Recipient = ServiceUploadAddress();
        settings.SenderAddress = row ? q.asString(1).trimmed() : QString();
        settings.Subject = row ? q.asString(2) : QString();
        settings.UserName = row ? q.asString(3) : QString();
        // Only a stored "S" turns the mail client off; a missing row or another value leaves it
        // on.
        settings.UseMailClient = !(row && q.asString(4).trimmed() == QLatin1String("S"));
    });
    settings.SenderName = maintenance::InstalledOrganisationName();
    // The sender's address stands in when no organisation name is found, so the name is empty only
    // if the address is too.
    if (settings.SenderName.isEmpty())
        settings.SenderName = settings.SenderAddress;
    settings.ListFileName = CompetitionListFileName;
    settings.Password = password;
}

} // namespace

void LoadSyncProfile(db::Connection &connection, int profileId, SyncProfileRecord &record)
{
    loadSyncProfile(connection, profileId, record, ReadUploaderCredentials(connection, profileId, false).Password);
}

void LoadCompetitionProfile(db::Connection &connection, int profileId, CompetitionProfileSettings &settings)
{
    loadCompetitionProfile(connection, profileId, settings,
                           ReadUploaderCredentials(connection, profileId, false).Password);
}

// Works in three steps: read the row, switch to its type, fill the record of that type. Records of
// other types are not reset, so they keep what an earlier load left in them.
ProfileLoad ReadProfile(db::Connection &connection, int profileId, int &currentType,
                        CompetitionProfileSettings &competition)
{
    ProfileLoad load;
    // Done before the row is read, so that a profile without a row still returns the buttons and
    // texts of the current type.
    ApplyTypeToLoad(currentType, load);
    // Holds copies of the columns, so the query and its transaction are finished before the
    // credentials are read and the loaders below open transactions of their own.
    struct Row {
        int type = 0;
        QString address, user, mailServer;
        bool scores = false, players = false, prompts = false, importLocked = false, rebuildStats = false;
        int statsOption = 0, ladderOption = 0, days = 0;
        QDateTime lastSync;
    } row;
    db::readOnly(connection, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select * from KBYUploaderProfiles where ProfileID=:PID"));
        q.setParam(QStringLiteral("PID"), profileId);
        q.open();
        load.Found = !q.eof();
        if (load.Found) {
            row.type = q.asInt(QStringLiteral("UPLOADERTYPE"));
            row.address = q.asString(QStringLiteral("UPLOADERADDRESS"));
            row.user = q.asString(QStringLiteral("KBYUSERNAME"));
            row.mailServer = q.asString(QStringLiteral("MAILSERVER"));
            row.scores = VarIsTrue(q.asVariant(QStringLiteral("SCORES")));
            row.players = VarIsTrue(q.asVariant(QStringLiteral("PLAYERS")));
            row.prompts = VarIsTrue(q.asVariant(QStringLiteral("PROMPTS")));
            row.importLocked = VarIsTrue(q.asVariant(QStringLiteral("IMPORTLOCKED")));
            row.rebuildStats = VarIsTrue(q.asVariant(QStringLiteral("REBUILDSTATS")));
            row.statsOption = q.asInt(QStringLiteral("REBUILDSTATSOPTION"));
            row.ladderOption = q.asInt(QStringLiteral("REBUILDLADDEROPTION"));
            row.days = q.asInt(QStringLiteral("DAYSTOUPLOAD"));
            row.lastSync = q.asDateTime(QStringLiteral("LASTSYNCTIME"));
        }
    });
    if (!load.Found)
        return load;
    // Set before the steps that can still fail, so after an exception the caller's type already
    // matches the row.
    currentType = row.type;
    ApplyTypeToLoad(row.type, load);

    const TUploaderCredentials credentials = ReadUploaderCredentials(connection, profileId, row.type == WarehouseUploader);
    // A warehouse profile is judged by its API key, the others by their password.
    load.CredentialsMissing = row.type == WarehouseUploader ? credentials.ApiKeyMissing : credentials.PasswordMissing;
    const QString exportFolder = Globals().ExportFolder;
    // Some columns change their meaning with the type. MAILSERVER holds the set-up key for types 3
    // to 5 and the league id for type 6; PLAYERS switches picture upload for types 3 to 5;
    // IMPORTLOCKED means full data there, but the live host for type 6.
    switch (row.type) {
    case CompetitionUploader:
        loadCompetitionProfile(connection, profileId, competition, credentials.Password);
        break;
    case MembershipUploader:
        loadSyncProfile(connection, profileId, SyncProfile(), credentials.Password);
        break;
    case OnlineResultsUploader: {
        OLRProfileRecord &r = OLRProfile();
        r.URL = row.address;
        r.UserName = row.user;
        r.Password = credentials.Password;
        r.Scores = row.scores;
        r.Players = row.players;
        r.Prompts = row.prompts;
        r.ImportLocked = row.importLocked;
        r.RebuildStats = row.rebuildStats;
        r.RebuildStatsOption = quint8(row.statsOption);
        r.RebuildLadderOption = quint8(row.ladderOption);
        break;
    }
    case TallyboardUploader:
    case PlaytraceUploader:
    case Tavrix3on3Uploader: {
        PTXTYXProfileRecord &r = PTXTYXProfile();
        r.URL = row.address;
        r.UserName = row.user;
        r.Password = credentials.Password;
        r.DaysToUpload = row.days;
        // Types 3, 4 and 5 become kinds 0, 1 and 2; for Tavrix 3on3 that is 5 - 3 = 2.
        r.Kind = quint8(row.type - TallyboardUploader);
        r.SetupKey = row.mailServer;
        // Only kind 0 gets a stamped log name that differs between loads; the other two keep one
        // fixed path. The folder is joined without a separator, so ExportFolder has to end with
        // one.
        if (r.Kind == 0)
            r.LogFileName = exportFolder + QStringLiteral("TallyboardLog ") + stampNow() + QStringLiteral(".txt");
        else if (r.Kind == 1)
            r.LogFileName = exportFolder + QStringLiteral("PlaytraceLog.txt");
        else
            r.LogFileName = exportFolder + QStringLiteral("Tavrix3on3Log.txt");
        r.UploadPictures = row.players;
        r.SettingsComplete = !r.URL.isEmpty() && !r.UserName.isEmpty() && !r.Password.isEmpty() &&
                             (r.Kind != 0 || !r.SetupKey.isEmpty());
        r.UploadFullData = row.importLocked;
        // Type 5 needs the synchronisation state as well, and this overwrites whatever a
        // membership load left in the shared record.
        if (row.type == Tavrix3on3Uploader)
            loadSyncProfile(connection, profileId, SyncProfile(), credentials.Password);
        break;
    }
    case WarehouseUploader: {
        KBIDWHProfileRecord &r = KBIDWHProfile();
        r.BaseURL = db::readOnly(connection, [&](db::Transaction &tr) {
            // The test host is used unless IMPORTLOCKED is set, hence the negation; REBUILDSTATS
            // selects https.
            return OnlineApiBaseUrl(tr, !row.importLocked, row.rebuildStats);
        });
        r.APIKey = credentials.ApiKey;
        r.LeagueID = row.mailServer;
        r.LogFileName = exportFolder + QStringLiteral("KBIDWHSyncLog ") + stampNow() + QStringLiteral(".txt");
        r.LastSyncTime = row.lastSync;
        r.Prompts = row.prompts;
        break;
    }
    default:
        // An unknown type fills no record, although currentType and the load already carry it.
        break;
    }
    return load;
}

} // namespace pennant::sync
