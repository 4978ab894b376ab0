/*
 * Lets the user type the results of one day's matches in one sport into a tree grid grouped by
 * competition. ShowQuickEntry() asks for the day, FormShow() fills the choices, and LoadMatches()
 * reads the rows into day_, works out layout_ and resets the model. Model and delegate work
 * directly on the form's rows: a key passes the delegate's filter, the finished text passes
 * setData(), and the row is marked changed until SaveChanges() writes it. Rows are numbered from 1
 * across the whole day, with 0 for no match; this grid row number ties the three classes together.
 */
#include "results/forms/QuickEntryForm.h"

#include "core/ErrorBox.h"
#include "core/GlobalState.h"
#include "core/MaindataModule.h"
#include "core/RecordChanged.h"
#include "core/ShellHelpers.h"
#include "results/ResultBookkeeping.h"
#include "results/forms/CricketResultsForm.h"
#include "results/forms/GeneralResultsForm.h"
#include "shell/forms/WaitForm.h"

#include <platform/db/DbError.h>
#include <platform/dialogs/Dialogs.h>
#include <platform/dialogs/Hooks.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace pennant::results {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

// Handed to SaveMatchResult() as a callback, so the window is created only if the save calls for
// it. The caller owns the window it gets.
std::unique_ptr<WaitProgress> RebuildWait()
{
    auto wait = std::make_unique<TWaitForm>();
    wait->showNow();
    return wait;
}

} // namespace

// ------------------------------------------------------------------ model

QuickEntryModel::QuickEntryModel(TQuickEntryForm &form) : QAbstractItemModel(&form), form_(form) {}

// Builds nodes_, which holds for each competition the grid row of its first match. Rows of A, A, B
// give 1 and 3. The grouping compares neighbours only, so the rows of a competition must arrive
// next to each other or it gets a second node.
void QuickEntryModel::reset()
{
    beginResetModel();
    nodes_.clear();
    const QList<TQuickRow> &rows = form_.day().rows;
    for (int i = 0; i < rows.size(); ++i)
        if (i == 0 || rows[i].compName != rows[i - 1].compName)
            nodes_ << i + 1;
    endResetModel();
}

QModelIndex QuickEntryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= QuickColumnCount || row < 0)
        return {};
    // The internal id tells the two levels apart: 0 marks a competition node, and a match carries
    // its node's row plus 1. A match under the second node therefore has id 2, and parent()
    // subtracts the 1 again.
    if (!parent.isValid())
        return row < nodes_.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (parent.internalId() != 0 || row >= rowCount(parent))
        return {};
    return createIndex(row, column, quintptr(parent.row() + 1));
}

QModelIndex QuickEntryModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    return createIndex(int(child.internalId()) - 1, 0, quintptr(0));
}

int QuickEntryModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return nodes_.size();
    // Matches have no children, and by the Qt convention only column 0 of a node has any.
    if (parent.internalId() != 0 || parent.column() != 0)
        return 0;
    const int node = parent.row();
    // A node ends where the next one starts, and the last node ends one past the last row. With
    // nodes_ 1 and 3 over three rows, the first holds 3 - 1 = 2 matches and the second 4 - 3 = 1.
    const int end = node + 1 < nodes_.size() ? nodes_[node + 1] : form_.day().rows.size() + 1;
    return end - nodes_[node];
}

int QuickEntryModel::columnCount(const QModelIndex &) const
{
    return QuickColumnCount;
}

// Turns an index into the day-wide row number: with nodes_ 1 and 3, the first match under the
// second node is 3 + 0 = 3. Competition nodes and invalid indexes give 0, which callers treat as
// no match.
int QuickEntryModel::gridRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.internalId() == 0)
        return 0;
    return nodes_[int(index.internalId()) - 1] + index.row();
}

// The inverse of gridRow(). Searching from the back finds the last node that starts at or before
// the row. Row 0 finds no node, and a row past the end is refused by index(), so both give an
// invalid index.
QModelIndex QuickEntryModel::indexOf(int gridRow, int column) const
{
    for (int node = nodes_.size() - 1; node >= 0; --node)
        if (gridRow >= nodes_[node])
            return index(gridRow - nodes_[node], column, index(node, 0));
    return {};
}

// The whole row is announced, because whether a cell is locked is worked out from the row's cells
// together and one edit can affect its neighbours.
void QuickEntryModel::rowChanged(int gridRow)
{
    emit dataChanged(indexOf(gridRow, 0), indexOf(gridRow, QuickColumnCount - 1));
}

