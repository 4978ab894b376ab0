#pragma once
// The windows of higher floors that the competition windows and the picker's
// actions open: the round descriptor, the round editor and full match entry
// of the results, and the main window's clash resolution. The program implements them
// (src/app) and installs them once when it puts its windows together. The
// windows of the competitions' own folder and of lower floors the windows
// open directly. No widget is involved here.

#include <QString>

namespace pennant::competitions {

struct TRoundDescKey;

struct CompetitionOuterWindows
{
    virtual ~CompetitionOuterWindows() = default;

    // The round descriptor of the match results (competition, round, group).
    virtual void editRoundDescriptor(const TRoundDescKey &key) = 0;
    // A new round after round AfterRound of pool GroupNo (-1: none) of the
    // picker's competition, with the editor's Caption; true after OK.
    virtual bool addRound(int compId, int afterRound, int groupNo, const QString &caption) = 0;
    // The main window's clash resolution, after the picker's draw.
    virtual void resolveClashes() = 0;
    // Full match entry of match MatchID for its competitor kind; true after OK.
    virtual bool enterMatch(int matchId, int competitorKind) = 0;
};

// Installs the program's windows (a test installs its own, and may put the
// ones it replaced back); returns the ones installed before.
CompetitionOuterWindows *InstallCompetitionOuterWindows(CompetitionOuterWindows *windows);
// The installed windows; std::logic_error when the program installed none.
CompetitionOuterWindows &CompetitionWindows();

} // namespace pennant::competitions
