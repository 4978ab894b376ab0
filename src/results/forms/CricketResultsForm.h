#pragma once
// "Cricket Match Entry Form": the result of one cricket match, innings by
// innings, with the players, the result types and points, dates, venue,
// notes and reports. The editors are bound to the match row and the four
// innings rows held in memory; OK hands them to the save routine as one
// action. Cancel, Escape and the close box drop them only after the form's
// typed-work question (its Yes is OK).
#include "results/CricketMatch.h"
#include "results/MatchVotes.h"

#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;

namespace pennant::results {

class TCricketResultsForm : public ui::Form
{
    Q_OBJECT
public:
    TCricketResultsForm(db::Connection &connection, int matchId, QWidget *parent = nullptr);
    ~TCricketResultsForm() override;

    int MatchID = 0;
    // True when the saved result differs from what the match had.
    bool ResultsChanged = false;

    // The controls tests and callers reach.
    db::DataSet &matchData() { return match_; }
    db::DataSet &inningsData(int team, int innings) { return *innings_[team - 1][innings - 1]; }
    ui::FieldBindings &matchFields() { return *matchFields_; }
    ui::FieldBindings &inningsFields(int team, int innings) { return *inningsFields_[team - 1][innings - 1]; }
    QCheckBox *recalculationBox() const { return recalc_; }
    QPushButton *undoButton() const { return undo_; }
    QTableView *registeredPlayers(int team) const { return registered_[team - 1]; }
    QTableView *matchPlayers(int team) const { return inMatch_[team - 1]; }
    QLabel *playerCount(int team) const { return countLabel_[team - 1]; }
    QTabWidget *tabs() const { return tabs_; }
    // The player-innings grid of a team (1 or 2) and innings (1 or 2).
    db::DataSet &playerInningsData(int team, int innings) { return *playerInnings_[team - 1][innings - 1]; }
    QTableView *playerInningsGrid(int team, int innings) const { return piGrid_[team - 1][innings - 1]; }
    // "Show Alternate ID" on each team's tab (they follow each other): the
    // player-innings grids show the member's alternate id ("ALT ID") in
    // place of the member number ("ID No").
    QCheckBox *ShowAlternateID[2] = {nullptr, nullptr};
    void SetShowAlternateID(bool on);
    static constexpr int IdColumn = 1;
    static constexpr int AltIdColumn = 11;

    // The commands of the window.
    void ChooseResultType(int team, int typeId);
    void WicketsChanged(int team, int innings);
    void SetExtras(int team, int innings);
    void AddSelectedPlayers(int team);
    void RemoveSelectedPlayer(int team);
    void Save();
    void Undo();
    void UpdatePlayers();
    // Shows the date boxes of the first Days days (nothing changes for 0 or less).
    void ShowHideDays(int days);
    void AddFirstInningsPlayers(int team);
    // Posts a grid row still being edited; false (with the error shown) when it cannot be stored.
    bool PostPlayerInnings();
    const TCricketMatch &matchInfo() const { return info_; }

    // "Register or Add New Player to team": the registration window for the
    // side; the program's own unless replaced (tests).
    static std::function<void(TCricketResultsForm &form, int team)> &RegisterPlayerOpener();
    void RegisterNewPlayer(int team);

    // "Votes": players of the first innings without votes, the votes given
    // and the competition's voting system. Each change is kept at once.
    void LoadVotes();
    void AddVotes();
    void EditVotes();
    void DeleteVotes();
    TMatchVotes &votes() { return *votes_; }
    QTableView *VoteCandidatesGrid = nullptr;
    QTableView *VotesGrid = nullptr;
    QGroupBox *VotingSystemBox = nullptr;
    QLabel *NumberOfVotesLabel = nullptr;
    QPlainTextEdit *VotingMethodText = nullptr;

    // "Officials": the match officials, read only here; Edit opens the
    // match official allocation (OpenOfficialAllocation) and reads them again.
    void OpenOfficials();
    void EditOfficials();
    db::DataSet &officials() { return officials_; }
    QTableView *OfficialsGrid = nullptr;

    // "&Reported Offence" on a player-innings grid: a tribunal case for the
    // player of the current row, kept only when the tribunal window ends
    // with OK. The window (OpenReportedOffence) gets the case's id and the
    // action's transaction, in which the case is written; the action commits
    // once after the window kept it.
    void ReportOffence(int team, int innings);

    // The windows the scorecard opens (replaceable): the match official
    // allocation of the match, and the tribunal window on a reported
    // offence's case (true when it kept the case).
    std::function<void(int compId, int matchId)> OpenOfficialAllocation;
    std::function<bool(db::Transaction &tr, int tribunalId)> OpenReportedOffence;

private:
    void load();
    // The match and its innings as stored now, the edits thrown away.
    void reloadMatch();
    void buildMatchTab(QWidget *page);
    void buildPlayersTab(QWidget *page);
    void buildVotesTab(QWidget *page);
    void buildOfficialsTab(QWidget *page);
    QWidget *buildTeamTab(int team);
    // The scorecard as the data sets hold it now, and back.
    TCricketPoints cardFromData() const;
    void cardToData(const TCricketPoints &card);
    QString submitAll();

    db::Connection &conn_;
    TCricketMatch info_;
    QList<TResultType> types_;
    db::DataSet match_;
    std::unique_ptr<db::DataSet> innings_[2][2];
    db::DataSet grounds_;
    db::DataSet howOut_;
    std::unique_ptr<db::DataSet> playerInnings_[2][2];
    std::unique_ptr<db::DataSet> fielders_[2][2];  // the other side's players of that innings
    QTableView *piGrid_[2][2] = {};
    db::DataSet registeredData_[2];
    db::DataSet inMatchData_[2];
    std::unique_ptr<TMatchVotes> votes_;
    db::DataSet officials_;
    std::unique_ptr<ui::FieldBindings> matchFields_;
    std::unique_ptr<ui::FieldBindings> inningsFields_[2][2];
    QTabWidget *tabs_ = nullptr;
    // The pages read when they are entered.
    QWidget *playersPage_ = nullptr, *votesPage_ = nullptr, *officialsPage_ = nullptr;
    QCheckBox *recalc_ = nullptr;
    QPushButton *undo_ = nullptr;
    QTableView *registered_[2] = {};
    QTableView *inMatch_[2] = {};
    QLabel *countLabel_[2] = {};
    bool resultTyped_ = false;
    bool updating_ = false;
};

// Opens the scorecard of a match modally; true when it closed with OK.
bool ShowCricketResults(int matchId, QWidget *parent = nullptr);

} // namespace pennant::results
