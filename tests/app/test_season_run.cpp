// A netball season run as a newcomer runs it, on a new database copied from
// the template as the first run copies it, with the program's composition
// built (BuildComposition): six teams of one club at two venues, a double
// round robin from a Saturday drawn through the fixture wizard, round 1
// entered through full match entry with team statistics, round 2 through
// quick entry with a forfeit and a draw; then the ladder and the team season
// statistics are opened as the menu opens them (the competition picker,
// clicking the only row, Select) and compared with what was worked out by
// hand.

#include "CommandNamed.h"
#include "ScratchSettings.h"
#include "SignedIn.h"
#include "TestDatabase.h"
#include "TestSql.h"

#include "app/Composition.h"
#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "competitions/CompetitionList.h"
#include "competitions/forms/InsertTeamForm.h"
#include "competitions/forms/PickCompForm.h"
#include "competitions/forms/TeamListForms.h"
#include "competitions/forms/WizardComp.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHooks.h"
#include "core/Terminology.h"
#include "core/UserRights.h"
#include "fixtures/DrawDriver.h"
#include "fixtures/forms/FixtureWizardForm.h"
#include "ladders/StatsModule.h"
#include "ladders/forms/ViewNewLadders.h"
#include "ladders/forms/ViewStatsForm.h"
#include "maintenance/UserLogin.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/QuickEntryForm.h"
#include "shell/forms/FormHooks.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using namespace pennant;
using namespace pennant::test;

namespace {

// Hands each modal window that opens while an action runs to the handler of
// its class (run outside the watching timer, so a handler may open windows of
// its own); a window no handler takes is noted and closed.
class ModalDriver
{
public:
    std::map<QString, std::function<void(QWidget *)>> handlers;
    QStringList seen, unexpected;

    void run(const std::function<void()> &action)
    {
        QList<QWidget *> taken;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w || taken.contains(w))
                return;
            taken << w;
            const QString cls = QString::fromLatin1(w->metaObject()->className());
            seen << cls;
            const auto it = handlers.find(cls);
            QTimer::singleShot(0, w, [this, w, cls, it] {
                if (it != handlers.end()) {
                    it->second(w);
                } else {
                    unexpected << cls;
                }
                if (w->isVisible()) {
                    if (auto *d = qobject_cast<QDialog *>(w))
                        d->reject();
                    else
                        w->close();
                }
            });
        });
        watch.start();
        action();
        watch.stop();
    }
};

// One line of the ladder as it was worked out by hand.
struct Line
{
    QString team;
    int p, w, l, d;
    int f, a;
    double pts;
    double pct() const { return a == 0 ? 0 : 100.0 * f / a; }
};

class SeasonRun : public ::testing::Test
{
protected:
    SeasonRun()
    {
        startSignedIn(module, database, settings);
    }
    ~SeasonRun() override
    {
        main.reset();
        endSignedIn(module);
    }

    db::Connection &conn() { return module.MainFIBDatabase; }
    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    QList<QVariantList> rows(const QString &sql, const QVariantList &params = {}) { return pennant::test::rows(conn(), sql, params); }
    QString lastAsked() const { return dialogs.asked().isEmpty() ? QString() : dialogs.asked().last().text; }

    // The grid's rows as the user reads them: header caption -> shown text.
    static QList<QMap<QString, QString>> shownRows(QTableView *grid)
    {
        QList<QMap<QString, QString>> out;
        QAbstractItemModel *m = grid->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QMap<QString, QString> row;
            for (int c = 0; c < m->columnCount(); ++c)
                if (!grid->isColumnHidden(c))
                    row.insert(m->headerData(c, Qt::Horizontal).toString().trimmed(),
                               m->data(m->index(r, c)).toString().trimmed());
            out << row;
        }
        return out;
    }

    ScratchSettings settings;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
    TestDatabase database{TestDatabase::Kind::Template};
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    std::unique_ptr<TPennantryMainForm> main;
};

