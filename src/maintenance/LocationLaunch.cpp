// The Data Manager: showing the list, selecting, connecting to and launching
// a location, its activation, and the commands on the selected database.

#include "maintenance/DataManager.h"
#include "maintenance/DataManagerSupport.h"

#include "maintenance/HeldFailure.h"
#include "maintenance/MachineSetup.h"
#include "maintenance/SchemaMaintenance.h"
#include "maintenance/Version.h"
#include "platform/db/DatabaseInfo.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"
#include "platform/dialogs/Dialogs.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace pennant {

using namespace datamanager;

namespace {

// Shared by connect() and administratorConnection(), so a database that cannot be opened is
// reported in the same words from both.
const QString ConnectingPlace = QStringLiteral("connecting to database");

// Only the date parts are compared, so a stored time of day does not hide the "nothing recorded"
// date; that date gives the text in none, and others are written day first.
QString dateLabel(const QDateTime &d, const QString &none)
{
    return d.date() == NoRecordedDate().date() ? none : d.date().toString(QStringLiteral("dd/MM/yyyy"));
}
} // namespace

// Returned by reference so that callers can write it as well as read it. It starts true, which
// sends the first activate() of the process into the start-up branch.
bool &StartUpFlag()
{
    static bool flag = true;
    return flag;
}

// Only the program folder is set here. The location table and the other machine settings are read
// by LocationList::show(), which has to run before a location can be selected or launched.
DataManager::DataManager(DataManagerEnvironment environment, LocationState &state)
    : env_(std::move(environment)), state_(state)
{
    settings_.programFolder = WithTrailingSeparator(settings::programFolder());
}

// The server's connection closes when the server goes, the last of the parts.
DataManager::~DataManager() = default;

// The environment can name another file to stand for the program; launch(), activate() and
// isDevelopmentCopy() all go by this answer and not by the running executable directly.
QString DataManagerServer::programFile() const
{
    return env().programFile.isEmpty() ? QCoreApplication::applicationFilePath() : env().programFile;
}

// Without a callback in the environment both names come back empty; restoreBackupToLocation() then
// falls back to its own default user name.
DatabaseCredentials DataManagerServer::credentials(bool administrator) const
{
    return env().databaseCredentials ? env().databaseCredentials(administrator) : DatabaseCredentials{};
}

db::ConnectionParams DataManagerServer::connectionParams(const QString &database, bool administrator) const
{
    // The Data Manager looks at and launches databases that the opening has
    // not tidied yet.
    const DatabaseCredentials c = credentials(administrator);
    return maintenance::BeforeTidyConnectionParams({database, c.user, c.password, QString()});
}

// Replaces the current connection, so at most one is held here. After a DbError the unopened
// connection is dropped before the failure is raised again under the connecting text, and
// connection_ is left null.
void DataManagerServer::connect(const QString &database, bool administrator)
{
    disconnect();
    connection_ = std::make_unique<db::Connection>();
    try {
        connection_->open(connectionParams(database, administrator));
    } catch (const db::DbError &e) {
        connection_.reset();
        throw NamedFailure(ConnectingPlace, e.message());
    }
}

// May be called with nothing connected. launch() depends on that: it disconnects before a compact,
// and its closing guard disconnects again on the way out.
void DataManagerServer::disconnect()
{
    if (connection_)
        connection_->close();
    connection_.reset();
}

// Showing ---------------------------------------------------------------------------------

int LocationList::show()
{
    shared().firstTimeRun = ReadSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1;
    shared().odbcDriverInstalled = IsOdbcDriverInstalled();
    LearnComputerIdentity();
    shared().allowUpdates = ReadSetting(QStringLiteral("Allow Updates"), 1, QStringLiteral("I"), true, ProductKey).toInt() > 0;
    // Has to follow the reading of allowUpdates: where updates are not allowed, checking is off
    // whatever its own setting says.
    shared().checkForUpdates =
        ReadSetting(QStringLiteral("Check for Updates"), true, QStringLiteral("B"), true, ProductKey).toBool() &&
        shared().allowUpdates;
    shared().programFolder = WithTrailingSeparator(settings::programFolder());
    shared().dataFolder = LoadDataFolder();
    LoadLocations(state().table);

    const int count = state().table.count();
    if (count == 0) {
        // Number 0 makes showLocation() build the empty view with the instruction to add a
        // location; nothing is connected and no setting is written.
        state().current = 0;
        showLocation(0);
        return 0;
    }
    bool ok = false;
    int n = GetSelectedLocation().toInt(&ok);
    // With 3 locations, a remembered 2 is kept and 4 passes this test to become 3 below, while 0,
    // 5 or text that is no number selects the first.
    if (!ok || n < 1 || n > count + 1)
        n = 1;
    if (n == count + 1) // the remembered location was the last one, since removed
        n = count;
    showLocation(n);
    return n;
}

