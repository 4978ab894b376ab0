/*
 * Assembles the program in two passes over one table of install steps: first the steps that need
 * only program-wide hooks, then, once the main window exists, those that need that window or the
 * statistics module. Earlier hooks are cleared before either pass, so a build does not inherit
 * them. The caller owns the returned window, while a guarded pointer kept here lets its opening
 * hooks be looked up later. The same table supplies the routine names by which steps can be left
 * out.
 */
#include "app/Composition.h"

#include "app/ClubWindows.h"
#include "app/CompetitionPickerWindows.h"
#include "app/CompetitionWindows.h"
#include "app/CourtwiseCommands.h"
#include "app/ConfigurationWindows.h"
#include "app/ContractWindows.h"
#include "app/DrawWindows.h"
#include "app/FixtureGridWindows.h"
#include "app/FixtureWindows.h"
#include "app/FixupRoutines.h"
#include "app/ImportWindows.h"
#include "app/LadderDesignWindows.h"
#include "app/LadderViewWindows.h"
#include "app/MailWindows.h"
#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/MatchOfficialWindows.h"
#include "app/MatchStatusWindows.h"
#include "app/MemberWindows.h"
#include "app/ClearanceWindows.h"
#include "app/OrganisationWindows.h"
#include "app/QuickEntryWindows.h"
#include "app/ReportRunWindows.h"
#include "app/ReportWindows.h"
#include "app/ResultWindows.h"
#include "app/SeasonEndWindows.h"
#include "app/Startup.h"
#include "app/StatisticsWindows.h"
#include "app/TavrixCommands.h"
#include "app/SyncWindows.h"
#include "app/TeamWindows.h"
#include "app/TribunalWindows.h"
#include "app/UploadImportCommands.h"

#include <QPointer>

