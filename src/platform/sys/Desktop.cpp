#include "platform/sys/Desktop.h"

#include "platform/sys/Process.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace pennant::sys {

namespace {
UrlOpener &installedOpener()
{
    static UrlOpener opener;
    return opener;
}

int &patience()
{
    static int msecs = 3000;
    return msecs;
}

// The desktop's opener, waited for: its exit status says whether Url could
// be opened (a desktop without a program for the file's type makes it end
// with a failure status). One still running after the patience has started
// the program (it runs the program itself on some desktops) and is left to it.
bool openWithDesktopOpener(const QString &opener, const QUrl &url)
{
    // a file by its whole path, so that no name is taken for one of the opener's options
    const QString target =
        url.isLocalFile() ? QFileInfo(url.toLocalFile()).absoluteFilePath() : QString::fromUtf8(url.toEncoded());
    ProgramHandle handle = startProgram(opener, {}, {target});
    if (!handle)
        return false;
    QElapsedTimer waited;
    waited.start();
    while (!handle.waitForFinished(20)) {
        if (waited.elapsed() >= patience())
            return true;
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return handle.exitedNormally() && handle.exitCode() == 0;
}
} // namespace

bool openUrl(const QUrl &url)
{
    if (const UrlOpener &opener = installedOpener())
        return opener(url);
    if (const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open")); !opener.isEmpty())
        return openWithDesktopOpener(opener, url);
    return QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener old = std::move(installedOpener());
    installedOpener() = std::move(opener);
    return old;
}

int setOpenerPatience(int msecs)
{
    const int old = patience();
    patience() = msecs;
    return old;
}

QUrl urlFromFileOrAddress(const QString &fileOrAddress)
{
    // A scheme of two or more letters followed by ":" is an address; a single
    // letter and ":" would be a drive, which is a file name.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (scheme.match(fileOrAddress).hasMatch())
        return QUrl(fileOrAddress, QUrl::TolerantMode);
    if (fileOrAddress.startsWith(QStringLiteral("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + fileOrAddress, QUrl::TolerantMode);
    return QUrl::fromLocalFile(fileOrAddress);
}

} // namespace pennant::sys