QString LocationList::caption() const
{
    const QString programVersion =
        env().programVersion.isEmpty() ? QString::fromLatin1(version::ProgramVersion) : env().programVersion;
    return QStringLiteral("Data Manager") + QStringLiteral(" (") + QStringLiteral("Version") + QLatin1Char(' ') +
           programVersion + QLatin1Char(')');
}

QString LocationList::locationsLabel() const
{
    return QStringLiteral("Data Locations") + QStringLiteral(": ") + QString::number(state().table.count());
}

// Selects a location by its number, counted from 1, and fills the view from its record before
// trying the database. Any number outside the table clears the selection and returns the view for
// an empty list. A database that does not answer raises a failure, but by then state().current and
// view_ already describe the new location.
LocationView LocationList::showLocation(int number)
{
    LocationView v;
    // Nothing of the location selected before stays: its file would be taken
    // for this one's (its backups written over by this one's data).
    state().databaseFile.clear();
    if (number < 1 || number > state().table.count()) {
        v.instruction = QStringLiteral("Select File --> Add Location to add to list");
        state().current = 0;
        view_ = v;
        return v;
    }
    const PennantRec &r = state().table[number];
    v.instruction = QStringLiteral("Select your location and press the Launch button");
    state().current = number;
    v.checkRepairCaption = QStringLiteral("Check/Repair Database...");
    v.dataLocation = r.isServer() ? r.Location + QStringLiteral(" (") + QStringLiteral("Server") +
                                        QStringLiteral("- ") + r.Server + QLatin1Char(')')
                                  : r.Location + QStringLiteral(" (") + QStringLiteral("Local") + QLatin1Char(')');
    v.lastBackup = dateLabel(r.LastBackupDate, QStringLiteral("No recorded backup date"));
    v.lastVerification = dateLabel(r.LastVerifyDate, QStringLiteral("No recorded verification date"));
    v.backupLocation = r.BackupFile;
    v.launchEnabled = true;
    v.launchHint = QStringLiteral("Launch") + QLatin1Char(' ') + r.Description;
    // Stored before the connection is tried, so the details of the location remain available when
    // the rest of the method throws.
    view_ = v;
    // A failure to read the file's name or to write the ODBC data source does
    // not stop the selection: it is raised once the settings are written.
    maintenance::HeldFailure held;
    try {
        // The machine settings name the selected database only once it has
        // answered: a location that cannot be opened leaves them as they were.
        state().connectString = ConnectString(r);
        // Opened only to prove that the database answers and to read its file name; it is closed
        // again before the settings are written. A failure here skips all the writes below.
        dm_.server().connect(state().connectString, env().systemLogin);
        // Held, so that a server which will not tell its file name still gets its location
        // remembered; databaseFile then stays empty, as cleared above.
        held.run([&] {
            NamingFailures(QStringLiteral("reading the database file name"), [&] {
                state().databaseFile = db::databaseFileName(dm_.server().connection());
            });
        });
        dm_.server().disconnect();
        SetConnectString(state(), r);
        WriteDatabaseType(r.LocationType);
        held.run([&] { dm_.server().writeOdbcDataSource(r); });
        WriteLauncherValue(QStringLiteral("Selected"), QString::number(number));
    } catch (const EInOutError &e) {
        throw NamedFailure(QStringLiteral("saving the data location settings"), e.message());
    }
    // Comes after the "Selected" value is written, so a held failure reaches the caller although
    // the selection itself is complete.
    held.raise();
    return v;
}

// Launch --------------------------------------------------------------------------------------

