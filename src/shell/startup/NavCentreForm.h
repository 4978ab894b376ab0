#pragma once
// The Navigation Centre: the home screen of an open database. Five tabs of
// large buttons and a side panel; every button runs a main-window command
// (MainCommands.h), which checks its right. Closing it closes the database
// ("Close the %s database now?") and brings back the choice of database.

#include <QWidget>

class QTabWidget;
class QLabel;

namespace pennant {

class TNavCentreForm : public QWidget {
    Q_OBJECT
public:
    explicit TNavCentreForm(QWidget *parent = nullptr);

    QTabWidget *cxPCNavCentre = nullptr;
    QLabel *lblPnlHeader2 = nullptr;

    // Runs the button with this caption on the tab shown (or the side panel).
    bool clickButton(const QString &caption);
    // Asks and, on Yes, closes the database; false when the user kept it open.
    bool CloseDatabase(bool fromExitButton);

    static int LoadLastNavTab();
    static void SaveLastNavTab(int index);

signals:
    void databaseClosed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void StatisticsClick();
    void VotingClick();
    bool closing_ = false;
};

} // namespace pennant
