#pragma once
// A window of the higher floor whose header brings the interface along.
#include "high/HighOuterWindows.h"

class TOtherForm
{
};
