// Round dates filled from a start date or made from the fixture, match
// renumbering, and the fixture repair passes.

#include "BookkeepingFixture.h"

#include <fixtures/FixtureRepair.h>
#include <fixtures/RoundDates.h>
#include <core/EPYCException.h>
#include <core/UserRights.h>

namespace pennant::testing {
namespace {

// Each test compares COMPDATES as a list of short strings, so a missing, extra or misplaced row
// shows up in a single comparison.
class RoundDatesTest : public BookkeepingTest
{
protected:
    // One string per row: round, day/month and game count, as in "2 15/06 0". The year is dropped,
    // so dates a test must tell apart need a different day or month. Sorting by date within a
    // round keeps the order fixed when a round has two rows.
    QStringList dates(int compId, int groupNo)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select ROUNDNO, ROUNDDATE, GAMES from COMPDATES where COMPID=? and GROUPNO=? "
                        "order by ROUNDNO, ROUNDDATE");
        q.setParams({compId, groupNo});
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << QString("%1 %2 %3").arg(q.asInt(0)).arg(q.asDate(1).toString("dd/MM")).arg(q.asInt(2));
        return out;
    }
    // Competition 0 makes the exception hold for every competition; any other number limits it to
    // that one.
    void exception(const QDate &d, int compId) { exec("insert into EXDATE (EXCEPTION_DATE, COMP_ID) values (?, ?)", {d, compId}); }
};

const QDate kSat(2024, 6, 1);  // a Saturday

TEST_F(RoundDatesTest, AutofillStepsOverExceptionDates)
{
    // A skipped date pushes back all the rounds after it, and no round is lost. In "two in a row"
    // round 1 takes 1 June, 8 and 15 June are both exceptions, so round 2 lands on 22 June and
    // round 3 on 29 June. A range that ends before it starts, 3 to 2, writes nothing.
    const struct
    {
        const char *name;
        // Each pair is an exception date and the competition it belongs to. The fill is always for
        // competition 1.
        QList<QPair<QDate, int>> exceptions;
        int from, to, every;
        bool skip;
        QStringList expected;
    } cases[] = {
        {"a global exception", {{kSat.addDays(7), 0}}, 1, 3, 1, true, {"1 01/06 0", "2 15/06 0", "3 22/06 0"}},
        {"another competition's exception", {{kSat.addDays(7), 2}}, 1, 3, 1, true, {"1 01/06 0", "2 08/06 0", "3 15/06 0"}},
        {"two in a row", {{kSat.addDays(7), 1}, {kSat.addDays(14), 0}}, 1, 3, 1, true,
         {"1 01/06 0", "2 22/06 0", "3 29/06 0"}},
        {"exceptions not used", {{kSat.addDays(7), 0}}, 1, 3, 1, false, {"1 01/06 0", "2 08/06 0", "3 15/06 0"}},
        {"every second week", {}, 1, 2, 2, true, {"1 01/06 0", "2 15/06 0"}},
        {"no rounds", {}, 3, 2, 1, true, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so rows left by the case before would move or add dates in
        // this one.
        exec("delete from EXDATE");
        exec("delete from COMPDATES");
        for (const auto &e : c.exceptions)
            exception(e.first, e.second);
        TRoundDateAutofill s;
        // Frequency is left at its default. The case with Every at 2 goes from 1 to 15 June, which
        // shows that the default is seven days and that Every multiplies it.
        s.FromRound = c.from;
        s.ToRound = c.to;
        s.StartDate = kSat;
        s.Every = c.every;
        s.SkipExceptionDates = c.skip;
        fixtures::FillRoundDates(conn(), 1, -1, s);
        EXPECT_EQ(dates(1, -1), c.expected);
    }
}

TEST_F(RoundDatesTest, TheDialogDecides)
{
    // Round r starts out on r January, so a round that was left alone is easy to tell from one
    // refilled in June.
    for (int r = 1; r <= 6; ++r)
        exec("insert into COMPDATES (COMPID, GROUPNO, ROUNDNO, ROUNDDATE) values (1, -1, ?, ?)", {r, QDate(2024, 1, r)});
    QList<TRoundDateAutofill> shown;
    bool ok = true;
    // Plays the user. It captures ok by reference, so changing the variable later turns the same
    // dialog from accepting into cancelling.
    ScopedAutofill dialog{[&](TRoundDateAutofill &s) {
        // The copy must be taken before ToRound is changed, as the checks below look at the
        // settings the dialog was offered.
        shown << s;
        // The call asks for round 5 only. Round 6 can get a June date only if the settings edited
        // here are the ones used.
        s.ToRound = 6;
        return ok;
    }};
    // From round 5: rounds 1 to 4 stay.
    EXPECT_TRUE(fixtures::AutofillRoundDates(conn(), 1, -1, 5, 5, kSat));
    // Stops the test here if the dialog was not shown once, since shown[0] below needs an entry.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].FromRound, 5);
    EXPECT_EQ(shown[0].StartDate, kSat);
    EXPECT_EQ(shown[0].Frequency, 7);
    EXPECT_EQ(shown[0].Every, 1);
    EXPECT_TRUE(shown[0].SkipExceptionDates);
    // Round 5 takes the start date and round 6 follows 7 x 1 days later. Their January rows are
    // replaced, not joined by a second row.
    EXPECT_EQ(dates(1, -1), (QStringList{"1 01/01 0", "2 02/01 0", "3 03/01 0", "4 04/01 0", "5 01/06 0", "6 08/06 0"}));
    // Cancelled: nothing changes.
    ok = false;
    EXPECT_FALSE(fixtures::AutofillRoundDates(conn(), 1, -1, 1, 6, kSat.addDays(1)));
    EXPECT_EQ(dates(1, -1).size(), 6);
    // No dialog yet: the user is told.
    ScopedAutofill none{RoundDateAutofillDialog()};
    EXPECT_FALSE(fixtures::AutofillRoundDates(conn(), 1, -1, 1, 6, kSat));
    // A count of one also shows that the accepted and the cancelled run raised no message.
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].text, "The Round Date Autofill window is not available yet.");
}

