// Replaying the event list into statistics: counters, points, playing time,
// lineups, and the texts the export lines are made of.

#include "ExportFiles.h"
#include "GameFileIO.h"
#include "SampleGames.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pennant::exporters;
using namespace pennant::exporters::test;

namespace {

constexpr int EndOfList = 184;

CCourthistDoc DocFor(const TestGame &game)
{
    CCourthistDoc doc(game.revision);
    ReadGame(BuildGameFile(game), doc, {});
    doc.SetPeriodRules(doc.m_regularPeriods, doc.m_periodMinutes, doc.m_overtimeMinutes);
    return doc;
}

TestGame SmallGame(GameRevision revision = GameRevision::Current)
{
    TestGame g;
    g.revision = revision;
    g.version = revision == GameRevision::Current ? 5 : 4;
    g.team1 = {11, "Home", {{101, "Amy Lo", 4}, {102, "Ben Ma", 0}, {103, "Cy Ng", 7}}};
    g.team2 = {12, "Away", {{201, "Dee Ox", 9}}};
    return g;
}

std::uint16_t Clock(int period, int seconds) { return static_cast<std::uint16_t>((period << 12) | seconds); }

// A statistic by its code in today's numbering; the older revision numbers the codes
// from 53 on one lower.
std::string Stat(const CCourthistDoc &doc, std::int32_t subject, int code)
{
    if (doc.m_revision == GameRevision::Older && code >= 53)
        --code;
    return doc.GetStatText(subject, code);
}

} // namespace

