// courthist: the exporter for game files of the older product revision. With
// "/AUTO" it writes the event history of the game and ends without a window;
// otherwise its window's "Export" writes a reduced box score.
//   courthist game-file /F<export file> /AUTO [/O]
#include "Exporter.h"
#include "ExporterWindow.h"

#include <QApplication>
#include <iostream>

int main(int argc, char **argv)
{
    using namespace pennant::exporters;
    const CommandLine commandLine = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (commandLine.automatic)
        return RunAutomatic(ExporterProgram::Courthist, commandLine, std::cerr);
    QApplication app(argc, argv);
    return RunInteractive(ExporterProgram::Courthist);
}
