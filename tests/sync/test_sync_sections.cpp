// Change sections: taking sections out of a file, the select and format line
// of an area, field formulas, and the outgoing change file of a profile.
#include "MembershipSyncFixture.h"

#include "sync/SyncSections.h"

#include "core/ErrorBox.h"

#include <QDir>
#include <QLocale>

using namespace pennant;
using namespace pennant::sync;
using pennant::testing::MembershipSyncTest;

TEST(SyncSectionText, ExtractSectionTable)
{
    struct Case
    {
        QStringList file;
        const char *name;
        QStringList section;
        QStringList left;
    } cases[] = {
        {{"x", "###Clubs_START###", "##Format:A", "", "1", "###Clubs_END###", "y"}, "Clubs",
         {"##Format:A", "1"}, {"x", "y"}},
        // markers in another case; the name in another case
        {{"###clubs_start###", "##Format:A", "###CLUBS_END###"}, "Clubs", {"##Format:A"}, {}},
        // no end marker; no line between; end marker among the first two lines; absent
        {{"###Clubs_START###", "##Format:A"}, "Clubs", {}, {"###Clubs_START###", "##Format:A"}},
        {{"a", "###Clubs_START###", "###Clubs_END###"}, "Clubs", {}, {"a", "###Clubs_START###", "###Clubs_END###"}},
        {{"###Clubs_START###", "###Clubs_END###", "1"}, "Clubs", {}, {"###Clubs_START###", "###Clubs_END###", "1"}},
        {{"###Teams_START###", "1", "###Teams_END###"}, "Clubs", {}, {"###Teams_START###", "1", "###Teams_END###"}},
    };
    for (Case &c : cases) {
        QStringList file = c.file;
        EXPECT_EQ(ExtractSection(file, c.name), c.section) << c.file.join('|').toStdString();
        EXPECT_EQ(file, c.left) << c.file.join('|').toStdString();
    }
    // a section twice: taken out one after the other, in file order
    QStringList twice{"###Clubs_START###", "1", "###Clubs_END###", "###Clubs_START###", "2", "###Clubs_END###"};
    EXPECT_EQ(ExtractSection(twice, "Clubs"), QStringList{"1"});
    EXPECT_EQ(ExtractSection(twice, "Clubs"), QStringList{"2"});
    EXPECT_TRUE(twice.isEmpty());

    EXPECT_EQ(FormatColumns("##Format: OnlineID, Surname ,First Name"),
              (QStringList{"OnlineID", "Surname", "FirstName"}));
    EXPECT_TRUE(FormatColumns("##Format:").isEmpty());
}

TEST(SyncFormula, EvaluatedTheSameOnEveryLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(EvaluateStatFormula("VALUE/2", "VALUE=5", 'N'), QVariant(2.5));
    EXPECT_EQ(EvaluateStatFormula("x+VALUE", "VALUE=1.25", 'N'), QVariant(2.25));
    EXPECT_EQ(EvaluateStatFormula("VALUE/2", "VALUE=5", 'T').toString(), "2.5");
    // a formula that cannot be evaluated gives 0 or the empty text
    EXPECT_EQ(EvaluateStatFormula("VALUE/(", "VALUE=5", 'N'), QVariant(0));
    EXPECT_EQ(EvaluateStatFormula("VALUE/(", "VALUE=5", 'T'), QVariant(QString()));
    QLocale::setDefault(saved);
}

namespace {

class SyncSelectTest : public MembershipSyncTest
{
protected:
    SyncSelectTest()
    {
        exec("insert into SyncData (ProfileID, AreaID, AreaName, ProcessOrder, TblName, TableAlias, WherePart) "
             "values (9, 2, 'Clubs', 1, 'Clubs', 'c', 'where c.LastUpdated>:lud and c.Name <> ''x'' and c.Club_ID>500')");
        exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive, UploadFormula) "
             "values (9, 2, 2, 'Name', 'Name', 'T', null)");
        exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive, UploadFormula) "
             "values (9, 2, 1, 'OnlineID', 'OnlineID', 'T', 'coalesce(c.OnlineID, 0)')");
        exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive, UploadFormula) "
             "values (9, 2, 3, 'Phone', 'Phone', 'F', null)");
        exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive, UploadFormula) "
             "values (9, 2, 4, 'Nickname', 'NoSuchColumn', 'T', null)");
        exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive, UploadFormula) "
             "values (9, 2, 5, 'Stamp', 'LastUpdated', 'T', null)");
    }
    SyncSelect select(int profile, int area, const QString &language = "EN")
    {
        db::Transaction tr(conn(), db::TransactionOptions::readOnlyCommitted());
        return BuildSyncSelect(tr, profile, area, language);
    }
};

} // namespace

TEST_F(SyncSelectTest, StatementAndFormatLineOfAnArea)
{
    SyncSelect s = select(9, 2);
    EXPECT_EQ(s.formatLine, "##Format:OnlineID,Name,Stamp");
    // the where part as stored: not upper-cased, its placeholder left for binding
    EXPECT_EQ(s.selectSql, "Select coalesce(c.OnlineID, 0),c.Name,c.LastUpdated from Clubs c "
                           "where c.LastUpdated>:lud and c.Name <> 'x' and c.Club_ID>500");

    // codes: Name and Abbrev in the language's columns
    s = select(2, 14, "FR");
    EXPECT_EQ(s.formatLine, "##Format:CodeType,Name,Abbrev");
    EXPECT_EQ(s.selectSql, "Select c.CodeType,c.Name_FR,c.Abbrev_FR from Codes c where c.LastUpdated>:LUD");
}

