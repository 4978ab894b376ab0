#pragma once

namespace pennant::sync {
class TKestrelbyForm;
}

namespace pennant {

// The uploader window's Synchronise of membership profiles (also its
// automatic run and its restart): the membership synchronisation.
void RunMembershipSync(sync::TKestrelbyForm &form);

} // namespace pennant
