#pragma once
// The 3x3 season run (uploader type 5): checks the competitions flagged for
// the 3x3 platform, gives their rounds the descriptions they lack, sends the
// 3x3 event document through the live-scoring exchange, and reads the
// platform's reply into the local tables.
//
//   LiveScoringContext ctx{...};   // the window's 3x3 profile
//   UploadTavrix3on3Season(ctx);
//
// The round descriptions and the document sent are one transaction: it
// commits once the platform accepted the document, and a failed exchange (a
// refusal, a dropped connection) leaves the database as it was. The reply is
// then read as its own action, and the profile's last sync time advances only
// once a reply file was read. The log goes to the export folder as
// "Tavrix3on3log <dd-mm-yyyy hh-nn-ss>.txt". An incomplete profile, no
// flagged competition or one without a tournament is refused (EPYCException)
// before anything changes; a failed exchange is handed to the window's error
// box (the status sink's ShowFailure) before the log opens.

#include <QDateTime>
#include <QString>

namespace pennant::db {
class Transaction;
}

namespace pennant::sync {

struct LiveScoringContext;

void UploadTavrix3on3Season(LiveScoringContext &context);

// The run's log file in the export folder for a start time.
QString Tavrix3on3SeasonLogFileName(const QString &exportFolder, const QDateTime &start);

// Adds "<n>" / "Round <n>" descriptions to the rounds of the flagged 3x3
// competitions' matches that have none, in the caller's transaction.
void AddMissingTavrix3on3Rounds(db::Transaction &tr);

} // namespace pennant::sync
