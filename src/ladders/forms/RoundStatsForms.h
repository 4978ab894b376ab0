#pragma once
// "Viewing Round Statistics" (the round leaders of a group and statistic) and
// "Voting Tallies" (vote totals per player with the votes per match).
#include "platform/ui/Form.h"

#include <platform/db/DataSet.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTableView;

namespace pennant {

namespace db { class Connection; }
namespace ui { class DataSetModel; }

class TViewRoundStatsForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TViewRoundStatsForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TViewRoundStatsForm() override;

    void OpenForCompetition(int compId);
    void RefreshRoundStats();
    void ExportRoundStats(int format);

    QComboBox *groupBox() const { return GroupBox; }
    QComboBox *statBox() const { return StatBox; }
    QSpinBox *roundEdit() const { return RoundEdit; }
    QCheckBox *allRoundsBox() const { return AllRounds; }
    QTableView *grid() const { return Grid; }
    QString countText() const;
    QString compName() const { return CompName; }

    db::DataSet FIBGroups;
    db::DataSet FIBStatChoices;
    db::DataSet FIBRoundStats;

private:
    void setValueCaption(const QString &caption);

    db::Connection &conn_;
    int CompID = 0;
    QString CompName;
    QLabel *CompLabel = nullptr;
    QComboBox *GroupBox = nullptr;
    QComboBox *StatBox = nullptr;
    QSpinBox *RoundEdit = nullptr;
    QCheckBox *AllRounds = nullptr;
    QTableView *Grid = nullptr;
    ui::DataSetModel *Model = nullptr;
    QLabel *CountLabel = nullptr;
    bool loading_ = false;
};

class TViewVotingForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TViewVotingForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TViewVotingForm() override;

    int FTag = 0; // 0 votes, 1 sponsor votes
    int CompID = 0;
    // What showing does: the selects for FTag, both opened for the competition.
    void OpenTallies();
    void ExportVotes(int format);

    QTableView *grid() const { return Grid; }
    QTableView *matchesGrid() const { return MatchesGrid; }
    QString compText() const;
    // The match rows shown under the current player.
    int visibleMatchRows() const;

    db::DataSet FIBTally;
    db::DataSet FIBMatches;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void followPlayer();

    db::Connection &conn_;
    QLabel *CompLabel = nullptr;
    QTableView *Grid = nullptr;
    QTableView *MatchesGrid = nullptr;
    bool opened_ = false;
};

} // namespace pennant
