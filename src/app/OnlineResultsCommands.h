#pragma once

namespace pennant::sync {
class TKestrelbyForm;
}

namespace pennant {

// The uploader window's Synchronise of online results profiles: the online
// results download and import.
void RunOnlineResultsImport(sync::TKestrelbyForm &form);

} // namespace pennant
