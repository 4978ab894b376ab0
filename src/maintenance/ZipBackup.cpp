#include "maintenance/ZipBackup.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

namespace pennant {

namespace {
const QString WrongContents =
    QStringLiteral("The zip file must contain a single backup file with the gbk or fbk extension.");

struct Archive {
    zip_t *z = nullptr;
    ~Archive()
    {
        if (z)
            zip_discard(z);
    }
};
} // namespace

ZipBackupResult ExtractSingleBackup(const QString &zipFile)
{
    int error = 0;
    Archive archive;
    archive.z = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &error);
    if (!archive.z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, error);
        const QString why = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return {{}, QStringLiteral("The zip file %1 could not be opened: %2").arg(QDir::toNativeSeparators(zipFile), why)};
    }
    if (zip_get_num_entries(archive.z, 0) != 1)
        return {{}, WrongContents};
    const char *rawName = zip_get_name(archive.z, 0, ZIP_FL_ENC_GUESS);
    const QString name = QFileInfo(QString::fromUtf8(rawName ? rawName : "")).fileName();
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (name.isEmpty() || (suffix != QLatin1String("gbk") && suffix != QLatin1String("fbk")))
        return {{}, WrongContents};

    const QString target = QDir(QFileInfo(zipFile).absolutePath()).filePath(name);
    zip_file_t *in = zip_fopen_index(archive.z, 0, 0);
    if (!in)
        return {{}, QStringLiteral("The backup could not be read from %1: %2")
                        .arg(QDir::toNativeSeparators(zipFile), QString::fromUtf8(zip_strerror(archive.z)))};
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        zip_fclose(in);
        return {{}, out.errorString()};
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const zip_int64_t n = zip_fread(in, buffer.data(), zip_uint64_t(buffer.size()));
        if (n < 0) {
            zip_fclose(in);
            out.cancelWriting();
            return {{}, QStringLiteral("The backup could not be read from %1").arg(QDir::toNativeSeparators(zipFile))};
        }
        if (n == 0)
            break;
        out.write(buffer.constData(), n);
    }
    zip_fclose(in);
    if (!out.commit())
        return {{}, out.errorString()};
    return {target, {}};
}

} // namespace pennant
