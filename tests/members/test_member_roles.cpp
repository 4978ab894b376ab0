// The Member Details window's role pages, offscreen through the real form,
// the real officials window and accreditation dialog and the database: each
// list shows its rows, the detail rows and what the dialogs write are kept by
// OK and dropped by Cancel, every add, edit and delete asks its right, and a
// match official's fees and payments add up.
#include "MemberFormFixture.h"
#include <OnModal.h>

#include "core/UserRights.h"
#include "members/MemberRoles.h"
#include "members/forms/MemberForm.h"
#include "members/forms/PlayerDiscForm.h"
#include "organisation/forms/OfficialForm.h"
#include "LevelLetters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace pennant::testing {
using pennant::test::OnModal;
namespace {

using ui::Button;
using RoleList = TMemberForm::RoleList;

// Checks a member's role pages through the real form, with rows chosen so that a wrong filter or
// an early write shows up. The fixture gives member 95 one position or accreditation for each
// list, and the tests open the form, show a page, press its buttons and compare both the grids and
// the tables. Modal dialogs are worked by handlers set up before the click that opens them, and
// questions take answers queued in advance. Saving tests run Cancel before OK, so the second pass
// still starts from the stored rows. Rights live in a global object, which the fixture restores
// after each test.
void choose(QWidget *editor, const QString &text)
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    ASSERT_NE(combo, nullptr);
    const int i = combo->findText(text);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
}

