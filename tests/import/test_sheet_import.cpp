/*
 * Checks the import steps that work on plain values: judging a sheet's column count against the
 * field list, turning a raw sheet into data rows, and writing the field list as text. The count
 * check says how many columns to take, and the row step cuts or pads rows to a count like that.
 * The tests build their own input and share no state.
 */
#include "import/SheetImport.h"

#include <gtest/gtest.h>

using namespace pennant;

TEST(SheetImport, ColumnCountRulesPerKind)
{
    struct Case { SheetImportKind kind; int columns, fields; bool accepted; int taken; const char *words; };
    // Members take the field count whether the sheet is wider or narrower. Fixtures refuse 13 and
    // 7 columns but keep the sheet's own width in between, so 9 stays 9. PostalCodes refuse an
    // extra column and fill up missing ones, so 3 becomes 5.
    const Case cases[] = {
        {SheetImportKind::Members, 26, 24, true, 24, "26 columns are present,24 are required.\nThe extra fields will be removed."},
        {SheetImportKind::Members, 20, 24, true, 24, "too few fields"},
        {SheetImportKind::Members, 24, 24, true, 24, ""},
        {SheetImportKind::Fixtures, 13, 12, false, 13, "13 columns are present,12 are required.\nYou must fix"},
        {SheetImportKind::Fixtures, 9, 12, true, 9, ""},
        {SheetImportKind::Fixtures, 8, 12, true, 8, ""},
        {SheetImportKind::Fixtures, 7, 12, false, 7, "7 columns are present,8 are required."},
        {SheetImportKind::PostalCodes, 6, 5, false, 6, "too many fields"},
        {SheetImportKind::PostalCodes, 3, 5, true, 5, "3 columns are present,5 are required.\nPlease check"},
    };
    for (const Case &c : cases) {
        const ImportColumnCheck check = CheckImportColumns(c.kind, c.columns, c.fields);
        const QString what = QStringLiteral("kind %1, %2 of %3").arg(int(c.kind)).arg(c.columns).arg(c.fields);
        EXPECT_EQ(check.Accepted, c.accepted) << what.toStdString();
        EXPECT_EQ(check.Columns, c.taken) << what.toStdString();
        const QString shown = check.Accepted ? check.Warning : check.Error;
        // Every string contains the empty one, so a case that expects no message needs its own
        // branch.
        if (*c.words)
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.words))) << what.toStdString() << ": " << shown.toStdString();
        else
            EXPECT_TRUE(shown.isEmpty()) << what.toStdString();
    }
}

TEST(SheetImport, DataRowsDropBlankRowsAndTakeTheColumnCount)
{
    const office::SheetRows sheet = {{"First", "Middle", "Surname"},
                                     {"Ann", "", "Lee", "extra"},
                                     {},
                                     {"", " ", ""},
                                     {"Bob"}};
    const office::SheetRows rows = ImportDataRows(sheet, 3);
    // The heading row is left out, and a row holding just a space counts as blank. Ann's fourth
    // cell is cut and Bob is padded to three.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), (QStringList{"Ann", "", "Lee"}));
    EXPECT_EQ(rows.at(1), (QStringList{"Bob", "", ""}));
    // The widest row counts, here Ann's with 4, not the heading's 3.
    EXPECT_EQ(SheetColumnCount(sheet), 4);
    EXPECT_TRUE(ImportDataRows({{"heading"}}, 1).isEmpty());
}

TEST(SheetImport, FieldListText)
{
    const QString text = ImportFieldListText({{1, "First Name", "First_Name", {}, {}}, {2, "Surname", "Surname", {}, {}}});
    EXPECT_EQ(text, "The import fields should be as follows :\r\n\r\n1 : First Name\r\n2 : Surname");
}
