#include "ArchiveTestFiles.h"
#include "platform/archive/InstallTransaction.h"
#include "platform/archive/Zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace pennant::archive;

namespace {

using namespace pennant::testing;

struct Scratch
{
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    // target folder, with one file already installed
    QString target() const { return dir.path() + "/install/app"; }
    Scratch()
    {
        QDir().mkpath(target());
        writeFile(target() + "/old.txt", "old");
    }
};

} // namespace

TEST(Zip, WriteReadAndExtractFlatByBaseName)
{
    Scratch s;
    const QString zipPath = s.root() + "/a.zip";
    {
        ZipWriter w;
        ZipError err;
        ASSERT_TRUE(w.create(zipPath, &err));
        ASSERT_TRUE(w.addData("docs/", QByteArray(), &err));
        ASSERT_TRUE(w.addData("docs/readme.txt", "read me", &err));
        ASSERT_TRUE(w.addData("bin/tool", "#!/bin/sh\n", &err,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        ASSERT_TRUE(w.addData("old.txt", "new", &err));
        ASSERT_TRUE(w.commit(&err)) << err.text().toStdString();
    }
    ZipReader r;
    ZipError err;
    ASSERT_TRUE(r.open(zipPath, &err)) << err.text().toStdString();
    ASSERT_EQ(r.entries().size(), 4);
    EXPECT_TRUE(r.entries()[0].isDirectory);
    EXPECT_EQ(r.entries()[1].baseName, "readme.txt");
    EXPECT_EQ(r.entries()[1].size, 7);
    EXPECT_EQ(r.firstFileIndex(), 1);
    EXPECT_EQ(r.findByBaseName("TOOL"), 2);
    EXPECT_TRUE(r.test(&err));
    QByteArray data;
    ASSERT_TRUE(r.read(1, &data, &err));
    EXPECT_EQ(data, "read me");
    r.close();

    // the installed file is read-only: it is replaced all the same
    QFile::setPermissions(s.target() + "/old.txt", QFileDevice::ReadOwner);
    int lastPercent = -1;
    ExtractOptions opt;
    opt.progress = [&](int p) { lastPercent = p; };
    ASSERT_TRUE(extractFlat(zipPath, s.target(), opt, &err)) << err.text().toStdString();
    EXPECT_EQ(lastPercent, 100);
    EXPECT_EQ(allFiles(s.target()), QStringList({"old.txt", "readme.txt", "tool"}));
    EXPECT_EQ(readFile(s.target() + "/old.txt"), "new");
    EXPECT_TRUE(QFileInfo(s.target() + "/tool").isExecutable());
    EXPECT_TRUE(QFileInfo(s.target() + "/old.txt").isWritable());
}

TEST(Zip, FirstEntryCanBeInstalledUnderAnotherName)
{
    Scratch s;
    const QString zipPath = s.root() + "/c.zip";
    makeZip(zipPath, {{"config0001.sll", "client"}, {"other.txt", "x"}});
    ExtractOptions opt;
    opt.firstEntryName = "config.sll";
    ZipError err;
    ASSERT_TRUE(extractFlat(zipPath, s.target(), opt, &err)) << err.text().toStdString();
    EXPECT_EQ(allFiles(s.target()), QStringList({"config.sll", "old.txt", "other.txt"}));
    EXPECT_EQ(readFile(s.target() + "/config.sll"), "client");

    opt.firstEntryName = "../escape.sll";
    EXPECT_FALSE(extractFlat(zipPath, s.target(), opt, &err));
    EXPECT_EQ(err.kind, ZipErrorKind::Unsafe);
}

// An archive that tries to write outside its folder is refused whole: nothing is written anywhere.
TEST(Zip, HostileEntryNamesWriteNothing)
{
    const char *names[] = {"../../x", "sub/../../x", "..\\..\\x", "/tmp/pennant-abs-x", "C:\\Windows\\x",
                           "C:x", "..", "sub/.."};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        Scratch s;
        const QString zipPath = s.root() + "/hostile.zip";
        makeZip(zipPath, {{"good.txt", "good"}, {name, "evil"}});
        const QStringList before = allFiles(s.root());
        ZipError err;
        EXPECT_FALSE(extractFlat(zipPath, s.target(), {}, &err));
        EXPECT_EQ(err.kind, ZipErrorKind::Unsafe) << err.text().toStdString();
        EXPECT_EQ(err.entry, QString::fromLatin1(name));
        EXPECT_EQ(allFiles(s.root()), before);
        EXPECT_FALSE(QFile::exists("/tmp/pennant-abs-x"));
    }
}

TEST(Zip, EntryBaseNames)
{
    struct Case
    {
        const char *stored;
        const char *base; // nullptr: refused
    } cases[] = {
        {"a.txt", "a.txt"},         {"dir/a.txt", "a.txt"}, {"dir\\sub\\a.txt", "a.txt"},
        {"./a.txt", "a.txt"},       {"dir/", nullptr},      {"../a.txt", nullptr},
        {"/etc/passwd", nullptr},   {"D:/a.txt", nullptr},  {"a\nb", nullptr},
        {"", nullptr},              {"dir/.", nullptr},     {"..a.txt", "..a.txt"},
    };
    for (const Case &c : cases) {
        QString base, why;
        const bool ok = entryBaseName(QString::fromLatin1(c.stored), &base, &why);
        EXPECT_EQ(ok, c.base != nullptr) << c.stored;
        if (ok && c.base) {
            EXPECT_EQ(base, QString::fromLatin1(c.base)) << c.stored;
        }
        if (!ok) {
            EXPECT_FALSE(why.isEmpty()) << c.stored;
        }
    }
}

namespace {

// Rewrites the uncompressed size of every header of the archive's entries.
void forgeSize(const QString &zipPath, quint32 size)
{
    QFile f(zipPath);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray b = f.readAll();
    auto put32 = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((size >> (8 * i)) & 0xff);
    };
    int patched = 0;
    for (qsizetype i = 0; i + 4 <= b.size(); ++i) {
        if (b.mid(i, 4) == QByteArray("PK\x03\x04", 4)) {
            put32(i + 22);
            ++patched;
        } else if (b.mid(i, 4) == QByteArray("PK\x01\x02", 4)) {
            put32(i + 24);
            ++patched;
        }
    }
    ASSERT_EQ(patched, 2);
    f.seek(0);
    f.write(b);
}

} // namespace

