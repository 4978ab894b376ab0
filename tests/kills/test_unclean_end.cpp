// placeholder, filled once the fixture database exists
#include <gtest/gtest.h>
