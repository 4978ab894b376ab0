#pragma once
// The competition picker's ladder and statistics rebuilds, without a window.
// Its ladder print is laid out by ladders/LadderReport.h.
//
// Every rebuild first needs the area right (9 ladders, 24 player statistics)
// and the add, edit and delete rights; a refusal raises EPYCException with the
// text of the rebuild and writes nothing. Each competition's rebuild is one
// action of the statistics module; a failure ends the loop and passes on.

#include "competitions/CompetitionPicker.h"
#include "core/UserRights.h"
#include "core/WaitProgress.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace pennant {
class TStatsModule;
}

namespace pennant::competitions {

inline const QString StatsRightsRefusal =
    QStringLiteral("You must have add, edit and delete rights to rebuild statistics");
inline const QString AreaRightsRefusal = QStringLiteral(
    "You do not have access rights to this area. Please contact your system administrator for more information.");

// A rebuild asks for the area and the add, edit and delete rights
// (CheckWrite(area, wkAll, refusal)), refused with one of these texts.

struct TLadderRebuildCount
{
    int rebuilt = 0;
    int selected = 0;
};

// The selected competitions' ladders (in selection order): a pool
// competition gets the round-robin warning and is skipped; one without a
// played round is skipped silently. With IncludeAllRounds rounds 1..R are
// rebuilt (round 1 in full, later ones from the round before), else only the
// last played round R. Ends with "%s of %s selected ladder(s) rebuilt".
TLadderRebuildCount RebuildSelectedLadders(TStatsModule &stats, const QList<TPickerRow> &selected,
                                           bool includeAllRounds, WaitProgress &progress);

// The ladders of every listed normal competition (other styles skipped),
// every round in full with IncludeAllRounds, else the last played round.
// Progress's Cancel (after its question) stops the loop once the competition
// in hand is done. MoveTo is told each competition's index as the list moves
// to it. Ends with "All ladders rebuilt", or "Rebuilding cancelled, not all
// ladders have been rebuilt"; returns false when cancelled.
bool RebuildAllLadders(TStatsModule &stats, const QList<TPickerRow> &rows, bool includeAllRounds,
                       WaitProgress &progress, const std::function<void(int index)> &moveTo = {});

// Team season statistics of one competition ("Team Season Statistics have
// been rebuilt") and of every listed one. The teams that failed, in every
// competition, are raised together once all have run (nothing says rebuilt).
void RebuildCompTeamSeasonStats(TStatsModule &stats, const TPickerRow &row);
void RebuildAllTeamSeasonStats(TStatsModule &stats, const QList<TPickerRow> &rows, WaitProgress &progress);
// Round statistics of one competition and of every listed one ("Round stats
// have been rebuilt").
void RebuildCompRoundStats(TStatsModule &stats, const TPickerRow &row);
void RebuildAllRoundStats(TStatsModule &stats, const QList<TPickerRow> &rows, WaitProgress &progress);

// The options of the statistics menu.
struct TStatsRebuildOptions
{
    bool rebuildAlways = false;
    bool updateHistory = true;
    bool updateCareer = false;
};
// Player statistics of one competition (sport 0..22 only): with
// RebuildAlways its season rows go and the finals eligibility is reset
// first, in one transaction. "Player stats rebuilt" when it ran through;
// the member rows that failed are raised instead.
bool RebuildCompPlayerStats(TStatsModule &stats, const TPickerRow &row, const TStatsRebuildOptions &options,
                            WaitProgress *progress = nullptr);
bool RebuildAllPlayerStats(TStatsModule &stats, const TStatsRebuildOptions &options, WaitProgress *progress = nullptr);

} // namespace pennant::competitions
