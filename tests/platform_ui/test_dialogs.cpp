/*
 * Tests how the program asks its user questions, and the windows it asks them in. Code under test
 * calls dialogs(), and while a ScopedDialogs is in scope those calls go to a ScriptedDialogs,
 * which hands out prepared answers in order, records each question and throws UnexpectedQuestion
 * when the next answer does not fit. The later tests work on real widgets on the offscreen
 * platform: the form for picking one of several options, the fitting of a box to its title, and
 * the scrolling box for long messages. Terminology, help hook and application name are global, so
 * a test that changes one puts it back.
 */
#include "../platform_sys/QtPrint.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/Hooks.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ui/FormPosition.h"
#include "platform/ui/QtDialogs.h"
#include "platform/ui/SelectFromGroupForm.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace pennant::ui;

namespace {

// Installs a terminology that replaces words, for one test.
struct Terminology {
    // Setting a hook returns the one it replaces. The destructor puts that one back, also when a
    // failed ASSERT leaves the test early.
    explicit Terminology(TerminologyHook hook) : previous(setTerminologyHook(std::move(hook))) {}
    ~Terminology() { setTerminologyHook(std::move(previous)); }
    TerminologyHook previous;
};

TEST(ScriptedDialogs, AnswersFromTheScriptAndRecordsWhatWasAsked)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    // Answers are used up strictly in this order, one for each question. The optional words must
    // occur in the question's text, so "delete" fits only the first question below.
    d.answer(Button::Yes, "delete")
        .answer(Button::Cancel)
        .answerText("Winter 2010")
        .answerChoice(2)
        .answerText("/tmp/import.xls")
        .answerCancel();

    EXPECT_TRUE(dialogs().confirm("Do you want to delete this club?", Icon::Warning, "Clubs"));
    EXPECT_EQ(dialogs().askYesNoCancel("Save the changes?"), Button::Cancel);
    EXPECT_EQ(dialogs().inputText("New Season", "Name").value_or("?"), "Winter 2010");
    // The scripted choice is an index from 0, so 2 picks Outward. The final 0 is the entry the
    // list opens on, recorded as the question's current item.
    EXPECT_EQ(dialogs().chooseFromList("Clearance Type", "Please select the clearance type",
                                       {"Internal", "Inward", "Outward"}, 0),
              2);
    EXPECT_EQ(dialogs().openFileName("Import", "/tmp", "Excel SpreadSheet|*.xls"), "/tmp/import.xls");
    // A cancelled folder or file question gives an empty string, not an error, so callers have to
    // test for it.
    EXPECT_EQ(dialogs().chooseFolder("Backup folder"), "");
    // Nothing may be left over: an unused answer would mean that a question the test expected was
    // never asked.
    EXPECT_EQ(d.pending(), 0);

    ASSERT_EQ(d.asked().size(), 6);
    const Question &first = d.asked().at(0);
    EXPECT_EQ(first.kind, Question::Kind::Ask);
    EXPECT_EQ(first.title, "Clubs");
    EXPECT_EQ(first.text, "Do you want to delete this club?");
    EXPECT_EQ(first.icon, Icon::Warning);
    // confirm is a question with the Yes and No buttons, recorded as kind Ask, so Cancel is no
    // valid answer to it. askYesNoCancel adds that button.
    EXPECT_EQ(first.buttons, Button::Yes | Button::No);
    EXPECT_EQ(d.asked().at(1).buttons, Button::Yes | Button::No | Button::Cancel);
    EXPECT_EQ(d.asked().at(3).items, QStringList({"Internal", "Inward", "Outward"}));
    EXPECT_EQ(d.asked().at(3).current, 0);
    EXPECT_EQ(d.asked().at(4).filter, "Excel SpreadSheet|*.xls");
    EXPECT_EQ(d.asked().at(5).kind, Question::Kind::ChooseFolder);
}

