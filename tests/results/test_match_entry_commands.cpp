// The full match entry window's line-up commands and the commands of its
// match pages, offscreen.
#include "MatchFixture.h"
#include "TestResultWindows.h"
#include "LevelLetters.h"

#include <core/EPYCException.h>
#include <competitions/forms/VenueListForms.h>
#include <core/GlobalState.h>
#include <fixtures/forms/EditFixturesForm.h>
#include <results/forms/GeneralResultsForm.h>
#include <organisation/forms/CodesForms.h>
#include <organisation/forms/TeamsForm.h>
#include <OnModal.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

namespace {

// Drives the match entry form through its buttons, menus and public methods, and checks its data
// sets, its widgets and the database behind them. A test first writes the rows it needs with exec,
// then calls open(), which loads the form, and queues answers in script before any command that
// asks something. Outside windows are replaced by hooks on the form or handled by OnModal while
// they are open. The database, script and the user rights are shared between a test and its form,
// so a change of rights takes effect on a form already open. The derived fixtures put statistics
// columns, a singles match or a team match with games in place before the form exists.
class EntryCommandsTest : public MatchTest
{
protected:
    // The hook is reached through a static function and outlives the form. A test may leave a
    // lambda in it that refers to its own locals, so it is emptied before the next test can call
    // it.
    ~EntryCommandsTest() override
    {
        TGeneralResultsForm::PlayerRolesDialog() = nullptr;
    }
    TestResultWindows windows;
    std::unique_ptr<TGeneralResultsForm> open(int kind = 1)
    {
        // The match and the kind of competitor are set before FormShow, which loads the form from
        // them. The caller owns the form, and destroying it closes its data sets.
        auto form = std::make_unique<TGeneralResultsForm>(conn());
        form->MatchID = Match;
        form->CompetitorKind = kind;
        form->FormShow();
        return form;
    }
    static QStringList players(db::DataSet &d)
    {
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r)
            out << d.value(r, d.fieldIndex("PLAYERID")).toString();
        // Sorted as text, so that a comparison does not depend on the order in which the players
        // were added.
        out.sort();
        return out;
    }
    // Replaces the whole set of rights with one that lacks the given right. The auto parameter
    // takes both the ra and the wk constants. A test that goes on to a permitted call must load
    // the full string of T letters again.
    void withoutRight(auto right) { UserRights().LoadFromLevelStr(test::LevelWithout(right)); }
    // A match of the competition on Date between Team and the third side, with Players in Team's line-up.
    void otherMatch(int id, int team, const QDate &date, const char *played, const QList<int> &lineup)
    {
        // The given team goes into TEAM_2 and the third side into TEAM_1, so a search that looked
        // at the first side only would miss these matches.
        exec("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, MATCH_DATE, PLAYED, RECSTATUS)"
             " values (?, ?, -1, 1, ?, ?, ?, ?, 1)",
             {id, Comp, Third, team, date, played});
        for (int p : lineup)
            exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)", {id, p, team});
    }
    // Searches depth first and compares the exact caption, including any & for the shortcut. An
    // entry is compared before its submenu is entered, so the entry that opens a submenu can be
    // found as well. Returns null when no caption fits.
    static QAction *action(QMenu *menu, const QString &text)
    {
        for (QAction *a : menu->actions()) {
            if (a->text() == text)
                return a;
            if (a->menu())
                if (QAction *inner = action(a->menu(), text))
                    return inner;
        }
        return nullptr;
    }
};

// Player 80103 is only in the three matches that must be passed over, so picking a wrong one shows
// up in the line-up at once. The match taken, 8102, is neither the oldest nor the newest.
TEST_F(EntryCommandsTest, PrevGameCopiesThePlayersOfTheLatestEarlierPlayedMatch)
{
    const QDate today = QDate::currentDate();
    otherMatch(8101, Team1, today.addDays(-21), "T", {80103});          // older
    otherMatch(8102, Team1, today.addDays(-14), "T", {80101, 80102});   // the one taken
    otherMatch(8103, Team1, today.addDays(-7), "F", {80103});           // not played
    otherMatch(8104, Team1, today, "T", {80103});                       // same date as this match
    auto form = open();
    form->pages()->setCurrentIndex(TGeneralResultsForm::Players1Page);
    ASSERT_TRUE(form->lineup(1).isEmpty());
    form->prevGameButton(1)->click();
    EXPECT_EQ(players(form->lineup(1)), QStringList({"80101", "80102"}));
    EXPECT_TRUE(script.asked().isEmpty());
    EXPECT_EQ(form->playersLabel(1)->text(), "Current Match Players :2");

    // Side 2 has no earlier match: a warning, nothing added.
    form->pages()->setCurrentIndex(TGeneralResultsForm::Players2Page);
    form->prevGameButton(2)->click();
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].text, "No previous match could be found in this competition");
    EXPECT_TRUE(form->lineup(2).isEmpty());
}

