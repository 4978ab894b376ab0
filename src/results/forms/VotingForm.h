#pragma once
// "Voting Entry" / "Sponsor Voting Entry": the players of one match, and the
// votes given to them. Double-clicking a player gives him votes (each one
// written at once), double-clicking an allocation takes it away; OK checks
// the allocation against the competition's voting system and only warns.
#include "results/VoteEntry.h"

#include <platform/db/DataSet.h>
#include <platform/ui/Form.h>

class QSortFilterProxyModel;
class QTableView;

namespace pennant::ui {
class DataSetModel;
}

namespace pennant::results {

class TVotingForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TVotingForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TVotingForm() override;

    int MatchID = 0;
    VoteKind Kind = VoteKind::Ordinary;   // the form's Tag: 0 ordinary, 1 sponsor

    // Reads the match, its competition and voting system and loads both lists.
    void FormShow();
    // Double-click on the player of Row (0-based) of the player list.
    void GiveVotes(int row);
    // Double-click on the allocation of Row (0-based, as the grid shows it).
    void TakeVotes(int row);
    // OK: true when the form closed.
    bool Finish();

    db::DataSet &players() { return FIBPlayersQuery; }
    db::DataSet &votes() { return FIBVotesQuery; }
    QTableView *playerGrid() const { return playerGrid_; }
    QTableView *votesGrid() const { return votesGrid_; }
    const TVoteSystem &system() const { return system_; }

    db::DataSet FIBPlayersQuery;
    db::DataSet FIBVotesQuery;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadVotes();
    void loadPlayers();

    db::Connection &conn_;
    TVoteSystem system_;
    bool cricket_ = false;
    bool shown_ = false;
    QString order_;
    QTableView *playerGrid_ = nullptr, *votesGrid_ = nullptr;
    ui::DataSetModel *playerModel_ = nullptr, *votesModel_ = nullptr;
    QSortFilterProxyModel *votesSorted_ = nullptr;
};

// Opens the vote entry of a match: Mode 1 ordinary votes ("Voting Entry"),
// any other sponsor votes ("Sponsor Voting Entry"); modal.
void ShowVotingEntry(int matchId, int mode);

} // namespace pennant::results
