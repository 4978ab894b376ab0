#pragma once
// The Data Manager: choosing, adding, creating and removing data locations and
// launching one as the working database. This is the window's logic; the
// window (frmpnylaunch.h) shows it. Every question goes through the dialogs
// service. Its work is kept in files named by what each part does:
// LocationLaunch (showing, selecting, launching), LocationEditing (adding,
// editing, removing locations), DatabaseCreation (new databases),
// LocationRestore, OdbcDataSource and ProgramUpdates.
//
// Hand-over to the opening of the working database
// ------------------------------------------------
// RunDataManager (DataManagerLaunch.h) shows the window modally and returns a
// DataManagerResult when a location was launched, nothing when the user left
// the window any other way (the program then ends). The result carries:
//   currentLocation   the launched location's number (also DataLocations().current)
//   location          its record
//   connectString     the database name to open: a path for the embedded
//                     engine, "host:path" or "host/port:path" for a server
//                     (also DataLocations().connectString)
//   databaseFile      the file as the server reported it when the location was
//                     selected (empty when that connection failed)
//   autoLoginUser, autoLoginPassword
//                     the program login stored with the location; both empty
//                     means no automatic sign-in
//   testMode          the location holds test data
//   exportFolder, importFolder
//                     the location's folders, with a trailing separator, made
//                     when missing
//   updatePending, updateZipList
//                     a program update waits for the updater (the window has
//                     started it; the program is to end)
// The launch checked that the database opens with the administrator's
// credentials and can be used by this program; its connection is closed again
// (the opening connects with its own credentials).

