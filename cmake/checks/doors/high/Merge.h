#pragma once
// Logic of the higher floor that waits in a window reached through the base
// of the interface.
namespace high {
int Merge();
}
