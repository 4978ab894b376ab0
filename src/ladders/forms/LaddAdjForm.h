#pragma once
// "Ladder Adjustment Administration" for one adjustment: the totals a team
// gets added to its computed ladder in a competition and group, from a round.
// The row is kept in the form's transaction until OK stores it (a round above
// 0 is required) or Cancel drops it.
#include "platform/ui/RecordDialog.h"

#include <platform/db/DataSet.h>

class QLineEdit;

namespace pennant {

namespace db { class Connection; }

class TLaddAdjForm : public ui::RecordDialog
{
    Q_OBJECT
public:
    explicit TLaddAdjForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TLaddAdjForm() override;

    // TeamID 0: not chosen yet. The caller then shows the form modally.
    void OpenLaddAdjFormWith(int compId, int teamId, bool allowChange, int groupNo, int roundNo);

    QLineEdit *recordEdit() const;
    // OK: stores the row in one transaction; false (the form stays open with
    // what was typed, nothing written) when refused or failed.
    bool OkClick() { return save(); }
    void CancelClick() { reject(); }

    db::DataSet FIBComps;
    db::DataSet FIBTeams;
    db::DataSet FIBLaddAdj;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QString validate() override;
    void store() override;

private:
    void applySport();

    db::Connection &conn_;
    bool newRow_ = false;
};

// Opens the form for one team's adjustment (the ladder view and team movement open it).
void ShowLaddAdjForm(db::Connection &conn, int compId, int teamId, int roundNo, int groupNo, bool allowChange,
                     QWidget *parent = nullptr);

} // namespace pennant
