/*
 * Runs an exporter from its command line without a window. ParseCommandLine sorts the arguments
 * into a CommandLine, Info supplies what differs between the two programs, and RunAutomatic loads
 * the game file into a document of the matching revision and passes it to ExportToFile. Messages
 * from loading, replaying and writing all go through one report function to the given stream, and
 * the outcome is returned as an exit code.
 */
#include "Exporter.h"

#include "GameFileIO.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace pennant::exporters {

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool IsExistingFile(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

} // namespace

ExporterInfo Info(ExporterProgram program)
{
    if (program == ExporterProgram::Courtdump)
        return {"courtdump", GameRevision::Current, "Version 4.3.0", ExportKind::BoxScore, ExportKind::BoxScore};
    return {"courthist", GameRevision::Older, "Version 4.0.8", ExportKind::History, ExportKind::ReducedBoxScore};
}

CommandLine ParseCommandLine(const std::vector<std::string> &arguments)
{
    CommandLine result;
    for (const std::string &argument : arguments) {
        // The lower-case copy serves comparisons only; paths are taken from the original argument,
        // because case can matter in file names.
        const std::string lower = Lower(argument);
        const bool switchLike = !lower.empty() && (lower[0] == '/' || lower[0] == '-');
        if (switchLike && lower.substr(1) == "auto") {
            result.automatic = true;
        } else if (switchLike && lower.substr(1) == "o") {
            result.overwrite = true;
        } else if (switchLike && lower.size() >= 2 && lower[1] == 'f' && !IsExistingFile(argument)) {
            // The first "/F" wins, and later ones are dropped rather than taken for the game file.
            // A bare "/F" sets hasExportPath with an empty path, which RunAutomatic reports as an
            // error.
            if (!result.hasExportPath) {
                result.hasExportPath = true;
                result.exportPath = argument.substr(2);
            }
        } else if (!lower.empty() && lower[0] == '-') {
            // an option of no meaning here
        } else if (result.gameFile.empty()) {
            // An argument with a leading "/" that matched no switch also lands here; further file
            // names after the first are ignored.
            result.gameFile = argument;
        }
    }
    return result;
}

// Returns 2 when no game file was named and 1 when loading or writing failed, so the caller can
// tell wrong usage from a failed export.
int RunAutomatic(ExporterProgram program, const CommandLine &commandLine, std::ostream &err)
{
    const ExporterInfo info = Info(program);
    auto report = [&](const std::string &message) { err << info.name << ": " << message << std::endl; };

    if (commandLine.gameFile.empty()) {
        report(std::string("no game file was given. Usage: ") + info.name +
               " game-file /F<export file> /AUTO [/O]");
        return 2;
    }
    CCourthistDoc doc(info.revision);
    try {
        LoadGameFile(commandLine.gameFile, doc, report);
    } catch (const GameFileError &e) {
        report(e.what());
        report("Export not performed: the game file could not be read.");
        return 1;
    }

    ExportHooks hooks;
    // Nobody is there to answer the question: the run was asked to write exactly this file.
    hooks.confirmOverwrite = [](const std::string &) { return true; };
    hooks.error = [&](const std::string &message, const std::string &detail) {
        report(detail.empty() ? message : message + " (" + detail + ")");
    };
    hooks.warn = report;
    const std::string path = commandLine.hasExportPath ? commandLine.exportPath : std::string();
    // Checked here to give the caller a hint about the "/F" syntax, which the general message of
    // AtomicFile could not do.
    if (path.empty()) {
        report(std::string(ExportOpenFailure) + " (no export file was given: \"/F\" must be followed directly by its path)");
        return 1;
    }
    return ExportToFile(doc, info.automaticKind, path, hooks) ? 0 : 1;
}

} // namespace pennant::exporters
