// The match official windows offscreen: the allocation window by competition
// and for one match (from the fixture grid and full match entry), the details
// dialog, the pay table and the payment dialog.
#include "MatchOfficialsFixture.h"

#include "app/FixtureWindows.h"
#include "app/MatchOfficialWindows.h"
#include "fixtures/FixtureOuterWindows.h"
#include "fixtures/forms/FixtureGridForm.h"
#include "members/forms/MemberForm.h"
#include "organisation/forms/UmpireInputPayments.h"
#include "organisation/forms/UmpirePay.h"
#include "organisation/forms/UmpireTypeForm.h"
#include "organisation/forms/UpdateUmpiresForm.h"
#include "reports/forms/ShowInfo.h"
#include "results/forms/MatchEntryPages.h"

#include <QStyledItemDelegate>
#include <QTime>
#include <platform/db/DataSet.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QCalendarWidget>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::MatchOfficialsTest;
using pennant::organisation::test::onNextModal;

namespace {

// Runs the same path as a user choosing an entry. The type is looked up by the id stored as item
// data, not by its position or text. A failed ASSERT ends only this helper, so the calling test
// carries on, already marked as failed.
void chooseType(TUmpireTypeForm &f, int typeId)
{
    QComboBox *box = f.typeBox();
    ASSERT_NE(box, nullptr);
    const int index = box->findData(typeId);
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user; setCurrentIndex changes the entry
    // without it. Without this line, code connected to activated would not run.
    emit box->activated(index);
}

// OK of the details dialog in add mode (Cancel hidden), then nothing more.
void acceptDetailsInAddMode(bool *seen)
{
    // This only registers the handler, so it has to be called before the click that opens the
    // dialog. The pointer is kept until the dialog appears, so the caller's flag must still be
    // alive then.
    onNextModal<TUmpireTypeForm>([seen](TUmpireTypeForm &f) {
        *seen = f.btnCancel->isHidden() && f.btnOK->isVisible();
        f.btnOK->click();
    });
}

class MatchOfficialForms : public MatchOfficialsTest {
protected:
    void TearDown() override
    {
        // Clears what a test such as FromFullMatchEntryAndTheFixtureGrid installed, so that the
        // next test does not start with it.
        fixtures::InstallFixtureOuterWindows(nullptr);
    }
    // Allocation and schedule act on the row where the list's cursor stands, so the tests move the
    // cursor by CANDIDATEID before the click.
    static void pick(db::DataSet &set, int id) { ASSERT_TRUE(set.locate(QStringLiteral("CANDIDATEID"), id)); }
    // EXPECT is used because a gtest ASSERT cannot stand in a function that returns a value. On a
    // widget of another kind the failure is recorded and null is returned.
    static QLineEdit *line(QWidget *w)
    {
        auto *e = qobject_cast<QLineEdit *>(w);
        EXPECT_NE(e, nullptr);
        return e;
    }
};

// The competition requires two officials: a member takes the first place, a team the second, and a
// club is then refused. Removing the team brings the count back to one.
TEST_F(MatchOfficialForms, AllocatesAMemberAndATeamRefusesAThirdAndRemoves)
{
    TUpdateUmpiresForm form(conn());
    // The competition is set before show(), and the window then opens on it with its first match
    // current.
    form.CompID = kComp;
    form.show();
    // It fits a 1366x768 screen with its title bar, without scrolling inside
    // itself: the official's details stand in two columns.
    EXPECT_LE(form.minimumSizeHint().height(), 660);
    EXPECT_LE(form.minimumSizeHint().width(), 1366);
    ASSERT_EQ(form.cbCompetition->currentText(), "Saturday Pennant");
    ASSERT_EQ(form.matches().recordCount(), 2);
    ASSERT_EQ(form.CurrentMatchID(), kMatch);
    // Match times read on the twelve-hour clock.
    const QModelIndex time = form.MatchGrid->model()->index(0, 5);
    EXPECT_EQ(form.MatchGrid->model()->headerData(5, Qt::Horizontal).toString(), "Time");
    // The model keeps the time as "hh:mm" text and the column's delegate turns it into twelve-hour
    // text, so "14:30" is shown as "2:30pm". The test therefore asks the delegate, not the model,
    // for the displayed words.
    auto *clock = qobject_cast<QStyledItemDelegate *>(form.MatchGrid->itemDelegateForColumn(5));
    ASSERT_NE(clock, nullptr);
    const QString shown = clock->displayText(time.data(), QLocale());
    EXPECT_EQ(shown, QTime::fromString(time.data().toString(), "hh:mm").toString("h:mmap"));
    EXPECT_TRUE(shown.endsWith("am") || shown.endsWith("pm")) << qPrintable(shown);
    EXPECT_EQ(form.members().recordCount(), 4);
    EXPECT_EQ(form.lblCount->text(), "4 Match Officials");
    // Nothing is allocated yet, so there is no row to remove. The button is checked again after
    // the first allocation, when it must be enabled.
    EXPECT_FALSE(form.btnRemove->isEnabled());

    pick(form.members(), kAnn);
    bool addMode = false;
    // The details dialog is modal and AllocateClick returns only after it closes, so the handler
    // that presses OK must be waiting first.
    acceptDetailsInAddMode(&addMode);
    form.AllocateClick();
    EXPECT_TRUE(addMode);
    EXPECT_EQ(count("select UmpireNo from MatchUmpires where MatchID=? and UmpireID=?", {kMatch, kAnn}), 1);
    // count() hands back the number the query selects, so it also serves to read a single column
    // such as the type. Ann's type comes from her own details, as the handler pressed OK without
    // choosing one.
    EXPECT_EQ(count("select UmpireType from MatchUmpires where MatchID=? and UmpireID=?", {kMatch, kAnn}), kFieldUmpire);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from MatchUmpires where MatchID=? and UmpireID=?", {kMatch, kAnn}).toDouble(),
                     55.5);
    EXPECT_EQ(allocated(kMatch), 1);
    EXPECT_EQ(form.allocations().recordCount(), 1);
    EXPECT_EQ(form.allocations().value(QStringLiteral("OFFICIALNAME")).toString(), "Ann Umpire");
    EXPECT_EQ(form.allocations().value(QStringLiteral("TYPENAME")).toString(), "Field Umpire");
    // The match list must show the new total without being reopened, and its cursor must still be
    // on the same match.
    EXPECT_EQ(form.matches().value(QStringLiteral("UMPIRESALLOCATED")).toInt(), 1);
    EXPECT_TRUE(form.btnRemove->isEnabled());

