/*
 * Checks the rules for match officials against a test database, calling the functions directly
 * without opening the allocation windows. An allocation passes through the required number, then
 * the warnings on clash, playing and availability, and is then written with a number, a type and a
 * pay rate. Questions are answered from a queue that must be filled before the call, and a No ends
 * the allocation without a row. Other tests cover default types, the pay table, the candidate
 * lists and the payment check. Work done in a test's own transaction is committed before it is
 * read back.
 */
#include "MatchOfficialsFixture.h"

#include "core/EPYCException.h"

#include <platform/db/Transaction.h>

using namespace pennant;
using namespace pennant::organisation;
using pennant::organisation::test::MatchOfficialsTest;

namespace {

class MatchOfficialAllocation : public MatchOfficialsTest {
protected:
    // The defaults describe the usual case, a member on the Saturday match with two officials
    // required. Tests about warnings pass a higher number so that the limit does not answer first.
    AllocationResult allocate(int id, int kind = OfficialMember, int matchId = kMatch, int required = 2)
    {
        return AllocateMatchOfficial(conn(), matchId, candidate(id, kind), required);
    }
};

TEST_F(MatchOfficialAllocation, MemberTeamThenRefusedThenRemoved)
{
    const AllocationResult ann = allocate(kAnn);
    ASSERT_EQ(ann.outcome, AllocationCheck::Allowed);
    EXPECT_EQ(ann.umpireNo, 1);
    EXPECT_EQ(count("select UmpireNo from MatchUmpires where MatchID=? and UmpireID=?", {kMatch, kAnn}), 1);
    EXPECT_EQ(count("select UmpireType from MatchUmpires where MatchID=? and UmpireID=?", {kMatch, kAnn}), kFieldUmpire);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from MatchUmpires where MatchID=? and UmpireID=?", {kMatch, kAnn}).toDouble(),
                     55.5);
    EXPECT_EQ(allocated(kMatch), 1);

    const AllocationResult team = allocate(11, OfficialTeam);
    ASSERT_EQ(team.outcome, AllocationCheck::Allowed);
    EXPECT_EQ(team.umpireNo, 1);  // numbered apart from the members
    EXPECT_EQ(scalar("select PayRate from MatchUmpires where MatchID=? and UmpireStyle=2", {kMatch}).toDouble(), 0.0);
    // A team's row has no member, so its UmpireID holds -99, the value also used for the unused
    // team and club columns in the inserts below.
    EXPECT_EQ(count("select UmpireID from MatchUmpires where MatchID=? and UmpireStyle=2", {kMatch}), -99);
    EXPECT_EQ(allocated(kMatch), 2);

    EXPECT_EQ(allocate(61, OfficialClub).outcome, AllocationCheck::Full);
    EXPECT_TRUE(asked("You have already allocated the required number of match officials."));
    EXPECT_EQ(rows(kMatch), 2);

    // A row is identified by match, kind and number together. Ann is also number 1 on this match
    // and must stay, because her kind differs.
    RemoveMatchOfficial(conn(), kMatch, OfficialTeam, 1);
    EXPECT_EQ(rows(kMatch), 1);
    EXPECT_EQ(allocated(kMatch), 1);
}

TEST_F(MatchOfficialAllocation, SameMemberTwiceWarnsOfTheClashThenRefuses)
{
    ASSERT_EQ(allocate(kAnn).outcome, AllocationCheck::Allowed);
    // The clash question comes before the check for a duplicate: Ann's own row on this match
    // raises it. Yes therefore leads on to the exception, and No ends with Declined.
    dialogs.answer(ui::Button::Yes, "match official clash");
    try {
        (void)allocate(kAnn);
        FAIL() << "allocated twice";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), "This match official is already assigned to this match.");
    }
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(rows(kMatch), 1);
    // No to the clash stops before the refusal.
    dialogs.answer(ui::Button::No, "match official clash");
    EXPECT_EQ(allocate(kAnn).outcome, AllocationCheck::Declined);
}

