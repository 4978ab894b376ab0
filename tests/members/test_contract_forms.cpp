// The contract template windows and the member's Contracts page, offscreen
// through the real windows on a real database.
#include "ContractFixture.h"
#include "MemberFormFixture.h"
#include <OnModal.h>

#include "members/forms/ContractForms.h"
#include "members/forms/MemberContractsPage.h"
#include "reports/forms/ParamExpertForm.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using ui::Button;

// Fills either kind of text editor, as a form may build a field as a line edit or as a memo.
// qobject_cast gives null for a null or unrelated widget, so both end in the last branch, which
// fails the test but lets it run on.
void setText(QWidget *editor, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setText(text);
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(editor))
        memo->setPlainText(text);
    else
        ADD_FAILURE() << "not a text editor";
}

// The rows of the pick list (from 0) whose first column is one of Keys.
QList<int> rowsWithKeys(TParamExpertForm &pick, const QList<int> &keys)
{
    // The result follows the model's order, not that of the keys. A key found on two rows yields
    // both, and a key that is absent yields none.
    QList<int> rows;
    QAbstractItemModel *m = pick.Grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (keys.contains(m->index(r, 0).data(Qt::EditRole).toInt()))
            rows << r;
    return rows;
}

// Repeated keys are kept, so a test can tell whether the pick list offers the same member or match
// twice.
QList<int> firstColumn(TParamExpertForm &pick)
{
    QList<int> keys;
    QAbstractItemModel *m = pick.Grid()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        keys << m->index(r, 0).data(Qt::EditRole).toInt();
    return keys;
}

// Google Test builds a new fixture object for each test, so the constructor's rows are in place
// before a test body runs. Templates and members' contracts share the CONTRACTS table: a template
// carries PLAYER_ID -1 and is its own parent.
class Contracts : public MemberForm {
protected:
    Contracts()
    {
        // The lambda lends the fixture's exec to the shared setup, which can then insert its rows
        // without knowing this class.
        MakeContractWorld([this](const QString &sql, const QVariantList &p) { exec(sql, p); });
        // Template 700 "Standard" with a scale at "Firsts".
        exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, PARENT_ID, TEMPLATENAME, STARTDATE, ENDDATE, ISACTIVE,"
             " BASE_PAYMENT) values (700, -1, 700, 'Standard', '2025-01-01', '2025-12-31', 'T', 250)");
        // One level, with 40 for a win and 20 for a loss in games 1 to 10. Later tests rely on
        // there being exactly one such row and on the 40 to recognise its copies.
        exec("insert into CONTRACTDETAILS (CONTRACT_ID, LEVELNO, BASEGAMES, GAMESTART1, GAMEEND1, WINPAY1, LOSSPAY1)"
             " values (700, 9001, 0, 1, 10, 40, 20)");
        // Ties members 90, 91 and 92 to club 4. Tests that add club rows go on from id 804, so
        // these ids must stay below that.
        for (const auto &[id, member, club] : std::vector<std::tuple<int, int, int>>{
                 {801, 90, 4}, {802, 91, 4}, {803, 92, 4}})
            exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID, RECSTATUS) values (?, ?, ?, 1)",
                 {id, member, club});
    }
    // Counts active and inactive contracts alike. Templates never enter the count for a real
    // member because their PLAYER_ID is -1.
    int contractsOf(int member) { return count("select count(*) from CONTRACTS where PLAYER_ID = ?", {member}); }
};

// ------------------------------------------------------------------ the contract dialog

