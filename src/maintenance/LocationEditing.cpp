// The Data Manager: adding an existing database, the location dialog,
// removing a location and the list published by the main workstation.

#include "maintenance/DataManager.h"
#include "maintenance/DataManagerSupport.h"

#include "maintenance/HeldFailure.h"
#include "maintenance/MachineSetup.h"
#include "maintenance/PublishedLocations.h"
#include "maintenance/ZipBackup.h"
#include "platform/db/DbError.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"
#include "platform/sys/Process.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/StatementText.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/FailureShownAs.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace pennant {

using namespace datamanager;

namespace {

QString withExtension(const QString &file, const QString &extension)
{
    const QFileInfo fi(file);
    return QDir(fi.path()).filePath(fi.completeBaseName() + extension);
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

// What the location dialog edits of a location, new or changed, as the user
// left it (the protocol and the workstation folder differ between the two).
void takeDialogDetails(PennantRec &r, const LocationDetails &d)
{
    r.Description = d.description;
    r.Location = d.location;
    r.Username = d.username;
    r.Password = d.password;
    r.LocationType = QStringLiteral("SIN");
    r.Server = d.server;
    r.ConnectionType = d.connectionType;
    r.ExeFile = d.exeFile;
    r.TestData = d.testData ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

// Adding and removing ------------------------------------------------------------------------

int LocationList::selectHighest()
{
    const int n = state().table.count();
    showLocation(n);
    return n;
}

void LocationEditor::requireLocationOpens(const PennantRec &rec)
{
    const QString database = ConnectString(rec);
    const auto notAdded = [&](const QString &message) {
        return QStringLiteral("The data location %1 cannot be opened, so it was not added. The error message was\n%2")
            .arg(QDir::toNativeSeparators(database), message);
    };
    FailureShownAs(notAdded, [&] {
        db::Connection c;
        c.open(dm_.server().connectionParams(database, true));
        c.close();
    });
}

void LocationEditor::addExistingLocation()
{
    if (state().table.isFull()) {
        dialogs().message(TooManyLocationsMessage(), Icon::Information);
        dm_.list().selectHighest();
        return;
    }
    const QString start = QFileInfo(shared().dataFolder).isDir() ? shared().dataFolder : QString();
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
    if (!QFileInfo(file).isFile() || !(database || zipped || backup))
        throw EPYCException(QStringLiteral("You have not selected a valid database file."));

    PennantRec rec;
    QString backupSource;
    const bool network = IsMappedNetworkDrive(file);
    if (network) {
        if (settings::installationType() == 4)
            throw EPYCException(QStringLiteral("This version does not support network locations, please select a "
                                               "file on a local hard drive"));
        rec.Server = GetServerOfPath(file);
        rec.ConnectionType = 1;
        rec.Protocol = 0;
        if (database) {
            rec.WorkStationPath = file;
            rec.Location = MapLocationPath(file, rec.Server, state().table);
        } else {
            rec.WorkStationPath = withExtension(file, QStringLiteral(".fdb"));
            backupSource = MapLocationPath(file, rec.Server, state().table);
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
                QDir().mkpath(shared().dataFolder);
                unpacked.emplace(QDir(shared().dataFolder).filePath(QStringLiteral(".unzip-XXXXXX")));
                if (!unpacked->isValid()) {
                    unpacked.emplace();
                    if (!unpacked->isValid())
                        throw EPYCException(QStringLiteral("The zip file %1 could not be unpacked: %2")
                                                .arg(QDir::toNativeSeparators(file), unpacked->errorString()));
                }
            }
            const ZipBackupResult unzipped = ExtractSingleBackup(file, unpacked ? unpacked->path() : QString());
            if (!unzipped.error.isEmpty())
                throw EPYCException(unzipped.error);
            const QString extracted = unzipped.backupFile;
            if (network) {
                rec.WorkStationPath = withExtension(extracted, QStringLiteral(".fdb"));
                backupSource = MapLocationPath(extracted, rec.Server, state().table);
                rec.Location = withExtension(backupSource, QStringLiteral(".fdb"));
            } else {
                backupSource = extracted;
                QString name = cleanFolderName(QFileInfo(extracted).completeBaseName()).trimmed();
                if (name.isEmpty())
                    name = QStringLiteral("Restored");
                const QString folder = freeFolder(shared().dataFolder, name);
                if (!QDir().mkpath(folder))
                    throw EPYCException(QStringLiteral("Unable to create the folder, please check your access rights "
                                                       "to this location."));
                madeFolder = folder;
                rec.Location = QDir(folder).filePath(QStringLiteral("pennant.fdb"));
            }
        }
        const bool targetWasThere = QFileInfo::exists(network ? rec.WorkStationPath : rec.Location);
        const QString notAdded = QStringLiteral("The location was not added because the restore was unsuccessful.");
        // The restore's failure, then that nothing was added, in one box (the
        // failure's statement left out first, which would take the line after).
        const auto withNotAdded = [&](const QString &failure) {
            return ui::MessageWithoutStatement(failure) + QLatin1Char('\n') + notAdded;
        };
        const auto removeRestored = [&] {
            if (!madeFolder.isEmpty())
                removeMade(targetWasThere ? QString() : rec.Location, madeFolder);
        };
        bool restoredHere = false;
        try {
            restoredHere = dm_.server().restoreBackupToLocation(backupSource, rec);
        } catch (const NamedFailure &e) {
            removeRestored();
            throw NamedFailure(e.where(), withNotAdded(e.message()));
        } catch (const EPYCException &e) {
            removeRestored();
            throw EPYCException(withNotAdded(e.message()));
        } catch (const std::exception &) {
            removeRestored();
            throw;
        }
        if (!restoredHere) {
            removeRestored();
            throw EPYCException(notAdded);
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
        if (const int listed = state().table.find(rec.Location)) {
            if (dialogs().confirm(
                    QStringLiteral("This data is already installed in the Data Manager, would you like to select it now?")))
                dm_.list().showLocation(listed);
            return;
        }
    }
    const int countBefore = state().table.count();
    try {
        if (!editLocationDetails(1, rec.Location, rec.WorkStationPath))
            abandon();
    } catch (...) {
        // Refused before it was added (its database does not open): what
        // was restored goes.
        if (state().table.count() == countBefore)
            abandon();
        throw;
    }
    dm_.list().selectHighest();
}

int LocationEditor::addLocationRow(const QString &locationType, const QString &description, const QString &location,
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
    const int number = state().table.append(r);
    if (number == 0)
        return 0;
    state().current = number;
    // The row is stored even when its database does not answer; that failure
    // is raised once it is.
    maintenance::HeldFailure held;
    held.run([&] { dm_.list().showLocation(number); });
    RefreshLocations(state().table);
    LoadLocations(state().table);
    int listed = number;
    for (int n : dm_.list().sortedNumbers())
        if (state().table[n].Description == description) {
            state().current = listed = n;
            break;
        }
    held.raise();
    return listed;
}

void LocationEditor::removeLocation()
{
    const PennantRec *r = state().currentRec();
    if (state().table.count() == 0 || !r)
        return;
    if (!dialogs().confirm(QStringLiteral("Are you sure you wish to remove \"%1\" from the list?").arg(r->Description)))
        return;
    const int n = state().current;
    state().table.remove(n);
    // Erased and rewritten in one write: a failure keeps the stored list whole.
    RefreshLocations(state().table);
    LoadLocations(state().table);
    dm_.list().showLocation(std::min(n, state().table.count()));
}

bool LocationEditor::editLocationDetails(int mode, const QString &locationPath, const QString &workstationPath,
                                      const std::function<bool(const PennantRec &)> &accept)
{
    if (!dm_.locationDialog)
        return false;
    if (mode == 1 && state().table.isFull()) {
        dialogs().message(TooManyLocationsMessage(), Icon::Information);
        return false;
    }
    const PennantRec *current = state().currentRec();
    if (mode == 0 && !current)
        return false;
    const LocationDetails proposal =
        ProposeLocationDetails(mode, current, locationPath, workstationPath, state().table);
    const LocationDialogOutcome out = dm_.locationDialog(proposal);
    const LocationDetails &d = out.details;
    // Accept's answer; without one, its database must open (else refused).
    const auto agreed = [&](const PennantRec &r) {
        if (accept)
            return accept(r);
        requireLocationOpens(r);
        return true;
    };

    if (mode == 0 && !out.chosenWorkStationPath.isEmpty())
        state().table[state().current].WorkStationPath = out.chosenWorkStationPath;
    bool added = false;
    if (out.accepted && mode == 1) {
        PennantRec r;
        takeDialogDetails(r, d);
        r.Protocol = d.connectionType == 1 ? d.protocol : -1;
        r.WorkStationPath = !out.chosenWorkStationPath.isEmpty() ? out.chosenWorkStationPath : d.workStationPath;
        r.ExportPath = DefaultLocationFolder(QStringLiteral("Exports"), r.Description);
        r.ImportPath = DefaultLocationFolder(QStringLiteral("Imports"), r.Description);
        // A location whose database does not open (or is not set up) is not
        // added: nothing is stored for it, and nothing offers to launch it.
        if (!agreed(r))
            return false;
        QDir().mkpath(r.ExportPath);
        QDir().mkpath(r.ImportPath);
        state().current = state().table.append(r);
        added = true;
    } else if (out.accepted && mode == 0) {
        PennantRec r = state().table[state().current];
        takeDialogDetails(r, d);
        r.Protocol = d.protocol < 0 ? 0 : d.protocol;
        // As for a new location: a changed way to the database must open,
        // else the location keeps what it had.
        const PennantRec &was = state().table[state().current];
        const bool wayChanged = r.Location != was.Location || r.Server != was.Server ||
                                r.Username != was.Username || r.Password != was.Password ||
                                r.ConnectionType != was.ConnectionType || r.Protocol != was.Protocol;
        if (wayChanged && !agreed(r))
            return false;
        state().table[state().current] = r;
    }
    // The location is stored even when it cannot be published; that failure
    // is raised once it is.
    maintenance::HeldFailure held;
    if (d.publishVisible && state().currentRec()) {
        try {
            PublishLocation(state().table[state().current], state().current, d.publish);
        } catch (const EInOutError &e) {
            held.hold(std::make_exception_ptr(NamedFailure(QStringLiteral("publishing the location"), e.message())));
        }
    }
    RefreshLocations(state().table);
    // A new location is shown here; an edited one by the caller, which shows
    // the list again.
    if (added)
        held.run([&] { dm_.list().showLocation(state().current); });
    held.raise();
    return mode == 1 ? added : out.accepted;
}

void LocationEditor::updateFromMainWorkstation(bool fromMenu)
{
    const PublishedImport imported = ImportPublishedLocations(state().table, dm_.server().programFile());
    if (!imported.problems.isEmpty())
        dialogs().message(QStringLiteral("The published locations could not all be read:\n") +
                              imported.problems.join(QLatin1Char('\n')),
                          Icon::Warning);
    for (int i = 0; i < imported.refused; ++i)
        dialogs().message(TooManyLocationsMessage(), Icon::Information);
    // Named with no work, so that the activation holds it and goes on; the
    // window shows its words alone.
    if (!imported.error.isEmpty())
        throw NamedFailure({}, imported.error);
    if (fromMenu)
        dialogs().message(PublishedImportMessage(imported), Icon::Information);
    bool ok = false;
    int n = GetSelectedLocation().toInt(&ok);
    if (!ok || n < 1 || n > state().table.count())
        n = imported.lastAdded > 0 ? imported.lastAdded : std::min(1, state().table.count());
    dm_.list().showLocation(n);
}

} // namespace pennant
