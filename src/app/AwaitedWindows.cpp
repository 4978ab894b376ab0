// What the composition leaves waiting, and the walk that holds it to that:
// every main-menu command, every installable window hook and every opening
// hook is either installed or named in the table below.

#include "app/Composition.h"

#include "app/MainCommands.h"
#include "competitions/CompetitionOuterWindows.h"
#include "fixtures/FixtureOuterWindows.h"
#include "ladders/LadderOuterWindows.h"
#include "mail/forms/MailOuterWindows.h"
#include "members/MemberOuterWindows.h"
#include "organisation/forms/OrganisationOuterWindows.h"
#include "organisation/forms/TeamsForm.h"
#include "organisation/forms/UmpirePay.h"
#include "results/ResultOuterWindows.h"
#include "reports/forms/ReportOuterWindows.h"

#include <QSet>

namespace pennant {

const QList<TAwaitedWindow> &AwaitedWindows()
{
    // Hook -> the window it waits for. Only shrinks: an entry goes when its
    // window is built and installed; every window is built now.
    static const QList<TAwaitedWindow> table;
    return table;
}

namespace {

// A hook set through a function that returns the one installed before.
template <class Fn>
THookProbe swapProbe(const QString &name, Fn set)
{
    return {name,
            [set] {
                auto before = set({});
                const bool installed = bool(before);
                set(std::move(before));
                return installed;
            },
            [set] { set({}); }};
}

// A hook held in a reference the form gives out.
template <class Ref>
THookProbe refProbe(const QString &name, Ref ref)
{
    return {name, [ref] { return bool(ref()); }, [ref] { ref() = {}; }};
}

} // namespace

const QList<THookProbe> &InstallableHooks()
{
    using namespace fixtures;
    static const QList<THookProbe> probes = [] {
        QList<THookProbe> p;
        // Each part's outer windows: one interface, installed once.
        p << swapProbe(QStringLiteral("InstallOrganisationOuterWindows"), [](organisation::OrganisationOuterWindows *w) {
            return organisation::InstallOrganisationOuterWindows(w);
        });
        p << swapProbe(QStringLiteral("InstallLadderOuterWindows"),
                       [](LadderOuterWindows *w) { return InstallLadderOuterWindows(w); });
        p << swapProbe(QStringLiteral("InstallReportOuterWindows"),
                       [](ReportOuterWindows *w) { return InstallReportOuterWindows(w); });
        p << swapProbe(QStringLiteral("InstallResultOuterWindows"), [](results::ResultOuterWindows *w) {
            return results::InstallResultOuterWindows(w);
        });
        p << swapProbe(QStringLiteral("InstallFixtureOuterWindows"),
                       [](FixtureOuterWindows *w) { return InstallFixtureOuterWindows(w); });
        p << swapProbe(QStringLiteral("InstallCompetitionOuterWindows"), [](competitions::CompetitionOuterWindows *w) {
            return competitions::InstallCompetitionOuterWindows(w);
        });
        p << swapProbe(QStringLiteral("InstallMemberOuterWindows"),
                       [](MemberOuterWindows *w) { return InstallMemberOuterWindows(w); });
        p << swapProbe(QStringLiteral("InstallMailOuterWindows"),
                       [](mail::MailOuterWindows *w) { return mail::InstallMailOuterWindows(w); });
        return p;
    }();
    return probes;
}

namespace {

// The opening hooks by name, with whether each is filled.
QList<QPair<QString, bool>> openingHookStates(const OpeningHooks &h)
{
    const auto n = [](const char *member) { return QStringLiteral("OpeningHooks::%1").arg(QString::fromUtf8(member)); };
    return {{n("chooseDatabase"), bool(h.chooseDatabase)},
            {n("loginDialog"), bool(h.loginDialog)},
            {n("bootstrapDatabase"), bool(h.bootstrapDatabase)},
            {n("upgradeDatabase"), bool(h.upgradeDatabase)},
            {n("applyClientConfig"), bool(h.applyClientConfig)},
            {n("expireOfficials"), bool(h.expireOfficials)},
            {n("startupFixups"), bool(h.startupFixups)},
            {n("importDefinitions"), bool(h.importDefinitions)},
            {n("enableMainMenus"), bool(h.enableMainMenus)},
            {n("refreshStatsProductPaths"), bool(h.refreshStatsProductPaths)},
            {n("setSportMenus"), bool(h.setSportMenus)},
            {n("setLeagueMenuCaption"), bool(h.setLeagueMenuCaption)},
            {n("storeClientLogos"), bool(h.storeClientLogos)},
            {n("loadLogoAspectRatios"), bool(h.loadLogoAspectRatios)},
            {n("startupWizard"), bool(h.startupWizard)},
            // Empty, the opening offers the release notes itself.
            {n("offerReleaseNotes"), true},
            {n("showNavCentre"), bool(h.showNavCentre)},
            {n("status"), bool(h.status)},
            {n("caption"), bool(h.caption)}};
}

} // namespace

QStringList CompositionGaps()
{
    QSet<QString> awaited;
    for (const TAwaitedWindow &a : AwaitedWindows())
        awaited.insert(a.hook);
    QStringList gaps;
    const auto check = [&](const QString &hook, bool installed) {
        if (!installed && !awaited.contains(hook))
            gaps << hook + QStringLiteral(": empty and not awaited");
        else if (installed && awaited.contains(hook))
            gaps << hook + QStringLiteral(": awaited but installed");
    };
    const TMainCommands &commands = MainCommands();
    for (const TMainCommand &c : commands.commands())
        check(QStringLiteral("MainCommands: ") + c.name, commands.IsInstalled(c));
    for (const THookProbe &probe : InstallableHooks())
        check(probe.name, probe.installed());
    for (const auto &[hook, installed] : openingHookStates(ComposedOpeningHooks()))
        check(hook, installed);
    return gaps;
}

} // namespace pennant