class MemberRoles : public MemberForm {
protected:
    MemberRoles()
    {
        // The Add and Edit buttons of the position lists reach the officials window through this
        // hook. The payment window is not hooked up here; the payments test just counts its
        // openings.
        windows.position = organisation::ShowMemberPositionWindow;
        exec("update IDCTRL set USEOTHER1 = 'T', USEOTHER2 = 'T', USEUMPIREPAYMENTS = 'T'");
        // Head Coach is the one code here with COACHINGPOSITION 'T'. Games Coached is tested on
        // that difference. Each kind of position has a CODETYPE of its own, which keeps President,
        // Canteen, Gate, Timer and Scorer in separate lists.
        for (const auto &[id, type, name, coaching] : std::vector<std::tuple<int, int, const char *, const char *>>{
                 {701, -14, "President", "F"}, {702, -14, "Head Coach", "T"}, {703, -16, "Canteen", "F"},
                 {704, -56, "Gate", "F"}, {705, -92, "Timer", "F"}, {706, -93, "Scorer", "F"},
                 {710, -35, "Level 1", "F"}, {720, -17, "Test Umpire", "F"}})
            exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, NAME, RECSTATUS, COACHINGPOSITION) values (?, ?, ?, ?, 1, ?)",
                 {id, type, id, QString::fromLatin1(name), QString::fromLatin1(coaching)});
        exec("insert into TEAMS (TEAM_ID, CLUB_ID, NAME, RECSTATUS, TEAMISPLAYER) values (60, 4, 'Lions', 1, 'F')");
        addMember(95, "Role", "Rita", 1, QDate(1980, 1, 1));
        // COACH and UMPIRE also decide whether a details row is started when the tab is shown, so
        // these flags matter to the tests of the details.
        exec("update PLAYRAW set COACH = 'T', UMPIRE = 'T', OFFICIAL = 'T', MISC = 'T', VOLUNTEER = 'T', OTHER1 = 'T', "
             "OTHER2 = 'T' where PLAYER_ID = 95");
        // A current position of each kind at club A, and a deleted team position.
        for (const auto &[id, entity, kind, type, codeType, status] :
             std::vector<std::tuple<int, int, int, int, int, int>>{{9001, 4, 2, 701, -14, 1},
                                                                   {9002, 60, 3, 702, -14, -1},
                                                                   {9003, 4, 2, 703, -16, 1},
                                                                   {9004, 4, 2, 704, -56, 1},
                                                                   {9005, 4, 2, 705, -92, 1},
                                                                   {9006, 4, 2, 706, -93, 1}})
            exec("insert into OFFICIALS (OFFICIALID, PLAYERID, ENTITYID, ENTITYTYPE, TYPEID, CODETYPE, ISACTIVE, "
                 "RECSTATUS) values (?, 95, ?, ?, ?, ?, 'T', ?)",
                 {id, entity, kind, type, codeType, status});
        // One accreditation for each person type from 2 to 8, with the type readable from the key:
        // 8004 is type 4, the Official tab's. Seven lists show accreditations, so each should find
        // exactly one row.
        for (int personType = 2; personType <= 8; ++personType)
            exec("insert into ACCREDITATIONS (ACCREDITATIONID, PLAYERID, PERSONTYPE, TYPEID, SPORTID, ISACTIVE, RECSTATUS) "
                 "values (?, 95, ?, 710, 1, 'T', 1)",
                 {8000 + personType, personType});
    }
    // Tests take rights away in the global UserRights object, and a failed assertion can leave a
    // test before it gives them back. Restoring them here keeps that from reaching the next test.
    ~MemberRoles() override
    {
        UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
    }

    // The caller owns the form. Tests finish by pressing OK or Cancel, which decides whether the
    // pending rows are saved.
    std::unique_ptr<TMemberForm> open(int id = 95)
    {
        auto form = makeForm();
        form->OpenMember(id);
        form->show();
        return form;
    }
    // Shows a role tab and one of its pages.
    static void showPage(TMemberForm &form, const QString &tab, const QString &pageCaption)
    {
        QWidget *t = form.page(tab);
        ASSERT_NE(t, nullptr) << tab.toStdString();
        form.pages()->setCurrentWidget(t);
        auto *inner = t->findChild<QTabWidget *>();
        ASSERT_NE(inner, nullptr);
        // An unknown caption changes nothing in this loop, so the assertion after it is what
        // reports a misspelt or missing page.
        for (int i = 0; i < inner->count(); ++i)
            if (inner->tabText(i) == pageCaption)
                inner->setCurrentIndex(i);
        ASSERT_EQ(inner->tabText(inner->currentIndex()), pageCaption);
    }
    // Looks the column up by its caption, so a test does not depend on the column order. A missing
    // column gives a text such as "<no Type>", which names the caption in the failed comparison.
    static QString cell(QTableView *grid, int row, const QString &caption)
    {
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == caption)
                return grid->model()->index(row, c).data().toString().trimmed();
        return QStringLiteral("<no %1>").arg(caption);
    }
    // The stored positions and accreditations as sorted texts, for example "A8002:1" or
    // "O9002:-1". Comparing two such lists reveals an added row, a removed row and a changed
    // RECSTATUS alike.
    QStringList roleRows()
    {
        return column("select 'O' || OFFICIALID || ':' || RECSTATUS from OFFICIALS where PLAYERID = 95 union all "
                      "select 'A' || ACCREDITATIONID || ':' || RECSTATUS from ACCREDITATIONS where PLAYERID = 95 "
                      "order by 1");
    }

    // The lists: their tab and page, and a column of their one row.
    struct ListCase {
        // The caption and text identify the row the fixture stored for that list, so a list
        // showing another kind's row fails even when its row count is right. For accreditations
        // the text is the same everywhere, and the count of one does the work.
        RoleList list;
        const char *tab, *page, *caption, *text;
    };
    static const std::vector<ListCase> &lists()
    {
        static const std::vector<ListCase> cases = {
            {RoleList::CoachTeams, "tabCoach", "Teams Coached", "Team Name", "Lions"},
            {RoleList::CoachAccred, "tabCoach", "Coaching Accreditations", "Type", "Level 1"},
            {RoleList::UmpAccred, "tabMatchOfficial", "Accreditations", "Type", "Level 1"},
            {RoleList::OfficialPositions, "tabOfficial", "Positions Held", "Official Position", "President"},
            {RoleList::OfficialAccred, "tabOfficial", "Official Accreditations", "Type", "Level 1"},
            {RoleList::MiscPositions, "tabMiscellaneous", "Positions Held", "Official Position", "Canteen"},
            {RoleList::MiscAccred, "tabMiscellaneous", "Accreditations", "Type", "Level 1"},
            {RoleList::VolunteerPositions, "tabVolunteer", "Positions Held", "Official Position", "Gate"},
            {RoleList::VolunteerAccred, "tabVolunteer", "Accreditations", "Type", "Level 1"},
            {RoleList::Other1Positions, "tabOther1", "Positions Held", "Official Position", "Timer"},
            {RoleList::Other1Accred, "tabOther1", "Accreditations", "Type", "Level 1"},
            {RoleList::Other2Positions, "tabOther2", "Positions Held", "Official Position", "Scorer"},
            {RoleList::Other2Accred, "tabOther2", "Accreditations", "Type", "Level 1"},
        };
        return cases;
    }
};

