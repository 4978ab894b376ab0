#pragma once
// The Report Centre's work without its window: the list of reports and views
// offered for the default sport by category, the run of one row (template
// for the interface language, security level, preparation, parameters, the
// joined formula, output, mail merge), the usage count, and the texts of the
// row menu. The window is reports/forms/ReportsForm.h.

#include "core/WaitProgress.h"
#include "reports/KBYCrpe.h"
#include "reports/ReportParameters.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace pennant {

namespace db {
class DataSet;
}

// The category tabs in order: caption and category number.
const QList<QPair<QString, int>> &ReportCentreTabs();

// The select of the list for a category: the reports and their named views
// of the default sport (parameter :DefSport; other categories also
// :Category), names, titles and notes in Language ("EN", "FR" or "ES"; any
// other value reads "EN").
QString ReportCentreSql(int category, const QString &language);

// One row of the list, as a run reads it.
struct TReportCentreRow {
    int ReportID = 0;
    int ViewNo = 0;
    QString ReportName, ReportTitle, FileName, ViewName, DisplayName;
    QString ParamReqd, ParamsReqd, ReportFilter, ParamDetails;
    int SecurityLevel = 0;
    bool IsCustom = false;
    QString ReportNotes;
    QString ExportOptions;
    bool Export = false;
    bool MailMerge = false;
    QString MasterDoc;
    QVariant FirstAccessed, LastAccessed;
    int TimesAccessed = 0;

    TReportParamRow paramRow() const;
};
// The current row of the list's data set.
TReportCentreRow ReportCentreRow(const db::DataSet &list);

// Whether the row's template is in its folder (ReportFolder(IsCustom, Language) + FileName).
bool ReportPresent(bool isCustom, const QString &fileName, const QString &language);

// "This report does not appear to be present in your reports/custom reports
// folder (<Folder>). It may be for one of the following reasons" and the
// three reasons, one a line.
QString ReportMissingText(const QString &folder);

// What a run uses of the program; the defaults are the running program's.
struct TReportRunContext {
    QString Language = QStringLiteral("EN");
    int SecurityLevel = 0;   // the signed-in user's
    // Asks the row's parameters: true with Selection to run, false when cancelled.
    std::function<bool(const TReportCentreRow &, QString &selection)> AskParameters;
    // The report preparation (default: PrepareReport with the program's values).
    std::function<void(TKBYCrpe &, const QString &path, const QString &title, int output, bool englishFallback)>
        Prepare;
    // Records the use of the row's report (the list's usage update).
    std::function<void()> RecordUsage;
    // The calling window's wait window, shown while a mail merge runs (none:
    // the merge runs without one).
    WaitWindowFactory WaitWindow;
};
TReportRunContext ReportRunContextOfProgram();

// How a run ended.
enum class ReportRunOutcome { Declined, Refused, Cancelled, Done };

// The run of one row: Mode 0 preview, 1 print, 2 export. Missing template:
// EPYCException with ReportMissingText (nothing counted); a translation missing: the question whether to run the
// English file (No: nothing at all); security level too low: EPYCException
// "You do not have access rights to run this report" (nothing counted).
// Otherwise the usage is recorded when the run ends, also when the
// parameters were cancelled; a run the engine failed is not counted (its
// error reaches the caller).
ReportRunOutcome RunCatalogueReport(TKBYCrpe &crpe, const TReportCentreRow &row, int mode,
                                    const TReportRunContext &context);

// The usage of the list's current row: Last_Accessed now, First_Accessed now
// when it is null, Times_Accessed + 1 (null counts as 0), written to the
// report's REPORTS row and committed at once.
void RecordReportUsage(db::DataSet &list, const QDateTime &now = QDateTime::currentDateTime());

// The lines of "Extra Report Information" (the file looked up in the
// English folder).
QStringList ExtraReportInformation(const TReportCentreRow &row);
QStringList ExtraReportInformation(const TReportCentreRow &row, const QString &englishFolder);

// Adds a report to My Reports or takes it off (parameter: the report id).
QString MyReportUpdateSql(bool mine);
// The subject of "Zip and Email this report".
QString ZipReportSubject(const TReportCentreRow &row, const QString &associationName);

} // namespace pennant
