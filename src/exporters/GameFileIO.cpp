/*
 * Converts a saved basketball game between its byte form and a CCourthistDoc, for both revisions
 * of the format. Loading goes from LoadGameFile to ReadGame, whose Reader walks the bytes once
 * while the Read functions fill teams, events and header values in file order. Saving visits the
 * same fields in the same order through Writer and hands the finished bytes to
 * WriteFileAtomically. Reader and Writer each number classes and objects as they appear, so a
 * change in order on one side needs the same change on the other. Loading reports failure by
 * exceptions, saving by a return value.
 */
#include "GameFileIO.h"

#include "AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>

namespace pennant::exporters {

namespace {

// Tags of the framework's persistent-object format.
constexpr std::uint16_t NullTag = 0x0000;
// A short class tag for index 0x7FFF would have this same bit pattern, so Writer gives indexes
// from 0x7FFF up the 32-bit form and Reader::Object tests for this value first.
constexpr std::uint16_t NewClassTag = 0xFFFF;
constexpr std::uint16_t ClassTag = 0x8000;
// Announces a 32-bit tag in the next four bytes, where BigClassTag plays the part that ClassTag
// has in a short tag.
constexpr std::uint16_t BigObjectTag = 0x7FFF;
constexpr std::uint32_t BigClassTag = 0x80000000u;
constexpr std::uint32_t MaxMapCount = 0x3FFFFFFEu;
constexpr std::size_t MaxClassNameLength = 63;

// The numeric values matter: Reader stores a class in its table as Entry::FirstClass plus this
// value and subtracts it again on lookup.
enum class ObjectClass : std::uint8_t { Player, GameData, PlayData };

struct ClassInfo {
    const char *name;
    // Has to equal the number in the file exactly; Reader::Object refuses lower and higher schemas
    // alike.
    std::uint16_t schema;
};

// PlayData leaves the switch and takes the final return, which also gives the function a value on
// every path. A class added to ObjectClass needs its own case here and a place in the name search
// of Reader::Object.
ClassInfo Info(ObjectClass c)
{
    switch (c) {
    case ObjectClass::Player:
        return {CPlayer::ClassName, CPlayer::Schema};
    case ObjectClass::GameData:
        return {CGameData::ClassName, CGameData::Schema};
    case ObjectClass::PlayData:
        break;
    }
    return {CPlayData::ClassName, CPlayData::Schema};
}

// Makes a name from the file printable for an error message: the two bytes 0x41 0x0A come out as
// "A\x0A", quotes included.
std::string Quoted(std::string_view text)
{
    std::string out = "\"";
    // The unsigned type keeps bytes from 0x80 up positive, so 0xE9 prints as \xE9 and not as a
    // sign-extended eight-digit number.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// ------------------------------------------------------------------ reading

class Reader {
public:
    Reader(std::span<const std::uint8_t> data, const Notifier &warn) : m_data(data), m_warn(warn)
    {
        // Index 0 is the empty reference, so the first class gets index 1 and the first object
        // index 2. Writer reaches the same numbers by starting its count at 1.
        m_map.push_back(Entry::Null);
    }

    // Names the part of the file being read, for error messages.
    class Scope {
    public:
        // Only the pointer to the label is kept, so the text has to outlive the scope; string
        // literals do. A negative index means the label is shown without a number.
        Scope(Reader &reader, const char *label, long index = -1) : m_reader(reader)
        {
            m_reader.m_context.push_back({label, index});
        }
        // During an error this runs while the stack unwinds, after Fail has already built its
        // message from the frames.
        ~Scope() { m_reader.m_context.pop_back(); }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Reader &m_reader;
    };

    std::size_t Offset() const { return m_pos; }
    // The position moves forward only after a length check, so it never passes the end and this
    // subtraction cannot wrap around.
    std::size_t Remaining() const { return m_data.size() - m_pos; }

    // Joins the open scopes from outermost to innermost and then the field, for example "(team 1,
    // player 3, season record, bench points)". Callers that have already consumed a prefix pass
    // the offset where the item began.
    [[noreturn]] void Fail(std::size_t at, const char *field, const std::string &problem) const
    {
        std::string where;
        for (const auto &frame : m_context) {
            if (!where.empty())
                where += ", ";
            where += frame.label;
            if (frame.index >= 0)
                where += " " + std::to_string(frame.index);
        }
        if (field) {
            if (!where.empty())
                where += ", ";
            where += field;
        }
        throw GameFileError("Damaged game file at byte offset " + std::to_string(at) +
                                (where.empty() ? std::string() : " (" + where + ")") + ": " + problem,
                            at);
    }

    // Takes 64 bits so that callers can pass a product, such as the event count times the event
    // size, without overflow. It consumes nothing.
    void Need(std::uint64_t bytes, const char *field) const
    {
        if (bytes > Remaining())
            Fail(m_pos, field,
                 "the file ends too early: " + std::to_string(bytes) + " bytes are needed, " +
                     std::to_string(Remaining()) + " are left");
    }

    std::uint8_t U8(const char *field)
    {
        Need(1, field);
        return m_data[m_pos++];
    }

    std::uint16_t U16(const char *field)
    {
        Need(2, field);
        // The low byte comes first: 0x2C 0x01 gives 0x012C, which is 300.
        const auto value = static_cast<std::uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return value;
    }

    std::uint32_t U32(const char *field)
    {
        Need(4, field);
        std::uint32_t value = 0;
        // Going from the last byte to the first builds the value low byte first, whatever the byte
        // order of the machine.
        for (int i = 3; i >= 0; --i)
            value = (value << 8) | m_data[m_pos + i];
        m_pos += 4;
        return value;
    }

    // Keeps the bit pattern, so 0xFFFFFFFF becomes -1, the default of an unset jersey number.
    std::int32_t I32(const char *field) { return static_cast<std::int32_t>(U32(field)); }

    template <std::size_t N> void Bytes(std::array<std::uint8_t, N> &out, const char *field)
    {
        Need(N, field);
        std::memcpy(out.data(), m_data.data() + m_pos, N);
        m_pos += N;
    }

    // The framework's string: a byte length below 255, else 0xFF and a 16-bit
    // length below 0xFFFE, else 0xFF, 0xFFFF and a 32-bit length.
    std::string Text(const char *field)
    {
        // Errors point at the start of the length prefix, not at the place behind it.
        const std::size_t at = m_pos;
        std::uint64_t length = U8(field);
        // A text of 300 characters starts with FF 2C 01. In the 16-bit word 0xFFFE is the mark for
        // wide characters and 0xFFFF announces the 32-bit length, so neither can be a length
        // itself.
        if (length == 0xFF) {
            const std::uint16_t word = U16(field);
            if (word == 0xFFFE)
                Fail(at, field, "the text is marked as wide characters, which game files do not hold");
            length = word == 0xFFFF ? U32(field) : word;
        }
        // Tested before the string is built: the long form can claim almost 4 GB, and a wrong
        // length should end in a message and not in a huge allocation.
        if (length > Remaining())
            Fail(at, field,
                 "a text of " + std::to_string(length) + " characters does not fit in the " +
                     std::to_string(Remaining()) + " bytes left");
        std::string text(reinterpret_cast<const char *>(m_data.data() + m_pos), static_cast<std::size_t>(length));
        m_pos += static_cast<std::size_t>(length);
        return text;
    }

    // Element count of an object list: 16 bits, or 0xFFFF and 32 bits.
    std::uint64_t Count(const char *field)
    {
        const std::size_t at = m_pos;
        std::uint64_t count = U16(field);
        // 0xFFFF is the escape, so a list of exactly 65535 objects already needs the 32-bit form.
        if (count == 0xFFFF)
            count = U32(field);
        // Every element takes at least its two-byte tag.
        if (count > Remaining() / 2)
            Fail(at, field,
                 "a list of " + std::to_string(count) + " objects does not fit in the " +
                     std::to_string(Remaining()) + " bytes left");
        return count;
    }

    // An optional block of size S: a 16-bit length, 0 when absent, then the bytes.
    void Block(OpaqueBytes &out, std::size_t size, const char *field)
    {
        // With a block size of 156, a stored length of 100 gives 100 bytes followed by 56 zeros,
        // while a stored length of 200 keeps 156 bytes and skips 44. Either way a present block
        // ends up with its full size in memory.
        const std::uint16_t length = U16(field);
        out.clear();
        if (length == 0)
            return;
        Need(length, field);
        // A differing length is reported and reading goes on. The notifier may be empty, and
        // calling an empty std::function would throw, hence the second test.
        if (length != size && m_warn)
            m_warn("Size Mismatch");
        // The stored bytes are consumed; at most the block's size is kept, the rest is zero.
        out.assign(size, 0);
        std::memcpy(out.data(), m_data.data() + m_pos, std::min<std::size_t>(length, size));
        m_pos += length;
    }

    // One element of an object list: a new object of a class the caller accepts.
    ObjectClass Object(std::initializer_list<ObjectClass> accepted, const char *field)
    {
        const std::size_t at = m_pos;
        const std::uint16_t tag = U16(field);
        std::uint32_t objectTag = 0;
        // Both forms end up with the class mark in bit 31: the short tag 0x8001 becomes
        // 0x80000001, class index 1. The value worked out for NewClassTag is not used, because
        // that tag is tested before it.
        if (tag == BigObjectTag)
            objectTag = U32(field);
        else
            objectTag = (static_cast<std::uint32_t>(tag & ClassTag) << 16) | (tag & ~ClassTag);

        ObjectClass objectClass{};
        if (tag == NewClassTag) {
            const std::uint16_t schema = U16("class schema");
            const std::uint16_t length = U16("class name length");
            if (length > MaxClassNameLength)
                Fail(at, field, "a class name of " + std::to_string(length) + " characters is too long");
            // The name has no terminator in the file; its length comes from the word just read.
            Need(length, "class name");
            const std::string name(reinterpret_cast<const char *>(m_data.data() + m_pos), length);
            m_pos += length;
            bool known = false;
            for (ObjectClass c : {ObjectClass::Player, ObjectClass::GameData, ObjectClass::PlayData}) {
                if (name == Info(c).name) {
                    objectClass = c;
                    known = true;
                }
            }
            if (!known)
                Fail(at, field, "unknown class " + Quoted(name));
            if (schema != Info(objectClass).schema)
                Fail(at, field,
                     std::string("class ") + Info(objectClass).name + " has schema " + std::to_string(schema) +
                         ", expected " + std::to_string(Info(objectClass).schema));
            // The class takes its index before the object does. If the first player has no nested
            // objects, its class is 1 and the player is 2; the next player then has the tag 0x8001
            // and adds only object 3.
            AddToMap(at, field, ClassEntry(objectClass));
        } else if (objectTag & BigClassTag) {
            const std::uint32_t index = objectTag & ~BigClassTag;
            // An index below the table size can still point at the empty reference or at an
            // object, and both rank below FirstClass. The size test stands before the lookup to
            // keep it inside the table.
            if (index == 0 || index >= m_map.size() || m_map[index] < Entry::FirstClass)
                Fail(at, field, "class index " + std::to_string(index) + " does not name a class read before");
            objectClass = static_cast<ObjectClass>(static_cast<int>(m_map[index]) - static_cast<int>(Entry::FirstClass));
        } else if (objectTag == NullTag) {
            Fail(at, field, "an empty object reference stands where an object is expected");
        } else {
            Fail(at, field,
                 "a reference to object " + std::to_string(objectTag) +
                     " read before; every object of a game file appears once");
        }

        // Checked for new and for repeated classes alike, so a CPlayer cannot turn up in a season
        // record's object list even though the class is known.
        if (std::find(accepted.begin(), accepted.end(), objectClass) == accepted.end())
            Fail(at, field, std::string("an object of class ") + Info(objectClass).name + " is not allowed here");
        // Added before the caller reads the fields, so objects nested in a player get higher
        // indexes than the player itself.
        AddToMap(at, field, Entry::Object);
        return objectClass;
    }

private:
    // FirstClass is the start of a range and not a single value: CPlayer is stored as 2, CGameData
    // as 3 and CPlayData as 4.
    enum class Entry : std::uint8_t { Null, Object, FirstClass };
    static Entry ClassEntry(ObjectClass c)
    {
        return static_cast<Entry>(static_cast<int>(Entry::FirstClass) + static_cast<int>(c));
    }
    void AddToMap(std::size_t at, const char *field, Entry entry)
    {
        if (m_map.size() >= MaxMapCount)
            Fail(at, field, "too many objects");
        m_map.push_back(entry);
    }

    struct Frame {
        const char *label;
        long index;
    };

    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
    // Held by reference, so the notifier has to live longer than the Reader.
    const Notifier &m_warn;
    std::vector<Frame> m_context;
    std::vector<Entry> m_map; // the archive's table of classes and objects in order of appearance
};

// Passed down through the read functions because the revision and the version byte together decide
// which fields are present and how many there are.
struct Layout {
    GameRevision revision;
    std::uint8_t version;
    bool Current() const { return revision == GameRevision::Current; }
    bool VersionOne() const { return version == 1; }
};

void ReadGameData(Reader &r, CGameData &g)
{
    g.value1 = r.I32("value");
    for (auto &t : g.texts)
        t = r.Text("text");
    for (auto &w : g.words1)
        w = r.U16("word");
    r.Bytes(g.bytes1, "bytes");
    g.value2 = r.I32("value");
    g.byte3 = r.U8("byte");
    g.word3 = r.U16("word");
    r.Bytes(g.bytes2, "bytes");
    for (auto &w : g.words2)
        w = r.U16("word");
    r.Block(g.block, SeasonBlockSize, "block");
}

void ReadPlayData(Reader &r, CPlayData &p)
{
    p.value = r.I32("value");
    for (auto &w : p.words)
        w = r.U16("word");
    r.Block(p.block, PlayBlockSize, "block");
}

// The base-class parameter matters: CPlayer declares its own member called texts, which hides the
// three texts of the season record. Through CSeasonData the name means those three.
void ReadSeason(Reader &r, CSeasonData &s, const Layout &layout)
{
    Reader::Scope scope(r, "season record");
    for (auto &t : s.texts)
        t = r.Text("text");
    s.id = r.I32("id");
    s.entryClock = r.U16("entry clock");
    if (layout.Current()) {
        // Version one stores counters 0 to 24. The two jump-ball counters, 25 and 26, then stay at
        // the zero set by the fill.
        const std::size_t stored = layout.VersionOne() ? 25 : 27;
        s.counts.fill(0);
        for (std::size_t i = 0; i < stored; ++i)
            s.counts[i] = r.I32("counters");
    } else {
        for (auto &c : s.counts)
            c = r.I32("counters");
        // This version stores 28 counters: the 27 read above and one more at the end of this
        // branch. The order of the moves matters, because 22 and 24 must be copied away before 25
        // and the extra counter overwrite them, and 25 and 26 may be cleared only after their
        // values have moved to 22 and 23.
        if (layout.VersionOne()) {
            // The first file version kept some counters in other places.
            s.counts[0] = s.counts[22];
            s.counts[21] = s.counts[24];
            s.counts[22] = s.counts[25];
            s.counts[23] = s.counts[26];
            s.counts[25] = 0;
            s.counts[26] = 0;
            s.counts[24] = r.I32("counters");
        }
    }
    for (auto &v : s.values)
        v = r.U32("values");
    s.benchPoints = r.I32("bench points");
    s.secondChancePoints = r.I32("second-chance points");
    s.pointsOffTurnovers = r.I32("points off turnovers");
    for (auto &pair : s.pairs15)
        for (auto &w : pair)
            w = r.U16("pairs");
    for (auto &pair : s.pairs6)
        for (auto &w : pair)
            w = r.U16("pairs");
    r.Block(s.blockA, SeasonBlockSize, "block A");
    r.Block(s.blockB, SeasonBlockSize, "block B");
    // Objects are appended to the list, which therefore has to be empty on entry.
    const std::uint64_t count = r.Count("object count");
    for (std::uint64_t i = 0; i < count; ++i) {
        Reader::Scope object(r, "object", static_cast<long>(i + 1));
        if (r.Object({ObjectClass::GameData, ObjectClass::PlayData}, "object tag") == ObjectClass::GameData) {
            CGameData g;
            ReadGameData(r, g);
            s.objects.emplace_back(std::move(g));
        } else {
            CPlayData p;
            ReadPlayData(r, p);
            s.objects.emplace_back(std::move(p));
        }
    }
}

void ReadPlayer(Reader &r, CPlayer &p, const Layout &layout)
{
    p.name = r.Text("name");
    for (auto &t : p.texts)
        t = r.Text("text");
    for (auto &n : p.numbers)
        n = r.I32("number");
    for (auto &t : p.unlabelled)
        t = r.Text("text");
    p.number76 = r.I32("number");
    p.jersey1 = r.I32("jersey number");
    p.jersey2 = r.I32("jersey number");
    p.active = r.I32("active flag");
    for (auto &v : p.keptValues)
        v = r.I32("value");
    r.Bytes(p.bytes, "bytes");
    // The season part follows the player's own fields, so its nested objects are read before the
    // next player's tag.
    ReadSeason(r, p, layout);
}

// Players are appended, so the team must be freshly constructed. A repeated call on the same
// object would add a second roster behind the first.
void ReadTeam(Reader &r, CTeam &t, const Layout &layout)
{
    {
        const std::size_t at = r.Offset();
        const std::uint64_t count = r.Count("player count");
        if (count > MaxPlayersPerTeam)
            r.Fail(at, "player count",
                   "a team of " + std::to_string(count) + " players; at most " +
                       std::to_string(MaxPlayersPerTeam) + " are accepted");
        for (std::uint64_t i = 0; i < count; ++i) {
            // The scope counts from 1 and is opened before the tag is read, so a bad tag is
            // reported with the number of its player.
            Reader::Scope scope(r, "player", static_cast<long>(i + 1));
            r.Object({ObjectClass::Player}, "object tag");
            CPlayer player;
            ReadPlayer(r, player, layout);
            t.players.push_back(std::move(player));
        }
    }
    t.text83 = r.Text("text");
    t.name = r.Text("team name");
    t.shortName = r.Text("short name");
    t.schoolCity = r.Text("school or city");
    for (auto &text : t.texts90)
        text = r.Text("text");
    t.captions[2] = r.Text("caption");
    t.captions[3] = r.Text("caption");
    t.flags1 = r.U8("flags");
    t.flags2 = r.U8("flags");
    t.captions[0] = r.Text("caption");
    t.captions[1] = r.Text("caption");
    for (auto &text : t.texts51)
        text = r.Text("text");
    t.teamFouls = r.U16("team fouls");
    r.Bytes(t.bytes, "bytes");

    t.teamBlock.clear();
    t.teamRecords.clear();
    if (r.U16("team block") != 0) {
        // A present team block always carries its full size, whatever the marker says.
        std::array<std::uint8_t, TeamBlockSize> block;
        r.Bytes(block, "team block");
        t.teamBlock.assign(block.begin(), block.end());
        const std::uint16_t records = r.U16("team record count");
        // Checked before the resize, so that a wrong count fails with a message before memory is
        // set aside for the records.
        r.Need(std::uint64_t{records} * TeamRecordSize, "team records");
        t.teamRecords.resize(records);
        for (auto &record : t.teamRecords)
            r.Bytes(record, "team records");
        // The closing word is read to keep the position right and its value is dropped; WriteTeam
        // stores 0 here.
        r.U16("team block end");
    }
    ReadSeason(r, t, layout);
}

// Expects a newly constructed document, since the team and season readers append to their lists.
// ReadGame and ReadsWholeAs both pass one. Bytes left over at the end are not checked here.
void ReadDocument(Reader &r, CCourthistDoc &d)
{
    // The version stays 0 only until the next assignment, which must come before the teams because
    // their counters depend on it.
    Layout layout{d.m_revision, 0};
    d.ClearEvents();
    d.m_version = layout.version = r.U8("version");
    {
        Reader::Scope scope(r, "team", 1);
        ReadTeam(r, d.m_team1, layout);
    }
    {
        Reader::Scope scope(r, "team", 2);
        ReadTeam(r, d.m_team2, layout);
    }
    const std::uint16_t count = r.U16("event count");
    // The current layout adds up to 2+4+2+2+2 bytes, the older one to four single bytes plus
    // 4+4+2.
    const std::size_t eventSize = layout.Current() ? 12 : 14;
    r.Need(std::uint64_t{count} * eventSize, "events");
    d.m_events.reserve(count);
    for (std::uint16_t i = 0; i < count; ++i) {
        GameEvent e;
        if (layout.Current()) {
            e.kind = r.U16("event kind");
            e.subject = r.I32("event subject");
            e.clock = r.U16("event clock");
            e.extra = r.U16("event extra");
            e.detail = r.U16("event detail");
        } else {
            e.kind = r.U8("event kind");
            e.detail = r.U8("event detail");
            e.attribute2 = r.U8("event attribute");
            e.attribute3 = r.U8("event attribute");
            e.subject = r.I32("event subject");
            e.wallTime = r.U32("event time");
            e.clock = r.U16("event clock");
        }
        d.m_events.push_back(e);
    }
    d.m_header1 = r.I32("header value");
    d.m_regularPeriods = r.I32("number of periods");
    d.m_periodMinutes = r.I32("period length");
    d.m_overtimeMinutes = r.I32("overtime length");
    for (auto &t : d.m_texts10)
        t = r.Text("header text");
    d.m_header2 = r.I32("header value");
    for (auto &w : d.m_words12)
        w = r.U16("header word");
    d.m_word3 = r.U16("header word");
    d.m_word4 = r.U16("header word");
    for (auto &t : d.m_texts15)
        t = r.Text("header text");
    const std::uint16_t options = r.U16("option word");
    // The two arrays are interleaved in the file: slot 0 of the lineup, slot 0 of the starting
    // five, then slot 1 of each.
    for (std::size_t k = 0; k < d.m_lineup.size(); ++k) {
        d.m_lineup[k] = r.I32("lineups");
        d.m_startingFive[k] = r.I32("lineups");
    }
    for (auto &t : d.m_texts18)
        t = r.Text("header text");
    // The text came in at different versions: 2 for the current revision and 3 for the older one.
    // Reading it from an earlier file would take bytes that are not there.
    const bool hasText19 = layout.Current() ? layout.version > 1 : layout.version >= 3;
    if (hasText19)
        d.m_text19 = r.Text("header text");
    if (layout.Current() && layout.version > 4)
        d.m_header3 = r.I32("header value");

    // For the option word 0x0123 the kept part is 0x0103. Bit 0x10 is clear, so team 1 wears
    // jersey set 1; bit 0x20 is set, so team 2 wears set 2. WriteGame rebuilds these two bits from
    // the teams.
    d.m_optionKept = options & 0xFF0F;
    d.m_team1.SetJerseyChoice((options & 0x10) == 0);
    d.m_team2.SetJerseyChoice((options & 0x20) == 0);

    // In the current revision 32 becomes 34, EnterGame. In the older one 22 becomes 0, DefAssist,
    // and 35 becomes 34. The version in the document stays 1 as read, so it does not tell that the
    // kinds have been renumbered.
    if (layout.VersionOne()) {
        // Renumber the kinds of the first file version to today's numbers.
        for (auto &e : d.m_events) {
            if (layout.Current()) {
                if (e.kind > 25)
                    e.kind = static_cast<std::uint16_t>(e.kind + 2);
            } else if (e.kind == 22) {
                e.kind = 0;
            } else if (e.kind >= 25) {
                e.kind = static_cast<std::uint16_t>(e.kind - 1);
            }
        }
    }
    d.m_modified = false;
}

// ------------------------------------------------------------------ writing

class Writer {
public:
    // Grows as the image is written. WriteGame takes it over once everything has been added.
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    template <std::size_t N> void Bytes(const std::array<std::uint8_t, N> &data)
    {
        bytes.insert(bytes.end(), data.begin(), data.end());
    }
    void Text(const std::string &text)
    {
        const std::size_t length = text.size();
        // 254 is the longest text with a one-byte length. A text of 65534 characters already needs
        // the 32-bit form, FF FF FF FE FF 00 00, because 0xFFFE as a 16-bit length would read as
        // the wide-character mark.
        if (length < 0xFF) {
            U8(static_cast<std::uint8_t>(length));
        } else if (length < 0xFFFE) {
            U8(0xFF);
            U16(static_cast<std::uint16_t>(length));
        } else {
            U8(0xFF);
            U16(0xFFFF);
            U32(static_cast<std::uint32_t>(length));
        }
        bytes.insert(bytes.end(), text.begin(), text.end());
    }
    void Count(std::size_t count)
    {
        if (count < 0xFFFF) {
            U16(static_cast<std::uint16_t>(count));
        } else {
            U16(0xFFFF);
            U32(static_cast<std::uint32_t>(count));
        }
    }
    // A present block is written at its full size, cut or filled with zeros, so a block that was
    // stored with another length loads without the size warning after saving.
    void Block(const OpaqueBytes &block, std::size_t size)
    {
        if (block.empty()) {
            U16(0);
            return;
        }
        U16(static_cast<std::uint16_t>(size));
        for (std::size_t i = 0; i < size; ++i)
            U8(i < block.size() ? block[i] : 0);
    }
    // The header of a new object: its class the first time, a class tag after that.
    void Object(ObjectClass objectClass)
    {
        auto known = m_classIndex.find(objectClass);
        if (known != m_classIndex.end()) {
            const std::uint32_t index = known->second;
            // Index 0x7FFE still fits and gives the tag 0xFFFE; with 0x7FFF the tag would be
            // 0xFFFF, the mark of a new class.
            if (index < BigObjectTag) {
                U16(static_cast<std::uint16_t>(ClassTag | index));
            } else {
                U16(BigObjectTag);
                U32(BigClassTag | index);
            }
        } else {
            // The class uses up an index of its own before the object does, matching the two
            // entries that Reader::Object adds for a new class.
            m_classIndex[objectClass] = m_mapCount++;
            const ClassInfo info = Info(objectClass);
            const std::size_t length = std::strlen(info.name);
            U16(NewClassTag);
            U16(info.schema);
            U16(static_cast<std::uint16_t>(length));
            bytes.insert(bytes.end(), info.name, info.name + length);
        }
        // Has to happen before the fields are written, because nested objects take the indexes
        // that follow.
        ++m_mapCount; // the object itself
    }

private:
    std::map<ObjectClass, std::uint32_t> m_classIndex;
    std::uint32_t m_mapCount = 1; // index 0 is the empty reference
};

// Writes all 27 counters in the later numbering, whatever version the data was loaded from. The
// base-class parameter again selects the three season texts and not those of CPlayer.
void WriteSeason(Writer &w, const CSeasonData &s)
{
    for (const auto &t : s.texts)
        w.Text(t);
    w.I32(s.id);
    w.U16(s.entryClock);
    for (auto c : s.counts)
        w.I32(c);
    for (auto v : s.values)
        w.U32(v);
    w.I32(s.benchPoints);
    w.I32(s.secondChancePoints);
    w.I32(s.pointsOffTurnovers);
    for (const auto &pair : s.pairs15)
        for (auto v : pair)
            w.U16(v);
    for (const auto &pair : s.pairs6)
        for (auto v : pair)
            w.U16(v);
    w.Block(s.blockA, SeasonBlockSize);
    w.Block(s.blockB, SeasonBlockSize);
    w.Count(s.objects.size());
    for (const auto &object : s.objects) {
        if (const auto *g = std::get_if<CGameData>(&object)) {
            w.Object(ObjectClass::GameData);
            w.I32(g->value1);
            for (const auto &t : g->texts)
                w.Text(t);
            for (auto v : g->words1)
                w.U16(v);
            w.Bytes(g->bytes1);
            w.I32(g->value2);
            w.U8(g->byte3);
            w.U16(g->word3);
            w.Bytes(g->bytes2);
            for (auto v : g->words2)
                w.U16(v);
            w.Block(g->block, SeasonBlockSize);
        } else {
            // SeasonObject has just two alternatives, so whatever is not a CGameData must be a
            // CPlayData. A third alternative would make this std::get throw.
            const auto &p = std::get<CPlayData>(object);
            w.Object(ObjectClass::PlayData);
            w.I32(p.value);
            for (auto v : p.words)
                w.U16(v);
            w.Block(p.block, PlayBlockSize);
        }
    }
}

// Must stay in step with ReadPlayer and ReadTeam. The fields have no names or marks in the file,
// so one value out of place shifts everything behind it.
void WriteTeam(Writer &w, const CTeam &t)
{
    w.Count(t.players.size());
    for (const auto &p : t.players) {
        w.Object(ObjectClass::Player);
        w.Text(p.name);
        for (const auto &text : p.texts)
            w.Text(text);
        for (auto n : p.numbers)
            w.I32(n);
        for (const auto &text : p.unlabelled)
            w.Text(text);
        w.I32(p.number76);
        w.I32(p.jersey1);
        w.I32(p.jersey2);
        w.I32(p.active);
        for (auto v : p.keptValues)
            w.I32(v);
        w.Bytes(p.bytes);
        WriteSeason(w, p);
    }
    w.Text(t.text83);
    w.Text(t.name);
    w.Text(t.shortName);
    w.Text(t.schoolCity);
    for (const auto &text : t.texts90)
        w.Text(text);
    w.Text(t.captions[2]);
    w.Text(t.captions[3]);
    w.U8(t.flags1);
    w.U8(t.flags2);
    w.Text(t.captions[0]);
    w.Text(t.captions[1]);
    for (const auto &text : t.texts51)
        w.Text(text);
    w.U16(t.teamFouls);
    w.Bytes(t.bytes);
    // Without a team block there is neither a record count nor a closing word, so records held
    // without a block are not written.
    if (t.teamBlock.empty()) {
        w.U16(0);
    } else {
        w.U16(static_cast<std::uint16_t>(TeamBlockSize));
        for (std::size_t i = 0; i < TeamBlockSize; ++i)
            w.U8(i < t.teamBlock.size() ? t.teamBlock[i] : 0);
        w.U16(static_cast<std::uint16_t>(t.teamRecords.size()));
        for (const auto &record : t.teamRecords)
            w.Bytes(record);
        w.U16(0);
    }
    WriteSeason(w, t);
}

} // namespace

namespace {

GameRevision OtherRevision(GameRevision revision)
{
    return revision == GameRevision::Current ? GameRevision::Older : GameRevision::Current;
}

// True when the bytes are, from the first to the last, a game file of that
// revision, with a version byte that revision's product writes (the older
// product never wrote a version above 4).
bool ReadsWholeAs(std::span<const std::uint8_t> bytes, GameRevision revision)
{
    const std::uint8_t newest = revision == GameRevision::Current ? CurrentWriteVersion : OlderWriteVersion;
    // ReadDocument takes the version byte as it comes, so its range is tested here before the
    // trial. The test for empty input stands first because the others look at byte 0.
    if (bytes.empty() || bytes[0] < 1 || bytes[0] > newest)
        return false;
    // Keeps warnings of the trial away from the user. It is a named variable because Reader holds
    // only a reference to it.
    const Notifier silent = [](const std::string &) {};
    CCourthistDoc trial(revision);
    Reader reader(bytes, silent);
    try {
        ReadDocument(reader, trial);
    } catch (const GameFileError &) {
        return false;
    }
    // Leftover bytes mean that the data only happened to begin like a file of this revision.
    return reader.Remaining() == 0;
}

std::string RevisionName(GameRevision revision)
{
    return revision == GameRevision::Current ? "current-revision" : "older-revision";
}

// For an older file the text runs: "The file is an older-revision game file, and courtdump reads
// only current-revision game files: export it with courthist."
std::string RevisionMessage(const std::string &file, GameRevision fileRevision)
{
    const GameRevision readable = OtherRevision(fileRevision);
    const char *article = fileRevision == GameRevision::Older ? " is an " : " is a ";
    return file + article + RevisionName(fileRevision) + " game file, and " + ProgramFor(readable) + " reads only " +
           RevisionName(readable) + " game files: export it with " + ProgramFor(fileRevision) + ".";
}

} // namespace

const char *ProgramFor(GameRevision revision)
{
    return revision == GameRevision::Current ? "courtdump" : "courthist";
}

// The revision already set in the document decides how the bytes are read. If this throws, the
// document is as it was before, though warnings may already have been sent.
void ReadGame(std::span<const std::uint8_t> bytes, CCourthistDoc &doc, const Notifier &warn)
{
    CCourthistDoc loaded(doc.m_revision);
    Reader reader(bytes, warn);
    try {
        ReadDocument(reader, loaded);
    } catch (const GameFileError &) {
        // A sound file of the other revision is not a damaged one: say what it is.
        const GameRevision other = OtherRevision(doc.m_revision);
        // The second reading is tried only after the first has failed, so a file that reads in the
        // expected revision is never questioned. If both fail, the first error is passed on, with
        // its offset and place in the expected layout.
        if (ReadsWholeAs(bytes, other))
            throw GameFileRevisionError(RevisionMessage("The file", other), other);
        throw;
    }
    doc = std::move(loaded);
}

void LoadGameFile(const std::string &path, CCourthistDoc &doc, const Notifier &warn)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status))
        throw GameFileError("The game file " + path + " does not exist.");
    if (fs::is_directory(status))
        throw GameFileError(path + " is a folder, not a game file.");
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec)
        throw GameFileError("The game file " + path + " cannot be read: " + ec.message());
    // Tested before the buffer is created, so an oversized file is turned away without taking up
    // memory.
    if (size > MaxGameFileSize)
        throw GameFileError("The file " + path + " holds " + std::to_string(size) +
                            " bytes, more than a game file can hold (" + std::to_string(MaxGameFileSize) + ").");

    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        throw GameFileError("The game file " + path + " cannot be opened: " + std::strerror(errno));
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    // An empty vector may have a null data pointer, so nothing is read for an empty file. ReadGame
    // then reports that the version byte is missing.
    const std::size_t read = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
    // Has to be asked before fclose, after which the stream can no longer be used.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    // The count also differs when the file became shorter after its size was taken.
    if (failed || read != bytes.size())
        throw GameFileError("The game file " + path + " cannot be read completely.");
    // Only the message about the wrong revision is built again, to put the path into it; other
    // errors pass through unchanged.
    try {
        ReadGame(bytes, doc, warn);
    } catch (const GameFileRevisionError &e) {
        throw GameFileRevisionError(RevisionMessage("The game file " + path, e.revision()), e.revision());
    }
}

