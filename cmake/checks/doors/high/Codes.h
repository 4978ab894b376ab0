#pragma once
// Logic of the higher floor that asks for a code through the interface.
namespace high {
int PickCode();
}
