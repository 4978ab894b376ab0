// What is typed in the full match entry window is never lost unasked: for
// every way a sport's result is entered (scores, goals, innings, sets, rinks,
// periods, games, statistics cells), on an unplayed and on a played match,
// Escape, the close box and Cancel name what was typed - also a value still
// open in its editor - before it goes, and Cancel goes back to it. Offscreen, on a real
// database.
#include "MatchFixture.h"
#include "TestResultWindows.h"

#include <core/GlobalState.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/FieldBindings.h>
#include <results/forms/GeneralResultsForm.h>

#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

namespace {

// Where a style's figure is typed: a field of the window (its editor), or a
// cell of one of its grids.
struct Place
{
    // Exactly one of field and grid is set. typeOpen and the tests look at grid first and
    // otherwise use field unchecked, so a Place with neither must be caught by an assertion
    // beforehand.
    QWidget *field = nullptr;
    QAbstractItemView *grid = nullptr;
    // A plain model index is only good for the model's present state, so a Place is used right
    // after it is made and not kept from one round to the next.
    QModelIndex cell;
};

// One row of the table the tests loop over. setUp writes to the database and so runs before the
// window is opened; place and value need the open window. All three work on side 1 or on the match
// itself.
struct Style
{
    const char *name;
    std::function<void(MatchTest &)> setUp;    // the competition and the stored rows of a played match
    std::function<Place(TGeneralResultsForm &)> place;
    std::function<QVariant(TGeneralResultsForm &)> value;   // the figure as the window holds it
    const char *named;                          // the words naming it (%1: side 1's name)
};

// The tests call reset, a style's setUp and mostly played(), and only then open(), so that the
// rows are in place when the window starts. Questions go through script: a test clears it, queues
// the answers it expects, triggers the closing, then checks that nothing is pending and how many
// questions were asked.
class TypedWorkTest : public MatchTest
{
protected:
    TestResultWindows windows;

    // The periods style sets this global. reset() clears it before the next style, but a test that
    // ends early on a failed assertion would otherwise hand it on to the next test.
    ~TypedWorkTest() override { Globals().ClientID.clear(); }

    // The match and the competitor kind are set before FormShow, which is called by hand ahead of
    // show(). The caller owns the window; in the loops it is destroyed at the end of the round,
    // before reset() changes the rows for the next one.
    std::unique_ptr<TGeneralResultsForm> open()
    {
        auto form = std::make_unique<TGeneralResultsForm>(conn());
        form->MatchID = Match;
        form->CompetitorKind = 1;
        form->FormShow();
        form->show();
        return form;
    }

