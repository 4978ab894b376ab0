#pragma once
// The windows of other parts of the program that the ladder and statistics
// windows open: the program implements them and installs them once, when it
// puts its windows together.

#include <QString>

namespace pennant {

struct LadderOuterWindows
{
    virtual ~LadderOuterWindows() = default;
    // Member Details of the member ("View/Edit Player Details").
    virtual void showMember(int playerId) = 0;
    // The editor of a competition's active statistics of one kind (-4 to
    // -8): true when it changed them.
    virtual bool editActiveStats(int compId, int kind, const QString &compName) = 0;
};

// Installs the program's windows (null: none); returns the ones installed before.
LadderOuterWindows *InstallLadderOuterWindows(LadderOuterWindows *windows);
// The installed windows; std::logic_error when the program installed none.
LadderOuterWindows &LadderWindows();

} // namespace pennant
