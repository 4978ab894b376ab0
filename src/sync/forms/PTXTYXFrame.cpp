/*
 * Shows competitions above their matches and sets or clears the live-scoring upload flags of the
 * selected rows. UploadKind decides which grid the commands act on, which columns and menu entries
 * show, and whether match ids or, for Tavrix 3on3, competition ids are collected. The constructor
 * opens neither data set; Prepare loads them, and from then on moving through the competitions
 * reloads the matches. A menu command asks first, writes the flags in a transaction and then
 * refreshes the data set it changed.
 */
#include "sync/forms/PTXTYXFrame.h"

#include "core/EPYCException.h"
#include "core/ErrorBox.h"
#include "core/Terminology.h"
#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/DataGrid.h"
#include "shell/forms/ExportGrid.h"
#include "sync/LiveScoringFlags.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QSplitter>
#include <QVBoxLayout>

#include <platform/db/Refresh.h>
#include <set>

namespace pennant::sync {

namespace {

// Serves both as a column mark and as a menu tag, so it must differ from the values of the three
// kinds.
constexpr int AllKinds = 3;

// Columns and the kind that shows each (AllKinds: every kind; -1: none).
struct Column {
    ui::FieldDef def;
    int kind;
};

// The position in this list is the column number in the grid. For Playtrace, showColumns hides
// positions 3 (TOURNAMENT) and 6 (UPLOADTO3X3); for Tavrix 3on3 all seven columns show.
QList<Column> competitionColumns()
{
    using ui::FieldKind;
    return {{{"COMP_ID", "Competition ID"}, AllKinds},
            {{"DISPLAYORDER", "Display Order"}, AllKinds},
            {{"NAME", "Competition Name"}, AllKinds},
            {{"TOURNAMENT", "Tournament"}, TfraPTXTYX::Tavrix3on3Kind},
            {{"LADDER_NAME", "Competition Ladder Name"}, AllKinds},
            {{"START_DATE", "Start Date", FieldKind::Date}, AllKinds},
            {{"UPLOADTO3X3", "Upload", FieldKind::Check}, TfraPTXTYX::Tavrix3on3Kind}};
}

// COMP_ID is marked -1, which matches no kind, so it stays hidden. MATCH_ID has no column at all:
// selectedIds and ApplyUploadFlag take it from the data set, so the select must supply it.
QList<Column> matchColumns()
{
    using ui::FieldKind;
    return {{{"ROUNDNO", "Round"}, AllKinds},
            {{"TEAM1NAME", "Team 1"}, AllKinds},
            {{"TEAM2NAME", "Team 2"}, AllKinds},
            {{"VENUENAME", "Venue"}, AllKinds},
            {{"UPLOADTOPTX", "Playtrace Upload", FieldKind::Check}, TfraPTXTYX::PlaytraceKind},
            {{"UPLOADTOTYX", "TYX Upload", FieldKind::Check}, TfraPTXTYX::TallyboardKind},
            {{"UPLOADTOTAVRIX3ON3", "Tavrix 3on3 Upload", FieldKind::Check}, TfraPTXTYX::Tavrix3on3Kind},
            {{"UPLOADEDTOPTX", "Last Playtrace Upload", FieldKind::DateTime}, TfraPTXTYX::PlaytraceKind},
            {{"UPLOADEDTOTYX", "Last Uploaded to TYX", FieldKind::DateTime}, TfraPTXTYX::TallyboardKind},
            {{"MATCH_DATE", "Date", FieldKind::Date}, AllKinds},
            {{"MATCH_TIME", "Time", FieldKind::Time}, AllKinds},
            {{"PTXMATCHKEY", "MatchKey"}, TfraPTXTYX::PlaytraceKind},
            {{"COMP_ID", ""}, -1}};
}

// Keeps order and length, so that an index means the same column in the grid as in showColumns.
QList<ui::FieldDef> defs(const QList<Column> &columns)
{
    QList<ui::FieldDef> out;
    for (const Column &c : columns)
        out << c.def;
    return out;
}

// Hides by position, so it must be given the same list the grid was built from.
void showColumns(ui::DataGrid *grid, const QList<Column> &columns, int kind)
{
    for (int i = 0; i < columns.size(); ++i)
        grid->setColumnHidden(i, !(columns[i].kind == AllKinds || columns[i].kind == kind));
}

} // namespace

TfraPTXTYX::TfraPTXTYX(db::Connection &connection, int kind, QWidget *parent)
    : QWidget(parent), UploadKind(kind), conn_(connection),
      competitions_(std::make_unique<db::DataSet>(connection, db::TransactionOptions::readOnlyCommitted())),
      games_(std::make_unique<db::DataSet>(connection, db::TransactionOptions::readOnlyCommitted()))
{
    setObjectName(QStringLiteral("fraPTXTYX"));
    competitions_->setSelectSql(UploadFlagCompetitionsSelect());
    // The flags are not edited in the grids: both data sets are read only, and changes go through
    // ApplyUploadFlag, followed by a refresh.
    competitions_->setUpdateMode(db::UpdateMode::ReadOnly);
    games_->setSelectSql(UploadFlagMatchesSelect());
    games_->setUpdateMode(db::UpdateMode::ReadOnly);
    // -1 stands for no competition, as in reloadMatches, so the parameter has a value before a
    // competition is focused.
    games_->setParam(QStringLiteral("CID"), -1);
    // the matches follow the focused competition
    competitions_->afterScroll = [this](db::DataSet &) { reloadMatches(); };

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setObjectName(QStringLiteral("CompetitionGrid"));
    competitionView_ = new ui::DataGrid(*competitions_, defs(competitionColumns()), splitter_);
    competitionView_->setObjectName(QStringLiteral("CompetitionView"));
    gameView_ = new ui::DataGrid(*games_, defs(matchColumns()), splitter_);
    gameView_->setObjectName(QStringLiteral("CompetitionGridGameView"));
    // Matches can be selected in numbers whatever the kind; the mode of the competition grid
    // depends on the kind and is set in Prepare.
    gameView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 2);
    layout->addWidget(splitter_);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("UploadFlagsMenu"));
    // The tag is the kind the entry is meant for; it is stored as the action's data, where
    // UploadFlagsMenuPopup reads it back.
    const auto item = [this](QMenu *into, const char *name, const QString &caption, int tag, auto handler) {
        auto *a = into->addAction(ApplyTerminology(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setData(tag);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    item(menu_, "UploadtoPlaytrace", QStringLiteral("Set Upload to Playtrace"), PlaytraceKind,
         [this] { UploadtoPlaytraceClick(); });
    item(menu_, "UploadtoTallyboard", QStringLiteral("Set Upload to Tallyboard"), TallyboardKind,
         [this] { UploadtoTallyboardClick(); });
    item(menu_, "SetUploadtoTavrix3on3", QStringLiteral("Set Upload to Tavrix 3on3"), Tavrix3on3Kind,
         [this] { SetUploadtoTavrix3on3Click(); });
    item(menu_, "ClearUploadtoPlaytrace", QStringLiteral("Clear Upload to Playtrace"), PlaytraceKind,
         [this] { ClearUploadtoPlaytraceClick(); });
    item(menu_, "ClearUploadtoTallyboard", QStringLiteral("Clear Upload to Tallyboard"), TallyboardKind,
         [this] { ClearUploadtoTallyboardClick(); });
    item(menu_, "ClearUploadtoTavrix3on3", QStringLiteral("Clear Upload to Tavrix 3on3"), Tavrix3on3Kind,
         [this] { ClearUploadtoTavrix3on3Click(); });
    QAction *selectAll = item(menu_, "SelectAll", QStringLiteral("Select All"), AllKinds, [this] { SelectAllClick(); });
    selectAll->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    auto *exportMenu = new QMenu(ApplyTerminology(QStringLiteral("&Export")), menu_);
    exportMenu->setObjectName(QStringLiteral("ExportMenu"));
    QAction *exportItem = menu_->addMenu(exportMenu);
    exportItem->setObjectName(QStringLiteral("Export"));
    // The popup handler looks at the tag of the submenu's own action. Without one, toInt() would
    // give 0, which is not AllKinds.
    exportItem->setData(AllKinds);
    // Entries hidden here stay hidden: the popup handler walks the top-level actions and does not
    // go into the submenu.
    item(exportMenu, "ExportExcel", QStringLiteral("Excel"), AllKinds, [this] { ExportClick(1); })->setVisible(false);
    item(exportMenu, "ExportHTMLWebPage", QStringLiteral("HTML Web Page"), AllKinds, [this] { ExportClick(2); });
    item(exportMenu, "ExportCSVFile", QStringLiteral("CSV File"), AllKinds, [this] { ExportClick(3); })
        ->setVisible(false);
    item(exportMenu, "ExportXMLFormat", QStringLiteral("XML Format"), AllKinds, [this] { ExportClick(4); });
    item(exportMenu, "CopyToClipboard", QStringLiteral("Clipboard"), AllKinds, [this] { ClipboardClick(); })
        ->setVisible(false);
    connect(menu_, &QMenu::aboutToShow, this, &TfraPTXTYX::UploadFlagsMenuPopup);

    for (ui::DataGrid *grid : {competitionView_, gameView_}) {
        grid->setContextMenuPolicy(Qt::CustomContextMenu);
        // Both grids are connected, but the menu opens just on the one its commands act on, so a
        // command cannot seem to apply to rows of the other grid.
        connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint &at) {
            if (grid == commandView())
                menu_->popup(grid->viewport()->mapToGlobal(at));
        });
    }
}

