#pragma once
// The lookup of a day-of-week column: the database's day numbers (0 Sunday
// to 6 Saturday, as EXTRACT(WEEKDAY) gives them) shown as the days' names.

#include "platform/ui/DataSetModel.h"

namespace pennant::ui {

Lookup weekdayLookup();

} // namespace pennant::ui
