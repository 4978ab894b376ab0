#pragma once
// The work behind the System Configuration window and the start-up wizard
// that needs no window: the postal code options, the key counters' AutoFix,
// the default sport's statements, the career games update and the two
// standard uploader profiles.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>

namespace pennant {

namespace db { class Connection; class DataSet; class Transaction; }

// The five postal code lookup options of IDCTRL PostCodeOptions: a missing
// value reads as "TTTTT", a shorter one is filled up with 'T'; a character
// counts as set when it is 'T' or 'Y' (any case).
std::array<bool, 5> ReadPostCodeOptions(const QString &stored);
// "FFFFF" with 'T' where set.
QString PostCodeOptionsText(const std::array<bool, 5> &options);

// The key counters of "Next Number Control" with their captions, in order.
struct TCounterCaption {
    const char *Column;
    const char *Caption;
};
const std::array<TCounterCaption, 23> &NextNumberCounters();

// "AutoFix Code Value" for a counter (the IDCTRL column, any case): one more
// than the highest key in use; for counters with a generator the generator is
// set to the same value. Nothing for a counter without a rule (comp_types,
// views). Failures pass to the caller (nothing is changed).
std::optional<qint64> AutoFixCounterValue(db::Connection &connection, const QString &counter);

// The default sport chosen: every sport's View_Reports 'F', the chosen one
// 'T', and the competition uploader's default sport; one transaction,
// committed at once. Failures pass to the caller.
void ApplyDefaultSportChoice(db::Transaction &tr, int sport);
void ApplyDefaultSportChoice(db::Connection &connection, int sport);

// Every sport's View_Reports 'F' and the chosen one's 'T', in the caller's
// transaction (the uploader profiles are left alone).
void ShowReportsOfSport(db::Transaction &tr, int sport);

// The members' career games for the career level and default sport, by the
// sport's kind (1, 10, 22: Stat1; 5: Stat3; others: 0), written in the
// caller's transaction. Failures pass to the caller.
void UpdateCareerGames(db::Transaction &tr, int level, int sport, int sportKind);
// The same as an action of its own.
void UpdateCareerGames(db::Connection &connection, int level, int sport, int sportKind);
// The settings row being edited (its data set) posted and the career games
// updated, as one action in the row's transaction: committed together, or on
// failure rolled back together (the failure passes to the caller).
void SaveSettingsWithCareerGames(db::DataSet &settingsRow, int level, int sport, int sportKind);

// The address uploads are mailed to (preset in new uploader profiles).
inline const QString ResultsServiceUploadAddress = QStringLiteral("upload@kestrelby.com");

// Uploader profiles 1 ("Competition Uploader") and 2 ("Membership
// Synchronisation") created when missing, with the default sport of IDCTRL
// and the results service's upload address. Returns the ids created.
QList<int> EnsureUploaderProfiles(db::Connection &connection, const QString &uploadAddress);

// The data sets of the System Configuration window and the start-up wizard:
// the settings row, one uploader profile (1 or 2), and the lookups of sports
// (SPORTNAME), countries (COUNTRYNAME), career levels (DISPLAYNAME), layouts
// and seasons.
QString SettingsRowSelect();
QString UploaderProfileSelect(int profileId);
QString SportChoicesSelect();
QString CountryChoicesSelect();
QString CareerLevelChoicesSelect();
QString LayoutChoicesSelect();
QString SeasonChoicesSelect();
// The first synchronisation code of the settings row ("" when none).
QString FirstSyncCode(db::Connection &connection);
// The competition uploader's (profile 1) default sport, in the caller's
// transaction.
void SetCompetitionUploaderSport(db::Transaction &tr, const QVariant &sport);
// The start-up wizard is not shown again: its own transaction, committed.
void ClearRunSetupWizard(db::Connection &connection);

// The statistics product's paths checked against the files that exist: the
// program file setting "Courtwise Exe" (found under ProgramFilesFolder or
// cleared), HOOPEXP1 / HOOPEXP2 (the exporters beside the program, or
// cleared) and PENNANTHOOPFOLDER (StatsProductGameFileFolder). The row
// is written only when something changed. Empty folders: the program folder
// of the settings store and the system's program files folder.
void RefreshStatsProductPaths(db::Connection &connection, const QString &programFolder = {},
                              const QString &programFilesFolder = {});

// The statistics product's paths as the settings row and the setting keep them.
struct TStatsProductPaths {
    QString HoopExe;        // IDCTRL HoopExe
    QString Setting;        // the setting "Courtwise Exe"
    QString TeamExporter;   // HOOPEXP1
    QString MatchExporter;  // HOOPEXP2
    QString ExportFolder;   // PENNANTHOOPFOLDER
};
// The check behind RefreshStatsProductPaths on values: a missing program file
// is looked for under the program files folder (Setting takes it, or is
// cleared when it names no file), missing exporters are replaced by those
// beside the program or cleared, a missing export folder becomes
// StatsProductGameFileFolder. True when a row column changed or the program
// file was found.
bool CheckStatsProductPaths(TStatsProductPaths &paths, const QString &programFolder = {},
                            const QString &programFilesFolder = {});
// The folders the check starts from: the given one, else the program's folder
// and the system's program files folder.
QString StatsProductProgramFolder(const QString &given = {});
QString StatsProductProgramFilesFolder(const QString &given = {});
// The folder the game files are exchanged through, created: "courtwise" in
// the program's folder (StatsProductProgramFolder), or in the user's data
// folder where the program's folder cannot take it (an installed program).
QString StatsProductGameFileFolder(const QString &programFolder = {});
// The version of the match exporter: "International" for a path containing
// "courtdump", "Australian" for "courttally" (any case), else empty.
QString StatsProductVersionOf(const QString &matchExporter);

// The start-up wizard is due at the next opening (IDCTRL RunSetupWizard
// 'T'), in the caller's transaction.
bool SetupWizardDue(db::Transaction &tr);

} // namespace pennant
