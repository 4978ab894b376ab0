// The Knockout tab of the competition form.
#include "competitions/forms/CompsFormKnockout.h"
#include "core/Rights.h"
#include "competitions/forms/CompsFormTeams.h"

#include "competitions/CompFormQueries.h"
#include "competitions/CompGroups.h"
#include "competitions/Competitors.h"
#include "competitions/KnockoutDraw.h"
#include "competitions/PlayerCompetitors.h"
#include "competitions/SeedingSystems.h"

#include <core/EPYCException.h>
#include <core/ErrorBox.h>
#include <core/Terminology.h>
#include <fixtures/CompetitionDialogs.h>
#include <fixtures/CompetitorNumbers.h>
#include <fixtures/FixtureQueries.h>
#include <members/forms/MemberForm.h>
#include <platform/db/Statements.h>
#include <platform/db/Transaction.h>
#include <platform/dialogs/Dialogs.h>
#include <shell/forms/ExportGrid.h>
#include <shell/forms/FormCommon.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pennant::competitions {

namespace {

// The stage shown, that of every competition form of the run.
const QChar &ViewStage = TCompsForm::ViewStage;

} // namespace

// Only stores what it is given. The widgets are made in Build, which has to run before Refresh and
// RefreshKnockout, as these use them without a null test.
TCompKnockoutTab::TCompKnockoutTab(TCompsForm &form, db::Connection &conn, TCompTeamsTab &teams)
    : form_(form), conn_(conn), teams_(teams)
{
}

TCompKnockoutTab::~TCompKnockoutTab() = default;

