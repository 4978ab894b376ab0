// Mail server settings, the crash-report hooks and the About box's lines.

#include "ScratchSettings.h"

#include "shell/EPYCException.h"
#include "shell/MailSettings.h"
#include "shell/startup/AboutBox.h"

#include <platform/settings/SecretStore.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/Errors.h>

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::test;

namespace {

TEST(MailSettings, DefaultsPortsAndAuthentication)
{
    ScratchSettings settings;
    TSmtpSettings s;
    LoadSmtpSettings(s);
    EXPECT_EQ(s.SmtpPort, 25);
    EXPECT_FALSE(s.SmtpAuthSettings.UseAuthentication);
    EXPECT_TRUE(s.SmtpServer.isEmpty());

    WriteSetting("GMail", true, "B", true, ProductKey);
    WriteSetting("Use Authentication", false, "B", true, ProductKey);
    WriteSetting("SMTP Server Port", "587", "S", true, ProductKey);
    WriteSetting("SMTP Server", "smtp.example.org", "S", true, ProductKey);
    LoadSmtpSettings(s);
    EXPECT_TRUE(s.SmtpAuthSettings.UseAuthentication);
    EXPECT_EQ(s.SmtpPort, 587);
    EXPECT_EQ(s.SmtpServer, "smtp.example.org");

    WriteSetting("SMTP Server Port", "abc", "S", true, ProductKey);
    LoadSmtpSettings(s);
    EXPECT_EQ(s.SmtpPort, 25);
}

TEST(MailSettings, PasswordLeftInClearMovesToTheSecretStore)
{
    ScratchSettings settings;
    WriteSetting("SMTP Password", "MailSecret", "S", true, ProductKey);
    TSmtpSettings s;
    LoadSmtpSettings(s);
    EXPECT_EQ(s.SmtpAuthSettings.Password, "MailSecret");
    EXPECT_FALSE(ScratchSettings::read(settings::storeFile(true)).contains("MailSecret"));
    TSmtpSettings again;
    LoadSmtpSettings(again);
    EXPECT_EQ(again.SmtpAuthSettings.Password, "MailSecret");
}

TEST(CrashReports, OwnRefusalsAndConversionErrorsAreNotReported)
{
    EXPECT_FALSE(CrashReportFilter(std::make_exception_ptr(EPYCException("No rights"))));
    EXPECT_FALSE(CrashReportFilter(std::make_exception_ptr(EConvertError("'x' is not a valid date"))));
    EXPECT_TRUE(CrashReportFilter(std::make_exception_ptr(std::runtime_error("access violation"))));
}

TEST(CrashReports, TheUpgradeLogIsAttachedCompressed)
{
    ScratchSettings settings;
    const QString folder = settings.path("program");
    EXPECT_TRUE(CrashReportAttachment(folder).isEmpty());
    QFile log(QDir(folder).filePath("bootstrap.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("line 1\nline 2\n");
    log.close();
    const QString attached = CrashReportAttachment(folder);
    EXPECT_EQ(QFileInfo(attached).fileName(), "bootstrap.zip");
    EXPECT_TRUE(QFileInfo::exists(attached));
}

TEST(AboutBox, Lines)
{
    EXPECT_EQ(AboutUserLine({}, {}), "User : No user Logged in");
    EXPECT_EQ(AboutUserLine("admin", QDateTime(QDate(2026, 1, 2), QTime(9, 5, 7))), "User admin logged in at 09:05:07");
    EXPECT_EQ(AboutVersionLine("7.1.0", true), "Version : 7.1.0 (Beta Version)");
    EXPECT_EQ(AboutVersionLine("7.1.0", false), "Version : 7.1.0");
    EXPECT_EQ(AboutProductLine("Netball"), "Netball Edition");
    EXPECT_FALSE(TSystemInfoForm::Facts().isEmpty());
}

} // namespace
