#include "../platform_settings/ScratchSettings.h"

#include "platform/settings/SettingsStore.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormPosition.h"
#include "platform/dialogs/Hooks.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ui/WizardBase.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace pennant;
using namespace pennant::ui;

namespace {

// Three pages: a name (required), options, and a last page shown only when
// the options ask for it... and a summary that is always the last.
class SeasonWizard : public WizardBase
{
public:
    SeasonWizard()
    {
        setObjectName("WizardSeason");
        setWindowTitle("Season Wizard");
        name = new QLineEdit;
        rounds = new QCheckBox("Set round dates");
        addPage({"Season Name", name, {},
                 [this] { return name->text().trimmed().isEmpty() ? QString("You must enter a season name.") : QString(); },
                 "Type the name the season is known by."});
        addPage({"Round Dates", new QLabel("dates"), [this] { return rounds->isChecked(); }});
        summary = new QWidget;
        rounds->setParent(summary);
        addPage({"Summary", summary, {}, {}, "Check and press Finish."});
        setControlHelp(rounds, "Round Dates\n\nTick to give every round a date.");
    }
    QLineEdit *name;
    QCheckBox *rounds;
    QWidget *summary;
    int finished = 0;
    bool allowFinish = true;

protected:
    bool finishWizard() override
    {
        ++finished;
        return allowFinish;
    }
};

struct ButtonState
{
    bool back, next, finish;
};

void expectButtons(const SeasonWizard &w, ButtonState s)
{
    EXPECT_EQ(w.btnBack->isEnabled(), s.back);
    EXPECT_EQ(w.btnNext->isEnabled(), s.next);
    EXPECT_EQ(w.btnFinish->isEnabled(), s.finish);
}

TEST(WizardBase, NextIsRefusedUntilThePageIsCompleteAndPagesFollowTheirRules)
{
    test::ScratchSettings settings;
    ScriptedDialogs d;
    ScopedDialogs use(d);
    SeasonWizard w;
    w.show();
    EXPECT_EQ(w.currentPage(), 0);
    EXPECT_EQ(w.lblTitle->text(), "Season Name");
    EXPECT_EQ(w.lblHelp->text(), "Type the name the season is known by.");
    expectButtons(w, {false, true, false});

    // Refused: the check's text is shown and the page stays.
    EXPECT_FALSE(w.next());
    ASSERT_EQ(d.asked().size(), 1);
    EXPECT_EQ(d.asked().at(0).text, "You must enter a season name.");
    EXPECT_EQ(d.asked().at(0).icon, Icon::Error);
    EXPECT_EQ(w.currentPage(), 0);

    // The round-date page is passed over while its box is clear.
    w.name->setText("Winter 2010");
    w.btnNext->click();
    EXPECT_EQ(w.currentPage(), 2);
    EXPECT_EQ(w.lblTitle->text(), "Summary");
    expectButtons(w, {true, false, true});

    // Back needs no check and passes over the same page.
    w.name->clear();
    w.btnBack->click();
    EXPECT_EQ(w.currentPage(), 0);
    w.name->setText("Winter 2010");
    w.rounds->setChecked(true);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&w, &enter);  // Enter is Next
    EXPECT_EQ(w.currentPage(), 1);
    EXPECT_EQ(w.lblTitle->text(), "Round Dates");
    expectButtons(w, {true, true, false});
    w.btnNext->click();
    EXPECT_EQ(w.currentPage(), 2);

    // The help panel shows the help of the control under the mouse.
    QEvent enterControl(QEvent::Enter);
    QApplication::sendEvent(w.rounds, &enterControl);
    EXPECT_EQ(w.lblHelp->text(), "Round Dates\n\nTick to give every round a date.");

    // Finish: refused by the wizard's own work, then accepted.
    w.allowFinish = false;
    EXPECT_FALSE(w.finish());
    EXPECT_TRUE(w.isVisible());
    w.allowFinish = true;
    QApplication::sendEvent(&w, &enter);  // Enter on the last page is Finish
    EXPECT_EQ(w.finished, 2);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(d.asked().size(), 1);
}

// A page without help of its own opens with help all the same: of the
// control with the focus there, else of its first control with help; moving
// the focus to a control shows its help.
TEST(WizardBase, APageWithoutHelpOpensWithItsControlsHelp)
{
    test::ScratchSettings settings;
    ScriptedDialogs d;
    ScopedDialogs use(d);
    WizardBase w;
    auto *first = new QWidget;
    auto *club = new QLineEdit(first);
    auto *team = new QLineEdit(first);
    new QVBoxLayout(first);
    first->layout()->addWidget(club);
    first->layout()->addWidget(team);
    auto *second = new QWidget;
    auto *venue = new QLineEdit(second);
    auto *plain = new QLabel("no help here");
    w.addPage({"Club", first});
    w.addPage({"Venue", second});
    w.addPage({"Last", plain});
    w.setControlHelp(club, "Club\n\nThe team's club.");
    w.setControlHelp(team, "Team\n\nThe team's name.");
    w.setControlHelp(venue, "Venue\n\nWhere the team plays.");
    w.show();
    EXPECT_EQ(w.lblHelp->text(), "Club\n\nThe team's club.");
    team->setFocus();
    w.goToPage(0);
    EXPECT_EQ(w.lblHelp->text(), "Team\n\nThe team's name.") << "the focused control's help";
    w.goToPage(1);
    EXPECT_EQ(w.lblHelp->text(), "Venue\n\nWhere the team plays.");
    // A page with no control with help: nothing to show.
    w.goToPage(2);
    EXPECT_EQ(w.lblHelp->text(), "");
    // The focus moving to a control shows its help.
    w.goToPage(0);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(club, &focusIn);
    EXPECT_EQ(w.lblHelp->text(), "Club\n\nThe team's club.");
    w.hide();
}

