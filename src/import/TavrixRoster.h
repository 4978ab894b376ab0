#pragma once
// The federation's roster of one competition: its teams (found by their code
// or name, or created with a club of their own), entered in the competition,
// and each team's players (found by federation number and personal details,
// or created) registered in the team. Everything done is written to the log
// "Tavrix Import Log.txt" in the import folder, started afresh by each run
// and opened for the user at its end.
//
// A run is one action: nothing is written when the competition cannot be
// identified; otherwise every team section and every player line runs under
// a savepoint of its own, so that one that fails is undone alone, logged
// with its line and passed over, and the rest commits once at the end.
#include "import/TavrixGameFile.h"

#include <QDate>
#include <QString>

#include <functional>

namespace pennant {
class WaitProgress;
namespace db {
class Connection;
class Transaction;
} // namespace db
} // namespace pennant

namespace pennant::import {

inline constexpr char TavrixRosterLogName[] = "Tavrix Import Log.txt";
inline constexpr char TavrixRosterFileFilter[] = "Tavrix Roster files|*.rdl";

// The competition of Season and Abbreviation (any letter case; status 0 or
// 1): its key and name, 0 and "No competition found" when there is none, -1
// and the competitions as "key - name" joined by " & " when several match.
int FindRosterCompetition(db::Transaction &tr, const QString &season, const QString &abbreviation,
                          QString &description);

// A team (Kind 1, by Alternate_ID) or club (Kind 2, by Abbreviation) whose
// code equals Code in any letter case: its key, 0 when none, -1 for another kind.
int FindTeamOrClubByCode(db::Transaction &tr, const QString &code, int kind);

// The member of the roster line: by number, names and date of birth; by
// number and names; by names and date of birth (the number then taken over
// and logged through Log). 0 when none.
int FindRosterMember(db::Transaction &tr, const QString &federationNumber, const QString &surname,
                     const QString &firstName, const QDate &birthDate,
                     const std::function<void(const QString &)> &log = {});

// Runs the roster file. With CreateMissingMembers a player nobody matches
// becomes a new member. OpenLog (optional) is given the log file at the end;
// Wait (optional) shows the progress. The outcome is in the log; a missing
// file, once the log is closed and offered, raises EPYCException "The file
// <name> does not exist" for the window to show.
void ImportTavrixRoster(db::Connection &conn, const QString &fileName, bool createMissingMembers,
                        const QString &importFolder, const std::function<void(const QString &)> &openLog = {},
                        WaitProgress *wait = nullptr);

} // namespace pennant::import
