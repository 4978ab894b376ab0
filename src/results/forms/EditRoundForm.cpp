/*
 * Shows the rows of a TRoundEditor in a grid and turns buttons and menu items into calls on it.
 * One of the Open methods must run first: it loads the editor, then setupColumns builds the
 * columns from what the editor reports. The grid sees the data set through RoundGridModel with
 * ShownRows on top, so row numbers need mapping; selectGridRow keeps the current record in step,
 * and the row commands act on that record. Editing commands run inside guarded, which reports
 * failures and refreshes the filter. Closing goes through Save or CancelChanges.
 */
#include "results/forms/EditRoundForm.h"
#include "core/MainCommand.h"

#include "results/forms/CricketDatesForm.h"
#include "organisation/forms/CodesForms.h"
#include "results/ResultOuterWindows.h"

#include "competitions/forms/VenueListForms.h"
#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/Rights.h"
#include "fixtures/forms/Pickers.h"

#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/FieldBindings.h>

#include <QAction>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant::results {

namespace {

// The grid's model: the team cells of a played game cannot be changed and
// are painted in the highlight colour.
class RoundGridModel : public ui::DataSetModel
{
public:
    using ui::DataSetModel::DataSetModel;

    // Without a PLAYED field no game counts as played, so the team cells stay editable.
    bool played(int row) const
    {
        const int f = dataSet().fieldIndex(QStringLiteral("PLAYED"));
        return f >= 0 && dataSet().value(row, f).toString() == QLatin1String("T");
    }
    // Goes by field name because the position varies: the Group and Round columns in front are not
    // always there.
    bool teamColumn(int column) const
    {
        const QString f = def(column).field.toUpper();
        return f == QLatin1String("TEAM_1") || f == QLatin1String("TEAM_2");
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        // The base class decides first and this only takes editing away, so a read-only column
        // stays read-only.
        Qt::ItemFlags f = ui::DataSetModel::flags(index);
        if (index.isValid() && teamColumn(index.column()) && played(index.row()))
            f &= ~Qt::ItemIsEditable;
        return f;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.isValid() && teamColumn(index.column()) && played(index.row())) {
            // Red sits in the lowest byte: a stored 0x0080FF gives red 255, green 128, blue 0.
            const unsigned c = Globals().GridHighlightColour;  // stored blue-green-red
            return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
        }
        return ui::DataSetModel::data(index, role);
    }
};

// Games removed in the editor are not shown.
class ShownRows : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    // A removed game stays in the data set with RECSTATUS -1 and is only filtered out here, which
    // is why grid rows and data set rows can differ. If the field is absent, every row is shown.
    bool filterAcceptsRow(int row, const QModelIndex &) const override
    {
        auto *m = static_cast<ui::DataSetModel *>(sourceModel());
        const int f = m->dataSet().fieldIndex(QStringLiteral("RECSTATUS"));
        return f < 0 || m->dataSet().value(row, f).toInt() != -1;
    }
};

// The round of a game, within the rounds open.
class RoundDelegate : public QStyledItemDelegate
{
public:
    // Both bounds are included: 3 and 5 offer rounds 3, 4 and 5.
    RoundDelegate(int low, int high, QObject *parent) : QStyledItemDelegate(parent), low_(low), high_(high) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *spin = new QSpinBox(parent);
        spin->setRange(low_, high_);
        return spin;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // QSpinBox clamps what it is given, so a round outside the range shows as the nearest
        // bound.
        static_cast<QSpinBox *>(editor)->setValue(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The model here is the filter the grid shows, and index belongs to it; the filter passes
        // the value on to RoundGridModel.
        model->setData(index, static_cast<QSpinBox *>(editor)->value(), Qt::EditRole);
    }

private:
    int low_, high_;
};

} // namespace