TEST(WizardBase, CancelAsksTheCancelQuestionAndNoKeepsTheWizardOpen)
{
    test::ScratchSettings settings;
    ScriptedDialogs d;
    ScopedDialogs use(d);
    SeasonWizard w;
    w.setCancelQuestion("Any details you have changed will be lost, continue?");
    w.show();
    d.answer(Button::No, "will be lost");
    w.btnCancel->click();
    EXPECT_TRUE(w.isVisible());
    d.answer(Button::Yes, "will be lost");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&w, &escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    EXPECT_EQ(w.finished, 0);
    EXPECT_EQ(d.pending(), 0);
}

TEST(WizardBase, ChecksThePageOnBackWhenAsked)
{
    test::ScratchSettings settings;
    ScriptedDialogs d;
    ScopedDialogs use(d);
    WizardBase w;
    auto *text = new QLineEdit;
    w.addPage({"One", nullptr});
    w.addPage({"Two", text, {}, [text] { return text->text().isEmpty() ? QString("Type something.") : QString(); }});
    w.setChecksOnBack(true);
    w.show();
    ASSERT_TRUE(w.next());
    EXPECT_FALSE(w.back());
    ASSERT_EQ(d.asked().size(), 1);
    EXPECT_EQ(d.asked().at(0).text, "Type something.");
    text->setText("something");
    EXPECT_TRUE(w.back());
    EXPECT_EQ(w.currentPage(), 0);
}

// A wizard whose first page builds its fields when it is first shown: a
// column of long rows, wider and taller than the screen leaves room for.
class BuiltOnShowWizard : public WizardBase
{
public:
    BuiltOnShowWizard()
    {
        setObjectName("WizardBuiltOnShow");
        setWindowTitle("Built On Show");
        page = new QWidget;
        addPage({"Details", page});
        addPage({"Summary", new QLabel("summary")});
    }
    QWidget *page;

protected:
    void pageShown(int index) override
    {
        if (index != 0 || page->layout())
            return;
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        auto *column = new QVBoxLayout(page);
        const int rows = screen.height() / 20 + 10;
        for (int i = 0; i < rows; ++i)
            column->addWidget(new QLineEdit(QString("Row %1 ").arg(i) + QString(screen.width() / 12, QLatin1Char('w'))));
    }
};

TEST(WizardBase, APageBuiltOnFirstShowIsMeasuredBeforeTheWizardTakesItsPlace)
{
    test::ScratchSettings settings;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(screen.left() + 20, screen.top() + 20, screen.width() - 40, screen.height() - 40);
    owner.show();
    BuiltOnShowWizard w;
    w.setParent(&owner, w.windowFlags());
    w.show();
    const QSize placed = w.size();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // Nothing grows once the window is up: a window resized while the window
    // manager frames it can land with its title bar above the screen.
    EXPECT_EQ(w.size(), placed);
    EXPECT_TRUE(fitsScreen(&w));
    EXPECT_TRUE(screen.contains(w.frameGeometry().topLeft()));
    EXPECT_LE(w.frameGeometry().bottom(), screen.bottom());
    EXPECT_TRUE(w.page->isVisible());
}

// --- Form

struct HookCounts
{
    HookCounts()
    {
        setFormSetupHook([this](QWidget *f) {
            ++setups;
            f->setWindowTitle(f->windowTitle() + " (set up)");
        });
        setHelpHook([this] { ++helps; });
    }
    ~HookCounts()
    {
        setFormSetupHook({});
        setHelpHook({});
    }
    int setups = 0;
    int helps = 0;
};

TEST(Form, IsSetUpOnceAndKeepsItsPositionUnderItsName)
{
    test::ScratchSettings settings;
    HookCounts hooks;
    {
        Form f;
        f.setObjectName("TeamsForm");
        f.setWindowTitle("Teams");
        f.show();
        EXPECT_TRUE(f.isSetUp());
        f.hide();
        f.show();
        EXPECT_EQ(hooks.setups, 1);
        EXPECT_EQ(f.windowTitle(), "Teams (set up)");
        f.move(140, 110);
        f.resize(420, 300);
        f.reject();
        EXPECT_EQ(ReadSetting("TeamsForm\\Width", -1, "I", false, ProductKey).toInt(), 420);
    }
    Form again;
    again.setObjectName("TeamsForm");
    again.show();
    EXPECT_EQ(again.size(), QSize(420, 300));
    EXPECT_EQ(ReadSetting("TeamsForm\\Left", -1, "I", false, ProductKey).toInt(), again.pos().x());
}

TEST(Form, F1AndTheHelpCommandOpenTheHelpCentre)
{
    test::ScratchSettings settings;
    HookCounts hooks;
    Form f;
    f.show();
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(&f, &f1);
    f.helpRequested();
    EXPECT_EQ(hooks.helps, 2);

    FormWidget w;
    w.setObjectName("LaddersForm");
    w.show();
    QApplication::sendEvent(&w, &f1);
    EXPECT_EQ(hooks.helps, 3);
    EXPECT_EQ(hooks.setups, 2);
    w.close();
    EXPECT_GT(ReadSetting("LaddersForm\\Width", -1, "I", false, ProductKey).toInt(), 0);
}

} // namespace
