// The status flags and ladder points of matches, written as one action.
#include "PickerFixture.h"

#include <core/EPYCException.h>
#include <results/MatchStatus.h>

namespace pennant::testing {
namespace {

using namespace results;

class MatchStatusTest : public PickerTest
{
protected:
    // Reads the stored text of a flag instead of going through ReadMatchStatus, so a test can tell
    // 'F' from an empty column. The column name comes from the enum because a name cannot be bound
    // as a parameter.
    QString flag(int match, MatchStatusFlag f)
    {
        const QVariant v = scalar("select " + MatchStatusColumn(f) + " from MATCHES where MATCH_ID=?", {match});
        return v.isValid() ? v.toString() : QStringLiteral("<null>");
    }
    // Gives both sides' points as one text such as "4|0". Missing points come out as -1, so they
    // are not mistaken for a stored 0, and a match that does not exist gives an empty text.
    QString points(int match)
    {
        return rows("select coalesce(TEAM_1_LADDER_PTS, -1), coalesce(TEAM_2_LADDER_PTS, -1) from MATCHES"
                    " where MATCH_ID=?",
                    {match})
            .value(0);
    }
};

TEST_F(MatchStatusTest, EachFlagOfOneMatchIsWrittenAlone)
{
    struct Case
    {
        MatchStatusFlag flag;
        bool value;
        const char *stored;
    };
    // Each value is the opposite of what the reset in the loop writes: the two include flags start
    // as 'T' and go to 'F', the other four go from 'F' to 'T'.
    const Case cases[] = {
        {MatchStatusFlag::IncludeInLadder, false, "F"},  {MatchStatusFlag::IncludePlayerStats, false, "F"},
        {MatchStatusFlag::Locked, true, "T"},            {MatchStatusFlag::LadderPtsLocked, true, "T"},
        {MatchStatusFlag::PlaytraceUpload, true, "T"},   {MatchStatusFlag::TallyboardUpload, true, "T"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(MatchStatusColumn(c.flag).toStdString());
        // Resetting both matches in each pass keeps the flag changed by the previous case from
        // leaking into this one.
        exec("update MATCHES set INCLUDE_IN_STATS='T', INCLUDE_PLAYER_STATS='T', LOCKED='F', LADDER_PTS_LOCKED='F',"
             " UPLOADTOPTX='F', UPLOADTOTYX='F' where MATCH_ID in (9001, 9002)");
        const TMatchStatus before = ReadMatchStatus(conn(), 9001);
        TMatchStatusChange change;
        // Only this entry is set. Entries left unset mean "do not write", which the loop over all
        // flags below checks.
        change.flags[size_t(c.flag)] = c.value;
        UpdateMatchStatus(conn(), {9001}, change);
        const TMatchStatus after = ReadMatchStatus(conn(), 9001);
        for (int i = 0; i < MatchStatusFlagCount; ++i)
            EXPECT_EQ(after.flags[size_t(i)], MatchStatusFlag(i) == c.flag ? c.value : before.flags[size_t(i)]) << i;
        EXPECT_EQ(flag(9001, c.flag), c.stored);
        EXPECT_EQ(ReadMatchStatus(conn(), 9002).flags, before.flags) << "another match is untouched";
    }
}

TEST_F(MatchStatusTest, ReadingTakesTrueTextsAndMissingPoints)
{
    // 'Y' has to read as true just like 'T', while a null flag reads as false and null points read
    // as 0.
    exec("update MATCHES set INCLUDE_IN_STATS='Y', INCLUDE_PLAYER_STATS=NULL, LOCKED='T', TEAM_1_LADDER_PTS=2.5,"
         " TEAM_2_LADDER_PTS=NULL where MATCH_ID=9001");
    const TMatchStatus s = ReadMatchStatus(conn(), 9001);
    EXPECT_TRUE(s.flags[size_t(MatchStatusFlag::IncludeInLadder)]);
    EXPECT_FALSE(s.flags[size_t(MatchStatusFlag::IncludePlayerStats)]);
    EXPECT_TRUE(s.flags[size_t(MatchStatusFlag::Locked)]);
    EXPECT_DOUBLE_EQ(s.team1Points, 2.5);
    EXPECT_DOUBLE_EQ(s.team2Points, 0);
    EXPECT_EQ(LadderPointsText(s.team1Points), "2.5");
    // Whole numbers are shown without a decimal part.
    EXPECT_EQ(LadderPointsText(4), "4");
    EXPECT_EQ(LadderPointsText(0), "0");
}

// The several-matches update reaches a match whose flag is empty.
TEST_F(MatchStatusTest, SeveralMatchesAlsoSetEmptyFlags)
{
    exec("update MATCHES set LOCKED=NULL where MATCH_ID=9002");
    exec("update MATCHES set LOCKED='F' where MATCH_ID in (9001, 9003)");
    exec("update MATCHES set LOCKED='T' where MATCH_ID=9004");
    TMatchStatusChange change;
    change.flags[size_t(MatchStatusFlag::Locked)] = true;
    // The update must not filter with a plain comparison on the old value: in SQL a comparison
    // with null is not true, so match 9002 would be skipped.
    UpdateMatchStatus(conn(), {9001, 9002, 9003}, change);
    EXPECT_EQ(flag(9001, MatchStatusFlag::Locked), "T");
    EXPECT_EQ(flag(9002, MatchStatusFlag::Locked), "T");
    EXPECT_EQ(flag(9003, MatchStatusFlag::Locked), "T");

    change.flags[size_t(MatchStatusFlag::Locked)] = false;
    // The same change object is used again with the opposite value. Match 9001 is not in this list
    // and so keeps its 'T'.
    UpdateMatchStatus(conn(), {9002, 9004}, change);
    EXPECT_EQ(flag(9002, MatchStatusFlag::Locked), "F");
    EXPECT_EQ(flag(9004, MatchStatusFlag::Locked), "F");
    EXPECT_EQ(flag(9001, MatchStatusFlag::Locked), "T");
}

TEST_F(MatchStatusTest, PointsAreReadBeforeAnythingIsWritten)
{
    exec("update MATCHES set INCLUDE_IN_STATS='T', LOCKED='F', TEAM_1_LADDER_PTS=4, TEAM_2_LADDER_PTS=0"
         " where MATCH_ID=9001");
    struct Case
    {
        const char *team1, *team2;
        const char *error; // empty: accepted
        const char *points;
    };
    // The bad text stands once in the first field and once in the second, where the valid 3 beside
    // it must not be stored either. An empty text is refused as well, so its message starts with a
    // space. The accepted case comes last because it changes the values that the refused ones
    // expect to find.
    const Case cases[] = {
        {"1x", "2", "1x is not a valid number", "4|0"},
        {"3", "2..5", "2..5 is not a valid number", "4|0"},
        {"", "1", " is not a valid number", "4|0"},
        {"3.5", "0.5", "", "3.5|0.5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.team1 + std::string("/") + c.team2);
        TMatchStatusChange change;
        change.flags[size_t(MatchStatusFlag::IncludeInLadder)] = false;
        change.flags[size_t(MatchStatusFlag::Locked)] = true;
        change.team1Points = c.team1;
        change.team2Points = c.team2;
        if (*c.error) {
            try {
                UpdateMatchStatus(conn(), {9001}, change);
                // Reached only if no exception was thrown.
                ADD_FAILURE() << "accepted";
            } catch (const EPYCException &e) {
                EXPECT_EQ(e.message(), c.error);
            }
            // Both flags were part of the refused change, so finding their old values shows that
            // the points are parsed before the first write.
            EXPECT_EQ(flag(9001, MatchStatusFlag::IncludeInLadder), "T");
            EXPECT_EQ(flag(9001, MatchStatusFlag::Locked), "F");
        } else {
            UpdateMatchStatus(conn(), {9001}, change);
            EXPECT_EQ(flag(9001, MatchStatusFlag::IncludeInLadder), "F");
            EXPECT_EQ(flag(9001, MatchStatusFlag::Locked), "T");
        }
        EXPECT_EQ(points(9001), c.points);
    }
}

TEST_F(MatchStatusTest, ADatabaseFailureKeepsEveryFlag)
{
    // A trigger of our own refuses the points write, after the flags went out.
    exec("create exception E_TEST_REFUSED 'refused'");
    // The trigger names the exception, which therefore has to be created first. "is distinct from"
    // also sees a change from or to null, while updates that leave the first team's points alone
    // pass.
    exec("create trigger TEST_REFUSE for MATCHES before update as begin"
         " if (new.TEAM_1_LADDER_PTS is distinct from old.TEAM_1_LADDER_PTS) then exception E_TEST_REFUSED; end");
    exec("update MATCHES set LOCKED='F' where MATCH_ID=9001");
    TMatchStatusChange change;
    change.flags[size_t(MatchStatusFlag::Locked)] = true;
    change.team1Points = QStringLiteral("7");
    // Any exception type will do; what counts is that the flag written before the refusal is
    // rolled back.
    EXPECT_ANY_THROW(UpdateMatchStatus(conn(), {9001}, change));
    EXPECT_EQ(flag(9001, MatchStatusFlag::Locked), "F");
}

} // namespace
} // namespace pennant::testing