TEST(ExportFormats, RealValues)
{
    const std::pair<float, const char *> cases[] = {
        {0.0f, "0.00"},     {100.0f * 2 / 3, "66.7"}, {50.0f, "50.0"}, {100.0f, "100"},
        {9.994f, "9.99"},   {33.333f, "33.3"},        {12.5f, "12.5"}, {-5.0f, "-5.00"},
        {250.0f, "250"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(FormatReal(value), text) << value;
}

TEST(ExportFormats, PlayingTime)
{
    const std::pair<float, const char *> cases[] = {
        {0.0f, "DNP"},        {65.0f / 60, "1:05"},        {60.0f, "60"},  {59.0f + 59.0f / 60, "59:59"},
        {0.005f, "DNP"},      {75.5f, "75"},               {0.5f, "0:30"}, {1e30f, "35791394"},
        {std::nanf(""), "DNP"},
    };
    for (const auto &[minutes, text] : cases)
        EXPECT_EQ(FormatPlayingTime(minutes), text) << minutes;
}

TEST(ExportFormats, PercentagesOfTheCounters)
{
    CSeasonData s;
    s.counts[1] = 3;
    s.counts[2] = 2;
    s.counts[3] = 0;
    s.counts[4] = 0;
    s.counts[5] = 4;
    s.counts[6] = 4;
    EXPECT_EQ(s.GetStatText(106), "66.7");
    EXPECT_EQ(s.GetStatText(107), "0.00");
    EXPECT_EQ(s.GetStatText(108), "100");
    EXPECT_EQ(s.GetStatText(200), std::nullopt);
}

TEST(ExportFormats, JerseyAndShortName)
{
    struct Case {
        const char *name;
        std::int32_t jersey;
        const char *code85;
        const char *code86;
    };
    const Case cases[] = {
        {"John Paul Smith", 0, "00 J P Smith", "00"},
        {"Cher", 12, "12 Cher", "12"},
        {"", -1, "Unknown", ""},
        {"Mary Ann Lee Jones", 5, "5 M A L Jones", "5"},
        {" Lead Blank", 3, "3  L Blank", "3"},
    };
    for (const Case &c : cases) {
        CPlayer p;
        p.name = c.name;
        p.jersey1 = c.jersey;
        EXPECT_EQ(p.GetStatText(85), c.code85) << c.name;
        EXPECT_EQ(p.GetStatText(86), c.code86) << c.name;
    }
}

TEST(PlayingTime, MinutesBetweenClocks)
{
    const PeriodRules rules{4, 10, 5};
    struct Case {
        std::uint16_t from, to;
        const char *time;
    };
    const Case cases[] = {
        {Clock(1, 0), Clock(1, 65), "1:05"},   {Clock(1, 300), Clock(1, 200), "DNP"},
        {Clock(1, 590), Clock(2, 30), "0:40"}, {Clock(4, 500), Clock(5, 100), "3:20"},
        {Clock(5, 0), Clock(6, 0), "5:00"},    {Clock(2, 0), Clock(1, 0), "DNP"},
        {Clock(1, 0), Clock(5, 0), "40:00"},   {Clock(1, 0), Clock(15, 0), "90"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatPlayingTime(MinutesBetween(c.from, c.to, rules)), c.time) << c.from << " " << c.to;
}

TEST(Subjects, TeamOfSubjectAndPlayerLookup)
{
    TestGame game = SmallGame();
    game.team1.players.push_back({101, "Second Of Same Id", 8});
    const CCourthistDoc doc = DocFor(game);
    const std::pair<std::int32_t, int> cases[] = {{0, 0}, {-3, -3}, {1, 1}, {2, 2}, {101, 1}, {201, 2}, {999, 2}};
    for (const auto &[subject, team] : cases)
        EXPECT_EQ(doc.TeamOfSubject(subject), team) << subject;
    EXPECT_EQ(doc.m_team1.FindPlayer(101)->name, "Amy Lo");
    EXPECT_EQ(doc.m_team1.FindPlayer(201), nullptr);
    EXPECT_EQ(Stat(doc, 201, 70), "Dee Ox");
    EXPECT_EQ(Stat(doc, 999, 70), "");
    EXPECT_EQ(Stat(doc, 2, 70), "Away");
}

TEST(Replay, ShotsCountAttemptsAndPoints)
{
    TestGame game = SmallGame();
    game.events = {
        Event(1, 0, Kind::StartGame, 0),
        Event(1, 10, Kind::FgMade, 101),
        Event(1, 20, Kind::FgAttempt, 101),
        Event(1, 30, Kind::OffRebound, 102),
        Event(1, 40, Kind::FtAttempt, 102), // a missed free throw: no points, no shot
        Event(1, 50, Kind::FtMade, 102),
        Event(1, 60, Kind::ThreeMade, 103),
        Event(1, 70, Kind::DefRebound, 201), // the opponent ends the second chance
        Event(1, 80, Kind::ThreeAttempt, 103),
    };
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::StartGame, EndOfList, {});
    const CPlayer &amy = *doc.m_team1.FindPlayer(101);
    EXPECT_EQ(amy.counts[1], 2);
    EXPECT_EQ(amy.counts[2], 1);
    EXPECT_EQ(Stat(doc, 101, 66), "2");
    const CPlayer &ben = *doc.m_team1.FindPlayer(102);
    EXPECT_EQ(ben.counts[5], 2);
    EXPECT_EQ(ben.counts[6], 1);
    EXPECT_EQ(Stat(doc, 102, 66), "1");
    EXPECT_EQ(Stat(doc, 102, 54), "1"); // the made free throw after his offensive rebound
    const CPlayer &cy = *doc.m_team1.FindPlayer(103);
    EXPECT_EQ(cy.counts[3], 2);
    EXPECT_EQ(cy.counts[4], 1);
    EXPECT_EQ(Stat(doc, 103, 54), "3"); // still before the opponent's rebound
    EXPECT_EQ(Stat(doc, 1, 66), "6");
    EXPECT_EQ(Stat(doc, 1, 1), "2");
    EXPECT_EQ(Stat(doc, 1, 3), "2");
    EXPECT_EQ(Stat(doc, 1, 5), "2");
    EXPECT_EQ(Stat(doc, 1, 54), "4");
    EXPECT_EQ(doc.m_team1.benchPoints, 6); // no starting five was ever completed
}

TEST(Replay, StartingFiveAndBenchPoints)
{
    TestGame game = SmallGame();
    for (int id = 104; id <= 106; ++id)
        game.team1.players.push_back({id, "Player " + std::to_string(id), id - 100});
    game.events = {Event(1, 0, Kind::StartGame, 0)};
    for (int id : {101, 102, 103, 104, 105})
        game.events.push_back(Event(1, 0, Kind::EnterGame, id));
    game.events.push_back(Event(1, 10, Kind::FgMade, 101)); // fixes the starting five
    game.events.push_back(Event(1, 20, Kind::LeaveGame, 101));
    game.events.push_back(Event(1, 20, Kind::EnterGame, 106));
    game.events.push_back(Event(1, 30, Kind::ThreeMade, 106));
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::StartGame, EndOfList, {});
    EXPECT_EQ(doc.m_team1.benchPoints, 3);
    EXPECT_EQ(doc.m_team1.FindPlayer(106)->benchPoints, 3);
    EXPECT_EQ(doc.m_team1.FindPlayer(101)->benchPoints, 0);
    EXPECT_EQ((std::vector<std::int32_t>(doc.m_startingFive.begin() + 1, doc.m_startingFive.begin() + 6)),
              (std::vector<std::int32_t>{101, 102, 103, 104, 105}));
}

TEST(Replay, ReboundsCreditedToTheTeam)
{
    for (GameRevision revision : {GameRevision::Current, GameRevision::Older}) {
        SCOPED_TRACE(revision == GameRevision::Current ? "current" : "older");
        TestGame game = SmallGame(revision);
        game.events = {
            Event(1, 0, Kind::StartGame, 0),     Event(1, 10, Kind::OffRebound, 101, 25),
            Event(1, 20, Kind::DefRebound, 1, 25), Event(1, 30, Kind::Assist, 1, 25),
            Event(1, 40, Kind::DefRebound, 102),
        };
        CCourthistDoc doc = DocFor(game);
        doc.ReplayWindow(Kind::StartGame, EndOfList, {});
        const bool current = revision == GameRevision::Current;
        EXPECT_EQ(doc.m_team1.FindPlayer(101)->counts[7], current ? 0 : 1);
        EXPECT_EQ(doc.m_team1.counts[7], current ? 0 : 1);
        EXPECT_EQ(doc.m_team1.counts[8], current ? 1 : 2);
        EXPECT_EQ(doc.m_team1.counts[9], 1);
        if (current) {
            // Every event of the team itself with sub-kind 25 counts, whatever its kind.
            EXPECT_EQ(Stat(doc, 1, 227), "2");
        }
    }
}

TEST(Replay, TeamReboundsFromShotsWhenNoneAreCredited)
{
    TestGame game = SmallGame();
    game.events = {
        Event(1, 0, Kind::StartGame, 0), Event(1, 1, Kind::FgAttempt, 101), Event(1, 2, Kind::FgAttempt, 101),
        Event(1, 3, Kind::FgMade, 101),  Event(1, 4, Kind::FtAttempt, 102), Event(1, 5, Kind::ThreeAttempt, 103),
        Event(1, 6, Kind::DefRebound, 201), Event(1, 7, Kind::EndOfGame, 0),
    };
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::StartGame, Kind::EndOfGame, {});
    // 1 free throw + 3 field goals + 1 three attempted, 1 made, 1 defensive rebound of the opponent.
    EXPECT_EQ(Stat(doc, 1, 227), "3");
    // The other side: nothing attempted, never below 0.
    EXPECT_EQ(Stat(doc, 2, 227), "0");
}

