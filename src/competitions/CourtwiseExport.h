#pragma once
// Team files for the basketball statistics product: the teams and registered
// players of a competition, or of the two teams of one match, go into the
// roster file "Courtwise.txt" of the export folder; the product's team
// exporter makes its team files (".bbt") from it in a folder for the
// competition; the team files may be mailed to the teams, and the product
// started.
//
// Roster lines (comma-separated, text in double quotes, CR LF):
//   n,<Team_ID>,"<Ladder_Name>","<Team_ID>"             one a team, n = 1, 2, ...
//   n,<Player_ID>,"<First_Name> <Surname>",<PlayNo>,"C"  its registered players (PlayNo 0 when empty)

#include "core/WaitProgress.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace pennant::db {
class Connection;
}

namespace pennant::competitions {

struct TCourtwiseTeam
{
    int teamId = 0;
    QString ladderName;
    QString email;  // the team's e-mail address; empty when none
};

// The competition's current competitor teams (MatchID -1), or the two teams
// of the match; CompID is then the match's competition.
QList<TCourtwiseTeam> CourtwiseTeams(db::Connection &conn, int matchId, int &compId);

// Writes the roster of Teams with the players registered for them in the
// competition (current and active); the wait window tells the team and
// player in hand. Throws EPYCException when the file cannot be written.
void WriteCourtwiseRoster(db::Connection &conn, const QList<TCourtwiseTeam> &teams, int compId,
                          const QString &fileName, WaitProgress &progress);

// The team-file folder: the product's export folder and the competition's
// ladder name without the characters " ' * / : < > ? \.
QString CourtwiseTeamFolder(const QString &exportFolder, const QString &ladderName);

// The message editor the team files are mailed with: the recipients (","
// between them), the copy recipient (may be empty), the subject and the
// attachment. The export's window hands it in.
using CourtwiseMailEditor =
    std::function<void(const QString &to, const QString &cc, const QString &subject, const QString &attachment)>;

// The mail step: warns of teams without an address, stops when none has one,
// zips the folder's team files into "CWZ-Teams.zip" and opens the message to
// the teams' addresses (copied to the association when it asks for that) in
// MailEditor (nothing opens when it is empty). An archive that cannot be made
// raises a refusal naming it.
void EmailCourtwiseTeamFiles(db::Connection &conn, const QList<TCourtwiseTeam> &teams, const QString &folder,
                             int compId, const CourtwiseMailEditor &mailEditor);

// The windows the export's window hands it: the wait window shown while the
// files are written (none when empty; it is gone before the first message)
// and the message editor of the mail step.
struct CourtwiseWindows
{
    std::function<std::unique_ptr<WaitProgress>()> waitWindow;
    CourtwiseMailEditor mailEditor;
};

// The whole export: the export right, the team exporter's check, the roster,
// the exporter run (waited for) in the team-file folder, the messages, the
// mail step (for a known competition) and the offer to start the product. A
// failed step raises its refusal (EPYCException) for the window to show; a
// product that is not configured is refused when the user asks to start it.
void ExportCourtwiseTeams(db::Connection &conn, int matchId, int compId, const CourtwiseWindows &windows = {});

// The competition pick list of the team export: Comp_ID, Name and its status
// ("Current" or "Historical").
QString CourtwiseExportCompetitionsSelect();

} // namespace pennant::competitions