// Creates the grid and the list of unplaced competitors, and connects double-clicks, drags and
// context menus to the methods that change the draw. The grid starts with no rows; RefreshKnockout
// gives it its size and content.
void TCompKnockoutTab::Build()
{
    auto *layout = form_.tabLayout(TCompsForm::KnockoutTab);
    auto *grids = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    knockoutAssigned_ = new QLabel;
    knockoutGrid_ = new QTableWidget(0, 4);
    knockoutGrid_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Pos"), QStringLiteral("Seed"),
                                              QStringLiteral("Name")});
    // The hidden first column holds the competitor's ID. Menus, drags and byePositions treat a row
    // with an empty ID cell as having no competitor, which is how byes and separator rows are told
    // from filled positions.
    knockoutGrid_->setColumnHidden(0, true);
    knockoutGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    knockoutGrid_->verticalHeader()->hide();
    left->addWidget(knockoutAssigned_);
    left->addWidget(knockoutGrid_);
    auto *right = new QVBoxLayout;
    knockoutUnassigned_ = new QLabel;
    unplaced_ = new QListWidget;
    right->addWidget(knockoutUnassigned_);
    right->addWidget(unplaced_);
    grids->addLayout(left, 1);
    grids->addLayout(right, 1);
    layout->addLayout(grids, 1);
    auto *row = new QHBoxLayout;
    randomButton_ = new QPushButton(QStringLiteral("Randomly Assign Competitors"));
    row->addWidget(randomButton_);
    koAddButton_ = new QPushButton(QStringLiteral("Add"));
    koInsertButton_ = new QPushButton(QStringLiteral("Insert"));
    koDeleteButton_ = new QPushButton(QStringLiteral("Delete"));
    row->addWidget(koAddButton_);
    row->addWidget(koInsertButton_);
    row->addWidget(koDeleteButton_);
    connect(koAddButton_, &QPushButton::clicked, this, &TCompKnockoutTab::KnockoutAddClick);
    connect(koInsertButton_, &QPushButton::clicked, this, &TCompKnockoutTab::KnockoutInsertClick);
    connect(koDeleteButton_, &QPushButton::clicked, this, &TCompKnockoutTab::KnockoutDeleteClick);
    layout->addLayout(row);
    connect(randomButton_, &QPushButton::clicked, this, &TCompKnockoutTab::RandomAssignClick);
    // A double-click sends a placed competitor back to the list. Separator rows have no item in
    // the position column, so nothing happens there.
    connect(knockoutGrid_, &QTableWidget::cellDoubleClicked, this, [this](int r, int) {
        if (auto *item = knockoutGrid_->item(r, 1))
            UnplaceAtPosition(item->text().toInt());
    });
    connect(unplaced_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { PlaceUnplaced(item->data(Qt::UserRole).toInt()); });
    // Mouse and drop events of a scrolling view arrive at its viewport, not at the view itself, so
    // the filter and the drop setting go there.
    for (QWidget *area : {knockoutGrid_->viewport(), unplaced_->viewport()}) {
        area->setAcceptDrops(true);
        area->installEventFilter(this);
    }
    knockoutGrid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(knockoutGrid_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // rowAt returns -1 below the last row. The menu then opens with just the print and export
        // entries.
        const int row = knockoutGrid_->rowAt(at.y());
        QTableWidgetItem *idItem = row >= 0 ? knockoutGrid_->item(row, 0) : nullptr;
        QMenu menu;
        // The competitor's entries: not on a separator or a bye.
        if (idItem && !idItem->text().isEmpty()) {
            const int id = idItem->text().toInt();
            const int seed = CompetitorSeed(conn_, form_.CompID, knockoutGroup(), id);
            // Seed entries need both the USESEEDS flag and a chosen seeding system; a SEEDID of 0
            // means none is chosen.
            const bool seeding =
                form_.compTrue(QStringLiteral("USESEEDS")) && form_.compInt(QStringLiteral("SEEDID")) != 0;
            // The handlers capture the ID by value and not the table item, because a refresh
            // replaces the items.
            if (!form_.compTrue(QStringLiteral("STARTED")))
                connect(menu.addAction(QStringLiteral("Move to Position...")), &QAction::triggered, this,
                        [this, id] { MoveToPositionClick(id); });
            if (seeding)
                connect(menu.addAction(QStringLiteral("Assign Seed Number")), &QAction::triggered, this,
                        [this, id] { AssignSeedClick(id); });
            if (seeding && seed != 0)
                connect(menu.addAction(QStringLiteral("Remove Seed Number")), &QAction::triggered, this,
                        [this, id] { RemoveSeedClick(id); });
            menu.addSeparator();
        }
        connect(menu.addAction(QStringLiteral("Print Grid")), &QAction::triggered, this,
                [this] { KnockoutGridOutput(GridOutput::Print); });
        QMenu *exports = menu.addMenu(QStringLiteral("Export"));
        const std::pair<const char *, GridOutput> outputs[] = {{"Word", GridOutput::Document},
                                                               {"HTML Web Page", GridOutput::Html},
                                                               {"Excel", GridOutput::Excel},
                                                               {"Clipboard", GridOutput::Clipboard}};
        for (const auto &[caption, output] : outputs)
            connect(exports->addAction(QString::fromUtf8(caption)), &QAction::triggered, this,
                    [this, output] { KnockoutGridOutput(output); });
        menu.exec(knockoutGrid_->viewport()->mapToGlobal(at));
    });
    unplaced_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(unplaced_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QListWidgetItem *item = unplaced_->itemAt(at);
        const bool seeding = form_.compTrue(QStringLiteral("USESEEDS")) && form_.compInt(QStringLiteral("SEEDID")) != 0;
        QMenu menu;
        // The seed is read from the data RefreshKnockout stored in the item, so no query is needed
        // here. Seed removal is offered only for a seed above 0.
        if (item && seeding) {
            const int id = item->data(Qt::UserRole).toInt();
            connect(menu.addAction(QStringLiteral("Assign Seed Number")), &QAction::triggered, this,
                    [this, id] { AssignSeedClick(id); });
            if (item->data(Qt::UserRole + 1).toInt() > 0)
                connect(menu.addAction(QStringLiteral("Remove Seed Number")), &QAction::triggered, this,
                        [this, id] { RemoveSeedClick(id); });
        }
        if (form_.CompStyle == 2)
            connect(menu.addAction(QStringLiteral("Assign Competitors Randomly")), &QAction::triggered, this,
                    &TCompKnockoutTab::RandomAssignClick);
        // The competitor's ID can be handed to the member form only when the competitors are
        // single members; for teams it would be a team's ID.
        if (item && teams_.singlesOfMembers()) {
            const int id = item->data(Qt::UserRole).toInt();
            connect(menu.addAction(QStringLiteral("&Edit Member Details")), &QAction::triggered, this, [this, id] {
                if (!AllowedWrite(NoArea, wkEdit))
                    return;
                // The team lists are loaded again after the member form returns, so that changed
                // details show up. The right to edit is tested on the click, not when the menu
                // opens.
                RunCommand(CompFormFailures(), [&] {
                    ShowMemberForm(id);
                    teams_.OpenTeamLists();
                                });
            });
        }
        menu.exec(unplaced_->viewport()->mapToGlobal(at));
    });
}

