#pragma once
// "Full Match Entry": the result of one match of any sport but cricket. The
// match row, each side's team statistics and line-up are data sets that
// share the window's transaction and keep their changes in memory; OK hands
// them to the save, which writes them and everything that follows a result
// as one action. Cancel drops them (the line-ups once the Votes page was
// shown are kept: showing it commits them); Undo removes the result.
//
// Opened by one routine for every caller (OpenGeneralResultsForm): set
// MatchID and CompetitorKind (1 teams, else members), show modally. Its
// result: mrOk (1) after a save, mrCancel (2), mrAbort (3) after an undo.
#include "results/BowlsScoring.h"
#include "results/ScoreStyles.h"
#include "results/StatEntry.h"
#include "results/ResultOuterWindows.h"

#include <platform/db/DataSet.h>
#include <platform/db/Transaction.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <QDate>
#include <QList>
#include <QPair>
#include <QSet>

#include <functional>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTimer;
class QMenu;
class QTableView;
class QTableWidget;

namespace pennant::results {

// A send-off or reported offence of full match entry that becomes a tribunal case.
struct TTribunalCase
{
    int tribunalId = 0, playerId = 0, matchId = 0, compId = 0, teamId = 0;
    QString result;              // "Send Off", empty for a reported offence
    QDate hearingDate, chargeDate;
    bool reportedOffence = false;
};

class TGeneralResultsForm : public ui::Form
{
    Q_OBJECT
public:
    enum Page {
        MatchPage = 0, BowlsPage, TeamsPage, Players1Page, Players2Page, IndividualPage, ReportsPage, DetailsPage,
        VotesPage, OfficialsPage, TeamOfficialsPage, GameLogPage
    };
    static constexpr int mrOk = 1, mrCancel = 2, mrAbort = 3;

    explicit TGeneralResultsForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TGeneralResultsForm() override;

    int MatchID = 0;
    int CompetitorKind = 1;
    bool FinalsPlayersOnly = false;

    // The opening steps (run at the first showing; callable again to reload).
    void FormShow();
    // OK: the save. True when it completed (the window then closes with mrOk).
    bool Save();
    // Cancel (also Escape and the close box) and Undo; Undo from Cancel asks
    // nothing more. What was typed since the window opened (or was read
    // again) is never dropped without the form's typed-work question, whose
    // Yes is OK.
    void CancelEntry();
    // Escape and the close box are Cancel.
    void reject() override;
    void Undo(bool fromCancel = false);

    // What the opening found and decided.
    int CompID = 0, SportID = 0, Team1ID = 0, Team2ID = 0, Club1ID = 0, Club2ID = 0;
    bool WasPlayed = false;
    bool BowlsSetStyle = false;
    bool SingleGameEntry = false;   // a knockout of members: the single-game entry
    bool Loading = false;
    bool EntryInProgress = true;
    bool VotesAllowed = false;      // the user holds the Voting right
    int SetsPerMatch = 1, WinningScore = 1;
    QStringList NoTotalList;

    // The controls tests and callers reach.
    QTabWidget *pages() const { return pages_; }
    bool pageVisible(int page) const;
    db::DataSet &matchData() { return FIBMatchesQuery; }
    db::DataSet &teamStats(int side) { return side == 1 ? FIBTeam1StatsQuery : FIBTeam2StatsQuery; }
    db::DataSet &lineup(int side) { return side == 1 ? FIBGameLineup1Query : FIBGameLineup2Query; }
    db::DataSet &roles() { return FIBPlayerRolesQuery; }
    QTableView *lineupGrid(int side) const { return lineupGrid_[side - 1]; }
    QTableView *teamStatsGrid(int side) const { return teamGrid_[side - 1]; }
    QLabel *teamStatsLabel(int side) const { return teamLabel_[side - 1]; }
    // The editor of a score field of a side (its caption's label through scoreLabel).
    QWidget *scoreEditor(int side, const QString &field) const;
    QLabel *scoreLabel(int side, const QString &field) const;
    QGroupBox *bowlsSetGroup(int side) const { return bowlsSets_[side - 1]; }
    QGroupBox *bowlsRinkGroup(int side) const { return bowlsRinks_[side - 1]; }
    MatchChoice resultChoice() const;
    void setResultChoice(MatchChoice choice);
    QCheckBox *washoutBox() const { return washout_; }
    QLabel *matchTypeLabel() const { return matchTypeLabel_; }
    const QList<TStatColumn> &lineupColumns() const { return lineupColumns_; }
    const QList<TStatColumn> &teamColumns() const { return teamColumns_; }

