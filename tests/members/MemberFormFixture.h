#pragma once
// The Member Details tests: a copy of the built template database opened by
// the main data module, the shell's form hooks, scratch settings, scripted
// dialogs and the administrator signed in; a club "Club A" (4) and the
// junior rule of 18 years at 30/06/2024.

#include "MemberFixture.h"
#include "ScratchSettings.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "maintenance/UserLogin.h"
#include "shell/forms/FormHooks.h"

#include <platform/dialogs/Hooks.h>

#include <QLocale>

namespace pennant::testing {

class MemberFormTest : public ::testing::Test {
protected:
    MemberFormTest() : saved_(Globals()), database(useSchemaTemplate()), useDialogs(dialogs)
    {
        QLocale::setDefault(QLocale::c());
        module.MainFIBDatabase.open(database.params());
        InstallFormHooks();
        UserRights().Clear();
        SignedInUser user;
        EXPECT_EQ(CheckUserLogin(conn(), QStringLiteral("admin"), QStringLiteral("tulivexo"), &user), LoginSignedIn);
        UserRights().SetUserID(user.userId);
        UserRights().SetLevel(user.level);
        UserRights().LoadFromLevel(conn());
        module.UserID = user.userId;
        exec("update IDCTRL set JUNIORAGE = 18, JUNIORDATE = '2024-06-30', CHECKFORDUPLICATES = 'T'");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (4, 'Club A', 1)");
    }
    ~MemberFormTest() override
    {
        UserRights().Clear();
        ui::setFormSetupHook({});
        ui::setDataSetRegistrationHook({});
        ui::setRightsHook({});
        Globals() = saved_;
        QLocale::setDefault(QLocale::system());
    }

    db::Connection &conn() { return module.MainFIBDatabase; }

    void exec(const QString &sql, const QVariantList &params = {})
    {
        db::Transaction tr(conn());
        db::Query q(tr, sql);
        q.setParams(params);
        q.execute();
        tr.commit();
    }
    QVariant scalar(const QString &sql, const QVariantList &params = {})
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        q.setParams(params);
        q.open();
        return q.eof() ? QVariant() : q.asVariant(0);
    }
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, sql);
        q.setParams(params);
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << (q.isNull(0) ? QStringLiteral("<null>") : q.asString(0));
        return out;
    }
    // Rows a member has in the tables the window writes.
    int memberRows(int id)
    {
        return count("select count(*) from PLAYRAW where PLAYER_ID = ?", {id})
               + count("select count(*) from PLAYERDETAILS where PLAYER_ID = ?", {id})
               + count("select count(*) from MEMBERSEASONS where PLAYER_ID = ?", {id})
               + count("select count(*) from MEMBERCLUBS where PLAYER_ID = ?", {id})
               + count("select count(*) from MEMACTIONS where PLAYER_ID = ?", {id});
    }
    void addMember(int id, const QString &surname, const QString &firstName, int recStatus, const QDate &dob)
    {
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, DATE_OF_BIRTH) values (?, ?, ?, ?, ?)",
             {id, surname, firstName, recStatus, dob});
    }

private:
    TGlobalState saved_;

protected:
    pennant::test::ScratchSettings settings;
    pennant::test::TestDatabase database;
    TMaindataModule module;  // after the database: goes before its file
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

} // namespace pennant::testing
