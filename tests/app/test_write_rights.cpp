// Every write of the program asks the level's rights: the main menu's
// commands and the buttons and menu actions of the windows they open, run as
// a user whose level holds every area but not the Add, Edit and Delete
// rights, with every question answered by its default yes, leave every table
// of the database as it was, and every refusal names the right it missed.
// The walk works a window as a person would: it ticks its boxes and picks
// the entries of its filter lists (pressing what each of them offers anew),
// types into the cells its grids let it type into, and presses each command
// with every row of the window's lists selected.

#include "CommandNamed.h"
#include "LevelLetters.h"
#include "ScratchSettings.h"
#include "SignedIn.h"
#include "TableChecksums.h"
#include "TestDatabase.h"

#include "app/Composition.h"
#include "app/ConfigurationWindows.h"
#include "app/MainCommands.h"
#include "app/MainForm.h"
#include "app/Startup.h"
#include "competitions/CompetitionList.h"
#include "competitions/forms/CompsForm.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/ShellHooks.h"
#include "core/Terminology.h"
#include "core/Rights.h"
#include "ladders/StatsModule.h"
#include "maintenance/UserLogin.h"
#include "platform/ui/FieldBindings.h"
#include "results/forms/GeneralResultsForm.h"
#include "results/forms/PickMatchForm.h"
#include "shell/forms/FormHooks.h"

#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/sys/Desktop.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <optional>

using namespace pennant;
using namespace pennant::test;

namespace {

// A person who says yes: every message and question answered with Yes (else
// OK), every input and choice taken as offered; no file or folder is chosen.
class YesDialogs : public ui::Dialogs {
public:
    QList<ui::Question> asked;

protected:
    ui::Answer present(const ui::Question &q) override
    {
        asked << q;
        ui::Answer a;
        switch (q.kind) {
        case ui::Question::Kind::Message:
        case ui::Question::Kind::Ask:
            a.button = ui::Button::Cancel;
            for (ui::Button b : {ui::Button::Yes, ui::Button::Ok, ui::Button::YesToAll, ui::Button::Close,
                                 ui::Button::No, ui::Button::Cancel})
                if (q.buttons.testFlag(b)) {
                    a.button = b;
                    break;
                }
            break;
        case ui::Question::Kind::InputText:
            a.button = ui::Button::Ok;
            a.text = q.initial;
            break;
        case ui::Question::Kind::ChooseFromList:
            a.button = q.items.isEmpty() ? ui::Button::Cancel : ui::Button::Ok;
            a.index = q.current >= 0 ? q.current : 0;
            break;
        default:
            a.button = ui::Button::Cancel; // no file or folder
            break;
        }
        return a;
    }
};

// A button or action that only closes, helps or leaves.
bool leaves(const QString &caption)
{
    QString c = caption;
    c.remove(QLatin1Char('&'));
    c = c.trimmed().toLower();
    static const QStringList words{"close", "cancel", "help", "exit", "quit", "done", "back", "< back", "no"};
    return c.isEmpty() || words.contains(c) || c.startsWith(QLatin1String("print")) ||
           c.startsWith(QLatin1String("preview")) || c.startsWith(QLatin1String("help"));
}

class WriteRights : public ::testing::Test {
protected:
    WriteRights()
    {
        startSignedIn(module, database, settings);
        previousOpener = sys::setUrlOpener([](const QUrl &) { return true; });
    }
    ~WriteRights() override
    {
        sys::setUrlOpener(previousOpener);
        main.reset();
        endSignedIn(module);
    }

    void build()
    {
        main.reset();
        main = BuildComposition(module, stats, {});
        main->opening().timer().setInterval(std::numeric_limits<int>::max());
    }

