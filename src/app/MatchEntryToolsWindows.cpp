#include "app/MatchEntryToolsWindows.h"

#include "app/MainCommands.h"
#include "competitions/CompetitionList.h"
#include "competitions/CompetitionWindowHooks.h"
#include "competitions/PickerActions.h"
#include "competitions/forms/EditCompForm.h"
#include "core/MaindataModule.h"
#include "fixtures/RoundEditorWindows.h"
#include "fixtures/forms/FixtureRepairForms.h"
#include "fixtures/CompetitionDialogs.h"
#include "members/MemberServices.h"
#include "results/forms/EditRoundForm.h"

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
