// DataSet: update modes, calculated fields, and writing back a row whose key
// column is empty.

#include "DbFixture.h"

#include <platform/db/DataSet.h>

namespace pennant::db::testing {
namespace {

class DataSetModesTest : public DbTest
{
protected:
    void SetUp() override
    {
        exec({"create table LEVELS (LEVEL_ integer not null primary key, LEVELDESC varchar(50), LEVELSTR varchar(50))"});
        exec({"insert into LEVELS values (1, 'Admin', 'TTFTT')", "insert into LEVELS values (2, 'None', null)"});
    }
    int count() { return scalar("select count(*) from LEVELS").toInt(); }
};

TEST_F(DataSetModesTest, UpdateModesRefuseWhatTheyDoNotAllow)
{
    struct Case {
        UpdateMode mode;
        bool edit, insert, remove;
    };
    const Case cases[] = {
        {UpdateMode::ReadOnly, false, false, false},
        {UpdateMode::Edit, true, false, false},
        {UpdateMode::EditInsert, true, true, false},
        {UpdateMode::All, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        DataSet ds(conn());
        ds.setName("FIBLevelsQuery");
        ds.setSelectSql("select * from LEVELS order by LEVEL_");
        ds.setUpdateTable("LEVELS", {"LEVEL_"});
        ds.setUpdateMode(c.mode);
        ds.open();

        if (c.edit) {
            ds.edit();
            ds.setValue("LEVELDESC", "Changed");
            ds.post();
            EXPECT_EQ(ds.state(), DataSetState::Browse);
        } else {
            try {
                ds.edit();
                ADD_FAILURE() << "edit was allowed";
            } catch (const DbError &e) {
                EXPECT_TRUE(e.message().contains("FIBLevelsQuery")) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains("read-only")) << e.message().toStdString();
            }
            EXPECT_EQ(ds.state(), DataSetState::Browse);
        }

        const int rows = ds.recordCount();
        if (c.insert) {
            ds.append();
            ds.setValue("LEVEL_", 9);
            ds.post();
            EXPECT_EQ(ds.recordCount(), rows + 1);
        } else {
            EXPECT_THROW(ds.append(), DbError);
            EXPECT_THROW(ds.insert(), DbError);
            EXPECT_EQ(ds.recordCount(), rows);
            EXPECT_EQ(ds.state(), DataSetState::Browse);
        }

        ds.first();
        if (c.remove) {
            ds.remove();
            EXPECT_EQ(ds.recordCount(), rows);
        } else {
            if (c.edit)
                ds.edit();
            EXPECT_THROW(ds.remove(), DbError);
            // A refused delete keeps the row, and an edit in progress.
            EXPECT_EQ(ds.recordCount(), c.insert ? rows + 1 : rows);
            EXPECT_EQ(ds.state(), c.edit ? DataSetState::Edit : DataSetState::Browse);
            if (c.edit)
                ds.cancel();
        }
        ds.transaction().rollback();
    }
    EXPECT_EQ(count(), 2);
}

TEST_F(DataSetModesTest, CalculatedFieldsFollowTheStoredOnesAndAreNeverWritten)
{
    DataSet ds(conn());
    ds.setSelectSql("select * from LEVELS order by LEVEL_");
    ds.setUpdateTable("LEVELS", {"LEVEL_"});
    int calls = 0;
    ds.setCalculatedFields({"First", "Third"}, [&](CalcRow &r) {
        ++calls;
        const QString s = r.value("LEVELSTR").toString();
        r.setValue("First", s.size() >= 1 ? s.mid(0, 1) : QStringLiteral("F"));
        r.setValue("Third", s.size() >= 3 ? s.mid(2, 1) : QStringLiteral("F"));
    }, FieldType::Char, 1);
    ds.onNewRecord = [](DataSet &d) { d.setValue("LEVELSTR", QString(50, QLatin1Char('T'))); };
    ds.open();

    ASSERT_EQ(ds.fieldCount(), 5);
    EXPECT_EQ(ds.fieldNames().mid(3), (QStringList{"First", "Third"}));
    EXPECT_FALSE(ds.isCalculated(2));
    EXPECT_TRUE(ds.isCalculated(3));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(ds.value("first").toString(), "T");
    EXPECT_EQ(ds.value("Third").toString(), "F");
    ds.next();
    EXPECT_EQ(ds.value("First").toString(), "F");  // null LEVELSTR

    // Read-only while editing; recomputed as the stored field changes.
    ds.edit();
    EXPECT_THROW(ds.setValue("Third", "T"), DbError);
    ds.setValue("LEVELSTR", "FFT");
    EXPECT_EQ(ds.value("Third").toString(), "T");
    ds.post();  // the update names only LEVELSTR
    ds.transaction().commit();
    EXPECT_EQ(scalar("select LEVELSTR from LEVELS where LEVEL_=2").toString(), "FFT");
    EXPECT_EQ(ds.value("Third").toString(), "T");

    // A new row is computed before and after its defaults; the insert writes stored columns only.
    ds.append();
    EXPECT_EQ(ds.value("First").toString(), "T");
    ds.setValue("LEVEL_", 3);
    ds.post();
    ds.transaction().commit();
    EXPECT_EQ(scalar("select LEVELSTR from LEVELS where LEVEL_=3").toString(), QString(50, QLatin1Char('T')));

    // Locate and refresh see the calculated values.
    EXPECT_TRUE(ds.locate("Third", "T"));
    EXPECT_EQ(ds.value("LEVEL_").toInt(), 2);
    ds.refresh();
    EXPECT_EQ(ds.value("Third").toString(), "T");

    // Declared only while closed; a name that the select has too is refused at open.
    EXPECT_THROW(ds.setCalculatedFields({"X"}, [](CalcRow &) {}), DbError);
    ds.close();
    ds.setCalculatedFields({"LevelDesc"}, [](CalcRow &) {});
    EXPECT_THROW(ds.open(), DbError);
    EXPECT_FALSE(ds.isOpen());
    // A calculation may not set a stored field.
    ds.setCalculatedFields({"C"}, [](CalcRow &r) { r.setValue("LEVELDESC", "x"); });
    EXPECT_THROW(ds.open(), DbError);
    ds.setCalculatedFields({}, {});
    ds.open();
    EXPECT_EQ(ds.fieldCount(), 3);
}

TEST_F(DataSetModesTest, RowKeyedByAnEmptyColumnIsWrittenBack)
{
    // A single settings row keyed by a column that is still NULL.
    exec({"create table SETTINGS (REGISTRATION_NAME varchar(100), COUNTER integer, NOTE varchar(20))"});
    exec({"insert into SETTINGS (COUNTER) values (5)"});
    DataSet ds(conn());
    ds.setSelectSql("select * from SETTINGS");
    ds.setUpdateTable("SETTINGS", {"REGISTRATION_NAME"});
    ds.setUpdateMode(UpdateMode::Edit);
    ds.open();
    // Another writer moves the counter meanwhile: only the changed column is written.
    exec({"update SETTINGS set COUNTER = 6"});
    ds.edit();
    ds.setValue("NOTE", "first");
    ds.post();
    ds.transaction().commit();
    EXPECT_EQ(scalar("select NOTE from SETTINGS").toString(), "first");
    EXPECT_EQ(scalar("select COUNTER from SETTINGS").toInt(), 6);
    // Now keyed by its new, non-empty value.
    ds.edit();
    ds.setValue("REGISTRATION_NAME", "Club A");
    ds.post();
    ds.edit();
    ds.setValue("NOTE", "second");
    ds.post();
    ds.transaction().commit();
    EXPECT_EQ(scalar("select REGISTRATION_NAME || '/' || NOTE from SETTINGS").toString(), "Club A/second");
}

} // namespace
} // namespace pennant::db::testing
