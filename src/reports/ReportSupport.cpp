/*
 * Carries a report from its stored settings to a shown window, an exported file, a mailed
 * attachment or merged letters. ApplyExportOptions copies stored lines into the engine's options,
 * and ExportToDestination then writes the file and passes it on, so the first must run before the
 * second. MailMerge takes a data file already exported, together with the options it was written
 * with, and checks both before any word processor starts. The rest are lookups and query texts for
 * report menus and record grids. State is shared through the one report engine, the global folders
 * and LastMergedDocument.
 */
#include "reports/ReportSupport.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHelpers.h"
#include "core/SqlHelpers.h"
#include "core/Terminology.h"
#include "core/WorkstationSettings.h"
#include "platform/db/DataSet.h"
#include "platform/sys/TypedDates.h"
#include "platform/db/Query.h"
#include "platform/db/Statements.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/office/OfficeMailMerge.h"
#include "platform/report/Report.h"
#include "reports/PrepareReport.h"
#include "reports/ReportParameters.h"
#include "reports/ReportRunOuterWindows.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include <unistd.h>

namespace pennant {

namespace {

// An empty folder stays empty rather than becoming "/", which would turn a relative file name into
// one at the root. A backslash counts as an ending too.
QString withDelimiter(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

// Codes 15 to 17 and anything outside 1 to 40 are refused, 0 for "None" among them; the caller
// then keeps the format the report already has.
bool isFormatCode(int code)
{
    return (code >= 1 && code <= 14) || (code >= 18 && code <= 40);
}

// Line Index of the option lines; EPYCException when there is none.
QString optionLine(const QStringList &lines, int index)
{
    if (index < 0 || index >= lines.size())
        throw EPYCException(
            QStringLiteral("The export options of this report have no line %1, which the chosen export needs.")
                .arg(index + 1));
    return lines.at(index);
}

int optionNumber(const QStringList &lines, int index)
{
    const QString text = optionLine(lines, index);
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // A blank line fails here too, so a numeric setting that is needed must really be present.
    if (!ok)
        throw EPYCException(
            QStringLiteral("'%1' is not a valid integer value (line %2 of the report's export options)")
                .arg(text)
                .arg(index + 1));
    return value;
}

} // namespace

QString ReportFolder(bool custom, const QString &lang, const QString &reportDir, const QString &customReportDir)
{
    // The custom folder wins over the language: custom reports have no subfolder for each
    // language.
    if (custom)
        return withDelimiter(customReportDir);
    if (lang.compare(QStringLiteral("EN"), Qt::CaseInsensitive) == 0 || lang.isEmpty())
        return withDelimiter(reportDir);
    // With "/srv/reports" and "fr" this gives "/srv/reports/FR/". The code is upper-cased, which
    // matters where folder names are case-sensitive. The result ends in a delimiter, so callers
    // append a file name directly.
    return withDelimiter(withDelimiter(reportDir) + lang.toUpper());
}

QString ReportFolder(bool custom, const QString &lang)
{
    return ReportFolder(custom, lang, Globals().ReportDir, Globals().CustomReportDir);
}

TFileDateAndSize GetFileDateAndSize(const QString &fileName)
{
    TFileDateAndSize info;
    const QFileInfo given(fileName);
    // The name serves as a filter on its folder, so "*" and "?" act as wildcards and letter case
    // is ignored. The first entry listed is taken; with several matches the order is not defined
    // here.
    QDirIterator it(given.absolutePath(), {given.fileName()},
                    QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (!it.hasNext())
        return info;
    const QFileInfo found(it.next());
    info.Found = true;
    info.Date = found.lastModified();
    // The size is a fraction, not rounded: 1536 bytes give 1.5.
    info.SizeKB = double(found.size()) / 1024.0;
    return info;
}

void LocateInDataSet(db::DataSet &dataSet, const QString &fieldName, const QString &value, int offset)
{
    // Nothing moves for an empty value or a closed data set. The same holds further down for an
    // unknown field, a field type not handled, and a value that cannot be read as the field's
    // type.
    if (value.isEmpty() || !dataSet.isOpen())
        return;
    const int field = dataSet.fieldIndex(fieldName);
    if (field < 0)
        return;
    bool found = false;
    switch (dataSet.field(field).type) {
    case db::FieldType::Char:
    case db::FieldType::VarChar:
    case db::FieldType::TextBlob:
        // A text matches from its start without regard to case, so "smi" can stop on "Smith".
        found = dataSet.locate(dataSet.field(field).name, value,
                               int(db::LocateOption::CaseInsensitive) | int(db::LocateOption::PartialKey));
        break;
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::BigInt:
    case db::FieldType::Float:
    case db::FieldType::Double:
    case db::FieldType::Numeric: {
        bool ok = false;
        // Only whole numbers are searched for: "12.5" ends the call here, even on a field that
        // holds fractions.
        const qlonglong n = value.trimmed().toLongLong(&ok);
        if (!ok)
            return;
        for (int r = 0; r < dataSet.recordCount(); ++r) {
            const QVariant v = dataSet.value(r, field);
            if (!v.isNull() && v.toDouble() == double(n)) {
                // Rows are read from 0, but record numbers start at 1.
                dataSet.setRecNo(r + 1);
                found = true;
                break;
            }
        }
        break;
    }
    case db::FieldType::Date:
    case db::FieldType::Timestamp: {
        const QDate d1 = sys::ReadTypedDate(value);
        if (!d1.isValid())
            return;
        for (int r = 0; r < dataSet.recordCount(); ++r) {
            const QVariant v = dataSet.value(r, field);
            // A timestamp matches only at midnight of the typed day; 14:30 on that day does not. A
            // value held as a plain date is compared as a date.
            const bool same = v.typeId() == QMetaType::QDate ? v.toDate() == d1
                                                              : v.toDateTime() == QDateTime(d1, QTime(0, 0));
            if (!v.isNull() && same) {
                dataSet.setRecNo(r + 1);
                found = true;
                break;
            }
        }
        break;
    }
    default:
        return;
    }
    if (!found || offset == 0)
        return;
    const int at = dataSet.recNo();
    // Goes to a row offset from the match and then back, so the match ends up current after its
    // neighbour has been visited. With 20 records, a match at 18 and an offset of 5, the target 23
    // is cut to 20 and the cursor returns to 18. A match exists here, so the count is at least 1
    // and the limits of the clamp are in order.
    const int target = std::clamp(at + offset, 1, dataSet.recordCount());
    dataSet.setRecNo(target);
    dataSet.setRecNo(at);
}

void ShowReportWithFilter(const QString &fileName, const QString &title, const QString &selection, bool combine)
{
    TKBYCrpe &crpe = ReportEngine();
    PrepareReport(crpe, fileName, title, toWindow, false);
    // Without an open report after the preparation there is nothing to filter, and the call ends
    // without a message.
    if (!crpe.Report())
        return;
    report::Report &r = *crpe.Report();
    // With combine the template's own formula still applies and both must hold. Without it the
    // selection replaces that formula, so an empty selection removes the template's filter as
    // well.
    r.setRecordSelectionFormula(combine ? JoinSelection(r.recordSelectionFormula(), selection) : selection);
    crpe.Show();
}

bool HasTribunalRecords(int playerId)
{
    return db::scalarInt(MaindataModule().MainFIBDatabase,
                         QStringLiteral("Select Count(Player_ID) from Tribunal where Player_ID=?"), {playerId})
           > 0;
}

void PrintTribunalReport(int playerId)
{
    // Checked first, so a player without records gets a message and not an empty report.
    if (!HasTribunalRecords(playerId)) {
        ui::dialogs().message(ApplyTerminology(QStringLiteral("This player has no tribunal offences.")),
                              ui::Icon::Question);
        return;
    }
    const QVariant name =
        db::scalar(MaindataModule().MainFIBDatabase, QStringLiteral("Select Tribunal_Report_Title from IDCTRL"));
    // The column holds a file name, despite its title. It is looked up in the plain report folder,
    // whatever the interface language, and appended directly because the folder ends in a
    // delimiter.
    const QString file = ReportFolder(false, QStringLiteral("EN")) + name.toString();
    if (name.toString().trimmed().isEmpty() || !QFileInfo(file).isFile())
        throw EPYCException(ApplyTerminology(QStringLiteral(
            "Your tribunal report is not configured correctly. Please do this through Preferences --> Reports.")));
    ShowReportWithFilter(file, ApplyTerminology(QStringLiteral("Tribunal Report")),
                         QStringLiteral("{Playraw.Player_ID}=%1").arg(playerId), true);
}

QString CustomLadderReportFile(int columns, const QString &reportFolder)
{
    // 13 columns still use the second file; 14 is the first count to use the other.
    const QString file = withDelimiter(reportFolder)
                         + (columns > 13 ? QStringLiteral("CustomladderLdsc_O.rpt")
                                         : QStringLiteral("CustomladderPtrt_O.rpt"));
    // An empty result means the template is not on disk, so callers must test for it before
    // opening.
    return QFileInfo(file).isFile() ? file : QString();
}

QString CustomLadderReportFile(int columns)
{
    return CustomLadderReportFile(columns, ReportFolder(false, QStringLiteral("EN")));
}

void ApplyExportOptions(report::Report &report, const QString &text)
{
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Drops one empty line, the one a closing line break leaves behind. An empty text thus has no
    // lines at all, and reading the format below throws.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // everything is read first, so that a missing line changes nothing
    report::ExportOptions o = report.exportOptions();
    // The raw number drives the switch below even when it is not accepted as a format code. Code 0
    // leaves the report's format as it is and reads no format settings.
    const int format = optionNumber(lines, 0);
    if (isFormatCode(format))
        o.formatType = format;
    const auto flags = [&] {
        // Only the exact text "1" turns a flag on; "true" or " 1" counts as off.
        o.useReportDateFormat = optionLine(lines, 3) == QStringLiteral("1");
        o.useReportNumberFormat = optionLine(lines, 4) == QStringLiteral("1");
    };
    switch (format) {
    case 2:
    case 3:
    case 6:
        flags();
        break;
    case 5:
        // This format has a fixed layout: the stored separator and delimiter lines are ignored.
        o.stringDelimiter = QStringLiteral("\"");
        o.fieldSeparator = QStringLiteral(",");
        flags();
        break;
    case 7:
    case 40: {
        // "Separated Values" takes the separator and delimiter the definition gives, as 7 does
        flags();
        const QString delimiter = optionLine(lines, 6);
        // An empty delimiter is passed on as a space, and of a longer one only the first character
        // is kept. The separator below is taken whole, whatever its length.
        o.stringDelimiter = delimiter.isEmpty() ? QStringLiteral(" ") : delimiter.left(1);
        o.fieldSeparator = optionLine(lines, 5);
        break;
    }
    case 10:
        o.linesPerPage = optionNumber(lines, 7);
        break;
    case 22:
        o.columnHeadings = optionLine(lines, 17) == QStringLiteral("1");
        break;
    case 23:
        o.odbcDataSource = optionLine(lines, 8);
        o.odbcUser = optionLine(lines, 9);
        o.odbcPassword = optionLine(lines, 10);
        o.odbcTable = optionLine(lines, 11);
        break;
    case 24:
    case 25:
    case 32:
        o.htmlFileName = optionLine(lines, 2);
        break;
    default:
        break;
    }
    const int destination = optionNumber(lines, 1);
    // An unlisted number, such as 0, keeps the destination already set on the report; the switch
    // below then reads nothing more.
    if (destination >= 1 && destination <= 6)
        o.destinationType = destination;
    switch (destination) {
    case 1:
    case 5:
        o.diskFileName = optionLine(lines, 2);
        break;
    case 2:
    case 3:
    case 6:
        o.mailToList = optionLine(lines, 12);
        o.mailSubject = optionLine(lines, 13);
        break;
    case 4:
        o.exchangeProfile = optionLine(lines, 14);
        o.exchangePassword = optionLine(lines, 15);
        o.exchangeFolder = optionLine(lines, 16);
        break;
    default:
        break;
    }
    // The single write to the report. An exception from any line read above leaves its options as
    // they were.
    report.exportOptions() = o;
}

void ApplyExportOptions(const QString &text)
{
    TKBYCrpe &crpe = ReportEngine();
    if (!crpe.Report())
        throw EPYCException(QStringLiteral("No report is open."));
    ApplyExportOptions(*crpe.Report(), text);
}

void ExportToDestination(report::Report &report, const QString &reportName)
{
    report::ExportOptions &o = report.exportOptions();
    const int destination = o.destinationType;
    // Refused before anything is written, although the settings for this destination can be stored
    // and applied.
    if (destination == 4)
        throw EPYCException(QStringLiteral("Exporting a report to an Exchange folder is not available. Please "
                                           "choose another export destination for this report."));
    // Mailing needs a file to attach, and destination 5 needs one to open. These cases get a path
    // in the temporary folder: the workstation's own if set, else the system's. "Ladder.v2.rpt"
    // keeps "Ladder.v2" and takes the extension of the export format. A file name already given
    // for destination 5 is kept.
    if (destination == 2 || destination == 3 || destination == 6 || (destination == 5 && o.diskFileName.isEmpty())) {
        QString folder = WorkstationValues().TempFolder;
        if (folder.isEmpty())
            folder = QDir::tempPath();
        QString base = QFileInfo(reportName).completeBaseName();
        if (base.isEmpty())
            base = QStringLiteral("Report");
        o.diskFileName = QDir(folder).filePath(base + report::exportFormatExtension(o.formatType));
        o.htmlFileName.clear();
    }
    const report::ExportOptions kept = o;
    // The engine is asked only to write a file; mailing and opening are done below. The real
    // destination is put back after success and after failure alike, because o refers to the
    // report's own options and a later export would otherwise treat the report as a plain disk
    // export. The generated file name is not undone.
    o.destinationType = report::edDiskFile;
    try {
        report.exportReport();
    } catch (...) {
        o.destinationType = kept.destinationType;
        throw;
    }
    o.destinationType = kept.destinationType;
    const QString file = o.diskFileName;
    if (destination == 2 || destination == 3 || destination == 6) {
        QString to = o.mailToList;
        // Stored recipients may be divided by semicolons, while the message editor expects commas:
        // "a;b" becomes "a,b".
        to.replace(u';', u',');
        ReportRunOuter().mailExport(to, o.mailSubject, file);
    } else if (destination == 5) {
        ShellOpenDocument(file);
    }
}

// Written only when a merge by the word processor succeeds. After a refusal, a cancelled or failed
// merge, or one left to the user, it still names the earlier document.
QString LastMergedDocument;

void CheckMergedDocumentName(const QString &masterDoc)
{
    // The merged letters are written beside the master under a longer name
    // ("<master> - merged.odt"): one the folder's file system cannot hold is
    // refused now, before the word processor starts.
    const QString merged = office::MergedDocumentName(masterDoc);
    const QFileInfo info(merged);
    // Sizes are taken from the encoded name because the file system counts bytes, not characters:
    // in UTF-8 an accented letter takes two.
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    // pathconf gives -1 when it fails or when there is no fixed limit; the usual 255 and 4095
    // bytes then apply. The path limit includes the closing null byte, hence the 1 taken off it.
    const long nameMax = ::pathconf(folder.constData(), _PC_NAME_MAX);
    const long pathMax = ::pathconf(folder.constData(), _PC_PATH_MAX);
    const qsizetype longestName = nameMax > 0 ? nameMax : 255;
    const qsizetype longestPath = pathMax > 0 ? pathMax - 1 : 4095;
    // Bytes the merged name has beyond the master's base name, used to tell the user how long that
    // name may be. "letter.odt" becomes "letter - merged.odt": 19 bytes less 6 gives 13, so with a
    // limit of 255 the message allows 242. The result is kept at 1 or more.
    const qsizetype added = name.size() - QFile::encodeName(QFileInfo(masterDoc).completeBaseName()).size();
    if (name.size() > longestName)
        throw EPYCException(
            QStringLiteral("The merged letters cannot be written beside %1: their file name \"%2\" would be %3 bytes "
                           "long, and the file system of that folder takes names of up to %4 bytes. Give the master "
                           "document a name of up to %5 bytes before its extension.")
                .arg(masterDoc, info.fileName())
                .arg(name.size())
                .arg(longestName)
                .arg(std::max<qsizetype>(longestName - added, 1)));
    if (path.size() > longestPath)
        throw EPYCException(
            QStringLiteral("The merged letters cannot be written beside %1: their path would be %2 bytes long, and the "
                           "file system takes paths of up to %3 bytes. Move the master document to a shorter folder "
                           "path.")
                .arg(masterDoc)
                .arg(path.size())
                .arg(longestPath));
}

// Returns false when the user declines or stops the merge, and throws when it cannot be done or
// fails. True means the letters were written or, without automation, that the user was asked to
// merge the two files. The options passed in must be the ones the data file was exported with,
// since the separator and delimiter are taken from them and not detected in the file.
bool MailMerge(const QString &masterDoc, const QString &dataFile, const report::ExportOptions &written,
               const std::optional<report::SplitValue> &split,
               const WaitWindowFactory &waitWindow)
{
    if (!QFileInfo(masterDoc).isFile())
        throw EPYCException(QStringLiteral("Master document file ") + masterDoc + QStringLiteral(" does not exist."));
    if (!QFileInfo(dataFile).isFile())
        throw EPYCException(dataFile + QStringLiteral(" does not exist."));
    // The word processor reads the records of separated values with a
    // heading line, with the separator and delimiter they were written with.
    const report::SeparatedLayout layout = report::separatedLayout(written);
    if (!layout.separated) {
        const auto name = [](int code) {
            // A code without a name is shown by its number, so the message never has an empty gap.
            const QString name = report::exportFormatName(code);
            return name.isEmpty() ? QStringLiteral("format %1").arg(code) : u'"' + name + u'"';
        };
        throw EPYCException(
            QStringLiteral("%1 cannot be merged: the report exports it as %2, which is no table of separated values, "
                           "the only records the mail merge reads. Set the report's export format to %3, %4, %5, %6 "
                           "or %7.")
                .arg(dataFile, name(written.formatType), name(report::efCsv), name(report::efTabSeparated),
                     name(report::efCharSeparated), name(report::efTabText), name(report::efSeparatedValues)));
    }
    // The merge data takes a single character, and front() below needs a separator that is not
    // empty.
    if (layout.separator.size() != 1)
        throw EPYCException(
            QStringLiteral("%1 cannot be merged: its values are separated by %2, and the mail merge reads values "
                           "separated by one character. Give the report's export one separator character.")
                .arg(dataFile, layout.separator.isEmpty() ? QStringLiteral("nothing")
                                                          : u'"' + layout.separator + u'"'));
    const office::OfficeMergeData data{dataFile, layout.separator.front(), layout.delimiter};
    // Values written bare: one holding the separator or a line break would
    // split its record into letters of their own.
    if (split) {
        // A tab would be invisible between quotes, so it is named in words.
        const QString separator =
            layout.separator == QStringLiteral("\t") ? QStringLiteral("the tab") : u'"' + layout.separator + u'"';
        const QString holds = split->breaks == u'\n'   ? QStringLiteral("a line break")
                              : split->breaks == u'\r' ? QStringLiteral("a carriage return")
                                                       : separator + QStringLiteral(", the separator");
        QString shown = split->value;
        // The pair is replaced first, so that a Windows line break shows as one mark and not two.
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\u23CE")).replace(u'\n', u'\u23CE').replace(u'\r', u'\u23CE');
        // Record 0 stands for the heading line, where the value is itself a column name. The
        // number is made a string so that one arg call fills all places at once; filled one after
        // another, a "%2" inside the user's value would be taken for a place to fill.
        const QString where = split->record == 0
                                  ? QStringLiteral("its heading line names the column \"%1\"").arg(shown)
                                  : QStringLiteral("its record %1 has \"%2\" as \"%3\"")
                                        .arg(QString::number(split->record), shown, split->column);
        throw EPYCException(
            QStringLiteral("%1 cannot be merged: %2, which holds %3. The report's export writes its values without a "
                           "text delimiter, so a value holding %4, a line break or a carriage return does not read "
                           "back whole. Export it with a text delimiter (%5, %6, or %7 with a delimiter).")
                .arg(dataFile, where, holds, separator, u'"' + report::exportFormatName(report::efCsv) + u'"',
                     u'"' + report::exportFormatName(report::efTabSeparated) + u'"',
                     u'"' + report::exportFormatName(report::efCharSeparated) + u'"'));
    }
    // The length of the merged name matters only when the merge will write that file, so it is not
    // checked when the user merges by hand.
    const bool office = office::OfficeMergeAvailable();
    if (office)
        CheckMergedDocumentName(masterDoc);
    // Asked after the checks above, so the user is not offered a merge that would then be refused.
    if (!ui::dialogs().confirm(
            QStringLiteral("This report is set up to do a mail merge between %1 and %2.  Do you want to do this?")
                .arg(masterDoc, dataFile),
            ui::Icon::Question))
        return false;
    if (!office) {
        // Without the word processor's automation both files go to the desktop.
        QStringList unopened;
        for (const QString &file : {masterDoc, dataFile}) {
            // Each file is tried by itself, so a failure with the master still lets the data file
            // open. The failures are gathered into one message.
            try {
                ShellOpenDocument(file);
            } catch (const NamedFailure &noViewer) {
                unopened << QStringLiteral("%1 could not be opened: %2").arg(file, noViewer.message());
            }
        }
        if (unopened.isEmpty())
            ui::dialogs().message(QStringLiteral("%1 and %2 have been opened. Please merge them in your word processor.")
                                      .arg(masterDoc, dataFile),
                                  ui::Icon::Information);
        else
            ui::dialogs().message(QStringLiteral("Please merge %1 and %2 in your word processor.\n\n%3")
                                      .arg(masterDoc, dataFile, unopened.join(u'\n')),
                                  ui::Icon::Warning);
        return true;
    }
    // The factory may be empty or give no window. The silent object then takes the calls, so the
    // steps below need no test of their own.
    std::unique_ptr<WaitProgress> window = waitWindow ? waitWindow() : nullptr;
    NullWaitProgress silent;
    WaitProgress &wait = window ? *window : silent;
    wait.setLine(0, QStringLiteral("Mail merge in the word processor, please wait.."));
    wait.setLine(1, QFileInfo(dataFile).fileName());
    wait.setLine(2, QStringLiteral("into ") + QFileInfo(masterDoc).fileName());
    wait.setCancellable(QStringLiteral("Do you wish to stop the mail merge?"));
    // The merge asks through this function whether the user wants to stop. It refers to the wait
    // object, which must therefore live until the call returns.
    const office::OfficeMergeResult merged =
        office::RunOfficeMailMerge(masterDoc, data, {}, [&wait] { return wait.cancelled(); });
    // Closes the progress window before any message or exception can appear. The wait reference
    // may point into it and must not be used after this.
    window.reset();
    // Tested before the failure case, so stopping the merge is not reported as an error.
    if (merged.cancelled)
        return false;
    if (!merged.done)
        throw EPYCException(
            QStringLiteral("The mail merge between %1 and %2 failed: %3").arg(masterDoc, dataFile, merged.error));
    LastMergedDocument = merged.mergedFile;
    // The merged document opens in the desktop's program for it, and the
    // user learns that the letters are written, and where, whatever the
    // desktop does with it (a program may fail after it started).
    const QString done = QStringLiteral("The mail merge is done: %1 in %2.")
                             .arg(merged.records == 1 ? QStringLiteral("1 letter is")
                                                      : QStringLiteral("%1 letters are").arg(merged.records),
                                  merged.mergedFile);
    try {
        // The letters are already on disk here, so a viewer that will not start changes only the
        // message; the result is true either way.
        ShellOpenDocument(merged.mergedFile);
    } catch (const NamedFailure &noViewer) {
        ui::dialogs().message(done + QStringLiteral("\n\nThe merged document could not be shown. ") + noViewer.message(),
                              ui::Icon::Warning);
        return true;
    }
    ui::dialogs().message(done, ui::Icon::Information);
    return true;
}

void SaveMenuReportList(db::Transaction &tr)
{
    const QStringList files = db::stringColumn(tr, QStringLiteral("Select FileName from Reports where ShowOnMenu='T'"));
    // Each file name ends in a line break, the last one too: two reports give "a.rpt", break,
    // "b.rpt", break. Without any menu report a null string is stored, which also clears an
    // earlier list.
    db::exec(tr, QStringLiteral("update IDCTRL set Pack_Tables = :Files"),
             {files.isEmpty() ? QString() : files.join(u'\n') + u'\n'});
}

QString GameReportSelection(int matchId, const QString &matchIdList)
{
    // A list that is not blank takes priority over the single id. It goes between the brackets as
    // it stands, so it must already be ids with commas between them: "12,15" gives "in [12,15]".
    if (!matchIdList.trimmed().isEmpty())
        return QStringLiteral("{matches.match_id} in [") + matchIdList + u']';
    return QStringLiteral("{matches.match_id}=%1").arg(matchId);
}

QList<TMemberReportChoice> MemberReportChoices(db::Connection &connection, const QString &language)
{
    return db::readOnly(connection, [&](db::Transaction &tr) {
        // The language becomes part of two column names and one arg call fills both, so it must be
        // a suffix those columns have. A null translation falls back to the plain column. The
        // fields are read by position below, so the order of this select must match the order of
        // the members in TMemberReportChoice.
        db::Query q(tr, QStringLiteral("Select Report_ID,FileName,Coalesce(Title_%1,Title) as ReportTitle,"
                                       "Coalesce(Name_%1,Name) as ReportName from Reports where MemberReport='T'")
                            .arg(language));
        q.open();
        QList<TMemberReportChoice> reports;
        for (; !q.eof(); q.next())
            reports.append({q.asInt(0), q.asString(1), q.asString(2), q.asString(3)});
        return reports;
    });
}

QString GameReportCountSql() { return QStringLiteral("Select Count(Report_ID) from Reports where GameReport='T'"); }

QString GameReportChoicesSql(const QString &language)
{
    // The name comes from the language's own column without a fallback, unlike in
    // MemberReportChoices, so a missing translation gives null.
    return QStringLiteral("Select Report_ID,Name_%1,IsCustom,Notes from Reports where GameReport='T'").arg(language);
}

QString ReportIsCustomSql() { return QStringLiteral("Select IsCustom from Reports where Report_ID=?"); }

QString ReportFileNameSql() { return QStringLiteral("Select FileName from Reports where Report_ID=?"); }

QString AssociationNameSql() { return QStringLiteral("Select Real_Registration_Name from IDCTRL"); }

bool CrystalRuntimeInstalled()
{
    // Answers yes without looking for an installation, so callers that ask first go on to run
    // their reports.
    return true;
}

QString ReportSupportAddress()
{
    const QString set =
        ReadSetting(QStringLiteral("Report Support Address"), QString(), QStringLiteral("S"), true, ProductKey)
            .toString()
            .trimmed();
    // A setting that is missing or holds only blanks gives the built-in address, so the result is
    // not empty.
    return set.isEmpty() ? QStringLiteral("support@pennantry.net") : set;
}

} // namespace pennant
