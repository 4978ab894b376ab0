#pragma once
// A copy of the built database for the membership synchronisation tests, a scratch folder,
// scripted dialogs, and small helpers to run statements and read one value.

#include <TestDatabase.h>
#include <TestSql.h>

#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QFile>
#include <QVariant>

#include <gtest/gtest.h>

namespace pennant::testing {

class MembershipSyncTest : public ::testing::Test
{
protected:
    MembershipSyncTest() : database(test::TestDatabase::Kind::Template), useDialogs(dialogs) {}

    db::Connection &conn() { return database.connection(); }

    // Runs statements, each with its parameters, in one committed transaction.
    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    // The first column of the first row; invalid when there is none or it is null.
    QVariant value(const QString &sql, const QVariantList &params = {}) { return pennant::test::scalar(conn(), sql, params); }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    test::TestDatabase database;
    test::TempDir folder;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

} // namespace pennant::testing