bool QuickEntryModel::cellLocked(int gridRow, int column) const
{
    // The delegate asks for competition nodes too, which arrive here as row 0, so the range check
    // must come before the row is read.
    if (gridRow < 1 || gridRow > form_.day().rows.size())
        return false;
    return QuickCellLocked(form_.context().sport, form_.day().rows[gridRow - 1].cells, column);
}

QVariant QuickEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int column = index.column();
    if (index.internalId() == 0) {
        // A competition node.
        if ((role == Qt::DisplayRole) && column == QuickCol::Competition)
            return form_.day().rows[nodes_[index.row()] - 1].compName;
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    }
    const int r = gridRow(index);
    const TQuickRow &row = form_.day().rows[r - 1];
    const QString &text = row.cells[column];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text;
    case Qt::ToolTipRole:
        // Cell tips appear only while the Mouse Hover menu entry is switched on, and an empty cell
        // gives none.
        return form_.MouseHover && !text.isEmpty() ? QVariant(text) : QVariant();
    case Qt::FontRole:
        if (column == QuickCol::Competition || column == QuickCol::Team1 || column == QuickCol::Team2) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::BackgroundRole:
        if (column == QuickCol::Node)
            return QColor(Qt::white);
        if (cellLocked(r, column))
            return LockedCellColor;
        return {};
    case Qt::TextAlignmentRole:
        if (text == QLatin1String("x"))
            return int(Qt::AlignCenter);
        return {};
    default:
        return {};
    }
}

// Takes a typed text into the row, or refuses it with false. It checks the cell's flags itself, so
// a write that did not start from an editor cannot reach a cell that is not editable.
bool QuickEntryModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int r = gridRow(index);
    TQuickRow &row = form_.day().rows[r - 1];
    const QString text = value.toString().trimmed();
    if (text == row.cells[index.column()])
        return true;   // a cell left as it was changes nothing
    // What the key filter lets through (a paste) is held to what typing allows.
    const QString refusal = QuickCellTextRefusal(form_.context(), form_.layout().captions[index.column()], text);
    if (!refusal.isEmpty()) {
        // The box takes the focus from the editor, whose commit then comes again.
        if (!refusing_) {
            refusing_ = true;
            ui::dialogs().message(refusal, ui::Icon::Warning);
            refusing_ = false;
        }
        return false;
    }
    // The cell is written before QuickCellEdited() is called, which therefore sees the new text.
    // The two flags have separate uses: row.changed selects the rows SaveChanges() writes,
    // ChangesPending decides whether askToSave() asks at all.
    row.cells[index.column()] = text;
    if (QuickCellEdited(form_.context(), row.cells, row.facts, index.column()))
        row.changed = true;
    form_.ChangesPending = true;
    rowChanged(r);
    return true;
}

// The single answer to whether a cell can be typed into; setData() and doubleClicked() rely on it
// as well as the grid. Competition nodes can be selected but not edited, and a hidden column is
// not editable whatever its cell holds.
Qt::ItemFlags QuickEntryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.internalId() == 0)
        return f;
    const TQuickRow &row = form_.day().rows[gridRow(index) - 1];
    if (!form_.layout().hidden[index.column()] &&
        QuickCellEditable(form_.context(), row.cells, row.facts, index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant QuickEntryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < QuickColumnCount)
        return form_.layout().captions[section];
    return {};
}

// ------------------------------------------------------------------ delegate

QuickEntryDelegate::QuickEntryDelegate(TQuickEntryForm &form) : QStyledItemDelegate(&form), form_(form) {}

void QuickEntryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The locked colour is filled in first, because the base class then draws the text over it.
    if (form_.model()->cellLocked(form_.model()->gridRow(index), index.column()))
        painter->fillRect(option.rect, LockedCellColor);
    QStyledItemDelegate::paint(painter, option, index);
}

QWidget *QuickEntryDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    // eventFilter() receives only the editor widget and no index, so the cell's position travels
    // with it as properties.
    if (editor) {
        editor->setProperty("quickRow", form_.model()->gridRow(index));
        editor->setProperty("quickColumn", index.column());
    }
    openEditor_ = editor;
    return editor;
}

