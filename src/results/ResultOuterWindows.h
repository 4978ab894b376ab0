#pragma once
// The windows and commands of other parts of the program that the results
// windows and the match save use: the program implements them (src/app) and
// installs them once when it is put together.

#include <QString>

namespace pennant::results {

// The code type of the match descriptors.
constexpr int MatchDescriptorCodes = -20;

struct ResultOuterWindows
{
    virtual ~ResultOuterWindows() = default;

    // ---- The match picker
    // One match written to a file (the Playtrace export with option 1, the
    // Tavrix 3x3 export): the picker's export loop calls it per selected match.
    virtual void exportPlaytraceMatch(int matchId) = 0;
    virtual void exportTavrix3x3Match(int matchId) = 0;
    // The commands on the focused match ("Create a Tavrix Game File ",
    // "Import a Tavrix Game File", "Make a Match Import File", "Make a Match
    // Export File"): true when the picker should set itself up again.
    virtual bool createTavrixGameFile(int matchId) = 0;
    virtual bool importTavrixGameFile(int matchId) = 0;
    virtual bool makeMatchImportFile(int matchId) = 0;
    virtual bool makeMatchExportFile(int matchId) = 0;
    // "Import Match From Courtwise" on the focused match (0: none) of the
    // competition: true when a game was imported. A refusal is thrown, any
    // other failure is shown.
    virtual bool importCourtwiseMatch(int matchId, int compId) = 0;
    // "Import Match from Playtrace": true when a game was imported; a failure is shown.
    virtual bool importPlaytraceMatch() = 0;

    // ---- Full match entry, the round editor and the scorecard

    // ---- The match save
    // The federation game check of the federation edition: the two problem
    // texts of the saved match.
    virtual void checkFederationGame(int matchId, QString &problems1, QString &problems2) = 0;
};

// Set once by the program (a test installs its own, and may put the one it
// replaced back); returns the ones installed before.
ResultOuterWindows *InstallResultOuterWindows(ResultOuterWindows *windows);
// The installed windows; a program that installed none is faulty (std::logic_error).
ResultOuterWindows &OuterWindows();
// The installed windows or null: the match save's own tests run without any.
ResultOuterWindows *InstalledOuterWindows();

} // namespace pennant::results
