#pragma once
// The main window: menus of the main commands, the status bar, the area that
// holds the Navigation Centre, and the opening of the working database from
// its one-shot timer (TDatabaseOpening) one second after it is first shown.
// Closing it while a database is open closes only the database (through the
// Navigation Centre); a second close ends the program.

#include "shell/startup/DatabaseOpening.h"
#include "shell/startup/NavCentreForm.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;

namespace pennant {

class TNavCentreForm;

// The workstation settings read when the main window is created.
void ReadWorkstationSettings();

class TPennantryMainForm : public QMainWindow {
    Q_OBJECT
public:
    TPennantryMainForm(TMaindataModule &module, OpeningHooks hooks, QWidget *parent = nullptr);
    ~TPennantryMainForm() override;

    TDatabaseOpening &opening() { return *opening_; }
    TNavCentreForm *navCentre() const { return navCentre_; }
    QLabel *statusPanel(int i) const { return panels_[i]; }

    // Brings the program to the front (the single-instance hand-over).
    void BringProgramToFront();
    void UpdateStatusBar();
    void EnableMainMenus(bool value);

    // The skin controller's handler for each form about to be skinned: the
    // skin name is the machine setting "Skin Name" (default "Coffee"), the
    // skin is used, and every form but the main window gets its controls
    // skinned (ApplySkinToForm).
    void PYCSkinControllerSkinForm(QWidget *form, QString &skinName, bool &useSkin);

    // The key handler of this window and, through SetupForm, of every other
    // form: F12 puts the names and select texts of the data sets of the form
    // it was pressed on on the clipboard. True when the key was used.
    bool FormKeyDown(QWidget *form, QKeyEvent *key);

signals:
    void navCentreShown();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildMenus();
    void showNavCentre();
    // The sport shown as the About box's edition.
    QString AboutEdition();
    QString edition_;
    TMaindataModule &module_;
    TDatabaseOpening *opening_ = nullptr;
    QMdiArea *mdi_ = nullptr;
    QPointer<TNavCentreForm> navCentre_;
    QLabel *panels_[5] = {};
    QList<QMenu *> mainMenus_;
    bool shownOnce_ = false;
};

} // namespace pennant
