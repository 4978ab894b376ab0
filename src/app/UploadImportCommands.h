#pragma once
// The main menu's uploads and imports as far as the shell takes them: the
// upload to the web picks its profile (and runs the membership
// synchronisation first where the settings ask for it), the offline
// synchronisation asks for its file, the 3on3 upload for its season, and the
// spreadsheet and match-file imports open their windows. The windows and
// routines they hand over to are the uploader's and the importers', handed in
// as UploadImportWindows when the commands are installed.
//
//   InstallUploadImportCommands();                  // the program's windows
//   MainCommands().Run(MainCommand::UploadtoKestrelby1Click); // rights, profiles, then the uploader

#include <QString>

namespace pennant {

struct TPickListRequest;
struct TPickListResult;

struct UploadImportWindows
{
    virtual ~UploadImportWindows() = default;
    // The uploader window for a profile (OpenUploader): set to run that
    // profile, automatically when AutoRun, not in import-file mode, no upload
    // after the generation; shown modally and freed.
    virtual void openUploader(int profileId, bool autoRun) = 0;
    // The uploader profile list in choice mode: the chosen profile id when it
    // closes with OK, -1 otherwise.
    virtual int chooseUploaderProfile() = 0;
    // The offline synchronisation of one file: the uploader in import-file
    // mode, shown without a modal loop, importing File for the profile, then freed.
    virtual void importSyncFile(const QString &file, int profileId) = 0;
    // The season list of the 3on3 upload (the pick list over Request).
    virtual TPickListResult pickSeason(const TPickListRequest &request) = 0;
    // The simple 3on3 upload file of a season (written to the export folder).
    virtual void exportTavrix3on3(int seasonId) = 0;
    // The spreadsheet importer set to a kind (0 members, 1 a fixture), shown modally.
    virtual void openSpreadsheetImport(int kind) = 0;
    // The match import file administration, shown modally.
    virtual void openGameImporter() = 0;
};

// The active uploader profile to use: 0 when no profile is active, the one
// active profile without asking, else the profile list in choice mode (-1
// when it is not closed with OK).
int PickUploaderProfile();
// The uploader window for ProfileID.
void OpenUploader(int profileId, bool autoRun);

// The version text of the report engine the main window's report component
// runs (the same for every component).
QString ReportEngineVersionText();

// Installs the handlers of "Upload to Kestrelby", "Offline Synchronisation
// File", "Upload Tavrix 3on3 data", "Members from Excel", "Fixture from
// Excel", "Match Import File Administration" and "Crystal Reports Version",
// handing over to Handed (kept until installed again): without it, to the
// program's uploader and import windows.
void InstallUploadImportCommands(UploadImportWindows &handed);
void InstallUploadImportCommands();

} // namespace pennant