TEST_F(MatchOfficialAllocation, WarningsOfClashPlayingAndAvailability)
{
    // Ann already officiates the long match that runs around this one.
    exec("insert into MatchUmpires (MatchID, UmpireStyle, UmpireNo, UmpireID, TeamID, ClubID) values (?, 1, 1, ?, -99, "
         "-99)",
         {kLongMatch, kAnn});
    // Each member sets off one warning first: Ann is on the overlapping match, Cal may be playing,
    // and Dee and Ben are not flagged for Saturday.
    struct Case {
        int member;
        const char *warning;  // nullptr: allocated without a question
    } cases[] = {
        {kAnn, "This will create a match official clash"},
        {kCal, "This match official may be playing in a match at this time."},
        {kDee, "This match official is not flagged as available on Saturday."},
        {kBen, "This match official is not flagged as available on Saturday."},  // no details row
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.member);
        dialogs.clear();
        dialogs.answer(ui::Button::No, QString::fromLatin1(c.warning));
        // Nine are required, so the limit cannot be reached and only the warning can stop the
        // allocation. A No must leave the match without rows; Ann's row on the long match is not
        // counted here.
        EXPECT_EQ(allocate(c.member, OfficialMember, kMatch, 9).outcome, AllocationCheck::Declined);
        EXPECT_EQ(dialogs.pending(), 0);
        EXPECT_EQ(rows(kMatch), 0);
    }
    // Yes goes on to the next check and allocates.
    dialogs.clear();
    // Two answers are queued because Cal, once his Saturday flag is set to F below, raises both
    // questions in this order.
    dialogs.answer(ui::Button::Yes, "may be playing").answer(ui::Button::Yes, "not flagged as available");
    // Confirms that Cal has a details row. Without one the update that follows would change
    // nothing and the test would rest on the missing row instead.
    EXPECT_EQ(count("select count(*) from UmpireDetails where UmpireID=?", {kCal}), 1);
    exec("update UmpireDetails set Saturday='F' where UmpireID=?", {kCal});
    EXPECT_EQ(allocate(kCal, OfficialMember, kMatch, 9).outcome, AllocationCheck::Allowed);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(count("select UmpireType from MatchUmpires where UmpireID=?", {kCal}), kBoundaryUmpire);
    EXPECT_EQ(scalar("select PayRate from MatchUmpires where UmpireID=?", {kCal}).toDouble(), 0.0);  // no rate row
}

TEST_F(MatchOfficialAllocation, AvailabilityFlags)
{
    // T and Y count as available; F and an empty flag do not. A missing details row means not
    // available, whatever the flag in the case says.
    struct Case {
        QVariant flag;
        bool details;
        bool available;
    } cases[] = {
        {QStringLiteral("T"), true, true},  {QStringLiteral("Y"), true, true}, {QVariant(), true, false},
        {QStringLiteral("F"), true, false}, {QStringLiteral("T"), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flag.toString().toStdString() + (c.details ? "" : " without details"));
        // Removes the row left by the previous case, so that each case starts with no details for
        // Ben.
        exec("delete from UmpireDetails where UmpireID=?", {kBen});
        if (c.details)
            details(kBen, 0, c.flag);
        EXPECT_EQ(IsOfficialAvailable(conn(), kBen, 7), c.available);  // Saturday
    }
    // Weekdays run from 1 to 7, so 0 is no day and gives false even for Ann, who is available on
    // Sunday.
    EXPECT_FALSE(IsOfficialAvailable(conn(), kAnn, 0));
    EXPECT_TRUE(IsOfficialAvailable(conn(), kAnn, 1));  // Sunday
    EXPECT_EQ(OfficialWeekdayName(1), "Sunday");
    EXPECT_EQ(OfficialWeekdayName(7), "Saturday");
    EXPECT_EQ(OfficialWeekdayName(8), "Unknown day");
    EXPECT_EQ(ReadOfficialMatch(conn(), kMatch).weekday, 7);
    EXPECT_EQ(ReadOfficialMatch(conn(), kSundayMatch).weekday, 1);
}

TEST_F(MatchOfficialAllocation, NothingRequiredRefusesEveryKind)
{
    // Zero and NULL must both be read as nothing required. The outcome is the same Full as for a
    // match with all its places taken, but the message differs.
    for (const QVariant &required : {QVariant(0), QVariant()}) {
        exec("update Comp set UmpiresRequired=? where Comp_ID=?", {required, kComp});
        const int n = OfficialsRequired(conn(), kComp);
        EXPECT_EQ(n, 0);
        dialogs.clear();
        EXPECT_EQ(allocate(61, OfficialClub, kMatch, n).outcome, AllocationCheck::Full);
        EXPECT_TRUE(asked("You have specified that no match officials are required for this competition."));
        EXPECT_EQ(rows(kMatch), 0);
    }
    // Id 0 means that no candidate is selected. That is reported by an exception, not by one of
    // the outcomes.
    EXPECT_THROW((void)allocate(0, OfficialMember), EPYCException);  // no candidate
}

