#include "app/OpeningTidy.h"

#include "core/Credentials.h"
#include "import/XmlGameImport.h"

#include <platform/db/Connection.h>
#include <platform/db/Services.h>
#include <platform/db/DbError.h>

#include <QStringList>

namespace pennant {

QString OpeningTidy::summary() const
{
    QStringList parts;
    if (unclean.found)
        parts << QStringLiteral("the last user did not end cleanly: %1 table(s) read%2")
                     .arg(unclean.tablesRead)
                     .arg(unclean.swept ? QStringLiteral(", swept") : QStringLiteral(", not swept"));
    if (!unclean.failure.isEmpty())
        parts << QStringLiteral("tidying failed: ") + unclean.failure.section(QLatin1Char('\n'), 0, 0);
    if (statRebuilds > 0)
        parts << QStringLiteral("statistics rebuilds finished for %1 match(es)").arg(statRebuilds);
    if (!statFailure.isEmpty())
        parts << QStringLiteral("owed statistics rebuilds failed: ") + statFailure.section(QLatin1Char('\n'), 0, 0);
    return parts.join(QStringLiteral("; "));
}

maintenance::UncleanEndTidy TidyUncleanEndAtOpening(db::Connection &connection)
{
    // A server's services manager is reached with the administrator's
    // credentials, as the upgrade's sweep setting is.
    db::ServiceParams service;
    if (const db::DatabaseLocation location = db::SplitDatabaseLocation(connection.database()); location.onServer()) {
        const ServerCredentials admin = ReadDatabaseCredentials(true);
        service.server = location.server;
        service.user = admin.user;
        service.password = admin.password;
    }
    return maintenance::TidyAfterUncleanEnd(connection, service);
}

void FinishOwedStatRebuildsAtOpening(db::Connection &connection, TStatsModule &stats, OpeningTidy &tidy)
{
    try {
        tidy.statRebuilds = import::FinishPendingStatRebuilds(connection, stats);
    } catch (const std::exception &e) {
        const auto *dbError = dynamic_cast<const db::DbError *>(&e);
        tidy.statFailure = dbError ? dbError->message() : QString::fromLocal8Bit(e.what());
    }
}

OpeningTidy TidyDatabaseAtOpening(db::Connection &connection, TStatsModule &stats)
{
    OpeningTidy tidy;
    tidy.unclean = TidyUncleanEndAtOpening(connection);
    FinishOwedStatRebuildsAtOpening(connection, stats, tidy);
    return tidy;
}

} // namespace pennant
