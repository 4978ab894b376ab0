#pragma once
// "Competition Details": the season's competitions in a filtered grid, with
// the commands to add one (through the competition wizard), edit, delete and
// copy one, change its display order, convert a normal competition, and move
// a competition between current and historical.

#include "competitions/CompetitionList.h"

#include <platform/db/Connection.h>
#include <platform/db/DataSet.h>
#include <platform/ui/DataSetModel.h>
#include <platform/ui/Form.h>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace pennant::competitions {

// What the competition wizard hands back: the style of the competition and
// whether the user wants to edit it at once.
struct TWizardResult
{
    int compStyle = 1;
    bool editAfterCreate = false;
};

class TEditCompForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditCompForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditCompForm() override;

    // Reopens the list with the filters (the league filter kept while the
    // league list is read again).
    void OpenCompetitionList();
    void ApplyFilters();

    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void CopyBtnClick();
    void EditDisplayOrderClick();
    void ConvertToRoundRobinClick();
    void ConvertToKnockoutClick();
    void MakeHistoricalClick();
    void MakeCurrentClick();
    // Shows or hides the pop-up entries for the current row and view.
    void UpdatePopupMenu();

    int NewCompID = 0;
    TCompListFilter filter() const;
    void setFilter(const TCompListFilter &filter);
    int currentCompId() const;
    bool locateComp(int compId);

    db::DataSet &list() { return list_; }
    QTableView *grid() const { return grid_; }
    QLabel *lblCount = nullptr;
    QPushButton *btnAdd = nullptr, *btnEdit = nullptr, *btnDelete = nullptr, *btnCopy = nullptr;
    QPushButton *btnClose = nullptr, *btnHelp = nullptr;
    QComboBox *cbLeague = nullptr, *cbSeason = nullptr;
    QLabel *lblLeague = nullptr;
    QRadioButton *rbCurrent = nullptr, *rbHistorical = nullptr;
    QMenu *popup = nullptr;
    QAction *actDisplayOrder = nullptr, *actToRoundRobin = nullptr, *actToKnockout = nullptr,
            *actHistorical = nullptr, *actCurrent = nullptr;

    // The wizard on a new row (the competition wizard; tests put their own).
    std::function<std::optional<TWizardResult>(int compId)> showWizard;
    // The duplication options of a team competition ("Competition
    // Duplication"); nothing when cancelled.
    std::function<std::optional<TDuplicateOptions>()> askDuplicateOptions;
    // Called when the window closes (the main window's flag).
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void showEvent(QShowEvent *event) override;
    // Widens the window (its frame inside the main window) by what the
    // list's columns need beyond what the grid shows, within the room there.
    void widenToColumns();
    bool widened_ = false;

    void loadFilterLists();
    void afterOpen();
    db::Connection &conn_;
    db::DataSet list_;
    ui::DataSetModel *model_ = nullptr;
    QTableView *grid_ = nullptr;
    bool loading_ = false;
};

} // namespace pennant::competitions