TEST_F(MatchOfficialAllocation, NumbersFillTheFirstGapPerKind)
{
    // Numbers 1 and 3 are taken by two other members, ids 5001 and 5003, which leaves 2 as the
    // first free number.
    for (int no : {1, 3})
        exec("insert into MatchUmpires (MatchID, UmpireStyle, UmpireNo, UmpireID, TeamID, ClubID) values (?, 1, ?, ?, "
             "-99, -99)",
             {kMatch, no, 5000 + no});
    db::Transaction tr(conn());
    EXPECT_EQ(AddMatchOfficial(tr, kMatch, candidate(kAnn)), 2);
    // Teams and clubs are numbered on their own: the two teams get 1 and 2 and the club gets 1,
    // though members already hold those numbers.
    EXPECT_EQ(AddMatchOfficial(tr, kMatch, candidate(11, OfficialTeam)), 1);
    EXPECT_EQ(AddMatchOfficial(tr, kMatch, candidate(12, OfficialTeam)), 2);
    EXPECT_EQ(AddMatchOfficial(tr, kMatch, candidate(61, OfficialClub)), 1);
    tr.commit();
    // The two rows inserted directly and the four added here make six.
    EXPECT_EQ(allocated(kMatch), 6);
}

TEST_F(MatchOfficialAllocation, PayByTypeAndGrade)
{
    // The rate is looked up by type and by the grade of the match. With no rate for the pair the
    // pay is 0, and a team is paid 0 even for a type that has a rate.
    EXPECT_DOUBLE_EQ(MatchOfficialPay(conn(), OfficialMember, kFieldUmpire, kMatch), 55.5);
    EXPECT_DOUBLE_EQ(MatchOfficialPay(conn(), OfficialMember, kFieldUmpire, kLongMatch), 40.0);  // no grade: grade 0
    EXPECT_DOUBLE_EQ(MatchOfficialPay(conn(), OfficialMember, kBoundaryUmpire, kMatch), 0.0);
    EXPECT_DOUBLE_EQ(MatchOfficialPay(conn(), OfficialTeam, kFieldUmpire, kMatch), 0.0);
}

TEST_F(MatchOfficialAllocation, DefaultTypeOnlyWhenCurrentAndCreatedWhenMissing)
{
    EXPECT_EQ(ValidDefaultOfficialType(conn(), kAnn), kFieldUmpire);
    // The type is changed to one that is no longer current. The function then answers 0, just as
    // it does for Ben, who has no details at all.
    exec("update UmpireDetails set UmpireType=? where UmpireID=?", {kOldType, kAnn});
    EXPECT_EQ(ValidDefaultOfficialType(conn(), kAnn), 0);
    EXPECT_EQ(ValidDefaultOfficialType(conn(), kBen), 0);

    db::Transaction tr(conn());
    // Ben's row is created, while Ann's is only updated: her type changes and her Saturday flag
    // has to survive.
    SetDefaultOfficialType(tr, kBen, kBoundaryUmpire);
    SetDefaultOfficialType(tr, kAnn, kFieldUmpire);
    tr.commit();
    EXPECT_EQ(ValidDefaultOfficialType(conn(), kBen), kBoundaryUmpire);
    EXPECT_EQ(ValidDefaultOfficialType(conn(), kAnn), kFieldUmpire);
    EXPECT_EQ(scalar("select Saturday from UmpireDetails where UmpireID=?", {kAnn}).toString(), "T");  // kept
}