    // A forfeit's scores from the chosen result: the winner gets the
    // competition's Forfeit_Win_For, the other side Forfeit_Win_Agst (both
    // for a double forfeit); without a forfeit the third choice reads "Drawn".
    void ApplyForfeitScores();

    // Deletes the current line-up row of a side (its roles go with the save).
    void RemoveFromGame(int side);
    // Writes and commits both line-ups as they stand (the Votes page offers
    // the players the database holds, those just added included); the rest
    // of the entry waits for OK. A failure is shown; false then.
    bool CommitLineups();

    // ---- Players pages: registered players and line-ups (GeneralResultsPlayers.cpp)
    // Opens the side's registered players and line-up; unless Quiet fills an
    // empty line-up when the competition adds players automatically.
    void LoadTeamLineup(int side, bool quiet);
    void OpenRegisteredPlayers(int side);
    // Every eligible registered player of the side (FromMatch -1), or the
    // side's players of match FromMatch, not yet in the line-up.
    void AddAllRegisteredPlayers(int side, int fromMatch = -1);
    // The registered players of the side's list at Rows (list rows from 0).
    void AddRegisteredPlayer(int side, const QList<int> &rows);
    void DeregisterFromCompetition(int side);
    void EditPlayerDetails(int side);
    void SearchRegistered(int side, const QString &surname);
    int CountMatchPlayers(int side) const;
    void AddTeamLineupRow(int side);
    db::DataSet &registeredPlayers(int side) { return side == 1 ? FIBPlayerQuery : FIBPlayerQuery2; }
    QTableView *registeredGrid(int side) const { return regGrid_[side - 1]; }
    QLabel *playersLabel(int side) const { return playersLabel_[side - 1]; }
    QTableWidget *lineupFooter(int side) const { return footer_[side - 1]; }
    bool ShowCalculatedFields = true, ShowTotals = true;
    // The window's hints (tool tips); "Hints" in the grids' pop-up menus switches them.
    bool Hints = true;
    void setHints(bool on);
    void setShowCalculatedFields(bool on);
    void setShowTotals(bool on);
    void UpdateLineupFooter(int side);
    // "Register/Add": the registration window for the side; the program's
    // own unless replaced (tests).
    static std::function<void(TGeneralResultsForm &form, int side)> &RegisterPlayerOpener();
    void RegisterAddClick(int side);

    // Send-offs and reported offences become tribunal cases: the tribunal
    // window on a new case, or on the send-off already recorded for the
    // player in the match (replaceable).
    void SendOff(int side);
    void ReportOffence(int side);
    std::function<void(const TTribunalCase &tribunalCase)> OpenTribunalCase;
    std::function<void(int tribunalId)> EditTribunalCase;

