#pragma once
// The outgoing (SMTP) servers of the mail accounts that the desktop's mail
// programs keep for the person signed in, for "Auto detect SMTP Server":
//
//   - Thunderbird: every profile that profiles.ini lists (a relative path
//     beside profiles.ini, else as written), and in its prefs.js each
//     user_pref("mail.smtpserver.<key>.hostname", "<host>"). The folders are
//     ~/.thunderbird, and those of its Flatpak and Snap packages.
//   - Evolution: the account sources <config>/evolution/sources/*.source
//     (by file name) that are mail transports sending by SMTP ([Mail
//     Transport] BackendName=smtp, or a [Smtp Backend] section) and are not
//     switched off ([Data Source] Enabled=false): [Authentication] Host.
//   - KMail: <config>/mailtransports, each [Transport <id>] group of type
//     SMTP (the type KMail assumes when none is written): host.
//
// <config> is $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
//
// The files come from other programs and are read as data: a file that is
// not a regular file (a pipe, a device) or is larger than 16 MB is passed
// over, text is UTF-8 or else Windows-1252, and lines that cannot be read are
// skipped. Only a value that is a host name (letters, digits, hyphens and
// dots, an international name included) or an IP address is taken; anything
// else (a blank, a path, a command) is left out. Programs in the order above,
// each server once, compared without regard to case; missing programs give
// nothing.

#include <QString>
#include <QStringList>

namespace pennant::mail {

// The folders the mail programs keep their settings under.
struct DesktopMailFolders {
    QString home;       // the person's home folder
    QString configHome; // the XDG configuration folder

    // From $HOME and $XDG_CONFIG_HOME.
    static DesktopMailFolders current();
};

// The servers found, trimmed, in the order described above.
QStringList DesktopSmtpServers(const DesktopMailFolders &folders = DesktopMailFolders::current());

// True when Text, trimmed, names a host: an IP address, or a name whose
// labels of letters, digits and hyphens (1 to 63 characters, no hyphen at
// either end; international letters allowed) are joined by dots.
bool IsHostName(const QString &text);

} // namespace pennant::mail
