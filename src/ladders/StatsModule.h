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

#include <QList>
#include <QString>
#include <QVariant>

namespace pennant {

class WaitProgress;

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

class TStatsModule
{
public:
    explicit TStatsModule(db::Connection &connection);
    ~TStatsModule();
    TStatsModule(const TStatsModule &) = delete;
    TStatsModule &operator=(const TStatsModule &) = delete;

    db::Connection &connection() const { return conn_; }

    // Draw generation and finals placement; the fixtures subsystem does the
    // work (see DrawGenerator), each call as one action with its own messages.
    bool GenerateRoundRobin(const fixtures::RoundRobinRequest &request, const fixtures::DrawSettings &settings = {});
    bool GenerateKnockout(const fixtures::KnockoutRequest &request, const fixtures::DrawSettings &settings = {});
    bool SetFinalsTeams(int compId, const fixtures::DrawSettings &settings = {});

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
    // Every round 1..LastRound of the group, one after another, as one action.
    void RebuildLadderRounds(int compId, int lastRound, int groupNo);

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
};

} // namespace pennant
