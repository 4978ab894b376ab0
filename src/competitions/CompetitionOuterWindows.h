#pragma once
// The windows of other parts of the program that the competition windows and
// the picker's actions open: the team, member, league and regrading windows,
// the fixture template administration, the statistics, ladder and
// voting views, the round editor, match entry, the exports, the message
// editor and the main window's commands; and the competition form itself for
// the list, the picker and the finals wizard. The program implements them
// (src/app) and installs them once when it puts its windows together. No
// widget is involved here.

#include "competitions/CompetitionList.h"

#include <QString>

#include <optional>

namespace pennant::competitions {

struct TRoundDescKey;

// The competition form, for its openers: CompID, CompStyle, ExpectFixture.
struct TCompFormCall
{
    int compId = 0;
    int compStyle = 1;
    bool expectFixture = false;
};

struct CompetitionOuterWindows
{
    virtual ~CompetitionOuterWindows() = default;

    // The competition form; true when it ended with OK.
    virtual bool showCompetitionForm(const TCompFormCall &call) = 0;

    // Team Details on team TeamID of competition CompID; TeamID 0 adds teams
    // to the competition (again after each OK+). True after an OK.
    virtual bool showTeam(int teamId, int compId) = 0;
    // The team list's team window (Mode 2 edit, 3 add) on competition CompID
    // (0 or less: none) and team TeamID (-999: new); true after OK,
    // *AddAnother when the user asked to add another team.
    virtual bool showListedTeam(int mode, int compId, int teamId, bool current, bool *addAnother) = 0;
    // "Select Teams to Insert" into competition CompID from the competition
    // form (the teams still required in its first panel); true after OK.
    virtual bool insertTeams(int compId) = 0;
    // The same from the team list, with the list's Status in its first panel.
    virtual void insertListedTeams(int compId, const QString &status) = 0;
    // Regrading in competition CompID (the rights are checked there).
    virtual bool regrade(int compId) = 0;

    // Member Details on member MemberID (0: a new member); true after OK.
    virtual bool showMember(int memberId) = 0;
    // Member Details on a new member with the default member values, for a
    // singles knockout's add command: the new member's id after OK, 0 after
    // Cancel.
    virtual int addMember() = 0;
    // A new league LeagueID for the competition wizard; true after OK.
    virtual bool addLeague(int leagueId) = 0;

    // The fixture template administration on View (0 all, 1 draw templates,
    // 3 game fixtures, 4 finals systems) and template TemplateID.
    virtual void showFixtureTemplates(int view, int templateId) = 0;
    // The active statistics of kind Kind (-4 .. -8) of competition CompID;
    // true when they changed.
    virtual bool editActiveStats(int compId, int sportId, const QString &compName, int kind) = 0;
    // The round descriptor of the match results (competition, round, group).
    virtual void editRoundDescriptor(const TRoundDescKey &key) = 0;

    // The picker's windows: a new round after round AfterRound of pool
    // GroupNo (-1: none) with the editor's Caption; the finals wizard; the
    // main window's clash resolution; the ladder and its adjustments
    // (ListStatus 1 current, 2 historical); the player ("Player") or team
    // ("TeamStats") statistics; the round statistics; the voting tally (Tag 0
    // votes, 1 sponsor votes).
    virtual bool addRound(int compId, int afterRound, int groupNo, const QString &caption) = 0;
    virtual bool showFinalsWizard(int compId) = 0;
    virtual void resolveClashes() = 0;
    virtual void showLadder(int compId) = 0;
    virtual void showLadderAdjustments(int compId, int listStatus) = 0;
    virtual void showStatistics(int compId, const QString &kind, const QString &caption, int sportId) = 0;
    virtual void showRoundStatistics(int compId) = 0;
    virtual void showVotingTally(int compId, int tag) = 0;
    // Full match entry of match MatchID for its competitor kind; true after OK.
    virtual bool enterMatch(int matchId, int competitorKind) = 0;

    // "Create Fixture Export" of the competition to FileName in Format;
    // true when it was written.
    virtual bool exportFixtures(int compId, const QString &fileName, int format) = 0;
    // "Export Competition to Courtwise": match MatchID (-1: the whole
    // competition) of competition CompID.
    virtual void exportCourtwiseTeams(int matchId, int compId) = 0;
    // The message editor the Courtwise team files are mailed with: recipients
    // ("," between them), copy recipient (may be empty), subject and the
    // attachment.
    virtual void mailCourtwiseTeamFiles(const QString &to, const QString &cc, const QString &subject,
                                        const QString &attachment) = 0;
    // The duplication options of a team competition; nothing when cancelled.
    virtual std::optional<TDuplicateOptions> askDuplicateOptions() = 0;
    // A main-window command of the quick-add buttons (seasons, competition
    // types, statistics profiles).
    virtual void runMainCommand(const QString &command) = 0;
};

// Installs the program's windows (a test installs its own, and may put the
// ones it replaced back); returns the ones installed before.
CompetitionOuterWindows *InstallCompetitionOuterWindows(CompetitionOuterWindows *windows);
// The installed windows; std::logic_error when the program installed none.
CompetitionOuterWindows &CompetitionWindows();

} // namespace pennant::competitions
