#pragma once
// The please-wait progress of the member routines that work on many rows: the
// caller's own (a window hands its wait window down), or a silent one when it
// gives none (tools and tests).

#include "core/WaitProgress.h"

namespace pennant {

// The caller's progress when given, else a silent one.
class ScopedMemberWait {
public:
    explicit ScopedMemberWait(WaitProgress *given) : progress_(given ? given : &silent_) {}
    WaitProgress &progress() { return *progress_; }

private:
    NullWaitProgress silent_;
    WaitProgress *progress_ = nullptr;
};

} // namespace pennant
