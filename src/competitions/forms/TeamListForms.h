#pragma once
// "Team Administration": the teams of one competition or of a team-wide
// selection; add, edit, remove from the competition or delete, insert,
// regrade, name bowls teams after their players, archive and unarchive.
// "Archived Teams" lists the archived teams and brings chosen ones back.

#include "competitions/SetupLists.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/ListEditForm.h>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QRadioButton;

namespace pennant::competitions {

class TEditTeamForm : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TEditTeamForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditTeamForm() override;

    void RefreshCompetitionList();
    void ApplyCompetitionFilter();
    void RefreshTeamList();
    // The filter's value: a competition id above 0 or a TeamListFilter.
    int filterValue() const;
    void setFilterValue(int value);
    bool current() const;

    // Add, Edit and Delete, then whether Regrade is offered.
    void AddClick();
    void InsertClick();
    void EditClick();
    void DeleteClick();
    void RegradeClick();
    void ArchiveClick();
    void UnarchiveClick();
    void AssignTeamNameFromPlayers(bool warn, bool reposition);
    void AssignAllTeamNames();
    QList<int> selectedTeamIds() const;

    QComboBox *cbCompetition = nullptr;
    QRadioButton *rbCurrent = nullptr, *rbHistorical = nullptr;
    QPushButton *btnInsert = nullptr, *btnRegrade = nullptr, *btnArchive = nullptr, *btnUnarchive = nullptr;
    QMenu *popup = nullptr;
    QAction *actAssignName = nullptr, *actAssignAll = nullptr;

protected:
    void done(int result) override;

private:
    QVariant openTeam(bool adding);
    bool askDelete();
    void removeTeam();
    void updateRegrade();
    struct CompEntry
    {
        int id = 0;
        QString name;
        QString started, finalsDrawnUp;
        int teamsRegistered = 0, numTeams = 0;
    };
    const CompEntry *entry() const;
    QList<CompEntry> entries_;
    db::Connection &conn_;
    db::DataSet list_;
};

class TArchiveTeamDialog : public ui::ListEditForm
{
    Q_OBJECT
public:
    explicit TArchiveTeamDialog(db::Connection &conn, QWidget *parent = nullptr);
    ~TArchiveTeamDialog() override;

    void RefreshArchiveList();
    void UnArchiveButtonClick();
    QPushButton *btnUnarchive = nullptr;

private:
    db::Connection &conn_;
    db::DataSet list_;
};

} // namespace pennant::competitions
