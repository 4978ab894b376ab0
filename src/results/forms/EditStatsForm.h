#pragma once
// "Edit Statistics": a competition's active statistics of one kind beside
// the sport's inactive ones, with Add, Remove, the order and the options of
// each statistic. The rows and commands are the editor's
// (results/ActiveStatsEditor.h); each command is saved at once.

#include "results/ActiveStatsEditor.h"

#include <platform/ui/Form.h>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QToolButton;

namespace pennant::ui {
class DataSetModel;
}

namespace pennant::results {

class TEditStatsForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditStatsForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditStatsForm() override;

    // Opens the lists of the competition and kind (-4 to -8).
    void OpenStats(int compId, int statKind);
    // The dialog for the competition and kind, titled by kind; true when
    // statistics were added or removed.
    static bool EditActiveStats(db::Connection &conn, int compId, int statKind, const QString &compName,
                                QWidget *parent = nullptr);
    // "Player Game Stats for %s" and the like.
    static QString TitleFor(int statKind, const QString &compName);

    void AddClick();
    void RemoveClick();
    void MoveUpClick();
    void MoveDownClick();
    // Shows and enables the menu items for the current statistic.
    void UpdateMenu();

    TActiveStatsEditor &editor() { return editor_; }
    bool Changed() const { return editor_.Changed; }
    // The active grid's row made current (and selected).
    void selectActive(int row);

    QLabel *CompLabel = nullptr;
    QTableView *ActiveGrid = nullptr;
    QTableView *InactiveGrid = nullptr;
    QLabel *ActiveCount = nullptr;
    QLabel *InactiveCount = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QWidget *UpDown = nullptr;
    QToolButton *UpButton = nullptr, *DownButton = nullptr;
    QPushButton *CloseButton = nullptr;
    QPushButton *HelpButton = nullptr;
    QMenu *Menu = nullptr;
    QAction *MoveUpItem = nullptr, *MoveDownItem = nullptr, *DecimalsItem = nullptr, *TopNoItem = nullptr,
            *DisplayNameItem = nullptr, *CalculatedItem = nullptr, *SetSortItem = nullptr, *RemoveSortItem = nullptr,
            *UploadItem = nullptr;

private:
    void setupColumns();
    void refreshCounts();
    QList<int> selectedRows(QTableView *grid) const;
    template <class F> void guarded(F &&f);

    TActiveStatsEditor editor_;
    ui::DataSetModel *activeModel_ = nullptr;
    ui::DataSetModel *inactiveModel_ = nullptr;
};

} // namespace pennant::results
