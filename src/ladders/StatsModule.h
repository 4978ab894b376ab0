#pragma once
// The statistics data module: the ladder (standings) engine.
//
// TStatsModule is created once by the program, after the main data module,
// over the working database's connection. Every window that changes results
// asks it to bring the stored ladder rows (LADDERS2) up to date.
//
// A rebuild of one round of one group is one action: it runs in a single
// transaction (its own, or the caller's) and either replaces the round's rows
// whole or, on any failure, leaves the rows that were there. Its working state
// (the competition's ladder settings, the rows being built, the prepared
// statements) lives in a context object of the call; nothing of it outlives
// the call, so rebuilds of different competitions never share state.
//
// The rebuild is set-wise: the matches, the competitors, the previous rows,
// the cricket innings, the bowls rinks, the adjustments and the team
// statistic sums are each read by one query; the rows are folded in memory
// and written by one prepared insert; the template's calculated columns are
// one update per column; the positions one ordered select and one prepared
// update reused per row.
#include <platform/db/Connection.h>
#include <platform/db/Transaction.h>
#include "fixtures/DrawGenerator.h"
#include "ladders/ClubChampionship.h"
#include "ladders/LadderMatchRules.h"
#include "ladders/FlaggedLadders.h"
#include "ladders/ResultTexts.h"
#include "ladders/SeasonStats.h"
#include "core/WaitProgress.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace pennant {

class WaitProgress;
struct TPlayerStatsScope;
namespace db {
class DataSet;
struct Run;
}

// The form guide of a result record (Last5, its counts and the streak).
struct TFormGuide
{
    QString Last5;
    int Last5Wins = 0, Last5Draws = 0, Last5Losses = 0;
    int Streak = 0;
};
// Rule 'N': a trailing run of wins and draws counts up, of losses down; any
// other rule: only wins up, only losses down, a final draw gives 0. Byes are
// left out of the streak and the counts (Last5 keeps them). A record without
// any result keeps SeededStreak.
TFormGuide ComputeFormGuide(const QString &wdlRecord, QChar rule, int seededStreak);

// What RebuildPlayerStats rebuilds and how it shows its progress. -1 means
// not restricted; member rows are chosen by the competition, else the match,
// else the member; SportID restricts the sports only when no member is given.
struct TPlayerStatsRebuild {
    int sportId = -1;
    int compId = -1;
    int playerId = -1;
    int matchId = -1;
    // Progress goes to Progress (AllowCancel shows its Cancel button) or,
    // with WebProgress, to Web.
    bool showProgress = false;
    bool allowCancel = false;
    // The competition career rows and the aggregate career rows as well.
    bool career = false;
    // Without it, rows whose season row says NeedsRebuild 'F' are skipped.
    bool rebuildAll = false;
    // Each member's career details follow his aggregate career rows.
    bool updateMemberDetails = false;
    bool webProgress = false;
    WaitProgress *progress = nullptr;
    TStatsWebProgress *web = nullptr;
};

class TStatsModule
{
public:
    explicit TStatsModule(db::Connection &connection);
    ~TStatsModule();
    TStatsModule(const TStatsModule &) = delete;
    TStatsModule &operator=(const TStatsModule &) = delete;

    db::Connection &connection() const { return conn_; }

    // Draw generation and finals placement; the fixtures subsystem does the
    // work (see DrawGenerator), each call as one action that throws its failure.
    void GenerateRoundRobin(const fixtures::RoundRobinRequest &request, const fixtures::DrawSettings &settings = {});
    void GenerateKnockout(const fixtures::KnockoutRequest &request, const fixtures::DrawSettings &settings = {});
    void SetFinalsTeams(int compId, const fixtures::DrawSettings &settings = {});

    // The ladder settings of a competition. Throws DbError on a database
    // failure and std::runtime_error when the competition does not exist.
    TLadderSettings LoadLadderSettings(int compId);
    TLadderSettings LoadLadderSettings(db::Transaction &tr, int compId);

