// The statistics windows offscreen: the player and team views over rows of a
// real rebuild, the leaders filter chosen from a column, the pop-up menu.
#include "TestLadderWindows.h"
#include "StatsFixture.h"
#include "OnModal.h"

#include "core/UserRights.h"
#include "core/GlobalState.h"
#include "ladders/StatProfiles.h"
#include "platform/ui/FieldBindings.h"
#include "ladders/forms/StatsProfileForms.h"
#include "ladders/forms/CareerStatsForms.h"
#include "ladders/forms/RoundStatsForms.h"
#include "ladders/forms/ViewStatsForm.h"
#include "shell/forms/FormCommon.h"
#include "reports/forms/ShowInfo.h"
#include "ladders/StatsViewActions.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "fixtures/GameTexts.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QSet>
#include <QTemporaryDir>

#include <QComboBox>

#include <QItemSelectionModel>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

namespace pennant::testing {
namespace {

// Drives the statistics windows offscreen and checks what they show and what they write. SetUp
// makes a small league of two matches and four players and runs a rebuild, so the forms read rows
// that a rebuild stored. Tests open a form, call its button handlers directly and read captions,
// counts and tables; dialogs are answered from a queue filled beforehand, and some child windows
// are taken over by callbacks. The rights are shared by the whole process, so TearDown clears them
// again.
class StatsFormsTest : public StatsTest
{
protected:
    void SetUp() override
    {
        UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
        const QStringList names{"Ann", "Bo", "Cy", "Di"};
        for (int i = 0; i < names.size(); ++i) {
            member(501 + i, names[i], "Player" + QString::number(i + 1));
            exec("update or insert into PLAYERDETAILS (PLAYER_ID) values (?) matching (PLAYER_ID)", {501 + i});
        }
        addComp(1, 1, 3);
        exec("update COMP set NAME='Winter League' where COMP_ID=1");
        addTeam(1, 1);
        addTeam(1, 2);
        const int m1 = addMatch(1, 1, 1, 2, 10, 5);
        const int m2 = addMatch(1, 2, 2, 1, 4, 6);
        // The totals of statistic 1 that the tests rely on: 501 has 4 + 5 = 9 over two matches,
        // 502 and 503 have 7 each, and 504 has 1. The two sevens are the tie that the leaders test
        // needs.
        line(m1, 501, 1, {{1, 4}});
        line(m2, 501, 1, {{1, 5}});
        line(m1, 502, 1, {{1, 7}});
        line(m1, 503, 2, {{1, 7}});
        line(m2, 504, 2, {{1, 1}});
        activeStat(1, 1, 95001, 1, "Select Sum(Stat1) from LineupTemp");
        activeStat(1, 1, 95025, 25, "Select first 1 'x' from LineupTemp");
        exec("update STATCODES set ABBREV='GL', DATATYPE='N', FIELDSIZE=1 where UNIQUEID=95001");
        exec("update STATCODES set ABBREV='TX', DATATYPE='A', FIELDSIZE=5 where UNIQUEID=95025");
        // SORTDIR 1 sorts downwards, which puts 501 with 9 first. DISPLAYORDER follows the unique
        // id, so GL stands before TX.
        exec("update ACTIVESTATS set DISPLAYORDER=UNIQUEID, DEFAULTSORT='T', SORTDIR=1 where UNIQUEID=95001");
        exec("update ACTIVESTATS set DISPLAYORDER=UNIQUEID where UNIQUEID=95025");
        setIdctrl("ALLGAMESFORFINALS='F', COUNTBYES='F', DEFAULT_SPORT=1");
        // The tests read what the rebuild stored. A failed assertion here keeps the test body from
        // running on empty tables.
        ASSERT_TRUE(rebuild(-1, 1));
    }
    void TearDown() override { UserRights().Clear(); }