// Puts the text of a cell still being typed into the model before rows are saved or the dialog
// closes. A text that setData() refuses is not kept: the editor closes and the cell shows its
// former value.
void QuickEntryDelegate::commitOpenEditor()
{
    QWidget *editor = openEditor_.data();
    if (!editor)
        return;
    // Forgotten before the commit, since setData() may show a message box; a second call arriving
    // meanwhile then finds no editor to commit.
    openEditor_.clear();
    emit commitData(editor);
    emit closeEditor(editor, QAbstractItemDelegate::NoHint);
}

// Handles the keys typed in a cell editor. Enter and Tab store the cell and move on in the order
// of quick entry rather than the grid's own, and returning true keeps the base class from acting
// on the same key.
bool QuickEntryDelegate::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Tab)) {
            // The position is read before closeEditor is emitted, as the editor is given up from
            // then on.
            const int row = editor->property("quickRow").toInt();
            const int column = editor->property("quickColumn").toInt();
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            form_.MoveFrom(row, column);
            return true;
        }
        const QString text = key->text();
        // Ctrl and Alt combinations pass, so that shortcuts such as paste keep working; pasted
        // text is checked later in setData(). Backspace and similar keys produce no printable
        // character and pass too.
        if (!text.isEmpty() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            for (QChar c : text)
                if (c.isPrint() && !form_.KeyAccepted(c)) {
                    QApplication::beep();
                    return true;
                }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ------------------------------------------------------------------ form

TQuickEntryForm::TQuickEntryForm(db::Connection &connection, QWidget *parent) : Form(parent), conn_(connection)
{
    setObjectName(QStringLiteral("QuickEntryForm"));
    setWindowTitle(QStringLiteral("Quick Match Entry "));
    auto *top = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Match Date"), this));
    ComboDates = new QComboBox(this);
    bar->addWidget(ComboDates);
    bar->addWidget(new QLabel(QStringLiteral("Sport"), this));
    ComboSports = new QComboBox(this);
    bar->addWidget(ComboSports);
    cxRadioGroupBowls = new QGroupBox(QStringLiteral("Bowls Match Types"), this);
    auto *bowls = new QHBoxLayout(cxRadioGroupBowls);
    BowlsRinks = new QRadioButton(QStringLiteral("Rinks"), cxRadioGroupBowls);
    BowlsSets = new QRadioButton(QStringLiteral("Sets"), cxRadioGroupBowls);
    BowlsRinks->setChecked(true);
    bowls->addWidget(BowlsRinks);
    bowls->addWidget(BowlsSets);
    cxRadioGroupBowls->setVisible(false);
    bar->addWidget(cxRadioGroupBowls);
    chkUnPlayed = new QCheckBox(QStringLiteral("Show unplayed games only"), this);
    bar->addWidget(chkUnPlayed);
    bar->addStretch();
    top->addLayout(bar);

    ResultsGrid = new QTreeView(this);
    model_ = new QuickEntryModel(*this);
    ResultsGrid->setModel(model_);
    ResultsGrid->setItemDelegate(new QuickEntryDelegate(*this));
    // Double click is left out of the edit triggers because doubleClicked() decides between
    // typing, processing a bye and opening the match window.
    ResultsGrid->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked |
                                 QAbstractItemView::EditKeyPressed);
    ResultsGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    ResultsGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    ResultsGrid->setAllColumnsShowFocus(false);
    top->addWidget(ResultsGrid, 1);

    auto *buttons = new QHBoxLayout;
    btnHelp = new QPushButton(QStringLiteral("Help"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnPrint = new QPushButton(QStringLiteral("Print"), this);
    buttons->addWidget(btnHelp);
    buttons->addWidget(btnPrint);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    top->addLayout(buttons);
    resize(1100, 600);

    // The results typed and not saved, a line for each match; the typed-work
    // question (Cancel, Escape, the close box) saves them with its Yes.
    registerTypedWork([this] {
        QStringList typed;
        for (const TQuickRow &r : day_.rows)
            if (r.changed)
                typed << QStringLiteral("the result of %1 v %2 (%3)")
                             .arg(r.cells[QuickCol::Team1], r.cells[QuickCol::Team2], r.compName);
        return typed;
    });
    setTypedWorkSave([this] { return SaveChanges(); });

    connect(btnOK, &QPushButton::clicked, this, [this] { UpdateButtonClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { CancelButtonClick(); });
    connect(btnHelp, &QPushButton::clicked, this, [this] { helpRequested(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintResults(); });
    // activated is emitted for a choice by the user, not for setCurrentIndex(), so filling the
    // boxes from code loads nothing.
    connect(ComboDates, &QComboBox::activated, this, [this] { dateChanged(); });
    connect(ComboSports, &QComboBox::activated, this, [this] { sportChanged(); });
    connect(chkUnPlayed, &QCheckBox::toggled, this, [this] { dateChanged(); });
    // The two radio buttons exclude each other, so watching one of them catches both choices and
    // reloads once. Unlike activated, toggled also fires when code sets the button, which is why
    // loading_ exists.
    connect(BowlsSets, &QRadioButton::toggled, this, [this] { bowlsTypeChanged(); });
    connect(ResultsGrid, &QTreeView::customContextMenuRequested, this, [this](const QPoint &p) { showMenu(p); });
    connect(ResultsGrid, &QTreeView::doubleClicked, this, [this](const QModelIndex &i) { doubleClicked(i); });
}

TQuickEntryForm::~TQuickEntryForm()
{
    // The model reads the form's layout and day, which end before the dialog
    // base hides the grid (and its header asks for captions once more): the
    // grid lets go of the model first.
    if (ResultsGrid)
        ResultsGrid->setModel(nullptr);
}

// Fills the date box and lets the user pick a day from a list with match counts. An invalid date
// means there was nothing to choose or the user cancelled; ShowQuickEntry() then opens no window.
QDate TQuickEntryForm::ChooseMatchDate()
{
    const QList<QDate> dates = LoadQuickEntryDates(conn_);
    ComboDates->clear();
    for (const QDate &d : dates)
        ComboDates->addItem(d.toString(kDateFormat), d);
    ComboDates->setCurrentIndex(-1);
    if (dates.isEmpty()) {
        ui::dialogs().message(QStringLiteral("There are no matches in your data that support quick entry, quick entry "
                                             "applies only to team events."),
                              ui::Icon::Warning);
        return {};
    }
    // The days with their numbers of matches, newest first; the day whose
    // results are due chosen at first.
    QList<QDate> days;
    QStringList items;
    const QList<TMatchDayCount> counts = LoadMatchDayCounts(conn_);
    const int current = QuickEntryDayToChoose(counts, QDate::currentDate());
    for (const TMatchDayCount &count : counts) {
        const QDate d = count.day;
        days << d;
        items << QStringLiteral("%1    %2 matches, %3 unplayed")
                     .arg(d.toString(kDateFormat))
                     .arg(count.matches)
                     .arg(count.unplayed);
    }
    // A negative index from QuickEntryDayToChoose() means no day stands out, and the first in the
    // list is offered instead.
    const int chosen = ui::dialogs().chooseFromList(QStringLiteral("Select date for quick results entry"),
                                                    QStringLiteral("Match Date / Number of Matches / Unplayed Matches"),
                                                    items, std::max(current, 0));
    if (chosen < 0 || chosen >= days.size())
        return {};
    return days[chosen];
}

// sportIds_ runs parallel to the box, so entry i of one belongs to entry i of the other;
// sportChanged() depends on that. The first sport is chosen, and 0 stands for a day without any.
void TQuickEntryForm::loadSports(const QDate &date)
{
    ComboSports->clear();
    sportIds_.clear();
    for (const auto &[id, name] : LoadQuickEntrySports(conn_, date)) {
        sportIds_ << id;
        ComboSports->addItem(name);
    }
    ComboSports->setCurrentIndex(sportIds_.isEmpty() ? -1 : 0);
    CurrentSport = sportIds_.isEmpty() ? 0 : sportIds_.first();
}

// Needs MatchDate set. The order matters: LoadMatches() takes its day, sport and bowls type from
// the controls, so these are settled first. A date that is not in the box leaves the grid empty.
void TQuickEntryForm::FormShow()
{
    if (ComboDates->count() == 0)
        for (const QDate &d : LoadQuickEntryDates(conn_))
            ComboDates->addItem(d.toString(kDateFormat), d);
    loadSports(MatchDate);
    const int at = ComboDates->findData(MatchDate);
    ComboDates->setCurrentIndex(at);
    if (at < 0)
        return;
    countBowlsStyles();
    LoadMatches();
}

QDate TQuickEntryForm::selectedDate() const
{
    return ComboDates->currentIndex() < 0 ? QDate() : ComboDates->currentData().toDate();
}

void TQuickEntryForm::countBowlsStyles()
{
    if (CurrentSport != QuickSport::LawnBowls) {
        cxRadioGroupBowls->setVisible(false);
        return;
    }
    const TBowlsStyleCounts counts = CountBowlsStyles(conn_, selectedDate());
    cxRadioGroupBowls->setVisible(counts.choiceShown());
    // Setting the button can emit toggled; without the flag bowlsTypeChanged() would ask about
    // saving and load the matches before the caller gets to it.
    loading_ = true;
    (counts.initialType() == QLatin1Char('S') ? BowlsSets : BowlsRinks)->setChecked(true);
    loading_ = false;
}

// Replaces day_ with what the database holds, so typed values not yet saved are lost; the handlers
// that reload ask first. ctx_ comes first because both the reading and the layout use it, and the
// layout needs the loaded day for its super goals and number of rinks. Without a valid date or a
// sport the day is empty.
void TQuickEntryForm::LoadMatches()
{
    ctx_.sport = CurrentSport;
    ctx_.bowlsType = BowlsSets->isChecked() ? QLatin1Char('S') : QLatin1Char('R');
    ctx_.basketballQuarters = Globals().ClientID == QLatin1String("0003");
    const QDate date = selectedDate();
    day_ = date.isValid() && CurrentSport > 0 ? LoadQuickEntryDay(conn_, date, ctx_, chkUnPlayed->isChecked())
                                               : TQuickDay{};
    layout_ = QuickEntryLayout(ctx_, day_.superGoalsInUse, day_.maxRinks);
    model_->reset();
    for (int c = 0; c < QuickColumnCount; ++c)
        ResultsGrid->setColumnHidden(c, layout_.hidden[c]);
    ResultsGrid->expandAll();
    // Names wider than their columns widen them.
    for (int c : {QuickCol::Competition, QuickCol::Team1, QuickCol::Team2})
        ResultsGrid->resizeColumnToContents(c);
    ChangesPending = false;
}

// Returns false only when the user chose to save and some row could not be saved. Nothing pending
// and the answer No both give true.
bool TQuickEntryForm::askToSave(const QString &question)
{
    if (!ChangesPending)
        return true;
    if (ui::dialogs().confirm(question, ui::Icon::Question))
        return SaveChanges();
    return true;
}

void TQuickEntryForm::dateChanged()
{
    if (loading_)
        return;
    askToSave(QStringLiteral("Do you wish to update the changes you have made before changing dates?"));
    // The sports of the day now chosen.
    const int before = CurrentSport;
    loadSports(selectedDate());
    // loadSports() has just chosen the first sport. If the former one is played on the new day
    // too, it is chosen again: with 7 before and 3, 7 now, keep is 1. Otherwise the first one
    // stands.
    const int keep = sportIds_.indexOf(before);
    if (keep >= 0) {
        ComboSports->setCurrentIndex(keep);
        CurrentSport = before;
    }
    countBowlsStyles();
    LoadMatches();
}

void TQuickEntryForm::sportChanged()
{
    // Asked before CurrentSport changes. Saving works with ctx_, which describes the rows on show
    // until LoadMatches() sets it anew.
    askToSave(QStringLiteral("Do you wish to update the changes you have made before changing dates?"));
    const int i = ComboSports->currentIndex();
    CurrentSport = i >= 0 && i < sportIds_.size() ? sportIds_[i] : 0;
    countBowlsStyles();
    if (selectedDate().isValid())
        LoadMatches();
}

void TQuickEntryForm::bowlsTypeChanged()
{
    if (loading_)
        return;
    askToSave(QStringLiteral("Do you wish to update the changes you have made before changing dates?"));
    LoadMatches();
}

// Returns null for a row outside the day, including the 0 of a competition node. The pointer leads
// into day_.rows, so it must not be kept across LoadMatches().
TQuickRow *TQuickEntryForm::row(int gridRow)
{
    return gridRow >= 1 && gridRow <= day_.rows.size() ? &day_.rows[gridRow - 1] : nullptr;
}

// Stores one row; a row number that does not exist counts as saved. On failure the changed flag
// stays, unless the user lets tellFailure() reload the row.
bool TQuickEntryForm::SaveRow(int gridRow)
{
    TQuickRow *r = row(gridRow);
    if (!r)
        return true;
    const TQuickSaveResult result = SaveMatchResult(conn_, ctx_, *r, [] { return RebuildWait(); });
    if (!result.ok) {
        tellFailure(gridRow, result);
        return false;
    }
    r->changed = false;
    // The row takes over the as-read state returned by the save, the state a later save of the
    // same row starts from.
    r->asRead = result.asRead;
    return true;
}

void TQuickEntryForm::tellFailure(int gridRow, const TQuickSaveResult &result)
{
    if (!result.changedByOther) {
        ui::dialogs().message(result.error, ui::Icon::Error);
        return;
    }
    // Another user changed the match since it was read: nothing was written.
    // Reload shows what it holds now; otherwise the typed values stay.
    if (AskReloadChangedRecord())
        refreshRow(gridRow);
}

// Saves each changed row on its own, so a failing row does not hold back the others. With three
// changed rows and one failure the message says 2 and the result is false, which keeps the window
// open after OK.
bool TQuickEntryForm::SaveChanges()
{
    // Without this the text in an open editor would not be in its row yet and would be missed.
    if (auto *delegate = qobject_cast<QuickEntryDelegate *>(ResultsGrid->itemDelegate()))
        delegate->commitOpenEditor();
    // Forfeits are stored the moment they are chosen, so they are only counted here: two forfeits
    // and three saved rows are reported as 5.
    int count = ForfeitsSinceSave;
    bool allSaved = true;
    for (int r = 1; r <= day_.rows.size(); ++r) {
        if (!day_.rows[r - 1].changed)
            continue;
        if (!SaveRow(r)) {
            allSaved = false;
            continue;
        }
        ++count;
    }
    if (count > 0)
        ui::dialogs().message(QStringLiteral("The number of matches updated was %1").arg(count));
    ForfeitsSinceSave = 0;
    // A row another user changed meanwhile and that was reloaded waits no more.
    ChangesPending = std::any_of(day_.rows.cbegin(), day_.rows.cend(), [](const TQuickRow &r) { return r.changed; });
    return allSaved;
}

// Reads one match again and clears its changed flag. A caller that wants to keep the flag must put
// it back afterwards, as EditMatchDetails() does.
void TQuickEntryForm::refreshRow(int gridRow)
{
    TQuickRow *r = row(gridRow);
    if (!r)
        return;
    RunCommand([&] { ReloadQuickRow(conn_, selectedDate(), ctx_, *r); });
    // The row shows what is stored now; a typed result no longer waits.
    r->changed = false;
    model_->rowChanged(gridRow);
}

void TQuickEntryForm::ProcessByeRow(int gridRow)
{
    TQuickRow *r = row(gridRow);
    if (!r)
        return;
    RunCommand([&] { (void)ProcessByeMatch(conn_, r->matchId); });
    // The bye is processed at once and not through SaveChanges(), so the row must not be written
    // again there.
    r->changed = false;
}

// Stores a forfeit at once: kind 1 is the first team, 2 the second, 0 both. Another user's change
// is left to tellFailure(), which offers the reload itself. After any other error the row is still
// read again, so that it shows what is stored.
void TQuickEntryForm::ForfeitRow(int gridRow, int kind)
{
    TQuickRow *r = row(gridRow);
    if (!r)
        return;
    TQuickSaveResult result;
    bool asked = true;
    // The sets form of lawn bowls numbers a double forfeit 3 instead of 0. It can also return with
    // asked false, and then nothing is counted or reloaded; for the other sports asked stays true.
    if (ctx_.sport == QuickSport::LawnBowls && ctx_.bowlsType == QLatin1Char('S'))
        result = ApplyBowlsSetsForfeit(conn_, ctx_, kind == 0 ? 3 : kind, *r, &asked);
    else
        result = ApplyForfeit(conn_, ctx_, kind, *r);
    if (!result.ok && result.changedByOther) {
        tellFailure(gridRow, result);
        return;
    }
    if (!result.ok)
        ui::dialogs().message(result.error, ui::Icon::Error);
    else if (asked)
        ++ForfeitsSinceSave;
    if (asked)
        refreshRow(gridRow);
}

// Also written at once and counted in ForfeitsSinceSave, so undoing adds to the number of matches
// reported by SaveChanges(). A row without a positive match ID is ignored.
void TQuickEntryForm::UndoForfeitRow(int gridRow)
{
    TQuickRow *r = row(gridRow);
    if (!r || r->matchId <= 0)
        return;
    const TQuickSaveResult result = UndoForfeit(conn_, ctx_, *r);
    if (!result.ok && result.changedByOther) {
        tellFailure(gridRow, result);
        return;
    }
    if (!result.ok)
        ui::dialogs().message(result.error, ui::Icon::Error);
    else
        ++ForfeitsSinceSave;
    refreshRow(gridRow);
}

void TQuickEntryForm::EditMatchDetails(int gridRow)
{
    TQuickRow *r = row(gridRow);
    // A row with a negative team ID has no match window to open.
    if (!r || r->team1 < 0 || r->team2 < 0)
        return;
    if (ctx_.sport == QuickSport::Cricket)
        ShowCricketResults(r->matchId, this);
    else if (ctx_.sport != QuickSport::GaelicFootball)
        OpenGeneralResultsForm(r->matchId, r->competitorType, this);
    // refreshRow() clears the flag, so it is noted first and put back on the row afterwards.
    const bool changed = r->changed;
    refreshRow(gridRow);
    if (TQuickRow *again = row(gridRow))
        again->changed = changed;
}

// The order and number of entries matter to showMenu(), which finds the team forfeits at positions
// 1 and 2. A normal match gives five entries, or six with Undo Forfeit; a bye gives three or four.
QStringList TQuickEntryForm::MenuItems(int gridRow) const
{
    QStringList items;
    if (gridRow < 1 || gridRow > day_.rows.size())
        return items;
    const TQuickCells &c = day_.rows[gridRow - 1].cells;
    const bool bye = c[QuickCol::Team1] == QLatin1String("Bye") || c[QuickCol::Team2] == QLatin1String("Bye");
    if (!bye)
        items << QStringLiteral("&Edit Match Details");
    else
        items << QStringLiteral("&Process Bye");
    if (!bye) {
        items << c[QuickCol::Team1] + QStringLiteral(" forfeits");
        items << c[QuickCol::Team2] + QStringLiteral(" forfeits");
    }
    items << QStringLiteral("Double Forfeit");
    if (c[QuickCol::Forfeit] == QLatin1String("Yes"))
        items << QStringLiteral("Undo Forfeit");
    items << QStringLiteral("Mouse Hover");
    return items;
}

void TQuickEntryForm::showMenu(const QPoint &pos)
{
    // Empty space and competition nodes both give 0 and open no menu.
    const int r = model_->gridRow(ResultsGrid->indexAt(pos));
    if (r < 1)
        return;
    QMenu menu(this);
    const QStringList items = MenuItems(r);
    for (const QString &text : items) {
        QAction *a = menu.addAction(text);
        if (text == QLatin1String("Mouse Hover")) {
            a->setCheckable(true);
            a->setChecked(MouseHover);
        }
    }
    QAction *chosen = menu.exec(ResultsGrid->viewport()->mapToGlobal(pos));
    if (!chosen)
        return;
    // Team names vary, so their entries are known by position and the rest by text. More than four
    // entries means a match without a bye. In a bye's menu position 1 is Double Forfeit, which
    // fails the size test and is matched by its text.
    const int i = items.indexOf(chosen->text());
    const QString text = items.value(i);
    if (text == QLatin1String("&Edit Match Details"))
        EditMatchDetails(r);
    else if (text == QLatin1String("&Process Bye"))
        ProcessByeRow(r);
    else if (i == 1 && items.size() > 4)
        ForfeitRow(r, 1);
    else if (i == 2 && items.size() > 4)
        ForfeitRow(r, 2);
    else if (text == QLatin1String("Double Forfeit"))
        ForfeitRow(r, 0);
    else if (text == QLatin1String("Undo Forfeit"))
        UndoForfeitRow(r);
    else if (text == QLatin1String("Mouse Hover"))
        MouseHover = !MouseHover;
}

// Chooses what a double click does, first match wins: a bye is processed, an editable cell starts
// typing, and any other cell opens the match window.
void TQuickEntryForm::doubleClicked(const QModelIndex &index)
{
    const int r = model_->gridRow(index);
    if (!selectedDate().isValid()) {
        ui::dialogs().message(QStringLiteral("Please select a match date from above before trying to edit the grid."),
                              ui::Icon::Error);
        ComboDates->setFocus();
        return;
    }
    TQuickRow *qr = row(r);
    if (!qr)
        return;
    if (qr->cells[QuickCol::Team1] == QLatin1String("Bye") || qr->cells[QuickCol::Team2] == QLatin1String("Bye")) {
        ProcessByeRow(r);
        return;
    }
    // A cell that takes a score is typed into: what is typed next stays in quick
    // entry instead of reaching a match window opened under the typing hand.
    if (model_->flags(index) & Qt::ItemIsEditable) {
        ResultsGrid->setCurrentIndex(index);
        ResultsGrid->edit(index);
        return;
    }
    // Cancel, or a save that fails, stops here. No goes on to the match window with the typed
    // values unsaved.
    if (qr->changed) {
        const ui::Button b = ui::dialogs().askYesNoCancel(
            QStringLiteral("This match has been edited, do you wish to save the changes before entering Full Match "
                           "Entry?"),
            ui::Icon::Warning);
        if (b == ui::Button::Cancel)
            return;
        if (b == ui::Button::Yes && !SaveRow(r))
            return;
    }
    EditMatchDetails(r);
}

// Finds the next cell for Enter and Tab. The column set depends on whether this row uses super
// goals, so it is worked out for each move. If the result is no cell of the grid, the current cell
// stays where it is.
void TQuickEntryForm::MoveFrom(int gridRow, int column)
{
    const TQuickRow *r = row(gridRow);
    const bool rowSuper = r && IsTrueFlagText(r->cells[QuickCol::UseSuperGoals]);
    const TQuickCellPos next =
        QuickNextCell(QuickColumnSet(ctx_, rowSuper), layout_.hidden, gridRow, column, day_.rows.size());
    const QModelIndex to = model_->indexOf(next.row, next.column);
    if (to.isValid())
        ResultsGrid->setCurrentIndex(to);
}

void TQuickEntryForm::UpdateButtonClick()
{
    ComboDates->setFocus();   // ends the cell being typed
    // OK closes only after every changed row was stored; otherwise the window stays open for the
    // rows that failed.
    if (SaveChanges())
        accept();
}

void TQuickEntryForm::CancelButtonClick()
{
    reject();
}

void TQuickEntryForm::reject()
{
    // A cell still being typed counts as typed (Escape inside it only
    // cancels that cell and never reaches here).
    if (auto *delegate = qobject_cast<QuickEntryDelegate *>(ResultsGrid->itemDelegate()))
        delegate->commitOpenEditor();
    const ui::TypedWorkConsent consent = typedWorkConsent();
    if (!consent)
        return;
    ui::Form::reject();
}

void TQuickEntryForm::helpRequested()
{
    ShowHelpTopic(this, 0, QStringLiteral("daily-admin\\quick-entry-by-date.htm"));
}

QList<QStringList> TQuickEntryForm::BuildPrintGrid() const
{
    QList<int> shown;
    for (int c = 1; c < QuickColumnCount; ++c)
        if (!layout_.hidden[c])
            shown << c;
    QList<QStringList> grid;
    QStringList header;
    for (int c : shown)
        header << layout_.captions[c];
    grid << header;
    for (const TQuickRow &r : day_.rows) {
        QStringList line;
        for (int c : shown)
            line << r.cells[c];
        grid << line;
    }
    return grid;
}

QString TQuickEntryForm::PrintTitle() const
{
    return QStringLiteral("Match Results for ") + ComboDates->currentText();
}

void TQuickEntryForm::PrintResults()
{
    const QList<QStringList> grid = BuildPrintGrid();
    // Title and cells are escaped, so a team name containing & or < is printed as typed and not
    // read as markup.
    QString html = QStringLiteral("<h3>%1</h3><table border=1 cellspacing=0 cellpadding=2>")
                       .arg(PrintTitle().toHtmlEscaped());
    for (int i = 0; i < grid.size(); ++i) {
        html += QStringLiteral("<tr>");
        for (const QString &cell : grid[i])
            html += (i == 0 ? QStringLiteral("<th>%1</th>") : QStringLiteral("<td>%1</td>")).arg(cell.toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument doc;
    doc.setHtml(html);
    QPrinter printer;
    QPrintPreviewDialog preview(&printer, this);
    // The preview can ask for the pages more than once, so the printing is done in a handler.
    // Holding doc by reference works because exec() does not return before the preview closes.
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&doc](QPrinter *p) { doc.print(p); });
    preview.exec();
}

void ShowQuickEntry(QWidget *parent)
{
    TQuickEntryForm form(MaindataModule().MainFIBDatabase, parent);
    // Runs before FormShow() because it supplies MatchDate and also fills the date box, which
    // FormShow() then does not load again.
    const QDate date = form.ChooseMatchDate();
    if (!date.isValid())
        return;
    form.MatchDate = date;
    form.FormShow();
    form.exec();
}

} // namespace pennant::results
