#pragma once
// In-memory model of one saved basketball game: the game document, its two
// teams, their players, the season records that carry the statistic counters,
// and the play-by-play event list. Plain C++ only: no window library.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pennant::exporters {

// The game product exists in two revisions with slightly different files and
// rules: the current one (read by courtdump) and the older one (read by courthist).
enum class GameRevision { Current, Older };

// Receives a message that the original program showed in a plain message box
// ("Size Mismatch", the extra-players warning). The caller decides whether it
// reaches a person or standard error; reading and replaying go on either way.
using Notifier = std::function<void(const std::string &)>;

// Event kinds, as the game product numbers them.
namespace Kind {
inline constexpr int DefAssist = 0;
inline constexpr int FgAttempt = 1;
inline constexpr int FgMade = 2;
inline constexpr int ThreeAttempt = 3;
inline constexpr int ThreeMade = 4;
inline constexpr int FtAttempt = 5;
inline constexpr int FtMade = 6;
inline constexpr int OffRebound = 7;
inline constexpr int DefRebound = 8;
inline constexpr int Assist = 9;
inline constexpr int Steal = 10;
inline constexpr int Turnover = 11;
inline constexpr int Block = 12;
inline constexpr int PersonalFoul = 13;
inline constexpr int OffensiveFoul = 14;
inline constexpr int TechnicalFoul = 15;
inline constexpr int ChargeTaken = 16;
inline constexpr int TimeOut = 17;
inline constexpr int PartialTimeOut = 18;
inline constexpr int Transition = 21;
inline constexpr int SetOffense = 22;
inline constexpr int FreeLance = 23;
inline constexpr int Situation = 24;
inline constexpr int JumpBallLoss = 25;
inline constexpr int JumpBallWin = 26;
inline constexpr int EnterGame = 34;
inline constexpr int LeaveGame = 35;
inline constexpr int StartGame = 36;
inline constexpr int SecondQuarter = 37;
inline constexpr int HalfTime = 38;
inline constexpr int ThirdQuarter = 39;
inline constexpr int FourthQuarter = 40;
inline constexpr int EndOfGame = 41;
inline constexpr int Overtime1 = 42;
inline constexpr int Overtime2 = 43;
inline constexpr int Overtime3 = 44;
inline constexpr int Overtime4 = 45;
inline constexpr int Stoppage = 46;
inline constexpr int Last2 = 47;
inline constexpr int TimeMarker = 48;
inline constexpr int OfficialTimeOut = 49;
inline constexpr int GoalTending = 50;
// Counted kinds are 0 to 26: one counter each.
inline constexpr int CountedKinds = 27;
// A window start kind that no event matches: the window stays empty.
inline constexpr int None = -1;
} // namespace Kind

// The end kind of a replay window that stands for "to the end of the list".
int EndOfListKind(GameRevision revision);

// A clock word: bits 12-15 period number, bits 0-11 seconds since the period began.
inline constexpr std::uint16_t NoClock = 0xFFFF;
inline int ClockPeriod(std::uint16_t clock) { return clock >> 12; }
inline int ClockSeconds(std::uint16_t clock) { return clock & 0x0FFF; }

// One play-by-play event. The current revision stores kind, subject, clock,
// extra and detail (12 bytes); the older one stores kind and detail as bytes,
// two further attribute bytes, subject, wall time and clock (14 bytes).
struct GameEvent {
    std::uint16_t kind = 0;
    std::int32_t subject = 0;    // 1, 2 = the team itself; otherwise a player id; 0 = nobody
    std::uint16_t clock = 0;
    std::uint16_t extra = 0;     // current revision: carried, not interpreted
    std::uint16_t detail = 0;    // bits 0-4 play context, bits 5 and up shot quality
    std::uint8_t attribute2 = 0; // older revision: carried, written to the event history
    std::uint8_t attribute3 = 0;
    std::uint32_t wallTime = 0;  // older revision: seconds since 1970-01-01 00:00 UTC

    int playContext() const { return detail & 0x1F; }
    friend bool operator==(const GameEvent &, const GameEvent &) = default;
};

// An opaque block of the file: empty when absent, otherwise exactly its size.
using OpaqueBytes = std::vector<std::uint8_t>;

// Game summary kept in a season holder's object list; opaque, kept for saving.
struct CGameData {
    static constexpr const char *ClassName = "CGameData";
    static constexpr std::uint16_t Schema = 2;
    std::int32_t value1 = 0;
    std::array<std::string, 10> texts;
    std::array<std::uint16_t, 6> words1{};
    std::array<std::uint8_t, 2> bytes1{};
    std::int32_t value2 = 0;
    std::uint8_t byte3 = 0;
    std::uint16_t word3 = 0;
    std::array<std::uint8_t, 2> bytes2{};
    std::array<std::uint16_t, 4> words2{};
    OpaqueBytes block; // 156 bytes when present
    friend bool operator==(const CGameData &, const CGameData &) = default;
};

