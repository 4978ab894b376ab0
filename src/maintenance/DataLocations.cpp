/*
 * Keeps the numbered list of databases a workstation knows, moving it between an in-memory table,
 * the user's settings and the secret store, and works out connect strings, folders and server
 * paths from its records. Loading turns stored values into records up to the first blank
 * description, then merges pending entries; saving sends the passwords to the secret store apart
 * from the other values. The table, the computer's identity and the files root are single shared
 * objects that live as long as the program. LearnComputerIdentity has to run before a server can
 * be recognised by this computer's own name or address. After locations are removed, the stored
 * list needs a refresh rather than a plain save.
 */
#include "maintenance/DataLocations.h"

#include "maintenance/MachineSetup.h"

#include "platform/db/Services.h"
#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"
#include "platform/sys/TypedDates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace pennant {

namespace {

// The prefix for single values under LauncherKey: location 7 keeps its file in
// "Pennantry\Locations\Location7". ListKey names the same place as a whole key, which is what
// erasing needs.
const QString ListName = QStringLiteral("Pennantry\\Locations\\");
const QString ListKey = LauncherKey + QStringLiteral("\\Pennantry\\Locations");
const QString DateFormat = QStringLiteral("dd/MM/yyyy");
// Pending numbers run from 501 to 510, just above LocationTable::MaxLocations, so they cannot
// collide with a listed location.
constexpr int PendingFirst = 501;
constexpr int PendingCount = 10;

QString &filesRootOverride()
{
    static QString folder;
    return folder;
}

// The time of day is dropped, so a date that has been saved and loaded again stands at midnight.
QString dateText(const QDateTime &d)
{
    return d.date().toString(DateFormat);
}

// Text that is no date becomes 1 January 2002, the mark for "nothing recorded", so callers always
// get a valid date.
QDateTime parseDate(const QString &text)
{
    const QDate d = sys::ReadTypedDate(text);
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : NoRecordedDate();
}

QString value(const settings::SettingsEditor &editor, const QString &name, int n, const QString &def = {})
{
    return editor.read(ListName + name + QString::number(n), def, QStringLiteral("S"), LauncherKey).toString();
}

int intValue(const settings::SettingsEditor &editor, const QString &name, int n, int def)
{
    return editor.read(ListName + name + QString::number(n), def, QStringLiteral("I"), LauncherKey).toInt();
}

// The secret is one JSON object with the location number as key, such as {"3":"..."}. A missing
// secret or unreadable JSON gives an empty map, and the locations then fall back to a password in
// the settings file.
QMap<int, QString> readPasswords()
{
    QMap<int, QString> result;
    const auto secret = settings::SecretStore::read(LocationPasswordsSecret);
    if (!secret)
        return result;
    const QJsonObject o = QJsonDocument::fromJson(secret->toUtf8()).object();
    for (auto it = o.begin(); it != o.end(); ++it)
        result.insert(it.key().toInt(), it.value().toString());
    return result;
}

// Replaces the whole secret from the table, so passwords follow their locations when numbers
// shift. Locations without a password are left out, and when none has one the secret is removed
// instead of being kept as an empty object.
void writePasswords(const LocationTable &table)
{
    QJsonObject o;
    for (int n = 1; n <= table.count(); ++n)
        if (!table[n].Password.isEmpty())
            o.insert(QString::number(n), table[n].Password);
    if (o.isEmpty())
        settings::SecretStore::remove(LocationPasswordsSecret);
    else
        settings::SecretStore::write(LocationPasswordsSecret,
                                     QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)));
}

