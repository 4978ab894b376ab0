#include "app/SyncWindows.h"

#include "app/UploadImportCommands.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/forms/ParamExpertForm.h"
#include "sync/Tavrix3x3Files.h"
#include "sync/UploaderEvents.h"
#include "app/MainCommands.h"
#include "sync/UploaderSetup.h"
#include "sync/WarehouseApi.h"
#include "sync/forms/EditUploaderProfilesForm.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/KestrelbySetupForm.h"
#include "sync/forms/PTXTYXFrame.h"

#include <QApplication>
#include <QDir>

namespace pennant {

namespace {

// The profile list: in selection mode the chosen profile (-1 when cancelled).
int chooseProfile()
{
    sync::TEditUploaderProfilesForm list(MaindataModule().MainFIBDatabase,
                                         sync::TEditUploaderProfilesForm::SelectionMode, QApplication::activeWindow());
    if (list.exec() != QDialog::Accepted || list.SelectedProfile() <= 0)
        return -1;
    return list.SelectedProfile();
}

void manageProfiles()
{
    sync::TEditUploaderProfilesForm list(MaindataModule().MainFIBDatabase,
                                         sync::TEditUploaderProfilesForm::ManagementMode, QApplication::activeWindow());
    list.exec();
}

} // namespace

void InstallSyncWindows()
{
    SetUploaderWindow([](int profileId, bool autoRun) {
        sync::TKestrelbyForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetRunMode(autoRun, profileId, false, false);
        form.exec();
    });
    // Several active profiles: the main menu's choice (the profile list).
    sync::TKestrelbyForm::SetProfileChoiceWindow([] { return PickUploaderProfile(); });
    // The synchronisation log of the open profile; the choice is not used.
    sync::TKestrelbyForm::SetHistoryWindow([](int profileId) {
        QString title = sync::SyncHistoryTitle();
        (void)PickFromSQLList(sync::SyncHistorySelect(Globals().InterfaceLanguage), QStringLiteral("1"),
                              sync::SyncHistoryCaptions(), title, {profileId});
    });
    // An offline synchronisation file: the window in import-file mode, shown
    // without blocking while the file is applied, then closed.
    SetSyncFileImportWindow([](const QString &file, int profileId) {
        sync::TKestrelbyForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetRunMode(false, -1, true, false);
        form.show();
        QApplication::processEvents();
        form.ImportSyncFile(file, profileId);
    });
    SetTavrix3on3Export([](int seasonId) {
        const QString path = sync::ExportTavrix3on3Simple(MaindataModule().MainFIBDatabase, seasonId);
        ui::dialogs().message(QStringLiteral("The Tavrix 3on3 file has been written to %1").arg(QDir::toNativeSeparators(path)));
    });
    SetUploaderProfileChoiceWindow(chooseProfile);
    sync::TKestrelbyForm::SetSetupWindow([](int profileId) {
        sync::TKestrelbySetupForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.SetMode(sync::SetupEditMode);
        if (form.OpenFormWith(profileId))
            form.exec();
    });
    // The navigation centre's "Uploader Configuration" and the main menu's item.
    MainCommands().SetHandler(QStringLiteral("btnKestrelbySetupClick"), manageProfiles);
    // The set-up's pages: the live-scoring upload flags of tabs 3 to 5, the
    // warehouse's settings test and its lock once synchronised.
    sync::TKestrelbySetupForm::SetFlagsFrameFactory([](db::Connection &connection, int kind, QWidget *parent) {
        auto *frame = new sync::TfraPTXTYX(connection, kind, parent);
        frame->Prepare();
        return static_cast<QWidget *>(frame);
    });
    sync::TKestrelbySetupForm::SetLeagueLookup([](const QString &baseUrl, const QString &leagueId,
                                                  const QString &apiKey) {
        sync::TKestrelbySetupForm::TLeagueLookup result;
        QString reference, message;
        result.Found = sync::LookupOnlineLeague(baseUrl, leagueId, apiKey, reference, message);
        (result.Found ? result.LeagueName : result.Error) = message;
        return result;
    });
    sync::TKestrelbySetupForm::SetWarehouseHistory(
        [](db::Connection &connection, int profileId) { return sync::HasWarehouseSyncHistory(connection, profileId); });
}

} // namespace pennant