TEST(Replay, MadeShotsThatOnlyGiveTheTeamItsPoints)
{
    for (GameRevision revision : {GameRevision::Current, GameRevision::Older}) {
        TestGame game = SmallGame(revision);
        game.events = {Event(1, 0, Kind::StartGame, 0), Event(1, 10, Kind::FgMade, 1, 27),
                       Event(1, 20, Kind::ThreeMade, 1, 27), Event(1, 30, Kind::FtMade, 101, 27)};
        CCourthistDoc doc = DocFor(game);
        doc.ReplayWindow(Kind::StartGame, EndOfList, {});
        if (revision == GameRevision::Current) {
            EXPECT_EQ(Stat(doc, 1, 66), "6");
            EXPECT_EQ(Stat(doc, 1, 1), "0");
            EXPECT_EQ(Stat(doc, 1, 2), "0");
            EXPECT_EQ(Stat(doc, 1, 3), "0");
            EXPECT_EQ(Stat(doc, 1, 6), "0");
            EXPECT_EQ(doc.m_team1.Real(CSeasonData::PointsWithoutShot), 5.0f);
            EXPECT_EQ(Stat(doc, 101, 6), "1"); // the player still has his free throw
        } else {
            EXPECT_EQ(Stat(doc, 1, 66), "6");
            EXPECT_EQ(Stat(doc, 1, 2), "1");
            EXPECT_EQ(Stat(doc, 1, 4), "1");
            EXPECT_EQ(Stat(doc, 1, 6), "1");
            EXPECT_EQ(doc.m_team1.Real(CSeasonData::PointsWithoutShot), 0.0f);
        }
    }
}

