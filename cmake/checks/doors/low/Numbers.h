#pragma once
// Logic of the lowest floor that asks for a number through its interface.
namespace low {
int PickLowNumber();
// The same, when windows are installed.
int PeekLowNumber();
}
