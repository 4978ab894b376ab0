#pragma once

namespace pennant::sync {
class TKestrelbyForm;
}

namespace pennant {

// The uploader window's Synchronise of stadium scoring, Playtrace and 3x3
// profiles: the Tallyboard, Playtrace and 3x3 season runs.
void RunTallyboardInWindow(sync::TKestrelbyForm &form);
void RunPlaytraceInWindow(sync::TKestrelbyForm &form);
void RunTavrix3on3InWindow(sync::TKestrelbyForm &form);

} // namespace pennant
