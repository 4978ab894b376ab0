/*
 * Builds the SQL for reading and updating custom field rows and turns their stored letters into
 * text and flags. Both selects compare UPPER(TABLENAME) with :TableName, so callers pass the name
 * through CustomFieldsTable first; a lower-case name would find no rows.
 */
#include "organisation/CustomFields.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>

namespace pennant::organisation {

QString CustomFieldsSql()
{
    return QStringLiteral("SELECT FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME, SHOWFIELD, LOCKED, DATATYPE FROM CUSTOMFIELDS "
                          "WHERE UPPER(TABLENAME) = :TableName AND FIELDID > 0 ORDER BY FIELDID");
}

QString CustomFieldLayoutSql()
{
    return QStringLiteral("Select * from CustomFields where Upper(TableName)=:TableName order by FieldID");
}

QString CustomFieldsUpdateSql()
{
    return QStringLiteral("UPDATE CUSTOMFIELDS SET CUSTOMNAME = :CUSTOMNAME, SHOWFIELD = :SHOWFIELD WHERE FIELDID = :OLD_FIELDID");
}

QString CustomFieldsTable(const QString &tableName) { return tableName.trimmed().toUpper(); }

QString CustomFieldTypeText(const QVariant &dataType)
{
    // A null value becomes an empty text here, matches no letter and so ends in the empty result.
    const QString t = dataType.toString().trimmed().toUpper();
    if (t == QLatin1String("A"))
        return QStringLiteral("Text");
    if (t == QLatin1String("N"))
        return QStringLiteral("Number");
    if (t == QLatin1String("D"))
        return QStringLiteral("Date");
    if (t == QLatin1String("B"))
        return QStringLiteral("True/False");
    return {};
}

bool CustomFieldLocked(const QVariant &locked) { return locked.toString().trimmed().toUpper() == QLatin1String("T"); }

QString CustomFieldCaption(db::Connection &conn, int fieldId)
{
    return db::readOnly(conn, [&](db::Transaction &tr) {
        db::Query q(tr, QStringLiteral("Select CustomName from CustomFields where FieldID=:F"));
        q.setParams({fieldId});
        q.open();
        // A missing row and a NULL CUSTOMNAME both give an empty caption, so a caller cannot tell
        // the two apart.
        const QString caption = q.eof() || q.isNull(0) ? QString() : q.asVariant(0).toString();
        return caption;
    });
}

} // namespace pennant::organisation
