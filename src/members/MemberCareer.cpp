/*
 * Builds the select texts for the career statistics choices and lists and runs one delete; the
 * builders only return strings, and the delete leaves the commit to its caller.
 */
#include "members/MemberCareer.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <utility>

namespace pennant {

QString CareerClubChoicesSql()
{
    return QStringLiteral("select Club_ID, Name from Clubs where Recstatus >= 0 order by Name");
}

QString CareerNameChoicesSql(const QString &column)
{
    static const std::pair<const char *, const char *> choices[] = {
        {"SEASONNAME", "Select SeasonName from Seasons where Recstatus=1"},
        {"GRADENAME", "Select  Name from Grades where Recstatus>=0"},
        {"COMPNAME", "Select  Name from Comp where Recstatus>=0"},
        {"TEAMNAME", "Select Distinct Name from Teams where Recstatus>=0"},
        {"LEAGUENAME", "Select  Name from League where Recstatus=1"},
    };
    // Letter case is ignored, so "SeasonName" finds the SEASONNAME entry.
    for (const auto &[name, sql] : choices)
        if (column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(sql);
    return {};
}

QString CareerStatsListSql(const QString &select, QChar status)
{
    // The order goes by column position, so the select must have nine columns for 'B', five
    // otherwise, and no order by of its own.
    return select + (status == QLatin1Char('B') ? QStringLiteral(" order by 9 asc") : QStringLiteral(" order by 5 asc"));
}

void DeleteBaseCareerStats(db::Transaction &tr, const QVariant &careerId)
{
    db::exec(tr, QStringLiteral("delete from CareerStats where CareerID = ? and Status = 'B'"), {careerId});
}

} // namespace pennant
