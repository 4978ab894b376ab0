/*
 * Reads, writes and unpacks zip archives on top of libzip. Opening an archive builds a list of
 * entries with sizes, permissions and checked names; extraction then streams an entry through a
 * size check into a QIODevice, which may be a file, a memory buffer or a device that drops the
 * bytes. The writer gathers sources, and libzip does not read them until commit() closes the
 * archive. Unpacking into a folder goes over the entry list twice, first to refuse a bad archive
 * and then to write staged files, which an InstallTransaction moves into place.
 */
#include "platform/archive/Zip.h"

#include "platform/archive/InstallTransaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QStorageInfo>

#include <limits>
#include <list>
#include <zip.h>

namespace pennant::archive {

namespace {

// File type bits of a Unix mode. They have to be compared after masking, not tested bit by bit: a
// link with mode 0120777 gives 0120000 under the mask, which shares a bit with 0100000 for a
// regular file.
constexpr quint32 kUnixTypeMask = 0170000;
constexpr quint32 kUnixDirectory = 0040000;
constexpr quint32 kUnixRegular = 0100000;
constexpr quint32 kUnixSymLink = 0120000;

// `error` may be null, in which case the failure shows only in the caller's return value. Kind,
// entry and message are replaced together, so nothing of an earlier error stays behind.
void setError(ZipError *error, ZipErrorKind kind, const QString &entry, const QString &message)
{
    if (error)
        *error = ZipError{kind, entry, message};
}

// Turns a bare libzip code into text, for calls that leave no archive or file handle to ask. The
// text belongs to `ze`, so it is copied into a QString before zip_error_fini() releases it.
QString libzipText(int code)
{
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    return text;
}

// Sets Qt's Owner and User flags together, since a Unix mode has one set of bits for both. Mode
// 0640 becomes read and write for owner and user plus read for the group.
QFileDevice::Permissions permissionsFromMode(quint32 mode)
{
    QFileDevice::Permissions p;
    if (mode & 0400) p |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
    if (mode & 0200) p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    if (mode & 0100) p |= QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (mode & 0040) p |= QFileDevice::ReadGroup;
    if (mode & 0020) p |= QFileDevice::WriteGroup;
    if (mode & 0010) p |= QFileDevice::ExeGroup;
    if (mode & 0004) p |= QFileDevice::ReadOther;
    if (mode & 0002) p |= QFileDevice::WriteOther;
    if (mode & 0001) p |= QFileDevice::ExeOther;
    return p;
}

// Reverse of permissionsFromMode(). Either the Owner or the User flag is enough to set an owner
// bit, so a caller that passes just ReadOwner and WriteOwner still gets 0600.
quint32 modeFromPermissions(QFileDevice::Permissions p)
{
    quint32 mode = 0;
    if (p & (QFileDevice::ReadOwner | QFileDevice::ReadUser)) mode |= 0400;
    if (p & (QFileDevice::WriteOwner | QFileDevice::WriteUser)) mode |= 0200;
    if (p & (QFileDevice::ExeOwner | QFileDevice::ExeUser)) mode |= 0100;
    if (p & QFileDevice::ReadGroup) mode |= 0040;
    if (p & QFileDevice::WriteGroup) mode |= 0020;
    if (p & QFileDevice::ExeGroup) mode |= 0010;
    if (p & QFileDevice::ReadOther) mode |= 0004;
    if (p & QFileDevice::WriteOther) mode |= 0002;
    if (p & QFileDevice::ExeOther) mode |= 0001;
    return mode;
}

// Swallows what is written: used to read entries through without keeping them.
class DiscardDevice : public QIODevice
{
public:
    // QIODevice::write() fails on a device that is not open, so the device opens itself and can be
    // handed to extract() at once.
    DiscardDevice() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Claims the full length as written, because extract() treats a smaller count as a failed
    // write.
    qint64 writeData(const char *, qint64 len) override { return len; }
};

} // namespace

QString ZipError::text() const
{
    return entry.isEmpty() ? message : entry + QLatin1String(": ") + message;
}

// Works on the name as text and never looks at the disk. Both output pointers may be null, and
// `baseName` is left untouched when the name is refused. For example "docs\img/logo.png" gives
// "logo.png".
bool entryBaseName(const QString &storedName, QString *baseName, QString *why)
{
    auto refuse = [&](const QString &reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (storedName.isEmpty())
        return refuse(QStringLiteral("the entry has no name"));
    for (QChar c : storedName)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return refuse(QStringLiteral("the name holds a control character"));
    // Backslashes are turned into slashes before the path checks, so that "\dir\x" counts as
    // absolute and "..\x" splits into "..", "x". The checks below look for "/" alone and would
    // miss both without this.
    QString name = storedName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return refuse(QStringLiteral("the name is an absolute path"));
    // A drive is refused even with no slash behind it: "C:x" is relative to the current folder of
    // that drive on Windows.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return refuse(QStringLiteral("the name starts with a drive"));
    const QStringList parts = name.split(QLatin1Char('/'));
    // Whole components are compared, so "a..b" passes while "a/../b" is refused, although its last
    // part alone would be harmless.
    for (const QString &part : parts)
        if (part == QLatin1String(".."))
            return refuse(QStringLiteral("the name leads out of the folder"));
    // split() returns at least one part, so last() is valid here. A name such as "docs/" ends in
    // an empty part and is refused as a folder.
    const QString last = parts.last();
    if (last.isEmpty() || last == QLatin1String("."))
        return refuse(QStringLiteral("the name is a folder"));
    if (baseName)
        *baseName = last;
    return true;
}

// ---------------------------------------------------------------------------------------------
// ZipReader

struct ZipReader::Handle
{
    // Owns the libzip archive. zip_discard() closes it without writing anything back.
    zip_t *za = nullptr;
    ~Handle()
    {
        if (za)
            zip_discard(za);
    }
};

// Defined here and not in the header because unique_ptr needs the complete Handle type to delete
// it.
ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

// The entry list is emptied along with the handle, so indexes from the previous archive are out of
// range afterwards. Calling it on a closed reader does nothing.
void ZipReader::close()
{
    m_zip.reset();
    m_entries.clear();
    m_path.clear();
}

bool ZipReader::isOpen() const
{
    return m_zip != nullptr;
}

// Closes what was open first, so a failed call leaves the reader closed and not on the old
// archive. ZIP_CHECKCONS makes libzip run stricter consistency checks and reject archives that
// fail them.
bool ZipReader::open(const QString &path, ZipError *error)
{
    close();
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        // Separates a file that cannot be reached or read from one whose contents libzip rejects,
        // so that callers can tell the two apart by the error kind.
        const bool cannotOpen = code == ZIP_ER_OPEN || code == ZIP_ER_NOENT || code == ZIP_ER_READ;
        setError(error, cannotOpen ? ZipErrorKind::OpenFile : ZipErrorKind::Library, QString(),
                 QStringLiteral("Cannot open %1: %2").arg(QDir::toNativeSeparators(path), libzipText(code)));
        return false;
    }
    // Stored before the entries are read, so that close() in the loop below also releases the
    // archive.
    m_zip = std::make_unique<Handle>();
    m_zip->za = za;
    m_path = path;

    // Each pass appends one entry or gives up, so an entry's position in m_entries equals its
    // libzip index. extract() and read() rely on this when they use one index for both.
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) != 0) {
            setError(error, ZipErrorKind::Library, QString(),
                     QStringLiteral("Cannot read the contents of %1: %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromUtf8(zip_strerror(za))));
            close();
            return false;
        }
        ZipEntry e;
        e.index = int(i);
        // With ZIP_FL_ENC_GUESS libzip returns the name as UTF-8, converting it from a guessed
        // encoding where needed. A null result becomes an empty name, which entryBaseName()
        // refuses.
        const char *name = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        e.name = name ? QString::fromUtf8(name) : QString();
        // libzip marks the fields it could fill in `valid`. A missing size becomes 0, and
        // extract() then fails as soon as the entry yields any data.
        e.size = (st.valid & ZIP_STAT_SIZE) ? qint64(st.size) : 0;
        e.compressedSize = (st.valid & ZIP_STAT_COMP_SIZE) ? qint64(st.comp_size) : 0;
        e.crc = (st.valid & ZIP_STAT_CRC) ? st.crc : 0;
        if (st.valid & ZIP_STAT_MTIME)
            e.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        e.isDirectory = e.name.endsWith(QLatin1Char('/')) || e.name.endsWith(QLatin1Char('\\'));
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, zip_uint64_t(i), 0, &opsys, &attributes) == 0
            && opsys == ZIP_OPSYS_UNIX) {
            // Archives made on Unix hold the mode in the upper 16 bits of the external attributes.
            // The system is checked first because others give these bits no such meaning.
            const quint32 mode = attributes >> 16;
            const quint32 type = mode & kUnixTypeMask;
            if (type == kUnixDirectory)
                e.isDirectory = true;
            else if (type == kUnixSymLink)
                e.isSymLink = true;
            // A mode without permission bits leaves `permissions` unset, which lets stageFlat()
            // fall back to the replaced file's permissions. The mask drops set-user-id and similar
            // bits.
            if (mode & 0777)
                e.permissions = permissionsFromMode(mode & 0777);
        }
        // A refused name does not fail the open: baseName just stays empty. The archive can still
        // be listed and tested, while stageFlat() checks the name again and refuses it.
        if (!e.isDirectory) {
            QString base;
            if (entryBaseName(e.name, &base, nullptr))
                e.baseName = base;
        }
        m_entries.append(e);
    }
    return true;
}