namespace pennant {

namespace {

// One row of the table. Each row fills one of the two function pointers and leaves the other null;
// the null decides which pass skips it.
struct InstallStep
{
    // Compared as text with the leaveOut option, so it must be spelled exactly like the name
    // callers use.
    const char *name;
    // Windows reached through the program-wide hooks.
    void (*install)() = nullptr;
    // Windows that live in the main window or use the statistics module.
    void (*installInMain)(TPennantryMainForm &, TStatsModule &) = nullptr;
};

// Rows with install stand before all rows with installInMain. That keeps the table order equal to
// the running order even though BuildComposition walks the table twice; a row of the first sort
// added at the end would run earlier than CompositionRoutines reports.
const QList<InstallStep> &steps()
{
    // The lambdas give routines with fewer parameters the common signature. They capture nothing,
    // which is what allows them to be stored as plain function pointers.
    static const QList<InstallStep> list = {
        {"InstallCompetitionPickerWindows", InstallCompetitionPickerWindows},
        {"InstallLadderViewWindows", InstallLadderViewWindows},
        {"InstallMemberWindows", InstallMemberWindows},
        {"InstallMailWindows", InstallMailWindows},
        {"InstallFixtureWindows", InstallFixtureWindows},
        {"InstallDrawWindows", InstallDrawWindows},
        {"InstallFixtureGridWindows", InstallFixtureGridWindows},
        {"InstallCompetitionWindows", InstallCompetitionWindows},
        {"InstallConfigurationWindows", InstallConfigurationWindows},
        {"InstallStatisticsWindows", InstallStatisticsWindows},
        {"InstallLadderDesignWindows", InstallLadderDesignWindows},
        {"InstallResultWindows", InstallResultWindows},
        {"InstallMatchStatusWindows", InstallMatchStatusWindows},
        {"InstallQuickEntryWindows", InstallQuickEntryWindows},
        {"InstallClubWindows", InstallClubWindows},
        {"InstallTeamWindows", InstallTeamWindows},
        {"InstallReportRunWindows", InstallReportRunWindows},
        {"InstallContractWindows", InstallContractWindows},
        {"InstallMatchOfficialWindows", InstallMatchOfficialWindows},
        {"InstallUploadImportCommands", InstallUploadImportCommands},
        {"InstallCourtwiseCommands", InstallCourtwiseCommands},
        {"InstallTavrixCommands", InstallTavrixCommands},
        {"InstallSyncWindows", InstallSyncWindows},
        {"InstallOrganisationWindows", nullptr,
         [](TPennantryMainForm &main, TStatsModule &) { InstallOrganisationWindows(main); }},
        {"InstallCompetitionListWindows", nullptr,
         [](TPennantryMainForm &main, TStatsModule &stats) { InstallCompetitionListWindows(main, stats); }},
        {"InstallMemberListWindow", nullptr,
         [](TPennantryMainForm &main, TStatsModule &) { InstallMemberListWindow(main); }},
        {"InstallClearanceWindows", nullptr,
         [](TPennantryMainForm &main, TStatsModule &) { InstallClearanceWindows(main); }},
        {"InstallReportWindows", nullptr, [](TPennantryMainForm &main, TStatsModule &) { InstallReportWindows(main); }},
        {"InstallSeasonEndWindows", nullptr,
         [](TPennantryMainForm &, TStatsModule &stats) { InstallSeasonEndWindows(stats); }},
        {"InstallTribunalWindows", nullptr,
         [](TPennantryMainForm &main, TStatsModule &) { InstallTribunalWindows(main); }},
        {"InstallFixupRoutines", nullptr,
         [](TPennantryMainForm &main, TStatsModule &stats) { InstallFixupRoutines(main, stats); }},
    };
    return list;
}

// A QPointer turns null by itself when the window is destroyed, so no dangling pointer remains
// after the caller releases the main window. It does not own the window.
QPointer<TPennantryMainForm> &composedMain()
{
    static QPointer<TPennantryMainForm> main;
    return main;
}

} // namespace

QStringList CompositionRoutines()
{
    QStringList names;
    for (const InstallStep &step : steps())
        names << QString::fromUtf8(step.name);
    return names;
}

std::unique_ptr<TPennantryMainForm> BuildComposition(TMaindataModule &module, TStatsModule &stats,
                                                     const TCompositionOptions &options)
{
    // Clearing comes first so that a second build does not keep handlers of the first. If one
    // build installs the club windows and the next leaves them out, their commands would otherwise
    // still answer, with captures from the earlier build.
    MainCommands().Reset();
    for (const THookProbe &probe : InstallableHooks())
        probe.clear();
    // The match is exact and case-sensitive. A name in leaveOut that fits no row has no effect and
    // raises no complaint.
    const auto wanted = [&](const InstallStep &step) {
        return !options.leaveOut.contains(QString::fromUtf8(step.name));
    };
    // First pass, before the main window is constructed; the routines run here get no arguments
    // and must not count on that window.
    for (const InstallStep &step : steps())
        if (step.install && wanted(step))
            step.install();
    // The opening: the Data Manager with its backup commands, the sign-in,
    // the upgrade runners, the client configuration, the start-up wizard.
    OpeningHooks hooks = DefaultOpeningHooks();
    // The adjustment works on the local copy while it can still be changed; the next statement
    // moves the hooks into the window, after which this variable must not be read.
    if (options.adjustOpening)
        options.adjustOpening(hooks);
    auto main = std::make_unique<TPennantryMainForm>(module, std::move(hooks));
    // Second pass. The window now exists, so routines can register their factories and handlers
    // with it.
    for (const InstallStep &step : steps())
        if (step.installInMain && wanted(step))
            step.installInMain(*main, stats);
    // Recorded once both passes are done. Until then ComposedOpeningHooks still answers for the
    // previous window, if that one is alive.
    composedMain() = main.get();
    return main;
}

// The reference belongs to the current main window when there is one, so it should not be kept
// beyond that window's life.
const OpeningHooks &ComposedOpeningHooks()
{
    // Returned before the first build and after the window is gone. It is static because the
    // function returns a reference, which must not point to a temporary.
    static const OpeningHooks none;
    return composedMain() ? composedMain()->opening().hooks() : none;
}

} // namespace pennant
