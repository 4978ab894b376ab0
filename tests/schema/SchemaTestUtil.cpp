#include "SchemaTestUtil.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include "BuildPaths.h"

namespace pennant::test {

void exec(db::Connection &conn, const QString &sql, const QVariantList &params)
{
    db::Transaction tr(conn);
    db::Query q(tr, sql);
    q.setParams(params);
    q.execute();
    tr.commit();
}

QVariant scalar(db::Connection &conn, const QString &sql, const QVariantList &params)
{
    db::Transaction tr(conn);
    db::Query q(tr, sql);
    q.setParams(params);
    q.open();
    QVariant v = q.eof() ? QVariant() : q.asVariant(0);
    q.close();
    tr.commit();
    return v;
}

int count(db::Connection &conn, const QString &sql, const QVariantList &params)
{
    return scalar(conn, sql, params).toInt();
}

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
    if (path.isEmpty() || !QFileInfo::exists(path))
        ADD_FAILURE() << "the database template is not built: " << path.toStdString();
    return std::make_unique<TestDatabase>(TestDatabase::Kind::Template);
}

} // namespace pennant::test
