// Mail server settings, the crash-report hooks and the About box's lines.

#include <QCheckBox>
#include <QLabel>

#include <memory>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QSlider>
#include <QTabWidget>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <pwd.h>
#include <unistd.h>
#include <algorithm>
#include <functional>
#include "ScratchSettings.h"
#include "XvfbDisplay.h"

#include "core/EPYCException.h"
#include "core/MailSettings.h"
#include "app/AboutBox.h"

#include <platform/archive/Zip.h>
#include <platform/settings/SecretStore.h>
#include <platform/settings/SettingsStore.h>
#include <platform/sys/Errors.h>
#include <platform/sys/KeyboardState.h>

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
    // A stale archive is replaced.
    QFile stale(QDir(folder).filePath("bootstrap.zip"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("not an archive");
    stale.close();
    const QString attached = CrashReportAttachment(folder);
    EXPECT_EQ(QFileInfo(attached).fileName(), "bootstrap.zip");
    archive::ZipReader zip;
    archive::ZipError error;
    ASSERT_TRUE(zip.open(attached, &error)) << error.message.toStdString();
    QByteArray data;
    ASSERT_TRUE(zip.read(0, &data, &error));
    EXPECT_EQ(data, "line 1\nline 2\n");
}

TEST(CrashReports, TheLogItselfWhenItCannotBeCompressed)
{
    ScratchSettings settings;
    const QString folder = settings.path("program");
    QFile log(QDir(folder).filePath("bootstrap.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("line 1\n");
    log.close();
    ASSERT_TRUE(QDir(folder).mkpath("bootstrap.zip")); // a folder where the archive would go
    EXPECT_EQ(QFileInfo(CrashReportAttachment(folder)).fileName(), "bootstrap.log");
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

TEST(SystemInfo, MemoryAsFreeSlashTotalKBytes)
{
    ScratchSettings settings;
    const QString path = settings.path("meminfo");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("MemTotal:       16000 kB\nMemAvailable:    4000 kB\nSwapTotal:     2000 kB\nSwapFree:  1500 kB\n"
            "CommitLimit:   10000 kB\nCommitted_AS:   2500 kB\n");
    f.close();
    const auto facts = TSystemInfoForm::MemoryFacts(path);
    ASSERT_EQ(facts.size(), 3);
    EXPECT_EQ(facts[0].second, "4000/ 16000 kBytes");
    EXPECT_EQ(facts[1].second, "1500/ 2000 kBytes");
    EXPECT_EQ(facts[2].second, "7500/ 10000 kBytes");
    EXPECT_EQ(TSystemInfoForm::MemoryFacts(path + ".missing")[0].second, QString());
}

TEST(SystemInfo, TheWindowShowsTheMemoryFiguresAndTheCurrentUser)
{
    // The account comes from the system, also when the environment does not name it.
    const QByteArray saved = qgetenv("USER");
    qunsetenv("USER");
    const QString user = CurrentUserName();
    if (!saved.isEmpty())
        qputenv("USER", saved);
    ASSERT_FALSE(user.isEmpty());
    const passwd *pw = getpwuid(geteuid());
    ASSERT_NE(pw, nullptr);
    EXPECT_EQ(user, QString::fromLocal8Bit(pw->pw_name));

    TSystemInfoForm info;
    const auto facts = TSystemInfoForm::Facts();
    const auto current = std::find_if(facts.begin(), facts.end(), [](const auto &f) { return f.first == "Current user"; });
    ASSERT_NE(current, facts.end());
    EXPECT_EQ(current->second, user);

    // Memory: a bar and "free/ total kBytes" for each of the three kinds.
    auto *pages = info.findChild<QTabWidget *>("InfoPages");
    ASSERT_NE(pages, nullptr);
    QWidget *memory = info.findChild<QWidget *>("MemoryPage");
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(pages->tabText(pages->indexOf(memory)), "Memory");
    const auto figures = TSystemInfoForm::MemoryFigures();
    ASSERT_EQ(figures.size(), 3);
    EXPECT_GT(figures[0].totalKB, 0);
    EXPECT_EQ(memory->findChildren<QProgressBar *>().size(), 3);
    auto *physical = memory->findChild<QProgressBar *>("Physical memory");
    ASSERT_NE(physical, nullptr);
    EXPECT_GT(physical->value(), 0);
    QStringList labels;
    for (const QLabel *l : memory->findChildren<QLabel *>())
        labels << l->text();
    // The free amount moves while the test runs; the total does not.
    const QString total = QStringLiteral("/ %1 kBytes").arg(figures[0].totalKB);
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const QString &l) { return l.endsWith(total); }))
        << labels.join(" | ").toStdString();
    EXPECT_TRUE(figures[0].text().endsWith(" kBytes"));
}

TEST(SystemInfo, TheMemoryFiguresFollowTheSystemWhileTheWindowIsOpen)
{
    ScratchSettings settings;
    const QString path = settings.path("meminfo");
    const auto write = [&](int available) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("MemTotal:       16000 kB\nMemAvailable:    %1 kB\nSwapTotal:     2000 kB\n"
                               "SwapFree:  1500 kB\nCommitLimit:   10000 kB\nCommitted_AS:   2500 kB\n")
                    .arg(available)
                    .toLatin1());
    };
    TSystemInfoForm info;
    info.MeminfoPath = path;
    write(4000);
    QWidget *memory = info.findChild<QWidget *>("MemoryPage");
    ASSERT_NE(memory, nullptr);
    auto *physical = memory->findChild<QProgressBar *>("Physical memory");
    ASSERT_NE(physical, nullptr);
    const auto shown = [&] {
        QStringList labels;
        for (const QLabel *l : memory->findChildren<QLabel *>())
            labels << l->text();
        return labels.join(" | ");
    };
    const auto waitFor = [](const std::function<bool()> &done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(10);
        }
        return done();
    };
    // The window's own timer reads the figures again, without anything else happening.
    ASSERT_TRUE(waitFor([&] { return shown().contains("4000/ 16000 kBytes"); })) << shown().toStdString();
    EXPECT_EQ(physical->value(), 75);
    write(12000);
    ASSERT_TRUE(waitFor([&] { return shown().contains("12000/ 16000 kBytes"); })) << shown().toStdString();
    EXPECT_EQ(physical->value(), 25);
    EXPECT_TRUE(shown().contains("1500/ 2000 kBytes"));
}

