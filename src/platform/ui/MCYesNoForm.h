#pragma once
// A small modal question with Yes, No and an optional Cancel, for questions
// whose buttons the standard message box would lay out differently:
//
//   if (TMCYesNoForm::Ask("Delete Uploader Profile?", "Do you want to delete the Uploader Profile now?",
//                         false, 0) == TMCYesNoForm::mrYes) ...
//
// Ask goes through the dialogs service (ui::dialogs().ask, title Caption,
// buttons Yes/No and Cancel when ShowCancel), so a script answers it; the
// real service shows this form. The result is a modal result number: 6 Yes,
// 7 No, 2 Cancel or a window closed otherwise, and 1 for Yes when the
// customer's words turn "Yes" into "OK". DefaultButton is accepted and
// changes nothing: Yes stays the default button.
//
// The form: the message word-wrapped and centred above one row of buttons
// 80 by 25 at 11, 110 and 208; without Cancel, Yes moves to 51 and No to 168.
// Keys: Y and N act as Yes and No; Escape is Cancel, or No while Cancel is
// hidden (No is the other cancel button); the close box is Cancel.

#include "platform/ui/Form.h"

class QLabel;
class QPushButton;

namespace pennant::ui {

class TMCYesNoForm : public Form
{
    Q_OBJECT
public:
    static constexpr int mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7;

    explicit TMCYesNoForm(QWidget *parent = nullptr);

    static int Ask(const QString &caption, const QString &message, bool showCancel, int defaultButton = 0);
    // Shows the form itself (no dialogs service) and returns its result.
    static int ShowDialog(const QString &caption, const QString &message, bool showCancel, int defaultButton = 0);

    void SetMessage(const QString &message);
    void SetShowCancel(bool show);
    // Accepted and ignored.
    void SetDefaultButton(int button) { (void)button; }

    void btnYesClick();
    void btnNoClick();
    void btnCancelClick();

    QLabel *lblMessage = nullptr;
    QPushButton *btnYes = nullptr, *btnNo = nullptr, *btnCancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;

private:
    void placeControls();
    bool showCancel_ = true;
};

} // namespace pennant::ui