TEST_F(Contracts, ANewTemplateIsItsOwnParentAndRefusalsKeepTheDialogOpenWithNothingWritten)
{
    // Each case holds what is typed into the three editors and the one message expected. Dates are
    // typed day first, so 28/02/2025 lies one day before 01/03/2025.
    struct Case
    {
        const char *name, *start, *end, *message;
    } refusals[] = {
        {"", "01/03/2025", "30/09/2025", "You must enter a name for the contract template"},
        {"Seniors", "", "30/09/2025", "You must enter a start date for the contract template"},
        {"Seniors", "01/03/2025", "", "You must enter an end date for the contract template"},
        {"Seniors", "01/03/2025", "28/02/2025", "The end date must be after the start date"},
        // The name is asked first.
        {"", "", "", "You must enter a name for the contract template"},
    };
    // One dialog goes through all refusals and is then saved, which also shows that a refused save
    // leaves it usable.
    TContractTemplateForm dialog(conn());
    // The first -1 asks for a new contract. The second is the PLAYER_ID to store, and -1 there
    // makes it a template.
    dialog.OpenContract(-1, -1);
    dialog.show();
    for (const Case &c : refusals) {
        SCOPED_TRACE(c.message);
        // Without this, messages from earlier cases would still be in errors(), and the comparison
        // with a one-element list would fail.
        dialogs.clear();
        setText(dialog.fields()->editor("TEMPLATENAME"), QString::fromLatin1(c.name));
        setText(dialog.fields()->editor("STARTDATE"), QString::fromLatin1(c.start));
        setText(dialog.fields()->editor("ENDDATE"), QString::fromLatin1(c.end));
        EXPECT_FALSE(dialog.save());
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(errors(), QStringList{QString::fromLatin1(c.message)});
    }
    // The one row is the seeded template 700, so none of the refused saves wrote anything.
    EXPECT_EQ(count("select count(*) from CONTRACTS where PLAYER_ID < 0"), 1);
    setText(dialog.fields()->editor("TEMPLATENAME"), "Seniors");
    setText(dialog.fields()->editor("STARTDATE"), "01/03/2025");
    setText(dialog.fields()->editor("ENDDATE"), "30/09/2025");
    ASSERT_TRUE(dialog.save()) << errors().join(" | ").toStdString();
    // The saved row must point to itself as parent and start inactive, unlike the seeded template,
    // which is 'T'.
    EXPECT_EQ(column("select PLAYER_ID || ' ' || trim(iif(PARENT_ID = CONTRACT_ID, 'own', 'other')) || ' ' || ISACTIVE"
                     " from CONTRACTS where TEMPLATENAME = 'Seniors'"),
              QStringList{"-1 own F"});
}

TEST_F(Contracts, AMembersContractShowsTheMemberAndNeedsNoName)
{
    TContractTemplateForm dialog(conn());
    dialog.OpenContract(-1, 91);
    // The window has to be shown before the visibility checks, since a child of a hidden window
    // reports isVisible() as false.
    dialog.show();
    EXPECT_FALSE(dialog.fields()->editor("TEMPLATENAME")->isVisible());
    auto *player = qobject_cast<QLineEdit *>(dialog.fields()->editor("PLAYERNAME"));
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->isVisible());
    EXPECT_EQ(player->text(), "Quinn Quill");
    setText(dialog.fields()->editor("STARTDATE"), "01/03/2025");
    // An end date equal to the start is accepted, so a contract may last a single day. The refusal
    // tested above is for an end that lies before the start.
    setText(dialog.fields()->editor("ENDDATE"), "01/03/2025");
    ASSERT_TRUE(dialog.save()) << errors().join(" | ").toStdString();
    EXPECT_EQ(column("select iif(PARENT_ID = CONTRACT_ID, 'own', 'other') from CONTRACTS where PLAYER_ID = 91"),
              QStringList{"own"});
}

