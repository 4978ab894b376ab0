// The Data Manager: a backup restored into a location's database.

#include "maintenance/DataManager.h"

#include "platform/archive/InstallTransaction.h"
#include "platform/db/DbError.h"
#include "platform/db/Services.h"
#include "core/ErrorBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace pennant {

bool DataManagerServer::restoreBackupToLocation(const QString &backupFile, const PennantRec &rec)
{
    if (env().restoreBackup)
        return env().restoreBackup(backupFile, rec);
    const DatabaseCredentials c = credentials(true);
    db::ServiceParams sp;
    sp.server = rec.ConnectionType == 1 ? rec.Server : QString();
    sp.user = c.user.isEmpty() ? QStringLiteral("SYSDBA") : c.user;
    sp.password = c.password;
    db::RestoreOptions options;
    options.verbose = false;
    options.replace = true;
    NamingFailures(QStringLiteral("restoring the backup file ") + QDir::toNativeSeparators(backupFile), [&] {
        db::Services services(sp);
        if (rec.ConnectionType == 1) {
            services.restore(backupFile, rec.Location, options);
            return;
        }
        // Restored beside the target under another name and put in its place
        // only when the restore is complete.
        QTemporaryFile temp(QFileInfo(rec.Location).absolutePath() + QStringLiteral("/restore-XXXXXX.fdb"));
        if (!temp.open())
            throw db::DbError(temp.errorString());
        const QString tempName = temp.fileName();
        temp.close();
        temp.remove();
        try {
            services.restore(backupFile, tempName, options);
        } catch (...) {
            QFile::remove(tempName);
            throw;
        }
        // One rename replaces the old database: a rename that fails leaves it
        // in place, never no database at all.
        QString why;
        if (!archive::renameFile(tempName, rec.Location, &why)) {
            QFile::remove(tempName);
            throw db::DbError(QStringLiteral("The restored database could not be moved to %1: %2").arg(rec.Location, why));
        }
    });
    return true;
}

} // namespace pennant
