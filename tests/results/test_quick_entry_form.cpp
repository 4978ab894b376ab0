// "Quick Match Entry" offscreen: the day's grid per sport, typing, the menu,
// forfeits and OK.
#include "QuickFixture.h"

#include <core/EPYCException.h>
#include <fixtures/forms/DateDialogs.h>
#include <results/forms/QuickEntryForm.h>
#include <results/forms/RoundDescForm.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::QuickEntryTest;

namespace {

// The shown captions of columns 4 to 9, "-" for a hidden one.
QString Shown(TQuickEntryForm &form)
{
    QStringList out;
    for (int c = 4; c <= 9; ++c)
        out << (form.ResultsGrid->isColumnHidden(c)
                    ? QStringLiteral("-")
                    : form.model()->headerData(c, Qt::Horizontal).toString());
    return out.join('|');
}

void ChooseSport(TQuickEntryForm &form, const QString &name)
{
    const int i = form.ComboSports->findText(name);
    ASSERT_GE(i, 0) << name.toStdString();
    form.ComboSports->setCurrentIndex(i);
    emit form.ComboSports->activated(i);
}

int GridRowOf(TQuickEntryForm &form, int matchId)
{
    for (int r = 1; r <= form.day().rows.size(); ++r)
        if (form.day().rows[r - 1].matchId == matchId)
            return r;
    return 0;
}

bool Type(TQuickEntryForm &form, int gridRow, int column, const QString &text)
{
    return form.model()->setData(form.model()->indexOf(gridRow, column), text);
}

} // namespace

TEST_F(QuickEntryTest, TheGridFollowsTheSportAndTheBowlsMatchType)
{
    TQuickEntryForm form(conn());
    script.answerChoice(0, "Match Date");
    const QDate chosen = form.ChooseMatchDate();
    EXPECT_EQ(chosen, day().addDays(7)) << "the newest day comes first";
    form.MatchDate = day();
    form.FormShow();

    ChooseSport(form, "Football");
    EXPECT_EQ(Shown(form), "Goals|Behds|Spr Gls|-|-|Score");
    // A node per competition name.
    ASSERT_EQ(form.model()->rowCount(), 2);
    EXPECT_EQ(form.model()->data(form.model()->index(0, 1)).toString(), "Senior Football");
    EXPECT_EQ(form.model()->data(form.model()->index(1, 1)).toString(), "Super League");
    const int plain = GridRowOf(form, 9001), bye = GridRowOf(form, 9002), super = GridRowOf(form, 9101);
    // Painted cells: other competitions' super goals, a bye's scores.
    struct Painted
    {
        int row, column;
        bool locked;
    } painted[] = {{plain, 6, true}, {plain, 13, true}, {plain, 4, false}, {super, 6, false},
                   {bye, 4, true},   {bye, 16, true},   {bye, 3, false}};
    for (const Painted &p : painted) {
        const QVariant colour = form.model()->data(form.model()->indexOf(p.row, p.column), Qt::BackgroundRole);
        EXPECT_EQ(colour.isValid() && colour.value<QColor>() == LockedCellColor, p.locked)
            << "row " << p.row << " column " << p.column;
    }
    EXPECT_EQ(form.model()->data(form.model()->indexOf(bye, QuickCol::Team2)).toString(), "Bye");
    EXPECT_FALSE(form.model()->flags(form.model()->indexOf(bye, 4)) & Qt::ItemIsEditable);

    ChooseSport(form, "Volleyball");
    EXPECT_EQ(Shown(form), "Set 1|Set 2|Set 3|Set 4|Set 5|Score");

    ChooseSport(form, "Lawn Bowls");
    EXPECT_TRUE(!form.cxRadioGroupBowls->isHidden()) << "both kinds of bowls match";
    EXPECT_TRUE(form.BowlsSets->isChecked()) << "more sets matches than rinks";
    EXPECT_EQ(Shown(form), "Set 1|Set 2|Tie Break|-|Set Points|Sets");
    form.BowlsRinks->setChecked(true);
    EXPECT_EQ(Shown(form), "Rink 1|Rink 2|-|-|Agg|Score");
    const QModelIndex x = form.model()->indexOf(1, 6);
    EXPECT_EQ(form.model()->data(x).toString(), "x");
    EXPECT_EQ(form.model()->data(x, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

    // Only sets matches on the day: no choice shown.
    exec("update COMP set RECSTATUS=2 where COMP_ID=92");
    ChooseSport(form, "Lawn Bowls");
    EXPECT_TRUE(form.cxRadioGroupBowls->isHidden());
    EXPECT_TRUE(form.BowlsSets->isChecked());
}

TEST_F(QuickEntryTest, TypedRowsAreSavedByOKAndAFailedRowKeepsTheWindowOpen)
{
    TQuickEntryForm form(conn());
    form.MatchDate = day();
    form.FormShow();
    ChooseSport(form, "Lawn Bowls");
    form.BowlsRinks->setChecked(true);
    ASSERT_EQ(form.day().rows.size(), 1);
    // Only the home side typed: the away aggregate is missing.
    EXPECT_TRUE(Type(form, 1, 4, "20"));
    form.day().rows[0].cells[15].clear();
    EXPECT_TRUE(form.ChangesPending);
    form.UpdateButtonClick();
    EXPECT_EQ(form.result(), 0) << "the window stays open";
    EXPECT_TRUE(form.day().rows[0].changed);
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_TRUE(script.asked().last().text.contains("aggregate")) << script.asked().last().text.toStdString();

    EXPECT_TRUE(Type(form, 1, 11, "18"));
    form.UpdateButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.day().rows[0].changed);
    EXPECT_EQ(script.asked().last().text, "The number of matches updated was 1");
    EXPECT_EQ(scalar("select WINNER from MATCHES where MATCH_ID=9201").toInt(), 921);
}

TEST_F(QuickEntryTest, AForfeitClearsTheRowsFlagSoOKKeepsIt)
{
    TQuickEntryForm form(conn());
    form.MatchDate = day();
    form.FormShow();
    ChooseSport(form, "Football");
    const int r = GridRowOf(form, 9001);
    EXPECT_TRUE(Type(form, r, 4, "10"));
    EXPECT_EQ(form.day().rows[r - 1].cells[9], "60");
    EXPECT_EQ(form.MenuItems(r), (QStringList{"&Edit Match Details", "Team 901 forfeits", "Team 902 forfeits",
                                              "Double Forfeit", "Mouse Hover"}));
    form.ForfeitRow(r, 1);
    EXPECT_FALSE(form.day().rows[r - 1].changed);
    EXPECT_EQ(form.day().rows[r - 1].cells[QuickCol::Forfeit], "Yes");
    EXPECT_TRUE(form.MenuItems(r).contains("Undo Forfeit"));
    form.UpdateButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select FORFEIT || cast(TEAM_1_SCORE as integer) || '/' || cast(TEAM_2_SCORE as integer) from"
                     " MATCHES where MATCH_ID=9001")
                  .toString(),
              "T0/10");
    const int bye = GridRowOf(form, 9002);
    EXPECT_EQ(form.MenuItems(bye), (QStringList{"&Process Bye", "Double Forfeit", "Mouse Hover"}));
}

