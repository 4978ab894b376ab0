#pragma once
// Logic of the lowest floor that shows its progress in a window the program
// installs as a function, and a routine that reads nothing of it.
#include <functional>

namespace low {
using ProgressWindow = std::function<int()>;
void SetProgressWindow(ProgressWindow window);
int CountWithProgress();
int CountQuietly();
} // namespace low
