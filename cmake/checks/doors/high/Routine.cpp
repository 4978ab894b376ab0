// Logic of the higher floor, which includes no window: the interface is its
// only door, even to a lower floor's window.
#include "high/HighOuterWindows.h"

namespace high {
void Open(int id)
{
    OuterWindows().showLowFromLogic(id);
    OuterWindows().showTop();
}
} // namespace high
