#pragma once
// "Double Up Options": the round to start from, the number of rounds within
// which a repeat meeting counts, and whether byes count. OK lists the
// double-ups and the dialog stays open for another search; Cancel closes it.

#include <platform/db/Connection.h>
#include <platform/ui/Form.h>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace pennant::competitions {

class TSelectDoubleUpForm : public ui::Form
{
    Q_OBJECT
public:
    explicit TSelectDoubleUpForm(db::Connection &conn, QWidget *parent = nullptr);

    int CompID = 0;  // 0: all competitions

    void OpenForCompetition(int compId, int startRound, int doubleUpRounds);
    // OK: the search (the dialog stays open).
    void OKClick();

    QLabel *LabelComp = nullptr;
    QSpinBox *SpinEditStartRound = nullptr;
    QSpinBox *SpinEditDoubleUp = nullptr;
    QCheckBox *CheckIncludeByes = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnHelp = nullptr;

private:
    db::Connection &conn_;
};

} // namespace pennant::competitions