void TCompKnockoutTab::Refresh(int style)
{
    // Random placing needs at least half of the draw registered. For 16 places, 8 competitors give
    // 16 >= 16 and pass, while 7 give 14 and do not. Doubling the left side avoids rounding for
    // odd sizes: 15 places need 8, where 15 / 2 in integers would let 7 through.
    randomButton_->setEnabled(style == 2 && !form_.compTrue(QStringLiteral("STARTED")) &&
                              2 * form_.compInt(QStringLiteral("TEAMS_REGISTERED")) >= form_.compInt(QStringLiteral("NUM_TEAMS")));
    const bool players = teams_.singlePlayers();
    // The hints of the add buttons (players or teams).
    const QString who = players ? QStringLiteral("player") : QStringLiteral("team");
    // The word for player or team is filled in before ApplyTerminology runs, so it is covered by
    // the customer's wording as well.
    koInsertButton_->setToolTip(ApplyTerminology(QStringLiteral("Insert an existing %1 into this competition").arg(who)));
    koDeleteButton_->setToolTip(ApplyTerminology(QStringLiteral("Remove this %1 from the competition").arg(who)));
}

// Gives the group number under which positions and seeds are stored: 1001 for the finals stage and
// -1 for the main draw. Reads and writes of the draw on this tab must use the same number, or they
// would miss each other.
int TCompKnockoutTab::knockoutGroup() const
{
    return ViewStage == QLatin1Char('F') ? 1001 : -1;
}

// For the finals of a style 3 competition, the size is the number of teams that come through the
// earlier stage. With 2 intermediate levels, that is the number progressing from level 2; with
// none, it is TEAMSTOPROGRESS. Otherwise the draw has NUM_TEAMS places.
int TCompKnockoutTab::drawSize() const
{
    if (ViewStage == QLatin1Char('F') && form_.CompStyle == 3) {
        const int levels = form_.compInt(QStringLiteral("INTERMEDIATELEVELS"));
        if (levels > 0)
            return LevelTeamsToProgress(conn_, form_.CompID, levels);
        return form_.compInt(QStringLiteral("TEAMSTOPROGRESS"));
    }
    return form_.compInt(QStringLiteral("NUM_TEAMS"));
}

// The gate for changing positions. A style 2 draw is open until the competition has started, a
// style 3 draw until its finals are drawn up, and other styles cannot be changed here.
bool TCompKnockoutTab::knockoutEditable() const
{
    if (form_.CompStyle == 2)
        return !form_.compTrue(QStringLiteral("STARTED"));
    if (form_.CompStyle == 3)
        return !form_.compTrue(QStringLiteral("FINALS_DRAWN_UP"));
    return false;
}

