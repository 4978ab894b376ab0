#pragma once
// The Data Manager window: the list of data locations, the selected
// location's details, Launch, and the maintenance commands that need no open
// working database. The work is DataManager's (DataManager.h); this window
// shows it and passes the user's commands on.

#include "maintenance/DataManager.h"
#include "platform/ui/ElidedLabel.h"
#include "platform/ui/Form.h"

#include <optional>

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace pennant {

// The questions the Data Manager's logic hands to its window: the first
// run's name (a refusal of the name typed shown first, as an error) and
// whether to launch data more recent than the program (a warning, Yes goes
// on). The window installs them on its manager.
void InstallDataManagerQuestions(DataManager &manager);

class Tfrmpnylaunch : public ui::Form {
    Q_OBJECT
public:
    explicit Tfrmpnylaunch(DataManagerEnvironment environment, QWidget *parent = nullptr,
                           LocationState &state = DataLocations());
    ~Tfrmpnylaunch() override;

    DataManager &manager() { return manager_; }
    // The hand-over after Launch closed the window with OK.
    const std::optional<DataManagerResult> &launchResult() const { return result_; }

    // The list's rows in display order: location numbers.
    QList<int> listedNumbers() const;
    int selectedNumber() const;
    void selectNumber(int number);

    QLabel *InstructionLabel = nullptr;
    QLabel *EditHintLabel = nullptr;
    QLabel *LabelLocations = nullptr;
    QLabel *lblpnlheader2 = nullptr;
    QLabel *Logo = nullptr;
    ui::ElidedLabel *lblDataLocation = nullptr;
    ui::ElidedLabel *lblBackupLocation = nullptr;
    QLabel *lblLastBackupDate = nullptr;
    QLabel *lblLastVerificationDate = nullptr;
    QTableWidget *LocationGrid = nullptr;
    QPushButton *Launch = nullptr;
    QPushButton *btnHelp = nullptr;
    QPushButton *btnExit = nullptr;
    QMenuBar *MenuBar = nullptr;
    QMenu *LocationMenu = nullptr;
    QTimer *UpdateCheckTimer = nullptr;
    QTimer *TimerLaunch = nullptr;

    // Menu items, by their captions.
    QAction *action(const QString &caption) const;

public slots:
    void FormShow();
    void FormActivate();
    void LaunchClick();
    void RemoveLocation1Click();
    void AddExistingLocation1Click();
    void MakeNewLocation1Click();
    void EditDetailsClick();
    void UpdateFromMainWorkstationClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void buildMenus();
    void fillList();
    void showSelected();
    void showView(const DataManager::LocationView &view);
    void exploreLocation();
    void changeMasterPassword();
    void viewUpgradeLog();
    void upgrade();
    void LocationMenuPopup();
    void PennantrySupport1Click();
    // Runs a handler's work; what it throws is shown, never passed on.
    void guarded(const std::function<void()> &work);
    QAction *addItem(QMenu *menu, const QString &caption, const std::function<void()> &handler, bool shown = true);

    DataManager manager_;
    std::optional<DataManagerResult> result_;
    QList<QAction *> actions_;
    bool shown_ = false;
    bool activating_ = false;
    int busy_ = 0; // handlers at work (their questions may be open)
};

} // namespace pennant
