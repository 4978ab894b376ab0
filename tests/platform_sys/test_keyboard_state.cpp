// The keyboard as the X server keeps it, under Xvfb: the repeat and the
// lamps read, the bell and the screen saver read and written; without a
// display nothing is known and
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
    EXPECT_FALSE(bellPercent().has_value());
    EXPECT_FALSE(setBellPercent(0));
    EXPECT_FALSE(screenSaverTimeout().has_value());
    EXPECT_FALSE(setScreenSaverTimeout(0));
}

// The bell's volume and the screen saver's delay are read and written back;
// out-of-range values are kept to the server's range, and ServerDefault
// gives the server's own value back.
TEST(KeyboardState, TheBellAndTheScreenSaverUnderXvfb)
{
    pennant::test::XvfbDisplay x;
    if (!x.available())
        GTEST_SKIP() << "no Xvfb";
    std::optional<int> bell, saver;
    ASSERT_TRUE(x.waitUntil([&] { return (bell = bellPercent()).has_value(); })) << "the X server did not come up";
    ASSERT_TRUE((saver = screenSaverTimeout()).has_value());
    EXPECT_GT(*bell, 0);
    EXPECT_GT(*saver, 0);

    const struct {
        int written, read;
    } bells[] = {{0, 0}, {80, 80}, {150, 100}, {-20, 0}, {ServerDefault, *bell}};
    for (const auto &c : bells) {
        EXPECT_TRUE(setBellPercent(c.written)) << c.written;
        EXPECT_EQ(bellPercent(), c.read) << c.written;
    }
    const struct {
        int written, read;
    } savers[] = {{0, 0}, {120, 120}, {40000, 32767}, {ServerDefault, *saver}};
    for (const auto &c : savers) {
        EXPECT_TRUE(setScreenSaverTimeout(c.written)) << c.written;
        EXPECT_EQ(screenSaverTimeout(), c.read) << c.written;
    }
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
