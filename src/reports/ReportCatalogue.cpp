/*
 * Reads and maintains the report catalogue in the database, and supports the editing of reports,
 * their views and their filters. Some functions only return SQL text for the caller to run, some
 * run statements in the caller's transaction, and those that take a connection do their own
 * database access. Template files are copied into the custom folder together with their
 * sub-reports. For filters, table and field names are checked against the template and the schema
 * before they are set into a select, and a finished formula is first parsed and then tried on the
 * template. No state is kept between calls.
 */
#include "reports/ReportCatalogue.h"

#include "core/EPYCException.h"
#include "core/Language.h"
#include "core/SqlHelpers.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/report/Formula.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTemplate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace pennant {

namespace {

// The empty result stands for a file that cannot be opened. A SHA-256 hash has 32 bytes, so the
// empty result cannot equal the hash of a file that was read.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result();
}

bool sameFolder(const QString &a, const QString &b)
{
    // Relative parts and differences of case are evened out, so "C:/Reports/../Reports" and
    // "c:/reports" count as one folder. Symbolic links are not followed.
    const auto norm = [](const QString &p) { return QDir::cleanPath(QDir(p).absolutePath()); };
    return norm(a).compare(norm(b), Qt::CaseInsensitive) == 0;
}

// Table checked against the template's tables and the schema: its name as stored.
QString checkedTable(db::Transaction &tr, const QStringList &templateTables, const QString &table)
{
    const QString name = table.trimmed();
    bool inTemplate = false;
    for (const QString &t : templateTables)
        inTemplate = inTemplate || t.compare(name, Qt::CaseInsensitive) == 0;
    // FilterFieldValues sets the returned name into the text of a select, where a parameter cannot
    // stand for a table. That is why the name must be a plain identifier as well as a table of the
    // template.
    if (!inTemplate || !IsPlainIdentifier(name))
        throw EPYCException(QStringLiteral("The table %1 is not one of the report's tables").arg(name));
    // Firebird stores names that were created without quotes in upper case, so the name is looked
    // up and returned in that form.
    db::Query q(tr, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = :N"));
    q.setParam(0, name.toUpper());
    q.open();
    if (q.eof())
        throw EPYCException(QStringLiteral("The table %1 is not in the database").arg(name));
    return name.toUpper();
}

QStringList columnsOf(db::Transaction &tr, const QString &storedTable)
{
    // The system tables hold names in fixed-width columns; without trim the padding would come
    // along and the comparison in FilterFieldValues would fail.
    db::Query q(tr, QStringLiteral("select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :N "
                                   "order by RDB$FIELD_POSITION"));
    q.setParam(0, storedTable);
    QStringList fields;
    for (q.open(); !q.eof(); q.next())
        fields << q.asString(0);
    return fields;
}

QString valueText(const QVariant &v, db::FieldType type)
{
    if (v.isNull())
        return {};
    if (type == db::FieldType::Date)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    if (type == db::FieldType::Timestamp) {
        const QDateTime dt = v.toDateTime();
        // A timestamp at midnight is shown as a date alone: 5 March 2024 00:00 gives "05/03/2024",
        // while 14:30 on that day gives "05/03/2024 14:30:00".
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    return v.toString();
}

} // namespace

bool ReportDeveloperMode()
{
    // Only the exact value 1 turns the mode on; "true" or "yes" does not. The variable is read at
    // each call.
    return qEnvironmentVariable("PENNANT_DEVELOPER_MODE") == QLatin1String("1");
}

QString ReportCatalogueSql(const QString &lang, bool listAll)
{
    // The code becomes part of column names such as Name_FR, which cannot be passed as parameters,
    // so it goes through LanguageCode first. Where a translated column is null, Coalesce falls
    // back to the untranslated one.
    const QString code = LanguageCode(lang);
    QStringList sql;
    sql << QStringLiteral("SELECT Coalesce(R.Name_%1,R.Name) as Reportname,Coalesce(R.Title_%1,r.Title) as ReportTitle,"
                          "R.Report_ID,r.FileName as ReportFileName,Upper(R.FileName) as UpperFileName,R.Category")
               .arg(code)
        << QStringLiteral(",Coalesce(R.Notes_%1,R.Notes) as ReportNotes,R.Param_Reqd,R.IsCustom,R.Security_Level,"
                          "R.Export_Options,R.Export,R.Master_Doc,R.First_Accessed")
               .arg(code)
        << QStringLiteral(",R.Last_Accessed,R.Times_Accessed,R.Sport_ID,R.Mail_Merge,R.Preset_Filters,r.Param_Details,"
                          "r.App_ID,R.Notes,R.Notes_EN,r.Notes_FR,r.Notes_ES,Coalesce(R2.Name_%1,r2.Name) as "
                          "ReportCategory")
               .arg(code)
        << QStringLiteral(",R.MemberReport,R.ShowOnMenu,R.End_of_Day,R.MyReport,r.GameReport,r.Name,r.Title,r.Name_EN,"
                          "r.Title_EN,r.Name_FR,r.Title_FR,r.Name_ES,r.Title_ES,r.FileName")
        << QStringLiteral("From Reports r") << QStringLiteral("left outer Join Repcat r2 on (r2.Category_ID=r.Category)");
    // The short list needs both the menu flag and a link to at least one sport whose reports may
    // be viewed. Because the links are tested in a subselect, a report linked to three such sports
    // still appears once.
    if (listAll)
        sql << QStringLiteral("WHERE r.report_id > 0");
    else
        sql << QStringLiteral("where r.ShowonMenu='T' and r.report_id in (select reportid from reportsports rs,sports s "
                              "where (rs.sportid = s.id) and (s.view_reports = 'T'))");
    sql << QStringLiteral("Order by 1 ASC");
    return sql.join(u'\n');
}

// The fields are read by the aliases that ReportCatalogueSql gives them, so an alias changed there
// must be changed here too. A closed or empty data set gives a row with its default values.
TReportCentreRow CatalogueReportRow(const db::DataSet &c)
{
    TReportCentreRow r;
    if (!c.isOpen() || c.isEmpty())
        return r;
    const auto v = [&](const char *field) { return c.value(QString::fromLatin1(field)); };
    // Blanks around the flag are ignored, and a null counts as false.
    const auto isTrue = [&](const char *field) { return v(field).toString().trimmed() == QStringLiteral("T"); };
    r.ReportID = v("REPORT_ID").toInt();
    r.ReportName = v("REPORTNAME").toString();
    r.ReportTitle = v("REPORTTITLE").toString();
    r.FileName = v("REPORTFILENAME").toString().trimmed();
    r.DisplayName = r.ReportName;
    r.ParamReqd = v("PARAM_REQD").toString();
    r.ParamDetails = v("PARAM_DETAILS").toString();
    r.SecurityLevel = v("SECURITY_LEVEL").toInt();
    r.IsCustom = isTrue("ISCUSTOM");
    r.ReportNotes = v("REPORTNOTES").toString();
    r.ExportOptions = v("EXPORT_OPTIONS").toString();
    r.Export = isTrue("EXPORT");
    r.MailMerge = isTrue("MAIL_MERGE");
    r.MasterDoc = v("MASTER_DOC").toString();
    r.FirstAccessed = v("FIRST_ACCESSED");
    r.LastAccessed = v("LAST_ACCESSED");
    r.TimesAccessed = v("TIMES_ACCESSED").toInt();
    return r;
}

// First_Accessed is written only while it is null or lies before 1900, so later runs leave it
// alone. A null count is taken as 0 and becomes 1 at the first run.
void RecordCatalogueReportUsage(db::Connection &conn, int reportId, const QDateTime &now)
{
    db::inAction(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("update Reports set Last_Accessed=:NOW, First_Accessed=case when First_Accessed is null or First_Accessed < '1900-01-01' then :FIRST else First_Accessed end, "
                                       ""
                                       "Times_Accessed=coalesce(Times_Accessed,0)+1 where Report_ID=:ID"));
        // Parameters are bound by their order in the text: NOW is 0, FIRST is 1 and ID is 2. The
        // moment is therefore passed twice, and moving a clause of the statement means renumbering
        // these calls.
        q.setParam(0, now);
        q.setParam(1, now);
        q.setParam(2, reportId);
        q.execute();
    });
}

