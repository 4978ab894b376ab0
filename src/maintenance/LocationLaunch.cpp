#include "maintenance/DataManager.h"

#include "maintenance/MachineSetup.h"
#include "maintenance/PublishedLocations.h"
#include "maintenance/Version.h"
#include "maintenance/ZipBackup.h"
#include "platform/archive/InstallTransaction.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Services.h"
#include "platform/db/Transaction.h"
#include "platform/machine/MachineServices.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"
#include "platform/sys/Process.h"
#include "platform/dialogs/Dialogs.h"
#include "core/ErrorBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include "platform/sys/TypedDates.h"

namespace pennant {

using ui::Button;
using ui::Icon;
using ui::dialogs;

namespace {

const QString ConnectingPlace = QStringLiteral("connecting to database");

void errorBox(const QString &text)
{
    dialogs().message(text, Icon::Error);
}

QString withExtension(const QString &file, const QString &extension)
{
    const QFileInfo fi(file);
    return QDir(fi.path()).filePath(fi.completeBaseName() + extension);
}

QString dateLabel(const QDateTime &d, const QString &none)
{
    return d.date() == NoRecordedDate().date() ? none : d.date().toString(QStringLiteral("dd/MM/yyyy"));
}

// Texts the user types into a folder name lose these characters.
QString cleanFolderName(QString text)
{
    for (const QChar c : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char('&'), QLatin1Char('.')})
        text.remove(c);
    return text;
}

} // namespace

bool &StartUpFlag()
{
    static bool flag = true;
    return flag;
}

QString TemplateDatabase(bool allowGdb)
{
    const QDir program(settings::programFolder());
    if (QFileInfo(program.filePath(QStringLiteral("pennant.fdb"))).isFile())
        return program.filePath(QStringLiteral("pennant.fdb"));
    if (allowGdb && QFileInfo(program.filePath(QStringLiteral("pennant.gdb"))).isFile())
        return program.filePath(QStringLiteral("pennant.gdb"));
    return {};
}

QString CopyFileWhole(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            out.cancelWriting();
            return in.errorString();
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            out.cancelWriting();
            return out.errorString();
        }
    }
    if (!out.commit())
        return out.errorString();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    return {};
}

DataManager::DataManager(DataManagerEnvironment environment, LocationState &state)
    : env_(std::move(environment)), state_(state)
{
    programFolder_ = WithTrailingSeparator(settings::programFolder());
}

DataManager::~DataManager()
{
    disconnect();
}

QString DataManager::programFile() const
{
    return env_.programFile.isEmpty() ? QCoreApplication::applicationFilePath() : env_.programFile;
}

DatabaseCredentials DataManager::credentials(bool administrator) const
{
    return env_.databaseCredentials ? env_.databaseCredentials(administrator) : DatabaseCredentials{};
}

bool DataManager::connect(const QString &database, bool administrator, bool showError)
{
    disconnect();
    connection_ = std::make_unique<db::Connection>();
    const DatabaseCredentials c = credentials(administrator);
    db::ConnectionParams p;
    p.database = database;
    p.user = c.user;
    p.password = c.password;
    try {
        connection_->open(p);
        return true;
    } catch (const db::DbError &e) {
        connection_.reset();
        if (showError)
            ShowErrorMessage(e.message(), ConnectingPlace);
        return false;
    }
}

void DataManager::disconnect()
{
    if (connection_)
        connection_->close();
    connection_.reset();
}

namespace {
// The first column of the first row; nothing on any failure or without a row.
std::optional<QVariant> sqlValue(db::Connection &c, const QString &sql)
{
    try {
        db::Transaction tr(c, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        q.open();
        std::optional<QVariant> v;
        if (!q.eof())
            v = q.asVariant(0);
        tr.commit();
        return v;
    } catch (const db::DbError &) {
        return std::nullopt;
    }
}

bool execSql(db::Connection &c, const QString &sql, const QVariantList &params, QString *error)
{
    try {
        db::Transaction tr(c);
        db::Query q(tr, sql);
        q.setParams(params);
        q.execute();
        tr.commit();
        return true;
    } catch (const db::DbError &e) {
        if (error)
            *error = e.message();
        return false;
    }
}
} // namespace

// Showing ---------------------------------------------------------------------------------

int DataManager::show()
{
    firstTimeRun_ = ReadSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1;
    odbcDriverInstalled_ = IsOdbcDriverInstalled();
    LearnComputerIdentity();
    allowUpdates_ = ReadSetting(QStringLiteral("Allow Updates"), 1, QStringLiteral("I"), true, ProductKey).toInt() > 0;
    checkForUpdates_ =
        ReadSetting(QStringLiteral("Check for Updates"), true, QStringLiteral("B"), true, ProductKey).toBool() &&
        allowUpdates_;
    programFolder_ = WithTrailingSeparator(settings::programFolder());
    dataFolder_ = LoadDataFolder();
    LoadLocations(state_.table);

    const int count = state_.table.count();
    if (count == 0) {
        state_.current = 0;
        showLocation(0);
        return 0;
    }
    bool ok = false;
    int n = GetSelectedLocation().toInt(&ok);
    if (!ok || n < 1 || n > count + 1)
        n = 1;
    if (n == count + 1) // the remembered location was the last one, since removed
        n = count;
    showLocation(n);
    return n;
}

QString DataManager::caption() const
{
    const QString programVersion =
        env_.programVersion.isEmpty() ? QString::fromLatin1(version::ProgramVersion) : env_.programVersion;
    return QStringLiteral("Data Manager") + QStringLiteral(" (") + QStringLiteral("Version") + QLatin1Char(' ') +
           programVersion + QLatin1Char(')');
}

QString DataManager::locationsLabel() const
{
    return QStringLiteral("Data Locations") + QStringLiteral(": ") + QString::number(state_.table.count());
}

DataManager::LocationView DataManager::showLocation(int number)
{
    LocationView v;
    if (number < 1 || number > state_.table.count()) {
        v.instruction = QStringLiteral("Select File --> Add Location to add to list");
        state_.current = 0;
        view_ = v;
        return v;
    }
    const PennantRec &r = state_.table[number];
    v.instruction = QStringLiteral("Select your location and press the Launch button");
    state_.current = number;
    v.checkRepairCaption = QStringLiteral("Check/Repair Database...");
    v.dataLocation = r.isServer() ? r.Location + QStringLiteral(" (") + QStringLiteral("Server") +
                                        QStringLiteral("- ") + r.Server + QLatin1Char(')')
                                  : r.Location + QStringLiteral(" (") + QStringLiteral("Local") + QLatin1Char(')');
    v.lastBackup = dateLabel(r.LastBackupDate, QStringLiteral("No recorded backup date"));
    v.lastVerification = dateLabel(r.LastVerifyDate, QStringLiteral("No recorded verification date"));
    v.backupLocation = r.BackupFile;
    v.launchEnabled = true;
    v.launchHint = QStringLiteral("Launch") + QLatin1Char(' ') + r.Description;
    view_ = v;
    try {
        // The machine settings name the selected database only once it has
        // answered: a location that cannot be opened leaves them as they were.
        state_.connectString = ConnectString(r);
        if (connect(state_.connectString, env_.systemLogin, true)) {
            if (const auto file = sqlValue(*connection_, QStringLiteral("select mon$database_name from mon$database")))
                state_.databaseFile = file->toString().trimmed();
            disconnect();
            SetConnectString(state_, r);
            WriteDatabaseType(r.LocationType);
            writeOdbcDataSource(r);
            WriteLauncherValue(QStringLiteral("Selected"), QString::number(number));
        }
    } catch (const EInOutError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("saving the data location settings"));
    }
    return v;
}

