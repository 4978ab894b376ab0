#pragma once
// Reading and writing the game file: the framework archive stream of the game
// product (little-endian primitives, length-prefixed texts, object lists with
// class tags), for both revisions of the product.

#include "GameFile.h"

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace pennant::exporters {

// A game file that cannot be read. what() says what is wrong and, for a
// damaged file, at which byte offset.
class GameFileError : public std::runtime_error {
public:
    GameFileError(const std::string &message, std::optional<std::uint64_t> offset = std::nullopt)
        : std::runtime_error(message), m_offset(offset)
    {
    }
    std::optional<std::uint64_t> offset() const { return m_offset; }

private:
    std::optional<std::uint64_t> m_offset;
};

// A sound game file of the other revision than the one the document reads
// (an older-revision file given to courtdump, say). what() says which
// revision the file is and which program exports it.
class GameFileRevisionError : public GameFileError {
public:
    GameFileRevisionError(const std::string &message, GameRevision fileRevision)
        : GameFileError(message), m_revision(fileRevision)
    {
    }
    GameRevision revision() const { return m_revision; }

private:
    GameRevision m_revision;
};

// The exporter that reads game files of a revision: "courtdump" or "courthist".
const char *ProgramFor(GameRevision revision);

// Limits that keep a hostile file from costing unbounded memory or time. Real
// game files are a few hundred kilobytes with rosters of a dozen or two.
inline constexpr std::uint64_t MaxGameFileSize = 64ull * 1024 * 1024;
inline constexpr std::size_t MaxPlayersPerTeam = 1000;

// The version byte each revision writes.
inline constexpr std::uint8_t CurrentWriteVersion = 5;
inline constexpr std::uint8_t OlderWriteVersion = 4;

// Sizes of the opaque blocks.
inline constexpr std::size_t SeasonBlockSize = 156;
inline constexpr std::size_t PlayBlockSize = 80;
inline constexpr std::size_t TeamBlockSize = 688;
inline constexpr std::size_t TeamRecordSize = 692;

// Reads a whole game file of the document's revision into the document. On
// failure the document is left as it was. warn receives "Size Mismatch". A file
// that cannot be read as the document's revision but is, whole, a file of the
// other revision throws GameFileRevisionError; other failures GameFileError.
void ReadGame(std::span<const std::uint8_t> bytes, CCourthistDoc &doc, const Notifier &warn);
void LoadGameFile(const std::string &path, CCourthistDoc &doc, const Notifier &warn);

// Writes the document in its revision's layout (version 5, or 4 for the older revision).
std::vector<std::uint8_t> WriteGame(const CCourthistDoc &doc);
// Saves the document as a game file, whole or not at all. Returns false with error set.
[[nodiscard]] bool SaveGameFile(const std::string &path, const CCourthistDoc &doc, std::string &error);

} // namespace pennant::exporters
