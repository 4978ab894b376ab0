#pragma once
// The statements of full match entry (TGeneralResultsForm): the selects of its
// data sets, the few rows it writes by itself and the save of a single game.
// Values go in as parameters; only the language code ("EN", "FR" or "ES") is
// part of a statement's text.

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>

#include <QString>

#include <functional>
#include <optional>

namespace pennant::results {

// The match with its competition, season, sides' names and the sport's
// highlight captions (CompetitorKind 1: teams, else members). :MatchID
QString MatchEntryStatement(int competitorKind, const QString &language);
// A side's line-up with its statistics. :TeamID, :Matchid
QString LineupStatement();
// The match's player roles with the role's name. :MatchID
QString PlayerRolesStatement(const QString &language);
QString MatchGroundsStatement();
QString FinalsTypesStatement();
// The game templates (fixtures of style 3).
QString GameFixturesStatement();
// The competition's game template and match length. :CompID
QString CompMatchFixtureStatement();
// The match's games. :MatchID
QString MatchScoresStatement();
// A side's rinks. :MatchID, :TeamID
QString TeamStatBowlsStatement();

// The match's game log: the actions in order with the player's and team's names. :MID
QString GameLogStatement();
// How many actions the match's game log holds.
int GameActionCount(db::Connection &conn, int matchId);

// A player's role in the match for a side, removed.
void DeletePlayerRole(db::Transaction &tr, int matchId, int teamId, int playerId);
// The side's match totals row (period 0), added when missing.
void EnsureMatchTotalsRow(db::Transaction &tr, int matchId, int teamId);
// All the match's games, removed.
void DeleteMatchGames(db::Transaction &tr, int matchId);

// The sport and competitor type of a match's competition; Found false when
// the match does not exist.
struct TMatchKind
{
    bool found = false;
    int sport = 0;
    int competitorType = 1;
};
TMatchKind ReadMatchKind(db::Connection &conn, int matchId);

// The cached changes of the match's games (MatchScores) written in the
// caller's transaction; on a failure the database's message is returned and
// the caller ends its transaction (nothing of it is to be kept).
[[nodiscard]] std::optional<QString> WriteGames(db::Transaction &tr, db::DataSet &games);

// The save of a match played as one game (a player competition's match), in
// the caller's transaction: WriteLineups writes the line-ups, the players'
// statistics follow from the game's scores, WriteMatch writes the match row,
// then the knockout sides and tournament places follow. Nothing is committed:
// the caller commits its action once. On a failure the result's error says
// where and why, and the caller ends its transaction (nothing of it is to be
// kept).
struct TSingleGameSave
{
    bool ok = false;
    QString error;
};
TSingleGameSave SaveSingleGameResult(db::Transaction &tr, int matchId,
                                     const std::function<void(db::Transaction &)> &writeLineups,
                                     const std::function<void(db::Transaction &)> &writeMatch);

// The dialogs of one player and one game. A member's first name and surname
// joined by a blank ("" when there is no such member); the roles and
// positions a player has in a match (parameters :PLAYERID, :MATCHID, :TEAMID;
// GameRole in Language); the codes of a kind (-1 positions, -30 roles) of a
// sport (parameter :SportID); the sides of a game: the member (parameter
// :TeamID) of a singles competition, else the players of a team in the match
// (:MatchID, :TeamID) with a "No Player" row; one game (:MatchID, :GameNo).
QString MemberFullName(db::Transaction &tr, int playerId);
QString GamePlayerRolesSelect(const QString &language);
QString GameRoleCodesSelect(const QString &language, int codeType);
QString GameSidePlayersSelect(bool singles);
QString MatchGameSelect();

} // namespace pennant::results
