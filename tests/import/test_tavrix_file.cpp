// The federation's game and roster files as text: lines, fields, checksum,
// rounding, the reader's refusals and readings, and the writer read back.
#include <import/TavrixGameFile.h>

#include <gtest/gtest.h>

using namespace pennant::import;

namespace {

QList<QByteArray> bytesOf(const QStringList &lines)
{
    QList<QByteArray> out;
    for (const QString &l : lines)
        out << l.toUtf8();
    return out;
}

// The lines with CR LF and a correct trailer.
QByteArray withTrailer(const QStringList &lines)
{
    // The trailer is the checksum as decimal text with nothing after it. It is worked out from the
    // lines passed in, so a test can alter the sample and still get past the checksum to the check
    // it is after.
    return JoinGameFileLines(bytesOf(lines)) + GameFileChecksum(bytesOf(lines)).toLatin1();
}

QStringList sampleLines()
{
    return {"[TavrixGameContext]",
            "2010/03/07",
            "H01;Harbour Hawks",
            " V02 ;Valley Vipers",
            "",
            "[TavrixGameResults]",
            "81;77;20;18;21;19;;20;20;20;0;;;;;;;350;;",
            "",
            "[TavrixStatisticTeamA]",
            "1001;07;Smith;Paul;30;5;9;1;3;2;2;1;2;3;4;1;2;3",
            "5;;Team;Hawks;;;;;;;;;;;;;;1",
            "1002;;Lee;Ann;",
            "",
            "",
            "[TavrixStatisticTeamB]",
            "2001;07;Ace;Gus;40;4;8",
            "2002;;Bay;Hal;10",
            "",
            ""};
}

TEST(TavrixFileText, Crc16ArcCheckValue)
{
    // 123456789 is the customary check input for CRC routines, and 47933 (0xBB3D) is the result
    // for this variant.
    EXPECT_EQ(Crc16Arc("123456789"), 47933);
    EXPECT_EQ(Crc16Arc(QByteArray()), 0);
    // The trailer covers every line followed by CR LF, the last one included.
    EXPECT_EQ(GameFileChecksum({"1234", "56789"}), QString::number(Crc16Arc("1234\r\n56789\r\n")));
}

// CR LF is one break, while LF CR is two and leaves an empty line between. A break at the very end
// opens no further line, so "a" plus CR LF is one line, and empty text has none.
TEST(TavrixFileText, LinesSplitAtEveryKindOfBreak)
{
    const struct
    {
        QByteArray text;
        QList<QByteArray> lines;
    } cases[] = {
        {"a\r\nb", {"a", "b"}},        {"a\rb\n", {"a", "b"}},   {"a\n\rb", {"a", "", "b"}},
        {"a\r\n", {"a"}},              {"", {}},                 {"\r\n", {""}},
        {"a\r\n\r\n", {"a", ""}},      {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(SplitGameFileLines(c.text), c.lines) << c.text.toStdString();
        EXPECT_EQ(SplitGameFileLines(QString::fromLatin1(c.text)).size(), c.lines.size());
    }
}

// Fields count from 1, and trailing empty fields do not exist: "1;2;;" has two, so field 3 reads
// as Error, while the empty field 2 of "1;;3" reads as empty text. As a number, text with blanks
// around it, a decimal point or too big a value gives 0. The lowest int is written as a
// subtraction because 2147483648 does not fit an int.
TEST(TavrixFileText, FieldsReadAsTheFileWritesThem)
{
    const struct
    {
        QString line;
        int field;
        int number;
        QString text;
    } cases[] = {
        {"1;;3", 2, 0, ""},          {"1;;3", 3, 3, "3"},       {"1;2;;", 3, 0, "Error"},
        {"23.5;x", 1, 0, "23.5"},    {"-4", 1, -4, "-4"},       {"+4", 1, 4, "+4"},
        {" 4 ", 1, 0, " 4 "},        {"", 1, 0, "Error"},       {"a;b", 0, 0, "Error"},
        {"99999999999", 1, 0, "99999999999"}, {"-2147483648", 1, -2147483647 - 1, "-2147483648"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(GameFileNumber(c.line, c.field), c.number) << c.line.toStdString() << " field " << c.field;
        EXPECT_EQ(GameFileText(c.line, c.field), c.text) << c.line.toStdString() << " field " << c.field;
    }
    EXPECT_EQ(GameFileFieldCount("1;;3;;;"), 3);
    EXPECT_EQ(GameFileFieldCount(";;"), 0);
}

// A tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Emptiness is decided after
// rounding, so 0.5 becomes 0 and is written as nothing.
TEST(TavrixFileText, StatisticsRoundHalfToEvenAndZeroIsEmpty)
{
    const struct
    {
        double value;
        qint64 rounded;
        QString written;
    } cases[] = {{0.5, 0, ""},  {1.5, 2, "2"},   {2.5, 2, "2"},   {3.5, 4, "4"},     {2.4999, 2, "2"},
                 {-0.5, 0, ""}, {-1.5, -2, "-2"}, {-2.5, -2, "-2"}, {0.0, 0, ""},    {12.0, 12, "12"}};
    for (const auto &c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
        EXPECT_EQ(StatFieldText(c.value), c.written) << c.value;
    }
    EXPECT_EQ(StatFieldText(QVariant()), "");
    EXPECT_EQ(StatFieldText(QVariant(), "x"), "x");
    EXPECT_EQ(StatFieldText(QString()), "");
}

TEST(TavrixGameFileReader, RefusesWhatIsNotGenuineOrComplete)
{
    const QByteArray good = withTrailer(sampleLines());
    const QString trailer = GameFileChecksum(bytesOf(sampleLines()));
    QByteArray body = JoinGameFileLines(bytesOf(sampleLines()));
    QByteArray digitChanged = good;
    // The last digit is swapped for one that surely differs: 1 becomes 2, and any other becomes 1.
    digitChanged[digitChanged.size() - 1] = digitChanged.endsWith('1') ? '2' : '1';

    const QString checksum = "Invalid Checksum, file cannot be imported";
    // The trailer must match as text: a leading zero or a blank after it leaves the number the
    // same, yet the file is refused. Two breaks after it add an empty line, which then stands last
    // in place of the checksum.
    const struct
    {
        const char *what;
        QByteArray file;
        QString message;
    } cases[] = {
        {"one digit changed", digitChanged, checksum},
        {"leading zero", body + "0" + trailer.toLatin1(), checksum},
        {"a blank", body + trailer.toLatin1() + " ", checksum},
        {"a break and an empty line", good + "\r\n\r\n", checksum},
        {"empty", QByteArray(), checksum},
        {"a body line changed", QByteArray(good).replace("81;77", "81;78"), checksum},
    };
    for (const auto &c : cases) {
        try {
            (void)ReadTavrixGameFile(c.file);
            ADD_FAILURE() << c.what << " was read";
        } catch (const TavrixFileError &e) {
            EXPECT_EQ(e.message(), c.message) << c.what;
        }
    }
    // One line break after the trailer makes no extra line: still genuine.
    EXPECT_NO_THROW((void)ReadTavrixGameFile(good + "\r\n"));

    // Each missing section, found in the order results, team A, team B, context.
    const struct
    {
        const char *header;
        const char *message;
    } sections[] = {{"[TavrixGameResults]", "Invalid file, missing TavrixGameResults section"},
                    {"[TavrixStatisticTeamA]", "Invalid file, missing TavrixStatisticTeamA section"},
                    {"[TavrixStatisticTeamB]", "Invalid file, missing TavrixStatisticTeamB section"},
                    {"[TavrixGameContext]", "Invalid file, missing TavrixGameContext section"}};
    for (const auto &s : sections) {
        QStringList lines = sampleLines();
        // Renaming the header keeps the line count, and the trailer is computed afterwards, so the
        // reader gets past the checksum and stops at the missing section.
        lines.replace(lines.indexOf(s.header), "[Other]");
        try {
            (void)ReadTavrixGameFile(withTrailer(lines));
            ADD_FAILURE() << s.header << " missing was read";
        } catch (const TavrixFileError &e) {
            EXPECT_EQ(e.message(), s.message);
        }
    }
    // Headers are found in any letter case.
    QStringList lower = sampleLines();
    lower[5] = "[tavrixgameresults]";
    EXPECT_NO_THROW((void)ReadTavrixGameFile(withTrailer(lower)));
}

TEST(TavrixGameFileReader, ReadsContextResultsAndStatisticLines)
{
    const TavrixGame g = ReadTavrixGameFile(withTrailer(sampleLines()));
    EXPECT_EQ(g.date, QDate(2010, 3, 7));
    EXPECT_EQ(g.teamA, "H01");
    EXPECT_EQ(g.teamB, "V02");
    EXPECT_EQ(g.scoreA, 81);
    EXPECT_EQ(g.scoreB, 77);
    EXPECT_EQ(g.extraPeriods, 0);
    EXPECT_EQ(g.attendance, 350);
    // Fields 3 to 10 hold the four periods in pairs, A before B. The empty field 7 reads 0, giving
    // {0, 20}. Team A's periods add to 61 against a score of 81, and that is not reported as a
    // problem.
    const QList<std::array<int, 2>> periods = {{20, 18}, {21, 19}, {0, 20}, {20, 20}};
    EXPECT_EQ(g.periodPoints, periods);
    EXPECT_TRUE(TavrixResultsProblem(g).isEmpty());

    ASSERT_EQ(g.teamALines.size(), 3);
    const TavrixStatLine &smith = g.teamALines.at(0);
    EXPECT_EQ(smith.line, 10);
    EXPECT_EQ(smith.identifier, 1001);
    EXPECT_EQ(smith.playNo, "07");            // team A keeps the text
    EXPECT_TRUE(smith.started);
    EXPECT_EQ(smith.stats.value(20), 30);
    EXPECT_EQ(smith.stats.value(7), 4);       // fouls into Stat7 alone
    EXPECT_FALSE(smith.stats.contains(8));
    // Worked out from the line's counts, not read from it: 10 + 3 + 2 = 15. The percentages that
    // follow come from fields 6 and 7 (5 of 9) and fields 8 and 9 (1 of 3).
    EXPECT_EQ(smith.stats.value(21), 2 * 5 + 3 * 1 + 2);
    EXPECT_DOUBLE_EQ(smith.stats.value(3), 5 * 100.0 / 9);
    EXPECT_DOUBLE_EQ(smith.stats.value(6), 100.0 / 3);
    // Both kinds of attempt together, 9 + 3, then both kinds made, 5 + 1, which give the 50
    // percent in Stat27.
    EXPECT_EQ(smith.stats.value(25), 12);
    EXPECT_EQ(smith.stats.value(26), 6);
    EXPECT_DOUBLE_EQ(smith.stats.value(27), 50.0);
    // 2pm + 3pm + points + Stat9 + Stat10 + Stat11 + Stat24 - 3pa - 2pa - fouls - Stat12
    EXPECT_EQ(smith.stats.value(28), 5 + 1 + 15 + 3 + 3 + 2 + 3 - 3 - 9 - 4 - 1);
    EXPECT_TRUE(g.teamALines.at(1).teamTotal);
    EXPECT_EQ(g.teamALines.at(1).stats.value(10), 1);
    const TavrixStatLine &lee = g.teamALines.at(2);  // only the names: every statistic 0
    EXPECT_EQ(lee.playNo, "");
    EXPECT_FALSE(lee.started);
    for (int column : TavrixStatColumns)
        EXPECT_EQ(lee.stats.value(column), 0);
    // Lee has no attempts to divide by, and the percentage is then a plain 0.
    EXPECT_EQ(lee.stats.value(3), 0);

    ASSERT_EQ(g.teamBLines.size(), 2);
    EXPECT_EQ(g.teamBLines.at(0).playNo, "7");  // team B: the number's text
    // Bay's empty number field reads as 0 and so becomes "0", while team A keeps an empty number
    // empty, as Lee's line shows.
    EXPECT_EQ(g.teamBLines.at(1).playNo, "0");
}

TEST(TavrixGameFileReader, ExtraPeriodsDatesAndOpenSections)
{
    // Field 11 is the number of extra periods, fields 12 to 17 hold three pairs, and the
    // attendance stays in field 18. A fourth extra period thus gets {0, 0}, even with values in
    // fields 19 and 20. For 5 or -1 the period list stays empty.
    const struct
    {
        const char *results;
        int extra;
        QList<std::array<int, 2>> periods;
        int attendance;
        QString problem;
    } cases[] = {
        {"1;2;1;1;1;1;1;1;1;1;3;5;6;7;8;9;10;400;;", 3,
         {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {5, 6}, {7, 8}, {9, 10}}, 400, ""},
        // Four extra periods: period 8 has no fields of its own and reads 0.
        {"1;2;1;1;1;1;1;1;1;1;4;5;6;7;8;9;10;400;11;12", 4,
         {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {5, 6}, {7, 8}, {9, 10}, {0, 0}}, 400, ""},
        {"1;2;;;;;;;;;5", 5, {}, 0, "Invalid number of extra periods."},
        {"1;2;;;;;;;;;-1", -1, {}, 0, "Invalid number of extra periods."},
        {"-999;2", 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0, "Valid team scores are not present for this game"},
        {";", 0, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 0, ""},   // empty scores read 0
    };
    for (const auto &c : cases) {
        QStringList lines = sampleLines();
        lines[6] = c.results;
        // A bad results line does not make the reader throw. It returns the game as read, and
        // TavrixResultsProblem gives the reason, so a caller has to ask for it.
        const TavrixGame g = ReadTavrixGameFile(withTrailer(lines));
        EXPECT_EQ(g.extraPeriods, c.extra) << c.results;
        EXPECT_EQ(g.periodPoints, c.periods) << c.results;
        EXPECT_EQ(g.attendance, c.attendance) << c.results;
        EXPECT_EQ(TavrixResultsProblem(g), c.problem) << c.results;
    }

    // A date written with "-", and a team line without ";" (no identifier).
    QStringList lines = sampleLines();
    lines[1] = "2010-03-07";
    lines[2] = "H01 Harbour Hawks";
    // Team B's section runs to the end of the file.
    lines.removeLast();
    lines.removeLast();
    // With the empty lines gone, the trailer directly follows Bay's line. It must not count as a
    // third statistic line of team B.
    const TavrixGame g = ReadTavrixGameFile(withTrailer(lines));
    EXPECT_EQ(g.date, QDate(2010, 3, 7));
    EXPECT_EQ(g.teamA, "");
    EXPECT_EQ(g.teamBLines.size(), 2);
}

TEST(TavrixGameFileWriter, WritesTheLayoutAndReadsBack)
{
    TavrixExportGame e;
    e.date = QDate(2010, 3, 7);
    e.teamAId = "H01";
    e.teamAName = "Harbour Hawks";
    e.teamBId = "V02";
    e.teamBName = "Valley Vipers";
    e.scoreA = 81.0;
    e.scoreB = QVariant();
    // Periods are given by number and may be null or left out. Period 2's zero, period 3's null
    // and team A's absent period 4 all end up as empty fields, while team B's 2.5 rounds to 2.
    e.periodPointsA = {{1, 20.0}, {2, 0.0}, {3, QVariant()}};
    e.periodPointsB = {{1, 18.0}, {4, 2.5}};
    TavrixExportRow a1{"1001", "12", "Smith", "Paul", {{20, 30.5}, {2, 1.5}, {7, 2.0}, {8, 1.0}}};
    TavrixExportRow a2{"1002", "", "Lee", "Ann", {}};
    TavrixExportRow a3{"5", "4", "Team", "", {{10, 1.0}}};
    e.rowsA = {a1, a2, a3};
    TavrixExportRow b1{"2001", "07", "Ace", "Gus", {{20, 40.0}, {7, QVariant()}, {8, 1.0}}};
    e.rowsB = {b1};

    // Rows do not keep the order given: with numbers empty, 4 and 12, Lee comes first and Smith
    // last, where text order would put 12 before 4. Smith's 2.0 in Stat7 and 1.0 in Stat8 share
    // one field as 3. Extra periods and attendance are written as 0, unlike a zero statistic,
    // which is left empty.
    const QStringList expected = {"[TavrixGameContext]",
                                  "2010/03/07",
                                  "H01;Harbour Hawks",
                                  "V02;Valley Vipers",
                                  "",
                                  "[TavrixGameResults]",
                                  "81;;20;18;;;;;;2;0;;;;;;;0;;",
                                  "",
                                  "[TavrixStatisticTeamA]",
                                  "1002;;Lee;Ann;;;;;;;;;;;;;;",
                                  "5;4;Team;;;;;;;;;;;;;;;1",
                                  "1001;12;Smith;Paul;30;2;;;;;;;;;3;;;",
                                  "",
                                  "",
                                  "[TavrixStatisticTeamB]",
                                  "2001;07;Ace;Gus;40;;;;;;;;;;1;;;",
                                  "",
                                  ""};
    EXPECT_EQ(TavrixGameFileLines(e), expected);

    const QByteArray file = WriteTavrixGameFile(e);
    EXPECT_FALSE(file.endsWith('\n'));
    EXPECT_TRUE(file.startsWith("[TavrixGameContext]\r\n2010/03/07\r\n"));

    // The trip out and back loses some detail: the null score becomes 0, 30.5 becomes 30, and team
    // B's number 07 comes back as 7.
    const TavrixGame g = ReadTavrixGameFile(file);
    EXPECT_EQ(g.scoreA, 81);
    EXPECT_EQ(g.scoreB, 0);
    const QList<std::array<int, 2>> periods = {{20, 18}, {0, 0}, {0, 0}, {0, 2}};
    EXPECT_EQ(g.periodPoints, periods);
    ASSERT_EQ(g.teamALines.size(), 3);
    EXPECT_EQ(g.teamALines.at(2).stats.value(7), 3);   // fouls 2 + 1
    EXPECT_EQ(g.teamALines.at(2).stats.value(20), 30); // 30.5 to even
    EXPECT_EQ(g.teamBLines.at(0).playNo, "7");
    EXPECT_EQ(g.teamBLines.at(0).stats.value(7), 1);
}

TEST(TavrixRosterReader, ReadsSectionsAndSkipsWhatItCannotRead)
{
    const QByteArray text = "junk\r\n"
                            "[tavrixcompetitioncontext]\r\n"
                            "Season 2024;U16B\r\n"
                            "\r\n"
                            "[TavrixClub]\r\n"
                            "\r\n"
                            "xx [TavrixClub] xx\r\n"
                            "Code=HAW=K\r\n"
                            "Name=" + QByteArray(60, 'N') + "\r\n"
                            "1001;01/02/2008;Smith;Paul;extra\r\n"
                            "1002;01/02/2008;Lee\r\n"
                            "\r\n"
                            "[TavrixClub]\r\n"
                            "VIP\r\n"
                            "Name=Vipers\r\n"
                            "2001;;Ace;Gus\r\n"
                            "\r\n"
                            "[TavrixClub]\r\n"
                            "OnlyCode\r\n"
                            "\r\n"
                            "[TavrixClub]";
    const TavrixRoster r = ReadTavrixRoster(text);
    EXPECT_TRUE(r.hasContext);
    EXPECT_TRUE(r.contextValid);
    EXPECT_EQ(r.season, "Season 2024");
    EXPECT_EQ(r.abbreviation, "U16B");
    ASSERT_EQ(r.teams.size(), 2);
    // The first "=" alone splits the line, so Code=HAW=K gives HAW=K.
    EXPECT_EQ(r.teams.at(0).code, "HAW=K");
    EXPECT_EQ(r.teams.at(0).name, QString(50, 'N'));
    // Lee's line has just three fields and is skipped, while Smith's fifth field is ignored. An
    // empty birth date, as on Gus's line, does not stop a player from being read.
    ASSERT_EQ(r.teams.at(0).players.size(), 1);
    EXPECT_EQ(r.teams.at(0).players.at(0).line, 10);
    EXPECT_EQ(r.teams.at(0).players.at(0).surname, "Smith");
    EXPECT_EQ(r.teams.at(0).players.at(0).birthDateText, "01/02/2008");
    EXPECT_EQ(r.teams.at(1).code, "VIP");   // no "=": the whole line
    EXPECT_EQ(r.teams.at(1).name, "Vipers");
    ASSERT_EQ(r.teams.at(1).players.size(), 1);
    EXPECT_EQ(r.teams.at(1).players.at(0).firstName, "Gus");

    // A bad player line is noted with its team. A club that could not be read has no team to hold
    // the note, so it goes to the roster's own list.
    ASSERT_EQ(r.teams.at(0).skipped.size(), 1);
    EXPECT_TRUE(r.teams.at(0).skipped.at(0).startsWith("Line 11:"));
    const QStringList skipped = {"Line 5:", "Line 18:", "Line 21:"};
    ASSERT_EQ(r.skipped.size(), skipped.size()) << r.skipped.join("\n").toStdString();
    for (int i = 0; i < skipped.size(); ++i)
        EXPECT_TRUE(r.skipped.at(i).startsWith(skipped.at(i))) << r.skipped.at(i).toStdString();

    const struct
    {
        QByteArray text;
        // The first flag tells that the header was found, the second that both season and
        // abbreviation were there. Unlike the club header, the context header has to start its
        // line: with one blank in front it is not found.
        bool has, valid;
    } contexts[] = {{"[TavrixCompetitionContext]\r\nSeasonOnly", true, false},
                    {"[TavrixCompetitionContext]\r\n;ABB", true, false},
                    {"[TavrixCompetitionContext]", true, false},
                    {" [TavrixCompetitionContext]\r\nS;A", false, false}};
    for (const auto &c : contexts) {
        const TavrixRoster x = ReadTavrixRoster(c.text);
        EXPECT_EQ(x.hasContext, c.has) << c.text.toStdString();
        EXPECT_EQ(x.contextValid, c.valid) << c.text.toStdString();
    }
}

} // namespace
