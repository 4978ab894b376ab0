// The Data Manager: new databases from the blank template, the first
// database of an installation and the set-up of a new database.

#include "maintenance/DataManager.h"
#include "maintenance/DataManagerSupport.h"
#include "maintenance/DatabaseCreation.h"

#include "maintenance/HeldFailure.h"
#include "maintenance/MachineSetup.h"
#include "maintenance/PublishedLocations.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/settings/SettingsStore.h"
#include "platform/dialogs/Dialogs.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <utility>

namespace pennant {

using namespace datamanager;

namespace {
// Path with its last name (after the last "/" or "\") replaced by Name; a
// server-side path keeps its own separators.
QString siblingPath(const QString &path, const QString &name)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? name : path.left(cut + 1) + name;
}

QString notCreated(const QString &newFile)
{
    return QStringLiteral("Unable to create new database at location %1").arg(QDir::toNativeSeparators(newFile));
}
} // namespace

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

bool DatabaseCreator::copyTemplate(const QString &templateFile, const QString &target)
{
    return CopyFileWhole(templateFile, target).isEmpty();
}

QString DatabaseCreator::organisationName() const
{
    return ReadSetting(QStringLiteral("Install_Organisation"), QString(), QStringLiteral("S"), true, ProductKey)
        .toString();
}

void DatabaseCreator::makeNewLocation()
{
    if (state().table.isFull()) {
        dialogs().message(TooManyLocationsMessage(), Icon::Warning);
        dm_.list().selectHighest();
        return;
    }
    QDir().mkpath(shared().dataFolder);
    const QString folder = dialogs().chooseFolder(QStringLiteral("Please make a new data folder"), shared().dataFolder);
    if (folder.isEmpty()) {
        dm_.list().selectHighest();
        return;
    }
    const bool folderWasThere = QFileInfo(folder).isDir();
    if (!folderWasThere && !QDir().mkdir(folder))
        throw EPYCException(QStringLiteral("Unable to create the folder, please check your access rights to this location."));
    const QDir dir(folder);
    if ((QFileInfo::exists(dir.filePath(QStringLiteral("pennant.fdb"))) ||
         QFileInfo::exists(dir.filePath(QStringLiteral("pennant.gdb")))) &&
        dialogs().ask(QStringLiteral("There is already a database in this location. If you proceed, you will replace it "
                                     "with a blank database. Do you wish to proceed?"),
                      Button::Yes | Button::No, Icon::Warning) != Button::Yes)
        return;
    const QString templateFile = TemplateDatabase(true);
    if (templateFile.isEmpty())
        throw EPYCException(QStringLiteral("The blank database to be copied was not found.") + QLatin1Char('\n') +
                            QStringLiteral("Please contact Kestrelby Support for assistance"));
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
        throw EPYCException(notCreated(newFile));
    }
    // A database on another computer is set up through its server.
    const bool network = IsMappedNetworkDrive(newFile);
    const QString proposed = network ? MapLocationPath(newFile, GetServerOfPath(newFile), state().table) : newFile;
    const QString organisation = organisationName();
    bool added = false;
    try {
        added = dm_.editor().editLocationDetails(1, proposed, network ? newFile : QString(), [&](const PennantRec &rec) {
            // Only the database just made is set up, never one the dialog was
            // pointed at instead.
            if (rec.Location != proposed) {
                dm_.editor().requireLocationOpens(rec);
                return true;
            }
            PennantRec copy = rec;
            copy.Location = siblingPath(rec.Location, buildingName);
            initialiseNewDatabase(organisation, ConnectString(copy), newFile);
            QFile::remove(newFile);
            if (!QFile::rename(building, newFile))
                throw EPYCException(notCreated(newFile));
            return true;
        });
    } catch (...) {
        // A set-up that failed leaves the folder as it was.
        removeMade(building, madeFolder);
        throw;
    }
    if (!added)
        removeMade(building, madeFolder);
    dm_.list().selectHighest();
}