    // Rebuilds the LADDERS2 rows of round RoundNo of group GroupNo. With
    // OnlyThisRound each row starts from the team's latest earlier row and
    // only the round's matches are added (a round not yet complete is rebuilt
    // in full instead). Commits on success; on failure rolls back, leaves the
    // previous rows and throws (DbError or std::runtime_error).
    void RebuildLadder(int compId, int roundNo, int groupNo, bool onlyThisRound);
    // The same inside the caller's transaction (nothing is committed).
    void RebuildLadder(db::Transaction &tr, int compId, int roundNo, int groupNo, bool onlyThisRound);
    // The same in a run: many rebuilds in one transaction prepare their
    // statements once.
    void RebuildLadder(db::Run &run, int compId, int roundNo, int groupNo, bool onlyThisRound);
    // Every round 1..LastRound of the group, one after another, as one action.
    void RebuildLadderRounds(int compId, int lastRound, int groupNo);

    // The stored ladders of the group after a result of round RoundNo
    // changed, inside the caller's transaction: every earlier round without
    // stored rows is built first, then RoundNo, then every later round up to
    // the last one with stored rows, each on top of the one before (a round
    // not complete from every match), so each round holds what a rebuild of
    // rounds 1 on would give. Returns the last round rebuilt.
    int RebuildLadderOnward(db::Transaction &tr, int compId, int roundNo, int groupNo);
    // True when the group has stored ladder rows in round RoundNo or a later one.
    bool HasStoredLadderFrom(db::Transaction &tr, int compId, int roundNo, int groupNo);

    // The finishing steps of a rebuild, also usable on their own over the
    // stored rows of a round (the ladder view and the designer call them).
    void FillLadderTeamStats(db::Transaction &tr, int compId, int roundNo, int groupNo);
    void CalculateLadderFields(db::Transaction &tr, int ladderId, int compId, int roundNo, int groupNo);
    // Selector -1: Posn over every row of the round; 0: Posn over pools 1-99;
    // 100: Posn over pools 101-199; any other value: GroupPosition in that pool.
    void SetLadderPositions(db::Transaction &tr, int ladderId, int compId, int roundNo, int selector);
    void SetLadderFormGuide(db::Transaction &tr, int compId, int roundNo, int groupNo);

    // One statistic's SQL snippet run for a member, team and competition, its
    // value in the kind Kind names (1/16 text, 2/3/6/7/25 number, 9/11
    // date-time, other: as stored). See StatValues.h for the rules.
    QVariant EvalStatSQL(db::Transaction &tr, const QString &sql, int kind, int playerId, int teamId, int compId);

    // Season-end points (ByesForfeitsAdjustment.h, ClubChampionship.h). Each
    // run is one transaction with its rebuilds: committed at the end, or on a
    // database failure rolled back whole and thrown (db::DbError) for the
    // caller's window to show. Progress goes to the wait window when given.
    // The byes and forfeits adjustment of the chosen competitions (by id);
    // returns the adjustment rows written. A second run adds again.
    int ApplyByesForfeitsAdjustments(const QList<int> &compIds, WaitProgress *progress = nullptr);
    // Mode "Points" or any other text (the wins mode).
    void CalculateClubChampionship(const QString &mode, WaitProgress *progress = nullptr);
    void CalculateClubChampionship(TClubChampMode mode, WaitProgress *progress = nullptr);

    // A new contract of the member copied from a contract template, with its
    // levels, as one transaction (PlayerContracts.h). Returns the new
    // contract's id, 0 when the template does not exist. A database failure
    // is rolled back and thrown.
    int UpdateContractsFromTemplate(int templateContractId, int playerId);

private:
    db::Connection &conn_;

public:
    // ------------------------------------------------ round leaders, flagged rebuilds, result texts, games
    // Every writer below has two forms: one that runs as one action in a
    // transaction of its own (committed on success, rolled back whole on any
    // failure, which is thrown), and one inside the caller's transaction that
    // commits nothing and throws on any failure (db::DbError, or
    // std::runtime_error for bad catalogue data).

    // The leaders of each round statistic (ACTIVESTATS CodeType -6) per round
    // of a group, into ROUNDSTATS. GroupNo 0: every group of the competition
    // (its COMPGROUPS rows); RoundNo 0: rounds 1 to the group's highest
    // played round (none when nothing is played: nothing is deleted). Each
    // group's rows of those rounds are replaced whole. Every player-match
    // line at or above the N-th best distinct value (N = DisplayNo) leads;
    // equal values share a position (1, 1, 3). Cricket reads the innings
    // table (StatName names the column; wickets rank fewer runs conceded
    // first and show "5/20"). Progress, when given, shows the competition
    // and each group and round.
    void RebuildRoundStats(int compId, int groupNo, int roundNo, WaitProgress *progress = nullptr);
    void RebuildRoundStats(db::Transaction &tr, int compId, int groupNo, int roundNo,
                           WaitProgress *progress = nullptr);
    // The same in a run: many rebuilds in one transaction prepare their
    // statements once.
    void RebuildRoundStats(db::Run &run, int compId, int groupNo, int roundNo, WaitProgress *progress = nullptr);

