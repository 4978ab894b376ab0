/*
 * Shows the season statistics of one competition in a grid, for players or for teams, and for
 * players the games behind the selected row. SetStatsKind must run before the first show, because
 * that show builds the select from the competition, sport and kind it stores. BuildStatsSQL puts
 * the full select in View and RefreshGrid opens View and makes new columns for it. FilterBy
 * replaces View with a top N select and RemoveFilter builds the full one again. Much of the form
 * asks IsTopNSelect(View.Select) which of the two is showing, so View and the open rows must
 * change together.
 */
#include "ladders/forms/ViewStatsForm.h"

#include "core/ErrorBox.h"
#include "core/UserRights.h"
#include "fixtures/FixtureQueries.h"
#include "fixtures/GameTexts.h"
#include "fixtures/forms/Pickers.h"
#include "ladders/LadderOuterWindows.h"
#include "ladders/StatsModule.h"
#include "ladders/StatsViewActions.h"
#include "shell/forms/FormCommon.h"
#include "platform/sys/MessageText.h"
#include "platform/ui/DataSetModel.h"
#include "shell/forms/ExportGrid.h"

#include <platform/db/Connection.h>
#include <platform/db/Statements.h>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace pennant {

using namespace statforms;

TViewStatsForm::TViewStatsForm(db::Connection &conn, TStatsModule &stats, QWidget *parent)
    : ui::Form(parent), FIBStatsQuery(conn, db::TransactionOptions::readOnlyCommitted()),
      FIBGamesQuery(conn, db::TransactionOptions::readOnlyCommitted()), conn_(conn), stats_(stats)
{
    setObjectName(QStringLiteral("ViewStatsForm"));
    setWindowTitle(QStringLiteral("Player Statistics"));
    FIBStatsQuery.setUpdateMode(db::UpdateMode::ReadOnly);
    registerDataSet(QStringLiteral("FIBStatsQuery"), FIBStatsQuery);
    registerDataSet(QStringLiteral("FIBGamesQuery"), FIBGamesQuery);

    auto *bar = new QMenuBar(this);
    QMenu *file = bar->addMenu(QStringLiteral("&File"));
    QMenu *exp = file->addMenu(QStringLiteral("&Export"));
    // The numbers are format codes that ExportStats hands unchanged to ExportGrid; 3 is not
    // offered in this menu.
    exp->addAction(QStringLiteral("&Excel"), this, [this] { ExportStats(1); });
    exp->addAction(QStringLiteral("HTML Web Page"), this, [this] { ExportStats(2); });
    exp->addAction(QStringLiteral("XML file"), this, [this] { ExportStats(4); });
    QMenu *print = file->addMenu(QStringLiteral("&Print"));
    print->addAction(QStringLiteral("Design Print"), this, [this] { DesignPrint(); });
    print->addAction(QStringLiteral("Print Preview"), this, [this] { PrintPreview(); });
    print->addAction(QStringLiteral("Print"), this, [this] { Print(); });
    QMenu *edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(QStringLiteral("&Active Statistics"), this, [this] { EditActiveStats(); });
    edit->addAction(QStringLiteral("Copy &Selection"), this, [this] { CopyToClipboard(true); });
    // Ctrl+C copies the whole grid, not the selection; the selection has its own entry without a
    // shortcut.
    edit->addAction(QStringLiteral("&Copy All"), QKeySequence(QStringLiteral("Ctrl+C")), this,
                    [this] { CopyToClipboard(false); });
    edit->addAction(QStringLiteral("Clipboard"), this, [this] { CopyToClipboard(false); });
    bar->addAction(QStringLiteral("Close"), this, [this] { close(); });
    bar->addAction(QStringLiteral("Help"), this, [this] { helpRequested(); });

    auto *top = new QHBoxLayout;
    FilterLabel = new QLabel(QStringLiteral("Filter No:"), this);
    TopNEdit = new QSpinBox(this);
    TopNEdit->setRange(1, 9999);
    TopNEdit->setValue(10);
    ShowEqual = new QCheckBox(QStringLiteral("Show those equal"), this);
    CountLabel = new QLabel(this);
    top->addWidget(FilterLabel);
    top->addWidget(TopNEdit);
    top->addWidget(ShowEqual);
    top->addStretch();
    top->addWidget(CountLabel);

    Grid = makeGrid(this);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    GamesGrid = makeGrid(this);
    // The games have fixed columns, so this model is made once and stays while currentRowChanged
    // reopens the query under it. The statistics model is instead replaced at each refresh, as its
    // columns depend on the select.
    GamesGrid->setModel(new ui::DataSetModel(FIBGamesQuery,
                                             {{"MATCH_DATE", "Date"},
                                              {"MATCH_TIME", "Time"},
                                              {"TEAM1NAME", "Team 1"},
                                              {"RESULT", "Result"},
                                              {"TEAM2NAME", "Team 2"},
                                              {"VENUE", "Venue"}},
                                             GamesGrid));
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(Grid);
    split->addWidget(GamesGrid);

    auto *lay = new QVBoxLayout(this);
    lay->setMenuBar(bar);
    lay->addLayout(top);
    lay->addWidget(split);

    Popup = new QMenu(this);
    // The position is in viewport coordinates, which is why the viewport maps it to the screen.
    // The column is chosen before popupMenu builds the entries, because "Filter by" depends on it.
    connect(Grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        const int col = Grid->columnAt(pos.x());
        if (FIBStatsQuery.recordCount() > 0)
            ChooseFilterColumn(col);
        popupMenu()->popup(Grid->viewport()->mapToGlobal(pos));
    });
    // A right click on a header chooses the column but opens no menu. Past the last column the
    // index is -1, which ChooseFilterColumn turns into no choice.
    connect(Grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ChooseFilterColumn(Grid->horizontalHeader()->logicalIndexAt(pos)); });
    Grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
    // In the full view a change of the number or the tick box queries nothing; the values wait
    // there until FilterBy reads them. With a top N list showing, the list is built again at once.
    auto rerun = [this] {
        if (IsTopNSelect(View.Select))
            RunCommand(ShowFailures, [this] { FilterBy(); });
    };
    connect(TopNEdit, &QSpinBox::valueChanged, this, rerun);
    connect(ShowEqual, &QCheckBox::toggled, this, rerun);
    resize(900, 600);
}