    form.rbTeams->setChecked(true);
    pick(form.teams(), 11);
    acceptDetailsInAddMode(&addMode);
    form.AllocateClick();
    EXPECT_EQ(allocated(kMatch), 2);
    // Style 2 marks the team's row. A team gets no pay rate, unlike the member above with 55.5.
    EXPECT_EQ(scalar("select PayRate from MatchUmpires where MatchID=? and UmpireStyle=2", {kMatch}).toDouble(), 0.0);

    form.rbClubs->setChecked(true);
    dialogs.clear();
    // Both places are taken, so the refusal comes before any row is written. No details handler is
    // registered because no details dialog is expected.
    form.AllocateClick();
    EXPECT_TRUE(asked("You have already allocated the required number of match officials."));
    EXPECT_EQ(rows(kMatch), 2);

    // RemoveClick works on the current allocation, so the cursor is put on the team's row;
    // otherwise Ann could be the one removed.
    ASSERT_TRUE(form.allocations().locate(QStringLiteral("UMPIRESTYLE"), 2));
    dialogs.answer(ui::Button::Yes, "Are you sure you wish to remove Team A from the game?");
    form.RemoveClick();
    // No answer left over means that the question was really asked, with the team's name in it.
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(rows(kMatch), 1);
    EXPECT_EQ(allocated(kMatch), 1);
    EXPECT_EQ(form.allocations().recordCount(), 1);
    form.CloseClick();
}

