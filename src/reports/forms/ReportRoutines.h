#pragma once
// The report routines that show the pick list: the member report and the
// game report chosen by the user.

#include <QString>

namespace pennant {

// The user picks one of the member reports (Reports.MemberReport = 'T'):
// Title and FileName of the report chosen ("Player Report Selection", one
// line "<id>,<name>" a report); both empty on cancel. Database failures reach
// the caller.
void ChooseMemberReport(QString &title, QString &fileName);

// The user picks a game report (Reports.GameReport = 'T'), which is previewed
// for one match or a list of matches ("12,15").
void PrintGameReport(int matchId, const QString &matchIdList);

} // namespace pennant
