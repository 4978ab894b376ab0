#pragma once
// The whole program signed in, for tests that open main commands' windows
// from the menu and from other windows: the windows an action opens are
// noted and closed, and what the dialogs service was asked is kept.

#include "LevelLetters.h"
#include "ScratchSettings.h"
#include "SignedIn.h"
#include "TestDatabase.h"
#include "TestSql.h"

#include "app/Composition.h"
#include "app/MainForm.h"
#include "competitions/forms/CompsForm.h"
#include "core/MainCommand.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "ladders/StatsModule.h"

#include <platform/dialogs/ScriptedDialogs.h>

#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace pennant::test {

// Every position granted.
inline QString everyRight() { return QString(LevelStrLength, QLatin1Char('T')); }

// Every right but those the command asks (its areas and kinds of write).
inline QString levelRefusedBy(MainCommand command)
{
    const TMainCommandRights &rights = MainCommandRights(command);
    return LevelRefusing(rights.areas, rights.kinds);
}

inline QPushButton *buttonWithHint(QWidget &window, const QString &hint)
{
    for (QPushButton *b : window.findChildren<QPushButton *>())
        if (b->toolTip() == hint || b->accessibleName() == hint)
            return b;
    return nullptr;
}

class CommandWindows : public ::testing::Test {
protected:
    CommandWindows()
    {
        startSignedIn(module, database, settings);
        main = BuildComposition(module, stats, {});
        main->opening().timer().setInterval(std::numeric_limits<int>::max());
    }
    ~CommandWindows() override
    {
        closeWorkArea();
        main.reset();
        endSignedIn(module);
    }
    db::Connection &conn() { return module.MainFIBDatabase; }
    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(conn(), sql, params); }
    QVariant scalar(const QString &sql) { return pennant::test::scalar(conn(), sql); }

    // Runs Action; the classes of the windows it shows are noted in order:
    // modal ones as they open (each is closed, or accepted where Accepting
    // says so), and with WorkArea the windows left showing when it ends (the
    // main window's work area too; they are closed).
    QStringList windowsOf(const std::function<void()> &action, bool workArea = true)
    {
        QStringList seen;
        const auto note = [&seen](QWidget *w) {
            const QString name = QString::fromLatin1(w->metaObject()->className());
            if (!seen.contains(name))
                seen << name;
        };
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            note(w);
            if (auto *d = qobject_cast<QDialog *>(w))
                accepting && accepting(w) ? d->accept() : d->reject();
            if (w->isVisible())
                w->hide();
        });
        closer.start();
        // An action shows its failures itself: one escaping it would end the program.
        try {
            action();
        } catch (const std::exception &e) {
            ADD_FAILURE() << "a failure escaped: " << e.what();
        }
        closer.stop();
        if (!workArea)
            return seen;
        QApplication::processEvents();
        for (QWidget *w : QApplication::allWidgets())
            if ((w->inherits("pennant::ui::Form") || w->inherits("pennant::ui::FormWidget")) &&
                (w->isVisible() || (main && main->isAncestorOf(w) && w->isVisibleTo(main.get()))))
                note(w);
        closeWorkArea();
        return seen;
    }
    // The first modal window Action opens (its class), every one closed.
    std::optional<QString> firstWindowOf(const std::function<void()> &action)
    {
        const QStringList seen = windowsOf(action, false);
        return seen.isEmpty() ? std::nullopt : std::optional<QString>(seen.first());
    }
    void closeWorkArea()
    {
        for (QMdiSubWindow *sub : main ? main->findChildren<QMdiSubWindow *>() : QList<QMdiSubWindow *>())
            sub->close();
        QApplication::processEvents();
    }
    // The competition window of CompId, as the competition picker opens it.
    std::unique_ptr<competitions::TCompsForm> openCompetition(int compId)
    {
        auto form = std::make_unique<competitions::TCompsForm>(conn());
        form->CompID = compId;
        form->FormMode = 2;
        form->FormShow();
        return form;
    }
    // Presses the quick-add button of Hint in the competition window of CompId.
    void pressInCompetition(int compId, const char *hint)
    {
        const auto form = openCompetition(compId);
        QPushButton *b = buttonWithHint(*form, QString::fromLatin1(hint));
        ASSERT_NE(b, nullptr) << hint;
        b->click();
    }
    QStringList texts() const
    {
        QStringList shown;
        for (const auto &q : dialogs.asked())
            shown << q.text;
        return shown;
    }

    // A window the closer accepts instead of closing (a step an action passes on its way).
    std::function<bool(QWidget *)> accepting;
    ScratchSettings settings;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs{dialogs};
    TestDatabase database{TestDatabase::Kind::Template};
    TMaindataModule module;
    TStatsModule stats{module.MainFIBDatabase};
    std::unique_ptr<TPennantryMainForm> main;
};

} // namespace pennant::test
