// The tribunal windows on a real database: a case added from the list, the
// cases match entry and the member list open, the refusals of OK, the
// suspension written with the case (and not at all when the save fails),
// and the list's delete, archive and filters.

#include "OrganisationFixture.h"

#include "members/MemberServices.h"
#include "organisation/forms/EditTribunalForm.h"
#include "organisation/Tribunal.h"
#include "organisation/forms/TribunalForm.h"
#include "reports/forms/ParamExpertForm.h"
#include "results/CricketMatchExtras.h"

#include <platform/db/DataSet.h>
#include <platform/ui/GridPageDesignDialog.h>
#include "core/Rights.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

namespace pennant::organisation::test {
namespace {

// Picks the member whose surname the filter box finds.
void pickMember(const QString &surname)
{
    // The handler has to be set before the window opens, because a modal window blocks the code
    // that opened it.
    onNextModal<TParamExpertForm>([surname](TParamExpertForm &f) {
        f.FilterEdit->setText(surname);
        // Row 0 is the first row left after filtering, so the surname given should fit one member
        // only.
        f.SelectRows({0});
        // The click is queued, so OK is pressed from the event loop and not from inside this
        // handler. With the button as context, the timer is dropped if the button goes first.
        QTimer::singleShot(0, f.btnOK, [b = f.btnOK] { b->click(); });
    });
}

// Sets text in line and memo editors, found by field name. A failed check returns from this helper
// only, and the calling test runs on, so the first failure reported is the one to look at.
void type(TTribunalForm &f, const char *field, const QString &text)
{
    QWidget *e = f.editor(QString::fromLatin1(field));
    ASSERT_NE(e, nullptr) << field;
    if (auto *line = qobject_cast<QLineEdit *>(e))
        line->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(e))
        memo->setPlainText(text);
    else
        FAIL() << field << " is not typed into";
}

// Picks an entry by its displayed text, which may differ from the stored value: "Matches" is
// stored as "Match".
void choose(TTribunalForm &f, const char *field, const QString &shown)
{
    auto *box = qobject_cast<QComboBox *>(f.editor(QString::fromLatin1(field)));
    ASSERT_NE(box, nullptr) << field;
    const int i = box->findText(shown);
    ASSERT_GE(i, 0) << field << ": " << shown.toStdString();
    box->setCurrentIndex(i);
    // Qt sends activated only for a choice made by the user, not for setCurrentIndex. It is sent
    // by hand so that the form reacts as it would to a user, for example by filling in the
    // penalty.
    emit box->activated(i);
}

// A locked line edit is read-only but may still be enabled, so it needs its own test. Other
// editors are judged by being enabled, and a missing editor counts as not editable.
bool editable(QWidget *e)
{
    if (auto *line = qobject_cast<QLineEdit *>(e))
        return !line->isReadOnly();
    return e && e->isEnabled();
}

class TribunalFormTest : public OrganisationTest {
protected:
    void SetUp() override
    {
        signInAsAdmin();
        exec("insert into Clubs (Club_ID, Name, Abbreviation, RecStatus) values (9001, 'Hawks', 'HAW', 1)");
        member(501, "Striker", "Zed");
        member(502, "Witness", "Amy");
        // Choosing "Striking" will therefore fill in a penalty of 4 weeks, which in turn makes OK
        // ask for an expiry date unless one is entered.
        exec("update Codes set CnvCode='Week', FieldSize=4 where CodeType=-13 and Name='Striking'");
        // The days from charge to hearing for a new case: 3 March gives 10 March.
        exec("update IDCtrl set TribunalAfter=7");
        // Competition, teams and match are linked by their keys. The tests that start from match
        // entry or the scorecard use team 601 and match 901.
        exec("insert into Comp (Comp_ID, Name, Abbreviation, Sport_ID, Sex, CompStyle, CompetitorType, Num_Teams, "
             "Teams_Registered, NumGroups, TeamsPerGroup, Started, NeedsRedraw, RecStatus) "
             "values (801, 'Seniors', 'SEN', 1, 'Men', 1, 1, 2, 2, 1, 2, 'T', 'F', 1)");
        for (int t : {601, 602})
            exec("insert into Teams (Team_ID, Name, Ladder_Name, Club_ID, RecStatus, TeamIsPlayer) "
                 "values (?, ?, ?, 9001, 1, 'F')",
                 {t, QStringLiteral("Team %1").arg(t), QStringLiteral("T%1").arg(t)});
        exec("insert into Matches (Match_ID, Comp_ID, Team_1, Team_2, RoundNo, GroupNo, Match_Date, Played) "
             "values (901, 801, 601, 602, 1, -1, '2024-03-03', 'T')");
    }
    // Besides the member and details rows, this links the member to club 9001. The link row reuses
    // the member's number as its key, which keeps the keys distinct.
    void member(int id, const char *surname, const char *first)
    {
        exec("insert into Playraw (Player_ID, Surname, First_Name, Club_ID, RecStatus) values (?, ?, ?, 9001, 1)",
             {id, QString::fromLatin1(surname), QString::fromLatin1(first)});
        exec("insert into PlayerDetails (Player_ID) values (?)", {id});
        exec("insert into MemberClubs (MemberClub_ID, Player_ID, Club_ID, RecStatus) values (?, ?, 9001, 1)", {id, id});
    }
    QVariant suspension(int player)
    {
        return scalar("select Suspended_Until from PlayerDetails where Player_ID=?", {player});
    }
    // Leaves out the yes/no questions, so what remains are the refusals and failures. The list
    // grows until dialogs.clear() is called.
    QStringList errorsShown() const
    {
        QStringList out;
        for (const ui::Question &q : dialogs.asked())
            if (q.icon == ui::Icon::Error)
                out << q.text;
        return out;
    }
};

TEST_F(TribunalFormTest, AddFromTheListAsksForTheMemberAndKeepsEveryField)
{
    // An older case of another member. The new case, charged in 2024, has to be sorted above it.
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Offence, Charge_Date) values (1, 502, 'Abuse', '2023-01-01')");
    TEditTribunalForm list(conn());
    QVariant newId;
    // Stands in for showing the window. The value returned is taken as the dialog's result, so the
    // list goes on as after OK or Cancel.
    list.showCaseForm = [&](TTribunalForm &f) {
        // The key is already there before the save, so it can be noted here and looked up later.
        newId = f.tribunal().value(QStringLiteral("TRIBUNAL_ID"));
        EXPECT_TRUE(f.isNewCase());
        EXPECT_EQ(f.lblPlayerName->text(), QStringLiteral("Zed Striker"));
        EXPECT_EQ(f.lblPlayerClub->text(), QStringLiteral("Hawks"));
        choose(f, "OFFENCE", QStringLiteral("Striking"));
        // Both values come from the code row: size 4 and "Week", which is turned into "Weeks".
        EXPECT_EQ(f.tribunal().value(QStringLiteral("PENALTY_MATCHES")).toInt(), 4);
        EXPECT_EQ(f.tribunal().value(QStringLiteral("PENALTY_TYPE")).toString(), QStringLiteral("Weeks"));
        EXPECT_TRUE(f.tribunal().value(QStringLiteral("EXPIRY_DATE")).isNull()) << "no expiry is worked out";
        // In a new case the charge date also moves the hearing date, which is not typed anywhere
        // here and is checked further down.
        type(f, "CHARGE_DATE", QStringLiteral("03/03/2024"));
        type(f, "EXPIRY_DATE", QStringLiteral("31/03/2024"));
        type(f, "REPORTER", QStringLiteral("Field umpire"));
        type(f, "NOTES", QStringLiteral("Struck in the third quarter"));
        type(f, "SUSPENDED_PENALTY", QStringLiteral("2"));
        choose(f, "SUSP_PENALTY_TYPE", QStringLiteral("Matches"));
        choose(f, "RESULT", QStringLiteral("Guilty"));
        // Queued before the save, because the question comes up inside it. The answer is tied to a
        // part of the question's text.
        dialogs.answer(ui::Button::Yes, QStringLiteral("not entered a match"));
        return f.save() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    // Must be in place before addRecord(), as the member is picked before the case window appears.
    // The name label is already filled in there.
    pickMember(QStringLiteral("Striker"));
    ASSERT_TRUE(list.list().addRecord());
    // Nothing pending means that the match question really was asked and used up its answer.
    EXPECT_EQ(dialogs.pending(), 0);
    ASSERT_TRUE(newId.isValid());
    EXPECT_EQ(count("select count(*) from Tribunal where Tribunal_ID=? and RecStatus=1", {newId}), 1);
    EXPECT_EQ(list.cases().recNo(), 1) << "the new case is listed first and current";
    EXPECT_EQ(list.cases().value(QStringLiteral("TRIBUNAL_ID")), newId);
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("2 offences"));
    EXPECT_EQ(suspension(501).toDate(), QDate(2024, 3, 31));

