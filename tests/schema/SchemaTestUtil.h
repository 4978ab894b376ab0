#pragma once
// Small helpers shared by the schema tests: the test statements (TestSql.h)
// and a fresh copy of the template.

#include <TestDatabase.h>
#include <TestSql.h>
#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace pennant::test {

// The schema folder of the source tree.
QString schemaSourceDir();

// A copy of the built template; fails the test when the template is missing.
std::unique_ptr<TestDatabase> templateCopy();

} // namespace pennant::test
