// Reading and writing game files of both revisions: layout, string lengths,
// class tags, file versions, and damaged or hostile files.

#include "ExportFiles.h"
#include "GameFileIO.h"
#include "SampleGames.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <filesystem>

using namespace pennant::exporters;
using namespace pennant::exporters::test;

namespace {

// Reads bytes into a fresh document of the given revision and lets any GameFileError pass to the
// caller. Warnings are dropped unless the caller hands over a list to collect them.
CCourthistDoc Read(const std::vector<std::uint8_t> &bytes, GameRevision revision,
                   std::vector<std::string> *warnings = nullptr)
{
    CCourthistDoc doc(revision);
    ReadGame(bytes, doc, [warnings](const std::string &m) {
        if (warnings)
            warnings->push_back(m);
    });
    return doc;
}

// The error of reading bytes, or "" when they read.
GameFileError ReadError(const std::vector<std::uint8_t> &bytes, GameRevision revision = GameRevision::Current)
{
    try {
        Read(bytes, revision);
    } catch (const GameFileError &e) {
        return e;
    }
    return GameFileError("");
}

// Searches for the characters of text as raw bytes, zero bytes included, and returns the offset of
// the first match or npos. The start position must not lie beyond the end of bytes, so an npos
// from an earlier search must not be passed in as from.
std::size_t Find(const std::vector<std::uint8_t> &bytes, const std::string &text, std::size_t from = 0)
{
    const std::vector<std::uint8_t> needle(text.begin(), text.end());
    auto it = std::search(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end(), needle.begin(), needle.end());
    return it == bytes.end() ? std::string::npos : static_cast<std::size_t>(it - bytes.begin());
}

// Overwrites two existing bytes, low byte first, without changing the size; at + 1 must be inside
// the vector.
void PutU16(std::vector<std::uint8_t> &bytes, std::size_t at, std::uint16_t v)
{
    bytes[at] = static_cast<std::uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

TestGame TwoPlayerGame(GameRevision revision, std::uint8_t version)
{
    TestGame g;
    g.revision = revision;
    g.version = version;
    g.team1 = {11, "Home", {{101, "Amy Lo", 4, 5}, {102, "Ben Ma", 0, 6}}};
    g.team2 = {12, "Away", {{201, "Cal No", 9, -1}}};
    // The raw kinds lie on both sides of 25, where version 1 files of the current revision start
    // to number differently: 22 and 25 must stay as they are, 30 and 37 must move.
    g.events = {Event(1, 0, Kind::StartGame, 0), Event(1, 10, Kind::FgMade, 101),
                Event(1, 20, 30, 102), Event(1, 30, 22, 201), Event(1, 40, 25, 201), Event(1, 50, 37, 0)};
    return g;
}

} // namespace

// ---------------------------------------------------------------- round trips

struct RoundTripCase {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores only.
    const char *name;
    GameRevision revision;
    std::uint8_t version;
    // 0 leaves the kept fields plain; other seeds fill them with values, so that a field lost on
    // the way shows up as a changed byte.
    std::uint32_t seed;
    bool teamBlocks;
    // Number of play summaries put into the first player's list to make the object table long.
    int leadingPlayData;
};

// GoogleTest finds this function by the type of its argument and prints the case name in place of
// the raw bytes of the struct.
void PrintTo(const RoundTripCase &c, std::ostream *os) { *os << c.name; }

class GameFileRoundTrip : public testing::TestWithParam<RoundTripCase> {};

// Builds a file independently of the writer, reads it and writes it again. A few fields are
// checked first so that a failure there names what was misread; the byte comparison at the end
// covers the rest.
TEST_P(GameFileRoundTrip, ReadingAndWritingGivesTheSameBytes)
{
    const RoundTripCase &c = GetParam();
    TestGame game = c.revision == GameRevision::Current ? QuartersGame() : OlderHalvesGame();
    game.fillerSeed = c.seed;
    game.team1.teamBlock = c.teamBlocks;
    game.team1.teamRecords = c.teamBlocks ? 3 : 0;
    game.team2.teamBlock = c.teamBlocks;
    game.leadingPlayData = c.leadingPlayData;
    // Bits 4 and 5 are both set in this value, which is why both teams are expected below with
    // jerseySet1 false. It replaces the option word that the older sample game sets for itself.
    game.optionWord = 0x5A3F & ~0xC0; // bits 6 and 7 are not kept
    const auto bytes = BuildGameFile(game);

    const CCourthistDoc doc = Read(bytes, c.revision);
    EXPECT_EQ(doc.m_team1.name, game.team1.name);
    // An assertion that stops the test, because the next line takes element 0.
    ASSERT_EQ(doc.m_team1.players.size(), game.team1.players.size());
    EXPECT_EQ(doc.m_team1.players[0].name, game.team1.players[0].name);
    EXPECT_EQ(doc.m_events.size(), game.events.size());
    EXPECT_EQ(doc.m_team1.jerseySet1, false); // option bit 4
    EXPECT_EQ(doc.m_team2.jerseySet1, false); // option bit 5
    EXPECT_EQ(doc.m_team1.teamRecords.size(), c.teamBlocks ? 3u : 0u);

    const auto written = WriteGame(doc);
    // Equal sizes are required before the comparison, as the mismatch search in the failure
    // message runs through bytes for the full length of written.
    ASSERT_EQ(written.size(), bytes.size());
    EXPECT_TRUE(written == bytes) << "first difference at byte "
                                  << (std::mismatch(written.begin(), written.end(), bytes.begin()).first -
                                      written.begin());
}

// The big_class_index cases add 0x8010 or 0x7FFF objects ahead of the later ones, so the object
// table outgrows the indexes that a 16-bit tag can hold. The other cases stay with short tags and
// vary the filler and the optional team blocks.
INSTANTIATE_TEST_SUITE_P(
    BothRevisions, GameFileRoundTrip,
    testing::Values(RoundTripCase{"current_plain", GameRevision::Current, 5, 0, false, 0},
                    RoundTripCase{"current_filled", GameRevision::Current, 5, 7, true, 0},
                    RoundTripCase{"current_filled2", GameRevision::Current, 5, 1234567, false, 0},
                    RoundTripCase{"current_big_class_index", GameRevision::Current, 5, 99, false, 0x8010},
                    RoundTripCase{"older_plain", GameRevision::Older, 4, 0, false, 0},
                    RoundTripCase{"older_filled", GameRevision::Older, 4, 31, true, 0},
                    RoundTripCase{"older_big_class_index", GameRevision::Older, 4, 5, true, 0x7FFF}),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return info.param.name; });