TEST(ScriptedDialogs, PlainMessagesAreRecordedWithoutAnAnswer)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    // The only answer is meant for the confirm. If the two messages before it took answers from
    // the script, none would be left for it.
    d.answer(Button::No);
    dialogs().message("Archiving complete");
    dialogs().message("Something failed", Icon::Error);
    EXPECT_FALSE(dialogs().confirm("Open the file now?"));
    ASSERT_EQ(d.asked().size(), 3);
    EXPECT_EQ(d.asked().at(1).icon, Icon::Error);
    EXPECT_EQ(d.asked().at(1).buttons, Buttons(Button::Ok));

    // With strict messages a message needs its OK in the script.
    d.clear();
    // By default a message passes without an answer. In strict mode it is treated like any
    // question, so the first message throws, and the second passes because its OK is there and
    // "complete" occurs in its text.
    d.setStrictMessages(true);
    EXPECT_THROW(dialogs().message("Archiving complete"), UnexpectedQuestion);
    d.answer(Button::Ok, "complete");
    EXPECT_NO_THROW(dialogs().message("Archiving complete"));
}

TEST(ScriptedDialogs, AQuestionWithoutAFittingAnswerFailsAtOnce)
{
    // The script and the question are functions, so that they run inside the loop after the case's
    // own ScriptedDialogs is in place.
    struct Case {
        const char *what;
        std::function<void(ScriptedDialogs &)> script;
        std::function<void()> ask;
    };
    // Each case breaks one rule of fitting: the answer must exist, be of the question's kind, name
    // a button it has, lie within its items and match its words. With three items the choices run
    // from 0 to 2, so 3 is the first one out of range.
    const Case cases[] = {
        {"no answer left", [](ScriptedDialogs &) {}, [] { dialogs().confirm("Continue?"); }},
        {"a text for a yes/no question", [](ScriptedDialogs &d) { d.answerText("x"); },
         [] { dialogs().confirm("Continue?"); }},
        {"a button the question lacks", [](ScriptedDialogs &d) { d.answer(Button::Cancel); },
         [] { dialogs().confirm("Continue?"); }},
        {"cancel where there is no Cancel", [](ScriptedDialogs &d) { d.answerCancel(); },
         [] { dialogs().confirm("Continue?"); }},
        {"a choice out of range", [](ScriptedDialogs &d) { d.answerChoice(3); },
         [] { dialogs().chooseFromList("T", "P", {"a", "b", "c"}); }},
        {"a button for an input box", [](ScriptedDialogs &d) { d.answer(Button::Ok); },
         [] { dialogs().inputText("T", "P"); }},
        {"the words expected are missing", [](ScriptedDialogs &d) { d.answer(Button::Yes, "delete"); },
         [] { dialogs().confirm("Save the changes?"); }},
    };
    for (const Case &c : cases) {
        ScriptedDialogs d;
        ScopedDialogs use(d);
        c.script(d);
        EXPECT_THROW(c.ask(), UnexpectedQuestion) << c.what;
        // The question is recorded before its answer is looked for, so it can still be examined
        // after the failure.
        EXPECT_EQ(d.asked().size(), 1) << c.what << ": the question is recorded";
    }
}

TEST(ScriptedDialogs, TheFailureNamesTheQuestion)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    // Caught by hand, since EXPECT_THROW would not let the text be read. The message must hold the
    // question, title, buttons and icon, enough to find the place that asked.
    try {
        dialogs().ask("Overwrite the file?", Button::Ok | Button::Cancel, Icon::Warning, Button::Ok, "Export");
        FAIL() << "no failure";
    } catch (const UnexpectedQuestion &e) {
        const QString what = QString::fromStdString(e.what());
        EXPECT_TRUE(what.contains("Overwrite the file?"));
        EXPECT_TRUE(what.contains("Export"));
        EXPECT_TRUE(what.contains("OK/Cancel"));
        EXPECT_TRUE(what.contains("warning"));
    }
}

