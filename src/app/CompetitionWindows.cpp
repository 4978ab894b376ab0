// The competition windows in the program: the seeding systems from the main
// menu, and the windows of other parts of the program the competition windows
// open (CompetitionOuterWindows), the competition form among them for its
// openers (competition list, picker, finals wizard).
#include "app/CompetitionWindows.h"

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/DrawWindows.h"
#include "app/LadderViewWindows.h"
#include "app/StatisticsWindows.h"
#include "app/TeamWindows.h"

#include "competitions/CompetitionList.h"
#include "competitions/CompetitionOuterWindows.h"
#include "competitions/CourtwiseExport.h"
#include "competitions/InsertTeams.h"
#include "competitions/SetupLists.h"
#include "competitions/forms/InsertTeamForm.h"
#include "competitions/forms/WizardFinalsForm.h"
#include "competitions/forms/CompArchiveForm.h"
#include "competitions/forms/EditCompForm.h"
#include "competitions/forms/CompsForm.h"
#include "competitions/forms/TeamListForms.h"
#include "competitions/forms/VenueListForms.h"
#include "competitions/forms/VotingGradeForms.h"
#include "competitions/forms/WizardComp.h"
#include "competitions/forms/EditSeedForm.h"

#include "core/Rights.h"
#include "core/ErrorBox.h"
#include "core/MaindataModule.h"
#include "core/KeyAllocation.h"
#include "core/PurgeDeletedRecords.h"
#include "core/Terminology.h"
#include "core/TextHelpers.h"
#include "core/UserRights.h"
#include "fixtures/forms/FixtureRepairForms.h"
#include "ladders/StatsModule.h"
#include "ladders/StatsViewActions.h"
#include "ladders/forms/EditLaddAdjForm2.h"
#include "ladders/forms/RoundStatsForms.h"
#include "ladders/forms/ViewStatsForm.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/Archiving.h"
#include "members/forms/MemberForm.h"
#include "organisation/TeamEntry.h"
#include "organisation/forms/LeaguesForms.h"
#include "organisation/forms/TeamMovementForm.h"
#include "organisation/forms/TeamsForm.h"
#include "platform/ui/WaitCursor.h"
#include "reports/forms/FixtureExportGrid.h"
#include "results/forms/EditRoundForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/RoundDescForm.h"
#include "shell/forms/FormCommon.h"
#include "shell/forms/WaitForm.h"

#include <platform/db/DbError.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <platform/dialogs/Dialogs.h>
#include <QTimer>

#include <memory>