// Runs through the competition wizard, the team insertion, the draw, both
// rounds of results and the picker. Round 1 is saved through full match
// entry's own Save, which did not count on the ladder outside the match
// picker (the ladder showed round 2 alone); the save now rebuilds the round
// it completes.
TEST_F(SeasonRun, ANetballSeasonFromTheDrawToTheLadderAfterTwoRounds)
{
    main = BuildComposition(module, stats, {});

    // The club, its six teams and the two venues, three teams at home at each.
    exec("insert into Clubs (Club_ID, Name, Abbreviation, RecStatus) values (701, 'Riverbend Netball Club', 'RNC', 1)");
    exec("insert into Grounds (Ground_ID, ParentID, Name, Abbreviation, RecStatus) values (711, 711, 'North Courts', "
         "'NC', 1)");
    exec("insert into Grounds (Ground_ID, ParentID, Name, Abbreviation, RecStatus) values (712, 712, 'South Courts', "
         "'SC', 1)");
    const QStringList names{"Riverbend Reds", "Riverbend Blues", "Riverbend Greens",
                            "Riverbend Golds", "Riverbend Whites", "Riverbend Blacks"};
    QList<int> teams;
    for (int i = 0; i < names.size(); ++i) {
        const int id = 7001 + i;
        teams << id;
        exec("insert into Teams (Team_ID, Name, Ladder_Name, Nickname, Club_ID, Ground_ID, RecStatus, TeamIsPlayer) "
             "values (?, ?, ?, ?, 701, ?, 1, 'F')",
             {id, names[i], names[i], names[i], i < 3 ? 711 : 712});
    }

    // A netball competition through the competition wizard: a double round
    // robin of six teams (the six-team template twice over) from a Saturday.
    QDate saturday = QDate::currentDate().addDays(-70);
    while (saturday.dayOfWeek() != Qt::Saturday)
        saturday = saturday.addDays(1);
    const int comp = competitions::AddDefaultCompetition(conn(), 5, {0, -1, true});
    {
        competitions::TWizardComp wizard(conn(), comp);
        wizard.show();
        db::DataSet &c = wizard.comp();
        c.setValue("COMPSTYLE", 1);
        c.setValue("COMPETITORTYPE", 1);
        c.setValue("SPORT_ID", 5);
        c.setValue("NAME", "Open Netball");
        c.setValue("START_DATE", saturday);
        c.setValue("DEF_START_TIME", QTime(9, 0));
        c.setValue("COMPLEVEL", scalar("select first 1 UniqueID from Codes where CodeType=-21 and CodeID>0"));
        dialogs.answer(ui::Button::Yes, "activate the default Statistics profile");
        while (wizard.btnNext->isEnabled()) {
            if (wizard.currentPage() == competitions::TWizardComp::FixturePage) {
                c.setValue("NUM_TEAMS", 0);
                c.setValue("NUM_ROUNDS", 0);
                c.setValue("FIXTURE_ID", 5);  // "6 Teams Round Robin": the teams and five rounds come with it
                EXPECT_EQ(c.value("NUM_TEAMS").toInt(), 6);
                EXPECT_EQ(c.value("NUM_ROUNDS").toInt(), 5);
                c.setValue("NUM_ROUNDS", 10);
            }
            ASSERT_TRUE(wizard.next()) << wizard.lblTitle->text().toStdString() << ": " << lastAsked().toStdString();
        }
        dialogs.answer(ui::Button::No, "about to be created");
        ASSERT_TRUE(wizard.finish()) << lastAsked().toStdString();
    }
    // The new competition takes the sport's points: a forfeit win earns the win's.
    EXPECT_EQ(rows("select cast(WIN_PTS as integer), cast(DRAW_PTS as integer), cast(LOSS_PTS as integer), "
                   "cast(FORFEIT_PTS as integer), cast(FORFEIT_PTS_AG as integer) from Comp where Comp_ID=?",
                   {comp}),
              (QList<QVariantList>{{4, 2, 0, 4, 0}}));

    // The teams entered from the team list.
    {
        competitions::TEditTeamForm list(conn());
        list.setFilterValue(comp);
        ModalDriver insert;
        insert.handlers[QStringLiteral("pennant::competitions::TInsertTeamForm")] = [&](QWidget *w) {
            auto *form = static_cast<competitions::TInsertTeamForm *>(w);
            form->selectTeams(teams);
            form->InsertTeamsClick();
        };
        insert.run([&] { list.InsertClick(); });
        EXPECT_TRUE(insert.unexpected.isEmpty()) << insert.unexpected.join(", ").toStdString();
    }
    ASSERT_EQ(scalar("select count(*) from Competitors where CompID=? and RecStatus=1", {comp}).toInt(), 6);

    // The draw through the fixture wizard, at the teams' home venues.
    {
        TFixtureWizard wizard(conn());
        QString caption;
        wizard.beforeShow = [&](TFixtureWizardForm &form) {
            caption = form.windowTitle();
            form.HomeVenuesItem->setChecked(true);
            form.OKBtnClick();
        };
        ASSERT_EQ(fixtures::CreateFixture(conn(), comp, -1, fixtures::DrawMode::NewDraw, 1, wizard), 1)
            << lastAsked().toStdString();
        EXPECT_EQ(caption, QStringLiteral("Generating a new Fixture"));
    }
    EXPECT_EQ(scalar("select count(*) from Matches where Comp_ID=? and Recstatus=1", {comp}).toInt(), 30);
    // Each pair meets twice; every team plays every round.
    EXPECT_EQ(scalar("select count(*) from (select distinct minvalue(Team_1, Team_2) as T1, maxvalue(Team_1, Team_2) as T2 "
                     "from Matches where Comp_ID=? and Recstatus=1)",
                     {comp})
                  .toInt(),
              15);
    EXPECT_EQ(scalar("select min(Match_Date) from Matches where Comp_ID=? and RoundNo=1", {comp}).toDate(), saturday);
    const auto roundMatches = [&](int round) {
        return rows("select Match_ID, Team_1, Team_2, Match_Date from Matches where Comp_ID=? and RoundNo=? and "
                    "Recstatus=1 and Team_1>0 and Team_2>0 order by Match_Number",
                    {comp, round});
    };
    const QList<QVariantList> round1 = roundMatches(1), round2 = roundMatches(2);
    ASSERT_EQ(round1.size(), 3);
    ASSERT_EQ(round2.size(), 3);

    // The hand-worked table, filled as the results go in.
    std::map<int, Line> table;
    for (int i = 0; i < teams.size(); ++i)
        table[teams[i]] = Line{names[i], 0, 0, 0, 0, 0, 0, 0};
    const auto played = [&](int home, int away, int f, int a) {
        Line &h = table[home], &v = table[away];
        ++h.p;
        ++v.p;
        h.f += f, h.a += a, v.f += a, v.a += f;
        if (f > a) {
            ++h.w, ++v.l, h.pts += 4;
        } else if (f < a) {
            ++v.w, ++h.l, v.pts += 4;
        } else {
            ++h.d, ++v.d, h.pts += 2, v.pts += 2;
        }
    };

    // Round 1 through full match entry, with each team's goals and attempts.
    const int scores1[3][2] = {{45, 30}, {38, 41}, {50, 22}};
    for (int m = 0; m < 3; ++m) {
        const int matchId = round1[m][0].toInt();
        const int home = round1[m][1].toInt(), away = round1[m][2].toInt();
        {
            results::TGeneralResultsForm form(conn());
            form.MatchID = matchId;
            form.CompetitorKind = 1;
            form.FormShow();
            EXPECT_EQ(form.teamStatsLabel(1)->text(), table[home].team);
            EXPECT_EQ(form.teamStatsLabel(2)->text(), table[away].team);
            for (int side = 1; side <= 2; ++side) {
                form.teamStats(side).setValue("STAT1", scores1[m][side - 1]);
                form.teamStats(side).setValue("STAT2", scores1[m][side - 1] + 10);
            }
            form.matchData().setValue("TEAM_1_SCORE", scores1[m][0]);
            form.matchData().setValue("TEAM_2_SCORE", scores1[m][1]);
            form.setResultChoice(scores1[m][0] > scores1[m][1] ? results::MatchChoice::Team1
                                                               : results::MatchChoice::Team2);
            ASSERT_TRUE(form.Save()) << "match " << m << ": " << lastAsked().toStdString();
        }
        played(home, away, scores1[m][0], scores1[m][1]);
    }
    EXPECT_EQ(scalar("select count(*) from Matches where Comp_ID=? and RoundNo=1 and Played='T'", {comp}).toInt(), 3);

    // Round 2 through quick entry: a win, a draw, and a forfeit by the away team.
    {
        results::TQuickEntryForm form(conn());
        form.MatchDate = round2[0][3].toDate();
        form.FormShow();
        const auto gridRow = [&](int matchId) {
            for (int r = 1; r <= form.day().rows.size(); ++r)
                if (form.day().rows[r - 1].matchId == matchId)
                    return r;
            return 0;
        };
        const auto type = [&](int matchId, int column, const QString &text) {
            const int r = gridRow(matchId);
            ASSERT_GT(r, 0) << matchId;
            ASSERT_TRUE(form.model()->setData(form.model()->indexOf(r, column), text));
        };
        type(round2[0][0].toInt(), results::QuickCol::Score1, QStringLiteral("40"));
        type(round2[0][0].toInt(), results::QuickCol::Score2, QStringLiteral("35"));
        type(round2[1][0].toInt(), results::QuickCol::Score1, QStringLiteral("33"));
        type(round2[1][0].toInt(), results::QuickCol::Score2, QStringLiteral("33"));
        form.ForfeitRow(gridRow(round2[2][0].toInt()), 2);  // the away team forfeits
        form.UpdateButtonClick();
        EXPECT_EQ(form.result(), QDialog::Accepted) << lastAsked().toStdString();
        EXPECT_EQ(lastAsked(), QStringLiteral("The number of matches updated was 3"));
    }
    played(round2[0][1].toInt(), round2[0][2].toInt(), 40, 35);
    played(round2[1][1].toInt(), round2[1][2].toInt(), 33, 33);
    {
        // A forfeit win: a win and the forfeit win's points; the forfeit's
        // scores are the competition's. The side that forfeits is counted
        // neither played nor lost (the competition's settings as created).
        const int home = round2[2][1].toInt(), away = round2[2][2].toInt();
        const int forFor = scalar("select coalesce(Forfeit_Win_For, 0) from Comp where Comp_ID=?", {comp}).toInt();
        const int forAgst = scalar("select coalesce(Forfeit_Win_Agst, 0) from Comp where Comp_ID=?", {comp}).toInt();
        Line &h = table[home], &v = table[away];
        ++h.p, ++h.w, h.pts += 4;
        h.f += forFor, h.a += forAgst, v.f += forAgst, v.a += forFor;
    }
    EXPECT_EQ(scalar("select count(*) from Matches where Comp_ID=? and RoundNo=2 and Played='T'", {comp}).toInt(), 3);

    // The ladder as Ladders opens it: the picker, a click on the only row, Select.
    QList<QMap<QString, QString>> ladder;
    QList<QMap<QString, QString>> teamStats;
    const auto pick = [&](const char *command) {
        ModalDriver driver;
        driver.handlers[QStringLiteral("pennant::competitions::TPickCompForm")] = [&](QWidget *w) {
            auto *picker = static_cast<competitions::TPickCompForm *>(w);
            ASSERT_EQ(picker->RowCount(), 1);
            const QModelIndex only = picker->cxCompGrid->model()->index(0, 2);
            picker->cxCompGrid->selectionModel()->select(only, QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
            emit picker->cxCompGrid->clicked(only);
            picker->SelectClick();
        };
        driver.handlers[QStringLiteral("pennant::TViewNewLadders")] = [&](QWidget *w) {
            auto *view = static_cast<TViewNewLadders *>(w);
            ladder = shownRows(view->grid());
        };
        driver.handlers[QStringLiteral("pennant::TViewStatsForm")] = [&](QWidget *w) {
            teamStats = shownRows(static_cast<TViewStatsForm *>(w)->grid());
        };
        dialogs.clear();
        driver.run([&] { MainCommands().Run(pennant::test::CommandNamed(QString::fromLatin1(command)).value()); });
        EXPECT_TRUE(driver.unexpected.isEmpty()) << driver.unexpected.join(", ").toStdString();
        for (const ui::Question &q : dialogs.asked())
            EXPECT_FALSE(q.text.contains(QLatin1String("unexpected error"))) << q.text.toStdString();
        return driver.seen;
    };
    EXPECT_EQ(pick("ViewLadder1Click"),
              (QStringList{"pennant::competitions::TPickCompForm", "pennant::TViewNewLadders"}));
    ASSERT_EQ(ladder.size(), 6);
    QStringList captions = ladder.first().keys();
    const auto column = [&](std::initializer_list<const char *> choices) {
        for (const char *c : choices)
            if (captions.contains(QString::fromLatin1(c)))
                return QString::fromLatin1(c);
        ADD_FAILURE() << "no column of " << *choices.begin() << " in " << captions.join('|').toStdString();
        return QString();
    };
    const QString cTeam = column({"Team", "Team Name", "Name"}), cP = column({"P", "Played"}),
                  cW = column({"W", "Won"}), cL = column({"L", "Lost"}), cD = column({"D", "Drawn"}),
                  cF = column({"F", "For"}), cA = column({"A", "Against", "Agst"}), cPct = column({"%", "Pct"}),
                  cPts = column({"Pts", "Points"});
    // Sorted as a ladder: points, then percentage.
    QList<Line> expected;
    for (const auto &[id, line] : table)
        expected << line;
    std::sort(expected.begin(), expected.end(), [](const Line &x, const Line &y) {
        return x.pts != y.pts ? x.pts > y.pts : x.pct() > y.pct();
    });
    for (int r = 0; r < expected.size(); ++r) {
        const Line &e = expected[r];
        const QMap<QString, QString> &shown = ladder[r];
        SCOPED_TRACE(e.team.toStdString());
        EXPECT_EQ(shown.value(cTeam), e.team);
        EXPECT_EQ(shown.value(cP).toInt(), e.p);
        EXPECT_EQ(shown.value(cW).toInt(), e.w);
        EXPECT_EQ(shown.value(cL).toInt(), e.l);
        EXPECT_EQ(shown.value(cD).toInt(), e.d);
        EXPECT_EQ(shown.value(cF).toInt(), e.f);
        EXPECT_EQ(shown.value(cA).toInt(), e.a);
        EXPECT_NEAR(shown.value(cPct).toDouble(), e.pct(), 0.01);
        EXPECT_EQ(shown.value(cPts).toDouble(), e.pts);
    }

    // The team season statistics: round 1's goals of every team.
    EXPECT_EQ(pick("TeamStatistics1Click"),
              (QStringList{"pennant::competitions::TPickCompForm", "pennant::TViewStatsForm"}));
    EXPECT_EQ(teamStats.size(), 6);
    std::map<QString, int> goals;
    for (int m = 0; m < 3; ++m) {
        goals[table[round1[m][1].toInt()].team] += scores1[m][0];
        goals[table[round1[m][2].toInt()].team] += scores1[m][1];
    }
    for (const QMap<QString, QString> &row : teamStats) {
        QString team;
        for (const QString &v : row)
            if (goals.count(v))
                team = v;
        ASSERT_FALSE(team.isEmpty()) << QStringList(row.values()).join('|').toStdString();
        const QString goalsColumn = row.contains(QStringLiteral("Goals")) ? QStringLiteral("Goals")
                                                                          : QStringLiteral("G");
        EXPECT_EQ(row.value(goalsColumn).toInt(), goals[team]) << team.toStdString();
    }
}

} // namespace
