#pragma once
// The report preview window: the pages of one report in a print preview,
// with page and zoom buttons, printing and (when allowed) export. One window
// serves the whole run; every preview reuses it.

#include "platform/ui/Form.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QPrinter;
class QPrintPreviewWidget;

namespace pennant {

namespace report {
class Report;
}

class TfrmRDCPreview : public ui::Form {
    Q_OBJECT
public:
    explicit TfrmRDCPreview(QWidget *parent = nullptr);
    ~TfrmRDCPreview() override;

    // The report the next showing loads (a reference is kept).
    void SetReport(std::shared_ptr<report::Report> report);
    QPrintPreviewWidget *GetViewer() const { return viewer_; }
    void EnableExportButton(bool on);
    bool ExportButtonEnabled() const;
    // The pages the last load drew.
    int PageCount() const { return pages_; }

public slots:
    // Loads the report into the viewer (posted when the window is shown).
    void LoadReport();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void paint(QPrinter *printer);
    QPrintPreviewWidget *viewer_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    std::shared_ptr<report::Report> report_;
    QAction *export_ = nullptr;
    QAction *print_ = nullptr;
    int pages_ = 0;
};

class TKBYCrpe;
// The component's preview in Window: the caption becomes the report's title,
// the export button follows the component, the window's settings are the
// component's, and Window is shown modally.
void ShowInPreview(TKBYCrpe &crpe, TfrmRDCPreview &window);

// Prints Report on Printer (a printer, or a PDF file).
void PrintReport(report::Report &report, QPrinter &printer);
// Where a printed report goes on this machine: the workstation's report
// printer when it is one of the machine's printers, else the machine's
// default printer; the print dialog when neither is set (or the report's
// "PromptForPrinter" switch asks for it); nowhere when the machine has no
// printer at all.
struct ReportPrinterChoice {
    enum class Kind { Print, AskPrinter, NoPrinter };
    Kind kind = Kind::NoPrinter;
    QString name; // the printer to use (Print) or to offer first (AskPrinter); may be empty
};
ReportPrinterChoice ChooseReportPrinter(const QString &workstationPrinter, const QStringList &printers,
                                        const QString &defaultPrinter, bool prompt);

// The print dialog on Printer: true when the person chose to print. The
// program's own is QPrintDialog; tests install one that answers at once
// (returns the one installed before; empty: the program's own).
using ReportPrintDialog = std::function<bool(QPrinter &printer)>;
ReportPrintDialog SetReportPrintDialog(ReportPrintDialog dialog);

// Prints Report on the workstation's report printer as ChooseReportPrinter
// decides with this machine's printers; without any printer the person is
// told so (and may export the report instead).
void PrintReportOnWorkstationPrinter(report::Report &report);
// The same with the machine's printers and default printer given.
void PrintReportOnWorkstationPrinter(report::Report &report, const QStringList &printers,
                                     const QString &defaultPrinter);

} // namespace pennant
