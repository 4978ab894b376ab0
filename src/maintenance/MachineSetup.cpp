/*
 * Answers questions about the computer for the Data Manager, such as its folders, disks, address
 * and Firebird version, and also runs commands and writes the credentials file. The functions are
 * free-standing, and those about network drives, Firebird and the ODBC driver pass the question to
 * sys::machineServices(). Two values are shared by the whole process: the version record, which
 * ReadFileVersionInfo() and IsFirebirdServerSupported() both overwrite, and the credential cipher,
 * which must be set before WriteCredentialsFile() is called. Many functions report failure through
 * a plain value such as 0, -1 or an empty string; GetSystemDir() and WriteCredentialsFile() throw.
 */
#include "maintenance/MachineSetup.h"

#include "platform/db/Connection.h"
#include "platform/machine/MachineServices.h"
#include "platform/settings/SettingsStore.h"
#include "core/Credentials.h"
#include "core/EPYCException.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>

#include <cmath>
#include <stdexcept>

namespace pennant {

namespace {
// Created on first use and empty until SetCredentialCipher() fills it, which is the state
// WriteCredentialsFile() tests for.
CredentialCipher &cipher()
{
    static CredentialCipher c;
    return c;
}
} // namespace

TFileVersionInfo &FileVersionInfo()
{
    static TFileVersionInfo info;
    return info;
}

void ReadFileVersionInfo(const QString &fileName)
{
    TFileVersionInfo info;
    const QString own = QCoreApplication::applicationFilePath();
    // Canonical paths make a symbolic link to the program count as the program. For any other file
    // the blank record is stored, so nothing from an earlier call remains.
    if (fileName.isEmpty() || QFileInfo(fileName).canonicalFilePath() == QFileInfo(own).canonicalFilePath()) {
        info.CompanyName = QCoreApplication::organizationName();
        info.FileDescription = QCoreApplication::applicationName();
        info.FileVersion = QCoreApplication::applicationVersion();
        info.InternalName = QFileInfo(own).completeBaseName();
        info.OriginalFileName = QFileInfo(own).fileName();
        info.ProductName = QCoreApplication::applicationName();
        info.ProductVersion = QCoreApplication::applicationVersion();
    }
    FileVersionInfo() = info;
}

// An unknown kind gives an empty string, but kind 2 can throw, because GetSystemDir() does when
// neither folder exists.
QString GetSpecialFolder(int kind)
{
    switch (kind) {
    case 0: return QDir::rootPath();
    case 1: return QDir::tempPath();
    case 2: return GetSystemDir();
    case 3: return QDir::currentPath();
    default: return {};
    }
}

QString GetSystemDir()
{
    for (const char *d : {"/usr/lib", "/lib"})
        if (QFileInfo(QString::fromLatin1(d)).isDir())
            return QString::fromLatin1(d);
    throw std::runtime_error("The system library folder was not found");
}

QString GetProgramFilesDir()
{
    return QStringLiteral("/opt");
}

// Blocks until the command ends, with no time limit, and returns its exit code; -1 stands for an
// empty line, a failed start or a crash. No shell is involved, so pipes and wildcards are not
// interpreted. Characters after the 512th are dropped.
int RunAndWait(const QString &commandLine, int)
{
    QStringList parts = QProcess::splitCommand(commandLine.left(512));
    if (parts.isEmpty())
        return -1;
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // The list is passed by reference, so the process gets it without the program name, in
    // whichever order the two arguments are evaluated.
    p.start(parts.takeFirst(), parts);
    if (!p.waitForStarted())
        return -1;
    p.waitForFinished(-1);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QDateTime GetFileDateTime(const QString &fileName)
{
    const QFileInfo fi(fileName);
    return fi.exists() ? fi.lastModified() : QDateTime();
}

double GetFileSizeMB(const QString &fileName)
{
    // The division by 1024 twice makes 1572864 bytes 1.5. A folder or a missing file gives 0.0,
    // the same as an empty file.
    const QFileInfo fi(fileName);
    return fi.isFile() ? double(fi.size()) / 1024.0 / 1024.0 : 0.0;
}

bool IsWindowsXP() { return false; }
bool IsCDROMDrive(const QString &) { return false; }
bool IsDiskInDrive(int) { return false; }

// "c" and "C" both give 3; "C:" gives 0 because only a single letter is accepted.
int DriveLetterToNumber(const QString &letter)
{
    if (letter.size() != 1)
        return 0;
    const QChar c = letter.at(0).toUpper();
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z') ? c.unicode() - 'A' + 1 : 0;
}

// -1 means that the volume could not be read, which keeps it apart from a full disk with 0 bytes
// free.
qint64 GetDiskFreeBytes(const QString &path)
{
    const QStorageInfo s(path);
    return s.isValid() && s.isReady() ? s.bytesFree() : -1;
}

qint64 GetDiskSizeBytes(const QString &path)
{
    const QStorageInfo s(path);
    return s.isValid() && s.isReady() ? s.bytesTotal() : -1;
}

int GetCPUSpeedMHz()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // The multiline option lets ^ match at each line, not just at the start of the text. The first
    // processor listed decides, so 2399.998 gives 2400; a system without this line gives 0.
    static const QRegularExpression re(QStringLiteral("^cpu MHz\\s*:\\s*([0-9.]+)"), QRegularExpression::MultilineOption);
    const auto m = re.match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? int(std::lround(m.captured(1).toDouble())) : 0;
}

QString GetLocalIPAddress()
{
    QString address;
    const QHostInfo info = QHostInfo::fromName(QHostInfo::localHostName());
    for (const QHostAddress &a : info.addresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            address = a.toString(); // the last one of the list
    // A host name often resolves to the loopback address on its own machine, so the network
    // interfaces are searched next. If they have nothing better, the loopback or empty address is
    // returned.
    if (address.isEmpty() || QHostAddress(address).isLoopback()) {
        for (const QHostAddress &a : QNetworkInterface::allAddresses())
            if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
                return a.toString();
    }
    return address;
}

QString GetShellDisplayName(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    // A path ending in a separator has no file name, so it is returned whole.
    return name.isEmpty() ? path : name;
}

QString FirstPathSegment(const QString &path)
{
    return sys::firstPathSegment(path);
}

// Keeps the delimiter at the end: "a/b/c" gives "a/b/". "a/b/" comes back unchanged, since its
// last segment is the empty one, and text without the delimiter gives an empty string.
QString RemoveLastSegment(const QString &text, const QString &delimiter)
{
    QStringList parts = text.split(delimiter);
    if (parts.size() <= 1)
        return {};
    parts.removeLast();
    QString out;
    for (const QString &p : parts)
        out += p + delimiter;
    return out;
}

QString GetServerOfPath(const QString &path)
{
    return sys::machineServices().serverOfPath(path);
}

bool IsMappedNetworkDrive(const QString &path)
{
    return sys::machineServices().isMappedNetworkDrive(path);
}

// Appends to what the list already holds; the return value counts only the drives found in this
// call.
int ListNetworkDrives(QStringList &list)
{
    const QList<sys::NetworkMount> drives = sys::machineServices().networkDrives();
    for (const sys::NetworkMount &d : drives)
        list << d.mountPoint + QStringLiteral(": ") + d.source;
    return int(drives.size());
}

bool IsFirebirdInstalled()
{
    return sys::machineServices().isFirebirdInstalled();
}

QString GetFirebirdBinDir()
{
    return sys::machineServices().firebirdBinDir();
}

// The first pair of numbers in the text decides: 2.0 is refused, 2.1 and 3.0 pass. Text without
// such a pair counts as unsupported.
bool IsSupportedFirebirdVersion(const QString &version)
{
    static const QRegularExpression re(QStringLiteral("(\\d+)\\.(\\d+)"));
    const auto m = re.match(version);
    if (!m.hasMatch())
        return false;
    const int major = m.captured(1).toInt();
    const int minor = m.captured(2).toInt();
    return major >= 3 || (major == 2 && minor >= 1);
}

bool IsSystemFbClientSupported()
{
    return IsSupportedFirebirdVersion(db::Connection::clientVersion());
}

bool IsFirebirdServerSupported()
{
    const QString version = sys::machineServices().firebirdServerVersion();
    TFileVersionInfo info;
    info.FileVersion = version;
    info.ProductVersion = version;
    info.ProductName = version.isEmpty() ? QString() : QStringLiteral("Firebird");
    // The shared record is replaced even when no server is found, so a caller that needs earlier
    // file details must take them before asking.
    FileVersionInfo() = info;
    return !version.isEmpty() && IsSupportedFirebirdVersion(version);
}

bool IsOdbcDriverInstalled()
{
    return sys::machineServices().isOdbcDriverInstalled(OdbcDriverName);
}

bool ClassesRootKeyExists2(const QString &)
{
    return false;
}

QString ReadCDDriveSetting()
{
    return ReadSetting(QStringLiteral("CD Drive"), QString(), QStringLiteral("S"), true, ProductKey).toString();
}

int ReadUpgradeSetting(int which)
{
    if (which == 0)
        return ReadSetting(QStringLiteral("Upgrade Method"), 0, QStringLiteral("I"), true, ProductKey).toInt();
    if (which == 1)
        return ReadSetting(QStringLiteral("Upgrade Version"), 0, QStringLiteral("I"), true, ProductKey).toInt();
    return 0;
}

int ReadScriptListLevel(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    QString last;
    // Only the last line with text counts, so blank lines at the end do no harm. Its first field
    // is the level: "120,x" gives 120.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString l = QString::fromLatin1(line).trimmed();
        if (!l.isEmpty())
            last = l;
    }
    bool ok = false;
    const int level = last.section(QLatin1Char(','), 0, 0).trimmed().toInt(&ok);
    return ok ? level : 0;
}

// Hands back the cipher it replaces, so a caller can put the former one back later.
CredentialCipher SetCredentialCipher(CredentialCipher c)
{
    CredentialCipher previous = std::move(cipher());
    cipher() = std::move(c);
    return previous;
}

bool WriteCredentialsFile(const QString &user, const QString &password, const QString &folder,
                          const QString &fileName)
{
    const QString path = CredentialsFilePath(fileName, folder);
    // Tested before anything is stored, so a call without a cipher leaves no file from here.
    // Failure is told by exception, as the only value returned is true.
    if (!cipher())
        throw EPYCException(QStringLiteral("Unable to create file ") + QDir::toNativeSeparators(path) +
                            QStringLiteral("\r\nYou do not have sufficient access to this folder"));
    StoreCredentialsFile(path, cipher()(user), password);
    return true;
}

} // namespace pennant