#include "maintenance/DatabaseCreation.h"
#include "maintenance/DataLocations.h"
#include "maintenance/LocationDetails.h"
#include "maintenance/ProgramUpdates.h"
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace pennant {

// What the Data Manager takes from the rest of the program. Commands of other
// windows are optional: a menu item whose command is not given is hidden.
struct DataManagerEnvironment {
    QString applicationTitle = QStringLiteral("Pennantry");
    QString programVersion;   // empty: the version the program was built as
    QString programFile;      // the running program; empty: this process's file
    QString clientId;
    bool systemLogin = false; // "/login=system": connect as administrator when showing
    int defaultSportId = 0;
    std::optional<NewDatabaseDefaults> clientDefaults;
    QString odbcDataSourceName; // empty: no ODBC data source is kept up to date
    QString odbcDriverFile;
    QString dataManagerLogo;    // picture of the header, when configured
    QString updaterPicture;     // wait-window picture for the updater; empty: "None"
    QString supportWebsite = QStringLiteral("https://support.kestrelby.com/hc/en-us/sections/data-manager");
    QString developmentMarker = QStringLiteral("devbuild"); // "Remove Custom Reports" only in such a path
    QString credentialsFileName = QStringLiteral("pennantry.ini"); // the administrator credentials file

    // The database credentials (administrator or everyday user). Missing: the
    // engine's defaults (enough for the embedded engine).
    std::function<DatabaseCredentials(bool administrator)> databaseCredentials;
    // Tests a server login (the "Change Master Password" check).
    std::function<bool(const QString &user, const QString &password, bool showError)> testServerLogin;

    std::function<void(PennantRec &location)> backupReminder;
    std::function<bool(const QString &backupFile, const PennantRec &location)> restoreBackup;
    std::function<bool(const PennantRec &location)> compactDatabase;
    std::function<void()> backupRestoreCompact, checkRepair, zipAndEmail, versionCheck;
    // The program update; empty: none (the Data Manager window gives the
    // update download from the update site).
    std::function<UpdateOutcome(const UpgradeRequest &)> upgradeNow;
    std::function<void(const QString &specstrapFolder)> viewUpgradeLog;
    std::function<bool()> workstationSettings;
    std::function<void()> about, systemInfo, licenceAgreement, showActiveForms, releaseNotes, offerReleaseNotes,
        updateStatusBar, languageChanged;
    std::function<bool()> chooseLanguage;
};

struct DataManagerResult {
    int currentLocation = 0;
    PennantRec location;
    QString connectString;
    QString databaseFile;
    QString autoLoginUser;
    QString autoLoginPassword;
    bool testMode = false;
    QString exportFolder;
    QString importFolder;
    bool updatePending = false;
    QStringList updateZipList;
};

// StartUpFlag: set when the program starts and by the Data Manager after its
// backup reminder; cleared by the opening after a database was opened.
bool &StartUpFlag();

class DataManager {
public:
    explicit DataManager(DataManagerEnvironment environment, LocationState &state = DataLocations());
    ~DataManager();

    const DataManagerEnvironment &environment() const { return env_; }
    LocationState &state() { return state_; }
    const LocationTable &table() const { return state_.table; }

    // Showing: reads the settings, the data folder and the list, and selects
    // the remembered location (which connects to it). Returns its number.
    int show();
    // What the window shows of the selected location.
    struct LocationView {
        bool launchEnabled = false;
        QString instruction;
        QString dataLocation = QStringLiteral("Unknown");
        QString backupLocation = QStringLiteral("Unknown");
        QString lastBackup = QStringLiteral("Unknown");
        QString lastVerification = QStringLiteral("Unknown");
        QString launchHint;
        QString checkRepairCaption = QStringLiteral("Check/Repair Tables...");
    };
    // Selects location Number (0: none): connects to learn its file, keeps the
    // ODBC data source and the remembered selection up to date.
    LocationView showLocation(int number);
    const LocationView &view() const { return view_; }
    QString caption() const;
    QString locationsLabel() const;

    // Launch: the checks, then the hand-over. Nothing when refused or stopped
    // (the reason was shown).
    std::optional<DataManagerResult> launch();

    // Activation of the window: the published list on a client workstation,
    // the first-run creation, or the backup reminder.
    void activate();
    // Set when the first-run creation asks for the new database to be launched.
    bool launchRequested() const { return launchRequested_; }
    void clearLaunchRequest() { launchRequested_ = false; }
    // The first-run creation is due in this showing (offered at activation).
    bool firstRunDue() const;
    // The update check after the first showing: true when it should run
    // (never in a showing that offers the first database).
    bool updateCheckWanted() const;
    // Asks whether to check for updates when the check is due; Yes runs the
    // upgrade command, and either answer is recorded, so that the question
    // comes again only after "Update Check Days".
    void runUpdateCheck();

    // Commands.
    void addExistingLocation();
    void makeNewLocation();
    bool createFirstDatabase(QString organisationName);
    int addLocationRow(const QString &locationType, const QString &description, const QString &location,
                       const QString &username, const QString &password, const QString &server);
    // Sets up a new database (Database: a connection string; empty: the
    // selected location's) in one transaction: the start-up wizard due, the
    // client configuration's defaults, the organisation's name. False when
    // it could not (shown in an error box, naming ShownAs); nothing is kept.
    bool initialiseNewDatabase(const QString &organisationName, const QString &database = {},
                               const QString &shownAs = {});
    void removeLocation();
    // Runs the location dialog (mode 0 edit the current location, 1 add).
    // A location to add, or an edited one whose database, server, user,
    // password or connection changed, is stored only when Accept agrees
    // (default: its database opens); it returns false after showing why.
    // Mode 1 returns whether the location was added.
    bool editLocationDetails(int mode, const QString &locationPath, const QString &workstationPath,
                             const std::function<bool(const PennantRec &)> &accept = {});
    void updateFromMainWorkstation(bool fromMenu);
    void upgradeCommand();
    void removeCustomReports();
    bool masterPasswordWanted();
    // A connection to the selected location's database with the
    // administrator's credentials (the upgrade log reads through it); nothing
    // when no location is selected or the connection failed (its error was
    // shown).
    std::unique_ptr<db::Connection> administratorConnection();
    // The folder the upgrade log writes its bootstrap file into: the folder of
    // the database for a location without a server or on this computer, else
    // the program folder.
    QString specstrapFolder() const;
    // The folder "Explore Location" opens; empty: none.
    QString exploreFolder() const;
    QStringList networkMappings() const;
    // Sorting: the numbers in the order of their descriptions (case ignored).
    QList<int> sortedNumbers() const;
    // The number of the first description beginning with Character.
    int numberForKey(QChar character) const;

    // UpdateCheckDue: mode 0 records today, mode 1 checks.
    bool updateCheckDue(const QString &name, int mode);

    bool updatePending() const { return updatePending_; }
    QStringList updateZipList() const { return updateZipList_; }
    // Starts the updater when an update is pending (the window closing).
    void closing();
    static bool StartUpdater(const QString &updaterPath, const QString &zipList, const QString &targetFolder,
                             const QString &title, const QString &picture);

    QString programFolder() const { return programFolder_; }
    QString dataFolder() const { return dataFolder_; }
    bool firstTimeRun() const { return firstTimeRun_; }
    bool allowUpdates() const { return allowUpdates_; }
    bool isDevelopmentCopy() const;

    // The location dialog: the window installs one that shows Tfrmdialog;
    // tests install their own. Receives the proposal; returns the boxes as
    // left, with accepted set on OK. A workstation path chosen with the browse
    // button in edit mode is kept in chosenWorkStationPath even on cancel.
    struct LocationDialogOutcome {
        bool accepted = false;
        LocationDetails details;
        QString chosenWorkStationPath;
    };
    std::function<LocationDialogOutcome(const LocationDetails &)> locationDialog;

private:
    DatabaseCredentials credentials(bool administrator) const;
    // The parameters of a connection to Database with those credentials.
    db::ConnectionParams connectionParams(const QString &database, bool administrator) const;
    bool connect(const QString &database, bool administrator, bool showError);
    void disconnect();
    void writeOdbcDataSource(const PennantRec &rec);
    bool restoreBackupToLocation(const QString &backupFile, const PennantRec &rec);
    int selectHighest();
    QString programFile() const;
    QString organisationName() const;
    // Whether the database of a location to add opens; when not, an error
    // box names the location, then gives the engine's message.
    bool locationOpens(const PennantRec &rec);
    bool copyTemplate(const QString &templateFile, const QString &target);

    DataManagerEnvironment env_;
    LocationState &state_;
    std::unique_ptr<db::Connection> connection_;
    LocationView view_;
    QString programFolder_;
    QString dataFolder_;
    QString organisationName_;
    bool firstTimeRun_ = false;
    bool allowUpdates_ = true;
    bool checkForUpdates_ = true;
    bool odbcDriverInstalled_ = false;
    bool activationAttached_ = true;
    bool launchRequested_ = false;
    bool firstRunOffered_ = false;
    bool updatePending_ = false;
    QStringList updateZipList_;
};

} // namespace pennant
