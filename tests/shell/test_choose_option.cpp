/*
 * Checks how ChooseOption turns a list dialog into an option number counted from one, and how a
 * form reports its class name. The dialog tests install a ScriptedDialogs through ScopedDialogs,
 * queue the answers before the call, then inspect the recorded questions. The choice string goes
 * both ways: it carries the question in and the chosen text out.
 */
#include "../platform_sys/QtPrint.h"

#include "platform/dialogs/Hooks.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "shell/forms/AbstractForm.h"
#include "core/ChooseOption.h"

#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::ui;

namespace {

const QStringList StartOptions = {"Start from today", "Select Start Date", "Show all Clashes"};

TEST(ChooseOption, TheDefaultIsPreselectedAndOkReturnsTheChoice)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    // Scripted answers count from zero and ChooseOption from one, so answer 1 comes back as option
    // 2.
    d.answerChoice(1);
    QString choice = "Please select an option";
    EXPECT_EQ(ChooseOption("Select Start Date", choice, StartOptions, 2), 2);
    EXPECT_EQ(choice, "Select Start Date");
    ASSERT_EQ(d.asked().size(), 1);
    const Question &q = d.asked().first();
    EXPECT_EQ(q.kind, Question::Kind::ChooseFromList);
    EXPECT_EQ(q.title, "Select Start Date");
    EXPECT_EQ(q.text, "Please select an option");
    EXPECT_EQ(q.items, StartOptions);
    EXPECT_EQ(q.current, 1);
    EXPECT_TRUE(q.help);
}

TEST(ChooseOption, PreselectionRules)
{
    struct Case {
        int defaultOption;
        int preselected;
    };
    // With three options, default 3 preselects index 2. A default past the end (4 or 5) falls back
    // to the first option, while zero or a negative one preselects nothing.
    const Case cases[] = {{1, 0}, {3, 2}, {5, 0}, {4, 0}, {0, -1}, {-2, -1}};
    for (const Case &c : cases) {
        ScriptedDialogs d;
        ScopedDialogs use(d);
        d.answerCancel();
        QString choice = "Question";
        ChooseOption("Caption", choice, StartOptions, c.defaultOption);
        EXPECT_EQ(d.asked().first().current, c.preselected) << "default " << c.defaultOption;
    }
}

TEST(ChooseOption, CancelReturnsNothingAndEmptiesTheChoice)
{
    ScriptedDialogs d;
    ScopedDialogs use(d);
    d.answerCancel().answerCancel();
    QString choice = "Please select the clearance type";
    EXPECT_EQ(ChooseOption("Clearance Type", choice, QStringList{"Internal", "Inward", "Outward"}, 1), 0);
    EXPECT_EQ(choice, "");

    // With no options there is nothing to preselect, so default 1 gives -1 here instead of index
    // 0.
    choice = "Nothing to pick";
    EXPECT_EQ(ChooseOption("Empty", choice, QString(), 1), 0);
    EXPECT_TRUE(d.asked().at(1).items.isEmpty());
    EXPECT_EQ(d.asked().at(1).current, -1);
}

TEST(ChooseOption, OptionsAsLinesAndThroughTheTerminology)
{
    TerminologyHook previous = setTerminologyHook([](const QString &s) { return QString(s).replace("Club", "Team"); });
    ScriptedDialogs d;
    ScopedDialogs use(d);
    d.answerChoice(2);
    QString choice = "How would you like to add this Club?";
    // The line break after the last option must not produce a fourth, empty one.
    const int chosen = ChooseOption("Player club update", choice,
                                    "Update the existing club\r\nAdd as a New Current Club\r\nAdd as an Historical Club\r\n", 1);
    setTerminologyHook(std::move(previous));
    EXPECT_EQ(chosen, 3);
    EXPECT_EQ(choice, "Add as an Historical Team");
    EXPECT_EQ(d.asked().first().text, "How would you like to add this Team?");
    EXPECT_EQ(d.asked().first().items.size(), 3);
}

// Q_OBJECT gives the class a meta-object with its own name; the moc file included at the end
// defines it, as the class lives in a .cpp.
class TMatchPlayerForm : public TAbstractForm {
    Q_OBJECT
};

TEST(TAbstractForm, ReportsTheClassNameOfTheForm)
{
    TMatchPlayerForm form;
    const TAbstractForm &base = form;
    EXPECT_EQ(base.GetClassNameText(), "TMatchPlayerForm");
    TAbstractForm plain;
    EXPECT_EQ(plain.GetClassNameText(), "TAbstractForm");
}

} // namespace

#include "test_choose_option.moc"
