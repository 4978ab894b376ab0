// The "Players1" and "Players2" pages of the full match entry window: each
// side's registered players beside its line-up, filling the line-up from
// them, taking players out of the match or off the competition, and the
// line-up grid's totals.
#include "results/forms/GeneralResultsForm.h"

#include "results/IndividualMatches.h"
#include "results/Lineups.h"
#include "results/MatchCommands.h"
#include "results/forms/MatchEntryPages.h"
#include "results/forms/PlayerMatchForms.h"
#include "results/forms/RegisterPlayerForm2.h"

#include "members/MemberServices.h"
#include "members/forms/MemberForm.h"
#include "organisation/forms/TeamsForm.h"

#include "core/ErrorBox.h"
#include "core/DateHelpers.h"
#include "core/EPYCException.h"
#include "core/GlobalState.h"
#include "core/KeyAllocation.h"
#include "core/Terminology.h"
#include "core/Rights.h"

#include <platform/db/DbError.h>
#include <platform/db/Query.h>
#include <platform/db/Statements.h>
#include <platform/db/UpperCase.h>
#include <platform/dialogs/Dialogs.h>

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace pennant::results {

namespace {

// The totals under a line-up grid: one row whose columns stand under the
// grid's, at the grid's widths and sideways scroll, with the "Totals" caption
// in a row header as wide as the grid's (so column k sits under column k).
// It has no scroll bars of its own: the grid's move it.
class LineupTotalsRow : public QTableWidget
{
public:
    // Starts with one row and no columns; UpdateLineupFooter sets the column count from the
    // line-up model and then calls follow(). The grid is only pointed at, not owned, and it has to
    // outlive this row because follow() reads it each time.
    LineupTotalsRow(QTableView *grid, QWidget *parent) : QTableWidget(1, 0, parent), grid_(grid)
    {
        horizontalHeader()->hide();
        setVerticalHeaderLabels({QStringLiteral("Totals")});
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Keeps the keyboard focus in the grid when a total is clicked or the user tabs through
        // the page.
        setFocusPolicy(Qt::NoFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Both scroll by pixels, so that one value means one place in both.
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        QHeaderView *columns = grid->horizontalHeader();
        // Both signals are needed: a wider column can change the scroll range while the value
        // stays the same, and the range copied here must grow with it.
        connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { follow(); });
        connect(grid->horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { follow(); });
        connect(columns, &QHeaderView::sectionResized, this,
                [this](int column, int, int size) {
                    // The grid can have columns before UpdateLineupFooter has given this row the
                    // same number, so a resize of a column not yet here is passed over.
                    if (column < columnCount())
                        setColumnWidth(column, size);
                    follow();
                });
        // follow() itself fixes the width of the grid's row header, which can bring these geometry
        // signals back. The comparisons inside follow() end that round, so keep them when changing
        // it.
        connect(columns, &QHeaderView::geometriesChanged, this, [this] { follow(); });
        connect(grid->verticalHeader(), &QHeaderView::geometriesChanged, this, [this] { follow(); });
        // The scroll bar is watched as well as the grid, since its coming or going changes the
        // room at the right without the grid being resized.
        grid->installEventFilter(this);
        grid->verticalScrollBar()->installEventFilter(this);
    }

    // Columns, widths, the row header and the scroll as the grid has them.
    void follow()
    {
        // Brings the whole row into step in one pass and can be called at any time. Columns are
        // matched by logical index, so this relies on the row having been given its columns from
        // the same model as the grid.
        QHeaderView *columns = grid_->horizontalHeader();
        for (int c = 0; c < columnCount() && c < columns->count(); ++c) {
            // Hiding comes before the widths: a hidden section reports size 0 in both headers, so
            // the width comparison below then finds nothing to do for it.
            setColumnHidden(c, grid_->isColumnHidden(c));
            if (columnWidth(c) != columns->sectionSize(c))
                setColumnWidth(c, columns->sectionSize(c));
            // The user may have dragged columns about. moveSection works on visual positions, so
            // the place of logical column c is looked up in each header first.
            const int at = columns->visualIndex(c);
            if (horizontalHeader()->visualIndex(c) != at)
                horizontalHeader()->moveSection(horizontalHeader()->visualIndex(c), at);
        }
        // One row header width for both: the wider of the row numbers and "Totals".
        QHeaderView *rows = grid_->verticalHeader();
        // A hidden row header in the grid counts as 0, which leaves the width needed by the
        // "Totals" caption.
        const int width = std::max(verticalHeader()->sizeHint().width(), rows->isHidden() ? 0 : rows->sizeHint().width());
        // Minimum and maximum are both compared because setFixedWidth sets both; calling it only
        // on a difference avoids a needless new layout and the signals that come with it.
        if (verticalHeader()->minimumWidth() != width || verticalHeader()->maximumWidth() != width)
            verticalHeader()->setFixedWidth(width);
        if (!rows->isHidden() && (rows->minimumWidth() != width || rows->maximumWidth() != width))
            rows->setFixedWidth(width);
        // What the grid's upright scroll bar takes at its right: the same room here.
        const int right = std::max(0, grid_->contentsRect().width() - grid_->viewport()->width() -
                                          (rows->isHidden() ? 0 : rows->width()));
        if (viewportMargins().right() != right)
            setViewportMargins(0, 0, right, 0);
        // Exactly one row and the frame above and below it, so no empty space shows under the
        // totals.
        const int height = verticalHeader()->defaultSectionSize() + 2 * frameWidth();
        if (this->height() != height || minimumHeight() != height)
            setFixedHeight(height);
        // The range has to be set before the value, which would otherwise be cut to the old range.
        // Taking the larger maximum means that a position the grid can reach can also be reached
        // here.
        horizontalScrollBar()->setRange(grid_->horizontalScrollBar()->minimum(),
                                        std::max(horizontalScrollBar()->maximum(), grid_->horizontalScrollBar()->maximum()));
        horizontalScrollBar()->setValue(grid_->horizontalScrollBar()->value());
    }

protected:
    // Only listens to the grid and its upright scroll bar; the event goes on to its receiver
    // unless the base class takes it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Resize:
            // Once the grid has laid its parts out for it.
            if (!pending_) {
                // Resizing a window brings a burst of these events; the flag folds them into one
                // queued follow(). The queued call is bound to this object, so it is dropped if
                // the row is destroyed first.
                pending_ = true;
                QMetaObject::invokeMethod(this, [this] {
                    // Cleared before follow() runs, so that an event set off by follow() itself
                    // can queue another pass.
                    pending_ = false;
                    follow();
                }, Qt::QueuedConnection);
            }
            break;
        default:
            break;
        }
        return QTableWidget::eventFilter(watched, event);
    }

private:
    // The grid whose columns, widths and scroll position are copied; not owned.
    QTableView *grid_;
    // True while a follow() waits in the event queue.
    bool pending_ = false;
};

// Judges by the first letter alone, whatever its case: "T", "true" and " yes" count as true, while
// a null or empty value is false.
bool IsTrueText(const QVariant &v)
{
    const QString t = v.toString().trimmed().toUpper();
    return t.startsWith(QLatin1Char('T')) || t.startsWith(QLatin1Char('Y'));
}

