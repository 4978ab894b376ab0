#pragma once
// Putting the program in touch with the operating system: opening files and
// web addresses, starting other programs, the help centre, the beta test.

#include "platform/sys/Process.h"

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

class QWidget;

namespace pennant {

// Opens a file or a web address with its associated program. A missing file,
// or a file that cannot be opened, raises NamedFailure "Unable to open the
// file %s" with the name (the window that asked shows it). A web address opens
// in the desktop's browser (a "mailto:" address in its mail program); when
// none can be started the message NoProgramForAddress gives the address.
void ShellOpenFile(const QString &fileOrAddress);
// "No web browser could be started on this computer. Please open <address>
// in your web browser." ("No e-mail program ... Please write to <address>."
// for a "mailto:" address).
QString NoProgramForAddress(const QUrl &address);

// Opens a file with its associated program; only a file that no program can
// open raises, as NamedFailure NoViewer (by default "You do not appear to have
// a viewer configured for this type of file."). A missing file is no failure.
void ShellOpenDocument(const QString &fileName, const QString &noViewer = {});

// The window state a started program asks for (kept for callers; the desktop
// decides on Linux).
enum ShowCommand { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3 };

// Starts the program Exe (Exe when that file exists, else the program of that
// name found on the search path) with Args, in WorkDir (the current folder
// when empty). Each non-empty element of Args reaches the program as one
// argument, exactly as given (no command interpreter is involved); empty
// elements are left out. A program that cannot start raises NamedFailure
// "Unable to execute the program %s" with Exe. With a
// Macro the installed keystroke-macro player plays it into the program. The
// handle belongs to the caller, who may wait for the program
// (ProgramHandle::waitForFinished); dropping it leaves the program running.
sys::ProgramHandle RunProgram(const QString &exe, const QString &workDir, const QStringList &args,
                              const QString &macro = {}, int showCmd = SW_SHOWNORMAL, const QString &errorFile = {});

// Starts the program as RunProgram does (with Macro played once by the
// installed keystroke-macro player, only into a window of that program), then
// waits until it has ended while the program's own windows keep being
// served. Returns the program's exit code; -1 when it did not end normally
// (one that cannot start raises as RunProgram does). With ErrorText the
// program's standard error comes back in it (its last lines, trimmed).
int RunKeyMacro(const QString &exe, const QString &workDir, const QStringList &args, const QString &macro = {},
                QString *errorText = nullptr);

// The help centre's page, opened whatever topic is asked for.
extern const QString HelpCentreAddress;

// Opens the help centre (ShellOpenFile of HelpCentreAddress, a web address:
// nothing is raised); the topic arguments are not used.
void ShowHelpTopic(QWidget *form = nullptr, int helpContext = 0, const QString &page = {},
                   const QString &anchor = {});
// ShowHelpTopic with page "Release Notes".
void ShowReleaseNotes();

// False with the switch "/nobeta"; otherwise true with "/beta" or when
// VersionComments (the program's version comments) contains "beta" in any
// case; false when there are no version comments to read. Switches are
// compared without regard to case.
bool IsBetaVersion(const QStringList &arguments, const std::optional<QString> &versionComments);

} // namespace pennant
