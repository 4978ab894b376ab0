#include "maintenance/ZipBackup.h"

#include "platform/archive/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

namespace pennant {

namespace {
const QString WrongContents =
    QStringLiteral("The zip file must contain a single backup file with the gbk or fbk extension.");

std::filesystem::path nativePath(const QString &path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}
} // namespace

QString ExtractToNewFile(const archive::ZipReader &zip, int index, const QString &folder, const QString &name,
                         QString *error, const std::function<void(int percent)> &progress)
{
    const QFileInfo nameInfo(name);
    const QString suffix = nameInfo.suffix();
    const QString stem = suffix.isEmpty() ? nameInfo.fileName() : nameInfo.completeBaseName();
    QTemporaryFile out(QDir(folder).filePath(stem + QStringLiteral(".XXXXXX")
                                             + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix)));
    if (!out.open()) {
        if (error)
            *error = QStringLiteral("The backup could not be written in %1: %2")
                         .arg(QDir::toNativeSeparators(folder), out.errorString());
        return {};
    }
    const qint64 size = index >= 0 && index < zip.entries().size() ? zip.entries().at(index).size : 0;
    archive::ZipError zipError;
    const bool ok = zip.extract(index, out, &zipError, [&](qint64 done) {
        if (progress && size > 0)
            progress(int(done * 100 / size));
    });
    if (!ok || !out.flush()) {
        if (error)
            *error = ok ? QStringLiteral("The backup %1 could not be written: %2")
                              .arg(QDir::toNativeSeparators(out.fileName()), out.errorString())
                        : QStringLiteral("The backup could not be read from %1: %2")
                              .arg(QDir::toNativeSeparators(zip.path()), zipError.text());
        return {}; // the temporary file goes with `out`
    }
    // Readable by the database server, which may run as another user.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                       | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    out.setAutoRemove(false);
    out.close();
    return out.fileName();
}

ZipBackupResult ExtractSingleBackup(const QString &zipFile, const QString &targetFolder)
{
    archive::ZipReader zip;
    archive::ZipError error;
    if (!zip.open(zipFile, &error))
        return {{}, QStringLiteral("The zip file %1 could not be opened: %2")
                        .arg(QDir::toNativeSeparators(zipFile), error.text())};
    if (zip.entries().size() != 1)
        return {{}, WrongContents};
    const archive::ZipEntry &entry = zip.entries().first();
    const QString suffix = QFileInfo(entry.baseName).suffix().toLower();
    if (entry.isDirectory || entry.isSymLink || entry.baseName.isEmpty() ||
        (suffix != QLatin1String("gbk") && suffix != QLatin1String("fbk")))
        return {{}, WrongContents};

    // Extracted whole under a new name in the target folder, then given the
    // entry's own name when that is free. A second link is made rather than a
    // rename: it fails when a file of that name appeared meanwhile, and never
    // replaces it.
    const QString folder = targetFolder.isEmpty() ? QFileInfo(zipFile).absolutePath() : targetFolder;
    QString why;
    const QString fresh = ExtractToNewFile(zip, entry.index, folder, entry.baseName, &why);
    if (fresh.isEmpty())
        return {{}, why};
    const QString target = QDir(folder).filePath(entry.baseName);
    std::error_code ec;
    std::filesystem::create_hard_link(nativePath(fresh), nativePath(target), ec);
    if (ec)
        return {fresh, {}}; // the name is taken (or the folder keeps no second links)
    QFile::remove(fresh);
    return {target, {}};
}

} // namespace pennant