// The grid gets no model yet, because its columns depend on how the editor is opened. Until
// setupColumns runs, model_ and shown_ are null, so guarded, gridRow and selectGridRow test shown_
// first.
TEditRoundForm::TEditRoundForm(db::Connection &conn, QWidget *parent)
    : ui::Form(parent), conn_(conn), editor_(conn)
{
    setObjectName(QStringLiteral("EditRoundForm"));
    setWindowTitle(QStringLiteral("Edit a Round"));
    registerDataSet(QStringLiteral("Rows"), editor_.Rows);
    registerDataSet(QStringLiteral("Competitors"), editor_.Competitors);

    auto *top = new QVBoxLayout(this);
    Grid = new QTableView(this);
    Grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A cell's editor opens on typing, a click on the current cell, a double
    // click or F2, not merely on moving to the cell: Escape on the grid is the
    // window's Cancel, and Escape in an open editor cancels that cell only.
    Grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Grid->verticalHeader()->setVisible(false);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    top->addWidget(Grid);

    auto *buttons = new QHBoxLayout;
    AddGameButton = new QPushButton(QStringLiteral("Add a Game"), this);
    RemoveGameButton = new QPushButton(QStringLiteral("Remove a Game"), this);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    HelpButton = new QPushButton(QStringLiteral("Help"), this);
    buttons->addWidget(AddGameButton);
    buttons->addWidget(RemoveGameButton);
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    buttons->addWidget(HelpButton);
    top->addLayout(buttons);

    GridMenu = new QMenu(this);
    EditDateItem = GridMenu->addAction(QStringLiteral("&Edit Date"), this, [this] { EditDateClick(); });
    ClearVenueItem = GridMenu->addAction(QStringLiteral("&Clear Venue"), this, [this] { ClearVenueClick(); });
    EditDescriptionsItem =
        GridMenu->addAction(QStringLiteral("Edit Match Descriptions"), this, [this] { EditMatchDescriptionsClick(); });
    EditVenuesItem = GridMenu->addAction(QStringLiteral("Edit Venues"), this, [this] { EditVenuesClick(); });
    SwitchTeamsItem = GridMenu->addAction(QStringLiteral("Switch Teams"), this, [this] { SwitchTeamsClick(); });
    UndoMatchItem = GridMenu->addAction(QStringLiteral("Undo changes to this match"), this, [this] { UndoMatchClick(); });
    UndoAllItem = GridMenu->addAction(QStringLiteral("Undo all changed matches"), this, [this] { UndoAllClick(); });
    // The record moves to the clicked row before UpdateMenu, because the items are enabled for the
    // current record and act on it. A click below the last row leaves the record where it was.
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (const QModelIndex index = Grid->indexAt(pos); index.isValid())
            selectGridRow(index.row());
        UpdateMenu();
        // A scroll area reports this position in viewport coordinates; mapping from the grid
        // itself would be off by the header's height.
        GridMenu->popup(Grid->viewport()->mapToGlobal(pos));
    });

    connect(AddGameButton, &QPushButton::clicked, this, [this] { AddGameClick(); });
    connect(RemoveGameButton, &QPushButton::clicked, this, [this] { RemoveGameClick(); });
    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(CancelButton, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(HelpButton, &QPushButton::clicked, this, &ui::Form::helpRequested);
}

TEditRoundForm::~TEditRoundForm()
{
    // Members are destroyed before child widgets, so editor_ and its rows go while Grid still
    // exists. Detaching the model first keeps the view from reading rows that are gone.
    Grid->setModel(nullptr);
}

template <class F> void TEditRoundForm::guarded(F &&f)
{
    // A refusal is shown as a warning, any other failure in an error box; the
    // window shows what the lists hold afterwards either way.
    RunCommand({.shows = CommandShows::Everything, .refusalIcon = ui::Icon::Warning}, std::forward<F>(f));
    // Runs filterAcceptsRow again, so a game whose RECSTATUS the command changed appears or
    // disappears at once.
    if (shown_)
        shown_->invalidate();
}

// The editor is opened first because setupColumns reads its mode, group and round range. List
// failures are shown in between and do not stop the grid from being built.
void TEditRoundForm::OpenForRound(int compId, int roundNo, int groupNo, int competitorType, int, int endRound,
                                  int endGroup)
{
    editor_.OpenForRound(compId, roundNo, groupNo, competitorType, endRound, endGroup);
    showListFailures();
    setupColumns();
}

// Rethrowing inside RunCommand gives a stored failure the same reporting as one thrown by a live
// command.
void TEditRoundForm::showListFailures()
{
    // Each in its own box, as it was met.
    for (const std::exception_ptr &failure : editor_.TakeListFailures())
        RunCommand({.shows = CommandShows::Everything}, [&] { std::rethrow_exception(failure); });
}

