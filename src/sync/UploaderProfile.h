#pragma once
// Uploader profiles: one row of KBYUPLOADERPROFILES names the kind of exchange
// with the online results service (the uploader type), the account and the
// options of that kind. Before anything runs the profile is loaded into the
// process-wide record of its kind; every exchange reads only those records.
//
//   int type = 0;                                   // the window's current uploader type
//   sync::CompetitionProfileSettings competition;   // filled for type 0
//   sync::ProfileLoad load = sync::ReadProfile(conn, 2, type, competition);
//   sync::SyncProfile().LastSync ...                // type 1 (and 5)
//
// Passwords (and the warehouse's API key) come from the workstation's secret
// store, named by database and profile (core/UploaderSecrets.h); a value still
// in the row moves there at the first load. Nothing else is written here:
// loading never purges anything (a database never synchronised gets its
// first-sync stamp in the record only; the synchronisation writes it).
//
// The status console (UploaderStatusSink) is what every exchange reports
// to: the uploader window implements it, tests record it.

#include <QDateTime>
#include <QList>
#include <QString>

namespace pennant::db {
class Connection;
class Transaction;
} // namespace pennant::db

namespace pennant::sync {

// Values of UPLOADERTYPE.
enum UploaderType : int {
    CompetitionUploader = 0,
    MembershipUploader = 1,
    OnlineResultsUploader = 2,
    TallyboardUploader = 3,
    PlaytraceUploader = 4,
    Tavrix3on3Uploader = 5,
    WarehouseUploader = 6,
};

// "Competition", "Membership", ..., "KBI Data Warehouse"; "Unknown" for any other value.
QString UploaderTypeName(int type);
// The window caption and status label of a type ("Competition Uploader" /
// "Competition Uploader Status"); empty for an unknown type.
QString UploaderCaption(int type);
QString UploaderStatusLabel(int type);
// The caption and label of a window that has loaded no profile yet.
inline const QString NoProfileCaption = QStringLiteral("Kestrelby Uploader");
inline const QString NoProfileStatusLabel = QStringLiteral("Kestrelby Upload / Generation Status");

// The status console of every exchange (the uploader window's grid). Lines
// are appended; column 1 of the last line may show a progress value.
class UploaderStatusSink {
public:
    virtual ~UploaderStatusSink() = default;
    // One line: across both columns when SpanColumns, with the status picture
    // when ShowIcon; RowHeight 0 is the default height.
    virtual void AddStatusLine(bool spanColumns, bool showIcon, const QString &text, int rowHeight = 0) = 0;
    // Column 1 of the last line: Percent 0..100 (-1: no progress drawn) and Text.
    virtual void SetLastLineProgress(int percent, const QString &text) { (void)percent; (void)text; }
    // The console's title (the status label).
    virtual void SetStatusTitle(const QString &text) { (void)text; }
    // Empties the console to one empty line.
    virtual void ClearStatus() {}
    // Lets pending window events run (painting, the Close button).
    virtual void ProcessEvents() {}
    // The user asked to stop the running work (Close answered Yes); a
    // transfer under way ends at once.
    virtual bool CancelRequested() const { return false; }
    // A failure of the running work, for the window to show in its error box
    // ("An error has occurred in <Where>"), in the order the work meets it.
    virtual void ShowFailure(const QString &message, const QString &where) { (void)message; (void)where; }
};

// The first day of the synchronisation history: 1 January 1900.
QDateTime NeverSynchronised();

// Type 2.
struct OLRProfileRecord {
    QString URL, UserName, Password;
    bool Scores = false, Players = false, Prompts = false, ImportLocked = false, RebuildStats = false;
    quint8 RebuildStatsOption = 0, RebuildLadderOption = 0;
};

// Types 3, 4 and 5.
struct PTXTYXProfileRecord {
    QString URL, UserName, Password;
    int DaysToUpload = 0;
    quint8 Kind = 0; // 0 Tallyboard, 1 Playtrace, 2 Tavrix 3on3
    QString SetupKey;
    QString LogFileName;
    bool UploadPictures = false;
    bool SettingsComplete = false; // URL, user name and password set (and the set-up key for kind 0)
    bool UploadFullData = false;
};

// Type 6.
struct KBIDWHProfileRecord {
    QString BaseURL, APIKey, LeagueID, LogFileName;
    QDateTime LastSyncTime;
    bool Prompts = false;
};

// Types 1 and 5 (the synchronisation sets Time and SyncLogFile itself).
struct SyncProfileRecord {
    QString UploaderAddress, UserName, Password, AttachFileName;
    QDateTime LastSync;
    bool Acknowledged = false;
    QString FirstSyncCode; // at most 14 characters
    int SyncNum = 0;
    QDateTime Time;
    QString SyncLogFile;
};

// The competition profile's settings (type 0), held by the uploader window.
struct CompetitionProfileSettings {
    QString Recipient, SenderAddress, SenderName, ListFileName, Subject, UserName, Password;
    bool UseMailClient = false; // SERVERTYPE is not 'S'
};

// The process-wide records (they outlive the uploader window).
OLRProfileRecord &OLRProfile();
PTXTYXProfileRecord &PTXTYXProfile();
KBIDWHProfileRecord &KBIDWHProfile();
SyncProfileRecord &SyncProfile();

// The service's fixed upload address (a competition profile without a
// recipient sends there), the machine setting "Kestrelby Upload Address"
// whose default is the address the start-up wizard presets.
QString ServiceUploadAddress();
// The name of a competition upload's list file.
inline const QString CompetitionListFileName = QStringLiteral("webdata.txt");

// The warehouse's base URL: "https://" or "http://", the host of the test or
// the live interface (machine settings, WarehouseHost), "/v1/" and the default
// sport's name in lower case.
QString OnlineApiBaseUrl(db::Transaction &tr, bool useTest, bool useHttps);

// The ids of the active profiles (ISACTIVE 'T'), in id order.
QList<int> ActiveUploaderProfiles(db::Connection &connection);

// What a load decided for the window.
struct ProfileLoad {
    bool Found = false;           // the profile has a row
    int UploaderType = 0;         // the type now current
    bool CredentialsMissing = false; // its password (type 6: API key) is not stored on this workstation
    bool ShowGenerate = true, ShowUpload = true, ShowSynchronise = false, ShowSyncHistory = true;
    QString Caption, StatusLabel; // empty: unchanged
};

// The buttons, caption and label of a window whose current type is Type
// (steps 4 and 5 of a load; also after a load that failed).
void ApplyTypeToLoad(int type, ProfileLoad &load);

// Loads ProfileID into the record of its type. CurrentType is the window's
// current uploader type: it becomes the row's type (a profile without a row
// keeps it and changes no record). Competition gets the type 0 settings.
// Database errors pass to the caller with CurrentType already set.
ProfileLoad ReadProfile(db::Connection &connection, int profileId, int &currentType,
                        CompetitionProfileSettings &competition);

// The membership part of a load (types 1 and 5): the SYNCLOG walk, IDCTRL's
// first-sync code and number, the profile's address, account and file name.
void LoadSyncProfile(db::Connection &connection, int profileId, SyncProfileRecord &record);
// The competition settings of a type 0 profile.
void LoadCompetitionProfile(db::Connection &connection, int profileId, CompetitionProfileSettings &settings);

} // namespace pennant::sync
