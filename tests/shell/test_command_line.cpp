// The command line switches, the masking of passwords in the log, and the
// credentials files with their cipher.

#include "StartupFixture.h"

#include "core/CommandLine.h"
#include "core/Credentials.h"
#include "core/EPYCException.h"

#include "platform/settings/IniFile.h"
#include "platform/settings/SecretStore.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace pennant;
using namespace pennant::test;

namespace {

// Checks how command line arguments become a TCommandLine, how password switches are masked when
// that line is described for the log, and how the credentials files are read or created. Each
// credentials test makes its own ScratchSettings first, then calls ReadDatabaseCredentials with or
// without a folder and looks at the returned values and at the disk. The ini file keeps the
// encrypted user name under Access1, and a password created by default goes to the secret store
// under a name made from the file's path. Files written by hand use EncryptText, so that the
// reader can decrypt them.
struct SwitchCase {
    const char *name;
    QStringList args;
    // A predicate instead of an expected object: a row names just the fields its switch touches,
    // and can also say that another field stayed unset.
    std::function<bool(const TCommandLine &)> holds;
};

TEST(CommandLine, Switches)
{
    // Each row is parsed from scratch, so nothing carries over between rows. Switch letters match
    // in either case and values are trimmed: "/U=  JSmith " gives "JSmith".
    const SwitchCase cases[] = {
        {"user as typed, switch in capitals", {"/U=  JSmith "}, [](auto &c) { return c.CommandLineUser == "JSmith"; }},
        {"password trimmed", {"/p= Secret "}, [](auto &c) { return c.CommandLinePassword == "Secret"; }},
        {"system login", {"/login=system"},
         [](auto &c) { return c.UseAdminCredentials && c.CredentialsFileName == "pennantry.ini"; }},
        {"login=system must be whole", {"/login=systemx"}, [](auto &c) { return c.UseAdminCredentials; }},
        {"beta", {"/beta"}, [](auto &c) { return c.BetaSwitch && !c.NoBetaSwitch; }},
        {"nobeta", {"/nobeta"}, [](auto &c) { return c.NoBetaSwitch && !c.BetaSwitch; }},
        {"client id anywhere, case kept", {"x/clientid= Ab03 "}, [](auto &c) { return c.ClientID == "Ab03"; }},
        {"client id after the first =", {"/clientid=a=b"}, [](auto &c) { return c.ClientID == "a=b"; }},
        {"report dir", {"/reportdir=/srv/reports/"}, [](auto &c) { return c.ReportDir == "/srv/reports/"; }},
        {"custom report dir only", {"/customreportdir=/srv/custom"},
         [](auto &c) { return c.CustomReportDir == "/srv/custom" && c.ReportDir.isEmpty(); }},
        {"force upgrade yes", {"/b=yes"}, [](auto &c) { return c.ForceUpgrade; }},
        {"force upgrade T", {"/B=True"}, [](auto &c) { return c.ForceUpgrade; }},
        {"force upgrade no", {"/b=no"}, [](auto &c) { return !c.ForceUpgrade; }},
        {"force upgrade empty", {"/b="}, [](auto &c) { return !c.ForceUpgrade; }},
        {"w accepted", {"/w"}, [](auto &c) { return c.CommandLineDBName.isEmpty() && !c.TestMode; }},
        {"test mode", {"/testmode"}, [](auto &c) { return c.TestMode; }},
        {"database", {"/db= /data/club.fdb "}, [](auto &c) { return c.CommandLineDBName == "/data/club.fdb"; }},
        {"second database wins", {"/db=a.fdb", "/db=server:b.fdb"},
         [](auto &c) { return c.CommandLineDBName == "server:b.fdb"; }},
        {"odbc", {"/odbc=My Source"}, [](auto &c) { return c.OdbcDataSourceName == "My Source"; }},
        {"memory display", {"-HM"}, [](auto &c) { return c.MemoryDisplay; }},
        {"language code", {"es"}, [](auto &c) { return c.LanguageCode == "es"; }},
        {"language with country", {"fr_CA"}, [](auto &c) { return c.LanguageCode == "fr_CA"; }},
        {"language after a slash is no language", {"/es"}, [](auto &c) { return c.LanguageCode.isEmpty(); }},
        {"nothing", {}, [](auto &c) {
             // An empty argument list still selects the administrator's credentials and file name;
             // these are the defaults, not something a switch must turn on.
             return c.CommandLineUser.isEmpty() && c.CommandLineDBName.isEmpty() && c.UseAdminCredentials &&
                    c.CredentialsFileName == "pennantry.ini";
         }},
    };
    // EXPECT with the row's name, so one failing switch is reported by name and the remaining rows
    // still run.
    for (const SwitchCase &c : cases)
        EXPECT_TRUE(c.holds(ParseCommandLine(c.args))) << c.name;
}

TEST(CommandLine, PasswordsNeverReachTheLog)
{
    // Two password switches in different case: the masking must ignore case and must not stop
    // after the first one.
    const QString line = DescribeCommandLine({"/db=x.fdb", "/u=admin", "/P=TopSecret", "/p=other"});
    EXPECT_FALSE(line.contains("TopSecret"));
    EXPECT_FALSE(line.contains("other"));
    // The other switches stay readable, so dropping the whole line would not do as masking.
    EXPECT_TRUE(line.contains("/u=admin"));
    EXPECT_TRUE(line.contains("/db=x.fdb"));
}

TEST(Credentials, CipherRoundTripAndGarbage)
{
    ScratchSettings settings;
    // Short text, exactly eight characters, longer text and letters outside ASCII must come back
    // unchanged.
    for (const QString &text : {QString("sysdba"), QString("a"), QString("exactly8"), QString("pässwörd 123")}) {
        const QString enc = EncryptText(text);
        EXPECT_NE(enc, text);
        // DecryptText returns an optional; the marker turns a failed decryption into an ordinary
        // mismatch in the report.
        EXPECT_EQ(DecryptText(enc).value_or("<none>"), text);
    }
    // Text that cannot be decrypted gives no value rather than an empty string, so a caller can
    // tell damage from a blank entry.
    EXPECT_FALSE(DecryptText("dolmex qit").has_value());
    EXPECT_FALSE(DecryptText("").has_value());
    EXPECT_FALSE(DecryptText("QUJDRA==").has_value()); // 4 bytes: not whole blocks
}

TEST(Credentials, MissingFileIsWrittenWithDefaultsForItsOwnerOnly)
{
    ScratchSettings settings;
    const QString folder = settings.path("program");
    // The folder holds no file yet, so this one call writes it and returns the defaults. True asks
    // for the administrator, false for the everyday user.
    const ServerCredentials admin = ReadDatabaseCredentials(true, folder);
    EXPECT_EQ(admin.user, "sysdba");
    EXPECT_EQ(admin.password, "bramod");
    const ServerCredentials user = ReadDatabaseCredentials(false, folder);
    EXPECT_EQ(user.user, "EVERYDAYUSER");
    const QString file = QDir(folder).filePath("pennantry.ini");
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    const QByteArray content = ScratchSettings::read(file);
    // Rules out the password in plain text; the check for Access2 below rules out an encrypted
    // copy as well.
    EXPECT_FALSE(content.contains("bramod"));
    // The password is kept in the secret store, not in the file.
    EXPECT_TRUE(content.contains("Access1="));
    EXPECT_FALSE(content.contains("Access2"));
    // The entry's name is made from the credentials file, which ties the stored password to that
    // file.
    EXPECT_EQ(settings::SecretStore::read(CredentialsSecretName(file)).value_or("<none>"), "bramod");
    EXPECT_FALSE(ScratchSettings::read(settings::SecretStore::fileName()).isEmpty());
    // Read again: the same values come from the file and the secret store.
    EXPECT_EQ(ReadDatabaseCredentials(true, folder).password, "bramod");
    EXPECT_EQ(ReadDatabaseCredentials(false, folder).password, "tulivexo");
}

// Where the files are when no folder is given: beside the program when an
// installation put one there, else in the folder of the machine settings.
TEST(Credentials, TheFileIsBesideTheProgramWhenThereElseInTheSettingsFolder)
{
    ScratchSettings settings;
    const QString beside = QDir(settings::programFolder()).filePath("pennantry.ini");
    const QString inSettings = QDir(settings.path("machine")).filePath("pennantry.ini");
    // Asked while neither file exists, so the answer is where a new file would be created.
    EXPECT_EQ(CredentialsFilePath("pennantry.ini"), inSettings);
    EXPECT_EQ(ReadDatabaseCredentials(true).password, "bramod");
    EXPECT_TRUE(QFileInfo::exists(inSettings));
    EXPECT_FALSE(QFileInfo::exists(beside));

    // Both keys are present here, so the password can come from the file itself.
    ScratchSettings::write(beside, "[Setup]\r\nAccess1=" + EncryptText("installer").toLatin1() +
                                       "\r\nAccess2=" + EncryptText("fromBeside").toLatin1() + "\r\n");
    // The file beside the program wins although the one in the settings folder, created by the
    // read above, still exists.
    EXPECT_EQ(CredentialsFilePath("pennantry.ini"), beside);
    const ServerCredentials read = ReadDatabaseCredentials(true);
    EXPECT_EQ(read.user, "installer");
    EXPECT_EQ(read.password, "fromBeside");
    // The everyday user's file is not beside the program: the settings folder.
    EXPECT_EQ(ReadDatabaseCredentials(false).user, "EVERYDAYUSER");
    EXPECT_TRUE(QFileInfo::exists(QDir(settings.path("machine")).filePath("user.ini")));
}

// The file never exists with more than its owner's access, not even as the
// temporary file it is written to first; even with an umask that takes no
// access away.
TEST(Credentials, TheFileIsOwnerOnlyBeforeItIsVisible)
{
    ScratchSettings settings;
    // The umask belongs to the whole process, so the old value is kept and put back once the files
    // are written.
    const mode_t previousMask = ::umask(0);
    QStringList seen;
    const auto previous = settings::setAtomicWriteObserver([&](const QString &temporary) {
        // The temporary name is the final name plus one more extension: cutting "pennantry.ini.x"
        // at its last dot gives "pennantry.ini".
        const QString final = temporary.left(temporary.lastIndexOf(QLatin1Char('.')));
        seen << QFileInfo(final).fileName();
        // Written, still under its temporary name, and private.
        if (QFileInfo(final).fileName() == "pennantry.ini") {
            EXPECT_FALSE(QFileInfo::exists(final));
        }
        EXPECT_GT(QFileInfo(temporary).size(), 0);
        // The User bits tell what the current user may do and can accompany the Owner bits, so
        // they are masked out before comparing.
        EXPECT_EQ(QFile::permissions(temporary) & ~(QFile::ReadUser | QFile::WriteUser),
                  QFile::ReadOwner | QFile::WriteOwner)
            << temporary.toStdString();
    });
    ReadDatabaseCredentials(true);
    const QString file = CredentialsFilePath("pennantry.ini");
    settings::setAtomicWriteObserver(previous);
    ::umask(previousMask);
    // Without this, an observer that was never called would let the checks inside it pass unrun.
    EXPECT_TRUE(seen.contains("pennantry.ini"));
    EXPECT_TRUE(seen.contains("PYCSecrets.ini")); // the secret store's file, when no keyring runs
    EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFile::permissions(settings::SecretStore::fileName()) & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    // Nothing else is left in the folder.
    EXPECT_EQ(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files, QDir::Name),
              (QStringList{"PYCSecrets.ini", "pennantry.ini"}));
}

