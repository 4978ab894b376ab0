#pragma once
// Regrading during a season: taking a team out of a competition group (its
// unplayed matches become byes), putting a team into one (it takes the
// highest bye; its players and, when asked, its ladder record follow), and
// moving a team from one group to another in one step. Also the lists and
// checks of the regrading window.
//
// A bye in MATCHES is a negative team: bye B is team -B with team number
// 1 - B (bye 1 is team -1, number 0).
//
// Each action (a withdrawal, an entry, a move of both) asks its questions
// first, then writes in one transaction and commits once; a database failure
// rolls the whole action back and is raised (NamedFailure) as "An error has
// occurred. The message is ...", which the window shows. What follows the commit (a redraw, the fixture editor) is
// the caller's: the Offer... routines ask and say which.

#include "fixtures/CompetitionDialogs.h"

#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

namespace pennant::organisation {

// --- The lists -------------------------------------------------------------

// "Competition View": which competitions the drop-downs list.
enum class TCompetitionView { Current = 0, Historical = 1, Both = 2 };

// The select of both drop-downs: every group but the finals of the round
// robin and pool competitions (CompStyle 1 and 3), by display order and
// group. Columns COMP_ID, NAME, GRPNO, COMPDESC.
QString CompetitionListSql(TCompetitionView view);

struct TCompGroupEntry
{
    int CompID = 0;
    int GroupNo = -1;
    QString Description;  // "3 - Division 1", a pool "3 - Division 1 Pool A"
};
QList<TCompGroupEntry> LoadCompetitionLists(db::Connection &conn, TCompetitionView view);

// The current competitors of a group with their team's name and the number
// shown (TEAMNO: CompetitorNo in group -1, else GroupCompetitorNo; parameters
// :CompID and :GroupNo), by competitor number.
QString SideCompetitorsSql();

// What decides which teams the unallocated list offers.
struct TCompKind
{
    int CompStyle = 1;
    int CompetitorType = 1;  // 1 teams, 2 players
    QChar SinglesOrDoubles = QLatin1Char('S');
    bool operator==(const TCompKind &) const = default;
};

// "Unallocated Team Type".
enum class TUnallocatedChoice { AllUnallocated = 0, PlayedGames = 1 };

// The select of the unallocated teams for the left competition's kind:
// for a pool competition every team of the competition's kind (singles
// players, doubles pairs or teams); for a round robin the teams that are a
// current competitor of no current team competition (with PlayedGames only
// current teams that have played a current match).
QString UnallocatedTeamsSql(const TCompKind &kind, TUnallocatedChoice choice);

// --- The competition of a side ---------------------------------------------

struct TMoveComp
{
    int CompID = 0;
    QString Name;
    int CompStyle = 1;
    int CompetitorType = 1;
    QChar SinglesOrDoubles = QLatin1Char('S');
    QString Sex;
    bool Started = false;
    bool FinalsDrawnUp = false;
    int NumRounds = 0, LastRoundPlayed = 0, NumByes = 0, NumTeams = 0, TeamsRegistered = 0;
    TCompKind kind() const { return {CompStyle, CompetitorType, SinglesOrDoubles}; }
};
std::optional<TMoveComp> ReadMoveComp(db::Transaction &tr, int compId);
std::optional<TMoveComp> ReadMoveComp(db::Connection &conn, int compId);

// The rounds label of a side: rounds and last round played of the
// competition (group -1) or of the pool.
struct TSideRounds
{
    int Rounds = 0;
    int LastRound = 0;
};
TSideRounds SideRounds(db::Connection &conn, const TMoveComp &comp, int groupNo);

// --- Checks ----------------------------------------------------------------

// Why a team may not enter a competition of Comp's kind (empty: it may): a
// player competition takes player-teams only, singles a single player,
// doubles a pair.
QString TeamKindRefusal(const TCompKind &comp, bool teamIsPlayer, int playerId, int player2Id);
// The same for the stored team: EPYCException with the refusal when it does
// not pass (the window shows it).
void CheckTeamKind(db::Connection &conn, const TCompKind &comp, int teamId);

// A team may not come in or go out once finals have been drawn up with teams
// placed. Throws EPYCException with the refusal.
void CheckEntryFinals(db::Connection &conn, int compId);

// One side of the window: its competition and group and the teams it lists.
struct TSideChoice
{
    int CompID = -1;
    int GroupNo = -1;
    QList<int> Competitors;
};
// The refusals of Move Team Right (MovingRight) and Move Team Left, in
// order; each throws EPYCException and nothing is written.
void CheckGroupMove(db::Connection &conn, const TSideChoice &source, const TSideChoice &target, int teamId,
                    bool movingRight);

// --- Withdrawal ------------------------------------------------------------

// The rounds a team can be withdrawn from: after the last played round to the
// last round (First > Last when every round is played).
struct TRoundRange
{
    int First = 1;
    int Last = 0;
};
TRoundRange WithdrawalRounds(db::Connection &conn, int compId, int groupNo);
// The question of the round a team is withdrawn from (the window asks it
// before the withdrawal or the move).
TPickNumberRequest WithdrawalRoundRequest(db::Connection &conn, int compId, int groupNo);

struct TWithdrawal
{
    QString TeamName, CompName;
    int Round = 0;
    bool Started = false;
    int ByeNumber = 0;       // B: the bye the team's matches became (0 when not started)
    int MatchesChanged = 0;  // unplayed matches from Round on made into byes
};

// Takes the team out of the group from Round on, inside Tr: its competitor
// row RECSTATUS -1, the counts lowered; in a started competition its
// unplayed matches from Round on become bye B (the next free bye) without
// their officials; its registrations in the competition are copied to the
// team's registrations outside any competition.
TWithdrawal WithdrawTeam(db::Transaction &tr, int compId, int groupNo, int teamId, int round);
// The action from Round on (the window asked it), in one transaction; a
// failure raises.
std::optional<TWithdrawal> WithdrawTeam(db::Connection &conn, int compId, int groupNo, int teamId, int round);

// --- Entry -----------------------------------------------------------------

struct TEntryRequest
{
    int SourceCompID = 0;  // 0: a team from no competition (a new one)
    int SourceGroupNo = -1;
    int TargetCompID = 0;
    int TargetGroupNo = -1;
    int TeamID = 0;
    bool CarryLadder = false;  // the team's ladder record becomes an adjustment in the target
};

struct TEntry
{
    QString CompName;
    bool Started = false;
    int ByeNumber = 0;  // B: the highest bye in the target's unplayed matches (0: none)
    int CompetitorNo = 0, GroupCompetitorNo = -1;
    bool LadderCarried = false;
};

// Puts the team into the target group, inside Tr: a revived or new
// competitor row with the next free numbers, the counts, the team's
// registrations outside any competition reclaimed, the ladder record carried
// when asked, and in a started competition the highest bye slot filled.
TEntry EnterTeam(db::Transaction &tr, const TEntryRequest &request);
// The action: the ladder-record questions, then one transaction; a failure
// raises.
std::optional<TEntry> EnterTeam(db::Connection &conn, TEntryRequest request);

// Bye ByeNumber's unplayed matches of the group from FromRound on become the
// team's, with TeamNumber; as side 1 with the setting Home_Ground_Flag on,
// the team's home venue and (when the match has no time) its start time.
// Returns the matches changed.
int FillByeSlots(db::Transaction &tr, int compId, int groupNo, int fromRound, int byeNumber, int teamId,
                 int teamNumber);

// The team's registrations outside any competition move into the target,
// but not over a registration the member already has there.
void ReclaimRegistrations(db::Transaction &tr, int teamId, int targetCompId);

// The team's ladder row of the source's last played round becomes its
// adjustment in the target group (points without bonus and penalty, which
// keep their own columns). False when the source has no such row.
bool CarryLadderRecord(db::Transaction &tr, int sourceCompId, int sourceGroupNo, int targetCompId, int targetGroupNo,
                       int teamId);
// The questions before an entry: whether to carry the record and, when the
// source has no ladder row for its last played round, whether to rebuild it
// (done at once, as its own action). True when the record is to be carried.
bool AskCarryLadderRecord(db::Connection &conn, int sourceCompId, int sourceGroupNo, int teamId);

// --- A move between groups ---------------------------------------------------

struct TMove
{
    TWithdrawal Withdrawal;
    TEntry Entry;
};
// Out of the source from Round on (the window asked it) and into the target
// as one action: the ladder questions first, then one transaction.
std::optional<TMove> MoveTeam(db::Connection &conn, int sourceCompId, int sourceGroupNo, int targetCompId,
                              int targetGroupNo, int teamId, int round);

// --- After the commit -------------------------------------------------------

enum class TFixtureFollowUp { None, Redraw, EditFixture };
// After a withdrawal from a started competition: the transfer message and
// its redraw question (Yes: Redraw, No: EditFixture).
TFixtureFollowUp OfferWithdrawalRedraw(const TWithdrawal &withdrawal);
// After an entry: with a bye filled the redraw question (Yes: Redraw, No:
// EditFixture); a started competition without byes is redrawn without one.
TFixtureFollowUp OfferEntryRedraw(const TEntry &entry);

// The fixture template for the group's number of teams (COMP.Fixture_ID of
// group -1, else the pool's COMPGROUPS.FixtureID); 0 when there is none.
int SetFixtureTemplate(db::Transaction &tr, int compId, int groupNo);
int SetFixtureTemplate(db::Connection &conn, int compId, int groupNo);

// Every placeholder side gets the number its bye has (team + 1); only rows
// whose number differs are written. Returns the matches changed.
int RenumberPlaceholderSides(db::Connection &conn);

// The placeholder team of bye ByeNumber ("Bye"), added when missing.
void EnsureByeTeam(db::Transaction &tr, int byeNumber);

// --- New player-teams --------------------------------------------------------

// The members a player competition may take (parameter :CompID): not
// already a player of one of its current competitors, of the competition's
// sex ("MEN"/"WOMEN"). Doubles lists only members with a current club.
QString CompetitionPlayersSql(const QString &compSex, bool doubles);
QString CompetitionPlayersCaptions();

} // namespace pennant::organisation
