/*
 * Connects the main menu's upload and import commands to the windows that do the work. Each
 * handler settles its choices first, such as profile, file or season, and then calls the
 * UploadImportWindows object kept in handedIn. That object must be installed before a command runs
 * and must stay alive as long as the commands can be used. The program's own set opens real forms;
 * another set can be handed in to take their place.
 */
#include "app/UploadImportCommands.h"

#include "app/ImportWindows.h"
#include "app/MainCommands.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/MaindataModule.h"
#include "fixtures/CompetitionDialogs.h"
#include "fixtures/forms/Pickers.h"
#include "import/forms/GameImporterForm.h"
#include "import/forms/ImportForm.h"
#include "ladders/StatsModule.h"
#include "reports/KBYCrpe.h"
#include "sync/Tavrix3x3Files.h"
#include "sync/UploaderProfile.h"
#include "sync/forms/EditUploaderProfilesForm.h"
#include "sync/forms/KestrelbyForm.h"

#include <platform/dialogs/Dialogs.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QtGlobal>
#include <stdexcept>

namespace pennant {

namespace {

// Not owned and not freed here; a later installation replaces it.
UploadImportWindows *handedIn = nullptr;

// Looked up at each call, so handlers follow the latest installation. Before the first one it
// throws instead of following a null pointer.
UploadImportWindows &windows()
{
    if (!handedIn)
        throw std::logic_error("the upload and import commands are not installed");
    return *handedIn;
}

// The uploader's and the importers' windows.
struct ProgramUploadImportWindows final : UploadImportWindows
{
    void openUploader(int profileId, bool autoRun) override
    {
        // The form is a local and exec blocks, so a caller that opens two uploaders in a row gets
        // the second only after the first has closed.
        sync::TKestrelbyForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetRunMode(autoRun, profileId, false, false);
        form.exec();
    }
    TPickListResult pickSeason(const TPickListRequest &request) override { return PickFromList(request); }
    int chooseUploaderProfile() override
    {
        sync::TEditUploaderProfilesForm list(MaindataModule().MainFIBDatabase,
                                             sync::TEditUploaderProfilesForm::SelectionMode,
                                             QApplication::activeWindow());
        // OK without a usable selection counts as a cancel: an id of 0 or below also gives -1,
        // which keeps it apart from the 0 that PickUploaderProfile returns when no profile is
        // active.
        if (list.exec() != QDialog::Accepted || list.SelectedProfile() <= 0)
            return -1;
        return list.SelectedProfile();
    }
    // Shown without blocking while the file is applied, then closed.
    void importSyncFile(const QString &file, int profileId) override
    {
        sync::TKestrelbyForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetRunMode(false, -1, true, false);
        form.show();
        // Without a modal loop, pending events have to be handled here so that the window can
        // appear before the import occupies the thread.
        QApplication::processEvents();
        form.ImportSyncFile(file, profileId);
    }
    void exportTavrix3on3(int seasonId) override
    {
        const QString path = sync::ExportTavrix3on3Simple(MaindataModule().MainFIBDatabase, seasonId);
        ui::dialogs().message(
            QStringLiteral("The Tavrix 3on3 file has been written to %1").arg(QDir::toNativeSeparators(path)));
    }
    void openSpreadsheetImport(int kind) override
    {
        TImportForm form;
        form.SetImportKind(kind);
        form.exec();
    }
    void openGameImporter() override
    {
        gameimport::TGameImporterForm form(MaindataModule().MainFIBDatabase, StatsModule(),
                                           QApplication::activeWindow());
        form.exec();
    }
};

// The profile the offline synchronisation file is imported for (membership synchronisation).
constexpr int MembershipSyncProfile = 2;
// The profile whose upload may be preceded by a synchronisation run.
constexpr int CompetitionUploadProfile = 1;

// Only -1 stops the upload; 0, for no active profile, still opens the uploader. With profile 1
// chosen and ForceSync holding "T", the uploader first opens for profile 2 with autoRun true, then
// for profile 1 with autoRun false. For other profiles the setting is not read.
void uploadToWeb()
{
    const int profileId = PickUploaderProfile();
    if (profileId == -1)
        return;
    if (profileId == CompetitionUploadProfile &&
        NextTableID(QStringLiteral("ForceSync"), false).toString() == QLatin1String("T"))
        OpenUploader(MembershipSyncProfile, true);
    OpenUploader(profileId, false);
}

void importSyncFile()
{
    if (!ui::dialogs().confirm(
            QStringLiteral("Use this option only under instruction from Kestrelby staff. If you are trying to synchronise "
                           "with the online member database, then select the \"Membership Synchronisation\" profile "
                           "instead.Do you wish to proceed?"),
            ui::Icon::Warning))
        return;
    const QString file = ui::dialogs().openFileName(QStringLiteral("Offline Synchronisation File"),
                                                    Globals().ImportFolder,
                                                    QStringLiteral("Text files (*.txt)|*.TXT"));
    // Covers both a cancelled dialog and a name that is not an existing regular file, so the
    // uploader window is not opened for nothing.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    windows().importSyncFile(file, MembershipSyncProfile);
}

void uploadTavrix3on3()
{
    TPickListRequest request;
    request.Sql = sync::Tavrix3on3SeasonChoicesSelect();
    request.SortColumn = QStringLiteral("1");
    request.ColumnCaptions = {QStringLiteral("Season ID"), QStringLiteral("Season Name")};
    request.Caption = QStringLiteral("Select Season to Upload");
    const TPickListResult picked = windows().pickSeason(request);
    // Cancelling, or a result that is not a number, gives 0, and the check below then skips the
    // export.
    const int seasonId = picked.Ok ? picked.Result.toInt() : 0;
    if (seasonId > 0)
        windows().exportTavrix3on3(seasonId);
}

// The importer's kinds: members, a fixture.
constexpr int MemberImport = 0, FixtureImport = 1;

} // namespace

// With active profiles 1 and 2 the list is shown; with only 2 active, 2 is returned at once. The
// installed windows are needed only when there is a choice to make.
int PickUploaderProfile()
{
    const QList<int> active = sync::ActiveUploaderProfiles(MaindataModule().MainFIBDatabase);
    if (active.isEmpty())
        return 0;
    if (active.size() == 1)
        return active.first();
    return windows().chooseUploaderProfile();
}

void OpenUploader(int profileId, bool autoRun)
{
    windows().openUploader(profileId, autoRun);
}

QString ReportEngineVersionText()
{
    // The engine draws its pages with Qt: the toolkit's version belongs to it.
    return QStringLiteral("Report engine version %1, drawing with Qt %2")
        .arg(TKBYCrpe::EngineVersion(), QString::fromLatin1(qVersion()));
}

void InstallUploadImportCommands()
{
    // Static because only its address is kept: the handlers use it long after this function has
    // returned.
    static ProgramUploadImportWindows program;
    InstallUploadImportCommands(program);
}

void InstallUploadImportCommands(UploadImportWindows &handed)
{
    // Set before the handlers are registered, so that none of them can find it null.
    handedIn = &handed;
    TMainCommands &commands = MainCommands();
    commands.SetHandler(MainCommand::UploadtoKestrelby1Click, uploadToWeb);
    commands.SetHandler(MainCommand::ImportfromWebExport1Click, importSyncFile);
    commands.SetHandler(MainCommand::UploadTavrix3on3dataClick, uploadTavrix3on3);
    commands.SetHandler(MainCommand::MemberImporter1Click,
                        [] { windows().openSpreadsheetImport(MemberImport); });
    commands.SetHandler(MainCommand::FixturefromExcel1Click,
                        [] { windows().openSpreadsheetImport(FixtureImport); });
    commands.SetHandler(MainCommand::MatchImportFile1Click, [] { windows().openGameImporter(); });
    commands.SetHandler(MainCommand::CrystalReportsVersion1Click, [] {
        ui::dialogs().message(ReportEngineVersionText());
    });
}

} // namespace pennant
