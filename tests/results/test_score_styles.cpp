// Scores, choices and points by sport and score style.
#include <results/ScoreStyles.h>

#include <gtest/gtest.h>

using namespace pennant::results;

// Checks the scoring rules, mostly as tables of cases: a row holds the inputs and the expected
// outcome, and a loop puts it through the function under test. The rules build on each other, from
// typed text to a whole number, from scores to a choice of winner, from sets to a game, from games
// to a match, and at the end to the winner's id. The tests share no state and open no database, so
// a changed rule shows up only in its own rows.
TEST(ScoreStyles, FootballAndGaelicScores)
{
    EXPECT_EQ(FootballScoreText(10, 12, 0, false, 9).total, 72);
    EXPECT_EQ(FootballScoreText(10, 12, 2, false, 9).total, 72);  // super goals not in use
    // A goal counts 6, so 10 goals and 12 points make 72. The two super goals add 2 * 9 only when
    // the flag is set, which gives 90.
    EXPECT_EQ(FootballScoreText(10, 12, 2, true, 9).total, 90);
    // A goal counts 3 here: 2 * 3 + 11 = 17.
    EXPECT_EQ(GaelicScore(2, 11), 17);
    EXPECT_EQ(GaelicScore(0, 0), 0);
}

// A thousands separator is read through, so "1,200" beats "999", and text that is no number counts
// as 0, which ties "x" with "0". A blank on either side, spaces included, gives no choice at all,
// which is not the same as a draw.
TEST(ScoreStyles, ChoiceFromTypedScores)
{
    struct Case
    {
        const char *a, *b;
        std::optional<MatchChoice> choice;
    } cases[] = {
        {"3", "1", MatchChoice::Team1}, {"1", "3", MatchChoice::Team2}, {"2", "2", MatchChoice::Draw},
        {"1,200", "999", MatchChoice::Team1}, {"x", "0", MatchChoice::Draw}, {"", "2", std::nullopt},
        {"2", " ", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ChoiceFromScoreTexts(c.a, c.b), c.choice) << c.a << " - " << c.b;
}

// The first two sets make up the score; the third is a tie break that stays out of it. In the
// first row 21 + 17 and 18 + 20 both give 38, the sets stand 1-1, and the tie break of 7-4 makes
// it Team1. A tied set is worth half a point to each side and is won by neither, so 12-12 twice
// gives 1 point each with 0 sets won.
TEST(ScoreStyles, BowlsSetResult)
{
    struct Case
    {
        int s1[3], s2[3];
        bool written;
        double p1, p2;
        int w1, w2, score1, score2;
        MatchChoice choice;
    } cases[] = {
        {{21, 17, 7}, {18, 20, 4}, true, 1, 1, 1, 1, 38, 38, MatchChoice::Team1},
        {{20, 0, 0}, {20, 0, 0}, true, 1, 1, 0, 0, 20, 20, MatchChoice::Draw},  // set 2 empty, no set 3
        {{20, 0, 9}, {20, 0, 2}, true, 1, 1, 0, 0, 20, 20, MatchChoice::Draw},  // set 3 not read
        {{0, 0, 0}, {0, 0, 0}, false, 0, 0, 0, 0, 0, 0, MatchChoice::Draw},     // nothing written
        {{21, 21, 0}, {10, 5, 0}, true, 2, 0, 2, 0, 42, 15, MatchChoice::Team1},
        {{10, 9, 3}, {21, 8, 9}, true, 1, 1, 1, 1, 19, 29, MatchChoice::Team2},
        // A set lost 0-12 was played: the tie break decides.
        {{10, 0, 3}, {5, 12, 2}, true, 1, 1, 1, 1, 10, 17, MatchChoice::Team1},
        {{0, 10, 3}, {12, 5, 2}, true, 1, 1, 1, 1, 10, 17, MatchChoice::Team1},
        // Equal set points, the tie break decides (and the sets show it).
        {{12, 12, 4}, {12, 12, 6}, true, 1, 1, 0, 0, 24, 24, MatchChoice::Team2},
    };
    for (const Case &c : cases) {
        const TBowlsSetResult r = CalcBowlsSetResult(c.s1, c.s2);
        SCOPED_TRACE(::testing::Message() << c.s1[0] << "-" << c.s2[0] << ", " << c.s1[1] << "-" << c.s2[1]);
        EXPECT_EQ(r.written, c.written);
        EXPECT_EQ(r.choice, c.choice);
        // With nothing written only the choice is checked, which must be a draw; the zeros in that
        // row are not compared.
        if (!c.written)
            continue;
        EXPECT_DOUBLE_EQ(r.points[0], c.p1);
        EXPECT_DOUBLE_EQ(r.points[1], c.p2);
        EXPECT_EQ(r.setsWon[0], c.w1);
        EXPECT_EQ(r.setsWon[1], c.w2);
        EXPECT_EQ(r.score[0], c.score1);
        EXPECT_EQ(r.score[1], c.score2);
        // Set for a draw as well as for a win.
        EXPECT_TRUE(r.winnerSet);
        // The sets with the tie break say who won.
        EXPECT_EQ(r.sets[0] > r.sets[1] ? MatchChoice::Team1 : r.sets[0] < r.sets[1] ? MatchChoice::Team2
                                                                                    : MatchChoice::Draw,
                  c.choice);
    }
}

// Each side's texts stand in the order set 1, set 2, tie break. A tie break is accepted only when
// the two sets leave the sides level, and then from both of them: "5" against a blank is refused.
// A knockout needs a winner, so at 1-1 it demands a tie break that is not itself tied, while a
// round robin accepts both.
TEST(ScoreStyles, ValidateBowlsSets)
{
    struct Case
    {
        QString t[2][3];
        bool knockout;
        const char *reason;  // empty: valid
    } cases[] = {
        {{{"", "", ""}, {"", "", ""}}, true, ""},
        {{{"21", "", ""}, {"18", "20", ""}}, false, "Set 1 or Set 2 information is not complete"},
        {{{"21", "21", "5"}, {"18", "10", "3"}}, false, "Tie Breaker score is present when one team appears"},
        {{{"21", "20", "5"}, {"18", "20", ""}}, false, "Tie Breaker score is present when one team appears"},
        {{{"21", "17", ""}, {"18", "20", ""}}, true, "Tie Breaker score is not completed"},
        {{{"21", "17", ""}, {"18", "20", ""}}, false, ""},                 // round robin: 1-1 accepted
        {{{"20", "20", "4"}, {"20", "20", "4"}}, true, "The tiebreaker score may not be tied"},
        {{{"20", "20", "4"}, {"20", "20", "4"}}, false, ""},
        {{{"21", "17", "7"}, {"18", "20", "4"}}, true, ""},
        {{{"21", "21", ""}, {"18", "10", ""}}, true, ""},
    };
    const QString sides[2] = {"Home", "Away"};
    for (const Case &c : cases) {
        // The texts go in as QVariant strings, so an empty string has to count as not entered,
        // just like a null.
        QVariant values[2][3];
        for (int s = 0; s < 2; ++s)
            for (int k = 0; k < 3; ++k)
                values[s][k] = c.t[s][k];
        QString reason;
        const bool valid = ValidateBowlsSets(ReadBowlsSetScores(values, sides), c.knockout, reason);
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(valid, QString(c.reason).isEmpty());
        // The expected words are only the start of the reason, hence the match by prefix. A valid
        // row must also leave the reason empty.
        if (QString(c.reason).isEmpty())
            EXPECT_TRUE(reason.isEmpty()) << reason.toStdString();
        else
            EXPECT_TRUE(reason.startsWith(QString(c.reason))) << reason.toStdString();
    }
}

// Whole-number scores as every result window reads them: from a cell's
// text, an editor's number or a stored column. A fraction is refused in
// words naming the score and its side, never cut down.
TEST(ScoreStyles, WholeScoresAreReadAlikeFromTextsAndNumbers)
{
    // Only null, empty or blank input counts as not entered. A refused value is still entered, so
    // a wrong score is not mistaken for a missing one. 12.0 passes as 12 because nothing is lost,
    // while 1e12 is whole but does not fit an int and is refused.
    struct Case
    {
        QVariant value;
        int read;
        bool entered;
        const char *words;   // empty: read
    } cases[] = {
        {QVariant(), 0, false, ""},
        {QString(), 0, false, ""},
        {QString("  "), 0, false, ""},
        {QString("12"), 12, true, ""},
        {QString(" 7 "), 7, true, ""},
        {QString("12.0"), 12, true, ""},
        {12.0, 12, true, ""},
        {0.0, 0, true, ""},
        {qlonglong(21), 21, true, ""},
        {QString("10.5"), 0, true, "Set 1 of Home holds 10.5, but it takes a whole number"},
        {10.5, 0, true, "Set 1 of Home holds 10.5, but it takes a whole number"},
        {QString("x"), 0, true, "Set 1 of Home holds \"x\""},
        {1e12, 0, true, "Set 1 of Home holds 1000000000000"},
    };
    for (const Case &c : cases) {
        const TWholeScore w = ReadWholeScore(c.value, "Set 1", "Home");
        SCOPED_TRACE(c.value.toString().toStdString());
        EXPECT_EQ(w.entered, c.entered);
        if (*c.words == 0) {
            EXPECT_TRUE(w.refusal.isEmpty()) << w.refusal.toStdString();
            EXPECT_EQ(w.value, c.read);
        } else {
            EXPECT_TRUE(w.refusal.startsWith(QString::fromLatin1(c.words))) << w.refusal.toStdString();
        }
    }
    // The six set scores: the first fraction is named with its side, and
    // none of them is scored.
    QVariant values[2][3] = {{12.0, QVariant(), QVariant()}, {10.0, 12.0, 2.5}};
    const QString sides[2] = {"Home", "Away"};
    // The first index is the side, the second the set. Home has no set 2 and Away has 12.0 there,
    // which is what the two checks on entered look at.
    const TBowlsSetScores scores = ReadBowlsSetScores(values, sides);
    EXPECT_TRUE(scores.refusal.startsWith("Tie Break of Away holds 2.5")) << scores.refusal.toStdString();
    EXPECT_FALSE(scores.entered[0][1]);
    EXPECT_TRUE(scores.entered[1][1]);
}

// A set counts for the side that is ahead once it has reached 11, and more than half of the sets
// decide the game: 2 of 3 are enough, 1 of 5 leaves it incomplete. With winStyle the points are
// the sets won, 2-0; without it the winner gets the full number of sets, 3-0.
TEST(ScoreStyles, GameFromSets)
{
    struct Case
    {
        QStringList s1, s2;
        int sets;
        bool winStyle;
        QString before, result;
        QVariant p1, p2;
    } cases[] = {
        {{"11", "11"}, {"5", "9"}, 3, true, "Unplayed", "Defeated", 2, 0},
        {{"11", "11"}, {"5", "9"}, 3, false, "Unplayed", "Defeated", 3, 0},
        {{"5", "9"}, {"11", "11"}, 3, false, "Unplayed", "Lost to", 0, 3},
        {{"11"}, {"5"}, 5, true, "Unplayed", "Incomplete", 1, 0},
        {{"11"}, {"11"}, 3, true, "Unplayed", "Unplayed", {}, {}},     // a tied set counts for nobody
        {{"9"}, {"7"}, 3, true, "Unplayed", "Unplayed", {}, {}},       // below the winning score
        {{"11", "11"}, {"5", "9"}, 3, true, "Won on forfeit", "Won on forfeit", {}, {}},
        {{"11", "11", "11"}, {"5", "9", "2"}, 2, true, "Unplayed", "Defeated", 2, 0},  // sets past N not counted
    };
    for (const Case &c : cases) {
        TGameSets g{c.s1, c.s2, c.before, {}, {}};
        // The result already held matters: a forfeit is kept and its points stay null, although
        // the sets alone would give 2-0.
        const TGameSets r = DecideGameFromSets(g, c.sets, 11, c.winStyle);
        SCOPED_TRACE(c.s1.join(',').toStdString() + " / " + c.s2.join(',').toStdString());
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.points1, c.p1);
        EXPECT_EQ(r.points2, c.p2);
    }
    EXPECT_EQ(GameResultStatus("Lost by forfeit"), QChar('Y'));
    EXPECT_EQ(GameResultText('D'), "Defeated");
}