    QStringList actions(QMenu *menu)
    {
        QStringList out;
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    }
};

TEST_F(StatsFormsTest, PlayerViewShowsTheStatisticsAndTheChosenPlayersGames)
{
    TViewStatsForm form(conn(), stats);
    form.SetStatsKind(1, "Player");
    EXPECT_EQ(form.windowTitle(), "Player Statistics - Winter League");
    EXPECT_EQ(form.SportID, 1);
    form.show();
    EXPECT_EQ(form.countText(), "4 records");
    EXPECT_EQ(form.shownCaptions(), (QStringList{"Player ID", "Player Name", "Team Name", "Games", "Team Games",
                                                 "Finals Games", "Last Played", "GL", "TX", "Needs Rebuild",
                                                 "Career Games", "Date of Birth"}));
    // Ordered by the default sort (descending): Ann's 9 first.
    EXPECT_EQ(form.FIBStatsQuery.value("PLAYERID").toInt(), 501);
    EXPECT_EQ(form.grid()->model()->index(0, 8).data().toString(), "9.0");
    // The games list follows the current row: 501 played two matches. Row 2 is one of the two
    // players with 7, and each of them played one, so the check holds in whichever order the tie
    // falls.
    EXPECT_EQ(form.FIBGamesQuery.recordCount(), 2);
    form.grid()->selectRow(2);
    EXPECT_EQ(form.FIBGamesQuery.recordCount(), 1);
}

TEST_F(StatsFormsTest, ATextColumnOffersNoFilterAndANumberColumnFiltersTheLeaders)
{
    TViewStatsForm form(conn(), stats);
    form.SetStatsKind(1, "Player");
    form.show();
    // A text can't be ranked, so choosing TX gives statistic 0, which stands for no filter, and
    // the menu leaves the command out.
    form.ChooseFilterColumn(9);  // TX
    EXPECT_EQ(form.filterStat(), 0);
    EXPECT_FALSE(actions(form.popupMenu()).join('|').contains("Filter by"));
    form.ChooseFilterColumn(8);  // GL
    EXPECT_EQ(form.filterStat(), 1);
    EXPECT_TRUE(actions(form.popupMenu()).contains("Filter by GL"));
    // Choosing a column without a filter takes back the earlier choice of GL; it isn't just
    // ignored.
    form.ChooseFilterColumn(4);  // Games clears it
    EXPECT_EQ(form.filterStat(), 0);

    form.ChooseFilterColumn(8);
    // A top 2 of 9, 7, 7 and 1 cuts through the tie and gives two records. With equal values
    // shown, the third player comes in as well, since that player's 7 equals the last value
    // listed.
    form.topNEdit()->setValue(2);
    form.FilterBy();
    EXPECT_EQ(form.countText(), "2 records");
    EXPECT_FALSE(form.gamesGrid()->isVisibleTo(&form));
    form.showEqualBox()->setChecked(true);  // re-runs the leaders: 7 and 7 tie for second
    EXPECT_EQ(form.countText(), "3 records");
    form.RemoveFilter();
    EXPECT_EQ(form.countText(), "4 records");
    EXPECT_TRUE(form.gamesGrid()->isVisibleTo(&form));
}

TEST_F(StatsFormsTest, RemoveStatsFromTheMenuDeletesTheCurrentRow)
{
    TViewStatsForm form(conn(), stats);
    form.SetStatsKind(1, "Player");
    form.show();
    const QStringList items = actions(form.popupMenu());
    EXPECT_TRUE(items.contains("&Rebuild Player Stats"));
    EXPECT_FALSE(items.contains("&Player Game Results"));
    // The current row is 501, the first by the default sort, and a player who has played games is
    // removed only after this question.
    dialogs.answer(ui::Button::Yes, "has played games");
    form.RemoveStats();
    EXPECT_EQ(form.countText(), "3 records");
    // The stored season row has to go too, not just the line in the grid, and the next player's
    // row must stay.
    EXPECT_TRUE(season(501, 1, 1).isEmpty());
    EXPECT_FALSE(season(502, 1, 1).isEmpty());
}

TEST_F(StatsFormsTest, TeamViewHasNoLeadersControlsNorMenu)
{
    TViewStatsForm form(conn(), stats);
    form.SetStatsKind(1, "Team");
    // Works out the team rows before show, so that the grid finds both teams when it loads.
    stats.UpdateCompTeamSeasonStats(1);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Team Statistics - Winter League");
    EXPECT_FALSE(form.topNEdit()->isVisibleTo(&form));
    EXPECT_EQ(form.grid()->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_EQ(form.countText(), "2 records");
    // GL and TX are statistics of the player kind, so the team view has no column for them.
    EXPECT_EQ(form.shownCaptions(), (QStringList{"Team ID", "Team Name", "Games", "Finals Games", "Last Played"}));
    EXPECT_TRUE(actions(form.popupMenu()).isEmpty());
}

// Runs the profile windows on a sport cut down to three codes, so that the counts in the captions
// are exact. The profile table may hold rows already, hence profilesBefore: a test compares with
// that number and not with zero. PickCompetitions hands out a function shared by all forms, so it
// is saved when the fixture is built and put back in TearDown.
class ProfileFormsTest : public StatsTest
{
protected:
    void SetUp() override
    {
        UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
        Globals().DefaultSport = 1;
        // Sport 1 keeps only the codes of these tests.
        exec("delete from STATCODES where SPORTID=1");
        for (const auto &c : QList<QVariantList>{{97003, -4, 903, "Third", "F"},
                                                 {97001, -4, 901, "First", "F"},
                                                 {97002, -4, 902, "Second", "T"}})
            exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, CALCULATED) "
                 "values (?, ?, ?, 1, ?, ?, ?)",
                 {c[0], c[1], c[2], c[2].toInt() - 900, c[3], c[4]});
        profilesBefore = count("select count(*) from STATPROFILE");
    }
    void TearDown() override
    {
        UserRights().Clear();
        TEditStatsProfileForm::PickCompetitions() = savedPick;
    }

