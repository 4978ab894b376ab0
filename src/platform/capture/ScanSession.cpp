/*
 * Keeps the one installed scan window in a function-local static, created on first use, which
 * setScanWindow() replaces and scanWindow() exposes by reference.
 */
#include "platform/capture/ScanSession.h"

namespace pennant::capture {

namespace {
ScanWindow &installed()
{
    static ScanWindow window;
    return window;
}
} // namespace

ScanWindow setScanWindow(ScanWindow window)
{
    ScanWindow before = std::move(installed());
    installed() = std::move(window);
    return before;
}

const ScanWindow &scanWindow()
{
    return installed();
}

} // namespace pennant::capture