TEST(Zip, ForgedSizeClaimFailsCleanly)
{
    for (quint32 claim : {0x80000000u, 0xFFFFFFF0u, 3u}) {
        SCOPED_TRACE(claim);
        Scratch s;
        const QString zipPath = s.root() + "/big.zip";
        makeZip(zipPath, {{"old.txt", noise(5000)}});
        forgeSize(zipPath, claim);
        const QStringList before = allFiles(s.root());
        ZipError err;
        EXPECT_FALSE(extractFlat(zipPath, s.target(), {}, &err));
        EXPECT_NE(err.kind, ZipErrorKind::None);
        EXPECT_FALSE(err.message.isEmpty());
        EXPECT_EQ(allFiles(s.root()), before);
        EXPECT_EQ(readFile(s.target() + "/old.txt"), "old");
    }
}

TEST(Zip, DamagedDataLeavesTheFolderAsItWas)
{
    Scratch s;
    const QString zipPath = s.root() + "/bad.zip";
    makeZip(zipPath, {{"first.txt", "first"}, {"old.txt", noise(20000)}});
    damageLastEntry(zipPath);
    const QStringList before = allFiles(s.root());
    ZipReader r;
    ZipError err;
    ASSERT_TRUE(r.open(zipPath, &err));
    EXPECT_FALSE(r.test(&err));
    EXPECT_EQ(err.kind, ZipErrorKind::Library);
    EXPECT_EQ(err.entry, "old.txt");
    r.close();

    EXPECT_FALSE(extractFlat(zipPath, s.target(), {}, &err));
    EXPECT_EQ(err.kind, ZipErrorKind::Library);
    EXPECT_EQ(allFiles(s.root()), before);
    EXPECT_EQ(readFile(s.target() + "/old.txt"), "old");
}

