#pragma once
// The custom fields of the members, teams and clubs: the captions users see
// for the spare columns, and whether each is shown. Only CUSTOMNAME and
// SHOWFIELD are ever written; a locked row's caption stays as it is.

#include <platform/db/Connection.h>

#include <QString>
#include <QVariant>

namespace pennant::organisation {

// The rows of one table (parameter :TableName, compared upper-cased), FIELDID
// above 0 only, in FIELDID order.
QString CustomFieldsSql();
// Every row of one table (parameter :TableName, upper case) in FIELDID
// order: how a window shows and names its custom fields.
QString CustomFieldLayoutSql();
// The update of one row: CUSTOMNAME and SHOWFIELD by FIELDID.
QString CustomFieldsUpdateSql();
// The table name as the list compares it.
QString CustomFieldsTable(const QString &tableName);
// "Text", "Number", "Date" or "True/False" for 'A', 'N', 'D', 'B'; empty otherwise.
QString CustomFieldTypeText(const QVariant &dataType);
// A caption may not be changed when LOCKED is 'T'.
bool CustomFieldLocked(const QVariant &locked);
// The caption (CUSTOMNAME) of the custom field FieldID; empty when none.
QString CustomFieldCaption(db::Connection &conn, int fieldId);

} // namespace pennant::organisation
