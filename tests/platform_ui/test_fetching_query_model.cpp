// Editing in place in the fetching model: which cells may change, one save
// per edit committed at once, and a refused save that leaves the cell as shown.
#include "FormTestSupport.h"

#include "platform/db/RecordChangedError.h"
#include "platform/ui/FetchingQueryModel.h"

#include <QAbstractItemModelTester>
#include <stdexcept>

using namespace pennant;
using namespace pennant::ui;
using pennant::test::exec;
using pennant::test::scalar;

namespace {

class FetchingModelEditing : public test::FormDatabaseTest
{
protected:
    void SetUp() override
    {
        FormDatabaseTest::SetUp();
        model = std::make_unique<TFetchingQueryModel>(conn());
        // A joined look-up and an expression beside the table's own columns.
        model->setQuery("select c.ID, c.NAME, c.SEX, c.BORN, s.NAME as SPORTNAME, upper(c.NAME) as SHOUT "
                        "from CASES c left join SPORTS s on s.ID = c.SPORT",
                        "order by c.ID", {});
        model->editRefused = [this](const QString &message) { refusals << message; };
        TFetchingQueryModel::Editing editing;
        editing.table = "CASES";
        editing.keyFields = {"ID"};
        editing.editable = [this](int column) { return column != model->columnOf("SEX"); };
        model->setEditing(editing);
    }
    QModelIndex cell(int row, const char *field) const { return model->index(row, model->columnOf(field)); }

    std::unique_ptr<TFetchingQueryModel> model;
    QStringList refusals;
};

TEST_F(FetchingModelEditing, OnlyTheWindowsColumnsOfTheTableAreEditable)
{
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Warning);
    struct Case {
        const char *field;
        bool editable;
    };
    const Case cases[] = {{"NAME", true},        // the table's column
                          {"BORN", true},
                          {"SEX", false},        // the window says no
                          {"ID", false},         // the key
                          {"SPORTNAME", false},  // another table's
                          {"SHOUT", false}};     // an expression
    for (const Case &c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(bool(model->flags(cell(0, c.field)) & Qt::ItemIsEditable), c.editable);
    }
    EXPECT_FALSE(model->setData(cell(0, "SPORTNAME"), "Golf"));
    model->stopEditing();
    EXPECT_FALSE(model->flags(cell(0, "NAME")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->setData(cell(0, "NAME"), "Kites"));
    EXPECT_EQ(scalar(conn(), "select NAME from CASES where ID = 1").toString(), "Eagles");
}

TEST_F(FetchingModelEditing, EachEditIsSavedAndCommittedAtOnce)
{
    EXPECT_TRUE(model->setData(cell(1, "NAME"), "Kites"));
    EXPECT_TRUE(model->setData(cell(2, "BORN"), QDate(2001, 2, 3)));
    // Seen by another transaction at once: committed, the read transaction of the grid still open.
    EXPECT_EQ(scalar(conn(), "select NAME from CASES where ID = 2").toString(), "Kites");
    EXPECT_EQ(scalar(conn(), "select BORN from CASES where ID = 3").toDate(), QDate(2001, 2, 3));
    EXPECT_EQ(model->data(cell(1, "NAME")).toString(), "Kites");
    // Emptied: the column holds nothing; the other rows are untouched.
    EXPECT_TRUE(model->setData(cell(0, "NAME"), ""));
    EXPECT_TRUE(scalar(conn(), "select NAME from CASES where ID = 1").isNull());
    EXPECT_EQ(scalar(conn(), "select NAME from CASES where ID = 3").toString(), "Hawks");
    EXPECT_TRUE(refusals.isEmpty());
}

TEST_F(FetchingModelEditing, ARefusedSaveKeepsTheCellAndSaysWhy)
{
    // Another user renamed the row since the grid read it: no lost update.
    exec(conn(), "update CASES set NAME = 'Ravens' where ID = 1");
    EXPECT_FALSE(model->setData(cell(0, "NAME"), "Kites"));
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_EQ(refusals.first(), db::RecordChangedError::text());
    EXPECT_EQ(model->data(cell(0, "NAME")).toString(), "Eagles");
    EXPECT_EQ(scalar(conn(), "select NAME from CASES where ID = 1").toString(), "Ravens");
    // Deleted meanwhile: refused the same way.
    exec(conn(), "delete from CASES where ID = 3");
    EXPECT_FALSE(model->setData(cell(2, "NAME"), "Owls"));
    EXPECT_EQ(refusals.size(), 2);
    // The engine refuses the value (too long for the column): its message, nothing written.
    EXPECT_FALSE(model->setData(cell(1, "NAME"), "A name far too long"));
    ASSERT_EQ(refusals.size(), 3);
    EXPECT_FALSE(refusals.last().isEmpty());
    EXPECT_TRUE(scalar(conn(), "select NAME from CASES where ID = 2").isNull());
    // The window's own check refuses with its message; "no change" writes nothing and says nothing.
    TFetchingQueryModel::Editing checked;
    checked.table = "CASES";
    checked.keyFields = {"ID"};
    checked.parse = [](int, const QVariant &typed) -> std::optional<QVariant> {
        const QString t = typed.toString().toUpper();
        if (t == "?")
            return std::nullopt;
        if (t != "M" && t != "W")
            throw std::runtime_error("Sex must be M or W");
        return t;
    };
    model->setEditing(checked);
    EXPECT_TRUE(model->setData(cell(0, "SEX"), "m"));
    EXPECT_EQ(scalar(conn(), "select SEX from CASES where ID = 1").toString(), "M");
    EXPECT_FALSE(model->setData(cell(0, "SEX"), "x"));
    EXPECT_EQ(refusals.last(), "Sex must be M or W");
    EXPECT_FALSE(model->setData(cell(0, "SEX"), "?"));
    EXPECT_EQ(refusals.size(), 4);
    EXPECT_EQ(model->data(cell(0, "SEX")).toString(), "M");
}

} // namespace