TEST(SystemInfo, PrintersAndTheKeyboardAsTheDesktopHasThem)
{
    ScratchSettings settings; // the window keeps what it saw in the workstation settings
    // Without a display the lamps and the repeat are not known: the lamps
    // unlit and disabled, the sliders disabled.
    {
        const QByteArray before = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        TSystemInfoForm info;
        if (!before.isEmpty())
            qputenv("DISPLAY", before);
        QStringList printers;
        for (int i = 0; i < info.PrinterList->count(); ++i)
            printers << info.PrinterList->item(i)->text();
        // No printers: a line says so (it cannot be chosen), the page is not blank.
        const QStringList installed = QPrinterInfo::availablePrinterNames();
        EXPECT_EQ(printers, installed.isEmpty() ? QStringList{NoPrintersText} : installed);
        if (installed.isEmpty()) {
            EXPECT_EQ(info.PrinterList->item(0)->flags(), Qt::NoItemFlags);
        }
        for (QLabel *lamp : {info.NumLockLamp, info.CapsLockLamp, info.ScrollLockLamp}) {
            EXPECT_FALSE(lamp->isEnabled()) << lamp->text().toStdString();
            EXPECT_FALSE(lamp->property("lit").toBool());
        }
        EXPECT_FALSE(info.KeyboardDelay->isEnabled());
        EXPECT_FALSE(info.KeyboardSpeed->isEnabled());
        EXPECT_FALSE(info.WarningBeep->isEnabled());
        EXPECT_FALSE(info.ScreenSaverEnabled->isEnabled());
        EXPECT_EQ(info.ScreenSaverDelay->text(), "");
        auto *pages = info.findChild<QTabWidget *>("InfoPages");
        ASSERT_NE(pages, nullptr);
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i)
            tabs << pages->tabText(i);
        EXPECT_TRUE(tabs.contains("Keyboard") && tabs.contains("Settings") && tabs.contains("Printers"))
            << tabs.join(", ").toStdString();
    }
    // With an X server the sliders show its repeat (delay in ms, speed in
    // characters a second).
    XvfbDisplay x;
    if (!x.available())
        GTEST_SKIP() << "no Xvfb";
    // A server that has just started may not answer every request yet: the
    // window is made again until it has read the server.
    std::optional<sys::KeyRepeat> repeat;
    std::unique_ptr<TSystemInfoForm> info;
    ASSERT_TRUE(x.waitUntil([&] {
        if (!(repeat = sys::keyRepeat()).has_value())
            return false;
        info = std::make_unique<TSystemInfoForm>();
        return info->KeyboardDelay->isEnabled();
    }));
    EXPECT_EQ(info->KeyboardDelay->value(), std::clamp(repeat->delayMs, 100, 1000));
    EXPECT_EQ(info->KeyboardSpeed->value(), std::clamp(qRound(1000.0 / repeat->intervalMs), 2, 50));
}

