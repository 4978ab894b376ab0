#pragma once
// Player contracts kept as templates (CONTRACTS with their pay levels in
// CONTRACTDETAILS): a member gets a new contract copied from a template.
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

namespace pennant {

// Gives the member a new contract copied from the template (dates, payments,
// comments, active flag; Parent_ID the template, no template name) with the
// template's levels. The member's other contracts are untouched; applying a
// template twice gives two contracts. Returns the new Contract_ID, or 0 when
// the template does not exist (nothing is written). Database failures are
// thrown (the caller's transaction decides).
int CopyContractFromTemplate(db::Transaction &tr, int templateContractId, int playerId);

} // namespace pennant
