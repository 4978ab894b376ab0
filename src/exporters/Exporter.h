#pragma once
// The two exporter programs without their window: command line, opening the
// game file and the automatic export that the administration program starts.

#include "ExportFiles.h"
#include "GameFile.h"

#include <ostream>
#include <string>
#include <vector>

namespace pennant::exporters {

enum class ExporterProgram { Courtdump, Courthist };

struct ExporterInfo {
    const char *name;         // program name, used in messages on standard error
    GameRevision revision;    // game files it reads
    const char *version;      // shown in the About box
    ExportKind automaticKind; // what "/AUTO" writes
    ExportKind buttonKind;    // what the "Export" button writes
};
ExporterInfo Info(ExporterProgram program);

// courtdump game-file [/F<export path>] [/AUTO] [/O]
// Switches are separate arguments in any case, "/" or "-" in front. The export
// path is the rest of the first argument that begins with "/F", kept exactly as
// given. The game file is the first other argument not beginning with "-"; an
// argument that names an existing file is always taken as a file, so an absolute
// game-file path such as "/files/game.bbg" is not mistaken for a switch.
struct CommandLine {
    std::string gameFile;
    bool hasExportPath = false;
    std::string exportPath;
    bool automatic = false;
    bool overwrite = false;
};
CommandLine ParseCommandLine(const std::vector<std::string> &arguments);

// The automatic export: read the game file, write the export file, end. Nothing
// waits for a person: warnings and errors go to err. Returns the exit code:
// 0 when the file was written, otherwise non-zero.
int RunAutomatic(ExporterProgram program, const CommandLine &commandLine, std::ostream &err);

} // namespace pennant::exporters
