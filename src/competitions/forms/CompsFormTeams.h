#pragma once
// The Teams tab of the competition form (captioned "Players" for singles of
// players): the competitors of the stage shown, the teams, members or
// promotion candidates that can join it, the pool of the focused competitor,
// and the commands that add, insert, edit, remove, renumber, pool and move
// competitors. The form creates one of these with its data sets, asks it to
// build its widgets with the other tabs, and to follow each reconfiguration
// (Refresh). What it needs of the form it asks of the form itself.

#include "competitions/PlayerCompetitors.h"
#include "competitions/forms/CompsForm.h"

#include <core/ErrorBox.h>
#include <core/WaitProgress.h>
#include <platform/db/DataSet.h>
#include <platform/ui/FieldBindings.h>

#include <QObject>

#include <exception>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;

namespace pennant::competitions {

// How a command of the competition form (RunCommand) shows what stopped it: a
// refusal as a warning, a database failure as the error box of "updating
// competition data", any other failure in its own words.
CommandFailures CompFormFailures();

class TCompTeamsTab : public QObject
{
    Q_OBJECT
public:
    // The pool row is edited in the form's saving transaction.
    TCompTeamsTab(TCompsForm &form, db::Connection &conn, db::Transaction &saveTr);
    ~TCompTeamsTab() override;

    // Builds the tab's widgets (with the form's other tabs).
    void Build();
    // Follows the form's configuration for a style: the stage menu, the
    // buttons and captions, then the lists.
    void Refresh(int style);

    db::DataSet &competitorData() { return competitors_; }
    db::DataSet &availableData() { return available_; }
    // The pool of the focused competitor; written by the form's save.
    db::DataSet &poolRow() { return poolRow_; }
    QTableView *competitorGrid() const { return competitorGrid_; }
    QTableView *availableGrid() const { return availableGrid_; }

    // True when the competitors are single players (not pairs or teams).
    bool singlePlayers() const;
    // True for a knockout of single players that are members.
    bool singlesOfMembers() const;
    // Reads the competitors and the available list of the stage shown again.
    void OpenTeamLists();
    // Shows the stage the tab opens on for a pool competition.
    void ChooseStageForTab();

    void AddButtonClick();
    // The add paths: a new team through the team form, a new member through
    // the member form (singles knockouts), members picked from a list
    // (other player competitions). True while the user goes on adding.
    bool AddNewTeam();
    bool AddNewMemberCompetitor();
    bool AddPlayerCompetitors();
    void InsertButtonClick();
    void EditButtonClick();
    void DeleteButtonClick();
    void RenumberButtonClick();
    void AssignPoolsClick();
    void MoveButtonClick();
    void AddPoolClick();
    void RegradeClick();
    void ChooseStage(QChar stage, int level = 0);
    // Popup of the available teams: "All", "Men", "Women" or "Mixed".
    void FilterBySex(const QString &sex);
    void CompetitionInfoClick();

    // Member Details on a new member, for a singles knockout's add: the new
    // member's id after OK, 0 after Cancel. The tab opens the window; a test
    // may answer in its place.
    std::function<int()> newMember;

    // The wait window's lines while competitors are entered one by one.
    static EntryProgress entryLines(WaitProgress *wait, const QString &first, const QString &each);

private:
    void followPoolRow();
    int focusedCompetitor() const;

    TCompsForm &form_;
    db::Connection &conn_;
    db::DataSet competitors_;
    db::DataSet available_;
    db::DataSet poolRow_;
    QString sexFilter_;

    QComboBox *stageChoice_ = nullptr;
    QTableView *competitorGrid_ = nullptr;
    QTableView *availableGrid_ = nullptr;
    QLabel *availableSelected_ = nullptr;
    QLabel *registered_ = nullptr;
    QGroupBox *competitorBox_ = nullptr;
    QGroupBox *poolBox_ = nullptr;
    ui::FieldBindings *poolFields_ = nullptr;
    QPushButton *addButton_ = nullptr, *insertButton_ = nullptr, *editButton_ = nullptr, *deleteButton_ = nullptr,
                *renumberButton_ = nullptr, *poolButton_ = nullptr, *moveButton_ = nullptr, *addPoolButton_ = nullptr,
                *regradeButton_ = nullptr;
};

} // namespace pennant::competitions
