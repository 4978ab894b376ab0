/*
 * Tests the item model that puts a database data set in front of Qt's views, using rows of the
 * CASES table. The fixture opens the data sets and tests build their own model over them, then
 * change one side and read the other. Edits made through setData must reach the table by way of
 * the data set, and appends, field changes, deletes and reopening must come back as model signals,
 * row counts and cell text. Model rows count from 0 while the data set's recNo counts from 1, so
 * model row 2 is record 3. Changes are posted and then committed before scalar checks them in the
 * table.
 */
#include "FormTestSupport.h"

#include "platform/db/DataSet.h"
#include "platform/ui/DataSetModel.h"
#include "platform/ui/GridLayout.h"
#include "platform/dialogs/Hooks.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using namespace pennant;
using namespace pennant::ui;
using pennant::test::exec;
using pennant::test::scalar;

namespace {

// Both data sets are rebuilt for every test, so a test may edit, close or even destroy them
// without touching its neighbours.
class DataSetModelTest : public test::FormDatabaseTest
{
protected:
    // The base class runs first because both data sets are built on conn(). Both are left open, so
    // a model made afterwards has its rows at once.
    void SetUp() override
    {
        FormDatabaseTest::SetUp();
        cases = std::make_unique<db::DataSet>(conn());
        // The order by ID is what lets the tests name rows by number: model rows 0, 1 and 2 are
        // the records with ID 1, 2 and 3.
        cases->setSelectSql("select * from CASES order by ID");
        // ID is the key by which a posted change finds its row in CASES. The SPORTS data set gets
        // no update table, as it is only read to fill a lookup.
        cases->setUpdateTable("CASES", {"ID"});
        cases->open();
        sports = std::make_unique<db::DataSet>(conn());
        sports->setSelectSql("select ID, NAME from SPORTS order by ID");
        sports->open();
    }
    std::unique_ptr<db::DataSet> cases;
    std::unique_ptr<db::DataSet> sports;
};

// One cell to look at: which row and field, how the column is defined, and what the model must
// answer for the display, check and edit roles.
struct DisplayCase
{
    int row;
    const char *field;
    FieldKind kind;
    // -1 leaves the decimals to the column: AMOUNT then shows 1234.50, and RATE shows 0.25. With a
    // number given, 1 makes it 1234.5 and 3 makes RATE 0.250.
    int decimals;
    const char *display;
    int check;          // -1: not a check column; else Qt::CheckState
    bool storedNull;    // the EditRole value is NULL
};

TEST_F(DataSetModelTest, ShowsEveryKindOfFieldAsAPersonReadsIt)
{
    // Two sources of lookup: one reads its pairs from the open SPORTS rows, the other is a fixed
    // list. Both turn a stored key into a caption, so the stored W of row 0 shows as Women.
    const Lookup sportNames = Lookup::fromDataSet(*sports, "ID", "NAME");
    const Lookup sexes = Lookup::fromPairs({{"M", "Men"}, {"W", "Women"}});
    const DisplayCase cases_[] = {
        {0, "NAME", FieldKind::Auto, -1, "Eagles", -1, false},
        {0, "FLAG", FieldKind::Check, -1, "", Qt::Checked, false},
        {0, "FLAG", FieldKind::Auto, -1, "T", -1, false},              // 'T'/'F' is a check only when said
        {0, "BORN", FieldKind::Auto, -1, "01/03/2024", -1, false},
        {0, "AMOUNT", FieldKind::Auto, -1, "1234.50", -1, false},      // the column's two decimals
        {0, "AMOUNT", FieldKind::Number, 1, "1234.5", -1, false},
        {0, "COUNTS", FieldKind::Auto, -1, "7", -1, false},
        {0, "STAMP", FieldKind::Auto, -1, "01/03/2024 14:30", -1, false},
        {0, "STAMP", FieldKind::Date, -1, "01/03/2024", -1, false},
        {0, "RATE", FieldKind::Auto, -1, "0.25", -1, false},
        {0, "RATE", FieldKind::Number, 3, "0.250", -1, false},
        {0, "NOTE", FieldKind::Auto, -1, "Long text", -1, false},
        {0, "SPORT", FieldKind::Lookup, -1, "Football", -1, false},
        {0, "SEX", FieldKind::Lookup, -1, "Women", -1, false},
        {1, "NAME", FieldKind::Auto, -1, "", -1, true},
        {1, "FLAG", FieldKind::Check, -1, "", Qt::Unchecked, true},
        {1, "BORN", FieldKind::Auto, -1, "", -1, true},
        {1, "AMOUNT", FieldKind::Auto, -1, "", -1, true},
        {1, "SPORT", FieldKind::Lookup, -1, "", -1, true},
        {2, "FLAG", FieldKind::Check, -1, "", Qt::Unchecked, false},
        {2, "BORN", FieldKind::Auto, -1, "", -1, false},               // 30/12/1899: the empty date of old data
    };
    for (const DisplayCase &c : cases_) {
        SCOPED_TRACE(QStringLiteral("row %1 %2").arg(c.row).arg(c.field).toStdString());
        FieldDef def{c.field, {}, c.kind};
        def.decimals = c.decimals;
        // SPORT and SEX are the two lookup fields in the table above, so whatever is not SPORT
        // takes the sexes. A third lookup field would need its own branch here.
        if (c.kind == FieldKind::Lookup)
            def.lookup = QString(c.field) == "SPORT" ? sportNames : sexes;
        // A model of one column per case, so the field under test is at column 0 whatever its
        // place in the query.
        DataSetModel model(*cases, {def});
        const QModelIndex i = model.index(c.row, 0);
        EXPECT_EQ(model.data(i, Qt::DisplayRole).toString(), QString::fromUtf8(c.display));
        // A column that is not a check must give no check state at all, not Unchecked, because a
        // view draws a tick box for any valid value.
        if (c.check < 0)
            EXPECT_FALSE(model.data(i, Qt::CheckStateRole).isValid());
        else
            EXPECT_EQ(model.data(i, Qt::CheckStateRole).toInt(), c.check);
        // The display text cannot tell NULL from a value shown as blank, so the edit role is
        // checked too. BORN of row 2 shows nothing but is not NULL, while FLAG of row 1 shows an
        // empty box and is NULL.
        EXPECT_EQ(model.data(i, Qt::EditRole).isNull(), c.storedNull);
    }
}

TEST_F(DataSetModelTest, HeadersCarryTheCaptionInTheCustomersWordsAndTheFieldName)
{
    // The hook is global to the program, so the one it replaces is kept and put back further down.
    // The checks before that are EXPECTs, which do not leave the test early and skip the
    // restoring.
    const TerminologyHook before = setTerminologyHook([](const QString &t) {
        QString s = t;
        return s.replace("Club", "Team");
    });
    // COUNTS is given an empty caption, so its header falls back to the field name. The field
    // names stay untranslated under Qt::UserRole, which is where code finds a column whatever
    // words the customer sees.
    DataSetModel model(*cases, {{"NAME", "Club Name"}, {"COUNTS", {}}, {"SEX", "Gender", FieldKind::Lookup,
                                                                      Lookup::fromPairs({{"W", "Club Women"}})}});
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Team Name");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "COUNTS");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::UserRole).toString(), "NAME");
    EXPECT_EQ(gridColumnNames(&model), QStringList({"NAME", "COUNTS", "SEX"}));
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), "Team Women");  // fixed choices in the customer's words
    EXPECT_EQ(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
    setTerminologyHook(before);

    // Without a list of fields the model shows every field of the data set.
    DataSetModel all(*cases);
    EXPECT_EQ(all.columnCount(), cases->fieldCount());
    EXPECT_EQ(all.rowCount(), 3);
}