// Skips nothing but folders, so the result can be a link or an entry whose name was refused.
int ZipReader::firstFileIndex() const
{
    for (const ZipEntry &e : m_entries)
        if (!e.isDirectory)
            return e.index;
    return -1;
}

// The first match in archive order wins when several entries share a base name. Entries with an
// empty baseName are skipped, so a search for an empty text finds nothing.
int ZipReader::findByBaseName(const QString &baseName) const
{
    for (const ZipEntry &e : m_entries)
        if (!e.isDirectory && !e.baseName.isEmpty() && e.baseName.compare(baseName, Qt::CaseInsensitive) == 0)
            return e.index;
    return -1;
}

// Copies the entry in blocks and checks the running total against the declared size. On failure
// `out` may already hold part of the data, which the caller has to throw away.
bool ZipReader::extract(int index, QIODevice &out, ZipError *error, const std::function<void(qint64)> &progress) const
{
    // The -1 that firstFileIndex() and findByBaseName() return when they find nothing ends up here
    // as an error.
    if (!m_zip || index < 0 || index >= m_entries.size()) {
        setError(error, ZipErrorKind::OpenFile, QString(), QStringLiteral("The archive is not open"));
        return false;
    }
    const ZipEntry &e = m_entries.at(index);
    zip_file_t *zf = zip_fopen_index(m_zip->za, zip_uint64_t(index), 0);
    if (!zf) {
        setError(error, ZipErrorKind::Library, e.name, QString::fromUtf8(zip_strerror(m_zip->za)));
        return false;
    }
    // Closes the entry on the early returns below.
    struct Closer
    {
        zip_file_t *zf;
        ~Closer()
        {
            if (zf)
                zip_fclose(zf);
        }
    } closer{zf};

    char buffer[64 * 1024];
    qint64 total = 0;
    for (;;) {
        // Reading has to go on until 0 is returned, because libzip compares the CRC when it
        // reaches the end of the data and reports a mismatch as a read error.
        const zip_int64_t n = zip_fread(zf, buffer, sizeof buffer);
        if (n < 0) {
            setError(error, ZipErrorKind::Library, e.name, QString::fromUtf8(zip_file_strerror(zf)));
            return false;
        }
        if (n == 0)
            break;
        total += n;
        // Checked before the write, so `out` never receives more than e.size bytes, however far
        // the data expands. If 100 bytes are declared and the first block brings 65536, nothing is
        // written.
        if (total > e.size) {
            setError(error, ZipErrorKind::Library, e.name,
                     QStringLiteral("the entry holds more data than the archive declares"));
            return false;
        }
        if (out.write(buffer, n) != n) {
            setError(error, ZipErrorKind::CreateFile, e.name, out.errorString());
            return false;
        }
        if (progress)
            progress(total);
    }
    if (total != e.size) {
        setError(error, ZipErrorKind::Library, e.name,
                 QStringLiteral("the entry holds %1 bytes where the archive declares %2").arg(total).arg(e.size));
        return false;
    }
    // The guard is disarmed before the explicit close, which is made here to get at its result.
    // Otherwise the entry would be closed twice.
    closer.zf = nullptr;
    if (const int rc = zip_fclose(zf); rc != 0) {
        setError(error, ZipErrorKind::Library, e.name, libzipText(rc));
        return false;
    }
    return true;
}

