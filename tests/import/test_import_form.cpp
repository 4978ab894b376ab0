#include "MemberFixture.h"

#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "import/forms/ImportForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QItemSelectionModel>
#include <QLocale>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>

namespace pennant::testing {

class ImportFormTest : public ::testing::Test {
protected:
    ImportFormTest() : saved_(Globals()), database(useSchemaTemplate()), useDialogs(dialogs)
    {
        QLocale::setDefault(QLocale::c());
        module.MainFIBDatabase.open(database.params());
        Globals().ImportFolder = dir.path();
        exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (12, 'Kew Hawks', 1)");
    }
    ~ImportFormTest() override
    {
        Globals() = saved_;
        QLocale::setDefault(QLocale::system());
    }
    void exec(const QString &sql)
    {
        db::Transaction tr(module.MainFIBDatabase);
        db::Query q(tr, sql);
        q.execute();
        tr.commit();
    }
    int count(const QString &sql)
    {
        db::Transaction tr(module.MainFIBDatabase);
        db::Query q(tr, sql);
        q.open();
        return q.asInt(0);
    }
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    // A member file: the 24 headings and the rows given, each widened by Extra empty columns.
    QString memberFile(const QList<QByteArray> &rows, int extra = 0)
    {
        QByteArray text;
        QList<QByteArray> headings;
        for (int i = 1; i <= 24 + extra; ++i)
            headings << "H" + QByteArray::number(i);
        text += headings.join(',') + "\n";
        for (const QByteArray &row : rows)
            text += row + QByteArray(qMax(0, 23 + extra - int(row.count(','))), ',') + "\n";
        return writeFile("members.csv", text);
    }

    TGlobalState saved_;
    test::TestDatabase database;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
    QTemporaryDir dir;
};

TEST_F(ImportFormTest, LoadsCutsAndRunsTheMemberImport)
{
    TImportForm form;
    form.SetImportKind(0);
    EXPECT_EQ(form.windowTitle(), "Member Import");
    EXPECT_FALSE(form.importButton()->isEnabled());
    EXPECT_GE(form.clubCombo()->findText("Kew Hawks"), 0);
    EXPECT_EQ(form.clubCombo()->currentIndex(), -1);

    // Two columns too many: cut with the warning; the blank row goes.
    const QString path = memberFile({"Ann,,Lee,,,,05/03/1990", "", "Bob,,Hart"}, 2);
    ASSERT_TRUE(form.LoadImportFile(path));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.contains("26 columns are present,24 are required.")) << dialogs.asked().at(0).text.toStdString();
    EXPECT_EQ(form.gridModel()->columnCount(), 24);
    EXPECT_EQ(form.gridModel()->rowCount(), 2);
    EXPECT_EQ(form.gridModel()->headerData(2, Qt::Horizontal).toString(), "Surname");
    EXPECT_TRUE(form.importButton()->isEnabled());

    dialogs.clear();
    dialogs.answer(ui::Button::Yes, "no default club");
    dialogs.answer(ui::Button::No, "view the import log");
    form.StartImport();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_TRUE(dialogs.asked().at(1).text.contains("Import of 2 members successfully completed.")) << dialogs.asked().at(1).text.toStdString();
    EXPECT_EQ(count("select count(*) from PLAYRAW where FIRST_NAME in ('Ann', 'Bob')"), 2);
    EXPECT_EQ(form.gridModel()->rowCount(), 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("MemberImportLog.txt")));
}

TEST_F(ImportFormTest, DeletingEveryRowTurnsImportOff)
{
    TImportForm form;
    form.SetImportKind(0);
    ASSERT_TRUE(form.LoadImportFile(memberFile({"Ann,,Lee", "Bob,,Hart"})));
    EXPECT_TRUE(form.importButton()->isEnabled());
    form.findChild<QCheckBox *>("CheckGridEdit")->setChecked(false);
    form.grid()->selectAll();
    dialogs.answer(ui::Button::Yes, "remove the 2 selected rows");
    form.findChild<QAction *>("DeleteSelectedRows")->trigger();
    EXPECT_EQ(form.gridModel()->rowCount(), 0);
    EXPECT_FALSE(form.importButton()->isEnabled());
}

TEST_F(ImportFormTest, BadFilesAreRefusedNamingWhere)
{
    TImportForm form;
    form.SetImportKind(0);
    EXPECT_FALSE(form.LoadImportFile(writeFile("bad.csv", "First,Middle,Surname\nAnn,\"Lee\n")));
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_TRUE(dialogs.asked().at(0).text.contains(dir.filePath("bad.csv") + ", row 2, column 2: "))
        << dialogs.asked().at(0).text.toStdString();
    EXPECT_FALSE(form.importButton()->isEnabled());
    EXPECT_EQ(form.gridModel()->rowCount(), 0);
}

} // namespace pennant::testing
