/*
 * Turns one line of the online results file into typed column values, driven by tables instead of
 * per-sport code. A lookup by sport id yields a layout, or null. Each value description in that
 * layout is then evaluated against a line by OnlineValueOf, which picks the calculation and reads
 * the field numbers the description names. The tables are built on first use and stay constant, so
 * the returned pointers remain valid while the program runs. A new sport needs only new rows, but
 * a new kind of calculation also needs a case in the switch.
 */
#include "sync/OnlineResultsLayouts.h"

#include "sync/OnlineResults.h"

#include <QString>
#include <QVariant>

namespace pennant::sync {

namespace {

using C = OnlineCalc;

// Shorthand for the commonest row. The -1 slots mean "no field", and the weights keep their
// default of 1.
OnlineValue whole(const char *column, int field)
{
    return {column, C::Whole, {field, -1, -1, -1}};
}

// Team match data (INNING), from field 9.
const std::vector<InningLayout> &inningLayouts()
{
    // In each row the score is described apart from the columns, so it can use a field that no
    // column stores (sport 1 scores from field 17) or repeat a column's calculation. Sport 20 has
    // the same weighted sum in the score and in STAT5, so a change to one must be made to the
    // other.
    static const std::vector<InningLayout> layouts = {
        {1, false, whole("", 17),
         {whole("STAT1", 9), whole("STAT2", 10), whole("STAT3", 11), whole("STAT4", 12), whole("STAT5", 13),
          whole("STAT6", 14), whole("STAT7", 15), whole("STAT8", 16),
          {"STAT41", C::GoalsText, {9, 10, -1, -1}},
          {"STAT42", C::GoalsText, {11, 12, -1, -1}},
          {"STAT43", C::GoalsText, {13, 14, -1, -1}},
          {"STAT44", C::GoalsTotalText, {15, 16, -1, -1}}}},
        {5, true, whole("", 9), {}},
        {6, true, whole("", 9), {whole("STAT21", 9)}},
        {8, false, whole("", 13),
         {whole("STAT1", 9), whole("STAT2", 10), whole("STAT3", 11), whole("STAT4", 12), whole("STAT5", 13)}},
        {10, true, whole("", 10), {{"STAT1", C::WholeOrNull, {9, -1, -1, -1}}, whole("STAT2", 10)}},
        {12, true, whole("", 9), {whole("STAT1", 9), whole("STAT2", 10), whole("STAT3", 12)}},
        // Hockey: fields 13 and 14 land in STAT6 and STAT5, crossed.
        {18, false, whole("", 10),
         {whole("STAT1", 9), whole("STAT2", 10), whole("STAT3", 11), whole("STAT4", 12), whole("STAT5", 14),
          whole("STAT6", 13), whole("STAT7", 15)}},
        {19, false, whole("", 9),
         {whole("STAT1", 9), whole("STAT2", 14), {"STAT3", C::Percent, {9, 14, -1, -1}}, whole("STAT4", 10),
          whole("STAT5", 11), whole("STAT6", 16), whole("STAT7", 12), whole("STAT8", 13), whole("STAT9", 17),
          whole("STAT10", 18), whole("STAT11", 15)}},
        {20, true, {"", C::Weighted, {9, 10, 11, 12}},
         {whole("STAT1", 9), whole("STAT2", 10), whole("STAT3", 11), whole("STAT4", 12),
          {"STAT5", C::Weighted, {9, 10, 11, 12}}, whole("STAT6", 13), whole("STAT7", 14)}},
    };
    return layouts;
}

// Player statistics (DETAILED_PLAYERS), from field 11.
const std::vector<DetailedLayout> &detailedLayouts()
{
    // Column numbers don't follow field order: for sport 1, field 12 goes to STAT3 and field 27 to
    // STAT2. Its fields 13 to 16 hold positions, which is why the statistics resume at 17.
    static const std::vector<DetailedLayout> layouts = {
        {1,
         {whole("STAT1", 11), whole("STAT3", 12), whole("STAT8", 17), whole("STAT9", 18), whole("STAT10", 19),
          whole("STAT11", 20), whole("STAT12", 21), whole("STAT6", 22), whole("STAT13", 23), whole("STAT14", 24),
          whole("STAT15", 25), whole("STAT16", 26), whole("STAT2", 27), whole("STAT18", 28), whole("STAT19", 29)},
         {13, 14, 15, 16}, -1, false},
        {5, {whole("STAT3", 11), whole("STAT4", 12)}, {13, 14, 15, 16, 17}, -1, true},
        {6, {whole("STAT21", 11), whole("STAT7", 12), whole("STAT29", 13)}, {}, -1, true},
        {8,
         {whole("STAT1", 11), whole("STAT2", 12), whole("STAT3", 13),
          {"STAT4", C::Weighted, {11, 12, 13, -1}, {4, 2, 1, 0}}, {"STAT31", C::Text, {14, -1, -1, -1}}},
         {}, 15, true},
        {10, {whole("STAT1", 11), whole("STAT2", 12), whole("STAT3", 13)}, {}, -1, true},
        {12,
         {whole("STAT1", 11), {"STAT31", C::IsOneFlag, {12, -1, -1, -1}}, whole("STAT3", 13), whole("STAT4", 14)},
         {}, -1, true},
        {18, {whole("STAT1", 11), whole("STAT2", 12), whole("STAT3", 13), whole("STAT4", 14)}, {}, 15, true},
        {19,
         {whole("STAT1", 11), whole("STAT4", 12), whole("STAT5", 13), whole("STAT7", 14), whole("STAT8", 15),
          whole("STAT2", 16), {"STAT3", C::Percent, {11, 16, -1, -1}}, whole("STAT11", 17), whole("STAT6", 18),
          whole("STAT9", 19), whole("STAT10", 20), whole("STAT12", 21), whole("STAT13", 22),
          {"STAT14", C::Percent, {21, 22, -1, -1}}},
         {}, 23, true},
        {20,
         {whole("STAT8", 11), {"STAT31", C::FirstText, {12, 13, -1, -1}}, whole("STAT1", 14), whole("STAT2", 15),
          whole("STAT3", 16), whole("STAT4", 17), {"STAT5", C::Weighted, {14, 15, 16, 17}}, whole("STAT9", 18),
          whole("STAT6", 19), whole("STAT7", 20)},
         {}, -1, false},
    };
    return layouts;
}

// Linear search where the first row with the sport id wins, so a second row for the same sport
// would never be reached.
template <typename Layout>
const Layout *find(const std::vector<Layout> &layouts, int sport)
{
    for (const Layout &l : layouts)
        if (l.sport == sport)
            return &l;
    return nullptr;
}

} // namespace

// Cricket (7) has no row here, so it gets null.
const InningLayout *InningLayoutOf(int sport)
{
    return find(inningLayouts(), sport);
}

// The pointer refers into the static table, so the caller must not delete it.
const DetailedLayout *DetailedLayoutOf(int sport)
{
    return find(detailedLayouts(), sport);
}

QVariant OnlineValueOf(const OnlineValue &value, const OnlineLine &line)
{
    const auto &f = value.fields;
    // Unused slots are -1, and only Weighted and FirstText check for that. A row using another
    // calculation must fill every slot its case reads.
    switch (value.calc) {
    case C::Whole:
        return line.whole(f[0]);
    case C::WholeOrNull:
        // Keeps a blank field distinct from an entered 0.
        return line.blank(f[0]) ? QVariant() : QVariant(line.whole(f[0]));
    case C::Text:
        return line.text(f[0]);
    case C::GoalsText:
        // Stays text because the point separates two counts: 3 and 10 give "3.10", which as a
        // number would equal 3.1.
        return QStringLiteral("%1.%2").arg(line.whole(f[0])).arg(line.whole(f[1]));
    case C::GoalsTotalText: {
        const qint64 goals = line.whole(f[0]), behinds = line.whole(f[1]);
        // With 10 and 8 this gives "10.8-68", since 10 * 6 + 8 = 68.
        return QStringLiteral("%1.%2-%3").arg(goals).arg(behinds).arg(goals * 6 + behinds);
    }
    case C::Percent: {
        const int divisor = line.whole(f[1]);
        // The cast avoids integer division: 45 of 60 gives 75, not 0.
        return divisor == 0 ? 0.0 : double(line.whole(f[0])) / divisor * 100.0;
    }
    case C::Weighted: {
        qint64 sum = 0;
        for (int i = 0; i < 4; ++i)
            if (f[i] >= 0)
                sum += qint64(line.whole(f[i])) * value.weights[i];
        // Sport 8 weighs its fields 4, 2 and 1, so 2, 1 and 3 give 8 + 2 + 3 = 13. With the
        // default weights it is a plain sum.
        return double(sum);
    }
    case C::IsOneFlag:
        return line.whole(f[0]) == 1 ? QStringLiteral("T") : QStringLiteral("F");
    case C::FirstText:
        for (int field : f)
            if (field >= 0 && !line.text(field).isEmpty())
                return line.text(field);
        return QString();
    }
    // Reached only by a value outside the enumeration, and yields an invalid QVariant.
    return {};
}

} // namespace pennant::sync
