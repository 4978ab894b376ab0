// Typed work is never dropped unasked, in every window where a result or
// statistics are typed. The windows are found from the sources (a window
// that names a table of results or statistics, calls a result's save
// routine, or registers typed work); each is driven through Escape, its
// close box and Cancel with nothing typed and with a figure typed and still
// in its editor (TypedWindows.h). Offscreen, on real databases.
#include "CricketFixture.h"
#include "MatchFixture.h"
#include "QuickFixture.h"
#include "TestResultWindows.h"
#include "TypedWindows.h"

#include "BuildPaths.h"

#include <members/forms/EditCareerStats.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/FieldBindings.h>
#include <results/forms/CricketResultsForm.h>
#include <results/forms/GeneralResultsForm.h>
#include <results/forms/PlayerCricketStatsForm.h>
#include <results/forms/PlayerMatchForms.h>
#include <results/forms/QuickEntryForm.h>

#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHeaderView>
#include <QMetaProperty>
#include <QMap>
#include <QRegularExpression>
#include <QTableView>
#include <QTreeView>

using namespace pennant;
using namespace pennant::results;
using namespace pennant::testing;

namespace {

// Ties a scan of the source tree to tests that open the real windows. The scan reads headers and
// .cpp files as text, picks windows by regular expressions and compares them with
// DrivenTypedWindows() in both directions. Each later test hands DriveTypedWindow a description of
// one window: its class, the figure to type, the words expected in the question, a function that
// builds the window, and one that reads what is stored. The building functions also check that the
// edited data sets are registered. A source that can't be opened reads as empty text.
QString ReadSource(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every window class declared under src/ (a ui::Form, or one of the
// foundation's windows built on it), with the text of the files that
// implement it (the .cpp files beside its header that define its members).
QMap<QString, QString> WindowClasses(const QDir &src)
{
    // Only a class that names one of these bases directly in its declaration is found. A forward
    // declaration has no base and does not match, and the word boundary at the end keeps out
    // longer base names that merely start with one of these.
    static const QRegularExpression declared(
        QStringLiteral(R"(\bclass\s+(T\w+)\s*(?:final\s*)?:\s*public\s+(?:ui::)?)"
                       R"((?:Form|FormWidget|FormMainWindow|RecordDialog|ListEditForm|WizardBase)\b)"));
    QMap<QString, QString> windows;
    QDirIterator it(src.path(), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString header = it.next();
        // One header may declare several windows, so every match is taken.
        for (auto m = declared.globalMatch(ReadSource(header)); m.hasNext();) {
            const QString name = m.next().captured(1);
            // A definition has to start in the first column with something before the class name,
            // as in "void TQuickEntryForm::FormShow(". Indented calls, comment lines and
            // preprocessor lines are left out by the first character class.
            const QRegularExpression defines(QStringLiteral(R"((?m)^[^\s/#].*\b%1::~?\w+\s*\()").arg(name));
            QString text;
            const QDir folder = QFileInfo(header).dir();
            // The whole .cpp file is added, not just the members of this class. Where one file
            // implements two windows, a table named by either counts for both.
            for (const QString &cpp : folder.entryList({QStringLiteral("*.cpp")}, QDir::Files)) {
                const QString body = ReadSource(folder.filePath(cpp));
                if (defines.match(body).hasMatch())
                    text += body;
            }
            // A window without a matching .cpp file is kept with empty text; it counts as a window
            // but can't match any of the patterns for typed work.
            windows.insert(name, text);
        }
    }
    return windows;
}

// The save routines of results: the functions the results headers declare
// whose names start with "Save".
QStringList ResultSaveRoutines(const QDir &src)
{
    // At least one more letter must follow "Save", so a member called plain Save is not taken.
    static const QRegularExpression declaredSave(QStringLiteral(R"(\b(Save\w+)\s*\()"));
    QStringList names;
    for (const QString &h : QDir(src.filePath(QStringLiteral("results"))).entryList({QStringLiteral("*.h")}))
        for (auto m = declaredSave.globalMatch(ReadSource(src.filePath(QStringLiteral("results/") + h))); m.hasNext();)
            names << m.next().captured(1);
    // Overloads and repeated mentions give the same name more than once.
    names.removeDuplicates();
    return names;
}

// The tables that hold typed results and statistics.
const QRegularExpression ResultTables(
    QStringLiteral(R"(\b(GAMEPLAYERS|GAMEPERIODPLAYERS|GAMEPLAYERROLES|TEAMSTAT|TEAMSTATBOWLS|MATCHSCORES|)"
                   R"(TEAMINNINGS|PLAYERINNINGS|CAREERSTATS|SEASONSTATS|TEAMSEASONSTATS)\b)"));
// Accepts both registerTypedData and registerTypedWork.
const QRegularExpression RegistersTypedWork(QStringLiteral(R"(\bregisterTyped(?:Data|Work)\s*\()"));

} // namespace

// The windows found from the sources are exactly those the tests below
// drive, and each of them registers what is typed in it.
TEST(TypedWindowSources, EveryWindowWhereResultsOrStatisticsAreTypedIsDriven)
{
    const QDir src(QStringLiteral(PENNANT_SOURCE_DIR));
    ASSERT_TRUE(src.exists()) << PENNANT_SOURCE_DIR;
    const QMap<QString, QString> windows = WindowClasses(src);
    // Stops at once if the scan has gone blind, for instance because the declarations no longer
    // fit the pattern.
    ASSERT_GT(windows.size(), 100);
    const QStringList saves = ResultSaveRoutines(src);
    // The list must not be empty: joined into the pattern below, it would leave an empty
    // alternative that matches nearly every call and so turns nearly every window into a result
    // window.
    ASSERT_TRUE(saves.contains(QStringLiteral("SaveMatchResult"))) << saves.join(' ').toStdString();
    const QRegularExpression callsSave(QStringLiteral(R"(\b(%1)\s*\()").arg(saves.join('|')));
    QSet<QString> found;
    for (auto it = windows.cbegin(); it != windows.cend(); ++it) {
        const QString &text = it.value();
        const bool registers = RegistersTypedWork.match(text).hasMatch();
        // One sign is enough to make a window count. Registering is itself a sign, so a window
        // that registers typed work is included even if its own text names no table and calls no
        // save routine.
        const bool types = registers || ResultTables.match(text).hasMatch() || callsSave.match(text).hasMatch();
        if (!types)
            continue;
        found.insert(it.key());
        // Can fail only for a window that was picked by a table name or a save call.
        EXPECT_TRUE(registers) << it.key().toStdString()
                               << " writes results or statistics but registers no typed work";
    }
    // The two loops catch opposite changes: a new window that has no test yet, and a listed name
    // whose window was renamed, removed or no longer matches the scan.
    for (const QString &w : found)
        EXPECT_TRUE(DrivenTypedWindows().contains(w)) << w.toStdString() << " is not driven by a test";
    for (const QString &w : DrivenTypedWindows())
        EXPECT_TRUE(found.contains(w)) << w.toStdString() << " is no longer found by the scan";
}

namespace {

// Every data set a bound editor or an editable grid of the window writes
// into is one it registered as typed work.
void ExpectEveryEditedDataSetRegistered(ui::Form &form)
{
    // Compared by address, so a second data set over the same table does not count as registered.
    const QList<const db::DataSet *> registered = form.typedDataSets();
    for (ui::FieldBindings *fields : form.findChildren<ui::FieldBindings *>()) {
        bool editable = false;
        // One usable editor on the panel is enough to require registration; a panel with only
        // disabled or read-only editors requires none.
        for (QWidget *w : fields->panel()->findChildren<QWidget *>()) {
            const auto *line = qobject_cast<QLineEdit *>(w);
            const auto *spin = qobject_cast<QAbstractSpinBox *>(w);
            const auto *box = qobject_cast<QComboBox *>(w);
            // The line edit inside a combo box is passed over, because the combo box is judged
            // itself.
            editable = editable || (w->isEnabled() && ((line && !line->isReadOnly() && !qobject_cast<QComboBox *>(
                                                                                            w->parentWidget())) ||
                                                       (spin && !spin->isReadOnly()) || (box && box->isEnabled())));
        }
        if (editable) {
            EXPECT_TRUE(registered.contains(&fields->model()->dataSet()))
                << form.metaObject()->className() << ": " << fields->panel()->objectName().toStdString();
        }
    }
    for (QAbstractItemView *view : form.findChildren<QAbstractItemView *>()) {
        // Header views derive from QAbstractItemView too and would otherwise be found as grids.
        if (view->editTriggers() == QAbstractItemView::NoEditTriggers || qobject_cast<QHeaderView *>(view))
            continue;
        QAbstractItemModel *m = view->model();
        // A grid may show its data through one or more sorting or filtering proxies; the data set
        // is known only to the model at the bottom.
        while (auto *proxy = qobject_cast<QAbstractProxyModel *>(m))
            m = proxy->sourceModel();
        // Views over other kinds of model write to no data set and are skipped.
        auto *model = dynamic_cast<ui::DataSetModel *>(m);
        if (!model)
            continue;
        bool editable = false;
        // The flags are asked of the first row, and one editable column is enough.
        for (int c = 0; c < model->columnCount(); ++c)
            editable = editable || (model->flags(model->index(0, c)) & Qt::ItemIsEditable);
        // Without a row there is no cell whose flags could be trusted to tell, so an empty grid is
        // passed over. A grid is therefore checked only if the fixture gives it at least one row.
        if (editable && model->rowCount() > 0) {
            EXPECT_TRUE(registered.contains(&model->dataSet()))
                << form.metaObject()->className() << ": a grid over "
                << model->dataSet().selectSql().left(60).toStdString();
        }
    }
}

// Adds to the match fixture the rows that the five windows below open on, so that each has
// something to edit. The career data set belongs to the fixture and not to a window, and it is
// opened only by the test that uses it.
class TypedMatchWindows : public MatchTest
{
protected:
    TestResultWindows windows;

    TypedMatchWindows()
    {
        // Soccer, played: a score typed; the batters of an innings; a game
        // of players; roles to give.
        exec("update COMP set SPORT_ID=10 where COMP_ID=?", {Comp});
        // The match already has a result of 2-1, so a typed 7 replaces a stored 2 and a loss or an
        // unasked save would show in the row.
        exec("update MATCHES set PLAYED='T', WINNER=?, TEAM_1_SCORE=2, TEAM_2_SCORE=1 where MATCH_ID=?",
             {Team1, Match});
        // Counts up the batting positions, giving 80101 position 1 and 80102 position 2. The other
        // side's player below gets none.
        int order = 0;
        for (int p : {80101, 80102})
            exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM, BAT_POSITION, RUNS_SCORED)"
                 " values (?, ?, ?, 1, ?, 0)",
                 {Match, p, Team1, ++order});
        exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM) values (?, 80201, ?, 1)",
             {Match, Team2});
        // Game 1 is the one the window for the players of a game asks for.
        exec("insert into MATCHSCORES (MATCHID, GAMENO, GAMETYPE, MATCHSTATUS) values (?, 1, 'S', 'N')", {Match});
        // The role that the roles test adds. Its sport, 10, is the one given to the competition
        // above and passed to that window.
        exec("insert into CODES (UNIQUEID, CODETYPE, NAME, SPORTID, RECSTATUS) values (9602, -30, 'Captain', 10, 1)");
        exec("insert into CODES (UNIQUEID, CODETYPE, NAME, RECSTATUS) values (9701, -21, 'Seniors', 1)");
        exec("insert into CLUBS (CLUB_ID, NAME) values (61, 'East')");
        // Uses the level and the club inserted just before. The 5 games played are what the career
        // test must find again when its typed 21 is dropped.
        exec("insert into CAREERSTATS (CAREERID, PLAYERID, SPORTID, LEVELNO, STATUS, CLUB_ID, GAMESPLAYED)"
             " values (1, 80101, 10, 9701, 'B', 61, 5)");
        career.setSelectSql(QStringLiteral("select * from CAREERSTATS where CAREERID=1"));
        career.setUpdateTable(QStringLiteral("CAREERSTATS"), {QStringLiteral("CAREERID")});
    }

    // The member window's base career row, as its career page hands it over.
    db::DataSet career{conn()};
};

} // namespace

