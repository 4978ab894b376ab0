#pragma once
// The main menu's uploads and imports as far as the shell takes them: the
// upload to the web picks its profile (and runs the membership
// synchronisation first where the settings ask for it), the offline
// synchronisation asks for its file, the 3on3 upload for its season, and the
// spreadsheet and match-file imports open their windows. The windows and
// routines they hand over to come from the uploader and import subsystems,
// which install them here; until one is installed the command that needs it
// says that its window is not available yet before it asks for a profile, a
// file or a season (or warns about the offline synchronisation).
//
//   SetUploaderWindow([](int profileId, bool autoRun) { ... });   // the uploader, shown modally
//   MainCommands().Run("UploadtoKestrelby1Click");                 // rights, profiles, then the uploader

#include <QString>
#include <functional>

namespace pennant {

// The uploader window for a profile (OpenUploader): set to run that profile,
// automatically when AutoRun, not in import-file mode, no upload after the
// generation; shown modally and freed.
using UploaderWindow = std::function<void(int profileId, bool autoRun)>;
// The uploader profile list in choice mode: the chosen profile id when it
// closes with OK, -1 otherwise.
using UploaderProfileChoiceWindow = std::function<int()>;
// The offline synchronisation of one file: the uploader in import-file mode,
// shown without a modal loop, importing File for the profile, then freed.
using SyncFileImportWindow = std::function<void(const QString &file, int profileId)>;
// The simple 3on3 upload file of a season (written to the export folder).
using Tavrix3on3Export = std::function<void(int seasonId)>;
// The spreadsheet importer set to a kind (0 members, 1 a fixture), shown modally.
using SpreadsheetImportWindow = std::function<void(int kind)>;
// The spreadsheet importer set to members, shown modally: when installed the
// "Members from Excel" command opens it instead of SpreadsheetImportWindow.
using MemberImportWindow = std::function<void()>;
// The match import file administration, shown modally.
using GameImporterWindow = std::function<void()>;

// Installing (an empty function: none) returns the one installed before.
UploaderWindow SetUploaderWindow(UploaderWindow window);
UploaderProfileChoiceWindow SetUploaderProfileChoiceWindow(UploaderProfileChoiceWindow window);
SyncFileImportWindow SetSyncFileImportWindow(SyncFileImportWindow window);
Tavrix3on3Export SetTavrix3on3Export(Tavrix3on3Export exporter);
SpreadsheetImportWindow SetSpreadsheetImportWindow(SpreadsheetImportWindow window);
GameImporterWindow SetGameImporterWindow(GameImporterWindow window);
MemberImportWindow SetMemberImportWindow(MemberImportWindow window);

// True when the uploader window is part of the program (closing a database
// offers the upload only then).
bool HasUploaderWindow();

// The names the "not available yet" messages give the hooks' windows.
inline constexpr char UploaderWindowName[] = "Upload to Web";
inline constexpr char UploaderProfilesWindowName[] = "Uploader Profiles";
inline constexpr char SyncFileImportWindowName[] = "Offline Synchronisation";
inline constexpr char Tavrix3on3ExportName[] = "Tavrix 3on3 upload";
inline constexpr char MemberImportWindowName[] = "Members from Excel import";
inline constexpr char FixtureImportWindowName[] = "Fixture from Excel import";
inline constexpr char GameImporterWindowName[] = "Match Import File Administration";

// The active uploader profile to use: 0 when no profile is active, the one
// active profile without asking, else the profile list in choice mode (-1
// when it is not closed with OK or is not available).
int PickUploaderProfile();
// The uploader window for ProfileID; without it, the "not available yet" message.
void OpenUploader(int profileId, bool autoRun);

// The version text of the report engine the main window's report component
// runs (the same for every component).
QString ReportEngineVersionText();

// Installs the handlers of "Upload to Kestrelby", "Offline Synchronisation
// File", "Upload Tavrix 3on3 data", "Members from Excel", "Fixture from
// Excel", "Match Import File Administration" and "Crystal Reports Version".
void InstallUploadImportCommands();

} // namespace pennant
