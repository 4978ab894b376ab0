/*
 * Keeps the shared list of server locations in step with a workstation's own table, in both
 * directions. Publishing and withdrawing load the whole file, change the keys of one number and
 * save it again, while importing reads the numbers in turn and merges each location into the
 * table. Field names for writing and removing come from one list, but the import spells out its
 * own, so a new field must be added in both places. Writing refuses a damaged file; reading
 * carries on past the damage and reports it.
 */
#include "maintenance/PublishedLocations.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"

#include <QDir>
#include "platform/sys/TypedDates.h"

namespace pennant {

namespace {

// The number is appended to key when it is used: {"Servers", "Server"} with number 3 means key
// "Server3" in section "Servers".
struct Field {
    const char *section;
    const char *key;
};
// The twelve keys of a published location.
const Field Fields[] = {
    {"Locations", "Location"},         {"Descriptions", "Description"},   {"Servers", "Server"},
    {"UserNames", "UserName"},         {"Passwords", "Password"},         {"LocationTypes", "LocationType"},
    {"BackupFiles", "BackupFile"},     {"LastBackupDates", "LastBackupDate"},
    {"LastVerifyDates", "LastVerifyDate"}, {"ConnectionTypes", "ConnectionType"},
    {"Protocols", "Protocol"},         {"WorkStationPaths", "WorkStationPath"},
};

const QString DateFormat = QStringLiteral("dd/MM/yyyy");

// Gives the text stored for one key of Fields. A key with no line here yields an empty string, so
// a field added to the list alone would be published blank.
QString fieldValue(const PennantRec &r, const QString &key)
{
    if (key == QLatin1String("Location")) return r.Location;
    if (key == QLatin1String("Description")) return r.Description;
    if (key == QLatin1String("Server")) return r.Server;
    if (key == QLatin1String("UserName")) return r.Username;
    if (key == QLatin1String("Password")) return {}; // never published
    if (key == QLatin1String("LocationType")) return r.LocationType;
    if (key == QLatin1String("BackupFile")) return r.BackupFile;
    // A record without a valid date gives empty text, which parsePublishedDate reads back as no
    // recorded date.
    if (key == QLatin1String("LastBackupDate")) return r.LastBackupDate.date().toString(DateFormat);
    if (key == QLatin1String("LastVerifyDate")) return r.LastVerifyDate.date().toString(DateFormat);
    if (key == QLatin1String("ConnectionType")) return QString::number(r.ConnectionType);
    if (key == QLatin1String("Protocol")) return QString::number(r.Protocol);
    if (key == QLatin1String("WorkStationPath")) return r.WorkStationPath;
    return {};
}

// Loads the file for a change. Saving writes back only what was understood, so a file with damaged
// lines is refused here before anything is altered.
settings::IniLoadResult loadForWriting(const QString &file)
{
    settings::IniLoadResult ini = settings::loadIniFile(file);
    if (!ini.error.isEmpty())
        throw EInOutError(ini.error);
    if (!ini.problems.isEmpty())
        throw EInOutError(QStringLiteral("The file %1 is damaged and was left as it is:\n%2")
                              .arg(QDir::toNativeSeparators(file), ini.problems.join(QLatin1Char('\n'))));
    return ini;
}

// Keeps three cases apart: a missing or blank value is the "no date" value, a readable one is
// midnight of that day, and unreadable text is nullopt, which stops the import.
std::optional<QDateTime> parsePublishedDate(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return NoRecordedDate();
    const QDate d = sys::ReadTypedDate(*text);
    if (d.isValid())
        return QDateTime(d, QTime(0, 0));
    return std::nullopt;
}

// Finds the number from the key of the first matching line. For "Location3=D:\Data\Main.fdb" and
// the location "d:\data\main.fdb", removing "Location" from the key leaves "3". An empty location
// would match the first line, so callers must rule it out.
int publishedAt(const settings::IniDocument &doc, const QString &location)
{
    const QString wanted = location.toLower();
    for (const settings::IniDocument::Section &s : doc.sections()) {
        if (s.name.compare(QLatin1String("Locations"), Qt::CaseInsensitive) != 0)
            continue;
        for (const settings::IniDocument::Entry &e : s.entries) {
            const QString line = e.name + QLatin1Char('=') + e.value;
            if (line.toLower().contains(wanted)) {
                QString key = e.name;
                key.remove(QStringLiteral("Location"), Qt::CaseInsensitive);
                bool ok = false;
                const int n = key.trimmed().toInt(&ok);
                // The first match ends the search even when its key holds no number; the result is
                // then 0, the same as not found.
                return ok ? n : 0;
            }
        }
    }
    return 0;
}

} // namespace

QString LocationsIniFile()
{
    return QDir(settings::programFolder()).filePath(QStringLiteral("Locations.ini"));
}

QString TooManyLocationsMessage()
{
    return QStringLiteral("You may only have %1 locations, please remove one before attempting to add a new one.")
        .arg(LocationTable::MaxLocations);
}

void PublishLocation(const PennantRec &rec, int number, bool publish)
{
    const QString file = LocationsIniFile();
    // Returns before the file is loaded, so a local location raises no error even when the file is
    // damaged.
    if (publish && (rec.ConnectionType == 0 || rec.Server.isEmpty()))
        return;
    settings::IniLoadResult ini = loadForWriting(file);
    if (publish) {
        // All twelve keys are written, so whatever the number held before is replaced, including a
        // password an older program left there.
        for (const Field &f : Fields)
            ini.document.setValue(QString::fromLatin1(f.section), QString::fromLatin1(f.key) + QString::number(number),
                                  fieldValue(rec, QString::fromLatin1(f.key)));
    } else {
        // Withdrawing ignores number and looks the location up, because the file may list it under
        // another one. Nothing is saved when it is not listed.
        const int m = publishedAt(ini.document, rec.Location);
        if (m <= 0 || rec.Location.isEmpty())
            return;
        for (const Field &f : Fields)
            ini.document.removeValue(QString::fromLatin1(f.section), QString::fromLatin1(f.key) + QString::number(m));
    }
    const QString error = settings::saveIniFile(file, ini.document);
    if (!error.isEmpty())
        throw EInOutError(error);
}

int LocationPublishedAt(const QString &location)
{
    if (location.isEmpty())
        return 0;
    // Load errors and damage are not reported here; the search runs on whatever was read.
    return publishedAt(settings::loadIniFile(LocationsIniFile()).document, location);
}

// Walks the published numbers in order and either updates the matching table entry or appends a
// new one. The table is changed as it goes, so when the import stops early, the locations before
// that point stay merged and are listed in the result.
PublishedImport ImportPublishedLocations(LocationTable &table, const QString &programFile)
{
    PublishedImport out;
    const QString file = LocationsIniFile();
    const settings::IniLoadResult ini = settings::loadIniFile(file);
    // Copied before the error test, so the damage found is reported even when the load failed.
    for (const QString &p : ini.problems)
        out.problems << QDir::toNativeSeparators(file) + QStringLiteral(": ") + p;
    if (!ini.error.isEmpty()) {
        out.error = ini.error;
        return out;
    }
    const settings::IniDocument &doc = ini.document;
    // Keeps a missing key distinct from an empty one, which the location type needs: its default
    // applies only when the key is absent.
    const auto get = [&](const char *section, const char *key, int p) {
        return doc.value(QString::fromLatin1(section), QString::fromLatin1(key) + QString::number(p));
    };
    const auto text = [&](const char *section, const char *key, int p) {
        return get(section, key, p).value_or(QString());
    };

    for (int p = 1; p <= LocationTable::MaxLocations; ++p) {
        const QString location = text("Locations", "Location", p);
        // Gaps are normal, since withdrawing a location removes its keys without renumbering the
        // others.
        if (location.isEmpty())
            continue;
        const auto backup = parsePublishedDate(get("LastBackupDates", "LastBackupDate", p));
        const auto verify = parsePublishedDate(get("LastVerifyDates", "LastVerifyDate", p));
        // Checked before the table is touched, so a location with a bad date is not half merged.
        // The backup date is named first when both are bad.
        if (!backup || !verify) {
            const bool b = !backup;
            // The last two markers join into the full key, so a bad backup date at number 4 is
            // reported as key LastBackupDate4.
            out.error = QStringLiteral("\"%1\" is not a valid date (%2, section %3, key %4%5).")
                            .arg(text(b ? "LastBackupDates" : "LastVerifyDates", b ? "LastBackupDate" : "LastVerifyDate", p),
                                 QDir::toNativeSeparators(file),
                                 b ? QStringLiteral("LastBackupDates") : QStringLiteral("LastVerifyDates"),
                                 b ? QStringLiteral("LastBackupDate") : QStringLiteral("LastVerifyDate"))
                            .arg(p);
            return out;
        }
        const QString description = text("Descriptions", "Description", p);
        const QString server = text("Servers", "Server", p);
        const QString user = text("UserNames", "UserName", p);
        const QString password = text("Passwords", "Password", p);
        const QString backupFile = text("BackupFiles", "BackupFile", p);
        const QString type = get("LocationTypes", "LocationType", p).value_or(QStringLiteral("SIN")).left(3);

        // The table numbers its entries from 1, so a result of 0 means the location is new.
        if (const int j = table.find(location)) {
            PennantRec &r = table[j];
            // Must be worked out before the assignments below overwrite the old values. A change
            // in the verify date or type alone is stored but does not list the location as
            // updated.
            const bool changed = r.Server != server || r.Username != user ||
                                 (!password.isEmpty() && r.Password != password) || r.Description != description ||
                                 r.BackupFile != backupFile || r.LastBackupDate.date() != backup->date();
            // The work station, export and import paths are not assigned in this branch, so an
            // existing entry keeps its own.
            r.BackupFile = backupFile;
            r.Description = description;
            r.LastBackupDate = *backup;
            r.LastVerifyDate = *verify;
            r.Location = location;
            r.LocationType = type;
            r.Server = server;
            // Published passwords are empty, so copying one blindly would wipe the password this
            // workstation already holds.
            if (!password.isEmpty())
                r.Password = password;
            r.Username = user;
            // Set to fixed values, whatever the file's ConnectionTypes and Protocols sections say,
            // since the list holds server locations only.
            r.ConnectionType = 1;
            r.Protocol = 0;
            r.ExeFile = programFile;
            if (changed)
                out.updated << location;
            continue;
        }
        // Tested after the lookup, so a full table still takes updates. The loop goes on to count
        // further refusals and reach later entries that are already known.
        if (table.isFull()) {
            ++out.refused;
            continue;
        }
        PennantRec r;
        r.Description = description;
        r.Location = location;
        r.Username = user;
        r.Password = password;
        r.LocationType = type;
        r.Server = server;
        r.WorkStationPath = text("WorkStationPaths", "WorkStationPath", p);
        r.LastBackupDate = *backup;
        r.LastVerifyDate = *verify;
        r.ConnectionType = 1;
        r.Protocol = 0;
        r.ExeFile = programFile;
        // The default folders are made from the description, so it must be set before these two
        // lines.
        r.ExportPath = DefaultLocationFolder(QStringLiteral("Exports"), r.Description);
        r.ImportPath = DefaultLocationFolder(QStringLiteral("Imports"), r.Description);
        out.lastAdded = table.append(std::move(r));
        // Uses the local copy of the text, because r has just been moved into the table.
        out.added << location;
    }
    return out;
}

// Built from the added and updated lists alone; the refused count, the problems and the error are
// not part of the text.
QString PublishedImportMessage(const PublishedImport &import)
{
    QString m = QStringLiteral("Seach and Add complete. ");
    if (import.added.isEmpty())
        m += QStringLiteral(" No new locations were added.") + QStringLiteral("\r\r");
    else
        m += QStringLiteral(" The following locations were added:") + QLatin1Char('\r') +
             QLatin1Char('\n') + import.added.join(QLatin1Char('\n')) + QStringLiteral("\r\r");
    if (import.updated.isEmpty())
        m += QStringLiteral(" and no locations were updated.");
    else
        m += QStringLiteral("and the following locations were updated:") + QLatin1Char('\r') + QLatin1Char('\r') +
             import.updated.join(QLatin1Char('\r'));
    return m;
}

} // namespace pennant
