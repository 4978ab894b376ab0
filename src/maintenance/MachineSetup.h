#pragma once
// Small routines that learn about the machine: file versions, folders, drives
// and disks, the network address, the database engine and ODBC driver
// installations, processes, file sizes and dates, and the credentials file of
// the database login.
//
// The Windows services behind some of them (drives, the engine's registry
// entries, ODBC) come from the machine services (platform/machine); on this
// system a Windows-only notion reports absence: no drive letters, no CD-ROM
// drives, no registry classes; version resources exist only for the program
// itself (its name, version and organisation).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace pennant {

// The version strings of the last file read by ReadFileVersionInfo.
struct TFileVersionInfo {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyRight;
    QString LegalTradeMark;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
};
TFileVersionInfo &FileVersionInfo();

// Fills FileVersionInfo() for FileName (empty: the running program).
void ReadFileVersionInfo(const QString &fileName = {});

// 0 the system's root folder, 1 the temporary folder, 2 the system library
// folder, 3 the current folder.
QString GetSpecialFolder(int kind);
// The system library folder; std::runtime_error when there is none.
QString GetSystemDir();
// The folder programs are installed under ("/opt").
QString GetProgramFilesDir();

// Starts the command line (split into program and arguments, never given to a
// command interpreter) and waits for it; its exit code, -1 when it cannot be
// started.
int RunAndWait(const QString &commandLine, int showWindow = 1);

// Last-modified time; an invalid date-time (0) when the file does not exist.
QDateTime GetFileDateTime(const QString &fileName);
// Size in megabytes; 0 when not found.
double GetFileSizeMB(const QString &fileName);

bool IsWindowsXP();
bool IsCDROMDrive(const QString &driveLetter);
bool IsDiskInDrive(int driveNumber);
// "A" to "Z" in either case give 1 to 26, anything else 0.
int DriveLetterToNumber(const QString &letter);
// Free and total bytes of the file system that holds Path (a folder or a
// file); -1 on failure.
qint64 GetDiskFreeBytes(const QString &path);
qint64 GetDiskSizeBytes(const QString &path);
// The processor's clock in MHz as the system reports it; 0 when unknown.
int GetCPUSpeedMHz();
// This computer's IP address as dotted text; empty when the host name cannot
// be resolved and no interface has one.
QString GetLocalIPAddress();

// The display name of a file or folder (its name), Path itself when none.
QString GetShellDisplayName(const QString &path);
// The first non-empty part between separators (the server of a UNC path).
QString FirstPathSegment(const QString &path);
// All parts but the last, each followed by Delimiter; empty when there is
// only one part.
QString RemoveLastSegment(const QString &text, const QString &delimiter);
// The computer that holds a path on a network drive or a UNC path; empty for
// a local path.
QString GetServerOfPath(const QString &path);
// True when Path lies on a network drive (see platform/machine).
bool IsMappedNetworkDrive(const QString &path);
// One line "<mount point>: <remote name>" per network drive; the count.
int ListNetworkDrives(QStringList &list);

// Database engine and ODBC.
inline const QString OdbcDriverName = QStringLiteral("Gemini InterBase ODBC Driver 2.0");
bool IsFirebirdInstalled();
QString GetFirebirdBinDir();
// True for a version text of an engine this program runs on: 2.1, 2.5 or 3
// and later ("LI-V3.0.11.33637 Firebird 3.0", "WI-V2.5.9", "3.0").
bool IsSupportedFirebirdVersion(const QString &version);
// The client library in use is supported.
bool IsSystemFbClientSupported();
// The server program is supported; its version is left in FileVersionInfo().
bool IsFirebirdServerSupported();
bool IsOdbcDriverInstalled();
bool ClassesRootKeyExists2(const QString &key);

// Machine settings.
QString ReadCDDriveSetting();
// 0: "Upgrade Method", 1: "Upgrade Version"; any other: 0.
int ReadUpgradeSetting(int which);
// The number before the first comma of the file's last line; 0 when the file
// is missing or that is no number.
int ReadScriptListLevel(const QString &fileName);

// The credentials file FileName in Folder (Folder empty: where the program
// reads it, CredentialsFilePath): "[Setup]" and "Access1=" + the enciphered
// user, written atomically and owner-only from its creation; the password goes
// to the secret store (StoreCredentialsFile). EPYCException "Unable to create
// file <path>\r\nYou do not have sufficient access to this folder" when it
// cannot be written, or when no credential cipher is installed.
[[nodiscard]] bool WriteCredentialsFile(const QString &user, const QString &password, const QString &folder,
                          const QString &fileName);
// The program's credential cipher (its EncryptText), installed at start-up.
using CredentialCipher = std::function<QString(const QString &)>;
CredentialCipher SetCredentialCipher(CredentialCipher cipher);

} // namespace pennant