// Rebuilds the grid and the unplaced list from the database. It first writes the empty draw with a
// bye at each position, then lays the competitors over it, so a position without an entry is left
// as a bye.
void TCompKnockoutTab::RefreshKnockout()
{
    // A negative size becomes 0 and gives an empty grid; the upper bound keeps the row count
    // within what the draw supports.
    const int size = std::clamp(drawSize(), 0, MaxKnockoutDrawSize);
    const int group = knockoutGroup();
    const bool seeds = form_.compTrue(QStringLiteral("USESEEDS"));
    const int seedId = form_.compInt(QStringLiteral("SEEDID"));
    const QList<TKnockoutEntry> entries = KnockoutEntries(conn_, form_.CompID, group, teams_.singlesOfMembers());
    // draw position -> seed
    const QMap<int, int> seedAt = seeds && seedId != 0 ? SeedPositions(conn_, seedId) : QMap<int, int>();
    // Each match takes three rows: two competitors and a narrow separator. A draw of 16 has 8
    // matches and 24 rows. The division rounds up, so a draw of 7 gets 4 matches, the last with a
    // single position.
    const int pairs = (size + 1) / 2;
    // Old items are removed first. Otherwise an ID from the earlier draw would stay in the hidden
    // column and a bye would look occupied.
    knockoutGrid_->clearContents();
    knockoutGrid_->setRowCount(3 * pairs);
    // Rows 2, 5, 8 and so on are the separators and are made lower than the others.
    for (int r = 0; r < 3 * pairs; ++r)
        knockoutGrid_->setRowHeight(r, r % 3 == 2 ? 11 : 19);
    knockoutGrid_->setColumnHidden(2, !seeds);
    int assigned = 0;
    unplaced_->clear();
    for (int p = 1; p <= size; ++p) {
        // Turns a position into its row. Position 5 is the first of match 3: 3 * (6 / 2 - 1) + 0 =
        // 6. Position 6 is the second: 3 * (7 / 2 - 1) + 1 = 7, with 7 / 2 cut to 3. Row 8 is then
        // the separator.
        const int row = 3 * ((p + 1) / 2 - 1) + (p % 2 == 1 ? 0 : 1);
        knockoutGrid_->setItem(row, 1, new QTableWidgetItem(QString::number(p)));
        // The red number is the seed that belongs at this position under the seeding system,
        // whoever stands there. A competitor's own seed is shown after the name instead.
        if (seedAt.contains(p)) {
            auto *seedItem = new QTableWidgetItem(QString::number(seedAt.value(p)));
            seedItem->setForeground(Qt::red);
            QFont bold = seedItem->font();
            bold.setBold(true);
            seedItem->setFont(bold);
            seedItem->setTextAlignment(Qt::AlignCenter);
            knockoutGrid_->setItem(row, 2, seedItem);
        }
        // No ID is set for a bye; the missing cell is what marks the position as free.
        knockoutGrid_->setItem(row, 3, new QTableWidgetItem(QStringLiteral("Bye")));
    }
    for (const TKnockoutEntry &e : entries) {
        // The row formula must stay the same as in the loop above, so that name and ID land on the
        // row that already shows this position.
        if (e.position >= 1 && e.position <= size) {
            const int row = 3 * ((e.position + 1) / 2 - 1) + (e.position % 2 == 1 ? 0 : 1);
            QString text = e.name;
            if (e.seed > 0)
                text += QStringLiteral(" (%1)").arg(e.seed);
            knockoutGrid_->setItem(row, 0, new QTableWidgetItem(QString::number(e.competitorId)));
            knockoutGrid_->setItem(row, 3, new QTableWidgetItem(text));
            ++assigned;
        } else if (e.position <= 0) {
            // A position of 0 or less means unplaced. The ID and the seed travel with the list
            // item as data, so menus, drags and deletion need not take the text apart.
            auto *item = new QListWidgetItem(e.seed > 0 ? QStringLiteral("%1\t%2").arg(e.name).arg(e.seed) : e.name);
            item->setData(Qt::UserRole, e.competitorId);
            item->setData(Qt::UserRole + 1, e.seed);
            unplaced_->addItem(item);
        }
    }
    knockoutAssigned_->setText(
        ApplyTerminology(QStringLiteral("Current first round matches (%1 competitors assigned)")).arg(assigned));
    knockoutUnassigned_->setText(
        ApplyTerminology(QStringLiteral("Unassigned competitors (%1 unassigned)")).arg(unplaced_->count()));
    // Competitors are added to and removed from the competition here only for style 2. In other
    // styles this tab just arranges them.
    for (QPushButton *b : {koAddButton_, koInsertButton_, koDeleteButton_})
        b->setVisible(form_.CompStyle == 2);
    // The same rule as in Refresh, since for style 2 knockoutEditable() comes down to the STARTED
    // flag. A change to one should be made to the other.
    randomButton_->setEnabled(form_.CompStyle == 2 && knockoutEditable() &&
                              2 * form_.compInt(QStringLiteral("TEAMS_REGISTERED")) >= form_.compInt(QStringLiteral("NUM_TEAMS")));
}

namespace {

// A format of the program's own, so text or files dragged in from elsewhere are not accepted. The
// data is "ID:position": "42:5" is competitor 42 taken from position 5, and "42:0" the same
// competitor taken from the unplaced list.
const char *const DragFormat = "application/x-pennant-competitor";

} // namespace

