/*
 * Drives the administration menu through the shared command table, with a real main window
 * receiving the windows. Handlers are installed against that window first, then commands are
 * looked up and run. The open flags and the MDI child list together show whether a window opened,
 * was reused or was refused.
 */
#include "CommandNamed.h"
#include "OrganisationFixture.h"

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/OrganisationWindows.h"
#include "organisation/forms/LevelsForms.h"
#include "organisation/forms/UsersForms.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

using namespace pennant;
using pennant::organisation::test::OrganisationTest;

TEST_F(OrganisationTest, TheMenuCommandsOpenTheAdministrationWindowsAndTheListsOnlyOnce)
{
    signInAsAdmin();
    TPennantryMainForm main(module, OpeningHooks{});
    InstallOrganisationWindows(main);
    for (const char *command : {"Sports1Click", "UserAdministration1Click", "SecurityLevelAdministration1Click",
                                "ChangePassword1Click", "SeasonsClick", "AgeGroupsOnline1Click"}) {
        const TMainCommand *c = MainCommands().find(pennant::test::CommandNamed(QString::fromLatin1(command)).value());
        // Stops the test on a missing command, because the next line dereferences the pointer.
        ASSERT_NE(c, nullptr) << command;
        EXPECT_TRUE(bool(c->handler)) << command;
    }
    const auto windows = [&](const char *name) {
        int n = 0;
        for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == QLatin1String(name))
                ++n;
        return n;
    };
    // The second pass must reuse the windows of the first: both runs report success, yet one
    // window of each kind exists afterwards.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(MainCommands().Run(MainCommand::UserAdministration1Click));
        EXPECT_TRUE(MainCommands().Run(MainCommand::SecurityLevelAdministration1Click));
    }
    EXPECT_EQ(windows("EditUserForm"), 1);
    EXPECT_EQ(windows("EditLevelsForm"), 1);
    EXPECT_TRUE(main.UsersOpen);
    EXPECT_TRUE(main.LevelsOpen);

    // Without the Security right the lists do not open.
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('F')));
    for (QMdiSubWindow *sub : main.mdiArea()->subWindowList())
        sub->close();
    // No event loop runs here, so deletions queued by closing must be delivered by hand before the
    // flag and the window count are read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(main.UsersOpen);
    dialogs.clear();
    EXPECT_FALSE(MainCommands().Run(MainCommand::UserAdministration1Click));
    EXPECT_EQ(windows("EditUserForm"), 0);
}
