#pragma once
// Opening a file or a web address with the program the desktop associates
// with it. The program uses QDesktopServices; tests install an opener of
// their own so that nothing is really launched.

#include <QUrl>
#include <functional>

namespace pennant::sys {

using UrlOpener = std::function<bool(const QUrl &)>;

// Opens Url with the desktop's associated program; false when that fails.
bool openUrl(const QUrl &url);

// Installs Opener (an empty function: the desktop's own) and returns the one
// installed before.
UrlOpener setUrlOpener(UrlOpener opener);

// The address for a text that is either a web address (a scheme such as
// "https:" or "mailto:") or a local file name.
QUrl urlFromFileOrAddress(const QString &fileOrAddress);

} // namespace pennant::sys