TViewStatsForm::~TViewStatsForm() = default;

// Any kind other than "Player" is taken as team statistics. This sets up the controls and the
// title but loads no rows, so after the first show a call here leaves the old rows in the grid
// until something refreshes them.
void TViewStatsForm::SetStatsKind(int compId, const QString &kind)
{
    // Stored first, since compName() below reads CompID for the title.
    CompID = compId;
    const bool player = kind == QLatin1String("Player");
    StatsKind = player ? PlayerSeasonStatsKind : TeamSeasonStatsKind;
    FilterLabel->setVisible(player);
    TopNEdit->setVisible(player);
    ShowEqual->setVisible(player);
    // Without the custom policy the grid sends no menu request, so team statistics get no popup.
    Grid->setContextMenuPolicy(player ? Qt::CustomContextMenu : Qt::NoContextMenu);
    GamesGrid->setVisible(player);
    setWindowTitle((player ? QStringLiteral("Player Statistics") : QStringLiteral("Team Statistics")) +
                   QStringLiteral(" - ") + compName());
    const QVariant sport = db::readOnly(
        conn_, [&](db::Transaction &tr) { return fixtures::GetCompFieldValue(tr, compId, QStringLiteral("Sport_ID")); });
    // A competition without a sport gets 0, which matches none of the sport numbers tested in this
    // form.
    SportID = sport.isNull() ? 0 : sport.toInt();
}

QString TViewStatsForm::compName() const
{
    return db::readOnly(conn_, [&](db::Transaction &tr) {
        return fixtures::GetCompFieldValue(tr, CompID, QStringLiteral("Name")).toString();
    });
}

void TViewStatsForm::showEvent(QShowEvent *event)
{
    ui::Form::showEvent(event);
    if (!prepared_) {
        // Set before the work, so a failed first load is not tried again each time the form is
        // shown.
        prepared_ = true;
        RunCommand(ShowFailures, [this] {
            BuildStatsSQL();
            RefreshGrid();
        });
    }
}

