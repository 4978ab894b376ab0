// The program's composition as the program builds it (BuildComposition) on a
// real database: every main-menu command, every installable window hook and
// every opening hook is installed or named in the table of what is awaited;
// the connected commands open their windows; every window opened fits a
// 1366x768 screen.

#include "CommandNamed.h"
#include "ScratchSettings.h"
#include "SignedIn.h"
#include "TestDatabase.h"
#include "TestSql.h"

#include "app/Composition.h"
#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "competitions/CompetitionList.h"
#include "competitions/forms/WizardComp.h"
#include "competitions/forms/CommandWindows.h"
#include "organisation/forms/CodesForms.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHooks.h"
#include "core/Terminology.h"
#include "core/UserRights.h"
#include "ladders/StatsModule.h"
#include "maintenance/UserLogin.h"
#include "organisation/forms/ClubsForm.h"
#include "organisation/forms/TeamsForm.h"
#include "competitions/forms/InsertTeamForm.h"
#include "competitions/forms/TeamListForms.h"
#include "fixtures/forms/GroundsForm.h"
#include "mail/forms/WorkstationSetupForm.h"
#include "members/MemberOuterWindows.h"
#include "members/forms/MemberForm.h"
#include "results/forms/PickMatchForm.h"
#include "shell/forms/FormHooks.h"
#include "shell/forms/WizardStartup.h"

#include <platform/capture/ScanSession.h>
#include <platform/capture/WebCamera.h>
#include <platform/db/Query.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/ScriptedDialogs.h>
#include <platform/ui/FormPosition.h>
#include <platform/sys/Desktop.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSet>
#include <QUrl>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextStream>
#include <QPointer>
#include <QElapsedTimer>
#include <QTimer>

#include <limits>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <fstream>
#include <unistd.h>
#include <optional>

using namespace pennant;
using namespace pennant::test;

namespace {

// The windows of this program are looked at on a screen of 1366x768 (the
// offscreen platform's screen, set before the application starts).
const bool screenChosen = [] {
    // This runs while the program's static objects are being set up, before main(). An unset
    // variable or plain "offscreen" goes on to the screen file below. Another value, also one that
    // already reads "offscreen:configfile=...", is left as it is and gives false, so the later
    // check of the exact screen size is skipped.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && platform != "offscreen")
        return false;
    // Every test process of this program writes the file as it starts; it is
    // written aside and renamed into place, so that a process starting at the
    // same moment never reads it half-written (the platform aborts on that).
    const std::string file = (QDir::tempPath() + QStringLiteral("/pennant-screen-1366x768.json")).toStdString();
    // The process id keeps two test processes that start together from writing to the same side
    // file. Both may then rename theirs onto the shared name, which does no harm as the contents
    // are equal.
    const std::string aside = file + "." + std::to_string(::getpid());
    {
        // The block around the stream closes and flushes it before the rename. Renamed while still
        // open, the file could appear under its final name with its text not yet written.
        std::ofstream out(aside);
        out << R"({"screens":[{"name":"Screen","x":0,"y":0,"width":1366,"height":768,)"
               R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})";
    }
    // Both names are in the same folder, so the rename replaces the old file in one step. A
    // process that opens the final name meets the old whole file or the new whole file.
    std::rename(aside.c_str(), file.c_str());
    // Qt reads this variable when the application object is constructed. Setting it any later than
    // that would leave the tests on the platform's default screen.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QByteArray::fromStdString(file));
    return true;
}();

// Root of the source tree, to which the callers add "/src" or "/README.md". When the variable is
// unset the result is empty and those paths start at the file system's root, so the callers check
// that they really read something.
QString sourceDir() { return qEnvironmentVariable("PENNANT_SOURCE_DIR"); }

// The size rule: a window fits when it stands on the screen and its insides are
// no wider than it is: its layout asks for no more width than the window has,
// and no scrolled page in it (shown or on another tab) scrolls sideways.
QString widerInside(QWidget *window)
{
    // Measured as laid out now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The posted layout requests are delivered first, then the layout is activated, so that
    // minimumSize() below speaks of the present contents and not of those before the last change.
    if (window->layout())
        window->layout()->activate();
    // Example: a layout that needs 1400 in a window 1366 wide gives "its layout needs 1400 of
    // 1366". The first thing found too wide is returned, so one call names one cause even when
    // there are several.
    if (QLayout *l = window->layout(); l && l->minimumSize().width() > window->width())
        return QStringLiteral("its layout needs %1 of %2").arg(l->minimumSize().width()).arg(window->width());
    // Every tab of a page control in sight: none behind the bar's arrows.
    for (QTabBar *bar : window->findChildren<QTabBar *>()) {
        // isVisibleTo() asks whether the bar would show if the window did, so a window not yet
        // shown can be measured too. A bar on a hidden page is passed over, and so is one with
        // fewer than two tabs.
        if (!bar->isVisibleTo(window) || bar->count() < 2)
            continue;
        // Tabs on the west or east side run downwards, so for them the length to compare is the
        // height. Comparing widths there would miss tabs cut off at the bottom.
        const QTabBar::Shape shape = bar->shape();
        const bool down = shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast ||
                          shape == QTabBar::TriangularWest || shape == QTabBar::TriangularEast;
        // The length the bar asks for is set against the length it was given. When it was given
        // less, QTabBar puts the remaining tabs behind its scroll arrows, and that counts as not
        // fitting.
        const int need = down ? bar->sizeHint().height() : bar->sizeHint().width();
        const int has = down ? bar->height() : bar->width();
        if (need > has)
            return QStringLiteral("the tabs of %1 need %2 of %3")
                .arg(bar->parentWidget() ? bar->parentWidget()->objectName() : QString())
                .arg(need)
                .arg(has);
    }
    // Unlike the tab bars above, scroll areas are not tested for visibility: findChildren() also
    // returns those on pages behind other tabs, and they have to fit as well.
    for (QScrollArea *area : window->findChildren<QScrollArea *>()) {
        QWidget *inside = area->widget();
        // Passed over are areas with no contents, areas that leave their contents at a size of
        // their own, and areas whose sideways bar is switched off. The minimum width compared
        // below says nothing useful about them.
        if (!inside || !area->widgetResizable() || area->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        // This is the room inside the area as if no scroll bar were showing, so the width of a
        // vertical bar has to be taken off by hand. Example: a room of 600x400, contents needing
        // 590x500 and a bar 16 wide leave 584, and "needs 590 of 584" is reported although 590 is
        // less than 600.
        const QSize room = area->maximumViewportSize();
        int width = room.width();
        // The contents' minimum may come from their layout or from a minimum size set on the
        // widget itself. expandedTo() takes the larger of the two for width and for height
        // separately.
        const QSize need = inside->minimumSizeHint().expandedTo(inside->minimumSize());
        if (need.height() > room.height())
            width -= area->verticalScrollBar()->sizeHint().width();
        if (need.width() > width)
            return QStringLiteral("%1 needs %2 of %3").arg(area->objectName()).arg(need.width()).arg(width);
    }
    // An empty string means that nothing inside is too wide. fitsWithInsides() and the tests
    // depend on this reading, so a new check here must return a non-empty text when it finds
    // something.
    return {};
}
// The answer is a bare yes or no. Callers that want to report the cause call widerInside() again
// and keep its text; that text is empty when it was the screen test that failed.
bool fitsWithInsides(QWidget *window) { return ui::fitsScreen(window) && widerInside(window).isEmpty(); }

// What a command opened: the first modal window, looked at and closed.
struct Opened {
    // Taken from the window's meta object, so it carries the namespaces, as in
    // "pennant::TMemberForm". Names in the tables of expected windows must be written in full in
    // the same way.
    QString className;
    QString caption;
    // Measured while the window was still open. It has to be stored, because by the time a test
    // looks at this record the window has been closed and may be destroyed.
    bool fits = false;
    QSize size;
    QString why; // what inside it is wider than it
};

// Fixture for the tests that need a signed-in session on a database. Google Test constructs it
// anew for each test, so rows inserted by one test are written through that test's own database
// object. The main window is not there from the start: a test calls build() first, then runs
// commands through openCommand() or openThrough().
class Composition : public ::testing::Test {
protected:
    Composition()
    {
        // The members below are already constructed when this body runs, so the module and the
        // database can be joined here. The main window stays null until build().
        startSignedIn(module, database, settings);
    }
    ~Composition() override
    {
        // The main window was built on the module and the statistics module, so it has to go
        // before the session ends. Leaving it to the member destructors would be too late, since
        // they run after this body.
        main.reset();
        endSignedIn(module);
    }

    void build(const TCompositionOptions &options = {})
    {
        // The main window before takes its own commands with it.
        main.reset();
        // Resetting first and assigning afterwards keeps the order right. A plain assignment would
        // build the new window while the old one still stood, and the old one would then take
        // commands away after the new ones had been installed.
        main = BuildComposition(module, stats, options);
        // The database is open already: the choice of database that the first
        // showing of the main window arms must not come up in the middle of a
        // walk, however slow the machine.
        main->opening().timer().setInterval(std::numeric_limits<int>::max());
    }
    // Inside the class this name hides the free function it calls, so the call has to be
    // qualified. The statement goes through the same database object that is handed to the windows
    // under test.
    void exec(const QString &sql) { pennant::test::exec(module.MainFIBDatabase, sql); }
    QVariant scalar(const QString &sql) { return pennant::test::scalar(module.MainFIBDatabase, sql); }

    // Runs Action; the first modal window it opens is recorded and closed
    // (so are any opened after it).
    std::optional<Opened> openThrough(const std::function<void()> &action,
                                      const std::function<void(QWidget *)> &onWindow = {})
    {
        // Stays empty when no modal window lasted long enough to be recorded. Tests can so tell
        // "nothing opened" from "opened, but does not fit".
        std::optional<Opened> seen;
        QTimer closer;
        // With a tick every 20 ms and a wait of 60 ms, a window met at 0 is passed over at about
        // 20 and 40 and recorded at the first tick that finds at least 60 ms gone.
        closer.setInterval(20);
        // A window is taken for opened when it is still there a while after
        // it was first met: a window that closes itself at once (a timer of
        // its own, due before it was met) is not. A tick count alone does not
        // do: a late ticker catches up with several ticks in one pass of the
        // event loop, before the window's own timer has had its turn.
        QPointer<QWidget> met;
        // Time since the present candidate was first met. It is real time and not a count of
        // ticks, and it starts again when a different window comes to the front before one was
        // recorded.
        QElapsedTimer metAt;
        // A modal window's exec() keeps the action waiting in an event loop of its own, and this
        // timer ticks inside that loop. That is how a window can be looked at and closed from here
        // while the call that opened it has not yet returned.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // This gives the modal window in front. When one modal window opens another, the inner
            // one is dealt with first and the outer one at a later tick, once it is in front
            // again.
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            // The pointer kept is a QPointer, which turns null when its window is destroyed. A new
            // window that happens to get the same address is therefore met afresh and has to wait
            // its own 60 ms.
            if (!seen && w != met) {
                met = w;
                metAt.start();
                return;
            }
            if (!seen && metAt.elapsed() < 60)
                return;
            // Read before the record is filled in, since it is the record that marks the first
            // window. Windows that come up after it do not get the callback and are closed at the
            // tick that finds them, without the wait.
            const bool first = !seen;
            // Recorded before the callback runs, because the callback may press buttons that
            // change the window's contents or close it.
            if (!seen)
                seen = Opened{QString::fromLatin1(w->metaObject()->className()), w->windowTitle(), fitsWithInsides(w),
                              w->size(), widerInside(w)};
            // An exception must not travel out of a slot into Qt's event loop, which does not
            // support that. It is therefore caught here, and the window is put away so that the
            // action can come to its end.
            try {
                if (first && onWindow) {
                    // The callback may close the window itself, for example by pressing its
                    // button. In that case there is nothing left to reject, and the window's own
                    // result stands.
                    onWindow(w);
                    if (!w->isVisible())
                        return;
                }
                // Rejecting a dialog ends its exec() as cancelled, so the code that opened it does
                // not go on as if the user had agreed. A modal window that is no QDialog can just
                // be closed.
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    w->close();
                // A window that asks before it closes and is told to stay
                // is put away all the same.
                if (w->isVisible())
                    w->hide();
            } catch (const std::exception &) {
                // Hiding a QDialog also ends its exec(), so action() can return even when the
                // orderly way out failed.
                w->hide();
            }
        });
        // The timer has to be running before the action starts, because the action does not come
        // back while a modal window is open. Started afterwards, it would leave the test waiting
        // for good.
        closer.start();
        // A window that is not modal is not noticed by the timer. It stays open after this call
        // and is left to the caller, as in the walk through the main menu below.
        action();
        closer.stop();
        return seen;
    }
    std::optional<Opened> openCommand(const QString &command)
    {
        // value() throws when there is no command of that name, so a misspelt name in a test's
        // table fails the test instead of passing as a command that opened nothing.
        return openThrough([&] { MainCommands().Run(pennant::test::CommandNamed(command).value()); });
    }

    // The order of these members matters. They are constructed from top to bottom and destroyed
    // from bottom to top, and several are built from the ones above them.
    ScratchSettings settings;
    ui::ScriptedDialogs dialogs;
    // Refers to the scripted dialogs above, so it must be declared after them: it then ends before
    // the object it refers to is destroyed.
    ui::ScopedDialogs useDialogs{dialogs};
    TestDatabase database{TestDatabase::Kind::Template};
    TMaindataModule module;
    // Built from the module's database object, which must exist by then. Moved above the module,
    // this line would use a member that is not yet constructed.
    TStatsModule stats{module.MainFIBDatabase};
    // Null before the first build() and after a reset. Tests that call through it must have built
    // the composition first.
    std::unique_ptr<TPennantryMainForm> main;
};

