#pragma once
// The users of the settings store that the shell offers: the last choices of
// the user, the HTTP proxy settings. (ReadSetting and WriteSetting themselves,
// window positions and grid layouts come from the platform layer, included
// here for convenience.)

#include "platform/settings/SettingsStore.h"
#include "platform/ui/FormPosition.h"
#include "platform/ui/GridLayout.h"

#include <QString>

namespace pennant {

// The user's last choices, kept in the machine store (value names in
// brackets): competition, season, club, member and the orders of lists.
struct TLastChoices {
    int LastPlayerID = 0;       // "Last Player"
    int LastClubID = 0;         // "Last Club"
    int LastCompID = 0;         // "Last Comp"
    int LastTeamID = 0;         // "Last Team"
    int LastOrderField = 1;     // "Last Order Field"
    int LastMailClient = 0;     // "Last Mail Client"
    int LastMemberOrder = 1;    // "Last Member Order"
    int LastSeasonID = 0;       // "Last Season"
    int LastMemberSeasonID = 0; // "Last Member Season"
    // "ORDER BY " followed by LastOrderField: the sort order of competition lists.
    QString CompOrderBy = QStringLiteral("ORDER BY 1");
};

// Fills Choices from the machine store; the two season choices default to
// CurrentSeasonID (the database-wide current season).
void LoadLastChoices(TLastChoices &choices, int currentSeasonID);

// Writes one last choice into the machine store. Kind "I": Value is converted
// to an integer first, and a text that is not a number raises EConvertError
// before anything is written. Kind "S": written as text.
void SaveLastChoice(const QString &name, const QString &value, const QString &kind);

// The HTTP proxy used by the program's HTTP clients.
struct THttpProxySettings {
    bool UseProxy = false;
    QString Server;
    QString Port;
    QString UserName;
    QString Password;
};

// The program's one proxy record.
THttpProxySettings &HttpProxySettings();

// The name under which the proxy password is kept in the secret store.
inline const QString ProxyPasswordName = QStringLiteral("Proxy Password");

// Fills Settings from the machine store: "Use HTTP Proxy" (B, false), "Proxy
// Server", "Proxy Port", "Proxy UserName" (S, empty) and the password "Proxy
// Password" from the secret store (keyring or owner-only file). A password
// still found in clear in the machine store (left by an older installation) is
// moved into the secret store and erased from the settings file.
void LoadProxySettings(THttpProxySettings &settings = HttpProxySettings());

// Fills Settings from the desktop's proxy, the environment variable http_proxy
// (else HTTP_PROXY): the use flag is whether it is set. A scheme ("http://"),
// user information ("user:password@") and a trailing path are left out; the
// rest without ":" is the server (the port cleared), with ":" the part before
// the first ":" is the server and the rest the port. Returns the use flag.
bool LoadSystemProxySettings(THttpProxySettings &settings = HttpProxySettings());

} // namespace pennant