std::optional<DataManagerResult> LocationLauncher::launch()
{
    const PennantRec *current = state().currentRec();
    if (state().table.count() == 0 || !current)
        return std::nullopt;
    // A copy, so the checks, the compact and the result all work on the same details even if the
    // table changes while a question is open.
    const PennantRec rec = *current;
    // Refusals are raised in the words the user reads; the window shows them.
    if (rec.LocationType.size() >= 2 && rec.LocationType.at(1) == QLatin1Char('P'))
        throw EPYCException(QStringLiteral("This is now an unsupported database type. Contact Kestrelby Support for "
                                           "help on how to upgrade this data if you still wish to run it."));
    // A server connection to this same computer does not count as remote, so it skips both the
    // network folder test and the engine version test.
    const bool remote = rec.ConnectionType == 1 && !IsLocalHost(rec.Server);
    if (remote && !IsMappedNetworkDrive(LocationProgramFolder(rec) + QFileInfo(dm_.server().programFile()).fileName()))
        throw EPYCException(QStringLiteral("This location is on a network drive and must be pointed to a network "
                                           "folder to launch from.\nPlease select the network folder by right "
                                           "clicking on the location and Edit Details."));
    state().connectString = ConnectString(rec);
    // A launch connects with the administrator's credentials, while showing a location follows
    // env().systemLogin.
    dm_.server().connect(state().connectString, true);

    // Closes the connection on every way out from here on, whether a return, a refusal or a failed
    // read. The caller therefore gets a result with names and folders but no open database.
    struct Disconnect {
        DataManagerServer *m;
        ~Disconnect() { m->disconnect(); }
    } closeAtEnd{&dm_.server()};

    if (remote && !IsSupportedFirebirdVersion(dm_.server().connection().serverVersion()))
        throw EPYCException(QStringLiteral("The server machine is not running the Firebird 2.1 or higher engine. "
                                           "Please launch the database from the server in order to allow the "
                                           "Firebird 2.1 upgrade to take place."));
    // What the launch decides on. A database that cannot tell them is not
    // launched: taken as 0, a failed read would pass for a very old database.
    int odsMajor = 0, odsMinor = 0, builtTo = 0, defaultSport = 0;
    NamingFailures(QStringLiteral("reading the version of the database"), [&] {
        const db::OdsVersion ods = db::odsVersion(dm_.server().connection());
        odsMajor = ods.major;
        odsMinor = ods.minor;
        // Both values are read in one read-only transaction; an exception from either query leaves
        // launch() under the name given above.
        db::readOnly(dm_.server().connection(), [&](db::Transaction &tr) {
            builtTo = db::scalarInt(tr, QStringLiteral("Select Built_to from VersionIB"));
            defaultSport = db::scalarInt(tr, QStringLiteral("Select Default_Sport from IDCtrl"));
        });
    });

    struct Edition {
        const char *client;
        int sport;
        const char *name;
    };
    // Each row ties a client to the sport its data should have. Client 0001 opening a database
    // with default sport 6 is asked about hockey, with 18 it is not asked, and a client outside
    // the three rows is never asked.
    for (const Edition &e : {Edition{"0003", 6, "basketball"}, Edition{"0001", 18, "hockey"},
                             Edition{"0002", 8, "rugby league"}}) {
        if (env().clientId == QLatin1String(e.client) && defaultSport != e.sport &&
            !dialogs().confirm(QStringLiteral("The default sport in this database is not %1, are you sure that wish to "
                                              "run the database with %2?")
                                   .arg(QLatin1String(e.name), env().applicationTitle),
                               Icon::Warning))
            return std::nullopt;
    }

    // The on-disk structure of engines before 2.1 (ODS 11.0 and older) needs
    // a compact; Firebird 3's own structure is ODS 12.0.
    const bool needsCompact =
        builtTo < version::CompactBelowBuild || odsMajor <= 10 || (odsMajor == 11 && odsMinor <= 0);
    // Tested before the update question, so nobody is offered a compact for data that is refused
    // anyway.
    if (builtTo < version::MinimumBuild)
        throw EPYCException(QStringLiteral("This database is from an older version which cannot be upgraded directly "
                                           "to version 7. Please contact Kestrelby support for assistance"));
    const QString scriptList = QDir(shared().programFolder).filePath(QStringLiteral("primerlistIB.cfg"));
    if (!QFileInfo(scriptList).isFile())
        throw EPYCException(QStringLiteral("You are missing the configuration file primerlistib.cfg from the Vudorer "
                                           "folder, please contact Kestrelby support for assistance"));
    // An unreadable list, or one whose last line has no number, gives level 0. Any built database
    // is then above it and leads to the newer-data question, not to an upgrade.
    const int latestBuild = ReadScriptListLevel(scriptList);
    // The window asks; unanswered, data this program may not run is not launched.
    if (latestBuild < builtTo &&
        !(dm_.launchNewerData &&
          dm_.launchNewerData(QStringLiteral("You appear to have data which is more recent than the version of %1. It "
                                             "is highly likely that this data will not run correctly.")
                                  .arg(env().applicationTitle) +
                              QLatin1Char('\n') + QStringLiteral("Do you wish to continue?"))))
        return std::nullopt;
    // Equal levels skip the whole block, so a database that is up to date launches without a
    // compact even where needsCompact is true.
    if (builtTo < latestBuild) {
        // The required compact offers no "No" button, so No can only come from the advisory
        // question, and it carries on without compacting.
        const Button answer =
            needsCompact
                ? dialogs().ask(QStringLiteral("To safeguard against upgrade problems, you must compact (back up and then "
                                               "restore) before the update is allowed to proceed.\nDo you wish to proceed "
                                               "now?"),
                                Button::Yes | Button::Cancel, Icon::Warning)
                : dialogs().ask(QStringLiteral("To safeguard against upgrade problems, it is advisable to compact (back up "
                                               "and then restore) before the update is allowed to proceed.\nDo you wish to "
                                               "do this?"),
                                Button::Yes | Button::No | Button::Cancel, Icon::Warning);
        if (answer == Button::Cancel)
            return std::nullopt;
        if (answer == Button::Yes) {
            // The compact backs up and restores the same database, so this connection must not be
            // holding it open meanwhile.
            dm_.server().disconnect();
            if (!env().compactDatabase)
                throw EPYCException(QStringLiteral("Compacting is not available in this installation, so the "
                                                   "database cannot be upgraded now."));
            // The compact runs in both cases, but its failure ends the launch only where it was
            // required; after an advisory one the launch goes on.
            if (!env().compactDatabase(rec) && needsCompact)
                return std::nullopt;
            // A compacted database that no longer opens makes connect() throw, which stops the
            // launch before any result is made.
            dm_.server().connect(state().connectString, true);
        }
    }

    DataManagerResult result;
    result.currentLocation = state().current;
    result.location = rec;
    result.connectString = state().connectString;
    // Read by showLocation() when the location was selected; empty if the server could not tell
    // the name then.
    result.databaseFile = state().databaseFile;
    result.autoLoginUser = rec.Username;
    result.autoLoginPassword = rec.Password;
    result.testMode = rec.TestData == QLatin1String("1");
    // A record without a stored path gets the default folder built from the kind and the
    // description. Either way the path ends in a separator and the folder is created if it is
    // absent.
    const auto folder = [](const QString &stored, const QString &kind, const QString &description) {
        QString f = WithTrailingSeparator(stored.isEmpty() ? DefaultLocationFolder(kind, description) : stored);
        QDir().mkpath(f);
        return f;
    };
    result.exportFolder = folder(rec.ExportPath, QStringLiteral("Exports"), rec.Description);
    result.importFolder = folder(rec.ImportPath, QStringLiteral("Imports"), rec.Description);
    result.updatePending = dm_.updater().updatePending();
    result.updateZipList = dm_.updater().updateZipList();
    return result;
}