void TEditRoundForm::OpenForCompetition(int compId, int afterRound, int groupNo)
{
    AddGameButton->hide();
    RemoveGameButton->hide();
    const QDate proposed = editor_.ProposedRoundDate(compId, afterRound);
    QDate date = DatePicker()(proposed.toString(QStringLiteral("dd/MM/yyyy")),
                              QStringLiteral("Please select the Date for this round"));
    // Leaving the picker without a date does not cancel the new round; it opens with the proposed
    // date.
    if (!date.isValid())
        date = proposed;
    editor_.OpenForCompetition(compId, afterRound, groupNo, date);
    showListFailures();
    // The round number and name come from the editor, so the title can only be set after it is
    // opened.
    setWindowTitle(QStringLiteral("Adding Round %1 to %2").arg(editor_.roundNo()).arg(editor_.competitionName()));
    setupColumns();
}

int TEditRoundForm::ShowForRound(db::Connection &conn, int compId, int roundNo, int groupNo, int competitorType,
                                 int endRound, int endGroup)
{
    // The form lives on the stack, so the window and its editor are gone on return and the caller
    // gets only the dialog's result.
    TEditRoundForm form(conn);
    form.OpenForRound(compId, roundNo, groupNo, competitorType, 0, endRound, endGroup);
    return form.exec();
}

int TEditRoundForm::ShowForCompetition(db::Connection &conn, int compId, int afterRound, int groupNo)
{
    TEditRoundForm form(conn);
    form.OpenForCompetition(compId, afterRound, groupNo);
    return form.exec();
}

// Returns a reference to one static function, so assigning to it replaces the picker for every
// later use, in OpenForCompetition and EditDateClick alike, until it is set back.
std::function<QDate(const QString &, const QString &)> &TEditRoundForm::DatePicker()
{
    static std::function<QDate(const QString &, const QString &)> picker = PickDate;
    return picker;
}

