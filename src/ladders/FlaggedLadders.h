#pragma once
// What the rebuild of the ladders flagged stale in LADDERSTATUS tells the
// window that watches it (the web uploader's status grid), and how it lets
// that window paint between steps. TStatsModule::RebuildFlaggedLadders takes
// one when such a window is open, and none otherwise.
#include <QString>

namespace pennant {

class TFlaggedRebuildProgress
{
public:
    virtual ~TFlaggedRebuildProgress() = default;
    // After each status row: Percent done (0..100) and the line to show, e.g.
    // "  67%  2 of 3 Premier League Round 5" (the competition and round of the
    // row that comes next, of the last row at the end).
    virtual void ReportStep(int percent, const QString &text) = 0;
    // Lets the window handle pending events (painting) between rebuilds.
    virtual void ProcessEvents() {}
};

} // namespace pennant
