// Logic: the interface is its door; the window that calls it could open the
// lower floor's window itself.
#include "high/Codes.h"
#include "high/HighOuterWindows.h"

namespace high {
int PickCode()
{
    return OuterWindows().pickLowCode();
}

int ChooseCode()
{
    return PickCode() + 1;
}
} // namespace high
