// Logic: the interface is its door to the number picker.
#include "low/Numbers.h"
#include "low/LowOuterWindows.h"

namespace low {
int PickLowNumber()
{
    return OuterWindows().pickLowNumber();
}
} // namespace low