// Under W a rubber gives 1 and a set 0.5, and a win, loss or draw adds 3, 0 or 1, so a winner with
// 3 rubbers and 6 sets gets 3 + 3 + 3 = 9. Under B a side's own points are added to 2 a rubber,
// and the winner gets 1 more: 10 + 6 + 1 = 17 against 12 + 2 = 14.
TEST(ScoreStyles, MatchFromGames)
{
    const TCompPoints win{"W", 1, 0.5, 3, 0, 1};
    const TCompPoints bonus{"B", 2, 1, 3, 0, 1};
    struct Case
    {
        TCompPoints comp;
        TSideGameStats a, b;
        MatchChoice choice;
        double score1, score2;
    } cases[] = {
        {win, {3, 6, 60, 0}, {1, 3, 50, 0}, MatchChoice::Team1, 3 + 3 + 3, 1 + 1.5 + 0},
        // 2-2 in rubbers and 5-5 in sets: the set points won decide (not those conceded).
        {win, {2, 5, 70, 0}, {2, 5, 66, 0}, MatchChoice::Team1, 2 + 2.5 + 3, 2 + 2.5 + 0},
        {win, {2, 5, 66, 0}, {2, 5, 66, 0}, MatchChoice::Draw, 2 + 2.5 + 1, 2 + 2.5 + 1},
        {bonus, {3, 0, 0, 10}, {1, 0, 0, 12}, MatchChoice::Team1, 10 + 6 + 1, 12 + 2},
        {bonus, {2, 0, 0, 9}, {2, 0, 0, 9}, MatchChoice::Draw, 13, 13},  // all equal: no bonus 2
    };
    for (const Case &c : cases) {
        const TGamesResult r = CalcResultFromGames(13, c.a, c.b, c.comp);
        EXPECT_EQ(r.choice, c.choice);
        EXPECT_DOUBLE_EQ(r.score1, c.score1);
        EXPECT_DOUBLE_EQ(r.score2, c.score2);
    }
}

// The scores say whether the match was played, and the choice says who won. With both scores null
// the choice of Team1 is ignored; one score is enough to make it count.
TEST(ScoreStyles, OutcomeOfTheSave)
{
    const TMatchOutcome none = DecideMatchOutcome({}, {}, MatchChoice::Team1, 5, 6);
    EXPECT_FALSE(none.winner);
    EXPECT_FALSE(none.played);
    EXPECT_EQ(*DecideMatchOutcome(3, 1, MatchChoice::Team1, 5, 6).winner, 5);
    EXPECT_EQ(*DecideMatchOutcome(3, {}, MatchChoice::Team2, 5, 6).winner, 6);
    const TMatchOutcome draw = DecideMatchOutcome(2, 2, MatchChoice::Draw, 5, 6);
    // A draw gives winner 0, not an empty winner, which is kept for a match without a result.
    EXPECT_EQ(*draw.winner, 0);
    EXPECT_TRUE(draw.played);
}
