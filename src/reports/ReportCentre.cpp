/*
 * Builds the select behind the report list, turns its current row into a plain struct and runs
 * that row's template. Data goes one way: ReportCentreSql names the columns, ReportCentreRow
 * copies them by those names, and RunCatalogueReport works on the copy without touching the data
 * set. A run settles the template file first, then the security level, then hands over to
 * outputReport, and calls the usage hook only if nothing threw. What a run needs from its
 * surroundings comes in through TReportRunContext, whose hooks may be left empty. The remaining
 * functions produce the texts and the update statement for a single row.
 */
#include "reports/ReportCentre.h"

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/Language.h"
#include "core/UserRights.h"
#include "platform/db/DataSet.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/Report.h"
#include "reports/PrepareReport.h"
#include "reports/ReportSupport.h"
#include "platform/ui/WaitCursor.h"

#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QLocale>

namespace pennant {

namespace {

// Returns a complete where clause, so the caller can append further conditions with "and". The
// negative numbers select by a property of the report and contain no parameter; :Category is in
// the text only for the other numbers and must be bound only then.
QString categoryCondition(int category)
{
    switch (category) {
    case -3:
        return QStringLiteral("where r.MyReport='T'");
    case -1:
        return QStringLiteral("where r.IsCustom='T'");
    case -2:
        return QStringLiteral("where r.last_accessed is not null");
    default:
        return QStringLiteral("where r.category=:Category");
    }
}

// Reads the 'T'/'F' flag columns. Blanks and case are ignored, so "t " counts as true, while null
// becomes an empty text and counts as false.
bool isTrue(const QVariant &v)
{
    return v.toString().trimmed().toUpper() == QStringLiteral("T");
}

// The date is always day first, whereas the time follows the default locale. Null gives an empty
// text, so a report that was never run shows a blank after its label.
QString dateTimeText(const QVariant &v)
{
    if (v.isNull())
        return {};
    const QDateTime dt = v.toDateTime();
    return dt.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + QLocale().toString(dt.time(), QLocale::LongFormat);
}


// Steps 4 to 8 of a run; false when the parameters were cancelled.
bool outputReport(TKBYCrpe &crpe, const TReportCentreRow &row, int mode, const QString &path, bool englishFallback,
                  const TReportRunContext &context)
{
    ui::WaitCursor cursor; // while the report is prepared and output
    if (context.Prepare)
        context.Prepare(crpe, path, row.ReportTitle, mode, englishFallback);
    // Without an open report after the preparation there is nothing to output. The result is still
    // true, because false is reserved for cancelled parameters.
    if (!crpe.Report())
        return true;
    report::Report &r = *crpe.Report();
    // The prompt flag is set in both branches because the caller owns crpe and may use it for
    // several runs; a value left from an earlier export must not decide this one.
    if (mode == toExport) {
        if (row.Export) {
            ApplyExportOptions(r, row.ExportOptions);
            crpe.PromptForExportOptions = false;
        } else {
            crpe.PromptForExportOptions = true;
        }
    }
    // Without an AskParameters hook the report runs unasked and with an empty selection.
    QString selection;
    bool run = true;
    if (context.AskParameters)
        run = context.AskParameters(row, selection);
    // Only the export branch can set this, so a preview or a print never starts a mail merge, even
    // for a row with MailMerge set.
    bool exported = false;
    if (run) {
        // The selection is joined to the formula the report already has after its preparation, not
        // put in its place. This must happen before the output, which reads the formula.
        r.setRecordSelectionFormula(JoinSelection(r.recordSelectionFormula(), selection));
        if (mode == toWindow)
            crpe.Show();
        else if (mode == toExport)
            exported = crpe.Export();
        else
            crpe.Print();
    }
    // The merge takes the file this run wrote, read as it was written.
    if (exported && row.MailMerge && r.exportOptions().destinationType == report::edDiskFile)
        MailMerge(row.MasterDoc, r.exportOptions().diskFileName, r.exportOptions(), r.splitValue(), context.WaitWindow);
    return run;
}

} // namespace

// The numbers are what ReportCentreSql takes as its category. They do not follow the tab order, so
// a tab's number has to be read from its pair and not worked out from its index.
const QList<QPair<QString, int>> &ReportCentreTabs()
{
    static const QList<QPair<QString, int>> tabs = {
        {QStringLiteral("My Reports"), -3},     {QStringLiteral("Custom Reports"), -1},
        {QStringLiteral("Recent Reports"), -2}, {QStringLiteral("Members/Players"), 1},
        {QStringLiteral("Competition"), 4},     {QStringLiteral("Fixtures"), 5},
        {QStringLiteral("Results/Ladders"), 17}, {QStringLiteral("Clubs"), 2},
        {QStringLiteral("Venues"), 16},         {QStringLiteral("Leagues/Associations"), 6},
        {QStringLiteral("Clearances"), 7},      {QStringLiteral("Match Officials"), 3},
    };
    return tabs;
}

// Two selects in one: the reports themselves with view number 0, then one row for each of their
// views. Both halves must list the same columns in the same order, since the union matches them by
// position and the final "order by" counts them: 1 is the name, 5 the view number, 16
// last_accessed. A column added or moved before the sixteenth changes the sort of the recent
// reports. Ordering by 1,5 puts a report directly above its own views.
QString ReportCentreSql(int category, const QString &lang)
{
    // The code becomes part of column names and cannot be a bound parameter, so the language
    // passes through LanguageCode before it enters the text.
    const QString l = LanguageCode(lang);
    // A translation that is null falls back to the base column; an empty one does not.
    const QString name = QStringLiteral("Coalesce(r.Name_%1,r.Name)").arg(l);
    const QString title = QStringLiteral("Coalesce(r.Title_%1,r.Title)").arg(l);
    const QString notes = QStringLiteral("Coalesce(r.Notes_%1,r.Notes)").arg(l);
    // The same clause goes into both halves, so both must keep the alias r for REPORTS, and
    // :Category, where present, occurs twice, as :DefSport does.
    const QString where = categoryCondition(category);
    QStringList sql;
    // In the second half, "v.ReportID is not null" drops the reports without views that the outer
    // join would keep. The display name there reads like "Ladder (By Grade)"; a view without a
    // name makes the whole concatenation null, and Coalesce then falls back to the report's name
    // alone.
    sql << QStringLiteral("Select ") + name + QStringLiteral(" as ReportName,r.Report_ID,") + title
               + QStringLiteral(" as ReportTitle,r.FileName,")
        << QStringLiteral("0 as ViewNo,'' as ViewName,r.Param_Reqd,'F' as ParamsReqd,r.Preset_Filters as "
                          "ReportFilter,r.Param_Details,r.Security_Level,r.IsCustom,")
               + notes + QStringLiteral(" as ReportNotes")
        << QStringLiteral(",r.Export_Options,r.Export,r.last_accessed,r.times_accessed,r.first_accessed,r.Mail_Merge,"
                          "r.Master_Doc,r.MyReport,Cast(")
               + name + QStringLiteral(" as Varchar(80)) DisplayName")
        << QStringLiteral("from Reports r") << where << QStringLiteral("and r.ShowOnMenu='T'")
        << QStringLiteral("and r.Report_ID in (Select ReportID from ReportSports where SportID=:DefSport)")
        // the two parts never share a row (views have a view number), and
        // their text columns cannot be compared: all rows are kept
        << QStringLiteral("Union all")
        << QStringLiteral("SELECT ") + name + QStringLiteral(" as ReportName,R.Report_ID,") + title
               + QStringLiteral(" as ReportTitle,r.FileName,v.ViewNo,")
        << QStringLiteral("V.Name as ViewName,r.Param_Reqd,v.ParamsReqd,v.ReportFilter,r.Param_Details,"
                          "r.Security_Level,r.IsCustom,")
               + notes + QStringLiteral(" as ReportNotes,r.Export_Options,r.Export,")
        << QStringLiteral("r.last_accessed,r.times_accessed,r.first_accessed,r.Mail_Merge,r.Master_Doc,r.MyReport,"
                          "Cast(Coalesce(")
               + name + QStringLiteral("||' ('||v.Name||')',") + name + QStringLiteral(") as Varchar(80)) DisplayName")
        << QStringLiteral("FROM REPORTS R") << QStringLiteral("left outer join ReportViews v on (r.Report_ID=v.ReportID)")
        << where << QStringLiteral("and r.ShowOnMenu='T'")
        << QStringLiteral("and v.ReportID is not null and r.Report_ID in (Select ReportID from ReportSports where "
                          "SportID=:DefSport)")
        << (category == -2 ? QStringLiteral("order by 16 desc") : QStringLiteral("order by 1,5"));
    return sql.join(u'\n');
}

// Carries both flags over: ParamReqd belongs to the report, ParamsReqd to the view.
TReportParamRow TReportCentreRow::paramRow() const
{
    TReportParamRow r;
    r.ReportID = ReportID;
    r.ViewNo = ViewNo;
    r.ReportFilter = ReportFilter;
    r.ParamsReqd = ParamsReqd;
    r.ParamReqd = ParamReqd;
    r.ParamDetails = ParamDetails;
    return r;
}

// A closed or empty list gives the default row, recognisable by ReportID 0. The field names are
// the aliases of ReportCentreSql, so renaming one there means renaming it here.
TReportCentreRow ReportCentreRow(const db::DataSet &list)
{
    TReportCentreRow r;
    if (!list.isOpen() || list.isEmpty())
        return r;
    const auto v = [&](const char *field) { return list.value(QString::fromLatin1(field)); };
    r.ReportID = v("REPORT_ID").toInt();
    r.ViewNo = v("VIEWNO").toInt();
    r.ReportName = v("REPORTNAME").toString();
    r.ReportTitle = v("REPORTTITLE").toString();
    // Trimmed because the name is appended directly to a folder to form the path.
    r.FileName = v("FILENAME").toString().trimmed();
    r.ViewName = v("VIEWNAME").toString();
    r.DisplayName = v("DISPLAYNAME").toString();
    r.ParamReqd = v("PARAM_REQD").toString();
    r.ParamsReqd = v("PARAMSREQD").toString();
    r.ReportFilter = v("REPORTFILTER").toString();
    r.ParamDetails = v("PARAM_DETAILS").toString();
    r.SecurityLevel = v("SECURITY_LEVEL").toInt();
    r.IsCustom = isTrue(v("ISCUSTOM"));
    r.ReportNotes = v("REPORTNOTES").toString();
    r.ExportOptions = v("EXPORT_OPTIONS").toString();
    r.Export = isTrue(v("EXPORT"));
    r.MailMerge = isTrue(v("MAIL_MERGE"));
    r.MasterDoc = v("MASTER_DOC").toString();
    // Both dates stay variants so that null, meaning never run, remains distinct from a real date.
    r.FirstAccessed = v("FIRST_ACCESSED");
    r.LastAccessed = v("LAST_ACCESSED");
    r.TimesAccessed = v("TIMES_ACCESSED").toInt();
    return r;
}

// Looks only in the folder of the given language. A report that exists just in English is
// therefore reported absent for "FR", although RunCatalogueReport would offer the English file.
bool ReportPresent(bool isCustom, const QString &fileName, const QString &lang)
{
    if (fileName.trimmed().isEmpty())
        return false;
    return QFileInfo(ReportFolder(isCustom, LanguageCode(lang)) + fileName.trimmed()).isFile();
}

QString ReportMissingText(const QString &folder)
{
    return QStringLiteral("This report does not appear to be present in your reports/custom reports folder (%1). It "
                          "may be for one of the following reasons")
               .arg(folder)
           + QStringLiteral("\n1. The file may be in another folder.\n2. Your reports folder may be incorrect if no "
                            "reports can be found\n3. You may have to upgrade to download this file from the  "
                            "website.");
}

// Language and level are read once, at the time of the call. AskParameters, RecordUsage and
// WaitWindow stay empty for the caller to fill; without RecordUsage the run is not counted.
TReportRunContext ReportRunContextOfProgram()
{
    TReportRunContext c;
    c.Language = LanguageCode(Globals().InterfaceLanguage);
    c.SecurityLevel = UserRights().Level;
    c.Prepare = [](TKBYCrpe &crpe, const QString &path, const QString &title, int output, bool fallback) {
        PrepareReport(crpe, path, title, output, fallback);
    };
    return c;
}

ReportRunOutcome RunCatalogueReport(TKBYCrpe &crpe, const TReportCentreRow &row, int mode,
                                    const TReportRunContext &context)
{
    const QString lang = LanguageCode(context.Language);
    QString folder = ReportFolder(row.IsCustom, lang);
    QString path = folder + row.FileName;
    bool englishFallback = false;
    // An empty file name is tested separately, because the path would then be just the folder.
    if (row.FileName.isEmpty() || !QFileInfo(path).isFile()) {
        bool found = false;
        if (lang != QStringLiteral("EN")) {
            // The folder variable is overwritten on purpose: if the English file is missing too,
            // the message below names the English folder, the last one searched.
            folder = ReportFolder(row.IsCustom, QStringLiteral("EN"));
            path = folder + row.FileName;
            // The user is asked only when there is an English file to run.
            if (!row.FileName.isEmpty() && QFileInfo(path).isFile()) {
                if (!ui::dialogs().confirm(QStringLiteral("There is no translated version of this report. Would you "
                                                          "like to run the English version?"),
                                           ui::Icon::Warning))
                    return ReportRunOutcome::Declined;
                englishFallback = true;
                found = true;
            }
        }
        if (!found)
            throw EPYCException(ReportMissingText(folder));
    }
    // An equal level is enough: a report of level 3 runs for a user of level 3 and is refused at
    // level 2. The check comes after the file search, so a missing template is reported first.
    if (context.SecurityLevel < row.SecurityLevel)
        throw EPYCException(QStringLiteral("You do not have access rights to run this report"));

    // A run counts once the report was opened, also when its parameters were
    // cancelled; a run that failed (a template that cannot be read, a
    // refused export) is not counted.
    const bool run = outputReport(crpe, row, mode, path, englishFallback, context);
    if (context.RecordUsage)
        context.RecordUsage();
    return run ? ReportRunOutcome::Done : ReportRunOutcome::Cancelled;
}

// Takes the current row of the list. The update goes by Report_ID alone, so running a view counts
// for its report.
void RecordReportUsage(db::DataSet &list, const QDateTime &now)
{
    if (!list.isOpen() || list.isEmpty())
        return;
    // Counted in the statement itself: two workstations running the report
    // at once both count, and neither is refused for the other's count.
    list.setUpdateSql(QStringLiteral(
        "update REPORTS set LAST_ACCESSED = MaxValue(Coalesce(LAST_ACCESSED, :LAST_ACCESSED), :LAST_ACCESSED), "
        "FIRST_ACCESSED = Coalesce(FIRST_ACCESSED, :FIRST_ACCESSED), "
        "TIMES_ACCESSED = Coalesce(TIMES_ACCESSED, 0) + 1 where REPORT_ID = :OLD_REPORT_ID"));
    try {
        list.edit();
        list.setValue(QStringLiteral("LAST_ACCESSED"), now);
        if (list.value(QStringLiteral("FIRST_ACCESSED")).isNull())
            list.setValue(QStringLiteral("FIRST_ACCESSED"), now);
        // Changes only the list's own copy of the row; the statement takes no value for the count
        // and adds 1 to what the database holds.
        list.setValue(QStringLiteral("TIMES_ACCESSED"), list.value(QStringLiteral("TIMES_ACCESSED")).toInt() + 1);
        list.post();
        // Commits the list's own transaction, so other work pending in it is committed as well.
        list.transaction().commit();
    } catch (...) {
        // The edit is dropped before the rollback so the list does not stay in edit mode after a
        // failure; the error then goes on to the caller.
        if (list.state() != db::DataSetState::Browse)
            list.cancel();
        if (list.transaction().isActive())
            list.transaction().rollback();
        throw;
    }
}

// The folder must end with a separator, since the file name is appended as it is. Empty strings in
// the result are blank lines.
QStringList ExtraReportInformation(const TReportCentreRow &row, const QString &englishFolder)
{
    QStringList lines;
    lines << QStringLiteral("Report Filename") + QStringLiteral(": ") + row.FileName;
    const TFileDateAndSize info = GetFileDateAndSize(englishFolder + row.FileName);
    if (info.Found && !row.FileName.isEmpty()) {
        lines << QString();
        lines << QStringLiteral("Report Folder") + QStringLiteral(" : ") + englishFolder << QString();
        lines << QStringLiteral("Last Modified Date Time") + QStringLiteral(" : ") + dateTimeText(info.Date)
              << QString();
        // The size is padded to eight characters, so 12.5 appears as "12.50" with three blanks
        // before it.
        lines << QStringLiteral("File size") + QStringLiteral(" : ")
                     + QString::asprintf("%8.2f Kb", info.SizeKB)
              << QString();
        lines << QStringLiteral("First Accessed") + QStringLiteral(" : ") + dateTimeText(row.FirstAccessed)
              << QString();
        lines << QStringLiteral("Last Accessed") + QStringLiteral(" : ") + dateTimeText(row.LastAccessed)
              << QString();
        lines << QStringLiteral("Times Used") + QStringLiteral(" : ") + QString::number(row.TimesAccessed);
    } else {
        lines << QString() << QStringLiteral("Report is not present at location %1").arg(englishFolder);
    }
    lines << QString();
    // A view answers with its own flag, a plain report with the report's. They cannot be swapped:
    // the list's select gives ParamsReqd as a fixed 'F' for rows with view number 0.
    if (row.ViewNo != 0) {
        lines << QStringLiteral("Report View : Yes") << QString();
        lines << (isTrue(row.ParamsReqd) ? QStringLiteral("Parameters Required : Yes")
                                         : QStringLiteral("Parameters Required : No"));
        lines << QString() << QStringLiteral("Report Filter") + QStringLiteral(" : ") + row.ReportFilter;
    } else {
        lines << QStringLiteral("Report View : No") << QString();
        lines << (isTrue(row.ParamReqd) ? QStringLiteral("Parameters Required : Yes")
                                        : QStringLiteral("Parameters Required : No"));
    }
    return lines;
}

QStringList ExtraReportInformation(const TReportCentreRow &row)
{
    return ExtraReportInformation(row, ReportFolder(row.IsCustom, QStringLiteral("EN")));
}

// The flag sits on the report, so the report and all its views enter or leave the -3 category
// together.
QString MyReportUpdateSql(bool mine)
{
    return mine ? QStringLiteral("Update Reports Set MyReport='T' where Report_ID=?")
                : QStringLiteral("Update Reports Set MyReport='F' where Report_ID=?");
}

// A custom report titled "Ladder" gives "Emailing Report :Ladder (Custom) from " followed by the
// association's name.
QString ZipReportSubject(const TReportCentreRow &row, const QString &associationName)
{
    QString s = QStringLiteral("Emailing Report") + QStringLiteral(" :") + row.ReportTitle;
    if (row.IsCustom)
        s += QStringLiteral(" (") + QStringLiteral("Custom") + u')';
    return s + QStringLiteral(" from ") + associationName;
}

} // namespace pennant