// Dragging on the Knockout tab: a competitor from the unplaced list or the
// grid onto a bye of the grid, or from the grid back to the list.
bool TCompKnockoutTab::eventFilter(QObject *watched, QEvent *event)
{
    // The filter may be called for other objects too; their events go on to the base class
    // untouched.
    const bool grid = knockoutGrid_ && watched == knockoutGrid_->viewport();
    const bool list = unplaced_ && watched == unplaced_->viewport();
    if (!grid && !list)
        return QObject::eventFilter(watched, event);
    // Gives the position of the bye under the pointer. It returns 0 for an occupied row, a
    // separator or the space below the rows, which is unambiguous because positions start at 1.
    auto byeRowPosition = [this](const QPoint &at) {
        const int row = knockoutGrid_->rowAt(at.y());
        QTableWidgetItem *pos = row >= 0 ? knockoutGrid_->item(row, 1) : nullptr;
        QTableWidgetItem *id = row >= 0 ? knockoutGrid_->item(row, 0) : nullptr;
        return pos && (!id || id->text().isEmpty()) ? pos->text().toInt() : 0;
    };
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press is only noted and not consumed, so selecting and double-clicking still work as
        // usual.
        dragStart_ = static_cast<QMouseEvent *>(event)->position().toPoint();
        break;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A drag begins only with the left button held, while the draw may be changed, and after
        // the pointer has moved the platform's drag distance, so a slightly shaky click does not
        // move anyone.
        if (!(mouse->buttons() & Qt::LeftButton) || !knockoutEditable() ||
            (mouse->position().toPoint() - dragStart_).manhattanLength() < QApplication::startDragDistance())
            break;
        // The competitor is looked up where the button was pressed, because by now the pointer may
        // be over another row.
        int id = 0, position = 0;
        if (list) {
            if (QListWidgetItem *item = unplaced_->itemAt(dragStart_))
                id = item->data(Qt::UserRole).toInt();
        } else {
            const int row = knockoutGrid_->rowAt(dragStart_.y());
            QTableWidgetItem *idItem = row >= 0 ? knockoutGrid_->item(row, 0) : nullptr;
            if (idItem && !idItem->text().isEmpty()) {
                id = idItem->text().toInt();
                // The position cell needs no null test: RefreshKnockout gives a position to any
                // row that gets an ID.
                position = knockoutGrid_->item(row, 1)->text().toInt();
            }
        }
        // Byes, separators and blank space give no ID, so there is nothing to drag.
        if (id == 0)
            break;
        auto *drag = new QDrag(&form_);
        auto *data = new QMimeData;
        data->setData(QString::fromLatin1(DragFormat), QStringLiteral("%1:%2").arg(id).arg(position).toLatin1());
        drag->setMimeData(data);
        // This call returns only when the drag is over. The drop is handled in the meantime and
        // rebuilds the grid and the list, so item pointers found above must not be used after it.
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        const QByteArray data = drag->mimeData()->data(QString::fromLatin1(DragFormat));
        const int from = data.split(':').value(1).toInt();
        // The grid takes a drop only on a bye. The list takes only a competitor coming from the
        // grid, whose position is above 0; dragging from the list onto itself is refused.
        const bool fits = !data.isEmpty() && knockoutEditable() &&
            (grid ? byeRowPosition(drag->position().toPoint()) > 0 : from > 0);
        if (fits)
            drag->acceptProposedAction();
        else
            drag->ignore();
        // The event ends here in either case, so the view's own drag handling cannot overrule the
        // answer.
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QList<QByteArray> parts = drop->mimeData()->data(QString::fromLatin1(DragFormat)).split(':');
        const int id = parts.value(0).toInt(), from = parts.value(1).toInt();
        if (grid) {
            // The drop is accepted only if the competitor was really placed. A position of 0, from
            // a row that is not a bye, is turned down inside DropOnPosition.
            if (DropOnPosition(id, byeRowPosition(drop->position().toPoint())))
                drop->acceptProposedAction();
        } else if (from > 0) {
            UnplaceAtPosition(from);
            drop->acceptProposedAction();
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void TCompKnockoutTab::KnockoutAddClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // The check reports its objection by throwing. RunCommand then returns false and the adding on
    // the Teams tab is not started.
    if (!RunCommand(CompFormFailures(), [&] {
        CheckCanAddCompetitors(conn_, form_.CompID, ViewStage, true);
        }))
        return;
    teams_.AddButtonClick();
}

// Lets the user pick existing players or teams and adds them without a position, so they appear in
// the unplaced list. The refusals are thrown as exceptions, which RunCommand turns into messages.
void TCompKnockoutTab::KnockoutInsertClick()
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    // A return inside the lambda leaves only the lambda, so this flag carries a refused save out
    // to the method.
    bool stopped = false;
    RunCommand(CompFormFailures(), [&] {
        if (form_.compTrue(QStringLiteral("STARTED")))
            throw EPYCException(ApplyTerminology(QStringLiteral(
                "This competition is already fixtured, you must undo the fixture before more competitors can be added.")));
        const int registered = form_.compInt(QStringLiteral("TEAMS_REGISTERED"));
        const int size = form_.compInt(QStringLiteral("NUM_TEAMS"));
        // With 16 places and 16 registered, nothing more can be added. With 13 registered, the
        // picker's caption asks for the missing 3.
        if (registered >= size)
            throw EPYCException(ApplyTerminology(
                QStringLiteral("You have already allocated sufficient competitors to this competition.")));
        // The form's pending edits are saved before competitors are added and the record is reread
        // below.
        if (!form_.commitComp(QStringLiteral("updating competition data")))
        {
            stopped = true;
            return;
        }
        const bool players = teams_.singlesOfMembers();
        TPickListRequest request;
        // The picker uses the same query as the Teams tab's list of available competitors, with
        // its ordering lines taken out, and the competition's ID as the only parameter.
        request.Sql = fixtures::StripOrderLines(teams_.availableData().selectSql());
        request.Params = {form_.CompID};
        request.Caption = ApplyTerminology(players ? QStringLiteral("Please select players to add")
                                                   : QStringLiteral("Please select teams to add")) +
            QStringLiteral(" (%1 %2)").arg(size - registered).arg(ApplyTerminology(QStringLiteral("required")));
        request.MultiSelect = true;
        request.ColumnCaptions = players
            ? QStringList{QStringLiteral("ID"), QStringLiteral("Surname"), QStringLiteral("First Name"),
                          QStringLiteral("Date of Birth"), QStringLiteral("Sex"), QStringLiteral("Club")}
            : QStringList{QStringLiteral("Team ID"), QStringLiteral("Team Name"), QStringLiteral("Club Name"),
                          QStringLiteral("Sex"), QStringLiteral("Team Level"), QStringLiteral("NIckName"),
                          QStringLiteral("Alternate ID"), QStringLiteral("Team Code"), QStringLiteral("Level Name")};
        const TPickListResult picked = form_.PickListDialog(request);
        // A cancelled picker gives an empty list, so neither the wait window nor the insert is
        // reached.
        const QList<int> ids = picked.Ok ? PickedIds(picked.Result) : QList<int>{};
        if (!ids.isEmpty()) {
            // The wait window must outlive the adding, since the progress lines use a raw pointer
            // to it. It closes at the end of this block.
            std::unique_ptr<WaitProgress> wait = form_.openWait();
            AddUnplacedCompetitors(conn_, form_.CompID, ids, ViewStage,
                                   TCompTeamsTab::entryLines(wait.get(), request.Caption,
                                               ApplyTerminology(QStringLiteral("Adding team %1 of %2"))));
        }
    });
    // After a refused save the reload is skipped, which leaves the form's record in its present
    // state.
    if (stopped)
        return;
    form_.reopenComp();
    form_.setupForStyle();
}

