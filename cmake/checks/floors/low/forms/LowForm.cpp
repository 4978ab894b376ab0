// A window of the lower floor that includes a window of the higher floor.
#include "low/forms/LowForm.h"
#include "high/forms/HighForm.h"
