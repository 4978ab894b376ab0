// Logic of the higher floor that includes its own windows: one in a forms/
// folder and one in a window folder.
#include "high/High.h"
#include "low/Low.h"
#include "high/forms/HighForm.h"
#include "high/screens/Screen.h"
#include <QString>