// Works on the selected entry of the unplaced list, so a placed competitor has to be taken out of
// the grid first.
void TCompKnockoutTab::KnockoutDeleteClick()
{
    QListWidgetItem *item = unplaced_->currentItem();
    if (!item)
        return;
    // DeleteButtonClick takes no argument and works from the Teams tab's data, so the chosen
    // competitor is located there beforehand.
    teams_.competitorData().locate(QStringLiteral("COMPETITORID"), item->data(Qt::UserRole));
    teams_.DeleteButtonClick();
}

void TCompKnockoutTab::RandomAssignClick()
{
    if (!ui::dialogs().confirm(QStringLiteral("This will re-assign all competitor positions randomly, keeping seeds in "
                                              "seed positions. All current competitor positions will be lost. Continue?"),
                               ui::Icon::Warning))
        return;
    // The draw works from the database by competition ID, so pending edits, such as a changed size
    // or seeding system, are saved first. A failed save ends the command.
    if (!form_.commitComp(QStringLiteral("updating comp details")))
        return;
    RunCommand(CompFormFailures(), [&] {
        QString message;
        // A draw that cannot be made returns false with a reason in message instead of throwing,
        // so it has to be shown here.
        if (!RandomKnockoutDraw(conn_, form_.CompID, message))
            ui::dialogs().message(message, ui::Icon::Warning);
        });
    teams_.OpenTeamLists();
    RefreshKnockout();
}