// The version byte comes from the revision and not from the version that was read, because loading
// has already brought old counters and event kinds to the later numbering.
std::vector<std::uint8_t> WriteGame(const CCourthistDoc &d)
{
    const bool current = d.m_revision == GameRevision::Current;
    Writer w;
    w.U8(current ? CurrentWriteVersion : OlderWriteVersion);
    WriteTeam(w, d.m_team1);
    WriteTeam(w, d.m_team2);
    // The count field has 16 bits, so at most 65535 events are stored, and the loop stops at the
    // same limit to keep count and data in agreement.
    w.U16(static_cast<std::uint16_t>(std::min<std::size_t>(d.m_events.size(), 0xFFFF)));
    for (std::size_t i = 0; i < d.m_events.size() && i < 0xFFFF; ++i) {
        const GameEvent &e = d.m_events[i];
        if (current) {
            w.U16(e.kind);
            w.I32(e.subject);
            w.U16(e.clock);
            w.U16(e.extra);
            w.U16(e.detail);
        } else {
            // Kind and detail have one byte each in this revision, so only their low eight bits
            // are stored.
            w.U8(static_cast<std::uint8_t>(e.kind));
            w.U8(static_cast<std::uint8_t>(e.detail));
            w.U8(e.attribute2);
            w.U8(e.attribute3);
            w.I32(e.subject);
            w.U32(e.wallTime);
            w.U16(e.clock);
        }
    }
    w.I32(d.m_header1);
    w.I32(d.m_regularPeriods);
    w.I32(d.m_periodMinutes);
    w.I32(d.m_overtimeMinutes);
    for (const auto &t : d.m_texts10)
        w.Text(t);
    w.I32(d.m_header2);
    for (auto v : d.m_words12)
        w.U16(v);
    w.U16(0); // header word 3 is always stored as 0
    w.U16(d.m_word4);
    for (const auto &t : d.m_texts15)
        w.Text(t);
    // Bits 4 and 5 are cleared first and set again from the teams: a set bit means that the team
    // wears jersey set 2.
    std::uint16_t options = d.m_optionKept & 0xFF0F;
    if (!d.m_team1.jerseySet1)
        options |= 0x10;
    if (!d.m_team2.jerseySet1)
        options |= 0x20;
    w.U16(options);
    for (std::size_t k = 0; k < d.m_lineup.size(); ++k) {
        w.I32(d.m_lineup[k]);
        w.I32(d.m_startingFive[k]);
    }
    for (const auto &t : d.m_texts18)
        w.Text(t);
    // Written without a version test, as is the third header value below. The write versions must
    // therefore stay at 3 or more for the older revision and above 4 for the current one, or the
    // reader would not expect these fields.
    w.Text(d.m_text19);
    if (current)
        w.I32(d.m_header3);
    // A member of a local object is not moved on return by itself; without std::move the whole
    // image would be copied.
    return std::move(w.bytes);
}

bool SaveGameFile(const std::string &path, const CCourthistDoc &doc, std::string &error)
{
    // The image is complete in memory before the file is touched, and it has to stay alive during
    // the call because the string view only points into it.
    const auto bytes = WriteGame(doc);
    return WriteFileAtomically(path, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()),
                               error);
}

} // namespace pennant::exporters
