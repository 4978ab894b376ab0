// What the composition leaves waiting, and the walk that holds it to that:
// every main-menu command, every installable window hook and every opening
// hook is either installed or named in the table below.

#include "app/Composition.h"

#include "app/MainCommands.h"
#include "competitions/CompetitionWindowHooks.h"
#include "competitions/PickerActions.h"
#include "fixtures/GameTexts.h"
#include "fixtures/OfficialWindows.h"
#include "fixtures/RoundEditorWindows.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "fixtures/forms/VenueDialogs.h"
#include "ladders/LadderOuterWindows.h"
#include "mail/forms/MailOuterWindows.h"
#include "maintenance/forms/MaintenanceOuterWindows.h"
#include "members/MemberDetails.h"
#include "members/MemberServices.h"
#include "members/MemberWaitWindow.h"
#include "members/forms/ClearanceForm.h"
#include "members/forms/MemberForm.h"
#include "organisation/forms/OrganisationOuterWindows.h"
#include "organisation/forms/TeamsForm.h"
#include "organisation/forms/UmpirePay.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/MatchEntryPages.h"
#include "results/forms/PickMatchForm.h"
#include "results/MatchSave.h"
#include "reports/forms/ReportOuterWindows.h"
#include "sync/forms/SyncOuterWindows.h"

#include <QSet>