    static void selectAll(QTableView *grid)
    {
        grid->selectionModel()->clearSelection();
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static void selectRows(QTableView *grid, const QList<int> &rows)
    {
        grid->selectionModel()->clearSelection();
        for (int r : rows)
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The current row is moved along with the selection; NoUpdate keeps this step from
        // changing the rows just selected.
        if (!rows.isEmpty())
            grid->selectionModel()->setCurrentIndex(grid->model()->index(rows.first(), 0),
                                                    QItemSelectionModel::NoUpdate);
    }

    int profilesBefore = 0;
    std::function<QStringList(db::Connection &, const QString &)> savedPick = TEditStatsProfileForm::PickCompetitions();
};

TEST_F(ProfileFormsTest, ANewProfileTakesStatisticsAndCancelLeavesNothing)
{
    TEditStatsProfileForm list(conn());
    list.SetSportFilter(true);
    int newId = 0;
    // AddClick opens the profile window and calls this hook while it is shown, so the body plays
    // the user's part and ends by closing the window with Cancel.
    list.onProfileFormShown = [&](TStatsProfileForm &form) {
        newId = form.profileId();
        EXPECT_TRUE(form.isNewProfile());
        EXPECT_EQ(form.inactiveCountText(), "3 inactive statistics");
        selectAll(form.inactiveGrid());
        form.AddClick();
        EXPECT_EQ(form.activeCountText(), "3 active statistics");
        EXPECT_EQ(form.inactiveCountText(), "0 inactive statistics");
        // The definitions are in the table before OK or Cancel is pressed, so Cancel can't just
        // drop them with the window: it has to delete the three rows and the profile.
        EXPECT_EQ(count("select count(*) from STATDEFINITION where PROFILEID=?", {newId}), 3);
        form.CancelClick();
    };
    list.AddClick();
    // Shows that the hook ran; if newId were still 0, the counts below would be 0 without proving
    // anything.
    EXPECT_GT(newId, 0);
    EXPECT_EQ(count("select count(*) from STATPROFILE where PROFILEID=?", {newId}), 0);
    EXPECT_EQ(count("select count(*) from STATDEFINITION where PROFILEID=?", {newId}), 0);
    EXPECT_EQ(count("select count(*) from STATPROFILE"), profilesBefore);
}

TEST_F(ProfileFormsTest, EditingAnExistingProfileKeepsAddedStatisticsOnCancel)
{
    db::Transaction tr(conn());
    tr.start();
    const int id = CreateStatProfile(tr, 1, "Seniors");
    tr.commit();
    TStatsProfileForm form(conn());
    form.OpenProfile(id);
    form.show();
    EXPECT_FALSE(form.isNewProfile());
    selectRows(form.inactiveGrid(), {0, 2});
    form.AddClick();
    EXPECT_EQ(form.activeCountText(), "2 active statistics");
    // Orders follow the code ids.
    EXPECT_EQ(count("select DISPLAYORDER from STATDEFINITION where PROFILEID=? and CODEID=903", {id}), 1);

    // Only one calculated statistic offers "Change Calculated Status".
    auto offered = [&] {
        QStringList items;
        for (QAction *a : form.activeMenu()->actions())
            items << a->text();
        return items.contains("Change Calculated Status");
    };
    selectRows(form.inactiveGrid(), {0});
    form.AddClick();  // code 902, calculated: after the others
    // 902 went in after the others and so stands in row 2, although its code lies between theirs.
    selectRows(form.activeGrid(), {2});
    EXPECT_TRUE(offered());
    selectRows(form.activeGrid(), {0});
    EXPECT_FALSE(offered());
    // A calculated statistic in the selection isn't enough; a second selected row takes the
    // command away.
    selectRows(form.activeGrid(), {0, 2});
    EXPECT_FALSE(offered());
    selectRows(form.activeGrid(), {0, 1});

    dialogs.answer(ui::Button::Yes, "remove the 2 selected stat(s)");
    // Rows 0 and 1 are 901 and 903, which leaves the calculated 902 and the singular in the
    // caption.
    form.RemoveClick();
    EXPECT_EQ(form.activeCountText(), "1 active statistic");
    // For a profile that was there before, Cancel deletes nothing: the profile and its one
    // remaining definition stay, in contrast to a new profile.
    form.CancelClick();
    EXPECT_EQ(count("select count(*) from STATPROFILE where PROFILEID=?", {id}), 1);
    EXPECT_EQ(count("select count(*) from STATDEFINITION where PROFILEID=?", {id}), 1);
    EXPECT_EQ(dialogs.pending(), 0);
}

// The edition's sport filter, as the client configuration keeps it ("where
// (ID=1 or ID=7)"), limits the profile list to its sports; one that would
// extend the statement is refused before it reaches the database.
TEST_F(ProfileFormsTest, TheEditionsSportFilterLimitsTheProfileListAndAnUnfitOneIsRefused)
{
    db::Transaction tr(conn());
    tr.start();
    CreateStatProfile(tr, 1, "Football profile");
    CreateStatProfile(tr, 7, "Cricket profile");
    CreateStatProfile(tr, 4, "Baseball profile");
    tr.commit();
    const auto sportsListed = [&](const QString &filter) {
        db::Transaction read(conn());
        db::Query q(read, StatProfilesSelect("EN", filter, false, 1));
        q.open();
        QSet<int> sports;
        for (; !q.eof(); q.next())
            sports.insert(q.asVariant(QStringLiteral("SPORTID")).toInt());
        return sports;
    };
    EXPECT_EQ(sportsListed("where (ID=1 or ID=7)"), (QSet<int>{1, 7}));
    EXPECT_EQ(sportsListed("  where (ID=4)  "), (QSet<int>{4}));
    EXPECT_TRUE(sportsListed("").contains(QSet<int>{1, 4, 7}));
    for (const char *unfit : {"where ID=1 union select * from Users", "(ID=1)", "where ID=1; delete from Sports",
                              "where (ID=1"}) {
        SCOPED_TRACE(unfit);
        // The exception comes from building the statement, so no query is opened with the unfit
        // text. The four cases are a union, a condition without where, a second statement and a
        // bracket left open.
        EXPECT_THROW(StatProfilesSelect("EN", unfit, false, 1), EPYCException);
    }

    // The window lists what the filter lets through.
    Globals().ClientSportFilter = "where (ID=7)";
    {
        TEditStatsProfileForm list(conn());
        list.SetSportFilter(false);
        // An empty list would let the loop below pass without a single check.
        ASSERT_GT(list.grid()->model()->rowCount(), 0);
        for (int r = 0; r < list.grid()->model()->rowCount(); ++r)
            EXPECT_NE(list.grid()->model()->index(r, 0).data().toString(), "Football profile");
    }
    // The filter is a global setting and would narrow the lists of later tests.
    Globals().ClientSportFilter.clear();
}

TEST_F(ProfileFormsTest, ExportWritesTheProfileAsADefinitionFileAfterAskingToReplace)
{
    db::Transaction tr(conn());
    tr.start();
    const int id = CreateStatProfile(tr, 1, "Seniors/Open");
    tr.commit();
    QTemporaryDir dir;
    Globals().ExportFolder = dir.path();
    TEditStatsProfileForm list(conn());
    list.SetSportFilter(true);
    for (int r = 0; r < list.grid()->model()->rowCount(); ++r)
        if (list.grid()->model()->index(r, 0).data().toString() == "Seniors/Open")
            list.grid()->selectRow(r);
    const QString chosen = dir.filePath("mine");
    dialogs.answerText(chosen);
    list.ExportClick();
    ASSERT_GE(dialogs.asked().size(), 2);
    // The slash is allowed in a profile name but would split a path, so the suggested file name
    // has a blank in its place, while the content of the file keeps the name as it is.
    EXPECT_EQ(dialogs.asked().first().initial, dir.filePath("Seniors Open.cfg"));
    EXPECT_EQ(dialogs.asked().last().text, "Stat Profile definition has been saved to the file " + chosen + ".cfg");
    QFile f(chosen + ".cfg");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    f.close();
    EXPECT_TRUE(written.startsWith("###StatProfile_Start###\r\n[Name]\r\nSeniors/Open\r\n")) << written.toStdString();
    EXPECT_TRUE(written.endsWith("###StatProfile_End###\r\n\r\n"));
    (void)id;

    // Declining to replace the file keeps it.
    exec("update STATPROFILE set NAME='Changed' where NAME='Seniors/Open'");
    dialogs.answerText(chosen + ".cfg").answer(ui::Button::No, "already exists");
    list.ExportClick();
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), written);
}