TEST_F(EntryCommandsTest, RolesOpenForAPlayerButNotForTheSidesOwnRow)
{
    // The competition has to use player positions before the form opens; the code added next is
    // the role that the hook below gives out.
    exec("update COMP set USEPLAYERPOSN='T' where COMP_ID=?", {Comp});
    exec("insert into CODES (UNIQUEID, CODETYPE, NAME, ABBREV, SPORTID, RECSTATUS) values (9602, -30, 'Captain', 'C',"
         " 1, 1)");
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, 80201, ?)", {Match, Team2});
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, 80202, ?)", {Match, Team2});
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, -999, ?)", {Match, Team2});
    QList<QList<int>> calls;
    // Stands in for the roles window: it records what it was called with and writes the role
    // itself, so the form has to read the table again to show it.
    TGeneralResultsForm::PlayerRolesDialog() = [&](QWidget *, int player, int team, int match, int sport) {
        calls << QList<int>{player, team, match, sport};
        // The dialog keeps a role at once.
        exec("insert into GAMEPLAYERROLES (MATCHID, TEAMID, PLAYERID, UNIQUEID) values (?, ?, ?, 9602)",
             {match, team, player});
        return true;
    };
    auto form = open();
    db::DataSet &d = form->lineup(2);
    // The command works on the data set's current row, so locate chooses who it is for. The row
    // with -999 belongs to the side, not to a player, and must not open the window.
    ASSERT_TRUE(d.locate("PLAYERID", -999));
    form->EditLineupPlayerRoles(2);
    EXPECT_TRUE(calls.isEmpty());

    ASSERT_TRUE(d.locate("PLAYERID", 80202));
    std::unique_ptr<QMenu> menu = form->LineupMenu(2);
    QAction *roles = action(menu.get(), "Add/Edit Player Roles");
    ASSERT_TRUE(roles);
    roles->trigger();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0], QList<int>({80202, Team2, Match, 1}));
    // The roles column shows the new role, and the row is still the player's.
    EXPECT_EQ(d.value("PLAYERID").toInt(), 80202);
    QAbstractItemModel *model = form->lineupGrid(2)->model();
    int rolesColumn = -1;
    // The column is found by the field name kept under UserRole, since neither its position nor
    // its caption is fixed here.
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::UserRole).toString().toUpper() == "ROLES")
            rolesColumn = c;
    ASSERT_GE(rolesColumn, 0);
    // recNo counts from 1 and model rows from 0. The cell shows the abbreviation of code 9602,
    // "C", not its name.
    EXPECT_EQ(model->index(d.recNo() - 1, rolesColumn).data().toString(), "C");
}

TEST_F(EntryCommandsTest, RegisterInGameAddsEverySelectedPlayer)
{
    auto form = open();
    form->pages()->setCurrentIndex(TGeneralResultsForm::Players2Page);
    QTableView *grid = form->registeredGrid(2);
    ASSERT_EQ(grid->model()->rowCount(), 3);
    // Rows 0 and 2 are selected and the middle one is left out, so the result shows that the
    // selection is used and not a range or the current row. Select without Clear adds the second
    // row to the first.
    grid->selectionModel()->select(grid->model()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid->selectionModel()->select(grid->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    std::unique_ptr<QMenu> menu = form->RegisteredMenu(2);
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << a->text();
    EXPECT_EQ(captions, QStringList({"&Register in Game", "&De-register from Competition", "Edit Player Details",
                                     "Edit Team Details"}));
    action(menu.get(), "&Register in Game")->trigger();
    EXPECT_EQ(players(form->lineup(2)), QStringList({"80201", "80203"}));
}

TEST_F(EntryCommandsTest, EditTeamDetailsNeedsTheTeamsRightAndReloadsTheRegisteredPlayers)
{
    // The team window opens on the competition's team; a player registered
    // there shows in the registered list once it closes.
    QList<QPair<int, int>> opened;
    // The handler runs while the team window is open and must close it, or the call that opened it
    // would not return. It closes with reject, so the reload may not depend on the window being
    // accepted.
    pennant::test::OnModal<organisation::TTeamsForm> teamWindow([&](organisation::TTeamsForm &team) {
        opened << qMakePair(team.CompID, team.GetTeamID());
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (80204, 'New', 'Player', 1)");
        exec("insert into REGPLAY (REGPLAY_ID, PLAYER_ID, TEAM_ID, COMP_ID, IS_ACTIVE, RECSTATUS) values (80204, 80204,"
             " ?, ?, 'T', 1)",
             {team.GetTeamID(), team.CompID});
        team.reject();
    });
    auto form = open();
    form->pages()->setCurrentIndex(TGeneralResultsForm::Players2Page);
    // Without the teams right the command ends in an error box and the window stays shut, which
    // the empty opened list shows.
    withoutRight(raTeams);
    form->EditTeamDetails(2);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].icon, ui::Icon::Error);

    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    // The temporary menu lives until the end of this statement, so its action is still valid while
    // trigger runs.
    action(form->RegisteredMenu(2).get(), "Edit Team Details")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], qMakePair(int(Comp), int(Team2)));
    // Three players were registered for side 2, and the one added in the window makes four.
    EXPECT_EQ(form->registeredPlayers(2).recordCount(), 4);
}

TEST_F(EntryCommandsTest, MaximiseAndRestoreTheLineup)
{
    auto form = open();
    QWidget *page = form->pages()->widget(TGeneralResultsForm::Players1Page);
    // The form is never shown here, so isVisible would be false throughout. isVisibleTo asks
    // whether the grid would show if its page did.
    auto visible = [&] { return form->registeredGrid(1)->isVisibleTo(page); };
    ASSERT_TRUE(visible());
    form->RestoreLineup(1);  // never maximised: nothing changes
    EXPECT_TRUE(visible());
    EXPECT_FALSE(form->lineupMaximised(1));

    std::unique_ptr<QMenu> menu = form->LineupMenu(1);
    action(menu.get(), "Maximise")->trigger();
    EXPECT_TRUE(form->lineupMaximised(1));
    EXPECT_FALSE(visible());
    EXPECT_TRUE(form->lineupGrid(1)->isVisibleTo(page));
    // Maximising is kept for each side by itself: side 2 still has its registered players.
    EXPECT_TRUE(form->registeredGrid(2)->isVisibleTo(form->pages()->widget(TGeneralResultsForm::Players2Page)));
    action(menu.get(), "Restore")->trigger();
    EXPECT_FALSE(form->lineupMaximised(1));
    EXPECT_TRUE(visible());
}

