// The upload flags frame offscreen: what each kind shows and offers, and the
// set and clear commands over the selected matches or competitions.
#include "PlaytraceFixture.h"

#include "platform/db/DataSet.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ui/DataGrid.h"
#include "sync/LiveScoringFlags.h"
#include "sync/LiveScoringText.h"
#include "sync/forms/PTXTYXFrame.h"

#include <QAction>
#include <QMenu>
#include "BuildPaths.h"

using namespace pennant;
using namespace pennant::sync;

namespace {

// Drives the upload flags frame through its menu and click handlers, with scripted answers in
// place of real dialogs, and then reads the flag columns back from the database. A test builds the
// frame for one kind, selects rows, queues the answer to the confirmation and only then triggers
// the command, because the dialog is answered while the command runs. The last test leaves the
// frame out and calls the flag function directly inside a transaction that it rolls back.
class PTXTYXFrameTest : public pennant::testing::PlaytraceTest
{
protected:
    PTXTYXFrameTest() : useDialogs(dialogs) {}

    // The frame of a kind, prepared, on competition 500.
    std::unique_ptr<TfraPTXTYX> frame(int kind)
    {
        auto f = std::make_unique<TfraPTXTYX>(conn(), kind);
        f->resize(1000, 600);
        f->Prepare();
        // Moves to the competition whose matches flagged() counts, so the selection and the
        // database check concern the same rows.
        f->CompetitionView()->dataSet().locate("COMP_ID", CompID);
        return f;
    }
    QStringList shownItems(TfraPTXTYX &f)
    {
        // The popup handler is called directly, without opening the menu, so that item visibility
        // is up to date before it is read. The names come back in menu order, which the expected
        // lists must follow.
        f.UploadFlagsMenuPopup();
        QStringList names;
        for (QAction *a : f.UploadFlagsMenu()->actions())
            if (a->isVisible())
                names << a->objectName();
        return names;
    }
    int flagged(const char *column)
    {
        // A column name cannot be bound as a parameter, so it is put into the text; callers pass
        // literals. Rows with another Recstatus are not counted.
        return scalar(QStringLiteral("select count(*) from Matches where Comp_ID=500 and Recstatus=1 and %1='T'")
                          .arg(column))
            .toInt();
    }

    // Must stay declared before useDialogs, which is constructed from it and is destroyed first.
    ui::ScriptedDialogs dialogs;
    ui::ScopedDialogs useDialogs;
};

} // namespace

