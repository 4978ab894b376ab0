// Logic of the lower floor that includes the higher floor.
#include "low/Low.h"
#include "high/High.h"
