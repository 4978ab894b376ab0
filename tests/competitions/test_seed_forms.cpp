/*
 * Drives the seeding system list and its edit window against a test database and checks what
 * reaches SEEDINGSYSTEMS and SEEDSTRUCT. A list command opens the edit window, and the
 * onSeedFormShown callback acts inside it before the command returns, so checks on the final
 * tables come after the command. Adding a seed may open a number dialog, which a shared handler
 * answers while noting the numbers offered. Queued answers must be set before the click that
 * raises the question.
 */
#include "CompFixture.h"
#include "OnModal.h"

#include <competitions/forms/EditSeedForm.h>
#include <competitions/forms/SeedForm.h>
#include <core/UserRights.h>
#include <fixtures/CompetitionDialogs.h>
#include <fixtures/forms/CompetitorNumberForms.h>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// Each test starts with no seeding systems, so the counts and the ids that begin at 1 can be
// stated exactly.
class SeedFormsTest : public CompTest
{
protected:
    void SetUp() override
    {
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        clearSeedingSystems();
    }
    void TearDown() override
    {
        UserRights().Clear();
    }
    // The seed count is stored as given, whatever the length of seedNumbers, so a test can build a
    // system whose count and rows disagree.
    void system(int id, int competitors, int seeds, const QList<int> &seedNumbers)
    {
        insertRow("SEEDINGSYSTEMS", {{"ID", id}, {"NAME", QString("System %1").arg(id)}, {"NUMCOMPETITORS", competitors},
                                     {"NUMSEEDS", seeds}});
        // STRUCTID runs across all systems, so new rows continue from the largest one in use. On
        // an empty table coalesce gives 0 and the first key is 1.
        int key = count("select coalesce(max(STRUCTID),0) from SEEDSTRUCT");
        for (int s : seedNumbers)
            insertRow("SEEDSTRUCT", {{"STRUCTID", ++key}, {"ID", id}, {"SEEDNO", s}, {"DRAWPOS", 0}});
    }

    // One inner list is added for each dialog opened, so an empty outer list means that no dialog
    // appeared.
    QList<QList<int>> offered;
    // The seed number dialog: its numbers noted, the first taken.
    test::OnModal<TPickTeamNumberForm> numberDialog{[this](TPickTeamNumberForm &dialog) {
        QList<int> numbers;
        for (int row = 0; row < dialog.NumberList->count(); ++row)
            numbers << dialog.NumberList->item(row)->text().toInt();
        offered << numbers;
        dialog.NumberList->setCurrentRow(0);
        dialog.OKBtnClick();
    }};
};

TEST_F(SeedFormsTest, ANewSystemHasTheDefaultsAndCanTakeSeeds)
{
    TEditSeedForm list(conn());
    EXPECT_EQ(list.countText(), "0 seeding systems");
    EXPECT_FALSE(list.editButton()->isEnabled());
    // The checks in the callback run only if the window opens. This flag makes the test fail if it
    // never does.
    bool shown = false;
    list.onSeedFormShown = [&](TSeedForm &form) {
        shown = true;
        EXPECT_EQ(qobject_cast<QLineEdit *>(form.editor("NAME"))->text(), "New Seeding System");
        EXPECT_EQ(qobject_cast<QLineEdit *>(form.editor("NUMCOMPETITORS"))->text(), "256");
        EXPECT_EQ(qobject_cast<QLineEdit *>(form.editor("NUMSEEDS"))->text(), "32");
        EXPECT_EQ(form.countText(), "0 seeds");
        EXPECT_TRUE(form.addButton()->isEnabled());
        // The bounds follow the two default counts, 32 seeds and 256 competitors.
        EXPECT_EQ(form.seedBound(), 32);
        EXPECT_EQ(form.positionBound(), 256);
        form.btnAddClick();   // no free number: seed 0, no dialog
        EXPECT_TRUE(offered.isEmpty());
        EXPECT_EQ(form.countText(), "1 seed");
        qobject_cast<QLineEdit *>(form.editor("NAME"))->setText("Sixteen");
        // The count is lowered to 1 to agree with the single seed row, since OK asks a question
        // when the two differ.
        qobject_cast<QLineEdit *>(form.editor("NUMSEEDS"))->setText("1");
        EXPECT_TRUE(form.btnOKClick());
    };
    list.AddSeedClick();
    EXPECT_TRUE(shown);
    EXPECT_EQ(rows("select ID, NAME, NUMCOMPETITORS, NUMSEEDS from SEEDINGSYSTEMS"), QStringList{"1/Sixteen/256/1"});
    EXPECT_EQ(rows("select ID, SEEDNO, DRAWPOS from SEEDSTRUCT"), QStringList{"1/0/0"});
    EXPECT_EQ(list.countText(), "1 seeding system");
}

