#pragma once
// A zipped backup chosen as a new data location: the archive must hold exactly
// one item, a ".gbk" or ".fbk" backup, which is extracted under its base name
// into TargetFolder (empty: the archive's own folder), never outside that
// folder, and never over a file that is already there.

#include <QString>

#include <functional>

namespace pennant {

namespace archive {
class ZipReader;
}

struct [[nodiscard]] ZipBackupResult {
    QString backupFile; // the extracted backup
    QString error;      // the message to show; empty on success
};

// Extracts the one backup of zipFile into TargetFolder (empty: beside the
// zip). The backup keeps its base name when no file of that name is there;
// otherwise (an older backup of the same name, say) it gets a new name made
// from it, and the file that was there stays as it was.
ZipBackupResult ExtractSingleBackup(const QString &zipFile, const QString &targetFolder = {});

// Extracts entry `index` of an open zip into Folder as a file that did not
// exist before, named after Name with a random part before its extension
// ("club.fbk" gives "club.k3Jd9a.fbk"). Returns its path; empty with Error set
// when it failed, and then nothing is left behind. Progress gets the percent
// done.
QString ExtractToNewFile(const archive::ZipReader &zip, int index, const QString &folder, const QString &name,
                         QString *error, const std::function<void(int percent)> &progress = {});

} // namespace pennant
