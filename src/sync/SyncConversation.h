#pragma once
// One membership synchronisation with the online service: the pre stage
// (checks and pending downloads, repeated while the service asks for it), the
// sync stage (the local changes up, the online changes down and applied) and
// the ack stage. The run is recorded in SYNCLOG (always, whatever happened),
// logged in "synclog <run>.txt" in the export folder (the password masked),
// and keeps every downloaded change file as "MemberSync <date>.txt" in the
// import folder. Questions go through the dialogs service; what the window
// shows and does goes through the hooks.

#include "platform/net/Http.h"
#include "sync/SyncMessage.h"

#include <platform/db/Connection.h>

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace pennant::sync {

// The status line of a run whose request the user stopped with Close.
inline const QString SyncCancelledText = QStringLiteral("The synchronisation has been cancelled.");

// What a run needs of the profile and the workstation.
struct SyncRunSettings
{
    int profileId = 0;
    QString uploaderAddress;
    QString userName;
    QString password;          // from the secret store; goes to the service only
    QString attachFileName;    // the outgoing change file in the export folder
    QDateTime lastSync;        // the newest acknowledged run; invalid or 1 January 1900: never
    QString firstSyncCode;     // as IDCTRL holds it; empty while no run has completed
    qint64 syncNum = 0;
    QString exportFolder;
    QString importFolder;
    net::HttpProxy proxy;      // an empty host: no proxy
    net::HttpOptions http;
    QString appVersion;
    QString clientInstall;
    QString applicationTitle = QStringLiteral("pennantIB");
    // Started by the uploader window's automatic run: no questions (each
    // taken as No) and no success message.
    bool automatic = false;
};

struct SyncRunHooks
{
    std::function<void(const QString &text, bool highlighted)> status;
    std::function<void(const QString &text)> progress;        // the progress cell of the last status line
    std::function<bool()> cancelled;                          // the user asked to stop
    std::function<void()> purgeDeletedRecords;                // before a first synchronisation
    std::function<void(const QString &logFile)> sendProblemReport;
    // A failure that ends the run, for the window to show in its error box
    // when the run meets it (Title: the box's title, empty for the default).
    std::function<void(const QString &text, const QString &title)> failed;
    std::function<void(const QString &url)> openUrl;          // called with http(s) addresses only
    std::function<void(int seasonId)> currentSeason;
    std::function<void(int seasonId)> newRegistrationSeason;
    std::function<void()> restart;                            // arms the restart timer
    // The progress of each stage's request of RequestBytes (the window's
    // transfer events); when empty, the sync stage shows its own progress
    // through status and progress.
    std::function<net::PostProgressCallback(SyncStage stage, qint64 requestBytes)> transfer;
};

struct SyncRunOutcome
{
    int syncId = 0;
    bool pre = false, sync = false, ack = false;
    bool downloadOnly = false;
    bool cancelled = false;
    QString logFile;
    QStringList changeFiles;        // downloaded change files kept in the import folder
    QList<int> updatedMembers;      // members whose package was updated, over every file of the run
};

// What the problem report of a run carries: the run log zipped beside it (the
// log itself when it cannot be zipped), the support address of the machine
// setting "Sync Support Address" (none by default: the service names it) and
// the subject "Synchronisation Problem - " + the organisation's name. The log
// holds no password, so neither does the report.
struct SyncProblemReport
{
    QString to;
    QString subject;
    QString attachment;
};
SyncProblemReport PrepareSyncProblemReport(const QString &logFile, const QString &organisationName);

// The name of a downloaded change file at a time: "MemberSync dd-mm-yyyy h-nn-ss am.txt".
QString ChangeFileName(const QDateTime &when);

// Runs one synchronisation. An error that escapes the run (a database failure
// outside the apply) still records the run and is then thrown to the caller.
SyncRunOutcome RunSynchronisation(db::Connection &conn, const SyncRunSettings &settings,
                                  const SyncRunHooks &hooks = {});

} // namespace pennant::sync