// Left to Qt, the child widgets would be deleted by the QWidget destructor, which runs after the
// members, and so the data sets, are gone.
TfraPTXTYX::~TfraPTXTYX()
{
    // the grids go before the data sets they show
    delete splitter_;
    splitter_ = nullptr;
}

// The selection, the flag commands, Select All and ExportClick all ask here, which keeps them on
// the same grid.
ui::DataGrid *TfraPTXTYX::commandView() const
{
    return UploadKind == Tavrix3on3Kind ? competitionView_ : gameView_;
}

// Runs on each scroll of the competitions, and directly after a refresh of them. It does nothing
// when the matches of that competition are already open, so a caller that wants them read again
// must close games_ first.
void TfraPTXTYX::reloadMatches()
{
    if (!competitions_->isOpen())
        return;
    // An empty competition list turns into -1, so that the matches of the competition shown before
    // do not stay in the lower grid.
    const QVariant comp = competitions_->isEmpty() ? QVariant(-1) : competitions_->value(QStringLiteral("COMP_ID"));
    if (games_->isOpen() && games_->param(QStringLiteral("CID")) == comp)
        return;
    games_->close();
    games_->setParam(QStringLiteral("CID"), comp);
    games_->open();
}

// Loads or reloads both grids and fits columns, visibility and selection mode to UploadKind; it
// can be called again to refresh.
void TfraPTXTYX::Prepare()
{
    // Remembers the focused competition as the key for the refresh. On the first call the data set
    // is still closed and the key is a null QVariant.
    const QVariant comp = competitions_->isOpen() && !competitions_->isEmpty()
                              ? competitions_->value(QStringLiteral("COMP_ID"))
                              : QVariant();
    // Without this close, reloadMatches would find the same competition still open and keep the
    // old rows.
    games_->close();
    RefreshDataSet(*competitions_,
                   {.transaction = RefreshTransaction::Commit, .keyField = QStringLiteral("COMP_ID"), .key = comp});
    reloadMatches();
    showColumns(competitionView_, competitionColumns(), UploadKind);
    showColumns(gameView_, matchColumns(), UploadKind);
    gameView_->setVisible(UploadKind != Tavrix3on3Kind);
    // For Tavrix 3on3 the competitions themselves are flagged, so several can be selected;
    // otherwise the one selected row just picks the matches below.
    competitionView_->setSelectionMode(UploadKind == Tavrix3on3Kind ? QAbstractItemView::ExtendedSelection
                                                                    : QAbstractItemView::SingleSelection);
    competitionView_->resizeColumnsToContents();
    gameView_->resizeColumnsToContents();
}