TEST_F(TypedMatchWindows, FullMatchEntryAsksBeforeTypedWorkGoes)
{
    // The third text is the figure that is typed and that the window must hold afterwards; the
    // fourth is the wording that names the work at stake. The window comes from a function, so a
    // fresh one can be built for each way of closing.
    DriveTypedWindow(script, {"full match entry, a score", "TGeneralResultsForm", "7",
                              "the match's scores and details",
                              [this] {
                                  // The returned TypedWindow owns the form, and its two functions
                                  // keep the plain pointer, so they may be called only while that
                                  // window exists.
                                  auto *f = new TGeneralResultsForm(conn());
                                  f->MatchID = Match;
                                  f->CompetitorKind = 1;
                                  // Takes no arguments, so the match and the kind of competitor
                                  // have to be set on the form before it.
                                  f->FormShow();
                                  ExpectEveryEditedDataSetRegistered(*f);
                                  // The figure goes in through the editor but is read back from
                                  // the data set, which shows whether it got past the editor.
                                  return TypedWindow{std::unique_ptr<ui::Form>(f),
                                                     [f] { TypeInto(f->scoreEditor(1, "TEAM_1_SCORE"), "7"); },
                                                     [f] { return f->matchData().value("TEAM_1_SCORE").toString(); }};
                              },
                              [this] { return rowsOf({"select * from MATCHES where MATCH_ID=8001"}); }});
}

