// A server location ("host/port:path") against a real Firebird server on
// 127.0.0.1, started for these tests.

#include "FirebirdServer.h"
#include "ClosedPort.h"
#include "MaintenanceFixture.h"

#include "maintenance/DataManager.h"
#include "core/ErrorBox.h"
#include "maintenance/PasswordHash.h"
#include "platform/db/Connection.h"
#include "platform/machine/MachineServices.h"
#include "platform/settings/SettingsStore.h"

#include <QDir>

using namespace pennant;
using namespace pennant::test;

namespace {

class ServerLocationTest : public WithFirebirdServer<MaintenanceTest> {
protected:
    void SetUp() override
    {
        WithFirebirdServer::SetUp();
        // A skip inside the base SetUp returns from that function alone, so control comes back
        // here. Without this check the code below would use a server that may not have been
        // started.
        if (IsSkipped())
            return;
        database = settings.path(QStringLiteral("server/league.fdb"));
        // Firebird creates the database file but not its folder, so the folder has to exist before
        // create() runs.
        QDir().mkpath(settings.path(QStringLiteral("server")));
        db::Connection c;
        c.create({server->location(database), server->user(), server->password(), {}, 15});
        EnsureMaintenanceTables(c);
        // This is a row in the program's own USERS table, separate from the server account used to
        // connect. The records below sign in as this user.
        AddUser(c, QStringLiteral("ADMIN"), LegacySha1Digest(QStringLiteral("tulivexo")));
        c.close();
        WriteTextFile(programFolder() + QStringLiteral("/primerlistIB.cfg"), "2500,S,last.sql\n");
        // The server account is supplied through this callback and does not come from the location
        // record. The last two tests rely on being able to get one pair wrong while the other is
        // right.
        environment.databaseCredentials = [](bool) {
            return DatabaseCredentials{server->user(), server->password()};
        };
        environment.programFile = programFolder() + QStringLiteral("/pennantIB");
    }
    // The host is a parameter so that the same database can be reached under different names, or
    // not at all, while the rest of the record stays equal.
    PennantRec serverRec(const QString &host) const
    {
        PennantRec r;
        r.Description = QStringLiteral("League server");
        r.Location = database;
        r.Server = host;
        r.ConnectionType = 1;
        r.Protocol = 0;
        r.Username = QStringLiteral("admin");
        r.Password = QStringLiteral("tulivexo");
        return r;
    }

    QString database;
    DataManagerEnvironment environment;
};

TEST_F(ServerLocationTest, SelectingAndLaunchingAServerLocation)
{
    LocationState state;
    state.table.append(serverRec(server->host()));
    RefreshLocations(state.table);
    DataManager m(environment, state);
    ASSERT_EQ(m.show(), 1);
    EXPECT_EQ(state.connectString, server->location(database));
    // Showing the Data Manager already connects to the selected location, so the connect string
    // and file name are filled in before launch() is called.
    EXPECT_EQ(state.databaseFile, database); // as the server reports it
    EXPECT_EQ(m.view().dataLocation, database + QStringLiteral(" (Server- ") + server->host() + QLatin1Char(')'));
    EXPECT_TRUE(dialogs.asked().isEmpty());

    const auto result = m.launch();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->connectString, QStringLiteral("127.0.0.1/%1:%2").arg(server->port()).arg(database));
    EXPECT_EQ(result->autoLoginUser, QStringLiteral("admin"));
    // Launching also stores the connect string as a setting, which must equal the string handed
    // back in the result.
    EXPECT_EQ(ReadSetting(QStringLiteral("IBServer"), {}, QStringLiteral("S"), true, ProductKey).toString(),
              result->connectString);
}

