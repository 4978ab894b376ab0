// The main connection of the everyday user: a login of its own that works
// under the role EVERYDAYUSER, on an embedded database and on a server on
// 127.0.0.1.

#include "FirebirdServer.h"
#include "ScratchSettings.h"
#include "TestDatabase.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/settings/SettingsStore.h>
#include <platform/dialogs/ScriptedDialogs.h>
#include <core/Credentials.h>
#include <core/ErrorBox.h>
#include <core/KeyAllocation.h>
#include <core/MaindataModule.h>

#include <QScopeGuard>

#include <gtest/gtest.h>

namespace pennant::testing {
namespace {

class EverydayConnect : public ::testing::Test
{
protected:
    EverydayConnect() : useDialogs(dialogs) {}

    // Who the main connection is, and under which role.
    QStringList whoAmI()
    {
        db::Transaction tr(module.MainFIBDatabase, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("select current_user, current_role from rdb$database"));
        q.open();
        return {q.asString(0).trimmed(), q.asString(1).trimmed()};
    }
    // Runs a statement as the given connection parameters and commits.
    static void execAs(const db::ConnectionParams &params, const QString &sql)
    {
        db::Connection c;
        c.open(params);
        db::Transaction tr(c);
        db::Query q(tr, sql);
        q.execute();
        tr.commit();
    }
    QString asked() const
    {
        QStringList texts;
        for (const ui::Question &q : dialogs.asked())
            texts << q.text;
        return texts.join(QLatin1Char('\n'));
    }

    test::ScratchSettings settings;
    test::TestDatabase database{test::TestDatabase::Kind::Template};
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

TEST_F(EverydayConnect, OnAnEmbeddedDatabaseTheEverydayUserWorksUnderItsRole)
{
    // The account is stored as the role's name, which cannot be a login.
    EXPECT_EQ(ReadDatabaseCredentials(false).user, QStringLiteral("EVERYDAYUSER"));
    module.SetDatabaseName(database.path());
    ASSERT_NO_THROW(module.Connect(false)) << asked().toStdString();
    EXPECT_EQ(whoAmI(), (QStringList{"PYCUSER", "EVERYDAYUSER"}));
    // It reads and writes through the role.
    EXPECT_NO_THROW(NextTableID(QStringLiteral("MEMACTIONS"), true));
    EXPECT_TRUE(dialogs.asked().isEmpty()) << asked().toStdString();

    // The administrator still connects as itself.
    ASSERT_NO_THROW(module.Connect(true)) << asked().toStdString();
    EXPECT_EQ(whoAmI().value(0), QStringLiteral("SYSDBA"));
}

TEST_F(EverydayConnect, TheLoginIsASettingAndOneWithoutTheRoleIsRefused)
{
    WriteSetting(QStringLiteral("Everyday User Name"), QStringLiteral("ClubDesk"), QStringLiteral("S"), true,
                 ProductKey);
    module.SetDatabaseName(database.path());
    try {
        module.Connect(false);
        ADD_FAILURE() << "connected without the role";
    } catch (const NamedFailure &f) {
        EXPECT_EQ(f.where(), QLatin1String("connecting to database"));
        EXPECT_TRUE(f.message().contains(QLatin1String("The user CLUBDESK may not work under the role EVERYDAYUSER")))
            << f.message().toStdString();
    }
    EXPECT_FALSE(module.MainFIBDatabase.isConnected());
    EXPECT_TRUE(dialogs.asked().isEmpty()) << asked().toStdString();

    // Once the database grants it the role, that login works.
    execAs(database.params(), QStringLiteral("grant EVERYDAYUSER to CLUBDESK"));
    ASSERT_NO_THROW(module.Connect(false)) << asked().toStdString();
    EXPECT_EQ(whoAmI(), (QStringList{"CLUBDESK", "EVERYDAYUSER"}));
}

using EverydayConnectOnAServer = test::WithFirebirdServer<EverydayConnect>;

TEST_F(EverydayConnectOnAServer, TheEverydayLoginConnectsToAServer)
{
    // On a server the login must exist in the server's security database:
    // the administrator makes it, with the everyday password.
    db::ConnectionParams admin{server->location(database.path()), server->user(), server->password(), {}, 10};
    const QString password = DefaultCredentials(false).password;
    execAs(admin, QStringLiteral("create or alter user PYCUSER password '%1'").arg(password));
    const auto dropUser = qScopeGuard([&] {
        module.Disconnect();
        try {
            execAs(admin, QStringLiteral("drop user PYCUSER"));
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the test login could not be removed: " << e.what();
        }
    });

    module.SetDatabaseName(server->location(database.path()));
    ASSERT_NO_THROW(module.Connect(false)) << asked().toStdString();
    EXPECT_EQ(whoAmI(), (QStringList{"PYCUSER", "EVERYDAYUSER"}));
    EXPECT_NO_THROW(NextTableID(QStringLiteral("MEMACTIONS"), true));
    EXPECT_TRUE(dialogs.asked().isEmpty()) << asked().toStdString();
}

} // namespace
} // namespace pennant::testing
