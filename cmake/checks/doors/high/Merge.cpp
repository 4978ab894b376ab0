// Logic: the base's accessor is its door; the window that calls it could
// open the lower floor's window itself.
#include "high/Merge.h"
#include "high/HighRunHooks.h"

namespace high {
int Merge()
{
    return RunHooks().waitLow() + 1;
}
} // namespace high