    // Presses what a window offers that may write: its buttons and its menu
    // actions (the pop-up menus of its lists too), each once, in order. A
    // window one of them opens is pressed through as well, down to Depth,
    // and then closed.
    void pressThrough(QWidget *window, int depth)
    {
        if (!window || depth <= 0 || pressing.contains(window))
            return;
        pressing.insert(window);
        const auto done = qScopeGuard([&] { pressing.remove(window); });
        // Pages of a tabbed window: each page in turn, so that the buttons
        // of the pages not first shown are pressed too.
        if (everyPage) {
            for (QTabWidget *pages : window->findChildren<QTabWidget *>()) {
                for (int i = 0; i < pages->count() && window->isVisible(); ++i) {
                    if (!pages->isTabEnabled(i) || !pages->isTabVisible(i))
                        continue;
                    pages->setCurrentIndex(i);
                    QCoreApplication::processEvents();
                    pressButtons(window, depth);
                }
            }
        }
        pressButtons(window, depth);
        if (workWindows) {
            useFilters(window, depth);
            typeIntoGrids(window);
        }
        // The picker's menu offers its exchange commands only for some
        // sports and rows: here every one of them is pressed.
        const bool picker = everyPage && qobject_cast<results::TPickMatchForm *>(window);
        QList<QPointer<QAction>> actions;
        for (QAction *a : window->findChildren<QAction *>())
            if (!a->menu() && !a->isSeparator())
                actions << a;
        for (const QPointer<QAction> &a : actions) {
            if (!a || !window->isVisible())
                continue;
            if (picker) {
                a->setVisible(true);
                a->setEnabled(true);
            }
            if (!a->isEnabled() || leaves(a->text()))
                continue;
            press(window, a->text(), [a] { if (a) a->trigger(); }, depth);
        }
    }

    // Presses one command of Window (its rows selected first) and notes a write.
    void press(QWidget *window, const QString &caption, const std::function<void()> &action, int depth)
    {
        if (workWindows)
            selectRows(window);
        const qsizetype at = pressed.size();
        pressed << QStringLiteral("%1/%2").arg(window->windowTitle(), caption);
        closeWhatOpens(action, depth - 1);
        noteWriter(at);
    }

    // A box or list of Window that chooses what the window shows, not a
    // value of a record (those sit in a record's editors).
    static bool isFilter(QWidget *w, QWidget *window)
    {
        if (!w->isVisible() || !w->isEnabled())
            return false;
        for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
            if (qobject_cast<ui::FieldBindings *>(p) || qobject_cast<QAbstractItemView *>(p))
                return false;
        return true;
    }

    // The commands Window offers now: its visible, enabled buttons and its enabled actions.
    static QSet<QObject *> offered(QWidget *window)
    {
        QSet<QObject *> out;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if ((qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b)) && b->isVisible() && b->isEnabled())
                out.insert(b);
        for (QAction *a : window->findChildren<QAction *>())
            if (!a->menu() && !a->isSeparator() && a->isEnabled() && a->isVisible())
                out.insert(a);
        return out;
    }

    // Ticks each box and radio button of Window not ticked and picks each
    // entry of its filter lists in turn; after each, the commands it offers
    // anew are pressed.
    void useFilters(QWidget *window, int depth)
    {
        const auto pressNew = [&](const QSet<QObject *> &before) {
            for (QObject *o : offered(window)) {
                if (before.contains(o) || !window->isVisible())
                    continue;
                if (auto *b = qobject_cast<QAbstractButton *>(o); b && !leaves(b->text()))
                    press(window, b->text(), [b = QPointer<QAbstractButton>(b)] { if (b) b->click(); }, depth);
                else if (auto *a = qobject_cast<QAction *>(o); a && !leaves(a->text()))
                    press(window, a->text(), [a = QPointer<QAction>(a)] { if (a) a->trigger(); }, depth);
            }
        };
        QList<QPointer<QAbstractButton>> boxes;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if ((qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) && !b->isChecked() && isFilter(b, window))
                boxes << b;
        for (const QPointer<QAbstractButton> &b : boxes) {
            if (!b || !window->isVisible() || !b->isVisible() || !b->isEnabled() || b->isChecked())
                continue;
            const QSet<QObject *> before = offered(window);
            press(window, b->text(), [b] { if (b) b->click(); }, depth);
            pressNew(before);
        }
        QList<QPointer<QComboBox>> lists;
        for (QComboBox *c : window->findChildren<QComboBox *>())
            if (!c->isEditable() && c->count() > 1 && c->count() <= 12 && isFilter(c, window))
                lists << c;
        for (const QPointer<QComboBox> &c : lists) {
            for (int i = 0; c && i < c->count() && window->isVisible(); ++i) {
                if (i == c->currentIndex() || !c->isVisible() || !c->isEnabled())
                    continue;
                const QSet<QObject *> before = offered(window);
                press(window, c->itemText(i), [c, i] {
                    if (!c)
                        return;
                    c->setCurrentIndex(i);
                    emit c->activated(i);
                }, depth);
                pressNew(before);
            }
        }
    }