TEST_F(DataSetModelTest, FollowsTheDataSetThroughInsertsEditsDeletesAndReopening)
{
    DataSetModel model(*cases, {{"ID"}, {"NAME"}, {"COUNTS"}});
    // The tester checks the model's signals and indexes against Qt's rules as they happen, and in
    // Fatal mode the first breach ends the run.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    cases->append();
    // The new row is announced on append, before anything is posted, so the count goes from 3 to 4
    // here.
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(model.rowCount(), 4);
    cases->setValue("ID", 4);
    cases->setValue("NAME", "Owls");
    // Setting ID has already given a signal of its own. The last one belongs to NAME, which is
    // column 1 of this model.
    ASSERT_FALSE(changed.isEmpty());
    // Setting a field tells only about that field (bound editors keep what they hold).
    const auto [topLeft, bottomRight] = std::pair(changed.last().at(0).toModelIndex(), changed.last().at(1).toModelIndex());
    EXPECT_EQ(topLeft.column(), 1);
    EXPECT_EQ(bottomRight.column(), 1);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "Owls");  // the row being inserted shows what was set
    cases->post();
    cases->transaction().commit();

    // Record 1 is model row 0. Once it is gone the row with ID 2 moves up to take its place, which
    // the display of row 0 confirms below.
    cases->setRecNo(1);
    cases->remove();
    cases->transaction().commit();
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "2");

    // This row is written past the data set, so it shows only when the query is run again.
    exec(conn(), "insert into CASES (ID, NAME) values (9, 'Kites')");
    cases->close();
    EXPECT_EQ(model.rowCount(), 0);
    cases->open();
    // One reset for closing and one for opening. The rows are then those with ID 2, 3, 4 and 9,
    // which puts Kites at row 3.
    EXPECT_EQ(reset.size(), 2);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), "Kites");
}

