#include "app/SyncWindows.h"

#include "app/UploadImportCommands.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/forms/ParamExpertForm.h"
#include "sync/Tavrix3x3Files.h"
#include "sync/UploaderEvents.h"
#include "sync/forms/KestrelbyForm.h"

#include <QApplication>
#include <QDir>

namespace pennant {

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
}

} // namespace pennant
