#pragma once
// The report preview window: the pages of one report in a print preview,
// with page and zoom buttons, printing and (when allowed) export. One window
// serves the whole run; every preview reuses it.

#include "platform/ui/Form.h"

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
// Prints Report on the workstation's report printer; with the report's
// "PromptForPrinter" switch on, the printer set-up is shown first.
void PrintReportOnWorkstationPrinter(report::Report &report);

} // namespace pennant
