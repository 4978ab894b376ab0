#pragma once
// The individual matches (games, rubbers) of a match between two sides:
// created from the competition's player-match template and the two line-ups,
// checked as typed, and looked up when a player leaves a line-up.
#include <platform/db/Transaction.h>

#include <QChar>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pennant::results {

// One line of a template's Method text: "3 1V2" is game 3 between side-1
// player number 1 and side-2 player number 2; "7 1,2V3,4" a doubles game.
struct TGameLine
{
    int gameNo = 0;
    QChar gameType;          // 'S', 'D' or 'T' by the side-1 numbers
    QList<int> numbers[2];   // line-up numbers of each side, in slot order
};
// The lines of a Method text (empty lines skipped). A line that is not
// "<game> <numbers>V<numbers>" is refused: Error names it and no line is given.
std::optional<QList<TGameLine>> ParseGameTemplate(const QString &method, QString &error);

// Every number 1 to N appears among the line-up's player numbers (and there
// are at least N rows); other and empty numbers are ignored.
bool LineupNumbersComplete(const QStringList &playerNumbers, int n);

// The other side's set score filled in when one side's is typed: below the
// winning score WS the other side gets WS, or WS + 1 when one short of it;
// WS or more fills nothing.
std::optional<int> CompleteSetScore(int value, int winningScore);

// One game row as typed: its Result text and set cells of each side.
struct TGameEntry
{
    int row = 0;
    QString result;
    QString sets[2][9];
};
// The problems found in a typed game (each message ended by a line break);
// empty when none. Racquet: Table Tennis, Tennis, Badminton or Squash.
QString GameEntryProblems(const TGameEntry &game, int winningScore, bool racquet);

// The match notes after the games were rolled up: empty notes, or notes whose
// first line holds "1.", become the games' summary; other notes stay.
QString NotesAfterGames(const QString &notes, const QString &summary);

// Appends the template's games to the match (status 'N'); the players come
// from each side's line-up numbers (Lineup[side] maps a number to a player);
// a slot without a number, or a number no player holds, gets -1.
void CreateGamesFromTemplate(db::Transaction &tr, int matchId, const QList<TGameLine> &lines,
                             const QMap<int, int> lineup[2]);

// Whether the player holds one of the side's slots (1 to 3) in a game of the
// match; PlayedOnly: only games with a result (status not 'N').
bool PlayerInGames(db::Transaction &tr, int matchId, int playerId, int side, bool playedOnly);
// Empties the player's slots of that side in the match's games.
void RemovePlayerFromGames(db::Transaction &tr, int matchId, int playerId, int side);
// Number of games of the match that have a result.
int CountPlayedGames(db::Transaction &tr, int matchId);

} // namespace pennant::results