TEST_F(DataSetModelTest, EditsPostThroughTheDataSet)
{
    DataSetModel model(*cases, {{"ID", {}, FieldKind::Auto, {}, -1, ReadOnlyRule::ReadOnly},
                                {"NAME"},
                                {"FLAG", {}, FieldKind::Check},
                                {"COUNTS"}});
    QSignalSpy errors(&model, &DataSetModel::errorOccurred);

    // Another row than the current one: moved to, edited and posted at once.
    ASSERT_TRUE(model.setData(model.index(2, 1), "Falcons"));
    EXPECT_EQ(cases->state(), db::DataSetState::Browse);
    // The edit has moved the data set's current record along with it: model row 2 is record 3.
    EXPECT_EQ(cases->recNo(), 3);
    ASSERT_TRUE(model.setData(model.index(1, 2), Qt::Checked, Qt::CheckStateRole));
    cases->transaction().commit();
    EXPECT_EQ(scalar(conn(), "select NAME from CASES where ID = 3").toString(), "Falcons");
    EXPECT_EQ(scalar(conn(), "select FLAG from CASES where ID = 2").toString(), "T");

    // The row being edited: the field is set and the caller posts.
    cases->setRecNo(1);
    cases->edit();
    ASSERT_TRUE(model.setData(model.index(0, 3), 8));
    // Still in Edit: as the row was already being edited, setData set the field and did not post.
    // The cancel below drops the 8, so COUNTS is back at 7 for the last check of this test.
    EXPECT_EQ(cases->state(), db::DataSetState::Edit);
    EXPECT_EQ(cases->value("COUNTS").toInt(), 8);
    cases->cancel();

    // Refused: a read-only column, and a value the field cannot take.
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 0), 99));
    EXPECT_TRUE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_FALSE(model.setData(model.index(0, 3), "seven"));
    // One error for two refusals: writing to the read-only column just returns false, and only the
    // value that could not be converted is reported, with the text that was typed.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.at(0).at(0).toString().contains("seven"));
    EXPECT_EQ(cases->state(), db::DataSetState::Browse);
    EXPECT_EQ(model.data(model.index(0, 3)).toString(), "7");
}