TEST_F(RoundDatesTest, FromTheFixture)
{
    // Group 0 gathers pools 1 and 2 but not group 1001, and gets one row per round and date with
    // the number of games. Round 1 has two games in pool 1 and one in pool 2 on 6 April, hence "1
    // 06/04 3". Round 2 is split over 13 and 14 April, one game each.
    const QDate d1(2024, 4, 6), d2(2024, 4, 13), d3(2024, 4, 14);
    // Two pools share round 1's date; round 2 is played over two days; a deleted match is left out.
    addFixtureMatch(1, 1, 1, 1, 2, {{"MATCH_DATE", d1}});
    addFixtureMatch(1, 1, 1, 3, 4, {{"MATCH_DATE", d1}});
    addFixtureMatch(1, 2, 1, 5, 6, {{"MATCH_DATE", d1}});
    addFixtureMatch(1, 1, 2, 1, 3, {{"MATCH_DATE", d2}});
    addFixtureMatch(1, 2, 2, 5, 7, {{"MATCH_DATE", d3}});
    // RECSTATUS -1 marks the match as deleted. If it were counted, 14 April would show two games.
    addFixtureMatch(1, 2, 2, 6, 8, {{"MATCH_DATE", d3}, {"RECSTATUS", -1}});
    addFixtureMatch(1, 1, 3, 2, 4);  // no date yet
    addFixtureMatch(1, 1001, 4, 1, 5, {{"MATCH_DATE", d3.addDays(7)}});
    // Same round and date in another competition: counting it would raise round 1 to four games.
    addFixtureMatch(2, -1, 1, 9, 10, {{"MATCH_DATE", d1}});
    // An old row for a round with no matches. It must go, because the rows of the group are
    // replaced as a whole.
    exec("insert into COMPDATES (COMPID, GROUPNO, ROUNDNO, ROUNDDATE) values (1, 0, 9, '2020-01-01')");

    ASSERT_TRUE(fixtures::CreateRoundDatesFromFixture(conn(), 1, 0));
    EXPECT_EQ(dates(1, 0), (QStringList{"1 06/04 3", "2 13/04 1", "2 14/04 1"}));
    ASSERT_TRUE(fixtures::CreateRoundDatesFromFixture(conn(), 1, 1001));
    EXPECT_EQ(dates(1, 1001), (QStringList{"4 21/04 1"}));
    // Filling group 1001 must leave the rows of group 0 in place.
    EXPECT_EQ(dates(1, 0).size(), 3);

    // Competition 1 has no matches in group -1; the one in competition 2 does not help.
    EXPECT_FALSE(fixtures::CreateRoundDatesFromFixture(conn(), 1, -1));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].text, "No games are available to create round dates from");
}

