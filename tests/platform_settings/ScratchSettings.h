/*
 * The constructor redirects settings that are shared by the whole program and the destructor
 * resets them, so an object must live as long as the test uses the store, and two must not
 * overlap. Only the error reporter gets its former value back; folders, installation type and
 * secret backend return to fixed defaults.
 */
#pragma once
// Points the settings store at scratch folders for one test and puts
// everything back afterwards. Messages the store reports are collected.

#include "platform/settings/SecretStore.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace pennant::test {

class ScratchSettings {
public:
    ScratchSettings()
    {
        EXPECT_TRUE(dir.isValid());
        settings::setMachineFolder(path("machine"));
        settings::setUserFolder(path("user"));
        settings::setProgramFolder(path("program"));
        QDir().mkpath(path("program"));
        settings::setInstallationType(0);
        settings::SecretStore::setBackend(settings::SecretStore::Backend::File);
        // The reporter captures this object, so the destructor has to replace it before the list
        // is gone.
        previousReporter = settings::setErrorReporter([this](const QString &m) { reported << m; });
    }
    ~ScratchSettings()
    {
        settings::setMachineFolder({});
        settings::setUserFolder({});
        settings::setProgramFolder({});
        settings::setInstallationType(0);
        settings::SecretStore::setBackend(settings::SecretStore::Backend::Automatic);
        settings::setErrorReporter(std::move(previousReporter));
    }
    QString path(const QString &relative) const { return dir.filePath(relative); }
    static QByteArray read(const QString &file)
    {
        QFile f(file);
        // A file that cannot be opened reads as empty, just like an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString &file, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QStringList reported;

private:
    settings::ErrorReporter previousReporter;
};

} // namespace pennant::test
