// The yes/no question: what Ask gives back for each answer (through the
// dialogs service, so a script answers it), and the form's own buttons, keys
// and layout.

#include "platform/dialogs/Hooks.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ui/MCYesNoForm.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace pennant::ui {
namespace {

// Replaces the terminology hook for the life of the object. Setting a hook returns the one it
// replaces, and the destructor puts that back, so the words of one case cannot leak into the next.
struct Terminology {
    explicit Terminology(TerminologyHook hook) : previous(setTerminologyHook(std::move(hook))) {}
    ~Terminology() { setTerminologyHook(std::move(previous)); }
    TerminologyHook previous;
};

TEST(YesNoForm, AskGivesTheModalResultOfTheAnswer)
{
    struct Case {
        const char *name;
        bool showCancel;
        bool yesReadsOk; // the customer's words turn "Yes" into "OK"
        Button answer;
        int result;
    };
    // The result is 6 for Yes, 7 for No and 2 for Cancel. In the last row the answer is still
    // Button::Yes, but the button's word reads OK and the result becomes 1.
    const Case cases[] = {
        {"Yes", true, false, Button::Yes, 6},
        {"No", true, false, Button::No, 7},
        {"Cancel", true, false, Button::Cancel, 2},
        {"Yes without Cancel", false, false, Button::Yes, 6},
        {"Yes reading OK", false, true, Button::Yes, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Only the exact word Yes is changed; any other text passes through as it came.
        Terminology words([&](const QString &t) {
            return c.yesReadsOk && t == QLatin1String("Yes") ? QStringLiteral("OK") : t;
        });
        ScriptedDialogs d;
        ScopedDialogs use(d);
        if (c.answer == Button::Cancel)
            d.answerCancel("delete");
        else
            d.answer(c.answer, "delete");
        // The last argument is 7, the result that stands for No, yet the question recorded below
        // still has Yes as its default.
        EXPECT_EQ(TMCYesNoForm::Ask("Delete Uploader Profile?", "Do you want to delete the Uploader Profile now?",
                                    c.showCancel, 7),
                  c.result);
        ASSERT_EQ(d.asked().size(), 1);
        const Question &q = d.asked().first();
        EXPECT_EQ(q.title, "Delete Uploader Profile?");
        EXPECT_EQ(q.kind, Question::Kind::Ask);
        EXPECT_EQ(q.buttons, c.showCancel ? (Button::Yes | Button::No | Button::Cancel) : (Button::Yes | Button::No));
        EXPECT_EQ(q.defaultButton, Button::Yes) << "the default button argument changes nothing";
    }
}

TEST(YesNoForm, ButtonsAndKeysEndTheFormWithTheirResult)
{
    struct Case {
        const char *name;
        bool showCancel;
        int key;         // 0: click Button instead
        const char *button;
        int result;
    };
    const Case cases[] = {
        {"Yes clicked", true, 0, "btnYes", 6},
        {"No clicked", true, 0, "btnNo", 7},
        {"Cancel clicked", true, 0, "btnCancel", 2},
        {"Y", true, Qt::Key_Y, nullptr, 6},
        {"N", false, Qt::Key_N, nullptr, 7},
        {"Escape with Cancel", true, Qt::Key_Escape, nullptr, 2},
        {"Escape with Cancel hidden is No", false, Qt::Key_Escape, nullptr, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TMCYesNoForm form;
        form.SetMessage(QStringLiteral("Keep going?"));
        form.SetShowCancel(c.showCancel);
        // Shown without a modal loop of its own, so the click or key is handled at once and the
        // result can be read right after it.
        form.show();
        if (c.key)
            QTest::keyClick(&form, Qt::Key(c.key));
        else
            form.findChild<QPushButton *>(QString::fromUtf8(c.button))->click();
        EXPECT_EQ(form.result(), c.result);
        EXPECT_FALSE(form.isVisible());
    }
    // The close box is Cancel, also when Cancel is hidden.
    TMCYesNoForm closed;
    // With Cancel hidden, Escape gives 7 in the table above while the close box gives 2, so the
    // two must not be treated alike.
    closed.SetShowCancel(false);
    closed.show();
    closed.close();
    EXPECT_EQ(closed.result(), 2);
}

TEST(YesNoForm, WithoutCancelTheTwoButtonsMoveToTheMiddle)
{
    TMCYesNoForm form;
    form.SetMessage(QStringLiteral("Do you want to delete the Uploader Profile now?"));
    // Read while Cancel still has its place: once it is hidden, Yes moves from 11 to 51 and No
    // from 110 to 168.
    EXPECT_EQ(form.btnYes->x(), 11);
    EXPECT_EQ(form.btnNo->x(), 110);
    EXPECT_EQ(form.btnCancel->x(), 208);
    form.SetShowCancel(false);
    form.show();
    EXPECT_FALSE(form.btnCancel->isVisible());
    EXPECT_EQ(form.btnYes->x(), 51);
    EXPECT_EQ(form.btnNo->x(), 168);
    EXPECT_TRUE(form.btnYes->isDefault());
    EXPECT_EQ(form.width(), 296);
    // A long message makes the form taller; the buttons stay below it.
    form.SetMessage(QString(400, QLatin1Char('x')).replace(QStringLiteral("xxxxxxxxx"), QStringLiteral("word ")));
    // The text is 400 letters with each run of nine replaced by "word ": 44 words and 4 letters
    // over, 224 characters with spaces where lines can break.
    EXPECT_GE(form.btnYes->y(), form.lblMessage->geometry().bottom());
    EXPECT_LE(form.btnYes->geometry().bottom(), form.height());
}

} // namespace
} // namespace pennant::ui
