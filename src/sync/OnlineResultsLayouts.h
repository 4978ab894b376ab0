#pragma once
// The per-sport field layouts of the online results file's team match data
// (INNING) and player statistics (DETAILED_PLAYERS) lines, as data. Fields
// are numbered from 0.

#include <array>
#include <vector>

class QString;
class QVariant;

namespace pennant::sync {

class OnlineLine;

// How a column's value comes from the line's fields.
enum class OnlineCalc {
    Whole,          // fields[0] as a whole number
    WholeOrNull,    // the same, NULL when the field is blank
    Text,           // fields[0] as it stands
    GoalsText,      // fields[0] + "." + fields[1]
    GoalsTotalText, // fields[0] + "." + fields[1] + "-" + (fields[0] x 6 + fields[1])
    Percent,        // fields[0] / fields[1] x 100, 0 when fields[1] is 0
    Weighted,       // sum of fields[i] x weights[i] over the fields given
    IsOneFlag,      // 'T' when fields[0] is 1, else 'F'
    FirstText,      // the first of the fields that is not empty, else empty
};

struct OnlineValue {
    const char *column;
    OnlineCalc calc;
    std::array<int, 4> fields{-1, -1, -1, -1};
    std::array<int, 4> weights{1, 1, 1, 1};
};

struct InningLayout {
    int sport;
    bool highlights;             // HIGHLIGHTS from field 4
    OnlineValue score;           // the team's match score
    std::vector<OnlineValue> values;
};

struct DetailedLayout {
    int sport;
    std::vector<OnlineValue> values;
    std::vector<int> positions;  // fields holding position abbreviations
    int votes = -1;              // the field of the best-and-fairest votes
    bool logKeys = true;         // log "match,team,member" for the line
};

// Null when the sport has no layout.
const InningLayout *InningLayoutOf(int sport);
const DetailedLayout *DetailedLayoutOf(int sport);

// The value of one column for a line.
QVariant OnlineValueOf(const OnlineValue &value, const OnlineLine &line);

} // namespace pennant::sync
