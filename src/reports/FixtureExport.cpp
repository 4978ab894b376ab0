/*
 * Builds the select for exporting matches from rows of ImportFields, so the exported columns are
 * set by data and not by code. exportColumns reads the column expressions and headings, and
 * selectOf joins them into the statement. BuildFixtureExportSQL returns that bare statement, while
 * ReadFixtureExport adds the filter and sort and runs it in the same transaction that read the
 * columns.
 */
#include "reports/FixtureExport.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QHash>

namespace pennant {

namespace {

struct ExportColumns
{
    QStringList fields;
    QHash<int, QString> names;  // field number -> display name
};

ExportColumns exportColumns(db::Transaction &tr)
{
    ExportColumns out;
    // A row without an ExportFormula falls back to its own column: FldName "Venue" gives
    // "m.Venue". The "m." must match the alias in selectOf, and formulas can use it too.
    db::Query q(tr, QStringLiteral("Select FieldNo,Coalesce(ExportFormula,'m.'||FldName) as TheField,DisplayName "
                                   "from ImportFields where ImportType=2 order by FieldNo"));
    for (q.open(); !q.eof(); q.next()) {
        out.fields << q.asString(1);
        out.names.insert(q.asInt(0), q.asString(2));
    }
    return out;
}

QString selectOf(const ExportColumns &columns)
{
    return QStringLiteral("Select ") + columns.fields.join(QLatin1Char(',')) + QStringLiteral(" from Matches m");
}

} // namespace

QString BuildFixtureExportSQL(db::Connection &conn)
{
    return db::readOnly(conn, [](db::Transaction &tr) { return selectOf(exportColumns(tr)); });
}

TFixtureExport ReadFixtureExport(db::Connection &conn, int compId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        TFixtureExport out;
        const ExportColumns columns = exportColumns(tr);
        // Without columns there is no valid select to run, so the result has neither headings nor
        // rows.
        if (columns.fields.isEmpty())
            return out;
        // Matches withdrawn by an undone or re-drawn fixture (RecStatus -1) are no longer part of it.
        QString sql = selectOf(columns) + QStringLiteral("\nwhere Coalesce(m.RecStatus,1)>=0");
        // The parameter is added to the text and bound further down under the same condition; the
        // two tests must stay alike.
        if (compId != -1)
            sql += QStringLiteral(" and m.Comp_ID=:CompID");
        // The numbers are places in the select list, so the sort follows whichever ImportFields
        // rows come first, ninth and third by FieldNo.
        sql += QStringLiteral("\norder by 1,9,3");
        db::Query q(tr, sql);
        if (compId != -1)
            q.setParam(QStringLiteral("CompID"), compId);
        // Headings are looked up by field number and row values go by position, so they line up
        // when FieldNo runs 1, 2, 3 and on without gaps. A number that is not found gives an empty
        // heading.
        for (int i = 1; i <= columns.fields.size(); ++i)
            out.Headings << columns.names.value(i);
        for (q.open(); !q.eof(); q.next()) {
            QVariantList row;
            for (int c = 0; c < q.fieldCount(); ++c)
                row << q.asVariant(c);
            out.Rows << row;
        }
        return out;
    });
}

} // namespace pennant
