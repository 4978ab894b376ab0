#include "import/PostcodeImport.h"

#include "core/DateHelpers.h"
#include "core/ErrorBox.h"
#include "core/Logs.h"
#include "import/MemberImport.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QDate>
#include <QTime>

namespace pennant {

namespace {

QString stamp()
{
    return DisplayDate(QDate::currentDate()) + QLatin1Char(' ') + QTime::currentTime().toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

int AddImportedPostcode(db::Transaction &tr, const QStringList &cells)
{
    db::Query q(tr, QStringLiteral("Insert into Postcode (No_,Name,Postcode,State,Region,Abbrev) Values "
                                   "(Next Value for Gen_Postcode_ID,:Name,:Postcode,:State,:Region,:Abbrev) "
                                   "Returning No_"));
    q.setParam(QStringLiteral("Name"), cells.value(0).left(30));
    q.setParam(QStringLiteral("Postcode"), cells.value(1).left(15));
    q.setParam(QStringLiteral("State"), cells.value(2).left(30));
    q.setParam(QStringLiteral("Region"), cells.value(3).left(30));
    q.setParam(QStringLiteral("Abbrev"), cells.value(4).left(10));
    q.execute();
    return q.asInt(0);
}

PostcodeImportOutcome RunPostcodeImport(db::Connection &conn, const QString &filePath, const office::SheetRows &rows,
                                        const PostcodeImportHooks &hooks)
{
    PostcodeImportOutcome outcome;
    auto log = [&](const QString &line) {
        if (!hooks.LogFile.isEmpty())
            AppendToLog(hooks.LogFile, line, false);
    };
    log(ImportLogStartLine(filePath));
    log(QString());
    for (int r = 1; r <= rows.size(); ++r) {
        const QStringList &cells = rows.at(r - 1);
        const QString name = cells.value(0).left(30);
        if (hooks.Progress)
            hooks.Progress(QStringLiteral("Importing record %1 %2").arg(r).arg(name));
        db::Transaction tr(conn);
        int key = 0;
        try {
            key = AddImportedPostcode(tr, cells);
        } catch (const std::exception &e) {
            if (tr.isActive())
                tr.rollback();
            outcome.Stopped = true;
            outcome.Error = FailureMessage(e);
            log(QStringLiteral("%1, %2 import failed. Message was %3").arg(stamp(), name, outcome.Error));
            break;
        }
        try {
            tr.commit();
            ++outcome.Added;
            log(QStringLiteral("%1, %2 - %3 successfully added").arg(stamp()).arg(key).arg(name));
        } catch (const std::exception &e) {
            if (tr.isActive())
                tr.rollback();
            ++outcome.Failed;
            log(QStringLiteral("%1, %2 - %3 import failed. Message was %4")
                    .arg(stamp()).arg(key).arg(name, FailureMessage(e)));
        }
    }
    if (hooks.Progress)
        hooks.Progress(QStringLiteral("Import complete"));
    for (const QString &line : ImportLogEndLines(filePath))
        log(line);
    return outcome;
}

} // namespace pennant