TEST_F(ProfileFormsTest, OKSavesTheNameInItsLanguageColumnAndInName)
{
    TEditStatsProfileForm list(conn());
    list.SetSportFilter(true);
    int newId = 0;
    list.onProfileFormShown = [&](TStatsProfileForm &form) {
        newId = form.profileId();
        // The editor is found by the column it is bound to. The name is edited in the language
        // column NAME_EN, and OK has to copy it to NAME, so both are read back.
        auto *name = qobject_cast<QLineEdit *>(form.fields()->editor("NAME_EN"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), "New Profile");
        name->setText("Juniors");
        EXPECT_TRUE(form.OKClick());
    };
    list.AddClick();
    EXPECT_EQ(scalar("select NAME from STATPROFILE where PROFILEID=?", {newId}).toString(), "Juniors");
    EXPECT_EQ(scalar("select NAME_EN from STATPROFILE where PROFILEID=?", {newId}).toString(), "Juniors");
    EXPECT_EQ(scalar("select AUTOREBUILD from STATPROFILE where PROFILEID=?", {newId}).toString(), "T");
}

TEST_F(ProfileFormsTest, ApplyingToNoChosenCompetitionChangesNothing)
{
    addComp(1, 1, 3);
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID) values (1, -4, 97002, 902)");
    TEditStatsProfileForm list(conn());
    list.SetSportFilter(true);
    ASSERT_GT(list.grid()->model()->rowCount(), 0);
    EXPECT_TRUE(list.editButton()->isEnabled());
    bool picked = false;
    // Takes the place of the window for choosing competitions and returns an empty list, as if
    // nothing had been picked. The statement it is passed must be limited to the profile's sport.
    TEditStatsProfileForm::PickCompetitions() = [&](db::Connection &, const QString &sql) {
        picked = true;
        EXPECT_TRUE(sql.contains("c.Sport_ID=1"));
        return QStringList{};
    };
    dialogs.answerChoice(2, "How would you like to apply this profile?");
    list.ApplyClick();
    // Without this a command that stopped before asking would pass too, as the rows would be
    // unchanged either way.
    EXPECT_TRUE(picked);
    EXPECT_EQ(count("select count(*) from ACTIVESTATS where COMPID=1"), 1);
    // count reads the UNIQUEID itself here; the line before made sure there is one row.
    EXPECT_EQ(count("select UNIQUEID from ACTIVESTATS where COMPID=1"), 97002);
}

