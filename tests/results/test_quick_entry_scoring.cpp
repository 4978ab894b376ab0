// The quick entry grid's rules without a window: layouts, editable cells,
// keys, Enter/Tab paths and the derived cells.
#include <results/QuickEntryScoring.h>

#include <gtest/gtest.h>

#include <QLocale>

using namespace pennant::results;

namespace {

// Builds a loaded match row for the cases: two real team names, a match number and super goals
// off. A wholly empty TQuickCells stands for a row with nothing loaded, which is neither locked
// nor editable.
TQuickCells Row(std::initializer_list<std::pair<int, const char *>> cells)
{
    TQuickCells c;
    c[QuickCol::Team1] = "Home";
    c[QuickCol::Team2] = "Away";
    c[QuickCol::MatchID] = "1";
    c[QuickCol::UseSuperGoals] = "F";
    // The overrides come after the defaults, so a case can replace them, as the bye row does by
    // putting "Bye" into Team2.
    for (const auto &[col, text] : cells)
        c[col] = QString::fromLatin1(text);
    return c;
}

// Joins the home side's columns 4 to 9 into one string, with "-" where the layout hides a column.
// A wrong caption and a wrongly shown column therefore both fail the same comparison.
QString Shown(const TQuickLayout &l)
{
    QStringList out;
    for (int c = 4; c <= 9; ++c)
        out << (l.hidden[c] ? QStringLiteral("-") : l.captions[c]);
    return out.join('|');
}

} // namespace

TEST(QuickEntryLayout, ScoreColumnsFollowTheSport)
{
    struct Case
    {
        const char *what;
        // Holds the sport number, then the kind of bowls match ('R' rinks, 'S' sets), then whether
        // basketball is kept by quarters. The basketball case writes 'R' because the values are
        // given by position and the third cannot be reached without the second.
        TQuickContext ctx;
        bool superGoals;
        // Matters to the bowls rinks cases: 4 shows Rink 1 to Rink 4, 2 hides the last two, and 0
        // hides all four while Agg and Score stay.
        int maxRinks;
        const char *side1;
    } cases[] = {
        {"football", {1}, false, 0, "Goals|Behds|-|-|-|Score"},
        {"football with super goals", {1}, true, 0, "Goals|Behds|Spr Gls|-|-|Score"},
        {"baseball", {2}, false, 0, "Innings|-|-|-|-|Score"},
        {"softball", {4}, false, 0, "Innings|-|-|-|-|Score"},
        {"bowls rinks", {3, 'R'}, false, 4, "Rink 1|Rink 2|Rink 3|Rink 4|Agg|Score"},
        {"bowls rinks, at most 2", {3, 'R'}, false, 2, "Rink 1|Rink 2|-|-|Agg|Score"},
        {"bowls rinks, none", {3, 'R'}, false, 0, "-|-|-|-|Agg|Score"},
        {"bowls sets", {3, 'S'}, false, 0, "Set 1|Set 2|Tie Break|-|Set Points|Sets"},
        {"basketball by quarters", {6, 'R', true}, false, 0, "Qtr 1|Qtr 2|Qtr 3|Qtr 4|-|Score"},
        {"basketball", {6}, false, 0, "-|-|-|-|-|Score"},
        {"volleyball", {11}, false, 0, "Set 1|Set 2|Set 3|Set 4|Set 5|Score"},
        {"beach volleyball", {21}, false, 0, "Set 1|Set 2|Set 3|Set 4|Set 5|Score"},
        {"cricket", {7}, false, 0, "-|-|-|-|-|Score"},
        {"soccer", {10}, false, 0, "-|-|-|-|-|Score"},
    };
    for (const Case &c : cases) {
        const TQuickLayout l = QuickEntryLayout(c.ctx, c.superGoals, c.maxRinks);
        EXPECT_EQ(Shown(l), QString::fromLatin1(c.side1)) << c.what;
        // The away side repeats the home side seven columns further on, 4 with 11 up to 9 with 16.
        // Holding both sides equal here is what lets Shown look at the home side alone.
        for (int col = 4; col <= 9; ++col) {
            EXPECT_EQ(l.hidden[col], l.hidden[col + 7]) << c.what << " column " << col;
            EXPECT_EQ(l.captions[col], l.captions[col + 7]) << c.what << " column " << col;
        }
        // These columns stay hidden in each sport listed, while 19, the forfeit column between
        // them, stays visible.
        for (int col : {17, 18, 20, 21})
            EXPECT_TRUE(l.hidden[col]) << c.what;
        EXPECT_FALSE(l.hidden[19]) << c.what;
        EXPECT_EQ(l.captions[1], "Competition");
        EXPECT_EQ(l.captions[10], "Team 2");
    }
}

