#pragma once
// Small helpers shared by the schema tests: one statement in its own
// transaction, committed; a single value; and a fresh copy of the template.

#include <TestDatabase.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace pennant::test {

// Runs one statement with positional parameters and commits.
void exec(db::Connection &conn, const QString &sql, const QVariantList &params = {});
// The first column of the first row (invalid QVariant when no row).
QVariant scalar(db::Connection &conn, const QString &sql, const QVariantList &params = {});
int count(db::Connection &conn, const QString &sql, const QVariantList &params = {});

// The schema folder of the source tree.
QString schemaSourceDir();

// A copy of the built template; fails the test when the template is missing.
std::unique_ptr<TestDatabase> templateCopy();

} // namespace pennant::test
