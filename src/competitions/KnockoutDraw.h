#pragma once
// The random first-round draw of a knockout: every competitor gets a draw
// position 1..N (read in pairs 1 v 2, 3 v 4, ...); seeded competitors take the
// positions their seeding system gives them and, while byes remain, the other
// position of their pair stays empty; the rest are placed at random.
//
// PlanKnockoutDraw is the draw itself, without a database; RandomKnockoutDraw
// reads the competition, plans and writes the positions in one transaction.

#include <platform/db/Connection.h>

#include <QList>
#include <QString>
#include <random>

namespace pennant::competitions {

// Largest draw the knockout draw places.
inline constexpr int MaxKnockoutDrawSize = 256;

// One competitor in seed order: the position its seed gives (0: unseeded, or
// a seed without a position in the system).
struct TDrawEntry
{
    int competitorId = 0;
    int seedPosition = 0;
};

struct TDrawPlan
{
    bool ok = false;
    QString message;          // why not (the user's words)
    QList<int> positions;     // per entry, in the entries' order
};

// Plans the draw of Entries (in seed order) into DrawSize positions. Refused:
// fewer than half the places filled ("Less than half of the competitors are
// assigned"), more competitors than places, or a draw larger than 256.
// A position held twice (two competitors with one seed, or a position outside
// the draw) goes to the first; the others are drawn as unseeded.
TDrawPlan PlanKnockoutDraw(int drawSize, const QList<TDrawEntry> &entries, std::mt19937 &random);

// The draw of the competition's current competitors, written to their
// CompetitorNo. Random: the generator to use; none: one seeded from the clock.
// False with Message when refused (nothing changes).
bool RandomKnockoutDraw(db::Connection &conn, int compId, QString &message, std::mt19937 *random = nullptr);

} // namespace pennant::competitions
