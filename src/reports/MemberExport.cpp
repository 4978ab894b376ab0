/*
 * Builds and runs a select whose column list is itself stored in the database.
 * BuildMemberExportSQL turns the rows of ImportFields into select expressions and headings, then
 * adds the caller's joins and where clause; ReadMemberExport binds the values and reads the rows.
 * Headings and columns are matched by position alone, so a pass of the building loop must add
 * exactly one of both.
 */
#include "reports/MemberExport.h"

#include "core/EPYCException.h"
#include "core/Language.h"

#include <platform/db/Connection.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

#include <QSet>

namespace pennant {

TMemberExportSQL BuildMemberExportSQL(db::Connection &conn, const TBoundSql &whereClause, const TBoundSql &joins,
                                      const QString &language)
{
    const QString code = LanguageCode(language);
    TMemberExportSQL out;
    QStringList items;
    db::readOnly(conn, [&](db::Transaction &tr) {
        QSet<QString> columns;
        {
            // Firebird pads names in its system tables with blanks, hence the Trim. The set is
            // kept in upper case so the later check ignores case.
            db::Query q(tr, QStringLiteral("Select Trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where "
                                           "RDB$RELATION_NAME='PLAYRAW'"));
            for (q.open(); !q.eof(); q.next())
                columns.insert(q.asString(0).toUpper());
        }
        // A column name cannot be a bound parameter, so the language code is put into the text: FR
        // reads DisplayName_FR.
        db::Query q(tr, QStringLiteral("Select i.FieldNo,i.FldName,i.ExportFormula,Coalesce(c.CustomName,nc.CustomName,"
                                       "i.DisplayName_%1,i.DisplayName) as DispName\n"
                                       "from ImportFields i\n"
                                       "left outer join CustomFields c on Upper(i.FldName)=Upper(c.FieldName) and "
                                       "Upper(c.TableName)='PLAYRAW'\n"
                                       "left outer join NatCustomFields nc on Upper(i.FldName)=Upper(nc.FieldName) and "
                                       "Upper(nc.TableName)='PLAYRAW'\n"
                                       "where i.ImportType=1\n"
                                       "order by i.FieldNo")
                            .arg(code));
        for (q.open(); !q.eof(); q.next()) {
            const int fieldNo = q.asInt(0);
            const QString field = q.isNull(1) ? QString() : q.asString(1).trimmed();
            const QString formula = q.isNull(2) ? QString() : q.asString(2).trimmed();
            if (formula.isEmpty()) {
                // The name goes into the select as plain text, so it must first match a real
                // column. An empty name is refused here as well.
                if (!columns.contains(field.toUpper()))
                    throw EPYCException(
                        QStringLiteral("The member export column \"%1\" (field %2) is not a column of the member table.")
                            .arg(field)
                            .arg(fieldNo));
                items << QStringLiteral("p.") + field;
            } else if (formula.contains(QLatin1String("Select UniqueID from Codes"), Qt::CaseInsensitive)) {
                QString f = formula;
                // Points the lookup at the name column of the language: with FR, "(Name)" becomes
                // "(Name_FR)".
                f.replace(QStringLiteral("(Name)"), QStringLiteral("(Name_") + code + QLatin1Char(')'), Qt::CaseInsensitive);
                // The alias comes from the field number, so number 12 is selected as Field12.
                items << f + QStringLiteral(" Field") + QString::number(fieldNo);
            } else {
                items << formula + QStringLiteral(" Field") + QString::number(fieldNo);
            }
            out.Headings << (q.isNull(3) ? QString() : q.asString(3));
        }
    });
    out.SQL.Text = QStringLiteral("Select ") + items.join(QLatin1Char(',')) + QStringLiteral(" from Playraw p ");
    out.SQL.append(joins);
    out.SQL.append(whereClause, QStringLiteral(" "));
    return out;
}

TMemberExportRows ReadMemberExport(db::Connection &conn, const TMemberExportSQL &sql)
{
    TMemberExportRows out;
    out.Headings = sql.Headings;
    db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, sql.SQL.Text);
        // The values must be bound after the query has its text and before it is opened.
        sql.SQL.bindTo(q);
        for (q.open(); !q.eof(); q.next()) {
            QVariantList row;
            for (int c = 0; c < q.fieldCount(); ++c)
                row << q.asVariant(c);
            out.Rows << row;
        }
    });
    return out;
}

} // namespace pennant
