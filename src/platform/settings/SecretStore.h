#pragma once
// Passwords kept in workstation settings (such as "Proxy Password").
//
// They go to the desktop keyring (the Secret Service or KWallet, through
// QtKeychain) when a desktop session runs, that is when the program was built
// with QtKeychain and a session bus is there (DBUS_SESSION_BUS_ADDRESS) and
// the keyring answers. Otherwise they go to "PYCSecrets.ini" beside the
// machine store, a file readable and writable by its owner only (0600), in the
// section "Secrets". They are never written into the ordinary settings files.

#include <QString>
#include <optional>

namespace pennant::settings {

class SecretStore {
public:
    enum class Backend {
        Automatic, // the keyring when one runs, else the owner-only file
        File,      // always the owner-only file (tests; machines without a keyring)
    };
    static Backend backend();
    static void setBackend(Backend backend);

    // The secret stored under Name, or nothing when none is stored.
    static std::optional<QString> read(const QString &name);
    // Stores Value under Name. EInOutError when it can be stored nowhere.
    static void write(const QString &name, const QString &value);
    // Forgets the secret stored under Name.
    static void remove(const QString &name);

    // The password Name of the machine store's key Key. One an older
    // installation left in clear in the settings file is moved here and
    // removed from the settings file; should the secret store refuse it, it
    // is removed all the same (it serves the caller this once) and the user
    // is told through reportError to enter it again. Otherwise the stored
    // secret (empty when none).
    static QString takeFromSettings(const QString &name, const QString &key);

    // The owner-only file used when no keyring runs.
    static QString fileName();
    // The keyring's service name under which the secrets are kept.
    static QString serviceName();
};

} // namespace pennant::settings
