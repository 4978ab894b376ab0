// Counts shown with their nouns: one club, two clubs.
#include "platform/sys/MessageText.h"

#include <gtest/gtest.h>

using pennant::sys::countOf;

// The caller passes the plural, and countOf derives the singular when the count is exactly 1:
// categories gives category, matches gives match. Words that are no plural, such as class and
// selected, stay whole, and league(s) resolves to league or leagues. Zero and -1 both take the
// plural.
TEST(CountOf, OneTakesTheSingularEveryOtherCountThePlural)
{
    const struct {
        qint64 count;
        const char *plural;
        const char *shown;
    } cases[] = {
        {1, "clubs", "1 club"},
        {0, "clubs", "0 clubs"},
        {2, "clubs", "2 clubs"},
        {1, "times", "1 time"},
        {1, "postal codes", "1 postal code"},
        {1, "categories", "1 category"},
        {1, "entries", "1 entry"},
        {1, "matches", "1 match"},
        {1, "boxes", "1 box"},
        {1, "offences", "1 offence"},
        {1, "messages", "1 message"},
        {1, "Teams", "1 Team"},
        {1, "league(s)", "1 league"},
        {4, "league(s)", "4 leagues"},
        {1, "selected", "1 selected"},
        {1, "class", "1 class"},
        {-1, "clubs", "-1 clubs"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(countOf(c.count, QString::fromLatin1(c.plural)), QString::fromLatin1(c.shown)) << c.plural << c.count;
}