// Adds two statistics columns and three players a side, before a test opens the form. The playing
// numbers are picked so that sorting them as plain text gives a different order from sorting them
// as numbers.
class LineupColumnsTest : public EntryCommandsTest
{
protected:
    LineupColumnsTest()
    {
        exec("insert into STATCODES (UNIQUEID, SPORTID, CODETYPE, CODEID, NAME, ABBREV, STATID, EVALUATION)"
             " values (9500, 1, -4, 0, 'Playing Number', 'Play No', 0, 'N')");
        exec("insert into STATCODES (UNIQUEID, SPORTID, CODETYPE, CODEID, NAME, ABBREV, STATID, EVALUATION)"
             " values (9501, 1, -4, 1, 'Kicks Taken', 'K', 1, 'S')");
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, CODEID, UNIQUEID, DISPLAYORDER, CALC) values (?, -4, 0, 9500,"
             " 0, 'F')",
             {Comp});
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, CODEID, UNIQUEID, DISPLAYORDER, CALC) values (?, -4, 1, 9501,"
             " 1, 'F')",
             {Comp});
        // As plain text "10" comes before "2", and the third player has no number at all. In side
        // 1, 80101 gets 10, 80102 gets 2 and 80103 gets none.
        const QVariant numbers[3] = {QString("10"), QString("2"), QVariant()};
        for (int i = 0; i < 3; ++i) {
            exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (?, ?, ?, ?)",
                 {Match, 80101 + i, Team1, numbers[i]});
            exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, PLAYNO) values (?, ?, ?, ?)",
                 {Match, 80201 + i, Team2, numbers[i]});
        }
    }
    // The players as the grid shows them, top to bottom.
    static QStringList shown(TGeneralResultsForm &f, int side)
    {
        QStringList out;
        db::DataSet &d = f.lineup(side);
        // The sort changes the order of display only: shownLineupOrder yields data set row
        // numbers, which are then looked up one by one.
        for (int row : f.shownLineupOrder(side))
            out << d.value(row, d.fieldIndex("PLAYERID")).toString();
        return out;
    }
};

TEST_F(LineupColumnsTest, PlayNoHeaderSortsUpDownUp)
{
    auto form = open();
    QTableView *grid = form->lineupGrid(1);
    auto *model = grid->model();
    int playNo = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal, Qt::UserRole).toString().toUpper() == "PLAYNO")
            playNo = c;
    ASSERT_GE(playNo, 0);
    EXPECT_EQ(model->headerData(playNo, Qt::Horizontal).toString(), "Play No");
    const QStringList unsorted = shown(*form, 1);
    // The sort value is 0 before any click, then 1 for ascending and 2 for descending. A third
    // click goes back to 1, not to the unsorted state.
    struct Step
    {
        int sort;
        QStringList order;
        Qt::SortOrder mark;
    } steps[] = {{1, {"80103", "80102", "80101"}, Qt::AscendingOrder},   // empty, "2", "10" as "00", "02", "10"
                 {2, {"80101", "80102", "80103"}, Qt::DescendingOrder},
                 {1, {"80103", "80102", "80101"}, Qt::AscendingOrder}};
    for (const Step &s : steps) {
        // The header's signal is emitted directly, which runs the form's handler as a click would,
        // without needing a visible window.
        emit grid->horizontalHeader()->sectionClicked(playNo);
        EXPECT_EQ(form->playNoSort(1), s.sort);
        EXPECT_EQ(shown(*form, 1), s.order);
        EXPECT_TRUE(grid->horizontalHeader()->isSortIndicatorShown());
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), playNo);
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorOrder(), s.mark);
    }
    // Another header leaves the sort and its mark as they are; side 2 was never sorted.
    emit grid->horizontalHeader()->sectionClicked(playNo + 1);
    EXPECT_EQ(form->playNoSort(1), 1);
    EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), playNo);
    EXPECT_EQ(form->playNoSort(2), 0);
    EXPECT_EQ(shown(*form, 2).size(), 3);
    Q_UNUSED(unsorted);
}

TEST_F(LineupColumnsTest, EditingLabelFollowsTheCurrentPlayer)
{
    auto form = open();
    EXPECT_TRUE(form->editingLabel(1)->text().startsWith("Editing :"));
    QTableView *grid = form->lineupGrid(1);
    db::DataSet &d = form->lineup(1);
    // Moving the grid's current cell must move the data set too, with grid row 0 being record 1.
    // The label is compared for each player, so a label that lags one row behind would fail.
    for (int row = 0; row < d.recordCount(); ++row) {
        grid->setCurrentIndex(grid->model()->index(row, 0));
        EXPECT_EQ(d.recNo(), row + 1);
        EXPECT_EQ(form->editingLabel(1)->text(), "Editing : " + d.value(row, d.fieldIndex("PLAYER")).toString());
    }
    // The commands act on the row the grid shows as current.
    grid->setCurrentIndex(grid->model()->index(1, 0));
    const QString name = d.value(1, d.fieldIndex("PLAYER")).toString();
    // The answer is queued first because the question comes up inside RemoveFromGame. The text of
    // the question must name the player on the grid's current row, here the second one.
    script.answer(ui::Button::Yes, "delete");
    form->RemoveFromGame(1);
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_TRUE(script.asked()[0].text.contains(name));
}

