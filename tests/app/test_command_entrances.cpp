// A main command's window opened from another window opens through the
// command's own opener, after the command's checks: a user the menu refuses is
// refused there in the same words and nothing opens; a user with every right
// gets the menu's window. And a window whose opening fails shows one box,
// under the command's caption, whoever opens it.

#include "CommandWindows.h"

#include "app/Composition.h"
#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "competitions/CompetitionList.h"
#include "competitions/forms/CompsForm.h"
#include "competitions/forms/PickCompForm.h"
#include "competitions/forms/WizardComp.h"
#include "core/MainCommand.h"
#include "core/MaindataModule.h"
#include "core/Rights.h"
#include "core/UserRights.h"
#include "fixtures/forms/EditFixturesForm.h"
#include "ladders/StatsModule.h"
#include "ladders/forms/CareerStatsForms.h"
#include "mail/forms/GroupEmailForm.h"
#include "mail/forms/MessageEditorForm.h"
#include "members/forms/MemberContractsPage.h"
#include "organisation/forms/LeaguesForms.h"
#include "organisation/forms/UpdateUmpiresForm.h"
#include "sync/forms/KestrelbySetupForm.h"

#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace pennant;
using namespace pennant::test;

namespace {

using CommandEntrances = CommandWindows;

TEST_F(CommandEntrances, AWindowOpensACommandsWindowWithTheMenusChecksAndWindow)
{
    const int sport = scalar("select min(ID) from SPORTS").toInt();
    const int compId = competitions::AddDefaultCompetition(conn(), sport, {0, -1, true});
    // The picker lists it with the ladders.
    exec("update COMP set NAME='Entrance Cup', RECSTATUS=1, STARTED='T', NUM_TEAMS=4, TEAMS_REGISTERED=4, "
         "NUM_ROUNDS=3, LAST_ROUND_PLAYED=1, COMPETITORTYPE=1 where COMP_ID=?",
         {compId});
    insertRow(conn(), "LEAGUE", {{"ID", 9101}, {"NAME", "Entrance League"}, {"RECSTATUS", 1}});
    insertRow(conn(), "PLAYRAW", {{"PLAYER_ID", 9101}, {"SURNAME", "Entrant"}, {"FIRST_NAME", "Al"}, {"RECSTATUS", 1}});

    const auto compsForm = [&](const char *hint) { return [&, hint] { pressInCompetition(compId, hint); }; };
    const auto wizard = [&](const char *button) {
        return [&, button] {
            competitions::TWizardComp w(conn(), compId);
            w.show();
            QPushButton *b = w.quickButtons.value(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr) << button;
            b->click();
            w.Unfinished = false;
        };
    };
    struct Entrance {
        const char *name;
        MainCommand command;
        std::function<void()> enter;
    };
    const QList<Entrance> entrances{
        {"league's season quick-add", MainCommand::SeasonsClick,
         [&] {
             organisation::TLeaguesForm league(conn());
             league.OpenFormWith(9101, QStringLiteral("League"));
             league.QuickAddSeasonClick();
             league.reject();
         }},
        {"wizard's ladder types", MainCommand::LadderDesignClick, wizard("Add/Edit Ladder Types@5")},
        {"wizard's voting systems", MainCommand::VotingSystems1Click, wizard("Add/Edit Voting Systems@7")},
        {"group e-mail's groups", MainCommand::Categories1Click,
         [&] {
             mail::TGroupEmailForm groups(conn());
             groups.EditGroupsClick();
         }},
        {"competition's leagues", MainCommand::Leagues1Click, compsForm("Add/Edit Leagues/Associations")},
        {"competition's grades", MainCommand::Grades1Click, compsForm("Add/Edit Grades")},
        {"competition's seasons", MainCommand::SeasonsClick, compsForm("Add/Edit Seasons")},
        {"competition's voting systems", MainCommand::VotingSystems1Click, compsForm("Add/Edit Voting Systems")},
        {"competition's sponsor voting", MainCommand::VotingSystems1Click, compsForm("Add/Edit Sponsor Voting System")},
        {"competition's seed templates", MainCommand::EditSeedTemplates1Click,
         [&] {
             const auto form = openCompetition(compId);
             form->EditSeedTemplatesClick();
         }},
        {"message's e-mail set-up", MainCommand::WorkstationConfiguration1Click,
         [&] {
             mail::TMessageEditorForm message;
             message.SetupClick();
         }},
        {"uploader's proxy settings", MainCommand::WorkstationConfiguration1Click,
         [&] {
             sync::TKestrelbySetupForm uploader(conn());
             uploader.ButtonProxySettingsClick();
         }},
        {"fixture templates' details", MainCommand::TournEditFixClick,
         [&] {
             TEditFixturesForm templates(conn());
             templates.show();
             ASSERT_FALSE(templates.FIBFixtures.isEmpty());
             templates.EditClick();
             templates.reject();
         }},
        {"official allocation's payments", MainCommand::UmpirePaymentsClick,
         [&] {
             organisation::TUpdateUmpiresForm allocation(conn());
             allocation.DefaultPaymentsClick();
         }},
        {"career statistics' set-up", MainCommand::CareerStatsConfig1Click,
         [&] {
             TViewCareerStats view(conn(), stats);
             view.show();
             view.ConfigureCareerStats();
         }},
        {"picker's ladder adjustments", MainCommand::LadderAdjustments1Click,
         [&] {
             competitions::TPickCompForm picker(conn());
             picker.Mode = 6;
             picker.Tag = 8;
             picker.setRemembersPosition(false);
             picker.show();
             ASSERT_GT(picker.RowCount(), 0);
             picker.AdjustClick();
         }},
        {"member's contract from a template", MainCommand::ContractTemplates1Click,
         [&] {
             db::Transaction read(conn());
             db::Transaction write(conn());
             TMemberContractsPage page(read, [&]() -> db::Transaction & {
                 write.ensureStarted();
                 return write;
             });
             page.SetMember(9101);
             dialogs.answerChoice(0, QStringLiteral("Please select an option"));
             page.AddContractClick();
         }},
    };
    for (const Entrance &e : entrances) {
        SCOPED_TRACE(e.name);
        const TMainCommandRights &rights = MainCommandRights(e.command);
        if (!rights.areas.isEmpty() || rights.kinds != wkNone) {
            // Refused: the menu's words, and nothing opens.
            UserRights().LoadFromLevelStr(levelRefusedBy(e.command));
            dialogs.clear();
            EXPECT_FALSE(firstWindowOf([&] { MainCommands().Run(e.command); }).has_value());
            const QStringList fromMenu = texts();
            ASSERT_FALSE(fromMenu.isEmpty());
            dialogs.clear();
            const std::optional<QString> refusedWindow = firstWindowOf(e.enter);
            EXPECT_FALSE(refusedWindow.has_value()) << refusedWindow.value_or(QString()).toStdString();
            EXPECT_EQ(texts(), fromMenu);
        }
        // Every right: the menu's window.
        UserRights().LoadFromLevelStr(everyRight());
        dialogs.clear();
        const std::optional<QString> menuWindow = firstWindowOf([&] { MainCommands().Run(e.command); });
        ASSERT_TRUE(menuWindow.has_value());
        dialogs.clear();
        const std::optional<QString> window = firstWindowOf(e.enter);
        EXPECT_EQ(window, menuWindow);
        EXPECT_EQ(dialogs.pending(), 0);
    }
}

// A window whose opening meets a database failure shows one box, under the
// caption of its command, whether the menu or another window opens it: not
// the engine's bare words first, once for each list the window fills.
TEST_F(CommandEntrances, AFailingOpeningShowsOneBoxUnderTheCommandsCaption)
{
    UserRights().LoadFromLevelStr(everyRight());
    const int sport = scalar("select min(ID) from SPORTS").toInt();
    const int compId = competitions::AddDefaultCompetition(conn(), sport, {0, -1, true});
    insertRow(conn(), "CLUBS", {{"CLUB_ID", 9101}, {"NAME", "Entrance Club"}, {"RECSTATUS", 1}});
    insertRow(conn(), "LEAGUE", {{"ID", 9101}, {"NAME", "Entrance League"}, {"RECSTATUS", 1}});
    insertRow(conn(), "SEASONS", {{"SEASON_ID", 9101}, {"SEASONNAME", "Entrance Season"}, {"RECSTATUS", 1}});
    insertRow(conn(), "VOTESYS", {{"ID", 9101}, {"NAME", "Entrance Votes"}, {"NUMBER_OF_VOTES", 3}});
    const auto fromCompetition = [&](const char *hint) { return [&, hint] { pressInCompetition(compId, hint); }; };
    struct Case {
        const char *name;
        const char *breaking; // what the database lacks from then on
        MainCommand command;
        std::function<void()> open; // empty: the menu
    };
    const QList<Case> cases{
        {"clubs without the view of team entrants", "drop view TEAMENTRANTCOMPS", MainCommand::Clubs1Click, {}},
        {"seasons whose rows cannot be read", "alter table SEASONS add UNREADABLE computed by (1/0)",
         MainCommand::SeasonsClick, {}},
        {"the same seasons from a league", nullptr, MainCommand::SeasonsClick,
         [&] {
             organisation::TLeaguesForm league(conn());
             league.OpenFormWith(9101, QStringLiteral("League"));
             league.QuickAddSeasonClick();
             league.reject();
         }},
        {"voting systems whose rows cannot be read", "alter table VOTESYS add UNREADABLE computed by (1/0)",
         MainCommand::VotingSystems1Click, {}},
        {"the same voting systems from a competition", nullptr, MainCommand::VotingSystems1Click,
         fromCompetition("Add/Edit Voting Systems")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.breaking)
            exec(QString::fromLatin1(c.breaking));
        dialogs.clear();
        firstWindowOf(c.open ? c.open : [&] { MainCommands().Run(c.command); });
        QStringList errors;
        for (const auto &q : dialogs.asked())
            if (q.icon == ui::Icon::Error)
                errors << q.text;
        ASSERT_EQ(errors.size(), 1) << texts().join("\n---\n").toStdString();
        const QString opening = QStringLiteral("An error has occurred in %1. The error message was\n")
                                    .arg(MainCommandCaption(c.command));
        EXPECT_TRUE(errors.first().startsWith(opening)) << errors.first().toStdString();
        EXPECT_GT(errors.first().size(), opening.size()) << "the engine's words follow";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}

} // namespace