// Reads one location from an open store; Passwords are those of the secret store.
PennantRec readLocation(const settings::SettingsEditor &e, int n, const QMap<int, QString> &passwords)
{
    PennantRec r;
    r.Number = n;
    r.Location = value(e, QStringLiteral("Location"), n);
    if (r.Location.contains(QLatin1Char('~')))
        r.Location = ExpandShortPath(r.Location);
    r.Description = value(e, QStringLiteral("Description"), n);
    r.WorkStationPath = value(e, QStringLiteral("WorkStationPath"), n);
    r.Username = value(e, QStringLiteral("Username"), n);
    // An older program kept the password in the settings file itself.
    r.Password = passwords.value(n, value(e, QStringLiteral("Password"), n));
    r.LocationType = value(e, QStringLiteral("LocationType"), n, QStringLiteral("SIN")).left(3);
    r.ExeFile = value(e, QStringLiteral("ExeFile"), n);
    r.Server = value(e, QStringLiteral("Server"), n);
    r.TestData = value(e, QStringLiteral("TestData"), n, QStringLiteral("0"));
    r.ExportPath = value(e, QStringLiteral("ExportPath"), n);
    r.ImportPath = value(e, QStringLiteral("ImportPath"), n);
    // Without stored values, a server name decides: a record with a Server gets 1 for both
    // ConnectionType and Protocol, a record without one gets 0.
    const int def = r.Server.isEmpty() ? 0 : 1;
    r.ConnectionType = intValue(e, QStringLiteral("ConnectionType"), n, def);
    r.Protocol = intValue(e, QStringLiteral("Protocol"), n, def);
    r.LastBackupDate = parseDate(value(e, QStringLiteral("LastBackupDate"), n, QStringLiteral("1/1/2002")));
    r.LastVerifyDate = parseDate(value(e, QStringLiteral("LastVerifyDate"), n, QStringLiteral("1/1/2002")));
    r.BackupFile = value(e, QStringLiteral("BackupFile"), n);
    return r;
}

// Fills the export and import folders that are not stored; a folder that
// exists (or could be made) is written back into Editor.
bool fillDefaultFolders(PennantRec &r, settings::SettingsEditor &editor)
{
    bool written = false;
    const auto fill = [&](QString &path, const QString &kind, const QString &valueName) {
        if (!path.isEmpty())
            return;
        // The record keeps this path even when the folder cannot be made. The stored value is
        // written only once the folder exists, so a later load tries again.
        path = DefaultLocationFolder(kind, r.Description);
        QDir().mkpath(path);
        if (QFileInfo(path).isDir()) {
            // This only changes the editor; the caller has to commit it, which is why the function
            // reports whether anything was written.
            editor.write(ListName + valueName + QString::number(r.Number), path, QStringLiteral("S"), LauncherKey);
            written = true;
        }
    };
    fill(r.ExportPath, QStringLiteral("Exports"), QStringLiteral("ExportPath"));
    fill(r.ImportPath, QStringLiteral("Imports"), QStringLiteral("ImportPath"));
    return written;
}

void writeLocation(settings::SettingsEditor &e, const PennantRec &r, int n)
{
    const auto s = [&](const QString &name, const QString &v) {
        e.write(ListName + name + QString::number(n), v, QStringLiteral("S"), LauncherKey);
    };
    const auto i = [&](const QString &name, int v) {
        e.write(ListName + name + QString::number(n), v, QStringLiteral("I"), LauncherKey);
    };
    s(QStringLiteral("Location"), r.Location);
    s(QStringLiteral("Description"), r.Description);
    s(QStringLiteral("Username"), r.Username);
    s(QStringLiteral("LocationType"), r.LocationType.left(3));
    s(QStringLiteral("LastBackupDate"), dateText(r.LastBackupDate));
    s(QStringLiteral("LastVerifyDate"), dateText(r.LastVerifyDate));
    s(QStringLiteral("BackupFile"), r.BackupFile);
    s(QStringLiteral("ExeFile"), r.ExeFile);
    s(QStringLiteral("Server"), r.Server);
    s(QStringLiteral("TestData"), r.TestData);
    s(QStringLiteral("WorkStationPath"), r.WorkStationPath);
    i(QStringLiteral("ConnectionType"), r.ConnectionType);
    i(QStringLiteral("Protocol"), r.Protocol);
    s(QStringLiteral("ExportPath"), r.ExportPath);
    s(QStringLiteral("ImportPath"), r.ImportPath);
}

} // namespace

QDateTime NoRecordedDate()
{
    return QDateTime(QDate(2002, 1, 1), QTime(0, 0));
}

// LocationTable -----------------------------------------------------------------------

int LocationTable::append(PennantRec rec)
{
    if (isFull())
        return 0;
    ++count_;
    // Whatever number the record arrived with is replaced, which keeps the rule that location n
    // sits in slot n. A pending entry numbered 501 becomes 13 when 12 are listed.
    rec.Number = count_;
    slots_[std::size_t(count_)] = std::move(rec);
    return count_;
}

