#pragma once
// The report-running tests' surroundings: scratch settings, scripted
// dialogs, a main data module over a copy of the built database with the
// report fixture's matches and members, a report folder, the component the
// runs use, and a driver for the modal windows a run opens.

#include "ReportFixture.h"
#include "TestSql.h"

#include <ScratchSettings.h>

#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/UserRights.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "reports/KBYCrpe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QWidget>
#include <QDir>
#include <QPointer>
#include <QTimer>
#include <deque>
#include <functional>

namespace pennant::testing {

// Acts on the modal windows that open while the code under test runs: each
// step waits for a modal window of its class (other than the one the step
// before acted on) and acts on it. Buttons should be clicked queued
// (clickLater), since a click may open the next modal window. Whatever is
// still open after the time limit is rejected, so that a test never hangs.
class ModalDriver {
public:
    ModalDriver()
    {
        timer_.setInterval(15);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
        limit_.setSingleShot(true);
        QObject::connect(&limit_, &QTimer::timeout, [this] {
            failed_ = true;
            steps_.clear();
            while (QWidget *w = QApplication::activeModalWidget())
                if (auto *d = qobject_cast<QDialog *>(w))
                    d->reject();
                else
                    break;
        });
        limit_.start(30000);
    }
    template <class T> ModalDriver &then(std::function<void(T &)> step)
    {
        steps_.push_back([step](QWidget *w) {
            T *t = qobject_cast<T *>(w);
            if (!t)
                return false;
            step(*t);
            return true;
        });
        return *this;
    }
    bool done() const { return steps_.empty() && !failed_; }
    int stepsLeft() const { return int(steps_.size()); }

private:
    void poll()
    {
        if (steps_.empty())
            return;
        // a window the step before closed must be gone (its caller has
        // taken its result) before the next step acts
        if (last_ && !last_->isVisible())
            return;
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == last_.data() || !w->isVisible())
            return;
        if (steps_.front()(w)) {
            last_ = w;
            steps_.pop_front();
        }
    }
    QTimer timer_, limit_;
    std::deque<std::function<bool(QWidget *)>> steps_;
    QPointer<QWidget> last_;
    bool failed_ = false;
};

// Clicks a button once the event loop runs again.
inline void clickLater(QAbstractButton *button)
{
    QTimer::singleShot(0, button, [button] { button->click(); });
}

class RunTest : public ::testing::Test {
public:
    RunTest() : database(test::TestDatabase::Kind::Template), useDialogs(dialogs)
    {
        module.MainFIBDatabase.open(database.params());
        test::seedFixture(module.MainFIBDatabase);
        savedGlobals = Globals();
        savedRights = UserRights();
        Globals().ReportDir = reports.path();
        Globals().CustomReportDir = custom.path();
        Globals().InterfaceLanguage = QStringLiteral("EN");
        Globals().HideMissingReports = true;
        Globals().DefaultSport = 1;
        UserRights().LoadFromLevelStr(QString(50, u'T'));
        UserRights().SetLevel(50);
        SetReportEngine(&crpe);
        TKBYCrpe::SetPreviewHandler([this](TKBYCrpe &c) {
            ++previews;
            shownFormula = c.Report() ? c.Report()->recordSelectionFormula() : QString();
            if (c.Report())
                shownRows = int(c.Report()->fetch().rows.size());
        });
    }
    ~RunTest() override
    {
        TKBYCrpe::SetPreviewHandler({});
        SetReportEngine(nullptr);
        Globals() = savedGlobals;
        UserRights() = savedRights;
    }

    void exec(const QString &sql, const QVariantList &params = {}) { pennant::test::exec(module.MainFIBDatabase, sql, params); }
    QVariantList row(const QString &sql, const QVariantList &params = {}) { return pennant::test::row(module.MainFIBDatabase, sql, params); }

    test::ScratchSettings scratch;
    test::TestDatabase database;
    TMaindataModule module;
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
    test::TempDir reports, custom, files;
    TKBYCrpe crpe;
    int previews = 0;
    QString shownFormula;
    int shownRows = -1;

private:
    TGlobalState savedGlobals;
    TUserRights savedRights;
};

} // namespace pennant::testing
