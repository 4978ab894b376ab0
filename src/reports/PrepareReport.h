#pragma once
// Report preparation: the first step of every report run. Opens the
// template in the component, logs it and its sub-reports on to the open
// database connection (no password is handed over), sets the output, the
// title and the export button (right 41), and fits the template to the
// interface language ("LangAbbrev", "{@PageXofY}"), the shading choice and
// the logos of "PageHead.rpt".
//
//   PrepareReport(ReportEngine(), folder + "Clearances_O.rpt", "Clearances", toWindow, false);
//   ReportEngine().Report()->setRecordSelectionFormula(selection);
//   ReportEngine().Show();
//
// A season statistics report shows one sport's competitions under that
// sport's statistics (ChooseStatisticSport below); when the user cancels
// the choice the report is closed (crpe.Report() is empty afterwards).
//
// Errors of the engine (an unreadable template, a missing table or column)
// reach the caller; the cursor is restored.

#include "reports/KBYCrpe.h"

namespace pennant {

namespace db {
class Connection;
}

// What the preparation reads; ReportPreparationValues() fills it from the
// running program.
struct TReportPreparation {
    db::Connection *Connection = nullptr;  // the working database
    QString Language = QStringLiteral("EN");
    bool ReportShading = true;               // "Report Shading"
    bool PrinterPrompt = false;              // "Printer Prompt"
    bool CanExport = false;                  // the user's right 41 (Export)
    double Logo1AspectRatio = 0;             // width / height, 0 when there is no logo
    double Logo2AspectRatio = 0;
    int SportId = 0;                         // the association's sport: the statistics its reports show
    // Whether the report-translation database can be connected.
    std::function<bool()> TranslationAvailable;
};

// The logos' aspect ratios of the open database (set when it opens).
struct TReportLogoRatios {
    double Logo1AspectRatio = 0;
    double Logo2AspectRatio = 0;
};
TReportLogoRatios &ReportLogoRatios();

// The values of the running program: the main connection, the interface
// language, the workstation's shading and printer prompt, right 41, the logos.
TReportPreparation ReportPreparationValues();

// The preparation with the running program's values. ReportPrinter,
// DataSourceName and ReportKind are the callers' and not used here.
void PrepareReport(TKBYCrpe &crpe, const QString &reportFile, const QString &title, int reportPrinter,
                   const QString &dataSourceName, int reportKind, int output, bool useTranslation);
void PrepareReport(TKBYCrpe &crpe, const QString &reportFile, const QString &title, int output,
                   bool useTranslation);
// The same with given values.
void PrepareReport(TKBYCrpe &crpe, const QString &reportFile, const QString &title, int output, bool useTranslation,
                   const TReportPreparation &values);

// The sport whose statistics a season statistics report (Table SEASONSTATS
// or TEAMSEASONSTATS) shows: the one sport whose competitions have rows
// there, or, when several have, the one the user picks (DefaultSport picked
// at first), and then the report shows only that sport's competitions;
// DefaultSport when none has. A cancelled choice closes the report.
struct TStatisticSportChoice {
    bool cancelled = false;
    int sportId = 0;
    bool onlyThisSport = false;  // competitions of other sports have rows too
};
TStatisticSportChoice ChooseStatisticSport(db::Connection &connection, const QString &table, int defaultSport);

// The report maintenance's word collection: opens ReportFile, logs it on
// and verifies it, then tells how many new words its sub-reports' texts gave
// ("No new words were added": no text is collected in this version).
void CollectReportWords(TKBYCrpe &crpe, const QString &reportFile, const QString &dataSourceName);
void CollectReportWords(TKBYCrpe &crpe, const QString &reportFile, const TReportPreparation &values);

// The page-numbering formula's text for a language; empty for a language without one.
QString PageXofYText(const QString &language);

// Fits the pictures of a "PageHead.rpt" sub-report to the logos: picture 0
// is logo 1 at the left, picture 1 logo 2 at the right.
void FitPageHeadLogos(TCrpeReportItem &pageHead, double logo1AspectRatio, double logo2AspectRatio);

} // namespace pennant