TEST_F(LineupColumnsTest, HeaderHintsNameTheStatisticAndHideAfterTheirTime)
{
    auto form = open();
    QTableView *grid = form->lineupGrid(1);
    QHeaderView *head = grid->horizontalHeader();
    head->resize(800, 30);
    auto *model = grid->model();
    int kicks = -1, player = -1;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString f = model->headerData(c, Qt::Horizontal, Qt::UserRole).toString().toUpper();
        // Keeps the value found so far when the name differs, so one pass finds both columns and
        // -1 remains if a column is missing.
        kicks = f == "STAT1" ? c : kicks;
        player = f == "PLAYER" ? c : player;
    }
    ASSERT_GE(kicks, 0);
    // A point two pixels inside the left edge of the column's header, so that it falls into that
    // column and not its neighbour.
    const auto at = [&](int column) { return QPoint(head->sectionViewportPosition(column) + 2, 5); };
    form->HeaderMouseMove(grid, at(kicks), QPoint());
    EXPECT_EQ(form->headerHint(), "Kicks Taken");  // the full name, not "K"
    EXPECT_TRUE(form->hintTimer()->isActive());
    EXPECT_EQ(form->hintTimer()->interval(), 1000);
    form->HeaderMouseMove(grid, at(player), QPoint());
    EXPECT_EQ(form->headerHint(), "Player");  // no full name: the caption
    // Called directly rather than waiting for the 1000 ms of the timer. It must also stop the
    // timer, which is checked below.
    form->HideHeaderHint();  // the timer's work
    EXPECT_EQ(form->headerHint(), "");
    EXPECT_FALSE(form->hintTimer()->isActive());
    // Hiding has to forget which header was hinted; otherwise a move over the same header would
    // count as no change and show nothing.
    form->HeaderMouseMove(grid, at(player), QPoint());  // the same header again once hidden
    EXPECT_EQ(form->headerHint(), "Player");
    form->HeaderMouseMove(grid, QPoint(-50, 5), QPoint());  // off the headers
    EXPECT_EQ(form->headerHint(), "");

    // Side 1's first statistic names itself in its cells.
    EXPECT_EQ(model->index(0, kicks).data(Qt::ToolTipRole).toString(), "Kicks Taken");
    // The same column in side 2 carries no tooltip, so the hint in the cells belongs to side 1
    // here.
    EXPECT_TRUE(form->lineupGrid(2)->model()->index(0, kicks).data(Qt::ToolTipRole).toString().isEmpty());
}

TEST_F(LineupColumnsTest, ClosingTheWindowSendsNoHeaderEventsBackIntoIt)
{
    // While a grid is destroyed its viewports still get events (leave, hide):
    // by then no hint filter may call back into the window being destroyed.
    auto form = open();
    // Starts at -1 so that the expected 0 also proves that the handler ran during destruction.
    int reached = -1;
    QTableView *grid = form->lineupGrid(1);
    QObject::connect(grid->viewport(), &QObject::destroyed, [&reached, grid] {
        // Direct children only: the grid is half taken apart by now.
        reached = int(grid->findChildren<QObject *>(QStringLiteral("headerHintFilter"), Qt::FindDirectChildrenOnly).size());
    });
    // One filter exists while the window is open, so finding none later means it was removed and
    // not that it was never there.
    EXPECT_EQ(grid->findChildren<QObject *>(QStringLiteral("headerHintFilter")).size(), 1);
    form.reset();
    EXPECT_EQ(reached, 0);
}

TEST_F(EntryCommandsTest, LineupExportOffersItsItemsAndNamesTheSidesTeam)
{
    auto form = open();
    EXPECT_EQ(form->LineupExportName(1), "Players for Side 801");
    EXPECT_EQ(form->LineupExportName(2), "Players for Side 802");
    std::unique_ptr<QMenu> menu = form->LineupMenu(2);
    QAction *exportTo = action(menu.get(), "Export to..");
    ASSERT_TRUE(exportTo && exportTo->menu());
    QStringList items;
    for (QAction *a : exportTo->menu()->actions())
        items << a->text();
    EXPECT_EQ(items, QStringList({"Excel Spreadsheet", "HTML web page", "CSV File"}));
    EXPECT_TRUE(action(menu.get(), "Clipboard"));

    // Side 2's line-up written as comma-separated text under its team's name.
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, 80202, ?)", {Match, Team2});
    // The old menu is let go before the form it was made for is replaced. The form is opened again
    // so that it loads the player just inserted.
    menu.reset();
    form = open();
    menu = form->LineupMenu(2);
    QTemporaryDir dir;
    // The export folder is global. The old value is put back before the ASSERT checks, since a
    // failing ASSERT leaves the test at once and would leave the temporary folder set for later
    // tests.
    const QString previousFolder = std::exchange(Globals().ExportFolder, dir.path());
    const QString file = QDir(dir.path()).filePath("side2.csv");
    // The first answer types the file name and the second says No to the question that follows the
    // export. Both are asked while the action runs.
    script.answerText(file);
    script.answer(ui::Button::No, "exported");
    action(menu.get(), "CSV File")->trigger();
    Globals().ExportFolder = previousFolder;
    EXPECT_EQ(script.pending(), 0);
    ASSERT_FALSE(script.asked().isEmpty());
    // The name offered is built from the export folder and the side's export name. The file is
    // written under the typed name instead, as reading side2.csv shows.
    EXPECT_EQ(script.asked()[0].initial, QDir(dir.path()).filePath("Players for Side 802.txt"));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains("Sur80202, First80202")) << text.toStdString();
}

// ------------------------------------------------------------------ match page commands

