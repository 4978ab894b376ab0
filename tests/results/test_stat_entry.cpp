// The statistics grids' columns, formulas and basketball entry rules.
#include "MatchFixture.h"

#include <results/StatEntry.h>

#include <platform/db/DataSet.h>

using namespace pennant;
using namespace pennant::results;
using pennant::testing::MatchTest;

// Checks how statistics are typed, limited and calculated. The first two tests call plain
// functions for minutes played and for made against attempted shots. The others need a database:
// they define statistics for a competition, read them back as grid columns, and run the columns'
// formulas on the current row of a data set, once from its beforePost hook and once by a direct
// call with the other side's row.
TEST(StatEntry, MinutesPlayed)
{
    EXPECT_EQ(MinutesText(12.5), "12:30");
    EXPECT_EQ(MinutesText(7.05), "7:03");
    EXPECT_EQ(MinutesText(QVariant()), "0:00");
    EXPECT_EQ(MinutesText(10.0), "10:00");
    // The part after the colon is seconds, so "9:5" is 9 + 5 / 60 and not 9.5. Unreadable minutes
    // before a colon count as 0, which makes "x:15" a quarter of a minute. Text without a colon
    // must be a number that is not negative; empty text is 0.
    struct Case
    {
        const char *text;
        std::optional<double> value;
    } cases[] = {{"9:05", 9 + 5 / 60.0}, {"9:5", 9 + 5 / 60.0}, {"9:30", 9.5}, {"", 0.0}, {"30", 30.0},
                 {" 95 ", 95.0},        {"12.5", 12.5},       {"x:15", 0.25}, {"abc", std::nullopt},
                 {"-3", std::nullopt},  {"3 0", std::nullopt}};
    for (const Case &c : cases) {
        const std::optional<double> v = ParseMinutesText(c.text);
        ASSERT_EQ(v.has_value(), c.value.has_value()) << c.text;
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
        }
    }
}

