/*
 * Tests the lists of seasons and age groups with their entry forms, and the record checks behind
 * them. A list opens its entry form through a function the test replaces, so the test can type,
 * press OK and look at the form while the list waits for the result. Editing a season depends on
 * two things, its own lock and the global rights, and the tests vary them apart. The check
 * functions are also run alone with tables of dates, and the form tests then show that a refusal
 * or a database error keeps the form open.
 */
#include "OrganisationFixture.h"

#include "organisation/SeasonAdministration.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/SeasonForms.h"

#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;

namespace {

// Goes through the bound editor, so the text takes the same path into the record as typed input.
// It works only for fields edited in a QLineEdit; for others the cast gives null and the helper
// stops.
void type(ui::FieldBindings *fields, const char *field, const QString &text)
{
    auto *line = qobject_cast<QLineEdit *>(fields->editor(QString::fromLatin1(field)));
    ASSERT_NE(line, nullptr) << field;
    line->setText(text);
}

// Double-clicks the grid's current row as a person would.
void doubleClickCurrent(ui::DataGrid *grid)
{
    // Needs a current row, so callers locate a record first. The signal reaches the list even when
    // its edit button is disabled, which is why both ways in are tested.
    emit grid->doubleClicked(grid->currentIndex());
}

// Four seasons cover the states that matter: open, locked, lock unknown, and deleted. Of the two
// age groups one is deleted, so that list starts with a single row.
class SeasonForms : public OrganisationTest {
protected:
    void SetUp() override
    {
        signInAsAdmin();
        exec(QStringLiteral("insert into Seasons (Season_ID, SeasonName, SeasonOrder, Locked, RecStatus) "
                            "values (101, 'Open 2025', 1, 'F', 1)"));
        exec(QStringLiteral("insert into Seasons (Season_ID, SeasonName, SeasonOrder, Locked, RecStatus) "
                            "values (102, 'Locked 2024', 2, 'T', 1)"));
        exec(QStringLiteral("insert into Seasons (Season_ID, SeasonName, SeasonOrder, RecStatus) "
                            "values (103, 'Unknown 2023', 3, 0)"));
        // Leaving Locked out of the insert would let a column default fill it in. Setting it
        // afterwards makes sure that it is null.
        exec(QStringLiteral("update Seasons set Locked=null where Season_ID=103"));
        exec(QStringLiteral("insert into Seasons (Season_ID, SeasonName, SeasonOrder, Locked, RecStatus) "
                            "values (104, 'Deleted 2022', 4, 'F', -1)"));
        exec(QStringLiteral("insert into AgeGroups (AgeGroup_ID, Name, DOBStart, DOBEnd, Gender, RecStatus) "
                            "values (201, 'Under 12', '2014-01-01', '2014-12-31', 3, 1)"));
        exec(QStringLiteral("insert into AgeGroups (AgeGroup_ID, Name, DOBStart, DOBEnd, Gender, RecStatus) "
                            "values (202, 'Gone', '2010-01-01', '2010-12-31', 0, -1)"));
    }
    // Searches all dialogs shown since the test began. That is enough here, since each test looks
    // for a text that only its own refused step brings up.
    bool questionAsked(const QString &words) const
    {
        for (const ui::Question &q : dialogs.asked())
            if (q.text.contains(words))
                return true;
        return false;
    }
};

} // namespace

TEST_F(SeasonForms, OnlyUnlockedSeasonsAreEditableByButtonAndDoubleClick)
{
    TEditSeasonsForm list(conn());
    list.show();
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("3 seasons"));  // RECSTATUS -1 not listed
    int opened = 0;
    // Counts the openings and closes the form at once, so that nothing is edited.
    list.showSeasonForm = [&](TSeasonForm &f) {
        ++opened;
        f.reject();
        return f.result();
    };
    struct Case {
        int season;
        bool editable;
    } cases[] = {{101, true}, {102, false}, {103, false}};
    // An unknown lock counts as locked: season 103 must behave like 102 and not like 101.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.season);
        ASSERT_TRUE(list.seasons().locate(QStringLiteral("SEASON_ID"), c.season));
        EXPECT_EQ(list.btnEdit->isEnabled(), c.editable);
        const int before = opened;
        doubleClickCurrent(list.grid());
        list.btnEdit->click();
        // An editable season opens its form twice, once for the double click and once for the
        // button. For the others click() on a disabled button does nothing, and the double click
        // has to be refused by the list itself.
        EXPECT_EQ(opened - before, c.editable ? 2 : 0);
    }
}

