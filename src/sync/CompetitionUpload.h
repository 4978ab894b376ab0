#pragma once
// The competition upload: Generate writes one output file per upload item of
// a competition profile into the export folder, appends them in item order to
// the list file "webdata.txt" and zips that alone into "webdata.zip"; Upload
// mails the zip to the service, through the program's own SMTP client or the
// desktop's mail program. Both report to a status sink (the uploader window).
//
//   sync::UploadRunState state;              // the window's flags
//   sync::GenerationResult g = sync::CreateAttachment(conn, sink, 1, state);
//   if (g.Succeeded) sync::SendUploadFile(conn, sink, 1, competition, competition.Recipient, 0, state.AutoRun);
//
// Items: query items ('S') run their SQLTEXT in a read-only transaction (the
// competition-bound items get " and c.ProfileID=:PID", the profile bound);
// the ladder item (code 12) writes one "Ladder" section per ladder design of
// the profile's competitions; report items ('R') export the template
// "Upload/Competition/<RPTNAME>.rpt" of the report folder as tab-separated
// text, members limited to those uploaded to the web, the competition-bound
// ones to the profile's competitions.

#include "sync/UploaderProfile.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace pennant::sync {

// The window's run flags the generation reads and sets.
struct UploadRunState {
    bool AutoRun = false;             // no questions and no success messages
    bool UploadAfterGenerate = false;
    bool Generating = false;          // cleared when Close is answered Yes
    bool Cancelled = false;
    bool GenerationSucceeded = false;
};

// The ladder item and the items limited to the profile's competitions.
inline constexpr int LadderItemCode = 12;
bool IsProfileBoundItem(int codeId);

struct UploadItem {
    int CodeID = 0;
    int SportID = 0;
    QString ComponentType; // 'R' report, 'S' query
    QString RptName;
    QString SqlText;
    QString UploadName;    // the item's display name
    QString SectionName;   // the item code's Abbrev
};

// The profile's active items in code order: the all-sport items and those of
// the profile's default sport.
QList<UploadItem> ReadUploadItems(db::Connection &connection, int profileId);

// The report folder's upload templates ("Upload/Competition/" or "Upload/Membership/").
QString UploadTemplateFolder(bool membership);
// The body the service reads: eight lines joined by CR LF, none after the last.
QString UploadMessageBody(const CompetitionProfileSettings &settings);

// One report item: the template exported to ReportName + ".txt" in the export
// folder and its lines appended to List (the list file's text). Filter: a record-selection condition joined
// to the template's own (with the member condition when it reads members).
// A failure raises (the generation shows it "generating data").
void GenerateExport(db::Connection &connection, const QString &reportName, bool membership, const QString &filter,
                    QByteArray &list);
// The ladder item: per ladder design of the profile's competitions a "Ladder"
// section written to ReportName + ".txt" and appended to List. False when a
// section export gave false; a failure raises.
bool DoLadders(db::Connection &connection, UploaderStatusSink &sink, const QString &reportName, int profileId,
               QByteArray &list);

struct [[nodiscard]] GenerationResult {
    bool Succeeded = false;
    bool Cancelled = false;
    bool ZipFailed = false;
    QString FailedItem; // the display name of the item that failed
    QString Message;    // the failure message, for the window's error box (empty on success)
};
// The whole generation (flags in State); LASTGENERATIONDATE and "Last Upload
// Profile" only on success.
GenerationResult CreateAttachment(db::Connection &connection, UploaderStatusSink &sink, int profileId,
                                  UploadRunState &state);

// The season statistics rows still marked for a rebuild, as the "Unbuilt
// Stats" pick list shows them; and the clearing of every such mark (one action).
QString UnbuiltStatsSelect();
void ClearUnbuiltStatsFlags(db::Connection &connection);

// The sport check: when every competition has one sport and it is not the
// default sport, the warning to show; empty otherwise.
QString SportMismatchWarning(db::Connection &connection);

// The mail server check before a generation sent by the program's own SMTP
// client: a server of the service's own mail host used with a sender of
// another domain is advised against and a server of the user's mail
// accounts offered. The host and domain are machine settings.
void CheckUploadMailServer(const QString &senderAddress, const QString &programTitle);

// Sends the zip (Mode 1: the desktop's mail program; else the SMTP client).
// True when sent: LASTUPLOADDATE is set then. Status lines tell the way, a
// failure ends with "Upload Unsuccessful" and is handed to the window's error
// box (the sink's ShowFailure). No line shows the password. The
// SMTP send runs beside the window (net::runBeside); the sink's
// CancelRequested ends it at once: UploadCancelledText, no error box, nothing
// written.
inline const QString UploadCancelledText = QStringLiteral("The upload has been cancelled.");
bool SendUploadFile(db::Connection &connection, UploaderStatusSink &sink, int profileId,
                    const CompetitionProfileSettings &settings, const QString &recipient, int mode, bool autoRun);

} // namespace pennant::sync
