#pragma once

// Small file helpers shared by the tests of archives and of what unpacks them.

#include "platform/archive/Zip.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>

namespace pennant::testing {

// Writes a file; `written`, when valid, becomes its last-write time.
inline void writeFile(const QString &path, const QByteArray &data, const QDateTime &written = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
    f.flush(); // before the time is set: a later flush would set it again
    if (written.isValid()) {
        ASSERT_TRUE(f.setFileTime(written, QFileDevice::FileModificationTime));
    }
}

inline QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file below `root`, hidden ones included, relative to root, sorted.
inline QStringList allFiles(const QString &root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(root).relativeFilePath(it.next());
    out.sort();
    return out;
}

inline void makeZip(const QString &path, const QList<QPair<QString, QByteArray>> &entries)
{
    archive::ZipWriter w;
    archive::ZipError err;
    ASSERT_TRUE(w.create(path, &err)) << err.text().toStdString();
    for (const auto &[name, data] : entries)
        ASSERT_TRUE(w.addData(name, data, &err)) << err.text().toStdString();
    ASSERT_TRUE(w.commit(&err)) << err.text().toStdString();
}

// Bytes that do not compress.
inline QByteArray noise(int size, quint32 seed = 7)
{
    QByteArray b;
    b.reserve(size);
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        b.append(char(seed >> 24));
    }
    return b;
}

// Damages the stored data of the entry whose local header starts at `header` (its CRC no longer matches).
inline void damageEntryAt(const QString &path, qsizetype header)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    ASSERT_EQ(b.mid(header, 4), QByteArray("PK\x03\x04", 4));
    const int nameLength = uchar(b[header + 26]) | (uchar(b[header + 27]) << 8);
    const int extraLength = uchar(b[header + 28]) | (uchar(b[header + 29]) << 8);
    const qsizetype data = header + 30 + nameLength + extraLength;
    for (int i = 2; i < 10; ++i)
        b[data + i] = char(b[data + i] ^ 0x3c);
    f.seek(0);
    f.write(b);
}

inline void damageFirstEntry(const QString &path) { damageEntryAt(path, 0); }

inline void damageLastEntry(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const qsizetype last = f.readAll().lastIndexOf(QByteArray("PK\x03\x04", 4));
    f.close();
    damageEntryAt(path, last);
}

} // namespace pennant::testing