TEST(Replay, TechnicalFoulSubKinds)
{
    TestGame game = SmallGame();
    game.events = {Event(1, 0, Kind::StartGame, 0)};
    for (std::uint16_t sub : {0, 14, 15, 15, 16, 17, 3})
        game.events.push_back(Event(1, 10, Kind::TechnicalFoul, 101, sub));
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::StartGame, EndOfList, {});
    EXPECT_EQ(Stat(doc, 101, 15), "7");
    EXPECT_EQ(Stat(doc, 1, 15), "1");
    EXPECT_EQ(doc.m_team1.Real(CSeasonData::FirstTechnicalTally), 201.0f);
    EXPECT_EQ(doc.m_team1.Real(CSeasonData::SecondTechnicalTally), 101.0f);
}

TEST(Replay, ChargeTakenCountsAsDefensiveAssistInTheOlderRevision)
{
    for (GameRevision revision : {GameRevision::Current, GameRevision::Older}) {
        TestGame game = SmallGame(revision);
        game.events = {Event(1, 0, Kind::StartGame, 0), Event(1, 10, Kind::ChargeTaken, 101)};
        CCourthistDoc doc = DocFor(game);
        doc.ReplayWindow(Kind::StartGame, EndOfListKind(revision), {});
        const char *expected = revision == GameRevision::Older ? "1" : "0";
        EXPECT_EQ(doc.m_team1.FindPlayer(101)->GetStatText(0), expected);
        EXPECT_EQ(doc.m_team1.GetStatText(0), expected);
        EXPECT_EQ(doc.m_team1.GetStatText(16), "1");
    }
}

TEST(Replay, OffenseAndShotQualityCounters)
{
    TestGame game = SmallGame();
    game.events = {
        Event(1, 0, Kind::StartGame, 0),
        Event(1, 1, Kind::FgMade, 101, 5 | (3 << 5)),    // offense 5 counts with 4 and up; easy layup
        Event(1, 2, Kind::FgAttempt, 101, 1 | (1 << 5)), // transition, contested
        Event(1, 3, Kind::FtMade, 101, 2 | (2 << 5)),    // a free throw has no shot quality
        Event(1, 4, Kind::Transition, 101),
        Event(1, 5, Kind::ThreeMade, 101, 0xFFE0), // no offense kind, quality beyond the four grades
    };
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::StartGame, EndOfList, {});
    const auto &c = doc.m_team1.FindPlayer(101)->counts;
    EXPECT_EQ(static_cast<std::uint32_t>(c[21]), 1u);               // one transition event, 0 points
    EXPECT_EQ(static_cast<std::uint32_t>(c[22]), (1u << 16) | 1u); // one contested shot; the free throw's point
    EXPECT_EQ(static_cast<std::uint32_t>(c[23]), 0u);
    EXPECT_EQ(static_cast<std::uint32_t>(c[24]), (1u << 16) | 2u); // one easy layup; 2 points
    EXPECT_EQ(Stat(doc, 101, 21), "1");
    EXPECT_EQ(Stat(doc, 101, 22), "1");
    EXPECT_EQ(Stat(doc, 101, 24), "2");
    EXPECT_EQ(Stat(doc, 101, 66), "6");
    EXPECT_EQ(doc.m_team1.FindPlayer(101)->Real(CSeasonData::MinutesPlayed), 0.0f);
}