TEST_F(BookkeepingTest, RenumberingOrdersByGroupRoundDateAndTime)
{
    // The matches are added out of order on purpose. The match a has the earliest date and time
    // but is in group 2, so it comes last; e goes before c because 10:00 is before 15:00 on the
    // same day.
    const QDate d(2024, 4, 6);
    const int a = addFixtureMatch(1, 2, 1, 5, 6, {{"MATCH_DATE", d}, {"MATCH_TIME", QTime(9, 0)}});
    const int b = addFixtureMatch(1, 1, 2, 1, 3, {{"MATCH_DATE", d.addDays(7)}, {"MATCH_TIME", QTime(9, 0)}});
    const int c = addFixtureMatch(1, 1, 1, 1, 2, {{"MATCH_DATE", d}, {"MATCH_TIME", QTime(15, 0)}});
    const int e = addFixtureMatch(1, 1, 1, 3, 4, {{"MATCH_DATE", d}, {"MATCH_TIME", QTime(10, 0)}});
    const int deleted = addFixtureMatch(1, 1, 1, 7, 8, {{"MATCH_NUMBER", 42}, {"RECSTATUS", -1}});
    const int other = addFixtureMatch(2, -1, 1, 9, 10, {{"MATCH_NUMBER", 7}});
    ASSERT_TRUE(RenumberMatches(conn(), 1));
    // The deleted match keeps 42 and the other competition's match keeps 7, and neither uses up a
    // number in the run from 1 to 4.
    const struct
    {
        int match, number;
    } expected[] = {{e, 1}, {c, 2}, {b, 3}, {a, 4}, {deleted, 42}, {other, 7}};
    for (const auto &x : expected)
        EXPECT_EQ(scalar("select MATCH_NUMBER from MATCHES where MATCH_ID=?", {x.match}).toInt(), x.number) << x.match;
}

class RepairTest : public BookkeepingTest
{
protected:
    // Gives "side 1/side 2/REPLAY_OF", where an unset REPLAY_OF reads as 0. The match must exist,
    // as the row is read without a check for the end.
    QString teams(int match)
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select TEAM_1, TEAM_2, REPLAY_OF from MATCHES where MATCH_ID=?");
        q.setParam(0, match);
        q.open();
        return QString("%1/%2/%3").arg(q.asInt(0)).arg(q.asInt(1)).arg(q.asInt(2));
    }
};

// A negative team number is a bye. The swap moves it to side 2 and also stores it in REPLAY_OF, so
// -1/12 becomes 12/-1 with -1, and -2/5 becomes 5/-2 with -2. A bye already on side 2 is not
// touched.
TEST_F(RepairTest, ByeSwapGivesThePartsResult)
{
    const int bye = addFixtureMatch(1, -1, 1, -1, 12);
    const int away = addFixtureMatch(1, -1, 1, 12, -1);
    const int real = addFixtureMatch(1, -1, 1, 3, 4);
    const int otherComp = addFixtureMatch(2, -1, 1, -2, 5);
    EXPECT_EQ(SwapByeHomeTeams(conn(), 1), 1);
    EXPECT_EQ(teams(bye), "12/-1/-1");
    EXPECT_EQ(teams(away), "12/-1/0");
    EXPECT_EQ(teams(real), "3/4/0");
    EXPECT_EQ(teams(otherComp), "-2/5/0");
    // Competition -1 means all of them. Only the match in competition 2 is still left to swap, and
    // a further run finds nothing.
    EXPECT_EQ(SwapByeHomeTeams(conn(), -1), 1);
    EXPECT_EQ(teams(otherComp), "5/-2/-2");
    EXPECT_EQ(SwapByeHomeTeams(conn(), -1), 0);
}

TEST_F(RepairTest, ByeOfficialsAndVenues)
{
    const int bye = addFixtureMatch(1, -1, 1, 12, -1, {{"GROUND_ID", 3}, {"MATCH_TIME", QTime(14, 0)}});
    const int bye2 = addFixtureMatch(1, -1, 2, -1, 12, {{"MATCH_TIME", QTime(14, 0)}});
    const int clean = addFixtureMatch(1, -1, 3, -1, 12);
    const int real = addFixtureMatch(1, -1, 1, 3, 4, {{"GROUND_ID", 3}, {"MATCH_TIME", QTime(14, 0)}});
    for (int m : {bye, bye2, real})
        exec("insert into MATCHUMPIRES (MATCHID, UMPIRESTYLE, UMPIRENO, UMPIREID) values (?, 1, 1, 9)", {m});
    // Counts only byes that had something to clear: bye has a ground and a time, bye2 just a time.
    // The match named clean has neither and is not counted.
    EXPECT_EQ(ClearByeVenueTimes(conn(), 1), 2);
    EXPECT_EQ(DeleteByeMatchUmpires(conn(), 1), 2);
    EXPECT_EQ(scalar("select count(*) from MATCHES where MATCH_ID in (?, ?) and GROUND_ID is null and MATCH_TIME is null",
                     {bye, bye2})
                  .toInt(),
              2);
    EXPECT_EQ(scalar("select count(*) from MATCHES where MATCH_ID=? and GROUND_ID=3", {real}).toInt(), 1);
    // The umpire left belongs to the real match.
    EXPECT_EQ(scalar("select count(*) from MATCHUMPIRES").toInt(), 1);
    EXPECT_EQ(ClearByeVenueTimes(conn(), -1), 0);
    Q_UNUSED(clean);
}

