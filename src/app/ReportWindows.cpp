#include "app/ReportWindows.h"

#include "app/MainForm.h"
#include "core/MaindataModule.h"
#include "reports/KBYCrpe.h"
#include "reports/forms/EditReportsForm.h"
#include "reports/forms/RDCPreview.h"

#include <QPointer>

namespace pennant {

void InstallReportWindows(TPennantryMainForm &mainForm)
{
    auto *engine = new TKBYCrpe(&mainForm);
    engine->setObjectName(QStringLiteral("ReportEngine"));
    SetReportEngine(engine);
    // one preview window for the whole run, without owner; freed with the main window
    QPointer<TfrmRDCPreview> preview = new TfrmRDCPreview();
    QObject::connect(&mainForm, &QObject::destroyed, [preview] {
        SetReportEngine(nullptr);
        delete preview.data();
    });
    TKBYCrpe::SetPreviewHandler([preview](TKBYCrpe &crpe) {
        if (preview)
            ShowInPreview(crpe, *preview);
    });
    TKBYCrpe::SetPrintHandler([](report::Report &report) { PrintReportOnWorkstationPrinter(report); });
    // "Reports Maintenance" (right 26): the report catalogue, one at a time
    mainForm.SetSingleWindow(MainCommand::Reports1Click, [](QWidget *owner) -> QWidget * {
        MaindataModule().ReportCategory = 0; // every category
        return new TEditReportsForm(MaindataModule().MainFIBDatabase, owner);
    });
}

} // namespace pennant