// Only prepares the select; the caller must follow with RefreshGrid to open it. As View is
// overwritten with the full select, calling this also drops a top N filter.
void TViewStatsForm::BuildStatsSQL()
{
    const bool player = StatsKind == PlayerSeasonStatsKind;
    FullView = db::readOnly(conn_, [&](db::Transaction &tr) {
        // The qualification is needed: inside the class the plain name finds this method, not the
        // free function.
        return pennant::BuildStatsSQL(tr, CompID, SportID, StatsKind, player ? PlayerStatsExtraSelect : QString(),
                                      player ? PlayerStatsExtraCaptions : QStringList{});
    });
    View = FullView;
}

// Reopens the statistics with the select in View and rebuilds the grid's columns from the fields
// that come back. An empty View leaves the grid as it was. The selection ends on the first row, so
// a caller that wants to keep its row must find it again afterwards.
void TViewStatsForm::RefreshGrid()
{
    if (View.isEmpty())
        return;
    const bool topN = IsTopNSelect(View.Select);
    const bool player = StatsKind == PlayerSeasonStatsKind;
    FIBStatsQuery.close();
    FIBStatsQuery.setSelectSql(View.fullSelect());
    FIBStatsQuery.open();
    QList<ui::FieldDef> defs;
    for (int i = 0; i < FIBStatsQuery.fieldCount(); ++i) {
        const db::FieldInfo &f = FIBStatsQuery.field(i);
        // A field beyond the end of the captions is headed by its own field name.
        ui::FieldDef d(f.name, i < View.Captions.size() ? View.Captions.at(i) : f.name);
        // Formats holds entries for the statistics only, so the leading fixed columns are
        // subtracted. With 5 fixed columns, field 7 uses format 2, while field 3 gives -2 and is
        // left alone. Only Float and Double fields take their decimals from it.
        const int statIndex = i - View.FixedColumns;
        if (statIndex >= 0 && statIndex < View.Formats.size() &&
            (f.type == db::FieldType::Double || f.type == db::FieldType::Float))
            d.decimals = formatDecimals(View.Formats.at(statIndex));
        if (f.name.compare(QLatin1String("NEEDSREBUILD"), Qt::CaseInsensitive) == 0)
            d.kind = ui::FieldKind::Check;
        defs << d;
    }
    // For sport 14 and sports from 23 up, the captions set above give way to raw field names and
    // the check column becomes text; sport 22 keeps its captions. This must follow the loop, which
    // would otherwise set them again. The decimals stay.
    if (SportID == 14 || SportID >= 23)
        for (auto &d : defs) {
            d.caption = d.field;
            if (d.kind == ui::FieldKind::Check)
                d.kind = ui::FieldKind::Text;
        }
    // The old model is deleted only after the grid has the new one, so the view never points at a
    // deleted model.
    auto *old = Model;
    Model = new ui::DataSetModel(FIBStatsQuery, defs, Grid);
    Grid->setModel(Model);
    delete old;
    followGrid(Grid, FIBStatsQuery, [this] { currentRowChanged(); });
    Grid->setColumnHidden(0, true);
    Grid->resizeColumnsToContents();
    CountLabel->setText(sys::countOf(FIBStatsQuery.recordCount(), QStringLiteral("records")));
    GamesGrid->setVisible(player && !topN);
    if (FIBStatsQuery.recordCount() > 0)
        Grid->selectRow(0);
    // Called explicitly because an empty result selects no row, and the games of the previous
    // player would otherwise stay open.
    currentRowChanged();
}

// Loads the games of the selected player and team. Team statistics, a top N list and an empty
// result have no games to show, so there the query is just closed.
void TViewStatsForm::currentRowChanged()
{
    if (StatsKind != PlayerSeasonStatsKind || IsTopNSelect(View.Select) || FIBStatsQuery.recordCount() == 0) {
        FIBGamesQuery.close();
        return;
    }
    RunCommand(ShowFailures, [this] {
        const bool ko = db::readOnly(conn_, [this](db::Transaction &tr) { return IsSinglePlayerKnockout(tr, CompID); });
        FIBGamesQuery.close();
        // The select must be set before its parameters, and both before the open. Whether the
        // competition is a single player knockout decides which form of the games select is used.
        FIBGamesQuery.setSelectSql(PlayerGamesSQL(ko, true));
        FIBGamesQuery.setParam(QStringLiteral("CompID"), CompID);
        FIBGamesQuery.setParam(QStringLiteral("PlayerID"), selectedPlayer());
        FIBGamesQuery.setParam(QStringLiteral("TeamID"), selectedTeam());
        FIBGamesQuery.open();
        GamesGrid->resizeColumnsToContents();
    });
}

