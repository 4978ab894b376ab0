/*
 * Shows a knockout draw as a table and lets the user enter results, print, export or report from
 * it. The opener sets CompID, BracketGroupNo and DisplayKind before the first show, which reads
 * the competition and calls BuildGrid. BuildGrid replaces bracket_ and refills the table from it,
 * storing match ids and connector flags as item data. The screen delegate and PaintPages draw
 * borders from that data, while double clicks look the match up in bracket_ itself. After a change
 * to a match the grid is built again from the database, on the path held in losers_.
 */
#include "competitions/forms/TournamentGridForm.h"

#include "competitions/BracketReport.h"
#include "competitions/CompetitionOuterWindows.h"
#include "competitions/PickerActions.h"
#include "core/ErrorBox.h"
#include "fixtures/KnockoutProgression.h"
#include "ladders/StatsModule.h"
#include "shell/forms/ExportGrid.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace pennant::competitions {

namespace {

// Item data that BuildGrid fills in, numbered from Qt::UserRole to stay clear of Qt's own roles.
// MatchRole holds a match id, so 0 or no data means the cell isn't a match.
enum Roles { MatchRole = Qt::UserRole, ByeRole, KnownRole, PlayedRole, ConnectorRole };

// Takes red from the lowest byte, then green, then blue. PlayedColour 0xE1FFE1 gives red 225,
// green 255, blue 225; UnplayedColour 0xCACAFF gives 255, 202, 202.
QColor fromBgr(unsigned bgr) { return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// Match cells get all four borders, connector cells a right border (pen 2, black).
class BracketDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // paintCell in PaintPages repeats this pen, inset and choice of lines for paper, so a change
    // here belongs there too.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(QPen(Qt::black, 2));
        // Pulled in by one pixel so that the two-pixel pen stays inside the cell instead of
        // spilling into its neighbours.
        const QRect r = option.rect.adjusted(1, 1, -1, -1);
        if (index.data(MatchRole).toInt() != 0)
            painter->drawRect(r);
        else if (index.data(ConnectorRole).toBool())
            painter->drawLine(r.topRight(), r.bottomRight());
        painter->restore();
    }
};

} // namespace

TTournamentGridForm::TTournamentGridForm(db::Connection &conn, QWidget *parent) : Form(parent), conn_(conn)
{
    setObjectName(QStringLiteral("TournamentGridForm"));
    setWindowTitle(QStringLiteral("Tournament Grid"));
    auto *layout = new QVBoxLayout(this);
    TournamentGrid = new QTableWidget(this);
    TournamentGrid->setShowGrid(false);
    TournamentGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TournamentGrid->setWordWrap(true);
    TournamentGrid->horizontalHeader()->setDefaultSectionSize(150);
    TournamentGrid->verticalHeader()->setDefaultSectionSize(42);
    TournamentGrid->horizontalHeader()->setVisible(false);
    TournamentGrid->verticalHeader()->setVisible(false);
    TournamentGrid->setItemDelegate(new BracketDelegate(TournamentGrid));
    // Without mouse tracking, cellEntered would wait for a pressed button; the tool tip handler
    // below depends on it.
    TournamentGrid->setMouseTracking(true);
    TournamentGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(TournamentGrid, 1);
    auto *bottom = new QHBoxLayout;
    PathGroup = new QGroupBox(this);
    auto *pathLayout = new QHBoxLayout(PathGroup);
    rbWinners = new QRadioButton(QStringLiteral("Winners"), PathGroup);
    rbLosers = new QRadioButton(QStringLiteral("Losers"), PathGroup);
    rbWinners->setChecked(true);
    pathLayout->addWidget(rbWinners);
    pathLayout->addWidget(rbLosers);
    PathGroup->setVisible(false);
    bottom->addWidget(PathGroup);
    bottom->addStretch();
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    bottom->addWidget(btnClose);
    bottom->addWidget(btnHelp);
    layout->addLayout(bottom);
    PopupMenu = new QMenu(this);
    QMenu *exportMenu = PopupMenu->addMenu(QStringLiteral("Export"));
    const auto exportAs = [this](int format) { ExportTo(format); };
    connect(exportMenu->addAction(QStringLiteral("Word")), &QAction::triggered, this, [exportAs] { exportAs(0); });
    connect(exportMenu->addAction(QStringLiteral("Excel")), &QAction::triggered, this, [exportAs] { exportAs(1); });
    connect(exportMenu->addAction(QStringLiteral("HTML Web Page")), &QAction::triggered, this,
            [exportAs] { exportAs(2); });
    PrintGridItem = PopupMenu->addAction(QStringLiteral("Print Grid"));
    connect(PrintGridItem, &QAction::triggered, this, [this] { PrintGrid(); });
    TreeReportItem = PopupMenu->addAction(QStringLiteral("Tree Report"));
    connect(TreeReportItem, &QAction::triggered, this, [this] { TreeReport(); });
    connect(TournamentGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // NumTeams comes from the last BuildGrid, so whether the tree report is offered is decided
        // each time the menu opens.
        TreeReportItem->setVisible(HasKnockoutTree(NumTeams));
        // A scroll area reports the position in viewport coordinates, so it is mapped from
        // viewport() and not from the table itself.
        PopupMenu->popup(TournamentGrid->viewport()->mapToGlobal(pos));
    });

    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    // clicked answers the user's own clicks; toggled would fire for both buttons at each switch
    // and build the grid twice.
    connect(rbWinners, &QRadioButton::clicked, this, [this] { BuildGrid(false); });
    connect(rbLosers, &QRadioButton::clicked, this, [this] { BuildGrid(true); });
    connect(TournamentGrid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { CellDoubleClicked(row, column); });
    // Match cells hand their hint to the grid's tool tip; other cells, and places without an item,
    // clear it.
    connect(TournamentGrid, &QTableWidget::cellEntered, this, [this](int row, int column) {
        const QTableWidgetItem *item = TournamentGrid->item(row, column);
        TournamentGrid->setToolTip(item && item->data(MatchRole).toInt() ? item->toolTip() : QString());
    });
    resize(900, 600);
}

