#pragma once

namespace pennant::sync {
class TKestrelbyForm;
}

namespace pennant {

// The uploader window's Synchronise of warehouse profiles: the statistics
// data warehouse synchronisation.
void RunWarehouseSynchronisation(sync::TKestrelbyForm &form);

} // namespace pennant