    // A second window reads the case back from the database, so these checks do not depend on what
    // the first one still held.
    TTribunalForm again(conn());
    again.OpenFormWith(newId.toInt(), 0);
    const db::DataSet &c = again.tribunal();
    EXPECT_FALSE(again.isNewCase());
    EXPECT_EQ(c.value(QStringLiteral("PLAYER_ID")).toInt(), 501);
    EXPECT_EQ(c.value(QStringLiteral("OFFENCE")).toString(), QStringLiteral("Striking"));
    EXPECT_EQ(c.value(QStringLiteral("CHARGE_DATE")).toDate(), QDate(2024, 3, 3));
    EXPECT_EQ(c.value(QStringLiteral("HEARING_DATE")).toDate(), QDate(2024, 3, 10)) << "charge date + TribunalAfter";
    EXPECT_EQ(c.value(QStringLiteral("EXPIRY_DATE")).toDate(), QDate(2024, 3, 31));
    EXPECT_EQ(c.value(QStringLiteral("PENALTY_MATCHES")).toInt(), 4);
    EXPECT_EQ(c.value(QStringLiteral("PENALTY_TYPE")).toString(), QStringLiteral("Weeks"));
    EXPECT_EQ(c.value(QStringLiteral("SUSPENDED_PENALTY")).toInt(), 2);
    // Chosen as "Matches" and stored as "Match", so the text shown and the value kept differ.
    EXPECT_EQ(c.value(QStringLiteral("SUSP_PENALTY_TYPE")).toString(), QStringLiteral("Match"));
    EXPECT_EQ(c.value(QStringLiteral("RESULT")).toString(), QStringLiteral("Guilty"));
    EXPECT_EQ(c.value(QStringLiteral("REPORTER")).toString(), QStringLiteral("Field umpire"));
    EXPECT_EQ(c.value(QStringLiteral("NOTES")).toString(), QStringLiteral("Struck in the third quarter"));
    EXPECT_EQ(qobject_cast<QLineEdit *>(again.editor(QStringLiteral("HEARING_DATE")))->text(), QStringLiteral("10/03/2024"));
    EXPECT_EQ(qobject_cast<QComboBox *>(again.editor(QStringLiteral("OFFENCE")))->currentText(), QStringLiteral("Striking"));
    // An existing case keeps its hearing date when its charge date moves.
    type(again, "CHARGE_DATE", QStringLiteral("04/03/2024"));
    // The case still has no match, so every save asks again.
    dialogs.answer(ui::Button::Yes, QStringLiteral("not entered a match"));
    ASSERT_TRUE(again.save());
    // Still 10 March. Had the new charge date of 4 March been followed, this would be 11 March.
    EXPECT_EQ(scalar("select Hearing_Date from Tribunal where Tribunal_ID=?", {newId}).toDate(), QDate(2024, 3, 10));
}

