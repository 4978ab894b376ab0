/*
 * Holds the program-wide mail hosts and SMTP settings, fills the latter from the stored settings,
 * and decides which exceptions deserve a crash report and what is attached to it. SmtpSettings()
 * has only its defaults until LoadSmtpSettings has run.
 */
#include "core/MailSettings.h"

#include "core/EPYCException.h"

#include <platform/archive/Zip.h>
#include <platform/settings/SecretStore.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/Errors.h>

#include <QDir>
#include <QFileInfo>

namespace pennant {

TMailHosts &MailHosts()
{
    static TMailHosts hosts;
    return hosts;
}

TSmtpSettings &SmtpSettings()
{
    static TSmtpSettings settings;
    return settings;
}

void LoadSmtpSettings(TSmtpSettings &s)
{
    auto read = [](const char *name, const QVariant &def, const char *kind) {
        return ReadSetting(QString::fromUtf8(name), def, QString::fromUtf8(kind), true, ProductKey);
    };
    TSMTPAuthType &a = s.SmtpAuthSettings;
    a.GMail = read("GMail", false, "B").toBool();
    a.Hotmail = read("Hotmail", false, "B").toBool();
    // Depends on the two flags read just above, so they must be loaded first.
    a.UseAuthentication = (a.GMail || a.Hotmail) ? true : read("Use Authentication", false, "B").toBool();
    a.AuthType = read("SMTP Auth Type", 0, "I").toInt();
    a.UserID = read("SMTP User ID", QString(), "S").toString();
    a.Password = settings::SecretStore::takeFromSettings(SmtpPasswordSecret, ProductKey);
    bool ok = false;
    const int port = read("SMTP Server Port", QStringLiteral("25"), "S").toString().trimmed().toInt(&ok);
    // The text " 587 " gives 587; an empty one fails the conversion and gives 25.
    s.SmtpPort = ok ? port : 25;
    s.SmtpServer = read("SMTP Server", QString(), "S").toString();
}

bool CrashReportFilter(const std::exception_ptr &error)
{
    try {
        // Rethrowing lets the handlers sort the error by type. The pointer must hold an exception,
        // since rethrowing a null one is undefined.
        std::rethrow_exception(error);
    } catch (const EPYCException &) {
        return false;
    } catch (const EConvertError &) {
        return false;
    } catch (...) {
        return true;
    }
}

QString CrashReportAttachment(const QString &programFolder)
{
    const QDir dir(programFolder);
    const QString log = dir.filePath(QStringLiteral("bootstrap.log"));
    if (!QFileInfo::exists(log))
        return {};
    const QString zip = dir.filePath(QStringLiteral("bootstrap.zip"));
    archive::ZipWriter writer;
    archive::ZipError error;
    // The chain stops at the first step that fails, and the uncompressed log is returned instead.
    if (writer.create(zip, &error) && writer.addFile(QStringLiteral("bootstrap.log"), log, &error) &&
        writer.commit(&error))
        return zip;
    return log;
}

} // namespace pennant
