#pragma once
// Who may add, edit and delete in a list window: the checks asked first.
// Widget-free, so that the rights layer fills it (ListWriteRights in
// core/Rights.h).

#include <functional>

namespace pennant::ui {

struct ListEditRights
{
    // Each shows its refusal and returns false when refused; not set: anyone may.
    std::function<bool()> mayAdd, mayEdit, mayRemove;
};

} // namespace pennant::ui