TEST_F(StatsFormsTest, RoundStatisticsWithoutRoundStatisticsShowNothing)
{
    exec("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (1, -1, 'Normal Season', 8)");
    TViewRoundStatsForm form(conn());
    form.OpenForCompetition(1);
    EXPECT_EQ(form.compName(), "Winter League");
    EXPECT_EQ(form.countText(), "0 player statistics");
    EXPECT_EQ(form.statBox()->count(), 0);
    // The limit of 8 comes from NUMROUNDS of the group, as no round has results yet.
    EXPECT_EQ(form.roundEdit()->maximum(), 8);

    // With a round statistic and its leaders the rows show, "Round" only for all rounds.
    exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME) values (96001, -6, 901, 1, 1, "
         "'Goals')");
    exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYNAME, DISPLAYNO) values (1, -6, 96001, "
         "901, 'Goals - Top 10', 10)");
    const int m1 = scalar("select min(MATCH_ID) from MATCHES where COMP_ID=1").toInt();
    const int m2 = scalar("select max(MATCH_ID) from MATCHES where COMP_ID=1").toInt();
    // Each row is round, position, player, team, match and value. The two sevens of round 1 share
    // position 1 and the 4 takes position 3, so the tie skips position 2.
    for (const auto &r : QList<QVariantList>{{1, 1, 502, 1, m1, 7}, {1, 1, 503, 2, m1, 7}, {1, 3, 501, 1, m1, 4},
                                             {2, 1, 501, 1, m2, 5}, {2, 2, 504, 2, m2, 1}})
        exec("insert into ROUNDSTATS (COMPID, GROUPNO, ROUNDNO, POSN, PLAYERID, TEAMID, MATCHID, STATVALUE, "
             "STATID) values (1, -1, ?, ?, ?, ?, ?, ?, 96001)",
             r);
    // Opened again on the same form so that it picks up the new statistic; the box then stands on
    // its first entry without a choice being made.
    form.OpenForCompetition(1);
    EXPECT_EQ(form.statBox()->currentIndex(), 0);
    EXPECT_EQ(form.countText(), "3 player statistics");  // round 1: 7, 7, 4
    EXPECT_EQ(form.grid()->model()->headerData(4, Qt::Horizontal).toString(), "Goals");
    EXPECT_TRUE(form.grid()->isColumnHidden(6));
    form.allRoundsBox()->setChecked(true);
    // Three rows of round 1 and two of round 2. Only with all rounds listed does the round column
    // tell the rows apart, so only then is it shown.
    EXPECT_EQ(form.countText(), "5 player statistics");
    EXPECT_FALSE(form.grid()->isColumnHidden(6));
}

