#pragma once
// Writes game files for the tests, byte by byte from the file layout, without
// the exporters' own writer: what the reader reads is checked against an
// independent encoding.

#include "GameFile.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace pennant::exporters::test {

// Little-endian primitives, the framework's string and count encodings and its
// class tags (new class, then 0x8000 + class index, 0x7FFF + 32 bits for big indexes).
class ByteWriter {
public:
    std::vector<std::uint8_t> bytes;

    void U8(std::uint8_t v) { bytes.push_back(v); }
    void U16(std::uint16_t v);
    void U32(std::uint32_t v);
    void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
    void Raw(const std::string &data) { bytes.insert(bytes.end(), data.begin(), data.end()); }
    void Fill(std::size_t n, std::uint8_t v = 0) { bytes.insert(bytes.end(), n, v); }
    void Text(const std::string &text);
    void Count(std::uint32_t n);
    // The header of a new object of the named class (schema 2).
    void Object(const std::string &className);
    // A new-class header with any schema, registering nothing.
    void NewClass(const std::string &className, std::uint16_t schema);
    std::size_t Size() const { return bytes.size(); }

private:
    std::map<std::string, std::uint32_t> m_classes;
    std::uint32_t m_mapCount = 1;
};

struct TestPlayer {
    std::int32_t id = 0;
    std::string name;
    std::int32_t jersey1 = -1;
    std::int32_t jersey2 = -1;
    std::int32_t active = 1;
};

struct TestTeam {
    std::int32_t id = 0;
    std::string name;
    std::vector<TestPlayer> players;
    bool teamBlock = false;
    int teamRecords = 0;
};

struct TestEvent {
    int period = 0;
    int seconds = 0;
    std::uint16_t kind = 0;
    std::int32_t subject = 0;
    std::uint16_t detail = 0;
    std::uint16_t extra = 0;
    std::uint8_t attribute2 = 0;
    std::uint8_t attribute3 = 0;
    std::uint32_t wallTime = 0;
};

struct TestGame {
    GameRevision revision = GameRevision::Current;
    std::uint8_t version = 5;
    TestTeam team1;
    TestTeam team2;
    std::vector<TestEvent> events;
    std::int32_t regularPeriods = 4;
    std::int32_t periodMinutes = 10;
    std::int32_t overtimeMinutes = 5;
    std::uint16_t optionWord = 0;
    // 0: every kept field empty or zero. Otherwise every kept field, text, block
    // and object list is filled from this seed.
    std::uint32_t fillerSeed = 0;
    // Play summaries put in front of the first player's object list, so that
    // later class indexes need the big tag.
    int leadingPlayData = 0;
    // Game summaries put after those play summaries.
    int trailingGameData = 0;
};

std::vector<std::uint8_t> BuildGameFile(const TestGame &game);

} // namespace pennant::exporters::test
