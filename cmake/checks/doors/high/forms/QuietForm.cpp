// A window that uses only a routine of the installer's source that reads
// nothing of what it keeps: no detour.
#include "low/Progress.h"

void CountAll()
{
    low::CountQuietly();
}
