#pragma once
// The members subsystem's connections to the program: the wait window of its
// long routines and its step in the opening of the working database.

namespace pennant {

struct OpeningHooks;
class TPennantryMainForm;

// Installs the wait window that the member routines open (TWaitForm), the
// windows of the rest of the program that the member routines and windows
// open (MemberOuterWindows) and the Member Details window where other windows
// open a member.
void InstallMemberWindows();

// Members > Administration (and the Navigation Centre's two member buttons):
// the member list, once, laid out by the workstation's member-view choice.
void InstallMemberListWindow(TPennantryMainForm &mainForm);

// The expiry of officials' and accreditations' end dates at the opening
// (ExpireOfficialsAndAccreditations with the signed-in user's rights).
void InstallMemberOpeningHooks(OpeningHooks &hooks);

} // namespace pennant
