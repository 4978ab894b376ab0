/*
 * Shows a report in a modal preview window and prints or exports it. ShowInPreview gives the
 * window a report and its settings and runs it; the show event posts LoadReport, which makes the
 * viewer call paint, and paint renders the pages. ShowInPreview takes the report away again
 * afterwards, so the buttons and paint check report_ first. Printing does not reuse the preview's
 * pages: it picks a printer, may ask the person, and renders the report afresh.
 */
#include "reports/forms/RDCPreview.h"

#include "core/WorkstationSettings.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/Report.h"
#include "reports/KBYCrpe.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <utility>

namespace pennant {

TfrmRDCPreview::TfrmRDCPreview(QWidget *parent) : ui::Form(parent), printer_(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("frmRDCPreview"));
    setWindowTitle(QStringLiteral("RDC Preview"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(900, 700);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    layout->addWidget(bar);
    // The viewer draws through printer_ but does not own it; the window does.
    viewer_ = new QPrintPreviewWidget(printer_.get(), this);
    viewer_->setObjectName(QStringLiteral("Viewer"));
    layout->addWidget(viewer_, 1);
    connect(viewer_, &QPrintPreviewWidget::paintRequested, this, &TfrmRDCPreview::paint);

    bar->addAction(QStringLiteral("First"), viewer_, [this] { viewer_->setCurrentPage(1); });
    // Pages count from 1, and both steps are clamped: Previous on page 1 gives max(1, 0) = 1, Next
    // on page 5 of 5 gives min(5, 6) = 5.
    bar->addAction(QStringLiteral("Previous"), viewer_,
                   [this] { viewer_->setCurrentPage(std::max(1, viewer_->currentPage() - 1)); });
    bar->addAction(QStringLiteral("Next"), viewer_,
                   [this] { viewer_->setCurrentPage(std::min(viewer_->pageCount(), viewer_->currentPage() + 1)); });
    bar->addAction(QStringLiteral("Last"), viewer_, [this] { viewer_->setCurrentPage(viewer_->pageCount()); });
    bar->addSeparator();
    bar->addAction(QStringLiteral("Zoom In"), viewer_, &QPrintPreviewWidget::zoomIn);
    bar->addAction(QStringLiteral("Zoom Out"), viewer_, [this] { viewer_->zoomOut(); });
    bar->addAction(QStringLiteral("Fit Width"), viewer_, &QPrintPreviewWidget::fitToWidth);
    bar->addSeparator();
    print_ = bar->addAction(QStringLiteral("Print"), this, [this] {
        if (report_)
            PrintReportOnWorkstationPrinter(*report_);
    });
    export_ = bar->addAction(QStringLiteral("Export"), this, [this] {
        if (!report_)
            return;
        // A ReportError ends in a message here, and the preview stays open.
        try {
            ExportWithPrompt(*report_, report_->fileName());
        } catch (const report::ReportError &e) {
            ui::dialogs().message(e.text(), ui::Icon::Error);
        }
    });
    export_->setObjectName(QStringLiteral("ExportButton"));
    export_->setEnabled(false);
}

TfrmRDCPreview::~TfrmRDCPreview() = default;

void TfrmRDCPreview::SetReport(std::shared_ptr<report::Report> report)
{
    // Only swaps the reference; the viewer keeps its drawn pages until the next LoadReport.
    report_ = std::move(report);
}

void TfrmRDCPreview::EnableExportButton(bool on)
{
    export_->setEnabled(on);
}

bool TfrmRDCPreview::ExportButtonEnabled() const
{
    return export_->isEnabled();
}

// The zero timer fires once control is back in the event loop, which exec() runs for a modal
// showing. Each further show event posts another load.
void TfrmRDCPreview::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    // the report loads once the window is on screen
    QTimer::singleShot(0, this, &TfrmRDCPreview::LoadReport);
}

void TfrmRDCPreview::LoadReport()
{
    ui::WaitCursor hourglass;
    // updatePreview emits paintRequested directly, so paint has finished when it returns and the
    // hourglass covers the whole rendering.
    viewer_->updatePreview();
    hourglass.restore();
}

void TfrmRDCPreview::paint(QPrinter *printer)
{
    // Reset first, so a missing or failing report leaves PageCount at 0 instead of the previous
    // report's count.
    pages_ = 0;
    if (!report_)
        return;
    try {
        pages_ = report_->render(*printer);
    } catch (const std::exception &e) {
        // The text is copied because the exception is gone when the timer runs. Posting the
        // message keeps a dialog from opening while the viewer is still building its pages.
        const QString text = QString::fromUtf8(e.what());
        QTimer::singleShot(0, this, [text] { ui::dialogs().message(text, ui::Icon::Error); });
    }
}

void ShowInPreview(TKBYCrpe &crpe, TfrmRDCPreview &window)
{
    window.setWindowTitle(crpe.Report()->title());
    window.SetReport(crpe.ReportPtr());
    window.EnableExportButton(crpe.EnableExportBtn);
    window.setWindowState(crpe.WindowState());
    window.setWindowModality(crpe.FormStyle());
    // A null position, which for Qt means 0,0, leaves the window where it is.
    if (!crpe.Position().isNull())
        window.move(crpe.Position());
    window.exec();
    // The window outlives this showing, so it must not keep the report alive.
    window.SetReport(nullptr);
}

void PrintReport(report::Report &report, QPrinter &printer)
{
    report.render(printer);
}

// With printers A and B, workstation printer C and default B, the result is Print on B, or
// AskPrinter offering B when prompt is set. If neither name is in the list, it is AskPrinter with
// an empty name.
ReportPrinterChoice ChooseReportPrinter(const QString &workstationPrinter, const QStringList &printers,
                                        const QString &defaultPrinter, bool prompt)
{
    using Kind = ReportPrinterChoice::Kind;
    if (printers.isEmpty())
        return {Kind::NoPrinter, {}};
    const QString chosen = printers.contains(workstationPrinter) ? workstationPrinter
                           : printers.contains(defaultPrinter)   ? defaultPrinter
                                                                 : QString();
    if (prompt || chosen.isEmpty())
        return {Kind::AskPrinter, chosen};
    return {Kind::Print, chosen};
}

namespace {

// Returned by reference so that SetReportPrintDialog can replace the stored function.
ReportPrintDialog &printDialog()
{
    static ReportPrintDialog dialog;
    return dialog;
}

} // namespace

ReportPrintDialog SetReportPrintDialog(ReportPrintDialog dialog)
{
    return std::exchange(printDialog(), std::move(dialog));
}

void PrintReportOnWorkstationPrinter(report::Report &report)
{
    PrintReportOnWorkstationPrinter(report, QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName());
}

void PrintReportOnWorkstationPrinter(report::Report &report, const QStringList &printers, const QString &defaultPrinter)
{
    const ReportPrinterChoice choice =
        ChooseReportPrinter(WorkstationValues().ReportPrinter.Name, printers, defaultPrinter,
                            report.switchOn(QStringLiteral("PromptForPrinter")));
    if (choice.kind == ReportPrinterChoice::Kind::NoPrinter) {
        ui::dialogs().message(QStringLiteral("No printer is set up on this computer, so the report cannot be printed. "
                                             "Add a printer in the computer's settings, or export the report instead."),
                              ui::Icon::Warning);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The name is empty only for AskPrinter; QPrinter then keeps its own initial choice.
    if (!choice.name.isEmpty())
        printer.setPrinterName(choice.name);
    printer.setDocName(report.title());
    if (choice.kind == ReportPrinterChoice::Kind::AskPrinter) {
        // The dialog changes this same printer object, so the person's settings reach PrintReport.
        const bool print = printDialog() ? printDialog()(printer) : [&printer] {
            QPrintDialog setup(&printer, QApplication::activeWindow());
            return setup.exec() == QDialog::Accepted;
        }();
        if (!print)
            return;
    }
    PrintReport(report, printer);
}

} // namespace pennant
