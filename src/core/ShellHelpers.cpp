/*
 * Hands files, addresses and programs over to the desktop and tells the user or the caller when
 * that fails. Trouble with a file or program is raised as NamedFailure, while ShellOpenFile only
 * shows a message for a web or mail address. The help functions end in ShellOpenFile; RunKeyMacro
 * builds on RunProgram and adds the wait and the reading of standard error.
 */
#include "core/ShellHelpers.h"

#include "core/ErrorBox.h"
#include "platform/sys/Desktop.h"
#include "platform/sys/KeyMacro.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace pennant {

const QString HelpCentreAddress = QStringLiteral("https://help.kestrelby.com/pennantry/");

QString NoProgramForAddress(const QUrl &address)
{
    // For a mail address path() leaves out the scheme and any "?subject=" part, so the message
    // shows just the address to write to.
    if (address.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("No e-mail program could be started on this computer. Please write to %1.")
            .arg(address.path());
    return QStringLiteral("No web browser could be started on this computer. Please open %1 in your web browser.")
        .arg(address.toString());
}

void ShellOpenFile(const QString &fileOrAddress)
{
    const QUrl url = sys::urlFromFileOrAddress(fileOrAddress);
    // A web or mail address goes to the desktop's browser or mail program;
    // without one the message gives the address to use by hand.
    if (!fileOrAddress.isEmpty() && !url.isLocalFile()) {
        if (!sys::openUrl(url))
            ui::dialogs().message(NoProgramForAddress(url), ui::Icon::Warning);
        return;
    }
    const bool missing = !QFileInfo::exists(url.toLocalFile());
    // The order matters: opening is tried only for a name that is not empty and a file that
    // exists. An empty name is kept out of the address branch above so that it raises here.
    if (missing || fileOrAddress.isEmpty() || !sys::openUrl(url))
        throw NamedFailure({}, QStringLiteral("Unable to open the file %1").arg(fileOrAddress));
}

void ShellOpenDocument(const QString &fileName, const QString &noViewer)
{
    const QUrl url = sys::urlFromFileOrAddress(fileName);
    // Only local files are checked for existence. A web address goes on to openUrl and, unlike in
    // ShellOpenFile, raises when it cannot be opened.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return;
    if (!sys::openUrl(url))
        throw NamedFailure({}, noViewer.isEmpty()
                                   ? QStringLiteral("You do not appear to have a viewer configured for this type of file.")
                                   : noViewer);
}

sys::ProgramHandle RunProgram(const QString &exe, const QString &workDir, const QStringList &args,
                              const QString &macro, int showCmd, const QString &errorFile)
{
    Q_UNUSED(showCmd);
    const QFileInfo info(exe);
    // A file of that name is run itself (given with its folder, so that a bare
    // name is not looked up on the search path instead).
    const QString program = (!exe.isEmpty() && info.isFile()) ? info.absoluteFilePath() : FindOnSearchPath(exe);
    QStringList arguments;
    for (const QString &a : args)
        if (!a.isEmpty())
            arguments << a;
    // Stays empty when no program was found, so that case and a failed start meet in the same
    // exception.
    sys::ProgramHandle handle;
    if (!program.isEmpty())
        handle = sys::startProgram(program, workDir, arguments, nullptr, errorFile);
    if (!handle)
        throw NamedFailure({}, QStringLiteral("Unable to execute the program %1").arg(exe));
    // The player needs the process id, so the macro can only follow the start. With no player
    // installed the program simply runs without it.
    if (!macro.isEmpty())
        if (sys::KeyMacroPlayer *player = sys::keyMacroPlayer())
            player->play(handle.processId(), macro);
    return handle;
}

int RunKeyMacro(const QString &exe, const QString &workDir, const QStringList &args, const QString &macro,
                QString *errorText)
{
    // Must outlive the program and the reading below, because its destructor deletes the folder
    // with the error file.
    QTemporaryDir errors;
    const QString errorFile =
        errorText && errors.isValid() ? errors.filePath(QStringLiteral("stderr.txt")) : QString();
    sys::ProgramHandle handle = RunProgram(exe, workDir, args, macro, SW_SHOWNORMAL, errorFile);
    // Events are served between the short waits, so other handlers of this program can run before
    // the call returns; callers must not count on their state being unchanged.
    while (!handle.waitForFinished(10))
        QCoreApplication::processEvents();
    if (errorText) {
        // An error file that cannot be opened gives an empty text, not a failure.
        QFile f(errorFile);
        // what the program said last: a few lines are enough
        const QByteArray tail = f.open(QIODevice::ReadOnly) ? f.readAll().right(2000) : QByteArray();
        *errorText = QString::fromUtf8(tail).trimmed();
    }
    return handle.exitedNormally() ? handle.exitCode() : -1;
}

void ShowHelpTopic(QWidget *form, int helpContext, const QString &page, const QString &anchor)
{
    Q_UNUSED(form);
    Q_UNUSED(helpContext);
    Q_UNUSED(page);
    Q_UNUSED(anchor);
    ShellOpenFile(HelpCentreAddress);
}

void ShowReleaseNotes() { ShowHelpTopic(nullptr, 0, QStringLiteral("Release Notes")); }

bool IsBetaVersion(const QStringList &arguments, const std::optional<QString> &versionComments)
{
    // Tested first, so "/nobeta" wins when both switches are given. A switch must match a whole
    // argument, whereas the comments are searched for "beta" anywhere.
    if (arguments.contains(QStringLiteral("/nobeta"), Qt::CaseInsensitive))
        return false;
    if (arguments.contains(QStringLiteral("/beta"), Qt::CaseInsensitive))
        return true;
    return versionComments && versionComments->contains(QStringLiteral("beta"), Qt::CaseInsensitive);
}

} // namespace pennant