    // Compares the field name the model gives for a header under UserRole, ignoring case, and not
    // the caption the user sees. Without a match the result is -1, which names no column; the
    // first test asserts that the cell made from it is valid.
    static int columnOf(QAbstractItemView *grid, const QString &field)
    {
        QAbstractItemModel *m = grid->model();
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal, Qt::UserRole).toString().compare(field, Qt::CaseInsensitive) == 0)
                return c;
        return -1;
    }

    // Types Text into the place and leaves the editor open (no Enter, no
    // other control taking the focus). Returns the widget the keys went to.
    static QWidget *typeOpen(TGeneralResultsForm &form, const Place &p, const QString &text)
    {
        QWidget *editor = p.field;
        if (p.grid) {
            // The cell's editor, opened unless still open from before (a No keeps it).
            const auto openEditor = [&p]() -> QWidget * {
                // An item view places its cell editors directly in the viewport, and an editor
                // widget has a user property, which tells it from other children. A closed editor
                // is hidden at once but deleted later, so hidden ones are passed over.
                for (QWidget *w : p.grid->viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                    if (w->metaObject()->userProperty().isValid() && !w->isHidden())
                        return w;
                return nullptr;
            };
            editor = openEditor();
            if (!editor) {
                p.grid->setCurrentIndex(p.cell);
                p.grid->edit(p.cell);
                editor = openEditor();
            }
        } else {
            p.field->setFocus();
        }
        // The view opened no editor for the cell. The null goes back to the test, which asserts on
        // it.
        if (!editor)
            return nullptr;
        // Selecting the old text makes the keys replace it: over a stored 25, typing 30 gives 30
        // and not 2530.
        if (auto *line = qobject_cast<QLineEdit *>(editor))
            line->selectAll();
        else if (auto *spin = qobject_cast<QAbstractSpinBox *>(editor))
            spin->selectAll();
        QTest::keyClicks(editor, text);
        return editor;
    }

    // The style's place, on its page shown (showing a page may read its
    // lists again).
    static Place shownPlace(TGeneralResultsForm &form, const Style &s)
    {
        // This first lookup only serves to find the page. Its cell may be stale once the page is
        // current, so the place is looked up a second time for the result.
        Place p = s.place(form);
        if (QWidget *page = PageOf(form, p.grid ? static_cast<QWidget *>(p.grid) : p.field))
            form.pages()->setCurrentWidget(page);
        return s.place(form);
    }

    // Climbs from the widget through its parents until one is a page of the tab widget; indexOf
    // gives -1 for the others. The result is null for a widget outside the pages, and shownPlace
    // then leaves the current page as it is.
    static QWidget *PageOf(TGeneralResultsForm &form, QWidget *w)
    {
        for (; w; w = w->parentWidget())
            if (w->parentWidget() && form.pages()->indexOf(w) >= 0)
                return w;
        return nullptr;
    }

    // The caption must match exactly, so a mnemonic ampersand in the button's text would count as
    // a difference.
    static QPushButton *button(TGeneralResultsForm &form, const QString &caption)
    {
        for (QPushButton *b : form.findChildren<QPushButton *>())
            if (b->text() == caption)
                return b;
        return nullptr;
    }

    // What a save or an undo writes for this match, as text.
    QStringList stored()
    {
        // The fixed sort order makes two readings comparable line by line. The literal 8001 here,
        // and 8001 and 80 in reset(), must agree with the Match and Comp ids the other statements
        // bind.
        return rowsOf({"select * from MATCHES where MATCH_ID=8001",
                       "select * from TEAMSTAT where MATCHID=8001 order by 1,2,3",
                       "select * from TEAMSTATBOWLS where MATCH_ID=8001 order by 1,2",
                       "select * from MATCHSCORES where MATCHID=8001 order by 1,2",
                       "select * from GAMEPLAYERS where MATCHID=8001 order by 1,2,3"});
    }

    // Changes the MATCHES row only. The statistics a setUp wrote stay, so the unplayed variant of
    // a style also opens on stored figures. The totals 48 and 43 are those of the rinks style.
    void played(bool on)
    {
        if (on)
            exec("update MATCHES set PLAYED='T', WINNER=?, TEAM_1_SCORE=48, TEAM_2_SCORE=43 where MATCH_ID=?",
                 {Team1, Match});
        else
            exec("update MATCHES set PLAYED='F', WINNER=null, TEAM_1_SCORE=null, TEAM_2_SCORE=null where MATCH_ID=?",
                 {Match});
    }

    // Defines a statistic and switches it on for the competition; the same number serves as
    // UNIQUEID and CODEID. statId is the number in the STAT column the style then edits: 20 goes
    // with STAT20, 1 with STAT1. Ids must be 990200 or higher, or reset() will not remove them.
    void stat(int uniqueId, int codeType, int statId, const char *abbrev)
    {
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, ABBREV, EVALUATION)"
             " values (?, ?, ?, (select SPORT_ID from COMP where COMP_ID=?), ?, ?, ?, 'S')",
             {uniqueId, codeType, uniqueId, Comp, statId, QString(abbrev) + " name", abbrev});
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYORDER, CALC) values (?, ?, ?, ?,"
             " 1, 'F')",
             {Comp, codeType, uniqueId, uniqueId});
    }

    // The first statement makes sure the row exists and the second sets a single column, so
    // repeated calls for one team and period add up in one row. A column name cannot be bound as a
    // parameter, hence the text replacement.
    void teamStat(int team, int period, const QString &column, double value)
    {
        exec("update or insert into TEAMSTAT (MATCHID, TEAMID, PERIODNO) values (?, ?, ?) matching (MATCHID, TEAMID,"
             " PERIODNO)",
             {Match, team, period});
        exec(QString("update TEAMSTAT set %1=? where MATCHID=? and TEAMID=? and PERIODNO=?").arg(column),
             {value, Match, team, period});
    }

    // If the window has no editor for that name, field and grid are both null, which the first
    // test catches with its assertion.
    static Place field(TGeneralResultsForm &f, const char *name) { return {f.scoreEditor(1, name), nullptr, {}}; }

    // The order matters: two tests take the rinks style by its position, styles()[5], so a new
    // style belongs after it. The set-ups capture this, so the list must not outlive the test
    // object.
    std::vector<Style> styles()
    {
        // Reads the current row of side 1's statistics. That is enough for the styles that store
        // one row per team; the periods style has several and searches for its own.
        const auto statValue = [](const char *column) {
            return [column](TGeneralResultsForm &f) { return f.teamStats(1).value(column); };
        };
        // The first style has an empty set-up because reset() already puts the competition on
        // sport 10.
        return {
            {"score (soccer)", [](MatchTest &) {},
             [](TGeneralResultsForm &f) { return field(f, "TEAM_1_SCORE"); },
             [](TGeneralResultsForm &f) { return f.matchData().value("TEAM_1_SCORE"); },
             "the match's scores and details"},
            {"goals (football)",
             [this](MatchTest &) {
                 exec("update COMP set SPORT_ID=1 where COMP_ID=?", {Comp});
                 teamStat(Team1, 0, "STAT7", 7);
             },
             [](TGeneralResultsForm &f) { return field(f, "STAT7"); }, statValue("STAT7"),
             "the team statistics of %1"},
            {"innings (baseball)",
             [this](MatchTest &) {
                 exec("update COMP set SPORT_ID=2 where COMP_ID=?", {Comp});
                 exec("update MATCHES set INNINGS=9 where MATCH_ID=?", {Match});
             },
             [](TGeneralResultsForm &f) { return field(f, "INNINGS"); },
             [](TGeneralResultsForm &f) { return f.matchData().value("INNINGS"); }, "the match's scores and details"},
            {"sets (volleyball)",
             [this](MatchTest &) {
                 exec("update COMP set SPORT_ID=11, SETSPERMATCH=3 where COMP_ID=?", {Comp});
                 teamStat(Team1, 0, "STAT1", 25);
             },
             [](TGeneralResultsForm &f) { return field(f, "STAT1"); }, statValue("STAT1"),
             "the team statistics of %1"},
            {"sets (lawn bowls)",
             [this](MatchTest &) {
                 exec("update COMP set SPORT_ID=3, SCORESTYLE='S' where COMP_ID=?", {Comp});
                 teamStat(Team1, 0, "STAT28", 21);
             },
             [](TGeneralResultsForm &f) { return field(f, "STAT28"); }, statValue("STAT28"),
             "the team statistics of %1"},
            {"rinks (lawn bowls)",
             [this](MatchTest &) {
                 exec("update COMP set SPORT_ID=3, SCORESTYLE='R', NUM_RINKS=2, RINK_WIN_PTS=2, RINK_LOSS_PTS=0,"
                      " RINK_TIE_PTS=1, WIN_PTS=10, LOSS_PTS=0, DRAW_PTS=5 where COMP_ID=?",
                      {Comp});
                 // Rink 2 is 23 for both sides, so the aggregates are 25+23=48 and 20+23=43, the
                 // same as the scores played() writes. Change one and the others have to follow.
                 const char *rinks = "insert into TEAMSTATBOWLS (MATCH_ID, TEAM_ID, RINK_1, RINK_2, AGGREGATE)"
                                     " values (?, ?, ?, 23, ?)";
                 exec(rinks, {Match, Team1, 25, 48});
                 exec(rinks, {Match, Team2, 20, 43});
             },
             [](TGeneralResultsForm &f) { return Place{f.rinkEditor(1, 1), nullptr, {}}; },
             [](TGeneralResultsForm &f) { return f.bowlsRinks(1).value("RINK_1"); }, "the rink scores of %1"},
            {"periods (federation basketball)",
             [this](MatchTest &) {
                 exec("update COMP set SPORT_ID=6 where COMP_ID=?", {Comp});
                 // This style needs the client id as well as the sport, and both before the window
                 // opens.
                 Globals().ClientID = "0003";
                 // Row 0 carries the total of the four periods: 4 times 10 is 40. Both teams get
                 // all five rows.
                 for (int p = 0; p <= 4; ++p)
                     for (int team : {Team1, Team2})
                         teamStat(team, p, "STAT21", p == 0 ? 40 : 10);
             },
             [](TGeneralResultsForm &f) {
                 QTableView *g = f.periodGrid(1);
                 // Row 0, column 1 has to be STAT21 of period 1, because that is the figure the
                 // value function below reads back.
                 return Place{nullptr, g, g->model()->index(0, 1)};
             },
             [](TGeneralResultsForm &f) {
                 // With rows for periods 0 to 4 the current row may be any of them, so the row is
                 // found by its PERIODNO. If none fits, the empty value converts to 0 and the
                 // comparison with the typed figure fails.
                 db::DataSet &d = f.teamStats(1);
                 for (int r = 0; r < d.recordCount(); ++r)
                     if (d.value(r, d.fieldIndex("PERIODNO")).toInt() == 1)
                         return d.value(r, d.fieldIndex("STAT21"));
                 return QVariant();
             },
             "the team statistics of %1"},
            {"games (table tennis)",
             [this](MatchTest &) {
                 exec("update COMP set SPORT_ID=13, SETSPERMATCH=3, WINNINGSCORE=11 where COMP_ID=?", {Comp});
                 exec("insert into MATCHSCORES (MATCHID, GAMENO, MATCHSTATUS, S1T1, S1T2) values (?, 1, 'N', 11, 4)",
                      {Match});
             },
             [](TGeneralResultsForm &f) {
                 QTableView *g = f.gamesGrid();
                 // Column 2 has to show S1T1, the field read back below; the set-up stores 11
                 // there.
                 return Place{nullptr, g, g->model()->index(0, 2)};
             },
             [](TGeneralResultsForm &f) { return f.games().value(0, f.games().fieldIndex("S1T1")); },
             "the individual games"},
            {"team statistics cell (football)",
             [this](MatchTest &) {
                 exec("update COMP set SPORT_ID=1 where COMP_ID=?", {Comp});
                 // The grid column to edit is found by field name, so the statistic must be active
                 // for the competition before the window opens.
                 stat(990201, -5, 20, "TK");
                 teamStat(Team1, 0, "STAT20", 5);
             },
             [](TGeneralResultsForm &f) {
                 QTableView *g = f.teamStatsGrid(1);
                 return Place{nullptr, g, g->model()->index(0, columnOf(g, "STAT20"))};
             },
             statValue("STAT20"), "the team statistics of %1"},
            {"player statistics cell (football)",
             [this](MatchTest &) {
                 exec("update COMP set SPORT_ID=1 where COMP_ID=?", {Comp});
                 stat(990202, -4, 1, "K");
                 exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID, STAT1) values (?, 80101, ?, 3)",
                      {Match, Team1});
             },
             [](TGeneralResultsForm &f) {
                 // Grid row 0 and record 0 of the line-up must be the same player, since the cell
                 // is typed into by one and read back by the other.
                 QTableView *g = f.lineupGrid(1);
                 return Place{nullptr, g, g->model()->index(0, columnOf(g, "STAT1"))};
             },
             [](TGeneralResultsForm &f) { return f.lineup(1).value(0, f.lineup(1).fieldIndex("STAT1")); },
             "the line-up and player statistics of %1"},
        };
    }

    // Many styles run on one database within a single test, so this takes back what the previous
    // one left. A style that writes to another table, or to a COMP or MATCHES column that would
    // affect its neighbours, needs it added here. ACTIVESTATS is emptied before STATCODES, whose
    // rows it refers to by UNIQUEID.
    void reset()
    {
        Globals().ClientID.clear();
        for (const char *sql :
             {"delete from TEAMSTAT where MATCHID=8001", "delete from TEAMSTATBOWLS where MATCH_ID=8001",
              "delete from MATCHSCORES where MATCHID=8001", "delete from GAMEPLAYERS where MATCHID=8001",
              "delete from ACTIVESTATS where COMPID=80", "delete from STATCODES where UNIQUEID>=990200"})
            exec(sql);
        exec("update COMP set SPORT_ID=10, SCORESTYLE=null, NUM_RINKS=null, HASRESULTS='T' where COMP_ID=?", {Comp});
        exec("update MATCHES set INNINGS=null where MATCH_ID=?", {Match});
    }
};

} // namespace