TEST_F(Contracts, LevelsAreSavedWithTheContractAndCancelDropsThemToo)
{
    // Cancel runs first and must leave nothing behind; the OK pass then repeats the same steps and
    // differs just in how the dialog is closed.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "OK" : "Cancel");
        TContractTemplateForm dialog(conn());
        dialog.OpenContract(-1, -1);
        dialog.show();
        // The key is already assigned before anything is saved. It is read now so that the tables
        // can be searched for this very contract after the dialog has closed.
        const int key = dialog.ContractID();
        setText(dialog.fields()->editor("TEMPLATENAME"), "Colts");
        setText(dialog.fields()->editor("STARTDATE"), "01/03/2025");
        setText(dialog.fields()->editor("ENDDATE"), "30/09/2025");
        QStringList offered;
        // The handler must exist before btnAddLevel is clicked, because the click opens the level
        // dialog modally and returns when that is closed. It serves both clicks below and fills
        // offered each time.
        OnModal<TContractLevelForm> onLevel([&](TContractLevelForm &level) {
            auto *pick = qobject_cast<QComboBox *>(level.fields()->editor("LEVELNO"));
            for (int i = 0; pick && i < pick->count(); ++i)
                offered << pick->itemText(i);
            // A new level: 1-10 and 11-1000, no base games, the first level offered.
            const db::DataSet &row = level.levelQuery();
            EXPECT_EQ(row.value("GAMESTART1").toInt() * 10000 + row.value("GAMEEND1").toInt(), 10010);
            EXPECT_EQ(row.value("GAMESTART2").toInt() * 10000 + row.value("GAMEEND2").toInt(), 111000);
            EXPECT_EQ(row.value("BASEGAMES").toInt(), 0);
            setText(level.fields()->editor("WINPAY1"), "35");
            level.btnOK->click();
        });
        dialog.btnAddLevel->click();
        ASSERT_EQ(onLevel.count, 1);
        EXPECT_EQ(dialog.levelsQuery().recordCount(), 1);
        EXPECT_EQ(dialog.lblLevels->text(), "1 contract level");
        // The second level offers only the levels the contract does not have yet.
        offered.clear();
        dialog.btnAddLevel->click();
        // The first level has used up one of the two names, so both can't be on offer again. The
        // check doesn't depend on which one was taken.
        EXPECT_FALSE(offered.contains("Firsts") && offered.contains("Seconds"));
        if (save)
            ASSERT_TRUE(dialog.save()) << errors().join(" | ").toStdString();
        else
            dialog.btnCancel->click();
        // Contract and levels must share one fate: one contract with two levels after OK, and no
        // row in either table after Cancel.
        EXPECT_EQ(count("select count(*) from CONTRACTS where CONTRACT_ID = ?", {key}), save ? 1 : 0);
        EXPECT_EQ(count("select count(*) from CONTRACTDETAILS where CONTRACT_ID = ?", {key}), save ? 2 : 0);
        if (save) {
            EXPECT_DOUBLE_EQ(scalar("select max(WINPAY1) from CONTRACTDETAILS where CONTRACT_ID = ?", {key}).toDouble(), 35);
        }
    }
}

// ------------------------------------------------------------------ the template list

TEST_F(Contracts, ATemplateAppliedToPickedMembersGivesEachOneContractWithItsLevels)
{
    // Member 90 holds only an active contract: not offered. Member 91 has two
    // club rows: offered twice, picked twice, one contract.
    exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID, RECSTATUS) values (804, 91, 4, 0)");
    // Member 93 has just an inactive contract, which does not keep him off the list as member 90's
    // active one does.
    addMember(93, "Sand", "Sam", 1, QDate());
    exec("insert into MEMBERCLUBS (MEMBERCLUB_ID, PLAYER_ID, CLUB_ID, RECSTATUS) values (805, 93, 4, 1)");
    exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, PARENT_ID, STARTDATE, ENDDATE, ISACTIVE)"
         " values (610, 93, 610, '2024-01-01', '2024-12-31', 'F')");
    TEditContractTemplatesForm list(conn());
    list.show();
    QList<int> offered;
    OnModal<TParamExpertForm> onPick([&](TParamExpertForm &pick) {
        offered = firstColumn(pick);
        // Selects four rows for three members, since 91 stands on two of them.
        pick.SelectRows(rowsWithKeys(pick, {91, 92, 93}));
        pick.btnOK->click();
    });
    // The result counts contracts made, not rows picked: four rows give 3.
    EXPECT_EQ(list.ApplyClick(), 3);
    EXPECT_FALSE(offered.contains(90));
    EXPECT_EQ(offered.count(91), 2);
    for (int member : {91, 92}) {
        EXPECT_EQ(contractsOf(member), 1) << member;
        // The join proves that the level was copied to the new contract along with its win pay of
        // 40, and that PARENT_ID leads back to template 700.
        EXPECT_EQ(count("select count(*) from CONTRACTDETAILS d join CONTRACTS c on c.CONTRACT_ID = d.CONTRACT_ID"
                        " where c.PLAYER_ID = ? and c.PARENT_ID = 700 and d.WINPAY1 = 40", {member}),
                  1)
            << member;
    }
    // The old contract 610 stays beside the new one, hence two.
    EXPECT_EQ(contractsOf(93), 2);
    EXPECT_EQ(contractsOf(90), 1);
}

