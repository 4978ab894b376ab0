/*
 * Runs the zip reader and writer, flat extraction and the install transaction against real files
 * in a temporary folder. Most tests build an archive or stage files, list the tree, run the
 * operation, then compare the tree and the error with what is expected. extractFlat and stageFlat
 * drop an entry's folders and put the file straight into the target. InstallTransaction hands out
 * a path for the new content, swaps files in on commit, and undoes them unless finish() follows.
 * The recovery tests leave a journal or lock behind and check what RecoverInterruptedInstall makes
 * of it.
 */
#include "ArchiveTestFiles.h"
#include "platform/archive/InstallTransaction.h"
#include "platform/archive/Zip.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pennant::archive;

namespace {

using namespace pennant::testing;

// Each instance has its own temporary folder, which QTemporaryDir deletes with it, so loops that
// create one per case start from the same state. Archives go in root(), beside the install tree,
// where listings of the target do not show them.
struct Scratch
{
    QTemporaryDir dir;
    QString root() const { return dir.path(); }
    // target folder, with one file already installed
    QString target() const { return dir.path() + "/install/app"; }
    Scratch()
    {
        // The folders must exist first, because opening a file for writing does not create its
        // parents.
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
        // The block ends the writer's life before the reader opens the same file.
        ZipWriter w;
        ZipError err;
        ASSERT_TRUE(w.create(zipPath, &err));
        // The trailing slash makes this a directory entry. It still takes index 0 in entries(), so
        // the first file has index 1.
        ASSERT_TRUE(w.addData("docs/", QByteArray(), &err));
        ASSERT_TRUE(w.addData("docs/readme.txt", "read me", &err));
        // These bits amount to 0750; the execute bit must survive the extraction.
        ASSERT_TRUE(w.addData("bin/tool", "#!/bin/sh\n", &err,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadGroup | QFileDevice::ExeGroup));
        // Shares its base name with the file already installed, so that extraction has to replace
        // it.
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
    // The lookup ignores case and returns an index into entries(), here 2 for bin/tool.
    EXPECT_EQ(r.findByBaseName("TOOL"), 2);
    EXPECT_TRUE(r.test(&err));
    QByteArray data;
    ASSERT_TRUE(r.read(1, &data, &err));
    EXPECT_EQ(data, "read me");
    r.close();

    // the installed file is read-only: it is replaced all the same
    QFile::setPermissions(s.target() + "/old.txt", QFileDevice::ReadOwner);
    // Starts at a value that is no percentage, so a callback that never runs is noticed.
    int lastPercent = -1;
    ExtractOptions opt;
    opt.progress = [&](int p) { lastPercent = p; };
    ASSERT_TRUE(extractFlat(zipPath, s.target(), opt, &err)) << err.text().toStdString();
    EXPECT_EQ(lastPercent, 100);
    // Neither docs nor bin appears: the directory entry produces nothing, and files are placed by
    // base name alone.
    EXPECT_EQ(allFiles(s.target()), QStringList({"old.txt", "readme.txt", "tool"}));
    EXPECT_EQ(readFile(s.target() + "/old.txt"), "new");
    EXPECT_TRUE(QFileInfo(s.target() + "/tool").isExecutable());
    // The entry stores no permissions and the replaced file allowed only reading, yet the owner
    // can write the new one.
    EXPECT_TRUE(QFileInfo(s.target() + "/old.txt").isWritable());
}

TEST(Zip, FirstEntryCanBeInstalledUnderAnotherName)
{
    Scratch s;
    const QString zipPath = s.root() + "/c.zip";
    makeZip(zipPath, {{"config0001.sll", "client"}, {"other.txt", "x"}});
    ExtractOptions opt;
    // Only the first entry is renamed; other.txt keeps its own name.
    opt.firstEntryName = "config.sll";
    ZipError err;
    ASSERT_TRUE(extractFlat(zipPath, s.target(), opt, &err)) << err.text().toStdString();
    EXPECT_EQ(allFiles(s.target()), QStringList({"config.sll", "old.txt", "other.txt"}));
    EXPECT_EQ(readFile(s.target() + "/config.sll"), "client");

    // The caller's name is held to the same rule as names in the archive, so a path leading out of
    // the folder is refused.
    opt.firstEntryName = "../escape.sll";
    EXPECT_FALSE(extractFlat(zipPath, s.target(), opt, &err));
    EXPECT_EQ(err.kind, ZipErrorKind::Unsafe);
}

// An archive that tries to write outside its folder is refused whole: nothing is written anywhere.
TEST(Zip, HostileEntryNamesWriteNothing)
{
    // Covers climbing directly and after going down, backslashes, an absolute path, drive names
    // with and without a separator, and a bare or trailing "..".
    const char *names[] = {"../../x", "sub/../../x", "..\\..\\x", "/tmp/pennant-abs-x", "C:\\Windows\\x",
                           "C:x", "..", "sub/.."};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        Scratch s;
        const QString zipPath = s.root() + "/hostile.zip";
        // The good entry comes first, so extracting entry by entry would already have written it
        // when the bad name turned up.
        makeZip(zipPath, {{"good.txt", "good"}, {name, "evil"}});
        // Taken after the archive is made, so that the zip itself belongs to both listings.
        const QStringList before = allFiles(s.root());
        ZipError err;
        EXPECT_FALSE(extractFlat(zipPath, s.target(), {}, &err));
        EXPECT_EQ(err.kind, ZipErrorKind::Unsafe) << err.text().toStdString();
        // The error gives the name as stored, before any separators are changed or folders
        // removed.
        EXPECT_EQ(err.entry, QString::fromLatin1(name));
        EXPECT_EQ(allFiles(s.root()), before);
        // This path lies outside the scratch folder, where the listing above cannot see it.
        EXPECT_FALSE(QFile::exists("/tmp/pennant-abs-x"));
    }
}

TEST(Zip, EntryBaseNames)
{
    // A leading "./" is dropped, but a ".." component is refused, not reduced to the base name.
    // "..a.txt" is an ordinary name that merely begins with two dots, and "dir/" has no base name
    // left.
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
        // A refusal must come with a reason that can be shown.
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
    // Zip headers store numbers with the low byte first: 0x80000000 is written as 00 00 00 80.
    auto put32 = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = char((size >> (8 * i)) & 0xff);
    };
    int patched = 0;
    // Looks for header signatures at every offset. In the zip format the uncompressed size lies 22
    // bytes into a local header and 24 bytes into a central directory header.
    for (qsizetype i = 0; i + 4 <= b.size(); ++i) {
        if (b.mid(i, 4) == QByteArray("PK\x03\x04", 4)) {
            put32(i + 22);
            ++patched;
        } else if (b.mid(i, 4) == QByteArray("PK\x01\x02", 4)) {
            put32(i + 24);
            ++patched;
        }
    }
    // An archive with one entry has one header of each kind. Any other count means that the data
    // happened to contain a signature, or that the archive is not the expected one.
    ASSERT_EQ(patched, 2);
    // readAll() left the position at the end. The length has not changed, so writing from the
    // start overwrites the file exactly.
    f.seek(0);
    f.write(b);
}

} // namespace

