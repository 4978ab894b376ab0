#pragma once
// Who may add, edit and delete in a list window: the rights areas to ask, or
// the window's own checks. Widget-free, so that the rights layer can fill it.

#include <QList>

#include <functional>

namespace pennant::ui {

struct ListEditRights
{
    QList<int> add;     // every area must be granted to add
    QList<int> edit;
    QList<int> remove;
    // The window's own checks, asked instead of the areas when set: each
    // shows its refusal and returns false when refused.
    std::function<bool()> mayAdd, mayEdit, mayRemove;
};

} // namespace pennant::ui