TEST_F(EntryCommandsTest, VenueButtonNeedsTheVenuesRightAndReloadsTheListEvenAfterAFailure)
{
    int opened = 0;
    exec("update GROUNDS set NAME='Park Oval' where GROUND_ID=?", {Venue});
    auto form = open();
    // Each call adds a venue under a new number. The second one throws after its insert, so a
    // reload after the failure can be told from no reload by the count.
    form->OpenVenueAdministration = [&] {
        ++opened;
        exec("insert into GROUNDS (GROUND_ID, NAME, RECSTATUS) values (?, ?, 1)",
             {Venue + opened, QString("Ground %1").arg(opened)});
        if (opened == 2)
            throw EPYCException("the venue window failed");
    };
    const int venues = form->venues().recordCount();
    auto *button = form->findChild<QPushButton *>("btnQuickAddVenues");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(), "Edit/Add Venues");

    withoutRight(raGrounds);
    // This row is added without the form knowing. Had the refused click reloaded the list, the
    // count would have gone up by one.
    exec("insert into GROUNDS (GROUND_ID, NAME, RECSTATUS) values (99, 'Elsewhere', 1)");
    button->click();
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].icon, ui::Icon::Error);
    EXPECT_EQ(form->venues().recordCount(), venues);  // not reloaded

    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    form->QuickAddVenues();
    EXPECT_EQ(opened, 1);
    // Two more than at the start: Elsewhere, which the list had not yet picked up, and Ground 1
    // from the window.
    EXPECT_EQ(form->venues().recordCount(), venues + 2);
    // The venue box offers the new venue and still shows the match's own.
    QComboBox *box = nullptr;
    // The venue box is recognised by its contents, as the one that offers the new venue. If the
    // list had not reached the box, none would be found and the ASSERT below would fail.
    for (QComboBox *c : form->pages()->widget(TGeneralResultsForm::MatchPage)->findChildren<QComboBox *>())
        if (c->findText("Ground 1") >= 0)
            box = c;
    ASSERT_TRUE(box);
    EXPECT_EQ(box->currentText(), "Park Oval");
    form->QuickAddVenues();  // fails inside: still reloaded
    EXPECT_EQ(opened, 2);
    // The second call added its venue before throwing, so the count rises once more although the
    // window failed.
    EXPECT_EQ(form->venues().recordCount(), venues + 3);
    EXPECT_TRUE(script.asked().last().text.contains("the venue window failed"));
}

TEST_F(EntryCommandsTest, VenueAndTemplateButtonsOpenTheAdministrationWindowsThemselves)
{
    // No hook is set in this test, so the buttons open the real windows and OnModal acts inside
    // them. The full rights keep either click from being refused.
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    exec("update COMP set SPORT_ID=13, SETSPERMATCH=3, WINNINGSCORE=11 where COMP_ID=?", {Comp});
    auto form = open();
    const int venues = form->venues().recordCount();
    // Closed with reject after its insert; the list must be reloaded whatever result the window
    // gives.
    test::OnModal<competitions::TEditGroundForm> venueWindow([&](competitions::TEditGroundForm &window) {
        exec("insert into GROUNDS (GROUND_ID, NAME, RECSTATUS) values (?, 'Ground 1', 1)", {Venue + 1});
        window.reject();
    });
    form->findChild<QPushButton *>("btnQuickAddVenues")->click();
    EXPECT_EQ(venueWindow.count, 1);
    EXPECT_EQ(form->venues().recordCount(), venues + 1);

    const int templates = form->gameTemplates().recordCount();
    QList<int> views;
    // Records which view the window was opened on, then adds a template so that the reload can be
    // seen in the count.
    test::OnModal<TEditFixturesForm> templateWindow([&](TEditFixturesForm &window) {
        views << window.ViewIndex;
        exec("insert into FIXTURES (FIXTUREID, NAME, COMPETITORNUMBER, COMPSTYLE, METHOD) values (9701, 'Fours', 4,"
             " 3, '1 1V1')");
        window.reject();
    });
    form->findChild<QPushButton *>("EditTemplatesButton")->click();
    EXPECT_EQ(views, QList<int>{3});  // the game fixtures
    EXPECT_EQ(form->gameTemplates().recordCount(), templates + 1);
    EXPECT_TRUE(script.asked().isEmpty());
}

TEST_F(EntryCommandsTest, MatchDescriptorAndTemplateButtonsReloadTheirLists)
{
    // The window must come up for code type -20, the kind the match type list is filled from, as
    // the count after the insert shows.
    pennant::test::OnModal<organisation::TEditCodesForm> codeList([&](organisation::TEditCodesForm &list) {
        EXPECT_EQ(list.CodeType, -20);
        exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (9901, -20, 'Grand Final', 1)");
        list.reject();
    });
    int templatesShown = 0;
    exec("update COMP set SPORT_ID=13, SETSPERMATCH=3, WINNINGSCORE=11 where COMP_ID=?", {Comp});
    auto form = open();
    // Replaces the template window. The counter tells a refused call from one that opened it.
    form->OpenFixtureTemplates = [&] {
        ++templatesShown;
        exec("insert into FIXTURES (FIXTUREID, NAME, COMPETITORNUMBER, COMPSTYLE, METHOD) values (9701, 'Fours', 4,"
             " 3, '1 1V1')");
    };
    const int types = form->matchTypes().recordCount();
    form->findChild<QPushButton *>("btnQuickAddMatchTypes")->click();
    EXPECT_EQ(form->matchTypes().recordCount(), types + 1);

    const int templates = form->gameTemplates().recordCount();
    // Without the add right a direct call to the command is refused as well, so the check does not
    // sit in the button alone.
    withoutRight(wkAdd);
    form->QuickEditTemplates();
    EXPECT_EQ(templatesShown, 0);
    ASSERT_EQ(script.asked().size(), 1);
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    form->findChild<QPushButton *>("EditTemplatesButton")->click();
    EXPECT_EQ(templatesShown, 1);
    EXPECT_EQ(form->gameTemplates().recordCount(), templates + 1);
}

