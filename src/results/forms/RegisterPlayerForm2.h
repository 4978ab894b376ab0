#pragma once
// "Register a Player": members of a club (and members on a current permit to
// it) who are not registered in a team yet, with filters; the chosen members
// are checked against the competition's rules and registered one by one,
// each as one action. Opened from the full match entry (contexts 1 and 2:
// the new player also joins that side's line-up), the cricket scorecard
// (contexts 3 and 4: he joins both innings of that side) and the team window
// (context 11).
//
// The caller sets Context (and the calling window for contexts 1 to 4),
// calls OpenFormWith, shows the window modally and reloads its own lists.
#include "results/PlayerRegistration.h"

#include <platform/db/DataSet.h>
#include <platform/ui/Form.h>

#include <QDate>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace pennant::ui {
class DataSetModel;
}

namespace pennant::results {

class TGeneralResultsForm;
class TCricketResultsForm;

class TRegisterPlayerForm2 : public ui::Form
{
    Q_OBJECT
public:
    explicit TRegisterPlayerForm2(db::Connection &connection, QWidget *parent = nullptr);
    ~TRegisterPlayerForm2() override;

    int Context = RegisterFromTeam;
    TGeneralResultsForm *EntryForm = nullptr;   // contexts 1 and 2
    TCricketResultsForm *Scorecard = nullptr;   // contexts 3 and 4

    // Club, competition (0 or less: none), team and match (0 or less: none).
    void OpenFormWith(int clubId, int compId, int teamId, int matchId);
    // The labels, the registrations and the caller's side (run at the first showing).
    void FormShow();
    // The candidate list anew from the filters.
    void LoadPlayers();
    // Checks one member and registers him; true when registered.
    bool RegisterIfEligible(int playerId);
    // The register button: every selected member, then the summary.
    void RegisterSelected();
    void AddNewMemberClick();
    void SelectAll();
    void Search(const QString &text);

    int ClubID = 0, CompID = 0, TeamID = 0, MatchID = 0, SportID = 0;
    // The team's name as the calling window shows it (a team being added is
    // not in the database yet); empty: the name stored for TeamID.
    QString TeamCaption;
    QDate MatchDate;
    db::DataSet &candidates() { return players_; }
    db::DataSet &registrations() { return regPlay_; }

    QComboBox *SexFilter = nullptr, *RecordStatusFilter = nullptr, *PlayerStatusFilter = nullptr,
              *AgeFilter = nullptr, *SeasonFilter = nullptr, *AgeGroupFilter = nullptr;
    QLineEdit *SearchBox = nullptr;
    QTableView *Grid = nullptr;
    QLabel *TeamLabel = nullptr, *CompLabel = nullptr, *SelectedLabel = nullptr, *CountLabel = nullptr;
    QPushButton *RegisterButton = nullptr, *AddMemberButton = nullptr, *CloseButton = nullptr,
                *HelpButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void loadLists();
    void updateSelectedCount();
    TCandidateFilter currentFilter() const;
    void selectComboData(QComboBox *box, int id);

    db::Connection &conn_;
    db::DataSet players_;
    db::DataSet regPlay_;
    db::DataSet seasons_;
    db::DataSet ageGroups_;
    ui::DataSetModel *model_ = nullptr;
    TCompetitionRules rules_;
    int seasonId_ = -1, ageGroupId_ = -1;
    bool anyMembershipStatus_ = false;
    bool shown_ = false;
};

// The openers the entry windows and the team window call.
void ShowRegisterPlayerForEntry(TGeneralResultsForm &entry, int side);
void ShowRegisterPlayerForScorecard(TCricketResultsForm &scorecard, int team);
void ShowRegisterPlayerForTeam(int clubId, int compId, int teamId, const QString &teamName = {});

} // namespace pennant::results
