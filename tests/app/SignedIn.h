#pragma once
// The whole program as on an everyday start: hooks, terminology and files
// folder installed, the database open and the first user (admin) signed in
// with the rights of that user's level. A fixture calls startSignedIn() in
// its constructor, once its settings, database and module exist, and
// endSignedIn() in its destructor, once its main window is gone.

#include "ScratchSettings.h"
#include "TestDatabase.h"

#include "app/Startup.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHooks.h"
#include "core/Terminology.h"
#include "core/UserRights.h"
#include "maintenance/DataLocations.h"
#include "maintenance/UserLogin.h"
#include "shell/forms/FormHooks.h"

#include <gtest/gtest.h>

namespace pennant::test {

inline void startSignedIn(TMaindataModule &module, const TestDatabase &database, const ScratchSettings &settings)
{
    Globals() = TGlobalState{};
    UserRights().Clear();
    InstallTerminology({});
    InstallCredentialCipher();
    InstallShellHooks();
    InstallFormHooks();
    SetFilesRoot(settings.path(QStringLiteral("files")));
    module.MainFIBDatabase.open(database.params());
    SignedInUser user;
    EXPECT_EQ(CheckUserLogin(module.MainFIBDatabase, QStringLiteral("admin"), QStringLiteral("tulivexo"), &user),
              LoginSignedIn);
    UserRights().SetUserID(user.userId);
    UserRights().SetPassword(user.password);
    UserRights().SetLevel(user.level);
    EXPECT_TRUE(UserRights().LoadFromLevel(module.MainFIBDatabase));
}

inline void endSignedIn(TMaindataModule &module)
{
    module.Disconnect();
    SetFilesRoot({});
    Globals() = TGlobalState{};
    UserRights().Clear();
    InstallTerminology({});
}

} // namespace pennant::test
