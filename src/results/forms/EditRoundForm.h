#pragma once
// "Edit a Round": the games of a round (or of a range of rounds and groups)
// in an editable grid; and the same window adding a new round to a
// competition. The rows and their rules are the round editor's
// (results/RoundEditor.h); this window shows them, offers the commands and
// asks the questions.

#include "results/RoundEditor.h"

#include <platform/ui/Form.h>

#include <QDate>

#include <functional>

class QAction;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace pennant::ui {
class DataSetModel;
}

namespace pennant::results {

class TEditRoundForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditRoundForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TEditRoundForm() override;

    // Prepares the editor on stored games (Unused is not looked at). A failure
    // met building the competitor list is shown; the window opens with what
    // the list has.
    void OpenForRound(int compId, int roundNo, int groupNo, int competitorType, int unused, int endRound,
                      int endGroup);
    // Prepares a new round after AfterRound (0: before the first) of group
    // GroupNo; asks the round's date with the date picker.
    void OpenForCompetition(int compId, int afterRound, int groupNo);

    // Opens, shows modally and frees: the picker's commands end here.
    static int ShowForRound(db::Connection &conn, int compId, int roundNo, int groupNo, int competitorType,
                            int endRound, int endGroup);
    static int ShowForCompetition(db::Connection &conn, int compId, int afterRound, int groupNo);

    // The date picker ("Please select the Date for this round"): the chosen
    // date for the proposed date text (dd/mm/yyyy) and caption; the
    // program's date dialog unless replaced (tests).
    static std::function<QDate(const QString &dateText, const QString &caption)> &DatePicker();

    // Buttons and menu items.
    bool OKButtonClick();
    bool CancelButtonClick();
    void AddGameClick();
    void RemoveGameClick();
    void EditDateClick();
    void ClearVenueClick();
    void EditMatchDescriptionsClick();
    void EditVenuesClick();
    void SwitchTeamsClick();
    void UndoMatchClick();
    void UndoAllClick();
    // Enables the menu items for the current row.
    void UpdateMenu();

    TRoundEditor &editor() { return editor_; }
    ui::DataSetModel *model() const { return model_; }
    // The grid's row of the data set's row (0-based), -1 when hidden.
    int gridRow(int dataSetRow) const;
    // Makes the grid's row current.
    void selectGridRow(int row);

    QTableView *Grid = nullptr;
    QPushButton *AddGameButton = nullptr;
    QPushButton *RemoveGameButton = nullptr;
    QPushButton *OKButton = nullptr;
    QPushButton *CancelButton = nullptr;
    QPushButton *HelpButton = nullptr;
    QMenu *GridMenu = nullptr;
    QAction *EditDateItem = nullptr, *ClearVenueItem = nullptr, *EditDescriptionsItem = nullptr,
            *EditVenuesItem = nullptr, *SwitchTeamsItem = nullptr, *UndoMatchItem = nullptr, *UndoAllItem = nullptr;

protected:
    void reject() override;

private:
    void setupColumns();
    void showListFailures();
    template <class F> void guarded(F &&f);

    db::Connection &conn_;
    TRoundEditor editor_;
    ui::DataSetModel *model_ = nullptr;
    QSortFilterProxyModel *shown_ = nullptr;
    bool closing_ = false;
};

} // namespace pennant::results