void DataManager::writeOdbcDataSource(const PennantRec &rec)
{
    if (env_.odbcDataSourceName.isEmpty())
        return;
    const DatabaseCredentials c = credentials(env_.systemLogin);
    if (!odbcDriverInstalled_ || env_.odbcDriverFile.isEmpty()) {
        errorBox(QStringLiteral("The Gemini ODBC drivers are not installed, you will not be able to access reports.\n"
                                "Please contact Kestrelby support for assistance."));
        return;
    }
    const bool server = rec.ConnectionType == 1;
    sys::OdbcDataSource ds{env_.odbcDataSourceName, OdbcDriverName,
                           {{QStringLiteral("Database"), state_.databaseFile},
                            {QStringLiteral("Server"), server ? rec.Server : QString()},
                            {QStringLiteral("Protocol"), server ? QStringLiteral("2") : QStringLiteral("1")},
                            {QStringLiteral("Driver"), env_.odbcDriverFile},
                            {QStringLiteral("Options"), QStringLiteral("256")},
                            {QStringLiteral("Threading"), QStringLiteral("2")},
                            {QStringLiteral("Password"), c.password},
                            {QStringLiteral("UID"), c.user},
                            {QStringLiteral("Dialect"), QStringLiteral("3")},
                            {QStringLiteral("Version"), QStringLiteral("6")},
                            {QStringLiteral("ReadOnly"), QStringLiteral("0")},
                            {QStringLiteral("CharacterSet"), QStringLiteral("NONE")},
                            {QStringLiteral("Role"), QString()},
                            {QStringLiteral("Vendor"), QString()}}};
    const sys::MachineActionResult r = sys::machineServices().writeOdbcDataSource(ds);
    if (!r.done)
        ShowErrorMessage(r.message,
                         QStringLiteral("updating the ODBC driver information in the registry. You may not have "
                                        "sufficient user rights to update this information. Reports and the upload to "
                                        "web function may not work until this has been remedied"));
}

// Launch --------------------------------------------------------------------------------------

