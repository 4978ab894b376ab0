// The XML game files read into their records.
#include "XmlGameSamples.h"
#include "import/XmlGameFile.h"
#include "import/XmlGameReaders.h"

#include <QTextStream>

#include <gtest/gtest.h>

using namespace pennant::import;
using namespace pennant::import::test;

namespace {

// Builds the sample most basketball tests start from. The `app` text picks the format: empty reads
// back as Playtrace, "TYX" as Tallyboard. The tests adjust the returned copy before turning it
// into XML, so a change here shifts expected values in several of them.
LiveSample TwoTeams(const QString &app)
{
    LiveSample s;
    s.app = app;
    s.matchNo = 12;
    s.teams[0] = {0, 0, QStringLiteral("Hawks"), SamplePlayers(10, QStringLiteral("Hawk")), false, false};
    s.teams[1] = {0, 0, QStringLiteral("Owls"), SamplePlayers(10, QStringLiteral("Owl")), false, false};
    // The first official has no number, the second has "5". Read back, the first gets its position
    // counted from 1, and the second keeps its own 5.
    s.officials = {{901, QString()}, {902, QStringLiteral("5")}};
    return s;
}

// Goes through the document reader and insists on success. It uses EXPECT because the fatal ASSERT
// macros need a void function; after a failed read the caller still gets a game, so the tests
// assert sizes before they index.
BasketballGame Read(const QByteArray &bytes)
{
    BasketballGame game;
    QString error;
    EXPECT_TRUE(ReadBasketballGame(ParseXmlGameText(bytes, QStringLiteral("game.xml")), game, error)) << error.toStdString();
    return game;
}

} // namespace

