#pragma once
// "Match Official Allocation": members, teams or clubs allocated as officials
// to the matches of a competition (or of one match). The window lists the
// matches, the allocations of the current match and the candidates of the
// chosen kind; allocating runs the checks of MatchOfficials.h and opens the
// details of the new allocation, removing asks first. Each allocation or
// removal is written with the match's count as one action.
//
// Callers set CompID (the competition chosen first, 0 none) and MatchID (a
// match id: single-match mode, only that match listed and the competition
// fixed), show the window modally and read their own data again afterwards.
// A changed "Officials Required" is saved when another competition is chosen
// and when the window closes.

#include <platform/db/DataSet.h>
#include <platform/ui/DataGrid.h>
#include <platform/ui/FieldBindings.h>
#include <platform/ui/Form.h>

#include "organisation/MatchOfficials.h"

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace pennant::organisation {

class TUpdateUmpiresForm : public ui::Form {
    Q_OBJECT
public:
    explicit TUpdateUmpiresForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TUpdateUmpiresForm() override;

    int CompID = 0;
    int MatchID = 0;

    // Loads the competitions and the chosen one's matches (the first showing
    // does this; tests may call it before).
    void Start();

    // The candidate the cursor stands on (id 0: none).
    OfficialCandidate CurrentCandidate() const;
    int CurrentMatchID() const;
    // Chooses the competition of the list (posting a changed "Officials Required" first).
    void ChooseCompetition(int compId);
    // Shows the candidates of a kind (1 members, 2 teams, 3 clubs).
    void ShowKind(int kind);
    // The members' filter: only those available on the match's weekday.
    void SetAvailabilityFilter(bool on);

    db::DataSet &competitions() { return comps_; }
    db::DataSet &matches() { return matches_; }
    db::DataSet &allocations() { return allocations_; }
    db::DataSet &members() { return members_; }
    db::DataSet &teams() { return teams_; }
    db::DataSet &clubs() { return clubs_; }
    QWidget *requiredBox() const;

    QRadioButton *rbCurrent = nullptr, *rbHistorical = nullptr;
    QRadioButton *rbIndividuals = nullptr, *rbTeams = nullptr, *rbClubs = nullptr;
    QComboBox *cbCompetition = nullptr;
    ui::DataGrid *MatchGrid = nullptr, *AllocationGrid = nullptr;
    ui::DataGrid *MemberGrid = nullptr, *TeamGrid = nullptr, *ClubGrid = nullptr;
    QLabel *lblCount = nullptr;
    QPushButton *btnAllocate = nullptr, *btnRemove = nullptr, *btnEditType = nullptr;
    QPushButton *btnClose = nullptr, *btnHelp = nullptr;
    QAction *actEditType = nullptr, *actDefaultPayments = nullptr;
    QAction *actByAvailability = nullptr, *actShowAll = nullptr;

public slots:
    void AllocateClick();
    void RemoveClick();
    // The details dialog on the current allocation (add mode right after an allocation).
    void EditTypeClick(bool addMode = false);
    void DefaultPaymentsClick();
    void ScheduleClick(bool allDates);
    void EditOfficialClick();
    void AddNewOfficialClick();
    void CloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void buildMatchGrid(bool playerSides);
    void loadCompetitions();
    void loadMatches(int keepMatch);
    void loadAllocations(const QVariantList &keep = {});
    void loadMembers(int keepMember);
    void loadCandidates();
    void matchChanged();
    void updateButtons();
    void updateCount();
    bool saveRequired();
    int sportId() const;
    int requiredNow();
    db::DataSet &candidateSet() const;

    db::Connection &connection_;
    db::DataSet comps_, matches_, allocations_, members_, teams_, clubs_;
    ui::FieldBindings *requiredFields_ = nullptr, *memberCard_ = nullptr, *memberMoney_ = nullptr;
    QGroupBox *card_ = nullptr;
    QStackedWidget *candidatePages_ = nullptr;
    QWidget *matchHost_ = nullptr;
    bool started_ = false;
    bool playerSides_ = false;
    bool filling_ = false;
    int kind_ = OfficialMember;
    int weekday_ = 0;
    int matchId_ = 0;
};

// The window in single-match mode on the match of the competition, modally.
void ShowMatchOfficialAllocation(db::Connection &connection, int compId, int matchId, QWidget *parent = nullptr);

} // namespace pennant::organisation
