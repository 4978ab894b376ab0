// A window of the lower floor that includes a window of the higher floor; its
// own header by a bare name is found beside it and is no fault.
#include "LowForm.h"
#include "high/forms/HighForm.h"