// Fills the fields of the row only; posting it is left to the caller. Although SHOWONMENU is set,
// the short list of ReportCatalogueSql does not show the report until AddReportSport has linked it
// to a sport with viewable reports.
void SetNewReportDefaults(db::DataSet &row, int reportId, int securityLevel)
{
    row.setValue(QStringLiteral("REPORT_ID"), reportId);
    for (const char *f : {"END_OF_DAY", "MAIL_MERGE", "EXPORT", "MEMBERREPORT", "MYREPORT", "GAMEREPORT", "PARAM_REQD"})
        row.setValue(QString::fromLatin1(f), QStringLiteral("F"));
    for (const char *f : {"SHOWONMENU", "ISCUSTOM"})
        row.setValue(QString::fromLatin1(f), QStringLiteral("T"));
    row.setValue(QStringLiteral("TIMES_ACCESSED"), 0);
    row.setValue(QStringLiteral("CATEGORY"), 1);
    row.setValue(QStringLiteral("SECURITY_LEVEL"), securityLevel);
}

int NewReportSecurityLevel(db::Connection &conn)
{
    const QVariant lowest = db::scalar(conn, QStringLiteral("select min(LEVEL_) from LEVELS"));
    // The minimum over an empty LEVELS table is null, and then level 1 is used.
    return lowest.isNull() ? 1 : lowest.toInt();
}

