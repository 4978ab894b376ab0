// Logic: the interface is its door to the number picker.
#include "low/Numbers.h"
#include "low/LowOuterWindows.h"

namespace low {
int PickLowNumber()
{
    return OuterWindows().pickLowNumber();
}

int PeekLowNumber()
{
    if (auto *w = InstalledLowWindows())
        return w->peekLowNumber();
    return 0;
}
} // namespace low