TEST_F(StatsFormsTest, VotingTallyListsTheCurrentPlayersMatches)
{
    const int m1 = scalar("select min(MATCH_ID) from MATCHES where COMP_ID=1").toInt();
    const int m2 = scalar("select max(MATCH_ID) from MATCHES where COMP_ID=1").toInt();
    // 501 gets 1 + 3 = 4 votes over two matches and 503 gets 2 in one, which puts 501 first in the
    // tally.
    exec("insert into SPONVOTE (MATCH_ID, PLAYER_ID, TEAM_ID, COMP_ID, VOTES) values (?, 501, 1, 1, 1)", {m1});
    exec("insert into SPONVOTE (MATCH_ID, PLAYER_ID, TEAM_ID, COMP_ID, VOTES) values (?, 501, 1, 1, 3)", {m2});
    exec("insert into SPONVOTE (MATCH_ID, PLAYER_ID, TEAM_ID, COMP_ID, VOTES) values (?, 503, 2, 1, 2)", {m1});
    TViewVotingForm form(conn());
    form.FTag = 1;
    form.CompID = 1;
    form.show();
    EXPECT_EQ(form.windowTitle(), "Viewing Sponsor Voting Tally");
    EXPECT_EQ(form.compText(), "Winter League");
    EXPECT_EQ(form.grid()->model()->rowCount(), 2);
    EXPECT_EQ(form.FIBTally.value("PLAYER_ID").toInt(), 501);
    EXPECT_EQ(form.visibleMatchRows(), 2);
    form.grid()->selectRow(1);
    EXPECT_EQ(form.visibleMatchRows(), 1);
}

