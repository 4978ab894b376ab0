#pragma once
// The report routines that show the pick list: the member report and the
// game report chosen by the user.

#include <QString>

class QWidget;

namespace pennant {

// The user picks a game report (Reports.GameReport = 'T'), which is previewed
// for one match or a list of matches ("12,15").
void PrintGameReport(int matchId, const QString &matchIdList);

struct TReportCentreRow;
// "Zip and Email this report": the template's files (its name with any
// extension, in its English folder) zipped into the user's data folder
// (settings::userDataFolder) and a new message to
// the support address with the zip attached. The "not present" box when the
// template is missing; failures are shown.
void ZipAndEmailReport(QWidget *owner, const TReportCentreRow &row);

} // namespace pennant