TEST(Dialogs, TitlesTextsAndItemsPassThroughTheTerminology)
{
    Terminology t([](const QString &s) {
        QString r = s;
        return r.replace("Club", "Team").replace("Competition", "Division");
    });
    ScriptedDialogs d;
    ScopedDialogs use(d);
    d.answerChoice(0);
    dialogs().message("Club saved", Icon::Information, "Club Details");
    dialogs().chooseFromList("Competition", "Pick a Competition", {"Club A", "Other"});
    // The question is recorded in the customer's words, after the replacing: a script that expects
    // certain words has to use the translated ones. An item without a replaced word, such as
    // "Other", stays as it was.
    EXPECT_EQ(d.asked().at(0).title, "Team Details");
    EXPECT_EQ(d.asked().at(0).text, "Team saved");
    EXPECT_EQ(d.asked().at(1).title, "Division");
    EXPECT_EQ(d.asked().at(1).items, QStringList({"Team A", "Other"}));
}

TEST(Dialogs, TheRealDialogsRefuseToBlockAnOffscreenRun)
{
    // A guard for the two calls below: on a platform with a real screen they would open a modal
    // box and wait for a person.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    EXPECT_THROW(dialogs().confirm("Anyone there?"), UnexpectedQuestion);
    EXPECT_THROW(dialogs().openFileName("Open"), UnexpectedQuestion);
}

TEST(Dialogs, ModalResultsKeepTheirNumbers)
{
    // The same numbers that Windows gives IDOK, IDCANCEL, IDYES and IDNO. They are separate from
    // the Button flags, so modalResult has to translate.
    EXPECT_EQ(modalResult(Button::Ok), 1);
    EXPECT_EQ(modalResult(Button::Cancel), 2);
    EXPECT_EQ(modalResult(Button::Yes), 6);
    EXPECT_EQ(modalResult(Button::No), 7);
}

TEST(SelectFromGroupForm, OkOnlyWithAnOptionSelected)
{
    TSelectFromGroupForm form;
    EXPECT_EQ(form.RadioGroupSelection->title(), "Please Select Option");
    form.setQuestion("Please select an option");
    form.setOptions({"Start from today", "Select Start Date", "Show all Clashes"});
    EXPECT_EQ(form.RadioGroupSelection->findChildren<QRadioButton *>().size(), 3);
    // No option is chosen beforehand, so OK stays disabled until the user has picked one.
    EXPECT_EQ(form.selected(), -1);
    EXPECT_FALSE(form.btnOK->isEnabled());
    form.setSelected(1);
    EXPECT_TRUE(form.btnOK->isEnabled());
    EXPECT_EQ(form.selectedText(), "Select Start Date");
    // -1 takes the choice away again. This is a case of its own, because exclusive radio buttons
    // in Qt do not let the checked one be unchecked directly.
    form.setSelected(-1);
    EXPECT_EQ(form.selected(), -1);
    EXPECT_FALSE(form.btnOK->isEnabled());

    form.setOptions({});
    // The old buttons must be gone as soon as setOptions returns. No events are processed in
    // between, so deleting them later would still leave three here.
    EXPECT_TRUE(form.RadioGroupSelection->findChildren<QRadioButton *>().isEmpty());
}

TEST(SelectFromGroupForm, HelpOpensTheHelpCentre)
{
    int opened = 0;
    HelpHook previous = setHelpHook([&opened] { ++opened; });
    TSelectFromGroupForm form;
    form.btnHelp->click();
    // The hook refers to the local counter, so it has to be taken out before the test ends.
    setHelpHook(std::move(previous));
    EXPECT_EQ(opened, 1);
}

} // namespace

