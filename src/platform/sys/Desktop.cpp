#include "platform/sys/Desktop.h"

#include <QDesktopServices>
#include <QRegularExpression>

namespace pennant::sys {

namespace {
UrlOpener &installedOpener()
{
    static UrlOpener opener;
    return opener;
}
} // namespace

bool openUrl(const QUrl &url)
{
    if (const UrlOpener &opener = installedOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener setUrlOpener(UrlOpener opener)
{
    UrlOpener old = std::move(installedOpener());
    installedOpener() = std::move(opener);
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