std::optional<DataManagerResult> DataManager::launch()
{
    const PennantRec *current = state_.currentRec();
    if (state_.table.count() == 0 || !current)
        return std::nullopt;
    const PennantRec rec = *current;
    if (rec.LocationType.size() >= 2 && rec.LocationType.at(1) == QLatin1Char('P')) {
        errorBox(QStringLiteral("This is now an unsupported database type. Contact Kestrelby Support for help on how to "
                                "upgrade this data if you still wish to run it."));
        return std::nullopt;
    }
    const bool remote = rec.ConnectionType == 1 && !IsLocalHost(rec.Server);
    if (remote && !IsMappedNetworkDrive(LocationProgramFolder(rec) + QFileInfo(programFile()).fileName())) {
        errorBox(QStringLiteral("This location is on a network drive and must be pointed to a network folder to launch "
                                "from.\nPlease select the network folder by right clicking on the location and Edit "
                                "Details."));
        return std::nullopt;
    }
    state_.connectString = ConnectString(rec);
    if (!connect(state_.connectString, true, true))
        return std::nullopt;

    struct Disconnect {
        DataManager *m;
        ~Disconnect() { m->disconnect(); }
    } closeAtEnd{this};

    if (remote && !IsSupportedFirebirdVersion(connection_->serverVersion())) {
        errorBox(QStringLiteral("The server machine is not running the Firebird 2.1 or higher engine. Please launch the "
                                "database from the server in order to allow the Firebird 2.1 upgrade to take place."));
        return std::nullopt;
    }
    const int odsMajor = sqlValue(*connection_, QStringLiteral("select mon$ods_major from mon$database"))
                             .value_or(QVariant(0)).toInt();
    const int odsMinor = sqlValue(*connection_, QStringLiteral("select mon$ods_minor from mon$database"))
                             .value_or(QVariant(0)).toInt();
    const int builtTo = sqlValue(*connection_, QStringLiteral("Select Built_to from VersionIB")).value_or(QVariant(0)).toInt();
    const int defaultSport =
        sqlValue(*connection_, QStringLiteral("Select Default_Sport from IDCtrl")).value_or(QVariant(0)).toInt();

    struct Edition {
        const char *client;
        int sport;
        const char *name;
    };
    for (const Edition &e : {Edition{"0003", 6, "basketball"}, Edition{"0001", 18, "hockey"},
                             Edition{"0002", 8, "rugby league"}}) {
        if (env_.clientId == QLatin1String(e.client) && defaultSport != e.sport &&
            !dialogs().confirm(QStringLiteral("The default sport in this database is not %1, are you sure that wish to "
                                              "run the database with %2?")
                                   .arg(QLatin1String(e.name), env_.applicationTitle),
                               Icon::Warning))
            return std::nullopt;
    }

    // The on-disk structure of engines before 2.1 (ODS 11.0 and older) needs
    // a compact; Firebird 3's own structure is ODS 12.0.
    const bool needsCompact =
        builtTo < version::CompactBelowBuild || odsMajor <= 10 || (odsMajor == 11 && odsMinor <= 0);
    if (builtTo < version::MinimumBuild) {
        errorBox(QStringLiteral("This database is from an older version which cannot be upgraded directly to version 7. "
                                "Please contact Kestrelby support for assistance"));
        return std::nullopt;
    }
    const QString scriptList = QDir(programFolder_).filePath(QStringLiteral("primerlistIB.cfg"));
    if (!QFileInfo(scriptList).isFile()) {
        errorBox(QStringLiteral("You are missing the configuration file primerlistib.cfg from the Vudorer folder, please "
                                "contact Kestrelby support for assistance"));
        return std::nullopt;
    }
    const int latestBuild = ReadScriptListLevel(scriptList);
    if (latestBuild < builtTo &&
        dialogs().ask(QStringLiteral("You appear to have data which is more recent than the version of %1. It is highly "
                                     "likely that this data will not run correctly.")
                              .arg(env_.applicationTitle) +
                          QLatin1Char('\n') + QStringLiteral("Do you wish to continue?"),
                      Button::Yes | Button::No, Icon::Error) != Button::Yes)
        return std::nullopt;
    if (builtTo < latestBuild) {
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
            disconnect();
            if (!env_.compactDatabase) {
                errorBox(QStringLiteral("Compacting is not available in this installation, so the database cannot be "
                                        "upgraded now."));
                return std::nullopt;
            }
            if (!env_.compactDatabase(rec) && needsCompact)
                return std::nullopt;
            if (!connect(state_.connectString, true, true))
                return std::nullopt;
        }
    }

    DataManagerResult result;
    result.currentLocation = state_.current;
    result.location = rec;
    result.connectString = state_.connectString;
    result.databaseFile = state_.databaseFile;
    result.autoLoginUser = rec.Username;
    result.autoLoginPassword = rec.Password;
    result.testMode = rec.TestData == QLatin1String("1");
    const auto folder = [](const QString &stored, const QString &kind, const QString &description) {
        QString f = WithTrailingSeparator(stored.isEmpty() ? DefaultLocationFolder(kind, description) : stored);
        QDir().mkpath(f);
        return f;
    };
    result.exportFolder = folder(rec.ExportPath, QStringLiteral("Exports"), rec.Description);
    result.importFolder = folder(rec.ImportPath, QStringLiteral("Imports"), rec.Description);
    result.updatePending = updatePending_;
    result.updateZipList = updateZipList_;
    return result;
}

// Activation and the update check -------------------------------------------------------------

void DataManager::activate()
{
    if (!activationAttached_)
        return;
    firstTimeRun_ = ReadSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey).toInt() == 1;
    organisationName_ = ReadSetting(QStringLiteral("Install_Organisation"), QStringLiteral("My Organisation"),
                                    QStringLiteral("S"), true, ProductKey)
                            .toString();
    if (organisationName_.isEmpty())
        organisationName_ = QStringLiteral("My Organisation");

    const int installation = settings::installationType();
    if (installation == 3 && IsMappedNetworkDrive(programFile()))
        updateFromMainWorkstation(false);

    if (StartUpFlag()) {
        if (firstRunDue()) {
            firstRunOffered_ = true;
            createFirstDatabase(organisationName_);
        }
        return;
    }
    activationAttached_ = false;
    WriteSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey);
    if (env_.backupReminder && state_.currentRec()) {
        env_.backupReminder(state_.table[state_.current]);
        RefreshLocations(state_.table);
    }
    StartUpFlag() = true;
    activationAttached_ = true;
}

bool DataManager::firstRunDue() const
{
    // A computer that holds databases offers its first database at the first
    // start after installation, and whenever it knows none at all. Offered
    // once per showing: the window becomes active again when the questions
    // close.
    const int installation = settings::installationType();
    const bool holdsDatabases = installation != 3;
    return StartUpFlag() && !firstRunOffered_ && holdsDatabases &&
           ((firstTimeRun_ && (installation == 1 || installation == 2)) || state_.table.count() == 0);
}

bool DataManager::updateCheckWanted() const
{
    // One question at a time: a showing that offers the first database (and
    // then launches it) asks nothing about updates.
    return StartUpFlag() && !firstTimeRun_ && !firstRunDue() && !firstRunOffered_;
}

bool DataManager::updateCheckDue(const QString &name, int mode)
{
    const QString format = QStringLiteral("dd/MM/yyyy");
    if (mode == 0) {
        WriteSetting(name, QDate::currentDate().toString(format), QStringLiteral("S"), true, ProductKey);
        return false;
    }
    if (mode != 1)
        return false;
    try {
        const int days = ReadSetting(QStringLiteral("Update Check Days"), 7, QStringLiteral("I"), true, ProductKey).toInt();
        const QString text =
            ReadSetting(name, QStringLiteral("1/1/2001"), QStringLiteral("S"), true, ProductKey).toString().trimmed();
        QDate last = sys::ReadTypedDate(text);
        if (!last.isValid())
            last = QDate(2001, 1, 1);
        return QDate::currentDate().addDays(-days) >= last;
    } catch (const std::exception &) {
        updateCheckDue(name, 0);
        return false;
    }
}

void DataManager::runUpdateCheck()
{
    const QString name = QStringLiteral("Last Update Check");
    if (!allowUpdates_ || !checkForUpdates_ || !env_.upgradeNow || !updateCheckDue(name, 1))
        return;
    if (dialogs().confirm(QStringLiteral("Would you like to check for %1 updates now ?").arg(env_.applicationTitle)))
        upgradeCommand(); // records the check
    else
        updateCheckDue(name, 0); // "No" holds until the interval has passed again
}

