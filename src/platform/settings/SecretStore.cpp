/*
 * Keeps named passwords in the desktop keyring or, failing that, in an INI file for the owner
 * alone. Reading and writing try one blocking keyring job first when backend and session allow it,
 * and turn to the file when the job fails; removing goes through both places. Each change to the
 * file loads the whole document and saves it whole again, so nothing is cached between calls and
 * the chosen backend is the one state shared.
 */
#include "platform/settings/SecretStore.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef PENNANT_HAVE_KEYCHAIN
#include <QEventLoop>
#include <QTimer>
#include <qt6keychain/keychain.h>
#endif

namespace pennant::settings {

namespace {

SecretStore::Backend chosenBackend = SecretStore::Backend::Automatic;
const QString SecretsSection = QStringLiteral("Secrets");
constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool keyringMayRun()
{
#ifdef PENNANT_HAVE_KEYCHAIN
    return chosenBackend == SecretStore::Backend::Automatic &&
           !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
#else
    return false;
#endif
}

#ifdef PENNANT_HAVE_KEYCHAIN
// Runs a keyring job to its end. Returns its error code.
QKeychain::Error runJob(QKeychain::Job &job)
{
    // The callers keep the job on their stack, so it must not delete itself; its error is also
    // still read after it has finished.
    job.setAutoDelete(false);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a keyring that never answers
    job.start();
    // The job may finish inside start(), when quit() has no running loop to stop; entering the
    // loop then would wait out the whole ten seconds.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The timer ended the loop, so the job counts as failed and the caller goes on to the file.
    if (!finished)
        return QKeychain::OtherError;
    return job.error();
}
#endif

IniDocument loadSecrets()
{
    const QString path = SecretStore::fileName();
    // Qt reports the current user's rights beside the owner's, so a 0600 file shows ReadUser and
    // WriteUser too; unless both were masked out, the permissions would be set anew on each load.
    if (QFileInfo::exists(path)) {
        // Keep the file private even when something loosened its permissions.
        if ((QFile::permissions(path) & ~(OwnerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser)) != 0)
            QFile::setPermissions(path, OwnerOnly);
    }
    return loadIniFile(path).document;
}

void saveSecrets(const IniDocument &doc)
{
    const QString why = saveIniFile(SecretStore::fileName(), doc, OwnerOnly);
    if (!why.isEmpty())
        throw EInOutError(QStringLiteral("The password file %1 cannot be written: %2")
                              .arg(QDir::toNativeSeparators(SecretStore::fileName()), why));
}

void removeFromFile(const QString &name)
{
    if (!QFileInfo::exists(SecretStore::fileName()))
        return;
    IniDocument doc = loadSecrets();
    if (doc.removeValue(SecretsSection, name))
        saveSecrets(doc);
}

} // namespace

SecretStore::Backend SecretStore::backend() { return chosenBackend; }
void SecretStore::setBackend(Backend backend) { chosenBackend = backend; }

QString SecretStore::serviceName() { return QStringLiteral("Pennantry"); }

QString SecretStore::fileName()
{
    // Taken from the machine store's path, so the file follows setMachineFolder and, for
    // installation type 4, lies in the program folder.
    return QFileInfo(storeFile(true)).absoluteDir().filePath(QStringLiteral("PYCSecrets.ini"));
}

std::optional<QString> SecretStore::read(const QString &name)
{
#ifdef PENNANT_HAVE_KEYCHAIN
    if (keyringMayRun()) {
        QKeychain::ReadPasswordJob job(serviceName());
        job.setKey(name);
        if (runJob(job) == QKeychain::NoError)
            return job.textData();
    }
#endif
    return loadSecrets().value(SecretsSection, name);
}

void SecretStore::write(const QString &name, const QString &value)
{
#ifdef PENNANT_HAVE_KEYCHAIN
    if (keyringMayRun()) {
        QKeychain::WritePasswordJob job(serviceName());
        job.setKey(name);
        job.setTextData(value);
        if (runJob(job) == QKeychain::NoError) {
            removeFromFile(name); // no second copy in a file
            return;
        }
    }
#endif
    IniDocument doc = loadSecrets();
    doc.setValue(SecretsSection, name, value);
    saveSecrets(doc);
}

void SecretStore::remove(const QString &name)
{
#ifdef PENNANT_HAVE_KEYCHAIN
    if (keyringMayRun()) {
        QKeychain::DeletePasswordJob job(serviceName());
        job.setKey(name);
        runJob(job);
    }
#endif
    removeFromFile(name);
}

QString SecretStore::takeFromSettings(const QString &name, const QString &key)
{
    const QString clear = ReadSetting(name, QString(), QStringLiteral("S"), true, key).toString();
    if (clear.isEmpty())
        return read(name).value_or(QString());
    // The password is stored before the clear copy is deleted. A failure is only noted here, so
    // that the deletion still runs and the message comes after it.
    QString refusal;
    try {
        write(name, clear);
    } catch (const std::exception &e) {
        refusal = QString::fromUtf8(e.what());
    }
    DeleteSetting(name, true, key);
    if (!refusal.isEmpty())
        reportError(QStringLiteral("The saved password \"%1\" could not be stored safely, so it has been removed from "
                                   "the settings file. Please enter it again in the settings.\n%2")
                        .arg(name, refusal));
    return clear;
}

} // namespace pennant::settings