TEST_F(Contracts, ATemplateWithoutLevelsIsNeitherAppliedNorPicked)
{
    // Removes the scale but keeps the template itself, so the list still has a current row to work
    // on.
    exec("delete from CONTRACTDETAILS where CONTRACT_ID = 700");
    TEditContractTemplatesForm list(conn());
    list.show();
    EXPECT_EQ(list.ApplyClick(), 0);
    EXPECT_EQ(errors(), QStringList{"There are no contract details to apply for this template, please enter some data first."});
    dialogs.clear();
    // In pick mode the list serves to choose a template for a caller, so Apply is hidden and
    // OKClick takes the choice. The empty template must be refused on this path too, with its own
    // message.
    list.SetPickMode(true);
    EXPECT_FALSE(list.btnApply->isVisible());
    EXPECT_EQ(list.btnClose->text(), "Close");
    list.OKClick();
    EXPECT_TRUE(list.isVisible());
    EXPECT_EQ(errors(), QStringList{"This template has no contract details. Please add some before applying it"});
}

TEST_F(Contracts, LevelsAddedToATemplateShowInTheListAfterItsDialog)
{
    TEditContractTemplatesForm list(conn());
    list.show();
    EXPECT_EQ(list.lblLevels->text(), "1 contract level");
    // Both handlers are set up before the click because the windows nest: Edit opens the template
    // dialog, whose handler opens the level dialog in turn.
    OnModal<TContractLevelForm> onLevel([](TContractLevelForm &level) { level.btnOK->click(); });
    OnModal<TContractTemplateForm> onTemplate([](TContractTemplateForm &dialog) {
        dialog.btnAddLevel->click();
        dialog.btnOK->click();
    });
    list.btnEdit->click();
    ASSERT_EQ(onTemplate.count, 1);
    EXPECT_EQ(onLevel.count, 1);
    // The list has to pick up the new level once the dialog closes: the seeded one plus the added
    // one makes 2, in its query, its label and the table.
    EXPECT_EQ(list.levels().recordCount(), 2);
    EXPECT_EQ(list.lblLevels->text(), "2 contract levels");
    EXPECT_EQ(count("select count(*) from CONTRACTDETAILS where CONTRACT_ID = 700"), 2);
}

