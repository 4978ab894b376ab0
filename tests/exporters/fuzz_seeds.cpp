// Writes the starting corpus of the game-file reader fuzzer: the sample games
// of both revisions, plain and with every kept field filled, in several versions.
#include "GameFileBuilder.h"
#include "SampleGames.h"

#include <cstdio>
#include <string>

using namespace pennant::exporters;
using namespace pennant::exporters::test;

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int n = 0;
    for (TestGame game : {QuartersGame(), OlderHalvesGame()}) {
        const bool current = game.revision == GameRevision::Current;
        for (std::uint8_t version : {std::uint8_t(1), std::uint8_t(3), std::uint8_t(current ? 5 : 4)}) {
            for (std::uint32_t seed : {0u, 7u}) {
                game.version = version;
                game.fillerSeed = seed;
                game.team1.teamBlock = seed != 0;
                game.team1.teamRecords = seed != 0 ? 1 : 0;
                WriteFileBytes(folder + "/seed" + std::to_string(++n) + ".bbg", BuildGameFile(game));
            }
        }
    }
    return 0;
}