// A new case whose key cannot be drawn is refused with the error box naming
// the key: no case window opens and nothing is written.
TEST_F(TribunalFormTest, ANewCaseWithoutAKeyIsRefusedWithTheErrorBoxAndWritesNothing)
{
    // The trigger goes first, as a sequence that a trigger still uses cannot be dropped.
    exec("drop trigger TRIBUNAL_BI0");
    exec("drop sequence GEN_TRIBUNAL_ID");
    TEditTribunalForm list(conn());
    int shown = 0;
    // Counts how often a case window would have opened, and rejects in case it does.
    list.showCaseForm = [&](TTribunalForm &) {
        ++shown;
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(list.list().addRecord());
    EXPECT_EQ(shown, 0);
    // An ASSERT, because first() below must not run on an empty list.
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown().first().contains(QStringLiteral("No new key could be taken for \"Tribunal\"")))
        << errorsShown().first().toStdString();
    EXPECT_EQ(count("select count(*) from Tribunal"), 0);
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("0 offences"));
}

// Through the windows full match entry opens: a new send-off, then the same case again.
TEST_F(TribunalFormTest, SendOffFromMatchEntryIsLockedAndFoundAgain)
{
    // The caller supplies the key, and the case must be stored under exactly this number.
    const int id = 77;
    onNextModal<TTribunalForm>([this](TTribunalForm &f) {
        EXPECT_EQ(f.Tag, 2);
        EXPECT_TRUE(f.btnPickPlayer->isHidden());
        EXPECT_FALSE(f.btnPickMatch->isEnabled());
        for (const char *field : {"COMP_ID", "TEAM_ID", "MATCH_ID", "RESULT", "CHARGE_DATE", "OFFENCE"}) {
            // Competition, team, match and result come from match entry and are locked, while
            // charge date and offence stay open. qstrcmp compares the characters, where == would
            // compare pointers.
            const bool locked = qstrcmp(field, "CHARGE_DATE") != 0 && qstrcmp(field, "OFFENCE") != 0;
            EXPECT_EQ(editable(f.editor(QString::fromLatin1(field))), !locked) << field;
        }
        EXPECT_EQ(qobject_cast<QComboBox *>(f.editor(QStringLiteral("RESULT")))->currentText(), QStringLiteral("Send Off"));
        EXPECT_EQ(qobject_cast<QComboBox *>(f.editor(QStringLiteral("TEAM_ID")))->currentText(), QStringLiteral("Team 601"));
        EXPECT_FALSE(f.grpMatchDetails->isHidden());
        EXPECT_EQ(f.lblMatchInfo->text(), QStringLiteral("Team 601 vs Team 602"));
        // Without an offence the send-off refusal; then saved.
        EXPECT_FALSE(f.save());
        EXPECT_EQ(errorsShown().value(0),
                  QStringLiteral("You must enter the offence for which the player received the send off"));
        // Read while the window is still open, to show that the refusal came before any write.
        EXPECT_EQ(count("select count(*) from Tribunal"), 0);
        choose(f, "OFFENCE", QStringLiteral("Striking"));
        // The offence has just filled in 4 weeks, so without this date the save would stop to ask
        // for an expiry. The match is already set and raises no question.
        type(f, "EXPIRY_DATE", QStringLiteral("01/04/2024"));
        EXPECT_TRUE(f.save());
    });
    // Returns once the handler above is done and the window has closed, so the checks that follow
    // see the saved case.
    OpenMatchTribunalCase(conn(), id, 501, 601, 801, QDate(2024, 3, 3), QDate(2024, 3, 10), QStringLiteral("Send Off"),
                          901, false);
    EXPECT_EQ(count("select count(*) from Tribunal where Tribunal_ID=? and Result='Send Off' and Match_ID=901", {id}), 1);
    EXPECT_EQ(scalar("select Hearing_Date from Tribunal where Tribunal_ID=?", {id}).toDate(), QDate(2024, 3, 10));
    // A second send-off of the player finds this case and opens it, still locked.
    ASSERT_EQ(GetSendOffTribunalID(conn(), 901, 501), id);
    // Stays 0 if no window opens, so the comparison at the end also fails in that case.
    int reopened = 0;
    onNextModal<TTribunalForm>([&](TTribunalForm &f) {
        reopened = f.tribunal().value(QStringLiteral("TRIBUNAL_ID")).toInt();
        EXPECT_FALSE(f.isNewCase());
        EXPECT_FALSE(editable(f.editor(QStringLiteral("RESULT"))));
        f.reject();
    });
    EditSendOffCase(conn(), id);
    EXPECT_EQ(reopened, id);
}

