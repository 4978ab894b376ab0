#pragma once
// Test helpers: a scratch folder, and a fresh embedded database file per test.
//
// Every TestDatabase is a copy of one template file:
//  - the file named by the environment variable PENNANT_TEMPLATE_DB when it
//    exists (the build makes it from schema/), unless a blank database is asked for;
//  - else a pristine database created once per test program (page size 8192,
//    dialect 3, UTF8), to which the function given to setTemplateBuilder() is
//    applied first (e.g. a schema script runner).
// Copying a closed file is much faster than creating a database per test.

#include <platform/db/Connection.h>

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace pennant::test {

// A temporary folder removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Applied to the pristine database before it is first copied (when no template file is used).
using TemplateBuilder = std::function<void(db::Connection &)>;
void setTemplateBuilder(TemplateBuilder builder);

class TestDatabase
{
public:
    enum class Kind { Template, Blank };
    explicit TestDatabase(Kind kind = Kind::Blank);
    ~TestDatabase();

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    db::ConnectionParams params() const;

    // A connection to this database, opened on first use.
    db::Connection &connection();

private:
    TempDir m_dir;
    QString m_path;
    std::unique_ptr<db::Connection> m_conn;
};

} // namespace pennant::test
