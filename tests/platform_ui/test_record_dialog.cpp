/*
 * Drives one record window over a row of CASES through a table of cases and checks how the window,
 * the dialogs and the stored row end up. Each pass puts the table back, opens a data set, puts it
 * into insert or edit, builds the window on it, types a name if the case has one and performs one
 * action. Scripted dialogs take the place of real ones, so an answer has to be queued before the
 * action that asks for it. The database and the script are shared by all passes, which is why both
 * are reset at the start of each.
 */
#include "../platform_settings/ScratchSettings.h"
#include "FormTestSupport.h"

#include "platform/db/DataSet.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ui/RecordDialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace pennant;
using namespace pennant::ui;
using pennant::test::exec;
using pennant::test::scalar;

namespace {

// One row of CASES in a record window: its field table and one rule.
class CaseDialog : public RecordDialog
{
public:
    CaseDialog(db::DataSet &cases, QWidget *parent = nullptr) : RecordDialog(parent)
    {
        setObjectName("CaseDialog");
        setWindowTitle("Case");
        // The phrase ends the first sentence of the failure message: "An error has occurred in
        // saving the case."
        setSavePhrase("saving the case");
        buildRecord(cases, {{"ID", "Id", FieldKind::Number, {}, 0, ReadOnlyRule::EditableOnInsert},
                            {"NAME", "Name"}});
    }
    int saved = 0;

protected:
    // An empty result lets the save go on; other text is shown as the refusal. Trimming makes the
    // single space typed by the third case count as no name.
    QString validate() override
    {
        return record().value("NAME").toString().trimmed().isEmpty() ? QStringLiteral("You must enter a name.")
                                                                    : QString();
    }
    void afterSave() override { ++saved; }
};

enum class Action { Ok, Cancel, CloseBox, Escape };

struct Case
{
    const char *what;
    bool adding;             // a new row, else row 1 edited
    const char *typed;       // into NAME; null: nothing typed
    Action action;
    const char *answer;      // the answer to the close question; null: none asked
    bool stillOpen;
    const char *message;     // the start of the one message shown; null: none
    const char *stored;      // NAME of the row in the table afterwards; null: no row
};

// Row 1 is set to Eagles before every case, so Eagles in the last column means nothing was written
// to it. The name Duplicate also selects key 1 for the new row, which makes the insert collide.
const Case Cases[] = {
    {"OK saves and closes", false, "Falcons", Action::Ok, nullptr, false, nullptr, "Falcons"},
    {"OK adds a row", true, "Ravens", Action::Ok, nullptr, false, nullptr, "Ravens"},
    {"a refused rule keeps it open, nothing written", false, " ", Action::Ok, nullptr, true,
     "You must enter a name.", "Eagles"},
    {"a failed post is rolled back and keeps it open", true, "Duplicate", Action::Ok, nullptr, true,
     "An error has occurred in saving the case. The error message was\n", nullptr},
    {"Cancel writes nothing and does not ask", false, "Falcons", Action::Cancel, nullptr, false, nullptr, "Eagles"},
    {"closing with changes asks; No keeps it open", false, "Falcons", Action::CloseBox, "No", true, nullptr,
     "Eagles"},
    {"closing with changes asks; Yes throws them away", false, "Falcons", Action::CloseBox, "Yes", false, nullptr,
     "Eagles"},
    {"Escape is Cancel: nothing written, nothing asked", false, "Falcons", Action::Escape, nullptr, false, nullptr,
     "Eagles"},
    {"closing without changes does not ask", false, nullptr, Action::CloseBox, nullptr, false, nullptr, "Eagles"},
    {"a new row untouched closes without asking", true, nullptr, Action::CloseBox, nullptr, false, nullptr,
     nullptr},
};

class RecordDialogTest : public test::FormDatabaseTest
{
protected:
    test::ScratchSettings settings;
    ScriptedDialogs dialogs_;
    // Declared after dialogs_, which it refers to, so it is built later and destroyed earlier.
    ScopedDialogs useDialogs{dialogs_};
};

TEST_F(RecordDialogTest, OkCancelAndClosingKeepOneTransactionAndAskAboutChanges)
{
    for (const Case &c : Cases) {
        SCOPED_TRACE(c.what);
        dialogs_.clear();
        // An earlier case may have left Falcons in row 1 or added row 9 as Ravens; either would
        // spoil the values expected below.
        exec(conn(), "update CASES set NAME = 'Eagles' where ID = 1");
        exec(conn(), "delete from CASES where ID = 9");
        db::DataSet cases(conn());
        cases.setSelectSql("select ID, NAME from CASES order by ID");
        cases.setUpdateTable("CASES", {"ID"});
        cases.open();
        // The new row takes key 1 when the post must fail (the key exists), else 9.
        const int key = QString(c.typed ? c.typed : "") == "Duplicate" ? 1 : 9;
        if (c.adding) {
            cases.append();
            cases.setValue("ID", key);
        } else {
            ASSERT_TRUE(cases.locate("ID", 1));
            cases.edit();
        }
        CaseDialog w(cases);
        w.show();
        EXPECT_FALSE(w.hasUnsavedChanges());  // values set by the opener are no change
        if (c.typed)
            qobject_cast<QLineEdit *>(w.fields()->editor("NAME"))->setText(QString::fromUtf8(c.typed));
        // The question is asked while the action runs, so its answer must be waiting by then. The
        // text given with it is part of the question checked further down.
        if (c.answer)
            dialogs_.answer(QString(c.answer) == "Yes" ? Button::Yes : Button::No, "without saving");
        switch (c.action) {
        case Action::Ok: w.btnOK->click(); break;
        case Action::Cancel: w.btnCancel->click(); break;
        case Action::CloseBox: w.close(); break;
        case Action::Escape: {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &escape);
            break;
        }
        }
        // A queued answer left over would mean the close question never came.
        EXPECT_EQ(dialogs_.pending(), 0);
        EXPECT_EQ(w.isVisible(), c.stillOpen);
        // The close question is recorded in the same list, so only entries of kind Message are
        // counted.
        QStringList messages;
        for (const Question &q : dialogs_.asked())
            if (q.kind == Question::Kind::Message)
                messages << q.text;
        if (c.message) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages.at(0).startsWith(QString::fromUtf8(c.message))) << messages.at(0).toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
        }
        if (c.answer) {
            ASSERT_FALSE(dialogs_.asked().isEmpty());
            EXPECT_EQ(dialogs_.asked().at(0).text, "Close without saving your changes?");
        }
        const int row = c.adding ? key : 1;
        const QVariant stored = scalar(conn(), "select NAME from CASES where ID = ?", {row});
        // Three outcomes: a stated name must match; an untouched new row with key 9 must not
        // exist; the duplicate with key 1 finds the row that was there before.
        if (c.stored)
            EXPECT_EQ(stored.toString(), QString::fromUtf8(c.stored));
        else if (key != 1)
            EXPECT_TRUE(stored.isNull());
        else
            EXPECT_EQ(stored.toString(), "Eagles");  // the failed insert left the existing row alone
        EXPECT_FALSE(cases.transaction().isActive() && !c.stillOpen);  // committed or rolled back once closed
        if (c.stillOpen) {
            // What was typed is still there, the row still in edit.
            EXPECT_NE(cases.state(), db::DataSetState::Browse);
            if (c.typed) {
                EXPECT_EQ(qobject_cast<QLineEdit *>(w.fields()->editor("NAME"))->text(), QString::fromUtf8(c.typed));
            }
            EXPECT_FALSE(c.action == Action::Ok && cases.transaction().isActive()
                         && scalar(conn(), "select count(*) from CASES where ID = 9").toInt() != 0);
        }
        EXPECT_EQ(w.saved, (c.action == Action::Ok && !c.stillOpen) ? 1 : 0);
        // Cancel asks nothing, so a window left open can be closed here without a queued answer,
        // and its edit is dropped before the next case resets the rows.
        if (w.isVisible())
            w.btnCancel->click();
    }
}

} // namespace
