#include "../platform_settings/ScratchSettings.h"
#include "FormTestSupport.h"

#include "platform/db/DataSet.h"
#include "platform/dialogs/Hooks.h"
#include "platform/ui/ListEditForm.h"
#include "platform/ui/RecordDialog.h"
#include "platform/ui/WindowRights.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "shell/forms/FormDataSets.h"
#include "shell/forms/FormHooks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace pennant;
using namespace pennant::ui;
using pennant::test::exec;
using pennant::test::scalar;

namespace {

// The security levels as a list-and-edit window: its field table and little else.
class LevelsWindow : public ListEditForm
{
public:
    explicit LevelsWindow(db::Connection &db) : ListEditForm(levels_), levels_(db)
    {
        setObjectName("EditLevelsForm");
        setWindowTitle("Security Levels Administration");
        levels_.setSelectSql("Select * from Levels order by Level_");
        levels_.setUpdateTable("LEVELS", {"LEVEL_"});
        levels_.onNewRecord = [](db::DataSet &ds) { ds.setValue("LEVELSTR", QString(50, 'F')); };
        levels_.open();
        ListEditDef def;
        def.dataSetName = "FIBLevelsQuery";
        def.grid = {{"LEVEL_", "Level"}, {"LEVELDESC", "Description"}};
        def.fields = {{"LEVEL_", "Level", FieldKind::Number, {}, 0, ReadOnlyRule::EditableOnInsert},
                       {"LEVELDESC", "Description"}};
        def.rights = ListWriteRights(raSecurity);
        def.postPhrase = "updating security levels";
        def.deletePhrase = "deleting a security level";
        build(def);
    }

private:
    db::DataSet levels_;
};

// The shell's hooks and a signed-in user with the given rights text, for one test.
struct SignedIn
{
    explicit SignedIn(const QString &levelStr)
    {
        InstallFormHooks();
        UserRights().LoadFromLevelStr(levelStr);
    }
    ~SignedIn()
    {
        UserRights().Clear();
        setFormSetupHook({});
        setDataSetRegistrationHook({});
    }
};

QString allRights() { return QString(50, 'T'); }

QString without(int position)
{
    QString s = allRights();
    s[position - 1] = 'F';
    return s;
}

class ListEditFormTest : public test::FormDatabaseTest
{
protected:
    int levels() { return scalar(conn(), "select count(*) from LEVELS").toInt(); }
    QVariant level(int n, const char *column)
    {
        return scalar(conn(), QStringLiteral("select %1 from LEVELS where LEVEL_ = ?").arg(column), {n});
    }
    static void type(LevelsWindow &w, const char *field, const QString &text)
    {
        qobject_cast<QLineEdit *>(w.fields()->editor(field))->setText(text);
    }