TEST_F(Contracts, OnlyYesDeletesATemplateAndContractsMadeFromItStay)
{
    // Contract 611 names the template as parent but has a level row of its own, so it must survive
    // the template's deletion whole.
    exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, PARENT_ID, STARTDATE, ENDDATE, ISACTIVE)"
         " values (611, 92, 700, '2025-01-01', '2025-12-31', 'T')");
    exec("insert into CONTRACTDETAILS (CONTRACT_ID, LEVELNO, BASEGAMES) values (611, 9001, 0)");
    TEditContractTemplatesForm list(conn());
    list.show();
    // Yes comes last because it removes the template that the two refusals need to find intact.
    for (const Button answer : {Button::No, Button::Cancel, Button::Yes}) {
        // The answer is set before the click, since the question is asked while the click is being
        // handled.
        dialogs.answer(answer, "Are you sure you want to delete this template?");
        list.btnDelete->click();
        const bool gone = answer == Button::Yes;
        EXPECT_EQ(count("select count(*) from CONTRACTS where CONTRACT_ID = 700"), gone ? 0 : 1);
        EXPECT_EQ(count("select count(*) from CONTRACTDETAILS where CONTRACT_ID = 700"), gone ? 0 : 1);
    }
    EXPECT_EQ(count("select count(*) from CONTRACTS where CONTRACT_ID = 611"), 1);
    EXPECT_EQ(count("select count(*) from CONTRACTDETAILS where CONTRACT_ID = 611"), 1);
    // Contract 611 still exists but belongs to member 92, so it does not count as a template.
    EXPECT_EQ(list.lblCount->text(), "0 templates");
}

// ------------------------------------------------------------------ the member's page

class ContractsPage : public Contracts {
protected:
    // The caller owns the window, and the page reached through contractsPage() is usable just as
    // long as the returned pointer is held.
    std::unique_ptr<TMemberForm> openMember(int id)
    {
        auto form = std::make_unique<TMemberForm>();
        form->OpenMember(id);
        form->show();
        form->pages()->setCurrentWidget(form->contractsPage());
        return form;
    }
};

TEST_F(ContractsPage, ApplyOffersTheContractsGamesOnceAndPaysTheChosenOnesWithTheWindow)
{
    // A second contract of member 90 at another level and a game of his at
    // that level: neither is offered for contract 600. Match 504 has him twice.
    exec("insert into CONTRACTS (CONTRACT_ID, PLAYER_ID, PARENT_ID, STARTDATE, ENDDATE, ISACTIVE)"
         " values (620, 90, 620, '2025-01-01', '2025-12-31', 'F')");
    exec("insert into CONTRACTDETAILS (CONTRACT_ID, LEVELNO, BASEGAMES) values (620, 9002, 0)");
    exec("insert into COMP (COMP_ID, NAME, SPORT_ID, START_DATE, SEX, RECSTATUS, COMPLEVEL)"
         " values (32, 'Reserve Cup', 1, '2025-03-01', 'M', 1, 9002)");
    // The date lies within the season, so it is the competition's level 9002 that keeps match 520
    // off the list.
    exec("insert into MATCHES (MATCH_ID, COMP_ID, TEAM_1, TEAM_2, MATCH_DATE, ROUNDNO, PLAYED, WINNER, RECSTATUS)"
         " values (520, 32, 41, 42, '2025-04-01', 1, 'T', 41, 1)");
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (520, 90, 41)");
    // Gives the member a second row in match 504, for team 42. One entry in the pick list then
    // stands for two rows to be paid.
    exec("insert into GAMEPLAYERS (MATCHID, PLAYERID, TEAMID) values (504, 90, 42)");
    exec("update MATCHES set MATCH_DATE = '2025-10-04' where MATCH_ID = 507");  // after the contract

    auto form = openMember(90);
    TMemberContractsPage *page = form->contractsPage();
    ASSERT_EQ(page->contracts().recordCount(), 2);
    EXPECT_EQ(page->lblContracts->text(), "2 contracts");
    // Apply works on the contract that is current in the grid. With two contracts present, 600 has
    // to be made current explicitly.
    ASSERT_TRUE(page->contracts().locate("CONTRACT_ID", 600));
    page->contractGrid()->selectCurrentRow();

    {
        // None chosen: no pay, no message.
        dialogs.clear();
        // The enclosing block ends this handler's life before the next one for the same window
        // class is set up.
        OnModal<TParamExpertForm> none([&](TParamExpertForm &pick) {
            pick.SelectRows({});
            pick.btnOK->click();
        });
        EXPECT_EQ(page->ApplyContractClick(), 0);
        EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
    }
    QList<int> offered;
    OnModal<TParamExpertForm> some([&](TParamExpertForm &pick) {
        offered = firstColumn(pick);
        pick.SelectRows(rowsWithKeys(pick, {503, 504}));
        pick.btnOK->click();
    });
    // Counts matches, not player rows: 503 and 504 make 2, although three rows receive pay.
    EXPECT_EQ(page->ApplyContractClick(), 2);
    // The order of the list is not part of the check. Match 507 is missing because of its date,
    // 520 because of its level, and 504 must appear once.
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (QList<int>{501, 502, 503, 504, 505, 506}));
    EXPECT_EQ(errors(), QStringList{"2 games have been updated with this contract"});
    // Pay waits for the window's OK.
    EXPECT_EQ(count("select count(*) from GAMEPLAYERS where PAYMENT is not null"), 0);
    form->okButton()->click();
    // Each team row of match 504 gets its own amount, 100.00 for team 41 and 50.00 for team 42.
    // Matches offered but not chosen stay unpaid.
    EXPECT_EQ(column("select MATCHID || '/' || TEAMID || ':' || PAYMENT from GAMEPLAYERS where PAYMENT is not null"
                     " order by MATCHID, TEAMID"),
              (QStringList{"503/41:100.00", "504/41:100.00", "504/42:50.00"}));
}