// Runs before each showing of the menu. For Playtrace it leaves Set and Clear Upload to Playtrace,
// Select All and Export.
void TfraPTXTYX::UploadFlagsMenuPopup()
{
    for (QAction *a : menu_->actions()) {
        if (a->isSeparator())
            continue;
        const int tag = a->data().toInt();
        a->setVisible(tag <= 255 && (tag == AllKinds || tag == UploadKind));
    }
}

QList<int> TfraPTXTYX::selectedIds() const
{
    ui::DataGrid *view = commandView();
    db::DataSet &data = view->dataSet();
    const int field = data.fieldIndex(UploadKind == Tavrix3on3Kind ? QStringLiteral("COMP_ID")
                                                                   : QStringLiteral("MATCH_ID"));
    // The set sorts the row numbers and drops duplicates, so the ids come in grid order, not in
    // the order of the clicks.
    std::set<int> rows;
    for (const QModelIndex &index : view->selectionModel()->selectedRows())
        rows.insert(index.row());
    QList<int> ids;
    // The grid row is used as the record number in the data set, so the grid has to show the
    // records in the data set's own order.
    for (int row : rows)
        ids << data.value(row, field).toInt();
    return ids;
}

int TfraPTXTYX::SelectedCount() const
{
    return int(selectedIds().size());
}

// Common path of the six flag commands. An empty selection shows the text in none and ends there;
// otherwise %1 in the question becomes the number of selected rows.
void TfraPTXTYX::askAndApply(bool setFlag, const QString &none, const QString &question)
{
    const int n = SelectedCount();
    if (n == 0) {
        ui::dialogs().message(none, ui::Icon::Error);
        return;
    }
    // The count goes along as a limit, because ApplyUploadFlag reads the selection again: no more
    // rows are changed than the user confirmed.
    if (ui::dialogs().confirm(question.arg(n)))
        ApplyUploadFlag(n, setFlag);
}

// The handlers pass on just the new state and the wording. Which flag is written follows from
// UploadKind, so the menu must not offer entries of another kind.
void TfraPTXTYX::UploadtoPlaytraceClick()
{
    askAndApply(true, QStringLiteral("There are no selected matches"),
                QStringLiteral("Would you like to make the %1 selected matches active for Tavrix Playtrace upload?"));
}

