#pragma once
// The windows of higher parts of the program that the mail windows open: the
// member, team, club and league windows, the picture source choice. The program implements them (src/app) and installs them once when
// it is put together, as the mail windows are made in many places.

#include <QString>

namespace pennant::mail {

struct MailOuterWindows
{
    virtual ~MailOuterWindows() = default;
    // The window of a group member by its kind (GroupEntity): the member
    // window, the team window (in the competition CompId, 0 none), the club
    // window, the league window; modal.
    virtual void editEntity(int type, int entityId, int compId) = 0;
    // "Select Device": chooses the picture source and gives its name (empty:
    // none chosen).
    virtual QString selectPictureSource() = 0;
};

// Installs the one the mail windows use (nullptr: none); returns the one before.
MailOuterWindows *InstallMailOuterWindows(MailOuterWindows *windows);
// The installed one; none installed is a fault of the program's composition
// (std::logic_error).
MailOuterWindows &MailOuter();

} // namespace pennant::mail