QString ReportNameFromFile(const QString &fileName)
{
    // Only the last extension is cut off, so "Clearances_O.rpt" becomes "Clearances" and
    // "Season.2_O.rpt" becomes "Season.2".
    QString name = QFileInfo(fileName).completeBaseName();
    name.remove(QStringLiteral("_O"));
    return name;
}

namespace {

// The sub-reports a template names (and theirs, in turn) that the folder lacks
// are copied there from the template's own folder; a sub-report the folder
// holds already (the association's own page heading) is kept. A file that is
// no template names none: running it says what is wrong.
void copySubreportsBeside(const QString &templatePath, const QString &folder, QSet<QString> &seen)
{
    report::TemplateDef def;
    try {
        def = report::loadTemplate(templatePath);
    } catch (const std::exception &) {
        return;
    }
    const QDir from = QFileInfo(templatePath).absoluteDir();
    for (const report::Section &section : def.sections)
        for (const report::ReportObject &o : section.objects) {
            // A sub-report is taken only when its name is a bare file name. A name with a folder
            // in it is skipped, which keeps the copies inside the target folder.
            const QString name = o.subreport;
            if (o.kind != report::okSubreport || name.isEmpty() || QFileInfo(name).fileName() != name ||
                seen.contains(name.toLower()))
                continue;
            // The name is noted before the recursion below. If A names B and B names A again, the
            // second visit finds the name in the set and the walk ends. Lower case makes the test
            // independent of spelling.
            seen.insert(name.toLower());
            const QString source = from.filePath(name);
            const QString target = QDir(folder).filePath(name);
            if (!QFileInfo(source).isFile())
                continue;
            if (!QFileInfo::exists(target)) {
                QFile file(source);
                if (!file.copy(target))
                    throw EPYCException(QStringLiteral("The report file %1 could not be copied to the custom report "
                                                       "folder (%2): %3")
                                            .arg(name, folder, file.errorString()));
            }
            // The walk goes on from the source even when the folder already had its own copy, so
            // deeper sub-reports that are still lacking there are copied too.
            copySubreportsBeside(source, folder, seen);
        }
}

void copySubreportsBeside(const QString &templatePath, const QString &folder)
{
    // The main template counts as seen from the start, so a sub-report that names it does not
    // bring it in again.
    QSet<QString> seen{QFileInfo(templatePath).fileName().toLower()};
    copySubreportsBeside(templatePath, folder, seen);
}

} // namespace

