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
#include "platform/sys/CrashReport.h"
#include "sync/forms/KestrelbySetupForm.h"

#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QApplication>
#include <QFile>
#include <QScopeGuard>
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

// Each entrance is compared with the menu's own run of the same command, not with texts or class
// names written down here, so a reworded refusal or a replaced window needs no change in this
// test.
TEST_F(CommandEntrances, AWindowOpensACommandsWindowWithTheMenusChecksAndWindow)
{
    const int sport = scalar("select min(ID) from SPORTS").toInt();
    const int compId = competitions::AddDefaultCompetition(conn(), sport, {0, -1, true});
    // The picker lists it with the ladders.
    exec("update COMP set NAME='Entrance Cup', RECSTATUS=1, STARTED='T', NUM_TEAMS=4, TEAMS_REGISTERED=4, "
         "NUM_ROUNDS=3, LAST_ROUND_PLAYED=1, COMPETITORTYPE=1 where COMP_ID=?",
         {compId});
    // The league entrance opens league 9101 and the contracts page shows member 9101, so these two
    // rows must exist before the entrances run.
    insertRow(conn(), "LEAGUE", {{"ID", 9101}, {"NAME", "Entrance League"}, {"RECSTATUS", 1}});
    insertRow(conn(), "PLAYRAW", {{"PLAYER_ID", 9101}, {"SURNAME", "Entrant"}, {"FIRST_NAME", "Al"}, {"RECSTATUS", 1}});

    // The hint is copied into the returned lambda because the parameter is gone by the time an
    // entrance runs; the competition id can be held by reference, as it lives as long as the test.
    const auto compsForm = [&](const char *hint) { return [&, hint] { pressInCompetition(compId, hint); }; };
    const auto wizard = [&](const char *button) {
        return [&, button] {
            competitions::TWizardComp w(conn(), compId);
            w.show();
            // A key that is not in the map gives a null button, which the assertion reports by
            // name. The assertion leaves only this lambda, so the loop below still goes on to its
            // own comparisons.
            QPushButton *b = w.quickButtons.value(QString::fromLatin1(button));
            ASSERT_NE(b, nullptr) << button;
            b->click();
            w.Unfinished = false;
        };
    };
    // One way into a command's window: the name labels failures, the command gives the rights to
    // withhold and the menu run to compare with, and enter() goes in through the other window.
    // That other window must not be modal itself, since firstWindowOf() reports the first modal
    // window it meets.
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
             // Editing needs a template to work on, so an empty list is reported here and not as a
             // missing window later.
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
             // The competition prepared at the top is there to be listed; without a row there
             // would be no ladder to adjust.
             ASSERT_GT(picker.RowCount(), 0);
             picker.AdjustClick();
         }},
        {"member's contract from a template", MainCommand::ContractTemplates1Click,
         [&] {
             // Both transactions are declared before the page so that they outlive it. The page
             // reads through the first and gets the second from the callback, which makes sure it
             // is started each time it is asked for.
             db::Transaction read(conn());
             db::Transaction write(conn());
             TMemberContractsPage page(read, [&]() -> db::Transaction & {
                 write.ensureStarted();
                 return write;
             });
             page.SetMember(9101);
             // The answer has to be queued before the click that asks for it. With every right
             // granted it must also be used up, because the loop expects no pending answers
             // afterwards.
             dialogs.answerChoice(0, QStringLiteral("Please select an option"));
             page.AddContractClick();
         }},
    };
    for (const Entrance &e : entrances) {
        SCOPED_TRACE(e.name);
        const TMainCommandRights &rights = MainCommandRights(e.command);
        // A command that asks for no area and no kind of write cannot be refused, so only the
        // second half applies to it.
        if (!rights.areas.isEmpty() || rights.kinds != wkNone) {
            // Refused: the menu's words, and nothing opens.
            UserRights().LoadFromLevelStr(levelRefusedBy(e.command));
            dialogs.clear();
            EXPECT_FALSE(firstWindowOf([&] { MainCommands().Run(e.command); }).has_value());
            const QStringList fromMenu = texts();
            // Were the menu to say nothing, two empty lists would compare equal below and the
            // refusal would prove nothing.
            ASSERT_FALSE(fromMenu.isEmpty());
            dialogs.clear();
            const std::optional<QString> refusedWindow = firstWindowOf(e.enter);
            EXPECT_FALSE(refusedWindow.has_value()) << refusedWindow.value_or(QString()).toStdString();
            // The whole list is compared, so an extra box, a missing one or a different order
            // fails as well as different words.
            EXPECT_EQ(texts(), fromMenu);
        }
        // Every right: the menu's window.
        UserRights().LoadFromLevelStr(everyRight());
        dialogs.clear();
        const std::optional<QString> menuWindow = firstWindowOf([&] { MainCommands().Run(e.command); });
        // Two absent windows would also compare equal, so the menu has to have opened one before
        // the comparison means anything.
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
// What the program's log received while a test ran (the "pennant.errors" category).
QStringList &loggedErrors()
{
    // Kept in a static because a Qt message handler is a plain function and cannot carry captured
    // state. It outlives a test, so it is cleared before use.
    static QStringList lines;
    return lines;
}

// Stands in for the previous handler and passes nothing on, so messages of other categories are
// dropped while it is installed. The category can be null, and it is compared by content, not by
// pointer.
void keepErrorLines(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "pennant.errors")
        loggedErrors() << message;
}

