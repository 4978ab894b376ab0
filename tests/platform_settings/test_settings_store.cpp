/*
 * Checks the typed settings functions from the caller's side down to the bytes in the INI files. A
 * call names a value, a kind, one of two stores (machine or user) and a key; settingLocation turns
 * these into a section and a value name, and the tests then read the files directly or through
 * ReadSetting. ScratchSettings redirects the stores into a scratch folder and collects reported
 * errors in its reported list. The stores fail differently: a failed write to the user store
 * throws, while one to the machine store is reported.
 */
#include "../platform_sys/QtPrint.h"
#include "ScratchSettings.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/SettingsStore.h"
#include "platform/sys/Errors.h"

#include <QDir>
#include <QFileInfo>

using namespace pennant;
using pennant::test::ScratchSettings;

namespace {

TEST(SettingsStore, KeyAndValueNameFollowTheBackslashRules)
{
    struct Case {
        const char *name;
        bool machine;
        const char *key;
        bool forRead;
        const char *section;
        const char *valueName;
    };
    // The name is split at its last backslash: "TeamsForm\Width" gives the subkey "TeamsForm\" and
    // the value "Width", and "TeamsForm\" alone gives an empty value name. A section made from a
    // subkey keeps its trailing backslash; without a subkey the key stands as it was given.
    const Case cases[] = {
        // The machine store keeps everything below the product key, whatever key is named.
        {"Last Comp", true, "Software\\Kestrelby\\Launcher", false, "Software\\Kestrelby\\Pennantry", "Last Comp"},
        {"Skin Name", true, "", true, "Software\\Kestrelby\\Pennantry", "Skin Name"},
        {"Grids\\Pick\\Width", true, "Software\\Kestrelby\\Launcher", false,
         "Software\\Kestrelby\\Pennantry\\Grids\\Pick\\", "Width"},
        // The user store uses the caller's key, with the name's subkey below it.
        {"Width", false, "Software\\Kestrelby\\Launcher", false, "Software\\Kestrelby\\Launcher", "Width"},
        {"TeamsForm\\Width", false, "Software\\Kestrelby\\Pennantry", false,
         "Software\\Kestrelby\\Pennantry\\TeamsForm\\", "Width"},
        {"Pennantry\\Locations\\Location7", false, "Software\\Kestrelby\\Launcher", true,
         "Software\\Kestrelby\\Launcher\\Pennantry\\Locations\\", "Location7"},
        {"TeamsForm\\", false, "Software\\Kestrelby\\Pennantry", false,
         "Software\\Kestrelby\\Pennantry\\TeamsForm\\", ""},
    };
    for (const Case &c : cases) {
        const auto loc = settings::settingLocation(c.name, c.machine, c.key, c.forRead);
        EXPECT_EQ(loc.section, c.section) << c.name;
        EXPECT_EQ(loc.valueName, c.valueName) << c.name;
    }
}

TEST(SettingsStore, MachineValueNamedUnderTheLauncherKeyLandsUnderTheProductKey)
{
    ScratchSettings s;
    // Written and read with the launcher key, so the read alone would succeed wherever the value
    // landed; the file's text below settles the place.
    WriteSetting("Last Comp", 12, "I", true, LauncherKey);
    EXPECT_EQ(ReadSetting("Last Comp", 0, "I", true, LauncherKey), QVariant(12));

    const QString file = s.path("machine/PYCMachine.ini");
    EXPECT_EQ(settings::storeFile(true), file);
    const QByteArray text = ScratchSettings::read(file);
    // The whole file is compared, so the section, the plain form of the number and the line
    // endings are all fixed by this line.
    EXPECT_EQ(text, "[Software\\Kestrelby\\Pennantry]\nLast Comp=12\n");
    EXPECT_FALSE(QFileInfo::exists(s.path("user/PYCUser.ini")));
}

TEST(SettingsStore, InstallationTypeFourKeepsBothFilesBesideTheProgram)
{
    ScratchSettings s;
    // Has to come before the first write, since it decides which folder the files are put in.
    settings::setInstallationType(4);
    WriteSetting("Skin Name", "Lillian", "S", true, LauncherKey);
    WriteSetting("Pennantry\\Locations\\Location7", "C:\\Data\\club.fdb", "S", false, LauncherKey);
    EXPECT_TRUE(QFileInfo::exists(s.path("program/PYCMachine.ini")));
    EXPECT_EQ(ScratchSettings::read(s.path("program/PYCUser.ini")),
              "[Software\\Kestrelby\\Launcher\\Pennantry\\Locations\\]\nLocation7=C:\\Data\\club.fdb\n");
    // Not even empty folders may be created in the usual places.
    EXPECT_FALSE(QFileInfo::exists(s.path("machine")));
    EXPECT_FALSE(QFileInfo::exists(s.path("user")));
    // Key, subkey and value name are all given in another case than they were written in.
    EXPECT_EQ(ReadSetting("pennantry\\locations\\LOCATION7", "", "S", false, "software\\kestrelby\\launcher"),
              QVariant("C:\\Data\\club.fdb"));
}

TEST(SettingsStore, MissingOrUnreadableValuesGiveTheDefault)
{
    ScratchSettings s;
    // Nothing stored at all.
    EXPECT_EQ(ReadSetting("Remember Form Sizes", true, "B", true, ProductKey), QVariant(true));
    // The opposite default to the line above shows that it is the default that comes back and not
    // a fixed answer.
    EXPECT_EQ(ReadSetting("Web Camera", false, "B", true, ProductKey), QVariant(false));
    EXPECT_EQ(ReadSetting("Last Order Field", 1, "I", true, ProductKey), QVariant(1));
    EXPECT_EQ(ReadSetting("Skin Name", "Lillian", "S", true, ProductKey), QVariant("Lillian"));
    EXPECT_EQ(ReadSetting("Page Size", 2, "S", true, ProductKey), QVariant("2")); // "S" gives the default as text

    // Written straight to the file, because WriteSetting would refuse values such as "big" for a
    // number.
    ScratchSettings::write(s.path("machine/PYCMachine.ini"),
                           "[Software\\Kestrelby\\Pennantry]\nPage Size=big\nShow Languages=maybe\n"
                           "Clearance Year=2010\nFlag=true\n");
    // "big" is not a number and "maybe" is not a yes or no, so the defaults 2 and true are
    // returned.
    EXPECT_EQ(ReadSetting("Page Size", 2, "I", true, ProductKey), QVariant(2));
    EXPECT_EQ(ReadSetting("Show Languages", true, "B", true, ProductKey), QVariant(true));
    // A stored text is read as a number when it is one; any case of the name finds it.
    EXPECT_EQ(ReadSetting("CLEARANCE YEAR", 0, "I", true, ProductKey), QVariant(2010));
    EXPECT_EQ(ReadSetting("Flag", false, "B", true, ProductKey), QVariant(true));
    // A default that is not of the kind comes back unchanged; so does any other kind.
    EXPECT_EQ(ReadSetting("Clearance Year", "none", "I", true, ProductKey), QVariant("none"));
    // 2010 is stored and readable, but "X" is not a known kind, so the default 7 wins.
    EXPECT_EQ(ReadSetting("Clearance Year", 7, "X", true, ProductKey), QVariant(7));
    // A value that does not convert is no damage to the file and must not bother the user.
    EXPECT_TRUE(s.reported.isEmpty());
}

TEST(SettingsStore, ValuesReadBackAsTheirKind)
{
    ScratchSettings s;
    WriteSetting("Use HTTP Proxy", true, "B", true, ProductKey);
    // Text that reads as the kind is accepted: "False" is stored as a boolean and "3" as a number,
    // and each comes back in its own type.
    WriteSetting("Hide Missing Reports", "False", "B", true, ProductKey);
    WriteSetting("ReportPrinter", "3", "I", true, ProductKey);
    WriteSetting("Report_Dir", "/srv/reports/", "S", true, ProductKey);
    WriteSetting("Ignored", 5, "Q", true, ProductKey); // another kind writes nothing
    EXPECT_EQ(ReadSetting("Use HTTP Proxy", false, "B", true, ProductKey), QVariant(true));
    EXPECT_EQ(ReadSetting("Hide Missing Reports", true, "B", true, ProductKey), QVariant(false));
    EXPECT_EQ(ReadSetting("ReportPrinter", 0, "I", true, ProductKey), QVariant(3));
    EXPECT_EQ(ReadSetting("Report_Dir", "", "S", true, ProductKey), QVariant("/srv/reports/"));
    // Reading the value back would just give the default, so the file itself is searched.
    EXPECT_FALSE(ScratchSettings::read(settings::storeFile(true)).contains("Ignored"));
}

TEST(SettingsStore, AValueThatDoesNotConvertIsRefusedBeforeAnythingIsWritten)
{
    ScratchSettings s;
    WriteSetting("Last Comp", 4, "I", true, ProductKey);
    // The bytes are kept from before the refused writes, so that any change to the file shows, not
    // just one to Last Comp.
    const QByteArray before = ScratchSettings::read(settings::storeFile(true));
    EXPECT_THROW(WriteSetting("Last Comp", "twelve", "I", true, ProductKey), EConvertError);
    EXPECT_THROW(WriteSetting("Use HTTP Proxy", "perhaps", "B", true, ProductKey), EConvertError);
    EXPECT_EQ(ScratchSettings::read(settings::storeFile(true)), before);
}

TEST(SettingsStore, ACorruptFileGivesDefaultsAndOneClearError)
{
    ScratchSettings s;
    const QString file = s.path("machine/PYCMachine.ini");
    // The literal is split after \x7f because E is a hex digit and would be taken into the escape.
    // The length is given since the NUL bytes would otherwise end the data early.
    ScratchSettings::write(file, QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0garbage[Software]\nx=1", 30));

    EXPECT_EQ(ReadSetting("Skin Name", "Lillian", "S", true, ProductKey), QVariant("Lillian"));
    EXPECT_EQ(ReadSetting("Server_Setup", 0, "I", true, ProductKey), QVariant(0));
    // Two reads of the same damaged file, but one message: the report must not be repeated for
    // each setting a form asks for.
    ASSERT_EQ(s.reported.size(), 1) << "one report for one damaged file";
    EXPECT_TRUE(s.reported.first().contains(QDir::toNativeSeparators(file)));
    EXPECT_TRUE(s.reported.first().contains("not a text file"));

    // The next write keeps a copy of the damaged file and writes a sound one.
    WriteSetting("Skin Name", "Coffee", "S", true, ProductKey);
    // The copy starts with the damaged file's first bytes, so nothing is lost when the sound file
    // takes its place.
    EXPECT_TRUE(ScratchSettings::read(file + ".bad").startsWith("\x7f" "ELF"));
    EXPECT_EQ(ReadSetting("Skin Name", "Lillian", "S", true, ProductKey), QVariant("Coffee"));
    EXPECT_EQ(s.reported.size(), 1);
}

TEST(SettingsStore, APartlyDamagedFileKeepsWhatCanBeRead)
{
    ScratchSettings s;
    const QString file = s.path("user/PYCUser.ini");
    ScratchSettings::write(file, "[Software\\Kestrelby\\Pennantry\\TeamsForm\\]\nWidth=640\n<<<merge conflict>>>\n"
                                 "Height=480\n");
    EXPECT_EQ(ReadSetting("TeamsForm\\Width", 0, "I", false, ProductKey), QVariant(640));
    EXPECT_EQ(ReadSetting("TeamsForm\\Height", 0, "I", false, ProductKey), QVariant(480));
    ASSERT_EQ(s.reported.size(), 1);
    EXPECT_TRUE(s.reported.first().contains("line 3"));

    WriteSetting("TeamsForm\\Left", 10, "I", false, ProductKey);
    const QByteArray sound = ScratchSettings::read(file);
    // The sound lines keep their order, the new value goes to the end of its section and the
    // damaged line is gone. That line survives in the .bad copy.
    EXPECT_EQ(sound, "[Software\\Kestrelby\\Pennantry\\TeamsForm\\]\nWidth=640\nHeight=480\nLeft=10\n");
    EXPECT_TRUE(ScratchSettings::read(file + ".bad").contains("merge conflict"));
}

TEST(SettingsStore, AFailedWriteRaisesInTheUserStoreAndIsReportedInTheMachineStore)
{
    ScratchSettings s;
    // A store folder that cannot exist: its parent is a plain file.
    ScratchSettings::write(s.path("blocker"), "not a folder");
    // Both stores are sent below a plain file, where no folder can be made whatever rights the
    // test runs with.
    settings::setUserFolder(s.path("blocker/user"));
    settings::setMachineFolder(s.path("blocker/machine"));

    // The caller has to handle this failure itself, so it must not be reported a second time.
    EXPECT_THROW(WriteSetting("TeamsForm\\Width", 640, "I", false, ProductKey), EInOutError);
    EXPECT_TRUE(s.reported.isEmpty());

    // The opposite course: the caller goes on undisturbed and the user is told, starting with the
    // machine store's own access message.
    EXPECT_NO_THROW(WriteSetting("Last Comp", 12, "I", true, ProductKey));
    ASSERT_EQ(s.reported.size(), 1);
    EXPECT_TRUE(s.reported.first().startsWith(settings::machineStoreAccessMessage()));
    // A value that did not reach the disk must not be served from memory as if it had been saved.
    EXPECT_EQ(ReadSetting("Last Comp", 0, "I", true, ProductKey), QVariant(0));
}

TEST(SettingsStore, AWriteLeavesNoTemporaryFilesAndKeepsOtherValues)
{
    ScratchSettings s;
    for (int i = 0; i < 20; ++i)
        WriteSetting(QStringLiteral("Form%1\\Width").arg(i), i * 10, "I", false, ProductKey);
    // Overwrites one value in the middle. Form3 then reads 999, while Form4 still reads 40. The
    // default of -1 used below cannot be mistaken for Form0, whose stored value is 0.
    WriteSetting("Form3\\Width", 999, "I", false, ProductKey);
    EXPECT_EQ(QDir(s.path("user")).entryList(QDir::Files), QStringList({"PYCUser.ini"}));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(ReadSetting(QStringLiteral("Form%1\\Width").arg(i), -1, "I", false, ProductKey).toInt(),
                  i == 3 ? 999 : i * 10);
}

TEST(SettingsStore, DeletingAKeyErasesItsSubkeysAndDeletingAValueOnlyThatValue)
{
    ScratchSettings s;
    const QString v7 = "Software\\Kestrelby\\Pennantry\\v7";
    // Two values under MemberGrid, one of them a level deeper, and one in a neighbouring key that
    // must stay.
    WriteSetting("MemberGrid\\Width", 5, "I", false, v7);
    WriteSetting("MemberGrid\\Surname\\Width", 80, "I", false, v7);
    WriteSetting("ClearanceFormGrid\\Width", 7, "I", false, v7);
    WriteSetting("Proxy Server", "proxy", "S", true, ProductKey);
    WriteSetting("Proxy Port", "3128", "S", true, ProductKey);

    DeleteSettingsKey(false, v7 + "\\MemberGrid");
    // A default of -1 stands for a missing value, as it differs from the widths stored above.
    EXPECT_EQ(ReadSetting("MemberGrid\\Width", -1, "I", false, v7), QVariant(-1));
    EXPECT_EQ(ReadSetting("MemberGrid\\Surname\\Width", -1, "I", false, v7), QVariant(-1));
    EXPECT_EQ(ReadSetting("ClearanceFormGrid\\Width", -1, "I", false, v7), QVariant(7));

    DeleteSetting("Proxy Server", true, ProductKey);
    // The other value in the same section has to outlive this one, unlike when a whole key is
    // deleted.
    EXPECT_EQ(ReadSetting("Proxy Server", "none", "S", true, ProductKey), QVariant("none"));
    EXPECT_EQ(ReadSetting("Proxy Port", "", "S", true, ProductKey), QVariant("3128"));
}

TEST(SettingsStore, TheMachineFolderComesFromTheEnvironmentWhenSet)
{
    // An empty folder clears one set earlier, which would otherwise hide the environment variable.
    settings::setMachineFolder({});
    qputenv("PENNANT_MACHINE_CONFIG_DIR", "/srv/pennant/machine");
    EXPECT_EQ(settings::machineFolder(), "/srv/pennant/machine");
    qunsetenv("PENNANT_MACHINE_CONFIG_DIR");
    EXPECT_TRUE(settings::machineFolder().endsWith("/Pennantry"));
    // Without the variable, both stores share the user's own folder.
    EXPECT_EQ(settings::machineFolder(), settings::userFolder());
}

} // namespace
