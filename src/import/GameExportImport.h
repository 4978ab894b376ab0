#pragma once
// Box-score export files imported into a match: the per-period team
// statistics (TEAMSTAT), the players' game statistics (GAMEPLAYERS), the
// scores, the winner and the played and imported flags.
//
//   ImportGameExportFile      the name-keyed layout (the statistics product's
//                             exporter); ends with the result bookkeeping
//   ImportGameExportFileV2    the key-carrying layout (courtdump); no bookkeeping
//   ImportPlaytraceExportFile the live-statistics layout; ends with the
//                             result bookkeeping
//
// One import is one action: the file is read whole first (a bad file is
// refused naming file and line, nothing written), then every row, the match
// fields, the members added for unknown players and the bookkeeping go into
// one transaction committed once; any failure rolls all of it back and is
// thrown for the calling command to show. Importing the same file again
// writes the same rows. After the commit of a name-keyed or live-statistics
// import the players' statistics of the match are rebuilt
// (TStatsModule::RebuildPlayerStatsOfMatch), each member as its own action, as
// the rebuild always works; the rebuild is owed from the commit on (noted with
// the import), so that one cut off is finished at the next opening.
//
// Each returns the match imported and the players of the file left out of it
// (neither found nor matched, added or picked: the import goes on without
// them), for the window to tell once the import has committed. A file that is
// missing, a team or a match that is not found or chosen is refused before
// anything is written (EPYCException, in the words the user has always been
// shown) for the window that runs the import to show.
#include "import/GameExportFile.h"
#include "import/ImportedPlayer.h"

#include <platform/db/Connection.h>

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>

namespace pennant {
class TStatsModule;
class WaitProgress;
} // namespace pennant

namespace pennant::gameimport {

// The choices an import asks for; the composition fills them with the pick
// lists. An empty one answers "nothing chosen".
struct TImportChoices
{
    // The match list of a name-keyed or live-statistics file (select,
    // parameters, title, the match to preselect or -100): the chosen
    // Match_ID (0 or less: none) and whether "Reverse this match" was ticked.
    std::function<int(const QString &select, const QVariantList &params, const QString &title, int preselect,
                      bool &reversed)>
        locateMatch;
    // A team of a key-carrying file whose key is not in Teams: Team_ID or 0.
    std::function<int(const QString &select, const QString &title)> pickTeam;
    // The matches between the file's two teams, one text each: the index
    // chosen, -1 when cancelled.
    std::function<int(const QStringList &items)> pickImportMatch;
    // A player of a key-carrying file found neither by key nor by name:
    // Player_ID or 0.
    std::function<int(const QString &select, const QString &title)> pickPlayer;
    // An unknown player of a name-keyed or live-statistics file; empty: the
    // player is left out, as if ignored.
    ImportedPlayerWindow matchImportedPlayer;
};

// The choices through the program's pick lists and windows; installed by the
// composition (empty until then).
TImportChoices &ProgramImportChoices();

// The statements the choices run (their texts; parameters as named).
// Part of LocateExportMatch: Comp_ID filter added when CompID > 0 (:CompID).
QString LocateExportMatchSelect(bool withCompFilter);
QString LocatePlaytraceMatchSelect();
QString LocateMatchCaptions();
QString PickTeamSelect();
QString PickPlayerSelect();

// The match location's outcome.
struct TLocatedMatch
{
    int matchId = 0;
    int compId = 0, groupNo = 0;
    int firstTeam = 0, secondTeam = 0;  // the Team_ID of the file's side 1 and side 2
    QDate matchDate;
    bool reversed = false;
};
TLocatedMatch ReadImportMatch(db::Transaction &tr, int matchId, bool reversed);

// FindRegisteredPlayer: Player_ID of a member registered (status 1) in the
// team and competition with that first name and surname (case-insensitive),
// 0 when none.
int FindRegisteredPlayer(db::Transaction &tr, const QString &firstName, const QString &surname, int teamId,
                         int compId);

// What an import did: the match, and the players left out (their names as
// the file gives them).
struct TImportedGame
{
    int matchId = 0;
    QStringList notImported;
};
// The note of the players left out, a line each: "<name> has not had his/her
// data imported. You will need to do this at a later stage."; empty when none
// was.
QString NotImportedText(const QStringList &players);

TImportedGame ImportGameExportFile(db::Connection &conn, TStatsModule &stats, const QString &fileName, int matchId,
                                   int compId, const TImportChoices &choices, WaitProgress *progress = nullptr);
TImportedGame ImportGameExportFileV2(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                                     const TImportChoices &choices, WaitProgress *progress = nullptr);
TImportedGame ImportPlaytraceExportFile(db::Connection &conn, TStatsModule &stats, const QString &fileName,
                                        const TImportChoices &choices, WaitProgress *progress = nullptr);

} // namespace pennant::gameimport
