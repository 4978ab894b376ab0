#pragma once
// Opening a file or a web address with the program the desktop associates
// with it: the desktop's opener "xdg-open" (QDesktopServices where there is
// none). Tests install an opener of their own so that nothing is really
// launched.

#include <QUrl>
#include <functional>

namespace pennant::sys {

using UrlOpener = std::function<bool(const QUrl &)>;

// Opens Url with the desktop's associated program; false when that fails.
// The desktop's opener is waited for, the window's painting served meanwhile
// (its keys and clicks wait), until it says whether it could open Url: its
// exit status is the answer. An opener still running after the patience
// (one that stays while the program it started runs) has started that
// program: true.
bool openUrl(const QUrl &url);

// Installs Opener (an empty function: the desktop's own) and returns the one
// installed before.
UrlOpener setUrlOpener(UrlOpener opener);

// How long openUrl waits for the desktop's opener to answer, in
// milliseconds (3000 unless set); returns the one set before.
int setOpenerPatience(int msecs);

// The address for a text that is either a web address (a scheme such as
// "https:" or "mailto:") or a local file name.
QUrl urlFromFileOrAddress(const QString &fileOrAddress);

} // namespace pennant::sys