    // Selects every row of Window's lists (the current row of a list that
    // takes one row), so that a command acts on rows.
    static void selectRows(QWidget *window)
    {
        for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
            if (!view->isVisible() || !view->model() || view->model()->rowCount() == 0)
                continue;
            const auto mode = view->selectionMode();
            if (mode == QAbstractItemView::ExtendedSelection || mode == QAbstractItemView::MultiSelection)
                view->selectAll();
            else if (mode != QAbstractItemView::NoSelection && !view->currentIndex().isValid())
                view->setCurrentIndex(view->model()->index(0, 0));
        }
    }

    // Types into the first cell of each of Window's grids that takes typing:
    // a number one more, a date a day later, a text with a letter added.
    void typeIntoGrids(QWidget *window)
    {
        for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
            QAbstractItemModel *model = view->model();
            if (!view->isVisible() || !model || view->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            QModelIndex cell;
            for (int r = 0; r < std::min(3, model->rowCount()) && !cell.isValid(); ++r)
                for (int c = 0; c < model->columnCount() && !cell.isValid(); ++c)
                    if (model->flags(model->index(r, c)) & Qt::ItemIsEditable)
                        cell = model->index(r, c);
            if (!cell.isValid())
                continue;
            const QVariant was = cell.data(Qt::EditRole);
            QVariant typed;
            switch (was.typeId()) {
            case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: typed = was.toDouble() + 1; break;
            case QMetaType::QDate: typed = was.toDate().addDays(1); break;
            case QMetaType::QDateTime: typed = was.toDateTime().addDays(1); break;
            case QMetaType::Bool: typed = !was.toBool(); break;
            default: typed = was.toString() + QLatin1Char('x'); break;
            }
            press(window, QStringLiteral("typing in %1").arg(view->objectName()), [model, cell, typed] {
                model->setData(cell, typed, Qt::EditRole);
            }, 1);
        }
    }

    // Presses the visible, enabled buttons of Window that do not only leave.
    void pressButtons(QWidget *window, int depth)
    {
        QList<QPointer<QObject>> targets;
        for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
            if (qobject_cast<QPushButton *>(b) || qobject_cast<QToolButton *>(b))
                targets << b;
        for (const QPointer<QObject> &target : targets) {
            if (!target || !window->isVisible())
                continue;
            auto *b = qobject_cast<QAbstractButton *>(target.data());
            if (!b->isVisible() || !b->isEnabled() || leaves(b->text()))
                continue;
            press(window, b->text(), [b] { b->click(); }, depth);
        }
    }

    // The tables of the association that differ from Before. The round
    // editor's list of competitors is this workstation's scratch table,
    // rebuilt at each opening, and not counted.
    QStringList dataChanges(const TableChecksums &before)
    {
        QStringList changed = ChangedTables(before, ReadTableChecksums(module.MainFIBDatabase), viewTables);
        changed.removeIf([](const QString &t) { return t.startsWith(QLatin1String("TEMPEDITROUND")); });
        return changed;
    }

    // The first press (the At'th) after which a table differs from Baseline.
    void noteWriter(qsizetype at)
    {
        if (!baseline || !firstPress.isEmpty())
            return;
        if (const QStringList changed = dataChanges(*baseline); !changed.isEmpty())
            firstPress = pressed.at(at) + QStringLiteral(" wrote ") + changed.join(QStringLiteral(", "));
    }

    // Runs Action; each modal window it opens is pressed through (to Depth)
    // and closed.
    void closeWhatOpens(const std::function<void()> &action, int depth)
    {
        QTimer closer;
        closer.setInterval(20);
        QSet<QWidget *> handled;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            // A pop-up menu is put away; a window being pressed through
            // below this one is left to its own turn.
            if (QWidget *popup = QApplication::activePopupWidget()) {
                popup->close();
                return;
            }
            QWidget *w = QApplication::activeModalWidget();
            if (!w || pressing.contains(w))
                return;
            if (!handled.contains(w)) {
                handled.insert(w);
                fprintf(stderr, "  window %s \"%s\" at depth %d\n", w->metaObject()->className(),
                        qPrintable(w->windowTitle()), depth);
                closer.stop();
                pressThrough(w, depth);
                closer.start();
            }
            if (!w->isVisible())
                return;
            if (auto *d = qobject_cast<QDialog *>(w))
                d->reject();
            else
                w->close();
            if (w->isVisible())
                w->hide();
        });
        closer.start();
        try {
            action();
        } catch (const std::exception &e) {
            thrown << QString::fromUtf8(e.what());
        }
        closer.stop();
        QCoreApplication::processEvents();
    }

    // Runs a main-menu command and presses through what it opens: its modal
    // windows and the windows it leaves open (closed afterwards).
    void walkCommand(const QString &command, int depth)
    {
        QSet<QWidget *> before;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                before.insert(w);
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            before.insert(sub);
        closeWhatOpens([&] { MainCommands().Run(pennant::test::CommandNamed(command).value()); }, depth);
        QList<QWidget *> shown;
        for (QMdiSubWindow *sub : main->mdiArea()->subWindowList())
            if (!before.contains(sub))
                shown << sub;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && !before.contains(w) && !qobject_cast<QMenu *>(w) && w != main.get())
                shown << w;
        for (QWidget *w : shown) {
            QWidget *inner = w;
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w); sub && sub->widget())
                inner = sub->widget();
            pressThrough(inner, depth);
            closeWhatOpens([w] { w->close(); }, 1);
        }
        QCoreApplication::processEvents();
    }

    // A season under way: a competition of four teams with a member each,
    // a round played and one to play today.
    void seedSeason()
    {
        const int compId = competitions::AddDefaultCompetition(module.MainFIBDatabase, 12, {0, -1, true});
        ASSERT_GT(compId, 0);
        {
            db::Transaction tr(module.MainFIBDatabase);
            const auto exec = [&tr](const QString &sql, const QVariantList &params = {}) { db::exec(tr, sql, params); };
            exec(QStringLiteral("insert into COMP (COMP_ID, NAME, SPORT_ID, LADDER_ID, COMPSTYLE, WIN_PTS, LOSS_PTS, "
                                "DRAW_PTS, DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, FORFEIT_WIN_FOR, "
                                "FORFEIT_WIN_AGST, RECSTATUS, NUM_ROUNDS, HASRESULTS) select 9901, 'Seniors', ID, 3, 1, "
                                "WIN_PTS, LOSS_PTS, DRAW_PTS, DRAW_PTS_NO_SCORE, BYE_PTS, FORFEIT_PTS, FORFEIT_PTS_AG, "
                                "FORFEIT_WIN_FOR, FORFEIT_WIN_AGST, 1, 3, 'T' from SPORTS where ID=1"));
            exec(QStringLiteral("insert into COMPGROUPS (COMPID, GROUPNO, GROUPNAME, NUMROUNDS) values (9901, -1, "
                                "'Normal Season', 3)"));
            for (int t = 1; t <= 4; ++t) {
                exec(QStringLiteral("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME) values (?, ?, ?)"),
                     {9910 + t, QStringLiteral("Team %1").arg(t), QStringLiteral("Team %1").arg(t)});
                exec(QStringLiteral("insert into COMPETITORS (COMPID, COMPETITORID, GROUPNO, RECSTATUS) values (9901, ?, "
                                    "-1, 1)"),
                     {9910 + t});
                exec(QStringLiteral("insert into PLAYRAW (PLAYER_ID, FIRST_NAME, SURNAME) values (?, 'Pat', ?)"),
                     {9000 + t, QStringLiteral("Walker%1").arg(t)});
            }
            const auto match = [&](int id, int round, int team1, int team2, bool played) {
                exec(QStringLiteral("insert into MATCHES (MATCH_ID, COMP_ID, GROUPNO, ROUNDNO, TEAM_1, TEAM_2, PLAYED, "
                                    "RECSTATUS, MATCH_DATE, LOCKED, FORFEIT, INCLUDE_IN_STATS, TEAM_1_SCORE, "
                                    "TEAM_2_SCORE, WINNER) values (?, 9901, -1, ?, ?, ?, ?, 1, ?, 'F', 'F', 'T', ?, ?, ?)"),
                     {id, round, team1, team2, played ? "T" : "F", QDate::currentDate().addDays(round == 1 ? -7 : 0),
                      played ? QVariant(10) : QVariant(), played ? QVariant(5) : QVariant(),
                      played ? QVariant(team1) : QVariant()});
            };
            match(99001, 1, 9911, 9912, true);
            match(99002, 1, 9913, 9914, true);
            match(99003, 2, 9911, 9913, false);
            match(99004, 2, 9912, 9914, false);
            exec(QStringLiteral("update KBYUploaderProfiles set IsActive='T'"));
            tr.commit();
        }
    }

    // The lists whose commands act on chosen rows: postal codes, teams
    // outside any competition (one of them archived) and tribunal records
    // (one of them archived) of the season's members.
    void seedLists()
    {
        db::Transaction tr(module.MainFIBDatabase);
        const auto exec = [&tr](const QString &sql, const QVariantList &params = {}) { db::exec(tr, sql, params); };
        for (int i = 1; i <= 3; ++i)
            exec(QStringLiteral("insert into POSTCODE (NO_, NAME, POSTCODE, STATE, REGION) values (?, ?, ?, 'VIC', "
                                "'Australia')"),
                 {99100 + i, QStringLiteral("Place %1").arg(i), QStringLiteral("30%1").arg(i)});
        for (int t = 1; t <= 3; ++t)
            exec(QStringLiteral("insert into TEAMS (TEAM_ID, NAME, LADDER_NAME, RECSTATUS) values (?, ?, ?, ?)"),
                 {9920 + t, QStringLiteral("Loose %1").arg(t), QStringLiteral("Loose %1").arg(t), t == 3 ? 0 : 1});
        for (int k = 1; k <= 3; ++k)
            exec(QStringLiteral("insert into TRIBUNAL (TRIBUNAL_ID, PLAYER_ID, TEAM_ID, COMP_ID, CHARGE_DATE, OFFENCE, "
                                "RESULT, PENALTY_MATCHES, RECSTATUS) values (?, ?, 9911, 9901, ?, 'Striking', 'Guilty', "
                                "2, ?)"),
                 {99200 + k, 9000 + k, QDate::currentDate().addDays(-k), k == 3 ? 0 : 1});
        tr.commit();
    }

    // The refusals the person was shown (a message about rights).
    QStringList refusals() const
    {
        QStringList out;
        for (const ui::Question &q : person.asked)
            if (q.text.contains(QLatin1String("rights")) && !out.contains(q.text))
                out << q.text;
        return out;
    }

    ScratchSettings settings;
    YesDialogs person;
    ui::ScopedDialogs usePerson{person};
    TestDatabase database{TestDatabase::Kind::Template};
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    std::unique_ptr<TPennantryMainForm> main;
    sys::UrlOpener previousOpener;
    // What a window keeps of how it is looked at, not data of the association:
    // the member list's grid layouts (a layout chosen the first time is made
    // from the standard one).
    const QStringList viewTables{QStringLiteral("LAYOUTS"), QStringLiteral("LAYOUTDATA")};
    QStringList pressed, thrown;
    QSet<QWidget *> pressing;
    // Every page of a tabbed window is pressed through, not only the first.
    bool everyPage = false;
    // Boxes ticked, filter lists worked, grids typed into, rows selected.
    bool workWindows = true;
    std::optional<TableChecksums> baseline;
    QString firstPress;
};