    // ---- Line-up commands (GeneralResultsPlayers.cpp)
    // The shortcut menus of a side's registered players and of its line-up
    // (built afresh each time; the grids pop them up).
    std::unique_ptr<QMenu> RegisteredMenu(int side);
    std::unique_ptr<QMenu> LineupMenu(int side);
    // "&Register in Game": the selected registered players, as a double click.
    void RegisterInGame(int side);
    // The roles of the current line-up player (not the side's own row).
    void EditLineupPlayerRoles(int side);
    void ShowPlayerRolesDialog(int playerId, int teamId, const QString &playerName, int sportId, int matchId);
    // The roles dialog; the program's own unless replaced (tests).
    static std::function<bool(QWidget *parent, int playerId, int teamId, int matchId, int sportId)> &
    PlayerRolesDialog();
    // "Prev Game": the side's players of its latest played match in the
    // competition before this match's date.
    void AddPreviousGamePlayers(int side);
    QPushButton *prevGameButton(int side) const { return prevGame_[side - 1]; }
    // "Edit Team Details": the team window of the program.
    void EditTeamDetails(int side);
    // "Maximise" / "Restore": the line-up alone on its page, and back.
    void MaximiseLineup(int side);
    void RestoreLineup(int side);
    bool lineupMaximised(int side) const { return maximised_[side - 1]; }
    // A click on the "Play No" header: ascending, then descending, then
    // ascending again. 0 unsorted, 1 ascending, 2 descending.
    void SortByPlayNo(int side);
    int playNoSort(int side) const { return playNoSort_[side - 1]; }
    // Line-up rows (data set rows from 0) in the order the grid shows them.
    QList<int> shownLineupOrder(int side) const;
    // "Editing : <player>" over each line-up.
    QLabel *editingLabel(int side) const { return editingLabel_[side - 1]; }
    // "Players for <team>": the file name the line-up exports offer.
    QString LineupExportName(int side) const;
    // Column header hints of the team statistics and line-up grids: shown at
    // the mouse for a second (the hint timer hides them).
    void HeaderMouseMove(QTableView *grid, const QPoint &viewportPos, const QPoint &globalPos);
    void HideHeaderHint();
    QString headerHint() const { return hintShown_ ? hintText_ : QString(); }
    QTimer *hintTimer() const { return tmrHintTimer_; }

    // ---- Match page commands (GeneralResultsGames.cpp)
    // "Edit/Add Venues" (right 18), "Edit/Add Match Descriptors" and the
    // template button (add right); each reloads its list afterwards.
    void QuickAddVenues();
    void QuickAddMatchTypes();
    void QuickEditTemplates();
    // The venue administration and the fixture templates of the games that
    // those buttons open (replaceable).
    std::function<void()> OpenVenueAdministration;
    std::function<void()> OpenFixtureTemplates;
    db::DataSet &venues() { return FIBGroundQuery; }
    db::DataSet &matchTypes() { return FIBFinalsTypeQuery; }
    db::DataSet &gameTemplates() { return FIBMatchFixtureQuery; }
    // The sets and winning score the games are decided by, preset from the
    // competition whenever the "Individual Matches" page is shown.
    int SetsToWin = 1;
    QSpinBox *setsSpin() const { return setsSpin_; }
    QSpinBox *winningScoreSpin() const { return winningSpin_; }
    void PlayerMatchTabShow();
    void SetGameGridSetColumns(int sets);
    // "Re-create this match": the games and both sides' players made again
    // from the competition's players (delete right; asks first).
    void RecreateMatch();
    QPushButton *recreateButton() const { return recreate_; }
    QGroupBox *matchInfoGroup() const { return matchInfo_; }

    // ---- Lawn bowls by rinks (GeneralResultsBowls.cpp)
    void ShowBowlsResult();
    void CalcBowlsRinkResult();
    BowlsForfeit forfeitOption() const;
    void setForfeitOption(BowlsForfeit option);
    db::DataSet &bowlsRinks(int side) { return side == 1 ? FIBBowls1Query : FIBBowls2Query; }
    QWidget *rinkEditor(int side, int rink) const;
    QLabel *aggregateLabel(int side) const { return aggLabel_[side - 1]; }
    QLabel *pointsLabel(int side) const { return ptsLabel_[side - 1]; }
    TRinkResult rinkResult() const { return rinkResult_; }

    // ---- Team periods and volleyball sets (GeneralResultsBowls.cpp)
    int LastPeriodNo(int side, QString *name = nullptr);
    void AddPeriods(int count, int mode);
    void RemovePeriod(int period);
    void Add4Quarters();
    void Add2Halves();
    void AddExtraPeriod();
    void RemoveExtraPeriod();
    QTableView *periodGrid(int side) const { return periodGrid_[side - 1]; }
    void UpdateVolleyballSetTotals();

