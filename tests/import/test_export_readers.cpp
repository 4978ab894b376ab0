// The three ".exp" readers on their own: what each line becomes, and bad
// files refused naming file and line.
#include "ExportTexts.h"

#include <import/GameExportFile.h>

#include <gtest/gtest.h>

using namespace pennant::gameimport;
using namespace pennant::testing;

TEST(KeyCarryingReader, ReadsTheSampleGameOfCourtdump)
{
    // The reader takes lines already split and uses the name only to label the result and its
    // errors, so no file is needed here.
    const TGameExport g = ReadKeyCarryingExport("game.exp", ExportFileLines(CourtdumpSample()));
    ASSERT_EQ(g.passCount(), 5);
    EXPECT_EQ(g.team(1).key, 501);
    EXPECT_EQ(g.team(2).key, 502);
    EXPECT_EQ(g.team(1).name, "Harbour Hawks");
    // Points of the team lines: free throws + 2 x field goals + 3 x threes.
    EXPECT_EQ(g.team(1).points, 10);
    EXPECT_EQ(g.team(2).points, 6);
    // STAT21 holds the same points as the team line's own field, so the two must stay in step.
    EXPECT_EQ(g.team(1).stats.value(21), 10);
    // The closing lines carry other final scores; they are kept as they are.
    EXPECT_EQ(g.closingKey[0], 501);
    // For side 2 the closing score is 8 while its team line adds up to 6. Neither figure is
    // corrected from the other.
    EXPECT_EQ(g.closingScore[0], 10);
    EXPECT_EQ(g.closingScore[1], 8);
    // Team rows keep the file's percentages; only 21, 25, 26 and 27 are derived.
    EXPECT_DOUBLE_EQ(g.team(1).stats.value(3), 75.0);
    // STAT25 adds the attempts of both kinds of field goal (STAT1 and STAT4), and STAT26 below
    // adds the made ones (STAT2 and STAT5).
    EXPECT_EQ(g.team(1).stats.value(25), 4 + 1);
    EXPECT_EQ(g.team(1).stats.value(26), 3 + 1);
    // Asked with contains, which tells a column that was never set from one that holds 0.
    EXPECT_FALSE(g.team(1).stats.contains(24));
    // Only pass 0's players; every one of them, also without minutes.
    ASSERT_EQ(g.players.size(), 12);
    const TExportPlayerLine &john = g.players.first();
    EXPECT_EQ(john.key, 1001);
    EXPECT_EQ(john.playNo, "4");
    EXPECT_EQ(john.firstName, "John");
    // The name splits at its first blank: "John" is the first name and everything after it the
    // surname.
    EXPECT_EQ(john.surname, "Paul Smith");
    EXPECT_DOUBLE_EQ(john.minutes, 23 + 55 / 60.0);
    // The time played is kept twice, as the line's minutes and as STAT20, both in decimal minutes:
    // 23:55 is about 23.92.
    EXPECT_DOUBLE_EQ(john.stats.value(20), john.minutes);
    EXPECT_EQ(john.stats.value(21), 2);
    // The playing number stays text, because "00" and "0" would become the same number.
    EXPECT_EQ(g.players.at(1).playNo, "00");
    EXPECT_EQ(g.players.last().surname, "Fry");
    EXPECT_EQ(g.players.last().minutes, 0);
    EXPECT_EQ(g.players.last().side, 2);
    // Team lines lie two to a pass, side 1 before side 2, so index 8 is the first of pass 4 and
    // index 9 the second.
    EXPECT_EQ(g.teams.at(8).pass, 4);
    EXPECT_EQ(g.teams.at(9).side, 2);
}