TEST_F(TypedMatchWindows, ThePlayerInningsEditorAsksBeforeTypedFiguresGo)
{
    // The wording names the player and the innings, so it depends on the ids set below and on the
    // fixture's player names.
    DriveTypedWindow(script, {"player innings editor", "TEditPlayerCricketstats", "42",
                              "the figures of First80101 Sur80101 in innings 1",
                              [this] {
                                  auto *f = new TEditPlayerCricketstats(conn());
                                  // The match, the player and the innings pick out one of the rows
                                  // inserted by the fixture; 80101 is the first batter of Team1.
                                  f->MatchID = Match;
                                  f->PlayerID = 80101;
                                  f->InningsNo = 1;
                                  f->BattingTeamID = Team1;
                                  f->FieldingTeamID = Team2;
                                  f->FormShow();
                                  ExpectEveryEditedDataSetRegistered(*f);
                                  // RUNS_SCORED starts at 0 in the fixture, so 42 can only come
                                  // from the typing.
                                  return TypedWindow{std::unique_ptr<ui::Form>(f),
                                                     [f] { TypeInto(f->fields()->editor("RUNS_SCORED"), "42"); },
                                                     [f] { return f->Innings.value("RUNS_SCORED").toString(); }};
                              },
                              [this] { return rowsOf({"select * from PLAYERINNINGS order by 1,2,3,4"}); }});
}