// The schedule of the focused official opens the information viewer as a
// window of its own, mailed to the official: the match's date, or every date.
TEST_F(MatchOfficialForms, TheScheduleOpensInTheInformationViewer)
{
    TUpdateUmpiresForm form(conn());
    form.CompID = kComp;
    form.show();
    pick(form.members(), kAnn);
    // The first pass asks for the date of the current match, the second for every date.
    for (const bool allDates : {false, true}) {
        SCOPED_TRACE(allDates);
        QString caption, firstLine;
        int entityId = 0;
        bool topLevel = false;
        // The values are copied out while the viewer is open, because the checks run after it has
        // closed. reject() is what lets ScheduleClick return.
        onNextModal<TShowInfo>([&](TShowInfo &info) {
            caption = info.windowTitle();
            firstLine = info.Text().section(QLatin1Char('\n'), 0, 0);
            entityId = info.EntityID;
            topLevel = QApplication::topLevelWidgets().contains(&info);
            info.reject();
        });
        form.ScheduleClick(allDates);
        EXPECT_EQ(caption, "Match Official Schedule");
        EXPECT_TRUE(firstLine.startsWith("Match Official Schedule for Ann Umpire")) << firstLine.toStdString();
        // Compares two booleans: with all dates the heading ends at the name, and for a single
        // date more text must follow it.
        EXPECT_EQ(firstLine == "Match Official Schedule for Ann Umpire", allDates) << firstLine.toStdString();
        EXPECT_EQ(entityId, kAnn);
        EXPECT_TRUE(topLevel);
    }
    EXPECT_EQ(dialogs.pending(), 0);
}

// Adding an official goes through the member form. Saving it must create one season record,
// flagged as umpire, and the list must then be read again with the new person current.
TEST_F(MatchOfficialForms, ANewMatchOfficialIsAnOfficialOfTheListedSeasonAndIsListed)
{
    TUpdateUmpiresForm form(conn());
    form.CompID = kComp;
    form.show();
    ASSERT_EQ(form.lblCount->text(), "4 Match Officials");
    bool plusShown = true;
    int newId = 0;
    onNextModal<TMemberForm>([&](TMemberForm &member) {
        plusShown = member.okPlusButton()->isVisible();
        // The new member already has an id before the form is saved. It is kept here to find the
        // record in the database afterwards.
        newId = member.memberQuery().value(QStringLiteral("PLAYER_ID")).toInt();
        qobject_cast<QLineEdit *>(member.editor(QStringLiteral("SURNAME")))->setText(QStringLiteral("Newcomb"));
        qobject_cast<QLineEdit *>(member.editor(QStringLiteral("FIRST_NAME")))->setText(QStringLiteral("Nora"));
        member.okButton()->click();
    });
    form.AddNewOfficialClick();
    EXPECT_FALSE(plusShown);
    ASSERT_GT(newId, 0);
    EXPECT_EQ(count("select count(*) from MemberSeasons where Player_ID=? and RecStatus=1", {newId}), 1);
    // Joins the club and the umpire flag into one text, so a single query checks both: "0:T" is
    // club 0 with the flag set.
    EXPECT_EQ(scalar("select Club_ID || ':' || Umpire from MemberSeasons where Player_ID=? and Season_ID=? and "
                     "RecStatus=1",
                     {newId, kSeason})
                  .toString(),
              "0:T");
    EXPECT_EQ(form.lblCount->text(), "5 Match Officials");
    EXPECT_EQ(form.members().value(QStringLiteral("CANDIDATEID")).toInt(), newId);
    form.CloseClick();
}

// The number typed in the box has to reach the competition's record through CloseClick, with no
// separate save step.
TEST_F(MatchOfficialForms, OfficialsRequiredIsSavedOnClose)
{
    TUpdateUmpiresForm form(conn());
    form.CompID = kComp;
    form.show();
    QLineEdit *required = line(form.requiredBox());
    ASSERT_NE(required, nullptr);
    EXPECT_EQ(required->text(), "2");
    required->setText(QStringLiteral("3"));
    form.CloseClick();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(count("select UmpiresRequired from Comp where Comp_ID=?", {kComp}), 3);
}

