#pragma once
// The competition windows' outer windows in a test: each opening is noted in
// Opened as "<window>|<argument>|...", and answered by the function the test
// set for that window in Answers (none: false, 0 or nothing). Installed while
// the object lives.
#include "competitions/CompetitionOuterWindows.h"
#include "competitions/SetupLists.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace pennant::competitions {

struct TestCompetitionWindows final : CompetitionOuterWindows
{
    TestCompetitionWindows() : before_(InstallCompetitionOuterWindows(this)) {}
    ~TestCompetitionWindows() override { InstallCompetitionOuterWindows(before_); }
    TestCompetitionWindows(const TestCompetitionWindows &) = delete;
    TestCompetitionWindows &operator=(const TestCompetitionWindows &) = delete;

    QStringList opened;
    QHash<QString, std::function<QVariant(const QVariantList &args)>> answers;
    // "Competition Duplication": the options chosen (none: cancelled).
    std::function<std::optional<TDuplicateOptions>()> duplicateOptions;

    bool showCompetitionForm(const TCompFormCall &c) override
    {
        return open("Competition Details", {c.compId, c.compStyle, c.expectFixture}).toBool();
    }
    bool showTeam(int teamId, int compId) override { return open("Team Details", {teamId, compId}).toBool(); }
    bool showListedTeam(int mode, int compId, int teamId, bool current, bool *addAnother) override
    {
        if (addAnother)
            *addAnother = false;
        return open("Team", {mode, compId, teamId, current}).toBool();
    }
    bool insertTeams(int compId) override { return open("Select Teams to Insert", {compId}).toBool(); }
    void insertListedTeams(int compId, const QString &status) override { open("Insert Teams", {compId, status}); }
    bool regrade(int compId) override { return open("Regrading", {compId}).toBool(); }
    bool showMember(int memberId) override { return open("Member Details", {memberId}).toBool(); }
    int addMember() override { return open("New Member", {}).toInt(); }
    bool addLeague(int leagueId) override { return open("League", {leagueId}).toBool(); }
    void showFixtureTemplates(int view, int templateId) override { open("Fixture Templates", {view, templateId}); }
    bool editActiveStats(int compId, int sportId, const QString &compName, int kind) override
    {
        return open("Active Statistics", {compId, sportId, compName, kind}).toBool();
    }
    void editRoundDescriptor(const TRoundDescKey &key) override
    {
        open("Round Descriptor", {key.compId, key.roundNo, key.groupNo});
    }
    bool addRound(int compId, int afterRound, int groupNo, const QString &caption) override
    {
        return open("Round Editor", {compId, afterRound, groupNo, caption}).toBool();
    }
    bool showFinalsWizard(int compId) override { return open("Finals Wizard", {compId}).toBool(); }
    void resolveClashes() override { open("Clash Resolution", {}); }
    void showLadder(int compId) override { open("Ladder View", {compId}); }
    void showLadderAdjustments(int compId, int listStatus) override { open("Ladder Adjustments", {compId, listStatus}); }
    void showStatistics(int compId, const QString &kind, const QString &caption, int sportId) override
    {
        open("Statistics", {compId, kind, caption, sportId});
    }
    void showRoundStatistics(int compId) override { open("Round Statistics", {compId}); }
    void showVotingTally(int compId, int tag) override { open("Voting Tally", {compId, tag}); }
    bool enterMatch(int matchId, int competitorKind) override
    {
        return open("Full Match Entry", {matchId, competitorKind}).toBool();
    }
    bool exportFixtures(int compId, const QString &fileName, int format) override
    {
        return open("Fixture Export", {compId, fileName, format}).toBool();
    }
    void exportCourtwiseTeams(int matchId, int compId) override { open("Courtwise Export", {matchId, compId}); }
    void mailCourtwiseTeamFiles(const QString &to, const QString &cc, const QString &subject,
                                const QString &attachment) override
    {
        open("Message Editor", {to, cc, subject, attachment});
    }
    std::optional<TDuplicateOptions> askDuplicateOptions() override
    {
        open("Competition Duplication", {});
        return duplicateOptions ? duplicateOptions() : std::nullopt;
    }
    void runMainCommand(const QString &command) override { open("Main Command", {command}); }

private:
    QVariant open(const QString &window, const QVariantList &args)
    {
        QStringList parts{window};
        for (const QVariant &a : args)
            parts << a.toString();
        opened << parts.join(QLatin1Char('|'));
        const auto answer = answers.value(window);
        return answer ? answer(args) : QVariant();
    }

    CompetitionOuterWindows *before_;
};

} // namespace pennant::competitions
