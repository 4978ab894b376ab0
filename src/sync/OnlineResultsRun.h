#pragma once
// The online results run of the uploader window (Synchronise of an online
// results profile): download the file, import it as one action, archive it,
// then rebuild the flagged ladders and player statistics of the whole
// database.
//
//   sync::OnlineResultsHooks hooks;          // the window's console, flags and set-up
//   sync::OnlineResultsOutcome out = sync::ImportOnlineResults(conn, StatsModule(), importFolder, profileId, hooks);

#include "platform/net/Http.h"
#include "sync/UploaderProfile.h"

#include <QString>

#include <functional>

namespace pennant {
class TStatsModule;
class TFlaggedRebuildProgress;
class TStatsWebProgress;
namespace db {
class Connection;
}
} // namespace pennant

namespace pennant::sync {

inline const QString OnlineResultsFileName = QStringLiteral("onlineresults.txt");
inline const QString OnlineResultsLogFileName = QStringLiteral("onlineresultslog.txt");
inline const QString OnlineResultsCancelled = QStringLiteral("Online results import has been cancelled.");
inline const QString NotOnlineResultsFile = QStringLiteral("This file is not a valid online results import file.");

struct OnlineResultsHooks {
    UploaderStatusSink *status = nullptr;        // the status console
    std::function<bool()> running;               // the run goes on while this holds (none: always)
    std::function<void()> stop;                  // clears the running flag
    std::function<bool(int profileId)> setup;    // the set-up form (incomplete profile 3)
    net::HttpProxy proxy;
    net::HttpOptions http;
    TFlaggedRebuildProgress *ladderProgress = nullptr;
    TStatsWebProgress *statsProgress = nullptr;
    std::function<bool()> statsCancelled;        // the player statistics rebuild's Cancel
    std::function<void(const QString &file)> openLog;
};

struct OnlineResultsOutcome {
    bool downloaded = false;
    bool imported = false;       // the sections were imported and committed
    int matches = 0;
    QString failure;             // what ended the import, when it failed
    QString archive;             // where the file was archived
    QStringList log;             // the import log's lines
};

// Imports one downloaded file as one action: its sections, the IMPORTLOG
// row and the profile's LastSyncTime commit together, or nothing does. The
// file is archived under "Processed" in its folder and deleted either way.
OnlineResultsOutcome ProcessOnlineResultsFile(db::Connection &connection, TStatsModule &stats,
                                              const QString &fileName, const QString &logFileName, int profileId,
                                              const OLRProfileRecord &options, const OnlineResultsHooks &hooks);

// The whole run: download into ImportFolder, import, rebuild, report. Player
// statistics rows whose rebuild failed are raised (NamedFailure) once the run
// is complete.
OnlineResultsOutcome ImportOnlineResults(db::Connection &connection, TStatsModule &stats, const QString &importFolder,
                                         int profileId, const OnlineResultsHooks &hooks);

} // namespace pennant::sync