TTournamentGridForm::~TTournamentGridForm() = default;

void TTournamentGridForm::showEvent(QShowEvent *event)
{
    Form::showEvent(event);
    if (shown_)
        return;
    // Set before the command, so showing the window again after hiding it doesn't repeat the
    // reading, even if this first attempt failed.
    shown_ = true;
    RunCommand(QStringLiteral("building the tournament grid"), [&] {
        // CompStyle and CompetitorType stay 0 when the competition isn't found; CellDoubleClicked
        // tests them later.
        if (const std::optional<TBracketComp> comp = ReadBracketComp(conn_, CompID)) {
            CompStyle = comp->compStyle;
            CompetitorType = comp->competitorType;
        }
        BuildGrid(false);
        // The choice of path appears when more than one round is counted; with one or none
        // PathGroup stays hidden.
        PathGroup->setVisible(CountBracketRounds(ReadBracketMatches(conn_, CompID, BracketGroupNo, DisplayKind), true)
                              > 1);
    });
}

// A TBracketCell pointer taken from bracket_ before this call mustn't be used after it, as
// bracket_ is replaced. Columns that remain keep the widths they have gained, since clear()
// removes items and not columns.
void TTournamentGridForm::BuildGrid(bool losers)
{
    losers_ = losers;
    TournamentGrid->clear();
    MatchLabelCount = 0;
    bracket_ = competitions::BuildBracket(ReadBracketMatches(conn_, CompID, BracketGroupNo, DisplayKind), losers);
    NumTeams = bracket_.numTeams;
    // A bracket without a name leaves the earlier CompName in place.
    if (!bracket_.compName.isEmpty())
        CompName = bracket_.compName;
    setWindowTitle(ui::applyTerminology(QStringLiteral("Entering Results for %1")).arg(CompName));
    TournamentGrid->setColumnCount(bracket_.columns);
    TournamentGrid->setRowCount(bracket_.rows);
    // The round names are the grid's first row: exports carry no column numbers above them.
    TournamentGrid->setHorizontalHeaderLabels(QStringList(bracket_.columns, QString()));
    TournamentGrid->setRowHeight(0, 42);
    // The keys are column numbers here and row numbers in the next loop: round names go along row
    // 0, first-round match numbers down column 0.
    for (auto it = bracket_.roundNames.constBegin(); it != bracket_.roundNames.constEnd(); ++it) {
        auto *item = new QTableWidgetItem(it.value());
        item->setTextAlignment(Qt::AlignCenter);
        TournamentGrid->setItem(0, it.key(), item);
    }
    for (auto it = bracket_.firstRoundNumbers.constBegin(); it != bracket_.firstRoundNumbers.constEnd(); ++it) {
        auto *item = new QTableWidgetItem(QString::number(it.value()));
        item->setTextAlignment(Qt::AlignCenter);
        TournamentGrid->setItem(it.key(), 0, item);
    }
    const QFontMetrics metrics(font());
    for (const TBracketCell &cell : bracket_.cells) {
        QString shown = cell.text;
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        auto *item = new QTableWidgetItem(shown);
        item->setTextAlignment(Qt::AlignCenter);
        item->setData(MatchRole, cell.matchId);
        item->setData(ByeRole, cell.bye);
        item->setData(KnownRole, cell.bothKnown);
        item->setData(PlayedRole, cell.played);
        QString hint = cell.hint;
        // The pair "\r\n" has to be replaced first; the other way round it would turn into two
        // line breaks.
        hint.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        item->setToolTip(hint);
        // The colour is judged from the cell's text, not from the played flag stored beside it.
        item->setBackground(fromBgr(BracketCellUnplayed(cell.text) ? UnplayedColour : PlayedColour));
        TournamentGrid->setItem(cell.row, cell.column, item);
        ++MatchLabelCount;
        const int wide = metrics.horizontalAdvance(cell.text) + 5;
        // Columns only widen here: a text 180 pixels wide needs 185, so a column of 150 grows
        // while one of 200 is left.
        if (wide > TournamentGrid->columnWidth(cell.column))
            TournamentGrid->setColumnWidth(cell.column, wide);
    }
    // Each pair is column first, row second, the reverse of setItem's order. A connector placed on
    // a match would replace its item, so the two sets mustn't overlap.
    for (const auto &c : bracket_.connectors) {
        auto *item = new QTableWidgetItem;
        item->setData(ConnectorRole, true);
        TournamentGrid->setItem(c.second, c.first, item);
    }
    TournamentGrid->setColumnWidth(0, 32);
}