void DataManager::upgradeCommand()
{
    updateCheckDue(QStringLiteral("Last Update Check"), 0);
    if (!env_.upgradeNow)
        return;
    UpgradeRequest request;
    request.programFolder = programFolder_;
    request.method = ReadUpgradeSetting(0);
    request.version = ReadUpgradeSetting(1);
    request.cdDrive = ReadCDDriveSetting();
    const UpdateOutcome outcome = env_.upgradeNow(request);
    if (outcome.pending) {
        updatePending_ = true;
        updateZipList_ = outcome.zipList;
        dialogs().message(QStringLiteral("There is an update to %1. You must not continue to use the program until this "
                                     "update has taken place. Press OK to continue.")
                          .arg(env_.applicationTitle),
                      Icon::Question);
    } else if (!firstTimeRun_ && env_.offerReleaseNotes) {
        env_.offerReleaseNotes();
    }
}

void DataManager::closing()
{
    disconnect();
    const QString updater = QDir(programFolder_).filePath(QStringLiteral("Renewly"));
    if (!updatePending_ || !QFileInfo(updater).isFile())
        return;
    const QString picture =
        !env_.clientId.isEmpty() && !env_.updaterPicture.isEmpty() ? env_.updaterPicture : QStringLiteral("None");
    StartUpdater(updater, updateZipList_.join(QLatin1Char(',')), programFolder_, env_.applicationTitle, picture);
}

bool DataManager::StartUpdater(const QString &updaterPath, const QString &zipList, const QString &targetFolder,
                               const QString &title, const QString &picture)
{
    const QString language = ReadSetting(QStringLiteral("Language"), QStringLiteral("EN"), QStringLiteral("S"), true,
                                         ProductKey)
                                 .toString()
                                 .left(2)
                                 .toUpper();
    const QStringList args = {QString::number(QCoreApplication::applicationPid()),
                              zipList,
                              targetFolder,
                              title,
                              picture,
                              QCoreApplication::applicationFilePath(),
                              language};
    sys::ProgramHandle handle = sys::startProgram(updaterPath, {}, args);
    return handle.isValid(); // the updater runs on by itself; a failed start is not reported
}

// Adding, creating and removing ----------------------------------------------------------------

int DataManager::selectHighest()
{
    const int n = state_.table.count();
    showLocation(n);
    return n;
}

bool DataManager::restoreBackupToLocation(const QString &backupFile, const PennantRec &rec)
{
    if (env_.restoreBackup)
        return env_.restoreBackup(backupFile, rec);
    const DatabaseCredentials c = credentials(true);
    db::ServiceParams sp;
    sp.server = rec.ConnectionType == 1 ? rec.Server : QString();
    sp.user = c.user.isEmpty() ? QStringLiteral("SYSDBA") : c.user;
    sp.password = c.password;
    db::RestoreOptions options;
    options.verbose = false;
    options.replace = true;
    try {
        db::Services services(sp);
        if (rec.ConnectionType == 1) {
            services.restore(backupFile, rec.Location, options);
            return true;
        }
        // Restored beside the target under another name and put in its place
        // only when the restore is complete.
        QTemporaryFile temp(QFileInfo(rec.Location).absolutePath() + QStringLiteral("/restore-XXXXXX.fdb"));
        if (!temp.open())
            throw db::DbError(temp.errorString());
        const QString tempName = temp.fileName();
        temp.close();
        temp.remove();
        try {
            services.restore(backupFile, tempName, options);
        } catch (...) {
            QFile::remove(tempName);
            throw;
        }
        // One rename replaces the old database: a rename that fails leaves it
        // in place, never no database at all.
        QString why;
        if (!archive::renameFile(tempName, rec.Location, &why)) {
            QFile::remove(tempName);
            throw db::DbError(QStringLiteral("The restored database could not be moved to %1: %2").arg(rec.Location, why));
        }
        return true;
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), QStringLiteral("restoring the backup file ") + QDir::toNativeSeparators(backupFile));
        return false;
    }
}

namespace {
// Path with its last name (after the last "/" or "\") replaced by Name; a
// server-side path keeps its own separators.
QString siblingPath(const QString &path, const QString &name)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : path.left(cut + 1) + name;
}

// A folder of Parent named Name, or Name 2, Name 3 ... when that is taken:
// a restore or a new database never lands on one that is there already.
QString freeFolder(const QString &parent, const QString &name)
{
    QString candidate = name;
    for (int n = 2; QFileInfo::exists(QDir(parent).filePath(candidate)); ++n)
        candidate = name + QLatin1Char(' ') + QString::number(n);
    return QDir(parent).filePath(candidate);
}

// Removes what an abandoned addition made: the file, and its folder when the
// addition made that folder and nothing else is left in it.
void removeMade(const QString &file, const QString &madeFolder)
{
    if (!file.isEmpty())
        QFile::remove(file);
    if (!madeFolder.isEmpty())
        QDir().rmdir(madeFolder);
}
} // namespace

bool DataManager::locationOpens(const PennantRec &rec)
{
    const QString database = ConnectString(rec);
    auto c = std::make_unique<db::Connection>();
    const DatabaseCredentials cr = credentials(true);
    db::ConnectionParams p;
    p.database = database;
    p.user = cr.user;
    p.password = cr.password;
    try {
        c->open(p);
        c->close();
        return true;
    } catch (const db::DbError &e) {
        errorBox(QStringLiteral("The data location %1 cannot be opened, so it was not added. The error message was\n%2")
                     .arg(QDir::toNativeSeparators(database), e.message()));
        return false;
    }
}