TEST(Zip, OpeningFailuresSayWhat)
{
    Scratch s;
    ZipReader r;
    ZipError err;
    EXPECT_FALSE(r.open(s.root() + "/none.zip", &err));
    EXPECT_EQ(err.kind, ZipErrorKind::OpenFile);
    EXPECT_TRUE(err.message.contains("none.zip"));

    writeFile(s.root() + "/text.zip", "this is not an archive");
    EXPECT_FALSE(r.open(s.root() + "/text.zip", &err));
    EXPECT_EQ(err.kind, ZipErrorKind::Library);
    EXPECT_TRUE(err.message.contains("text.zip"));

    makeZip(s.root() + "/ok.zip", {{"a.txt", "a"}});
    EXPECT_FALSE(extractFlat(s.root() + "/ok.zip", s.root() + "/no/such/folder", {}, &err));
    EXPECT_EQ(err.kind, ZipErrorKind::CreateFile);
    EXPECT_FALSE(QDir(s.root() + "/no").exists());
}

TEST(Zip, LinkEntriesAreRefused)
{
    Scratch s;
    const QString zipPath = s.root() + "/link.zip";
    const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    const int rc = QProcess::execute(python, {"-c",
                                              "import sys, zipfile\n"
                                              "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                              "i = zipfile.ZipInfo('passwd')\n"
                                              "i.create_system = 3\n"
                                              "i.external_attr = 0o120777 << 16\n"
                                              "z.writestr(i, '/etc/passwd')\n"
                                              "z.close()\n",
                                              zipPath});
    ASSERT_EQ(rc, 0);
    const QStringList before = allFiles(s.root());
    ZipError err;
    EXPECT_FALSE(extractFlat(zipPath, s.target(), {}, &err));
    EXPECT_EQ(err.kind, ZipErrorKind::Unsafe);
    EXPECT_EQ(allFiles(s.root()), before);
}

TEST(InstallTransaction, RollbackPutsEveryReplacedFileBack)
{
    Scratch s;
    const QString t = s.target();
    writeFile(t + "/keep.txt", "keep");
    writeFile(t + "/gone.txt", "gone");
    InstallTransaction tx;
    QString why;
    writeFile(tx.stage(t + "/old.txt", &why), "new old");
    writeFile(tx.stage(t + "/added.txt", &why), "added");
    tx.stageRemoval(t + "/gone.txt");
    ASSERT_TRUE(tx.commit(&why)) << why.toStdString();
    EXPECT_EQ(readFile(t + "/old.txt"), "new old");
    EXPECT_EQ(readFile(t + "/added.txt"), "added");
    EXPECT_FALSE(QFile::exists(t + "/gone.txt"));
    EXPECT_EQ(tx.committedCount(), 3);

    ASSERT_TRUE(tx.rollback());
    EXPECT_EQ(allFiles(t), QStringList({"gone.txt", "keep.txt", "old.txt"}));
    EXPECT_EQ(readFile(t + "/old.txt"), "old");
    EXPECT_EQ(readFile(t + "/gone.txt"), "gone");
}

TEST(InstallTransaction, FinishRemovesTheBackupsAndDestructionRollsBack)
{
    Scratch s;
    const QString t = s.target();
    {
        InstallTransaction tx;
        QString why;
        writeFile(tx.stage(t + "/old.txt", &why), "first");
        ASSERT_TRUE(tx.commit(&why));
        tx.finish();
    }
    EXPECT_EQ(allFiles(t), QStringList({"old.txt"}));
    EXPECT_EQ(readFile(t + "/old.txt"), "first");
    {
        InstallTransaction tx;
        QString why;
        writeFile(tx.stage(t + "/old.txt", &why), "second");
        writeFile(tx.stage(t + "/never.txt", &why), "staged only");
        ASSERT_TRUE(tx.commit(&why));
        writeFile(tx.stage(t + "/later.txt", &why), "staged, not committed");
    } // neither finished nor rolled back: undone
    EXPECT_EQ(allFiles(t), QStringList({"old.txt"}));
    EXPECT_EQ(readFile(t + "/old.txt"), "first");
}

TEST(InstallTransaction, AFailedCommitUndoesItself)
{
    Scratch s;
    const QString t = s.target();
    QDir().mkpath(t + "/folder.txt"); // a folder where a file should go
    InstallTransaction tx;
    QString why;
    writeFile(tx.stage(t + "/old.txt", &why), "new");
    writeFile(tx.stage(t + "/folder.txt", &why), "file");
    EXPECT_FALSE(tx.commit(&why));
    EXPECT_TRUE(why.contains("folder.txt"));
    EXPECT_EQ(readFile(t + "/old.txt"), "old");
    EXPECT_EQ(allFiles(t), QStringList({"old.txt"}));
    EXPECT_EQ(tx.committedCount(), 0);
}
