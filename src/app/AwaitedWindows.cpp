// What the composition leaves waiting, and the walk that holds it to that:
// every main-menu command, every installable window hook and every opening
// hook is either installed or named in the table below.

#include "app/Composition.h"

#include "app/MainCommands.h"
#include "app/UploadImportCommands.h"
#include "competitions/CompetitionOuterWindows.h"
#include "fixtures/FixtureOuterWindows.h"
#include "import/ImportedPlayer.h"
#include "ladders/LadderOuterWindows.h"
#include "mail/forms/CategoryForm.h"
#include "mail/forms/GroupEmailForm.h"
#include "members/MemberOuterWindows.h"
#include "members/MemberWaitWindow.h"
#include "organisation/forms/OrganisationOuterWindows.h"
#include "organisation/forms/TeamsForm.h"
#include "organisation/forms/UmpirePay.h"
#include "results/ResultOuterWindows.h"
#include "reports/forms/ReportOuterWindows.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/KestrelbySetupForm.h"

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
        p << swapProbe(QStringLiteral("SetMemberWaitWindowFactory"),
                       [](MemberWaitWindowFactory f) { return SetMemberWaitWindowFactory(std::move(f)); });
        // The uploads and imports of the main menu.
        const auto named = [](THookProbe probe, QStringList windowNames) {
            probe.windowNames = std::move(windowNames);
            return probe;
        };
        p << named(swapProbe(QStringLiteral("SetUploaderWindow"),
                             [](UploaderWindow w) { return SetUploaderWindow(std::move(w)); }),
                   {QString::fromUtf8(UploaderWindowName)});
        p << named(swapProbe(QStringLiteral("SetUploaderProfileChoiceWindow"),
                             [](UploaderProfileChoiceWindow w) { return SetUploaderProfileChoiceWindow(std::move(w)); }),
                   {QString::fromUtf8(UploaderProfilesWindowName)});
        // The uploader window's own hooks.
        using sync::TKestrelbyForm;
        p << named(swapProbe(QStringLiteral("TKestrelbyForm::SetSetupWindow"),
                             [](TKestrelbyForm::SetupWindow w) { return TKestrelbyForm::SetSetupWindow(std::move(w)); }),
                   {TKestrelbyForm::SetupWindowName});
        p << named(swapProbe(QStringLiteral("TKestrelbyForm::SetHistoryWindow"),
                             [](TKestrelbyForm::HistoryWindow w) { return TKestrelbyForm::SetHistoryWindow(std::move(w)); }),
                   {TKestrelbyForm::HistoryWindowName});
        p << swapProbe(QStringLiteral("TKestrelbyForm::SetProfileChoiceWindow"), [](TKestrelbyForm::ProfileChoiceWindow w) {
            return TKestrelbyForm::SetProfileChoiceWindow(std::move(w));
        });
        using sync::TKestrelbySetupForm;
        p << named(swapProbe(QStringLiteral("TKestrelbySetupForm::SetFlagsFrameFactory"),
                             [](TKestrelbySetupForm::FlagsFrameFactory f) {
                                 return TKestrelbySetupForm::SetFlagsFrameFactory(std::move(f));
                             }),
                   {TKestrelbySetupForm::FlagsFrameName});
        p << named(swapProbe(QStringLiteral("TKestrelbySetupForm::SetLeagueLookup"),
                             [](TKestrelbySetupForm::LeagueLookup f) {
                                 return TKestrelbySetupForm::SetLeagueLookup(std::move(f));
                             }),
                   {TKestrelbySetupForm::LeagueLookupName});
        p << swapProbe(QStringLiteral("TKestrelbySetupForm::SetWarehouseHistory"),
                       [](TKestrelbySetupForm::WarehouseHistory f) {
                           return TKestrelbySetupForm::SetWarehouseHistory(std::move(f));
                       });
        for (int type = sync::MembershipUploader; type <= sync::WarehouseUploader; ++type)
            p << named(swapProbe(QStringLiteral("TKestrelbyForm::SetSyncAction(%1)").arg(type),
                                 [type](TKestrelbyForm::SyncAction a) {
                                     return TKestrelbyForm::SetSyncAction(type, std::move(a));
                                 }),
                       {TKestrelbyForm::SyncActionName(type)});
        p << named(swapProbe(QStringLiteral("SetSyncFileImportWindow"),
                             [](SyncFileImportWindow w) { return SetSyncFileImportWindow(std::move(w)); }),
                   {QString::fromUtf8(SyncFileImportWindowName)});
        p << named(swapProbe(QStringLiteral("SetTavrix3on3Export"),
                             [](Tavrix3on3Export e) { return SetTavrix3on3Export(std::move(e)); }),
                   {QString::fromUtf8(Tavrix3on3ExportName)});
        p << named(swapProbe(QStringLiteral("SetSpreadsheetImportWindow"),
                             [](SpreadsheetImportWindow w) { return SetSpreadsheetImportWindow(std::move(w)); }),
                   {QString::fromUtf8(FixtureImportWindowName)});
        p << named(swapProbe(QStringLiteral("SetMemberImportWindow"),
                             [](MemberImportWindow w) { return SetMemberImportWindow(std::move(w)); }),
                   {QString::fromUtf8(MemberImportWindowName)});
        p << named(swapProbe(QStringLiteral("SetGameImporterWindow"),
                             [](GameImporterWindow w) { return SetGameImporterWindow(std::move(w)); }),
                   {QString::fromUtf8(GameImporterWindowName)});
        p << swapProbe(QStringLiteral("SetImportedPlayerWindow"), [](gameimport::ImportedPlayerWindow w) {
            return gameimport::SetImportedPlayerWindow(std::move(w));
        });
        p << refProbe(QStringLiteral("GroupWindows().pickFromList"),
                      []() -> auto & { return mail::GroupWindows().pickFromList; });
        p << refProbe(QStringLiteral("GroupWindows().editEntity"), []() -> auto & { return mail::GroupWindows().editEntity; });
        p << refProbe(QStringLiteral("TGroupEmailForm::EditGroupsWindow"),
                      []() -> auto & { return mail::TGroupEmailForm::EditGroupsWindow(); });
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
