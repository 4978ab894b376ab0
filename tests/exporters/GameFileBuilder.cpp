/*
 * Turns a TestGame into the bytes of one game file: a version byte, two team records, the event
 * list, then the header values. A team writes its players first, and players and teams alike end
 * in a season record with an id, counters and a list of tagged objects. One Context carries the
 * same ByteWriter and Filler through these steps. Both keep state: class tags depend on the
 * objects written before, and filler values on the draws before, so adding or reordering a write
 * can change the bytes that follow.
 */
#include "GameFileBuilder.h"

namespace pennant::exporters::test {

void ByteWriter::U16(std::uint16_t v)
{
    U8(static_cast<std::uint8_t>(v & 0xFF));
    U8(static_cast<std::uint8_t>(v >> 8));
}

void ByteWriter::U32(std::uint32_t v)
{
    U16(static_cast<std::uint16_t>(v & 0xFFFF));
    U16(static_cast<std::uint16_t>(v >> 16));
}

// The length prefix grows with the text: 254 is the byte FE, 255 is FF FF 00. Length 0xFFFE
// already takes the 32-bit form, so that value never appears in the 16-bit field.
void ByteWriter::Text(const std::string &text)
{
    const std::size_t n = text.size();
    if (n < 255) {
        U8(static_cast<std::uint8_t>(n));
    } else if (n < 0xFFFE) {
        U8(0xFF);
        U16(static_cast<std::uint16_t>(n));
    } else {
        U8(0xFF);
        U16(0xFFFF);
        U32(static_cast<std::uint32_t>(n));
    }
    Raw(text);
}

void ByteWriter::Count(std::uint32_t n)
{
    // 0xFFFF is the escape value, so a count of exactly 65535 needs the long form: FF FF FF FF 00
    // 00.
    if (n < 0xFFFF) {
        U16(static_cast<std::uint16_t>(n));
    } else {
        U16(0xFFFF);
        U32(n);
    }
}

void ByteWriter::NewClass(const std::string &className, std::uint16_t schema)
{
    U16(0xFFFF);
    U16(schema);
    U16(static_cast<std::uint16_t>(className.size()));
    Raw(className);
}

void ByteWriter::Object(const std::string &className)
{
    auto known = m_classes.find(className);
    if (known == m_classes.end()) {
        // Classes and objects share one numbering from 1. The first class gets 1 and its object 2,
        // so the next new class gets 3 or more. The object's own number is taken by the increment
        // at the end.
        m_classes[className] = m_mapCount++;
        NewClass(className, 2);
    } else if (known->second < 0x7FFF) {
        // Index 0x7FFF can't use this short form: 0x8000 | 0x7FFF would be 0xFFFF, the new-class
        // tag.
        U16(static_cast<std::uint16_t>(0x8000 | known->second));
    } else {
        U16(0x7FFF);
        U32(0x80000000u | known->second);
    }
    ++m_mapCount;
}

namespace {

// Deterministic filler for the fields the exporters only carry.
class Filler {
public:
    explicit Filler(std::uint32_t seed) : m_state(seed), m_on(seed != 0) {}
    bool On() const { return m_on; }
    std::uint32_t Next()
    {
        // The state advances even when seed 0 has turned the filler off; only the returned value
        // is forced to 0.
        m_state = m_state * 1664525u + 1013904223u;
        return m_on ? m_state : 0;
    }
    std::uint8_t U8() { return static_cast<std::uint8_t>(Next() >> 24); }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Next() >> 16); }
    std::uint32_t U32() { return Next(); }
    std::string Text()
    {
        if (!m_on)
            return {};
        // A pick of 30 gives length 6; picks 251 to 255 give lengths 255 to 259.
        const std::uint32_t pick = Next() >> 24;
        std::size_t length = pick % 12;
        if (pick > 250)
            length = 254 + (pick - 250); // 255 and up use the longer length encoding
        std::string text;
        for (std::size_t i = 0; i < length; ++i)
            text += static_cast<char>(Next() >> 24);
        return text;
    }
    void Block(ByteWriter &w, std::size_t size)
    {
        // With the filler on, the top bit of one draw decides whether the block is there. An
        // absent block is just a zero length word.
        if (!m_on || (Next() >> 31) == 0) {
            w.U16(0);
            return;
        }
        w.U16(static_cast<std::uint16_t>(size));
        for (std::size_t i = 0; i < size; ++i)
            w.U8(U8());
    }

private:
    std::uint32_t m_state;
    bool m_on;
};

