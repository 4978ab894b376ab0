// libFuzzer target over the three export-file readers. Whatever the bytes,
// each reader ends in a game or an ExportFileError; a game that was read has
// two teams per pass, pass 0 first, and only sides 1 and 2.
#include "import/GameExportFile.h"

#include <cstdint>
#include <cstdlib>

using namespace pennant::gameimport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines =
        ExportFileLines(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    for (ExportLayout layout : {ExportLayout::NameKeyed, ExportLayout::KeyCarrying, ExportLayout::LiveStatistics}) {
        TGameExport g;
        try {
            g = ReadGameExport(layout, QStringLiteral("fuzz.exp"), lines);
        } catch (const ExportFileError &e) {
            if (e.message().isEmpty() || e.line() > lines.size())
                std::abort();
            continue;
        }
        if (g.teams.size() < 2 || g.teams.size() % 2 != 0 || g.team(1).pass != 0)
            std::abort();
        for (int i = 0; i < g.teams.size(); ++i)
            if (g.teams.at(i).side != i % 2 + 1 || g.teams.at(i).pass != g.teams.at(i - i % 2).pass)
                std::abort();
        for (const TExportPlayerLine &p : g.players)
            if (p.side != 1 && p.side != 2)
                std::abort();
    }
    return 0;
}