namespace pennant {

const QList<TAwaitedWindow> &AwaitedWindows()
{
    // Hook -> the window it waits for. Only shrinks: an entry goes when its
    // window is built and installed.
    static const QList<TAwaitedWindow> table = {
        // The windows other windows open.
        {QStringLiteral("SetCompetitionWindow(\"Player Statistics Rebuild\")"),
         QStringLiteral("the statistics rebuild of a competition without the statistics module (the program always has one)")},
    };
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

THookProbe competitionWindowProbe(const char *window)
{
    const QString name = QString::fromUtf8(window);
    return {QStringLiteral("SetCompetitionWindow(\"%1\")").arg(name),
            [name] { return competitions::HasCompetitionWindow(name); },
            [name] { competitions::SetCompetitionWindow(name, {}); }};
}

} // namespace

const QList<THookProbe> &InstallableHooks()
{
    using namespace fixtures;
    using results::TMatchOfficialsPage;
    using results::TTeamOfficialsPage;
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
        p << swapProbe(QStringLiteral("InstallSyncOuterWindows"),
                       [](sync::SyncOuterWindows *w) { return sync::InstallSyncOuterWindows(w); });
        p << swapProbe(QStringLiteral("InstallMailOuterWindows"),
                       [](mail::MailOuterWindows *w) { return mail::InstallMailOuterWindows(w); });
        p << swapProbe(QStringLiteral("InstallMaintenanceOuterWindows"), [](maintenance::MaintenanceOuterWindows *w) {
            return maintenance::InstallMaintenanceOuterWindows(w);
        });
        p << swapProbe(QStringLiteral("SetMatchPickerWindow"),
                       [](MatchPickerWindow w) { return SetMatchPickerWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetEditRoundWindow"),
                       [](EditRoundWindow w) { return SetEditRoundWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetAddRoundWindow"), [](AddRoundWindow w) { return SetAddRoundWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetMatchOfficialDetailsWindow"),
                       [](MatchOfficialDetailsWindow w) { return SetMatchOfficialDetailsWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetMatchOfficialAllocationWindow"),
                       [](MatchOfficialWindow w) { return SetMatchOfficialAllocationWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("TFixtureWizardForm::SetTeamHomeVenuesWindow"), [](std::function<void(int)> w) {
            return TFixtureWizardForm::SetTeamHomeVenuesWindow(std::move(w));
        });
        p << refProbe(QStringLiteral("VenueWindowHooks().editCodes"), []() -> auto & { return VenueWindowHooks().editCodes; });
        p << refProbe(QStringLiteral("VenueWindowHooks().editOfficial"),
                      []() -> auto & { return VenueWindowHooks().editOfficial; });
        p << refProbe(QStringLiteral("VenueWindowHooks().showMember"), []() -> auto & { return VenueWindowHooks().showMember; });
        p << refProbe(QStringLiteral("VenueWindowHooks().pickFromList"),
                      []() -> auto & { return VenueWindowHooks().pickFromList; });
        p << swapProbe(QStringLiteral("SetNewMemberWindow"),
                       [](competitions::NewMemberWindow w) { return competitions::SetNewMemberWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("TMatchOfficialsPage::SetAddOfficialWindow"),
                       [](std::function<void(int)> w) { return TMatchOfficialsPage::SetAddOfficialWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("TTeamOfficialsPage::SetRegisterWindow"), [](std::function<void(int, int)> w) {
            return TTeamOfficialsPage::SetRegisterWindow(std::move(w));
        });
        // Without one of its own the round editor asks with the program's date dialog.
        p << THookProbe{QStringLiteral("TEditRoundForm::SetDatePicker"), [] { return true; }, [] {}};
        p << swapProbe(QStringLiteral("SetRoundEditorWindow"),
                       [](results::RoundEditorWindow w) { return results::SetRoundEditorWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetGamePaymentsUpdater"), [](results::GamePaymentsUpdater u) {
            return results::SetGamePaymentsUpdater(std::move(u));
        });
        p << swapProbe(QStringLiteral("SetTavrixGameFileCommand"), [](results::PickerMatchCommand c) {
            return results::SetTavrixGameFileCommand(std::move(c));
        });
        p << swapProbe(QStringLiteral("SetTavrixGameImportCommand"), [](results::PickerMatchCommand c) {
            return results::SetTavrixGameImportCommand(std::move(c));
        });
        p << swapProbe(QStringLiteral("SetFederationGameCheck"), [](results::FederationGameCheck c) {
            return results::SetFederationGameCheck(std::move(c));
        });
        p << swapProbe(QStringLiteral("SetMatchStatusWindow"),
                       [](results::MatchStatusWindow w) { return results::SetMatchStatusWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetPlaytraceMatchExport"),
                       [](results::PickerMatchWriter w) { return results::SetPlaytraceMatchExport(std::move(w)); });
        p << swapProbe(QStringLiteral("SetPostcodePicker"), [](PostcodePicker w) { return SetPostcodePicker(std::move(w)); });
        p << swapProbe(QStringLiteral("SetEditCodesWindow"), [](EditCodesWindow w) { return SetEditCodesWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetTeamAdministrationWindow"),
                       [](TeamAdministrationWindow w) { return SetTeamAdministrationWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetMemberPositionWindow"),
                       [](MemberPositionWindow w) { return SetMemberPositionWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetUmpirePaymentWindow"),
                       [](UmpirePaymentWindow w) { return SetUmpirePaymentWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetMemberClubsWindow"),
                       [](MemberClubsWindow w) { return SetMemberClubsWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetCustomFieldsWindow"),
                       [](CustomFieldsWindow w) { return SetCustomFieldsWindow(std::move(w)); });
        p << swapProbe(QStringLiteral("SetMemberWindowCommand"),
                       [](MemberWindowCommand c) { return SetMemberWindowCommand(std::move(c)); });
        p << swapProbe(QStringLiteral("SetMemberWaitWindowFactory"),
                       [](MemberWaitWindowFactory f) { return SetMemberWaitWindowFactory(std::move(f)); });
        p << swapProbe(QStringLiteral("SetMatchImportFileCommand"), [](results::PickerMatchCommand c) {
            return results::SetMatchImportFileCommand(std::move(c));
        });
        p << swapProbe(QStringLiteral("SetMatchExportFileCommand"), [](results::PickerMatchCommand c) {
            return results::SetMatchExportFileCommand(std::move(c));
        });
        p << swapProbe(QStringLiteral("SetClearanceMessageWindow"), [](members::ClearanceMessageWindow w) {
            return members::SetClearanceMessageWindow(std::move(w));
        });
        p << refProbe(QStringLiteral("TGeneralResultsForm::FixtureTemplatesWindow"),
                      []() -> auto & { return results::TGeneralResultsForm::FixtureTemplatesWindow(); });
        p << swapProbe(QStringLiteral("SetTribunalAppearanceWindow"),
                       [](TribunalAppearanceWindow w) { return SetTribunalAppearanceWindow(std::move(w)); });
        p << refProbe(QStringLiteral("TGeneralResultsForm::TribunalWindows().openNew"),
                      []() -> auto & { return results::TGeneralResultsForm::TribunalWindows().openNew; });
        p << refProbe(QStringLiteral("TGeneralResultsForm::TribunalWindows().openExisting"),
                      []() -> auto & { return results::TGeneralResultsForm::TribunalWindows().openExisting; });
        p << refProbe(QStringLiteral("TCricketResultsForm::TribunalForm"),
                      []() -> auto & { return results::TCricketResultsForm::TribunalForm(); });
        // The windows the competition windows open by name.
        namespace w = competitions::windows;
        for (const char *window : {w::TeamForm, w::MemberForm, w::TeamMovement, w::InsertTeams, w::FixtureTemplates,
                                   w::ResultTemplates, w::ActiveStats, w::RoundEditor, w::FinalsWizard, w::ClashResolution,
                                   w::LadderView, w::LadderAdjustments, w::StatisticsView, w::RoundStatisticsView,
                                   w::VotingTally, w::MatchEntry, w::League, "Fixture Export", "Courtwise Export",
                                   "Player Statistics Rebuild"})
            p << competitionWindowProbe(window);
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