// Two things hang on this: appendLineupRow gives a player without a playing number the next one,
// and RemoveFromGame also looks after the individual games the player is in.
bool IsRacquetSport(int sport)
{
    return sport == 13 || sport == 15 || sport == 16 || sport == 17;
}

} // namespace

// Hands out a reference to one shared function, so an assignment through it changes what
// "Register/Add" opens in every one of these forms. It must hold a callable, since
// RegisterAddClick calls it without testing.
std::function<void(TGeneralResultsForm &, int)> &TGeneralResultsForm::RegisterPlayerOpener()
{
    static std::function<void(TGeneralResultsForm &, int)> opener = ShowRegisterPlayerForEntry;
    return opener;
}

void TGeneralResultsForm::RegisterAddClick(int side)
{
    RegisterPlayerOpener()(*this, side);
    // The list on the left is read again to show a player registered just now; with the line-up
    // not open this is left out.
    if (lineup(side).isOpen())
        OpenRegisteredPlayers(side);
}

// Records a tribunal case for the line-up's current player. It needs both the right to add and the
// right to the tribunals area, and it does nothing on an empty line-up or on the team's own row.
void TGeneralResultsForm::SendOff(int side)
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    if (!AllowedWrite(raTribunals, wkNone))
        return;
    db::DataSet &d = lineup(side);
    // -999 is the id AddTeamLineupRow gives the row that stands for the whole team, so there is no
    // player to charge.
    if (!d.isOpen() || d.isEmpty() || d.value("PLAYERID").toInt() == -999)
        return;
    const int player = d.value("PLAYERID").toInt();
    const int existing = GetSendOffTribunalID(conn_, MatchID, player);
    // An id of 1 or more means a case exists. "Yes" opens that case, "Cancel" stops, and "No"
    // falls through to record a further one.
    if (existing >= 1) {
        const ui::Button b = ui::dialogs().askYesNoCancel(
            ApplyTerminology(QStringLiteral("This player already has a recorded send off for this game, would you "
                                            "like to edit this send off?")),
            ui::Icon::Warning);
        if (b == ui::Button::Cancel)
            return;
        if (b == ui::Button::Yes) {
            EditTribunalCase(existing);
            return;
        }
    }
    TTribunalCase c;
    // The id is fetched before anything else is filled in; if that fails, no case window opens.
    if (!RunCommand(QStringLiteral("recording the send off"),
                    [&] { c.tribunalId = NextTableID(QStringLiteral("Tribunal"), true).toInt(); }))
        return;
    c.playerId = player;
    c.matchId = MatchID;
    c.compId = CompID;
    c.teamId = side == 1 ? Team1ID : Team2ID;
    c.result = QStringLiteral("Send Off");
    c.chargeDate = FIBMatchesQuery.value("MATCH_DATE").toDate();
    // The hearing falls a set number of days after the match: a match on 3 May with a
    // "TribunalAfter" value of 7 gives 10 May.
    c.hearingDate = c.chargeDate.addDays(NextTableID(QStringLiteral("TribunalAfter"), false).toInt());
    OpenTribunalCase(c);
}

// Takes the same path as SendOff, with the same rights and the same dates, but asks nothing about
// an earlier case, leaves the result unset and marks the case as a reported offence.
void TGeneralResultsForm::ReportOffence(int side)
{
    if (!AllowedWrite(NoArea, wkAdd))
        return;
    if (!AllowedWrite(raTribunals, wkNone))
        return;
    db::DataSet &d = lineup(side);
    if (!d.isOpen() || d.isEmpty() || d.value("PLAYERID").toInt() == -999)
        return;
    TTribunalCase c;
    if (!RunCommand(QStringLiteral("recording the reported offence"),
                    [&] { c.tribunalId = NextTableID(QStringLiteral("Tribunal"), true).toInt(); }))
        return;
    c.playerId = d.value("PLAYERID").toInt();
    c.matchId = MatchID;
    c.compId = CompID;
    c.teamId = side == 1 ? Team1ID : Team2ID;
    c.chargeDate = FIBMatchesQuery.value("MATCH_DATE").toDate();
    c.hearingDate = c.chargeDate.addDays(NextTableID(QStringLiteral("TribunalAfter"), false).toInt());
    c.reportedOffence = true;
    OpenTribunalCase(c);
}

