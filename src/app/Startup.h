#pragma once
// The start of the program, as functions the program and the tests share.

#include "app/OpeningHooks.h"
#include "shell/forms/WaitForm.h"
#include "maintenance/Upgrade.h"
#include "maintenance/forms/SupportMessageEditor.h"

#include <QStringList>

class QLabel;
class QWidget;

namespace pennant {

class TMaindataModule;

// Installs EncryptText as the cipher of the Data Manager's credentials files.
void InstallCredentialCipher();

// The folder of the upgrade runner's log ("bootstrap.log") and of the crash
// report's copy of it: the user's data folder (the program folder may be
// read-only).
QString ProgramLogFolder();

// The crash reporter's sender: the support message editor opens on a saved
// report, addressed to the support address, with the report and the copies
// of its files attached, the crash reports' subject and their message as the
// text to begin with, and the machine's sender address. The person may add to
// the text and sends it, or cancels and the report stays where it is.
void SendCrashReport(const QString &report, const QStringList &files);
// What SendCrashReport gives the editor: the message and the window's texts.
maintenance::SupportPackage CrashReportPackage(const QString &report, const QStringList &files);
maintenance::SupportEditorOptions CrashReportEditorOptions();

// Creates the main data module as the program starts (MainDataModuleCreate),
// then loads the glyphs of its language (LoadImageList): each failure is
// shown and the start goes on.
void CreateMainDataModule(TMaindataModule &module);

// The File menus' language choice (ChooseInterfaceLanguage), then the glyphs
// of the language chosen: a missing glyph file is shown and the language stays
// chosen. False when the user cancelled.
bool ChooseLanguageAndGlyphs();

// Reads the command line into the program-wide state (the password is never
// logged: the log gets DescribeCommandLine).
void ApplyCommandLine(const QStringList &arguments);

// Makes the database server ready when the main window is created. On server
// and single-computer installations (InstallationType 1 and 2) the database
// service is started through the machine's services; when that is not done,
// the error box says so ("The Firebird Server Service doesn't appear to be
// running ..."). A server installation (2) also opens port 3050 in the
// firewall. What was and was not done goes to the log; the lines are returned.
QStringList PrepareDatabaseServer(int installationType);

// Step 13 of the main window's creation: on a screen that is not at 96 dots
// per inch, unless ShowFontWarning is off, the warning that screens may not
// display correctly. True when it was shown.
bool WarnOfLargeFonts(bool largeFonts, bool showFontWarning);

// The bytes the program has allocated from the memory manager (small blocks
// and mapped large blocks); 0 when the system does not say.
qint64 AllocatedMemoryBytes();

// Keeps Window's caption as "<title> (Bytes=<n>)" with AllocatedMemoryBytes,
// every 50 ms (the switch "hm"). The timer belongs to Window.
void StartMemoryDisplay(QWidget *window);

// Shows the hint of the control under the mouse (its status tip) in HintPanel
// instead of the status bar's passing message.
void ShowHintsIn(QWidget *mainWindow, QLabel *hintPanel);

// The wait window as the upgrade runners see it: their first line of text is
// the window's first line, their second its second.
class TWaitFormUpgradeProgress : public maintenance::UpgradeProgress {
public:
    explicit TWaitFormUpgradeProgress(QWidget *parent = nullptr);
    void setFirstLine(const QString &text) override;
    void setSecondLine(const QString &text) override;
    void showProgressBar(int minimum, int maximum) override;
    void setProgressPosition(int position) override;
    void show() override;
    void bringToFront() override;
    void close() override;
    TWaitForm &form() { return m_form; }

private:
    TWaitForm m_form;
};

// What the Data Manager takes from the shell: the titles, the client id and
// the database credentials.
DataManagerEnvironment DataManagerEnvironmentOfTheShell();

// The hooks of the opening that this build fills: the Data Manager window
// (RunDataManager) and the login dialog (TLoginForm, filled with the pair the
// opening had). The upgrade runners, the client configuration, the start-up
// wizard and the definition import are left empty (the log says so).
OpeningHooks DefaultOpeningHooks(QWidget *parent = nullptr);

} // namespace pennant