    // Rebuilds the ladder rounds flagged in LADDERSTATUS (Rebuilt 'F'), with
    // their round statistics when WithRoundStats, and marks the rows 'T'; a
    // pooled competition's row rebuilds every pool of its phase that has the
    // round, and covers the following rows of those pools. Then the last
    // played rounds of every competition and group are brought up to date,
    // also after a failure (the flagged rows then stay 'F', the ladders keep
    // what they had, and the failure is thrown).
    void RebuildFlaggedLadders(bool withRoundStats, TFlaggedRebuildProgress *progress = nullptr);
    void RebuildFlaggedLadders(db::Transaction &tr, bool withRoundStats, TFlaggedRebuildProgress *progress = nullptr);
    // The last-played-round refresh on its own (COMP.Last_Round_Played of
    // normal and pooled competitions, COMPGROUPS.LastRoundPlayed).
    void RefreshLastPlayedRounds(db::Transaction &tr);

    // Writes ResultDesc1/ResultDesc2 and Home_Scorer/Away_Scorer (the side
    // texts, first 40 characters) of a current played match; a bye gets
    // "Processed" in both descriptions; forfeits and washouts get " (forfeit)"
    // and " (Washout)". A side whose description is empty keeps its texts.
    // A match not current or not played is left alone.
    void UpdateResultDescriptions(int matchId);
    void UpdateResultDescriptions(db::Transaction &tr, int matchId);
    // The same in a run: a caller that writes many results keeps the
    // statements prepared from one match to the next.
    void UpdateResultDescriptions(db::Run &run, int matchId);
    // The match's texts source as UpdateResultDescriptions reads it; false
    // when the match is not current or not played.
    bool ReadResultSource(db::Run &run, int matchId, TResultSource &source);
    // The three texts for Side (1 or 2); see ResultTexts.h for the rules.
    static void GetResultTexts(const TResultSource &source, int side, QString &side1Text, QString &side2Text,
                               QString &description);
    // The two score texts of one game: the set scores (side 1's points first
    // in MatchScore1), with the forfeit words for status X and Y.
    static TMatchScoreTexts MatchScoresQueryCalcFields(const TMatchScoresRow &row);
    // MatchScore1 (Side 1) or MatchScore2 of the match's first game; empty
    // when it has none.
    QString GetMatchScoreText(int matchId, int side);
    QString GetMatchScoreText(db::Transaction &tr, int matchId, int side);
    QString GetMatchScoreText(db::Run &run, int matchId, int side);

    // Singles and doubles competitions. Deletes the game rows (MATCHSCORES)
    // of the match (MatchID > 0), of the group's matches (GroupNo > 0), or,
    // with neither, of every match of the competition; then creates game 1 of
    // the match when both sides have a first player.
    void RecreateTournamentMatchScores(int compId, int groupNo, int matchId, int competitorType);
    void RecreateTournamentMatchScores(db::Transaction &tr, int compId, int groupNo, int matchId, int competitorType);
    // The same for the players of the match (GAMEPLAYERS): each side's first
    // player ("1"), in doubles of team competitions its second ("2"); in
    // player competitions with team -99.
    void RecreateTournamentGamePlayers(int compId, int groupNo, int matchId, int competitorType);
    void RecreateTournamentGamePlayers(db::Transaction &tr, int compId, int groupNo, int matchId, int competitorType);
    // One line per game: "1. Ann Lee & Bo Tan Defeated Cy Ng & Di Wu 6-4,3-6,7-5",
    // each ended by a line break.
    QString MatchGamesSummaryText(int matchId);
    QString MatchGamesSummaryText(db::Transaction &tr, int matchId);
    // The word of a game status letter ("Unplayed", "Defeated", ...); empty
    // for any other letter.
    static QString GameStatusWord(QChar letter);


public:
    // ------------------------------------------------ season, team and career statistics
    // (SeasonStatsRebuild.cpp, TeamSeasonStats.cpp, CareerStats.cpp,
    // FinalsQualification.cpp, MatchHighlights.cpp)