// Another user saved the match after the grid read it: OK writes nothing,
// says so and offers Reload; without it the typed values stay, with it the
// row shows the other user's result and a new entry then saves.
TEST_F(QuickEntryTest, AMatchAnotherUserSavedMeanwhileIsToldAndReloadShowsTheirResult)
{
    TQuickEntryForm form(conn());
    form.MatchDate = day();
    form.FormShow();
    ChooseSport(form, "Football");
    const int r = GridRowOf(form, 9001);
    exec("update MATCHES set TEAM_1_SCORE=50, TEAM_2_SCORE=40, WINNER=901, PLAYED='T' where MATCH_ID=9001");
    const QString changed = "changed or deleted this record";

    EXPECT_TRUE(Type(form, r, 4, "10"));
    script.answer(ui::Button::No, changed);
    form.UpdateButtonClick();
    EXPECT_EQ(form.result(), 0) << "the window stays open";
    EXPECT_TRUE(form.day().rows[r - 1].changed);
    EXPECT_EQ(form.day().rows[r - 1].cells[4], "10") << "the typed value stays";
    EXPECT_EQ(scalar("select TEAM_1_SCORE from MATCHES where MATCH_ID=9001").toInt(), 50);
    EXPECT_TRUE(script.asked().last().text.endsWith("Reload the record now?"));

    script.answer(ui::Button::Yes, changed);
    form.UpdateButtonClick();
    EXPECT_EQ(form.result(), 0);
    EXPECT_FALSE(form.day().rows[r - 1].changed);
    EXPECT_FALSE(form.ChangesPending);
    EXPECT_EQ(form.day().rows[r - 1].cells[QuickCol::Score1], "50");
    EXPECT_EQ(scalar("select TEAM_1_SCORE from MATCHES where MATCH_ID=9001").toInt(), 50);

    // A forfeit on the row as it was read before another change is told alike.
    exec("update MATCHES set TEAM_2_SCORE=41 where MATCH_ID=9001");
    script.answer(ui::Button::No, changed);
    form.ForfeitRow(r, 1);
    EXPECT_EQ(scalar("select FORFEIT from MATCHES where MATCH_ID=9001").toString(), "F");
    script.answer(ui::Button::Yes, changed);
    form.ForfeitRow(r, 1);
    EXPECT_EQ(form.day().rows[r - 1].cells[QuickCol::Score2], "41");

    EXPECT_TRUE(Type(form, r, 4, "10"));
    form.UpdateButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select TEAM_1_SCORE from MATCHES where MATCH_ID=9001").toInt(), 60);
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(QuickEntryTest, EnterMovesAlongTheSportsColumnsAndMinusIsRefused)
{
    TQuickEntryForm form(conn());
    form.MatchDate = day();
    form.FormShow();
    ChooseSport(form, "Football");
    form.MoveFrom(1, 5);
    EXPECT_EQ(form.model()->gridRow(form.ResultsGrid->currentIndex()), 1);
    EXPECT_EQ(form.ResultsGrid->currentIndex().column(), 11);
    form.MoveFrom(1, 12);
    EXPECT_EQ(form.model()->gridRow(form.ResultsGrid->currentIndex()), 2);
    EXPECT_EQ(form.ResultsGrid->currentIndex().column(), 4);
    EXPECT_FALSE(form.KeyAccepted('-'));
    EXPECT_TRUE(form.KeyAccepted('7'));
}

TEST_F(QuickEntryTest, CancelAsksOnlyWithPendingChangesAndClosesWithCancel)
{
    TQuickEntryForm form(conn());
    form.MatchDate = day();
    form.FormShow();
    form.CancelButtonClick();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_TRUE(script.asked().isEmpty());

    TQuickEntryForm again(conn());
    again.MatchDate = day();
    again.FormShow();
    ChooseSport(again, "Volleyball");
    EXPECT_TRUE(Type(again, 1, 4, "25"));
    script.answer(ui::Button::No, "before the window closes");
    again.CancelButtonClick();
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9401").toString(), "F");
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(QuickEntryTest, ADayWithoutQuickEntryMatchesOpensNothing)
{
    exec("update COMP set HASRESULTS='F'");
    TQuickEntryForm form(conn());
    EXPECT_FALSE(form.ChooseMatchDate().isValid());
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_TRUE(script.asked().first().text.startsWith("There are no matches in your data that support quick entry"));
}

TEST_F(QuickEntryTest, ACancelledDayChoiceGivesNoDay)
{
    TQuickEntryForm form(conn());
    script.answerCancel("Match Date");
    EXPECT_FALSE(form.ChooseMatchDate().isValid());
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(QuickEntryTest, ThePrintedGridHoldsTheShownColumns)
{
    TQuickEntryForm form(conn());
    form.MatchDate = day();
    form.FormShow();
    ChooseSport(form, "Volleyball");
    const QList<QStringList> grid = form.BuildPrintGrid();
    ASSERT_EQ(grid.size(), 2);
    EXPECT_EQ(grid[0], (QStringList{"Competition", "Round", "Team 1", "Set 1", "Set 2", "Set 3", "Set 4", "Set 5",
                                    "Score", "Team 2", "Set 1", "Set 2", "Set 3", "Set 4", "Set 5", "Score",
                                    "Forfeit"}));
    EXPECT_EQ(grid[1].first(), "Volley League");
    EXPECT_EQ(grid[1].last(), "No");
    EXPECT_EQ(form.PrintTitle(), "Match Results for 02/05/2026");
}

// OK counts every match the window wrote: a forfeit (written at once) and a
// score still being typed when OK is pressed count with the typed rows.
TEST_F(QuickEntryTest, TheUpdatedCountHoldsForfeitsAndTheCellBeingTyped)
{
    TQuickEntryForm form(conn());
    form.MatchDate = day();
    form.FormShow();
    ChooseSport(form, "Football");
    const int plain = GridRowOf(form, 9001), super = GridRowOf(form, 9101);
    form.ForfeitRow(plain, 1);
    const QModelIndex goals = form.model()->indexOf(super, 4);
    form.ResultsGrid->setCurrentIndex(goals);
    form.ResultsGrid->edit(goals);
    auto *editor = qobject_cast<QLineEdit *>(form.ResultsGrid->indexWidget(goals));
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("7"));  // typed, neither Enter nor Tab
    form.UpdateButtonClick();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    ASSERT_FALSE(script.asked().isEmpty());
    EXPECT_EQ(script.asked().last().text, "The number of matches updated was 2");
    EXPECT_EQ(scalar("select cast(TEAM_1_SCORE as integer) from MATCHES where MATCH_ID=9101").toInt(), 42);
}

TEST_F(QuickEntryTest, TypingInACellRefusesAMinusAndEnterCommitsAndMovesOn)
{
    TQuickEntryForm form(conn());
    form.MatchDate = day();
    form.FormShow();
    ChooseSport(form, "Football");
    const QModelIndex goals = form.model()->indexOf(1, 4);
    form.ResultsGrid->setCurrentIndex(goals);
    form.ResultsGrid->edit(goals);
    QWidget *editor = form.ResultsGrid->indexWidget(goals);
    ASSERT_NE(editor, nullptr);
    const auto press = [&](int key, const QString &text) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(editor, &down);
    };
    press(Qt::Key_Minus, "-");
    press(Qt::Key_1, "1");
    press(Qt::Key_2, "2");
    press(Qt::Key_Return, "\r");
    EXPECT_EQ(form.day().rows[0].cells[4], "12");
    EXPECT_EQ(form.day().rows[0].cells[9], "72");
    EXPECT_TRUE(form.day().rows[0].changed);
    EXPECT_EQ(form.ResultsGrid->currentIndex().column(), 5);
}

// A paste slips past the key filter: what it puts into a cell is held to what
// typing allows, refused in words, and nothing is taken or stored.
TEST_F(QuickEntryTest, APastedFractionOrSignInAWholeNumberCellIsRefusedInWords)
{
    TQuickEntryForm form(conn());
    form.MatchDate = day();
    form.FormShow();
    ChooseSport(form, "Football");
    const int row = GridRowOf(form, 9001);
    const QModelIndex goals = form.model()->indexOf(row, 4);
    form.ResultsGrid->setCurrentIndex(goals);
    form.ResultsGrid->edit(goals);
    auto *editor = qobject_cast<QLineEdit *>(form.ResultsGrid->indexWidget(goals));
    ASSERT_NE(editor, nullptr);
    QApplication::clipboard()->setText(QStringLiteral("10.5"));
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(editor->text(), "10.5") << "the paste reached the cell's editor";
    script.clear();
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_EQ(script.asked().size(), 1);
    EXPECT_EQ(script.asked()[0].text,
              "\"10.5\" cannot be entered in Goals: it takes a whole number without a sign (digits only).");
    EXPECT_EQ(form.day().rows[row - 1].cells[4], "");
    EXPECT_FALSE(form.day().rows[row - 1].changed);
    EXPECT_FALSE(form.ChangesPending);
    const QVariant stored = scalar("select TEAM_1_SCORE from MATCHES where MATCH_ID=9001");
    form.UpdateButtonClick();
    EXPECT_EQ(scalar("select TEAM_1_SCORE from MATCHES where MATCH_ID=9001"), stored);
    EXPECT_EQ(scalar("select count(*) from TEAMSTAT where MATCHID=9001").toInt(), 0);

    // What else a paste might bring, by sport.
    // The day lists bowls by sets first; "Rinks" chooses the rinks matches,
    // whose shots alone may be halved.
    struct Case
    {
        const char *sport;
        const char *text;
        bool taken;
        bool rinks = false;
    } cases[] = {{"Football", "12", true},         {"Football", "-3", false},
                 {"Football", "1e2", false},       {"Football", " 7 ", true},
                 {"Volleyball", "2.0", false},     {"Lawn Bowls", "10.5", false},
                 {"Lawn Bowls", "12", true},       {"Lawn Bowls", "10.5", true, true},
                 {"Lawn Bowls", "1.2.3", false, true}, {"Lawn Bowls", "-1", false, true},
                 {"Lawn Bowls", "x", false, true}};
    for (const Case &c : cases) {
        TQuickEntryForm f(conn());
        f.MatchDate = day();
        f.FormShow();
        ChooseSport(f, c.sport);
        if (c.rinks)
            f.BowlsRinks->setChecked(true);
        script.clear();
        EXPECT_EQ(Type(f, 1, 4, c.text), c.taken) << c.sport << " " << c.text;
        EXPECT_EQ(script.asked().size(), c.taken ? 0 : 1) << c.sport << " " << c.text;
        EXPECT_EQ(f.day().rows[0].cells[4], c.taken ? QString::fromLatin1(c.text).trimmed() : QString())
            << c.sport << " " << c.text;
    }
}

// The windows that keep a round's details save only with the level's add right
// (a new row) or edit right (a stored one), over the five shipped levels and one
// with the add right only; a refusal names the right and writes nothing.
TEST_F(QuickEntryTest, RoundDetailsWindowsFollowTheLevelsAddAndEditRights)
{
    exec("insert into LEVELS (LEVEL_, LEVELDESC, LEVELSTR) values (6, 'Add Only', ?)",
         {QStringLiteral("TFF") + QString(47, QLatin1Char('T'))});
    const QString all(50, QLatin1Char('T'));
    const QDate exceptionDay = day().addDays(21);
    // A save's refusal: what it threw, or the first thing it said; empty when it went ahead.
    const auto refusalOf = [&](const std::function<void()> &save) {
        try {
            save();
        } catch (const EPYCException &e) {
            return e.message();
        }
        return script.asked().isEmpty() ? QString() : script.asked().first().text;
    };
    const struct Action {
        const char *name;
        std::function<void()> prepare;  // with every right
        std::function<void()> save;
        const char *refusal;
    } actions[] = {
        {"new round description", [&] { exec("delete from ROUNDDESC where COMPID=? and ROUNDNO=2", {Football}); },
         [&] {
             TRoundDescForm form(conn());
             form.OpenFormWith(Football, 2, -1);
             form.roundDesc().setValue("ABBREV", "R2");
             form.roundDesc().setValue("ROUNDNAME", "Round Two");
             form.Save();
         },
         "add data"},
        {"changed round description",
         [&] {
             exec("update or insert into ROUNDDESC (COMPID, ROUNDNO, GROUPNO, ABBREV, ROUNDNAME) "
                  "values (?, 1, -1, 'R1', 'Round One') matching (COMPID, ROUNDNO, GROUPNO)",
                  {Football});
         },
         [&] {
             TRoundDescForm form(conn());
             form.OpenFormWith(Football, 1, -1);
             form.roundDesc().setValue("ROUNDNAME", "Changed");
             form.Save();
         },
         "edit data"},
        {"new exception date", [&] { exec("delete from EXDATE where EXCEPTION_DATE=?", {exceptionDay}); },
         [&] {
             TExDateForm form(conn());
             form.OpenFormWith(Football, exceptionDay);
             form.FIBExDateQuery.setValue("EXCEPTION_DATE", exceptionDay);
             form.FIBExDateQuery.setValue("REASON", "Holiday");
             form.Save();
         },
         "add data"},
    };
    const struct {
        int level;
        const char *allowed;
    } levels[] = {
        {1, "YYY"}, // Administrator
        {2, "YYY"}, // Competition Manager
        {3, "YYY"}, // Registrar
        {4, "NYN"}, // Results Entry: edit only
        {5, "NNN"}, // Read Only
        {6, "YNY"}, // Add Only
    };
    for (const auto &l : levels) {
        for (size_t a = 0; a < std::size(actions); ++a) {
            const Action &act = actions[a];
            SCOPED_TRACE(QStringLiteral("level %1, %2").arg(l.level).arg(QLatin1String(act.name)).toStdString());
            UserRights().LoadFromLevelStr(all);
            act.prepare();
            UserRights().SetLevel(l.level);
            ASSERT_TRUE(UserRights().LoadFromLevel(conn()));
            const QStringList before = snapshot();
            script.clear();
            const QString refusal = refusalOf(act.save);
            if (l.allowed[a] == 'Y') {
                EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
                EXPECT_NE(snapshot(), before);
            } else {
                EXPECT_EQ(refusal, QStringLiteral("You do not have access rights to ") + act.refusal);
                EXPECT_EQ(snapshot(), before);
            }
        }
    }
    UserRights().LoadFromLevelStr(all);
}

// A double click on a cell that takes a score opens that cell for typing: the
// score and the Return typed after it stay in quick entry, and no match window
// opens under the typing hand. A cell without a score still opens Full Match
// Entry, as the double click always did.
TEST_F(QuickEntryTest, ADoubleClickOnAScoreCellKeepsTheTypedKeysInQuickEntry)
{
    struct Case {
        const char *what;
        int column;
        bool opensMatchWindow;
        int nextColumn; // where Return moves on to
    } cases[] = {
        {"goals", 4, false, 5},
        {"behinds", 5, false, 11},
        {"the home team's name", QuickCol::Team1, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TQuickEntryForm form(conn());
        form.MatchDate = day();
        form.FormShow();
        ChooseSport(form, "Football");
        form.show();
        form.ResultsGrid->expandAll();
        // Any window opened modally over quick entry is noted and closed.
        QStringList opened;
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && modal != &form) {
                opened << QString::fromLatin1(modal->metaObject()->className());
                modal->close();
            }
        });
        watch.start();
        const int row = GridRowOf(form, 9001);
        const QModelIndex cell = form.model()->indexOf(row, c.column);
        const QRect rect = form.ResultsGrid->visualRect(cell);
        ASSERT_TRUE(rect.isValid());
        // Closing the entry of the unplayed match asks whether to undo it: No.
        if (c.opensMatchWindow)
            script.answer(ui::Button::No, "undo this match now");
        // A double click as the windowing system delivers it: press, release, double click, release.
        const QPoint at = rect.center();
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, form.ResultsGrid->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form.ResultsGrid->viewport(), &event);
        }
        if (c.opensMatchWindow) {
            EXPECT_EQ(opened, QStringList{"pennant::results::TGeneralResultsForm"});
            EXPECT_EQ(form.ResultsGrid->indexWidget(cell), nullptr);
            continue;
        }
        QWidget *editor = form.ResultsGrid->indexWidget(cell);
        ASSERT_NE(editor, nullptr) << "the double-clicked cell is open for typing";
        QTest::keyClicks(editor, "3");
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(opened.isEmpty()) << opened.join(',').toStdString();
        EXPECT_EQ(form.day().rows[row - 1].cells[c.column], "3");
        EXPECT_TRUE(form.day().rows[row - 1].changed);
        EXPECT_EQ(form.ResultsGrid->currentIndex().column(), c.nextColumn) << "Return moved on within the grid";
    }
}