// Rebuilds the two pages around a label and a line-up grid that already exist, so it must run
// once, after the pages have been made. Each page's layout has to be a QVBoxLayout, as the cast
// below does not check it.
void TGeneralResultsForm::buildPlayerPages()
{
    for (int s = 0; s < 2; ++s) {
        const int side = s + 1;
        QWidget *page = page_[Players1Page + s];
        auto *l = static_cast<QVBoxLayout *>(page->layout());
        // The registered players of the side on the left, its line-up on the
        // right; the splitter between them carries the line-up's captions along.
        l->removeWidget(playersLabel_[s]);
        // removeWidget only ends the layout's hold on the widget. Label and grid stay children of
        // the page until they are given their new parents further down.
        l->removeWidget(lineupGrid_[s]);
        playersSplitter_[s] = new QSplitter(Qt::Horizontal, page);
        playersSplitter_[s]->setObjectName(QStringLiteral("cxSplitter%1").arg(side));
        // A pane cannot be dragged shut, so hiding the left one is left to MaximiseLineup, which
        // keeps count of it in maximised_.
        playersSplitter_[s]->setChildrenCollapsible(false);
        l->addWidget(playersSplitter_[s]);
        registeredPane_[s] = new QWidget(playersSplitter_[s]);
        auto *left = new QVBoxLayout(registeredPane_[s]);
        left->setContentsMargins(0, 0, 0, 0);
        auto *search = new QHBoxLayout;
        search->addWidget(new QLabel(QStringLiteral("Search by surname:"), registeredPane_[s]));
        auto *edit = new QLineEdit(registeredPane_[s]);
        edit->setObjectName(QStringLiteral("Edit%1").arg(side));
        search->addWidget(edit);
        auto *add = new QPushButton(QStringLiteral("Add Selected Players"), registeredPane_[s]);
        add->setObjectName(QStringLiteral("ButtonMultiAdd%1").arg(side));
        search->addWidget(add);
        auto *registerAdd = new QPushButton(QStringLiteral("Register/Add"), registeredPane_[s]);
        // The names run on from the side: "Button4" for side 1 and "Button5" for side 2.
        registerAdd->setObjectName(QStringLiteral("Button%1").arg(side + 3));
        search->addWidget(registerAdd);
        connect(registerAdd, &QPushButton::clicked, this, [this, side] { RegisterAddClick(side); });
        left->addLayout(search);
        regGrid_[s] = new QTableView(registeredPane_[s]);
        regGrid_[s]->setObjectName(QStringLiteral("cxRegisteredGrid%1").arg(side));
        regGrid_[s]->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Several rows can be marked at once; RegisterInGame takes them all.
        regGrid_[s]->setSelectionMode(QAbstractItemView::ExtendedSelection);
        regGrid_[s]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        regGrid_[s]->setContextMenuPolicy(Qt::CustomContextMenu);
        left->addWidget(regGrid_[s]);
        playersSplitter_[s]->addWidget(registeredPane_[s]);

        auto *right = new QWidget(playersSplitter_[s]);
        auto *rl = new QVBoxLayout(right);
        rl->setContentsMargins(0, 0, 0, 0);
        // The captions sit in a widget of their own so that MaximiseLineup can hide them together
        // and RestoreLineup bring them back.
        lineupHeader_[s] = new QWidget(right);
        auto *head = new QHBoxLayout(lineupHeader_[s]);
        head->setContentsMargins(0, 0, 0, 0);
        prevGame_[s] = new QPushButton(QStringLiteral("Prev Game"), lineupHeader_[s]);
        prevGame_[s]->setObjectName(side == 1 ? QStringLiteral("BtnLastGame1") : QStringLiteral("btnLastGame2"));
        prevGame_[s]->setToolTip(QStringLiteral("Add the players of this team's previous match"));
        head->addWidget(prevGame_[s]);
        playersLabel_[s]->setParent(lineupHeader_[s]);
        head->addWidget(playersLabel_[s]);
        head->addStretch();
        editingLabel_[s] = new QLabel(QStringLiteral("Editing :"), lineupHeader_[s]);
        editingLabel_[s]->setObjectName(QStringLiteral("lblEditing%1").arg(side));
        head->addWidget(editingLabel_[s]);
        rl->addWidget(lineupHeader_[s]);
        lineupGrid_[s]->setParent(right);
        rl->addWidget(lineupGrid_[s]);
        // footer_ holds a plain QTableWidget pointer, but UpdateLineupFooter casts it back to
        // LineupTotalsRow, so no other kind of table may be stored here.
        footer_[s] = new LineupTotalsRow(lineupGrid_[s], right);
        footer_[s]->setObjectName(QStringLiteral("LineupTotals%1").arg(side));
        rl->addWidget(footer_[s]);
        playersSplitter_[s]->addWidget(right);
        // Index 1 is the line-up pane; it takes the extra width when the window grows.
        playersSplitter_[s]->setStretchFactor(1, 2);
        lineupGrid_[s]->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(edit, &QLineEdit::textChanged, this, [this, side](const QString &t) { SearchRegistered(side, t); });
        connect(add, &QPushButton::clicked, this, [this, side] { RegisterInGame(side); });
        connect(prevGame_[s], &QPushButton::clicked, this, [this, side] { AddPreviousGamePlayers(side); });
        // A double click adds just the row under it, even when more rows are marked; the button
        // and the menu go through RegisterInGame for the whole selection.
        connect(regGrid_[s], &QTableView::doubleClicked, this,
                [this, side](const QModelIndex &i) { AddRegisteredPlayer(side, {i.row()}); });
        connect(regGrid_[s], &QWidget::customContextMenuRequested, this,
                [this, side](const QPoint &p) { registeredMenu(side, p); });
        connect(lineupGrid_[s], &QWidget::customContextMenuRequested, this,
                [this, side](const QPoint &p) { lineupMenu(side, p); });
    }
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        if (Globals().ClientID == QLatin1String("0003"))
            for (int side = 1; side <= 2; ++side) {
                // The federation works the team formulas out only on the "Teams" page.
                db::DataSet &t = teamStats(side);
                // Puts the kept formula back when the "Teams" page comes up, unless one is already
                // in place.
                if (index == TeamsPage && !t.beforePost)
                    t.beforePost = teamFormula_[side - 1];
                else if (index != TeamsPage && t.beforePost)
                    teamFormula_[side - 1] = std::exchange(t.beforePost, nullptr);
            }
        // The player pages are loaded when they are first shown, not when the window opens.
        if (index == Players1Page || index == Players2Page)
            TabSheetTeamShow(index == Players1Page ? 1 : 2);
    });
    buildLineupCommands();
}

// The first showing of a side's page loads it; later ones only repaint the grid, so rows being
// worked on stay as they are.
void TGeneralResultsForm::TabSheetTeamShow(int side)
{
    // Leaves before lineupShown_ is set, so a page change during loading does not use up the first
    // showing.
    if (Loading || !FIBMatchesQuery.isOpen())
        return;
    if (lineupShown_[side - 1]) {
        lineupGrid_[side - 1]->viewport()->update();
        return;
    }
    // Set before the load because that may put up a question; another showing of the page in the
    // meantime then finds the side already taken care of.
    lineupShown_[side - 1] = true;
    LoadTeamLineup(side, false);
}

// Reads the registered players of one side afresh. The other commands call it after a change,
// since the dataset is read only and shows nothing new until it is opened again.
void TGeneralResultsForm::OpenRegisteredPlayers(int side)
{
    db::DataSet &d = registeredPlayers(side);
    d.close();
    // "Order by 3" sorts on the third column of the select list, so changing the column order in
    // RegisteredPlayersSql changes the sort.
    d.setSelectSql(RegisteredPlayersSql(FinalsPlayersOnly, QStringLiteral("Order by 3 ASC")));
    d.setUpdateMode(db::UpdateMode::ReadOnly);
    d.setParam(QStringLiteral("TeamID"), side == 1 ? Team1ID : Team2ID);
    d.setParam(QStringLiteral("CompID"), CompID);
    d.open();
    // The model and its columns are made once, after the first open, and stay bound to the same
    // dataset through later reopenings.
    if (!regModel_[side - 1]) {
        regModel_[side - 1] = std::make_unique<ui::DataSetModel>(
            d, QList<ui::FieldDef>{{"PLAYERNAME", "Player"},
                                   {"PLAYNO", "No"},
                                   {"FINANCIAL", "Financial"},
                                   {"GAMESPLAYED", "Games"},
                                   {"SUSPENDED_UNTIL", "Suspended Until", ui::FieldKind::Date}});
        regGrid_[side - 1]->setModel(regModel_[side - 1].get());
    }
}

// Counts the players only: a line-up with 11 players and the team's own row gives 11, and a closed
// one gives 0. Rows are read by number, so the current row does not move.
int TGeneralResultsForm::CountMatchPlayers(int side) const
{
    const db::DataSet &d = side == 1 ? FIBGameLineup1Query : FIBGameLineup2Query;
    if (!d.isOpen())
        return 0;
    const int pf = d.fieldIndex(QStringLiteral("PLAYERID"));
    int players = 0;
    for (int r = 0; r < d.recordCount(); ++r)
        players += d.value(r, pf).toInt() != -999 ? 1 : 0;
    return players;
}

// Refreshes the registered players, opens the line-up if that has not been done, and may fill it
// from the registered players. With quiet set, nothing is added and no question is asked.
void TGeneralResultsForm::LoadTeamLineup(int side, bool quiet)
{
    OpenRegisteredPlayers(side);
    db::DataSet &d = lineup(side);
    // A line-up that is already open is left alone, so rows changed but not yet stored with the
    // match are kept.
    if (!d.isOpen()) {
        openLineup(side);
        SetupLineupColumns(side);
    }
    if (!quiet && IsTrueText(FIBMatchesQuery.value("AUTOADDPLAYERS"))) {
        // Anything but "F" counts as played, an empty value included, and so leads to the question
        // and not to silent filling.
        const bool played = FIBMatchesQuery.value("PLAYED").toString().trimmed().toUpper() != QLatin1String("F");
        // For a played match the line-up must have no rows at all before the question comes; for
        // one not played, a line-up holding only the team's own row still counts as empty and is
        // filled without asking.
        if (played && d.isEmpty()) {
            const QString question = QStringLiteral("Do you wish to add the registered players to the match?");
            if (ui::dialogs().confirm(side == 2 ? ApplyTerminology(question) : question))
                AddAllRegisteredPlayers(side);
        } else if (!played && CountMatchPlayers(side) == 0) {
            AddAllRegisteredPlayers(side);
        }
    }
    playersLabel_[side - 1]->setText(ApplyTerminology(QStringLiteral("Current Match Players :")) +
                                     QString::number(CountMatchPlayers(side)));
}