TEST_F(PTXTYXFrameTest, EachKindShowsItsColumnsAndItsMenuItems)
{
    const struct {
        int kind;
        QStringList items;
        bool matchesShown;
        QStringList shownMatchColumns;
    } cases[] = {
        {TfraPTXTYX::PlaytraceKind,
         {"UploadtoPlaytrace", "ClearUploadtoPlaytrace", "SelectAll", "Export"},
         true,
         {"Round", "Team 1", "Team 2", "Venue", "Playtrace Upload", "Last Playtrace Upload", "Date", "Time", "MatchKey"}},
        {TfraPTXTYX::TallyboardKind,
         {"UploadtoTallyboard", "ClearUploadtoTallyboard", "SelectAll", "Export"},
         true,
         {"Round", "Team 1", "Team 2", "Venue", "TYX Upload", "Last Uploaded to TYX", "Date", "Time"}},
        {TfraPTXTYX::Tavrix3on3Kind,
         {"SetUploadtoTavrix3on3", "ClearUploadtoTavrix3on3", "SelectAll", "Export"},
         false,
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        auto f = frame(c.kind);
        // Qt reports a child widget as not visible until its window is shown, so the isVisible()
        // check below depends on this call.
        f->show();
        // Saved for looking at; nothing compares the image.
        f->grab().save(QStringLiteral(PLAYTRACE_ACTUAL_DIR "/upload_flags_kind%1.png").arg(c.kind));
        EXPECT_EQ(shownItems(*f), c.items);
        EXPECT_EQ(f->CompetitionGridGameView()->isVisible(), c.matchesShown);
        if (c.matchesShown) {
            QStringList shown;
            auto *grid = f->CompetitionGridGameView();
            // Hidden columns remain in the model, so they are skipped, and the headers are
            // compared in model order.
            for (int i = 0; i < grid->model()->columnCount(); ++i)
                if (!grid->isColumnHidden(i))
                    shown << grid->model()->headerData(i, Qt::Horizontal).toString();
            EXPECT_EQ(shown, c.shownMatchColumns);
            EXPECT_EQ(grid->model()->rowCount(), 5) << "the current matches of the competition";
        }
        // The 3on3 kind shares the Tallyboard name.
        EXPECT_EQ(f->ExportBaseName(), c.kind == TfraPTXTYX::PlaytraceKind ? "Game Details for Playtrace"
                                                                           : "Game Details for Tallyboard");
        // the grids change nothing themselves
        EXPECT_EQ(f->CompetitionView()->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_EQ(f->CompetitionView()->dataSet().updateMode(), db::UpdateMode::ReadOnly);
    }
}

TEST_F(PTXTYXFrameTest, SettingFiveSelectedMatchesOfWhichTwoAreSetReportsThreeOfFive)
{
    // Two of the five matches start out set, so setting all five changes 5 - 2 = 3 rows, the
    // number the report must give.
    exec("update Matches set UploadtoPTX='T' where Match_ID in (1234, 1236)");
    auto f = frame(TfraPTXTYX::PlaytraceKind);
    f->SelectAllClick();
    ASSERT_EQ(f->SelectedCount(), 5);

    // The text is the part of the question that this answer is meant for.
    dialogs.answer(ui::Button::No, "make the 5 selected matches active for Tavrix Playtrace upload");
    f->UploadtoPlaytraceClick();
    EXPECT_EQ(flagged("UploadtoPTX"), 2) << "No changes nothing";

    dialogs.answer(ui::Button::Yes);
    f->UploadtoPlaytraceClick();
    EXPECT_EQ(flagged("UploadtoPTX"), 5);
    EXPECT_EQ(dialogs.asked().last().text, "3 of 5 selected matches have been made Tavrix Playtrace upload active");
    // The one queued Yes went to the confirmation; the report is recorded in asked() without using
    // up an answer.
    EXPECT_EQ(dialogs.pending(), 0);
    // the grid shows what is stored
    auto *grid = f->CompetitionGridGameView();
    const int column = 4; // "Playtrace Upload"
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        EXPECT_EQ(grid->model()->index(row, column).data(Qt::CheckStateRole).toInt(), Qt::Checked);

    // clearing two of them
    grid->selectionModel()->clearSelection();
    // Any two rows will do, since all five are set by now: 5 - 2 leaves 3 flagged, and the report
    // counts 2 of 2.
    for (int row : {0, 1})
        grid->selectionModel()->select(grid->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialogs.answer(ui::Button::Yes, "inactive for Playtrace upload");
    f->ClearUploadtoPlaytraceClick();
    EXPECT_EQ(flagged("UploadtoPTX"), 3);
    EXPECT_EQ(dialogs.asked().last().text, "2 of 2 selected matches have been made Tavrix Playtrace upload inactive?");
    EXPECT_EQ(flagged("UploadtoTYX"), 0) << "the Playtrace frame writes its own column only";
}

TEST_F(PTXTYXFrameTest, NothingSelectedIsRefused)
{
    auto f = frame(TfraPTXTYX::TallyboardKind);
    f->CompetitionGridGameView()->selectionModel()->clearSelection();
    f->UploadtoTallyboardClick();
    // One dialog means that the refusal came without a confirmation before it. Stopping here also
    // protects the index below.
    ASSERT_EQ(dialogs.asked().size(), 1);
    EXPECT_EQ(dialogs.asked()[0].text, "There are no selected matches");
    EXPECT_EQ(flagged("UploadtoTYX"), 0);
}

TEST_F(PTXTYXFrameTest, The3x3KindSetsEverySelectedCompetitionWithoutAReport)
{
    // With competition 500 this makes three current ones. 501 is already set and still counts as
    // selected, while 503 is left out by its Recstatus of -1.
    exec("insert into Comp (Comp_ID, Name, Recstatus, Uploadto3x3) values (501, 'Second', 1, 'T')");
    exec("insert into Comp (Comp_ID, Name, Recstatus, Uploadto3x3) values (502, 'Third', 1, 'F')");
    exec("insert into Comp (Comp_ID, Name, Recstatus, Uploadto3x3) values (503, 'Deleted', -1, 'F')");
    auto f = frame(TfraPTXTYX::Tavrix3on3Kind);
    f->SelectAllClick();
    ASSERT_EQ(f->SelectedCount(), 3) << "the current competitions";
    dialogs.answer(ui::Button::Yes, "make the 3 selected competitions active for Tavrix 3x3 upload");
    f->SetUploadtoTavrix3on3Click();
    EXPECT_EQ(scalar("select count(*) from Comp where Uploadto3x3='T'").toInt(), 3);
    // The single dialog is the confirmation, so this kind finishes silently, unlike the match
    // kinds.
    EXPECT_EQ(dialogs.asked().size(), 1) << "no report";

    f->SelectAllClick();
    dialogs.answer(ui::Button::Yes, "Would you make the 3 selected competitions inactive for Tavrix 3on3 upload?");
    f->ClearUploadtoTavrix3on3Click();
    EXPECT_EQ(scalar("select count(*) from Comp where Uploadto3x3='T'").toInt(), 0);
}

TEST_F(PTXTYXFrameTest, ApplyUploadFlagCountsOnlyRowsThatChange)
{
    exec("update Matches set UploadtoTYX='T' where Match_ID=1234");
    db::Transaction tr(conn());
    // 1234 is set already, so only 1235 and 1236 change and the result is 2. The next call clears
    // two rows that are both set by then, which again gives 2.
    EXPECT_EQ(ApplyUploadFlag(tr, sync::TallyboardKind, {1234, 1235, 1236}, true), 2);
    EXPECT_EQ(ApplyUploadFlag(tr, sync::TallyboardKind, {1234, 1235}, false), 2);
    // For this kind the ids are competition ids, not match ids.
    EXPECT_EQ(ApplyUploadFlag(tr, sync::Tavrix3on3Kind, {CompID}, true), 1);
    tr.rollback();
    // A number that is no known kind is refused with an exception instead of yielding a column
    // name.
    EXPECT_THROW(UploadFlagColumn(7), std::invalid_argument);
}
