#pragma once
// The main window: menus of the main commands, the status bar, the area that
// holds the Navigation Centre, and the opening of the working database from
// its one-shot timer (TDatabaseOpening) one second after it is first shown.
// Closing it while a database is open closes only the database (through the
// Navigation Centre); a second close ends the program.

#include "core/MainCommand.h"
#include "app/DatabaseOpening.h"
#include "app/NavCentreForm.h"

#include "platform/ui/Form.h"

#include <QMap>
#include <QPointer>
#include <functional>

class QLabel;
class QMdiArea;

namespace pennant {

class TNavCentreForm;

// The workstation settings read when the main window is created.
void ReadWorkstationSettings();

class TPennantryMainForm : public ui::FormMainWindow {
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
    // The panels' widths for the window's width and their texts: the three
    // small ones 60 pixels or their text's width, panels 0 and 1 half of the
    // rest each, panel 1 at least its text's width.
    void FitStatusPanels();
    // The width a panel needs to show its whole text, at least Least.
    static int StatusPanelWidth(const QLabel *panel, int least);
    // The window fills the screen's work area.
    void MaximiseToWorkArea();
    // The client area's background: the beta picture for a beta version, the
    // grey-to-silver gradient for client "0003", else the program's picture.
    void SetBackground();
    // After a change of the interface language: the window is shown again
    // (work area, the words when there are any, background, status bar).
    void LanguageChanged();
    // The test-data picture, shown when a database opens in test mode.
    void SetTestBackground();
    // What the client area shows: "gradient" or the picture's glyph name.
    QString BackgroundName() const { return background_; }
    void EnableMainMenus(bool value);

    // The skin controller's handler for each form about to be skinned: the
    // skin name is the machine setting "Skin Name" (default "Coffee"), the
    // skin is used, and every form but the main window gets its controls
    // skinned (ApplySkinToForm).
    void PYCSkinControllerSkinForm(QWidget *form, QString &skinName, bool &useSkin);

    // The menu item (or sub-menu) of that item name, e.g. "Voting2"; null when none.
    QAction *MenuItem(const QString &itemName) const;
    // The menus shown by the default sport (DefaultSportKind) and the client:
    // every rule starts from the menus' first state, so that a database of
    // another sport opened later in the same run gets its own menus.
    void SetSportMenus();
    // "&Tournaments" for the leagues item when 3x3 basketball is enabled,
    // else "&Leagues/Associations".
    void SetLeagueMenuCaption();
    // The "&Daily Administration" menu opens: the 3on3 upload is offered for
    // basketball only.
    void mnuDailyAdminClick();
    // Closes every child window but the Navigation Centre; true when at most
    // one child window is left (false when a window refused to close).
    bool CloseAllForms();
    // "Current Active Forms", a rule, then the name of every window the main
    // window owns, one a line; ShowActiveForms shows it in a message box.
    QString ActiveFormsText() const;
    void ShowActiveForms();
    void Exit1Click() { close(); }
    // The database closed as Exit closes it, without asking (the program is
    // ending on a termination signal).
    void EndSession();

    // The windows that exist at most once: the command that opens one comes
    // here with the subsystem's function that creates it (owner: this
    // window). While its window is open the command only brings it to the
    // front (restored when minimised); when it closes its flag goes back to
    // false and the command creates a new one.
    void SetSingleWindow(MainCommand command, std::function<QWidget *(QWidget *owner)> create);
    // The same with a layout step, run on the window after it was created and
    // each time it is brought to the front again.
    void SetSingleWindow(MainCommand command, std::function<QWidget *(QWidget *owner)> create,
                         std::function<void(QWidget *window)> layout);
    bool ClearancesOpen = false;
    bool ExceptionDatesOpen = false;
    bool UsersOpen = false;
    bool LevelsOpen = false;
    bool MembersOpen = false;
    bool CompetitionsOpen = false;
    bool ReportsOpen = false;
    // Set before the member list opens: true opens it as the match-official list.
    bool MatchOfficialMode = false;

    QMdiArea *mdiArea() const { return mdi_; }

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
    struct SingleWindow {
        bool *flag = nullptr; // null: the window's existence is the flag
        QPointer<QWidget> window;
        std::function<QWidget *(QWidget *)> create;
        std::function<void(QWidget *)> layout;
    };
    void buildMenus();
    void openSingle(MainCommand command);
    QMap<MainCommand, SingleWindow> singles_;
    QMap<QString, QAction *> items_;
    QMap<QString, bool> firstVisible_;
    void showNavCentre();
    // The sport shown as the About box's edition.
    QString AboutEdition();
    QString edition_;
    void showBackgroundPicture(const QString &glyph);
    QString background_;
    TMaindataModule &module_;
    TDatabaseOpening *opening_ = nullptr;
    QMdiArea *mdi_ = nullptr;
    QPointer<TNavCentreForm> navCentre_;
    QLabel *panels_[5] = {};
    bool shownOnce_ = false;
};

} // namespace pennant
