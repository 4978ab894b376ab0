/*
 * Holds one shared state object and a fixed list of captions, each built at its first call and
 * returned by reference from then on. The state is modifiable, so a change made through Globals()
 * is seen by every other caller.
 */
#include "shell/GlobalState.h"

namespace pennant {

TGlobalState &Globals()
{
    static TGlobalState state;
    return state;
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