TEST_F(TribunalFormTest, ScorecardKeepsTheCaseOnlyAfterOk)
{
    // Carries no case key. ReportOffence returns the key of the case that was kept, or 0 when the
    // window was cancelled.
    results::TReportedOffence o;
    o.playerId = 501;
    o.teamId = 601;
    o.compId = 801;
    o.matchId = 901;
    o.chargeDate = QDate(2024, 3, 3);
    o.hearingDate = QDate::currentDate();
    // Cancel first: the report must return 0 and leave no case behind.
    onNextModal<TTribunalForm>([](TTribunalForm &f) { f.reject(); });
    EXPECT_EQ(results::ReportOffence(conn(), o, EditReportedOffence), 0);
    EXPECT_EQ(count("select count(*) from Tribunal"), 0);

    // The same report again, this time saved. The player and match come with the report, so no
    // member is picked and no match question is expected.
    onNextModal<TTribunalForm>([](TTribunalForm &f) {
        EXPECT_FALSE(f.btnPickMatch->isEnabled());
        choose(f, "OFFENCE", QStringLiteral("Striking"));
        // Needed to avoid the expiry question, as the offence sets a penalty in weeks.
        type(f, "EXPIRY_DATE", QStringLiteral("01/05/2024"));
        f.save();
    });
    const int id = results::ReportOffence(conn(), o, EditReportedOffence);
    // The result of save() is not looked at in the handler. A failed save would show here and in
    // the row count.
    EXPECT_GT(id, 0);
    EXPECT_EQ(count("select count(*) from Tribunal where Tribunal_ID=? and Offence='Striking' and Match_ID=901", {id}), 1);
    EXPECT_EQ(suspension(501).toDate(), QDate(2024, 5, 1)) << "written in the scorecard's transaction";
}