TEST_F(MatchOfficialForms, TheDetailsDialogsCancelRestoresAndTheDefaultOfferCreatesDetails)
{
    // Allocating through the function opens no details dialog, so the window starts with Ann
    // already on the match, with her default type and its pay.
    ASSERT_EQ(AllocateMatchOfficial(conn(), kMatch, candidate(kAnn), 2).outcome, AllocationCheck::Allowed);
    TUpdateUmpiresForm form(conn());
    form.CompID = kComp;
    form.show();
    ASSERT_EQ(form.allocations().recordCount(), 1);
    onNextModal<TUmpireTypeForm>([](TUmpireTypeForm &f) {
        // Cancel is offered here, unlike straight after an allocation, because there is an earlier
        // type and pay to go back to.
        EXPECT_TRUE(f.btnCancel->isVisible());
        EXPECT_EQ(f.lblOfficial->text(), "Ann Umpire");
        chooseType(f, kBoundaryUmpire);  // Ann has a default: no offer
        f.btnCancel->click();
    });
    form.EditTypeClick(false);
    // The boundary type was chosen before Cancel, so finding the field type and 55.5 shows that
    // the choice left nothing behind.
    EXPECT_EQ(count("select UmpireType from MatchUmpires where UmpireID=?", {kAnn}), kFieldUmpire);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from MatchUmpires where UmpireID=?", {kAnn}).toDouble(), 55.5);
    EXPECT_EQ(dialogs.asked().size(), 0);

    // Ben has no details: allocated with type 0, then offered the chosen type as his default.
    pick(form.members(), kBen);
    // The answers are queued in the order of the questions: availability before the row is
    // written, the default type after a type has been chosen. Ben has no details row, which counts
    // as not available.
    dialogs.answer(ui::Button::Yes, "not flagged as available on Saturday")
        .answer(ui::Button::Yes, "Would you like to set this as the default type for this umpire?");
    onNextModal<TUmpireTypeForm>([](TUmpireTypeForm &f) {
        chooseType(f, kFieldUmpire);
        f.btnOK->click();
    });
    form.AllocateClick();
    EXPECT_EQ(dialogs.pending(), 0);
    // Yes to the offer creates Ben's details row. The same type goes on the match, and the pay
    // follows it from the rate table.
    EXPECT_EQ(count("select UmpireType from UmpireDetails where UmpireID=?", {kBen}), kFieldUmpire);
    EXPECT_EQ(count("select UmpireType from MatchUmpires where UmpireID=?", {kBen}), kFieldUmpire);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from MatchUmpires where UmpireID=?", {kBen}).toDouble(), 55.5);
    EXPECT_EQ(form.members().value(QStringLiteral("TYPENAME")).toString(), "Field Umpire");  // list read again
}

// Weekdays count from 1 for Sunday to 7 for Saturday. The list of members must follow the current
// match by itself, without the filter being switched again.
TEST_F(MatchOfficialForms, AvailabilityFilterFollowsTheMatchWeekday)
{
    TUpdateUmpiresForm form(conn());
    form.CompID = kComp;
    form.show();
    form.SetAvailabilityFilter(true);
    EXPECT_EQ(form.members().recordCount(), 3);  // Dee is not available on Saturdays
    // Moving the match cursor is the only action here; it must set the Weekday parameter and read
    // the members again, which brings Dee back.
    ASSERT_TRUE(form.matches().locate(QStringLiteral("MATCH_ID"), kSundayMatch));
    EXPECT_EQ(form.members().param(QStringLiteral("Weekday")).toInt(), 1);
    EXPECT_EQ(form.members().recordCount(), 4);
    form.SetAvailabilityFilter(false);
    EXPECT_EQ(form.members().recordCount(), 4);
    EXPECT_EQ(dialogs.asked().size(), 0);
}

