// Clearance rules without windows: working days and time limits, the
// pending-clearance check, the save rules and checks, the approvals of the
// three kinds in one transaction, the appeal copy, the notice texts and who
// they go to.

#include "ClearanceFixture.h"

#include "core/EPYCException.h"
#include "core/SharedDataSets.h"
#include "members/Clearances.h"
#include "members/MemberList.h"

#include <platform/db/DbError.h>

#include <functional>

namespace pennant::testing {
namespace {

// The dashed rules of the notice text: the long one stands under the heading, the short one
// between the sections. The notices are compared character by character, so the lengths matter.
const QString L75(75, QLatin1Char('-'));
const QString L80(80, QLatin1Char('-'));

// Counting begins with the day after the start and passes over Saturdays and Sundays. Ten days
// from Friday 1 March take in 4 to 8 March as the first five and 11 to 15 March as the rest.
// Public holidays have no case here.
TEST(AddWorkingDays, SkipsWeekendsAndKeepsTheDateForNoDays)
{
    struct Case {
        int count;
        QDate from, expected;
    } cases[] = {
        {1, {2024, 3, 1}, {2024, 3, 4}},    // Friday + 1: Monday
        {0, {2024, 3, 2}, {2024, 3, 2}},    // Saturday + 0: that Saturday
        {-3, {2024, 3, 3}, {2024, 3, 3}},   // a negative count changes nothing, even on a Sunday
        {1, {2024, 3, 2}, {2024, 3, 4}},    // Saturday + 1: Monday
        {5, {2024, 3, 4}, {2024, 3, 11}},   // a whole working week
        {10, {2024, 3, 1}, {2024, 3, 15}},  // two weeks from a Friday
    };
    for (const Case &c : cases)
        EXPECT_EQ(AddWorkingDays(c.count, c.from), c.expected) << c.count << " from " << c.from.toString().toStdString();
}

// The kinds differ in how they treat a date already present. Internal fills in only a missing one.
// Inward replaces it, and a limit of 0 gives the application date. Outward replaces it when there
// is a limit; with 0 it keeps the typed date, or takes the application date if there is none.
TEST(ClearanceTimeLimitDate, FollowsTheKindsRules)
{
    // A Friday start makes the two ways of counting differ: ten working days lead to 15 March, ten
    // calendar days to 11 March. The typed date lies well beyond every calculated one, so it is
    // plain when it was kept.
    const QDate friday(2024, 3, 1), typed(2024, 4, 2);
    struct Case {
        const char *what;
        int kind;
        QDate current;
        int limit;
        bool working;
        QDate expected;
    } cases[] = {
        {"internal, working days", ctInternal, {}, 10, true, {2024, 3, 15}},
        {"internal, calendar days", ctInternal, {}, 10, false, {2024, 3, 11}},
        {"internal keeps a date held", ctInternal, typed, 10, true, typed},
        {"inward limit 0: the application date", ctInward, {}, 0, false, friday},
        {"inward overwrites a date held", ctInward, typed, 1, true, {2024, 3, 4}},
        {"outward limit 0 keeps a typed date", ctOutward, typed, 0, false, typed},
        {"outward limit 0 without a date", ctOutward, {}, 0, true, friday},
        {"outward in calendar days", ctOutward, typed, 3, false, {2024, 3, 4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClearanceTimeLimitDate(c.kind, friday, c.current, c.limit, c.working), c.expected) << c.what;
}

using ClearanceRules = ClearanceTest;

// The same calculation, now for a stored row: the internal limit comes from the settings, the
// inward one from the association, and the status decides whether any date is set.
TEST_F(ClearanceRules, TimeLimitOfTheRowReadsTheSettingsAndOnlyWhilePending)
{
    addClearance(1, ctInternal, 0, 100, 10, 11);
    addClearance(2, ctInward, 0, -1, {}, 10, 50);
    {
        // Nothing here is posted or committed. An internal clearance keeps a date it already
        // holds, so the last part of the test relies on row 1 still being without one.
        db::Transaction tr(conn());
        auto internal = openClearance(tr, 1);
        UpdateClearanceTimeLimit(tr, *internal);
        EXPECT_EQ(internal->value("TIME_LIMIT_DATE").toDate(), QDate(2024, 3, 15));
        auto inward = openClearance(tr, 2);
        UpdateClearanceTimeLimit(tr, *inward);  // 5 working days of the Coastal League
        EXPECT_EQ(inward->value("TIME_LIMIT_DATE").toDate(), QDate(2024, 3, 8));
        // The status is put in the row and also passed to the function, as when a user picks a
        // decision. Status 3, automatic, removes the limit, and a further update must not bring it
        // back.
        inward->setValue("CSTATUS", 3);
        ClearanceDecisionChosen(*inward, 3);
        EXPECT_TRUE(inward->isNull("TIME_LIMIT_DATE")) << "Automatic clears the time limit";
        UpdateClearanceTimeLimit(tr, *inward);
        EXPECT_TRUE(inward->isNull("TIME_LIMIT_DATE")) << "only a pending clearance gets one";
    }
    // With WORKING off, the same ten days are counted straight through: 1 March plus 10 is 11
    // March, not 15 March.
    exec("update IDCTRL set WORKING = 'F'");
    db::Transaction tr(conn());
    auto internal = openClearance(tr, 1);
    UpdateClearanceTimeLimit(tr, *internal);
    EXPECT_EQ(internal->value("TIME_LIMIT_DATE").toDate(), QDate(2024, 3, 11));
}

// One pending clearance leads to a question and two to an exception. The count goes by member and
// leaves out the clearance being edited, which is passed as the last argument.
TEST_F(ClearanceRules, PendingClearancesAskForOneAndRefuseTwo)
{
    db::Transaction tr(conn());
    QString kind;
    // Clearance 9 does not exist, so nothing is left out of the count. The kind is handed back
    // through the second argument and reads "None" when nothing is pending.
    EXPECT_EQ(PendingClearanceCount(tr, kind, 100, 9), 0);
    EXPECT_EQ(kind, "None");
    EXPECT_TRUE(MayTakeClearanceMember(tr, 100, 9));
    EXPECT_TRUE(dialogs.asked().isEmpty());
    tr.commit();

    addClearance(1, ctOutward, 0, 100, 10, {}, 50, {2024, 2, 1});
    addClearance(2, ctInternal, 1, 100, 10, 11);  // decided: not counted
    // Each stage opens a new transaction after its rows are added, so that its count includes
    // them.
    db::Transaction tr2(conn());
    EXPECT_EQ(PendingClearanceCount(tr2, kind, 100, 9), 1);
    EXPECT_EQ(kind, "Outward");
    // Now the pending clearance 1 is itself the one being edited. Without this exception, opening
    // it again would warn about itself.
    EXPECT_EQ(PendingClearanceCount(tr2, kind, 100, 1), 0) << "the clearance itself does not count";
    // The answer decides the result: No gives false and Yes gives true. Both must be queued before
    // the call that asks.
    dialogs.answer(ui::Button::No);
    EXPECT_FALSE(MayTakeClearanceMember(tr2, 100, 9));
    EXPECT_EQ(dialogs.asked().at(0).text,
              "There is already a pending Outward clearance for that player.  Do you wish to add another one?");
    dialogs.answer(ui::Button::Yes);
    EXPECT_TRUE(MayTakeClearanceMember(tr2, 100, 9));
    tr2.commit();

    // Applied for on 20 February, later than the outward one of 1 February. The kind reported
    // changes with it from Outward to Inward.
    addClearance(3, ctInward, 0, 100, {}, 10, 50, {2024, 2, 20});
    db::Transaction tr3(conn());
    EXPECT_EQ(PendingClearanceCount(tr3, kind, 100, 9), 2);
    EXPECT_EQ(kind, "Inward") << "the latest application";
    // Caught by hand, not with EXPECT_THROW, because the wording is checked too. FAIL covers the
    // case that no exception comes.
    try {
        MayTakeClearanceMember(tr3, 100, 9);
        FAIL() << "two pending clearances are refused";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), "There are already 2 pending clearances for that player.  You must process one before "
                               "creating a new one");
    }
}

// Only one problem is reported at a time, so the order of the checks decides what the user reads
// first. An empty text means the clearance may be saved.
TEST_F(ClearanceRules, SaveChecksComeInTheFormsOrder)
{
    addClearance(1, ctInternal, 0, 100, 10, 11);
    db::Transaction tr(conn());
    auto c = openClearance(tr, 1);
    EXPECT_EQ(ClearanceSaveProblem(*c, false), QString());
    // The list runs from the check made last to the one made first.
    struct Step {
        const char *field;
        QVariant value;
        const char *problem;
    } internalSteps[] = {
        // Each step adds one fault; the earlier ones are mended first.
        {"APPLICATION_DATE", QVariant(), "An application date must be given for this clearance."},
        {"REASON", QVariant(), "Please select a reason for this clearance."},
        {"CSTATUS", 2, "If a clearance is refused a reason must be given."},
        {"DESTINATION", 10, "The source and destination clubs must be different."},
        {"DESTINATION", QVariant(), "Please select a destination club."},
        {"SURNAME", QVariant(), "Please enter a surname."},
        {"FIRST_NAME", QString(), "Please enter a first name."},
        {"DESTINATION", -1, "You cannot clear a player to the generic unassigned club"},
    };
    // Nothing is put right between the steps, so the faults pile up and each message shows that
    // its check comes before those of the earlier steps. With both the application date and the
    // reason missing, for example, it is the reason that is reported.
    for (const Step &s : internalSteps) {
        c->setValue(s.field, s.value);
        EXPECT_EQ(ClearanceSaveProblem(*c, false), s.problem) << s.field;
    }
    // The row is the same as in the last step, destination -1 included. With true the unassigned
    // club is allowed, so the next fault in order, the first name, comes up.
    EXPECT_EQ(ClearanceSaveProblem(*c, true), "Please enter a first name.") << "members may be without a club";

    // Outward: the other association, and an approval needs a member.
    addClearance(2, ctOutward, 1, {}, 10, {}, 50);
    // An approved outward clearance without a member. Clearing the association on top of that
    // shows that the association is checked before the member.
    auto o = openClearance(tr, 2);
    EXPECT_EQ(ClearanceSaveProblem(*o, false), "Please select the member this clearance is for.");
    o->setValue("TOFROM", QVariant());
    EXPECT_EQ(ClearanceSaveProblem(*o, false), "Please select a destination league.");
    o->setValue("TOFROM", 50);
    // The row still has no member, yet the message is now about the refusal reason: only an
    // approval needs the member.
    o->setValue("CSTATUS", 2);
    EXPECT_EQ(ClearanceSaveProblem(*o, false), "If a clearance is refused a reason must be given.");
    // Inward: no refusal reason needed; the association of origin is.
    addClearance(3, ctInward, 2, -1, {}, 10, {});
    // Refused and without a refusal reason, which would stop an internal or outward clearance.
    // Once the association is given, this inward one passes, even with PLAYER_ID -1.
    auto i = openClearance(tr, 3);
    EXPECT_EQ(ClearanceSaveProblem(*i, false), "You must select the league the player is coming from.");
    i->setValue("TOFROM", 50);
    EXPECT_EQ(ClearanceSaveProblem(*i, false), QString());
}

// These rules change the row just before it is stored. The day is passed in, so the expected dates
// are fixed and do not depend on when the test runs.
TEST_F(ClearanceRules, SaveRulesSetDecisionDatesAndNames)
{
    const QDate today(2024, 5, 6);
    // Stored without any member, not with -1. The rules turn the missing number into -99.
    addClearance(1, ctInward, 0, {}, {}, 10, 50);
    addClearance(2, ctInward, 0, {}, {}, 10, 50);
    addClearance(3, ctOutward, 2, 100, 10, {}, 50);
    db::Transaction tr(conn());
    auto pending = openClearance(tr, 1);
    // For an inward clearance the two names describe where the person comes from, so they go into
    // the SOURCE columns. The outward one below gets the league in DESTINATIONLEAGUENAME.
    ApplyClearanceSaveRules(*pending, false, today, "Seaside", "Coastal League");
    EXPECT_EQ(pending->value("PLAYER_ID").toInt(), -99);
    EXPECT_TRUE(pending->isNull("FINALISATION_DATE"));
    EXPECT_EQ(pending->value("SOURCECLUBNAME").toString(), "Seaside");
    EXPECT_EQ(pending->value("SOURCELEAGUENAME").toString(), "Coastal League");
    EXPECT_EQ(pending->value("SUPERSEDED").toString(), "F");

    auto automatic = openClearance(tr, 2);
    // True marks the clearance as automatic. An inward one is then stored as status 1 and
    // finalised today, although the row was pending before the call.
    ApplyClearanceSaveRules(*automatic, true, today);
    EXPECT_EQ(automatic->value("CSTATUS").toInt(), 1) << "an automatic inward clearance is stored as approved";
    EXPECT_EQ(automatic->value("RESULT").toString(), "Approved");
    EXPECT_EQ(automatic->value("FINALISATION_DATE").toDate(), today);
    EXPECT_EQ(automatic->value("DATE_OF_LAST_ACTION").toDate(), today);

    auto refused = openClearance(tr, 3);
    ApplyClearanceSaveRules(*refused, false, today, "", "Coastal League");
    EXPECT_EQ(refused->value("FINALISATION_DATE").toDate(), today);
    EXPECT_EQ(refused->value("DESTINATIONLEAGUENAME").toString(), "Coastal League");
    // Applied a second time to the same refused row: the automatic flag overrides the status 2 it
    // had. An outward clearance becomes 3, not 1 as the inward one did.
    ApplyClearanceSaveRules(*refused, true, today);
    EXPECT_EQ(refused->value("CSTATUS").toInt(), 3) << "others are stored as automatic";
    EXPECT_EQ(refused->value("RESULT").toString(), "Automatic");
}

// The window uses this to decide whether to ask before moving a member again. A first approval
// must pass without a question.
TEST_F(ClearanceRules, RepeatedApprovalIsRecognised)
{
    const QDate today = QDate::currentDate();
    addClearance(1, ctInternal, 0, 100, 10, 11);
    addClearance(2, ctInternal, 1, 100, 10, 11);
    exec("update CLEARANC set FINALISATION_DATE = ? where ID = 2", {today});
    db::Transaction tr(conn());
    auto first = openClearance(tr, 1);
    // Status 1 is only in the open row here, while the stored one is still 0. Going by the row's
    // present status alone would take every first approval for a repeat.
    first->setValue("CSTATUS", 1);
    EXPECT_FALSE(ClearanceApprovalIsRepeat(*first, today)) << "a first approval is not asked about";
    auto again = openClearance(tr, 2);
    EXPECT_TRUE(ClearanceApprovalIsRepeat(*again, today)) << "a stored approval saved again";
    // An earlier finalisation date is enough by itself, even though the stored status was never
    // approved.
    first->setValue("FINALISATION_DATE", today.addDays(-1));
    EXPECT_TRUE(ClearanceApprovalIsRepeat(*first, today)) << "a historical one";
}

TEST_F(ClearanceRules, InternalApprovalMovesTheMemberInOneTransaction)
{
    // The member is made historical and inactive and has no upload flag, so the test can see that
    // the approval sets all three.
    exec("update PLAYRAW set RECSTATUS = 0, IS_ACTIVE = 'F', UPLOADTOWEB = null where PLAYER_ID = 100");
    addClearance(1, ctInternal, 1, 100, 10, 11);
    exec("update CLEARANC set INARCHIVE = 'T', SUBURB = 'Ryde', MOBILE = '0400 111 222' where ID = 1");
    {
        db::Transaction tr(conn());
        auto c = openClearance(tr, 1);
        // The approval works inside the caller's transaction and leaves ending it to the caller,
        // who can therefore undo it together with other changes.
        ApproveInternalClearance(tr, *c);
        tr.commit();
    }
    // The old club's row is kept as historical, not deleted, and a new current row is added for
    // club 11.
    EXPECT_EQ(text("select list(CLUB_ID || ':' || RECSTATUS) from (select * from MEMBERCLUBS where PLAYER_ID = 100 "
                   "order by CLUB_ID)"),
              "10:0,11:1");
    EXPECT_EQ(text("select list(TEAM_ID || ':' || IS_ACTIVE) from (select * from REGPLAY where PLAYER_ID = 100 "
                   "order by TEAM_ID)"),
              "20:F,21:T")
        << "only the source club's registrations end";
    // The text begins with RECSTATUS 1, IS_ACTIVE T and UPLOADTOWEB T. The suburb and the mobile
    // number that follow were set on the clearance, not on the member.
    EXPECT_EQ(text("select RECSTATUS || IS_ACTIVE || UPLOADTOWEB || SUBURB || '/' || MOBILE || '/' || SURNAME "
                   "from PLAYRAW where PLAYER_ID = 100"),
              "1TTRyde/0400 111 222/Citizen")
        << "revived, financial, details copied where set";
}

TEST_F(ClearanceRules, AnApprovedClearanceShowsTheMemberInTheNewClub)
{
    // The member list (and every report on the member's own club) reads PLAYRAW.CLUB_ID.
    const QString listedClub = QStringLiteral("select c.Name from Playraw p") + members::MemberListJoinsText(false) +
                               QStringLiteral(" where p.Player_ID = ?");
    // Each kind of approval that gives the member a club here is tried with the same destination,
    // club 11, so the checks at the end are common to all cases.
    struct Case {
        const char *what;
        int kind;
        int player;
    } cases[] = {
        {"internal, Hawks to Rovers", ctInternal, 100},
        {"inward, an existing member", ctInward, 100},
        {"inward, a new member", ctInward, -1},
    };
    int id = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // Puts member 100 back into club 10 alone, since the previous pass moved the member. The
        // earlier clearances stay in the table, which is why each pass uses the next number.
        exec("update PLAYRAW set CLUB_ID = 10 where PLAYER_ID = 100");
        exec("delete from MEMBERCLUBS where PLAYER_ID = 100 and CLUB_ID <> 10");
        exec("update MEMBERCLUBS set RECSTATUS = 1 where PLAYER_ID = 100");
        ++id;
        if (k.kind == ctInternal)
            addClearance(id, ctInternal, 1, k.player, 10, 11);
        else
            addClearance(id, ctInward, 1, k.player, {}, 11, 50);
        // The third case has no stored member to take a name from, so the name of the person to be
        // created must be on the clearance.
        exec("update CLEARANC set FIRST_NAME = 'Tom', SURNAME = 'Young' where ID = ?", {id});
        // For an existing member the number is known beforehand. For -1 the approval draws one and
        // returns it, and the checks below need that new number.
        int pid = k.player;
        {
            db::Transaction tr(conn());
            auto c = openClearance(tr, id);
            if (k.kind == ctInternal)
                ApproveInternalClearance(tr, *c);
            else
                pid = ApproveInwardClearance(tr, *c, QDate(2024, 5, 6));
            tr.commit();
        }
        // The club is held in two places, PLAYRAW.CLUB_ID and MEMBERCLUBS. They must agree, or the
        // member would be listed under one club and registered in another.
        EXPECT_EQ(scalar("select CLUB_ID from PLAYRAW where PLAYER_ID = ?", {pid}).toInt(), 11);
        EXPECT_EQ(text(listedClub, {pid}), "Ryde Rovers");
        EXPECT_EQ(text("select list(CLUB_ID) from MEMBERCLUBS where PLAYER_ID = ? and RECSTATUS = 1", {pid}), "11");
    }
}

// The approval lets a database error through to its caller, and the caller's rollback then has to
// restore the clearance as well as the member.
TEST_F(ClearanceRules, AFailingApprovalLeavesEverythingAsItWas)
{
    addClearance(1, ctInternal, 1, 100, 10, 11);
    exec("create exception TEST_FAILURE 'injected failure'");
    exec("create trigger TEST_FAIL_REGPLAY for REGPLAY active before update position 99 as "
         "begin exception TEST_FAILURE; end");
    {
        db::Transaction tr(conn());
        auto c = openClearance(tr, 1);
        // A change to the clearance is posted before the approval fails, so the rollback has
        // something outside the approval to take back. RESULT is null again at the end.
        c->setValue("RESULT", "Approved");
        c->post();
        EXPECT_THROW(ApproveInternalClearance(tr, *c), db::DbError);
        tr.rollback();
    }
    EXPECT_EQ(text("select list(CLUB_ID || ':' || RECSTATUS) from MEMBERCLUBS where PLAYER_ID = 100"), "10:1");
    EXPECT_EQ(scalar("select RESULT from CLEARANC where ID = 1"), QVariant());
}

// The clearance is stored with PLAYER_ID -1, so the approval creates the person and returns the
// number. Rows must appear in PLAYRAW, PLAYERDETAILS and MEMBERCLUBS.
TEST_F(ClearanceRules, InwardApprovalCreatesANewPersonAsAJunior)
{
    addClearance(1, ctInward, 1, -1, {}, 11, 50);
    // Born on 1 January 2010, the person is 14 on the day passed in, 6 May 2024. A fixed day keeps
    // the junior result the same whenever the test runs.
    exec("update CLEARANC set FIRST_NAME = 'Tom', SURNAME = 'Young', DATE_OF_BIRTH = '2010-01-01', "
         "FINALISATION_DATE = '2024-05-06' where ID = 1");
    int pid = 0;
    {
        db::Transaction tr(conn());
        auto c = openClearance(tr, 1);
        pid = ApproveInwardClearance(tr, *c, QDate(2024, 5, 6));
        // The approval puts the new number into the open clearance, and posting stores it. The
        // check on CLEARANC below depends on this.
        c->post();
        tr.commit();
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(scalar("select PLAYER_ID from CLEARANC where ID = 1").toInt(), pid);
    // After the registration date, "TT1FFP" reads IS_ACTIVE T, PLAYER T, RECSTATUS 1, COACH F,
    // LIFEMEMBER F and MAI P: an active, current player without other roles.
    EXPECT_EQ(text("select FIRST_NAME || ' ' || SURNAME || '/' || FIRST_REGISTERED || '/' || IS_ACTIVE || PLAYER || "
                   "RECSTATUS || COACH || LIFEMEMBER || MAI from PLAYRAW where PLAYER_ID = ?",
                   {pid}),
              "Tom Young/2024-05-06/TT1FFP");
    EXPECT_EQ(text("select JUNIOR || SENIOR from PLAYERDETAILS where PLAYER_ID = ?", {pid}), "TF");
    EXPECT_EQ(text("select list(CLUB_ID || ':' || RECSTATUS) from MEMBERCLUBS where PLAYER_ID = ?", {pid}), "11:1");
}

TEST_F(ClearanceRules, InwardApprovalKeepsAnExistingMembersRoles)
{
    // The roles are set to T, since a new person gets F for COACH and LIFEMEMBER. If the approval
    // used those starting values for an existing member, it would show here.
    exec("update PLAYRAW set COACH = 'T', LIFEMEMBER = 'T', UMPIRE = 'T', RECSTATUS = 0, IS_ACTIVE = 'F' "
         "where PLAYER_ID = 100");
    // The old club is already historical and must stay so. The approval brings the member back but
    // adds only the destination club.
    exec("update MEMBERCLUBS set RECSTATUS = 0 where PLAYER_ID = 100");
    addClearance(1, ctInward, 1, 100, {}, 11, 50);
    db::Transaction tr(conn());
    auto c = openClearance(tr, 1);
    // An existing member keeps the number; a different one would mean that a second person had
    // been created.
    EXPECT_EQ(ApproveInwardClearance(tr, *c, QDate(2024, 5, 6)), 100);
    tr.commit();
    EXPECT_EQ(text("select COACH || LIFEMEMBER || UMPIRE || '/' || PLAYER || IS_ACTIVE || RECSTATUS "
                   "from PLAYRAW where PLAYER_ID = 100"),
              "TTT/TT1");
    EXPECT_EQ(text("select list(CLUB_ID || ':' || RECSTATUS) from (select * from MEMBERCLUBS where PLAYER_ID = 100 "
                   "order by CLUB_ID)"),
              "10:0,11:1");
    // The details row was there before, so the approval must not add another one.
    EXPECT_EQ(scalar("select count(*) from PLAYERDETAILS where PLAYER_ID = 100").toInt(), 1);
}

TEST_F(ClearanceRules, OutwardApprovalTakesTheMemberOut)
{
    // A second member of the same club 10. An update that went by club and not by member would
    // change this person too.
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, IS_ACTIVE) values (101, 'Other', 'Olly', 1, 'T')");
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (101, 10, 1)");
    // A second current club for the leaving member, to show that only the club named as source is
    // closed.
    exec("insert into MEMBERCLUBS (PLAYER_ID, CLUB_ID, RECSTATUS) values (100, 11, 1)");
    addClearance(1, ctOutward, 1, 100, 10, {}, 50);
    db::Transaction tr(conn());
    auto c = openClearance(tr, 1);
    ApproveOutwardClearance(tr, *c);
    tr.commit();
    EXPECT_EQ(text("select RECSTATUS || IS_ACTIVE from PLAYRAW where PLAYER_ID = 100"), "0F");
    // Both registrations end, including the one outside the source club. An internal approval ends
    // only those of the source club.
    EXPECT_EQ(text("select list(IS_ACTIVE) from REGPLAY where PLAYER_ID = 100"), "F,F");
    EXPECT_EQ(text("select list(CLUB_ID || ':' || RECSTATUS) from (select * from MEMBERCLUBS where PLAYER_ID = 100 "
                   "order by CLUB_ID)"),
              "10:0,11:1")
        << "only the source club becomes historical";
    EXPECT_EQ(text("select RECSTATUS || IS_ACTIVE from PLAYRAW where PLAYER_ID = 101"), "1T");
    EXPECT_EQ(text("select RECSTATUS from MEMBERCLUBS where PLAYER_ID = 101"), "1");
}

// An appeal starts as a copy of the refused clearance with its own status and dates, and the
// refused one remains as it was.
TEST_F(ClearanceRules, AppealCopiesTheRefusedClearance)
{
    addClearance(1, ctOutward, 2, 100, 10, {}, 50);
    exec("update CLEARANC set MIDDLENAME = 'Ann', REASONEXP = 'Closer to work' where ID = 1");
    // The target row must exist and be open before the copy. It holds little more than its kind,
    // so the values checked later can only have come from clearance 1.
    exec("insert into CLEARANC (ID, CTYPE, RECSTATUS) values (2, 2, 1)");
    const QDate today(2024, 6, 1);
    db::Transaction tr(conn());
    auto appeal = openClearance(tr, 2);
    EXPECT_TRUE(CopyClearanceForAppeal(tr, 1, *appeal, today));
    // An unknown clearance gives false and no error. The row checked below still holds what the
    // first call copied, so the failed call did not empty it.
    EXPECT_FALSE(CopyClearanceForAppeal(tr, 99, *appeal, today));
    appeal->post();
    tr.commit();
    // Both dates are the day of the appeal. The middle name is on the refused clearance but is not
    // copied, so coalesce shows "-" for it.
    EXPECT_EQ(text("select PLAYER_ID || '/' || SOURCE || '/' || TOFROM || '/' || TOFROMCLUB || '/' || REASON || '/' || "
                   "REASONEXP || '/' || STATUS || '/' || APPLICATION_DATE || '/' || FINALISATION_DATE || '/' || "
                   "coalesce(MIDDLENAME, '-') from CLEARANC where ID = 2"),
              "100/10/50/60/Moved house/Closer to work/1st Appeal/2024-06-01/2024-06-01/-");
    // Read "21st Application" as status 2 followed directly by "1st Application".
    EXPECT_EQ(text("select CSTATUS || STATUS from CLEARANC where ID = 1"), "21st Application") << "refused row unchanged";
}

// Notices -----------------------------------------------------------------------------

class ClearanceNotices : public ClearanceTest {
protected:
    // Reads the clearance in a transaction of its own, so it sees the changes that a test made
    // with exec just before.
    QString notice(int id)
    {
        db::Transaction tr(conn());
        auto c = openClearance(tr, id, false);
        return ClearanceNotificationText(tr, *c);
    }
    // Sets both the time limit and the finalisation date, whatever the status. The notice shows
    // one of them, so the tests can see that it picks the right one for the decision.
    void fillPersonal(int id)
    {
        exec("update CLEARANC set DATE_OF_BIRTH = '1990-05-04', SEX = 'F', ADDRESS1 = '1 High St', SUBURB = 'Kew', "
             "POSTCODE = '3101', STATE = 'VIC', TELEPHONE = '03 9999 0000', MOBILE = '0411 222 333', "
             "INTERNET = 'jane@example.com', TIME_LIMIT_DATE = '2024-03-15', FINALISATION_DATE = '2024-03-20' "
             "where ID = ?",
             {id});
    }
    // Ends every line with a line break, the last one included; join alone puts them only between
    // the lines.
    static QString lines(const QStringList &l) { return l.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }
    // The part common to all the notices. The inward test replaces entry 2, the name, and removes
    // entry 3, the national ID, so adding a line above those means changing that test too.
    QStringList head(const QString &status, const QString &dateLine) const
    {
        return {"Metro Netball",
                L80,
                "Player Name :\tJane  Citizen",
                "National ID:    \tNAT-77",
                "Player's D.O.B:\t04/05/1990\tGender:\tF",
                "Address:        \t1 High St Kew 3101",
                "State:          \tVIC",
                "Home Phone:     \t03 9999 0000\tMobile: 0411 222 333",
                "Email:          \tjane@example.com",
                L75,
                "Clearance Status:\t" + status,
                "Application Date:\t01/03/2024",
                dateLine};
    }
    const QStringList footer{"", "Footnote..",
                             "The reason given is a summary of reasons provided, it may not be word for word."};
};

TEST_F(ClearanceNotices, PendingInternalWithAnEmptyMiddleName)
{
    addClearance(1, ctInternal, 0, 100, 10, 11);
    fillPersonal(1);
    // Empty, not null. The notice still writes the blanks on both sides of the middle name, hence
    // the two spaces between the names in the expected heading.
    exec("update CLEARANC set MIDDLENAME = '' where ID = 1");
    // Pending, so the last line of the heading carries the time limit, although a finalisation
    // date is stored as well.
    QStringList want = head("Pending", "Time Limit Date :\t15/03/2024");
    // The spaces and tabs are part of the expected text. Internal and outward notices pad "Club
    // From:" with blanks, while inward ones do not.
    want << L75 << "Clearance Details"
         << "" << "League From:\tMetro Netball" << "Club From:  \tKew Hawks" << ""
         << "League To:  \tMetro Netball" << "Club To:    \tRyde Rovers" << ""
         << "Reason:*\tMoved house" << "" << "Further Explanation:" << "None Provided" << "" << L75
         << "Instructions:Answer within ten days." << "" << L75;
    want << footer;
    EXPECT_EQ(notice(1), lines(want));
}

TEST_F(ClearanceNotices, RefusedOutwardCarriesTheRefusalInsteadOfTheReason)
{
    addClearance(1, ctOutward, 2, 100, 10, {}, 50);
    fillPersonal(1);
    // The explanation is two blanks and must count as missing, so that the notice says "None
    // Provided" and does not leave an empty line.
    exec("update CLEARANC set REFUSALREASON = 'Fees owing', REFUSALEXP = '  ' where ID = 1");
    QStringList want = head("Refused", "Finalisation Date :\t20/03/2024");
    // The refusal comes before the clearance details, and the "Reason:*" part is left out further
    // down. The reason for moving is still in the row but is not printed.
    want << "Reason for Refusal : Fees owing" << "" << "Further Explanation:" << "None Provided";
    want << L75 << "Clearance Details"
         << "League From:\tMetro Netball" << "Club From:  \tKew Hawks" << ""
         << "League To:  \tCoastal League" << "Club To:    \tSeaside" << ""
         << "" << L75 << "Instructions:Reply by fax." << "" << L75;
    want << footer;
    EXPECT_EQ(notice(1), lines(want));
}

TEST_F(ClearanceNotices, AutomaticInwardForAPersonNewToTheDatabase)
{
    addClearance(1, ctInward, 3, -1, {}, 11, 50);
    fillPersonal(1);
    exec("update CLEARANC set MIDDLENAME = 'Ann', REASONEXP = 'Family moved' where ID = 1");
    QStringList want = head("Automatic", "Finalisation Date :\t20/03/2024");
    // With a middle name there is a single space on each side of it.
    want[2] = "Player Name :\tJane Ann Citizen";
    want.removeAt(3);  // no national ID without a member
    // This automatic clearance has no Instructions line, while the pending inward one in the next
    // test has.
    want << L75 << "Clearance Details"
         << "League From:\tCoastal League" << "Club From:\tSeaside" << ""
         << "League To:\tMetro Netball" << "Club To:\t\tRyde Rovers" << ""
         << "Reason:*\tMoved house" << "" << "Further Explanation:" << "Family moved" << "" << L75;
    want << footer;
    EXPECT_EQ(notice(1), lines(want));
}

TEST_F(ClearanceNotices, InstructionsFollowTheKindNotItsStoredName)
{
    // A clearance entered under the French interface keeps its kind's name in French.
    addClearance(1, ctInward, 0, 100, {}, 11, 50);
    exec("update CLEARANC set CLEARANCE_TYPE = 'Entrant' where ID = 1");
    // The instructions must still be found for a type name that is not the English one. The line
    // breaks in the text searched for make sure it is a whole line.
    EXPECT_TRUE(notice(1).contains("\r\nInstructions:Send the form.\r\n"));
}

TEST_F(ClearanceNotices, RecipientsFollowKindAndDecision)
{
    exec("insert into TRANSFERMETHODS (ENTITYID, ENTITYTYPE, LOCATIONTYPE, METHOD) values (11, 2, 'I', 'F')");
    // A pending clearance goes to the side that has to answer: the source club, or for an inward
    // one the other association. Once decided, it goes to the side the member joins. An automatic
    // internal clearance is the exception, as it still goes to the source club. Several addresses
    // are separated by line feeds.
    struct Case {
        int kind, status;
        const char *name, *method, *addresses, *fax;
    } cases[] = {
        {ctInternal, 0, "Kew Hawks", "E", "hawks@kew.example\nsec@kew.example", "03 9000 1010"},
        {ctInternal, 3, "Kew Hawks", "E", "hawks@kew.example\nsec@kew.example", "03 9000 1010"},
        {ctInternal, 1, "Ryde Rovers", "F", "rovers@ryde.example", "02 9000 1111"},
        {ctInward, 0, "Coastal League", "F", "clear@coastal.example", "07 5000 5050"},
        {ctInward, 2, "Ryde Rovers", "F", "rovers@ryde.example", "02 9000 1111"},
        {ctOutward, 0, "Kew Hawks", "F", "hawks@kew.example", "03 9000 1010"},
        {ctOutward, 1, "Coastal League", "F", "clear@coastal.example", "07 5000 5050"},
    };
    int id = 0;
    for (const Case &c : cases) {
        ++id;
        // Every case has the same member, clubs and association, so a difference in the recipient
        // can come only from the kind and the status.
        addClearance(id, c.kind, c.status, 100, 10, 11, 50);
        db::Transaction tr(conn());
        auto row = openClearance(tr, id, false);
        const ClearanceRecipient r = ClearanceRecipientOf(tr, *row);
        const std::string what = QStringLiteral("kind %1 status %2").arg(c.kind).arg(c.status).toStdString();
        EXPECT_EQ(r.Name, c.name) << what;
        EXPECT_EQ(r.Method, c.method) << what;
        EXPECT_EQ(r.Addresses, c.addresses) << what;
        EXPECT_EQ(r.Fax, c.fax) << what;
    }
}

TEST_F(ClearanceNotices, LogCopyAddressSubjectAndFaxText)
{
    addClearance(1, ctInternal, 0, 100, 10, 11);
    // The action is complete when inAction returns, so the queries below can read both log rows.
    db::inAction(conn(), [](db::Transaction &tr) {
        WriteClearanceLog(tr, 1, 0, "E", "F");
        WriteClearanceLog(tr, 1, 1, "F", "T");
    });
    EXPECT_EQ(text("select list(CSTATUS || METHOD || PROCESSED) from (select * from CLEARANCELOG where CLEARANCEID = 1 "
                   "order by LOGID)"),
              "0EF,1FT");
    // Each entry draws its own LOGID. Reading the log in that order depends on it, as two entries
    // may fall in the same minute.
    EXPECT_EQ(scalar("select count(distinct LOGID) from CLEARANCELOG").toInt(), 2);
    // The time is stored to the minute, so entries made within one minute cannot be put in order
    // by time.
    EXPECT_EQ(scalar("select extract(second from PROCESSTIME) from CLEARANCELOG rows 1").toDouble(), 0.0);
    db::Transaction tr(conn());
    auto c = openClearance(tr, 1, false);
    EXPECT_EQ(ClearanceCCAddress(tr), "office@metro.example");
    EXPECT_EQ(ClearanceEmailSubject(tr, *c), "Clearance Form - Metro Netball (Jane Citizen)");
    tr.commit();
    // Switching off CCEMAIL gives an empty copy address even though the address itself is still
    // stored.
    exec("update IDCTRL set CCEMAIL = 'F'");
    db::Transaction tr2(conn());
    EXPECT_EQ(ClearanceCCAddress(tr2), QString());
    // The whole text is put in quotation marks, so each mark inside it is doubled. The club Kew
    // "Hawks" becomes Kew ""Hawks"".
    EXPECT_EQ(ClearanceFaxText("Kew \"Hawks\"", "03 9000"), "\"Fax to Kew \"\"Hawks\"\" (03 9000)\"");
}

// The three actions only change RECSTATUS: archiving gives 0, restoring 1 and deleting -1. The
// last check also shows that a deleted clearance stays in the table, because a missing row would
// read as 0.
TEST_F(ClearanceNotices, ArchiveUnarchiveAndDelete)
{
    addClearance(1, ctInternal, 1, 100, 10, 11);
    db::inAction(conn(), [](db::Transaction &tr) { ArchiveClearance(tr, 1); });
    EXPECT_EQ(scalar("select RECSTATUS from CLEARANC where ID = 1").toInt(), 0);
    db::inAction(conn(), [](db::Transaction &tr) { UnarchiveClearance(tr, 1); });
    EXPECT_EQ(scalar("select RECSTATUS from CLEARANC where ID = 1").toInt(), 1);
    db::inAction(conn(), [](db::Transaction &tr) { DeleteClearance(tr, 1); });
    EXPECT_EQ(scalar("select RECSTATUS from CLEARANC where ID = 1").toInt(), -1);
}

// The list's filters -----------------------------------------------------------------

TEST_F(ClearanceRules, ListFiltersSelectTheRowsTheyName)
{
    // One clearance for each status, and a fifth in the archive. Row 5 is approved and involves
    // clubs 10 and 11, so it would turn up in several of the cases if the list did not leave out
    // archived rows.
    addClearance(1, ctInternal, 0, 100, 10, 11);
    addClearance(2, ctInternal, 1, 100, 10, 11);
    addClearance(3, ctOutward, 3, 100, 11, {}, 50);
    addClearance(4, ctInward, 2, 100, {}, 10, 50);
    addClearance(5, ctInternal, 1, 100, 11, 10);
    exec("update CLEARANC set RECSTATUS = 0 where ID = 5");
    exec("update CLEARANC set CLEARANCEYEAR = 2024 where ID in (1, 3)");
    // Runs a filter as the list does and returns the numbers found. The filter supplies the
    // conditions first and binds its values afterwards, because the parameters exist only once the
    // SQL is set. The numbers are sorted as text, which works for single digits.
    auto ids = [&](const ClearanceListFilter &f) {
        db::Transaction tr(conn());
        db::DataSet ds(tr);
        ds.setSelectSql(ClearanceListSelect(f.Conditions()));
        f.BindTo(ds);
        ds.open();
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.value("ID").toString();
        out.sort();
        return out.join(',');
    };
    // Every case checks the filter twice: by the rows it finds in the database and by the
    // selection text for the printed report. The two must describe the same rows, or the print
    // would differ from the screen. StatusIndex is a position in the choice, not the stored
    // status: 1 means status 0, and 2 means 1 or 3. TypeFilter 0 is a real choice, internal.
    struct Case {
        const char *what;
        std::function<void(ClearanceListFilter &)> set;
        const char *rows;
        const char *selection;
    } cases[] = {
        {"all current", [](ClearanceListFilter &) {}, "1,2,3,4", ""},
        {"approved lists approved and automatic", [](ClearanceListFilter &f) { f.StatusIndex = 2; }, "2,3",
         "{Clearanc.CStatus}in (1,3)"},
        {"pending internal", [](ClearanceListFilter &f) { f.StatusIndex = 1; f.TypeFilter = 0; }, "1",
         "{Clearanc.CStatus}=0 and {Clearanc.CType}=0"},
        {"the clearance's year, in the print too", [](ClearanceListFilter &f) { f.YearOn = true; f.Year = 2024; },
         "1,3", "{Clearanc.ClearanceYear}=2024"},
        {"source club", [](ClearanceListFilter &f) { f.SetClubFilter(1, 11); }, "3", "({Clearanc.Source}=11)"},
        {"either club", [](ClearanceListFilter &f) { f.SetClubFilter(3, 10); }, "1,2,4",
         "({Clearanc.Destination}=10 or {Clearanc.Source}=10)"},
        {"a league filter drops the club filter",
         [](ClearanceListFilter &f) {
             // The club filter alone would find rows 1 and 2. The league filter set after it finds
             // 3 and 4, so nothing of the first choice remains.
             f.SetClubFilter(1, 10);
             f.SetLeagueFilter(50);
         },
         "3,4", "{Clearanc.ToFrom}=50"},
        {"a club filter drops the league filter",
         [](ClearanceListFilter &f) {
             // The same two filters the other way round: whichever is set last wins. Here 2 stands
             // for the destination club, as 1 stands for the source and 3 for either.
             f.SetLeagueFilter(50);
             f.SetClubFilter(2, 11);
         },
         "1,2", "({Clearanc.Destination}=11)"},
    };
    for (const Case &c : cases) {
        // A new filter for every case, since the settings would otherwise add up from one case to
        // the next.
        ClearanceListFilter f;
        c.set(f);
        EXPECT_EQ(ids(f), c.rows) << c.what;
        EXPECT_EQ(f.ReportSelection(), c.selection) << c.what;
    }
}

} // namespace
} // namespace pennant::testing
