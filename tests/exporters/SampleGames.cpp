/*
 * Builds the two fixed sample games that the export tests, the reader tests and the fuzzer's seed
 * writer share, and holds their small file and text helpers. Each game function fills a TestGame
 * with period rules, rosters and events, which BuildGameFile then turns into the bytes of a game
 * file. Events keep the order in which they are pushed, and the tests rely on that order, on the
 * ids and on the clock values, so a change to a game can call for new golden files. The helpers
 * move whole files in binary mode and point out where two texts part.
 */
#include "SampleGames.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include "BuildPaths.h"

namespace pennant::exporters::test {

// The kind is a plain int, so raw numbers such as 30 can be passed as well as Kind constants; it
// is narrowed to 16 bits. Wall time and the two attribute bytes are not set here.
TestEvent Event(int period, int seconds, int kind, std::int32_t subject, std::uint16_t detail)
{
    TestEvent e;
    e.period = period;
    e.seconds = seconds;
    e.kind = static_cast<std::uint16_t>(kind);
    e.subject = subject;
    e.detail = detail;
    return e;
}

namespace {
// Detail word of a shot: offense kind in bits 0-4, shot quality from bit 5.
std::uint16_t Shot(int offense, int quality) { return static_cast<std::uint16_t>(offense | (quality << 5)); }
} // namespace

// Player 1006 must be off the court when this game ends: one export test sends that player back on
// at the end to get six of team 1 on court.
TestGame QuartersGame()
{
    TestGame g;
    g.revision = GameRevision::Current;
    g.version = 5;
    g.regularPeriods = 4;
    g.periodMinutes = 10;
    g.overtimeMinutes = 5;
    // The numbers after a name are those of jersey sets 1 and 2, where 0 is a real number and -1
    // means none. Players 1007 and 2006 occur in no event, so each roster has somebody who never
    // enters.
    g.team1 = {501, "Harbour Hawks",
               {{1001, "John Paul Smith", 4, 40},
                {1002, "Ann Lee", 0, 2},
                {1003, "Bo Diaz", 12, 3},
                {1004, "Cy Fox", 7, 5},
                {1005, "Di Ng", 9, 6},
                {1006, "Ed Roe", 15, 7},
                {1007, "Fay Inactive", 20, 8, 0}}};
    g.team2 = {502, "Valley Vipers",
               {{2001, "Gus Ace", 5, 1},
                {2002, "Hal Bay", 6, 2},
                {2003, "Ivy Cole", 8, 3},
                {2004, "Jo Dunn", 10, 4},
                {2005, "Kim Eck", 11, 5},
                {2006, "Lu Fry", -1, -1}}};
    auto &e = g.events;
    e.push_back(Event(1, 0, Kind::StartGame, 0));
    for (int id : {1001, 1002, 1003, 1004, 1005, 2001, 2002, 2003, 2004, 2005})
        e.push_back(Event(1, 0, Kind::EnterGame, id));
    // Shot(1, 3) packs to 1 | (3 << 5) = 97.
    e.push_back(Event(1, 30, Kind::FgMade, 1001, Shot(1, 3)));
    e.push_back(Event(1, 45, Kind::FgAttempt, 2001, Shot(2, 2)));
    e.push_back(Event(1, 47, Kind::DefRebound, 1002));
    e.push_back(Event(1, 60, Kind::ThreeMade, 1002, Shot(2, 1)));
    e.push_back(Event(1, 75, Kind::Turnover, 2002));
    e.push_back(Event(1, 80, Kind::Steal, 1003));
    e.push_back(Event(1, 90, Kind::FgAttempt, 1003, Shot(1, 0)));
    e.push_back(Event(1, 92, Kind::OffRebound, 1004));
    e.push_back(Event(1, 95, Kind::FgMade, 1004, Shot(2, 3)));
    e.push_back(Event(1, 100, Kind::PersonalFoul, 2003));
    e.push_back(Event(1, 100, Kind::FtMade, 1005));
    e.push_back(Event(1, 100, Kind::FtAttempt, 1005));
    // One leaves and one enters in the same second, so team 1 stays at five; the swap is undone at
    // second 65 of period 3.
    e.push_back(Event(1, 300, Kind::LeaveGame, 1001));
    e.push_back(Event(1, 300, Kind::EnterGame, 1006));
    e.push_back(Event(1, 350, Kind::ThreeAttempt, 2004, Shot(4, 0)));
    e.push_back(Event(1, 352, Kind::DefRebound, 1, 25)); // team rebound
    // This marker and the one for the fourth quarter lie at second 600 of the period that ends,
    // while the third-quarter marker lies at second 0 of the period that begins.
    e.push_back(Event(1, 600, Kind::SecondQuarter, 0));
    e.push_back(Event(2, 20, Kind::FgMade, 1006, Shot(3, 2)));
    e.push_back(Event(2, 40, Kind::FtMade, 2005));
    e.push_back(Event(2, 40, Kind::FtMade, 2005));
    e.push_back(Event(2, 100, Kind::Assist, 1002));
    e.push_back(Event(2, 130, Kind::Block, 2001));
    e.push_back(Event(2, 200, Kind::TechnicalFoul, 1003));
    e.push_back(Event(2, 600, Kind::HalfTime, 0));
    e.push_back(Event(3, 0, Kind::ThirdQuarter, 0));
    e.push_back(Event(3, 65, Kind::FgMade, 2002));
    e.push_back(Event(3, 65, Kind::LeaveGame, 1006));
    e.push_back(Event(3, 65, Kind::EnterGame, 1001));
    e.push_back(Event(3, 120, Kind::OffensiveFoul, 1001));
    e.push_back(Event(3, 300, Kind::FgMade, 2003));
    e.push_back(Event(3, 600, Kind::FourthQuarter, 0));
    e.push_back(Event(4, 10, Kind::FgMade, 2, 27)); // points for the team without a shot
    e.push_back(Event(4, 50, Kind::DefRebound, 1005));
    e.push_back(Event(4, 100, Kind::Block, 1004));
    e.push_back(Event(4, 600, Kind::EndOfGame, 0));
    return g;
}

TestGame OlderHalvesGame()
{
    TestGame g;
    g.revision = GameRevision::Older;
    g.version = 4;
    g.regularPeriods = 2;
    g.periodMinutes = 20;
    g.overtimeMinutes = 5;
    g.optionWord = 0x10; // team 1 wears jersey set 2
    g.team1 = {601, "North Stars", {{3001, "Mia Hart", 3, 33}, {3002, "Noa", 21, 0}, {3003, "Ola Park", 8, -1}}};
    g.team2 = {602, "South Suns", {}};
    auto &e = g.events;
    e.push_back(Event(1, 0, Kind::StartGame, 0));
    e.push_back(Event(1, 0, Kind::EnterGame, 3001));
    e.push_back(Event(1, 0, Kind::EnterGame, 3002));
    // Must stay the fourth event: a reader test checks every field of the event at index 3.
    e.push_back(Event(1, 30, Kind::FgMade, 3001, 27));
    e.push_back(Event(1, 40, Kind::OffRebound, 3002, 25));
    e.push_back(Event(1, 50, Kind::ChargeTaken, 3002));
    e.push_back(Event(1, 60, Kind::ThreeMade, 2));
    e.push_back(Event(1, 1199, Kind::FtMade, 3002));
    e.push_back(Event(1, 1200, Kind::HalfTime, 0));
    e.push_back(Event(2, 0, Kind::LeaveGame, 3001));
    e.push_back(Event(2, 0, Kind::EnterGame, 3003));
    e.push_back(Event(2, 600, Kind::ThreeMade, 3003, Shot(2, 1)));
    // With two regular periods the overtime is period 3, and its 5 minutes end at second 300.
    e.push_back(Event(3, 0, Kind::Overtime1, 0));
    e.push_back(Event(3, 100, Kind::FgAttempt, 3002, Shot(1, 2)));
    e.push_back(Event(3, 150, Kind::TechnicalFoul, 3003, 14));
    e.push_back(Event(3, 300, Kind::EndOfGame, 0));
    e.push_back(Event(3, 300, Kind::TimeMarker, 0));
    e.push_back(Event(3, 300, Kind::Assist, 9999)); // nobody has this id
    // Gives each event values that tell it from its neighbours. The event at index 3 has n = 4, so
    // it gets wall time 1700000030, attribute2 = 4 % 3 = 1 and attribute3 = 104. More than 155
    // events would wrap attribute3 past 255.
    for (std::size_t i = 0; i < e.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        e[i].wallTime = 1700000000u + 10u * static_cast<std::uint32_t>(i); // 2023-11-14 22:13:20 UTC on
        e[i].attribute2 = static_cast<std::uint8_t>(n % 3);
        e[i].attribute3 = static_cast<std::uint8_t>(100 + n);
    }
    return g;
}

std::string GoldenPath(const std::string &name) { return std::string(EXPORTERS_GOLDEN_DIR) + "/" + name; }

std::string ReadFileBytes(const std::string &path)
{
    // Binary mode keeps the "\r\n" line ends, so comparisons with golden files are exact to the
    // byte.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // One check covers a failed open too, because writing to a stream that is already in failure
    // leaves it failed.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string FirstDifference(const std::string &expected, const std::string &actual)
{
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    int line = 0;
    while (true) {
        const bool ha = static_cast<bool>(std::getline(a, la));
        const bool hb = static_cast<bool>(std::getline(b, lb));
        ++line;
        if (!ha && !hb)
            return "texts are equal line by line (difference in line ends?)";
        if (ha != hb || la != lb)
            return "line " + std::to_string(line) + "\n expected: " + (ha ? la : "<end>") +
                   "\n actual:   " + (hb ? lb : "<end>");
    }
}

} // namespace pennant::exporters::test