void DataManager::addExistingLocation()
{
    if (state_.table.isFull()) {
        dialogs().message(TooManyLocationsMessage(), Icon::Information);
        selectHighest();
        return;
    }
    const QString start = QFileInfo(dataFolder_).isDir() ? dataFolder_ : QString();
    const QString file = dialogs().openFileName(
        {}, start,
        QStringLiteral("All Database files (*.gdb,*.fdb,*.gbk,*.fbk,*.zip)|*.gdb;*.fdb;*.gbk;*.fbk;*.zip|Firebird Files "
                       "(*.gdb,*.fdb)|*.gdb;*.fdb|Firebird backup files (*.gbk,*.fbk)|*.gbk;*.fbk|Zipped backup "
                       "files|*.zip"));
    if (file.isEmpty())
        return;
    const QString suffix = QFileInfo(file).suffix().toLower();
    const bool database = suffix == QLatin1String("gdb") || suffix == QLatin1String("fdb");
    const bool zipped = suffix == QLatin1String("zip");
    const bool backup = suffix == QLatin1String("gbk") || suffix == QLatin1String("fbk");
    if (!QFileInfo(file).isFile() || !(database || zipped || backup)) {
        errorBox(QStringLiteral("You have not selected a valid database file."));
        return;
    }

    PennantRec rec;
    QString backupSource;
    const bool network = IsMappedNetworkDrive(file);
    if (network) {
        if (settings::installationType() == 4) {
            errorBox(QStringLiteral("This version does not support network locations, please select a file on a local "
                                    "hard drive"));
            return;
        }
        rec.Server = GetServerOfPath(file);
        rec.ConnectionType = 1;
        rec.Protocol = 0;
        if (database) {
            rec.WorkStationPath = file;
            rec.Location = MapLocationPath(file, rec.Server, state_.table);
        } else {
            rec.WorkStationPath = withExtension(file, QStringLiteral(".fdb"));
            backupSource = MapLocationPath(file, rec.Server, state_.table);
            rec.Location = withExtension(backupSource, QStringLiteral(".fdb"));
        }
    } else {
        rec.Location = database ? file : withExtension(file, QStringLiteral(".fdb"));
        backupSource = file;
    }

    // What this command restored, removed again when the location is not
    // added after all (a cancelled dialog, a database that does not open).
    QString restored, madeFolder;
    if (!database) {
        std::optional<QTemporaryDir> unpacked;
        if (zipped) {
            (void)ClearReadOnlyAttr(file);  // a file that stays read-only makes the unpacking fail, which says so
            // A local zip is unpacked into a folder of its own and restored
            // into the data folder, never beside the zip.
            if (!network) {
                QDir().mkpath(dataFolder_);
                unpacked.emplace(QDir(dataFolder_).filePath(QStringLiteral(".unzip-XXXXXX")));
                if (!unpacked->isValid()) {
                    unpacked.emplace();
                    if (!unpacked->isValid()) {
                        errorBox(QStringLiteral("The zip file %1 could not be unpacked: %2")
                                     .arg(QDir::toNativeSeparators(file), unpacked->errorString()));
                        return;
                    }
                }
            }
            const ZipBackupResult unzipped = ExtractSingleBackup(file, unpacked ? unpacked->path() : QString());
            if (!unzipped.error.isEmpty()) {
                errorBox(unzipped.error);
                return;
            }
            const QString extracted = unzipped.backupFile;
            if (network) {
                rec.WorkStationPath = withExtension(extracted, QStringLiteral(".fdb"));
                backupSource = MapLocationPath(extracted, rec.Server, state_.table);
                rec.Location = withExtension(backupSource, QStringLiteral(".fdb"));
            } else {
                backupSource = extracted;
                QString name = cleanFolderName(QFileInfo(extracted).completeBaseName()).trimmed();
                if (name.isEmpty())
                    name = QStringLiteral("Restored");
                const QString folder = freeFolder(dataFolder_, name);
                if (!QDir().mkpath(folder)) {
                    errorBox(QStringLiteral("Unable to create the folder, please check your access rights to this "
                                            "location."));
                    return;
                }
                madeFolder = folder;
                rec.Location = QDir(folder).filePath(QStringLiteral("pennant.fdb"));
            }
        }
        const bool targetWasThere = QFileInfo::exists(network ? rec.WorkStationPath : rec.Location);
        if (!restoreBackupToLocation(backupSource, rec)) {
            if (!madeFolder.isEmpty())
                removeMade(targetWasThere ? QString() : rec.Location, madeFolder);
            errorBox(QStringLiteral("The location was not added because the restore was unsuccessful."));
            return;
        }
        if (!targetWasThere && !network)
            restored = rec.Location;
    }
    const auto abandon = [&] { removeMade(restored, madeFolder); };

    bool skipDuplicateTest = false;
    if (network && rec.WorkStationPath == rec.Location) {
        if (dialogs().ask(QStringLiteral("This data location is on a network drive. It will not work as such. If this is "
                                         "a server location and you wish to proceed, you must edit the location to give "
                                         "the correct server path.  Do you wish to continue?"),
                          Button::Yes | Button::No, Icon::Information) != Button::Yes) {
            abandon();
            return;
        }
        skipDuplicateTest = true;
    }
    if (!skipDuplicateTest) {
        if (const int listed = state_.table.find(rec.Location)) {
            if (dialogs().confirm(
                    QStringLiteral("This data is already installed in the Data Manager, would you like to select it now?")))
                showLocation(listed);
            return;
        }
    }
    if (!editLocationDetails(1, rec.Location, rec.WorkStationPath))
        abandon();
    selectHighest();
}

bool DataManager::copyTemplate(const QString &templateFile, const QString &target)
{
    return CopyFileWhole(templateFile, target).isEmpty();
}

QString DataManager::organisationName() const
{
    return ReadSetting(QStringLiteral("Install_Organisation"), QString(), QStringLiteral("S"), true, ProductKey)
        .toString();
}

