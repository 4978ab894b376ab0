#pragma once
// The windows of the rest of the program as the organisation tests see them:
// each opening is noted by name, the code editor answers with Codes and the
// importer runs Importer. Installed while it lives; the windows installed
// before are put back when it goes.

#include "organisation/forms/OrganisationOuterWindows.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <tuple>

namespace pennant::organisation::test {

class TestOuterWindows final : public OrganisationOuterWindows {
public:
    TestOuterWindows() : before_(InstallOrganisationOuterWindows(this)) {}
    ~TestOuterWindows() override { InstallOrganisationOuterWindows(before_); }
    TestOuterWindows(const TestOuterWindows &) = delete;
    TestOuterWindows &operator=(const TestOuterWindows &) = delete;

    std::function<void()> importer = [] {};
    QStringList opened;
    std::tuple<int, int, int> registered{};
    QString registeredTeamName;

    void importPostcodes() override
    {
        opened << QStringLiteral("import");
        importer();
    }
    void showGrades() override { opened << QStringLiteral("grades"); }
    void showEntityAdministration(int kind) override { opened << QStringLiteral("entity %1").arg(kind); }
    void registerPlayers(int clubId, int compId, int teamId, const QString &teamName) override
    {
        opened << QStringLiteral("register");
        registered = {clubId, compId, teamId};
        registeredTeamName = teamName;
    }
    void showVenues() override { opened << QStringLiteral("venues"); }

private:
    OrganisationOuterWindows *before_;
};

} // namespace pennant::organisation::test