// Nothing typed: a played match closes without a word, an unplayed one asks
// only whether to undo it; an editor opened and left as it was is no typing.
TEST_F(TypedWorkTest, NothingTypedAsksNothingAboutTypedWork)
{
    for (const Style &s : styles())
        for (bool wasPlayed : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (wasPlayed ? ", played" : ", unplayed"));
            reset();
            s.setUp(*this);
            played(wasPlayed);
            auto form = open();
            const Place p = shownPlace(*form, s);
            ASSERT_TRUE(p.field || p.grid);
            if (p.grid) {
                ASSERT_TRUE(p.cell.isValid());
                p.grid->setCurrentIndex(p.cell);
                // Opens the cell's editor without a key pressed, so an open editor holding the
                // stored value must not count as typed work.
                p.grid->edit(p.cell);
            } else {
                p.field->setFocus();
            }
            EXPECT_EQ(form->typedWork(), QStringList());
            // Starts the record afresh, so that the count below covers the closing alone.
            script.clear();
            if (!wasPlayed)
                script.answer(ui::Button::No, "undo this match now");
            form->close();
            EXPECT_EQ(script.pending(), 0);
            // One question for an unplayed match is the undo offer; a second would mean that typed
            // work was reported where there is none.
            EXPECT_EQ(script.asked().size(), wasPlayed ? 0 : 1);
            EXPECT_FALSE(form->isVisible());
        }
}