TEST(NameKeyedReader, MapsValuesByPositionAndDerivesTheSums)
{
    const TGameExport g = ReadNameKeyedExport("game.exp", ExportFileLines(NameKeyedSample()));
    ASSERT_EQ(g.passCount(), 5);
    EXPECT_EQ(g.team(2).name, "Valley Vipers");
    // This layout carries no team keys, and 0 stands for that.
    EXPECT_EQ(g.team(1).key, 0);
    ASSERT_EQ(g.players.size(), 12);
    const TStatValues &t = g.team(1).stats;
    // Values 1-14 to STAT1-14 (whole numbers; "75.0" is replaced by the
    // percentage), 15 and 16 skipped, 17-21 to STAT15-19.
    EXPECT_EQ(t.value(1), 4);
    EXPECT_EQ(t.value(2), 3);
    EXPECT_EQ(t.value(14), 2);
    EXPECT_EQ(t.value(15), 2);   // value 17
    EXPECT_EQ(t.value(16), 1);   // value 18
    EXPECT_EQ(t.value(19), 3);   // value 21
    // Points are STAT16 + 2 x STAT2 + 3 x STAT5, here 1 + 2 x 3 + 3 x 1 = 10.
    EXPECT_EQ(t.value(21), 10);
    EXPECT_EQ(t.value(24), t.value(13) + t.value(14));
    // Made over attempted two-pointers, 3 of 4. STAT17 does the same for free throws, 1 of 2.
    EXPECT_DOUBLE_EQ(t.value(3), 75.0);
    EXPECT_DOUBLE_EQ(t.value(17), 50.0);
    EXPECT_DOUBLE_EQ(t.value(27), 4.0 / 5 * 100);
    // Unlike the live layout, a team line here leaves its time out of STAT20.
    EXPECT_FALSE(t.contains(20));
    EXPECT_FALSE(t.contains(22));
    EXPECT_FALSE(t.contains(28));   // the stored STAT22/23 enter it
    // STAT28 = (21 + 9 + 10 + 11 + 24) - ((4 - 5) + (1 - 2) + 12 + 7 + 8), STAT22/23 left out.
    const auto d = [&](int c) { return t.value(c); };
    // The expected value is built from the columns just read, so this checks the formula and not
    // the sample's figures. The base is kept apart from STAT28 because two of its terms are still
    // to come.
    EXPECT_DOUBLE_EQ(g.team(1).stat28Base,
                     (d(21) + d(9) + d(10) + d(11) + d(24)) - ((d(4) - d(5)) + (d(1) - d(2)) + d(12) + d(7) + d(8)));
    // A name without a blank is a surname alone.
    const QString ones = QString("1,").repeated(25);
    // Each line has pass, side, number and name, then 26 values, of which the last is the time.
    // The number 99 marks a team line.
    const QStringList one = {"0,1,99,A," + ones + "00:00", "0,1,7,Madonna," + ones + "10:30",
                             "0,2,99,B," + ones + "00:00"};
    const TGameExport solo = ReadNameKeyedExport("one.exp", one);
    ASSERT_EQ(solo.players.size(), 1);
    EXPECT_EQ(solo.players.first().firstName, "");
    EXPECT_EQ(solo.players.first().surname, "Madonna");
    EXPECT_DOUBLE_EQ(solo.players.first().minutes, 10.5);
}