void DataManager::makeNewLocation()
{
    if (state_.table.isFull()) {
        dialogs().message(TooManyLocationsMessage(), Icon::Warning);
        selectHighest();
        return;
    }
    QDir().mkpath(dataFolder_);
    const QString folder = dialogs().chooseFolder(QStringLiteral("Please make a new data folder"), dataFolder_);
    if (folder.isEmpty()) {
        selectHighest();
        return;
    }
    const bool folderWasThere = QFileInfo(folder).isDir();
    if (!folderWasThere && !QDir().mkdir(folder)) {
        errorBox(QStringLiteral("Unable to create the folder, please check your access rights to this location."));
        selectHighest();
        return;
    }
    const QDir dir(folder);
    if ((QFileInfo::exists(dir.filePath(QStringLiteral("pennant.fdb"))) ||
         QFileInfo::exists(dir.filePath(QStringLiteral("pennant.gdb")))) &&
        dialogs().ask(QStringLiteral("There is already a database in this location. If you proceed, you will replace it "
                                     "with a blank database. Do you wish to proceed?"),
                      Button::Yes | Button::No, Icon::Warning) != Button::Yes)
        return;
    const QString templateFile = TemplateDatabase(true);
    if (templateFile.isEmpty()) {
        errorBox(QStringLiteral("The blank database to be copied was not found.") + QLatin1Char('\n') +
                 QStringLiteral("Please contact Kestrelby Support for assistance"));
        selectHighest();
        return;
    }
    const QString newFile = dir.filePath(QStringLiteral("pennant.fdb"));
    // The blank copy is made and set up under a name of its own, and takes
    // the place of "pennant.fdb" only when its set-up is complete and its
    // location is added: a failure or a cancelled dialog leaves the folder as
    // it was.
    const QString buildingName = QStringLiteral(".pennant-new.fdb");
    const QString building = dir.filePath(buildingName);
    const QString madeFolder = folderWasThere ? QString() : folder;
    if (!copyTemplate(templateFile, building)) {
        removeMade(building, madeFolder);
        errorBox(QStringLiteral("Unable to create new database at location %1").arg(QDir::toNativeSeparators(newFile)));
        selectHighest();
        return;
    }
    // A database on another computer is set up through its server.
    const bool network = IsMappedNetworkDrive(newFile);
    const QString proposed = network ? MapLocationPath(newFile, GetServerOfPath(newFile), state_.table) : newFile;
    const QString organisation = organisationName();
    const bool added = editLocationDetails(1, proposed, network ? newFile : QString(), [&](const PennantRec &rec) {
        // Only the database just made is set up, never one the dialog was
        // pointed at instead.
        if (rec.Location != proposed)
            return locationOpens(rec);
        PennantRec copy = rec;
        copy.Location = siblingPath(rec.Location, buildingName);
        if (!initialiseNewDatabase(organisation, ConnectString(copy), newFile))
            return false;
        QFile::remove(newFile);
        if (!QFile::rename(building, newFile)) {
            errorBox(QStringLiteral("Unable to create new database at location %1").arg(QDir::toNativeSeparators(newFile)));
            return false;
        }
        return true;
    });
    if (!added)
        removeMade(building, madeFolder);
    selectHighest();
}

bool DataManager::createFirstDatabase(QString organisationName)
{
    const QString title = env_.applicationTitle;
    const auto firstRunOff = [] {
        WriteSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey);
    };
    dialogs().message(QStringLiteral("This is the first time you have run %1 since setup. You will now be given the "
                                     "chance to setup your own database.")
                          .arg(title),
                      Icon::Question);
    const QString suggested = cleanFolderName(organisationName);
    QDir().mkpath(dataFolder_);
    QString folderName;
    bool made = false;
    for (int attempt = 0; attempt < 3 && !made; ++attempt) {
        const auto entered = dialogs().inputText(QStringLiteral("New %1 Location").arg(title),
                                                 QStringLiteral("Enter location name for your organisation's data"),
                                                 suggested);
        if (!entered) {
            if (!dialogs().confirm(QStringLiteral("You have cancelled the creation of a blank database,\nwould you like "
                                                  "to be prompted again next time to create a database?")))
                firstRunOff();
            return false;
        }
        const QString name = cleanFolderName(*entered).trimmed();
        if (name.isEmpty()) {
            errorBox(QStringLiteral("Please enter your organisation name."));
            continue;
        }
        const QString folder = QDir(dataFolder_).filePath(name);
        if (QFileInfo::exists(folder)) {
            errorBox(QStringLiteral("The folder %1 already exists.\nPlease try again.").arg(QDir::toNativeSeparators(folder)));
            continue;
        }
        if (QDir().mkpath(folder)) {
            folderName = name;
            made = true;
            // The name typed is the organisation's, unless the installation
            // gave it one of its own (not the placeholder).
            if (organisationName.isEmpty() || organisationName == QLatin1String("My Organisation"))
                organisationName = entered->trimmed();
        }
    }
    QString madeFolder;
    if (made) {
        madeFolder = QDir(dataFolder_).filePath(folderName);
    } else {
        // The fallback name may already hold a database (made by an earlier
        // first run): that one is never replaced by a blank copy; the next
        // free name is taken instead.
        const QString fallback = QStringLiteral("My Organisation");
        folderName = fallback;
        for (int n = 2; QFileInfo::exists(QDir(dataFolder_).filePath(folderName + QStringLiteral("/pennant.fdb"))) ||
                        QFileInfo::exists(QDir(dataFolder_).filePath(folderName + QStringLiteral("/pennant.gdb")));
             ++n)
            folderName = fallback + QLatin1Char(' ') + QString::number(n);
        organisationName = fallback;
        dialogs().message(QStringLiteral("Your %1 database will be created with the name \"%2\"").arg(title, folderName));
        const QString folder = QDir(dataFolder_).filePath(folderName);
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            madeFolder = folder;
    }
    const QString newFile = QDir(QDir(dataFolder_).filePath(folderName)).filePath(QStringLiteral("pennant.fdb"));
    const QString templateFile = TemplateDatabase(false);
    if (templateFile.isEmpty()) {
        errorBox(QStringLiteral("The blank database to be copied was not found."));
        removeMade({}, madeFolder);
        firstRunOff();
        return false;
    }
    if (!copyTemplate(templateFile, newFile)) {
        errorBox(QStringLiteral("Unable to create new database at location %1").arg(QDir::toNativeSeparators(newFile)));
        removeMade({}, madeFolder);
        firstRunOff();
        return false;
    }
    if (organisationName.isEmpty())
        organisationName = folderName;
    if (IsMappedNetworkDrive(newFile)) {
        // The copy stays when the dialog is cancelled; nothing else is set up.
        if (!editLocationDetails(1, newFile, {}, [&](const PennantRec &rec) {
                if (rec.Location != newFile)
                    return locationOpens(rec);
                return initialiseNewDatabase(organisationName, ConnectString(rec), newFile);
            }))
            return false;
    } else {
        // Set up first, listed after: a database whose set-up failed is
        // neither kept nor offered for launch.
        if (!initialiseNewDatabase(organisationName, newFile, newFile)) {
            removeMade(newFile, madeFolder);
            firstRunOff();
            return false;
        }
        addLocationRow(QStringLiteral("SIN"), folderName, newFile, NewLocationUser(), NewLocationPassword(), {});
    }
    selectHighest();
    activationAttached_ = false;
    launchRequested_ = true;
    return true;
}