    test::ScratchSettings settings;
    ScriptedDialogs dialogs_;
    ScopedDialogs useDialogs{dialogs_};
};

TEST_F(ListEditFormTest, AddEditAndDeleteWriteTheTableOneTransactionEach)
{
    SignedIn user(allRights());
    LevelsWindow w(conn());
    w.show();
    ASSERT_EQ(w.grid()->model()->rowCount(), 5);
    EXPECT_TRUE(w.btnAdd->isEnabled());
    EXPECT_FALSE(w.btnPost->isEnabled());

    w.btnAdd->click();
    EXPECT_EQ(w.dataSet().state(), db::DataSetState::Insert);
    EXPECT_FALSE(w.btnAdd->isEnabled());
    EXPECT_TRUE(w.btnPost->isEnabled());
    EXPECT_FALSE(w.grid()->isEnabled());
    type(w, "LEVEL_", "6");
    type(w, "LEVELDESC", "Umpires");
    w.btnPost->click();
    EXPECT_EQ(w.dataSet().state(), db::DataSetState::Browse);
    EXPECT_EQ(level(6, "LEVELDESC").toString(), "Umpires");
    EXPECT_EQ(level(6, "LEVELSTR").toString(), QString(50, 'F'));  // the new row's default
    EXPECT_FALSE(w.dataSet().transaction().isActive());              // committed
    EXPECT_EQ(w.grid()->model()->rowCount(), 6);
    EXPECT_EQ(w.grid()->currentIndex().row(), 5);

    ASSERT_TRUE(w.dataSet().locate("LEVEL_", 2));
    w.btnEdit->click();
    EXPECT_TRUE(qobject_cast<QLineEdit *>(w.fields()->editor("LEVEL_"))->isReadOnly());  // a key: only when new
    type(w, "LEVELDESC", "Competition Managers");
    w.btnPost->click();
    EXPECT_EQ(level(2, "LEVELDESC").toString(), "Competition Managers");
    EXPECT_EQ(w.grid()->model()->data(w.grid()->model()->index(1, 1)).toString(), "Competition Managers");

    // Delete asks first; No keeps the row.
    dialogs_.answer(Button::No, "delete");
    ASSERT_TRUE(w.dataSet().locate("LEVEL_", 6));
    w.btnDelete->click();
    EXPECT_EQ(levels(), 6);
    dialogs_.answer(Button::Yes, "delete");
    w.btnDelete->click();
    EXPECT_EQ(levels(), 5);
    EXPECT_TRUE(level(6, "LEVELDESC").isNull());
    EXPECT_EQ(dialogs_.pending(), 0);
    EXPECT_EQ(dialogs_.asked().last().text, "Are you sure you want to delete this record?");

    // Cancel throws an edit away.
    w.btnEdit->click();
    type(w, "LEVELDESC", "Typed and dropped");
    w.btnCancel->click();
    EXPECT_EQ(w.dataSet().state(), db::DataSetState::Browse);
    EXPECT_NE(qobject_cast<QLineEdit *>(w.fields()->editor("LEVELDESC"))->text(), "Typed and dropped");
}

TEST_F(ListEditFormTest, TheFormIsSetUpAndItsDataSetRegisteredThroughTheShell)
{
    SignedIn user(allRights());
    InstallTerminology({"Security=Safety"});
    LevelsWindow w(conn());
    w.show();
    EXPECT_EQ(w.windowTitle(), "Safety Levels Administration");
    EXPECT_TRUE(FormSQLText(&w).contains("FIBLevelsQuery\nSelect * from Levels order by Level_"));
    InstallTerminology({});
}

struct Refusal
{
    QString levelStr;
    const char *command;
    const char *message;
};

TEST_F(ListEditFormTest, ACommandWithoutItsRightsIsRefusedAndChangesNothing)
{
    const Refusal refusals[] = {
        {without(1), "btnAdd", "You do not have access rights to add data"},
        {without(2), "btnEdit", "You do not have access rights to edit data"},
        {without(3), "btnDelete", "You do not have access rights to delete data"},
        {without(34), "btnAdd", "You do not have access rights to this area."},
        {without(34), "btnDelete", "You do not have access rights to this area."},
        // No rights read: nothing granted, the area asked first.
        {QString(), "btnEdit", "You do not have access rights to this area."},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.command);
        SignedIn user(r.levelStr);
        dialogs_.clear();
        LevelsWindow w(conn());
        w.show();
        w.findChild<QPushButton *>(r.command)->click();
        EXPECT_EQ(w.dataSet().state(), db::DataSetState::Browse);
        ASSERT_EQ(dialogs_.asked().size(), 1);  // the refusal only: no delete question
        EXPECT_TRUE(dialogs_.asked().at(0).text.startsWith(r.message)) << dialogs_.asked().at(0).text.toStdString();
        EXPECT_EQ(dialogs_.asked().at(0).icon, Icon::Error);
        EXPECT_EQ(levels(), 5);
    }
}