// The class of the object after 0x7FFF table entries is referred to by the long tag.
TEST(GameFileClassTags, LaterClassesUseTheLongTag)
{
    // Table: 1 class CPlayer, 2 the player, 3 class CPlayData, 4 to 0x8003 the play
    // summaries, 0x8004 class CGameData, 0x8005 the first game summary.
    TestGame game = TwoPlayerGame(GameRevision::Current, 5);
    game.leadingPlayData = 0x8000;
    // Two are needed: the first game summary brings the header that introduces its class, and only
    // the second refers back to that class by index.
    game.trailingGameData = 2;
    const auto bytes = BuildGameFile(game);
    // The tag 0x7FFF announces a 32-bit value, here 0x80008004 with its low byte first: the top
    // bit marks a class, and the rest is table index 0x8004. The list of characters keeps the zero
    // byte, at which a string literal would end.
    const std::string secondGameData{'\xFF', '\x7F', '\x04', '\x80', '\x00', '\x80'};
    EXPECT_NE(Find(bytes, secondGameData), std::string::npos);
    const CCourthistDoc doc = Read(bytes, GameRevision::Current);
    // The 0x8000 play summaries and the 2 game summaries are all in the list of the first player.
    ASSERT_EQ(doc.m_team1.players[0].objects.size(), 0x8002u);
    EXPECT_TRUE(std::holds_alternative<CGameData>(doc.m_team1.players[0].objects.back()));
    EXPECT_TRUE(WriteGame(doc) == bytes);
}

// ---------------------------------------------------------------- string lengths