// Locked and editable are separate answers. In these cases a locked cell is never editable, but an
// unlocked one may still refuse typing: a team name, the forfeit column, a derived bowls total, or
// rink 3 of a match with 2 rinks.
TEST(QuickEntryLayout, LockedAndEditableCells)
{
    const TQuickContext football{1}, bowlsR{3, 'R'}, bowlsS{3, 'S'}, volley{11};
    TQuickRowFacts plain, super, twoRinks;
    super.useSuperGoals = true;
    twoRinks.numRinks = 2;
    const TQuickCells normal = Row({});
    // The super goals flag is set in the cells as well as in the facts, because QuickCellLocked is
    // given no facts and can learn it only from the row.
    const TQuickCells superRow = Row({{QuickCol::UseSuperGoals, "T"}});
    const TQuickCells bye = Row({{QuickCol::Team2, "Bye"}});
    // Either team cell can lock a whole row: "Bye" stands in Team2 here and "UNDECIDED" in Team1.
    const TQuickCells undecided = Row({{QuickCol::Team1, "UNDECIDED"}});
    const TQuickCells empty{};

    struct Case
    {
        const char *what;
        TQuickContext ctx;
        const TQuickCells *cells;
        TQuickRowFacts facts;
        int column;
        // Football's score column 16 is editable although goals and behinds also derive it, while
        // the bowls aggregate and set points in column 8 are not.
        bool locked, editable;
    } cases[] = {
        {"football goals", football, &normal, plain, 4, false, true},
        {"football score", football, &normal, plain, 16, false, true},
        {"football super goals, not used", football, &normal, plain, 6, true, false},
        {"football super goals, away, not used", football, &normal, plain, 13, true, false},
        {"football super goals, used", football, &superRow, super, 6, false, true},
        {"bye row", football, &bye, plain, 4, true, false},
        {"undecided row", volley, &undecided, plain, 9, true, false},
        {"side name", football, &normal, plain, 3, false, false},
        {"forfeit column", football, &normal, plain, 19, false, false},
        {"nothing loaded", football, &empty, plain, 4, false, false},
        {"bowls rink 2 of 2", bowlsR, &normal, twoRinks, 5, false, true},
        {"bowls rink 3 of 2", bowlsR, &normal, twoRinks, 6, false, false},
        {"bowls aggregate", bowlsR, &normal, twoRinks, 8, false, false},
        {"bowls rinks without a number", bowlsR, &normal, plain, 4, false, false},
        {"bowls tie break", bowlsS, &normal, plain, 13, false, true},
        {"bowls set points", bowlsS, &normal, plain, 8, false, false},
        {"volleyball set 5", volley, &normal, plain, 15, false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(QuickCellLocked(c.ctx.sport, *c.cells, c.column), c.locked) << c.what;
        EXPECT_EQ(QuickCellEditable(c.ctx, *c.cells, c.facts, c.column), c.editable) << c.what;
    }
}

TEST(QuickEntryLayout, KeysPassDigitsAndMovesAndNoMinus)
{
    const TQuickContext football{1}, bowls{3, 'R'}, bowlsSets{3, 'S'};
    // Codes 8, 9, 10 and 13 are backspace, tab, line feed and carriage return. They must pass
    // along with the digits, or correcting a cell and moving on from it would be blocked.
    for (QChar k : {QChar('0'), QChar('9'), QChar(8), QChar(9), QChar(10), QChar(13)}) {
        EXPECT_TRUE(QuickKeyAccepted(football, k)) << int(k.unicode());
        EXPECT_TRUE(QuickKeyAccepted(bowls, k)) << int(k.unicode());
        EXPECT_TRUE(QuickKeyAccepted(bowlsSets, k)) << int(k.unicode());
    }
    // Rinks take halves of a shot; set scores are whole numbers.
    EXPECT_FALSE(QuickKeyAccepted(football, '.'));
    EXPECT_TRUE(QuickKeyAccepted(bowls, '.'));
    EXPECT_FALSE(QuickKeyAccepted(bowlsSets, '.'));
    // The last character is an Arabic-Indic three, which Unicode counts as a digit. Refusing it
    // shows that the filter takes just 0 to 9, so a general "is a digit" test would be too wide.
    for (QChar k : {QChar('-'), QChar('a'), QChar(','), QChar(' '), QChar(0x0663)}) {
        EXPECT_FALSE(QuickKeyAccepted(football, k)) << int(k.unicode());
        EXPECT_FALSE(QuickKeyAccepted(bowls, k)) << int(k.unicode());
    }
}

TEST(QuickEntryLayout, EnterAndTabPathsPerSport)
{
    // Walks Enter from the first column of row 1 through two rows.
    struct Case
    {
        const char *what;
        TQuickContext ctx;
        bool superGoals;
        int maxRinks;
        const char *path;
    } cases[] = {
        {"football", {1}, false, 0, "1:4 1:5 1:11 1:12 2:4 2:5 2:11 2:12 2:4"},
        {"football with super goals", {1}, true, 0, "1:4 1:5 1:6 1:11 1:12 1:13 2:4"},
        {"baseball", {2}, false, 0, "1:4 1:11 2:4 2:11 2:4"},
        {"bowls sets", {3, 'S'}, false, 0, "1:4 1:5 1:6 1:11 1:12 1:13 2:4"},
        {"bowls rinks of 2", {3, 'R'}, false, 2, "1:4 1:5 1:8 1:9 1:11 1:12 1:15 1:16 2:4"},
        {"volleyball", {11}, false, 0, "1:4 1:5 1:6 1:7 1:8 1:9 1:11 1:12 1:13 1:14 1:15 1:16 2:4"},
        {"basketball by quarters", {6, 'R', true}, false, 0, "1:4 1:5 1:6 1:7 1:9 1:11 1:12 1:13 1:14 1:16 2:4"},
        {"any other sport", {10}, false, 0, "1:9 1:16 2:9 2:16 2:9"},
    };
    for (const Case &c : cases) {
        const TQuickLayout l = QuickEntryLayout(c.ctx, c.superGoals, c.maxRinks);
        // The column set is not told maxRinks, so the rink limit reaches the walk only through the
        // layout's hidden flags. With 2 rinks, Enter goes from column 5 straight to 8, the
        // aggregate.
        const QList<int> set = QuickColumnSet(c.ctx, c.superGoals);
        const QStringList expected = QString::fromLatin1(c.path).split(' ');
        // The walk starts at the path's own first entry, so the moves are tested from there on,
        // not the choice of the starting column.
        TQuickCellPos pos{1, expected.first().section(':', 1).toInt()};
        QStringList walked{QStringLiteral("%1:%2").arg(pos.row).arg(pos.column)};
        // The length of the expected path ends the loop, since the walk itself has no end: past
        // the last column of the last row it returns to that row's first column, as in football
        // from 2:12 to 2:4.
        while (walked.size() < expected.size()) {
            pos = QuickNextCell(set, l.hidden, pos.row, pos.column, 2);
            walked << QStringLiteral("%1:%2").arg(pos.row).arg(pos.column);
        }
        EXPECT_EQ(walked, expected) << c.what;
    }
}

TEST(QuickEntryScoring, DerivedCells)
{
    TQuickRowFacts football, super, rinks;
    super.useSuperGoals = true;
    // With 9 points for a super goal, 10 goals, 8 behinds and 1 super goal make 10 x 6 + 8 + 9 =
    // 77.
    super.superGoalPts = 9;
    // In the rinks case, home wins rink 1 by 20.5 to 18 (2), ties rink 2 (1) and wins the
    // aggregate by 32.5 to 30 (10), which gives 13. Away gets just the 1 for the tie.
    rinks.numRinks = 2;
    rinks.rinkWinPts = 2;
    rinks.rinkLossPts = 0;
    rinks.rinkTiePts = 1;
    rinks.winPts = 10;
    rinks.lossPts = 0;
    rinks.drawPts = 5;

    struct Case
    {
        const char *what;
        TQuickContext ctx;
        TQuickRowFacts facts;
        TQuickCells cells;
        // The column just changed decides what is worked out again. In football only that side's
        // score follows: an edit in column 11 gives away 3 x 6 + 2 = 20 and leaves home's 5 alone.
        int edited;
        // An empty text is a check too: it demands that the cell was left blank. In bowls sets the
        // tie break decides a set but adds no set points: 21-10, 15-21 and 7-5 give sets 2-1 and
        // points 36-31. An unplayed set 2 counts half a set to each side.
        std::vector<std::pair<int, const char *>> expect;
    } cases[] = {
        {"football 10.8", {1}, football, Row({{4, "10"}, {5, "8"}}), 5, {{9, "68"}}},
        {"football super goal", {1}, super, Row({{4, "10"}, {5, "8"}, {6, "1"}}), 6, {{9, "77"}}},
        {"football away side only", {1}, football, Row({{11, "3"}, {12, "2"}, {9, "5"}}), 11, {{16, "20"}, {9, "5"}}},
        {"volleyball draw on sets", {11}, {}, Row({{4, "25"}, {11, "20"}, {5, "20"}, {12, "25"}, {6, "25"}, {13, "25"}}),
         13, {{9, "1.5"}, {16, "1.5"}}},
        {"volleyball empty set skipped", {11}, {}, Row({{4, "25"}, {11, "20"}, {12, "3"}}), 12, {{9, "1"}, {16, "1"}}},
        {"bowls sets", {3, 'S'}, {}, Row({{4, "21"}, {11, "10"}, {5, "15"}, {12, "21"}, {6, "7"}, {13, "5"}}), 13,
         {{9, "2"}, {16, "1"}, {8, "36"}, {15, "31"}}},
        {"bowls sets, set 2 not played", {3, 'S'}, {}, Row({{4, "21"}, {11, "10"}}), 4,
         {{9, "1.5"}, {16, "0.5"}, {8, "21"}, {15, "10"}}},
        {"bowls sets, set 1 empty", {3, 'S'}, {}, Row({{5, "21"}, {12, "3"}}), 5, {{9, ""}, {8, ""}}},
        {"bowls rinks of 2", {3, 'R'}, rinks, Row({{4, "20.5"}, {5, "12"}, {6, "x"}, {7, "x"}, {11, "18"}, {12, "12"},
                                                    {13, "x"}, {14, "x"}}),
         5, {{8, "32.5"}, {9, "13"}, {16, "1"}}},
        {"basketball quarters", {6, 'R', true}, {}, Row({{4, "10"}, {5, "12"}, {6, "8"}, {7, "20"}}), 7, {{9, "50"}}},
        // A set lost 0-12 was played: the tie break counts.
        {"bowls sets, set 2 lost to nothing", {3, 'S'}, {},
         Row({{4, "10"}, {11, "5"}, {5, "0"}, {12, "12"}, {6, "3"}, {13, "2"}}), 13,
         {{9, "2"}, {16, "1"}, {8, "10"}, {15, "17"}}},
        {"bowls sets, equal set points and the tie break decides", {3, 'S'}, {},
         Row({{4, "12"}, {11, "12"}, {5, "12"}, {12, "12"}, {6, "4"}, {13, "6"}}), 13,
         {{9, "1"}, {16, "2"}, {8, "24"}, {15, "24"}}},
        // Set scores are whole numbers: a fraction (stored so elsewhere) is
        // never cut down nor scored; the derived cells stay as they were.
        {"bowls sets, a set of half a shot", {3, 'S'}, {},
         Row({{4, "10.5"}, {11, "10"}, {5, "10"}, {12, "21"}, {6, "7"}, {13, "5"}, {9, "1"}, {8, "20"}}), 13,
         {{9, "1"}, {16, ""}, {8, "20"}, {15, ""}}},
        {"bowls sets, a tie break of half a shot", {3, 'S'}, {},
         Row({{4, "21"}, {11, "10"}, {5, "10"}, {12, "21"}, {6, "5"}, {13, "5.5"}}), 4, {{9, ""}, {16, ""}}},
        {"quarters add up as stored", {6, 'R', true}, {}, Row({{4, "10.5"}, {5, "12"}, {6, "8"}, {7, "20"}}), 5,
         {{9, "50.5"}}},
        {"volleyball set by a stored fraction", {11}, {}, Row({{4, "25.5"}, {11, "25"}}), 11, {{9, "1"}, {16, "0"}}},
        {"any other sport derives nothing", {10}, {}, Row({{4, "3"}}), 4, {{9, ""}}},
    };
    // The loop variable is not const because QuickCellEdited writes the derived cells into the row
    // it is given.
    for (Case &c : cases) {
        // True comes back even when nothing is derived, as for sport 10 or a bowls set of 10.5, so
        // the result alone does not show that a score was filled in.
        EXPECT_TRUE(QuickCellEdited(c.ctx, c.cells, c.facts, c.edited)) << c.what;
        for (const auto &[col, text] : c.expect)
            EXPECT_EQ(c.cells[col], QString::fromLatin1(text)) << c.what << " column " << col;
    }
    TQuickCells names = Row({});
    EXPECT_FALSE(QuickCellEdited({1}, names, football, QuickCol::Team1));
}

// Super goals lead the text and add to the total only when they are in use: 3 of them with the
// flag off still give "10.8-68".
TEST(QuickEntryScoring, FootballScoreTexts)
{
    struct Case
    {
        int goals, behinds, superGoals;
        bool use;
        double pts;
        int total;
        const char *text;
    } cases[] = {
        {10, 8, 0, false, 0, 68, "10.8-68"},
        {10, 8, 1, true, 9, 77, "1.10.8-77"},
        {0, 0, 0, false, 0, 0, "0.0-0"},
        {10, 8, 3, false, 9, 68, "10.8-68"},
    };
    for (const Case &c : cases) {
        const TFootballScore s = FootballScoreText(c.goals, c.behinds, c.superGoals, c.use, c.pts);
        EXPECT_EQ(s.total, c.total) << c.text;
        EXPECT_EQ(s.text, QString::fromLatin1(c.text));
    }
}

// The first argument picks the side, 1 for home and 2 for away. numRinks is not set here, so it is
// the "x" in a rink's cell that takes the rink out, while a blank rink still counts as a tie.
TEST(QuickEntryScoring, RinkPointsSkipMissingRinksAndTieEmptyOnes)
{
    TQuickRowFacts f;
    f.rinkWinPts = 2;
    f.rinkLossPts = 0;
    f.rinkTiePts = 1;
    f.winPts = 10;
    f.lossPts = 0;
    f.drawPts = 5;
    // Rinks 3 and 4 left empty on both sides count as ties; aggregates equal.
    const TQuickCells open = Row({{4, "20"}, {11, "10"}, {5, "10"}, {12, "20"}, {8, "30"}, {15, "30"}});
    // The terms are rinks 1 to 4 and then the aggregate: a win, a loss, two ties and the draw
    // points, 9 in all.
    EXPECT_EQ(CalcRinkPoints(1, open, f), 2 + 0 + 1 + 1 + 5);
    EXPECT_EQ(CalcRinkPoints(2, open, f), 0 + 2 + 1 + 1 + 5);
    const TQuickCells two = Row({{4, "20"}, {11, "10"}, {5, "10"}, {12, "20"}, {6, "x"}, {7, "x"}, {8, "30"},
                                 {15, "30"}});
    // With rinks 3 and 4 marked "x" their two tie points fall away, leaving 7.
    EXPECT_EQ(CalcRinkPoints(1, two, f), 2 + 0 + 5);
}

TEST(QuickEntryScoring, DecimalsReadWithAPointOnAnyLocale)
{
    const QLocale before;
    // German writes a decimal comma, so code that followed the default locale would fail to read
    // "20.5" or would write "2,5". The default holds for the whole process and has to be put back
    // at the end; EXPECT checks do not leave the test early, so a failed one still reaches that
    // line.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_DOUBLE_EQ(QuickDecimal("20.5"), 20.5);
    EXPECT_EQ(QuickNumberText(2.5), "2.5");
    // Starts as true so that the false below can only come from QuickDecimal itself.
    bool ok = true;
    EXPECT_DOUBLE_EQ(QuickDecimal("abc", &ok), 0);
    EXPECT_FALSE(ok);
    // The fraction is cut off, not rounded. The loss is silent, which is why whole-number cells
    // have a refusal check of their own, tested below.
    EXPECT_EQ(QuickWholeNumber("7.9"), 7);
    EXPECT_EQ(QuickWholeNumber(""), 0);
    QLocale::setDefault(before);
}

// Whole-number cells take nothing else; a fraction there (stored elsewhere)
// is refused by name, never cut down. Only lawn bowls rinks take decimals.
TEST(QuickEntryScoring, WholeNumberCellsRefuseAFractionByName)
{
    struct Case
    {
        const char *what;
        TQuickContext ctx;
        // The names "Home" and "Away" that Row fills in are what the refusal quotes. Column 13 is
        // the away side's third cell, hence "Qtr 3 of Away".
        TQuickCells cells;
        const char *words;   // empty: accepted
    } cases[] = {
        {"quarters whole", {6, 'R', true}, Row({{4, "10"}, {12, "3"}}), ""},
        {"a quarter of 10.5", {6, 'R', true}, Row({{4, "10"}, {13, "10.5"}}), "Qtr 3 of Away holds 10.5"},
        {"goals of 7.5", {1}, Row({{4, "7.5"}, {5, "2"}}), "Goals of Home holds 7.5"},
        {"super goals of 1.5", {1}, Row({{6, "1.5"}}), "Spr Gls of Home holds 1.5"},
        {"innings of 8.5", {2}, Row({{11, "8.5"}}), "Innings of Away holds 8.5"},
        {"volleyball set of 25.5", {11}, Row({{8, "25.5"}}), "Set 5 of Home holds 25.5"},
        {"a typed score is no detail cell", {10}, Row({{9, "2.5"}}), ""},
        {"a bowls set of 10.5", {3, 'S'}, Row({{4, "10.5"}, {11, "10"}}), "Set 1 of Home holds 10.5"},
        {"a bowls tie break of 2.5", {3, 'S'}, Row({{4, "10"}, {13, "2.5"}}), "Tie Break of Away holds 2.5"},
        {"bowls sets whole", {3, 'S'}, Row({{4, "10"}, {11, "12"}, {5, "0"}, {12, "12"}}), ""},
        {"bowls rinks take decimals", {3, 'R'}, Row({{4, "20.5"}}), ""},
        {"empty cells", {11}, Row({}), ""},
    };
    for (const Case &c : cases) {
        // Only detail cells are looked at: 2.5 in the score column 9 passes, while 25.5 in column
        // 8, volleyball's fifth set, is refused.
        const QString refusal = QuickWholeNumberRefusal(c.ctx, c.cells);
        if (*c.words == 0)
            EXPECT_TRUE(refusal.isEmpty()) << c.what << ": " << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(QString::fromLatin1(c.words))) << c.what << ": " << refusal.toStdString();
    }
}