    // Rebuilds players' season statistics (SEASONSTATS) and, with Career,
    // their competition career rows ('C') and aggregate career rows; Options
    // say which rows and how progress is shown (see TPlayerStatsRebuild).
    // Each member row is one action (its old rows deleted, the season row, the
    // 'C' row, the calculated statistics and the finals qualification
    // committed together); a failing row keeps its old rows and the run goes
    // on. At the end what failed (member rows, their career rows and details,
    // the clean-ups) is raised as one error "in updating stats", a line naming
    // each. Returns false when cancelled.
    [[nodiscard]] bool RebuildPlayerStats(const TPlayerStatsRebuild &options);
    // What one played match changed in the players' statistics, rebuilt after
    // it was saved or imported: the season rows of every member who played for
    // either side in the match's competition (the match moves their team games
    // on, and its players' totals), with Career their competition career rows
    // and then their aggregate career rows, and the competition's clean-ups.
    // The rows are written as the competition's full rebuild writes them;
    // other competitions, other teams and other members are neither read nor
    // written. Each member row is one action, and its failure raised, as in
    // RebuildPlayerStats. With UpdateMemberDetails each of those members'
    // career details follow his aggregate career rows. False when the match does not exist. Progress
    // (when given) shows the members' rows as RebuildPlayerStats shows them.
    [[nodiscard]] bool RebuildPlayerStatsOfMatch(int matchId, bool career, bool updateMemberDetails = false,
                                                 WaitProgress *progress = nullptr);

    // The insert of one kind (StatInsertKind) for the competition's active,
    // not calculated statistics (kind -7; -8 for TeamSeason) in code order;
    // Snippets gets their SeasonStatSQL in the same order, StatIds (when
    // given) their column numbers. The select of the statistics is read in
    // the run and kept prepared for it.
    void BuildStatInsertSQL(db::Run &run, const QString &valuesHead, int sportId, int compId, QStringList &snippets,
                            const QString &kind, QString &sql, QList<int> *statIds = nullptr);
    // The update of the competition's calculated season statistics ("Season"
    // or "Career"), "None" when it has none; Formulas gets their snippets.
    void BuildCalcStatUpdateSQL(db::Run &run, int compId, QStringList &formulas, const QString &kind, QString &sql,
                                QList<int> *statIds = nullptr);

    // One team's TeamSeasonStats row, rebuilt as one action: a failure keeps
    // the old row and is raised as the error "in updating stats".
    void UpdateTeamSeasonStats(int teamId, int compId);
    // The same row inside the caller's transaction (nothing is committed):
    // it counts the matches the transaction has written, and its snippets
    // run under a savepoint rolled back once their value is read. Throws
    // db::DbError on a failure, leaving the caller to roll back.
    void UpdateTeamSeasonStats(db::Transaction &tr, int teamId, int compId);
    // Both sides of a match the same way in a run, the competition's
    // statements prepared once for the two and kept from one match to the next.
    void UpdateTeamSeasonStats(db::Run &run, int team1, int team2, int compId);
    // Every current first-phase competitor of the competition (group < 100),
    // each team's row an action of its own: a failing team keeps its old row,
    // the others go on, and at the end the failed teams are raised together
    // as one error "in updating stats", a line naming each team.
    void UpdateCompTeamSeasonStats(int compId);

