#pragma once
// The higher floor: it includes the lower one.
#include "low/Low.h"