TEST_F(SeasonForms, TheEditionsEditRuleHoldsForSeasonsAndAgeGroupsAlsoOnDoubleClick)
{
    // Set before the lists are built. Seasons lose only the edit right while age groups lose add
    // as well, so the Add buttons below must differ.
    Globals().ClientSeasonRights.CanEdit = false;
    Globals().ClientAgeGroupRights.CanEdit = false;
    Globals().ClientAgeGroupRights.CanAdd = false;
    TEditSeasonsForm seasons(conn());
    seasons.show();
    int opened = 0;
    seasons.showSeasonForm = [&](TSeasonForm &f) {
        ++opened;
        f.reject();
        return f.result();
    };
    // Season 101 is unlocked, so only the missing right can be what disables the button.
    ASSERT_TRUE(seasons.seasons().locate(QStringLiteral("SEASON_ID"), 101));
    EXPECT_FALSE(seasons.btnEdit->isEnabled());
    EXPECT_TRUE(seasons.btnAdd->isEnabled());
    doubleClickCurrent(seasons.grid());

    TEditAgeGroupsForm groups(conn());
    groups.show();
    groups.showAgeGroupForm = [&](TAgeGroupsForm &f) {
        ++opened;
        f.reject();
        return f.result();
    };
    EXPECT_EQ(groups.lblCount->text(), QStringLiteral("1 age group"));
    EXPECT_FALSE(groups.btnEdit->isEnabled());
    EXPECT_FALSE(groups.btnAdd->isEnabled());
    doubleClickCurrent(groups.grid());
    // Calls the handler directly, past the disabled button, to show that it checks the right
    // itself.
    groups.AddBtnClick();
    // Both lists share this counter, so 0 covers the double clicks on each and the direct call.
    EXPECT_EQ(opened, 0);
}

// Adds a season through the form, checks the values it was given, then edits the same record
// through the list.
TEST_F(SeasonForms, ANewSeasonIsListedAndEditable)
{
    TEditSeasonsForm list(conn());
    list.show();
    list.showSeasonForm = [&](TSeasonForm &f) {
        f.show();
        EXPECT_EQ(f.record().state(), db::DataSetState::Insert);
        // A refused OK must leave the form open and the record in use, because the same form is
        // filled and saved a few lines further on.
        EXPECT_FALSE(f.OKBtnClick());  // no name yet
        EXPECT_TRUE(f.isVisible());
        type(f.fields(), "SEASONNAME", QStringLiteral("Winter 2026"));
        type(f.fields(), "SEASONORDER", QStringLiteral("0"));
        // Dates are typed with the day first: this is 1 April 2026, as the check on the saved
        // record shows.
        type(f.fields(), "CLEARANCESTART", QStringLiteral("01/04/2026"));
        return f.OKBtnClick() ? QDialog::Accepted : QDialog::Rejected;
    };
    list.btnAdd->click();
    EXPECT_TRUE(questionAsked(QStringLiteral("You must enter a season name")));
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("4 seasons"));
    // The list has to stand on the new season after the save. The checks that follow and the edit
    // further down all read its current row.
    EXPECT_EQ(list.seasons().value(QStringLiteral("SEASONNAME")).toString(), QStringLiteral("Winter 2026"));
    EXPECT_EQ(list.seasons().value(QStringLiteral("RECSTATUS")).toInt(), 1);
    // Nobody typed this value. Without it Locked would be null, which counts as locked, and the
    // new season could not be edited.
    EXPECT_EQ(list.seasons().value(QStringLiteral("LOCKED")).toString(), QStringLiteral("F"));
    EXPECT_EQ(list.seasons().value(QStringLiteral("CLEARANCESTART")).toDate(), QDate(2026, 4, 1));
    EXPECT_TRUE(list.btnEdit->isEnabled());

    const QVariant key = list.seasons().value(QStringLiteral("SEASON_ID"));
    list.showSeasonForm = [&](TSeasonForm &f) {
        f.show();
        // The second opening works on the existing record, unlike the first one, which was in the
        // Insert state.
        EXPECT_EQ(f.record().state(), db::DataSetState::Edit);
        type(f.fields(), "SEASONNAME", QStringLiteral("Winter 2026/27"));
        return f.OKBtnClick() ? QDialog::Accepted : QDialog::Rejected;
    };
    list.btnEdit->click();
    // Looked up by the key taken before the edit, so the new name is known to have replaced the
    // old one in the same row.
    EXPECT_EQ(scalar(QStringLiteral("select SeasonName from Seasons where Season_ID=:ID"), {key}).toString(),
              QStringLiteral("Winter 2026/27"));
}