// Needs an opened editor. It may run again: the old models are taken off the grid and deleted
// before new ones are made.
void TEditRoundForm::setupColumns()
{
    const bool adding = editor_.mode() == TRoundEditor::Mode::Adding;
    // An editor that asks for player captions still gets Team 1 and Team 2 when a round is being
    // added and the competitor kind is 1.
    const bool players = editor_.playerCaptions() && !(adding && editor_.competitorKind() == 1);
    const auto ro = ui::ReadOnlyRule::ReadOnly;
    QList<ui::FieldDef> cols;
    if (editor_.groupNo() != -1)
        cols << ui::FieldDef("GROUPNO", "Group", ui::FieldKind::Lookup,
                             ui::Lookup::fromDataSet(editor_.Groups, "GROUPNO", "GROUPNAME"), -1, ro);
    // An end round of -1 means a single round, so the number is fixed. With a range open, a game
    // can be moved to another round inside it.
    if (!adding)
        cols << ui::FieldDef("ROUNDNO", "Round", ui::FieldKind::Number, {}, 0,
                             editor_.endRound() == -1 ? ro : ui::ReadOnlyRule::Editable);
    cols << ui::FieldDef("MATCH_DATE", "Date", ui::FieldKind::Date)
         << ui::FieldDef("MATCH_TIME", "Time", ui::FieldKind::Time);
    // Both team columns share this lookup: the row stores the COMPETITORID and the cell shows the
    // name.
    const ui::Lookup teams = ui::Lookup::fromDataSet(editor_.Competitors, "COMPETITORID", "COMPETITORNAME");
    cols << ui::FieldDef("TEAM_1", players ? "Player 1" : "Team 1", ui::FieldKind::Lookup, teams)
         << ui::FieldDef("TEAM_2", players ? "Player 2" : "Team 2", ui::FieldKind::Lookup, teams)
         << ui::FieldDef("GROUND_ID", "Venue", ui::FieldKind::Lookup,
                         ui::Lookup::fromDataSet(editor_.Venues, "GROUND_ID", "VENUENAME"))
         << ui::FieldDef("MATCH_TYPE_ID", "Match Description", ui::FieldKind::Lookup,
                         ui::Lookup::fromDataSet(editor_.MatchDescriptions, "UNIQUEID", "DISPLAYNAME"))
         << ui::FieldDef("CHANGED", "Changed", ui::FieldKind::Check, {}, -1, ro);
    const bool cricket = editor_.sportId() == 7;
    if (cricket)
        // The days are chosen in the match dates form ("&Edit Date").
        cols << ui::FieldDef("NUMBER_OF_DAYS", "Days", ui::FieldKind::Number, {}, 0, ro)
             << ui::FieldDef("DATE2", "Day 2", ui::FieldKind::Date, {}, -1, ro)
             << ui::FieldDef("DATE3", "Day 3", ui::FieldKind::Date, {}, -1, ro)
             << ui::FieldDef("DATE4", "Day 4", ui::FieldKind::Date, {}, -1, ro);

    // The order matters: the view lets go first, then the filter is deleted before the model it
    // reads from.
    Grid->setModel(nullptr);
    delete shown_;
    delete model_;
    model_ = new RoundGridModel(editor_.Rows, cols, this);
    shown_ = new ShownRows(this);
    shown_->setSourceModel(model_);
    Grid->setModel(shown_);
    for (int c = 0; c < model_->columnCount(); ++c) {
        const QString f = model_->def(c).field.toUpper();
        // Same condition that makes ROUNDNO editable above, so an editable round always gets the
        // bounded spin box. Other editable columns get the delegate for their kind, and read-only
        // ones need none.
        if (f == QLatin1String("ROUNDNO") && editor_.endRound() != -1)
            Grid->setItemDelegateForColumn(c, new RoundDelegate(editor_.roundNo(), editor_.endRound(), Grid));
        else if (!model_->isReadOnly(c))
            Grid->setItemDelegateForColumn(c, ui::createFieldDelegate(model_->kind(c), Grid));
        if (cricket && (f == QLatin1String("NUMBER_OF_DAYS") || f.startsWith(QLatin1String("DATE"))))
            Grid->setColumnWidth(c, 70);
    }
    // setModel gives the grid a new selection model, so this connection has to come after it and
    // be made again at each rebuild.
    connect(Grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    selectGridRow(current.row());
            });
    // Setting a model makes no cell current and so sends no currentChanged; the record is put on
    // the first shown game by hand.
    if (shown_->rowCount() > 0)
        selectGridRow(0);
}

// A row the filter hides maps to an invalid index, whose row is -1; the same value is returned
// before setupColumns has run.
int TEditRoundForm::gridRow(int dataSetRow) const
{
    return shown_ ? shown_->mapFromSource(model_->index(dataSetRow, 0)).row() : -1;
}

// Moves the data set's record, not the grid's cursor. Records count from 1 and the filter may skip
// rows: with three records and the second hidden, grid row 1 is source row 2 and so record 3. Rows
// out of range are ignored, including the -1 that gridRow gives.
void TEditRoundForm::selectGridRow(int row)
{
    if (!shown_ || row < 0 || row >= shown_->rowCount())
        return;
    const int source = shown_->mapToSource(shown_->index(row, 0)).row();
    // currentChanged also comes when the user moves between cells of one row; the record is then
    // left alone.
    if (editor_.Rows.recNo() != source + 1)
        editor_.Rows.setRecNo(source + 1);
}

void TEditRoundForm::UpdateMenu()
{
    SwitchTeamsItem->setEnabled(editor_.CanSwitchTeams());
    UndoMatchItem->setEnabled(editor_.CanUndoRow());
    UndoAllItem->setEnabled(editor_.ChangedCount() > 0);
}

// A refusal from CheckWrite or a failure in Save leaves the lambda before saved is set, so the
// window stays open and the result is false.
bool TEditRoundForm::OKButtonClick()
{
    bool saved = false;
    guarded([&] {
        // A new round adds matches; editing a round changes existing ones.
        if (editor_.mode() == TRoundEditor::Mode::Adding)
            CheckWrite(NoArea, wkAdd);
        else
            CheckWrite(NoArea, wkEdit);
        saved = editor_.Save();
    });
    if (saved) {
        closing_ = true;
        accept();
    }
    return saved;
}

