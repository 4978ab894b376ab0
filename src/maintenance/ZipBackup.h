#pragma once
// A zipped backup chosen as a new data location: the archive must hold exactly
// one item, a ".gbk" or ".fbk" backup, which is extracted into the archive's
// own folder under its base name (never outside that folder).

#include <QString>

namespace pennant {

struct ZipBackupResult {
    QString backupFile; // the extracted backup
    QString error;      // the message to show; empty on success
};

ZipBackupResult ExtractSingleBackup(const QString &zipFile);

} // namespace pennant
