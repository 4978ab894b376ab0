#pragma once
// The ".exp" files the exporters write: the box score (courtdump), the reduced
// box score and the event history (courthist). Comma-separated, CR LF line ends.

#include "GameFile.h"

#include <functional>
#include <string>

namespace pennant::exporters {

inline constexpr const char *ExportOpenFailure = "Export not performed. Unable to open the file.";
inline constexpr const char *DefaultExportName = "game.exp";

enum class ExportKind {
    BoxScore,        // courtdump: keyed box score with closing lines
    ReducedBoxScore, // courthist's "Export" button: no keys, no empty lines, no closing lines
    History,         // courthist's automatic export: one line per event
};

// The texts of the files. The box scores replay the game (warn receives the
// extra-players warning); the history only reads the event list.
std::string BoxScoreText(CCourthistDoc &doc, const Notifier &warn);
std::string ReducedBoxScoreText(CCourthistDoc &doc, const Notifier &warn);
std::string HistoryText(const CCourthistDoc &doc);

// A text of the game file as it goes into an export line: UTF-8 (texts that are
// not UTF-8 are read as Windows-1252), ending at a NUL character, and with commas
// and line breaks turned into blanks so that the line keeps its fields.
std::string ExportText(const std::string &stored);

// The question asked before an existing export file is replaced.
std::string OverwriteQuestion(const std::string &path);

struct ExportHooks {
    // Asked only when a file exists at the path; false leaves everything as it is.
    std::function<bool(const std::string &path)> confirmOverwrite;
    // A failure: the message for a person and the technical detail.
    std::function<void(const std::string &message, const std::string &detail)> error;
    Notifier warn;
};

// Writes one export file whole or not at all. True when the file was written.
[[nodiscard]] bool ExportToFile(CCourthistDoc &doc, ExportKind kind, const std::string &path, const ExportHooks &hooks);

} // namespace pennant::exporters