// Typed and still in its editor: Escape, the close box and Cancel each name
// it first, and Cancel keeps the window with it; No then loses it (an
// unplayed match is then offered the undo) and nothing of it is stored.
TEST_F(TypedWorkTest, EveryStyleNamesTypedWorkBeforeItIsLostAndCancelKeepsIt)
{
    for (const Style &s : styles())
        for (bool wasPlayed : {false, true}) {
            SCOPED_TRACE(std::string(s.name) + (wasPlayed ? ", played" : ", unplayed"));
            reset();
            s.setUp(*this);
            played(wasPlayed);
            // Taken before the window opens, so the comparison at the end would also show anything
            // that merely opening it had written.
            const QStringList before = stored();
            auto form = open();
            QString named = QString::fromLatin1(s.named);
            // Two of the texts, the match's scores and the individual games, have no placeholder;
            // calling arg on them would only bring a Qt warning.
            if (named.contains("%1"))
                named = named.arg(form->matchData().value("TEAM1NAME").toString());
            // Goes up after each round that keeps its figure, so a round cannot pass on the figure
            // of the one before. A field gets 30, 31 and 32; a grid cell gets 30, loses it to
            // Escape, then gets 30 and 31.
            int typed = 30;
            for (const char *how : {"Escape", "close box", "Cancel"}) {
                SCOPED_TRACE(how);
                const Place p = shownPlace(*form, s);
                QWidget *editor = typeOpen(*form, p, QString::number(typed));
                ASSERT_TRUE(editor);
                script.clear();
                // A grid's open editor takes Escape for itself, so the key does not reach the
                // window and no question may be queued. From a plain field the key does get to the
                // window.
                const bool gridEscape = p.grid && QLatin1String(how) == QLatin1String("Escape");
                if (!gridEscape)
                    script.answer(ui::Button::Cancel, named);
                if (QLatin1String(how) == QLatin1String("Escape"))
                    QTest::keyClick(editor, Qt::Key_Escape);
                else if (QLatin1String(how) == QLatin1String("close box"))
                    form->close();
                else
                    button(*form, "Cancel")->click();
                EXPECT_EQ(script.pending(), 0);
                EXPECT_TRUE(form->isVisible());
                if (gridEscape) {
                    // Escape in an open cell gives the cell back its value
                    // (the user's own undoing of that cell) and closes nothing.
                    EXPECT_TRUE(script.asked().isEmpty());
                    // Deletes the closed cell editor now. Deferred deletion waits for an event
                    // loop, and the test does not return to one between rounds.
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    continue;
                }
                ASSERT_EQ(script.asked().size(), 1);
                EXPECT_TRUE(script.asked()[0].text.contains(named)) << script.asked()[0].text.toStdString();
                // Reads the window's data set and not the editor, so this holds only if the text
                // still open in the editor was taken over by the time Cancel went back to the
                // window.
                EXPECT_EQ(s.value(*form).toDouble(), typed);
                ++typed;
            }
            // The figure of the last round is still unsaved here, so this closing asks about it
            // once more. For an unplayed match the undo offer follows as a second question, and
            // the answers are queued in that order.
            script.clear();
            script.answer(ui::Button::No, named);
            if (!wasPlayed)
                script.answer(ui::Button::No, "undo this match now");
            form->close();
            EXPECT_EQ(script.pending(), 0);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(stored(), before);
        }
}

