// "Edit Match Status" offscreen: one match, several, the points edits.
#include "PickerFixture.h"

#include <results/forms/EditMatchStatusForm.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace pennant::testing {
namespace {

using namespace results;
using ui::Button;

// Sets each match to the same known state and drives the form through its widgets and btnOKClick.
// The tests then compare the stored row, the messages recorded by the script and the dialog
// result.
class StatusFormTest : public PickerTest
{
protected:
    StatusFormTest()
    {
        // With sport 6 both upload boxes are shown, which the tests that tick them rely on.
        Globals().DefaultSport = 6;
        exec("update MATCHES set INCLUDE_IN_STATS='T', INCLUDE_PLAYER_STATS='T', LOCKED='F', LADDER_PTS_LOCKED='F',"
             " UPLOADTOPTX='F', UPLOADTOTYX='F', TEAM_1_LADDER_PTS=4, TEAM_2_LADDER_PTS=0");
    }
    // The default sport is a global that outlives the fixture, so it is set back for the tests
    // that follow.
    ~StatusFormTest() override { Globals().DefaultSport = 0; }

    // Sends the key press straight to the edit, so neither focus nor a visible window is needed.
    // sendEvent handles the event before it returns and does not take ownership, so it can live on
    // the stack.
    static void type(QLineEdit *edit, int key, const QString &text)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(edit, &press);
    }
    // One text for the whole status, in the order ladder, player stats, locked, points locked, the
    // two uploads and the points. The constructor's state reads "T|T|F|F|F|F|4|0".
    QString matchRow(int id)
    {
        return rows("select INCLUDE_IN_STATS, INCLUDE_PLAYER_STATS, LOCKED, LADDER_PTS_LOCKED, UPLOADTOPTX,"
                    " UPLOADTOTYX, TEAM_1_LADDER_PTS, TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=?",
                    {id})
            .value(0);
    }
    QStringList askedTexts() const
    {
        QStringList t;
        for (const auto &q : script.asked())
            t << q.text;
        return t;
    }
};

TEST_F(StatusFormTest, OneMatchShowsItsFlagsAndPoints)
{
    exec("update MATCHES set LOCKED='T', TEAM_1_LADDER_PTS=2.5, TEAM_2_LADDER_PTS=NULL where MATCH_ID=9001");
    TEditMatchStatusForm form(conn());
    form.OpenWith(9001, "Side 901", "Side 902");
    EXPECT_EQ(form.windowTitle(), "Edit Match Status");
    EXPECT_EQ(form.CheckLadder->checkState(), Qt::Checked);
    EXPECT_EQ(form.CheckLocked->checkState(), Qt::Checked);
    EXPECT_EQ(form.CheckLadderPtsLocked->checkState(), Qt::Unchecked);
    EXPECT_EQ(form.EditTeam1->text(), "2.5");
    // Null points are shown as 0.
    EXPECT_EQ(form.EditTeam2->text(), "0");
    EXPECT_EQ(form.LabelTeam1->text(), "Side 901 ladder pts");
    EXPECT_EQ(form.LabelTeam2->text(), "Side 902 ladder pts");
    // Filling the widgets must not mark them as changed, or OK would write values that the user
    // never touched.
    for (QWidget *w : {static_cast<QWidget *>(form.CheckLadder), static_cast<QWidget *>(form.EditTeam1)})
        EXPECT_FALSE(form.isChanged(w)) << "loading changes nothing";

    // The upload boxes follow the default sport.
    struct Case
    {
        int sport;
        bool playtrace, tallyboard;
    } cases[] = {{6, true, true}, {5, false, true}, {1, false, false}};
    for (const Case &c : cases) {
        // The sport is set before the form is built, and each case builds a new one.
        Globals().DefaultSport = c.sport;
        TEditMatchStatusForm f(conn());
        f.OpenWith(9001, "A", "B");
        // isHidden is asked because isVisible is false for any child while its window is not
        // shown.
        EXPECT_EQ(!f.CheckPlaytrace->isHidden(), c.playtrace) << c.sport;
        EXPECT_EQ(!f.CheckTallyboard->isHidden(), c.tallyboard) << c.sport;
    }
}

