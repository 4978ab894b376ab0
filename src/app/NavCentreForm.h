#pragma once
// The Navigation Centre: the home screen of an open database. Five tabs of
// large buttons and a side panel; every button runs a main-window command
// (MainCommands.h), which checks its right. Closing it closes the database
// ("Close the %s database now?") and brings back the choice of database.

#include "platform/ui/Form.h"

class QTabWidget;
class QLabel;
class QFrame;
class QPixmap;

namespace pennant {

// Which logo of the settings row the Navigation Centre shows: 1 the first
// (IDCTRL.Logo), anything else the second (IDCTRL.Logo2). The client
// configuration sets it; 1 until then.
int &DisplayLogoMode();

// The support address and the help centre's section page of the credit line.
extern const QString NavSupportAddress;
extern const QString NavHelpAddress;

class TNavCentreForm : public ui::FormWidget {
    Q_OBJECT
public:
    explicit TNavCentreForm(QWidget *parent = nullptr);

    QTabWidget *cxPCNavCentre = nullptr;
    QLabel *lblPnlHeader2 = nullptr;
    QLabel *AssociationLogo = nullptr; // the association's logo
    QFrame *LogoFrame = nullptr;  // its frame

    // Fits Picture into the box at top 90, left 24, 150 wide and 120 high,
    // centred, and draws the frame one pixel round it.
    void PlaceLogo(const QPixmap &picture);
    // The association's logo from the settings row (nothing while no
    // database is connected). Runs when the form becomes active and after
    // the Preferences command.
    void FormActivate();

    // Runs the button with this caption on the tab shown (or the side panel).
    bool clickButton(const QString &caption);
    // Asks and, on Yes, closes the database; false when the user kept it open.
    bool CloseDatabase(bool fromExitButton);
    // The closing steps of CloseDatabase without its questions (the program
    // ending on a termination signal).
    void CloseDatabaseNow();

    // The width the tabs have beside the side panel.
    int tabAreaWidth() const;

    static int LoadLastNavTab();
    static void SaveLastNavTab(int index);

signals:
    void databaseClosed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void tabChanging(int index);
    void fitTabCaptions();
    void StatisticsClick();
    void VotingClick();
    bool closing_ = false;
    QWidget *credit_ = nullptr;
};

} // namespace pennant