TEST_F(TribunalFormTest, MemberListAddsACaseOfThatMemberDatedToday)
{
    onNextModal<TTribunalForm>([](TTribunalForm &f) {
        EXPECT_TRUE(f.isNewCase());
        EXPECT_EQ(f.lblPlayerName->text(), QStringLiteral("Amy Witness"));
        EXPECT_EQ(f.tribunal().value(QStringLiteral("CHARGE_DATE")).toDate(), QDate::currentDate());
        // Both dates are today. The 7 days set up in the fixture are not added when a case starts
        // from the member list.
        EXPECT_EQ(f.tribunal().value(QStringLiteral("HEARING_DATE")).toDate(), QDate::currentDate());
        // The first round cancels, to show that opening the window with its dates filled in writes
        // nothing.
        f.reject();
    });
    AddTribunalAppearance(conn(), 502);
    EXPECT_EQ(count("select count(*) from Tribunal"), 0) << "cancelled";
    onNextModal<TTribunalForm>([this](TTribunalForm &f) {
        choose(f, "OFFENCE", QStringLiteral("Striking"));
        // Formatted day first, as the date boxes expect. The expiry lies 28 days ahead so that it
        // can be told from today's charge and hearing dates.
        type(f, "EXPIRY_DATE", QDate::currentDate().addDays(28).toString(QStringLiteral("dd/MM/yyyy")));
        dialogs.answer(ui::Button::Yes, QStringLiteral("not entered a match"));
        f.save();
    });
    AddTribunalAppearance(conn(), 502);
    // The database's own current_date is compared with the date the program filled in, so both
    // must be on the same day.
    EXPECT_EQ(count("select count(*) from Tribunal where Player_ID=502 and Charge_Date=current_date "
                    "and Hearing_Date=current_date and Match_ID is null"),
              1);
    EXPECT_EQ(suspension(502).toDate(), QDate::currentDate().addDays(28));
}