bool DatabaseCreator::createFirstDatabase(QString organisationName)
{
    if (!dm_.locationName)
        return false;
    const QString title = env().applicationTitle;
    const auto firstRunOff = [] {
        WriteSetting(QStringLiteral("First Time Run"), 0, QStringLiteral("I"), true, ProductKey);
    };
    dialogs().message(QStringLiteral("This is the first time you have run %1 since setup. You will now be given the "
                                     "chance to setup your own database.")
                          .arg(title),
                      Icon::Question);
    const QString suggested = cleanFolderName(organisationName);
    QDir().mkpath(shared().dataFolder);
    QString folderName;
    bool made = false;
    // Why the name typed was refused: the window shows it before it asks again.
    QString refusal;
    const LocationNameQuestion question{QStringLiteral("New %1 Location").arg(title),
                                        QStringLiteral("Enter location name for your organisation's data"), suggested,
                                        QString(), true};
    for (int attempt = 0; attempt < 3 && !made; ++attempt) {
        LocationNameQuestion ask = question;
        ask.refusal = std::exchange(refusal, QString());
        const auto entered = dm_.locationName(ask);
        if (!entered) {
            if (!dialogs().confirm(QStringLiteral("You have cancelled the creation of a blank database,\nwould you like "
                                                  "to be prompted again next time to create a database?")))
                firstRunOff();
            return false;
        }
        const QString name = cleanFolderName(*entered).trimmed();
        if (name.isEmpty()) {
            refusal = QStringLiteral("Please enter your organisation name.");
            continue;
        }
        const QString folder = QDir(shared().dataFolder).filePath(name);
        if (QFileInfo::exists(folder)) {
            refusal = QStringLiteral("The folder %1 already exists.\nPlease try again.").arg(QDir::toNativeSeparators(folder));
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
    if (!refusal.isEmpty()) {
        LocationNameQuestion last = question;
        last.refusal = refusal;
        last.ask = false;
        (void)dm_.locationName(last);
    }
    QString madeFolder;
    if (made) {
        madeFolder = QDir(shared().dataFolder).filePath(folderName);
    } else {
        // The fallback name may already hold a database (made by an earlier
        // first run): that one is never replaced by a blank copy; the next
        // free name is taken instead.
        const QString fallback = QStringLiteral("My Organisation");
        folderName = fallback;
        for (int n = 2; QFileInfo::exists(QDir(shared().dataFolder).filePath(folderName + QStringLiteral("/pennant.fdb"))) ||
                        QFileInfo::exists(QDir(shared().dataFolder).filePath(folderName + QStringLiteral("/pennant.gdb")));
             ++n)
            folderName = fallback + QLatin1Char(' ') + QString::number(n);
        organisationName = fallback;
        dialogs().message(QStringLiteral("Your %1 database will be created with the name \"%2\"").arg(title, folderName));
        const QString folder = QDir(shared().dataFolder).filePath(folderName);
        if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
            madeFolder = folder;
    }
    const QString newFile = QDir(QDir(shared().dataFolder).filePath(folderName)).filePath(QStringLiteral("pennant.fdb"));
    const QString templateFile = TemplateDatabase(false);
    if (templateFile.isEmpty()) {
        removeMade({}, madeFolder);
        firstRunOff();
        throw EPYCException(QStringLiteral("The blank database to be copied was not found."));
    }
    if (!copyTemplate(templateFile, newFile)) {
        removeMade({}, madeFolder);
        firstRunOff();
        throw EPYCException(notCreated(newFile));
    }
    if (organisationName.isEmpty())
        organisationName = folderName;
    // The database made is listed and launched even when selecting it meets
    // a failure (its ODBC data source, say); that failure is raised after.
    maintenance::HeldFailure held;
    if (IsMappedNetworkDrive(newFile)) {
        // The copy stays when the dialog is cancelled; nothing else is set up.
        if (!dm_.editor().editLocationDetails(1, newFile, {}, [&](const PennantRec &rec) {
                if (rec.Location != newFile) {
                    dm_.editor().requireLocationOpens(rec);
                    return true;
                }
                initialiseNewDatabase(organisationName, ConnectString(rec), newFile);
                return true;
            }))
            return false;
    } else {
        // Set up first, listed after: a database whose set-up failed is
        // neither kept nor offered for launch.
        try {
            initialiseNewDatabase(organisationName, newFile, newFile);
        } catch (...) {
            removeMade(newFile, madeFolder);
            firstRunOff();
            throw;
        }
        held.run([&] {
            dm_.editor().addLocationRow(QStringLiteral("SIN"), folderName, newFile, NewLocationUser(),
                                        NewLocationPassword(), {});
        });
    }
    // The association named here is the workstation's (its crash reports
    // name it), unless the workstation was registered already.
    if (ReadSetting(QStringLiteral("Registration_Name"), QString(), QStringLiteral("S"), true, LauncherKey)
            .toString()
            .trimmed()
            .isEmpty())
        WriteSetting(QStringLiteral("Registration_Name"), organisationName, QStringLiteral("S"), true, LauncherKey);
    held.run([&] { dm_.list().selectHighest(); });
    dm_.launcher().requestLaunch();
    held.raise();
    return true;
}

void DatabaseCreator::initialiseNewDatabase(const QString &organisationName, const QString &database,
                                           const QString &shownAs)
{
    dm_.server().connect(database.isEmpty() ? state().connectString : database, true);
    struct Disconnect {
        DataManagerServer *m;
        ~Disconnect() { m->disconnect(); }
    } closeAtEnd{&dm_.server()};
    // One transaction: the new database is set up whole or not at all.
    const QString where = QStringLiteral("setting up the new database %1")
                              .arg(QDir::toNativeSeparators(shownAs.isEmpty() ? database : shownAs));
    NamedAction(where, dm_.server().connection(), [&](db::Transaction &tr) {
        const auto run = [&](const QString &sql, const QVariantList &params) {
            db::Query q(tr, sql);
            q.setParams(params);
            q.execute();
        };
        run(QStringLiteral("Update IDCtrl Set RunSetupWizard='T'"), {});
        if (env().clientId == QLatin1String("0003"))
            run(QStringLiteral("Update IDCtrl Set HoopExp2= :CE"),
                {QDir(shared().programFolder).filePath(QStringLiteral("courtdump"))});
        if (env().clientDefaults) {
            const NewDatabaseDefaults &d = *env().clientDefaults;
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
            run(QStringLiteral("Update IDCtrl Set Default_Sport=:DS"), {env().defaultSportId});
        }
        run(QStringLiteral("Update IDCtrl Set Real_Registration_Name=:RN"), {organisationName});
        run(QStringLiteral("Update IDCtrl Set Registration_Name=:RN"), {organisationName});
    });
}

} // namespace pennant