// Typed from the keyboard: 30, Return, 25, Return, then Escape. Escape in an
// open cell only cancels that cell; Escape on the grid closes the window, and
// with typed results it first asks whether to save them (Yes saves, No leaves
// the match as it was).
TEST_F(QuickEntryTest, EscapeCancelsTheOpenCellAndClosingWithTypedScoresAsks)
{
    for (const ui::Button answer : {ui::Button::Yes, ui::Button::No}) {
        SCOPED_TRACE(answer == ui::Button::Yes ? "Yes" : "No");
        exec("update MATCHES set PLAYED='F', WINNER=null, TEAM_1_SCORE=null, TEAM_2_SCORE=null where MATCH_ID=9001");
        exec("delete from TEAMSTAT where MATCHID=9001");
        TQuickEntryForm form(conn());
        form.MatchDate = day();
        form.FormShow();
        ChooseSport(form, "Football");
        form.show();
        const int row = GridRowOf(form, 9001);
        form.ResultsGrid->setCurrentIndex(form.model()->indexOf(row, 4));
        // Keys go to the open cell, else to the grid, as a person's keys do.
        const auto press = [&](Qt::Key key) {
            QWidget *editor = form.ResultsGrid->indexWidget(form.ResultsGrid->currentIndex());
            QTest::keyClick(editor ? editor : form.ResultsGrid, key);
            QApplication::processEvents();
        };
        for (Qt::Key key : {Qt::Key_3, Qt::Key_0, Qt::Key_Return, Qt::Key_2, Qt::Key_5, Qt::Key_Return})
            press(key);
        EXPECT_EQ(form.day().rows[row - 1].cells[4], "30");
        EXPECT_EQ(form.day().rows[row - 1].cells[5], "25");

        // A cell opened and typed into: Escape takes back that cell alone.
        press(Qt::Key_7);
        ASSERT_NE(form.ResultsGrid->indexWidget(form.ResultsGrid->currentIndex()), nullptr);
        press(Qt::Key_Escape);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.ResultsGrid->indexWidget(form.ResultsGrid->currentIndex()), nullptr);
        EXPECT_EQ(form.day().rows[row - 1].cells[11], "");
        EXPECT_TRUE(script.asked().isEmpty());

        // Escape on the grid: the question, then the window closes.
        script.answer(answer, "before the window closes");
        press(Qt::Key_Escape);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(scalar("select PLAYED from MATCHES where MATCH_ID=9001").toString(),
                  answer == ui::Button::Yes ? "T" : "F");
        script.clear();
    }
}