TEST_F(MatchOfficialForms, FromFullMatchEntryAndTheFixtureGrid)
{
    // Installed before the page and the grid are used, so that both can open the match official
    // windows.
    InstallMatchOfficialWindows();
    InstallFixtureWindows();
    // Full match entry's Officials page: the allocation of the one match.
    results::TMatchOfficialsPage page(conn(), nullptr);
    page.Enter(kMatch, kComp);
    // Two modal windows are nested: this handler runs inside the allocation window and registers a
    // second one for the details dialog before it allocates.
    onNextModal<TUpdateUmpiresForm>([](TUpdateUmpiresForm &f) {
        // Opened for one match, the window must not let the user move to another competition, and
        // it lists that match alone.
        EXPECT_FALSE(f.cbCompetition->isEnabled());
        EXPECT_EQ(f.matches().recordCount(), 1);
        EXPECT_TRUE(f.members().locate(QStringLiteral("CANDIDATEID"), kAnn));
        bool addMode = false;
        acceptDetailsInAddMode(&addMode);
        f.AllocateClick();
        EXPECT_TRUE(addMode);
        f.CloseClick();
    });
    page.EditClick();
    // EditClick returns once the window is closed, and by then the page must already list the new
    // official.
    EXPECT_EQ(page.model()->rowCount(), 1);
    EXPECT_EQ(allocated(kMatch), 1);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from MatchUmpires where UmpireID=?", {kAnn}).toDouble(), 55.5);

    // The fixture grid: a member dropped on the Sunday match gets his type and pay there.
    exec("insert into Grounds (Ground_ID, Name, Abbreviation, RecStatus) values (71, 'Oval', 'Oval', 1)");
    // The match is given a ground and marked as allocated before the grid is opened on 8 March
    // 2026, a Sunday, so that there is a match to drop on.
    exec("update Matches set Ground_ID=71, Allocated='T' where Match_ID=?", {kSundayMatch});
    TFixtureGridForm grid(conn());
    grid.OfficialsMode = true;
    grid.Open(QDate(2026, 3, 8));
    bool addMode = false;
    // The drop itself opens the details dialog, so the handler has to be registered before
    // DropOfficial.
    acceptDetailsInAddMode(&addMode);
    ASSERT_TRUE(grid.DropOfficial(1, kAnn, 0, 0));
    EXPECT_TRUE(addMode);
    EXPECT_EQ(count("select UmpireType from MatchUmpires where MatchID=? and UmpireID=?", {kSundayMatch, kAnn}),
              kFieldUmpire);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from MatchUmpires where MatchID=? and UmpireID=?", {kSundayMatch, kAnn})
                         .toDouble(),
                     55.5);
    EXPECT_EQ(allocated(kSundayMatch), 1);
}

// The fixture grid's calendar shows the month of the date chosen, also after
// the window's words are set up (its month button is the calendar's, not a
// word of the program kept from when it was made).
TEST_F(MatchOfficialForms, TheFixtureGridsCalendarShowsTheMonthOfTheDateChosen)
{
    exec("insert into Grounds (Ground_ID, Name, Abbreviation, RecStatus) values (71, 'Oval', 'Oval', 1)");
    exec("update Matches set Ground_ID=71, Allocated='T'");
    TFixtureGridForm grid(conn());
    grid.Open(QDate(2026, 3, 7));
    grid.show();
    // Opened a second time with the same date because the first call came before show(). The month
    // must be right after both.
    grid.Open(QDate(2026, 3, 7));
    EXPECT_EQ(grid.Calendar->monthShown(), 3);
    EXPECT_EQ(grid.Calendar->yearShown(), 2026);
    // This is the object name that Qt gives the month button inside its calendar widget; the text
    // is compared in the default locale.
    auto *month = grid.Calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), QLocale().standaloneMonthName(3));
}