TEST(Zip, ForgedSizeClaimFailsCleanly)
{
    // Two claims are far above the real 5000 bytes, the first being one more than a signed 32-bit
    // number can hold, and the last is below it. Too much and too little data must both be
    // noticed.
    for (quint32 claim : {0x80000000u, 0xFFFFFFF0u, 3u}) {
        SCOPED_TRACE(claim);
        Scratch s;
        const QString zipPath = s.root() + "/big.zip";
        makeZip(zipPath, {{"old.txt", noise(5000)}});
        forgeSize(zipPath, claim);
        const QStringList before = allFiles(s.root());
        ZipError err;
        EXPECT_FALSE(extractFlat(zipPath, s.target(), {}, &err));
        // Which kind of error appears is left open; that there is one, with a message, is what
        // counts.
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
    // The first entry is intact and only the second is damaged, so the failure comes when good
    // data has already been unpacked. first.txt must not stay behind.
    makeZip(zipPath, {{"first.txt", "first"}, {"old.txt", noise(20000)}});
    damageLastEntry(zipPath);
    const QStringList before = allFiles(s.root());
    ZipReader r;
    ZipError err;
    // Opening succeeds because the headers are untouched; the damage shows only when test() reads
    // the data.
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
    // One reader serves both failing calls, so a failed open must leave it usable for the next.
    EXPECT_FALSE(r.open(s.root() + "/none.zip", &err));
    EXPECT_EQ(err.kind, ZipErrorKind::OpenFile);
    EXPECT_TRUE(err.message.contains("none.zip"));

    writeFile(s.root() + "/text.zip", "this is not an archive");
    EXPECT_FALSE(r.open(s.root() + "/text.zip", &err));
    // The file can be opened but is no archive, which is reported differently from the missing
    // file above.
    EXPECT_EQ(err.kind, ZipErrorKind::Library);
    EXPECT_TRUE(err.message.contains("text.zip"));

    makeZip(s.root() + "/ok.zip", {{"a.txt", "a"}});
    // The target folder has to exist already: extraction fails and creates no part of the path.
    EXPECT_FALSE(extractFlat(s.root() + "/ok.zip", s.root() + "/no/such/folder", {}, &err));
    EXPECT_EQ(err.kind, ZipErrorKind::CreateFile);
    EXPECT_FALSE(QDir(s.root() + "/no").exists());
}

TEST(Zip, LinkEntriesAreRefused)
{
    Scratch s;
    const QString zipPath = s.root() + "/link.zip";
    const QString python = QFile::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // Python's zipfile can store any Unix mode. The value 3 marks the entry as made on Unix, and
    // the upper 16 bits of external_attr hold the mode: 0120000 for a symbolic link plus 0777.
    // With -c, the archive path arrives as sys.argv[1].
    const int rc = QProcess::execute(python, {"-c",
                                              "import sys, zipfile\n"
                                              "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                              "i = zipfile.ZipInfo('passwd')\n"
                                              "i.create_system = 3\n"
                                              "i.external_attr = 0o120777 << 16\n"
                                              "z.writestr(i, '/etc/passwd')\n"
                                              "z.close()\n",
                                              zipPath});
    // QProcess::execute gives a negative value when the program cannot start or crashes, so a
    // system without Python stops here.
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
    // Never named to the transaction, so it must come through commit and rollback unchanged.
    writeFile(t + "/keep.txt", "keep");
    writeFile(t + "/gone.txt", "gone");
    InstallTransaction tx;
    QString why;
    // stage() returns the path to write the new content to; the installed file keeps its old
    // content until commit.
    writeFile(tx.stage(t + "/old.txt", &why), "new old");
    writeFile(tx.stage(t + "/added.txt", &why), "added");
    tx.stageRemoval(t + "/gone.txt");
    ASSERT_TRUE(tx.commit(&why)) << why.toStdString();
    EXPECT_EQ(readFile(t + "/old.txt"), "new old");
    EXPECT_EQ(readFile(t + "/added.txt"), "added");
    EXPECT_FALSE(QFile::exists(t + "/gone.txt"));
    // Replacing, adding and removing count as one each.
    EXPECT_EQ(tx.committedCount(), 3);

    ASSERT_TRUE(tx.rollback());
    // The added file is gone and the removed one is back. The listing includes hidden files, so a
    // leftover backup would show up too.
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
        // After this the destructor has nothing left to undo, which the first block relies on when
        // it ends.
        tx.finish();
    }
    EXPECT_EQ(allFiles(t), QStringList({"old.txt"}));
    EXPECT_EQ(readFile(t + "/old.txt"), "first");
    {
        InstallTransaction tx;
        QString why;
        writeFile(tx.stage(t + "/old.txt", &why), "second");
        writeFile(tx.stage(t + "/never.txt", &why), "staged only");
        // Both files staged so far are now installed, never.txt included, so leaving the block has
        // to undo a replacement and an addition.
        ASSERT_TRUE(tx.commit(&why));
        // Staged after the commit, so it was never installed; its staged copy must disappear as
        // well.
        writeFile(tx.stage(t + "/later.txt", &why), "staged, not committed");
    } // neither finished nor rolled back: undone
    EXPECT_EQ(allFiles(t), QStringList({"old.txt"}));
    EXPECT_EQ(readFile(t + "/old.txt"), "first");
}

