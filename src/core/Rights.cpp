// Asking the signed-in user's rights: the one question and its two spellings.

#include "core/Rights.h"

#include "core/ErrorBox.h"
#include "core/EPYCException.h"

namespace pennant {

QString AreaRefusalText()
{
    return QStringLiteral("You do not have access rights to this area. Please contact your system administrator for "
                          "more information.");
}
QString AddRefusalText() { return QStringLiteral("You do not have access rights to add data"); }
QString EditRefusalText() { return QStringLiteral("You do not have access rights to edit data"); }
QString DeleteRefusalText() { return QStringLiteral("You do not have access rights to delete data"); }
QString ImportRefusalText() { return QStringLiteral("You must have add, edit and delete rights to import data"); }

QString WriteRefusal(const TUserRights &rights, TRightArea area, unsigned kinds, const QString &refusal)
{
    // A caller's own wording replaces the standard text, but an empty one falls back to it. A
    // refusal is therefore never empty, which is what lets the other functions read an empty
    // result as permission.
    const auto refused = [&](const QString &standard) { return refusal.isEmpty() ? standard : refusal; };
    // NoArea skips this test and leaves only the kinds to check.
    if (area != NoArea && !rights.HasRight(area))
        return refused(AreaRefusalText());
    // Kinds is a set of bits tested one by one. For wkAdd | wkDelete with Add granted and Delete
    // missing, the result is the delete refusal. With no bits set only the area counts.
    if ((kinds & wkAdd) && !rights.HasRight(wkAdd))
        return refused(AddRefusalText());
    if ((kinds & wkEdit) && !rights.HasRight(wkEdit))
        return refused(EditRefusalText());
    if ((kinds & wkDelete) && !rights.HasRight(wkDelete))
        return refused(DeleteRefusalText());
    return {};
}

QString WriteRefusal(TRightArea area, unsigned kinds, const QString &refusal)
{
    return WriteRefusal(UserRights(), area, kinds, refusal);
}

bool MayWrite(const TUserRights &rights, TRightArea area, unsigned kinds)
{
    return WriteRefusal(rights, area, kinds).isEmpty();
}

bool MayWrite(TRightArea area, unsigned kinds) { return MayWrite(UserRights(), area, kinds); }

void CheckWrite(const TUserRights &rights, TRightArea area, unsigned kinds, const QString &refusal)
{
    // The text is built once, serving both as the test and as the message thrown.
    if (const QString text = WriteRefusal(rights, area, kinds, refusal); !text.isEmpty())
        throw EPYCException(text);
}

void CheckWrite(TRightArea area, unsigned kinds, const QString &refusal) { CheckWrite(UserRights(), area, kinds, refusal); }

bool AllowedWrite(TRightArea area, unsigned kinds, const QString &refusal)
{
    const QString text = WriteRefusal(area, kinds, refusal);
    if (text.isEmpty())
        return true;
    ShowRefusal(text);
    return false;
}

ui::ListEditRights ListWriteRights(TRightArea area)
{
    ui::ListEditRights rights;
    // Each function captures the area by value and asks AllowedWrite when it is called, so it uses
    // the rights in force at that moment, not those at the time the list was set up.
    rights.mayAdd = [area] { return AllowedWrite(area, wkAdd); };
    rights.mayEdit = [area] { return AllowedWrite(area, wkEdit); };
    rights.mayRemove = [area] { return AllowedWrite(area, wkDelete); };
    return rights;
}

} // namespace pennant