TEST_F(EntryCommandsTest, SetsSpinEditDecidesTheSetsToWinAndTheSetColumns)
{
    exec("update COMP set SPORT_ID=13, SETSPERMATCH=3, WINNINGSCORE=11 where COMP_ID=?", {Comp});
    auto form = open();
    // The competition's three sets give two to win, already before the page with the spin box has
    // been shown.
    EXPECT_EQ(form->SetsToWin, 2);
    form->pages()->setCurrentIndex(TGeneralResultsForm::IndividualPage);
    QSpinBox *sets = form->setsSpin();
    ASSERT_TRUE(sets);
    EXPECT_EQ(sets->value(), 3);
    EXPECT_EQ(form->winningScoreSpin()->value(), 11);
    const struct
    {
        // The values go down from 5 to 1 and then up to 9, so columns have to be hidden and also
        // shown again.
        int sets, toWin;
    } cases[] = {{5, 3}, {4, 2}, {1, 1}, {9, 5}};
    for (const auto &c : cases) {
        sets->setValue(c.sets);
        EXPECT_EQ(form->SetsToWin, c.toWin) << c.sets;
        int shown = 0;
        // Columns 2 to 10 are the nine set columns, and as many of them must be visible as there
        // are sets.
        for (int col = 2; col <= 10; ++col)
            shown += form->gamesGrid()->isColumnHidden(col) ? 0 : 1;
        EXPECT_EQ(shown, c.sets);
        // A second run of columns starts at 13 and follows the same number: with 5 sets its last
        // one in use is 13 + 5 - 1 = 17, with 1 set it is 13 itself.
        EXPECT_EQ(form->gamesGrid()->isColumnHidden(13 + c.sets - 1), false);
    }
    // Showing the page again takes the competition's settings.
    form->pages()->setCurrentIndex(TGeneralResultsForm::MatchPage);
    form->pages()->setCurrentIndex(TGeneralResultsForm::IndividualPage);
    EXPECT_EQ(sets->value(), 3);
    EXPECT_EQ(form->SetsToWin, 2);
    // Reloading the form (to edit the game again) takes them at once, without
    // the page being shown again.
    sets->setValue(5);
    exec("update COMP set SETSPERMATCH=1, WINNINGSCORE=21 where COMP_ID=?", {Comp});
    form->FormShow();
    EXPECT_EQ(sets->value(), 1);
    EXPECT_EQ(form->winningScoreSpin()->value(), 21);
    EXPECT_EQ(form->SetsToWin, 1);
}

TEST_F(EntryCommandsTest, GamesGridTakesDigitsOnly)
{
    exec("update COMP set SPORT_ID=13, SETSPERMATCH=3, WINNINGSCORE=11 where COMP_ID=?", {Comp});
    exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P3T1, P1T2, P2T2, P3T2, MATCHSTATUS)"
         " values (?, 1, 'S', 80101, -1, -1, 80201, -1, -1, 'N')",
         {Match});
    auto form = open();
    // This test does show the form, since typing into a cell needs a visible grid that can take
    // the focus.
    form->show();
    form->pages()->setCurrentIndex(TGeneralResultsForm::IndividualPage);
    QTableView *grid = form->gamesGrid();
    // Column 2 is the first set's column, so the keys go to a cell that can be edited.
    grid->setCurrentIndex(grid->model()->index(0, 2));
    grid->setFocus();
    const struct
    {
        // The digit has to come last: it opens an editor that stays open, and after it the check
        // for no editor would fail for the other keys.
        Qt::Key key;
        const char *text;
        bool edits;
    } cases[] = {{Qt::Key_A, "a", false}, {Qt::Key_Minus, "-", false}, {Qt::Key_Period, ".", false},
                 {Qt::Key_7, "7", true}};
    for (const auto &c : cases) {
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text));
        QApplication::sendEvent(grid, &press);
        // For a cell being edited indexWidget returns its editor, so a null result means that the
        // key did not start editing.
        EXPECT_EQ(grid->indexWidget(grid->currentIndex()) != nullptr, c.edits) << c.text;
    }
    // Inside the editor too.
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    // If the grid reports no editor for the cell, the widget with the focus is taken.
    if (!editor)
        editor = QApplication::focusWidget();
    ASSERT_TRUE(editor);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(editor, &letter);
    QKeyEvent digit(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
    QApplication::sendEvent(editor, &digit);
    // The 7 that opened the editor is kept as its first character, the x is dropped and the 1 is
    // added behind it.
    EXPECT_EQ(editor->property("text").toString(), "71");
    // The 71 still in its editor is named before it is lost; the match is
    // not played: closing then asks whether to undo it.
    script.answer(ui::Button::No, "the individual games").answer(ui::Button::No, "undo this match now");
    form->close();
    EXPECT_EQ(script.pending(), 0);
}

