/*
 * Rebuilds ladders and statistics for the competitions of the picker, one row after another, and
 * reports the outcome in a message. The calculation itself is done by TStatsModule; the code here
 * chooses the competitions and rounds, keeps the progress display moving and decides what a cancel
 * or a failure means for the rest. The calls to processEvents between steps let the window repaint
 * and a press of Cancel arrive while the loops run.
 */
#include "competitions/PickerRebuilds.h"

#include "core/EPYCException.h"
#include "core/Rights.h"
#include "fixtures/MatchRounds.h"
#include "core/RowFailures.h"
#include "ladders/StatsModule.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

namespace pennant::competitions {

namespace {

QString tr(const QString &text) { return ui::applyTerminology(text); }

// Reads in a transaction of its own that is over before any rebuilding starts. The callers take a
// result of 0 or less as nothing played and skip the competition.
int maxPlayedRound(TStatsModule &stats, int compId)
{
    return db::readOnly(stats.connection(), [&](db::Transaction &t) -> int {
        return MaxPlayedRound(t, compId, -1);
    });
}

} // namespace

// Works through the picked rows and counts how many had a ladder to rebuild. A pool competition
// only brings a warning and the loop goes on. With 5 rows, one of them a pool competition and one
// without a played round, the closing message says 3 of 5.
TLadderRebuildCount RebuildSelectedLadders(TStatsModule &stats, const QList<TPickerRow> &selected,
                                           bool includeAllRounds, WaitProgress &progress)
{
    TLadderRebuildCount count;
    count.selected = int(selected.size());
    progress.setLine(0, tr(QStringLiteral("Rebuilding ladders, please wait")));
    for (const TPickerRow &row : selected) {
        progress.processEvents();
        if (row.compStyle == 3) {
            ui::dialogs().message(tr(QStringLiteral("%1 is a round robin competition,\nplease rebuild ladders by "
                                                    "selecting the competition and using the build options within it.")
                                         .arg(row.name)),
                                  ui::Icon::Warning);
            continue;
        }
        progress.setLine(0, tr(QStringLiteral("Rebuilding")) + QLatin1Char(' ') + row.name);
        const int last = maxPlayedRound(stats, row.compId);
        if (last <= 0)
            continue;
        ++count.rebuilt;
        if (includeAllRounds) {
            // The bar is set anew for each competition and counts its rounds, unlike
            // RebuildAllLadders, where it counts competitions.
            progress.setRange(last);
            for (int i = 1; i <= last; ++i) {
                progress.setLine(1, tr(QStringLiteral("Rebuilding round %1 of %2")).arg(i).arg(last));
                progress.processEvents();
                stats.RebuildLadder(row.compId, i, -1, i > 1);
                progress.setPosition(i);
            }
        } else {
            progress.setLine(1, tr(QStringLiteral("Rebuilding Round")) + QLatin1Char(' ') + QString::number(last));
            stats.RebuildLadder(row.compId, last, -1, false);
        }
    }
    ui::dialogs().message(
        tr(QStringLiteral("%1 of %2 selected ladder(s) rebuilt")).arg(count.rebuilt).arg(count.selected));
    return count;
}

// Goes through the whole list and can be cancelled between competitions. Only style 1 is rebuilt;
// other rows just advance the bar. Returns false after a cancel, and ladders finished before it
// stay rebuilt.
bool RebuildAllLadders(TStatsModule &stats, const QList<TPickerRow> &rows, bool includeAllRounds,
                       WaitProgress &progress, const std::function<void(int index)> &moveTo)
{
    progress.setLine(0, tr(QStringLiteral("Rebuilding ladders, please wait")));
    progress.setRange(int(rows.size()));
    progress.setPosition(0);
    progress.setCancellable(CancelQuestions::LadderRebuild);
    bool cancelled = false;
    for (int index = 0; index < rows.size(); ++index) {
        progress.processEvents();
        // Looked at once per competition and not per round, so a competition that has been started
        // gets all its rounds before the loop stops.
        if (progress.cancelled()) {
            cancelled = true;
            break;
        }
        // Lets the caller follow along in its own list; an empty function is allowed and skipped.
        if (moveTo)
            moveTo(index);
        const TPickerRow &row = rows.at(index);
        if (row.compStyle == 1) {
            progress.setLine(0, tr(QStringLiteral("Rebuilding")) + QLatin1Char(' ') + row.ladderName);
            progress.setLine(1, tr(QStringLiteral("Press Cancel Button to cancel Rebuild")));
            progress.processEvents();
            const int last = maxPlayedRound(stats, row.compId);
            if (last > 0) {
                if (includeAllRounds) {
                    for (int i = 1; i <= last; ++i) {
                        progress.processEvents();
                        // The name is cut to 25 characters so that the round numbers after it
                        // still fit on the line.
                        progress.setLine(0, tr(QStringLiteral("Rebuilding %1 Round %2 of %3"))
                                                .arg(row.ladderName.left(25))
                                                .arg(i)
                                                .arg(last));
                        stats.RebuildLadder(row.compId, i, -1, false);
                    }
                } else {
                    stats.RebuildLadder(row.compId, last, -1, false);
                }
            }
        }
        // Done for skipped rows too, so the bar reaches its end: with 4 rows the last index 3 sets
        // position 4.
        progress.setPosition(index + 1);
    }
    if (!cancelled && progress.cancelled())
        cancelled = true;
    ui::dialogs().message(cancelled ? tr(QStringLiteral("Rebuilding cancelled, not all ladders have been rebuilt"))
                                    : tr(QStringLiteral("All ladders rebuilt")));
    return !cancelled;
}

// A failure passes straight to the caller, so the message appears only after a complete update.
void RebuildCompTeamSeasonStats(TStatsModule &stats, const TPickerRow &row)
{
    stats.UpdateCompTeamSeasonStats(row.compId);
    ui::dialogs().message(tr(QStringLiteral("Team Season Statistics have been rebuilt")));
}

// Collects failures by competition and raises them together after the last one. Only NamedFailure
// is collected; any other exception ends the run at that competition.
void RebuildAllTeamSeasonStats(TStatsModule &stats, const QList<TPickerRow> &rows, WaitProgress &progress)
{
    progress.setLine(0, tr(QStringLiteral("Rebuilding team season stats, please wait...")));
    // A competition whose teams failed does not keep the others from theirs.
    RowFailures failures(QStringLiteral("updating stats"));
    for (const TPickerRow &row : rows) {
        progress.setLine(1, tr(QStringLiteral("Processing ")) + row.name);
        progress.processEvents();
        try {
            stats.UpdateCompTeamSeasonStats(row.compId);
        } catch (const NamedFailure &e) {
            // One failure can name several teams, one to a line. Splitting it gives each team its
            // own entry under the competition: a text with two names makes two entries, and blank
            // lines make none.
            for (const QString &team : e.message().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                failures.add(row.name, NamedFailure(e.where(), team));
        }
    }
    // Comes before the message so that success is not announced when the collected failures are
    // raised.
    failures.raise();
    ui::dialogs().message(tr(QStringLiteral("Team Season Statistics have been rebuilt")));
}

void RebuildCompRoundStats(TStatsModule &stats, const TPickerRow &row)
{
    // Takes the place of a progress window for a single competition. It lives on the stack, so it
    // is valid only for the duration of this call.
    NullWaitProgress silent;
    stats.RebuildRoundStats(row.compId, 0, 0, &silent);
}

void RebuildAllRoundStats(TStatsModule &stats, const QList<TPickerRow> &rows, WaitProgress &progress)
{
    progress.setLine(0, tr(QStringLiteral("Rebuilding round stats, please wait...")));
    for (const TPickerRow &row : rows) {
        progress.setLine(1, tr(QStringLiteral("Processing")) + QLatin1Char(' ') + row.name);
        progress.processEvents();
        stats.RebuildRoundStats(row.compId, 0, 0);
    }
    ui::dialogs().message(tr(QStringLiteral("Round stats have been rebuilt")));
}

// Returns true only when the rebuild ran to its end. A sport number outside 0 to 22 is turned away
// before anything is deleted.
bool RebuildCompPlayerStats(TStatsModule &stats, const TPickerRow &row, const TStatsRebuildOptions &options,
                            WaitProgress *progress)
{
    if (row.sportId < 0 || row.sportId > 22)
        return false;
    if (options.rebuildAlways) {
        // The old statistics and the finals marks are cleared in one transaction, so neither is
        // reset without the other. It ends before RebuildPlayerStats starts and is therefore
        // separate from a cancel during the rebuild.
        db::inAction(stats.connection(), [&](db::Transaction &t) {
            db::exec(t, QStringLiteral("Delete From Seasonstats where CompID=?"), {row.compId});
            // A missing value counts as 0 through Coalesce. With 0 every player of the competition
            // starts with Finals 'T'; with a value such as 3 they start with 'F'. The count in
            // FinalsQual starts at 0 in both cases.
            const bool none =
                db::scalarInt(t, QStringLiteral("Select Coalesce(Finals_Quals,0) from Comp where Comp_ID=?"), {row.compId})
                == 0;
            db::exec(t,
                     none ? QStringLiteral("Update RegPlay Set FinalsQual=0,Finals='T' where Comp_ID=?")
                          : QStringLiteral("Update RegPlay Set FinalsQual=0,Finals='F' where Comp_ID=?"),
                     {row.compId});
        });
    }
    const bool done = stats.RebuildPlayerStats({.sportId = row.sportId,
                                                .compId = row.compId,
                                                .showProgress = true,
                                                .allowCancel = true,
                                                .career = options.updateCareer,
                                                .rebuildAll = options.rebuildAlways,
                                                .updateMemberDetails = options.updateHistory,
                                                .progress = progress});
    if (done)
        ui::dialogs().message(tr(QStringLiteral("Player stats rebuilt")));
    return done;
}

// Leaves sportId and compId at their defaults, so the run is not narrowed to one competition.
// Unlike RebuildCompPlayerStats it deletes nothing itself and only passes rebuildAlways on.
bool RebuildAllPlayerStats(TStatsModule &stats, const TStatsRebuildOptions &options, WaitProgress *progress)
{
    const bool done = stats.RebuildPlayerStats({.showProgress = true,
                                                .allowCancel = true,
                                                .career = options.updateCareer,
                                                .rebuildAll = options.rebuildAlways,
                                                .updateMemberDetails = options.updateHistory,
                                                .progress = progress});
    if (done)
        ui::dialogs().message(tr(QStringLiteral("Player stats rebuilt")));
    return done;
}

} // namespace pennant::competitions