// OK refuses or asks in order; a refusal or a No writes nothing and keeps the window open.
TEST_F(TribunalFormTest, RefusalsKeepTheWindowOpenAndWriteNothing)
{
    struct Case
    {
        const char *what;
        // Fills in the window just far enough to reach the check under test.
        std::function<void(TTribunalForm &)> prepare;
        QString error;                 // the refusal shown, or empty
        // Stays null for the rows that expect an error box and no question.
        const char *declined = nullptr;  // the question answered No
    };
    // Each row supplies what stopped the one before: the player, then the offence, then the match.
    // The third row also lacks an expiry for its 4 weeks, but a No to the match question ends the
    // save, so the expiry question is not reached.
    const Case cases[] = {
        {"no player", [](TTribunalForm &) {}, QStringLiteral("You must select a player for the offence")},
        {"no offence", [](TTribunalForm &f) { f.tribunal().setValue(QStringLiteral("PLAYER_ID"), 501); },
         QStringLiteral("You must enter a charge for this offence")},
        {"no match, No",
         [](TTribunalForm &f) {
             f.tribunal().setValue(QStringLiteral("PLAYER_ID"), 501);
             choose(f, "OFFENCE", QStringLiteral("Striking"));
         },
         {}, "not entered a match"},
        {"weeks without expiry, No",
         [](TTribunalForm &f) {
             f.tribunal().setValue(QStringLiteral("PLAYER_ID"), 501);
             f.tribunal().setValue(QStringLiteral("MATCH_ID"), 901);
             choose(f, "OFFENCE", QStringLiteral("Striking"));
         },
         {}, "not entered an expiry date"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Makes errorsShown() hold this row's boxes only.
        dialogs.clear();
        TTribunalForm f(conn());
        onNextModal<TParamExpertForm>([](TParamExpertForm &p) { p.reject(); });
        // No case 300 exists, so the window starts a new case and asks for its member. The
        // cancelled pick leaves the player empty, which the first row relies on.
        f.OpenFormWith(300, 0);  // the member pick cancelled
        c.prepare(f);
        // An answer is queued only where a question is due.
        if (c.declined)
            dialogs.answer(ui::Button::No, QString::fromLatin1(c.declined));
        EXPECT_FALSE(f.save());
        // Would be 1 if the expected question had never been asked.
        EXPECT_EQ(dialogs.pending(), 0);
        // A declined question shows no error box, so the list must be empty for those rows.
        EXPECT_EQ(errorsShown(), c.error.isEmpty() ? QStringList() : QStringList{c.error});
        EXPECT_EQ(count("select count(*) from Tribunal"), 0);
        EXPECT_NE(f.result(), int(QDialog::Accepted));
    }
}

TEST_F(TribunalFormTest, AFailedSuspensionUpdateKeepsCaseAndDateAndTheWindowOpen)
{
    // The case has a match and an expiry, so neither question gets in the way of the save.
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Offence, Match_ID, Expiry_Date) values (5, 501, 'Striking', 901, '2024-03-01')");
    // Has to run before the trigger below exists, or this update would be refused too.
    exec("update PlayerDetails set Suspended_Until='2024-03-01' where Player_ID=501");
    // The exception must exist before the trigger that names it. Any update of PlayerDetails then
    // fails, which hits the save at the point where it writes the suspension.
    exec("create exception TRIBUNAL_TEST_FAULT 'suspension refused'");
    exec("create trigger TRIBUNAL_TEST_FAULT for PlayerDetails before update as begin "
         "exception TRIBUNAL_TEST_FAULT; end");
    TTribunalForm f(conn());
    f.OpenFormWith(5, 0);
    type(f, "EXPIRY_DATE", QStringLiteral("10/05/2024"));
    // The case row itself could be written. It is the failing suspension that must undo it, so
    // both belong to one transaction.
    EXPECT_FALSE(f.save());
    ASSERT_EQ(errorsShown().size(), 1);
    EXPECT_TRUE(errorsShown().first().contains(QStringLiteral("updating Tribunal data"))) << errorsShown().first().toStdString();
    // Both tables still hold 1 March, while the window below keeps the typed 10 May for another
    // try.
    EXPECT_EQ(scalar("select Expiry_Date from Tribunal where Tribunal_ID=5").toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(suspension(501).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(f.tribunal().value(QStringLiteral("EXPIRY_DATE")).toDate(), QDate(2024, 5, 10)) << "still as typed";
    // Once the fault is gone the same window saves.
    exec("drop trigger TRIBUNAL_TEST_FAULT");
    // Nothing is typed again, so the edit must have survived the failed save.
    ASSERT_TRUE(f.save());
    EXPECT_EQ(scalar("select Expiry_Date from Tribunal where Tribunal_ID=5").toDate(), QDate(2024, 5, 10));
    EXPECT_EQ(suspension(501).toDate(), QDate(2024, 5, 10));
}

TEST_F(TribunalFormTest, ListDeletesOnlyOnYesAndRecomputesTheSuspension)
{
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Offence, Charge_Date, Expiry_Date) values (1, 501, 'A', '2024-01-01', '2024-03-01')");
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Offence, Charge_Date, Expiry_Date) values (2, 501, 'B', '2024-02-01', '2024-05-10')");
    // The date is set by hand, because the cases were inserted by SQL and not through the window.
    exec("update PlayerDetails set Suspended_Until='2024-05-10' where Player_ID=501");
    TEditTribunalForm list(conn());
    // Case 2 has the later charge date, so it is listed first and is the one deleteRecord() acts
    // on.
    ASSERT_EQ(list.cases().value(QStringLiteral("TRIBUNAL_ID")).toInt(), 2);
    // Help stands for an answer that is neither Yes nor No, and must not delete either.
    for (ui::Button answer : {ui::Button::No, ui::Button::Help}) {
        dialogs.answer(answer, QStringLiteral("delete this record"));
        EXPECT_FALSE(list.list().deleteRecord());
        EXPECT_EQ(count("select count(*) from Tribunal where Recstatus=1"), 2);
    }
    dialogs.answer(ui::Button::Yes, QStringLiteral("delete this record"));
    EXPECT_TRUE(list.list().deleteRecord());
    // The row is kept and marked -1. The suspension then falls back to case 1's expiry, 1 March.
    EXPECT_EQ(count("select Recstatus from Tribunal where Tribunal_ID=2"), -1);
    EXPECT_EQ(suspension(501).toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("1 offence"));
    // No record is selected here: after the first delete the remaining case is the current one.
    dialogs.answer(ui::Button::Yes, QStringLiteral("delete this record"));
    EXPECT_TRUE(list.list().deleteRecord());
    // With the last case gone there is no expiry left, so the date is cleared and not left at 1
    // March.
    EXPECT_TRUE(suspension(501).isNull());
    EXPECT_EQ(list.lblCount->text(), QStringLiteral("0 offences"));
    // An empty list has no current case to edit or delete.
    EXPECT_FALSE(list.btnEdit->isEnabled());
    EXPECT_FALSE(list.btnDelete->isEnabled());
}