    // ---- Individual matches of racquet sports (GeneralResultsGames.cpp)
    bool IndividualMatchesModified = false;
    QString IndividualMatchesProblems;
    bool CreateGames();
    void LoadGameGrid();
    // Stores the games (one action); true when no problem was found.
    bool SaveGameGrid();
    // Stores the games and rolls them up into the players' and sides'
    // statistics and the result; false when the user chose to correct them.
    bool UpdateMatchFromGames(bool showMessage, bool decideResult);
    void RemoveGames();
    // A knockout of members: the match is its one game.
    void SetupPlayerCompetition();
    bool SaveSingleGame();
    void EditMatchPlayers(int gameNo);
    db::DataSet &games() { return FIBPlayerMatchQuery; }
    QTableView *gamesGrid() const { return gamesGrid_; }
    db::DataSet &compRow() { return FIBCompQuery; }
    // The player match dialog of a game (installed with the program's windows).
    static std::function<bool(QWidget *parent, int matchId, int team1, int team2, bool singles, int gameNo)> &
    PlayerMatchEditor();

protected:
    // Enter in a grid stays in the grid: it never presses OK.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildPages();
    void buildMatchControls();
    void buildBowlsSets();
    void buildScoreLayout();
    void openMatch();
    void countOnLadder();
    void openTeamStats(int side);
    void openLineup(int side);
    void SetupLineupColumns(int side);
    void SetupTeamStatColumns(int side);
    void scoreFieldChanged(int side, const QString &field);
    void matchFieldChanged(const QString &field);
    void washoutClicked(bool on);
    void calcBowlsSetResult();
    bool submitAll();
    void applyAll(db::Transaction &tr);
    // Both line-ups written in the window's transaction (not committed).
    void applyLineups();
    void discardAll();
    // The six set scores as both result windows read them.
    TBowlsSetScores bowlsSetScores() const;
    // The words refusing the save while a shown score editor that takes
    // whole numbers holds anything else; empty when none does.
    QString wholeScoreRefusal() const;
    // The same for a period's score (basketball by quarters): a typed value
    // of Row, or every stored period.
    QString periodScoreRefusal(int side, int row, const QVariant &value) const;
    QString periodScoresRefusal() const;
    void showHelp();

    db::Connection &conn_;
    db::Transaction tr_;
    db::DataSet FIBMatchesQuery;
    db::DataSet FIBTeam1StatsQuery, FIBTeam2StatsQuery;
    db::DataSet FIBGameLineup1Query, FIBGameLineup2Query;
    db::DataSet FIBPlayerRolesQuery;
    db::DataSet FIBGroundQuery;
    db::DataSet FIBFinalsTypeQuery;

    QTabWidget *pages_ = nullptr;
    QWidget *page_[12] = {};
    QWidget *scoreArea_ = nullptr;
    QLabel *compLabel_ = nullptr, *seasonLabel_ = nullptr, *matchTypeLabel_ = nullptr;
    QButtonGroup *choice_ = nullptr, *bowlsChoice_ = nullptr, *battingOrder_ = nullptr;
    QCheckBox *washout_ = nullptr, *bowlsWashout_ = nullptr;
    QGroupBox *bonusGroup_ = nullptr, *penaltyGroup_ = nullptr;
    QGroupBox *bowlsSets_[2] = {}, *bowlsRinks_[2] = {};
    QTableView *lineupGrid_[2] = {};
    QTableView *teamGrid_[2] = {};
    QLabel *teamLabel_[2] = {};
    QLabel *playersLabel_[2] = {};
    QPushButton *undo_ = nullptr, *ok_ = nullptr, *cancel_ = nullptr, *help_ = nullptr;
    std::unique_ptr<ui::FieldBindings> matchFields_, bowlsFields_, detailFields_, reportFields_;
    std::vector<std::unique_ptr<ui::FieldBindings>> scoreFields_;   // rebuilt by each opening
    std::vector<std::unique_ptr<ui::FieldBindings>> scoreExtras_;   // bonus and penalty points
    std::unique_ptr<ui::FieldBindings> highlightFields_[2];
    std::unique_ptr<ui::DataSetModel> lineupModel_[2], teamModel_[2];
    QList<TStatColumn> lineupColumns_, teamColumns_;
    QList<QPair<int, int>> removedPlayers_;   // (team, player) whose roles go with the save
    db::DataSetSubscription subs_[3];
    QVariantMap opened_;                     // the result columns as the row was opened
    bool useSuperGoals_ = false;
    double superGoalPts_ = 0;
    bool usePlayerPosn_ = false;
    int compStyle_ = 0, competitorType_ = 0, groupNo_ = 0;