TEST_F(ListEditFormTest, AFailedPostLeavesTheTableAsItWasAndTheRowInEdit)
{
    // Level 3 can be neither changed nor deleted.
    exec(conn(), "create exception E_LEVELS 'Levels are locked'");
    exec(conn(), "create trigger LEVELS_LOCK for LEVELS before update or delete as begin "
                    "if (old.LEVEL_ = 3) then exception E_LEVELS; end");
    SignedIn user(allRights());
    LevelsWindow w(conn());
    w.show();

    // A unique-key violation: level 1 exists.
    w.btnAdd->click();
    type(w, "LEVEL_", "1");
    type(w, "LEVELDESC", "Second administrator");
    w.btnPost->click();
    ASSERT_EQ(dialogs_.asked().size(), 1);
    const Question &q = dialogs_.asked().at(0);
    EXPECT_EQ(q.icon, Icon::Error);
    EXPECT_TRUE(q.text.startsWith("An error has occurred in updating security levels. The error message was\n"))
        << q.text.toStdString();
    EXPECT_TRUE(q.text.contains("PRIMARY or UNIQUE KEY", Qt::CaseInsensitive)) << q.text.toStdString();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.dataSet().state(), db::DataSetState::Insert);
    EXPECT_EQ(qobject_cast<QLineEdit *>(w.fields()->editor("LEVELDESC"))->text(), "Second administrator");
    EXPECT_FALSE(w.dataSet().transaction().isActive());  // rolled back
    EXPECT_EQ(levels(), 5);
    EXPECT_EQ(level(1, "LEVELDESC").toString(), "Administrator");

    // Put right, the same row posts.
    type(w, "LEVEL_", "7");
    w.btnPost->click();
    EXPECT_EQ(level(7, "LEVELDESC").toString(), "Second administrator");
    EXPECT_EQ(levels(), 6);

    // A trigger that refuses: the edit stays, the table keeps its value.
    dialogs_.clear();
    ASSERT_TRUE(w.dataSet().locate("LEVEL_", 3));
    w.btnEdit->click();
    type(w, "LEVELDESC", "Registrars");
    w.btnPost->click();
    ASSERT_EQ(dialogs_.asked().size(), 1);
    EXPECT_TRUE(dialogs_.asked().at(0).text.contains("Levels are locked")) << dialogs_.asked().at(0).text.toStdString();
    EXPECT_EQ(w.dataSet().state(), db::DataSetState::Edit);
    EXPECT_EQ(level(3, "LEVELDESC").toString(), "Registrar");
    w.btnCancel->click();
    EXPECT_EQ(w.grid()->model()->data(w.grid()->model()->index(2, 1)).toString(), "Registrar");

    // ... and a refused delete keeps the row.
    dialogs_.clear();
    dialogs_.answer(Button::Yes, "delete");
    w.btnDelete->click();
    EXPECT_TRUE(dialogs_.asked().last().text.startsWith("An error has occurred in deleting a security level."));
    EXPECT_EQ(w.grid()->model()->rowCount(), 6);
    EXPECT_EQ(level(3, "LEVELDESC").toString(), "Registrar");
}

TEST_F(ListEditFormTest, BadInputIsRefusedBeforeAnythingIsWritten)
{
    SignedIn user(allRights());
    LevelsWindow w(conn());
    w.show();
    w.btnAdd->click();
    type(w, "LEVEL_", "six");
    w.btnPost->click();
    ASSERT_EQ(dialogs_.asked().size(), 1);
    EXPECT_EQ(dialogs_.asked().at(0).text, "Level: 'six' is not a number.");
    EXPECT_EQ(w.dataSet().state(), db::DataSetState::Insert);
    EXPECT_EQ(levels(), 5);
}

// A read-only list edited in a record window, with a search box and a row of filters.
TEST_F(ListEditFormTest, TheSearchFindsARowAndIsEmptiedWhenTheListIsReadAgain)
{
    SignedIn user(allRights());
    exec(conn(), "update LEVELS set LEVELDESC = 'Zebra keepers' where LEVEL_ = 3");
    db::DataSet levels(conn(), db::TransactionOptions::readOnlyCommitted());
    levels.setUpdateMode(db::UpdateMode::ReadOnly);
    levels.setSelectSql("Select * from Levels order by Level_");
    levels.open();
    ListEditForm w(levels);
    ListEditDef def;
    def.grid = {{"LEVEL_", "Level"}, {"LEVELDESC", "Description"}};
    def.keyField = "LEVEL_";
    def.countNoun = "levels";
    def.searchFields = {"LEVELDESC"};
    QList<bool> opened;
    w.editor().openRecord = [&](bool adding) {
        opened << adding;
        return QVariant(4);
    };
    w.build(def);
    QHBoxLayout *filters = w.editor().filterRow();
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(w.editor().filterRow(), filters);
    EXPECT_EQ(w.layout()->itemAt(0)->layout(), filters);  // above the search box and the grid
    ASSERT_NE(w.edtSearch, nullptr);

    const struct
    {
        const char *text;
        int level;
    } cases[] = {{"zeb", 3}, {"ZEBRA K", 3}, {"nothing like it", 3}, {"", 3}};
    for (const auto &c : cases) {
        w.edtSearch->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(levels.value("LEVEL_").toInt(), c.level) << c.text;
        EXPECT_EQ(w.grid()->currentIndex().row(), levels.recNo() - 1) << c.text;
    }
    w.btnEdit->click();
    EXPECT_EQ(opened, QList<bool>{false});
    EXPECT_TRUE(w.edtSearch->text().isEmpty());
    EXPECT_EQ(levels.value("LEVEL_").toInt(), 4);  // the row the record window gave back
    EXPECT_EQ(w.lblCount->text(), "5 levels");
}

