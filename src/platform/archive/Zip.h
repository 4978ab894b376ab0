#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace pennant::archive {

class InstallTransaction;

enum class ZipErrorKind {
    None,
    Library,    // the archive is damaged or not a zip archive (the zip library's own error)
    Unsafe,     // an entry is refused: a name that leaves the folder, a link, a size that cannot be right
    CreateFile, // a file could not be created or written
    OpenFile,   // a file could not be opened
};

struct ZipError
{
    ZipErrorKind kind = ZipErrorKind::None;
    QString entry;   // stored name of the entry concerned; empty when the whole archive is meant
    QString message; // what went wrong, in plain words

    explicit operator bool() const { return kind != ZipErrorKind::None; }
    // "message", or "entry: message" when an entry is named
    QString text() const;
};

struct ZipEntry
{
    int index = 0;
    QString name;     // the name stored in the archive, folders included
    QString baseName; // the name the entry is extracted under; empty for folder entries
    bool isDirectory = false;
    bool isSymLink = false;
    qint64 size = 0; // uncompressed size the archive declares
    qint64 compressedSize = 0;
    quint32 crc = 0;
    QDateTime modified;
    std::optional<QFileDevice::Permissions> permissions; // when the archive was made on a Unix system
};

// Checks a stored entry name and gives the name it is extracted under (its last component).
// Names that are absolute, carry a drive, or hold a ".." component are refused, as is a name whose
// last component is empty, "." or "..". Both "/" and "\" separate components.
bool entryBaseName(const QString &storedName, QString *baseName, QString *why);

// A zip archive opened for reading. Every read checks the sizes and the CRC the archive declares.
class ZipReader
{
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    bool open(const QString &path, ZipError *error);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }

    const QList<ZipEntry> &entries() const { return m_entries; }
    // The first entry that is a file (not a folder), or -1.
    int firstFileIndex() const;
    // The index of the file entry whose base name equals `baseName` (without regard to case), or -1.
    int findByBaseName(const QString &baseName) const;

    // Streams one entry into `out`. Fails when the data is damaged, when it is longer or shorter
    // than the entry declares, or when `out` cannot be written. `progress` receives the bytes
    // written so far.
    bool extract(int index, QIODevice &out, ZipError *error,
                 const std::function<void(qint64)> &progress = {}) const;
    // Reads a whole entry into memory; refuses entries that declare more than `limit` bytes.
    bool read(int index, QByteArray *data, ZipError *error, qint64 limit = 64 * 1024 * 1024) const;
    // Reads every entry to its end, checking sizes and CRCs, and writes nothing.
    bool test(ZipError *error) const;

private:
    struct Handle;
    std::unique_ptr<Handle> m_zip;
    QString m_path;
    QList<ZipEntry> m_entries;
};

// Writes a new zip archive. Nothing appears at the path until commit() succeeds; an existing
// archive there is then replaced whole.
class ZipWriter
{
public:
    ZipWriter();
    ~ZipWriter(); // discards an archive that was not committed
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    bool create(const QString &path, ZipError *error);
    // Adds an entry from memory or from a file. `name` may hold folders ("a/b.txt").
    bool addData(const QString &name, const QByteArray &data, ZipError *error,
                 std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    bool addFile(const QString &name, const QString &sourcePath, ZipError *error);
    // Writes the archive (the compression happens here). `progress`, when given, receives the
    // percent done; returning false from it cancels: nothing is written and the call fails.
    bool commit(ZipError *error, const std::function<bool(int percent)> &progress = {});
    void discard();

private:
    struct Handle;
    std::unique_ptr<Handle> m_zip;
    QString m_path;
};

struct ExtractOptions
{
    // When set, the archive's first file entry is written under this name instead of its own.
    QString firstEntryName;
    // Percent of the archive's declared bytes written so far.
    std::function<void(int percent)> progress;
};

// Stages every file entry of an open archive into `folder` under its base name (folders stored in
// the archive are ignored and none is created). Nothing replaces an existing file until the caller
// commits `transaction`; on failure the files staged by this call are discarded and nothing in the
// folder has changed. Refuses the archive before writing anything when an entry name is unsafe,
// an entry is a link, two entries would get the same name in the folder (compared without regard
// to case), or the declared sizes do not fit in the folder's free space. A file gets the
// permissions the archive gives it, but never write permission for its group or for others.
bool stageFlat(const ZipReader &zip, const QString &folder, InstallTransaction &transaction,
               const ExtractOptions &options, ZipError *error);

// Opens `archivePath` and extracts it into `folder` as stageFlat() does, replacing the files at
// once: either every entry is in place or the folder is as it was, also when the process dies
// half way (the folder's journal, see RecoverInterruptedInstall()).
bool extractFlat(const QString &archivePath, const QString &folder, const ExtractOptions &options,
                 ZipError *error);

} // namespace pennant::archive