    // Players pages, rinks and periods.
    void buildPlayerPages();
    void buildRinkPages();
    void TabSheetTeamShow(int side);
    void lineupMenu(int side, const QPoint &pos);
    void registeredMenu(int side, const QPoint &pos);
    void appendLineupRow(int side, int playerId, const QString &surname, const QString &firstName,
                         const QVariant &playNo, int playPos, int status);
    void writeEntryRows(db::Transaction &tr);
    void applyBowlsOutcome();
    void rinkChanged(int side);
    void bowlsForfeitChosen(int option);
    void periodScoreChanged(int side);
    void setupPeriodGrid(int side);
    db::DataSet FIBPlayerQuery{tr_}, FIBPlayerQuery2{tr_};
    void buildGamesPage();
    void applyLineups(db::Transaction &tr);
    void gameCellChanged(int row, int column);
    db::DataSet FIBPlayerMatchQuery{tr_};
    db::DataSet FIBMatchFixtureQuery{tr_}, FIBCompQuery{tr_};
    QTableView *gamesGrid_ = nullptr;
    QPushButton *createGames_ = nullptr;
    std::unique_ptr<ui::DataSetModel> gamesModel_;
    std::unique_ptr<ui::FieldBindings> templateFields_;
    db::DataSet FIBBowls1Query{tr_}, FIBBowls2Query{tr_};
    QTableView *regGrid_[2] = {};
    QTableWidget *footer_[2] = {};
    QTableView *periodGrid_[2] = {};
    QPushButton *quickPeriods_ = nullptr;  // the period commands on the match page
    QObject *hintBlocker_ = nullptr;       // while hints are off
    QLabel *aggLabel_[2] = {}, *ptsLabel_[2] = {};
    QButtonGroup *forfeit_ = nullptr;
    std::unique_ptr<ui::FieldBindings> rinkFields_[2];
    std::unique_ptr<ui::DataSetModel> regModel_[2], periodModel_[2];
    db::DataSetSubscription rinkSubs_[2], periodSubs_[2];
    QSet<QPair<int, int>> seasonFlags_;   // (team, player) whose season statistics are rebuilt
    bool lineupShown_[2] = {false, false};
    std::function<void(db::DataSet &)> teamFormula_[2];   // detached while the federation's "Teams" page is not shown
    TRinkResult rinkResult_;
    int numRinks_ = 0;
    // Line-up commands.
    void buildLineupCommands();
    void followLineupGrid(int side);
    void applyPlayNoSort(int side);
    void updateEditingLabel(int side);
    QPushButton *prevGame_[2] = {};
    QLabel *editingLabel_[2] = {};
    QWidget *registeredPane_[2] = {};
    QWidget *lineupHeader_[2] = {};
    QSplitter *playersSplitter_[2] = {};
    bool maximised_[2] = {false, false};
    int playNoSort_[2] = {0, 0};
    db::DataSetSubscription lineupSubs_[2];
    QTimer *tmrHintTimer_ = nullptr;
    QString hintText_;
    QPair<QTableView *, int> lastHinted_{nullptr, -1};
    bool hintShown_ = false;
    // Match page commands.
    void buildQuickButtons();
    void showReloadedLists();
    int gameSets() const;
    int gameWinningScore() const;
    QSpinBox *setsSpin_ = nullptr, *winningSpin_ = nullptr;
    QPushButton *recreate_ = nullptr, *templateButton_ = nullptr;
    QGroupBox *matchInfo_ = nullptr;   // venue, date and time for competitions of players
    std::unique_ptr<ui::FieldBindings> matchInfoFields_;
};

// Opens the window for the match (the one way every caller opens it) and
// returns its modal result.
int OpenGeneralResultsForm(int matchId, int competitorKind, QWidget *parent = nullptr);
// Opens the entry window the match's competition uses: the cricket scorecard
// for cricket, else the full match entry with the competition's competitor kind.
int OpenMatchEntryForm(int matchId, QWidget *parent = nullptr);

} // namespace pennant::results