TEST(GameFileStrings, LengthEncodingsRoundTrip)
{
    struct Case {
        std::size_t length;
        std::vector<std::uint8_t> prefix;
    };
    // Lengths up to 254 take one byte. 0xFF leads to a 16-bit length, which serves up to 65533,
    // because 0xFFFE there marks wide text and 0xFFFF leads on to a 32-bit length. So 65534
    // already needs the longest form, and 70000 = 0x00011170 ends in 70 11 01 00.
    const Case cases[] = {
        {0, {0x00}},
        {254, {0xFE}},
        {255, {0xFF, 0xFF, 0x00}},
        {256, {0xFF, 0x00, 0x01}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
        {65535, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
        {70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        TestGame game = TwoPlayerGame(GameRevision::Current, 5);
        std::string name(c.length, 'x');
        // A running alphabet, unlike one repeated letter, also shows characters that were shifted
        // or read twice.
        for (std::size_t i = 0; i < name.size(); ++i)
            name[i] = static_cast<char>('a' + i % 26);
        game.team1.players[0].name = name;
        const auto bytes = BuildGameFile(game);
        // version, player count, new-class header of "CPlayer": the name starts at byte 16.
        ASSERT_GE(bytes.size(), 16 + c.prefix.size());
        // The 16 bytes before the name are 1 for the version, 2 for the player count, and 2 each
        // for the class tag, the schema and the length of the class name, then the 7 letters of
        // "CPlayer".
        EXPECT_TRUE(std::equal(c.prefix.begin(), c.prefix.end(), bytes.begin() + 16));

        const CCourthistDoc doc = Read(bytes, GameRevision::Current);
        EXPECT_EQ(doc.m_team1.players[0].name, name);
        EXPECT_TRUE(WriteGame(doc) == bytes);
    }
}

// ---------------------------------------------------------------- versions

TEST(GameFileVersions, CurrentRevisionVersionOneHas25CountersAndOldKindNumbers)
{
    TestGame game = TwoPlayerGame(GameRevision::Current, 1);
    // A seed other than 0 fills the counters: record n holds n * 1000 + index, so each value tells
    // which record and which place it came from.
    game.fillerSeed = 11;
    const CCourthistDoc doc = Read(BuildGameFile(game), GameRevision::Current);
    // Season records in file order: player 101 is record 1.
    const auto &counts = doc.m_team1.players[0].counts;
    EXPECT_EQ(counts[0], 1000);
    EXPECT_EQ(counts[24], 1024);
    // Version 1 stores 25 counters, so the last two of the 27 stay 0.
    EXPECT_EQ(counts[25], 0);
    EXPECT_EQ(counts[26], 0);
    EXPECT_EQ(doc.m_team1.counts[24], 3024); // the team record follows both players
    EXPECT_EQ(doc.m_text19, "");
    // Kinds above 25 move up by two; 25 and below stay.
    std::vector<int> kinds;
    for (const auto &e : doc.m_events)
        kinds.push_back(e.kind);
    // The stored kinds are 36, 2, 30, 22, 25 and 37; the three above 25 become 38, 32 and 39.
    EXPECT_EQ(kinds, (std::vector<int>{38, 2, 32, 22, 25, 39}));
}

TEST(GameFileVersions, CurrentRevisionFieldsByVersion)
{
    // 9 is higher than the version the sample game uses; the reader must take it like version 5
    // and keep the number.
    for (std::uint8_t version : {2, 3, 4, 5, 9}) {
        SCOPED_TRACE(static_cast<int>(version));
        TestGame game = TwoPlayerGame(GameRevision::Current, version);
        const auto bytes = BuildGameFile(game);
        const CCourthistDoc doc = Read(bytes, GameRevision::Current);
        EXPECT_EQ(doc.m_text19, "notes");
        EXPECT_EQ(doc.m_version, version);
        // From version 2 on kinds are stored with their present numbers, so 30 stays 30.
        EXPECT_EQ(doc.m_events[2].kind, 30);
        // A version-4 file lacks the last header value: the file must not be read past its end.
        auto shorter = bytes;
        if (version <= 4) {
            EXPECT_NO_THROW(Read(shorter, GameRevision::Current));
        } else {
            // From version 5 on the reader still wants the last four bytes, so cutting them off
            // must end in an error and not in a default value.
            shorter.resize(shorter.size() - 4);
            EXPECT_THROW(Read(shorter, GameRevision::Current), GameFileError);
        }
    }
}

TEST(GameFileVersions, OlderRevisionVersionOneMovesCountersAndRenumbersKinds)
{
    TestGame game = TwoPlayerGame(GameRevision::Older, 1);
    game.fillerSeed = 5;
    // The kinds surround the places where the old numbering differs: 22 has a new number, 24 and
    // 25 fall together, and higher ones move down by one.
    game.events = {Event(1, 0, 37, 0), Event(1, 1, 22, 101), Event(1, 2, 24, 101),
                   Event(1, 3, 25, 101), Event(1, 4, 26, 102), Event(1, 5, 0, 201)};
    const CCourthistDoc doc = Read(BuildGameFile(game), GameRevision::Older);
    const auto &c = doc.m_team1.players[0].counts; // record 1: stored values 1000 + index
    // Each stored value names its old place: counter 22 has moved to the front, and 24 to 26 have
    // moved down by three to places 21 to 23. Counters 1 and 20 have kept their places.
    EXPECT_EQ(c[0], 1022);
    EXPECT_EQ(c[1], 1001);
    EXPECT_EQ(c[20], 1020);
    EXPECT_EQ(c[21], 1024);
    EXPECT_EQ(c[22], 1025);
    EXPECT_EQ(c[23], 1026);
    EXPECT_EQ(c[24], 1027); // the extra value after the 27 counters
    EXPECT_EQ(c[25], 0);
    EXPECT_EQ(c[26], 0);
    std::vector<int> kinds;
    for (const auto &e : doc.m_events)
        kinds.push_back(e.kind);
    // Traced in order: 37 becomes 36, 22 becomes 0, 24 stays, 25 becomes 24, 26 becomes 25 and 0
    // stays. As two old kinds end up as 24, the old numbers cannot be recovered from the document.
    EXPECT_EQ(kinds, (std::vector<int>{36, 0, 24, 24, 25, 0}));
    EXPECT_EQ(doc.m_text19, "");
}

TEST(GameFileVersions, OlderRevisionTextOfField19FromVersion3)
{
    for (std::uint8_t version : {2, 3, 4}) {
        SCOPED_TRACE(static_cast<int>(version));
        const CCourthistDoc doc = Read(BuildGameFile(TwoPlayerGame(GameRevision::Older, version)), GameRevision::Older);
        // In this revision the text begins with version 3, one version later than in the current
        // revision, so version 2 must give an empty text and still read what follows.
        EXPECT_EQ(doc.m_text19, version >= 3 ? "notes" : "");
        EXPECT_EQ(doc.m_events[2].kind, 30);
    }
}

TEST(GameFileVersions, OlderEventRecordsKeepEveryByte)
{
    TestGame game = OlderHalvesGame();
    const CCourthistDoc doc = Read(BuildGameFile(game), GameRevision::Older);
    ASSERT_EQ(doc.m_events.size(), game.events.size());
    // The field goal of player 3001 at second 30 of period 1. Its wall time and attributes come
    // from the loop at the end of OlderHalvesGame, with index 3 and n = 4.
    const GameEvent &e = doc.m_events[3];
    EXPECT_EQ(e.kind, Kind::FgMade);
    EXPECT_EQ(e.detail, 27);
    EXPECT_EQ(e.attribute2, 1);
    EXPECT_EQ(e.attribute3, 104);
    EXPECT_EQ(e.subject, 3001);
    EXPECT_EQ(e.wallTime, 1700000030u);
    // The period sits in the bits from 12 up and the seconds below them: 4096 + 30 = 4126.
    EXPECT_EQ(e.clock, (1 << 12) | 30);
}

TEST(GameFileOptions, JerseySetBitsAndKeptBits)
{
    TestGame game = TwoPlayerGame(GameRevision::Current, 5);
    game.optionWord = 0xAB25; // team 2 wears set 2; bits 0-3 and 8-15 kept
    const CCourthistDoc doc = Read(BuildGameFile(game), GameRevision::Current);
    EXPECT_TRUE(doc.m_team1.jerseySet1);
    EXPECT_FALSE(doc.m_team2.jerseySet1);
    EXPECT_EQ(doc.m_team2.players[0].JerseyText(), "");   // set 2 number -1
    EXPECT_EQ(doc.m_team1.players[1].JerseyText(), "00"); // set 1 number 0
    // Bits 4 and 5 are left out of the kept word because the teams' jerseySet1 flags hold them:
    // 0xAB25 without 0x20 is 0xAB05.
    EXPECT_EQ(doc.m_optionKept, 0xAB05);
}

// ---------------------------------------------------------------- optional blocks

TEST(GameFileBlocks, SizeMismatchWarnsAndKeepsReading)
{
    CCourthistDoc doc;
    CPlayer player;
    player.id = 7;
    player.name = "Size Test";
    player.blockA.assign(SeasonBlockSize, 0xAB);
    // The text at the start of the block lets Find locate the block in the written file; the two
    // bytes before it are the stored size.
    const std::string marker = "BLOCK-A-START";
    std::copy(marker.begin(), marker.end(), player.blockA.begin());
    doc.m_team1.players.push_back(player);
    // This name is stored after the block, so it reads correctly only if the reader consumed
    // exactly the stored number of bytes.
    doc.m_team2.name = "After The Block";
    const auto bytes = WriteGame(doc);
    const std::size_t data = Find(bytes, marker);
    ASSERT_NE(data, std::string::npos);

    // Stored shorter than its size: the stored bytes are read, the rest is zero.
    auto shorter = bytes;
    // The size field and the data must be changed together: the file now says 100 and holds only
    // the first 100 bytes of the block.
    PutU16(shorter, data - 2, 100);
    shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(data + 100),
                  shorter.begin() + static_cast<std::ptrdiff_t>(data + SeasonBlockSize));
    std::vector<std::string> warnings;
    CCourthistDoc read = Read(shorter, GameRevision::Current, &warnings);
    EXPECT_EQ(warnings, std::vector<std::string>{"Size Mismatch"});
    EXPECT_EQ(read.m_team2.name, "After The Block");
    ASSERT_EQ(read.m_team1.players[0].blockA.size(), SeasonBlockSize);
    // Byte 99 is the last one stored and byte 100 the first one filled with zero.
    EXPECT_EQ(read.m_team1.players[0].blockA[99], 0xAB);
    EXPECT_EQ(read.m_team1.players[0].blockA[100], 0);

    // Stored longer: every stored byte is consumed, the block keeps its size.
    auto longer = bytes;
    PutU16(longer, data - 2, static_cast<std::uint16_t>(SeasonBlockSize + 20));
    // The 20 extra bytes go behind the real block, so its own content is unchanged and only the
    // surplus has to be skipped.
    longer.insert(longer.begin() + static_cast<std::ptrdiff_t>(data + SeasonBlockSize), 20, 0xEE);
    warnings.clear();
    read = Read(longer, GameRevision::Current, &warnings);
    EXPECT_EQ(warnings, std::vector<std::string>{"Size Mismatch"});
    EXPECT_EQ(read.m_team2.name, "After The Block");
    // The surplus is gone and the normal size is written again, so the result equals the file from
    // before the change.
    EXPECT_TRUE(WriteGame(read) == bytes);
}

TEST(GameFileBlocks, PresentTeamBlockHasItsFullSizeWhateverTheMarker)
{
    TestGame game = TwoPlayerGame(GameRevision::Current, 5);
    game.team1.teamBlock = true;
    game.team1.teamRecords = 2;
    auto bytes = BuildGameFile(game);
    const CCourthistDoc doc = Read(bytes, GameRevision::Current);
    // The marker follows the 37 one-byte values after the team name's texts; find it by value.
    const std::string marker{'\xB0', '\x02'}; // 688
    // The search starts at the team name so that equal bytes earlier in the file, such as in the
    // player records, are not taken for the marker.
    const std::size_t at = Find(bytes, marker, Find(bytes, "Home"));
    ASSERT_NE(at, std::string::npos);
    // Any marker other than 0 must mean a whole block. If 1 were taken as a size, the block, the
    // records after it and the second team's name would all be misread.
    PutU16(bytes, at, 1);
    const CCourthistDoc patched = Read(bytes, GameRevision::Current);
    EXPECT_EQ(patched.m_team1.teamBlock, doc.m_team1.teamBlock);
    EXPECT_EQ(patched.m_team1.teamRecords.size(), 2u);
    EXPECT_EQ(patched.m_team2.name, "Away");
}

// ---------------------------------------------------------------- damaged and hostile files

TEST(GameFileDamage, EveryTruncationIsAnErrorWithItsOffset)
{
    for (GameRevision revision : {GameRevision::Current, GameRevision::Older}) {
        TestGame game = TwoPlayerGame(revision, revision == GameRevision::Current ? 5 : 4);
        // Filler, a team block and a team record put the optional parts into the file as well, so
        // the cuts also fall inside them.
        game.fillerSeed = 17;
        game.team1.teamBlock = true;
        game.team1.teamRecords = 1;
        const auto bytes = BuildGameFile(game);
        // Tries each length from 0 to one byte less than the whole file; the full length is left
        // out because it reads without an error.
        for (std::size_t size = 0; size < bytes.size(); ++size) {
            const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            const GameFileError e = ReadError(cut, revision);
            ASSERT_TRUE(e.offset().has_value()) << "prefix of " << size << " bytes read without an error";
            // The offset names a place in the shortened file, at most its end, and the message
            // must give the same number.
            EXPECT_LE(*e.offset(), size);
            EXPECT_NE(std::string(e.what()).find("byte offset " + std::to_string(*e.offset())), std::string::npos)
                << e.what();
        }
    }
}

TEST(GameFileDamage, HostileHeadersAreRefusedWithAClearMessage)
{
    // Each case: the bytes after the version byte and a player count of 1.
    struct Case {
        const char *name;
        std::function<void(ByteWriter &)> write;
        std::string message;
        // Counted from the start of the file: the version is byte 0 and the player count bytes 1
        // and 2, so the first object tag is at 3. A fault in the player's name is reported at 16,
        // where its length begins.
        std::size_t offset;
    };
    // Writes a correct player header, so that these cases get past the class check and fail in the
    // name that follows.
    const auto player = [](ByteWriter &w) { w.NewClass("CPlayer", 2); };
    const Case cases[] = {
        {"huge text length",
         [&](ByteWriter &w) {
             player(w);
             w.U8(0xFF);
             // 0xFFFF sends the reader on to the 32-bit length, 0xFFFFFFF0 = 4294967280, which
             // must be refused by comparison with the rest of the file.
             w.U16(0xFFFF);
             w.U32(0xFFFFFFF0u);
         },
         "a text of 4294967280 characters does not fit", 16},
        {"wide-character text",
         [&](ByteWriter &w) {
             player(w);
             w.U8(0xFF);
             w.U16(0xFFFE);
             w.U8(4);
         },
         "wide characters", 16},
        {"unknown class", [](ByteWriter &w) { w.NewClass("CHacker", 2); }, "unknown class \"CHacker\"", 3},
        {"long class name", [](ByteWriter &w) { w.NewClass(std::string(64, 'C'), 2); }, "too long", 3},
        {"wrong schema", [](ByteWriter &w) { w.NewClass("CPlayer", 7); }, "schema 7, expected 2", 3},
        {"class index never read", [](ByteWriter &w) { w.U16(0x8005); }, "class index 5", 3},
        {"class index of the empty entry", [](ByteWriter &w) { w.U16(0x8000); }, "class index 0", 3},
        {"long tag naming no class",
         [](ByteWriter &w) {
             w.U16(0x7FFF);
             // The top bit marks a class and the rest is the index: 0x1234 = 4660, far beyond the
             // few entries read so far.
             w.U32(0x80001234u);
         },
         "class index 4660", 3},
        {"empty reference", [](ByteWriter &w) { w.U16(0); }, "empty object reference", 3},
        {"reference to an object", [](ByteWriter &w) { w.U16(1); }, "reference to object 1", 3},
        {"game summary in the roster", [](ByteWriter &w) { w.NewClass("CGameData", 2); },
         "class CGameData is not allowed here", 3},
        {"end inside the class name",
         [](ByteWriter &w) {
             // The tag for a new class, schema 2 and a name length of 7 fill bytes 3 to 8; only
             // three of the seven letters follow, so the error points at byte 9.
             w.U16(0xFFFF);
             w.U16(2);
             w.U16(7);
             w.Raw("CPl");
         },
         "the file ends too early", 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter w;
        w.U8(5);
        w.Count(1);
        c.write(w);
        const GameFileError e = ReadError(w.bytes);
        ASSERT_TRUE(e.offset().has_value());
        EXPECT_EQ(*e.offset(), c.offset) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        // The message must also say where in the game the fault lies, not only the byte offset.
        EXPECT_NE(std::string(e.what()).find("team 1"), std::string::npos) << e.what();
    }
}

TEST(GameFileDamage, CountsBeyondTheFileAreRefusedBeforeAnythingIsAllocated)
{
    {
        ByteWriter w;
        w.U8(5);
        w.Count(0xFFFFFFFFu);
        const GameFileError e = ReadError(w.bytes);
        EXPECT_NE(std::string(e.what()).find("a list of 4294967295 objects does not fit"), std::string::npos)
            << e.what();
    }
    {
        ByteWriter w;
        w.U8(5);
        w.Count(1001);
        // Enough bytes follow for the count to be believable, so it is the limit of 1000 players
        // that refuses the file and not the size check.
        w.Fill(4000);
        const GameFileError e = ReadError(w.bytes);
        EXPECT_NE(std::string(e.what()).find("a team of 1001 players; at most 1000"), std::string::npos) << e.what();
    }
    {
        // An event count larger than the rest of the file.
        CCourthistDoc doc;
        const auto none = WriteGame(doc);
        doc.m_events.resize(1);
        const auto one = WriteGame(doc);
        // The files with no event and with one event first differ in the low byte of the event
        // count, 0 against 1, which gives its offset without knowing the layout before it.
        const std::size_t at = static_cast<std::size_t>(
            std::mismatch(none.begin(), none.end(), one.begin()).first - none.begin());
        auto bytes = none;
        // At 12 bytes an event, 60000 events need 720000 bytes. The error lies at at + 2, just
        // after the count.
        PutU16(bytes, at, 60000);
        const GameFileError e = ReadError(bytes);
        EXPECT_EQ(e.offset(), at + 2);
        EXPECT_NE(std::string(e.what()).find("720000 bytes are needed"), std::string::npos) << e.what();
    }
    {
        // A team-record count larger than the rest of the file.
        CCourthistDoc doc;
        doc.m_team1.teamBlock.assign(TeamBlockSize, 1);
        auto bytes = WriteGame(doc);
        // The count comes after the two marker bytes and the block. The block is filled with 1, so
        // its content cannot match the marker.
        const std::size_t count = Find(bytes, std::string{'\xB0', '\x02'}) + 2 + TeamBlockSize;
        PutU16(bytes, count, 65535);
        const GameFileError e = ReadError(bytes);
        EXPECT_NE(std::string(e.what()).find("team records"), std::string::npos) << e.what();
    }
}

TEST(GameFileDamage, AnObjectOfTheWrongClassInASeasonList)
{
    CCourthistDoc doc;
    CPlayer player;
    player.objects.emplace_back(CPlayData{});
    doc.m_team1.players.push_back(player);
    auto bytes = WriteGame(doc);
    const std::size_t name = Find(bytes, "CPlayData");
    ASSERT_NE(name, std::string::npos);
    // Turn the header into one of class CPlayer (a player inside a player).
    PutU16(bytes, name - 2, 7);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(name + 7), bytes.begin() + static_cast<std::ptrdiff_t>(name + 9));
    std::copy_n("CPlayer", 7, bytes.begin() + static_cast<std::ptrdiff_t>(name));
    const GameFileError e = ReadError(bytes);
    // The tag, the schema and the name length take two bytes each, so the object begins 6 bytes
    // before its class name.
    EXPECT_EQ(e.offset(), name - 6);
    EXPECT_NE(std::string(e.what()).find("class CPlayer is not allowed here"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("team 1, player 1, season record, object 1"), std::string::npos)
        << e.what();
}

TEST(GameFileDamage, ScrambledFilesNeverCrashTheReaderOrTheExports)
{
    for (GameRevision revision : {GameRevision::Current, GameRevision::Older}) {
        TestGame game = revision == GameRevision::Current ? QuartersGame() : OlderHalvesGame();
        game.fillerSeed = 3;
        const auto bytes = BuildGameFile(game);
        // A fixed start value makes every run scramble the same bytes, so a failure can be
        // repeated.
        std::uint32_t state = 12345;
        auto next = [&state] { return state = state * 1103515245u + 12345u; };
        int read = 0;
        for (int round = 0; round < 300; ++round) {
            auto scrambled = bytes;
            // One to six bytes are replaced in each round.
            const int flips = 1 + static_cast<int>(next() % 6);
            for (int i = 0; i < flips; ++i)
                scrambled[next() % scrambled.size()] = static_cast<std::uint8_t>(next() >> 16);
            CCourthistDoc doc(revision);
            try {
                ReadGame(scrambled, doc, {});
            } catch (const GameFileError &) {
                // A GameFileError is an accepted outcome; any other exception leaves the loop and
                // fails the test.
                continue;
            }
            ++read;
            BoxScoreText(doc, {});
            ReducedBoxScoreText(doc, {});
            HistoryText(doc);
        }
        // At least one scrambled file of each revision must still read, or the exports would not
        // have been tried at all.
        EXPECT_GT(read, 0);
    }
}

// A sound file of the other revision is named for what it is, with the
// program that exports it; a damaged one stays damaged.
TEST(GameFileLoading, AFileOfTheOtherRevisionSaysWhichItIs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string older = dir.path().toStdString() + "/older.bbg";
    const std::string current = dir.path().toStdString() + "/current.bbg";
    WriteFileBytes(older, BuildGameFile(OlderHalvesGame()));
    WriteFileBytes(current, BuildGameFile(QuartersGame()));
    struct Case {
        const char *name;
        std::string file;
        GameRevision reader;
        GameRevision fileRevision;
        std::string message;
    };
    const Case cases[] = {
        {"older file, current reader", older, GameRevision::Current, GameRevision::Older,
         "The game file " + older +
             " is an older-revision game file, and courtdump reads only current-revision game files: export it with "
             "courthist."},
        {"current file, older reader", current, GameRevision::Older, GameRevision::Current,
         "The game file " + current +
             " is a current-revision game file, and courthist reads only older-revision game files: export it with "
             "courtdump."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CCourthistDoc doc(c.reader);
        try {
            // Only a GameFileRevisionError is caught here, so a plain damage report for a sound
            // file of the other revision fails the test.
            LoadGameFile(c.file, doc, {});
            ADD_FAILURE() << "read without an error";
        } catch (const GameFileRevisionError &e) {
            EXPECT_EQ(e.what(), c.message);
            EXPECT_EQ(e.revision(), c.fileRevision);
        }
    }
    // The other revision's file with a byte too many, or cut short, is damaged.
    const std::vector<std::uint8_t> bytes = BuildGameFile(OlderHalvesGame());
    // The other revision is named only when the whole file reads as such; one byte over or one
    // byte short must give the ordinary damage message.
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    std::vector<std::uint8_t> shorter(bytes.begin(), bytes.end() - 1);
    for (const auto &damaged : {longer, shorter}) {
        const GameFileError e = ReadError(damaged, GameRevision::Current);
        EXPECT_NE(std::string(e.what()).find("Damaged game file"), std::string::npos) << e.what();
    }
}

TEST(GameFileLoading, MissingFolderTooLargeAndGoodFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    // All loads below share this document, so that the last check can see whether a failed load
    // changed it.
    CCourthistDoc doc;

    // Returns the text of the error, or an empty string when the file loads.
    auto message = [&](const std::string &path) {
        try {
            LoadGameFile(path, doc, {});
        } catch (const GameFileError &e) {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_NE(message(folder + "/none.bbg").find("does not exist"), std::string::npos);
    EXPECT_NE(message(folder).find("is a folder"), std::string::npos);
    const std::string big = folder + "/big.bbg";
    WriteFileBytes(big, {5});
    // Extends the one-byte file to one byte past the limit, so no content of that size has to be
    // built in memory.
    std::filesystem::resize_file(big, MaxGameFileSize + 1);
    EXPECT_NE(message(big).find("more than a game file can hold"), std::string::npos);

    const std::string good = folder + "/good.bbg";
    WriteFileBytes(good, BuildGameFile(QuartersGame()));
    EXPECT_EQ(message(good), "");
    EXPECT_EQ(doc.m_team2.name, "Valley Vipers");

    // A failed load leaves the document as it was.
    WriteFileBytes(folder + "/bad.bbg", {5, 1, 0});
    EXPECT_NE(message(folder + "/bad.bbg"), "");
    EXPECT_EQ(doc.m_team2.name, "Valley Vipers");
}