TEST_F(MatchOfficialAllocation, PayTableBySportAndGrade)
{
    const OfficialPayTable sport1 = LoadOfficialPayTable(conn(), 1, QStringLiteral("English"));
    EXPECT_EQ(sport1.typeNames, QStringList({"Boundary Umpire", "Field Umpire"}));
    ASSERT_EQ(sport1.gradeNames.size(), 3);
    EXPECT_EQ(sport1.gradeNames.first(), " Undefined Grade");
    EXPECT_EQ(sport1.gradeIds.first(), 0);
    // Rows and columns are found by id, so the checks do not depend on the order of the names.
    // rates is indexed by grade first, then by type.
    const qsizetype field = sport1.typeIds.indexOf(kFieldUmpire);
    const qsizetype gradeA = sport1.gradeIds.indexOf(kGradeA);
    EXPECT_DOUBLE_EQ(sport1.rates[gradeA][field].toDouble(), 55.5);
    EXPECT_DOUBLE_EQ(sport1.rates[0][field].toDouble(), 40.0);
    // With two columns, 1 - field is the other one, the boundary umpire. A pair without a stored
    // rate is loaded as null, not as 0.
    EXPECT_TRUE(sport1.rates[gradeA][1 - field].isNull());

    const OfficialPayTable all = LoadOfficialPayTable(conn(), -1, QStringLiteral("English"));
    EXPECT_EQ(all.typeNames, QStringList({"Boundary Umpire", "Field Umpire", "Referee"}));

    // Every cell is written: a blank one as 0, a changed one as typed.
    QVector<QVector<QString>> cells(all.gradeIds.size(), QVector<QString>(all.typeIds.size()));
    // Spaces around a number are ignored, so this is saved as 12.25. Text that is no number is
    // saved as 0, which here replaces the earlier 55.5.
    cells[all.gradeIds.indexOf(kGradeB)][all.typeIds.indexOf(kReferee)] = QStringLiteral(" 12.25 ");
    cells[all.gradeIds.indexOf(kGradeA)][all.typeIds.indexOf(kFieldUmpire)] = QStringLiteral("abc");
    db::Transaction tr(conn());
    SaveOfficialPayTable(tr, all.typeIds, all.gradeIds, cells);
    tr.commit();
    EXPECT_EQ(count("select count(*) from OfficialPay"), 9);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from OfficialPay where UmpireType=? and GradeID=?", {kReferee, kGradeB})
                         .toDouble(),
                     12.25);
    EXPECT_DOUBLE_EQ(scalar("select PayRate from OfficialPay where UmpireType=? and GradeID=?", {kFieldUmpire, kGradeA})
                         .toDouble(),
                     0.0);
}

TEST_F(MatchOfficialAllocation, CandidateListsAndFilters)
{
    // Runs a candidate query in a read-only transaction of its own and returns the names in the
    // order of the query, so the comparisons below check the sorting too.
    const auto names = [this](const QString &sql, const QVariantList &params) {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        q.setParams(params);
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << q.asString(1);
        return out;
    };
    const QString lang = QStringLiteral("English");
    // The parameters are given by position. The filtered member query takes one more, the weekday:
    // 7 leaves Dee out, while 1 keeps all four.
    EXPECT_EQ(names(OfficialCandidatesSql(OfficialMember, false, lang), {1, 5}),
              QStringList({"Nodetail, Ben", "Player, Cal", "Umpire, Ann", "Weekday, Dee"}));
    // By availability on Saturday: Dee's 'F' is left out, Ben without details stays.
    EXPECT_EQ(names(OfficialCandidatesSql(OfficialMember, true, lang), {1, 5, 7}),
              QStringList({"Nodetail, Ben", "Player, Cal", "Umpire, Ann"}));
    EXPECT_EQ(names(OfficialCandidatesSql(OfficialMember, true, lang), {1, 5, 1}).size(), 4);  // Sunday
    EXPECT_EQ(names(OfficialCandidatesSql(OfficialTeam, false, lang), {1}),
              QStringList({"Team A", "Team B", "Team C", "Team D"}));
    EXPECT_EQ(names(OfficialCandidatesSql(OfficialClub, false, lang), {}), QStringList({"North Club"}));
    EXPECT_EQ(names(AllocationMatchesSql(false, false), {kComp}).size(), 2);
}

// Needs no database, so it uses a plain TEST. With both values missing the date is reported first,
// an amount of spaces counts as missing, and an accepted payment gives no message.
TEST(OfficialPayments, RefusalsInOrder)
{
    const QDate day(2026, 3, 9);
    EXPECT_EQ(CheckOfficialPayment(QVariant(), QString()), "You must enter a date for the payment");
    EXPECT_EQ(CheckOfficialPayment(day, QStringLiteral("   ")), "You must enter the amount of the payment");
    EXPECT_EQ(CheckOfficialPayment(day, QStringLiteral("25")), QString());
}

} // namespace
