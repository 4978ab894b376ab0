/*
 * Sets up the state a member window expects from the running program, then offers helpers that
 * drive that window. The fixture opens the main data module on a copied database, signs in, loads
 * the rights and only then enters its own rows, all through the module's connection. Hooks,
 * rights, globals and the locale outlive a single test, so the destructor puts them back or clears
 * them. The second class builds on this with typing into editors, reading them back and collecting
 * the dialog texts.
 */
#pragma once
// The Member Details tests: a copy of the built template database opened by
// the main data module, the shell's form hooks, scratch settings, scripted
// dialogs and the administrator signed in; a club "Club A" (4) and the
// junior rule of 18 years at 30/06/2024.

#include "MemberFixture.h"
#include "TestMemberWindows.h"
#include "TestSql.h"
#include "ScratchSettings.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "maintenance/UserLogin.h"
#include "members/forms/MemberForm.h"
#include "shell/forms/FormHooks.h"

#include <platform/dialogs/Hooks.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

#include <memory>

namespace pennant::testing {

class MemberFormTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared, so saved_ copies the globals before
    // the module exists.
    MemberFormTest() : saved_(Globals()), database(useSchemaTemplate()), useDialogs(dialogs)
    {
        // Dates and numbers read or shown as text must not depend on the machine's own locale.
        QLocale::setDefault(QLocale::c());
        module.MainFIBDatabase.open(database.params());
        InstallFormHooks();
        UserRights().Clear();
        SignedInUser user;
        // EXPECT is used because ASSERT returns from its function, which a constructor does not
        // allow.
        EXPECT_EQ(CheckUserLogin(conn(), QStringLiteral("admin"), QStringLiteral("tulivexo"), &user), LoginSignedIn);
        UserRights().SetUserID(user.userId);
        // The level is set first because LoadFromLevel takes no level and relies on the one held
        // in the rights.
        UserRights().SetLevel(user.level);
        EXPECT_TRUE(UserRights().LoadFromLevel(conn()));
        module.UserID = user.userId;
        exec("update IDCTRL set JUNIORAGE = 18, JUNIORDATE = '2024-06-30', CHECKFORDUPLICATES = 'T'");
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (4, 'Club A', 1)");
    }
    // The body runs before any member is destroyed, so the hooks are gone while the module and
    // database still exist.
    ~MemberFormTest() override
    {
        UserRights().Clear();
        ui::setFormSetupHook({});
        ui::setDataSetRegistrationHook({});
        Globals() = saved_;
        QLocale::setDefault(QLocale::system());
    }

    // Tests read and write through the connection the module opened, not the one the database
    // helper keeps.
    db::Connection &conn() { return module.MainFIBDatabase; }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    int count(const QString &sql, const QVariantList &params = {}) { return scalar(sql, params).toInt(); }
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        return pennant::test::rowTexts(conn(), sql, params, QLatin1Char('|'), QStringLiteral("<null>"));
    }
    // Rows a member has in the tables the window writes.
    int memberRows(int id)
    {
        // The sum is 0 only when none of the five tables has a row for the member; one PLAYRAW row
        // and one MEMBERCLUBS row give 2.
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
    // The windows of the rest of the program; a test answers for those it opens.
    pennant::test::TestMemberWindows windows;
    ui::ScriptedDialogs dialogs;
    // Declared after dialogs, which it refers to, so it is destroyed first.
    ui::ScopedDialogs useDialogs;
};

// The window itself: typing into its editors and reading what they show.
class MemberForm : public MemberFormTest {
protected:
    std::unique_ptr<TMemberForm> makeForm()
    {
        auto form = std::make_unique<TMemberForm>();
        return form;
    }
    // Returns void because ASSERT_NE and FAIL leave the function with a bare return. They end only
    // this helper, so the calling test carries on after the failure.
    static void type(TMemberForm &form, const char *field, const QString &text)
    {
        QWidget *e = form.editor(QString::fromLatin1(field));
        ASSERT_NE(e, nullptr) << field;
        if (auto *line = qobject_cast<QLineEdit *>(e))
            line->setText(text);
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(e))
            memo->setPlainText(text);
        else
            FAIL() << field << " is not a text editor";
    }
    // An absent editor or an unexpected widget type yields "<no editor>" instead of a failure,
    // since qobject_cast of a null pointer is null.
    static QString shown(TMemberForm &form, const char *field)
    {
        QWidget *e = form.editor(QString::fromLatin1(field));
        if (auto *line = qobject_cast<QLineEdit *>(e))
            return line->text();
        if (auto *memo = qobject_cast<QPlainTextEdit *>(e))
            return memo->toPlainText();
        if (auto *combo = qobject_cast<QComboBox *>(e))
            return combo->currentText();
        if (auto *check = qobject_cast<QCheckBox *>(e))
            return check->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
        return QStringLiteral("<no editor>");
    }
    // A new member for club A in season 2, a player, with the names given.
    int startNew(TMemberForm &form, const QString &surname, const QString &first, const QString &dob = {})
    {
        // The choices are filled in before OpenMember reads them, and the names are typed only
        // after the window is open and shown.
        form.NewMember.ClubID = 4;
        form.NewMember.SeasonID = 2;
        form.NewMember.IsPlayer = true;
        form.NewMember.MAI = QLatin1Char('P');
        form.NewMember.Sex = QLatin1Char('F');
        const int id = form.OpenMember(-9999);
        form.show();
        type(form, "SURNAME", surname);
        type(form, "FIRST_NAME", first);
        if (!dob.isEmpty())
            type(form, "DATE_OF_BIRTH", dob);
        return id;
    }
    QStringList errors() const
    {
        // Takes the text of every dialog asked, questions included, in the order they appeared.
        QStringList out;
        for (const ui::Question &q : dialogs.asked())
            out << q.text;
        return out;
    }
};

} // namespace pennant::testing
