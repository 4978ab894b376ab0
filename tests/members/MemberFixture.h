#pragma once
// A fresh copy of the database template per test, with helpers that enter
// members, registrations and other plain rows and read values back.
#include <TestDatabase.h>
#include <TestSql.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>

#include <gtest/gtest.h>

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os) { *os << '[' << l.join("|").toStdString() << ']'; }
QT_END_NAMESPACE

namespace pennant::testing {

// The blank template the build makes from schema/: the test main names it in
// PENNANT_TEMPLATE_DB unless the environment already names one.
inline test::TestDatabase::Kind useSchemaTemplate()
{
    return test::TestDatabase::Kind::Template;
}

class MemberTest : public ::testing::Test {
protected:
    db::Connection &conn() { return database.connection(); }

    // One statement in a transaction of its own, committed.
    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }

    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }

    // The values of one column over a select, as texts, in order.
    QStringList column(const QString &sql, const QVariantList &params = {})
    {
        return pennant::test::rowTexts(conn(), sql, params, QLatin1Char('|'), QStringLiteral("<null>"));
    }

    void addMember(int id, const QString &surname, const QString &firstName, int recStatus = 1,
                   const QDate &dob = {}, const QVariant &uploadToWeb = QStringLiteral("T"))
    {
        exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, RECSTATUS, DATE_OF_BIRTH, UPLOADTOWEB)"
             " values (?, ?, ?, ?, ?, ?)",
             {id, surname, firstName, recStatus, dob, uploadToWeb});
    }

    void addRegistration(int playerId, int teamId, int compId, const QVariant &playNo = {}, int recStatus = 1,
                         const QString &active = QStringLiteral("T"))
    {
        exec("insert into REGPLAY (PLAYER_ID, TEAM_ID, COMP_ID, PLAYNO, RECSTATUS, IS_ACTIVE) values (?, ?, ?, ?, ?, ?)",
             {playerId, teamId, compId, playNo, recStatus, active});
    }

    // A trigger that makes every update of Table fail (the failure a test injects).
    void failUpdatesOf(const QString &table)
    {
        exec(QStringLiteral("create exception TEST_FAILURE 'injected failure'"));
        exec(QStringLiteral("create trigger TEST_FAIL_%1 for %1 active before update position 99 as "
                            "begin exception TEST_FAILURE; end")
                 .arg(table));
    }

    QString errorTexts() const
    {
        QStringList t;
        for (const auto &q : dialogs.asked())
            t << q.text;
        return t.join(QLatin1Char('\n'));
    }

    test::TestDatabase database{useSchemaTemplate()};
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
};

} // namespace pennant::testing