// Activation -----------------------------------------------------------------------------------

void LocationLauncher::activate()
{
    if (!activationAttached_)
        return;
    shared().firstTimeRun = ReadSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1;
    shared().organisationName = ReadSetting(QStringLiteral("Install_Organisation"), QStringLiteral("My Organisation"),
                                    QStringLiteral("S"), true, ProductKey)
                            .toString();
    // The default above serves a missing setting; this serves one that is stored but blank.
    if (shared().organisationName.isEmpty())
        shared().organisationName = QStringLiteral("My Organisation");

    // A published location that does not answer does not hold up the rest
    // of the activation; its failure is raised at the end.
    maintenance::HeldFailure held;
    const int installation = settings::installationType();
    if (installation == 3 && IsMappedNetworkDrive(dm_.server().programFile()))
        held.run([&] { dm_.editor().updateFromMainWorkstation(false); });

    if (StartUpFlag()) {
        if (firstRunDue()) {
            // Set before the questions open, because they can bring a further activate() while
            // this one is still running, and firstRunDue() must by then say no.
            firstRunOffered_ = true;
            dm_.creator().createFirstDatabase(shared().organisationName);
        }
        held.raise();
        return;
    }
    // The reminder may open a window whose closing activates this one again; with the flag down,
    // that nested call does nothing.
    activationAttached_ = false;
    WriteSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey);
    // The reminder is about the database the program had open, which need not
    // be the location selected here (a database given with /db=).
    if (env().backupReminder && (!state().inUse.isEmpty() || state().currentRec())) {
        // The database in use comes first; the selected record serves only when none is recorded.
        // The test above guarantees that one of the two exists, so the pointer is not null here.
        const QString inUse = state().inUse.isEmpty() ? ConnectString(*state().currentRec()) : state().inUse;
        PennantRec rec = LocationOfConnectString(state().table, inUse);
        env().backupReminder(rec);
        // Only a number within the table is written back, so a database that is not in the list is
        // reminded about without altering any entry.
        if (rec.Number > 0 && rec.Number <= state().table.count())
            state().table[rec.Number] = rec; // with its backup recorded
        RefreshLocations(state().table);
    }
    StartUpFlag() = true;
    activationAttached_ = true;
    held.raise();
}

