/*
 * Checks that windows come back where and as large as they were left, through the settings kept
 * under each window's name. SaveFormPosition writes Left, Top, Width, Height and Maximised;
 * RestoreFormPosition and ApplySavedFormSize read them back and fall back on centring or a default
 * size when nothing usable is stored. The first tests call these functions directly on plain
 * widgets, while later ones show ui::Form and ui::FormWidget windows and look at where they end
 * up. Tests that touch settings create a ScratchSettings first, and the switch for remembering
 * sizes is put back to true after use.
 */
#include "../platform_sys/QtPrint.h"
#include "../platform_settings/ScratchSettings.h"

#include "platform/settings/SettingsStore.h"
#include "platform/ui/Form.h"
#include "platform/ui/FormPosition.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace pennant;
using pennant::test::ScratchSettings;

namespace {

// The object name matters as much as the geometry, since it picks the settings section. The widget
// is returned unshown, so a test decides whether it is shown at all.
std::unique_ptr<QWidget> makeForm(const QString &name, QRect geometry)
{
    auto w = std::make_unique<QWidget>();
    w->setObjectName(name);
    w->setGeometry(geometry);
    return w;
}

// Reads a whole number, with -99999 for "nothing stored". Zero or -1 would not do, as both are
// possible window coordinates.
int stored(const QString &name) { return ReadSetting(name, -99999, "I", false, ProductKey).toInt(); }

TEST(FormPosition, SavedPositionComesBackOnTheNextOpening)
{
    ScratchSettings s;
    auto form = makeForm("TeamsForm", QRect(120, 90, 640, 480));
    form->show();
    // Taken after show(), because the window system may put the window elsewhere than asked; what
    // counts is the place it had when saved.
    const QPoint pos = form->pos();
    const QSize size = form->size();
    SaveFormPosition(form.get());
    form.reset();

    // Starts from another place and size, so the match below can only come from the settings.
    auto again = makeForm("TeamsForm", QRect(0, 0, 200, 100));
    RestoreFormPosition(again.get());
    EXPECT_EQ(again->pos(), pos);
    EXPECT_EQ(again->size(), size);
}

// Compares the file byte for byte, so the section name, the order of the keys and the line ends
// are all fixed by this test. Adding or reordering a saved value changes the expected text.
TEST(FormPosition, InstallationTypeFourWritesTheFormsOwnSectionInTheUserFile)
{
    ScratchSettings s;
    // Has to precede the save, as the installation type decides which file receives it.
    settings::setInstallationType(4);
    auto form = makeForm("TeamsForm", QRect(10, 20, 300, 200));
    SaveFormPosition(form.get());
    const QByteArray text = ScratchSettings::read(s.path("program/PYCUser.ini"));
    EXPECT_EQ(text, "[Software\\Kestrelby\\Pennantry\\TeamsForm\\]\nWidth=300\nHeight=200\nLeft=10\nTop=20\n"
                    "Maximised=0\n");
}

// The bounds of a minimised window say nothing about where it should open, so the save has to be
// skipped altogether.
TEST(FormPosition, AMinimisedFormSavesNothing)
{
    ScratchSettings s;
    auto form = makeForm("ClubsForm", QRect(10, 20, 300, 200));
    form->showMinimized();
    // Makes sure the platform really minimised the window; without that the check below would test
    // an ordinary save.
    ASSERT_TRUE(form->isMinimized());
    SaveFormPosition(form.get());
    EXPECT_EQ(stored("ClubsForm\\Width"), -99999);
}

TEST(FormPosition, AMaximisedFormSavesItsBoundsAndComesBackMaximisedOnly)
{
    ScratchSettings s;
    auto form = makeForm("VenuesForm", QRect(10, 20, 300, 200));
    form->showMaximized();
    ASSERT_TRUE(form->isMaximized());
    SaveFormPosition(form.get());
    // The size kept is that of the maximised window, not the 300 by 200 it had before.
    EXPECT_EQ(stored("VenuesForm\\Width"), form->width());
    EXPECT_EQ(stored("VenuesForm\\Height"), form->height());
    EXPECT_TRUE(ReadSetting("VenuesForm\\Maximised", false, "B", false, ProductKey).toBool());
    form.reset();

    auto again = makeForm("VenuesForm", QRect(5, 6, 70, 80));
    ApplySavedFormSize(again.get());
    // Only the state is looked at; the window is not shown here.
    EXPECT_TRUE(again->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(again->size(), QSize(70, 80)); // the stored bounds were not applied
}

// Position and size are judged apart: an unusable position is dropped in favour of the owner's
// centre, but the stored size is applied in either case.
TEST(FormPosition, ACornerOrOffScreenPositionOpensTheFormCentredOnItsOwner)
{
    ScratchSettings s;
    QWidget owner;
    owner.setGeometry(100, 80, 600, 400);
    // The off-screen places are reckoned from the real screen, so the cases hold at any
    // resolution.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *what;
        QPoint saved;
        bool kept;
    };
    // What decides is whether the title bar can be reached. In the last case the left edge is 120
    // short of the screen's last column, so 121 of the form's 200 pixels stay visible and the
    // place is kept. With a top of -300 and a height of 100 nothing can be seen, so it is not.
    const Case cases[] = {
        {"the corner", {0, 0}, false},
        {"left of every screen", {-1200, -5}, false},
        {"right of and below every screen", {screen.right() + 500, screen.bottom() + 400}, false},
        {"title bar above the screen", {150, -300}, false},
        {"a place on the screen", {120, 90}, true},
        {"partly off the right edge, title bar reachable", {screen.right() - 120, 40}, true},
    };
    for (const Case &c : cases) {
        WriteSetting("LaddersForm\\Left", c.saved.x(), "I", false, ProductKey);
        WriteSetting("LaddersForm\\Top", c.saved.y(), "I", false, ProductKey);
        WriteSetting("LaddersForm\\Width", 200, "I", false, ProductKey);
        WriteSetting("LaddersForm\\Height", 100, "I", false, ProductKey);
        // A new dialog in each round, so no place carries over from the case before.
        QDialog form(&owner);
        form.setObjectName("LaddersForm");
        RestoreFormPosition(&form);
        EXPECT_EQ(form.size(), QSize(200, 100)) << c.what;
        // Otherwise the form is centred by half its size: the owner covers 100 to 699 across and
        // 80 to 479 down, its centre is (399, 279), and taking off (100, 50) puts the form at
        // (299, 229).
        if (c.kept)
            EXPECT_EQ(form.pos(), c.saved) << c.what;
        else
            EXPECT_EQ(form.pos(), owner.frameGeometry().center() - QPoint(100, 50)) << c.what;
    }
}

// With no settings, the position the form already has is judged by the same rule: (130, 110)
// stands, while (0, 0) counts as no place chosen.
TEST(FormPosition, NothingStoredKeepsAUsablePlaceAndCentresAFormInTheCorner)
{
    ScratchSettings s;
    auto placed = makeForm("LaddersForm", QRect(130, 110, 300, 200));
    RestoreFormPosition(placed.get());
    EXPECT_EQ(placed->pos(), QPoint(130, 110));
    EXPECT_EQ(placed->size(), QSize(300, 200));

    // Without an owner the form is centred on the screen.
    auto corner = makeForm("LaddersForm", QRect(0, 0, 300, 200));
    RestoreFormPosition(corner.get());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Half of the form's 300 by 200 is taken off the screen's centre.
    EXPECT_EQ(corner->pos(), screen.center() - QPoint(150, 100));
}

TEST(FormPosition, SavedSizeIsAppliedOnlyToSizeableFormsWhenRemembered)
{
    ScratchSettings s;
    // Just the width is stored, as it alone is compared below.
    WriteSetting("FixedForm\\Width", 900, "I", false, ProductKey);
    WriteSetting("SizeableForm\\Width", 900, "I", false, ProductKey);

    QDialog fixed;
    fixed.setObjectName("FixedForm");
    auto *layout = new QVBoxLayout(&fixed);
    layout->addWidget(new QWidget(&fixed));
    // This layout constraint is what marks the dialog as one that cannot be resized; a stored
    // width of 900 must then be ignored.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    const int fixedWidth = fixed.width();
    ApplySavedFormSize(&fixed);
    EXPECT_EQ(fixed.width(), fixedWidth);

    auto sizeable = makeForm("SizeableForm", QRect(0, 0, 300, 200));
    // The same window and the same stored width are tried with the switch off and then on, so the
    // switch alone makes the difference between 300 and 900. The test leaves it on.
    ui::setRememberFormSizes(false);
    ApplySavedFormSize(sizeable.get());
    EXPECT_EQ(sizeable->width(), 300);
    ui::setRememberFormSizes(true);
    ApplySavedFormSize(sizeable.get());
    EXPECT_EQ(sizeable->width(), 900);
}

// The name is the key of the stored settings, so unnamed windows of one class share a section; a
// window that should keep its own place needs an object name.
TEST(FormPosition, AFormWithoutANameIsKnownByItsClass)
{
    QDialog dialog;
    EXPECT_EQ(ui::formSettingsName(&dialog), "QDialog");
    dialog.setObjectName("PickCompForm");
    EXPECT_EQ(ui::formSettingsName(&dialog), "PickCompForm");
}

TEST(FormPosition, AStoreThatCannotBeWrittenIsReported)
{
    ScratchSettings s;
    // A plain file now stands where a folder is needed, so the user folder below it cannot be
    // created.
    ScratchSettings::write(s.path("blocker"), "x");
    settings::setUserFolder(s.path("blocker/user"));
    auto form = makeForm("TeamsForm", QRect(10, 20, 300, 200));
    // Saving a position happens as a side matter for the user, so a failure must not throw; it
    // shows up as one report, although a save consists of several values.
    EXPECT_NO_THROW(SaveFormPosition(form.get()));
    ASSERT_EQ(s.reported.size(), 1);
    EXPECT_TRUE(s.reported.first().contains("cannot be written"));
}

// Goes through the sources of a size in turn: what the contents want, the size of a new window, a
// size set by the maker and a stored size. The first three are limited to the room on the screen.
TEST(FormPosition, NothingStoredOpensAtWhatTheContentsWantOrTheDesignSizeWithinTheScreen)
{
    ScratchSettings s;
    // A window whose contents need Wanted, never resized by its maker.
    const auto window = [](const QString &name, QSize wanted) {
        auto form = std::make_unique<QDialog>();
        form->setObjectName(name);
        auto *layout = new QVBoxLayout(form.get());
        auto *contents = new QWidget(form.get());
        contents->setMinimumSize(wanted);
        layout->addWidget(contents);
        return form;
    };
    QDialog probe;
    const QSize room = ui::roomOnScreen(&probe);
    // The sizes used below, such as the designed height of 300, need at least this much room to
    // fit.
    ASSERT_GT(room.width(), 300);
    ASSERT_GT(room.height(), 300);

    // More than the 640x480 a new window starts with, less than the room: all of it.
    const QSize large(std::min(room.width() - 40, 700), std::min(room.height() - 40, 520));
    auto big = window("BigForm", large);
    const QSize hint = big->sizeHint();
    ASSERT_GE(hint.width(), large.width());
    RestoreFormPosition(big.get());
    // The layout's margins add to the contents, so the hint may exceed the room in one direction;
    // boundedTo() limits width and height separately.
    EXPECT_EQ(big->size(), hint.boundedTo(room));
    EXPECT_GE(big->width(), large.width());
    EXPECT_GE(big->height(), large.height());

    // Small contents: the size a new window starts with.
    auto small = window("SmallForm", QSize(200, 120));
    const QSize start = small->size();
    // Keeps the two possible answers apart: if the starting size were no larger than the hint, the
    // check below could not tell which was used.
    ASSERT_GT(start.width(), small->sizeHint().width());
    RestoreFormPosition(small.get());
    EXPECT_EQ(small->size(), start.boundedTo(room));

    // Contents larger than the screen: the room.
    auto huge = window("HugeForm", room * 2);
    RestoreFormPosition(huge.get());
    EXPECT_EQ(huge->size(), room);

    // A size its maker gave it stands, within the room.
    auto designed = window("DesignedForm", QSize(100, 100));
    designed->resize(420, 300);
    RestoreFormPosition(designed.get());
    EXPECT_EQ(designed->size(), QSize(420, 300));
    auto designedTooLarge = window("DesignedForm", QSize(100, 100));
    designedTooLarge->resize(room.width() + 300, room.height() + 300);
    RestoreFormPosition(designedTooLarge.get());
    EXPECT_EQ(designedTooLarge->size(), room);

    // A size kept for the window wins over all of these.
    WriteSetting("BigForm\\Width", 333, "I", false, ProductKey);
    WriteSetting("BigForm\\Height", 222, "I", false, ProductKey);
    auto kept = window("BigForm", QSize(100, 100));
    RestoreFormPosition(kept.get());
    EXPECT_EQ(kept->size(), QSize(333, 222));
}

} // namespace