TEST_F(TribunalFormTest, ListFiltersAndMovesCasesThroughTheArchive)
{
    // The window works with the real current date, so the rows are dated relative to it.
    const QDate today = QDate::currentDate();
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Result, Charge_Date, Hearing_Date) values (1, 501, 'Send Off', ?, ?)",
         {today, today});
    // Charged a day earlier, which puts it second in the list. It has no hearing date, so it can
    // test how the hearing filter treats nulls.
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Result, Charge_Date) values (2, 502, 'Guilty', ?)", {today.addDays(-1)});
    TEditTribunalForm list(conn());
    // Reads by row number over the grid's rows, so the current record does not move while the keys
    // are collected.
    const auto shown = [&] {
        QList<int> ids;
        for (int r = 0; r < list.grid()->model()->rowCount(); ++r)
            ids << list.cases().value(r, list.cases().fieldIndex(QStringLiteral("TRIBUNAL_ID"))).toInt();
        return ids;
    };
    EXPECT_EQ(shown(), (QList<int>{1, 2}));
    list.cmbFilter->setCurrentIndex(FilterHearingToday);
    list.ApplyFilter();
    EXPECT_EQ(shown(), QList<int>{1});
    list.chkReverse->setChecked(true);
    list.ApplyFilter();
    EXPECT_EQ(shown(), QList<int>{}) << "a case without hearing date is in neither list";
    // Filter and reverse are both put back, so the archive steps below start from the full list.
    list.cmbFilter->setCurrentIndex(FilterShowAll);
    list.chkReverse->setChecked(false);
    list.ApplyFilter();

    list.chkShowArchive->setChecked(true);
    list.ShowArchiveClick();
    EXPECT_FALSE(list.archiveGrid()->isHidden());
    // Archiving acts on the current record, so case 2 is selected first.
    list.cases().locate(QStringLiteral("TRIBUNAL_ID"), 2);
    dialogs.answer(ui::Button::Yes, QStringLiteral("archive the selected record"));
    list.ArchiveClick();
    EXPECT_EQ(shown(), QList<int>{1});
    EXPECT_EQ(list.archived().recordCount(), 1);
    EXPECT_EQ(list.lblArchiveCount->text(), QStringLiteral("1 offence"));
    // The question is recognised by the member's name, which shows that it concerns the right
    // case.
    dialogs.answer(ui::Button::Yes, QStringLiteral("Witness, Amy"));
    list.UnarchiveClick();
    EXPECT_EQ(shown(), (QList<int>{1, 2}));
    EXPECT_EQ(list.cases().value(QStringLiteral("TRIBUNAL_ID")).toInt(), 2) << "the unarchived case is current";
    EXPECT_EQ(list.archived().recordCount(), 0);
    // Both answers were used, so archiving and unarchiving each asked before acting.
    EXPECT_EQ(dialogs.pending(), 0);
}

// One current and one archived case, so that each command has a record it could move.
TEST_F(TribunalFormTest, ArchivingAndUnarchivingNeedEditBesideTheArchivesArea)
{
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Result, Charge_Date, RecStatus) values (1, 501, 'Guilty', ?, 1)",
         {QDate::currentDate()});
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Result, Charge_Date, RecStatus) values (2, 502, 'Guilty', ?, 0)",
         {QDate::currentDate()});
    // Grants every right and then takes away Edit. RightPosition counts from 1 and the string from
    // 0, hence the minus 1.
    QString level(LevelStrLength, QLatin1Char('T'));
    level[RightPosition(wkEdit) - 1] = QLatin1Char('F');
    // Loaded before the window is created, so the reduced rights hold from its construction on.
    UserRights().LoadFromLevelStr(level);
    TEditTribunalForm list(conn());
    // Looking at the archive needs the area alone.
    list.chkShowArchive->setChecked(true);
    list.ShowArchiveClick();
    EXPECT_FALSE(list.archiveGrid()->isHidden());
    // Ensures that there is an archived record, so the refusal below is not just the result of an
    // empty list.
    ASSERT_EQ(list.archived().recordCount(), 1);
    // Both directions obey the same rule and run through the same checks.
    for (const auto &command : {std::function<void()>([&] { list.ArchiveClick(); }),
                                std::function<void()>([&] { list.UnarchiveClick(); })}) {
        dialogs.clear();
        command();
        // Exactly one box: the refusal comes in place of the usual question, not after it.
        ASSERT_EQ(dialogs.asked().size(), 1);
        EXPECT_EQ(dialogs.asked().first().text, EditRefusalText());
    }
    // Joins the key and status of each case into one text, ordered by key. Case 1 is still current
    // and case 2 still archived.
    EXPECT_EQ(scalar("select list(Tribunal_ID || ':' || RecStatus) from (select * from Tribunal order by 1)").toString(),
              QStringLiteral("1:1,2:0"));
}