// Each flag of one match: written alone, the rebuild warnings said, nothing rebuilt.
TEST_F(StatusFormTest, EachFlagOfOneMatch)
{
    struct Case
    {
        // A pointer to member lets the table name a box before a form exists; each case applies it
        // to its own form.
        QCheckBox *TEditMatchStatusForm::*box;
        const char *row;
        const char *warning;
        int result;
    };
    // Each row differs from the starting state in one column. The upload flags are stored too, yet
    // the dialog ends as Rejected when nothing else was changed. Only the ladder and player stats
    // flags bring a warning.
    const Case cases[] = {
        {&TEditMatchStatusForm::CheckLadder, "F|T|F|F|F|F|4|0",
         "You will need to rebuild the ladder for this competition to reflect the status changes", QDialog::Accepted},
        {&TEditMatchStatusForm::CheckStats, "T|F|F|F|F|F|4|0",
         "You will need to rebuild the player stats for this competition to reflect the status changes",
         QDialog::Accepted},
        {&TEditMatchStatusForm::CheckLocked, "T|T|T|F|F|F|4|0", nullptr, QDialog::Accepted},
        {&TEditMatchStatusForm::CheckLadderPtsLocked, "T|T|F|T|F|F|4|0", nullptr, QDialog::Accepted},
        {&TEditMatchStatusForm::CheckPlaytrace, "T|T|F|F|T|F|4|0", nullptr, QDialog::Rejected},
        {&TEditMatchStatusForm::CheckTallyboard, "T|T|F|F|F|T|4|0", nullptr, QDialog::Rejected},
    };
    const QString other = matchRow(9002);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        exec("update MATCHES set INCLUDE_IN_STATS='T', INCLUDE_PLAYER_STATS='T', LOCKED='F', LADDER_PTS_LOCKED='F',"
             " UPLOADTOPTX='F', UPLOADTOTYX='F' where MATCH_ID=9001");
        script.clear();
        TEditMatchStatusForm form(conn());
        form.OpenWith(9001, "Side 901", "Side 902");
        QCheckBox *box = form.*c.box;
        box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        EXPECT_TRUE(form.isChanged(box));
        EXPECT_TRUE(form.btnOKClick());
        EXPECT_EQ(form.result(), c.result);
        EXPECT_EQ(matchRow(9001), c.row);
        // A null warning stands for no message at all, so the list of recorded texts has to be
        // empty then.
        EXPECT_EQ(askedTexts(), c.warning ? QStringList{c.warning} : QStringList{});
        EXPECT_EQ(matchRow(9002), other);
        EXPECT_EQ(count("select count(*) from LADDERS2 where COMPID=?", {League}), 0) << "no rebuild";
    }
}