// An entry of exactly `limit` bytes is accepted. As extract() stops at the declared size, this
// check also bounds the memory used. A bad index passes through to extract(), which reports it,
// and `data` is written only on success.
bool ZipReader::read(int index, QByteArray *data, ZipError *error, qint64 limit) const
{
    if (index >= 0 && index < m_entries.size() && m_entries.at(index).size > limit) {
        setError(error, ZipErrorKind::Unsafe, m_entries.at(index).name,
                 QStringLiteral("the entry declares %1 bytes, more than the %2 allowed here")
                     .arg(m_entries.at(index).size)
                     .arg(limit));
        return false;
    }
    QByteArray bytes;
    struct Sink : QIODevice
    {
        QByteArray *target;
        explicit Sink(QByteArray *t) : target(t) { open(QIODevice::WriteOnly); }
        qint64 readData(char *, qint64) override { return -1; }
        qint64 writeData(const char *d, qint64 len) override
        {
            target->append(d, len);
            return len;
        }
    } sink(&bytes);
    if (!extract(index, sink, error))
        return false;
    if (data)
        *data = bytes;
    return true;
}

// Stops at the first damaged entry, so `error` names that one and later entries are not looked at.
bool ZipReader::test(ZipError *error) const
{
    for (const ZipEntry &e : m_entries) {
        if (e.isDirectory)
            continue;
        DiscardDevice sink;
        if (!extract(e.index, sink, error))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// ZipWriter

struct ZipWriter::Handle
{
    zip_t *za = nullptr;
    std::list<QByteArray> buffers; // libzip reads added data only when the archive is written
    // The body runs before the members are destroyed, so the archive is gone before the buffers
    // its sources point into.
    ~Handle()
    {
        if (za)
            zip_discard(za);
    }
};

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;

// Drops an archive that was begun and not committed. ZIP_TRUNCATE ignores the contents of an
// existing file, but that file stays as it is until zip_close() writes the new one.
bool ZipWriter::create(const QString &path, ZipError *error)
{
    discard();
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        setError(error, ZipErrorKind::CreateFile, QString(),
                 QStringLiteral("Cannot create %1: %2").arg(QDir::toNativeSeparators(path), libzipText(code)));
        return false;
    }
    m_zip = std::make_unique<Handle>();
    m_zip->za = za;
    m_path = path;
    return true;
}

// Adds `src` (taken over, also on failure) under `name`, with Unix permissions.
static bool addSource(zip_t *za, zip_source_t *src, const QString &name, QFileDevice::Permissions permissions, ZipError *error)
{
    // The callers pass the result of zip_source_buffer() or zip_source_file() unchecked; a null
    // source is reported here with the reason libzip left in the archive.
    if (!src) {
        setError(error, ZipErrorKind::OpenFile, name, QString::fromUtf8(zip_strerror(za)));
        return false;
    }
    // With ZIP_FL_OVERWRITE, adding a name a second time replaces the earlier entry. libzip takes
    // the source over only on success, hence the zip_source_free() below.
    const zip_int64_t idx = zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (idx < 0) {
        zip_source_free(src);
        setError(error, ZipErrorKind::Library, name, QString::fromUtf8(zip_strerror(za)));
        return false;
    }
    // Stores the mode where ZipReader::open() looks for it: permissions 0644 become 0100644
    // shifted up by 16 bits.
    zip_file_set_external_attributes(za, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX,
                                     (kUnixRegular | modeFromPermissions(permissions)) << 16);
    return true;
}

bool ZipWriter::addData(const QString &name, const QByteArray &data, ZipError *error,
                        std::optional<QFileDevice::Permissions> permissions)
{
    if (!m_zip) {
        setError(error, ZipErrorKind::CreateFile, name, QStringLiteral("no archive is being written"));
        return false;
    }
    // libzip keeps just a pointer to the data, so the array has to live until commit() or
    // discard(). A std::list does not move its elements when it grows. The final 0 tells libzip
    // not to free the buffer itself.
    const QByteArray &kept = m_zip->buffers.emplace_back(data);
    return addSource(m_zip->za, zip_source_buffer(m_zip->za, kept.constData(), zip_uint64_t(kept.size()), 0), name,
                     permissions.value_or(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther),
                     error);
}

// The permissions are taken now but the contents are read in commit(), so the source file has to
// stay in place and unchanged until then.
bool ZipWriter::addFile(const QString &name, const QString &sourcePath, ZipError *error)
{
    if (!m_zip) {
        setError(error, ZipErrorKind::CreateFile, name, QStringLiteral("no archive is being written"));
        return false;
    }
    const QFileInfo fi(sourcePath);
    if (!fi.isFile() || !fi.isReadable()) {
        setError(error, ZipErrorKind::OpenFile, name,
                 QStringLiteral("Cannot read %1").arg(QDir::toNativeSeparators(sourcePath)));
        return false;
    }
    return addSource(m_zip->za, zip_source_file(m_zip->za, QFile::encodeName(sourcePath).constData(), 0, -1), name,
                     fi.permissions(), error);
}

bool ZipWriter::commit(ZipError *error, const std::function<bool(int percent)> &progress)
{
    if (!m_zip) {
        setError(error, ZipErrorKind::CreateFile, QString(), QStringLiteral("no archive is being written"));
        return false;
    }
    // Lives on the stack although libzip holds its address. This works because the callbacks run
    // inside zip_close() and the archive is released on each path out of this method.
    struct Watch {
        const std::function<bool(int)> *report;
        int last = -1;
        bool cancelled = false;
    } watch{&progress};
    if (progress) {
        zip_register_progress_callback_with_state(
            m_zip->za, 0.01,
            [](zip_t *, double done, void *ud) {
                auto *w = static_cast<Watch *>(ud);
                // Rounds to the nearest percent: 0.126 gives 13. `last` starts at -1 so that 0 is
                // reported too, and no more reports are made once the caller has cancelled.
                const int percent = int(done * 100.0 + 0.5);
                if (percent != w->last && !w->cancelled) {
                    w->last = percent;
                    w->cancelled = !(*w->report)(percent);
                }
            },
            nullptr, &watch);
        // The progress callback cannot stop libzip, so it notes the wish in `cancelled` and this
        // one passes it on, which makes zip_close() fail.
        zip_register_cancel_callback_with_state(
            m_zip->za, [](zip_t *, void *ud) { return static_cast<Watch *>(ud)->cancelled ? 1 : 0; }, nullptr, &watch);
    }
    // A failed zip_close() leaves the archive open. That is why its error text can still be read,
    // and why discard() has to come after the message is built.
    if (zip_close(m_zip->za) != 0) {
        if (watch.cancelled) {
            setError(error, ZipErrorKind::CreateFile, QString(),
                     QStringLiteral("Writing %1 was cancelled").arg(QDir::toNativeSeparators(m_path)));
            discard();
            return false;
        }
        setError(error, ZipErrorKind::CreateFile, QString(),
                 QStringLiteral("Cannot write %1: %2")
                     .arg(QDir::toNativeSeparators(m_path), QString::fromUtf8(zip_strerror(m_zip->za))));
        discard();
        return false;
    }
    // zip_close() has freed the archive, so the pointer is cleared before the Handle's destructor
    // would discard it again.
    m_zip->za = nullptr;
    m_zip.reset();
    return true;
}

void ZipWriter::discard()
{
    m_zip.reset();
}

// ---------------------------------------------------------------------------------------------
// Extraction into a folder

bool stageFlat(const ZipReader &zip, const QString &folder, InstallTransaction &transaction,
               const ExtractOptions &options, ZipError *error)
{
    if (!zip.isOpen()) {
        setError(error, ZipErrorKind::OpenFile, QString(), QStringLiteral("The archive is not open"));
        return false;
    }
    const QFileInfo folderInfo(folder);
    if (!folderInfo.isDir()) {
        setError(error, ZipErrorKind::CreateFile, QString(),
                 QStringLiteral("The folder %1 does not exist").arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    const int first = zip.firstFileIndex();
    // The given name must equal its own base name: "bin/tool" yields "tool", differs and is
    // refused, while "tool" passes.
    if (!options.firstEntryName.isEmpty()) {
        QString base;
        if (!entryBaseName(options.firstEntryName, &base, nullptr) || base != options.firstEntryName) {
            setError(error, ZipErrorKind::Unsafe, QString(),
                     QStringLiteral("\"%1\" is not a plain file name").arg(options.firstEntryName));
            return false;
        }
    }

    // Everything that can be known before writing is checked before writing.
    qint64 declared = 0;
    QHash<QString, QString> namesTaken; // lower-case name in the folder -> the entry that takes it
    for (const ZipEntry &e : zip.entries()) {
        if (e.isDirectory)
            continue;
        if (e.isSymLink) {
            setError(error, ZipErrorKind::Unsafe, e.name, QStringLiteral("the entry is a link"));
            return false;
        }
        QString why;
        // open() kept no reason for a refused name, so the check is repeated to get one. It
        // applies to the first entry too, even when that is written under another name.
        if (!entryBaseName(e.name, nullptr, &why)) {
            setError(error, ZipErrorKind::Unsafe, e.name, why);
            return false;
        }
        // Entries go in by their base name: two that end in the same name (in any case, as the
        // folder may not tell cases apart) would overwrite one another.
        const QString name = (e.index == first && !options.firstEntryName.isEmpty()) ? options.firstEntryName : e.baseName;
        const auto taken = namesTaken.constFind(name.toLower());
        if (taken != namesTaken.constEnd()) {
            setError(error, ZipErrorKind::Unsafe, e.name,
                     QStringLiteral("the entry would be extracted as %1, like the entry %2").arg(name, *taken));
            return false;
        }
        namesTaken.insert(name.toLower(), e.name);
        // A declared size of 2^63 or more turns negative in qint64. The limit is tested by
        // subtraction because adding first could overflow.
        if (e.size < 0 || e.size > std::numeric_limits<qint64>::max() - declared) {
            setError(error, ZipErrorKind::Unsafe, e.name, QStringLiteral("the entry declares an impossible size"));
            return false;
        }
        declared += e.size;
    }
    const QStorageInfo storage(folderInfo.absoluteFilePath());
    // When the free space is unknown the check is skipped, and a full disk shows up as a write
    // error later.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && declared > storage.bytesAvailable()) {
        setError(error, ZipErrorKind::Unsafe, QString(),
                 QStringLiteral("the archive declares %1 bytes, but only %2 bytes are free in %3")
                     .arg(declared)
                     .arg(storage.bytesAvailable())
                     .arg(QDir::toNativeSeparators(folder)));
        return false;
    }

    const QString base = folderInfo.absoluteFilePath() + QLatin1Char('/');
    qint64 written = 0;
    int lastPercent = -1;
    auto report = [&](qint64 bytes) {
        if (!options.progress)
            return;
        // An archive that declares no bytes counts as 100 percent, which avoids a division by
        // zero. Repeated values are dropped, so small blocks do not flood the caller.
        const int percent = declared > 0 ? int((bytes * 100) / declared) : 100;
        if (percent != lastPercent) {
            lastPercent = percent;
            options.progress(percent);
        }
    };
    // Files the caller staged before this call lie below this count and survive when a failure
    // discards ours.
    const int stagedBefore = transaction.stagedCount();
    auto fail = [&](ZipErrorKind kind, const QString &entry, const QString &message) {
        transaction.discardStaged(stagedBefore);
        setError(error, kind, entry, message);
        return false;
    };

    for (const ZipEntry &e : zip.entries()) {
        if (e.isDirectory)
            continue;
        // Has to choose the name exactly as the first loop did, or the check for duplicate names
        // would not cover what is written here.
        const QString name = (e.index == first && !options.firstEntryName.isEmpty()) ? options.firstEntryName : e.baseName;
        const QString finalPath = base + name;
        QString why;
        const QString staged = transaction.stage(finalPath, &why);
        if (staged.isEmpty())
            return fail(ZipErrorKind::CreateFile, e.name, why);
        QFile out(staged);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return fail(ZipErrorKind::CreateFile, e.name, out.errorString());
        ZipError entryError;
        const qint64 before = written;
        // extract() counts from the start of each entry, so the bytes of earlier entries are
        // added. With entries of 100 and 300 bytes, 150 bytes into the second gives 250 of 400,
        // reported as 62.
        if (!zip.extract(e.index, out, &entryError, [&](qint64 n) { report(before + n); })) {
            out.close();
            transaction.discardStaged(stagedBefore);
            if (error)
                *error = entryError;
            return false;
        }
        written += e.size;
        // QFile buffers its writes, so a full disk may not show until the flush, after extract()
        // has already succeeded.
        if (!out.flush() || out.error() != QFileDevice::NoError)
            return fail(ZipErrorKind::CreateFile, e.name, out.errorString());
        out.close();

        // The new file keeps the permissions the archive gives it, else those of the file it replaces;
        // it is always writable by its owner and never by anyone else.
        QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
            | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        if (e.permissions)
            p = *e.permissions;
        else if (QFileInfo(finalPath).isFile())
            p = QFile::permissions(finalPath);
        // Archive permissions of 0444 become 0644, and 0775 becomes 0755. They are set on the
        // staged file, so the file already has them when commit() renames it into place.
        p |= QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
        p &= ~(QFileDevice::WriteGroup | QFileDevice::WriteOther);
        if (!QFile::setPermissions(staged, p))
            return fail(ZipErrorKind::CreateFile, e.name,
                        QStringLiteral("Cannot set the permissions of %1").arg(QDir::toNativeSeparators(staged)));
    }
    // Brings the progress to 100 when no block did so, as with an archive of empty files, for
    // which extract() makes no report.
    report(declared);
    return true;
}

// The returns before finish() destroy the transaction, which undoes whatever it had done.
bool extractFlat(const QString &archivePath, const QString &folder, const ExtractOptions &options, ZipError *error)
{
    ZipReader zip;
    if (!zip.open(archivePath, error))
        return false;
    InstallTransaction transaction(folder);
    if (!stageFlat(zip, folder, transaction, options, error))
        return false;
    QString why;
    if (!transaction.commit(&why)) {
        setError(error, ZipErrorKind::CreateFile, QString(), why);
        return false;
    }
    // Without this call the destructor would roll back the files that were just put in place.
    transaction.finish();
    return true;
}

} // namespace pennant::archive
