/*
 * Draws the first round of a knockout by giving each competitor a distinct position. The database
 * routine reads the competition and its competitors in seed order, looks up the position for each
 * seed, hands the list to the planner and writes the planned positions back. The planner works in
 * two passes, seeds first and then everyone still at position 0, and touches no data. Both
 * refusals come before the first write.
 */
#include "competitions/KnockoutDraw.h"

#include <core/Terminology.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>

#include <chrono>
#include <vector>

namespace pennant::competitions {

TDrawPlan PlanKnockoutDraw(int drawSize, const QList<TDrawEntry> &entries, std::mt19937 &random)
{
    TDrawPlan plan;
    const int count = int(entries.size());
    // Doubling avoids rounding on odd sizes: 7 places need 4 competitors, since 2 * 3 is below 7.
    if (2 * count < drawSize) {
        plan.message = ApplyTerminology(QStringLiteral("Less than half of the competitors are assigned"));
        return plan;
    }
    if (count > drawSize) {
        plan.message =
            ApplyTerminology(QStringLiteral("There are %1 competitors for %2 places in the draw. Remove competitors or "
                                            "enlarge the draw before drawing."))
                .arg(count)
                .arg(drawSize);
        return plan;
    }
    if (drawSize > MaxKnockoutDrawSize) {
        plan.message = ApplyTerminology(QStringLiteral("A knockout draw has at most %1 places.")).arg(MaxKnockoutDrawSize);
        return plan;
    }
    // One element more than the draw, so that the index is the position itself.
    std::vector<bool> free(size_t(drawSize) + 1, true);
    free[0] = false;
    int byes = drawSize - count;
    plan.positions.fill(0, count);
    for (int i = 0; i < count; ++i) {
        // Entry order decides conflicts. A position also counts as taken when it was kept empty as
        // an earlier seed's bye.
        const int p = entries[i].seedPosition;
        if (p < 1 || p > drawSize || !free[size_t(p)])
            continue;   // unseeded, or the position is taken: drawn at random below
        plan.positions[i] = p;
        free[size_t(p)] = false;
        if (byes > 0) {
            // Pairs start at an odd number, so 5 goes with 6 and 6 with 5. In a draw of 7,
            // position 7 has no partner and uses up no bye. Example: 6 competitors in 8 places
            // give 2 byes; seeds at 1 and 8 keep 2 and 7 empty, leaving 3 to 6 for the other four.
            const int partner = p % 2 == 1 ? p + 1 : p - 1;
            if (partner >= 1 && partner <= drawSize && free[size_t(partner)]) {
                free[size_t(partner)] = false;
                --byes;
            }
        }
    }
    // The remaining competitors take free places at random; the places a seed's
    // bye kept empty are not among them, so there is always one free place per
    // competitor left.
    std::vector<int> open;
    for (int p = 1; p <= drawSize; ++p)
        if (free[size_t(p)])
            open.push_back(p);
    for (int i = 0; i < count; ++i) {
        if (plan.positions[i] != 0)
            continue;
        std::uniform_int_distribution<size_t> pick(0, open.size() - 1);
        const size_t k = pick(random);
        plan.positions[i] = open[k];
        // Removing the drawn place keeps positions distinct. Byes the seeds did not use are simply
        // the places left over at the end.
        open.erase(open.begin() + std::ptrdiff_t(k));
    }
    plan.ok = true;
    return plan;
}

bool RandomKnockoutDraw(db::Connection &conn, int compId, QString &message, std::mt19937 *random)
{
    std::mt19937 clockSeeded(unsigned(std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    std::mt19937 &rng = random ? *random : clockSeeded;
    return db::inAction(conn, [&](db::Transaction &tr) {
        if (db::scalarInt(tr, QStringLiteral("Select CompStyle from Comp where Comp_ID=:CID"), {compId}) != 2) {
            message = ApplyTerminology(QStringLiteral("Competition is not a knockout"));
            return false;
        }
        const int drawSize =
            db::scalarInt(tr, QStringLiteral("Select Num_Teams from Comp where Comp_ID=:CID"), {compId});
        const int seedId =
            db::scalarInt(tr, QStringLiteral("Select Coalesce(SeedID,0) from Comp where Comp_ID=:CID"), {compId});
        QList<TDrawEntry> entries;
        QList<int> groups;
        {
            // A stored seed of 0 sorts ahead of the real seeds, but gets position 0 and so claims
            // nothing in the planner's first pass.
            db::Query q(tr, QStringLiteral("Select c.CompetitorID, Coalesce(c.SeedNo,0) as Seed, c.GroupNo from "
                                           "Competitors c where c.Recstatus=1 and c.CompID=:CID order by c.SeedNo "
                                           "Nulls Last, c.CompetitorID"));
            q.setParam(0, compId);
            db::Query seedPos(tr, QStringLiteral("Select DrawPos from SeedStruct where ID=:SID and SeedNo=:SeedNo"));
            for (q.open(); !q.eof(); q.next()) {
                TDrawEntry e;
                e.competitorId = q.asInt(0);
                const int seed = q.asInt(1);
                if (seed > 0 && seedId >= 1) {
                    seedPos.setParams({seedId, seed});
                    seedPos.open();
                    // A seed the system has no position for becomes 0 and is drawn as unseeded.
                    e.seedPosition = seedPos.eof() ? 0 : seedPos.asInt(0);
                    seedPos.close();
                }
                entries << e;
                groups << q.asInt(2);
            }
        }
        const TDrawPlan plan = PlanKnockoutDraw(drawSize, entries, rng);
        if (!plan.ok) {
            message = plan.message;
            return false;
        }
        db::Query write(tr, QStringLiteral("Update Competitors Set CompetitorNo=:CNo where CompID=:CID and "
                                           "CompetitorID=:CmpID and GroupNo=:G"));
        for (int i = 0; i < entries.size(); ++i) {
            // Entries, groups and positions share one index; the group is needed to address the
            // exact row that was read.
            write.setParams({plan.positions[i], compId, entries[i].competitorId, groups[i]});
            write.execute();
        }
        // Clears any refusal text left in the caller's string from an earlier attempt.
        message.clear();
        return true;
    });
}

} // namespace pennant::competitions
