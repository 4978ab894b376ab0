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
    // The expiry of officials' and accreditations' dates, after the rights
    // are loaded. Empty: skipped.
    std::function<void(db::Connection &)> expireOfficials;
    // The start-up fix-ups (players on permit, deleted matches), run after
    // the start-up wizard or the release notes. Empty: skipped.
    std::function<void(db::Connection &)> startupFixups;
    // The definition files of one folder pattern ("<folder>*.cfg"). Empty: skipped.
    std::function<void(const QString &pattern)> importDefinitions;
    // The main menus, disabled while the definition files are imported.
    std::function<void(bool enabled)> enableMainMenus;
    // With a default sport of kind 6: the statistics product paths of the
    // system configuration are refreshed. Empty: skipped.
    std::function<void(db::Connection &)> refreshStatsProductPaths;
    // The menus that follow the sports in use, and the leagues menu's caption
    // that follows Enable3x3. Empty: skipped.
    std::function<void()> setSportMenus;
    std::function<void()> setLeagueMenuCaption;
    // The client configuration's logos 1 and 2 stored in the database, and the
    // logos' aspect ratios read. Empty: skipped.
    std::function<void(db::Connection &)> storeClientLogos;
    std::function<void(db::Connection &)> loadLogoAspectRatios;
    // The start-up wizard (when the database asks for it), else the release
    // notes (empty: OfferReleaseNotes).
    std::function<void()> startupWizard;
    std::function<void()> offerReleaseNotes;
    // Creates and shows the Navigation Centre; the opening counts as a success
    // even when it throws (the error is shown). An error that speaks of scroll
    // bars is tried once more; a second failure ends the program.
    std::function<void()> showNavCentre;
    // Status line 0 of the main window.
    std::function<void(const QString &)> status;
    // The main window's caption (set to the application title once open).
    std::function<void(const QString &)> caption;
};

} // namespace pennant
