#pragma once
// The start-up tests: scratch settings and program folder, a scripted dialogs
// service, a copy of the blank template database, a main data module, and the
// program-wide state put back to its starting values.

#include "ScratchSettings.h"
#include "TestDatabase.h"

#include "maintenance/DataLocations.h"
#include "maintenance/PasswordHash.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/Terminology.h"
#include "core/UserRights.h"
#include "app/MainCommands.h"
#include "app/Startup.h"

#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

namespace pennant::test {

class StartupTest : public ::testing::Test {
protected:
    StartupTest()
    {
        Globals() = TGlobalState{};
        UserRights().Clear();
        InstallTerminology({});
        InstallCredentialCipher();
        module.ConnectTimeoutSeconds = 3;
        SetFilesRoot(settings.path(QStringLiteral("files")));
        DataLocations() = LocationState{};
    }
    ~StartupTest() override
    {
        module.Disconnect();
        SetFilesRoot({});
        DataLocations() = LocationState{};
        Globals() = TGlobalState{};
        UserRights().Clear();
        InstallTerminology({});
    }

    // Runs statements on the test database in a transaction of their own.
    void exec(const QString &sql, const QVariantMap &params = {})
    {
        db::Connection &c = database.connection();
        db::Transaction tr(c);
        db::Query q(tr, sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            q.setParam(it.key(), it.value());
        q.execute();
        tr.commit();
    }
    void addUser(const QString &id, const QString &password, int level)
    {
        exec(QStringLiteral("insert into Users (User_ID, Password_, Level_) values (:ID, :PW, :L)"),
             {{QStringLiteral("ID"), id}, {QStringLiteral("PW"), HashPassword(password)}, {QStringLiteral("L"), level}});
    }
    // Closes the helper connection so that the program opens the file alone.
    void release() { database.connection().close(); }

    template <typename Pred>
    static bool waitFor(Pred pred, int ms = 15000)
    {
        QElapsedTimer t;
        t.start();
        while (!pred() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pred();
    }

    // The blank template the build leaves beside the test programs, when the
    // environment does not name it.
    static bool useBuiltTemplate()
    {
        if (qEnvironmentVariableIsEmpty("PENNANT_TEMPLATE_DB"))
            qputenv("PENNANT_TEMPLATE_DB",
                    (QCoreApplication::applicationDirPath() + QStringLiteral("/pennant.fdb")).toLocal8Bit());
        return QFile::exists(qEnvironmentVariable("PENNANT_TEMPLATE_DB"));
    }

    bool templateFound = useBuiltTemplate();
    ScratchSettings settings;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
    TestDatabase database{TestDatabase::Kind::Template};
    TMaindataModule module;
};

} // namespace pennant::test