TEST_F(StatsFormsTest, CareerSetupMarksConfiguredAndTheViewFollowsItsChoices)
{
    Globals().DefaultSport = 1;
    exec("update IDCTRL set CAREERSTATSCONFIGURED='F'");
    exec("update STATCODES set CAREERSTAT='F' where SPORTID=1");
    TViewCareerStats view(conn(), stats);
    view.show();
    EXPECT_EQ(view.kind(), "A");
    EXPECT_EQ(view.memberFilter(), "1");
    bool shown = false;
    view.onSetupShown = [&](TCareerStatsSetupForm &setup) {
        shown = true;
        EXPECT_TRUE(setup.activeCountText().startsWith("0 "));
        // Closing without a choice leaves Changed false, so the view keeps its statement, yet the
        // visit still counts as configured: CAREERSTATSCONFIGURED becomes T.
        setup.CloseClick();  // unchanged
        EXPECT_FALSE(setup.Changed);
    };
    const QString before = view.select();
    view.ConfigureCareerStats();
    EXPECT_TRUE(shown);
    EXPECT_EQ(scalar("select CAREERSTATSCONFIGURED from IDCTRL").toString(), "T");
    EXPECT_EQ(view.select(), before);

    view.onSetupShown = [&](TCareerStatsSetupForm &setup) {
        setup.inactiveGrid()->selectRow(0);
        setup.AddClick();
        EXPECT_TRUE(setup.Changed);
        EXPECT_TRUE(setup.activeCountText().startsWith("1 "));
        setup.CloseClick();
    };
    view.ConfigureCareerStats();
    EXPECT_EQ(count("select count(*) from STATCODES where SPORTID=1 and CODETYPE=-7 and CAREERSTAT='T'"), 1);

    // Career rows: aggregate columns hidden as the view lays them out.
    ASSERT_TRUE(rebuild(-1, 1, -1, -1, true));
    view.UpdateGrid();
    for (int c : {0, 3, 4, 12})
        EXPECT_TRUE(view.grid()->isColumnHidden(c)) << c;
    for (int c : {1, 2, 5, 6})
        EXPECT_FALSE(view.grid()->isColumnHidden(c)) << c;

    // Switched off first to show that choosing kind C switches all levels on by itself.
    view.allLevelsBox()->setChecked(false);
    view.ChooseKind("C");
    EXPECT_TRUE(view.allLevelsBox()->isChecked());
    EXPECT_EQ(view.countText(), QStringLiteral("%1 records").arg(count(
                                    "select count(*) from CAREERSTATS c join PLAYRAW p on p.PLAYER_ID=c.PLAYERID "
                                    "where c.SPORTID=1 and c.STATUS='C' and p.RECSTATUS=1")));
    for (int c : {0, 3, 4, 5, 6, 7, 8, 21})
        EXPECT_TRUE(view.grid()->isColumnHidden(c)) << c;
    // Column 12 is hidden for kind A and shown for kind C, so the layout must be set again when
    // the kind changes.
    EXPECT_FALSE(view.grid()->isColumnHidden(12));

    // Without the edit right the rebuild is refused with its message.
    QString text(LevelStrLength, QLatin1Char('T'));
    text[RightPosition(wkEdit) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(text);
    dialogs.answer(ui::Button::Ok, "You must have add, edit and delete rights to rebuild statistics");
    // Run this way the refusal ends as a message box and a false result, not as an exception in
    // the test, which is why an Ok is queued for it.
    EXPECT_FALSE(RunCommand([&] { view.RebuildCareerStats(); }));  // as its button runs it
    EXPECT_EQ(dialogs.pending(), 0);
}

TEST_F(StatsFormsTest, EditStatsOpensTheEditorForTheViewsKindAndAChangeRebuildsTheGrid)
{
    TestLadderWindows windows;
    struct Case { const char *kind; int statKind; };
    // The player view must ask for kind -7 and the team view for kind -8; a mix-up would edit the
    // wrong statistics.
    for (const Case &c : {Case{"Player", -7}, Case{"Team", -8}}) {
        TViewStatsForm form(conn(), stats);
        form.SetStatsKind(1, c.kind);
        form.show();
        int seenComp = 0, seenKind = 0;
        windows.activeStats = [&](int compId, int kind, const QString &) {
            seenComp = compId;
            seenKind = kind;
            return false;
        };
        form.EditActiveStats();
        // The callback holds references to variables of this pass of the loop, so it is taken away
        // before they go out of scope.
        windows.activeStats = {};
        EXPECT_EQ(seenComp, 1) << c.kind;
        EXPECT_EQ(seenKind, c.statKind) << c.kind;
    }

    // The editor takes the text statistic away: the rebuild is offered and
    // declined, the grid loses the column and the rows are marked.
    TViewStatsForm form(conn(), stats);
    form.SetStatsKind(1, "Player");
    form.show();
    windows.activeStats = [this](int, int, const QString &) {
        exec("delete from ACTIVESTATS where UNIQUEID=95025");
        return true;
    };
    // No leaves the season rows out of date, so all 4 are marked NEEDSREBUILD, while the grid
    // drops the column at once.
    dialogs.answer(ui::Button::No, "active statistics have altered");
    form.EditActiveStats();
    windows.activeStats = {};
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_FALSE(form.shownCaptions().contains("TX"));
    EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=1 and NEEDSREBUILD='T'"), 4);

    // The text statistic back, the rebuild wanted without the add right:
    // refused with its message, and the grid still follows the editor.
    windows.activeStats = [this](int, int, const QString &) {
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYORDER) values (1, -7, 95025, 95025, "
             "95025)");
        return true;
    };
    QString text(LevelStrLength, QLatin1Char('T'));
    text[RightPosition(wkAdd) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(text);
    // Yes asks for the rebuild, but the missing add right stops it. The refusal comes after the
    // editor has made its change, so the grid must still gain the column and the rows stay marked.
    dialogs.answer(ui::Button::Yes, "active statistics have altered");
    form.EditActiveStats();
    windows.activeStats = {};
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(dialogs.asked().last().text.contains("You do not have access rights to this area"));
    EXPECT_TRUE(form.shownCaptions().contains("TX"));
    EXPECT_EQ(count("select count(*) from SEASONSTATS where COMPID=1 and NEEDSREBUILD='T'"), 4);

}

TEST_F(StatsFormsTest, PlayerGameResultsShowTheSelectedPlayersGamesForRacquetSports)
{
    // The information viewer opens as a window of its own, on the player's games.
    struct Shown
    {
        QString caption;
        int entityId = 0;
        bool topLevel = false;
    } shown;
    // The viewer is modal and would hold the test up, so this callback reads it and closes it at
    // once. What is checked later is copied to shown while the window still exists.
    pennant::test::OnModal<TShowInfo> viewer([&](TShowInfo &info) {
        shown = {info.windowTitle(), info.EntityID,
                 QApplication::topLevelWidgets().contains(&info) && info.isVisible()};
        info.reject();
    });
    for (int sport : {1, 13, 15, 16, 17}) {
        TViewStatsForm form(conn(), stats);
        form.SetStatsKind(1, "Player");
        // Only the form's SportID is changed, after the league is chosen and before show; the
        // stored league remains one of sport 1.
        form.SportID = sport;
        form.show();
        form.grid()->selectRow(1);
        const bool offered = actions(form.popupMenu()).contains("&Player Game Results");
        EXPECT_EQ(offered, sport != 1) << sport;
        if (!offered)
            continue;
        // Reset so that values from the sport before can't satisfy the checks when no viewer
        // opens.
        shown = {};
        for (QAction *a : form.popupMenu()->actions())
            if (a->text() == "&Player Game Results")
                a->trigger();
        EXPECT_EQ(shown.caption, "Individual Player Results") << sport;
        EXPECT_EQ(shown.entityId, form.FIBStatsQuery.value("PLAYERID").toInt()) << sport;
        EXPECT_TRUE(shown.topLevel) << sport;
    }
}

// Printed columns are as wide as their values; on a page too narrow for all
// of them the narrow ones keep their width and the wide ones share the rest.
TEST(PrintedColumns, AsWideAsTheirValuesWithinThePage)
{
    // In the second case 50 is less than an even share and is kept. That leaves 1000 - 50 = 950
    // for the other two, so each gets 475; both 900 and 600 are above that. In the third, four
    // columns of 100 on a page of 200 get 50 each.
    struct Case {
        QList<double> natural;
        double page;
        QList<double> expected;
    } cases[] = {
        {{50, 120, 30}, 1000, {50, 120, 30}},          // all fit: as they are
        {{50, 900, 600}, 1000, {50, 475, 475}},        // two wide ones share what is left
        {{100, 100, 100, 100}, 200, {50, 50, 50, 50}}, // all wide: even shares
        {{}, 500, {}},
    };
    for (const Case &c : cases) {
        const QList<double> got = statforms::fitColumnWidths(c.natural, c.page);
        // A difference in length must end the test here, because the loop indexes both lists.
        ASSERT_EQ(got.size(), c.expected.size());
        double total = 0;
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << i;
            total += got[i];
        }
        EXPECT_LE(total, std::max(c.page, 0.0) + 1e-9);
    }
}

