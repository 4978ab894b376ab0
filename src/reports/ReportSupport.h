#pragma once
// Routines around report running that several windows share: where the
// templates live, file details, locating a record, showing a report with a
// filter, the tribunal report, the custom ladder template, the stored export
// options and the export they describe, mail merge, the menu report list.
// All run on the main thread on the main window's one report component.
// Those that show the pick list (the member and game reports) are in
// reports/forms/ReportRoutines.h.

#include "core/WaitProgress.h"
#include "reports/KBYCrpe.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace pennant {

namespace db {
class Connection;
class DataSet;
class Transaction;
}

// The folder of the report templates with a trailing delimiter: Custom: the
// custom report folder; else for "EN" the report folder; else the report
// folder followed by Lang (e.g. "FR").
QString ReportFolder(bool custom, const QString &lang);
// The same with given folders.
QString ReportFolder(bool custom, const QString &lang, const QString &reportDir, const QString &customReportDir);

// The first file matching FileName (wildcards allowed in its name): its
// last-write time and its size in bytes / 1024. All zero when none matches.
struct TFileDateAndSize {
    bool Found = false;
    QDateTime Date;
    double SizeKB = 0;
};
TFileDateAndSize GetFileDateAndSize(const QString &fileName);

// Moves DataSet to the first row whose field matches Value: text as a prefix
// ignoring case; numbers exactly (Value read as an integer); dates exactly
// (Value read as dd/mm/yyyy). A value of the wrong type, an empty value and
// other field types do nothing. Then, when Offset is not 0, the data set
// moves Offset rows and back again.
void LocateInDataSet(db::DataSet &dataSet, const QString &fieldName, const QString &value, int offset);

// Previews FileName with the selection formula Selection (Combine: joined
// with the template's own formula through JoinSelection).
void ShowReportWithFilter(const QString &fileName, const QString &title, const QString &selection, bool combine);

// "Select Count(Player_ID) from Tribunal where Player_ID=" PlayerID > 0; a
// failed read raises.
bool HasTribunalRecords(int playerId);
// The tribunal report of one member (a message when there is nothing to show;
// EPYCException when the template is not configured).
void PrintTribunalReport(int playerId);

// The custom ladder template for that many columns: the landscape one above
// 13, else the portrait one; empty when the file does not exist.
QString CustomLadderReportFile(int columns);
QString CustomLadderReportFile(int columns, const QString &reportFolder);

// Sets the export options of Report from the stored option lines (one value
// a line). Throws EPYCException when a line the format or destination needs
// is missing or line 0 or 1 is not a number; nothing is exported then.
void ApplyExportOptions(report::Report &report, const QString &text);
// The same on the report open in the main window's component.
void ApplyExportOptions(const QString &text);

// Writes the export the report's options describe: destination 1 writes the
// disk file; 2, 3 and 6 write the file into the temporary folder and open the
// message editor with it attached (recipients and subject from the options,
// ReportRunOuterWindows::mailExport);
// 5 writes the file and opens it in the desktop's program for it; 4 (an
// Exchange folder) is refused with an EPYCException. Errors of the engine
// (report::ReportError) reach the caller.
void ExportToDestination(report::Report &report, const QString &reportName);

// Mail merge of DataFile, written by an export with the options Written: both
// files must exist (EPYCException "Master document file <M> does not exist." /
// "<D> does not exist."); an export that writes no separated values (text,
// paginated text, workbooks, documents, ...) or whose separator is not one
// character, and an export of bare values (no text delimiter) that wrote a
// value holding the separator, a line break or a carriage return (Split, as
// the export found it: Report::splitValue), are refused with the reason
// (EPYCException) before anything is asked. The user is asked; on Yes, with
// LibreOffice Writer installed, the word processor merges a copy of the master
// document (OpenDocument text or Word document; the master's bytes stay as
// they were), reads the data file with the separator and string delimiter it
// was written with, every value as text as it was written, merges every record
// into a new document beside the master ("<master> - merged.odt", or "... -
// merged (2).odt" when that name is taken; a file is never replaced), and the
// merged document opens in the desktop's program for it (ShellOpenDocument),
// and the user is told that the merge is done, how many letters it wrote and
// where (and, when the desktop could not show it, that it could not). A
// master whose merged document's name the file system cannot hold is refused
// before anything is asked (CheckMergedDocumentName). The word processor runs unseen beside the
// window with the wait window the calling window hands (WaitWindow; none:
// without one) and its Cancel, which stops the merge (false, nothing written). A data file without
// records, a merge field naming no column of the data file, or any other
// failure is an EPYCException saying why (platform/office/OfficeMailMerge.h).
// Without the word processor both files open in the desktop's programs and the
// user is told to merge there. True when merged or opened.
bool MailMerge(const QString &masterDoc, const QString &dataFile, const report::ExportOptions &written,
               const std::optional<report::SplitValue> &split,
               const WaitWindowFactory &waitWindow = {});
// The document the last merge wrote.
extern QString LastMergedDocument;
// Refuses (EPYCException, in words) a master whose merged document's name
// (office::MergedDocumentName) its folder's file system cannot hold.
void CheckMergedDocumentName(const QString &masterDoc);

// The file names of the reports shown on the menu, one a line, kept in
// IDCTRL.Pack_Tables, in the caller's transaction.
void SaveMenuReportList(db::Transaction &tr);

// The selection of the game report: "{matches.match_id} in [<List>]" for a
// list, else "{matches.match_id}=<MatchID>".
QString GameReportSelection(int matchId, const QString &matchIdList);

// The member reports to choose from: id, template file, title and name (the
// last two in Language); read in a transaction of their own.
struct TMemberReportChoice {
    int ReportID = 0;
    QString FileName;
    QString Title;
    QString Name;
};
QList<TMemberReportChoice> MemberReportChoices(db::Connection &connection, const QString &language);
// The game reports: how many, and the pick list's rows (id, name in Language,
// custom, notes).
QString GameReportCountSql();
QString GameReportChoicesSql(const QString &language);
// A report's IsCustom and FileName (parameter: the report id).
QString ReportIsCustomSql();
QString ReportFileNameSql();
// The association's name of the settings row.
QString AssociationNameSql();

// The report engine here is part of the program.
bool CrystalRuntimeInstalled();

// The address report templates and information are mailed to for support:
// the machine setting "Report Support Address", else the maker's support
// mailbox (support@pennantry.net).
QString ReportSupportAddress();

} // namespace pennant