// Returns whether the competitor was placed, which the drop handler uses to accept or refuse the
// drop. Positions outside 1 to drawSize() are refused, among them the 0 that stands for no bye.
bool TCompKnockoutTab::DropOnPosition(int competitorId, int position)
{
    if (!knockoutEditable() || position < 1 || position > drawSize())
        return false;
    // The database is asked even though the grid showed a bye, because the grid is only as recent
    // as its last refresh.
    if (PositionTaken(conn_, form_.CompID, knockoutGroup(), position))
        return false;
    db::inAction(conn_, [&](db::Transaction &tr) {
        PlaceCompetitor(tr, form_.CompID, knockoutGroup(), competitorId, position);
    });
    // Both the Teams tab's lists and the grid here show positions, so both are loaded again after
    // the change.
    teams_.OpenTeamLists();
    RefreshKnockout();
    return true;
}

// Clears the position only; the competitor stays in the competition and returns to the unplaced
// list with the refresh.
void TCompKnockoutTab::UnplaceAtPosition(int position)
{
    if (!knockoutEditable() || position < 1)
        return;
    db::inAction(conn_, [&](db::Transaction &tr) { ClearPosition(tr, form_.CompID, knockoutGroup(), position); });
    teams_.OpenTeamLists();
    RefreshKnockout();
}

// Sends a seeded competitor to the position its seed has in the seeding system, and others to the
// first vacant one. A seed whose position lies outside the draw is handled like no seed: position
// 12 in a draw of 8 leads to the first vacancy.
void TCompKnockoutTab::PlaceUnplaced(int competitorId)
{
    if (!knockoutEditable())
        return;
    const int group = knockoutGroup();
    const int seed = CompetitorSeed(conn_, form_.CompID, group, competitorId);
    const int seedId = form_.compInt(QStringLiteral("SEEDID"));
    // Stays 0 for an unseeded competitor or when no seeding system is chosen, which leads to the
    // search for a vacancy below.
    int position = 0;
    if (seed > 0 && seedId != 0)
        position = SeedDrawPosition(conn_, seedId, seed);
    QVariant replaced;
    if (position > 0 && position <= drawSize()) {
        // An invalid value means that the position is free. If it is taken, the user must agree to
        // the exchange, and declining leaves the draw unchanged.
        const QVariant holder = PositionHolder(conn_, form_.CompID, group, position);
        if (holder.isValid()) {
            if (!ui::dialogs().confirm(QStringLiteral("There is an existing competitor in  seed position %1, would you "
                                                      "like to replace this competitor?")
                                           .arg(seed)))
                return;
            replaced = holder;
        }
    } else {
        // Here 0 means that no position up to the draw size is vacant.
        position = FirstVacantPosition(conn_, form_.CompID, group, drawSize());
        if (position == 0) {
            ui::dialogs().message(QStringLiteral("There are no vacant positions in this section of the draw."),
                                  ui::Icon::Warning);
            return;
        }
    }
    // Both steps share one transaction, so the former holder is not left without a position if
    // placing the new one fails. Clearing comes first, so that two competitors do not hold the
    // same position in between.
    db::inAction(conn_, [&](db::Transaction &tr) {
        if (replaced.isValid())
            ClearCompetitorPosition(tr, form_.CompID, group, replaced);
        PlaceCompetitor(tr, form_.CompID, group, competitorId, position);
    });
    teams_.OpenTeamLists();
    RefreshKnockout();
}

void TCompKnockoutTab::AssignSeedClick(int competitorId)
{
    const int seedId = form_.compInt(QStringLiteral("SEEDID"));
    if (!form_.compTrue(QStringLiteral("USESEEDS")) || seedId == 0)
        return;
    // Only seeds not yet given out in this group are offered, so the picker cannot produce a
    // duplicate. When none is left, the user is told and nothing changes.
    const QList<int> free = FreeCompetitionSeeds(conn_, form_.CompID, seedId, knockoutGroup());
    if (free.isEmpty()) {
        ui::dialogs().message(QStringLiteral("All seeds are currently assigned."), ui::Icon::Warning);
        return;
    }
    const int current = CompetitorSeed(conn_, form_.CompID, knockoutGroup(), competitorId);
    TPickNumberRequest request;
    request.Numbers = free;
    request.Caption = QStringLiteral("Select Seed Number");
    request.Prompt = QStringLiteral("Please select the seed number for this competitor.\n") +
        (current > 0 ? QStringLiteral("(currently seed #%1)").arg(current) : QStringLiteral("(currently unseeded)"));
    const TPickNumberResult picked = form_.PickNumberDialog(request);
    // A cancelled picker and a number of 0 or less both leave the present seed in place.
    if (!picked.Ok || picked.Tag <= 0)
        return;
    db::inAction(conn_, [&](db::Transaction &tr) {
        SetCompetitorSeed(tr, form_.CompID, knockoutGroup(), competitorId, picked.Tag);
    });
    teams_.OpenTeamLists();
}

