/*
 * Reads and writes the settings of this workstation: last choices, the crash report subject,
 * printers, the HTTP proxy and the folders of a database. Values go into records that live as long
 * as the program, built at the first call of their accessor, or into Globals(). The loaders fill a
 * record the caller passes in, so the accessors alone return defaults until a loader has run.
 * Setting names and keys must stay the same between reading and writing, or saved values are no
 * longer found.
 */
#include "core/WorkstationSettings.h"

#include "core/GlobalState.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/CrashReport.h"
#include "platform/sys/Errors.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QGuiApplication>

namespace pennant {

void LoadLastChoices(TLastChoices &c, int currentSeasonID)
{
    const settings::SettingsEditor store(true);
    auto readInt = [&store](const char *name, int def) {
        return store.read(QString::fromLatin1(name), def, QStringLiteral("I"), ProductKey).toInt();
    };
    c.LastPlayerID = readInt("Last Player", 0);
    c.LastClubID = readInt("Last Club", 0);
    c.LastCompID = readInt("Last Comp", 0);
    c.LastTeamID = readInt("Last Team", 0);
    c.LastOrderField = readInt("Last Order Field", 1);
    c.LastMailClient = readInt("Last Mail Client", 0);
    c.LastMemberOrder = readInt("Last Member Order", 1);
    // Without a saved season the current one is taken, so the caller must know it before loading.
    c.LastSeasonID = readInt("Last Season", currentSeasonID);
    c.LastMemberSeasonID = readInt("Last Member Season", currentSeasonID);
    // Sorts by column number, "ORDER BY 1" when nothing is saved. It is built once here and does
    // not follow a later change of LastOrderField.
    c.CompOrderBy = QStringLiteral("ORDER BY ") + QString::number(c.LastOrderField);
}

TLastChoices &LastChoices()
{
    static TLastChoices choices;
    return choices;
}

TWorkstationValues &WorkstationValues()
{
    static TWorkstationValues values;
    return values;
}

void ReadCrashReportSubject()
{
    TGlobalState &g = Globals();
    g.RegistrationName =
        ReadSetting(QStringLiteral("Registration_Name"), QString(), QStringLiteral("S"), true, LauncherKey).toString();
    TWorkstationValues &w = WorkstationValues();
    w.CrashReportSubject =
        QGuiApplication::applicationDisplayName() + QStringLiteral(" Error Log from ") + g.RegistrationName;
    // The subject is held in both records and in the reporter; all are set here so that they
    // agree. The reporter may not exist, hence the test below.
    g.CrashReportSubject = w.CrashReportSubject;
    if (sys::CrashReporter *reporter = sys::CrashReporter::instance())
        reporter->setSubject(g.CrashReportSubject);
}

TPrinterChoice ResolvePrinter(const QString &indexSetting, const QString &nameSetting, const QStringList &printers)
{
    TPrinterChoice p;
    p.Index = ReadSetting(indexSetting, 0, QStringLiteral("I"), true, LauncherKey).toInt();
    p.Name = ReadSetting(nameSetting, QString(), QStringLiteral("S"), true, LauncherKey).toString();
    // A saved name wins over the index, since a printer's place in the list can change. Index 0 is
    // also the default for "not set", so it is not turned into a name. With printers A, B, C,
    // index 2 and no name, "C" is chosen and saved.
    if (p.Name.isEmpty() && p.Index > 0 && p.Index < printers.size()) {
        p.Name = printers.at(p.Index);
        try {
            WriteSetting(nameSetting, p.Name, QStringLiteral("S"), true, LauncherKey);
        } catch (const std::exception &) {
            // The name is worked out again at the next start.
        }
    }
    // The index is worked out afresh from the name. A named printer that is not in the list keeps
    // its Name but gets -1, so check Index before using it.
    p.Index = p.Name.isEmpty() ? -1 : int(printers.indexOf(p.Name));
    return p;
}

void SaveLastChoice(const QString &name, const QString &value, const QString &kind)
{
    if (kind == QLatin1String("I")) {
        bool ok = false;
        // The text is checked before writing, so a bad number raises and leaves the saved value
        // alone; " 12 " is stored as the number 12.
        const int number = value.trimmed().toInt(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
        WriteSetting(name, number, kind, true, ProductKey);
        return;
    }
    WriteSetting(name, value, kind, true, ProductKey);
}

THttpProxySettings &HttpProxySettings()
{
    static THttpProxySettings record;
    return record;
}

void LoadProxySettings(THttpProxySettings &s)
{
    const QString S = QStringLiteral("S");
    s.UseProxy = ReadSetting(QStringLiteral("Use HTTP Proxy"), false, QStringLiteral("B"), true, ProductKey).toBool();
    s.Server = ReadSetting(QStringLiteral("Proxy Server"), QString(), S, true, ProductKey).toString();
    s.Port = ReadSetting(QStringLiteral("Proxy Port"), QString(), S, true, ProductKey).toString();
    s.UserName = ReadSetting(QStringLiteral("Proxy UserName"), QString(), S, true, ProductKey).toString();

    // The password comes through the secret store, not through ReadSetting like the other fields.
    s.Password = settings::SecretStore::takeFromSettings(ProxyPasswordName, ProductKey);
}

bool LoadSystemProxySettings(THttpProxySettings &s)
{
    // The lower-case variable wins; the upper-case one is asked when the first is unset or blank.
    QString proxy = qEnvironmentVariable("http_proxy").trimmed();
    if (proxy.isEmpty())
        proxy = qEnvironmentVariable("HTTP_PROXY").trimmed();
    s.UseProxy = !proxy.isEmpty();
    // Without a proxy, Server and Port keep what the caller had in them; UseProxy tells whether
    // they count.
    if (proxy.isEmpty())
        return s.UseProxy;

    const qsizetype scheme = proxy.indexOf(QStringLiteral("://"));
    if (scheme >= 0)
        proxy = proxy.mid(scheme + 3);
    const qsizetype slash = proxy.indexOf(QLatin1Char('/'));
    if (slash >= 0)
        proxy = proxy.left(slash);
    // The user part is dropped and not copied to UserName or Password. The last "@" is taken
    // because a password may hold one itself: "me:p@w@host:3128" leaves "host:3128".
    const qsizetype at = proxy.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        proxy = proxy.mid(at + 1);
    if (proxy.isEmpty())
        return s.UseProxy;

    qsizetype colon = -1;
    if (proxy.startsWith(QLatin1Char('['))) {
        // An IPv6 address in brackets: its own colons do not split it.
        const qsizetype close = proxy.indexOf(QLatin1Char(']'));
        // The search starts at the bracket: in "[::1]:3128" it closes at 4 and the colon is found
        // at 5, giving the server "[::1]", brackets kept, and port "3128". Without a closing
        // bracket the whole text is the server.
        colon = close < 0 ? -1 : proxy.indexOf(QLatin1Char(':'), close);
    } else {
        colon = proxy.indexOf(QLatin1Char(':'));
    }
    if (colon < 0) {
        s.Server = proxy;
        // Cleared so that a port from an earlier load does not stay with the new server.
        s.Port.clear();
    } else {
        s.Server = proxy.left(colon);
        s.Port = proxy.mid(colon + 1);
    }
    return s.UseProxy;
}

QString DatabaseFolderSetting(const QString &kind, int location, const QString &databaseName)
{
    // A numbered location has its own setting, such as kind "ExportPath" with location 3 ending in
    // "ExportPath3". Without a database name there is nothing to digest, so location 0 uses this
    // form too.
    if (location > 0 || databaseName.isEmpty())
        return QStringLiteral("Pennantry\\Locations\\") + kind + QString::number(location);
    // the name may hold a server part ("host:/path"): the digest keeps it out of the setting's name
    const QString file = databaseName.contains(QLatin1String(":/")) ? databaseName
                                                                     : QFileInfo(databaseName).absoluteFilePath();
    // The first 20 hex digits give a name of fixed length without path characters. The same path
    // text must give the same digest, so changing the hash, the length or the path form would lose
    // the saved folders.
    const QByteArray digest = QCryptographicHash::hash(file.toUtf8(), QCryptographicHash::Sha1).toHex().left(20);
    return QStringLiteral("Pennantry\\Databases\\") + kind + QString::fromLatin1(digest);
}

void LoadCommandLineDatabaseFolders(const QString &databaseName)
{
    TGlobalState &g = Globals();
    // Pairs the kind of folder with the global it fills, so both go through the same steps.
    for (const auto &[kind, folder] : {std::pair{QStringLiteral("ExportPath"), &g.ExportFolder},
                                       std::pair{QStringLiteral("ImportPath"), &g.ImportFolder}}) {
        const QString saved = ReadSetting(DatabaseFolderSetting(kind, 0, databaseName), QString(),
                                          QStringLiteral("S"), false, LauncherKey)
                                  .toString();
        // A folder that is not saved or no longer exists leaves the global as it was.
        if (!saved.isEmpty() && QFileInfo(saved).isDir())
            *folder = saved;
    }
}

} // namespace pennant
