/*
 * Pairs each weekday name with its array index, so the order of the names is what fixes the stored
 * numbers.
 */
#include "platform/ui/WeekdayLookup.h"

namespace pennant::ui {

Lookup weekdayLookup()
{
    static const char *const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    QList<std::pair<QVariant, QString>> days;
    for (int d = 0; d < 7; ++d)
        days.append({d, QString::fromLatin1(names[d])});
    return Lookup::fromPairs(std::move(days));
}

} // namespace pennant::ui
