#pragma once
// "Statistics Profile Administration" (the list of profiles) and "Editing
// Stats Profile" (one profile's statistics per code type).
#include "platform/ui/Form.h"

#include <platform/db/DataSet.h>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTableView;

namespace pennant {

namespace db { class Connection; }
namespace ui { class DataSetModel; class FieldBindings; }

class TStatsProfileForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TStatsProfileForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TStatsProfileForm() override;

    // Loads the profile, or creates a new one of the current sport when none has the id.
    void OpenProfile(int profileId);
    int profileId() const { return ProfileID; }
    bool isNewProfile() const { return IsNew; }

    // The tab of a code type (-4, -5, -7, -6, -8).
    void ShowCodeType(int codeType);
    int codeType() const { return CodeType; }
    // The grids' selections act on these.
    void AddClick();
    void RemoveClick();
    void MoveClick(bool up);
    void EditTopN();
    void EditDisplayName();
    void SetDefaultSort();
    void RemoveDefaultSort();
    void ChangeCalculatedStatus();
    void ChangeUploadToWeb();
    // The pop-up menu of the active list for its selection.
    QMenu *activeMenu();
    bool OKClick();
    void CancelClick();

    QTableView *activeGrid() const { return ActiveGrid; }
    QTableView *inactiveGrid() const { return InactiveGrid; }
    QString activeCountText() const;
    QString inactiveCountText() const;
    ui::FieldBindings *fields() const { return Fields; }

    db::DataSet FIBProfile;
    db::DataSet FIBSports;
    db::DataSet FIBActive;
    db::DataSet FIBInactive;

protected:
    void reject() override;

private:
    void reloadLists(int keepCodeId = 0);
    QList<int> selectedActiveCodes() const;
    int currentActiveCode() const;
    void commitAll();

    db::Connection &conn_;
    int ProfileID = 0;
    int CodeType = -4;
    bool IsNew = false;
    bool closing_ = false;
    QString Lang;
    ui::FieldBindings *Fields = nullptr;
    QTabBar *Tabs = nullptr;
    QTableView *ActiveGrid = nullptr;
    QTableView *InactiveGrid = nullptr;
    ui::DataSetModel *ActiveModel = nullptr;
    QLabel *ActiveLabel = nullptr;
    QLabel *InactiveLabel = nullptr;
    QPushButton *UpButton = nullptr;
    QPushButton *DownButton = nullptr;
    QMenu *Popup = nullptr;
};

class TEditStatsProfileForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditStatsProfileForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditStatsProfileForm() override;

    // OnlyCurrentSport: only the current sport's profiles ("Show all Sports" unticked).
    void SetSportFilter(bool onlyCurrentSport, int value = 0);
    // The "Apply" button is shown only where profiles are applied from this
    // window (the main menu's command, not the competition form).
    void SetApplyVisible(bool visible);
    QPushButton *applyButton() const { return ApplyButton; }
    void RefreshProfiles();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void ApplyClick();
    void ExportClick();

    QTableView *grid() const { return Grid; }
    QString countText() const;
    QPushButton *editButton() const { return EditButton; }
    QCheckBox *allSportsBox() const { return AllSports; }

    // Tests: called with the profile window shown instead of running it modally.
    std::function<void(TStatsProfileForm &)> onProfileFormShown;
    // The multi-select pick list of competitions (ids chosen as texts; empty
    // when cancelled); by default a window of the program.
    static std::function<QStringList(db::Connection &, const QString &sql)> &PickCompetitions();

    db::DataSet FIBProfiles;

private:
    int runProfileForm(int id);
    int currentProfile() const;

    db::Connection &conn_;
    bool OnlyCurrentSport = true;
    QTableView *Grid = nullptr;
    QLabel *CountLabel = nullptr;
    QCheckBox *AllSports = nullptr;
    QLineEdit *Search = nullptr;
    QPushButton *EditButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *ApplyButton = nullptr;
};

// The statistics profile administration (the window of the command
// ConfigureStatsProfiles1Click), modal, over the profiles of the default
// sport; ShowApply shows its "Apply" button (the menu's; a window opening it
// itself runs it as its command without, OpenAsMainCommand).
void ShowStatsProfileAdmin(db::Connection &conn, bool showApply, QWidget *parent = nullptr);

} // namespace pennant
