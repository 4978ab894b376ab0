// The customer's words: order and case of the terminology lines, and the
// set-up of a form's captions through them.

#include "StartupFixture.h"

#include "shell/forms/FormSetup.h"
#include "shell/forms/WaitForm.h"
#include "shell/forms/FormDataSets.h"
#include "core/GlobalState.h"
#include "TestDatabase.h"
#include <platform/db/DataSet.h>
#include <platform/dialogs/Hooks.h>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using namespace pennant;
using namespace pennant::test;

namespace {

TEST(Terminology, OrderAndCase)
{
    const struct {
        QStringList lines;
        QString text;
        QString expected;
    } cases[] = {
        {{"Team=Side", "Side=Squad"}, "Team list", "Squad list"},
        {{"Side=Squad", "Team=Side"}, "Team list", "Side list"},
        {{"Team=Side"}, "team list", "team list"},             // case-sensitive
        {{"Team=Side"}, "Team and Team", "Side and Side"},     // every occurrence
        {{"no equals sign", "=empty from"}, "Team", "Team"},  // malformed lines change nothing
        {{}, "Team", "Team"},
        {{"Club=Association=X"}, "Club", "Association=X"},    // split at the first "="
    };
    for (const auto &c : cases)
        EXPECT_EQ(ApplyTerminology(c.text, c.lines), c.expected) << c.lines.join("|").toStdString();
}

TEST(Terminology, DialogsAndFormsUseTheInstalledList)
{
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    InstallTerminology({"Member=Player"});
    ui::dialogs().message("Member saved");
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked().at(0).text, "Player saved");

    QWidget form;
    form.setObjectName("EditMemberForm");
    form.setWindowTitle("Member");
    auto *label = new QLabel("Member name", &form);
    auto *button = new QPushButton("Add Member", &form);
    SetupForm(&form);
    SetupForm(&form); // a second showing does not apply the words twice
    EXPECT_EQ(form.windowTitle(), "Player");
    EXPECT_EQ(label->text(), "Player name");
    EXPECT_EQ(button->text(), "Add Player");
    EXPECT_EQ(form.palette().color(QPalette::Window), PlatformColour(0x00BBEDF3));

    QWidget main;
    main.setObjectName("PennantryMainForm");
    const QColor before = main.palette().color(QPalette::Window);
    SetupForm(&main);
    EXPECT_EQ(main.palette().color(QPalette::Window), before); // keeps its own colour
    InstallTerminology({});
}

// The dialogs service puts the customer's words on its texts before its
// window is made; that window's set-up must not apply them again (a chain
// such as Team -> Side -> Squad would go one step too far).
TEST(FormSetup, AFormGivenTheCustomersWordsKeepsThem)
{
    InstallTerminology({"Side=Squad", "Team=Side"});
    QWidget form;
    form.setObjectName("SelectFromGroupForm");
    form.setProperty(ui::WordsAppliedProperty, true);
    form.setWindowTitle(ui::applyTerminology("Team"));
    auto *label = new QLabel(ui::applyTerminology("Team list"), &form);
    SetupForm(&form);
    EXPECT_EQ(form.windowTitle(), "Side");
    EXPECT_EQ(label->text(), "Side list");
    EXPECT_EQ(form.palette().color(QPalette::Window), PlatformColour(0x00BBEDF3)); // the rest of the set-up runs

    QWidget plain;
    auto *other = new QLabel("Team list", &plain);
    SetupForm(&plain);
    EXPECT_EQ(other->text(), "Side list");
    InstallTerminology({});
}

// A window set up again (shown after it loaded its data, or after another
// database brought other words) keeps every text its data wrote since: a
// count on a label, a state on a button, a name in a group's title, in its
// title or on a menu item. The designed captions follow the words.
TEST(FormSetup, ASetUpAgainKeepsWhatTheWindowsDataWrote)
{
    InstallTerminology({"Match=Game"});
    QWidget form;
    form.setObjectName("FixtureGridForm");
    form.setWindowTitle("Match Grid");
    auto *count = new QLabel("0 unallocated matches", &form);
    auto *caption = new QLabel("Match date", &form);
    auto *toggle = new QPushButton("Start Match", &form);
    auto *group = new QGroupBox("Match", &form);
    auto *menu = new QMenu("Match", &form);
    QAction *item = menu->addAction("Move Match");
    SetupForm(&form); // before loading
    EXPECT_EQ(caption->text(), "Game date");
    EXPECT_EQ(toggle->text(), "Start Game");

    count->setText("6 unallocated matches");
    toggle->setText("Stop");
    group->setTitle("Northcote Park");
    form.setWindowTitle("Games of 02/05/2026");
    item->setText("Move Team 1 vs Team 2");
    InstallTerminology({"Match=Fixture"});
    for (int showing = 0; showing < 2; ++showing) {
        SetupForm(&form);
        EXPECT_EQ(count->text(), "6 unallocated matches");
        EXPECT_EQ(toggle->text(), "Stop");
        EXPECT_EQ(group->title(), "Northcote Park");
        EXPECT_EQ(form.windowTitle(), "Games of 02/05/2026");
        EXPECT_EQ(item->text(), "Move Team 1 vs Team 2");
        EXPECT_EQ(caption->text(), "Fixture date");
        EXPECT_EQ(menu->title(), "Fixture");
    }
    InstallTerminology({});
}