TEST(InstallTransaction, AFailedCommitUndoesItself)
{
    Scratch s;
    const QString t = s.target();
    // A directory of that name cannot be replaced by a file, which makes the commit fail.
    QDir().mkpath(t + "/folder.txt"); // a folder where a file should go
    InstallTransaction tx;
    QString why;
    writeFile(tx.stage(t + "/old.txt", &why), "new");
    writeFile(tx.stage(t + "/folder.txt", &why), "file");
    EXPECT_FALSE(tx.commit(&why));
    EXPECT_TRUE(why.contains("folder.txt"));
    EXPECT_EQ(readFile(t + "/old.txt"), "old");
    // The listing contains files only, so the directory folder.txt does not appear in it.
    EXPECT_EQ(allFiles(t), QStringList({"old.txt"}));
    // Nothing counts as committed once the failed commit has been undone.
    EXPECT_EQ(tx.committedCount(), 0);
}

namespace {

// The permission bits of a file, as the system keeps them.
unsigned modeOf(const QString &path)
{
    struct stat st;
    // The mask limits a real result to 07777, so 0xffff for a failed stat can never equal an
    // expected mode.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0xffffu;
}

QFileDevice::Permissions permissionsOf(unsigned mode)
{
    // Starts empty and collects one flag per set bit: 0640 gives ReadOwner, WriteOwner and
    // ReadGroup.
    QFileDevice::Permissions p;
    const std::pair<unsigned, QFileDevice::Permission> bits[] = {
        {0400, QFileDevice::ReadOwner}, {0200, QFileDevice::WriteOwner}, {0100, QFileDevice::ExeOwner},
        {0040, QFileDevice::ReadGroup}, {0020, QFileDevice::WriteGroup}, {0010, QFileDevice::ExeGroup},
        {0004, QFileDevice::ReadOther}, {0002, QFileDevice::WriteOther}, {0001, QFileDevice::ExeOther}};
    for (const auto &[bit, permission] : bits)
        if (mode & bit)
            p |= permission;
    return p;
}

} // namespace

