// A window of the higher floor, which calls the interface for windows it
// could open itself (the detours, one through logic of two sources), for one
// it may not include and for work of a floor it may not include.
#include "high/Codes.h"
#include "high/HighOuterWindows.h"
#include "high/Movement.h"
#include "high/forms/HighForm.h"

void ShowAll()
{
    high::OuterWindows().showLow(1);
    high::OuterWindows().showHigh();
    high::OuterWindows().showTop();
    high::OuterWindows().showLowList();
    high::OuterWindows().runCommand(MainCommand::HighList);
    high::OuterWindows().showLowThroughHelper(3);
    high::PickCode();
    high::ChooseCode();
    high::OuterWindows().importTop();
    high::OuterWindows().showLowForCode();
    high::Withdraw();
}