// Adds one player to the line-up dataset and posts the row. It does not look for duplicates: both
// callers do that with locate before they call.
void TGeneralResultsForm::appendLineupRow(int side, int playerId, const QString &surname, const QString &firstName,
                                          const QVariant &playNo, int playPos, int status)
{
    db::DataSet &d = lineup(side);
    const int team = side == 1 ? Team1ID : Team2ID;
    QVariant number = playNo;
    // Only a null number is replaced, and only for the racquet sports. The numbers are gathered
    // from the rows present now, so players added one after another each take account of those
    // before them.
    if (number.isNull() && IsRacquetSport(SportID)) {
        QStringList numbers;
        const int nf = d.fieldIndex(QStringLiteral("PLAYNO"));
        for (int r = 0; r < d.recordCount(); ++r)
            numbers << d.value(r, nf).toString();
        number = QString::number(NextPlayerNumber(numbers));
    }
    d.append();
    d.setValue(QStringLiteral("MATCHID"), MatchID);
    d.setValue(QStringLiteral("PLAYERID"), playerId);
    d.setValue(QStringLiteral("TEAMID"), team);
    d.setValue(QStringLiteral("SURNAME"), surname);
    d.setValue(QStringLiteral("FIRST_NAME"), firstName);
    // Gives "Lee, Ann" with both names, and "Lee" alone without a stray comma when the first name
    // is empty.
    d.setValue(QStringLiteral("PLAYER"), firstName.isEmpty() ? surname : surname + QStringLiteral(", ") + firstName);
    if (!number.isNull())
        d.setValue(QStringLiteral("PLAYNO"), number.toString());
    d.setValue(QStringLiteral("STARTED"), QStringLiteral("T"));
    d.post();
    // The position and the status are two role codes kept apart from the line-up row; 0 stands for
    // none and is passed over.
    if (usePlayerPosn_) {
        // Game roles are kept at once, each an action of its own.
        for (int code : {playPos, status}) {
            if (code == 0)
                continue;
            RunAction(QStringLiteral("updating player roles"), conn_,
                      [&](db::Transaction &tr) { AddPlayerRole(tr, MatchID, team, playerId, code); });
        }
    }
}

// Adds the candidates who are not yet in the line-up and keeps those who are, so running it twice
// adds nobody twice. AddPreviousGamePlayers passes a match id for ReadLineupCandidates to work
// from; LoadTeamLineup calls it without one.
void TGeneralResultsForm::AddAllRegisteredPlayers(int side, int fromMatch)
{
    db::DataSet &d = lineup(side);
    const QDate date = FIBMatchesQuery.value("MATCH_DATE").toDate();
    const QList<TLineupCandidate> candidates =
        ReadLineupCandidates(tr_, CompID, side == 1 ? Team1ID : Team2ID, date, fromMatch);
    for (const TLineupCandidate &c : candidates) {
        if (d.locate(QStringLiteral("PLAYERID"), c.playerId))
            continue;
        appendLineupRow(side, c.playerId, c.surname, c.firstName, c.playNo, c.playPos, c.status);
    }
    // locate and the appends have moved the current row, so it goes back to the top when all are
    // in.
    d.first();
    if (FIBPlayerRolesQuery.isOpen())
        FIBPlayerRolesQuery.refresh();
    playersLabel_[side - 1]->setText(ApplyTerminology(QStringLiteral("Current Match Players :")) +
                                     QString::number(CountMatchPlayers(side)));
    UpdateLineupFooter(side);
}

// Takes row numbers of the registered list, counted from 0, and adds each player who may play. A
// row that is out of range, suspended or already in the line-up is skipped, and the rest still go
// in.
void TGeneralResultsForm::AddRegisteredPlayer(int side, const QList<int> &rows)
{
    db::DataSet &reg = registeredPlayers(side);
    db::DataSet &d = lineup(side);
    if (!reg.isOpen() || !d.isOpen())
        return;
    const QDate date = FIBMatchesQuery.value("MATCH_DATE").toDate();
    // Reads a field of the given row without moving the list's current record.
    auto value = [&](int row, const char *f) { return reg.value(row, reg.fieldIndex(QString::fromLatin1(f))); };
    for (int row : rows) {
        if (row < 0 || row >= reg.recordCount())
            continue;
        const QString first = value(row, "FIRST_NAME").toString(), surname = value(row, "SURNAME").toString();
        // Judged on the date of the match and not on today's, so a past match can be filled in
        // with players who are suspended now but were not then.
        if (IsSuspendedOn(value(row, "SUSPENDED_FROM"), value(row, "SUSPENDED_UNTIL"), date)) {
            ui::dialogs().message(QStringLiteral("%1 is under suspension until %2 and will not be added to the match.")
                                      .arg(first + QLatin1Char(' ') + surname,
                                           DisplayDate(value(row, "SUSPENDED_UNTIL").toDate())),
                                  ui::Icon::Warning);
            continue;
        }
        const int player = value(row, "PLAYER_ID").toInt();
        if (d.locate(QStringLiteral("PLAYERID"), player))
            continue;
        // A blank number is turned into a null one because appendLineupRow tests for null only; an
        // empty string would be stored as it is and a racquet player would get no number.
        QVariant playNo = value(row, "PLAYNO");
        if (playNo.toString().trimmed().isEmpty())
            playNo = QVariant();
        appendLineupRow(side, player, surname, first, playNo, value(row, "PLAYPOS").toInt(),
                        value(row, "STATUS").toInt());
    }
    if (usePlayerPosn_ && FIBPlayerRolesQuery.isOpen())
        FIBPlayerRolesQuery.refresh();
    playersLabel_[side - 1]->setText(ApplyTerminology(QStringLiteral("Current Match Players :")) +
                                     QString::number(CountMatchPlayers(side)));
    UpdateLineupFooter(side);
}

// Moves to the first player whose surname begins with the typed text, in any case: "mc" finds
// "McKay". With no match or an empty text the selection stays where it was.
void TGeneralResultsForm::SearchRegistered(int side, const QString &surname)
{
    db::DataSet &reg = registeredPlayers(side);
    if (!reg.isOpen() || surname.isEmpty())
        return;
    const int sf = reg.fieldIndex(QStringLiteral("SURNAME"));
    for (int r = 0; r < reg.recordCount(); ++r)
        if (db::upperCase(reg.value(r, sf).toString()).startsWith(db::upperCase(surname))) {
            // Record numbers count from 1 and grid rows from 0, hence the difference between these
            // two lines.
            reg.setRecNo(r + 1);
            regGrid_[side - 1]->selectRow(r);
            return;
        }
}