void LocationTable::remove(int number)
{
    if (number < 1 || number > count_)
        return;
    // Removing 3 of 5 moves 4 to 3 and 5 to 4, then blanks slot 5. Each moved record still carries
    // its old number, so it is renumbered on the way. Numbers held elsewhere, such as
    // LocationState::current, are not adjusted here.
    for (int n = number; n < count_; ++n) {
        slots_[std::size_t(n)] = std::move(slots_[std::size_t(n + 1)]);
        slots_[std::size_t(n)].Number = n;
    }
    slots_[std::size_t(count_)] = PennantRec{};
    --count_;
}

void LocationTable::clear()
{
    setCount(0);
}

// The lowest matching number wins. Since locations start at 1, the 0 for "none" lets callers use
// the result as a condition.
int LocationTable::find(const QString &path) const
{
    for (int n = 1; n <= count_; ++n)
        if (slots_[std::size_t(n)].Location.compare(path, Qt::CaseInsensitive) == 0)
            return n;
    return 0;
}

void LocationTable::setCount(int count)
{
    // A count outside 0 to 500 is brought to the nearest limit. Blanking every slot above it keeps
    // old records, and their passwords, from lingering there.
    count_ = std::clamp(count, 0, MaxLocations);
    for (int n = count_ + 1; n <= MaxLocations; ++n)
        slots_[std::size_t(n)] = PennantRec{};
}

LocationState &DataLocations()
{
    static LocationState state;
    return state;
}

ComputerIdentity &ThisComputer()
{
    static ComputerIdentity identity;
    return identity;
}

void LearnComputerIdentity()
{
    ComputerIdentity &c = ThisComputer();
    c.name = QHostInfo::localHostName();
    c.address = GetLocalIPAddress();
}

// Stored list ----------------------------------------------------------------------------

PennantRec LoadLocation(int number)
{
    // A plain read: unlike LoadLocations it fills in no default folders, so ExportPath and
    // ImportPath can come back empty.
    const settings::SettingsEditor editor(false);
    return readLocation(editor, number, readPasswords());
}

LoadLocationsResult LoadLocations(LocationTable &table)
{
    settings::SettingsEditor editor(false);
    const QMap<int, QString> passwords = readPasswords();
    bool written = false;
    table.clear();
    for (int n = 1; n <= LocationTable::MaxLocations; ++n) {
        PennantRec r = readLocation(editor, n, passwords);
        // A blank description ends the list, so a gap in the stored numbers hides everything after
        // it. This is why removal has to close the gap.
        if (r.Description.trimmed().isEmpty())
            break;
        // The call stands left of the || on purpose: the other way round, once one folder had been
        // written the remaining locations would be skipped.
        written = fillDefaultFolders(r, editor) || written;
        table.append(std::move(r));
    }

    LoadLocationsResult result;
    for (int k = 0; k < PendingCount && !table.isFull(); ++k) {
        // No passwords from the secret store are passed, as those belong to listed numbers. A
        // password stored in the settings beside the pending entry is still read.
        PennantRec r = readLocation(editor, PendingFirst + k, {});
        if (r.Description.trimmed().isEmpty())
            break;
        // Entries merged in earlier rounds are already in the table, so two pending entries for
        // the same file add one location.
        if (table.find(r.Location))
            continue;
        for (auto [path, kind] : {std::pair{&r.ExportPath, QStringLiteral("Exports")},
                                  std::pair{&r.ImportPath, QStringLiteral("Imports")}}) {
            // These folders are not written to the editor here because the entry has yet to get
            // its final number; RefreshLocations stores them under that number.
            if (path->isEmpty()) {
                *path = DefaultLocationFolder(kind, r.Description);
                QDir().mkpath(*path);
            }
        }
        table.append(std::move(r));
        ++result.pendingAdded;
    }

    // The folders are committed before the list is rewritten below, because RefreshLocations works
    // with an editor of its own.
    if (written) {
        try {
            editor.commit();
        } catch (const EInOutError &) {
            // The folders stay in memory for this run.
        }
    }
    // The rewrite also erases the pending numbers, which lie under the same key, so merged entries
    // are not offered again at the next load.
    if (result.pendingAdded > 0)
        RefreshLocations(table);
    result.count = table.count();
    return result;
}

// Overwrites values and erases nothing: with 5 stored and 4 in the table, location 5 would stay in
// the store. RefreshLocations serves that case.
void SaveLocations(const LocationTable &table)
{
    settings::SettingsEditor editor(false);
    for (int n = 1; n <= table.count(); ++n)
        writeLocation(editor, table[n], n);
    // The passwords follow the commit, so a commit that raises leaves the secret store as it was.
    editor.commit();
    writePasswords(table);
}

