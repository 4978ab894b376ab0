// The keyboard as the X server keeps it, under Xvfb: the repeat and the
// lamps read; without a display nothing is known and
// nothing written. (Xvfb keeps its own repeat whatever is set, so the write
// is not checked here.)
#include "platform/sys/KeyboardState.h"

#include <gtest/gtest.h>

#include "XvfbDisplay.h"


using namespace pennant::sys;

namespace {

// DISPLAY set to Display for the life of the object, then as it was.
class DisplayVariable
{
public:
    explicit DisplayVariable(const QByteArray &display) : before_(qgetenv("DISPLAY"))
    {
        if (display.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", display);
    }
    ~DisplayVariable()
    {
        if (before_.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", before_);
    }

private:
    QByteArray before_;
};

TEST(KeyboardState, WithoutADisplayNothingIsKnownOrWritten)
{
    const DisplayVariable none({});
    EXPECT_FALSE(lockLamps().has_value());
    EXPECT_FALSE(keyRepeat().has_value());
    EXPECT_FALSE(setKeyRepeat({400, 40}));
}

TEST(KeyboardState, TheXServersRepeatAndLampsUnderXvfb)
{
    pennant::test::XvfbDisplay x;
    if (!x.available())
        GTEST_SKIP() << "no Xvfb";
    std::optional<KeyRepeat> repeat;
    ASSERT_TRUE(x.waitUntil([&] { return (repeat = keyRepeat()).has_value(); })) << "the X server did not come up";
    EXPECT_GT(repeat->delayMs, 0);
    EXPECT_GT(repeat->intervalMs, 0);

    // The lamps are read through the keyboard extension, which a loaded
    // server may answer a moment after the core protocol.
    std::optional<LockLamps> before;
    ASSERT_TRUE(x.waitUntil([&] { return (before = lockLamps()).has_value(); })) << "the lamps were never read";
    EXPECT_FALSE(before->capsLock);
}

} // namespace
