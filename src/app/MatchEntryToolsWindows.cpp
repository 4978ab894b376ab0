#include "app/MatchEntryToolsWindows.h"

#include "app/MainCommands.h"
#include "competitions/CompetitionList.h"
#include "competitions/CompetitionWindowHooks.h"
#include "competitions/PickerActions.h"
#include "competitions/forms/EditCompForm.h"
#include "core/MaindataModule.h"
#include "fixtures/RoundEditorWindows.h"
#include "fixtures/forms/FixtureRepairForms.h"
#include "members/MemberServices.h"
#include "results/forms/EditRoundForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/PickMatchForm.h"

#include <QApplication>
#include <QDialog>

namespace pennant {

void InstallMatchEntryToolsWindows()
{
    using results::TEditRoundForm;
    // The competition picker adds rounds, the match picker edits them.
    competitions::SetCompetitionWindow(QString::fromLatin1(competitions::windows::RoundEditor), [](const QVariantList &args) {
        return fixtures::ShowAddRound({args.value(0).toInt(), args.value(1).toInt(), args.value(2, -1).toInt()});
    });
    results::SetRoundEditorWindow([](const results::TRoundEditorCall &c) {
        fixtures::ShowEditRound({c.compId, c.firstRound, c.firstPool, c.competitorKind, c.lastRound, c.lastPool});
    });
    TEditRoundForm::SetVenueAdministration([] { MainCommands().Run(QStringLiteral("VenueAdministrationClick")); });
    TEditRoundForm::SetMatchDescriptionEditor(
        [] { EditCodesDialog(MaindataModule().MainFIBDatabase, -20, false, false); });

    // The full match entry's quick buttons and the team of a side.
    using results::TGeneralResultsForm;
    TGeneralResultsForm::VenueAdministration() = [] { MainCommands().Run(QStringLiteral("VenueAdministrationClick")); };
    TGeneralResultsForm::MatchDescriptorEditor() = [] {
        EditCodesDialog(MaindataModule().MainFIBDatabase, -20, false, false);
    };
    TGeneralResultsForm::TeamFormOpener() = [](int compId, int teamId) { ShowTeamAdministration(compId, teamId); };

    competitions::SetDuplicateOptionsDialog([]() -> std::optional<competitions::TDuplicateOptions> {
        TDupTeamsForm form(QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        competitions::TDuplicateOptions options;
        options.duplicateTeams = form.duplicateTeams();
        options.teamMode = form.teamDuplication() + 1;
        options.duplicateRegisteredPlayers = form.duplicateRegisteredPlayers();
        options.duplicateRoundDates = form.duplicateRoundDates();
        return options;
    });
}

} // namespace pennant