TEST_F(SeedFormsTest, SeedNumberChoiceOffersOnlyTheGaps)
{
    struct Case
    {
        QList<int> held;
        QList<QList<int>> offered;   // the dialog's lists (none: no dialog)
        int added;                   // seed number of the new row
    };
    // With 1, 2 and 4 held there are three rows, so the numbers 1 to 3 are considered and only 3
    // is free. With 1, 2 and 3 held nothing is free, and the new row takes seed 0 without a
    // dialog.
    const QList<Case> cases{
        {{1, 2, 4}, {{3}}, 3},
        {{1, 2, 3}, {}, 0},
    };
    int id = 0;
    for (const Case &c : cases) {
        // The stored count is one more than the seeds held, so it agrees with the rows after the
        // add and OK has no mismatch to ask about.
        system(++id, 8, int(c.held.size()) + 1, c.held);
        offered.clear();
        TEditSeedForm list(conn());
        ASSERT_TRUE(list.systems().locate("ID", id));
        list.onSeedFormShown = [&](TSeedForm &form) {
            form.btnAddClick();
            form.btnOKClick();
        };
        list.EditSeedClick();
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(count("select count(*) from SEEDSTRUCT where ID=? and SEEDNO=?", {id, c.added}), 1);
        EXPECT_EQ(count("select count(*) from SEEDSTRUCT where ID=?", {id}), c.held.size() + 1);
    }
}

TEST_F(SeedFormsTest, ADeletedOrCancelledSystemLeavesNoSeeds)
{
    system(1, 8, 2, {1, 2});
    {
        TEditSeedForm list(conn());
        dialogs.answer(ui::Button::Yes, "delete this seeding system");
        list.DeleteSeedClick();
        EXPECT_EQ(list.countText(), "0 seeding systems");
    }
    EXPECT_EQ(count("select count(*) from SEEDSTRUCT"), 0);
    EXPECT_EQ(count("select count(*) from SEEDINGSYSTEMS"), 0);

    // A new system whose dialog is cancelled takes the seeds added meanwhile with it.
    TEditSeedForm list(conn());
    list.onSeedFormShown = [&](TSeedForm &form) {
        form.btnAddClick();
        // The new seed is already in the table before OK is clicked, so Cancel has to delete it
        // and not merely forget it.
        EXPECT_EQ(count("select count(*) from SEEDSTRUCT where ID=1"), 1);
        form.btnCancelClick();
    };
    list.AddSeedClick();
    EXPECT_EQ(count("select count(*) from SEEDSTRUCT"), 0);
    EXPECT_EQ(count("select count(*) from SEEDINGSYSTEMS"), 0);
}

TEST_F(SeedFormsTest, SavingWithAnotherSeedCountOffersTheRowCount)
{
    system(1, 8, 5, {1, 2});
    // No must come first. It leaves the count at 5 against two rows, so the second pass meets the
    // same mismatch, whereas Yes sets the count to 2 and ends it.
    for (ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
        TEditSeedForm list(conn());
        list.onSeedFormShown = [&](TSeedForm &form) {
            dialogs.answer(answer, "does not match");
            form.btnOKClick();
        };
        list.EditSeedClick();
        EXPECT_EQ(count("select NUMSEEDS from SEEDINGSYSTEMS where ID=1"), answer == ui::Button::Yes ? 2 : 5);
    }
}

// OK saves the seeds and the system as one action: when the system's row is
// refused (the last step), the seeds are not written either, the window stays
// open with the message, and a second OK without the refusal writes both.
TEST_F(SeedFormsTest, AFailingSystemRowKeepsTheSeedsUnwrittenAndTheWindowOpen)
{
    // Count and rows agree, so no mismatch question gets in the way of the refusal.
    system(1, 8, 2, {1, 2});
    exec("create exception E_REFUSED 'refused by the database'");
    // The trigger refuses only the name "Refused", so the same window can save once the name is
    // changed.
    exec("create trigger T_REFUSE for SEEDINGSYSTEMS before update as begin"
         " if (new.NAME = 'Refused') then exception E_REFUSED; end");
    // Both tables are read with all their columns, so a partial write anywhere in them would show.
    const auto tables = [this] {
        return rows("select * from SEEDINGSYSTEMS order by ID") + rows("select * from SEEDSTRUCT order by STRUCTID");
    };
    const QStringList before = tables();
    TEditSeedForm list(conn());
    list.onSeedFormShown = [&](TSeedForm &form) {
        db::DataSet &seeds = form.seeds();
        ASSERT_TRUE(seeds.locate("SEEDNO", 2));
        seeds.edit();
        seeds.setValue("DRAWPOS", 5);
        seeds.post();
        qobject_cast<QLineEdit *>(form.editor("NAME"))->setText("Refused");
        // Earlier messages are dropped so that the last one read below must come from this OK.
        dialogs.clear();
        EXPECT_FALSE(form.btnOKClick());
        EXPECT_EQ(form.result(), 0);
        ASSERT_FALSE(dialogs.asked().isEmpty());
        EXPECT_TRUE(dialogs.asked().last().text.contains("refused by the database"))
            << dialogs.asked().last().text.toStdString();
        EXPECT_EQ(tables(), before);

        qobject_cast<QLineEdit *>(form.editor("NAME"))->setText("Renamed");
        // The draw position is not entered again. The failed save left the edit in the data set,
        // and this OK writes it together with the new name.
        EXPECT_TRUE(form.btnOKClick());
    };
    list.EditSeedClick();
    EXPECT_EQ(rows("select NAME from SEEDINGSYSTEMS where ID=1"), QStringList{"Renamed"});
    EXPECT_EQ(count("select DRAWPOS from SEEDSTRUCT where ID=1 and SEEDNO=2"), 5);
}

} // namespace
