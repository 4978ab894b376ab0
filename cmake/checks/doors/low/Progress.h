#pragma once
// Logic of the lowest floor that shows its progress in a window the program
// installs as a function, and a routine that reads nothing of it.
#include <functional>

namespace low {
using ProgressWindow = std::function<int()>;
void SetProgressWindow(ProgressWindow window);
int CountWithProgress();
int CountQuietly();
// Installed as a named routine, read by the count with a window.
void SetCountWindow(ProgressWindow window);
int CountWithWindow();
// Installed through a static member of the logic's type, read by its count.
struct Tally
{
    static void SetWindow(std::function<int()> window);
    static int Count();
};
} // namespace low