TEST_F(StatsFormsTest, PrintingPaintsEveryRowOfTheGridOnAsManyPagesAsItNeeds)
{
    QTemporaryDir dir;
    auto pages = [&](QTableView *grid, const QString &file) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(file));
        const int n = statforms::printGrid(printer, grid, "Player Statistics - Winter League");
        EXPECT_GT(QFileInfo(dir.filePath(file)).size(), 0) << file.toStdString();
        return n;
    };
    TViewStatsForm form(conn(), stats);
    form.SetStatsKind(1, "Player");
    form.show();
    EXPECT_EQ(pages(form.grid(), "view.pdf"), 1);

    // A model that fetches its rows on demand: all of them are printed and copied.
    TFetchingQueryModel model(conn());
    const QString many = "select r.RDB$RELATION_ID as A, c.RDB$CHARACTER_SET_ID as B from RDB$RELATIONS r "
                         "cross join RDB$CHARACTER_SETS c";
    model.setQuery(many, "order by 1, 2", {"A", "B"});
    ASSERT_TRUE(model.fetchesOnDemand());
    // Confirms the starting point: part of the rows are still unfetched. If all were loaded, the
    // checks below couldn't show that printing and copying fetch the rest.
    ASSERT_LT(model.rowCount(), model.totalRows());
    QTableView grid;
    grid.setModel(&model);
    // The text has one line break per row, so the count equals the total only when the unfetched
    // rows are in it too.
    EXPECT_EQ(statforms::gridText(&grid, false).count('\n'), model.totalRows());
    const int total = model.totalRows();
    const int n = pages(&grid, "many.pdf");
    // The exact number of pages isn't fixed, only its bounds: fewer than about 100 rows a page and
    // more than about 20. For 1000 rows that would allow 11 to 49 pages.
    EXPECT_GT(n, total / 100);
    EXPECT_LT(n, total / 20);
}

TEST_F(StatsFormsTest, CareerViewOpensTheMemberOfTheCurrentRow)
{
    // The catalogue's career statistics of the sport all have a storage column.
    EXPECT_EQ(count("select count(*) from STATCODES where CODETYPE in (-7, -8) and (STATID < 1 or STATID > 50)"), 0);
    Globals().DefaultSport = 1;
    ASSERT_TRUE(rebuild(-1, 1, -1, -1, true));
    TViewCareerStats view(conn(), stats);
    view.show();
    view.ChooseKind("C");
    ASSERT_GT(view.model()->rowCount(), 1);
    int opened = 0;
    TestLadderWindows windows;
    // Takes the place of the member window and notes the id it was asked to open.
    windows.member = [&](int id) { opened = id; };
    view.grid()->setCurrentIndex(view.model()->index(1, 1));
    view.ViewPlayerDetails();
    EXPECT_EQ(opened, view.model()->value(1, "PLAYERID").toInt());
    EXPECT_GT(opened, 0);

    // Without the players right nothing opens.
    opened = 0;
    QString text(LevelStrLength, QLatin1Char('T'));
    text[RightPosition(raPlayers) - 1] = QLatin1Char('F');
    UserRights().LoadFromLevelStr(text);
    // opened was set back to 0, so the check after this shows that the refusal comes before a
    // window is asked for.
    EXPECT_THROW(view.ViewPlayerDetails(), EPYCException);
    EXPECT_EQ(opened, 0);
}

} // namespace
} // namespace pennant::testing
