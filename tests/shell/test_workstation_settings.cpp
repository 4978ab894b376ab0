#include "../platform_settings/ScratchSettings.h"
#include "../platform_sys/QtPrint.h"

#include "platform/settings/SecretStore.h"
#include "platform/sys/Errors.h"
#include "core/WorkstationSettings.h"

using namespace pennant;
using pennant::test::ScratchSettings;

namespace {

TEST(LastChoices, DefaultsAndTheCurrentSeason)
{
    ScratchSettings s;
    TLastChoices c;
    LoadLastChoices(c, 31);
    EXPECT_EQ(c.LastPlayerID, 0);
    EXPECT_EQ(c.LastCompID, 0);
    EXPECT_EQ(c.LastOrderField, 1);
    EXPECT_EQ(c.LastMemberOrder, 1);
    EXPECT_EQ(c.LastSeasonID, 31);
    EXPECT_EQ(c.LastMemberSeasonID, 31);
    EXPECT_EQ(c.CompOrderBy, "ORDER BY 1");
}

TEST(LastChoices, SavedChoicesComeBackFromTheMachineStore)
{
    ScratchSettings s;
    SaveLastChoice("Last Comp", "12", "I");
    SaveLastChoice("Last Season", " 30 ", "I");
    SaveLastChoice("Last Order Field", "3", "I");
    SaveLastChoice("Last Member Season", "29", "S");
    TLastChoices c;
    LoadLastChoices(c, 31);
    EXPECT_EQ(c.LastCompID, 12);
    EXPECT_EQ(c.LastSeasonID, 30);
    EXPECT_EQ(c.LastMemberSeasonID, 29);
    EXPECT_EQ(c.CompOrderBy, "ORDER BY 3");
    EXPECT_TRUE(ScratchSettings::read(settings::storeFile(true)).contains("[Software\\Kestrelby\\Pennantry]\nLast Comp=12\n"));
}

TEST(LastChoices, ATextThatIsNoNumberIsRefusedBeforeAnythingIsWritten)
{
    ScratchSettings s;
    EXPECT_THROW(SaveLastChoice("Last Comp", "twelve", "I"), EConvertError);
    EXPECT_FALSE(QFileInfo::exists(settings::storeFile(true)));
}

TEST(ProxySettings, ReadFromTheMachineStoreWithThePasswordFromTheSecretStore)
{
    ScratchSettings s;
    WriteSetting("Use HTTP Proxy", true, "B", true, LauncherKey);
    WriteSetting("Proxy Server", "proxy.club.example", "S", true, LauncherKey);
    WriteSetting("Proxy Port", "3128", "S", true, LauncherKey);
    WriteSetting("Proxy UserName", "office", "S", true, LauncherKey);
    settings::SecretStore::write(ProxyPasswordName, "pa55");
    THttpProxySettings p;
    LoadProxySettings(p);
    EXPECT_TRUE(p.UseProxy);
    EXPECT_EQ(p.Server, "proxy.club.example");
    EXPECT_EQ(p.Port, "3128");
    EXPECT_EQ(p.UserName, "office");
    EXPECT_EQ(p.Password, "pa55");

    THttpProxySettings none;
    DeleteSettingsKey(true, ProductKey);
    settings::SecretStore::remove(ProxyPasswordName);
    LoadProxySettings(none);
    EXPECT_FALSE(none.UseProxy);
    EXPECT_EQ(none.Server, "");
    EXPECT_EQ(none.Password, "");
}

TEST(ProxySettings, APasswordFoundInClearIsMovedIntoTheSecretStore)
{
    ScratchSettings s;
    WriteSetting("Proxy Password", "old-secret", "S", true, LauncherKey);
    THttpProxySettings p;
    LoadProxySettings(p);
    EXPECT_EQ(p.Password, "old-secret");
    EXPECT_FALSE(ScratchSettings::read(settings::storeFile(true)).contains("old-secret"));
    EXPECT_EQ(settings::SecretStore::read(ProxyPasswordName).value_or(""), "old-secret");
    THttpProxySettings again;
    LoadProxySettings(again);
    EXPECT_EQ(again.Password, "old-secret");
}

TEST(ProxySettings, TheDesktopProxyComesFromTheEnvironment)
{
    struct Case {
        const char *lower;
        const char *upper;
        bool use;
        const char *server;
        const char *port;
    };
    const Case cases[] = {
        {"proxy.club.example:3128", "", true, "proxy.club.example", "3128"},
        {"proxy.club.example", "", true, "proxy.club.example", ""},
        {"http://proxy.club.example:8080/", "", true, "proxy.club.example", "8080"},
        {"http://office:pa55@proxy.club.example:8080", "", true, "proxy.club.example", "8080"},
        {"", "HTTPS://upper.example:81", true, "upper.example", "81"},
        {"[::1]:3128", "", true, "[::1]", "3128"},
        {"", "", false, "kept", "kept"},
    };
    const QByteArray oldLower = qgetenv("http_proxy"), oldUpper = qgetenv("HTTP_PROXY");
    for (const Case &c : cases) {
        qputenv("http_proxy", c.lower);
        qputenv("HTTP_PROXY", c.upper);
        THttpProxySettings p;
        p.Server = p.Port = "kept";
        EXPECT_EQ(LoadSystemProxySettings(p), c.use) << c.lower << c.upper;
        EXPECT_EQ(p.UseProxy, c.use);
        EXPECT_EQ(p.Server, c.server) << c.lower << c.upper;
        EXPECT_EQ(p.Port, c.port) << c.lower << c.upper;
    }
    qputenv("http_proxy", oldLower);
    qputenv("HTTP_PROXY", oldUpper);
}

} // namespace

namespace {

TEST(WorkstationPrinters, TheNameWinsAndAnIndexAloneNamesThePrinterOnce)
{
    const QStringList printers{"Office Laser", "Card Printer", "Front Desk"};
    const struct {
        const char *name;
        QVariant index;   // stored "ReportPrinter"; invalid: none
        QString stored;   // stored "Report_Printer"
        int wantIndex;
        QString wantName; // also what the name setting holds afterwards
    } cases[] = {
        {"nothing stored", {}, {}, -1, {}},
        {"index alone names the printer", 2, {}, 2, "Front Desk"},
        {"index outside the list", 7, {}, -1, {}},
        {"the name wins over the index", 2, "Card Printer", 1, "Card Printer"},
        {"a printer no longer there", 0, "Old Printer", -1, "Old Printer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScratchSettings s;
        if (c.index.isValid())
            WriteSetting("ReportPrinter", c.index, "I", true, LauncherKey);
        if (!c.stored.isEmpty())
            WriteSetting("Report_Printer", c.stored, "S", true, LauncherKey);
        const TPrinterChoice p = ResolvePrinter("ReportPrinter", "Report_Printer", printers);
        EXPECT_EQ(p.Index, c.wantIndex);
        EXPECT_EQ(p.Name, c.wantName);
        EXPECT_EQ(ReadSetting("Report_Printer", QString(), "S", true, LauncherKey).toString(), c.wantName);
    }
}

} // namespace
