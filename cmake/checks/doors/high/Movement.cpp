// Logic of another source and folder between the window and the routine that
// calls the interface: the window could open the lower floor's picker itself.
#include "high/Movement.h"
#include "low/Numbers.h"

namespace high {
int Withdraw()
{
    return low::PickLowNumber() + 1;
}
} // namespace high
