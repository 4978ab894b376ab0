#include "app/ImportWindows.h"

#include "app/UploadImportCommands.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "import/GameDefinitionWriter.h"
#include "import/forms/GameImporterForm.h"
#include "import/forms/ImportForm.h"
#include "members/forms/EditPlayerForm.h"
#include "organisation/forms/PostcodeForms.h"
#include "ladders/StatsModule.h"
#include "results/forms/PickMatchForm.h"

#include <platform/dialogs/Dialogs.h>

#include <QApplication>

namespace pennant {

void InstallImportWindows()
{
    // A member import shows its members in every member list open.
    TImportForm::SetMembersImportedHandler([] {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *list = qobject_cast<members::TEditPlayerForm *>(w))
                list->RefreshShownMembers();
    });
    SetMemberImportWindow([] {
        TImportForm form;
        form.SetImportKind(0);
        form.exec();
    });
    SetSpreadsheetImportWindow([](int kind) {
        TImportForm form;
        form.SetImportKind(kind);
        form.exec();
    });
    organisation::TEditPostcodeForm::SetImporter([] {
        TImportForm form;
        form.SetImportKind(2);
        form.exec();
    });
    SetGameImporterWindow([] {
        gameimport::TGameImporterForm form(MaindataModule().MainFIBDatabase, StatsModule(),
                                           QApplication::activeWindow());
        form.exec();
    });
    // The match picker's two files of the focused match.
    const auto made = [](bool ok, const QString &fileNameOrError, const char *context) {
        if (ok)
            ui::dialogs().message(QStringLiteral("The file %1 has been created.").arg(fileNameOrError));
        else
            ShowErrorMessage(fileNameOrError, QString::fromUtf8(context));
        return false;
    };
    results::SetMatchImportFileCommand([made](int matchId, QWidget *) {
        QString file;
        const bool ok = gameimport::ExportMatchImportFile(MaindataModule().MainFIBDatabase, matchId, file,
                                                          Globals().ImportFolder, Globals().ExportFolder);
        return made(ok, file, "making import file");
    });
    results::SetMatchExportFileCommand([made](int matchId, QWidget *) {
        QString file;
        const bool ok = gameimport::ExportMatchDetailsFile(MaindataModule().MainFIBDatabase, matchId, file, false,
                                                           QString(), Globals().ExportFolder, Globals().ExportFolder);
        return made(ok, file, "making export file");
    });
}

} // namespace pennant
