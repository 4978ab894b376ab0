/*
 * Checks that installing the mail windows connects the workstation configuration command and the
 * SMTP authentication of its settings form.
 */
#include "app/MailWindows.h"
#include "app/MainCommands.h"
#include "maintenance/forms/WorkstationSettingsForm.h"

#include <gtest/gtest.h>

namespace pennant {
namespace {

TEST(MailWindows, WorkstationConfigurationAndSmtpAuthenticationAreInstalled)
{
    // The command and its rights area must already be registered beforehand; the handler is
    // checked only after InstallMailWindows() has run.
    const TMainCommand *before = MainCommands().find(MainCommand::WorkstationConfiguration1Click);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->areas, QList<TRightArea>{raConfig});
    InstallMailWindows();
    const TMainCommand *command = MainCommands().find(MainCommand::WorkstationConfiguration1Click);
    EXPECT_TRUE(bool(command->handler));
    // The workstation settings open the SMTP authentication of the mail settings themselves.
    maintenance::WorkstationSetupForm2 settings(nullptr, [] { return QStringList{}; });
    EXPECT_TRUE(bool(settings.openSmtpAuthentication));
}

} // namespace
} // namespace pennant