TEST(XmlGameReaders, PlaytraceGameIsReadWhole)
{
    const BasketballGame game = Read(LiveSampleXml(TwoTeams({})));
    EXPECT_EQ(game.source, LiveSource::Playtrace);
    EXPECT_EQ(game.matchId, 12);
    EXPECT_EQ(game.compName, QStringLiteral("Winter League"));
    EXPECT_EQ(game.clockStatus, QStringLiteral("GAME OVER"));
    ASSERT_EQ(game.teams.size(), 2);
    EXPECT_EQ(game.teams[1].side, 2);
    ASSERT_EQ(game.teams[0].players.size(), 10); // inactive players too
    EXPECT_EQ(game.teams[0].players[3].scoringId, 4); // the file number
    EXPECT_EQ(game.teams[0].players[3].shirtNo, QStringLiteral("7"));
    EXPECT_EQ(game.teams[0].players[3].birthDate, QStringLiteral("1999-04-05"));
    ASSERT_EQ(game.officials.size(), 2);
    EXPECT_EQ(game.officials[0].number, 1); // its position
    EXPECT_EQ(game.officials[1].number, 5);

    // Ten actions for each of four periods. The index checks below rely on this order within the
    // first period: start, field goal at 1, free throws at 3 and 4, foul at 5, free throws at 6 to
    // 8.
    ASSERT_EQ(game.playtraceActions.size(), 4 * 10);
    const PlaytraceAction &start = game.playtraceActions[0];
    EXPECT_EQ(start.actionType, QStringLiteral("period"));
    EXPECT_EQ(start.subtype, QStringLiteral("start"));
    EXPECT_EQ(start.actualTime, QDateTime(QDate(2024, 3, 9), QTime(9, 0, 1), Qt::UTC));
    const PlaytraceAction &shot = game.playtraceActions[1];
    EXPECT_EQ(shot.actionType, QStringLiteral("2pt"));
    EXPECT_TRUE(shot.success);
    EXPECT_EQ(shot.side, 1);
    EXPECT_EQ(shot.periodTime, QTime(0, 9, 30));
    // The extra parentheses keep the preprocessor from splitting the braced lists at their commas.
    // The position values aren't part of every action: the action at index 8 has no chart entry
    // and gets 0.
    EXPECT_EQ((std::tuple{shot.xpos, shot.ypos, shot.end, shot.area}), (std::tuple{10, 21, 1, 1}));
    EXPECT_EQ(game.playtraceActions[2].end, 2);
    QStringList subtypes;
    // Joining the subtypes checks six actions in one comparison, and a failure shows the whole
    // sequence instead of one wrong element.
    for (int i : {3, 4, 5, 6, 7, 8})
        subtypes << game.playtraceActions[i].subtype;
    EXPECT_EQ(subtypes.join(QLatin1Char(',')), QStringLiteral("1of2,2of2,personal,1of3,2of3,3of3"));
    EXPECT_FALSE(game.playtraceActions[4].success);
    EXPECT_EQ(game.playtraceActions[6].periodTime, QTime(0, 7, 10));
    EXPECT_EQ(game.playtraceActions.last().actionType, QStringLiteral("game"));
    EXPECT_EQ(game.playtraceActions[8].xpos, 0); // no shot-chart entry

    EXPECT_EQ(game.scoreboard.size(), 8); // the period without a score is left out
    ASSERT_EQ(game.boxScore.size(), 2);
    const BoxPlayer &player = game.boxScore[0].players[2];
    EXPECT_EQ(player.scoringId, 3);
    EXPECT_DOUBLE_EQ(player.game.minutes, 10.5);
    // Map equality compares keys as well as values, so an extra or absent column fails too; column
    // 23 must be there although it is 0. Percentages carry one decimal: 4 of 7 in columns 2 and 1
    // gives 57.1 in column 3, and 5 of 10 in columns 26 and 25 gives 50 in column 27.
    const StatColumns expected{{1, 7},   {2, 4},    {3, 57.1}, {4, 3},  {5, 1},  {6, 33.3}, {7, 3},  {8, 1},  {9, 2},
                               {10, 1},  {11, 3},   {12, 1},   {13, 2}, {14, 4}, {15, 4},   {16, 2}, {17, 50}, {20, 10.5},
                               {21, 4},  {22, 2},   {23, 0},   {24, 6}, {25, 10}, {26, 5},  {27, 50}, {28, 7}};
    EXPECT_EQ(player.game.columns, expected);
    ASSERT_EQ(player.periods.size(), 4);
    EXPECT_EQ(player.periods[3].period, 4);
    // value(0) yields a default record when the list is empty, so a missing total shows up as
    // failed expectations and not as an out-of-range access. The const reference keeps the
    // returned temporary alive to the end of the test.
    const BoxTotals &totals = game.boxScore[1].totals.value(0);
    // The expected points are computed from the sample itself, so this check follows changes to
    // the sample's scoring.
    EXPECT_EQ(totals.game.columns.value(21), SampleTeamPoints(TwoTeams({}), 2));
    EXPECT_EQ(totals.game.columns.value(19), 6);
    EXPECT_EQ(totals.game.columns.value(34), 8);
    // contains() is needed here, since value(8) would give 0 both for an absent column and for one
    // holding 0. Players do have column 8; totals don't.
    EXPECT_FALSE(totals.game.columns.contains(8));
    EXPECT_EQ(totals.periods.value(1).columns.value(21), 20);
}

TEST(XmlGameReaders, TallyboardGameSkipsInactivePlayersAndFillsTheShortColumns)
{
    const BasketballGame game = Read(LiveSampleXml(TwoTeams(QStringLiteral("TYX"))));
    EXPECT_EQ(game.source, LiveSource::Tallyboard);
    // The sample writes ten players per team, and this format keeps five of them, where Playtrace
    // keeps all ten.
    ASSERT_EQ(game.teams[0].players.size(), 5);
    EXPECT_EQ(game.teams[0].players[0].scoringId, 500);
    // Each format fills its own action list, so code that uses a game must look at `source` or at
    // both lists.
    EXPECT_TRUE(game.playtraceActions.isEmpty());
    ASSERT_EQ(game.tallyboardActions.size(), 40);
    const TallyboardAction &foul = game.tallyboardActions[5];
    EXPECT_EQ(foul.type, QStringLiteral("foul"));
    EXPECT_EQ(foul.report, QStringLiteral("Reported for striking"));
    EXPECT_EQ(foul.playerNo, QStringLiteral("7"));
    EXPECT_EQ(game.boxScore[0].players[0].game.columns,
              (StatColumns{{2, 4}, {5, 1}, {7, 3}, {8, 1}, {16, 2}, {21, 2}, {26, 5}}));
    // keys() returns the map's keys in ascending order, so the expected list must be sorted. As
    // with Playtrace, column 8 is set for the player but not for the totals.
    EXPECT_EQ(game.boxScore[0].totals[0].game.columns.keys(), (QList<int>{2, 5, 7, 16, 21, 26}));
}

