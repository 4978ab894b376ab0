/*
 * Keeps the single TGlobalState in a function-local static, built by the first call of Globals(),
 * and derives the customer edition's picture paths from it. ClientLogoPath reads the names afresh
 * at each call, so a name changed in the state shows in the next path.
 */
#include "core/GlobalState.h"

#include <platform/settings/SettingsStore.h>

#include <QDir>

namespace pennant {

TGlobalState &Globals()
{
    static TGlobalState state;
    return state;
}

QString ClientLogoPath(int kind, const QString &programFolder)
{
    const TClientLogo &logo = Globals().ClientLogo;
    QString name;
    switch (kind) {
    case 0: name = logo.Splash; break;
    case 1: name = logo.NavLogo; break;
    case 2: name = logo.AboutLogo; break;
    case 3: name = logo.Wait; break;
    case 4: name = logo.Manager; break;
    case 5: name = logo.Logo1; break;
    case 6: name = logo.Logo2; break;
    default: break;
    }
    // An unknown Kind ends here too. Without this check, joining an empty name would return the
    // folder itself as if it were a picture.
    if (name.isEmpty())
        return {};
    const QString folder = programFolder.isEmpty() ? settings::programFolder() : programFolder;
    // A relative name is joined to the folder; an absolute one comes back unchanged.
    return QDir(folder).filePath(name);
}

const QStringList &FinalsActionCaptions()
{
    static const QStringList captions = {
        QStringLiteral("Pre-fixture the finals in advance"),
        QStringLiteral("Remove the pre-fixtured finals matches"),
        QStringLiteral("Redraw the finals fixture"),
        QStringLiteral("Undo the existing finals fixture"),
        QStringLiteral("Draw up the finals fixture"),
        QStringLiteral("Move the competitors into the pre-fixtured finals fixture"),
        QStringLiteral("Finals have been drawn up and started, no further action can be taken"),
        QStringLiteral("Renumber the teams before drawing the fixture"),
    };
    return captions;
}

} // namespace pennant