namespace {

// A window with a few editors and buttons, as the record windows are.
class RecordLikeForm : public ui::Form
{
public:
    // The name set here must match the section that AShownFormWithASavedPlaceOpensThere writes,
    // and it is set in the constructor so that it is known before the window is shown. The fixed
    // flag gives the layout constraint that rules out resizing.
    RecordLikeForm(QWidget *owner, bool fixed) : Form(owner)
    {
        setObjectName(QStringLiteral("SponsorForm"));
        auto *layout = new QVBoxLayout(this);
        auto *field = new QWidget(this);
        field->setMinimumSize(260, 90);
        layout->addWidget(field);
        if (fixed)
            layout->setSizeConstraint(QLayout::SetFixedSize);
    }
};

// A window of its own that is not a dialog.
class ToolLikeWindow : public ui::FormWidget
{
public:
    // Qt::Window makes this a window of its own despite having a parent; without the flag it would
    // be drawn inside the owner.
    explicit ToolLikeWindow(QWidget *owner) : FormWidget(owner, Qt::Window)
    {
        setObjectName(QStringLiteral("SyncForm"));
        auto *layout = new QVBoxLayout(this);
        auto *field = new QWidget(this);
        field->setMinimumSize(300, 120);
        layout->addWidget(field);
    }
};

} // namespace

