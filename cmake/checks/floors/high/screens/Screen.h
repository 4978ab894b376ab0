#pragma once
// A window of the higher floor in a window folder (no forms/ in its path): it
// may include the windows of its own floor.
#include "high/forms/HighForm.h"
