#pragma once
// The synthetic games behind the golden export files, and small test helpers.

#include "GameFileBuilder.h"

#include <string>
#include <vector>

namespace pennant::exporters::test {

// A quarters game of the current revision (4 x 10 minutes) whose last event
// lies in period 4; golden file "courtdump_boxscore.exp".
TestGame QuartersGame();

// A halves game of the older revision (2 x 20 minutes, 5-minute overtime) with
// one overtime period and a second team without players; golden files
// "courthist_boxscore.exp" and "courthist_history.exp" (times in UTC).
TestGame OlderHalvesGame();

TestEvent Event(int period, int seconds, int kind, std::int32_t subject, std::uint16_t detail = 0);

std::string GoldenPath(const std::string &name);
std::string ReadFileBytes(const std::string &path);
void WriteFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);

// Shows both texts line by line where they differ (for failure messages).
std::string FirstDifference(const std::string &expected, const std::string &actual);

} // namespace pennant::exporters::test