    // The aggregate career rows ('A') of a sport (-1: every sport) for a
    // member (-1: every member): per level, or with Overall the overall row.
    // Each row is one action; a failing one keeps the old row and the rest go
    // on; at the end the failed rows are raised together as one error "in
    // updating career stats", a line naming each member. False when cancelled.
    bool RecalculateAggregateCareerStats(int sportId, int playerId, bool overall, bool allowCancel,
                                         bool showProgress, WaitProgress *progress = nullptr);
    // The same for the listed members of one sport, their level rows and then
    // their overall rows, the statements prepared once for all of them and the
    // rows of each kind committed together (a failing member keeps his old
    // row; the failures are raised at the end as above).
    bool RecalculateAggregateCareerStats(int sportId, const QList<int> &playerIds);
    // Deletes the aggregate career rows ('A') of the sport that no row of the
    // member gives: every one of a member without competition or
    // hand-entered rows ('C', 'B') of the sport, and a level row at a level
    // where he has none. PlayerIds: only these members (empty: every member).
    // Inside the caller's transaction.
    void DeleteOrphanAggregateCareerRows(db::Transaction &tr, int sportId, const QList<int> &playerIds);
    // The aggregate insert of the sport's career statistics; Snippets and
    // DataTypes get their CareerStatSQL and DataType.
    void BuildCareerInsertSQL(db::Transaction &tr, int sportId, QStringList &snippets, QStringList &dataTypes,
                              QString &sql, QList<int> *statIds = nullptr);
    // The select, insert, update and delete texts of an editable career grid
    // (Status 'A', 'B' or 'C'; RecStatusFilter "0", "1" or a list such as
    // "0,1"). Sets the data set's insert, update and delete texts, fills
    // Captions and Formats, returns the select text.
    QString BuildCareerStatsQuery(db::Transaction &tr, int sportId, int playerId, db::DataSet &dataSet,
                                  QStringList &formats, QStringList &captions, const QString &status,
                                  const QString &recStatusFilter, const QString &lang = QStringLiteral("EN"));

    // The IDCTRL settings the rebuild reads.
    TStatsSettings ReadStatsSettings(db::Transaction &tr);
    // Counts the member's qualifying games as AllGamesForFinals says and
    // writes them with the Finals flag into his registrations (in the run,
    // whose statements a rebuild prepares once for every member row).
    void UpdateFinalsQualification(db::Run &run, const TStatsSettings &settings, int playerId, int teamId,
                                   int compId, int sportId, int threshold);
    // The qualifying-games count UpdateFinalsQualification writes.
    int CountFinalsQualifyingGames(db::Run &run, const TStatsSettings &settings, int playerId, int teamId,
                                   int compId, int sportId);
    // A member without games in the sport: his registrations in that sport's
    // competitions get 0 games and the Finals flag against their thresholds.
    void ResetFinalsQualification(db::Transaction &tr, int playerId, int sportId);
    // The member's PLAYERDETAILS row: career goals and the last recorded game
    // (never moved back). One action; a failure is raised as the error "in
    // updating player information".
    void UpdateMemberCareerDetails(int playerId);
    // Career goals by the database's default sport (football, soccer and
    // handball Stat1, netball Stat3, others 0) at the career level Comp_Types.
    int CareerGoalsOf(db::Transaction &tr, int playerId);

    // Highlight texts of a match for one team: "J. Doe 3, A. Lee" (goals
    // Stat1+Stat17, most first, a count from two goals) and the best players
    // (Stat3 above 0, ascending).
    QString MatchGoalScorersText(int matchId, int teamId);
    QString MatchBestPlayersText(int matchId, int teamId);
    // The two texts in a run, its statements kept prepared from match to match.
    QString MatchGoalScorersText(db::Run &run, int matchId, int teamId);
    QString MatchBestPlayersText(db::Run &run, int matchId, int teamId);
    // Football: scorers into Highlights2, best players into Highlights;
    // hockey: scorers into Highlights (period-0 TEAMSTAT rows; a team
    // without a text keeps its old one). Other sports: nothing. One action.
    void UpdateMatchHighlights(int matchId, int sportId);
    // The same inside the caller's transaction; failures are thrown.
    void UpdateMatchHighlights(db::Transaction &tr, int matchId, int sportId);
    // The same in a run, its statements kept prepared from match to match.
    void UpdateMatchHighlights(db::Run &run, int matchId, int sportId);

private:
    // The body of RebuildPlayerStats and RebuildPlayerStatsOfMatch: which
    // rows and clean-ups the scope says (SeasonStatsRebuild.cpp).
    bool rebuildPlayerStats(const TPlayerStatsScope &scope, const TPlayerStatsRebuild &how);
    bool recalculateAggregateCareerStats(int sportId, int playerId, const QList<int> *playerIds, bool overallRows,
                                         bool allowCancel, bool showProgress, WaitProgress *progress);

    // Makes the first module created the one StatsModule() reaches.
    struct Registration
    {
        explicit Registration(TStatsModule *module);
        ~Registration();
        TStatsModule *module;
    } registration_{this};
};

// The program's statistics module (the first one created and still alive).
// Throws std::logic_error when none exists.
TStatsModule &StatsModule();
bool StatsModuleExists();

} // namespace pennant