namespace {

// The list opens on the chosen option, and the arrow keys move the choice.
TEST(SelectFromGroupForm, TheArrowKeysMoveTheChoice)
{
    TSelectFromGroupForm form;
    form.setOptions({"09/05/2026", "02/05/2026", "25/04/2026"});
    form.setSelected(1);
    form.show();
    // Keyboard focus is given only in an active window, and only once the events are processed.
    // Without both, focusWidget could not be relied on below.
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    ASSERT_NE(form.focusWidget(), nullptr);
    EXPECT_EQ(qobject_cast<QRadioButton *>(form.focusWidget())->text(), "02/05/2026");
    // The focus moves with the choice, so the focused widget is fetched anew for each key. From
    // option 1, Down goes to 2, and two Ups go to 0.
    QTest::keyClick(form.focusWidget(), Qt::Key_Down);
    EXPECT_EQ(form.selected(), 2);
    QTest::keyClick(form.focusWidget(), Qt::Key_Up);
    QTest::keyClick(form.focusWidget(), Qt::Key_Up);
    EXPECT_EQ(form.selected(), 0);
}

} // namespace

// A short message under a long title: the box is as wide as the title needs,
// so the title bar shows it whole.
TEST(QtDialogsTitle, ABoxIsWideEnoughForItsWholeTitle)
{
    const QString title = QStringLiteral("Pennantry - Northern Districts Basketball Association");
    QMessageBox box(QMessageBox::Information, title, QStringLiteral("Saved."), QMessageBox::Ok);
    fitTitle(box);
    QFont bold = box.font();
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(title);
    // The 100 pixels beyond the text leave room for what else the title bar holds.
    EXPECT_GE(box.sizeHint().width(), titleWidth + 100);

    TSelectFromGroupForm choose;
    choose.setWindowTitle(title);
    // An ordinary dialog gets the room as a minimum width, whereas the message box above is judged
    // by its size hint.
    fitTitle(choose);
    EXPECT_GE(choose.minimumWidth(), titleWidth + 100);
}