TEST(WaitForm, HeightFollowsBarAndButtonAndCancelAsksFirst)
{
    EXPECT_EQ(TWaitForm::clientHeight(false, false), 201);
    EXPECT_EQ(TWaitForm::clientHeight(false, true), 222);
    EXPECT_EQ(TWaitForm::clientHeight(true, false), 229);
    EXPECT_EQ(TWaitForm::clientHeight(true, true), 250);

    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs use(dialogs);
    TWaitForm w;
    w.showNow();
    EXPECT_EQ(w.height(), 201);
    w.CancelButtonClick(); // nothing runs that can be cancelled: nothing asked
    EXPECT_TRUE(dialogs.asked().isEmpty());

    w.setRange(10);
    w.setCancellable("Do you wish to stop the archiving process?");
    EXPECT_EQ(w.height(), 250);
    dialogs.answer(ui::Button::No);
    w.CancelButtonClick();
    EXPECT_FALSE(w.cancelled());
    dialogs.answer(ui::Button::Yes);
    w.CancelButtonClick();
    EXPECT_TRUE(w.cancelled());
    EXPECT_EQ(dialogs.asked().size(), 2);

    // An operation stops after the item in hand once the flag is set.
    WaitProgress &progress = w;
    int worked = 0;
    for (int i = 0; i < 10; ++i) {
        progress.processEvents();
        if (progress.cancelled())
            break;
        ++worked;
    }
    EXPECT_EQ(worked, 0);
}

} // namespace

// Hints pass through the words once; combo items keep their choice; F12 on any
// set-up form hands the form to the key handler, which lists its data sets.
TEST(FormSetup, HintsItemsKeysAndLargeFonts)
{
    InstallTerminology({"Member=Player"});
    QWidget form;
    form.setObjectName("EditMemberForm");
    auto *edit = new QLineEdit(&form);
    edit->setToolTip("Member's surname");
    auto *combo = new QComboBox(&form);
    combo->addItems({"Member", "Coach"});
    combo->setCurrentIndex(1);
    auto *label = new QLabel("Name", &form);
    SetupForm(&form);
    SetupForm(&form);
    EXPECT_EQ(edit->toolTip(), "Player's surname");
    EXPECT_EQ(combo->itemText(0), "Player");
    EXPECT_EQ(combo->currentIndex(), 1);

    QWidget *seen = nullptr;
    int calls = 0;
    SetFormKeyHandler([&](QWidget *f, QKeyEvent *key) {
        ++calls;
        seen = f;
        return key->key() == Qt::Key_F12;
    });
    QKeyEvent f12(QEvent::KeyPress, Qt::Key_F12, Qt::NoModifier);
    QApplication::sendEvent(&form, &f12);
    EXPECT_EQ(seen, &form);
    EXPECT_EQ(calls, 1);
    SetFormKeyHandler({});

    // What F12 copies: each attached data set's name and select text.
    EXPECT_EQ(FormSQLText(&form), "");
    test::TestDatabase database;
    db::DataSet clubs(database.connection());
    clubs.setSelectSql("Select * from Clubs");
    AttachFormDataSet(&form, "FIBClubsQuery", clubs);
    EXPECT_EQ(FormSQLText(&form), "FIBClubsQuery\nSelect * from Clubs\n\n");

    // Large fonts: 6 points for ordinary controls, 16 for the splash screen's labels.
    Globals().LargeFonts = true;
    SetupForm(&form);
    EXPECT_EQ(label->font().pointSize(), 6);
    EXPECT_EQ(edit->font().pointSize(), 6);
    QWidget splash;
    splash.setObjectName("SplashScreen");
    auto *splashLabel = new QLabel("Loading", &splash);
    SetupForm(&splash);
    EXPECT_EQ(splashLabel->font().pointSize(), 16);
    Globals().LargeFonts = false;
    InstallTerminology({});
}

// The way back works line by line in list order, on the replacement words.
TEST(Terminology, RevertTerminologyUndoesTheWords)
{
    const QStringList list{"Member=Player", "Club=Team"};
    EXPECT_EQ(RevertTerminology("Player of the Team", list), "Member of the Club");
    EXPECT_EQ(RevertTerminology("player", list), "player"); // case-sensitive
    EXPECT_EQ(RevertTerminology(ApplyTerminology("Club Member list", list), list), "Club Member list");
    EXPECT_EQ(RevertTerminology("Player", QStringList{"broken", "=x", "Member=Player"}), "Member");
}
