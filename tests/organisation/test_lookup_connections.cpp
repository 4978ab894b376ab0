/*
 * Confirms that the lookup commands get a handler from the installation step, and that a codes
 * command is told apart by its code type instead. Only the command table is inspected; no command
 * is run.
 */
#include "CommandNamed.h"
#include "OrganisationFixture.h"

#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/OrganisationWindows.h"
#include "members/MemberServices.h"
#include "organisation/forms/GradesForm.h"

using namespace pennant;
using pennant::organisation::test::OrganisationTest;

TEST_F(OrganisationTest, TheLookupWindowsAreInstalledAsCommands)
{
    signInAsAdmin();
    TPennantryMainForm main(module, OpeningHooks{});
    InstallOrganisationWindows(main);
    for (const char *command : {"Codes1Click", "PostalCodeAdministration1Click"}) {
        const TMainCommand *c = MainCommands().find(pennant::test::CommandNamed(QString::fromLatin1(command)).value());
        ASSERT_NE(c, nullptr) << command;
        EXPECT_TRUE(bool(c->handler)) << command;
    }
    // The codes commands (sponsors, zones, ...) have no handler of their own:
    // the codes editor opens them.
    const TMainCommand *sponsors = MainCommands().find(MainCommand::Sponsors1Click);
    ASSERT_NE(sponsors, nullptr);
    // A negative code type with an empty handler marks the command as one for the codes editor, so
    // a handler must not be expected for every entry.
    EXPECT_EQ(sponsors->codeType, -4);
    EXPECT_FALSE(bool(sponsors->handler));
}
