// courtdump: writes the box-score ".exp" file of a saved basketball game.
//   courtdump game-file /F<export file> /AUTO [/O]
// With "/AUTO" it exports and ends without a window; otherwise it shows its window.
#include "Exporter.h"
#include "ExporterWindow.h"

#include <QApplication>
#include <iostream>

int main(int argc, char **argv)
{
    using namespace pennant::exporters;
    const CommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.automatic)
        return RunAutomatic(ExporterProgram::Courtdump, commandLine, std::cerr);
    QApplication app(argc, argv);
    return RunInteractive(ExporterProgram::Courtdump);
}
