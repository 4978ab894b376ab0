/*
 * Prepares a sheet for import and supplies the texts and queries that go with it. An import kind
 * is turned into its ImportFields type, the field list of that type is read, and a column count is
 * checked against the number of fields. The check also settles the width to which data rows can
 * then be cut or padded. The functions keep no state between calls, and the database is read in
 * the caller's transaction.
 */
#include "import/SheetImport.h"

#include "core/Language.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

namespace pennant {

int ImportTypeOf(SheetImportKind kind)
{
    // The types do not follow the enum's values: PostalCodes is 2 but reads type 4. Without a
    // default, compilers that warn about unhandled enum values can point out a new kind.
    switch (kind) {
    case SheetImportKind::Members: return 1;
    case SheetImportKind::Fixtures: return 2;
    case SheetImportKind::PostalCodes: return 4;
    }
    return 0;
}

QString ImportFieldsSql(const QString &languageCode)
{
    // The code is one of the fixed ones LanguageCode gives, never outside text.
    const QString heading = QStringLiteral("Coalesce(i.DisplayName_%1,i.DisplayName)").arg(LanguageCode(languageCode));
    // The star also brings the plain DisplayName, so the chosen heading has its own alias, which
    // LoadImportFields reads. Coalesce falls back on null only; an empty translation stays empty.
    return QStringLiteral("Select %1 as Dispname,i.* from ImportFields i where ImportType=:ImpType order by FieldNo")
        .arg(heading);
}

QList<ImportField> LoadImportFields(db::Transaction &tr, int importType, const QString &languageCode)
{
    db::Query q(tr, ImportFieldsSql(languageCode));
    q.setParam(QStringLiteral("ImpType"), importType);
    QList<ImportField> fields;
    const QString code = LanguageCode(languageCode);
    for (q.open(); !q.eof(); q.next()) {
        ImportField f;
        f.FieldNo = q.asInt(q.fieldIndexOrThrow(QStringLiteral("FIELDNO")));
        f.DispName = q.asString(q.fieldIndexOrThrow(QStringLiteral("DISPNAME")));
        f.FldName = q.asString(q.fieldIndexOrThrow(QStringLiteral("FLDNAME"))).trimmed();
        f.LookupFormula = q.asString(q.fieldIndexOrThrow(QStringLiteral("LOOKUPFORMULA")));
        f.InsertFormula = q.asString(q.fieldIndexOrThrow(QStringLiteral("INSERTFORMULA")));
        // Both formulas are matched by exact spelling and case. With a code XX, Upper(Name)
        // becomes Upper(Name_XX) here, and below a column list ending in ,Name) ends in ,Name_XX)
        // while a parameter written :Name) is left alone.
        if (f.LookupFormula.contains(QLatin1String("Codes")))
            f.LookupFormula.replace(QStringLiteral("(Name)"), QStringLiteral("(Name_%1)").arg(code));
        if (f.InsertFormula.contains(QLatin1String("Insert into Codes")))
            f.InsertFormula.replace(QStringLiteral(",Name)"), QStringLiteral(",Name_%1)").arg(code));
        fields.append(f);
    }
    return fields;
}

ImportColumnCheck CheckImportColumns(SheetImportKind kind, int columns, int fieldCount)
{
    ImportColumnCheck check;
    check.Columns = columns;
    const QString counts = QStringLiteral("%1 columns are present,%2 are required.").arg(columns).arg(fieldCount);
    if (columns > fieldCount) {
        if (kind == SheetImportKind::Members) {
            check.Warning = QStringLiteral("There appears to be too many fields in the import file.\n") + counts
                            + QStringLiteral("\nThe extra fields will be removed.\nPlease check the data carefully before importing.");
            check.Columns = fieldCount;
        } else {
            check.Accepted = false;
            check.Error = QStringLiteral("There appears to be too many fields in the import file.\n") + counts
                          + QStringLiteral("\nYou must fix this problem before this file can be imported.");
        }
        return check;
    }
    if (kind == SheetImportKind::Fixtures) {
        if (columns < 8) {
            check.Accepted = false;
            check.Error = QStringLiteral("There appears to be too few fields in the import file.\n"
                                         "%1 columns are present,8 are required.\n"
                                         "You must fix this problem before this file can be imported.")
                              .arg(columns);
        }
        return check;
    }
    // Fixtures have returned by now. With 3 columns against 5 fields the file stays accepted and
    // Columns becomes 5.
    if (columns < fieldCount) {
        check.Warning = QStringLiteral("There appears to be too few fields in the import file.\n") + counts
                        + QStringLiteral("\nPlease check the data carefully before importing.");
        check.Columns = fieldCount;
    }
    return check;
}

QString ImportFieldListText(const QList<ImportField> &fields)
{
    QString text = QStringLiteral("The import fields should be as follows :\r\n");
    for (const ImportField &f : fields)
        text += QStringLiteral("\r\n%1 : %2").arg(f.FieldNo).arg(f.DispName);
    return text;
}

QString ImportClubChoicesSql()
{
    // Descending status puts the current clubs (1) before the historical ones (0); a club with
    // another status is not offered.
    return QStringLiteral("Select Club_ID,Case when Recstatus=0 then Name||' (Historical)' else Name end ClubName"
                          " from Clubs where Recstatus in (0,1) order by Recstatus DESC,Name");
}

QString ImportSeasonChoicesSql()
{
    return QStringLiteral("Select Season_ID,SeasonName from Seasons order by Season_ID");
}

QList<std::pair<int, QString>> LoadImportChoices(db::Transaction &tr, const QString &sql)
{
    db::Query q(tr, sql);
    QList<std::pair<int, QString>> choices;
    // Read by position: the select must give the key first and the name second.
    for (q.open(); !q.eof(); q.next())
        choices.append({q.asInt(0), q.asString(1)});
    return choices;
}

int SheetColumnCount(const office::SheetRows &sheet)
{
    int columns = 0;
    for (const QStringList &row : sheet)
        columns = std::max(columns, int(row.size()));
    return columns;
}

office::SheetRows ImportDataRows(const office::SheetRows &sheet, int columns)
{
    office::SheetRows rows;
    for (qsizetype r = 1; r < sheet.size(); ++r) {
        // Cut before the blank test: with 3 columns kept, a row whose only text is in the fourth
        // is dropped. Positions in the result therefore need not match those in the sheet.
        QStringList cells = sheet.at(r).mid(0, columns);
        bool empty = true;
        for (const QString &cell : cells)
            empty = empty && cell.trimmed().isEmpty();
        if (empty)
            continue;
        while (cells.size() < columns)
            cells.append(QString());
        rows.append(cells);
    }
    return rows;
}

} // namespace pennant