// Play summary kept in a season holder's object list; opaque, kept for saving.
struct CPlayData {
    static constexpr const char *ClassName = "CPlayData";
    static constexpr std::uint16_t Schema = 2;
    std::int32_t value = 0;
    std::array<std::uint16_t, 5> words{};
    OpaqueBytes block; // 80 bytes when present
    friend bool operator==(const CPlayData &, const CPlayData &) = default;
};

using SeasonObject = std::variant<CGameData, CPlayData>;

// The three context flags of a team while events are replayed.
struct TeamContext {
    bool afterTurnover = false;         // the opponent has just turned the ball over
    bool inStartingFive = false;        // the scorer is in the starting five
    bool afterOffensiveRebound = false; // the team has just taken an offensive rebound
};

// Period rules of a replay: number of regular periods (a 16-bit value), and
// the lengths of a regular and of an overtime period in whole minutes.
struct PeriodRules {
    std::int16_t regularPeriods = 0;
    std::int32_t periodMinutes = 0;
    std::int32_t overtimeMinutes = 0;
};

// Playing time in minutes between two clock words; 0 when the second lies before the first.
float MinutesBetween(std::uint16_t from, std::uint16_t to, const PeriodRules &rules);

// Statistics holder of one team or one player.
class CSeasonData {
public:
    static constexpr std::uint16_t Schema = 1;

    // Positions (1-based) of the fourteen 32-bit values that carry meaning.
    static constexpr int FirstTechnicalTally = 2;
    static constexpr int SecondTechnicalTally = 3;
    static constexpr int MinutesPlayed = 7;
    static constexpr int PointsWithoutShot = 10;
    static constexpr int Points = 12;

    std::vector<SeasonObject> objects; // its length is the record's number of games
    std::array<std::string, 3> texts;  // statistic codes 98, 99, 100
    std::array<std::int32_t, Kind::CountedKinds> counts{};
    std::array<std::uint32_t, 14> values{}; // raw 32 bits; some are single-precision reals
    std::int32_t benchPoints = 0;
    std::int32_t secondChancePoints = 0;
    std::int32_t pointsOffTurnovers = 0;
    std::array<std::array<std::uint16_t, 2>, 15> pairs15{};
    std::array<std::array<std::uint16_t, 2>, 6> pairs6{};
    std::int32_t id = 0;
    std::uint16_t entryClock = NoClock;
    OpaqueBytes blockA; // 156 bytes when present
    OpaqueBytes blockB; // 156 bytes when present

    float Real(int position) const;
    void SetReal(int position, float value);
    void AddReal(int position, float value) { SetReal(position, Real(position) + value); }

    // Zeroes what a replay recomputes: counters, the fourteen values, the pairs
    // and point totals; the person is off court.
    void ResetStatistics();
    // Empties the record (statistics, object list, texts, optional blocks).
    void Clear();

    // Text of a statistic code (current numbering) answered by every season record;
    // nullopt when the code is not one of these.
    std::optional<std::string> GetStatText(int code) const;

    friend bool operator==(const CSeasonData &, const CSeasonData &) = default;

protected:
    void RaiseCounter(int kind, std::int32_t by = 1);
    void AddShot(int points, const TeamContext &context, std::uint16_t detail);
};

class CPlayer : public CSeasonData {
public:
    static constexpr const char *ClassName = "CPlayer";
    static constexpr std::uint16_t Schema = 2;

    std::string name;                 // code 70
    std::array<std::string, 7> texts; // codes 71, 72, 74, 73, 75, 150, 149 (file order)
    std::array<std::int32_t, 2> numbers{}; // codes 147, 148
    std::array<std::string, 2> unlabelled;
    std::int32_t number76 = 0;
    std::int32_t jersey1 = -1; // jersey number of jersey set 1 (code 77)
    std::int32_t jersey2 = -1; // jersey number of jersey set 2 (code 78)
    std::int32_t active = 1;   // code 79: only active players are listed in a box score
    std::array<std::int32_t, 2> keptValues{};
    std::array<std::uint8_t, 30> bytes{};
    // Run time only.
    bool jerseySet1 = true;
    int nameStyle = 2;

    int JerseyNumber() const { return jerseySet1 ? jersey1 : jersey2; }
    // "00" for 0, the number when positive, empty when negative (code 86).
    std::string JerseyText() const;
    // Initials of the leading words and the last word whole: "J P Smith" (used by code 85).
    std::string ShortName() const;

    void ApplyEvent(const GameEvent &event, const TeamContext &context, GameRevision revision,
                    const PeriodRules &rules);
    void Clear();
    std::optional<std::string> GetStatText(int code) const;

    friend bool operator==(const CPlayer &, const CPlayer &) = default;
};

class CTeam : public CSeasonData {
public:
    static constexpr std::uint16_t Schema = 2;

