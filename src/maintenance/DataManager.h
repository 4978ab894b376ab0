#pragma once
// The Data Manager: choosing, adding, creating and removing data locations and
// launching one as the working database. This is the window's logic; the
// window (frmpnylaunch.h) shows it. Every question goes through the dialogs
// service. It is made of six parts, each with its own work: the server
// (connections, restore, ODBC data source), the location list (showing and
// selecting), the location editor (adding, editing, removing), the database
// creator (new databases), the launcher (launch, activation) and the program
// updater. Their work is kept in files named by what each does:
// LocationLaunch (server, list, launcher), LocationEditing, DatabaseCreation,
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

class DataManager;

// What the Data Manager reads when it shows (the settings and folders its
// parts go by).
struct DataManagerSettings {
    QString programFolder;
    QString dataFolder;
    QString organisationName;
    bool firstTimeRun = false;
    bool allowUpdates = true;
    bool checkForUpdates = true;
    bool odbcDriverInstalled = false;
};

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

// The location dialog's answer: the boxes as left, with accepted set on OK.
// A workstation path chosen with the browse button in edit mode is kept in
// chosenWorkStationPath even on cancel.
struct LocationDialogOutcome {
    bool accepted = false;
    LocationDetails details;
    QString chosenWorkStationPath;
};

// The first run's question for the name of the organisation's location.
// Refusal says why the name typed before was refused (the window shows it
// first, as an error); empty the first time. Without Ask only the refusal
// is shown: the attempts are used up.
struct LocationNameQuestion {
    QString caption;
    QString prompt;
    QString suggested;
    QString refusal;
    bool ask = true;
};

// A part of the Data Manager: it reaches the environment, the locations and
// the settings, and the other parts, through the Data Manager that owns it.
class DataManagerPart {
protected:
    explicit DataManagerPart(DataManager &manager) : dm_(manager) {}
    const DataManagerEnvironment &env() const;
    LocationState &state() const;
    DataManagerSettings &shared() const;
    DataManager &dm_;
};

// The database server as the Data Manager reaches it: connections to a
// location's database with the administrator's or the everyday credentials,
// the restore of a backup into a location, and the reports' ODBC data source
// kept on the selected location.
class DataManagerServer : DataManagerPart {
public:
    explicit DataManagerServer(DataManager &manager) : DataManagerPart(manager) {}
    ~DataManagerServer() { disconnect(); }
    DatabaseCredentials credentials(bool administrator) const;
    // The parameters of a connection to Database with those credentials,
    // one that cannot start the engine's automatic sweep
    // (maintenance::BeforeTidyConnectionParams): every attachment of the
    // Data Manager is made with them.
    db::ConnectionParams connectionParams(const QString &database, bool administrator) const;
    // Opens the Data Manager's own connection (closing one open before); a
    // failure is raised, named "connecting to database".
    void connect(const QString &database, bool administrator);
    void disconnect();
    // The connection connect() opened.
    db::Connection &connection() { return *connection_; }
    // A connection of its own to the selected location's database with the
    // administrator's credentials; nothing when no location is selected. A
    // failure to connect is raised, named "connecting to database".
    std::unique_ptr<db::Connection> administratorConnection();
    bool masterPasswordWanted();
    // Restores BackupFile into the location's database. False when the
    // environment's restore did not (it has said why); a failure of the
    // built-in restore is raised, naming the backup file.
    bool restoreBackupToLocation(const QString &backupFile, const PennantRec &rec);
    // A failure to write the data source is raised, named by what it keeps
    // from working; missing ODBC drivers are raised as a NamedFailure with no
    // work named (the window shows their words alone).
    void writeOdbcDataSource(const PennantRec &rec);
    // The running program: the environment's, else this process's file.
    QString programFile() const;

private:
    std::unique_ptr<db::Connection> connection_;
};

// The list of locations: reading it when the window shows, selecting one
// (which connects to learn its file), and what the window shows of it.
class LocationList : DataManagerPart {
public:
    explicit LocationList(DataManager &manager) : DataManagerPart(manager) {}
    int show();
    LocationView showLocation(int number);
    const LocationView &view() const { return view_; }
    QString caption() const;
    QString locationsLabel() const;
    QList<int> sortedNumbers() const;
    int numberForKey(QChar character) const;
    QString specstrapFolder() const;
    QString exploreFolder() const;
    QStringList networkMappings() const;
    // Selects the last location of the list; returns its number.
    int selectHighest();

private:
    LocationView view_;
};

// Adding, editing and removing locations, and the list published by the
// main workstation.
class LocationEditor : DataManagerPart {
public:
    explicit LocationEditor(DataManager &manager) : DataManagerPart(manager) {}
    void addExistingLocation();
    int addLocationRow(const QString &locationType, const QString &description, const QString &location,
                       const QString &username, const QString &password, const QString &server);
    void removeLocation();
    bool editLocationDetails(int mode, const QString &locationPath, const QString &workstationPath,
                             const std::function<bool(const PennantRec &)> &accept = {});
    void updateFromMainWorkstation(bool fromMenu);
    // Refuses a location to add whose database does not open: the refusal
    // (EPYCException) names the location, then gives the engine's message.
    void requireLocationOpens(const PennantRec &rec);
};

