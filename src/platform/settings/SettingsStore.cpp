/*
 * Reads and writes typed settings in two INI stores, one for the machine and one for the user,
 * addressed like registry keys and values. An editor loads its store's file when it is built,
 * serves reads and changes from that document in memory, and writes the file only on commit. The
 * free functions at the end build a fresh editor for each call. Folders, installation type and
 * error reporter are shared by the whole process and have to be set before an editor is built,
 * because its path is fixed then.
 */
#include "platform/settings/SettingsStore.h"
#include "platform/settings/DataFolder.h"

#include "platform/settings/IniFile.h"
#include "platform/sys/Errors.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <cmath>
#include <limits>
#include <optional>

namespace pennant {
namespace settings {

namespace {

// An empty folder means "not set"; the getters then work out a default on each call instead of
// storing one here.
struct Config {
    int installationType = 0;
    QString programFolder;
    QString machineFolder;
    QString userFolder;
    ErrorReporter reporter;
};

Config &config()
{
    // Built on first use, so it can be used even while static objects of other source files are
    // being initialised.
    static Config c;
    return c;
}

QString defaultUserFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Pennantry");
}

const QString MachineFileName = QStringLiteral("PYCMachine.ini");
const QString UserFileName = QStringLiteral("PYCUser.ini");

bool isKind(const QString &kind, char k)
{
    // The letter k must be upper case. Kind "s" matches 'S', while "" and "SI" match nothing.
    return kind.size() == 1 && kind.at(0).toUpper() == QLatin1Char(k);
}

// " 12 " gives 12; "", "12a" and numbers outside the range of int give nothing, which read turns
// into the default.
std::optional<int> parseInt(const QString &text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<bool> parseBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 ||
        t.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0)
        return false;
    // Numbers count by being zero or not: "2" is true and "0" is false. Another word, such as
    // "on", gives nothing.
    if (auto i = parseInt(t))
        return *i != 0;
    return std::nullopt;
}

std::optional<int> variantToInt(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Tested before rounding, because a NaN, an infinity or a number beyond int has no int to
        // become.
        if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
            return std::nullopt;
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        return int(std::lround(d));
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parseInt(v.toString());
    default: {
        bool ok = false;
        // Goes through 64 bits so that the range test sees the real number: 3000000000 is refused,
        // not wrapped to a negative int.
        const qlonglong l = v.toLongLong(&ok);
        if (!ok || l > std::numeric_limits<int>::max() || l < std::numeric_limits<int>::min())
            return std::nullopt;
        return int(l);
    }
    }
}

std::optional<bool> variantToBool(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return parseBool(v.toString());
    default: {
        bool ok = false;
        // Read as a double so that a fraction is not cut to zero first: 0.4 is true here, although
        // variantToInt rounds it to 0.
        const double d = v.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return d != 0;
    }
    }
}

// For a value without text the type name stands in, so that the message does not show empty
// quotes.
QString describe(const QVariant &v) { return v.toString().isEmpty() ? v.typeName() : v.toString(); }

// The text written for Value under Kind; EConvertError when it does not convert.
QString storedText(const QVariant &value, const QString &kind, const QString &name)
{
    if (isKind(kind, 'S'))
        return value.toString();
    if (isKind(kind, 'I')) {
        if (auto i = variantToInt(value))
            return QString::number(*i);
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value for the setting \"%2\"")
                                .arg(describe(value), name));
    }
    if (auto b = variantToBool(value))
        return *b ? QStringLiteral("1") : QStringLiteral("0");
    throw EConvertError(
        QStringLiteral("'%1' is not a valid Boolean value for the setting \"%2\"").arg(describe(value), name));
}

// Damage to a file is reported once for each state of the file, so that a run
// that reads many values from one damaged file shows one error, and a file
// that is damaged again later is reported again.
void reportDamage(const QString &path, const IniLoadResult &r)
{
    static QSet<QString> reported;
    const QFileInfo info(path);
    const QString state = path + QLatin1Char('|') +
                          QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char('|') +
                          QString::number(info.size());
    if (reported.contains(state))
        return;
    // Noted before the message goes out, so a reporter that itself reads a setting from this file
    // does not set off the same report again.
    reported.insert(state);
    QString msg;
    if (!r.error.isEmpty()) {
        msg = QStringLiteral("The settings file %1 cannot be read: %2.\nDefault values are used for its settings.")
                  .arg(QDir::toNativeSeparators(path), r.error);
    } else {
        const int shown = 5;
        QStringList lines = r.problems.mid(0, shown);
        // With seven problems the message lists five and adds "... and 2 more".
        if (r.problems.size() > shown)
            lines << QStringLiteral("... and %1 more").arg(r.problems.size() - shown);
        msg = QStringLiteral("The settings file %1 is damaged:\n%2\nDefault values are used for the settings it "
                             "could not give; a copy of it is kept in %3 when settings are next saved.")
                  .arg(QDir::toNativeSeparators(path), lines.join(QLatin1Char('\n')),
                       QDir::toNativeSeparators(path + QStringLiteral(".bad")));
    }
    reportError(msg);
}

