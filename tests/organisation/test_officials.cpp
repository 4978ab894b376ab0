/*
 * Checks the rules for recording a member as an official of a club, league, team, competition,
 * venue or match. The first test calls the row check alone; the others drive the entry form
 * against a database that the fixture fills with clubs, position codes, members and memberships. A
 * form test opens the form with or without a member, picks one from the selection panel where none
 * was given, sets values on the record, saves or cancels, and reads the tables back. The row in
 * Officials and the flags on the member's own records are looked at together, since they are meant
 * to change together or not at all.
 */
#include "OrganisationFixture.h"

#include "organisation/Officials.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListEditForm.h"
#include "organisation/forms/OfficialForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QApplication>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::OrganisationTest;

namespace {

// The inserts in SetUp spell these ids out as literals, so a changed value has to be changed in
// both places.
constexpr int kClubA = 501, kClubB = 502;
constexpr int kPresident = 90001, kCoach = 90002, kHelper = 90003;

// Holds the shared data and the helpers that read it back. The member ids 7001 to 7004 have no
// constants, so the tests name them directly.
class Officials : public OrganisationTest {
protected:
    void SetUp() override
    {
        signInAsAdmin();
        exec("insert into Clubs (Club_ID, Name, RecStatus) values (501, 'Alpha Club', 1)");
        exec("insert into Clubs (Club_ID, Name, RecStatus) values (502, 'Beta Club', 1)");
        // The three codes differ in the two columns that decide the flags: 90002 alone has
        // CoachingPosition 'T', and 90003 alone has code type -16. Saving with each of them shows
        // which column causes which flag.
        exec("insert into Codes (UniqueID, CodeType, SportID, Name, CoachingPosition, RecStatus) "
             "values (90001, -14, -1, 'President', 'F', 1)");
        exec("insert into Codes (UniqueID, CodeType, SportID, Name, CoachingPosition, RecStatus) "
             "values (90002, -14, -1, 'Head Coach', 'T', 1)");
        exec("insert into Codes (UniqueID, CodeType, SportID, Name, CoachingPosition, RecStatus) "
             "values (90003, -16, -1, 'Helper', 'F', 1)");
        // Adams in both clubs, Brown in A, Clark in B, Dale archived in A.
        member(7001, "Adams", "Ann", 1, 55);
        // Only Adams has an online id. The 0 of the others is needed for the check that such an id
        // is not copied to the official's row.
        member(7002, "Brown", "Bob", 1, 0);
        member(7003, "Clark", "Cid", 1, 0);
        member(7004, "Dale", "Dot", 0, 0);
        // Adams gets two memberships on purpose: a list without the club filter has one row per
        // membership and so shows the surname twice.
        link(1, 7001, kClubA);
        link(2, 7001, kClubB);
        link(3, 7002, kClubA);
        link(4, 7003, kClubB);
        link(5, 7004, kClubA);
    }
    // Both flags start as 'F', and a CoachDetails row is made as well, so that flags() has a third
    // value to read and a save has a row to update.
    void member(int id, const char *surname, const char *first, int status, int onlineId)
    {
        exec("insert into Playraw (Player_ID, Surname, First_Name, RecStatus, Official, Coach, OnlineID) "
             "values (?, ?, ?, ?, 'F', 'F', ?)",
             {id, QString::fromLatin1(surname), QString::fromLatin1(first), status, onlineId});
        exec("insert into CoachDetails (Player_ID, Coach_Active) values (?, 'F')", {id});
    }
    void link(int id, int player, int club)
    {
        exec("insert into MemberClubs (MemberClub_ID, Player_ID, Club_ID, RecStatus) values (?, ?, ?, 1)",
             {id, player, club});
    }
    // The order is Official, Coach, Coach_Active. The expected lists in the tests rely on it, for
    // example {"T", "F", "F"} for an official who does not coach.
    QStringList flags(int player)
    {
        return {scalar("select Official from Playraw where Player_ID=?", {player}).toString(),
                scalar("select Coach from Playraw where Player_ID=?", {player}).toString(),
                scalar("select Coach_Active from CoachDetails where Player_ID=?", {player}).toString()};
    }
    // Keeps the list's order and its duplicates, so a comparison checks the sorting and the number
    // of rows too.
    QStringList surnames(db::DataSet &ds)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.value(r, ds.fieldIndex("SURNAME")).toString();
        return out;
    }
    // Looks for part of the text in every dialog recorded so far. A test that loops over cases
    // must clear the record first, or an earlier case's message would satisfy a later one.
    bool errorShown(const QString &words) const
    {
        for (const ui::Question &q : dialogs.asked())
            if (q.text.contains(words))
                return true;
        return false;
    }
    // Picks a member from the selection panel of a new official.
    void choose(TEditOfficialForm &form, const QString &surname)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the test runs
        // on without a chosen member and fails again further down.
        ASSERT_TRUE(form.members().locate("SURNAME", surname));
        form.SelectMemberClick();
        // The panel closes only when a member was taken, which makes its disappearance the sign
        // that the click worked.
        ASSERT_FALSE(form.selectionShown());
    }
};

} // namespace