// A lawn bowls rink changed on a played match (25 to 30, aggregate 48 to 53)
// is named at Escape; Cancel keeps it and the save stores it, No stores
// nothing.
TEST_F(TypedWorkTest, AChangedRinkOfAPlayedMatchIsNamedAndSavedOrLeftAsStored)
{
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept and saved" : "lost");
        reset();
        // Position 5 is the rinks style, which stores 25 and 23 for side 1.
        styles()[5].setUp(*this);
        played(true);
        auto form = open();
        // Written straight into the data set with no editor involved, so the change has to be
        // noticed in the data itself. The aggregate follows at once: 30+23=53.
        form->bowlsRinks(1).setValue("RINK_1", 30);
        EXPECT_EQ(form->bowlsRinks(1).value("AGGREGATE").toDouble(), 53);
        script.clear();
        script.answer(keep ? ui::Button::Cancel : ui::Button::No, "the rink scores of Side 801");
        QTest::keyClick(form.get(), Qt::Key_Escape);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(form->isVisible(), keep);
        if (keep) {
            script.clear();
            // The Cancel above must have left the change in the window, or the save would have
            // nothing to store and the row would still read 25/48.
            ASSERT_TRUE(form->Save());
        }
        // The casts drop any decimals, so the two figures compare as plain text such as 30/53.
        EXPECT_EQ(scalar("select cast(RINK_1 as integer)||'/'||cast(AGGREGATE as integer) from TEAMSTATBOWLS where"
                         " MATCH_ID=? and TEAM_ID=?",
                         {Match, Team1})
                      .toString(),
                  keep ? "30/53" : "25/48");
    }
}

