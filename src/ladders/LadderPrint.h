#pragma once
// The printed ladder on the report component: the custom ladder template for
// the template's column count, laid out by LadderReportLayout (LadderReport.h)
// and previewed. The ladder view and the competition picker both print
// through it.

#include "ladders/LadderReport.h"

namespace pennant {

class TKBYCrpe;

inline const QString MissingLadderReport =
    QStringLiteral("You are missing the Ladder report. Please contact Kestrelby support for assistance.");

// Opens the template from ReportFolder (empty: the program's report folder),
// prepares it with the layout's title, applies the layout, the selections and
// the parameters "ShowResults" and "StartNewPage" (where the template has
// them), and previews it when Show is set. Returns the layout applied.
// Throws EPYCException(MissingLadderReport) when the template is missing;
// errors of the report engine pass to the caller.
TLadderReportLayout PrintLadderReport(TKBYCrpe &crpe, TLadderReportInput input, bool show = true,
                                      const QString &reportFolder = {});

} // namespace pennant
