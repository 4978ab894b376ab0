#pragma once
// The please-wait window of the member routines that work on many rows. A
// caller may hand its own progress; otherwise the routine opens the wait
// window that the program installed (SetMemberWaitWindowFactory), or works
// silently when none is installed (tools and tests).

#include "core/WaitProgress.h"

#include <functional>
#include <memory>

namespace pennant {

using MemberWaitWindowFactory = std::function<std::unique_ptr<WaitProgress>()>;
// Installs the factory (empty: none) and returns the one before.
MemberWaitWindowFactory SetMemberWaitWindowFactory(MemberWaitWindowFactory factory);

// The caller's progress when given, else a window from the factory, else a
// silent one; a window made here goes when the scope ends.
class ScopedMemberWait {
public:
    explicit ScopedMemberWait(WaitProgress *given);
    WaitProgress &progress() { return *progress_; }

private:
    std::unique_ptr<WaitProgress> owned_;
    WaitProgress *progress_ = nullptr;
};

} // namespace pennant