// Runs CheckOfficialRow without a form or database. The position is checked before the dates: with
// no position and a start of 1 June before an end of 1 March, the position message is the one
// returned. A null entity and an entity of 0 both count as missing, but only for a new row and not
// for kind 6, the match.
TEST(OfficialChecks, RefusedInTheirOrder)
{
    const QDate d1(2024, 3, 1), d2(2024, 6, 1);
    struct Case {
        const char *what;
        QVariant type, start, end;
        bool isNew;
        int kind;
        QVariant entity;
        const char *message;  // empty: accepted
    } cases[] = {
        {"no position", 0, {}, {}, true, 2, 501, "You must select a position for this official."},
        {"no position beats bad dates", QVariant(), d2, d1, true, 2, QVariant(),
         "You must select a position for this official."},
        {"end before start", 90001, d2, d1, true, 2, 501, "The start date for this position is after the end date"},
        {"equal dates", 90001, d1, d1, true, 2, 501, ""},
        {"only a start", 90001, d2, {}, true, 2, 501, ""},
        {"league without entity", 90001, {}, {}, true, 1, QVariant(), "You must select a league for this official."},
        {"club without entity", 90001, {}, {}, true, 2, 0, "You must select a club for this official."},
        {"team without entity", 90001, {}, {}, true, 3, 0, "You must select a team for this official."},
        {"competition without entity", 90001, {}, {}, true, 4, 0,
         "You must select a competition for this official."},
        {"venue without entity", 90001, {}, {}, true, 5, QVariant(), "You must select a venue for this official."},
        {"match without entity", 90001, {}, {}, true, 6, 0, ""},
        {"old row with entity 0", 90001, {}, {}, false, 2, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The check returns an optional text, and no value means that the row is accepted.
        const auto refusal = CheckOfficialRow(c.type, c.start, c.end, c.isNew, c.kind, c.entity);
        if (*c.message)
            EXPECT_EQ(refusal.value_or(QString()), QString::fromLatin1(c.message));
        else
            EXPECT_FALSE(refusal.has_value()) << refusal.value_or(QString()).toStdString();
    }
}

// Follows the member panel through filter, search and arrow keys, in that order, each step
// starting from the row or list the one before left.
TEST_F(Officials, MemberListFollowsTheClubFilterSearchAndWrapsAround)
{
    TEditOfficialForm form(conn());
    // The member argument 0 is what brings up the selection panel. The second kClubA is the club
    // filter; the test below passes 0 there and gets no Show All box.
    form.OpenFormWith(0, kClubA, EntityClub, 0, -1, kClubA, OfficialPositionCodeType);
    form.show();
    ASSERT_TRUE(form.selectionShown());
    EXPECT_FALSE(form.chkShowAll->isHidden());
    EXPECT_EQ(surnames(form.members()), (QStringList{"Adams", "Brown"}));  // archived Dale not offered
    EXPECT_EQ(form.lblCount->text(), QStringLiteral("2 members"));

    form.chkShowAll->click();
    // Four rows come from the four memberships of unarchived members: Adams in A and in B, Brown
    // in A, Clark in B. Dale stays out here too, so Show All lifts the club filter but not the
    // status filter.
    EXPECT_EQ(surnames(form.members()), (QStringList{"Adams", "Adams", "Brown", "Clark"}));
    // Lower case finds Clark, so the search ignores case. It moves the current row to the match.
    form.edtSearch->setText("cl");
    EXPECT_EQ(form.members().value("SURNAME").toString(), QStringLiteral("Clark"));
    // The keys go to the search box, not the grid, since a user keeps typing there while moving
    // through the list. Clark is row 4 of 4, so Down wraps to row 1, and record numbers start at
    // 1.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(form.edtSearch, &down);  // past the last: the first
    EXPECT_EQ(form.members().recNo(), 1);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(form.edtSearch, &up);  // before the first: the last
    EXPECT_EQ(form.members().value("SURNAME").toString(), QStringLiteral("Clark"));
    form.chkShowAll->click();
    // The search box still holds "cl", which neither Adams nor Brown matches. Two rows therefore
    // show that the text only positions the list and does not filter it.
    EXPECT_EQ(form.members().recordCount(), 2);
    form.reject();
}

TEST_F(Officials, ShowAllIsOfferedOnlyWithAClubFilterAndAnEmptyListSelectsNothing)
{
    // Archives everybody, so the list is empty for a reason that does not depend on clubs.
    exec("update Playraw set RecStatus=0");
    TEditOfficialForm form(conn());
    form.OpenFormWith(0, 12, EntityLeague, 0, -1, 0, OfficialPositionCodeType);
    EXPECT_TRUE(form.chkShowAll->isHidden());
    EXPECT_EQ(form.members().recordCount(), 0);
    // With no current member the click must leave the panel up, or the form would go on to details
    // that belong to nobody.
    form.SelectMemberClick();
    EXPECT_TRUE(form.selectionShown());
    form.reject();
    EXPECT_EQ(count("select count(*) from Officials"), 0);
}

TEST_F(Officials, ACoachingPositionFlagsTheMemberWithTheRow)
{
    TEditOfficialForm form(conn());
    form.OpenFormWith(0, kClubA, EntityClub, 0, -1, kClubA, OfficialPositionCodeType);
    form.show();
    choose(form, "Adams");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Officials Entry Form - Enter official details"));
    // Set on the record itself instead of through the editor. The choice comes after the member,
    // as it does for a user.
    form.official().setValue("TYPEID", kCoach);
    ASSERT_TRUE(form.SaveBtnClick());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // Only the position was set by hand. The active flag, the status, the code type and the online
    // id 55, copied from Adams, have to be filled in by the form.
    EXPECT_EQ(count("select count(*) from Officials where PlayerID=7001 and EntityType=2 and EntityID=501 "
                    "and TypeID=90002 and CodeType=-14 and IsActive='T' and RecStatus=1 and MemberOnlineID=55"),
              1);
    EXPECT_EQ(flags(7001), (QStringList{"T", "T", "T"}));
}

// Each case saves one position and compares all three flags: a plain position sets Official alone,
// a coaching one sets all three, and one of code type -16 sets none.
TEST_F(Officials, WhichPositionsSetWhichFlags)
{
    struct Case {
        int codeType, position, player;
        QStringList flags;
    } cases[] = {
        {-14, kPresident, 7002, {"T", "F", "F"}},
        {-14, kCoach, 7002, {"T", "T", "T"}},
        {-16, kHelper, 7003, {"F", "F", "F"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.position);
        // The database lasts through the loop and member 7002 appears twice, so the flags of the
        // case before would otherwise still be set.
        exec("update Playraw set Official='F', Coach='F'");
        exec("update CoachDetails set Coach_Active='F'");
        TEditOfficialForm form(conn());
        // Member and position are handed over here, so the panel is skipped and only the entity is
        // left to set before the save.
        form.OpenForMember(c.player, 0, EntityClub, c.position, -1, "F", "S", c.codeType, false);
        EXPECT_FALSE(form.selectionShown());
        form.official().setValue("ENTITYID", kClubB);
        ASSERT_TRUE(form.SaveBtnClick());
        EXPECT_EQ(flags(c.player), c.flags);
        // No online id: none copied.
        EXPECT_TRUE(scalar("select MemberOnlineID from Officials where PlayerID=? and TypeID=?",
                           {c.player, c.position}).isNull());
    }
}

// The same rules as in CheckOfficialRow, now seen through the form: a refusal must show its
// message, keep the form open and leave both tables alone.
TEST_F(Officials, RefusalsKeepTheFormOpenAndWriteNothing)
{
    struct Case {
        const char *what;
        int kind;
        QVariant entity, type, start, end;
        const char *message;  // empty: saved
    } cases[] = {
        {"no position", EntityClub, kClubA, 0, {}, {}, "You must select a position for this official."},
        {"end before start", EntityClub, kClubA, kPresident, QDate(2024, 5, 2), QDate(2024, 5, 1),
         "The start date for this position is after the end date"},
        {"no club", EntityClub, QVariant(), kPresident, {}, {}, "You must select a club for this official."},
        {"equal dates", EntityClub, kClubA, kPresident, QDate(2024, 5, 2), QDate(2024, 5, 2), ""},
        {"a match needs no entity", EntityMatch, QVariant(), kPresident, {}, {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the table and, next, the dialog record, so the count of 0 or 1 and the message
        // found belong to this case.
        exec("delete from Officials");
        dialogs.clear();
        TEditOfficialForm form(conn());
        form.OpenFormWith(0, 0, c.kind, 0, c.kind == EntityMatch ? 0 : -1, 0, OfficialPositionCodeType);
        choose(form, "Brown");
        form.official().setValue("ENTITYID", c.entity);
        form.official().setValue("TYPEID", c.type);
        form.official().setValue("STARTDATE", c.start);
        form.official().setValue("ENDDATE", c.end);
        // This acts on the field bindings after the record was filled. The values set above must
        // still be in the record when the save reads them, or the last two cases would have no
        // position and be refused.
        form.fields()->revert();
        const bool saved = form.SaveBtnClick();
        EXPECT_EQ(saved, !*c.message);
        EXPECT_EQ(count("select count(*) from Officials"), saved ? 1 : 0);
        if (*c.message) {
            EXPECT_TRUE(errorShown(QString::fromLatin1(c.message)));
            EXPECT_NE(form.result(), QDialog::Accepted);
            // Flags are not reset in this loop, and a saved case sets Brown's to 'T'. The refused
            // cases therefore have to stay ahead of the saved ones in the table.
            EXPECT_EQ(flags(7002).first(), QStringLiteral("F"));
        }
    }
}

// A stored row may have entity 0, which a new one may not. The form has to accept it, or such a
// row could never be changed again.
TEST_F(Officials, AnOldRowWithEntityZeroIsSavedAndKeepsItsKind)
{
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, IsActive, RecStatus) "
         "values (800, 7002, 0, 2, 90001, -14, 'T', 1)");
    TEditOfficialForm form(conn());
    form.OpenFormWith(7002, 0, EntityClub, kPresident, 800, 0, OfficialPositionCodeType);
    EXPECT_FALSE(form.selectionShown());
    // Either way of locking the editor is accepted: what counts is that the kind of an existing
    // row cannot be changed.
    EXPECT_TRUE(form.fields()->editor("ENTITYTYPE")->property("readOnly").toBool()
                || !form.fields()->editor("ENTITYTYPE")->isEnabled());
    form.official().setValue("REGNO", "R-17");
    ASSERT_TRUE(form.SaveBtnClick());
    EXPECT_EQ(scalar("select RegNo from Officials where OfficialID=800").toString(), QStringLiteral("R-17"));
}

TEST_F(Officials, AFailedInsertLeavesTheMembersFlagsAsTheyWere)
{
    // The database itself refuses the insert, so the failure comes after the form's own checks
    // have passed. The exception must exist before the trigger that raises it.
    exec("create exception E_NO_OFFICIALS 'officials are closed'");
    exec("create trigger T_NO_OFFICIALS for Officials before insert as begin exception E_NO_OFFICIALS; end");
    TEditOfficialForm form(conn());
    form.OpenFormWith(0, kClubA, EntityClub, 0, -1, kClubA, OfficialPositionCodeType);
    choose(form, "Adams");
    form.official().setValue("TYPEID", kCoach);
    EXPECT_FALSE(form.SaveBtnClick());
    EXPECT_TRUE(errorShown("updating official data"));
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Adams was given a coaching position, which would set all three flags. They must not outlive
    // the row they were set for.
    EXPECT_EQ(flags(7001), (QStringList{"F", "F", "F"}));
    EXPECT_EQ(count("select count(*) from Officials"), 0);

    // Once the cause is gone the same window saves.
    exec("drop trigger T_NO_OFFICIALS");
    // The same form is used again without choosing or typing anything, so a failed save has to
    // keep the member and the position. One row afterwards shows that the first try left nothing
    // behind.
    ASSERT_TRUE(form.SaveBtnClick());
    EXPECT_EQ(flags(7001), (QStringList{"T", "T", "T"}));
    EXPECT_EQ(count("select count(*) from Officials"), 1);
}

// The form is filled as for a successful save, so only the Cancel button explains why nothing is
// written.
TEST_F(Officials, CancelWritesNothing)
{
    TEditOfficialForm form(conn());
    form.OpenFormWith(0, kClubA, EntityClub, 0, -1, kClubA, OfficialPositionCodeType);
    choose(form, "Adams");
    form.official().setValue("TYPEID", kCoach);
    form.btnCancel->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(count("select count(*) from Officials"), 0);
    EXPECT_EQ(flags(7001), (QStringList{"F", "F", "F"}));
}

TEST_F(Officials, EntityListsOfEveryKind)
{
    exec("insert into League (ID, Name) values (31, 'North League')");
    // The status sorts the clubs: -1 is deleted and must be missing from the list, while 0 is old
    // but still offered.
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (503, 'Gone Club', -1)");
    exec("insert into Clubs (Club_ID, Name, RecStatus) values (504, 'Old Club', 0)");
    struct Case {
        int kind;
        const char *label;
        // For clubs the three are 501, 502 and 504. The kinds with 0 have no rows inserted here,
        // so only their caption and the opening of their list are tested.
        int rows;  // at least
    } cases[] = {{EntityLeague, "League/Association", 1}, {EntityClub, "Club", 3}, {EntityTeam, "Team", 0},
                 {EntityCompetition, "Competition", 0}, {EntityVenue, "Venue", 0}, {EntityMatch, "", 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TEditOfficialForm form(conn());
        form.OpenForMember(7002, 0, c.kind, 0, -1, "Bob", "Brown", OfficialPositionCodeType, false);
        EXPECT_EQ(form.fields()->label("ENTITYID")->text(), QString::fromLatin1(c.label));
        EXPECT_GE(form.entities().recordCount(), c.rows);
        if (c.kind == EntityClub) {
            EXPECT_FALSE(form.entities().locate("ENTITYKEY", 503));  // the deleted club is not offered
            ASSERT_TRUE(form.entities().locate("ENTITYKEY", 504));
            EXPECT_EQ(form.entities().value("STATUS").toString(), QStringLiteral("Historical"));
        }
        form.reject();
    }
}