// Reports damage but still hands on the document, so the entries that could be read stay in use.
IniLoadResult loadStore(const QString &path)
{
    IniLoadResult r = loadIniFile(path);
    if (!r.error.isEmpty() || !r.problems.isEmpty())
        reportDamage(path, r);
    return r;
}

} // namespace

int installationType() { return config().installationType; }
void setInstallationType(int type) { config().installationType = type; }

QString programFolder()
{
    const QString &f = config().programFolder;
    return f.isEmpty() ? QCoreApplication::applicationDirPath() : f;
}
void setProgramFolder(const QString &folder) { config().programFolder = folder; }

// A folder set by the program wins over the environment variable, and that over the user's default
// folder. With neither set, both stores lie in one folder under different file names.
QString machineFolder()
{
    if (!config().machineFolder.isEmpty())
        return config().machineFolder;
    const QString env = qEnvironmentVariable("PENNANT_MACHINE_CONFIG_DIR");
    return env.isEmpty() ? defaultUserFolder() : env;
}
void setMachineFolder(const QString &folder) { config().machineFolder = folder; }

QString userFolder()
{
    return config().userFolder.isEmpty() ? defaultUserFolder() : config().userFolder;
}
void setUserFolder(const QString &folder) { config().userFolder = folder; }

QString userDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(folder);
    return folder;
}

QString storeFile(bool machine)
{
    const QString &fileName = machine ? MachineFileName : UserFileName;
    // This installation type keeps both stores beside the program; the machine and user folders
    // are not consulted.
    if (installationType() == 4)
        return QDir(programFolder()).filePath(fileName);
    return QDir(machine ? machineFolder() : userFolder()).filePath(fileName);
}

// Splits a name at its last backslash into a section and a value name. For the user store with key
// "K", "Forms\Main\Width" gives section "K\Forms\Main\" and value "Width"; the trailing backslash
// does no harm, as section names match without it. For the machine store ProductKey takes the
// place of key, which is then ignored.
SettingLocation settingLocation(const QString &name, bool machine, const QString &key, bool forRead)
{
    const qsizetype last = name.lastIndexOf(QLatin1Char('\\'));
    // When reading, a name equal to the program's own file path is one value name and is not
    // split.
    const bool plain =
        last < 0 ||
        (forRead && QString::compare(name, QCoreApplication::applicationFilePath(), Qt::CaseInsensitive) == 0);
    if (plain)
        return {machine ? ProductKey : key, name};
    const QString prefix = name.left(last + 1);
    QString valueName = name.mid(last + 1);
    valueName.remove(QLatin1Char('\\'));
    return {(machine ? ProductKey : key) + QLatin1Char('\\') + prefix, valueName};
}

// Hands back the former reporter so that the caller can restore it. An empty reporter sends
// messages to qWarning.
ErrorReporter setErrorReporter(ErrorReporter reporter)
{
    ErrorReporter old = std::move(config().reporter);
    config().reporter = std::move(reporter);
    return old;
}

void reportError(const QString &message)
{
    if (config().reporter)
        config().reporter(message);
    else
        qWarning().noquote() << message;
}

QString machineStoreAccessMessage()
{
    return QStringLiteral(
        "It appears that you may not have access to the HKEY_LOCAL_MACHINE\\Software\\Kestrelby key.The program "
        "will not function correctly unless you have these rights. Please contact your system administrator to "
        "correct this problem.");
}

// The loaded result remembers the state the file was found in, which commit needs to decide
// whether and how it may write; changes go to the separate document, and dirty tells that it holds
// some not yet saved.
struct SettingsEditor::Impl {
    bool machine = false;
    QString path;
    IniLoadResult loaded;
    IniDocument document;
    bool dirty = false;
};

SettingsEditor::SettingsEditor(bool machine) : d(std::make_shared<Impl>())
{
    d->machine = machine;
    d->path = storeFile(machine);
    d->loaded = loadStore(d->path);
    d->document = d->loaded.document;
}

