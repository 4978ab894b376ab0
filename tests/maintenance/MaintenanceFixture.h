#pragma once
// Shared by the maintenance tests: scratch settings and folders, a scripted
// dialogs service, and databases with the few tables the Data Manager and
// the sign-in read.

#include "ScratchSettings.h"
#include "TestDatabase.h"

#include "maintenance/DataLocations.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>

namespace pennant::test {

// Scratch settings, program folder and files root; a scripted dialogs service;
// the global location state cleared.
class MaintenanceTest : public ::testing::Test {
protected:
    MaintenanceTest();
    ~MaintenanceTest() override;

    QString programFolder() const { return settings.path(QStringLiteral("program")); }
    QString filesRoot() const { return settings.path(QStringLiteral("files")); }

    ScratchSettings settings;
    ui::ScriptedDialogs dialogs;

private:
    ui::ScopedDialogs useDialogs_{dialogs};
};

// The tables the Data Manager and the sign-in use (USERS, IDCTRL, VERSIONIB,
// COUNTRIES, REPORTS), created where the database does not have them yet,
// with one IDCTRL row and VERSIONIB at BuiltTo. (The database's own creation
// scripts make these tables; this stands in until every test database is
// built from them.)
void EnsureMaintenanceTables(db::Connection &connection, int builtTo = 2500);

// Adds a user row with a stored password value as given.
void AddUser(db::Connection &connection, const QString &userId, const QString &storedPassword, int level = 1);
// The stored Password_ of a user.
QString StoredPassword(db::Connection &connection, const QString &userId);

// A closed database file at Path with the maintenance tables (a copy of a
// test database).
void MakeDatabaseFile(const QString &path, int builtTo = 2500);

// A closed copy of the built blank template at Path (folders made as
// needed), at schema level BuiltTo when one is given, else at the template's.
void MakeTemplateDatabaseFile(const QString &path, std::optional<int> builtTo = std::nullopt);
// The script list the build installs beside the program (schema/primerlistIB.cfg).
QString ShippedScriptList();

// Writes a text file (folders made as needed).
void WriteTextFile(const QString &path, const QByteArray &bytes);

} // namespace pennant::test