// Flags a registration as inactive and reads the list again. The line-up is not touched, so a
// player already in the match stays in it.
void TGeneralResultsForm::DeregisterFromCompetition(int side)
{
    db::DataSet &reg = registeredPlayers(side);
    // Changing a registration needs the edit right from either side.
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    if (!reg.isOpen() || reg.isEmpty())
        return;
    // The grid's current row comes first; without one the dataset's current record is used, less 1
    // to make it a row number.
    const int row = regGrid_[side - 1]->currentIndex().isValid() ? regGrid_[side - 1]->currentIndex().row()
                                                                 : reg.recNo() - 1;
    const int regId = reg.value(row, reg.fieldIndex(QStringLiteral("REGPLAY_ID"))).toInt();
    // Only "Yes" goes on; "No" and "Cancel" both leave the registration as it is.
    if (ui::dialogs().askYesNoCancel(QStringLiteral("Are you sure you wish to flag this player as inactive in the "
                                                    "team's registered player list?")) != ui::Button::Yes)
        return;
    if (!RunAction(QStringLiteral("updating player data"), conn_,
                   [&](db::Transaction &tr) { DeactivateRegistration(tr, regId); }))
        return;
    OpenRegisteredPlayers(side);
}

// Opens the member window for the current registered player, then reads the list again so that
// changed names or numbers show.
void TGeneralResultsForm::EditPlayerDetails(int side)
{
    db::DataSet &reg = registeredPlayers(side);
    if (!AllowedWrite(NoArea, wkEdit))
        return;
    if (!reg.isOpen() || reg.isEmpty())
        return;
    const int row = regGrid_[side - 1]->currentIndex().isValid() ? regGrid_[side - 1]->currentIndex().row()
                                                                 : reg.recNo() - 1;
    const int player = reg.value(row, reg.fieldIndex(QStringLiteral("PLAYER_ID"))).toInt();
    ShowMemberForm(player);
    OpenRegisteredPlayers(side);
    // Reopening the list loses the current record, so the player just edited is looked up again by
    // id.
    reg.locate(QStringLiteral("PLAYER_ID"), player);
}

// Takes the current player out of the line-up. In the racquet sports a player in a game with
// results is refused, and one in games without results needs a further confirmation, because those
// games are left without a player.
void TGeneralResultsForm::RemoveFromGame(int side)
{
    if (!AllowedWrite(NoArea, wkDelete))
        return;
    db::DataSet &d = lineup(side);
    if (!d.isOpen() || d.isEmpty() || d.value("PLAYERID").toInt() == -999)
        return;
    // Id and name are copied now, as the dataset stands on another row once this one has been
    // removed.
    const int player = d.value("PLAYERID").toInt();
    const QString name = d.value("PLAYER").toString();
    const bool racquet = IsRacquetSport(SportID);
    // The last argument narrows the search to games with results: the first call asks about any
    // game, the second only about those.
    if (racquet && PlayerInGames(tr_, MatchID, player, side, false)) {
        if (PlayerInGames(tr_, MatchID, player, side, true)) {
            ui::dialogs().message(ApplyTerminology(QStringLiteral("%1 is in a match which has results, you must remove "
                                                                  "the match results before deleting them from the "
                                                                  "game.")
                                                       .arg(name)),
                                  ui::Icon::Error);
            return;
        }
        if (!ui::dialogs().confirm(ApplyTerminology(QStringLiteral("%1 is in some matches. Removing them will leave "
                                                                   "no player for these matches. Do you wish to do "
                                                                   "this?")
                                                        .arg(name)),
                                   ui::Icon::Warning))
            return;
    }
    if (!ui::dialogs().confirm(QStringLiteral("Are you sure you wish to delete %1 from the match?").arg(name)))
        return;
    d.remove();
    // The entry is kept under team and player, so it has to go with the row; otherwise it would
    // still be there if the player were added again.
    seasonFlags_.remove(qMakePair(side == 1 ? Team1ID : Team2ID, player));
    if (racquet) {
        // The games are kept at once.
        RunAction(QStringLiteral("updating game data"), conn_,
                  [&](db::Transaction &tr) { RemovePlayerFromGames(tr, MatchID, player, side); });
    }
    SetupLineupColumns(side);
}

// Adds the row that carries figures for the team as a whole. There is at most one in a line-up,
// and the other methods know it by the id -999 and pass over it where a real player is needed.
void TGeneralResultsForm::AddTeamLineupRow(int side)
{
    db::DataSet &d = lineup(side);
    if (!d.isOpen() || d.locate(QStringLiteral("PLAYERID"), -999))
        return;
    d.append();
    d.setValue(QStringLiteral("PLAYERID"), -999);
    d.setValue(QStringLiteral("MATCHID"), MatchID);
    d.setValue(QStringLiteral("TEAMID"), side == 1 ? Team1ID : Team2ID);
    d.setValue(QStringLiteral("PLAYER"), QStringLiteral("~TEAM~"));
    // Starts these figures at 0 instead of null.
    for (const char *f : {"STAT7", "STAT14", "STAT11", "STAT12", "STAT13"})
        d.setValue(QString::fromLatin1(f), 0);
    d.post();
}

// The setting holds for both sides. A line-up that is not open is skipped here, since
// LoadTeamLineup sets up its columns when it opens it.
void TGeneralResultsForm::setShowCalculatedFields(bool on)
{
    ShowCalculatedFields = on;
    for (int side = 1; side <= 2; ++side)
        if (lineup(side).isOpen())
            SetupLineupColumns(side);
}

// Hiding and showing are left to UpdateLineupFooter, which also copes with a side that has no
// model yet.
void TGeneralResultsForm::setShowTotals(bool on)
{
    ShowTotals = on;
    for (int side = 1; side <= 2; ++side)
        UpdateLineupFooter(side);
}

// Works out the totals row of one side from the line-up rows and the column definitions. It
// returns early before the pages are built, and hides the row while totals are off or the side has
// no model.
void TGeneralResultsForm::UpdateLineupFooter(int side)
{
    QTableWidget *f = footer_[side - 1];
    auto *model = lineupModel_[side - 1].get();
    if (!f)
        return;
    f->setVisible(ShowTotals && model);
    if (!model || !ShowTotals)
        return;
    db::DataSet &d = lineup(side);
    // The same number of columns in the same logical order as the model, which is what lets
    // follow() match them by index.
    f->setColumnCount(model->columnCount());
    for (int c = 0; c < model->columnCount(); ++c) {
        QString text;
        const QString field = model->def(c).field.toUpper();
        // Model and definitions are joined by field name, compared in upper case. A column without
        // a definition, named in NoTotalList or marked neither "S" nor "A" gets an empty cell.
        const auto col = std::find_if(lineupColumns_.cbegin(), lineupColumns_.cend(),
                                      [&](const TStatColumn &s) { return s.field.toUpper() == field; });
        if (col != lineupColumns_.cend() && !NoTotalList.contains(field) &&
            (col->total == QLatin1Char('S') || col->total == QLatin1Char('A'))) {
            const int fi = d.fieldIndex(field);
            double sum = 0;
            int n = 0;
            for (int r = 0; fi >= 0 && r < d.recordCount(); ++r) {
                sum += d.value(r, fi).toDouble();
                ++n;
            }
            // "S" shows the sum and "A" the mean to two places: 4, 5 and 6 give "15" or "5.00".
            // Every row counts in the mean, an empty value as 0, and with no rows it shows "0.00"
            // instead of dividing by zero.
            text = col->total == QLatin1Char('A') ? QString::number(n ? sum / n : 0, 'f', 2) : QString::number(sum);
        }
        auto *item = new QTableWidgetItem(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);  // as the figures above it
        // The table takes ownership of the new item and deletes the one it replaces.
        f->setItem(0, c, item);
    }
    // New columns start at a default width, so the row is lined up with the grid once more.
    static_cast<LineupTotalsRow *>(f)->follow();
}