bool TEditRoundForm::CancelButtonClick()
{
    // An empty question means the window closes without asking. A No returns before CancelChanges,
    // so the edits stay.
    if (const QString question = editor_.CancelQuestion(); !question.isEmpty())
        if (!ui::dialogs().confirm(question))
            return false;
    editor_.CancelChanges();
    closing_ = true;
    ui::Form::reject();
    return true;
}

// QDialog sends Escape and the window's close button here, so they ask the same question as
// Cancel. closing_ is set once the rows are saved or given up; a reject after that goes straight
// to the base class and does not ask again.
void TEditRoundForm::reject()
{
    if (closing_)
        ui::Form::reject();
    else
        CancelButtonClick();
}

void TEditRoundForm::AddGameClick()
{
    guarded([&] {
        // Takes the new game to be the last record: with 6 records it is data set row 5, which
        // gridRow turns into the grid's row. When AddGame returns false the current record stays.
        if (editor_.AddGame())
            selectGridRow(gridRow(editor_.Rows.recordCount() - 1));
    });
}

void TEditRoundForm::RemoveGameClick()
{
    // False when the user kept the game: nothing changed, nothing to show.
    guarded([&] { (void)editor_.RemoveGame(); });
}

void TEditRoundForm::EditDateClick()
{
    // Record numbers start at 1, so a lower one means there is no current game to date.
    if (editor_.Rows.recNo() < 1)
        return;
    guarded([&] {
        if (editor_.sportId() == 7) {
            TCricketDatesForm dates(conn_, this);
            dates.OpenForMatch(editor_.Rows);
            // This indexes model_ directly, not the filter, so record 4 is row 3 whatever is
            // hidden.
            const QModelIndex at = model_->index(editor_.Rows.recNo() - 1, 0);
            const QString venue = model_->columnOf("GROUND_ID") >= 0
                                      ? model_->index(at.row(), model_->columnOf("GROUND_ID")).data().toString()
                                      : QString();
            // data() without a role gives the display text, so the lookups supply names here and
            // not the stored ids.
            dates.matchDescription()->setText(
                model_->index(at.row(), model_->columnOf("TEAM_1")).data().toString() + QStringLiteral(" vs ") +
                model_->index(at.row(), model_->columnOf("TEAM_2")).data().toString() + QStringLiteral("\n") + venue);
            // What was chosen stays in the game's row either way; the editor writes it.
            dates.exec();
            // The row may still be in an edit state when the dates form closes; posting ends that
            // before guarded refreshes the grid.
            if (editor_.Rows.state() != db::DataSetState::Browse)
                editor_.Rows.post();
            return;
        }
        const QDate current = editor_.Rows.value(QStringLiteral("MATCH_DATE")).toDate();
        // A game without a valid date opens the picker with an empty text. The result goes to
        // SetDate untested, while OpenForCompetition replaces an invalid date itself.
        const QDate chosen = DatePicker()(current.isValid() ? current.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                          QString());
        editor_.SetDate(chosen);
    });
}

void TEditRoundForm::ClearVenueClick()
{
    guarded([&] { editor_.ClearVenue(); });
}

void TEditRoundForm::EditMatchDescriptionsClick()
{
    // Only the refresh is guarded. It follows the codes window so that the grid's Match
    // Description lookup reads the list as it stands after any edits there.
    organisation::ShowCodesWindow(conn_, MatchDescriptorCodes, false, false);
    guarded([&] { editor_.RefreshMatchDescriptions(); });
}

void TEditRoundForm::EditVenuesClick()
{
    OpenAsMainCommand(MainCommand::VenueAdministrationClick,
                      [this] { competitions::OpenVenueAdministration(conn_, this); });
    // Runs whether or not a venue was changed, since nothing here reports that.
    guarded([&] { editor_.RefreshVenues(); });
}

// Acts on the current record, so the cell or right click made last decides which game is meant.
void TEditRoundForm::SwitchTeamsClick()
{
    guarded([&] { editor_.SwitchTeams(); });
}

void TEditRoundForm::UndoMatchClick()
{
    guarded([&] { editor_.UndoRow(); });
}

// Covers all changed games, not just the current one, which is why UpdateMenu enables it by
// ChangedCount.
void TEditRoundForm::UndoAllClick()
{
    guarded([&] { editor_.UndoAll(); });
}

} // namespace pennant::results