bool LocationLauncher::firstRunDue() const
{
    // A computer that holds databases offers its first database at the first
    // start after installation, and whenever it knows none at all. Offered
    // once per showing: the window becomes active again when the questions
    // close.
    const int installation = settings::installationType();
    const bool holdsDatabases = installation != 3;
    // With installation 1, a set first-run mark or an empty table is enough. With installation 3
    // the answer is no even for an empty table.
    return StartUpFlag() && !firstRunOffered_ && holdsDatabases &&
           ((shared().firstTimeRun && (installation == 1 || installation == 2)) || state().table.count() == 0);
}

// Works on the connect string left by the last selection or launch, not on a location passed in.
// The guard closes the connection even when the deletion fails.
void LocationLauncher::removeCustomReports()
{
    dm_.server().connect(state().connectString, true);
    struct Disconnect {
        DataManagerServer *m;
        ~Disconnect() { m->disconnect(); }
    } closeAtEnd{&dm_.server()};
    NamedAction(QStringLiteral("removing the custom reports"), dm_.server().connection(), [](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Delete From Reports where IsCustom='T'"));
    });
}

// True when the administrator's present credentials fail the test login, so a password has to be
// asked for. Without a test function nothing can be tried and none is asked for.
bool DataManagerServer::masterPasswordWanted()
{
    if (!env().testServerLogin)
        return false;
    const DatabaseCredentials c = credentials(true);
    return !env().testServerLogin(c.user, c.password, false);
}


// Opens a connection of its own that belongs to the caller and leaves connection_ alone, so
// connect() and disconnect() do not affect it. Null means that no location is selected; a database
// that does not open raises a failure instead.
std::unique_ptr<db::Connection> DataManagerServer::administratorConnection()
{
    if (!state().currentRec() || state().connectString.isEmpty())
        return nullptr;
    auto c = std::make_unique<db::Connection>();
    NamingFailures(ConnectingPlace, [&] { c->open(connectionParams(state().connectString, true)); });
    return c;
}

// A database on this computer uses the folder of its own file. For a remote server the path in
// Location belongs to another machine, so the program folder is used, as it is when nothing is
// selected.
QString LocationList::specstrapFolder() const
{
    const PennantRec *r = state().currentRec();
    if (r && (r->Server.isEmpty() || IsLocalHost(r->Server)))
        return WithTrailingSeparator(QFileInfo(r->Location).absolutePath());
    return shared().programFolder;
}

// For a server location only the workstation's path can be opened from here, and it is returned
// only if the folder exists. For a local one the database's folder is returned without that test.
QString LocationList::exploreFolder() const
{
    const PennantRec *r = state().currentRec();
    if (!r)
        return {};
    if (r->isServer()) {
        if (r->WorkStationPath.isEmpty())
            return {};
        const QString folder = QFileInfo(r->WorkStationPath).absolutePath();
        return QFileInfo(folder).isDir() ? folder : QString();
    }
    return r->Location.isEmpty() ? QString() : QFileInfo(r->Location).absolutePath();
}

QStringList LocationList::networkMappings() const
{
    QStringList list;
    ListNetworkDrives(list);
    return list;
}

bool LocationLauncher::isDevelopmentCopy() const
{
    // The marker must not be empty, since every path contains the empty string and each copy would
    // then count as a development copy.
    return !env().developmentMarker.isEmpty() && dm_.server().programFile().toLower().contains(env().developmentMarker.toLower());
}

QList<int> LocationList::sortedNumbers() const
{
    QList<int> numbers;
    for (int n = 1; n <= state().table.count(); ++n)
        numbers << n;
    // The table keeps its order and only the numbers are sorted, so they remain valid for
    // showLocation(). The stable sort leaves equal descriptions in table order. Beta, alpha, Bravo
    // gives 2, 1, 3.
    std::stable_sort(numbers.begin(), numbers.end(), [this](int a, int b) {
        return state().table[a].Description.compare(state().table[b].Description, Qt::CaseInsensitive) < 0;
    });
    return numbers;
}

// Takes the first match in displayed order, ignoring case: with Beta, alpha, Bravo the key "b"
// gives 1. As locations count from 1, 0 means no match.
int LocationList::numberForKey(QChar character) const
{
    for (int n : sortedNumbers())
        if (state().table[n].Description.startsWith(character, Qt::CaseInsensitive))
            return n;
    return 0;
}

} // namespace pennant
