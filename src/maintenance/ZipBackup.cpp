#include "maintenance/ZipBackup.h"

#include "platform/archive/Zip.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace pennant {

namespace {
const QString WrongContents =
    QStringLiteral("The zip file must contain a single backup file with the gbk or fbk extension.");
} // namespace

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

    // Extracted by its base name into the target folder, whole or not at all.
    const QString folder = targetFolder.isEmpty() ? QFileInfo(zipFile).absolutePath() : targetFolder;
    const QString target = QDir(folder).filePath(entry.baseName);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return {{}, QStringLiteral("The backup %1 could not be written: %2")
                        .arg(QDir::toNativeSeparators(target), out.errorString())};
    if (!zip.extract(entry.index, out, &error)) {
        out.cancelWriting();
        return {{}, QStringLiteral("The backup could not be read from %1: %2")
                        .arg(QDir::toNativeSeparators(zipFile), error.text())};
    }
    if (!out.commit())
        return {{}, QStringLiteral("The backup %1 could not be written: %2")
                        .arg(QDir::toNativeSeparators(target), out.errorString())};
    return {target, {}};
}

} // namespace pennant
