/*
 * Puts a database right while it is being opened and words the outcome for the log. The tidy after
 * an unclean end and the owed statistics rebuilds run as separate steps, and their results meet in
 * OpeningTidy. The first step returns its result for the caller to store, while the second writes
 * into the structure it is given. The summaries read those fields and change nothing.
 */
#include "app/OpeningTidy.h"

#include "core/Credentials.h"
#include "core/ErrorBox.h"
#include "ladders/OwedStatRebuilds.h"

#include <platform/db/Connection.h>
#include <platform/db/Services.h>
#include <platform/db/DbError.h>
#include <platform/sys/TerminationSignal.h>

#include <QStringList>

namespace pennant {

// Builds one line from the outcome, then appends what else was found or done. With found set,
// swept false, othersAttached 2, sweepHeldOff true and the other counts 0, it gives "the last user
// did not end cleanly: not swept while 2 other workstation(s) work on the database; the automatic
// sweep is off until then".
QString OpeningTidy::uncleanSummary() const
{
    if (!unclean.found)
        return {};
    QString done = QStringLiteral("the last user did not end cleanly: ");
    if (unclean.swept)
        done += QStringLiteral("validated and swept");
    else if (unclean.othersAttached > 0)
        done += QStringLiteral("not swept while %1 other workstation(s) work on the database").arg(unclean.othersAttached);
    else
        done += unclean.mended ? QStringLiteral("validated, not swept") : QStringLiteral("not swept");
    if (unclean.damage > 0)
        done += QStringLiteral("; validation found %1 error(s)").arg(unclean.damage);
    if (unclean.unwrittenPagesWritten > 0)
        done += QStringLiteral("; wrote %1 empty page(s) that a cut-off schema change never wrote")
                    .arg(unclean.unwrittenPagesWritten);
    if (unclean.schemaLeftoversCleared > 0)
        done += QStringLiteral("; cleared what a cut-off schema change left behind (%1 relation id(s))")
                    .arg(unclean.schemaLeftoversCleared);
    // The state of the automatic sweep matters only when the sweep did not run; sweepHeldOff wins
    // over sweepLeftAlone.
    if (!unclean.swept)
        done += unclean.sweepHeldOff     ? QStringLiteral("; the automatic sweep is off until then")
                : unclean.sweepLeftAlone ? QStringLiteral("; the automatic sweep is left on: its interval could not "
                                                          "be kept in the database")
                                         : QStringLiteral("; the automatic sweep could not be turned off");
    return done;
}

QString OpeningTidy::statSummary() const
{
    QStringList parts;
    if (statRebuilds > 0)
        parts << QStringLiteral("statistics rebuilds finished for %1 match(es)").arg(statRebuilds);
    // Multi-line failures are cut to their first line to keep the log entry on one line;
    // statFailure itself keeps the full text.
    if (!statFailure.isEmpty())
        parts << QStringLiteral("owed statistics rebuilds failed: ") + statFailure.section(QLatin1Char('\n'), 0, 0);
    return parts.join(QStringLiteral("; "));
}

QString OpeningTidy::summary() const
{
    QStringList parts{uncleanSummary(), statSummary()};
    // Drops the part of a step that did nothing, so no stray "; " appears; with both empty the
    // result is empty.
    parts.removeAll(QString());
    return parts.join(QStringLiteral("; "));
}

maintenance::UncleanEndTidy TidyUncleanEndAtOpening(db::Connection &connection,
                                                    const maintenance::UncleanEndTidyHooks &hooks)
{
    // Works by its lifetime: it must be constructed before the tidy starts and live until the
    // function returns.
    const sys::TerminationSignal::EndAtOnce endAtOnce;
    // A server's services manager is reached with the administrator's
    // credentials, as the upgrade's sweep setting is.
    db::ServiceParams service;
    // For a database that is not on a server, the service user and password stay at their
    // defaults.
    if (db::SplitDatabaseLocation(connection.database()).onServer()) {
        const ServerCredentials admin = ReadDatabaseCredentials(true);
        service.user = admin.user;
        service.password = admin.password;
    }
    return maintenance::TidyAfterUncleanEnd(connection, service, hooks);
}

void FinishOwedStatRebuildsAtOpening(db::Connection &connection, TStatsModule &stats, OpeningTidy &tidy)
{
    // Failures end here so that the opening can go on. When the call throws, statRebuilds is not
    // assigned and statFailure carries the outcome.
    try {
        tidy.statRebuilds = FinishPendingStatRebuilds(connection, stats);
    } catch (const NamedFailure &e) {
        // Every owed rebuild ran; the member rows that failed are shown.
        tidy.statFailure = e.message();
        ShowErrorMessage(e.message(), e.where());
    } catch (const std::exception &e) {
        // A database error supplies its own message; any other exception's what() is read in the
        // local 8-bit encoding. This branch records the failure without showing a box.
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        tidy.statFailure = dbError ? dbError->message() : QString::fromLocal8Bit(e.what());
    }
}

} // namespace pennant