// False means one thing only: the user declined to replace a different file of the same name.
// Failures to replace or copy a file are thrown, and true means the template is in the custom
// folder.
bool CopyTemplateToCustomFolder(const QString &chosenPath, const QString &customFolder)
{
    const QFileInfo chosen(chosenPath);
    if (sameFolder(chosen.absolutePath(), customFolder))
        return true;
    const QString target = QDir(customFolder).filePath(chosen.fileName());
    if (QFileInfo::exists(target)) {
        // Equal contents need no question. The sub-reports are still looked at, because the folder
        // may lack some of them even though it has the template.
        if (fileHash(target) == fileHash(chosenPath)) {
            copySubreportsBeside(chosenPath, customFolder);
            return true;
        }
        if (!ui::dialogs().confirm(QStringLiteral("A different report file named %1 is already in the custom report "
                                                  "folder. Do you wish to replace it?")
                                       .arg(chosen.fileName()),
                                   ui::Icon::Warning))
            return false;
        // QFile::copy does not overwrite an existing file, so the old one has to be gone before
        // the copy below.
        if (!QFile::remove(target))
            throw EPYCException(QStringLiteral("The report file %1 could not be replaced in the custom report folder "
                                               "(%2).")
                                    .arg(chosen.fileName(), customFolder));
    }
    // Creates missing parent folders as well. Its result is not tested here, because a folder that
    // could not be made shows up as a failed copy just below.
    QDir().mkpath(customFolder);
    QFile source(chosenPath);
    if (!source.copy(target))
        throw EPYCException(QStringLiteral("The report file %1 could not be copied to the custom report folder (%2): %3")
                                .arg(chosen.fileName(), customFolder, source.errorString()));
    copySubreportsBeside(chosenPath, customFolder);
    return true;
}

void AddReportSport(db::Transaction &tr, int reportId, int sportId)
{
    // a link that is already there stays as it is
    db::exec(tr,
             QStringLiteral("Update or Insert into ReportSports (ReportID,SportID) Values(:RID,:SID) "
                            "matching (ReportID,SportID)"),
             {reportId, sportId});
}

void RemoveReportSport(db::Transaction &tr, int reportId, int sportId)
{
    db::exec(tr, QStringLiteral("Delete from ReportSports where ReportID=:RID and SportID=:SID"), {reportId, sportId});
}

int AddReportView(db::Transaction &tr, int reportId)
{
    db::Query m(tr, QStringLiteral("Select Max(ViewNo) from ReportViews where ReportID=:RID"));
    m.setParam(0, reportId);
    m.open();
    // Max over no rows is null, so the first view gets number 1. Gaps are not filled: views 1, 2
    // and 4 lead to 5. After the highest view is deleted its number is given out again.
    const int viewNo = (m.isNull(0) ? 0 : m.asInt(0)) + 1;
    m.close();
    db::Query q(tr, QStringLiteral("Insert into ReportViews (ReportID,ViewNo,Name,ParamsReqd) Values(:RID,:VNO,:NAME,'T')"));
    q.setParam(0, reportId);
    q.setParam(1, viewNo);
    q.setParam(2, QStringLiteral("View %1").arg(viewNo));
    q.execute();
    return viewNo;
}

void DeleteReportView(db::Transaction &tr, int reportId, int viewNo)
{
    db::exec(tr, QStringLiteral("Delete from ReportViews where ReportID=:RID and ViewNo=:VNO"), {reportId, viewNo});
}

void DeleteCatalogueReport(db::Transaction &tr, int reportId)
{
    // The views and sport links go before the report they belong to, so no step leaves them
    // without their report. All three run in the caller's transaction and are undone together by a
    // rollback.
    for (const char *sql : {"Delete from ReportViews where ReportID=:RID", "Delete from ReportSports where ReportID=:RID",
                            "Delete from Reports where Report_ID=:RID"})
        db::exec(tr, QString::fromLatin1(sql), {reportId});
}