TEST(LiveStatisticsReader, TakesItsOwnValueOrder)
{
    QStringList values;
    // Each position holds its own number plus 10, so no two are alike and a value that lands in
    // the wrong column shows at once.
    for (int p = 0; p <= 24; ++p)
        values << QString::number(p + 10);
    const QString team = "0,%1,99,%2," + values.join(',') + ",40:00";
    // Blanks around the name and the double blank inside it must not end up in either part of the
    // name.
    const QString player = "0,%1,%2, Ann  Lee ," + values.join(',') + ",12:30";
    const QStringList lines = {team.arg(1).arg("Hawks"), player.arg(1).arg(4), team.arg(2).arg("Vipers"),
                               player.arg(2).arg(5)};
    const TGameExport g = ReadLiveStatisticsExport("ptxg5001.exp", lines);
    const TStatValues &t = g.team(1).stats;
    EXPECT_EQ(t.value(1), 10);       // position 0
    EXPECT_EQ(t.value(7), 16);       // position 6
    EXPECT_EQ(t.value(9), 18);       // position 8
    EXPECT_EQ(t.value(14), 23);      // position 13
    // From here the columns leave the order of the positions: 14 and 15 go to STAT23 and STAT22,
    // and 16 starts again at STAT15.
    EXPECT_EQ(t.value(23), 24);      // position 14
    EXPECT_EQ(t.value(22), 25);      // position 15
    EXPECT_EQ(t.value(15), 26);      // position 16
    EXPECT_EQ(t.value(16), 27);      // position 17
    // Positions 21 to 23 run backwards through STAT34, STAT33 and STAT32.
    EXPECT_EQ(t.value(34), 31);      // position 21
    EXPECT_EQ(t.value(33), 32);
    EXPECT_EQ(t.value(32), 33);
    EXPECT_EQ(t.value(19), 34);      // position 24
    EXPECT_EQ(t.value(20), 40);      // the team line's time
    // Position 7 would follow STAT7 in order, but its value is not stored in STAT8.
    EXPECT_FALSE(t.contains(8));
    EXPECT_FALSE(t.contains(18));
    // STAT16 counts once, STAT2 twice and STAT5 three times: 27 + 22 + 42 = 91.
    EXPECT_EQ(g.team(1).points, 27 + 2 * 11 + 3 * 14);
    // The percentages replace the values read; STAT28 takes the file's 22 and 23.
    EXPECT_DOUBLE_EQ(t.value(3), 100.0 * 11 / 10);
    const auto d = [&](int c) { return t.value(c); };
    // Here STAT22 is added and STAT23 subtracted at once, because this layout brings both in the
    // file.
    EXPECT_DOUBLE_EQ(t.value(28), (d(21) + d(9) + d(10) + d(11) + d(22) + d(24)) -
                                      ((d(4) - d(5)) + (d(1) - d(2)) + d(12) + d(23) + d(7) + d(8)));
    const TExportPlayerLine &ann = g.players.first();
    EXPECT_EQ(ann.firstName, "Ann");
    EXPECT_EQ(ann.surname, "Lee");
    EXPECT_DOUBLE_EQ(ann.minutes, 12.5);
    // The same values on a player's line do not fill STAT34, though the team line's do.
    EXPECT_FALSE(ann.stats.contains(34));
    // A short line: the missing values count 0.
    const TGameExport shortLines = ReadLiveStatisticsExport("x.exp", {"0,1,99,A,1,2", "0,2,99,B"});
    // The two values present still go to STAT1 and STAT2. The name-keyed reader, by contrast,
    // refuses a player line that is too short.
    EXPECT_EQ(shortLines.team(1).stats.value(2), 2);
    EXPECT_EQ(shortLines.team(2).stats.value(1), 0);
}

TEST(LiveStatisticsReader, FileNameCarriesTheMatch)
{
    // The folder and the case of the letters do not matter, and a doubled prefix is passed over.
    // What remains before the extension must be digits only, so "ptxg12a.exp" and "ptxg.exp" both
    // give -100, the answer for no match number.
    const struct {
        const char *name;
        int match;
    } cases[] = {{"/data/ptxg123.exp", 123}, {"PTXG77.EXP", 77}, {"ptxgptxg9.exp", 9}, {"game.exp", -100},
                 {"ptxg12a.exp", -100}, {"ptxg.exp", -100}};
    for (const auto &c : cases)
        EXPECT_EQ(MatchNumberInFileName(c.name), c.match) << c.name;
}

