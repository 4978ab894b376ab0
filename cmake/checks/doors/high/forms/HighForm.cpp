// A window of the higher floor, which calls the interface for windows it
// could open itself (the detours) and for one it may not include.
#include "high/HighOuterWindows.h"
#include "high/forms/HighForm.h"

void ShowAll()
{
    high::OuterWindows().showLow(1);
    high::OuterWindows().showHigh();
    high::OuterWindows().showTop();
}