int TViewStatsForm::selectedPlayer() const
{
    return FIBStatsQuery.recordCount() > 0 ? FIBStatsQuery.value(QStringLiteral("PLAYERID")).toInt() : 0;
}

int TViewStatsForm::selectedTeam() const
{
    // The two selects name the team field differently, so the name follows the one that is
    // showing. Like selectedPlayer, this gives 0 when there are no rows.
    const QString f = IsTopNSelect(View.Select) ? QStringLiteral("TEAMID") : QStringLiteral("TEAM_ID");
    return FIBStatsQuery.recordCount() > 0 ? FIBStatsQuery.value(f).toInt() : 0;
}

// Remembers which statistic the popup can filter by. The previous choice is cleared first, so a
// column that is out of range or has no field leaves FilterStatNo at 0, which means nothing to
// filter by.
void TViewStatsForm::ChooseFilterColumn(int column)
{
    FilterStatNo = 0;
    FilterCaption.clear();
    if (!Model || column < 0 || column >= Model->columnCount())
        return;
    const int field = Model->fieldIndex(column);
    if (field < 0)
        return;
    const db::FieldInfo &f = FIBStatsQuery.field(field);
    const bool numberOrDate =
        f.type == db::FieldType::SmallInt || f.type == db::FieldType::Integer || f.type == db::FieldType::BigInt ||
        f.type == db::FieldType::Numeric || f.type == db::FieldType::Float || f.type == db::FieldType::Double ||
        f.type == db::FieldType::Date || f.type == db::FieldType::Timestamp;
    // The number comes from the field's name and from whether it holds a number or a date; 0 means
    // the column cannot be filtered.
    FilterStatNo = FilterStatNumber(f.name, numberOrDate);
    if (FilterStatNo != 0)
        FilterCaption = Model->headerData(column, Qt::Horizontal).toString();
}

QMenu *TViewStatsForm::popupMenu()
{
    // The one menu is emptied and filled again at each request, because its entries depend on the
    // sport, the rows and the chosen column. For team statistics or no rows it is returned empty.
    Popup->clear();
    if (StatsKind != PlayerSeasonStatsKind || FIBStatsQuery.recordCount() == 0)
        return Popup;
    // Only these four sports offer the game results; sport 14, between them, does not.
    if (SportID == 13 || SportID == 15 || SportID == 16 || SportID == 17)
        Popup->addAction(QStringLiteral("&Player Game Results"), this,
                         [this] { RunCommand(ShowFailures, [this] { PlayerGameResults(); }); });
    Popup->addAction(QStringLiteral("&View/Edit Player Details"), this,
                     [this] { LadderWindows().showMember(selectedPlayer()); });
    Popup->addAction(QStringLiteral("&Rebuild Player Stats"), this, [this] { RunCommand(ShowFailures, [this] { RebuildPlayerStats(); }); });
    Popup->addAction(QStringLiteral("&Edit Stats"), this, [this] { EditActiveStats(); });
    Popup->addAction(QStringLiteral("Remove Stats"), this, [this] { RunCommand(ShowFailures, [this] { RemoveStats(); }); });
    Popup->addSeparator();
    if (FilterStatNo != 0)
        Popup->addAction(QStringLiteral("Filter by") + QLatin1Char(' ') + FilterCaption, this,
                         [this] { RunCommand(ShowFailures, [this] { FilterBy(); }); });
    Popup->addAction(QStringLiteral("Remove Filter"), this, [this] { RunCommand(ShowFailures, [this] { RemoveFilter(); }); });
    return Popup;
}

// Replaces the full select with the top N one for the chosen statistic, using the number and the
// "Show those equal" box as they stand now. Without a chosen statistic the view stays unchanged.
void TViewStatsForm::FilterBy()
{
    if (FilterStatNo == 0)
        return;
    View = db::readOnly(conn_, [this](db::Transaction &tr) {
        return BuildTopNSQL(tr, CompID, SportID, FilterStatNo, TopNEdit->value(), ShowEqual->isChecked());
    });
    RefreshGrid();
}