// The commands that only arrange, help, leave or show what is there.
bool notWalked(const TMainCommand &c)
{
    static const QStringList skipped{"Exit1Click", "Cascade1Click", "Tile1Click", "ArrangeIcons1Click",
                                     "Language1Click"};
    return c.doesNothing || skipped.contains(c.name);
}

TEST_F(WriteRights, ALevelWithoutAddEditAndDeleteWritesNothingFromTheMainMenu)
{
    build();
    seedSeason();
    seedLists();
    UserRights().LoadFromLevelStr(test::LevelRefusing({}, wkAll));
    // The windows that live in the main window's work area are pressed only
    // where they can be seen.
    main->show();
    QCoreApplication::processEvents();

    const TableChecksums before = ReadTableChecksums(module.MainFIBDatabase);
    baseline = before;
    QStringList walked, refusalsSeen;
    QString firstWriter;
    for (const TMainCommand &command : MainCommands().commands()) {
        if (notWalked(command))
            continue;
        // PENNANT_WALK_ONLY: the commands to walk, by name (for a person
        // looking at one of them); the counts below are then not asked.
        if (const QString only = qEnvironmentVariable("PENNANT_WALK_ONLY");
            !only.isEmpty() && !only.split(QLatin1Char(',')).contains(command.name))
            continue;
        walked << command.name;
        fprintf(stderr, "walking %s\n", qPrintable(command.name));
        person.asked.clear();
        walkCommand(command.name, 3);
        for (const ui::Question &q : person.asked)
            fprintf(stderr, "  asked: %s\n", qPrintable(q.describe()));
        for (const QString &text : refusals())
            if (text != command.refusal) // a command's own wording, as given for it
                refusalsSeen << command.name + QStringLiteral(": ") + text;
        if (const QStringList changed =
                ChangedTables(before, ReadTableChecksums(module.MainFIBDatabase), viewTables);
            !changed.isEmpty() && firstWriter.isEmpty())
            firstWriter = command.name + QStringLiteral(" wrote ") + changed.join(QStringLiteral(", "));
    }
    const TableChecksums after = ReadTableChecksums(module.MainFIBDatabase);

    // PENNANT_PRESSED names a file: every button and action pressed, a line
    // each (for a person checking what the walk reached).
    if (!qEnvironmentVariableIsEmpty("PENNANT_PRESSED")) {
        QFile out(qEnvironmentVariable("PENNANT_PRESSED"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Text))
            out.write(pressed.join(QLatin1Char('\n')).toUtf8());
    }
    EXPECT_EQ(firstWriter.toStdString(), "");
    EXPECT_EQ(firstPress.toStdString(), "");
    if (qEnvironmentVariableIsEmpty("PENNANT_WALK_ONLY")) {
        EXPECT_GT(walked.size(), 100);
        EXPECT_GT(pressed.size(), walked.size());
        EXPECT_FALSE(refusalsSeen.isEmpty());
    }
    EXPECT_EQ(ChangedTables(before, after, viewTables).join(QStringLiteral(", ")).toStdString(), "")
        << pressed.join(QLatin1Char('\n')).toStdString();
    // Every refusal says which right was missing.
    const QRegularExpression named(QStringLiteral("rights to (add|edit|delete) data|must have (add|edit|delete)"));
    for (const QString &seen : refusalsSeen)
        EXPECT_TRUE(seen.contains(named)) << seen.toStdString();
    // The commands that name a write right refuse at once, with that right.
    for (const TMainCommand &command : MainCommands().commands()) {
        if (command.kinds == wkNone || notWalked(command))
            continue;
        person.asked.clear();
        EXPECT_FALSE(MainCommands().Run(command.id)) << command.name.toStdString();
        ASSERT_FALSE(person.asked.isEmpty()) << command.name.toStdString();
        const QString expected = !command.refusal.isEmpty()     ? command.refusal
                                 : (command.kinds & wkAdd)  ? AddRefusalText()
                                 : (command.kinds & wkEdit) ? EditRefusalText()
                                                            : DeleteRefusalText();
        EXPECT_EQ(person.asked.first().text, expected) << command.name.toStdString();
    }
}