TEST_F(MemberRoles, EachListShowsItsOwnRowsWhenItsPageIsShown)
{
    auto form = open();
    for (const ListCase &c : lists()) {
        SCOPED_TRACE(c.page);
        SCOPED_TRACE(c.tab);
        // A list's query is still closed until its page is shown, so opening the member does not
        // load all thirteen lists.
        EXPECT_FALSE(form->roleQuery(c.list).isOpen());
        showPage(*form, QString::fromLatin1(c.tab), QString::fromLatin1(c.page));
        QTableView *grid = form->roleGrid(c.list);
        ASSERT_NE(grid, nullptr);
        // Rows of the other kinds belong to the same member, so a missing filter on kind or person
        // type would give more than one row here.
        ASSERT_EQ(grid->model()->rowCount(), 1);
        EXPECT_EQ(cell(grid, 0, QString::fromLatin1(c.caption)), QString::fromLatin1(c.text));
        EXPECT_TRUE(form->roleButton(c.list, QStringLiteral("Edit"))->isEnabled());
    }
    // The club position says where it is held; the deleted team position
    // stays only under Teams Coached.
    EXPECT_EQ(cell(form->roleGrid(RoleList::OfficialPositions), 0, QStringLiteral("Position Type")), QStringLiteral("Club"));
    EXPECT_EQ(cell(form->roleGrid(RoleList::OfficialPositions), 0, QStringLiteral("Name")), QStringLiteral("Club A"));
    EXPECT_EQ(cell(form->roleGrid(RoleList::CoachTeams), 0, QStringLiteral("Description")), QStringLiteral("Head Coach"));
    form->cancelButton()->click();
}

TEST_F(MemberRoles, GamesCoachedListOnlyCoachingPositions)
{
    exec("insert into COMP (COMP_ID, NAME, RECSTATUS) values (501, 'Spring', 1)");
    exec("insert into TEAMS (TEAM_ID, CLUB_ID, NAME, RECSTATUS, TEAMISPLAYER) values (61, 4, 'Tigers', 1, 'F')");
    for (int match : {601, 602})
        exec("insert into MATCHES (MATCH_ID, COMP_ID, ROUNDNO, MATCH_DATE, TEAM_1, TEAM_2) values (?, 501, 1, ?, 60, 61)",
             {match, QDate(2024, 5, match - 600)});
    // Both matches are for the same member and team and differ in the position held: 702 is a
    // coaching position, 701 is not. Games Coached must therefore show one row and Games
    // Officiated two.
    exec("insert into GAMEOFFICIALS (MATCHID, PLAYERID, TEAMID, OFFICIALPOSN) values (601, 95, 60, 702)");
    exec("insert into GAMEOFFICIALS (MATCHID, PLAYERID, TEAMID, OFFICIALPOSN) values (602, 95, 60, 701)");
    auto form = open();
    showPage(*form, QStringLiteral("tabCoach"), QStringLiteral("Games Coached"));
    ASSERT_EQ(form->gamesCoachedGrid()->model()->rowCount(), 1);
    EXPECT_EQ(cell(form->gamesCoachedGrid(), 0, QStringLiteral("Type")), QStringLiteral("Head Coach"));
    EXPECT_EQ(cell(form->gamesCoachedGrid(), 0, QStringLiteral("Game")), QStringLiteral("Lions vs Tigers"));
    showPage(*form, QStringLiteral("tabOfficial"), QStringLiteral("Games Officiated"));
    ASSERT_EQ(form->gamesOfficiatedGrid()->model()->rowCount(), 2);
    EXPECT_EQ(cell(form->gamesOfficiatedGrid(), 1, QStringLiteral("Type")), QStringLiteral("President"));
    form->cancelButton()->click();
}

