#pragma once
// Asking the signed-in user's rights: one question, may this user make this
// kind of write (TWriteKind: add, edit, delete, or none: only to open) in this
// area (TRightArea, always by name)? It has two spellings:
//
//     if (!AllowedWrite(raClubs, wkEdit)) return;   // a window: the refusal is shown
//     CheckWrite(raClubs, wkEdit);                   // logic: the refusal is thrown
//
// and MayWrite asks it without a word, to enable a control or choose a path.
// The area is asked first, then Add, Edit and Delete in that order, so a
// refusal always names the first right missing. A list window's add, edit and
// delete are asked through ListWriteRights.

#include "core/UserRights.h"
#include "platform/ui/ListEditRights.h"

#include <QString>

namespace pennant {

// The refusal of a write of Kinds in Area by Rights, empty when allowed: the
// area's refusal when the area is not granted, else the add, edit or delete
// refusal of the first kind missing. Refusal, when not empty, is shown instead
// of the standard text (a window's own wording, e.g. the import refusal).
QString WriteRefusal(const TUserRights &rights, TRightArea area, unsigned kinds, const QString &refusal = {});
QString WriteRefusal(TRightArea area, unsigned kinds, const QString &refusal = {});

// A window's spelling: true when the user may; otherwise the refusal is shown
// in the error box and false returned.
bool AllowedWrite(TRightArea area, unsigned kinds = wkNone, const QString &refusal = {});

// Logic's spelling: throws EPYCException with the refusal when the write is
// refused (a window's RunCommand shows it).
void CheckWrite(TRightArea area, unsigned kinds = wkNone, const QString &refusal = {});
void CheckWrite(const TUserRights &rights, TRightArea area, unsigned kinds = wkNone, const QString &refusal = {});

// The question alone, nothing shown or thrown.
bool MayWrite(const TUserRights &rights, TRightArea area, unsigned kinds = wkNone);
bool MayWrite(TRightArea area, unsigned kinds = wkNone);

// A list window's add, edit and delete, each asked of AllowedWrite in Area
// (NoArea: the user's level alone).
ui::ListEditRights ListWriteRights(TRightArea area = NoArea);

// The standard refusal texts.
QString AreaRefusalText();
QString AddRefusalText();
QString EditRefusalText();
QString DeleteRefusalText();
// "You must have add, edit and delete rights to import data"
QString ImportRefusalText();

} // namespace pennant
