/*
 * Checks the random draw of a knockout at two levels. The plain tests call the planner with a
 * size, seed positions and a generator, and look at positions, byes and refusal messages without a
 * database. The fixture tests store competitions, a seeding system and competitors, run the draw
 * on the connection and read the positions back from COMPETITORS. Where a generator is passed it
 * starts from a fixed number, and the assertions cover what holds whatever the random part gives:
 * seeded places, byes beside seeds, range, and no place used twice.
 */
#include "CompFixture.h"

#include <competitions/KnockoutDraw.h>

#include <QSet>

using namespace pennant;
using namespace pennant::competitions;
using pennant::testing::CompTest;

namespace {

// Makes one entry per given position, with ids counting from 101; 0 stands for a competitor
// without a seeded place.
QList<TDrawEntry> entries(const QList<int> &seedPositions)
{
    QList<TDrawEntry> list;
    int id = 100;
    for (int p : seedPositions)
        list << TDrawEntry{++id, p};
    return list;
}

TEST(KnockoutPlan, SeedsTakeTheirPlacesAndTheByesBesideThem)
{
    // The generator is kept across the 50 runs, so they go on through one sequence and try
    // different draws, while the test as a whole repeats exactly.
    std::mt19937 rng(7);
    for (int run = 0; run < 50; ++run) {
        // 5 of 8, seeds on 1 and 8: 2 and 7 are byes, the third bye falls among 3 to 6.
        const TDrawPlan plan = PlanKnockoutDraw(8, entries({1, 8, 0, 0, 0}), rng);
        ASSERT_TRUE(plan.ok);
        EXPECT_EQ(plan.positions[0], 1);
        EXPECT_EQ(plan.positions[1], 8);
        const QSet<int> taken(plan.positions.begin(), plan.positions.end());
        EXPECT_EQ(taken.size(), 5);
        EXPECT_FALSE(taken.contains(2));
        EXPECT_FALSE(taken.contains(7));
        for (int i = 2; i < 5; ++i) {
            EXPECT_GE(plan.positions[i], 3);
            EXPECT_LE(plan.positions[i], 6);
        }
    }
}

TEST(KnockoutPlan, SizesAndRefusals)
{
    struct Case
    {
        int size;
        int competitors;
        bool ok;
        QString message;
    };
    // Half is the lowest filling accepted: 4 of 8 passes and 3 does not. 300 of 300 is full yet
    // refused for its size, and an accepted plan leaves the message empty.
    const QList<Case> cases{
        {8, 4, true, {}},
        {8, 3, false, "Less than half of the competitors are assigned"},
        {8, 9, false, "There are 9 competitors for 8 places in the draw. Remove competitors or enlarge the draw before drawing."},
        {2, 2, true, {}},
        {300, 300, false, "A knockout draw has at most 256 places."},
    };
    std::mt19937 rng(1);
    for (const Case &c : cases) {
        const TDrawPlan plan = PlanKnockoutDraw(c.size, entries(QList<int>(c.competitors, 0)), rng);
        EXPECT_EQ(plan.ok, c.ok) << c.size << "/" << c.competitors;
        EXPECT_EQ(plan.message, c.message);
    }
}

TEST(KnockoutPlan, ASeedHeldTwiceGivesTwoPositions)
{
    std::mt19937 rng(3);
    // The first holder keeps position 1 and the second is placed among 2 to 4 like an unseeded
    // one, so the three still stand on three places.
    const TDrawPlan plan = PlanKnockoutDraw(4, entries({1, 1, 0}), rng);
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(plan.positions[0], 1);
    EXPECT_NE(plan.positions[1], 1);
    const QSet<int> taken(plan.positions.begin(), plan.positions.end());
    EXPECT_EQ(taken.size(), 3);
}

TEST(KnockoutPlan, EveryCompetitorAloneInTheDrawForEverySize)
{
    std::mt19937 rng(11);
    for (int size = 2; size <= 256; ++size) {
        // Three fillings per size: half rounded up, three quarters rounded up, and full. For size
        // 5 these are 3, 4 and 5.
        for (int n : {(size + 1) / 2, (size * 3 + 3) / 4, size}) {
            if (n > size)
                continue;
            // The first quarter are seeds on every other odd position.
            QList<int> seeds;
            const int seeded = n / 4;
            // Seeds land on 1, 5, 9 and so on. With 16 competitors there are 4 seeds, the last on
            // 13, leaving an even place after each for a bye.
            for (int i = 0; i < n; ++i)
                seeds << (i < seeded ? 2 * i * 2 + 1 : 0);
            const TDrawPlan plan = PlanKnockoutDraw(size, entries(seeds), rng);
            ASSERT_TRUE(plan.ok) << size << "/" << n;
            QSet<int> taken;
            for (int p : plan.positions) {
                ASSERT_GE(p, 1);
                ASSERT_LE(p, size);
                taken.insert(p);
            }
            ASSERT_EQ(taken.size(), n) << size << "/" << n;
            // Byes go beside the seeds first.
            int byes = size - n;
            // Each seed uses up one bye, so a seed reached after they have run out is not checked
            // for one. Size 8 with 6 competitors has 2 byes and one seed on 1: place 2 must be
            // empty.
            for (int i = 0; i < seeded && seeds[i] <= size; ++i) {
                EXPECT_EQ(plan.positions[i], seeds[i]);
                if (byes > 0 && seeds[i] + 1 <= size) {
                    EXPECT_FALSE(taken.contains(seeds[i] + 1)) << size << "/" << n << " seed " << i + 1;
                    --byes;
                }
            }
        }
    }
}

class KnockoutDrawTest : public CompTest
{
protected:
    void knockout(int compId, int size, int seedId)
    {
        addComp(compId, {{"COMPSTYLE", 2}, {"NUM_TEAMS", size}, {"SEEDID", seedId}, {"USESEEDS", "T"}});
    }
    void seedSystem(int id, const QList<std::pair<int, int>> &seeds)
    {
        insertRow("SEEDINGSYSTEMS", {{"ID", id}, {"NAME", "System"}, {"NUMCOMPETITORS", 8}, {"NUMSEEDS", 2}});
        for (auto [seed, pos] : seeds)
            insertRow("SEEDSTRUCT", {{"STRUCTID", id * 100 + seed}, {"ID", id}, {"SEEDNO", seed}, {"DRAWPOS", pos}});
    }
    QMap<int, int> positions(int compId)
    {
        QMap<int, int> m;
        for (const QString &r : rows("select COMPETITORID, COMPETITORNO from COMPETITORS where COMPID=?", {compId}))
            m.insert(r.section('/', 0, 0).toInt(), r.section('/', 1).toInt());
        return m;
    }
};

TEST_F(KnockoutDrawTest, DrawWritesSeedPositionsWithAGivenGenerator)
{
    struct Case
    {
        int seedId;
        QList<std::pair<int, int>> system;
        QList<QVariant> seeds;            // per competitor 301.. its seed (null: none)
        QMap<int, int> fixed;             // competitor -> position expected
        QList<int> byes;                  // positions that must stay empty
    };
    const QList<Case> cases{
        {1, {{1, 1}, {2, 8}}, {1, 2, {}, {}, {}}, {{301, 1}, {302, 8}}, {2, 7}},
        {0, {}, {1, 2, {}, {}, {}}, {}, {}},                                  // SEEDID 0: all random
        {1, {{1, 1}}, {1, 5, {}, {}}, {{301, 1}}, {}},                        // seed 5 has no place: random
    };
    int compId = 0;
    for (const Case &c : cases) {
        // A new competition per case keeps former competitors out of the counts. The seeding rows
        // have to be deleted instead, since the first and third case both use system 1 and would
        // repeat its ids.
        ++compId;
        exec("delete from SEEDSTRUCT");
        exec("delete from SEEDINGSYSTEMS");
        if (c.seedId)
            seedSystem(c.seedId, c.system);
        knockout(compId, 8, c.seedId);
        for (int i = 0; i < c.seeds.size(); ++i)
            addCompetitor(compId, 301 + i, -1, 0, -1, c.seeds[i]);
        std::mt19937 rng(42);
        QString message;
        ASSERT_TRUE(RandomKnockoutDraw(conn(), compId, message, &rng)) << message.toStdString();
        const QMap<int, int> got = positions(compId);
        QSet<int> held;
        for (int p : got) {
            EXPECT_GE(p, 1);
            EXPECT_LE(p, 8);
            held.insert(p);
        }
        // As many distinct positions as competitors means that no two share one.
        EXPECT_EQ(held.size(), c.seeds.size()) << compId;
        for (auto it = c.fixed.cbegin(); it != c.fixed.cend(); ++it)
            EXPECT_EQ(got.value(it.key()), it.value()) << compId;
        for (int b : c.byes)
            EXPECT_FALSE(held.contains(b)) << compId << " bye " << b;
    }
}

// Covers a competition of another style, one with 3 of 8 places filled and one with 5 competitors
// for 4. The competitors all start at number 0, so the final count would show a position written
// by a refused draw.
TEST_F(KnockoutDrawTest, RefusalsChangeNothing)
{
    addComp(1, {{"COMPSTYLE", 1}, {"NUM_TEAMS", 8}});
    knockout(2, 8, 0);
    for (int i = 0; i < 3; ++i)
        addCompetitor(2, 301 + i, -1, 0);
    QString message;
    EXPECT_FALSE(RandomKnockoutDraw(conn(), 1, message));
    EXPECT_EQ(message, "Competition is not a knockout");
    EXPECT_FALSE(RandomKnockoutDraw(conn(), 2, message));
    EXPECT_EQ(message, "Less than half of the competitors are assigned");
    knockout(3, 4, 0);
    for (int i = 0; i < 5; ++i)
        addCompetitor(3, 401 + i, -1, 0);
    EXPECT_FALSE(RandomKnockoutDraw(conn(), 3, message));
    EXPECT_TRUE(message.startsWith("There are 5 competitors for 4 places"));
    EXPECT_EQ(count("select count(*) from COMPETITORS where COMPETITORNO<>0"), 0);
}

} // namespace