TEST_F(MemberRoles, DetailRowsAreMadeWhenShownAndKeptOnlyByOk)
{
    addMember(96, "Umpire", "Una", 1, QDate(1990, 1, 1));
    exec("update PLAYRAW set COACH = 'F', UMPIRE = 'T' where PLAYER_ID = 96");
    // Joins the flags into one text per row. For "U:TFTTTTTTF" the first seven letters are Sunday
    // to Saturday, so the F in second place is Monday, and the last two are active and off-season
    // active.
    const auto details = [this](int id) {
        return column("select 'U:' || SUNDAY || MONDAY || TUESDAY || WEDNESDAY || THURSDAY || FRIDAY || SATURDAY || "
                      "UMPIRE_ACTIVE || UMPIRE_OFFSEASONACTIVE from UMPIREDETAILS where UMPIREID = ? union all "
                      "select 'C:' || COACH_ACTIVE || COACH_OFFSEASONACTIVE from COACHDETAILS where PLAYER_ID = ?",
                      {id, id});
    };
    // Cancel runs first and must leave no row behind. If it did, the OK pass would find the query
    // on an existing row instead of in the Insert state.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        auto form = open(96);
        form->pages()->setCurrentWidget(form->page(QStringLiteral("tabCoach")));
        // Called directly as well as by showing the tab, so that a member with COACH 'F' is seen
        // to get no coach row by either way.
        form->OpenCoachDetails();
        EXPECT_TRUE(!form->coachQuery().isOpen() || form->coachQuery().isEmpty());  // not a coach: no row
        form->pages()->setCurrentWidget(form->page(QStringLiteral("tabMatchOfficial")));
        ASSERT_EQ(form->umpireQuery().state(), db::DataSetState::Insert);
        showPage(*form, QStringLiteral("tabMatchOfficial"), QStringLiteral("Availability"));
        auto *monday = qobject_cast<QCheckBox *>(form->roleEditor(QStringLiteral("MONDAY")));
        ASSERT_NE(monday, nullptr);
        EXPECT_TRUE(monday->isChecked());
        // Monday starts ticked, so this click clears it. It gives the saved row a value that
        // differs from the defaults.
        monday->click();
        choose(form->roleEditor(QStringLiteral("UMPIRETYPE")), QStringLiteral("Test Umpire"));
        (ok ? form->okButton() : form->cancelButton())->click();
        EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(details(96), ok ? QStringList{"U:TFTTTTTTF"} : QStringList{});
    }
    // The editor was set by its caption, but the code's key 720 is what must be stored.
    EXPECT_EQ(scalar("select UMPIRETYPE from UMPIREDETAILS where UMPIREID = 96").toInt(), 720);
    // A coach without a row gets the default one, saved with the member.
    auto form = open(95);
    form->pages()->setCurrentWidget(form->page(QStringLiteral("tabCoach")));
    EXPECT_EQ(form->coachQuery().state(), db::DataSetState::Insert);
    form->okButton()->click();
    // The default coach row is saved without any edit. There is no "U:" row, although this member
    // is a match official too, because the match official tab was not shown in this form.
    EXPECT_EQ(details(95), QStringList{"C:TF"});
}

TEST_F(MemberRoles, TheMatchOfficialListOpensOnTheUmpireTab)
{
    auto form = makeForm();
    // Set before OpenMember, so that opening the member can choose the tab. The checks below then
    // expect the details row and the accreditation list to be ready without a tab being clicked.
    form->OpenOnUmpireTab = true;
    form->OpenMember(95);
    form->show();
    EXPECT_EQ(form->pages()->currentWidget(), form->page(QStringLiteral("tabMatchOfficial")));
    EXPECT_EQ(form->umpireQuery().state(), db::DataSetState::Insert);
    EXPECT_EQ(form->roleGrid(RoleList::UmpAccred)->model()->rowCount(), 1);
    form->cancelButton()->click();
}

TEST_F(MemberRoles, TheCareerCaptionsNameTheCareerLevel)
{
    // UNIQUEID and CODEID differ on purpose: CareerLevel holds 811, so the caption must be looked
    // up by UNIQUEID and not by CODEID 1.
    exec("insert into CODES (UNIQUEID, CODETYPE, CODEID, NAME, RECSTATUS) values (811, -21, 1, 'Seniors', 1)");
    Globals().Idctrl.CareerLevel = 811;
    auto form = open();
    form->pages()->setCurrentWidget(form->page(QStringLiteral("tabPlayer")));
    QStringList texts;
    for (QLabel *l : form->page(QStringLiteral("tabPlayer"))->findChildren<QLabel *>())
        if (l->text().startsWith(QLatin1String("Career")))
            texts << l->text();
    // Sorting frees the comparison from the order in which the labels were created.
    texts.sort();
    EXPECT_EQ(texts, (QStringList{"Career Games\n(Seniors)", "Career Goals\n(Seniors)"}));
    form->cancelButton()->click();
}