// The warning beep and the screen saver as the X server has them: ticked
// when the bell has a volume and the screen saver a delay; a click writes the
// setting at once, and ticking again gives back the volume and the delay the
// server had. A change made elsewhere shows at the next change of tab.
TEST(SystemInfo, TheWarningBeepAndTheScreenSaverFollowTheXServer)
{
    ScratchSettings settings; // the window keeps what it saw in the workstation settings
    XvfbDisplay x;
    if (!x.available())
        GTEST_SKIP() << "no Xvfb";
    std::optional<int> bell, saver;
    ASSERT_TRUE(x.waitUntil([&] { return (bell = sys::bellPercent()).has_value(); }));
    ASSERT_TRUE((saver = sys::screenSaverTimeout()).has_value());
    ASSERT_TRUE(sys::setBellPercent(70));
    ASSERT_TRUE(sys::setScreenSaverTimeout(300));

    TSystemInfoForm info;
    ASSERT_TRUE(info.WarningBeep->isEnabled());
    EXPECT_TRUE(info.WarningBeep->isChecked());
    ASSERT_TRUE(info.ScreenSaverEnabled->isEnabled());
    EXPECT_TRUE(info.ScreenSaverEnabled->isChecked());
    EXPECT_EQ(info.ScreenSaverDelay->text(), "5 min");

    info.WarningBeep->click();
    EXPECT_FALSE(info.WarningBeep->isChecked());
    EXPECT_EQ(sys::bellPercent(), 0);
    info.WarningBeep->click();
    EXPECT_TRUE(info.WarningBeep->isChecked());
    EXPECT_EQ(sys::bellPercent(), 70);

    info.ScreenSaverEnabled->click();
    EXPECT_FALSE(info.ScreenSaverEnabled->isChecked());
    EXPECT_EQ(sys::screenSaverTimeout(), 0);
    EXPECT_EQ(info.ScreenSaverDelay->text(), "0 min");
    info.ScreenSaverEnabled->click();
    EXPECT_TRUE(info.ScreenSaverEnabled->isChecked());
    EXPECT_EQ(sys::screenSaverTimeout(), 300);
    EXPECT_EQ(info.ScreenSaverDelay->text(), "5 min");

    // Switched off elsewhere: the next change of tab shows it.
    ASSERT_TRUE(sys::setBellPercent(0));
    ASSERT_TRUE(sys::setScreenSaverTimeout(0));
    auto *pages = info.findChild<QTabWidget *>("InfoPages");
    ASSERT_NE(pages, nullptr);
    pages->setCurrentIndex(pages->currentIndex() == 0 ? 1 : 0);
    EXPECT_FALSE(info.WarningBeep->isChecked());
    EXPECT_FALSE(info.ScreenSaverEnabled->isChecked());
    EXPECT_EQ(info.ScreenSaverDelay->text(), "0 min");
    // Ticked again: what the window last knew, not nothing.
    info.WarningBeep->click();
    EXPECT_EQ(sys::bellPercent(), 70);
    info.ScreenSaverEnabled->click();
    EXPECT_EQ(sys::screenSaverTimeout(), 300);
}

// Ticking the warning beep or the screen saver again gives back the volume
// and the delay they had on this workstation, also when the window was closed
// in between (the X server alone would give its own, 50 and 600 s); the
// delay shows its seconds when it is no whole number of minutes.
TEST(SystemInfo, TheEarlierBeepAndScreenSaverOutliveTheWindow)
{
    EXPECT_EQ(ScreenSaverDelayText(0), "0 min");
    EXPECT_EQ(ScreenSaverDelayText(45), "45 s");
    EXPECT_EQ(ScreenSaverDelayText(90), "1 min 30 s");
    EXPECT_EQ(ScreenSaverDelayText(600), "10 min");

    ScratchSettings settings;
    XvfbDisplay x;
    if (!x.available())
        GTEST_SKIP() << "no Xvfb";
    ASSERT_TRUE(x.waitUntil([&] { return sys::bellPercent().has_value(); }));
    ASSERT_TRUE(sys::setBellPercent(30));
    ASSERT_TRUE(sys::setScreenSaverTimeout(90));
    {
        TSystemInfoForm info;
        EXPECT_EQ(info.ScreenSaverDelay->text(), "1 min 30 s");
        info.WarningBeep->click();
        info.ScreenSaverEnabled->click();
        EXPECT_EQ(sys::bellPercent(), 0);
        EXPECT_EQ(sys::screenSaverTimeout(), 0);
        info.close(); // Quit
    }
    TSystemInfoForm reopened;
    EXPECT_FALSE(reopened.WarningBeep->isChecked());
    EXPECT_FALSE(reopened.ScreenSaverEnabled->isChecked());
    reopened.WarningBeep->click();
    EXPECT_TRUE(reopened.WarningBeep->isChecked());
    EXPECT_EQ(sys::bellPercent(), 30);
    reopened.ScreenSaverEnabled->click();
    EXPECT_TRUE(reopened.ScreenSaverEnabled->isChecked());
    EXPECT_EQ(sys::screenSaverTimeout(), 90);
    EXPECT_EQ(reopened.ScreenSaverDelay->text(), "1 min 30 s");
}

} // namespace
