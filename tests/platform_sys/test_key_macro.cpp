// The keystroke-macro language: the key events a macro becomes.
#include "platform/sys/KeyMacro.h"

#include <gtest/gtest.h>

using namespace pennant::sys;

// Held modifiers show as +Name and -Name around the keys they cover; a bare name is a whole press.
// A letter is named by its capital, so a gives A alone and A gives A inside Shift. A number after
// a name repeats it, {TAB 3} three times and {TAB 0} not at all, while {TAB x} plays once. SLEEP
// counts seconds: 2 becomes 2000.
TEST(KeyMacro, MacrosBecomeTheirKeyEvents)
{
    const struct {
        const char *macro;
        QStringList events;
    } cases[] = {
        {"^I^I^M", {"+Ctrl", "I", "-Ctrl", "+Ctrl", "I", "-Ctrl", "+Ctrl", "M", "-Ctrl"}},
        {"+{TAB}", {"+Shift", "Tab", "-Shift"}},
        {"{TAB 3}", {"Tab", "Tab", "Tab"}},
        {"{tab}", {"Tab"}},
        {"{TAB 0}", {}},
        {"{TAB x}", {"Tab"}},
        {"%{F4}", {"+Alt", "F4", "-Alt"}},
        {"^(ac)", {"+Ctrl", "A", "C", "-Ctrl"}},
        // Inside a group a shifted character presses Shift itself.
        {"^(aB)", {"+Ctrl", "A", "+Shift", "B", "-Shift", "-Ctrl"}},
        {"+(ab)", {"+Shift", "A", "B", "-Shift"}},
        {"+^a", {"+Shift", "+Ctrl", "A", "-Ctrl", "-Shift"}},
        {"{abc 2}", {"A", "B", "C", "A", "B", "C"}},
        {"^{abc}", {"+Ctrl", "A", "B", "C", "-Ctrl"}},
        {"{SLEEP 2}", {"sleep 2000"}},
        {"A", {"+Shift", "A", "-Shift"}},
        {"a", {"A"}},
        {"{}}", {"+Shift", "}", "-Shift"}},
        {"{!}", {"+Shift", "!", "-Shift"}},
        {"~", {"Enter"}},
        {"{NL}", {"Enter", "LineFeed"}},
        {"{PRTSC}{F13}{NUMPAD7}{NUMPAD*}{PGDN}", {"PrintScreen", "F13", "Numpad7", "Numpad*", "PageDown"}},
        {"\"1?", {"\"", "1", "+Shift", "?", "-Shift"}},
        // A group that is not closed runs to the end of the macro.
        {"^(ab", {"+Ctrl", "A", "B", "-Ctrl"}},
        {"{TAB", {"Tab"}},
        {"", {}},
    };
    for (const auto &c : cases) {
        // A new sink for each macro, so the whole event list can be compared with nothing left
        // from the case before.
        RecordingKeySink sink;
        PlayKeyMacro(QString::fromUtf8(c.macro), sink);
        EXPECT_EQ(sink.events, c.events) << c.macro << " gave " << sink.events.join(' ').toStdString();
    }
}