// Reads the free positions from the grid, so the answer is as recent as the last RefreshKnockout.
// Separator rows have no position item and are passed over.
QList<int> TCompKnockoutTab::byePositions() const
{
    QList<int> byes;
    for (int r = 0; r < knockoutGrid_->rowCount(); ++r) {
        QTableWidgetItem *pos = knockoutGrid_->item(r, 1);
        QTableWidgetItem *id = knockoutGrid_->item(r, 0);
        if (pos && (!id || id->text().isEmpty()))
            byes << pos->text().toInt();
    }
    return byes;
}

void TCompKnockoutTab::MoveToPositionClick(int competitorId)
{
    // Tested again because the menu entry looks only at STARTED, while a style 3 draw is closed by
    // FINALS_DRAWN_UP.
    if (!knockoutEditable())
        return;
    const QList<int> byes = byePositions();
    if (byes.isEmpty()) {
        ui::dialogs().message(QStringLiteral("There are no free positions in the grid"));
        return;
    }
    TPickNumberRequest request;
    request.Numbers = byes;
    request.Caption = QStringLiteral("Select new position");
    request.Prompt = QStringLiteral("Please select new position in knockout grid");
    const TPickNumberResult picked = form_.PickNumberDialog(request);
    // Only a number that was offered counts, so the target is one of the byes collected above.
    if (!picked.Ok || !byes.contains(picked.Tag))
        return;
    const int old = CompetitorPosition(conn_, form_.CompID, knockoutGroup(), competitorId);
    QString name;
    // The name for the question is taken from the row with the same hidden ID. It is the grid's
    // text, so a seeded competitor appears with the seed, as in "Smith (3)".
    for (int r = 0; r < knockoutGrid_->rowCount(); ++r)
        if (QTableWidgetItem *id = knockoutGrid_->item(r, 0); id && id->text().toInt() == competitorId && knockoutGrid_->item(r, 3))
            name = knockoutGrid_->item(r, 3)->text();
    if (!ui::dialogs().confirm(QStringLiteral("Confirm the move of %1 from position %2 to position %3")
                                   .arg(name)
                                   .arg(old)
                                   .arg(picked.Tag)))
        return;
    db::inAction(conn_, [&](db::Transaction &tr) {
        PlaceCompetitor(tr, form_.CompID, knockoutGroup(), competitorId, picked.Tag);
    });
    teams_.OpenTeamLists();
}

void TCompKnockoutTab::RemoveSeedClick(int competitorId)
{
    db::inAction(conn_, [&](db::Transaction &tr) {
        // An empty QVariant in place of a number means no seed.
        SetCompetitorSeed(tr, form_.CompID, knockoutGroup(), competitorId, QVariant());
    });
    teams_.OpenTeamLists();
}

QString TCompKnockoutTab::knockoutGridTitle() const
{
    // The competition's name is filled in after ApplyTerminology, so the customer's wording is not
    // applied to the name itself.
    return ApplyTerminology(QStringLiteral("Knockout Grid for %1")).arg(form_.compValue(QStringLiteral("NAME")));
}

// Sends the grid as it stands on the screen to the print preview or to the shared export function.
// RunCommand surrounds the whole switch, so a failure in any of the outputs is reported in the
// same way.
void TCompKnockoutTab::KnockoutGridOutput(GridOutput output)
{
    const QString title = knockoutGridTitle();
    RunCommand(CompFormFailures(), [&] {
        switch (output) {
        case GridOutput::Print:
            statforms::printPreview(&form_, knockoutGrid_, title);
            break;
        case GridOutput::Document:
            // The first argument selects the export format and does not follow the order of the
            // cases: 0 for the document, 2 for HTML, 1 for Excel and 6 for the clipboard.
            ExportGridToFile(0, knockoutGrid_, title, true, true);
            break;
        case GridOutput::Html:
            ExportGridToFile(2, knockoutGrid_, title, true, true);
            break;
        case GridOutput::Excel:
            ExportGridToFile(1, knockoutGrid_, title, true, true);
            break;
        case GridOutput::Clipboard:
            ExportGridToFile(6, knockoutGrid_, title, false, false);
            break;
        }
        });
}

} // namespace pennant::competitions