// Built anew for each call. Apart from "Edit Team Details", the entries work on the selected or
// current row of the registered list when they are chosen, not when the menu is made.
std::unique_ptr<QMenu> TGeneralResultsForm::RegisteredMenu(int side)
{
    auto menu = std::make_unique<QMenu>();  // owned by the caller
    menu->addAction(QStringLiteral("&Register in Game"), this, [this, side] { RegisterInGame(side); });
    menu->addAction(QStringLiteral("&De-register from Competition"), this,
                    [this, side] { DeregisterFromCompetition(side); });
    menu->addAction(QStringLiteral("Edit Player Details"), this, [this, side] { EditPlayerDetails(side); });
    menu->addAction(QStringLiteral("Edit Team Details"), this, [this, side] { EditTeamDetails(side); });
    return menu;
}

void TGeneralResultsForm::registeredMenu(int side, const QPoint &pos)
{
    // The temporary menu lives until exec returns, which covers the chosen command. The position
    // is relative to the viewport, so it is mapped from there and not from the grid, whose headers
    // would shift it.
    RegisteredMenu(side)->exec(regGrid_[side - 1]->viewport()->mapToGlobal(pos));
}

// The player commands use the line-up's current record; followLineupGrid keeps that in step with
// the grid's current row.
std::unique_ptr<QMenu> TGeneralResultsForm::LineupMenu(int side)
{
    auto menu = std::make_unique<QMenu>();  // owned by the caller
    menu->addAction(QStringLiteral("&Send Off"), this, [this, side] { SendOff(side); });
    menu->addAction(QStringLiteral("&Remove From Game"), this, [this, side] { RemoveFromGame(side); });
    menu->addAction(QStringLiteral("Reported &Offence"), this, [this, side] { ReportOffence(side); });
    menu->addAction(QStringLiteral("Edit Member Details"), this, [this, side] {
        db::DataSet &d = lineup(side);
        if (d.isOpen() && !d.isEmpty() && d.value("PLAYERID").toInt() != -999)
            ShowMemberForm(d.value("PLAYERID").toInt());
    });
    menu->addAction(QStringLiteral("Add/Edit Player Roles"), this, [this, side] { EditLineupPlayerRoles(side); });
    QAction *calc = menu->addAction(QStringLiteral("Show Calculated Fields"), this,
                                    [this](bool on) { setShowCalculatedFields(on); });
    // The handler hangs on the action's triggered signal, which setChecked does not send, so
    // showing the present state here does not run the setting again. The same holds for the two
    // entries below.
    calc->setCheckable(true);
    calc->setChecked(ShowCalculatedFields);
    QAction *totals = menu->addAction(QStringLiteral("Show Totals"), this, [this](bool on) { setShowTotals(on); });
    totals->setCheckable(true);
    totals->setChecked(ShowTotals);
    QAction *hints = menu->addAction(QStringLiteral("Hints"), this, [this](bool on) { setHints(on); });
    hints->setCheckable(true);
    hints->setChecked(Hints);
    menu->addSeparator();
    menu->addAction(QStringLiteral("Maximise"), this, [this, side] { MaximiseLineup(side); });
    menu->addAction(QStringLiteral("Restore"), this, [this, side] { RestoreLineup(side); });
    menu->addSeparator();
    AddGridExportItems(menu.get(), lineupGrid_[side - 1], [this, side] { return LineupExportName(side); },
                       QStringLiteral("Export to.."), QStringLiteral("Excel Spreadsheet"));
    return menu;
}

void TGeneralResultsForm::lineupMenu(int side, const QPoint &pos)
{
    LineupMenu(side)->exec(lineupGrid_[side - 1]->viewport()->mapToGlobal(pos));
}

// ------------------------------------------------------------------ line-up commands

std::function<bool(QWidget *, int, int, int, int)> &TGeneralResultsForm::PlayerRolesDialog()
{
    // Empty to begin with, in which case ShowPlayerRolesDialog uses EditPlayerRoles; a function
    // assigned through the returned reference takes its place for all these forms.
    static std::function<bool(QWidget *, int, int, int, int)> dialog;
    return dialog;
}

// Adds the marked rows of the registered list to the line-up, or the current row when none is
// marked.
void TGeneralResultsForm::RegisterInGame(int side)
{
    QList<int> rows;
    // There is no selection model until OpenRegisteredPlayers has given the grid its model.
    if (QItemSelectionModel *sel = regGrid_[side - 1]->selectionModel())
        for (const QModelIndex &i : sel->selectedRows())
            rows << i.row();
    // The selection need not come in row order; sorting makes the new line-up rows, and any
    // numbers handed out with them, follow the list from top to bottom.
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty() && regGrid_[side - 1]->currentIndex().isValid())
        rows << regGrid_[side - 1]->currentIndex().row();
    AddRegisteredPlayer(side, rows);
}

void TGeneralResultsForm::ShowPlayerRolesDialog(int playerId, int teamId, const QString &playerName, int sportId,
                                                int matchId)
{
    Q_UNUSED(playerName);  // the dialog names the player itself
    // Mind the order: the dialogs take the match before the sport, while this method receives the
    // sport before the match. All are plain integers, so the compiler would not notice a swap.
    if (PlayerRolesDialog())
        PlayerRolesDialog()(this, playerId, teamId, matchId, sportId);
    else
        EditPlayerRoles(this, playerId, teamId, matchId, sportId);
}

// Opens the roles of the line-up's current player, then refreshes the roles and the columns of
// that player's side.
void TGeneralResultsForm::EditLineupPlayerRoles(int side)
{
    db::DataSet &d = lineup(side);
    if (!d.isOpen() || d.isEmpty() || d.value("PLAYERID").toInt() == -999)
        return;
    const int player = d.value("PLAYERID").toInt();
    const QString name = d.value("PLAYER").toString();
    const int team = d.value("TEAMID").toInt();
    // The row is posted; it is stored with the match. The roles are kept by
    // the dialog at once, as every game role is.
    if (d.state() != db::DataSetState::Browse)
        d.post();
    ShowPlayerRolesDialog(player, team, name, SportID, MatchID);
    if (FIBPlayerRolesQuery.isOpen())
        FIBPlayerRolesQuery.refresh();
    // The side is taken from the row's own team id, so a row with neither team's id leaves both
    // sets of columns as they are.
    if (team == Team1ID)
        SetupLineupColumns(1);
    else if (team == Team2ID)
        SetupLineupColumns(2);
    // Puts the current row back on the same player after the refresh.
    d.locate(QStringLiteral("PLAYERID"), player);
}

