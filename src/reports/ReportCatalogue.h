#pragma once
// The report catalogue's work without its windows: the list's select, a new
// report's defaults, the template chosen for a report (copied into the custom
// report folder), the sports and views of a report, the deletion of a report
// with everything that belongs to it, the used parameters, the stored export
// options on OK, and the view filter's helpers (tables and fields checked
// against the template and the schema, the distinct values of a field, the
// text a value is inserted as, the display name of a key, the formula check).
// Everything that writes takes the caller's transaction and never commits.
// The windows are reports/forms/EditReportsForm.h, AddReportForm.h and
// ReportFilterForm.h.

#include "reports/ReportCentre.h"
#include "reports/ReportExportOptions.h"

#include <QDateTime>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace pennant {

namespace db {
class Connection;
class DataSet;
class Transaction;
struct FieldInfo;
}

// Developer mode (the environment variable PENNANT_DEVELOPER_MODE set to 1):
// the catalogue's developer commands and the "Custom Report" box.
bool ReportDeveloperMode();

// The list's select in Language ("EN", "FR", "ES"): every report with
// ListAll, else the shown reports of a sport whose reports are viewed;
// ordered by the first column.
QString ReportCatalogueSql(const QString &language, bool listAll);

// The catalogue's current row as a run reads it (no view).
TReportCentreRow CatalogueReportRow(const db::DataSet &catalogue);

// The use of a report by a run: Last_Accessed now, First_Accessed now when it
// is null, Times_Accessed + 1 (null counts as 0); committed as its own action.
void RecordCatalogueReportUsage(db::Connection &conn, int reportId,
                                const QDateTime &now = QDateTime::currentDateTime());

// A new report's values on the row being appended: Report_ID and the defaults
// (End_of_Day, Mail_Merge, Export, MemberReport, MyReport, Param_Reqd 'F';
// ShowOnMenu, IsCustom 'T'; Times_Accessed 0; Category 1; Security_Level the
// given level). It asks for no parameters until some are chosen for it.
void SetNewReportDefaults(db::DataSet &row, int reportId, int securityLevel);

// The security level a new report gets: the lowest level of LEVELS (the one
// every user reaches, as the shipped reports have), 1 when there is none.
int NewReportSecurityLevel(db::Connection &conn);

// A report's name from its template file: the name without folder and
// extension, every "_O" taken out ("Member List_O.rpt" -> "Member List").
QString ReportNameFromFile(const QString &fileName);

// Puts the chosen template into the custom report folder: nothing when it
// already lies there or an identical file is there; a different file of that
// name is replaced only when the user agrees (asked through the dialogs
// service). The sub-reports the template names (its page heading) are copied
// beside it when the custom folder lacks them. Throws EPYCException when a
// copy fails. True when the custom folder holds the chosen template afterwards.
bool CopyTemplateToCustomFolder(const QString &chosenPath, const QString &customFolder);

// Sports and views of a report, in the caller's transaction.
void AddReportSport(db::Transaction &tr, int reportId, int sportId);
void RemoveReportSport(db::Transaction &tr, int reportId, int sportId);
// A new view after the highest number: "View <n>", parameters asked. Its number.
int AddReportView(db::Transaction &tr, int reportId);
void DeleteReportView(db::Transaction &tr, int reportId, int viewNo);
// The report row, its sports and its views.
void DeleteCatalogueReport(db::Transaction &tr, int reportId);

// The definition dialog's data sets: user levels (DISPLAYNAME "<level>
// <description>"), applications, the parameters with ParamName in Language,
// and of one report (parameter :ReportID) its views, its sports and the
// sports it is not shown for (SportName in Language).
QString ReportLevelChoicesSelect();
// The editable report row: every column of REPORTS (parameter :ReportID).
QString ReportRowSelect();
QString ReportApplicationsSelect();
QString ReportParamsSelect(const QString &language);
QString ReportViewsSelect();
QString ReportActiveSportsSelect(const QString &language);
QString ReportInactiveSportsSelect(const QString &language);

// The view filter's view (parameters :ReportID, :ViewNo) with its report's
// IsCustom and name, and the statements that write it (GROUPFIELDS is never
// written).
QString ReportViewSelect();
QString ReportViewUpdateSql();
QString ReportViewInsertSql();
QString ReportViewDeleteSql();
// A report's IsCustom; nothing when there is no such report.
std::optional<QVariant> ReportIsCustom(db::Transaction &tr, int reportId);

// The REPORTPARAMS ids of Param_Details, one a line; none when it has more than 10 lines.
QStringList UsedReportParameters(const QString &paramDetails);

// What a template says of itself (empty values when the file cannot be read).
struct TReportTemplateInfo {
    bool Read = false;
    QString Title, Formula, Comments;
    QStringList Tables;
    QString Error;   // why it could not be read
};
TReportTemplateInfo ReadReportTemplateInfo(const QString &path);

// What the definition dialog's OK writes besides the bound columns.
struct TReportDefinitionInput {
    TReportExportOptions Options;     // as typed (passwords included, for the check)
    bool MailMerge = false;
    QStringList UsedParameters;       // ticked and available, in grid order
    bool ParametersRequired = false;
};
// Checks the export options when mail merge is on (EPYCException, nothing
// written), then sets Param_Details, Export_Options (passwords empty) and
// Param_Reqd on the row being edited. Returns whether parameters are required.
bool ApplyReportDefinition(db::DataSet &row, const TReportDefinitionInput &input);

// ---- the view filter

// The entity a key field names (for "Display Name").
enum class FilterEntity { None, Member, Competition, Team, Venue };
FilterEntity FilterEntityOfField(const QString &fieldName);

// The engine's value type of a database field: 12 text, 16 date-time, 7 number.
int FilterValueType(const db::FieldInfo &field);
// A value as the filter inserts it: quoted (quotes doubled) for 12, 13 and
// 14, between "#" for 16, else as it is.
QString FilterValueText(const QString &value, int valueType);

// The fields of Table in the order of the database, after Table was checked
// against the template's tables and the schema (EPYCException names it).
QStringList FilterTableFields(db::Transaction &tr, const QStringList &templateTables, const QString &table);

// The distinct values of Table.Field (names checked as above; the field
// against the table's columns), dates as dd/mm/yyyy; and the field's value type.
struct TFilterValues {
    QStringList Values;
    int ValueType = 7;
};
TFilterValues FilterFieldValues(db::Transaction &tr, const QStringList &templateTables, const QString &table,
                                const QString &field);

// "<value> : <name>" of a key of that entity ("<value> : " when no row has
// it). EPYCException when the value is not an integer.
QString FilterDisplayName(db::Transaction &tr, FilterEntity entity, const QString &value);

// The check of a view's formula against its template: empty when the engine
// can run it; else the message with the position (from 1) in Formula.
struct TFilterCheck {
    bool Ok = true;
    int Position = 0;
    QString Message;
};
TFilterCheck CheckViewFormula(const QString &templatePath, db::Connection *connection, const QString &formula);

} // namespace pennant