void DeleteLocationKeys()
{
    DeleteSettingsKey(false, ListKey);
}

void RefreshLocations(const LocationTable &table)
{
    settings::SettingsEditor editor(false);
    // Clears leftovers of higher numbers, pending entries and any password an older program left
    // in the settings; writePasswords below puts the passwords from the table into the secret
    // store.
    editor.deleteKey(ListKey);
    for (int n = 1; n <= table.count(); ++n)
        writeLocation(editor, table[n], n);
    editor.commit();
    writePasswords(table);
}

int FollowPasswordChange(const QString &userId, const QString &newPassword)
{
    LocationState &state = DataLocations();
    const PennantRec *current = state.currentRec();
    if (!current)
        return 0;
    const QString location = current->Location;
    // A location with no stored password is passed over, so a password change never switches on
    // automatic sign-in where it was not in use.
    const auto keepsSignIn = [&](const PennantRec &r) {
        return r.Location.compare(location, Qt::CaseInsensitive) == 0 &&
               r.Username.trimmed().compare(userId.trimmed(), Qt::CaseInsensitive) == 0 && !r.Password.isEmpty();
    };
    // The stored list is read afresh and changed separately from the table in memory, as the two
    // may differ. Both are matched by file and user instead of by number, and the returned count
    // is that of the stored list.
    LocationTable stored;
    LoadLocations(stored);
    int changed = 0;
    for (int n = 1; n <= stored.count(); ++n)
        if (keepsSignIn(stored[n])) {
            stored[n].Password = newPassword;
            ++changed;
        }
    if (changed > 0)
        SaveLocations(stored);
    for (int n = 1; n <= state.table.count(); ++n)
        if (keepsSignIn(state.table[n]))
            state.table[n].Password = newPassword;
    return changed;
}

void WriteLocationValue(const QString &name, const QVariant &v, const QString &kind)
{
    // Refuses before anything is written. The test is on the beginning of the name because the
    // number follows it, as in "Password7".
    if (name.startsWith(QLatin1String("Password"), Qt::CaseInsensitive))
        throw EInOutError(QStringLiteral("Location passwords are kept in the secret store, not in the settings file"));
    WriteSetting(ListName + name, v, kind, false, LauncherKey);
}

void WriteLauncherValue(const QString &name, const QString &v)
{
    WriteSetting(QStringLiteral("Pennantry\\") + name, v, QStringLiteral("S"), false, LauncherKey);
}

QString GetSelectedLocation()
{
    return ReadSetting(QStringLiteral("Pennantry\\Selected"), QStringLiteral("1"), QStringLiteral("S"), false,
                       LauncherKey)
        .toString();
}

// Connection strings and folders ------------------------------------------------------------

QString ConnectString(const PennantRec &rec)
{
    return rec.ConnectionType == 0 ? rec.Location : rec.Server + QLatin1Char(':') + rec.Location;
}

PennantRec LocationOfConnectString(const LocationTable &table, const QString &connectString)
{
    for (int n = 1; n <= table.count(); ++n)
        if (ConnectString(table[n]).compare(connectString, Qt::CaseInsensitive) == 0)
            return table[n];
    // For a database outside the table a record is built from the string itself. Its Number stays
    // 0, and its description is the file name without the last suffix: "north.club.fdb" gives
    // "north.club".
    const db::DatabaseLocation where = db::SplitDatabaseLocation(connectString);
    PennantRec rec;
    rec.Location = where.path;
    rec.Server = where.server;
    rec.ConnectionType = where.onServer() ? 1 : 0;
    rec.Description = QFileInfo(where.path).completeBaseName();
    return rec;
}

void SetConnectString(LocationState &state, const PennantRec &rec)
{
    state.connectString = ConnectString(rec);
    // The true selects the machine settings, where the launcher values above pass false for the
    // user's own.
    WriteSetting(QStringLiteral("IBServer"), state.connectString, QStringLiteral("S"), true, ProductKey);
}

void WriteDatabaseType(const QString &locationType)
{
    WriteSetting(QStringLiteral("Database Type"), locationType, QStringLiteral("S"), true, ProductKey);
}