// The check works from either end of a pair. STAT2 is a made figure, so 5 against 4 attempted is
// refused; STAT1 is an attempted one, so 3 against 4 made is refused too. A null partner refuses
// nothing, and STAT3 has no partner here.
TEST(StatEntry, MadeAboveAttempted)
{
    struct Case
    {
        const char *field;
        QVariant value, other;
        bool refused;
    } cases[] = {
        {"STAT2", 5, 4, true},  {"STAT2", 4, 4, false}, {"STAT2", 5, QVariant(), false},
        {"STAT1", 3, 4, true},  {"STAT5", 2, 3, false}, {"STAT16", 7, 6, true},
        {"STAT3", 9, 1, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MadeExceedsAttempted(c.field, c.value, c.other), c.refused) << c.field;
    EXPECT_EQ(AttemptPairField("stat15"), "STAT16");
    EXPECT_TRUE(NoTotalFields(11).contains("STAT23"));
    EXPECT_FALSE(NoTotalFields(1).contains("STAT23"));
}

// Adds statistics to the fixture's competition, so that a test decides which columns it gets.
class StatColumnsTest : public MatchTest
{
protected:
    // A statistic needs two rows: its definition in STATCODES, and its use by the competition in
    // ACTIVESTATS, which carries the display order and the calculated flag. The statId picks the
    // field, so 3 stands for STAT3. The uniqueId doubles as CODEID in both tables and must differ
    // between calls.
    void stat(int uniqueId, int codeType, int statId, const char *abbrev, const char *evaluation, bool calc,
              const char *formula, int order)
    {
        exec("insert into STATCODES (UNIQUEID, CODETYPE, CODEID, SPORTID, STATID, NAME, ABBREV, EVALUATION,"
             " SEASONSTATSQL) values (?, ?, ?, 1, ?, ?, ?, ?, ?)",
             {uniqueId, codeType, uniqueId, statId, QString(abbrev) + " name", abbrev, evaluation, formula});
        exec("insert into ACTIVESTATS (COMPID, CODETYPE, UNIQUEID, CODEID, DISPLAYORDER, CALC) values (?, ?, ?, ?,"
             " ?, ?)",
             {Comp, codeType, uniqueId, uniqueId, order, calc ? "T" : "F"});
    }
};

TEST_F(StatColumnsTest, LineupColumnsFollowTheActiveStatisticsAndFormulasRunOnPost)
{
    // Clears the competition's own statistics first, or they would add to the column count below.
    exec("delete from ACTIVESTATS where COMPID=?", {Comp});
    stat(990001, -4, 1, "G", "S", false, "", 2);
    stat(990002, -4, 99, "XX", "S", false, "", 1);  // names no field: no column
    stat(990003, -4, 3, "K", "A", false, "", 3);
    stat(990004, -4, 9, "PTS", "", true, "STAT1*6+STAT3", 4);
    db::Transaction tr(conn());
    QStringList fields;
    for (int i = 1; i <= 36; ++i)
        fields << QString("STAT%1").arg(i);
    // Four statistics are active but only STAT1 to STAT36 are offered, so the one numbered 99
    // drops out although it is first in display order.
    const QList<TStatColumn> columns = ReadLineupColumns(tr, Comp, fields, NoTotalFields(1));
    ASSERT_EQ(columns.size(), 3);
    EXPECT_EQ(columns[0].field, "STAT1");
    EXPECT_EQ(columns[1].field, "STAT3");
    EXPECT_EQ(columns[1].total, QChar('A'));
    EXPECT_TRUE(columns[2].calculated);

    db::DataSet lineup(tr);
    lineup.setSelectSql("select * from GAMEPLAYERS where MATCHID=:M");
    lineup.setParam("M", Match);
    lineup.setUpdateTable("GAMEPLAYERS", {"MATCHID", "PLAYERID", "TEAMID"});
    // The hook holds columns by reference, so the list has to outlive the data set.
    lineup.beforePost = [&](db::DataSet &d) { ApplyStatFormulas(d, columns, {}); };
    lineup.open();
    lineup.append();
    lineup.setValue("MATCHID", Match);
    lineup.setValue("PLAYERID", Team1 * 100 + 1);
    lineup.setValue("TEAMID", Team1);
    lineup.setValue("STAT1", 2);
    lineup.setValue("STAT3", 5);
    lineup.post();
    // STAT9 was never set by hand: the post calculated 2 * 6 + 5 = 17.
    EXPECT_EQ(lineup.value("STAT9").toDouble(), 17.0);
}

TEST_F(StatColumnsTest, AnOpponentFormulaReadsTheOtherSide)
{
    exec("delete from ACTIVESTATS where COMPID=?", {Comp});
    stat(990011, -5, 7, "G", "S", false, "", 1);
    stat(990012, -5, 22, "GA", "S", true, "O:STAT7", 2);
    stat(990013, -5, 23, "SG", "S", true, "U*S", 3);
    db::Transaction tr(conn());
    const QList<TStatColumn> columns = ReadTeamStatColumns(tr, Comp, 1, {});
    ASSERT_EQ(columns.size(), 3);
    // One data set for each side, both left on an appended row, so the formulas have a current row
    // to read and write.
    db::DataSet side[2] = {db::DataSet(tr), db::DataSet(tr)};
    for (int s = 0; s < 2; ++s) {
        side[s].setSelectSql("select * from TEAMSTAT where MATCHID=:M and TEAMID=:T");
        side[s].setParam("M", Match);
        side[s].setParam("T", s == 0 ? Team1 : Team2);
        side[s].setUpdateTable("TEAMSTAT", {"MATCHID", "TEAMID", "PERIODNO"});
        side[s].open();
        side[s].append();
        side[s].setValue("MATCHID", Match);
        side[s].setValue("TEAMID", s == 0 ? Team1 : Team2);
        side[s].setValue("PERIODNO", 0);
        side[s].setValue("STAT7", s == 0 ? 10 : 4);
    }
    side[1].post();
    // Side 0 is calculated while its row is still being edited. O:STAT7 takes the 4 from the other
    // data set, not the 10 in its own row.
    ApplyStatFormulas(side[0], columns, TeamFormulaVariables(1, true, 9), &side[1]);
    EXPECT_EQ(side[0].value("STAT22").toDouble(), 4.0);
    EXPECT_EQ(side[0].value("STAT23").toDouble(), 9.0);
    // A second run replaces the earlier result: with the flag cleared the product falls from 9 to
    // 0.
    ApplyStatFormulas(side[0], columns, TeamFormulaVariables(1, false, 9), &side[1]);
    EXPECT_EQ(side[0].value("STAT23").toDouble(), 0.0);
}
