// Votes of a match: the allocation check, the count typed in, and the rows.
#include "PickerFixture.h"

#include <core/EPYCException.h>
#include <results/VoteEntry.h>

namespace pennant::testing {
namespace {

using namespace results;

// Two separate checks: the number of sets given against the system's count, and the values against
// its method. When both fail, the count warning comes first.
TEST(VoteAllocation, WarningsAgainstTheVotingSystem)
{
    TVoteSystem threeTwoOne{true, 1, "3-2-1", 3, {3, 2, 1}};
    TVoteSystem countOnly{true, 2, "Three players", 3, {}};
    // A count of 0 turns off both checks, although this system does list values.
    TVoteSystem noCheck{true, 3, "Open", 0, {3, 2, 1}};
    // The value 60 makes the match fail even when exactly 60 and 1 are given, as the case below
    // does.
    TVoteSystem wide{true, 4, "Wide", 2, {60, 1}};
    const QString count = "You have to allocate 3 sets of votes but you have allocated %1. Do you wish to save this "
                          "information?";
    const QString values = "You have not allocated the votes correctly. This competition uses voting system %1. Do "
                           "you wish to save the votes anyway?";
    struct Case
    {
        const char *what;
        TVoteSystem system;
        QList<int> given;
        QStringList warnings;
    } cases[] = {
        {"3,2,1 fits", threeTwoOne, {1, 3, 2}, {}},
        {"3,3,1: the count fits, the values do not", threeTwoOne, {3, 3, 1}, {values.arg("3-2-1")}},
        {"two players", threeTwoOne, {3, 2}, {count.arg(2), values.arg("3-2-1")}},
        {"count only", countOnly, {5, 5}, {count.arg(2)}},
        {"count only fits", countOnly, {5, 5, 9}, {}},
        {"no check", noCheck, {7}, {}},
        {"no system", TVoteSystem{}, {7}, {}},
        {"values above 50 never fit", wide, {60, 1}, {values.arg("Wide")}},
        {"a value of 0 never fits", TVoteSystem{true, 5, "Zero", 1, {0}}, {0}, {values.arg("Zero")}},
    };
    // Order is no matter: 1,3,2 fits 3-2-1. For 3,3,1 the count of three is right, but the 2 is
    // missing, so only the values warning comes.
    for (const Case &c : cases)
        EXPECT_EQ(VoteAllocationWarnings(c.system, c.given), c.warnings) << c.what;
}

TEST(VoteAllocation, CountsTypedIn)
{
    struct Case
    {
        const char *text;
        bool ok;
        int votes;
    } cases[] = {{"3", true, 3}, {" 12 ", true, 12}, {"x", false, 0}, {"0", false, 0},
                 {"-2", false, 0}, {"1.5", false, 0}, {"", false, 0}};
    for (const Case &c : cases) {
        int v = 0;
        EXPECT_EQ(ParseVoteCount(c.text, v), c.ok) << c.text;
        // The number is compared only after a success; what a refused text leaves in v is not laid
        // down here.
        if (c.ok) {
            EXPECT_EQ(v, c.votes) << c.text;
        }
    }
    // Both kinds of line ending are read, the blank line is skipped and the order of the lines is
    // kept.
    EXPECT_EQ(VoteMethodValues("3\r\n2\r\n\r\n1\n"), (QList<int>{3, 2, 1}));
}

// Sets up one system for ordinary votes and one for sponsor votes on the same competition, and a
// player to vote for. The number 901 is used twice: as a voting system id here and as the team id
// in the GiveVotes calls.
class Votes : public PickerTest
{
protected:
    Votes()
    {
        // The method holds one value per line; ascii_char supplies the line breaks that an SQL
        // literal has no escape for.
        exec("insert into VOTESYS (ID, NAME, NUMBER_OF_VOTES, METHOD) values (901, '3-2-1', 3, '3' || ascii_char(13) ||"
             " ascii_char(10) || '2' || ascii_char(13) || ascii_char(10) || '1')");
        exec("insert into VOTESYS (ID, NAME, NUMBER_OF_VOTES, METHOD) values (902, 'Sponsor', 1, '5')");
        exec("update COMP set VOTING_SYSTEM_ID=901, SPONSOR_VOTE_SYSTEM_ID=902 where COMP_ID=?", {League});
        exec("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME, RECSTATUS) values (77, 'Ann', 'Lee', 1)");
    }
};

TEST_F(Votes, SystemsAndRowsByKind)
{
    db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
    const TVoteSystem ordinary = LoadVoteSystem(tr, League, VoteKind::Ordinary);
    EXPECT_EQ(ordinary.name, "3-2-1");
    EXPECT_EQ(ordinary.method, (QList<int>{3, 2, 1}));
    EXPECT_EQ(LoadVoteSystem(tr, League, VoteKind::Sponsor).name, "Sponsor");
    // The read transaction ends before the calls below, which are given the connection and not
    // this transaction.
    tr.rollback();

    GiveVotes(conn(), VoteKind::Ordinary, 9001, 77, 901, 3);
    GiveVotes(conn(), VoteKind::Sponsor, 9001, 77, 901, 5);   // both kinds for one player
    // The competition, 90, is not among the arguments, so GiveVotes has to find it itself.
    EXPECT_EQ(rows("select MATCH_ID, PLAYER_ID, VOTES, COMP_ID, TEAM_ID from VOTES"), QStringList{"9001|77|3|90|901"});
    EXPECT_EQ(rows("select MATCH_ID, PLAYER_ID, VOTES, COMP_ID, TEAM_ID from SPONVOTE"),
              QStringList{"9001|77|5|90|901"});

    // Caught by hand because the message matters too. The limit of one row per player and match
    // holds within a kind: the sponsor votes above went in beside the ordinary ones.
    try {
        GiveVotes(conn(), VoteKind::Ordinary, 9001, 77, 901, 1);
        ADD_FAILURE() << "a second row was accepted";
    } catch (const EPYCException &e) {
        EXPECT_EQ(e.message(), "This player already has votes in this match.");
    }
    TakeVotes(conn(), VoteKind::Ordinary, 9001, 77);
    EXPECT_EQ(count("select count(*) from VOTES"), 0);
    // Taking the ordinary votes must leave the sponsor row of the same player and match.
    EXPECT_EQ(count("select count(*) from SPONVOTE"), 1);
}

TEST_F(Votes, WithoutTheRightsNothingIsWritten)
{
    // Written while the rights are still complete, so that there is a row for the refused deletion
    // to leave behind.
    GiveVotes(conn(), VoteKind::Ordinary, 9001, 77, 901, 3);
    QString levels(50, QLatin1Char('T'));
    // RightPosition counts from 1 and the string from 0, hence the minus one.
    levels[RightPosition(wkAdd) - 1] = 'F';
    UserRights().LoadFromLevelStr(levels);
    EXPECT_THROW(GiveVotes(conn(), VoteKind::Sponsor, 9001, 77, 901, 3), EPYCException);
    // Built anew so that adding is allowed again and the refusal below can come from the delete
    // right alone.
    levels = QString(50, QLatin1Char('T'));
    levels[RightPosition(wkDelete) - 1] = 'F';
    UserRights().LoadFromLevelStr(levels);
    EXPECT_THROW(TakeVotes(conn(), VoteKind::Ordinary, 9001, 77), EPYCException);
    EXPECT_EQ(count("select count(*) from VOTES"), 1);
    EXPECT_EQ(count("select count(*) from SPONVOTE"), 0);
}

} // namespace
} // namespace pennant::testing
