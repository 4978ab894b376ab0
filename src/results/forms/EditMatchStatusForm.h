#pragma once
// "Edit Match Status": the status flags of one match, or of every match
// selected in the match picker at once, and the ladder points of one match.
// Each check box may be grey, which leaves its flag as it is; only boxes and
// points the user changed after opening are written, all of them in one
// action (MatchStatus.h). Nothing is rebuilt: the user is told to rebuild the
// ladder or the player statistics.
#include "results/MatchStatus.h"

#include <platform/db/Connection.h>
#include <platform/ui/Form.h>

#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pennant::results {

class TEditMatchStatusForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TEditMatchStatusForm(db::Connection &connection, QWidget *parent = nullptr);
    ~TEditMatchStatusForm() override;

    // MatchID above 0: that match, its points labelled with the side names.
    // 0: the matches SelectedIDs (the picker's selection), every box grey.
    void OpenWith(int matchId, const QString &team1Name, const QString &team2Name,
                  const QList<int> &selectedIds = {});
    // OK: writes the changes; the window closes (Accepted when a ladder,
    // statistics or lock flag or the points changed, else Rejected). A bad
    // points number or a failed write keeps it open: false.
    bool btnOKClick();

    QCheckBox *CheckLadder = nullptr;
    QCheckBox *CheckStats = nullptr;
    QCheckBox *CheckLocked = nullptr;
    QCheckBox *CheckLadderPtsLocked = nullptr;
    QCheckBox *CheckPlaytrace = nullptr;
    QCheckBox *CheckTallyboard = nullptr;
    QLabel *LabelTeam1 = nullptr;
    QLabel *LabelTeam2 = nullptr;
    QLineEdit *EditTeam1 = nullptr;
    QLineEdit *EditTeam2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Whether a box or points edit was changed since opening.
    bool isChanged(const QWidget *control) const;
    int matchId() const { return matchId_; }
    const QList<int> &selectedIds() const { return ids_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QCheckBox *> boxes() const;
    void markChanged(QWidget *control);

    db::Connection &conn_;
    int matchId_ = 0;
    QList<int> ids_;
    QString team1Name_, team2Name_;
    TMatchStatus read_;   // the one match's status as read
    bool loading_ = false;
};

} // namespace pennant::results