int DataManager::addLocationRow(const QString &locationType, const QString &description, const QString &location,
                                const QString &username, const QString &password, const QString &server)
{
    PennantRec r;
    r.Description = description;
    r.Location = location;
    r.Username = username;
    r.Password = password;
    r.LocationType = locationType.left(3);
    r.Server = server;
    r.ConnectionType = server.isEmpty() ? 0 : 1;
    r.TestData = QStringLiteral("0");
    const int number = state_.table.append(r);
    if (number == 0)
        return 0;
    state_.current = number;
    showLocation(number);
    RefreshLocations(state_.table);
    LoadLocations(state_.table);
    for (int n : sortedNumbers())
        if (state_.table[n].Description == description) {
            state_.current = n;
            return n;
        }
    return number;
}

bool DataManager::initialiseNewDatabase(const QString &organisationName, const QString &database,
                                        const QString &shownAs)
{
    // The connection failure is shown by connect().
    if (!connect(database.isEmpty() ? state_.connectString : database, true, true))
        return false;
    struct Disconnect {
        DataManager *m;
        ~Disconnect() { m->disconnect(); }
    } closeAtEnd{this};
    // One transaction: the new database is set up whole or not at all.
    QString statement;
    try {
        db::Transaction tr(*connection_);
        const auto run = [&](const QString &sql, const QVariantList &params) {
            statement = sql;
            db::Query q(tr, sql);
            q.setParams(params);
            q.execute();
        };
        run(QStringLiteral("Update IDCtrl Set RunSetupWizard='T'"), {});
        if (env_.clientId == QLatin1String("0003"))
            run(QStringLiteral("Update IDCtrl Set HoopExp2= :CE"),
                {QDir(programFolder_).filePath(QStringLiteral("courtdump"))});
        if (env_.clientDefaults) {
            const NewDatabaseDefaults &d = *env_.clientDefaults;
            const auto tf = [](bool b) { return b ? QStringLiteral("T") : QStringLiteral("F"); };
            run(QStringLiteral("Update IDCtrl Set UseTeamsasUmpires=:UT"), {tf(d.useTeamsAsUmpires)});
            run(QStringLiteral("Update IDCtrl Set UseClubsasUmpires=:UC"), {tf(d.useClubsAsUmpires)});
            run(QStringLiteral("Update IDCtrl Set UseUmpirePayments=:UP"), {tf(d.useUmpirePayments)});
            run(QStringLiteral("Update IDCtrl Set Default_State= :DS"), {d.defaultState});
            run(QStringLiteral("Update IDCtrl Set DefaultCountry= :DS"), {d.defaultCountry});
            run(QStringLiteral("Update IDCtrl Set DefaultCountryID=(Select CountryID from Countries where "
                               "Upper(Name)=:CN)"),
                {d.defaultCountry.toUpper()});
            if (!d.catchPhrase.isEmpty())
                run(QStringLiteral("Update IDCtrl Set Catch_Phrase=:CP"), {d.catchPhrase});
            if (!d.reportFooterText.isEmpty())
                run(QStringLiteral("Update IDCtrl Set Report_Footer_Text=:RF"), {d.reportFooterText});
            run(QStringLiteral("Update IDCtrl Set Default_Sport=:DS"), {env_.defaultSportId});
        }
        run(QStringLiteral("Update IDCtrl Set Real_Registration_Name=:RN"), {organisationName});
        run(QStringLiteral("Update IDCtrl Set Registration_Name=:RN"), {organisationName});
        tr.commit();
        return true;
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(),
                         QStringLiteral("setting up the new database %1 (%2)")
                             .arg(QDir::toNativeSeparators(shownAs.isEmpty() ? database : shownAs), statement));
        return false;
    }
}

void DataManager::removeLocation()
{
    const PennantRec *r = state_.currentRec();
    if (state_.table.count() == 0 || !r)
        return;
    if (!dialogs().confirm(QStringLiteral("Are you sure you wish to remove \"%1\" from the list?").arg(r->Description)))
        return;
    const int n = state_.current;
    state_.table.remove(n);
    // Erased and rewritten in one write: a failure keeps the stored list whole.
    RefreshLocations(state_.table);
    LoadLocations(state_.table);
    showLocation(std::min(n, state_.table.count()));
}

