// The clash scan as the clash window runs it, the list of pairs and the check
// of a new slot.
#include "ClashFixture.h"

#include <results/ClashResolution.h>

namespace pennant::testing {
namespace {

using namespace results;

// One line per clashing pair, a match lying inside another included.
TEST_F(ClashTest, ScanListsEveryOverlappingPair)
{
    EXPECT_EQ(ScanClashes(conn(), false, QDate()), 3);
    EXPECT_EQ(storedPairs(), (QStringList{"9001-9002", "9003-9004", "9006-9007"}));
    // A pair's text carries the earlier of its two starts: 9001 begins at 10:00 and 9002 at 11:00,
    // so the line reads 10:00.
    const QList<TClashPair> pairs = ReadClashes(conn());
    ASSERT_EQ(pairs.size(), 3);
    EXPECT_EQ(pairs[0].text(), "13/04/2024 10:00 OV");
    EXPECT_EQ(pairs[0].idText(), "9001,9002");
    EXPECT_EQ(pairs[1].text(), "13/04/2024 13:00 OV");
    EXPECT_EQ(pairs[1].idText(), "9003,9004");
    EXPECT_EQ(pairs[2].text(), "20/04/2024 10:00 OV");
}

TEST_F(ClashTest, ScanStartsAtItsDateAndRefillsTheTable)
{
    // A leftover row that belongs to no match. Since no case expects "1-2", a scan has to empty
    // the table before it fills it.
    exec("insert into CLASHES (MATCHID1, MATCHID2) values (1, 2)");
    struct Case
    {
        QDate start;
        QStringList pairs;
    };
    // The start day itself is included: from Day the pairs of 13 April count, from the day after
    // only 9006-9007 on 20 April is left, and eight days on nothing. A null date means no lower
    // limit. The order goes from few pairs to many and back, so rows kept from an earlier scan
    // would show up.
    const Case cases[] = {
        {Day.addDays(1), {"9006-9007"}},
        {Day, {"9001-9002", "9003-9004", "9006-9007"}},
        {Day.addDays(8), {}},
        {QDate(), {"9001-9002", "9003-9004", "9006-9007"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.toString().toStdString());
        EXPECT_EQ(ScanClashes(conn(), false, c.start), c.pairs.size());
        EXPECT_EQ(storedPairs(), c.pairs);
    }
}

// A new slot for 9002 (90 minutes) counted against every other current match.
TEST_F(ClashTest, NewSlotIsFreeOnlyWithoutOverlap)
{
    struct Case
    {
        const char *what;
        int ground;
        QDate date;
        QTime start;
        int clashes;
    };
    // Slots that only touch do not clash: from 11:30 the 90 minutes end at 13:00, exactly between
    // the end of 9001 and the start of 9003. From 13:30 they end at 15:00 and meet both 9003 and
    // 9004, which counts as 2.
    const Case cases[] = {
        {"as it is", Oval, Day, {11, 0}, 1},
        {"after 9001 ends", Oval, Day, {11, 30}, 0},
        {"into 9003", Oval, Day, {12, 0}, 1},
        {"across 9003 and 9004", Oval, Day, {13, 30}, 2},
        {"after 9003", Oval, Day, {16, 0}, 0},
        {"another venue", Park, Day, {12, 0}, 0},
        {"onto 9005", Park, Day, {9, 0}, 1},
        {"another day", Oval, Day.addDays(1), {11, 0}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The match being moved is left out of the count. In its present slot 9002 meets only
        // 9001, so the result is 1 and not 2.
        EXPECT_EQ(CountSlotClashes(conn(), false, 9002, c.ground, c.date, c.start, 90), c.clashes);
    }
    // Wholly inside 9003 (13:00-16:00) and clear of 9004 (14:00-15:00); and 9003 around it.
    EXPECT_EQ(CountSlotClashes(conn(), false, 9002, Oval, Day, QTime(13, 5), 45), 1);
    // Both matches are counted in the slots they already hold, so containment is found from either
    // side: 9004 within 9003, then 9003 around 9004.
    EXPECT_EQ(CountSlotClashes(conn(), false, 9004, Oval, Day, QTime(14, 0), 60), 1);
    EXPECT_EQ(CountSlotClashes(conn(), false, 9003, Oval, Day, QTime(13, 0), 180), 1);
    // A deleted match frees its slot.
    exec("update MATCHES set RECSTATUS=-1 where MATCH_ID=9001");
    // With 9001 gone, 11:00 to 12:30 is clear, because 9003 begins only at 13:00.
    EXPECT_EQ(CountSlotClashes(conn(), false, 9002, Oval, Day, QTime(11, 0), 90), 0);
}

// In special mode a competition whose venue level is null or 0 gives a negative result instead of
// a count, so a caller that tests for zero never takes the slot as free. The same empty slot gives
// 0 in normal mode.
TEST_F(ClashTest, SpecialModeWithoutVenueLevelNeverFrees)
{
    for (const QVariant &level : {QVariant(), QVariant(0)}) {
        exec("update COMP set VENUELEVEL=? where COMP_ID=?", {level, League});
        for (const QTime &start : {QTime(11, 0), QTime(18, 0)})
            EXPECT_LT(CountSlotClashes(conn(), true, 9002, Park, Day.addDays(30), start, 90), 0);
        EXPECT_EQ(CountSlotClashes(conn(), false, 9002, Park, Day.addDays(30), QTime(18, 0), 90), 0);
    }
    // With a level, split venues count by their sub-venues.
    const int half = 421;
    exec("update COMP set VENUELEVEL=? where COMP_ID=?", {half, League});
    // NUMBER is how many matches the split venue holds at once. With 2, an overlap of two matches
    // is no longer a clash.
    exec("insert into GROUNDSPLIT (GROUNDID, SUBVENUELEVEL, NUMBER) values (?, ?, 2)", {Oval, half});
    EXPECT_EQ(CountSlotClashes(conn(), true, 9002, Oval, Day, QTime(18, 0), 90), 0);
    EXPECT_EQ(ScanClashes(conn(), true, QDate()), 0);  // two at a time fit the two halves
}

TEST_F(ClashTest, TextsOfTheWindow)
{
    EXPECT_EQ(ClashCaption(QDate()), "Clash Resolution (Showing all Clashes)");
    EXPECT_EQ(ClashCaption(QDate(2024, 4, 13)), "Clash Resolution (Showing clases from 13/04/2024)");
    // The header takes a zero-based position, so 1 reads as "Game 2".
    EXPECT_EQ(ClashGameHeader(1, 9002), "Game 2 - Game #9002");
    TClashGame game{9002, "Senior League", "Side 903", "Side 904", "Oval", 1, QTime(14, 0), QTime(15, 30)};
    EXPECT_EQ(ClashGameText(game), "<B>Competition : </B>Senior League\n<B>Game : </B>Side 903 vs Side 904\n"
                                   "<B>Venue : </B>Oval\n<B>Round : </B>1\n<B>Time : </B>2:00pm to 3:30pm");
    // The name contains the same mark that the labels use. The HTML must escape it in the name,
    // yet still turn the labels' own marks into tags and the line breaks into <br>.
    game.team1 = "A & <B>";
    EXPECT_TRUE(ClashGameHtml(ClashGameText(game)).contains("A &amp; &lt;B&gt; vs"));
    EXPECT_TRUE(ClashGameHtml(ClashGameText(game)).startsWith("<b>Competition : </b>Senior League<br>"));
}

TEST_F(ClashTest, VenueAvailabilityListsTheDayByTime)
{
    // A deleted match at the venue that day is not listed.
    addMatch(9008, League, 1, -1, 903, 902);
    // From 9:00 it would head the list, ahead of 9001 at 10:00, if deleted matches were not left
    // out.
    place(9008, Oval, {9, 0}, {10, 0});
    exec("update MATCHES set RECSTATUS=-1 where MATCH_ID=9008");
    for (bool special : {false, true}) {
        SCOPED_TRACE(special);
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, VenueAvailabilitySql(special, "EN"));
        q.setParam("GID", Oval);
        q.setParam("MDate", Day);
        QStringList got;
        for (q.open(); !q.eof(); q.next())
            got << q.asString("MATCH_ID") + " " + q.asString("TEAM1NAME") + " v " + q.asString("TEAM2NAME");
        EXPECT_EQ(got, (QStringList{"9001 Side 901 v Side 902", "9002 Side 903 v Side 904",
                                    "9003 Side 901 v Side 903", "9004 Side 902 v Side 904"}));
        // Both modes list the same matches; VENUETYPE is a column of the special query only, and
        // fieldIndex is negative for a column that is not there.
        EXPECT_EQ(q.fieldIndex("VENUETYPE") >= 0, special);
    }
    // The language column only from the known languages.
    EXPECT_TRUE(VenueAvailabilitySql(true, "FR").contains("c2.name_FR"));
    // The language becomes part of a column name, which cannot be bound as a parameter, so text
    // outside the known languages must not reach the statement at all.
    EXPECT_FALSE(VenueAvailabilitySql(true, "X,1) from rdb$database--").contains("rdb$"));
}

} // namespace
} // namespace pennant::testing
