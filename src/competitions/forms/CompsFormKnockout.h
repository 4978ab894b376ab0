#pragma once
// The Knockout tab of the competition form: the first round of the draw (a
// knockout's, or the finals' of a pool competition) as a grid of positions,
// the competitors not placed yet, dragging between the two, seeds, the
// random draw, the knockout's own add, insert and delete, and the grid's
// print and exports. The form creates one of these, asks it to build its
// widgets with the other tabs, and to follow each reconfiguration (Refresh);
// the draw's size and state boxes above them are the form's record fields.
// What it needs of the form it asks of the form itself; the competitors are
// the Teams tab's.

#include "competitions/forms/CompsForm.h"

#include <core/WaitProgress.h>
#include <platform/db/Connection.h>

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace pennant::competitions {

class TCompTeamsTab;

class TCompKnockoutTab : public QObject
{
    Q_OBJECT
public:
    TCompKnockoutTab(TCompsForm &form, db::Connection &conn, TCompTeamsTab &teams);
    ~TCompKnockoutTab() override;

    // Builds the tab's widgets (with the form's other tabs).
    void Build();
    // Follows the form's configuration for a style: the random draw's button
    // and the hints of the add buttons.
    void Refresh(int style);

    QTableWidget *knockoutGrid() const { return knockoutGrid_; }
    QListWidget *unplacedList() const { return unplaced_; }

    // Shows the draw again: the positions with their competitors and byes,
    // and the competitors not placed yet.
    void RefreshKnockout();
    void RandomAssignClick();
    // The Knockout tab's own add, insert and delete (knockout competitions).
    void KnockoutAddClick();
    void KnockoutInsertClick();
    void KnockoutDeleteClick();
    void PlaceUnplaced(int competitorId);
    void UnplaceAtPosition(int position);
    // Drops a competitor on a position: refused (false) unless the position is a bye.
    bool DropOnPosition(int competitorId, int position);
    void AssignSeedClick(int competitorId);
    void RemoveSeedClick(int competitorId);
    void MoveToPositionClick(int competitorId);
    // The draw grid's popup: printed, or written as a document, a web page or
    // a workbook, or copied, each titled "Knockout Grid for <name>".
    enum class GridOutput { Print, Document, Html, Excel, Clipboard };
    void KnockoutGridOutput(GridOutput output);
    QString knockoutGridTitle() const;

protected:
    // Dragging between the grid and the list of competitors not placed.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int knockoutGroup() const;
    int drawSize() const;
    bool knockoutEditable() const;
    QList<int> byePositions() const;

    TCompsForm &form_;
    db::Connection &conn_;
    TCompTeamsTab &teams_;
    QTableWidget *knockoutGrid_ = nullptr;
    QListWidget *unplaced_ = nullptr;
    QLabel *knockoutAssigned_ = nullptr;
    QLabel *knockoutUnassigned_ = nullptr;
    QPushButton *randomButton_ = nullptr, *koAddButton_ = nullptr, *koInsertButton_ = nullptr,
                *koDeleteButton_ = nullptr;
    QPoint dragStart_;
};

} // namespace pennant::competitions
