// Logic of the higher floor that includes its own window.
#include "high/High.h"
#include "low/Low.h"
#include "high/forms/HighForm.h"
#include <QString>
