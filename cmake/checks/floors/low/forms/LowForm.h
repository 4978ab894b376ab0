#pragma once
// A window of the lower floor.
#include "low/Low.h"
