// The member export: its select from the export field definitions (plain
// columns checked, formulas in the interface language, custom headings), run
// read-only with the list's values bound, and the blank import file.
#include "RunFixture.h"

#include "reports/MemberExport.h"
#include "reports/forms/MemberExportGrid.h"

#include <platform/archive/Zip.h>

using namespace pennant;
using namespace pennant::testing;

namespace {

// Replaces the seeded export field definitions with three known ones, so that the generated select
// can be compared word for word. The definitions become a select with headings, which
// ReadMemberExport runs with the list's values bound; the blank import file goes through the same
// headings with a condition that matches no member. The tests look at each stage: the text and
// headings, the rows read, the refusals, and the parts inside the written workbook.
class MemberExportTest : public RunTest {
public:
    MemberExportTest()
    {
        exec("delete from IMPORTFIELDS where IMPORTTYPE=1");
        field(1, "Surname", "Surname", {});
        field(2, "First_Name", "First Name", {});
        field(3, "Date_of_Birth", "Born", "Extract(Year from p.Date_of_Birth)");
        // The table name pairs this with the member columns, and SURNAME matches the field
        // "Surname" despite its case; the heading then becomes "Family Name" instead of the
        // display name.
        exec("insert into CUSTOMFIELDS (FIELDID, TABLENAME, FIELDNAME, CUSTOMNAME) values (901, 'Playraw', "
             "'SURNAME', 'Family Name')");
        Globals().MemberListJoins = TBoundSql(QStringLiteral("left join Clubs c on c.Club_ID=p.Club_ID"));
    }
    // A null formula makes the field a plain column, taken by its name; otherwise the formula is
    // selected in its place. The number fixes the position and, for a formula, the alias: field 3
    // becomes Field3.
    void field(int no, const char *name, const char *display, const QVariant &formula)
    {
        exec("insert into IMPORTFIELDS (IMPORTTYPE, FIELDNO, FLDNAME, DISPLAYNAME, DISPLAYNAME_EN, EXPORTFORMULA) "
             "values (1, ?, ?, ?, ?, ?)",
             {no, QString::fromLatin1(name), QString::fromLatin1(display), QString::fromLatin1(display), formula});
    }
};

// A workbook is a zip archive, so its parts can be read by name. The result is empty when the
// archive does not open or has no such entry.
QByteArray zipEntry(const QString &path, const QString &name)
{
    archive::ZipReader zip;
    archive::ZipError error;
    QByteArray data;
    if (zip.open(path, &error))
        for (int i = 0; i < zip.entries().size(); ++i)
            if (zip.entries().at(i).name == name)
                zip.read(i, &data, &error);
    return data;
}

TEST_F(MemberExportTest, TheSelectFollowsTheExportFieldsAndRunsWithTheListsValues)
{
    // The bracketed (Name) is the part that follows the language: with "FR" it becomes (Name_FR),
    // while the rest of the formula stays as it is.
    field(4, "Title", "Title", "(Select First 1 (Name) from Codes where UniqueID in (Select UniqueID from Codes "
                               "where UniqueID=p.Title))");
    // The value holds a quote on purpose: the text keeps only :S1, so the quote never becomes part
    // of the SQL.
    TBoundSql where(QStringLiteral("where p.Surname=:S1"), {{QStringLiteral("S1"), QStringLiteral("O'Neilly")}});
    const TMemberExportSQL sql = BuildMemberExportSQL(module.MainFIBDatabase, where, Globals().MemberListJoins, "FR");
    EXPECT_EQ(sql.SQL.Text.toStdString(),
              "Select p.Surname,p.First_Name,Extract(Year from p.Date_of_Birth) Field3,(Select First 1 (Name_FR) "
              "from Codes where UniqueID in (Select UniqueID from Codes where UniqueID=p.Title)) Field4 from "
              "Playraw p left join Clubs c on c.Club_ID=p.Club_ID where p.Surname=:S1");
    EXPECT_EQ(sql.Headings, (QStringList{"Family Name", "First Name", "Born", "Title"}));

    // Run read-only, the value bound.
    exec("delete from IMPORTFIELDS where IMPORTTYPE=1 and FIELDNO=4");
    exec("insert into PLAYRAW (PLAYER_ID, SURNAME, FIRST_NAME, DATE_OF_BIRTH) values (9901, 'O''Neilly', 'Ann', "
         "'2001-05-06')");
    const TMemberExportRows rows = ReadMemberExport(
        module.MainFIBDatabase, BuildMemberExportSQL(module.MainFIBDatabase, where, Globals().MemberListJoins, "EN"));
    ASSERT_EQ(rows.Rows.size(), 1);
    // The third value is the year alone, because the formula turns 2001-05-06 into 2001.
    EXPECT_EQ(rows.Rows[0], (QVariantList{"O'Neilly", "Ann", 2001}));
    // It runs where nothing can be written.
    EXPECT_ANY_THROW(
        ReadMemberExport(module.MainFIBDatabase, TMemberExportSQL{{}, TBoundSql("update Playraw set Surname='X'")}));
    EXPECT_EQ(row("Select Count(*) from Playraw where Surname='X'").value(0).toInt(), 0);

    // A plain column the member table does not have is refused by name.
    field(5, "Nope", "Nope", {});
    // Caught by hand because the message is examined too: it has to name the column that was
    // refused.
    try {
        BuildMemberExportSQL(module.MainFIBDatabase, where, Globals().MemberListJoins, "EN");
        FAIL() << "no refusal";
    } catch (const EPYCException &e) {
        EXPECT_TRUE(e.message().contains("\"Nope\"")) << e.message().toStdString();
    }
}

TEST_F(MemberExportTest, ABlankFileHoldsTheHeadingsAndNoRows)
{
    const QString path = files.filePath("Member Import.xlsx");
    dialogs.answerText(path).answer(ui::Button::No, "has been exported");
    ASSERT_TRUE(ExportMemberImportFile(module.MainFIBDatabase, TBoundSql(QStringLiteral("where 0>1"))));
    EXPECT_TRUE(dialogs.asked().first().initial.endsWith("Member Import.xlsx"));
    // A cell's text may sit in the shared strings or in the sheet itself, so the headings are
    // looked for in both.
    const QByteArray strings = zipEntry(path, "xl/sharedStrings.xml");
    const QByteArray sheet = zipEntry(path, "xl/worksheets/sheet1.xml");
    for (const char *heading : {"Family Name", "First Name", "Born"})
        EXPECT_TRUE(strings.contains(heading) || sheet.contains(heading)) << heading;
    // The one row is the headings, since 0>1 is true for no member.
    EXPECT_EQ(sheet.count("<row"), 1) << sheet.toStdString();

    // Without the export right nothing is asked.
    dialogs.clear();
    UserRights().LoadFromLevelStr(QString(50, u'F'));
    EXPECT_ANY_THROW(ExportMemberImportFile(module.MainFIBDatabase, TBoundSql(QStringLiteral("where 0>1"))));
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

} // namespace
