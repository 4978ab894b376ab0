/*
 * Gives each TestDatabase a file of its own by copying a closed source file into the object's
 * folder; the copy is opened only when connection() is first called. The blank source is built
 * once and kept in function-local statics, so a template builder must be set before the first
 * blank TestDatabase is made: one set later is stored but not applied.
 */
#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace pennant::test {

namespace {

TemplateBuilder &builder()
{
    // Built on the first call, so setTemplateBuilder() also works from another file's static
    // initialiser.
    static TemplateBuilder b;
    return b;
}

// The pristine file of this test program, made on first use.
QString pristineFile()
{
    static TempDir dir;
    static QString path;
    if (path.isEmpty()) {
        const QString file = dir.filePath(QStringLiteral("pristine.fdb"));
        db::Connection conn;
        conn.create({file, QStringLiteral("SYSDBA"), {}, {}, 15});
        if (builder())
            builder()(conn);
        conn.close();  // the file must be closed before it is copied
        path = file;
    }
    return path;
}

} // namespace

TempDir::TempDir()
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

void setTemplateBuilder(TemplateBuilder b)
{
    builder() = std::move(b);
}

TestDatabase::TestDatabase(Kind kind)
{
    QString source;
    const QString env = qEnvironmentVariable("PENNANT_TEMPLATE_DB");
    if (kind == Kind::Template) {
        // Template does not fall back to the pristine file: an unset variable or a missing file
        // throws.
        if (env.isEmpty() || !QFileInfo::exists(env))
            throw std::runtime_error("the blank database template is missing (PENNANT_TEMPLATE_DB: "
                                     + env.toStdString() + ")");
        source = env;
    } else {
        source = pristineFile();
    }
    m_path = m_dir.filePath(QStringLiteral("test.fdb"));
    if (!QFile::copy(source, m_path))
        throw std::runtime_error("cannot copy the template database " + source.toStdString());
    // QFile::copy carries the source's permissions over, so a read-only template would give a copy
    // that cannot be written.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TestDatabase::~TestDatabase()
{
    // The connection has to go before m_dir deletes the folder holding its file.
    m_conn.reset();
}

db::ConnectionParams TestDatabase::params() const
{
    db::ConnectionParams p;
    p.database = m_path;
    p.user = QStringLiteral("SYSDBA");
    return p;
}

db::Connection &TestDatabase::connection()
{
    if (!m_conn) {
        m_conn = std::make_unique<db::Connection>();
        m_conn->open(params());
    }
    return *m_conn;
}

} // namespace pennant::test
