/*
 * Recognises a refused save by the exception's runtime type and asks whether to reload, leaving
 * the reload itself to the caller.
 */
#include "core/RecordChanged.h"

#include "platform/db/RecordChangedError.h"
#include "platform/dialogs/Dialogs.h"

namespace pennant {

bool IsRecordChanged(const std::exception &e)
{
    return dynamic_cast<const db::RecordChangedError *>(&e) != nullptr;
}

bool AskReloadChangedRecord()
{
    // Any answer other than Yes counts as declining.
    return ui::dialogs().ask(db::RecordChangedError::text() + QStringLiteral("\n\nReload the record now?"),
                             ui::Button::Yes | ui::Button::No, ui::Icon::Warning)
        == ui::Button::Yes;
}

} // namespace pennant