TEST_F(TribunalFormTest, EveryDateBoxShowsAWholeDateBesideItsLongLabel)
{
    exec("insert into Tribunal (Tribunal_ID, Player_ID, Result, Charge_Date, Penalty_Expiry_Date) values "
         "(1, 501, 'Guilty', '2024-03-03', '2024-12-31')");
    TTribunalForm form(conn());
    form.OpenFormWith(1, 0);
    // The smallest size the layout allows is where a long label would squeeze its date box most.
    form.resize(form.minimumSizeHint());
    form.show();
    // The widths are settled only once the window is shown and its layout events have run.
    QCoreApplication::processEvents();
    for (const char *field : {"CHARGE_DATE", "HEARING_DATE", "EXPIRY_DATE", "PENALTY_EXPIRY_DATE"}) {
        auto *box = qobject_cast<QLineEdit *>(form.editor(QString::fromLatin1(field)));
        ASSERT_NE(box, nullptr) << field;
        // Measured in the box's own font, so the check holds for any font size. The 8 extra pixels
        // leave room around the text.
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(QStringLiteral("dd/mm/yyyy")) + 8) << field;
    }
    EXPECT_EQ(qobject_cast<QLineEdit *>(form.editor(QStringLiteral("PENALTY_EXPIRY_DATE")))->text(), "31/12/2024");
    form.hide();
}

TEST_F(TribunalFormTest, DesignPreviewOpensThePageDesignThatPrintAndPreviewUse)
{
    // The design is shared by all windows of this type, not kept per window. It is reset here and
    // at the end, so the test neither depends on an earlier design nor leaves one behind.
    TEditTribunalForm::PageDesign() = ui::GridPageDesign{};
    TEditTribunalForm list(conn());
    QAction *design = nullptr;
    // The menu entry is looked up by its caption, so renaming it makes the ASSERT below fail.
    for (QAction *a : list.btnPrintGrid->menu()->actions())
        if (a->text() == QStringLiteral("Design Preview"))
            design = a;
    ASSERT_NE(design, nullptr);
    QString offered;
    // Set before trigger(), which opens the window and comes back after it closes.
    onNextModal<ui::GridPageDesignDialog>([&](ui::GridPageDesignDialog &d) {
        offered = d.TitleEdit->text();
        d.TitleEdit->setText(QStringLiteral("Tribunal 2026"));
        // Entry 1 is landscape, as the orientation check below shows.
        d.OrientationBox->setCurrentIndex(1);
        d.OkButton->click();
    });
    design->trigger();
    // The blank design has no title of its own, so the dialog offers the list's name.
    EXPECT_EQ(offered, QStringLiteral("Tribunal"));
    EXPECT_EQ(TEditTribunalForm::PageDesign().title, QStringLiteral("Tribunal 2026"));
    EXPECT_EQ(TEditTribunalForm::PageDesign().orientation, QPageLayout::Landscape);
    // The preview shows the grid on the design's pages.
    QString previewTitle;
    // Starts as portrait, so landscape can only have come from the preview's printer.
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    onNextModal<QPrintPreviewDialog>([&](QPrintPreviewDialog &d) {
        previewTitle = d.windowTitle();
        orientation = d.printer()->pageLayout().orientation();
        // Closes the preview without printing.
        d.reject();
    });
    // If no entry has this caption nothing is triggered, and the empty previewTitle fails the
    // check below.
    for (QAction *a : list.btnPrintGrid->menu()->actions())
        if (a->text() == QStringLiteral("Print Preview"))
            a->trigger();
    EXPECT_EQ(previewTitle, QStringLiteral("Tribunal 2026"));
    EXPECT_EQ(orientation, QPageLayout::Landscape);
    TEditTribunalForm::PageDesign() = ui::GridPageDesign{};
}

} // namespace
} // namespace pennant::organisation::test
