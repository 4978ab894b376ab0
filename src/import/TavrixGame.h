#pragma once
// The federation's game files against the database: the federation's checks
// of one match, the export of a match as a game file (and the picker command
// around it), and the import of a game file into its match.
//
// An import is one action: the result, the team statistics, the line-ups,
// the registrations, the totals and the result bookkeeping (game payments
// included) commit together at its end, or on any failure nothing does. Every
// refusal (a file that is not genuine, a missing section, unknown teams, no
// match, a cancelled confirmation, a locked match, an invalid score or number
// of extra periods) comes before anything is written. After the commit the
// players' statistics of the match are rebuilt (owed from the commit on: one
// cut off is finished at the next opening), then the points check runs.
#include "import/TavrixGameFile.h"

#include <QString>
#include <QVariantList>

#include <functional>

namespace pennant {
class TStatsModule;
namespace db {
class Connection;
class Transaction;
} // namespace db
} // namespace pennant

namespace pennant::import {

// The checks of ValidateTavrixGame, a bit set.
enum TavrixCheck : int {
    TavrixPlayerCount = 1,        // 5 to 12 players in each team
    TavrixPlayNumbers = 2,        // playing numbers 4 to 19
    TavrixDuplicateNumbers = 4,   // no playing number twice in a team
    TavrixPoints = 16,            // period and player points against the final score
    TavrixPlayingTime = 32,       // team totals (warnings) and players (errors)
    TavrixFederationNumbers = 64, // every player has a federation number
    TavrixAllChecks = 128,
};

// The federation's checks of one match (a player is a GamePlayers row whose
// PlayerID is not -999). Errors and Warnings get their messages separated by
// line feeds, in the order of the checks; true when there is no error
// (warnings alone leave it true). A failing query throws.
bool ValidateTavrixGame(db::Transaction &tr, int matchId, QString &errors, QString &warnings, int checks);
// The same in a read-only transaction of its own.
bool ValidateTavrixGame(db::Connection &conn, int matchId, QString &errors, QString &warnings, int checks);

// The game file of the match as it stands in the database.
TavrixExportGame ReadTavrixExportGame(db::Transaction &tr, int matchId);
// Its file name: "<match> <team 1> vs <team 2>.txt", the characters a file
// name cannot hold left out.
QString TavrixGameFileName(int matchId, const QString &team1Name, const QString &team2Name);
// Writes the match's game file into Folder (whole or not at all) and returns
// its full name. Throws EInOutError when it cannot be written.
QString ExportTavrixGameFile(db::Connection &conn, int matchId, const QString &folder);

// The workstation setting "Tavrix Upload Site" (the federation's upload page).
QString TavrixUploadSite();
// True when Site is an http or https address with a host.
bool IsTavrixUploadAddress(const QString &site);

// What the picker's "Create a Tavrix Game File " needs of the program.
struct TavrixExportCommand
{
    QString exportFolder;
    QString uploadSite;
    std::function<void(const QString &text)> copyToClipboard;
    std::function<void(const QString &address)> openAddress;
    // The warnings of the checks put to the user before the file is written
    // (the question's text given): true when they are acknowledged. Empty:
    // they are not.
    std::function<bool(const QString &question)> acknowledgeWarnings;
};
// The command: the Export right (area 41), all checks, warnings acknowledged,
// the file written, its name on the clipboard and the upload site opened
// after telling so. A refusal (the right, the errors of the checks) or
// failure raises, for the window to show as the error "in creating the
// Tavrix game file"; so does a file written when no upload site is
// configured (the file stays, its name on the clipboard), in the words the
// user has always been shown. Returns the file written, empty when the
// warnings were not acknowledged.
QString CreateTavrixGameFile(db::Connection &conn, int matchId, const TavrixExportCommand &command);

// ------------------------------------------------------------------ writing a game into its match

// The match a game file is written into: team A is its Team_1, team B its Team_2.
struct TavrixGameTarget
{
    int matchId = 0, compId = 0;
    int team[2] = {0, 0};
};

// The team whose federation code (Alternate_ID) is Code; 0 when none is or
// Code is empty.
int FindTeamByAlternateId(db::Transaction &tr, const QString &code);

// The pieces of an import, each in the caller's transaction; the checks
// before them and the result bookkeeping after them are the caller's.
// The match's scores, winner (the side with more points, 0 on equal scores)
// and attendance; the match becomes played and imported.
void WriteTavrixResult(db::Transaction &tr, const TavrixGameTarget &target, const TavrixGame &game);
// The match's TeamStat rows replaced by one per side and period from 0 to
// 4 + extra periods, holding the period's points (period 0: the final score).
void WriteTavrixPeriodScores(db::Transaction &tr, const TavrixGameTarget &target, const TavrixGame &game);
// A side's (0 team A, 1 team B) GamePlayers rows replaced by its statistic
// lines: a team-total line as member -999, any other line as the member
// whose federation number it carries (a line naming nobody is passed over;
// a member listed twice keeps the later line), each member's registration
// revived or added. Written, when given, hears of every line written.
void WriteTavrixSide(db::Transaction &tr, const TavrixGameTarget &target, int side,
                     const QList<TavrixStatLine> &lines,
                     const std::function<void(const TavrixStatLine &line)> &written = {});
// A side's period-0 TeamStat totals: the sums of its GamePlayers rows (the
// minutes of its players only, a team-total row has none of its own) and
// the figures derived from them, the points among them.
void WriteTavrixSideTotals(db::Transaction &tr, const TavrixGameTarget &target, int side);

// The confirmation of the match found for a file (PickFromSQLList over the
// select, its parameters and title): the match chosen, 0 when cancelled.
using TavrixMatchConfirmation =
    std::function<int(const QString &select, const QVariantList &params, const QString &captions, const QString &title)>;

// The question before a game already played is replaced by the file's (its
// text given): true to go on. Empty: not to.
using TavrixReplaceConfirmation = std::function<bool(const QString &question)>;

// What an import did: the match imported (0 when the match's confirmation or
// the replacement of a played game was declined) and what the points check
// found on it, "The following problems have been found with this game :"
// and the errors and warnings (empty when none), for the window to tell once
// the import has committed.
struct TavrixImported
{
    int matchId = 0;
    QString problems;
};

// Imports the game file into its match (see above). A refusal (with the line
// of the file it is about) or failure raises, for the window to show as the
// error "in importing the Tavrix game file"; the questions are put through
// Confirm and ReplacePlayed.
// ImportFolder is where a "<match>.sql" file left for the match is removed.
TavrixImported ImportTavrixGameFile(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                                    const TavrixMatchConfirmation &confirm,
                                    const TavrixReplaceConfirmation &replacePlayed, const QString &importFolder);

// The open-file dialog's filter of game files.
inline constexpr char TavrixGameFileFilter[] = "Tavrix Game Files|*.Tavrix|All Files|*.*";

} // namespace pennant::import
