#pragma once
// The lower floor: it may not include its neighbour on the same floor.
#include "side/Side.h"