    std::vector<CPlayer> players; // roster order
    std::string text83;
    std::string name;       // code 70
    std::string shortName;  // code 88
    std::string schoolCity; // code 84
    std::array<std::string, 3> texts90; // codes 90, 91, 92
    // Captions of the players' extra fields; file order is 3, 4 then 1, 2.
    std::array<std::string, 4> captions{"CLASS", "EXP", "Ath Dir", "SCHOOL/HOME TOWN"};
    std::uint8_t flags1 = 0; // codes 93 to 95 and 154
    std::uint8_t flags2 = 0; // code 96
    std::array<std::string, 2> texts51; // codes 51, 52
    std::uint16_t teamFouls = 0;
    std::array<std::uint8_t, 37> bytes;
    OpaqueBytes teamBlock; // 688 bytes when present
    std::vector<std::array<std::uint8_t, 692>> teamRecords; // only with the team block
    bool jerseySet1 = true; // run time: the jersey set the team wears

    CTeam() { bytes.fill(1); }

    const CPlayer *FindPlayer(std::int32_t playerId) const;
    CPlayer *FindPlayer(std::int32_t playerId);
    void SetJerseyChoice(bool set1);

    void ApplyEvent(const GameEvent &event, const TeamContext &context, GameRevision revision,
                    const PeriodRules &rules);
    void ResetStatistics();
    void Clear();
    std::optional<std::string> GetStatText(int code) const;

    friend bool operator==(const CTeam &, const CTeam &) = default;
};

// The game: two teams, the event list, the period rules and the replay.
class CBbGenericDoc {
public:
    explicit CBbGenericDoc(GameRevision revision = GameRevision::Current) : m_revision(revision) {}

    GameRevision m_revision;
    CTeam m_team1;
    CTeam m_team2;
    std::vector<GameEvent> m_events;
    std::int32_t m_regularPeriods = 0; // 2 = halves, anything else quarters
    std::int32_t m_periodMinutes = 0;
    std::int32_t m_overtimeMinutes = 0;
    std::uint16_t m_optionKept = 0; // bits 0-3 and 8-15 of the option word
    // Lineup slots 1-5 team 1, 7-11 team 2; slots 0 and 6 unused.
    std::array<std::int32_t, 12> m_lineup{};       // end-of-window lineups
    std::array<std::int32_t, 12> m_startingFive{}; // starting fives
    bool m_modified = false;

    // Run-time replay state.
    std::array<TeamContext, 2> m_context{};
    std::uint16_t m_lastClock = 0;
    std::size_t m_currentEvent = 0;

    CTeam &Team(int number) { return number == 1 ? m_team1 : m_team2; }
    const CTeam &Team(int number) const { return number == 1 ? m_team1 : m_team2; }

    // 1, 2 or a value of 0 or less as it is; otherwise the team that has a
    // player with that id (2 when neither has one).
    int TeamOfSubject(std::int32_t subject) const;
    void AddEvent(const GameEvent &event);
    void ClearEvents();

    void SetPeriodRules(std::int32_t regularPeriods, std::int32_t periodMinutes,
                        std::int32_t overtimeMinutes);
    const PeriodRules &Rules() const { return m_rules; }

    // Replays the event list into the statistics of both teams and their players
    // for the window from startKind to endKind (EndOfListKind: to the end).
    void ReplayWindow(int startKind, int endKind, const Notifier &warn);
    // Closes the playing time of everyone on court at the given clock.
    void CloseMinutes(std::uint16_t clock);

    // Statistic text by subject (1, 2 = a team; otherwise a player) and code,
    // in the numbering of the document's revision. Empty when nothing answers.
    std::string GetStatText(std::int32_t subject, int code) const;

private:
    void ApplyEvent(const GameEvent &event);
    void TrackStartingFive(int team, const GameEvent &event);
    void UpdateOnCourt(int team, const GameEvent &event);
    void CheckLineup(int team, const Notifier &warn);
    bool InStartingFive(int team, std::int32_t subject) const;
    std::string TeamRebounds(int team) const;
    std::string StatText(std::int32_t subject, int currentCode) const;

    PeriodRules m_rules;
    std::array<std::array<std::int32_t, 20>, 2> m_onCourt{};
    std::array<bool, 2> m_trackStartingFive{};
};

// The exporters' document: the game plus the further values of the game file's header.
class CCourthistDoc : public CBbGenericDoc {
public:
    using CBbGenericDoc::CBbGenericDoc;

    std::uint8_t m_version = 0; // as read
    std::int32_t m_header1 = 0;
    std::array<std::string, 5> m_texts10;
    std::int32_t m_header2 = 0;
    std::array<std::uint16_t, 2> m_words12{};
    std::uint16_t m_word3 = 0; // read and kept; always written as 0
    std::uint16_t m_word4 = 0;
    std::array<std::string, 2> m_texts15;
    std::array<std::string, 2> m_texts18;
    std::string m_text19;
    std::int32_t m_header3 = 0;
};

// Converts a statistic code of the given revision's numbering to the current numbering.
int CurrentStatCode(GameRevision revision, int code);

// "%3.2f" below 10, "%3.1f" below 99.99, "%3.0f" otherwise.
std::string FormatReal(float value);
// Playing time from minutes: "DNP", "m:ss" below an hour, whole minutes from an hour on.
std::string FormatPlayingTime(float minutes);

} // namespace pennant::exporters
