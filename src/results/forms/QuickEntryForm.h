#pragma once
// "Quick Match Entry": the scores of all matches of one day and one sport in
// one grid, a node per competition. Each edited row is flagged and saved as
// one action by OK (or before the day, sport or match type changes, when the
// user agrees); a row that fails keeps its flag and the window stays open.
// The pop-up menu processes byes, records forfeits and opens the full entry.
//
// Opened by the caller: ChooseMatchDate on the new window, MatchDate set to
// the day chosen, shown modally only when a day was chosen.
#include "results/QuickEntry.h"

#include <platform/ui/Form.h>

#include <QAbstractItemModel>
#include <QColor>
#include <QDate>
#include <QPointer>
#include <QStyledItemDelegate>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace pennant::results {

// Grid cells that cannot be entered are painted in this colour.
inline const QColor LockedCellColor{225, 186, 83};

class TQuickEntryForm;

// The grid's model: a node per run of rows of one competition name, a child
// row per match with the 22 columns of the quick entry grid.
class QuickEntryModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit QuickEntryModel(TQuickEntryForm &form);

    void reset();
    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Grid rows count from 1 over every match, in order.
    int gridRow(const QModelIndex &index) const;
    QModelIndex indexOf(int gridRow, int column) const;
    void rowChanged(int gridRow);
    // The competition nodes: their first grid rows.
    const QList<int> &nodeStarts() const { return nodes_; }
    bool cellLocked(int gridRow, int column) const;

private:
    TQuickEntryForm &form_;
    QList<int> nodes_;   // first grid row (from 1) of each node
    bool refusing_ = false;   // a refusal is being shown
};

// Paints cells that cannot be entered and edits the others with the keys the
// sport allows; Enter and Tab move along the sport's columns.
class QuickEntryDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit QuickEntryDelegate(TQuickEntryForm &form);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    // Ends the cell being typed, keeping what was typed.
    void commitOpenEditor();

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    TQuickEntryForm &form_;
    mutable QPointer<QWidget> openEditor_;
};

class TQuickEntryForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TQuickEntryForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TQuickEntryForm() override;

    // The day asked before the window shows: invalid when there is none or
    // the user cancels.
    QDate ChooseMatchDate();
    QDate MatchDate;

    // The opening steps (run at the first showing).
    void FormShow();
    // Reloads the grid for the selected day, sport and match type.
    void LoadMatches();
    // Saves every flagged row; false when one failed (it keeps its flag).
    bool SaveChanges();
    bool SaveRow(int gridRow);

    // The pop-up menu's commands on a grid row.
    void ProcessByeRow(int gridRow);
    void ForfeitRow(int gridRow, int kind);   // 1 home, 2 away, 0 both
    void UndoForfeitRow(int gridRow);
    void EditMatchDetails(int gridRow);
    // The menu items the row offers, in menu order (tests read them).
    QStringList MenuItems(int gridRow) const;

    // Enter or Tab on a cell: the cursor's next place.
    void MoveFrom(int gridRow, int column);
    bool KeyAccepted(QChar key) const { return QuickKeyAccepted(ctx_, key); }

    // OK and Cancel. Cancel, Escape and the close box all end in reject(),
    // which asks the form's typed-work question about results typed and not
    // saved (Yes saves them, No loses them, Cancel goes back).
    void UpdateButtonClick();
    void CancelButtonClick();
    void reject() override;
    void helpRequested() override;

    // Printing: the shown columns of the grid, header first, and its title.
    QList<QStringList> BuildPrintGrid() const;
    QString PrintTitle() const;
    void PrintResults();

    // State tests and the model read.
    const TQuickContext &context() const { return ctx_; }
    const TQuickLayout &layout() const { return layout_; }
    TQuickDay &day() { return day_; }
    const TQuickDay &day() const { return day_; }
    bool ChangesPending = false;
    int ForfeitsSinceSave = 0;   // forfeits (and their undoing) are written at once: counted with the next save
    bool MouseHover = false;
    int CurrentSport = 0;
    db::Connection &connection() { return conn_; }

    QComboBox *ComboDates = nullptr;
    QComboBox *ComboSports = nullptr;
    QGroupBox *cxRadioGroupBowls = nullptr;
    QRadioButton *BowlsRinks = nullptr, *BowlsSets = nullptr;
    QCheckBox *chkUnPlayed = nullptr;
    QTreeView *ResultsGrid = nullptr;
    QuickEntryModel *model() const { return model_; }
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr, *btnPrint = nullptr;

private:
    QDate selectedDate() const;
    bool askToSave(const QString &question);
    void loadSports(const QDate &date);
    void countBowlsStyles();
    void dateChanged();
    void sportChanged();
    void bowlsTypeChanged();
    void showMenu(const QPoint &pos);
    void doubleClicked(const QModelIndex &index);
    void refreshRow(int gridRow);
    // Shows why an action on the row failed; another user's change offers Reload.
    void tellFailure(int gridRow, const TQuickSaveResult &result);
    TQuickRow *row(int gridRow);

    db::Connection &conn_;
    TQuickContext ctx_;
    TQuickDay day_;
    TQuickLayout layout_;
    QList<int> sportIds_;
    QuickEntryModel *model_ = nullptr;
    bool loading_ = false;
};

// Runs the whole command: the day asked, the window shown when one was chosen.
void ShowQuickEntry(QWidget *parent = nullptr);

} // namespace pennant::results
