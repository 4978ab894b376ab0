// The game definition text as read: sections, values, kinds and stamps.
#include "import/GameDefinitionFile.h"

#include <gtest/gtest.h>

using namespace pennant::gameimport;

namespace {

// Each type letter has its own idea of unreadable text, and the default steps in only then.
TEST(GameDefinitionValues, TypeLettersConvertOrFallBackToTheDefault)
{
    struct Case
    {
        const char *text;
        char type;
        QVariant defaultValue;
        QVariant expected;
    };
    // Type B answers with the texts "T" and "F", not with a bool. An empty field gives the default
    // for B and I, but for S it is a valid empty text. Quotes are removed only when they are the
    // outermost characters: with spaces around them the spaces go and the quotes stay, and a lone
    // quote is kept. N accepts a decimal point but not a comma.
    const QList<Case> cases = {
        {"T", 'B', "X", "T"},
        {"yes", 'B', "X", "T"},
        {"no", 'B', "X", "F"},
        {"", 'B', "X", "X"},
        {" 2024-03-09 ", 'D', QDate(), QDate(2024, 3, 9)},
        {"09/03/2024", 'D', QDate(2001, 1, 1), QDate(2001, 1, 1)},
        {" 42 ", 'I', -100, 42},
        {"4x", 'I', -100, -100},
        {"", 'I', -100, -100},
        {"first<br>second<BR>third\tend", 'M', "", "first\nsecond\nthird end"},
        {"12.5", 'N', -100.0, 12.5},
        {"12,5", 'N', -100.0, -100.0},
        {"\"F\"", 'S', "d", "F"},
        {"\"", 'S', "d", "\""},
        {" \"Zoë Müller\" ", 'S', "d", "\"Zoë Müller\""},
        {"\"a\tb\"", 'S', "d", "a b"},
        {"", 'S', "d", ""},
        {"14:05", 'T', QTime(0, 0), QTime(14, 5)},
        {"9:30:15", 'T', QTime(0, 0), QTime(9, 30, 15)},
        {"late", 'T', QTime(0, 0), QTime(0, 0)},
    };
    for (const Case &c : cases) {
        // The value sits at index 1 behind a filler, so a reader that ignored the index would
        // return "x".
        const QVariant v = ReadFieldValue({QStringLiteral("x"), QString::fromUtf8(c.text)}, 1, c.defaultValue, c.type);
        EXPECT_EQ(v, c.expected) << c.type << " " << c.text;
    }
    // A field past the end of the record is absent: the default, whatever the type.
    EXPECT_EQ(ReadFieldValue({QStringLiteral("1")}, 3, QStringLiteral("none"), 'S'), QVariant("none"));
    // A negative index is treated like a field past the end and must not be used to reach into the
    // record.
    EXPECT_EQ(ReadFieldValue({QStringLiteral("1")}, -1, 7, 'I'), QVariant(7));
}

TEST(GameDefinitionValues, PlayingTimesAsMinutes)
{
    // The part after the colon is seconds: 12:30 is 12 + 30/60 = 12.5, and "12:5" means five
    // seconds, not fifty. Unreadable minutes count as 0 while the seconds still count, and a text
    // without a colon gives 0.
    const QList<QPair<QString, double>> minutes = {
        {"12:30", 12.5}, {"12:05", 12 + 5 / 60.0}, {"12:5", 12 + 5 / 60.0}, {"45", 0}, {"", 0}, {"x:30", 0.5},
        {" 3:07 ", 3 + 7 / 60.0}};
    for (const auto &m : minutes)
        EXPECT_DOUBLE_EQ(MinutesTextToNumber(m.first), m.second) << m.first.toStdString();
    // Unlike the function above, this one also takes plain numbers, so "45" is 45 here.
    const QList<QPair<QString, double>> times = {{"12:30", 12.5}, {"12.5", 12.5}, {"", 0}, {"45", 45}, {"abc", 0}};
    for (const auto &t : times)
        EXPECT_DOUBLE_EQ(PlayingTimeValue(t.first), t.second) << t.first.toStdString();
}

TEST(GameDefinitionSections, SearchFindsMarkersInAnyCaseAnywhereInALine)
{
    struct Case
    {
        const char *name;
        QStringList lines;
        QString expected;
    };
    // Blank lines inside a section are dropped, but the spaces within a kept line stay, as in "
    // GameID ". A start without its end yields nothing instead of the rest of the file.
    const QList<Case> cases = {
        {"lower-case markers",
         {"###game_definition_start###", "GameID", "7", "###game_definition_end###"},
         "GameID\n7"},
        {"text around the markers",
         {"junk ###Game_Definition_START### junk", "GameID", "", "  ", "8", "x ###GAME_DEFINITION_END### y"},
         "GameID\n8"},
        {"no end line", {"###Game_Definition_START###", "GameID", "9"}, ""},
        {"two sections: the first",
         {"###Game_Definition_START###", "A", "1", "###Game_Definition_END###", "###Game_Definition_START###", "B",
          "2", "###Game_Definition_END###"},
         "A\n1"},
        {"lines outside sections ignored",
         {"hello", "###Game_Definition_START###", " GameID ", "###Game_Definition_END###", "bye"},
         " GameID "},
    };
    for (const Case &c : cases) {
        TGameDefinitionText text(c.lines);
        EXPECT_EQ(text.readSection(QStringLiteral("Game_Definition")), c.expected) << c.name;
    }
}

TEST(GameDefinitionSections, RemovingASectionLetsTheNextOfTheSameNameBeFound)
{
    TGameDefinitionText text({"###GAME_IMPORT_START###", "a", "###GAME_IMPORT_END###", "###GAME_IMPORT_START###",
                              "b", "###GAME_IMPORT_END###"});
    // Passing true takes the section out after reading. Without it the second call would find "a"
    // again, since the first match wins.
    EXPECT_EQ(text.readSection(QStringLiteral("GAME_IMPORT"), true), "a");
    EXPECT_EQ(text.readSection(QStringLiteral("GAME_IMPORT"), true), "b");
    EXPECT_EQ(text.readSection(QStringLiteral("GAME_IMPORT"), true), "");
    // The marker lines go together with the content, so nothing is left over.
    EXPECT_TRUE(text.lines().isEmpty());
}

TEST(GameDefinitionSections, HeaderColumnsAndShortRecords)
{
    // The blank line between header and records is not counted as a record. The first record stops
    // before GOALS, the second has an empty PERIOD between two TABs.
    const TSection s = TSection::parse(QStringLiteral("TeamID\tperiod\tGOALS\t\nteam\t1\nx\t\t3"));
    EXPECT_EQ(s.columns(), QStringList({"TEAMID", "PERIOD", "GOALS"}));  // the trailing TAB adds no column
    // Column names are stored in upper case and looked up in any case.
    EXPECT_EQ(s.columnIndex("Goals"), 2);
    EXPECT_EQ(s.recordCount(), 2);
    EXPECT_EQ(s.value(0, "GOALS", -100, 'I'), QVariant(-100));  // missing trailing field
    EXPECT_EQ(s.value(1, "PERIOD", -100, 'I'), QVariant(-100)); // empty field keeps its place
    EXPECT_EQ(s.value(1, "GOALS", -100, 'I'), QVariant(3));
    // The raw text keeps its TABs, including the one for the empty field.
    EXPECT_EQ(s.recordText(1), "x\t\t3");
    EXPECT_FALSE(s.has("MISSING"));
}

TEST(GameDefinitionSections, AStartWithoutItsEndIsReportedWithItsLine)
{
    TSectionProblem problem;
    EXPECT_FALSE(TGameDefinitionText({"###A_START###", "###A_END###"}).firstUnclosedSection(problem));
    EXPECT_TRUE(TGameDefinitionText({"###A_START###", "###A_END###", "", "###Team_Statistics_START###", "h"})
                    .firstUnclosedSection(problem));
    // The name is reported in the spelling of the file, without the marker's ending.
    EXPECT_EQ(problem.name, "Team_Statistics");
    EXPECT_EQ(problem.line, 4);
}

TEST(GameDefinitionKinds, DetectedFromTheContentInOrder)
{
    // Some texts match two kinds, which fixes the order of the tests: the bracketed results
    // heading and the webcasting tag both win over a definition marker. Text that matches nothing
    // is taken as a definition.
    const QList<QPair<QString, GameFileKind>> cases = {
        {"[tavrixgameresults]\n###Game_Definition_START###", GameFileKind::Federation},
        {"x ###Game_Definition_START### y", GameFileKind::Definition},
        {"###GAME_DEFINITION_START###<webcasting", GameFileKind::BasketballXml},
        {"<?xml?><webcasting><msg/>", GameFileKind::BasketballXml},
        {"<bsgame source=\"x\">", GameFileKind::BaseballXml},
        {"anything else", GameFileKind::Definition},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DetectGameFileKind(c.first), c.second) << c.first.toStdString();
}

TEST(GameDefinitionIdentity, AbsentColumnsStayNotGiven)
{
    // Zero and NotGiven are different answers: GameID holds a real 0, and Team2 holds "x", which
    // reads as 0 because the column exists. Only a missing column gives NotGiven.
    const TGameIdentity full = ReadGameIdentity(TSection::parse(
        QStringLiteral("GameID\tTeam1\tTeam2\tCompID\tGameDate\tTeam1Name\n0\t11\tx\t5\t2024-05-04\t\"Lions\"")));
    EXPECT_EQ(full.gameId, 0);
    EXPECT_EQ(full.team1, 11);
    EXPECT_EQ(full.team2, 0);  // present but not a number
    EXPECT_EQ(full.compId, 5);
    EXPECT_EQ(full.gameDate, QDate(2024, 5, 4));
    EXPECT_EQ(full.team1Name, "Lions");
    const TGameIdentity bare = ReadGameIdentity(TSection::parse(QStringLiteral("GameID\n12")));
    EXPECT_EQ(bare.gameId, 12);
    EXPECT_EQ(bare.team1, NotGiven);
    EXPECT_EQ(bare.compId, NotGiven);
}

TEST(GameDefinitionStamps, EveryStampReadInOrder)
{
    // The second stamp lacks three columns and has a bad date and an empty time; it must still be
    // returned, filled with defaults.
    const QStringList lines = {"###Game_Definition_START###", "GameID", "1", "###Game_Definition_END###",
                               "###GAME_IMPORT_START###", "ImportDate\tImportTime\tGameID\tComputerName\tDatabaseName",
                               "2024-05-04\t14:30\t1\t\"desk\"\t\"North\"", "###GAME_IMPORT_END###",
                               "###GAME_IMPORT_START###", "ImportDate\tImportTime", "bad\t", "###GAME_IMPORT_END###"};
    const QList<TImportStamp> stamps = ReadImportStamps(TGameDefinitionText(lines));
    ASSERT_EQ(stamps.size(), 2);
    // The time gains seconds and the date turns to day/month/year. The two spaces before "on
    // computer" are part of the expected text.
    EXPECT_EQ(ImportStampLine(stamps.at(0)),
              "Imported at 14:30:00 on 04/05/2024 into database \"North\"  on computer \"desk\"");
    // An unreadable date falls back to 1 January 2001 and a missing time to midnight, so the stamp
    // still holds valid values.
    EXPECT_EQ(stamps.at(1).date, QDate(2001, 1, 1));
    EXPECT_EQ(stamps.at(1).time, QTime(0, 0));
}

TEST(GameDefinitionLines, Utf8AndWindows1252AreBothRead)
{
    // The bytes c3 ab are ë in UTF-8. Carriage returns are removed, and the final line break adds
    // no empty line.
    EXPECT_EQ(GameFileLines(QByteArray("a\r\nZo\xc3\xab\r\n")), QStringList({"a", QString::fromUtf8("Zoë")}));
    // A lone fc byte is not valid UTF-8, so the text has to be read as Windows-1252, where it is
    // ü.
    EXPECT_EQ(GameFileLines(QByteArray("M\xfcller\n")), QStringList({QString::fromUtf8("Müller")}));
}

} // namespace