// Tries sizeable and fixed windows with the switch on and off, since a window whose size is not
// restored still needs a place.
TEST(FormPosition, AShownFormWithoutASavedPlaceOpensCentredOnItsOwner)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(screen.left() + 40, screen.top() + 30, 900, 600);
    // Shown and given its events first, so that its frame is known: the centres compared below
    // include the window frames.
    owner.show();
    QApplication::processEvents();
    struct Case {
        const char *what;
        bool remember, fixed;
    };
    const Case cases[] = {
        {"sizeable, sizes remembered", true, false},
        {"sizeable, sizes not remembered", false, false},
        {"fixed size, sizes remembered", true, true},
        {"fixed size, sizes not remembered", false, true},
    };
    for (const Case &c : cases) {
        // Settings of its own for each round, so that nothing kept by one window can place the
        // next.
        ScratchSettings s;
        ui::setRememberFormSizes(c.remember);
        RecordLikeForm form(&owner, c.fixed);
        form.show();
        QApplication::processEvents();
        const QPoint off = form.frameGeometry().center() - owner.frameGeometry().center();
        // Two pixels are allowed, as halving odd sizes can put the centre one pixel out in each
        // direction.
        EXPECT_LE(off.manhattanLength(), 2) << c.what << ": at " << form.x() << "," << form.y();
        EXPECT_TRUE(screen.contains(form.frameGeometry())) << c.what;
        form.close();
    }
    // A window that is not a dialog gets no placing from the toolkit.
    for (const bool remember : {true, false}) {
        ScratchSettings s;
        ui::setRememberFormSizes(remember);
        ToolLikeWindow window(&owner);
        window.show();
        QApplication::processEvents();
        const QPoint off = window.frameGeometry().center() - owner.frameGeometry().center();
        EXPECT_LE(off.manhattanLength(), 2) << "remember " << remember << ": at " << window.x() << "," << window.y();
        window.close();
    }
    // The loop ends with the switch off, and it outlives this test.
    ui::setRememberFormSizes(true);
}