QString ReportLevelChoicesSelect()
{
    // In SQL, joining text with a null gives null. Without Coalesce a level that has no
    // description would lose its number in the list as well.
    return QStringLiteral("Select Level_, Level_ || ' ' || Coalesce(LevelDesc,'') as DisplayName "
                          "from Levels order by Level_");
}

QString ReportApplicationsSelect() { return QStringLiteral("SELECT d.App_ID, d.Name\nfrom apps d\norder by d.Name"); }

QString ReportParamsSelect(const QString &language)
{
    // The language is set into the column name as it is given, so it must be a code for which such
    // a column exists: "FR" reads DisplayName_FR.
    return QStringLiteral("Select Coalesce(DisplayName_%1,DisplayName) as ParamName,r.*\n"
                          "from ReportParams r\nOrder by r.ParamID")
        .arg(language);
}

QString ReportRowSelect() { return QStringLiteral("Select r.* from Reports r where r.Report_ID=:ReportID"); }

QString ReportViewsSelect()
{
    return QStringLiteral("Select * from ReportViews\nwhere ReportID=:ReportID\norder by ViewNo");
}

QString ReportActiveSportsSelect(const QString &language)
{
    // Lists the sports linked to the report; ReportInactiveSportsSelect lists those without a
    // link. AddReportSport and RemoveReportSport move a sport from one list to the other, so both
    // need reading again after a change.
    return QStringLiteral("Select Coalesce(S.Name_%1,S.Name) as SportName, RS.ReportID, RS.SportID,"
                          "S.View_Reports\nfrom ReportSports RS join Sports S on RS.SportID = S.ID\n"
                          "where RS.ReportID = :ReportID \norder by 1")
        .arg(language);
}

QString ReportInactiveSportsSelect(const QString &language)
{
    return QStringLiteral("Select Coalesce(S.Name_%1,s.Name) as SportName,S.View_Reports,S.ID\n"
                          "from Sports S\nwhere S.ID not in\n(Select RS.SportID\nfrom ReportSports RS\n"
                          "where RS.ReportID = :ReportID)\norder by 1")
        .arg(language);
}

QString ReportViewSelect()
{
    return QStringLiteral("Select v.*,r.IsCustom,r.Name as ReportName from ReportViews v\n"
                          "join Reports r on (r.Report_ID=v.ReportID)\nwhere v.ReportID=:ReportID\n"
                          "and v.ViewNo=:ViewNo");
}

QString ReportViewUpdateSql()
{
    // The report and view numbers serve only to find the row and are not among the columns set, so
    // an edit cannot move a view to another report or number.
    return QStringLiteral("update ReportViews set Name=:NAME, Description=:DESCRIPTION, "
                          "ParamsReqd=:PARAMSREQD, ReportFilter=:REPORTFILTER where ReportID=:OLD_REPORTID "
                          "and ViewNo=:OLD_VIEWNO");
}

QString ReportViewInsertSql()
{
    // The view number is supplied by the caller here, whereas AddReportView works out the next
    // free one itself.
    return QStringLiteral("insert into ReportViews (ReportID,ViewNo,Name,Description,ParamsReqd,"
                          "ReportFilter) values (:REPORTID,:VIEWNO,:NAME,:DESCRIPTION,:PARAMSREQD,"
                          ":REPORTFILTER)");
}

QString ReportViewDeleteSql()
{
    return QStringLiteral("delete from ReportViews where ReportID=:OLD_REPORTID and ViewNo=:OLD_VIEWNO");
}

// Two kinds of "nothing" are kept apart: no value at all when the report does not exist, and a
// null variant when it exists but its flag is null.
std::optional<QVariant> ReportIsCustom(db::Transaction &tr, int reportId)
{
    db::Query report(tr, QStringLiteral("Select IsCustom from Reports where Report_ID=:ReportID"));
    report.setParam(QStringLiteral("ReportID"), reportId);
    report.open();
    if (report.eof())
        return std::nullopt;
    return report.asVariant(0);
}

