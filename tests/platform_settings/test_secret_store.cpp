/*
 * Checks the fallback store for secrets when no keyring is used: a file beside the machine
 * settings that its owner alone can read, and which is made private again when read. Each test
 * starts from fresh scratch settings.
 */
#include "../platform_sys/QtPrint.h"
#include "ScratchSettings.h"

#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"

#include <QFile>
#include <QFileInfo>

using namespace pennant;
using pennant::settings::SecretStore;
using pennant::test::ScratchSettings;

namespace {

TEST(SecretStore, WithoutAKeyringSecretsGoToAnOwnerOnlyFileApartFromTheSettings)
{
    ScratchSettings s;
    EXPECT_FALSE(SecretStore::read("Proxy Password").has_value());
    SecretStore::write("Proxy Password", "s3cr=t \"quoted\"");
    SecretStore::write("SMTP Password", "other");

    const QString file = SecretStore::fileName();
    EXPECT_EQ(QFileInfo(file).absolutePath(), QFileInfo(settings::storeFile(true)).absolutePath());
    // Qt adds the User flags for whoever runs the test, so they are taken out before the
    // comparison.
    EXPECT_EQ(QFile::permissions(file) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(SecretStore::read("Proxy Password").value_or(""), "s3cr=t \"quoted\"");
    // The secret's text must not leak into the ordinary settings file.
    EXPECT_FALSE(ScratchSettings::read(settings::storeFile(true)).contains("s3cr"));

    SecretStore::remove("Proxy Password");
    EXPECT_FALSE(SecretStore::read("Proxy Password").has_value());
    EXPECT_EQ(SecretStore::read("SMTP Password").value_or(""), "other");
}

TEST(SecretStore, AFileWhosePermissionsWereLoosenedIsMadePrivateAgain)
{
    ScratchSettings s;
    SecretStore::write("Proxy Password", "pw");
    const QString file = SecretStore::fileName();
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // Loosened permissions do not cost the user the secret: this read returns it and also repairs
    // the mode checked below.
    EXPECT_EQ(SecretStore::read("Proxy Password").value_or(""), "pw");
    EXPECT_FALSE(QFile::permissions(file) & (QFile::ReadGroup | QFile::ReadOther));
}

} // namespace