TEST(ExportReaders, RefuseBadFilesNamingFileAndLine)
{
    // Each bad file starts from a sample that reads well and mostly has one spot damaged, so the
    // refusal can be traced to that spot.
    const QStringList keyed = ExportFileLines(CourtdumpSample());
    const QStringList named = ExportFileLines(NameKeyedSample());
    const auto replaced = [](QStringList lines, int index, int field, const QString &text) {
        QStringList f = lines[index].split(',');
        f[field] = text;
        lines[index] = f.join(',');
        return lines;
    };
    // Keeping 10 fields leaves 6 values, since pass, side, number and name take the first four.
    const auto truncated = [](QStringList lines, int index, int fields) {
        lines[index] = lines[index].split(',').mid(0, fields).join(',');
        return lines;
    };
    const struct {
        const char *what;
        ExportLayout layout;
        QStringList lines;
        int line;            // from 1; 0: the whole file
        const char *words;
    } cases[] = {
        {"empty", ExportLayout::NameKeyed, {}, 0, "holds no lines"},
        {"blank lines only", ExportLayout::KeyCarrying, {"", "  "}, 0, "holds no lines"},
        {"one team", ExportLayout::NameKeyed, named.mid(0, 7), 7, "no second team line"},
        {"one team, live", ExportLayout::LiveStatistics, named.mid(0, 3), 3, "no second team line"},
        {"one team block", ExportLayout::KeyCarrying, keyed.mid(0, 8) + keyed.mid(80), 8,
         "no second team block"},
        {"pass x", ExportLayout::NameKeyed, replaced(named, 7, 0, "x"), 8, "the pass \"x\""},
        {"pass x, keyed", ExportLayout::KeyCarrying, replaced(keyed, 16, 0, "x"), 17, "the pass \"x\""},
        {"minutes 1a", ExportLayout::NameKeyed, replaced(named, 2, 29, "1a:00"), 3, "the time played \"1a:00\""},
        {"seconds missing", ExportLayout::KeyCarrying, replaced(keyed, 2, 30, "12"), 3, "the time played \"12\""},
        {"value not a number", ExportLayout::NameKeyed, replaced(named, 0, 6, "three"), 1, "value 3 \"three\""},
        {"value out of range", ExportLayout::LiveStatistics, replaced(named, 1, 5, "7e78"), 2, "value 2 \"7e78\" is out of range"},
        {"player key", ExportLayout::KeyCarrying, replaced(keyed, 3, 2, "P7"), 4, "the player key \"P7\""},
        {"team key", ExportLayout::KeyCarrying, replaced(keyed, 0, 2, ""), 1, "the team key \"\""},
        {"short player line", ExportLayout::NameKeyed, truncated(named, 1, 10), 2, "6 values where 26"},
        {"first line no team", ExportLayout::NameKeyed, named.mid(1), 1, "not a team line"},
        {"no closing lines", ExportLayout::KeyCarrying, keyed.mid(0, 80), 73, "closing lines"},
        {"closing score", ExportLayout::KeyCarrying, replaced(keyed, 81, 3, "ten"), 82, "final score"},
    };
    for (const auto &c : cases) {
        try {
            ReadGameExport(c.layout, "/in/bad.exp", c.lines);
            // Reached only if the damaged lines were accepted. The loop goes on, so one run shows
            // every row that fails.
            ADD_FAILURE() << c.what << ": read without error";
        } catch (const ExportFileError &e) {
            EXPECT_EQ(e.line(), c.line) << c.what << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("/in/bad.exp")) << c.what;
            EXPECT_TRUE(e.message().contains(c.words)) << c.what << ": " << e.message().toStdString();
            if (c.line > 0) {
                EXPECT_TRUE(e.message().contains(QString("line %1:").arg(c.line))) << c.what;
            }
        }
    }
}

TEST(ExportReaders, MissingFileIsNamed)
{
    try {
        ReadGameExportFile(ExportLayout::NameKeyed, "/no/such/game.exp");
        // FAIL records the failure and returns without throwing, so the catch below cannot swallow
        // it.
        FAIL();
    } catch (const ExportFileError &e) {
        // Compared as a whole: with no file to read there is no line to name, only the path.
        EXPECT_EQ(e.message(), "The import file /no/such/game.exp does not exist.");
    }
}