// A value an editor holds that its field cannot take is named as it stands,
// never dropped unasked.
TEST_F(TypedWorkTest, AnUnreadableValueInAnOpenEditorIsNamed)
{
    reset();
    styles()[5].setUp(*this);
    played(true);
    auto form = open();
    // Uses rink 2, not the rink 1 of the style's own place. The text starts with a digit but is no
    // number, so the data set cannot hold it and it exists in the editor alone.
    QWidget *editor = typeOpen(*form, {form->rinkEditor(1, 2), nullptr, {}}, "2x");
    ASSERT_TRUE(editor);
    script.clear();
    // The question is expected to name the single field here, and not the rink scores of the side
    // as for a readable figure.
    script.answer(ui::Button::Cancel, "Rink 2");
    form->close();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(form->isVisible());
    // Cancel must leave the text exactly as typed, neither cleared nor cut down to 2.
    EXPECT_EQ(qobject_cast<QLineEdit *>(editor)->text(), "2x");
}

// Every data set an editor of the window writes into is one the window
// owns, so that what is typed on a page added later is looked for too.
TEST_F(TypedWorkTest, EveryEditedDataSetIsOwnedByTheWindow)
{
    for (const Style &s : styles()) {
        SCOPED_TRACE(s.name);
        reset();
        s.setUp(*this);
        auto form = open();
        // Compared by address below: what counts is that the window lists the very data set an
        // editor writes to, not one with the same contents.
        const QList<const db::DataSet *> owned = form->typedDataSets();
        for (ui::FieldBindings *fields : form->findChildren<ui::FieldBindings *>())
            EXPECT_TRUE(owned.contains(&fields->model()->dataSet())) << fields->panel()->objectName().toStdString();
        for (QAbstractItemView *view : form->findChildren<QAbstractItemView *>()) {
            // Views that cannot be edited have nothing to lose. Header views are item views too,
            // so the search finds them and they are left out.
            if (view->editTriggers() == QAbstractItemView::NoEditTriggers || qobject_cast<QHeaderView *>(view))
                continue;
            QAbstractItemModel *m = view->model();
            // A view may show its data through one or more proxies, for sorting as an example; the
            // data set hangs on the innermost model.
            while (auto *proxy = qobject_cast<QAbstractProxyModel *>(m))
                m = proxy->sourceModel();
            // Views on other kinds of model do not write to a data set and are passed over.
            if (auto *model = dynamic_cast<ui::DataSetModel *>(m)) {
                EXPECT_TRUE(owned.contains(&model->dataSet()))
                    << view->metaObject()->className() << " " << view->objectName().toStdString() << " in "
                    << (view->parentWidget() ? view->parentWidget()->metaObject()->className() : "");
            }
        }
        script.clear();
        // played() is not called in this test, so the match counts as unplayed and closing brings
        // the undo offer.
        script.answer(ui::Button::No, "undo this match now");
        form->close();
    }
}