TEST_F(MemberRoles, WhatTheDialogsWriteIsKeptByOkAndDroppedByCancel)
{
    const QStringList stored = roleRows();
    // After Cancel the stored rows must equal the first snapshot, so the OK pass adds and deletes
    // against the same data.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        dialogs.clear();
        auto form = open();
        // A Miscellaneous position through the officials window.
        showPage(*form, QStringLiteral("tabMiscellaneous"), QStringLiteral("Positions Held"));
        // The steps sit in an inner lambda, so leaving it early still reaches the reject after it.
        // A dialog left open would keep the click on Add from returning.
        OnModal<organisation::TEditOfficialForm> onOfficial([](organisation::TEditOfficialForm &d) {
            [&] {
                d.official().setValue(QStringLiteral("TYPEID"), 703);  // Canteen
                d.official().setValue(QStringLiteral("ENTITYID"), 4);  // Club A
                d.fields()->revert();
                d.btnOK->click();
            }();
            if (d.isVisible())
                d.reject();
        });
        form->roleButton(RoleList::MiscPositions, QStringLiteral("Add"))->click();
        EXPECT_EQ(onOfficial.count, 1);
        // The new Canteen position joins 9003 in the grid while it is still unsaved.
        EXPECT_EQ(form->roleGrid(RoleList::MiscPositions)->model()->rowCount(), 2);
        // An accreditation of the Official tab.
        showPage(*form, QStringLiteral("tabOfficial"), QStringLiteral("Official Accreditations"));
        OnModal<TPlayerDiscForm> onAccred([](TPlayerDiscForm &d) {
            [&] {
                choose(d.editor(QStringLiteral("TYPEID")), QStringLiteral("Level 1"));
                d.okButton()->click();
            }();
            if (d.isVisible())
                d.cancelButton()->click();
        });
        form->roleButton(RoleList::OfficialAccred, QStringLiteral("Add"))->click();
        EXPECT_EQ(onAccred.count, 1);
        // 8004 and the new accreditation, which again is pending until OK.
        EXPECT_EQ(form->roleGrid(RoleList::OfficialAccred)->model()->rowCount(), 2);
        // And the Other 1 position deleted (softly, like its twins).
        showPage(*form, QStringLiteral("tabOther1"), QStringLiteral("Positions Held"));
        // The question names the member by first name and surname, and the position by its code's
        // name, here code 705.
        dialogs.answer(Button::Yes, QStringLiteral("Are you sure you wish to delete Rita Role from the position Timer?"));
        form->roleButton(RoleList::Other1Positions, QStringLiteral("Delete"))->click();
        EXPECT_EQ(form->roleGrid(RoleList::Other1Positions)->model()->rowCount(), 0);
        EXPECT_FALSE(form->roleButton(RoleList::Other1Positions, QStringLiteral("Edit"))->isEnabled());
        EXPECT_EQ(roleRows(), stored);  // nothing reaches the database before OK
        (ok ? form->okButton() : form->cancelButton())->click();
        // The question is the one message expected in the whole pass, so an error from a dialog or
        // from saving would show here.
        EXPECT_EQ(errors(), QStringList{"Are you sure you wish to delete Rita Role from the position Timer?"});
        if (!ok) {
            EXPECT_EQ(roleRows(), stored);
        }
    }
    // The row 9003 and the one added in the OK pass. A position kept by the Cancel pass would make
    // it three.
    EXPECT_EQ(count("select count(*) from OFFICIALS where PLAYERID = 95 and CODETYPE = -16 and RECSTATUS = 1"), 2);
    EXPECT_EQ(count("select count(*) from ACCREDITATIONS where PLAYERID = 95 and PERSONTYPE = 4 and RECSTATUS = 1"), 2);
    // The deleted position keeps its row and is marked -1, so it can still be counted in the
    // table.
    EXPECT_EQ(scalar("select RECSTATUS from OFFICIALS where OFFICIALID = 9005").toInt(), -1);
}