void TfraPTXTYX::UploadtoTallyboardClick()
{
    askAndApply(true, QStringLiteral("There are no selected matches"),
                QStringLiteral("Would you like to make the %1 selected matches active for Tallyboard upload?"));
}

void TfraPTXTYX::ClearUploadtoPlaytraceClick()
{
    askAndApply(false, QStringLiteral("There are no selected matches"),
                QStringLiteral("Would you make the %1 selected matches inactive for Playtrace upload?"));
}

void TfraPTXTYX::ClearUploadtoTallyboardClick()
{
    askAndApply(false, QStringLiteral("There are no selected matches"),
                QStringLiteral("Would you make the %1 selected matches inactive for Tallyboard upload?"));
}

void TfraPTXTYX::SetUploadtoTavrix3on3Click()
{
    askAndApply(true, QStringLiteral("There are no selected competitions"),
                QStringLiteral("Would you like to make the %1 selected competitions active for Tavrix 3x3 upload?"));
}

void TfraPTXTYX::ClearUploadtoTavrix3on3Click()
{
    askAndApply(false, QStringLiteral("There are no selected competitions"),
                QStringLiteral("Would you make the %1 selected competitions inactive for Tavrix 3on3 upload?"));
}

// Writes the flags, then reloads and, for matches, reports. The reload is a command of its own and
// also runs after a failed write, so the grid shows what is stored.
void TfraPTXTYX::ApplyUploadFlag(int selectedCount, bool setFlag)
{
    // With five rows selected and a count of 3, the first three in grid order are taken.
    const QList<int> ids = selectedIds().mid(0, selectedCount);
    int updated = 0;
    if (!RunAction(QStringLiteral("changing the upload flags"), conn_,
                   [&](db::Transaction &tr) { updated = sync::ApplyUploadFlag(tr, UploadKind, ids, setFlag); }))
        updated = 0;
    // reload what the command changed
    db::DataSet &data = commandView()->dataSet();
    const QString key = UploadKind == Tavrix3on3Kind ? QStringLiteral("COMP_ID") : QStringLiteral("MATCH_ID");
    // The focused row is noted before the refresh, which is given its key; with no rows the key is
    // null.
    const QVariant current = data.isOpen() && !data.isEmpty() ? data.value(key) : QVariant();
    RunCommand(QStringLiteral("reloading the matches"), [&] {
        if (UploadKind == Tavrix3on3Kind) {
            // The competition usually stays the same, so the matches have to be closed for
            // reloadMatches to read them again.
            games_->close();
            RefreshDataSet(*competitions_,
                           {.transaction = RefreshTransaction::Commit, .keyField = key, .key = current});
            reloadMatches();
        } else {
            // The Playtrace and Tallyboard flags are shown in the match grid, so the competitions
            // need no reload here.
            RefreshDataSet(*games_, {.transaction = RefreshTransaction::Commit, .keyField = key, .key = current});
        }
    });
    // The message below speaks of matches, so a Tavrix 3on3 change ends without one.
    if (UploadKind == Tavrix3on3Kind)
        return;
    const QString service = UploadKind == PlaytraceKind ? QStringLiteral("Tavrix Playtrace") : QStringLiteral("Tallyboard");
    const QString text = setFlag ? QStringLiteral("%1 of %2 selected matches have been made %3 upload active")
                                 : QStringLiteral("%1 of %2 selected matches have been made %3 upload inactive?");
    // The first number is what was updated, the second what was confirmed: a failed write for five
    // Tallyboard matches reads "0 of 5 selected matches have been made Tallyboard upload active".
    ui::dialogs().message(text.arg(updated).arg(selectedCount).arg(service));
}

void TfraPTXTYX::SelectAllClick()
{
    commandView()->selectAll();
}

QString TfraPTXTYX::ExportBaseName() const
{
    return QStringLiteral("Game Details for ") +
           (UploadKind == PlaytraceKind ? QStringLiteral("Playtrace") : QStringLiteral("Tallyboard"));
}

// The Export menu passes the format: 1 Excel, 2 HTML, 3 CSV, 4 XML. The rows come from
// commandView(), so Tavrix 3on3 exports competitions and the other kinds export matches.
void TfraPTXTYX::ExportClick(int format)
{
    // A refusal (no export right) is shown; anything else leaves the handler.
    RunCommand(CommandFailures{.shows = CommandShows::Refusals},
               [&] { ExportGrid(format, commandView(), ExportBaseName()); });
}

void TfraPTXTYX::ClipboardClick()
{
    ExportGridToFile(6, gameView_, QString(), false, false);
}

} // namespace pennant::sync