struct Context {
    const TestGame &game;
    ByteWriter &w;
    Filler &fill;
    int record = 0;
    int leadingPlayData = 0;
    int trailingGameData = 0;
};

bool VersionOne(const Context &c) { return c.game.version == 1; }

void GameDataObject(Context &c)
{
    ByteWriter &w = c.w;
    w.Object("CGameData");
    w.U32(c.fill.U32());
    for (int i = 0; i < 10; ++i)
        w.Text(c.fill.Text());
    for (int i = 0; i < 6; ++i)
        w.U16(c.fill.U16());
    w.U8(c.fill.U8());
    w.U8(c.fill.U8());
    w.U32(c.fill.U32());
    w.U8(c.fill.U8());
    w.U16(c.fill.U16());
    w.U8(c.fill.U8());
    w.U8(c.fill.U8());
    for (int i = 0; i < 4; ++i)
        w.U16(c.fill.U16());
    c.fill.Block(w, 156);
}

void PlayDataObject(Context &c)
{
    ByteWriter &w = c.w;
    w.Object("CPlayData");
    w.U32(c.fill.U32());
    for (int i = 0; i < 5; ++i)
        w.U16(c.fill.U16());
    c.fill.Block(w, 80);
}

void SeasonRecord(Context &c, std::int32_t id)
{
    ByteWriter &w = c.w;
    const int record = ++c.record;
    for (int i = 0; i < 3; ++i)
        w.Text(c.fill.Text());
    w.I32(id);
    w.U16(c.fill.On() ? c.fill.U16() : 0xFFFF);
    // Counters: record * 1000 + index, so that a test can tell where each one went.
    auto counter = [&](int i) { return c.fill.On() ? static_cast<std::uint32_t>(record * 1000 + i) : 0u; };
    // The number of counters depends on revision and version; these two version 1 layouts are the
    // exceptions to 27.
    int stored = 27;
    if (c.game.revision == GameRevision::Current && VersionOne(c))
        stored = 25;
    if (c.game.revision == GameRevision::Older && VersionOne(c))
        stored = 28; // 27 and one more value
    for (int i = 0; i < stored; ++i)
        w.U32(counter(i));
    for (int i = 0; i < 14; ++i)
        w.U32(c.fill.U32());
    for (int i = 0; i < 3; ++i)
        w.U32(c.fill.U32());
    for (int i = 0; i < 42; ++i)
        w.U16(c.fill.U16());
    c.fill.Block(w, 156);
    c.fill.Block(w, 156);

    const int leading = c.leadingPlayData;
    const int trailing = c.trailingGameData;
    // Only the first season record written gets the extra objects: team 1's first player, or team
    // 1 itself if it has no players. With a player, CPlayer is class 1 and CPlayData class 3, so
    // 32763 leading objects push CGameData to index 0x7FFF, and its second object needs the big
    // tag.
    c.leadingPlayData = c.trailingGameData = 0;
    const std::uint32_t own = c.fill.On() ? c.fill.Next() % 4 : 0;
    w.Count(static_cast<std::uint32_t>(leading + trailing) + own);
    for (int i = 0; i < leading; ++i)
        PlayDataObject(c);
    for (int i = 0; i < trailing; ++i)
        GameDataObject(c);
    for (std::uint32_t i = 0; i < own; ++i) {
        if (c.fill.Next() & 0x100)
            GameDataObject(c);
        else
            PlayDataObject(c);
    }
}

void PlayerRecord(Context &c, const TestPlayer &p)
{
    ByteWriter &w = c.w;
    w.Object("CPlayer");
    w.Text(p.name);
    for (int i = 0; i < 7; ++i)
        w.Text(c.fill.Text());
    w.U32(c.fill.U32());
    w.U32(c.fill.U32());
    w.Text(c.fill.Text());
    w.Text(c.fill.Text());
    w.U32(c.fill.U32()); // number of code 76
    w.I32(p.jersey1);
    w.I32(p.jersey2);
    w.I32(p.active);
    w.U32(c.fill.U32());
    w.U32(c.fill.U32());
    for (int i = 0; i < 30; ++i)
        w.U8(c.fill.U8());
    SeasonRecord(c, p.id);
}

