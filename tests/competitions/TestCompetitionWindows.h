#pragma once
// The competition windows' outer windows (the windows of higher floors) in a
// test: each opening is noted in Opened as "<window>|<argument>|...", and
// answered by the function the test set for that window in Answers (none:
// false or nothing). Installed while the object lives.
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

    void editRoundDescriptor(const TRoundDescKey &key) override
    {
        open("Round Descriptor", {key.compId, key.roundNo, key.groupNo});
    }
    bool addRound(int compId, int afterRound, int groupNo, const QString &caption) override
    {
        return open("Round Editor", {compId, afterRound, groupNo, caption}).toBool();
    }
    void resolveClashes() override { open("Clash Resolution", {}); }
    bool enterMatch(int matchId, int competitorKind) override
    {
        return open("Full Match Entry", {matchId, competitorKind}).toBool();
    }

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
