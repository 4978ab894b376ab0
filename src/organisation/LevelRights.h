#pragma once
// The rights text of a security level (LEVELS.LevelStr) as the level editor
// and the level list show it.
//
// The text has 50 letters, position 1 first; a position grants when its
// letter is 'T' or 'Y' (either case). The editor offers a check box for the
// positions of LevelEditorBoxes() and writes every other position 'F'
// (35 to 38, 40 and 45 to 50 have no box). Which area each position grants is
// RightPosition() of core/UserRights.h, the one map.

#include <QList>
#include <QSet>
#include <QString>

namespace pennant::organisation {

struct LevelBox {
    int position;         // 1..50 in LevelStr
    const char *caption;  // the check box's or column's caption
};

// The "Available Areas" check boxes of the level editor, in LevelStr order.
const QList<LevelBox> &LevelEditorBoxes();
// The check columns of the level list, in the order shown.
const QList<LevelBox> &LevelListColumns();

// True when the letter at Position (1-based) is 'T' or 'Y' (either case).
bool LevelPositionGranted(const QString &levelStr, int position);

// The rights text the editor writes: 50 letters, 'T' at each ticked position
// that has a check box, 'F' everywhere else.
QString BuildLevelStr(const QSet<int> &tickedPositions);

} // namespace pennant::organisation
