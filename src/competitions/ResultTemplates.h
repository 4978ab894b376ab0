#pragma once
// Result templates (RESULTTEMPLATES), the shared pool of result types
// (RESULTTYPES) and a template's rows (RESULTCTRL: the points, other side's
// result and scores of each type in the template): the statements the
// designer reads through, and the two new-key commands.

#include <platform/db/Connection.h>

#include <QString>

namespace pennant::competitions {

// The template's rows with the type's name and the other side's result name
// (:TemplateID).
QString ResultTemplateRowsSql();
// The result types not in the template (:TemplateID).
QString UnusedResultTypesSql();
// Every result type (id and name), the choices of "Matching Result(Other Team)".
QString AllResultTypesSql();
// The templates in storage order.
QString ResultTemplateListSql();
// One result type (:Result).
QString ResultTypeSql();

// A new template named Name (key from the "ResultType" counter). Returns the
// new id; a database failure is thrown (db::DbError) and nothing is kept.
int NewResultTemplate(db::Connection &conn, const QString &name);
// A new result type "Result Field <n>" (key n from the "ResultField"
// counter). Returns n; a database failure is thrown and nothing is kept.
int NewResultType(db::Connection &conn);

} // namespace pennant::competitions