// Adds the players of the team's previous match in this competition to the line-up. Those already
// there are kept and not doubled, since AddAllRegisteredPlayers does the adding.
void TGeneralResultsForm::AddPreviousGamePlayers(int side)
{
    db::DataSet &d = lineup(side);
    if (!FIBMatchesQuery.isOpen() || !d.isOpen())
        return;
    const int team = side == 1 ? Team1ID : Team2ID;
    int previous = 0;
    if (!RunCommand(QStringLiteral("finding the previous match"), [&] {
            previous = PreviousMatchID(conn_, CompID, team, FIBMatchesQuery.value("MATCH_DATE").toDate());
        }))
        return;
    // An id below 1 means that none was found, as distinct from a failed search, which has already
    // ended above.
    if (previous < 1) {
        ui::dialogs().message(ApplyTerminology(QStringLiteral("No previous match could be found in this competition")),
                              ui::Icon::Warning);
        return;
    }
    AddAllRegisteredPlayers(side, previous);
}

// Needs the right to the teams area. The registered players are read again afterwards, because
// their list depends on the team.
void TGeneralResultsForm::EditTeamDetails(int side)
{
    if (!AllowedWrite(raTeams, wkNone))
        return;
    organisation::TTeamsForm::Open(conn_, organisation::TTeamsForm::ModeEdit, CompID,
                                   side == 1 ? FIBMatchesQuery.value("TEAM_1").toInt() : FIBMatchesQuery.value("TEAM_2").toInt(),
                                   1);
    OpenRegisteredPlayers(side);
}

// Gives the line-up the whole page by hiding the registered players and the captions; the splitter
// hands their room over. The flag makes a second call do nothing.
void TGeneralResultsForm::MaximiseLineup(int side)
{
    if (maximised_[side - 1])
        return;
    maximised_[side - 1] = true;
    registeredPane_[side - 1]->hide();
    lineupHeader_[side - 1]->hide();
}

void TGeneralResultsForm::RestoreLineup(int side)
{
    if (!maximised_[side - 1])
        return;
    maximised_[side - 1] = false;
    registeredPane_[side - 1]->show();
    lineupHeader_[side - 1]->show();
}

QString TGeneralResultsForm::LineupExportName(int side) const
{
    // The terms are replaced before the team name is put in, so the name itself is not altered.
    return ApplyTerminology(QStringLiteral("Players for %1"))
        .arg(FIBMatchesQuery.value(side == 1 ? "TEAM1NAME" : "TEAM2NAME").toString());
}

namespace {

// The sort key of a playing number: single digits lead with a zero, an
// empty number sorts first.
QString PlayNoKey(const QVariant &v)
{
    // Numbers are compared as text. "7" becomes "07" and so comes before "10", which plain text
    // order would put first; longer values are used unchanged.
    const QString t = v.toString();
    if (v.isNull())
        return QStringLiteral("00");
    if (t.size() == 1 && t.at(0).isDigit())
        return QLatin1Char('0') + t;
    return t;
}

} // namespace

// The model rows in the order they appear on screen. For playing numbers 10, 7 and null sorted
// upwards this gives 2, 1, 0.
QList<int> TGeneralResultsForm::shownLineupOrder(int side) const
{
    QList<int> order;
    QTableView *grid = lineupGrid_[side - 1];
    if (!grid->model())
        return order;
    for (int v = 0; v < grid->model()->rowCount(); ++v)
        order << grid->verticalHeader()->logicalIndex(v);
    return order;
}

// The first click sorts upwards, and each further one turns the order round. The state is 0 for
// unsorted, 1 for upwards and 2 for downwards; clicking does not lead back to 0.
void TGeneralResultsForm::SortByPlayNo(int side)
{
    playNoSort_[side - 1] = playNoSort_[side - 1] == 1 ? 2 : 1;
    applyPlayNoSort(side);
}

// Sorts by moving the sections of the row header, leaving model and dataset as they are. Model row
// r therefore stays record r + 1, which followLineupGrid relies on.
void TGeneralResultsForm::applyPlayNoSort(int side)
{
    QTableView *grid = lineupGrid_[side - 1];
    auto *model = lineupModel_[side - 1].get();
    if (!model)
        return;
    QHeaderView *rows = grid->verticalHeader();
    const db::DataSet &d = side == 1 ? FIBGameLineup1Query : FIBGameLineup2Query;
    const int n = model->rowCount();
    QList<int> order;
    // Begins with the dataset's own order, which is also what the grid returns to when no sort is
    // set or the field is missing.
    for (int r = 0; r < n; ++r)
        order << r;
    const int sort = playNoSort_[side - 1];
    const int nf = d.isOpen() ? d.fieldIndex(QStringLiteral("PLAYNO")) : -1;
    if (sort != 0 && nf >= 0) {
        QStringList keys;
        for (int r = 0; r < n; ++r)
            keys << PlayNoKey(d.value(r, nf));
        // A stable sort keeps players with equal numbers in dataset order, and swapping the
        // comparison for the downward sort keeps that true in both directions.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return sort == 1 ? keys[a] < keys[b] : keys[b] < keys[a];
        });
    }
    // Fills the places from the top, so each move takes a row from further down and leaves the
    // finished ones alone. To reach 2, 1, 0 from 0, 1, 2, row 2 moves to the top, giving 2, 0, 1,
    // and then row 1 moves to second place.
    for (int v = 0; v < n; ++v)
        if (rows->visualIndex(order[v]) != v)
            rows->moveSection(rows->visualIndex(order[v]), v);
    // The sort shows on the visible "Play No" column.
    QHeaderView *head = grid->horizontalHeader();
    const int column = model->columnOf(QStringLiteral("PLAYNO"));
    head->setSortIndicatorShown(sort != 0 && column >= 0);
    if (sort != 0 && column >= 0)
        head->setSortIndicator(column, sort == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Names the line-up's current player above the grid. With no current record the last text stays.
void TGeneralResultsForm::updateEditingLabel(int side)
{
    db::DataSet &d = lineup(side);
    if (!editingLabel_[side - 1] || !d.isOpen() || d.isEmpty() || d.recNo() < 1)
        return;
    editingLabel_[side - 1]->setText(QStringLiteral("Editing") + QStringLiteral(" : ") + d.value("PLAYER").toString());
}

// Ties the grid to the line-up's model and selection model. The connections belong to those
// objects, so it is meant to run once for each new model; a second run on the same one would make
// every handler fire twice.
void TGeneralResultsForm::followLineupGrid(int side)
{
    QTableView *grid = lineupGrid_[side - 1];
    auto *model = lineupModel_[side - 1].get();
    if (!model)
        return;
    // The grid's current row is the line-up's current row.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, side](const QModelIndex &current) {
                db::DataSet &d = lineup(side);
                // The record moves only in the browse state, so a row being edited is not left by
                // this route. The test for a different record number stops grid and dataset from
                // sending each other the same move.
                if (current.isValid() && d.isOpen() && d.state() == db::DataSetState::Browse &&
                    d.recNo() != current.row() + 1 && current.row() < d.recordCount())
                    d.setRecNo(current.row() + 1);
            });
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, signal, this, [this, side] {
            // Put off until control is back in the event loop: the row header hears of the change
            // through the same signals and must have its sections right before they are moved.
            if (playNoSort_[side - 1] != 0)
                QTimer::singleShot(0, this, [this, side] { applyPlayNoSort(side); });
        });
    connect(model, &QAbstractItemModel::modelReset, this, [this, side] { applyPlayNoSort(side); });
    connect(model, &QAbstractItemModel::dataChanged, this, [this, side, model](const QModelIndex &a, const QModelIndex &b) {
        const int column = model->columnOf(QStringLiteral("PLAYNO"));
        // Sorts again only if the changed range takes in the "Play No" column. A hidden one has
        // index -1, which lies outside any range.
        if (playNoSort_[side - 1] != 0 && column >= a.column() && column <= b.column())
            applyPlayNoSort(side);
    });
    applyPlayNoSort(side);
    updateEditingLabel(side);
}

