/*
 * Turns a report's stored export settings from text into lines addressed by position and back, and
 * supplies the lists, checks and file filters a dialog needs to edit them. Data enters through
 * fromText, is read with value() as plain text, and leaves through toText, so numbers are parsed
 * only where a check needs them. The check and the filter lookup both work on the engine's format
 * codes, and the format list finds those codes by asking the engine for its names. A position in
 * the line list is the stored layout itself, so reordering the enum would change the meaning of
 * text already saved.
 */
#include "reports/ReportExportOptions.h"

#include "core/EPYCException.h"
#include "platform/report/Report.h"

#include <QRegularExpression>

namespace pennant {

namespace {

// Gives -1 for a blank or non-numeric line. That equals none of the destination or format numbers
// compared below, so an unset choice passes those checks instead of being mistaken for code 0.
int code(const TReportExportOptions &o, TReportExportOptions::Line line)
{
    bool ok = false;
    const int c = o.value(line).trimmed().toInt(&ok);
    return ok ? c : -1;
}

// Groups the three codes that share one file filter and one file name rule. HTML 4.0 is not among
// them and takes the ordinary path.
bool isHtml32(int format)
{
    return format == report::efHtml32 || format == report::efHtml32Extended || format == report::efHtmlNetscape;
}

} // namespace

TReportExportOptions::TReportExportOptions()
{
    // All positions must exist before the assignments below, because writing through an index does
    // not extend the list. Lines not set here stay empty, Format and Destination among them.
    for (int i = 0; i < LineCount; ++i)
        Lines << QString();
    Lines[UseReportDateFormat] = QStringLiteral("0");
    Lines[UseReportNumberFormat] = QStringLiteral("0");
    Lines[CharSeparator] = QStringLiteral(",");
    Lines[CharDelimiter] = QStringLiteral("\"");
    Lines[LinesPerPage] = QStringLiteral("60");
    Lines[ColumnHeadings] = QStringLiteral("0");
}

TReportExportOptions TReportExportOptions::fromText(const QString &text)
{
    TReportExportOptions o;
    // The CR LF pair comes first in the pattern, so a Windows line break counts as one break and
    // not as a break followed by an empty line.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    // Overwrites the constructor's defaults as well: the text "5" and "1" on two lines gives
    // Format 5 and Destination 1, and LinesPerPage becomes empty, not 60. The fixed count keeps
    // the list at its full length whatever the text holds.
    for (int i = 0; i < LineCount; ++i)
        o.Lines[i] = lines.value(i);
    return o;
}

QString TReportExportOptions::toText() const
{
    // Values are joined without escaping, so a value that itself held a line break would push
    // every later setting one position down when read back.
    return Lines.join(u'\n');
}

TReportExportOptions TReportExportOptions::withoutPasswords() const
{
    // Works on a copy and empties the two lines in place. Removing them would shift the lines that
    // follow.
    TReportExportOptions o = *this;
    o.Lines[OdbcPassword].clear();
    o.Lines[ExchangePassword].clear();
    return o;
}

const QList<QPair<QString, int>> &ReportExportFormats()
{
    // Built once, on the first call, and kept for the rest of the program, so callers may hold the
    // returned reference.
    static const QList<QPair<QString, int>> formats = [] {
        const QStringList names = {
            "None", "Crystal Reports (RPT)", "Data Interchange Format (DIF)", "Record Style (columns of values)",
            "Rich Text Format (RTF)", "Comma-separated values (CSV)", "Tab-separated values",
            "Character-separated values", "Text", "Tab-separated text", "Paginated Text", "Lotus 1-2-3 (WK1)",
            "Lotus 1-2-3 (Wk3)", "Lotus 1-2-3 (WKS)", "Word for Windows document", "Excel 2.1 (XLS)",
            "Excel 3.0 (XLS)", "Excel 4.0 (XLS)", "Excel 5.0 (XLS)", "Excel 5.0 (XLS) Tabular", "ODBC",
            "HTML 32 Standard", "HTML 32 Extended (Internet Explorer)", "HTML (Netscape Navigator)", "Excel 7.0",
            "Excel 7.0 Tabular", "Excel 8.0", "Excel 8.0 Tabular", "Adobe PDF document", "HTML 4.0",
            "Crystal Report 7", "Report Definition", "Exact Rich Text", "Excel 97", "XML", "Excel Data Only",
            "Editable Rich Text", "Separated Values"};
        QList<QPair<QString, int>> list;
        for (const QString &name : names) {
            int c = 0;
            // Searches codes 1 to 63 for the one whose engine name equals the listed name exactly,
            // and takes the lowest match. A name the engine does not know keeps code 0, the same
            // as "None", so a changed spelling on either side silently loses its code.
            for (int i = 1; i < 64 && name != QLatin1String("None"); ++i)
                if (report::exportFormatName(i) == name) {
                    c = i;
                    break;
                }
            list.append({name, c});
        }
        return list;
    }();
    return formats;
}

const QList<QPair<QString, int>> &ReportExportDestinations()
{
    // The order is that of the list, not of the codes: the second entry has code 3 and the third
    // code 2. Use the stored number, never the position in the list.
    static const QList<QPair<QString, int>> destinations = {{QStringLiteral("Disk file"), 1},
                                                            {QStringLiteral("Lotus Notes Database (VIM)"), 3},
                                                            {QStringLiteral("Microsoft Mail (MAPI)"), 2},
                                                            {QStringLiteral("MS Exchange Folder"), 4}};
    return destinations;
}

// The destination is checked before the format, and the first failure ends the check, so a user
// with several gaps sees one message at a time. Nothing is changed in the options.
void CheckReportExportOptions(const TReportExportOptions &o)
{
    using L = TReportExportOptions;
    const int destination = code(o, L::Destination);
    const int format = code(o, L::Format);
    // Blanks count as empty, so a file name of spaces is refused like a missing one.
    const auto empty = [&](L::Line line) { return o.value(line).trimmed().isEmpty(); };
    if (destination == 1 && empty(L::FileName))
        throw EPYCException(QStringLiteral("You are exporting to a disk file but have not specified a file name"));
    if ((destination == 2 || destination == 3) && (empty(L::MailRecipients) || empty(L::MailSubject)))
        throw EPYCException(QStringLiteral(
            "You must specify a recipient list and message subject if exporting to Microsoft Mail or Lotus Notes"));
    if (destination == 4 && (empty(L::ExchangePassword) || empty(L::ExchangeProfile) || empty(L::ExchangeFolder)))
        throw EPYCException(QStringLiteral("You must specify a user, password and folder if exporting to Exchange"));
    if (isHtml32(format)) {
        // Asked for whatever the destination is, because these formats write to a named file even
        // when the report is to be mailed.
        if (empty(L::FileName))
            throw EPYCException(QStringLiteral("You must supply a file name for HTML exporting"));
        return;
    }
    if (format == 23)
        throw EPYCException(
            QStringLiteral("ODBC is not supported as yet.  Contact technical support if it is a requirement"));
    if (format == report::efPaginatedText) {
        bool ok = false;
        // "0" and "60" pass; "-1", "sixty" and an empty line throw. The other formats leave this
        // line unchecked.
        const int lines = o.value(L::LinesPerPage).trimmed().toInt(&ok);
        if (!ok || lines < 0)
            throw EPYCException(
                QStringLiteral("Lines per page must be a number for paginated text.  Choose zero for no pagination"));
    }
}

QPair<QString, QString> ReportExportFileFilter(int format)
{
    // Most branches compare the engine's name for the code, so their texts must match those names
    // to the letter. Each result pairs a "label|pattern" filter with an extension without its dot.
    const QString name = report::exportFormatName(format);
    if (name == QLatin1String("Character-separated values"))
        return {QStringLiteral("Character separated values (*.chr)|*.CHR"), QStringLiteral("chr")};
    if (name == QLatin1String("Comma-separated values (CSV)"))
        return {QStringLiteral("Comma separated values (*.csv)|*.CSV"), QStringLiteral("csv")};
    if (name == QLatin1String("Crystal Reports (RPT)"))
        return {QStringLiteral("Crystal reports (*.rpt)|*.RPT"), QStringLiteral("rpt")};
    if (name == QLatin1String("Data Interchange Format (DIF)"))
        return {QStringLiteral("Data interchange format (*.dif)|*.DIF"), QStringLiteral("dif")};
    // Tested by code, since three differently named formats share this one answer.
    if (isHtml32(format))
        return {QStringLiteral("HTML files (*.htm)|*.HTM"), QStringLiteral("htm")};
    if (name == QLatin1String("Lotus 1-2-3 (WK1)"))
        return {QStringLiteral("Lotus 1-2-3 (*.wk1)|*.WK1"), QStringLiteral("wk1")};
    if (name == QLatin1String("Lotus 1-2-3 (Wk3)"))
        return {QStringLiteral("Lotus 1-2-3 (*.wk3)|*.WK3"), QStringLiteral("wk3")};
    if (name == QLatin1String("Lotus 1-2-3 (WKS)"))
        return {QStringLiteral("Lotus 1-2-3 (*.wks)|*.WKS"), QStringLiteral("wks")};
    // No extension fits here, so the second part is empty and the filter shows all files.
    if (name == QLatin1String("ODBC") || name == QLatin1String("Record Style (columns of values)"))
        return {QStringLiteral("All files (*.*)|*.*"), QString()};
    if (name == QLatin1String("Separated Values"))
        return {QStringLiteral("Separated values (*.csv)|*.CSV"), QStringLiteral("csv")};
    if (name == QLatin1String("Paginated Text") || name == QLatin1String("Tab-separated text")
        || name == QLatin1String("Text") || name == QLatin1String("Report Definition"))
        return {QStringLiteral("Text files (*.txt)|*.TXT"), QStringLiteral("txt")};
    if (name == QLatin1String("Rich Text Format (RTF)"))
        return {QStringLiteral("Rich text format (*.rtf)|*.RTF"), QStringLiteral("rtf")};
    if (name == QLatin1String("Tab-separated values"))
        return {QStringLiteral("Tab separated values (*.tsv)|*.TSV"), QStringLiteral("tsv")};
    if (name == QLatin1String("Word for Windows document"))
        return {QStringLiteral("Word document (*.docx)|*.DOCX"), QStringLiteral("docx")};
    // The Excel names have no branch of their own and end here, with whatever else matched nothing
    // above.
    return {QStringLiteral("Excel files (*.xls)|*.XLS"), QStringLiteral("xls")};
}

} // namespace pennant