// The windows reached only through a chosen competition or match: the match
// picker in its result, round, vote and sponsor vote modes with every action
// of its menu, every page of the competition form (the draw and its dates)
// and full match entry on a played and an unplayed match.
TEST_F(WriteRights, ALevelWithoutAddEditAndDeleteWritesNothingFromThePickerDrawsAndMatchEntry)
{
    build();
    seedSeason();
    UserRights().LoadFromLevelStr(test::LevelRefusing({}, wkAll));
    main->show();
    QCoreApplication::processEvents();
    everyPage = true;
    // The lists' boxes, filters and typing are worked through by the main
    // menu's walk; here the pages and the picker's menu (kept to its time).
    workWindows = false;
    // The picker's export commands write into the working folder when no
    // folder is set up: a scratch one here.
    const QString previousFolder = QDir::currentPath();
    const QString folder = settings.path(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QDir::setCurrent(folder);
    const auto restoreFolder = qScopeGuard([&] { QDir::setCurrent(previousFolder); });

    const TableChecksums before = ReadTableChecksums(module.MainFIBDatabase);
    baseline = before;
    QStringList refusalsSeen;
    QString firstWriter;
    const auto walk = [&](const QString &what, const std::function<void()> &open) {
        fprintf(stderr, "walking %s\n", qPrintable(what));
        person.asked.clear();
        closeWhatOpens(open, 3);
        for (const ui::Question &q : person.asked)
            fprintf(stderr, "  asked: %s\n", qPrintable(q.describe()));
        for (const QString &text : refusals())
            refusalsSeen << what + QStringLiteral(": ") + text;
        if (const QStringList changed = dataChanges(before); !changed.isEmpty()) {
            fprintf(stderr, "  changed: %s\n", qPrintable(changed.join(QStringLiteral(", "))));
            if (firstWriter.isEmpty())
                firstWriter = what + QStringLiteral(" wrote ") + changed.join(QStringLiteral(", "));
        }
    };
    for (int mode : {0, 1, 3, 4})
        walk(QStringLiteral("match picker %1").arg(mode), [&] {
            results::ShowMatchPickerWindow(module.MainFIBDatabase, mode, 9901, 1, {}, true);
        });
    walk(QStringLiteral("competition form"),
         [&] { competitions::ShowCompsForm(module.MainFIBDatabase, 9901, 1, false, main.get()); });
    for (int match : {99001, 99003})
        walk(QStringLiteral("full match entry %1").arg(match),
             [&] { results::OpenGeneralResultsForm(match, 1, main.get()); });

    if (!qEnvironmentVariableIsEmpty("PENNANT_PRESSED")) {
        QFile out(qEnvironmentVariable("PENNANT_PRESSED"));
        if (out.open(QIODevice::WriteOnly | QIODevice::Text))
            out.write(pressed.join(QLatin1Char('\n')).toUtf8());
    }
    EXPECT_EQ(firstWriter.toStdString(), "");
    EXPECT_EQ(firstPress.toStdString(), "");
    EXPECT_EQ(dataChanges(before).join(QStringLiteral(", ")).toStdString(), "")
        << pressed.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(refusalsSeen.isEmpty());
    const QRegularExpression named(QStringLiteral("rights to (add|edit|delete) data|must have (add|edit|delete)"));
    for (const QString &seen : refusalsSeen)
        EXPECT_TRUE(seen.contains(named)) << seen.toStdString();
    // The walk reached the writes it is about.
    for (const QString &reached :
         {QStringLiteral("Select Match for Entering Results/Select"),
          QStringLiteral("Select Match for Entering Results/Import a Tavrix Game File"),
          QStringLiteral("Select Match for Entering Results/Import Match from Playtrace"),
          QStringLiteral("Select Match for Entering Results/Process as Non-Competitive"),
          QStringLiteral("Edit a Round/OK"), QStringLiteral("Competition Details - Seniors/Generate Fixture"),
          QStringLiteral("Competition Details - Seniors/Create Round Dates From Fixture"),
          QStringLiteral("Full Match Entry/OK")})
        EXPECT_TRUE(pressed.contains(reached)) << reached.toStdString();
}

// The walk is able to write: with every right, a few representative
// commands pressed through the same way do change their tables.
TEST_F(WriteRights, ALevelWithTheRightsDoesWriteThroughTheSameWalk)
{
    build();
    seedSeason();
    seedLists();
    UserRights().LoadFromLevelStr(test::LevelRefusing({}));
    main->show();
    QCoreApplication::processEvents();
    // The table each walk is to reach: the rows typed in a grid, archived
    // from a filtered list or from a list's menu.
    const std::pair<const char *, const char *> walks[] = {{"UmpirePaymentsClick", nullptr},
                                                           {"Clubs1Click", nullptr},
                                                           {"PostalCodeAdministration1Click", "POSTCODE"},
                                                           {"Teams1Click", "TEAMS"},
                                                           {"PlayerTribunalAdministration1Click", "TRIBUNAL"}};
    for (const auto &[command, table] : walks) {
        SCOPED_TRACE(command);
        const TableChecksums before = ReadTableChecksums(module.MainFIBDatabase);
        walkCommand(QString::fromLatin1(command), 3);
        const QStringList changed = ChangedTables(before, ReadTableChecksums(module.MainFIBDatabase));
        EXPECT_FALSE(changed.isEmpty());
        if (table != nullptr) {
            EXPECT_TRUE(changed.join(", ").contains(QString::fromLatin1(table) + " (")) << changed.join(", ").toStdString();
        }
    }
}

// With the rights, the same presses of the picker and the competition form
// do write: the round dates are made and the matches change.
TEST_F(WriteRights, ALevelWithTheRightsWritesFromThePickerAndTheDrawPages)
{
    build();
    seedSeason();
    UserRights().LoadFromLevelStr(test::LevelRefusing({}));
    everyPage = true;
    const QString previousFolder = QDir::currentPath();
    const QString folder = settings.path(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QDir::setCurrent(folder);
    const auto restoreFolder = qScopeGuard([&] { QDir::setCurrent(previousFolder); });

    const TableChecksums before = ReadTableChecksums(module.MainFIBDatabase);
    closeWhatOpens([&] { competitions::ShowCompsForm(module.MainFIBDatabase, 9901, 1, false, nullptr); }, 1);
    closeWhatOpens([&] { results::ShowMatchPickerWindow(module.MainFIBDatabase, 0, 9901, 1, {}, true); }, 1);
    const QString changed = dataChanges(before).join(QStringLiteral(", "));
    EXPECT_TRUE(changed.contains(QLatin1String("COMPDATES"))) << changed.toStdString();
    EXPECT_TRUE(changed.contains(QLatin1String("MATCHES"))) << changed.toStdString();
}

// The start-up wizard writes the settings row: without Config and Edit it is
// refused and stays due; with them it opens. The set-up of the uploader
// offered by its windows needs Config.
TEST_F(WriteRights, TheStartupWizardNeedsConfigAndEdit)
{
    build();
    {
        db::Transaction tr(module.MainFIBDatabase);
        db::Query(tr, QStringLiteral("update IDCtrl set RunSetupWizard='T'")).execute();
        tr.commit();
    }
    const auto wizardShown = [&](const std::function<void()> &action) {
        bool shown = false;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                shown = true;
                d->reject();
            }
        });
        closer.start();
        action();
        closer.stop();
        return shown;
    };
    for (const QString &level : {test::LevelWithout(wkEdit), test::LevelWithout(raConfig)}) {
        SCOPED_TRACE(level.toStdString());
        UserRights().LoadFromLevelStr(level);
        person.asked.clear();
        EXPECT_FALSE(wizardShown([] { RunStartupWizard(nullptr, true); }));
        ASSERT_EQ(person.asked.size(), 1);
        EXPECT_EQ(person.asked.first().text,
                  StartupWizardDueRefusal(level == test::LevelWithout(wkEdit) ? EditRefusalText() : AreaRefusalText()));
        person.asked.clear();
        EXPECT_FALSE(wizardShown([] { MainCommands().Run(MainCommand::PennantryStartupWizard1Click); }));
        ASSERT_FALSE(person.asked.isEmpty());
        EXPECT_TRUE(person.asked.first().text.startsWith(QLatin1String("You do not have access rights")));
    }
    {
        db::Transaction tr(module.MainFIBDatabase, db::TransactionOptions::readOnlyCommitted());
        db::Query q(tr, QStringLiteral("select RunSetupWizard from IDCtrl"));
        q.open();
        EXPECT_EQ(q.asString(0), QStringLiteral("T"));
    }
    UserRights().LoadFromLevelStr(test::LevelRefusing({}));
    EXPECT_TRUE(wizardShown([] { RunStartupWizard(nullptr, true); }));
}

} // namespace
