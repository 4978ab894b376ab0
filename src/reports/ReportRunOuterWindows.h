#pragma once
// What the report routines (no widgets) have done by windows of higher floors:
// the message editor of a mailed export. The report windows' outer windows
// (reports/forms/ReportOuterWindows.h) derive from it and install it with
// themselves; a test of the routines alone installs its own.

#include <QString>

namespace pennant {

struct ReportRunOuterWindows
{
    virtual ~ReportRunOuterWindows() = default;
    // The message editor of a mailed export: recipients ("," between them),
    // subject and the attachment.
    virtual void mailExport(const QString &to, const QString &subject, const QString &attachment) = 0;
};

// Installs the one the report routines use (nullptr: none); returns the one before.
ReportRunOuterWindows *InstallReportRunOuterWindows(ReportRunOuterWindows *windows);
// The installed one; none installed is a fault of the program's composition
// (std::logic_error).
ReportRunOuterWindows &ReportRunOuter();

} // namespace pennant
