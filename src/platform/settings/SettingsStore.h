#pragma once
// The settings store: named, typed values kept outside the database, in two
// stores chosen per call by the Machine flag.
//
// Both stores are INI files laid out like registry keys: the key path that
// names a registry key is the section name (for example
// "Software\Kestrelby\Pennantry\TeamsForm\"), the value name is the entry
// name, and lookup ignores case as the registry does.
//
// Where the files live:
//   - InstallationType 4: both beside the program, "PYCMachine.ini" and
//     "PYCUser.ini" in the program's folder.
//   - Otherwise the user store is "PYCUser.ini" in the user's configuration
//     folder (QStandardPaths::GenericConfigLocation + "/Pennantry", on Linux
//     normally ~/.config/Pennantry), and the machine store is "PYCMachine.ini"
//     in the folder named by the environment variable
//     PENNANT_MACHINE_CONFIG_DIR, else in that same per-user folder: a
//     system-wide folder such as /etc is not writable by the users who run the
//     program, and a store the program cannot write is worse than a per-user
//     one. An administrator who wants one machine store for every user points
//     PENNANT_MACHINE_CONFIG_DIR at a shared, writable folder.
//
// Every call opens and closes the file; nothing is cached. Writes replace the
// file atomically. A damaged file is read as far as it can be; the damage is
// reported once through the error reporter (what and where) and missing values
// give their defaults. The first write into a damaged file keeps a copy of it
// beside it, with ".bad" appended to its name.
//
// Values: kinds "S" text, "I" integer and "B" Boolean (written 1 or 0; read
// also as true/false and yes/no). Any other kind reads and writes nothing.

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace pennant {

// The product key of the machine store, and the launcher key.
inline const QString ProductKey = QStringLiteral("Software\\Kestrelby\\Pennantry");
inline const QString LauncherKey = QStringLiteral("Software\\Kestrelby\\Launcher");

// Reads one value. Name may contain backslashes: everything up to the last one
// names a subkey below the store's key. Never fails: a missing value, a value
// that does not read as the kind, a default that is not of the kind and any
// error give Default back (for "S" a missing value gives Default as text).
// Results: "S" QString, "I" int, "B" bool.
QVariant ReadSetting(const QString &name, const QVariant &defaultValue, const QString &kind,
                     bool machine, const QString &key);

// Writes one value, converted to the kind (EConvertError when it does not
// convert). When the store cannot be written: in the machine store the error
// box about the access to the store is shown through the error reporter and
// the write is lost; in the user store EInOutError is raised to the caller.
void WriteSetting(const QString &name, const QVariant &value, const QString &kind, bool machine,
                  const QString &key);

// Erases one value (Name and Key as for WriteSetting). Errors as for
// WriteSetting.
void DeleteSetting(const QString &name, bool machine, const QString &key);

// Erases the key Key (a whole key path, which is the section name) and every
// key below it from a store. Errors as for WriteSetting.
void DeleteSettingsKey(bool machine, const QString &key);

namespace settings {

// The installation type (the machine setting "Server_Setup"): 4 keeps both
// stores beside the program. Set at start-up; 0 until then.
int installationType();
void setInstallationType(int type);

// Folders of the stores (see above). Setting a folder to an empty text
// returns it to its default. Tests point them at scratch folders.
QString programFolder();
void setProgramFolder(const QString &folder);
QString machineFolder();
void setMachineFolder(const QString &folder);
QString userFolder();
void setUserFolder(const QString &folder);

// The INI file of a store under the current installation type.
QString storeFile(bool machine);

// Where a value lives: the section (registry key path) and the entry name.
struct SettingLocation {
    QString section;
    QString valueName;
};
// The key and value-name rules of ReadSetting (ForRead) and WriteSetting.
SettingLocation settingLocation(const QString &name, bool machine, const QString &key, bool forRead);

// Receives the store's error messages meant for a person: damaged files and
// the machine store's access error. The program installs one that shows the
// error box; the default writes a warning to the log output.
using ErrorReporter = std::function<void(const QString &message)>;
ErrorReporter setErrorReporter(ErrorReporter reporter);
void reportError(const QString &message);

// The text shown when the machine store cannot be written.
QString machineStoreAccessMessage();

// Several reads and writes of one store in one opening of its file: the
// changes are written together by commit(), atomically. Used where one action
// writes many values (a grid layout, a window position).
class SettingsEditor {
public:
    explicit SettingsEditor(bool machine);

    QVariant read(const QString &name, const QVariant &defaultValue, const QString &kind,
                  const QString &key) const;
    // As WriteSetting, held until commit().
    void write(const QString &name, const QVariant &value, const QString &kind, const QString &key);
    // As DeleteSetting, held until commit().
    void deleteValue(const QString &name, const QString &key);
    // As DeleteSettingsKey, held until commit().
    void deleteKey(const QString &key);
    // Writes the changes; the errors of WriteSetting.
    void commit();

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

} // namespace settings
} // namespace pennant