TEST(Replay, NoStartGameGivesEmptyWindows)
{
    TestGame game = SmallGame();
    game.events = {Event(1, 0, Kind::EnterGame, 101), Event(2, 10, Kind::FgMade, 101),
                   Event(4, 600, Kind::EndOfGame, 0)};
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::StartGame, EndOfList, {});
    EXPECT_EQ(Stat(doc, 1, 66), "0");
    EXPECT_EQ(Stat(doc, 101, 2), "0");
    EXPECT_EQ(doc.m_lastClock, 0);
    // The box score then has the whole game only.
    const std::string text = BoxScoreText(doc, {});
    EXPECT_EQ(text.find("\r\n1,1,11,99,"), std::string::npos);
    EXPECT_NE(text.find("\r\n1,11,0,0\r\n"), std::string::npos);
    EXPECT_NE(text.find("0,1,101,4,Amy Lo,0,0,0.00"), std::string::npos);
}

TEST(Replay, APlayerWhoNeverLeavesPlaysUntilTheClose)
{
    TestGame game = SmallGame();
    game.events = {Event(1, 0, Kind::StartGame, 0), Event(1, 0, Kind::EnterGame, 101), Event(1, 120, Kind::FgMade, 101)};
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::StartGame, EndOfList, {});
    EXPECT_EQ(Stat(doc, 101, 89), "DNP");
    doc.CloseMinutes(doc.m_lastClock);
    EXPECT_EQ(Stat(doc, 101, 89), "2:00");
}

TEST(Replay, ExitBeforeEntryWithinAPeriodGivesNoTime)
{
    TestGame game = SmallGame();
    game.events = {Event(1, 0, Kind::StartGame, 0), Event(1, 300, Kind::EnterGame, 101),
                   Event(1, 200, Kind::LeaveGame, 101), Event(1, 400, Kind::EndOfGame, 0)};
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::StartGame, EndOfList, {});
    doc.CloseMinutes(doc.m_lastClock);
    EXPECT_EQ(Stat(doc, 101, 89), "DNP");
}

TEST(Replay, APeriodWindowStartsTheMinutesOfThoseOnCourtAtItsMarker)
{
    TestGame game = SmallGame();
    game.events = {
        Event(1, 0, Kind::StartGame, 0),      Event(1, 0, Kind::EnterGame, 101),
        Event(1, 500, Kind::LeaveGame, 101),  Event(1, 500, Kind::EnterGame, 102), // substitution before the marker
        Event(1, 600, Kind::SecondQuarter, 0), Event(2, 100, Kind::FgMade, 102),
        Event(2, 600, Kind::HalfTime, 0),     Event(3, 0, Kind::ThirdQuarter, 0),
        Event(3, 30, Kind::LeaveGame, 102),
    };
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::SecondQuarter, Kind::ThirdQuarter, {});
    doc.CloseMinutes(doc.m_lastClock);
    EXPECT_EQ(ClockPeriod(doc.m_lastClock), 3);
    EXPECT_EQ(Stat(doc, 102, 89), "10:00");
    EXPECT_EQ(Stat(doc, 101, 89), "DNP");
    EXPECT_EQ(Stat(doc, 102, 2), "1");
    // The whole game: 101 played 8:20 and 102 from 1:500 until 3:30.
    doc.ReplayWindow(Kind::StartGame, EndOfList, {});
    doc.CloseMinutes(doc.m_lastClock);
    EXPECT_EQ(Stat(doc, 101, 89), "8:20");
    EXPECT_EQ(Stat(doc, 102, 89), "12:10");
}