TEST(FormPosition, AShownFormWithASavedPlaceOpensThere)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget owner;
    owner.setGeometry(screen.left() + 40, screen.top() + 30, 900, 600);
    owner.show();
    QApplication::processEvents();
    ScratchSettings s;
    // Measured from the screen's own corner, which need not be (0, 0), and far from the centre of
    // the owner, so centring cannot pass for a restored place.
    const QPoint saved = screen.topLeft() + QPoint(70, 60);
    WriteSetting("SponsorForm\\Left", saved.x(), "I", false, ProductKey);
    WriteSetting("SponsorForm\\Top", saved.y(), "I", false, ProductKey);
    WriteSetting("SponsorForm\\Width", 320, "I", false, ProductKey);
    WriteSetting("SponsorForm\\Height", 180, "I", false, ProductKey);
    RecordLikeForm form(&owner, false);
    // Nothing here calls RestoreFormPosition; the form itself has to fetch its place by the time
    // it is shown.
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.pos(), saved);
    EXPECT_EQ(form.size(), QSize(320, 180));
}

namespace {

// A small window is widened to show its title (the program's name after it)
// whole; one that may not grow stays as it is; a wide one is not touched.
TEST(FormPosition, ASmallWindowIsWideEnoughForItsTitle)
{
    const QString program = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Pennantry Vantory"));
    // The display name belongs to the whole application, so it is put back however the test is
    // left.
    const auto restore = qScopeGuard([&] { QGuiApplication::setApplicationDisplayName(program); });
    // The first window is too narrow at 120 and free to grow, the second has width to spare at
    // 600, and the third is held below its title's width by a maximum of 150.
    struct Case {
        int width, maximum;
        bool widened;
    } cases[] = {{120, QWIDGETSIZE_MAX, true}, {600, QWIDGETSIZE_MAX, false}, {100, 150, false}};
    for (const Case &c : cases) {
        ui::Form form;
        form.setWindowTitle(QStringLiteral("User Administration"));
        new QVBoxLayout(&form);
        form.setMaximumWidth(c.maximum);
        form.resize(c.width, 100);
        form.show();
        if (c.widened) {
            EXPECT_GE(form.width(), ui::titleWidth(&form));
            // Qt adds the display name to the title after a dash. The width asked for must exceed
            // that text alone, leaving space for what else the title bar holds.
            EXPECT_GT(ui::titleWidth(&form), QFontMetrics(form.font()).horizontalAdvance(
                                                 QStringLiteral("User Administration \u2014 Pennantry Vantory")));
        } else {
            // No wider than it may be (a maximum below the title's width is kept).
            EXPECT_LE(form.width(), c.maximum) << c.width;
            // The capped window is held to its maximum alone; the one free to grow must keep
            // exactly its 600.
            if (c.maximum == QWIDGETSIZE_MAX) {
                EXPECT_EQ(form.width(), c.width);
            }
        }
        form.hide();
    }
}

} // namespace
