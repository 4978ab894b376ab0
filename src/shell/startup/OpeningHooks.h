#pragma once
// What the opening of the working database needs from windows and subsystems
// that live elsewhere. The program (src/app/pennantIB.cpp) fills these in; a
// hook left empty is reported in the log ("... not available yet") and
// treated as described at each member.

#include "maintenance/DataManager.h"
#include "maintenance/UserLogin.h"

#include <QString>
#include <functional>
#include <optional>

namespace pennant {

namespace db { class Connection; }

struct OpeningHooks {
    // The Data Manager: shows the locations and returns the one launched;
    // nothing when the user left it (the program then ends). Empty: as Cancel.
    std::function<std::optional<DataManagerResult>()> chooseDatabase;
    // The login dialog, filled with User and Password; returns the user who
    // signed in (the dialog has checked the password), nothing on Cancel.
    // Empty: the sign-in fails with the message "The login window is not
    // available yet."
    std::function<std::optional<SignedInUser>(const QString &user, const QString &password)> loginDialog;
    // The upgrade runner's BootstrapDatabase and UpgradeDatabase. An exception
    // thrown is shown in an error box and the opening goes on; UpgradeDatabase
    // returning false fails the opening. Empty: skipped.
    std::function<bool(db::Connection &)> bootstrapDatabase;
    std::function<bool(db::Connection &)> upgradeDatabase;
    // The client configuration's steps at an opening, for ClientId; false
    // (missing file or item) fails the opening. Empty: skipped.
    std::function<bool(db::Connection &, const QString &clientId)> applyClientConfig;
    // Start-up fix-ups run at every opening, and the expiry of officials and
    // accreditations. Empty: skipped.
    std::function<void(db::Connection &)> startupFixups;
    // The definition files of one folder pattern ("<folder>*.cfg"). Empty: skipped.
    std::function<void(const QString &pattern)> importDefinitions;
    // The start-up wizard (when the database asks for it), else the release notes.
    std::function<void()> startupWizard;
    std::function<void()> offerReleaseNotes;
    // Creates and shows the Navigation Centre; the opening counts as a success
    // even when it throws (the error is shown).
    std::function<void()> showNavCentre;
    // Status line 0 of the main window.
    std::function<void(const QString &)> status;
};

} // namespace pennant