QVariant SettingsEditor::read(const QString &name, const QVariant &defaultValue, const QString &kind,
                              const QString &key) const
{
    try {
        const SettingLocation loc = settingLocation(name, d->machine, key, true);
        if (isKind(kind, 'S')) {
            const auto v = d->document.value(loc.section, loc.valueName);
            return v ? QVariant(*v) : QVariant(defaultValue.toString());
        }
        if (isKind(kind, 'I')) {
            // A default that is no integer itself, such as a null one, is returned at once, even
            // when the file holds a good value. Kind B follows the same rule.
            if (!variantToInt(defaultValue))
                return defaultValue;
            const auto v = d->document.value(loc.section, loc.valueName);
            if (!v)
                return defaultValue;
            const auto i = parseInt(*v);
            return i ? QVariant(*i) : defaultValue;
        }
        if (isKind(kind, 'B')) {
            if (!variantToBool(defaultValue))
                return defaultValue;
            const auto v = d->document.value(loc.section, loc.valueName);
            if (!v)
                return defaultValue;
            const auto b = parseBool(*v);
            return b ? QVariant(*b) : defaultValue;
        }
    } catch (const std::exception &e) {
        // The caller goes on with the default, but the failure is told.
        reportError(QStringLiteral("The setting \"%1\" could not be read: %2")
                        .arg(name, QString::fromLocal8Bit(e.what())));
    }
    return defaultValue;
}

void SettingsEditor::write(const QString &name, const QVariant &value, const QString &kind, const QString &key)
{
    // An unknown kind is ignored without a message.
    if (!isKind(kind, 'S') && !isKind(kind, 'I') && !isKind(kind, 'B'))
        return;
    // Converted before anything is touched, so an EConvertError leaves the document and dirty as
    // they were.
    const QString text = storedText(value, kind, name);
    const SettingLocation loc = settingLocation(name, d->machine, key, false);
    d->document.setValue(loc.section, loc.valueName, text);
    d->dirty = true;
}

void SettingsEditor::deleteValue(const QString &name, const QString &key)
{
    const SettingLocation loc = settingLocation(name, d->machine, key, false);
    // Only a real removal marks the document dirty, so deleting a value that is not there does not
    // rewrite the file.
    if (d->document.removeValue(loc.section, loc.valueName))
        d->dirty = true;
}

void SettingsEditor::deleteKey(const QString &key)
{
    // The key is used as a full section path; it does not pass through settingLocation, so
    // ProductKey is not put in for the machine store.
    if (d->document.removeKeyTree(key) > 0)
        d->dirty = true;
}

void SettingsEditor::commit()
{
    if (!d->dirty)
        return;
    QString why;
    if (!d->loaded.error.isEmpty()) {
        // The file is there but cannot be read: writing would throw away what
        // it holds.
        why = d->loaded.error;
    } else {
        // Lines that could not be read are absent from the document and would vanish with the
        // save, so the file is copied first. QFile::copy does not overwrite, hence the older copy
        // is removed before it.
        if (!d->loaded.problems.isEmpty()) {
            const QString bad = d->path + QStringLiteral(".bad");
            QFile::remove(bad);
            QFile::copy(d->path, bad);
        }
        why = saveIniFile(d->path, d->document);
    }
    if (why.isEmpty()) {
        // The file now matches the document. Were the problems kept, the next commit of this
        // editor would replace the ".bad" copy with the sound file just written.
        d->loaded.problems.clear();
        d->loaded.exists = true;
        d->dirty = false;
        return;
    }
    // A failed machine write is reported and given up, so the caller goes on and a later commit
    // does not try it again. A failed user write throws and leaves dirty set, so commit can be
    // repeated.
    if (d->machine) {
        reportError(machineStoreAccessMessage() + QStringLiteral("\n%1: %2").arg(QDir::toNativeSeparators(d->path), why));
        d->dirty = false; // the write is lost
        return;
    }
    throw EInOutError(
        QStringLiteral("The settings file %1 cannot be written: %2").arg(QDir::toNativeSeparators(d->path), why));
}

} // namespace settings

QVariant ReadSetting(const QString &name, const QVariant &defaultValue, const QString &kind, bool machine,
                     const QString &key)
{
    try {
        // Building the editor loads the file outside the try block in read, so the catch here
        // covers failures from that step too.
        return settings::SettingsEditor(machine).read(name, defaultValue, kind, key);
    } catch (...) {
        return defaultValue;
    }
}

void WriteSetting(const QString &name, const QVariant &value, const QString &kind, bool machine,
                  const QString &key)
{
    settings::SettingsEditor editor(machine);
    // A value that does not convert throws here, before commit, and the file stays untouched.
    editor.write(name, value, kind, key);
    editor.commit();
}

void DeleteSetting(const QString &name, bool machine, const QString &key)
{
    settings::SettingsEditor editor(machine);
    editor.deleteValue(name, key);
    editor.commit();
}

void DeleteSettingsKey(bool machine, const QString &key)
{
    settings::SettingsEditor editor(machine);
    editor.deleteKey(key);
    editor.commit();
}

} // namespace pennant