// Sets up a singles competition in which the two sides of the match are players, with one decided
// game scored 11 to 4 and a second game not yet played. Recreating has to turn these two games
// into one fresh game, so the effect can be seen in both the count and the score.
class RecreateTest : public EntryCommandsTest
{
protected:
    // A player's number is the team's number times 100 plus a running number: team 801 gives
    // 80101. These are players the fixture already has.
    static constexpr int A = Team1 * 100 + 1, B = Team2 * 100 + 1;
    RecreateTest()
    {
        exec("update COMP set SPORT_ID=13, COMPETITORTYPE=2, SINGLESORDOUBLES='S', SETSPERMATCH=3, WINNINGSCORE=11"
             " where COMP_ID=?",
             {Comp});
        exec("update MATCHES set TEAM_1=?, TEAM_2=? where MATCH_ID=?", {A, B, Match});
        exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P3T1, P1T2, P2T2, P3T2, S1T1, S1T2,"
             " MATCHSTATUS) values (?, 1, 'S', ?, -1, -1, ?, -1, -1, 11, 4, 'D')",
             {Match, A, B});
        exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P3T1, P1T2, P2T2, P3T2, MATCHSTATUS)"
             " values (?, 2, 'S', ?, -1, -1, ?, -1, -1, 'N')",
             {Match, A, B});
    }
    QString games()
    {
        // One text for all games, such as 1:80101-80201:11:D for the decided one. The coalesce is
        // needed because joining a null score would make the whole entry null, and list leaves
        // nulls out. The inner query puts the games in order.
        return scalar("select list(GAMENO||':'||P1T1||'-'||P1T2||':'||coalesce(S1T1,'')||':'||MATCHSTATUS) from"
                      " (select * from MATCHSCORES where MATCHID=? order by GAMENO)",
                      {Match})
            .toString();
    }
    QString gamePlayers()
    {
        // Gives player/team pairs in player order. With no rows list yields null, which becomes an
        // empty string here.
        return scalar("select list(PLAYERID||'/'||TEAMID) from (select * from GAMEPLAYERS where MATCHID=? order by"
                      " PLAYERID)",
                      {Match})
            .toString();
    }
};

TEST_F(RecreateTest, RecreateRebuildsTheGamesAndPlayersAsOneAction)
{
    // Kind 2 opens the form for competitors that are players, and it then has to choose the entry
    // of a single game by itself.
    auto form = open(2);
    ASSERT_TRUE(form->SingleGameEntry);
    // The match page is not shown: the individual matches page has the venue, its button, date and time.
    ASSERT_TRUE(form->matchInfoGroup());
    EXPECT_FALSE(form->matchInfoGroup()->isHidden());
    int venueWindows = 0;
    form->OpenVenueAdministration = [&] {
        ++venueWindows;
        exec("insert into GROUNDS (GROUND_ID, NAME, RECSTATUS) values (98, 'Court 9', 1)");
    };
    const int venues = form->venues().recordCount();
    // The button is looked up inside the group on this page, so it is this page's own button that
    // must open the venue window and reload the list.
    form->matchInfoGroup()->findChild<QPushButton *>("btnQuickAddVenues")->click();
    EXPECT_EQ(venueWindows, 1);
    EXPECT_EQ(form->venues().recordCount(), venues + 1);
    ASSERT_TRUE(form->recreateButton());
    EXPECT_FALSE(form->recreateButton()->isHidden());
    const QString before = games();
    ASSERT_EQ(form->games().recordCount(), 2);

    // Without the delete right, or answered No: nothing changes.
    withoutRight(wkDelete);
    // The first refusal comes from the missing right, before any question; the second, below,
    // comes from the answer No.
    form->recreateButton()->click();
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].icon, ui::Icon::Error);
    UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    script.answer(ui::Button::No, "recreate this match");
    form->RecreateMatch();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(games(), before);

    // A failure on the way keeps what was there.
    exec("create exception E_REFUSED 'refused by the database'");
    // Refuses the insert of players, a step in the middle of the work. The games being as before
    // shows that their removal was taken back too.
    exec("create trigger T_NO_PLAYERS for GAMEPLAYERS before insert as begin exception E_REFUSED; end");
    script.answer(ui::Button::Yes, "recreate this match");
    form->RecreateMatch();
    EXPECT_TRUE(script.asked().last().text.contains("refused by the database"));
    EXPECT_EQ(games(), before);
    EXPECT_EQ(gamePlayers(), "");
    // The form's own list must still show both games after the failure, not only the table.
    EXPECT_EQ(form->games().recordCount(), 2);

    // The same form is used for the next attempt, so a failed one must leave it able to try again.
    exec("drop trigger T_NO_PLAYERS");
    script.answer(ui::Button::Yes, "recreate this match");
    form->RecreateMatch();
    EXPECT_EQ(script.pending(), 0);
    // One game numbered 1, with no score and status N, in place of the two. The empty part between
    // the colons is the missing score.
    EXPECT_EQ(games(), QString("1:%1-%2::N").arg(A).arg(B));
    // Both players are entered under team -99 and not under a team of their own, since they are
    // themselves the two sides.
    EXPECT_EQ(gamePlayers(), QString("%1/-99,%2/-99").arg(A).arg(B));
    EXPECT_EQ(form->games().recordCount(), 1);  // the grid shows the new game
}

} // namespace

