#pragma once
// The removal for good of rows marked deleted (RecStatus -1) whose last
// change lies before a cut-off: TMaindataModule::PurgeDeletedRecords.
//
// Competitions are removed with all their dependent rows by the competition
// deletion of the competition list, in its hard mode. That window registers
// its deletion here; while none is registered the purge leaves deleted
// competitions in place and says so in the log.

#include <QDateTime>
#include <QStringList>
#include <functional>

namespace pennant {

// Removes competition CompID and its dependent rows for good. Failures are
// thrown; the purge logs them and goes on with the next competition.
using CompetitionDeletion = std::function<void(int compId)>;

// Installs the competition deletion (empty: none) and returns the one before.
CompetitionDeletion SetCompetitionDeletion(CompetitionDeletion deletion);
const CompetitionDeletion &CompetitionDeletionInUse();

namespace purge {

// The statements run for each purged member, in order; :PID is the member.
const QStringList &MemberStatements();
// The tables whose deleted rows older than the cut-off are removed in the
// last step, in order ("Delete from <table> where Recstatus=-1 and LastUpdated<:CD").
const QStringList &OtherTables();

// The cut-off of members and competitions: midnight of today minus Days.
QDateTime MemberCutOff(int days, const QDateTime &now = QDateTime::currentDateTime());
// The cut-off of the other tables: now minus Days, to the second.
QDateTime OtherTablesCutOff(int days, const QDateTime &now = QDateTime::currentDateTime());

} // namespace purge
} // namespace pennant
