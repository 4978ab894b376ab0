#pragma once
// A database file kept zipped among a test's data, unpacked for a test.

#include "platform/archive/Zip.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

namespace pennant::test {

// Unpacks the first file of ZipFile to Database (readable and writable by
// its owner only, as the engine wants it); Database is returned.
inline QString unzipDatabase(const QString &zipFile, const QString &database)
{
    archive::ZipReader zip;
    archive::ZipError error;
    EXPECT_TRUE(zip.open(zipFile, &error)) << error.message.toStdString();
    QFile::remove(database);
    QFile out(database);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly)) << qPrintable(database);
    EXPECT_TRUE(zip.extract(zip.firstFileIndex(), out, &error)) << error.message.toStdString();
    out.close();
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    return database;
}

} // namespace pennant::test
