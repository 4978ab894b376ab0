#pragma once
// Opening the working database, without any window of its own.
//
// TDatabaseOpening::Tick is one tick of the main window's one-shot timer
// (one second, armed when the main window is shown and each time the
// Navigation Centre closes the database):
//   - a database named on the command line ("/db=") is opened, once: whatever
//     happens it is forgotten, so that a retry goes through the Data Manager;
//   - otherwise the Data Manager chooses (its Cancel ends the program);
//   - a failed opening re-arms the timer: one second later the Data Manager
//     is shown again.
//
// OpenWorkingDatabase: connect with the administrator's credentials; sign in
// (the "/u=" "/p=" pair or the Data Manager's automatic login, else the login
// dialog filled with them); the user's rights from the security level; the
// warning when another workstation is upgrading; bootstrap and upgrade; the
// client configuration; the rights again; the expiry of officials; the
// definition files (not on the first run, with the main menus disabled); the
// default sport and the menus that follow it; the customer's words in the
// report names; the logos; the IDCTRL copies and the last choices; the
// start-up wizard or the release notes; the start-up fix-ups; the Navigation
// Centre. At the end, whatever happened, the machine setting "First Time Run"
// is set to 0. A failed opening closes the connection.

#include "app/OpeningHooks.h"

#include <QObject>
#include <QTimer>
#include <QDateTime>
#include <functional>

namespace pennant {

class TMaindataModule;

class TDatabaseOpening : public QObject {
    Q_OBJECT
public:
    TDatabaseOpening(TMaindataModule &module, OpeningHooks hooks, QObject *parent = nullptr);

    OpeningHooks &hooks() { return hooks_; }
    // The one-shot opening timer; 1000 ms.
    QTimer &timer() { return timer_; }
    void arm() { timer_.start(); }

    // One tick of the timer.
    void Tick();
    // Opens the database whose name is set in the module; true on success.
    bool OpenWorkingDatabase();

    // Applies what the Data Manager handed back.
    void ApplyDataManagerResult(const DataManagerResult &result);

    int openings() const { return openings_; }
    int dataManagerShown() const { return dataManagerShown_; }
    QDateTime LoginTime;
    bool FirstTimeRun = false;
    bool ImportingDefinitions = false;
    QString lastFailure; // why the last opening failed (for the log)

signals:
    void opened();
    void failed(const QString &why);
    // The Data Manager was cancelled: the program ends.
    void terminateRequested();

private:
    bool signIn();
    void showNavCentre();
    void runHook(const std::function<void()> &hook, const char *what);
    void runHook(const std::function<void(db::Connection &)> &hook, const char *what, db::Connection &conn);
    bool fail(const QString &why);
    TMaindataModule &module_;
    OpeningHooks hooks_;
    QTimer timer_;
    int openings_ = 0;
    int dataManagerShown_ = 0;
};

// Logs that a step of the opening has nothing to run yet.
void LogMissingHook(const char *what);

// After a program update: when the machine setting "Show Sport Release Notes"
// is 1, asks whether to read the release notes and opens them on Yes; the
// setting is then 0.
void OfferReleaseNotes();

} // namespace pennant
