#pragma once
// A window of the higher floor: the logic of both floors and the lower window.
#include "high/High.h"
#include "low/Low.h"
#include "low/forms/LowForm.h"
