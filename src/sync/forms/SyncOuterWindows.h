#pragma once
// What the uploader window has opened or run for it by the program: the
// profile list's choice, the set-up form and the synchronisation log of a
// profile, and the synchronisation of each uploader type. The program
// implements it (src/app) and installs it once when it is put together, as
// the set-up is also opened from outside the window (OpenUploaderSetup).

namespace pennant::sync {

class TKestrelbyForm;

struct SyncOuterWindows
{
    virtual ~SyncOuterWindows() = default;
    // Several active profiles: the profile list in choice mode (the chosen id,
    // -1 when cancelled).
    virtual int chooseProfile() = 0;
    // The set-up form of a profile, modal.
    virtual void editProfileSetup(int profileId) = 0;
    // The synchronisation log of a profile.
    virtual void showSyncHistory(int profileId) = 0;
    // Synchronise of an uploader type (1 to 6) in the uploader window; also
    // run by an automatic run and the restart timer of type 1.
    virtual void synchronise(int uploaderType, TKestrelbyForm &form) = 0;
};

// Installs the one the uploader windows use (nullptr: none); returns the one before.
SyncOuterWindows *InstallSyncOuterWindows(SyncOuterWindows *windows);
// The installed one; none installed is a fault of the program's composition
// (std::logic_error).
SyncOuterWindows &SyncOuter();

} // namespace pennant::sync