bool DataManager::editLocationDetails(int mode, const QString &locationPath, const QString &workstationPath,
                                      const std::function<bool(const PennantRec &)> &accept)
{
    if (!locationDialog)
        return false;
    if (mode == 1 && state_.table.isFull()) {
        dialogs().message(TooManyLocationsMessage(), Icon::Information);
        return false;
    }
    const PennantRec *current = state_.currentRec();
    if (mode == 0 && !current)
        return false;
    const LocationDetails proposal =
        ProposeLocationDetails(mode, current, locationPath, workstationPath, state_.table);
    const LocationDialogOutcome out = locationDialog(proposal);
    const LocationDetails &d = out.details;

    if (mode == 0 && !out.chosenWorkStationPath.isEmpty())
        state_.table[state_.current].WorkStationPath = out.chosenWorkStationPath;
    bool added = false;
    if (out.accepted && mode == 1) {
        PennantRec r;
        r.Description = d.description;
        r.Location = d.location;
        r.Username = d.username;
        r.Password = d.password;
        r.LocationType = QStringLiteral("SIN");
        r.Server = d.server;
        r.ConnectionType = d.connectionType;
        r.Protocol = d.connectionType == 1 ? d.protocol : -1;
        r.ExeFile = d.exeFile;
        r.WorkStationPath = !out.chosenWorkStationPath.isEmpty() ? out.chosenWorkStationPath : d.workStationPath;
        r.TestData = d.testData ? QStringLiteral("1") : QStringLiteral("0");
        r.ExportPath = DefaultLocationFolder(QStringLiteral("Exports"), r.Description);
        r.ImportPath = DefaultLocationFolder(QStringLiteral("Imports"), r.Description);
        // A location whose database does not open (or is not set up) is not
        // added: nothing is stored for it, and nothing offers to launch it.
        if (accept ? !accept(r) : !locationOpens(r))
            return false;
        QDir().mkpath(r.ExportPath);
        QDir().mkpath(r.ImportPath);
        state_.current = state_.table.append(r);
        added = true;
    } else if (out.accepted && mode == 0) {
        PennantRec r = state_.table[state_.current];
        r.Description = d.description;
        r.Username = d.username;
        r.Password = d.password;
        r.Location = d.location;
        r.LocationType = QStringLiteral("SIN");
        r.ExeFile = d.exeFile;
        r.Server = d.server;
        r.ConnectionType = d.connectionType;
        r.Protocol = d.protocol < 0 ? 0 : d.protocol;
        r.TestData = d.testData ? QStringLiteral("1") : QStringLiteral("0");
        // As for a new location: a changed way to the database must open,
        // else the location keeps what it had.
        const PennantRec &was = state_.table[state_.current];
        const bool wayChanged = r.Location != was.Location || r.Server != was.Server ||
                                r.Username != was.Username || r.Password != was.Password ||
                                r.ConnectionType != was.ConnectionType || r.Protocol != was.Protocol;
        if (wayChanged && (accept ? !accept(r) : !locationOpens(r)))
            return false;
        state_.table[state_.current] = r;
    }
    if (d.publishVisible && state_.currentRec()) {
        try {
            PublishLocation(state_.table[state_.current], state_.current, d.publish);
        } catch (const EInOutError &e) {
            ShowErrorMessage(e.message(), QStringLiteral("publishing the location"));
        }
    }
    RefreshLocations(state_.table);
    // A new location is shown here; an edited one by the caller, which shows
    // the list again.
    if (added)
        showLocation(state_.current);
    return mode == 1 ? added : out.accepted;
}

void DataManager::updateFromMainWorkstation(bool fromMenu)
{
    const PublishedImport imported = ImportPublishedLocations(state_.table, programFile());
    if (!imported.problems.isEmpty())
        dialogs().message(QStringLiteral("The published locations could not all be read:\n") +
                              imported.problems.join(QLatin1Char('\n')),
                          Icon::Warning);
    for (int i = 0; i < imported.refused; ++i)
        dialogs().message(TooManyLocationsMessage(), Icon::Information);
    if (!imported.error.isEmpty()) {
        errorBox(imported.error);
        return;
    }
    if (fromMenu)
        dialogs().message(PublishedImportMessage(imported), Icon::Information);
    bool ok = false;
    int n = GetSelectedLocation().toInt(&ok);
    if (!ok || n < 1 || n > state_.table.count())
        n = imported.lastAdded > 0 ? imported.lastAdded : std::min(1, state_.table.count());
    showLocation(n);
}

void DataManager::removeCustomReports()
{
    if (!connect(state_.connectString, true, true))
        return;
    QString error;
    if (!execSql(*connection_, QStringLiteral("Delete From Reports where IsCustom='T'"), {}, &error))
        ShowErrorMessage(error, QStringLiteral("running sql statement Delete From Reports where IsCustom='T'"));
    disconnect();
}

bool DataManager::masterPasswordWanted()
{
    if (!env_.testServerLogin)
        return false;
    const DatabaseCredentials c = credentials(true);
    return !env_.testServerLogin(c.user, c.password, false);
}


std::unique_ptr<db::Connection> DataManager::administratorConnection()
{
    if (!state_.currentRec() || state_.connectString.isEmpty())
        return nullptr;
    auto c = std::make_unique<db::Connection>();
    const DatabaseCredentials cr = credentials(true);
    db::ConnectionParams p;
    p.database = state_.connectString;
    p.user = cr.user;
    p.password = cr.password;
    try {
        c->open(p);
    } catch (const db::DbError &e) {
        ShowErrorMessage(e.message(), ConnectingPlace);
        return nullptr;
    }
    return c;
}

QString DataManager::specstrapFolder() const
{
    const PennantRec *r = state_.currentRec();
    if (r && (r->Server.isEmpty() || IsLocalHost(r->Server)))
        return WithTrailingSeparator(QFileInfo(r->Location).absolutePath());
    return programFolder_;
}

QString DataManager::exploreFolder() const
{
    const PennantRec *r = state_.currentRec();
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

QStringList DataManager::networkMappings() const
{
    QStringList list;
    ListNetworkDrives(list);
    return list;
}

bool DataManager::isDevelopmentCopy() const
{
    return !env_.developmentMarker.isEmpty() && programFile().toLower().contains(env_.developmentMarker.toLower());
}

QList<int> DataManager::sortedNumbers() const
{
    QList<int> numbers;
    for (int n = 1; n <= state_.table.count(); ++n)
        numbers << n;
    std::stable_sort(numbers.begin(), numbers.end(), [this](int a, int b) {
        return state_.table[a].Description.compare(state_.table[b].Description, Qt::CaseInsensitive) < 0;
    });
    return numbers;
}

int DataManager::numberForKey(QChar character) const
{
    for (int n : sortedNumbers())
        if (state_.table[n].Description.startsWith(character, Qt::CaseInsensitive))
            return n;
    return 0;
}

} // namespace pennant