TEST_F(SeasonForms, TheSeasonsCompetitionsAreShownWithTheSeason)
{
    // Two competitions belong to season 101, one of them with RecStatus 0, and one to 102. The
    // list must show the old one too, marked as Historical.
    exec(QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, Season_ID_New, RecStatus) "
                        "values (701, 'Saturday A', 5, 101, 1)"));
    exec(QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, Season_ID_New, RecStatus) "
                        "values (702, 'Old B', 5, 101, 0)"));
    exec(QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, Season_ID_New, RecStatus) "
                        "values (703, 'Other', 5, 102, 1)"));
    TEditSeasonsForm list(conn());
    ASSERT_TRUE(list.seasons().locate(QStringLiteral("SEASON_ID"), 101));
    EXPECT_EQ(list.competitions().recordCount(), 2);
    ASSERT_TRUE(list.competitions().locate(QStringLiteral("COMP_ID"), 702));
    EXPECT_EQ(list.competitions().value(QStringLiteral("STATUS")).toString(), QStringLiteral("Historical"));
    // Moving to another season is all that happens here: the competitions have to follow the
    // current row by themselves.
    ASSERT_TRUE(list.seasons().locate(QStringLiteral("SEASON_ID"), 102));
    EXPECT_EQ(list.competitions().recordCount(), 1);
}

// A new association's first season is made from the competition wizard,
// whose competition has no season yet: with no season listed, no
// competition is shown either.
TEST_F(SeasonForms, WithoutASeasonNoCompetitionIsShown)
{
    // Leaves a competition whose season is -1 and no season at all. An empty season list must not
    // be taken for a season that this competition belongs to.
    exec(QStringLiteral("delete from Seasons"));
    exec(QStringLiteral("insert into Comp (Comp_ID, Name, Sport_ID, Season_ID_New, RecStatus) "
                        "values (704, null, 5, -1, 1)"));
    TEditSeasonsForm list(conn());
    auto *grid = list.findChild<ui::DataGrid *>(QStringLiteral("grdCompetitions"));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(list.seasons().recordCount(), 0);
    EXPECT_EQ(grid->model()->rowCount(), 0);
}

// The name is checked first, then the start, then the end, then their order. With both dates
// missing the message is therefore about the start. An end one day before the start, 31 December
// 2013 against 1 January 2014, is refused, while equal dates pass.
TEST(AgeGroupChecks, DatesInOrder)
{
    const QDate d(2014, 1, 1);
    struct Case {
        const char *name;
        QVariant start, end;
        const char *message;  // nullptr: accepted
    } cases[] = {
        {"", d, d, "You must enter an age group name"},
        {"U12", QVariant(), d, "You must enter a DOB Start Date"},
        {"U12", QVariant(), QVariant(), "You must enter a DOB Start Date"},
        {"U12", d, QVariant(), "You must enter a DOB End Date"},
        {"U12", d, d.addDays(-1), "DOB End Date must be greater than DOB Start Date"},
        {"U12", d, d, nullptr},
        {"U12", d, d.addYears(1), nullptr},
    };
    for (const Case &c : cases) {
        // SCOPED_TRACE must not be given a null pointer, which is what the accepted cases hold.
        SCOPED_TRACE(c.message ? c.message : "accepted");
        const auto refusal = CheckAgeGroupRecord(QString::fromUtf8(c.name), c.start, c.end);
        ASSERT_EQ(refusal.has_value(), c.message != nullptr);
        if (refusal) {
            EXPECT_EQ(*refusal, QString::fromUtf8(c.message));
        }
    }
}

// Only a period with both ends can be refused, so one missing date is fine, and a period of a
// single day is as well. The last case passes date-times instead of dates, and 23 March before 1
// April must be refused in that form too.
TEST(SeasonChecks, TheClearancePeriodDoesNotEndBeforeItStarts)
{
    const QDate d(2026, 4, 1);
    struct Case {
        QVariant start, end;
        bool refused;
    } cases[] = {
        {d, d.addDays(-1), true}, {d, d, false}, {d, d.addMonths(2), false},
        {QVariant(), d, false},   {d, QVariant(), false}, {QDateTime(d, QTime(0, 0)), QDateTime(d.addDays(-9), QTime(0, 0)), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.start.toString() + " - " + c.end.toString()).toStdString());
        const auto refusal = CheckSeasonRecord(QStringLiteral("Winter"), c.start, c.end);
        ASSERT_EQ(refusal.has_value(), c.refused);
        if (refusal) {
            EXPECT_EQ(*refusal, QStringLiteral("Clearance End Date must not be before Clearance Start Date"));
        }
    }
}

