#include "app/ImportWindows.h"

#include "app/UploadImportCommands.h"
#include "import/forms/ImportForm.h"
#include "organisation/forms/PostcodeForms.h"

namespace pennant {

void InstallImportWindows()
{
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
}

} // namespace pennant
