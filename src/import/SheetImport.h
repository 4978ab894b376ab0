#pragma once
// What the spreadsheet importer knows before a run starts: the import kinds,
// the field list of a kind (table IMPORTFIELDS), the check of a file's column
// count against it, and the rows left once blank ones are dropped.

#include "platform/office/SheetReader.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace pennant {

namespace db {
class Transaction;
}

// The kinds of the importer window and the IMPORTFIELDS type each reads.
enum class SheetImportKind { Members = 0, Fixtures = 1, PostalCodes = 2 };
int ImportTypeOf(SheetImportKind kind); // 1, 2, 4

// One expected column of the file.
struct ImportField
{
    int FieldNo = 0;
    QString DispName;
    QString FldName;
    QString LookupFormula; // a select turning the upper-cased cell into a key
    QString InsertFormula; // a statement adding a missing look-up value from the cell
};

// The select of the field list of :ImpType in FieldNo order, headings in the
// language (its code as LanguageCode gives it), else the plain DisplayName.
QString ImportFieldsSql(const QString &languageCode);

// The fields of ImportType in FieldNo order (the file's column n is element
// n-1). Look-ups into CODES read and write the names of the interface language.
QList<ImportField> LoadImportFields(db::Transaction &tr, int importType, const QString &languageCode);

// The check of a loaded file's column count.
struct ImportColumnCheck
{
    bool Accepted = true;
    int Columns = 0;     // the column count the grid takes (cut or widened)
    QString Warning;     // shown before an accepted file is used; empty for none
    QString Error;       // why the file is refused
};

// Columns C against N fields: members cut extra columns with a warning;
// fixtures and postal codes refuse them; members and postal codes widen a
// short file with a warning; fixtures need at least 8 columns and take 8 to
// N as they are.
ImportColumnCheck CheckImportColumns(SheetImportKind kind, int columns, int fieldCount);

// "The import fields should be as follows :" and a line per field
// ("<FieldNo> : <name>"), lines separated by CR LF.
QString ImportFieldListText(const QList<ImportField> &fields);

// The data rows (all but the first, which holds the headings) without the
// rows whose cells are all empty, each cut or widened to Columns cells.
office::SheetRows ImportDataRows(const office::SheetRows &sheet, int columns);

// The member importer's lists: clubs (current first, past ones marked
// "(Historical)") and seasons, as key and name.
QString ImportClubChoicesSql();
QString ImportSeasonChoicesSql();
QList<std::pair<int, QString>> LoadImportChoices(db::Transaction &tr, const QString &sql);

// The column count of a sheet: its widest row.
int SheetColumnCount(const office::SheetRows &sheet);

} // namespace pennant