TEST_F(SyncSelectTest, AreasThatCannotBeReadGiveNoStatement)
{
    exec("update SyncFields set IsActive='F' where ProfileID=9 and AreaID=2");
    SyncSelect s = select(9, 2);
    EXPECT_EQ(s.formatLine, "##Format:");
    EXPECT_EQ(s.selectSql, "");
    exec("update SyncFields set IsActive='T' where ProfileID=9 and AreaID=2");

    // an area that is not set up for the profile: nothing pasted into a statement
    EXPECT_EQ(select(9, 77).selectSql, "");
    // a table or alias that is not one of this database
    exec("update SyncData set TblName='Clubs c; delete from Clubs' where ProfileID=9 and AreaID=2");
    EXPECT_EQ(select(9, 2).selectSql, "");
    exec("update SyncData set TblName='NoSuchTable' where ProfileID=9 and AreaID=2");
    EXPECT_EQ(select(9, 2).selectSql, "");
    exec("update SyncData set TblName='Clubs', TableAlias='c,Playraw' where ProfileID=9 and AreaID=2");
    EXPECT_EQ(select(9, 2).selectSql, "");
}

TEST_F(SyncSelectTest, OutgoingFileHoldsTheChangedRowsOfEveryAreaButEighteen)
{
    exec("insert into Clubs (Club_ID, Name, OnlineID, LastUpdated) values (501, 'Old Club', 11, '2020-01-01')");
    exec("insert into Clubs (Club_ID, Name, OnlineID, LastUpdated) values (502, 'New Club', null, '2026-02-01')");
    exec("insert into Clubs (Club_ID, Name, OnlineID, LastUpdated) values (503, 'x', 13, '2026-02-01')");
    // area 18 of the profile holds rows, but is never uploaded
    exec("insert into SyncData (ProfileID, AreaID, AreaName, ProcessOrder, TblName, TableAlias, WherePart) "
         "values (9, 18, 'NationalCustomFields', 0, 'Clubs', 'n', '')");
    exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive) "
         "values (9, 18, 1, 'Name', 'Name', 'T')");
    // an area whose statement fails is left out, the others are written
    exec("insert into SyncData (ProfileID, AreaID, AreaName, ProcessOrder, TblName, TableAlias, WherePart) "
         "values (9, 3, 'Teams', 2, 'Teams', 't', 'where t.NoSuchColumn = 1')");
    exec("insert into SyncFields (ProfileID, AreaID, FieldID, FldDesc, FldName, IsActive) "
         "values (9, 3, 1, 'Name', 'Name', 'T')");

    QStringList status;
    SyncFileTarget target{folder.path(), "memberSync.txt", [&](const QString &s) { status << s; }};
    writeFile(folder.filePath("memberSync.txt"), "left from before");
    // the failed area raises, naming it, once the others are written; nothing is shown
    try {
        GenerateSyncFile(conn(), 9, QDateTime(QDate(2025, 6, 30), QTime(12, 0)), target);
        ADD_FAILURE() << "the failed area was not raised";
    } catch (const NamedFailure &e) {
        EXPECT_EQ(e.where(), "generating the sync file");
        EXPECT_TRUE(e.message().startsWith(
            "Teams: An error has occurred during export of section Teams. The error message is "))
            << e.message().toStdString();
    }
    EXPECT_TRUE(dialogs.asked().isEmpty());
    const QByteArray out = readFile(folder.filePath("memberSync.txt"));
    EXPECT_EQ(out, "###Clubs_START###\r\n##Format:OnlineID,Name,Stamp\r\n"
                   "0\t\"New Club\"\t" + QDateTime(QDate(2026, 2, 1), QTime(0, 0)).toUTC().toString("yyyyMMddHHmmss").toUtf8() +
                   "\r\n###Clubs_END###\r\n\r\n");
    EXPECT_TRUE(QFile::exists(folder.filePath("Clubs.txt")));
    EXPECT_FALSE(QFile::exists(folder.filePath("NationalCustomFields.txt")));
    EXPECT_EQ(status.first(), "Preparing data for synchronisation...");

    // never synchronised: every row qualifies
    exec("delete from SyncFields where ProfileID=9 and AreaID=3");
    exec("delete from SyncData where ProfileID=9 and AreaID=3");
    GenerateSyncFile(conn(), 9, QDateTime(), target);
    EXPECT_EQ(status.last(), "Export Complete");
    EXPECT_TRUE(readFile(folder.filePath("memberSync.txt")).contains("\"Old Club\""));

    // nothing to write: no outgoing file at all
    exec("delete from SyncData where ProfileID=9");
    GenerateSyncFile(conn(), 9, QDateTime(), target);
    EXPECT_FALSE(QFile::exists(folder.filePath("memberSync.txt")));
}