// A check column is ticked, not typed into: it opens no editor, takes a tick
// in any of its spellings as 'T' or 'F', and refuses any other value,
// naming it and the column, with the row left as it was.
TEST_F(DataSetModelTest, ACheckColumnTakesTicksOnly)
{
    DataSetModel model(*cases, {{"NAME"}, {"FLAG", "Paid", FieldKind::Check}});
    QSignalSpy errors(&model, &DataSetModel::errorOccurred);
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    // The cases run in order on the same row, so each starts from what the one before it stored.
    // An empty string counts as unticked, and 2 is refused although it is a number.
    const struct
    {
        QVariant typed;
        const char *stored;  // nullptr: refused
    } cases_[] = {{"F", "F"}, {"y", "T"}, {"0", "F"}, {true, "T"}, {"", "F"}, {"1", "T"}, {"2", nullptr}, {"x", nullptr}};
    for (const auto &c : cases_) {
        SCOPED_TRACE(c.typed.toString().toStdString());
        errors.clear();
        const QString before = scalar(conn(), "select FLAG from CASES where ID = 2").toString();
        EXPECT_EQ(model.setData(model.index(1, 1), c.typed), c.stored != nullptr);
        // A refused value may leave no transaction to commit.
        if (cases->transaction().isActive())
            cases->transaction().commit();
        const QString now = scalar(conn(), "select FLAG from CASES where ID = 2").toString();
        if (c.stored) {
            EXPECT_EQ(now, c.stored);
            EXPECT_TRUE(errors.isEmpty());
        } else {
            // The "1" before the refused values stored T, so both "2" and "x" must leave T in the
            // table.
            EXPECT_EQ(now, before);
            ASSERT_EQ(errors.size(), 1);
            // The message names the column by its caption, Paid, and not by its field name, FLAG.
            EXPECT_EQ(errors.at(0).at(0).toString(),
                      QString("\"%1\" is not a tick: Paid is either ticked or not.").arg(c.typed.toString()));
        }
    }
}

TEST_F(DataSetModelTest, FollowersReadingTheRowWhileTheyAreToldSeeItAsItNowIs)
{
    // Post and cancel tell their followers before the data set is back to
    // browsing: the row read then is the row as posted, or as it was.
    QStringList seen;
    // Each entry pairs the current record's NAME with that of row 0, read from inside the
    // notification. The two ways of reading must agree when row 0 is current.
    db::DataSetSubscription follower = cases->subscribe([&](const db::DataSetChange &c) {
        if (c.kind == db::DataSetChange::RowChanged || c.kind == db::DataSetChange::RowRemoved)
            seen << cases->value("NAME").toString() + "/" + cases->value(0, cases->fieldIndex("NAME")).toString();
    });
    cases->edit();
    cases->setValue("NAME", "Kites");
    cases->post();
    cases->edit();
    cases->setValue("NAME", "Dropped");
    cases->cancel();
    cases->append();
    cases->cancel();
    // The post gives the first entry and the cancelled edit the second, where "Dropped" is already
    // gone. Cancelling the append gives the third: the current record is then Hawks, the last row,
    // while row 0 is still Kites.
    EXPECT_EQ(seen, QStringList({"Kites/Kites", "Kites/Kites", "Hawks/Kites"}));
    follower.reset();
    cases->edit();
    cases->cancel();
    EXPECT_EQ(seen.size(), 3);  // an ended subscription hears nothing more
}

TEST_F(DataSetModelTest, AModelThatOutlivesItsDataSetShowsNothing)
{
    DataSetModel model(*cases);
    ASSERT_EQ(model.rowCount(), 3);
    // This destroys the data set while the model is still there. The model has to notice and
    // report no rows rather than go on reading from it.
    cases.reset();
    EXPECT_FALSE(model.dataSetAlive());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0, 0)).isValid());
}

} // namespace