TEST_F(MemberRoles, EveryAddEditAndDeleteAsksItsRight)
{
    const QStringList stored = roleRows();
    const std::pair<TWriteKind, const char *> rights[] = {{wkAdd, "Add"}, {wkEdit, "Edit"}, {wkDelete, "Delete"}};
    for (const ListCase &c : lists()) {
        for (const auto &[kind, action] : rights) {
            SCOPED_TRACE(action);
            SCOPED_TRACE(c.page);
            SCOPED_TRACE(c.tab);
            dialogs.clear();
            auto form = open();
            showPage(*form, QString::fromLatin1(c.tab), QString::fromLatin1(c.page));
            // The right is taken away after the page is shown, so the refusal has to come from the
            // button's own check and not from how the form was opened.
            UserRights().LoadFromLevelStr(test::LevelWithout(kind));
            // These handlers close a dialog that opens despite the missing right. The test then
            // fails on the counts instead of waiting on an open window.
            OnModal<organisation::TEditOfficialForm> onOfficial([](organisation::TEditOfficialForm &d) { d.reject(); });
            OnModal<TPlayerDiscForm> onAccred([](TPlayerDiscForm &d) { d.cancelButton()->click(); });
            form->roleButton(c.list, QString::fromLatin1(action))->click();
            EXPECT_EQ(onOfficial.count + onAccred.count, 0);
            EXPECT_EQ(dialogs.asked().size(), 1);  // the refusal, no question
            // Full rights return before OK, so saving is not what holds a change back. Anything a
            // refused action had left pending would be stored and found by the comparison at the
            // end.
            UserRights().LoadFromLevelStr(QString(50, QLatin1Char('T')));
            form->okButton()->click();
        }
    }
    EXPECT_EQ(roleRows(), stored);
}

TEST_F(MemberRoles, AMatchOfficialsFeesAndPaymentsAddUp)
{
    // Competitions current, historical and deleted; a deleted match of the current one.
    for (const auto &[comp, status] : std::vector<std::pair<int, int>>{{501, 1}, {502, 0}, {503, -1}})
        exec("insert into COMP (COMP_ID, NAME, RECSTATUS) values (?, ?, ?)", {comp, QStringLiteral("Comp %1").arg(comp), status});
    exec("insert into TEAMS (TEAM_ID, CLUB_ID, NAME, RECSTATUS, TEAMISPLAYER) values (61, 4, 'Tigers', 1, 'F')");
    // The fees are chosen so that each sum points to its matches: 40 and 10 in the current
    // competition, 25 in the historical one, and 100 in the deleted one, which must not appear.
    for (const auto &[match, comp, day, status, pay] : std::vector<std::tuple<int, int, int, int, double>>{
             {601, 501, 5, 1, 40}, {602, 502, 6, 1, 25}, {603, 503, 7, 1, 100}, {604, 501, 8, -1, 10}}) {
        exec("insert into MATCHES (MATCH_ID, COMP_ID, ROUNDNO, MATCH_DATE, TEAM_1, TEAM_2, RECSTATUS) "
             "values (?, ?, 1, ?, 60, 61, ?)",
             {match, comp, QDate(2024, 5, day), status});
        exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID, UMPIRETYPE, PAYRATE) "
             "values (?, 1, 1, 95, 720, ?)",
             {match, pay});
    }
    exec("insert into UMPIREPAYMENTS (RECEIPTID, UMPIREID, AMOUNT, PAYMENTDATE) values (1, 95, 80, '2024-06-01')");

    auto form = open();
    showPage(*form, QStringLiteral("tabMatchOfficial"), QStringLiteral("Games Officiated"));
    QTableView *games = form->umpireGamesGrid();
    // Matches 601, 604 and 602. Match 603 is left out with its deleted competition, while 604 is
    // listed although its own RECSTATUS is -1.
    ASSERT_EQ(games->model()->rowCount(), 3);
    EXPECT_EQ(cell(games, 0, QStringLiteral("Status")), QStringLiteral("Current"));
    EXPECT_EQ(cell(games, 2, QStringLiteral("Status")), QStringLiteral("Historical"));
    EXPECT_EQ(cell(games, 2, QStringLiteral("Type")), QStringLiteral("Test Umpire"));
    // In order: current fees 40 + 10 = 50, historical fees 25, payments 80, and the balance 50 +
    // 25 - 80 = -5. The minus sign goes before the dollar sign.
    EXPECT_EQ((QStringList{form->paymentSummary(0), form->paymentSummary(1), form->paymentSummary(2), form->paymentSummary(3)}),
              (QStringList{"$50.00", "$25.00", "$80.00", "-$5.00"}));
    EXPECT_EQ(form->paymentsGrid()->model()->rowCount(), 1);

    // The matches officiated are exported to XML.
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("officiated.xml"));
    // Two answers are queued: the file path first, then No to the question that follows the
    // export.
    dialogs.answerText(path).answer(Button::No, QStringLiteral("has been exported"));
    form->ExportMemberGrid(games, QStringLiteral("Games officiated by"), 4);
    QFile xml(path);
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QByteArray written = xml.readAll();
    // Comp 502 shows that the historical match is exported too. The date is match 601's, where day
    // and month are equal, so the check does not tell their order apart.
    EXPECT_TRUE(written.contains("Comp 502") && written.contains("05/05/2024")) << written.left(400).toStdString();
    dialogs.clear();

    // Add opens the payment dialog on a new row: when it posts nothing, the payments stay as they were.
    form->findChild<QPushButton *>(QStringLiteral("btnAddPayment"))->click();
    EXPECT_EQ(windows.opened.count(QStringLiteral("payment")), 1);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
    EXPECT_EQ(form->paymentsGrid()->model()->rowCount(), 1);

    // A payment deleted, then Cancel: the payment stays.
    dialogs.clear();
    dialogs.answer(Button::Yes, QStringLiteral("Are you sure that you wish to remove this payment record?"));
    form->findChild<QPushButton *>(QStringLiteral("btnDeletePayment"))->click();
    // With the payment of 80 gone from the pending rows, the balance is the full 50 + 25 = 75,
    // before anything is saved.
    EXPECT_EQ(form->paymentSummary(3), QStringLiteral("$75.00"));
    EXPECT_FALSE(form->findChild<QPushButton *>(QStringLiteral("btnEditPayment"))->isEnabled());
    form->cancelButton()->click();
    EXPECT_EQ(count("select count(*) from UMPIREPAYMENTS where UMPIREID = 95"), 1);
}