TEST_F(ServerLocationTest, AServerThatIsNotThisComputerNeedsTheProgramOnTheNetwork)
{
    // 127.0.0.2 reaches the same server but is not a name of this computer.
    const QString host = QStringLiteral("127.0.0.2/%1").arg(server->port());
    LocationState state;
    state.table.append(serverRec(host));
    RefreshLocations(state.table);
    DataManager m(environment, state);
    m.show();
    // As the window runs it: the refusal raised ends in its box.
    std::optional<DataManagerResult> refused;
    // RunCommand returns false when the command raised. The result variable is declared outside
    // the lambda so that it can be seen to stay unset.
    EXPECT_FALSE(RunCommand([&] { refused = m.launch(); }));
    EXPECT_FALSE(refused.has_value());
    ASSERT_FALSE(dialogs.asked().isEmpty());
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(
        QStringLiteral("This location is on a network drive and must be pointed to a network folder to launch from.")));

    // With the program folder on a network mount the server's engine is
    // checked, and accepted.
    WriteTextFile(settings.path(QStringLiteral("mountinfo")),
                  "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n2 1 0:9 / " + programFolder().toUtf8() +
                      " rw - cifs //fileserver/apps rw\n");
    // The mount table lists the program folder as a cifs mount, which makes it count as a network
    // folder and lifts the refusal above.
    sys::SystemMachineServices machine({settings.path(QStringLiteral("mountinfo")), {}, {}, {}, 3050});
    sys::MachineServices *previous = sys::setMachineServices(&machine);
    const auto result = m.launch();
    // The previous services go back before the assertions, because a failing ASSERT leaves the
    // test at once and the global pointer would then refer to the destroyed local object.
    sys::setMachineServices(previous);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->connectString, host + QLatin1Char(':') + database);
}

TEST_F(ServerLocationTest, UnreachableServersAndWrongCredentialsAreReported)
{
    LocationState state;
    // Supplies a port that refuses connections, so the failure comes from connecting and not from
    // signing in.
    const pennant::testing::ClosedPort closed;
    state.table.append(serverRec(QStringLiteral("127.0.0.1/%1").arg(closed.port())));
    RefreshLocations(state.table);
    // As the window runs them: what the Data Manager raises ends in the error box.
    const auto launched = [](DataManager &manager) {
        std::optional<DataManagerResult> result;
        EXPECT_FALSE(RunCommand([&] { result = manager.launch(); }));
        return result.has_value();
    };
    DataManager m(environment, state);
    EXPECT_FALSE(RunCommand([&] { m.show(); }));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().last().text.startsWith(QStringLiteral("An error has occurred in connecting to database.")));
    EXPECT_TRUE(m.view().launchEnabled); // offered again
    // Cleared so that the next count covers the launch alone: one failed attempt, one box.
    dialogs.clear();
    EXPECT_FALSE(launched(m));
    EXPECT_EQ(dialogs.asked().size(), 1);

    environment.databaseCredentials = [](bool) { return DatabaseCredentials{QStringLiteral("SYSDBA"), QStringLiteral("wrong")}; };
    // The host is reachable now, so the wrong server password set above is what makes the
    // connection fail.
    state.table[1] = serverRec(server->host());
    DataManager wrong(environment, state);
    dialogs.clear();
    EXPECT_FALSE(RunCommand([&] { wrong.showLocation(1); }));
    EXPECT_FALSE(launched(wrong));
    // One box from showLocation(1) and one from the launch, which tries to connect again.
    ASSERT_EQ(dialogs.asked().size(), 2);
    EXPECT_TRUE(dialogs.asked().last().text.contains(QStringLiteral("connecting to database")));
}

TEST_F(ServerLocationTest, TheLocationDialogsConnectionTest)
{
    LocationDetails d;
    d.connectionType = 1;
    d.server = server->host();
    d.location = database;
    d.username = QStringLiteral("ADMIN");
    d.password = QStringLiteral("TULIVEXO");
    // Two sets of credentials take part: this one opens the connection, and the user name and
    // password in d are then looked up in USERS. "TULIVEXO" passes because case is ignored.
    const DatabaseCredentials good{server->user(), server->password()};
    ConnectionTestResult r = TestLocationConnection(d, good);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.message, QStringLiteral("Connection to database successful, the username and password have been verified."));
    d.password = QStringLiteral("nope");
    EXPECT_EQ(TestLocationConnection(d, good).message,
              QStringLiteral("Connection to database has been made but the password provided is not correct for the user "
                             "provided."));
    // The password is still "nope", so both are wrong now. The message about the user name shows
    // that the name is checked before the password.
    d.username = QStringLiteral("ghost");
    EXPECT_EQ(TestLocationConnection(d, good).message,
              QStringLiteral("Connection to database has been made but the username provided is not correct"));
    // When the server itself refuses the connection, error is set and the message quotes the
    // cause, which separates this from a connection that worked with a wrong user.
    r = TestLocationConnection(d, {server->user(), QStringLiteral("bad password")});
    EXPECT_TRUE(r.error);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Connection failed, please check location details. The error message was ")));
}

} // namespace
