// A window of the higher floor, which calls the interface for windows it
// could open itself (the detours, one through logic of two sources, one
// through the base of the interface, one through logic that calls another
// interface, one through logic that holds the interface by a pointer, and
// three through functions the program installs: a lambda, a named routine
// and a static member of a logic type's installer), for one it may not
// include and for work of a floor it may not include.
#include "high/Codes.h"
#include "high/HighOuterWindows.h"
#include "high/Merge.h"
#include "high/Movement.h"
#include "high/forms/HighForm.h"
#include "low/Numbers.h"
#include "low/Progress.h"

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
    high::Merge();
    high::OuterWindows().bounceLow();
    low::PeekLowNumber();
    low::CountWithWindow();
    low::Tally::Count();
    low::CountWithProgress();
    low::CountQuietly();
}