// A window whose data cannot be read tells so in plain words, in one box
// under the command's caption, whoever opens it; the engine's own report
// (its words and the statement) goes to the error log, never to the box.
TEST_F(CommandEntrances, AFailingOpeningShowsOneBoxUnderTheCommandsCaption)
{
    // With every right granted no refusal can come first, so an error box that appears stems from
    // the opening itself.
    UserRights().LoadFromLevelStr(everyRight());
    const int sport = scalar("select min(ID) from SPORTS").toInt();
    const int compId = competitions::AddDefaultCompetition(conn(), sport, {0, -1, true});
    // The unreadable columns added below fail only when a row is fetched: an empty SEASONS or
    // VOTESYS table would open without an error. These inserts guarantee at least one row in each.
    insertRow(conn(), "CLUBS", {{"CLUB_ID", 9101}, {"NAME", "Entrance Club"}, {"RECSTATUS", 1}});
    insertRow(conn(), "LEAGUE", {{"ID", 9101}, {"NAME", "Entrance League"}, {"RECSTATUS", 1}});
    insertRow(conn(), "SEASONS", {{"SEASON_ID", 9101}, {"SEASONNAME", "Entrance Season"}, {"RECSTATUS", 1}});
    insertRow(conn(), "VOTESYS", {{"ID", 9101}, {"NAME", "Entrance Votes"}, {"NUMBER_OF_VOTES", 3}});
    const auto fromCompetition = [&](const char *hint) { return [&, hint] { pressInCompetition(compId, hint); }; };

    TempDir logs;
    sys::CrashReporter reporter;
    reporter.setFolder(logs.filePath(QStringLiteral("Error Logs")));
    loggedErrors().clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepErrorLines);
    // The guard restores the handler even when an assertion leaves the test early, and it does so
    // before the reporter and its folder are destroyed.
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });

    const QString missing = QStringLiteral("The database lacks a table or column that this version of the program "
                                           "reads; it may belong to another version of the program.");
    const QString arithmetic = QStringLiteral("A value stored in the database cannot be worked out (a division by "
                                              "zero, or a number or text too large for its column).");
    const QString lost = QStringLiteral("The connection to the database was lost.");
    // A second attachment that ends the program's own (as a server's
    // administrator or a shutdown does).
    const auto cutTheConnection = [&] {
        db::Connection other;
        other.open(database.params());
        // Asked through the program's connection, so the number is that of the program's
        // attachment and not of the second one. Deleting its row from MON$ATTACHMENTS makes
        // Firebird end that attachment.
        const QVariant own = scalar("select current_connection from RDB$DATABASE");
        // The qualified name is needed to run this on the second connection; the fixture's own
        // exec() uses the program's.
        pennant::test::exec(other, "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID=?", {own});
    };
    struct Case {
        const char *name;
        std::function<void()> breaking; // what goes wrong from then on
        MainCommand command;
        std::function<void()> open; // empty: the menu
        QString reason;
        QString engineWords; // in the log, never in the box
    };
    // The order matters, because damage done by one case stays for those after it. The two "same"
    // cases break nothing themselves and rely on the column added just before them, and the lost
    // connection comes last because the others need a working one.
    const QList<Case> cases{
        {"clubs without the view of team entrants", [&] { exec("drop view TEAMENTRANTCOMPS"); }, MainCommand::Clubs1Click,
         {}, missing, "TEAMENTRANTCOMPS"},
        {"seasons whose rows cannot be read", [&] { exec("alter table SEASONS add UNREADABLE computed by (1/0)"); },
         MainCommand::SeasonsClick, {}, arithmetic, "divide by zero"},
        {"the same seasons from a league", {}, MainCommand::SeasonsClick,
         [&] {
             organisation::TLeaguesForm league(conn());
             league.OpenFormWith(9101, QStringLiteral("League"));
             league.QuickAddSeasonClick();
             league.reject();
         },
         arithmetic, "divide by zero"},
        {"voting systems whose rows cannot be read", [&] { exec("alter table VOTESYS add UNREADABLE computed by (1/0)"); },
         MainCommand::VotingSystems1Click, {}, arithmetic, "divide by zero"},
        {"the same voting systems from a competition", {}, MainCommand::VotingSystems1Click,
         fromCompetition("Add/Edit Voting Systems"), arithmetic, "divide by zero"},
        {"leagues after the connection was lost", cutTheConnection, MainCommand::Leagues1Click, {}, lost, "shutdown"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty std::function throws when it is called, so cases without damage of their own
        // are skipped here.
        if (c.breaking)
            c.breaking();
        // Cleared after the damage is done, so only what the opening itself shows and logs is
        // counted.
        dialogs.clear();
        loggedErrors().clear();
        // The window's class is of no interest here; the helper is used to run the opening and
        // close any modal window it leaves waiting.
        firstWindowOf(c.open ? c.open : [&] { MainCommands().Run(c.command); });
        QStringList errors;
        // Only boxes with the error icon count towards the single one expected; if the count is
        // wrong, the texts of all boxes are printed.
        for (const auto &q : dialogs.asked())
            if (q.icon == ui::Icon::Error)
                errors << q.text;
        ASSERT_EQ(errors.size(), 1) << texts().join("\n---\n").toStdString();
        // The full text is compared, so engine words anywhere in the box would fail. For the clubs
        // case it has three lines: the caption with the fixed sentence, the text of `missing`, and
        // the pointer to the error log.
        EXPECT_EQ(errors.first(), MainCommandCaption(c.command) +
                                      QStringLiteral(" could not be opened: its data could not be read from the "
                                                     "database.\n") +
                                      c.reason +
                                      QStringLiteral("\nThe database's own report was written to the error log."));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // A window may fill several lists, yet one failed opening must leave one log entry. It
        // starts with the same caption as the box and also holds the engine's words, whatever
        // their case.
        ASSERT_EQ(loggedErrors().size(), 1);
        EXPECT_TRUE(loggedErrors().first().startsWith(MainCommandCaption(c.command))) << loggedErrors().first().toStdString();
        EXPECT_TRUE(loggedErrors().first().contains(c.engineWords, Qt::CaseInsensitive))
            << loggedErrors().first().toStdString();
    }
    // The error log keeps every one of them, dated.
    QFile file(logs.filePath(QStringLiteral("Error Logs/Errors.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Empty parts are skipped so that a line break at the end of the file does not count as an
    // entry. Six cases must then give exactly six lines, which also means that each report stays
    // on one line.
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), cases.size());
    // The first line belongs to the first case, the clubs. The caption is looked for inside the
    // line and not at its start, because entries are dated.
    EXPECT_TRUE(lines.first().contains(QStringLiteral("Clubs: ")));
    EXPECT_TRUE(lines.first().contains(QStringLiteral("TEAMENTRANTCOMPS")));
}

} // namespace
