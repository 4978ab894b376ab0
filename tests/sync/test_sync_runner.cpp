// The one runner of the uploader window's synchronisations: the rights it
// asks before anything runs, the window it holds while the run goes on and
// gives back after a failure, and how a failure is reported.

#include "SyncFixture.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Rights.h"
#include "platform/db/DbError.h"
#include "sync/forms/KestrelbyForm.h"
#include "sync/forms/SyncRunner.h"
#include "LevelLetters.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>

#include <stdexcept>

namespace pennant::testing {
namespace {

using namespace sync;

class SyncRunnerTest : public SyncTest
{
public:
    ~SyncRunnerTest() override { UserRights().Clear(); }

    static QStringList statusTexts(TKestrelbyForm &form)
    {
        QStringList out;
        for (int r = 0; r < form.GridStatus->rowCount(); ++r)
            if (QTableWidgetItem *item = form.GridStatus->item(r, 0))
                out << item->text();
        return out;
    }
    QStringList shown() const
    {
        QStringList out;
        for (const auto &q : dialogs.asked())
            out << q.text;
        return out;
    }
};

// A level short of one right of what the uploader type writes: neither the
// profile is read nor the run started; the refusal names the first right
// missing, in the status console and the error box, and the buttons stay.
TEST_F(SyncRunnerTest, ARunIsRefusedBeforeItReadsAnythingWithoutTheRightsOfWhatItWrites)
{
    using test::LevelGranting;
    const struct {
        int type;
        QString level;
        QString refusal;
    } cases[] = {
        {MembershipUploader, LevelGranting({raPlayers}, wkAll), AreaRefusalText()},
        {MembershipUploader, LevelGranting({raUpload, raPlayers}, wkAdd | wkEdit), DeleteRefusalText()},
        {WarehouseUploader, LevelGranting({raUpload}, wkAll), AreaRefusalText()},
        {OnlineResultsUploader, LevelGranting({raUpload, raResults}), AddRefusalText()},
        {TallyboardUploader, LevelGranting({raUpload, raResults}, wkAdd), EditRefusalText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        SCOPED_TRACE(c.level.toStdString());
        UserRights().LoadFromLevelStr(c.level);
        dialogs.clear();
        TKestrelbyForm form(conn());
        int prepared = 0, worked = 0;
        SyncRunSteps steps;
        steps.prepare = [&] { return ++prepared > 0; };
        steps.hold = {form.Syncbutton, form.btnSetup};
        steps.work = [&] { ++worked; };
        EXPECT_FALSE(RunSyncInWindow(form, c.type, steps));
        EXPECT_EQ(prepared, 0);
        EXPECT_EQ(worked, 0);
        EXPECT_EQ(shown(), QStringList{c.refusal});
        EXPECT_TRUE(statusTexts(form).contains(c.refusal));
        EXPECT_TRUE(form.Syncbutton->isEnabled());
        EXPECT_FALSE(form.Synchronising());
    }
    // With every right the same run goes.
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    TKestrelbyForm form(conn());
    bool worked = false;
    SyncRunSteps steps;
    steps.work = [&] { worked = true; };
    EXPECT_TRUE(RunSyncInWindow(form, MembershipUploader, steps));
    EXPECT_TRUE(worked);
}

// While the run goes on its buttons are disabled, the window says
// synchronising and not cancelled and Close reads Cancel; after it, whether
// it ended, failed with a database error or a refusal, or was cancelled (Close
// disabled), the window is as before. A database failure is shown "in" the
// uploader type's synchronisation, a refusal with its own text.
TEST_F(SyncRunnerTest, TheWindowIsHeldWhileTheRunGoesOnAndGivenBackAfterAFailure)
{
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    const QString where = TKestrelbyForm::SyncActionName(WarehouseUploader);
    const struct {
        const char *name;
        std::function<void()> fail;
        bool ends;
        QStringList shown;
    } cases[] = {
        {"ends", [] {}, true, {}},
        {"cancelled", [] {}, true, {}},
        {"database error", [] { throw db::DbError(QStringLiteral("lock conflict on no wait transaction")); }, false,
         {ErrorMessageText(QStringLiteral("lock conflict on no wait transaction"), where)}},
        {"refusal", [] { throw EPYCException(QStringLiteral("The service refused the key")); }, false,
         {QStringLiteral("The service refused the key")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        TKestrelbyForm form(conn());
        form.AddStatusLine(true, false, QStringLiteral("from before"));
        form.RunState().Cancelled = true;
        int released = 0, failed = 0;
        bool heldWell = false;
        SyncRunSteps steps;
        steps.hold = {form.Syncbutton, form.btnSetup, form.btnSyncHistory};
        steps.closeSaysCancel = true;
        steps.work = [&] {
            heldWell = !form.Syncbutton->isEnabled() && !form.btnSetup->isEnabled() &&
                       !form.btnSyncHistory->isEnabled() && form.Synchronising() && !form.RunState().Cancelled &&
                       form.btnClose->text() == "Cancel" && statusTexts(form).isEmpty();
            if (QLatin1String(c.name) == QLatin1String("cancelled")) {
                // what Close answered Yes does while the run goes on
                form.SetSynchronising(false);
                form.btnClose->setEnabled(false);
            }
            c.fail();
        };
        steps.release = [&] { ++released; };
        steps.failed = [&] { ++failed; };
        EXPECT_EQ(RunSyncInWindow(form, WarehouseUploader, steps), c.ends);
        EXPECT_TRUE(heldWell);
        EXPECT_EQ(shown(), c.shown);
        EXPECT_EQ(released, 1);
        EXPECT_EQ(failed, c.ends ? 0 : 1);
        for (QPushButton *b : {form.Syncbutton, form.btnSetup, form.btnSyncHistory, form.btnClose})
            EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
        EXPECT_EQ(form.btnClose->text(), "Close");
        EXPECT_FALSE(form.Synchronising());
    }
}

// A failure of the preparation (reading the profile) is reported the same
// way and the window was never held; a failure that is neither a database
// error nor a refusal goes on to the caller once the window is given back.
TEST_F(SyncRunnerTest, OtherFailuresGoOnAfterTheWindowIsGivenBack)
{
    UserRights().LoadFromLevelStr(QString(LevelStrLength, QLatin1Char('T')));
    TKestrelbyForm form(conn());
    int failed = 0;
    bool worked = false;
    SyncRunSteps steps;
    steps.prepare = [] () -> bool { throw db::DbError(QStringLiteral("no profile table")); };
    steps.hold = {form.Syncbutton};
    steps.work = [&] { worked = true; };
    steps.failed = [&] { ++failed; };
    EXPECT_FALSE(RunSyncInWindow(form, MembershipUploader, steps));
    EXPECT_FALSE(worked);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(shown(), QStringList{ErrorMessageText(QStringLiteral("no profile table"),
                                                   TKestrelbyForm::SyncActionName(MembershipUploader))});

    dialogs.clear();
    steps.prepare = {};
    steps.work = [] { throw std::logic_error("no statistics module"); };
    EXPECT_THROW(RunSyncInWindow(form, MembershipUploader, steps), std::logic_error);
    EXPECT_EQ(failed, 2);
    EXPECT_TRUE(form.Syncbutton->isEnabled());
    EXPECT_FALSE(form.Synchronising());
    EXPECT_TRUE(dialogs.asked().isEmpty());
}

} // namespace
} // namespace pennant::testing