namespace {

// Passes the mouse moves over the grids' column headers to the form and
// keeps the headers' own hints off.
class HeaderHintFilter : public QObject
{
public:
    // Named so that the window's destructor finds and removes it first.
    HeaderHintFilter(TGeneralResultsForm *form, QTableView *grid) : QObject(grid), form_(form), grid_(grid)
    {
        setObjectName(QStringLiteral("headerHintFilter"));
    }
    // Serves both the header and the body of one grid. Only the header's own tool tip is
    // swallowed; mouse moves go on, so resizing and clicking columns still work.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool onHeader = watched == grid_->horizontalHeader()->viewport();
        switch (event->type()) {
        case QEvent::ToolTip:
            return onHeader;
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (onHeader)
                form_->HeaderMouseMove(grid_, me->position().toPoint(), me->globalPosition().toPoint());
            else
                form_->HideHeaderHint();
            return false;
        }
        case QEvent::Leave:
            if (onHeader)
                form_->HideHeaderHint();
            return false;
        default:
            return false;
        }
    }

private:
    TGeneralResultsForm *form_;
    QTableView *grid_;
};

} // namespace

// Wires up the header hints for all four grids, and the sorting, role editing and "Editing" label
// for the two line-ups. The handlers fetch the model when they run, because it may not exist yet
// at this point.
void TGeneralResultsForm::buildLineupCommands()
{
    tmrHintTimer_ = new QTimer(this);
    tmrHintTimer_->setObjectName(QStringLiteral("tmrHintTimer"));
    // A hint goes away by itself after one second.
    tmrHintTimer_->setInterval(1000);
    tmrHintTimer_->setSingleShot(true);
    connect(tmrHintTimer_, &QTimer::timeout, this, [this] { HideHeaderHint(); });
    for (QTableView *grid : {teamGrid_[0], teamGrid_[1], lineupGrid_[0], lineupGrid_[1]}) {
        auto *filter = new HeaderHintFilter(this, grid);
        // Without mouse tracking, moves arrive only while a button is held down and no hint would
        // come up.
        grid->horizontalHeader()->setMouseTracking(true);
        grid->horizontalHeader()->viewport()->setMouseTracking(true);
        grid->horizontalHeader()->viewport()->installEventFilter(filter);
        grid->viewport()->installEventFilter(filter);
    }
    for (int s = 0; s < 2; ++s) {
        const int side = s + 1;
        QHeaderView *head = lineupGrid_[s]->horizontalHeader();
        head->setSectionsClickable(true);
        connect(head, &QHeaderView::sectionClicked, this, [this, side](int column) {
            auto *model = lineupModel_[side - 1].get();
            if (model && column == model->columnOf(QStringLiteral("PLAYNO")))
                SortByPlayNo(side);
            else
                applyPlayNoSort(side);  // the mark stays on "Play No"
        });
        connect(lineupGrid_[s], &QTableView::doubleClicked, this, [this, side](const QModelIndex &i) {
            auto *model = lineupModel_[side - 1].get();
            if (model && i.column() == model->columnOf(QStringLiteral("ROLES")))
                EditLineupPlayerRoles(side);
        });
        // The label is renewed when the current record changes or the rows are read again.
        lineupSubs_[s] = lineup(side).subscribe([this, side](const db::DataSetChange &c) {
            if (c.kind == db::DataSetChange::CurrentChanged || c.kind == db::DataSetChange::Reset)
                updateEditingLabel(side);
        });
    }
}

// Shows the hint for the column under the pointer and starts its one-second clock.
void TGeneralResultsForm::HeaderMouseMove(QTableView *grid, const QPoint &viewportPos, const QPoint &globalPos)
{
    QHeaderView *head = grid->horizontalHeader();
    const int column = head->logicalIndexAt(viewportPos);
    QAbstractItemModel *model = grid->model();
    if (column < 0 || !model) {
        HideHeaderHint();
        return;
    }
    // Small moves within one column neither show the hint again nor extend its time. Once the
    // timer has hidden it, the next move brings it back.
    if (hintShown_ && lastHinted_ == qMakePair(grid, column))
        return;
    // The statistic's full name, else the caption.
    const QString field = model->headerData(column, Qt::Horizontal, Qt::UserRole).toString().toUpper();
    QString text;
    const bool team = grid == teamGrid_[0] || grid == teamGrid_[1];
    for (const TStatColumn &c : team ? teamColumns_ : lineupColumns_)
        if (c.field.toUpper() == field && !c.hint.trimmed().isEmpty())
            text = c.hint;
    if (text.isEmpty())
        text = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    hintText_ = text;
    hintShown_ = true;
    lastHinted_ = qMakePair(grid, column);
    // Only the tip itself depends on the setting; the text and the last column are noted either
    // way.
    if (Hints)
        QToolTip::showText(globalPos, text, head);
    tmrHintTimer_->start();
}

// Ends the hint, whether by timer or because the pointer has left. A tip is closed only if a
// header hint was up, so those of other widgets are not cut short.
void TGeneralResultsForm::HideHeaderHint()
{
    if (tmrHintTimer_)
        tmrHintTimer_->stop();
    if (hintShown_)
        QToolTip::hideText();
    hintShown_ = false;
}

namespace {

// Swallows the tool tips of one window and its children.
class HintBlocker : public QObject
{
public:
    explicit HintBlocker(QWidget *form) : QObject(form), form_(form) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // It sits on the application and so sees the events of every window. isAncestorOf holds
        // only within one window, so dialogs opened from this one keep their tips.
        if (event->type() == QEvent::ToolTip)
            if (auto *w = qobject_cast<QWidget *>(watched); w && (w == form_ || form_->isAncestorOf(w)))
                return true;
        return false;
    }

private:
    QWidget *form_;
};

} // namespace

// The blocker exists only while hints are off, and the two tests make a repeated call with the
// same value harmless. HeaderMouseMove checks Hints itself, since it shows its tip directly and no
// tool tip event passes through the blocker.
void TGeneralResultsForm::setHints(bool on)
{
    Hints = on;
    if (!on && !hintBlocker_) {
        hintBlocker_ = new HintBlocker(this);
        qApp->installEventFilter(hintBlocker_);
    } else if (on && hintBlocker_) {
        delete hintBlocker_;  // removes itself from the application's filters
        hintBlocker_ = nullptr;
    }
}

} // namespace pennant::results