QString WithTrailingSeparator(const QString &path)
{
    if (path.isEmpty() || path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return path;
    return path + QLatin1Char('/');
}

QString LocationProgramFolder(const PennantRec &rec)
{
    // All three conditions must hold; a server location whose program file is gone falls back to
    // the running program's folder.
    if (rec.ConnectionType > 0 && !rec.ExeFile.isEmpty() && QFileInfo(rec.ExeFile).isFile())
        return WithTrailingSeparator(QFileInfo(rec.ExeFile).absolutePath());
    return WithTrailingSeparator(settings::programFolder());
}

QString LastPathSegment(const QString &path)
{
    QString p = path;
    // Only one trailing separator is dropped. Both kinds are looked for, since a server's path may
    // follow another system's style than this computer's.
    if (p.endsWith(QLatin1Char('\\')) || p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const int cut = std::max(p.lastIndexOf(QLatin1Char('\\')), p.lastIndexOf(QLatin1Char('/')));
    return cut < 0 ? QString() : p.mid(cut + 1);
}

QString FilesRoot()
{
    // A folder set through SetFilesRoot is used as it stands, without "/Pennantry" added.
    if (!filesRootOverride().isEmpty())
        return filesRootOverride();
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Pennantry");
}

void SetFilesRoot(const QString &folder)
{
    filesRootOverride() = folder;
}

QString LoadDataFolder()
{
    QString folder = ReadSetting(QStringLiteral("Data Folder"), QString(), QStringLiteral("S"), true, ProductKey)
                         .toString();
    if (folder.isEmpty()) {
        // The default is stored, so later calls keep this folder even if FilesRoot changes. The
        // folder itself is not created here.
        folder = FilesRoot() + QStringLiteral("/Data");
        WriteSetting(QStringLiteral("Data Folder"), folder, QStringLiteral("S"), true, ProductKey);
    }
    return folder;
}

QString DefaultLocationFolder(const QString &kind, const QString &description)
{
    return FilesRoot() + QLatin1Char('/') + kind + QLatin1Char('/') + ReplaceFileNameChars(description, {}) +
           QLatin1Char('/');
}

// Servers and paths ------------------------------------------------------------------------

bool IsLocalHost(const QString &server)
{
    QString s = server.trimmed();
    const int slash = s.indexOf(QLatin1Char('/'));
    // "office/3051" is judged as "office". The port has to go first, or none of the comparisons
    // below would match.
    if (slash > 0)
        s = s.left(slash); // "host/port"
    const ComputerIdentity &me = ThisComputer();
    if (!me.name.isEmpty() && s.compare(me.name, Qt::CaseInsensitive) == 0)
        return true;
    if (!me.address.isEmpty() && s == me.address)
        return true;
    if (s == QLatin1String("127.0.0.1") || s.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // With the computer named "office.example", plain "office" matches too. A name without a dot
    // gives -1 and ends in false.
    const int dot = me.name.indexOf(QLatin1Char('.'));
    return dot > 0 && s.compare(me.name.left(dot), Qt::CaseInsensitive) == 0;
}

QString MapLocationPath(const QString &path, const QString &server, const LocationTable &table)
{
    if (server.isEmpty() || IsLocalHost(server))
        return path;
    for (int n = 1; n <= table.count(); ++n) {
        const PennantRec &r = table[n];
        if (r.Location.isEmpty() || r.ConnectionType == 0)
            continue;
        // The server is compared as written, port included, so "office/3051" does not match a
        // location on "office".
        if (server.toLower() != r.Server.toLower())
            continue;
        // Drop the common tail (without regard to case); what is left are the
        // two heads of the same folder. The path keeps its own letters apart
        // from the head that is exchanged: server file systems may tell case.
        qsizetype a = r.Location.size();
        qsizetype b = r.WorkStationPath.size();
        while (a > 0 && b > 0 && r.Location.at(a - 1).toLower() == r.WorkStationPath.at(b - 1).toLower()) {
            --a;
            --b;
        }
        // Location "D:\Data\Club.fdb" and workstation path "Z:\Club.fdb" share "\Club.fdb",
        // leaving "D:\Data" and "Z:". The path "Z:\Old\A.fdb" then becomes "D:\Data\Old\A.fdb". If
        // either head is used up there is nothing to exchange.
        if (a > 0 && b > 0) {
            const qsizetype at = path.indexOf(r.WorkStationPath.left(b), 0, Qt::CaseInsensitive);
            if (at >= 0)
                return path.left(at) + r.Location.left(a) + path.mid(at + b);
        }
        // The first location that matches the server settles the answer; later ones are not tried
        // even when it gave no mapping.
        return path;
    }
    return path;
}

QString ExpandShortPath(const QString &path)
{
    return path;
}

} // namespace pennant
