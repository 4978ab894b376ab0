#pragma once
// The import of a game recorded with the basketball statistics product, as
// the main window's "Import Matches" and the match picker's "Import Match
// From Courtwise" run it: a chosen game file (".bbg") is converted by an
// exporter into the ".exp" beside it, which is then imported; a chosen ".exp"
// is imported as it is.
//
// The exporter kind follows the database setting HoopExp2: the statistics
// product's own exporter when its text, in lower case, contains "tally"
// (the name-keyed layout, ImportGameExportFile), else the box-score exporter
// (the key-carrying layout, ImportGameExportFileV2).
//
// The program started is never a path read from the shared database: it is
// the program of HoopExp2's file name in this program's own folder
// (settings::programFolder()); for the box-score kind only our own
// "courtdump" or "courthist" (any other name runs "courtdump").
#include "import/GameExportImport.h"

#include <QString>
#include <QStringList>

namespace pennant::gameimport {

inline const QString CourtwiseFileFilter = QStringLiteral("Courtwise Game Files|*.bbg|Courtwise Export Files|*.exp");
inline const QString ClickExportNotice =
    QStringLiteral("Please click on Export when the window appears and then Close the exporter.");
inline const QString RenameRefusal = QStringLiteral("Please rename the file without spaces so that it can be imported");
// The keys that press the statistics exporter's Export button (main window only).
inline const QString ExportKeys = QStringLiteral("^I^I^M");

enum class ExporterKind { BoxScore, Statistics };
ExporterKind ExporterKindOf(const QString &exporterSetting);

struct TCourtwiseSettings
{
    QString exporter;     // HoopExp2
    QString gameFolder;   // PennantHoopFolder
};
TCourtwiseSettings ReadCourtwiseSettings(db::Connection &conn);

// The program run for the setting (see above).
QString ExporterProgram(const QString &exporterSetting, const QString &programFolder);
// The export file beside a game file: same folder and name, ".exp".
QString ExportFileFor(const QString &gameFile);
// The arguments: box score [game, "/F" + export path, "/AUTO"]; statistics
// [game, "/F" + export name]. The game by its name alone (the exporter runs
// in the game's folder).
QStringList ExporterArguments(ExporterKind kind, const QString &gameFile);

enum class ImportCaller { MainWindow, MatchPicker };

// Where the game file dialog opens: the folder game files were last taken
// from on this workstation, else the configured game folder, else the
// import folder; only a folder that exists (else empty: the dialog's own
// choice). RememberGameFileFolder keeps the folder of a chosen file.
QString GameFileFolder(const TCourtwiseSettings &settings);
void RememberGameFileFolder(const QString &chosenFile);
inline const QString GameFileFolderSetting = QStringLiteral("Game Files Folder");

// Converts (when a game file is chosen) and imports. Refuses a game file
// whose name holds a blank (EPYCException) before anything is started. A
// conversion that cannot start or ends with a non-zero exit code is refused
// (EPYCException "Error converting game file. The error was ..." from the
// main window, the error "in converting game file" from the picker, with
// what the exporter said on its standard error and never its path) before
// any import: an older ".exp" is never read.
// Import failures are thrown for the caller to show; the players the import
// went on without are handed back with the match for it to tell. The picker
// passes its match and competition (used by the name-keyed reader); the main
// window 0.
TImportedGame ImportCourtwiseGame(db::Connection &conn, TStatsModule &stats, const QString &chosenFile,
                                  const TCourtwiseSettings &settings, ImportCaller caller, int matchId, int compId,
                                  const TImportChoices &choices, WaitProgress *progress = nullptr);

} // namespace pennant::gameimport