TEST_F(ContractsPage, DeleteTakesTheContractAndItsLevelsTogetherAndOnlyWithTheWindow)
{
    // Cancel goes first, as the second pass needs contract 600 still in the database.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "OK" : "Cancel");
        auto form = openMember(90);
        TMemberContractsPage *page = form->contractsPage();
        ASSERT_EQ(page->contracts().recordCount(), 1);
        EXPECT_EQ(page->lblLevels->text(), "1 contract level");
        dialogs.answer(Button::Yes, "Are you sure that wish to remove this contract and all of its details?");
        page->btnDelete->click();
        // The page shows the deletion at once, while the tables change when the member window is
        // closed with OK. Apply has no contract left to work on and must be disabled.
        EXPECT_EQ(page->contracts().recordCount(), 0);
        EXPECT_FALSE(page->btnApply->isEnabled());
        if (save)
            form->okButton()->click();
        else
            form->cancelButton()->click();
        EXPECT_EQ(count("select count(*) from CONTRACTS where CONTRACT_ID = 600"), save ? 0 : 1);
        EXPECT_EQ(count("select count(*) from CONTRACTDETAILS where CONTRACT_ID = 600"), save ? 0 : 1);
    }
}

TEST_F(ContractsPage, AContractFromAPickedTemplateIsKeptWithTheMember)
{
    auto form = openMember(92);
    TMemberContractsPage *page = form->contractsPage();
    // The first choice leads to the template list, opened in pick mode. Answer and handler must
    // both be ready before btnAdd is clicked.
    dialogs.answerChoice(0, "Please select an option");
    OnModal<TEditContractTemplatesForm> onList([](TEditContractTemplatesForm &list) {
        EXPECT_TRUE(list.btnOK->isVisible());
        list.OKClick();
    });
    page->btnAdd->click();
    ASSERT_EQ(onList.count, 1);
    ASSERT_EQ(page->contracts().recordCount(), 1);
    // The page shows the parent by its template name, and the template's level has come along,
    // before anything is written.
    EXPECT_EQ(page->contracts().value("PARENT").toString(), "Standard");
    EXPECT_EQ(page->levels().recordCount(), 1);
    EXPECT_EQ(contractsOf(92), 0);
    form->okButton()->click();
    // A contract taken from a template keeps 700 as its parent, whereas one entered in the
    // contract dialog becomes its own parent.
    EXPECT_EQ(column("select PARENT_ID from CONTRACTS where PLAYER_ID = 92"), QStringList{"700"});
}

} // namespace
} // namespace pennant::testing