void TViewStatsForm::RemoveFilter()
{
    if (!IsTopNSelect(View.Select))
        return;
    // The select is built anew rather than taken from FullView, so it reflects the database as it
    // is now.
    BuildStatsSQL();
    RefreshGrid();
}

void TViewStatsForm::RebuildPlayerStats()
{
    // Both ids are read before the rebuild, because RefreshGrid moves to the first row and
    // selectedPlayer() would then name someone else.
    const int player = selectedPlayer();
    const int team = selectedTeam();
    const auto showRebuilt = [&] {
        RefreshGrid();
        FIBStatsQuery.locate({QStringLiteral("PLAYERID"), QStringLiteral("TEAM_ID")}, {player, team});
        // Record numbers start at 1 and grid rows at 0, so record 3 is row 2.
        Grid->selectRow(FIBStatsQuery.recNo() - 1);
    };
    try {
        if (RebuildPlayerStatsFromView(stats_, UserRights(), player))
            showRebuilt();
    } catch (const NamedFailure &) {
        showRebuilt();  // what the rows that did not fail wrote, under the box of those that did
        // Passed on so that the RunCommand around the menu entry still reports the failures.
        throw;
    }
}

void TViewStatsForm::RemoveStats()
{
    // The grid is reloaded only when the removal reports true; otherwise the current row stays
    // selected.
    if (RemovePlayerSeasonStats(stats_, UserRights(), CompID, selectedTeam(), selectedPlayer()))
        RefreshGrid();
}

void TViewStatsForm::EditActiveStats()
{
    // This call reports its own failures, so it stands outside the RunCommand below. Its result is
    // not needed, as the select is rebuilt either way, which also ends a top N filter.
    EditActiveStatsShown(stats_, CompID, SportID, StatsKind, compName(), this);
    // The columns follow the editor, also when the rebuild it offered was refused.
    RunCommand(ShowFailures, [this] {
        BuildStatsSQL();
        RefreshGrid();
    });
}

void TViewStatsForm::PlayerGameResults()
{
    if (FIBStatsQuery.recordCount() > 0)
        ShowInfoText(fixtures::PlayerSeasonGamesText(conn_, selectedPlayer(), CompID));
}

void TViewStatsForm::ExportStats(int format)
{
    RunCommand(ShowFailures, [this, format] {
        const QString base = StatsKind == PlayerSeasonStatsKind ? QStringLiteral("Player Stats for %1")
                                                                : QStringLiteral("Team Statistics for %1");
        ExportGrid(format, Grid, base.arg(compName()));
    });
}

void TViewStatsForm::CopyToClipboard(bool selectionOnly)
{
    copyGrid(Grid, selectionOnly);
}

// Made at first use and then kept, so what the page setup changes on it also applies to the
// preview and the print of this form.
QPrinter &TViewStatsForm::printer()
{
    if (!Printer)
        Printer = std::make_unique<QPrinter>();
    return *Printer;
}

void TViewStatsForm::DesignPrint()
{
    pageSetup(this, printer());
}

void TViewStatsForm::PrintPreview()
{
    RunCommand(ShowFailures, [this] { printPreview(this, Grid, windowTitle(), &printer()); });
}

void TViewStatsForm::Print()
{
    RunCommand(ShowFailures, [this] { printWithDialog(this, Grid, windowTitle(), printer()); });
}

QString TViewStatsForm::countText() const
{
    return CountLabel->text();
}

// The captions of the visible columns from left to right, so without the hidden first column.
// Before the first refresh there is no model and the list is empty.
QStringList TViewStatsForm::shownCaptions() const
{
    QStringList out;
    if (!Model)
        return out;
    for (int c = 0; c < Model->columnCount(); ++c)
        if (!Grid->isColumnHidden(c))
            out << Model->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Runs the editor with a wait display and returns whether it changed anything. A failure leaves
// the result false, since the assignment is never reached.
bool EditActiveStatsShown(TStatsModule &stats, int compId, int sportId, int kind, const QString &compName,
                          QWidget *parent)
{
    bool changed = false;
    RunCommand(ShowFailures, [&] {
        // Local to the command, so the wait display is gone before a failure is handled.
        TShownWait wait(parent);
        changed = EditActiveStats(stats, UserRights(), compId, sportId, kind, compName, &wait);
    });
    return changed;
}

} // namespace pennant
