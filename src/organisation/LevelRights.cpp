/*
 * Holds the captions tied to positions of a level's rights text, and reads and writes that text.
 * The editor list does double duty: it names the check boxes and limits which positions
 * BuildLevelStr can grant, so a box removed there also ends the saving of its right.
 */
#include "organisation/LevelRights.h"

#include "core/UserRights.h"

namespace pennant::organisation {

const QList<LevelBox> &LevelEditorBoxes()
{
    static const QList<LevelBox> boxes = {
        {1, "Add"},
        {2, "Edit"},
        {3, "Delete"},
        {4, "Members"},
        {5, "Clearances"},
        {6, "Leagues"},
        {7, "Competitions"},
        {8, "Clubs"},
        {9, "Teams"},
        {10, "Voting"},
        {11, "Fixtures"},
        {12, "Results"},
        {13, "Finals"},
        {14, "Ladders"},
        {15, "Grounds"},
        {16, "Voting Systems"},
        {17, "Finals Systems"},
        {18, "Grades"},
        {19, "Competition Types"},
        {20, "Associations"},
        {21, "Sponsors"},
        {22, "Custom Fixtures"},
        {23, "Regrading"},
        {24, "Player Stats"},
        {25, "Configuration"},
        {26, "Reports"},
        {27, "Archives"},
        {28, "Exception Dates"},
        {29, "Batch Processing"},
        {30, "Zones"},
        {31, "Tribunal"},
        {32, "Seasons"},
        {33, "Sports"},
        {34, "Security"},
        {39, "Membership Types"},
        {41, "Upload"},
        {42, "Export"},
        {43, "Email"},
        {44, "Age Groups"},
    };
    return boxes;
}

// Captions may differ from the editor's for the same position, as with 4, "Players" here and
// "Members" there; the position is what ties them together.
const QList<LevelBox> &LevelListColumns()
{
    static const QList<LevelBox> columns = {
        {1, "Add"},       {2, "Edit"},      {3, "Delete"},     {10, "Voting"},  {5, "Clearances"},
        {7, "Comps"},     {25, "Config"},   {11, "Fixtures"},  {18, "Grades"},  {14, "Ladders"},
        {15, "Grounds"},  {4, "Players"},   {9, "Teams"},      {12, "Results"}, {23, "Regrading"},
        {41, "Upload"},   {42, "Export"},   {43, "Email"},     {44, "Age Groups"}, {32, "Seasons"},
    };
    return columns;
}

bool LevelPositionGranted(const QString &levelStr, int position)
{
    // A short or empty text grants nothing beyond its end.
    if (position < 1 || position > levelStr.size())
        return false;
    // Positions count from 1 and the text from 0: in "FTy", position 3 reads index 2, 'y', and
    // grants.
    const QChar c = levelStr.at(position - 1).toUpper();
    return c == QLatin1Char('T') || c == QLatin1Char('Y');
}

QString BuildLevelStr(const QSet<int> &tickedPositions)
{
    QString s(LevelStrLength, QLatin1Char('F'));
    // Going through the boxes, not the ticks, drops a tick without a box: {2, 35} sets only the
    // second letter.
    for (const LevelBox &box : LevelEditorBoxes())
        if (tickedPositions.contains(box.position))
            s[box.position - 1] = QLatin1Char('T');
    return s;
}

} // namespace pennant::organisation
