#pragma once
// Logic of the higher floor that asks for a code through the interface.
namespace high {
int PickCode();
// The same through another routine of the logic.
int ChooseCode();
}