void TeamRecord(Context &c, const TestTeam &t)
{
    ByteWriter &w = c.w;
    w.Count(static_cast<std::uint32_t>(t.players.size()));
    for (const auto &p : t.players)
        PlayerRecord(c, p);
    w.Text(c.fill.Text()); // code 83
    w.Text(t.name);
    w.Text(c.fill.Text()); // short name
    w.Text(c.fill.Text()); // school or city
    for (int i = 0; i < 3; ++i)
        w.Text(c.fill.Text());
    w.Text(c.fill.On() ? c.fill.Text() : "Ath Dir");
    w.Text(c.fill.On() ? c.fill.Text() : "SCHOOL/HOME TOWN");
    w.U8(c.fill.U8());
    w.U8(c.fill.U8());
    w.Text(c.fill.On() ? c.fill.Text() : "CLASS");
    w.Text(c.fill.On() ? c.fill.Text() : "EXP");
    w.Text(c.fill.Text());
    w.Text(c.fill.Text());
    w.U16(c.fill.U16()); // team fouls
    for (int i = 0; i < 37; ++i)
        w.U8(c.fill.On() ? c.fill.U8() : 1);
    // teamRecords has no effect unless teamBlock is set.
    if (t.teamBlock) {
        w.U16(688);
        for (int i = 0; i < 688; ++i)
            w.U8(static_cast<std::uint8_t>(i * 7 + 1));
        w.U16(static_cast<std::uint16_t>(t.teamRecords));
        // Records carry no length of their own. Byte i of record r is r + i modulo 256, so
        // neighbouring records differ at each position.
        for (int r = 0; r < t.teamRecords; ++r)
            for (int i = 0; i < 692; ++i)
                w.U8(static_cast<std::uint8_t>(r + i));
        w.U16(0);
    } else {
        w.U16(0);
    }
    SeasonRecord(c, t.id);
}

} // namespace

std::vector<std::uint8_t> BuildGameFile(const TestGame &game)
{
    ByteWriter w;
    Filler fill(game.fillerSeed);
    Context c{game, w, fill, 0, game.leadingPlayData, game.trailingGameData};
    const bool current = game.revision == GameRevision::Current;
    w.U8(game.version);
    TeamRecord(c, game.team1);
    TeamRecord(c, game.team2);
    w.U16(static_cast<std::uint16_t>(game.events.size()));
    for (const auto &e : game.events) {
        // The period goes in the top four bits: period 2 with 600 seconds left or elapsed is
        // 0x2258. Seconds must stay below 4096 and the period below 16, or the fields overlap or
        // lose bits.
        const auto clock = static_cast<std::uint16_t>((e.period << 12) | e.seconds);
        if (current) {
            w.U16(e.kind);
            w.I32(e.subject);
            w.U16(clock);
            w.U16(e.extra);
            w.U16(e.detail);
        } else {
            // This layout keeps only the low byte of kind and detail (0x123 becomes 0x23) and
            // drops extra; the other one drops the attributes and wallTime.
            w.U8(static_cast<std::uint8_t>(e.kind));
            w.U8(static_cast<std::uint8_t>(e.detail));
            w.U8(e.attribute2);
            w.U8(e.attribute3);
            w.I32(e.subject);
            w.U32(e.wallTime);
            w.U16(clock);
        }
    }
    w.U32(fill.U32()); // header value 1
    w.I32(game.regularPeriods);
    w.I32(game.periodMinutes);
    w.I32(game.overtimeMinutes);
    for (int i = 0; i < 5; ++i)
        w.Text(fill.Text());
    w.U32(fill.U32()); // header value 2
    w.U16(fill.U16());
    w.U16(fill.U16());
    // Stays zero even with the filler on, unlike the words around it.
    w.U16(0); // header word 3
    w.U16(fill.U16());
    w.Text(fill.Text());
    w.Text(fill.Text());
    w.U16(game.optionWord);
    for (int i = 0; i < 24; ++i)
        w.U32(fill.U32());
    w.Text(fill.Text());
    w.Text(fill.Text());
    // The extra text starts at version 2 in the current revision but at version 3 in the older
    // one.
    const bool text19 = current ? game.version > 1 : game.version >= 3;
    if (text19)
        w.Text(fill.On() ? fill.Text() : std::string("notes"));
    if (current && game.version > 4)
        w.U32(fill.U32());
    return w.bytes;
}

} // namespace pennant::exporters::test
