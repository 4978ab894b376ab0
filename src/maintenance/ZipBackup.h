#pragma once
// A zipped backup chosen as a new data location: the archive must hold exactly
// one item, a ".gbk" or ".fbk" backup, which is extracted under its base name
// into TargetFolder (empty: the archive's own folder), never outside it.

#include <QString>

namespace pennant {

struct ZipBackupResult {
    QString backupFile; // the extracted backup
    QString error;      // the message to show; empty on success
};

ZipBackupResult ExtractSingleBackup(const QString &zipFile, const QString &targetFolder = {});

} // namespace pennant
