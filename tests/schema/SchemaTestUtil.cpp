/*
 * Supplies the schema folder and the template copy from build-time macros; only the template's
 * path can be overridden through the environment.
 */
#include "SchemaTestUtil.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include "BuildPaths.h"

namespace pennant::test {

QString schemaSourceDir()
{
    return QStringLiteral(PENNANT_SCHEMA_SOURCE_DIR);
}

std::unique_ptr<TestDatabase> templateCopy()
{
    // the test helpers copy the file named by PENNANT_TEMPLATE_DB
    if (qEnvironmentVariableIsEmpty("PENNANT_TEMPLATE_DB"))
        qputenv("PENNANT_TEMPLATE_DB", QByteArrayLiteral(PENNANT_SCHEMA_TEMPLATE));
    const QString path = qEnvironmentVariable("PENNANT_TEMPLATE_DB");
    // ADD_FAILURE only records the failure, so the copy below is still attempted.
    if (path.isEmpty() || !QFileInfo::exists(path))
        ADD_FAILURE() << "the database template is not built: " << path.toStdString();
    return std::make_unique<TestDatabase>(TestDatabase::Kind::Template);
}

} // namespace pennant::test
