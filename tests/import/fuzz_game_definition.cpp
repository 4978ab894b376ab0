// libFuzzer target over the game definition reader: the kind, the section
// search, every value of every section read with every type letter, the match
// identity and the import stamps. Whatever the bytes, nothing crashes, a
// problem names a line of the file, and every number read is finite.
#include "import/GameDefinitionFile.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace pennant::gameimport;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QStringList lines =
        GameFileLines(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    (void)DetectGameFileKind(lines.join(QLatin1Char('\n')));
    TGameDefinitionText text(lines);
    TSectionProblem problem;
    if (text.firstUnclosedSection(problem) && (problem.line < 1 || problem.line > lines.size()))
        std::abort();
    for (const char *name : {"GAME_DEFINITION", "TEAM_STATISTICS", "GAME_SCORES", "PLAYER_STATISTICS", "GAME_ROLES",
                             "GAME_OFFICIALS"}) {
        const TSection s = text.section(QString::fromLatin1(name));
        for (int r = 0; r < s.recordCount(); ++r)
            for (const QString &column : s.columns())
                for (char type : {'B', 'D', 'I', 'M', 'N', 'S', 'T'}) {
                    const QVariant v = s.value(r, column, QVariant(), type);
                    if (type == 'N' && v.isValid() && !std::isfinite(v.toDouble()))
                        std::abort();
                    if (type == 'S')
                        (void)PlayingTimeValue(v.toString());
                }
    }
    (void)ReadGameIdentity(text.section(QStringLiteral("GAME_DEFINITION")));
    if (ReadImportStamps(text).size() > lines.size())
        std::abort();
    for (const QString &line : lines)
        if (!std::isfinite(MinutesTextToNumber(line)))
            std::abort();
    return 0;
}