TEST(XmlGameReaders, ForfeitsDefaultsAndMissingParts)
{
    LiveSample s = TwoTeams({});
    s.status = QStringLiteral("Forfeit");
    s.teams[1].forfeitWinner = true;
    // Leaves out all three optional parts, so the has... flags must come back false while the read
    // still succeeds.
    s.playByPlay = s.boxScore = s.scoreboard = false;
    const BasketballGame game = Read(LiveSampleXml(s));
    EXPECT_TRUE(game.forfeited());
    EXPECT_FALSE(game.byDefault());
    EXPECT_TRUE(game.teams[1].forfeitWinner);
    EXPECT_FALSE(game.hasPlayByPlay || game.hasBoxScore || game.hasScoreboard);

    // A missing "msg" element is reported by a false return and an error text, not by an
    // exception; XmlGameError is for text that isn't well-formed. The same game and error
    // variables then serve the bare "msg" read below.
    BasketballGame none;
    QString error;
    EXPECT_FALSE(ReadBasketballGame(ParseXmlGameText("<livegame><other/></livegame>", {}), none, error));
    EXPECT_TRUE(error.contains(QLatin1String("\"msg\"")));

    // A bare "msg": defaults throughout.
    ASSERT_TRUE(ReadBasketballGame(ParseXmlGameText("<x><msg/></x>", {}), none, error));
    EXPECT_EQ(none.clockStatus, QStringLiteral("GAME OVER"));
    EXPECT_EQ(none.matchId, 0);
}

TEST(XmlGameReaders, NotWellFormedNamesFileAndLine)
{
    try {
        (void)ParseXmlGameText("<livegame>\n<msg>\n</livegame>", QStringLiteral("/tmp/broken.xml"));
        // Reached only when nothing was thrown. FAIL() returns from the test, so the handler below
        // doesn't see it.
        FAIL();
    } catch (const XmlGameError &e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("/tmp/broken.xml: line 3"))) << e.what();
    }
}

TEST(XmlGameReaders, BaseballBoxScore)
{
    BaseballSampleTeam home{QStringLiteral("hwk"), 5, {{QStringLiteral("VAN DER BERG Jan Piet"), QStringLiteral("12")},
                                                     {QStringLiteral("Lee Ann"), QStringLiteral("3")}}};
    BaseballSampleTeam visitors{QStringLiteral("OWL"), 3, {{QStringLiteral("Ng Cy"), QStringLiteral("8")}}};
    const BaseballGame game = ReadBaseballGame(ParseXmlGameText(
        BaseballSampleXml(QStringLiteral("hwk"), QStringLiteral("OWL"), QStringLiteral("03/09/2024"), home, visitors), {}));
    ASSERT_TRUE(game.hasVenue);
    // The code keeps its lower case as written in the file, and the date below stays text and
    // isn't converted.
    EXPECT_EQ(game.homeCode, QStringLiteral("hwk"));
    EXPECT_EQ(game.date, QStringLiteral("03/09/2024"));
    ASSERT_EQ(game.teams.size(), 2);
    const BaseballTeam &t = game.teams[0];
    EXPECT_EQ(t.runs, 5);
    EXPECT_DOUBLE_EQ(t.innings, 9.0);
    EXPECT_EQ(t.columns.value(3), t.columns.value(26));
    EXPECT_EQ((QList<double>{t.columns[24], t.columns[25], t.columns[26], t.columns[27], t.columns[28], t.columns[29]}),
              (QList<double>{6, 1, 3, 2, 4, 11}));
    ASSERT_EQ(t.players.size(), 2); // the line without sections is left out
    const StatColumns &pitcher = t.players[0].columns;
    EXPECT_DOUBLE_EQ(pitcher[14], 0.25);
    EXPECT_DOUBLE_EQ(pitcher[15], 2 * 6.5 / 9);
    EXPECT_EQ((std::pair{pitcher[35], pitcher[36]}), (std::pair{2.0, 1.0}));
    // Without at-bats the average must be a plain 0.0. A division by zero giving NaN would fail
    // here, as NaN equals nothing.
    EXPECT_DOUBLE_EQ(t.players[1].columns[14], 0.0); // no at-bats
    // The line score stays text, which lets the final "x" survive. Its innings add up to 4 while
    // the team's runs are 5, so the expected runs aren't a sum of this line.
    EXPECT_EQ(t.lineScore, QStringLiteral("0,1,0,2,0,0,1,0,x"));
    EXPECT_EQ(t.starters.size(), 3);
    EXPECT_EQ(t.battingOrder[1].pos, QStringLiteral("SS"));

    // The baseball reader returns its game directly and has no error text, so `hasVenue` is how a
    // caller learns that the content was missing.
    EXPECT_FALSE(ReadBaseballGame(ParseXmlGameText("<bsgame/>", {})).hasVenue);
}