// The same rule through the form, with an end of 31 March 2027 one day before the start of 1
// April.
TEST_F(SeasonForms, AClearancePeriodEndingBeforeItStartsIsRefusedAndNothingWritten)
{
    TEditSeasonsForm list(conn());
    list.show();
    bool stayedOpen = false;
    list.showSeasonForm = [&](TSeasonForm &f) {
        f.show();
        type(f.fields(), "SEASONNAME", QStringLiteral("Winter 2027"));
        type(f.fields(), "CLEARANCESTART", QStringLiteral("01/04/2027"));
        type(f.fields(), "CLEARANCEEND", QStringLiteral("31/03/2027"));
        // Has to be noted before reject(), which closes the form whatever OK did.
        stayedOpen = !f.OKBtnClick() && f.isVisible();
        f.reject();
        return f.result();
    };
    list.btnAdd->click();
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(questionAsked(QStringLiteral("Clearance End Date must not be before Clearance Start Date")));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Seasons where SeasonName='Winter 2027'")).toInt(), 0);
}

// Enters an end date one day before the start, then corrects it in the same form to the same day,
// which is accepted.
TEST_F(SeasonForms, AnAgeGroupWithBadDatesStaysOpenAndANewOneIsSaved)
{
    TEditAgeGroupsForm list(conn());
    list.show();
    list.showAgeGroupForm = [&](TAgeGroupsForm &f) {
        f.show();
        type(f.fields(), "NAME", QStringLiteral("Under 14"));
        type(f.fields(), "DOBSTART", QStringLiteral("01/01/2012"));
        type(f.fields(), "DOBEND", QStringLiteral("31/12/2011"));
        EXPECT_FALSE(f.OKBtnClick());
        EXPECT_TRUE(f.isVisible());
        type(f.fields(), "DOBEND", QStringLiteral("01/01/2012"));
        return f.OKBtnClick() ? QDialog::Accepted : QDialog::Rejected;
    };
    list.btnAdd->click();
    EXPECT_TRUE(questionAsked(QStringLiteral("DOB End Date must be greater than DOB Start Date")));
    // The deleted group is not counted: one group from the fixture and the new one.
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("2 age groups"));
    EXPECT_EQ(list.ageGroups().value(QStringLiteral("NAME")).toString(), QStringLiteral("Under 14"));
    // No gender was chosen, and the list shows this in words instead of leaving the cell empty.
    EXPECT_EQ(list.ageGroups().value(QStringLiteral("SEX")).toString(), QStringLiteral("None Specified"));
    EXPECT_EQ(list.ageGroups().value(QStringLiteral("RECSTATUS")).toInt(), 1);
}

// The name passes the form's own checks and is refused only by the database, which is the one way
// to reach the error path of the save.
TEST_F(SeasonForms, AFailedSaveIsShownAndTheFormStaysOpenWithNothingWritten)
{
    exec(QStringLiteral("alter table Seasons add constraint CHK_NOT_BAD check (SeasonName<>'Bad')"));
    TEditSeasonsForm list(conn());
    list.show();
    ASSERT_TRUE(list.seasons().locate(QStringLiteral("SEASON_ID"), 101));
    list.showSeasonForm = [&](TSeasonForm &f) {
        f.show();
        type(f.fields(), "SEASONNAME", QStringLiteral("Bad"));
        EXPECT_FALSE(f.OKBtnClick());
        EXPECT_TRUE(f.isVisible());
        // The record must still be in the Edit state after the error. Otherwise the corrected name
        // typed next could not be saved from the same form.
        EXPECT_EQ(f.record().state(), db::DataSetState::Edit);
        type(f.fields(), "SEASONNAME", QStringLiteral("Good 2025"));
        return f.OKBtnClick() ? QDialog::Accepted : QDialog::Rejected;
    };
    list.btnEdit->click();
    EXPECT_TRUE(questionAsked(QStringLiteral("An error has occurred in saving season data")));
    EXPECT_EQ(scalar(QStringLiteral("select SeasonName from Seasons where Season_ID=101")).toString(),
              QStringLiteral("Good 2025"));
}