QStringList UsedReportParameters(const QString &paramDetails)
{
    // The pair \r\n stands first in the pattern so that it counts as one line end and not two.
    // Blank lines are dropped only at the end: "3\r\n\r\n7\r\n" gives "3", "" and "7".
    QStringList lines = paramDetails.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    // A text of more than 10 lines, once the blank end is removed, yields no parameters at all
    // rather than the first ten.
    if (lines.size() > 10)
        return {};
    QStringList ids;
    for (const QString &l : lines)
        ids << l.trimmed();
    return ids;
}

// The caller can tell three outcomes apart: Read is true for a loaded template; Read is false with
// an Error for a file that could not be loaded; and Read is false without an Error when there is
// no such file.
TReportTemplateInfo ReadReportTemplateInfo(const QString &path)
{
    TReportTemplateInfo info;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return info;
    try {
        const report::TemplateDef def = report::loadTemplate(path);
        info.Read = true;
        info.Title = def.title;
        info.Formula = def.selection;
        info.Comments = def.comments;
        for (const report::TableDef &t : def.tables)
            info.Tables << t.name;
    } catch (const std::exception &e) {
        info.Error = QString::fromUtf8(e.what());
    }
    return info;
}

bool ApplyReportDefinition(db::DataSet &row, const TReportDefinitionInput &input)
{
    // The check stands before the first setValue, so that the row is still unchanged if it throws.
    if (input.MailMerge)
        CheckReportExportOptions(input.Options);
    // Used parameters make the report require them even when the input flag is off. The stored
    // list is joined with \r\n, which UsedReportParameters splits again; an empty list is stored
    // as null.
    const bool required = input.ParametersRequired || !input.UsedParameters.isEmpty();
    row.setValue(QStringLiteral("PARAM_DETAILS"),
                 input.UsedParameters.isEmpty() ? QVariant() : QVariant(input.UsedParameters.join(QStringLiteral("\r\n"))));
    row.setValue(QStringLiteral("EXPORT_OPTIONS"), input.Options.withoutPasswords().toText());
    row.setValue(QStringLiteral("PARAM_REQD"), required ? QStringLiteral("T") : QStringLiteral("F"));
    return required;
}

FilterEntity FilterEntityOfField(const QString &fieldName)
{
    // The whole field name has to match, apart from case and outer blanks: "TEAM_1" is a team,
    // while "Home_Team_ID" gives None.
    const QString f = fieldName.trimmed().toLower();
    if (f == QLatin1String("comp_id") || f == QLatin1String("compid"))
        return FilterEntity::Competition;
    if (f == QLatin1String("player_id") || f == QLatin1String("playerid"))
        return FilterEntity::Member;
    if (f == QLatin1String("ground_id") || f == QLatin1String("groundid"))
        return FilterEntity::Venue;
    if (f == QLatin1String("team_1") || f == QLatin1String("team_2") || f == QLatin1String("team_id")
        || f == QLatin1String("teamid"))
        return FilterEntity::Team;
    return FilterEntity::None;
}

int FilterValueType(const db::FieldInfo &field)
{
    switch (field.type) {
    case db::FieldType::Char:
    case db::FieldType::VarChar:
        return report::vtString;
    case db::FieldType::TextBlob:
        return 14;
    case db::FieldType::Date:
    case db::FieldType::Timestamp:
        return report::vtDateTime;
    // Types not named above, binary blobs among them, are reported as numbers.
    default:
        return report::vtNumber;
    }
}

// Writes a value as a literal of the selection formula. Quotes inside a text are doubled, as they
// would otherwise end the literal: O'Brien with type 12 becomes 'O''Brien'. Type 16 is put between
// # signs, and other types go in unchanged.
QString FilterValueText(const QString &value, int valueType)
{
    if (valueType == 12 || valueType == 13 || valueType == 14)
        return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
    if (valueType == 16)
        return u'#' + value + u'#';
    return value;
}

QStringList FilterTableFields(db::Transaction &tr, const QStringList &templateTables, const QString &table)
{
    return columnsOf(tr, checkedTable(tr, templateTables, table));
}

