#pragma once
// The "please wait" window of long operations: the edition's picture, up to
// three lines of text, an optional progress bar and an optional Cancel button.
// It is shown without blocking (never modally) and the user cannot close it.
// Operations drive it through WaitProgress (shell/WaitProgress.h).
//
// Inside height: 201 pixels with neither bar nor Cancel button, 222 with the
// bar only, 229 with the button only, 250 with both.

#include "core/WaitProgress.h"

#include "platform/ui/Form.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace pennant {

class TWaitForm : public ui::FormWidget, public WaitProgress {
    Q_OBJECT
public:
    explicit TWaitForm(QWidget *parent = nullptr);

    void setLine(int line, const QString &text) override;
    void setRange(int maximum) override;
    void setPosition(int position) override;
    void setCancellable(const QString &question) override;
    bool cancelled() const override { return cancelled_; }
    void processEvents() override;

    // Shows the window and paints it at once.
    void showNow();
    static int clientHeight(bool cancelVisible, bool barVisible);

    // Cancel: asks the operation's question; Yes sets the cancel flag.
    void CancelButtonClick();

    QLabel *FirstLine = nullptr, *SecondLine = nullptr, *ThirdLine = nullptr, *Picture = nullptr;
    QPushButton *CancelButton = nullptr;
    QProgressBar *ProgressBar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void layoutForm();
    QString question_;
    bool cancelled_ = false;
};

// The wait window over Owner, shown at once: what a window hands its work.
std::unique_ptr<WaitProgress> ShowWaitWindow(QWidget *owner);
// The same, opened when the work asks for it (none once Owner is gone: the
// window is then shown over no window).
WaitWindowFactory WaitWindowOver(QWidget *owner);

} // namespace pennant