TEST_F(TypedMatchWindows, ThePlayersOfAGameAskBeforeTypedWorkGoes)
{
    DriveTypedWindow(script, {"players of a game", "TEditPlayerMatchForm", "3", "the players of game 1",
                              [this] {
                                  auto *f = new TEditPlayerMatchForm(conn());
                                  f->MatchID = Match;
                                  f->Team1ID = Team1;
                                  f->Team2ID = Team2;
                                  // Has to match the GAMENO of the fixture's MATCHSCORES row.
                                  f->GameNo = 1;
                                  f->FormShow();
                                  ExpectEveryEditedDataSetRegistered(*f);
                                  return TypedWindow{std::unique_ptr<ui::Form>(f),
                                                     [f] { TypeInto(f->fields()->editor("T1HCP"), "3"); },
                                                     [f] { return f->game().value("T1HCP").toString(); }};
                              },
                              [this] { return rowsOf({"select * from MATCHSCORES order by 1,2"}); }});
}

TEST_F(TypedMatchWindows, ThePlayersRolesAskBeforeAddedRolesGo)
{
    // Nothing is typed here: adding a role is the work that could be lost. The expected "1" is
    // therefore the number of roles the window holds after the addition, not a text put into an
    // editor.
    DriveTypedWindow(script, {"roles of a player", "TPlayerRolesForm", "1", "the roles and positions of First80101",
                              [this] {
                                  auto *f = new TPlayerRolesForm(conn());
                                  // This window gets its player, team, match and sport through
                                  // Open instead of through members and FormShow.
                                  f->Open(80101, Team1, Match, 10);
                                  ExpectEveryEditedDataSetRegistered(*f);
                                  return TypedWindow{std::unique_ptr<ui::Form>(f), [f] { f->AddRole(9602); },
                                                     [f] { return QString::number(f->roles().recordCount()); }};
                              },
                              [this] { return rowsOf({"select * from GAMEPLAYERROLES order by 1,2,3,4"}); }});
}