// The desktop shows the program's name after a window's own title unless the
// title ends with it: an input box ("New Pennantry Location", and the Data
// Manager's "New Pennantry Vantory Location", which holds the name but does not
// end with it) is as wide as both together; a title ending with the name is
// shown as it is.
TEST(QtDialogsTitle, TheProgramsNameAfterTheTitleFitsToo)
{
    const QString before = QGuiApplication::applicationDisplayName();
    // The display name belongs to the whole application and would change the title width of later
    // windows, so it is restored at the end.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Pennantry Vantory"));
    const struct
    {
        QString title, shown;
    } cases[] = {
        {QStringLiteral("New Pennantry Location"), QStringLiteral("New Pennantry Location \u2014 Pennantry Vantory")},
        {QStringLiteral("New Pennantry Vantory Location"),
         QStringLiteral("New Pennantry Vantory Location \u2014 Pennantry Vantory")},
        {QStringLiteral("About Pennantry Vantory"), QStringLiteral("About Pennantry Vantory")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // As the Data Manager asks for the name of a new location.
        QInputDialog input;
        input.setWindowTitle(c.title);
        input.setLabelText(QStringLiteral("Enter location name for your organisation's data"));
        input.setTextValue(QStringLiteral("My Organisation"));
        fitTitle(input);
        QFont bold = input.font();
        bold.setBold(true);
        // Shown: the input box lays itself out and keeps to its layout's size.
        input.show();
        QApplication::processEvents();
        EXPECT_GE(input.width(), QFontMetrics(bold).horizontalAdvance(c.shown) + 100);
        EXPECT_GE(input.minimumWidth(), QFontMetrics(bold).horizontalAdvance(c.shown) + 100);
        input.hide();
        // The limit from above: the width asked for may exceed the shown text by one more
        // separator and 200 pixels at most, so that fitting does not make boxes needlessly wide.
        EXPECT_LT(titleWidth(&input), QFontMetrics(bold).horizontalAdvance(c.shown + QStringLiteral(" \u2014 ")) + 200);
    }
    QGuiApplication::setApplicationDisplayName(before);
}

namespace {

// A message of a hundred lines ("The following columns have been unhidden:"
// and the columns) or with a word wider than the screen gets the long box:
// its first line above a scrolling list, the whole box and its buttons on
// the screen, which the standard box (as tall as its text) is not. A
// message that fits keeps the standard box.
TEST(QtDialogsLongMessage, ALongMessageFitsTheScreenWithItsButtons)
{
    QStringList columns;
    for (int i = 1; i <= 100; ++i)
        columns << QStringLiteral("Custom Lookup Field %1").arg(i);
    const QString hundred = QStringLiteral("The following columns have been unhidden:\n") + columns.join(QLatin1Char('\n'));
    // A single word of 401 characters with no space to wrap at, so the message is too wide
    // although it is only one line.
    const QString path = QStringLiteral("/") + QString(400, QLatin1Char('x'));
    const QRect laptop(0, 0, 1366, 768 - 30);
    const QFont font = QApplication::font();
    struct Case {
        QString text;
        QRect room;
        bool longBox;
    };
    // The room counts as much as the text: the same twelve lines fit a height of 738 but not one
    // of 200.
    const Case cases[] = {
        {hundred, laptop, true},
        {QStringLiteral("Could not open ") + path, laptop, true},
        {QStringLiteral("Saved."), laptop, false},
        {columns.mid(0, 12).join(QLatin1Char('\n')), laptop, false},
        {columns.mid(0, 12).join(QLatin1Char('\n')), QRect(0, 0, 800, 200), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isLongMessage(c.text, font, c.room), c.longBox) << c.text.left(60).toStdString();

    Question q;
    q.kind = Question::Kind::Message;
    q.title = QStringLiteral("Members Administration");
    q.text = hundred;
    q.icon = Icon::Information;
    q.buttons = Button::Ok;
    LongMessageBox box(q);
    // The text is split at its first line break. The first line becomes the label, and the list
    // holds the rest without that break.
    EXPECT_EQ(box.leadIn()->text(), QStringLiteral("The following columns have been unhidden:"));
    EXPECT_EQ(box.list()->toPlainText(), columns.join(QLatin1Char('\n')));
    EXPECT_TRUE(box.list()->isReadOnly());
    box.show();
    QTest::qWait(50);
    // Measured against the screen the test runs on, not the laptop rectangle used above.
    const QRect room = box.screen()->availableGeometry();
    EXPECT_LE(box.height() + 40, room.height()) << "room for the title bar";
    EXPECT_LE(box.width(), room.width());
    QPushButton *ok = box.buttons()->button(QDialogButtonBox::Ok);
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isVisible());
    // The button's corner is mapped into the box's coordinates, so this fails if any part of OK is
    // cut off at an edge.
    EXPECT_TRUE(box.rect().contains(QRect(ok->mapTo(&box, QPoint(0, 0)), ok->size())));
    EXPECT_GT(box.list()->verticalScrollBar()->maximum(), 0) << "the list scrolls";
    ok->click();
    // The result is the button's own Qt value and not QDialog::Accepted, which lets the caller
    // tell which button was clicked.
    EXPECT_EQ(box.result(), int(QDialogButtonBox::Ok));

    // Yes/No keeps its buttons and default.
    q.buttons = Button::Yes | Button::No;
    q.defaultButton = Button::No;
    q.text = QStringLiteral("Delete these?\n") + columns.join(QLatin1Char('\n'));
    LongMessageBox ask(q);
    ASSERT_NE(ask.buttons()->button(QDialogButtonBox::No), nullptr);
    // Being the default, No is what the Enter key presses, so a stray Enter does not confirm the
    // deletion.
    EXPECT_TRUE(ask.buttons()->button(QDialogButtonBox::No)->isDefault());
    ASSERT_NE(ask.buttons()->button(QDialogButtonBox::Yes), nullptr);
}

} // namespace
