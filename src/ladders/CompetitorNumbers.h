#pragma once
// Competitor numbers (a competitor's place in the draw: COMPETITORS.CompetitorNo
// across the competition, GroupCompetitorNo within a pool) and the room a
// competition has for one more team.
//
// Taken numbers are looked at from 1 to 1000 only; at most 1000 numbers are
// offered in the "Pick Competitor Number" dialog (CompetitionDialogs.h).
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QString>

namespace pennant {

// The first number not held by a current competitor: of the whole competition
// (GroupNo -1, CompetitorNo) or of a pool (GroupCompetitorNo). Numbers 1..n
// held give n + 1; a gap gives the first missing number.
int NextFreeCompetitorNo(db::Connection &conn, int compId, int groupNo);
int NextFreeCompetitorNo(db::Transaction &tr, int compId, int groupNo);

// Current competitors of the group.
int CountGroupCompetitors(db::Connection &conn, int compId, int groupNo);
int CountGroupCompetitors(db::Transaction &tr, int compId, int groupNo);

// A free competitor number from 1 to NumCompetitors. Without Check: the only
// free number when there is exactly one, else the dialog's choice among the
// free numbers (its tag, whatever button ended it). With Check: Wanted when it
// is free and within NumCompetitors; otherwise the error "Your competitor
// number is already taken or there are not that many competitors in this
// competition." and the dialog's choice.
int ChooseFreeCompetitorNumber(db::Connection &conn, int compId, int numCompetitors, int wanted, bool check);

// The dialog with the numbers First to Last and Prompt: the number chosen
// with OK, else -1.
int PickCompetitorNumber(int first, int last, const QString &prompt);

// Opens "Change Competitor Numbers" with the six values.
void ShowSwapCompetitorNumbers(int compId, int number, int mode, const QString &sourceTable, bool flag, QChar stage);

// What PrepareCompForNewTeam did.
struct TNewTeamPreparation
{
    bool Stopped = false;    // the user answered No (or the prompts were suppressed): nothing changed
    bool Expanded = false;   // the competition was made one team (or one pool) larger
    int TeamNumber = -1;     // the number given to the team (-1: none)
};

// Makes room in the competition for one more team, when Ask is true and
// SuppressPrompts is false (else nothing happens):
//  1. a drawn competition (Started 'T') asks "This competition has a fixture
//     drawn up." / "Are you sure you want to add a team to it?"; No stops;
//  2. a full one (Num_Teams <= Teams_Registered) asks whether to expand it;
//     anything but Yes stops; Yes: style 1 one team more, style 3 one pool
//     more (Num_Teams = pools x TeamsPerGroup), NeedsRedraw 'T';
//  3. style 1 counts the registration (Teams_Registered + 1);
//  4. with AssignNumber the team's Team_Number becomes the first free
//     competitor number up to Num_Teams.
// The changes are one transaction; a database failure rolls it back and
// passes to the caller as db::DbError.
TNewTeamPreparation PrepareCompForNewTeam(db::Connection &conn, int compId, int teamId, bool ask, bool assignNumber,
                                          bool suppressPrompts = false);
// The same inside the caller's transaction (nothing is committed; failures
// are thrown).
TNewTeamPreparation PrepareCompForNewTeam(db::Transaction &tr, int compId, int teamId, bool ask, bool assignNumber,
                                          bool suppressPrompts = false);

// The text with every line that contains the lower-case word "order" emptied
// (the line stays, empty). Case-sensitive: "Order by" stays.
QString StripOrderLines(const QString &sql);

} // namespace pennant