TEST_F(TypedMatchWindows, TheCareerStatisticsEditorAsksBeforeTypedStatisticsGo)
{
    // Opened once for the whole test: every window built below edits this same data set, on the
    // fixture's single career row.
    career.open();
    DriveTypedWindow(script, {"career statistics", "TEditCareerStats", "21", "the career statistics of First80101",
                              [this] {
                                  // The editor expects a row that is already being edited. Closing
                                  // an earlier window may have posted or cancelled the row, which
                                  // puts the data set back in Browse, so editing is started again
                                  // only then.
                                  if (career.state() == db::DataSetState::Browse)
                                      career.edit();
                                  auto *f = new TEditCareerStats();
                                  f->OpenCareerStats(career, QStringLiteral("First80101 Sur80101"));
                                  ExpectEveryEditedDataSetRegistered(*f);
                                  // The value is read from the fixture's data set, not from the
                                  // form, because the two share the row.
                                  return TypedWindow{std::unique_ptr<ui::Form>(f),
                                                     [f] { TypeInto(f->editor("GAMESPLAYED"), "21"); },
                                                     [this] { return career.value("GAMESPLAYED").toString(); }};
                              },
                              // What the member window gets back: the row posted, or left as it was.
                              [this] {
                                  // Looks at the data set in memory instead of the table, and adds
                                  // its state: the right value with the row still in edit would
                                  // mean that the window had not finished its work.
                                  return QStringList{career.value("GAMESPLAYED").toString(),
                                                     career.state() == db::DataSetState::Browse ? "posted or left"
                                                                                                 : "still editing"};
                              }});
}

namespace {

// Gives the cricket match one batter in innings 1, so the scorecard's grid has a first row to type
// into.
class TypedCricketWindows : public CricketTest
{
protected:
    TypedCricketWindows()
    {
        exec("insert into PLAYERINNINGS (MATCH_ID, PLAYER_ID, TEAM_ID, INNINGS_NUM, BAT_POSITION) values (?, ?, ?,"
             " 1, 1)",
             {Match, Team1 * 100 + 1, Team1});
    }

    // Wraps the scorecard for DriveTypedWindow. The caller's functions take the form by reference,
    // and the lambdas here bind them to this form; they are captured by value because the
    // parameters are gone once open returns. The form gets its match in the constructor, so there
    // is no separate FormShow.
    TypedWindow open(std::function<void(TCricketResultsForm &)> type,
                     std::function<QString(TCricketResultsForm &)> held)
    {
        auto *f = new TCricketResultsForm(conn(), Match);
        ExpectEveryEditedDataSetRegistered(*f);
        return {std::unique_ptr<ui::Form>(f), [f, type] { type(*f); }, [f, held] { return held(*f); }};
    }

    QStringList stored() { return snapshot(); }
};

} // namespace

