#pragma once
// The organisation tests: a copy of the built template database opened by a
// main data module, the shell's form hooks, scratch settings, scripted
// dialogs, and a signed-in user when a test asks for one.

#include "ScratchSettings.h"
#include "TestDatabase.h"
#include "TestSql.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "maintenance/UserLogin.h"
#include "shell/forms/FormHooks.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Hooks.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QTimer>

#include <functional>
#include <memory>
#include <gtest/gtest.h>

namespace pennant::organisation::test {

// Runs Step on the next modal window of class T once the event loop shows it
// (after about ten seconds without one, the modal window is rejected).
template <class T>
void onNextModal(std::function<void(T &)> step)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto limit = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, step, limit] {
        if (auto *t = qobject_cast<T *>(QApplication::activeModalWidget()); t && t->isVisible()) {
            timer->stop();
            timer->deleteLater();
            step(*t);
        } else if (++*limit > 1000) {
            timer->stop();
            timer->deleteLater();
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->reject();
        }
    });
    timer->start();
}

class OrganisationTest : public ::testing::Test {
protected:
    OrganisationTest() : saved_(Globals()), database(pennant::test::TestDatabase::Kind::Template), useDialogs(dialogs)
    {
        QLocale::setDefault(QLocale::c());
        module.MainFIBDatabase.open(database.params());
        InstallFormHooks();
        UserRights().Clear();
    }
    ~OrganisationTest() override
    {
        UserRights().Clear();
        ui::setFormSetupHook({});
        ui::setDataSetRegistrationHook({});
        Globals() = saved_;
        QLocale::setDefault(QLocale::system());
    }

    db::Connection &conn() { return module.MainFIBDatabase; }

    // Signs in through the program's login check and takes the user's rights,
    // as the opening does. Fails the test when the login is refused.
    void signIn(const QString &userId, const QString &password)
    {
        SignedInUser user;
        ASSERT_EQ(CheckUserLogin(conn(), userId, password, &user), LoginSignedIn) << userId.toStdString();
        UserRights().SetUserID(user.userId);
        UserRights().SetPassword(user.password);
        UserRights().SetLevel(user.level);
        ASSERT_TRUE(UserRights().LoadFromLevel(conn()));
    }
    // The first user of every new database.
    void signInAsAdmin() { signIn(QStringLiteral("admin"), QStringLiteral("tulivexo")); }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }

private:
    TGlobalState saved_;

protected:
    pennant::test::ScratchSettings settings;
    pennant::test::TestDatabase database;
    TMaindataModule module;  // after the database: goes before its file
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

} // namespace pennant::organisation::test