TEST(Credentials, StoredValuesAndDamagedFiles)
{
    ScratchSettings settings;
    const QString folder = settings.path("program");
    const QString file = QDir(folder).filePath("pennantry.ini");
    // Replaces the whole file and closes it on return, so the next read sees the new bytes.
    // ASSERT_TRUE leaves only the lambda, which is why it returns nothing.
    auto write = [&](const QByteArray &text) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    write("[Setup]\r\nAccess1=" + EncryptText("boss").toLatin1() + "\r\nAccess2=" + EncryptText("Hidden").toLatin1() +
          "\r\n");
    EXPECT_EQ(ReadDatabaseCredentials(true, folder).user, "boss");
    EXPECT_EQ(ReadDatabaseCredentials(true, folder).password, "Hidden");
    // Bytes that are no ini file must lead to the defaults, not to an exception.
    write("\x01\x02 not an ini file at all \xff");
    EXPECT_EQ(ReadDatabaseCredentials(true, folder).user, "sysdba");
    write("[Setup]\r\nAccess1=" + EncryptText("boss").toLatin1() + "\r\n"); // no password key
    EXPECT_EQ(ReadDatabaseCredentials(true, folder).password, "bramod");
    // ... unless the secret store holds the password of this file.
    settings::SecretStore::write(CredentialsSecretName(file), "kept apart");
    EXPECT_EQ(ReadDatabaseCredentials(true, folder).user, "boss");
    EXPECT_EQ(ReadDatabaseCredentials(true, folder).password, "kept apart");
    // With the secret still there the next read would return it and never get as far as the
    // default password.
    settings::SecretStore::remove(CredentialsSecretName(file));
    // The built-in default password is a setting.
    WriteSetting("Admin Default Password", "changed", "S", true, ProductKey);
    EXPECT_EQ(ReadDatabaseCredentials(true, folder).password, "changed");
}

TEST(Credentials, UnwritableFolderIsRefusedWithTheMessage)
{
    ScratchSettings settings;
    // The parent folders do not exist, so the file cannot be created there.
    const QString folder = settings.path("missing/folder/that/is/not/there");
    try {
        ReadDatabaseCredentials(true, folder);
        FAIL() << "no refusal";
    } catch (const EPYCException &e) {
        // Only the start and the end are compared, because the path between them changes from run
        // to run.
        EXPECT_TRUE(e.message().startsWith("Unable to create file "));
        EXPECT_TRUE(e.message().endsWith("You do not have sufficient access to this folder"));
    }
}

} // namespace
