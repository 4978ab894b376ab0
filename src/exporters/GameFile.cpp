/*
 * Computes basketball statistics by replaying a list of game events. ReplayWindow resets both
 * teams, walks through the events, follows who is on court and passes the events inside the chosen
 * window to ApplyEvent, which hands them to a team or to a player and his team. Those records
 * raise counters, points and playing time, and GetStatText later turns them into text by numeric
 * code. Results always describe the latest replay, so the period rules must be set before it, and
 * CloseMinutes must follow it before playing times are read.
 */
#include "GameFile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>

namespace pennant::exporters {

namespace {

// Counters 21 to 24 each pack two 16-bit values; this mask selects the low one.
constexpr std::uint32_t LowMask = 0x0000FFFFu;

// Truncates a real towards zero into the 32-bit range; NaN gives 0.
std::int64_t TruncateReal(double value)
{
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast, because converting a real that does not fit the
    // integer type is undefined.
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int64_t>(value);
}

// Multiplying by 100.0 first makes the division a real one: 7 of 15 gives 46.67, not 0. No
// attempts gives 0 rather than a division by zero.
float Percentage(std::int32_t made, std::int32_t attempted)
{
    if (attempted < 1)
        return 0.0f;
    return static_cast<float>(100.0 * made / attempted);
}

std::string Decimal(std::int64_t value) { return std::to_string(value); }

bool IsOneOf(int kind, std::initializer_list<int> kinds)
{
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

// ReplayWindow treats this kind as "no end": a window given it as its end kind runs to the last
// event.
int EndOfListKind(GameRevision revision) { return revision == GameRevision::Current ? 184 : 183; }

// Translates a code in the numbering of the file's revision into the current numbering, which the
// GetStatText methods of players and teams expect. For the older revision 51 stays 51, while 65
// becomes 66.
int CurrentStatCode(GameRevision revision, int code)
{
    // The older revision numbers the codes one lower from 52 on.
    if (revision == GameRevision::Older && code >= 52)
        return code + 1;
    return code;
}

std::string FormatReal(float value)
{
    const double v = value;
    const double magnitude = std::fabs(v);
    const char *format = magnitude < 10.0 ? "%3.2f" : magnitude < 99.99 ? "%3.1f" : "%3.0f";
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

std::string FormatPlayingTime(float minutes)
{
    // Adding 0.5 before truncating rounds to the nearest second: 12.25 minutes is 735.5, so 735
    // seconds and "12:15". Less than half a second becomes 0 and reads "DNP".
    const std::int64_t s = TruncateReal(static_cast<double>(minutes) * 60.0 + 0.5);
    if (s == 0)
        return "DNP";
    // From one hour on only whole minutes are shown, so 3725 seconds gives "62".
    if (s >= 3600)
        return Decimal(s / 60);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60));
    return buffer;
}

// Both clock values hold a period and the seconds played in it. The result is the difference of
// the seconds plus the length of each period left behind. From 8:00 in period 1 to 2:00 in period
// 2 with 10-minute periods this is 2 - 8 + 10 = 4 minutes.
float MinutesBetween(std::uint16_t from, std::uint16_t to, const PeriodRules &rules)
{
    const int pf = ClockPeriod(from), pt = ClockPeriod(to);
    const int sf = ClockSeconds(from), st = ClockSeconds(to);
    // A span that runs backwards (within a period or across periods) is no playing time.
    if (pf > pt || (pf == pt && sf > st))
        return 0.0f;
    constexpr float PerSecond = 0.016666668f;
    float result = static_cast<float>(st) * PerSecond - static_cast<float>(sf) * PerSecond;
    // The period of the end clock is not added, as its seconds are already in the difference.
    // Periods after the regular ones count with the overtime length.
    for (int p = pf; p < pt; ++p)
        result += static_cast<float>(p > rules.regularPeriods ? rules.overtimeMinutes : rules.periodMinutes);
    return std::isnan(result) || result < 0.0f ? 0.0f : result;
}

// ---------------------------------------------------------------- CSeasonData

float CSeasonData::Real(int position) const { return std::bit_cast<float>(values.at(position - 1)); }

// Positions start at 1, and a position outside the array throws. The float is kept as its bit
// pattern in a 32-bit integer, so such an entry must be read back with Real and not as a number.
void CSeasonData::SetReal(int position, float value) { values.at(position - 1) = std::bit_cast<std::uint32_t>(value); }

// Clears what a replay builds up and leaves the descriptive data alone. Resetting entryClock also
// ends any open stint, so a player counts as off court until an event or ReplayWindow sets it
// again.
void CSeasonData::ResetStatistics()
{
    counts.fill(0);
    values.fill(0);
    pairs15 = {};
    pairs6 = {};
    benchPoints = secondChancePoints = pointsOffTurnovers = 0;
    entryClock = NoClock;
}

void CSeasonData::Clear()
{
    ResetStatistics();
    objects.clear();
    for (auto &t : texts)
        t.clear();
    blockA.clear();
    blockB.clear();
}

// Adds in unsigned arithmetic, where overflow wraps, because signed overflow is undefined. The
// kind is used directly as an index, so callers must pass a valid counter number.
void CSeasonData::RaiseCounter(int kind, std::int32_t by)
{
    counts[kind] = static_cast<std::int32_t>(static_cast<std::uint32_t>(counts[kind]) + static_cast<std::uint32_t>(by));
}

// Points is 0 for a miss, 1 for a free throw, and 2 or 3 for a field goal. The detail word holds
// the offense kind in its low five bits and the shot quality above them. For a two-pointer with
// detail 35, offense is 3 and quality 1: the low half of counter 23 grows by 2 and the high half
// of counter 22 by 1.
void CSeasonData::AddShot(int points, const TeamContext &context, std::uint16_t detail)
{
    AddReal(Points, static_cast<float>(points));
    const int offense = detail & 0x1F;
    if (offense != 0) {
        // The low half of counters 21 to 24 collects the points of each offense kind.
        auto &counter = counts[20 + std::min(offense, 4)];
        // The halves are handled apart so that a low half that overflows wraps within its 16 bits
        // instead of carrying into the attempt count.
        const auto raw = static_cast<std::uint32_t>(counter);
        counter = static_cast<std::int32_t>((raw & ~LowMask) | ((raw + static_cast<std::uint32_t>(points)) & LowMask));
    }
    // The high half of counters 21 to 24 counts field-goal attempts by shot quality.
    // Only the four quality grades exist; other values of the detail word are not counted.
    const int quality = detail >> 5;
    // Free throws are left out here; misses come with 0 points and do count, which makes this a
    // number of attempts. Adding 0x10000 raises the high half by one and leaves the low half
    // unchanged.
    if (points != 1 && quality <= 3)
        RaiseCounter(21 + quality, static_cast<std::int32_t>(0x10000u));
    auto add = [points](std::int32_t &total) {
        total = static_cast<std::int32_t>(static_cast<std::uint32_t>(total) + static_cast<std::uint32_t>(points));
    };
    // The three totals below are independent, so one basket can count in several of them. A miss
    // adds 0 and changes none.
    if (!context.inStartingFive)
        add(benchPoints);
    if (context.afterTurnover)
        add(pointsOffTurnovers);
    if (context.afterOffensiveRebound)
        add(secondChancePoints);
}

// Expects codes in the current numbering. An unknown code gives no value rather than an empty
// text, which lets the player and team versions go on to their own codes.
std::optional<std::string> CSeasonData::GetStatText(int code) const
{
    if (code >= 0 && code <= 20)
        return Decimal(counts[code]);
    // Returns the points in the low half; the attempts in the high half are masked off.
    if (code >= 21 && code <= 24)
        return Decimal(static_cast<std::uint32_t>(counts[code]) & LowMask);
    switch (code) {
    case 54:
        return Decimal(secondChancePoints);
    case 66:
        return Decimal(TruncateReal(Real(Points)));
    case 87:
        // Widened to 64 bits before adding, so the sum of the two counters cannot overflow.
        return Decimal(static_cast<std::int64_t>(counts[14]) + counts[13]);
    case 89:
        return FormatPlayingTime(Real(MinutesPlayed));
    case 106:
        return FormatReal(Percentage(counts[2], counts[1]));
    case 107:
        return FormatReal(Percentage(counts[4], counts[3]));
    case 108:
        return FormatReal(Percentage(counts[6], counts[5]));
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- CPlayer

std::string CPlayer::JerseyText() const
{
    // Jersey number 0 is shown as "00", and a negative number stands for no jersey and gives an
    // empty text.
    const int number = JerseyNumber();
    if (number == 0)
        return "00";
    return number > 0 ? Decimal(number) : std::string();
}

// Shortens each word before the last blank to its first character and keeps the rest: "First
// Middle Last" becomes "F M Last". A name without a blank is returned whole, and an empty one
// becomes "Unknown".
std::string CPlayer::ShortName() const
{
    const std::string full = name.empty() ? std::string("Unknown") : name;
    const auto last = full.rfind(' ');
    if (last == std::string::npos)
        return full;
    std::string result;
    bool wordStart = true;
    for (std::size_t i = 0; i < last; ++i) {
        const char c = full[i];
        if (c == ' ') {
            result += c;
            wordStart = true;
        } else if (wordStart) {
            result += c;
            wordStart = false;
        }
    }
    result += full.substr(last);
    return result;
}

// Empties the name, the texts and the statistics but leaves the player's id, active flag and
// jersey set as they are.
void CPlayer::Clear()
{
    CSeasonData::Clear();
    name.clear();
    for (auto &t : texts)
        t.clear();
    for (auto &t : unlabelled)
        t.clear();
}

// Works in two steps: kinds below CountedKinds raise counters and points, then the substitution
// and stoppage kinds keep the playing time. The team's totals are not touched here;
// CBbGenericDoc::ApplyEvent passes the same event to the team separately.
void CPlayer::ApplyEvent(const GameEvent &event, const TeamContext &context, GameRevision revision,
                         const PeriodRules &rules)
{
    const int kind = event.kind;
    if (kind < Kind::CountedKinds) {
        // In the current revision a rebound with play context 25 belongs to the team, so the
        // player gets no count for it.
        const bool creditedToTeam = revision == GameRevision::Current &&
                                    (kind == Kind::OffRebound || kind == Kind::DefRebound) &&
                                    event.playContext() == 25;
        if (!creditedToTeam)
            RaiseCounter(kind);
        if (revision == GameRevision::Older && kind == Kind::ChargeTaken)
            RaiseCounter(Kind::DefAssist);
        // A made shot is a single event, so it raises the attempt counter as well as its own. One
        // make and one miss thus give 1 made of 2 attempted, the pair that the percentages need.
        switch (kind) {
        case Kind::FgAttempt:
        case Kind::ThreeAttempt:
            AddShot(0, context, event.detail);
            break;
        case Kind::FgMade:
            RaiseCounter(Kind::FgAttempt);
            AddShot(2, context, event.detail);
            break;
        case Kind::ThreeMade:
            RaiseCounter(Kind::ThreeAttempt);
            AddShot(3, context, event.detail);
            break;
        case Kind::FtMade:
            RaiseCounter(Kind::FtAttempt);
            AddShot(1, context, event.detail);
            break;
        default:
            break;
        }
    }
    if (kind == Kind::EnterGame) {
        entryClock = event.clock;
    } else if (kind == Kind::LeaveGame || kind == Kind::EndOfGame) {
        // Leaving without a known entry adds no time, because there is no start to measure from.
        if (entryClock != NoClock)
            AddReal(MinutesPlayed, MinutesBetween(entryClock, event.clock, rules));
        entryClock = NoClock;
    } else if (kind == Kind::Stoppage) {
        // Books the time so far and restarts the stint at the same clock, as the player stays on
        // court. Time up to this point is then not counted again when he leaves.
        if (entryClock != NoClock) {
            AddReal(MinutesPlayed, MinutesBetween(entryClock, event.clock, rules));
            entryClock = event.clock;
        }
    }
}

std::optional<std::string> CPlayer::GetStatText(int code) const
{
    // The shared codes are tried first, so the codes below are reached only when the base class
    // has no value for them.
    if (auto text = CSeasonData::GetStatText(code))
        return text;
    switch (code) {
    case 70:
        return name;
    case 85: {
        const int number = JerseyNumber();
        // Builds the number in front of the short name, as in "7 F M Last"; without a jersey
        // number only the name remains.
        std::string prefix = number == 0 ? std::string("00 ") : number > 0 ? Decimal(number) + " " : std::string();
        return prefix + ShortName();
    }
    case 86:
        return JerseyText();
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- CTeam

const CPlayer *CTeam::FindPlayer(std::int32_t playerId) const
{
    // Returns the first match, so with a duplicate id the later player is never found. The pointer
    // refers into the roster and must not be kept across a change of it.
    for (const auto &player : players)
        if (player.id == playerId)
            return &player;
    return nullptr;
}

CPlayer *CTeam::FindPlayer(std::int32_t playerId)
{
    // Reuses the const search; casting the result back is allowed because this team object is
    // itself not const.
    return const_cast<CPlayer *>(static_cast<const CTeam *>(this)->FindPlayer(playerId));
}

// Each player holds a copy of the choice, so it has to be set through this method for team and
// roster to agree.
void CTeam::SetJerseyChoice(bool set1)
{
    jerseySet1 = set1;
    for (auto &player : players)
        player.jerseySet1 = set1;
}

// Resets the roster together with the team, so that team and player figures start from the same
// point in a replay.
void CTeam::ResetStatistics()
{
    CSeasonData::ResetStatistics();
    teamFouls = 0;
    for (auto &player : players)
        player.ResetStatistics();
}

void CTeam::Clear()
{
    CSeasonData::Clear();
    players.clear();
    teamBlock.clear();
    teamRecords.clear();
    teamFouls = 0;
}

// Mirrors the player's counting for the team totals, with extra rules for technical fouls, team
// rebounds and points without a shot. It receives the events of its players as well as those
// recorded for the team itself.
void CTeam::ApplyEvent(const GameEvent &event, const TeamContext &context, GameRevision revision,
                       const PeriodRules &rules)
{
    const int kind = event.kind;
    const bool current = revision == GameRevision::Current;
    // In the current revision a made shot whose whole detail word is 27 gives
    // the team its points without counting a shot.
    const bool pointsOnly = current && event.detail == 27;
    if (kind < Kind::CountedKinds) {
        const int sub = event.playContext();
        // Only play context 0 raises the ordinary counter. Contexts 14 to 17 go to two tallies
        // that each hold two counts in one number, as units and hundreds: two events with 14 and
        // one with 15 leave 102 in the first tally. Other contexts are not counted.
        if (kind == Kind::TechnicalFoul) {
            if (sub == 0)
                RaiseCounter(kind);
            else if (sub == 14 || sub == 15)
                AddReal(FirstTechnicalTally, sub == 14 ? 1.0f : 100.0f);
            else if (sub == 16 || sub == 17)
                AddReal(SecondTechnicalTally, sub == 16 ? 1.0f : 100.0f);
        } else if (kind == Kind::OffRebound || kind == Kind::DefRebound) {
            // Rebounds left out here are not lost: TeamRebounds finds them by searching the event
            // list.
            if (!(current && sub == 25))
                RaiseCounter(kind);
        } else if (!pointsOnly) {
            RaiseCounter(kind);
        }
        if (!current && kind == Kind::ChargeTaken)
            RaiseCounter(Kind::DefAssist);

        switch (kind) {
        case Kind::FgAttempt:
        case Kind::ThreeAttempt:
            AddShot(0, context, event.detail);
            break;
        case Kind::FgMade:
            // Adds the points directly instead of through AddShot, so neither the attempts nor the
            // offense, quality and bench figures change.
            if (pointsOnly) {
                AddReal(PointsWithoutShot, 2.0f);
                AddReal(Points, 2.0f);
            } else {
                RaiseCounter(Kind::FgAttempt);
                AddShot(2, context, event.detail);
            }
            break;
        case Kind::ThreeMade:
            if (pointsOnly) {
                AddReal(PointsWithoutShot, 2.0f);
                AddReal(Points, 3.0f);
            } else {
                RaiseCounter(Kind::ThreeAttempt);
                AddShot(3, context, event.detail);
            }
            break;
        case Kind::FtMade:
            if (pointsOnly) {
                AddReal(PointsWithoutShot, 1.0f);
                AddReal(Points, 1.0f);
            } else {
                RaiseCounter(Kind::FtAttempt);
                AddShot(1, context, event.detail);
            }
            break;
        case Kind::PersonalFoul:
        case Kind::OffensiveFoul:
            ++teamFouls;
            break;
        default:
            break;
        }
    }
    // Time-outs and team fouls are kept per half, so their counts start again at these markers
    // while the other statistics continue.
    if (kind == Kind::StartGame || kind == Kind::HalfTime || kind == Kind::ThirdQuarter) {
        counts[Kind::TimeOut] = 0;
        counts[Kind::PartialTimeOut] = 0;
        teamFouls = 0;
    }
    // These two kinds close or split the stints of everyone on court, so they are passed on to the
    // whole roster. Players ignore them for playing time when no stint is open.
    if (kind == Kind::EndOfGame || kind == Kind::Stoppage) {
        for (auto &player : players)
            player.ApplyEvent(event, context, revision, rules);
    }
}

std::optional<std::string> CTeam::GetStatText(int code) const
{
    if (auto text = CSeasonData::GetStatText(code))
        return text;
    if (code == 70)
        return name;
    return std::nullopt;
}

// ---------------------------------------------------------------- CBbGenericDoc

int CBbGenericDoc::TeamOfSubject(std::int32_t subject) const
{
    // Subjects 1 and 2 are the teams themselves, and smaller values are returned unchanged. Any
    // other id that is not on team 1 is reported as team 2 without a search there.
    if (subject < 3)
        return subject;
    return m_team1.FindPlayer(subject) ? 1 : 2;
}

void CBbGenericDoc::AddEvent(const GameEvent &event)
{
    m_events.push_back(event);
    m_modified = true;
}

void CBbGenericDoc::ClearEvents() { m_events.clear(); }

// The rules decide how MinutesBetween values a stint that crosses a period, so they have to be set
// before a replay; minutes already added are not recalculated.
void CBbGenericDoc::SetPeriodRules(std::int32_t regularPeriods, std::int32_t periodMinutes,
                                   std::int32_t overtimeMinutes)
{
    m_rules.regularPeriods = static_cast<std::int16_t>(regularPeriods);
    m_rules.periodMinutes = periodMinutes;
    m_rules.overtimeMinutes = overtimeMinutes;
}

bool CBbGenericDoc::InStartingFive(int team, std::int32_t subject) const
{
    // Team 1 uses entries 1 to 5 and team 2 entries 7 to 11 of the one shared array.
    const int base = team == 1 ? 0 : 6;
    for (int i = 1; i <= 5; ++i)
        if (m_startingFive[base + i] == subject)
            return true;
    return false;
}

// Builds the starting five from the substitutions at the beginning of the list. While tracking is
// on, a player who leaves frees his slot for the next one to enter, so changes before play starts
// are taken into account.
void CBbGenericDoc::TrackStartingFive(int team, const GameEvent &event)
{
    if (!m_trackStartingFive[team - 1])
        return;
    const int base = team == 1 ? 0 : 6;
    int empty = 0, holding = 0;
    for (int i = 1; i <= 5; ++i) {
        const auto slot = m_startingFive[base + i];
        if (slot == 0 && empty == 0)
            empty = i;
        if (slot == event.subject && holding == 0)
            holding = i;
    }
    switch (event.kind) {
    case Kind::EnterGame:
        // A player already listed is not entered twice, and a sixth is ignored while all slots are
        // taken.
        if (holding == 0 && empty != 0)
            m_startingFive[base + empty] = event.subject;
        break;
    case Kind::LeaveGame:
        if (holding != 0)
            m_startingFive[base + holding] = 0;
        break;
    case Kind::StartGame:
        break;
    default:
        // The first event that is not a substitution once five are on court
        // fixes the starting five.
        if (empty == 0)
            m_trackStartingFive[team - 1] = false;
        break;
    }
}

// Keeps the list of players on court, in which 0 marks a free slot. A repeated entry, an entry
// into a full list and the exit of a player not listed all leave it unchanged.
void CBbGenericDoc::UpdateOnCourt(int team, const GameEvent &event)
{
    auto &list = m_onCourt[team - 1];
    if (event.kind == Kind::EnterGame) {
        if (std::find(list.begin(), list.end(), event.subject) != list.end())
            return;
        auto slot = std::find(list.begin(), list.end(), 0);
        if (slot != list.end())
            *slot = event.subject;
    } else if (event.kind == Kind::LeaveGame) {
        auto slot = std::find(list.begin(), list.end(), event.subject);
        if (slot != list.end())
            *slot = 0;
    }
}

void CBbGenericDoc::ApplyEvent(const GameEvent &event)
{
    const int kind = event.kind;
    // Period markers and time marks concern both teams, so they are passed to both whatever their
    // subject is.
    if (IsOneOf(kind, {Kind::SecondQuarter, Kind::HalfTime, Kind::ThirdQuarter, Kind::FourthQuarter,
                       Kind::EndOfGame, Kind::Last2, Kind::TimeMarker})) {
        m_team1.ApplyEvent(event, m_context[0], m_revision, m_rules);
        m_team2.ApplyEvent(event, m_context[1], m_revision, m_rules);
        return;
    }
    if (event.subject == 1 || event.subject == 2) {
        Team(event.subject).ApplyEvent(event, m_context[event.subject - 1], m_revision, m_rules);
        return;
    }
    int x = 1;
    CPlayer *player = m_team1.FindPlayer(event.subject);
    if (!player) {
        player = m_team2.FindPlayer(event.subject);
        x = 2;
    }
    // An event whose subject is neither a team nor a known player changes no statistics.
    if (!player)
        return;
    const int y = 3 - x;
    TeamContext &own = m_context[x - 1];
    TeamContext &opponent = m_context[y - 1];
    // An action by this team ends the opponent's run after a turnover or an offensive rebound,
    // except for the kinds listed, which leave possession open. After a turnover by team 1,
    // baskets of team 2 count as points off turnovers until a team 1 player has an event of
    // another kind.
    if (!IsOneOf(kind, {Kind::Block, Kind::PersonalFoul, Kind::TimeOut, Kind::PartialTimeOut, Kind::EnterGame,
                        Kind::LeaveGame})) {
        opponent.afterTurnover = false;
        opponent.afterOffensiveRebound = false;
    }
    // Set after the clearing above, because a turnover would otherwise erase the flag it has just
    // given the opponent.
    if (kind == Kind::OffRebound)
        own.afterOffensiveRebound = true;
    if (kind == Kind::Turnover)
        opponent.afterTurnover = true;
    // Worked out anew for each event, as the context belongs to the team and still holds the
    // answer for its previous player. Player and team then receive the same context, so their
    // bench points agree.
    own.inStartingFive = InStartingFive(x, event.subject);
    player->ApplyEvent(event, own, m_revision, m_rules);
    Team(x).ApplyEvent(event, own, m_revision, m_rules);
}

// Rebuilds all statistics from the events between a start kind and an end kind, both included.
// Earlier results are lost, and stints still open at the end stay open until CloseMinutes is
// called with m_lastClock.
void CBbGenericDoc::ReplayWindow(int startKind, int endKind, const Notifier &warn)
{
    m_team1.ResetStatistics();
    m_team2.ResetStatistics();
    m_onCourt = {};
    for (int i : {1, 2, 3, 4, 5, 7, 8, 9, 10, 11})
        m_startingFive[i] = 0;
    m_trackStartingFive = {true, true};
    // The context flags stay as the previous replay left them. The clock of the
    // last replayed event starts at 0, so a window without events ends in period 0.
    m_lastClock = 0;

    const int endOfList = EndOfListKind(m_revision);
    // State 0 waits for the start kind, 1 is inside the window and 2 marks the closing event,
    // which is still applied. The event after it only returns the state to 0; later events can
    // open the window again.
    int state = 0;
    bool first = true;
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        m_currentEvent = i;
        const GameEvent &event = m_events[i];
        const int team = TeamOfSubject(event.subject);
        // Done for events outside the window too, since a period's window needs to know who
        // started the game and who is on court when it opens.
        if (team == 1 || team == 2) {
            TrackStartingFive(team, event);
            if (event.kind == Kind::EnterGame || event.kind == Kind::LeaveGame)
                UpdateOnCourt(team, event);
        }

        if (state == 0) {
            if (event.kind == startKind)
                state = 1;
        } else if (state == 1) {
            if (endKind != endOfList && event.kind == endKind)
                state = 2;
        } else {
            state = 0;
        }
        if (state == 0)
            continue;

        if (first && startKind != Kind::StartGame) {
            // Whoever is on court when a later period's window opens plays from its first event.
            first = false;
            for (int t = 1; t <= 2; ++t)
                for (std::int32_t id : m_onCourt[t - 1])
                    if (id != 0)
                        if (CPlayer *player = Team(t).FindPlayer(id))
                            player->entryClock = event.clock;
        }
        ApplyEvent(event);
        m_lastClock = event.clock;
    }
    CheckLineup(1, warn);
    CheckLineup(2, warn);
}

// Stores up to five players on court in the team's part of m_lineup, in roster order, and fills
// the open places with the team's number. The counter i is one more than the players found, so a
// value above 6 means that at least six are on court.
void CBbGenericDoc::CheckLineup(int team, const Notifier &warn)
{
    const auto &list = m_onCourt[team - 1];
    const CTeam &t = Team(team);
    const int base = team == 1 ? 0 : 6;
    int i = 1;
    for (const auto &player : t.players) {
        if (std::find(list.begin(), list.end(), player.id) != list.end()) {
            if (i < 6)
                m_lineup[base + i] = player.id;
            ++i;
        }
        for (int j = i; j < 6; ++j)
            m_lineup[base + j] = team;
    }
    if (i > 6 && warn) {
        std::string message = "Warning: Extra players are in the game for the " + t.name + ".\n" +
                              "You will need to correct your edits to the event list.\n" +
                              "Players in the game are:\n";
        // Uses StatText because 85 is already a current code; GetStatText would shift it to 86 for
        // the older revision and show the jersey number alone.
        for (std::int32_t id : list)
            if (id != 0)
                message += "  " + StatText(id, 85) + "\n";
        warn(message);
    }
}

// Applies a stoppage that is not part of the event list, which books the open stints up to the
// clock and restarts them there. A second call with the same clock therefore adds no time.
void CBbGenericDoc::CloseMinutes(std::uint16_t clock)
{
    GameEvent stoppage;
    stoppage.kind = Kind::Stoppage;
    stoppage.clock = clock;
    const TeamContext none;
    m_team1.ApplyEvent(stoppage, none, m_revision, m_rules);
    m_team2.ApplyEvent(stoppage, none, m_revision, m_rules);
}

// Prefers the team rebounds recorded in the event list, counted over the whole list whatever
// window was replayed last. Without any, it estimates them from the counters of the latest replay.
std::string CBbGenericDoc::TeamRebounds(int team) const
{
    std::int64_t credited = 0;
    for (const auto &event : m_events)
        if (event.subject == team && event.playContext() == 25)
            ++credited;
    if (credited > 0)
        return Decimal(credited);
    const auto &c = Team(team).counts;
    const auto &o = Team(3 - team).counts;
    // Misses that no player rebounded are credited to the team. With 95 attempts of all kinds, 50
    // made, 10 own offensive rebounds and 30 defensive ones by the opponent, 95 - 50 - 10 - 30
    // leaves 5.
    std::int64_t rebounds = std::int64_t{c[Kind::FtAttempt]} + c[Kind::FgAttempt] + c[Kind::ThreeAttempt] -
                            c[Kind::FtMade] - c[Kind::FgMade] - c[Kind::ThreeMade] - c[Kind::OffRebound] -
                            o[Kind::DefRebound];
    // Incomplete records can make the estimate negative, so it is held at 0.
    return Decimal(std::max<std::int64_t>(rebounds, 0));
}

// Entry point for callers that use the numbering of the file's revision; StatText expects the code
// already translated.
std::string CBbGenericDoc::GetStatText(std::int32_t subject, int code) const
{
    return StatText(subject, CurrentStatCode(m_revision, code));
}

std::string CBbGenericDoc::StatText(std::int32_t subject, int code) const
{
    if (subject == 1 || subject == 2) {
        // Answered here and not by the team, because the count needs the event list and the
        // opponent's counters.
        if (code == 227)
            return TeamRebounds(subject);
        return Team(subject).GetStatText(code).value_or(std::string());
    }
    const CPlayer *player = m_team1.FindPlayer(subject);
    if (!player)
        player = m_team2.FindPlayer(subject);
    // An unknown subject and an unknown code both give an empty text, so callers cannot tell them
    // apart.
    return player ? player->GetStatText(code).value_or(std::string()) : std::string();
}

} // namespace pennant::exporters