TEST(Zip, InstalledFilesAreNeverWritableByGroupOrOthers)
{
    // The expected mode is the stored one without the write bits for group and others (0022) and
    // with write for the owner (0200) added. So 0777 becomes 0755, and 0444 becomes 0644.
    struct Case
    {
        unsigned stored;
        unsigned installed;
    } cases[] = {{0777, 0755}, {0666, 0644}, {0775, 0755}, {0755, 0755}, {0640, 0640}, {0600, 0600}, {0444, 0644}};
    Scratch s;
    const QString zipPath = s.root() + "/modes.zip";
    {
        ZipWriter w;
        ZipError err;
        ASSERT_TRUE(w.create(zipPath, &err));
        // The entry is named after its mode in octal, such as 777, which lets the check below find
        // the file for each case.
        for (const Case &c : cases)
            ASSERT_TRUE(w.addData(QString::number(c.stored, 8), "x", &err, permissionsOf(c.stored)));
        ASSERT_TRUE(w.commit(&err)) << err.text().toStdString();
    }
    // a file without stored permissions takes those of the file it replaces, less the same bits
    makeZip(s.root() + "/plain.zip", {{"old.txt", "new"}});
    ::chmod(QFile::encodeName(s.target() + "/old.txt").constData(), 0666);

    ZipError err;
    ASSERT_TRUE(extractFlat(zipPath, s.target(), {}, &err)) << err.text().toStdString();
    ASSERT_TRUE(extractFlat(s.root() + "/plain.zip", s.target(), {}, &err)) << err.text().toStdString();
    for (const Case &c : cases)
        EXPECT_EQ(modeOf(s.target() + "/" + QString::number(c.stored, 8)), c.installed) << std::oct << c.stored;
    // The replaced file had 0666; without 0022 that leaves 0644.
    EXPECT_EQ(modeOf(s.target() + "/old.txt"), 0644u);
}