void TTournamentGridForm::CellDoubleClicked(int row, int column)
{
    // cellAt takes the column first, unlike this method. A null result means there is no match at
    // that place, and the click is ignored.
    const TBracketCell *cell = bracket_.cellAt(column, row);
    if (!cell)
        return;
    RunCommand(QStringLiteral("updating the match"), [&] {
        // The played flag decides the direction: a bye already played is undone, another is
        // processed. The grid is then built again on the same path.
        if (cell->bye) {
            if (cell->played)
                RunCommand(QStringLiteral("undoing bye"), [&] { fixtures::UndoBye(conn_, cell->matchId); });
            else
                RunCommand(QStringLiteral("processing the bye"),
                           [&] { fixtures::ProcessBye(conn_, cell->matchId, true); });
            BuildGrid(losers_);
            return;
        }
        if (!cell->bothKnown)
            return;
        // Applies to DisplayKind 2, or to DisplayKind 1 where CompStyle is 3 and CompetitorType is
        // 2; other matches go straight to the entry window.
        if (DisplayKind == 2 || (CompStyle == 3 && CompetitorType == 2 && DisplayKind == 1)) {
            const int scores = MatchScoreCount(conn_, cell->matchId);
            // An unplayed match has its scores and players recreated at each opening, whatever is
            // stored. A played one has this done when it has no scores at all: with 0 it is
            // recreated, with 5 it is left alone.
            if ((!cell->played || scores == 0) && StatsModuleExists()) {
                StatsModule().RecreateTournamentMatchScores(CompID, 0, cell->matchId, DisplayKind);
                StatsModule().RecreateTournamentGamePlayers(CompID, 0, cell->matchId, DisplayKind);
            }
        }
        // When the entry window returns false, the table and bracket_ stay as they were.
        if (CompetitionWindows().enterMatch(cell->matchId, DisplayKind))
            BuildGrid(losers_);
    });
}

void TTournamentGridForm::resizeEvent(QResizeEvent *event)
{
    Form::resizeEvent(event);
    FitColumns();
}

// Shares the width among the round columns. With a grid 900 wide and 6 columns, each gets (900 -
// 40) / 5 = 172 pixels, but a column already wider keeps its width, so a narrower window doesn't
// shrink them.
void TTournamentGridForm::FitColumns()
{
    const int columns = TournamentGrid->columnCount();
    // A single column would mean dividing by zero below, and there are no columns until the first
    // BuildGrid.
    if (columns < 2)
        return;
    TournamentGrid->setColumnWidth(0, 32);
    const int w = (TournamentGrid->width() - 40) / (columns - 1);
    for (int c = 1; c < columns; ++c)
        TournamentGrid->setColumnWidth(c, qMax(w, TournamentGrid->columnWidth(c)));
}

void TTournamentGridForm::ExportTo(int format)
{
    // The file is proposed under the competition's name.
    const QString name = CompName.isEmpty() ? ui::applyTerminology(QStringLiteral("Tournament Grid")) : CompName;
    RunCommand({.shows = CommandShows::Refusals}, [&] {
        ExportGridToFile(format, TournamentGrid, name, true, true);
    });
}