// ------------------------------------------------ the streaming reader

namespace {

// Every field of a game as text, so that two readings compare whole.
QString Dump(const BasketballGame &g)
{
    // A field that isn't written here can differ between the two readers without any test
    // noticing, so a new record field needs a place in this dump.
    QString out;
    QTextStream s(&out);
    // Columns are written in key order, so equal maps give equal text. QTextStream writes six
    // significant digits by default, so differences smaller than that don't show.
    const auto line = [&s](const BoxStatLine &l) {
        s << " [" << l.period << ' ' << l.minutes;
        for (auto it = l.columns.cbegin(); it != l.columns.cend(); ++it)
            s << ' ' << it.key() << '=' << it.value();
        s << ']';
    };
    s << int(g.source) << '|' << g.matchId << '|' << g.compOnlineId << '|' << g.compName << '|' << g.matchDate << '|'
      << g.clockStatus << '|' << g.hasPlayByPlay << g.hasScoreboard << g.hasBoxScore << '\n';
    for (const LiveTeam &t : g.teams) {
        s << "team " << t.side << ' ' << t.teamId << ' ' << t.onlineId << ' ' << t.name << ' ' << t.forfeitWinner
          << t.defaultWinner << '\n';
        for (const LivePlayer &p : t.players)
            s << " player " << p.active << p.updateNumber << ' ' << p.fileNo << ' ' << p.shirtNo << ' ' << p.scoringId
              << ' ' << p.memberId << ' ' << p.onlineId << ' ' << p.firstName << ' ' << p.surname << ' ' << p.suburb
              << ' ' << p.postCode << ' ' << p.sex << ' ' << p.birthDate << '\n';
    }
    for (const LiveOfficial &o : g.officials)
        s << "official " << o.onlineId << ' ' << o.number << '\n';
    // An invalid time prints as empty text, so a bad clock value differs visibly from 00:00:00.
    // Fractions of a second are dropped.
    for (const PlaytraceAction &a : g.playtraceActions)
        s << "action " << a.actionNo << ' ' << a.periodNo << ' ' << a.periodTime.toString() << ' '
          << a.actualTime.toString(Qt::ISODate) << ' ' << a.side << ' ' << a.playerNo << ' ' << a.score1 << ' '
          << a.score2 << ' ' << a.actionType << ' ' << a.subtype << ' ' << a.qualifier << ' ' << a.success << ' '
          << a.xpos << ' ' << a.ypos << ' ' << a.end << ' ' << a.area << '\n';
    for (const TallyboardAction &a : g.tallyboardActions)
        s << "tally " << a.actionNo << ' ' << a.type << ' ' << a.period << ' ' << a.periodTime.toString() << ' '
          << a.description << ' ' << a.report << ' ' << a.scoringId << ' ' << a.playerNo << ' ' << a.side << ' '
          << a.score1 << ' ' << a.score2 << '\n';
    for (const ScoreboardPeriod &p : g.scoreboard)
        s << "period " << p.side << ' ' << p.period << ' ' << p.score << '\n';
    for (const BoxGroup &b : g.boxScore) {
        s << "group " << b.side << '\n';
        for (const BoxPlayer &p : b.players) {
            s << " box " << p.scoringId << ' ' << p.playerNo;
            line(p.game);
            for (const BoxStatLine &l : p.periods)
                line(l);
            s << '\n';
        }
        for (const BoxTotals &t : b.totals) {
            s << " totals";
            line(t.game);
            for (const BoxStatLine &l : t.periods)
                line(l);
            s << '\n';
        }
    }
    // The stream is destroyed only after the return value has been formed, so pending text must be
    // in `out` before that.
    s.flush();
    return out;
}

// What a reader made of a text: the game's dump, its false with the error,
// or its XmlGameError.
QString Outcome(const QByteArray &bytes, bool streaming)
{
    // A fixed time goes to both readers, so a value taken from the current time can't differ
    // between two runs.
    const QDateTime now(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    BasketballGame game;
    QString error;
    try {
        const bool read = streaming ? ReadBasketballGameText(bytes, QStringLiteral("g.xml"), game, error, now)
                                    : ReadBasketballGame(ParseXmlGameText(bytes, QStringLiteral("g.xml")), game, error, now);
        // The game is dumped only after a successful read; what a failed read left in it isn't
        // compared. A dump starts with the source's number, so it can't be mistaken for the
        // "false: " or "error: " outcomes.
        return read ? Dump(game) : QStringLiteral("false: ") + error;
    } catch (const XmlGameError &e) {
        return QStringLiteral("error: ") + e.message();
    }
}

} // namespace

TEST(XmlGameReaders, StreamingReaderReadsWhatTheDocumentReaderReads)
{
    // A game decided by default that keeps its scoreboard but has neither play-by-play nor box
    // score.
    LiveSample forfeit = TwoTeams({});
    forfeit.status = QStringLiteral("Default");
    forfeit.teams[0].defaultWinner = true;
    forfeit.playByPlay = forfeit.boxScore = false;
    // Five periods are played but the box score covers only two, so the readers can't take one
    // count for the other.
    LiveSample fewerBoxPeriods = TwoTeams(QStringLiteral("TYX"));
    fewerBoxPeriods.boxPeriods = 2;
    fewerBoxPeriods.periods = 5;
    fewerBoxPeriods.teams[0].players[2].active = false;
    // The last checks pick cases 4 and 7 by position, so add new ones at the end or adjust those
    // numbers. In "broken late" and "two roots" the fault comes after "msg" has closed, so a
    // streaming reader that stopped there would return a game where the document reader throws. In
    // the shot chart case the positions arrive before the actions they belong to.
    const QList<std::pair<const char *, QByteArray>> cases = {
        {"playtrace", LiveSampleXml(TwoTeams({}))},
        {"tallyboard", LiveSampleXml(TwoTeams(QStringLiteral("TYX")))},
        {"default without play-by-play", LiveSampleXml(forfeit)},
        {"tallyboard, overtime, inactive player", LiveSampleXml(fewerBoxPeriods)},
        {"no msg", "<livegame><other/></livegame>"},
        {"bare msg", "<x><msg/></x>"},
        // Only the first element or instruction of a name counts; an
        // instruction of that name reads as one without attributes.
        {"msg instruction first", "<x><?msg app=\"TYX\"?><msg app=\"TYX\"><clock status=\"x\"/></msg></x>"},
        {"second parts ignored",
         "<x><msg><gameinfo><game no=\"4\"/><game no=\"5\"/><?comp?><comp id=\"3\"/></gameinfo>"
         "<gameinfo><game no=\"6\"/></gameinfo><clock status=\"forfeit\"/><clock status=\"default\"/>"
         "<?scoreboard?><boxscore><?team?><team tno=\"2\"><player pid=\"3\" mins=\"12:30\"><?reb?><reb def=\"4\"/>"
         "<fg m=\"2\" a=\"5\" pc=\"40.5\"/><fg m=\"9\"/><periods><per no=\"1\" pts=\"3\"><periods><per no=\"9\"/>"
         "</periods></per><x/><per no=\"2\"><blk bl=\"1\"/></per></periods><periods><per no=\"7\"/></periods>"
         "</player><totals pts=\"40\"><fou pf=\"9\" tf=\"1\"/></totals><other/></team><bench><player pid=\"8\"/>"
         "</bench></boxscore></msg><msg><gameinfo><game no=\"99\"/></gameinfo></msg></x>"},
        {"shot chart before the play-by-play, officials among others",
         "<x><msg><shotchart><team><shot actno=\"2\" x=\"10\" y=\"20\" end=\"R\" area=\"3\"/><shot actno=\"2\" x=\"11\"/>"
         "</team><?team?></shotchart><gameinfo><officials><umpire oid=\"5\"/><ref oid=\"7\"/><?ref?><ref oid=\"0\"/>"
         "<ref oid=\"8\" no=\"x\"/></officials><team tno=\"2\" name=\"A\"><player pno=\"3\" pid=\"9\" active=\"1\"/>"
         "<coach pno=\"0\" pid=\"4\"/></team><team tno=\"7\" name=\"B\"/></gameinfo><playbyplay>"
         "<action no=\"1\" gt=\"09:00\" desc=\"freethrow 1of2 made\" tno=\"2\"/>"
         "<action no=\"2\" gt=\"bad\" desc=\"freethrow 2of2 missed\" at=\"2024-03-09 10:00:00+0100\"/>"
         "<note no=\"3\"/></playbyplay></msg></x>"},
        {"prefixed names and odd values",
         "<x xmlns:p=\"urn:p\"><msg p:app=\"TYX\"><p:gameinfo/><gameinfo><game no=\" 12 \" p:no=\"3\"/>"
         "<sched date=\"\"/></gameinfo><scoreboard><team tno=\"1\"><period per=\"1\" score=\"x\"/>"
         "<period per=\"2\" score=\"30\"/></team><team tno=\"3\"><period per=\"1\" score=\"5\"/></team></scoreboard>"
         "</msg></x>"},
        {"entities and character references",
         "<!DOCTYPE x [<!ENTITY club \"Hawks &amp; Co\">]><x><msg><gameinfo><team name=\"&club;&#x20;&lt;1&gt;\"/>"
         "</gameinfo></msg></x>"},
        {"not well-formed", "<livegame>\n<msg>\n</livegame>"},
        {"duplicate attribute", "<x><msg app=\"a\" app=\"b\"/></x>"},
        {"empty", ""},
        {"text only", "just text"},
        {"two roots", "<x><msg/></x><y/>"},
        {"undeclared entity", "<x><msg><gameinfo><team name=\"&nope;\"/></gameinfo></msg></x>"},
        {"broken late", "<x><msg><gameinfo/></msg>\n\n<y></x>"},
    };
    for (const auto &[name, bytes] : cases) {
        // The document reader sets the standard here. The comparison shows only that both agree;
        // whether the values are right is left to the tests above.
        const QString byDocument = Outcome(bytes, false);
        EXPECT_EQ(Outcome(bytes, true).toStdString(), byDocument.toStdString()) << name;
    }
    // The cases reach each outcome.
    EXPECT_TRUE(Outcome(cases[4].second, true).startsWith(QLatin1String("false: ")));
    EXPECT_TRUE(Outcome("<livegame>\n<msg>\n</livegame>", true).startsWith(QLatin1String("error: g.xml: line 3")));
    // Two readers that both skipped the box score would still agree. Finding 40.5, a percentage
    // deep inside that case's first player, shows that its statistics were really read.
    EXPECT_TRUE(Outcome(cases[7].second, true).contains(QLatin1String("40.5")));
}