TEST_F(StatusFormTest, SeveralMatchesAskPerFlagAndSetEmptyFlags)
{
    exec("update MATCHES set LOCKED=NULL where MATCH_ID=9002");
    const QString before1 = matchRow(9001), before2 = matchRow(9002), before3 = matchRow(9003);

    // Every box grey: nothing asked, nothing written, Cancel.
    {
        TEditMatchStatusForm form(conn());
        // Match id 0 together with a list opens the form for several matches. The boxes start
        // grey, meaning "leave as it is", and the points are hidden.
        form.OpenWith(0, "Side 901", "Side 902", {9001, 9002});
        EXPECT_EQ(form.windowTitle(), "Editing Status for 2 games");
        EXPECT_TRUE(form.EditTeam1->isHidden());
        EXPECT_TRUE(form.LabelTeam2->isHidden());
        EXPECT_EQ(form.CheckLadder->checkState(), Qt::PartiallyChecked);
        // A box changed and put back to grey stays as it was.
        form.CheckLadder->setCheckState(Qt::Checked);
        form.CheckLadder->setCheckState(Qt::PartiallyChecked);
        EXPECT_TRUE(form.btnOKClick());
        EXPECT_TRUE(script.asked().isEmpty());
        EXPECT_EQ(matchRow(9001), before1);
        EXPECT_EQ(matchRow(9002), before2);
    }
    // Two boxes: the first refused, the second (over an empty flag) taken.
    script.answer(Button::No, "Confirm the update of 2 games to include in ladder status?");
    // The answers are used in the order of the questions, and each one names the text it expects.
    script.answer(Button::Yes, "Confirm the update of 2 games to locked status?");
    TEditMatchStatusForm form(conn());
    form.OpenWith(0, "Side 901", "Side 902", {9001, 9002});
    form.CheckLadder->setCheckState(Qt::Unchecked);
    form.CheckLocked->setCheckState(Qt::Checked);
    EXPECT_TRUE(form.btnOKClick());
    // Nothing pending means that both questions were really asked.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The refused ladder change leaves 'T' in the first column while the confirmed lock is
    // written, so one No does not cancel the rest.
    EXPECT_EQ(matchRow(9001), "T|T|T|F|F|F|4|0");
    EXPECT_EQ(matchRow(9002), "T|T|T|F|F|F|4|0");
    EXPECT_EQ(matchRow(9003), before3);
}

TEST_F(StatusFormTest, PointsAreCheckedBeforeAnyFlagIsWritten)
{
    TEditMatchStatusForm form(conn());
    form.OpenWith(9001, "Side 901", "Side 902");
    form.CheckLocked->setCheckState(Qt::Checked);
    type(form.EditTeam1, Qt::Key_X, "x"); // swallowed, but a change
    EXPECT_EQ(form.EditTeam1->text(), "4");
    EXPECT_TRUE(form.isChanged(form.EditTeam1));
    // Setting the text directly goes round the key filter, so the check on OK has to catch it.
    form.EditTeam1->setText("1x"); // as pasted
    EXPECT_FALSE(form.btnOKClick());
    EXPECT_EQ(askedTexts(), QStringList{"1x is not a valid number"});
    EXPECT_EQ(form.result(), 0) << "the window stays open";
    // The ticked lock is not stored either, because the points are checked first.
    EXPECT_EQ(matchRow(9001), "T|T|F|F|F|F|4|0");

    // Typed keys: digits and the point go in, the rest does not.
    form.EditTeam1->clear();
    // Of the five keys 3, point, a, 5 and minus, three are accepted, which gives "3.5".
    for (const auto &[key, text] : {std::pair{Qt::Key_3, "3"}, {Qt::Key_Period, "."}, {Qt::Key_A, "a"},
                                    {Qt::Key_5, "5"}, {Qt::Key_Minus, "-"}})
        type(form.EditTeam1, key, text);
    EXPECT_EQ(form.EditTeam1->text(), "3.5");
    script.clear();
    EXPECT_TRUE(form.btnOKClick());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The same form is confirmed a second time. The lock ticked before the failed attempt is still
    // pending and is now stored together with the points.
    EXPECT_EQ(matchRow(9001), "T|T|T|F|F|F|3.5|0");
}

// Only a rejected key typed into a points edit still writes the value shown.
TEST_F(StatusFormTest, RejectedKeyRewritesTheShownPoints)
{
    exec("update MATCHES set TEAM_2_LADDER_PTS=NULL where MATCH_ID=9001");
    TEditMatchStatusForm form(conn());
    form.OpenWith(9001, "Side 901", "Side 902");
    // The rejected key leaves the shown 0 as it is but marks the edit as changed, so OK writes
    // that 0 over the null.
    type(form.EditTeam2, Qt::Key_Q, "q");
    EXPECT_TRUE(form.btnOKClick());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(scalar("select TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=9001").toDouble(), 0.0);
    EXPECT_FALSE(scalar("select TEAM_2_LADDER_PTS from MATCHES where MATCH_ID=9001").isNull());
}

} // namespace
} // namespace pennant::testing