// New databases: a new location from the template, the first database of an
// installation, and the set-up of a new database.
class DatabaseCreator : DataManagerPart {
public:
    explicit DatabaseCreator(DataManager &manager) : DataManagerPart(manager) {}
    void makeNewLocation();
    bool createFirstDatabase(QString organisationName);
    void initialiseNewDatabase(const QString &organisationName, const QString &database = {},
                               const QString &shownAs = {});

private:
    bool copyTemplate(const QString &templateFile, const QString &target);
    QString organisationName() const;
};

// The launch of the selected location, the window's activation (the first
// run, the backup reminder) and the commands on the selected database.
class LocationLauncher : DataManagerPart {
public:
    explicit LocationLauncher(DataManager &manager) : DataManagerPart(manager) {}
    std::optional<DataManagerResult> launch();
    void activate();
    bool launchRequested() const { return launchRequested_; }
    void clearLaunchRequest() { launchRequested_ = false; }
    // The first database was made: the window launches it, and its
    // activation waits until then.
    void requestLaunch()
    {
        activationAttached_ = false;
        launchRequested_ = true;
    }
    bool firstRunDue() const;
    bool firstRunOffered() const { return firstRunOffered_; }
    void removeCustomReports();
    bool isDevelopmentCopy() const;

private:
    bool activationAttached_ = true;
    bool launchRequested_ = false;
    bool firstRunOffered_ = false;
};

// The update check, the program update and the updater started when the
// window closes.
class ProgramUpdater : DataManagerPart {
public:
    explicit ProgramUpdater(DataManager &manager) : DataManagerPart(manager) {}
    bool updateCheckWanted() const;
    bool updateCheckDue(const QString &name, int mode);
    void runUpdateCheck();
    void upgradeCommand();
    void closing();
    static bool StartUpdater(const QString &updaterPath, const QString &zipList, const QString &targetFolder,
                             const QString &title, const QString &picture);
    bool updatePending() const { return updatePending_; }
    QStringList updateZipList() const { return updateZipList_; }

private:
    bool updatePending_ = false;
    QStringList updateZipList_;
};

// The Data Manager: the environment, the locations and the settings its
// parts share, and the parts, each with its own work. What the window asks
// of it is answered by the part whose work it is.
class DataManager {
public:
    explicit DataManager(DataManagerEnvironment environment, LocationState &state = DataLocations());
    ~DataManager();

    const DataManagerEnvironment &environment() const { return env_; }
    LocationState &state() { return state_; }
    const LocationTable &table() const { return state_.table; }
    DataManagerSettings &settings() { return settings_; }

    DataManagerServer &server() { return server_; }
    LocationList &list() { return list_; }
    LocationEditor &editor() { return editor_; }
    DatabaseCreator &creator() { return creator_; }
    LocationLauncher &launcher() { return launcher_; }
    ProgramUpdater &updater() { return updater_; }

    // Showing: reads the settings, the data folder and the list, and selects
    // the remembered location (which connects to it). Returns its number.
    int show() { return list_.show(); }
    using LocationView = pennant::LocationView;
    // Selects location Number (0: none): connects to learn its file, keeps the
    // ODBC data source and the remembered selection up to date. The view is
    // that of the selected location even when this raises: a connection that
    // fails leaves the settings as they were; a later step that fails is
    // raised once the settings are written.
    LocationView showLocation(int number) { return list_.showLocation(number); }
    const LocationView &view() const { return list_.view(); }
    QString caption() const { return list_.caption(); }
    QString locationsLabel() const { return list_.locationsLabel(); }

    // Launch: the checks, then the hand-over. Nothing when stopped by an
    // answer; a refusal is raised (EPYCException) in the words the user
    // reads, and a database that cannot be reached raises its failure, named
    // by the step.
    std::optional<DataManagerResult> launch() { return launcher_.launch(); }

    // Activation of the window: the published list on a client workstation,
    // the first-run creation, or the backup reminder.
    void activate() { launcher_.activate(); }
    // Set when the first-run creation asks for the new database to be launched.
    bool launchRequested() const { return launcher_.launchRequested(); }
    void clearLaunchRequest() { launcher_.clearLaunchRequest(); }
    // The first-run creation is due in this showing (offered at activation).
    bool firstRunDue() const { return launcher_.firstRunDue(); }
    // The update check after the first showing: true when it should run
    // (never in a showing that offers the first database).
    bool updateCheckWanted() const { return updater_.updateCheckWanted(); }
    // Asks whether to check for updates when the check is due; Yes runs the
    // upgrade command, and either answer is recorded, so that the question
    // comes again only after "Update Check Days".
    void runUpdateCheck() { updater_.runUpdateCheck(); }