TEST_F(MatchOfficialForms, PayTableSavesEveryCellAndKeepsTheWindowOnAFailure)
{
    TUmpirePay pay(conn());
    pay.show();
    // Columns are the sport's official types and rows are the grades. Sport 1 has two types; the
    // entry with data -1 stands for all sports and adds the referee.
    pay.cbSport->setCurrentIndex(pay.cbSport->findData(1));
    ASSERT_EQ(pay.model()->columnCount(), 2);
    EXPECT_EQ(pay.model()->headerData(0, Qt::Horizontal).toString(), "Boundary Umpire");
    EXPECT_EQ(pay.model()->headerData(0, Qt::Vertical).toString(), " Undefined Grade");
    EXPECT_EQ(pay.model()->index(0, 1).data().toString(), "40.00");
    pay.cbSport->setCurrentIndex(pay.cbSport->findData(-1));
    EXPECT_EQ(pay.cbSport->currentText(), " All Sports");
    ASSERT_EQ(pay.model()->columnCount(), 3);

    // A rate the database refuses: nothing of the save is kept, the window stays.
    exec("alter table OfficialPay add constraint OfficialPay_Limit check (PayRate < 1000)");
    // The column is found by type id, as its place depends on which types the chosen sport shows.
    const int referee = int(pay.typeIds().indexOf(kReferee));
    pay.model()->setData(pay.model()->index(1, referee), QStringLiteral("77"));
    pay.model()->setData(pay.model()->index(2, referee), QStringLiteral("5000"));
    pay.OKClick();
    EXPECT_TRUE(pay.isVisible());
    EXPECT_TRUE(asked("updating match official pay"));
    // Still the two rows from before: the accepted 77 was rolled back together with the refused
    // 5000.
    EXPECT_EQ(count("select count(*) from OfficialPay"), 2);

    // Only the bad cell is cleared. The 77 typed before the failure is still in the model and is
    // saved by the second OK.
    pay.model()->setData(pay.model()->index(2, referee), QString());
    pay.OKClick();
    EXPECT_FALSE(pay.isVisible());
    // Three grades times three types make nine rows, since a blank cell is written too, as 0.
    EXPECT_EQ(count("select count(*) from OfficialPay"), 9);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from OfficialPay where UmpireType=? and GradeID=?",
                            {kReferee, pay.gradeIds().at(1)})
                         .toDouble(),
                     77.0);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from OfficialPay where UmpireType=? and GradeID=?",
                            {kReferee, pay.gradeIds().at(2)})
                         .toDouble(),
                     0.0);
}

TEST_F(MatchOfficialForms, APaymentNeedsADateAndAnAmount)
{
    // The test owns the transaction. The dialog edits the dataset inside it and nothing is
    // permanent until the commit below.
    db::Transaction tr(conn());
    db::DataSet payments(tr);
    payments.setSelectSql(QStringLiteral("Select * from UmpirePayments where UmpireID = :UmpireID"));
    payments.setUpdateTable(QStringLiteral("UMPIREPAYMENTS"), {QStringLiteral("RECEIPTID")});
    payments.setParam(QStringLiteral("UmpireID"), kAnn);
    payments.open();
    payments.append();
    // The new row gets its receipt number and official before the dialog opens; the dialog adds
    // the date and the amount.
    payments.setValue(QStringLiteral("RECEIPTID"), 41);
    payments.setValue(QStringLiteral("UMPIREID"), kAnn);
    onNextModal<TUmpireInputPayments>([this](TUmpireInputPayments &f) {
        // With both fields empty the date is asked for first. Each refused OK leaves the dialog
        // open, so the handler can correct one field at a time.
        f.btnOK->click();
        EXPECT_TRUE(asked("You must enter a date for the payment"));
        // Day comes before month: this is read as 9 March, as the check of the stored date
        // confirms. Spaces alone in the amount count as no amount.
        line(f.fields()->editor(QStringLiteral("PAYMENTDATE")))->setText(QStringLiteral("09/03/2026"));
        line(f.fields()->editor(QStringLiteral("AMOUNT")))->setText(QStringLiteral("   "));
        f.btnOK->click();
        EXPECT_TRUE(asked("You must enter the amount of the payment"));
        EXPECT_TRUE(f.isVisible());
        line(f.fields()->editor(QStringLiteral("AMOUNT")))->setText(QStringLiteral("45.50"));
        f.btnOK->click();
    });
    ASSERT_TRUE(TUmpireInputPayments::EditPayment(payments));
    // Browse state means that the row has been posted and is no longer being edited, so the commit
    // will include it.
    EXPECT_EQ(payments.state(), db::DataSetState::Browse);
    tr.commit();
    EXPECT_DOUBLE_EQ(scalar("select Amount from UmpirePayments where ReceiptID=41").toDouble(), 45.5);
    EXPECT_EQ(scalar("select PaymentDate from UmpirePayments where ReceiptID=41").toDate(), QDate(2026, 3, 9));
}

} // namespace