// What the role pages delete, each in the caller's transaction: a coaching
// position and a payment go for good, a position held and an accreditation
// are marked deleted; a rolled back transaction leaves the row as it was.
TEST_F(MemberRoles, RoleRowsAreDeletedInTheCallersTransaction)
{
    exec("insert into UMPIREPAYMENTS (RECEIPTID, UMPIREID, AMOUNT, PAYMENTDATE) values (7, 95, 80, '2024-06-01')");
    const struct
    {
        void (*remove)(db::Transaction &, int);
        int key;
        const char *left;   // 0 once deleted: the count of the row, or its status + 1
    } cases[] = {
        {&DeleteCoachingPosition, 9002, "select count(*) from OFFICIALS where OFFICIALID = 9002"},
        {&DeleteOfficialPosition, 9001, "select RECSTATUS + 1 from OFFICIALS where OFFICIALID = 9001"},
        {&DeleteAccreditation, 8002, "select RECSTATUS + 1 from ACCREDITATIONS where ACCREDITATIONID = 8002"},
        {&DeleteUmpirePayment, 7, "select count(*) from UMPIREPAYMENTS where RECEIPTID = 7"},
    };
    for (const auto &c : cases) {
        const int before = count(QString::fromLatin1(c.left));
        // A row already reading 0 would make the later check pass without any deletion. Position
        // 9002 is marked -1 from the start, so it is counted as a row instead of read by its
        // status.
        ASSERT_NE(before, 0) << c.left;
        {
            // The inner block ends this transaction object before the row is read again and before
            // the second one starts. The functions must not commit themselves, or the rollback
            // would come too late.
            db::Transaction tr(conn());
            c.remove(tr, c.key);
            tr.rollback();
        }
        EXPECT_EQ(count(QString::fromLatin1(c.left)), before) << c.left;
        db::Transaction tr(conn());
        c.remove(tr, c.key);
        tr.commit();
        // Both kinds of deletion read 0 here: a removed row counts 0, and a marked one gives -1 +
        // 1 = 0. A current row would give 2.
        EXPECT_EQ(count(QString::fromLatin1(c.left)), 0) << c.left;
    }
    // The member's other rows stay.
    EXPECT_EQ(count("select count(*) from OFFICIALS where PLAYERID = 95 and RECSTATUS = 1"), 4);
    // Seven accreditations were stored and 8002 is now marked deleted. Of the six positions, 9001
    // and 9002 no longer count as current, which leaves four.
    EXPECT_EQ(count("select count(*) from ACCREDITATIONS where PLAYERID = 95 and RECSTATUS = 1"), 6);
}

} // namespace
} // namespace pennant::testing