TEST_F(ListEditFormTest, ClosingSavesThePositionAndTheGridLayout)
{
    SignedIn user(allRights());
    {
        LevelsWindow w(conn());
        w.show();
        w.grid()->setColumnWidth(0, 77);
        w.btnEdit->click();
        w.btnClose->click();
        EXPECT_EQ(w.dataSet().state(), db::DataSetState::Browse);  // the edit was dropped
    }
    EXPECT_GT(ReadSetting("EditLevelsForm\\Width", -1, "I", false, ProductKey).toInt(), 0);
    LevelsWindow again(conn());
    again.show();
    EXPECT_EQ(again.grid()->columnWidth(0), 77);
}

// A grid sorted by a column: the rows show in its order while the data set
// keeps its own, and the grid and the data set agree on the current row.
TEST_F(ListEditFormTest, ASortedGridShowsItsColumnsOrderAndFollowsTheDataSet)
{
    SignedIn user(allRights());
    db::DataSet list(conn(), db::TransactionOptions::readOnlyCommitted());
    list.setUpdateMode(db::UpdateMode::ReadOnly);
    list.setSelectSql("Select * from Levels order by Level_ desc");  // the grid's order is its own
    list.open();
    ListEditForm w(list);
    ListEditDef def;
    def.grid = {{"LEVEL_", "Level"}, {"LEVELDESC", "Description"}};
    def.keyField = "LEVEL_";
    def.sortColumn = 1;
    def.commandsOnTop = true;
    QList<int> edited;
    w.editor().openRecord = [&](bool) {
        edited << list.value("LEVEL_").toInt();
        return list.value("LEVEL_");
    };
    w.build(def);
    w.show();
    auto shown = [&] {
        QList<int> out;
        for (int r = 0; r < w.grid()->model()->rowCount(); ++r)
            out << w.grid()->model()->index(r, 0).data(Qt::EditRole).toInt();
        return out;
    };
    // Administrator, Competition Manager, Read Only, Registrar, Results Entry.
    const QList<int> byDescription{1, 2, 5, 3, 4};
    EXPECT_EQ(shown(), byDescription);
    // The commands in the row above the list.
    QLayout *top = w.layout()->itemAt(0)->layout();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->indexOf(w.btnAdd), 0);
    EXPECT_EQ(top->indexOf(w.btnDelete), 2);
    EXPECT_EQ(top->indexOf(w.btnClose), -1);
    // The list starts on the first row it shows.
    EXPECT_EQ(w.grid()->currentIndex().row(), 0);
    EXPECT_EQ(list.value("LEVEL_").toInt(), 1);

    // A row chosen in the grid is the data set's; a row the data set moves to is selected.
    for (int row : {3, 0, 2}) {
        w.grid()->setCurrentIndex(w.grid()->model()->index(row, 1));
        EXPECT_EQ(list.value("LEVEL_").toInt(), byDescription[row]) << row;
    }
    ASSERT_TRUE(list.locate("LEVEL_", 4));
    EXPECT_EQ(w.grid()->currentIndex().row(), 4);

    // A double-click edits the row it was on, and the list comes back on it.
    emit w.grid()->doubleClicked(w.grid()->model()->index(3, 0));
    EXPECT_EQ(edited, QList<int>{3});
    EXPECT_EQ(list.value("LEVEL_").toInt(), 3);
    EXPECT_EQ(shown(), byDescription);
    EXPECT_EQ(w.grid()->currentIndex().row(), 3);

    // The header sorts by another column; the current row stays the data set's.
    w.grid()->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    EXPECT_EQ(shown(), (QList<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(list.value("LEVEL_").toInt(), 3);
    EXPECT_EQ(w.grid()->currentIndex().row(), 2);
    EXPECT_EQ(w.grid()->dataRow(w.grid()->currentIndex()), list.recNo() - 1);
}

// A list in its caller's transaction: posts and deletes wait for the caller's
// commit, a failure leaves that transaction and what it holds as they were,
// and the list read again shows what the transaction holds.
TEST_F(ListEditFormTest, InItsCallersTransactionTheListCommitsNothing)
{
    SignedIn user(allRights());
    db::Transaction callers(conn());
    db::DataSet list(callers);
    list.setSelectSql("Select * from Levels order by Level_");
    list.setUpdateTable("LEVELS", {"LEVEL_"});
    list.onNewRecord = [](db::DataSet &ds) { ds.setValue("LEVELSTR", QString(50, 'F')); };
    list.open();
    ListEditForm w(list);
    ListEditDef def;
    def.grid = {{"LEVEL_", "Level"}, {"LEVELDESC", "Description"}};
    def.fields = {{"LEVEL_", "Level", FieldKind::Number, {}, 0, ReadOnlyRule::EditableOnInsert},
                  {"LEVELDESC", "Description"}};
    def.keyField = "LEVEL_";
    def.postPhrase = "updating security levels";
    def.callerTransaction = true;
    w.build(def);
    w.show();
    auto type = [&](const char *field, const QString &text) {
        qobject_cast<QLineEdit *>(w.fields()->editor(field))->setText(text);
    };

    w.btnAdd->click();
    type("LEVEL_", "6");
    type("LEVELDESC", "Umpires");
    w.btnPost->click();
    EXPECT_EQ(list.state(), db::DataSetState::Browse);
    EXPECT_TRUE(callers.isActive());
    EXPECT_EQ(levels(), 5);  // nothing committed

    // A duplicate key: shown; the caller's transaction keeps the row posted before.
    w.btnAdd->click();
    type("LEVEL_", "1");
    type("LEVELDESC", "Second administrator");
    w.btnPost->click();
    ASSERT_FALSE(dialogs_.asked().isEmpty());
    EXPECT_TRUE(dialogs_.asked().last().text.startsWith("An error has occurred in updating security levels."))
        << dialogs_.asked().last().text.toStdString();
    EXPECT_EQ(list.state(), db::DataSetState::Insert);
    EXPECT_TRUE(callers.isActive());
    w.btnCancel->click();

    dialogs_.answer(Button::Yes, "delete");
    ASSERT_TRUE(list.locate("LEVEL_", 5));
    w.btnDelete->click();
    EXPECT_TRUE(callers.isActive());
    w.editor().reload(6);
    EXPECT_TRUE(callers.isActive());
    EXPECT_EQ(w.grid()->model()->rowCount(), 5);  // 1 to 4 and 6
    EXPECT_EQ(list.value("LEVELDESC").toString(), "Umpires");
    EXPECT_EQ(level(5, "LEVELDESC").toString(), "Read Only");  // others see the table as it was

    // The caller decides: its rollback keeps nothing.
    list.close();
    callers.rollback();
    EXPECT_EQ(levels(), 5);
    EXPECT_TRUE(level(6, "LEVELDESC").isNull());
    EXPECT_EQ(level(5, "LEVELDESC").toString(), "Read Only");
}

} // namespace