TEST_F(RepairTest, HomeVenues)
{
    // Team 1 has a ground and a preferred start, team 2 only a ground, team 3 neither; the cases
    // below depend on these differences.
    exec("insert into TEAMS (TEAM_ID, NAME, GROUND_ID, START_PREF) values (1, 'Home', 7, '10:00')");
    exec("insert into TEAMS (TEAM_ID, NAME, GROUND_ID) values (2, 'Away', 8)");
    exec("insert into TEAMS (TEAM_ID, NAME) values (3, 'Homeless')");
    const int noVenue = addFixtureMatch(1, -1, 1, 1, 2);
    const int otherVenue = addFixtureMatch(1, -1, 2, 1, 2, {{"GROUND_ID", 9}, {"MATCH_TIME", QTime(14, 0)}});
    const int right = addFixtureMatch(1, -1, 3, 1, 2, {{"GROUND_ID", 7}, {"MATCH_TIME", QTime(14, 0)}});
    const int played = addFixtureMatch(1, -1, 4, 1, 2, {{"PLAYED", "T"}});
    const int homeless = addFixtureMatch(1, -1, 5, 3, 2, {{"GROUND_ID", 9}});
    const int bye = addFixtureMatch(1, -1, 6, 1, -1);
    const int awayHome = addFixtureMatch(1, -1, 7, 2, 1, {{"MATCH_TIME", QTime(14, 0)}});

    // The three are noVenue, otherVenue and awayHome. The match named right keeps 14:00 although
    // team 1 prefers 10:00, because the time is only set along with a changed venue.
    EXPECT_EQ(ApplyHomeVenues(conn(), 1, true, true), 3);
    auto venue = [&](int m) {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, "select GROUND_ID, MATCH_TIME from MATCHES where MATCH_ID=?");
        q.setParam(0, m);
        q.open();
        return QString("%1 %2").arg(q.isNull(0) ? QString("-") : q.asString(0),
                                    q.isNull(1) ? QString("-") : q.asTime(1).toString("hh:mm"));
    };
    EXPECT_EQ(venue(noVenue), "7 10:00");
    EXPECT_EQ(venue(otherVenue), "7 10:00");
    EXPECT_EQ(venue(right), "7 14:00");   // its venue already right: left alone
    EXPECT_EQ(venue(played), "- -");      // unplayed only
    EXPECT_EQ(venue(homeless), "9 -");    // the home side has no venue
    EXPECT_EQ(venue(bye), "- -");
    EXPECT_EQ(venue(awayHome), "8 14:00");  // side 2 has no preferred time

    // With both flags false, played matches are included and start times stay as they are. Only
    // the played match still lacks its home venue, so the count is one.
    EXPECT_EQ(ApplyHomeVenues(conn(), -1, false, false), 1);
    EXPECT_EQ(venue(played), "7 -");
}

TEST_F(RepairTest, RepairFormNeedsTheEditRight)
{
    QList<int> opened;
    ScopedFixtureRepair form{[&](int compId) { opened << compId; }};
    UserRights().Clear();
    // The right is checked before the form opens: the refused call leaves no entry in opened.
    EXPECT_THROW(OpenFixtureRepair(3), EPYCException);
    UserRights().LoadFromLevelStr(QString(50, 'T'));
    OpenFixtureRepair(3);
    OpenFixtureRepair(-1);
    EXPECT_EQ(opened, (QList<int>{3, -1}));
    // The rights are still loaded here, so the call gets as far as the missing window and shows a
    // message instead of throwing.
    ScopedFixtureRepair none{FixtureRepairDialog()};
    OpenFixtureRepair(3);
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].text, "The Repair Fixture window is not available yet.");
    // The rights outlive this test, so they are cleared for the tests that follow.
    UserRights().Clear();
}

// Blank lines between text stay. The first line is kept even when it is blank, with its spaces, so
// "   \n \n" gives three spaces.
TEST(TrimTrailingBlankLines, RemovesOnlyTrailingBlankLines)
{
    EXPECT_EQ(TrimTrailingBlankLines("a\nb\n  \n\n"), "a\nb");
    EXPECT_EQ(TrimTrailingBlankLines("a\n\nb"), "a\n\nb");
    EXPECT_EQ(TrimTrailingBlankLines("   \n \n"), "   ");
    EXPECT_EQ(TrimTrailingBlankLines(""), "");
}

} // namespace
} // namespace pennant::testing