namespace pennant {

namespace {

using organisation::TTeamsForm;

db::Connection &mainDatabase()
{
    return MaindataModule().MainFIBDatabase;
}

// The windows of other parts of the program the competition windows open.
struct ProgramCompetitionWindowsImpl final : competitions::CompetitionOuterWindows
{
    bool showCompetitionForm(const competitions::TCompFormCall &call) override
    {
        return competitions::ShowCompsForm(mainDatabase(), call.compId, call.compStyle, call.expectFixture,
                                           QApplication::activeWindow());
    }
    // Team id 0 adds teams to the competition (again after each OK+), with
    // the competition's record status.
    bool showTeam(int teamId, int compId) override
    {
        if (teamId != 0)
            return OpenTeamWindow(TTeamsForm::ModeEdit, compId, teamId, 1, nullptr);
        const auto comp = organisation::ReadTeamCompetition(mainDatabase(), compId);
        const int status = comp ? comp->RecStatus : 1;
        bool any = false, another = true;
        while (another)
            any = OpenTeamWindow(TTeamsForm::ModeInsert, compId, -999, status, &another) || any;
        return any;
    }
    bool showListedTeam(int mode, int compId, int teamId, bool current, bool *addAnother) override
    {
        return OpenTeamWindow(mode, compId > 0 ? compId : 0, teamId, current ? 1 : 0, addAnother);
    }
    // The competition form (saved just before) shows how many teams are
    // still required in the first panel.
    bool insertTeams(int compId) override
    {
        competitions::TInsertTeamForm form(mainDatabase(), QApplication::activeWindow());
        form.CompID = compId;
        if (const auto teams = competitions::TeamsRequired(mainDatabase(), form.CompID))
            form.CountStatus->setText(
                ApplyTerminology(QStringLiteral(" %1 of %2 teams required").arg(teams->registered).arg(teams->required)));
        return form.exec() == QDialog::Accepted;
    }
    // The team list's Insert Teams, with the list's count in the first panel.
    void insertListedTeams(int compId, const QString &status) override
    {
        competitions::TInsertTeamForm form(mainDatabase(), QApplication::activeWindow());
        form.CompID = compId;
        form.CountStatus->setText(status);
        form.exec();
    }
    // Regrading from the team list and the competition form (on their
    // competition); the rights are checked on each.
    bool regrade(int compId) override
    {
        return organisation::TTeamMovementForm::Execute(mainDatabase(), compId, QApplication::activeWindow());
    }
    bool showMember(int memberId) override { return ShowMemberForm(memberId == 0 ? -9999 : memberId) == 1; }
    // A singles knockout's add command: a new member in the Member Details window.
    int addMember() override
    {
        CheckWrite(NoArea, wkEdit);
        TMemberForm form;
        form.OpenMember(-9999);
        // Its extra "OK and add" button stays hidden (the showing would show it again).
        QTimer::singleShot(0, &form, [&form] { form.okPlusButton()->hide(); });
        return form.exec() == QDialog::Accepted ? form.MemberID : 0;
    }
    bool addLeague(int leagueId) override
    {
        organisation::TLeaguesForm form(mainDatabase());
        form.OpenFormWith(leagueId, QStringLiteral("League"));
        return form.exec() == QDialog::Accepted;
    }
    void showFixtureTemplates(int view, int templateId) override { ShowFixturesAdministration(view, templateId); }
    bool editActiveStats(int compId, int sportId, const QString &compName, int kind) override
    {
        bool changed = false;
        RunCommand(statforms::ShowFailures, [&] {
            statforms::TShownWait wait(QApplication::activeWindow());
            changed = EditActiveStats(StatsModule(), UserRights(), compId, sportId, kind, compName, &wait);
        });
        return changed;
    }
    void editRoundDescriptor(const competitions::TRoundDescKey &key) override
    {
        results::TRoundDescForm form(mainDatabase());
        form.OpenFormWith(key.compId, key.roundNo, key.groupNo);
        form.exec();
    }
    // The competition picker adds rounds, the match picker edits them.
    bool addRound(int compId, int afterRound, int groupNo, const QString &) override
    {
        return results::TEditRoundForm::ShowForCompetition(mainDatabase(), compId, afterRound, groupNo) ==
               QDialog::Accepted;
    }
    bool showFinalsWizard(int compId) override
    {
        competitions::TWizardFinalsForm wizard(mainDatabase());
        wizard.OpenForCompetition(compId);
        return wizard.exec() == QDialog::Accepted;
    }
    void resolveClashes() override { MainCommands().Run(QStringLiteral("ClashResolution1Click")); }
    void showLadder(int compId) override { ShowLadderView(compId); }
    void showLadderAdjustments(int compId, int listStatus) override
    {
        TEditLaddAdjForm2 form(mainDatabase(), StatsModule(), QApplication::activeWindow());
        form.OpenForCompetition(compId, listStatus);
        form.exec();
    }
    void showStatistics(int compId, const QString &kind, const QString &caption, int sportId) override
    {
        TViewStatsForm form(mainDatabase(), StatsModule(), QApplication::activeWindow());
        form.SetStatsKind(compId, kind);
        form.setWindowTitle(caption);
        form.SportID = sportId;
        form.exec();
    }
    void showRoundStatistics(int compId) override
    {
        TViewRoundStatsForm form(mainDatabase(), QApplication::activeWindow());
        form.OpenForCompetition(compId);
        form.exec();
    }
    void showVotingTally(int compId, int tag) override
    {
        TViewVotingForm form(mainDatabase(), QApplication::activeWindow());
        form.CompID = compId;
        form.FTag = tag;
        form.exec();
    }
    bool enterMatch(int matchId, int competitorKind) override
    {
        return results::OpenGeneralResultsForm(matchId, competitorKind, QApplication::activeWindow())
            == QDialog::Accepted;
    }
    bool exportFixtures(int compId, const QString &fileName, int format) override
    {
        return ExportFixtures(mainDatabase(), compId, fileName, format);
    }
    void exportCourtwiseTeams(int matchId, int compId) override
    {
        competitions::ExportCourtwiseTeams(mainDatabase(), matchId, compId, [] {
            auto wait = std::make_unique<TWaitForm>(QApplication::activeWindow());
            wait->showNow();
            return std::unique_ptr<WaitProgress>(std::move(wait));
        });
    }
    void mailCourtwiseTeamFiles(const QString &to, const QString &cc, const QString &subject,
                                const QString &attachment) override
    {
        QVariant id;
        if (!RunCommand([&] { id = NextTableID(QStringLiteral("Messages"), true); }))
            return;
        mail::TMessageEditorForm editor(QApplication::activeWindow());
        editor.OpenFormWith(id.toInt(), to, cc, QString(), subject, QString(), attachment, false, QString(),
                            QStringLiteral("MailBox"));
        editor.exec();
    }
    std::optional<competitions::TDuplicateOptions> askDuplicateOptions() override
    {
        TDupTeamsForm form(QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted)
            return std::nullopt;
        competitions::TDuplicateOptions options;
        options.duplicateTeams = form.duplicateTeams();
        options.teamMode = form.teamDuplication() + 1;
        options.duplicateRegisteredPlayers = form.duplicateRegisteredPlayers();
        options.duplicateRoundDates = form.duplicateRoundDates();
        return options;
    }
    void runMainCommand(const QString &command) override
    {
        // The competition form and its wizard list the profiles without "Apply".
        if (command == QLatin1String("ConfigureStatsProfiles1Click"))
            return ShowStatsProfileAdmin(false);
        MainCommands().Run(command);
    }
};

} // namespace

competitions::CompetitionOuterWindows &ProgramCompetitionWindows()
{
    static ProgramCompetitionWindowsImpl windows;
    return windows;
}

void InstallCompetitionWindows()
{
    MainCommands().SetHandler(QStringLiteral("EditSeedTemplates1Click"), [] {
        competitions::TEditSeedForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        form.exec();
    });
    competitions::InstallCompetitionOuterWindows(&ProgramCompetitionWindows());
    // The purge of deleted rows removes competitions for good.
    SetCompetitionDeletion([](int compId) { competitions::DeleteCompetition(MaindataModule().MainFIBDatabase, compId, true); });
}

void InstallCompetitionListWindows(TPennantryMainForm &mainForm, TStatsModule &stats)
{
    using namespace competitions;
    mainForm.SetSingleWindow(QStringLiteral("Details1Click"), [](QWidget *owner) -> QWidget * {
        return new TEditCompForm(MaindataModule().MainFIBDatabase, owner);
    });
    mainForm.SetSingleWindow(QStringLiteral("ExceptionDates1Click"), [](QWidget *owner) -> QWidget * {
        return new TEditExDateForm(MaindataModule().MainFIBDatabase, owner);
    });
    // The set-up lists, each shown modally.
    const auto modal = [](const char *command, auto make) {
        MainCommands().SetHandler(QString::fromLatin1(command), [make] {
            std::unique_ptr<QDialog> window(make(MaindataModule().MainFIBDatabase, QApplication::activeWindow()));
            window->exec();
        });
    };
    modal("Teams1Click", [](db::Connection &c, QWidget *w) { return new TEditTeamForm(c, w); });
    modal("VenueAdministrationClick", [](db::Connection &c, QWidget *w) { return new TEditGroundForm(c, w); });
    modal("EditRoundDescriptions1Click", [](db::Connection &c, QWidget *w) { return new TEditRoundDescForm(c, w); });
    modal("Grades1Click", [](db::Connection &c, QWidget *w) { return new TEditGradeForm(c, w); });
    modal("VotingSystems1Click", [](db::Connection &c, QWidget *w) { return new TEditVoteSysForm(c, w); });
    auto archive = [](int mode) {
        TCompArchiveForm form(MaindataModule().MainFIBDatabase, mode, QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted)
            return;
        // Somebody may have started working while the list was open.
        if (!OnlyUserOrSay())
            return;
        const bool archiving = mode == 0;
        if (!ui::dialogs().confirm(archiving ? QStringLiteral("Are you sure you want to archive the competitions and "
                                                              "all associated data?")
                                             : QStringLiteral("Are you sure you want to unarchive the competitions and "
                                                              "all associated data?"))) {
            ui::dialogs().message(archiving ? QStringLiteral("Archiving cancelled")
                                            : QStringLiteral("Unarchiving cancelled"));
            return;
        }
        MemberCompetitionArchiver archiver(MaindataModule().MainFIBDatabase);
        ArchiveCompetitionList(form.chosenLines(), mode == 0 ? QStringLiteral("Archive") : QStringLiteral("Unarchive"),
                               archiver);
    };
    MainCommands().SetHandler(QStringLiteral("Archive1Click"), [archive] { archive(0); });
    MainCommands().SetHandler(QStringLiteral("UnarchiveCompetitions1Click"), [archive] { archive(1); });
    MainCommands().SetHandler(QStringLiteral("ByesForfeitsAdjustment1Click"), [&stats] {
        TGroupSelectCompsForm form(MaindataModule().MainFIBDatabase, QApplication::activeWindow());
        if (form.exec() != QDialog::Accepted || form.chosenIds().isEmpty())
            return;
        const ui::WaitCursor hourglass;
        if (!RunCommand(QStringLiteral("updating ladder adjustments"),
                        [&] { stats.ApplyByesForfeitsAdjustments(form.chosenIds()); }))
            return;
        ui::dialogs().message(QStringLiteral("Byes and forfeits adjusted and ladders rebuilt"));
    });
}

} // namespace pennant