// The scorecard: runs typed into an innings (187) and into a batter's line
// (145), each still in its editor.
TEST_F(TypedCricketWindows, TheScorecardAsksBeforeTypedRunsGo)
{
    DriveTypedWindow(script, {"scorecard, innings runs", "TCricketResultsForm", "187", "the 1st innings of Side 701",
                              [this] {
                                  return open([](TCricketResultsForm &f) {
                                      // The two arguments choose the innings and the side; 1, 1 is
                                      // what the question calls the 1st innings of Side 701.
                                      TypeInto(f.inningsFields(1, 1).editor("SCORE"), "187");
                                  },
                                              [](TCricketResultsForm &f) {
                                                  return f.inningsData(1, 1).value("SCORE").toString();
                                              });
                              },
                              [this] { return stored(); }});
    // (Its grid writes a cell at once: the open cell is named as typed and
    // goes in only with the save.)
    DriveTypedWindow(script, {"scorecard, a batter's runs", "TCricketResultsForm", "145",
                              "\"145\" typed on the page \"1st Innings - Side 701\"",
                              [this] {
                                  return open(
                                      [](TCricketResultsForm &f) {
                                          // Brings the batters' page to the front, the one that
                                          // the question is expected to name.
                                          f.tabs()->setCurrentIndex(2);
                                          QTableView *g = f.playerInningsGrid(1, 1);
                                          // Row 0 is the only batter inserted. The column is fixed
                                          // by position, while the stored value is looked up by
                                          // field name below, so a new order of the grid's columns
                                          // means changing the 6.
                                          TypeIntoCell(g, g->model()->index(0, 6), "145");
                                      },
                                      // The cell's editor, still open, or what the row holds.
                                      [](TCricketResultsForm &f) {
                                          QTableView *g = f.playerInningsGrid(1, 1);
                                          // An item view makes its open editor a direct child of
                                          // the viewport. The user property is the value such an
                                          // editor edits, and a closed editor may linger hidden
                                          // until it is deleted, so hidden ones are ignored.
                                          for (QWidget *w : g->viewport()->findChildren<QWidget *>(
                                                   Qt::FindDirectChildrenOnly))
                                              if (w->metaObject()->userProperty().isValid() && !w->isHidden())
                                                  return w->metaObject()->userProperty().read(w).toString();
                                          db::DataSet &d = f.playerInningsData(1, 1);
                                          return d.value(0, d.fieldIndex("RUNS_SCORED")).toString();
                                      });
                              },
                              [this] { return stored(); }});
}

TEST_F(QuickEntryTest, QuickEntryAsksBeforeTypedResultsGo)
{
    // Finds the grid row of match 9001. Grid rows count from 1 and the day's rows from 0, so the
    // first match gives 1, and 0 means not found. The functions below subtract 1 again and need
    // the match to be in the day's list.
    const auto gridRow = [](TQuickEntryForm &f) {
        for (int r = 1; r <= f.day().rows.size(); ++r)
            if (f.day().rows[r - 1].matchId == 9001)
                return r;
        return 0;
    };
    DriveTypedWindow(script, {"quick entry, goals", "TQuickEntryForm", "13", "the result of",
                              [this, gridRow] {
                                  auto *f = new TQuickEntryForm(conn());
                                  f->MatchDate = day();
                                  // The day has to be set before the form is shown, since FormShow
                                  // takes no arguments.
                                  f->FormShow();
                                  const int i = f->ComboSports->findText("Football");
                                  f->ComboSports->setCurrentIndex(i);
                                  // Setting the index in code does not emit activated, which Qt
                                  // sends only when a user picks an entry, so it is sent by hand
                                  // to make the form react to the sport.
                                  emit f->ComboSports->activated(i);
                                  return TypedWindow{
                                      std::unique_ptr<ui::Form>(f),
                                      [f, gridRow] {
                                          // The grid row is looked up at the moment of typing,
                                          // when the sport has been chosen and the list is filled.
                                          // Column 4 is the same cell that is read back through
                                          // cells[4].
                                          TypeIntoCell(f->ResultsGrid, f->model()->indexOf(gridRow(*f), 4), "13");
                                      },
                                      [f, gridRow] { return f->day().rows[gridRow(*f) - 1].cells[4]; }};
                              },
                              [this] {
                                  // Joins the played flag and the first score into one text, such
                                  // as "T/13". In SQL a null would make the whole text null, so a
                                  // missing flag becomes empty and a missing score -1, and an
                                  // unplayed match still gives something to compare.
                                  return QStringList{scalar("select coalesce(PLAYED, '') || '/' ||"
                                                            " coalesce(TEAM_1_SCORE, -1) from MATCHES"
                                                            " where MATCH_ID=9001")
                                                         .toString()};
                              }});
}
