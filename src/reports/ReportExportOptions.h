#pragma once
// The stored export settings of a catalogue report (REPORTS.EXPORT_OPTIONS):
// 18 lines, each the text of one control of the definition dialog (numbers in
// decimal, flags "1" or "0"). The two password lines are never kept: the
// dialog stores them empty and definition files never carry them.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace pennant {

struct TReportExportOptions {
    enum Line : int {
        Format = 0,
        Destination = 1,
        FileName = 2,
        UseReportDateFormat = 3,
        UseReportNumberFormat = 4,
        CharSeparator = 5,
        CharDelimiter = 6,
        LinesPerPage = 7,
        OdbcSource = 8,
        OdbcUser = 9,
        OdbcPassword = 10,
        OdbcTable = 11,
        MailRecipients = 12,
        MailSubject = 13,
        ExchangeProfile = 14,
        ExchangePassword = 15,
        ExchangeFolder = 16,
        ColumnHeadings = 17,
        LineCount = 18
    };

    // A new report's settings: no format, no destination, separator ",",
    // delimiter '"', 60 lines per page.
    TReportExportOptions();
    // Stored text: missing lines count as empty, lines beyond 18 are dropped.
    static TReportExportOptions fromText(const QString &text);
    // The 18 lines, one a line (LF between them).
    QString toText() const;
    QString value(Line line) const { return Lines.value(line); }
    void set(Line line, const QString &text) { Lines[line] = text; }
    // The same settings with both password lines empty.
    TReportExportOptions withoutPasswords() const;

    QStringList Lines;
};

// The format list of the definition dialog in its order: name and the
// engine's export-format code ("None" 0).
const QList<QPair<QString, int>> &ReportExportFormats();
// The destination list in its order: name and the engine's destination code.
const QList<QPair<QString, int>> &ReportExportDestinations();

// The checks of the definition dialog's OK when "Mail Merge Report" is
// ticked: the first that fails throws EPYCException with its message.
void CheckReportExportOptions(const TReportExportOptions &options);

// The save dialog of "File Name" for a format code: filter and default extension (empty: none).
QPair<QString, QString> ReportExportFileFilter(int formatCode);

} // namespace pennant
