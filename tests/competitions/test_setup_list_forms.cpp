/*
 * Runs the setup lists for voting systems, grades, venues, exception dates, round descriptors and
 * teams through their button handlers, and checks the count label, the questions asked and the
 * resulting rows. A delete acts on the current row of the list's data set, so tests place that row
 * first and queue the answer before the click. Some deletes only change RECSTATUS, others remove
 * the row, and a record in use is refused with a message. Tests that count existing tables first
 * empty them or set their rows to RECSTATUS -1, which hides them from the lists.
 */
#include "CompFixture.h"

#include <competitions/forms/TeamListForms.h>
#include <competitions/forms/VenueListForms.h>
#include <competitions/forms/VotingGradeForms.h>
#include <core/UserRights.h>
#include <platform/db/Transaction.h>

#include <OnModal.h>

#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;
using ui::Button;

namespace {

// Every right is granted and COMP is emptied before each test, so the competitions a list sees are
// those the test adds.
class SetupListFormsTest : public CompTest
{
protected:
    void SetUp() override
    {
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
        exec("delete from COMP");
    }
    void TearDown() override { UserRights().Clear(); }

    // A failed assertion here leaves only this helper, and the calling test goes on with whatever
    // row was current. The message names the key that was not found.
    void select(ui::ListEditForm &form, const QString &keyField, const QVariant &key)
    {
        ASSERT_TRUE(form.dataSet().locate(keyField, key)) << keyField.toStdString() << "=" << key.toString().toStdString();
    }
};

TEST_F(SetupListFormsTest, VotingSystems)
{
    exec("delete from VOTESYS");
    {
        TEditVoteSysForm list(conn());
        EXPECT_EQ(list.lblCount->text(), "0 voting systems");
        EXPECT_FALSE(list.btnEdit->isEnabled());
        EXPECT_FALSE(list.btnDelete->isEnabled());
        list.DeleteClick();   // nothing to delete: nothing asked
        EXPECT_TRUE(dialogs.asked().isEmpty());
    }
    // The dialog: Cancel writes nothing, Close saves.
    {
        // The form gets the key 7 from its caller and holds the new row in memory. Nothing is in
        // the table until Save.
        TVoteSysForm form(conn(), 7, true);
        form.voteSys().setValue("NAME", "3-2-1");
        form.CancelClick();
    }
    EXPECT_EQ(count("select count(*) from VOTESYS"), 0);
    {
        TVoteSysForm form(conn(), 7, true);
        form.voteSys().setValue("NAME", "3-2-1");
        form.voteSys().setValue("NUMBER_OF_VOTES", 3);
        EXPECT_TRUE(form.Save());
    }
    insertRow("VOTESYS", {{"ID", 8}, {"NAME", "Coaches"}, {"NUMBER_OF_VOTES", 10}});
    // This reference is what makes system 7 count as in use.
    addComp(1, {{"VOTING_SYSTEM_ID", 7}});
    TEditVoteSysForm list(conn());
    EXPECT_EQ(list.lblCount->text(), "2 voting systems");
    // In use: refused with a message, the row stays.
    select(list, "ID", 7);
    // The question still comes before the refusal, so Yes has to be queued, and the refusal is
    // then the last message.
    dialogs.answer(Button::Yes, "delete this voting system");
    list.DeleteClick();
    EXPECT_TRUE(dialogs.asked().last().text.contains("it cannot be deleted")) << dialogs.asked().last().text.toStdString();
    select(list, "ID", 8);
    dialogs.answer(Button::No, "delete this voting system");
    list.DeleteClick();
    EXPECT_EQ(count("select count(*) from VOTESYS"), 2);
    // No left row 8 current, so the second attempt needs no new selection.
    dialogs.answer(Button::Yes, "delete this voting system");
    list.DeleteClick();
    EXPECT_EQ(count("select count(*) from VOTESYS"), 1);
    EXPECT_EQ(list.lblCount->text(), "1 voting system");
}

TEST_F(SetupListFormsTest, ADeletedGradeLeavesTheListButStays)
{
    exec("update GRADES set RECSTATUS=-1");
    insertRow("GRADES", {{"GRADE_ID", 901}, {"NAME", "A Grade"}, {"LEVELNO", 327}, {"RECSTATUS", 1}});
    insertRow("GRADES", {{"GRADE_ID", 902}, {"NAME", "B Grade"}, {"RECSTATUS", 1}});
    TEditGradeForm list(conn());
    EXPECT_EQ(list.lblCount->text(), "2 grades");
    EXPECT_EQ(list.dataSet().value(0, list.dataSet().fieldIndex("LEVELNAME")).toString(), "Senior");
    // The search ignores case and moves the current row to "B Grade", which the delete below then
    // acts on.
    list.edtSearch->setText("b g");
    EXPECT_EQ(list.dataSet().value("GRADE_ID").toInt(), 902);
    dialogs.answer(Button::Cancel, "delete this grade");
    list.DeleteClick();
    EXPECT_EQ(list.lblCount->text(), "2 grades");
    dialogs.answer(Button::Yes, "delete this grade");
    list.DeleteClick();
    EXPECT_EQ(list.lblCount->text(), "1 grade");
    // The grade is only marked with -1. Its row stays in the table while the list no longer counts
    // it.
    EXPECT_EQ(count("select RECSTATUS from GRADES where GRADE_ID=902"), -1);
    EXPECT_TRUE(list.edtSearch->text().isEmpty());
}

TEST_F(SetupListFormsTest, VenuesWithMatchesAreRefusedOthersGoWithTheirSubVenues)
{
    exec("update GROUNDS set RECSTATUS=-1");
    // A main venue names itself as its parent. Ground 802 names 801 and is a sub-venue, so the
    // list counts two venues out of three rows.
    insertRow("GROUNDS", {{"GROUND_ID", 801}, {"PARENTID", 801}, {"NAME", "Alpha Park"}, {"RECSTATUS", 1}});
    insertRow("GROUNDS", {{"GROUND_ID", 802}, {"PARENTID", 801}, {"NAME", "Alpha Court"}, {"RECSTATUS", 1}});
    insertRow("GROUNDS", {{"GROUND_ID", 803}, {"PARENTID", 803}, {"NAME", "Beta Oval"}, {"RECSTATUS", 1}});
    // Even a match with RECSTATUS 0 keeps its venue from being deleted.
    insertRow("MATCHES", {{"MATCH_ID", 1}, {"COMP_ID", 1}, {"GROUND_ID", 803}, {"RECSTATUS", 0}});
    TEditGroundForm list(conn());
    EXPECT_EQ(list.lblCount->text(), "2 venues");
    select(list, "GROUND_ID", 801);
    EXPECT_EQ(list.subVenues().recordCount(), 1);
    // recNo counts from 1, but value takes a row counted from 0.
    EXPECT_EQ(list.dataSet().value(list.dataSet().recNo() - 1, list.dataSet().fieldIndex("SUBVENUES")).toInt(), 1);
    select(list, "GROUND_ID", 803);
    list.DeleteClick();
    EXPECT_EQ(dialogs.asked().last().text, "This venue is currently used for 1 historical games, it cannot be deleted.");
    select(list, "GROUND_ID", 801);
    dialogs.answer(Button::Yes, "delete this venue and all its associated data");
    list.DeleteClick();
    EXPECT_EQ(list.lblCount->text(), "1 venue");
    // Two rows match because 801 is its own parent and 802 belongs to it. Both stay in the table,
    // marked as deleted and taken out of the fixture grid.
    EXPECT_EQ(count("select count(*) from GROUNDS where PARENTID=801 and RECSTATUS=-1 and SHOWINFIXTUREGRID='F'"), 2);
}

// A new venue whose key cannot be drawn, and a new voting system whose counter
// another workstation holds past the retry budget: each is refused with the
// error box naming the key, no window opens and nothing is written.
TEST_F(SetupListFormsTest, ANewVenueOrVotingSystemWithoutAKeyIsRefusedAndWritesNothing)
{
    exec("delete from VOTESYS");
    const int venues = count("select count(*) from GROUNDS");
    const int voteCounter = count("select VOTE_SYSTEMS from IDCTRL");
    // Without its trigger and sequence, a new venue has no source for its key.
    exec("drop trigger GROUNDS_BI0");
    exec("drop sequence GEN_GROUND_ID");
    db::Connection other;
    other.open(database.params());
    db::Transaction held(other);
    // The update changes no value, but it holds the counter row locked until the rollback. Other
    // connections cannot take a number from it in the meantime.
    db::exec(held, QStringLiteral("update IDCTRL set VOTE_SYSTEMS = VOTE_SYSTEMS"));

    // Any dialog that did open would be closed at once instead of blocking the test, and its count
    // would show it.
    pennant::test::OnModal<QDialog> opened([](QDialog &d) { d.reject(); });
    struct Case
    {
        const char *code;
        std::function<void()> add;
    };
    // Each form is a temporary that lives just for its AddClick. The code is the key name that the
    // error text must contain.
    const Case cases[] = {
        {"Grounds", [this] { TEditGroundForm(conn()).AddClick(); }},
        {"Vote_Systems", [this] { TEditVoteSysForm(conn()).AddClick(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Emptied for each case, so that exactly one message must belong to the current add.
        dialogs.clear();
        c.add();
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().first().icon, ui::Icon::Error);
        EXPECT_TRUE(dialogs.asked().first().text.contains(
            QStringLiteral("No new key could be taken for \"%1\"").arg(QLatin1String(c.code))))
            << dialogs.asked().first().text.toStdString();
    }
    EXPECT_EQ(opened.count, 0);
    held.rollback();
    EXPECT_EQ(count("select count(*) from GROUNDS"), venues);
    EXPECT_EQ(count("select count(*) from VOTESYS"), 0);
    // An unchanged counter shows that the refused attempt used up no number.
    EXPECT_EQ(count("select VOTE_SYSTEMS from IDCTRL"), voteCounter);
}

TEST_F(SetupListFormsTest, ExceptionDatesStartAtTheFirstMatch)
{
    addComp(1);
    // The first match is on 7 March, so the list starts there. The date of 26 January falls before
    // it and is hidden, while 25 April is shown, giving a count of 1.
    insertRow("MATCHES", {{"MATCH_ID", 1}, {"COMP_ID", 1}, {"MATCH_DATE", QDate(2026, 3, 7)}, {"RECSTATUS", 1}});
    insertRow("EXDATE", {{"EXCEPTION_DATE", QDate(2026, 1, 26)}, {"COMP_ID", 0}, {"REASON", "Holiday"}});
    insertRow("EXDATE", {{"EXCEPTION_DATE", QDate(2026, 4, 25)}, {"COMP_ID", 0}, {"REASON", "Anzac"}});
    TEditExDateForm list(conn());
    EXPECT_EQ(list.deFrom->date(), QDate(2026, 3, 7));
    EXPECT_EQ(list.lblCount->text(), "1 exception date");
    EXPECT_EQ(list.grid()->model()->index(0, 1).data().toString(), "Saturday");
    // An exception date with competition 0 applies to all competitions and is labelled so.
    EXPECT_EQ(list.grid()->model()->index(0, 3).data().toString(), "All Competitions");
    // Showing all lifts the start date, so the January row appears as well and the count becomes
    // 2.
    list.rbShowAll->setChecked(true);
    EXPECT_TRUE(dialogs.asked().isEmpty());
    EXPECT_EQ(list.lblCount->text(), "2 exception dates");
    dialogs.answer(Button::Yes, "delete this exception date");
    list.DeleteClick();
    EXPECT_EQ(list.lblCount->text(), "1 exception date");
}

TEST_F(SetupListFormsTest, TheRoundDescriptorProposal)
{
    addComp(1, {{"STARTED", "T"}, {"NAME", "Grade A"}});
    insertRow("COMPGROUPS", {{"COMPID", 1}, {"GROUPNO", -1}, {"GROUPNAME", "Normal Season"}});
    insertRow("ROUNDDESC", {{"COMPID", 1}, {"GROUPNO", -1}, {"ROUNDNO", 1}, {"ROUNDNAME", "Round 1"}});
    // This is a reference, so windows opened later in the test appear in it too.
    const QStringList &opened = outerWindows.opened;
    {
        TEditRoundDescForm list(conn());
        EXPECT_EQ(list.cbCompetition->count(), 2);
        EXPECT_EQ(list.lblCount->text(), "1 round descriptor");
        list.AddClick();
        ASSERT_EQ(opened.size(), 1);
        // Round 1 already has a descriptor, so Add proposes the next one, round 2, for the same
        // competition and group.
        EXPECT_EQ(opened[0], "Round Descriptor|1|2|-1");   // competition, round, group
        dialogs.answer(Button::Yes, "delete this Round Descriptor");
        list.DeleteClick();
        EXPECT_EQ(list.lblCount->text(), "0 round descriptors");
        list.AddClick();
        ASSERT_EQ(opened.size(), 2);
        // With no descriptor left there is no row to continue from. The proposal falls back to
        // competition 0 and round 1, with group -1.
        EXPECT_EQ(opened[1], "Round Descriptor|0|1|-1");
    }
}

TEST_F(SetupListFormsTest, TeamsAreRemovedDeletedArchivedAndUnarchived)
{
    exec("update TEAMS set RECSTATUS=-1");
    // Competition 1 has not started and can gain or lose teams. Competition 2 has started and has
    // a match, so its team 73 is fixed in place.
    addComp(1, {{"COMPETITORTYPE", 1}, {"STARTED", "F"}, {"TEAMS_REGISTERED", 2}, {"NAME", "Open"}});
    addComp(2, {{"COMPETITORTYPE", 1}, {"STARTED", "T"}, {"NAME", "Drawn"}});
    addCompetitor(1, 71);
    addCompetitor(1, 72);
    addCompetitor(2, 73);
    addTeamRow(74);
    addTeamRow(75);
    // All earlier teams were hidden above, so just these five are made active again.
    exec("update TEAMS set RECSTATUS=1 where TEAM_ID between 71 and 75");
    insertRow("MATCHES", {{"MATCH_ID", 1}, {"COMP_ID", 2}, {"TEAM_1", 73}, {"RECSTATUS", 1}});

    TEditTeamForm list(conn());
    // The filter takes either a competition id or one of the named constants used further down.
    list.setFilterValue(1);
    EXPECT_EQ(list.lblCount->text(), "2 teams");
    EXPECT_TRUE(list.btnAdd->isEnabled());
    EXPECT_TRUE(list.btnInsert->isEnabled());
    EXPECT_FALSE(list.btnArchive->isEnabled());
    select(list, "TEAM_ID", 71);
    dialogs.answer(Button::Yes, "delete this team from the competition");
    list.DeleteClick();
    EXPECT_EQ(list.lblCount->text(), "1 team");
    // Removing a team also lowers the stored number of registered teams, from 2 to 1.
    EXPECT_EQ(count("select TEAMS_REGISTERED from COMP where COMP_ID=1"), 1);

    list.setFilterValue(2);
    EXPECT_FALSE(list.btnAdd->isEnabled());
    EXPECT_EQ(list.btnAdd->toolTip(), "Competition is fixtured, use the regrade facility to add teams");
    select(list, "TEAM_ID", 73);
    dialogs.answer(Button::Yes, "delete this team from the competition");
    list.DeleteClick();
    EXPECT_TRUE(dialogs.asked().last().text.contains("fixture drawn up")) << dialogs.asked().last().text.toStdString();
    EXPECT_EQ(list.lblCount->text(), "1 team");

    // Under this filter Delete aims at the team itself and not at its place in a competition, so
    // the question differs. The match of team 73 still blocks it, and its status stays 1.
    list.setFilterValue(AllTeams);
    select(list, "TEAM_ID", 73);
    dialogs.answer(Button::Yes, "delete this team and all its associated data");
    list.DeleteClick();
    EXPECT_TRUE(dialogs.asked().last().text.contains("currently fixtured in matches"));
    EXPECT_EQ(count("select RECSTATUS from TEAMS where TEAM_ID=73"), 1);

    // Archiving takes several rows, under the two "not in" filters only.
    list.setFilterValue(TeamsNotInCurrentComps);
    EXPECT_TRUE(list.btnArchive->isEnabled());
    QItemSelectionModel *sel = list.grid()->selectionModel();
    // The selection is cleared first because the loop adds to it, and a row already selected would
    // be archived too.
    sel->clearSelection();
    for (int row = 0; row < list.dataSet().recordCount(); ++row) {
        const int id = list.dataSet().value(row, list.dataSet().fieldIndex("TEAM_ID")).toInt();
        if (id == 74 || id == 75)
            sel->select(list.grid()->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    EXPECT_EQ(list.selectedTeamIds(), (QList<int>{74, 75}));
    dialogs.answer(Button::Yes, "archive the 2 selected team(s)");
    list.ArchiveClick();
    // Archiving sets RECSTATUS to 0, which differs from the -1 of a deleted record and can be
    // undone in the dialog below.
    EXPECT_EQ(count("select count(*) from TEAMS where TEAM_ID in (74,75) and RECSTATUS=0"), 2);

    TArchiveTeamDialog archived(conn());
    EXPECT_EQ(archived.lblCount->text(), "2 Teams");
    archived.grid()->selectionModel()->select(archived.grid()->model()->index(0, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs.answer(Button::Yes, "unarchive the 1 selected team(s)");
    archived.UnArchiveButtonClick();
    EXPECT_EQ(archived.lblCount->text(), "1 Team");
    // Only one of the two rows was selected, so one team is back at status 1 and the other stays
    // archived.
    EXPECT_EQ(count("select count(*) from TEAMS where TEAM_ID in (74,75) and RECSTATUS=1"), 1);
    // No queued answer is left over, so each question the test prepared for was really asked.
    EXPECT_EQ(dialogs.pending(), 0);
}

} // namespace