    // Commands. A refusal (a file that is no database, a folder that cannot
    // be made, a backup that did not restore) is raised as EPYCException in
    // the words the user reads; the window shows it.
    void addExistingLocation() { editor_.addExistingLocation(); }
    void makeNewLocation() { creator_.makeNewLocation(); }
    bool createFirstDatabase(QString organisationName) { return creator_.createFirstDatabase(std::move(organisationName)); }
    int addLocationRow(const QString &locationType, const QString &description, const QString &location,
                       const QString &username, const QString &password, const QString &server)
    {
        return editor_.addLocationRow(locationType, description, location, username, password, server);
    }
    // Sets up a new database (Database: a connection string; empty: the
    // selected location's) in one transaction: the start-up wizard due, the
    // client configuration's defaults, the organisation's name. A failure is
    // raised, named "setting up the new database <ShownAs>"; nothing is kept.
    void initialiseNewDatabase(const QString &organisationName, const QString &database = {},
                               const QString &shownAs = {})
    {
        creator_.initialiseNewDatabase(organisationName, database, shownAs);
    }
    void removeLocation() { editor_.removeLocation(); }
    // Runs the location dialog (mode 0 edit the current location, 1 add).
    // A location to add, or an edited one whose database, server, user,
    // password or connection changed, is stored only when Accept agrees
    // (default: its database opens); it raises why it does not (or returns
    // false: not stored, nothing said).
    // Mode 1 returns whether the location was added. A location that could
    // not be published is stored all the same; that failure is raised after.
    bool editLocationDetails(int mode, const QString &locationPath, const QString &workstationPath,
                             const std::function<bool(const PennantRec &)> &accept = {})
    {
        return editor_.editLocationDetails(mode, locationPath, workstationPath, accept);
    }
    void updateFromMainWorkstation(bool fromMenu) { editor_.updateFromMainWorkstation(fromMenu); }
    void upgradeCommand() { updater_.upgradeCommand(); }
    void removeCustomReports() { launcher_.removeCustomReports(); }
    bool masterPasswordWanted() { return server_.masterPasswordWanted(); }
    // A connection to the selected location's database with the
    // administrator's credentials (the upgrade log reads through it); nothing
    // when no location is selected. A failure to connect is raised.
    std::unique_ptr<db::Connection> administratorConnection() { return server_.administratorConnection(); }
    // The folder the upgrade log writes its bootstrap file into: the folder of
    // the database for a location without a server or on this computer, else
    // the program folder.
    QString specstrapFolder() const { return list_.specstrapFolder(); }
    // The folder "Explore Location" opens; empty: none.
    QString exploreFolder() const { return list_.exploreFolder(); }
    QStringList networkMappings() const { return list_.networkMappings(); }
    // Sorting: the numbers in the order of their descriptions (case ignored).
    QList<int> sortedNumbers() const { return list_.sortedNumbers(); }
    // The number of the first description beginning with Character.
    int numberForKey(QChar character) const { return list_.numberForKey(character); }

    // UpdateCheckDue: mode 0 records today, mode 1 checks.
    bool updateCheckDue(const QString &name, int mode) { return updater_.updateCheckDue(name, mode); }

    bool updatePending() const { return updater_.updatePending(); }
    QStringList updateZipList() const { return updater_.updateZipList(); }
    // Starts the updater when an update is pending (the window closing).
    void closing() { updater_.closing(); }
    static bool StartUpdater(const QString &updaterPath, const QString &zipList, const QString &targetFolder,
                             const QString &title, const QString &picture)
    {
        return ProgramUpdater::StartUpdater(updaterPath, zipList, targetFolder, title, picture);
    }

    QString programFolder() const { return settings_.programFolder; }
    QString dataFolder() const { return settings_.dataFolder; }
    bool firstTimeRun() const { return settings_.firstTimeRun; }
    bool allowUpdates() const { return settings_.allowUpdates; }
    bool isDevelopmentCopy() const { return launcher_.isDevelopmentCopy(); }

    // The location dialog: the window installs one that shows Tfrmdialog;
    // tests install their own. Receives the proposal; returns the boxes as
    // left, with accepted set on OK.
    using LocationDialogOutcome = pennant::LocationDialogOutcome;
    std::function<LocationDialogOutcome(const LocationDetails &)> locationDialog;

    // The questions the logic hands to the window (the window installs them,
    // InstallDataManagerQuestions; tests the window's or their own).
    // The first run's name: nothing when cancelled. Not installed: no first
    // database is offered.
    std::function<std::optional<QString>(const LocationNameQuestion &)> locationName;
    // The launch of data more recent than this program: true goes on. Not
    // installed: not launched.
    std::function<bool(const QString &question)> launchNewerData;

private:
    DataManagerEnvironment env_;
    LocationState &state_;
    DataManagerSettings settings_;
    // The server first: the parts may use its connection until they go.
    DataManagerServer server_{*this};
    LocationList list_{*this};
    LocationEditor editor_{*this};
    DatabaseCreator creator_{*this};
    LocationLauncher launcher_{*this};
    ProgramUpdater updater_{*this};
};

inline const DataManagerEnvironment &DataManagerPart::env() const { return dm_.environment(); }
inline LocationState &DataManagerPart::state() const { return dm_.state(); }
inline DataManagerSettings &DataManagerPart::shared() const { return dm_.settings(); }

} // namespace pennant
