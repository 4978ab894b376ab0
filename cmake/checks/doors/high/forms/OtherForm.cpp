// A window that reaches the interface through its own header.
#include "high/forms/OtherForm.h"

void ShowOther()
{
    high::OuterWindows().showLowAgain();
}
