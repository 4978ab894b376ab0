// Logic of the lower floor that includes the higher floor, once by its path
// and once by a bare name the include path finds (high/screens is on it).
#include "low/Low.h"
#include "high/High.h"
#include "Screen.h"
