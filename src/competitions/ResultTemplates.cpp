/*
 * Supplies the select texts for result templates, their rows and the shared result types, and
 * inserts new templates and types. Both inserts take their key from a named counter first and then
 * write one row in its own transaction.
 */
#include "competitions/ResultTemplates.h"

#include <core/KeyAllocation.h>
#include <platform/db/DbError.h>
#include <platform/db/Statements.h>

namespace pennant::competitions {

namespace {

int nextKey(const QString &counter)
{
    return NextTableID(counter, true).toInt();
}

} // namespace

QString ResultTemplateRowsSql()
{
    // The inner join to d2 drops a row whose own type no longer exists, while the outer join to d3
    // keeps a row without a matching other result and leaves its OtherResult null.
    return QStringLiteral("Select d1.*,d2.Name,d3.Name as OtherResult\n"
                          "from ResultCtrl d1\n"
                          "join ResultTemplates d on d.result_id=d1.result_id\n"
                          "join ResultTypes d2 on d1.result_type_id=d2.result_type_id\n"
                          "Left outer Join ResultTypes d3 on d1.OtherTeam=d3.Result_Type_ID\n"
                          "where d.result_id=:TemplateID\n"
                          "order by d1.result_type_id");
}

QString UnusedResultTypesSql()
{
    // NOT IN relies on Resultctrl holding no null type id for the template: a single null would
    // make the condition true for no row.
    return QStringLiteral("Select * from ResultTypes\n"
                          "where Result_type_id not in\n"
                          "(Select Result_type_ID from Resultctrl where result_id=:TemplateID)");
}

QString AllResultTypesSql()
{
    return QStringLiteral("Select Result_Type_ID,Name from resulttypes d");
}

QString ResultTemplateListSql()
{
    return QStringLiteral("Select * from ResultTemplates");
}

QString ResultTypeSql()
{
    return QStringLiteral("Select * from resulttypes\nwhere result_type_id= :Result");
}

int NewResultTemplate(db::Connection &conn, const QString &name)
{
    // The key is drawn before the transaction opens, so rolling back the insert undoes the row but
    // not the draw from the counter.
    const int id = nextKey(QStringLiteral("ResultType"));
    db::inAction(conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Insert into ResultTemplates (Result_ID,Name) values (:ID,:Name)"), {id, name});
    });
    return id;
}

int NewResultType(db::Connection &conn)
{
    // The number serves as both key and name, so key 12 is stored as "Result Field 12".
    const int n = nextKey(QStringLiteral("ResultField"));
    db::inAction(conn, [&](db::Transaction &tr) {
        db::exec(tr, QStringLiteral("Insert into ResultTypes (Result_Type_ID,Name) Values(:ID,:Name)"),
                 {n, QStringLiteral("Result Field %1").arg(n)});
    });
    return n;
}

} // namespace pennant::competitions
