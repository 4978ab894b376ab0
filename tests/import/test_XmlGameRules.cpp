// The rules of the XML game files and the files themselves: clock, action
// times, descriptions, free-throw runs, minutes, names, the declaration fix
// and the append in front of a closing tag.
#include "import/XmlGameFile.h"
#include "import/XmlGameReaders.h"
#include "import/XmlGameRules.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pennant::import;

namespace {

// A failed open is only recorded, since ASSERT_TRUE needs a void function, and the caller then
// compares against empty bytes. Without the Text flag, CR LF pairs come back exactly as stored.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The file closes when f goes out of scope, so the bytes are on disk before the next call opens
// the same path. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
void WriteBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(XmlGameRules, DescriptionsFollowTheirTable)
{
    struct Case
    {
        const char *desc;
        ActionDescription expected;
    };
    // For shots the second word becomes the action when it is "2pt" or "3pt", so "shot 3pt missed"
    // gives "3pt", while "shot blocked" stays "shot". "period end game" moves "game" to the front,
    // whatever its case, but "period Start" keeps its capital. The flag is not only for made
    // shots: "steal 12" and "rebound offensive" give true, while a bare "assist" gives false.
    const Case cases[] = {
        {"jumpball", {"jumpball", "", "", false}},
        {"shot 3pt missed", {"3pt", "", "", false}},
        {"shot 2pt made", {"2pt", "", "", true}},
        {"shot blocked", {"shot", "", "", false}},
        {"freethrow made", {"freethrow", "", "", true}},
        {"freethrow 1 made", {"freethrow", "", "", true}},
        {"freethrow missed", {"freethrow", "", "", false}},
        {"foulon anything here", {"foulon", "", "", true}},
        {"assist", {"assist", "", "", false}},
        {"steal 12", {"steal", "", "", true}},
        {"period end game", {"game", "end", "", true}},
        {"period END Game", {"game", "end", "", true}},
        {"period end quarter", {"period", "end", "", true}},
        {"period start", {"period", "start", "", true}},
        {"period Start", {"period", "Start", "", true}},
        {"foul personal 2fta", {"foul", "personal", "2fta", true}},
        {"foul technical bench coach", {"foul", "technical", "bench coach", true}},
        {"rebound offensive", {"rebound", "offensive", "", true}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DescribeAction(QString::fromLatin1(c.desc)), c.expected) << c.desc;
}

TEST(XmlGameRules, FreeThrowRunsAreNumbered)
{
    // Joining with commas makes entries that are not free throws visible as gaps: ",1of1," is
    // three entries, of which only the middle one has text.
    const auto subtypes = [](std::initializer_list<const char *> types) {
        QStringList list;
        for (const char *t : types)
            list << QString::fromLatin1(t);
        return FreeThrowSubtypes(list).join(QLatin1Char(','));
    };
    const QString ft = QStringLiteral("freethrow");
    EXPECT_EQ(subtypes({"2pt", "freethrow", "foul"}), QStringLiteral(",1of1,"));
    // The total already stands in the first entry of a run, so it can only be known once the end
    // of the run has been found.
    EXPECT_EQ(subtypes({"freethrow", "freethrow", "assist"}), QStringLiteral("1of2,2of2,"));
    EXPECT_EQ(subtypes({"freethrow", "freethrow", "freethrow"}), QStringLiteral("1of3,2of3,3of3"));
    // A fourth in a row follows a run of three directly and is passed over.
    EXPECT_EQ(subtypes({"freethrow", "freethrow", "freethrow", "freethrow"}), QStringLiteral("1of3,2of3,3of3,"));
    // Another action ends a run and the count starts again: one free throw gives "1of1", the foul
    // an empty entry, and the next two "1of2" and "2of2".
    EXPECT_EQ(subtypes({"freethrow", "foul", "freethrow", "freethrow"}), QStringLiteral("1of1,,1of2,2of2"));
    // Checked on the list itself, because an empty list and a list with one empty entry would both
    // join to an empty string.
    EXPECT_TRUE(FreeThrowSubtypes({}).isEmpty());
}

TEST(XmlGameRules, ActionTimesBecomeUniversalTime)
{
    // The fallback for unreadable times is passed in, so a fixed value far from the other expected
    // times shows exactly which rows fell back.
    const QDateTime now(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    struct Case
    {
        const char *at;
        QDateTime expected;
    };
    // The offset is subtracted: 19:30:02 at -0500 becomes 00:30:02 on the next day, and 01:15 at
    // +0930 becomes 15:45 on the day before. Without an offset the time counts as universal
    // already. Single digits and absent seconds are accepted, but one bad field discards the whole
    // text and gives the fallback.
    const Case cases[] = {
        {"2012-05-01 19:30:02.000 +1000", QDateTime(QDate(2012, 5, 1), QTime(9, 30, 2), Qt::UTC)},
        {"2012-05-01 19:30:02.000 -0500", QDateTime(QDate(2012, 5, 2), QTime(0, 30, 2), Qt::UTC)},
        {"2012-05-01 01:15:00 +0930", QDateTime(QDate(2012, 4, 30), QTime(15, 45, 0), Qt::UTC)},
        {"2012-05-01 19:30:02", QDateTime(QDate(2012, 5, 1), QTime(19, 30, 2), Qt::UTC)},
        {"2012-5-1 7:05 +0000", QDateTime(QDate(2012, 5, 1), QTime(7, 5, 0), Qt::UTC)},
        {"2012-02-30 19:30:02", now},  // no such day
        {"2012-05-01 24:30:02", now},  // no such hour
        {"yesterday noon", now},
        {"2012-05-01 555555555555:30:02", now},   // a run of digits no field holds
        {"20120000000000-05-01 19:30:02", now},
        {"", now},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ActionTimeToUtc(QString::fromLatin1(c.at), now), c.expected) << c.at;
}

TEST(XmlGameRules, ClockMinutesAndNumbers)
{
    EXPECT_EQ(ParseGameClock(QStringLiteral("9:45")), (GameClock{9, 45}));
    // A dot separates minutes from seconds just as a colon does, but where a colon is present it
    // decides, as the next check shows.
    EXPECT_EQ(ParseGameClock(QStringLiteral("9.45")), (GameClock{9, 45}));
    EXPECT_EQ(ParseGameClock(QStringLiteral("10:05.3")), (GameClock{10, 0})); // "05.3" is not a whole number
    // With a separator present, an unreadable half counts as 0. Only a text without a separator
    // gives no clock at all.
    EXPECT_EQ(ParseGameClock(QStringLiteral("x:30")), (GameClock{0, 30}));
    EXPECT_EQ(ParseGameClock(QStringLiteral("x")), std::nullopt);
    // The clock's minutes go into the minute field of the time, so 9:45 is nine minutes past
    // midnight and not a quarter to ten.
    EXPECT_EQ(ParseGameClock(QStringLiteral("9:45"))->asTime(), QTime(0, 9, 45));

    // Compared with a tolerance because 5/60 has no exact binary form, whereas 7:30 gives exactly
    // 7.5.
    EXPECT_NEAR(MinutesFromText(QStringLiteral("12:05")), 12 + 5 / 60.0, 1e-9);
    EXPECT_DOUBLE_EQ(MinutesFromText(QStringLiteral("7:30")), 7.5);
    // A number without a colon is not taken as minutes: "45" gives 0, not 45.
    EXPECT_DOUBLE_EQ(MinutesFromText(QStringLiteral("45")), 0.0);
    EXPECT_DOUBLE_EQ(MinutesFromText(QStringLiteral("00:00")), 0.0);
    EXPECT_DOUBLE_EQ(MinutesFromText(QString()), 0.0);

    EXPECT_EQ(XmlInt(QStringLiteral("12")), 12);
    EXPECT_EQ(XmlInt(QStringLiteral("1.5")), 0);
    // The second argument is what comes back when the text is no whole number. Left out, it is 0,
    // as with "1.5" above.
    EXPECT_EQ(XmlInt(QString(), -1), -1);
    EXPECT_DOUBLE_EQ(XmlDecimal(QStringLiteral("45.5")), 45.5);
    // Only the dot is a decimal separator. A comma makes the whole text unreadable, so the result
    // is 0 and not 45.
    EXPECT_DOUBLE_EQ(XmlDecimal(QStringLiteral("45,5")), 0.0);
    EXPECT_EQ(WinsLosses(QStringLiteral("2-1")), std::make_pair(2, 1));
    // Without the dash neither half is used, so a lone "3" does not count as three wins.
    EXPECT_EQ(WinsLosses(QStringLiteral("3")), std::make_pair(0, 0));
    EXPECT_EQ(TimeOfDayOrMidnight(QStringLiteral("9:45")), QTime(9, 45));
    EXPECT_EQ(TimeOfDayOrMidnight(QStringLiteral("junk")), QTime(0, 0));
}

TEST(XmlGameRules, PlayerNamesGiveTheirSearches)
{
    // The leading words in capitals form the surname, the next word is the first name and the one
    // after it the second name.
    const SplitName split = SplitPlayerName(QStringLiteral("VAN DER BERG Jan Piet"));
    EXPECT_EQ(split, (SplitName{"VAN DER BERG", "Jan", "Piet"}));
    // The searches are in capitals, with % as the SQL wildcard after the surname: first the full
    // surname, then its first word alone, then that word with both given names.
    const QList<NamePattern> expected{{"VAN DER BERG%", "JAN"}, {"VAN%", "JAN"}, {"VAN%", "JAN PIET"}};
    EXPECT_EQ(PlayerNamePatterns(split), expected);

    EXPECT_EQ(SplitPlayerName(QStringLiteral("Smith John")), (SplitName{"Smith", "John", ""}));
    // A single word serves as surname and first name alike.
    EXPECT_EQ(SplitPlayerName(QStringLiteral("Cher")), (SplitName{"Cher", "Cher", ""}));
    // The dot is dropped from the surname, and a third given name, here "Lee", is ignored.
    EXPECT_EQ(SplitPlayerName(QStringLiteral("ST. JOHN Mary Ann Lee")), (SplitName{"ST JOHN", "Mary", "Ann"}));
    // When every word is in capitals nothing marks the end of the surname, so it takes the whole
    // text and the last word serves as first name too.
    EXPECT_EQ(SplitPlayerName(QStringLiteral("O NEIL PAT")), (SplitName{"O NEIL PAT", "PAT", ""}));
    // A surname of one word without a second name gives a single search, as the shorter form would
    // only repeat it.
    EXPECT_EQ(PlayerNamePatterns(SplitPlayerName(QStringLiteral("Smith John"))),
              (QList<NamePattern>{{"SMITH%", "JOHN"}}));
    // An empty name must give no search, since a bare "%" would match every surname.
    EXPECT_TRUE(PlayerNamePatterns(SplitPlayerName(QString())).isEmpty());
}

TEST(XmlGameFile, DeclarationIsAddedOnlyWhereMissing)
{
    // A file starting with its document element gets the declaration, every
    // line then ended by CR LF and its bytes (UTF-8 here) kept.
    const QByteArray utf8Body = "<msg>\n<t n=\"\xC3\xA9\"/>\n</msg>";
    bool changed = false;
    EXPECT_EQ(WithXmlDeclaration(utf8Body, &changed),
              QByteArray(XmlGameDeclaration) + "\r\n<msg>\r\n<t n=\"\xC3\xA9\"/>\r\n</msg>\r\n");
    EXPECT_TRUE(changed);

    // Left byte for byte as they are: a file with a different declaration, one with blanks ahead
    // of its declaration, and an empty one. Their line ends are not turned into CR LF either.
    for (const QByteArray &kept : {QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<msg/>"),
                                   QByteArray("  ") + XmlGameDeclaration + "\n<msg/>", QByteArray()}) {
        EXPECT_EQ(WithXmlDeclaration(kept, &changed), kept);
        EXPECT_FALSE(changed);
    }
    // A byte-order mark stays in front.
    EXPECT_TRUE(WithXmlDeclaration("\xEF\xBB\xBF<msg/>").startsWith(QByteArray("\xEF\xBB\xBF") + XmlGameDeclaration));
}

TEST(XmlGameFile, Windows1252FilesAreReadThroughTheDecoder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("game.xml"));
    // No declaration, one Windows-1252 byte (0xE9).
    WriteBytes(path, "<root><msg><gameinfo><comp name=\"Caf\xE9\"/></gameinfo></msg></root>");
    // Reading also rewrites the file on disk when the declaration is missing, which the check on
    // its first bytes below relies on.
    const QDomDocument doc = ReadXmlGameFile(path);
    BasketballGame game;
    QString error;
    ASSERT_TRUE(ReadBasketballGame(doc, game, error));
    EXPECT_EQ(game.compName, QStringLiteral("Caf\u00e9"));
    EXPECT_TRUE(ReadBytes(path).startsWith(XmlGameDeclaration));

    // UTF-8 under a Windows-1252 declaration is still UTF-8.
    WriteBytes(path, QByteArray(XmlGameDeclaration) + "\r\n<root><msg><gameinfo><comp name=\"Caf\xC3\xA9\"/></gameinfo></msg></root>");
    ASSERT_TRUE(ReadBasketballGame(ReadXmlGameFile(path), game, error));
    EXPECT_EQ(game.compName, QStringLiteral("Caf\u00e9"));
}

TEST(XmlGameFile, AppendGoesInFrontOfTheClosingTag)
{
    const QByteArray node = "<imported importdate=\"01/02/2020 10:00:00\"/>";
    struct Case
    {
        const char *name;
        QByteArray before, after;
    };
    // The closing tag is sought from the end of the file, so what follows the root must be stepped
    // over whole: the comment holds a ">" of its own, and the last CDATA section holds "</x>",
    // which looks like a closing tag.
    const Case cases[] = {
        {"plain", "<r><a/></r>", "<r><a/>" + node + "</r>"},
        {"comment after", "<r><a>x</a></r>\r\n<!-- end > -->\r\n", "<r><a>x</a>" + node + "</r>\r\n<!-- end > -->\r\n"},
        {"pi", "<r><b/></r><?done yes?>", "<r><b/>" + node + "</r><?done yes?>"},
        {"cdata inside", "<r><![CDATA[a > b]]></r>", "<r><![CDATA[a > b]]>" + node + "</r>"},
        {"cdata last", "<r></r><![CDATA[</x>]]>", "<r>" + node + "</r><![CDATA[</x>]]>"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stamp.xml"));
    for (const Case &c : cases) {
        WriteBytes(path, c.before);
        XmlAppend(path, node, 1);
        EXPECT_EQ(ReadBytes(path), c.after) << c.name;
    }
    // Level 2: in front of the second closing tag from the end.
    WriteBytes(path, "<r><a><b/></a></r>");
    // Counting from the end, </r> is the first closing tag and </a> the second, so the node lands
    // after <b/> inside <a>.
    XmlAppend(path, QByteArray("<c/>"), 2);
    EXPECT_EQ(ReadBytes(path), QByteArray("<r><a><b/><c/></a></r>"));
}

TEST(XmlGameFile, AppendFailuresLeaveTheFileAlone)
{
    struct Case
    {
        QByteArray bytes;
        int level;
        const char *message;
    };
    // Two ways to fail: a tag that is not a closing one turns up before the count is reached, as
    // <a/> does after </r> at level 2, or the backward reading runs off the front, as with a lone
    // "</r>" at level 2.
    const Case cases[] = {
        {"<r/>", 1, "Level cannot be found"},
        {"<r><a/></r>", 2, "Level cannot be found"},
        {"</r>", 2, "Reverse read past beginning of stream"},
        {"no tags at all", 1, "Reverse read past beginning of stream"},
        {"", 1, "Reverse read past beginning of stream"},
        {"<!-- x --> -->", 1, "Reverse read past beginning of stream"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bad.xml"));
    for (const Case &c : cases) {
        WriteBytes(path, c.bytes);
        try {
            XmlAppend(path, QByteArray("<x/>"), c.level);
            // Reached only when nothing was thrown. It does not end the test, so the remaining
            // cases still run.
            ADD_FAILURE() << c.bytes.constData();
        } catch (const XmlGameError &e) {
            EXPECT_EQ(e.message(), QLatin1String(c.message)) << c.bytes.constData();
        }
        // Stands after the try block so that the bytes are compared for each case, whichever way
        // the call ended.
        EXPECT_EQ(ReadBytes(path), c.bytes);
    }
    // The folder is missing as well as the file, so opening fails even in a mode that would create
    // the file.
    EXPECT_THROW(XmlAppend(dir.filePath(QStringLiteral("missing/none.xml")), QByteArray("<x/>"), 1), XmlGameError);
}

TEST(XmlGameFile, StampText)
{
    // Day and month differ and the hour is past noon, so a swapped date order or a 12-hour clock
    // would show in the text.
    const QDateTime when(QDate(2020, 2, 1), QTime(14, 5, 9));
    EXPECT_EQ(ImportStampText(when, QStringLiteral("full game")),
              QByteArray(R"(<imported importdate="01/02/2020 14:05:09" importtype="full game"/>)"));
    // An empty type drops the attribute altogether instead of writing it with an empty value.
    EXPECT_EQ(ImportStampText(when, {}), QByteArray(R"(<imported importdate="01/02/2020 14:05:09"/>)"));
}