TEST(Replay, WindowsEndAtTheirMarkerAndOpenAgainAtTheNextStart)
{
    TestGame game = SmallGame();
    game.events = {
        Event(1, 0, Kind::SecondQuarter, 0), Event(1, 1, Kind::Steal, 101), Event(1, 2, Kind::HalfTime, 0),
        Event(1, 3, Kind::Steal, 101), Event(1, 4, Kind::Steal, 101), Event(1, 5, Kind::SecondQuarter, 0),
        Event(1, 6, Kind::Steal, 101),
    };
    CCourthistDoc doc = DocFor(game);
    doc.ReplayWindow(Kind::SecondQuarter, Kind::HalfTime, {});
    EXPECT_EQ(Stat(doc, 101, 10), "2");
    doc.ReplayWindow(Kind::SecondQuarter, EndOfList, {});
    EXPECT_EQ(Stat(doc, 101, 10), "4");
}

TEST(Replay, SixPlayersOnCourtWarnAndKeepTheFirstFiveInRosterOrder)
{
    TestGame game = SmallGame();
    game.team1.players = {{101, "Amy Lo", 4}, {102, "Ben Ma", 0}, {103, "Cy Ng", 7},
                          {104, "Di Ox", -1}, {105, "Ed Py", 11}, {106, "Fay Qu Ross", 12}};
    game.events = {Event(1, 0, Kind::StartGame, 0)};
    for (int id : {106, 105, 104, 103, 102, 101})
        game.events.push_back(Event(1, 0, Kind::EnterGame, id));
    CCourthistDoc doc = DocFor(game);
    std::vector<std::string> warnings;
    doc.ReplayWindow(Kind::StartGame, EndOfList, [&](const std::string &m) { warnings.push_back(m); });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Warning: Extra players are in the game for the Home.\n"
                           "You will need to correct your edits to the event list.\n"
                           "Players in the game are:\n"
                           "  12 F Q Ross\n"
                           "  11 E Py\n"
                           "  D Ox\n"
                           "  7 C Ng\n"
                           "  00 B Ma\n"
                           "  4 A Lo\n");
    EXPECT_EQ((std::vector<std::int32_t>(doc.m_lineup.begin() + 1, doc.m_lineup.begin() + 6)),
              (std::vector<std::int32_t>{101, 102, 103, 104, 105}));
    // Nobody of team 2 on court: its slots hold the team number.
    EXPECT_EQ((std::vector<std::int32_t>(doc.m_lineup.begin() + 7, doc.m_lineup.begin() + 12)),
              (std::vector<std::int32_t>{2, 2, 2, 2, 2}));
}

TEST(BoxScore, PassesFollowThePeriodOfTheLastEvent)
{
    struct Case {
        int lastPeriod;
        int passes;
    };
    for (const Case &c : {Case{0, 1}, Case{1, 2}, Case{4, 5}, Case{11, 12}, Case{15, 16}}) {
        SCOPED_TRACE(c.lastPeriod);
        TestGame game = SmallGame();
        game.team2.players.clear();
        game.events = {Event(0, 0, Kind::StartGame, 0), Event(1, 5, Kind::Steal, 101),
                       Event(c.lastPeriod, 7, Kind::Steal, 101)};
        CCourthistDoc doc = DocFor(game);
        const std::string text = BoxScoreText(doc, {});
        int teamLines = 0;
        for (int pass = 0; pass < 20; ++pass) {
            const std::string line = std::to_string(pass) + ",2,12,99,Away,";
            if (text.find("\n" + line) != std::string::npos || text.rfind(line, 0) == 0)
                ++teamLines;
        }
        EXPECT_EQ(teamLines, c.passes);
        // A team without players still has its team line and its empty line.
        EXPECT_NE(text.find(",Away," + std::string("0,0,0.00,0,0,0.00,0,0,0,0,0,0,0,0,0,0,0,0,0.00,0,0,0,0,0,0,00:00\r\n\r\n")),
                  std::string::npos);
    }
}