void TTournamentGridForm::TreeReport()
{
    // Works from bracket_ as last built, without reading the matches again, so the report follows
    // the path on screen.
    RunCommand(EveryFailureIn(QStringLiteral("showing the knockout tree")),
               [&] { ShowKnockoutTree(bracket_, CompID, CompName, losers_); });
}

void TTournamentGridForm::PrintGrid()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(windowTitle());
    QPageSetupDialog settings(&printer, this);
    // Cancelling the page settings ends the command; accepted ones stay in printer, which the
    // preview then uses.
    if (settings.exec() != QDialog::Accepted)
        return;
    QPrintPreviewDialog preview(&printer, this);
    preview.setWindowTitle(windowTitle());
    // The preview asks for painting whenever its pages must be made again, so PaintPages has to be
    // repeatable; it reads the grid and changes nothing in it.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { PaintPages(p); });
    preview.exec();
}

// Returns 0 when the grid is empty or painting can't start on the device.
int TTournamentGridForm::PaintPages(QPagedPaintDevice *device)
{
    const int columns = TournamentGrid->columnCount();
    const int rows = TournamentGrid->rowCount();
    if (columns == 0 || rows == 0)
        return 0;
    QPainter painter(device);
    if (!painter.isActive())
        return 0;
    // Screen pixels to device pixels, so that the bracket keeps its on-screen proportions.
    const qreal scale = qreal(device->logicalDpiX()) / qMax(1, logicalDpiX());
    // The printable area is turned into screen pixels, the unit of widths and heights. At 1200 dpi
    // against a 96 dpi screen scale is 12.5, so 13750 device pixels across make a pageWidth of
    // 1100.
    const QRect page = device->pageLayout().paintRectPixels(device->logicalDpiX());
    const int pageWidth = int(page.width() / scale), pageHeight = int(page.height() / scale);
    QList<int> widths, heights;
    for (int c = 0; c < columns; ++c)
        widths << TournamentGrid->columnWidth(c);
    for (int r = 0; r < rows; ++r)
        heights << TournamentGrid->rowHeight(r);
    const QList<TGridPage> pages = GridPages(widths, heights, pageWidth, pageHeight);
    painter.scale(scale, scale);
    // The font in screen pixels, so that the scaling above sizes it like the cells.
    QFont font = TournamentGrid->font();
    // A font set in points reports a pixel size of -1, so the size in use is taken from QFontInfo.
    font.setPixelSize(QFontInfo(TournamentGrid->font()).pixelSize());
    painter.setFont(font);
    // Background first, then text, then border, so that neither the fill nor the text covers the
    // lines.
    const auto paintCell = [&](int row, int column, const QRect &box) {
        const QTableWidgetItem *item = TournamentGrid->item(row, column);
        if (!item)
            return;
        const QVariant back = item->data(Qt::BackgroundRole);
        if (back.isValid())
            painter.fillRect(box, back.value<QBrush>());
        painter.setPen(Qt::black);
        painter.drawText(box.adjusted(3, 1, -3, -1), Qt::AlignCenter | Qt::TextWordWrap, item->text());
        painter.save();
        painter.setPen(QPen(Qt::black, 2));
        const QRect r = box.adjusted(1, 1, -1, -1);
        if (item->data(MatchRole).toInt() != 0)
            painter.drawRect(r);
        else if (item->data(ConnectorRole).toBool())
            painter.drawLine(r.topRight(), r.bottomRight());
        painter.restore();
    };
    for (int i = 0; i < pages.size(); ++i) {
        // The painter already starts on the first page; a new page before it would leave a blank
        // sheet.
        if (i > 0)
            device->newPage();
        const TGridPage &p = pages.at(i);
        // Row 0 and column 0 lead every page, so p.rows and p.columns must leave them out or they
        // would be painted twice. With columns 0, 3 and 4 of widths 32, 150 and 150, x runs 0, 32,
        // 182.
        QList<int> pageColumns{0}, pageRows{0};
        pageColumns += p.columns;
        pageRows += p.rows;
        int y = 0;
        for (int r : pageRows) {
            int x = 0;
            for (int c : pageColumns) {
                paintCell(r, c, QRect(x, y, widths.at(c), heights.at(r)));
                x += widths.at(c);
            }
            y += heights.at(r);
        }
    }
    return int(pages.size());
}

} // namespace pennant::competitions