// The test has two halves. The first asks the composition for its gaps. The second reads the
// headers for functions that look like hook setters and demands that the probes know them, so a
// new setter cannot be left out of the first half unnoticed.
TEST_F(Composition, EveryCommandAndWindowHookIsInstalledOrAwaited)
{
    ASSERT_TRUE(screenChosen || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"));
    build();
    // One line for each gap, such as "MainCommands: Clubs1Click: empty and not awaited". An empty
    // list means that whatever is not installed stands in the awaited table.
    const QStringList gaps = CompositionGaps();
    EXPECT_TRUE(gaps.isEmpty()) << gaps.join(QLatin1Char('\n')).toStdString();

    // Every hook setter in the sources is walked: "Set...Window",
    // "Set...WindowFactory", "Set...Command", "...WindowHooks()" and
    // "Set...Picker" declared in a header.
    QStringList probed;
    for (const THookProbe &probe : InstallableHooks())
        probed << probe.name;
    // The name is captured when an opening bracket follows it. For a name that ends in
    // WindowFactory, the alternative ending in Window fails at the bracket and the next one takes
    // the whole name. The search is on plain text, so a call or a comment in a header matches just
    // as a declaration does.
    const QRegularExpression setter(QStringLiteral(R"(\b(Set\w*Window|Set\w*WindowFactory|Set\w*Command|\w*WindowHooks|Set\w*Picker)\s*\()"));
    QStringList missing;
    QDirIterator files(sourceDir() + QStringLiteral("/src"), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    // Counts both kinds of file, though names are looked for in the headers alone. The count shows
    // that the walk reached the source tree.
    int filesRead = 0;
    while (files.hasNext()) {
        QFile f(files.next());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ++filesRead;
        const QString text = QString::fromUtf8(f.readAll());
        if (f.fileName().endsWith(QLatin1String(".h"))) {
            for (auto it = setter.globalMatch(text); it.hasNext();) {
                const QString name = it.next().captured(1);
                // The main window's own single windows are commands, walked above.
                if (name == QLatin1String("SetSingleWindow"))
                    continue;
                // A probe may be written in three ways: the bare name, the name after a namespace
                // and "::", or the name followed by its arguments in brackets. Asking for "::" or
                // "(" next to the name keeps a setter from being taken for another whose name
                // merely contains it.
                const bool found = std::any_of(probed.cbegin(), probed.cend(), [&](const QString &p) {
                    return p == name || p.endsWith(QStringLiteral("::") + name) || p.startsWith(name + QLatin1Char('('));
                });
                // The same setter may turn up in several headers or several times in one, and is
                // reported once.
                if (!found && !missing.contains(name))
                    missing << name;
            }
        }
    }
    // Without this, a wrong or unset source folder would find no headers, hence no missing hooks,
    // and the test would pass without having looked at anything.
    EXPECT_GT(filesRead, 100);
    EXPECT_TRUE(missing.isEmpty()) << "hooks not walked: " << missing.join(QStringLiteral(", ")).toStdString();
}

// Checks the gap report itself: with an installing routine left out, the report has to name what
// is then empty. If it could not do that, the empty report demanded by the test above would prove
// nothing.
TEST_F(Composition, AnInstallRoutineLeftOutIsFoundAndTheTableIsHeldToIt)
{
    // The first case leaves nothing out and is the control: the report must be empty. In the
    // others the listed lines must be among the gaps, but more gaps than these are allowed.
    const struct Case {
        const char *leftOut;
        QStringList expected; // among the gaps reported
    } cases[] = {
        {"", {}},
        {"InstallClubWindows",
         {"MainCommands: Clubs1Click: empty and not awaited", "MainCommands: Leagues1Click: empty and not awaited"}},
        {"InstallSeasonEndWindows",
         {"MainCommands: UseTeamWins1Click: empty and not awaited", "MainCommands: View1Click: empty and not awaited"}},
        {"InstallOrganisationWindows", {"MainCommands: PostalCodeAdministration1Click: empty and not awaited"}},
        {"InstallMemberWindows", {"InstallMemberOuterWindows: empty and not awaited"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.leftOut);
        TCompositionOptions options;
        // Tests the first character, so the empty name of the control case adds nothing to the
        // list of routines left out.
        if (*c.leftOut)
            options.leaveOut << QString::fromUtf8(c.leftOut);
        build(options);
        const QStringList gaps = CompositionGaps();
        // Both sides are yes or no: there must be gaps exactly when the case expects some. The
        // loop after it then looks for the expected lines one by one.
        EXPECT_EQ(gaps.isEmpty(), c.expected.isEmpty()) << gaps.join(QLatin1Char('\n')).toStdString();
        for (const QString &gap : c.expected)
            EXPECT_TRUE(gaps.contains(gap)) << gap.toStdString() << "\n" << gaps.join(QLatin1Char('\n')).toStdString();
        main.reset();
    }
    // Every routine named can be left out, and each one leaves something empty.
    EXPECT_GT(CompositionRoutines().size(), 20);
    // A table entry whose window is installed is a fault of the table.
    build();
    // Stays null when no main-menu command is in the table. The test then goes on to its last two
    // checks, which hold only for an empty table.
    const TAwaitedWindow *command = nullptr;
    // The address of an entry is kept beyond this loop, so AwaitedWindows() has to return a
    // lasting list and not a copy made for the call.
    for (const TAwaitedWindow &a : AwaitedWindows()) {
        EXPECT_FALSE(a.window.isEmpty()) << a.hook.toStdString();
        if (!command && a.hook.startsWith(QLatin1String("MainCommands: ")))
            command = &a;
    }
    if (command) {
        // "MainCommands: " is 14 characters long, so mid(14) leaves the command's name. A handler
        // that does nothing is enough to make the command count as installed, which turns its
        // table entry into a stale one, and the report must then consist of exactly that one line.
        MainCommands().SetHandler(pennant::test::CommandNamed(command->hook.mid(14)).value(), [] {});
        EXPECT_EQ(CompositionGaps(), QStringList{command->hook + QStringLiteral(": awaited but installed")});
        // The checks below demand an empty table, which does not hold when this branch was taken.
        return;
    }
    // No main-menu command is awaited any more, and no window either: every
    // hook the walk probes is installed.
    EXPECT_TRUE(AwaitedWindows().isEmpty());
    EXPECT_TRUE(CompositionGaps().isEmpty());
}

// Needs no database and no main window, hence a plain TEST without the fixture: it compares a list
// in the README with the table in the program.
TEST(CompositionTable, TheReadmeListsExactlyTheAwaitedWindows)
{
    QFile readme(sourceDir() + QStringLiteral("/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(readme.readAll());
    // The section is found by the exact wording of its heading. Rewording the heading in the
    // README fails the next line, so both have to be changed together.
    const qsizetype start = text.indexOf(QLatin1String("## What it does not do"));
    ASSERT_GE(start, 0);
    // The first list of the section, one window a line (none when nothing is awaited).
    const qsizetype end = text.indexOf(QLatin1String("\n## "), start + 1);
    QStringList listed;
    bool inList = false;
    // When no further heading follows, the length is -1, which mid() takes as "to the end of the
    // text". Otherwise the section stops just before the next heading.
    for (const QString &line : text.mid(start, end < 0 ? -1 : end - start).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("- "))) {
            inList = true;
            // An item loses its leading dash and one closing mark: "- Clubs;" becomes "Clubs".
            // Without this, the punctuation of the list would have to be in the program's table
            // too.
            QString window = line.mid(2).trimmed();
            if (window.endsWith(QLatin1Char(';')) || window.endsWith(QLatin1Char('.')))
                window.chop(1);
            listed << window;
        } else if (inList) {
            // The first line that is not an item ends the list, and text before the list is passed
            // over. An item must therefore stand on one line: the second line of a wrapped one
            // would cut off the items after it.
            break;
        }
    }
    QStringList awaited;
    // Several hooks may wait for the same window, and the README names it once. The comparison
    // below also minds the order, so the README must list the windows in the order in which they
    // first appear in the table.
    for (const TAwaitedWindow &a : AwaitedWindows())
        if (!awaited.contains(a.window))
            awaited << a.window;
    EXPECT_EQ(listed, awaited);
}

// Takes a set of commands that open a modal window and checks the class, the caption and the size
// of each. Commands that open a window inside the main window, or just say something, are covered
// by the walk at the end of this file.
TEST_F(Composition, TheConnectedCommandsOpenTheirWindowsAndEveryWindowFits)
{
    build();
    const struct Case {
        const char *command;
        const char *windowClass;
        const char *caption;
    } cases[] = {
        {"View1Click", "pennant::TParamExpertForm", "Current Club Championship Points"},
        {"UseTeamWins1Click", "pennant::TParamExpertForm", "Current Club Championship Points"},
        {"UseTeamPoints1Click", "pennant::TParamExpertForm", "Current Club Championship Points"},
        {"ByesForfeitsAdjustment1Click", "pennant::competitions::TGroupSelectCompsForm", "Competition Selection"},
        {"Archive1Click", "pennant::competitions::TCompArchiveForm", "Competition Archiving"},
        {"Clubs1Click", "pennant::organisation::TEditClubForm", "Club Administration"},
        {"Leagues1Click", "pennant::organisation::TEditLeaguesForm", "League/Association Administration"},
        {"Teams1Click", "pennant::competitions::TEditTeamForm", "Team Administration"},
        {"VenueAdministrationClick", "pennant::competitions::TEditGroundForm", "Venue Administration"},
        {"Sports1Click", "pennant::organisation::TEditSportForm", "Sports Administration"},
        {"SeasonsClick", "pennant::organisation::TEditSeasonsForm", "Season Administration"},
        {"AgeGroupsOnline1Click", "pennant::organisation::TEditAgeGroupsForm", "Age Group Administration"},
        {"Codes1Click", "pennant::organisation::TEditCodesForm", "Edit System Codes"},
        {"PostalCodeAdministration1Click", "pennant::organisation::TEditPostcodeForm", "Postal Code Administration"},
        {"EditSeedTemplates1Click", "pennant::competitions::TEditSeedForm", "Seeding Administration"},
        {"CustomFixtures1Click", "pennant::TEditFixturesForm", "Fixtures Administration"},
        {"FinalsSystems1Click", "pennant::TEditFixturesForm", "Fixtures Administration"},
        {"EditRoundDescriptions1Click", "pennant::competitions::TEditRoundDescForm", "Round Descriptor Administration"},
        {"Grades1Click", "pennant::competitions::TEditGradeForm", "Grades Administration"},
        {"VotingSystems1Click", "pennant::competitions::TEditVoteSysForm", "Voting System Administration"},
        {"ChangePassword1Click", "pennant::organisation::TChangePasswordForm", "Change Password"},
        {"WorkstationConfiguration1Click", "pennant::mail::TWorkstationSetupForm", "Workstation Configuration"},
        {"ConfigureStatsProfiles1Click", "pennant::TEditStatsProfileForm", "Statistics Profile Administration"},
        {"LadderDesignClick", "pennant::TLadderTemplates", "Ladder Templates"},
        {"btnReportCentreClick", "pennant::TReportsForm", "Report Centre"},
        {"GenerateFixture1Click", "pennant::competitions::TPickCompForm", "Fixture Generation"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        // Forgets what was asked during the command before, so that the failure text and the check
        // at the end of the loop speak of this command alone.
        dialogs.clear();
        const std::optional<Opened> opened = openCommand(QString::fromUtf8(c.command));
        // When no window came up, the last thing the program said is put into the failure text,
        // since it often tells why.
        ASSERT_TRUE(opened.has_value()) << "nothing opened; asked: "
                                        << (dialogs.asked().isEmpty() ? std::string()
                                                                      : dialogs.asked().last().text.toStdString());
        // An empty string in the table would skip this check, and likewise the one for the
        // caption. The rows above fill in both.
        if (*c.windowClass) {
            EXPECT_EQ(opened->className, QString::fromUtf8(c.windowClass));
        }
        if (*c.caption) {
            EXPECT_EQ(opened->caption, QString::fromUtf8(c.caption));
        }
        EXPECT_TRUE(opened->fits) << opened->className.toStdString() << " " << opened->size.width() << "x"
                                  << opened->size.height();
        // Looked at even though a window did open: a command might open its window and still
        // report that some part of it is missing.
        for (const auto &q : dialogs.asked())
            EXPECT_FALSE(q.text.contains(QLatin1String("not available yet"))) << q.text.toStdString();
    }
}

// A window that opens a command's window itself (the competition windows'
// quick-add buttons) gets the window the menu opens: one opener serves both.
// The competition types are the system codes of their type, either way.
TEST_F(Composition, ACommandsWindowOpenedByAWindowIsTheMenusWindow)
{
    build();
    // Several commands share the class TEditCodesForm and differ in the CodeType it was opened
    // with, so the class name alone would not tell them apart. For a window of another class this
    // gives 0.
    const auto codeType = [](QWidget *w) {
        const auto *codes = qobject_cast<organisation::TEditCodesForm *>(w);
        return codes ? codes->CodeType : 0;
    };
    for (const MainCommand command : {MainCommand::CompetitionTypes1Click, MainCommand::SeasonsClick,
                                      MainCommand::AgeGroupsOnline1Click, MainCommand::LadderDesignClick,
                                      MainCommand::ConfigureStatsProfiles1Click, MainCommand::Leagues1Click,
                                      MainCommand::Grades1Click, MainCommand::VotingSystems1Click,
                                      MainCommand::EditSeedTemplates1Click}) {
        SCOPED_TRACE(MainCommandName(command).toStdString());
        dialogs.clear();
        int fromMenuType = 0;
        int fromWindowType = 0;
        // The type is read in the callback, while the window is open. Afterwards just the recorded
        // class and caption are left, and the type is not among them.
        const std::optional<Opened> fromMenu = openThrough([&] { MainCommands().Run(command); },
                                                           [&](QWidget *w) { fromMenuType = codeType(w); });
        // The second way to the same window: a direct call, as made by a window with a quick-add
        // button. The call must also return true, so a command that it does not handle fails here
        // even before the two windows are compared.
        const std::optional<Opened> fromWindow = openThrough(
            [&] { EXPECT_TRUE(competitions::OpenCommandWindow(command, module.MainFIBDatabase, nullptr)); },
            [&](QWidget *w) { fromWindowType = codeType(w); });
        ASSERT_TRUE(fromMenu.has_value());
        ASSERT_TRUE(fromWindow.has_value());
        EXPECT_EQ(fromWindow->className, fromMenu->className);
        EXPECT_EQ(fromWindow->caption, fromMenu->caption);
        EXPECT_EQ(fromWindowType, fromMenuType);
        // Equal types alone would prove little, as two zeros are equal too. For this command the
        // value itself is therefore fixed at -36, which a window of another class or another code
        // type cannot give.
        if (command == MainCommand::CompetitionTypes1Click) {
            EXPECT_EQ(fromWindowType, -36);
        }
        // The text after << is evaluated only when the check fails, that is when the list is not
        // empty. Taking its first entry there therefore has an entry to take.
        EXPECT_TRUE(dialogs.asked().isEmpty()) << dialogs.asked().first().text.toStdString();
    }
}

TEST_F(Composition, TheStartupWizardKnowsWhetherTheDesktopHasAMailProgram)
{
    build();
    // One folder gets a program of the name looked for, the other stays empty. Each serves as the
    // whole search path in one pass of the loop below.
    QTemporaryDir withMail, withoutMail;
    {
        QFile program(withMail.filePath(QStringLiteral("xdg-email")));
        ASSERT_TRUE(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nexit 0\n");
        program.close();
        // A search for a program passes over files that may not be executed, so the file needs the
        // owner's execute permission to be found.
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    for (const bool found : {true, false}) {
        SCOPED_TRACE(found);
        // PATH is replaced and not extended. Otherwise a mail program installed on the machine
        // would be found in the second pass, and the result would depend on where the test runs.
        qputenv("PATH", (found ? withMail : withoutMail).path().toUtf8());
        // Stays empty when the window was not the wizard. A plain bool would then read as false
        // and pass for the right answer in the second pass.
        std::optional<bool> seen;
        const std::optional<Opened> opened =
            openThrough([&] { MainCommands().Run(MainCommand::PennantryStartupWizard1Click); },
                        [&](QWidget *w) {
                            if (auto *wizard = qobject_cast<TWizardStartup *>(w))
                                seen = wizard->mailProgramFound();
                        });
        // Put back before the assertions, because a failing ASSERT leaves the test at once and the
        // rest of the process would go on with the wrong search path.
        qputenv("PATH", path);
        ASSERT_TRUE(opened.has_value());
        EXPECT_EQ(opened->className, QStringLiteral("pennant::TWizardStartup"));
        EXPECT_TRUE(opened->fits);
        EXPECT_EQ(seen, std::optional<bool>(found));
    }
}

TEST_F(Composition, SelectDeviceChoosesThePictureSourceThroughTheCaptureObject)
{
    build();
    // The export folder is changed after the composition has been built. The next line therefore
    // expects the picture's path to follow the folder in force when it is asked for, not the one
    // at the time of building.
    Globals().ExportFolder = settings.path(QStringLiteral("export"));
    EXPECT_EQ(capture::WebCamera().BitmapFile(), QDir(Globals().ExportFolder).filePath(QStringLiteral("pennant.bmp")));
    // A scanner shows its settings window before it scans.
    EXPECT_TRUE(bool(capture::scanWindow()));
    mail::TWorkstationSetupForm form(nullptr, QStringList{});
    form.show();
    form.CameraSelBox->setChecked(false);
    // Cancelled: the capture object's code, no device named.
    dialogs.answerCancel();
    // The answer is queued before the click, because click() runs the handler to its end,
    // questions included, before it returns.
    form.SelectDeviceBtn->click();
    EXPECT_TRUE(dialogs.asked().last().text.contains(QStringLiteral("-300")));
    EXPECT_TRUE(form.DeviceLabel->text().isEmpty());
    // Picks the first entry offered, which the lines below expect to be "Picture File". A
    // different order of sources would change the message and the label.
    dialogs.answerChoice(0);
    form.SelectDeviceBtn->click();
    EXPECT_EQ(dialogs.asked().last().text, QStringLiteral("Future operations will automatically use: Picture File"));
    EXPECT_EQ(form.DeviceLabel->text(), QStringLiteral("Picture File"));
    // Naming a device once must neither switch on asking for the source every time nor load the
    // capture library.
    EXPECT_FALSE(capture::WebCamera().AlwaysSelectSource);
    EXPECT_FALSE(capture::WebCamera().libraryLoaded());
    form.reject();
}

TEST_F(Composition, TheVenueWindowOpensMemberDetailsOfTheChosenOfficial)
{
    build();
    exec("Insert into Grounds (Ground_ID,ParentID,Name,RecStatus) values (8101,8101,'Memorial Oval',1)");
    exec("insert into Playraw (Player_ID, Surname, First_Name, Club_ID, RecStatus) values (961, 'Keeper', 'Grace', 5, 1)");
    // Ties member 961 to ground 8101. The official's type is taken from the codes already in the
    // database instead of a fixed number, so that database must hold at least one code of type
    // -14.
    exec("insert into Officials (OfficialID, PlayerID, EntityID, EntityType, TypeID, CodeType, RecStatus) "
         "values (91, 961, 8101, 5, (select first 1 UniqueID from Codes where CodeType=-14), -14, 1)");
    TGroundsForm venue(module.MainFIBDatabase);
    venue.OpenFormWith(8101, 0, 0);
    venue.show();
    venue.PageControl->setCurrentWidget(venue.OfficialsPage);
    QPushButton *memberButton = nullptr;
    // The button is found by its caption. The & that marks the shortcut letter is part of text(),
    // so it has to be in the comparison.
    for (QPushButton *b : venue.OfficialsPage->findChildren<QPushButton *>())
        if (b->text() == QLatin1String("&Edit Member Details"))
            memberButton = b;
    ASSERT_NE(memberButton, nullptr);
    // Remains 0 when the window that opened was not Member Details, and the comparison with 961
    // then fails.
    int memberShown = 0;
    const std::optional<Opened> opened = openThrough([&] { memberButton->click(); }, [&](QWidget *w) {
        if (auto *form = qobject_cast<TMemberForm *>(w))
            memberShown = form->MemberID;
        if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty())
            w->grab().save(shots + QStringLiteral("/member-details.png"));
    });
    ASSERT_TRUE(opened.has_value()) << (dialogs.asked().isEmpty() ? "" : dialogs.asked().last().text.toStdString());
    EXPECT_EQ(opened->className, QStringLiteral("pennant::TMemberForm"));
    // The official's own number is 91 and the member's is 961. This makes sure that the window was
    // opened with the member's number and not with that of the row in the list.
    EXPECT_EQ(memberShown, 961);
    EXPECT_TRUE(opened->fits) << opened->why.toStdString();
    venue.close();
}

TEST_F(Composition, MemberDetailsRunsTheMainWindowsCommands)
{
    // The package button of Member Details opens the main window's package list.
    build();
    // Calls the hook that Member Details would call, without opening that window first. What is
    // tested is that the composition has joined the hook to the main window's commands.
    const std::optional<Opened> opened = openThrough(
        [] { MemberWindows().runMainCommand(MainCommand::MemberTypes1Click); });
    ASSERT_TRUE(opened.has_value()) << (dialogs.asked().isEmpty() ? "" : dialogs.asked().last().text.toStdString());
    EXPECT_EQ(opened->className, QStringLiteral("pennant::TEditMemberTypeForm"));
    EXPECT_TRUE(opened->fits);
    for (const auto &q : dialogs.asked())
        EXPECT_FALSE(q.text.contains(QLatin1String("not available yet"))) << q.text.toStdString();
}

TEST_F(Composition, TheMatchPickersFilesAreOfferedToOpenOnceWritten)
{
    build();
    QTemporaryDir folder;
    // Both folders lie inside a temporary one that is deleted at the end of the test, so the files
    // written by the picker do not stay behind.
    Globals().ImportFolder = folder.filePath(QStringLiteral("import"));
    Globals().ExportFolder = folder.filePath(QStringLiteral("export"));
    QDir().mkpath(Globals().ImportFolder);
    QDir().mkpath(Globals().ExportFolder);
    exec("insert into Comp (Comp_ID, Name, Ladder_Name, Sport_ID, CompStyle, CompetitorType, Num_Rounds, HasResults, "
         "AutoRebuild, Last_Round_Played, Finals_Drawn_Up, RecStatus, Result_Type_Number) "
         "values (7101, 'Autumn League', 'Autumn League', 1, 1, 1, 2, 'T', 'F', 0, 'F', 1, 2)");
    // The group number -1 recurs in the group, in both competitors and in the match. The rows
    // describe one competition only as long as these numbers agree.
    exec("insert into CompGroups (CompID, GroupNo, NumRounds, LastRoundPlayed) values (7101, -1, 2, 0)");
    for (const char *team : {"insert into Teams (Team_ID, Name, Ladder_Name) values (7111, 'Hawks', 'Hawks')",
                             "insert into Teams (Team_ID, Name, Ladder_Name) values (7112, 'Rays', 'Rays')",
                             "insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, RecStatus) "
                             "values (7101, 7111, -1, 1, 1)",
                             "insert into Competitors (CompID, CompetitorID, GroupNo, CompetitorNo, RecStatus) "
                             "values (7101, 7112, -1, 2, 1)"})
        exec(QString::fromUtf8(team));
    exec("insert into Matches (Match_ID, Comp_ID, GroupNo, RoundNo, Match_Number, Team_1, Team_2, Match_Date, "
         "Match_Time, Played, Include_In_Stats, Include_Player_Stats, RecStatus) "
         "values (71001, 7101, -1, 1, 1, 7111, 7112, '2024-04-13', '14:00', 'F', 'T', 'T', 1)");
    QList<QUrl> opened;
    bool viewer = true;
    // From here on addresses go to this recorder instead of a program on the desktop. Its return
    // value tells the caller whether the file could be opened, so setting viewer to false plays a
    // desktop that has no program for it.
    const sys::UrlOpener before = sys::setUrlOpener([&](const QUrl &u) {
        opened << u;
        return viewer;
    });
    results::TPickMatchForm picker(module.MainFIBDatabase);
    picker.CompID = 7101;
    picker.CompStyle = 1;
    // The window is not shown, so the routine that would run on showing is called directly. It
    // must come before the match is looked for in the picker's list below.
    picker.FormShow();
    ASSERT_TRUE(picker.matches().locate(QStringLiteral("MATCH_ID"), 71001));
    // Record numbers start at 1 and the grid's rows at 0, so the first record is row 0.
    picker.ClickRow(picker.matches().recNo() - 1);
    const struct Case {
        const char *kind;
        void (results::TPickMatchForm::*command)();
        bool open;
        bool viewer = true;
    } cases[] = {{"import", &results::TPickMatchForm::MakeaMatchImportFile1Click, true},
                 {"export", &results::TPickMatchForm::MakeaMatchExportFile1Click, false},
                 // no program for it: the window says so in the words the user has always read
                 {"import", &results::TPickMatchForm::MakeaMatchImportFile1Click, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        dialogs.clear();
        opened.clear();
        viewer = c.viewer;
        // The answer is bound to a question with these words. In the third case the error message
        // that follows is a second entry in the list of what was asked, and no scripted answer is
        // laid out for it.
        dialogs.answer(c.open ? ui::Button::Yes : ui::Button::No, QStringLiteral("file has been created at"));
        (picker.*c.command)();
        // One question when the file opens or the user declines, and a second message when the
        // desktop could not open it. An assertion is used because at(1) below needs that second
        // entry.
        ASSERT_EQ(dialogs.asked().size(), c.viewer ? 1 : 2);
        if (!c.viewer) {
            EXPECT_EQ(dialogs.asked().at(1).text,
                      QStringLiteral("You do not appear to have a viewer configured for this type of file."));
            EXPECT_EQ(dialogs.asked().at(1).icon, ui::Icon::Error);
        }
        const QString text = dialogs.asked().first().text;
        const QString head = QStringLiteral("Match %1 file has been created at ").arg(QString::fromUtf8(c.kind));
        const QString tail = QStringLiteral(". Would you like to open the file now?");
        ASSERT_TRUE(text.startsWith(head) && text.endsWith(tail)) << text.toStdString();
        // The path is what remains between the fixed words. For "import", head and tail are 38
        // characters each, so a text of 116 characters holds a path of 40, starting at position
        // 38.
        const QString path = text.mid(head.size(), text.size() - head.size() - tail.size());
        // The file must exist in all three cases, also when the offer to open it is declined: the
        // question comes after the writing.
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        // In the third case the address is recorded as well, because the opener is called first
        // and only then reports that it failed. After a No it must not have been called at all.
        EXPECT_EQ(opened, c.open ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{});
        // An answer left over would mean that the expected question did not come in the expected
        // words.
        EXPECT_EQ(dialogs.pending(), 0);
    }
    // The recorder refers to variables of this test. Left in place, it would be called by later
    // tests after those variables are gone.
    sys::setUrlOpener(before);
}

TEST_F(Composition, InsertTeamsFromTheTeamListEntersTheTeam)
{
    build();
    exec("insert into Comp (Comp_ID, Name, Abbreviation, Sport_ID, Sex, CompStyle, CompetitorType, Num_Teams, "
         "Teams_Registered, NumGroups, TeamsPerGroup, Started, NeedsRedraw, RecStatus) "
         "values (501, 'Spring Cup', 'SC', 1, 'Men', 1, 1, 4, 0, 0, 0, 'F', 'F', 1)");
    exec("insert into Teams (Team_ID, Name, Ladder_Name, Club_ID, RecStatus, TeamIsPlayer) "
         "values (5001, 'Rovers', 'Rovers', 5, 1, 'F')");
    competitions::TEditTeamForm list(module.MainFIBDatabase);
    // Sets competition 501 as the filter before inserting; the final query expects the team to be
    // entered in that competition.
    list.setFilterValue(501);
    QString status;
    const std::optional<Opened> opened = openThrough([&] { list.InsertClick(); }, [&](QWidget *w) {
        auto *insert = qobject_cast<competitions::TInsertTeamForm *>(w);
        if (!insert)
            return;
        // Read before the insertion, as the count is expected to be that of the empty competition:
        // 0 registered of the 4 in Num_Teams gives "  0 of 4 teams registered", with the leading
        // spaces.
        status = insert->CountStatus->text();
        insert->selectTeams({5001});
        insert->InsertTeamsClick();
    });
    ASSERT_TRUE(opened.has_value());
    EXPECT_EQ(opened->className, QStringLiteral("pennant::competitions::TInsertTeamForm"));
    EXPECT_EQ(opened->caption, QStringLiteral("Select Teams to Insert"));
    EXPECT_EQ(status, QStringLiteral("  0 of 4 teams registered"));
    // Two separate checks: the open list must show the new team without being reopened, and the
    // row must also be in the database. Either could hold without the other.
    EXPECT_TRUE(list.dataSet().locate(QStringLiteral("TEAM_ID"), 5001));
    EXPECT_EQ(scalar("select count(*) from Competitors where CompID=501 and CompetitorID=5001 and RecStatus=1").toInt(),
              1);
}

TEST_F(Composition, TheClubWindowAndTheCompetitionWizardFitTheScreenWithTheirButtonsInSight)
{
    build();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // The exact size is demanded only when this program chose the screen itself. On a platform
    // picked from outside, the screen may be of another size.
    if (screenChosen) {
        EXPECT_EQ(screen.size(), QSize(1366, 768));
    }
    // Whether a window's scrolled pages also scroll sideways.
    const auto scrollsSideways = [](QWidget *window) {
        // Looks for the scroll area by its object name. A window without one gives false, the
        // right answer for a window that does not scroll. A maximum above 0 means that there is
        // some way to move sideways.
        auto *area = qobject_cast<QScrollArea *>(window->findChild<QWidget *>(QStringLiteral("FormScrollArea")));
        return area && area->horizontalScrollBar()->maximum() > 0;
    };
    const auto buttonsInSight = [&](QWidget *window) {
        for (QPushButton *b : window->findChildren<QPushButton *>()) {
            // Hidden buttons, buttons without a caption and the small "..." buttons beside fields
            // are left out. What remains are the captioned buttons that a person needs to find at
            // once.
            if (!b->isVisible() || b->text().isEmpty() || b->text() == QLatin1String("..."))
                continue;
            // A button of the window's own row: not inside the scrolled contents.
            bool scrolled = false;
            // Climbs from the button to the window. A button that passes "ScrolledContents" on the
            // way may lie out of sight until the page is scrolled, so its place is not checked.
            for (QWidget *p = b->parentWidget(); p && p != window; p = p->parentWidget())
                if (p->objectName() == QLatin1String("ScrolledContents"))
                    scrolled = true;
            if (scrolled)
                continue;
            // The button's position is relative to its parent, so it is mapped to the window
            // first. The whole rectangle must lie inside: a button half cut off at the edge counts
            // as out of sight.
            const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
            if (!window->rect().contains(r))
                return false;
        }
        return true;
    };
    {
        organisation::TClubsForm club(module.MainFIBDatabase);
        club.OpenFormWith(-1, QStringLiteral("Clubs"), 0);
        club.show();
        // Lets the pending showing and layout events run, so that the measurements below are of
        // the window as it finally stands.
        QCoreApplication::processEvents();
        EXPECT_TRUE(ui::fitsScreen(&club)) << club.width() << "x" << club.height() << " on " << screen.width() << "x"
                                           << screen.height();
        // The frame's height counts here, including the title bar that a platform may add around
        // the window, not just the height of the contents.
        EXPECT_LE(club.frameGeometry().height(), 768);
        // Taller than the screen, its pages scroll.
        EXPECT_NE(club.findChild<QWidget *>(QStringLiteral("FormScrollArea")), nullptr);
        // ... downwards only: the bar beside the fields leaves them their width.
        EXPECT_FALSE(scrollsSideways(&club)) << club.width();
        EXPECT_TRUE(buttonsInSight(&club));
        // PENNANT_SHOT_DIR set: the windows as they look, for a person to see.
        const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR");
        if (!shots.isEmpty())
            club.grab().save(shots + QStringLiteral("/club-window.png"));
        club.reject();
    }
    {
        // The wizard works on a competition that is already stored, so one is added first and its
        // number is handed over.
        const int id = competitions::AddDefaultCompetition(module.MainFIBDatabase, 12, {0, -1, true});
        competitions::TWizardComp wizard(module.MainFIBDatabase, id);
        wizard.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ui::fitsScreen(&wizard)) << wizard.width() << "x" << wizard.height();
        EXPECT_LE(wizard.frameGeometry().height(), 768);
        // Every page fits as it is: the window does not scroll.
        EXPECT_EQ(wizard.findChild<QWidget *>(QStringLiteral("FormScrollArea")), nullptr);
        // A second pass of events before measuring again: a layout that settles late must not have
        // made the window grow beyond the screen after the first check.
        QCoreApplication::processEvents();
        EXPECT_FALSE(scrollsSideways(&wizard)) << wizard.width();
        EXPECT_TRUE(ui::fitsScreen(&wizard)) << wizard.width() << "x" << wizard.height();
        if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty())
            wizard.grab().save(shots + QStringLiteral("/competition-wizard.png"));
        EXPECT_TRUE(buttonsInSight(&wizard));
        wizard.hide();
    }
}

// Team Administration at 1366x768: the window, and every page inside it, as wide
// as the window at most, for a club team and for a new one.
TEST_F(Composition, TheTeamWindowIsNoWiderInsideThanItIs)
{
    build();
    exec("insert into CLUBS (CLUB_ID, NAME, RECSTATUS) values (801, 'Harbour Hawks', 1)");
    exec("insert into TEAMS (TEAM_ID, NAME, CLUB_ID, RECSTATUS, TEAMISPLAYER) values (8001, 'Hawks A', 801, 1, 'F')");
    for (int team : {8001, -999}) {
        SCOPED_TRACE(team);
        organisation::TTeamsForm form(module.MainFIBDatabase);
        // The sign of the number chooses the mode: 8001 is the team inserted above and is edited,
        // while -999 stands for a team that does not exist yet and opens the window for inserting.
        form.OpenMode = team > 0 ? organisation::TTeamsForm::ModeEdit : organisation::TTeamsForm::ModeInsert;
        form.OpenFormWith(0, team, false, QLatin1Char('F'), 0, 0, false);
        form.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(ui::fitsScreen(&form)) << form.width() << "x" << form.height();
        EXPECT_TRUE(widerInside(&form).isEmpty()) << widerInside(&form).toStdString();
        // Checked on its own besides widerInside(), which works from minimum sizes. This one reads
        // the range of the real scroll bar, where 0 means that there is nothing to scroll.
        auto *details = form.findChild<QScrollArea *>(QStringLiteral("scrTeamDetails"));
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->horizontalScrollBar()->maximum(), 0) << "the details scroll down only";
        if (const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR"); !shots.isEmpty())
            form.grab().save(shots + QStringLiteral("/team-window.png"));
        form.reject();
    }
}

// A person at the program: every message acknowledged, every question
// answered with its way out (Cancel, else No), nothing typed or chosen.
class PersonDialogs : public ui::Dialogs {
public:
    // In the order asked. The walk below takes the first entry as what the command said, and
    // empties the list before the next command.
    QList<ui::Question> asked;

protected:
    // Answers by rule where the scripted dialogs need the test to lay out answers beforehand. That
    // suits a walk over commands whose questions are not written down one by one.
    ui::Answer present(const ui::Question &q) override
    {
        asked << q;
        ui::Answer a;
        // Requests of other kinds, such as one for a file name, get the answer as constructed,
        // with nothing filled in.
        if (q.kind == ui::Question::Kind::Message || q.kind == ui::Question::Kind::Ask) {
            // The order is the rule: the first of these buttons that the question offers is taken.
            // Yes and No gives No, Ok and Cancel gives Cancel, and a message with nothing but Ok
            // gives Ok. If none of the four is offered, the button keeps its initial value.
            for (ui::Button b : {ui::Button::Cancel, ui::Button::No, ui::Button::Close, ui::Button::Ok})
                if (q.buttons.testFlag(b)) {
                    a.button = b;
                    break;
                }
        }
        return a;
    }
};

// What running a command came to, in words: the window it opened (its class
// and caption), else the first thing it said, else the address it opened.
struct CommandOutcome {
    // Empty means that nothing was seen to happen, which the walk reports as a fault. An exception
    // is put here too, with "threw: " in front.
    QString what;
    // True from the start, unlike in the record of an opened window, because a message or an
    // address has no size that could fail to fit.
    bool fits = true;
    QSize size;
    QString why; // what inside it is wider than it
};

TEST_F(Composition, EveryMainMenuCommandOpensItsWindowOrSaysWhyNot)
{
    build();
    // What a person would have: a competition with its teams.
    const int compId = competitions::AddDefaultCompetition(module.MainFIBDatabase, 12, {0, -1, true});
    ASSERT_GT(compId, 0);
    PersonDialogs person;
    // Takes the place of the fixture's scripted dialogs for the rest of this test. The person is
    // declared first and so outlives this object.
    ui::ScopedDialogs usePerson(person);
    QList<QUrl> opened;
    // Records the address instead of starting a browser and reports success, so that the help
    // commands do not go on to complain about a missing program.
    const sys::UrlOpener previousOpener = sys::setUrlOpener([&](const QUrl &u) {
        opened << u;
        return true;
    });

    const QStringList arranging{QStringLiteral("Cascade1Click"), QStringLiteral("Tile1Click"),
                                QStringLiteral("ArrangeIcons1Click")};
    const auto run = [&](const QString &command) {
        // The window arrangements have two windows to arrange, one on the other.
        const QRect stacked(0, 0, 300, 200);
        if (arranging.contains(command)) {
            main->show();
            // Closes whatever earlier commands left inside the main window, so that exactly the
            // two opened below are there to arrange. The loop runs over a copy of the list, so
            // deleting while it runs does not disturb it.
            for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
                delete sub;
            MainCommands().Run(MainCommand::Details1Click);
            MainCommands().Run(MainCommand::UserAdministration1Click);
            // Both windows are given the same place and size. An arrangement that works must then
            // move or resize at least one of them, which is what is looked for afterwards.
            for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
                sub->setGeometry(stacked);
        }
        person.asked.clear();
        opened.clear();
        // What was open before the command. Windows inside the main window are not top-level
        // windows, so they need a loop of their own. What is found later and is not in this set
        // was opened by the command.
        QSet<QWidget *> before;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            before.insert(sub);
        CommandOutcome outcome;
        std::optional<Opened> modal;
        try {
            // PENNANT_SHOT_DIR set: each window as it looks, for a person to see.
            const QString shots = qEnvironmentVariable("PENNANT_SHOT_DIR");
            // The callback takes the picture before the window is rejected, while its contents are
            // still on view. Windows that are not modal do not come this way and are looked for
            // further down.
            modal = openThrough([&] { MainCommands().Run(pennant::test::CommandNamed(command).value()); }, [&](QWidget *w) {
                if (!shots.isEmpty())
                    w->grab().save(QStringLiteral("%1/%2.png").arg(shots, command));
            });
        } catch (const std::exception &e) {
            // An exception from one command becomes its outcome and is listed as a fault later, so
            // the walk still reaches the commands after it.
            outcome.what = QStringLiteral("threw: ") + QString::fromUtf8(e.what());
            return outcome;
        }
        QCoreApplication::processEvents();
        if (arranging.contains(command)) {
            const QList<QMdiSubWindow *> subs = main->mdiArea()->subWindowList();
            // Success needs exactly two windows, at least one of which has left the common place
            // of 0,0 with size 300x200. The other text names how many windows there were, which
            // shows whether opening or arranging went wrong.
            if (subs.size() == 2 && std::any_of(subs.cbegin(), subs.cend(), [&](QMdiSubWindow *sub) {
                    return sub->geometry() != stacked;
                }))
                outcome.what = QStringLiteral("arranges the open windows");
            else
                outcome.what = QStringLiteral("left %1 windows as they were").arg(subs.size());
            for (QMdiSubWindow *sub : subs)
                sub->close();
            QCoreApplication::processEvents();
            return outcome;
        }
        // A modal window takes precedence over anything else. Messages and addresses are
        // considered further down only when no window was found.
        if (modal) {
            outcome = {QStringLiteral("window %1 \"%2\"").arg(modal->className, modal->caption), modal->fits,
                       modal->size, modal->why};
        } else {
            // A window of its own, or one inside the main window.
            QList<QWidget *> shown;
            for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
                if (!before.contains(sub))
                    shown << sub;
            // Popup menus are top-level widgets too, but not windows a command is meant to open,
            // so they are left out.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible() && !before.contains(w) && !qobject_cast<QMenu *>(w))
                    shown << w;
            if (!shown.isEmpty()) {
                // Windows inside the main window were added first, so one of those is described in
                // preference to a separate window. The others are closed below without being
                // described.
                QWidget *frame = shown.first();
                // Inside the main window the frame is a QMdiSubWindow. The class and caption
                // wanted are those of the form it holds, while the size is measured on the frame,
                // which takes up the room.
                QWidget *inner = frame;
                if (auto *sub = qobject_cast<QMdiSubWindow *>(frame); sub && sub->widget())
                    inner = sub->widget();
                // A separate window is held to the full size rule. One inside the main window is
                // measured against 1366x768 by its own width and height, together with the same
                // test of its insides.
                outcome = {QStringLiteral("window %1 \"%2\"")
                               .arg(QString::fromLatin1(inner->metaObject()->className()), inner->windowTitle()),
                           frame->isWindow() ? fitsWithInsides(frame)
                                             : frame->width() <= 1366 && frame->height() <= 768 &&
                                                   widerInside(frame).isEmpty(),
                           frame->size(), widerInside(frame)};
            }
            for (QWidget *w : shown)
                w->close();
            QCoreApplication::processEvents();
        }
        // The first thing said counts, later ones are ignored. A request for a file name is
        // described by its title; other questions and messages by their text.
        if (outcome.what.isEmpty() && !person.asked.isEmpty()) {
            const ui::Question &first = person.asked.first();
            outcome.what = first.kind == ui::Question::Kind::OpenFileName
                               ? QStringLiteral("asks for a file \"%1\"").arg(first.title)
                               : QStringLiteral("says \"%1\"").arg(first.text);
        }
        // Reached with an empty text only when there was neither a window nor a word from the
        // program, so an address opened along with a message is not mentioned.
        if (outcome.what.isEmpty() && !opened.isEmpty())
            outcome.what = QStringLiteral("opens %1").arg(opened.first().toString());
        return outcome;
    };

    // What each command comes to, run from the main menu as the composition
    // leaves it. A window's caption is checked as the person sees it; a
    // message by its opening words.
    const std::map<QString, QString> expected = {
        {"Language1Click", R"(says "Select the language of the program")"},
        {"ImportfromWebExport1Click", R"(says "Use this option only under instruction from Kestrelby staff.)"},
        {"MemberImporter1Click", R"(window pennant::TImportForm "Member Import")"},
        {"TavrixRoster1Click", R"(asks for a file "Tavrix Roster")"},
        {"FixturefromExcel1Click", R"(window pennant::TImportForm "Fixture Import")"},
        {"MatchImportFile1Click", R"(window pennant::gameimport::TGameImporterForm "Match Import Administration")"},
        {"SeasonsClick", R"(window pennant::organisation::TEditSeasonsForm "Season Administration")"},
        {"AgeGroupsOnline1Click", R"(window pennant::organisation::TEditAgeGroupsForm "Age Group Administration")"},
        {"Sports1Click", R"(window pennant::organisation::TEditSportForm "Sports Administration")"},
        {"Sponsors1Click", R"(window pennant::organisation::TEditCodesForm "Editing Sponsor Name")"},
        {"Preferences1Click", R"(window pennant::TIDControlForm "Preferences")"},
        {"WorkstationConfiguration1Click", R"(window pennant::mail::TWorkstationSetupForm "Workstation Configuration")"},
        {"KestrelbyUploaderConfiguration1Click", R"(window pennant::sync::TEditUploaderProfilesForm "Uploader Profiles")"},
        {"PennantryStartupWizard1Click", R"(window pennant::TWizardStartup "Welcome to the )"},
        {"PostalCodeAdministration1Click", R"(window pennant::organisation::TEditPostcodeForm "Postal Code Administration")"},
        {"Reports1Click", R"(window pennant::TEditReportsForm "Report Maintenance")"},
        {"SecurityLevelAdministration1Click", R"(window pennant::organisation::TEditLevelsForm "Security Levels Administration")"},
        {"UserAdministration1Click", R"(window pennant::organisation::TEditUserForm "User Administration")"},
        {"NextNumberControl1Click", R"(window pennant::TIDControlForm "Next Number Control")"},
        {"Codes1Click", R"(window pennant::organisation::TEditCodesForm "Edit System Codes")"},
        {"ChangePassword1Click", R"(window pennant::organisation::TChangePasswordForm "Change Password")"},
        {"RegionsZones1Click", R"(window pennant::organisation::TEditCodesForm "Editing Zone Name")"},
        {"Leagues1Click", R"(window pennant::organisation::TEditLeaguesForm "League/Association Administration")"},
        {"Clubs1Click", R"(window pennant::organisation::TEditClubForm "Club Administration")"},
        {"Teams1Click", R"(window pennant::competitions::TEditTeamForm "Team Administration")"},
        {"MemberAdminClick", R"(window pennant::members::TEditPlayerForm "Members Administration")"},
        {"MemberTypes1Click", R"(window pennant::TEditMemberTypeForm "Member Package Administration")"},
        {"Categories1Click", R"(window pennant::mail::TEditCategoryForm "Mailing List Category Administration")"},
        {"EmailMembersGroups1Click", R"(window pennant::mail::TMailBoxForm "Email Centre")"},
        {"OutwardClearances1Click", R"(window pennant::members::TEditClearanceForm "Clearance Administration")"},
        {"Associations1Click", R"(window pennant::organisation::TEditLeaguesForm "Leagues for Clearance Administration")"},
        {"ClubsforClearances1Click", R"(window pennant::organisation::TEditClubForm "Club Administration")"},
        {"PlayerTribunalAdministration1Click", R"(window pennant::organisation::TEditTribunalForm "Tribunal Appearance Administration")"},
        {"Details1Click", R"(window pennant::competitions::TEditCompForm "Competition Details")"},
        {"VenueAdministrationClick", R"(window pennant::competitions::TEditGroundForm "Venue Administration")"},
        {"VenueTypes1Click", R"(window pennant::organisation::TEditCodesForm "Editing Venue Type")"},
        {"CustomFixtures1Click", R"(window pennant::TEditFixturesForm "Fixtures Administration")"},
        {"ExceptionDates1Click", R"(window pennant::competitions::TEditExDateForm "Exception Dates")"},
        {"GenerateFixture1Click", R"(window pennant::competitions::TPickCompForm "Fixture Generation")"},
        {"EditaRound1Click", R"(window pennant::competitions::TPickCompForm "Pick a Competition")"},
        {"CompetitionTypes1Click", R"(window pennant::organisation::TEditCodesForm "Editing Competition Type")"},
        {"Grades1Click", R"(window pennant::competitions::TEditGradeForm "Grades Administration")"},
        {"Seasons1Click", R"(window pennant::organisation::TEditCodesForm "Editing Season Name")"},
        {"RedrawFixture1Click", R"(window pennant::competitions::TPickCompForm "Fixture Re-draw")"},
        {"Undofixture1Click", R"(window pennant::competitions::TPickCompForm "Undoing Fixture")"},
        {"AddaRound1Click", R"(window pennant::competitions::TPickCompForm "Pick a Competition")"},
        {"DeleteaRound1Click", R"(window pennant::competitions::TPickCompForm "Pick a Competition")"},
        {"EditSeedTemplates1Click", R"(window pennant::competitions::TEditSeedForm "Seeding Administration")"},
        {"EditRoundDescriptions1Click", R"(window pennant::competitions::TEditRoundDescForm "Round Descriptor Administration")"},
        {"FinalsSystems1Click", R"(window pennant::TEditFixturesForm "Fixtures Administration")"},
        {"Finals1Click", R"(window pennant::competitions::TPickCompForm "Generate Finals Fixture")"},
        {"EditFixture1Click", R"(window pennant::competitions::TPickCompForm "Edit Finals Matches")"},
        {"EditFinalsTypes1Click", R"(window pennant::organisation::TEditCodesForm "Editing Match Type")"},
        {"ClashResolution1Click", R"(says "Please select an option")"},
        {"FixtureGrid1Click", R"(window pennant::TParamExpertForm "Select Date for Fixture Grid")"},
        {"Regrading1Click", R"(window pennant::organisation::TTeamMovementForm "Regrading")"},
        {"CareerStatsConfig1Click", R"(window pennant::TCareerStatsSetupForm "Career Statistics Administration")"},
        {"ConfigureStatsProfiles1Click", R"(window pennant::TEditStatsProfileForm "Statistics Profile Administration")"},
        {"Configuration1Click", R"(says "The Courtwise interface is available only when the default sport is Basketball.")"},
        {"CreateTeamGameFiles1Click", R"(says "The Courtwise interface is available only when the default sport is Basketball.")"},
        {"ImportMatches1Click", R"(says "The Courtwise interface is available only when the default sport is Basketball.")"},
        {"LaunchCourtwise1Click", R"(says "The Courtwise interface is available only when the default sport is Basketball.")"},
        {"FullMatchEntry1Click", R"(window pennant::competitions::TPickCompForm "Entering Match Results")"},
        {"QuickEntrybyDate1Click", R"(says "There are no matches in your data that support quick entry, quick entry applies only to team events.")"},
        {"MatchResults1Click", R"(window pennant::competitions::TPickCompForm "Pick a Competition")"},
        {"ViewLadder1Click", R"(window pennant::competitions::TPickCompForm "Ladder Administration")"},
        {"LadderAdjustments1Click", R"(window pennant::TEditLaddAdjForm2 "Ladder Adjustment Administration")"},
        {"LadderDesignClick", R"(window pennant::TLadderTemplates "Ladder Templates")"},
        {"ByesForfeitsAdjustment1Click", R"(window pennant::competitions::TGroupSelectCompsForm "Competition Selection")"},
        {"FairPlayTable1Click", R"(window pennant::competitions::TPickCompForm "Pick a Competition")"},
        {"CompetitionStatistics1Click", R"(window pennant::competitions::TPickCompForm "Player Statistics Administration")"},
        {"AggregateCareerStatistics1Click", R"(window pennant::TViewCareerStats "Player Career Statistics")"},
        {"RoundStatistics1Click", R"(window pennant::competitions::TPickCompForm "Player Round Statistics Administration")"},
        {"TeamStatistics1Click", R"(window pennant::competitions::TPickCompForm "Team Season Statistics")"},
        {"UploadTavrix3on3dataClick", R"(window pennant::TParamExpertForm "Select Season to Upload")"},
        {"UploadtoKestrelby1Click", R"(says "You have no current active profiles, would you like to go to configuration setup now to activate a profile?")"},
        {"UseTeamWins1Click", R"(window pennant::TParamExpertForm "Current Club Championship Points")"},
        {"UseTeamPoints1Click", R"(window pennant::TParamExpertForm "Current Club Championship Points")"},
        {"View1Click", R"(window pennant::TParamExpertForm "Current Club Championship Points")"},
        {"UmpireAllocation1Click", R"(says "Match Official Allocation cannot be done until you have scheduled some matches")"},
        {"UmpireAllocationByDate", R"(window pennant::TParamExpertForm "Select Date for Fixture Grid")"},
        {"UmpireAllocationByCompetition", R"(window pennant::organisation::TUpdateUmpiresForm "Match Official Allocation")"},
        {"UmpirePaymentsClick", R"(window pennant::organisation::TUmpirePay "Match Official Pay")"},
        {"Voting1Click", R"(window pennant::competitions::TPickCompForm "Pick a Competition")"},
        {"Viewtally1Click", R"(window pennant::competitions::TPickCompForm "Pick a Competition")"},
        {"EnterSponsorVotes1Click", R"(window pennant::competitions::TPickCompForm "Pick a Competition")"},
        {"ViewSponsorVoteTally1Click", R"(window pennant::competitions::TPickCompForm "Pick a Competition")"},
        {"VotingSystems1Click", R"(window pennant::competitions::TEditVoteSysForm "Voting System Administration")"},
        {"ContractTemplates1Click", R"(window pennant::TEditContractTemplatesForm "Contract Template Administration")"},
        {"Archive1Click", R"(window pennant::competitions::TCompArchiveForm "Competition Archiving")"},
        {"UnarchiveCompetitions1Click", R"(says "There are no competitions to unarchive.")"},
        {"Contents1Click", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"Searchforhelpon1Click", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"ReleaseNotesClick", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"OnlineOrderForm1Click", R"(opens https://www.kestrelby.com/pricing/)"},
        {"LicenceAgreement1Click", R"(says "The licence file is not present, please contact Kestrelby support to obtain this document.")"},
        {"SystemInfo1Click", R"(window pennant::TSystemInfoForm "System Information for computer - )"},
        {"CrystalReportsVersion1Click", R"(says "Report engine version 01, drawing with Qt )"},
        {"About1Click", R"(window pennant::TAboutBox "About )"},
        {"btnKestrelbySetupClick", R"(window pennant::sync::TEditUploaderProfilesForm "Uploader Profiles")"},
        {"btnReportCentreClick", R"(window pennant::TReportsForm "Report Centre")"},
        {"Administration2Click", R"(window pennant::competitions::TEditTeamForm "Team Administration")"},
        {"TournEditFixClick", R"(window pennant::TTournamentFixtureForm "Edit Fixture Template")"},
        {"ReportsHelpClick", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"HelpClick", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"Introduction1Click", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"Setup1Click", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"Membership1Click", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"CompetitionSetup1Click", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"DailyAdministration1Click", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"EndofSeason2Click", R"(opens https://help.kestrelby.com/pennantry/)"},
        {"Cascade1Click", R"(arranges the open windows)"},
        {"Tile1Click", R"(arranges the open windows)"},
        {"ArrangeIcons1Click", R"(arranges the open windows)"},
    };
    // Faults are collected and reported together at the end, so that one run shows everything that
    // has to be put right in the program or in the table.
    QStringList walked, faults;
    QString report;
    for (const TMainCommand &command : MainCommands().commands()) {
        if (command.name == QLatin1String("Exit1Click"))
            continue; // last: it closes the main window
        // Noted before the check for commands that do nothing, so those count as walked too. Exit
        // is not noted, so a line for it in the table would be reported as naming no command.
        walked << command.name;
        if (command.doesNothing) {
            // A command marked as doing nothing must have no line in the table. If it gains a
            // window one day, its mark has to go and a line has to be added.
            EXPECT_EQ(expected.count(command.name), 0u) << command.name.toStdString() << " does nothing by design";
            continue;
        }
        const CommandOutcome outcome = run(command.name);
        // Builds a line in the form of the table above, so the text can be pasted there. It holds
        // the whole outcome; where the end varies from machine to machine, the line has to be
        // shortened by hand.
        report += QStringLiteral("    {\"%1\", R\"(%2)\"},\n").arg(command.name, outcome.what);
        const bool notYet = outcome.what.contains(QLatin1String("is not available yet"));
        // Awaited: its own window, or the awaited window of the command or
        // the window hook it runs.
        const auto saysNotYet = [&](const QString &window) {
            return outcome.what == QStringLiteral("says \"The %1 window is not available yet.\"").arg(window);
        };
        // A command may say that its window is not available for three reasons: it is in the table
        // itself, it runs another command that is, or it runs a window hook that is. Begin and end
        // come from separate calls, so the function must return the same list each time.
        const bool awaited = std::any_of(AwaitedWindows().cbegin(), AwaitedWindows().cend(), [&](const TAwaitedWindow &a) {
            if (!a.hook.startsWith(QLatin1String("MainCommands: "))) {
                // An entry that is no command names a window hook. It is looked up among the
                // probes by its exact name, and the windows listed there are compared with the one
                // named in the message.
                const auto probe = std::find_if(InstallableHooks().cbegin(), InstallableHooks().cend(),
                                                [&](const THookProbe &p) { return p.name == a.hook; });
                return probe != InstallableHooks().cend() &&
                       std::any_of(probe->windowNames.cbegin(), probe->windowNames.cend(), saysNotYet);
            }
            // After the 14 characters of the prefix comes the command's name. If no such command
            // is found the pointer stays null, and the entry can then match only by its own name.
            const std::optional<MainCommand> named = pennant::test::CommandNamed(a.hook.mid(14));
            const TMainCommand *waiting = named ? MainCommands().find(*named) : nullptr;
            return a.hook == QStringLiteral("MainCommands: ") + command.name || (waiting && saysNotYet(waiting->caption));
        });
        // Nothing at all and an exception are told apart here. Either of them also fails the
        // comparison with the table below, so such a command gives more than one line.
        if (outcome.what.isEmpty())
            faults << command.name + QStringLiteral(": nothing happened");
        else if (outcome.what.startsWith(QLatin1String("threw")))
            faults << command.name + QStringLiteral(": ") + outcome.what;
        if (!outcome.fits)
            faults << QStringLiteral("%1: %2 does not fit (%3x%4) %5")
                          .arg(command.name, outcome.what)
                          .arg(outcome.size.width())
                          .arg(outcome.size.height())
                          .arg(outcome.why);
        if (notYet && !awaited)
            faults << command.name + QStringLiteral(": says not available yet but is not awaited");
        // The table's text is compared as a beginning. Entries may therefore stop before a part
        // that varies, such as the computer's name after "System Information for computer - ", and
        // for that reason some have no closing quotation mark.
        const auto it = expected.find(command.name);
        if (it == expected.end())
            faults << command.name + QStringLiteral(": not in the table: ") + outcome.what;
        else if (!outcome.what.startsWith(it->second))
            faults << QStringLiteral("%1: expected %2, came to %3").arg(command.name, it->second, outcome.what);
    }
    // Exit closes the main window.
    main->show();
    // The main window has to be on view first: the check for its being hidden after Exit would
    // mean nothing if it had not been shown before.
    QCoreApplication::processEvents();
    person.asked.clear();
    MainCommands().Run(MainCommand::Exit1Click);
    QCoreApplication::processEvents();
    // If the window is still there, the first question asked is given as the likely cause, since
    // the person answers with Cancel or No where these are offered.
    EXPECT_FALSE(main->isVisible()) << (person.asked.isEmpty() ? "" : person.asked.first().text.toStdString());
    // The recorder refers to a list that ends with this test, so the opener from before is put
    // back.
    sys::setUrlOpener(previousOpener);

    // The other direction of the comparison: a line left in the table after its command was
    // renamed or removed. Without this loop such lines would stay behind unnoticed.
    for (const auto &[name, what] : expected)
        if (!walked.contains(name))
            faults << name + QStringLiteral(": in the table but no such command");
    // PENNANT_COMMAND_OUTCOMES names a file: what each command came to,
    // written as the table's lines (for a person updating the table).
    if (!qEnvironmentVariableIsEmpty("PENNANT_COMMAND_OUTCOMES")) {
        // Written before the final check, so the file is there also when the table is out of date,
        // which is when it is needed.
        QFile out(qEnvironmentVariable("PENNANT_COMMAND_OUTCOMES"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Text))
            out.write(report.toUtf8());
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