namespace {

// A record window of a level, standing in the list that opened it.
class LevelDialog : public RecordDialog
{
public:
    LevelDialog(db::DataSet &levels, QWidget *parent) : RecordDialog(parent)
    {
        setObjectName("LevelDialog");
        buildRecord(levels, {{"LEVELDESC", "Description"}});
    }
};

// The command a window declares: the kinds of write it refuses, and whether
// it refuses the opening; its words name what was refused.
struct DeclaredRefusals
{
    bool opening = false;
    unsigned kinds = WindowOpens;
    WindowRights rights() const
    {
        return {QStringLiteral("LevelsCommand"), [this](unsigned asked) {
                    if (asked == WindowOpens)
                        return opening ? QStringLiteral("Not this window") : QString();
                    return (asked & kinds) ? QStringLiteral("Not this write (%1)").arg(asked) : QString();
                }};
    }
};

} // namespace

// Whoever opens a window that declared its command, the command's refusal
// comes first: the window does not open, and no save of the list or of a
// record window standing in it writes a kind the command refuses; the
// list's own rights are asked only after it.
TEST_F(ListEditFormTest, AWindowsDeclaredCommandRefusesItsOpeningAndEachKindOfWrite)
{
    SignedIn user(allRights());
    DeclaredRefusals refusals;
    {
        refusals.opening = true;
        LevelsWindow w(conn());
        declareCommand(&w, refusals.rights());
        dialogs_.clear();
        EXPECT_EQ(w.exec(), QDialog::Rejected);
        EXPECT_EQ(w.exec(), QDialog::Rejected); // asked again: refused without a second box
        ASSERT_EQ(dialogs_.asked().size(), 1);
        EXPECT_EQ(dialogs_.asked().at(0).text, "Not this window");
        EXPECT_EQ(dialogs_.asked().at(0).icon, Icon::Error);
        EXPECT_FALSE(w.isVisible());
    }
    {
        // Shown without a loop, it closes at once.
        LevelsWindow w(conn());
        declareCommand(&w, refusals.rights());
        dialogs_.clear();
        w.show();
        QApplication::processEvents();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(dialogs_.asked().size(), 1);
        EXPECT_TRUE(declaredWindowCommands()
                        .value(QString::fromLatin1(w.metaObject()->className()))
                        .contains("LevelsCommand"));
    }
    refusals.opening = false;

    struct Write
    {
        const char *what;
        unsigned refused;
        std::function<void(LevelsWindow &)> work;
    };
    const QList<Write> writes{
        {"Add", WindowAdds, [](LevelsWindow &w) { w.btnAdd->click(); }},
        {"Edit", WindowEdits, [](LevelsWindow &w) { w.btnEdit->click(); }},
        {"Delete", WindowDeletes, [](LevelsWindow &w) { w.btnDelete->click(); }},
        {"Post of an edit begun before the refusal", WindowEdits,
         [](LevelsWindow &w) {
             ASSERT_TRUE(w.dataSet().locate("LEVEL_", 2));
             w.dataSet().edit();
             w.dataSet().setValue("LEVELDESC", "Typed");
             EXPECT_FALSE(w.postRecord());
             w.dataSet().cancel();
         }},
        {"a record window's new row", WindowAdds,
         [](LevelsWindow &w) {
             w.dataSet().append();
             w.dataSet().setValue("LEVEL_", 7);
             w.dataSet().setValue("LEVELSTR", QString(50, 'F'));
             LevelDialog record(w.dataSet(), &w);
             record.show();
             EXPECT_FALSE(record.save());
             record.reject();
         }},
        {"a record window's edit", WindowEdits,
         [](LevelsWindow &w) {
             ASSERT_TRUE(w.dataSet().locate("LEVEL_", 2));
             w.dataSet().edit();
             LevelDialog record(w.dataSet(), &w);
             record.show();
             qobject_cast<QLineEdit *>(record.fields()->editor("LEVELDESC"))->setText("Typed");
             EXPECT_FALSE(record.save());
             record.reject();
         }},
    };
    const QString before = scalar(conn(), "select list(LEVEL_ || ':' || coalesce(LEVELDESC, ''), ',') from LEVELS").toString();
    for (const Write &write : writes) {
        SCOPED_TRACE(write.what);
        refusals.kinds = write.refused;
        LevelsWindow w(conn());
        declareCommand(&w, refusals.rights());
        w.show();
        dialogs_.clear();
        dialogs_.answer(Button::Yes, "delete");
        ASSERT_TRUE(w.dataSet().locate("LEVEL_", 2));
        write.work(w);
        EXPECT_EQ(dialogs_.asked().size(), 1); // the refusal only: no delete question
        EXPECT_EQ(dialogs_.asked().value(0).text, QStringLiteral("Not this write (%1)").arg(write.refused));
        EXPECT_EQ(scalar(conn(), "select list(LEVEL_ || ':' || coalesce(LEVELDESC, ''), ',') from LEVELS").toString(),
                  before);
        dialogs_.clear();
    }

    // Allowed, the same window writes.
    refusals.kinds = WindowOpens;
    LevelsWindow w(conn());
    declareCommand(&w, refusals.rights());
    w.show();
    ASSERT_TRUE(w.dataSet().locate("LEVEL_", 2));
    w.btnEdit->click();
    type(w, "LEVELDESC", "Allowed");
    w.btnPost->click();
    EXPECT_EQ(level(2, "LEVELDESC").toString(), "Allowed");
    EXPECT_EQ(dialogs_.asked().size(), 0);
}
