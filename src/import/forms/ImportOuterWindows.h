#pragma once
// What the import windows need of other subsystems' windows, implemented by
// the composition and handed to a window when it is made.

namespace pennant {

struct ImportOuterWindows
{
    virtual ~ImportOuterWindows() = default;
    // After a member run that kept members: every open member list shows them.
    virtual void refreshMemberLists() = 0;
};

} // namespace pennant
