#include "app/ImportWindows.h"

#include "app/UploadImportCommands.h"
#include "import/forms/ImportForm.h"

namespace pennant {

void InstallImportWindows()
{
    SetMemberImportWindow([] {
        TImportForm form;
        form.SetImportKind(0);
        form.exec();
    });
}

} // namespace pennant
