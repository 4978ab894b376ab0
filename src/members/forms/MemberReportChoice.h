#pragma once
// The choice of a member report for the member list's print command.

#include <QString>

namespace pennant {

// The user picks one of the member reports (Reports.MemberReport = 'T'):
// Title and FileName of the report chosen ("Player Report Selection", one
// line "<id>,<name>" a report); both empty on cancel. Database failures reach
// the caller.
void ChooseMemberReport(QString &title, QString &fileName);

} // namespace pennant
