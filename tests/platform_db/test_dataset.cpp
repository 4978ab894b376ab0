#include "DbFixture.h"
