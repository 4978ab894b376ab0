#pragma once
// "Select Teams to Insert": picks any number of the teams that are not yet
// current competitors of one competition and enters them into its main group
// (InsertTeams). Opened by the competition form and the team list.
//
//     TInsertTeamForm form(conn);
//     form.CompID = id;
//     form.exec();   // Accepted after OK (the teams are in), Rejected after Cancel

#include "competitions/InsertTeams.h"

#include <platform/db/DataSet.h>
#include <platform/ui/Form.h>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace pennant::competitions {

class TInsertTeamForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TInsertTeamForm(db::Connection &conn, QWidget *parent = nullptr);
    ~TInsertTeamForm() override;

    // Opens the window on competition CompID with CountStatus in its first
    // panel (the competition form: the teams still required; the team list:
    // its count); true after OK.
    static bool Execute(db::Connection &conn, int compId, const QString &countStatus, QWidget *parent);

    int CompID = 0;

    void FormShow();
    void RefreshTeamList();
    // OK: enters the selected teams and closes; nothing happens while the list is empty.
    void InsertTeamsClick();
    // Selects the rows of the teams Ids in the grid.
    void selectTeams(const QList<int> &ids);
    const TInsertTeamsResult &lastResult() const { return result_; }

    db::DataSet FIBTeamQuery;
    QComboBox *StatusFilter = nullptr;
    QTableView *TeamGrid = nullptr;
    QCheckBox *IncludePlayers = nullptr;
    QLabel *CountStatus = nullptr, *SelectionStatus = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *HelpBtn = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void countSelected();

    db::Connection &conn_;
    bool shown_ = false;
    TInsertTeamsResult result_;
};

} // namespace pennant::competitions