// Full match entry of a team competition with games: the games, the line-ups,
// the statistics rolled up from the games and the match are one action. When
// a later step fails (the ladder points refused, the match row locked by
// another workstation), every table is as it was and the window stays open
// with the message and what was typed.
class GamesSaveTest : public EntryCommandsTest
{
protected:
    static constexpr int A = Team1 * 100 + 1, B = Team2 * 100 + 1;
    // Runs before a test opens the form: one player a side in the line-up, and one unplayed game
    // between them for the test to fill in.
    GamesSaveTest()
    {
        exec("update COMP set SPORT_ID=13, SETSPERMATCH=3, WINNINGSCORE=11 where COMP_ID=?", {Comp});
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)", {Match, A, Team1});
        exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (?, ?, ?)", {Match, B, Team2});
        exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, P1T1, P2T1, P3T1, P1T2, P2T2, P3T2, MATCHSTATUS)"
             " values (?, 1, 'S', ?, -1, -1, ?, -1, -1, 'N')",
             {Match, A, B});
    }
    QStringList tables()
    {
        // Adds the rows of the games to those of snapshot(), so that one comparison covers both.
        // The reading transaction is new for each call and sees committed rows only, so work that
        // was rolled back does not show.
        QStringList rows = snapshot();
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select * from MATCHSCORES order by MATCHID, GAMENO");
        for (q.open(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << q.asString(i);
            rows << cells.join('|');
        }
        return rows;
    }
    // The single game typed as won 11-4 11-3 and decided.
    static void typeTheWin(TGeneralResultsForm &form)
    {
        db::DataSet &g = form.games();
        // Two sets won out of three decide the game, so the values typed are complete and the save
        // is not held back by them.
        g.edit();
        g.setValue("S1T1", 11);
        g.setValue("S1T2", 4);
        g.setValue("S2T1", 11);
        g.setValue("S2T2", 3);
        g.setValue("MATCHSTATUS", "D");
        g.post();
        // The values go straight into the data set and not through the grid, so the form is told
        // here that the games have changed.
        form.IndividualMatchesModified = true;
    }
};

TEST_F(GamesSaveTest, AFailingLastStepKeepsGamesLineupsAndStatisticsUnwritten)
{
    struct Case
    {
        const char *name;
        bool lockTheMatch;  // else the ladder points step refuses
        const char *message;
    } cases[] = {
        {"the ladder points refused", false, "ladder points refused"},
        {"the match row locked elsewhere", true, "Another user has changed or deleted this record"},
    };
    // Puts in place the trigger that the next statements switch off and on, so the two cases can
    // share it.
    breakLadderStep();
    exec("alter trigger T_NO_LADDER inactive");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only one cause of failure is active in a case, so the message expected can be traced to
        // it.
        exec(c.lockTheMatch ? "alter trigger T_NO_LADDER inactive" : "alter trigger T_NO_LADDER active");
        const QStringList before = tables();
        auto form = open();
        ASSERT_TRUE(form->pageVisible(TGeneralResultsForm::IndividualPage));
        ASSERT_EQ(form->games().recordCount(), 1);
        typeTheWin(*form);
        // Another workstation holds the match row.
        db::Transaction other(conn(), db::TransactionOptions{});
        if (c.lockTheMatch) {
            // The update is left uncommitted, which keeps the row locked while Save tries to write
            // the same match.
            db::Query q(other, "update MATCHES set ATTENDANCE=1 where MATCH_ID=?");
            q.setParams({Match});
            q.execute();
        }
        // Clears what was asked while the form opened, so that the last question below comes from
        // Save.
        script.clear();
        EXPECT_FALSE(form->Save());
        // Frees the row and drops the ATTENDANCE change with it, so the comparison that follows
        // sees only what Save may have left behind.
        if (other.isActive())
            other.rollback();
        // The result must not be the one of a finished entry, or the window would count as done
        // although nothing was written.
        EXPECT_NE(form->result(), TGeneralResultsForm::mrOk);
        ASSERT_FALSE(script.asked().isEmpty());
        EXPECT_TRUE(script.asked().last().text.contains(c.message, Qt::CaseInsensitive))
            << script.asked().last().text.toStdString();
        EXPECT_EQ(tables(), before);
        // What was typed is still there for another try.
        EXPECT_EQ(form->games().value(0, form->games().fieldIndex("S2T2")).toInt(), 3);
    }
}

// The games' roll-up refused at one of its steps: the box names that step,
// and nothing of the save is written.
TEST_F(GamesSaveTest, ARefusedRollUpStepIsNamedInTheBox)
{
    exec("create exception E_NO_ROLLUP 'roll-up refused'");
    // Each table is refused on update, and the text beside it is the name of the step that writes
    // it, as the error box must give it.
    struct Case
    {
        const char *table;
        const char *where;
    } cases[] = {
        {"GAMEPLAYERS", "updating game player data"},
        {"TEAMSTAT", "updating team stats"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        exec(QString("create trigger T_NO_ROLLUP for %1 before update as begin exception E_NO_ROLLUP; end")
                 .arg(c.table));
        // Taken after the trigger is created and before the form opens, so the comparison covers
        // the opening as well as the save.
        const QStringList before = tables();
        auto form = open();
        ASSERT_EQ(form->games().recordCount(), 1);
        typeTheWin(*form);
        script.clear();
        EXPECT_FALSE(form->Save());
        QStringList boxes;
        // Save may ask other things too, so only the error boxes are gathered. Exactly one is
        // expected: the failure must not be reported again further out.
        for (const ui::Question &q : script.asked())
            if (q.text.startsWith("An error has occurred"))
                boxes << q.text;
        ASSERT_EQ(boxes.size(), 1) << boxes.join(" / ").toStdString();
        EXPECT_TRUE(boxes.first().startsWith(QString("An error has occurred in %1. The error message was\n").arg(c.where)))
            << boxes.first().toStdString();
        EXPECT_TRUE(boxes.first().contains("roll-up refused"));
        EXPECT_EQ(tables(), before);
        // The form goes before the trigger is dropped, so that none of its data sets is open on
        // the table while its definition changes. The next case then creates its trigger under the
        // same name.
        form.reset();
        exec("drop trigger T_NO_ROLLUP");
    }
}