TFilterValues FilterFieldValues(db::Transaction &tr, const QStringList &templateTables, const QString &table,
                                const QString &field)
{
    const QString t = checkedTable(tr, templateTables, table);
    QString f;
    // The stored spelling of the column is kept, not the caller's, because names in double quotes
    // are case-sensitive in the select below.
    for (const QString &c : columnsOf(tr, t))
        if (c.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            f = c;
    if (f.isEmpty() || !IsPlainIdentifier(f))
        throw EPYCException(QStringLiteral("The field %1 is not a field of the table %2").arg(field, table));
    TFilterValues out;
    db::Query q(tr, QStringLiteral("Select distinct(\"%1\") as FieldData from \"%2\"").arg(f, t));
    // Preparing makes the column's type known before any row is fetched, so a blob column can
    // return its value type without the select being opened.
    q.prepare();
    const db::FieldInfo info = q.field(0);
    out.ValueType = FilterValueType(info);
    if (info.type == db::FieldType::TextBlob || info.type == db::FieldType::BinaryBlob)
        return out; // memos have no distinct values to offer
    for (q.open(); !q.eof(); q.next())
        if (!q.isNull(0))
            out.Values << valueText(q.asVariant(0), info.type);
    return out;
}

QString FilterDisplayName(db::Transaction &tr, FilterEntity entity, const QString &value)
{
    bool ok = false;
    // The key must be an integer even for FilterEntity::None, which runs no query; "abc" throws
    // for every entity.
    const int key = value.trimmed().toInt(&ok);
    if (!ok)
        throw EPYCException(QStringLiteral("'%1' is not a valid integer value").arg(value));
    QString sql;
    switch (entity) {
    case FilterEntity::Member:
        sql = QStringLiteral("Select p.First_Name ||' ' ||p.Surname as FieldData from Playraw p where p.Player_ID=:K");
        break;
    case FilterEntity::Competition:
        sql = QStringLiteral("Select c.Name as FieldData from Comp c where c.Comp_ID=:K");
        break;
    case FilterEntity::Team:
        sql = QStringLiteral("Select t.Name as FieldData from Teams t where t.Team_ID=:K");
        break;
    case FilterEntity::Venue:
        sql = QStringLiteral("Select g.Name as FieldData from Grounds g where g.Ground_ID=:K");
        break;
    case FilterEntity::None:
        return value + QStringLiteral(" : ");
    }
    db::Query q(tr, sql);
    q.setParam(0, key);
    q.open();
    // Key 12 gives "12 : " followed by the name. When no row has that key, the part after the
    // colon stays empty and no error is raised.
    return value + QStringLiteral(" : ") + (q.eof() ? QString() : q.asString(0));
}

// Checks in two stages: the syntax alone, then the formula against the template and the database.
// An empty formula passes, as it restricts nothing.
TFilterCheck CheckViewFormula(const QString &templatePath, db::Connection *connection, const QString &formula)
{
    TFilterCheck check;
    if (formula.trimmed().isEmpty())
        return check;
    try {
        report::parseFormula(formula);
    } catch (const report::FormulaError &e) {
        check.Ok = false;
        check.Position = e.position();
        check.Message = QStringLiteral("The formula has an error at position %1: %2").arg(e.position()).arg(e.message());
        return check;
    }
    // Without a connection or a template file only the syntax can be judged, so a formula that
    // parsed is reported as Ok.
    if (!connection || templatePath.isEmpty() || !QFileInfo(templatePath).isFile())
        return check;
    try {
        report::Application engine;
        const std::shared_ptr<report::Report> r = engine.openReport(templatePath);
        r->logOn(connection);
        r->setRecordSelectionFormula(formula);
        // The condition itself is not used. It is built for the errors it raises, which the
        // handler below turns into the result.
        r->selectionCondition();
    } catch (const std::exception &e) {
        check.Ok = false;
        const QString text = QString::fromUtf8(e.what());
        // These errors come as plain exceptions, so the position is taken from the wording: a text
        // with "position 14" gives 14, and one without a position gives 0.
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("position (\\d+)")).match(text);
        check.Position = m.hasMatch() ? m.captured(1).toInt() : 0;
        check.Message = text;
    }
    return check;
}

} // namespace pennant