// Entries go in flat by their base name: two that would land on one name are refused before anything
// is written (without regard to case, as the folder may not tell cases apart).
TEST(Zip, EntriesWhoseBaseNamesCollideAreRefused)
{
    // In the last case the stored names differ: the collision arises only because setup0001.sll is
    // to be installed as config.sll, the name of the second entry.
    struct Case
    {
        const char *name;
        QList<QPair<QString, QByteArray>> entries;
        QString firstEntryName;
        QString refused; // the entry named in the error
    } cases[] = {
        {"same name in two folders", {{"a/lib.so", "1"}, {"b/lib.so", "2"}}, {}, "b/lib.so"},
        {"names that differ in case", {{"Lib.so", "1"}, {"x.txt", "x"}, {"lib.SO", "2"}}, {}, "lib.SO"},
        {"the first entry's install name", {{"setup0001.sll", "1"}, {"config.sll", "2"}}, "config.sll", "config.sll"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        const QString zipPath = s.root() + "/twice.zip";
        makeZip(zipPath, c.entries);
        const QStringList before = allFiles(s.root());
        ExtractOptions opt;
        opt.firstEntryName = c.firstEntryName;
        ZipError err;
        EXPECT_FALSE(extractFlat(zipPath, s.target(), opt, &err));
        EXPECT_EQ(err.kind, ZipErrorKind::Unsafe) << err.text().toStdString();
        // The error names the later entry of the pair, the one that found its name taken.
        EXPECT_EQ(err.entry, c.refused);
        EXPECT_EQ(allFiles(s.root()), before);
        EXPECT_EQ(readFile(s.target() + "/old.txt"), "old");
    }
    // The same name in two separate archives is no collision: the later one wins.
    Scratch s;
    makeZip(s.root() + "/1.zip", {{"a/lib.so", "1"}});
    makeZip(s.root() + "/2.zip", {{"b/lib.so", "2"}});
    ZipReader one, two;
    ZipError err;
    ASSERT_TRUE(one.open(s.root() + "/1.zip", &err) && two.open(s.root() + "/2.zip", &err));
    // One transaction takes both archives, so they are installed or undone together.
    InstallTransaction tx(s.target());
    // stageFlat only prepares the files; nothing is installed until the commit below.
    ASSERT_TRUE(stageFlat(one, s.target(), tx, {}, &err)) << err.text().toStdString();
    ASSERT_TRUE(stageFlat(two, s.target(), tx, {}, &err)) << err.text().toStdString();
    QString why;
    ASSERT_TRUE(tx.commit(&why)) << why.toStdString();
    tx.finish();
    EXPECT_EQ(readFile(s.target() + "/lib.so"), "2");
    EXPECT_EQ(allFiles(s.target()), QStringList({"lib.so", "old.txt"}));
}

// A journaled install whose process ends without a word (as when it is killed): the next recovery
// leaves the old set when the commit had not happened, the new set when it had, and nothing else.
TEST(InstallRecovery, AnInstallThatDiesIsFinishedOrUndoneWhole)
{
    enum class DiesAt { WhileStaging, AfterStagingAll, AfterTheCommit };
    struct Case
    {
        const char *name;
        DiesAt diesAt;
        RecoveryOutcome outcome;
    } cases[] = {
        {"while staging", DiesAt::WhileStaging, RecoveryOutcome::Undone},
        {"with everything staged", DiesAt::AfterStagingAll, RecoveryOutcome::Undone},
        {"after the commit", DiesAt::AfterTheCommit, RecoveryOutcome::Completed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scratch s;
        const QString t = s.target();
        writeFile(t + "/lib.so", "old library");
        writeFile(t + "/gone.txt", "to be removed");
        const QStringList oldSet = allFiles(t);
        // The install runs in a child process so that it can end abruptly while the test lives on.
        // The child must leave through _exit: a normal return would run destructors, which would
        // roll back the transaction and delete the shared scratch folder.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Giving the transaction a folder makes it keep a journal there, which recovery needs
            // after the process is gone.
            InstallTransaction tx(t);
            QString why;
            writeFile(tx.stage(t + "/lib.so", &why), "new library");
            if (c.diesAt == DiesAt::WhileStaging)
                ::_exit(0); // nothing runs after this: no destructor, no clean-up
            writeFile(tx.stage(t + "/added.txt", &why), "added");
            writeFile(tx.stage(t + "/old.txt", &why), "new");
            tx.stageRemoval(t + "/gone.txt");
            if (c.diesAt == DiesAt::AfterStagingAll)
                ::_exit(0);
            ::_exit(tx.commit(&why) ? 0 : 1);
        }
        int status = 0;
        // Recovery may start only after the child has ended; while it runs, the folder would count
        // as busy.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child exits with 1 when its commit fails, so a broken set-up is not mistaken for a
        // recovery result.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // The process is gone: the work it left is still there, every installed file present.
        EXPECT_NE(allFiles(t), oldSet);
        EXPECT_TRUE(QFile::exists(t + "/lib.so"));

        QString error;
        EXPECT_EQ(RecoverInterruptedInstall(t, &error), c.outcome) << error.toStdString();
        // Once the commit has happened, recovery finishes the work finish() would have done:
        // gone.txt stays removed and no backups remain.
        if (c.outcome == RecoveryOutcome::Completed) {
            EXPECT_EQ(allFiles(t), QStringList({"added.txt", "lib.so", "old.txt"}));
            EXPECT_EQ(readFile(t + "/lib.so"), "new library");
            EXPECT_EQ(readFile(t + "/old.txt"), "new");
            EXPECT_EQ(readFile(t + "/added.txt"), "added");
        } else {
            EXPECT_EQ(allFiles(t), oldSet);
            EXPECT_EQ(readFile(t + "/lib.so"), "old library");
            EXPECT_EQ(readFile(t + "/old.txt"), "old");
            EXPECT_EQ(readFile(t + "/gone.txt"), "to be removed");
        }
        // The first recovery must also clear its journal, or a second one would act on the folder
        // again.
        EXPECT_EQ(RecoverInterruptedInstall(t), RecoveryOutcome::Nothing);
    }
}

TEST(InstallRecovery, OneInstallAtATimeAndADamagedJournalTouchesNothing)
{
    Scratch s;
    const QString t = s.target();
    EXPECT_EQ(RecoverInterruptedInstall(t), RecoveryOutcome::Nothing);
    {
        // Kept in a block so that the transaction has ended before the folder is listed.
        InstallTransaction running(t);
        QString why;
        writeFile(running.stage(t + "/old.txt", &why), "new");
        // while it runs, neither a recovery nor a second install may touch the folder
        QString error;
        EXPECT_EQ(RecoverInterruptedInstall(t, &error), RecoveryOutcome::Busy);
        EXPECT_TRUE(error.contains("Another installation")) << error.toStdString();
        InstallTransaction second(t);
        // The constructor reports nothing; a refused install shows up here as an empty path with a
        // reason.
        EXPECT_TRUE(second.stage(t + "/other.txt", &why).isEmpty());
        EXPECT_TRUE(why.contains("Another installation")) << why.toStdString();
        // a journaled install takes files of its own folder only
        EXPECT_TRUE(running.stage(s.root() + "/elsewhere.txt", &why).isEmpty());
        // The two refusals above must not disturb the running install, which still commits.
        ASSERT_TRUE(running.commit(&why)) << why.toStdString();
        running.finish();
    }
    // The hidden journal and lock files would be listed as well, so both must be gone.
    EXPECT_EQ(allFiles(t), QStringList({"old.txt"}));
    EXPECT_EQ(readFile(t + "/old.txt"), "new");

    writeFile(t + "/.install-journal", "{ not a journal");
    QString error;
    // An unreadable journal does not say what to undo, so recovery reports failure and leaves the
    // files alone.
    EXPECT_EQ(RecoverInterruptedInstall(t, &error), RecoveryOutcome::Failed);
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();
    EXPECT_EQ(readFile(t + "/old.txt"), "new");
    // A new install is held back too while the damaged journal lies in the folder.
    InstallTransaction blocked(t);
    QString why;
    EXPECT_TRUE(blocked.stage(t + "/old.txt", &why).isEmpty());
    EXPECT_EQ(readFile(t + "/old.txt"), "new");
    // a journal naming files outside its folder is refused the same way
    writeFile(t + "/.install-journal", R"({"tag":"abc","entries":[{"name":"../escape","hadOld":false}]})");
    EXPECT_EQ(RecoverInterruptedInstall(t, &error), RecoveryOutcome::Failed);
    EXPECT_TRUE(error.contains("outside")) << error.toStdString();
}

// A process killed just as it took the folder's lock leaves an empty lock file: it blocks nothing.
TEST(InstallRecovery, ALockLeftEmptyByAKilledProcessIsTakenOver)
{
    Scratch s;
    const QString t = s.target();
    writeFile(t + "/.install-journal.lock", "");
    // There is no journal and hence nothing to recover, but the call also removes the stale lock,
    // as the listing shows.
    EXPECT_EQ(RecoverInterruptedInstall(t), RecoveryOutcome::Nothing);
    EXPECT_EQ(allFiles(t), QStringList({"old.txt"}));

    // Killed while it wrote its first journal: the half-written journal goes,
    // a file that only looks like one stays.
    writeFile(t + "/.install-journal.lock", "");
    // Of the two names that begin like a journal, only this one is taken for an unfinished journal
    // and deleted.
    writeFile(t + "/.install-journal.Ab12Cd", "[half");
    writeFile(t + "/.install-journal.notes", "kept");
    EXPECT_EQ(RecoverInterruptedInstall(t), RecoveryOutcome::Nothing);
    EXPECT_EQ(allFiles(t), QStringList({".install-journal.notes", "old.txt"}));
    QFile::remove(t + "/.install-journal.notes");

    // This time an install, not a recovery, meets the empty lock and has to take it over.
    writeFile(t + "/.install-journal.lock", "");
    InstallTransaction tx(t);
    QString why;
    writeFile(tx.stage(t + "/old.txt", &why), "new");
    ASSERT_TRUE(tx.commit(&why)) << why.toStdString();
    tx.finish();
    EXPECT_EQ(allFiles(t), QStringList({"old.txt"}));
    EXPECT_EQ(readFile(t + "/old.txt"), "new");
}
