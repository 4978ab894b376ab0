// The competition windows in the program: the seeding systems and the lists
// of the main menu, and the windows of higher floors the competition windows
// open (CompetitionOuterWindows).
#include "app/CompetitionWindows.h"

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/StatisticsWindows.h"

#include "competitions/CompetitionList.h"
#include "competitions/CompetitionOuterWindows.h"
#include "competitions/SetupLists.h"
#include "competitions/forms/CompArchiveForm.h"
#include "competitions/forms/EditCompForm.h"
#include "competitions/forms/TeamListForms.h"
#include "competitions/forms/VenueListForms.h"
#include "competitions/forms/VotingGradeForms.h"
#include "competitions/forms/WizardComp.h"
#include "competitions/forms/EditSeedForm.h"

#include "core/Rights.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/PurgeDeletedRecords.h"
#include "core/TextHelpers.h"
#include "ladders/StatsModule.h"
#include "members/Archiving.h"
#include "platform/ui/WaitCursor.h"
#include "results/forms/EditRoundForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/RoundDescForm.h"
#include "shell/forms/WaitForm.h"

#include <QApplication>
#include <QDialog>
#include <platform/dialogs/Dialogs.h>

#include <memory>

namespace pennant {

namespace {

// Looked up afresh at each use, so the outer windows object below holds no connection of its own.
db::Connection &mainDatabase()
{
    return MaindataModule().MainFIBDatabase;
}

// The windows of higher floors the competition windows open.
struct ProgramCompetitionWindowsImpl final : competitions::CompetitionOuterWindows
{
    // The three parts of the key select the descriptor; the form loads them through OpenFormWith,
    // which has to come before exec so that the user sees the right round.
    void editRoundDescriptor(const competitions::TRoundDescKey &key) override
    {
        results::TRoundDescForm form(mainDatabase());
        form.OpenFormWith(key.compId, key.roundNo, key.groupNo);
        form.exec();
    }
    // The competition picker adds rounds, the match picker edits them.
    bool addRound(int compId, int afterRound, int groupNo, const QString &) override
    {
        // True is returned only for an accepted form, so the caller can tell an added round from a
        // cancelled one. The round name in the last parameter is not needed here.
        return results::TEditRoundForm::ShowForCompetition(mainDatabase(), compId, afterRound, groupNo) ==
               QDialog::Accepted;
    }
    // Goes through the menu command rather than a form of its own, so the competition windows and
    // the main menu end up in the same handler.
    void resolveClashes() override { MainCommands().Run(MainCommand::ClashResolution1Click); }
    bool enterMatch(int matchId, int competitorKind) override
    {
        return results::OpenGeneralResultsForm(matchId, competitorKind, QApplication::activeWindow())
            == QDialog::Accepted;
    }
};

} // namespace

// Needs neither the main window nor the statistics module, so it can run before either is
// available to the install routines. Each handler fetches the database and the active window at
// the time it is invoked.
void InstallCompetitionWindows()
{
    MainCommands().SetHandler(MainCommand::EditSeedTemplates1Click, [] {
        competitions::OpenSeedTemplates(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
    });
    // The hook keeps a pointer to this object, so it must not be a plain local; a static stays
    // valid for every later call from the competition windows.
    static ProgramCompetitionWindowsImpl windows;
    competitions::InstallCompetitionOuterWindows(&windows);
    // The purge of deleted rows removes competitions for good.
    SetCompetitionDeletion([](int compId) { competitions::DeleteCompetition(MaindataModule().MainFIBDatabase, compId, true); });
}

// The main window and the statistics module are passed in because some handlers registered here
// are bound to them. Both must therefore exist before this is called.
void InstallCompetitionListWindows(TPennantryMainForm &mainForm, TStatsModule &stats)
{
    using namespace competitions;
    // The lambda is a factory, run when the command asks for the window. It builds the form with
    // the owner it is handed and does not show it itself.
    mainForm.SetSingleWindow(MainCommand::Details1Click, [](QWidget *owner) -> QWidget * {
        return new TEditCompForm(MaindataModule().MainFIBDatabase, owner);
    });
    mainForm.SetSingleWindow(MainCommand::ExceptionDates1Click, [](QWidget *owner) -> QWidget * {
        return new TEditExDateForm(MaindataModule().MainFIBDatabase, owner);
    });
    // The set-up lists, each shown modally.
    const auto modal = [](MainCommand command, auto make) {
        // The factory is copied into the handler, since the handler is kept after this helper
        // returns. A new window is made on each invocation, so no state is carried over from the
        // previous opening.
        MainCommands().SetHandler(command, [make] {
            // The unique_ptr deletes the dialog as soon as the handler ends. Relying on the Qt
            // parent alone would keep each closed dialog in memory until the parent itself was
            // destroyed.
            std::unique_ptr<QDialog> window(make(MaindataModule().MainFIBDatabase, QApplication::activeWindow()));
            window->exec();
        });
    };
    modal(MainCommand::Teams1Click, [](db::Connection &c, QWidget *w) { return new TEditTeamForm(c, w); });
    MainCommands().SetHandler(MainCommand::VenueAdministrationClick,
                              [] { OpenVenueAdministration(MaindataModule().MainFIBDatabase, QApplication::activeWindow()); });
    modal(MainCommand::EditRoundDescriptions1Click, [](db::Connection &c, QWidget *w) { return new TEditRoundDescForm(c, w); });
    MainCommands().SetHandler(MainCommand::Grades1Click,
                              [] { OpenGrades(MaindataModule().MainFIBDatabase, QApplication::activeWindow()); });
    MainCommands().SetHandler(MainCommand::VotingSystems1Click,
                              [] { OpenVotingSystems(MaindataModule().MainFIBDatabase, QApplication::activeWindow()); });
    // Serves both directions: mode 0 archives and mode 1 unarchives. The order matters: the user
    // picks the competitions, the check for other users follows, then the confirmation, and only
    // after that is any data touched.
    auto archive = [](int mode) {
        TCompArchiveForm form(MaindataModule().MainFIBDatabase, mode, QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted)
            return;
        // Somebody may have started working while the list was open.
        if (!OnlyUserOrSay())
            return;
        // Selects the wording of the question and of the cancel message. With mode 1 it is false,
        // so the user reads the unarchive texts.
        const bool archiving = mode == 0;
        if (!ui::dialogs().confirm(archiving ? QStringLiteral("Are you sure you want to archive the competitions and "
                                                              "all associated data?")
                                             : QStringLiteral("Are you sure you want to unarchive the competitions and "
                                                              "all associated data?"))) {
            // Declining the question is reported, whereas cancelling the selection form above ends
            // without a message.
            ui::dialogs().message(archiving ? QStringLiteral("Archiving cancelled")
                                            : QStringLiteral("Unarchiving cancelled"));
            return;
        }
        // Declared before the archiver, which is given its raw pointer. Locals are destroyed in
        // reverse order, so the archiver is gone before the wait window it reports to.
        const std::unique_ptr<WaitProgress> wait = ShowWaitWindow(QApplication::activeWindow());
        MemberCompetitionArchiver archiver(MaindataModule().MainFIBDatabase, wait.get());
        // The form is closed by now but still in scope, so its chosen lines can be read. The
        // reference captures are sound because the lambda is used up within this call.
        RunCommand([&] {
            ArchiveCompetitionList(form.chosenLines(),
                                   mode == 0 ? QStringLiteral("Archive") : QStringLiteral("Unarchive"), archiver);
        });
    };
    // The shared lambda is captured by value because the local variable disappears when the
    // installation ends. The argument fixes the direction for the command, 0 here and 1 for the
    // next one.
    MainCommands().SetHandler(MainCommand::Archive1Click, [archive] { archive(0); });
    MainCommands().SetHandler(MainCommand::UnarchiveCompetitions1Click, [archive] { archive(1); });
    // The statistics module is held by reference, so it has to outlive this handler; the module
    // passed to a build must last as long as its commands can be run.
    MainCommands().SetHandler(MainCommand::ByesForfeitsAdjustment1Click, [&stats] {
        TGroupSelectCompsForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        // An accepted form with nothing selected is treated like a cancel, so the ladders are not
        // rebuilt for an empty list.
        if (form.exec() != QDialog::Accepted || form.chosenIds().isEmpty())
            return;
        const ui::WaitCursor hourglass;
        // A false result means the adjustment did not complete, and the handler leaves before the
        // success message can be shown.
        if (!RunCommand(QStringLiteral("updating ladder adjustments"),
                        [&] { stats.ApplyByesForfeitsAdjustments(form.chosenIds()); }))
            return;
        ui::dialogs().message(QStringLiteral("Byes and forfeits adjusted and ladders rebuilt"));
    });
}

} // namespace pennant
